// The invoice with document-level charges without a window: the line chain
// and its column routines, the footer chain with its shared edited-field
// codes, the document tax, the checks before save. Figures worked by hand.

#include "invoices/ChargesInvoice.h"

#include <QTest>

#include <stdexcept>

using namespace invoices;

namespace {

// Figures are given as text, so 33.33 or 10.005 arrives as an exact decimal and not through a
// double. Text that does not parse ends the run through qFatal, because a helper that returns a
// value cannot use QVERIFY, and a silent zero would make a row test something else.
Currency C(const QString& text) {
    const std::optional<Currency> c = Currency::fromString(text);
    if (!c) qFatal("not a number: %s", qPrintable(text));
    return *c;
}

// A line whose amount and total stand as given (the footer reads only these).
ChargesLine figures(const QString& amount, const QString& total) {
    // At quantity 1 the amount also serves as rate and subtotal, while the total is given apart.
    // So "100/105" is a line with 5.00 of line tax, without any tax rate. ChargesLineChain is not
    // called here, which lets a total such as 10.005 reach the footer unrounded.
    ChargesLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.qty = Currency(1);
    l.rate = C(amount);
    l.amount = C(amount);
    l.subTotal = C(amount);
    l.total = C(total);
    return l;
}

// A product line worked out by the chain from its rates.
ChargesLine chained(const char* qty, const char* rate, const char* disc = "0", const char* ed = "0",
                    const char* tax = "0") {
    // Quantity and rates are the input, and the chain at the end fills in the rest. For
    // chained("2", "100", "10", "0", "4") the amount is 200.00, the discount 20.00, the subtotal
    // 180.00, the tax 7.20 and the total 187.20.
    ChargesLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.qty = C(QString::fromLatin1(qty));
    l.rate = C(QString::fromLatin1(rate));
    l.discRate = C(QString::fromLatin1(disc));
    l.edRate = C(QString::fromLatin1(ed));
    l.staxRate = C(QString::fromLatin1(tax));
    ChargesLineChain(l);
    return l;
}

// Data rows name footer boxes as text, so that a failing row can print the name. The table is
// built on first use and then shared. A name used in a row must match a key here exactly, because
// the look-ups by [] do not stop on an unknown one.
const QHash<QString, FooterBox>& boxNames() {
    static const QHash<QString, FooterBox> names{
        {QStringLiteral("discRate"), BDiscRate}, {QStringLiteral("discVal"), BDiscVal},
        {QStringLiteral("staxRate"), BSTaxRate}, {QStringLiteral("staxVal"), BSTaxVal},
        {QStringLiteral("surRate"), BSurRate},   {QStringLiteral("surVal"), BSurVal},
        {QStringLiteral("packRate"), BPackRate}, {QStringLiteral("packVal"), BPackVal},
        {QStringLiteral("totRate"), BTOTRate},   {QStringLiteral("totVal"), BTOTVal},
        {QStringLiteral("etRate"), BETRate},     {QStringLiteral("etVal"), BETVal},
        {QStringLiteral("loRate"), BLORate},     {QStringLiteral("loVal"), BLOVal},
        {QStringLiteral("octrRate"), BOctrRate}, {QStringLiteral("octrVal"), BOctrVal},
        {QStringLiteral("aoRate"), BAORate},     {QStringLiteral("aoVal"), BAOVal},
        {QStringLiteral("add2Rate"), BAdd2Rate}, {QStringLiteral("add2Val"), BAdd2Val},
    };
    return names;
}

// A footer figure by name: a box, or one of the labels.
Currency footerValue(const ChargesFooter& f, const QString& name) {
    // The editable boxes are tried first, then the figures that are worked out. A name found in
    // neither place ends the run, so a misspelt expectation cannot pass as a zero.
    if (boxNames().contains(name)) return f.box[boxNames()[name]];
    if (name == QLatin1String("amount")) return f.amount;
    if (name == QLatin1String("gross")) return f.gross;
    if (name == QLatin1String("sub1")) return f.subTot1;
    if (name == QLatin1String("exc")) return f.excVal;
    if (name == QLatin1String("sub2")) return f.subTot2;
    if (name == QLatin1String("round")) return f.round;
    if (name == QLatin1String("net")) return f.net;
    qFatal("no footer figure %s", qPrintable(name));
    // Not reached, since qFatal ends the program. It is there to give the function a return value
    // on this path.
    return {};
}

// "name=value" pairs.
QList<QPair<QString, QString>> pairs(const QStringList& list) {
    QList<QPair<QString, QString>> out;
    for (const QString& p : list) {
        // The split is at the first equals sign: "discVal=10.50" gives "discVal" and "10.50". The
        // order of the list is kept, which matters where the pairs are edits typed one after the
        // other. Without a sign indexOf gives -1, and both halves become the whole text, which C()
        // then refuses as a number.
        const qsizetype eq = p.indexOf(u'=');
        out.append({p.left(eq), p.mid(eq + 1)});
    }
    return out;
}

} // namespace

class TestChargesInvoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineCells_data();
    void lineCells();
    void rowTaxType_data();
    void rowTaxType();
    void deletingALineKeepsSerialsAndRecomputesAll();
    void productFillsTheLineAndTheDocumentRates();
    void leavingARow_data();
    void leavingARow();
    void footerChain_data();
    void footerChain();
    void discountsTakeTheExactGross_data();
    void discountsTakeTheExactGross();
    void roundingToTheRupee_data();
    void roundingToTheRupee();
    void boxRecalculatesOnlyForItsOwnChange();
    void boxRerunsAsTheOrdersDo_data();
    void boxRerunsAsTheOrdersDo();
    void leavingABoxWorksOnTheShownFigure_data();
    void leavingABoxWorksOnTheShownFigure();
    void figuresBeyondTheMoneyRangeChangeNothing_data();
    void figuresBeyondTheMoneyRangeChangeNothing();
    void keysRefusedByBox();
    void cstClearsSurchargeAndTurnoverTax();
    void dutyRateWaitsForGross();
    void checksBeforeSave_data();
    void checksBeforeSave();
    void receiptDateMovedIntoTheYearOnly();
    void saveFormCarriesTheShownFigures();
};

