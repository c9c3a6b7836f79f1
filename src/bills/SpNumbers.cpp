/*
 * Numbers documents in SP by query alone: the class keeps no counter, so each call sees what the
 * table holds at that moment. The SQL starts from company, year and kind and mostly adds the
 * same-prefix rule. The highest number of a series feeds both the proposed next number and the
 * replacement that forNew picks when find reports the typed one as taken. An answer holds only
 * until another document is saved, which is why forNew belongs in the saving transaction.
 */
#include "bills/SpNumbers.h"

#include "docservices/DocNumbers.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace bills {

namespace {

// The placeholders are positional: new id, old id and kind come first, then the prefix where
// inSeries is used, then the number in findSql. Parameter lists must keep that order.
const QString kOfKind = QStringLiteral("NewId = ? AND OldId = ? AND DocId = ?");

QString inSeries() {
    return kOfKind + QStringLiteral(" AND ") + QLatin1String(kSamePrefixSql);
}

} // namespace

SpNumbers::SpNumbers(db::Connection& cnYear, int newId, int oldId, int docId, QString noun)
    : m_cn(cnYear), m_newId(newId), m_oldId(oldId), m_docId(docId), m_noun(std::move(noun)) {}

QString SpNumbers::highestSql() {
    return QStringLiteral("SELECT max(DocNo) FROM SP WHERE ") + inSeries();
}

QString SpNumbers::findSql() {
    return QStringLiteral("SELECT SPId FROM SP WHERE ") + inSeries() +
           QStringLiteral(" AND DocNo = ? ORDER BY SPId LIMIT 1");
}

QString SpNumbers::latestPrefix() const {
    return m_cn
        .scalar(QStringLiteral("SELECT ifnull(DocPref, '') FROM SP WHERE ") + kOfKind +
                    QStringLiteral(" ORDER BY DocDate DESC, SPId DESC LIMIT 1"),
                {m_newId, m_oldId, m_docId})
        .toString();
}

qint64 SpNumbers::highest(const QString& prefix) const {
    return db::readId(m_cn.scalar(highestSql(), {m_newId, m_oldId, m_docId, prefix}),
                      QStringLiteral("SP.DocNo"));
}

qint64 SpNumbers::next(const QString& prefix) const {
    return docservices::NextDocNo(highest(prefix), m_noun, prefix);
}

qint32 SpNumbers::find(const QString& prefix, qint64 no) const {
    return qint32(db::readId(m_cn.scalar(findSql(), {m_newId, m_oldId, m_docId, prefix, no}),
                             QStringLiteral("SP.SPId")));
}

QList<SeriesRow> SpNumbers::series(const QString& prefix, SeriesOrder order, BlankPrefix blank) const {
    // A prefix with text in it makes `blank` irrelevant. For a blank one with Every, the prefix
    // condition and its parameter are both left out, so placeholders and parameters stay equal in
    // number.
    const bool every = blank == BlankPrefix::Every && prefix.trimmed().isEmpty();
    QString sql = QStringLiteral("SELECT SPId, ifnull(DocPref, ''), DocNo FROM SP WHERE ") +
                  (every ? kOfKind : inSeries());
    QVariantList params{m_newId, m_oldId, m_docId};
    if (!every) params << prefix;
    switch (order) {
    case SeriesOrder::Number:
        sql += every ? QStringLiteral(" ORDER BY DocPref, DocNo, SPId")
                     : QStringLiteral(" ORDER BY DocNo, SPId");
        break;
    case SeriesOrder::Key:
        sql += QStringLiteral(" ORDER BY SPId");
        break;
    case SeriesOrder::Date:
        sql += QStringLiteral(" ORDER BY DocDate, DocNo, SPId");
        break;
    }
    QList<SeriesRow> rows;
    for (db::Recordset rs = m_cn.query(sql, params); !rs.eof(); rs.next())
        rows.append({qint32(db::readId(rs, 0)), rs.value(1).toString(), db::readId(rs, 2)});
    return rows;
}

// With 5, 7 and 9 in the series, typing 6 keeps 6, while typing 7 gives 10 and sets `renumbered`:
// the replacement follows the highest number and does not fill gaps.
NewNumber SpNumbers::forNew(const QString& prefix, qint64 typed) const {
    NewNumber n;
    n.no = typed;
    if (typed > docservices::kMaxDocNo) {
        n.refusal = docservices::NumberTooLargeText(m_noun, prefix, typed);
        return n;
    }
    if (find(prefix, typed) == 0) return n;
    const qint64 top = highest(prefix);
    // Tested before adding 1, so the replacement can not pass the limit that the typed number was
    // held to above.
    if (top >= docservices::kMaxDocNo) {
        n.refusal = docservices::NoNumberLeftText(m_noun, prefix);
        return n;
    }
    n.no = top + 1;
    n.renumbered = true;
    return n;
}

} // namespace bills
