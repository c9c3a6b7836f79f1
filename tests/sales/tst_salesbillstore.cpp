// The invoice store's sales layouts: the sales bill with its stock, voucher
// and link postings, the delivery challan's stock-and-links-only save, bills
// made from a challan and from a sales order, and the refusals that keep one
// challan from being billed twice.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Links.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/StoreChecks.h"
#include "docservices/YearFiles.h"
#include "platform/ui/MsgBox.h"
#include "sales/ChallanMatch.h"
#include "sales/ChallanStore.h"
#include "sales/SalesBill.h"
#include "sales/SalesInvoice.h"

#include <QTest>

#include <memory>

using namespace bills;
using Globals::cnFormDef;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// Turns a literal into a Currency. The optional from fromString is dereferenced without a test, so
// the text must be a figure that parses, plain and without thousands commas as in the calls below.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The context the store calls below are made with. Its first two ids, 1 and 2, are the ones init()
// opens the company with and the ones the inserted order and offer rows carry; a context with
// another second id does not find the bills saved here.
const InvoiceContext kCtx{1, 2, 1, 0, QStringLiteral("ENG"), QStringLiteral("1")};
// Ids of link steps, the AgQDefId of an offer. A save that takes from an offer passes the step the
// offer was made under, and offerOf() needs it to tell a document's offers apart.
constexpr qint32 kChallanStep = 6; // delivery challan to sales bill
constexpr qint32 kOrderStep = 5;   // sales order to sales bill

// Reads through the main year connection, also after a save made on a second connection, so what
// it returns is what that save committed.
QVariant one(const QString& sql, const QVariantList& params = {}) {
    return cnYear.scalar(sql, params);
}
// A query that finds no row or a null comes back as 0, so a count and a missing id can both be
// tested as plain numbers.
int count(const QString& sql, const QVariantList& params = {}) {
    return one(sql, params).toInt();
}

// Builds a line whose amount is quantity times rate, with an excise rate of 16 whatever the
// document. A challan stores that rate as 0, which its test checks. Callers that change the
// quantity afterwards must set the amount themselves if they need it to follow.
InvoiceLine line(int sr, qint32 prd, const char* qty, const char* rate) {
    InvoiceLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.qty = C(qty);
    l.unitId = 2;
    l.rate = C(rate);
    l.amount = l.qty * l.rate;
    l.exRate = C("16");
    return l;
}

// Gross 10,000.00 (100 x 60 + 50 x 80), excise 16 % 1,600.00, sales tax 13 %
// 1,508.00, surcharge 10 % 150.80, TOT 1 % 116.00: net 13,374.80.
InvoiceDoc salesBill() {
    // Leaves spId unset, so a save of the result is a new bill until a test fills it in. The lines
    // carry no offer ids and the header no challan, which makes this a bill entered directly;
    // billFrom() and billOfChallan() start from it and add their source.
    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("SB/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 5);
    h.dueDays = QStringLiteral("15");
    h.actId = 31;
    h.consigneeId = 32;
    h.customerId = 33;
    h.exGoodId = 1;
    h.jobName = QStringLiteral("GB-150");
    h.color = QStringLiteral("Grey");
    h.dcNo = QStringLiteral("manual");
    h.dcDate = QDate(2026, 5, 4);
    h.orderNo = QStringLiteral("CUST-PO-9");
    h.orderDate = QDate(2026, 4, 20);
    h.lrNo = QStringLiteral("LR-5");
    h.lrDate = QDate(2026, 5, 5);
    h.chapterHead = QStringLiteral("8483");
    h.vehicleNo = QStringLiteral("MH15 CD 77");
    h.narration = QStringLiteral("First lot");
    h.issDate = h.docDate;
    h.remvDate = h.docDate;
    h.issTime = QStringLiteral("10:30");
    h.remvTime = QStringLiteral("11:00");
    InvoiceLine l1 = line(1, 1, "100", "60");
    l1.remark = QStringLiteral("heat no 44");
    l1.packId = 2;
    l1.nos = C("4");
    d.lines = {l1, line(2, 2, "50", "80")};
    // The charges are figures put in by hand, not worked out here. Excise is taken on the gross of
    // 10,000.00; sales tax and TOT are taken on 11,600.00, gross plus excise; the surcharge is
    // taken on the sales tax of 1,508.00.
    DocCharges& k = d.charges;
    k.excRate = C("16");
    k.excVal = C("1600");
    k.staxRate = C("13");
    k.staxVal = C("1508");
    k.surRate = C("10");
    k.surVal = C("150.80");
    k.totRate = C("1");
    k.totVal = C("116");
    // Stored in a column of its own and left out of the net: 10,000.00 + 1,600.00 + 1,508.00 +
    // 150.80 + 116.00 is already 13,374.80.
    d.footer.transIns = C("25");
    d.footer.net = C("13374.80");
    return d;
}

// Two lines, 300 of product 1 and 200 of product 2, sent to party 31.
InvoiceDoc challan(qint64 no = 1) {
    // The net of 34,000.00 is 300 x 60 plus 200 x 80, which over the 500 pieces gives the rate of
    // 68 that billOfChallan() and the read-back test use. Change a quantity or a rate here and
    // those figures have to follow.
    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("DC/");
    h.docNo = no;
    h.docDate = QDate(2026, 5, 2);
    h.actId = 31;
    h.customerId = 33;
    h.orderNo = QStringLiteral("CUST-PO-9");
    h.orderDate = QDate(2026, 4, 20);
    h.billNo = QStringLiteral("INV-3");
    h.billDate = QDate(2026, 5, 1);
    h.lrNo = QStringLiteral("LR-4");
    h.lrDate = QDate(2026, 5, 2);
    h.transport = QStringLiteral("VRL");
    h.vehicleNo = QStringLiteral("MH15 CD 77");
    h.narration = QStringLiteral("sent");
    h.noStock = true; // a challan moves its goods whatever it is told
    InvoiceLine l1 = line(1, 1, "300", "60");
    l1.srcSrNo = QStringLiteral("0");
    InvoiceLine l2 = line(2, 2, "200", "80");
    d.lines = {l1, l2};
    d.footer.net = C("34000");
    return d;
}

// The common path to SaveInvoice. With step 0 the save takes from no offer; with another
// connection as `year` it stands for a second user on the same file. It does not fill in
// challanShown, so a test about a challan that changed after it was chosen builds its own request.
SaveResult save(const InvoiceDoc& d, InvoiceLayout layout, bool isNew = true, qint32 step = 0,
                db::Connection& year = cnYear) {
    SaveRequest req;
    req.doc = d;
    req.isNew = isNew;
    req.agQDefId = step;
    req.layout = layout;
    return SaveInvoice(year, cnMaster, cnFormDef, kCtx, req);
}

// One total over the tables that the saves and deletes here write. Tests take it before and after
// a refused or failed call: an equal total means no row was added or left behind. It counts rows
// and does not compare their contents, so changes in place are checked by separate queries. A
// table the store starts to write belongs in this list.
int allRows() {
    int n = 0;
    for (const char* t : {"SP", "SPDet", "SP1", "SF1", "SF2", "EX1", "File1", "File2", "MdlsDefM", "System",
                          "LnkNew1", "LnkNew2", "LnkTrn1", "LnkTrn2", "LnkTrn3"})
        n += count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t)));
    return n;
}

// The challan's offer to sales bills and its offered lines.
struct Offer {
    qint32 lnkNew1Id = 0;
    qint32 line1 = 0, line2 = 0;
};
// Finds the offer by document and step, since one document may be offered under several steps: a
// challan makes two offers. DocType '1' leaves out sales order offers, which are stored as '2'.
// When nothing matches, the ids come back as 0, which is why callers test lnkNew1Id before they
// rely on it.
Offer offerOf(qint32 trnId, qint32 step) {
    Offer o;
    o.lnkNew1Id = one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '1' AND TrnId = ? "
                                     "AND AgQDefId = ?"),
                      {trnId, step})
                      .toInt();
    o.line1 =
        one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 1"), {o.lnkNew1Id})
            .toInt();
    o.line2 =
        one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 2"), {o.lnkNew1Id})
            .toInt();
    return o;
}

