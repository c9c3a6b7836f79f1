// Line computation and charge chain of the order with document-level charges.

#include "orders/ChargeChain.h"
#include "orders/LineTaxCalc.h"

#include <QTest>

using namespace orders;

namespace {

// The result of `fromString` is dereferenced unchecked, so the text must be a well-formed number.
// Text with units or letters in it belongs to `Num`, which the tests below exercise on such input.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A line with its figures given as the grid holds them.
OrderLine line(const char* qty, const char* rate, const char* discRate = "0", const char* staxRate = "0") {
    // The steps follow the order in which the figures depend on each other: amount from quantity
    // and rate, discount from the amount, then `LineTail` for what is left. For 5 at 100 with 4 %
    // tax that gives amount 500 and total 520. The duty rate is not set here, so a test that needs
    // duty sets `edRate` and calls `LineTail` again.
    OrderLine l;
    l.prdId = 1;
    l.qty = C(qty);
    l.rate = C(rate);
    l.discRate = C(discRate);
    l.staxRate = C(staxRate);
    l.amount = MulDiv2(l.qty, l.rate, Currency(1));
    l.discVal = PercentOf(l.amount, l.discRate);
    LineTail(l);
    return l;
}

// Rows as the window keeps them: the lines and the empty entry row.
QList<OrderLine> rows(QList<OrderLine> lines) {
    // The default row adds nothing to the sums: one line of 5 at 100 still has to total quantity 5
    // and amount 500 with this row behind it.
    lines.append(OrderLine{});
    return lines;
}

const NetRounder kNoRounding = [](const Currency& net) { return net; };
// Rounds up to the next whole unit and leaves a whole net alone: 609.70 becomes 610, while 610
// stays 610 because its floor equals itself.
const NetRounder kWholeUp = [](const Currency& net) {
    const Currency whole = net.floor();
    return whole == net ? net : whole + Currency(1);
};

} // namespace

// Qt Test runs the slots in the order declared here, and a slot with a `_data` twin once for each
// row of that twin. The names must therefore match exactly, or the body runs without its rows.
class TestChargeChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void exactRounding();
    void lineRoutines_data();
    void lineRoutines();
    void dutyValueGivesItsRate_data();
    void dutyValueGivesItsRate();
    void typedAmountKeptIsSaid_data();
    void typedAmountKeptIsSaid();
    void openQuantity();
    void chainFromRates();
    void chainBlocks_data();
    void chainBlocks();
    void chainRemembersWrittenBoxes();
    void boxChangeGate_data();
    void boxChangeGate();
    void storedFooter();
    void overflowIsAnError();
};

// `Num` takes the longest leading number and drops the rest, so typed text is never refused for
// its form: what holds no digits counts as 0.
void TestChargeChain::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "12.5"
                           << "12.5";
    // Blanks are removed inside the number as well as around it, so "1 2" is twelve and not one.
    QTest::newRow("blanks") << " 1 2 "
                            << "12";
    QTest::newRow("unit after") << "12kg"
                                << "12";
    QTest::newRow("slash stops") << "1/2"
                                 << "1";
    QTest::newRow("second point stops") << "1.2.3"
                                        << "1.2";
    QTest::newRow("point only") << "."
                                << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("letters") << "abc"
                             << "0";
    QTest::newRow("minus") << "-5"
                           << "-5";
    QTest::newRow("trailing point") << "7."
                                    << "7";
}

void TestChargeChain::numbers() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    // `toString` without a number of places shows no trailing zeros or point, which is why "7."
    // must come back as "7".
    QCOMPARE(Num(text).toString(), value);
}

// 0.5 x 2.01 is exactly 1.005, a tie, and goes up to 1.01.
void TestChargeChain::exactRounding() {
    // Half away from zero on the exact value, never through four places.
    QCOMPARE(MulDiv2(C("0.5"), C("2.01"), Currency(1)).toString(2), QStringLiteral("1.01"));
    // The exact product is 0.00495, below half a hundredth, so it gives 0.00. Rounding to four
    // places first would make it 0.0050 and then 0.01.
    QCOMPARE(MulDiv2(C("0.495"), C("0.01"), Currency(1)).toString(2), QStringLiteral("0.00"));
    QCOMPARE(PercentOf(C("80.64"), C("2")).toString(2), QStringLiteral("1.61"));
    // `RateOf` takes the part first and the whole second: 50 x 100 / 520 = 9.615..., kept as 9.62.
    QCOMPARE(RateOf(C("50"), C("520")).toString(2), QStringLiteral("9.62"));
    QCOMPARE(RateOf(C("1"), C("3")).toString(2), QStringLiteral("33.33"));
    // A negative tie moves away from zero too, to -1.01 and not to -1.00.
    QCOMPARE(MulDiv2(C("-1.005"), Currency(1), Currency(1)).toString(2), QStringLiteral("-1.01"));
    QCOMPARE(Fmt(C("2.675")), QStringLiteral("2.68"));
    // A zero divisor throws, so callers have to test their base before they work a rate back from
    // a value.
    QVERIFY_THROWS_EXCEPTION(std::domain_error, MulDiv2(Currency(1), Currency(1), Currency()));
}

