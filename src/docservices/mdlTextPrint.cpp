/*
 * Spells amounts in words and pads text to fixed widths. GetAmtInWords splits an amount into
 * rupees and paise and passes their digits to GetIndWords or GetIntlWords; both build on
 * indianWords, which walks the digits and joins the words from GetTensWords and scaleWord. The
 * pieces carry spare blanks and joining hyphens on the way: indianWords removes the loose hyphens,
 * and GetAmtInWords reduces the blanks at the very end. The padding functions stand apart from
 * this and count QChars, not printed glyphs.
 */
#include "docservices/mdlTextPrint.h"

#include "platform/ui/MsgBox.h"

namespace mdlTextPrint {

namespace {

// A zero or negative count gives empty text, so callers can pass width minus length without
// checking for a text that is too long.
QString blanks(qsizetype n) {
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString repeated(const QString& fill, qsizetype n) {
    return n > 0 ? fill.repeated(n) : QString();
}

// Places count from the right, starting at 1. Place 2 is the tens of the last group, and 5, 7, 9,
// 11 and 13 are the tens of the thousands, lakhs, crores, arabs and kharabs. Place 3 holds a
// hundreds digit of its own, hence the step from 2 to 5.
bool isTensPlace(int place) {
    return place == 2 || place == 5 || place == 7 || place == 9 || place == 11 || place == 13;
}

// The scale word belongs to the units place of its group, so the tens places give empty text, as
// does place 1.
QString scaleWord(int place) {
    switch (place) {
    case 3:
        return QStringLiteral(" hundred ");
    case 4:
        return QStringLiteral(" thousand ");
    case 6:
        return QStringLiteral(" lakh ");
    case 8:
        return QStringLiteral(" crore ");
    case 10:
        return QStringLiteral(" arab ");
    case 12:
        return QStringLiteral(" kharab ");
    default:
        return {};
    }
}

// A tens word with no units word after it loses its hyphen ("fifty",
// "twenty thousand").
QString withoutLooseHyphens(const QString& words) {
    QString out = words;
    // After a removal the position stays, because the next character has moved into it. "twenty-
    // thousand" becomes "twenty thousand", while "fifty-five" keeps its hyphen.
    for (qsizetype at = out.indexOf(QLatin1Char('-')); at >= 0; at = out.indexOf(QLatin1Char('-'), at)) {
        if (at + 1 >= out.size() || out.at(at + 1) == QLatin1Char(' '))
            out.remove(at, 1);
        else
            ++at;
    }
    return out;
}

// Words of at most 13 digits.
QString indianWords(const QString& digits) {
    // Goes from the highest digit down. "105000" gives " one lakh " for the 1 at place 6, nothing
    // for the 0 at place 5, " five thousand " for the 5 at place 4, and nothing for the last three
    // zeros. Double blanks may remain for the caller to reduce.
    QString result;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        int place = n - i;
        const int d = digits.at(i).digitValue();
        if (d == 0) {
            // A group whose tens digit carried a word keeps its scale word.
            if ((place == 4 || place == 6 || place == 8 || place == 10 || place == 12) && i > 0) {
                // In "20000" the 2 has left "twenty-" and the zero after it must still add "
                // thousand ". In "100000" the digit before place 4 is 0, so no thousand is added.
                // A tens digit of 1 does not get here, as it has already taken its units digit
                // with it.
                const int tens = digits.at(i - 1).digitValue();
                if (tens >= 2 && tens <= 9) result += scaleWord(place);
            }
            continue;
        }
        QString word;
        // A 1 in a tens place is read together with the next digit. For "15000", GetTensWords gets
        // 15 with the tens place 5, then i and place move on by one so that the scale word is that
        // of place 4: "fifteen thousand".
        if (d == 1 && isTensPlace(place) && i + 1 < n) {
            word = GetTensWords(10 + digits.at(i + 1).digitValue(), place);
            ++i;
            --place;
        } else {
            word = GetTensWords(d, place);
        }
        if (word.isEmpty()) continue;
        // A tens word takes the units word after its hyphen ("fifty-five").
        const bool afterTens = result.endsWith(QLatin1Char('-'));
        if (!afterTens) result += QLatin1Char(' ');
        result += word;
        result += scaleWord(place);
    }
    return withoutLooseHyphens(result);
}

// Signs, commas and points are dropped without ending the number, so "1,250" and "12.50" both give
// "1250"; callers pass whole numbers.
QString digitsOnly(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c.isDigit()) d += c;
    return d;
}

} // namespace

