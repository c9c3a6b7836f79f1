#pragma once
// What a test program may change in the company subsystem, in one place: it
// installs one set of switches before it asks anything of the subsystem. The
// program installs none, and every answer is then its own.

namespace company {

class TestSwitches {
public:
    virtual ~TestSwitches() = default;
    // Passwords are hashed with libsodium's least work (tests make many
    // hashes). Hashes made either way verify alike.
    virtual bool minimalPasswordWork() const;
};

// Installs `switches` (they stay the caller's; null removes them).
void installTestSwitches(const TestSwitches* switches);
// The switches installed, or null.
const TestSwitches* testSwitches();

} // namespace company
