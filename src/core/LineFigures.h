#pragma once
// The figures of a bill line that start from quantity x rate, worked out in
// one place for every window, store read-back, print and register. Quantity
// x rate is taken exactly (a four-place quantity at a two-place rate has six
// places); each figure is rounded once, to two places half away from zero.
// Beyond the money range they throw std::overflow_error.

#include "core/Currency.h"

#include <QString>

#include <optional>

namespace LineFigures {

// Quantity x rate to two places: the line's "Amount".
Currency Amount(const Currency& qty, const Currency& rate);

// The charges layout: Amount, SubTotal = Amount - discount, Total Amount =
// SubTotal + sales tax, the discount and tax as they stand.
struct ChargesAmounts {
    Currency amount, subTotal, total;
};
ChargesAmounts Charges(const Currency& qty, const Currency& rate, const Currency& discVal,
                       const Currency& staxVal);

// The excise layout's first steps on the exact quantity x rate (Q x R):
// discount Q x R x DP / 100, packing (Q x R - DV) x PP / 100, assessable
// value Q x R - DV + PV.
Currency Discount(const Currency& qty, const Currency& rate, const Currency& discRate);
Currency Packing(const Currency& qty, const Currency& rate, const Currency& discVal,
                 const Currency& packRate);
Currency Assessable(const Currency& qty, const Currency& rate, const Currency& discVal,
                    const Currency& packVal);
// The rates worked back: DV x 100 / (Q x R) and PV x 100 / (Q x R - DV);
// nullopt when the base is not above zero.
std::optional<Currency> DiscountRate(const Currency& qty, const Currency& rate, const Currency& discVal);
std::optional<Currency> PackingRate(const Currency& qty, const Currency& rate, const Currency& discVal,
                                    const Currency& packVal);

// A rate stored with more places than money keeps: the one line a delivery
// challan becomes on a sales bill keeps the rate that gives the challan's
// value back. Quantity x the stored number, read through its shortest
// decimal text with every place counting, to two places.
Currency AmountAtStoredRate(const Currency& qty, double storedRate);
// The number to store as the rate of `qty` making `amount`: the fewest
// places, two or more, at which it gives the amount back; nullopt when no
// stored number does (a zero quantity, or figures beyond fifteen digits).
std::optional<double> RateGivingAmount(const Currency& qty, const Currency& amount);
// A stored rate as text with every place it holds, two or more: its
// shortest decimal text, in fixed notation.
QString StoredRateText(double stored);

} // namespace LineFigures
