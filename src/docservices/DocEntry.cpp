#include "docservices/DocEntry.h"

#include "platform/db/Db.h"

namespace docservices {

bool IsBusyError(const std::exception& e) {
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    // SQLITE_BUSY and SQLITE_LOCKED
    return d && (d->number() == 5 || d->number() == 6);
}

QString BusyText() {
    return QStringLiteral(
        "Another user is saving to the same file at this moment and did not finish in time.\n"
        "Nothing was written. Please try again.");
}

} // namespace docservices
