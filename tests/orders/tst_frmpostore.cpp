// The order with taxes per line entered through its entry state and saved to
// the year file: per-line cess, packing and remark, the header's education
// tax, the link offer with the net, links taken, numbering and rollback.

#include "Figures.h"
#include "Prompts.h"
#include "Session.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "orders/LineTaxEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "platform/db/ReadFailed.h"

#include <QTest>

using namespace orders;
using Globals::cnMaster;
using Globals::cnYear;
using namespace testsupport;

namespace {

const OrderContext kCtx{1, 2, 1, 0};
const LnkMdl::OfferKey kRequisition{
    1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1, QDate(2026, 4, 6), 31};

// The sample's masters, whose tax lookups can be made to fail as a damaged
// read does (its box already shown).
struct Masters : DbOrderLookups {
    Masters() : DbOrderLookups(cnMaster, 1) {}
    bool taxFails = false;
    Currency prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) override {
        if (taxFails) throw db::ReadFailed{};
        return DbOrderLookups::prdTax(prdId, date, base, taxId);
    }
};

struct Order {
    Masters masters;
    LineTaxEntry entry{masters};
    OrderHeader header;

    Order() {
        header.docPref = QStringLiteral("T/");
        header.docNo = 1;
        header.docDate = QDate(2026, 5, 4);
        header.effDate = QDate(2026, 5, 10);
        header.actId = 32;
        header.ordType = QStringLiteral("SC");
        header.jobWork = QStringLiteral("JW-7");
        header.color = QStringLiteral("Grey");
        header.remarks = QStringLiteral("Per-line taxes");
        entry.docDate = header.docDate;
        entry.actId = header.actId;
        entry.dutyFollows = true;
        entry.newDocument();
        entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
    }
    // Cells committed as the grid does; every one must be accepted.
    void set(int row, int col, const QString& text) {
        const CellResult r = entry.commitText(row, col, text);
        QVERIFY2(r.accepted, qPrintable(QStringLiteral("col %1: %2").arg(col).arg(r.message)));
    }
    int add(const QString& code) {
        const int row = entry.entryRow();
        set(row, linetax::ColCode, code);
        return row;
    }
    SaveResult save(bool isNew = true, qint32 step = 0) {
        SaveRequest r;
        r.doc = entry.document(header);
        r.perLineTax = true;
        r.isNew = isNew;
        r.agQDefId = step;
        return SaveOrder(cnYear, cnMaster, kCtx, r);
    }
};

} // namespace

class TestPoStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void savedAndReadBack();
    void typedPercentIsStoredAsItsCellShowsIt_data();
    void typedPercentIsStoredAsItsCellShowsIt();
    void openQuantityOrder();
    void chargesLayoutOrderKeepsItsCharges();
    void numberTakenByACancelledOrder();
    void linkedOrderAndRecheck();
    void failedSaveRollsBack();
    void dutySetting_data();
    void dutySetting();
    void productRateByHowItIsNamed_data();
    void productRateByHowItIsNamed();
    void dutyPercentByHowItIsNamed_data();
    void dutyPercentByHowItIsNamed();
    void productFillByPath_data();
    void productFillByPath();
    void eduTaxFollowsTheFirstLinesProduct_data();
    void eduTaxFollowsTheFirstLinesProduct();
    void eduTaxFollowsTheFirstLineLeftAfterADelete_data();
    void eduTaxFollowsTheFirstLineLeftAfterADelete();

private:
    std::unique_ptr<testsupport::SampleSession> m_session;
};

void TestPoStore::init() {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
}

void TestPoStore::cleanup() {
    m_session.reset();
}

// EN8 bright bar 32 mm, purchase 67, sale 80.4, for vendor 32 (no rate of
// its own): a name left with Tab gives the purchase rate, Enter on a name or
// a code the sale rate; a name left with Tab on an open-quantity order
// takes the purchase rate too, which the line keeps for later.
void TestPoStore::productRateByHowItIsNamed_data() {
    QTest::addColumn<int>("how"); // 0 code, 1 name with Enter, 2 name left
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("rate");
    QTest::newRow("code") << 0 << false << "80.40";
    QTest::newRow("name, Enter") << 1 << false << "80.40";
    QTest::newRow("name, left") << 2 << false << "67.00";
    QTest::newRow("name, left, open quantity") << 2 << true << "67.00";
}

