#pragma once
// The sales bill as the user works on it: its lines and its footer, the
// footer worked out on the lines. The window shows it and hands it what is
// typed; the entry checks and the save read it.

#include "sales/SalesBill.h"

namespace sales {

// A figure of a line typed in the grid.
enum class LineFigure { Qty, Rate, AssVal };

struct LineOutcome {
    bool accepted = true;
    QString message, title; // why it was refused; empty when nothing is said
    QString note;           // an accepted figure the line keeps otherwise than typed
};

class SalesInvoice {
public:
    QList<SalesLine> lines; // the product lines, or a challan's summary line, in their order
    SalesFooter footer = NewBillFooter();

    // The lines' amounts added.
    Currency gross() const;
    // The lines with serial numbers 1, 2, ... in their order.
    QList<SalesLine> numbered() const;

    // The footer worked out again for the lines' gross after the box `code`
    // changed (CalcTotals). Throws std::overflow_error; the invoice is as it
    // was then.
    CalcOutcome recalc(int code = AllFields);

    // The changes below work the footer out again in full. They throw
    // std::overflow_error with the invoice as it was.

    // A product named in line `index` (lines.size() adds a line): one piece
    // at `rate`; the line keeps its count, packing, remark and links.
    // `dutyRate` is the rate of the first line's product: when it differs
    // from the header's, every line takes it (applyDutyRate).
    void nameProduct(int index, qint32 prdId, qint32 unitId, const Currency& rate, const Currency& dutyRate);
    // Figure `which` of line `index` typed. A figure not above 0, a quantity
    // beyond a linked line's balance (`fromLinks`) or a value too small for
    // the quantity is refused and the invoice stays as it was. A value gives
    // the rate as a typed amount does (orders::AmountGivesRate), with its note
    // when quantity x that rate is not the value typed.
    LineOutcome commitFigure(int index, LineFigure which, const Currency& value, bool fromLinks);
    // The header's duty rate typed: every line takes it, rounded, and its
    // duty. While the footer's gross is 0 the lines keep theirs.
    void applyDutyRate(const Currency& rate);
    // Line `index` goes; the lines after it move up.
    void removeLine(int index);
    // Sales tax (13 %) or C.S.T. (4 %, no surcharge and TOT) chosen.
    void chooseTax(bool cst);
    // Lines taken through links: each at its source's rate (1.00 when it has
    // none), that rate kept as the source's, its quantity as the balance and
    // the header's duty rate. They replace the lines there were.
    void takeLinked(QList<SalesLine> taken);
    // The lines become the one summary line of a loaded delivery challan
    // (`c.ok`).
    void loadChallan(const ChallanSummary& c);
    // The summary line of a challan goes; false when there was none.
    bool removeChallanLines();

    // A stored bill as the window shows it: its lines with no link to an
    // offered line, its stored charges and the totals worked out on them.
    static SalesInvoice fromStored(const StoredSalesBill& s);
    // The lines, charges and net the save writes.
    void writeTo(bills::InvoiceDoc& doc) const;
};

} // namespace sales
