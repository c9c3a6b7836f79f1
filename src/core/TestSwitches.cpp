/*
 * Keeps one process-wide pointer to the installed switches, atomic so that threads may read it
 * while another installs or removes a set.
 */
#include "core/TestSwitches.h"

#include <atomic>

namespace core {

namespace {
std::atomic<const TestSwitches*> g_switches{nullptr};
} // namespace

QDate TestSwitches::today(const QDate& clock) const {
    return clock;
}

void installTestSwitches(const TestSwitches* switches) {
    g_switches.store(switches);
}

const TestSwitches* testSwitches() {
    return g_switches.load();
}

} // namespace core
