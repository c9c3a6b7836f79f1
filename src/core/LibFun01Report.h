#pragma once

namespace report {
class Engine;
}

namespace LibFun01 {
// Before a report runs: every control of the preview window on, and the
// preview opened maximised.
void SetCrWindow(report::Engine& cr);
} // namespace LibFun01
