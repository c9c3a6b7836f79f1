/*
 * Answers the data layer from what a test has set. Names are stored and looked up in lower case
 * under one mutex, while the numeric switches are atomics in which a negative value leaves the
 * machine's or program's own answer.
 */
#include "DbSwitches.h"

#include <utility>

namespace testsupport {

namespace {
constexpr qint64 kLargePage = qint64(2) << 20;
constexpr qint64 kSmallPage = 4096;
} // namespace

void DbSwitches::allowSchemaObjects(const QStringList& names) {
    QMutexLocker lock(&m_mutex);
    for (const QString& n : names)
        m_objects.insert(n.toLower());
}

void DbSwitches::allowSqlFunctions(const QStringList& names) {
    QMutexLocker lock(&m_mutex);
    for (const QString& n : names)
        m_functions.insert(n.toLower().toUtf8());
}

// Allowed names, the busy timeout, the step limit and kernel answers already gathered stay as they
// are.
void DbSwitches::resetKeySwitches() {
    m_sodiumFails = false;
    m_largePageFails = false;
    m_offered = -1;
    m_granted = -1;
}

bool DbSwitches::allowsSchemaObject(const QString& name) const {
    QMutexLocker lock(&m_mutex);
    return m_objects.contains(name.toLower());
}

bool DbSwitches::allowsSqlFunction(const char* name) const {
    const QByteArray lower = QByteArray(name).toLower();
    QMutexLocker lock(&m_mutex);
    return m_functions.contains(lower);
}

bool DbSwitches::largePagesOffered(bool machine) const {
    // Read once, so that a change from another thread cannot fall between the test and the answer.
    const int offered = m_offered;
    return offered < 0 ? machine : offered == 1;
}

QList<qint64> DbSwitches::takeKernelAnswers() {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_kernelAnswers, {});
}

qint64 DbSwitches::residentBytes(std::size_t index, qint64 kernel) const {
    {
        QMutexLocker lock(&m_mutex);
        // Recorded even when a granted count replaces the answer below.
        m_kernelAnswers << kernel;
    }
    const int granted = m_granted;
    if (granted < 0) return kernel;
    // With 3 granted, indexes 0 to 2 answer 2097152 and index 3 answers 4096.
    return index < std::size_t(granted) ? kLargePage : kSmallPage;
}

int DbSwitches::busyTimeoutMs(int fixed) const {
    const int ms = m_busyTimeoutMs;
    return ms < 0 ? fixed : ms;
}

qint64 DbSwitches::outsideReadSteps(qint64 fixed) const {
    const qint64 steps = m_outsideReadSteps;
    return steps < 0 ? fixed : steps;
}

DbSwitches& dbSwitches() {
    static auto* switches = new DbSwitches;
    return *switches;
}

} // namespace testsupport
