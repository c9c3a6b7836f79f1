/*
 * Holds one process-wide pointer to the caller's switches, atomic so that one thread may read it
 * while another installs.
 */
#include "company/TestSwitches.h"

#include <atomic>

namespace company {

namespace {
std::atomic<const TestSwitches*> g_switches{nullptr};
} // namespace

bool TestSwitches::minimalPasswordWork() const {
    return false;
}

void installTestSwitches(const TestSwitches* switches) {
    g_switches.store(switches);
}

const TestSwitches* testSwitches() {
    return g_switches.load();
}

} // namespace company
