#include "requisitions/RequisitionDocEntry.h"

#include "core/mdlDate.h"
#include "platform/db/Db.h"

namespace requisitions::br {

using docservices::DocOutcome;
using docservices::DocUse;

RequisitionDocEntry::RequisitionDocEntry(db::Connection& cnYear, db::Connection& cnMaster,
                                         OrderContext (*context)(), orders::OrderDocEntry& orderEntry)
    : m_year(cnYear), m_master(cnMaster), m_context(context), m_order(orderEntry) {}

qint64 RequisitionDocEntry::proposeNumber(const QString& prefix) {
    return ProposeReqNo(m_year, m_context(), prefix);
}

std::optional<docservices::DocNumber> RequisitionDocEntry::storedNumber(qint32 id) {
    const std::optional<orders::StoredNumber> n = ReadReqNumber(m_year, m_context(), id);
    if (!n) return std::nullopt;
    return docservices::DocNumber{n->docPref, n->docNo};
}

QList<docservices::DocRef> RequisitionDocEntry::browseList(const QString& prefix) {
    QList<docservices::DocRef> refs;
    for (const orders::BrowseRow& b : ReqBrowseList(m_year, m_context(), prefix))
        refs.append({b.spOrdId, b.docNo});
    return refs;
}

DocUse RequisitionDocEntry::use(qint32 id) {
    return orders::UseOf(ReadReqUse(m_year, m_master, m_context(), id));
}

DocOutcome RequisitionDocEntry::remove(qint32 id) {
    return orders::Outcome(DeleteRequisition(m_year, m_master, m_context(), id));
}

DocOutcome RequisitionDocEntry::save(bool isNew, qint32 id) {
    SaveRequest& req = m_order.request;
    req.isNew = isNew;
    req.doc.header.spOrdId = id;
    m_order.lastSave = SaveRequisition(m_year, m_master, m_context(), req, mdlDate::today());
    const SaveResult& r = m_order.lastSave;
    DocOutcome o = orders::Outcome(r);
    if (!r.ok) return o;
    o.id = r.spOrdId;
    o.number = docservices::DocNumberText(r.docPref, r.docNo);
    return o;
}

} // namespace requisitions::br
