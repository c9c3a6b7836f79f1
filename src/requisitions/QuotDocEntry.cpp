/*
 * Carries out the operations on a quotation document by passing each to the function that does the
 * work and turning its result into docservices types. The context is asked for anew in each
 * operation that needs it, not kept from construction.
 */
#include "requisitions/QuotDocEntry.h"

#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

namespace requisitions {

using docservices::DocOutcome;

QuotDocEntry::QuotDocEntry(db::Connection& cnYear, db::Connection& cnMaster, QuotContext (*context)())
    : m_year(cnYear), m_master(cnMaster), m_context(context) {}

qint64 QuotDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(m_year, m_context(), prefix);
}

std::optional<docservices::DocNumber> QuotDocEntry::storedNumber(qint32 id) {
    // Asked once, so that newId and oldId come from the same context.
    const QuotContext ctx = m_context();
    return docservices::ReadSpNumber(m_year, id, ctx.newId, ctx.oldId, kQuotation);
}

QByteArray QuotDocEntry::storedMark(qint32 id) {
    return docservices::DocMark(m_year, docservices::kBillTable, id);
}

QList<docservices::DocRef> QuotDocEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> refs;
    for (const BrowseRow& b : BrowseList(m_year, m_context(), prefix))
        refs.append({b.spId, b.docNo});
    return refs;
}

DocOutcome QuotDocEntry::remove(qint32 id) {
    return docservices::StoreOutcome(DeleteQuotation(m_year, m_context(), id, shown()));
}

DocOutcome QuotDocEntry::save(bool isNew, qint32 id) {
    if (!isNew) doc.header.spId = id;
    // An edit passes shown() along, as remove() does; a new document has nothing stored to compare
    // and passes nullopt.
    lastSave = SaveQuotation(m_year, m_master, m_context(), doc, isNew, yearFrom, yearTo,
                             isNew ? std::nullopt : shown());
    DocOutcome o = docservices::StoreOutcome(lastSave);
    // After a failure id and number are not filled in here, while lastSave still holds the full
    // result.
    if (!lastSave.ok) return o;
    o.id = lastSave.spId;
    o.number = docservices::DocNumberText(lastSave.docPref, lastSave.docNo);
    return o;
}

} // namespace requisitions
