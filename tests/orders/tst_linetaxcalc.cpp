// Line computation and totals of the order with taxes per line.

#include "orders/LineTaxCalc.h"

#include <QTest>

using namespace orders;

namespace {

// Checks the arithmetic of an order line whose duty, cess and sales tax are worked out per line,
// and the sums over several lines. Most tests start from baseLine, change it through the linetax
// routines and compare the result as text, so a rounding difference of 0.01 fails. The column test
// replays typed entries one after another on the same line; the others cover column kinds, order
// totals, stored lines and the education tax. Literals passed to C must parse as numbers, since it
// dereferences the parsed result at once.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Qty 2 at 100 with E.D. 16 %, cess 2 % of the duty, packing 50 and sales
// tax 4 %: Amount 200.00, ED Val 32.00, cess 0.64, SubTotal 232.00,
// STax Val 11.28, Total 293.28.
OrderLine baseLine() {
    OrderLine l;
    l.prdId = 1;
    l.qty = C("2");
    l.rate = C("100");
    l.amount = C("200");
    l.edRate = C("16");
    l.cessRate = C("2");
    l.packVal = C("50");
    l.taxType = QStringLiteral("LST");
    l.staxRate = C("4");
    // The linked rows depend on this balance: a quantity of 2 is accepted and 3 is refused.
    l.pendQty = C("2");
    // Fills in the duty, cess, subtotal, sales tax and total, which are not set by hand above.
    linetax::LineChain(l, true);
    return l;
}

QString figures(const OrderLine& l) {
    // The quantity uses its own text because it is not padded to two decimals and can read "Open";
    // Fmt would lose both.
    QStringList f{l.qtyText()};
    for (const Currency& c : {l.rate, l.amount, l.discRate, l.discVal, l.edRate, l.edVal, l.subTotal,
                              l.cessRate, l.cessVal, l.packVal, l.staxRate, l.staxVal, l.total})
        f << Fmt(c);
    return f.join(QLatin1Char('|'));
}

} // namespace

class TestLineTaxCalc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseFigures();
    void columnRoutines_data();
    void columnRoutines();
    void columnKinds();
    void totals();
    void displayOfStoredLine();
    void educationTax_data();
    void educationTax();
};

void TestLineTaxCalc::baseFigures() {
    QCOMPARE(
        figures(baseLine()),
        QStringLiteral("2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|2.00|0.64|50.00|4.00|11.28|293.28"));
}

