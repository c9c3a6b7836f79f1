// The sales order's lines, totals and education cess, worked without a window
// over masters kept in memory.

#include "sales/SalesOrderEntry.h"

#include <QHash>
#include <QTest>

using namespace orders;
using namespace sales;

namespace {

// The text has to be one that fromString can read, since the result is dereferenced without a
// check.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Two products: "P1" at 10.00 with excise 16 % and sales tax 4 % (CST 2 %),
// education cess 2 %; "P0" with no rate and no excise.
class Masters : public EntryLookups {
public:
    // Trims and upper-cases the text first, so "p1" finds P1, and the product comes back with the
    // tidied code. Other codes give nullopt, which is what the "nope" check in productFill relies
    // on.
    std::optional<ProductInfo> productByCode(const QString& code) override {
        const QString c = code.trimmed().toUpper();
        if (c == QLatin1String("P1"))
            return ProductInfo{1, c, QStringLiteral("BEARING"), 5, QStringLiteral("NOS")};
        if (c == QLatin1String("P0"))
            return ProductInfo{2, c, QStringLiteral("SAMPLE"), 5, QStringLiteral("NOS")};
        return std::nullopt;
    }
    std::optional<ProductInfo> productByName(const QString& name) override {
        if (name.trimmed().toUpper() == QLatin1String("BEARING")) return productByCode(QStringLiteral("P1"));
        return std::nullopt;
    }
    // Any id but 1 answers as P0, so an unknown id does not come back empty here. The tests use
    // ids 1 and 2.
    std::optional<ProductInfo> productById(qint32 prdId) override {
        return productByCode(prdId == 1 ? QStringLiteral("P1") : QStringLiteral("P0"));
    }
    // The date and the amount are ignored, so a product's percents stay the same throughout a
    // test. P0 gets zero for every tax id, which is what makes it the product without excise or
    // cess.
    Currency prdTax(qint32 prdId, const QDate&, const Currency&, int taxId) override {
        if (prdId != 1) return {};
        switch (taxId) {
        case 1:
            return C("16");
        case 2:
            return C("4");
        case 3:
            return C("2");
        case 7:
            return C("2");
        default:
            return {};
        }
    }
    // P0 has no rate of its own, so a test that needs an amount on it types one into SoRate first.
    Currency prdRate(const QDate&, qint32 prdId, qint32) override {
        return prdId == 1 ? C("10") : Currency();
    }
    Currency purchaseRate(const QDate&, qint32, qint32) override { return {}; }
    std::optional<NamedId> unitByName(const QString&) override { return std::nullopt; }
    std::optional<NamedId> termByName(const QString&) override { return std::nullopt; }
};

// Qty|Rate|Amount|Disc Rate|DiscVal|E.D.%|ED Val|SubTotal|Tax Type|Tax%|Tax Val|Total
QString figures(const OrderLine& l) {
    // The quantity goes through qtyText rather than Fmt, so a line of an open order reads "Open"
    // in the first field.
    QStringList f{l.qtyText()};
    for (const Currency& c : {l.rate, l.amount, l.discRate, l.discVal, l.edRate, l.edVal, l.subTotal})
        f << Fmt(c);
    f << l.taxType;
    for (const Currency& c : {l.staxRate, l.staxVal, l.total})
        f << Fmt(c);
    return f.join(QLatin1Char('|'));
}

// Applies "col=text" steps separated by ";"; returns the last step's result.
CellResult apply(SalesOrderEntry& e, const QString& steps) {
    // With no steps a default CellResult comes back. Results of earlier steps are dropped, so a
    // row of lineChain_data can check the answer to its last step only.
    CellResult r;
    for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Splits at the first "=": in "7=5" the cell is 7 and the text "5", while "7=" commits an
        // empty text, the way a test empties a cell. The steps work on row 0 only.
        const int eq = int(step.indexOf(QLatin1Char('=')));
        r = e.commitText(0, step.left(eq).toInt(), step.mid(eq + 1));
    }
    return r;
}

} // namespace

