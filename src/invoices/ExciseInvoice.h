#pragma once
// The excise purchase invoice as the user works on it: its lines, the other
// charges and deductions of its footer, and the totals worked out on them.
// The window shows it and hands it what is typed.

#include "invoices/ExciseInvoiceEntry.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/Tds.h"

namespace invoices::excise {

class ExciseInvoice {
public:
    QList<ExciseLine> lines;  // the lines with a product, in their order
    FooterInput charges;      // the other charges as they stand
    TdsFigures tds;           // the deductions as they stand
    Currency dutyRate;        // the header's duty rate
    Totals totals;            // as the last recalc left them
    Currency tdsNet;          // the net the deductions were last worked out on
    bool tdsFollowed = false; // the last recalc moved the deductions

    // The sums of the lines, the partner figures of the charge box typed in
    // last (`edited`; Lines keeps all four), the round-off and the net. When
    // `followTds` and the net moved, a deduction with a rate follows it
    // (true then). Throws std::overflow_error; nothing has changed then.
    bool recalc(EditedField edited, bool followTds = true);

    // The line changes below work the footer out again by the charge box
    // typed in last (`charges.edited`), the deductions following a moved net.
    // They throw std::overflow_error with the invoice as it was.

    // Line `index` becomes `line`; lines.size() adds it at the end.
    void setLine(int index, const ExciseLine& line);
    // Number column `col` of line `index` typed (CommitNumber); refused, the
    // invoice is as it was.
    CellResult commitNumber(int index, int col, const Currency& value, const LineRules& rules);
    // Every line takes the rate and its duty (ApplyDutyRate).
    void applyDutyRate(const Currency& rate);
    // Removes line `index`; the lines after it move up.
    void removeLine(int index);

    // A bill type chosen: the deductions worked out from the net, or all
    // emptied for a type that carries none. Throws std::overflow_error.
    void billTypeChosen(BillType type);
    // A deduction rate typed: its own figure from its base (the net, the TDS,
    // or TDS plus surcharge), whatever the bill type.
    void tdsRateTyped(TdsRate which, const Currency& rate);

    // A stored invoice as its window shows it: the lines as their cells hold
    // them, the stored charges and deductions, the totals worked out on them.
    static ExciseInvoice fromStored(const StoredExciseInvoice& s);
    // The footer, deductions and duty rate the save writes.
    void writeTo(InvoiceDoc& doc) const;
};

} // namespace invoices::excise
