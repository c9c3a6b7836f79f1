#pragma once
// Tax deducted at source on bills of services and labour: the four
// deductions worked out from the net and the rates.

#include "invoices/Bills.h"

namespace invoices {

// The four rate boxes of the deductions, in the order each reads the ones before.
enum class TdsRate { Tds, Surcharge, ECess, HECess };

// True for the bill types that carry TDS (Service, Labour charges).
bool CarriesTds(BillType type);

// The deductions of a bill: for a type that carries TDS, the TDS on the net,
// the surcharge on the TDS, and both cesses on TDS plus surcharge, each
// rounded to two decimals before the next reads it; the rates are kept.
// Any other type gives all eight figures zero (the boxes are emptied).
TdsFigures ComputeTds(BillType type, const Currency& net, const TdsFigures& rates);

// The deductions worked out again on a changed net: each figure whose rate
// is not zero follows its rate, in the order above, on the figures before it;
// a figure without a rate stands as typed.
TdsFigures RecomputeTds(const Currency& net, const TdsFigures& current);

// The deductions with one rate set anew: only that figure follows its rate,
// on the net or on the figures before it as they stand.
TdsFigures TdsRateTyped(const Currency& net, const TdsFigures& current, TdsRate which, const Currency& rate);

// True when any of the four rates is not zero.
bool HasTdsRate(const TdsFigures& t);

} // namespace invoices
