// Saving, showing, editing and deleting the invoice with document-level
// charges on the sample company's year 2026-27, and the sample company that
// uses this layout.

#include "Figures.h"
#include "Links.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "invoices/ChargesStore.h"
#include "invoices/ExciseInvoice.h"
#include "invoices/ExciseInvoiceEntry.h"
#include "platform/ui/MsgBox.h"

#include <QTest>

#include <memory>

using namespace invoices;
using Globals::cnFormDef;
using Globals::cnMaster;
using Globals::cnYear;
using namespace testsupport;

namespace {

// Company 1, year 2. Tests that need another company or year copy this and change newId or oldId,
// as the lookup of a foreign invoice and the sample company's test do.
const InvoiceContext kCtx{1, 2, 1, 0, QStringLiteral("ENG"), QStringLiteral("1")};

// PO/1 of the sample offers 500 of product 1 (offered line 4) and 500 of
// product 2 (line 5) to invoices through step 2.
const LnkMdl::OfferKey kOrder1{2, 1, 2, QStringLiteral("2"), 2, QStringLiteral("PO/"), 1, QDate(2026, 4, 10),
                               31};

// Builds one invoice line from typed figures, with nos and qty given the same number. The chain
// call comes last because it works the discount, tax and total out of the fields set above it. The
// duty is not worked out here: handInvoice brings it in later through dutyRateChanged.
ChargesLine line(int sr, qint32 prd, const char* qty, const char* rate, const char* disc, const char* type,
                 const char* taxRate) {
    ChargesLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.unitId = 2;
    l.packId = 1;
    l.nos = C(qty);
    l.qty = C(qty);
    l.rate = C(rate);
    l.discRate = C(disc);
    l.taxType = QString::fromLatin1(type);
    l.staxRate = C(taxRate);
    ChargesLineChain(l);
    return l;
}

// Worked by hand:
//   1: 10 x 100.00 = 1000.00, LST 4 % = 40.00, total 1040.00; duty 16 % 160.00
//   2: 3 x 33.33 = 99.99, discount 10 % 10.00, CST 2 % of 89.99 = 1.80, total 91.79;
//      duty 16 % of 89.99 = 14.40
// Amount 1099.99, Gross 1131.79; packing 1 % of the amount 11.00; SubTotal I 1142.79;
// duty 16 % 182.85; cess 2 % 3.66; SubTotal II 1329.30; octroi 3 % 39.88, add
// other 2 1 % 13.29; net 1382.47 rounds to 1382.00, round-off -0.47.
ChargesInvoice handInvoice() {
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("PK");
    h.docNo = 7;
    h.docDate = QDate(2026, 5, 5);
    h.dueDays = QStringLiteral("30");
    // The due date is set apart from dueDays, so the two have to agree by hand: 5 May plus 30 days
    // is 4 June.
    inv.dueDate = QDate(2026, 6, 4);
    h.actId = 31;
    h.exGoodId = 3;
    h.jobName = QStringLiteral("JW-1");
    h.color = QStringLiteral("Black");
    h.grnNo = QStringLiteral("GRN-5");
    h.grnDate = QDate(2026, 5, 4);
    h.lrNo = QStringLiteral("LR-81");
    h.lrDate = QDate(2026, 5, 1);
    h.orderNo = QStringLiteral("PO/1");
    h.orderDate = QDate(2026, 4, 10);
    h.billNo = QStringLiteral("DST/881");
    h.billDate = QDate(2026, 5, 2);
    h.chapterHead = QStringLiteral("7214");
    h.destination = QStringLiteral("Nashik");
    h.transport = QStringLiteral("VRL");
    h.vehicleNo = QStringLiteral("MH15 AB 1234");
    h.narration = QStringLiteral("Bar stock");
    inv.lines = {line(1, 1, "10", "100", "0", "LST", "4"), line(2, 2, "3", "33.33", "10", "CST", "2")};
    // The remark is followed through two tables: it must show up in SPDet and again in the offer
    // row of LnkNew2.
    inv.lines[0].remark = QStringLiteral("mill cert");
    inv.footer.box[BPackRate] = C("1");
    inv.footer.box[BETRate] = C("2");
    inv.footer.box[BOctrRate] = C("3");
    inv.footer.box[BAdd2Rate] = C("1");
    // Carried and stored, but not part of the net: 1329.30 + 39.88 + 13.29 is already 1382.47
    // without it.
    inv.footer.transIns = C("12.5");
    // The lines and the typed footer rates have to be in place before this call. The duty rate
    // follows as an edit of its own, which brings the duty to the lines and to the footer.
    inv.recalc();
    inv.dutyRateChanged(C("16"));
    return inv;
}

// Saves through the global connections under kCtx. An edit passes isNew as false and needs the
// stored id in the invoice's header.spId. Step 0 goes with lines typed by hand; the linked test
// passes step 2, the one its order is offered through.
SaveResult save(const ChargesInvoice& inv, bool isNew = true, qint32 step = 0) {
    return SaveChargesInvoice(cnYear, cnMaster, cnFormDef, kCtx, inv, isNew, step);
}

// Invoices offer their lines on through a step out of the purchase invoice.
void addReturnStep(const QString& baseEdit = QStringLiteral("0")) {
    // Id 8 is what offeredLines, the recorded take and the queries on AgQDefId look for, so it has
    // to change in all those places together. Call this before the save under test, which then has
    // a step to offer its lines under. BaseEdit "1" stands for a step that allows edits after a
    // take.
    cnMaster.execute(
        QStringLiteral("INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, "
                       "BaseEdit, AgQDefExt1) VALUES (8, 1, '1', 170, '1', 171, "
                       "'Purchase Invoice to Purchase Return', ?, '1000000000')"),
        {baseEdit});
}

// What the picker offers of an invoice's offer under the return step:
// "Sr:product balance@rate" per line.
QString offeredLines(qint32 offerId) {
    docservices::PendingLines picker;
    picker.load(cnMaster, 1, 2, 8, 31, QDate(2026, 5, 31));
    QStringList out;
    for (const docservices::PendingLine& l : picker.lines(offerId))
        out << QStringLiteral("%1:%2 %3@%4")
                   .arg(l.poSrNo)
                   .arg(l.prdId)
                   .arg(l.balance.toString(), l.rate.toString(2));
    return out.join(QStringLiteral(", "));
}

} // namespace

