/*
 * Holds the file through an exclusive transaction on a connection of its own, and lets go by
 * rolling it back.
 */
#include "HeldFile.h"

#include <chrono>

namespace testsupport {

HeldFile::HeldFile(const QString& path, const db::Key& key) {
    m_cn.open(path, key);
    m_cn.execute(QStringLiteral("BEGIN EXCLUSIVE"));
}

HeldFile::~HeldFile() {
    release();
}

void HeldFile::join() {
    if (m_releaser.joinable()) m_releaser.join();
}

void HeldFile::release() {
    // A release still pending is waited for first, as its thread uses the same connection.
    join();
    if (m_cn.inTransaction()) m_cn.rollback();
}

void HeldFile::releaseAfter(int ms) {
    // Assigning over a thread that is still joinable would end the program.
    join();
    // The connection is the thread's alone until it is joined.
    m_releaser = std::thread([this, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (m_cn.inTransaction()) m_cn.rollback();
    });
}

} // namespace testsupport
