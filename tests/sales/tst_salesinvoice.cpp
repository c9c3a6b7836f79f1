// The sales bill as the window works on it: products named with the first
// product's duty rate, figures typed and refused, a loaded challan's line,
// lines taken through links, a stored bill shown and written back.

#include "sales/SalesInvoice.h"

#include <QTest>

#include <stdexcept>

using namespace sales;

namespace {

Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

QString lineText(const SalesLine& l) {
    return QStringList{QString::number(l.prdId), l.qty.toString(),     l.rate.toString(2),
                       l.assVal.toString(2),     l.exRate.toString(2), l.duty.toString(2),
                       l.amount.toString(2)}
        .join(QLatin1Char(' '));
}

// Every line and the footer's figures.
QString figures(const SalesInvoice& inv) {
    QStringList f;
    for (const SalesLine& l : inv.lines)
        f << lineText(l);
    const SalesFooter& t = inv.footer;
    f << QStringList{t.gross.toString(2),   t.dutyRate.toString(2), t.excise.toString(2),
                     t.subTot2.toString(2), t.staxVal.toString(2),  t.surVal.toString(2),
                     t.totVal.toString(2),  t.net.toString(2)}
             .join(QLatin1Char(' '));
    return f.join(QLatin1String(" | "));
}

// Product 7, 100 at 60.00, duty 12.50 %: gross 6,000.00, excise 750.00.
SalesInvoice oneLine() {
    SalesInvoice inv;
    inv.nameProduct(0, 7, 2, C("60"), C("12.5"));
    inv.commitFigure(0, LineFigure::Qty, C("100"), false);
    return inv;
}

} // namespace

class TestSalesInvoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productNamedTakesTheFirstProductsDutyRate();
    void dutyRateOnAZeroGross();
    void typedFigures_data();
    void typedFigures();
    void valueOverTheQuantity_data();
    void valueOverTheQuantity();
    void beyondTheMoneyRangeLeavesTheInvoice();
    void removedLineAndTaxOption();
    void challanLineComesAndGoes();
    void takenThroughLinks();
    void shownAndWrittenBack();
};

void TestSalesInvoice::productNamedTakesTheFirstProductsDutyRate() {
    SalesInvoice inv;
    QCOMPARE(inv.footer.dutyRate, C("16"));
    inv.nameProduct(0, 7, 2, C("60"), C("12.5"));
    // One piece at 60.00; excise 7.50 made whole is 7.00.
    QCOMPARE(figures(inv), QStringLiteral("7 1 60.00 60.00 12.50 7.50 60.00 | "
                                          "60.00 12.50 7.00 67.00 8.71 0.87 0.67 77.25"));
    inv.commitFigure(0, LineFigure::Qty, C("100"), false);
    inv.lines[0].remark = QStringLiteral("first lot");
    inv.lines[0].nos = C("4");
    inv.nameProduct(1, 8, 2, C("80"), C("12.5"));
    QCOMPARE(inv.lines.size(), 2);
    QCOMPARE(lineText(inv.lines[1]), QStringLiteral("8 1 80.00 80.00 12.50 10.00 80.00"));
    QCOMPARE(inv.footer.gross, C("6080"));
    QCOMPARE(inv.footer.excise, C("760"));

    // Another product on the first line brings its rate to every line; the
    // line keeps its count and remark and starts again at one piece.
    inv.nameProduct(0, 9, 3, C("50"), C("10"));
    QCOMPARE(lineText(inv.lines[0]), QStringLiteral("9 1 50.00 50.00 10.00 5.00 50.00"));
    QCOMPARE(inv.lines[0].unitId, 3);
    QCOMPARE(inv.lines[0].remark, QStringLiteral("first lot"));
    QCOMPARE(inv.lines[0].nos, C("4"));
    QCOMPARE(lineText(inv.lines[1]), QStringLiteral("8 1 80.00 80.00 10.00 8.00 80.00"));
    QCOMPARE(inv.footer.dutyRate, C("10"));
    QCOMPARE(inv.footer.gross, C("130"));
    QCOMPARE(inv.footer.excise, C("13"));
    QCOMPARE(inv.footer.net, C("164.88"));

    // A line beyond the end is not named.
    const QString before = figures(inv);
    inv.nameProduct(5, 9, 3, C("50"), C("10"));
    QCOMPARE(figures(inv), before);
}

