// Entry rules of the order with document-level charges, on stub masters.

#include "orders/DocChargeEntry.h"
#include "platform/db/ReadFailed.h"

#include <QHash>
#include <QTest>

using namespace orders;

namespace {

// The parsed value is dereferenced without a check, so the text must be a literal that parses as
// an amount, such as "12.5".
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// In-memory masters for the entry. The containers and the failure switch are public and are read
// at the moment of each lookup, so a test can change a price, a tax or taxFails between two steps
// and the next lookup answers with the new content.
class StubMasters : public EntryLookups {
public:
    // The third product has unit id 0 and an empty unit name. The tests rely on it for a line
    // without a unit, as in the strict save check that stops at the unit.
    QList<ProductInfo> products{{1, QStringLiteral("A1"), QStringLiteral("Alpha"), 1, QStringLiteral("KG")},
                                {2, QStringLiteral("B2"), QStringLiteral("Beta"), 2, QStringLiteral("NOS")},
                                {3, QStringLiteral("C3"), QStringLiteral("Gamma"), 0, QString()}};
    // A pair that is not listed reads as a default Currency, which is zero. That is how a product
    // without duty or without one of the sales taxes is set up: it is left out of the hash.
    QHash<QPair<qint32, int>, Currency> taxes; // (product, tax id) -> percent
    QHash<qint32, Currency> rates;
    QList<NamedId> units{{1, QStringLiteral("KG")}, {2, QStringLiteral("NOS")}};
    QList<NamedId> terms{{7, QStringLiteral("Delivery")}, {8, QStringLiteral("Payment")}};
    int taxCalls = 0;
    bool taxFails = false; // a tax read fails as a damaged read does, its box shown

    // Returns a copy of the first product in list order that the predicate accepts, or nullopt
    // when none does. The three product lookups differ just in the predicate they pass.
    std::optional<ProductInfo> find(std::function<bool(const ProductInfo&)> pred) {
        for (const ProductInfo& p : products)
            if (pred(p)) return p;
        return std::nullopt;
    }
    // Blanks at both ends and the case are ignored, on the stored text as well as on the typed
    // one. So " a1 " finds A1, "kg " finds KG and "delivery " finds Delivery.
    static bool same(const QString& a, const QString& b) {
        return a.trimmed().toUpper() == b.trimmed().toUpper();
    }
    std::optional<ProductInfo> productByCode(const QString& c) override {
        return find([&](const ProductInfo& p) { return same(p.code, c); });
    }
    std::optional<ProductInfo> productByName(const QString& n) override {
        return find([&](const ProductInfo& p) { return same(p.name, n); });
    }
    std::optional<ProductInfo> productById(qint32 id) override {
        return find([&](const ProductInfo& p) { return p.prdId == id; });
    }
    // The date and the amount play no part, so a rate depends on the product and the tax id alone.
    // With taxFails set the call throws instead of answering, which lets a test break off a change
    // in the middle of its lookups.
    Currency prdTax(qint32 prdId, const QDate&, const Currency&, int taxId) override {
        ++taxCalls;
        if (taxFails) throw db::ReadFailed{};
        return taxes.value({prdId, taxId});
    }
    // The price depends on the product alone; the date and the last argument are ignored. A
    // product missing from the hash gets a zero rate.
    Currency prdRate(const QDate&, qint32 prdId, qint32) override { return rates.value(prdId); }
    Currency purchaseRate(const QDate&, qint32, qint32) override { return {}; }
    // nullopt for an unknown name is what leads the entry to refuse the unit with its "not found
    // in master" message. termByName below answers in the same way.
    std::optional<NamedId> unitByName(const QString& n) override {
        for (const NamedId& u : units)
            if (same(u.name, n)) return u;
        return std::nullopt;
    }
    std::optional<NamedId> termByName(const QString& n) override {
        for (const NamedId& t : terms)
            if (same(t.name, n)) return t;
        return std::nullopt;
    }
};

// A fresh order on the standard masters. The member order matters: entry is constructed from
// masters, and members are initialised in the order they are declared, so masters has to stand
// first.
struct Fixture {
    StubMasters masters;
    // The function passed in returns the net it is given. Expected nets in the tests therefore
    // keep their decimals, for instance 536.32.
    DocChargeEntry entry{masters, [](const Currency& net) { return net; }};
    Fixture() {
        masters.rates = {{1, C("100")}, {2, C("40")}, {3, C("10")}};
        // The second number of the key is the tax id as the tests use it: 1 is the duty, 2 the
        // LST, 3 the CST, 4 the RST and 7 the education cess. Product 3 has just an LST, and no
        // product here has tax 4, so a lookup of RST gives 0.
        masters.taxes = {{{1, 1}, C("16")}, {{1, 2}, C("4")},    {{1, 3}, C("2")}, {{1, 7}, C("2")},
                         {{2, 1}, C("8")},  {{2, 2}, C("12.5")}, {{2, 7}, C("3")}, {{3, 2}, C("5")}};
        entry.docDate = QDate(2026, 5, 1);
        entry.actId = 40;
        // The document starts with a single empty row, the entry row that the first add() fills.
        // The vendor set above survives this call; the "all good" save check depends on that.
        entry.newDocument();
    }
    // Product by code on the entry row, then the quantity.
    void add(const char* code, const char* qty = nullptr) {
        // The row is read once, before the code is committed. An accepted code appends a new empty
        // row, after which entryRow() would point at that one and the quantity would miss the
        // product just entered.
        const int row = entry.entryRow();
        QString m, t;
        // A failing check returns from add() alone. The test is then marked as failed but still
        // runs on, so the later failures of the same test may just follow from this one.
        QCOMPARE(entry.gridKey(row, ColCode, &m, &t), GridGate::OpenText);
        QVERIFY(entry.commitText(row, ColCode, QString::fromLatin1(code)).accepted);
        // Without a quantity the line keeps what the entry gives it: 1, or "Open" on an
        // open-quantity order.
        if (qty) {
            // On an open-quantity order the quantity cell takes no key, so the gate to expect
            // depends on the switch.
            QCOMPARE(entry.gridKey(row, ColQty, &m, &t),
                     entry.openQty ? GridGate::Ignore : GridGate::OpenNumber);
            QVERIFY(entry.commitText(row, ColQty, QString::fromLatin1(qty)).accepted);
        }
    }
};

// Everything a refused change must leave as it was: lines, footer, chain state.
QString state(const DocChargeEntry& e) {
    // The state is built as text, one line per row, then the footer, then the chain, so that a
    // failed comparison shows which figure moved. Code, name and unit of a line are not part of
    // it; a field that a refused change must keep has to be added here to be compared.
    QStringList out;
    // The rows are walked directly, with the empty entry row included. A refused product that had
    // still appended a row would show as an extra line of text.
    for (const OrderLine& l : e.rows) {
        QStringList f{QString::number(l.prdId), l.qtyText(), l.taxType};
        for (const Currency& c :
             {l.rate, l.amount, l.discVal, l.edRate, l.edVal, l.subTotal, l.staxRate, l.staxVal, l.total})
            f << c.toString();
        out << f.join(QLatin1Char('|'));
    }
    const Footer& ft = e.footer;
    QStringList f;
    for (const Currency& c : ft.box)
        f << c.toString();
    for (const Currency& c : {ft.dutyRate, ft.totQty, ft.totAmt, ft.gross, ft.subTot1, ft.dutyVal, ft.subTot2,
                              ft.net, ft.rndNet, ft.round})
        f << c.toString();
    out << f.join(QLatin1Char('|'));
    // The values the charge boxes were last written with count as state too: a refused change that
    // restored the footer but not these would leave the two out of step.
    QStringList last;
    for (const Currency& c : e.chain.lastVal)
        last << c.toString();
    // editFld is part of the text, so a test has to set it before it takes its "before" copy.
    out << QStringLiteral("open %1, tax %2, edit %3, last %4")
               .arg(e.openQty)
               .arg(int(e.docTax))
               .arg(e.chain.editFld)
               .arg(last.join(QLatin1Char('|')));
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in _data. The tests share no state: each builds its own Fixture, so they can be run
// alone or in another order.
class TestDocChargeEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productByCodeFillsTheRow();
    void laterLinesTakeRatesOfTheFirstProduct();
    void productOnOpenQuantityOrder();
    void unknownProductAndEmptyCode();
    void productByName();
    void unitsAndLineTaxType();
    void gridKeyGate_data();
    void gridKeyGate();
    void rowCheckAndDelete();
    void ratesFollowTheFirstLineLeftAfterADelete_data();
    void ratesFollowTheFirstLineLeftAfterADelete();
    void headerRatesStayUnlessLineOneChanges_data();
    void headerRatesStayUnlessLineOneChanges();
    void linesFromLinks();
    void noPickedLineEmptiesTheGrid();
    void dutyRateAppliesToEveryLine();
    void documentSalesTax_data();
    void documentSalesTax();
    void openQuantitySwitch();
    void chargeBoxesWhileTyping();
    void valueBoxesNeedABase();
    void termsGrid();
    void extraFields_data();
    void extraFields();
    void checksBeforeSave_data();
    void checksBeforeSave();
    void duplicateProduct();
    void figureBeyondTheRangeChangesNothing_data();
    void figureBeyondTheRangeChangesNothing();
};

void TestDocChargeEntry::productByCodeFillsTheRow() {
    Fixture f;
    f.add(" a1 ");
    // One filled row and the new entry row below it.
    QCOMPARE(f.entry.rows.size(), 2);
    const OrderLine& l = f.entry.rows[0];
    QCOMPARE(l.prdId, 1);
    QCOMPARE(l.prdCode, QStringLiteral(" a1 ")); // the code as typed
    QCOMPARE(l.prdName, QStringLiteral("Alpha"));
    QCOMPARE(l.unitName, QStringLiteral("KG"));
    QCOMPARE(l.qtyText(), QStringLiteral("1"));
    QCOMPARE(Fmt(l.rate), QStringLiteral("100.00"));
    QCOMPARE(l.taxType, QStringLiteral("LST"));
    QCOMPARE(Fmt(l.staxRate), QStringLiteral("4.00"));
    // One piece at 100.00 with LST 4 % gives 104.00. The duty rate of 16 % checked next is carried
    // on the line but does not enter its total; duty is charged in the footer.
    QCOMPARE(Fmt(l.total), QStringLiteral("104.00"));
    QCOMPARE(Fmt(l.edRate), QStringLiteral("16.00"));
    QCOMPARE(Fmt(f.entry.footer.dutyRate), QStringLiteral("16.00"));
    QCOMPARE(Fmt(f.entry.footer.box[ETRate]), QStringLiteral("2.00"));
    // "VAT" is the document tax after a reset: the product's sales tax (tax 2).
    QCOMPARE(Fmt(f.entry.footer.box[STaxRate]), QStringLiteral("4.00"));
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("104.00"));
    // Serial numbers count from 1, so the row at index 1 carries 2.
    QCOMPARE(f.entry.rows[1].srNo, 2);
    QVERIFY(!f.entry.rows[1].hasProduct());
}

