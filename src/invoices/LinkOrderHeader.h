#pragma once
// The order header a purchase invoice's Load from Link takes from the order
// its lines came from; the offer and source readers it uses are those of
// bills/LinkSource.h, named here in the invoices namespace.

#include "bills/LinkSource.h"

#include <QDate>
#include <QString>

#include <optional>

namespace invoices {

using bills::KindWord;
using bills::LinkOffer;
using bills::ReadOffer;
using bills::ReadSourceBill;
using bills::ScheduleOrder;
using bills::SourceDocument;
using bills::SourceOf;

// The order number and date an invoice takes from an order (the offer's own
// number and date when one is given), with its job and colour; none when the
// order is gone. Throws db::DbError.
struct OrderHeader {
    QString orderNo, jobName, color;
    QDate orderDate;
};
std::optional<OrderHeader> ReadOrderHeader(db::Connection& cnYear, qint32 spOrdId, const LinkOffer* offer);
// The same from an order row already read.
OrderHeader OrderHeaderOf(const bills::SourceOrder& order, const LinkOffer* offer);

} // namespace invoices