// The place decides how the number is read: 5 gives "fifty-" at place 2 and "five" at place 3.
// Numbers 10 to 19 have words only at a tens place. A number without a word at its place gives
// empty text.
QString GetTensWords(int number, int place) {
    if (isTensPlace(place)) {
        switch (number) {
        case 2:
            return QStringLiteral("twenty-");
        case 3:
            return QStringLiteral("thirty-");
        case 4:
            return QStringLiteral("forty-");
        case 5:
            return QStringLiteral("fifty-");
        case 6:
            return QStringLiteral("sixty-");
        case 7:
            return QStringLiteral("seventy-");
        case 8:
            return QStringLiteral("eighty-");
        case 9:
            return QStringLiteral("ninety-");
        case 10:
            return QStringLiteral("ten");
        case 11:
            return QStringLiteral("eleven");
        case 12:
            return QStringLiteral("twelve");
        case 13:
            return QStringLiteral("thirteen");
        case 14:
            return QStringLiteral("fourteen");
        case 15:
            return QStringLiteral("fifteen");
        case 16:
            return QStringLiteral("sixteen");
        case 17:
            return QStringLiteral("seventeen");
        case 18:
            return QStringLiteral("eighteen");
        case 19:
            return QStringLiteral("nineteen");
        default:
            return {};
        }
    }
    switch (number) {
    case 1:
        return QStringLiteral("one");
    case 2:
        return QStringLiteral("two");
    case 3:
        return QStringLiteral("three");
    case 4:
        return QStringLiteral("four");
    case 5:
        return QStringLiteral("five");
    case 6:
        return QStringLiteral("six");
    case 7:
        return QStringLiteral("seven");
    case 8:
        return QStringLiteral("eight");
    case 9:
        return QStringLiteral("nine");
    default:
        return {};
    }
}

QString GetIndWords(const QString& text) {
    QString digits = digitsOnly(text);
    // Beyond thirteen digits the kharabs are counted in words of their own.
    if (digits.size() > 13) {
        // The last 11 digits are all that lies below one kharab, which starts at place 12. For
        // "123400000000000" the high part is "1234" and the result reads "one thousand two hundred
        // thirty-four kharab". Each further call works on 11 digits fewer, so the recursion ends.
        const QString high = digits.left(digits.size() - 11);
        const QString low = digits.right(11);
        QString highWords = GetIndWords(high);
        // Leading digits that are all zero give no words, and then no kharab may be added.
        if (highWords.isEmpty()) return indianWords(low);
        return highWords + scaleWord(12) + indianWords(low);
    }
    return indianWords(digits);
}

QString GetIntlWords(const QString& text) {
    static const char* const groupWords[] = {"",           " Thousand ",    " Million ",     " Billion ",
                                             " Trillion ", " Quadrillion ", " Quintillion ", " Sixtillion "};
    const QString digits = digitsOnly(text);
    QString result;
    int group = 0;
    // Groups are cut from the right and each is put in front of the result: "1234567" yields 567,
    // then 234 Thousand, then 1 Million. Three digits use only places 1 to 3, where both scales
    // agree, so indianWords serves here too.
    for (qsizetype end = digits.size(); end > 0; end -= 3, ++group) {
        const qsizetype start = qMax<qsizetype>(0, end - 3);
        const QString words = indianWords(digits.mid(start, end - start));
        // A group of zeros drops its scale word as well, so "1000000" does not mention Thousand.
        if (words.isEmpty()) continue;
        // The test keeps the index inside the table. Rupees from GetAmtInWords have at most 20
        // digits, which makes seven groups.
        const QString word = group < 8 ? QString::fromLatin1(groupWords[group]) : QString();
        result = words + word + result;
    }
    return result;
}