void TestDocChargeEntry::laterLinesTakeRatesOfTheFirstProduct() {
    Fixture f;
    f.add("A1");
    f.add("B2");
    f.add("C3");
    QCOMPARE(f.entry.rows.size(), 4);
    // Duty, cess and the order's sales-tax rate all follow line 1.
    QCOMPARE(Fmt(f.entry.footer.dutyRate), QStringLiteral("16.00"));
    QCOMPARE(Fmt(f.entry.rows[2].edRate), QStringLiteral("16.00"));
    QCOMPARE(Fmt(f.entry.footer.box[ETRate]), QStringLiteral("2.00"));
    QCOMPARE(Fmt(f.entry.footer.box[STaxRate]), QStringLiteral("4.00"));
    // The line's own tax is its own product's.
    QCOMPARE(Fmt(f.entry.rows[1].staxRate), QStringLiteral("12.50"));
    QCOMPARE(Fmt(f.entry.rows[2].staxRate), QStringLiteral("5.00"));
    // Unit id 0 stands for no unit; the product is accepted all the same.
    QCOMPARE(f.entry.rows[2].unitId, 0);
}

void TestDocChargeEntry::productOnOpenQuantityOrder() {
    Fixture f;
    // Setting the flag is enough while there are no lines. With lines present the tests go through
    // setOpenQuantity(), which also has to change those lines.
    f.entry.openQty = true;
    f.add("B2");
    const OrderLine& l = f.entry.rows[0];
    QCOMPARE(l.qtyText(), QStringLiteral("Open"));
    // The product's tax rate is still taken over, while its price of 40 is not: the rate of the
    // line stays zero along with its amounts.
    QCOMPARE(Fmt(l.staxRate), QStringLiteral("12.50"));
    QVERIFY(l.amount.isZero() && l.total.isZero() && l.rate.isZero());
    QVERIFY(f.entry.footer.gross.isZero());
    QVERIFY(f.entry.footer.net.isZero());
}

void TestDocChargeEntry::unknownProductAndEmptyCode() {
    Fixture f;
    // An unknown code is refused before a row is filled, so the grid still has its single row
    // afterwards.
    const CellResult r = f.entry.commitText(0, ColCode, QStringLiteral("ZZ"));
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("There is no product with this code!"));
    QCOMPARE(r.title, QStringLiteral("Validation message"));
    QCOMPARE(f.entry.rows.size(), 1);

    f.add("A1");
    f.add("B2");
    // An empty code removes its row unless it is the last.
    QVERIFY(f.entry.commitText(0, ColCode, QString()).accepted);
    QCOMPARE(f.entry.rows.size(), 2);
    QCOMPARE(f.entry.rows[0].prdName, QStringLiteral("Beta"));
    QCOMPARE(f.entry.rows[0].srNo, 1);
    // What is left is B2 alone: 40.00 with LST 12.5 %, which is 5.00, makes 45.00.
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("45.00"));
    // Row 1 is now the entry row. Emptying its code is accepted but removes nothing, as the grid
    // must keep a row to type the next product into.
    QVERIFY(f.entry.commitText(1, ColCode, QString()).accepted);
    QCOMPARE(f.entry.rows.size(), 2);
}

void TestDocChargeEntry::productByName() {
    Fixture f;
    // The name in the message is the text as it was typed, on a line of its own.
    CellResult r = f.entry.commitProductName(0, QStringLiteral("nothing"), true);
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("The following product not found in master.\nnothing"));
    QCOMPARE(r.title, QStringLiteral("Informative message"));
    r = f.entry.commitProductName(0, QStringLiteral(" beta"), true);
    QVERIFY(r.accepted);
    // The field typed into keeps its text and the other one is filled from the master. With the
    // product entered by code it is the other way round: the code stays as typed and the name
    // comes from the master.
    QCOMPARE(f.entry.rows[0].prdCode, QStringLiteral("B2"));
    QCOMPARE(f.entry.rows[0].prdName, QStringLiteral(" beta")); // as typed
    QCOMPARE(f.entry.rows.size(), 2);
    // Emptying the name of a line that is not the last removes it.
    f.entry.clearProduct(0);
    QCOMPARE(f.entry.rows.size(), 1);
    QVERIFY(f.entry.footer.gross.isZero());
}

