#include "orders/Register.h"

#include "core/WindowRegistry.h"
#include "orders/frmPOKMV.h"

namespace orders {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmPOKMV"), WindowRegistry::Kind::Child, [] { return new frmPOKMV; });
}

} // namespace orders
