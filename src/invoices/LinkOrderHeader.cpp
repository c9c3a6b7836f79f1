/*
 * Builds an invoice's order header: ReadOrderHeader fetches the order row and OrderHeaderOf fills
 * the header, preferring the offer's number and date but taking job and colour from the order.
 */
#include "invoices/LinkOrderHeader.h"

namespace invoices {

std::optional<OrderHeader> ReadOrderHeader(db::Connection& cnYear, qint32 spOrdId, const LinkOffer* offer) {
    const std::optional<bills::SourceOrder> h = bills::ReadSourceOrder(cnYear, spOrdId);
    if (!h) return std::nullopt;
    return OrderHeaderOf(*h, offer);
}

OrderHeader OrderHeaderOf(const bills::SourceOrder& order, const LinkOffer* offer) {
    OrderHeader o;
    o.orderNo = offer ? offer->docPref + offer->docNo : order.docPref + order.docNo;
    o.orderDate = offer ? offer->docDate : order.docDate;
    o.jobName = order.idMark1;
    o.color = order.idMark2;
    return o;
}

} // namespace invoices
