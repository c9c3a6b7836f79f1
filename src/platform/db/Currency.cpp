#include "platform/db/Currency.h"

#include "platform/db/WideInt.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using db::wide::divAway;
using db::wide::i128;
using db::wide::overflow;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// Exponents beyond this cannot come from a double and would only make huge texts.
constexpr int kMaxExponent = 1000;

qint64 checked(i128 v) {
    if (v > i128(kMax) || v < i128(kMin)) overflow();
    return qint64(v);
}

// n / d rounded half to even (d > 0).
i128 divEven(i128 n, i128 d) {
    i128 q = n / d;
    const i128 r = n % d;
    const i128 ar = r < 0 ? -r : r;
    if (2 * ar > d || (2 * ar == d && (q % 2 != 0))) q += n < 0 ? -1 : 1;
    return q;
}

qint64 unitFor(int decimals) {
    if (decimals < 0 || decimals > Currency::Places)
        throw std::invalid_argument("Invalid procedure call or argument");
    qint64 u = 1;
    for (int i = decimals; i < Currency::Places; ++i)
        u *= 10;
    return u;
}

// A decimal text split into its digits and the position of the point:
// value = digits[0, point) . digits[point, ...), point may lie outside.
struct Parsed {
    bool negative = false;
    QString digits;
    qint64 point = 0;
};

std::optional<Parsed> parse(QStringView text) {
    text = text.trimmed();
    Parsed p;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        p.negative = text[i] == u'-';
        ++i;
    }
    qsizetype intDigits = 0;
    bool anyDigit = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        p.digits += text[i++];
        ++intDigits;
        anyDigit = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            p.digits += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return std::nullopt;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negExp = text[i] == u'-';
            ++i;
        }
        bool expDigit = false;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            exponent = exponent * 10 + (text[i++].unicode() - '0');
            expDigit = true;
            if (exponent > kMaxExponent) return std::nullopt;
        }
        if (!expDigit) return std::nullopt;
        if (negExp) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    p.point = intDigits + exponent;
    // Leading zeros carry nothing.
    qsizetype lead = 0;
    while (lead < p.digits.size() && p.digits[lead] == u'0')
        ++lead;
    p.digits.remove(0, lead);
    p.point -= lead;
    if (p.digits.isEmpty()) p.point = 0;
    return p;
}

// Adds one unit in the last place of a text of digits.
QString incremented(QString digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

} // namespace

namespace decimal {

bool isWholeType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int typeId) {
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

QString shortest(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isNumber(QStringView text) {
    return parse(text).has_value();
}

std::optional<QString> fixed(QStringView text, int decimals, bool pointAlways) {
    auto p = parse(text);
    if (!p) return std::nullopt;
    if (decimals < 0) decimals = 0;
    QString intPart, frac;
    if (p->point <= 0) {
        intPart = QStringLiteral("0");
        frac = QString(qsizetype(-p->point), QLatin1Char('0')) + p->digits;
    } else if (p->point >= p->digits.size()) {
        intPart = p->digits + QString(qsizetype(p->point - p->digits.size()), QLatin1Char('0'));
    } else {
        intPart = p->digits.left(qsizetype(p->point));
        frac = p->digits.mid(qsizetype(p->point));
    }
    if (frac.size() > decimals) {
        const bool up = frac[decimals] >= u'5';
        frac.truncate(decimals);
        if (up) {
            const QString all = incremented(intPart + frac);
            intPart = all.left(all.size() - decimals);
            frac = all.right(decimals);
        }
    }
    frac += QString(decimals - frac.size(), QLatin1Char('0'));
    qsizetype lead = 0;
    while (lead + 1 < intPart.size() && intPart[lead] == u'0')
        ++lead;
    intPart.remove(0, lead);

    bool zero = intPart == QLatin1String("0");
    for (QChar ch : frac)
        if (ch != u'0') zero = false;
    QString out;
    if (p->negative && !zero) out += QLatin1Char('-');
    out += intPart;
    if (decimals > 0 || pointAlways) out += QLatin1Char('.');
    out += frac;
    return out;
}

} // namespace decimal

Currency Currency::fromWhole(qint64 whole) {
    return fromRaw(checked(i128(whole) * Scale));
}

Currency Currency::fromDouble(double value) {
    if (!std::isfinite(value)) overflow();
    // A value of at most four decimals (what the files hold) scales to a whole
    // number; below 1e15 the scaling's error stays far under half a unit, so
    // that number is what its decimal text gives.
    const double scaled = value * double(Scale);
    if (std::fabs(scaled) < 1e15 && scaled == std::trunc(scaled)) return fromRaw(qint64(scaled));
    // Most stored amounts scale with a binary artefact (12.34 to 123400.00000000001). When the
    // nearest whole number of units reads back as this very double, the double is the one of
    // that amount of four places, and below 1e11 no other decimal text of it is as short: its
    // text would give the same number.
    if (std::fabs(value) < 1e11) {
        const double units = std::nearbyint(scaled);
        if (units / double(Scale) == value) return fromRaw(qint64(units));
    }
    auto c = fromString(decimal::shortest(value));
    if (!c) overflow();
    return *c;
}

std::optional<Currency> Currency::fromString(QStringView text) {
    const auto f = decimal::fixed(text, Places);
    if (!f) return std::nullopt;
    i128 v = 0;
    bool negative = false;
    for (QChar ch : *f) {
        if (ch == u'-') {
            negative = true;
        } else if (ch != u'.') {
            v = v * 10 + (ch.unicode() - '0');
            if (v > i128(kMax) + 1) return std::nullopt;
        }
    }
    if (negative) v = -v;
    if (v > i128(kMax) || v < i128(kMin)) return std::nullopt;
    return fromRaw(qint64(v));
}

Currency Currency::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    const int type = value.typeId();
    if (type == qMetaTypeId<Currency>()) return value.value<Currency>();
    if (decimal::isFloatType(type)) return fromDouble(value.toDouble());
    if (decimal::isWholeType(type)) return fromWhole(value.toLongLong());
    if (type == QMetaType::Bool) return value.toBool() ? 1 : 0;
    return fromString(value.toString()).value_or(Currency());
}

