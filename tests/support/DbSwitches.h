#pragma once
// The data layer's test switches every test program runs under (installed
// as the application starts): the tests' own SQL functions, the schema
// objects a test plants, failures and kernel answers of the key's
// derivation that a test sets for a while, and shorter waits and limits.

#include "platform/db/TestSwitches.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <atomic>

namespace testsupport {

class DbSwitches final : public db::TestSwitches {
public:
    // Taken as the program's own from now on, in this process.
    void allowSchemaObjects(const QStringList& names);
    void allowSqlFunctions(const QStringList& names);
    // While on, libsodium's derivation fails as out of memory / libargon2's
    // work memory cannot be mapped.
    void failSodiumKey(bool on) { m_sodiumFails = on; }
    void failLargePageKey(bool on) { m_largePageFails = on; }
    // Large pages offered (1) or not (0); -1: as the machine says.
    void offerLargePages(int offered) { m_offered = offered; }
    // The first `pages` 2 MiB of the key's work area found on large pages by
    // the kernel's check, the rest on small ones; -1: the kernel's answer.
    void grantLargePages(int pages) { m_granted = pages; }
    // Every failure and answer back to the machine's.
    void resetKeySwitches();
    // How long connections opened from now on wait for another's lock, and
    // how many steps a statement reading another program's file may take;
    // -1: the program's own.
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    void setOutsideReadSteps(qint64 steps) { m_outsideReadSteps = steps; }
    // The kernel's answers the key's page check gave since the last call.
    QList<qint64> takeKernelAnswers();

    bool allowsSchemaObject(const QString& name) const override;
    bool allowsSqlFunction(const char* name) const override;
    bool failsSodiumKey() const override { return m_sodiumFails; }
    bool failsLargePageKey() const override { return m_largePageFails; }
    bool largePagesOffered(bool machine) const override;
    qint64 residentBytes(std::size_t index, qint64 kernel) const override;
    int busyTimeoutMs(int fixed) const override;
    qint64 outsideReadSteps(qint64 fixed) const override;

private:
    mutable QMutex m_mutex;
    QSet<QString> m_objects;      // lower case
    QSet<QByteArray> m_functions; // lower case
    mutable QList<qint64> m_kernelAnswers;
    std::atomic<bool> m_sodiumFails{false}, m_largePageFails{false};
    std::atomic<int> m_offered{-1}, m_granted{-1};
    std::atomic<int> m_busyTimeoutMs{-1};
    std::atomic<qint64> m_outsideReadSteps{-1};
};

// The switches of this test program.
DbSwitches& dbSwitches();

} // namespace testsupport