// Steps are "col=typed" separated by ";" (or "open" / "fixed" for the Open
// Quantity switch); the last step's answer and the line after all steps are
// checked. Figures: Qty|Rate|Amount|DiscRate|DiscVal|E.D.%|ED Val|SubTotal|
// Cess%|Cess Val|Packing|S.Tax%|STax Val|Total.
void TestLineTaxCalc::columnRoutines_data() {
    // The number before "=" is the grid column: 4 Qty, 5 Rate, 6 Amount, 7 DiscRate, 8 DiscVal, 9
    // E.D.%, 10 ED Val, 12 Cess%, 13 Cess Val, 14 Packing, 16 S.Tax%, 17 STax Val.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("follows");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const QString same =
        QStringLiteral("2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|2.00|0.64|50.00|4.00|11.28|293.28");
    // Rule A leaves the cess out of the taxed sum: 208.80 + 50 = 258.80, and 4 % of it is 10.352,
    // kept as 10.35.
    QTest::newRow("disc rate 10, rule A")
        << "7=10" << true << false << true << ""
        << "2|100.00|200.00|10.00|20.00|16.00|28.80|208.80|2.00|0.58|50.00|4.00|10.35|269.15";
    // Packing is retyped unchanged, yet the tax moves: rule B taxes 208.80 + 50 + 0.58 = 259.38,
    // which gives 10.3752, so 10.38. The column typed last therefore decides the rule.
    QTest::newRow("then packing 50, rule B taxes the cess")
        << "7=10;14=50" << true << false << true << ""
        << "2|100.00|200.00|10.00|20.00|16.00|28.80|208.80|2.00|0.58|50.00|4.00|10.38|269.18";
    QTest::newRow("disc value 5 works the percent back")
        << "8=5" << true << false << true << ""
        << "2|100.00|200.00|2.50|5.00|16.00|31.20|226.20|2.00|0.62|50.00|4.00|11.05|287.25";
    // Typed percents work their values out as typed; the cells show them with two decimals.
    QTest::newRow("disc rate 12.345 % of 1,000 is 123.45")
        << "4=10;7=12.345" << true << false << true << ""
        << "10|100.00|1000.00|12.35|123.45|16.00|140.25|1016.80|2.00|2.81|50.00|4.00|42.67|1109.47";
    // 12.345 % of 200 is 24.69; working from the displayed 12.35 would give 24.70.
    QTest::newRow("E.D.% 12.345 used as typed")
        << "9=12.345" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|12.35|24.69|224.69|2.00|0.49|50.00|4.00|10.99|285.68";
    QTest::newRow("cess % 2.345 used as typed")
        << "4=10;12=2.345" << true << false << true << ""
        << "10|100.00|1000.00|0.00|0.00|16.00|160.00|1160.00|2.35|3.75|50.00|4.00|48.55|1258.55";
    // Rule B again: 4.125 % of 282.64 is 11.6589, so 11.66, while the displayed 4.13 would give
    // 11.67.
    QTest::newRow("S.Tax% 4.125 used as typed")
        << "16=4.125" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|2.00|0.64|50.00|4.13|11.66|293.66";
    QTest::newRow("disc value 0 accepted") << "8=0" << true << false << true << "" << same;
    QTest::newRow("negative disc rate refused") << "7=-1" << true << false << false << "" << same;
    QTest::newRow("qty 0 refused silently") << "4=0" << true << false << false << "" << same;
    QTest::newRow("qty 2.5 kept as typed")
        << "4=2.5" << true << false << true << ""
        << "2.5|100.00|250.00|0.00|0.00|16.00|40.00|290.00|2.00|0.80|50.00|4.00|13.60|353.60";
    QTest::newRow("rate 2.5 gets two places")
        << "5=2.5" << true << false << true << ""
        << "2|2.50|5.00|0.00|0.00|16.00|0.80|5.80|2.00|0.02|50.00|4.00|2.23|58.03";
    // The rate is kept to two places and the amount is quantity x that rate,
    // as the store and the print work it out again.
    QTest::newRow("amount 100 on qty 3 gives 33.33 and 99.99")
        << "4=3;6=100" << true << false << true << ""
        << "3|33.33|99.99|0.00|0.00|16.00|16.00|115.99|2.00|0.32|50.00|4.00|6.64|172.63";
    QTest::newRow("rate 62.125 kept as 62.13")
        << "5=62.125" << true << false << true << ""
        << "2|62.13|124.26|0.00|0.00|16.00|19.88|144.14|2.00|0.40|50.00|4.00|7.77|201.91";
    QTest::newRow("rate 1.0050 on qty 1000 kept as 1.01")
        << "4=1000;5=1.0050" << true << false << true << ""
        << "1000|1.01|1010.00|0.00|0.00|16.00|161.60|1171.60|2.00|3.23|50.00|4.00|48.86|1270.46";
    // 1005 / 1000 = 1.005 rounds up to 1.01, and the typed amount is then replaced by 1000 x 1.01
    // = 1010.00.
    QTest::newRow("amount 1005 on qty 1000 gives 1.01 and 1010.00")
        << "4=1000;6=1005" << true << false << true << ""
        << "1000|1.01|1010.00|0.00|0.00|16.00|161.60|1171.60|2.00|3.23|50.00|4.00|48.86|1270.46";
    // 1 / 1000 rounds to a rate of 0.00, so the amount is refused. The quantity of 1000 from the
    // first step stays, as only the refused step is dropped.
    QTest::newRow("amount too small for the quantity refused")
        << "4=1000;6=1" << true << false << false
        << "The amount is too small for this quantity: the rate would be 0.00."
        << "1000|100.00|100000.00|0.00|0.00|16.00|16000.00|116000.00|2.00|320.00|50.00|4.00|4642.00|120692."
           "00";
    // With duty not following, the new percent is stored but ED Val stays 32.00 and nothing after
    // it moves.
    QTest::newRow("E.D.% with duty not following")
        << "9=20" << false << false << true << ""
        << "2|100.00|200.00|0.00|0.00|20.00|32.00|232.00|2.00|0.64|50.00|4.00|11.28|293.28";
    QTest::newRow("ED Val with duty not following keeps the percent")
        << "10=40" << false << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|40.00|240.00|2.00|0.64|50.00|4.00|11.60|301.60";
    // Works back 40 / 200 = 20 % and takes the cess from the new duty, 2 % of 40 = 0.80; the row
    // above leaves both alone.
    QTest::newRow("ED Val works percent and cess")
        << "10=40" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|20.00|40.00|240.00|2.00|0.80|50.00|4.00|11.60|301.60";
    // The full discount leaves 0 to divide by, so the percent stays at 16 while the typed duty of
    // 10 still feeds cess, subtotal and tax.
    QTest::newRow("ED Val on full discount keeps percent")
        << "8=200;10=10" << true << false << true << ""
        << "2|100.00|200.00|100.00|200.00|16.00|10.00|10.00|2.00|0.20|50.00|4.00|2.40|62.40";
    QTest::newRow("cess rate 5, rule B")
        << "12=5" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|5.00|1.60|50.00|4.00|11.34|293.34";
    // 1 / 32 = 3.125 %, shown as 3.13; the tax follows rule B, 4 % of 283 = 11.32.
    QTest::newRow("cess value 1 works percent back")
        << "13=1" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|3.13|1.00|50.00|4.00|11.32|293.32";
    QTest::newRow("cess value on zero duty keeps percent")
        << "9=0;13=1" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|0.00|0.00|200.00|2.00|1.00|50.00|4.00|10.04|260.04";
    QTest::newRow("tax rate 10, rule B")
        << "16=10" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|2.00|0.64|50.00|10.00|28.26|310.26";
    // The percent is worked back on the sum without cess: 10 / 282 = 3.546, so 3.55. Including the
    // cess of 0.64 would give 3.54.
    QTest::newRow("tax value works percent back")
        << "17=10" << true << false << true << ""
        << "2|100.00|200.00|0.00|0.00|16.00|32.00|232.00|2.00|0.64|50.00|3.55|10.00|292.00";
    QTest::newRow("linked qty equal to balance") << "4=2" << true << true << true << "" << same;
    QTest::newRow("linked qty above balance")
        << "4=3" << true << true << false << "Quantity can not more than balance quantity." << same;
    // Opening zeroes the amount and what is summed from it, but keeps the rates, the cess of 0.64
    // and the packing of 50.
    QTest::newRow("open line zeroes the figures")
        << "open" << true << false << true << ""
        << "Open|100.00|0.00|0.00|0.00|16.00|0.00|0.00|2.00|0.64|50.00|4.00|0.00|0.00";
    QTest::newRow("open: disc value refused, amount is zero")
        << "open;8=5" << true << false << false << "Amount is zero."
        << "Open|100.00|0.00|0.00|0.00|16.00|0.00|0.00|2.00|0.64|50.00|4.00|0.00|0.00";
    // The cess stays 0.64 although 2 % of a zero duty would be 0, which shows that the rest of the
    // chain is not run.
    QTest::newRow("open: ED Val 0 accepted, nothing else")
        << "open;10=0" << true << false << true << ""
        << "Open|100.00|0.00|0.00|0.00|16.00|0.00|0.00|2.00|0.64|50.00|4.00|0.00|0.00";
    QTest::newRow("open: rate kept, amount stays 0")
        << "open;5=80" << true << false << true << ""
        << "Open|80.00|0.00|0.00|0.00|16.00|0.00|0.00|2.00|0.64|50.00|4.00|0.00|0.00";
    // The old quantity of 2 does not come back. Duty and tax are reworked for quantity 1, while
    // the cess keeps the 0.58 worked out before opening.
    QTest::newRow("open and back: quantity 1 from the rate")
        << "7=10;open;fixed" << true << false << true << ""
        << "1|100.00|100.00|10.00|10.00|16.00|14.40|104.40|2.00|0.58|50.00|4.00|6.18|160.58";
}