// Q_OBJECT in a .cpp file is why the .moc file has to be included at the end.
class TestSoLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productFill();
    // Qt Test pairs a slot with its rows through the _data suffix, so the two names have to be
    // changed together.
    void lineChain_data();
    void lineChain();
    void zeroExciseFollowsTheCompanySetting();
    void openQuantity();
    void linesFromLinks();
    void totalsAndCess();
    void cessRateThroughADelete_data();
    void cessRateThroughADelete();
    void checksBeforeSave_data();
    void checksBeforeSave();

private:
    // Masters keeps no state, so one instance can serve every test. The orders themselves are
    // built afresh inside each test.
    Masters m_masters;
};

// Qty 1 at 10.00: ED 16 % of 10.00, tax 4 % of 11.60, and the header cess
// rate from the first line's product.
void TestSoLines::productFill() {
    SalesOrderEntry e(m_masters);
    // Typed in lower case on purpose: the lookup has to find P1 all the same.
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("p1")).accepted);
    QCOMPARE(figures(e.rows[0]),
             QStringLiteral("1|10.00|10.00|0.00|0.00|16.00|1.60|11.60|LST|4.00|0.46|12.06"));
    // Filling the entry row adds the next one, so rows is one longer than the lines filled.
    QCOMPARE(e.rows.size(), 2); // a new entry row
    QCOMPARE(e.rows[1].srNo, 2);
    QVERIFY(e.rows[0].cessRate.isZero()); // no cess on the line: it is the header's
    QCOMPARE(e.eduTax.rate, C("2"));
    QCOMPARE(e.eduTax.value, C("0.03")); // 2 % of 1.60
    // The line's 12.06 plus the cess of 0.03. The cess comes in only here and is not part of the
    // line's total.
    QCOMPARE(e.netAmount(), C("12.09"));

    const CellResult unknown = e.commitText(1, SoCode, QStringLiteral("nope"));
    QVERIFY(!unknown.accepted);
    QCOMPARE(unknown.message, QStringLiteral("There is no product with this code!"));
}

