#pragma once
// Line computation and the charge chain of the purchase order with
// document-level charges. Every figure is rounded to two places the way
// FormatNum writes it (half away from zero on the exact decimal value), once
// per step, so later steps read the rounded figure back; a product or
// quotient is rounded exactly, never through a four-place intermediate.
// Arithmetic beyond the money range throws std::overflow_error.

#include "orders/FooterChain.h"
#include "orders/OrderTables.h"

#include <QString>

#include <functional>
#include <optional>

namespace orders {

// ---- numbers

// A cell or box text read as a number: blanks skipped, the longest leading
// decimal number taken ("12.5kg" 12.5, "1/2" 1, "abc" and "" 0).
Currency Num(const QString& text);
// The figure as FormatNum writes it: two places.
Currency R2(const Currency& value);
// a x b / c rounded to two places (c must not be 0).
Currency MulDiv2(const Currency& a, const Currency& b, const Currency& c);
// base x rate / 100, and value x 100 / base, rounded to two places.
Currency PercentOf(const Currency& base, const Currency& rate);
Currency RateOf(const Currency& value, const Currency& base);
// Two-decimal text of a figure.
QString Fmt(const Currency& value);
// The product-tax id a line's tax type looks its rate up under: LST 2, CST 3,
// any other 0 (the line keeps its rate).
int LineTaxId(const QString& type);

// ---- line grid columns

enum LineCol {
    ColSrNo = 0,
    ColCode,
    ColName,
    ColUnit,
    ColQty,
    ColRate,
    ColAmount,
    ColDiscRate,
    ColDiscVal,
    ColEDRate,
    ColEDVal,
    ColSubTotal,
    ColTaxType,
    ColSTaxRate,
    ColSTaxVal,
    ColTotal,
    ColUnitId,
    ColPrdId,
    ColLnkNew2Id,
    ColLnkNew1Id,
    ColSpare20,
    ColSpare21,
    ColPendQty,
    ColRemark,
    LineColCount
};

// What a column routine answers: accepted, or refused with a message (an
// empty message refuses silently). An accepted cell may carry a note, what
// the clerk is told in the status panel without a box.
struct CellResult {
    bool accepted = true;
    QString message;
    QString title;
    QString note;
    static CellResult accept() { return {}; }
    static CellResult refuse(const QString& message = {}, const QString& title = {}) {
        return {false, message, title, {}};
    }
    static CellResult acceptWithNote(const QString& note) { return {true, {}, {}, note}; }
};

// The line tail: ED Val on amount less discount, SubTotal, STax Val, Total.
void LineTail(OrderLine& line);

// The rate an amount typed over a quantity gives: amount / quantity to two
// places; none when the quantity is not above 0 or the rate comes to 0.00.
// The line's amount is then quantity x that rate.
std::optional<Currency> RateOfAmount(const Currency& qty, const Currency& amount);
// Why an amount over a quantity above 0 gave no rate.
CellResult AmountTooSmall();
// The rule every line grid takes a typed amount by: the rate is the amount
// over the quantity to two places (RateOfAmount) and the amount quantity x
// that rate, written into `rate` and `amount`. Refused silently on an
// amount or a quantity not above 0, with AmountTooSmall when the rate comes
// to 0.00 (nothing written then). Accepted with a note when the amount kept
// is not the one typed, since no two-place rate gives it back.
CellResult AmountGivesRate(const Currency& qty, const Currency& typed, Currency& rate, Currency& amount);

// The column routines. `value` is the number typed; on acceptance the line
// holds the committed cell too (the quantity as typed, other cells with two
// decimals). A typed rate is kept to two places and the amount is quantity x
// that rate; a typed amount gives the rate (RateOfAmount) and the amount is
// then quantity x rate too. `linked` is the order's entry status "2".
CellResult ValidColQty(OrderLine& line, const Currency& value, bool linked);
CellResult ValidColRate(OrderLine& line, const Currency& value);
CellResult ValidColAmount(OrderLine& line, const Currency& value);
CellResult ValidColDiscRate(OrderLine& line, const Currency& value);
CellResult ValidColDiscVal(OrderLine& line, const Currency& value);
CellResult ValidColEDRate(OrderLine& line, const Currency& value);
CellResult ValidColEDVal(OrderLine& line, const Currency& value);
CellResult ValidColTaxRate(OrderLine& line, const Currency& value);
CellResult ValidColTaxVal(OrderLine& line, const Currency& value);
// Routes a number column to its routine; other columns are accepted.
CellResult ValidNumberCol(OrderLine& line, int col, const Currency& value, bool linked);

// Open Quantity changed by the user: "Open" with zero figures, or quantity 1
// with every figure worked out from the rate.
void SetLineOpen(OrderLine& line, bool open);
// The document duty rate copied onto a line: E.D.% and ED Val on the amount.
void ApplyDutyRate(OrderLine& line, const Currency& rate);

// ---- charge chain

// Footer fields a recalculation wrote (bits 0..15 are the charge boxes).
enum FooterField : quint32 {
    FTotQty = 1u << 16,
    FTotAmt = 1u << 17,
    FTotDisc = 1u << 18,
    FTotStax = 1u << 19,
    FGross = 1u << 20,
    FSubTot1 = 1u << 21,
    FDutyVal = 1u << 22,
    FSubTot2 = 1u << 23,
    FNet = 1u << 24,
    FRndNet = 1u << 25,
    FRound = 1u << 26,
};
constexpr quint32 BoxBit(int box) {
    return 1u << box;
}

// The edited-field code and the value each box last started a recalculation
// with (or was written with by the chain); -1 for all after a reset.
struct ChainState {
    int editFld = -1;
    std::array<Currency, ChargeBoxCount> lastVal;
    ChainState() { reset(); }
    void reset();
};

// The label a charge box's typing depends on: Gross for packing, discount and
// discount on gross, the duty value for the cess, SubTotal II for the rest.
Currency BoxBase(const Footer& footer, int box);
// A key typed into a box (any key but Enter, or Delete) makes it the edited field.
void BoxKey(ChainState& state, int box);
// The box's text changed by the user: true when the chain must run (the value
// is then remembered). `leaving` is the validation when the box is left,
// which runs even on a zero base.
bool BoxChanged(ChainState& state, const Footer& footer, int box, const Currency& value, bool leaving);

// Sums the lines into the totals and runs the block of the current edited
// field, then the net, the rounded net and the rounding difference. Returns
// the fields written.
quint32 CalcTotals(const QList<OrderLine>& rows, Footer& footer, ChainState& state,
                   const NetRounder& roundNet);

// Where the order-family documents' chains differ.
struct ChainRules {
    // Open-quantity lines count in the total quantity.
    bool countOpenQty = false;
    // A typed discount or less-other value works its rate back over the
    // rounded gross (and runs when the gross is above 0), not over the exact
    // gross less packing.
    bool workBackOverGross = false;
};
quint32 CalcTotalsWith(const QList<OrderLine>& rows, Footer& footer, ChainState& state,
                       const NetRounder& roundNet, const ChainRules& rules);

// The order's boxes and blocks of the shared chain under its rules.
const ChainLayout& OrderChainLayout(const ChainRules& rules = {});

// The footer of a saved order from its stored charges, without the chain:
// totals from the lines, SubTotal I and II, net and rounded net (net plus the
// stored rounding difference).
void RebuildStoredFooter(const QList<OrderLine>& rows, Footer& footer);

} // namespace orders