void TestPoStore::productRateByHowItIsNamed() {
    QFETCH(int, how);
    QFETCH(bool, open);
    QFETCH(QString, rate);
    Order o;
    if (open) QVERIFY(o.entry.setOpenQuantity(true).accepted);
    const CellResult r =
        how == 0 ? o.entry.commitText(0, linetax::ColCode, QStringLiteral("rm-en8-32"))
                 : o.entry.commitProductName(0, QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"), how == 1);
    QVERIFY(r.accepted);
    QCOMPARE(o.entry.rows[0].prdCode.toUpper(), QStringLiteral("RM-EN8-32"));
    QCOMPARE(Fmt(o.entry.rows[0].rate), rate);
    if (!open) QCOMPARE(Fmt(o.entry.rows[0].amount), rate);
    // The next product, by code, takes the sale rate again; an open-quantity
    // line keeps its own (none on a new line).
    QVERIFY(o.entry.commitText(1, linetax::ColCode, QStringLiteral("RM-EN8-32")).accepted);
    QCOMPARE(Fmt(o.entry.rows[1].rate), open ? QStringLiteral("0.00") : QStringLiteral("80.40"));
}

// The excise percent of EN8 bright bar is 12.50: a name left with Tab looks
// it up; Enter on a name and a code keep what the line holds (nothing on a
// new line, the typed 7 on a line whose product is replaced). An
// open-quantity line looks it up on every path.
void TestPoStore::dutyPercentByHowItIsNamed_data() {
    QTest::addColumn<int>("how"); // 0 code, 1 name with Enter, 2 name left
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("newLine");
    QTest::addColumn<QString>("replaced");
    QTest::newRow("code") << 0 << false << "0.00"
                          << "7.00";
    QTest::newRow("name, Enter") << 1 << false << "0.00"
                                 << "7.00";
    QTest::newRow("name, left") << 2 << false << "12.50"
                                << "12.50";
    QTest::newRow("code, open quantity") << 0 << true << "12.50"
                                         << "12.50";
}

void TestPoStore::dutyPercentByHowItIsNamed() {
    QFETCH(int, how);
    QFETCH(bool, open);
    QFETCH(QString, newLine);
    QFETCH(QString, replaced);
    Order o;
    if (open) QVERIFY(o.entry.setOpenQuantity(true).accepted);
    auto name = [&](int row) {
        return how == 0
                   ? o.entry.commitText(row, linetax::ColCode, QStringLiteral("rm-en8-32"))
                   : o.entry.commitProductName(row, QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"), how == 1);
    };
    QVERIFY(name(0).accepted);
    QCOMPARE(Fmt(o.entry.rows[0].edRate), newLine);
    if (!open)
        QCOMPARE(Fmt(o.entry.rows[0].edVal), Fmt(PercentOf(o.entry.rows[0].amount, o.entry.rows[0].edRate)));

    // A line holding another product and a typed percent.
    const int r = o.add(QStringLiteral("BR-6205"));
    if (!open)
        o.set(r, linetax::ColEDRate, QStringLiteral("7"));
    else
        o.entry.rows[r].edRate = Currency(7);
    QVERIFY(name(r).accepted);
    QCOMPARE(o.entry.rows[r].prdCode.toUpper(), QStringLiteral("RM-EN8-32"));
    QCOMPARE(Fmt(o.entry.rows[r].edRate), replaced);
}

// What a product fills in by how it was given, on a new line and on a line
// that held another product with rate 99, E.D.% 7 and Edu Cess % 3 of its
// own. EN8 bright bar 32 mm for vendor 32: sale rate 80.40, purchase rate
// 67.00, E.D.% 12.50, Edu Cess % 2.00, LST 5.00. "Kept" cells keep what the
// line held: the code path keeps the excise (fixed quantity) and the cess
// percent; Enter on a name the excise percent (fixed quantity); on an
// open-quantity order Enter and the code keep the rate.
void TestPoStore::productFillByPath_data() {
    QTest::addColumn<int>("how"); // 0 code, 1 name with Enter, 2 name left with Tab
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("newLine");  // rate, E.D.%, Edu Cess %
    QTest::addColumn<QStringList>("replaced"); // rate, E.D.%, Edu Cess %, ED Val, Edu Cess Val, STax Val
    auto l = [](std::initializer_list<const char*> v) {
        QStringList out;
        for (const char* s : v)
            out << QString::fromLatin1(s);
        return out;
    };
    QTest::newRow("code") << 0 << false << l({"80.40", "0.00", "0.00"})
                          << l({"80.40", "7.00", "3.00", "5.63", "0.17", "4.30"});
    QTest::newRow("name, Enter") << 1 << false << l({"80.40", "0.00", "2.00"})
                                 << l({"80.40", "7.00", "2.00", "5.63", "0.11", "4.30"});
    QTest::newRow("name, Tab") << 2 << false << l({"67.00", "12.50", "2.00"})
                               << l({"67.00", "12.50", "2.00", "8.38", "0.17", "3.77"});
    QTest::newRow("code, open quantity")
        << 0 << true << l({"0.00", "12.50", "0.00"}) << l({"99.00", "12.50", "3.00", "0.00", "", "0.00"});
    QTest::newRow("name, Enter, open quantity")
        << 1 << true << l({"0.00", "12.50", "2.00"}) << l({"99.00", "12.50", "2.00", "0.00", "", "0.00"});
    QTest::newRow("name, Tab, open quantity")
        << 2 << true << l({"67.00", "12.50", "2.00"}) << l({"67.00", "12.50", "2.00", "0.00", "", "0.00"});
}

void TestPoStore::productFillByPath() {
    QFETCH(int, how);
    QFETCH(bool, open);
    QFETCH(QStringList, newLine);
    QFETCH(QStringList, replaced);
    Order o;
    if (open) QVERIFY(o.entry.setOpenQuantity(true).accepted);
    auto name = [&](int row) {
        return how == 0
                   ? o.entry.commitText(row, linetax::ColCode, QStringLiteral("rm-en8-32"))
                   : o.entry.commitProductName(row, QStringLiteral(" en8 bright bar 32 mm dia"), how == 1);
    };
    auto check = [&](int row, const QStringList& want) {
        const OrderLine& l = o.entry.rows[row];
        QCOMPARE(l.prdCode.toUpper(), QStringLiteral("RM-EN8-32"));
        QCOMPARE(l.qtyText(), open ? QStringLiteral("Open") : QStringLiteral("1"));
        QCOMPARE(l.taxType, QStringLiteral("LST"));
        QCOMPARE(Fmt(l.staxRate), QStringLiteral("5.00"));
        QCOMPARE(Fmt(l.rate), want[0]);
        QCOMPARE(Fmt(l.amount), open ? QStringLiteral("0.00") : want[0]);
        QCOMPARE(Fmt(l.edRate), want[1]);
        QCOMPARE(Fmt(l.cessRate), want[2]);
    };
    QVERIFY(name(0).accepted);
    check(0, newLine);
    if (QTest::currentTestFailed()) return;

    const int r = o.add(QStringLiteral("BR-6205"));
    o.entry.rows[r].rate = Currency(99);
    o.entry.rows[r].edRate = Currency(7);
    o.entry.rows[r].cessRate = Currency(3);
    QVERIFY(name(r).accepted);
    check(r, replaced);
    if (QTest::currentTestFailed()) return;
    const OrderLine& l = o.entry.rows[r];
    QCOMPARE(Fmt(l.edVal), replaced[3]);
    if (!replaced[4].isEmpty()) QCOMPARE(Fmt(l.cessVal), replaced[4]);
    QCOMPARE(Fmt(l.staxVal), replaced[5]);
    QCOMPARE(o.entry.entryRow(), 2);

    // What the order saves is what the line shows.
    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    db::Recordset d = cnYear.query(
        QStringLiteral("SELECT Rate, ExRate FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 2"), {s.spOrdId});
    QVERIFY(!d.eof());
    QCOMPARE(Fmt(Currency::fromDouble(d[0].toDouble())), replaced[0]);
    QCOMPARE(Fmt(Currency::fromDouble(d[1].toDouble())), replaced[2]);
}

// The order's education-tax rate is the education cess of the product on
// line 1, however a line is named: never the empty entry row's (none), nor
// the product just named on a later line. BR-6205 carries 3 %, BR-6308 5 %.
// Its value is taken at once: a name left with Tab looks BR-6205's excise up
// (12.5 % of the purchase rate 145.00, 18.13), and 3 % of it is 0.54; the
// other ways keep the new line's excise percent, none.
void TestPoStore::eduTaxFollowsTheFirstLinesProduct_data() {
    QTest::addColumn<int>("how"); // 0 code, 1 name with Enter, 2 name left with Tab
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("value"); // after the first line
    QTest::newRow("code") << 0 << false << "0.00";
    QTest::newRow("name, Enter") << 1 << false << "0.00";
    QTest::newRow("name, Tab") << 2 << false << "0.54";
    QTest::newRow("name, Tab, open quantity") << 2 << true << "0.00";
}

void TestPoStore::eduTaxFollowsTheFirstLinesProduct() {
    QFETCH(int, how);
    QFETCH(bool, open);
    QFETCH(QString, value);
    cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                       "VALUES (1, 9, 7, '2026-04-01', 3, 0), (1, 10, 7, '2026-04-01', 5, 0)"));
    Order o;
    if (open) QVERIFY(o.entry.setOpenQuantity(true).accepted);
    auto name = [&](const char* code, const char* productName) {
        const int row = o.entry.entryRow();
        const CellResult r = how == 0
                                 ? o.entry.commitText(row, linetax::ColCode, QString::fromLatin1(code))
                                 : o.entry.commitProductName(row, QString::fromLatin1(productName), how == 1);
        QVERIFY2(r.accepted, qPrintable(r.message));
    };
    name("BR-6205", "BALL BEARING 6205 ZZ");
    QCOMPARE(Fmt(o.entry.eduTax.rate), QStringLiteral("3.00"));
    QCOMPARE(Fmt(o.entry.eduTax.value), value);
    const int second = o.entry.entryRow();
    name("BR-6308", "BALL BEARING 6308 2RS");
    QCOMPARE(o.entry.entryRow(), second + 1);
    QCOMPARE(Fmt(o.entry.eduTax.rate), QStringLiteral("3.00"));
    if (!open) {
        // 3 % of the duty total: 16 % of line 1's 100.00.
        o.set(0, linetax::ColRate, QStringLiteral("100"));
        o.set(0, linetax::ColEDRate, QStringLiteral("16"));
        o.set(second, linetax::ColEDRate, QStringLiteral("0"));
        QCOMPARE(Fmt(o.entry.eduTax.value), QStringLiteral("0.48"));
    }

    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    QCOMPARE(one(QStringLiteral("SELECT printf('%.2f|%.2f', ETRate, ETVal) FROM SPOrd WHERE SPOrdId = ?"),
                 {s.spOrdId})
                 .toString(),
             open ? QStringLiteral("3.00|0.00") : QStringLiteral("3.00|0.48"));
}

