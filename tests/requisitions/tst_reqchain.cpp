// Requisition line routines, charge chain per edited-field code and rounding
// of the net, against worked figures.

#include "Session.h"

#include "core/Globals.h"
#include "requisitions/RequisitionChain.h"

#include <QTest>

#include <memory>

using namespace requisitions::br;
using namespace orders;

namespace {

// The parse result is dereferenced unchecked, so the text given must be a valid amount; the
// literals below all are.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A line of the given amount with no discount and no taxes.
OrderLine lineOf(const char* amount) {
    // Quantity 1 makes rate, amount, sub total and total the same figure, so the line is
    // consistent without running ValidCol. With the tax and discount fields left at their
    // defaults, a footer without rates gives a net equal to the amount passed in.
    OrderLine l;
    l.prdId = 1;
    l.qty = Currency(1);
    l.rate = l.amount = l.subTotal = l.total = C(amount);
    return l;
}

// Gross and amount total 1000.00; packing 2, discount 5, duty 16, cess 2, sales tax 4.
Footer fullFooter() {
    // Only rates are filled in. The value boxes and sub totals stay at their defaults until
    // CalcReqTotals works them out, so a test needs one full run before it can compare figures.
    // Duty has its own members (dutyRate, dutyVal) and no entry in the box array.
    Footer f;
    f.box[PackRate] = C("2");
    f.box[DiscRate] = C("5");
    f.dutyRate = C("16");
    f.box[ETRate] = C("2");
    f.box[STaxRate] = C("4");
    return f;
}

// Shared by several tests, hence const. The round gross of 1000 lets a percentage be read off
// directly: 2 % packing is 20.00.
const QList<OrderLine> kThousand{lineOf("600"), lineOf("400")};

} // namespace

