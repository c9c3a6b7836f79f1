#pragma once

namespace company {
// Adds this folder's windows to the window registry and sets the main
// window's hooks for the menu lock and the log-off.
void registerWindows();
} // namespace company
