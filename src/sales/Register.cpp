#include "sales/Register.h"

#include "core/WindowRegistry.h"
#include "sales/frmSales165.h"

namespace sales {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmSales165"), WindowRegistry::Kind::Child,
                        [] { return new frmSales165; });
}

} // namespace sales
