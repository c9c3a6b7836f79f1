/*
 * Works out the money on an order: each line's amount, discount, duty and tax, then the footer's
 * totals, charges and net. A typed line figure goes through ValidNumberCol to the handler of its
 * column, which refuses it or stores it and reworks the figures after it. CalcTotals then sums the
 * lines and hands the sums to RunChain with a layout that says which steps follow from which
 * edited box. ChainState carries that box and the last values from one run to the next, so BoxKey
 * has to name the box before BoxChanged or a totals run can act on it.
 */
#include "orders/ChargeChain.h"

#include "core/LibFun01.h"
#include "core/LineFigures.h"

#include <stdexcept>

namespace orders {

namespace {

const Currency kZero;
const Currency kHundred(100);

} // namespace

// A row with neither product nor quantity shows blank, while a product row with zero quantity
// still shows its figure. Open is tested first because such a line holds quantity zero.
QString OrderLine::qtyText() const {
    if (open) return QStringLiteral("Open");
    if (!hasProduct() && qty.isZero()) return {};
    return qty.toString();
}

// VAT and LST share one id, so switching between them asks for the same product rate. None gives
// 0.
int TaxIdOf(DocTax tax) {
    switch (tax) {
    case DocTax::VAT:
    case DocTax::LST:
        return 2; // the product's sales tax, as the invoice made from the order takes it
    case DocTax::CST:
        return 3;
    case DocTax::RST:
        return 4;
    case DocTax::None:
        break;
    }
    return 0;
}

QString DocTaxName(DocTax tax) {
    switch (tax) {
    case DocTax::VAT:
        return QStringLiteral("VAT");
    case DocTax::CST:
        return QStringLiteral("CST");
    case DocTax::LST:
        return QStringLiteral("LST");
    case DocTax::RST:
        return QStringLiteral("RST");
    case DocTax::None:
        break;
    }
    return {};
}

// Reads the leading number and ignores what follows it: "12.5 kg" gives 12.5, but "1,250" gives 1
// because the comma ends the digits. Spaces are dropped first, so "1 250" gives 1250. Text without
// a digit, such as "" or "-.", gives zero.
Currency Num(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') s += c;
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) num += s[i++];
    bool any = false;
    // The test below 128 keeps out digits of other scripts, which isDigit() accepts too.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        num += s[i++], any = true;
    if (i < s.size() && s[i] == u'.') {
        num += s[i++];
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            num += s[i++], any = true;
    }
    if (!any) return {};
    if (num.endsWith(u'.')) num.chop(1);
    if (num == QLatin1String("+") || num == QLatin1String("-")) return {};
    const std::optional<Currency> c = Currency::fromString(num);
    // Callers that read typed text have to be ready for this exception; a number Currency cannot
    // take is not turned into zero.
    if (!c) throw std::overflow_error("Overflow");
    return *c;
}

Currency R2(const Currency& value) {
    return value.round(2);
}

Currency MulDiv2(const Currency& a, const Currency& b, const Currency& c) {
    return Currency::mulDiv(a, b, c, 2);
}

Currency PercentOf(const Currency& base, const Currency& rate) {
    return MulDiv2(base, rate, kHundred);
}

// The reverse of PercentOf: 25 on a base of 200 gives 12.50. The base is the divisor, so the
// callers here test that it is above zero first.
Currency RateOf(const Currency& value, const Currency& base) {
    return MulDiv2(value, kHundred, base);
}

QString Fmt(const Currency& value) {
    return LibFun01::FormatNum(value, 0);
}

// Takes the tax as text, ignoring case and outer spaces, so " lst " gives 2. Other words, VAT and
// RST among them, give 0, unlike TaxIdOf.
int LineTaxId(const QString& type) {
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("LST")) return 2;
    if (t == QLatin1String("CST")) return 3;
    return 0;
}