// One routine on a line of quantity 4 at rate 50 (amount 200), discount 10 %,
// duty 10 %, sales tax 5 %, unless the case sets another start.
void TestChargeChain::lineRoutines_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("start"); // "open", "amount0", "linked10", "fulldisc" or ""
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // qty|rate|amount|discRate|discVal|edVal|subTotal|staxRate|staxVal|total
    QTest::addColumn<QString>("expect");

    // The start line in figures: 4 x 50 = 200, less 10 % = 180, duty 10 % of 180 = 18, tax 5 % of
    // 180 = 9, total 180 + 9 = 189. Duty is shown but enters neither the subtotal nor the total.
    // Refused entries must leave exactly this line.
    const QString unchanged = QStringLiteral("4|50.00|200.00|10.00|20.00|18.00|180.00|5.00|9.00|189.00");
    QTest::newRow("qty") << int(ColQty) << ""
                         << "5" << true << ""
                         << "5|50.00|250.00|10.00|25.00|22.50|225.00|5.00|11.25|236.25";
    // The quantity prints through `qtyText` without padding, so 2.50 shows as 2.5. The tax is a
    // tie as well: 5 % of 112.50 = 5.625, kept as 5.63.
    QTest::newRow("qty as typed") << int(ColQty) << ""
                                  << "2.50" << true << ""
                                  << "2.5|50.00|125.00|10.00|12.50|11.25|112.50|5.00|5.63|118.13";
    QTest::newRow("qty zero refused silently") << int(ColQty) << ""
                                               << "0" << false << "" << unchanged;
    // With the linked flag on, a quantity above `pendQty` (12 against 10) is refused with a
    // message. The next row shows that the balance itself is still allowed.
    QTest::newRow("linked above balance")
        << int(ColQty) << "linked10"
        << "12" << false << "Quantity can not more than balance quantity." << unchanged;
    QTest::newRow("linked at balance") << int(ColQty) << "linked10"
                                       << "10" << true << ""
                                       << "10|50.00|500.00|10.00|50.00|45.00|450.00|5.00|22.50|472.50";
    QTest::newRow("rate") << int(ColRate) << ""
                          << "62.5" << true << ""
                          << "4|62.50|250.00|10.00|25.00|22.50|225.00|5.00|11.25|236.25";
    QTest::newRow("rate zero") << int(ColRate) << ""
                               << "0" << false << "" << unchanged;
    // An open line accepts a rate and stores it, but its figures stay at zero because there is no
    // quantity to multiply by.
    QTest::newRow("rate on open line") << int(ColRate) << "open"
                                       << "30" << true << ""
                                       << "Open|30.00|0.00|10.00|0.00|0.00|0.00|5.00|0.00|0.00";
    QTest::newRow("amount gives rate") << int(ColAmount) << ""
                                       << "250" << true << ""
                                       << "4|62.50|250.00|10.00|25.00|22.50|225.00|5.00|11.25|236.25";
    QTest::newRow("amount rate rounded") << int(ColAmount) << ""
                                         << "100" << true << ""
                                         << "4|25.00|100.00|10.00|10.00|9.00|90.00|5.00|4.50|94.50";
    // A rate of more places is kept to two, and the amount is quantity x that rate.
    QTest::newRow("rate with three places") << int(ColRate) << ""
                                            << "62.125" << true << ""
                                            << "4|62.13|248.52|10.00|24.85|22.37|223.67|5.00|11.18|234.85";
    QTest::newRow("rate with four places") << int(ColRate) << ""
                                           << "62.1251" << true << ""
                                           << "4|62.13|248.52|10.00|24.85|22.37|223.67|5.00|11.18|234.85";
    // 250.10 / 4 = 62.525, kept as 62.53, and 4 x 62.53 = 250.12. The amount on the line is the
    // recomputed one, not the one typed, so quantity x rate always gives the amount shown.
    QTest::newRow("amount gives a rate of more places")
        << int(ColAmount) << ""
        << "250.10" << true << ""
        << "4|62.53|250.12|10.00|25.01|22.51|225.11|5.00|11.26|236.37";
    // 0.01 / 4 = 0.0025 would round to a rate of 0.00 and lose the amount altogether, so the entry
    // is refused and the old rate and amount stay.
    QTest::newRow("amount too small for the quantity")
        << int(ColAmount) << ""
        << "0.01" << false << "The amount is too small for this quantity: the rate would be 0.00."
        << unchanged;
    QTest::newRow("amount zero") << int(ColAmount) << ""
                                 << "0" << false << "" << unchanged;
    QTest::newRow("disc rate") << int(ColDiscRate) << ""
                               << "20" << true << ""
                               << "4|50.00|200.00|20.00|40.00|16.00|160.00|5.00|8.00|168.00";
    QTest::newRow("disc rate zero") << int(ColDiscRate) << ""
                                    << "0" << true << ""
                                    << "4|50.00|200.00|0.00|0.00|20.00|200.00|5.00|10.00|210.00";
    // A typed value gives its rate back over the amount: 30 x 100 / 200 = 15 %. Duty and tax are
    // then worked again on the new subtotal of 170.
    QTest::newRow("disc value") << int(ColDiscVal) << ""
                                << "30" << true << ""
                                << "4|50.00|200.00|15.00|30.00|17.00|170.00|5.00|8.50|178.50";
    // Without an amount a discount value has no base for its rate, so it is refused. Zero, in the
    // next row, needs no rate and is accepted with the old 10 % left standing.
    QTest::newRow("disc value on zero amount") << int(ColDiscVal) << "amount0"
                                               << "5" << false << "Amount is zero."
                                               << "4|0.00|0.00|10.00|0.00|0.00|0.00|5.00|0.00|0.00";
    QTest::newRow("disc value zero on zero amount") << int(ColDiscVal) << "amount0"
                                                    << "0" << true << ""
                                                    << "4|0.00|0.00|10.00|0.00|0.00|0.00|5.00|0.00|0.00";
    QTest::newRow("tax rate") << int(ColSTaxRate) << ""
                              << "12.5" << true << ""
                              << "4|50.00|200.00|10.00|20.00|18.00|180.00|12.50|22.50|202.50";
    QTest::newRow("tax value") << int(ColSTaxVal) << ""
                               << "18" << true << ""
                               << "4|50.00|200.00|10.00|20.00|18.00|180.00|10.00|18.00|198.00";
    // The amount is 200 but the subtotal is 0, so no rate can be worked back from the tax. The
    // typed 3.00 is taken all the same, the rate stays 5 %, and the total is the tax alone.
    QTest::newRow("tax value fully discounted keeps rate")
        << int(ColSTaxVal) << "fulldisc"
        << "3" << true << ""
        << "4|50.00|200.00|100.00|200.00|0.00|0.00|5.00|3.00|3.00";
    QTest::newRow("tax value on zero amount") << int(ColSTaxVal) << "amount0"
                                              << "1" << false << "Amount is zero."
                                              << "4|0.00|0.00|10.00|0.00|0.00|0.00|5.00|0.00|0.00";
    // 36 over the 180 left after discount is 20 % duty. The rate is not among the ten figures
    // compared here, so `dutyValueGivesItsRate` checks it.
    QTest::newRow("duty value gives rate") << int(ColEDVal) << ""
                                           << "36" << true << ""
                                           << "4|50.00|200.00|10.00|20.00|36.00|180.00|5.00|9.00|189.00";
    // A column without a number routine is accepted and touches nothing, although `Num` reads "x"
    // as 0.
    QTest::newRow("remark column accepted") << int(ColRemark) << ""
                                            << "x" << true << "" << unchanged;
}