// While the worked-out gross is 0 a new duty rate goes to the header only:
// the lines keep theirs.
void TestSalesInvoice::dutyRateOnAZeroGross() {
    SalesInvoice inv;
    inv.nameProduct(0, 7, 2, C("0"), C("16"));
    QCOMPARE(inv.footer.gross, C("0"));
    inv.applyDutyRate(C("12.555"));
    QCOMPARE(inv.footer.dutyRate, C("12.555"));
    QCOMPARE(inv.lines[0].exRate, C("16"));

    SalesInvoice two = oneLine();
    two.applyDutyRate(C("12.555"));
    QCOMPARE(two.footer.dutyRate, C("12.555"));
    QCOMPARE(two.lines[0].exRate, C("12.56")); // the lines take it rounded
    QCOMPARE(two.lines[0].duty, C("753.60"));
    QCOMPARE(two.footer.excise, C("753")); // 753.30 made whole
}

void TestSalesInvoice::typedFigures_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fromLinks");
    QTest::addColumn<qint32>("lnkNew2Id");
    QTest::addColumn<QString>("message"); // empty: taken, or refused unsaid when line is empty
    QTest::addColumn<QString>("line");    // the line after it; empty: as it was
    const int qty = int(LineFigure::Qty), rate = int(LineFigure::Rate), val = int(LineFigure::AssVal);
    const QString balance = QStringLiteral("Quantity can not more than balance quantity.");
    QTest::newRow("quantity") << qty << "7.5" << false << 0 << ""
                              << "7 7.5 60.00 450.00 12.50 56.25 450.00";
    QTest::newRow("rate rounded") << rate << "60.005" << false << 0 << ""
                                  << "7 100 60.01 6001.00 12.50 750.13 6001.00";
    QTest::newRow("value gives the rate") << val << "6000.50" << false << 0 << ""
                                          << "7 100 60.01 6001.00 12.50 750.13 6001.00";
    QTest::newRow("linked line within its balance") << qty << "100" << true << 41 << ""
                                                    << "7 100 60.00 6000.00 12.50 750.00 6000.00";
    QTest::newRow("linked line beyond its balance") << qty << "100.5" << true << 41 << balance << "";
    QTest::newRow("a typed line beyond nothing") << qty << "100.5" << true << 0 << ""
                                                 << "7 100.5 60.00 6030.00 12.50 753.75 6030.00";
    QTest::newRow("not from links") << qty << "100.5" << false << 41 << ""
                                    << "7 100.5 60.00 6030.00 12.50 753.75 6030.00";
    QTest::newRow("value too small") << val << "0.004" << false << 0
                                     << "The amount is too small for this quantity: the rate would be 0.00."
                                     << "";
    QTest::newRow("zero quantity") << qty << "0" << false << 0 << ""
                                   << "";
    QTest::newRow("negative rate") << rate << "-5" << false << 0 << ""
                                   << "";
}

void TestSalesInvoice::typedFigures() {
    QFETCH(int, which);
    QFETCH(QString, value);
    QFETCH(bool, fromLinks);
    QFETCH(qint32, lnkNew2Id);
    QFETCH(QString, message);
    QFETCH(QString, line);
    SalesInvoice inv = oneLine();
    inv.lines[0].lnkNew2Id = lnkNew2Id;
    inv.lines[0].balQty = C("100");
    const QString before = figures(inv);
    const LineOutcome out = inv.commitFigure(0, LineFigure(which), *Currency::fromString(value), fromLinks);
    QCOMPARE(out.message, message);
    QCOMPARE(out.accepted, !line.isEmpty());
    if (line.isEmpty()) {
        QCOMPARE(figures(inv), before);
        if (!message.isEmpty()) QCOMPARE(out.title, QStringLiteral("Validation Message"));
        return;
    }
    QCOMPARE(lineText(inv.lines[0]), line);
    // The footer follows the line.
    SalesFooter f = NewBillFooter();
    f.dutyRate = C("12.5");
    CalcTotals(f, inv.lines[0].amount, AllFields);
    QCOMPARE(inv.footer.net, f.net);
}

