#pragma once

namespace utilities {
// Adds the utility windows to the window registry.
void registerWindows();
} // namespace utilities
