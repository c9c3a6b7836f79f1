#pragma once

namespace utilities {
// Adds the print-format and margin windows to the window registry.
void registerWindows();
} // namespace utilities
