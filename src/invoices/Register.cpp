/*
 * Registers the bill-passing window and two purchase invoice windows as child windows, giving the
 * registry a factory for each, so no window is built at registration.
 */
#include "invoices/Register.h"

#include "core/WindowRegistry.h"
#include "invoices/FrmBillPass.h"
#include "invoices/frmPur170EX.h"
#include "invoices/frmPur170KMV.h"

namespace invoices {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("FrmBillPass"), WindowRegistry::Kind::Child,
                        [] { return new FrmBillPass; });
    WindowRegistry::add(QStringLiteral("frmPur170EX"), WindowRegistry::Kind::Child,
                        [] { return new frmPur170EX; });
    WindowRegistry::add(QStringLiteral("frmPur170KMV"), WindowRegistry::Kind::Child,
                        [] { return new frmPur170KMV; });
}

} // namespace invoices
