/*
 * Holds the rules for changing a sales bill in memory, keeping its lines and footer in step. Most
 * changes are made on a copy of the whole invoice, which gets its footer recomputed and is then
 * assigned back, so an overflow on the way leaves the invoice as it was. Line amounts feed
 * gross(), and recalc passes that to CalcTotals. A stored bill comes in through fromStored without
 * a recompute, and writeTo hands the result to the document that is saved.
 */
#include "sales/SalesInvoice.h"

#include "orders/ChargeChain.h"

namespace sales {

namespace {

const QString kValidation = QStringLiteral("Validation Message");

// The line's assessable value, duty and amount from its quantity and rate.
void figuresFromRate(SalesLine& l) {
    const LineFigures f = LineFromRate(l.qty, l.rate, l.exRate);
    l.assVal = f.assVal;
    l.amount = f.amount;
    l.duty = f.duty;
}

} // namespace

// The sum is not rounded here; CalcTotals does that when it takes the gross.
Currency SalesInvoice::gross() const {
    Currency g;
    for (const SalesLine& l : lines)
        g += l.amount;
    return g;
}

// Position in `lines` decides the serial number, and it is set on a copy, so srNo in `lines`
// itself is not kept up to date after a removal.
QList<SalesLine> SalesInvoice::numbered() const {
    QList<SalesLine> out = lines;
    for (int i = 0; i < out.size(); ++i)
        out[i].srNo = i + 1;
    return out;
}

CalcOutcome SalesInvoice::recalc(int code) {
    SalesFooter f = footer;
    const CalcOutcome out = CalcTotals(f, gross(), code);
    footer = f;
    return out;
}

// The line is placed in the copy before applyDutyRate runs and written again afterwards, because
// that call works on the placed line with its old assessable value. The duty rate is set on the
// line directly as well, since applyDutyRate skips the lines while the footer's gross is still
// zero, as on a new bill.
void SalesInvoice::nameProduct(int index, qint32 prdId, qint32 unitId, const Currency& rate,
                               const Currency& dutyRate) {
    if (index < 0 || index > lines.size()) return;
    SalesInvoice next = *this;
    SalesLine l = index < next.lines.size() ? next.lines.at(index) : SalesLine();
    l.prdId = prdId;
    l.unitId = unitId;
    l.qty = Currency(1);
    l.rate = rate;
    l.givenRate.reset();
    if (index < next.lines.size())
        next.lines[index] = l;
    else
        next.lines.append(l);
    if (dutyRate != next.footer.dutyRate) next.applyDutyRate(dutyRate);
    l.exRate = dutyRate;
    figuresFromRate(l);
    next.lines[index] = l;
    next.recalc();
    *this = next;
}

LineOutcome SalesInvoice::commitFigure(int index, LineFigure which, const Currency& value, bool fromLinks) {
    if (index < 0 || index >= lines.size() || !(value > Currency())) return {false, {}, {}, {}};
    SalesInvoice next = *this;
    SalesLine& l = next.lines[index];
    QString note;
    switch (which) {
    case LineFigure::Qty:
        // The limit counts for linked lines alone: with a balance of 10, a quantity of 10 passes
        // and 12 is refused.
        if (fromLinks && l.lnkNew2Id > 0 && value > l.balQty)
            return {false, QStringLiteral("Quantity can not more than balance quantity."), kValidation, {}};
        l.qty = value;
        break;
    case LineFigure::Rate:
        l.rate = orders::R2(value);
        // The figures use the rate at two places, but the rate as typed is kept in full for
        // comparing with the source: 12.347 gives a rate of 12.35 and a givenRate of 12.347.
        l.givenRate = value;
        break;
    case LineFigure::AssVal: {
        // The value gives the rate as a typed amount does in every line grid;
        // the line's figures then follow that rate, as the stored quantity and
        // rate give them again, and a value they do not give back is said.
        const orders::CellResult r = orders::AmountGivesRate(l.qty, value, l.rate, l.amount);
        if (!r.accepted) return {false, r.message, r.title, {}};
        l.givenRate = l.rate;
        note = r.note;
        break;
    }
    }
    // Amounts are made from quantity and rate whichever figure was typed. If a typed value of
    // 100.00 for 3 pieces leads to a rate of 33.33, the line ends at 99.99.
    figuresFromRate(l);
    next.recalc();
    *this = next;
    return {true, {}, {}, note};
}

void SalesInvoice::applyDutyRate(const Currency& rate) {
    SalesInvoice next = *this;
    next.footer.dutyRate = rate;
    if (!footer.gross.isZero()) {
        const Currency lineRate = orders::R2(rate);
        for (SalesLine& l : next.lines) {
            l.exRate = lineRate;
            // Duty is taken from the line's assessable value, not from quantity times rate, so a
            // challan's summary line keeps the value it came with.
            l.duty = DutyOf(l.assVal, lineRate);
        }
        next.recalc();
    }
    *this = next;
}

void SalesInvoice::removeLine(int index) {
    if (index < 0 || index >= lines.size()) return;
    SalesInvoice next = *this;
    next.lines.removeAt(index);
    next.recalc();
    *this = next;
}

void SalesInvoice::chooseTax(bool cst) {
    SalesFooter f = footer;
    // ChooseCst and ChooseSalesTax recompute from the footer's own gross, so it must match the
    // lines first.
    f.gross = orders::R2(gross());
    if (cst)
        ChooseCst(f);
    else
        ChooseSalesTax(f);
    footer = f;
}

void SalesInvoice::takeLinked(QList<SalesLine> taken) {
    SalesInvoice next = *this;
    const Currency dutyRate = orders::R2(footer.dutyRate);
    for (SalesLine& l : taken) {
        l.rate = l.rate.isZero() ? Currency(1) : orders::R2(l.rate);
        l.srcRate = l.rate;
        // The quantity taken becomes the ceiling that commitFigure checks later quantities
        // against.
        l.balQty = l.qty;
        l.exRate = dutyRate;
        figuresFromRate(l);
    }
    next.lines = taken;
    next.recalc();
    *this = next;
}

void SalesInvoice::loadChallan(const ChallanSummary& c) {
    if (!c.ok) return;
    SalesInvoice next = *this;
    SalesLine l;
    l.prdId = -1;
    l.qty = c.qty;
    l.rate = c.rate;
    l.srcRate = c.rate;
    l.srcRateText = c.rateText;
    // Copied from the summary and not run through figuresFromRate, since quantity times the
    // two-place rate may differ from the challan's value. The product id -1 set above is what
    // removeChallanLines finds the line by.
    l.assVal = c.amount;
    l.amount = c.amount;
    l.exRate = c.exRate;
    l.duty = c.duty;
    next.lines = {l};
    next.recalc();
    *this = next;
}

bool SalesInvoice::removeChallanLines() {
    SalesInvoice next = *this;
    const qsizetype removed = next.lines.removeIf([](const SalesLine& l) { return l.prdId == -1; });
    if (removed == 0) return false;
    next.recalc();
    *this = next;
    return true;
}

SalesInvoice SalesInvoice::fromStored(const StoredSalesBill& s) {
    SalesInvoice inv;
    inv.lines = s.lines;
    for (SalesLine& l : inv.lines) {
        l.lnkNew1Id = 0;
        l.lnkNew2Id = 0;
    }
    // No recalc here: a full pass would replace the stored charges with amounts worked out from
    // their rates.
    inv.footer = s.footer;
    return inv;
}

void SalesInvoice::writeTo(bills::InvoiceDoc& d) const {
    d.lines.clear();
    for (const SalesLine& l : numbered())
        d.lines.append(ToInvoiceLine(l));
    bills::DocCharges& k = d.charges;
    k.discRate = footer.discRate;
    k.discVal = footer.discVal;
    k.staxRate = footer.staxRate;
    k.staxVal = footer.staxVal;
    k.surRate = footer.surRate;
    k.surVal = footer.surVal;
    k.totRate = footer.totRate;
    k.totVal = footer.totVal;
    k.packRate = footer.packRate;
    k.packVal = footer.packVal;
    k.excRate = footer.dutyRate;
    k.excVal = footer.excise;
    k.etRate = footer.etRate;
    k.etVal = footer.etVal;
    // C.S.T. travels in the document footer's additional-other fields, while the sales tax goes
    // with the charges above.
    d.footer.addOthRate = footer.cstRate;
    d.footer.addOthVal = footer.cstVal;
    d.footer.transIns = footer.transIns;
    d.footer.net = footer.net;
}

} // namespace sales
