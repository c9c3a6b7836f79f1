#include "sales/Register.h"

#include "core/WindowRegistry.h"
#include "sales/frmSO.h"

namespace sales {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmSO"), WindowRegistry::Kind::Child, [] { return new frmSO; });
}

} // namespace sales
