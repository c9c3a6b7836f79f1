#pragma once

namespace sales {
// Adds the sales-side windows to the window registry. No menu opens them; a
// FormDef row or a caller naming the window does.
void registerWindows();
} // namespace sales