// A line taken out of the order, by Delete, by its code emptied or by its
// name emptied: the order's education tax is the one of the line now first,
// as after a line is named, and none once no line is left. When the rate
// cannot be read the line stays, and the grid with it.
//   line 1 BR-6205 (cess 3 %): 100.00, excise 16 % 16.00
//   line 2 BR-6308 (cess 5 %): 200.00, excise 10 % 20.00
void TestPoStore::eduTaxFollowsTheFirstLineLeftAfterADelete_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("deleted"); // the line taken out
    // 0 Delete, 1 code emptied, 2 name emptied, read fails on 3 Delete, 4 the name list left empty
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("stored"); // the rate of an order shown again, none for a new one
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("note");
    const QString threeToFive =
        QStringLiteral("The product now on line 1 sets the rates: education cess 3.00 to 5.00.");
    const QString noneLeft = QStringLiteral("No line is left: education cess 3.00 to 0.00.");
    QTest::newRow("line 1 deleted") << 2 << 0 << 0 << QString() << "5.00"
                                    << "1.00" << threeToFive;
    QTest::newRow("line 1's code emptied") << 2 << 0 << 1 << QString() << "5.00"
                                           << "1.00" << threeToFive;
    QTest::newRow("line 1's name emptied") << 2 << 0 << 2 << QString() << "5.00"
                                           << "1.00" << threeToFive;
    QTest::newRow("line 2 deleted") << 2 << 1 << 0 << QString() << "3.00"
                                    << "0.48" << QString();
    QTest::newRow("the only line deleted") << 1 << 0 << 0 << QString() << "0.00"
                                           << "0.00" << noneLeft;
    QTest::newRow("the only line's code emptied") << 1 << 0 << 1 << QString() << "0.00"
                                                  << "0.00" << noneLeft;
    // Stored with 4 %: a line below line 1 taken out leaves it, 16.00 x 4 % 0.64.
    for (int how : {0, 1, 2})
        QTest::newRow(qPrintable(QStringLiteral("stored rate, line 2 taken out (%1)").arg(how)))
            << 2 << 1 << how << "4"
            << "4.00"
            << "0.64" << QString();
    QTest::newRow("stored rate, line 1 deleted")
        << 2 << 0 << 0 << "4"
        << "5.00"
        << "1.00" << QStringLiteral("The product now on line 1 sets the rates: education cess 4.00 to 5.00.");
    QTest::newRow("stored as the product now first has it, line 1 deleted") << 2 << 0 << 0 << "5"
                                                                            << "5.00"
                                                                            << "1.00" << QString();
    QTest::newRow("line 1 deleted, its rate unread") << 2 << 0 << 3 << QString() << "3.00"
                                                     << "1.08" << QString();
    QTest::newRow("line 1's name list left empty, its rate unread") << 2 << 0 << 4 << QString() << "3.00"
                                                                    << "1.08" << QString();
}