void TestChargeChain::lineRoutines() {
    QFETCH(int, col);
    QFETCH(QString, start);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, expect);

    OrderLine l = line("4", "50", "10", "5");
    l.edRate = C("10");
    // The line came from `line` without duty, so the tail has to be worked a second time once
    // `edRate` is set, or the duty value of 18 would be missing.
    LineTail(l);
    if (start == QLatin1String("open")) SetLineOpen(l, true);
    // The amount is zeroed by hand while quantity 4 and the 10 % and 5 % rates stay. This gives a
    // line with rates but no base, which the value routines must handle without dividing by zero.
    if (start == QLatin1String("amount0")) {
        l.rate = Currency();
        l.amount = Currency();
        l.discVal = Currency();
        LineTail(l);
    }
    // Set through the column's own routine so that the discount value, subtotal, tax and total all
    // follow the 100 %.
    if (start == QLatin1String("fulldisc")) ValidColDiscRate(l, C("100"));
    // The balance alone has no effect: the limit applies because the same start also passes true
    // as the last argument of `ValidNumberCol`.
    if (start == QLatin1String("linked10")) l.pendQty = C("10");

    const CellResult r = ValidNumberCol(l, col, Num(value), start == QLatin1String("linked10"));
    QCOMPARE(r.accepted, accepted);
    QCOMPARE(r.message, message);
    // All ten figures are joined into one text, so a routine that disturbs a neighbouring figure
    // fails the row even when its own column is right. The order must match that of the `expect`
    // column.
    const QStringList got{l.qtyText(),  Fmt(l.rate),     Fmt(l.amount),   Fmt(l.discRate), Fmt(l.discVal),
                          Fmt(l.edVal), Fmt(l.subTotal), Fmt(l.staxRate), Fmt(l.staxVal),  Fmt(l.total)};
    QCOMPARE(got.join(QLatin1Char('|')), expect);
}