// The rows give starting figures, one typed cell and the figures expected afterwards. Only the
// fields named in the last column are compared, so a row lists those its rule touches. For a
// refused entry they are the old figures, which shows that nothing was half changed.
void TestChargesInvoice::lineCells_data() {
    QTest::addColumn<QStringList>("line"); // the line's starting figures
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" accepted, "-" refused silently
    QTest::addColumn<QStringList>("after");

    // The rate starts at zero, so the line has no amount until the first row types 12.5, and 10 x
    // 12.5 makes 125.00.
    const QStringList base{QStringLiteral("qty=10"), QStringLiteral("rate=0")};
    QTest::newRow("rate 12.5 on qty 10")
        << base << false << int(KColRate) << "12.5"
        << ""
        << QStringList{QStringLiteral("rate=12.50"), QStringLiteral("amount=125.00"),
                       QStringLiteral("total=125.00")};
    // The quantity is stored as typed and not rounded to a whole number: 7.5 x 4 is 30.00.
    QTest::newRow("qty as typed") << QStringList{QStringLiteral("qty=1"), QStringLiteral("rate=4")} << false
                                  << int(KColQty) << "7.50"
                                  << ""
                                  << QStringList{QStringLiteral("qty=7.5"), QStringLiteral("amount=30.00")};
    // The amount follows the rate it gives, so quantity x stored rate is the amount.
    QTest::newRow("amount gives the rate")
        << QStringList{QStringLiteral("qty=3"), QStringLiteral("rate=10")} << false << int(KColAmount)
        << "100"
        << ""
        << QStringList{QStringLiteral("rate=33.33"), QStringLiteral("amount=99.99"),
                       QStringLiteral("total=99.99")};
    // 100 / 7 = 14.2857 is stored as 14.29, and 7 x 14.29 makes the amount 100.03. Then 10 % is
    // 10.003, kept as 10.00, leaving 90.03. Duty at 12.5 % is 11.25 and tax at 5 % is 4.50. The
    // total is 90.03 + 4.50 = 94.53, as the duty stays outside it.
    QTest::newRow("amount over 7 pieces, discounted and taxed")
        << QStringList{QStringLiteral("qty=7"), QStringLiteral("rate=60"), QStringLiteral("discRate=10"),
                       QStringLiteral("edRate=12.5"), QStringLiteral("staxRate=5")}
        << false << int(KColAmount) << "100"
        << "" << QStringList{QStringLiteral("rate=14.29"),     QStringLiteral("amount=100.03"),
                             QStringLiteral("discVal=10.00"),  QStringLiteral("edVal=11.25"),
                             QStringLiteral("subTotal=90.03"), QStringLiteral("staxVal=4.50"),
                             QStringLiteral("total=94.53")};
    // 0.01 / 3 rounds to a rate of 0.00, which would wipe out the amount as well. The entry is
    // refused and the line keeps 3 x 10.00 = 30.00.
    QTest::newRow("amount too small to give a rate")
        << QStringList{QStringLiteral("qty=3"), QStringLiteral("rate=10")} << false << int(KColAmount)
        << "0.01"
        << "The amount is too small for this quantity: the rate would be 0.00."
        << QStringList{QStringLiteral("rate=10.00"), QStringLiteral("amount=30.00")};
    // 1.25 over 261 is 0.0048: a rate of 0.00.
    QTest::newRow("amount 1.25 over 261")
        << QStringList{QStringLiteral("qty=261"), QStringLiteral("rate=1")} << false << int(KColAmount)
        << "1.25"
        << "The amount is too small for this quantity: the rate would be 0.00."
        << QStringList{QStringLiteral("rate=1.00"), QStringLiteral("amount=261.00")};
    // The value is taken from the typed 12.345, giving 123.45, although the rate is then stored as
    // 12.35. Working from the stored rate would give 123.50, so the multiplication has to come
    // before the rounding.
    QTest::newRow("discount rate used as typed")
        << QStringList{QStringLiteral("qty=1"), QStringLiteral("rate=1000")} << false << int(KColDiscRate)
        << "12.345"
        << "" << QStringList{QStringLiteral("discRate=12.35"), QStringLiteral("discVal=123.45")};
    // 922,337,203,685,477 x 10 is beyond the money range: nothing of the line changes.
    QTest::newRow("quantity beyond the money range")
        << QStringList{QStringLiteral("qty=2"), QStringLiteral("rate=10"), QStringLiteral("discRate=5")}
        << false << int(KColQty) << "922337203685477"
        << "The number is too large."
        << QStringList{QStringLiteral("qty=2"), QStringLiteral("amount=20.00"),
                       QStringLiteral("discVal=1.00"), QStringLiteral("total=19.00")};
    // The typed rate is itself a valid figure, but times 1000 it passes the money range. The limit
    // is met inside the chain, so the cell must put back the old rate along with the amount.
    QTest::newRow("rate beyond the money range")
        << QStringList{QStringLiteral("qty=1000"), QStringLiteral("rate=10")} << false << int(KColRate)
        << "99999999999999"
        << "The number is too large."
        << QStringList{QStringLiteral("rate=10.00"), QStringLiteral("amount=10000.00")};
    // The rate comes from the value over the amount: 5 x 100 / 200 = 2.50. The typed 5.00 is then
    // taken off, leaving 195.00.
    QTest::newRow("discount value works its rate back")
        << QStringList{QStringLiteral("qty=2"), QStringLiteral("rate=100")} << false << int(KColDiscVal)
        << "5"
        << ""
        << QStringList{QStringLiteral("discRate=2.50"), QStringLiteral("discVal=5.00"),
                       QStringLiteral("subTotal=195.00"), QStringLiteral("total=195.00")};
    // 4 x 25 = 100.00 less 10.00 is 90.00, its tax 10 % 9.00: the total is 99.00.
    QTest::newRow("discount value on a taxed line: the total less it")
        << QStringList{QStringLiteral("qty=4"), QStringLiteral("rate=25"), QStringLiteral("staxRate=10")}
        << false << int(KColDiscVal) << "10"
        << ""
        << QStringList{QStringLiteral("discRate=10.00"), QStringLiteral("subTotal=90.00"),
                       QStringLiteral("staxVal=9.00"), QStringLiteral("total=99.00")};
    // 10 x 100 = 1000.00; discount 10 % 100.00; duty 16 % of 900.00 = 144.00 (not in the
    // total); tax 4 % of 900.00 = 36.00; total 936.00.
    QTest::newRow("whole chain from the quantity")
        << QStringList{QStringLiteral("qty=1"), QStringLiteral("rate=100"), QStringLiteral("discRate=10"),
                       QStringLiteral("edRate=16"), QStringLiteral("staxRate=4")}
        << false << int(KColQty) << "10"
        << "" << QStringList{QStringLiteral("amount=1000.00"), QStringLiteral("discVal=100.00"),
                             QStringLiteral("edVal=144.00"),   QStringLiteral("subTotal=900.00"),
                             QStringLiteral("staxVal=36.00"),  QStringLiteral("total=936.00")};
    // 3 x 33.33 = 99.99, 10 % is 9.999 -> 10.00, duty on 89.99 at 16 % = 14.3984 -> 14.40.
    QTest::newRow("each step reads the rounded figure")
        << QStringList{QStringLiteral("qty=3"), QStringLiteral("rate=33.33"), QStringLiteral("edRate=16")}
        << false << int(KColDiscRate) << "10"
        << ""
        << QStringList{QStringLiteral("discVal=10.00"), QStringLiteral("edVal=14.40"),
                       QStringLiteral("subTotal=89.99"), QStringLiteral("total=89.99")};
    // The tax is taken after the discount: 4 x 25 = 100.00 less 10.00 is 90.00, and 12.5 % of that
    // is 11.25. On the full amount it would be 12.50.
    QTest::newRow("tax rate on the subtotal")
        << QStringList{QStringLiteral("qty=4"), QStringLiteral("rate=25"), QStringLiteral("discRate=10")}
        << false << int(KColSTaxRate) << "12.5"
        << ""
        << QStringList{QStringLiteral("staxRate=12.50"), QStringLiteral("staxVal=11.25"),
                       QStringLiteral("total=101.25")};
    // Going back from value to rate uses the subtotal, here the undiscounted 100.00, so 5.00 gives
    // 5 %.
    QTest::newRow("tax value works its rate back")
        << QStringList{QStringLiteral("qty=4"), QStringLiteral("rate=25")} << false << int(KColSTaxVal) << "5"
        << ""
        << QStringList{QStringLiteral("staxRate=5.00"), QStringLiteral("staxVal=5.00"),
                       QStringLiteral("total=105.00")};
    // With a 100 % discount the subtotal is zero and there is nothing to divide by. The old rate
    // of 4 stays, yet the typed 3.00 is accepted and becomes the whole total. So rate and value
    // need not agree on such a line.
    QTest::newRow("tax value on a line discounted to nothing keeps the rate")
        << QStringList{QStringLiteral("qty=1"), QStringLiteral("rate=50"), QStringLiteral("discRate=100"),
                       QStringLiteral("staxRate=4")}
        << false << int(KColSTaxVal) << "3"
        << ""
        << QStringList{QStringLiteral("staxRate=4.00"), QStringLiteral("staxVal=3.00"),
                       QStringLiteral("total=3.00")};
    // The balance limits the quantity only where the header marks the invoice as taken from links,
    // which is what the linked column sets. The refused 12 leaves both the quantity of 5 and its
    // amount of 50.00.
    QTest::newRow("quantity above the balance of a linked line")
        << QStringList{QStringLiteral("qty=5"), QStringLiteral("rate=10"), QStringLiteral("balance=10")}
        << true << int(KColQty) << "12"
        << "Quantity can not more than balance quantity."
        << QStringList{QStringLiteral("qty=5"), QStringLiteral("amount=50.00")};
    // The limit includes the balance itself: 10 of 10 is accepted.
    QTest::newRow("balance quantity itself")
        << QStringList{QStringLiteral("qty=5"), QStringLiteral("rate=10"), QStringLiteral("balance=10")}
        << true << int(KColQty) << "10"
        << "" << QStringList{QStringLiteral("qty=10"), QStringLiteral("amount=100.00")};
    // A zero in quantity, rate or amount is refused without a message, which the dash stands for
    // in this and the next two rows. The old figure comes back in the cell.
    QTest::newRow("zero quantity") << QStringList{QStringLiteral("qty=5"), QStringLiteral("rate=10")} << false
                                   << int(KColQty) << "0"
                                   << "-" << QStringList{QStringLiteral("qty=5")};
    QTest::newRow("zero rate") << QStringList{QStringLiteral("qty=5"), QStringLiteral("rate=10")} << false
                               << int(KColRate) << "0"
                               << "-" << QStringList{QStringLiteral("rate=10.00")};
    QTest::newRow("zero amount") << QStringList{QStringLiteral("qty=5"), QStringLiteral("rate=10")} << false
                                 << int(KColAmount) << "0"
                                 << "-" << QStringList{QStringLiteral("amount=50.00")};
    // A value needs an amount to give a rate on. With 0 x 0 the entry is refused, this time with a
    // message, and the value stays at zero. The tax value in the next row follows the same rule.
    QTest::newRow("discount value on no amount")
        << QStringList{QStringLiteral("qty=0"), QStringLiteral("rate=0")} << false << int(KColDiscVal) << "5"
        << "Amount is zero." << QStringList{QStringLiteral("discVal=0")};
    QTest::newRow("tax value on no amount")
        << QStringList{QStringLiteral("qty=0"), QStringLiteral("rate=0")} << false << int(KColSTaxVal) << "1"
        << "Amount is zero." << QStringList{QStringLiteral("staxVal=0")};
}

namespace {

// Returns a reference, so the same look-up serves to set the starting figures and to read the
// results. The table holds pointers to members, not values, and can therefore be built once and
// used for any line.
Currency& lineField(ChargesLine& l, const QString& name) {
    static const QHash<QString, Currency ChargesLine::*> fields{
        {QStringLiteral("qty"), &ChargesLine::qty},
        {QStringLiteral("rate"), &ChargesLine::rate},
        {QStringLiteral("amount"), &ChargesLine::amount},
        {QStringLiteral("discRate"), &ChargesLine::discRate},
        {QStringLiteral("discVal"), &ChargesLine::discVal},
        {QStringLiteral("edRate"), &ChargesLine::edRate},
        {QStringLiteral("edVal"), &ChargesLine::edVal},
        {QStringLiteral("subTotal"), &ChargesLine::subTotal},
        {QStringLiteral("staxRate"), &ChargesLine::staxRate},
        {QStringLiteral("staxVal"), &ChargesLine::staxVal},
        {QStringLiteral("total"), &ChargesLine::total},
        {QStringLiteral("balance"), &ChargesLine::balance},
    };
    // Checked before the look-up because an unknown key would give a null member pointer, and
    // reading through that is undefined.
    if (!fields.contains(name)) qFatal("no line field %s", qPrintable(name));
    return l.*fields[name];
}

} // namespace

void TestChargesInvoice::lineCells() {
    QFETCH(QStringList, line);
    QFETCH(bool, linked);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    ChargesInvoice inv;
    ChargesLine l;
    l.srNo = 1;
    l.prdId = 1;
    for (const auto& [name, value] : pairs(line))
        lineField(l, name) = C(value);
    // The chain runs once before the edit, so amount, discount and tax already fit the starting
    // rates. Without it a refused entry would be compared with empty figures, not with the 50.00
    // or 20.00 the rows expect.
    ChargesLineChain(l);
    inv.lines = {l};
    // Linking is a property of the header and not of the line. It has to be set before commitCell,
    // which reads it to decide whether the balance counts.
    if (linked) inv.header.sttsId = kFromLinks;

    const ChargesResult r = inv.commitCell(0, col, C(typed));
    // An empty message column means the entry must be accepted. The dash means a refusal whose
    // message is empty, so the two cases are told apart here before the text is compared.
    QCOMPARE(r.accepted, message.isEmpty());
    if (!r.accepted) QCOMPARE(r.message, message == QLatin1String("-") ? QString() : message);
    for (const auto& [name, value] : pairs(after))
        QCOMPARE(lineField(inv.lines[0], name), C(value));
    // A typed amount the rate does not give back is said; one it does is not.
    if (col == KColAmount && r.accepted) QCOMPARE(r.note.isEmpty(), inv.lines[0].amount == C(typed).round(2));
    // A refused entry is left out because this invoice has not been through recalc before the
    // edit, so its footer would not match the line yet.
    if (r.accepted) {
        // Every accepted change ends with the footer taken from the lines.
        QCOMPARE(inv.footer.amount, inv.lines[0].amount);
        // The footer's gross is the sum of line totals, tax included, while its amount is the sum
        // before discount and tax. With a single line both can be compared with it directly.
        QCOMPARE(inv.footer.gross, inv.lines[0].total);
    }
}

