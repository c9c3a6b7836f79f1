#pragma once
// What a test program may change in the data layer, in one place: it
// installs one set of switches before any connection opens. The program
// installs none, and every answer is then its own.

#include <QString>

#include <cstddef>

namespace db {

class TestSwitches {
public:
    virtual ~TestSwitches() = default;
    // A schema object a file may hold besides the program's own (a trigger a
    // test plants to make a write fail).
    virtual bool allowsSchemaObject(const QString& name) const;
    // An SQL function of SQLite's that a statement may call besides those of
    // the program's own statements (the tests' own statements on the files).
    virtual bool allowsSqlFunction(const char* name) const;
    // libsodium's key derivation fails as it does out of memory.
    virtual bool failsSodiumKey() const;
    // libargon2's work memory cannot be mapped.
    virtual bool failsLargePageKey() const;
    // Whether large pages are offered, given what the machine's setting says.
    virtual bool largePagesOffered(bool machine) const;
    // The bytes in memory of 2 MiB number `index` of the key's work area,
    // just touched, given the kernel's answer (`kernel`).
    virtual qint64 residentBytes(std::size_t index, qint64 kernel) const;
    // How long a connection opened now waits for another's lock, given the
    // program's wait (`fixed`).
    virtual int busyTimeoutMs(int fixed) const;
    // How many steps of SQLite's engine a statement on a file another program
    // writes may take, given the program's limit (`fixed`).
    virtual qint64 outsideReadSteps(qint64 fixed) const;
};

// Installs `switches` (they stay the caller's; null removes them).
void installTestSwitches(const TestSwitches* switches);
// The switches installed, or null.
const TestSwitches* testSwitches();

} // namespace db
