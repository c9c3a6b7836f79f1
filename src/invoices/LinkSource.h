#pragma once
// What a purchase invoice's Load from Link reads of where its lines came
// from: the link offer of a picked line, the document it draws on (walked
// back over the invoice's link steps), and that document's header row.

#include "bills/LinkSource.h"
#include "invoices/InvoiceCalc.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace invoices {

// The link offer a picked line came from.
struct LinkOffer {
    QString docType; // trimmed: "1" bill, "2" order, "3" delivery schedule
    qint32 trnId = 0;
    int docId = 0;
    QString docPref, docNo;
    QDate docDate;
};

// The offer of LnkNew1Id `id`; none when it is not there. Throws db::DbError.
std::optional<LinkOffer> ReadOffer(db::Connection& cnYear, qint32 id);

using bills::KindWord;

using bills::ScheduleOrder;

// The document an offer draws on: "1" a bill (SP row) or "2" an order
// (SPOrd row), walked back over the `steps` link steps of the invoice kind;
// a schedule gives its order.
struct SourceDocument {
    QString kind;
    qint32 trnId = 0;
};
SourceDocument SourceOf(db::Connection& cnYear, int steps, const LinkOffer& offer);

// The despatch fields of a bill-family source row; none when the row is gone.
std::optional<excise::SourceBill> ReadSourceBill(db::Connection& cnYear, qint32 spId);

// The order number and date an invoice takes from an order (the offer's own
// number and date when one is given), with its job and colour; none when the
// order is gone. Throws db::DbError.
struct OrderHeader {
    QString orderNo, jobName, color;
    QDate orderDate;
};
std::optional<OrderHeader> ReadOrderHeader(db::Connection& cnYear, qint32 spOrdId, const LinkOffer* offer);

} // namespace invoices