// The tax id column tells which look-up the type asks for: 2 for LST, 3 for CST. A 0 means the
// look-up must not be called at all.
void TestChargesInvoice::rowTaxType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("taxId");     // looked up under, 0 none
    QTest::addColumn<QString>("found"); // what the look-up finds
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("value");
    // Subtotal 180.00 (200.00 less 10 %).
    QTest::newRow("LST") << "LST" << 2 << "12.5"
                         << "12.50"
                         << "22.50";
    // The leading blank and small letters must not stop the match with CST. The look-up gives 2,
    // and 2 % of 180.00 is 3.60.
    QTest::newRow("cst, any case") << " cst" << 3 << "2"
                                   << "2.00"
                                   << "3.60";
    // A rate of zero from the look-up is an answer like any other. It replaces the line's 4 % and
    // the tax becomes nil.
    QTest::newRow("CST with no rate for the product") << "CST" << 3 << "0"
                                                      << "0.00"
                                                      << "0.00";
    // The look-up would give 9 if it were called. The expected 4.00 shows that the line's own rate
    // stays, with 4 % of 180.00 = 7.20 as tax.
    QTest::newRow("VAT keeps the line's rate") << "VAT" << 0 << "9"
                                               << "4.00"
                                               << "7.20";
    QTest::newRow("RST keeps the line's rate") << "RST" << 0 << "9"
                                               << "4.00"
                                               << "7.20";
}

void TestChargesInvoice::rowTaxType() {
    QFETCH(QString, type);
    QFETCH(int, taxId);
    QFETCH(QString, found);
    QFETCH(QString, rate);
    QFETCH(QString, value);
    ChargesInvoice inv;
    // 2 x 100 less 10 % leaves the subtotal of 180.00 on which the look-up is asked. The line
    // starts with a tax rate of 4, which the VAT and RST rows expect to find again.
    inv.lines = {chained("2", "100", "10", "0", "4")};
    // A number other than the helper's 1, so the check on the asked product can tell this line's
    // product from a default.
    inv.lines[0].prdId = 7;
    int askedId = 0;
    Currency askedBase;
    qint32 askedPrd = 0;
    // The lambda notes what it was asked and gives the row's rate. If it is not called, askedId
    // keeps its 0, which is the value the VAT and RST rows expect.
    inv.commitTaxType(0, type, [&](qint32 prd, const Currency& base, int id) {
        askedPrd = prd;
        askedBase = base;
        askedId = id;
        return C(found);
    });
    QCOMPARE(askedId, taxId);
    if (taxId) {
        QCOMPARE(askedPrd, 7);
        QCOMPARE(askedBase, C(QStringLiteral("180")));
    }
    // The type is kept as typed, with blank and small letters, although it was matched without
    // regard to either.
    QCOMPARE(inv.lines[0].taxType, type);
    QCOMPARE(inv.lines[0].staxRate, C(rate));
    QCOMPARE(inv.lines[0].staxVal, C(value));
    // The total is the subtotal plus the new tax, so changing the type must rerun the line as far
    // as its total.
    QCOMPARE(inv.lines[0].total, C(QStringLiteral("180")) + C(value));
}

void TestChargesInvoice::deletingALineKeepsSerialsAndRecomputesAll() {
    ChargesInvoice inv;
    inv.lines = {chained("1", "100"), chained("1", "200"), chained("1", "300")};
    for (int i = 0; i < 3; ++i)
        inv.lines[i].srNo = i + 1;
    inv.footer.box[BDiscRate] = C(QStringLiteral("10"));
    inv.recalc();
    // The rate was put straight into its box and worked out by recalc: 10 % of 100 + 200 + 300 is
    // 60.00.
    QCOMPARE(inv.footer.box[BDiscVal], C(QStringLiteral("60")));
    // The discount value typed last: its rate is worked back.
    inv.boxKey(BDiscVal);
    // Typing the value turns the direction round: 30 of 600 makes the rate 5 %. It also leaves the
    // discount value as the box last edited, which is the state the deletion must cope with.
    QVERIFY(inv.boxChanged(BDiscVal, C(QStringLiteral("30"))));
    QCOMPARE(inv.footer.box[BDiscRate], C(QStringLiteral("5")));

    // Takes the index, not the serial number, so the line of 200 goes and the one of 300 becomes
    // serial 2.
    inv.deleteLine(1);
    QCOMPARE(inv.lines.size(), 2);
    QCOMPARE(inv.lines[0].srNo, 1);
    QCOMPARE(inv.lines[1].srNo, 2);
    QCOMPARE(inv.lines[1].amount, C(QStringLiteral("300")));
    // Recomputed in full: the discount follows its rate on the new gross.
    QCOMPARE(inv.footer.gross, C(QStringLiteral("400")));
    // 5 % of the new gross 400 is 20.00. If the discount value still counted as the edited box,
    // the 30.00 would stay and the rate would move to 7.50 instead.
    QCOMPARE(inv.footer.box[BDiscVal], C(QStringLiteral("20")));
    QCOMPARE(inv.footer.net, C(QStringLiteral("380")));
}

void TestChargesInvoice::productFillsTheLineAndTheDocumentRates() {
    auto c = [](const char* text) { return C(QString::fromLatin1(text)); };
    // Product 1: duty 12.5, sales tax 5, CST 2, surcharge 10, TOT 1, cess 2.
    // Product 2: duty 10, sales tax 4.
    const TaxLookup lookup = [c](qint32 prdId, const Currency&, int taxId) {
        // Keyed by tax id, as the look-up is asked: 1 duty, 2 sales tax, 3 CST, 5 surcharge, 6
        // turnover tax, 7 cess. An id missing for a product gives a zero rate, as product 2 does
        // for the last four.
        static const QHash<int, const char*> one{{1, "12.5"}, {2, "5"}, {3, "2"},
                                                 {5, "10"},   {6, "1"}, {7, "2"}};
        static const QHash<int, const char*> two{{1, "10"}, {2, "4"}};
        const auto& rates = prdId == 1 ? one : two;
        return rates.contains(taxId) ? c(rates[taxId]) : Currency();
    };
    ChargesInvoice inv;
    // On an empty invoice index 0 is one past the last line, so the call adds a line instead of
    // replacing one.
    inv.fillProduct(0, {1, QStringLiteral("P1"), QStringLiteral("Bar"), 5, QStringLiteral("NOS"), c("100")},
                    lookup);
    QCOMPARE(inv.lines.size(), 1);
    const ChargesLine& l = inv.lines[0];
    QCOMPARE(l.srNo, 1);
    QCOMPARE(l.qty, Currency(1));
    QCOMPARE(l.amount, c("100"));
    QCOMPARE(l.edRate, c("12.5"));
    QCOMPARE(l.edVal, c("12.5"));
    QCOMPARE(l.taxType, QStringLiteral("LST"));
    QCOMPARE(l.staxVal, c("5"));
    // 100.00 plus the line tax of 5.00. The duty of 12.50 is shown on the line but stays out of
    // its total.
    QCOMPARE(l.total, c("105"));
    QCOMPARE(inv.footer.dutyRate, c("12.5"));
    // VAT is the product's sales tax (tax id 2), not its excise rate.
    QCOMPARE(inv.footer.box[BSTaxRate], c("5"));
    QCOMPARE(inv.footer.box[BETRate], c("2"));
    QCOMPARE(inv.footer.box[BTOTRate], c("1"));
    QCOMPARE(inv.footer.box[BSurRate], c("10"));
    // 105 + excise 13.13 + cess 0.26 = 118.39; tax 5.92, surcharge 0.59, TOT 1.18.
    QCOMPARE(inv.footer.subTot2, c("118.39"));
    QCOMPARE(inv.footer.box[BSTaxVal], c("5.92"));
    // 118.39 + 5.92 + 0.59 + 1.18 = 126.08, which is rounded to 126. The round-off is what must be
    // added to get there, hence -0.08.
    QCOMPARE(inv.footer.net, c("126"));
    QCOMPARE(inv.footer.round, c("-0.08"));

    // A second line keeps the first line's duty rate and takes its own tax.
    inv.fillProduct(1, {2, QStringLiteral("P2"), QStringLiteral("Plate"), 5, QString(), c("50")}, lookup);
    QCOMPARE(inv.lines[1].srNo, 2);
    // Product 2 has a duty rate of 10 of its own, but the document has one duty rate and the first
    // line's product set it. The sales tax differs per line, so 4 is taken from the product.
    QCOMPARE(inv.lines[1].edRate, c("12.5"));
    QCOMPARE(inv.lines[1].staxRate, c("4"));

    // Another product on a filled line: packages, packing, discount and remark stay.
    ChargesLine& first = inv.lines[0];
    // These figures are put in by hand to see which of them survive a change of product. The
    // quantity is set to 4 because it is the one that must go back to 1.
    first.nos = c("3");
    first.packId = 7;
    first.discRate = c("10");
    first.remark = QStringLiteral("bundled");
    first.qty = c("4");
    inv.fillProduct(0, {2, QStringLiteral("P2"), QStringLiteral("Plate"), 6, QString(), c("200")}, lookup);
    const ChargesLine& again = inv.lines[0];
    QCOMPARE(again.prdId, 2);
    QCOMPARE(again.qty, Currency(1));
    QCOMPARE(again.nos, c("3"));
    QCOMPARE(again.packId, 7);
    QCOMPARE(again.remark, QStringLiteral("bundled"));
    // The discount rate stayed, so its value must follow the new price: 10 % of 1 x 200 is 20.00,
    // leaving 180.00.
    QCOMPARE(again.discVal, c("20"));
    QCOMPARE(again.subTotal, c("180"));
    // The first line's product now sets the duty rate, and every line takes it.
    QCOMPARE(inv.footer.dutyRate, c("10"));
    // The second line had 12.5 and must change too, although the product was replaced on the
    // first. std::as_const keeps the loop from detaching the list.
    for (const ChargesLine& k : std::as_const(inv.lines))
        QCOMPARE(k.edRate, c("10"));

    // Under CST the tax is looked up as CST and surcharge and TOT stay nil.
    ChargesInvoice cst;
    // CST is chosen while there are no lines, so it must be remembered for the product that
    // follows. Product 1 has a surcharge of 10 and a turnover tax of 1, and both must be left out
    // when it is filled in.
    cst.chooseTax(BillTax::CST, lookup);
    cst.fillProduct(0, {1, QStringLiteral("P1"), QStringLiteral("Bar"), 5, QString(), c("100")}, lookup);
    QCOMPARE(cst.footer.box[BSTaxRate], c("2"));
    QCOMPARE(cst.footer.box[BSurRate], Currency());
    QCOMPARE(cst.footer.box[BTOTRate], Currency());
    QCOMPARE(cst.footer.box[BSurVal], Currency());
    QCOMPARE(cst.footer.box[BTOTVal], Currency());
}

