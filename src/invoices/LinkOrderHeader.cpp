#include "invoices/LinkOrderHeader.h"

namespace invoices {

std::optional<OrderHeader> ReadOrderHeader(db::Connection& cnYear, qint32 spOrdId, const LinkOffer* offer) {
    const std::optional<bills::SourceOrder> h = bills::ReadSourceOrder(cnYear, spOrdId);
    if (!h) return std::nullopt;
    OrderHeader o;
    o.orderNo = offer ? offer->docPref + offer->docNo : h->docPref + h->docNo;
    o.orderDate = offer ? offer->docDate : h->docDate;
    o.jobName = h->idMark1;
    o.color = h->idMark2;
    return o;
}

} // namespace invoices