void TestChargeChain::typedAmountKeptIsSaid_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("typed");
    // A lone "-" stands for a refusal without a message. It has to differ from the empty text,
    // because the test reads empty as accepted.
    QTest::addColumn<QString>("message"); // a refusal's; empty when accepted
    QTest::addColumn<QString>("rate");    // the line's afterwards
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("note"); // what the clerk is told of an accepted amount
    // Builds the expected note from texts as they are displayed: the money figures to two places,
    // the quantity with the places it has.
    const auto changed = [](const char* typed, const char* qty, const char* rate, const char* amount) {
        return QStringLiteral("An amount of %1 over quantity %2 gives Rate %3: the amount is %4.")
            .arg(QLatin1String(typed), QLatin1String(qty), QLatin1String(rate), QLatin1String(amount));
    };
    QTest::newRow("given back") << "4"
                                << "250"
                                << ""
                                << "62.50"
                                << "250.00"
                                << "";
    // 250.004 / 4 = 62.501 gives rate 62.50 and amount 250.00. The typed figure is also 250.00 at
    // two places, so there is no difference to report.
    QTest::newRow("given back to two places") << "4"
                                              << "250.004"
                                              << ""
                                              << "62.50"
                                              << "250.00"
                                              << "";
    // 100000 / 7777.7777 = 12.857..., kept as 12.86, which multiplies back to 100022.22. A
    // rounding of less than a paisa in the rate moves the amount by 22.22 here, hence the note.
    QTest::newRow("a four-place quantity")
        << "7777.7777"
        << "100000"
        << ""
        << "12.86"
        << "100022.22" << changed("100000.00", "7777.7777", "12.86", "100022.22");
    QTest::newRow("over three") << "3"
                                << "100"
                                << ""
                                << "33.33"
                                << "99.99" << changed("100.00", "3", "33.33", "99.99");
    // 100.005 / 3 = 33.335 is a tie and gives 33.34, so the amount is 100.02. The note quotes the
    // typed figure rounded to two places, 100.01.
    QTest::newRow("a typed figure of three places") << "3"
                                                    << "100.005"
                                                    << ""
                                                    << "33.34"
                                                    << "100.02" << changed("100.01", "3", "33.34", "100.02");
    QTest::newRow("too small for a rate")
        << "3"
        << "0.01"
        << "The amount is too small for this quantity: the rate would be 0.00."
        << "10.00"
        << "30.00"
        << "";
    QTest::newRow("zero") << "3"
                          << "0"
                          << "-"
                          << "10.00"
                          << "30.00"
                          << "";
    // An open line has no quantity to divide by, so the amount is refused silently and the rate of
    // 10 is kept.
    QTest::newRow("no quantity") << "Open"
                                 << "100"
                                 << "-"
                                 << "10.00"
                                 << "0.00"
                                 << "";
}

// Both order layouts take a typed amount by the one rule: the rate to two
// places, the amount quantity x that rate, and a note when that amount is
// not the one typed.
void TestChargeChain::typedAmountKeptIsSaid() {
    QFETCH(QString, qty);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QFETCH(QString, note);
    const bool open = qty == QLatin1String("Open");
    // "Open" is not a number that `C` could read, so the line is built with quantity 1 and opened
    // afterwards.
    OrderLine start = line(open ? "1" : qPrintable(qty), "10");
    if (open) SetLineOpen(start, true);
    for (const bool perLineTax : {false, true}) {
        // Both layouts start from a fresh copy, otherwise the second pass would work on the line
        // the first one had already changed.
        OrderLine l = start;
        const CellResult r =
            perLineTax ? linetax::ValidColAmount(l, Num(typed), true) : ValidColAmount(l, Num(typed));
        QCOMPARE(r.accepted, message.isEmpty());
        QCOMPARE(r.message, message == QLatin1String("-") ? QString() : message);
        QCOMPARE(r.note, note);
        QCOMPARE(Fmt(l.rate), rate);
        QCOMPARE(Fmt(l.amount), amount);
        // Compared as `Currency` and not as formatted text, so a hidden third or fourth decimal in
        // the amount would fail here.
        if (r.accepted) QCOMPARE(l.amount, MulDiv2(l.qty, l.rate, Currency(1)));
    }
}

