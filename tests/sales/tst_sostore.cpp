// Sales orders in the year file: save and read back with their offers, orders
// made from the lines of earlier documents, and the delete refusals.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Prompts.h"
#include "tst_sofixture.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "orders/OrderLookups.h"
#include "sales/SalesOrderDocEntry.h"
#include "sales/SalesOrderEntry.h"

#include <QTest>

#include <memory>

using namespace orders;
using namespace sales;

namespace {

// For literals that parse as an amount: the optional is dereferenced without a check.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// A NULL result reads as 0.
int count(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params).toInt();
}

// A NULL result reads as an empty string. In SQL one NULL operand makes a whole || chain NULL, so
// columns that may be NULL need ifnull in the query.
QString text(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params).toString();
}

} // namespace

// Each test builds a SaveRequest through SalesOrderEntry, saves it with SaveSalesOrder and then
// reads the tables with plain SQL, so the stored rows are checked apart from the code that loads
// them. The year file comes from a program folder opened anew for each test, which lets a test
// delete rows or add a trigger without touching the next one. LnkNew1 and LnkNew2 hold an order's
// offers and their lines; LnkTrn1 to LnkTrn3 record what it took from others.
class TestSoStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void saveAndReadBack();
    void openQuantityOffersNothing();
    void editKeepsOffersAndReplacesRows();
    void numberTakenMeanwhile();
    void editOfADeletedOrder();
    void failedHeaderWriteRollsBackTheSave();
    void zeroExciseSetting();
    void madeFromLinks();
    void pendingCheckedInsideTheSave();
    void deleteRefusals_data();
    void deleteRefusals();

private:
    // The first two numbers are the pair init gives to openCompany.
    OrderContext ctx() const { return {1, 2, 1, 0}; }
    // A new order of BR-6205 x 10 at 100 (and of BR-6308 x 4 at 50 when `two`).
    SaveRequest request(const QString& pref, qint64 no, bool open = false, bool two = false);
    // The default head is what saveAndReadBack expects in CNTId, Ext1 and ExGoodsId; tests that
    // pass their own replace all three.
    SaveResult save(const SaveRequest& req, const SalesHead& head = {31, QStringLiteral("8482"), 2});

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    // Declared after the folder and so destroyed before it, in the same order as in cleanup.
    std::unique_ptr<DbOrderLookups> m_masters;
};

// The day is fixed first, and the company is opened before the lookups are built on its master
// connection.
void TestSoStore::init() {
    testsupport::coreSwitches().fixToday(QDate(2026, 5, 4));
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 2);
    Globals::intUserId = 1;
    m_masters = std::make_unique<DbOrderLookups>(Globals::cnMaster, 1);
}

// Takes down what init set up, lookups first and the fixed day last.
void TestSoStore::cleanup() {
    m_masters.reset();
    docservices::YearFiles::reset();
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
}

// Fills an entry cell by cell, so amounts and taxes are the entry's own work and not numbers
// written into the test. Nothing is saved here; callers may still alter the request, for example
// to turn it into an edit.
SaveRequest TestSoStore::request(const QString& pref, qint64 no, bool open, bool two) {
    SalesOrderEntry e(*m_masters);
    e.docDate = QDate(2026, 5, 4);
    e.actId = 32;
    e.customerId = 31;
    e.setOpenQuantity(open);
    auto set = [&](int row, int col, const char* t) {
        // QVERIFY returns without a value, which in this lambda would leave only the lambda and
        // let the request go on half filled; qFatal stops the run.
        if (!e.commitText(row, col, QString::fromLatin1(t)).accepted) qFatal("cell %d refused", col);
    };
    set(0, SoCode, "BR-6205");
    // An open order gets no quantity; openQuantityOffersNothing finds -1 stored in its place.
    if (!open) set(0, SoQty, "10");
    set(0, SoRate, "100");
    if (two) {
        set(1, SoCode, "BR-6308");
        if (!open) set(1, SoQty, "4");
        set(1, SoRate, "50");
        // The second line gets a tax type of its own, so a save that gave both lines the same type
        // would be noticed.
        e.commitTaxType(1, QStringLiteral("CST"));
    }
    e.setExtraDefinitions(SalesExtraDefinitions(Globals::cnMaster, 1));
    // The value carries the field's id, so a value stored under the wrong field can be told: field
    // 8 must read back as X-8.
    for (ExtraRow& x : e.extras)
        x.value = QStringLiteral("X-%1").arg(x.fldId);
    e.commitTerm(0, QStringLiteral("PAYMENT"), true);
    e.commitTermValue(0, QStringLiteral("30 days"));
    OrderHeader h;
    h.docId = kSalesOrder;
    h.docPref = pref;
    h.docNo = no;
    h.docDate = e.docDate;
    h.effDate = e.docDate;
    h.actId = 32;
    h.ordType = QStringLiteral("SC");
    h.jobWork = QStringLiteral("JW");
    h.remarks = QStringLiteral("Sales remark");
    SaveRequest req;
    req.doc = e.salesDocument(h);
    req.perLineTax = true;
    return req;
}