// Drives the store from typed invoice to tables and back. handInvoice supplies figures worked by
// hand, save() posts them, and the tests then either read the tables by SQL or load the invoice
// again and compare. Failures are provoked with temporary triggers that abort a write, after which
// the row counts must be what they were. QTest runs init and cleanup around each test and each
// data row, so no test may count on what another one stored.
class TestChargesStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void handFiguresHold();
    void saveWritesTheChargesLayout();
    void storedInvoiceShowsAsSaved();
    void taxKindReadBackAsStored_data();
    void taxKindReadBackAsStored();
    void emptyDateStaysEmpty_data();
    void emptyDateStaysEmpty();
    void editRepostsInPlace();
    void deleteRemovesEveryPosting();
    void failureMidwayLeavesNothing_data();
    void failureMidwayLeavesNothing();
    void failedEditKeepsTheStoredInvoice();
    void editOfAnInvoiceDeletedMeanwhile();
    void linkedSaveRechecksPendingQuantity();
    void editOfATakenInvoiceKeepsTheTakeOnItsLine_data();
    void editOfATakenInvoiceKeepsTheTakeOnItsLine();
    void sampleCompanyUsesThisLayout();

private:
    // Held from init to cleanup. The tests reach the data through the global connections, and use
    // this object directly just to switch to another company.
    std::unique_ptr<testsupport::SampleSession> m_session;
};

// Several tests count on a year without invoices of their own making: the first save must get SPId
// 1, and some counts have no WHERE clause. The session's date is the day after the invoice's.
void TestChargesStore::init() {
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
}

// Lets the session go before the next init. Without this the assignment there would construct the
// new session while the old one was still alive. QTest calls cleanup after a failed test too.
void TestChargesStore::cleanup() {
    m_session.reset();
}

// Checks the arithmetic with nothing saved. When this fails along with the store tests, look at
// the calculation first, since the others compare stored rows with these same figures.
void TestChargesStore::handFiguresHold() {
    const ChargesInvoice inv = handInvoice();
    QCOMPARE(inv.lines[1].discVal, C("10"));
    QCOMPARE(inv.lines[1].staxVal, C("1.8"));
    QCOMPARE(inv.lines[1].edVal, C("14.4"));
    const ChargesFooter& f = inv.footer;
    QCOMPARE(f.amount, C("1099.99"));
    QCOMPARE(f.gross, C("1131.79"));
    QCOMPARE(f.box[BPackVal], C("11"));
    QCOMPARE(f.subTot1, C("1142.79"));
    QCOMPARE(f.excVal, C("182.85"));
    QCOMPARE(f.box[BETVal], C("3.66"));
    QCOMPARE(f.subTot2, C("1329.3"));
    QCOMPARE(f.box[BOctrVal], C("39.88"));
    QCOMPARE(f.box[BAdd2Val], C("13.29"));
    QCOMPARE(f.net, C("1382"));
    // The round-off is the net less the unrounded sum, 1382.00 - 1382.47, so rounding down gives a
    // negative figure.
    QCOMPARE(f.round, C("-0.47"));
}

