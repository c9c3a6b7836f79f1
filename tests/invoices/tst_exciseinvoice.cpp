// The excise purchase invoice's lines, footer and deductions worked out
// without a window, by hand figures.

#include "invoices/ExciseInvoice.h"

#include <QTest>

#include <stdexcept>

using namespace invoices;
using namespace invoices::excise;

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A plain line of qty x rate: no discount, packing, duty or tax.
ExciseLine line(const char* qty, const char* rate) {
    ExciseLine l;
    l.prdId = 1;
    l.qty = C(qty);
    l.rate = C(rate);
    RunChain(l, 1, {});
    return l;
}

// Lines of 1,000.40 in all; add other 10 %, less other 2 %.
ExciseInvoice bill() {
    ExciseInvoice inv;
    inv.lines = {line("10", "50"), line("4", "125.10")};
    inv.charges.addOthRate = C("10");
    inv.charges.lessOthRate = C("2");
    return inv;
}

} // namespace

Q_DECLARE_METATYPE(invoices::excise::EditedField)
Q_DECLARE_METATYPE(invoices::TdsRate)

class TestExciseInvoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The box typed in last stands; its partners follow, and the net is
    // rounded to the rupee.
    void footerByEditedBox_data() {
        QTest::addColumn<EditedField>("edited");
        QTest::addColumn<QString>("addRate");
        QTest::addColumn<QString>("addVal");
        QTest::addColumn<QString>("lessRate");
        QTest::addColumn<QString>("lessVal");
        QTest::addColumn<QString>("net");
        // gross 1,000.40; add 10 % = 100.04; less 2 % of 1,100.44 = 22.01
        QTest::newRow("add rate") << EditedField::AddRate << "10"
                                  << "100.04"
                                  << "2"
                                  << "22.01"
                                  << "1078";
        // add value 50 stands: its rate 5 %, less 2 % of 1,050.40 = 21.01
        QTest::newRow("add value") << EditedField::AddVal << "5"
                                   << "50"
                                   << "2"
                                   << "21.01"
                                   << "1029";
        // less 2 % of 1,000.40 + 50 (the add value as it stands)
        QTest::newRow("less rate") << EditedField::LessRate << "10"
                                   << "50"
                                   << "2"
                                   << "21.01"
                                   << "1029";
        // less value 105.04 stands: 10 % of 1,050.40
        QTest::newRow("less value") << EditedField::LessVal << "10"
                                    << "50"
                                    << "10"
                                    << "105.04"
                                    << "945";
        // nothing moves: 1,000.40 + 50 - 105.04
        QTest::newRow("lines") << EditedField::Lines << "10"
                               << "50"
                               << "2"
                               << "105.04"
                               << "945";
    }
    void footerByEditedBox() {
        QFETCH(EditedField, edited);
        ExciseInvoice inv = bill();
        inv.charges.addOthVal = C("50");
        inv.charges.lessOthVal = C("105.04");
        QVERIFY(!inv.recalc(edited));
        QCOMPARE(inv.totals.gross, C("1000.40"));
        QCOMPARE(inv.charges.edited, edited);
        QTEST(inv.charges.addOthRate.toString(), "addRate");
        QTEST(inv.charges.addOthVal.toString(), "addVal");
        QTEST(inv.charges.lessOthRate.toString(), "lessRate");
        QTEST(inv.charges.lessOthVal.toString(), "lessVal");
        QTEST(inv.totals.net.toString(), "net");
        QCOMPARE(inv.totals.net - inv.totals.round,
                 inv.totals.gross + inv.charges.addOthVal - inv.charges.lessOthVal);
    }

    // Deductions with a rate follow a net that moved; without a rate, or
    // while a stored bill is being shown, they stand.
    void deductionsFollowTheNet() {
        ExciseInvoice inv;
        inv.lines = {line("10", "100")};
        inv.tds.tdsRate = C("2");
        inv.tds.surRate = C("10");
        inv.tds.ecessRate = C("2");
        inv.tds.hecessVal = C("7"); // typed, no rate
        QVERIFY(inv.recalc(EditedField::Lines));
        QCOMPARE(inv.tdsNet, C("1000"));
        QCOMPARE(inv.tds.tdsVal, C("20"));
        QCOMPARE(inv.tds.surVal, C("2"));
        QCOMPARE(inv.tds.ecessVal, C("0.44"));
        QCOMPARE(inv.tds.hecessVal, C("7"));

        QVERIFY(!inv.recalc(EditedField::Lines)); // the same net: nothing to follow

        inv.lines.append(line("1", "500"));
        QVERIFY(!inv.recalc(EditedField::Lines, false));
        QCOMPARE(inv.totals.net, C("1500"));
        QCOMPARE(inv.tds.tdsVal, C("20"));
        QCOMPARE(inv.tdsNet, C("1000"));
        QVERIFY(inv.recalc(EditedField::Lines));
        QCOMPARE(inv.tds.tdsVal, C("30"));

        ExciseInvoice none;
        none.lines = {line("10", "100")};
        none.tds.tdsVal = C("15");
        QVERIFY(!none.recalc(EditedField::Lines));
        QCOMPARE(none.tds.tdsVal, C("15"));
    }

    void billTypeWorksDeductionsOut() {
        ExciseInvoice inv;
        inv.lines = {line("10", "100")};
        inv.recalc(EditedField::Lines);
        inv.tds.tdsRate = C("2");
        inv.tds.surRate = C("10");
        inv.tds.hecessRate = C("1");
        inv.billTypeChosen(BillType::Service);
        QCOMPARE(inv.tds.tdsVal, C("20"));
        QCOMPARE(inv.tds.surVal, C("2"));
        QCOMPARE(inv.tds.hecessVal, C("0.22"));
        QCOMPARE(inv.tdsNet, C("1000"));
        inv.billTypeChosen(BillType::Input);
        QCOMPARE(inv.tds.tdsVal, Currency());
        QCOMPARE(inv.tds.tdsRate, Currency());
    }

    // A rate box works out its own figure from its base, whatever the others hold.
    void tdsRateTyped_data() {
        QTest::addColumn<TdsRate>("which");
        QTest::addColumn<QString>("value");
        // net 1,000, TDS 30 and surcharge 5 as they stand; rate 10
        QTest::newRow("tds") << TdsRate::Tds << "100";
        QTest::newRow("surcharge") << TdsRate::Surcharge << "3";
        QTest::newRow("cess") << TdsRate::ECess << "3.5";
        QTest::newRow("higher cess") << TdsRate::HECess << "3.5";
    }
    void tdsRateTyped() {
        QFETCH(TdsRate, which);
        ExciseInvoice inv;
        inv.lines = {line("10", "100")};
        inv.recalc(EditedField::Lines);
        inv.tds.tdsVal = C("30");
        inv.tds.surVal = C("5");
        inv.tdsRateTyped(which, C("10"));
        const TdsFigures& t = inv.tds;
        const std::pair<Currency, Currency> got =
            which == TdsRate::Tds         ? std::pair{t.tdsRate, t.tdsVal}
            : which == TdsRate::Surcharge ? std::pair{t.surRate, t.surVal}
            : which == TdsRate::ECess     ? std::pair{t.ecessRate, t.ecessVal}
                                          : std::pair{t.hecessRate, t.hecessVal};
        QCOMPARE(got.first, C("10"));
        QTEST(got.second.toString(), "value");
        QCOMPARE(inv.tdsNet, C("1000"));
    }

    // A stored bill shows its lines as their cells hold them, the footer
    // worked out on those, and its stored deductions as they were.
    void storedBillShown() {
        StoredExciseInvoice s;
        ExciseLine a = line("3", "10.005"); // amount 30.02 stored unrounded
        a.rate = C("10.005");
        a.amount = C("30.015");
        ExciseLine dc;
        dc.prdId = -1; // "As per DC detail" counts as a line
        dc.amount = C("5");
        ExciseLine empty;
        s.lines = {a, empty, dc};
        s.footer.addOthVal = C("4.999");
        s.footer.transIns = C("1");
        s.round = C("0.99"); // stored, worked out again
        s.tds.tdsRate = C("1");
        s.tds.tdsVal = C("9"); // stands as stored
        s.dutyRate = C("12.345");
        const ExciseInvoice inv = ExciseInvoice::fromStored(s);
        QCOMPARE(inv.lines.size(), 2);
        QCOMPARE(inv.lines[0].srNo, 1);
        QCOMPARE(inv.lines[0].rate, C("10.01"));
        QCOMPARE(inv.lines[1].srNo, 3);
        QCOMPARE(inv.charges.addOthVal, C("5"));
        QCOMPARE(inv.totals.gross, C("35.02"));
        QCOMPARE(inv.totals.net, C("41"));
        QCOMPARE(inv.totals.round, C("-0.02"));
        QCOMPARE(inv.tds.tdsVal, C("9"));
        QCOMPARE(inv.tdsNet, C("41"));
        QCOMPARE(inv.dutyRate, C("12.35"));

        InvoiceDoc doc;
        doc.charges.etRate = C("3");
        inv.writeTo(doc);
        QCOMPARE(doc.charges.excRate, C("12.35"));
        QCOMPARE(doc.charges.etRate, Currency()); // only the duty rate is the excise bill's
        QCOMPARE(doc.footer.addOthVal, C("5"));
        QCOMPARE(doc.footer.transIns, C("1"));
        QCOMPARE(doc.footer.round, C("-0.02"));
        QCOMPARE(doc.footer.net, C("41"));
        QCOMPARE(doc.tds.tdsVal, C("9"));
    }

    // A stored line whose duty was typed apart from its rate (10 x 100.00 at
    // 12 %, duty 100.00 where the rate gives 120.00), shown again and edited:
    // for a party of MType 3 the typed duty stays through a quantity or a
    // rate, until an excise rate is typed; a duty that is its rate's, or any
    // duty of another party, follows the line.
    void storedTypedDutyShownAndEdited_data() {
        QTest::addColumn<bool>("keepDuty"); // the party's MType 3
        QTest::addColumn<QString>("storedDuty");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("duty");   // after the edit
        QTest::addColumn<QString>("amount"); // assessable value + duty + cess
        QTest::newRow("MType 3, quantity") << true << "100" << int(ColQty) << "20"
                                           << "100.00"
                                           << "2102.00";
        QTest::newRow("MType 3, rate") << true << "100" << int(ColRate) << "50"
                                       << "100.00"
                                       << "602.00";
        QTest::newRow("MType 3, discount") << true << "100" << int(ColDiscRate) << "10"
                                           << "100.00"
                                           << "1002.00";
        QTest::newRow("MType 3, excise rate typed") << true << "100" << int(ColExRate) << "15"
                                                    << "150.00"
                                                    << "1153.00";
        QTest::newRow("MType 3, the rate's own duty") << true << "120" << int(ColQty) << "20"
                                                      << "240.00"
                                                      << "2244.80";
        QTest::newRow("MType 1, quantity") << false << "100" << int(ColQty) << "20"
                                           << "240.00"
                                           << "2244.80";
    }
    void storedTypedDutyShownAndEdited() {
        QFETCH(bool, keepDuty);
        QFETCH(QString, storedDuty);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, duty);
        QFETCH(QString, amount);
        StoredExciseInvoice s;
        ExciseLine stored = line("10", "100");
        stored.exRate = C("12");
        stored.ecessRate = C("2");
        stored.duty = *Currency::fromString(storedDuty);
        stored.ecessVal = Currency::mulDiv(stored.duty, stored.ecessRate, Currency(100), 2);
        stored.amount = stored.assValue + stored.duty + stored.ecessVal;
        s.lines = {stored};
        ExciseInvoice inv = ExciseInvoice::fromStored(s);
        QCOMPARE(inv.lines[0].duty, stored.duty);
        QCOMPARE(inv.totals.duty, stored.duty);

        QVERIFY(inv.commitNumber(0, col, *Currency::fromString(typed), {keepDuty, false}).accepted);
        const ExciseLine& l = inv.lines[0];
        QCOMPARE(l.duty.toString(2), duty);
        QCOMPARE(l.ecessVal, Currency::mulDiv(l.duty, C("2"), Currency(100), 2));
        QCOMPARE(l.amount.toString(2), amount);
        QCOMPARE(inv.totals.duty.toString(2), duty);
        QCOMPARE(inv.totals.gross.toString(2), amount);
    }

    // A line added, changed and removed: the lines are numbered by their
    // place, and the footer follows each change by the charge box typed in
    // last (here the add-other rate), the deductions with it.
    void lineChangesWorkTheFooterOut() {
        ExciseInvoice inv = bill();
        inv.tds.tdsRate = C("2");
        inv.recalc(EditedField::AddRate);
        QCOMPARE(inv.totals.net, C("1078"));

        // 1,100.40 + 10 % 110.04 - 2 % of 1,210.44 (24.21) = 1,186.23
        inv.setLine(int(inv.lines.size()), line("2", "50"));
        QCOMPARE(inv.lines.size(), 3);
        QCOMPARE(inv.lines[2].srNo, 3);
        QCOMPARE(inv.totals.gross, C("1100.4"));
        QCOMPARE(inv.charges.addOthVal, C("110.04"));
        QCOMPARE(inv.charges.lessOthVal, C("24.21"));
        QCOMPARE(inv.totals.net, C("1186"));
        QCOMPARE(inv.totals.round, C("-0.23"));
        QCOMPARE(inv.tds.tdsVal, C("23.72"));

        // Line 1 to 20 x 50: 1,600.40 + 160.04 - 35.21
        QVERIFY(inv.commitNumber(0, ColQty, C("20"), {}).accepted);
        QCOMPARE(inv.lines[0].amount, C("1000"));
        QCOMPARE(inv.charges.addOthVal, C("160.04"));
        QCOMPARE(inv.charges.lessOthVal, C("35.21"));
        QCOMPARE(inv.totals.net, C("1725"));
        QCOMPARE(inv.tds.tdsVal, C("34.5"));

        // Without it: 600.40 + 60.04 - 13.21
        inv.removeLine(0);
        QCOMPARE(inv.lines.size(), 2);
        QCOMPARE(inv.lines[0].srNo, 1);
        QCOMPARE(inv.lines[0].qty, C("4"));
        QCOMPARE(inv.lines[1].srNo, 2);
        QCOMPARE(inv.totals.gross, C("600.4"));
        QCOMPARE(inv.totals.net, C("647"));
        QCOMPARE(inv.tds.tdsVal, C("12.94"));

        // The header's duty rate on every line: 10 % of 500.40 and of 100.
        inv.applyDutyRate(C("10"));
        QCOMPARE(inv.lines[0].duty, C("50.04"));
        QCOMPARE(inv.lines[1].duty, C("10"));
        QCOMPARE(inv.totals.duty, C("60.04"));
        QCOMPARE(inv.totals.gross, C("660.44"));
        QCOMPARE(inv.charges.addOthVal, C("66.04"));
    }

    // A refused figure, a line that is not there, or a figure beyond the
    // money range leave every line and total as they were.
    void refusedLineChangeChangesNothing_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("message");
        QTest::newRow("no quantity") << 1 << int(ColQty) << "0" << false << QString();
        QTest::newRow("beyond the balance") << 1 << int(ColQty) << "5" << true
                                            << QStringLiteral("Quantity can not more than balance quantity.");
        QTest::newRow("no such line") << 2 << int(ColRate) << "5" << false << QString();
        QTest::newRow("beyond the money range") << 0 << int(ColRate) << "" << false << QString();
    }
    void refusedLineChangeChangesNothing() {
        QFETCH(int, index);
        QFETCH(int, col);
        QFETCH(QString, value);
        QFETCH(bool, linked);
        QFETCH(QString, message);
        ExciseInvoice inv = bill();
        inv.lines[1].balanceQty = C("4");
        inv.recalc(EditedField::AddRate);
        const ExciseInvoice before = inv;
        if (value.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(
                std::overflow_error,
                inv.commitNumber(index, col, Currency::fromRaw(std::numeric_limits<qint64>::max() / 2), {}));
        } else {
            const CellResult r = inv.commitNumber(index, col, *Currency::fromString(value), {false, linked});
            QVERIFY(!r.accepted);
            QCOMPARE(r.message, message);
        }
        QCOMPARE(inv.lines.size(), before.lines.size());
        for (int i = 0; i < inv.lines.size(); ++i) {
            QCOMPARE(inv.lines[i].qty, before.lines[i].qty);
            QCOMPARE(inv.lines[i].rate, before.lines[i].rate);
            QCOMPARE(inv.lines[i].amount, before.lines[i].amount);
        }
        QCOMPARE(inv.totals.gross, before.totals.gross);
        QCOMPARE(inv.totals.net, before.totals.net);
        QCOMPARE(inv.charges.addOthVal, before.charges.addOthVal);
    }

    // A figure beyond the money range leaves the invoice as it was.
    void overflowChangesNothing() {
        ExciseInvoice inv = bill();
        inv.recalc(EditedField::AddRate);
        const ExciseInvoice before = inv;
        inv.charges.addOthRate = Currency::fromRaw(std::numeric_limits<qint64>::max() / 2);
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.recalc(EditedField::AddRate));
        QCOMPARE(inv.totals.net, before.totals.net);
        QCOMPARE(inv.charges.addOthVal, before.charges.addOthVal);
        QCOMPARE(inv.charges.edited, EditedField::AddRate);
    }
};

QTEST_GUILESS_MAIN(TestExciseInvoice)
#include "tst_exciseinvoice.moc"
