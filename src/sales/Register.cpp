/*
 * Registers three child windows with the window registry, each under its class name and with a
 * factory that makes a new window on each call.
 */
#include "sales/Register.h"

#include "core/WindowRegistry.h"
#include "sales/frmDC164.h"
#include "sales/frmSO.h"
#include "sales/frmSales165.h"

namespace sales {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmDC164"), WindowRegistry::Kind::Child, [] { return new frmDC164; });
    WindowRegistry::add(QStringLiteral("frmSO"), WindowRegistry::Kind::Child, [] { return new frmSO; });
    WindowRegistry::add(QStringLiteral("frmSales165"), WindowRegistry::Kind::Child,
                        [] { return new frmSales165; });
}

} // namespace sales