// Saves one invoice and reads each table it is posted to: the bill, its lines, the stock rows, the
// excise register, the voucher and the offer to later documents.
void TestChargesStore::saveWritesTheChargesLayout() {
    addReturnStep();
    const SaveResult r = save(handInvoice());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.spId, 1);

    db::Recordset sp = cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = ?"), {r.spId});
    // Account 3 is the header's exGoodId. Its group 7 is not given in the invoice, so the save has
    // to find it.
    QCOMPARE(sp["Act2Id"].toInt(), 3);
    QCOMPARE(sp["Grp2Id"].toInt(), 7);
    // Some columns hold a field with a different name: grnNo and grnDate go to DCNo and DCDate,
    // and chapterHead goes to TermsDelevary. A change of the mapping has to be made in the load as
    // well.
    QCOMPARE(sp["DCNo"].toString(), QStringLiteral("GRN-5"));
    QCOMPARE(sp["DCDate"].toString(), QStringLiteral("2026-05-04"));
    QCOMPARE(sp["LRNo"].toString(), QStringLiteral("LR-81"));
    QCOMPARE(sp["LRDate"].toString(), QStringLiteral("2026-05-01"));
    QCOMPARE(sp["TermsDelevary"].toString(), QStringLiteral("7214"));
    QCOMPARE(sp["PONo"].toString(), QStringLiteral("PO/1"));
    QCOMPARE(sp["BillNo"].toString(), QStringLiteral("DST/881"));
    // handInvoice leaves the document's tax kind at its default, VAT, whose code is 1.
    QCOMPARE(sp["STaxType"].toInt(), 1);
    // DiscVal and STaxVal stay 0 although the lines carry a discount of 10.00 and taxes of 40.00
    // and 1.80: in this layout those belong to the lines, and the bill's columns hold the footer's
    // charges alone.
    const QList<QPair<const char*, const char*>> figures{
        {"PackChrgRate", "1"}, {"PackChrgVal", "11"}, {"ExcRate", "16"},    {"ExcVal", "182.85"},
        {"ETRate", "2"},       {"ETVal", "3.66"},     {"OctrRate", "3"},    {"OctrVal", "39.88"},
        {"AORate2", "1"},      {"AOVal2", "13.29"},   {"LORate2", "0"},     {"LOVal2", "0"},
        {"DiscVal", "0"},      {"STaxVal", "0"},      {"RoundUp", "-0.47"}, {"TransIns", "12.5"},
        {"Ext2", "0"}};
    for (const auto& [col, value] : figures)
        QCOMPARE(cur(sp[col]), C(value));
    // Ext1 and Ext3 must hold a single space rather than an empty text, while Ext2 above is a
    // number.
    QCOMPARE(sp["Ext1"].toString(), QStringLiteral(" "));
    QCOMPARE(sp["Ext3"].toString(), QStringLiteral(" "));
    sp = db::Recordset();

    db::Recordset det =
        cnYear.query(QStringLiteral("SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo"), {r.spId});
    // The first character of PrdExt3 is the line's tax type: "2" for LST here, "3" for CST on the
    // next line.
    QCOMPARE(det["PrdExt3"].toString(), QStringLiteral("2"));
    QCOMPARE(det["DRemark"].toString(), QStringLiteral("mill cert"));
    // The line's duty rate goes to EDRate; ExRate stays 0 in this layout.
    QCOMPARE(cur(det["EDRate"]), C("16"));
    QCOMPARE(cur(det["EDVal"]), C("160"));
    QCOMPARE(cur(det["STax1Val"]), C("40"));
    QCOMPARE(cur(det["ExRate"]), C("0"));
    QCOMPARE(cur(det["ArtNo"]), C("10"));
    // Packing is charged once on the bill, so the line's column is left null instead of zero.
    QVERIFY(det["PackChrgVal"].isNull());
    // Moves on to the CST line; the query's ORDER BY SrNo is what makes it the second row.
    det.next();
    QCOMPARE(det["PrdExt3"].toString(), QStringLiteral("3"));
    QCOMPARE(cur(det["Disc1Rate"]), C("10"));
    QCOMPARE(cur(det["Disc1Val"]), C("10"));
    QCOMPARE(cur(det["STax1Rate"]), C("2"));
    // 16 % of 89.99, the value after discount. The lines' duties come to 174.40, not the bill's
    // 182.85, because the bill takes its duty on SubTotal I, which also holds tax and packing. The
    // two are not expected to agree.
    QCOMPARE(cur(det["EDVal"]), C("14.4"));
    det = db::Recordset();

    // The inner SELECT puts the rows in order before they are joined into one text. The quantities
    // and rates are stored as reals, hence "10.0".
    QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty || '@' || Rate, ' ') FROM "
                                "(SELECT * FROM SF2 WHERE SF1Id = ? ORDER BY SrNo)"),
                 {r.ids.sf1Id})
                 .toString(),
             QStringLiteral("1:10.0@100.0 2:3.0@33.33"));

    // The bill's duty 182.85 and cess 3.66 spread over the rows by assessable value (quantity x
    // rate), the remainder on the last row.
    QCOMPARE(one(QStringLiteral(
                     "SELECT group_concat(AssVal || '/' || ExAmt || '/' || ETRate || '/' || ETAmt || '/' || "
                     "ifnull(HEAmt, '-'), ' ') FROM (SELECT * FROM EX1 WHERE ExTrnId = ? ORDER BY ExSrNo)"),
                 {r.spId})
                 .toString(),
             QStringLiteral("1000.0/166.23/2.0/3.33/- 99.99/16.62/2.0/0.33/-"));

    // The party is credited and the fixed purchase account debited with the net.
    db::Recordset v = cnYear.query(
        QStringLiteral("SELECT ActId, ActEffect, DocAmt FROM File1 WHERE File1Id = ?"), {r.ids.file1Id});
    QCOMPARE(v[0].toInt(), 31);
    // ActEffect "2" is the credit side and "1", in the File2 row below, the debit side. Both rows
    // carry the rounded net, so the voucher balances.
    QCOMPARE(v[1].toString(), QStringLiteral("2"));
    QCOMPARE(cur(v[2]), C("1382"));
    v = cnYear.query(QStringLiteral("SELECT GrpId, ActId, ActEffect, Amt FROM File2 WHERE File1Id = ?"),
                     {r.ids.file1Id});
    QCOMPARE(v[0].toInt(), 7);
    QCOMPARE(v[1].toInt(), 3);
    QCOMPARE(v[2].toString(), QStringLiteral("1"));
    QCOMPARE(cur(v[3]), C("1382"));
    v = db::Recordset();
    // The save has to hand back both ids, not merely write the rows.
    QVERIFY(r.ids.mdlDefMId1 > 0 && r.ids.mdlDefMId2 > 0);

    // No TDS figures, no journal.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM System")), 0);
    QCOMPARE(r.ids.tdsFile1Id, 0);
    // The invoice offers its lines on with their remark.
    QCOMPARE(one(QStringLiteral("SELECT LnkNew2Ext FROM LnkNew2 WHERE PrdId = 1 AND LnkNew1Id IN "
                                "(SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '1' AND TrnId = ?)"),
                 {r.spId})
                 .toString(),
             QStringLiteral("mill cert"));
}