SaveResult TestSoStore::save(const SaveRequest& req, const SalesHead& head) {
    return SaveSalesOrder(Globals::cnYear, Globals::cnMaster, ctx(), req, head);
}

void TestSoStore::saveAndReadBack() {
    const SaveResult r = save(request(QStringLiteral("SO/"), 1, false, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    // The order type given as SC is stored as 2, and OrdIsOpen is 2 for an order with quantities
    // (1 for an open one). The head's 8482 lands in Ext1 and, with a trailing blank, in ChptNo.
    QCOMPARE(
        text(QStringLiteral("SELECT DocId || '|' || ActId || '|' || CNTId || '|' || OrdType || '|' || "
                            "OrdIsOpen || '|' || Ext1 || '|' || ChptNo || '|' || ExGoodsId || '|' || SttsId "
                            "FROM SPOrd WHERE SPOrdId = ?"),
             {r.spOrdId}),
        QStringLiteral("1|32|31|2|2|8482|8482 |2|1"));
    // The first character of PrdExt3 tells the tax types apart: 2 for the line left at its
    // default, 3 for the CST line.
    QCOMPARE(text(QStringLiteral(
                      "SELECT group_concat(substr(PrdExt3, 1, 1), ',') FROM SPOrdDet WHERE SPOrdId = ?"),
                  {r.spOrdId}),
             QStringLiteral("2,3"));

    const std::optional<OrderDoc> doc = LoadSalesOrder(Globals::cnYear, Globals::cnMaster, ctx(), r.spOrdId);
    QVERIFY(doc);
    QCOMPARE(doc->lines.size(), 2);
    QCOMPARE(doc->lines[1].taxType, QStringLiteral("CST"));
    QCOMPARE(doc->terms.size(), 1);
    QCOMPARE(doc->extras.size(), 2); // the sales order's own fields
    QCOMPARE(doc->extras[0].value, QStringLiteral("X-8"));
    // The customer and the goods id are read back through a call of their own, beside the
    // document.
    const SalesHead head = ReadSalesHead(Globals::cnYear, r.spOrdId);
    QCOMPARE(head.customerId, 31);
    QCOMPARE(head.exGoodsId, 2);

    // Shown again, the figures and the net are those saved.
    SalesOrderEntry shown(*m_masters);
    shown.showDocument(*doc);
    // The stored amount is formatted to two decimals in SQL so that it compares as text with the
    // entry's formatted net.
    QCOMPARE(Fmt(shown.netAmount()),
             text(QStringLiteral("SELECT printf('%.2f', DocAmt) FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}));
    // One offer per step from the sales order (three in the sample), each with both lines.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ? AND DocId = 1"),
              {r.spOrdId}),
        3);
    // Three offers with two lines each make 6.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 n2 JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id "
                             "WHERE n1.TrnId = ? AND n1.DocType = '2'"),
              {r.spOrdId}),
        6);
    // A purchase order of the same prefix and number is another series.
    QCOMPARE(FindOldOrder(Globals::cnYear, ctx(), QStringLiteral(" so/1 ")), r.spOrdId);
    // 0 means no order found. The search above still finds SO/1 in spite of its lower case and the
    // blanks around it.
    QCOMPARE(FindOldOrder(Globals::cnYear, ctx(), QStringLiteral("PO/1")), 0);
}

void TestSoStore::openQuantityOffersNothing() {
    const SaveResult r = save(request(QStringLiteral("SO/"), 1, true));
    QVERIFY2(r.ok, qPrintable(r.message));
    // The id is bound twice, for the line and for the header. The 1 marks the order open, and -1.0
    // is the line's quantity.
    QCOMPARE(text(QStringLiteral(
                      "SELECT OrdIsOpen || '|' || (SELECT Qty FROM SPOrdDet WHERE SPOrdId = ?) FROM SPOrd "
                      "WHERE SPOrdId = ?"),
                  {r.spOrdId, r.spOrdId}),
             QStringLiteral("1|-1.0"));
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"), {r.spOrdId}),
        0);
}

