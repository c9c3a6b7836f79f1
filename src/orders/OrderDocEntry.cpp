/*
 * Hands the document window's calls on to the order and schedule stores over the held connections,
 * and turns what the stores answer into the types the window reads. The window fills `request` or
 * `doc` before a save; the save then adds the id and, for an order, the new flag and what picked()
 * and shown() give. A save that fails returns its outcome without an id or number. An order save
 * keeps its full result in lastSave, while a schedule save returns just the outcome.
 */
#include "orders/OrderDocEntry.h"

#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"

namespace orders {

using docservices::DocOutcome;
using docservices::DocUse;

DocOutcome Outcome(const StoreResult& r) {
    DocOutcome o = docservices::StoreOutcome(r);
    o.busy = r.busy;
    return o;
}

DocUse UseOf(const OrderUse& u) {
    DocUse d;
    d.used = u.used;
    d.scheduled = u.scheduled;
    if (u.forbidEdit) d.editRefusal = LnkMdl::EditForbiddenText();
    // The schedule is tested first, so an order that is both scheduled and barred from deletion
    // names the schedule as the reason. The edit refusal above is set independently of either.
    if (u.scheduled)
        d.deleteRefusal = QStringLiteral("Can't Delete. Schedule is defined for this order.");
    else if (u.forbidDelete)
        d.deleteRefusal = LnkMdl::DeleteForbiddenText();
    return d;
}

std::optional<docservices::DocNumber> NumberOf(const std::optional<StoredNumber>& n) {
    if (!n) return std::nullopt;
    return docservices::DocNumber{n->docPref, n->docNo, n->docId, n->actId, n->docDate};
}

QList<docservices::DocRef> RefsOf(const QList<BrowseRow>& rows) {
    QList<docservices::DocRef> refs;
    for (const BrowseRow& b : rows)
        refs.append({b.spOrdId, b.docNo});
    return refs;
}

namespace {

// A save that went through under another number than typed tells so.
template <typename Result> void noteRenumbered(DocOutcome& o, const Result& r) {
    if (!r.renumbered) return;
    o.notice = r.message;
    o.noticeTitle = r.title;
    o.noticeTone = r.tone;
}

} // namespace

QByteArray OrderFilesEntry::storedMark(qint32 id) {
    return docservices::DocMark(m_year, docservices::kOrderTable, id);
}

qint64 OrderDocEntry::proposeNumber(const QString& prefix) {
    return ProposeDocNo(m_year, m_context(), prefix);
}

std::optional<docservices::DocNumber> OrderDocEntry::storedNumber(qint32 id) {
    return NumberOf(ReadNumber(m_year, m_context(), id));
}

QList<docservices::DocRef> OrderDocEntry::browseList(const QString& prefix) {
    return RefsOf(BrowseList(m_year, m_context(), prefix));
}

DocUse OrderDocEntry::use(qint32 id) {
    return UseOf(ReadUse(m_year, m_master, m_context(), id));
}

DocOutcome OrderDocEntry::remove(qint32 id) {
    return Outcome(DeleteOrder(m_year, m_master, m_context(), id, shown()));
}

DocOutcome OrderDocEntry::save(bool isNew, qint32 id) {
    DocOutcome o = saveWith(
        isNew, id, [this](const SaveRequest& req) { return SaveOrder(m_year, m_master, m_context(), req); });
    // saveWith has already put the store's answer in lastSave, so the renumbering is read from
    // there.
    if (o.ok) noteRenumbered(o, lastSave);
    return o;
}

DocOutcome OrderDocEntry::saveWith(bool isNew, qint32 id,
                                   const std::function<SaveResult(const SaveRequest&)>& store) {
    request.isNew = isNew;
    // A new order goes to the store without a shown value; an existing one carries it along.
    request.shown = isNew ? std::nullopt : shown();
    request.picked = picked();
    request.doc.header.spOrdId = id;
    // Kept before the success test, so after a failed save lastSave holds that failure and not the
    // result of an earlier save.
    lastSave = store(request);
    DocOutcome o = Outcome(lastSave);
    if (!lastSave.ok) return o;
    o.id = lastSave.spOrdId;
    o.number = docservices::DocNumberText(lastSave.docPref, lastSave.docNo);
    return o;
}

// The prefix is ignored, and save() likewise gives the schedule's number as plain digits.
qint64 SchDocEntry::proposeNumber(const QString&) {
    return sch::ProposeSchNo(m_year);
}

// Reports use alone; unlike UseOf it sets no refusal text.
DocUse SchDocEntry::use(qint32 id) {
    DocUse d;
    d.used = sch::ScheduleUsed(m_year, id);
    return d;
}

std::optional<docservices::DocNumber> SchDocEntry::storedNumber(qint32 id) {
    return docservices::ReadStamp(m_year, docservices::kScheduleTable, id);
}

QByteArray SchDocEntry::storedMark(qint32 id) {
    return docservices::DocMark(m_year, docservices::kScheduleTable, id);
}

DocOutcome SchDocEntry::remove(qint32 id) {
    return Outcome(sch::DeleteSchedule(m_year, m_context(), id, shown()));
}

DocOutcome SchDocEntry::save(bool isNew, qint32 id) {
    doc.header.spOrdSchId = id;
    const sch::SchResult r =
        sch::SaveSchedule(m_year, m_master, m_context(), doc, isNew, isNew ? std::nullopt : shown());
    DocOutcome o = Outcome(r);
    if (!r.ok) return o;
    o.id = r.spOrdSchId;
    o.number = QString::number(r.schNo);
    noteRenumbered(o, r);
    return o;
}

} // namespace orders
