/*
 * Turns stored values into the text a report shows. A format text is compiled once, as a number
 * format or a date pattern, and ValueFormat then picks a path by the type of each value. Numbers
 * within range become whole ten-thousandths in toScaled() and are rounded and grouped by
 * formatScaled() in integer arithmetic, so a half does not depend on binary fractions. Larger
 * figures, or formats with more than four decimals, are printed from the double itself. Date text
 * is read by isoDate(), and the last one shown is remembered in the ValueFormat.
 */
#include "platform/report/Format.h"

#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace report {

namespace {

const qint64 kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Cuts from the right: the last group first, then groups of the secondary size. With sizes 3 and
// 2, "1234567" gives "567", "34" and "12", so "12,34,567". The digits must come without sign or
// point, which would be counted as digits.
QString grouped(const QString& digits, const NumberFormat& f) {
    if (f.group <= 0 || digits.size() <= f.group) return digits;
    int i = int(digits.size()) - f.group;
    QString tail = digits.mid(i);
    const int step = f.secondaryGroup > 0 ? f.secondaryGroup : f.group;
    QStringList parts{tail};
    while (i > 0) {
        const int start = std::max(0, i - step);
        parts.prepend(digits.mid(start, i - start));
        i = start;
    }
    return parts.join(QLatin1Char(','));
}

// Reads "yyyy-MM-dd" (optionally followed by a time) without allocating.
QDate isoDate(const QString& s) {
    // Only the first ten characters count, so a time after the date is ignored. A part with a
    // non-digit reads as -1 and gives an invalid date, while a month 13 is refused by QDate.
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return {};
    auto num = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const int d = s[i].digitValue();
            if (d < 0) return -1;
            v = v * 10 + d;
        }
        return v;
    };
    const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 0 || m < 0 || d < 0) return {};
    return QDate(y, m, d);
}

QString plainNumber(double v) {
    if (!std::isfinite(v)) return {};
    // A whole number prints its digits alone, as the general path below ends up doing.
    if (std::abs(v) < 1e15 && v == std::floor(v)) return QString::number(qlonglong(v));
    // A figure of at most four places (a stored quantity, rate or amount)
    // prints every place it has, however many digits stand before them.
    if (std::abs(v) < 9e11) {
        const Currency c = Currency::fromDouble(v);
        if (c.toDouble() == v) return c.toString();
    }
    // Keeps 15 significant digits: 1234.56789 has four before the point, so 11 places are printed
    // and the zeros at the end are cut below.
    QString s = QString::number(
        v, 'f',
        std::abs(v) >= 1e15 ? 0 : 15 - std::max(0, int(std::floor(std::log10(std::abs(v) + 1e-300))) + 1));
    // Without this test a figure printed with no places would lose zeros that belong to its value.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative such as -1e-20 prints as a signed row of zeros, which the trimming reduces
    // to "-0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

} // namespace

// Gives ten-thousandths, rounded half away from zero, or 0 for a value that is not finite or does
// not fit. The double nearest 1.005 lies just below it, yet the result is 10050, so two places
// show 1.01.
qint64 toScaled(double v) {
    const double s = v * double(kScale);
    if (!std::isfinite(s) || std::abs(s) >= 9.2e18) return 0;
    // Up to 2^52 ten-thousandths the product is within half a unit of the
    // figure; beyond it the double's decimal text is read instead.
    if (std::abs(s) < 4.5e15) return qint64(std::llround(s));
    try {
        return Currency::fromDouble(v).raw();
    } catch (const std::overflow_error&) {
        return 0;
    }
}

