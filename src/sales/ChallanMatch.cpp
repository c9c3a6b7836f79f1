#include "sales/ChallanMatch.h"

#include "bills/InvoiceDoc.h"
#include "platform/db/Values.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sales {

namespace {

// The rule, kept as the condition every lookup ends with: the prefix and
// the number as a whole number run together, trimmed of blanks and folded.
const QString kSameText =
    QStringLiteral("fold(trim(ifnull(DocPref, '') || ifnull(CAST(DocNo AS INTEGER), ''))) = ?");
const QString kFields = QStringLiteral(
    "SELECT SPId, ifnull(DocPref, ''), DocNo, DocDate, Act1Id, fold(trim(ifnull(DocPref, ''))) "
    "FROM SP WHERE NewId = ? AND OldId = ? AND DocId = ? ");

// One way of reading the text as a prefix followed by a number: the number
// within one of the stored one (a stored fraction reads as its whole part),
// the prefix as the index of folded prefixes holds it (SP_Prefix; SP_No
// serves the number alone in a file whose prefix index is of another form).
const QString kNumberedSql =
    kFields + QStringLiteral("AND fold(trim(ifnull(DocPref, ''))) = ? AND DocNo > ? AND DocNo < ? AND ") +
    kSameText;
// Challans without a number: the prefix alone reads as the text.
const QString kNoNumberSql = kFields + QStringLiteral("AND DocNo IS NULL AND ") + kSameText;
// Numbers stored as text (or bytes), whose whole number is read from the
// text: they sort after every number.
const QString kTextNumberSql = kFields + QStringLiteral("AND DocNo >= ? AND ") + kSameText;

struct Split {
    QString prefix; // folded, without blanks at its ends
    qint64 no = 0;
};

// Every way the folded text ends in a whole number as SQLite writes one
// ("0", "12", "-12"; no leading zero): the stored number then reads as it.
QList<Split> splits(const QString& text) {
    QList<Split> out;
    qsizetype digits = text.size();
    while (digits > 0 && text[digits - 1] >= QLatin1Char('0') && text[digits - 1] <= QLatin1Char('9'))
        --digits;
    auto prefixOf = [&](qsizetype end) {
        QString p = text.left(end);
        qsizetype a = 0, b = p.size();
        while (a < b && p[a] == QLatin1Char(' '))
            ++a;
        while (b > a && p[b - 1] == QLatin1Char(' '))
            --b;
        return p.mid(a, b - a);
    };
    for (qsizetype at = digits; at < text.size(); ++at) {
        const QString number = text.mid(at);
        if (number.size() > 1 && number[0] == QLatin1Char('0')) continue;
        bool ok = false;
        const qint64 no = number.toLongLong(&ok);
        if (ok) out.append({prefixOf(at), no});
        if (at > 0 && text[at - 1] == QLatin1Char('-') && number != QLatin1String("0")) {
            const qint64 negative = (QLatin1Char('-') + number).toLongLong(&ok);
            if (ok) out.append({prefixOf(at - 1), negative});
        }
    }
    return out;
}

// The bounds around `no` that hold every stored value whose whole number is `no`.
QVariant below(qint64 no) {
    return no == std::numeric_limits<qint64>::min() ? QVariant(-std::numeric_limits<double>::infinity())
                                                    : QVariant(qlonglong(no - 1));
}
QVariant above(qint64 no) {
    return no == std::numeric_limits<qint64>::max() ? QVariant(std::numeric_limits<double>::infinity())
                                                    : QVariant(qlonglong(no + 1));
}

struct Found {
    ChallanMatch match;
    qint32 party = 0;
    QByteArray prefixKey; // the folded prefix, as SQLite orders it (bytes)
    QVariant no;          // as stored
};

// SQLite's order of stored values: none, numbers, texts, bytes.
int rankOf(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::QString:
        return 2;
    case QMetaType::QByteArray:
        return 3;
    default:
        return 1;
    }
}

int compareNumbers(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A long double holds every whole number and every real of a stored value exactly.
    auto wide = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong ? static_cast<long double>(v.toLongLong())
                                                 : static_cast<long double>(v.toDouble());
    };
    const long double x = wide(a), y = wide(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int compareStored(const QVariant& a, const QVariant& b) {
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 1:
        return compareNumbers(a, b);
    case 2:
        return a.toString().toUtf8().compare(b.toString().toUtf8());
    case 3:
        return a.toByteArray().compare(b.toByteArray());
    default:
        return 0;
    }
}

// By folded prefix, number and key, as the list was always shown.
bool before(const Found& a, const Found& b) {
    if (const int c = a.prefixKey.compare(b.prefixKey)) return c < 0;
    if (const int c = compareStored(a.no, b.no)) return c < 0;
    return a.match.spId < b.match.spId;
}

} // namespace

QList<ChallanMatch> MatchChallans(db::Connection& cnYear, db::Connection* cnMaster, int newId, int oldId,
                                  const QString& prefixAndNo) {
    QList<ChallanMatch> out;
    const QString text = db::fold(prefixAndNo.trimmed());
    if (text.isEmpty()) return out;
    const QVariantList head{newId, oldId, bills::kDeliveryChallan};

    std::vector<Found> found;
    QSet<qint32> seen;
    auto take = [&](const QString& sql, const QVariantList& params) {
        for (db::Recordset rs = cnYear.query(sql, head + params); !rs.eof(); rs.next()) {
            Found f;
            f.match.spId = qint32(db::readId(rs, 0));
            if (seen.contains(f.match.spId)) continue;
            seen.insert(f.match.spId);
            f.match.prefix = rs.value(1).toString();
            f.match.no = db::readId(rs, 2);
            f.match.date = db::readDate(rs, 3);
            f.party = qint32(db::readId(rs, 4));
            f.prefixKey = rs.value(5).toString().toUtf8();
            f.no = rs.value(2);
            found.push_back(f);
        }
    };
    for (const Split& s : splits(text))
        take(kNumberedSql, {s.prefix, below(s.no), above(s.no), text});
    take(kNoNumberSql, {text});
    take(kTextNumberSql, {QStringLiteral(""), text});
    std::sort(found.begin(), found.end(), before);

    for (const Found& f : found) {
        ChallanMatch m = f.match;
        if (cnMaster)
            m.party =
                cnMaster->scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {f.party})
                    .toString();
        out.append(m);
    }
    return out;
}

} // namespace sales