void TestDocChargeEntry::unitsAndLineTaxType() {
    Fixture f;
    // Ten pieces at 100.00 make a round 1000.00, so the tax in the totals below can be read off
    // directly: 2 % is 20.00.
    f.add("A1", "10");
    CellResult r = f.entry.commitUnit(0, QStringLiteral("kg "));
    QVERIFY(r.accepted);
    QCOMPARE(f.entry.rows[0].unitId, 1);
    r = f.entry.commitUnit(0, QStringLiteral("BOX"));
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("The following Unit not found in master.\nBOX"));
    // A refused unit leaves the one chosen before.
    QCOMPARE(f.entry.rows[0].unitId, 1);

    // CST is tax 3, which is 2 % for A1. The new rate works through to the line total and to the
    // gross of the footer, so both are checked.
    f.entry.commitTaxType(0, QStringLiteral("CST"));
    QCOMPARE(Fmt(f.entry.rows[0].staxRate), QStringLiteral("2.00"));
    QCOMPARE(Fmt(f.entry.rows[0].total), QStringLiteral("1020.00"));
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("1020.00"));
    // "VAT" changes the text only.
    f.entry.commitTaxType(0, QStringLiteral("VAT"));
    QCOMPARE(f.entry.rows[0].taxType, QStringLiteral("VAT"));
    QCOMPARE(Fmt(f.entry.rows[0].staxRate), QStringLiteral("2.00"));
    QCOMPARE(Fmt(f.entry.rows[0].staxVal), QStringLiteral("20.00"));
}

void TestDocChargeEntry::gridKeyGate_data() {
    QTest::addColumn<QString>("state"); // "", "open", "linked", "notax", "openline"
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("gate");
    QTest::addColumn<QString>("message");
    // The gates are passed as int and compared as int in the test, so the data columns need no
    // type but a plain number.
    const int ignore = int(GridGate::Ignore), message = int(GridGate::Message),
              text = int(GridGate::OpenText), number = int(GridGate::OpenNumber),
              list = int(GridGate::OpenList), pass = int(GridGate::AskPassword);
    QTest::newRow("code") << "" << 0 << int(ColCode) << text << "";
    QTest::newRow("name list") << "" << 0 << int(ColName) << list << "";
    QTest::newRow("rate") << "" << 0 << int(ColRate) << number << "";
    // Subtotal and duty rate of a line cannot be typed. The duty rate is set for the whole order
    // through the footer, see dutyRateChanged().
    QTest::newRow("locked subtotal") << "" << 0 << int(ColSubTotal) << ignore << "";
    QTest::newRow("locked duty") << "" << 0 << int(ColEDRate) << ignore << "";
    QTest::newRow("remark") << "" << 0 << int(ColRemark) << text << "";
    // Row 1 is the entry row below the one product the test adds, so it has no product yet. Rate
    // and unit answer with a message there, while the code opens, since it is the way to enter a
    // product.
    QTest::newRow("rate without product")
        << "" << 1 << int(ColRate) << message << "Please select the product first.";
    QTest::newRow("unit without product")
        << "" << 1 << int(ColUnit) << message << "Please select the product first.";
    QTest::newRow("code without product") << "" << 1 << int(ColCode) << text << "";
    QTest::newRow("tax rate without tax type")
        << "notax" << 0 << int(ColSTaxRate) << message << "Please select Tax Type";
    // "open" sets the flag of the order alone, while "openline" runs the switch and so turns the
    // line itself into an open one. An open line has no amount to type, but its rate can still be
    // entered.
    QTest::newRow("open order quantity") << "open" << 0 << int(ColQty) << ignore << "";
    QTest::newRow("open line amount") << "openline" << 0 << int(ColAmount) << ignore << "";
    QTest::newRow("open line rate") << "openline" << 0 << int(ColRate) << number << "";
    // On a linked order the product and the amount are fixed by the source. The rate can be opened
    // after a password, and the quantity stays free to type.
    QTest::newRow("linked code") << "linked" << 0 << int(ColCode) << ignore << "";
    QTest::newRow("linked name") << "linked" << 0 << int(ColName) << ignore << "";
    QTest::newRow("linked amount") << "linked" << 0 << int(ColAmount) << ignore << "";
    QTest::newRow("linked rate asks the password") << "linked" << 0 << int(ColRate) << pass << "";
    QTest::newRow("linked quantity") << "linked" << 0 << int(ColQty) << number << "";
}

void TestDocChargeEntry::gridKeyGate() {
    QFETCH(QString, state);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, gate);
    QFETCH(QString, message);
    Fixture f;
    f.add("A1");
    // Just the flag is set here and the line keeps its quantity, so the gate has to look at the
    // order and not merely at the line.
    if (state == QLatin1String("open")) f.entry.openQty = true;
    if (state == QLatin1String("openline")) f.entry.setOpenQuantity(true);
    if (state == QLatin1String("linked")) f.entry.linked = true;
    if (state == QLatin1String("notax")) f.entry.rows[0].taxType.clear();
    // A box of the footer is set as the one typed in, so that the check at the end can see it
    // dropped. Opening a text or number cell moves the typing to the grid and must put editFld
    // back to -1.
    f.entry.chain.editFld = PackRate;
    QString m, t;
    QCOMPARE(int(f.entry.gridKey(row, col, &m, &t)), gate);
    QCOMPARE(m, message);
    if (gate == int(GridGate::OpenNumber) || gate == int(GridGate::OpenText))
        QCOMPARE(f.entry.chain.editFld, -1);
}

void TestDocChargeEntry::rowCheckAndDelete() {
    Fixture f;
    f.add("A1", "2");
    f.add("B2", "5");
    f.add("C3", "3");
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("464.50")); // 208 + 225 + 31.50
    // The zero is written into the row directly, past commitText(), so that rowCheck() is tested
    // by itself. It is put back below before the delete is tried.
    f.entry.rows[1].qty = Currency();
    const CellResult r = f.entry.rowCheck(1);
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("Quantity should not be zero."));
    QVERIFY(f.entry.rowCheck(3).accepted); // the entry row
    f.entry.rows[1].qty = C("5");

    // The delete works the footer out again and must forget which box was typed in last; -1 is
    // expected after it.
    f.entry.chain.editFld = DiscVal;
    f.entry.deleteRow(0);
    QCOMPARE(f.entry.rows.size(), 3);
    QCOMPARE(f.entry.rows[0].prdName, QStringLiteral("Beta"));
    QCOMPARE(f.entry.rows[0].srNo, 1);
    QCOMPARE(f.entry.rows[1].srNo, 2);
    // 464.50 less the 208.00 of the deleted line: 225.00 + 31.50.
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("256.50"));
    QCOMPARE(f.entry.chain.editFld, -1);
}

