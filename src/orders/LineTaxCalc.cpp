/*
 * Works out an order line's figures from one typed cell and adds the lines up into document
 * totals. A column routine checks the number, stores it and reruns the steps that depend on it, in
 * the order discount, duty with cess, SubTotal, sales tax, total. A typed money value feeds back
 * into its percent where one can be worked out. Nothing here refreshes the document totals: after
 * changing a line the caller runs SumLines, then ApplyEduTax with the duty total.
 */
#include "orders/LineTaxCalc.h"

#include "core/LineFigures.h"

namespace orders::linetax {

namespace {

const Currency kZero;
const Currency kOne(1);

const QString kAmountZero = QStringLiteral("Amount is zero.");
const QString kAmountZeroTitle = QStringLiteral("validation Message");

// An open line counts as quantity zero, so routines guarded by this store a typed rate or percent
// and leave the worked-out figures alone until the line has a quantity again.
Currency lineQty(const OrderLine& line) {
    return line.open ? kZero : line.qty;
}

CellResult amountZero() {
    return CellResult::refuse(kAmountZero, kAmountZeroTitle);
}

void total(OrderLine& l) {
    l.total = R2(l.amount - l.discVal + l.edVal + l.packVal + l.staxVal);
}

} // namespace

// Kind 1 is what sends a cell to ValidNumberCol, so a new number column needs a case in both
// switches; without one there, the typed value is accepted and dropped.
int ColumnKind(int col) {
    switch (col) {
    case ColCode:
    case ColRemark:
        return 0;
    case ColQty:
    case ColRate:
    case ColAmount:
    case ColDiscRate:
    case ColDiscVal:
    case ColEDRate:
    case ColEDVal:
    case ColCessRate:
    case ColCessVal:
    case ColPack:
    case ColSTaxRate:
    case ColSTaxVal:
        return 1;
    case ColName:
    case ColUnit:
    case ColTaxType:
        return 2;
    default:
        return 3;
    }
}

// Cess is a percent of the duty, so edVal has to come first: 900 after discount at 10% gives duty
// 90.00, and 2% of that gives cess 1.80.
void DutyStep(OrderLine& l, bool dutyFollows) {
    if (!dutyFollows) return;
    l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
    l.cessVal = PercentOf(l.edVal, l.cessRate);
}

void SubTotalStep(OrderLine& l) {
    l.subTotal = R2(l.amount - l.discVal + l.edVal);
}

void RuleA(OrderLine& l) {
    l.staxVal = PercentOf(l.subTotal + l.packVal, l.staxRate);
    total(l);
}

// With SubTotal 1000, packing 50, cess 20 and a 10% rate this gives 107.00, where RuleA gives
// 105.00. The cess raises the tax but stays out of the total.
void RuleB(OrderLine& l) {
    l.staxVal = PercentOf(l.subTotal + l.packVal + l.cessVal, l.staxRate);
    total(l);
}

// Each step reads what the earlier ones wrote, so the order is fixed. Amount 1000 with 10%
// discount, 10% duty and 5% tax runs as 100.00, 90.00, SubTotal 990.00, tax 49.50, total 1039.50.
void LineChain(OrderLine& l, bool dutyFollows) {
    l.discVal = PercentOf(l.amount, l.discRate);
    DutyStep(l, dutyFollows);
    SubTotalStep(l);
    RuleA(l);
}

namespace {

// The chain after the discount: duty, SubTotal, rule A.
void afterDiscount(OrderLine& l, bool dutyFollows) {
    // discVal is not reworked from discRate, as the callers have just set it: 100 typed on 300
    // gives 33.33%, and going back from that would make it 99.99.
    DutyStep(l, dutyFollows);
    SubTotalStep(l);
    RuleA(l);
}

} // namespace

CellResult ValidColQty(OrderLine& l, const Currency& value, bool linked, bool dutyFollows) {
    if (value <= kZero) return CellResult::refuse();
    if (linked && value > l.pendQty)
        return CellResult::refuse(QStringLiteral("Quantity can not more than balance quantity."),
                                  QStringLiteral("Validation Message"));
    l.open = false;
    l.qty = value;
    l.amount = LineFigures::Amount(value, l.rate);
    LineChain(l, dutyFollows);
    return CellResult::accept();
}

CellResult ValidColRate(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value <= kZero) return CellResult::refuse();
    // The rate to two places, and the amount worked from it (as the charges layout does).
    l.rate = R2(value);
    if (lineQty(l) > kZero) {
        l.amount = LineFigures::Amount(l.qty, l.rate);
        LineChain(l, dutyFollows);
    }
    return CellResult::accept();
}

