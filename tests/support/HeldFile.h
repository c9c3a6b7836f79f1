#pragma once
// Another program holding a database file alone (a write under way): every
// read of the file waits for it, and fails once the wait is over, until it
// lets go. It may let go while this thread waits.

#include "platform/db/Db.h"

#include <QString>

#include <thread>

namespace testsupport {

class HeldFile {
public:
    HeldFile(const QString& path, const db::Key& key);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Lets go at once.
    void release();
    // Lets go `ms` milliseconds from now, from a thread of its own, so that a
    // read this thread starts meanwhile is given the file during its wait.
    void releaseAfter(int ms);

private:
    void join();

    db::Connection m_cn;
    std::thread m_releaser;
};

} // namespace testsupport
