#pragma once
// The error of a call that another connection kept out of a file past the
// wait (SQLITE_BUSY, SQLITE_LOCKED): a DbError that says how long it waited.

#include "platform/db/DbError.h"
#include "platform/db/ErrorKind.h"

#include <exception>
#include <utility>

namespace db {

class BusyError : public DbError {
public:
    BusyError(int number, QString description, QString source, qint64 waitedMs)
        : DbError(number, std::move(description), std::move(source)), m_waitedMs(waitedMs) {}
    // How long the failing call waited for the file, in milliseconds.
    qint64 waitedMs() const { return m_waitedMs; }

private:
    qint64 m_waitedMs;
};

// How long the call that raised `e` waited for another connection's lock; -1
// when `e` is no such error or the wait was not measured.
inline qint64 BusyWaitMs(const std::exception& e) {
    const auto* b = dynamic_cast<const BusyError*>(&e);
    return b ? b->waitedMs() : -1;
}

// True for the error of a file that another connection kept from this one
// past the wait, whether or not the wait was measured, and for a file a
// password change holds (waited for alike).
inline bool IsBusy(const std::exception& e) {
    const auto* d = dynamic_cast<const DbError*>(&e);
    if (!d) return false;
    const ErrorKind kind = kindOf(*d);
    return kind == ErrorKind::Busy || kind == ErrorKind::Rekeying;
}

} // namespace db