// Steps on a line of P1 (rate 10.00, E.D. 16 %, tax 4 %), then the line as
// the grid shows it. Figures worked by hand, each rounded before the next.
void TestSoLines::lineChain_data() {
    // The steps start from a line that already holds P1 at quantity 1. The cell numbers are the
    // grid's columns: 4 quantity, 5 rate, 6 amount, 7 and 8 discount percent and value, 9 and 10
    // duty percent and value, 13 and 14 tax percent and value. If the columns are renumbered,
    // these strings have to follow.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // 12 x 10.00 is 120.00, less 5 % is 114.00. Duty of 16 % on that is 18.24, giving 132.24, and
    // 4 % of it is 5.2896, kept as 5.29. The discount typed first has to survive the change of
    // quantity.
    QTest::newRow("qty 12 with 5 % discount: A D E S T N")
        << "7=5;4=12" << true << ""
        << "12|10.00|120.00|5.00|6.00|16.00|18.24|132.24|LST|4.00|5.29|137.53";
    QTest::newRow("rate: D E S T N") << "7=5;4=12;5=12.5" << true << ""
                                     << "12|12.50|150.00|5.00|7.50|16.00|22.80|165.30|LST|4.00|6.61|171.91";
    // 50.00 over 4 pieces gives the rate 12.50, and the rest of the line is worked from the new
    // amount.
    QTest::newRow("amount: rate worked back")
        << "4=4;6=50" << true << ""
        << "4|12.50|50.00|0.00|0.00|16.00|8.00|58.00|LST|4.00|2.32|60.32";
    // 6.00 over 120.00 gives 5 %, so the line ends the same as when the percent is typed.
    QTest::newRow("disc value: rate worked back")
        << "4=12;8=6" << true << ""
        << "12|10.00|120.00|5.00|6.00|16.00|18.24|132.24|LST|4.00|5.29|137.53";
    QTest::newRow("E.D. percent: S T N")
        << "4=12;9=10" << true << ""
        << "12|10.00|120.00|0.00|0.00|10.00|12.00|132.00|LST|4.00|5.28|137.28";
    // The percent is worked on the amount less discount, 120.00 - 6.00, and not on the full
    // 120.00, which would give 9.50.
    QTest::newRow("ED value 11.40 over 114.00 is 10 %")
        << "7=5;4=12;10=11.40" << true << ""
        << "12|10.00|120.00|5.00|6.00|10.00|11.40|125.40|LST|4.00|5.02|130.42";
    QTest::newRow("tax percent: T N")
        << "4=12;13=12.5" << true << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|12.50|17.40|156.60";
    // 7.00 over the sub-total 139.20 is 5.0287 %, shown as 5.03.
    QTest::newRow("tax value: percent worked back")
        << "4=12;14=7" << true << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|5.03|7.00|146.20";
    // Typed percents are used as typed; the cells show them with two decimals.
    QTest::newRow("disc 12.345 % of 1,000 is 123.45")
        << "4=100;7=12.345" << true << ""
        << "100|10.00|1000.00|12.35|123.45|16.00|140.25|1016.80|LST|4.00|40.67|1057.47";
    // 4.125 % of 139.20 is 5.742, so 5.74. Working from the shown 4.13 would give 5.75, so this
    // row fails if the percent is rounded before use.
    QTest::newRow("tax percent 4.125 used as typed")
        << "4=12;13=4.125" << true << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|4.13|5.74|144.94";
    // An emptied percent counts as zero and is accepted, and the figures after it are worked again
    // without the discount.
    QTest::newRow("empty disc rate writes 0.00")
        << "7=5;4=12;7=" << true << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|4.00|5.57|144.77";
    QTest::newRow("empty tax percent writes 0.00")
        << "4=12;13=" << true << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|0.00|0.00|139.20";
    QTest::newRow("a typed 1..5 reads 1") << "4=1..5" << true << ""
                                          << "1|10.00|10.00|0.00|0.00|16.00|1.60|11.60|LST|4.00|0.46|12.06";
    // Refused with no message, and the line keeps the 12 from the step before.
    QTest::newRow("qty 0 refused silently")
        << "4=12;4=0" << false << ""
        << "12|10.00|120.00|0.00|0.00|16.00|19.20|139.20|LST|4.00|5.57|144.77";
    QTest::newRow("rate 0 refused") << "5=0" << false << ""
                                    << "1|10.00|10.00|0.00|0.00|16.00|1.60|11.60|LST|4.00|0.46|12.06";
    // Refused because zeroEDOk is left at its default here. zeroExciseFollowsTheCompanySetting
    // covers the other case.
    QTest::newRow("E.D. 0 refused") << "9=0" << false << ""
                                    << "1|10.00|10.00|0.00|0.00|16.00|1.60|11.60|LST|4.00|0.46|12.06";
    // A discount of 100 % leaves 0.00 to divide the typed duty by, so no percent can be worked
    // back. The line stays as the first step left it.
    QTest::newRow("ED value over a fully discounted amount")
        << "7=100;10=5" << false << "Amount less discount is negative or zero."
        << "1|10.00|10.00|100.00|10.00|16.00|0.00|0.00|LST|4.00|0.00|0.00";
    QTest::newRow("tax value over a zero sub-total")
        << "7=100;14=5" << false << "SubTotal is negative or zero."
        << "1|10.00|10.00|100.00|10.00|16.00|0.00|0.00|LST|4.00|0.00|0.00";
    // A discount of 15.00 on 10.00 is itself accepted and carries through below zero: 16 % of
    // -5.00 is -0.80, and 4 % of -5.80 is -0.23. Only working a percent back from such a base is
    // refused.
    QTest::newRow("ED value over a discount beyond the amount")
        << "8=15;10=5" << false << "Amount less discount is negative or zero."
        << "1|10.00|10.00|150.00|15.00|16.00|-0.80|-5.80|LST|4.00|-0.23|-6.03";
    QTest::newRow("tax value over a discount beyond the amount")
        << "8=15;14=5" << false << "SubTotal is negative or zero."
        << "1|10.00|10.00|150.00|15.00|16.00|-0.80|-5.80|LST|4.00|-0.23|-6.03";
    // Emptying the value clears the percent too, and is accepted even though a typed duty percent
    // of 0 is refused under the same setting.
    QTest::newRow("empty ED value clears duty")
        << "4=12;10=" << true << ""
        << "12|10.00|120.00|0.00|0.00|0.00|0.00|120.00|LST|4.00|4.80|124.80";
}

