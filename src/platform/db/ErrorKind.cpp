#include "platform/db/ErrorKind.h"

#include "platform/db/Values.h"

#include <sqlcipher/sqlite3.h>

namespace db {

ErrorKind kindOf(const DbError& e) {
    // SQLite's message tells apart the causes one of its numbers covers.
    const QString& text = e.description();
    auto says = [&text](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // SQLite's busy (5) and locked (6), extended numbers included; a password
    // change holding the file is waited for as they are, but is said as itself.
    const int primary = e.number() & 0xff;
    if (e.number() > 0 && e.number() != kHeldForNewPassword &&
        (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
        return ErrorKind::Busy;
    switch (e.number()) {
    case kNoKeyLeft:
        return ErrorKind::NoKeyLeft;
    case kDamagedFile:
        return ErrorKind::Damaged;
    case kBadValue:
    case kOutOfRange:
        return ErrorKind::BadValue;
    case kSizeLimit:
        return ErrorKind::SizeLimit;
    case kOpenElsewhere:
        return ErrorKind::InUse;
    case kHeldForNewPassword:
        return ErrorKind::Rekeying;
    case SQLITE_FULL:
        return says("disk is full") ? ErrorKind::DiskFull : ErrorKind::Other;
    case SQLITE_READONLY:
        return ErrorKind::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        // A journal that cannot be made beside the file.
        return says("unable to open database file") || says("access permission denied") ? ErrorKind::ReadOnly
                                                                                        : ErrorKind::Other;
    case SQLITE_CONSTRAINT:
        return says("UNIQUE constraint failed") || says("PRIMARY KEY") ? ErrorKind::Duplicate
                                                                       : ErrorKind::Other;
    default:
        return ErrorKind::Other;
    }
}

} // namespace db
