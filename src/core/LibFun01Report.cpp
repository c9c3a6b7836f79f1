/*
 * Turns on the preview controls of the report engine it is given.
 */
#include "core/LibFun01Report.h"

#include "platform/report/Engine.h"

namespace LibFun01 {

void SetCrWindow(report::Engine& cr) {
    cr.setPreviewControls(true);
    cr.setWindowState(2);
}

} // namespace LibFun01
