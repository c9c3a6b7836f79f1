#include "docservices/StoreChecks.h"

#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/Values.h"

#include <QCryptographicHash>

namespace docservices {

namespace {

// Every column of each row the query finds, each value with its kind, so
// that no two different rows run together alike. A null and an empty text
// are one: the program reads them alike, and choosing a year blanks nulls.
// Numbers go in as their bits, texts and blobs after their length; each row
// reaches the digest in one piece.
void addRows(QCryptographicHash& h, db::Recordset rs, const char* table) {
    QByteArray bytes;
    std::vector<QVariant> row, previous;
    auto add = [&bytes](char kind, const void* data, qint64 size, bool sized) {
        bytes.append(kind);
        if (sized) bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    };
    for (; !rs.eof(); rs.next()) {
        bytes.clear();
        bytes.append(table);
        bytes.append('\n');
        rs.readRow(row, &previous);
        for (const QVariant& v : row) {
            switch (v.typeId()) {
            case QMetaType::LongLong: {
                const qint64 n = v.toLongLong();
                add('i', &n, sizeof n, false);
                break;
            }
            case QMetaType::Double: {
                const double d = v.toDouble();
                add('r', &d, sizeof d, false);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
                add('b', b.constData(), b.size(), true);
                break;
            }
            case QMetaType::QString: {
                const QString& t = *static_cast<const QString*>(v.constData());
                add('t', t.constData(), t.size() * qint64(sizeof(QChar)), true);
                break;
            }
            default:
                add('t', "", 0, true);
                break;
            }
        }
        h.addData(bytes);
        row.swap(previous);
    }
}

void addLines(QCryptographicHash& h, db::Connection& cn, const DocTable& t, const LineTable& l, qint64 key) {
    if (!l.table) return;
    addRows(h,
            cn.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                         .arg(QLatin1String(l.table), QLatin1String(t.key), QLatin1String(l.key)),
                     {key}),
            l.table);
}

} // namespace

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

QByteArray DocMark(db::Connection& cn, const DocTable& t, qint64 key) {
    db::Recordset head = cn.query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(t.table), QLatin1String(t.key)),
        {key});
    if (head.eof()) return {};
    QCryptographicHash h(QCryptographicHash::Blake2b_256);
    addRows(h, std::move(head), t.table);
    addLines(h, cn, t, t.lines, key);
    addLines(h, cn, t, t.entries, key);
    return h.result();
}

std::optional<DocNumber> ReadShown(db::Connection& cn, const DocTable& t, qint64 key) {
    std::optional<DocNumber> n = ReadStamp(cn, t, key);
    if (n) n->mark = DocMark(cn, t, key);
    return n;
}

bool SameDocument(const DocNumber& stored, const DocNumber& shown) {
    if (stored.prefix.trimmed().compare(shown.prefix.trimmed(), Qt::CaseInsensitive) != 0) return false;
    if (stored.no != shown.no) return false;
    if (shown.kind == 0) return true;
    return stored.kind == shown.kind && stored.partyId == shown.partyId && stored.date == shown.date;
}

Shown CompareShown(db::Connection& cn, const DocTable& t, qint64 key, const std::optional<DocNumber>& shown) {
    const std::optional<DocNumber> stored = ReadStamp(cn, t, key);
    if (!stored) return Shown::Gone;
    if (!shown) return Shown::Same;
    if (!SameDocument(*stored, *shown)) return Shown::Gone;
    if (shown->mark.isEmpty() || DocMark(cn, t, key) == shown->mark) return Shown::Same;
    return Shown::Changed;
}

QString DeletedMeanwhileText() {
    return QStringLiteral("Can't save. Somebody else has deleted this record.");
}

QString DeletedBeforeDeleteText() {
    return QStringLiteral("Can't delete. Somebody else has deleted this record.");
}

QString ChangedMeanwhileText() {
    return QStringLiteral(
        "Can't save. Somebody else has changed this record meanwhile. Show it again to see the changes.");
}

QString ChangedBeforeDeleteText() {
    return QStringLiteral(
        "Can't delete. Somebody else has changed this record meanwhile. Show it again to see the changes.");
}

QString SaveRefusalText(Shown s) {
    switch (s) {
    case Shown::Gone:
        return DeletedMeanwhileText();
    case Shown::Changed:
        return ChangedMeanwhileText();
    case Shown::Same:
        break;
    }
    return {};
}

QString DeleteRefusalText(Shown s) {
    switch (s) {
    case Shown::Gone:
        return DeletedBeforeDeleteText();
    case Shown::Changed:
        return ChangedBeforeDeleteText();
    case Shown::Same:
        break;
    }
    return {};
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
