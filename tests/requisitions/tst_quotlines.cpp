// The quotation's line arithmetic, its net and the checks before a save.

#include "requisitions/QuotEntry.h"

#include <QTest>

using namespace requisitions;

namespace {

Currency C(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

// A line as the grid holds it after a product was chosen and its cells edited.
QuotLine lineOf(const char* qty, const char* rate, const char* discRate) {
    QuotLine l;
    FillFromProduct(l, 9, QStringLiteral("BR-6205"), QStringLiteral("BALL BEARING 6205 ZZ"), 1, QStringLiteral("Nos"),
                    C(rate));
    if (QByteArray(qty) != "1") {
        if (!ValidColQty(l, C(qty)).accepted) qFatal("quantity refused");
    }
    ValidColDiscRate(l, C(discRate));
    return l;
}

} // namespace


class TestQuotLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productFillsTheLine() {
        QuotLine l;
        l.discRate = C("10");
        FillFromProduct(l, 9, QStringLiteral("BR-6205"), QStringLiteral("BALL BEARING 6205 ZZ"), 1,
                        QStringLiteral("Nos"), C("12.5"));
        QCOMPARE(l.qty, C("1"));
        QCOMPARE(QuotFmt(l.rate), QStringLiteral("12.50"));
        QCOMPARE(QuotFmt(l.amount), QStringLiteral("12.50"));
        // The percentage stays, the value follows: 1.25.
        QCOMPARE(QuotFmt(l.discVal), QStringLiteral("1.25"));
        QCOMPARE(QuotFmt(l.total), QStringLiteral("11.25"));

        // Another product on the same line: quantity back to 1, its own rate.
        ValidColQty(l, C("4"));
        FillFromProduct(l, 10, QStringLiteral("BR-6308"), QStringLiteral("BALL BEARING 6308 2RS"), 1,
                        QStringLiteral("Nos"), C("0"));
        QCOMPARE(l.qty, C("1"));
        QCOMPARE(l.amount, C("0"));
        QCOMPARE(l.total, C("0"));
    }

    void columns_data() {
        QTest::addColumn<QString>("start");   // qty, rate, disc. rate of the line
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after"); // qty rate amount discRate discVal total
        QTest::addColumn<bool>("message");

        QTest::newRow("rate on qty 3 with 5 %") << "3 1 5" << int(QColRate) << "10" << true
                                                << "3 10.00 30.00 5.00 1.50 28.50" << false;
        QTest::newRow("amount fixes the rate") << "3 1 0" << int(QColAmount) << "100" << true
                                               << "3 33.33 100.00 0.00 0.00 100.00" << false;
        QTest::newRow("discount value fixes the percent") << "1 150 0" << int(QColDiscVal) << "7.5" << true
                                                          << "1 150.00 150.00 5.00 7.50 142.50" << false;
        QTest::newRow("discount above the amount") << "2 10 0" << int(QColDiscVal) << "25" << true
                                                   << "2 10.00 20.00 125.00 25.00 -5.00" << false;
        QTest::newRow("quantity keeps the percent") << "1 12.5 4" << int(QColQty) << "8" << true
                                                    << "8 12.50 100.00 4.00 4.00 96.00" << false;
        QTest::newRow("typed rate rounds half away") << "1 1 0" << int(QColRate) << "1.005" << true
                                                     << "1 1.01 1.01 0.00 0.00 1.01" << false;
        QTest::newRow("amount from the typed rate, unrounded") << "3 1 0" << int(QColRate) << "10.005" << true
                                                               << "3 10.01 30.02 0.00 0.00 30.02" << false;
        QTest::newRow("discount each step on two places") << "1 0.99 0" << int(QColDiscRate) << "12.5" << true
                                                          << "1 0.99 0.99 12.50 0.12 0.87" << false;
        QTest::newRow("quantity 0 refused") << "2 10 0" << int(QColQty) << "0" << false
                                            << "2 10.00 20.00 0.00 0.00 20.00" << false;
        QTest::newRow("rate 0 refused") << "2 10 0" << int(QColRate) << "abc" << false
                                        << "2 10.00 20.00 0.00 0.00 20.00" << false;
        QTest::newRow("amount 0 refused") << "2 10 0" << int(QColAmount) << "" << false
                                          << "2 10.00 20.00 0.00 0.00 20.00" << false;
        // A product without a rate: no amount to take a discount value from.
        QTest::newRow("discount value on no amount") << "1 0 0" << int(QColDiscVal) << "5" << false
                                                     << "1 0.00 0.00 0.00 0.00 0.00" << true;
        QTest::newRow("zero discount on no amount") << "1 0 0" << int(QColDiscVal) << "0" << true
                                                    << "1 0.00 0.00 0.00 0.00 0.00" << false;
        QTest::newRow("text column passes") << "2 10 0" << int(QColCode) << "x" << true
                                            << "2 10.00 20.00 0.00 0.00 20.00" << false;
    }
    void columns() {
        QFETCH(QString, start);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        QFETCH(bool, message);
        const QStringList s = start.split(QLatin1Char(' '));
        QuotLine l = lineOf(qPrintable(s[0]), qPrintable(s[1]), qPrintable(s[2]));
        const CellVerdict v = ValidNumberCol(l, col, QuotNum(typed));
        QCOMPARE(v.accepted, accepted);
        QCOMPARE(!v.message.isEmpty(), message);
        const QString got = QStringList{l.qty.toString(), QuotFmt(l.rate), QuotFmt(l.amount), QuotFmt(l.discRate),
                                        QuotFmt(l.discVal), QuotFmt(l.total)}
                                .join(QLatin1Char(' '));
        QCOMPARE(got, after);
    }