// For "#,##,##0.00" the commas of the whole part stand at 1 and 4 of 8 characters: the last group
// is 8 - 4 - 1 = 3, the groups before it 4 - 1 - 1 = 2, and there are two decimals.
NumberFormat parseNumberFormat(const QString& pattern) {
    NumberFormat f;
    // The figure runs from the first to the last digit mark; around it stand a prefix and a suffix.
    const int first = int(
        std::min(pattern.indexOf(QLatin1Char('#')) < 0 ? pattern.size() : pattern.indexOf(QLatin1Char('#')),
                 pattern.indexOf(QLatin1Char('0')) < 0 ? pattern.size() : pattern.indexOf(QLatin1Char('0'))));
    const int last =
        int(std::max(pattern.lastIndexOf(QLatin1Char('#')), pattern.lastIndexOf(QLatin1Char('0'))));
    // A pattern without a digit mark leaves valid false, which sends ValueFormat to its plain
    // output.
    if (first >= pattern.size() || last < 0) return f;
    const QString core = pattern.mid(first, last - first + 1);
    if (!core.contains(QLatin1Char('0')) && !core.contains(QLatin1Char('#'))) return f;
    f.prefix = pattern.left(first);
    f.suffix = pattern.mid(last + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? core : core.left(dot);
    if (dot >= 0)
        for (QChar c : core.mid(dot + 1))
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) ++f.decimals;
    const int lastComma = intPart.lastIndexOf(QLatin1Char(','));
    if (lastComma >= 0) {
        f.group = int(intPart.size()) - lastComma - 1;
        const int prevComma = intPart.lastIndexOf(QLatin1Char(','), lastComma - 1);
        if (prevComma >= 0 && lastComma > 0) f.secondaryGroup = lastComma - prevComma - 1;
        // A comma with no digit mark after it gives no size, so groups of three are used.
        if (f.group <= 0) f.group = 3;
    }
    f.valid = true;
    return f;
}

