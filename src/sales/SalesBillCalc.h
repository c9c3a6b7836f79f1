#pragma once
// The sales bill's figures: a line's assessable value, duty and amount, the
// one summary line of a loaded delivery challan, and the footer cascade
// (packing, excise in whole rupees, education tax, sales tax or C.S.T.,
// surcharge, TOT, net). Every figure is rounded to two places as it is
// written, and later steps work with the rounded figure.

#include "core/Currency.h"

#include <QString>

#include <optional>

namespace sales {

// The footer box last typed in; AllFields recomputes every value from its rate.
enum SalesField {
    AllFields = -1,
    DiscRateField = 0,
    DiscValField = 1,
    STaxRateField = 2,
    STaxValField = 3,
    SurRateField = 4,
    SurValField = 5,
    PackRateField = 6,
    PackValField = 7,
    TotRateField = 8,
    TotValField = 9,
    CstRateField = 10,
    CstValField = 11,
    EtRateField = 12,
    EtValField = 13,
};
constexpr int kFooterFieldCount = 14;

struct SalesFooter {
    Currency gross;
    Currency discRate, discVal; // not shown
    Currency packRate, packVal; // the rate is not shown
    Currency subTot1;
    Currency dutyRate, excise;
    Currency etRate, etVal; // education tax
    Currency subTot2;
    bool cst = false; // C.S.T. chosen instead of sales tax
    Currency staxRate, staxVal;
    Currency cstRate, cstVal;
    Currency surRate, surVal;
    Currency totRate, totVal;
    Currency transIns; // saved, never in the net
    Currency net;

    Currency tax() const { return cst ? cstVal : staxVal; }
    // The box of an edited-field code; nullptr for AllFields.
    Currency* field(int code);
};

// A new bill: sales tax 13 % chosen, C.S.T. 4 %, duty 16 %, surcharge 10 %,
// TOT 1 %, education tax 0 %.
SalesFooter NewBillFooter();

// Excise in whole rupees: a fraction of .50 or less goes down, more goes up.
Currency WholeRupees(const Currency& excise);

struct CalcOutcome {
    bool ok = true;
    QString message; // why a typed value was refused
    QString title;
};

// Recomputes the footer for the lines' gross after the box `code` changed.
// A value that would need a rate worked out of a zero base (packing, sales
// tax, TOT or C.S.T. value over a zero amount) is refused and the footer is
// left untouched.
CalcOutcome CalcTotals(SalesFooter& f, const Currency& gross, int code);
// The box `code` takes a typed value and the footer is recomputed; a refused
// value leaves the box and the footer as they were.
CalcOutcome EnterField(SalesFooter& f, const Currency& gross, int code, const Currency& value);

// A box left: it shows its figure again with two decimals, and that figure is
// what the footer works on. When `typedIn` (the box is the one typed in last)
// and the figure differs from the box's value, the box takes it as EnterField
// does; a refused figure leaves the footer as it was.
CalcOutcome LeaveField(SalesFooter& f, const Currency& gross, int code, bool typedIn, const Currency& value);

// The tax options: sales tax back at 13 % (surcharge and TOT kept), or
// C.S.T. at 4 % without surcharge and TOT; both recompute in full.
void ChooseSalesTax(SalesFooter& f);
void ChooseCst(SalesFooter& f);

// A stored bill shown again: its stored charges kept, the excise worked out
// again from the gross and the subtotals and net from it.
void ShownTotals(SalesFooter& f, const Currency& gross);

// ---- lines

struct LineFigures {
    Currency assVal; // quantity x rate
    Currency duty;   // assessable value x excise rate / 100
    Currency amount; // quantity x rate
};
LineFigures LineFromRate(const Currency& qty, const Currency& rate, const Currency& exRate);
// The duty of an assessable value.
Currency DutyOf(const Currency& assVal, const Currency& exRate);

// The one line a loaded challan becomes: its quantities added and its value,
// each line as the challan shows it (its rate to two places times its
// quantity). The line's amount is that value; the bill stores, shows and
// prints the rate with as many places as give the value back
// (ChallanRateText), and `rate` is that rate to two places. A challan whose
// quantities add up to 0 gives no rate: ok is false. A value no stored rate
// gives back throws std::overflow_error.
struct ChallanSummary {
    bool ok = false;
    Currency qty, value, amount, rate, exRate, duty;
    QString rateText; // the stored rate with its places
};
struct ChallanDetail {
    Currency qty, rate;
};
ChallanSummary SummariseChallan(const QList<ChallanDetail>& lines);
// The rate a challan's line stores for its quantity and amount, as text with
// its places (two or more): the fewest that give the amount back. nullopt
// when no stored number does (a zero quantity, figures beyond fifteen digits).
std::optional<QString> ChallanRateText(const Currency& qty, const Currency& amount);
inline const QString kChallanLineName = QStringLiteral("As per DC details");
inline const QString kStoredChallanLineName = QStringLiteral("As per DC detail");

} // namespace sales
