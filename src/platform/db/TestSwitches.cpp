/*
 * Gives each switch its neutral answer, so a test's set overrides only what it changes:
 * permissions and faults answer false, and the rest hand back the value they were given.
 */
#include "platform/db/TestSwitches.h"

#include <atomic>

namespace db {

namespace {
// The atomic covers the pointer alone; the set it points to is borrowed and must stay alive while
// installed.
std::atomic<const TestSwitches*> g_switches{nullptr};
} // namespace

bool TestSwitches::allowsSchemaObject(const QString&) const {
    return false;
}

bool TestSwitches::allowsSqlFunction(const char*) const {
    return false;
}

bool TestSwitches::failsSodiumKey() const {
    return false;
}

bool TestSwitches::failsLargePageKey() const {
    return false;
}

bool TestSwitches::largePagesOffered(bool machine) const {
    return machine;
}

qint64 TestSwitches::residentBytes(std::size_t, qint64 kernel) const {
    return kernel;
}

int TestSwitches::busyTimeoutMs(int fixed) const {
    return fixed;
}

qint64 TestSwitches::outsideReadSteps(qint64 fixed) const {
    return fixed;
}

void installTestSwitches(const TestSwitches* switches) {
    g_switches.store(switches);
}

const TestSwitches* testSwitches() {
    return g_switches.load();
}

} // namespace db