// The line is 2 pieces taken at a rate of 50. The rows vary where it came from, the present rate
// and the remark, since a rate that differs from the one taken calls for an explanation.
void TestChargesInvoice::leavingARow_data() {
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("grnTag");
    QTest::addColumn<qint32>("prdId");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("message");
    QTest::newRow("no amount") << false << 0 << qint32(1) << "0"
                               << ""
                               << "Amount should not be less than or zero.";
    QTest::newRow("linked, rate changed, no remark") << true << 0 << qint32(1) << "48"
                                                     << ""
                                                     << "Please enter the remark.";
    QTest::newRow("linked, rate changed, blank remark") << true << 0 << qint32(1) << "48"
                                                        << "  "
                                                        << "Please enter the remark.";
    QTest::newRow("linked, rate changed, remark given") << true << 0 << qint32(1) << "48"
                                                        << "short supply"
                                                        << "";
    // A GRN tag has the same effect as a link, even with linked false: the changed rate needs a
    // remark.
    QTest::newRow("GRN invoice, rate changed") << false << 4 << qint32(1) << "48"
                                               << ""
                                               << "Please enter the remark.";
    QTest::newRow("linked, rate as taken") << true << 0 << qint32(1) << "50"
                                           << ""
                                           << "";
    QTest::newRow("entered directly, rate changed") << false << 0 << qint32(1) << "48"
                                                    << ""
                                                    << "";
    // A negative product id still counts as a line to check. Testing for ids above zero would let
    // this changed rate through without a remark.
    QTest::newRow("as per DC detail") << true << 0 << qint32(-1) << "48"
                                      << ""
                                      << "Please enter the remark.";
    // Product id 0 is an empty row. It may be left even with an amount of zero, which the first
    // row refuses for a real product.
    QTest::newRow("no product") << true << 0 << qint32(0) << "0"
                                << ""
                                << "";
}

void TestChargesInvoice::leavingARow() {
    QFETCH(bool, linked);
    QFETCH(int, grnTag);
    QFETCH(qint32, prdId);
    QFETCH(QString, rate);
    QFETCH(QString, remark);
    QFETCH(QString, message);
    ChargesInvoice inv;
    if (linked) inv.header.sttsId = kFromLinks;
    inv.header.grnTag = grnTag;
    ChargesLine l = chained("2", "50");
    // The rate taken stays at 50 while the rate itself is set from the row and the chain is run
    // again. So 48 counts as changed and makes 96.00, and 50 counts as unchanged.
    l.rateTaken = C(QStringLiteral("50"));
    l.rate = C(rate);
    ChargesLineChain(l);
    l.prdId = prdId;
    l.remark = remark;
    inv.lines = {l};
    const ChargesResult r = inv.checkRow(0);
    QCOMPARE(r.accepted, message.isEmpty());
    // Compared for accepted rows as well, so a row that may be left must not bring a message
    // along.
    QCOMPARE(r.message, message);
}

// Each row first works out the footer from rates alone, then types into boxes one after another.
// The rows cover both directions, rate to value and value to rate, and the figures that have to
// follow when an earlier one changes.
void TestChargesInvoice::footerChain_data() {
    QTest::addColumn<QStringList>("lines"); // amount/total per line
    QTest::addColumn<QStringList>("rates"); // boxes set before, worked out from the rates (code -1)
    QTest::addColumn<QString>("duty");
    QTest::addColumn<QStringList>("typed"); // box=value typed afterwards, in order
    QTest::addColumn<QStringList>("expect");

    QTest::newRow("from the rates") << QStringList{QStringLiteral("100/105")}
                                    << QStringList{QStringLiteral("packRate=2"),
                                                   QStringLiteral("discRate=10"), QStringLiteral("etRate=2")}
                                    << "16" << QStringList{}
                                    << QStringList{
                                           QStringLiteral("packVal=2.00"), QStringLiteral("discVal=10.50"),
                                           QStringLiteral("sub1=96.50"),   QStringLiteral("exc=15.44"),
                                           QStringLiteral("etVal=0.31"),   QStringLiteral("sub2=112.25"),
                                           QStringLiteral("net=112.00"),   QStringLiteral("round=-0.25")};
    // 10 x 100 / (105 - 5), not / 105.
    QTest::newRow("discount value: rate on gross less packing")
        << QStringList{QStringLiteral("100/105")} << QStringList{QStringLiteral("packRate=5")} << "0"
        << QStringList{QStringLiteral("discVal=10")}
        << QStringList{QStringLiteral("discRate=10.00"), QStringLiteral("sub1=100.00"),
                       QStringLiteral("sub2=100.00"), QStringLiteral("net=100.00")};
    QTest::newRow("packing rate: less other taken again")
        << QStringList{QStringLiteral("1000/1000")}
        << QStringList{QStringLiteral("loRate=1"), QStringLiteral("staxRate=4"), QStringLiteral("surRate=10")}
        << "10"
        << QStringList{QStringLiteral("packRate=2")}
        // pack 20.00, sub1 1020.00, duty 102.00, LO 10.00, sub2 1112.00, tax 44.48, surcharge 4.45
        << QStringList{QStringLiteral("packVal=20.00"), QStringLiteral("sub1=1020.00"),
                       QStringLiteral("exc=102.00"),    QStringLiteral("loVal=10.00"),
                       QStringLiteral("sub2=1112.00"),  QStringLiteral("staxVal=44.48"),
                       QStringLiteral("surVal=4.45"),   QStringLiteral("net=1161.00"),
                       QStringLiteral("round=0.07")};
    // Typing 25 on 1000 gives a packing rate of 2.50. Less other is taken from its own rate as
    // 10.00, and 10.00 on 1000 gives 1.00 back. SubTotal II is 1025.00 - 10.00.
    QTest::newRow("packing value: both rates worked back")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{QStringLiteral("loRate=1")} << "0"
        << QStringList{QStringLiteral("packVal=25")}
        << QStringList{QStringLiteral("packRate=2.50"), QStringLiteral("sub1=1025.00"),
                       QStringLiteral("loVal=10.00"),   QStringLiteral("loRate=1.00"),
                       QStringLiteral("sub2=1015.00"),  QStringLiteral("net=1015.00")};
    // Packing of 100 % makes gross less packing zero, and then the less other rate of 3 is not
    // worked back. The typed 20 still counts: 200.00 - 20.00 = 180.00.
    QTest::newRow("less other value while packing equals gross keeps the rate")
        << QStringList{QStringLiteral("100/100")}
        << QStringList{QStringLiteral("packRate=100"), QStringLiteral("loRate=3")} << "0"
        << QStringList{QStringLiteral("loVal=20")}
        << QStringList{QStringLiteral("packVal=100.00"), QStringLiteral("loRate=3.00"),
                       QStringLiteral("loVal=20"),       QStringLiteral("sub1=200.00"),
                       QStringLiteral("sub2=180.00"),    QStringLiteral("net=180.00")};
    QTest::newRow("discount value while packing equals gross keeps the rate")
        << QStringList{QStringLiteral("100/100")}
        << QStringList{QStringLiteral("packRate=100"), QStringLiteral("discRate=3")} << "0"
        << QStringList{QStringLiteral("discVal=20")}
        << QStringList{QStringLiteral("packVal=100.00"), QStringLiteral("discRate=3.00"),
                       QStringLiteral("discVal=20"), QStringLiteral("sub1=197.00"),
                       QStringLiteral("net=197.00")};
    // 100 - 150.70 = -50.70: the whole rupee below is -51, and -50.70 lies under -50.50.
    QTest::newRow("less other beyond the gross: negative net rounds")
        << QStringList{QStringLiteral("100/100")} << QStringList{} << "0"
        << QStringList{QStringLiteral("loVal=150.70")}
        << QStringList{QStringLiteral("loRate=150.70"), QStringLiteral("sub2=-50.70"),
                       QStringLiteral("net=-51.00"), QStringLiteral("round=-0.30")};
    // 10 x 100 / 400 = 2.50, and with no other charges the net is simply 390.00.
    QTest::newRow("less other value worked back on gross")
        << QStringList{QStringLiteral("400/400")} << QStringList{} << "0"
        << QStringList{QStringLiteral("loVal=10")}
        << QStringList{QStringLiteral("loRate=2.50"), QStringLiteral("sub2=390.00"),
                       QStringLiteral("net=390.00")};
    // octroi 500 x 100 / 1100 = 45.4545
    QTest::newRow("octroi value stays as typed")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{} << "10"
        << QStringList{QStringLiteral("octrVal=500")}
        << QStringList{QStringLiteral("exc=100.00"), QStringLiteral("sub2=1100.00"),
                       QStringLiteral("octrVal=500"), QStringLiteral("octrRate=45.45"),
                       QStringLiteral("net=1600.00")};
    // Cess 3.00 on duty 100.00 gives 3.00 %; SubTotal II 1103.00; the octroi is taken from its
    // rate (22.06) and its rate worked back again (2.00); net 1125.06 rounds down.
    QTest::newRow("cess value runs the octroi and add-other blocks too")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{QStringLiteral("octrRate=2")} << "10"
        << QStringList{QStringLiteral("etVal=3")}
        << QStringList{QStringLiteral("etRate=3.00"),   QStringLiteral("sub2=1103.00"),
                       QStringLiteral("octrVal=22.06"), QStringLiteral("octrRate=2.00"),
                       QStringLiteral("net=1125.00"),   QStringLiteral("round=-0.06")};
    // The duty is 100.00 and cess 2.00, so SubTotal II is 1102.00. Octroi at 3 % is 33.06 and add
    // other at 1 % is 11.02, together 1146.08. The cess must stay at its 2 % although the typed
    // box runs under the same code.
    QTest::newRow("octroi rate shares the cess code")
        << QStringList{QStringLiteral("1000/1000")}
        << QStringList{QStringLiteral("etRate=2"), QStringLiteral("aoRate=1")} << "10"
        << QStringList{QStringLiteral("octrRate=3")}
        << QStringList{QStringLiteral("etVal=2.00"),    QStringLiteral("sub2=1102.00"),
                       QStringLiteral("octrVal=33.06"), QStringLiteral("aoVal=11.02"),
                       QStringLiteral("net=1146.00"),   QStringLiteral("round=-0.08")};
    // 40 x 100 / 500 = 8.00. The typed value itself is added, giving 540.00.
    QTest::newRow("add other 1 value")
        << QStringList{QStringLiteral("500/500")} << QStringList{} << "0"
        << QStringList{QStringLiteral("aoVal=40")}
        << QStringList{QStringLiteral("aoRate=8.00"), QStringLiteral("aoVal=40"),
                       QStringLiteral("net=540.00")};
    // The surcharge is charged on the tax and not on the goods: 10 % of 40.00 is 4.00. It has to
    // be worked out again after each change of the sales tax.
    QTest::newRow("sales tax rate and surcharge")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{QStringLiteral("surRate=10")} << "0"
        << QStringList{QStringLiteral("staxRate=4")}
        << QStringList{QStringLiteral("staxVal=40.00"), QStringLiteral("surVal=4.00"),
                       QStringLiteral("net=1044.00")};
    // 20 on 800 gives 2.50 %. The surcharge then follows from the typed tax, 5 % of 20.00 being
    // 1.00.
    QTest::newRow("sales tax value works its rate back")
        << QStringList{QStringLiteral("800/800")} << QStringList{QStringLiteral("surRate=5")} << "0"
        << QStringList{QStringLiteral("staxVal=20")}
        << QStringList{QStringLiteral("staxRate=2.50"), QStringLiteral("surVal=1.00"),
                       QStringLiteral("net=821.00")};
    // The rate is worked back over the tax of 40.00, so 2.00 gives 5 %. Over the 1000 it would be
    // 0.20.
    QTest::newRow("surcharge value on the tax")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{QStringLiteral("staxRate=4")} << "0"
        << QStringList{QStringLiteral("surVal=2")}
        << QStringList{QStringLiteral("surRate=5.00"), QStringLiteral("net=1042.00")};
    // Two edits in a row on the same charge. The rate of 1.5 first gives 15.00, then the typed 30
    // replaces it and moves the rate to 3.00. The later edit must win in both boxes.
    QTest::newRow("turnover tax rate and value")
        << QStringList{QStringLiteral("1000/1000")} << QStringList{} << "0"
        << QStringList{QStringLiteral("totRate=1.5"), QStringLiteral("totVal=30")}
        << QStringList{QStringLiteral("totRate=3.00"), QStringLiteral("totVal=30"),
                       QStringLiteral("net=1030.00")};
    QTest::newRow("add other 2 rate then value")
        << QStringList{QStringLiteral("250/250")} << QStringList{} << "0"
        << QStringList{QStringLiteral("add2Rate=2"), QStringLiteral("add2Val=10")}
        << QStringList{QStringLiteral("add2Rate=4.00"), QStringLiteral("net=260.00")};
    // The amounts add up to 150.00 and the totals to 156.00. The discount is 5 % of the latter,
    // 7.80, so it also covers the line tax. 148.20 rounds down to 148.
    QTest::newRow("discount rate on gross with line tax")
        << QStringList{QStringLiteral("100/104"), QStringLiteral("50/52")} << QStringList{} << "0"
        << QStringList{QStringLiteral("discRate=5")}
        << QStringList{QStringLiteral("amount=150.00"), QStringLiteral("gross=156.00"),
                       QStringLiteral("discVal=7.80"),  QStringLiteral("sub1=148.20"),
                       QStringLiteral("net=148.00"),    QStringLiteral("round=-0.20")};
}

