#include "requisitions/Register.h"

#include "core/WindowRegistry.h"
#include "requisitions/frmBR.h"

namespace requisitions {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmBR"), WindowRegistry::Kind::Child, [] { return new frmBR; });
}

} // namespace requisitions