void TestSoLines::lineChain() {
    QFETCH(QString, steps);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    SalesOrderEntry e(m_masters);
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    // Only the last step's answer is checked; a refused earlier step would show up in the figures
    // instead.
    const CellResult r = apply(e, steps);
    QCOMPARE(r.accepted, accepted);
    QCOMPARE(r.message, message);
    QCOMPARE(figures(e.rows[0]), expected);
    // With one line filled, the order's net is that line's total. The cess is not in totals.net;
    // netAmount adds it.
    QCOMPARE(e.totals.net, e.rows[0].total);
}

// A product without excise: the keys after the duty and the row check stop
// at it unless the company accepts a zero rate.
void TestSoLines::zeroExciseFollowsTheCompanySetting() {
    // Runs the same line under both settings, so each comparison with zeroOk checks the refusal
    // and the acceptance in turn.
    for (const bool zeroOk : {false, true}) {
        SalesOrderEntry e(m_masters);
        e.zeroEDOk = zeroOk;
        QVERIFY(e.commitText(0, SoCode, QStringLiteral("P0")).accepted);
        QVERIFY(e.commitText(0, SoRate, QStringLiteral("20")).accepted);
        QString message;
        // SoTaxRate lies after the duty cells, so the key on it has to stop at the zero duty and
        // hand back the message.
        const GridGate gate = e.gridKey(0, SoTaxRate, &message, nullptr);
        QCOMPARE(gate == GridGate::Message, !zeroOk);
        QCOMPARE(e.rowCheck(0).accepted, zeroOk);
        // Typing a zero duty follows the same setting as the key and the row check.
        QCOMPARE(e.commitText(0, SoEDRate, QStringLiteral("0")).accepted, zeroOk);
        if (!zeroOk) QCOMPARE(message, QStringLiteral("Excise Duty rate can not be zero."));
        // Keys before the duty are not held up.
        QCOMPARE(e.gridKey(0, SoEDRate, nullptr, nullptr), GridGate::OpenNumber);
        // The sub-total is a worked-out cell, so its key is ignored under either setting.
        QCOMPARE(e.gridKey(0, SoSubTotal, nullptr, nullptr), GridGate::Ignore);
    }
}