// What is left of a product in the offer. It is looked up by product, not by line, which serves
// here because the two lines of an offer asked about hold different products.
Currency pending(const Offer& o, qint32 prdId) {
    return LnkMdl::PendingForOffer(kCtx.newId, kCtx.oldId, o.lnkNew1Id).value(prdId).pending();
}

// A bill taking `qty1` of product 1 and `qty2` of product 2 from an offer.
InvoiceDoc billFrom(const Offer& o, const char* qty1, const char* qty2, qint64 no) {
    // Changes the quantities but not the amounts or charges of the sample bill, as the link tests
    // look at quantities alone. The products stay 1 and 2, those of challan(); a bill from another
    // source has to replace them.
    InvoiceDoc d = salesBill();
    d.header.docNo = no;
    // Marks the bill as made through links; it is stored in SttsId as 2. Together with the offer
    // and line ids set below and the step given to save(), it makes the store record a take.
    d.header.sttsId = kFromLinks;
    // The challan has already moved the goods out of stock, so a bill made from it must not move
    // them again.
    d.header.noStock = true;
    d.lines[0].qty = C(qty1);
    d.lines[0].lnkNew1Id = o.lnkNew1Id;
    d.lines[0].lnkNew2Id = o.line1;
    d.lines[1].qty = C(qty2);
    d.lines[1].lnkNew1Id = o.lnkNew1Id;
    d.lines[1].lnkNew2Id = o.line2;
    return d;
}

// A bill holding the challan as its one "As per DC details" line.
InvoiceDoc billOfChallan(qint32 challanId, qint64 no) {
    // This route ties the bill to the challan by grnTag alone: no offer or line ids, no link step.
    // Product -1 and unit 0 mark a line that stands for the whole challan, and 500 x 68 gives its
    // 34,000.00.
    InvoiceDoc d = salesBill();
    d.header.docNo = no;
    d.header.grnTag = challanId;
    d.header.noStock = true;
    InvoiceLine l = line(1, -1, "500", "68");
    l.unitId = 0;
    d.lines = {l};
    return d;
}

} // namespace

// Drives the store against real year and master databases and checks the rows left in them. Qt
// Test calls init() and cleanup() around every test function and every data row, so each starts
// from a fresh folder and none can lean on records saved by another.
class TestSalesBillStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void salesBillPostsStockVoucherAndLinks();
    void billWithoutStockKeepsItsStockLink();
    void challanPostsStockAndOffersOnly();
    void billFromChallanTakesThePendingQuantity();
    void billFromSalesOrder();
    void oneChallanIsBilledOnce_data();
    void oneChallanIsBilledOnce();
    void partlyLinkedChallanIsNotBilledByNumber();
    void billByNumberOfAChallanGoneMeanwhile_data();
    void billByNumberOfAChallanGoneMeanwhile();
    void deleteLeavesNothing_data();
    void deleteLeavesNothing();
    void billedChallanIsNotDeleted();
    void failureMidwayLeavesNothing_data();
    void storedBillAndChallanReadBack();
    void anotherClerksChangeIsInTheMark_data();
    void anotherClerksChangeIsInTheMark();
    void editOfATakenBillKeepsTheTakeOnItsLine_data();
    void editOfATakenBillKeepsTheTakeOnItsLine();
    void headerFromLinkedSource();
    void billAndChallanReadOneSource_data();
    void billAndChallanReadOneSource();
    void numberLimit_data();
    void numberLimit();
    void challanPrefixesDifferingInCaseAreOneSeries();
    void billPrefixesDifferingInCaseAreOneSeries();
    void challanNumberNamingTwoChallans();
    void failureMidwayLeavesNothing();
    void challanLineBeyondItsRateIsRefused();

private:
    // Owns the folder of the running test. It is made in init() and dropped in cleanup(), so it
    // lives through the whole test body.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// Opens company 1 with year id 2, the pair kCtx names. Today is fixed because the store writes it
// into saved rows: the sales bill's BillDate and the challan's DCDate are both expected as
// 2026-05-06, a day that appears in neither document.
void TestSalesBillStore::init() {
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 2);
    Globals::intUserId = 1;
    testsupport::coreSwitches().fixToday(QDate(2026, 5, 6));
}

// The year files are reset first, while the folder they came from still exists. The fixed day is
// released last, so that it does not carry over into the next test.
void TestSalesBillStore::cleanup() {
    docservices::YearFiles::reset();
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
}

// Follows one directly entered bill through all its postings, then edits it. The step inserted
// first has id 9 and starts at document kind 165, so the save must also write an offer under step
// 9 holding both lines.
void TestSalesBillStore::salesBillPostsStockVoucherAndLinks() {
    // A step out of the sales bill makes the bill offer itself.
    cnMaster.execute(
        QStringLiteral("INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, "
                       "BaseEdit, AgQDefExt1) VALUES (9, 1, '1', 165, '1', 166, 'Sales Bill to Return', '0', "
                       "'1000000000')"));
    const SaveResult r = save(salesBill(), InvoiceLayout::SalesBill);
    QVERIFY2(r.ok, qPrintable(r.message));

    db::Recordset sp = cnYear.query(
        QStringLiteral("SELECT DocId, Grp1Id, Act1Id, Grp2Id, Act2Id, CNTId, CustId, NatRmvId, DCNo, LRNo, "
                       "STaxType, STaxVal, AddOthVal, SurVal, TOTVal, ExcRate, ExcVal, TransIns, IssTime, "
                       "RemvTime, BillNo, BillDate, UpStk, DCGRN, TermsDelevary FROM SP WHERE SPId = ?"),
        {r.spId});
    QVERIFY(!sp.eof());
    // The values stand in the order of the SELECT list above, so a column added there needs its
    // value at the same place here. BillNo is empty and BillDate is today, neither taken from the
    // document; UpStk 1 says stock was posted; the chapter head lands in TermsDelevary.
    const QVariantList expected{165,
                                4,
                                31,
                                6,
                                2,
                                32,
                                33,
                                1,
                                QStringLiteral("manual"),
                                QStringLiteral("LR-5"),
                                0,
                                1508.0,
                                0.0,
                                150.8,
                                116.0,
                                16.0,
                                1600.0,
                                25.0,
                                QStringLiteral("10:30"),
                                QStringLiteral("11:00"),
                                QString(),
                                QStringLiteral("2026-05-06"),
                                QStringLiteral("1"),
                                0,
                                QStringLiteral("8483")};
    // Compared as text because the list mixes numbers, strings and dates. The index in the failure
    // message is the position of the column in the SELECT list.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(sp.value(i).toString() == expected[i].toString(), qPrintable(QString::number(i)));

    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ? AND ExRate = 16 AND EDVal = 0"),
                   {r.spId}),
             2);
    // The line's remark, pack and number of pieces go to PrdExt3, PackId and ArtNo. ArtNo comes
    // back as a real number, hence 4.0 in the joined text.
    QCOMPARE(one(QStringLiteral("SELECT PrdExt3 || '|' || PackId || '|' || ArtNo FROM SPDet WHERE SPId = ? "
                                "AND SrNo = 1"),
                 {r.spId})
                 .toString(),
             QStringLiteral("heat no 44|2|4.0"));
    // Goods go out: positive quantities under kind 165.
    QCOMPARE(one(QStringLiteral("SELECT DocId FROM SF1 WHERE SF1Id = ?"), {r.ids.sf1Id}).toInt(), 165);
    QCOMPARE(one(QStringLiteral("SELECT sum(Qty) FROM SF2 WHERE SF1Id = ?"), {r.ids.sf1Id}).toDouble(),
             150.0);
    // The whole net is debited to the party and credited to the sales account.
    db::Recordset v = cnYear.query(QStringLiteral("SELECT f.DocId, f.ActId, f.ActEffect, f.DocAmt, g.GrpId, "
                                                  "g.ActId, g.ActEffect, g.Amt FROM File1 f JOIN File2 g ON "
                                                  "g.File1Id = f.File1Id WHERE f.File1Id = ?"),
                                   {r.ids.file1Id});
    // The voucher header carries the party with effect 1 and its detail the account with effect 2.
    // Group 6 and account 2 are the same pair the bill row holds as Grp2Id and Act2Id.
    QVERIFY(!v.eof());
    QCOMPARE(v.value(0).toString(), QStringLiteral("165"));
    QCOMPARE(v.value(1).toInt(), 31);
    QCOMPARE(v.value(2).toString(), QStringLiteral("1"));
    QCOMPARE(v.value(3).toDouble(), 13374.8);
    QCOMPARE(v.value(4).toInt(), 6);
    QCOMPARE(v.value(5).toInt(), 2);
    QCOMPARE(v.value(6).toString(), QStringLiteral("2"));
    QCOMPARE(v.value(7).toDouble(), 13374.8);
    // Two posting links, one to the stock header and one to the voucher. A challan, which has no
    // voucher, gets one.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlFrTrnId = ?"), {r.spId}), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 n JOIN LnkNew1 o ON o.LnkNew1Id = "
                                  "n.LnkNew1Id WHERE o.TrnId = ? AND o.DocId = 165 AND o.AgQDefId = 9"),
                   {r.spId}),
             2);
    // No excise register, TDS figures or journal for a sale.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ?"), {r.spId}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP1 WHERE SPId = ?"), {r.spId}), 0);
    QCOMPARE(r.ids.tdsFile1Id, 0);
    // The prefix is matched without regard to outer blanks or letter case, so " sb/ " continues
    // after SB/1. Each document kind numbers on its own: the same prefix asked for without a kind
    // still starts at 1.
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral(" sb/ "), kSalesBill), qint64(2));
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("SB/")), qint64(1)); // purchase series untouched

    // An edit reposts in place.
    InvoiceDoc d = salesBill();
    // With spId set and isNew false the store keeps the stock and voucher headers, so their ids
    // must not change, and replaces the details: two stock rows become one. The net of 8,000.00 is
    // not the sum of the remaining line and the charges; finding it in the voucher shows the
    // posting uses the footer's net as given.
    d.header.spId = r.spId;
    d.lines.removeLast();
    d.footer.net = C("8000");
    const SaveResult e = save(d, InvoiceLayout::SalesBill, false);
    QVERIFY2(e.ok, qPrintable(e.message));
    QCOMPARE(e.ids.file1Id, r.ids.file1Id);
    QCOMPARE(e.ids.sf1Id, r.ids.sf1Id);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {r.ids.sf1Id}), 1);
    QCOMPARE(one(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ?"), {r.ids.file1Id}).toDouble(),
             8000.0);
}

