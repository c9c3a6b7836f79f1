/*
 * Registers three child windows by name, each with a function that creates a new instance per
 * call, so registering them builds no window.
 */
#include "orders/Register.h"

#include "core/WindowRegistry.h"
#include "orders/frmPO.h"
#include "orders/frmPOKMV.h"
#include "orders/frmPOSch.h"

namespace orders {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmPOKMV"), WindowRegistry::Kind::Child, [] { return new frmPOKMV; });
    WindowRegistry::add(QStringLiteral("frmPOSch"), WindowRegistry::Kind::Child, [] { return new frmPOSch; });
    WindowRegistry::add(QStringLiteral("frmPO"), WindowRegistry::Kind::Child, [] { return new frmPO; });
}

} // namespace orders