// Line 1 taken out, by Delete, by its code emptied or by its name emptied:
// the duty, education-cess and document sales-tax rates are those of the
// product now on line 1, as after a product is entered (a rate typed in the
// footer goes with them), and none once no line is left; another line taken
// out leaves them. With no document
// tax chosen, the sales-tax rate is not the product's and stays. When a rate
// cannot be read the line stays, and every figure with it.
//   line 1 A1 x 2: 200.00, sales tax 4 % 8.00, total 208.00 (duty 16, cess 2, LST 4)
//   line 2 B2 x 5: 200.00, sales tax 12.5 % 25.00, total 225.00 (duty 8, cess 3, LST 12.5)
void TestDocChargeEntry::ratesFollowTheFirstLineLeftAfterADelete_data() {
    // 1 means A1 alone, 2 means A1 and B2 as in the table above.
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("deleted"); // the line taken out
    QTest::addColumn<QString>("how"); // delete, code, name
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("docTax");  // "VAT" chosen, or no document tax
    QTest::addColumn<int>("typedBox"); // a rate typed into the footer before, -1 none
    QTest::addColumn<QString>("typedRate");
    QTest::addColumn<QString>("rates"); // duty|cess|sales tax, the duty on every line left
    QTest::addColumn<QString>("values");
    // 225.00: duty 8 % 18.00, cess 3 % 0.54, SubTotal II 243.54, tax 12.5 % 30.44
    const char* secondLeft = "8.00|3.00|12.50";
    // The values hang together as a chain: duty on the gross, cess on the duty value and not on
    // the gross, sales tax on SubTotal II, which is gross plus duty plus cess. Here 3 % of 18.00
    // is 0.54, and 225.00 + 18.00 + 0.54 gives 243.54.
    const char* secondValues = "18.00|0.54|30.44";
    QTest::newRow("line 1 deleted") << 2 << 0 << "delete" << false << true << -1 << "" << secondLeft
                                    << secondValues;
    QTest::newRow("line 1's code emptied")
        << 2 << 0 << "code" << false << true << -1 << "" << secondLeft << secondValues;
    QTest::newRow("line 1's name emptied")
        << 2 << 0 << "name" << false << true << -1 << "" << secondLeft << secondValues;
    // No document tax: the sales-tax rate stays as typed, 6 % of 243.54 14.61.
    QTest::newRow("line 1 deleted, no document tax")
        << 2 << 0 << "delete" << false << false << int(STaxRate) << "6"
        << "8.00|3.00|6.00"
        << "18.00|0.54|14.61";
    // Line 1 stays: the cess rate stays as typed. 208.00: duty 16 % 33.28,
    // cess 5 % 1.66, SubTotal II 242.94, tax 4 % 9.72
    QTest::newRow("line 2 deleted, a cess rate typed before")
        << 2 << 1 << "delete" << false << true << int(ETRate) << "5"
        << "16.00|5.00|4.00"
        << "33.28|1.66|9.72";
    // The only line is not the last row, since the entry row follows it. Emptying its code
    // therefore removes it.
    for (const char* how : {"delete", "code"})
        QTest::newRow(
            qPrintable(QStringLiteral("the only line taken out by %1").arg(QString::fromLatin1(how))))
            << 1 << 0 << how << false << true << -1 << ""
            << "0.00|0.00|0.00"
            << "0.00|0.00|0.00";
    // Both lines stay: 433.00, duty 16 % 69.28, cess 2 % 1.39, SubTotal II 503.67, tax 4 % 20.15
    for (const char* how : {"delete", "code", "name"})
        QTest::newRow(qPrintable(
            QStringLiteral("line 1 taken out by %1, its rates unread").arg(QString::fromLatin1(how))))
            << 2 << 0 << how << true << true << -1 << ""
            << "16.00|2.00|4.00"
            << "69.28|1.39|20.15";
}

void TestDocChargeEntry::ratesFollowTheFirstLineLeftAfterADelete() {
    QFETCH(int, lines);
    QFETCH(int, deleted);
    QFETCH(QString, how);
    QFETCH(bool, fails);
    QFETCH(bool, docTax);
    QFETCH(int, typedBox);
    QFETCH(QString, typedRate);
    QFETCH(QString, rates);
    QFETCH(QString, values);
    Fixture f;
    // The document tax is taken away before the first product is added. Otherwise the box would
    // already hold the sales-tax rate of A1 by the time the test types its own.
    if (!docTax) QVERIFY(f.entry.docTaxChanged(DocTax::None).accepted);
    f.add("A1", "2");
    if (lines > 1) f.add("B2", "5");
    QCOMPARE(Fmt(f.entry.footer.dutyRate), QStringLiteral("16.00"));
    if (typedBox >= 0) {
        // A box is typed in two steps: boxKey() names the box the typing is in, then boxChanged()
        // brings the value. The last argument is true because the box is also left.
        f.entry.boxKey(typedBox);
        f.entry.boxChanged(typedBox, Num(typedRate), true);
        QCOMPARE(f.entry.footer.box[typedBox], Num(typedRate));
    }
    f.entry.chain.editFld = DiscVal; // the last box typed in
    // Taken after editFld is set, because state() contains it. In the failing cases even the box
    // last typed in must be kept.
    const QString before = state(f.entry);

    // The switch is thrown after the lines are in. Adding them reads taxes as well and would fail
    // before the delete is reached.
    f.masters.taxFails = fails;
    // The three ways a user can take a line out. They must end in the same rates and figures, so
    // the checks below do not ask which one was used.
    auto takeOut = [&] {
        if (how == QLatin1String("delete"))
            f.entry.deleteRow(deleted);
        else if (how == QLatin1String("code"))
            QVERIFY(f.entry.commitText(deleted, ColCode, QString()).accepted);
        else
            f.entry.clearProduct(deleted);
    };
    if (fails) {
        // The exception has to reach the caller, and the line, the footer and the chain must be as
        // before. The rates must therefore be read before the change is kept.
        QVERIFY_THROWS_EXCEPTION(db::ReadFailed, takeOut());
        QCOMPARE(state(f.entry), before);
    } else {
        takeOut();
        QCOMPARE(f.entry.filledRows(), lines - 1);
        QCOMPARE(f.entry.chain.editFld, -1);
    }
    const Footer& ft = f.entry.footer;
    QStringList shown{Fmt(ft.dutyRate), Fmt(ft.box[ETRate]), Fmt(ft.box[STaxRate])};
    QCOMPARE(shown.join(QLatin1Char('|')), rates);
    // The duty rate is held in the footer and on the lines. Both must agree after the delete.
    for (const OrderLine& l : f.entry.lines())
        QCOMPARE(Fmt(l.edRate), shown[0]);
    QCOMPARE(QStringList({Fmt(ft.dutyVal), Fmt(ft.box[ETVal]), Fmt(ft.box[STaxVal])}).join(QLatin1Char('|')),
             values);
    // What a box was last written with is the rate it shows.
    QCOMPARE(Fmt(f.entry.chain.lastVal[ETRate]), shown[1]);
    QCOMPARE(Fmt(f.entry.chain.lastVal[STaxRate]), shown[2]);
}

