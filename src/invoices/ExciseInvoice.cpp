/*
 * Keeps the lines, charges, totals and deductions of an excise invoice in step while it is edited.
 * A line change is made on a copy, which is recalculated and then replaces the invoice, so an
 * exception on the way leaves the original untouched. recalc is the centre: it works out the
 * totals, fills in the partner figures of the charge box typed in last, and moves the deductions
 * when the net has moved. fromStored builds the model from a loaded invoice, and writeTo hands its
 * footer to the save.
 */
#include "invoices/ExciseInvoice.h"

#include "invoices/Tds.h"

#include <optional>

namespace invoices::excise {

bool ExciseInvoice::recalc(EditedField edited, bool followTds) {
    FooterInput in = charges;
    in.edited = edited;
    const Totals t = CalcTotals(lines, in);
    std::optional<TdsFigures> followed;
    // Comparing with tdsNet keeps deductions as they stand while the net is unchanged. Both
    // calculations that can throw run before the first member is assigned.
    if (followTds && t.net != tdsNet && HasTdsRate(tds)) followed = RecomputeTds(t.net, tds);
    totals = t;
    charges.edited = edited;
    // The typed figure is not written back, only those that depend on it. Typing an addition also
    // refreshes the less-other value, while typing a less-other figure leaves the addition alone.
    switch (edited) {
    case EditedField::AddRate:
        charges.addOthVal = t.addOthVal;
        charges.lessOthVal = t.lessOthVal;
        break;
    case EditedField::AddVal:
        charges.addOthRate = t.addOthRate;
        charges.lessOthVal = t.lessOthVal;
        break;
    case EditedField::LessRate:
        charges.lessOthVal = t.lessOthVal;
        break;
    case EditedField::LessVal:
        charges.lessOthRate = t.lessOthRate;
        break;
    case EditedField::Lines:
        break;
    }
    if (followed) tds = *followed;
    if (followTds) tdsNet = t.net;
    tdsFollowed = followed.has_value();
    return tdsFollowed;
}

namespace {

void number(QList<ExciseLine>& lines) {
    for (int i = 0; i < lines.size(); ++i)
        lines[i].srNo = i + 1;
}

} // namespace

void ExciseInvoice::setLine(int index, const ExciseLine& line) {
    // An index equal to the size is allowed and appends; anything beyond is ignored without a
    // message.
    if (index < 0 || index > lines.size()) return;
    ExciseInvoice next = *this;
    if (index == next.lines.size())
        next.lines.append(line);
    else
        next.lines[index] = line;
    number(next.lines);
    next.recalc(charges.edited);
    *this = next;
}

CellResult ExciseInvoice::commitNumber(int index, int col, const Currency& value, const LineRules& rules) {
    if (index < 0 || index >= lines.size()) return CellResult::refuse();
    ExciseInvoice next = *this;
    const CellResult r = CommitNumber(next.lines[index], col, value, rules);
    if (!r.accepted) return r;
    next.recalc(charges.edited);
    *this = next;
    return r;
}

void ExciseInvoice::applyDutyRate(const Currency& rate) {
    ExciseInvoice next = *this;
    ApplyDutyRate(next.lines, rate);
    next.recalc(charges.edited);
    *this = next;
}

void ExciseInvoice::removeLine(int index) {
    if (index < 0 || index >= lines.size()) return;
    ExciseInvoice next = *this;
    next.lines.removeAt(index);
    number(next.lines);
    next.recalc(charges.edited);
    *this = next;
}

// Works from totals.net, so the totals must be current. tdsNet is set afterwards, so the next
// recalc does not work the deductions out again for the same net.
void ExciseInvoice::billTypeChosen(BillType type) {
    tds = ComputeTds(type, totals.net, tds);
    tdsNet = totals.net;
}

void ExciseInvoice::tdsRateTyped(TdsRate which, const Currency& rate) {
    tds = TdsRateTyped(totals.net, tds, which, rate);
    tdsNet = totals.net;
}

ExciseInvoice ExciseInvoice::fromStored(const StoredExciseInvoice& s) {
    ExciseInvoice inv;
    inv.lines.reserve(s.lines.size());
    int row = 0;
    for (const ExciseLine& l : s.lines) {
        // Counts lines without a product too: if the second of three is skipped, the others are
        // shown as rows 1 and 3.
        ++row;
        if (l.hasProduct()) inv.lines.append(ShownLine(l, row));
    }
    auto two = [](const Currency& c) { return c.round(2); };
    inv.charges.addOthRate = two(s.footer.addOthRate);
    inv.charges.addOthVal = two(s.footer.addOthVal);
    inv.charges.lessOthRate = two(s.footer.lessOthRate);
    inv.charges.lessOthVal = two(s.footer.lessOthVal);
    inv.charges.transIns = two(s.footer.transIns);
    inv.dutyRate = orders::R2(s.dutyRate);
    // Lines keeps all four stored charges, and false leaves the deductions to be filled from the
    // stored ones below.
    inv.recalc(EditedField::Lines, false);
    const TdsFigures& t = s.tds;
    inv.tds = {two(t.tdsRate),    two(t.tdsVal),    two(t.ecessRate), two(t.ecessVal),
               two(t.hecessRate), two(t.hecessVal), two(t.surRate),   two(t.surVal)};
    inv.tdsNet = inv.totals.net;
    return inv;
}

void ExciseInvoice::writeTo(InvoiceDoc& doc) const {
    // Clears the document-level charges, so only the duty rate is carried there.
    doc.charges = DocCharges();
    doc.charges.excRate = dutyRate;
    doc.footer.addOthRate = charges.addOthRate;
    doc.footer.addOthVal = charges.addOthVal;
    doc.footer.lessOthRate = charges.lessOthRate;
    doc.footer.lessOthVal = charges.lessOthVal;
    doc.footer.transIns = charges.transIns;
    doc.footer.round = totals.round;
    doc.footer.net = totals.net;
    doc.tds = tds;
}

} // namespace invoices::excise
