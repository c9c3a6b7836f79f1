// The quotation's line arithmetic, its net, the checks before a save, and
// the two grids as the window's editors change them.

#include "requisitions/QuotEntry.h"
#include "requisitions/QuotGrid.h"

#include <QTest>

using namespace requisitions;

namespace {

// The parse result is dereferenced without a check, so pass only literals that are sure to parse.
// Text as a clerk would type it goes through QuotNum instead.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A line as the grid holds it after a product was chosen and its cells edited.
QuotLine lineOf(const char* qty, const char* rate, const char* discRate) {
    // Works in the order the grid does: the product sets quantity 1 and the rate, then the
    // quantity, then the percentage, so the discount value comes from the final amount. For "3",
    // "1", "5" the amount is 3.00, the discount 0.15 and the total 2.85.
    QuotLine l;
    FillFromProduct(l, 9, QStringLiteral("BR-6205"), QStringLiteral("BALL BEARING 6205 ZZ"), 1,
                    QStringLiteral("Nos"), C(rate));
    // FillFromProduct has already set quantity 1, so just other quantities are typed in. The test
    // compares the text, so "1.00" would go through ValidColQty. A refused quantity stops the
    // whole run, because every figure expected afterwards would be wrong.
    if (QByteArray(qty) != "1") {
        if (!ValidColQty(l, C(qty)).accepted) qFatal("quantity refused");
    }
    ValidColDiscRate(l, C(discRate));
    return l;
}

// Masters of a few products, units and terms, matched as the real look-ups
// match them: trimmed and without case.
class FakeMasters : public orders::EntryLookups {
public:
    // The fourth value is a unit id and has to agree with the units list below.
    QList<orders::ProductInfo> products{
        {9, QStringLiteral("BR-6205"), QStringLiteral("BALL BEARING 6205 ZZ"), 1, QStringLiteral("Nos")},
        {10, QStringLiteral("BR-6308"), QStringLiteral("BALL BEARING 6308 2RS"), 1, QStringLiteral("Nos")},
        {27, QStringLiteral("GC-COTWASTE"), QStringLiteral("COTTON WASTE"), 2, QStringLiteral("Kgs")}};
    QList<orders::NamedId> units{{1, QStringLiteral("Nos")}, {2, QStringLiteral("Kgs")}};
    QList<orders::NamedId> terms{{1, QStringLiteral("PAYMENT")}, {40, QStringLiteral("BUYER'S RISK")}};

    // Both sides are trimmed, so blanks around typed text or around a master name make no
    // difference. That is why " ball bearing 6308 2rs" finds its product.
    static bool same(const QString& a, const QString& b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    }
    std::optional<orders::ProductInfo> productByCode(const QString& code) override {
        for (const auto& p : products)
            if (same(p.code, code)) return p;
        return std::nullopt;
    }
    std::optional<orders::ProductInfo> productByName(const QString& name) override {
        for (const auto& p : products)
            if (same(p.name, name)) return p;
        return std::nullopt;
    }
    // By id the fake finds nothing. A test that needs a product by its id has to extend this
    // first.
    std::optional<orders::ProductInfo> productById(qint32) override { return std::nullopt; }
    Currency prdTax(qint32, const QDate&, const Currency&, int) override { return {}; }
    // 12.50 for the first bearing, the party 32's own 11.00; the cotton waste has none.
    Currency prdRate(const QDate&, qint32 prdId, qint32 actId) override {
        // Only product 9 has a party rate, so setting the grid's actId to 32 shows whether the
        // party reaches the look-up. The date is ignored, and the tests can leave it unset.
        if (prdId == 9) return actId == 32 ? C("11") : C("12.5");
        if (prdId == 10) return C("310.5");
        // A default Currency stands for "no rate". The product is still found, so its line is
        // filled with a zero amount, which the grid tests rely on.
        return {};
    }
    Currency purchaseRate(const QDate&, qint32, qint32) override { return {}; }
    std::optional<orders::NamedId> unitByName(const QString& name) override { return find(units, name); }
    std::optional<orders::NamedId> termByName(const QString& name) override { return find(terms, name); }

private:
    // The first match wins and comes back in the master's spelling. The grid keeps the spelling
    // that was typed, so the tests can tell the two apart.
    static std::optional<orders::NamedId> find(const QList<orders::NamedId>& list, const QString& name) {
        for (const auto& n : list)
            if (same(n.name, name)) return n;
        return std::nullopt;
    }
};

// Takes in the entry row as well, so one comparison proves the number of rows and their unbroken
// numbering together.
QStringList serials(const QuotGrid& g) {
    QStringList out;
    for (const QuotLine& l : g.rows())
        out << QString::number(l.srNo);
    return out;
}

} // namespace

