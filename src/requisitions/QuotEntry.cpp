/*
 * Works out the figures of a quotation line and checks the whole quotation before a save, touching
 * neither a grid nor a database. A typed number enters through ValidNumberCol, which picks the
 * column's routine: quantity, rate and amount are settled by the order line's rules on a temporary
 * line, while the two discount routines compute here. A refused value leaves the line as it was,
 * so the caller can show the reason and keep the old figures. ChkBeforeSave relies on the totals
 * these routines left in the lines and does not work them out again.
 */
#include "requisitions/QuotEntry.h"

#include "core/LineFigures.h"
#include "docservices/DocEntry.h"
#include "orders/ChargeChain.h"

namespace requisitions {

namespace {

const Currency kZero;

// Quantity, rate and amount follow the order line's routine, so that the
// line keeps what it shows: the rate to two places and the amount quantity x
// that rate, as the store, the print and the registers work it out again.
template <typename Routine> CellVerdict asOrderLine(QuotLine& line, Routine&& routine) {
    // The routine works on this copy, so whatever it changed before refusing is dropped. The
    // discount percentage is only handed in; it is not copied back, and the line keeps its own.
    orders::OrderLine o;
    o.qty = line.qty;
    o.rate = line.rate;
    o.amount = line.amount;
    o.discRate = line.discRate;
    o.discVal = line.discVal;
    const CellVerdict v = routine(o);
    if (!v.accepted) return v;
    line.qty = o.qty;
    line.rate = o.rate;
    line.amount = o.amount;
    line.discVal = o.discVal;
    line.total = o.total;
    return v;
}

// Discount value from the percentage, then the total.
void discountFromRate(QuotLine& line) {
    // An amount of 200.00 at 10 percent gives a discount of 20.00 and a total of 180.00. The
    // amount must be set before the call.
    line.discVal = orders::PercentOf(line.amount, line.discRate);
    line.total = orders::R2(line.amount - line.discVal);
}

} // namespace

// Serial, total and the two hidden ids fall to the default and are locked. A column added to the
// enum stays locked too until it gets a case here, because QuotGrid::canEdit refuses kind 3.
int QuotColKind(int col) {
    switch (col) {
    case QColCode:
        return 0;
    case QColName:
    case QColUnit:
        return 2;
    case QColQty:
    case QColRate:
    case QColAmount:
    case QColDiscRate:
    case QColDiscVal:
        return 1;
    default:
        return 3;
    }
}

int QuotTermColKind(int col) {
    switch (col) {
    case TColTerm:
        return 2;
    case TColValue:
        return 0;
    default:
        return 3;
    }
}

Currency QuotNum(const QString& text) {
    return orders::Num(text);
}

QString QuotFmt(const Currency& value) {
    return orders::Fmt(value);
}

QString QuotQtyText(const Currency& qty) {
    return QLatin1Char(' ') + qty.toString();
}

CellVerdict ValidColQty(QuotLine& line, const Currency& value) {
    const CellVerdict v =
        asOrderLine(line, [&value](orders::OrderLine& o) { return orders::ValidColQty(o, value, false); });
    // asOrderLine copies figures only, so the cell text is set here, and only once the quantity is
    // accepted.
    if (v.accepted) line.qtyText = QuotQtyText(value);
    return v;
}

CellVerdict ValidColRate(QuotLine& line, const Currency& value) {
    return asOrderLine(line, [&value](orders::OrderLine& o) { return orders::ValidColRate(o, value); });
}

CellVerdict ValidColAmount(QuotLine& line, const Currency& value) {
    // Refused without a message, unlike the missing quantity below, which gives its reason.
    if (value <= kZero) return CellVerdict::refuse();
    // The rate is the amount spread over the quantity; without one there is none.
    if (line.qty <= kZero)
        return CellVerdict::refuse(QStringLiteral("Please enter the quantity first."), kQuotCheckTitle);
    return asOrderLine(line, [&value](orders::OrderLine& o) { return orders::ValidColAmount(o, value); });
}

// Never refuses. With an amount of 0 the discount value and total come out 0 while the percentage
// is kept.
CellVerdict ValidColDiscRate(QuotLine& line, const Currency& value) {
    line.discRate = orders::R2(value);
    line.discVal = orders::PercentOf(line.amount, value);
    line.total = orders::R2(line.amount - line.discVal);
    return CellVerdict::accept();
}

CellVerdict ValidColDiscVal(QuotLine& line, const Currency& value) {
    // The percentage is found by dividing by the amount, so a zero amount is settled first: typing
    // 0 clears the discount, anything else is refused.
    if (line.amount.isZero()) {
        if (value.isZero()) {
            line.discRate = kZero;
            line.discVal = kZero;
            line.total = kZero;
            return CellVerdict::accept();
        }
        return CellVerdict::refuse(
            QStringLiteral("A discount value needs an amount: enter the rate or the amount first."),
            kQuotCheckTitle);
    }
    // On an amount of 200.00 a typed 30 gives 15 percent and a total of 170.00.
    line.discRate = orders::RateOf(value, line.amount);
    line.discVal = orders::R2(value);
    line.total = orders::R2(line.amount - value);
    return CellVerdict::accept();
}

CellVerdict ValidNumberCol(QuotLine& line, int col, const Currency& value) {
    switch (col) {
    case QColQty:
        return ValidColQty(line, value);
    case QColRate:
        return ValidColRate(line, value);
    case QColAmount:
        return ValidColAmount(line, value);
    case QColDiscRate:
        return ValidColDiscRate(line, value);
    case QColDiscVal:
        return ValidColDiscVal(line, value);
    default:
        return CellVerdict::accept();
    }
}

void FillFromProduct(QuotLine& line, qint32 prdId, const QString& code, const QString& name, qint32 unitId,
                     const QString& unitName, const Currency& rate) {
    line.prdId = prdId;
    line.prdCode = code;
    line.prdName = name;
    line.unitId = unitId;
    line.unitName = unitName;
    line.qty = Currency(1);
    line.qtyText = QuotFmt(line.qty);
    line.rate = orders::R2(rate);
    line.amount = LineFigures::Amount(line.qty, line.rate);
    // A percentage already in the line applies to the new product: a rate of 250.00 at 10 percent
    // gives a discount of 25.00 and a total of 225.00.
    discountFromRate(line);
}

void DisplayLine(QuotLine& line) {
    line.qtyText = line.qty.toString();
    // The discount value is used as stored, not worked out from the percentage, which may be
    // rounded: 100.00 off 300.00 is kept as 33.33 percent, and that would give back only 99.99.
    line.amount = LineFigures::Amount(line.qty, line.rate);
    line.total = orders::R2(line.amount - line.discVal);
}

Currency QuotNet(const QList<QuotLine>& lines) {
    Currency net;
    for (const QuotLine& l : lines)
        net += l.total;
    return orders::R2(net);
}

QuotCheck ChkBeforeSave(QuotDoc& doc, const QDate& yearFrom, const QDate& yearTo) {
    QuotCheck c;
    QuotHeader& h = doc.header;
    c.dateNote = docservices::MoveIntoYear(h.docDate, yearFrom, yearTo);
    // Every failure fills the same result and returns a copy of it, so the date note set above
    // goes along with the refusal.
    auto fail = [&c](const char* text, QuotField field, int line = -1) {
        c.ok = false;
        c.message = QString::fromLatin1(text);
        c.field = field;
        c.line = line;
        return c;
    };
    if (h.actId <= 0) return fail("Please select the party.", QuotField::Party);
    if (h.docNo <= 0) return fail("Please enter the document number.", QuotField::DocNo);
    if (doc.lines.isEmpty()) return fail("Please select at least one product.", QuotField::Grid);
    // Tested line by line, so a fully discounted line is refused even when others carry a value:
    // 50.00 less 50.00 leaves 0. The index reported counts from 0 and is not the serial number.
    for (int i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].total <= kZero) return fail("Total Amount should not be zero.", QuotField::Grid, i);
    if (QuotNet(doc.lines) <= kZero) return fail("The Net value of voucher is zero.", QuotField::Grid);
    return c;
}

} // namespace requisitions