// QtTest runs the private slots as tests. A slot with a partner of the same name ending in _data
// is run once per row of that partner, and QFETCH picks up the columns by name, so column names
// and types must match in both.
class TestReqChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A single line is carried through the whole slot, so each step starts from what the previous
    // one left. Moving or dropping a step changes the figures expected after it.
    void lineRoutines() {
        OrderLine l;
        l.prdId = 1;
        l.edRate = C("16");
        l.staxRate = C("4");
        QVERIFY(ValidCol(l, ColQty, C("3"), false).accepted);
        // The rate is kept to two places and the amount is worked from it.
        QVERIFY(ValidCol(l, ColRate, C("10.333"), false).accepted);
        // Shows that the rounding of the rate comes first: 3 x 10.333 is 30.999 and would give
        // 31.00, while 3 x 10.33 gives 30.99.
        QCOMPARE(l.amount, C("30.99"));
        QCOMPARE(l.rate, C("10.33"));
        // Duty is 16 % of 30.99 = 4.9584, so 4.96. It is worked out on the line but enters neither
        // the sub total nor the total: 30.99 + 1.24 tax = 32.23.
        QCOMPARE(l.edVal, C("4.96"));
        QCOMPARE(l.subTotal, C("30.99"));
        QCOMPARE(l.staxVal, C("1.24"));
        QCOMPARE(l.total, C("32.23"));

        // The later quantity multiplies by the rounded rate.
        QVERIFY(ValidCol(l, ColQty, C("2"), false).accepted);
        // 2 x 10.33 = 20.66; duty is 3.3056, so 3.31, and tax is 0.8264, so 0.83. The unrounded
        // 10.333 would have given 20.67.
        QCOMPARE(l.amount, C("20.66"));
        QCOMPARE(l.edVal, C("3.31"));
        QCOMPARE(l.staxVal, C("0.83"));
        QCOMPARE(l.total, C("21.49"));

        // Puts the quantity back to 3, so that the amount typed next does not divide evenly.
        QVERIFY(ValidCol(l, ColQty, C("3"), false).accepted);
        // A typed amount gives the rate; the amount is then quantity x rate.
        QVERIFY(ValidCol(l, ColAmount, C("100"), false).accepted);
        // 100 / 3 gives 33.33, and 3 x 33.33 is 99.99. The typed 100 does not survive, because the
        // amount has to agree with quantity and rounded rate.
        QCOMPARE(l.rate, C("33.33"));
        QCOMPARE(l.amount, C("99.99"));

        QVERIFY(ValidCol(l, ColDiscVal, C("7"), false).accepted);
        // The typed discount is kept and the rate worked back from it: 7 on 99.99 is 7.0007 %,
        // stored as 7.00. Sales tax then follows the reduced sub total: 4 % of 92.99 = 3.7196, so
        // 3.72.
        QCOMPARE(l.discRate, C("7.00"));
        QCOMPARE(l.subTotal, C("92.99"));
        QCOMPARE(l.staxVal, C("3.72"));
        QCOMPARE(l.total, C("96.71"));

        QVERIFY(ValidCol(l, ColSTaxVal, C("5"), false).accepted);
        // The base for the tax rate is the sub total after discount, not the amount: 5 on 92.99 is
        // 5.377 %, so 5.38. On 99.99 it would have been 5.00.
        QCOMPARE(l.staxRate, C("5.38"));
        QCOMPARE(l.total, C("97.99"));
    }

    // Zero and negative quantities are refused with an empty message. The balance matters only
    // when the linked flag is set: 9 against a balance of 5 passes on a direct line, whereas a
    // linked line may take exactly 5 but not 5.01.
    void quantityRules_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << QStringLiteral("0") << false << false << QString();
        QTest::newRow("negative") << QStringLiteral("-2") << false << false << QString();
        QTest::newRow("direct, above balance") << QStringLiteral("9") << false << true << QString();
        QTest::newRow("linked, at balance") << QStringLiteral("5") << true << true << QString();
        QTest::newRow("linked, above balance")
            << QStringLiteral("5.01") << true << false
            << QStringLiteral("Quantity can not more than balance quantity.");
    }
    void quantityRules() {
        QFETCH(QString, qty);
        QFETCH(bool, linked);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        OrderLine l = lineOf("10");
        // The balance is set in the direct rows too, which is what shows that an unlinked line
        // ignores it.
        l.pendQty = C("5");
        const OrderLine before = l;
        const CellResult r = ValidCol(l, ColQty, *Currency::fromString(qty), linked);
        QCOMPARE(r.accepted, accepted);
        QCOMPARE(r.message, message);
        // A refused quantity must not have reworked the line, so the amount is still the 10 it was
        // built with.
        if (!accepted) QCOMPARE(l.amount, before.amount);
    }

    // A value worked back over a zero base is refused, never divided by zero.
    void zeroBaseRefused_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("discVal");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        const QString noAmount = QStringLiteral("Amount is zero.");
        const QString noSubTotal =
            QStringLiteral("Sub total is negative or zero: the sales tax can not be worked out.");
        QTest::newRow("disc val, no amount") << "0"
                                             << "0" << int(ColDiscVal) << "5" << false << noAmount;
        // Typing 0 is accepted even on a zero base, since there is no rate to work out; otherwise
        // such a box could not be cleared.
        QTest::newRow("disc val 0, no amount") << "0"
                                               << "0" << int(ColDiscVal) << "0" << true << QString();
        // With no amount the sub total is zero as well, yet the message names the amount: that
        // cause is reported ahead of the sub total.
        QTest::newRow("tax val, no amount") << "0"
                                            << "0" << int(ColSTaxVal) << "5" << false << noAmount;
        QTest::newRow("tax val, fully discounted") << "100"
                                                   << "100" << int(ColSTaxVal) << "5" << false << noSubTotal;
        // 100 less 120 leaves a sub total of -20. A negative base is refused just like a zero one,
        // and the row also relies on ValidCol accepting a discount larger than the amount.
        QTest::newRow("tax val, discounted beyond the amount")
            << "100"
            << "120" << int(ColSTaxVal) << "5" << false << noSubTotal;
        QTest::newRow("tax val 0, fully discounted") << "100"
                                                     << "100" << int(ColSTaxVal) << "0" << true << QString();
        // The counter-case: 50 of 100 is left, so a tax of 5 has a base to be worked back over.
        QTest::newRow("tax val, sub total left") << "100"
                                                 << "50" << int(ColSTaxVal) << "5" << true << QString();
    }
    void zeroBaseRefused() {
        QFETCH(QString, amount);
        QFETCH(QString, discVal);
        QFETCH(int, col);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        OrderLine l = lineOf(amount.toLatin1().constData());
        // This preparing edit must succeed, which is why the rows with amount 0 carry a discount
        // of 0; any other value would be refused here before the edit under test.
        QVERIFY(ValidCol(l, ColDiscVal, *Currency::fromString(discVal), false).accepted);
        // Copied after the discount went in, so the comparison below isolates the second edit.
        const OrderLine before = l;
        const CellResult r = ValidCol(l, col, *Currency::fromString(value), false);
        QCOMPARE(r.accepted, accepted);
        QCOMPARE(r.message, message);
        if (!accepted) {
            QCOMPARE(l.staxRate, before.staxRate);
            QCOMPARE(l.discRate, before.discRate);
            QCOMPARE(l.total, before.total);
        }
    }

    // The chain in numbers: 1000 + 20 packing - 50 discount = 970. Duty is 16 % of that, 155.20,
    // and cess is 2 % of the duty, 3.104, so 3.10. Together they make 1128.30, on which 4 % sales
    // tax is 45.132, so 45.13, and the net is 1173.43.
    void fullRecomputation() {
        Footer f = fullFooter();
        ChainState st;
        CalcReqTotals(kThousand, f, st, {});
        QCOMPARE(f.gross, C("1000.00"));
        QCOMPARE(f.box[PackVal], C("20.00"));
        QCOMPARE(f.box[DiscVal], C("50.00"));
        QCOMPARE(f.subTot1, C("970.00"));
        QCOMPARE(f.dutyVal, C("155.20"));
        QCOMPARE(f.box[ETVal], C("3.10"));
        QCOMPARE(f.subTot2, C("1128.30"));
        QCOMPARE(f.box[STaxVal], C("45.13"));
        QCOMPARE(f.net, C("1173.43"));
        // An empty rounding function was passed, so the rounded net is simply the net.
        QCOMPARE(f.rndNet, C("1173.43"));
        // The state remembers the value of the box from this run as well as the footer holding it.
        QCOMPARE(st.lastVal[PackVal], C("20.00"));
    }

    // Each code from the full footer above: a box typed, then the figures
    // that follow; a figure not listed keeps its value from the full run.
    void editedField_data() {
        // The code is the index of the typed box. The partner is the other half of its rate and
        // value pair, which the chain has to fill in; where a pair has both halves listed, the two
        // rows arrive at the same totals.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("partner");
        QTest::addColumn<QString>("partnerValue");
        QTest::addColumn<QString>("subTot2");
        QTest::addColumn<QString>("net");
        // packing 3 %: 30.00, S1 980.00, duty 156.80, cess 3.14, S2 1139.94, tax 45.60
        QTest::newRow("0 packing rate") << int(PackRate) << "3" << int(PackVal) << "30.00"
                                        << "1139.94"
                                        << "1185.54";
        QTest::newRow("1 packing value") << int(PackVal) << "30" << int(PackRate) << "3.00"
                                         << "1139.94"
                                         << "1185.54";
        // discount 100 on gross 1000 (packing 20 stands): rate 10.00, S1 920.00,
        // duty 147.20, cess 2.94, S2 1070.14, tax 42.81
        QTest::newRow("3 discount value") << int(DiscVal) << "100" << int(DiscRate) << "10.00"
                                          << "1070.14"
                                          << "1112.95";
        QTest::newRow("2 discount rate") << int(DiscRate) << "10" << int(DiscVal) << "100.00"
                                         << "1070.14"
                                         << "1112.95";
        // cess value 5 on duty 155.20: rate 3.22, S2 1130.20, tax 45.21
        QTest::newRow("5 cess value") << int(ETVal) << "5" << int(ETRate) << "3.22"
                                      << "1130.20"
                                      << "1175.41";
        // discount on gross 10 on gross 1000: rate 1.00, S2 1118.30, tax 44.73
        QTest::newRow("7 LO value") << int(LOVal) << "10" << int(LORate) << "1.00"
                                    << "1118.30"
                                    << "1163.03";
        QTest::newRow("6 LO rate") << int(LORate) << "1" << int(LOVal) << "10.00"
                                   << "1118.30"
                                   << "1163.03";
        // sales tax only: 5 % of 1128.30 = 56.42
        QTest::newRow("8 sales-tax rate") << int(STaxRate) << "5" << int(STaxVal) << "56.42"
                                          << "1128.30"
                                          << "1184.72";
        QTest::newRow("9 sales-tax value") << int(STaxVal) << "56.42" << int(STaxRate) << "5.00"
                                           << "1128.30"
                                           << "1184.72";
        // The base is sub total 2, not the net: 11.28 on 1128.30 is 0.9997 %, so 1.00. The charge
        // is added after the sales tax without changing it: 1173.43 + 11.28 = 1184.71.
        QTest::newRow("11 octroi value") << int(OctrVal) << "11.28" << int(OctrRate) << "1.00"
                                         << "1128.30"
                                         << "1184.71";
        // 1 % of 1128.30 is 11.283, so 11.28. Worked on the net of 1173.43 it would have been
        // 11.73.
        QTest::newRow("14 add other 2 rate") << int(Add2Rate) << "1" << int(Add2Val) << "11.28"
                                             << "1128.30"
                                             << "1184.71";
    }
    void editedField() {
        QFETCH(int, code);
        QFETCH(QString, typed);
        QFETCH(int, partner);
        QFETCH(QString, partnerValue);
        QFETCH(QString, subTot2);
        QFETCH(QString, net);
        Footer f = fullFooter();
        ChainState st;
        // The full run comes first so that the edit meets a footer with worked figures, as a value
        // typed into empty totals would have no base.
        CalcReqTotals(kThousand, f, st, {});
        // Follows the order of an edit: the key is noted in the state, the box takes its new
        // content, BoxChanged confirms that this is a change, and the second run recalculates for
        // that code.
        BoxKey(st, code);
        f.box[code] = *Currency::fromString(typed);
        QVERIFY(BoxChanged(st, f, code, f.box[code], false));
        CalcReqTotals(kThousand, f, st, {});
        QCOMPARE(f.box[partner], *Currency::fromString(partnerValue));
        QCOMPARE(f.subTot2, *Currency::fromString(subTot2));
        QCOMPARE(f.net, *Currency::fromString(net));
    }

    // BoxChanged is left out here, so it is CalcReqTotals itself that works the rate back from the
    // value typed.
    void typedDiscountSurvivesFullRun() {
        Footer f = fullFooter();
        ChainState st;
        CalcReqTotals(kThousand, f, st, {});
        BoxKey(st, DiscVal);
        f.box[DiscVal] = C("100");
        CalcReqTotals(kThousand, f, st, {});
        QCOMPARE(f.box[DiscRate], C("10.00"));
        // With no edited field set, the run works values from rates again. The 100.00 stays
        // because the rate has become 10.00; with the old 5 % rate the box would have returned to
        // 50.00.
        st.editFld = -1;
        CalcReqTotals(kThousand, f, st, {});
        QCOMPARE(f.box[DiscVal], C("100.00"));
    }

    // A typed value whose base is zero works nothing back.
    void zeroBaseBranches() {
        Footer f;
        ChainState st;
        // Without lines the gross is zero, which leaves none of the charge boxes a base; the loop
        // checks them one by one and prints the number of a box that fails.
        CalcReqTotals({}, f, st, {});
        QCOMPARE(f.net, C("0.00"));
        for (int box = 0; box < ChargeBoxCount; ++box)
            QVERIFY2(!BoxTypable(f, box), qPrintable(QString::number(box)));

        // Lines but no duty: the cess value is refused keystroke by keystroke.
        Footer g = fullFooter();
        // A duty of zero takes away the base of the cess, while the discount still has the gross
        // of 1000 to work on. That is why one box is closed and the other open below.
        g.dutyRate = {};
        CalcReqTotals(kThousand, g, st, {});
        QVERIFY(!BoxTypable(g, ETVal));
        QVERIFY(BoxTypable(g, DiscVal));
        BoxKey(st, ETVal);
        // Writes the value past the BoxTypable check, to show that the chain guards itself: with a
        // duty of zero the cess rate is left as it was.
        g.box[ETVal] = C("5");
        const Currency rateBefore = g.box[ETRate];
        CalcReqTotals(kThousand, g, st, {});
        QCOMPARE(g.box[ETRate], rateBefore);
    }

    // The row names give the meaning of the codes: step 1 is 0.05, 4 is 0.25, 6 is 1 and 0 is no
    // rounding; method 1 goes up, 2 to the nearest step and 3 down. A blank method acts like 1.
    void rounding_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("0.05 up") << "1"
                                 << "1"
                                 << "100.01"
                                 << "100.05";
        QTest::newRow("0.05 up, blank method") << "1"
                                               << " "
                                               << "100.01"
                                               << "100.05";
        // A net already on a step stays there; rounding up must not carry 100.05 on to 100.10.
        QTest::newRow("0.05 up, on step") << "1"
                                          << "1"
                                          << "100.05"
                                          << "100.05";
        // Half of the step is 0.025, so a remainder of 0.02 falls back and 0.03 goes up. The rows
        // with 12 and 13 repeat this for an odd step: 100.12 to 100.10, 100.13 to 100.15.
        QTest::newRow("0.05 half 02") << "1"
                                      << "2"
                                      << "100.02"
                                      << "100.00";
        QTest::newRow("0.05 half 03") << "1"
                                      << "2"
                                      << "100.03"
                                      << "100.05";
        QTest::newRow("0.05 half 12") << "1"
                                      << "2"
                                      << "100.12"
                                      << "100.10";
        QTest::newRow("0.05 half 13") << "1"
                                      << "2"
                                      << "100.13"
                                      << "100.15";
        QTest::newRow("0.05 half, on step") << "1"
                                            << "2"
                                            << "100.10"
                                            << "100.10";
        QTest::newRow("1 up") << "6"
                              << "1"
                              << "100.01"
                              << "101.00";
        QTest::newRow("1 half 49") << "6"
                                   << "2"
                                   << "100.49"
                                   << "100.00";
        // Exactly half a step goes up, in contrast to the 49 of the row before.
        QTest::newRow("1 half 50") << "6"
                                   << "2"
                                   << "100.50"
                                   << "101.00";
        QTest::newRow("1 drop") << "6"
                                << "3"
                                << "100.99"
                                << "100.00";
        // Steps count from zero, so 10.30 lies between 10.25 and 10.50 and goes up to 10.50.
        QTest::newRow("0.25 up") << "4"
                                 << "1"
                                 << "10.30"
                                 << "10.50";
        QTest::newRow("none") << "0"
                              << "1"
                              << "100.01"
                              << "100.01";
    }
    // Checks one setting by three routes: RoundNet called directly, the chain with a rounder, and
    // the chain with the setting read from the database.
    void rounding() {
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, net);
        QFETCH(QString, rounded);
        const RoundSetting s{true, step, method};
        QString problem;
        QCOMPARE(RoundNet(s, *Currency::fromString(net), &problem), *Currency::fromString(rounded));
        QVERIFY(problem.isEmpty());

        // Through the chain: the difference follows the rounded net.
        Footer f;
        ChainState st;
        OnceRounder rounder(s, {});
        // The line has no taxes and the footer no rates, so the net reaching the rounder is the
        // amount of the row. std::ref hands over this very rounder instead of a copy.
        CalcReqTotals({lineOf(net.toLatin1().constData())}, f, st, std::ref(rounder));
        QCOMPARE(f.rndNet, *Currency::fromString(rounded));
        // The difference is signed: 100.01 rounded up to 101.00 gives 0.99, and 100.99 dropped to
        // 100.00 gives -0.99.
        QCOMPARE(f.round, *Currency::fromString(rounded) - *Currency::fromString(net));

        // The same setting stored in the company's row (its 4th and 5th
        // characters) and read as the window reads it.
        if (!m_session) m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
        // Replaces just characters 4 and 5. Appending zeros pads a short text so that the first
        // part is three characters long; step 6 and method 2 turn ABCxyDE into ABC62DE. A blank
        // method is written as one space, which keeps the later characters in place.
        Globals::cnSysDb.execute(
            QStringLiteral("UPDATE NewMst SET NewRes1 = substr(NewRes1 || '000', 1, 3) || "
                           "? || ? || substr(NewRes1, 6) WHERE NewId = ?"),
            {step, method, Globals::intNewId});
        const RoundSetting stored = ReadRoundSetting(Globals::cnSysDb, Globals::intNewId);
        Footer g;
        ChainState st2;
        OnceRounder fromRow(stored, {});
        CalcReqTotals({lineOf(net.toLatin1().constData())}, g, st2, std::ref(fromRow));
        QCOMPARE(g.rndNet, *Currency::fromString(rounded));
    }

    // A missing or wrong setting leaves the net and is told once per rounder.
    void roundingSettingToldOnce_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << ""
                               << "Rounding value is not given in database";
        QTest::newRow("wrong") << "9"
                               << "Rounding value is not given properly";
    }
    void roundingSettingToldOnce() {
        QFETCH(QString, step);
        QFETCH(QString, message);
        QStringList told;
        // The second argument receives the messages. The list is captured by reference, so it must
        // outlive the rounder.
        OnceRounder rounder(RoundSetting{true, step, QStringLiteral("1")},
                            [&](const QString& m) { told << m; });
        Footer f;
        ChainState st;
        // Three different nets go through the same rounder and meet the same problem, yet one
        // message is expected in the end. Because what was told is held in the rounder, it is
        // passed by std::ref; a copy per run could tell it again.
        for (const char* amount : {"100.01", "100.02", "100.03"}) {
            CalcReqTotals({lineOf(amount)}, f, st, std::ref(rounder));
            QCOMPARE(f.rndNet, f.net);
        }
        QCOMPARE(told, QStringList{message});

        // No company row: unchanged, nothing told.
        QString problem;
        // A default setting stands for a company row that was not found. Unlike a row with a blank
        // step, this is not reported as a problem.
        QCOMPARE(RoundNet(RoundSetting{}, C("100.01"), &problem), C("100.01"));
        QVERIFY(problem.isEmpty());
    }

private:
    // The sample company, for the settings read from its row.
    std::unique_ptr<testsupport::SampleSession> m_session;
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestReqChain)
#include "tst_reqchain.moc"