QString GetAmtInWords(const Currency& amount, int mode) {
    if (mode != ModeIndian && mode != ModeInternational)
        return QStringLiteral("Conversion Value is incorrect");
    // For a negative amount, 1 is added before the sign is turned and once more as unsigned,
    // because the lowest qint64 has no positive counterpart.
    const qint64 raw = amount.raw();
    // The magnitude of the most negative raw value does not fit; it is far
    // beyond every amount a document holds, so it is read as one unit less.
    const quint64 mag = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    const quint64 rupees = mag / quint64(Currency::Scale);
    const qint64 fraction = qint64(mag % quint64(Currency::Scale));
    // Only the fraction is rounded, and halves go to the even paisa: 0.125 gives 12 and 0.135
    // gives 14.
    const qint64 paise = Currency::fromRaw(fraction).roundHalfEven(2).raw() / 100; // 0 .. 100

    const QString rupeeDigits = QString::number(rupees);
    // Both modes take the paise from GetIndWords, since the scales agree below a hundred. Five
    // paise go in as "05", where the zero adds no word.
    const QString paiseWords = (paise > 0 && paise < 100)
                                   ? GetIndWords(QStringLiteral("%1").arg(paise, 2, 10, QLatin1Char('0')))
                                   : QString();
    QString result;
    if (mode == ModeIndian) {
        const QString rupeeWords = GetIndWords(rupeeDigits);
        if (paiseWords.isEmpty())
            result = rupeeWords + QStringLiteral(" Rupees");
        else if (!rupeeWords.isEmpty())
            result = rupeeWords + QStringLiteral(" Rupees and ") + paiseWords + QStringLiteral(" Paise");
        else
            result = paiseWords + QStringLiteral(" Paise");
    } else {
        // This mode names no currency: 1234.50 reads "one Thousand two hundred thirty-four and
        // fifty".
        const QString rupeeWords = GetIntlWords(rupeeDigits);
        if (paiseWords.isEmpty())
            result = rupeeWords;
        else if (!rupeeWords.isEmpty())
            result = rupeeWords + QStringLiteral(" and ") + paiseWords;
        else
            result = paiseWords;
    }
    if (raw < 0) result = QStringLiteral("Negative ") + result;
    // The words print as a sentence: one blank between words, none around them.
    return result.simplified();
}

namespace {
void alignmentError() {
    ui::MsgBox(QStringLiteral("Alignment value is wrong 0=Left , 1=Right , 2=Center"), ui::mb::Critical,
               QStringLiteral("Error"));
}
} // namespace

QString PadText(int width, const QString& text, int alignment) {
    // Negative when the text is longer than the field; blanks then adds nothing and the text comes
    // back whole.
    const qsizetype n = width - text.size();
    switch (alignment) {
    case AlignLeft:
        return text + blanks(n);
    case AlignRight:
        return blanks(n) + text;
    case AlignCenter: {
        // Both sides get the same number of blanks: a text of 4 in a width of 10 gets 3 and 3.
        const qsizetype m = n > 0 ? n / 2 : 0;
        return blanks(m) + text + blanks(m);
    }
    default:
        alignmentError();
        return {};
    }
}

QString PadLeftFill(int width, const QString& text, const QString& fill) {
    // left() returns the whole text for a negative count, so a negative width is raised to 0
    // first.
    if (text.size() > width) return text.left(qMax(0, width));
    return text + repeated(fill, width - text.size());
}

// The fill goes in front, but a text that is too long is cut at its end, just as in PadLeftFill.
QString PadRightFill(int width, const QString& text, const QString& fill) {
    if (text.size() > width) return text.left(qMax(0, width));
    return repeated(fill, width - text.size()) + text;
}

QString PadTextDbl(int width, const QString& text, int alignment) {
    // Checked before the padding because the switch below treats whatever is not left or right as
    // centre.
    if (alignment != AlignLeft && alignment != AlignRight && alignment != AlignCenter) {
        alignmentError();
        return {};
    }
    QString t = text;
    // The blank that makes the length even goes to the side that is padded: behind for left, in
    // front for right and centre.
    if (t.size() % 2 == 1) t = alignment == AlignLeft ? t + QLatin1Char(' ') : QLatin1Char(' ') + t;
    // Works in pairs of characters. With width 20, a text of 9 is made 10, c is 5 and n is 15, so
    // 30 blanks are added and the result has 40 characters, twice the width.
    const qsizetype c = (t.size() + 1) / 2;
    const qsizetype n = width - c;
    switch (alignment) {
    case AlignLeft:
        return t + blanks(2 * n);
    case AlignRight:
        return blanks(2 * n) + t;
    default:
        return blanks(n) + t + blanks(n);
    }
}

QString StripCrLf(const QString& text) {
    QString out;
    out.reserve(text.size());
    // "a", CR, LF, "b" becomes "a b". The character after the CR is dropped whatever it is, while
    // a line feed without a CR before it stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r')) {
            out += QLatin1Char(' ');
            ++i; // the character after it goes too
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace mdlTextPrint