void TestSalesBillStore::billWithoutStockKeepsItsStockLink() {
    // A sales bill, unlike a challan, obeys noStock: no stock header is written and UpStk is 2.
    // The posting link to the stock is still stored, with 0 in place of the header's id, and a
    // later edit without the flag creates the header.
    InvoiceDoc d = salesBill();
    d.header.noStock = true;
    const SaveResult r = save(d, InvoiceLayout::SalesBill);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.ids.sf1Id, 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF1 WHERE DocId = 165")), 0);
    QCOMPARE(one(QStringLiteral("SELECT UpStk FROM SP WHERE SPId = ?"), {r.spId}).toString(),
             QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlFrTrnId = ? AND EngnId = 2 "
                                  "AND EngnFrTrnId = 0"),
                   {r.spId}),
             1);

    // Ticked off at a later edit: a new stock header.
    d.header.spId = r.spId;
    d.header.noStock = false;
    const SaveResult e = save(d, InvoiceLayout::SalesBill, false);
    QVERIFY(e.ok);
    QVERIFY(e.ids.sf1Id > 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {e.ids.sf1Id}), 2);
}

// A challan shares the SP table with bills but posts stock and offers alone. Its document sets
// noStock and an excise rate of 16 on the lines; the test expects the stock to be posted
// regardless and the rate and all charges to be stored as 0.
void TestSalesBillStore::challanPostsStockAndOffersOnly() {
    const SaveResult r = save(challan(), InvoiceLayout::Challan);
    QVERIFY2(r.ok, qPrintable(r.message));
    db::Recordset sp = cnYear.query(
        QStringLiteral("SELECT DocId, Grp2Id, Act2Id, CustId, CNTId, BillNo, TPTName, UpStk, DCDate, "
                       "STaxVal + ExcVal + TOTVal + TransIns, DCGRN FROM SP WHERE SPId = ?"),
        {r.spId});
    QCOMPARE(sp.value(0).toInt(), 164);
    QCOMPARE(sp.value(1).toInt(), 6);
    QCOMPARE(sp.value(2).toInt(), 2);
    QCOMPARE(sp.value(3).toInt(), 33);
    QCOMPARE(sp.value(4).toInt(), 0);
    QCOMPARE(sp.value(5).toString(), QStringLiteral("INV-3"));
    QCOMPARE(sp.value(6).toString(), QStringLiteral("VRL"));
    QCOMPARE(sp.value(7).toString(), QStringLiteral("1"));
    // The DCDate column holds today as fixed in init(), not the challan's own date of 2 May.
    QCOMPARE(sp.value(8).toString(), QStringLiteral("2026-05-06"));
    QCOMPARE(sp.value(9).toDouble(), 0.0);
    QCOMPARE(sp.value(10).toInt(), 0);
    QVERIFY(r.ids.sf1Id > 0);
    QCOMPARE(one(QStringLiteral("SELECT DocId FROM SF1 WHERE SF1Id = ?"), {r.ids.sf1Id}).toInt(), 164);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {r.ids.sf1Id}), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ? AND ExRate = 0"), {r.spId}), 2);
    // No voucher: one posting link, to the stock.
    QCOMPARE(r.ids.file1Id, 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlFrTrnId = ?"), {r.spId}), 1);
    // The returned mdlDefMId2 must be the id of the stock link, found here by engine 2 and by the
    // stock header it points to.
    QCOMPARE(r.ids.mdlDefMId2, one(QStringLiteral("SELECT MdlDefMId FROM MdlsDefM WHERE MdlFrTrnId = ? "
                                                  "AND EngnId = 2 AND EngnFrTrnId = ?"),
                                   {r.spId, r.ids.sf1Id})
                                   .toInt());
    // Offered to the purchase invoice and to the sales bill, each with both lines.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocId = 164"), {r.spId}),
             2);
    // Two offers with two lines each make four rows, and each offer also names the stock header of
    // the challan.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 n JOIN LnkNew1 o ON o.LnkNew1Id = n.LnkNew1Id "
                             "WHERE o.TrnId = ? AND o.DocId = 164 AND o.SF1Id = ?"),
              {r.spId, r.ids.sf1Id}),
        4);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1")), 0);
}

