/*
 * Answers the document window's requests for a requisition by calling the requisition store and
 * turning its results into the window's types. The context is fetched anew at each call, so a
 * change of company or year counts from the next one. Saving borrows the order entry, which holds
 * the request the window fills.
 */
#include "requisitions/RequisitionDocEntry.h"

#include "core/mdlDate.h"
#include "platform/db/Db.h"

namespace requisitions::br {

using docservices::DocOutcome;
using docservices::DocUse;

RequisitionDocEntry::RequisitionDocEntry(db::Connection& cnYear, db::Connection& cnMaster,
                                         OrderContext (*context)(), orders::OrderDocEntry& orderEntry)
    : OrderFilesEntry(cnYear, cnMaster, context), m_order(orderEntry) {}

qint64 RequisitionDocEntry::proposeNumber(const QString& prefix) {
    return ProposeReqNo(m_year, m_context(), prefix);
}

std::optional<docservices::DocNumber> RequisitionDocEntry::storedNumber(qint32 id) {
    return orders::NumberOf(ReadReqNumber(m_year, m_context(), id));
}

QList<docservices::DocRef> RequisitionDocEntry::browseList(const QString& prefix) {
    return orders::RefsOf(ReqBrowseList(m_year, m_context(), prefix));
}

DocUse RequisitionDocEntry::use(qint32 id) {
    return orders::UseOf(ReadReqUse(m_year, m_master, m_context(), id));
}

DocOutcome RequisitionDocEntry::remove(qint32 id) {
    return orders::Outcome(DeleteRequisition(m_year, m_master, m_context(), id, shown()));
}

DocOutcome RequisitionDocEntry::save(bool isNew, qint32 id) {
    // The order entry has its own idea of the document shown and the lines picked, so both are
    // handed over before saveWith builds on them.
    m_order.setShown(shown());
    m_order.setPicked(picked());
    return m_order.saveWith(isNew, id, [this](const SaveRequest& req) {
        return SaveRequisition(m_year, m_master, m_context(), req, mdlDate::today());
    });
}

} // namespace requisitions::br