CellResult ValidColAmount(OrderLine& l, const Currency& value, bool dutyFollows) {
    // The amount can end up different from the one typed: 100 on quantity 3 gives rate 33.33, and
    // so amount 99.99. An open line passes quantity zero.
    const CellResult r = AmountGivesRate(lineQty(l), value, l.rate, l.amount);
    if (r.accepted) LineChain(l, dutyFollows);
    return r;
}

CellResult ValidColDiscRate(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    // The typed percent works the value out; the cell shows it with two decimals.
    l.discRate = R2(value);
    if (lineQty(l) > kZero) {
        // 12.346% of 10000 gives 1234.60 here, while the stored 12.35% would give 1235.00. A later
        // LineChain starts from the stored percent.
        l.discVal = PercentOf(l.amount, value);
        afterDiscount(l, dutyFollows);
    }
    return CellResult::accept();
}

CellResult ValidColDiscVal(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    // Zero passes on a line without an amount, so a value can be cleared; a positive one has no
    // amount to be a percent of.
    if (value > kZero && l.amount <= kZero) return amountZero();
    l.discVal = R2(value);
    if (l.amount > kZero) {
        l.discRate = RateOf(value, l.amount);
        afterDiscount(l, dutyFollows);
    }
    return CellResult::accept();
}

CellResult ValidColEDRate(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    l.edRate = R2(value);
    if (lineQty(l) > kZero) {
        // DutyStep is not used, since it would take the rounded percent. Without dutyFollows the
        // new percent is stored and edVal keeps its value.
        if (dutyFollows) {
            l.edVal = PercentOf(l.amount - l.discVal, value);
            l.cessVal = PercentOf(l.edVal, l.cessRate);
        }
        SubTotalStep(l);
        RuleA(l);
    }
    return CellResult::accept();
}

CellResult ValidColEDVal(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    if (value > kZero && l.amount <= kZero) return amountZero();
    l.edVal = R2(value);
    if (l.amount > kZero) {
        if (dutyFollows) {
            const Currency base = l.amount - l.discVal;
            // A percent of a zero base is undefined: the percent is left alone.
            if (base > kZero) l.edRate = RateOf(value, base);
            l.cessVal = PercentOf(l.edVal, l.cessRate);
        }
        SubTotalStep(l);
        RuleA(l);
    }
    return CellResult::accept();
}

CellResult ValidColCessRate(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    l.cessRate = R2(value);
    if (lineQty(l) > kZero) {
        if (dutyFollows) l.cessVal = PercentOf(l.edVal, value);
        RuleB(l);
    }
    return CellResult::accept();
}

CellResult ValidColCessVal(OrderLine& l, const Currency& value, bool dutyFollows) {
    if (value < kZero) return CellResult::refuse();
    if (value > kZero && l.amount <= kZero) return amountZero();
    l.cessVal = R2(value);
    if (dutyFollows && !l.edVal.isZero()) l.cessRate = RateOf(value, l.edVal);
    RuleB(l);
    return CellResult::accept();
}

CellResult ValidColPackVal(OrderLine& l, const Currency& value) {
    if (value < kZero) return CellResult::refuse();
    l.packVal = R2(value);
    if (lineQty(l) > kZero) RuleB(l);
    return CellResult::accept();
}

CellResult ValidColTaxRate(OrderLine& l, const Currency& value) {
    if (value < kZero) return CellResult::refuse();
    l.staxRate = R2(value);
    if (lineQty(l) > kZero) {
        l.staxVal = PercentOf(l.subTotal + l.packVal + l.cessVal, value);
        total(l);
    }
    return CellResult::accept();
}