void TestPoStore::eduTaxFollowsTheFirstLineLeftAfterADelete() {
    QFETCH(int, lines);
    QFETCH(int, deleted);
    QFETCH(int, how);
    QFETCH(QString, stored);
    QFETCH(QString, rate);
    QFETCH(QString, value);
    QFETCH(QString, note);
    cnMaster.execute(
        QStringLiteral("INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                       "VALUES (1, 9, 7, '2026-04-01', 3, 0), (1, 10, 7, '2026-04-01', 5, 0)"));
    Order typing;
    const struct {
        const char *code, *rate, *excise;
    } typed[] = {{"BR-6205", "100", "16"}, {"BR-6308", "200", "10"}};
    for (int i = 0; i < lines; ++i) {
        const int row = typing.add(QString::fromLatin1(typed[i].code));
        typing.set(row, linetax::ColRate, QString::fromLatin1(typed[i].rate));
        typing.set(row, linetax::ColEDRate, QString::fromLatin1(typed[i].excise));
    }
    QCOMPARE(Fmt(typing.entry.eduTax.rate), QStringLiteral("3.00"));
    // An order shown again with the rate it was stored with.
    Order shown;
    if (!stored.isEmpty()) {
        OrderDoc doc = typing.entry.document(typing.header);
        doc.footer.box[ETRate] = Num(stored);
        doc.footer.box[ETVal] = PercentOf(typing.entry.totals.duty, Num(stored));
        shown.entry.showDocument(doc);
        QCOMPARE(Fmt(shown.entry.eduTax.rate), Fmt(Num(stored)));
    }
    Order& o = stored.isEmpty() ? typing : shown;

    CellResult r;
    if (how == 0) {
        r = o.entry.deleteRow(deleted);
    } else if (how == 1) {
        r = o.entry.commitText(deleted, linetax::ColCode, QString());
        QVERIFY(r.accepted);
    } else if (how == 2) {
        r = o.entry.commitProductName(deleted, QString(), false);
        QVERIFY(r.accepted);
    } else {
        o.masters.taxFails = true;
        if (how == 3)
            QVERIFY_THROWS_EXCEPTION(db::ReadFailed, o.entry.deleteRow(deleted));
        else
            QVERIFY_THROWS_EXCEPTION(db::ReadFailed, o.entry.clearProduct(deleted));
        QVERIFY(o.entry.rows[deleted].hasProduct());
        QCOMPARE(o.entry.rows[deleted].prdCode, QString::fromLatin1(typed[deleted].code));
    }
    QCOMPARE(r.note, note);
    QCOMPARE(o.entry.entryRow(), how >= 3 ? lines : lines - 1);
    QCOMPARE(Fmt(o.entry.eduTax.rate), rate);
    QCOMPARE(Fmt(o.entry.eduTax.value), value);
    const OrderDoc doc = o.entry.document(o.header);
    QCOMPARE(Fmt(doc.footer.box[ETRate]), rate);
    QCOMPARE(Fmt(doc.footer.box[ETVal]), value);
}

void TestPoStore::typedPercentIsStoredAsItsCellShowsIt_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("rateColumn");
    QTest::addColumn<QString>("valueColumn");
    QTest::newRow("discount percent") << int(linetax::ColDiscRate) << "Disc1Rate"
                                      << "Disc1Val";
    QTest::newRow("duty percent") << int(linetax::ColEDRate) << "EDRate"
                                  << "EDVal";
}

// A percent typed with three places on 10 x 100.00 works its value out as
// typed (123.45) and is stored with two places, as its cell shows it.
void TestPoStore::typedPercentIsStoredAsItsCellShowsIt() {
    QFETCH(int, col);
    QFETCH(QString, rateColumn);
    QFETCH(QString, valueColumn);
    Order o;
    const int r = o.add(QStringLiteral("BR-6205"));
    o.set(r, linetax::ColQty, QStringLiteral("10"));
    o.set(r, linetax::ColRate, QStringLiteral("100"));
    o.set(r, linetax::ColEDRate, QStringLiteral("0"));
    o.set(r, col, QStringLiteral("12.345"));
    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT %1, %2 FROM SPOrdDet WHERE SPOrdId = ? AND SrNo = 1")
                         .arg(rateColumn, valueColumn),
                     {s.spOrdId});
    QVERIFY(!d.eof());
    QCOMPARE(d.value(0).toDouble(), 12.35);
    QCOMPARE(d.value(1).toDouble(), 123.45);
}

