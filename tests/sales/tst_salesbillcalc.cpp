// The sales bill's footer cascade worked by hand: a full recomputation, each
// typed box, the tax options, the excise made whole, the zero bases, and the
// summary line of a loaded challan.

#include "core/LineFigures.h"
#include "sales/SalesBill.h"
#include "sales/SalesBillCalc.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sales;

namespace {

// The text must parse as a Currency, because the optional is dereferenced without a check; it is
// meant for literals written in the tests.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Gross 10,000.00 at the new bill's rates: excise 1,600.00, subtotal II
// 11,600.00, sales tax 1,508.00, surcharge 150.80, TOT 116.00, net 13,374.80.
SalesFooter tenThousand() {
    // The C.S.T. rate is cleared so that the sales-tax rows read 0.00 there. ChooseCst does not
    // depend on it: after this footer it gives 4.00 again, as taxOptions expects.
    SalesFooter f = NewBillFooter();
    f.cstRate = {};
    // CalcTotals also keeps the gross in the footer, which is why later steps can pass f.gross
    // back in.
    CalcTotals(f, C("10000"), AllFields);
    return f;
}

QString figures(const SalesFooter& f) {
    return QStringList{f.staxRate.toString(2), f.staxVal.toString(2), f.cstRate.toString(2),
                       f.cstVal.toString(2),   f.surRate.toString(2), f.surVal.toString(2),
                       f.totRate.toString(2),  f.totVal.toString(2),  f.packRate.toString(2),
                       f.etRate.toString(2),   f.etVal.toString(2),   f.excise.toString(2),
                       f.subTot2.toString(2),  f.net.toString(2)}
        .join(QLatin1Char(' '));
}

} // namespace

// The class has no fields: each test builds its own footer or input, so the tests can run alone or
// in any order. A slot ending in _data feeds the slot of the same name, which runs once for each
// row. The usual path is a footer from tenThousand or NewBillFooter, one change through the
// calculator, and a comparison with figures worked out by hand.
class TestSalesBillCalc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedBox_data();
    void typedBox();
    void taxOptions();
    void exciseMadeWhole_data();
    void exciseMadeWhole();
    void zeroBaseRefused_data();
    void zeroBaseRefused();
    void noGross();
    void shownBillWorksTheExciseAgain();
    void shownBillAsWorkedOut_data();
    void shownBillAsWorkedOut();
    void challanSummary();
    void challanRateGivesValueBack_data();
    void challanRateGivesValueBack();
    void leavingABoxWorksOnTheShownFigure_data();
    void leavingABoxWorksOnTheShownFigure();
    void entryChecks_data();
    void entryChecks();
};