void TestSoStore::editKeepsOffersAndReplacesRows() {
    const SaveResult first = save(request(QStringLiteral("SO/"), 1));
    QVERIFY(first.ok);
    // The ids are kept, not their count: offers deleted and made anew would still count three.
    const QString offers =
        text(QStringLiteral("SELECT group_concat(LnkNew1Id) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"),
             {first.spOrdId});
    // The same number with a second line. Clearing isNew and setting the stored id turn the new
    // request into an edit of the first order.
    SaveRequest edit = request(QStringLiteral("SO/"), 1, false, true);
    edit.isNew = false;
    edit.doc.header.spOrdId = first.spOrdId;
    const SaveResult r = save(edit, {34, QString(), 0});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(
        text(QStringLiteral("SELECT group_concat(LnkNew1Id) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"),
             {first.spOrdId}),
        offers);
    // The inner select sorts by SrNo before group_concat joins the ids. Products 9 and 10 are
    // BR-6205 and BR-6308; a line left over from the first save would show as a third id.
    QCOMPARE(
        text(QStringLiteral("SELECT group_concat(PrdId) FROM (SELECT PrdId FROM SPOrdDet WHERE SPOrdId = ? "
                            "ORDER BY SrNo)"),
             {first.spOrdId}),
        QStringLiteral("9,10"));
    // The offers keep their ids but their lines follow the edit: 3 offers of 1 line before, 3 of 2
    // lines now.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 n2 JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id "
                             "WHERE n1.TrnId = ? AND n1.DocType = '2'"),
              {first.spOrdId}),
        6);
    // ifnull keeps an Ext1 stored as NULL from turning the whole text into NULL. The new head
    // replaces every field of the old one, the emptied ones included.
    QCOMPARE(text(QStringLiteral("SELECT CNTId || '|' || ifnull(Ext1, '') || '|' || ExGoodsId FROM SPOrd "
                                 "WHERE SPOrdId = ?"),
                  {first.spOrdId}),
             QStringLiteral("34||0"));
}

// Another user stored SO/1 meanwhile: the order takes SO/2 without a notice.
void TestSoStore::numberTakenMeanwhile() {
    QVERIFY(save(request(QStringLiteral("SO/"), 1)).ok);
    // The prefix in lower case with a trailing blank still belongs to the SO/ series, so number 1
    // counts as taken.
    const SaveResult r = save(request(QStringLiteral("so/ "), 1));
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.renumbered);
    QCOMPARE(r.docNo, 2);
    // Numbers 1 and 2 are used now, so the next proposal is 3.
    QCOMPARE(ProposeDocNo(Globals::cnYear, SalesContext(ctx()), QStringLiteral("SO/")), 3);
    // The purchase orders' numbers are theirs.
    QCOMPARE(ProposeDocNo(Globals::cnYear, SalesContext(ctx()), QStringLiteral("PO/")), 1);
}

void TestSoStore::editOfADeletedOrder() {
    const SaveResult first = save(request(QStringLiteral("SO/"), 1));
    QVERIFY(first.ok);
    // The header goes by plain SQL, as if another user had removed it, while the edit below still
    // holds its id.
    Globals::cnYear.execute(QStringLiteral("DELETE FROM SPOrd WHERE SPOrdId = ?"), {first.spOrdId});
    SaveRequest edit = request(QStringLiteral("SO/"), 1);
    edit.isNew = false;
    edit.doc.header.spOrdId = first.spOrdId;
    const SaveResult r = save(edit);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
    // The refused edit must not bring the order back as a new row.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {first.spOrdId}), 0);
}

// The sales fields are written in the save's transaction: when they fail,
// nothing of the order or its offers stays.
void TestSoStore::failedHeaderWriteRollsBackTheSave() {
    // The trigger fires on an UPDATE of CNTId but not on an INSERT, so the order's header can
    // already be in when the customer is refused, and there is something to roll back.
    Globals::cnYear.execute(QStringLiteral("CREATE TRIGGER refuse_customer BEFORE UPDATE OF CNTId ON SPOrd "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Counted beforehand because the sample may hold orders and offers of its own.
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    const int offers = count(QStringLiteral("SELECT count(*) FROM LnkNew1"));
    const SaveResult r = save(request(QStringLiteral("SO/"), 1));
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QLatin1String("The order could not be saved; nothing was written.")),
             qPrintable(r.message));
    // The database's own error text stays out of the message shown to the user.
    QVERIFY2(!r.message.contains(QLatin1String("disk full")), qPrintable(r.message));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);
    // Looks for lines whose order is gone, which a rollback of the header alone would leave
    // behind.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM SPOrdDet WHERE SPOrdId NOT IN (SELECT SPOrdId FROM SPOrd)")),
             0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1")), offers);
}