// Takes from an offer in two steps and watches the balance. The first bill takes 100 of 300 and
// all 200 of product 2, leaving 200 and 0. Deleting it later must bring back 300 and 200.
void TestSalesBillStore::billFromChallanTakesThePendingQuantity() {
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    QVERIFY(dc.ok);
    const Offer o = offerOf(dc.spId, kChallanStep);
    QVERIFY(o.lnkNew1Id > 0);
    QCOMPARE(pending(o, 1), C("300"));

    const SaveResult r = save(billFrom(o, "100", "200", 1), InvoiceLayout::SalesBill, true, kChallanStep);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(pending(o, 1), C("200"));
    QCOMPARE(pending(o, 2), C("0"));
    QCOMPARE(one(QStringLiteral("SELECT DocId FROM LnkTrn2 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}).toInt(),
             164);

    // More than is left: refused whole.
    const int before = allRows();
    // The first line asks for 250 where 200 are left, while the second asks for nothing, so the
    // refusal can come from the first line alone. The row total shows that no part of the bill
    // stayed.
    const SaveResult over = save(billFrom(o, "250", "0", 2), InvoiceLayout::SalesBill, true, kChallanStep);
    QVERIFY(!over.ok);
    QCOMPARE(over.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(over.title, QStringLiteral("Save Error"));
    QCOMPARE(allRows(), before);

    // Deleting the bill gives the quantity back.
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, r.spId, kSalesBill).ok);
    QCOMPARE(pending(o, 1), C("300"));
    QCOMPARE(pending(o, 2), C("200"));
}

// The order is put in by SQL, as order rows plus an offer of DocType '2' with two lines. offerOf()
// looks for DocType '1' and would not find it, so the Offer is filled in by hand with the ids
// inserted.
void TestSalesBillStore::billFromSalesOrder() {
    // SO/7 of party 31 offers 40 of product 3 and 10 of product 4 to sales bills.
    cnYear.execute(QStringLiteral(
        "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, DocId, DocDate, NewId, OldId, GrpId, ActId, CNTId, "
        "SttsId) VALUES (90, 'SO/', 7, 1, '2026-04-25', 1, 2, 4, 31, 33, '1')"));
    cnYear.execute(QStringLiteral(
        "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
        "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId, LnkNew1FrDt, LnkNew1ToDt) "
        "VALUES (90, 1, 2, 5, 0, '2', 90, 0, 1, 'SO/', 7, '2026-04-25', 4, 31, 5000, 0, 1, "
        "'2026-04-25', '2026-04-25')"));
    cnYear.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                  "VALUES (90, 90, 1, 3, 40, 100, 4000), (91, 90, 2, 4, 10, 100, 1000)"));
    Offer o{90, 90, 91};
    InvoiceDoc d = billFrom(o, "15", "10", 1);
    // An order moves no goods, so this bill posts its own stock, where a bill from a challan does
    // not. The products are replaced as well, since billFrom() leaves 1 and 2 on the lines and the
    // order offers 3 and 4.
    d.header.noStock = false;
    d.lines[0].prdId = 3;
    d.lines[1].prdId = 4;
    d.lines[0].srcSrNo = QStringLiteral("1");
    d.lines[1].srcSrNo = QStringLiteral("2");
    const SaveResult r = save(d, InvoiceLayout::SalesBill, true, kOrderStep);
    QVERIFY2(r.ok, qPrintable(r.message));
    // 40 less the 15 taken leaves 25, and the 10 of product 4 are used up.
    QCOMPARE(pending(o, 3), C("25"));
    QCOMPARE(pending(o, 4), C("0"));
    // Each line stores the number of the order line it came from in PrdExt4. The inner query sorts
    // by SrNo first, so the joined text has the lines in bill order.
    QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdExt4, ' ') FROM (SELECT PrdExt4 FROM SPDet "
                                "WHERE SPId = ? ORDER BY SrNo)"),
                 {r.spId})
                 .toString(),
             QStringLiteral("1 2"));
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {r.spId}).toString(),
             QStringLiteral("2"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}), 2);
}

// Covers the four pairings of the two routes to a challan. They are refused by different checks,
// so a change to one route needs the mixed rows as much as the plain ones.
void TestSalesBillStore::oneChallanIsBilledOnce_data() {
    QTest::addColumn<bool>("firstByLink");
    QTest::addColumn<bool>("secondByLink");
    QTest::newRow("by number, then by number") << false << false;
    QTest::newRow("through the link, then through the link") << true << true;
    QTest::newRow("by number, then through the link") << false << true;
    QTest::newRow("through the link, then by number") << true << false;
}

// Two users pick the same challan before either saves, each either by its
// number ("DC No") or through the link from challans; the second save, on
// its own connection, is refused and writes nothing.
void TestSalesBillStore::oneChallanIsBilledOnce() {
    QFETCH(bool, firstByLink);
    QFETCH(bool, secondByLink);
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    QVERIFY(dc.ok);
    const Offer o = offerOf(dc.spId, kChallanStep);
    // Through the link the bill takes the full 300 and 200, so nothing stays pending; by number it
    // holds the challan as a whole. Both use ids read before the first save, as a window opened
    // earlier would.
    auto bill = [&](bool byLink, qint64 no) {
        return byLink ? billFrom(o, "300", "200", no) : billOfChallan(dc.spId, no);
    };
    const InvoiceDoc first = bill(firstByLink, 1);

    // A second connection to the same file with the same key stands for the other user. It sees
    // the first bill only because that save was committed.
    db::Connection other;
    other.open(cnYear.path(), Globals::dbKey());
    const SaveResult a = save(first, InvoiceLayout::SalesBill, true, firstByLink ? kChallanStep : 0);
    QVERIFY2(a.ok, qPrintable(a.message));
    const int before = allRows();
    const SaveResult b =
        save(bill(secondByLink, 2), InvoiceLayout::SalesBill, true, secondByLink ? kChallanStep : 0, other);
    QVERIFY(!b.ok);
    // When both bills use the link, the second fails on the pending quantity with the general save
    // message. As soon as one of the two goes by number, the check on the challan itself answers,
    // with its own text and tone.
    if (firstByLink && secondByLink) {
        // Nothing of the challan is pending any more.
        QCOMPARE(b.message, QStringLiteral("Can't Save. Some problem occured while saving."));
        QCOMPARE(b.title, QStringLiteral("Save Error"));
    } else {
        QCOMPARE(b.message, QStringLiteral("For this DC, Sales invoice is already prepared."));
        QCOMPARE(b.title, QStringLiteral("Validation Message"));
        QCOMPARE(b.tone, docservices::Tone::Information);
    }
    QCOMPARE(allRows(), before);
    // The last argument is the bill to leave out of the check. With 0 the challan counts as
    // billed; with the id of the bill that holds it, the same challan is free, which is what lets
    // that bill be edited.
    QVERIFY(!ChallanBillable(other, kCtx, dc.spId, 0));
    QVERIFY(ChallanBillable(other, kCtx, dc.spId, a.spId)); // its own bill may load it again
    // Its own bill saves again with the challan.
    if (!firstByLink) {
        InvoiceDoc again = first;
        again.header.spId = a.spId;
        QVERIFY(save(again, InvoiceLayout::SalesBill, false).ok);
    }
}

// A bill that took only part of the challan through the link still keeps
// the challan from being billed by its number.
void TestSalesBillStore::partlyLinkedChallanIsNotBilledByNumber() {
    // The link takes 100 of 300 and 50 of 200, so quantity is still pending when the second bill
    // names the challan by number. That bill would hold the whole challan, so a partial take is
    // enough to refuse it. The last save takes exactly the rest, 200 and 150.
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    const Offer o = offerOf(dc.spId, kChallanStep);
    QVERIFY(save(billFrom(o, "100", "50", 1), InvoiceLayout::SalesBill, true, kChallanStep).ok);
    const int before = allRows();
    const SaveResult r = save(billOfChallan(dc.spId, 2), InvoiceLayout::SalesBill);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("For this DC, Sales invoice is already prepared."));
    QCOMPARE(allRows(), before);
    // The rest of it may still be taken through the link.
    QVERIFY(save(billFrom(o, "200", "150", 3), InvoiceLayout::SalesBill, true, kChallanStep).ok);
}

// The bill names challan DC/41, chosen by its number. Meanwhile, on a
// connection of their own, another user deleted DC/41 and may have saved a
// new challan, which took its key. The bill is refused as naming a deleted
// record, not as a challan already billed, and nothing is written.
void TestSalesBillStore::billByNumberOfAChallanGoneMeanwhile_data() {
    // `resaved` and `newDate` matter only when `deleted` is true. The untouched row is the
    // counterpart: the same request must go through when nobody has changed the challan.
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("resaved");
    QTest::addColumn<QDate>("newDate");
    QTest::newRow("deleted") << true << false << QDate();
    QTest::newRow("deleted, DC/41 saved again on another day") << true << true << QDate(2026, 5, 4);
    QTest::newRow("untouched") << false << false << QDate();
}

void TestSalesBillStore::billByNumberOfAChallanGoneMeanwhile() {
    QFETCH(bool, deleted);
    QFETCH(bool, resaved);
    QFETCH(QDate, newDate);
    const SaveResult dc = save(challan(41), InvoiceLayout::Challan);
    QVERIFY(dc.ok);
    // Reads the challan as the bill's user chose it. The stamp that comes with it is kept from
    // here until the save and is the proof of which challan was meant.
    const std::optional<sales::ChallanToBill> chosen = sales::ReadChallanToBill(cnYear, kCtx, dc.spId);
    QVERIFY(chosen);
    if (deleted) {
        db::Connection other;
        other.open(cnYear.path(), Globals::dbKey());
        QVERIFY(DeleteInvoice(other, cnMaster, kCtx, dc.spId, kDeliveryChallan).ok);
        if (resaved) {
            InvoiceDoc again = challan(41);
            again.header.docDate = newDate;
            const SaveResult r = save(again, InvoiceLayout::Challan, true, 0, other);
            QVERIFY(r.ok);
            // The new challan must have received the old key, otherwise the row would not test
            // anything new: with key and number both equal, the bill can tell the two apart only
            // by the stamp. Here the challans differ in their day, 2 May against 4 May.
            QCOMPARE(r.spId, dc.spId);
        }
    }
    const int before = allRows();
    // Built by hand because save() has no place for challanShown, the stamp the store compares
    // with the challan it finds at saving time.
    SaveRequest req;
    req.doc = billOfChallan(dc.spId, 1);
    req.layout = InvoiceLayout::SalesBill;
    req.challanShown = chosen->stamp;
    const SaveResult r = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    QCOMPARE(r.ok, !deleted);
    if (deleted) {
        QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(allRows(), before);
    }
}