// The first tests call the line functions directly on a QuotLine or a QuotDoc; the later ones
// drive a QuotGrid over FakeMasters, committing cells as the editors do and then reading the rows
// back. Qt Test runs each private slot as a test and feeds a slot from the one of the same name
// ending in _data. There are no members, and each test builds its own objects, so the tests do not
// depend on their order.
class TestQuotLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productFillsTheLine() {
        QuotLine l;
        // Set before the product is filled in, to prove that the fill keeps the percentage and
        // works the discount value anew from it.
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
        // A zero rate is accepted here and gives zero figures; refusing such a line is left to
        // checkRow and ChkBeforeSave.
        FillFromProduct(l, 10, QStringLiteral("BR-6308"), QStringLiteral("BALL BEARING 6308 2RS"), 1,
                        QStringLiteral("Nos"), C("0"));
        QCOMPARE(l.qty, C("1"));
        QCOMPARE(l.amount, C("0"));
        QCOMPARE(l.total, C("0"));
    }

    // "start" holds three values and "after" six, separated by single blanks, since columns()
    // splits the one and joins the other. A refused row expects the figures of its start line
    // again, which proves that a refusal changes nothing.
    void columns_data() {
        QTest::addColumn<QString>("start"); // qty, rate, disc. rate of the line
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");   // qty rate amount discRate discVal total
        QTest::addColumn<QString>("message"); // a refusal's, or empty

        // The rate replaces the 1 from the start: 3 x 10 = 30.00, 5 % of it is 1.50, leaving
        // 28.50.
        QTest::newRow("rate on qty 3 with 5 %")
            << "3 1 5" << int(QColRate) << "10" << true << "3 10.00 30.00 5.00 1.50 28.50" << QString();
        // The amount is what quantity x the two-place rate keeps, as the
        // order lines work it, stored, shown again and printed alike.
        QTest::newRow("amount fixes the rate")
            << "3 1 0" << int(QColAmount) << "100" << true << "3 33.33 99.99 0.00 0.00 99.99" << QString();
        // 100 / 3 gives the rate 33.33, which gives back 99.99. The discount is taken from that
        // kept amount: 5 % is 4.9995, rounded to 5.00, so the total is 94.99.
        QTest::newRow("amount with a discount")
            << "3 1 5" << int(QColAmount) << "100" << true << "3 33.33 99.99 5.00 5.00 94.99" << QString();
        // 250 / 4 is exactly 62.50, so the amount typed is the amount kept and columns() expects
        // no note.
        QTest::newRow("amount a two-place rate keeps")
            << "4 1 0" << int(QColAmount) << "250" << true << "4 62.50 250.00 0.00 0.00 250.00" << QString();
        // The kept amount can also lie above the typed one: 100000 / 7777.7777 rounds up to 12.86,
        // and 7777.7777 x 12.86 is 100022.22.
        QTest::newRow("amount over four-place quantity")
            << "7777.7777 1 0" << int(QColAmount) << "100000" << true
            << "7777.7777 12.86 100022.22 0.00 0.00 100022.22" << QString();
        // 1.25 / 261 is about 0.0048, which is 0.00 on two places. Keeping that rate would turn
        // the amount into zero, so the entry is refused and the old rate of 100 stays.
        QTest::newRow("amount too small for a rate")
            << "261 100 0" << int(QColAmount) << "1.25" << false << "261 100.00 26100.00 0.00 0.00 26100.00"
            << "The amount is too small for this quantity: the rate would be 0.00.";
        // The rate is rounded before it is multiplied: 1.005 becomes 1.01 and the amount 1010.00,
        // where the unrounded rate would give 1005.00.
        QTest::newRow("three-place rate on a thousand") << "1000 1 0" << int(QColRate) << "1.005" << true
                                                        << "1000 1.01 1010.00 0.00 0.00 1010.00" << QString();
        // On a large quantity the same order matters far more: the unrounded 311.988 would give
        // 1802870080.18, more than eleven thousand less.
        QTest::newRow("three-place rate on millions")
            << "5778652 1 0" << int(QColRate) << "311.988" << true
            << "5778652 311.99 1802881637.48 0.00 0.00 1802881637.48" << QString();
        // The percentage is worked back from the value: 7.5 / 150 is 5 %.
        QTest::newRow("discount value fixes the percent") << "1 150 0" << int(QColDiscVal) << "7.5" << true
                                                          << "1 150.00 150.00 5.00 7.50 142.50" << QString();
        // 25 on an amount of 20 is 125 % and leaves -5.00. The cell accepts this; the negative
        // total is caught later by ChkBeforeSave.
        QTest::newRow("discount above the amount") << "2 10 0" << int(QColDiscVal) << "25" << true
                                                   << "2 10.00 20.00 125.00 25.00 -5.00" << QString();
        QTest::newRow("quantity keeps the percent")
            << "1 12.5 4" << int(QColQty) << "8" << true << "8 12.50 100.00 4.00 4.00 96.00" << QString();
        // In binary floating point 1.005 lies just under the half and would round to 1.00, so this
        // row guards the decimal arithmetic.
        QTest::newRow("typed rate rounds half away")
            << "1 1 0" << int(QColRate) << "1.005" << true << "1 1.01 1.01 0.00 0.00 1.01" << QString();
        // 10.005 is kept as 10.01, and 3 x 10.01 is 30.03. Multiplying first would give 30.015 and
        // so 30.02.
        QTest::newRow("amount from the rate kept")
            << "3 1 0" << int(QColRate) << "10.005" << true << "3 10.01 30.03 0.00 0.00 30.03" << QString();
        // 12.5 % of 0.99 is 0.12375, kept as 0.12, and the total is taken from that rounded value:
        // 0.87.
        QTest::newRow("discount each step on two places") << "1 0.99 0" << int(QColDiscRate) << "12.5" << true
                                                          << "1 0.99 0.99 12.50 0.12 0.87" << QString();
        QTest::newRow("quantity 0 refused")
            << "2 10 0" << int(QColQty) << "0" << false << "2 10.00 20.00 0.00 0.00 20.00" << QString();
        // Letters without a leading number are refused as a zero rate is. The message stays empty,
        // so these refusals are silent, unlike the one for an amount that is too small.
        QTest::newRow("rate 0 refused")
            << "2 10 0" << int(QColRate) << "abc" << false << "2 10.00 20.00 0.00 0.00 20.00" << QString();
        QTest::newRow("amount 0 refused")
            << "2 10 0" << int(QColAmount) << "" << false << "2 10.00 20.00 0.00 0.00 20.00" << QString();
        // A product without a rate: no amount to take a discount value from.
        QTest::newRow("discount value on no amount")
            << "1 0 0" << int(QColDiscVal) << "5" << false << "1 0.00 0.00 0.00 0.00 0.00"
            << "A discount value needs an amount: enter the rate or the amount first.";
        // Zero is accepted where 5 was refused, because no percentage has to be worked out against
        // an amount of zero.
        QTest::newRow("zero discount on no amount")
            << "1 0 0" << int(QColDiscVal) << "0" << true << "1 0.00 0.00 0.00 0.00 0.00" << QString();
        // A column without a number rule is accepted and leaves the figures alone, so
        // ValidNumberCol may be called for it too.
        QTest::newRow("text column passes")
            << "2 10 0" << int(QColCode) << "x" << true << "2 10.00 20.00 0.00 0.00 20.00" << QString();
    }
    void columns() {
        QFETCH(QString, start);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        QFETCH(QString, message);
        const QStringList s = start.split(QLatin1Char(' '));
        QuotLine l = lineOf(qPrintable(s[0]), qPrintable(s[1]), qPrintable(s[2]));
        const CellVerdict v = ValidNumberCol(l, col, QuotNum(typed));
        QCOMPARE(v.accepted, accepted);
        QCOMPARE(v.message, message);
        // The quantity is written with toString and not QuotFmt, because QuotFmt shows two places
        // and would hide the last digits of 7777.7777.
        const QString got = QStringList{l.qty.toString(),    QuotFmt(l.rate),    QuotFmt(l.amount),
                                        QuotFmt(l.discRate), QuotFmt(l.discVal), QuotFmt(l.total)}
                                .join(QLatin1Char(' '));
        QCOMPARE(got, after);
        // Stored and shown again, the line gives the same figures back.
        QuotLine back;
        // Just these four values are carried over; amount and total are left for DisplayLine to
        // work out. The discount value is copied and not reworked from the percentage, so the
        // total must come back as amount less value, such as 99.99 - 5.00 = 94.99.
        back.qty = l.qty;
        back.rate = l.rate;
        back.discRate = l.discRate;
        back.discVal = l.discVal;
        DisplayLine(back);
        QCOMPARE(QuotFmt(back.amount), QuotFmt(l.amount));
        QCOMPARE(QuotFmt(back.total), QuotFmt(l.total));
        // The clerk is told when the amount typed is not the one kept.
        if (col == QColAmount && accepted) QCOMPARE(v.note.isEmpty(), QuotNum(typed) == l.amount);
    }

    void texts() {
        // The leading blank belongs to the expected text. Zeros at the end and in front are
        // dropped, so a typed quantity looks different from the "1.00" a product fill puts in the
        // cell.
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("5"))), QStringLiteral(" 5"));
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("5.50"))), QStringLiteral(" 5.5"));
        QCOMPARE(QuotQtyText(QuotNum(QStringLiteral("007"))), QStringLiteral(" 7"));
        // Reading skips the blank in front and stops at the first letter.
        QCOMPARE(QuotNum(QStringLiteral(" 12kg")), C("12"));
    }

    // A stored line shown again: amount from rate and quantity, total less the stored discount value.
    void displayAndNet() {
        QList<QuotLine> lines(2);
        lines[0].qty = C("3");
        lines[0].rate = C("33.33");
        // No percentage is set, so the total of 98.49 can come from the stored value alone.
        lines[0].discVal = C("1.5");
        lines[1].qty = C("2.5");
        lines[1].rate = C("10.01");
        for (QuotLine& l : lines)
            DisplayLine(l);
        QCOMPARE(lines[0].amount, C("99.99"));
        QCOMPARE(lines[0].total, C("98.49"));
        QCOMPARE(lines[1].amount, C("25.03")); // 25.025 half away from zero
        // The net adds the rounded line totals: 98.49 + 25.03.
        QCOMPARE(QuotNet(lines), C("123.52"));
        QCOMPARE(QuotNet({}), C("0"));
    }

    // "line" is the index of the offending line counted from 0, or -1 when the fault is not in a
    // line. "message" is empty when the save may go on, while "note" reports a moved date and does
    // not stop the save.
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
        QTest::newRow("no party") << 0 << 4 << "10" << in << "Please select the party."
                                  << int(QuotField::Party) << -1 << in << "";
        QTest::newRow("no number") << 31 << 0 << "10" << in << "Please enter the document number."
                                   << int(QuotField::DocNo) << -1 << in << "";
        QTest::newRow("no line") << 31 << 4 << "" << in << "Please select at least one product."
                                 << int(QuotField::Grid) << -1 << in << "";
        // The message speaks of zero but serves a negative total too. The line reported is index
        // 1, where -5 stands, so the window can go to it.
        QTest::newRow("second line negative")
            << 31 << 4 << "10 -5 3" << in << "Total Amount should not be zero." << int(QuotField::Grid) << 1
            << in << "";
        QTest::newRow("zero total") << 31 << 4 << "0" << in << "Total Amount should not be zero."
                                    << int(QuotField::Grid) << 0 << in << "";
        // One day before the year begins: the date moves to the first day, and the document still
        // passes with just the note.
        QTest::newRow("date before the year")
            << 31 << 4 << "10" << QDate(2026, 3, 31) << "" << int(QuotField::None) << -1 << QDate(2026, 4, 1)
            << "Date is ealier than the selected financial year. 01-04-2026 will be assigned.";
        // The date moves first and the checks go on.
        QTest::newRow("date after the year, no party")
            << 0 << 4 << "10" << QDate(2027, 4, 2) << "Please select the party." << int(QuotField::Party)
            << -1 << QDate(2027, 3, 31)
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
        // Skipping empty parts turns "" into no lines at all; without it there would be one line
        // with an empty total.
        for (const QString& t : totals.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QuotLine l;
            l.prdId = 1;
            // The minus is taken off before QuotNum and put back afterwards, so the test does not
            // depend on how QuotNum reads a sign.
            l.total = QuotNum(t.startsWith(QLatin1Char('-')) ? t.mid(1) : t);
            if (t.startsWith(QLatin1Char('-'))) l.total = -l.total;
            d.lines.append(l);
        }
        // The check changes the document it is given: a date outside the year is replaced in the
        // header, which dateAfter verifies below.
        const QuotCheck c = ChkBeforeSave(d, QDate(2026, 4, 1), QDate(2027, 3, 31));
        QCOMPARE(c.ok, message.isEmpty());
        // Messages are compared letter by letter, so a change of wording in the checks has to be
        // made in the table as well.
        QCOMPARE(c.message, message);
        QCOMPARE(int(c.field), field);
        QCOMPARE(c.line, line);
        QCOMPARE(d.header.docDate, dateAfter);
        QCOMPARE(c.dateNote, note);
    }

    void lineGrid() {
        FakeMasters masters;
        QuotGrid g(masters);
        // A new grid already holds its entry row, the empty last row in which the next product is
        // chosen.
        QCOMPARE(g.rows().size(), 1);
        QCOMPARE(g.canEdit(0, QColQty).message, QStringLiteral("Please select the product first."));
        QVERIFY(!g.canEdit(0, QColTotal).accepted);
        QVERIFY(g.canEdit(0, QColCode).accepted);

        // By code, typed in small letters: the default rate, quantity 1.00, a new entry row.
        QVERIFY(g.commitText(0, QColCode, QStringLiteral("br-6205")).accepted);
        // The cell typed in keeps the clerk's spelling, while the other cells are filled from the
        // master.
        QCOMPARE(g.rows()[0].prdCode, QStringLiteral("br-6205"));
        QCOMPARE(g.rows()[0].prdName, QStringLiteral("BALL BEARING 6205 ZZ"));
        QCOMPARE(g.rows()[0].qtyText, QStringLiteral("1.00"));
        QCOMPARE(g.rows()[0].total, C("12.5"));
        QCOMPARE(serials(g), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        // The entry row adds nothing to the net.
        QCOMPARE(g.net(), C("12.5"));

        QCOMPARE(g.commitText(1, QColCode, QStringLiteral("NOPE")).message,
                 QStringLiteral("There is no product with this code!"));
        const CellVerdict unknown = g.commitProductName(1, QStringLiteral("no such thing"));
        QCOMPARE(unknown.message,
                 QStringLiteral("The following product not found in master.\nno such thing"));
        QCOMPARE(unknown.title, QStringLiteral("Informative message"));
        QVERIFY(g.commitProductName(1, QStringLiteral(" ball bearing 6308 2rs")).accepted);
        QCOMPARE(g.rows()[1].prdName, QStringLiteral(" ball bearing 6308 2rs"));
        QCOMPARE(g.rows()[1].prdCode, QStringLiteral("BR-6308"));
        QVERIFY(g.commitText(1, QColQty, QStringLiteral("5")).accepted);
        QCOMPARE(g.rows()[1].qtyText, QStringLiteral(" 5"));
        QVERIFY(!g.commitText(1, QColQty, QStringLiteral("0")).accepted);
        // The refused 0 leaves the earlier quantity in place.
        QCOMPARE(g.rows()[1].qty, C("5"));
        QVERIFY(g.commitText(1, QColDiscRate, QStringLiteral("10")).accepted);
        QCOMPARE(g.rows()[1].total, C("1397.25")); // 1552.50 less 155.25
        QVERIFY(g.commitUnit(1, QStringLiteral("kgs")).accepted);
        // The id comes from the master although the name keeps its typed form; after a refused
        // unit nothing may be looked up from the text alone.
        QCOMPARE(g.rows()[1].unitId, 2);
        QCOMPARE(g.rows()[1].unitName, QStringLiteral("kgs"));
        QCOMPARE(g.commitUnit(1, QStringLiteral("bags")).message,
                 QStringLiteral("The following Unit not found in master.\nbags"));

        // Another product on the existing line: quantity and rate back to the
        // product's, the percentage kept; no new row.
        g.actId = 32;
        // With party 32 set, the look-up gives 11 in place of 12.50. The 10 % from the previous
        // product stays on the line, so the discount value becomes 1.10.
        QVERIFY(g.commitText(1, QColCode, QStringLiteral("BR-6205")).accepted);
        QCOMPARE(g.rows()[1].qty, C("1"));
        QCOMPARE(g.rows()[1].rate, C("11"));
        QCOMPARE(g.rows()[1].discVal, C("1.1"));
        QCOMPARE(serials(g), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

        // A product without a rate: leaving the line is refused.
        QVERIFY(g.commitText(2, QColCode, QStringLiteral("GC-COTWASTE")).accepted);
        // The product itself was accepted without a rate; it is checkRow that keeps the clerk on
        // the line until there is an amount. The empty entry row passes, or the grid could never
        // be left.
        QCOMPARE(g.checkRow(2).message, QStringLiteral("Amount should not be zero."));
        QVERIFY(g.checkRow(3).accepted);
        QVERIFY(!g.commitText(2, QColDiscVal, QStringLiteral("5")).accepted);

        // Emptying the code removes the line; the serials stay in order.
        QVERIFY(g.commitText(0, QColCode, QString()).accepted);
        // Four rows have become three, renumbered from 1, and the former second line is now row 0.
        QCOMPARE(serials(g), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(g.rows()[0].prdCode, QStringLiteral("BR-6205"));
        // 11 less 1.10; the cotton waste adds zero.
        QCOMPARE(g.net(), C("9.9"));
        const QuotDoc d = g.toDoc({});
        QCOMPARE(d.lines.size(), 2);
        QCOMPARE(d.lines[1].prdId, 27);
        // The entry row is never removed.
        g.removeRow(g.entryRow());
        QCOMPARE(g.rows().size(), 3);
    }

    // The product typed again on its own line: its code leaves the line as it
    // is, its name fills the line afresh (quantity 1, the product's rate).
    void sameProductTypedAgain_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::newRow("code") << int(QColCode) << "BR-6205"
                              << "5.00"
                              << "20.00";
        QTest::newRow("code in small letters") << int(QColCode) << "br-6205"
                                               << "5.00"
                                               << "20.00";
        QTest::newRow("name") << int(QColName) << "BALL BEARING 6205 ZZ"
                              << "1.00"
                              << "12.50";
        QTest::newRow("name in small letters, blanks around") << int(QColName) << " ball bearing 6205 zz "
                                                              << "1.00"
                                                              << "12.50";
    }
    // Quantity 5 and rate 20 both differ from what the fill would set, so the result shows plainly
    // whether the line was kept or filled again.
    void sameProductTypedAgain() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        FakeMasters masters;
        QuotGrid g(masters);
        QVERIFY(g.commitText(0, QColCode, QStringLiteral("BR-6205")).accepted);
        QVERIFY(g.commitText(0, QColQty, QStringLiteral("5")).accepted);
        QVERIFY(g.commitText(0, QColRate, QStringLiteral("20")).accepted);
        // Names go through commitProductName and not commitText, so the two columns can treat the
        // same product differently.
        const CellVerdict v = col == QColName ? g.commitProductName(0, typed) : g.commitText(0, col, typed);
        QVERIFY(v.accepted);
        QTEST(QuotFmt(g.rows()[0].qty), "qty");
        QTEST(QuotFmt(g.rows()[0].rate), "rate");
        QCOMPARE(g.rows()[0].prdId, 9);
        // The line plus its entry row: typing the product again must not add another.
        QCOMPARE(g.rows().size(), 2);
    }

    void emptyNameRemovesLine() {
        FakeMasters masters;
        QuotGrid g(masters);
        QVERIFY(g.commitText(0, QColCode, QStringLiteral("BR-6205")).accepted);
        QVERIFY(g.commitText(1, QColCode, QStringLiteral("BR-6308")).accepted);
        // Emptying the name takes the line away, as emptying the code does.
        QVERIFY(g.commitProductName(0, QStringLiteral("  ")).accepted);
        // Three rows, the entry row among them, have become two.
        QCOMPARE(serials(g), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(g.rows()[0].prdCode, QStringLiteral("BR-6308"));
        QCOMPARE(g.toDoc({}).lines.size(), 1);
        // On the entry row it only empties the row.
        QVERIFY(g.commitProductName(1, QString()).accepted);
        // The entry row must survive, or there would be no place left to add a product.
        QCOMPARE(g.rows().size(), 2);
        QVERIFY(!g.rows()[1].hasProduct());
    }

    void termsGrid() {
        FakeMasters masters;
        QuotGrid g(masters);
        QCOMPARE(g.canEditTerm(0, TColValue).message, QStringLiteral("Please select the term first."));
        // An apostrophe belongs to the name.
        QVERIFY(g.commitTerm(0, QStringLiteral("buyer's risk")).accepted);
        QCOMPARE(g.termRows()[0].termId, 40);
        QCOMPARE(g.termRows()[0].termName, QStringLiteral("buyer's risk"));
        QCOMPARE(g.termRows().size(), 2);
        // A term without a value holds the clerk on its row, as a zero amount does in the line
        // grid.
        QCOMPARE(g.checkTermRow(0).message, QStringLiteral("Value should not be blank."));
        g.commitTermValue(0, QStringLiteral("Seller's godown"));
        // Committing an empty value is ignored and the earlier text stays, so a value can be
        // replaced but not blanked this way.
        g.commitTermValue(0, QString());
        QCOMPARE(g.termRows()[0].value, QStringLiteral("Seller's godown"));
        QVERIFY(g.checkTermRow(0).accepted);

        const CellVerdict unknown = g.commitTerm(1, QStringLiteral("GUARANTEE"));
        QCOMPARE(unknown.message, QStringLiteral("The following term not found in master. \nGUARANTEE"));
        QCOMPARE(g.termRows().size(), 2);
        QVERIFY(g.commitTerm(1, QStringLiteral("payment")).accepted);
        g.commitTermValue(1, QStringLiteral("Advance"));
        // A term chosen again on an earlier row adds no row.
        QVERIFY(g.commitTerm(0, QStringLiteral("PAYMENT")).accepted);
        // Two terms and the entry row. Both terms are now PAYMENT, a repeat the grid accepts.
        QCOMPARE(g.termRows().size(), 3);

        g.removeTermRow(0);
        const QuotDoc d = g.toDoc({});
        // The removed row takes its value with it, and the entry row is left out, so just
        // "Advance" remains.
        QCOMPARE(d.terms.size(), 1);
        QCOMPARE(d.terms[0].value, QStringLiteral("Advance"));

        // A stored quotation: each grid with its entry row below.
        QuotDoc stored;
        // Default lines without a product are enough here, because load takes over each stored
        // line as it is and adds the entry row after them.
        stored.lines << QuotLine{} << QuotLine{};
        stored.terms << QuotTerm{1, QStringLiteral("PAYMENT"), QStringLiteral("Advance")};
        g.load(stored);
        QCOMPARE(g.rows().size(), 3);
        QCOMPARE(g.rows().last().srNo, 3);
        QCOMPARE(g.termRows().size(), 2);
        g.clear();
        // Clearing brings back the state of a new grid, with one entry row numbered 1 again.
        QCOMPARE(serials(g), QStringList{QStringLiteral("1")});
    }
};

// Runs without a GUI application, which works as long as the grid rules need no widgets. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestQuotLines)
#include "tst_quotlines.moc"
