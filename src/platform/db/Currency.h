#pragma once
// Exact decimal money: a 64-bit integer count of ten-thousandths. Doubles and
// texts are read through their decimal text (2.675 is 2.675, never
// 2.67499...), every operation rounds to four places half away from zero, and
// overflow throws instead of wrapping.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <optional>

class Currency {
public:
    static constexpr qint64 Scale = 10000;
    static constexpr int Places = 4;

    constexpr Currency() = default;
    constexpr Currency(int whole) : m_raw(qint64(whole) * Scale) {}
    Currency(double) = delete; // say fromDouble, so that the reading rule is visible

    static constexpr Currency fromRaw(qint64 raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static Currency fromWhole(qint64 whole); // throws std::overflow_error
    // Reads the shortest decimal text that gives back the double. NaN,
    // infinities and values beyond the range throw std::overflow_error.
    static Currency fromDouble(double value);
    // Decimal text: optional sign, digits with one optional point, optional
    // exponent; blanks around it are allowed. nullopt for anything else or
    // for a value beyond the range.
    static std::optional<Currency> fromString(QStringView text);
    // A number or a numeric text; empty, Null and non-numeric give 0.
    static Currency fromVariant(const QVariant& value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    // The shortest text: "2.675", "5", "-0.5".
    QString toString() const;
    // Fixed decimals (0 to 4), rounded half away from zero: "2.68".
    QString toString(int decimals) const;

    // Rounding to 0..4 decimals.
    Currency round(int decimals = 0) const;         // half away from zero
    Currency roundHalfEven(int decimals = 0) const; // a half goes to the even neighbour
    Currency floor() const;                         // greatest whole number not above
    Currency trunc() const;                         // whole part, toward zero
    bool isZero() const { return m_raw == 0; }
    bool isNegative() const { return m_raw < 0; }
    Currency abs() const;

    Currency operator-() const;
    Currency& operator+=(const Currency& o);
    Currency& operator-=(const Currency& o);
    Currency& operator*=(const Currency& o);
    Currency& operator/=(const Currency& o); // throws std::domain_error on zero
    // a * b / c with a single rounding, to 0..4 decimals half away from zero.
    // Throws std::domain_error when c is zero, std::overflow_error beyond the range.
    static Currency mulDiv(const Currency& a, const Currency& b, const Currency& c, int decimals);

    friend Currency operator+(Currency a, const Currency& b) { return a += b; }
    friend Currency operator-(Currency a, const Currency& b) { return a -= b; }
    friend Currency operator*(Currency a, const Currency& b) { return a *= b; }
    friend Currency operator/(Currency a, const Currency& b) { return a /= b; }
    friend constexpr bool operator==(const Currency&, const Currency&) = default;
    friend constexpr std::strong_ordering operator<=>(const Currency&, const Currency&) = default;

private:
    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)

// Decimal texts of any size, for formatting numbers beyond the money range.
namespace decimal {

// Variant type ids: the eight whole-number types, and double or float.
bool isWholeType(int typeId);
bool isFloatType(int typeId);

// The shortest decimal text that reads back as the same double ("2.675", "1e+20").
QString shortest(double value);
// True when the text (trimmed) is a decimal number as Currency::fromString reads it.
bool isNumber(QStringView text);
// Rounds a decimal text half away from zero to `decimals` places (0 or more)
// and writes it in fixed notation with exactly that many decimals, no
// thousands separator, at least one digit before the point, and no "-" on a
// zero result. With `pointAlways` a result with no decimals still ends in ".".
// nullopt when the text is not a number.
std::optional<QString> fixed(QStringView text, int decimals, bool pointAlways = false);

} // namespace decimal