// Character 10 of the first setting of kind 161 or 165.
void TestSoStore::zeroExciseSetting() {
    QCOMPARE(ZeroExciseSetting(Globals::cnFormDef, 1), std::optional<bool>(false)); // the sample's "0"
    Globals::cnFormDef.execute(
        QStringLiteral("UPDATE DocSet SET Set1 = '11111111111111111111' WHERE NewId = 1 "
                       "AND DocId IN (161, 165)"));
    QCOMPARE(ZeroExciseSetting(Globals::cnFormDef, 1), std::optional<bool>(true));
    // Three characters have no tenth, so the answer is neither true nor false but nullopt. The
    // update covers each kind of this NewId, so neither 161 nor 165 keeps a longer setting.
    Globals::cnFormDef.execute(QStringLiteral("UPDATE DocSet SET Set1 = '111' WHERE NewId = 1"));
    QCOMPARE(ZeroExciseSetting(Globals::cnFormDef, 1), std::nullopt);
}

// Lines from challans A, B and A again: one use, two sources, three lines.
void TestSoStore::madeFromLinks() {
    sotest::challanOffers();
    SalesOrderEntry e(*m_masters);
    e.docDate = QDate(2026, 5, 4);
    e.actId = 32;
    QVERIFY(e.showGrid({{9, C("5"), C("100"), 9011, 901, true, 1},
                        {9, C("5"), C("100"), 9021, 902, true, 1},
                        {10, C("3"), Currency(), 9012, 901, true, 2}}));
    QCOMPARE(SourceCustomer(Globals::cnYear, e.rows.first().lnkNew1Id), std::optional<qint32>(33));
    // Marks the order as made from links; it is stored as SttsId 2, where an order typed by hand
    // has 1.
    e.sttsId = kFromLinks;
    e.setExtraDefinitions(SalesExtraDefinitions(Globals::cnMaster, 1));
    OrderHeader h;
    h.docId = kSalesOrder;
    h.docPref = QStringLiteral("SO/");
    h.docNo = 1;
    h.docDate = e.docDate;
    h.effDate = e.docDate;
    h.actId = 32;
    SaveRequest req;
    req.doc = e.salesDocument(h);
    req.perLineTax = true;
    // The step the lines were picked through; it comes back as AgQDefId of the LnkTrn1 row.
    req.agQDefId = 8;
    const SaveResult r = save(req, {33, QString(), 0});
    QVERIFY2(r.ok, qPrintable(r.message + r.detail));
    QVERIFY(r.lnkTrn1Id > 0);
    QCOMPARE(
        text(QStringLiteral("SELECT AgQDefId || '|' || DocType || '|' || TrnId || '|' || DocId FROM LnkTrn1 "
                            "WHERE LnkTrn1Id = ?"),
             {r.lnkTrn1Id}),
        QStringLiteral("8|2|%1|1").arg(r.spOrdId));
    // 901 appears once although the first and third lines both come from it, and the sources stay
    // in the order picked.
    QCOMPARE(
        text(QStringLiteral("SELECT group_concat(TrnId) FROM (SELECT TrnId FROM LnkTrn2 WHERE LnkTrn1Id = ? "
                            "ORDER BY LnkTrn2Id)"),
             {r.lnkTrn1Id}),
        QStringLiteral("901,902"));
    // Both lines taken from 901 hang under its one LnkTrn2 row and carry SrNo 1.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkTrn3 t3 JOIN LnkTrn2 t2 ON t2.LnkTrn2Id = t3.LnkTrn2Id "
                             "WHERE t3.LnkTrn1Id = ? AND t2.TrnId = 901 AND t3.SrNo = 1"),
              {r.lnkTrn1Id}),
        2);
    QCOMPARE(text(QStringLiteral("SELECT SttsId FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}),
             QStringLiteral("2"));
    // The challan is now used: a step that forbids it keeps it from being deleted.
    QVERIFY(LnkMdl::IsUsed(Globals::cnYear, QStringLiteral("1"), 901));

    // Its delete takes the use rows with it.
    const StoreResult d = DeleteSalesOrder(Globals::cnYear, Globals::cnMaster, ctx(), r.spOrdId);
    QVERIFY2(d.ok, qPrintable(d.message));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {r.lnkTrn1Id}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn1Id = ?"), {r.lnkTrn1Id}), 0);
    // With the use rows gone the challan counts as unused again.
    QVERIFY(!LnkMdl::IsUsed(Globals::cnYear, QStringLiteral("1"), 901));
}

// Two orders picked the same 5 pending: the second save is refused and writes
// nothing; so is a save whose source offer went away.
void TestSoStore::pendingCheckedInsideTheSave() {
    sotest::challanOffers();
    // Builds an order whose single line takes 5 of product 9 from the given offer line. It writes
    // nothing, so the caller decides when each save happens.
    auto linkedRequest = [&](qint64 no, qint32 lnkNew1Id, qint32 lnkNew2Id) {
        SalesOrderEntry e(*m_masters);
        e.docDate = QDate(2026, 5, 4);
        e.actId = 32;
        e.showGrid({{9, C("5"), C("100"), lnkNew2Id, lnkNew1Id, true, 1}});
        e.sttsId = kFromLinks;
        OrderHeader h;
        h.docId = kSalesOrder;
        h.docPref = QStringLiteral("SO/");
        h.docNo = no;
        h.docDate = e.docDate;
        h.effDate = e.docDate;
        h.actId = 32;
        SaveRequest req;
        req.doc = e.salesDocument(h);
        req.perLineTax = true;
        req.agQDefId = 8;
        return req;
    };
    QVERIFY(save(linkedRequest(1, 901, 9011)).ok);
    // Counted after the good save; both refused saves must leave this number as it is.
    const int before = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    // Number 2 is free, so the refusal comes from the 5 already taken and not from the order
    // number.
    const SaveResult twice = save(linkedRequest(2, 901, 9011));
    QVERIFY(!twice.ok);
    QCOMPARE(twice.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(twice.title, QStringLiteral("Save Error"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), before);

    // Only the offer's LnkNew1 row is removed. The request still names it, as would an order whose
    // lines were picked before the offer went away.
    Globals::cnYear.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = 902"));
    const SaveResult gone = save(linkedRequest(2, 902, 9021));
    QVERIFY(!gone.ok);
    QCOMPARE(gone.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), before);
}

// The setup column is a list of words that deleteRefusals searches for, so one row can ask for
// several obstacles. An empty refusal means the delete must go through.
void TestSoStore::deleteRefusals_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("free") << ""
                          << "";
    QTest::newRow("schedule, whatever the steps say") << "schedule"
                                                      << "Can't Delete. Schedule is defined for this order.";
    // With both obstacles present the schedule's message wins, which pins the order of the checks.
    QTest::newRow("schedule before amendment") << "schedule amendment"
                                               << "Can't Delete. Schedule is defined for this order.";
    QTest::newRow("amendment") << "amendment"
                               << "Can't Delete. Amendment found for this order.";
    QTest::newRow("taken, a step says no delete")
        << "taken"
        << "In Link defination it is defined that it can not be Deleted.";
}