void TestSalesInvoice::valueOverTheQuantity_data() {
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");    // empty: refused, the line as it was
    QTest::addColumn<QString>("message"); // the refusal's
    QTest::addColumn<QString>("note");    // what the window says of the value kept
    QTest::newRow("given back") << "4"
                                << "250"
                                << "7 4 62.50 250.00 12.50 31.25 250.00" << QString() << QString();
    QTest::newRow("7 pieces, 100 typed")
        << "7"
        << "100"
        << "7 7 14.29 100.03 12.50 12.50 100.03" << QString()
        << "An amount of 100.00 over quantity 7 gives Rate 14.29: the amount is 100.03.";
    QTest::newRow("3 pieces, 100 typed")
        << "3"
        << "100"
        << "7 3 33.33 99.99 12.50 12.50 99.99" << QString()
        << "An amount of 100.00 over quantity 3 gives Rate 33.33: the amount is 99.99.";
    QTest::newRow("a lakh of pieces")
        << "100000"
        << "123456"
        << "7 100000 1.23 123000.00 12.50 15375.00 123000.00" << QString()
        << "An amount of 123456.00 over quantity 100000 gives Rate 1.23: the amount is 123000.00.";
    QTest::newRow("a third of a piece")
        << "0.333"
        << "1000"
        << "7 0.333 3003.00 1000.00 12.50 125.00 1000.00" << QString() << QString();
    QTest::newRow("too little to give a rate")
        << "3"
        << "0.01" << QString() << "The amount is too small for this quantity: the rate would be 0.00."
        << QString();
}

// The clerk types an assessable value over a line's quantity: the line keeps
// the rate to two places and quantity x that rate, and a value that is not
// given back is said in the words of every other line grid.
void TestSalesInvoice::valueOverTheQuantity() {
    QFETCH(QString, qty);
    QFETCH(QString, value);
    QFETCH(QString, line);
    QFETCH(QString, message);
    QFETCH(QString, note);
    SalesInvoice inv = oneLine();
    QVERIFY(inv.commitFigure(0, LineFigure::Qty, *Currency::fromString(qty), false).accepted);
    const QString before = figures(inv);
    const LineOutcome out = inv.commitFigure(0, LineFigure::AssVal, *Currency::fromString(value), false);
    QCOMPARE(out.accepted, !line.isEmpty());
    QCOMPARE(out.message, message);
    QCOMPARE(out.note, note);
    if (line.isEmpty()) {
        QCOMPARE(figures(inv), before);
        return;
    }
    QCOMPARE(lineText(inv.lines[0]), line);
    QCOMPARE(inv.lines[0].givenRate.value_or(Currency()), inv.lines[0].rate);
    QCOMPARE(inv.footer.gross, inv.lines[0].amount);
}

// A figure beyond the money range throws; nothing has changed then.
void TestSalesInvoice::beyondTheMoneyRangeLeavesTheInvoice() {
    SalesInvoice inv = oneLine();
    const QString before = figures(inv);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                             inv.commitFigure(0, LineFigure::Qty, C("922337203685477"), false));
    QCOMPARE(figures(inv), before);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.nameProduct(1, 8, 2, C("80"), C("20000000000000")));
    QCOMPARE(figures(inv), before);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.applyDutyRate(C("20000000000000")));
    QCOMPARE(figures(inv), before);
    SalesLine huge;
    huge.prdId = 8;
    huge.qty = C("922337203685477");
    huge.rate = C("60");
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.takeLinked({huge}));
    QCOMPARE(figures(inv), before);
    // A challan's one line whose value takes the footer beyond the range.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                             inv.loadChallan(SummariseChallan({{C("1"), C("900000000000000")}})));
    QCOMPARE(figures(inv), before);
}

void TestSalesInvoice::removedLineAndTaxOption() {
    SalesInvoice inv = oneLine();
    inv.nameProduct(1, 8, 2, C("80"), C("12.5"));
    inv.removeLine(0);
    QCOMPARE(inv.lines.size(), 1);
    QCOMPARE(inv.lines[0].prdId, 8);
    QCOMPARE(inv.footer.gross, C("80"));
    inv.removeLine(3); // none there
    QCOMPARE(inv.lines.size(), 1);

    // C.S.T. at 4 % on subtotal II 90.00, no surcharge or TOT.
    inv.chooseTax(true);
    QVERIFY(inv.footer.cst);
    QCOMPARE(inv.footer.cstVal, C("3.60"));
    QCOMPARE(inv.footer.surVal, C("0"));
    QCOMPARE(inv.footer.net, C("93.60"));
    inv.chooseTax(false);
    QCOMPARE(inv.footer.staxRate, C("13"));
    QCOMPARE(inv.footer.net, C("101.70"));
}