void TestChargeChain::dutyValueGivesItsRate_data() {
    QTest::addColumn<QString>("discRate");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rate"); // the duty percent of the amount less the discount
    QTest::addColumn<QString>("subTotal");
    QTest::newRow("36 on 200 less 10 %") << "10"
                                         << "36"
                                         << "20.00"
                                         << "180.00";
    // 10 x 100 / 180 = 5.555..., kept as 5.56.
    QTest::newRow("10 on 200 less 10 %, rounded") << "10"
                                                  << "10"
                                                  << "5.56"
                                                  << "180.00";
    QTest::newRow("36 on 200 without discount") << "0"
                                                << "36"
                                                << "18.00"
                                                << "200.00";
    QTest::newRow("0 on 200 less 10 %") << "10"
                                        << "0"
                                        << "0.00"
                                        << "180.00";
}

// A typed duty value gives back its percent over the amount less the discount.
void TestChargeChain::dutyValueGivesItsRate() {
    QFETCH(QString, discRate);
    QFETCH(QString, value);
    OrderLine l = line("4", "50", discRate.toLatin1().constData(), "5");
    l.edRate = C("10");
    LineTail(l);
    const CellResult r = ValidNumberCol(l, ColEDVal, Num(value), false);
    QVERIFY(r.accepted);
    // The typed value itself must survive and not be worked again from its rounded rate: 5.56 % of
    // 180 would turn a typed 10.00 into 10.01.
    QCOMPARE(Fmt(l.edVal), Fmt(C(value.toLatin1().constData())));
    QTEST(Fmt(l.edRate), "rate");
    QTEST(Fmt(l.subTotal), "subTotal");
}

void TestChargeChain::openQuantity() {
    OrderLine l = line("3", "40", "10", "4");
    l.edRate = C("12");
    LineTail(l);
    SetLineOpen(l, true);
    QCOMPARE(l.qtyText(), QStringLiteral("Open"));
    QVERIFY(l.amount.isZero() && l.total.isZero() && l.subTotal.isZero() && l.discVal.isZero() &&
            l.edVal.isZero());
    // Opening clears the amounts but keeps the rate, since closing the line again has to compute
    // from it.
    QCOMPARE(l.rate, C("40"));
    // Closing does not bring back the earlier quantity of 3. From quantity 1 at 40: less 10 % =
    // 36, duty 12 % = 4.32, tax 4 % = 1.44, total 37.44.
    SetLineOpen(l, false);
    // Quantity 1 and every figure from the rate.
    QCOMPARE(l.qtyText(), QStringLiteral("1"));
    QCOMPARE(l.amount, C("40"));
    QCOMPARE(l.discVal, C("4"));
    QCOMPARE(l.edVal, C("4.32"));
    QCOMPARE(l.subTotal, C("36"));
    QCOMPARE(l.staxVal, C("1.44"));
    QCOMPARE(l.total, C("37.44"));
}