// Everything after the discount; amount and discVal must be set before the call. With amount 1000,
// discount 100, duty 10% and tax 5%, duty is 90, the subtotal 900, tax 45 and the total 945. Duty
// is kept on the line but enters neither subtotal nor total.
void LineTail(OrderLine& line) {
    line.edVal = PercentOf(line.amount - line.discVal, line.edRate);
    line.subTotal = R2(line.amount - line.discVal);
    line.staxVal = PercentOf(line.subTotal, line.staxRate);
    line.total = R2(line.amount - line.discVal + line.staxVal);
}

namespace {

const QString kAmountZero = QStringLiteral("Amount is zero.");
const QString kAmountZeroTitle = QStringLiteral("validation Message");

// An open line counts as quantity zero, so the handlers store its new rate without working out
// values.
Currency lineQty(const OrderLine& line) {
    return line.open ? kZero : line.qty;
}

} // namespace

// Typing a quantity closes an open line. On a linked line it may equal the pending quantity but
// not pass it. The discount is reworked from its rate before LineTail, which reads it.
CellResult ValidColQty(OrderLine& line, const Currency& value, bool linked) {
    if (value <= kZero) return CellResult::refuse();
    if (linked && value > line.pendQty)
        return CellResult::refuse(QStringLiteral("Quantity can not more than balance quantity."),
                                  QStringLiteral("Validation Message"));
    line.open = false;
    line.qty = value;
    line.amount = LineFigures::Amount(value, line.rate);
    line.discVal = PercentOf(line.amount, line.discRate);
    LineTail(line);
    return CellResult::accept();
}

CellResult AmountTooSmall() {
    return CellResult::refuse(
        QStringLiteral("The amount is too small for this quantity: the rate would be 0.00."),
        QStringLiteral("Validation Message"));
}

std::optional<Currency> RateOfAmount(const Currency& qty, const Currency& amount) {
    if (qty <= kZero) return std::nullopt;
    const Currency rate = MulDiv2(amount, Currency(1), qty);
    if (rate <= kZero) return std::nullopt;
    return rate;
}

// The rate is rounded first and the amount worked again from it, so the two agree: 100 over
// quantity 3 gives rate 33.33 and amount 99.99, with a note to the user. Both outputs are written
// only once the figure is accepted, so a caller may pass the line's own fields.
CellResult AmountGivesRate(const Currency& qty, const Currency& typed, Currency& rate, Currency& amount) {
    if (typed <= kZero || qty <= kZero) return CellResult::refuse();
    const std::optional<Currency> given = RateOfAmount(qty, typed);
    if (!given) return AmountTooSmall();
    const Currency kept = LineFigures::Amount(qty, *given);
    rate = *given;
    amount = kept;
    if (kept == R2(typed)) return CellResult::accept();
    return CellResult::acceptWithNote(
        QStringLiteral("An amount of %1 over quantity %2 gives Rate %3: the amount is %4.")
            .arg(Fmt(typed), qty.toString(), Fmt(*given), Fmt(kept)));
}

// Without a quantity only the rate is kept; the amount follows when a quantity is entered.
CellResult ValidColRate(OrderLine& line, const Currency& value) {
    if (value <= kZero) return CellResult::refuse();
    // The line keeps the rate to two places and its amount is worked from
    // that rate, so that the store, the print and every later document
    // work the same amount out of quantity and rate again.
    line.rate = R2(value);
    if (lineQty(line) > kZero) {
        line.amount = LineFigures::Amount(line.qty, line.rate);
        line.discVal = PercentOf(line.amount, line.discRate);
        LineTail(line);
    }
    return CellResult::accept();
}

CellResult ValidColAmount(OrderLine& line, const Currency& value) {
    // No quantity to spread the amount over: nothing sensible to store.
    const CellResult r = AmountGivesRate(lineQty(line), value, line.rate, line.amount);
    if (!r.accepted) return r;
    line.discVal = PercentOf(line.amount, line.discRate);
    LineTail(line);
    return r;
}

// The discount is worked from the rate as typed, while the line keeps that rate at two places.
CellResult ValidColDiscRate(OrderLine& line, const Currency& value) {
    line.discRate = R2(value);
    if (lineQty(line) > kZero) {
        line.discVal = MulDiv2(value, line.amount, kHundred);
        LineTail(line);
    }
    return CellResult::accept();
}

