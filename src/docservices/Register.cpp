/*
 * Gives the window registry a name and a factory for two child windows, each created only when its
 * factory is called.
 */
#include "docservices/Register.h"

#include "core/WindowRegistry.h"
#include "docservices/frmActMst.h"

namespace docservices {

void registerWindows() {
    using WindowRegistry::Kind;
    WindowRegistry::add(QStringLiteral("frmActMst"), Kind::Child, [] { return new frmActMst; });
    WindowRegistry::add(QStringLiteral("frmActMstRp"), Kind::Child, [] { return new frmActMstRp; });
}

} // namespace docservices
