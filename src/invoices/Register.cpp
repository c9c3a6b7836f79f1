#include "invoices/Register.h"

#include "core/WindowRegistry.h"
#include "invoices/FrmBillPass.h"

namespace invoices {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("FrmBillPass"), WindowRegistry::Kind::Child,
                        [] { return new FrmBillPass; });
}

} // namespace invoices