void TestChargesInvoice::footerChain() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rates);
    QFETCH(QString, duty);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expect);

    ChargesInvoice inv;
    for (const QString& l : lines)
        inv.lines << figures(l.section(u'/', 0, 0), l.section(u'/', 1, 1));
    // Rates go straight into their boxes, bypassing boxKey and boxChanged, so they do not count as
    // typed. The recalc below then works out the values from the rates, which gives the typed
    // edits a settled footer to start from.
    for (const auto& [name, value] : pairs(rates))
        inv.footer.box[boxNames()[name]] = C(value);
    inv.footer.dutyRate = C(duty);
    inv.recalc();
    for (const auto& [name, value] : pairs(typed)) {
        const FooterBox box = boxNames()[name];
        // boxKey has to come first because it marks this box as the one being edited, and
        // boxChanged does nothing for a box that is not. The QVERIFY2 names the box whose edit did
        // not run.
        inv.boxKey(box);
        QVERIFY2(inv.boxChanged(box, C(value)), qPrintable(name));
    }
    for (const auto& [name, value] : pairs(expect)) {
        // Compared by hand and reported through QFAIL, so that a failure says which of the many
        // figures in the row is off and not just that two amounts differ.
        if (footerValue(inv.footer, name) != C(value))
            QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                                 .arg(name, footerValue(inv.footer, name).toString(2), value)));
    }
}

// Gross is shown as 10.01, but the discount and the less other are taken on
// (and worked back over) the lines' exact total 10.005, as in the order.
void TestChargesInvoice::discountsTakeTheExactGross_data() {
    QTest::addColumn<QString>("typed"); // box=value
    QTest::addColumn<QString>("expect");
    // 50 % of 10.005 is 5.0025, shown as 5.00. On the displayed 10.01 it would be 5.005 and round
    // up to 5.01, which is how the row tells the two bases apart. The less other rate uses the
    // same pair.
    QTest::newRow("discount rate") << "discRate=50"
                                   << "discVal=5.00";
    QTest::newRow("less other rate") << "loRate=50"
                                     << "loVal=5.00";
    // 5 x 100 / 10.005 = 49.975 and a little more, so 49.98. Working back over 10.01 would give
    // 49.95.
    QTest::newRow("discount value") << "discVal=5"
                                    << "discRate=49.98";
    QTest::newRow("less other value") << "loVal=5"
                                      << "loRate=49.98";
}

void TestChargesInvoice::discountsTakeTheExactGross() {
    QFETCH(QString, typed);
    QFETCH(QString, expect);
    // The binding makes a copy of the pair, so the names stay valid after the temporary list is
    // gone.
    const auto [name, value] = pairs({typed}).first();
    const auto [expName, expValue] = pairs({expect}).first();
    ChargesInvoice inv;
    inv.lines = {figures(QStringLiteral("10"), QStringLiteral("10.005"))};
    inv.recalc();
    QCOMPARE(inv.footer.gross, C(QStringLiteral("10.01")));
    const FooterBox box = boxNames()[name];
    inv.boxKey(box);
    QVERIFY(inv.boxChanged(box, C(value)));
    QCOMPARE(footerValue(inv.footer, expName), C(expValue));

    // The order's chain gives the same figure.
    const QHash<QString, int> orderBox{{QStringLiteral("discRate"), orders::DiscRate},
                                       {QStringLiteral("discVal"), orders::DiscVal},
                                       {QStringLiteral("loRate"), orders::LORate},
                                       {QStringLiteral("loVal"), orders::LOVal}};
    // The same line is now built for the order, again with the total of 10.005 given and not
    // worked out.
    orders::OrderLine l;
    l.prdId = 1;
    l.qty = Currency(1);
    l.amount = C(QStringLiteral("10"));
    l.total = C(QStringLiteral("10.005"));
    orders::Footer f;
    orders::ChainState st;
    // The first run sets up the totals with nothing edited. The box and its code are then set by
    // hand, in place of boxKey and boxChanged, and the second run works from them.
    orders::CalcTotals({l}, f, st, {});
    f.box[orderBox[name]] = C(value);
    // The order uses the box number itself as the edited-field code. The invoice has codes of its
    // own, which some boxes share.
    st.editFld = orderBox[name];
    orders::CalcTotals({l}, f, st, {});
    QCOMPARE(f.box[orderBox[expName]], C(expValue));
}

// The rule starts from the whole rupee below and goes up from the half onward. The off column is
// the rounded figure less the net, so net plus round-off always gives the rounded one.
void TestChargesInvoice::roundingToTheRupee_data() {
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("rounded");
    QTest::addColumn<QString>("off");
    QTest::newRow("half goes up") << "234.50"
                                  << "235"
                                  << "0.50";
    QTest::newRow("below half goes down") << "234.49"
                                          << "234"
                                          << "-0.49";
    QTest::newRow("a half rupee") << "0.50"
                                  << "1"
                                  << "0.50";
    QTest::newRow("whole") << "100.00"
                           << "100"
                           << "0";
    QTest::newRow("just under a rupee") << "99.99"
                                        << "100"
                                        << "0.01";
    // The rupee below -2.70 is -3 and the half between is -2.50. As -2.70 lies under it, the
    // result is -3 and the round-off -0.30.
    QTest::newRow("negative below the half goes down") << "-2.70"
                                                       << "-3"
                                                       << "-0.30";
    // Half goes up towards zero for a negative net. Rounding away from zero would give -3 here,
    // while agreeing with this rule on the positive rows.
    QTest::newRow("negative half goes up") << "-2.50"
                                           << "-2"
                                           << "0.50";
    QTest::newRow("negative above the half goes up") << "-2.30"
                                                     << "-2"
                                                     << "0.30";
}

void TestChargesInvoice::roundingToTheRupee() {
    QFETCH(QString, net);
    QFETCH(QString, rounded);
    QFETCH(QString, off);
    const auto [r, o] = ChargesRoundNet(C(net));
    QCOMPARE(r, C(rounded));
    QCOMPARE(o, C(off));
    // The same through the chain, on one line of that total.
    ChargesInvoice inv;
    // One figure serves as amount and total, and no rates are set, so the net before rounding is
    // exactly the row's figure. This ties the function to what the footer chain does with it.
    inv.lines = {figures(net, net)};
    inv.recalc();
    QCOMPARE(inv.footer.net, C(rounded));
    QCOMPARE(inv.footer.round, C(off));
}

void TestChargesInvoice::boxRecalculatesOnlyForItsOwnChange() {
    ChargesInvoice inv;
    inv.lines = {figures(QStringLiteral("1000"), QStringLiteral("1000"))};
    inv.recalc();

    // A change the user did not type (the code is another box's) runs nothing.
    inv.boxKey(BDiscRate);
    // The discount rate holds the edit code, so a new packing rate is taken for a change made by
    // the program. Without this guard, figures written by the chain into the boxes could start it
    // again.
    QVERIFY(!inv.boxChanged(BPackRate, C(QStringLiteral("5"))));
    QCOMPARE(inv.footer.box[BPackVal], Currency());

    // Typed: runs; the same value again: does not.
    inv.boxKey(BPackRate);
    // The value that ran is remembered. Sending 5 again finds it unchanged and returns false,
    // although the box is still the edited one.
    QVERIFY(inv.boxChanged(BPackRate, C(QStringLiteral("5"))));
    QCOMPARE(inv.footer.box[BPackVal], C(QStringLiteral("50")));
    QVERIFY(!inv.boxChanged(BPackRate, C(QStringLiteral("5"))));

    // Leaving the box after a change that did not run (zero base) runs it and
    // shows the box with two decimals.
    ChargesInvoice empty;
    // No lines means a gross of zero, and typing does not run the chain on a zero base. Leaving
    // does run it, so the typed rate is not lost: 2.505 is stored as 2.51.
    empty.boxKey(BDiscRate);
    QVERIFY(!empty.boxChanged(BDiscRate, C(QStringLiteral("2.5"))));
    QVERIFY(empty.boxLeft(BDiscRate, C(QStringLiteral("2.505"))));
    QCOMPARE(empty.footer.box[BDiscRate], C(QStringLiteral("2.51")));

    // Three boxes share code 11; only the cess value's works the cess rate back.
    inv.footer.dutyRate = C(QStringLiteral("10"));
    inv.footer.box[BETRate] = C(QStringLiteral("2"));
    inv.chain.editFld = -1;
    inv.recalc();
    QCOMPARE(inv.footer.box[BETVal], C(QStringLiteral("2.1"))); // 2 % of the duty 105.00
    QCOMPARE(inv.footer.subTot2, C(QStringLiteral("1157.1")));
    // A false cess value is planted to catch a mix-up. If the shared code alone were enough to
    // work the cess back, 30 on a duty of 105.00 would turn the rate into 28.57. The octroi edit
    // must leave it at 2.
    inv.footer.box[BETVal] = C(QStringLiteral("30")); // not typed: the octroi value is
    inv.boxKey(BOctrVal);
    QVERIFY(inv.boxChanged(BOctrVal, C(QStringLiteral("11"))));
    QCOMPARE(inv.footer.box[BETRate], C(QStringLiteral("2")));
    QCOMPARE(inv.footer.box[BOctrRate], C(QStringLiteral("0.95"))); // 11 x 100 / 1157.10
}