// The header rates typed (duty 10, cess 1, sales tax 12.5), as looked up, or
// stored so and shown again, through a line taken out: they stay unless the
// product on line 1 changed, and the footer is worked out on them. When it
// changed they are those of the product now first, and the note says each
// rate that changed.
//   A1 x 2: 208.00 (duty 16, cess 2, LST 4)   B2 x 5: 225.00 (duty 8, cess 3, LST 12.5)
//   C3 x 3: 31.50 (LST 5, no duty or cess)
void TestDocChargeEntry::headerRatesStayUnlessLineOneChanges_data() {
    QTest::addColumn<QString>("codes"); // the lines, 2 of A1, 5 of B2, 3 of C3
    QTest::addColumn<QString>("given"); // typed, stored or looked up
    QTest::addColumn<QString>("typed"); // duty|cess|sales tax typed or stored
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("how"); // delete, code, name
    QTest::addColumn<QString>("rates");
    QTest::addColumn<QString>("values"); // duty|cess|sales tax|net
    QTest::addColumn<QString>("note");
    const QString mine = QStringLiteral("10.00|1.00|12.50");
    const QString newRates = QStringLiteral("The product now on line 1 sets the rates: ");
    // 433.00: duty 43.30, cess 0.43, SubTotal II 476.73, tax 59.59
    const QString without3 = QStringLiteral("43.30|0.43|59.59|536.32");
    // 239.50: duty 23.95, cess 0.24, SubTotal II 263.69, tax 32.96
    const QString without2 = QStringLiteral("23.95|0.24|32.96|296.65");
    // 256.50 on B2's rates: duty 20.52, cess 0.62, SubTotal II 277.64, tax 34.71
    const QString onB2 = QStringLiteral("20.52|0.62|34.71|312.35");
    // A stored order that is shown again must behave like one being typed, so both run through the
    // same cases with the same expected figures.
    for (const char* given : {"typed", "stored"}) {
        const QString g = QString::fromLatin1(given);
        QTest::newRow(qPrintable(g + QStringLiteral(", the last line deleted")))
            << "A1 B2 C3" << g << mine << 2 << "delete" << mine << without3 << QString();
        for (const char* how : {"delete", "code", "name"})
            QTest::newRow(
                qPrintable(g + QStringLiteral(", the middle line taken out by ") + QLatin1String(how)))
                << "A1 B2 C3" << g << mine << 1 << how << mine << without2 << QString();
        for (const char* how : {"delete", "code", "name"})
            QTest::newRow(qPrintable(g + QStringLiteral(", line 1 taken out by ") + QLatin1String(how)))
                << "A1 B2 C3" << g << mine << 0 << how << "8.00|3.00|12.50" << onB2
                << newRates + QStringLiteral("duty 10.00 to 8.00, education cess 1.00 to 3.00.");
    }
    // Nothing was typed here, so the rates are those of A1 and remain so: 433.00 + 69.28 + 1.39 +
    // 20.15 = 523.82.
    QTest::newRow("looked up, the last line deleted") << "A1 B2 C3"
                                                      << "looked up" << QString() << 2 << "delete"
                                                      << "16.00|2.00|4.00"
                                                      << "69.28|1.39|20.15|523.82" << QString();
    QTest::newRow("looked up, line 1 deleted")
        << "A1 B2 C3"
        << "looked up" << QString() << 0 << "delete"
        << "8.00|3.00|12.50" << onB2
        << newRates +
               QStringLiteral("duty 16.00 to 8.00, education cess 2.00 to 3.00, sales tax 4.00 to 12.50.");
    QTest::newRow("typed as the product now first has them, line 1 deleted")
        << "A1 B2 C3"
        << "typed"
        << "8.00|3.00|12.50" << 0 << "delete"
        << "8.00|3.00|12.50" << onB2 << QString();
    QTest::newRow("typed, line 1 deleted, the same product below it")
        << "A1 A1 B2"
        << "typed" << mine << 0 << "delete" << mine << without3 << QString();
    // With no line left there is no product to take rates from, so even typed rates go to zero and
    // the note begins with other words.
    QTest::newRow("typed, the only line deleted")
        << "A1"
        << "typed" << mine << 0 << "delete"
        << "0.00|0.00|0.00"
        << "0.00|0.00|0.00|0.00"
        << QStringLiteral("No line is left: duty 10.00 to 0.00, education cess 1.00 to 0.00, "
                          "sales tax 12.50 to 0.00.");
}

void TestDocChargeEntry::headerRatesStayUnlessLineOneChanges() {
    QFETCH(QString, codes);
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(int, deleted);
    QFETCH(QString, how);
    QFETCH(QString, rates);
    QFETCH(QString, values);
    QFETCH(QString, note);
    Fixture typing;
    // The quantity goes with the product, so a code listed twice gives two equal lines.
    const QHash<QString, const char*> qty{
        {QStringLiteral("A1"), "2"}, {QStringLiteral("B2"), "5"}, {QStringLiteral("C3"), "3"}};
    for (const QString& code : codes.split(QLatin1Char(' ')))
        typing.add(qPrintable(code), qty.value(code));
    if (!typed.isEmpty()) {
        const QStringList r = typed.split(QLatin1Char('|'));
        // The duty rate has its own pair of calls, one for the change and one for leaving the
        // field. Cess and sales tax go through the general charge boxes below.
        QVERIFY(typing.entry.dutyRateChanged(Num(r[0])).accepted);
        QVERIFY(typing.entry.dutyRateLeft().accepted);
        // The typed text is ordered duty, cess, sales tax, so the cess is part 1 and the sales tax
        // part 2.
        for (int box : {int(ETRate), int(STaxRate)}) {
            typing.entry.boxKey(box);
            typing.entry.boxChanged(box, Num(r[box == ETRate ? 1 : 2]), true);
        }
    }
    // A second entry for the stored cases. It gets its order through showDocument() alone, so
    // nothing remembered by the first entry while typing can help it.
    Fixture shown;
    if (given == QLatin1String("stored")) {
        OrderDoc doc;
        doc.header.docDate = typing.entry.docDate;
        doc.header.actId = typing.entry.actId;
        doc.header.sttsId = kEnteredDirectly;
        doc.header.staxType = DocTax::VAT;
        doc.lines = typing.entry.lines();
        doc.footer = typing.entry.footer;
        shown.entry.showDocument(doc);
    }
    DocChargeEntry& e = given == QLatin1String("stored") ? shown.entry : typing.entry;
    const Footer& ft = e.footer;
    auto shownRates = [&] {
        return QStringList{Fmt(ft.dutyRate), Fmt(ft.box[ETRate]), Fmt(ft.box[STaxRate])}.join(
            QLatin1Char('|'));
    };
    // For a stored order this proves that showing it keeps the stored rates and does not look them
    // up from the product again.
    if (!typed.isEmpty()) QCOMPARE(shownRates(), typed);
    e.chain.editFld = DiscVal; // the last box typed in

    CellResult r;
    if (how == QLatin1String("delete"))
        r = e.deleteRow(deleted);
    else if (how == QLatin1String("code"))
        r = e.commitText(deleted, ColCode, QString());
    else
        r = e.clearProduct(deleted);
    QVERIFY(r.accepted);
    QCOMPARE(r.note, note);
    // The count leaves out the entry row: three codes and one line taken out give 2.
    QCOMPARE(e.filledRows(), int(codes.split(QLatin1Char(' ')).size()) - 1);
    QCOMPARE(shownRates(), rates);
    QCOMPARE(QStringList({Fmt(ft.dutyVal), Fmt(ft.box[ETVal]), Fmt(ft.box[STaxVal]), Fmt(ft.net)})
                 .join(QLatin1Char('|')),
             values);
    // Without a note no rate has changed, so there is no newly written rate to compare.
    if (note.isEmpty()) return;
    // What a box was last written with is the rate it shows.
    QCOMPARE(Fmt(e.chain.lastVal[ETRate]), rates.section(QLatin1Char('|'), 1, 1));
    QCOMPARE(Fmt(e.chain.lastVal[STaxRate]), rates.section(QLatin1Char('|'), 2, 2));
}