void TestSalesBillStore::deleteLeavesNothing_data() {
    QTest::addColumn<bool>("fromChallan");
    QTest::newRow("bill entered directly") << false;
    QTest::newRow("bill from a challan") << true;
}

void TestSalesBillStore::deleteLeavesNothing() {
    QFETCH(bool, fromChallan);
    // The total of the freshly opened company, which need not be 0. Each delete is measured
    // against the total taken just before the matching save: the bill against withChallan, the
    // challan against this one.
    const int empty = allRows();
    SaveResult dc;
    InvoiceDoc d = salesBill();
    qint32 step = 0;
    if (fromChallan) {
        dc = save(challan(), InvoiceLayout::Challan);
        QVERIFY(dc.ok);
        d = billFrom(offerOf(dc.spId, kChallanStep), "300", "200", 1);
        step = kChallanStep;
    }
    const int withChallan = allRows();
    const SaveResult r = save(d, InvoiceLayout::SalesBill, true, step);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(allRows() > withChallan);
    const StoreResult del = DeleteInvoice(cnYear, cnMaster, kCtx, r.spId, kSalesBill);
    QVERIFY2(del.ok, qPrintable(del.message));
    QCOMPARE(allRows(), withChallan);
    if (fromChallan) {
        QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, dc.spId, kDeliveryChallan).ok);
        QCOMPARE(allRows(), empty);
    }
    // Not a purchase invoice: the purchase delete does not find it.
    const SaveResult again = save(salesBill(), InvoiceLayout::SalesBill);
    QVERIFY(!DeleteInvoice(cnYear, cnMaster, kCtx, again.spId).ok);
}

// The bill names the challan by number, so there is no take to stop the delete; the refusal has to
// come from the bill's reference to the challan. The order matters afterwards: once the bill is
// gone, the same challan can be deleted.
void TestSalesBillStore::billedChallanIsNotDeleted() {
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    const SaveResult bill = save(billOfChallan(dc.spId, 1), InvoiceLayout::SalesBill);
    QVERIFY2(bill.ok, qPrintable(bill.message));
    const int before = allRows();
    const StoreResult del = DeleteInvoice(cnYear, cnMaster, kCtx, dc.spId, kDeliveryChallan);
    QVERIFY(!del.ok);
    QCOMPARE(del.message, QStringLiteral("Can't Delete. Sales invoice is prepared from this DC."));
    QCOMPARE(del.title, QStringLiteral("Validation Message"));
    QCOMPARE(del.tone, docservices::Tone::Error);
    QCOMPARE(allRows(), before);
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, bill.spId, kSalesBill).ok);
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, dc.spId, kDeliveryChallan).ok);
}

void TestSalesBillStore::failureMidwayLeavesNothing_data() {
    // `table` is where the failure strikes: on the first insert into it when saving, on the first
    // delete from it when `deleting` is true. A table the store writes at a new stage deserves a
    // row of its own.
    QTest::addColumn<bool>("bill");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("deleting");
    // Each table is written (or removed) at a later step.
    for (const char* t : {"SPDet", "LnkTrn3", "File2", "MdlsDefM"})
        QTest::newRow(qPrintable(QStringLiteral("bill, %1").arg(QLatin1String(t)))) << true << t << false;
    for (const char* t : {"SF2", "LnkNew2", "MdlsDefM"})
        QTest::newRow(qPrintable(QStringLiteral("challan, %1").arg(QLatin1String(t)))) << false << t << false;
    QTest::newRow("bill delete, LnkTrn1") << true << QStringLiteral("LnkTrn1") << true;
    QTest::newRow("challan delete, LnkNew1") << false << QStringLiteral("LnkNew1") << true;
}

void TestSalesBillStore::failureMidwayLeavesNothing() {
    QFETCH(bool, bill);
    QFETCH(QString, table);
    QFETCH(bool, deleting);
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    QVERIFY(dc.ok);
    // The first challan is saved in every case, because a bill needs an offer to take from. For
    // the challan rows the document under test is a second one, number 2.
    const InvoiceDoc doc = bill ? billFrom(offerOf(dc.spId, kChallanStep), "100", "50", 1) : challan(2);
    const InvoiceLayout layout = bill ? InvoiceLayout::SalesBill : InvoiceLayout::Challan;
    const qint32 step = bill ? kChallanStep : 0;
    SaveResult saved;
    if (deleting) {
        saved = save(doc, layout, true, step);
        QVERIFY(saved.ok);
    }
    const int before = allRows();
    // A temporary trigger belongs to this connection and is not stored in the file. RAISE(ABORT)
    // undoes just the failing statement and leaves the transaction open in SQLite, so the rows
    // written before it go away only if the store itself rolls back.
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE %1 ON main.%2 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(deleting ? QStringLiteral("DELETE") : QStringLiteral("INSERT"), table));
    // The save's result is converted to StoreResult so that both branches of the conditional have
    // one type; ok and message are all that is needed from it.
    const StoreResult r = deleting ? DeleteInvoice(cnYear, cnMaster, kCtx, saved.spId, DocIdOf(layout))
                                   : StoreResult(save(doc, layout, true, step));
    QVERIFY(!r.ok);
    // The user is to read that nothing was stored or removed, without the database's own error
    // text in the message.
    QVERIFY2(r.message.contains(QStringLiteral("nothing was")) &&
                 !r.message.contains(QStringLiteral("injected")),
             qPrintable(r.message));
    // An open transaction left behind would hold up the next call. With the trigger dropped, the
    // very same save or delete must succeed, which shows the failure left nothing in its way.
    QVERIFY(!cnYear.inTransaction());
    QCOMPARE(allRows(), before);
    cnYear.execute(QStringLiteral("DROP TRIGGER injected"));
    if (deleting)
        QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, saved.spId, DocIdOf(layout)).ok);
    else
        QVERIFY(save(doc, layout, true, step).ok);
}

void TestSalesBillStore::anotherClerksChangeIsInTheMark_data() {
    // Each statement sets a value that differs from the one salesBill() leads to, so the row
    // really changes. `seen` says whether the column counts towards the mark; BillDate does not,
    // though it changes from 6 May to 9 May.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("seen");
    QTest::newRow("issue day") << "UPDATE SP SET IssDate = '2026-05-09' WHERE SPId = ?" << true;
    QTest::newRow("removal day") << "UPDATE SP SET RemvDate = '2026-05-09' WHERE SPId = ?" << true;
    QTest::newRow("issue time") << "UPDATE SP SET IssTime = '11:45' WHERE SPId = ?" << true;
    QTest::newRow("removal time") << "UPDATE SP SET RemvTime = '11:45' WHERE SPId = ?" << true;
    QTest::newRow("LR date") << "UPDATE SP SET LRDate = '2026-05-09' WHERE SPId = ?" << true;
    // Not a column of the sales bill's own.
    QTest::newRow("the bill date column") << "UPDATE SP SET BillDate = '2026-05-09' WHERE SPId = ?" << false;
}

