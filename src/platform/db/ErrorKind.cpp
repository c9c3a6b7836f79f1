#include "platform/db/ErrorKind.h"

#include <sqlcipher/sqlite3.h>

namespace db {

static_assert((kHeldForNewPassword & 0xff) == SQLITE_BUSY);

ErrorKind kindOf(const DbError& e) {
    switch (e.number()) {
    case kNoKeyLeft:
        return ErrorKind::NoKeyLeft;
    case kBadValue:
    case kOutOfRange:
        return ErrorKind::BadValue;
    case kSizeLimit:
        return ErrorKind::SizeLimit;
    case kOpenElsewhere:
        return ErrorKind::InUse;
    case kHeldForNewPassword:
        // Waited for as a busy file is, but said as itself.
        return ErrorKind::Rekeying;
    default:
        break;
    }
    if (e.number() <= 0) return ErrorKind::OwnWords;
    // SQLite's message tells apart the causes one of its numbers covers.
    const QString& text = e.description();
    auto says = [&text](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // A journal that cannot be made beside the file.
    auto noJournal = [&says] {
        return says("unable to open database file") || says("access permission denied");
    };
    // SQLite's primary number, of an extended one too.
    switch (e.number() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_CORRUPT:
        return ErrorKind::Damaged;
    case SQLITE_NOTADB:
        return ErrorKind::NotOurs;
    case SQLITE_IOERR:
        return ErrorKind::DiskError;
    case SQLITE_FULL:
        return says("disk is full") ? ErrorKind::DiskFull : ErrorKind::Other;
    case SQLITE_READONLY:
        return ErrorKind::ReadOnly;
    case SQLITE_CANTOPEN:
        return noJournal() ? ErrorKind::ReadOnly : ErrorKind::Missing;
    case SQLITE_PERM:
        return noJournal() ? ErrorKind::ReadOnly : ErrorKind::Other;
    case SQLITE_CONSTRAINT:
        return says("UNIQUE constraint failed") || says("PRIMARY KEY") ? ErrorKind::Duplicate
                                                                       : ErrorKind::Other;
    default:
        return ErrorKind::Other;
    }
}

} // namespace db