void TestDocChargeEntry::linesFromLinks() {
    Fixture f;
    f.add("C3"); // typed lines are replaced
    f.masters.taxes[{1, 2}] = C("4");
    // The flag near the end of an entry says whether the line was picked. The second one was not,
    // so two lines and the entry row make the three rows expected below.
    const QList<PickedLine> picked{
        {1, C("4"), C("25"), 501, 90, true, 1},
        {2, C("6"), C("0"), 502, 90, false, 2},
        {2, C("3"), C("0"), 503, 91, true, 1},
    };
    QVERIFY(f.entry.showGrid(picked));
    QVERIFY(f.entry.linked);
    QVERIFY(f.entry.linkRows);
    QCOMPARE(f.entry.rows.size(), 3);
    const OrderLine& a = f.entry.rows[0];
    QCOMPARE(a.qtyText(), QStringLiteral("4"));
    // The picked quantity is also kept as the pending one; the limit checked at the end of this
    // test is measured against it.
    QCOMPARE(a.pendQty, C("4"));
    QCOMPARE(Fmt(a.amount), QStringLiteral("100.00"));
    QCOMPARE(Fmt(a.subTotal), QStringLiteral("100.00"));
    QCOMPARE(Fmt(a.staxVal), QStringLiteral("4.00"));
    QCOMPARE(Fmt(a.total), QStringLiteral("104.00"));
    QCOMPARE(a.lnkNew2Id, 501);
    QCOMPARE(a.lnkNew1Id, 90);
    QCOMPARE(a.unitName, QStringLiteral("KG"));
    const OrderLine& b = f.entry.rows[1];
    QCOMPARE(Fmt(b.rate), QStringLiteral("1.00")); // a source rate of 0 becomes 1
    QCOMPARE(Fmt(b.edRate), QStringLiteral("16.00"));
    // 104.00 from the first line. The second is 3 at 1.00 with 12.5 % tax: 0.375 is rounded to
    // 0.38, so it adds 3.38.
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("107.38"));
    QCOMPARE(f.entry.chain.editFld, -1);
    // A linked quantity may not exceed what was pending.
    f.entry.sttsId = kFromLinks;
    // Five is more than the 4 pending and is refused. Exactly 4 is accepted, so the limit itself
    // is allowed.
    const CellResult r = f.entry.commitText(0, ColQty, QStringLiteral("5"));
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("Quantity can not more than balance quantity."));
    QVERIFY(f.entry.commitText(0, ColQty, QStringLiteral("4")).accepted);
}

void TestDocChargeEntry::noPickedLineEmptiesTheGrid() {
    Fixture f;
    f.add("A1");
    // The one source line is not picked, so false comes back. The line typed before is gone all
    // the same, and the order does not count as linked.
    QVERIFY(!f.entry.showGrid({{1, C("4"), C("25"), 501, 90, false, 1}}));
    QCOMPARE(f.entry.rows.size(), 1);
    QVERIFY(!f.entry.linked);
    QVERIFY(f.entry.footer.gross.isZero());
}

void TestDocChargeEntry::dutyRateAppliesToEveryLine() {
    Fixture f;
    // The new prices replace the standard ones and make the duty easy to read. C3 goes first
    // because it has no duty of its own, so the 12 % seen below is the typed rate.
    f.masters.rates = {{3, C("1000")}, {2, C("500")}};
    f.add("C3");
    f.add("B2");
    f.entry.dutyRateChanged(C("12"));
    QCOMPARE(Fmt(f.entry.rows[0].edRate), QStringLiteral("12.00"));
    // The duty of a line is worked on its amount, before sales tax: 12 % of 1000.00, although the
    // line total with LST 5 % is 1050.00.
    QCOMPARE(Fmt(f.entry.rows[0].edVal), QStringLiteral("120.00"));
    QCOMPARE(Fmt(f.entry.rows[1].edVal), QStringLiteral("60.00"));
    QCOMPARE(f.entry.footer.dutyVal, PercentOf(f.entry.footer.subTot1, C("12")));
    // With a gross of 0 the rate is only kept.
    Fixture g;
    g.entry.dutyRateChanged(C("9"));
    QCOMPARE(g.entry.footer.dutyRate, C("9"));
    QVERIFY(g.entry.footer.dutyVal.isZero());
}

void TestDocChargeEntry::documentSalesTax_data() {
    QTest::addColumn<int>("tax");
    QTest::addColumn<QString>("rate");
    // Tax 1 of A1 is 16 and tax 2 is 4, so a wrong tax id would show at once.
    QTest::newRow("VAT takes tax 2, not the excise") << int(DocTax::VAT) << "4.00";
    QTest::newRow("LST takes tax 2") << int(DocTax::LST) << "4.00";
    QTest::newRow("CST takes tax 3") << int(DocTax::CST) << "2.00";
    // The masters hold no tax 4 for A1, so the lookup gives zero and the box is set to it.
    QTest::newRow("RST takes tax 4") << int(DocTax::RST) << "0.00";
}

void TestDocChargeEntry::documentSalesTax() {
    QFETCH(int, tax);
    QFETCH(QString, rate);
    Fixture f;
    f.add("A1", "10");
    f.add("B2");
    f.entry.docTaxChanged(DocTax(tax));
    QCOMPARE(Fmt(f.entry.footer.box[STaxRate]), rate);
    QCOMPARE(f.entry.footer.box[STaxVal], PercentOf(f.entry.footer.subTot2, Num(rate)));
    // The looked-up rate must also be noted as the last value written to the box, so that the box
    // and the chain agree.
    QCOMPARE(f.entry.chain.lastVal[STaxRate], Num(rate));
}

void TestDocChargeEntry::openQuantitySwitch() {
    Fixture f;
    f.add("A1", "3");
    f.add("B2", "2");
    f.entry.setOpenQuantity(true);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(f.entry.rows[i].qtyText(), QStringLiteral("Open"));
        QVERIFY(f.entry.rows[i].total.isZero());
    }
    QVERIFY(f.entry.footer.gross.isZero());
    QVERIFY(f.entry.footer.net.isZero());
    QVERIFY(!f.entry.rows[2].open); // the entry row is left alone
    f.entry.setOpenQuantity(false);
    // The quantities typed before the switch, 3 and 2, do not come back. The lines return with 1,
    // which gives 104.00 and 45.00.
    QCOMPARE(f.entry.rows[0].qtyText(), QStringLiteral("1"));
    QCOMPARE(Fmt(f.entry.rows[0].total), QStringLiteral("104.00"));
    QCOMPARE(Fmt(f.entry.rows[1].total), QStringLiteral("45.00"));
}

void TestDocChargeEntry::chargeBoxesWhileTyping() {
    Fixture f;
    // Without taxes the line total equals its amount, and the footer holds nothing but the charges
    // typed here.
    f.masters.taxes.clear();
    f.masters.rates = {{3, C("10")}};
    f.add("C3", "100"); // amount 1000
    f.entry.boxKey(PackRate);
    // The result is a set of bits, one for each box that has to be shown anew. While the rate is
    // typed, the value box beside it must be among them.
    QVERIFY(f.entry.boxChanged(PackRate, C("1"), false) & BoxBit(PackVal));
    QCOMPARE(Fmt(f.entry.footer.box[PackVal]), QStringLiteral("10.00"));
    // Typing "10" passes through "1": the value goes from 10.00 to 100.00. It is worked from the
    // gross of 1000.00 again and not from the value before.
    f.entry.boxChanged(PackRate, C("10"), false);
    QCOMPARE(Fmt(f.entry.footer.box[PackVal]), QStringLiteral("100.00"));
    // Leaving rewrites the box with two decimals and recomputes nothing new.
    QVERIFY(f.entry.boxChanged(PackRate, C("10"), true) & BoxBit(PackRate));

    f.entry.boxKey(PackVal);
    f.entry.boxChanged(PackVal, C("50"), false);
    // The reverse way: a typed value of 50.00 on 1000.00 gives the rate, 5.00.
    QCOMPARE(Fmt(f.entry.footer.box[PackRate]), QStringLiteral("5.00"));

    // A discount value is worked back over gross less packing: 110 on gross
    // 1100 with packing 100 gives 11.00, and the packing stays.
    f.add("C3", "10"); // gross 1100
    QCOMPARE(Fmt(f.entry.footer.gross), QStringLiteral("1100.00"));
    f.entry.boxKey(PackVal);
    f.entry.boxChanged(PackVal, C("100"), true);
    // 100 of 1100 is 9.0909..., shown as 9.09.
    QCOMPARE(Fmt(f.entry.footer.box[PackRate]), QStringLiteral("9.09"));
    f.entry.boxKey(DiscVal);
    f.entry.boxChanged(DiscVal, C("110"), false);
    QCOMPARE(Fmt(f.entry.footer.box[DiscRate]), QStringLiteral("11.00"));
    // Worked back from the shown rate, 9.09 % of 1100.00 would be 99.99. The packing must keep the
    // value that was typed and not be derived from its rounded rate.
    QCOMPARE(Fmt(f.entry.footer.box[PackVal]), QStringLiteral("100.00"));
    // Packing is added and discount taken off: 1100.00 + 100.00 - 110.00.
    QCOMPARE(Fmt(f.entry.footer.subTot1), QStringLiteral("1090.00"));
}

