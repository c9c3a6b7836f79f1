#include "sales/ChallanDocEntry.h"

#include "core/Globals.h"

namespace sales {

using docservices::DocOutcome;

namespace {

DocOutcome outcome(const ChallanResult& r) {
    DocOutcome o;
    o.ok = r.ok;
    if (!r.ok) {
        o.message = r.message;
        o.title = r.title;
        o.icon = r.icon;
    }
    return o;
}

} // namespace

ChallanDocEntry::ChallanDocEntry(ChallanContext (*context)()) : m_context(context) {}

qint64 ChallanDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(Globals::cnYear, m_context(), prefix);
}

std::optional<docservices::DocNumber> ChallanDocEntry::storedNumber(qint32 id) {
    const ChallanContext ctx = m_context();
    db::Recordset rs = Globals::cnYear.query(
        QStringLiteral("SELECT ifnull(DocPref, ''), DocNo FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? "
                       "AND DocId = 164"),
        {id, ctx.newId, ctx.oldId});
    if (rs.eof()) return std::nullopt;
    return docservices::DocNumber{rs.value(0).toString(), rs.value(1).toLongLong()};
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
    return outcome(DeleteChallan(Globals::cnYear, Globals::cnMaster, m_context(), id));
}

DocOutcome ChallanDocEntry::save(bool isNew, qint32 id) {
    request.isNew = isNew;
    if (!isNew) request.doc.header.spId = id;
    lastSave = SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, m_context(), request);
    DocOutcome o = outcome(lastSave);
    if (!lastSave.ok) return o;
    o.id = lastSave.spId;
    o.number = lastSave.docPref.trimmed() + QString::number(lastSave.docNo);
    return o;
}

} // namespace sales