void TestChargeChain::chainFromRates() {
    // Quantity 5 at 100 with 4 % line tax: amount 500, total 520.
    QList<OrderLine> r = rows({line("5", "100", "0", "4")});
    Footer f;
    // Packing is worked on the amount (2 % of 500 = 10) and the discount on the gross (5 % of 520
    // = 26). The first subtotal is 520 + 10 - 26 = 504, and duty is 16 % of that, 80.64.
    f.box[PackRate] = C("2");
    f.box[DiscRate] = C("5");
    f.dutyRate = C("16");
    f.box[ETRate] = C("2");
    f.box[STaxRate] = C("4");
    ChainState st;
    const quint32 written = CalcTotals(r, f, st, kWholeUp);
    QCOMPARE(Fmt(f.totAmt), QStringLiteral("500.00"));
    QCOMPARE(Fmt(f.gross), QStringLiteral("520.00"));
    QCOMPARE(Fmt(f.box[PackVal]), QStringLiteral("10.00"));
    QCOMPARE(Fmt(f.box[DiscVal]), QStringLiteral("26.00"));
    QCOMPARE(Fmt(f.subTot1), QStringLiteral("504.00"));
    QCOMPARE(Fmt(f.dutyVal), QStringLiteral("80.64"));
    // This charge is a percentage of the duty, not of the subtotal: 2 % of 80.64 = 1.6128. Then
    // 504 + 80.64 + 1.61 = 586.25 is the base for the sales tax.
    QCOMPARE(Fmt(f.box[ETVal]), QStringLiteral("1.61"));
    QCOMPARE(Fmt(f.subTot2), QStringLiteral("586.25"));
    QCOMPARE(Fmt(f.box[STaxVal]), QStringLiteral("23.45"));
    QCOMPARE(Fmt(f.net), QStringLiteral("609.70"));
    QCOMPARE(Fmt(f.rndNet), QStringLiteral("610.00"));
    // The rounding is the difference the rounder made, 610.00 - 609.70, so net plus `round` equals
    // `rndNet`.
    QCOMPARE(f.round, C("0.3"));
    QCOMPARE(f.totQty.toString(), QStringLiteral("5"));
    // The returned mask has a bit for each box the chain wrote. Value boxes are marked even where
    // their rate is zero, and rate boxes are not marked on a run from rates.
    for (int b : {PackVal, DiscVal, ETVal, LOVal, STaxVal, OctrVal, AOVal, Add2Val})
        QVERIFY(written & BoxBit(b));
    for (int b : {PackRate, DiscRate, ETRate, LORate, STaxRate})
        QVERIFY(!(written & BoxBit(b)));
}

// Each edited-field code on one order: quantity 5 at 100, line tax 4 %
// (amount 500, gross 520). The start footer is the one the rates give
// (packing 2 %, discount 5 %, duty 16 %, cess 2 %, discount on gross 1 %,
// sales tax 4 %, octroi 1 %, add other 1 % and 2 %), then one box is typed.
void TestChargeChain::chainBlocks_data() {
    // The code is both the index of the box typed into and the value given to `editFld`. With -1
    // nothing is typed and the result of the first run is compared.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("packing"); // when set, the packing value is forced first
    // packRate packVal discRate discVal etRate etVal loRate loVal sub1 duty sub2 staxRate staxVal octrVal
    // aoVal add2Val net
    QTest::addColumn<QString>("expect");

    // The discount on gross (1 % of 520 = 5.20) comes off after duty and cess: 504 + 80.64 + 1.61
    // - 5.20 = 581.05. Sales tax, octroi and both other additions are each worked on that figure,
    // and the net is 581.05 + 23.24 + 3 x 5.81 = 621.72.
    const QString base = QStringLiteral(
        "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 4.00 23.24 5.81 5.81 5.81 621.72");
    QTest::newRow("-1 from rates") << -1 << ""
                                   << "" << base;
    QTest::newRow("0 packing rate")
        << 0 << "3"
        << ""
        << "3.00 15.00 5.00 26.00 2.00 1.63 1.00 5.20 509.00 81.44 586.87 4.00 23.47 5.87 5.87 5.87 627.95";
    // A typed value gives its rate back, 50 over 500 = 10 %, and everything after it is worked
    // again: subtotal 544, duty 87.04, cess 1.74.
    QTest::newRow("1 packing value")
        << 1 << "50"
        << ""
        << "10.00 50.00 5.00 26.00 2.00 1.74 1.00 5.20 544.00 87.04 627.58 4.00 25.10 6.28 6.28 6.28 671.52";
    QTest::newRow("2 discount rate")
        << 2 << "10"
        << ""
        << "2.00 10.00 10.00 52.00 2.00 1.53 1.00 5.20 478.00 76.48 550.81 4.00 22.03 5.51 5.51 5.51 589.37";
    // The base is the gross less packing, so 50 over 520 - 20 gives 10 %. The packing rate still
    // reads 2.00 beside a value of 20, because a discount entry does not work the packing again.
    QTest::newRow("3 discount value over gross less packing")
        << 3 << "50"
        << "20"
        << "2.00 20.00 10.00 50.00 2.00 1.57 1.00 5.20 490.00 78.40 564.77 4.00 22.59 5.65 5.65 5.65 604.31";
    // Nothing left to work the rate back over: the rate stays, nothing divides by zero.
    QTest::newRow("3 with packing equal to gross changes nothing")
        << 3 << "50"
        << "520"
        << "2.00 520.00 5.00 50.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 4.00 23.24 5.81 5.81 5.81 621.72";
    QTest::newRow("4 cess rate")
        << 4 << "3"
        << ""
        << "2.00 10.00 5.00 26.00 3.00 2.42 1.00 5.20 504.00 80.64 581.86 4.00 23.27 5.82 5.82 5.82 622.59";
    QTest::newRow("5 cess value")
        << 5 << "4.03"
        << ""
        << "2.00 10.00 5.00 26.00 5.00 4.03 1.00 5.20 504.00 80.64 583.47 4.00 23.34 5.83 5.83 5.83 624.30";
    QTest::newRow("6 discount on gross rate")
        << 6 << "2"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 2.00 10.40 504.00 80.64 575.85 4.00 23.03 5.76 5.76 5.76 616.16";
    // Unlike code 3, the rate is taken over the whole gross: 13 over 520 = 2.50 %. The first
    // subtotal and the duty stay, since this discount is deducted after them.
    QTest::newRow("7 discount on gross value")
        << 7 << "13"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 2.50 13.00 504.00 80.64 573.25 4.00 22.93 5.73 5.73 5.73 613.37";
    // Packing equal to the gross stops this block too: the box keeps the typed 13.00, but the rate
    // and all sums stay as they were.
    QTest::newRow("7 with packing equal to gross changes nothing")
        << 7 << "13"
        << "520"
        << "2.00 520.00 5.00 26.00 2.00 1.61 1.00 13.00 504.00 80.64 581.05 4.00 23.24 5.81 5.81 5.81 621.72";
    // A new tax rate changes just the tax and the net: 5 % of 581.05 = 29.05, which raises the net
    // by 5.81 to 627.53.
    QTest::newRow("8 sales tax rate only")
        << 8 << "5"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 5.00 29.05 5.81 5.81 5.81 627.53";
    QTest::newRow("9 sales tax value")
        << 9 << "29.05"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 5.00 29.05 5.81 5.81 5.81 627.53";
    QTest::newRow("11 octroi value")
        << 11 << "11.62"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 4.00 23.24 11.62 5.81 5.81 627.53";
    QTest::newRow("13 add other 1 value")
        << 13 << "0"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 4.00 23.24 5.81 0.00 5.81 615.91";
    QTest::newRow("14 add other 2 rate")
        << 14 << "0"
        << ""
        << "2.00 10.00 5.00 26.00 2.00 1.61 1.00 5.20 504.00 80.64 581.05 4.00 23.24 5.81 5.81 0.00 615.91";
}