// What another clerk saves over a sales bill shown on this clerk's screen is
// seen by the mark read with it.
void TestSalesBillStore::anotherClerksChangeIsInTheMark() {
    QFETCH(QString, change);
    QFETCH(bool, seen);
    const SaveResult r = save(salesBill(), InvoiceLayout::SalesBill);
    QVERIFY2(r.ok, qPrintable(r.message));
    // The mark comes with the bill as shown and must equal the one DocMark reads on its own, or an
    // edit would look like somebody else's change at once.
    const std::optional<sales::StoredSalesBill> shown = sales::LoadSalesBill(cnYear, kCtx, r.spId);
    QVERIFY(shown);
    QCOMPARE(docservices::DocMark(cnYear, docservices::kBillTable, r.spId), shown->mark);
    // One row changed is part of the check: an update that hit nothing would make the unseen row
    // pass for the wrong reason.
    QCOMPARE(cnYear.execute(change, {r.spId}), 1);
    QCOMPARE(docservices::DocMark(cnYear, docservices::kBillTable, r.spId) != shown->mark, seen);
    // Loading the bill again must lead to the same verdict as DocMark, so both ways of getting a
    // mark have to cover the same columns.
    QCOMPARE(sales::LoadSalesBill(cnYear, kCtx, r.spId)->mark != shown->mark, seen);
}

// A sales bill of EN8 bar 100 @ 60.00, bright bar 50 @ 80.00, EN8 bar
// 100 @ 90.00; a sales return took all of line 3 through a step that allows
// edits. The bill shown again and saved without a line: the take follows its
// line, and only its own line may not go.
void TestSalesBillStore::editOfATakenBillKeepsTheTakeOnItsLine_data() {
    QTest::addColumn<int>("drop"); // the line deleted
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("offered"); // what the picker offers afterwards
    QTest::addColumn<int>("takenLine");   // where the take points afterwards
    QTest::newRow("untaken line above deleted") << 2 << true << QStringLiteral("1:1 100@60.00") << 2;
    QTest::newRow("untaken line at the top deleted") << 1 << true << QStringLiteral("1:2 50@80.00") << 2;
    QTest::newRow("taken line deleted") << 3 << false << QStringLiteral("1:1 100@60.00, 2:2 50@80.00") << 3;
}

void TestSalesBillStore::editOfATakenBillKeepsTheTakeOnItsLine() {
    QFETCH(int, drop);
    QFETCH(bool, ok);
    QFETCH(QString, offered);
    QFETCH(int, takenLine);
    // BaseEdit is '1' in this step, so a bill already taken from may still be edited. The taking
    // document below is of kind 171, the kind the step leads to.
    cnMaster.execute(QStringLiteral(
        "INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, "
        "BaseEdit, AgQDefExt1) VALUES (8, 1, '1', 165, '1', 171, 'Sales Bill to Sales Return', "
        "'1', '1000000000')"));
    InvoiceDoc d = salesBill();
    d.lines = {line(1, 1, "100", "60"), line(2, 2, "50", "80"), line(3, 1, "100", "90")};
    const SaveResult saved = save(d, InvoiceLayout::SalesBill);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const Offer offer = offerOf(saved.spId, 8);
    QVERIFY(offer.lnkNew1Id > 0);
    testsupport::recordTake(
        cnYear, cnMaster,
        testsupport::takingDocument(171, 9500, QStringLiteral("SR/"), 1, QDate(2026, 5, 8), 31),
        offer.lnkNew1Id, 3, 1, C("100"), C("90"), 8);
    // Loads the pending lines anew at every call, so the text shows what is stored at that moment,
    // both before and after the edit.
    const auto picker = [&offer] {
        docservices::PendingLines p;
        p.load(cnMaster, 1, 2, 8, 31, QDate(2026, 5, 31));
        QStringList out;
        for (const docservices::PendingLine& l : p.lines(offer.lnkNew1Id))
            out << QStringLiteral("%1:%2 %3@%4")
                       .arg(l.poSrNo)
                       .arg(l.prdId)
                       .arg(l.balance.toString(), l.rate.toString(2));
        return out.join(QStringLiteral(", "));
    };
    QCOMPARE(picker(), QStringLiteral("1:1 100@60.00, 2:2 50@80.00"));

    const std::optional<sales::StoredSalesBill> shown = sales::LoadSalesBill(cnYear, kCtx, saved.spId);
    QVERIFY(shown);
    // Goes the way of an edit: the invoice is built from the stored bill, loses a line and is
    // written back. removeLine() counts from 0, hence drop - 1. The header also comes from the
    // stored bill; `d` supplies what is neither in the header nor set by writeTo().
    sales::SalesInvoice inv = sales::SalesInvoice::fromStored(*shown);
    inv.removeLine(drop - 1);
    InvoiceDoc edit = d;
    edit.header = shown->header;
    edit.header.spId = saved.spId;
    inv.writeTo(edit);
    const SaveResult r = save(edit, InvoiceLayout::SalesBill, false);
    QVERIFY2(r.ok == ok, qPrintable(r.message));
    // The message names the line by its number before the edit, since the saved document no longer
    // contains it.
    if (!ok)
        QVERIFY2(r.message.contains(QStringLiteral("that was line 3 can not be deleted")),
                 qPrintable(r.message));
    QCOMPARE(picker(), offered);
    // Reads the source line of the take. LnkTrn2 is searched by the bill's id and the step, as the
    // take is stored with the document it was taken from.
    QCOMPARE(one(QStringLiteral("SELECT SrcSrNo FROM LnkTrn3 WHERE LnkTrn2Id IN (SELECT LnkTrn2Id FROM "
                                "LnkTrn2 WHERE TrnId = ? AND AgQDefId = 8)"),
                 {saved.spId})
                 .toInt(),
             takenLine);
}

void TestSalesBillStore::storedBillAndChallanReadBack() {
    InvoiceDoc d = salesBill();
    // One less than 16 % of 10,000.00. Reading the bill back has to give 1,600.00 all the same,
    // with the net at 13,374.80.
    d.charges.excVal = C("1599"); // stored apart from what the gross gives
    const SaveResult r = save(d, InvoiceLayout::SalesBill);
    QVERIFY(r.ok);
    const std::optional<sales::StoredSalesBill> s = sales::LoadSalesBill(cnYear, kCtx, r.spId);
    QVERIFY(s);
    // Every header field the bill stores comes back for an edit.
    const InvoiceHeader& hs = s->header;
    const InvoiceHeader& hd = d.header;
    QCOMPARE(hs.spId, r.spId);
    QCOMPARE(hs.docPref, hd.docPref);
    QCOMPARE(hs.docNo, hd.docNo);
    QCOMPARE(hs.docDate, hd.docDate);
    QCOMPARE(hs.dueDays, hd.dueDays);
    QCOMPARE(hs.actId, hd.actId);
    QCOMPARE(hs.consigneeId, 32);
    QCOMPARE(hs.customerId, hd.customerId);
    QCOMPARE(hs.exGoodId, hd.exGoodId);
    QCOMPARE(hs.jobName, hd.jobName);
    QCOMPARE(hs.color, hd.color);
    QCOMPARE(hs.dcNo, hd.dcNo);
    QCOMPARE(hs.dcDate, hd.dcDate);
    QCOMPARE(hs.orderNo, hd.orderNo);
    QCOMPARE(hs.orderDate, hd.orderDate);
    QCOMPARE(hs.lrNo, hd.lrNo);
    QCOMPARE(hs.lrDate, hd.lrDate);
    QCOMPARE(hs.chapterHead, hd.chapterHead);
    QCOMPARE(hs.vehicleNo, hd.vehicleNo);
    QCOMPARE(hs.narration, hd.narration);
    QCOMPARE(hs.issDate, hd.issDate);
    QCOMPARE(hs.issTime, QStringLiteral("10:30"));
    QCOMPARE(hs.remvDate, hd.remvDate);
    QCOMPARE(hs.remvTime, hd.remvTime);
    QCOMPARE(hs.noStock, hd.noStock);
    QCOMPARE(hs.sttsId, hd.sttsId);
    QCOMPARE(s->lines.size(), 2);
    // 100 x 60 is 6,000.00, and the duty at the line's 16 % is 960.00. The duty is compared on the
    // loaded line and was not set on the line that was saved.
    QCOMPARE(s->lines[0].amount, C("6000"));
    QCOMPARE(s->lines[0].duty, C("960"));
    QCOMPARE(s->lines[0].remark, QStringLiteral("heat no 44"));
    // The excise is worked out again from the gross; the net follows it.
    QCOMPARE(s->footer.excise, C("1600"));
    QCOMPARE(s->footer.net, C("13374.80"));
    QVERIFY(!s->footer.cst);
    QCOMPARE(s->ids.file1Id, r.ids.file1Id);
    // Not a sales bill of this company and year: nothing.
    QVERIFY(!sales::LoadSalesBill(cnYear, InvoiceContext{1, 1, 1, 0, {}, {}}, r.spId));

    const SaveResult dc = save(challan(7), InvoiceLayout::Challan);
    // The text is prefix and number run together, found without regard to outer blanks or case. It
    // must match as a whole: DC/71 does not find DC/7.
    const std::optional<sales::ChallanToBill> c =
        sales::FindChallanToBill(cnYear, kCtx, QStringLiteral(" dc/7 "));
    QVERIFY(c);
    QCOMPARE(c->spId, dc.spId);
    QCOMPARE(c->actId, 31);
    QCOMPARE(c->lines.size(), 2);
    // The single rate for the whole challan: 34,000.00 over 500 pieces.
    QCOMPARE(sales::SummariseChallan(c->lines).rate, C("68"));
    QVERIFY(!sales::FindChallanToBill(cnYear, kCtx, QStringLiteral("DC/71")));
    QVERIFY(!sales::FindChallanToBill(cnYear, kCtx, QStringLiteral("SB/1"))); // a bill is no challan
}

