/*
 * Works out the money figures of an excise purchase invoice, line by line and for the footer.
 * CommitNumber takes a typed figure, sets the matching rate or value and calls RunChain from the
 * right step, so the figures that depend on it follow up to the line amount. CalcTotals then sums
 * the lines, applies the other charges and rounds the net with RoundToRupee. It does not rerun the
 * chain, so the lines must be up to date before the call.
 */
#include "invoices/InvoiceCalc.h"

#include "bills/LinkSource.h"
#include "core/LineFigures.h"
#include "docservices/mdlPrdTax.h"

namespace invoices::excise {

using orders::PercentOf;
using orders::R2;
using orders::RateOf;

namespace {

const Currency kHundred(100);

QString validationTitle() {
    return QStringLiteral("Validation Message");
}

} // namespace

int ColumnKind(int col) {
    switch (col) {
    case ColCode:
    case ColRemark:
        return 0;
    case ColName:
    case ColPack:
    case ColUnit:
    case ColExcSt:
    case ColTaxType:
        return 2;
    case ColSrNo:
    case ColAmount:
    // The assessable value follows from quantity, rate, discount and packing;
    // a typed figure could not be stored.
    case ColAssValue:
        return 3;
    default:
        break;
    }
    // Relies on the enum order: the columns after ColRemark are ids and link data the grid keeps
    // hidden. A new visible column must therefore stand before ColRemark.
    if (col > ColRemark) return 4;
    return 1;
}

ExciseLine ShownLine(const ExciseLine& stored, int srNo) {
    ExciseLine l = stored;
    l.srNo = srNo;
    for (Currency* c :
         {&l.rate, &l.discRate, &l.discVal, &l.packRate, &l.packVal, &l.assValue, &l.exRate, &l.duty,
          &l.ecessRate, &l.ecessVal, &l.hecessRate, &l.hecessVal, &l.taxRate, &l.taxVal, &l.amount})
        *c = c->round(2);
    l.exciseSt = stored.exciseSt == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    l.lnkNew2Id = l.lnkNew1Id = 0;
    l.balanceQty = Currency();
    l.linkRate = l.rate;
    // A stored duty that differs from its rate's result counts as typed: with an assessable value
    // of 1000.00 at 10%, 100.00 is not typed but 105.00 is.
    l.dutyTyped = l.duty != PercentOf(l.assValue, l.exRate);
    return l;
}

// A step that lies before firstStep is skipped, which keeps a figure the user has just typed. For
// example, an assessable value of 1000.00 with duty 10%, cesses 2% and 1% and tax 4% gives 100.00,
// 2.00 and 1.00, a tax base of 1103.00, tax 44.12 and amount 1147.12.
void RunChain(ExciseLine& l, int firstStep, const LineRules& rules) {
    // Quantity x rate enters the first three steps unrounded.
    if (firstStep <= 1) l.discVal = LineFigures::Discount(l.qty, l.rate, l.discRate);
    if (firstStep <= 2) l.packVal = LineFigures::Packing(l.qty, l.rate, l.discVal, l.packRate);
    if (firstStep <= 3) l.assValue = LineFigures::Assessable(l.qty, l.rate, l.discVal, l.packVal);
    if (firstStep <= 4 && !(rules.keepDuty && l.dutyTyped)) l.duty = PercentOf(l.assValue, l.exRate);
    if (firstStep <= 5) l.ecessVal = PercentOf(l.duty, l.ecessRate);
    if (firstStep <= 6) l.hecessVal = PercentOf(l.duty, l.hecessRate);
    const Currency taxBase = l.assValue + l.duty + l.ecessVal + l.hecessVal;
    if (firstStep <= 7) l.taxVal = PercentOf(taxBase, l.taxRate);
    l.amount = R2(taxBase + l.taxVal);
}

CellResult CommitNumber(ExciseLine& line, int col, const Currency& value, const LineRules& rules) {
    // Works on a copy and writes it back only on acceptance, so a refusal at any point leaves the
    // caller's line untouched.
    ExciseLine l = line;
    const Currency v = R2(value);
    switch (col) {
    case ColNos:
        l.nos = value;
        line = l;
        return CellResult::accept();
    case ColQty:
        if (value <= Currency()) return CellResult::refuse();
        if (rules.linked && l.balanceQty < value)
            return CellResult::refuse(QStringLiteral("Quantity can not more than balance quantity."),
                                      validationTitle());
        l.qty = value;
        RunChain(l, 1, rules);
        break;
    case ColRate:
        if (value <= Currency()) return CellResult::refuse();
        l.rate = v;
        RunChain(l, 1, rules);
        break;
    default:
        if (value < Currency()) return CellResult::refuse();
        switch (col) {
        case ColDiscRate:
            l.discRate = v;
            RunChain(l, 1, rules);
            break;
        case ColDiscVal: {
            l.discVal = v;
            if (const auto rate = LineFigures::DiscountRate(l.qty, l.rate, v)) l.discRate = *rate;
            RunChain(l, 2, rules);
            break;
        }
        case ColPackRate:
            l.packRate = v;
            RunChain(l, 2, rules);
            break;
        case ColPackVal: {
            l.packVal = v;
            if (const auto rate = LineFigures::PackingRate(l.qty, l.rate, l.discVal, v)) l.packRate = *rate;
            RunChain(l, 3, rules);
            break;
        }
        case ColExRate:
            l.exRate = v;
            // A typed rate ends the hold on a typed duty, so step 4 works the duty out again even
            // under keepDuty.
            l.dutyTyped = false;
            RunChain(l, 4, rules);
            break;
        case ColDuty:
            l.duty = v;
            l.dutyTyped = true;
            // Under keepDuty the typed duty stands apart from its rate. Otherwise the rate is
            // derived, 50.00 on 1000.00 giving 5, unless the assessable value is zero and there is
            // nothing to divide by.
            if (!rules.keepDuty && l.assValue > Currency()) l.exRate = RateOf(v, l.assValue);
            RunChain(l, 5, rules);
            break;
        case ColECessRate:
            l.ecessRate = v;
            RunChain(l, 5, rules);
            break;
        case ColECessVal:
            l.ecessVal = v;
            if (l.duty > Currency()) l.ecessRate = RateOf(v, l.duty);
            RunChain(l, 6, rules);
            break;
        case ColHECessRate:
            l.hecessRate = v;
            RunChain(l, 6, rules);
            break;
        case ColHECessVal:
            l.hecessVal = v;
            if (l.duty > Currency()) l.hecessRate = RateOf(v, l.duty);
            RunChain(l, 7, rules);
            break;
        case ColTaxRate:
            l.taxRate = v;
            RunChain(l, 7, rules);
            break;
        case ColTaxVal: {
            l.taxVal = v;
            const Currency base = l.assValue + l.duty + l.ecessVal + l.hecessVal;
            if (base > Currency()) l.taxRate = RateOf(v, base);
            RunChain(l, 8, rules);
            break;
        }
        default:
            return CellResult::refuse();
        }
    }
    line = l;
    return CellResult::accept();
}

HeaderCopy CopyFromBill(const QString& kindWord, const SourceOffer& offer, const SourceBill* bill) {
    return bills::InvoiceHeaderFrom(bills::InvoiceLayout::Excise, bills::KindOfWord(kindWord), offer, bill);
}

// Overrides typed duties too. The chain starts at step 5, past the only step that reads the rules,
// so empty rules are enough.
void ApplyDutyRate(QList<ExciseLine>& lines, const Currency& rate) {
    for (ExciseLine& l : lines) {
        l.exRate = R2(rate);
        l.duty = PercentOf(l.assValue, l.exRate);
        l.dutyTyped = false;
        RunChain(l, 5, {});
    }
}

CellResult CheckLine(const ExciseLine& line, bool linkedOrGrn) {
    if (!line.hasProduct()) return CellResult::accept();
    if (line.amount <= Currency())
        return CellResult::refuse(QStringLiteral("Amount should not be less than or zero."),
                                  QStringLiteral("Validation message"));
    if (linkedOrGrn && line.rate != line.linkRate && line.remark.isEmpty())
        return CellResult::refuse(QStringLiteral("Please enter the remark."), validationTitle());
    return CellResult::accept();
}

Rounded RoundToRupee(const Currency& net) {
    const Currency whole = net.floor();
    const Currency half = Currency::fromRaw(Currency::Scale / 2);
    if (net < whole + half) return {whole - net, whole};
    return {whole + Currency(1) - net, whole + Currency(1)};
}

Totals CalcTotals(const QList<ExciseLine>& lines, const FooterInput& in) {
    Totals t;
    Currency gross;
    for (const ExciseLine& l : lines) {
        gross += l.amount;
        t.duty += l.duty;
        t.amount += LineFigures::Amount(l.qty, l.rate);
        t.discount += R2(l.discVal);
        t.packing += R2(l.packVal);
        t.ecess += R2(l.ecessVal);
        t.hecess += R2(l.hecessVal);
        t.tax += R2(l.taxVal);
    }
    t.gross = R2(gross);
    t.duty = R2(t.duty);
    t.addOthRate = in.addOthRate;
    t.addOthVal = in.addOthVal;
    t.lessOthRate = in.lessOthRate;
    t.lessOthVal = in.lessOthVal;
    t.transIns = R2(in.transIns);

    const Currency& T = t.gross;
    // The deduction is charged on the gross plus the added charge, so a change to the addition
    // also moves lessOthVal. Gross 1000.00 with 2% added and 1% less gives 20.00 and 10.20; the
    // net of 1009.80 then rounds to 1010 with a round-off of 0.20.
    switch (in.edited) {
    case EditedField::AddRate:
        t.addOthVal = PercentOf(T, t.addOthRate);
        t.lessOthVal = PercentOf(T + t.addOthVal, t.lessOthRate);
        break;
    case EditedField::AddVal:
        if (T > Currency()) t.addOthRate = RateOf(t.addOthVal, T);
        t.lessOthVal = PercentOf(T + t.addOthVal, t.lessOthRate);
        break;
    case EditedField::LessRate:
        t.lessOthVal = PercentOf(T + t.addOthVal, t.lessOthRate);
        break;
    case EditedField::LessVal:
        if (T + t.addOthVal > Currency()) t.lessOthRate = RateOf(t.lessOthVal, T + t.addOthVal);
        break;
    // With no box edited, both rates and values stay as passed in, even if the gross has changed.
    case EditedField::Lines:
        break;
    }
    const Rounded r = RoundToRupee(R2(T + t.addOthVal - t.lessOthVal + t.transIns));
    t.round = r.round;
    t.net = r.net;
    return t;
}

} // namespace invoices::excise
