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

// The duty rate a linked invoice takes: that of the order line of `prdId`
// (its first line's product), else of the order's first line; rounded.
// `lines` is not empty.
Currency OrderDutyRate(const QList<OrderLineFigures>& lines, qint32 prdId);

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

// Each line takes the tax type, discount and remark of its own order line
// (by its serial in the order, else by product, else the line of the first
// line's product); the duty rate is OrderDutyRate. `lines` is not empty.
void TakeOrderLines(ChargesInvoice& in, const QList<OrderLineFigures>& lines);

// The order's document charge rates into the boxes; surcharge and turnover
// tax are nil. The document tax is the window's to choose.
void TakeOrderCharges(ChargesFooter& footer, const OrderCharges& charges);

// The bill's duty rate into the footer and every line, its charge rates
// into the boxes. The document tax is the window's to choose.
void TakeBillCharges(ChargesInvoice& in, const BillCharges& charges);

} // namespace invoices