// Each row starts from the tenThousand footer and changes one box. A typed rate gives its value, a
// typed value gives its rate, and whatever is charged on that value follows. An empty typed text
// goes with AllFields, where there is no single box to fill.
void TestSalesBillCalc::typedBox_data() {
    QTest::addColumn<bool>("cst"); // C.S.T. chosen, then a surcharge rate of 10 typed
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // staxRate staxVal cstRate cstVal surRate surVal totRate totVal packRate etRate etVal excise subTot2 net
    QTest::newRow("all from rates") << false << int(AllFields) << QString()
                                    << QStringLiteral("13.00 1508.00 0.00 0.00 10.00 150.80 1.00 116.00 0.00 "
                                                      "0.00 0.00 1600.00 11600.00 13374.80");
    // The value gives the rate back: 1,160.00 on subtotal II of 11,600.00 is 10 %. The surcharge
    // keeps its 10 % and falls to 116.00, and the net is 11,600 + 1,160 + 116 + 116 = 12,992.00.
    QTest::newRow("sales-tax value") << false << int(STaxValField) << QStringLiteral("1160")
                                     << QStringLiteral(
                                            "10.00 1160.00 0.00 0.00 10.00 116.00 1.00 116.00 0.00 "
                                            "0.00 0.00 1600.00 11600.00 12992.00");
    // 12.5 % of 11,600.00 is 1,450.00, and the surcharge is worked again on that tax as 145.00.
    // TOT stays at 116.00 because it is charged on subtotal II, not on the tax.
    QTest::newRow("sales-tax rate") << false << int(STaxRateField) << QStringLiteral("12.5")
                                    << QStringLiteral("12.50 1450.00 0.00 0.00 10.00 145.00 1.00 116.00 0.00 "
                                                      "0.00 0.00 1600.00 11600.00 13311.00");
    QTest::newRow("surcharge rate") << false << int(SurRateField) << QStringLiteral("5")
                                    << QStringLiteral("13.00 1508.00 0.00 0.00 5.00 75.40 1.00 116.00 0.00 "
                                                      "0.00 0.00 1600.00 11600.00 13299.40");
    // The surcharge is a share of the sales tax, so its rate comes from 301.60 / 1,508.00 = 20 %.
    QTest::newRow("surcharge value") << false << int(SurValField) << QStringLiteral("301.60")
                                     << QStringLiteral(
                                            "13.00 1508.00 0.00 0.00 20.00 301.60 1.00 116.00 0.00 "
                                            "0.00 0.00 1600.00 11600.00 13525.60");
    QTest::newRow("TOT rate") << false << int(TotRateField) << QStringLiteral("2")
                              << QStringLiteral("13.00 1508.00 0.00 0.00 10.00 150.80 2.00 232.00 0.00 "
                                                "0.00 0.00 1600.00 11600.00 13490.80");
    // TOT is a share of subtotal II: 58.00 / 11,600.00 = 0.5 %. Nothing is charged on TOT, so only
    // the net moves with it.
    QTest::newRow("TOT value") << false << int(TotValField) << QStringLiteral("58")
                               << QStringLiteral("13.00 1508.00 0.00 0.00 10.00 150.80 0.50 58.00 0.00 "
                                                 "0.00 0.00 1600.00 11600.00 13316.80");
    // Packing joins subtotals I and II and every charge on them; the excise stays.
    QTest::newRow("packing value") << false << int(PackValField) << QStringLiteral("500")
                                   << QStringLiteral("13.00 1573.00 0.00 0.00 10.00 157.30 1.00 121.00 5.00 "
                                                     "0.00 0.00 1600.00 12100.00 13951.30");
    // Education tax is charged on the excise, not on the gross: 2 % of 1,600.00 is 32.00. It joins
    // subtotal II, so sales tax, surcharge and TOT grow too; the surcharge of 151.216 counts as
    // 151.22.
    QTest::newRow("education-tax rate") << false << int(EtRateField) << QStringLiteral("2")
                                        << QStringLiteral("13.00 1512.16 0.00 0.00 10.00 151.22 1.00 116.32 "
                                                          "0.00 2.00 32.00 1600.00 11632.00 13411.70");
    // The rate comes from the excise as well: 48.00 / 1,600.00 = 3 %, which takes subtotal II to
    // 11,648.00.
    QTest::newRow("education-tax value") << false << int(EtValField) << QStringLiteral("48")
                                         << QStringLiteral("13.00 1514.24 0.00 0.00 10.00 151.42 1.00 116.48 "
                                                           "0.00 3.00 48.00 1600.00 11648.00 13430.14");
    // The C.S.T. boxes count only while C.S.T. is chosen, the hidden ones never.
    QTest::newRow("C.S.T. rate under sales tax")
        << false << int(CstRateField) << QStringLiteral("5")
        << QStringLiteral("13.00 1508.00 5.00 0.00 10.00 150.80 1.00 "
                          "116.00 0.00 0.00 0.00 1600.00 11600.00 "
                          "13374.80");
    // Only entry through this box is without effect. A discount rate set in the footer before a
    // full pass does count: zeroBaseRefused relies on that to bring subtotal II to zero.
    QTest::newRow("hidden discount rate")
        << false << int(DiscRateField) << QStringLiteral("50")
        << QStringLiteral("13.00 1508.00 0.00 0.00 10.00 150.80 1.00 116.00 "
                          "0.00 0.00 0.00 1600.00 11600.00 13374.80");
    // The surcharge is charged on the C.S.T. as on the sales tax: 10 % of 464.00.
    QTest::newRow("C.S.T. with a surcharge rate")
        << true << int(SurRateField) << QStringLiteral("10")
        << QStringLiteral(
               "0.00 0.00 4.00 464.00 10.00 46.40 0.00 0.00 0.00 0.00 0.00 1600.00 11600.00 12110.40");
    // 5 % of 11,600.00 is 580.00 and the 10 % surcharge on it 58.00. The next row types 580.00 as
    // the value and must end in the same figures, so rate and value entry agree.
    QTest::newRow("C.S.T. rate with a surcharge")
        << true << int(CstRateField) << QStringLiteral("5")
        << QStringLiteral(
               "0.00 0.00 5.00 580.00 10.00 58.00 0.00 0.00 0.00 0.00 0.00 1600.00 11600.00 12238.00");
    QTest::newRow("C.S.T. value with a surcharge")
        << true << int(CstValField) << QStringLiteral("580")
        << QStringLiteral(
               "0.00 0.00 5.00 580.00 10.00 58.00 0.00 0.00 0.00 0.00 0.00 1600.00 11600.00 12238.00");
    // Under C.S.T. the divisor for the surcharge rate is the C.S.T. value: 92.80 / 464.00 = 20 %.
    QTest::newRow("surcharge value on the C.S.T.")
        << true << int(SurValField) << QStringLiteral("92.80")
        << QStringLiteral(
               "0.00 0.00 4.00 464.00 20.00 92.80 0.00 0.00 0.00 0.00 0.00 1600.00 11600.00 12156.80");
    // A full pass keeps the typed surcharge rate and ends in the same figures as typing that rate
    // did; nothing depends on which of the two came last.
    QTest::newRow("C.S.T. with a surcharge, all from rates")
        << true << int(AllFields) << QString()
        << QStringLiteral(
               "0.00 0.00 4.00 464.00 10.00 46.40 0.00 0.00 0.00 0.00 0.00 1600.00 11600.00 12110.40");
}

