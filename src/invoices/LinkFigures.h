#pragma once
// What a purchase invoice's Load from Link copies from the document its lines
// draw on: an order's line figures and document charge rates, a bill's
// charge rates. Read here and put into the invoice models; the windows show
// the result.

#include "invoices/ChargesInvoice.h"
#include "invoices/InvoiceCalc.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <optional>

namespace invoices {

// One line of an order (SPOrdDet) as a linked invoice line takes it.
struct OrderLineFigures {
    int srNo = 0;
    qint32 prdId = 0;
    Currency rate, discRate, packRate, packVal, cessRate, dutyRate;
    QString ext3, remark; // PrdExt3 (its first character the tax type), DRemark
};

// The lines of order `spOrdId` by serial number. Throws db::DbError.
QList<OrderLineFigures> ReadOrderLines(db::Connection& cnYear, qint32 spOrdId);

// The first order line of product `prdId`; null when none.
const OrderLineFigures* FirstOfProduct(const QList<OrderLineFigures>& lines, qint32 prdId);
// The order line at serial `srNo` (a linked line's position in its source,
// as text) when it holds product `prdId`, else the first line of the product
// at `rate` (when given), else the first line of the product; null when none.
const OrderLineFigures* OwnOrderLine(const QList<OrderLineFigures>& lines, const QString& srNo, qint32 prdId,
                                     const std::optional<Currency>& rate = std::nullopt);

// The duty rate a linked invoice takes: that of the order line of `prdId`
// (its first line's product), else of the order's first line; rounded.
// `lines` is not empty.
Currency OrderDutyRate(const QList<OrderLineFigures>& lines, qint32 prdId);

// ---- the source line of each linked line

// A line as it was picked: its offer, its position in the offering
// document, its product and the rate offered.
struct PickedLine {
    qint32 lnkNew1Id = 0;
    QString srcSrNo;
    qint32 prdId = 0;
    Currency rate;
};

// Where a picked line draws its figures from: the document its own offer
// names, walked back over the link steps line by line (each step follows
// the take of that line), a schedule giving its order.
struct LineSource {
    QString kind;     // "1" a bill, "2" an order-family document; empty: the offer is gone
    qint32 trnId = 0; // its SP or SPOrd row
    QString srNo;     // the line's position in it; empty when not known
    // For an order with lines: the duty rate it gives (its own line's, else
    // the order's first line's, rounded) and its own line (none when the
    // order lacks the product).
    bool orderHasLines = false;
    Currency orderDutyRate;
    std::optional<OrderLineFigures> line;
};

// The source of every picked line, in their order; each order is read once.
// `steps` is the invoice kind's LinkStepSN.Steps. Throws db::DbError.
QList<LineSource> ReadLineSources(db::Connection& cnYear, int steps, const QList<PickedLine>& picked);

// The document charge rates of an order (SPOrd), each rounded to two places.
struct OrderCharges {
    Currency packRate, etRate, staxRate, octrRate, add2Rate, addOthRate, discRate, lessOthRate;
    int staxType = 0;
};
// None when the order is gone. Throws db::DbError.
std::optional<OrderCharges> ReadOrderCharges(db::Connection& cnYear, qint32 spOrdId);

// The charge rates of a bill-family source (SP), each rounded to two places.
struct BillCharges {
    Currency dutyRate, packRate, etRate, staxRate, surRate, totRate;
    int staxType = 0;
};
// None when the bill is gone or has no lines. Throws db::DbError.
std::optional<BillCharges> ReadBillCharges(db::Connection& cnYear, qint32 spId);

// The duty rate (SP.ExcRate) of a source bill; none when the row is gone.
// Throws db::DbError.
std::optional<Currency> ReadBillDutyRate(db::Connection& cnYear, qint32 spId);

// ---- the excise layout

// A line takes its order line's rate (also as its link rate), discount,
// packing charge (percent and value) and cess percent.
void TakeOrderLine(excise::ExciseLine& line, const OrderLineFigures& order);
// The chain over a line that took its order line's figures: from the rate, and
// a packing the order kept as a value without a percent is kept as if typed
// into "Pack Ch Val" (its percent worked back when there is a base).
void RunTakenLine(excise::ExciseLine& line);

// ---- the charges layout

// Every line takes the invoice's duty rate, `dutyRate`, and the line with
// an own order line (`sources`, one per line, ReadLineSources) its tax type,
// discount and remark; a line without keeps what it was picked with.
void TakeOrderLines(ChargesInvoice& in, const QList<LineSource>& sources, const Currency& dutyRate);

// The order's document charge rates into the boxes; surcharge and turnover
// tax are nil. The document tax is the window's to choose.
void TakeOrderCharges(ChargesFooter& footer, const OrderCharges& charges);

// The bill's duty rate into the footer and every line, its charge rates
// into the boxes. The document tax is the window's to choose.
void TakeBillCharges(ChargesInvoice& in, const BillCharges& charges);

} // namespace invoices
