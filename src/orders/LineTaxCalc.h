#pragma once
// Line computation and totals of the purchase order with taxes per line: each
// line carries its discount, excise duty, education cess on the duty, packing
// charge and sales tax. Figures are rounded to two places after every step
// (the ChargeChain helpers Num, R2, MulDiv2, PercentOf, RateOf are shared).
// A line's total never holds its cess; the net adds every line's total and
// every line's cess, so the cess counts once.

#include "orders/ChargeChain.h"
#include "orders/OrderTables.h"

namespace orders::linetax {

enum Col {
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
    ColCessRate,
    ColCessVal,
    ColPack,
    ColTaxType,
    ColSTaxRate,
    ColSTaxVal,
    ColTotal,
    ColUnitId,
    ColPrdId,
    ColLnkNew2Id,
    ColLnkNew1Id,
    ColSpare23,
    ColSpare24,
    ColPendQty,
    ColRemark,
    ColCount
};

// 0 text, 1 number, 2 list, 3 locked.
int ColumnKind(int col);

// The steps a column routine works a line out with. `dutyFollows` is the
// document setting that makes ED Val and Edu Cess Val follow their percents.
void DutyStep(OrderLine& line, bool dutyFollows);
void SubTotalStep(OrderLine& line);
// Sales tax on SubTotal + packing (rule A), or on SubTotal + packing + cess
// (rule B); Total = Amount - DiscVal + ED Val + packing + STax Val.
void RuleA(OrderLine& line);
void RuleB(OrderLine& line);
// DiscVal from Disc Rate, then duty, SubTotal and rule A.
void LineChain(OrderLine& line, bool dutyFollows);

// The column routines; `value` is the number typed. Accepted: the line holds
// the committed cell and everything worked out from it. A typed percent works
// its value out as typed; the line keeps it with two decimals, as its cell
// shows it. A typed rate, or the rate a typed amount gives, is kept to two
// places and the amount is quantity x that rate (RateOfAmount).
CellResult ValidColQty(OrderLine& line, const Currency& value, bool linked, bool dutyFollows);
CellResult ValidColRate(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColAmount(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColDiscRate(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColDiscVal(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColEDRate(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColEDVal(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColCessRate(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColCessVal(OrderLine& line, const Currency& value, bool dutyFollows);
CellResult ValidColPackVal(OrderLine& line, const Currency& value);
CellResult ValidColTaxRate(OrderLine& line, const Currency& value);
CellResult ValidColTaxVal(OrderLine& line, const Currency& value);
// Routes a number column to its routine.
CellResult ValidNumberCol(OrderLine& line, int col, const Currency& value, bool linked, bool dutyFollows);

// A sales-tax percent chosen through the tax type: STax Val and Total again.
void ApplyTaxRate(OrderLine& line, const Currency& rate);
// Open Quantity changed by the user: "Open" with zero figures, or quantity 1
// worked out from the rate (cess and packing kept).
void SetLineOpen(OrderLine& line, bool open);
// A stored line as the display shows it: Amount, SubTotal and Total from the
// stored quantity, rate and values.
void DisplayLine(OrderLine& line);

struct Totals {
    Currency qty; // plain sum
    Currency amount, disc, duty, cess, pack, stax;
    Currency net; // line totals plus cess
};
Totals SumLines(const QList<OrderLine>& rows);

// The hidden education tax of the header: the value from the rate (mode -1
// or 0), or the rate from the value (mode 1, only on a duty total above 0).
struct EduTax {
    int mode = -1;
    Currency rate, value;
};
void ApplyEduTax(EduTax& et, const Currency& dutyTotal);

} // namespace orders::linetax