void TestSalesBillCalc::typedBox() {
    QFETCH(bool, cst);
    QFETCH(int, code);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    SalesFooter f = tenThousand();
    // ChooseCst drops the surcharge, so its rate has to be typed after the choice. The row's own
    // entry then starts from a C.S.T. of 464.00 with a surcharge of 46.40.
    if (cst) {
        ChooseCst(f);
        QVERIFY(EnterField(f, C("10000"), SurRateField, C("10")).ok);
    }
    // For the rows without typed text a zero goes in with AllFields; the expected figures show
    // that it overwrites no box.
    QVERIFY(EnterField(f, C("10000"), code, typed.isEmpty() ? Currency() : *Currency::fromString(typed)).ok);
    QCOMPARE(figures(f), expected);
}

// No CalcTotals follows either choice here, so the expected figures also prove that ChooseCst and
// ChooseSalesTax work the footer out themselves.
void TestSalesBillCalc::taxOptions() {
    SalesFooter f = tenThousand();
    ChooseCst(f);
    // C.S.T. 4 % of 11,600.00; surcharge and TOT dropped.
    QCOMPARE(figures(f), QStringLiteral("0.00 0.00 4.00 464.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 1600.00 "
                                        "11600.00 12064.00"));
    // 580.00 / 11,600.00 gives 5 %. With surcharge and TOT dropped, the net is just 11,600 + 580 =
    // 12,180.00.
    QVERIFY(EnterField(f, C("10000"), CstValField, C("580")).ok);
    QCOMPARE(f.cstRate, C("5"));
    QCOMPARE(f.net, C("12180"));
    // Back to sales tax: 13 % again, surcharge and TOT rates as they were left.
    f.surRate = C("10");
    // The surcharge rate was only written into the field, so the 150.80 below comes from this
    // call. The TOT rate stays at 0, since ChooseCst dropped it and going back does not restore
    // it: 11,600 + 1,508 + 150.80 = 13,258.80.
    ChooseSalesTax(f);
    QCOMPARE(figures(f),
             QStringLiteral("13.00 1508.00 0.00 0.00 10.00 150.80 0.00 0.00 0.00 0.00 0.00 1600.00 "
                            "11600.00 13258.80"));
}

