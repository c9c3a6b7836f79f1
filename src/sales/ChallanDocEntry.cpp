/*
 * Serves the document window's calls for a challan by passing them to the ChallanStore and
 * docservices functions and reshaping the results. The context is fetched through the function
 * pointer inside each operation, so it is the one current at that moment. The window fills the
 * public request before save, and save leaves the full result in lastSave.
 */
#include "sales/ChallanDocEntry.h"

#include "docservices/StoreChecks.h"

namespace sales {

using docservices::DocOutcome;

ChallanDocEntry::ChallanDocEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                                 ChallanContext (*context)())
    : m_cnYear(cnYear), m_cnMaster(cnMaster), m_cnFormDef(cnFormDef), m_context(context) {}

qint64 ChallanDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(m_cnYear, m_context(), prefix);
}

std::optional<docservices::DocNumber> ChallanDocEntry::storedNumber(qint32 id) {
    const ChallanContext ctx = m_context();
    return docservices::ReadSpNumber(m_cnYear, id, ctx.newId, ctx.oldId, kChallan);
}

QByteArray ChallanDocEntry::storedMark(qint32 id) {
    return docservices::DocMark(m_cnYear, docservices::kBillTable, id);
}

QList<docservices::DocRef> ChallanDocEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> refs;
    for (const ChallanRef& r : BrowseList(m_cnYear, m_context(), prefix))
        refs.append({r.spId, r.docNo});
    return refs;
}

docservices::DocUse ChallanDocEntry::use(qint32 id) {
    const ChallanContext ctx = m_context();
    const ChallanUse u = ReadUse(m_cnYear, m_cnMaster, ctx, id);
    const QString stts =
        m_cnYear.scalar(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {id}).toString();
    docservices::DocUse d;
    // The billed flag is not copied here; it reaches the window through the delete refusal,
    // because CheckDelete reads it and CheckEdit does not.
    d.used = u.drawn;
    d.editRefusal = CheckEdit(stts, u).message;
    d.deleteRefusal = CheckDelete(u).message;
    return d;
}

DocOutcome ChallanDocEntry::remove(qint32 id) {
    return docservices::StoreOutcome(DeleteChallan(m_cnYear, m_cnMaster, m_context(), id, shown()));
}

DocOutcome ChallanDocEntry::save(bool isNew, qint32 id) {
    request.isNew = isNew;
    request.shown = isNew ? std::nullopt : shown();
    request.picked = picked();
    // For a new challan the header's spId stays as the window left it.
    if (!isNew) request.doc.header.spId = id;
    lastSave = SaveChallan(m_cnYear, m_cnMaster, m_cnFormDef, m_context(), request);
    DocOutcome o = docservices::StoreOutcome(lastSave);
    // A failed save returns without id and number; the details stay in lastSave.
    if (!lastSave.ok) return o;
    // Id and number come from the result, not the request, since the store may have renumbered the
    // challan. Prefix "DC/ " and number 12 give "DC/12".
    o.id = lastSave.spId;
    o.number = lastSave.docPref.trimmed() + QString::number(lastSave.docNo);
    return o;
}

} // namespace sales