void TestDocChargeEntry::valueBoxesNeedABase() {
    Fixture f;
    // A typed value is turned into a rate by dividing by the amount it is charged on. With no
    // lines that amount is zero, so the value boxes take no keys while the rate boxes do.
    QVERIFY(!f.entry.boxTakesKeys(DiscVal));
    QVERIFY(f.entry.boxTakesKeys(DiscRate));
    QVERIFY(!f.entry.boxTakesKeys(STaxVal));
    f.entry.boxKey(DiscRate);
    // A rate typed with no lines only recomputes when the box is left.
    QCOMPARE(f.entry.boxChanged(DiscRate, C("5"), false), 0u);
    // Leaving the box rounds the rate to two decimals, 5.456 to 5.46, and reports the box so that
    // the rounded text is shown.
    QVERIFY(f.entry.boxChanged(DiscRate, C("5.456"), true) & BoxBit(DiscRate));
    QCOMPARE(Fmt(f.entry.footer.box[DiscRate]), QStringLiteral("5.46"));
    f.add("A1");
    QVERIFY(f.entry.boxTakesKeys(DiscVal));
    // The cess is charged on the duty value, so its value box opens just when there is a duty.
    QCOMPARE(f.entry.boxTakesKeys(ETVal), !f.entry.footer.dutyVal.isZero());
}

void TestDocChargeEntry::termsGrid() {
    Fixture f;
    // The terms work like the product grid: there is an empty row at the end, and an accepted term
    // appends the next one.
    QCOMPARE(f.entry.terms.size(), 1);
    CellResult r = f.entry.commitTerm(0, QStringLiteral("delivery "), true);
    QVERIFY(r.accepted);
    QCOMPARE(f.entry.terms.size(), 2);
    QCOMPARE(f.entry.terms[0].termId, 7);
    r = f.entry.commitTerm(1, QStringLiteral("Transit"), true);
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("The following term not found in master. \nTransit"));
    QCOMPARE(f.entry.terms.size(), 2);
    QVERIFY(f.entry.commitTerm(1, QStringLiteral("Payment"), true).accepted);
    QCOMPARE(f.entry.terms.size(), 3);

    r = f.entry.termRowCheck(0);
    QVERIFY(!r.accepted);
    // A term needs a value as well. It is checked when the row is left and not when the term is
    // chosen, so the term above could be accepted without one.
    QCOMPARE(r.message, QStringLiteral("Value should not be blank."));
    f.entry.commitTermValue(0, QStringLiteral("Within 2 weeks"));
    QVERIFY(f.entry.termRowCheck(0).accepted);
    f.entry.commitTermValue(0, QString()); // Enter without text keeps the value
    QCOMPARE(f.entry.terms[0].value, QStringLiteral("Within 2 weeks"));

    // Emptying a middle term by leaving the list removes its row.
    QVERIFY(f.entry.commitTerm(0, QString(), false).accepted);
    QCOMPARE(f.entry.terms.size(), 2);
    QCOMPARE(f.entry.terms[0].termId, 8);
    // Two rows remain, but the empty one at the end does not count as a term.
    QCOMPARE(f.entry.filledTerms().size(), 1);
}

void TestDocChargeEntry::extraFields_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("message");
    // The code picks the editor and the rule: 0 takes anything, 1 refuses blank, 2 refuses less
    // than zero, 3 refuses zero, less and blank, 4 takes a signed number, 5 opens no editor.
    const int text = int(DocChargeEntry::ExtraEditor::Text),
              number = int(DocChargeEntry::ExtraEditor::Number),
              none = int(DocChargeEntry::ExtraEditor::None), sign = int(DocChargeEntry::ExtraEditor::Signed);
    QTest::newRow("0 anything") << "0"
                                << "" << text << "";
    QTest::newRow("1 blank") << "1"
                             << " " << text << "Blank Value is not allowded.";
    QTest::newRow("1 filled") << "1"
                              << "red" << text << "";
    // Codes 2 and 3 part at zero: 2 accepts it and 3 does not.
    QTest::newRow("2 minus one") << "2"
                                 << "-1" << number << "Value less than zero is not allowded.";
    QTest::newRow("2 zero") << "2"
                            << "0" << number << "";
    QTest::newRow("3 zero") << "3"
                            << "0" << number << "Value less than or equal to zero or blank is not allowded.";
    QTest::newRow("3 minus five") << "3"
                                  << "-5" << number
                                  << "Value less than or equal to zero or blank is not allowded.";
    QTest::newRow("3 blank") << "3"
                             << "" << number << "Value less than or equal to zero or blank is not allowded.";
    // Blanks around the code do not matter; " 3" gets the editor and the rule of 3.
    QTest::newRow("3 with a blank before")
        << " 3"
        << "0" << number << "Value less than or equal to zero or blank is not allowded.";
    QTest::newRow("3 positive") << "3"
                                << "2.5" << number << "";
    QTest::newRow("4 signed") << "4"
                              << "-3" << sign << "";
    QTest::newRow("5 read-only") << "5"
                                 << "x" << none << "";
}

void TestDocChargeEntry::extraFields() {
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(int, editor);
    QFETCH(QString, message);
    Fixture f;
    f.entry.setExtraDefinitions({{11, QStringLiteral("Field"), QStringLiteral("old"), code}});
    // The definition carries "old", yet the field starts empty. The value compared at the end can
    // therefore only come from commitExtra().
    QVERIFY(f.entry.extras[0].value.isEmpty());
    QCOMPARE(int(f.entry.extraEditor(0)), editor);
    const CellResult r = f.entry.commitExtra(0, value);
    QCOMPARE(r.message, message);
    QCOMPARE(r.accepted, message.isEmpty());
    if (!message.isEmpty()) QCOMPARE(r.title, QStringLiteral("Validaiton Message"));
    // A refused value is not kept: the field stays as it was, which is empty here.
    QCOMPARE(f.entry.extras[0].value, message.isEmpty() ? value : QString());
}

