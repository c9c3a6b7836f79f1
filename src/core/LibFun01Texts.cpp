// Small text routines: fitting a text to a width, digits in words.

#include "core/LibFun01.h"

namespace LibFun01 {

int EmptyLibFn(const QVariant&) {
    return 0;
}

QString FitText(const QString& text, int width, const QString& side) {
    const int w = qMax(0, width);
    const QString s = side.toUpper();
    if (s != QLatin1String("L") && s != QLatin1String("R")) return {};
    if (text.size() >= w) return text.left(w);
    const QString blanks(w - text.size(), QLatin1Char(' '));
    return s == QLatin1String("L") ? text + blanks : blanks + text;
}

int SplitNumParts(double number) {
    // The parts are formed and not used; kept so that callers compile alike.
    const QString all = decimal::shortest(number);
    const QString whole = all.section(QLatin1Char('.'), 0, 0);
    const QString fraction = all.section(QLatin1Char('.'), 1);
    Q_UNUSED(whole)
    Q_UNUSED(fraction)
    return 0;
}

QString DigitsInWords(double number) {
    static const char* const names[] = {"Zero", "One", "Two",   "Three", "Four",
                                        "Five", "Six", "Seven", "Eight", "Nine"};
    QString out = QStringLiteral("**");
    for (QChar c : decimal::shortest(number)) {
        if (c >= u'0' && c <= u'9')
            out += QLatin1Char(' ') + QLatin1String(names[c.unicode() - '0']);
        else if (c == u'.')
            out += QStringLiteral(" Point");
    }
    return out + QStringLiteral(" **");
}

} // namespace LibFun01