void TestSalesBillStore::headerFromLinkedSource() {
    // Checks what a bill's header takes over from the source of a linked line. Fields the source
    // does not give stay empty optionals; value_or() turns a missing one into a failed comparison
    // instead of a read of an empty optional. The challan gives its own number as dcNo and passes
    // on the order number it stores.
    const SaveResult dc = save(challan(), InvoiceLayout::Challan);
    const qint32 offer = offerOf(dc.spId, kChallanStep).lnkNew1Id;
    sales::SourceHeader h = sales::ReadSourceHeader(cnYear, Globals::cnDatSet, offer);
    QCOMPARE(h.dcNo.value_or(QString()), QStringLiteral("DC/1"));
    QCOMPARE(h.dcDate.value_or(QDate()), QDate(2026, 5, 2));
    QCOMPARE(h.orderNo.value_or(QString()), QStringLiteral("CUST-PO-9"));
    QCOMPARE(h.lrNo.value_or(QString()), QStringLiteral("LR-4"));
    QCOMPARE(h.customerId.value_or(0), 33);
    QVERIFY(sales::OfferIsChallan(cnYear, Globals::cnDatSet, offer));

    // A sales order hands over its number, date and customer, not its job name.
    cnYear.execute(QStringLiteral(
        "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, DocId, DocDate, NewId, OldId, GrpId, ActId, CNTId, "
        "IdMark1, SttsId) VALUES (90, 'SO/', 7, 1, '2026-04-25', 1, 2, 4, 31, 34, 'JW', '1')"));
    cnYear.execute(QStringLiteral(
        "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
        "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
        "VALUES (90, 1, 2, 5, 0, '2', 90, 0, 1, 'SO/', 7, '2026-04-25', 4, 31, 5000, 0, 1)"));
    // The order has 'JW' in IdMark1, so the empty job name shows that it is held back, not that
    // there was nothing to hand over. An order has no challan number to give, and an offer id that
    // does not exist gives no order number.
    h = sales::ReadSourceHeader(cnYear, Globals::cnDatSet, 90);
    QCOMPARE(h.orderNo.value_or(QString()), QStringLiteral("SO/7"));
    QCOMPARE(h.orderDate.value_or(QDate()), QDate(2026, 4, 25));
    QCOMPARE(h.customerId.value_or(0), 34);
    QVERIFY(!h.jobName);
    QVERIFY(!h.dcNo);
    QVERIFY(!sales::OfferIsChallan(cnYear, Globals::cnDatSet, 90));
    QVERIFY(!sales::ReadSourceHeader(cnYear, Globals::cnDatSet, 999).orderNo);
}

// The sales bill and the challan take a picked line's source alike where
// their rules are the same: a challan's or a sales order's header, nothing
// from an offer that is gone; a sales order's gone row leaves its offer's number.
void TestSalesBillStore::billAndChallanReadOneSource_data() {
    // `bill` is true where job name, colour and challan number must agree as well. For orders the
    // two readers follow different rules there, so those three are not compared.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("bill"); // a bill-family source: its row's job, colour and challan number
    QTest::newRow("delivery challan") << "challan" << true;
    QTest::newRow("sales order") << "order" << false;
    QTest::newRow("sales order whose row is gone") << "order gone" << false;
    QTest::newRow("offer gone") << "none" << false;
}

void TestSalesBillStore::billAndChallanReadOneSource() {
    QFETCH(QString, source);
    QFETCH(bool, bill);
    // No offer has this id, so the "none" row reads a missing offer without further setup. Both
    // order rows insert the offer, but only "order" inserts the SPOrd row behind it.
    qint32 offer = 999;
    if (source == QLatin1String("challan")) {
        offer = offerOf(save(challan(), InvoiceLayout::Challan).spId, kChallanStep).lnkNew1Id;
    } else if (source.startsWith(QLatin1String("order"))) {
        if (source == QLatin1String("order"))
            cnYear.execute(QStringLiteral(
                "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, DocId, DocDate, NewId, OldId, GrpId, ActId, "
                "CNTId, IdMark1, IdMark2, SttsId) VALUES (90, 'SO/', 7, 1, '2026-04-25', 1, 2, 4, 31, 34, "
                "'JW', 'Blue', '1')"));
        cnYear.execute(QStringLiteral(
            "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
            "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
            "VALUES (90, 1, 2, 5, 0, '2', 90, 0, 1, 'SO/', 7, '2026-04-25', 4, 31, 5000, 0, 1)"));
        offer = 90;
    }
    const sales::SourceHeader b = sales::ReadSourceHeader(cnYear, Globals::cnDatSet, offer);
    const sales::LinkSourceHeader c = sales::ReadLinkSource(cnYear, Globals::cnDatSet, offer);
    QCOMPARE(b.orderNo, c.orderNo);
    QCOMPARE(b.orderDate, c.orderDate);
    QCOMPARE(b.lrNo, c.lrNo);
    QCOMPARE(b.lrDate, c.lrDate);
    QCOMPARE(b.vehicleNo, c.vehicleNo);
    // One reader leaves the customer empty while the other may give 0 for none, so presence is
    // compared with being above 0, and the ids only when there is one.
    QCOMPARE(b.customerId.has_value(), c.custId.value_or(0) > 0);
    if (b.customerId) QCOMPARE(b.customerId, c.custId);
    if (bill) {
        QCOMPARE(b.dcNo, c.dcNo);
        QCOMPARE(b.jobName, c.jobName);
        QCOMPARE(b.color, c.color);
    }
    // With the order's row gone, the number can still be read from the offer's own prefix and
    // number; only a missing offer leaves nothing.
    QCOMPARE(b.orderNo.has_value(), source != QLatin1String("none"));
}

void TestSalesBillStore::numberLimit_data() {
    // The layout is passed as an int and cast back in the test. `word` is the document's name as
    // the messages use it, so it must match their wording exactly.
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("word");
    QTest::newRow("purchase invoice") << int(InvoiceLayout::Excise) << "invoice";
    QTest::newRow("sales bill") << int(InvoiceLayout::SalesBill) << "sales bill";
    QTest::newRow("delivery challan") << int(InvoiceLayout::Challan) << "challan";
}

