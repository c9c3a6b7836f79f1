// Exact money, number formats, fraction rounding and the small text and
// kind routines of the shared library.

#include "core/Currency.h"
#include "core/LibFun01.h"
#include "core/LibFun03.h"
#include "core/LineFigures.h"
#include "core/QAUtil01.h"

#include "Prompts.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using LibFun01::FormatNum;
using LibFun01::FormatRate;

// Builds an amount from text, so the expected value never passes through a binary double. The
// result of fromString is dereferenced unchecked: pass only literals it accepts, because text it
// refuses, such as "abc", leaves nothing to dereference.
static Currency cur(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Qt Test runs each private slot as a test and pairs a slot with the table slot of the same name
// plus "_data". QFETCH finds a column by its name and needs the exact type given to addColumn, so
// a renamed column or a changed type has to be changed in both slots of the pair.
class TestNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The raw column counts units of 1/10000, the smallest step an amount can hold: 2.675 is 26750
    // units.
    void currencyReadsTheDecimalValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("raw");
        // The double nearest to 2.675 lies slightly below it, so cutting off its exact binary
        // value would lose a unit. Reading it as the decimal 2.675 gives 26750.
        QTest::newRow("2.675 is not 2.67499") << 2.675 << qint64(26750);
        QTest::newRow("1.005") << 1.005 << qint64(10050);
        QTest::newRow("0.1") << 0.1 << qint64(1000);
        // 1.00005 is 10000.5 units. A half goes away from zero, to 10001 here and to -10001 in the
        // negative row.
        QTest::newRow("fifth place rounds away") << 1.00005 << qint64(10001);
        QTest::newRow("negative fifth place") << -1.00005 << qint64(-10001);
        QTest::newRow("below half a unit") << 0.00004 << qint64(0);
        // Near 1.2e11 neighbouring doubles are about 0.000015 apart, so four decimal places can
        // still be told apart and have to survive.
        QTest::newRow("large") << 123456789012.3456 << qint64(1234567890123456);
        // The sum is the double 0.30000000000000004; the excess is far below half a unit and must
        // vanish.
        QTest::newRow("sum with a binary artefact") << 0.1 + 0.2 << qint64(3000);
        QTest::newRow("a third") << 1.0 / 3.0 << qint64(3333);
        QTest::newRow("four places") << -4281.2575 << qint64(-42812575);
        // This row and the next sit on either side of 1e11, so a change in how doubles are read at
        // that size shows up here.
        QTest::newRow("below the whole-number bound") << 99999999999.9999 << qint64(999999999999999);
        QTest::newRow("at the whole-number bound") << 100000000000.0 << qint64(1000000000000000);
    }
    void currencyReadsTheDecimalValue() {
        QFETCH(double, value);
        QFETCH(qint64, raw);
        // Compares raw units, not text, so no rounding for display can hide a difference of one
        // unit.
        QCOMPARE(Currency::fromDouble(value).raw(), raw);
    }

    // Whatever shortcut reads a double, it gives what the double's shortest
    // decimal text gives: amounts of up to four places, sums of them with
    // their binary artefacts, values between two units, near the bounds.
    void currencyReadsAsItsText() {
        // The fixed seed gives the same values on each run, so a failure can be repeated.
        QRandomGenerator rng(20261215);
        // The reference reading: the shortest digits that identify the double, parsed as decimal
        // text. Small values come out in exponent form, such as 1e-12, so this also relies on
        // fromString accepting exponents.
        auto byText = [](double v) {
            return Currency::fromString(QString::number(v, 'g', QLocale::FloatingPointShortest))->raw();
        };
        QList<double> values;
        for (int i = 0; i < 200000; ++i) {
            // Widened to 64 bits before the multiplication: 1999999999 x 7 does not fit in 32
            // bits. The units run from -700000000 to 13299999993, that is amounts from -70000 to
            // about 1.33 million.
            const qint64 units = qint64(rng.bounded(2000000000)) * (i % 7 + 1) - 700000000;
            const double amount = double(units) / 10000.0;
            // Adding a random number of hundredths, up to 999.99, in binary leaves the small
            // errors that real sums of money carry.
            const double sum = amount + double(rng.bounded(100000)) / 100.0;
            // Five shapes per round: a plain four-place amount, a sum, a product with more than
            // four places, an endless fraction, and a small value with nine places. The last three
            // often fall between two units, where the rounding decides.
            values << amount << sum << amount * 1.125 << sum / 3.0 << double(units) * 1e-9;
        }
        // Each edge value is tested with the doubles directly above and below it; 1e300 and -1e300
        // merely give nextafter its direction. At 0.00005, exactly half a unit as text, one step
        // down has to give 0 units and the value itself 1.
        for (double v : {99999999999.9999, 100000000000.0, 100000000000.0001, 99999999999.99995, 0.00005,
                         -0.00005, 0.00015, 2.67499999, 1.00005, 1e-12, -0.0})
            values << v << std::nextafter(v, 1e300) << std::nextafter(v, -1e300);
        // Stops at the first mismatch and prints it with 17 significant digits, enough to recover
        // the exact double. std::as_const keeps the loop from detaching the list.
        for (double v : std::as_const(values))
            if (Currency::fromDouble(v).raw() != byText(v)) QFAIL(qPrintable(QString::number(v, 'g', 17)));
    }

    // Operands and results are text, so the table states exact decimals and no double takes part
    // in the arithmetic.
    void currencyArithmetic_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QChar>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("0.1+0.2") << "0.1" << QChar(u'+') << "0.2"
                                 << "0.3";
        QTest::newRow("subtract to negative") << "1.5" << QChar(u'-') << "2.25"
                                              << "-0.75";
        QTest::newRow("times whole") << "2.675" << QChar(u'*') << "3"
                                     << "8.025";
        // The exact product is 1.52399025, which rounds to 1.5240; toString() without a place
        // count drops the trailing zero.
        QTest::newRow("product rounds to 4 places") << "1.2345" << QChar(u'*') << "1.2345"
                                                    << "1.524";
        // The exact product is 0.00005, half a unit, so it becomes one whole unit. The next row
        // requires the same distance from zero for the negative amount.
        QTest::newRow("half unit goes away from zero") << "0.0001" << QChar(u'*') << "0.5"
                                                       << "0.0001";
        QTest::newRow("negative half unit") << "-0.0001" << QChar(u'*') << "0.5"
                                            << "-0.0001";
        QTest::newRow("10/3") << "10" << QChar(u'/') << "3"
                              << "3.3333";
        QTest::newRow("2/3 rounds up") << "2" << QChar(u'/') << "3"
                                       << "0.6667";
        QTest::newRow("-2/3") << "-2" << QChar(u'/') << "3"
                              << "-0.6667";
        // In raw units this is 1234567891200 x 10000000, about 1.2e19, which is more than a signed
        // 64-bit integer holds although the result fits easily. The multiplication therefore needs
        // a wider intermediate value.
        QTest::newRow("large product") << "123456789.12" << QChar(u'*') << "1000"
                                       << "123456789120";
    }
    void currencyArithmetic() {
        QFETCH(QString, a);
        QFETCH(QChar, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Currency x = *Currency::fromString(a), y = *Currency::fromString(b);
        Currency r;
        switch (op.toLatin1()) {
        case '+':
            r = x + y;
            break;
        case '-':
            r = x - y;
            break;
        case '*':
            r = x * y;
            break;
        // An operator other than +, - and * is taken as division, so a new operator in the table
        // needs its own case here.
        default:
            r = x / y;
            break;
        }
        QCOMPARE(r.toString(), result);
    }

    // Sets the rounding rules side by side. round() sends halves away from zero, while
    // roundHalfEven() sends them to the even neighbour: 2.5 gives 3 with the first and 2 with the
    // second.
    void currencyRounding() {
        QCOMPARE(cur("2.675").round(2), cur("2.68"));
        QCOMPARE(cur("-2.675").round(2), cur("-2.68"));
        QCOMPARE(cur("2.5").round(), cur("3"));
        QCOMPARE(cur("-2.5").round(), cur("-3"));
        // Rounded in one step from the full value. Going through three places first would make it
        // 2.500 and then 3.
        QCOMPARE(cur("2.4999").round(), cur("2"));
        QCOMPARE(cur("2.5").roundHalfEven(), cur("2"));
        QCOMPARE(cur("3.5").roundHalfEven(), cur("4"));
        QCOMPARE(cur("-2.5").roundHalfEven(), cur("-2"));
        // Half-even applies to exact ties alone; 2.51 is past the half and goes to the nearer 3.
        QCOMPARE(cur("2.51").roundHalfEven(), cur("3"));
        // floor() goes towards minus infinity and trunc() towards zero, so they part on negative
        // fractions: -5.3 gives -6 here and -5 with trunc() below. A whole negative amount such as
        // -5 stays put.
        QCOMPARE(cur("-5.3").floor(), cur("-6"));
        QCOMPARE(cur("5.3").floor(), cur("5"));
        QCOMPARE(cur("-5").floor(), cur("-5"));
        QCOMPARE(cur("-5.3").trunc(), cur("-5"));
    }

    void currencyTextAndDouble() {
        QCOMPARE(cur("2.675").toString(), QStringLiteral("2.675"));
        // The integer constructor takes whole amounts, not raw units: Currency(5) is 50000 units.
        QCOMPARE(Currency(5).toString(), QStringLiteral("5"));
        QCOMPARE(cur("-0.5").toString(), QStringLiteral("-0.5"));
        QCOMPARE(cur("2.675").toString(2), QStringLiteral("2.68"));
        // Once the amount rounds to zero the minus sign is dropped, so "-0.00" must not appear.
        QCOMPARE(cur("-0.004").toString(2), QStringLiteral("0.00"));
        // QCOMPARE compares doubles with a small relative tolerance, so this checks the value and
        // not the last bit.
        QCOMPARE(cur("2.675").toDouble(), 2.675);
        // Surrounding blanks and an exponent are accepted, as is a missing leading zero in the
        // next line.
        QCOMPARE(Currency::fromString(QStringLiteral(" 1e3 "))->toString(), QStringLiteral("1000"));
        QCOMPARE(Currency::fromString(QStringLiteral(".5"))->toString(), QStringLiteral("0.5"));
        // Refused text gives an empty result that the caller has to test before use; an empty
        // string counts as refused, not as zero.
        QVERIFY(!Currency::fromString(QStringLiteral("abc")));
        QVERIFY(!Currency::fromString(QStringLiteral("1.2.3")));
        QVERIFY(!Currency::fromString(QStringLiteral("")));
        QVERIFY(!Currency::fromString(QStringLiteral("1e400"))); // beyond the range
        // Unlike fromString, fromVariant has no way to report failure here: text that is not
        // wholly a number and a null variant both become zero.
        QCOMPARE(Currency::fromVariant(QStringLiteral("12kg")), Currency());
        QCOMPARE(Currency::fromVariant(QVariant()), Currency());
        QCOMPARE(Currency::fromVariant(qlonglong(7)), Currency(7));
    }

    // Starts from raw units so that the rounding and padding of the text are tested apart from any
    // parsing.
    void currencyFixedText_data() {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two places") << qint64(26750) << 2 << QStringLiteral("2.68");
        QTest::newRow("negative, half away") << qint64(-26750) << 2 << QStringLiteral("-2.68");
        // -40 units are -0.0040, which two places show as zero, without a sign.
        QTest::newRow("below a paisa") << qint64(-40) << 2 << QStringLiteral("0.00");
        // 123 units are 0.0123: the fraction has to be padded on the left, or it would read as
        // 0.123.
        QTest::newRow("leading zeros kept") << qint64(123) << 4 << QStringLiteral("0.0123");
        QTest::newRow("one place") << qint64(5) << 1 << QStringLiteral("0.0");
        // -25000 units are -2.5. The half goes away from zero, and with no places the decimal
        // point is left out too.
        QTest::newRow("no places") << qint64(-25000) << 0 << QStringLiteral("-3");
        QTest::newRow("zero") << qint64(0) << 0 << QStringLiteral("0");
        QTest::newRow("whole") << qint64(1000000) << 3 << QStringLiteral("100.000");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 4
                                 << QStringLiteral("922337203685477.5807");
        // The lowest qint64 has no positive counterpart, so the text cannot be made by simply
        // negating the raw value in 64 bits.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 4
                                  << QStringLiteral("-922337203685477.5808");
    }

    void currencyFixedText() {
        QFETCH(qint64, raw);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Currency::fromRaw(raw).toString(decimals), text);
    }

    // Out-of-range results must throw instead of wrapping round to a plausible amount. Range
    // failures raise overflow_error and division by zero raises domain_error, so callers can tell
    // the two apart.
    void currencyRefusesWhatItCannotHold() {
        // The largest amount is about 9.22e14, far below 1e20. NaN, checked next, is reported with
        // the same exception type.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::fromDouble(1e20));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        const Currency top = Currency::fromRaw(std::numeric_limits<qint64>::max());
        // A single unit, 0.0001, above the top is already too much.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, top + Currency::fromRaw(1));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, top * Currency(2));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Currency(1) / Currency());
        // The negative range reaches one unit further than the positive one, so the lowest amount
        // cannot be negated.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -Currency::fromRaw(std::numeric_limits<qint64>::min()));
    }

    // mulDiv works out a x b / c and rounds the quotient a single time to the given number of
    // places.
    void currencyMulDiv_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("result");
        // Takes plain literals and converts them, since the columns hold QString and a row must
        // stream exactly the column types, in column order.
        auto row = [](const char* name, const char* a, const char* b, const char* c, int decimals,
                      const char* result) {
            QTest::newRow(name) << QString::fromLatin1(a) << QString::fromLatin1(b) << QString::fromLatin1(c)
                                << decimals << QString::fromLatin1(result);
        };
        // 0.495 x 0.01 is 0.00495, which is 0.00 to two places. Rounding the product to four
        // places first would give 0.0050 and then 0.01.
        row("rounded once, not per step", "0.495", "0.01", "1", 2, "0");
        // 0.5 x 2.01 is 1.005, a tie at two places, and moves away from zero to 1.01.
        row("half a cent goes away", "0.5", "2.01", "1", 2, "1.01");
        row("negative half goes away", "-1.005", "1", "1", 2, "-1.01");
        // 333.33 x 12.5 / 100 is 41.66625, so 41.67.
        row("percentage", "333.33", "12.5", "100", 2, "41.67");
        row("whole result", "10", "1", "3", 0, "3");
        row("all four places", "2", "1", "3", 4, "0.6667");
        row("negative divisor", "10", "1", "-4", 1, "-2.5");
        // The product alone would not fit in the range; the quotient does.
        row("large product", "900000000000", "900000000000", "1000000000000", 2, "810000000000");
    }
    void currencyMulDiv() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(int, decimals);
        QFETCH(QString, result);
        const Currency r = Currency::mulDiv(*Currency::fromString(a), *Currency::fromString(b),
                                            *Currency::fromString(c), decimals);
        // toString() without a place count adds no padding, which is why the expected results read
        // "0" and "-2.5" and not "0.00" and "-2.50".
        QCOMPARE(r.toString(), result);
    }

    void currencyMulDivRefuses() {
        QVERIFY_THROWS_EXCEPTION(std::domain_error,
                                 Currency::mulDiv(Currency(1), Currency(1), Currency(), 2));
        const Currency top = Currency::fromRaw(std::numeric_limits<qint64>::max());
        // Here the quotient itself, twice the largest amount, is out of range, so a wide
        // intermediate product does not help.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::mulDiv(top, Currency(2), Currency(1), 2));
        // Rounding up to a whole number past the top is an overflow too.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Currency::mulDiv(top, Currency(1), Currency(1), 0));
        // An amount stores four places, so a request for five is refused instead of being quietly
        // shortened.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 Currency::mulDiv(Currency(1), Currency(1), Currency(1), 5));
    }

    // A bill line's figures on quantity x rate, taken whole and rounded once.
    void lineFigures_data() {
        // What a and b hold depends on the figure. For "discount" a is a percentage; for "packing"
        // a is the discount amount and b a percentage; for "assessable" and "packRate" they are
        // the discount and packing amounts. "discRate" uses a alone, as the discount amount.
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result"); // "none": no base to work a rate back over
        auto row = [](const char* name, const char* figure, const char* qty, const char* rate, const char* a,
                      const char* b, const char* result) {
            QTest::newRow(name) << QString::fromLatin1(figure) << QString::fromLatin1(qty)
                                << QString::fromLatin1(rate) << QString::fromLatin1(a)
                                << QString::fromLatin1(b) << QString::fromLatin1(result);
        };
        // 16.50495: 16.5050 to four places would round up to 16.51.
        row("amount rounded once", "amount", "1.0003", "16.50", "0", "0", "16.50");
        // The three expected figures, in order: 16.50, less 0.17 gives 16.33, plus 0.82 gives
        // 17.15.
        row("charges line: amount, sub total, total", "charges", "1.0003", "16.50", "0.17", "0.82",
            "16.50 16.33 17.15");
        // 249.975 x 25 %: 62.49375, not 62.50 of 249.98.
        row("discount on the whole product", "discount", "2.5", "99.99", "25", "0", "62.49");
        // 249.975 - 62.49 is 187.485, and 10 % of that is 18.7485, so 18.75.
        row("packing on the product less the discount", "packing", "2.5", "99.99", "62.49", "10", "18.75");
        row("assessable value rounded once", "assessable", "2.5", "99.99", "62.49", "0", "187.49");
        // 2.5 x 45.55 is 113.875; with 14.23 added it is 128.105, a tie that goes up to 128.11.
        row("assessable value with packing", "assessable", "2.5", "45.55", "0", "14.23", "128.11");
        // 62.49 / 249.975 is 24.9985 %, shown as 25.00: the rate comes back to two places even
        // though the discount amount had been rounded.
        row("discount rate worked back", "discRate", "2.5", "99.99", "62.49", "0", "25.00");
        // The base is 3.3333 x 16.50 = 54.99945, and 4.12 is 7.49 % of it.
        row("packing rate worked back", "packRate", "3.3333", "16.50", "0", "4.12", "7.49");
        row("no quantity: no discount rate", "discRate", "0", "99.99", "5", "0", "none");
        // 2 x 5 less a discount of 10 leaves a base of 0, so there is nothing to divide by. The
        // answer is no rate, which is not the same as a rate of 0.
        row("discounted to nothing: no packing rate", "packRate", "2", "5", "10", "1", "none");
    }
    void lineFigures() {
        QFETCH(QString, figure);
        QFETCH(QString, qty);
        QFETCH(QString, rate);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Currency q = *Currency::fromString(qty), r = *Currency::fromString(rate);
        const Currency x = *Currency::fromString(a), y = *Currency::fromString(b);
        // Takes an optional so that a plain amount and a rate that may be absent go through the
        // same formatting; an absent one becomes the "none" of the table.
        auto text = [](const std::optional<Currency>& c) {
            return c ? c->toString(2) : QStringLiteral("none");
        };
        QString got;
        if (figure == QLatin1String("amount")) {
            got = text(LineFigures::Amount(q, r));
        } else if (figure == QLatin1String("charges")) {
            // One call yields three figures, joined with single blanks to match the one result
            // column.
            const LineFigures::ChargesAmounts c = LineFigures::Charges(q, r, x, y);
            got = QStringList{c.amount.toString(2), c.subTotal.toString(2), c.total.toString(2)}.join(u' ');
        } else if (figure == QLatin1String("discount")) {
            got = text(LineFigures::Discount(q, r, x));
        } else if (figure == QLatin1String("packing")) {
            got = text(LineFigures::Packing(q, r, x, y));
        } else if (figure == QLatin1String("assessable")) {
            got = text(LineFigures::Assessable(q, r, x, y));
        } else if (figure == QLatin1String("discRate")) {
            got = text(LineFigures::DiscountRate(q, r, x));
        } else {
            // The last branch takes whatever name is left, so a misspelt figure in the table would
            // be worked out as a packing rate.
            got = text(LineFigures::PackingRate(q, r, x, y));
        }
        QCOMPARE(got, result);
    }

    void lineFiguresRefuseWhatMoneyCannotHold() {
        const Currency top = Currency::fromRaw(std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 LineFigures::Assessable(top, top, Currency(), Currency()));
        // 100 % of twice the largest amount is out of range although each argument is a valid
        // amount.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, LineFigures::Discount(top, Currency(2), Currency(100)));
        // The base 0.0001 x 0.01 is 0.000001, smaller than one unit but not zero. The rate would
        // be 1000000000 / 0.000001 x 100 = 1e17, beyond the range, so this must throw and not
        // count as a missing base.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 LineFigures::DiscountRate(cur("0.0001"), cur("0.01"), cur("1000000000")));
    }

    // Every number type a variant may carry reads as its value; other types through their text.
    void numbersFromVariants_data() {
        // Each row gives one variant to three readers: Currency::fromVariant, Val and FormatNum
        // with two places.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("val");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("double") << QVariant(2.675) << "2.675" << 2.675 << "2.68";
        QTest::newRow("float") << QVariant(0.5f) << "0.5" << 0.5 << "0.50";
        QTest::newRow("int") << QVariant(-7) << "-7" << -7.0 << "-7.00";
        // QVariant::fromValue keeps short as the stored type, so the variant really carries a
        // short; the rows for ushort, long and ulong do the same for theirs.
        QTest::newRow("short") << QVariant::fromValue(short(12)) << "12" << 12.0 << "12.00";
        // 4000000000 is above the signed 32-bit maximum, so reading it as an int would give a
        // wrong, negative number.
        QTest::newRow("uint") << QVariant(4000000000u) << "4000000000" << 4e9 << "4000000000.00";
        QTest::newRow("ushort") << QVariant::fromValue(ushort(9)) << "9" << 9.0 << "9.00";
        QTest::newRow("long") << QVariant::fromValue(long(-3)) << "-3" << -3.0 << "-3.00";
        QTest::newRow("ulong") << QVariant::fromValue(ulong(3)) << "3" << 3.0 << "3.00";
        QTest::newRow("longlong") << QVariant(qlonglong(123456789012)) << "123456789012" << 123456789012.0
                                  << "123456789012.00";
        QTest::newRow("ulonglong") << QVariant(qulonglong(5)) << "5" << 5.0 << "5.00";
        QTest::newRow("currency") << QVariant::fromValue(cur("1.005")) << "1.005" << 1.005 << "1.01";
        QTest::newRow("numeric text") << QVariant(QStringLiteral("2.5")) << "2.5" << 2.5 << "2.50";
        // The three readers differ on purpose here: money reads 0 because the whole text is no
        // number, Val takes the leading 12, and FormatNum hands the text back untouched.
        QTest::newRow("other text") << QVariant(QStringLiteral("12kg")) << "0" << 12.0 << "12kg";
    }
    void numbersFromVariants() {
        QFETCH(QVariant, value);
        QFETCH(QString, currency);
        QFETCH(double, val);
        QFETCH(QString, formatted);
        QCOMPARE(Currency::fromVariant(value).toString(), currency);
        QCOMPARE(LibFun01::Val(value), val);
        QCOMPARE(FormatNum(value, 2), formatted);
    }

    void formatNum_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 with 2") << QVariant(5) << 2 << "5.00";
        QTest::newRow("5 with 3") << QVariant(5.0) << 3 << "5.000";
        // A place count of zero or less falls back to two places. FormatRate, tested below, treats
        // 0 differently.
        QTest::newRow("0 decimals gives 2") << QVariant(5) << 0 << "5.00";
        QTest::newRow("-1 decimals gives 2") << QVariant(5) << -1 << "5.00";
        QTest::newRow("567.891") << QVariant(567.891) << 2 << "567.89";
        QTest::newRow("2.675 up") << QVariant(2.675) << 2 << "2.68";
        QTest::newRow("1.005 up") << QVariant(1.005) << 2 << "1.01";
        QTest::newRow("0.125 up") << QVariant(0.125) << 2 << "0.13";
        QTest::newRow("2.125") << QVariant(2.125) << 2 << "2.13";
        QTest::newRow("-2.125 away from zero") << QVariant(-2.125) << 2 << "-2.13";
        // -0.005 is a tie as decimal text and moves away from zero to -0.01, while -0.001 in the
        // next row rounds to zero and loses its sign.
        QTest::newRow("-0.005 away from zero") << QVariant(-0.005) << 2 << "-0.01";
        QTest::newRow("no negative zero") << QVariant(-0.001) << 2 << "0.00";
        // Rounding the last place carries through both nines into the whole part, which grows by a
        // digit.
        QTest::newRow("carry into the whole part") << QVariant(9.995) << 2 << "10.00";
        QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << 2 << "0.30";
        // The subtraction gives the largest double below 1, 0.9999999999999999, which must round
        // up to a whole 1.
        QTest::newRow("noise just below") << QVariant(1.0 - 1e-16) << 2 << "1.00";
        QTest::newRow("4 decimals") << QVariant(1.23456) << 4 << "1.2346";
        // Six places are more than an amount can store, so the missing digits are filled with
        // zeros.
        QTest::newRow("more places than the value") << QVariant(1.5) << 6 << "1.500000";
        QTest::newRow("large, no separator") << QVariant(123456789012.345) << 2 << "123456789012.35";
        // Currency::fromDouble throws for 1e20, so FormatNum has to manage numbers of this size
        // without going through money.
        QTest::newRow("beyond money range") << QVariant(1e20) << 2 << "100000000000000000000.00";
        QTest::newRow("tiny") << QVariant(1e-9) << 2 << "0.00";
        QTest::newRow("whole number type") << QVariant(qlonglong(42)) << 2 << "42.00";
        QTest::newRow("numeric text rounds exactly") << QVariant(QStringLiteral("2.675")) << 2 << "2.68";
        QTest::newRow("numeric text with blanks") << QVariant(QStringLiteral(" 7 ")) << 2 << "7.00";
        QTest::newRow("text point only after digits") << QVariant(QStringLiteral("12.")) << 2 << "12.00";
        // Empty text and a null variant stay blank instead of becoming "0.00", so a missing value
        // can be told from a zero.
        QTest::newRow("empty text") << QVariant(QString()) << 2 << "";
        QTest::newRow("Null") << QVariant() << 2 << "";
        QTest::newRow("non-number text as is") << QVariant(QStringLiteral("abc")) << 2 << "abc";
        // One trailing letter is enough to make the whole text a non-number; the leading 12 is not
        // formatted on its own.
        QTest::newRow("number then letters as is") << QVariant(QStringLiteral("12kg")) << 2 << "12kg";
        QTest::newRow("money value") << QVariant::fromValue(cur("2.675")) << 2 << "2.68";
    }
    void formatNum() {
        QFETCH(QVariant, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FormatNum(value, decimals), text);
    }

    void formatRate_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // With 0 places the rate is rounded to a whole number but keeps its decimal point, where
        // FormatNum would switch to two places.
        QTest::newRow("0 decimals keeps the point") << QVariant(12.6) << 0 << "13.";
        QTest::newRow("2 decimals") << QVariant(12.6) << 2 << "12.60";
        QTest::newRow("same as FormatNum with 2") << QVariant(2.675) << 2 << "2.68";
        QTest::newRow("empty") << QVariant(QString()) << 2 << "";
        QTest::newRow("text") << QVariant(QStringLiteral("n/a")) << 2 << "n/a";
    }
    void formatRate() {
        QFETCH(QVariant, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FormatRate(value, decimals), text);
    }

    // The step is the multiple to round to. Methods 0 and 1 go up to the next multiple and 2 goes
    // to the nearest; method 3, standing for other numbers, gives 0.
    void roundFrac_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("result");
        // 0.37 is 7.4 steps of 0.05, so up means 8 steps, 0.4. To the nearest it is 7 steps, 0.35,
        // as the third row shows.
        QTest::newRow("0.05 up") << "0.05"
                                 << "0.37" << 1 << "0.4";
        QTest::newRow("method 0 is up") << "0.05"
                                        << "0.37" << 0 << "0.4";
        QTest::newRow("0.05 nearest") << "0.05"
                                      << "0.37" << 2 << "0.35";
        QTest::newRow("1 up") << "1"
                              << "0.37" << 1 << "1";
        QTest::newRow("1 nearest down") << "1"
                                        << "0.37" << 2 << "0";
        QTest::newRow("1 nearest half up") << "1"
                                           << "0.5" << 2 << "1";
        // 0.125 is half of a 0.25 step, and a half goes up.
        QTest::newRow("0.25 exactly half a step") << "0.25"
                                                  << "0.125" << 2 << "0.25";
        QTest::newRow("other method drops") << "0.05"
                                            << "0.37" << 3 << "0";
        QTest::newRow("zero fraction stays") << "0.5"
                                             << "0" << 1 << "0";
        QTest::newRow("a multiple stays") << "0.5"
                                          << "0.5" << 1 << "0.5";
        // Even one unit above zero fills the first step when rounding up. Compare the next row,
        // where an excess of 0.0004 over the multiple 0.35 is ignored.
        QTest::newRow("tiny first step goes up") << "0.5"
                                                 << "0.0001" << 1 << "0.5";
        QTest::newRow("noise below a paisa ignored") << "0.05"
                                                     << "0.3504" << 1 << "0.35";
        // 0.355 is half a paisa above the multiple 0.35, which is enough to push it up to the next
        // step.
        QTest::newRow("half a paisa counts") << "0.05"
                                             << "0.355" << 1 << "0.4";
        QTest::newRow("nearest of 0.24 with 0.5") << "0.5"
                                                  << "0.24" << 2 << "0";
        QTest::newRow("nearest of 0.74 with 0.5") << "0.5"
                                                  << "0.74" << 2 << "0.5";
        // 0.75 is 1.5 steps of 0.5 and goes up to 2 steps. The result is then a whole 1, so
        // callers must be ready for a fraction that rounds to a full unit.
        QTest::newRow("nearest of 0.75 with 0.5") << "0.5"
                                                  << "0.75" << 2 << "1";
    }
    void roundFrac() {
        QFETCH(QString, step);
        QFETCH(QString, fraction);
        QFETCH(int, method);
        QFETCH(QString, result);
        QCOMPARE(LibFun01::RoundFrac(*Currency::fromString(step), *Currency::fromString(fraction), method)
                     .toString(),
                 result);
        // The overload for doubles has to agree with the one for Currency. The comparison has a
        // relative tolerance, which shrinks to nothing when the expected value is 0.
        QCOMPARE(LibFun01::RoundFrac(Currency::fromString(step)->toDouble(),
                                     Currency::fromString(fraction)->toDouble(), method),
                 Currency::fromString(result)->toDouble());
    }

    // The list has gaps, so it cannot be replaced by a few ranges. Many of the refused numbers sit
    // right beside accepted ones, such as 2 and 5 around 3 and 4, or 124 before 125.
    void noStockKinds() {
        // The message names the number, since a failure in the loop would otherwise show the same
        // line for each of them.
        for (int k : {3,   4,   9,   10,  72,  73,  78,  79,  88,  89,  94,  95,  125,
                      129, 133, 149, 152, 153, 156, 159, 166, 169, 171, 173, 177, 178})
            QVERIFY2(LibFun01::IsNoStockDoc(k), qPrintable(QString::number(k)));
        for (int k : {0, 1, 2, 5, 124, 134, 150, 155, 160, 170, 174, 176, 179, 198})
            QVERIFY2(!LibFun01::IsNoStockDoc(k), qPrintable(QString::number(k)));
    }

    // The two sets overlap: 225 is in both, while 170 is in the first alone and 2 and 165 are in
    // the second alone. For those three, DocIdClass gives 2 for the member of the first set and 1
    // for the members of the second; 198 gives 0.
    void kindSets() {
        QVERIFY(LibFun01::InDocIdSet1(1) && LibFun01::InDocIdSet1(170) && LibFun01::InDocIdSet1(225));
        QVERIFY(!LibFun01::InDocIdSet1(2) && !LibFun01::InDocIdSet1(224));
        QVERIFY(LibFun01::InDocIdSet2(2) && LibFun01::InDocIdSet2(165) && LibFun01::InDocIdSet2(225));
        QVERIFY(!LibFun01::InDocIdSet2(1) && !LibFun01::InDocIdSet2(170));
        QCOMPARE(LibFun03::DocIdClass(170), 2);
        QCOMPARE(LibFun03::DocIdClass(2), 1);
        QCOMPARE(LibFun03::DocIdClass(165), 1);
        QCOMPARE(LibFun03::DocIdClass(198), 0);
    }

    void daysInMonth_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("January") << 1 << 2023 << 31;
        QTest::newRow("April") << 4 << 2023 << 30;
        QTest::newRow("February leap") << 2 << 2024 << 29;
        QTest::newRow("February common") << 2 << 2023 << 28;
        // Divisible by 100 but not by 400, so not a leap year; 2000 in the next row is divisible
        // by 400 and is one.
        QTest::newRow("February 1900") << 2 << 1900 << 28;
        QTest::newRow("February 2000") << 2 << 2000 << 29;
        // A month outside 1 to 12 gives 0 days instead of an error, so callers have to check for 0
        // before dividing or counting with it.
        QTest::newRow("month 0") << 0 << 2023 << 0;
        QTest::newRow("month 13") << 13 << 2023 << 0;
    }
    void daysInMonth() {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(LibFun01::DaysInMonth(month, year), days);
    }

    void monthNameDays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("days");
        QTest::newRow("March") << "March" << 2023 << 31;
        QTest::newRow("November") << "November" << 2023 << 30;
        QTest::newRow("February leap") << "February" << 2024 << 29;
        QTest::newRow("February common") << "February" << 2023 << 28;
        QTest::newRow("February 1900 is not leap") << "February" << 1900 << 28;
        // Names must match in full and in case: both "march" and "Marchh" give 0, the sign of an
        // unknown month.
        QTest::newRow("other case") << "march" << 2023 << 0;
        QTest::newRow("unknown") << "Marchh" << 2023 << 0;
    }
    void monthNameDays() {
        QFETCH(QString, name);
        QFETCH(int, year);
        QFETCH(int, days);
        QCOMPARE(int(QAUtil01::MonthNameDays(name, year)), days);
    }

    // The side says where the text stands: "L" puts it on the left with blanks after it, "R" on
    // the right with blanks before it. Text longer than the width is cut at its end.
    void fitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("result");
        QTest::newRow("cut") << "ABCDEF" << 3 << "L"
                             << "ABC";
        QTest::newRow("exact width") << "ABC" << 3 << "R"
                                     << "ABC";
        QTest::newRow("pad right for L") << "AB" << 4 << "L"
                                         << "AB  ";
        QTest::newRow("pad left for R") << "AB" << 4 << "R"
                                        << "  AB";
        QTest::newRow("side in lower case") << "AB" << 4 << "r"
                                            << "  AB";
        // A side that is neither L nor R gives empty text, not the unpadded original.
        QTest::newRow("other side") << "AB" << 4 << "C"
                                    << "";
        QTest::newRow("zero width") << "AB" << 0 << "L"
                                    << "";
        // A negative width is treated like zero and must not reach a cut or a fill as a length.
        QTest::newRow("negative width") << "AB" << -2 << "L"
                                        << "";
    }
    void fitText() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, side);
        QFETCH(QString, result);
        QCOMPARE(LibFun01::FitText(text, width, side), result);
    }

    // The filter gives back the key code to let a key through and 0 to drop it; the text is what
    // the field holds before the key.
    void numKeyFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("digit") << "12" << int('5') << int('5');
        QTest::newRow("first point") << "12" << 46 << 46;
        // 46 is the code of the decimal point. The text already has one, so another is dropped,
        // whereas the row above accepts the first.
        QTest::newRow("second point") << " 1.2 " << 46 << 0;
        QTest::newRow("letter") << "12" << int('a') << 0;
        // A minus sign is dropped even in an empty field, so negative numbers cannot be typed
        // through this filter.
        QTest::newRow("minus") << "" << int('-') << 0;
        // The control keys 8 and 13 have to pass, or the user could neither correct the field nor
        // leave it with Enter.
        QTest::newRow("backspace") << "12" << 8 << 8;
        QTest::newRow("enter") << "1.2" << 13 << 13;
    }
    void numKeyFilter() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, result);
        QCOMPARE(LibFun01::NumKeyFilter(text, key), result);
    }

    // Spells digit by digit, not as a quantity: 40.5 reads "Four Zero Point Five". The sign of -7
    // is not spoken, so the text alone does not show that a number is negative.
    void digitsInWords() {
        QCOMPARE(LibFun01::DigitsInWords(40.5), QStringLiteral("** Four Zero Point Five **"));
        QCOMPARE(LibFun01::DigitsInWords(-7), QStringLiteral("** Seven **"));
        QCOMPARE(LibFun01::DigitsInWords(1205), QStringLiteral("** One Two Zero Five **"));
    }

    void textRoutines() {
        QCOMPARE(QAUtil01::StripQuotes(QStringLiteral("  O'Brien's  ")), QStringLiteral("OBriens"));
        // Taking out the quotes leaves blanks that were inside them, so the blanks have to be
        // trimmed after the removal for this to come out empty.
        QCOMPARE(QAUtil01::StripQuotes(QStringLiteral(" ' '' ")), QString());
        // Replaces the first match and leaves later ones alone: the second "-" stays. An empty
        // replacement deletes that one match.
        QCOMPARE(QAUtil01::ReplaceChar(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")),
                 QStringLiteral("a+b-c"));
        QCOMPARE(QAUtil01::ReplaceChar(QStringLiteral("a-b-c"), QStringLiteral("-"), QString()),
                 QStringLiteral("ab-c"));
        QCOMPARE(QAUtil01::ReplaceChar(QStringLiteral("abc"), QStringLiteral("-"), QStringLiteral("+")),
                 QStringLiteral("abc"));
        // An empty search text matches nothing here, so the text comes back unchanged.
        QCOMPARE(QAUtil01::ReplaceChar(QStringLiteral("abc"), QString(), QStringLiteral("+")),
                 QStringLiteral("abc"));
        // The sign chooses the suffix and the amount is shown without it: -2.675 becomes "2.68
        // Cr". Zero counts as a debit.
        QCOMPARE(LibFun03::DrCrText(125.5), QStringLiteral("125.50 Dr"));
        QCOMPARE(LibFun03::DrCrText(-2.675), QStringLiteral("2.68 Cr"));
        QCOMPARE(LibFun03::DrCrText(0), QStringLiteral("0.00 Dr"));
        QCOMPARE(LibFun01::EmptyLibFn(QStringLiteral("x")), 0);
        QCOMPARE(LibFun01::SplitNumParts(12.5), 0);
    }

    // Val reads as much of the text as forms a number and gives 0 when there is none, so a result
    // of 0 does not tell a real zero from unreadable text.
    void val_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number");
        QTest::newRow("number") << QVariant(12.5) << 12.5;
        QTest::newRow("text") << QVariant(QStringLiteral("12.5")) << 12.5;
        QTest::newRow("leading number") << QVariant(QStringLiteral("12kg")) << 12.0;
        // Blanks between digits are skipped, so the three digits join to 123 instead of stopping
        // at 1.
        QTest::newRow("blanks inside") << QVariant(QStringLiteral(" 1 2 3")) << 123.0;
        QTest::newRow("sign") << QVariant(QStringLiteral("-4.5x")) << -4.5;
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << 1000.0;
        QTest::newRow("no digits") << QVariant(QStringLiteral("abc")) << 0.0;
        QTest::newRow("Null") << QVariant() << 0.0;
        QTest::newRow("empty") << QVariant(QString()) << 0.0;
    }
    void val() {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        QCOMPARE(LibFun01::Val(value), number);
    }

    void purCode_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("code");
        const QString word = QStringLiteral("ABCDEFGHIJ");
        // The code is the initials, filled with zeros to the width, followed by one letter per
        // digit of the amount. A stands for 0, so 1234 becomes BCDE, and RKS at width 5 becomes
        // RKS00.
        QTest::newRow("three initials padded") << "Ram Kumar Sharma" << 1234.0 << 5 << "RKS00BCDE";
        // The double blank between the names must not produce an empty initial.
        QTest::newRow("width 0 keeps every initial") << "Ram  Kumar Sharma" << 1234.0 << 0 << "RKSBCDE";
        // The amount is first rounded to a whole number with ties to the even neighbour: 2.5
        // becomes 2, the letter C, and 3.5 becomes 4, the letter E.
        QTest::newRow("2.5 goes to 2") << "Ram" << 2.5 << 1 << "RC";
        QTest::newRow("3.5 goes to 4") << "Ram" << 3.5 << 1 << "RE";
        // The minus sign takes a letter of its own, the one for 0, so -12 is written ABC.
        QTest::newRow("minus counts as digit 0") << "Ram" << -12.0 << 1 << "RABC";
    }
    void purCode() {
        QFETCH(QString, name);
        QFETCH(double, amount);
        QFETCH(int, width);
        QFETCH(QString, code);
        QCOMPARE(QAUtil01::GetPurCode(name, amount, width, QStringLiteral("ABCDEFGHIJ")), code);
    }

    void purCodeShortWordAndOverflow() {
        // The word has letters for 0 and 1 alone. The digits 5 and 9 have none and are left out,
        // leaving just the initial.
        QCOMPARE(QAUtil01::GetPurCode(QStringLiteral("Ram"), 59, 1, QStringLiteral("AB")),
                 QStringLiteral("R"));
        testsupport::Prompts prompts;
        // The expected message is set up before the call, because GetPurCode raises it while it
        // runs. An amount as large as 1e30 ends in this message and an empty code, with no
        // exception reaching the caller.
        prompts.expect(QStringLiteral("(GetPurCode) 6 Overflow"));
        QCOMPARE(QAUtil01::GetPurCode(QStringLiteral("Ram"), 1e30, 1, QStringLiteral("AB")), QString());
        QCOMPARE(prompts.shown().value(0).title, QStringLiteral("Information Message"));
        QVERIFY(prompts.allConsumed());
    }
};

// Supplies main(), which sets up the Qt application object and runs the slots. The moc include
// after it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestNumbers)
#include "tst_numbers.moc"