void TestSoLines::openQuantity() {
    SalesOrderEntry e(m_masters);
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    apply(e, QStringLiteral("5=100;7=10"));
    // Going open clears the amounts but keeps the rate and the percents, which are needed to work
    // the line out again later.
    QVERIFY(e.setOpenQuantity(true).accepted);
    QCOMPARE(figures(e.rows[0]),
             QStringLiteral("Open|100.00|0.00|10.00|0.00|16.00|0.00|0.00|LST|4.00|0.00|0.00"));
    // An open line has no quantity or amount to type, so both cells ignore their keys.
    QCOMPARE(e.gridKey(0, SoQty, nullptr, nullptr), GridGate::Ignore);
    QCOMPARE(e.gridKey(0, SoAmount, nullptr, nullptr), GridGate::Ignore);
    QVERIFY(e.setOpenQuantity(false).accepted);
    // Worked again from the kept rate and percents: 100.00 less 10.00 is 90.00, duty 14.40,
    // sub-total 104.40, and tax 4.176 kept as 4.18.
    QCOMPARE(figures(e.rows[0]),
             QStringLiteral("1|100.00|100.00|10.00|10.00|16.00|14.40|104.40|LST|4.00|4.18|108.58"));

    // A product chosen on an open order: "Open", percents looked up, no amounts.
    SalesOrderEntry o(m_masters);
    o.setOpenQuantity(true);
    QVERIFY(o.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    QCOMPARE(figures(o.rows[0]),
             QStringLiteral("Open|10.00|0.00|0.00|0.00|16.00|0.00|0.00|LST|4.00|0.00|0.00"));
    // An open line adds nothing to the total quantity.
    QVERIFY(o.totals.qty.isZero());
}

// Picked lines replace the order's lines; a zero source rate becomes 1, the
// duty and tax are looked up; the quantity may not pass the balance.
void TestSoLines::linesFromLinks() {
    SalesOrderEntry e(m_masters);
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    // The flag in sixth place is the tick. showGrid returns false when no line is ticked and must
    // then leave the typed line alone.
    QVERIFY(!e.showGrid({{1, C("5"), C("8"), 11, 7, false, 1}})); // nothing ticked: the line stays
    QCOMPARE(e.filledRows(), 1);
    QVERIFY(e.showGrid({{1, C("5"), C("8"), 11, 7, true, 1}, {2, C("3"), Currency(), 12, 9, true, 2}}));
    // The test sets this state itself after the lines are in; the key and balance checks below are
    // made with the order marked as coming from links.
    e.sttsId = kFromLinks;
    QCOMPARE(e.filledRows(), 2);
    QCOMPARE(figures(e.rows[0]),
             QStringLiteral("5|8.00|40.00|0.00|0.00|16.00|6.40|46.40|LST|4.00|1.86|48.26"));
    // The source rate of zero has become 1.00. P0's zero duty does not keep the line out, although
    // zeroEDOk is off.
    QCOMPARE(figures(e.rows[1]), QStringLiteral("3|1.00|3.00|0.00|0.00|0.00|0.00|3.00|LST|0.00|0.00|3.00"));
    QCOMPARE(e.rows[0].lnkNew2Id, 11);
    QCOMPARE(e.rows[1].lnkNew1Id, 9);
    QVERIFY(e.linked);

    QCOMPARE(e.gridKey(0, SoCode, nullptr, nullptr), GridGate::Ignore);
    QCOMPARE(e.gridKey(0, SoAmount, nullptr, nullptr), GridGate::Ignore);
    // The rate of a linked line can still be changed, but only past a password, while the code and
    // the amount are closed.
    QCOMPARE(e.gridKey(0, SoRate, nullptr, nullptr), GridGate::AskPassword);
    // The balance is the 5 picked from the link, so 6 is refused and 4 below is taken.
    const CellResult over = e.commitText(0, SoQty, QStringLiteral("6"));
    QVERIFY(!over.accepted);
    QCOMPARE(over.message, QStringLiteral("Quantity can not more than balance quantity."));
    QVERIFY(e.commitText(0, SoQty, QStringLiteral("4")).accepted);
}

// Total ED 50.00 with a cess rate of 2: value 1.00; a typed value of 1.50
// makes the rate 3.00; a key on the lines hands the cess back to the rate.
void TestSoLines::totalsAndCess() {
    SalesOrderEntry e(m_masters);
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    // Typing the duty as a value gives a round 50.00, so the cess figures below are easy to check
    // by hand.
    apply(e, QStringLiteral("4=12;10=50"));
    QVERIFY(e.commitText(1, SoCode, QStringLiteral("P1")).accepted);
    QVERIFY(e.commitText(1, SoQty, QStringLiteral("2.5")).accepted);
    QCOMPARE(e.totals.qty.toString(), QStringLiteral("14.5"));
    // A zero duty would be refused, so a percent small enough to round away keeps the second line
    // from adding to the 50.00.
    QVERIFY(e.commitText(1, SoEDRate, QStringLiteral("0.01")).accepted); // 0.00 duty on 25.00
    QCOMPARE(Fmt(e.totals.duty), QStringLiteral("50.00"));

    QCOMPARE(Fmt(e.eduTax.rate), QStringLiteral("2.00")); // from the first line's product
    QCOMPARE(Fmt(e.eduTax.value), QStringLiteral("1.00"));
    QCOMPARE(e.netAmount(), R2(e.totals.net + C("1")));
    // The mode tells which cess box is in use: 1 before a value is typed, 0 before a rate. The
    // tests have to set it themselves, as no window does it for them.
    e.eduTax.mode = 1;
    // 1.50 over the duty of 50.00 gives 3 %.
    QVERIFY(e.cessValueTyped(C("1.5"), false));
    QCOMPARE(Fmt(e.eduTax.rate), QStringLiteral("3.00"));
    QVERIFY(!e.cessValueTyped(C("1.5"), true)); // the same value again changes nothing
    e.eduTax.mode = 0;
    QVERIFY(e.cessRateTyped(C("2"), false));
    QCOMPARE(Fmt(e.eduTax.value), QStringLiteral("1.00"));
    e.eduTax.mode = 1;

    // The key is pressed for its side effect as well: it moves the cess mode from 1 to -1, checked
    // next.
    QCOMPARE(e.gridKey(0, SoDiscRate, nullptr, nullptr), GridGate::OpenNumber);
    QCOMPARE(e.eduTax.mode, -1);

    // With no duty the value box follows the rate at 0.
    SalesOrderEntry z(m_masters);
    z.zeroEDOk = true;
    QVERIFY(z.commitText(0, SoCode, QStringLiteral("P0")).accepted);
    QVERIFY(z.commitText(0, SoRate, QStringLiteral("20")).accepted);
    z.eduTax.mode = 0;
    QVERIFY(!z.cessRateTyped(C("5"), false)); // typing waits for the duty
    QVERIFY(z.cessRateTyped(C("5"), true));
    QCOMPARE(Fmt(z.eduTax.value), QStringLiteral("0.00"));
}

// The cess rate typed (3 %) through a line taken out: it stays unless the
// product on line 1 changed; then it is the product's now first (none for P0
// or with no line left), with a note that says so. Each P1 line carries 1.60
// of duty.
void TestSoLines::cessRateThroughADelete_data() {
    QTest::addColumn<QString>("codes");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("byCode");  // the code emptied, else Delete
    QTest::addColumn<QString>("cess"); // rate|value
    QTest::addColumn<QString>("note");
    // One P1 line is left: 3 % of 1.60 is 0.048, shown as 0.05. Where two are left, 3 % of 3.20 is
    // 0.096, shown as 0.10.
    QTest::newRow("line 2 deleted") << "P1 P1" << 1 << false << "3.00|0.05" << QString();
    QTest::newRow("line 2's code emptied") << "P1 P1 P1" << 1 << true << "3.00|0.10" << QString();
    QTest::newRow("the last line deleted") << "P1 P1 P1" << 2 << false << "3.00|0.10" << QString();
    QTest::newRow("line 1 deleted, the same product below")
        << "P1 P1" << 0 << false << "3.00|0.05" << QString();
    QTest::newRow("line 1 deleted, another product below")
        << "P1 P0" << 0 << false << "0.00|0.00"
        << "The product now on line 1 sets the rates: education cess 3.00 to 0.00.";
    QTest::newRow("the only line's code emptied") << "P1" << 0 << true << "0.00|0.00"
                                                  << "No line is left: education cess 3.00 to 0.00.";
}

void TestSoLines::cessRateThroughADelete() {
    QFETCH(QString, codes);
    QFETCH(int, deleted);
    QFETCH(bool, byCode);
    QFETCH(QString, cess);
    QFETCH(QString, note);
    SalesOrderEntry e(m_masters);
    e.zeroEDOk = true;
    // entryRow is asked again each time, because every product filled in moves the entry row down.
    for (const QString& code : codes.split(QLatin1Char(' ')))
        QVERIFY(e.commitText(e.entryRow(), SoCode, code).accepted);
    // The product's 2 % must be in place before 3 % is typed, so that a surviving 3.00 can only be
    // the typed rate.
    QCOMPARE(Fmt(e.eduTax.rate), QStringLiteral("2.00"));
    e.eduTax.mode = 0;
    QVERIFY(e.cessRateTyped(C("3"), true));

    // Emptying the code has to take the line out just as deleteRow does, so both paths share the
    // checks below.
    const CellResult r = byCode ? e.commitText(deleted, SoCode, QString()) : e.deleteRow(deleted);
    QVERIFY(r.accepted);
    QCOMPARE(r.note, note);
    QCOMPARE(e.filledRows(), int(codes.split(QLatin1Char(' ')).size()) - 1);
    QCOMPARE(Fmt(e.eduTax.rate) + QLatin1Char('|') + Fmt(e.eduTax.value), cess);
    // The document to be saved must carry the same cess as the screen, and its net must include
    // it.
    const OrderDoc doc = e.salesDocument(OrderHeader{});
    QCOMPARE(Fmt(doc.footer.box[ETRate]) + QLatin1Char('|') + Fmt(doc.footer.box[ETVal]), cess);
    QCOMPARE(doc.footer.net, R2(e.totals.net + e.eduTax.value));
}

void TestSoLines::checksBeforeSave_data() {
    // Each row spoils one thing in an otherwise complete order; an empty message means the order
    // passes. Messages are compared letter by letter, so a change of wording in the entry code has
    // to be made here too.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");

    QTest::newRow("complete") << ""
                              << "" << int(FocusTarget::None);
    QTest::newRow("no number") << "docno"
                               << "Enter Order No." << int(FocusTarget::DocNo);
    QTest::newRow("no account") << "account"
                                << "Select Account name." << int(FocusTarget::Party);
    QTest::newRow("no customer") << "customer"
                                 << "Select Customet name." << int(FocusTarget::None);
    QTest::newRow("strict, no job work") << "strict"
                                         << "Enter JobWork" << int(FocusTarget::JobWork);
    QTest::newRow("no line") << "lines"
                             << "Enter atleast one product." << int(FocusTarget::Grid);
    QTest::newRow("no excise") << "excise"
                               << "Excise Duty rate can not be zero." << int(FocusTarget::Grid);
    QTest::newRow("extra field below zero")
        << "extra"
        << "Value less than zero is not allowded." << int(FocusTarget::Extra);
}

void TestSoLines::checksBeforeSave() {
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(int, focus);
    SalesOrderEntry e(m_masters);
    e.actId = 40;
    e.customerId = 41;
    QVERIFY(e.commitText(0, SoCode, QStringLiteral("P1")).accepted);
    e.extras = {ExtraRow{3, QStringLiteral("Weight"), QStringLiteral("0"), QStringLiteral("2")}};
    SalesHeaderInputs h{QStringLiteral("7"), QString(), QString(), QString()};
    // A number made only of spaces counts as missing.
    if (change == QLatin1String("docno")) h.docNo = QStringLiteral("  ");
    if (change == QLatin1String("account")) e.actId = 0;
    if (change == QLatin1String("customer")) e.customerId = 0;
    if (change == QLatin1String("strict")) e.strict = true;
    if (change == QLatin1String("lines")) e.clearLines();
    // The rate typed on P0 leaves its zero duty as the thing to be refused. The line is the second
    // one, so row has to be 1.
    if (change == QLatin1String("excise")) {
        QVERIFY(e.commitText(1, SoCode, QStringLiteral("P0")).accepted);
        QVERIFY(e.commitText(1, SoRate, QStringLiteral("5")).accepted);
    }
    if (change == QLatin1String("extra")) e.extras[0].value = QStringLiteral("-1");
    const SalesCheck c = e.checkBeforeSave(h);
    QCOMPARE(c.ok, message.isEmpty());
    QCOMPARE(c.message, message);
    QCOMPARE(int(c.focus), focus);
    // The missing customer is the one case that sets toCustomer; its focus stays None.
    QCOMPARE(c.toCustomer, change == QLatin1String("customer"));
    if (change == QLatin1String("excise")) QCOMPARE(c.row, 1);
}

// Starts the tests without a GUI application, so the order code they run must not need a window.
QTEST_GUILESS_MAIN(TestSoLines)
#include "tst_solines.moc"