// The grosses are picked so that 16 % lands on either side of half a rupee. 7,715.63 gives
// 1,234.5008, which still has to go down as 1,234.50 does, so the digits past the paisa must not
// push it up. 7,715.69 gives 1,234.5104 and goes up; 7,715.56 gives 1,234.4896 and goes down.
void TestSalesBillCalc::exciseMadeWhole_data() {
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("excise");
    QTest::newRow("exactly .50 goes down") << QStringLiteral("7715.63") << QStringLiteral("1234.00");
    QTest::newRow(".51 goes up") << QStringLiteral("7715.69") << QStringLiteral("1235.00");
    QTest::newRow(".49 goes down") << QStringLiteral("7715.56") << QStringLiteral("1234.00");
    QTest::newRow("whole stays") << QStringLiteral("10000") << QStringLiteral("1600.00");
}

void TestSalesBillCalc::exciseMadeWhole() {
    QFETCH(QString, gross);
    QFETCH(QString, excise);
    // The rounding rule is checked by itself first, so a failure tells a change in WholeRupees
    // from a change in how the footer uses it.
    QCOMPARE(WholeRupees(C("1234.50")), C("1234"));
    QCOMPARE(WholeRupees(C("1234.51")), C("1235"));
    SalesFooter f = NewBillFooter();
    CalcTotals(f, *Currency::fromString(gross), AllFields);
    QCOMPARE(f.excise.toString(2), excise);
}

// Typing a value means dividing by its base to find the rate, so a zero base leaves no rate to
// show. C.S.T. is chosen only for its own row, because its boxes do not count under sales tax.
void TestSalesBillCalc::zeroBaseRefused_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("cst");
    QTest::addColumn<bool>("refused");
    QTest::newRow("packing value") << int(PackValField) << false << true;
    QTest::newRow("sales-tax value") << int(STaxValField) << false << true;
    QTest::newRow("TOT value") << int(TotValField) << false << true;
    QTest::newRow("C.S.T. value") << int(CstValField) << true << true;
    // No tax to divide by: the rate stays, the value counts in the net.
    QTest::newRow("surcharge value") << int(SurValField) << false << false;
}

// A fully discounted bill without duty: every base is zero.
void TestSalesBillCalc::zeroBaseRefused() {
    QFETCH(int, code);
    QFETCH(bool, cst);
    QFETCH(bool, refused);
    // The gross passed in stays 10,000.00; the 100 % discount and the missing duty are what empty
    // the bases. That the packing value is refused too shows its rate is taken on the discounted
    // gross, not on the gross itself.
    SalesFooter f = NewBillFooter();
    f.discRate = C("100");
    f.dutyRate = {};
    if (cst) ChooseCst(f);
    CalcTotals(f, C("10000"), AllFields);
    QCOMPARE(f.subTot2, Currency());
    // A copy from before the entry, because a refused entry must leave the footer as it was.
    SalesFooter before = f;
    const CalcOutcome out = EnterField(f, C("10000"), code, C("50"));
    QCOMPARE(!out.ok, refused);
    if (refused) {
        QVERIFY(!out.message.isEmpty());
        QCOMPARE(figures(f), figures(before));
        // The typed field is compared by itself because figures() leaves the packing value out;
        // without this line a refused 50.00 could stay in that box unnoticed.
        QCOMPARE(*f.field(code), *before.field(code));
    } else {
        // With no tax and no subtotal, the net is the typed 50.00 alone.
        QCOMPARE(f.surRate, before.surRate);
        QCOMPARE(f.net, C("50"));
    }
}