double Currency::toDouble() const {
    // Both operands are exact below 2^53, so the quotient is the double nearest the decimal value.
    if (m_raw > -(qint64(1) << 53) && m_raw < (qint64(1) << 53)) return double(m_raw) / double(Scale);
    return toString().toDouble();
}

QString Currency::toString() const {
    QString s = toString(Places);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

QString Currency::toString(int decimals) const {
    const qint64 v = round(decimals).m_raw;
    // Written from the right into one buffer: grids show thousands of these.
    const quint64 a = v < 0 ? 0 - quint64(v) : quint64(v);
    quint64 whole = a / Scale, frac = a % Scale;
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    if (decimals > 0) {
        for (int i = Places; i > decimals; --i)
            frac /= 10;
        for (int i = 0; i < decimals; ++i, frac /= 10)
            *--p = char('0' + frac % 10);
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (v < 0) *--p = '-';
    return QString::fromLatin1(p, end - p);
}

Currency Currency::round(int decimals) const {
    const qint64 u = unitFor(decimals);
    return fromRaw(checked(divAway(m_raw, u) * u));
}

Currency Currency::roundHalfEven(int decimals) const {
    const qint64 u = unitFor(decimals);
    return fromRaw(checked(divEven(m_raw, u) * u));
}

Currency Currency::floor() const {
    const qint64 r = m_raw % Scale;
    return fromRaw(checked(i128(m_raw) - r - (r < 0 ? Scale : 0)));
}

Currency Currency::trunc() const {
    return fromRaw(m_raw - m_raw % Scale);
}

Currency Currency::abs() const {
    return m_raw < 0 ? -*this : *this;
}

Currency Currency::operator-() const {
    return fromRaw(checked(-i128(m_raw)));
}

Currency& Currency::operator+=(const Currency& o) {
    m_raw = checked(i128(m_raw) + o.m_raw);
    return *this;
}

Currency& Currency::operator-=(const Currency& o) {
    m_raw = checked(i128(m_raw) - o.m_raw);
    return *this;
}

Currency& Currency::operator*=(const Currency& o) {
    m_raw = checked(divAway(i128(m_raw) * o.m_raw, Scale));
    return *this;
}

Currency& Currency::operator/=(const Currency& o) {
    if (o.m_raw == 0) throw std::domain_error("Division by zero");
    m_raw = checked(divAway(i128(m_raw) * Scale, o.m_raw));
    return *this;
}

Currency Currency::mulDiv(const Currency& a, const Currency& b, const Currency& c, int decimals) {
    if (c.m_raw == 0) throw std::domain_error("Division by zero");
    const qint64 u = unitFor(decimals);
    // raw(a) * raw(b) / raw(c) is the result in ten-thousandths; counted here in units of u.
    return fromRaw(checked(divAway(i128(a.m_raw) * b.m_raw, i128(c.m_raw) * u) * u));
}