void TestPoStore::savedAndReadBack() {
    Order o;
    // 100 x 145.00, duty 16 %, cess 2 % of the duty, sales tax 4 % on
    // SubTotal + cess: 14500 + 2320 + 674.66 = 17494.66, cess 46.40.
    int r = o.add(QStringLiteral("br-6205 "));
    o.set(r, linetax::ColQty, QStringLiteral("100"));
    o.set(r, linetax::ColRate, QStringLiteral("145"));
    o.set(r, linetax::ColEDRate, QStringLiteral("16"));
    o.set(r, linetax::ColCessRate, QStringLiteral("2"));
    o.set(r, linetax::ColSTaxRate, QStringLiteral("4"));
    o.set(r, linetax::ColRemark, QStringLiteral("Sealed both sides"));
    // 10 x 410.00 less 5 %, no duty, packing 50, CST 2 %: 3895 + 50 + 78.90.
    r = o.add(QStringLiteral("BR-6308"));
    o.set(r, linetax::ColQty, QStringLiteral("10"));
    o.set(r, linetax::ColRate, QStringLiteral("410"));
    o.set(r, linetax::ColDiscRate, QStringLiteral("5"));
    o.set(r, linetax::ColEDRate, QStringLiteral("0"));
    o.set(r, linetax::ColCessRate, QStringLiteral("0"));
    o.set(r, linetax::ColPack, QStringLiteral("50"));
    o.entry.commitTaxType(r, QStringLiteral("CST"));
    o.set(r, linetax::ColSTaxRate, QStringLiteral("2"));
    QCOMPARE(o.entry.entryRow(), 2);
    QCOMPARE(Fmt(o.entry.rows[0].total), QStringLiteral("17494.66"));
    QCOMPARE(Fmt(o.entry.rows[1].total), QStringLiteral("4023.90"));
    QCOMPARE(Fmt(o.entry.totals.net), QStringLiteral("21564.96"));
    QVERIFY(o.entry.commitTerm(0, QStringLiteral("payment"), true).accepted);
    o.entry.commitTermValue(0, QStringLiteral("30 days"));
    o.entry.extras[2].value = QStringLiteral("21");
    const linetax::EduTax et = o.entry.eduTax;

    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    QVERIFY(!s.renumbered);

    db::Recordset h = cnYear.query(QStringLiteral("SELECT * FROM SPOrd WHERE SPOrdId = ?"), {s.spOrdId});
    QVERIFY(!h.eof());
    QCOMPARE(h["DocId"].toInt(), 2);
    QCOMPARE(h["OrdType"].toString(), QStringLiteral("2"));
    QCOMPARE(h["STaxType"].toString(), QString());
    QCOMPARE(h["SttsId"].toString(), QStringLiteral("1"));
    QCOMPARE(h["OrdIsOpen"].toString(), QStringLiteral("2"));
    QCOMPARE(h["DocAmt"].toDouble(), 0.0);
    QCOMPARE(Currency::fromDouble(h["ETRate"].toDouble()), et.rate);
    QCOMPARE(Currency::fromDouble(h["ETVal"].toDouble()), et.value);
    h = db::Recordset();

    db::Recordset d = cnYear.query(
        QStringLiteral(
            "SELECT SrNo, Qty, Rate, Disc1Rate, Disc1Val, EDRate, EDVal, ExRate, ExPUnit, PackChrgVal, "
            "STax1Rate, STax1Val, PrdExt3, RgPgNo, DRemark FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo"),
        {s.spOrdId});
    QStringList lines;
    for (; !d.eof(); d.next()) {
        QStringList f;
        for (int c = 0; c < 12; ++c)
            f << QString::number(d[c].toDouble());
        f << d[12].toString() << d[13].toString() << d[14].toString();
        lines << f.join(QLatin1Char('|'));
    }
    d = db::Recordset();
    QCOMPARE(
        lines,
        QStringList(
            {QStringLiteral("1|100|145|0|0|16|2320|2|46.4|0|4|674.66|2|Sealed both sides|Sealed both sides"),
             QStringLiteral("2|10|410|5|205|0|0|0|0|50|2|78.9|3||")}));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdTerm WHERE SPOrdId = ? AND TermVal = '30 days'"),
                   {s.spOrdId}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = ? AND SpFldDocType = '2'"),
                   {s.spOrdId}),
             4);
    // The offer carries the net amount.
    QCOMPARE(
        Currency::fromDouble(
            one(QStringLiteral("SELECT DocAmt FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {s.spOrdId})
                .toDouble()),
        C("21564.96"));
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 n JOIN LnkNew1 o ON o.LnkNew1Id = n.LnkNew1Id "
                             "WHERE o.TrnId = ? AND o.DocType = '2'"),
              {s.spOrdId}),
        2);

    // Read back and shown: the same lines, totals and net.
    const std::optional<OrderDoc> back = LoadOrder(cnYear, cnMaster, kCtx, s.spOrdId);
    QVERIFY(back);
    Order shown;
    shown.entry.showDocument(*back);
    QCOMPARE(shown.entry.entryRow(), 2);
    for (int i = 0; i < 2; ++i) {
        const OrderLine& a = o.entry.rows[i];
        const OrderLine& b = shown.entry.rows[i];
        QCOMPARE(b.prdCode.trimmed().toUpper(), a.prdCode.trimmed().toUpper());
        QCOMPARE(b.amount, a.amount);
        QCOMPARE(b.subTotal, a.subTotal);
        QCOMPARE(b.cessRate, a.cessRate);
        QCOMPARE(b.cessVal, a.cessVal);
        QCOMPARE(b.packVal, a.packVal);
        QCOMPARE(b.taxType, a.taxType);
        QCOMPARE(b.total, a.total);
        QCOMPARE(b.remark, a.remark);
    }
    QCOMPARE(shown.entry.totals.net, o.entry.totals.net);
    QCOMPARE(shown.entry.eduTax.rate, et.rate);
    QCOMPARE(shown.entry.eduTax.value, et.value);
    QCOMPARE(shown.entry.terms.size(), 2); // the term and the entry row
    QCOMPARE(shown.entry.extras[2].value, QStringLiteral("21"));
}