// An empty bill is not an error, unlike a bill with a gross whose bases are zero. Both calls on a
// zero gross must return ok.
void TestSalesBillCalc::noGross() {
    SalesFooter f = tenThousand();
    QVERIFY(EnterField(f, C("10000"), PackValField, C("500")).ok);
    // The last line removed: packing back to 0, every value from its rate.
    QVERIFY(CalcTotals(f, Currency(), AllFields).ok);
    QCOMPARE(f.packVal, Currency());
    QCOMPARE(f.net, Currency());
    // A typed value on no gross works nothing out.
    QVERIFY(EnterField(f, Currency(), TotValField, C("10")).ok);
    // The same box is refused in zeroBaseRefused, where there is a gross but subtotal II is zero.
    // Here the value is taken, the rate keeps its 1 %, and the 10.00 goes straight into the net.
    QCOMPARE(f.totRate, C("1"));
    QCOMPARE(f.net, C("10"));
}

// ShownTotals keeps the stored tax, surcharge, TOT and packing values but takes the excise from
// its rate again. The stored 1,599.00 becomes 16 % of 10,000.00 = 1,600.00, and the net follows:
// 11,600 + 1,508 + 150.80 + 116 = 13,374.80. Had the stored excise been kept, the net would be one
// rupee less.
void TestSalesBillCalc::shownBillWorksTheExciseAgain() {
    SalesFooter f = NewBillFooter();
    f.excise = C("1599"); // as stored
    f.staxVal = C("1508");
    f.surVal = C("150.80");
    f.totVal = C("116");
    f.packVal = C("0");
    ShownTotals(f, C("10000"));
    QCOMPARE(f.excise, C("1600"));
    QCOMPARE(f.subTot2, C("11600"));
    QCOMPARE(f.net, C("13374.80"));
}

// A bill stored as the footer worked it out shows with the same figures:
// the stored values kept give what their rates give.
void TestSalesBillCalc::shownBillAsWorkedOut_data() {
    QTest::addColumn<bool>("cst");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("discRate");
    QTest::addColumn<QString>("packVal");
    QTest::addColumn<QString>("etRate");
    QTest::newRow("sales tax, plain") << false << "10000"
                                      << "0"
                                      << "0"
                                      << "0";
    QTest::newRow("sales tax, discount, packing, education tax") << false << "12345.67"
                                                                 << "2.5"
                                                                 << "310.4"
                                                                 << "2";
    QTest::newRow("C.S.T., discount and packing") << true << "987.65"
                                                  << "5"
                                                  << "12.35"
                                                  << "3";
    // 16 % of 1,003.17 is 160.5072, which is made 161.00. Showing the bill has to round the same
    // way as working it out, or the subtotals would differ by a rupee.
    QTest::newRow("excise rounding up") << false << "1003.17"
                                        << "0"
                                        << "0"
                                        << "1";
    QTest::newRow("no gross") << false << "0"
                              << "2"
                              << "0"
                              << "2";
}

void TestSalesBillCalc::shownBillAsWorkedOut() {
    QFETCH(bool, cst);
    QFETCH(QString, gross);
    QFETCH(QString, discRate);
    QFETCH(QString, packVal);
    QFETCH(QString, etRate);
    // The tax option is chosen before the rates are set and the footer is worked out, so the full
    // pass already runs under the option the row asks for.
    SalesFooter worked = NewBillFooter();
    if (cst) ChooseCst(worked);
    worked.discRate = *Currency::fromString(discRate);
    worked.packVal = *Currency::fromString(packVal);
    worked.etRate = *Currency::fromString(etRate);
    QVERIFY(CalcTotals(worked, *Currency::fromString(gross), AllFields).ok);

    SalesFooter shown = worked;
    // The four results are overwritten with a negative figure that none of these bills can give.
    // If ShownTotals left one of them alone, the comparison would fail instead of passing on the
    // copied value.
    shown.subTot1 = shown.excise = shown.subTot2 = shown.net = Currency(-1);
    ShownTotals(shown, *Currency::fromString(gross));
    // Compared as Currency and not through figures(), so a difference beyond the second decimal
    // fails as well.
    QCOMPARE(shown.gross, worked.gross);
    QCOMPARE(shown.subTot1, worked.subTot1);
    QCOMPARE(shown.excise, worked.excise);
    QCOMPARE(shown.subTot2, worked.subTot2);
    QCOMPARE(shown.net, worked.net);
}

