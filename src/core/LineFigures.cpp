#include "core/LineFigures.h"

#include "platform/db/WideInt.h"

#include <QString>

#include <cmath>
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

namespace {

// Places a stored rate is read to; a double holds no more than that.
constexpr int kRatePlaces = 15;

i128 pow10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p = mul(p, 10);
    return p;
}

// The decimal text's digits as a whole number of 10^-places.
i128 scaled(const QString& fixed) {
    i128 n = 0;
    bool negative = false;
    for (QChar ch : fixed) {
        if (ch == u'-')
            negative = true;
        else if (ch.isDigit())
            n = add(mul(n, 10), ch.digitValue());
    }
    return negative ? -n : n;
}

} // namespace

Currency AmountAtStoredRate(const Currency& qty, double storedRate) {
    if (!std::isfinite(storedRate)) overflow();
    const std::optional<QString> text = decimal::fixed(decimal::shortest(storedRate), kRatePlaces);
    if (!text) overflow();
    // Ten-thousandths x 10^-15 over hundredths.
    return fromCents(divAway(mul(qty.raw(), scaled(*text)), pow10(kRatePlaces + Currency::Places - 2)));
}

std::optional<double> RateGivingAmount(const Currency& qty, const Currency& amount) {
    if (qty.isZero()) return std::nullopt;
    const Currency wanted = amount.round(2);
    for (int places = 2; places <= kRatePlaces; ++places) {
        // amount / qty in 10^-places.
        const i128 r = divAway(mul(wanted.raw(), pow10(places)), qty.raw());
        const Currency back = fromCents(divAway(mul(qty.raw(), r), pow10(places + 2)));
        if (back != wanted) continue;
        const i128 unit = pow10(places);
        const i128 whole = r / unit, part = (r < 0 ? -r : r) % unit;
        QString digits = QString::number(qint64(part));
        digits = QString(places - digits.size(), QLatin1Char('0')) + digits;
        if (whole > i128(std::numeric_limits<qint64>::max()) ||
            whole < i128(std::numeric_limits<qint64>::min()))
            continue;
        const QString text = (r < 0 && whole == 0 ? QStringLiteral("-") : QString()) +
                             QString::number(qint64(whole)) + QLatin1Char('.') + digits;
        const double stored = text.toDouble();
        // Kept only when the stored number reads back as that rate.
        if (AmountAtStoredRate(qty, stored) == wanted) return stored;
    }
    return std::nullopt;
}

QString StoredRateText(double stored) {
    QString text = decimal::fixed(decimal::shortest(stored), 15).value_or(QString());
    const qsizetype point = text.indexOf(u'.');
    if (point < 0) return text;
    while (text.size() - point - 1 > 2 && text.endsWith(u'0'))
        text.chop(1);
    return text;
}

} // namespace LineFigures