    void texts() {
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("5"))), QStringLiteral(" 5"));
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("5.50"))), QStringLiteral(" 5.5"));
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("007"))), QStringLiteral(" 7"));
        QCOMPARE(QuotNum(QStringLiteral(" 12kg")), C("12"));
    }

    // A stored line shown again: amount from rate and quantity, total less the stored discount value.
    void displayAndNet() {
        QList<QuotLine> lines(2);
        lines[0].qty = C("3");
        lines[0].rate = C("33.33");
        lines[0].discVal = C("1.5");
        lines[1].qty = C("2.5");
        lines[1].rate = C("10.01");
        for (QuotLine& l : lines) DisplayLine(l);
        QCOMPARE(lines[0].amount, C("99.99"));
        QCOMPARE(lines[0].total, C("98.49"));
        QCOMPARE(lines[1].amount, C("25.03")); // 25.025 half away from zero
        QCOMPARE(QuotNet(lines), C("123.52"));
        QCOMPARE(QuotNet({}), C("0"));
    }

    void checks_data() {
        QTest::addColumn<int>("actId");
        QTest::addColumn<int>("docNo");
        QTest::addColumn<QString>("totals"); // line totals, "" for none
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("line");
        QTest::addColumn<QDate>("dateAfter");
        QTest::addColumn<QString>("note");

        const QDate in(2026, 6, 1);
        QTest::newRow("all good") << 31 << 4 << "10 20" << in << "" << int(QuotField::None) << -1 << in << "";
        QTest::newRow("no party") << 0 << 4 << "10" << in << "Please select the party." << int(QuotField::Party) << -1
                                  << in << "";
        QTest::newRow("no number") << 31 << 0 << "10" << in << "Please enter the document number."
                                   << int(QuotField::DocNo) << -1 << in << "";
        QTest::newRow("no line") << 31 << 4 << "" << in << "Please select at least one product."
                                 << int(QuotField::Grid) << -1 << in << "";
        QTest::newRow("second line negative") << 31 << 4 << "10 -5 3" << in << "Total Amount should not be zero."
                                              << int(QuotField::Grid) << 1 << in << "";
        QTest::newRow("zero total") << 31 << 4 << "0" << in << "Total Amount should not be zero."
                                    << int(QuotField::Grid) << 0 << in << "";
        QTest::newRow("date before the year") << 31 << 4 << "10" << QDate(2026, 3, 31) << "" << int(QuotField::None)
                                              << -1 << QDate(2026, 4, 1)
                                              << "Date is ealier than the selected financial year. 01-04-2026 will be assigned.";
        // The date moves first and the checks go on.
        QTest::newRow("date after the year, no party") << 0 << 4 << "10" << QDate(2027, 4, 2)
                                                       << "Please select the party." << int(QuotField::Party) << -1
                                                       << QDate(2027, 3, 31)
                                                       << "Date is after the selected financial year. 31-03-2027 will be assigned.";
    }
    void checks() {
        QFETCH(int, actId);
        QFETCH(int, docNo);
        QFETCH(QString, totals);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(int, line);
        QFETCH(QDate, dateAfter);
        QFETCH(QString, note);
        QuotDoc d;
        d.header.actId = actId;
        d.header.docNo = docNo;
        d.header.docDate = date;
        for (const QString& t : totals.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QuotLine l;
            l.prdId = 1;
            l.total = QuotNum(t.startsWith(QLatin1Char('-')) ? t.mid(1) : t);
            if (t.startsWith(QLatin1Char('-'))) l.total = -l.total;
            d.lines.append(l);
        }
        const QuotCheck c = ChkBeforeSave(d, QDate(2026, 4, 1), QDate(2027, 3, 31));
        QCOMPARE(c.ok, message.isEmpty());
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
        QCOMPARE(c.line, line);
        QCOMPARE(d.header.docDate, dateAfter);
        QCOMPARE(c.dateNote, note);
    }
};

QTEST_GUILESS_MAIN(TestQuotLines)
#include "tst_quotlines.moc"
