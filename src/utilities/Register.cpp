#include "utilities/Register.h"

#include "core/WindowRegistry.h"
#include "utilities/frmImport.h"

namespace utilities {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmImport"), WindowRegistry::Kind::Child, [] { return new frmImport; });
}

} // namespace utilities
