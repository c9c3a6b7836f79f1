#include "core/LineFigures.h"

#include "platform/db/WideInt.h"

#include <limits>
#include <stdexcept>

namespace LineFigures {

namespace {

using db::wide::add;
using db::wide::divAway;
using db::wide::i128;
using db::wide::mul;
using db::wide::overflow;

// Ten-thousandths squared: Q x R in these units is exact.
constexpr i128 kScale2 = i128(Currency::Scale) * Currency::Scale;
// Hundredths of a rupee in those units.
constexpr i128 kCent2 = kScale2 / 100;

// Whole hundredths as money.
Currency fromCents(i128 cents) {
    const i128 raw = mul(cents, Currency::Scale / 100);
    if (raw > i128(std::numeric_limits<qint64>::max()) || raw < i128(std::numeric_limits<qint64>::min()))
        overflow();
    return Currency::fromRaw(qint64(raw));
}

// Q x R + k, in ten-thousandths squared.
i128 grossPlus(const Currency& qty, const Currency& rate, const Currency& k) {
    return add(mul(qty.raw(), rate.raw()), mul(k.raw(), Currency::Scale));
}

// (Q x R + k) x m / 100, to two places.
Currency percentOfGross(const Currency& qty, const Currency& rate, const Currency& k, const Currency& m) {
    // In ten-thousandths squared times ten-thousandths, over 100 whole.
    return fromCents(divAway(mul(grossPlus(qty, rate, k), m.raw()), mul(kCent2, 100 * Currency::Scale)));
}

// v x 100 / (Q x R + k), to two places; nullopt when the base is not above zero.
std::optional<Currency> rateOnGross(const Currency& v, const Currency& qty, const Currency& rate,
                                    const Currency& k) {
    const i128 base = grossPlus(qty, rate, k);
    if (base <= 0) return std::nullopt;
    // v in ten-thousandths times 100 and the unit of the base, over the base, in hundredths.
    return fromCents(divAway(mul(mul(v.raw(), 100 * 100), Currency::Scale), base));
}

} // namespace

Currency Amount(const Currency& qty, const Currency& rate) {
    return Currency::mulDiv(qty, rate, Currency(1), 2);
}

ChargesAmounts Charges(const Currency& qty, const Currency& rate, const Currency& discVal,
                       const Currency& staxVal) {
    ChargesAmounts a;
    a.amount = Amount(qty, rate);
    a.subTotal = (a.amount - discVal).round(2);
    a.total = (a.amount - discVal + staxVal).round(2);
    return a;
}

Currency Discount(const Currency& qty, const Currency& rate, const Currency& discRate) {
    return percentOfGross(qty, rate, Currency(), discRate);
}

Currency Packing(const Currency& qty, const Currency& rate, const Currency& discVal,
                 const Currency& packRate) {
    return percentOfGross(qty, rate, -discVal, packRate);
}

Currency Assessable(const Currency& qty, const Currency& rate, const Currency& discVal,
                    const Currency& packVal) {
    return fromCents(divAway(grossPlus(qty, rate, packVal - discVal), kCent2));
}

std::optional<Currency> DiscountRate(const Currency& qty, const Currency& rate, const Currency& discVal) {
    return rateOnGross(discVal, qty, rate, Currency());
}

std::optional<Currency> PackingRate(const Currency& qty, const Currency& rate, const Currency& discVal,
                                    const Currency& packVal) {
    return rateOnGross(packVal, qty, rate, -discVal);
}

} // namespace LineFigures
