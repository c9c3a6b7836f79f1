/*
 * Registers a factory for each utility window under the window's name. Nothing is constructed
 * here: a window comes into being when its lambda is called, and each call makes a new one.
 */
#include "utilities/Register.h"

#include "core/WindowRegistry.h"
#include "utilities/frmImport.h"
#include "utilities/frmPrnFrmt.h"
#include "utilities/frmPrntFrmt.h"

namespace utilities {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmImport"), WindowRegistry::Kind::Child,
                        [] { return new frmImport; });
    WindowRegistry::add(QStringLiteral("frmPrntFrmt"), WindowRegistry::Kind::Child,
                        [] { return new frmPrntFrmt; });
    WindowRegistry::add(QStringLiteral("frmPrnFrmt"), WindowRegistry::Kind::Child,
                        [] { return new frmPrnFrmt; });
}

} // namespace utilities
