#pragma once
// Amounts in words on the Indian or the international scale, and text
// aligned in fixed-width fields for the plain-text printers.

#include "core/Currency.h"

#include <QString>

namespace mdlTextPrint {

constexpr int ModeIndian = 0;
constexpr int ModeInternational = 1;

constexpr int AlignLeft = 0;
constexpr int AlignRight = 1;
constexpr int AlignCenter = 2;

// "one lakh five thousand Rupees and fifty-five Paise": one blank between
// words; a tens word is joined to its units word by a hyphen and stands alone
// without one ("fifty Paise"). Any mode other than 0 or 1 gives "Conversion
// Value is incorrect".
QString GetAmtInWords(const Currency& amount, int mode = ModeIndian);

// Words of a text of decimal digits on the Indian scale (leading blank).
QString GetIndWords(const QString& digits);
// Words of a text of decimal digits in groups of three (Thousand, Million ...).
QString GetIntlWords(const QString& digits);
// The word of a number (1 to 19) at a digit place (1 units, 2 tens, 3 hundreds
// ...); a tens word ends in the hyphen that joins it to a units word.
QString GetTensWords(int number, int place);

// Text in a field of `width` columns: 0 left, 1 right, 2 centre. A longer text
// comes back whole. Another alignment shows a box and gives empty text.
QString PadText(int width, const QString& text, int alignment);
// The text cut to the width, or followed (PadLeftFill) / preceded
// (PadRightFill) by the fill text repeated up to the width.
QString PadLeftFill(int width, const QString& text, const QString& fill);
QString PadRightFill(int width, const QString& text, const QString& fill);
// Alignment for double-width printing, where one character takes two columns.
QString PadTextDbl(int width, const QString& text, int alignment);
// Each carriage return, with the character after it, becomes one blank.
QString StripCrLf(const QString& text);

} // namespace mdlTextPrint
