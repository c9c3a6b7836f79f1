#include "docservices/DocEntry.h"

#include "platform/db/BusyError.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace docservices {

QString DocNumberText(const QString& prefix, qint64 no) {
    const QString p = prefix.trimmed();
    if (p.isEmpty() || p.endsWith(QLatin1Char('/'))) return p + QString::number(no);
    return p + QLatin1Char('/') + QString::number(no);
}

std::optional<DocNumber> ReadSpNumber(db::Connection& cnYear, qint32 spId, int newId, int oldId, int docId) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT ifnull(DocPref, ''), DocNo, DocId, Act1Id, DocDate FROM SP "
                                    "WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
                     {spId, newId, oldId, docId});
    if (rs.eof()) return std::nullopt;
    return DocNumber{rs.value(0).toString(), db::readId(rs, 1), int(db::readId(rs, 2)),
                     qint32(db::readId(rs, 3)), db::readDate(rs, 4)};
}

std::optional<DocNumber> DocEntry::readShown(qint32 id) {
    std::optional<DocNumber> n = storedNumber(id);
    if (n) n->mark = storedMark(id);
    return n;
}

QString MoveIntoYear(QDate& date, const QDate& from, const QDate& to) {
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    QString note;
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
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    if (!d || d->number() <= 0) return false;
    // SQLITE_BUSY and SQLITE_LOCKED, extended codes included
    const int primary = d->number() & 0xff;
    return primary == 5 || primary == 6;
}

namespace {
const QLatin1String kBusyLead("The company's files stayed busy");
} // namespace

QString BusyText(qint64 waitedMs, Write what) {
    const QString busy = waitedMs < 0
                             ? kBusyLead + QStringLiteral(" while other users were saving")
                             : kBusyLead + QStringLiteral(" for %1 seconds while other users were saving")
                                               .arg(QString::number(double(waitedMs) / 1000.0, 'f', 1));
    if (what == Write::Delete)
        return busy + QStringLiteral(", so nothing was deleted.\nDelete again and it will go through.");
    if (what == Write::Change)
        return busy + QStringLiteral(", so nothing was changed.\nDo it again and it will go through.");
    return busy + QStringLiteral(", so nothing was saved.\n"
                                 "The window keeps what you typed: save again and it will go through.");
}

QString BusyText(const std::exception& e, Write what) {
    return BusyText(db::BusyWaitMs(e), what);
}

bool IsBusyText(const QString& text) {
    return text.startsWith(kBusyLead);
}

} // namespace docservices