void TestPoStore::openQuantityOrder() {
    Order o;
    o.entry.openQty = true;
    const int r = o.add(QStringLiteral("RM-EN8-32"));
    QVERIFY(o.entry.rows[r].open);
    QCOMPARE(o.entry.rows[r].amount, Currency());
    QCOMPARE(o.entry.gridKey(r, linetax::ColQty, nullptr, nullptr), GridGate::Ignore);
    QCOMPARE(o.entry.gridKey(r, linetax::ColSTaxVal, nullptr, nullptr), GridGate::Ignore);
    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ?"), {s.spOrdId}).toDouble(), -1.0);
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {s.spOrdId}),
        0);
    Order shown;
    shown.entry.showDocument(*LoadOrder(cnYear, cnMaster, kCtx, s.spOrdId));
    QVERIFY(shown.entry.openQty);
    QCOMPARE(shown.entry.rows[0].qtyText(), QStringLiteral("Open"));
    QCOMPARE(shown.entry.totals.qty, Currency());
}

// An order the charges-layout window saved, with its excise value and
// charges, shown and saved again in the window with taxes per line: the
// columns that window has nothing for keep what the charges window stored
// (a new order of the window with taxes per line leaves them unwritten).
void TestPoStore::chargesLayoutOrderKeepsItsCharges() {
    Order o;
    const int r = o.add(QStringLiteral("BR-6205"));
    o.set(r, linetax::ColQty, QStringLiteral("100"));
    o.set(r, linetax::ColRate, QStringLiteral("145"));
    const SaveResult first = o.save();
    QVERIFY2(first.ok, qPrintable(first.message));
    const qint32 id = first.spOrdId;
    // A new order leaves them unwritten.
    QCOMPARE(
        one(QStringLiteral("SELECT coalesce(PackChrgRate, PackChrgVal, ExcRate, ExcVal, TransIns, OctrRate, "
                           "OctrVal, AORate2, AOVal2, LORate2, LOVal2, Ext1, Ext2, Ext3) IS NULL FROM SPOrd "
                           "WHERE SPOrdId = ?"),
            {id})
            .toInt(),
        1);
    cnYear.execute(
        QStringLiteral("UPDATE SPOrd SET STaxType = '1', PackChrgRate = 1, PackChrgVal = 145, ExcRate = 16, "
                       "ExcVal = 2343.2, TransIns = 50, OctrRate = 2, OctrVal = 340.26, AORate2 = 1, "
                       "AOVal2 = 170.13, LORate2 = 0.5, LOVal2 = 85.07, Ext1 = 'A', Ext2 = 3, Ext3 = 'C' "
                       "WHERE SPOrdId = ?"),
        {id});
    const QString kept = QStringLiteral(
        "SELECT PackChrgRate || '|' || PackChrgVal || '|' || ExcRate || '|' || ExcVal || '|' || TransIns || "
        "'|' || OctrRate || '|' || OctrVal || '|' || AORate2 || '|' || AOVal2 || '|' || LORate2 || '|' || "
        "LOVal2 || '|' || Ext1 || '|' || Ext2 || '|' || Ext3 FROM SPOrd WHERE SPOrdId = ?");
    const QString stored = one(kept, {id}).toString();
    QCOMPARE(stored, QStringLiteral("1.0|145.0|16.0|2343.2|50.0|2.0|340.26|1.0|170.13|0.5|85.07|A|3.0|C"));

    const std::optional<docservices::DocNumber> shown =
        docservices::ReadStamp(cnYear, docservices::kOrderTable, id);
    QVERIFY(shown);
    const std::optional<OrderDoc> doc = LoadOrder(cnYear, cnMaster, kCtx, id);
    QVERIFY(doc);
    QCOMPARE(Fmt(doc->footer.dutyVal), QStringLiteral("2343.20"));
    Order again;
    again.entry.showDocument(*doc);
    again.header = doc->header;
    again.header.remarks = QStringLiteral("Saved in the other window");
    SaveRequest edit;
    edit.doc = again.entry.document(again.header);
    edit.perLineTax = true;
    edit.isNew = false;
    edit.shown = shown;
    const SaveResult saved = SaveOrder(cnYear, cnMaster, kCtx, edit);
    QVERIFY2(saved.ok, qPrintable(saved.message));

    QCOMPARE(one(kept, {id}).toString(), stored);
    // What the window with taxes per line does write.
    QCOMPARE(one(QStringLiteral("SELECT DocRmk || '|' || STaxType || '|' || DiscVal || '|' || STaxVal FROM "
                                "SPOrd WHERE SPOrdId = ?"),
                 {id})
                 .toString(),
             QStringLiteral("Saved in the other window||0.0|0.0"));
    const std::optional<OrderDoc> back = LoadOrder(cnYear, cnMaster, kCtx, id);
    QVERIFY(back);
    QCOMPARE(Fmt(back->footer.dutyVal), QStringLiteral("2343.20"));
}