// Compares a loaded invoice with the one that was typed, figure by figure, so that a column
// written by the save but skipped by the load shows up.
void TestChargesStore::storedInvoiceShowsAsSaved() {
    const ChargesInvoice saved = handInvoice();
    const SaveResult r = save(saved);
    QVERIFY(r.ok);
    const std::optional<ChargesStored> s = LoadChargesInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY(s);
    const ChargesInvoice& inv = s->inv;
    QCOMPARE(inv.header.grnNo, QStringLiteral("GRN-5"));
    QCOMPARE(inv.header.lrNo, QStringLiteral("LR-81"));
    QCOMPARE(inv.header.billDate, QDate(2026, 5, 2));
    QCOMPARE(inv.dueDate, QDate(2026, 6, 4));
    QCOMPARE(inv.footer.tax, BillTax::VAT);
    // The typed invoice holds only the account's id; the name, like the product codes below, has
    // to be looked up in the masters during the load.
    QVERIFY(!s->partyName.isEmpty());
    QCOMPARE(s->ids.file1Id, r.ids.file1Id);

    QCOMPARE(inv.lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ChargesLine& a = saved.lines[i];
        const ChargesLine& b = inv.lines[i];
        QCOMPARE(b.amount, a.amount);
        QCOMPARE(b.discVal, a.discVal);
        QCOMPARE(b.edVal, a.edVal);
        QCOMPARE(b.subTotal, a.subTotal);
        QCOMPARE(b.staxRate, a.staxRate);
        QCOMPARE(b.staxVal, a.staxVal);
        QCOMPARE(b.total, a.total);
        QCOMPARE(b.taxType, a.taxType);
        // The load keeps the stored rate as rateTaken besides the rate itself.
        QCOMPARE(b.rateTaken, a.rate);
        QVERIFY(!b.prdCode.isEmpty());
    }
    for (int b = 0; b < FooterBoxCount; ++b)
        QCOMPARE(inv.footer.box[b], saved.footer.box[b]);
    // The totals are compared with the hand figures rather than with the saved object, so an error
    // common to both sides would still be noticed.
    QCOMPARE(inv.footer.subTot1, C("1142.79"));
    QCOMPARE(inv.footer.excVal, C("182.85"));
    QCOMPARE(inv.footer.subTot2, C("1329.3"));
    QCOMPARE(inv.footer.net, C("1382"));
    QCOMPARE(inv.footer.transIns, C("12.5"));

    // "VAT" and "RST" lines are stored as "0" and shown with no tax type, their tax kept.
    ChargesInvoice vat = handInvoice();
    // A second new invoice in the same year, so it gets a number of its own.
    vat.header.docNo = 8;
    // Only the type is changed and the chain is not run again, so the line still carries 4 % of
    // 1000.00 = 40.00. The load has to return that stored tax even though the type comes back
    // empty.
    vat.lines[0].taxType = QStringLiteral("RST");
    const SaveResult r2 = save(vat);
    QVERIFY(r2.ok);
    const ChargesLine shown = LoadChargesInvoice(cnYear, cnMaster, kCtx, r2.spId)->inv.lines[0];
    QCOMPARE(shown.taxType, QString());
    QCOMPARE(shown.staxVal, C("40"));

    // Another company's or year's invoice is not shown.
    InvoiceContext other = kCtx;
    // The invoice exists under year 2, so asking for its id with oldId 1 must give nothing.
    other.oldId = 1;
    QVERIFY(!LoadChargesInvoice(cnYear, cnMaster, other, r.spId));
}

