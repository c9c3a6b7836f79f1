#include "sales/ChallanDocEntry.h"

#include "core/Globals.h"
#include "docservices/StoreChecks.h"

namespace sales {

using docservices::DocOutcome;

ChallanDocEntry::ChallanDocEntry(ChallanContext (*context)()) : m_context(context) {}

qint64 ChallanDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(Globals::cnYear, m_context(), prefix);
}

std::optional<docservices::DocNumber> ChallanDocEntry::storedNumber(qint32 id) {
    const ChallanContext ctx = m_context();
    return docservices::ReadSpNumber(Globals::cnYear, id, ctx.newId, ctx.oldId, kChallan);
}

QByteArray ChallanDocEntry::storedMark(qint32 id) {
    return docservices::DocMark(Globals::cnYear, docservices::kBillTable, id);
}

QList<docservices::DocRef> ChallanDocEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> refs;
    for (const ChallanRef& r : BrowseList(Globals::cnYear, m_context(), prefix))
        refs.append({r.spId, r.docNo});
    return refs;
}

docservices::DocUse ChallanDocEntry::use(qint32 id) {
    const ChallanContext ctx = m_context();
    const ChallanUse u = ReadUse(Globals::cnYear, Globals::cnMaster, ctx, id);
    const QString stts =
        Globals::cnYear.scalar(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {id}).toString();
    docservices::DocUse d;
    d.used = u.drawn;
    d.editRefusal = CheckEdit(stts, u).message;
    d.deleteRefusal = CheckDelete(u).message;
    return d;
}

DocOutcome ChallanDocEntry::remove(qint32 id) {
    return docservices::StoreOutcome(
        DeleteChallan(Globals::cnYear, Globals::cnMaster, m_context(), id, shown()));
}

DocOutcome ChallanDocEntry::save(bool isNew, qint32 id) {
    request.isNew = isNew;
    request.shown = isNew ? std::nullopt : shown();
    request.picked = picked();
    if (!isNew) request.doc.header.spId = id;
    lastSave = SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, m_context(), request);
    DocOutcome o = docservices::StoreOutcome(lastSave);
    if (!lastSave.ok) return o;
    o.id = lastSave.spId;
    o.number = lastSave.docPref.trimmed() + QString::number(lastSave.docNo);
    return o;
}

} // namespace sales
