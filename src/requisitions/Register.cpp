#include "requisitions/Register.h"

#include "core/WindowRegistry.h"
#include "requisitions/frmQuotRec.h"

namespace requisitions {

void registerWindows() {
    WindowRegistry::add(QStringLiteral("frmQuotRec"), WindowRegistry::Kind::Child,
                        [] { return new frmQuotRec; });
}

} // namespace requisitions
