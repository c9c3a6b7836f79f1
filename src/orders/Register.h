#pragma once

namespace orders {
// Adds the purchase-order windows to the window registry.
void registerWindows();
} // namespace orders
