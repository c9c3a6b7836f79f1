#pragma once
// The company subsystem's test switches every test program runs under
// (installed as the application starts): the least work for password hashes,
// which a test turns on when it makes many.

#include "company/TestSwitches.h"

#include <atomic>

namespace testsupport {

class CompanySwitches final : public company::TestSwitches {
public:
    void useMinimalPasswordWork(bool on) { m_minimal = on; }

    bool minimalPasswordWork() const override { return m_minimal; }

private:
    std::atomic<bool> m_minimal{false};
};

// The switches of this test program.
CompanySwitches& companySwitches();

} // namespace testsupport
