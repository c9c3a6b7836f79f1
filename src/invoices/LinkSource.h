#pragma once
// What a purchase invoice's Load from Link reads of where its lines came
// from: the link offer of a picked line, the document it draws on (walked
// back over the invoice's link steps), and that document's header row.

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

} // namespace invoices
