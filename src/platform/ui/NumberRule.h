#pragma once
// What a number box or a number cell of the grid takes: digits, at most one
// decimal point where decimals are allowed, a leading minus where negatives
// are allowed, and no more than fits the stored column. Text that breaks the
// rule is refused as a whole, with a message; it is never trimmed, stripped
// or rounded into another number.

#include <QString>
#include <QStringView>

#include <limits>

namespace ui {

struct NumberRule {
    // Limits are counted in ten-thousandths, the unit of the money type.
    static constexpr qint64 UnitsPerWhole = 10000;
    static constexpr int MaxDecimals = 4;
    // Document and schedule numbers are stored in a 32-bit INTEGER column.
    static constexpr qint64 DocumentNumberMax = std::numeric_limits<qint32>::max();
    static constexpr qint64 MoneyMaxUnits = std::numeric_limits<qint64>::max();
    // Quantities are stored in REAL columns: up to 2^39 every figure of four
    // places comes back from the file as it was written.
    static constexpr qint64 QuantityMaxWhole = qint64(1) << 39;

    int decimals = MaxDecimals;      // places after the point; 0 takes whole numbers only
    bool negative = false;           // a leading minus is allowed
    qint64 maxUnits = MoneyMaxUnits; // largest magnitude, in ten-thousandths

    // Whole numbers from 0 to `max` (document numbers by default).
    static NumberRule wholeNumber(qint64 max = DocumentNumberMax);
    // Amounts and rates within the money range.
    static NumberRule decimal(int decimals = MaxDecimals, bool negative = false);
    // Quantities of four places, none above QuantityMaxWhole.
    static NumberRule quantity();

    friend bool operator==(const NumberRule&, const NumberRule&) = default;
};

enum class NumberFault {
    None,
    NotNumber, // a character other than digits, one point and a leading minus
    Negative,  // a minus where negatives are not allowed
    Decimals,  // more places than the rule keeps (or any, for whole numbers)
    TooLarge,  // beyond the rule's limit
};

// Checks `text` against the rule. Empty text always passes (no number). A
// `partial` text is one still being typed: "-", "." and "12." pass; a
// complete text needs at least one digit.
NumberFault checkNumber(QStringView text, const NumberRule& rule, bool partial);

// The message for a fault of `text`.
QString numberFaultText(NumberFault fault, const NumberRule& rule, const QString& text);
QString numberFaultTitle();

// Checks `text` and shows the message box when it fails; true when it passes.
bool acceptNumber(const QString& text, const NumberRule& rule, bool partial);

} // namespace ui