bool isDateFormat(const QString& pattern) {
    // A digit mark decides for a number, even if the text around it holds a d, M or y.
    if (pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#'))) return false;
    return pattern.contains(QLatin1Char('d')) || pattern.contains(QLatin1Char('M')) ||
           pattern.contains(QLatin1Char('y'));
}

QString formatScaled(qint64 scaled, const NumberFormat& f) {
    const bool negative = scaled < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    quint64 a = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    const int d = std::clamp(f.decimals, 0, 4);
    const quint64 div = quint64(kPow10[4 - d]);
    // With two decimals div is 100: 12350 gives q = 123 and a rest of 50, which rounds up to 124
    // and shows as 1.24.
    quint64 q = a / div;
    if ((a % div) * 2 >= div && div > 1) ++q; // half away from zero
    const quint64 unit = quint64(kPow10[d]);
    if (f.decimals <= 16 && f.group >= 0 && f.secondaryGroup >= 0) {
        // Written backwards into one buffer: at most 20 digits, their commas, 16 decimals, a sign.
        char buf[80];
        char* const end = buf + sizeof buf;
        char* p = end;
        // The scaled value holds four places, so further decimals are zeros; they come first
        // because the buffer fills from its end.
        for (int extra = d; extra < f.decimals; ++extra)
            *--p = '0';
        if (d > 0) {
            quint64 frac = q % unit;
            for (int i = 0; i < d; ++i, frac /= 10)
                *--p = char('0' + frac % 10);
            *--p = '.';
        }
        quint64 whole = q / unit;
        int inGroup = 0, step = f.group;
        do {
            // The comma is written only when another digit follows, so none can lead the figure.
            // After the first comma the secondary size applies.
            if (step > 0 && inGroup == step) {
                *--p = ',';
                inGroup = 0;
                step = f.secondaryGroup > 0 ? f.secondaryGroup : f.group;
            }
            *--p = char('0' + whole % 10);
            whole /= 10;
            ++inGroup;
        } while (whole);
        // A negative that rounds to zero shows no sign: -40 with two decimals gives "0.00".
        if (negative && q != 0) *--p = '-';
        const QLatin1String figure(p, end - p);
        if (f.prefix.isEmpty() && f.suffix.isEmpty()) return QString(figure);
        return f.prefix + figure + f.suffix;
    }
    QString digits = QString::number(q / unit);
    QString out = grouped(digits, f);
    if (d > 0) out += QLatin1Char('.') + QString::number(q % unit).rightJustified(d, QLatin1Char('0'));
    for (int extra = d; extra < f.decimals; ++extra)
        out += QLatin1Char('0');
    if (negative && q != 0) out.prepend(QLatin1Char('-'));
    return f.prefix + out + f.suffix;
}

ValueFormat::ValueFormat(const QString& pattern, bool blankWhenZero)
    : m_pattern(pattern), m_num(parseNumberFormat(pattern)), m_date(isDateFormat(pattern)),
      m_blankWhenZero(blankWhenZero) {}

QString ValueFormat::number(double v) const {
    if (!std::isfinite(v)) return {};
    // Blank depends on the four-place value, not on the shown one: 0.00004 is blank, while 0.004
    // under "0.00" still shows "0.00".
    if (m_blankWhenZero && toScaled(v) == 0) return {};
    if (!m_num.valid) return plainNumber(v);
    // Below 9e14 the scaled value stays under 9e18 and fits a qint64. More than four decimals
    // would be lost in scaling, so those formats print from the double.
    if (std::abs(v) < 9e14 && m_num.decimals <= 4) return formatScaled(toScaled(v), m_num);
    QString s = QString::number(std::abs(v), 'f', m_num.decimals);
    const int dot = s.indexOf(QLatin1Char('.'));
    QString out = grouped(dot < 0 ? s : s.left(dot), m_num) + (dot < 0 ? QString() : s.mid(dot));
    if (v < 0) out.prepend(QLatin1Char('-'));
    return m_num.prefix + out + m_num.suffix;
}

QString ValueFormat::scaled(qint64 s) const {
    if (m_blankWhenZero && s == 0) return {};
    if (!m_num.valid) return plainNumber(double(s) / double(kScale));
    return formatScaled(s, m_num);
}

QString ValueFormat::integer(qint64 n) const {
    if (m_blankWhenZero && n == 0) return {};
    if (!m_num.valid) return QString::number(n);
    // Scaling multiplies by 10000, so this bound keeps the product within qint64; larger counts
    // show their plain digits.
    if (std::abs(n) < 900000000000000LL) return formatScaled(n * kScale, m_num);
    return QString::number(n);
}

QString ValueFormat::operator()(const QVariant& v) const {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return number(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Without a number format an integer prints directly, not by way of a double, which is
        // exact only up to 2^53.
        return m_num.valid
                   ? number(double(v.toLongLong()))
                   : (m_blankWhenZero && v.toLongLong() == 0 ? QString() : QString::number(v.toLongLong()));
    case QMetaType::QDate:
        return m_date ? v.toDate().toString(m_pattern) : v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return m_date ? v.toDateTime().toString(m_pattern)
                      : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    QString s = v.toString();
    if (m_date) {
        // Writes to the mutable cache happen inside a const call, so one ValueFormat must not
        // serve two threads at once.
        if (s == m_lastDate && !m_lastDate.isEmpty()) return m_lastDateShown;
        const QDate d = isoDate(s);
        if (d.isValid()) {
            // Text with a time is parsed in full only if the pattern shows hours. This result
            // bypasses the cache; a time that cannot be read falls back to the date alone.
            if (s.size() > 10 &&
                (m_pattern.contains(QLatin1Char('h')) || m_pattern.contains(QLatin1Char('H')))) {
                const QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (dt.isValid()) return dt.toString(m_pattern);
            }
            m_lastDate = s;
            m_lastDateShown = d.toString(m_pattern);
            return m_lastDateShown;
        }
    } else if (m_num.valid) {
        // Figures kept as text still show as figures.
        bool ok = false;
        // Text that does not read as a number in full, such as "12 pcs", is returned unchanged,
        // with its spaces.
        const double d = s.trimmed().toDouble(&ok);
        if (ok) return number(d);
    }
    return s;
}

QString formatValue(const QVariant& v, const QString& format, bool blankWhenZero) {
    return ValueFormat(format, blankWhenZero)(v);
}

} // namespace report
