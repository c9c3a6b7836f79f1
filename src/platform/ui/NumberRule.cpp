/*
 * Checks typed text against a NumberRule and words the refusal. The factories build a rule,
 * checkNumber compares the text with it in integer ten-thousandths and returns the first fault it
 * meets, numberFaultText turns that fault into a sentence, and acceptNumber joins the two and
 * shows the box. No floating point takes part, so a limit is met exactly.
 */
#include "platform/ui/NumberRule.h"

#include "platform/ui/MsgBox.h"

#include <algorithm>

namespace ui {

namespace {

// Only the ASCII digits count: checkNumber gets a digit's value by subtracting '0', which would go
// wrong for the other digits Unicode has.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString unitsText(qint64 units) {
    QString s = QString::number(units / NumberRule::UnitsPerWhole);
    const qint64 frac = units % NumberRule::UnitsPerWhole;
    if (frac != 0) {
        // Padding to four places keeps the zeros after the point: 10050 units leave 50, which
        // becomes "0050" and then "005", so the text is "1.005".
        QString f = QStringLiteral("%1").arg(frac, NumberRule::MaxDecimals, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return s;
}

QString allowedCharacters(const NumberRule& rule) {
    if (rule.decimals > 0 && rule.negative)
        return QStringLiteral("digits, one decimal point and a leading minus sign");
    if (rule.decimals > 0) return QStringLiteral("digits and one decimal point");
    if (rule.negative) return QStringLiteral("digits and a leading minus sign");
    return QStringLiteral("digits");
}

} // namespace

NumberRule NumberRule::wholeNumber(qint64 max) {
    NumberRule r;
    r.decimals = 0;
    r.negative = false;
    // Comparing with the divided limit first keeps the multiplication from overflowing; a negative
    // max becomes 0, so zero is the only number that passes.
    r.maxUnits =
        max >= MoneyMaxUnits / UnitsPerWhole ? MoneyMaxUnits : std::max<qint64>(max, 0) * UnitsPerWhole;
    return r;
}

NumberRule NumberRule::decimal(int decimals, bool negative) {
    NumberRule r;
    // checkNumber divides its scale by ten for each place, so a fifth place would count as
    // nothing.
    r.decimals = std::clamp(decimals, 0, MaxDecimals);
    r.negative = negative;
    return r;
}

NumberRule NumberRule::quantity() {
    NumberRule r = decimal();
    r.maxUnits = QuantityMaxWhole * UnitsPerWhole;
    return r;
}

NumberFault checkNumber(QStringView text, const NumberRule& rule, bool partial) {
    if (text.isEmpty()) return NumberFault::None;
    bool minus = false;
    qsizetype point = -1;
    int digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            ++digits;
        } else if (c == QLatin1Char('-') && i == 0) {
            minus = true;
        } else if (c == QLatin1Char('.') && point < 0) {
            point = i;
        } else {
            return NumberFault::NotNumber;
        }
    }
    if (!partial && digits == 0) return NumberFault::NotNumber;
    // The characters are judged before the sign, so "-x" is reported as NotNumber even where
    // negatives are not allowed.
    if (minus && !rule.negative) return NumberFault::Negative;

    const qsizetype start = minus ? 1 : 0;
    const qsizetype intEnd = point < 0 ? text.size() : point;
    const QStringView whole = text.mid(start, intEnd - start);
    const QStringView frac = point < 0 ? QStringView() : text.mid(point + 1);
    // A whole-number rule refuses the point itself, so "12." fails there even while partial. With
    // two places allowed, "1.250" fails although its last zero adds nothing.
    if (point >= 0 && (rule.decimals == 0 || frac.size() > rule.decimals)) return NumberFault::Decimals;

    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == QLatin1Char('0'))
        ++lead;
    const QStringView significant = whole.mid(lead);
    // More than 15 whole digits is beyond any limit (the money range has 15).
    if (significant.size() > 15) return NumberFault::TooLarge;
    // 15 digits of ten-thousandths stay below 2^64.
    quint64 units = 0;
    for (QChar c : significant)
        units = units * 10 + (c.unicode() - '0');
    units *= NumberRule::UnitsPerWhole;
    quint64 scale = NumberRule::UnitsPerWhole;
    // Each place is worth a tenth of the one before: ".25" adds 2 * 1000 and 5 * 100, which is
    // 2500 units.
    for (QChar c : frac) {
        scale /= 10;
        units += (c.unicode() - '0') * scale;
    }
    if (units > quint64(std::max<qint64>(rule.maxUnits, 0))) return NumberFault::TooLarge;
    return NumberFault::None;
}

QString numberFaultText(NumberFault fault, const NumberRule& rule, const QString& text) {
    const QString quoted = QLatin1Char('"') + text + QLatin1Char('"');
    switch (fault) {
    case NumberFault::None:
        break;
    case NumberFault::NotNumber:
        // Both values go in with one arg call, so a "%2" in the typed text stays as typed.
        return QStringLiteral("%1 is not a number. Only %2 are allowed.")
            .arg(quoted, allowedCharacters(rule));
    case NumberFault::Negative:
        return QStringLiteral("%1 is not accepted: a negative number is not allowed here.").arg(quoted);
    case NumberFault::Decimals:
        if (rule.decimals == 0)
            return QStringLiteral("%1 is not accepted: only whole numbers are allowed here.").arg(quoted);
        // The calls can be chained because text with this fault holds only digits, a point and a
        // minus, so no place marker. One place reads "1 decimal place is", two read "2 decimal
        // places are".
        return QStringLiteral("%1 is not accepted: at most %2 decimal place%3 allowed here.")
            .arg(quoted)
            .arg(rule.decimals)
            .arg(rule.decimals == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    case NumberFault::TooLarge: {
        const QString max = unitsText(rule.maxUnits);
        if (rule.negative)
            return QStringLiteral("%1 is not accepted: the number must lie between -%2 and %2.")
                .arg(quoted, max);
        return QStringLiteral("%1 is not accepted: the number must not be greater than %2.").arg(quoted, max);
    }
    }
    return {};
}

QString numberFaultTitle() {
    return QStringLiteral("Invalid Number");
}

bool acceptNumber(const QString& text, const NumberRule& rule, bool partial) {
    const NumberFault fault = checkNumber(text, rule, partial);
    if (fault == NumberFault::None) return true;
    MsgBox(numberFaultText(fault, rule, text), mb::Exclamation, numberFaultTitle());
    return false;
}

} // namespace ui