void TestDocChargeEntry::checksBeforeSave_data() {
    // The setup is a list of words, and the test looks for each with contains(). A new word must
    // not contain another or be part of one, or a case would switch on more than it names.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("row");
    QTest::newRow("all good") << ""
                              << "" << int(FocusTarget::None) << -1;
    QTest::newRow("no number") << "nono"
                               << "Enter Order No." << int(FocusTarget::DocNo) << -1;
    QTest::newRow("no vendor") << "novendor"
                               << "Select Vendor name." << int(FocusTarget::Party) << -1;
    QTest::newRow("no order type") << "notype"
                                   << "Select Order Type." << int(FocusTarget::Type) << -1;
    QTest::newRow("order type chosen") << "notype typed"
                                       << "" << int(FocusTarget::None) << -1;
    // The strict cases supply one more input each time. Together they fix the order in which the
    // checks answer: job work, colour, remarks, then the unit.
    QTest::newRow("strict job work") << "strict"
                                     << "Enter JobWork" << int(FocusTarget::JobWork) << -1;
    QTest::newRow("strict colour") << "strict jw"
                                   << "Enter Color" << int(FocusTarget::Color) << -1;
    QTest::newRow("strict remarks") << "strict jw color"
                                    << "Enter Remark of the document." << int(FocusTarget::Remarks) << -1;
    // A1 on row 0 has KG, so the check goes past it and stops at C3 on row 1, which has no unit.
    QTest::newRow("strict unit of second line")
        << "strict jw color remarks"
        << "Select Unit of the product." << int(FocusTarget::Grid) << 1;
    QTest::newRow("no line") << "nolines"
                             << "Enter atleast one product." << int(FocusTarget::Grid) << -1;
    QTest::newRow("zero quantity") << "zeroqty"
                                   << "Quantity should not be zero." << int(FocusTarget::Grid) << 0;
    // The row is the index in the list of extra fields here, not one of the product grid.
    QTest::newRow("extra code 3") << "extra"
                                  << "Value can not be Less than or equal to zero or blank."
                                  << int(FocusTarget::Extra) << 1;
}

void TestDocChargeEntry::checksBeforeSave() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(int, row);
    Fixture f;
    f.add("A1");
    f.add("C3"); // no unit
    f.entry.setExtraDefinitions({{1, QStringLiteral("Lot"), {}, QStringLiteral("0")},
                                 {2, QStringLiteral("Weight"), {}, QStringLiteral("3")}});
    // The second field has code 3 and would stop the save while blank. It is filled so that the
    // other cases can reach their own message.
    f.entry.extras[1].value = QStringLiteral("5");
    DocChargeEntry::HeaderInputs h{QStringLiteral("7"), {}, {}, {}, {}, false};
    // A number made of blanks counts as missing.
    if (setup.contains(QLatin1String("nono"))) h.docNo = QStringLiteral("  ");
    if (setup.contains(QLatin1String("novendor"))) f.entry.actId = 0;
    if (setup.contains(QLatin1String("notype"))) h.typeNeeded = true;
    if (setup.contains(QLatin1String("typed"))) h.ordType = QStringLiteral("SC");
    if (setup.contains(QLatin1String("strict"))) f.entry.strict = true;
    if (setup.contains(QLatin1String("jw"))) h.jobWork = QStringLiteral("JW-1");
    if (setup.contains(QLatin1String("color"))) h.color = QStringLiteral("Blue");
    if (setup.contains(QLatin1String("remarks"))) h.remarks = QStringLiteral("Urgent");
    if (setup.contains(QLatin1String("nolines"))) f.entry.clearLines();
    if (setup.contains(QLatin1String("zeroqty"))) f.entry.rows[0].qty = Currency();
    if (setup.contains(QLatin1String("extra"))) f.entry.extras[1].value.clear();
    const CheckResult r = f.entry.checkBeforeSave(h);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.message, message);
    QCOMPARE(int(r.focus), focus);
    QCOMPARE(r.row, row);
}

void TestDocChargeEntry::duplicateProduct() {
    Fixture f;
    f.add("A1");
    f.add("B2");
    QString m;
    // The message is filled in when a duplicate is found. The pointer may be left out, as in the
    // second call.
    QVERIFY(f.entry.ChkDupProduct(1, 1, &m));
    QCOMPARE(m, QStringLiteral("This product is already selected!"));
    QVERIFY(!f.entry.ChkDupProduct(1, 0));
}

// Each change below works figures out again past the money range (about
// 922 337 203 685 477): the entry refuses it and keeps every figure it held.
void TestDocChargeEntry::figureBeyondTheRangeChangesNothing_data() {
    QTest::addColumn<QString>("change");
    for (const char* change :
         {"line tax type", "document tax", "open quantity cleared", "product by code", "product by name",
          "quantity of a second line", "rate typed", "duty rate", "charge box"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestDocChargeEntry::figureBeyondTheRangeChangesNothing() {
    QFETCH(QString, change);
    Fixture f;
    // No duty, cess or document tax; LST is 50 % and RST 50 %.
    f.masters.taxes = {{{1, 2}, C("50")}, {{1, 4}, C("50")}};
    f.masters.rates = {{1, C("100")}, {2, C("200000000000000")}};
    QVERIFY(f.entry.docTaxChanged(DocTax::None).accepted);
    // In this case the line is entered open and gets its huge rate while its amounts are zero. The
    // overflow comes when the switch is cleared and the line counts with quantity 1 and LST 50 %.
    const bool open = change == QLatin1String("open quantity cleared");
    f.entry.setOpenQuantity(open);
    f.add("A1");
    // CST brings the line to 0 % tax, so the amount of 800 000 000 000 000 fits. Changing back to
    // LST adds half of it, which makes 1 200 000 000 000 000 and passes the range.
    if (!open) QVERIFY(f.entry.commitTaxType(0, QStringLiteral("CST")).accepted);
    if (change == QLatin1String("quantity of a second line")) {
        QVERIFY(f.entry.commitText(0, ColRate, QStringLiteral("500000000000000")).accepted);
        // 500 and 100 million million fit together. With a quantity of 5 the second line grows to
        // 500 million million, which fits alone but brings the sum to 1000 million million.
        f.masters.rates[2] = C("100000000000000");
        f.add("B2", "1");
    } else {
        QVERIFY(f.entry.commitText(0, ColRate, QStringLiteral("800000000000000")).accepted);
        if (!open) QCOMPARE(f.entry.footer.net, C("800000000000000"));
    }
    // The key comes before the copy of the state, since it changes editFld and would otherwise
    // look like a change made by the refused value.
    if (change == QLatin1String("charge box")) f.entry.boxKey(AORate); // a key typed into "Add Other 1"
    const QString before = state(f.entry);

    CellResult r;
    if (change == QLatin1String("line tax type"))
        r = f.entry.commitTaxType(0, QStringLiteral("LST"));
    else if (change == QLatin1String("document tax"))
        r = f.entry.docTaxChanged(DocTax::RST);
    else if (change == QLatin1String("open quantity cleared"))
        r = f.entry.setOpenQuantity(false);
    else if (change == QLatin1String("product by code"))
        r = f.entry.commitText(f.entry.entryRow(), ColCode, QStringLiteral("B2"));
    else if (change == QLatin1String("product by name"))
        r = f.entry.commitProductName(f.entry.entryRow(), QStringLiteral("Beta"), true);
    else if (change == QLatin1String("quantity of a second line"))
        r = f.entry.commitText(1, ColQty, QStringLiteral("5")); // the line alone fits, the sum does not
    else if (change == QLatin1String("rate typed"))
        r = f.entry.commitText(0, ColRate, QStringLiteral("99999999999999999999"));
    else if (change == QLatin1String("duty rate"))
        r = f.entry.dutyRateChanged(C("200"));
    else if (change == QLatin1String("charge box")) {
        // boxChanged() returns the boxes to rewrite and has no way to carry a refusal, so the
        // overflow leaves it as an exception. The result is then set by hand, so that the checks
        // below serve this case too.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, f.entry.boxChanged(AORate, C("100"), true));
        r = TooLarge();
    }
    QVERIFY(!r.accepted);
    QCOMPARE(r.message, QStringLiteral("The number is too large."));
    // The message alone is not enough: lines, footer and chain must be the same as before the
    // change, with nothing worked out halfway.
    QCOMPARE(state(f.entry), before);
}

// Runs with a QCoreApplication and no GUI, which is enough because the entry rules are tested
// without a window or a widget.
QTEST_GUILESS_MAIN(TestDocChargeEntry)
#include "tst_docchargeentry.moc"