// The largest number the number box takes is saved once; the next save of
// that number finds none left instead of going past it, and a stored number
// beyond it stops the proposal instead of overflowing.
void TestSalesBillStore::numberLimit() {
    QFETCH(int, layout);
    QFETCH(QString, word);
    const InvoiceLayout l = InvoiceLayout(layout);
    const int docId = DocIdOf(l);
    InvoiceDoc d = l == InvoiceLayout::Challan ? challan() : salesBill();
    d.header.purActId = 4;
    d.header.docPref = QStringLiteral("N/");
    // The largest signed 32-bit number, and still allowed.
    d.header.docNo = 2147483647;
    const SaveResult first = save(d, l);
    QVERIFY2(first.ok, qPrintable(first.message));
    QCOMPARE(first.docNo, qint64(2147483647));

    const int before = allRows();
    // The document has no spId, so this is a second new one with a number already in use. Such a
    // save normally moves on to the next free number, as the prefix test below shows; here that
    // would be 2147483648, so it is refused.
    const SaveResult second = save(d, l);
    QVERIFY(!second.ok);
    const QString article = word.startsWith(QLatin1Char('i')) ? QStringLiteral("an ") : QStringLiteral("a ");
    // The text needs the right article, "an invoice" but "a challan". Here %1 is the word and %2
    // the article; in the later message the two are the other way round.
    QCOMPARE(second.message, QStringLiteral("No %1 number is left after N/2147483647: %2%1 number can not be "
                                            "larger than 2147483647.")
                                 .arg(word, article));
    QCOMPARE(second.title, QStringLiteral("Validation Message"));
    QCOMPARE(allRows(), before);

    // Past the limit from the start, not by moving on, hence the different message. The LL suffix
    // keeps the literal in 64 bits.
    d.header.docNo = 2147483648LL;
    const SaveResult beyond = save(d, l);
    QVERIFY(!beyond.ok);
    QVERIFY2(beyond.message.endsWith(QStringLiteral(" No. N/2147483648 can not be saved: %1%2 number can not "
                                                    "be larger than 2147483647.")
                                         .arg(article, word)),
             qPrintable(beyond.message));
    QCOMPARE(allRows(), before);

    // A proposal reports the limit by throwing a DbError, not by a return value, so a call that
    // returns counts as not refused. Challans are asked through their own ProposeDocNo in sales.
    // The small "n/" must find the series stored as "N/".
    auto proposalRefused = [&] {
        try {
            if (l == InvoiceLayout::Challan)
                sales::ProposeDocNo(cnYear, sales::ChallanContext{1, 2, 1, 0, QString(), QStringLiteral("1")},
                                    QStringLiteral("n/"));
            else
                ProposeDocNo(cnYear, kCtx, QStringLiteral("n/"), docId);
        } catch (const db::DbError& e) {
            return e.description().startsWith(QStringLiteral("No %1 number is left").arg(word));
        }
        return false;
    };
    QVERIFY(proposalRefused());
    // The largest signed 64-bit number: adding one to it would overflow, so the limit has to be
    // checked before the next number is formed.
    cnYear.execute(QStringLiteral("UPDATE SP SET DocNo = 9223372036854775807 WHERE SPId = ?"), {first.spId});
    QVERIFY(proposalRefused());
    // The limit belongs to one prefix; a series not yet used still starts at 1.
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("other/"), docId), qint64(1));
}

// Prefixes that differ only in the letter case of a letter beyond ASCII are
// one series: the second challan numbered 1 is saved as 2.
void TestSalesBillStore::challanPrefixesDifferingInCaseAreOneSeries() {
    // SQLite's own case folding covers ASCII letters alone, so é and É are one series only if the
    // store compares them by wider rules. The prefix also ends in a digit, which must not be read
    // as part of the number.
    InvoiceDoc a = challan();
    a.header.docPref = QStringLiteral("é/1");
    const SaveResult first = save(a, InvoiceLayout::Challan);
    QVERIFY(first.ok);
    InvoiceDoc b = challan();
    b.header.docPref = QStringLiteral("É/1");
    db::Connection other;
    other.open(cnYear.path(), Globals::dbKey());
    const SaveResult second = save(b, InvoiceLayout::Challan, true, 0, other);
    QVERIFY2(second.ok, qPrintable(second.message));
    // The caller learns of the changed number through this flag. The next proposal is 3, so both
    // spellings were counted together.
    QVERIFY(second.renumbered);
    QCOMPARE(second.docNo, qint64(2));
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral(" é/1 "), kDeliveryChallan), qint64(3));
}

// The same for the bill entry's search, browse and numbering.
void TestSalesBillStore::billPrefixesDifferingInCaseAreOneSeries() {
    InvoiceDoc a = salesBill();
    a.header.docPref = QStringLiteral("é/");
    const SaveResult first = save(a, InvoiceLayout::SalesBill);
    QVERIFY2(first.ok, qPrintable(first.message));
    // The entry gets its context through a function, called when needed, instead of a stored copy.
    // Search, browsing and numbering each take the prefix in the other letter case and must reach
    // the one bill saved.
    sales::SalesBillEntry entry(cnYear, cnMaster, cnFormDef, [] { return kCtx; });
    QCOMPARE(entry.find(QStringLiteral(" É/"), 1), first.spId);
    const QList<docservices::DocRef> series = entry.browseList(QStringLiteral("É/"));
    QCOMPARE(series.size(), 1);
    QCOMPARE(series[0].id, first.spId);
    QCOMPARE(entry.proposeNumber(QStringLiteral("É/")), qint64(2));
}

// "Q/1" number 1 and "Q/" number 11 both read "Q/11": both are named, and
// neither is taken for the other.
void TestSalesBillStore::challanNumberNamingTwoChallans() {
    InvoiceDoc a = challan();
    a.header.docPref = QStringLiteral("Q/1");
    a.header.docNo = 1;
    InvoiceDoc b = challan(11);
    b.header.docPref = QStringLiteral("Q/");
    const SaveResult q1 = save(a, InvoiceLayout::Challan);
    const SaveResult q11 = save(b, InvoiceLayout::Challan);
    QVERIFY(q1.ok && q11.ok);
    // Expects the challan with the prefix "Q/" first although it was saved second, so the order is
    // not that of saving. The master connection is given here, and the match carries the party's
    // name; the call further down passes none and needs just the count.
    const QList<sales::ChallanMatch> m =
        sales::MatchChallans(cnYear, &cnMaster, 1, 2, QStringLiteral(" q/11 "));
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].spId, q11.spId);
    QCOMPARE(m[0].prefix, QStringLiteral("Q/"));
    QCOMPARE(m[0].no, qint64(11));
    QCOMPARE(m[1].spId, q1.spId);
    QVERIFY(!m[1].party.isEmpty());
    // A text that fits two challans is not settled by picking one: the search gives nothing. The
    // id of a match leads to the exact challan.
    QVERIFY(!sales::FindChallanToBill(cnYear, kCtx, QStringLiteral("Q/11")));
    const std::optional<sales::ChallanToBill> c = sales::ReadChallanToBill(cnYear, kCtx, q11.spId);
    QVERIFY(c);
    QCOMPARE(c->spId, q11.spId);
    QCOMPARE(sales::MatchChallans(cnYear, nullptr, 1, 2, QStringLiteral("Q/111")).size(), 0);
    QVERIFY(!sales::FindChallanToBill(cnYear, kCtx, QStringLiteral("q/12")));
}

// A challan's one line whose amount no stored rate gives back over its
// quantity is refused, and nothing of the bill is written; a line that one
// does stores that rate.
void TestSalesBillStore::challanLineBeyondItsRateIsRefused() {
    InvoiceDoc d = salesBill();
    // 3 x 133,333,333,333,333.34 is 400,000,000,000,000.02, one paisa above the amount set on the
    // next line, and a rate ending in .33 falls two paise below it, so the rate has to be worked
    // out from the amount.
    InvoiceLine l = line(1, -1, "3", "133333333333333.34");
    l.amount = C("400000000000000.01");
    d.lines = {l};
    SaveRequest req;
    req.doc = d;
    req.layout = InvoiceLayout::SalesBill;
    SaveResult r = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("The number is too large."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 165")), 0);
    // Looks for details without a bill: the rows belonging to other document kinds must be all the
    // rows there are, so one left over from the refused save would make the counts differ.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet")),
             count(QStringLiteral(
                 "SELECT count(*) FROM SPDet WHERE SPId IN (SELECT SPId FROM SP WHERE DocId <> 165)")));

    // The rate given does not fit: 9,999 x 1.01 is 10,098.99, not 10,049.00. A rate of 1.005 gives
    // 10,048.995, which rounds to the amount, so that rate is stored in place of the one on the
    // line.
    l = line(1, -1, "9999", "1.01");
    l.amount = C("10049");
    req.doc.lines = {l};
    r = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(one(QStringLiteral("SELECT Rate FROM SPDet WHERE SPId = ?"), {r.spId}).toDouble(), 1.005);
}

// The generated .moc is included after the class because Q_OBJECT is used in a source file here;
// without it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestSalesBillStore)
#include "tst_salesbillstore.moc"
