#pragma once

namespace core {
// Adds the core's own windows to the window registry.
void registerWindows();
} // namespace core