// Every document tax kind is stored as its code and read back as the same kind.
void TestChargesStore::taxKindReadBackAsStored_data() {
    QTest::addColumn<BillTax>("tax");
    QTest::newRow("VAT") << BillTax::VAT;
    QTest::newRow("CST") << BillTax::CST;
    QTest::newRow("LST") << BillTax::LST;
    QTest::newRow("RST") << BillTax::RST;
}

void TestChargesStore::taxKindReadBackAsStored() {
    QFETCH(BillTax, tax);
    ChargesInvoice inv = handInvoice();
    // Only the kind is changed, with no recalculation, so a failure here concerns the code stored
    // and not the figures.
    inv.footer.tax = tax;
    const SaveResult r = save(inv);
    QVERIFY2(r.ok, qPrintable(r.message));
    // The stored code is the enum's own integer. Renumbering BillTax would change the meaning of
    // bills already stored.
    QCOMPARE(one(QStringLiteral("SELECT STaxType FROM SP WHERE SPId = ?"), {r.spId}).toInt(), int(tax));
    const std::optional<ChargesStored> s = LoadChargesInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY(s);
    QCOMPARE(s->inv.footer.tax, tax);
    // The kind is held twice after a load, in the footer and in the header, and both must agree.
    QCOMPARE(s->inv.header.staxType, int(tax));
}

// The column's name serves twice: it goes into the SQL and it picks the field to clear. A new row
// needs its own case in the test, where a name other than LRDate means the order date.
void TestChargesStore::emptyDateStaysEmpty_data() {
    QTest::addColumn<QString>("column");
    QTest::newRow("LR date") << QStringLiteral("LRDate");
    QTest::newRow("order date") << QStringLiteral("PODate");
}

// A date box left empty is stored empty and shown empty, not as another date.
void TestChargesStore::emptyDateStaysEmpty() {
    QFETCH(QString, column);
    ChargesInvoice inv = handInvoice();
    // A reference, so that clearing it below clears the field in the invoice itself.
    QDate& date = column == QLatin1String("LRDate") ? inv.header.lrDate : inv.header.orderDate;
    date = QDate();
    const SaveResult r = save(inv);
    QVERIFY2(r.ok, qPrintable(r.message));
    // A column name can't be bound as a parameter, so it is put into the text. toString gives an
    // empty string for a null as well, so either form of "empty" passes.
    QCOMPARE(
        cnYear.scalar(QStringLiteral("SELECT %1 FROM SP WHERE SPId = ?").arg(column), {r.spId}).toString(),
        QString());
    const std::optional<ChargesStored> s = LoadChargesInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY(s);
    const ChargesInvoice& shown = s->inv;
    QVERIFY(!(column == QLatin1String("LRDate") ? shown.header.lrDate : shown.header.orderDate).isValid());
    // The fields beside the cleared one must come back untouched.
    QCOMPARE(shown.header.lrNo, QStringLiteral("LR-81"));
    QCOMPARE(shown.header.docDate, QDate(2026, 5, 5));
}

