/*
 * Registers frmAbout by name, with a lambda that builds a new window per call.
 */
#include "core/Register.h"

#include "core/WindowRegistry.h"
#include "core/frmAbout.h"

namespace core {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmAbout"), WindowRegistry::Kind::Separate,
                        [] { return new frmAbout; });
}

} // namespace core
