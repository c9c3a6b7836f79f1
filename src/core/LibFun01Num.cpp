/*
 * Formats numbers as text, rounds amounts to a step, converts quantities between units and checks
 * dates against the financial year. Formatting ends in one helper that hands back a value's own
 * text when it is no number. Rounding is done in Currency, so that steps divide exactly; the
 * overloads taking double convert on the way in and out and turn an exception into a box and a
 * fallback value. RoundAmt finds the step and leaves the fraction to RoundFrac, and RatePerUnit
 * relies on ConvertQty. The year checks read the global year limits, which must be set beforehand.
 */
#include "core/LibFun01.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"

#include <QHash>
#include <QQueue>
#include <QSet>

#include <cmath>
#include <optional>

namespace LibFun01 {

namespace {

// The decimal text of a numeric value; nullopt when the value is no number.
std::optional<QString> decimalText(const QVariant& v) {
    const int t = v.typeId();
    if (decimal::isFloatType(t)) {
        const double d = v.toDouble();
        // Infinity and NaN have no decimal text, so they count as no number and the caller shows
        // them as they are.
        if (!std::isfinite(d)) return std::nullopt;
        return decimal::shortest(d);
    }
    // Unsigned 64-bit values are read as unsigned, because the larger ones would turn negative in
    // a signed type.
    if (t == QMetaType::ULongLong || t == QMetaType::ULong) return QString::number(v.toULongLong());
    if (decimal::isWholeType(t)) return QString::number(v.toLongLong());
    if (t == qMetaTypeId<Currency>()) return v.value<Currency>().toString();
    // Any other type is judged by its text, so a string "12.5" is formatted like a number while
    // "abc" is not.
    const QString s = v.toString();
    if (decimal::isNumber(s)) return s;
    return std::nullopt;
}

QString formatFixed(const QVariant& value, int decimals, bool pointAlways) {
    if (value.isNull() || !value.isValid()) return {};
    // A boolean keeps its text "true" or "false" and is not formatted as a number.
    if (value.typeId() == QMetaType::Bool) return value.toString();
    const QString asText = value.toString();
    const int t = value.typeId();
    // The test for empty text leaves out the numeric types, since a Currency inside a QVariant
    // need not have a text conversion and would otherwise come out blank.
    if (!decimal::isWholeType(t) && !decimal::isFloatType(t) && t != qMetaTypeId<Currency>() &&
        asText.isEmpty())
        return {};
    const auto text = decimalText(value);
    if (!text) return asText;
    return decimal::fixed(*text, decimals, pointAlways).value_or(asText);
}

} // namespace

// A count of 0 or less means two decimals, so this routine cannot be asked for a whole number;
// FormatRate accepts 0.
QString FormatNum(const QVariant& value, int decimals) {
    return formatFixed(value, decimals <= 0 ? 2 : decimals, false);
}

QString FormatNum(const Currency& value, int decimals) {
    return FormatNum(QVariant::fromValue(value), decimals);
}

QString FormatNum(double value, int decimals) {
    return FormatNum(QVariant(value), decimals);
}

// Zero decimals are honoured here and a negative count is taken as 0, where FormatNum would turn
// both into 2.
QString FormatRate(const QVariant& value, int decimals) {
    return formatFixed(value, qMax(0, decimals), true);
}

// Method 1, also meant by 0, goes up to the next step, and method 2 goes to the nearest; any other
// method gives zero. Example: step 0.50 and fraction 0.73 give k = 1, down = 0.50, up = 1.00 and a
// remainder of 0.23. Method 1 returns 1.00; method 2 compares 0.46 with 0.50 and returns 0.50.
Currency RoundFrac(const Currency& step, const Currency& fraction, int method) {
    if (method == 0) method = 1;
    if (method != 1 && method != 2) return {};
    if (step.raw() <= 0) return fraction; // no step to round to
    // Whole steps in the fraction, exactly.
    qint64 k = fraction.raw() / step.raw();
    // Integer division cuts towards zero, so a negative fraction with a remainder needs one step
    // less to land below it: -0.30 with step 0.50 gives k = -1, between -0.50 and 0.
    if (fraction.raw() % step.raw() != 0 && fraction.raw() < 0) --k;
    // The fraction lies between zero and one step here. It is tested unrounded, so under method 1
    // any amount above zero gives a whole step.
    if (k == 0) {
        if (method == 1) return fraction.isZero() ? Currency() : step;
        return 2 * fraction.raw() < step.raw() ? Currency() : step;
    }
    const Currency down = Currency::fromWhole(k) * step;
    const Currency up = Currency::fromWhole(k + 1) * step;
    // Noise below one paisa does not count.
    const Currency remainder = (fraction - down).round(2);
    if (method == 1) return remainder.isZero() ? down : up;
    // Doubling the remainder avoids halving the step, which could lose a digit; an exact half goes
    // up.
    return 2 * remainder.raw() < step.raw() ? down : up;
}

double RoundFrac(double step, double fraction, int method) {
    try {
        return RoundFrac(Currency::fromDouble(step), Currency::fromDouble(fraction), method).toDouble();
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(LibFun01.RoundFrac) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return 0;
    }
}

// A stepCode of -1 takes the step and method from the company's setting; any other value is itself
// the step code, used with method 0, which RoundFrac treats as rounding up. The amount comes back
// unchanged when no usable step is found.
Currency RoundAmt(db::Connection& cnSys, int newId, const Currency& amount, int stepCode) {
    QString code;
    int method = 0;
    if (stepCode == -1) {
        // "#" marks that the company row exists even when its setting is empty.
        const QString res1 =
            GetFieldVal(cnSys,
                        QStringLiteral("SELECT '#' || coalesce(NewRes1, '') FROM NewMst WHERE NewId = ?"),
                        {newId})
                .toString();
        // Without the mark there is no company row, and the amount is returned without a message.
        if (res1.isEmpty()) return amount;
        // The added "#" shifts the text by one, so index 4 is the fourth character of NewRes1 and
        // index 5 the fifth. A setting of "abc52" gives step code 5 and method 2.
        code = res1.mid(4, 1);
        if (code.isEmpty()) {
            ui::MsgBox(QStringLiteral("Rounding value is not given in database"), ui::mb::OKOnly);
            return amount;
        }
        method = int(Val(res1.mid(5, 1)));
    } else {
        code = QString::number(stepCode);
    }
    // The steps are raw Currency units, as fromRaw expects below, and not decimal amounts.
    static const QHash<QString, qint64> steps = {{QStringLiteral("1"), 500},  {QStringLiteral("2"), 1000},
                                                 {QStringLiteral("3"), 2000}, {QStringLiteral("4"), 2500},
                                                 {QStringLiteral("5"), 5000}, {QStringLiteral("6"), 10000}};
    // Code 0 means no rounding and is tested before the table, which does not hold it and would
    // lead to the box.
    if (code == QLatin1String("0")) return amount;
    const auto it = steps.constFind(code);
    if (it == steps.constEnd()) {
        ui::MsgBox(QStringLiteral("Rounding value is not given properly"), ui::mb::OKOnly);
        return amount;
    }
    // The floor keeps the fraction from being negative even for negative amounts: -2.30 splits
    // into -3 and 0.70, and rounding 0.70 up by steps of 0.50 gives 1.00, so the result is -2.00.
    const Currency whole = amount.floor();
    return whole + RoundFrac(Currency::fromRaw(*it), amount - whole, method);
}

// A failed conversion or query returns the amount unrounded, so the caller still has a usable
// figure.
double RoundAmt(db::Connection& cnSys, int newId, double amount, int stepCode) {
    try {
        return RoundAmt(cnSys, newId, Currency::fromDouble(amount), stepCode).toDouble();
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(LibFun01.RoundAmt) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return amount;
    }
}

bool IsNoStockDoc(int docId) {
    static const QSet<int> kinds = {3,   4,   9,   10,  72,  73,  78,  79,  88,  89,  94,  95,  125,
                                    126, 127, 128, 129, 130, 131, 132, 133, 149, 152, 153, 156, 157,
                                    158, 159, 166, 167, 168, 169, 171, 172, 173, 177, 178};
    return kinds.contains(docId);
}

// The year matters for February alone; a month outside 1 to 12 gives 0.
int DaysInMonth(int month, int year) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return QDate::isLeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

// A unit of 0 stands for the product's PrdUnit1Id. Example: with rows 1 to 2 by 12 and 3 to 2 by
// 4, going from 1 to 3 multiplies by 12 and divides by 4, so 5 becomes 15. When no chain of rows
// joins the units, or on an error, a box appears and the quantity comes back unconverted.
double ConvertQty(db::Connection& cnMaster, int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit,
                  double qty) {
    try {
        if (fromUnit == 0 || toUnit == 0) {
            const qint32 base = qint32(Val(
                cnMaster.scalar(QStringLiteral("SELECT PrdUnit1Id FROM PrdMst WHERE PrdId = ?"), {prdId})));
            if (fromUnit == 0) fromUnit = base;
            if (toUnit == 0) toUnit = base;
        }
        if (fromUnit == toUnit) return qty;

        struct Edge {
            qint32 to;
            long double factor;
            bool divide;
        };
        // Each usable row is entered in both maps, so one stored direction serves conversions both
        // ways.
        QHash<qint32, QList<Edge>> onward, backward;
        db::Recordset rs = cnMaster.query(QStringLiteral("SELECT FrUnitId, ToUnitId, Factor FROM UnitCnv "
                                                         "WHERE NewId = ? AND PrdId = ? ORDER BY rowid"),
                                          {newId, prdId});
        for (; !rs.eof(); rs.next()) {
            const qint32 fr = qint32(Val(rs.value(0))), to = qint32(Val(rs.value(1)));
            const long double f = Val(rs.value(2));
            if (f == 0) continue; // a zero factor converts nothing
            onward[fr].append({to, f, false});
            backward[to].append({fr, f, true});
        }
        // Breadth first from the from-unit: a row straight to the target first,
        // then onward rows (multiplying), then rows pointing back (dividing);
        // each unit is visited once, so a circle of rows cannot loop.
        QHash<qint32, long double> reached{{fromUnit, 1.0L}};
        QQueue<qint32> queue;
        queue.enqueue(fromUnit);
        while (!queue.isEmpty()) {
            const qint32 u = queue.dequeue();
            const long double at = reached.value(u);
            QList<Edge> edges;
            for (const Edge& e : onward.value(u))
                if (e.to == toUnit)
                    edges.prepend(e);
                else
                    edges.append(e);
            for (const Edge& e : backward.value(u))
                edges.append(e);
            for (const Edge& e : edges) {
                // The first path to reach a unit fixes its factor; a later path is ignored even if
                // its rows would give another figure.
                if (reached.contains(e.to)) continue;
                const long double f = e.divide ? at / e.factor : at * e.factor;
                if (e.to == toUnit) {
                    const long double result = (long double)qty * f;
                    // Rounding to six decimals through decimal text removes the noise of the
                    // binary divisions: 10 divided by 3 gives 3.333333.
                    return decimal::fixed(decimal::shortest(double(result)), 6)
                        .value_or(QString())
                        .toDouble();
                }
                reached.insert(e.to, f);
                queue.enqueue(e.to);
            }
        }
        ui::MsgBox(QStringLiteral("Quantity coversion not found for selected Unit."), ui::mb::Critical,
                   QStringLiteral("Message"));
        return qty;
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(LibFun01.ConvertQty) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return qty;
    }
}

double ConvertQty(int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit, double qty) {
    return ConvertQty(Globals::cnMaster, newId, prdId, fromUnit, toUnit, qty);
}

// For differing units the amount is divided by the converted quantity: 240 for 2 boxes of 12 is
// 240 / 24 = 10 a piece.
double RatePerUnit(db::Connection& cnMaster, int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit,
                   double qty, double amount) {
    if (fromUnit == toUnit) return amount;
    const double converted = ConvertQty(cnMaster, newId, prdId, fromUnit, toUnit, qty);
    // A converted quantity of zero would mean dividing by zero, so the rate is given as 0.
    if (converted == 0) return 0;
    try {
        // Passing through Currency cuts the quotient to the decimals an amount can hold; a
        // quotient it cannot take ends in the box and 0.
        return Currency::fromDouble(double((long double)amount / converted)).toDouble();
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(LibFun01.RatePerUnit) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return 0;
    }
}

double RatePerUnit(int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit, double qty, double amount) {
    return RatePerUnit(Globals::cnMaster, newId, prdId, fromUnit, toUnit, qty, amount);
}

// The account id comes first in the parameters and the group types after it, in the order of the
// marks. An empty list returns false without a query.
bool IsActOfGrpType(db::Connection& cn, qint32 actId, const QStringList& groupTypes) {
    if (groupTypes.isEmpty()) return false;
    QStringList marks;
    QVariantList params{actId};
    for (const QString& t : groupTypes) {
        marks << QStringLiteral("?");
        params << t;
    }
    const QVariant id =
        GetFieldVal(cn,
                    QStringLiteral("SELECT ActGrpMst.ActGrpId FROM ActMst, ActGrpMst "
                                   "WHERE ActMst.ActGrpId = ActGrpMst.ActGrpId AND ActMst.ActId = ? "
                                   "AND ActGrpMst.ActGrpType IN (") +
                        marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                    params);
    return Val(id) > 0;
}

// The limits come from the caller and not from the global year; both belong to the year. Qt orders
// an invalid date before valid ones, so it is replaced by `first`.
QDate FitDateInYear(const QDate& first, const QDate& last, const QDate& date) {
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    if (date < first) {
        ui::MsgBox(QStringLiteral("Date is ealier than the selected financial year. ") + first.toString(fmt) +
                       QStringLiteral(" will be assigned."),
                   ui::mb::Information, QStringLiteral("Validation message"));
        return first;
    }
    if (date > last) {
        ui::MsgBox(QStringLiteral("Date is after the selected financial year. ") + last.toString(fmt) +
                       QStringLiteral(" will be assigned."),
                   ui::mb::Information, QStringLiteral("Validation message"));
        return last;
    }
    return date;
}

bool IsDateInYear(const QDate& date) {
    return date.isValid() && date >= Globals::dtYearFrDt && date <= Globals::dtYearToDt;
}

// The year end replaces an invalid or outside date without any message, unlike FitDateInYear.
QDate DateOrYearEnd(const QDate& date) {
    return IsDateInYear(date) ? date : Globals::dtYearToDt;
}

bool ChkDateInYear(const QDate& date) {
    if (IsDateInYear(date)) return true;
    ui::MsgBox(QStringLiteral("Date is out of financial year"), ui::mb::Information,
               QStringLiteral("Validation Message"));
    return false;
}

} // namespace LibFun01
