/*
 * Connects the company windows to the main program by storing a factory under each window's name
 * and pointing the main window's two hooks at VLChkRgt. No window is created while registering: a
 * factory makes one when it is called. The lambdas capture nothing, so they depend on no object
 * staying alive.
 */
#include "company/Register.h"

#include "company/UserMngSal.h"
#include "company/VLChkRgt.h"
#include "company/frmChangePwd.h"
#include "company/frmCompInfo.h"
#include "company/frmEdtDelPass.h"
#include "company/frmLoginPur.h"
#include "company/frmSelAccPur.h"
#include "company/frmSelCompWIP.h"
#include "company/frmUserMaster.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"

namespace company {

void registerWindows() {
    using WindowRegistry::Kind;
    WindowRegistry::add(QStringLiteral("frmSelAccPur"), Kind::Child, [] { return new frmSelAccPur; });
    WindowRegistry::add(QStringLiteral("frmLoginPur"), Kind::Child, [] { return new frmLoginPur; });
    WindowRegistry::add(QStringLiteral("frmCompInfo"), Kind::Child, [] { return new frmCompInfo; });
    // This window comes from its own create(), not from a plain new.
    WindowRegistry::add(QStringLiteral("frmChangePwd"), Kind::Separate,
                        [] { return frmChangePwd::create(); });
    WindowRegistry::add(QStringLiteral("frmUserMaster"), Kind::Child, [] { return new frmUserMaster; });
    WindowRegistry::add(QStringLiteral("UserMngSal"), Kind::Child, [] { return new UserMngSal; });
    WindowRegistry::add(QStringLiteral("frmEdtDelPass"), Kind::Separate, [] { return new frmEdtDelPass; });
    WindowRegistry::add(QStringLiteral("frmSelCompWIP"), Kind::Separate, [] { return new frmSelCompWIP; });

    // Assigning replaces a hook set before. The log-off hook passes LogOffUser's result back to
    // its caller.
    AppHooks::lockMenus = [](MDIPur* w) { VLChkRgt::LockMenus(w); };
    AppHooks::logOffUser = [](MDIPur* w) { return VLChkRgt::LogOffUser(w); };
}

} // namespace company
