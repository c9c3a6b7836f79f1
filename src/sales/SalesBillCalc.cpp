/*
 * Works out the money figures of a sales bill as plain functions on values. A typed box goes
 * through LeaveField or EnterField to CalcTotals, which either runs the whole cascade from the
 * gross or reworks just what depends on that box, and then adds up the net. Later steps read what
 * earlier ones wrote, so the order gross, excise, subtotal II, tax, surcharge, net must hold. A
 * refused entry comes back as a CalcOutcome, while a challan value that no rate gives back throws.
 */
#include "sales/SalesBillCalc.h"

#include "core/LineFigures.h"
#include "orders/ChargeChain.h"

#include <stdexcept>

namespace sales {

using orders::PercentOf;
using orders::R2;
using orders::RateOf;

namespace {

CalcOutcome zeroBase() {
    return {false,
            QStringLiteral("The amount this is charged on is zero, so no rate can be worked out from it."),
            QStringLiteral("Validation Message")};
}

// Tax on subtotal II, surcharge on the tax, TOT on subtotal II.
void taxes(SalesFooter& f) {
    // The tax that is not chosen is set to zero because netOf adds both. The surcharge comes
    // after, since tax() reads the value just written: 1000.00 at 13 % gives 130.00, and 10 %
    // surcharge on that gives 13.00.
    if (f.cst) {
        f.staxVal = {};
        f.cstVal = PercentOf(f.subTot2, f.cstRate);
    } else {
        f.cstVal = {};
        f.staxVal = PercentOf(f.subTot2, f.staxRate);
    }
    f.surVal = PercentOf(f.tax(), f.surRate);
    f.totVal = PercentOf(f.subTot2, f.totRate);
}

void subTotal2(SalesFooter& f) {
    f.subTot2 = R2(f.subTot1 + f.excise + f.etVal);
}

// The footer worked from its gross: SubTotal I, the excise in whole rupees
// and SubTotal II. With `fromRates` the discount, the packing of a bill
// without gross, the education tax and the taxes follow their rates;
// otherwise their values stand as they are.
void fromGross(SalesFooter& f, bool fromRates) {
    if (fromRates) {
        f.discVal = PercentOf(f.gross, f.discRate);
        // The packing value follows no rate here: with a gross it keeps the amount it had, and a
        // gross of zero drops it.
        if (f.gross.isZero()) f.packVal = {};
    }
    f.subTot1 = R2(f.gross - f.discVal + f.packVal);
    // Excise is charged on the gross before discount and packing: 1003.00 at 16 % is 160.48, which
    // becomes 160.
    f.excise = WholeRupees(PercentOf(f.gross, f.dutyRate));
    if (fromRates) f.etVal = PercentOf(f.excise, f.etRate);
    subTotal2(f);
    if (fromRates) taxes(f);
}

void netOf(SalesFooter& f) {
    f.net = R2(f.subTot2 + f.staxVal + f.cstVal + f.surVal + f.totVal);
}

} // namespace

Currency* SalesFooter::field(int code) {
    switch (code) {
    case DiscRateField:
        return &discRate;
    case DiscValField:
        return &discVal;
    case STaxRateField:
        return &staxRate;
    case STaxValField:
        return &staxVal;
    case SurRateField:
        return &surRate;
    case SurValField:
        return &surVal;
    case PackRateField:
        return &packRate;
    case PackValField:
        return &packVal;
    case TotRateField:
        return &totRate;
    case TotValField:
        return &totVal;
    case CstRateField:
        return &cstRate;
    case CstValField:
        return &cstVal;
    case EtRateField:
        return &etRate;
    case EtValField:
        return &etVal;
    default:
        return nullptr;
    }
}

SalesFooter NewBillFooter() {
    SalesFooter f;
    f.staxRate = Currency(13);
    f.cstRate = Currency(4);
    f.dutyRate = Currency(16);
    f.surRate = Currency(10);
    f.totRate = Currency(1);
    return f;
}

// Rounds to two places first, so 160.504 counts as 160.50 and goes down to 160, while 160.51 goes
// up to 161. The fraction is compared without its sign, so negative amounts mirror positive ones:
// -160.51 gives -161.
Currency WholeRupees(const Currency& excise) {
    const Currency e = R2(excise);
    const Currency whole = e.trunc();
    const Currency fraction = (e - whole).abs();
    if (fraction <= Currency::fromRaw(Currency::Scale / 2)) return whole;
    return e.isNegative() ? whole - Currency(1) : whole + Currency(1);
}

// Works on a copy that replaces `f` at the very end, so a refusal or an exception on the way
// changes nothing. Only AllFields carries a new gross through the whole cascade; the single-box
// cases lean on figures already in the footer, so changed lines need AllFields.
CalcOutcome CalcTotals(SalesFooter& f, const Currency& gross, int code) {
    SalesFooter n = f;
    n.gross = R2(gross);
    const Currency g = n.gross;
    const bool grossAbove0 = g > Currency(0);
    switch (code) {
    case AllFields:
        fromGross(n, true);
        break;
    case PackValField:
        if (!grossAbove0) break;
        if ((g - n.discVal).isZero()) return zeroBase();
        // The rate is worked back and the typed value stands: 50.00 on 1000.00 without discount
        // gives 5 %. The excise hangs on the gross and stays, but subtotal II moves, so the taxes
        // follow.
        n.packRate = RateOf(n.packVal, g - n.discVal);
        n.subTot1 = R2(g - n.discVal + n.packVal);
        subTotal2(n);
        taxes(n);
        break;
    case STaxRateField:
        // With C.S.T. chosen this box leaves the taxes alone and just the net is added up again;
        // the C.S.T. cases below do the same the other way round.
        if (n.cst) break;
        n.staxVal = PercentOf(n.subTot2, n.staxRate);
        n.surVal = PercentOf(n.staxVal, n.surRate);
        break;
    case STaxValField:
        if (n.cst || !grossAbove0) break;
        if (n.subTot2.isZero()) return zeroBase();
        n.staxRate = RateOf(n.staxVal, n.subTot2);
        n.surVal = PercentOf(n.staxVal, n.surRate);
        break;
    case CstRateField:
        if (!n.cst) break;
        n.cstVal = PercentOf(n.subTot2, n.cstRate);
        n.surVal = PercentOf(n.cstVal, n.surRate);
        break;
    case CstValField:
        if (!n.cst || !grossAbove0) break;
        if (n.subTot2.isZero()) return zeroBase();
        n.cstRate = RateOf(n.cstVal, n.subTot2);
        n.surVal = PercentOf(n.cstVal, n.surRate);
        break;
    case SurRateField:
        n.surVal = PercentOf(n.tax(), n.surRate);
        break;
    case SurValField:
        // Nothing to divide by leaves the rate; the typed value still counts.
        if (grossAbove0 && n.tax() > Currency(0)) n.surRate = RateOf(n.surVal, n.tax());
        break;
    case TotRateField:
        n.totVal = PercentOf(n.subTot2, n.totRate);
        break;
    case TotValField:
        if (!grossAbove0) break;
        if (n.subTot2.isZero()) return zeroBase();
        n.totRate = RateOf(n.totVal, n.subTot2);
        break;
    case EtRateField:
        n.etVal = PercentOf(n.excise, n.etRate);
        // Education tax is part of subtotal II, so the taxes charged on that subtotal have to be
        // worked out again.
        subTotal2(n);
        taxes(n);
        break;
    case EtValField:
        if (n.excise > Currency(0)) n.etRate = RateOf(n.etVal, n.excise);
        subTotal2(n);
        taxes(n);
        break;
    default: // the hidden boxes
        break;
    }
    netOf(n);
    f = n;
    return {};
}

CalcOutcome EnterField(SalesFooter& f, const Currency& gross, int code, const Currency& value) {
    SalesFooter n = f;
    // The value goes into the copy before CalcTotals runs, because its cases read the typed figure
    // from the box. AllFields has no box, so it is a plain recompute.
    if (Currency* box = n.field(code)) *box = value;
    const CalcOutcome out = CalcTotals(n, gross, code);
    if (out.ok) f = n;
    return out;
}

CalcOutcome LeaveField(SalesFooter& f, const Currency& gross, int code, bool typedIn, const Currency& value) {
    Currency* box = f.field(code);
    if (!box) return {};
    const Currency shown = R2(value);
    // Leaving an unchanged value box must not work its rate out again, as rounding would shift it:
    // 13 % of 33.33 is 4.33, but 4.33 on 33.33 gives back 12.99 %. A box holding 12.347 does
    // differ from the 12.35 shown and is entered again.
    if (!typedIn || shown == *box) return {};
    return EnterField(f, gross, code, shown);
}

// Works from the gross already in the footer, so the caller sets that first. Surcharge and TOT
// rates are not brought back: after ChooseCst has cleared them they stay at zero here. The outcome
// can be ignored because AllFields is never refused.
void ChooseSalesTax(SalesFooter& f) {
    f.cst = false;
    f.staxRate = Currency(13);
    f.cstRate = {};
    CalcTotals(f, f.gross, AllFields);
}

void ChooseCst(SalesFooter& f) {
    f.cst = true;
    f.staxRate = {};
    f.cstRate = Currency(4);
    f.surRate = {};
    f.totRate = {};
    CalcTotals(f, f.gross, AllFields);
}

void ShownTotals(SalesFooter& f, const Currency& gross) {
    f.gross = R2(gross);
    // The rates are not applied, so stored discount, packing and taxes stand even where the rates
    // would give other amounts.
    fromGross(f, false);
    netOf(f);
}

Currency DutyOf(const Currency& assVal, const Currency& exRate) {
    return PercentOf(assVal, exRate);
}

LineFigures LineFromRate(const Currency& qty, const Currency& rate, const Currency& exRate) {
    LineFigures l;
    l.amount = orders::MulDiv2(qty, rate, Currency(1));
    l.assVal = l.amount;
    l.duty = DutyOf(l.assVal, exRate);
    return l;
}

ChallanSummary SummariseChallan(const QList<ChallanDetail>& lines) {
    ChallanSummary c;
    // Each line as the challan shows it: its rate to two places times its quantity.
    for (const ChallanDetail& d : lines) {
        c.qty += d.qty;
        // The leading `::` picks the LineFigures from outside this namespace, not the struct of
        // the same name in sales.
        c.value += ::LineFigures::Amount(d.qty, R2(d.rate));
    }
    c.amount = c.value;
    c.exRate = Currency(16);
    // The summary keeps the value itself as its amount because a two-place rate may miss it:
    // quantity 3 worth 25.01 shows a rate of 8.34, which would give 25.02. With a quantity of zero
    // `ok` stays false, though value and duty are still filled.
    if (!c.qty.isZero()) {
        const std::optional<QString> rate = ChallanRateText(c.qty, c.value);
        if (!rate) throw std::overflow_error("no stored rate gives the challan's value back");
        const std::optional<Currency> shown =
            Currency::fromString(decimal::fixed(*rate, 2).value_or(QString()));
        if (!shown) throw std::overflow_error("challan rate beyond the money range");
        c.rate = *shown;
        c.rateText = *rate;
        c.ok = true;
    }
    c.duty = DutyOf(c.amount, c.exRate);
    return c;
}

std::optional<QString> ChallanRateText(const Currency& qty, const Currency& amount) {
    const std::optional<double> stored = ::LineFigures::RateGivingAmount(qty, amount);
    if (!stored) return std::nullopt;
    return ::LineFigures::StoredRateText(*stored);
}

} // namespace sales