// An edit has to keep the bill's, voucher's and stock header's ids while its rows are replaced.
// Both a changed quantity and a removed line are tried, so rows left over from the first save
// would be counted.
void TestChargesStore::editRepostsInPlace() {
    const SaveResult first = save(handInvoice());
    QVERIFY(first.ok);
    // Puts more text behind the tax type code "2". The edit below does not touch the type, so the
    // stored "2AB" must survive whole instead of being cut back to "2".
    cnYear.execute(QStringLiteral("UPDATE SPDet SET PrdExt3 = '2AB' WHERE SPId = ? AND SrNo = 1"),
                   {first.spId});

    // Edits what was loaded, not the typed invoice, as header.spId and the stored line details
    // come with the load.
    ChargesInvoice inv = LoadChargesInvoice(cnYear, cnMaster, kCtx, first.spId)->inv;
    inv.commitCell(0, KColQty, C("20"));
    inv.deleteLine(1);
    const SaveResult r = save(inv, false);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.spId, first.spId);
    QCOMPARE(r.ids.file1Id, first.ids.file1Id);
    QCOMPARE(r.ids.sf1Id, first.ids.sf1Id);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {r.spId}), 1);
    QCOMPARE(one(QStringLiteral("SELECT PrdExt3 FROM SPDet WHERE SPId = ?"), {r.spId}).toString(),
             QStringLiteral("2AB"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ?"), {r.spId}), 1);
    QCOMPARE(cur(one(QStringLiteral("SELECT Qty FROM SF2 WHERE SF1Id = ?"), {r.ids.sf1Id})), C("20"));
    // A count of 1 shows that the edit changed the first voucher and did not add another.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1")), 1);
    // 20 x 100 = 2000 + LST 80 = 2080; pack 20.00; sub1 2100.00; duty 336.00; cess 6.72;
    // sub2 2442.72; octroi 73.28; add 2 24.43; net 2540.43 -> 2540.00
    QCOMPARE(cur(one(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ?"), {r.ids.file1Id})), C("2540"));
    QCOMPARE(cur(one(QStringLiteral("SELECT RoundUp FROM SP WHERE SPId = ?"), {r.spId})), C("-0.43"));
}

void TestChargesStore::deleteRemovesEveryPosting() {
    const int before = invoiceRows();
    const SaveResult r = save(handInvoice());
    QVERIFY(r.ok);
    // Without this check the last comparison would also pass if the save had written nothing.
    QVERIFY(invoiceRows() > before);
    const StoreResult d = DeleteInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY2(d.ok, qPrintable(d.message));
    QCOMPARE(invoiceRows(), before);
}

void TestChargesStore::failureMidwayLeavesNothing_data() {
    QTest::addColumn<QString>("table");
    // A table listed here must get an insert during the save and a delete during DeleteInvoice,
    // since both halves of the test expect the injected failure to strike. They stand for
    // different stages of the posting, so the rollback is tried with more or less already written.
    for (const char* t : {"SPDet", "SF2", "EX1", "LnkNew2", "File2", "MdlsDefM"})
        QTest::newRow(t) << t;
}

void TestChargesStore::failureMidwayLeavesNothing() {
    QFETCH(QString, table);
    // Gives the save an outgoing step, so that there are offer rows for the LnkNew2 case to fail
    // on.
    addReturnStep();
    const int before = invoiceRows();
    // A temporary trigger belongs to this connection and is not kept in the database file. It
    // aborts the first insert into the chosen table, when rows may already stand in others; these
    // have to be rolled back.
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.%1 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(table));
    const SaveResult r = save(handInvoice());
    QVERIFY(!r.ok);
    // The user must be told that nothing was stored, without the database's own error text.
    QVERIFY2(r.message.contains(QStringLiteral("nothing was")) &&
                 !r.message.contains(QStringLiteral("injected")),
             qPrintable(r.message));
    // A transaction left open would swallow the later writes on this connection.
    QVERIFY(!cnYear.inTransaction());
    QCOMPARE(invoiceRows(), before);
    // Has to go before the next save, which must succeed, and before the name is used again for
    // the delete trigger.
    cnYear.execute(QStringLiteral("DROP TRIGGER injected"));

    // A delete failing at that table keeps the stored invoice whole.
    const SaveResult saved = save(handInvoice());
    QVERIFY(saved.ok);
    const int stored = invoiceRows();
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE DELETE ON main.%1 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(table));
    const StoreResult d = DeleteInvoice(cnYear, cnMaster, kCtx, saved.spId);
    // Dropped before the checks, so that the trigger is gone whichever of them ends the test.
    cnYear.execute(QStringLiteral("DROP TRIGGER injected"));
    QVERIFY(!d.ok);
    QVERIFY2(!d.message.isEmpty() && !d.message.contains(QStringLiteral("injected")), qPrintable(d.message));
    // Compared with the count after the good save: a partly deleted invoice would have fewer rows.
    QCOMPARE(invoiceRows(), stored);
}

void TestChargesStore::failedEditKeepsTheStoredInvoice() {
    const SaveResult first = save(handInvoice());
    QVERIFY(first.ok);
    const QString lines =
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet")).toString();
    // The voucher line is updated after the lines were written again.
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE UPDATE ON main.File2 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // A freshly typed invoice turned into an edit by the stored id. One line is dropped so that
    // the rewritten rows differ from the stored ones; if the rollback failed, the comparison of
    // products and quantities would tell.
    ChargesInvoice inv = handInvoice();
    inv.header.spId = first.spId;
    inv.deleteLine(0);
    const SaveResult r = save(inv, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.title, QStringLiteral("Informative message"));
    QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet")).toString(),
             lines);
    // Stock, register and voucher are checked too, because they were posted together with the
    // lines and must go back together.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {first.ids.sf1Id}), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1")), 2);
    QCOMPARE(cur(one(QStringLiteral("SELECT DocAmt FROM File1"))), C("1382"));
}

void TestChargesStore::editOfAnInvoiceDeletedMeanwhile() {
    const SaveResult r = save(handInvoice());
    QVERIFY(r.ok);
    ChargesInvoice inv = handInvoice();
    // The window still holds the id of a bill that is deleted in the next step. The save must
    // notice this and refuse, not store the invoice anew.
    inv.header.spId = r.spId;
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, r.spId).ok);
    const int before = invoiceRows();
    const SaveResult e = save(inv, false);
    QVERIFY(!e.ok);
    QCOMPARE(e.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
    QCOMPARE(e.tone, docservices::Tone::Warning);
    QCOMPARE(invoiceRows(), before);
}