void TestLineTaxCalc::columnRoutines() {
    QFETCH(QString, steps);
    QFETCH(bool, follows);
    QFETCH(bool, linked);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    OrderLine l = baseLine();
    CellResult r;
    for (const QString& step : steps.split(QLatin1Char(';'))) {
        // Handled before the split, since these steps have no "=" and so no typed value to read.
        if (step == QLatin1String("open") || step == QLatin1String("fixed")) {
            linetax::SetLineOpen(l, step == QLatin1String("open"));
            r = CellResult::accept();
            continue;
        }
        const QStringList kv = step.split(QLatin1Char('='));
        // The routine works on a copy that is taken over only on acceptance, so a refused entry
        // cannot leave the line half changed.
        OrderLine work = l;
        r = linetax::ValidNumberCol(work, kv[0].toInt(), Num(kv[1]), linked, follows);
        if (r.accepted) l = work;
    }
    // Only the last step's answer is left in r; a refusal in an earlier step would show up only
    // through the figures.
    QCOMPARE(r.accepted, accepted);
    QCOMPARE(r.message, message);
    QCOMPARE(figures(l), expected);
}

void TestLineTaxCalc::columnKinds() {
    const QList<int> numbers{4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17};
    // Walks every column up to ColCount, so a newly added one is expected to be kind 3 until it is
    // listed here.
    for (int c = 0; c < linetax::ColCount; ++c) {
        const int kind = linetax::ColumnKind(c);
        if (c == 1 || c == 26)
            QCOMPARE(kind, 0);
        else if (c == 2 || c == 3 || c == 15)
            QCOMPARE(kind, 2);
        else if (numbers.contains(c))
            QCOMPARE(kind, 1);
        else
            QCOMPARE(kind, 3);
    }
}