void TestSalesBillCalc::challanSummary() {
    // Each line as the challan shows it: 200 at 80.01.
    const ChallanSummary c = SummariseChallan({{C("300"), C("60")}, {C("200"), C("80.005")}});
    // The value is 300 x 60.00 + 200 x 80.01 = 34,002.00; the unrounded 80.005 would give
    // 34,001.00. The rate, 68.004, shows as 68.00, and the amount stays at the value instead of
    // 500 x 68.00 = 34,000.00. The duty is 16 % with its paise kept, not made whole as the
    // footer's excise is.
    QVERIFY(c.ok);
    QCOMPARE(c.qty, C("500"));
    QCOMPARE(c.value, C("34002"));
    QCOMPARE(c.rate, C("68"));
    QCOMPARE(c.amount, C("34002"));
    QCOMPARE(c.duty, C("5440.32"));
    // 3 at 10.00 and 4 at 12.50: 80.00 over 7 shows as 11.43; the line bills 80.00.
    const ChallanSummary d = SummariseChallan({{C("3"), C("10")}, {C("4"), C("12.50")}});
    // 7 x 11.43 would be 80.01, so the amount has to come from the summed value and not from the
    // shown rate.
    QCOMPARE(d.value, C("80"));
    QCOMPARE(d.rate, C("11.43"));
    QCOMPARE(d.amount, C("80"));
    QCOMPARE(d.duty, C("12.80"));
    // Without a total quantity there is nothing to divide the value by, so both a zero quantity
    // and an empty challan come back not ok.
    QVERIFY(!SummariseChallan({{C("0"), C("60")}}).ok);
    QVERIFY(!SummariseChallan({}).ok);
}

void TestSalesBillCalc::challanRateGivesValueBack_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("rate"); // the rate stored, as its shortest text
    QTest::newRow("large quantity") << "9999"
                                    << "10049"
                                    << "1.005";
    QTest::newRow("four-decimal quantity") << "1.0003"
                                           << "16.50"
                                           << "16.5";
    // 34,002 / 500 is exactly 68.004. This is the challan of challanSummary, whose shown rate of
    // 68.00 would lose 2.00 on the line.
    QTest::newRow("two places enough") << "500"
                                       << "34002"
                                       << "68.004";
    QTest::newRow("fraction of a unit") << "0.0001"
                                        << "0.01"
                                        << "100";
    // The fixed seed gives the same forty rows on each run, so a failing row can be run again by
    // its name.
    QRandomGenerator g(20260506);
    for (int i = 0; i < 40; ++i) {
        // Raw units are ten-thousandths, so quantities run from 0.0001 to just under 200,000 with
        // four decimals in use.
        const qint64 qtyRaw = g.bounded(1, 2000000000);
        // Built in 64 bits, since the product goes far past the 32-bit range. The raw value below
        // is a hundred times this, which keeps it to whole paise; a value with finer decimals
        // could not come back from an amount rounded to the paisa.
        const qint64 cents = g.bounded(1, 2000000000) * qint64(g.bounded(1, 50));
        QTest::addRow("random %d", i)
            << Currency::fromRaw(qtyRaw).toString() << Currency::fromRaw(cents * 100).toString() << QString();
    }
}

// The rate a bill stores for a challan's line gives the challan's value back
// to the paisa, whatever the quantity.
void TestSalesBillCalc::challanRateGivesValueBack() {
    QFETCH(QString, qty);
    QFETCH(QString, value);
    QFETCH(QString, rate);
    const Currency q = *Currency::fromString(qty), v = *Currency::fromString(value);
    // The stored rate is a double, not a Currency, so it can hold more than four decimals where
    // the quantity needs them. An empty result would mean that no rate was found.
    const std::optional<double> stored = ::LineFigures::RateGivingAmount(q, v);
    QVERIFY(stored);
    QCOMPARE(::LineFigures::AmountAtStoredRate(q, *stored), v);
    // The random rows leave the rate empty: for them only the way back to the value is checked,
    // not which rate was chosen.
    if (!rate.isEmpty()) QCOMPARE(decimal::shortest(*stored), rate);
}