void TestChargesStore::linkedSaveRechecksPendingQuantity() {
    auto linked = [](const char* qty1, qint64 no) {
        ChargesInvoice inv = handInvoice();
        inv.header.docNo = no;
        inv.header.sttsId = kFromLinks;
        inv.lines[0].qty = C(qty1);
        // The balance as seen when the lines were picked. The second invoice still says 500 after
        // the first has taken 400, so the save can't go by this figure and has to ask for the
        // pending quantity again.
        inv.lines[0].balance = C("500");
        inv.lines[0].lnkNew1Id = 2;
        inv.lines[0].lnkNew2Id = 4;
        inv.lines[1].lnkNew1Id = 2;
        inv.lines[1].lnkNew2Id = 5;
        return inv;
    };
    // Two invoices picked 400 of the 500 pending; the first saved meanwhile.
    const SaveResult first = save(linked("400", 7), true, 2);
    QVERIFY2(first.ok, qPrintable(first.message));
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("100"));
    const int before = invoiceRows();
    // 400 is asked for while 500 - 400 = 100 is left, so this one must be refused.
    const SaveResult second = save(linked("400", 8), true, 2);
    QVERIFY(!second.ok);
    QCOMPARE(second.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(second.title, QStringLiteral("Save Error"));
    QCOMPARE(invoiceRows(), before);
    // The refused save must not have taken anything from the order.
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("100"));
}

// An invoice of EN8 bar 100 @ 10.00, bright bar 50 @ 20.00, EN8 bar
// 100 @ 250.00, a purchase return took all of line 3 through a step that
// allows edits. The invoice shown again in either layout's window and saved
// without a line: the take follows its line, and only its own line may not go.
void TestChargesStore::editOfATakenInvoiceKeepsTheTakeOnItsLine_data() {
    QTest::addColumn<bool>("excise"); // the window's layout
    QTest::addColumn<int>("drop");    // the line deleted
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("offered"); // what the picker offers afterwards
    QTest::addColumn<int>("takenLine");   // where the take points afterwards
    for (const bool excise : {false, true}) {
        const QString layout = excise ? QStringLiteral("excise layout") : QStringLiteral("charges layout");
        QTest::newRow(qPrintable(layout + QStringLiteral(": untaken line above deleted")))
            << excise << 2 << true << QStringLiteral("1:1 100@10.00") << 2;
        QTest::newRow(qPrintable(layout + QStringLiteral(": untaken line at the top deleted")))
            << excise << 1 << true << QStringLiteral("1:2 50@20.00") << 2;
        QTest::newRow(qPrintable(layout + QStringLiteral(": taken line deleted")))
            << excise << 3 << false << QStringLiteral("1:1 100@10.00, 2:2 50@20.00") << 3;
    }
}

