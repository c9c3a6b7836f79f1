#pragma once
// What a test program may change in the core, in one place: it installs one
// set of switches before it asks anything of the core. The program installs
// none, and every answer is then its own.

#include <QDate>

namespace core {

class TestSwitches {
public:
    virtual ~TestSwitches() = default;
    // The day mdlDate::today() answers, given the clock's (`clock`).
    virtual QDate today(const QDate& clock) const;
};

// Installs `switches` (they stay the caller's; null removes them).
void installTestSwitches(const TestSwitches* switches);
// The switches installed, or null.
const TestSwitches* testSwitches();

} // namespace core