void TestChargeChain::chainBlocks() {
    QFETCH(int, code);
    QFETCH(QString, typed);
    QFETCH(QString, packing);
    QFETCH(QString, expect);

    QList<OrderLine> r = rows({line("5", "100", "0", "4")});
    Footer f;
    f.box[PackRate] = C("2");
    f.box[DiscRate] = C("5");
    f.dutyRate = C("16");
    f.box[ETRate] = C("2");
    f.box[LORate] = C("1");
    f.box[STaxRate] = C("4");
    f.box[OctrRate] = C("1");
    f.box[AORate] = C("1");
    f.box[Add2Rate] = C("1");
    ChainState st;
    CalcTotals(r, f, st, kNoRounding);
    // Set after the first run and without naming it in `editFld`, so the sums still rest on the
    // old packing of 10 until the second run.
    if (!packing.isEmpty()) f.box[PackVal] = Num(packing);
    if (code >= 0) {
        f.box[code] = Num(typed);
        // `editFld` decides which part of the chain is worked again and whether a rate gives a
        // value or a value its rate, so it must be set before the call.
        st.editFld = code;
        CalcTotals(r, f, st, kNoRounding);
    }
    const QStringList got{Fmt(f.box[PackRate]), Fmt(f.box[PackVal]), Fmt(f.box[DiscRate]),
                          Fmt(f.box[DiscVal]),  Fmt(f.box[ETRate]),  Fmt(f.box[ETVal]),
                          Fmt(f.box[LORate]),   Fmt(f.box[LOVal]),   Fmt(f.subTot1),
                          Fmt(f.dutyVal),       Fmt(f.subTot2),      Fmt(f.box[STaxRate]),
                          Fmt(f.box[STaxVal]),  Fmt(f.box[OctrVal]), Fmt(f.box[AOVal]),
                          Fmt(f.box[Add2Val]),  Fmt(f.net)};
    QCOMPARE(got.join(QLatin1Char(' ')), expect);
}

