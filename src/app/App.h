#pragma once
// The program's start-up sequence, shared by the executable and the
// developer tools that drive it.

#include <functional>

class MDIPur;

namespace app {

// The look every window starts from (the style and colours that keep a
// locked box readable) and every subsystem's windows in the window registry.
void prepare();

// Prepares, loads the main window and runs the event loop. `afterShow` runs
// once the main window is shown.
int run(const std::function<void(MDIPur&)>& afterShow = {});

} // namespace app