// The invoice and the order decide alike whether a box reruns the chain:
// the same box, edited-field code, base, remembered value and key run both
// or neither.
void TestChargesInvoice::boxRerunsAsTheOrdersDo_data() {
    // In these rows the chain runs when three things hold: the box is the edited one, the value
    // differs from the remembered one, and the base is not zero. Leaving the box sets aside the
    // last condition but not the other two.
    QTest::addColumn<int>("invoiceBox");
    QTest::addColumn<int>("orderBox");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<bool>("runs");
    // One box stands for each base: packing for the gross, add other for SubTotal II, the cess
    // rate for the duty. Each has its counterpart in the order, as the two number their boxes
    // separately.
    const int pack = BPackRate, orderPack = orders::PackRate;
    const int ao = BAOVal, orderAo = orders::AOVal;
    const int cess = BETRate, orderCess = orders::ETRate;
    QTest::newRow("typed, edited box") << pack << orderPack << true << "1000"
                                       << "-1" << false << true;
    QTest::newRow("typed, another box edited") << pack << orderPack << false << "1000"
                                               << "-1" << false << false;
    // The test types 12.5 in each row, so a remembered 12.5 means no change. The -1 elsewhere is
    // simply a value that differs from it.
    QTest::newRow("typed, value as remembered") << pack << orderPack << true << "1000"
                                                << "12.5" << false << false;
    QTest::newRow("typed, zero gross") << pack << orderPack << true << "0"
                                       << "-1" << false << false;
    // Same figures as the row before, apart from leaving, and the answer turns to true. This pair
    // pins the one difference between typing and leaving.
    QTest::newRow("left, zero gross") << pack << orderPack << true << "0"
                                      << "-1" << true << true;
    QTest::newRow("left, value as remembered") << pack << orderPack << true << "0"
                                               << "12.5" << true << false;
    QTest::newRow("left, another box edited") << pack << orderPack << false << "1000"
                                              << "-1" << true << false;
    QTest::newRow("typed on sub total II") << ao << orderAo << true << "500"
                                           << "-1" << false << true;
    QTest::newRow("typed on zero sub total II") << ao << orderAo << true << "0"
                                                << "-1" << false << false;
    QTest::newRow("typed on the duty") << cess << orderCess << true << "80"
                                       << "-1" << false << true;
    QTest::newRow("typed on zero duty") << cess << orderCess << true << "0"
                                        << "-1" << false << false;
}

void TestChargesInvoice::boxRerunsAsTheOrdersDo() {
    QFETCH(int, invoiceBox);
    QFETCH(int, orderBox);
    QFETCH(bool, edited);
    QFETCH(QString, base);
    QFETCH(QString, last);
    QFETCH(bool, leaving);
    QFETCH(bool, runs);
    const Currency value = C(QStringLiteral("12.5"));

    ChargesInvoice inv;
    const auto box = FooterBox(invoiceBox);
    // The base goes into the gross, SubTotal II and the duty alike. The box picks the one it
    // depends on, so the data needs just one base column.
    inv.footer.gross = inv.footer.subTot2 = inv.footer.excVal = C(base);
    // The invoice's code for a box comes from FooterEditCode, the order's is the box number. The
    // -2 stands for another box being edited, as it matches none of those tested.
    inv.chain.editFld = edited ? FooterEditCode(box) : -2;
    inv.chain.lastVal[box] = C(last);
    QCOMPARE(leaving ? inv.boxLeft(box, value) : inv.boxChanged(box, value), runs);
    // The value may be remembered only when the chain ran. If it were remembered after a refusal,
    // leaving the box later would see no change and skip the run that was still due.
    QCOMPARE(inv.chain.lastVal[box], runs ? value : C(last));

    orders::Footer f;
    f.gross = f.subTot2 = f.dutyVal = C(base);
    orders::ChainState st;
    st.editFld = edited ? orderBox : -2;
    st.lastVal[orderBox] = C(last);
    // The order has one function with a leaving flag where the invoice has two methods, so the
    // same row is put to both and must give the same answer.
    QCOMPARE(orders::BoxChanged(st, f, orderBox, value, leaving), runs);
    QCOMPARE(st.lastVal[orderBox], runs ? value : C(last));
}

// A box is shown with two decimals once it is left. The ran column tells whether that rounding
// changed the figure and so made the chain run a second time.
void TestChargesInvoice::leavingABoxWorksOnTheShownFigure_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ran"); // leaving ran the chain again
    QTest::addColumn<QStringList>("expect");
    // One line of 1000.00 and no other charge.
    QTest::newRow("packing rate of three decimals")
        << "packRate"
        << "2.345" << true
        << QStringList{QStringLiteral("packRate=2.35"), QStringLiteral("packVal=23.50"),
                       QStringLiteral("sub1=1023.50"), QStringLiteral("net=1024.00"),
                       QStringLiteral("round=0.50")};
    // Typed, SubTotal I is 975.385 -> 975.39; shown 24.62 it is 975.38.
    QTest::newRow("discount value of four decimals")
        << "discVal"
        << "24.6150" << true
        << QStringList{QStringLiteral("discVal=24.62"), QStringLiteral("discRate=2.46"),
                       QStringLiteral("sub1=975.38"), QStringLiteral("net=975.00"),
                       QStringLiteral("round=-0.38")};
    // 1.0050 is shown as 1.01, and the octroi on 1000 must follow it as 10.10. Left at the typed
    // rate it would be 10.05, which does not fit the rate on the screen.
    QTest::newRow("octroi rate of four decimals")
        << "octrRate"
        << "1.0050" << true
        << QStringList{QStringLiteral("octrRate=1.01"), QStringLiteral("octrVal=10.10"),
                       QStringLiteral("net=1010.00")};
    // 2.5 and 2.50 are the same figure, so leaving finds nothing new and returns false. The
    // results of the typed run stand.
    QTest::newRow("two decimals: nothing runs again")
        << "packRate"
        << "2.5" << false << QStringList{QStringLiteral("packVal=25.00"), QStringLiteral("net=1025.00")};
}

void TestChargesInvoice::leavingABoxWorksOnTheShownFigure() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, ran);
    QFETCH(QStringList, expect);
    ChargesInvoice inv;
    inv.lines = {figures(QStringLiteral("1000"), QStringLiteral("1000"))};
    inv.recalc();
    const FooterBox b = boxNames()[box];
    inv.boxKey(b);
    // The typed figure must run the chain first, which also makes it the remembered value. Leaving
    // then passes the same text, and whether it runs again depends only on the rounding.
    QVERIFY(inv.boxChanged(b, C(typed)));
    QCOMPARE(inv.boxLeft(b, C(typed)), ran);
    QCOMPARE(inv.footer.box[b], C(typed).round(2));
    for (const auto& [name, value] : pairs(expect))
        QCOMPARE(footerValue(inv.footer, name), C(value));
    // The net is what the figures shown make.
    const ChargesFooter& f = inv.footer;
    // Net less round-off is the unrounded sum, and it must equal the displayed parts added up.
    // This fails if the chain keeps a hidden unrounded value for any of the boxes.
    QCOMPARE(f.net - f.round, f.subTot2 + f.box[BSTaxVal] + f.box[BSurVal] + f.box[BTOTVal] + f.box[BAOVal] +
                                  f.box[BOctrVal] + f.box[BAdd2Val]);
}

namespace {

// Every figure of an invoice and its chain state, for comparing before and after.
QString state(const ChargesInvoice& inv) {
    // Covers the numeric line figures, the footer, the document tax and the chain's memory. Texts
    // such as the line's tax type are not in it, nor are serial and product, so a test that cares
    // about those has to check them itself.
    QStringList s;
    for (const ChargesLine& l : inv.lines)
        for (const Currency& c : {l.qty, l.rate, l.amount, l.discRate, l.discVal, l.edRate, l.edVal,
                                  l.subTotal, l.staxRate, l.staxVal, l.total})
            s << c.toString();
    const ChargesFooter& f = inv.footer;
    for (const Currency& c : f.box)
        s << c.toString();
    for (const Currency& c : {f.dutyRate, f.amount, f.gross, f.subTot1, f.excVal, f.subTot2, f.round, f.net})
        s << c.toString();
    s << QString::number(int(f.tax)) << QString::number(inv.chain.editFld)
      << QString::number(inv.chain.editBox);
    // The remembered values belong to the state: if a failed change left its figure here, typing
    // it again would count as no change.
    for (const Currency& c : inv.chain.lastVal)
        s << c.toString();
    // The separator keeps neighbouring figures apart, as 1 and 23 would otherwise read the same as
    // 12 and 3.
    return s.join(u'|');
}

} // namespace