void TestPoStore::numberTakenByACancelledOrder() {
    // A cancelled order keeps its number: a new order typed with it is saved
    // under the next free number and says so.
    cnYear.execute(
        QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, DocId, DocDate, ActId, "
                       "SttsId, OrdIsOpen) VALUES (50, 'T/', 1, 1, 2, 6, '2026-05-01', 32, '1', '2')"));
    Order o;
    o.header.docPref = QStringLiteral(" t/");
    const int r = o.add(QStringLiteral("BR-6205"));
    o.set(r, linetax::ColQty, QStringLiteral("3"));
    const SaveResult s = o.save();
    QVERIFY2(s.ok, qPrintable(s.message));
    QVERIFY(s.renumbered);
    QCOMPARE(s.docNo, qint64(2));
    QCOMPARE(s.message, QStringLiteral("Order No. t/1 has been taken by another order meanwhile.\n"
                                       "This order is saved as Order No. t/2."));
    QCOMPARE(one(QStringLiteral("SELECT DocPref || '#' || DocNo FROM SPOrd WHERE SPOrdId = ?"), {s.spOrdId})
                 .toString(),
             QStringLiteral(" t/#2"));
}

void TestPoStore::linkedOrderAndRecheck() {
    Order o;
    o.header.actId = 31;
    o.entry.actId = 31;
    QVERIFY(o.entry.showGrid({{2, C("250"), C("0"), 2, 1, true, 2},
                              {4, C("1200"), C("58"), 3, 1, true, 3},
                              {5, C("9"), C("9"), 4, 1, false, 4}}));
    QVERIFY(o.entry.linked);
    QCOMPARE(o.entry.entryRow(), 2);
    const OrderLine& first = o.entry.rows[0];
    QCOMPARE(Fmt(first.rate), QStringLiteral("1.00")); // a source rate of 0
    QCOMPARE(first.subTotal, first.amount);
    QCOMPARE(first.lnkNew2Id, 2);
    o.entry.sttsId = kFromLinks;
    QCOMPARE(o.entry.gridKey(1, linetax::ColCode, nullptr, nullptr), GridGate::Ignore);
    QCOMPARE(o.entry.gridKey(1, linetax::ColRate, nullptr, nullptr), GridGate::AskPassword);
    QCOMPARE(o.entry.commitText(1, linetax::ColQty, QStringLiteral("1201")).message,
             QStringLiteral("Quantity can not more than balance quantity."));
    o.set(1, linetax::ColQty, QStringLiteral("1000"));

    // Another order takes 100 of the first line meanwhile: the save re-checks.
    Order other;
    other.header.docNo = 2;
    other.header.actId = 31;
    other.entry.actId = 31;
    other.entry.showGrid({{2, C("250"), C("69"), 2, 1, true, 2}});
    other.entry.sttsId = kFromLinks;
    other.set(0, linetax::ColQty, QStringLiteral("100"));
    QVERIFY(other.save(true, 1).ok);
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    SaveResult s = o.save(true, 1);
    QVERIFY(!s.ok);
    QCOMPARE(s.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(s.title, QStringLiteral("Save Error"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);

    o.set(0, linetax::ColQty, QStringLiteral("150"));
    s = o.save(true, 1);
    QVERIFY2(s.ok, qPrintable(s.message));
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SPOrd WHERE SPOrdId = ?"), {s.spOrdId}).toString(),
             QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {s.lnkTrn1Id}), 2);
    QCOMPARE(LnkMdl::PendQty(kRequisition, 2), C("0"));
    QCOMPARE(LnkMdl::PendQty(kRequisition, 4), C("200"));
    QCOMPARE(
        Currency::fromDouble(
            one(QStringLiteral("SELECT DocAmt FROM LnkTrn1 WHERE LnkTrn1Id = ?"), {s.lnkTrn1Id}).toDouble()),
        o.entry.totals.net);
}