// Zero is accepted on a line without amount, so a discount can be cleared there. The rate is
// worked back: 50 on an amount of 400 gives 12.50.
CellResult ValidColDiscVal(OrderLine& line, const Currency& value) {
    if (value > kZero && line.amount <= kZero) return CellResult::refuse(kAmountZero, kAmountZeroTitle);
    line.discVal = R2(value);
    if (line.amount > kZero) {
        line.discRate = RateOf(value, line.amount);
        LineTail(line);
    }
    return CellResult::accept();
}

// Repeats the steps of LineTail instead of calling it, since LineTail would work the duty again
// from the rounded rate.
CellResult ValidColEDRate(OrderLine& line, const Currency& value) {
    line.edRate = R2(value);
    if (lineQty(line) > kZero) {
        line.edVal = MulDiv2(line.amount - line.discVal, value, kHundred);
        line.subTotal = R2(line.amount - line.discVal);
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    return CellResult::accept();
}

// The typed duty stands and only its rate is derived. LineTail would overwrite it: 10 on a base of
// 300 gives rate 3.33, which works back to 9.99. With nothing left after discount the rate stays
// as it was.
CellResult ValidColEDVal(OrderLine& line, const Currency& value) {
    if (value > kZero && line.amount <= kZero) return CellResult::refuse(kAmountZero, kAmountZeroTitle);
    line.edVal = R2(value);
    if (line.amount > kZero) {
        const Currency base = line.amount - line.discVal;
        if (base > kZero) line.edRate = RateOf(value, base);
        line.subTotal = R2(base);
        line.staxVal = PercentOf(line.subTotal, line.staxRate);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    return CellResult::accept();
}

// Nothing but the total depends on the tax, so subtotal and duty are left alone.
CellResult ValidColTaxRate(OrderLine& line, const Currency& value) {
    line.staxRate = R2(value);
    if (lineQty(line) > kZero) {
        line.staxVal = MulDiv2(line.subTotal, value, kHundred);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    return CellResult::accept();
}

CellResult ValidColTaxVal(OrderLine& line, const Currency& value) {
    if (value > kZero && line.amount <= kZero) return CellResult::refuse(kAmountZero, kAmountZeroTitle);
    line.staxVal = R2(value);
    if (line.amount > kZero) {
        // A line fully discounted has no base to work a rate back over: the rate stays.
        if (line.subTotal > kZero) line.staxRate = RateOf(value, line.subTotal);
        line.total = R2(line.amount - line.discVal + line.staxVal);
    }
    return CellResult::accept();
}

// The link limit matters to the quantity alone. A column not listed is accepted and leaves the
// line unchanged.
CellResult ValidNumberCol(OrderLine& line, int col, const Currency& value, bool linked) {
    switch (col) {
    case ColQty:
        return ValidColQty(line, value, linked);
    case ColRate:
        return ValidColRate(line, value);
    case ColAmount:
        return ValidColAmount(line, value);
    case ColDiscRate:
        return ValidColDiscRate(line, value);
    case ColDiscVal:
        return ValidColDiscVal(line, value);
    case ColEDRate:
        return ValidColEDRate(line, value);
    case ColEDVal:
        return ValidColEDVal(line, value);
    case ColSTaxRate:
        return ValidColTaxRate(line, value);
    case ColSTaxVal:
        return ValidColTaxVal(line, value);
    default:
        return CellResult::accept();
    }
}

// Opening clears quantity and values but keeps the rates, so closing can rebuild the line from
// them at quantity 1: rate 250 with 10% discount gives amount 250 and discount 25.
void SetLineOpen(OrderLine& line, bool open) {
    if (open) {
        line.open = true;
        line.qty = kZero;
        line.amount = line.edVal = line.staxVal = line.discVal = line.total = line.subTotal = kZero;
        return;
    }
    line.open = false;
    line.qty = Currency(1);
    line.amount = R2(line.rate);
    line.discVal = PercentOf(line.amount, line.discRate);
    LineTail(line);
}

// Works on the amount before discount, where LineTail takes the discount off first. Subtotal and
// total need no rework, as duty is in neither.
void ApplyDutyRate(OrderLine& line, const Currency& rate) {
    line.edRate = R2(rate);
    line.edVal = PercentOf(line.amount, line.edRate);
}

// -1 is the code of the layout's first block, the one that runs the whole chain forward.
void ChainState::reset() {
    editFld = -1;
    lastVal.fill(Currency(-1));
}

// The figure a box's percentage is taken on. Discount, packing and LO boxes fall to the default,
// the gross.
Currency BoxBase(const Footer& footer, int box) {
    switch (box) {
    case ETRate:
    case ETVal:
        return footer.dutyVal;
    case STaxRate:
    case STaxVal:
    case OctrRate:
    case OctrVal:
    case AORate:
    case AOVal:
    case Add2Rate:
    case Add2Val:
        return footer.subTot2;
    default:
        return footer.gross;
    }
}

void BoxKey(ChainState& state, int box) {
    state.editFld = box;
}

bool BoxChanged(ChainState& state, const Footer& footer, int box, const Currency& value, bool leaving) {
    // The range test must come first, because box indexes lastVal below.
    if (box < 0 || box >= ChargeBoxCount) return false;
    return BoxReruns(state.editFld == box, BoxBase(footer, box), leaving, value, state.lastVal[box]);
}

namespace {

// Adds the lines up unrounded and rounds the sums once. The unrounded gross goes out separately
// for the chain, and the quantity is not rounded at all.
void sumLines(const QList<OrderLine>& rows, Footer& f, Currency& exactGross, bool countOpenQty = false) {
    Currency qty, amt, disc, stax, gross;
    for (const OrderLine& l : rows) {
        if (countOpenQty || !l.open) qty += l.qty;
        amt += l.amount;
        disc += l.discVal;
        stax += l.staxVal;
        gross += l.total;
    }
    exactGross = gross;
    f.totQty = qty;
    f.totAmt = R2(amt);
    f.totDisc = R2(disc);
    f.totStax = R2(stax);
    f.gross = R2(gross);
}

} // namespace

quint32 CalcTotals(const QList<OrderLine>& rows, Footer& f, ChainState& st, const NetRounder& roundNet) {
    return CalcTotalsWith(rows, f, st, roundNet, ChainRules{});
}

namespace {

using S = Step;

// The steps after SubTotal II that every block from SubTotal I or II on runs.
const QList<Step> kFromSub2{S::Sub2, S::STax, S::Octr, S::AO, S::Add2};

QList<Step> then(QList<Step> head, const QList<Step>& tail) {
    head += tail;
    return head;
}

// Each block lists what to rerun after an edit of its box, in order, since later steps read the
// results of earlier ones. A rate box starts with its forward step, a value box with the step that
// works back from the value. An edit of PackRate reruns from Pack through both subtotals but
// leaves Disc and LO as they stand. The last four charges each rest on subTot2 alone, so their
// blocks hold a single step.
ChainLayout orderLayout(const ChainRules& rules) {
    const QList<Step> fromSub1 = then({S::Sub1, S::Exc, S::Cess}, kFromSub2);
    ChainLayout l;
    l.rateBox = {DiscRate, PackRate, ETRate, LORate, STaxRate, -1, -1, OctrRate, AORate, Add2Rate};
    // One block per code, each code the box's own.
    l.blocks = {
        {-1, When::Always, -1, then({S::Disc, S::Pack, S::Sub1, S::Exc, S::Cess, S::LO}, kFromSub2)},
        {PackRate, When::Always, -1, then({S::Pack}, fromSub1)},
        {PackVal, When::AmountAbove0, -1, then({S::RPack}, fromSub1)},
        {DiscRate, When::GrossAbove0, -1, then({S::Disc}, fromSub1)},
        rules.workBackOverGross
            ? ChainBlock{DiscVal, When::GrossAbove0, -1, then({S::RDiscOnGross}, fromSub1)}
            : ChainBlock{DiscVal, When::GrossAbove0ExactLessPackNot0, -1, then({S::RDisc}, fromSub1)},
        {ETRate, When::Always, -1, then({S::Cess}, kFromSub2)},
        {ETVal, When::DutyAbove0, -1, then({S::RCess}, kFromSub2)},
        {LORate, When::GrossAbove0, -1, then({S::LO}, kFromSub2)},
        rules.workBackOverGross ? ChainBlock{LOVal, When::GrossAbove0, -1, then({S::RLOOnGross}, kFromSub2)}
                                : ChainBlock{LOVal, When::GrossLessPackAbove0, -1, then({S::RLO}, kFromSub2)},
        {STaxRate, When::Always, -1, {S::STax}},
        {STaxVal, When::SubTot2Above0, -1, {S::RSTax}},
        {OctrRate, When::Always, -1, {S::Octr}},
        {OctrVal, When::SubTot2Above0, -1, {S::ROctr}},
        {AORate, When::Always, -1, {S::AO}},
        {AOVal, When::SubTot2Above0, -1, {S::RAO}},
        {Add2Rate, When::Always, -1, {S::Add2}},
        {Add2Val, When::SubTot2Above0, -1, {S::RAdd2}},
    };
    return l;
}

// The earlier subtotals and duty go in as well, because a block that starts late, such as STax,
// reads them without working them out again.
ChainFigures figuresOf(const Footer& f, const Currency& exactGross) {
    ChainFigures c;
    c.amount = f.totAmt;
    c.exactGross = exactGross;
    c.gross = f.gross;
    c.dutyRate = f.dutyRate;
    c.subTot1 = f.subTot1;
    c.dutyVal = f.dutyVal;
    c.subTot2 = f.subTot2;
    c.round = f.round;
    return c;
}

void takeFigures(Footer& f, const ChainFigures& c) {
    f.subTot1 = c.subTot1;
    f.dutyVal = c.dutyVal;
    f.subTot2 = c.subTot2;
    f.net = c.net;
    f.rndNet = c.rndNet;
    f.round = c.round;
}

} // namespace

// Both layouts are built once and live as long as the program, so the reference stays valid.
// countOpenQty does not shape the layout; it only affects the sums.
const ChainLayout& OrderChainLayout(const ChainRules& rules) {
    static const ChainLayout plain = orderLayout({false, false});
    static const ChainLayout overGross = orderLayout({false, true});
    return rules.workBackOverGross ? overGross : plain;
}

quint32 CalcTotalsWith(const QList<OrderLine>& rows, Footer& f, ChainState& st, const NetRounder& roundNet,
                       const ChainRules& rules) {
    Currency exactGross;
    // The sums must come before figuresOf, which copies the new totals out of the footer.
    sumLines(rows, f, exactGross, rules.countOpenQty);
    ChainFigures fig = figuresOf(f, exactGross);
    const ChainWrites w =
        RunChain(OrderChainLayout(rules), st.editFld, st.editFld, fig, f.box, st.lastVal, roundNet);
    takeFigures(f, fig);
    // The mask tells the caller which footer fields to show again. Sums, net and rounding are
    // flagged on every run, subtotals and duty only when the chain wrote them.
    quint32 written = FTotQty | FTotAmt | FTotDisc | FTotStax | FGross | FNet | FRndNet | FRound | w.boxes;
    if (w.subTot1) written |= FSubTot1;
    if (w.dutyVal) written |= FDutyVal;
    if (w.subTot2) written |= FSubTot2;
    return written;
}

// For a footer whose charges are already stored: no edited box and no ChainState take part. Only
// the subtotals and net figures are taken back, so dutyVal and round keep their stored values.
void RebuildStoredFooter(const QList<OrderLine>& rows, Footer& f) {
    Currency exactGross;
    sumLines(rows, f, exactGross);
    ChainFigures fig = figuresOf(f, exactGross);
    RebuildStoredFigures(OrderChainLayout(), fig, f.box);
    f.subTot1 = fig.subTot1;
    f.subTot2 = fig.subTot2;
    f.net = fig.net;
    f.rndNet = fig.rndNet;
}

} // namespace orders