void TestChargesInvoice::figuresBeyondTheMoneyRangeChangeNothing_data() {
    QTest::addColumn<QString>("change");
    // The text is both the name of the row and the switch the test reads, so a new case needs an
    // entry here and a branch there.
    for (const char* c : {"packing rate typed", "packing rate left", "duty rate typed", "duty rate left",
                          "document tax", "product", "line tax type"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestChargesInvoice::figuresBeyondTheMoneyRangeChangeNothing() {
    QFETCH(QString, change);
    // The figure fits the money range by itself, otherwise C() would end the run. It overflows as
    // soon as it is multiplied as a rate, so the failure comes in the middle of the work, when
    // some figures could already have changed.
    const Currency huge = C(QStringLiteral("922337203685477"));
    const TaxLookup hugeRate = [&](qint32, const Currency&, int) { return huge; };
    ChargesInvoice inv;
    inv.lines = {chained("10", "100", "5", "12.5", "4")};
    inv.footer.dutyRate = C(QStringLiteral("12.5"));
    inv.footer.box[BPackRate] = C(QStringLiteral("2"));
    inv.recalc();
    const QString before = state(inv);

    if (change == QLatin1String("packing rate typed") || change == QLatin1String("packing rate left")) {
        // The key press itself changes the edited code, and that is meant to stay. The state to
        // compare with is therefore taken after it, and this branch returns before the final check
        // against the earlier one.
        inv.boxKey(BPackRate);
        const QString afterKey = state(inv);
        if (change.endsWith(QLatin1String("typed")))
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.boxChanged(BPackRate, huge));
        else
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.boxLeft(BPackRate, huge));
        QCOMPARE(state(inv), afterKey);
        return;
    }
    if (change == QLatin1String("duty rate typed")) {
        // The footer's own calls pass the overflow on as an exception, and the caller has to catch
        // it. What they must do is put back every rate, value and remembered figure before it
        // leaves them.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.dutyRateChanged(huge));
    } else if (change == QLatin1String("duty rate left")) {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.dutyRateLeft(huge));
    } else if (change == QLatin1String("document tax")) {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, inv.chooseTax(BillTax::RST, hugeRate));
    } else {
        // Product and line tax type report the overflow as a refused result with a message, in
        // contrast to the calls above. A plain call is enough here, since an exception would fail
        // the test by itself.
        const ChargesResult r = change == QLatin1String("product")
                                    ? inv.fillProduct(1,
                                                      {2, QStringLiteral("P2"), QStringLiteral("Plate"), 5,
                                                       QString(), C(QStringLiteral("900000000000000"))},
                                                      hugeRate)
                                    : inv.commitTaxType(0, QStringLiteral("CST"), hugeRate);
        QVERIFY(!r.accepted);
        QCOMPARE(r.message, QStringLiteral("The number is too large."));
        // Index 1 would have added a second line. After the refusal that line must be gone again,
        // which the size shows.
        QCOMPARE(inv.lines.size(), 1);
        // The tax type is text and not part of state(), so it is checked here: the refused CST
        // must not stay on the line.
        QCOMPARE(inv.lines[0].taxType, QString());
    }
    QCOMPARE(state(inv), before);
}

void TestChargesInvoice::keysRefusedByBox() {
    ChargesInvoice inv;
    // Nothing to charge on: values take only Enter, the cess value nothing.
    QVERIFY(inv.boxTakesKey(BDiscRate, false));
    // With no lines the bases are zero and a value could not be turned into a rate. Rates remain
    // open, since they can be typed before there is anything to charge on. The second argument
    // tells whether the key is Enter.
    QVERIFY(!inv.boxTakesKey(BDiscVal, false));
    QVERIFY(inv.boxTakesKey(BDiscVal, true));
    QVERIFY(!inv.boxTakesKey(BOctrVal, false));
    QVERIFY(!inv.boxTakesKey(BETVal, true));
    QVERIFY(inv.boxTakesKey(BETRate, false));
    // A line of 100 and a duty of 10 % give each base a figure: gross 100.00, duty 10.00, SubTotal
    // II 110.00. The value boxes then open, the cess value among them.
    inv.lines = {figures(QStringLiteral("100"), QStringLiteral("100"))};
    inv.footer.dutyRate = C(QStringLiteral("10"));
    inv.recalc();
    QVERIFY(inv.boxTakesKey(BDiscVal, false));
    QVERIFY(inv.boxTakesKey(BOctrVal, false));
    QVERIFY(inv.boxTakesKey(BETVal, false));
    // No sales tax rate is set, so the tax is zero here. The surcharge value takes keys all the
    // same.
    QVERIFY(inv.boxTakesKey(BSurVal, false));
}