// The refusal is asked for twice, through the document entry's use() and through the delete
// itself, and both must give the same text.
void TestSoStore::deleteRefusals() {
    QFETCH(QString, setup);
    QFETCH(QString, refusal);
    const SaveResult r = save(request(QStringLiteral("SO/"), 1));
    QVERIFY(r.ok);
    const qint32 id = r.spOrdId;
    if (setup.contains(QLatin1String("schedule")))
        Globals::cnYear.execute(QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SPOrdId) VALUES (1, ?)"),
                                {id});
    if (setup.contains(QLatin1String("amendment")))
        Globals::cnYear.execute(QStringLiteral("INSERT INTO SPOA (SPOAId, SPOrdId) VALUES (1, ?)"), {id});
    // Stands for a later document that took from this order: the row names the order as its source
    // by DocType, TrnId and DocId.
    if (setup.contains(QLatin1String("taken")))
        Globals::cnYear.execute(
            QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, "
                           "DocType, TrnId, DocId) VALUES (900, 900, 1, 2, 4, '2', ?, 1)"),
            {id});

    // The document entries take the context as a callable, and the sales entry is built on the
    // order entry, which therefore comes first.
    auto context = [] { return OrderContext{1, 2, 1, 0}; };
    OrderDocEntry orders(Globals::cnYear, Globals::cnMaster, context);
    SalesOrderDocEntry entry(Globals::cnYear, Globals::cnMaster, context, orders);
    QCOMPARE(entry.use(id).deleteRefusal, refusal);
    const StoreResult d = DeleteSalesOrder(Globals::cnYear, Globals::cnMaster, ctx(), id);
    QCOMPARE(d.ok, refusal.isEmpty());
    if (!d.ok) QCOMPARE(d.message, refusal);
    // Header, lines and offers are added up: 1 + 1 + 3 for this order. The sum must be 0 after a
    // delete; after a refusal it need only be above 0.
    const int left =
        count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {id}) +
        count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = ?"), {id}) +
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"), {id});
    QCOMPARE(left == 0, refusal.isEmpty());
}

QTEST_MAIN(TestSoStore)
#include "tst_sostore.moc"
