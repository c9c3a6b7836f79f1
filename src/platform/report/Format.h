#pragma once
// Values shown in a report: numbers by a format such as "0.00", "#,##0.00"
// (groups of three) or "#,##,##0.00" (Indian lakh grouping), rounded half
// away from zero on the decimal value; dates stored as yyyy-MM-dd text by a
// date format such as "dd-MM-yyyy".

#include <QString>
#include <QVariant>

namespace report {

// Money-like values are summed exactly at four decimal places.
constexpr qint64 kScale = 10000;
qint64 toScaled(double v);

struct NumberFormat {
    bool valid = false;
    int decimals = 0;
    int group = 0;          // size of the last group, 0 = no grouping
    int secondaryGroup = 0; // size of the groups before it
    QString prefix, suffix;
};
NumberFormat parseNumberFormat(const QString& pattern);
bool isDateFormat(const QString& pattern);

// Four-decimal scaled value shown with the format.
QString formatScaled(qint64 scaled, const NumberFormat& f);

// How an element shows its values, compiled once from its format text.
class ValueFormat {
public:
    ValueFormat() = default;
    ValueFormat(const QString& pattern, bool blankWhenZero);
    QString operator()(const QVariant& v) const;
    QString scaled(qint64 scaled) const; // a four-decimal total
    QString integer(qint64 n) const;     // a count

private:
    QString number(double v) const;
    QString m_pattern;
    NumberFormat m_num;
    bool m_date = false;
    bool m_blankWhenZero = false;
    // The last stored date shown: report rows come sorted, so dates repeat.
    mutable QString m_lastDate, m_lastDateShown;
};

// A value shown with a format given as text (compiled on each call).
QString formatValue(const QVariant& v, const QString& format, bool blankWhenZero = false);

} // namespace report
