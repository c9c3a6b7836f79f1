#pragma once

class QWidget;

namespace Startup {

// Nothing calls this: flips a per-code flag and colours the window's lblStts.
void ToggleStatusFlag(QWidget* window, int code);

} // namespace Startup