void TestLineTaxCalc::totals() {
    OrderLine a = baseLine(); // total 293.28, cess 0.64
    OrderLine b = baseLine();
    // Passing false for linked keeps the balance of 2 from refusing a quantity of 10.
    QVERIFY(linetax::ValidColQty(b, C("10"), false, true).accepted); // 1000.00, ED 160, cess 3.20
    OrderLine open = baseLine();
    linetax::SetLineOpen(open, true); // counts 0 everywhere but its cess and packing
    // Opening keeps the cess of 0.64 and packing of 50, which would otherwise raise the sums to
    // 4.48 and 150.00.
    open.cessVal = Currency();
    open.packVal = Currency();
    // Set directly without reworking the line, so the quantity sums to 12.5 while the amount stays
    // 200 + 1000.
    a.qty = C("2.5");
    const linetax::Totals t = linetax::SumLines({a, b, open});
    QCOMPARE(t.qty.toString(), QStringLiteral("12.5"));
    QCOMPARE(Fmt(t.amount), QStringLiteral("1200.00"));
    QCOMPARE(Fmt(t.duty), QStringLiteral("192.00"));
    QCOMPARE(Fmt(t.cess), QStringLiteral("3.84"));
    QCOMPARE(Fmt(t.pack), QStringLiteral("100.00"));
    // Net: the line totals and the cess once.
    QCOMPARE(Fmt(t.net), Fmt(a.total + b.total + C("3.84")));
}

void TestLineTaxCalc::displayOfStoredLine() {
    // Stored: qty 3 at 10, discount 2, duty 4.48, packing 5, tax 1.50.
    OrderLine l;
    l.prdId = 1;
    l.qty = C("3");
    l.rate = C("10");
    l.discVal = C("2");
    l.edVal = C("4.48");
    l.cessVal = C("0.09");
    l.packVal = C("5");
    l.staxVal = C("1.50");
    // Rebuilds the sums from the stored values: 3 x 10 = 30, less 2 plus 4.48 is 32.48, plus 5 and
    // 1.50 is 38.98. Adding the cess would give 39.07.
    linetax::DisplayLine(l);
    QCOMPARE(Fmt(l.amount), QStringLiteral("30.00"));
    QCOMPARE(Fmt(l.subTotal), QStringLiteral("32.48"));
    QCOMPARE(Fmt(l.total), QStringLiteral("38.98")); // packing inside, cess outside
    // Only the flag is set, not SetLineOpen called, so the zeros must come from DisplayLine
    // itself.
    l.open = true;
    linetax::DisplayLine(l);
    QCOMPARE(Fmt(l.amount) + Fmt(l.subTotal) + Fmt(l.total), QStringLiteral("0.000.000.00"));
}

void TestLineTaxCalc::educationTax_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("duty");
    QTest::addColumn<QString>("expRate");
    QTest::addColumn<QString>("expValue");
    // The given value of 9 is overwritten by 2 % of 192 = 3.84. Mode 0 also goes from rate to
    // value, while mode 1 goes the other way: 5 / 200 = 2.50 %.
    QTest::newRow("value from rate") << -1 << "2"
                                     << "9"
                                     << "192"
                                     << "2.00"
                                     << "3.84";
    QTest::newRow("rate typed") << 0 << "3"
                                << "0"
                                << "100"
                                << "3.00"
                                << "3.00";
    QTest::newRow("rate from value") << 1 << "9"
                                     << "5"
                                     << "200"
                                     << "2.50"
                                     << "5.00";
    // No percent can be worked back from a duty of 0, so the given rate of 9 survives beside the
    // typed value.
    QTest::newRow("value typed on no duty keeps rate") << 1 << "9"
                                                       << "5"
                                                       << "0"
                                                       << "9.00"
                                                       << "5.00";
}

void TestLineTaxCalc::educationTax() {
    QFETCH(int, mode);
    QFETCH(QString, rate);
    QFETCH(QString, value);
    QFETCH(QString, duty);
    linetax::EduTax et{mode, Num(rate), Num(value)};
    linetax::ApplyEduTax(et, Num(duty));
    QFETCH(QString, expRate);
    QFETCH(QString, expValue);
    QCOMPARE(Fmt(et.rate), expRate);
    QCOMPARE(Fmt(et.value), expValue);
}

// Creates no application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestLineTaxCalc)
#include "tst_linetaxcalc.moc"
