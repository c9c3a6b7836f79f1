#pragma once

namespace requisitions {
// Adds the requisition and quotation windows to the window registry.
void registerWindows();
} // namespace requisitions