void TestPoStore::failedSaveRollsBack() {
    cnYear.execute(QStringLiteral("CREATE TRIGGER fail_term BEFORE INSERT ON SPOrdTerm BEGIN "
                                  "SELECT RAISE(ABORT, 'disk is full'); END"));
    Order o;
    const int r = o.add(QStringLiteral("BR-6205"));
    o.set(r, linetax::ColQty, QStringLiteral("2"));
    QVERIFY(o.entry.commitTerm(0, QStringLiteral("payment"), true).accepted);
    o.entry.commitTermValue(0, QStringLiteral("30 days"));
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    const int lines = count(QStringLiteral("SELECT count(*) FROM SPOrdDet"));
    const int offers = count(QStringLiteral("SELECT count(*) FROM LnkNew1"));
    const SaveResult s = o.save();
    QVERIFY(!s.ok);
    QVERIFY2(
        s.message.contains(QStringLiteral("The program met a fault while working on the company's files")),
        qPrintable(s.message));
    QVERIFY2(!s.message.contains(QStringLiteral("disk is full")), qPrintable(s.message));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet")), lines);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1")), offers);
    QVERIFY(!cnYear.inTransaction());
}

void TestPoStore::dutySetting_data() {
    QTest::addColumn<QString>("set1");
    QTest::addColumn<int>("locId");
    QTest::addColumn<bool>("follows");
    QTest::newRow("ninth is 0") << "11111111011" << 0 << true;
    QTest::newRow("ninth is 1") << "11111111111" << 0 << false;
    QTest::newRow("too short") << "11110" << 0 << false;
    QTest::newRow("no row at the location") << "11111111011" << 3 << false;
}

void TestPoStore::dutySetting() {
    QFETCH(QString, set1);
    QFETCH(int, locId);
    QFETCH(bool, follows);
    Globals::cnFormDef.execute(QStringLiteral("UPDATE DocSet SET Set1 = ? WHERE NewId = 1 AND DocId = 2"),
                               {set1});
    QCOMPARE(PoDutyFollows(Globals::cnFormDef, 1, locId), follows);
}

QTEST_MAIN(TestPoStore)
#include "tst_frmpostore.moc"