// A complete bill: strict entry with every field given.
static BillCheckInput completeBill() {
    // This input has to pass CheckBill untouched, as the "complete" row verifies. The other rows
    // spoil it in one respect, so a new required field must be filled in here too, or they would
    // fail for the wrong reason.
    BillCheckInput in;
    in.strict = true;
    in.actId = 31;
    in.consigneeId = 32;
    in.customerId = 33;
    in.docNo = QStringLiteral("1");
    in.dcNo = QStringLiteral("DC/1");
    in.orderNo = QStringLiteral("PO-9");
    in.jobName = QStringLiteral(" "); // blanks count as given
    in.color = QStringLiteral(" ");
    in.lrNo = QStringLiteral("LR-5");
    in.chapterHead = QStringLiteral("8483");
    in.vehicleNo = QStringLiteral("MH15");
    in.remark = QStringLiteral("first lot");
    in.dutyRate = C("16");
    in.exGoodId = 1;
    SalesLine l;
    // The line agrees with the bill: 960.00 is 16 % of 6,000.00, and the gross equals the only
    // line's amount.
    l.nos = C("4");
    l.packId = 2;
    l.duty = C("960");
    l.amount = C("6000");
    in.lines = {l};
    in.gross = C("6000");
    in.net = C("8000");
    // One day for the four dates meets both date rules at once: due not before the document, and
    // document, preparation and removal on the same day.
    in.docDate = in.dueDate = in.issDate = in.remvDate = QDate(2026, 5, 5);
    // Equal times pass; only an invoice time later than the removal is refused.
    in.issTime = in.remvTime = QStringLiteral("10:30");
    return in;
}

// A box typed and then left: the box shows its figure with two decimals and
// the footer is worked out on that figure, whatever the typing left.
void TestSalesBillCalc::leavingABoxWorksOnTheShownFigure_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // staxRate staxVal cstRate cstVal surRate surVal totRate totVal packRate etRate etVal excise subTot2 net
    QTest::newRow("TOT value 116.005")
        << int(TotValField) << "116.005"
        << "13.00 1508.00 0.00 0.00 10.00 150.80 1.00 116.01 0.00 0.00 0.00 1600.00 11600.00 13374.81";
    // Here the extra decimals round away: 1160.0049 shows as 1,160.00, and the figures match those
    // of a plain 1160 typed into the box.
    QTest::newRow("sales-tax value 1160.0049")
        << int(STaxValField) << "1160.0049"
        << "10.00 1160.00 0.00 0.00 10.00 116.00 1.00 116.00 0.00 0.00 0.00 1600.00 11600.00 12992.00";
    // Typed, 9.995 % gives a surcharge of 150.72; shown as 10.00 % it is 150.80.
    QTest::newRow("surcharge rate 9.995")
        << int(SurRateField) << "9.995"
        << "13.00 1508.00 0.00 0.00 10.00 150.80 1.00 116.00 0.00 0.00 0.00 1600.00 11600.00 13374.80";
    // 150.005 shows as 150.01, so subtotal II is 10,000 + 150.01 + 1,600 = 11,750.01. Its 13 % is
    // 1,527.5013, taken as 1,527.50, and the net is 11,750.01 + 1,527.50 + 152.75 + 117.50 =
    // 13,547.76.
    QTest::newRow("packing value 150.005")
        << int(PackValField) << "150.005"
        << "13.00 1527.50 0.00 0.00 10.00 152.75 1.00 117.50 1.50 0.00 0.00 1600.00 11750.01 13547.76";
}

