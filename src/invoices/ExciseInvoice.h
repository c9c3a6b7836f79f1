#pragma once
// The excise purchase invoice as the user works on it: its lines, the other
// charges and deductions of its footer, and the totals worked out on them.
// The window shows it and hands it what is typed.

#include "invoices/ExciseInvoiceEntry.h"
#include "invoices/InvoiceCalc.h"

namespace invoices::excise {

// The four rate boxes of the deductions.
enum class TdsRate { Tds, Surcharge, ECess, HECess };

class ExciseInvoice {
public:
    QList<ExciseLine> lines; // the lines with a product, in their order
    FooterInput charges;     // the other charges as they stand
    TdsFigures tds;          // the deductions as they stand
    Currency dutyRate;       // the header's duty rate
    Totals totals;           // as the last recalc left them
    Currency tdsNet;         // the net the deductions were last worked out on

    // The sums of the lines, the partner figures of the charge box typed in
    // last (`edited`; Lines keeps all four), the round-off and the net. When
    // `followTds` and the net moved, a deduction with a rate follows it
    // (true then). Throws std::overflow_error; nothing has changed then.
    bool recalc(EditedField edited, bool followTds = true);
    // A bill type chosen: the deductions worked out from the net, or all
    // emptied for a type that carries none. Throws std::overflow_error.
    void billTypeChosen(BillType type);
    // A deduction rate typed: its own figure from its base (the net, the TDS,
    // or TDS plus surcharge), whatever the bill type.
    void tdsRateTyped(TdsRate which, const Currency& rate);

    // A stored invoice as its window shows it: the lines as their cells hold
    // them, the stored charges and deductions, the totals worked out on them.
    static ExciseInvoice shown(const StoredExciseInvoice& s);
    // The footer, deductions and duty rate the save writes.
    void writeTo(InvoiceDoc& doc) const;
};

} // namespace invoices::excise
