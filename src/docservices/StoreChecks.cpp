#include "docservices/StoreChecks.h"

#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/Values.h"

namespace docservices {

std::optional<DocNumber> ReadStamp(db::Connection& cn, const DocTable& t, qint64 key) {
    db::Recordset rs = cn.query(QStringLiteral("SELECT ifnull(%1, ''), %2, %3, %4, %5 FROM %6 WHERE %7 = ?")
                                    .arg(QLatin1String(t.prefix), QLatin1String(t.number),
                                         QLatin1String(t.kind), QLatin1String(t.party), QLatin1String(t.date),
                                         QLatin1String(t.table), QLatin1String(t.key)),
                                {key});
    if (rs.eof()) return std::nullopt;
    return DocNumber{rs.value(0).toString(), db::readId(rs, 1), int(db::readId(rs, 2)),
                     qint32(db::readId(rs, 3)), db::readDate(rs, 4)};
}

bool SameDocument(const DocNumber& stored, const DocNumber& shown) {
    if (stored.prefix.trimmed().compare(shown.prefix.trimmed(), Qt::CaseInsensitive) != 0) return false;
    if (stored.no != shown.no) return false;
    if (shown.kind == 0) return true;
    return stored.kind == shown.kind && stored.partyId == shown.partyId && stored.date == shown.date;
}

bool StillShown(db::Connection& cn, const DocTable& t, qint64 key, const std::optional<DocNumber>& shown) {
    const std::optional<DocNumber> stored = ReadStamp(cn, t, key);
    if (!stored) return false;
    return !shown || SameDocument(*stored, *shown);
}

QString DeletedMeanwhileText() {
    return QStringLiteral("Can't save. Somebody else has deleted this record.");
}

QString DeletedBeforeDeleteText() {
    return QStringLiteral("Can't delete. Somebody else has deleted this record.");
}

QString FailureText(const std::exception& e) {
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    if (!d) return {};
    switch (db::kindOf(*d)) {
    case db::ErrorKind::DiskFull:
        return QStringLiteral("The disk is full. Make room on it and save again; nothing was written.");
    case db::ErrorKind::SizeLimit:
        return QStringLiteral(
            "A database file of the program folder has reached the largest size this "
            "computer allows it, so nothing was written. Ask whoever looks after this "
            "computer to raise that limit or to move the program folder where it is larger.");
    case db::ErrorKind::ReadOnly:
        return QStringLiteral("The program folder cannot be written. Nothing was written; ask whoever looks "
                              "after this computer to let the program write to its folder and files.");
    case db::ErrorKind::Duplicate:
        return QStringLiteral("This number is already used. Nothing was written.");
    case db::ErrorKind::NoKeyLeft:
        // "No key is left in SP.SPId.": no record can be added to that table.
        return d->description() + QStringLiteral(" Nothing was written.");
    case db::ErrorKind::BadValue:
        // "The stored value "x" in SP.DocNo is beyond the range of ...": saving again cannot help.
        return d->description() +
               QStringLiteral(
                   " Nothing was written; the stored value must be corrected before this can be saved.");
    default:
        return {};
    }
}

} // namespace docservices