void TestChargesStore::editOfATakenInvoiceKeepsTheTakeOnItsLine() {
    QFETCH(bool, excise);
    QFETCH(int, drop);
    QFETCH(bool, ok);
    QFETCH(QString, offered);
    QFETCH(int, takenLine);
    // The step has to allow edits, or the cases expected to succeed could not be saved once a take
    // exists.
    addReturnStep(QStringLiteral("1"));
    ChargesInvoice typed = handInvoice();
    typed.lines = {line(1, 1, "100", "10", "0", "LST", "4"), line(2, 2, "50", "20", "0", "LST", "4"),
                   line(3, 1, "100", "250", "0", "LST", "4")};
    typed.recalc();
    const SaveResult saved =
        excise ? [&typed] {
            bills::SaveRequest req;
            req.doc = typed.toDoc();
            // The excise path takes the purchase account from the document's header, so it is set
            // here to the same account 3.
            req.doc.header.purActId = 3;
            return bills::SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
        }()
               : save(typed);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const qint32 offer =
        one(QStringLiteral(
                "SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = 8 AND DocType = '1' AND TrnId = ?"),
            {saved.spId})
            .toInt();
    QVERIFY(offer > 0);
    testsupport::recordTake(
        cnYear, cnMaster,
        testsupport::takingDocument(171, 9500, QStringLiteral("PR/"), 1, QDate(2026, 5, 8), 31), offer, 3, 1,
        C("100"), C("250"), 8);
    QCOMPARE(offeredLines(offer), QStringLiteral("1:1 100@10.00, 2:2 50@20.00"));

    SaveResult r;
    if (excise) {
        const std::optional<excise::StoredExciseInvoice> shown =
            excise::LoadInvoice(cnYear, kCtx, saved.spId);
        QVERIFY(shown);
        excise::ExciseInvoice inv = excise::ExciseInvoice::fromStored(*shown);
        // drop counts lines from 1, the index from 0.
        inv.removeLine(drop - 1);
        bills::SaveRequest req;
        // The typed document serves as a base; its header and lines are then replaced by what the
        // window shows, so the edit carries the stored lines and not the typed ones.
        req.doc = typed.toDoc();
        req.doc.header = shown->header;
        req.doc.header.spId = saved.spId;
        req.doc.lines.clear();
        for (const excise::ExciseLine& l : inv.lines)
            req.doc.lines.append(l);
        req.isNew = false;
        r = bills::SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    } else {
        ChargesInvoice inv = LoadChargesInvoice(cnYear, cnMaster, kCtx, saved.spId)->inv;
        inv.deleteLine(drop - 1);
        r = save(inv, false);
    }
    QVERIFY2(r.ok == ok, qPrintable(r.message));
    if (!ok)
        QVERIFY2(r.message.contains(QStringLiteral("that was line 3 can not be deleted")),
                 qPrintable(r.message));
    // Checked after a refusal as well, when the offer must read as it did before the edit.
    QCOMPARE(offeredLines(offer), offered);
    QCOMPARE(one(QStringLiteral("SELECT SrcSrNo FROM LnkTrn3 WHERE LnkTrn2Id IN (SELECT LnkTrn2Id FROM "
                                "LnkTrn2 WHERE TrnId = ? AND AgQDefId = 8)"),
                 {saved.spId})
                 .toInt(),
             takenLine);
}

void TestChargesStore::sampleCompanyUsesThisLayout() {
    // Asks which form the purchase menu opens for a company and year. It reads the connection as
    // it is at the moment of the call, so the company has to be opened first.
    auto formFor = [](int newId, int oldId) {
        return cnFormDef
            .scalar(
                QStringLiteral(
                    "SELECT FormName FROM FormDef WHERE NewId = ? AND OldId = ? AND MenuName = 'mnuPur1'"),
                {newId, oldId})
            .toString();
    };
    QCOMPARE(formFor(1, 2), QStringLiteral("frmPur170EX"));
    // The first company must be closed before the other is opened; from here on the global
    // connections serve company 6.
    m_session->folder().closeCompany();
    m_session->folder().openCompany(6, 6);
    QCOMPARE(formFor(6, 6), QStringLiteral("frmPur170KMV"));

    InvoiceContext ctx = kCtx;
    ctx.newId = 6;
    ctx.oldId = 6;
    // Found by its document number, so the test does not depend on the id the sample data happens
    // to have.
    const qint32 spId =
        one(QStringLiteral("SELECT SPId FROM SP WHERE DocPref = 'PK/' AND DocNo = 1")).toInt();
    const std::optional<ChargesStored> s = LoadChargesInvoice(cnYear, cnMaster, ctx, spId);
    QVERIFY(s);
    // The company's masters are its own copy: the party and products are found.
    QCOMPARE(s->partyName, QStringLiteral("GODAVARI BEARING HOUSE"));
    QVERIFY(!s->inv.lines[0].prdName.isEmpty());
    // 15600.00 + LST 780.00 and 4750.00 - 95.00 + 232.75: Gross 21267.75; packing 101.75,
    // duty 2671.19, cess 53.42, octroi 481.88: 24575.99 rounds to 24576.00.
    QCOMPARE(s->inv.footer.gross, C("21267.75"));
    QCOMPARE(s->inv.footer.excVal, C("2671.19"));
    QCOMPARE(s->inv.footer.box[BOctrVal], C("481.88"));
    // Rounded up this time: 24576.00 - 24575.99 gives a positive round-off.
    QCOMPARE(s->inv.footer.round, C("0.01"));
    QCOMPARE(s->inv.footer.net, C("24576"));
    QCOMPARE(
        cur(one(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ? AND ActId = 3"), {s->ids.file1Id})),
        C("24576"));
    // The register's two rows credit the bill's duty and cess once.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ?"), {spId}), 2);
    // The sum over the rows must equal the bill's duty exactly. Had each row been given the full
    // duty, the total would be twice 2671.19.
    QCOMPARE(cur(one(QStringLiteral("SELECT total(ExAmt) FROM EX1 WHERE ExTrnId = ?"), {spId})),
             C("2671.19"));
    QCOMPARE(cur(one(QStringLiteral("SELECT total(ETAmt) FROM EX1 WHERE ExTrnId = ?"), {spId})), C("53.42"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {s->ids.sf1Id}), 2);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_MAIN(TestChargesStore)
#include "tst_chargesstore.moc"