void TestChargesInvoice::cstClearsSurchargeAndTurnoverTax() {
    ChargesInvoice inv;
    inv.lines = {figures(QStringLiteral("1000"), QStringLiteral("1000")),
                 figures(QStringLiteral("500"), QStringLiteral("500"))};
    // Two different products, so the record of calls can show which line's product the document
    // tax is looked up for.
    inv.lines[0].prdId = 12;
    inv.lines[1].prdId = 13;
    inv.footer.box[BSTaxRate] = C(QStringLiteral("4"));
    inv.footer.box[BSurRate] = C(QStringLiteral("10"));
    inv.footer.box[BTOTRate] = C(QStringLiteral("1"));
    inv.recalc();
    // SubTotal II is 1500.00, the tax at 4 % is 60.00, and the surcharge 10 % of that. The
    // turnover tax is 1 % of 1500.00. Both must be there first, or clearing them would prove
    // nothing.
    QCOMPARE(inv.footer.box[BSurVal], C(QStringLiteral("6")));
    QCOMPARE(inv.footer.box[BTOTVal], C(QStringLiteral("15")));

    QList<std::tuple<qint32, Currency, int>> asked;
    // Records each call with product, base and tax id, and gives 2 every time. The number of calls
    // matters too: the document tax is asked for once and not per line.
    const TaxLookup lookup = [&](qint32 prd, const Currency& base, int id) {
        asked.append({prd, base, id});
        return C(QStringLiteral("2"));
    };
    const ChargesResult r = inv.chooseTax(BillTax::CST, lookup);
    QCOMPARE(r.message, QStringLiteral("By Selecting this option will make TOT & SurCharge zero."));
    QCOMPARE(r.title, QStringLiteral("Validation Message"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(std::get<0>(asked[0]), 12);                        // the first line's product
    QCOMPARE(std::get<1>(asked[0]), C(QStringLiteral("1500"))); // on SubTotal II
    QCOMPARE(std::get<2>(asked[0]), 3);
    QCOMPARE(inv.footer.box[BSTaxRate], C(QStringLiteral("2")));
    QCOMPARE(inv.footer.box[BSTaxVal], C(QStringLiteral("30")));
    for (FooterBox b : {BSurRate, BSurVal, BTOTRate, BTOTVal})
        QCOMPARE(inv.footer.box[b], Currency());
    // 1500.00 plus 30.00 of tax. The earlier 6.00 and 15.00 are out of the net, so the boxes were
    // cleared before the chain ran.
    QCOMPARE(inv.footer.net, C(QStringLiteral("1530")));
    // Under CST the four boxes refuse Enter as well, which an ordinary value box without a base
    // still takes.
    for (FooterBox b : {BSurRate, BSurVal, BTOTRate, BTOTVal}) {
        QVERIFY(!inv.boxTakesKey(b, false));
        QVERIFY(!inv.boxTakesKey(b, true));
    }

    // VAT is looked up under the sales tax's id 2 and leaves the other rates alone.
    inv.footer.box[BSurRate] = C(QStringLiteral("10"));
    asked.clear();
    // The surcharge rate of 10 was put in by hand after CST had cleared it. Under VAT it is kept
    // and worked out on the new tax of 30.00, which gives 3.00.
    QVERIFY(inv.chooseTax(BillTax::VAT, lookup).message.isEmpty());
    QCOMPARE(std::get<2>(asked[0]), 2);
    QCOMPARE(inv.footer.box[BSurVal], C(QStringLiteral("3")));
    QVERIFY(inv.boxTakesKey(BSurRate, false));

    // While a source's rates are copied the choice does nothing else.
    inv.fillingLink = true;
    asked.clear();
    // CST would normally ask for a rate, give the message and clear the surcharge. With
    // fillingLink set none of this may happen, because it would overwrite the rates being copied.
    // The surcharge rate of 10 is the proof.
    QVERIFY(inv.chooseTax(BillTax::CST, lookup).message.isEmpty());
    QVERIFY(asked.isEmpty());
    QCOMPARE(inv.footer.box[BSurRate], C(QStringLiteral("10")));
}

void TestChargesInvoice::dutyRateWaitsForGross() {
    ChargesInvoice inv;
    // Without lines there is no gross, so the duty value stays nil. The rate itself must not be
    // lost, and leaving the box stores it for the lines still to come.
    inv.dutyRateChanged(C(QStringLiteral("16")));
    QCOMPARE(inv.footer.excVal, Currency());
    inv.dutyRateLeft(C(QStringLiteral("16")));
    QCOMPARE(inv.footer.dutyRate, C(QStringLiteral("16")));

    // The first line is 1000.00 less 10 %, so 900.00, and the second is 50.00. They add up to the
    // 950.00 that the footer's duty is taken on.
    inv.lines = {chained("10", "100", "10"), chained("1", "50")};
    inv.recalc();
    inv.dutyRateChanged(C(QStringLiteral("12.5")));
    QCOMPARE(inv.lines[0].edRate, C(QStringLiteral("12.5")));
    QCOMPARE(inv.lines[0].edVal, C(QStringLiteral("112.5"))); // on 900.00
    QCOMPARE(inv.lines[1].edVal, C(QStringLiteral("6.25")));
    // The footer's duty is the rate on SubTotal I (950.00), not the lines' sum.
    QCOMPARE(inv.footer.excVal, C(QStringLiteral("118.75")));
    // Leaving rounds the rate to 12.35 first and then works with it. The unrounded 12.345 would
    // give 6.17 on the second line and 117.28 in the footer, so the figures below show which rate
    // was used.
    inv.dutyRateLeft(C(QStringLiteral("12.345")));
    QCOMPARE(inv.footer.dutyRate, C(QStringLiteral("12.35")));
    QCOMPARE(inv.lines[1].edVal, C(QStringLiteral("6.18")));  // 6.175
    QCOMPARE(inv.footer.excVal, C(QStringLiteral("117.33"))); // 117.3250
}

namespace {

// An invoice that passes the strict checks as it stands. Each faulty case removes one thing from
// it, so a new strict check needs its field filled in here too, or other rows will stop on it
// first.
ChargesInvoice completeInvoice() {
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.actId = 31;
    h.docNo = 4;
    h.docDate = QDate(2026, 5, 5);
    h.billDate = QDate(2026, 5, 2);
    h.grnNo = QStringLiteral("GRN/4");
    h.orderNo = QStringLiteral("PO/1");
    h.jobName = QStringLiteral("JW");
    h.color = QStringLiteral("Grey");
    h.lrNo = QStringLiteral("LR 9");
    h.chapterHead = QStringLiteral("7318");
    h.vehicleNo = QStringLiteral("MH15 1");
    h.exGoodId = 2;
    h.narration = QStringLiteral("bolts");
    // Thirty days after the document date, so the due date check passes until a row moves it.
    inv.dueDate = QDate(2026, 6, 4);
    ChargesLine l = chained("10", "10");
    l.nos = Currency(10);
    l.packId = 1;
    // Both lines are copies with serial 1, hence the renumbering of the second. Two lines are
    // needed so that a fault on the second can show whether the reported row is right.
    inv.lines = {l, l};
    inv.lines[1].srNo = 2;
    inv.dutyRateChanged(Currency(0));
    inv.recalc();
    // Given once the lines stand, so the rate reaches both of them: 10 % of 100.00 is 10.00 of
    // duty each, and 20.00 in the footer.
    inv.dutyRateChanged(C(QStringLiteral("10")));
    return inv;
}

} // namespace

// The focus column holds the name of the control that should get the cursor, and row the index of
// the line at fault, counted from zero, or -1 if the fault is not on a line. Strict turns on the
// checks for delivery, transport and packing details.
void TestChargesInvoice::checksBeforeSave_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("row");

    // The base invoice itself must pass with strict on. Without this row a failure further down
    // could come from the base and not from the fault put in.
    QTest::newRow("complete") << "" << true << ""
                              << "" << -1;
    QTest::newRow("no party") << "party" << false << "Please select the Account."
                              << "TxtParty" << -1;
    QTest::newRow("no number") << "number" << false << "Please enter the document number."
                               << "TxtDocNo" << -1;
    QTest::newRow("strict: GRN") << "grn" << true << "Enter DC No."
                                 << "TxtGRNNo" << -1;
    // The same fault as the row above with strict off, which must pass. The pair shows that the
    // check belongs to the strict set.
    QTest::newRow("relaxed: GRN") << "grn" << false << ""
                                  << "" << -1;
    QTest::newRow("strict: order") << "order" << true << "Enter Order No."
                                   << "TxtOrderNo" << -1;
    QTest::newRow("strict: LR") << "lr" << true << "Enter LR No."
                                << "txtLRNo" << -1;
    QTest::newRow("strict: vehicle") << "vehicle" << true << "Enter Vehicle No."
                                     << "txtVehNo" << -1;
    // Three faults at once, and the duty rate has to be the one reported. The row fixes the order
    // of the checks, since just the first failure is returned.
    QTest::newRow("strict: duty rate before goods and remark")
        << "duty+goods+remark" << true << "Enter Excise Duty Rate."
        << "txtDutyRate" << -1;
    QTest::newRow("strict: goods") << "goods" << true << "Select Excisable Goods."
                                   << "CboExGood" << -1;
    QTest::newRow("strict: remark") << "remark" << true << "Enter document remark."
                                    << "txtRmk" << -1;
    QTest::newRow("no line") << "lines" << false << "Please select at least one product."
                             << "Fg" << -1;
    QTest::newRow("strict: packing nos of line 2") << "nos" << true << "Enter Packing Nos."
                                                   << "Fg" << 1;
    QTest::newRow("strict: packing method") << "pack" << true << "Enter Packing Method."
                                            << "Fg" << 1;
    QTest::newRow("relaxed: packing method") << "pack" << false << ""
                                             << "" << -1;
    // Runs with strict off: a line total of zero stops any save.
    QTest::newRow("line total zero") << "total" << false << "Total Amount can not be zero."
                                     << "Fg" << 1;
    QTest::newRow("due date before the date")
        << "due" << false << "The due date should be greather than or equal to document date"
        << "DTPDueDate" << -1;
    // The same day is allowed. Together with the row before, one day earlier, it fixes the limit
    // exactly.
    QTest::newRow("due date on the date") << "due=date" << false << ""
                                          << "" << -1;
}

void TestChargesInvoice::checksBeforeSave() {
    QFETCH(QString, fault);
    QFETCH(bool, strict);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(int, row);

    ChargesInvoice inv = completeInvoice();
    // A row may name several faults joined by a plus sign. Skipping empty parts makes the empty
    // text of the complete row give no pass through the loop at all.
    for (const QString& f : fault.split(u'+', Qt::SkipEmptyParts)) {
        if (f == QLatin1String("party")) inv.header.actId = 0;
        if (f == QLatin1String("number")) inv.header.docNo = 0;
        // Blanks alone must count as missing. The order and LR numbers are emptied instead, so
        // both forms are covered.
        if (f == QLatin1String("grn")) inv.header.grnNo = QStringLiteral("  ");
        if (f == QLatin1String("order")) inv.header.orderNo.clear();
        if (f == QLatin1String("lr")) inv.header.lrNo.clear();
        if (f == QLatin1String("vehicle")) inv.header.vehicleNo.clear();
        // Goes through the invoice's own call, so the lines' duty rates change with the footer's
        // and the invoice stays consistent.
        if (f == QLatin1String("duty")) inv.dutyRateChanged(Currency(0));
        if (f == QLatin1String("goods")) inv.header.exGoodId = 0;
        if (f == QLatin1String("remark")) inv.header.narration = QStringLiteral(" ");
        // The comma puts both calls under the one condition. Without the recalc the footer would
        // still show the totals of the lines just removed.
        if (f == QLatin1String("lines")) inv.lines.clear(), inv.recalc();
        if (f == QLatin1String("nos")) inv.lines[1].nos = Currency();
        if (f == QLatin1String("pack")) inv.lines[1].packId = 0;
        // Set directly and without recalc, so the total is zero while the amount is still 100.00.
        // The check must look at the line's total itself.
        if (f == QLatin1String("total")) inv.lines[1].total = Currency();
        if (f == QLatin1String("due")) inv.dueDate = inv.header.docDate.addDays(-1);
        if (f == QLatin1String("due=date")) inv.dueDate = inv.header.docDate;
    }
    // The document date of 5 May 2026 lies inside this year, so no date is moved here and the rows
    // test just their own fault.
    const ChargesCheck c = inv.checkBeforeSave(QDate(2026, 4, 1), QDate(2027, 3, 31), strict);
    QCOMPARE(c.ok, message.isEmpty());
    QCOMPARE(c.message, message);
    QCOMPARE(c.focus, focus);
    QCOMPARE(c.row, row);
}

void TestChargesInvoice::receiptDateMovedIntoTheYearOnly() {
    ChargesInvoice inv = completeInvoice();
    inv.header.docDate = QDate(2027, 4, 3);
    inv.header.billDate = QDate(2027, 4, 1);
    inv.dueDate = QDate(2027, 4, 3);
    // The date is three days past the end of the year. The check still succeeds, and gives the
    // date to use and a notice for the user. It leaves the invoice alone, so the caller has to put
    // the returned date in before saving.
    ChargesCheck c = inv.checkBeforeSave(QDate(2026, 4, 1), QDate(2027, 3, 31), false);
    QVERIFY(c.ok);
    QCOMPARE(c.docDate, QDate(2027, 3, 31));
    QCOMPARE(c.notice,
             QStringLiteral("Date is after the selected financial year. 31-03-2027 will be assigned."));
    // The party's bill date is not the check's to change, nor is anything in the model.
    QCOMPARE(inv.header.billDate, QDate(2027, 4, 1));
    QCOMPARE(inv.header.docDate, QDate(2027, 4, 3));

    inv.header.docDate = QDate(2026, 3, 30);
    // A missing party is added to a date before the year. The check must fail, but its result
    // still has to carry the moved date and the notice, so the date is settled before the first
    // check that can return.
    inv.header.actId = 0;
    c = inv.checkBeforeSave(QDate(2026, 4, 1), QDate(2027, 3, 31), false);
    QVERIFY(!c.ok);
    QCOMPARE(c.docDate, QDate(2026, 4, 1));
    QVERIFY(
        c.notice.startsWith(QStringLiteral("Date is ealier than the selected financial year. 01-04-2026")));
    QCOMPARE(inv.header.docDate, QDate(2026, 3, 30));

    // The due date is compared with the date the save will use.
    inv.header.actId = 31;
    inv.header.docDate = QDate(2027, 5, 1);
    inv.dueDate = QDate(2027, 4, 30);
    // The due date is one day before the typed date but after 31 March 2027, which the typed date
    // becomes. Comparing with the typed date would refuse this invoice.
    QVERIFY(inv.checkBeforeSave(QDate(2026, 4, 1), QDate(2027, 3, 31), false).ok);
}

void TestChargesInvoice::saveFormCarriesTheShownFigures() {
    ChargesInvoice inv = completeInvoice();
    inv.lines[0].taxType = QStringLiteral("LST");
    inv.lines[0].ext3Rest = QStringLiteral("X9");
    inv.footer.box[BOctrRate] = C(QStringLiteral("3"));
    inv.footer.box[BAORate] = C(QStringLiteral("1"));
    inv.footer.box[BLORate] = C(QStringLiteral("2"));
    inv.chooseTax(BillTax::RST, [](qint32, const Currency&, int) { return C(QStringLiteral("4")); });
    const InvoiceDoc d = inv.toDoc();
    QCOMPARE(d.header.purActId, kChargesPurActId);
    // Choosing RST is saved as type 4. The number goes into the saved document, so a change in how
    // it is made would alter what existing documents mean.
    QCOMPARE(d.header.staxType, 4);
    QCOMPARE(d.lines.size(), 2);
    QCOMPARE(d.lines[0].taxType, QStringLiteral("LST"));
    QCOMPARE(d.lines[0].ext3Rest, QStringLiteral("X9"));
    // The line's duty goes into fields with other names: edRate becomes exRate and edVal becomes
    // duty. Both are 10.00 here, as the duty is 10 % of 100.00.
    QCOMPARE(d.lines[0].exRate, C(QStringLiteral("10")));
    QCOMPARE(d.lines[0].duty, C(QStringLiteral("10")));
    QCOMPARE(d.lines[0].amount, C(QStringLiteral("100")));
    QCOMPARE(d.charges.excRate, C(QStringLiteral("10")));
    QCOMPARE(d.charges.excVal, inv.footer.excVal);
    // Compared with the invoice's own boxes and not with worked figures, because the question is
    // whether each value lands in the right field. How the values come about is tested above.
    QCOMPARE(d.charges.octrVal, inv.footer.box[BOctrVal]);
    QCOMPARE(d.footer.addOthVal, inv.footer.box[BAOVal]);
    // 2 % of the gross of 200.00. A worked figure here also proves that the chain ran on the rates
    // set by hand.
    QCOMPARE(d.footer.lessOthVal, C(QStringLiteral("4")));
    QCOMPARE(d.footer.net, inv.footer.net);
    QCOMPARE(d.footer.round, inv.footer.round);
}

// A core application without a window is enough, as the model classes are used directly and the
// control names in the checks are plain text.
QTEST_GUILESS_MAIN(TestChargesInvoice)
#include "tst_chargesinvoice.moc"
