/*
 * Registers both windows as child windows under their class names, each with a factory that makes
 * a new window whenever it is called.
 */
#include "requisitions/Register.h"

#include "core/WindowRegistry.h"
#include "requisitions/frmBR.h"
#include "requisitions/frmQuotRec.h"

namespace requisitions {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmQuotRec"), WindowRegistry::Kind::Child,
                        [] { return new frmQuotRec; });
    WindowRegistry::add(QStringLiteral("frmBR"), WindowRegistry::Kind::Child, [] { return new frmBR; });
}

} // namespace requisitions