CellResult ValidColTaxVal(OrderLine& l, const Currency& value) {
    if (value < kZero) return CellResult::refuse();
    if (value > kZero && l.amount <= kZero) return amountZero();
    // Neither tax rule runs after this, as both would replace the typed tax with one worked from
    // the percent; only the total is worked again.
    l.staxVal = R2(value);
    if (l.amount > kZero) {
        const Currency base = l.subTotal + l.packVal;
        if (base > kZero) l.staxRate = RateOf(value, base);
        total(l);
    }
    return CellResult::accept();
}

CellResult ValidNumberCol(OrderLine& l, int col, const Currency& v, bool linked, bool dutyFollows) {
    switch (col) {
    case ColQty:
        return linetax::ValidColQty(l, v, linked, dutyFollows);
    case ColRate:
        return linetax::ValidColRate(l, v, dutyFollows);
    case ColAmount:
        return linetax::ValidColAmount(l, v, dutyFollows);
    case ColDiscRate:
        return linetax::ValidColDiscRate(l, v, dutyFollows);
    case ColDiscVal:
        return linetax::ValidColDiscVal(l, v, dutyFollows);
    case ColEDRate:
        return linetax::ValidColEDRate(l, v, dutyFollows);
    case ColEDVal:
        return linetax::ValidColEDVal(l, v, dutyFollows);
    case ColCessRate:
        return ValidColCessRate(l, v, dutyFollows);
    case ColCessVal:
        return ValidColCessVal(l, v, dutyFollows);
    case ColPack:
        return linetax::ValidColPackVal(l, v);
    case ColSTaxRate:
        return linetax::ValidColTaxRate(l, v);
    case ColSTaxVal:
        return linetax::ValidColTaxVal(l, v);
    default:
        return CellResult::accept();
    }
}

void ApplyTaxRate(OrderLine& l, const Currency& rate) {
    l.staxRate = R2(rate);
    if (lineQty(l) > kZero) RuleA(l);
}

void SetLineOpen(OrderLine& l, bool open) {
    if (open) {
        l.open = true;
        l.qty = kZero;
        l.amount = l.edVal = l.staxVal = l.discVal = l.total = l.subTotal = kZero;
        return;
    }
    l.open = false;
    // The earlier quantity is not restored: a line with rate 250 and 10% discount comes back as
    // quantity 1, amount 250.00, discount 25.00. Duty is worked here whatever the document's
    // dutyFollows setting.
    l.qty = kOne;
    l.amount = R2(l.rate);
    l.discVal = PercentOf(l.amount, l.discRate);
    l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
    SubTotalStep(l);
    RuleA(l);
}

// Discount, duty and tax values are taken as stored, not reworked from their percents, so values
// typed by hand survive saving and showing again.
void DisplayLine(OrderLine& l) {
    if (l.open) {
        l.amount = l.total = l.subTotal = kZero;
        return;
    }
    l.amount = LineFigures::Amount(l.qty, l.rate);
    l.subTotal = R2(l.amount + l.edVal - l.discVal);
    total(l);
}

Totals SumLines(const QList<OrderLine>& rows) {
    Totals t;
    Currency lineTotals;
    for (const OrderLine& l : rows) {
        if (!l.open) t.qty += l.qty;
        t.amount += l.amount;
        t.disc += l.discVal;
        t.duty += l.edVal;
        t.cess += l.cessVal;
        t.pack += l.packVal;
        t.stax += l.staxVal;
        lineTotals += l.total;
    }
    t.net = R2(lineTotals + t.cess);
    return t;
}

// In mode 1 the value is fixed: 20 on a duty of 1000 gives rate 2, and a zero duty leaves the rate
// alone. Otherwise the rate is fixed, and a zero duty brings the value to zero.
void ApplyEduTax(EduTax& et, const Currency& dutyTotal) {
    if (et.mode == 1) {
        if (dutyTotal > kZero) et.rate = RateOf(et.value, dutyTotal);
        return;
    }
    et.value = PercentOf(dutyTotal, et.rate);
}

} // namespace orders::linetax
