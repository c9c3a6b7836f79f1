/*
 * Small helpers shared by document windows: composing and reading document numbers, keeping dates
 * inside the financial year, and wording the errors of a busy file. The busy functions pass on to
 * the data layer, with Undone() translating the kind of write.
 */
#include "docservices/DocEntry.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace docservices {

QString DocNumberText(const QString& prefix, qint64 no) {
    const QString p = prefix.trimmed();
    // "PO/" and 12 give "PO/12" without a second slash; a blank prefix gives "12".
    if (p.isEmpty() || p.endsWith(QLatin1Char('/'))) return p + QString::number(no);
    return p + QLatin1Char('/') + QString::number(no);
}

std::optional<DocNumber> ReadSpNumber(db::Connection& cnYear, qint32 spId, int newId, int oldId, int docId) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT ifnull(DocPref, ''), DocNo, DocId, Act1Id, DocDate FROM SP "
                                    "WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
                     {spId, newId, oldId, docId});
    // A row with this id but another kind, company or year also counts as not there.
    if (rs.eof()) return std::nullopt;
    // The mark stays empty here; readShown() is what adds it.
    return DocNumber{rs.value(0).toString(), db::readId(rs, 1), int(db::readId(rs, 2)),
                     qint32(db::readId(rs, 3)), db::readDate(rs, 4)};
}

std::optional<DocNumber> DocEntry::readShown(qint32 id) {
    std::optional<DocNumber> n = storedNumber(id);
    // The mark is a second read, made only when the number was found.
    if (n) n->mark = storedMark(id);
    return n;
}

QString MoveIntoYear(QDate& date, const QDate& from, const QDate& to) {
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    QString note;
    // Both ends belong to the year. With a year from 01-04-2024, 31-03-2024 becomes 01-04-2024 and
    // the note names that day, while 01-04-2024 itself passes without a note.
    if (date < from) {
        note = QStringLiteral("Date is ealier than the selected financial year. ") + from.toString(fmt) +
               QStringLiteral(" will be assigned.");
        date = from;
    } else if (date > to) {
        note = QStringLiteral("Date is after the selected financial year. ") + to.toString(fmt) +
               QStringLiteral(" will be assigned.");
        date = to;
    }
    return note;
}

bool IsBusyError(const std::exception& e) {
    return db::IsBusy(e);
}

db::Undone Undone(Write what) {
    switch (what) {
    case Write::Delete:
        return db::Undone::Delete;
    case Write::Change:
        return db::Undone::Change;
    case Write::Save:
        break;
    }
    // Reached for Save and for a value outside the enumeration.
    return db::Undone::Save;
}

QString BusyText(qint64 waitedMs, Write what) {
    return db::BusyText(waitedMs, Undone(what));
}

QString BusyText(const std::exception& e, Write what) {
    return BusyText(db::BusyWaitMs(e), what);
}

bool IsBusyText(const QString& text) {
    return db::IsBusyText(text);
}

} // namespace docservices