void TestSalesBillCalc::leavingABoxWorksOnTheShownFigure() {
    QFETCH(int, code);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const Currency value = *Currency::fromString(typed);
    SalesFooter f = tenThousand();
    // While typing goes on, the field keeps the figure exactly as typed, with its third and fourth
    // decimals; rounding it at this stage would be too early, and the next check would fail.
    QVERIFY(EnterField(f, f.gross, code, value).ok);
    QCOMPARE(*f.field(code), value);
    // Left by another box's code nothing changes.
    SalesFooter other = f;
    // Done on a copy, so that the real leaving below still starts from the typed, unrounded state.
    QVERIFY(LeaveField(other, other.gross, code, false, value).ok);
    QCOMPARE(figures(other), figures(f));
    QVERIFY(LeaveField(f, f.gross, code, true, value).ok);
    QCOMPARE(*f.field(code), value.round(2));
    QCOMPARE(figures(f), expected);
    // Exact equality: the net must be the sum of the parts as shown, with no hidden fraction of a
    // paisa left from the typing.
    QCOMPARE(f.net, f.subTot2 + f.staxVal + f.cstVal + f.surVal + f.totVal);
}

// The change is a key that entryChecks turns into one altered input. An empty message stands for a
// bill that passes, and the focus names the box the failure should point to.
void TestSalesBillCalc::entryChecks_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("complete") << QString() << QString() << QString();
    QTest::newRow("no consignee") << QStringLiteral("consignee")
                                  << QStringLiteral("Please select the Consignee.")
                                  << QStringLiteral("TxtCnge");
    // Three blanks do not count as a challan number, although a single blank is accepted as a job
    // name; the two fields are checked by different rules.
    QTest::newRow("blank challan number")
        << QStringLiteral("dcNo") << QStringLiteral("Enter DC No.") << QStringLiteral("TxtDcNo");
    QTest::newRow("empty job name") << QStringLiteral("jobName") << QStringLiteral("Enter jobWork Name.")
                                    << QStringLiteral("TxtJW");
    QTest::newRow("line without duty")
        << QStringLiteral("duty") << QStringLiteral("Enter Excise Rate.") << QStringLiteral("Fg");
    // The same missing duty as in the row above passes once strict entry is off.
    QTest::newRow("not strict: line without duty") << QStringLiteral("lax duty") << QString() << QString();
    QTest::newRow("due date before the bill")
        << QStringLiteral("due")
        << QStringLiteral("The due date should be greather than or equal to document date")
        << QStringLiteral("DTPDueDate");
    QTest::newRow("removed another day")
        << QStringLiteral("removal")
        << QStringLiteral("Document Date, Invoice Preparation Date, Date of Removal should be same.")
        << QStringLiteral("DTPRemDate");
    QTest::newRow("invoiced after removal")
        << QStringLiteral("time")
        << QStringLiteral("Time of invoice can not be greater than time of Removal.")
        << QStringLiteral("DTPRemTime");
}

void TestSalesBillCalc::entryChecks() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    BillCheckInput in = completeBill();
    if (change == QLatin1String("consignee")) in.consigneeId = 0;
    if (change == QLatin1String("dcNo")) in.dcNo = QStringLiteral("   ");
    if (change == QLatin1String("jobName")) in.jobName.clear();
    // Matches both "duty" and "lax duty", so the two rows lose the same figure and differ only in
    // the strict flag set on the next line.
    if (change.endsWith(QLatin1String("duty"))) in.lines[0].duty = {};
    if (change == QLatin1String("lax duty")) in.strict = false;
    if (change == QLatin1String("due")) in.dueDate = in.docDate.addDays(-1);
    if (change == QLatin1String("removal")) in.remvDate = in.docDate.addDays(1);
    // Moves the invoice to 11:00 against a removal at 10:30 on the same day.
    if (change == QLatin1String("time")) in.issTime = QStringLiteral("11:00");
    const BillCheckFailure f = CheckBill(in);
    QCOMPARE(f.ok, message.isEmpty());
    QCOMPARE(f.message, message);
    QCOMPARE(f.focus, focus);
    // The line index counts from 0 and is checked only when the failure points at the grid of
    // lines; for other boxes this test says nothing about it.
    if (focus == QLatin1String("Fg")) QCOMPARE(f.line, 0);
}

// The footer and entry checks work on plain values, so the test needs no window system and runs on
// a core application.
QTEST_GUILESS_MAIN(TestSalesBillCalc)
#include "tst_salesbillcalc.moc"
