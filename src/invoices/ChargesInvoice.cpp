/*
 * Works out the figures of a charges invoice from its lines and footer boxes, checks it before a
 * save and turns it into an InvoiceDoc. A line edit runs through ChargesLineChain and then the
 * footer; a footer edit first notes its box with boxKey, then reaches boxChanged or boxLeft. The
 * shared chain state holds the box being edited and the last value of each box, and the layout
 * built here lists which steps each edit code runs. Changes to lines, tax or duty clear the edited
 * box first, so that the whole footer is worked out again. Most edits run inside WholeOrNothing or
 * KeepOnThrow because they change several fields in turn.
 */
#include "invoices/ChargesInvoice.h"

#include "core/LineFigures.h"
#include "docservices/DocEntry.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/InvoiceChecks.h"
#include "orders/OrderEntry.h"

namespace invoices {

namespace {

const Currency kZero;

const QString kValidationMessage = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");

using orders::PercentOf;
using orders::R2;
using orders::RateOf;

ChargesResult amountIsZero() {
    return ChargesResult::refuse(QStringLiteral("Amount is zero."), QStringLiteral("validation Message"));
}

} // namespace

// Runs the line's steps from number `from` on and leaves the earlier results as they are, so a
// typed value survives when the chain starts after it. Quantity 10 at rate 5 with 10 percent
// discount and 5 percent tax gives amount 50, discount 5, subtotal 45, tax 2.25 and total 47.25.
// The duty is worked on the discounted amount but is not part of the line total.
void ChargesLineChain(ChargesLine& l, int from) {
    if (from <= 1) l.amount = LineFigures::Amount(l.qty, l.rate);
    if (from <= 2) l.discVal = PercentOf(l.amount, l.discRate);
    if (from <= 3) l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
    if (from <= 4) l.subTotal = R2(l.amount - l.discVal);
    if (from <= 5) l.staxVal = PercentOf(l.subTotal, l.staxRate);
    l.total = R2(l.amount - l.discVal + l.staxVal);
}

ChargesResult ChargesInvoice::commitCell(int row, int col, const Currency& value) {
    if (row < 0 || row >= lines.size()) return ChargesResult::refuse();
    // commitLineCell indexes the line unchecked, so the row is tested before this. It also clears
    // the edited box before it may refuse, which is why it runs inside WholeOrNothing.
    return orders::WholeOrNothing(*this, [&] { return commitLineCell(row, col, value); });
}

ChargesResult ChargesInvoice::commitLineCell(int row, int col, const Currency& value) {
    ChargesLine& l = lines[row];
    // Every commit recomputes the whole footer.
    forgetEditedBox();
    ChargesResult said;
    switch (col) {
    case KColNos:
        l.nos = value;
        // This count enters no figure, so nothing is recalculated.
        return ChargesResult::accept();
    case KColQty:
        if (value <= kZero) return ChargesResult::refuse();
        // The full balance may be taken: with a balance of 5, a quantity of 5 passes and 6 is
        // refused.
        if (linked() && l.balance < value)
            return ChargesResult::refuse(QStringLiteral("Quantity can not more than balance quantity."),
                                         kValidationMessage);
        l.qty = value;
        ChargesLineChain(l, 1);
        break;
    case KColRate:
        if (value <= kZero) return ChargesResult::refuse();
        l.rate = R2(value);
        ChargesLineChain(l, 1);
        break;
    case KColAmount:
        // The line keeps its quantity and rate only: the amount is what they
        // make again, so that the window, the voucher and the print agree.
        said = orders::AmountGivesRate(l.qty, value, l.rate, l.amount);
        if (!said.accepted) return said;
        ChargesLineChain(l, 1);
        break;
    case KColDiscRate:
        l.discRate = R2(value);
        if (l.qty > kZero) {
            // The discount is worked from the figure as typed, while the rate is kept rounded. The
            // chain starts at 3 because step 2 would work the discount again from the rounded
            // rate.
            l.discVal = PercentOf(l.amount, value);
            ChargesLineChain(l, 3);
        }
        break;
    case KColDiscVal:
        // Without an amount there is no base to work a rate back from; a value of zero is let
        // through.
        if (value > kZero && l.amount <= kZero) return amountIsZero();
        l.discVal = R2(value);
        if (l.amount > kZero) {
            // Works the rate back from the value: 5 on an amount of 50 gives 10 percent. Starting
            // at step 3 keeps the typed value instead of deriving it from that rate.
            l.discRate = RateOf(value, l.amount);
            ChargesLineChain(l, 3);
        }
        break;
    case KColSTaxRate:
        l.staxRate = R2(value);
        if (l.qty > kZero) {
            l.staxVal = PercentOf(l.subTotal, value);
            // Step 6 remakes the total alone, so the tax just worked from the typed rate is kept.
            ChargesLineChain(l, 6);
        }
        break;
    case KColSTaxVal:
        if (value > kZero && l.amount <= kZero) return amountIsZero();
        l.staxVal = R2(value);
        if (l.amount > kZero) {
            // A line discounted to nothing has no base to work a rate back over: the rate stays.
            if (l.subTotal > kZero) l.staxRate = RateOf(value, l.subTotal);
            ChargesLineChain(l, 6);
        }
        break;
    default:
        // Any other column is accepted without being stored here.
        return ChargesResult::accept();
    }
    recalc();
    // Any message AmountGivesRate gave along with an accepted amount goes back to the caller here.
    return said;
}

ChargesResult ChargesInvoice::fillProduct(int row, const ChargesProduct& p, const TaxLookup& lookup) {
    // A row equal to the number of lines is allowed and appends a line; a row beyond that is
    // refused.
    if (row < 0 || row > lines.size()) return ChargesResult::refuse();
    return orders::WholeOrNothing(*this, [&] {
        fillLine(row, p, lookup);
        return ChargesResult::accept();
    });
}

void ChargesInvoice::fillLine(int row, const ChargesProduct& p, const TaxLookup& lookup) {
    if (row == lines.size()) {
        ChargesLine fresh;
        // Counts on from the last serial, not from the number of lines: after serials 1, 2 and 5
        // the new line gets 6.
        fresh.srNo = lines.isEmpty() ? 1 : lines.last().srNo + 1;
        lines << fresh;
    }
    auto look = [&lookup](qint32 prdId, const Currency& base, int taxId) {
        // Without a lookup each rate is zero.
        return R2(lookup ? lookup(prdId, base, taxId) : kZero);
    };
    {
        ChargesLine& l = lines[row];
        l.prdId = p.prdId;
        l.prdCode = p.code;
        l.prdName = p.name;
        l.unitId = p.unitId;
        l.unitName = p.unitName;
        l.qty = Currency(1);
        l.rate = R2(p.rate);
        // checkRow compares the rate with this one to decide whether a remark is needed.
        l.rateTaken = l.rate;
        l.amount = LineFigures::Amount(l.qty, l.rate);
    }
    const qint32 first = lines.first().prdId;
    // The duty rate follows the first line's product; once Gross is not zero every line takes it.
    const Currency duty = look(first, lines[row].amount, 1);
    // On a blank voucher the gross is still zero, so this stores the footer's rate and leaves the
    // lines alone; that is why the new line's duty is set separately below.
    dutyRateTyped(duty);
    ChargesLine& l = lines[row];
    l.edRate = duty;
    l.discVal = PercentOf(l.amount, l.discRate);
    l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
    l.subTotal = R2(l.amount - l.discVal);
    l.taxType = QStringLiteral("LST");
    // The subtotal is the base handed to the lookup, so it has to be worked out before this.
    l.staxRate = look(l.prdId, l.subTotal, 2);
    l.staxVal = PercentOf(l.subTotal, l.staxRate);
    l.total = R2(l.subTotal + l.staxVal);
    recalcWhole();

    auto setRate = [this](FooterBox box, const Currency& rate) {
        footer.box[box] = rate;
        // The last value moves with the box, because BoxReruns is given it to judge the next
        // change of that box.
        chain.lastVal[box] = rate;
    };
    const bool cst = footer.tax == BillTax::CST;
    // The order of lookups and recalculations matters, as each lookup takes a base the previous
    // step has just produced: the duty value for BETRate, then the second subtotal for the
    // turnover and sales tax rates, then the sales tax value for the surcharge. Under CST the
    // surcharge and turnover rates are not looked up.
    setRate(BETRate, look(first, footer.excVal, 7));
    recalc();
    if (!cst) setRate(BTOTRate, look(first, footer.subTot2, 6));
    setRate(BSTaxRate, look(first, footer.subTot2, BillTaxId(footer.tax)));
    recalc();
    if (!cst) setRate(BSurRate, look(first, footer.box[BSTaxVal], 5));
    recalc();
}

ChargesResult ChargesInvoice::commitTaxType(int row, const QString& name, const TaxLookup& lookup) {
    if (row < 0 || row >= lines.size()) return ChargesResult::refuse();
    return orders::WholeOrNothing(*this, [&] {
        ChargesLine& l = lines[row];
        // The name is kept even when no new rate is looked up for it.
        l.taxType = name;
        const int taxId = orders::LineTaxId(name);
        if (taxId == 0) return ChargesResult::accept(); // VAT and RST keep the line's rate
        l.staxRate = R2(lookup ? lookup(l.prdId, l.subTotal, taxId) : kZero);
        l.staxVal = PercentOf(l.subTotal, l.staxRate);
        l.total = R2(l.amount - l.discVal + l.staxVal);
        recalcWhole();
        return ChargesResult::accept();
    });
}

void ChargesInvoice::deleteLine(int row) {
    if (row < 0 || row >= lines.size()) return;
    // Serials stay with the positions, not with the lines, so the last one falls away: deleting
    // the middle of 1, 3 and 4 leaves 1 and 3. The list is taken before the removal and is
    // therefore one longer than the lines that read from it.
    QList<int> serials;
    for (const ChargesLine& l : std::as_const(lines))
        serials << l.srNo;
    lines.removeAt(row);
    for (int i = 0; i < lines.size(); ++i)
        lines[i].srNo = serials[i];
    recalcWhole();
}

ChargesResult ChargesInvoice::checkRow(int row) const {
    if (row < 0 || row >= lines.size()) return ChargesResult::accept();
    const ChargesLine& l = lines[row];
    if (l.hasProduct() && l.amount <= kZero)
        return ChargesResult::refuse(QStringLiteral("Amount should not be less than or zero."),
                                     kValidationLower);
    // A remark is asked for only on a product line of a voucher that is linked or has a positive
    // grnTag.
    if (!l.hasProduct() || (!linked() && header.grnTag <= 0)) return ChargesResult::accept();
    // Typing the original rate back removes the need for a remark.
    if (l.rate != l.rateTaken && l.remark.trimmed().isEmpty())
        return ChargesResult::refuse(QStringLiteral("Please enter the remark."), kValidationMessage);
    return ChargesResult::accept();
}

// Gives the code by which buildLayout's blocks are chosen, so the two must change together. Even
// codes are rates and odd ones values. Several boxes share a code: BETRate, BOctrRate and BAORate
// all give 10, and each has its own block there. The result -1 is also the code for no edited box.
int FooterEditCode(FooterBox box) {
    switch (box) {
    case BDiscRate:
        return 0;
    case BDiscVal:
        return 1;
    case BSTaxRate:
        return 2;
    case BSTaxVal:
        return 3;
    case BSurRate:
        return 4;
    case BSurVal:
        return 5;
    case BPackRate:
    case BLORate:
        return 6;
    case BPackVal:
    case BLOVal:
        return 7;
    case BTOTRate:
        return 8;
    case BTOTVal:
        return 9;
    case BETRate:
    case BOctrRate:
    case BAORate:
        return 10;
    case BETVal:
    case BOctrVal:
    case BAOVal:
        return 11;
    case BAdd2Rate:
        return 14;
    case BAdd2Val:
        return 15;
    case FooterBoxCount:
        break;
    }
    return -1;
}

// The invoice's document tax is the order's, value for value.
static_assert(int(BillTax::VAT) == int(orders::DocTax::VAT) &&
              int(BillTax::CST) == int(orders::DocTax::CST) &&
              int(BillTax::LST) == int(orders::DocTax::LST) && int(BillTax::RST) == int(orders::DocTax::RST));

int BillTaxId(BillTax tax) {
    switch (tax) {
    case BillTax::VAT:
    case BillTax::LST:
        return 2; // the product's sales tax, not its excise (tax id 1)
    case BillTax::CST:
        return 3;
    case BillTax::RST:
        return 4;
    }
    return 0;
}

void ChargesChainState::reset() {
    editFld = -1;
    editBox = -1;
    // No last value yet: -1 differs from every figure of zero or more, so even a first 0 counts as
    // different.
    lastVal.fill(Currency(-1));
}

std::pair<Currency, Currency> ChargesRoundNet(const Currency& net) {
    const excise::Rounded r = excise::RoundToRupee(net);
    return {r.net, r.round};
}

namespace {

using orders::ChainBlock;
using orders::ChainFigures;
using orders::ChainLayout;
using orders::When;
using S = orders::Step;

// One code may run several blocks, in this order; less other shares
// packing's codes, octroi and add other 1 the cess's.
ChainLayout buildLayout() {
    // The steps that follow once the second subtotal may have changed; blocks that alter something
    // before it end with them.
    const QList<S> tail{S::Sub2, S::STax, S::Sur, S::TOT, S::AO, S::Octr, S::Add2};
    // Packing's blocks leave surcharge and turnover tax to less other's.
    const QList<S> packTail{S::Sub1, S::Exc, S::Cess, S::Sub2, S::STax, S::Octr, S::AO, S::Add2};
    auto then = [](QList<S> head, const QList<S>& rest) { return head += rest; };
    ChainLayout l;
    // The boxes are told apart by position alone, so the order must stay as ChainLayout expects
    // it.
    l.rateBox = {BDiscRate, BPackRate, BETRate,   BLORate, BSTaxRate,
                 BSurRate,  BTOTRate,  BOctrRate, BAORate, BAdd2Rate};
    // Each block gives an edit code, a condition, a box or -1, and its steps. Code 0, the discount
    // rate, runs the discount, the first subtotal, duty, cess and then the tail; code 4 runs the
    // surcharge alone. Value codes start with an R step, which works the rate back, and their
    // conditions ask for a base that is not zero. BETVal is named because code 11 also belongs to
    // BOctrVal and BAOVal.
    l.blocks = {
        {-1, When::Always, -1, then({S::Disc, S::Pack, S::Sub1, S::Exc, S::Cess, S::LO}, tail)},
        {6, When::Always, -1, then({S::Pack}, packTail)},
        {7, When::AmountAbove0, -1, then({S::RPack}, packTail)},
        {0, When::Always, -1, then({S::Disc, S::Sub1, S::Exc, S::Cess}, tail)},
        {1, When::ExactLessPackNot0, -1, then({S::RDisc, S::Sub1, S::Exc, S::Cess}, tail)},
        {10, When::Always, -1, then({S::Cess}, tail)},
        {11, When::DutyAbove0, BETVal, then({S::RCess}, tail)},
        {6, When::GrossAbove0, -1, then({S::LO}, tail)},
        {7, When::GrossLessPackAbove0, -1, then({S::RLO}, tail)},
        {2, When::Always, -1, {S::STax, S::Sur}},
        {3, When::SubTot2Above0, -1, {S::RSTax, S::Sur}},
        {4, When::Always, -1, {S::Sur}},
        {5, When::STaxAbove0, -1, {S::RSur}},
        {8, When::Always, -1, {S::TOT}},
        {9, When::SubTot2Above0, -1, {S::RTOT}},
        {10, When::Always, -1, {S::Octr}},
        {11, When::SubTot2Above0, -1, {S::ROctr}},
        {10, When::Always, -1, {S::AO}},
        {11, When::SubTot2Above0, -1, {S::RAO}},
        {14, When::Always, -1, {S::Add2}},
        {15, When::SubTot2Above0, -1, {S::RAdd2}},
    };
    return l;
}

const ChainLayout& chargesLayout() {
    // Built on the first call and shared by every later run, so it must not depend on any one
    // invoice.
    static const ChainLayout layout = buildLayout();
    return layout;
}

// The footer's figures as the chain reads them, the lines summed.
ChainFigures chainFigures(const QList<ChargesLine>& lines, const ChargesFooter& f) {
    ChainFigures c;
    for (const ChargesLine& l : lines) {
        c.amount += l.amount;
        // The exact sum is kept beside the rounded gross because the chain takes both.
        c.exactGross += l.total;
    }
    c.amount = R2(c.amount);
    c.gross = R2(c.exactGross);
    // These come from the footer because a partial run does not work them out again: an edit of
    // the surcharge rate runs no step that makes the second subtotal.
    c.dutyRate = f.dutyRate;
    c.subTot1 = f.subTot1;
    c.dutyVal = f.excVal;
    c.subTot2 = f.subTot2;
    c.round = f.round;
    return c;
}

// The shown net is the rounded one.
void takeFigures(ChargesFooter& f, const ChainFigures& c) {
    // The duty rate is not copied back: it is an input to the chain.
    f.amount = c.amount;
    f.gross = c.gross;
    f.subTot1 = c.subTot1;
    f.excVal = c.dutyVal;
    f.subTot2 = c.subTot2;
    f.net = c.rndNet;
    f.round = c.round;
}

} // namespace

void ChargesCalcTotals(const QList<ChargesLine>& lines, ChargesFooter& f, ChargesChainState& st) {
    ChainFigures fig = chainFigures(lines, f);
    // The edit code and box select the blocks to run; with both at -1 the first block does the
    // whole footer. The boxes and last values are handed over along with the figures, so st must
    // belong to the same invoice as f.
    orders::RunChain(chargesLayout(), st.editFld, st.editBox, fig, f.box, st.lastVal,
                     [](const Currency& net) { return ChargesRoundNet(net).first; });
    takeFigures(f, fig);
}

void ChargesStoredFooter(const QList<ChargesLine>& lines, ChargesFooter& f) {
    ChainFigures fig = chainFigures(lines, f);
    // Takes no chain state: the figures are rebuilt from the lines and the boxes as they stand,
    // with no edit to favour.
    orders::RebuildStoredFigures(chargesLayout(), fig, f.box);
    takeFigures(f, fig);
}

// A value box needs a base before a rate can be worked back from it, so it is closed while that
// base is zero. Enter still passes in the first two groups, but not in the surcharge, turnover or
// BETVal boxes. Under CST the surcharge and turnover boxes are closed altogether.
bool ChargesInvoice::boxTakesKey(FooterBox box, bool enter) const {
    const bool cst = footer.tax == BillTax::CST;
    switch (box) {
    case BDiscVal:
    case BPackVal:
    case BLOVal:
        return enter || !footer.gross.isZero();
    case BSTaxVal:
    case BOctrVal:
    case BAOVal:
    case BAdd2Val:
        return enter || !footer.subTot2.isZero();
    case BSurRate:
    case BTOTRate:
        return !cst;
    case BSurVal:
    case BTOTVal:
        return !cst && !footer.subTot2.isZero();
    case BETVal:
        return !footer.excVal.isZero();
    default:
        return true;
    }
}

// Must come before boxChanged or boxLeft for the same box, since both compare the code noted here
// with the box's own.
void ChargesInvoice::boxKey(FooterBox box) {
    chain.editFld = FooterEditCode(box);
    chain.editBox = box;
}

bool ChargesInvoice::boxChanged(FooterBox box, const Currency& value) {
    return orders::KeepOnThrow(*this, [&] { return boxTyped(box, value); });
}

bool ChargesInvoice::boxTyped(FooterBox box, const Currency& value) {
    // The value is kept even when the chain does not run again.
    footer.box[box] = value;
    Currency base;
    // Picks the figure the box's charge is based on, for BoxReruns to weigh.
    switch (box) {
    case BETRate:
    case BETVal:
        base = footer.excVal;
        break;
    case BOctrRate:
    case BOctrVal:
    case BAORate:
    case BAOVal:
    case BAdd2Rate:
    case BAdd2Val:
        base = footer.subTot2;
        break;
    default:
        base = footer.gross;
        break;
    }
    if (!orders::BoxReruns(chain.editFld == FooterEditCode(box), base, false, value, chain.lastVal[box]))
        return false;
    // The edited box is left noted, so that the chain starts from the typed figure instead of
    // working the whole footer.
    recalc();
    return true;
}

bool ChargesInvoice::boxLeft(FooterBox box, const Currency& value) {
    return orders::KeepOnThrow(*this, [&] {
        // The box is shown again with two decimals: the chain works on that
        // figure, and rewriting a longer one is a change like any other.
        const Currency shown = R2(value);
        footer.box[box] = shown;
        if (!orders::BoxReruns(chain.editFld == FooterEditCode(box), {}, true, shown, chain.lastVal[box]))
            return false;
        recalc();
        return true;
    });
}

ChargesResult ChargesInvoice::chooseTax(BillTax tax, const TaxLookup& lookup) {
    return orders::KeepOnThrow(*this, [&] { return takeTax(tax, lookup); });
}

ChargesResult ChargesInvoice::takeTax(BillTax tax, const TaxLookup& lookup) {
    footer.tax = tax;
    // While a link is being filled only the choice is stored: no rate is looked up and the footer
    // is not recalculated.
    if (fillingLink) return ChargesResult::accept();
    forgetEditedBox();
    ChargesResult r;
    if (tax == BillTax::CST) {
        r.message = QStringLiteral("By Selecting this option will make TOT & SurCharge zero.");
        r.title = kValidationMessage;
    }
    // The first line's product stands for the whole voucher; without lines the lookup gets product
    // 0.
    const qint32 prdId = lines.isEmpty() ? 0 : lines.first().prdId;
    const Currency rate = R2(lookup ? lookup(prdId, footer.subTot2, BillTaxId(tax)) : kZero);
    footer.box[BSTaxRate] = rate;
    chain.lastVal[BSTaxRate] = rate;
    // The rates are cleared here, and the message returned tells the user so. Choosing another tax
    // later does not bring them back, as this method then sets the sales tax rate alone.
    if (tax == BillTax::CST)
        for (FooterBox b : {BSurRate, BTOTRate}) {
            footer.box[b] = kZero;
            chain.lastVal[b] = kZero;
        }
    recalc();
    return r;
}

void ChargesInvoice::dutyRateChanged(const Currency& rate) {
    orders::KeepOnThrow(*this, [&] { dutyRateTyped(rate); });
}

void ChargesInvoice::dutyRateTyped(const Currency& rate) {
    footer.dutyRate = rate;
    // With no gross the rate is just stored; fillLine relies on this for the first line.
    if (footer.gross.isZero()) return;
    for (ChargesLine& l : lines) {
        l.edRate = R2(rate);
        // At 8 percent, an amount of 100 with a discount of 10 gives a duty of 7.20. The line
        // total needs no update, since it leaves the duty out.
        l.edVal = PercentOf(l.amount - l.discVal, l.edRate);
    }
    recalcWhole();
}

void ChargesInvoice::dutyRateLeft(const Currency& rate) {
    orders::KeepOnThrow(*this, [&] {
        footer.dutyRate = rate;
        // The footer is worked with the rate as typed even when no rounding follows.
        recalc();
        // Shown again with two decimals: a changed text is a change of the box.
        if (R2(rate) != rate) dutyRateTyped(R2(rate));
    });
}

void ChargesInvoice::transInsChanged(const Currency& value) {
    orders::KeepOnThrow(*this, [&] {
        footer.transIns = value;
        if (!footer.gross.isZero()) recalc();
    });
}

void ChargesInvoice::forgetEditedBox() {
    chain.editFld = -1;
    chain.editBox = -1;
}

// For changes outside the footer boxes: a partial run for the box last edited could leave figures
// before it out of date.
void ChargesInvoice::recalcWhole() {
    forgetEditedBox();
    recalc();
}

void ChargesInvoice::reset() {
    const InvoiceHeader blank;
    header = blank;
    dueDate = QDate();
    lines.clear();
    footer = ChargesFooter{};
    // The last values go with the footer, or the first entries on the new voucher would be judged
    // against the old one's figures.
    chain.reset();
    fillingLink = false;
}

// Changes nothing in the invoice: a date moved into the year comes back in docDate with its
// notice, for the caller to use. The checks stop at the first failure, so their order decides
// which message the user sees.
ChargesCheck ChargesInvoice::checkBeforeSave(const QDate& yearFrom, const QDate& yearTo, bool strict) const {
    ChargesCheck c;
    // Only the date of receipt is moved into the year; the party's bill date is its own.
    c.docDate = header.docDate;
    c.notice = docservices::MoveIntoYear(c.docDate, yearFrom, yearTo);

    auto fail = [&](const QString& message, const QString& title, const char* focus, int row = -1) {
        c.ok = false;
        c.message = message;
        c.title = title;
        c.focus = QString::fromLatin1(focus);
        c.row = row;
        // Returns a copy of c, so a failed check still carries the moved date and its notice.
        return c;
    };
    const InvoiceHeader& h = header;
    if (h.actId <= 0) return fail(QStringLiteral("Please select the Account."), kValidationLower, "TxtParty");
    if (h.docNo <= 0)
        return fail(QStringLiteral("Please enter the document number."), kValidationLower, "TxtDocNo");
    if (strict)
        if (const std::optional<MissingField> m =
                MissingInHeader({h.grnNo, h.orderNo, h.jobName, h.color, h.lrNo, h.chapterHead, h.vehicleNo,
                                 footer.dutyRate, h.exGoodId, h.narration},
                                QStringLiteral("TxtChptNo")))
            return fail(m->message, kValidationMessage, qPrintable(m->focus));
    if (lines.isEmpty())
        return fail(QStringLiteral("Please select at least one product."), kValidationLower, "Fg");
    for (int i = 0; i < lines.size(); ++i) {
        const ChargesLine& l = lines[i];
        if (strict)
            if (const std::optional<MissingField> m = MissingInLine(l.nos, l.packId, l.edVal))
                return fail(m->message, kValidationMessage, qPrintable(m->focus), i);
        // Catches what checkRow lets pass: an amount of 50 with a discount of 50 and no tax has a
        // total of zero.
        if (l.total <= kZero)
            return fail(QStringLiteral("Total Amount can not be zero."), kValidationMessage, "Fg", i);
    }
    if (footer.gross <= kZero)
        return fail(QStringLiteral("The gross value of voucher is zero."), kValidationLower, "Fg");
    // Tested apart from the gross, because the footer's discounts can bring the net to zero while
    // the gross is positive.
    if (footer.net <= kZero) return fail(QStringLiteral("The net value is zero."), kValidationLower, "Fg");
    // Compared with the date after its move into the year, not with the header's own; an empty due
    // date passes.
    if (dueDate.isValid() && dueDate < c.docDate)
        return fail(QStringLiteral("The due date should be greather than or equal to document date"),
                    kValidationLower, "DTPDueDate");
    c.ok = true;
    return c;
}

InvoiceDoc ChargesInvoice::toDoc() const {
    InvoiceDoc d;
    d.header = header;
    // Replaces whatever account the header held, in the copy alone.
    d.header.purActId = kChargesPurActId;
    // Stored as a number, so the values of BillTax must not be renumbered.
    d.header.staxType = int(footer.tax);
    for (const ChargesLine& k : lines) {
        InvoiceLine l;
        // deleteLine may have changed this serial, while storedSrNo is passed on untouched. The
        // line's subtotal and total are not carried over; the amount is the one before discount.
        l.srNo = k.srNo;
        l.prdId = k.prdId;
        l.qty = k.qty;
        l.unitId = k.unitId;
        l.rate = k.rate;
        l.nos = k.nos;
        l.packId = k.packId;
        l.discRate = k.discRate;
        l.discVal = k.discVal;
        l.exRate = k.edRate;
        l.duty = k.edVal;
        l.taxRate = k.staxRate;
        l.taxVal = k.staxVal;
        l.amount = k.amount;
        l.remark = k.remark;
        l.srcSrNo = k.srcSrNo;
        l.lnkNew1Id = k.lnkNew1Id;
        l.lnkNew2Id = k.lnkNew2Id;
        l.taxType = k.taxType;
        l.ext3Rest = k.ext3Rest;
        l.storedSrNo = k.storedSrNo;
        d.lines << l;
    }
    // The boxes part ways here: add other, less other, rounding and net go to the document's
    // footer, the rest to its charges. Gross and subtotals are not passed on; ChargesStoredFooter
    // can rebuild them from lines and boxes.
    const auto& b = footer.box;
    d.footer.addOthRate = b[BAORate];
    d.footer.addOthVal = b[BAOVal];
    d.footer.lessOthRate = b[BLORate];
    d.footer.lessOthVal = b[BLOVal];
    d.footer.transIns = footer.transIns;
    d.footer.round = footer.round;
    d.footer.net = footer.net;
    DocCharges& k = d.charges;
    k.discRate = b[BDiscRate];
    k.discVal = b[BDiscVal];
    k.staxRate = b[BSTaxRate];
    k.staxVal = b[BSTaxVal];
    k.surRate = b[BSurRate];
    k.surVal = b[BSurVal];
    k.totRate = b[BTOTRate];
    k.totVal = b[BTOTVal];
    k.packRate = b[BPackRate];
    k.packVal = b[BPackVal];
    // The duty has no box of its own: its rate and value come from the footer's fields.
    k.excRate = footer.dutyRate;
    k.excVal = footer.excVal;
    k.etRate = b[BETRate];
    k.etVal = b[BETVal];
    k.octrRate = b[BOctrRate];
    k.octrVal = b[BOctrVal];
    k.add2Rate = b[BAdd2Rate];
    k.add2Val = b[BAdd2Val];
    return d;
}

} // namespace invoices