void TestChargeChain::chainRemembersWrittenBoxes() {
    QList<OrderLine> r = rows({line("10", "100")});
    Footer f;
    f.box[PackRate] = C("10");
    ChainState st;
    CalcTotals(r, f, st, kNoRounding);
    QCOMPARE(f.box[PackVal], C("100"));
    // The chain records what it writes into a box. `BoxChanged` compares against this, so a box
    // change that merely repeats the written value does not start another run.
    QCOMPARE(st.lastVal[PackVal], C("100"));
    // A typed discount value, then a packing rate after the gross changed:
    // the discount value stays as typed.
    f.box[DiscVal] = C("50");
    st.editFld = DiscVal;
    CalcTotals(r, f, st, kNoRounding);
    QCOMPARE(f.box[DiscRate], C("5.56")); // 50 x 100 / (1000 - 100)
    // The gross doubles to 2000. If the discount were worked again from its 5.56 %, it would
    // become 111.20 instead of the typed 50.
    r[0] = line("20", "100");
    f.box[PackRate] = C("5");
    st.editFld = PackRate;
    CalcTotals(r, f, st, kNoRounding);
    QCOMPARE(f.box[DiscVal], C("50"));
    QCOMPARE(f.box[PackVal], C("100"));
    // 2000 + 100 packing - 50 discount.
    QCOMPARE(f.subTot1, C("2050"));
}

void TestChargeChain::boxChangeGate_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("editFld");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("value");
    // The -1 used in the rows is simply a remembered figure that differs from the typed one, so
    // the comparison with the last value does not hold the run back.
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<bool>("runs");
    QTest::newRow("change of the edited box") << int(PackRate) << int(PackRate) << "1000"
                                              << "10"
                                              << "-1" << false << true;
    QTest::newRow("same value as remembered") << int(PackRate) << int(PackRate) << "1000"
                                              << "10"
                                              << "10" << false << false;
    QTest::newRow("another box is the edited one") << int(PackRate) << int(DiscRate) << "1000"
                                                   << "10"
                                                   << "-1" << false << false;
    // While typing, a zero gross holds the discount back, as there is nothing to take it from.
    // Leaving the box runs the chain regardless, as the next row shows.
    QTest::newRow("zero base on change") << int(DiscRate) << int(DiscRate) << "0"
                                         << "5"
                                         << "-1" << false << false;
    QTest::newRow("zero base when leaving") << int(DiscRate) << int(DiscRate) << "0"
                                            << "5"
                                            << "-1" << true << true;
}

void TestChargeChain::boxChangeGate() {
    QFETCH(int, box);
    QFETCH(int, editFld);
    QFETCH(QString, gross);
    QFETCH(QString, value);
    QFETCH(QString, last);
    QFETCH(bool, leaving);
    QFETCH(bool, runs);
    Footer f;
    f.gross = Num(gross);
    ChainState st;
    st.editFld = editFld;
    st.lastVal[box] = Num(last);
    QCOMPARE(BoxChanged(st, f, box, Num(value), leaving), runs);
    // The remembered value moves on only when the chain is to run. A change held back over a zero
    // base therefore still counts as new when the box is left.
    QCOMPARE(st.lastVal[box], runs ? Num(value) : Num(last));
}

void TestChargeChain::storedFooter() {
    // A shown order keeps its stored charges; only the sums are rebuilt.
    QList<OrderLine> r = rows({line("2", "100", "0", "5"), line("1", "390")});
    Footer f;
    // Only values are set and no rates, so a footer worked from rates would lose them. `round` is
    // likewise an input here and not a result.
    f.box[PackVal] = C("10");
    f.box[DiscVal] = C("20");
    f.dutyVal = C("58");
    f.box[ETVal] = C("1.16");
    f.box[LOVal] = C("3");
    f.box[STaxVal] = C("24.33");
    f.box[OctrVal] = C("1");
    f.round = C("0.5");
    RebuildStoredFooter(r, f);
    // 210 + 390 = 600 gross, then 600 + 10 - 20 = 590, then 590 + 58 + 1.16 - 3 = 646.16. Tax
    // 24.33 and octroi 1 bring the net to 671.49, and the stored 0.5 is added on top.
    QCOMPARE(Fmt(f.gross), QStringLiteral("600.00"));
    QCOMPARE(Fmt(f.subTot1), QStringLiteral("590.00"));
    QCOMPARE(Fmt(f.subTot2), QStringLiteral("646.16"));
    QCOMPARE(Fmt(f.net), QStringLiteral("671.49"));
    QCOMPARE(Fmt(f.rndNet), QStringLiteral("671.99"));
    QCOMPARE(f.totQty.toString(), QStringLiteral("3"));
}

void TestChargeChain::overflowIsAnError() {
    OrderLine l = line("1", "10000");
    // Quantity and rate can each be held, but their product of 9,000,000,000,000,000 cannot. The
    // routine has to throw and not store a wrapped amount.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, ValidColQty(l, Num(QStringLiteral("900000000000")), false));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Num(QStringLiteral("99999999999999999999")));
}

// The calculations need no window, so the test runs without a GUI application. The moc include has
// to follow because the `Q_OBJECT` class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestChargeChain)
#include "tst_chargechain.moc"