// A challan loaded replaces the lines with its summary; taken away, the bill
// has no line.
void TestSalesInvoice::challanLineComesAndGoes() {
    SalesInvoice inv = oneLine();
    const QString before = figures(inv);
    inv.loadChallan(SummariseChallan({{C("0"), C("60")}}));
    QCOMPARE(figures(inv), before);

    inv.loadChallan(SummariseChallan({{C("3"), C("10")}, {C("4"), C("12.50")}}));
    QCOMPARE(inv.lines.size(), 1);
    // The line bills the challan's 80.00, its rate shown to two places.
    QCOMPARE(lineText(inv.lines[0]), QStringLiteral("-1 7 11.43 80.00 16.00 12.80 80.00"));
    QCOMPARE(inv.lines[0].srcRate, C("11.43"));
    QCOMPARE(inv.footer.gross, C("80.00"));
    QCOMPARE(inv.footer.excise, C("10")); // 12.5 % of 80.00 made whole

    QVERIFY(inv.removeChallanLines());
    QVERIFY(inv.lines.isEmpty());
    QCOMPARE(inv.footer.gross, C("0"));
    QCOMPARE(inv.footer.net, C("0"));
    QVERIFY(!inv.removeChallanLines());
}

void TestSalesInvoice::takenThroughLinks() {
    SalesInvoice inv = oneLine();
    inv.footer.dutyRate = C("12.555");
    SalesLine a, b;
    a.prdId = 7;
    a.qty = C("10");
    a.rate = C("0"); // no rate at the source
    a.lnkNew2Id = 41;
    a.lnkNew1Id = 40;
    b.prdId = 8;
    b.qty = C("2.5");
    b.rate = C("60.004");
    inv.takeLinked({a, b});
    QCOMPARE(inv.lines.size(), 2);
    QCOMPARE(lineText(inv.lines[0]), QStringLiteral("7 10 1.00 10.00 12.56 1.26 10.00"));
    QCOMPARE(lineText(inv.lines[1]), QStringLiteral("8 2.5 60.00 150.00 12.56 18.84 150.00"));
    QCOMPARE(inv.lines[0].srcRate, C("1"));
    QCOMPARE(inv.lines[0].balQty, C("10"));
    QCOMPARE(inv.lines[0].lnkNew2Id, 41);
    QCOMPARE(inv.footer.gross, C("160"));
}

// A stored bill is shown with its stored charges; saved again, the lines are
// numbered in their order and the charges go to their columns.
void TestSalesInvoice::shownAndWrittenBack() {
    StoredSalesBill s;
    SalesLine a, b;
    a.srNo = 5;
    a.prdId = 7;
    a.qty = C("100");
    a.rate = C("60");
    a.amount = a.assVal = C("6000");
    a.lnkNew2Id = 41;
    a.lnkNew1Id = 40;
    b.srNo = 9;
    b.prdId = 8;
    b.qty = C("1");
    b.rate = C("80");
    b.amount = b.assVal = C("80");
    s.lines = {a, b};
    s.footer = NewBillFooter();
    s.footer.cst = true;
    s.footer.cstRate = C("4");
    s.footer.cstVal = C("250");
    s.footer.packVal = C("25");
    s.footer.transIns = C("12");
    ShownTotals(s.footer, C("6080"));

    const SalesInvoice inv = SalesInvoice::fromStored(s);
    QCOMPARE(inv.lines.size(), 2);
    QCOMPARE(inv.lines[0].lnkNew2Id, 0);
    QCOMPARE(inv.lines[0].lnkNew1Id, 0);
    QCOMPARE(inv.footer.net, s.footer.net);

    bills::InvoiceDoc d;
    d.lines.append(bills::InvoiceLine()); // what was there goes
    inv.writeTo(d);
    QCOMPARE(d.lines.size(), 2);
    QCOMPARE(d.lines[0].srNo, 1);
    QCOMPARE(d.lines[1].srNo, 2);
    QCOMPARE(d.lines[1].prdId, 8);
    QCOMPARE(d.charges.excRate, C("16"));
    QCOMPARE(d.charges.excVal, s.footer.excise);
    QCOMPARE(d.charges.packVal, C("25"));
    QCOMPARE(d.footer.addOthRate, C("4"));
    QCOMPARE(d.footer.addOthVal, C("250"));
    QCOMPARE(d.footer.transIns, C("12"));
    QCOMPARE(d.footer.net, s.footer.net);
}

QTEST_GUILESS_MAIN(TestSalesInvoice)
#include "tst_salesinvoice.moc"
