#include "sales/Register.h"

#include "core/WindowRegistry.h"
#include "sales/frmDC164.h"

namespace sales {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmDC164"), WindowRegistry::Kind::Child, [] { return new frmDC164; });
}

} // namespace sales
