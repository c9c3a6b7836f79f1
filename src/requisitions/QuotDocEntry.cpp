#include "requisitions/QuotDocEntry.h"

#include "platform/db/Db.h"

namespace requisitions {

using docservices::DocOutcome;

namespace {

DocOutcome outcome(const QuotResult& r) {
    DocOutcome o;
    o.ok = r.ok;
    if (!r.ok) {
        o.message = r.message;
        o.title = r.title;
        o.icon = r.icon;
    }
    return o;
}

QString numberText(const QString& pref, qint64 no) {
    const QString p = pref.trimmed();
    if (p.isEmpty()) return QString::number(no);
    return p.endsWith(QLatin1Char('/')) ? p + QString::number(no)
                                        : p + QLatin1Char('/') + QString::number(no);
}

} // namespace

QuotDocEntry::QuotDocEntry(db::Connection& cnYear, db::Connection& cnMaster, QuotContext (*context)())
    : m_year(cnYear), m_master(cnMaster), m_context(context) {}

qint64 QuotDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(m_year, m_context(), prefix);
}

std::optional<docservices::DocNumber> QuotDocEntry::storedNumber(qint32 id) {
    const QuotContext ctx = m_context();
    db::Recordset rs =
        m_year.query(QStringLiteral("SELECT ifnull(DocPref, ''), DocNo FROM SP "
                                    "WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
                     {id, ctx.newId, ctx.oldId, kQuotation});
    if (rs.eof()) return std::nullopt;
    return docservices::DocNumber{rs.value(0).toString(), rs.value(1).toLongLong()};
}

QList<docservices::DocRef> QuotDocEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> refs;
    for (const BrowseRow& b : BrowseList(m_year, m_context(), prefix))
        refs.append({b.spId, b.docNo});
    return refs;
}

DocOutcome QuotDocEntry::remove(qint32 id) {
    return outcome(DeleteQuotation(m_year, m_context(), id));
}

DocOutcome QuotDocEntry::save(bool isNew, qint32 id) {
    if (!isNew) doc.header.spId = id;
    lastSave = SaveQuotation(m_year, m_master, m_context(), doc, isNew, yearFrom, yearTo);
    DocOutcome o = outcome(lastSave);
    if (!lastSave.ok) return o;
    o.id = lastSave.spId;
    o.number = numberText(lastSave.docPref, lastSave.docNo);
    return o;
}

} // namespace requisitions
