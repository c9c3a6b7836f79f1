#pragma once

namespace invoices {
// Adds the bill-passing window to the window registry.
void registerWindows();
} // namespace invoices
