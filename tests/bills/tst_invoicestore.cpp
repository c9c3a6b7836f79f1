// Purchase-invoice save, edit and delete with every posting, the TDS figures
// and journal, and the failures that must leave nothing behind, on the
// sample company's year 2026-27.

#include "Figures.h"
#include "Session.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "invoices/Tds.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

using namespace bills;
using Globals::cnFormDef;
using Globals::cnMaster;
using Globals::cnYear;
using namespace testsupport;

namespace {

// Runs purchase-invoice saves, edits and deletes against the sample company's database files and
// checks the rows they leave by querying the tables directly. A test builds a document with
// handInvoice or linkedInvoice, sends it through SaveInvoice, often by way of the save helper, and
// compares the result and the stored rows with figures worked out by hand. The global connections
// cnYear, cnMaster and cnFormDef are shared state, so init sets up a new session and cleanup drops
// it. An edit needs the stored key in header.spId and isNew false, and an invoice offers itself to
// later documents if addReturnStep ran before the save. Failures are provoked with temporary
// triggers, a second connection or system limits, and a row count taken beforehand shows that
// nothing was left behind.
const InvoiceContext kCtx{1, 2, 1, 0, QStringLiteral("ENG"), QStringLiteral("1")};

// PO/1 of the sample offers 500 of product 1 (offered line 4) and 500 of
// product 2 (line 5) to invoices through step 2.
const LnkMdl::OfferKey kOrder1{2, 1, 2, QStringLiteral("2"), 2, QStringLiteral("PO/"), 1, QDate(2026, 4, 10),
                               31};

InvoiceLine line(int sr, qint32 prd, const char* qty, const char* rate, const char* exRate, const char* duty,
                 const char* amount) {
    InvoiceLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.qty = C(qty);
    l.unitId = 2;
    l.rate = C(rate);
    l.assValue = Currency::mulDiv(l.qty, l.rate, Currency(1), 2);
    l.exRate = C(exRate);
    l.duty = C(duty);
    l.amount = C(amount);
    return l;
}

// Two lines worked out by hand:
//   1: 10 x 100.00 = 1000.00, duty 10 % 100.00, cess 2 % 2.00, H.E. cess 1 % 1.00,
//      VAT 4 % on 1103.00 = 44.12, amount 1147.12
//   2: 3 x 33.33 = 99.99, duty 12.5 % 12.50 (12.49875), amount 112.49
// Total 1259.61, net 1260.00, rounding 0.39. A Service bill with TDS 10 %
// (126.00), E.Cess 2 % (2.52) and H.E.Cess 1 % (1.26): journal 129.78.
InvoiceDoc handInvoice() {
    // header.spId stays at its default, which suits a new bill; a test that edits must put the
    // saved key there. Calling this again gives an independent copy with the same number PI/12,
    // which is how several tests provoke a number clash.
    InvoiceDoc d;
    InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("PI");
    h.docNo = 12;
    h.docDate = QDate(2026, 5, 5);
    h.dueDays = QStringLiteral("30");
    h.actId = 31;
    h.purActId = 4;
    h.exGoodId = 3;
    h.jobName = QStringLiteral("JW-1");
    h.color = QStringLiteral("Black");
    h.dcNo = QStringLiteral("DC-77");
    h.dcDate = QDate(2026, 5, 3);
    h.grnNo = QStringLiteral("GRN-5");
    h.grnDate = QDate(2026, 5, 4);
    h.orderNo = QStringLiteral("PO/1");
    h.orderDate = QDate(2026, 4, 10);
    h.billNo = QStringLiteral("DST/881");
    h.billDate = QDate(2026, 5, 2);
    h.chapterHead = QStringLiteral("7214");
    h.destination = QStringLiteral("Nashik");
    h.transport = QStringLiteral("VRL");
    h.vehicleNo = QStringLiteral("MH15 AB 1234");
    h.narration = QStringLiteral("Bar stock");
    h.billType = BillType::Service;

    // The two lines differ on purpose. The first carries both cesses, a tax with type code 2 and a
    // remark; the second carries a pack, a count and the excise flag but no tax. A store that
    // mixed up columns or carried a value from one line to the next would then show it.
    InvoiceLine l1 = line(1, 1, "10", "100", "10", "100", "1147.12");
    l1.ecessRate = C("2");
    l1.ecessVal = C("2");
    l1.hecessRate = C("1");
    l1.hecessVal = C("1");
    l1.taxRate = C("4");
    l1.taxVal = C("44.12");
    l1.taxTypeCode = 2;
    l1.remark = QStringLiteral("mill cert");
    InvoiceLine l2 = line(2, 2, "3", "33.33", "12.5", "12.5", "112.49");
    l2.packId = 2;
    l2.nos = C("3");
    l2.exciseSt = QStringLiteral("1");
    d.lines = {l1, l2};

    d.footer.round = C("0.39");
    d.footer.net = C("1260");
    // Only the three rates are filled in and ComputeTds works out the values from the net: 10 % of
    // 1260.00 is 126.00, 2 % of that is 2.52 and 1 % is 1.26. The surcharge rate stays at zero, so
    // the cesses rest on 126.00 alone.
    TdsFigures rates;
    rates.tdsRate = C("10");
    rates.ecessRate = C("2");
    rates.hecessRate = C("1");
    d.tds = invoices::ComputeTds(BillType::Service, d.footer.net, rates);
    return d;
}

// Sends a document through the shared connections with kCtx. A step of 0 stands for a bill without
// links; linked tests pass 2, the step through which PO/1 is offered. It sets neither a time nor
// the shown number, so tests that check the stored time or the protection of a bill already on
// screen fill a SaveRequest themselves.
SaveResult save(const InvoiceDoc& d, bool isNew = true, qint32 step = 0,
                const QHash<qint32, docservices::DocNumber>& picked = {}) {
    SaveRequest req;
    req.doc = d;
    req.isNew = isNew;
    req.agQDefId = step;
    req.picked = picked;
    return SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
}

// Every row the invoice owns, table by table.
QMap<QString, int> postings(qint32 spId, const PostingIds& ids) {
    QMap<QString, int> n;
    n[QStringLiteral("SP")] = count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {spId});
    n[QStringLiteral("SPDet")] = count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {spId});
    n[QStringLiteral("SP1")] = count(QStringLiteral("SELECT count(*) FROM SP1 WHERE SPId = ?"), {spId});
    n[QStringLiteral("SF1")] = count(QStringLiteral("SELECT count(*) FROM SF1 WHERE SF1Id = ?"), {ids.sf1Id});
    n[QStringLiteral("SF2")] = count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {ids.sf1Id});
    n[QStringLiteral("EX1")] =
        count(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ? AND ExDocId = 170"), {spId});
    n[QStringLiteral("File1")] = count(QStringLiteral("SELECT count(*) FROM File1 WHERE File1Id IN (?, ?)"),
                                       {ids.file1Id, ids.tdsFile1Id});
    n[QStringLiteral("File2")] = count(QStringLiteral("SELECT count(*) FROM File2 WHERE File1Id IN (?, ?)"),
                                       {ids.file1Id, ids.tdsFile1Id});
    n[QStringLiteral("MdlsDefM")] =
        count(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlFrTrnId = ?"), {spId});
    n[QStringLiteral("System")] =
        count(QStringLiteral("SELECT count(*) FROM System WHERE ScrId = ?"), {spId});
    n[QStringLiteral("LnkNew1")] =
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '1' AND TrnId = ?"), {spId});
    n[QStringLiteral("LnkTrn1")] =
        count(QStringLiteral("SELECT count(*) FROM LnkTrn1 WHERE DocType = '1' AND TrnId = ?"), {spId});
    return n;
}

// Invoices offer themselves through a step out of the purchase invoice.
void addReturnStep(const QString& baseEdit = QStringLiteral("0")) {
    cnMaster.execute(
        QStringLiteral("INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, "
                       "BaseEdit, AgQDefExt1) VALUES (8, 1, '1', 170, '1', 171, "
                       "'Purchase Invoice to Purchase Return', ?, '1000000000')"),
        {baseEdit});
}

// Lines taken from PO/1.
InvoiceDoc linkedInvoice(const char* qty1, const char* qty2) {
    InvoiceDoc d = handInvoice();
    d.header.sttsId = kFromLinks;
    d.header.billType = BillType::Input;
    d.tds = {};
    d.lines[0].qty = C(qty1);
    d.lines[0].lnkNew1Id = 2;
    d.lines[0].lnkNew2Id = 4;
    // The source serials 7 and 8 differ from the lines' own numbers 1 and 2, so a test can tell
    // whether the stored serial came from the source or from the invoice line.
    d.lines[0].srcSrNo = QStringLiteral("7");
    d.lines[1].qty = C(qty2);
    d.lines[1].lnkNew1Id = 2;
    d.lines[1].lnkNew2Id = 5;
    d.lines[1].srcSrNo = QStringLiteral("8");
    return d;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. init and cleanup run around each data row, not just around each test function, so
// rows start from a new session and do not build on one another.
class TestInvoiceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tdsFigures_data();
    void tdsFigures();
    void saveWritesEveryPosting();
    void takenNumberIsReplaced();
    void incompleteInvoiceRefused_data();
    void incompleteInvoiceRefused();
    void tdsJournalFollowsTheBill();
    void editRepostsAndKeepsRegisterRows();
    void deleteRemovesEveryPosting();
    void linkedSaveAndDeleteMoveThePendingQuantity();
    void linkedSaveRefusedWhenQuantityTakenMeanwhile();
    void linesFromTwoSourcesInterleaved();
    void sameProductSharesOneRegisterRow();
    void sourceSerialFromTheChainStart_data();
    void sourceSerialFromTheChainStart();
    void failureMidwayLeavesNothing_data();
    void failureMidwayLeavesNothing();
    void failedEditKeepsTheStoredInvoice();
    void documentKeyBeyond32BitsRefused_data();
    void documentKeyBeyond32BitsRefused();
    void lockedByAnotherUser_data();
    void lockedByAnotherUser();
    void editOfAnInvoiceDeletedMeanwhile();
    void editAndDeleteOfAKeyGivenToAnotherInvoice_data();
    void editAndDeleteOfAKeyGivenToAnotherInvoice();
    void linkTakeOfAnOfferKeyGivenToAnotherDocument_data();
    void linkTakeOfAnOfferKeyGivenToAnotherDocument();
    void failedWriteSaysWhatHappened_data();
    void failedWriteSaysWhatHappened();
    void lockMessageOfANewBillNamesNoId();
    void editAndDeleteRules_data();
    void editAndDeleteRules();
    void editKeepsWhatLaterDocumentsTook_data();
    void editKeepsWhatLaterDocumentsTook();
    void sampleInvoicesCarryTheirPostings();

private:
    // Held by pointer so that the session can be built and torn down between tests while this one
    // test object lives on.
    std::unique_ptr<testsupport::SampleSession> m_session;
};

void TestInvoiceStore::init() {
    // The fixed working date, one day after the invoice date of 5 May, lets the tests tell the two
    // apart: DocDate must show the 5th and IssDate the 6th.
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 6));
}

void TestInvoiceStore::cleanup() {
    m_session.reset();
}

void TestInvoiceStore::tdsFigures_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QStringList>("rates"); // TDS, surcharge, E.Cess, H.E.Cess
    QTest::addColumn<QStringList>("values");
    const QStringList rates{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("2"),
                            QStringLiteral("1")};
    // Traced: 2 % of 535 is 10.70 and the 10 % surcharge on that is 1.07. Both cesses rest on
    // 11.77, so 2 % gives 0.2354, rounded to 0.24, and 1 % gives 0.1177, rounded to 0.12.
    QTest::newRow("service") << int(BillType::Service) << "535" << rates
                             << QStringList{QStringLiteral("10.70"), QStringLiteral("1.07"),
                                            QStringLiteral("0.24"), QStringLiteral("0.12")};
    QTest::newRow("labour, TDS only")
        << int(BillType::Labour) << "1000"
        << QStringList{QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}
        << QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    // 5 % of 10.50 is 0.525, exactly between two paise. The expected 0.53 rules out both cutting
    // off and rounding half to even, which would give 0.52.
    QTest::newRow("half paisa goes up")
        << int(BillType::Service) << "10.5"
        << QStringList{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}
        << QStringList{QStringLiteral("0.53"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    // The cess base is 400 + 40 = 440, giving 8.80 and 4.40. Cesses taken on the TDS alone would
    // come to 8.00 and 4.00, so the row tells the two rules apart with no rounding in the way.
    QTest::newRow("cesses on TDS plus surcharge")
        << int(BillType::Labour) << "20000"
        << QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1")}
        << QStringList{QStringLiteral("400"), QStringLiteral("40"), QStringLiteral("8.8"),
                       QStringLiteral("4.4")};
    // The rates are filled in here, so the zeros must come from the bill type and not from missing
    // input. The same holds for the capital goods and untyped rows.
    QTest::newRow("input empties") << int(BillType::Input) << "535" << rates
                                   << QStringList{QStringLiteral("0"), QStringLiteral("0"),
                                                  QStringLiteral("0"), QStringLiteral("0")};
    QTest::newRow("capital goods empties")
        << int(BillType::CapitalGoods) << "535" << rates
        << QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QTest::newRow("no type empties") << int(BillType::None) << "535" << rates
                                     << QStringList{QStringLiteral("0"), QStringLiteral("0"),
                                                    QStringLiteral("0"), QStringLiteral("0")};
}

void TestInvoiceStore::tdsFigures() {
    QFETCH(int, type);
    QFETCH(QString, net);
    QFETCH(QStringList, rates);
    QFETCH(QStringList, values);
    // The optional result is dereferenced without a check, so the texts in the data rows must be
    // valid amounts.
    auto c = [](const QString& s) { return *Currency::fromString(s); };
    TdsFigures in;
    in.tdsRate = c(rates[0]);
    in.surRate = c(rates[1]);
    in.ecessRate = c(rates[2]);
    in.hecessRate = c(rates[3]);
    const TdsFigures out = invoices::ComputeTds(BillType(type), c(net), in);
    QCOMPARE(out.tdsVal, c(values[0]));
    QCOMPARE(out.surVal, c(values[1]));
    QCOMPARE(out.ecessVal, c(values[2]));
    QCOMPARE(out.hecessVal, c(values[3]));
    // The rate box follows the type as well: it is kept for a type that carries TDS and emptied
    // for the others, so a stored bill cannot show a rate beside empty values.
    QCOMPARE(out.tdsRate, invoices::CarriesTds(BillType(type)) ? in.tdsRate : Currency());
}

// Follows one save through its tables in turn: bill, lines, TDS figures, stock, excise register,
// voucher, posting links, TDS journal and offer. The return step is added first because the offer
// rows at the end depend on it.
void TestInvoiceStore::saveWritesEveryPosting() {
    addReturnStep();
    const SaveResult r = save(handInvoice());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.spId, 1); // the sample year holds no bill yet
    QCOMPARE(r.docNo, qint64(12));
    QVERIFY(!r.renumbered);
    QCOMPARE(r.amountInWords.isEmpty(), false);

    db::Recordset sp = cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = 1"));
    QVERIFY(!sp.eof());
    QCOMPARE(sp["DocPref"].toString(), QStringLiteral("PI"));
    QCOMPARE(sp["DocNo"].toInt(), 12);
    QCOMPARE(sp["DocId"].toInt(), 170);
    QCOMPARE(sp["DocDate"].toString(), QStringLiteral("2026-05-05"));
    // The document names only the accounts, 31 for the party and 4 for purchases. Their groups, 4
    // and 7, are found by the save and stored beside them, and the voucher further down must show
    // the same pairs.
    QCOMPARE(sp["Act1Id"].toInt(), 31);
    QCOMPARE(sp["Grp1Id"].toInt(), 4);
    QCOMPARE(sp["Act2Id"].toInt(), 4);
    QCOMPARE(sp["Grp2Id"].toInt(), 7);
    QCOMPARE(sp["NatRmvId"].toInt(), 3);
    // Several fields live in columns whose names suggest something else: the GRN number and date
    // go to LRNo and LRDate, and the chapter head goes to TermsDelevary. A query written against
    // SP has to follow this mapping.
    QCOMPARE(sp["DCNo"].toString(), QStringLiteral("DC-77"));
    QCOMPARE(sp["LRNo"].toString(), QStringLiteral("GRN-5"));
    QCOMPARE(sp["LRDate"].toString(), QStringLiteral("2026-05-04"));
    QCOMPARE(sp["TermsDelevary"].toString(), QStringLiteral("7214"));
    QCOMPARE(sp["STaxType"].toInt(), 8);
    // UpStk "1" marks a bill that posted stock; the edit test below finds "2" once noStock is set.
    // SttsId is "1" for a bill entered by hand and "2" for one taken from links. The first
    // character of Ext1 holds the bill type, "2" being Service here.
    QCOMPARE(sp["UpStk"].toString(), QStringLiteral("1"));
    QCOMPARE(sp["SttsId"].toString(), QStringLiteral("1"));
    QCOMPARE(sp["Ext1"].toString(), QStringLiteral("2"));
    QCOMPARE(cur(sp["RoundUp"]), C("0.39"));
    QCOMPARE(sp["IssDate"].toString(), QStringLiteral("2026-05-06"));
    // The save helper passes no time, and the store writes that as "00:00" rather than leaving the
    // column empty. The voucher's DocTime below follows the same rule.
    QCOMPARE(sp["IssTime"].toString(), QStringLiteral("00:00"));
    sp = db::Recordset();

    db::Recordset det =
        cnYear.query(QStringLiteral("SELECT SrNo, PrdId, Qty, EDVal, ExPUnit, EcessVal, STax1Val, "
                                    "PrdExt3, PrdExt5, PackId, ArtNo, Add1Rate FROM SPDet "
                                    "WHERE SPId = 1 ORDER BY SrNo"));
    // Duty per unit is the line's duty divided by its quantity: 100 / 10 = 10. The second line
    // shows that it keeps four decimals, where two would have given 4.17.
    QCOMPARE(cur(det["ExPUnit"]), C("10"));
    QCOMPARE(cur(det["EcessVal"]), C("2"));
    QCOMPARE(cur(det["STax1Val"]), C("44.12"));
    QCOMPARE(det["PrdExt3"].toString(), QStringLiteral("mill cert"));
    QCOMPARE(det["PrdExt5"].toString(), QStringLiteral("20")); // VAT, Excise
    QCOMPARE(det["Add1Rate"].toInt(), 1);
    det.next();
    QCOMPARE(cur(det["ExPUnit"]), C("4.1667"));                // 12.50 / 3
    QCOMPARE(det["PrdExt5"].toString(), QStringLiteral("01")); // no tax type, ST
    QCOMPARE(det["PackId"].toInt(), 2);
    QCOMPARE(cur(det["ArtNo"]), C("3"));
    det = db::Recordset();

    // TDS figures, two decimals
    db::Recordset sp1 =
        cnYear.query(QStringLiteral("SELECT F1Rate, F1Val, F2Val, F3Val, F4Val FROM SP1 WHERE SPId = 1"));
    // The values are stored in the order TDS, E.Cess, H.E.Cess, surcharge. The surcharge comes
    // last in F4Val, although ComputeTds needs it before the cesses.
    QCOMPARE(cur(sp1[0]), C("10"));
    QCOMPARE(cur(sp1[1]), C("126"));
    QCOMPARE(cur(sp1[2]), C("2.52"));
    QCOMPARE(cur(sp1[3]), C("1.26"));
    QCOMPARE(cur(sp1[4]), C("0"));
    sp1 = db::Recordset();

    // Stock
    const PostingIds& ids = r.ids;
    QVERIFY(ids.sf1Id > 0);
    db::Recordset sf1 = cnYear.query(
        QStringLiteral("SELECT DocPrefix, DocNo, DocId, PartyId, DocDate FROM SF1 WHERE SF1Id = ?"),
        {ids.sf1Id});
    QCOMPARE(sf1[0].toString(), QStringLiteral("PI"));
    QCOMPARE(sf1[1].toInt(), 12);
    QCOMPARE(sf1[2].toInt(), 170);
    QCOMPARE(sf1[3].toInt(), 31);
    sf1 = db::Recordset();
    // The inner query fixes the order in which group_concat meets the rows. Quantities read "10.0"
    // because SQLite writes a real number as text with a decimal part, so the expected strings
    // throughout these tests follow that form.
    QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty || '@' || Rate, ' ') FROM "
                                "(SELECT * FROM SF2 WHERE SF1Id = ? ORDER BY SrNo)"),
                 {ids.sf1Id})
                 .toString(),
             QStringLiteral("1:10.0@100.0 2:3.0@33.33"));

    // Excise register: one row per product, numbered on
    db::Recordset ex =
        cnYear.query(QStringLiteral("SELECT DocType, ExSrNo, ExPrdId, AssVal, ExAmt, ETAmt, HEAmt, "
                                    "ExDocPref, ExDocNo FROM EX1 WHERE ExTrnId = 1 ORDER BY ExSrNo"));
    // The register rows are numbered 1 and 2 and carry the bill's prefix. Amounts are split by
    // kind, so the assessable value must stay at 1000 and not include the 100 of duty or the
    // cesses held in their own columns.
    QCOMPARE(ex[0].toString(), QStringLiteral("PURC"));
    QCOMPARE(ex[1].toInt(), 1);
    QCOMPARE(cur(ex[3]), C("1000")); // the value before duty, cesses and tax
    QCOMPARE(cur(ex[4]), C("100"));
    QCOMPARE(cur(ex[5]), C("2"));
    QCOMPARE(cur(ex[6]), C("1"));
    QCOMPARE(ex[7].toString(), QStringLiteral("PI"));
    ex.next();
    QCOMPARE(ex[1].toInt(), 2);
    QCOMPARE(ex[2].toInt(), 2);
    QCOMPARE(cur(ex[3]), C("99.99"));
    ex = db::Recordset();

    // Voucher: party credited, purchase account debited, both with the net
    db::Recordset v =
        cnYear.query(QStringLiteral("SELECT DocId, ActId, GrpId, ActEffect, DocAmt, DocTime, DocPref, DocNo "
                                    "FROM File1 WHERE File1Id = ?"),
                     {ids.file1Id});
    // One File1 row holds the party's side and one File2 row the purchase account's side.
    // ActEffect "2" is the credit and "1" the debit. Both carry the rounded net of 1260 and not
    // the line total of 1259.61; otherwise the voucher would not agree with the bill.
    QCOMPARE(v[0].toString(), QStringLiteral("170"));
    QCOMPARE(v[1].toInt(), 31);
    QCOMPARE(v[2].toInt(), 4);
    QCOMPARE(v[3].toString(), QStringLiteral("2"));
    QCOMPARE(cur(v[4]), C("1260"));
    QCOMPARE(v[5].toString(), QStringLiteral("00:00"));
    v = cnYear.query(QStringLiteral("SELECT ActId, GrpId, ActEffect, Amt FROM File2 WHERE File1Id = ?"),
                     {ids.file1Id});
    QCOMPARE(v[0].toInt(), 4);
    QCOMPARE(v[1].toInt(), 7);
    QCOMPARE(v[2].toString(), QStringLiteral("1"));
    QCOMPARE(cur(v[3]), C("1260"));
    v = db::Recordset();

    // Posting links
    QCOMPARE(one(QStringLiteral(
                     "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND MdlFrTrnId = 1 AND EngnId = 1"))
                 .toInt(),
             ids.file1Id);
    QCOMPARE(one(QStringLiteral(
                     "SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 AND MdlFrTrnId = 1 AND EngnId = 2"))
                 .toInt(),
             ids.sf1Id);
    QCOMPARE(
        one(QStringLiteral("SELECT EngnDat FROM MdlsDefM WHERE MdlDefMId = ?"), {ids.mdlDefMId1}).toString(),
        QStringLiteral("ENG"));

    // TDS journal: party debited, TDS credited with 129.78, tied to the bill
    QVERIFY(ids.tdsFile1Id > 0);
    db::Recordset j = cnYear.query(
        QStringLiteral("SELECT DocPref, DocNo, DocId, ActId, ActEffect, DocAmt, DocRmk FROM File1 "
                       "WHERE File1Id = ?"),
        {ids.tdsFile1Id});
    QCOMPARE(j[0].toString(), QStringLiteral("Auto"));
    QCOMPARE(j[1].toInt(), 1);
    QCOMPARE(j[2].toString(), QStringLiteral("69"));
    QCOMPARE(j[3].toInt(), 31);
    QCOMPARE(j[4].toString(), QStringLiteral("1"));
    QCOMPARE(cur(j[5]), C("129.78"));
    QCOMPARE(j[6].toString(), QStringLiteral("This is auto entry passed from purchase voucher number PI12 "
                                             "dated 05-May-2026 for TDS deductions"));
    j = cnYear.query(QStringLiteral("SELECT ActId, GrpId, ActEffect, Amt FROM File2 WHERE File1Id = ?"),
                     {ids.tdsFile1Id});
    QCOMPARE(j[0].toInt(), 29);
    QCOMPARE(j[1].toInt(), 24);
    QCOMPARE(j[2].toString(), QStringLiteral("2"));
    QCOMPARE(cur(j[3]), C("129.78"));
    j = db::Recordset();
    // The System row is the tie between bill and journal, from type "1", document 170, to type
    // "3", document 69. The edit and delete tests rely on it disappearing together with the
    // journal.
    QCOMPARE(count(QStringLiteral(
                       "SELECT count(*) FROM System WHERE ScrType = '1' AND ScrId = 1 AND ScrDocId = 170 "
                       "AND DstType = '3' AND DstId = ? AND DstDocId = 69"),
                   {ids.tdsFile1Id}),
             1);

    // Offer to later documents, with the stock header and the net
    QCOMPARE(count(QStringLiteral(
                       "SELECT count(*) FROM LnkNew1 WHERE AgQDefId = 8 AND DocType = '1' AND TrnId = 1 "
                       "AND SF1Id = ? AND DocAmt = 1260"),
                   {ids.sf1Id}),
             1);
    // The offered amount of a line is its value before duty and tax, 1000 and 99.99, not the
    // 1147.12 and 112.49 the bill charges.
    QCOMPARE(one(QStringLiteral(
                     "SELECT group_concat(SrNo || ':' || Amt, ' ') FROM (SELECT n2.* FROM LnkNew2 n2 "
                     "JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id WHERE n1.TrnId = 1 AND n1.DocType = '1' "
                     "ORDER BY n2.SrNo)"))
                 .toString(),
             QStringLiteral("1:1000.0 2:99.99"));
    // Nothing was taken from an earlier document, so no link header is written and the id stays 0.
    QCOMPARE(ids.lnkTrn1Id, 0);
}

// A clash of numbers does not refuse a new bill: the store gives it the next free number and
// reports that through renumbered. The number has to be settled before the postings are written,
// since the stock header and the voucher must carry 13 too.
void TestInvoiceStore::takenNumberIsReplaced() {
    QVERIFY(save(handInvoice()).ok);
    InvoiceDoc d = handInvoice();
    // Blanks and letter case do not open a separate number series: " pi " still clashes with the
    // stored "PI" 12. Without that, two bills that look alike to the user could share a number.
    d.header.docPref = QStringLiteral(" pi ");
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("PI")), qint64(13));
    const SaveResult r = save(d);
    QVERIFY(r.ok);
    QVERIFY(r.renumbered);
    QCOMPARE(r.docNo, qint64(13));
    QCOMPARE(one(QStringLiteral("SELECT DocNo FROM SF1 WHERE SF1Id = ?"), {r.ids.sf1Id}).toInt(), 13);
    QCOMPARE(one(QStringLiteral("SELECT DocNo FROM File1 WHERE File1Id = ?"), {r.ids.file1Id}).toInt(), 13);
}

void TestInvoiceStore::incompleteInvoiceRefused_data() {
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("message");
    // The expected texts are compared letter for letter, including their spelling, so a change of
    // wording in the store has to be made here as well.
    QTest::newRow("no party") << 0 << "Please select the Account.";
    QTest::newRow("no purchase account") << 1 << "Please select purchase accout.";
    QTest::newRow("no line") << 2 << "Please select at least one product.";
}

void TestInvoiceStore::incompleteInvoiceRefused() {
    QFETCH(int, what);
    QFETCH(QString, message);
    // Starts from a complete invoice and takes away one thing, so a refusal can only come from the
    // missing part. The row count then shows that the check came before the first write, or that
    // what was written was undone.
    InvoiceDoc d = handInvoice();
    if (what == 0) d.header.actId = 0;
    if (what == 1) d.header.purActId = 0;
    if (what == 2) d.lines.clear();
    const int before = invoiceRows();
    const SaveResult r = save(d);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    QCOMPARE(invoiceRows(), before);
}

// Follows one journal through its life: created with the bill, changed in place by an edit, and
// removed when the bill type no longer carries TDS. A second bill in between makes sure the edit
// does not pick the next number of the series.
void TestInvoiceStore::tdsJournalFollowsTheBill() {
    InvoiceDoc d = handInvoice();
    SaveRequest req;
    req.doc = d;
    // The odd seconds show that the time is cut to the minute: 21:01:59 is stored as 21:01 and not
    // rounded up to 21:02.
    req.time = QTime(21, 1, 59);
    const SaveResult first = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    QVERIFY(first.ok);
    const int journal = first.ids.tdsFile1Id;
    // Its time as hh:mm, the minute zero-padded
    QCOMPARE(one(QStringLiteral("SELECT DocTime FROM File1 WHERE File1Id = ?"), {journal}).toString(),
             QStringLiteral("21:01"));

    // Another bill's journal takes the next number.
    InvoiceDoc other = handInvoice();
    other.header.docNo = 13;
    const SaveResult second = save(other);
    QVERIFY(second.ok);
    QCOMPARE(
        one(QStringLiteral("SELECT DocNo FROM File1 WHERE File1Id = ?"), {second.ids.tdsFile1Id}).toInt(), 2);

    // Saved again: the same journal under the number it was given
    d.header.spId = first.spId;
    d.footer.net = C("1270");
    // The earlier figures go back in as the rates, and the values are worked out anew from the
    // net: 127.00 + 2.54 + 1.27 = 130.81, checked below. Passing the old values through unchanged
    // would have left the journal at 129.78.
    d.tds = invoices::ComputeTds(BillType::Service, d.footer.net, d.tds);
    req.doc = d;
    req.isNew = false;
    req.time = QTime(9, 5);
    SaveResult again = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, req);
    QVERIFY2(again.ok, qPrintable(again.message));
    QCOMPARE(again.ids.tdsFile1Id, journal);
    QCOMPARE(one(QStringLiteral("SELECT DocTime FROM File1 WHERE File1Id = ?"), {journal}).toString(),
             QStringLiteral("09:05"));
    // Still two journals, one per bill. An edit that removed and re-added its journal would have
    // changed the id or taken number 3, and the checks around this one would catch both.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1 WHERE DocPref = 'Auto'")), 2);
    QCOMPARE(one(QStringLiteral("SELECT DocNo FROM File1 WHERE File1Id = ?"), {journal}).toInt(), 1);
    QCOMPARE(cur(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {journal})), C("130.81"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM System")), 2);
    // The second bill goes first, so the zero and single-row counts that follow speak about the
    // first bill alone.
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, second.spId).ok);

    // Changed to Input: the boxes empty, the journal, its line and its tie go
    d.header.billType = BillType::Input;
    d.tds = invoices::ComputeTds(BillType::Input, d.footer.net, d.tds);
    again = save(d, false);
    QVERIFY(again.ok);
    QCOMPARE(again.ids.tdsFile1Id, 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1 WHERE File1Id = ?"), {journal}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File2 WHERE File1Id = ?"), {journal}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM System")), 0);
    // Adding the columns up checks in one query that the rate and the four values were emptied.
    // The SP1 row itself stays, since a missing row would give no result to convert.
    QCOMPARE(one(QStringLiteral("SELECT F1Rate + F1Val + F2Val + F3Val + F4Val FROM SP1 WHERE SPId = ?"),
                 {first.spId})
                 .toDouble(),
             0.0);
    QCOMPARE(one(QStringLiteral("SELECT Ext1 FROM SP WHERE SPId = ?"), {first.spId}).toString(),
             QStringLiteral("1"));
    // The voucher stays one pair of rows
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM File2")), 1);
}

// An edit updates some rows in place and rewrites others. The voucher and the link rows keep their
// ids, the bill lines are replaced, and a register row survives as long as its product is still on
// the bill. The test walks through one edit that drops the stock posting and a second that brings
// it back.
void TestInvoiceStore::editRepostsAndKeepsRegisterRows() {
    addReturnStep();
    InvoiceDoc d = handInvoice();
    const SaveResult first = save(d);
    QVERIFY(first.ok);
    // Puts extra text behind the bill type in Ext1. The edit may replace only the first character,
    // so the tail "XYZ" must still be there afterwards; writing the whole column would lose what
    // is kept behind it.
    cnYear.execute(QStringLiteral("UPDATE SP SET Ext1 = '2XYZ' WHERE SPId = ?"), {first.spId});
    // The row id is remembered as well as the serial, because a row deleted and inserted again
    // could get the same serial and still break whatever points to it.
    const int ex1Kept =
        one(QStringLiteral("SELECT EX1Id FROM EX1 WHERE ExTrnId = ? AND ExPrdId = 1"), {first.spId}).toInt();

    // Product 2 replaced by product 4, quantities changed, stock not posted.
    d.header.spId = first.spId;
    d.header.docNo = 99; // an edit keeps the stored number
    d.header.noStock = true;
    d.lines[0].qty = C("12");
    d.lines[1] = line(2, 4, "5", "20", "0", "0", "100");
    d.footer.net = C("1300");
    SaveResult r = save(d, false);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.docNo, qint64(12));
    QCOMPARE(r.ids.file1Id, first.ids.file1Id);
    QCOMPARE(r.ids.mdlDefMId1, first.ids.mdlDefMId1);
    QCOMPARE(r.ids.sf1Id, 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF1 WHERE SF1Id = ?"), {first.ids.sf1Id}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2")), 0);
    // The engine 2 link row is kept and its target set to 0. That keeps mdlDefMId2 valid, so the
    // second save below can point the same row at the new stock header.
    QCOMPARE(
        one(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlDefMId = ?"), {first.ids.mdlDefMId2})
            .toInt(),
        0);
    // The two columns are joined into one text: "2" from UpStk for stock not posted, then "2XYZ"
    // from Ext1.
    QCOMPARE(one(QStringLiteral("SELECT UpStk || Ext1 FROM SP WHERE SPId = ?"), {first.spId}).toString(),
             QStringLiteral("22XYZ"));
    QCOMPARE(one(QStringLiteral(
                     "SELECT group_concat(PrdId || ':' || Qty, ' ') FROM (SELECT * FROM SPDet WHERE SPId = ? "
                     "ORDER BY SrNo)"),
                 {first.spId})
                 .toString(),
             QStringLiteral("1:12.0 4:5.0"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet")), 2);
    // Register: product 2 gone, product 1 kept with its serial, product 4 numbered after the highest left
    QCOMPARE(one(QStringLiteral("SELECT group_concat(ExPrdId || '#' || ExSrNo || ':' || ExQty, ' ') FROM "
                                "(SELECT * FROM EX1 ORDER BY ExSrNo)"))
                 .toString(),
             QStringLiteral("1#1:12.0 4#2:5.0"));
    QCOMPARE(one(QStringLiteral("SELECT EX1Id FROM EX1 WHERE ExPrdId = 1")).toInt(), ex1Kept);
    // Voucher and offer follow the new net
    QCOMPARE(cur(one(QStringLiteral("SELECT Amt FROM File2 WHERE File1Id = ?"), {first.ids.file1Id})),
             C("1300"));
    QCOMPARE(cur(one(QStringLiteral("SELECT DocAmt FROM LnkNew1 WHERE TrnId = ? AND DocType = '1'"),
                     {first.spId})),
             C("1300"));
    // Two lines belong to this invoice's offer and eight to other offers already in the year. A
    // total of 12 would mean the edit added new offer lines without removing the old ones.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2")), 2 + 8);

    // Stock posted again: a stock header is added afresh
    d.header.noStock = false;
    r = save(d, false);
    QVERIFY(r.ok);
    QVERIFY(r.ids.sf1Id > 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {r.ids.sf1Id}), 2);
    QCOMPARE(
        one(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlDefMId = ?"), {first.ids.mdlDefMId2})
            .toInt(),
        r.ids.sf1Id);
}

void TestInvoiceStore::deleteRemovesEveryPosting() {
    addReturnStep();
    const int before = invoiceRows();
    const SaveResult r = save(handInvoice());
    QVERIFY(r.ok);
    // First makes sure there is something to delete: a zero count after the delete would prove
    // nothing for a table that was empty before. LnkTrn1 is left out because this bill takes no
    // lines from another document.
    const QMap<QString, int> saved = postings(r.spId, r.ids);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        if (it.key() != QLatin1String("LnkTrn1")) QVERIFY2(it.value() > 0, qPrintable(it.key()));

    const StoreResult del = DeleteInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY2(del.ok, qPrintable(del.message));
    const QMap<QString, int> left = postings(r.spId, r.ids);
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        QVERIFY2(it.value() == 0, qPrintable(it.key()));
    // postings looks only under this bill's keys, so the overall row count is compared too. It
    // would show rows left under another key as well as rows deleted that belonged to something
    // else.
    QCOMPARE(invoiceRows(), before);

    // Deleting again must report the missing record and not succeed quietly, since the user has to
    // learn that the bill was already gone.
    const StoreResult again = DeleteInvoice(cnYear, cnMaster, kCtx, r.spId);
    QVERIFY(!again.ok);
    QCOMPARE(again.message, QStringLiteral("Can't delete. Somebody else has deleted this record."));
}

// The pending quantity is what the order offered less what later documents took. Saving 200 and
// 500 brings 500 and 500 down to 300 and 0, and deleting the bill gives both back. The checks at
// each stage show that the quantity moves with the link rows.
void TestInvoiceStore::linkedSaveAndDeleteMoveThePendingQuantity() {
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("500"));
    const SaveResult r = save(linkedInvoice("200", "500"), true, 2);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.ids.lnkTrn1Id > 0);
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {r.spId}).toString(),
             QStringLiteral("2"));
    // The stock header and the voucher keep the fixed status of every bill.
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SF1 WHERE SF1Id = ?"), {r.ids.sf1Id}).toString(),
             QStringLiteral("1"));
    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM File1 WHERE File1Id = ?"), {r.ids.file1Id}).toString(),
             QStringLiteral("1"));
    // There is one LnkTrn2 row for the source document PO/1 and one LnkTrn3 row for each line
    // taken from it, so two lines from a single order give 1 and 2.
    QCOMPARE(count(QStringLiteral(
                       "SELECT count(*) FROM LnkTrn2 WHERE LnkTrn1Id = ? AND DocType = '2' AND TrnId = 2"),
                   {r.ids.lnkTrn1Id}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}), 2);
    // One link step: the serial number the line brought from its source
    QCOMPARE(
        one(QStringLiteral(
                "SELECT group_concat(PrdExt4, ' ') FROM (SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo)"),
            {r.spId})
            .toString(),
        QStringLiteral("7 8"));
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("300"));
    QCOMPARE(LnkMdl::PendQty(kOrder1, 2), C("0"));

    // A linked bill is not edited: it is deleted and entered again
    InvoiceDoc d = linkedInvoice("100", "100");
    d.header.spId = r.spId;
    // The refusal must come before any link row is touched. Pending quantity still at 300 shows
    // that the old taking was neither given back nor replaced by the 100 now asked for.
    const SaveResult edit = save(d, false, 2);
    QVERIFY(!edit.ok);
    QVERIFY(edit.message.startsWith(QStringLiteral("This document has  adjusted")));
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("300"));

    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, r.spId).ok);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn1 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}), 0);
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("500"));
    QCOMPARE(LnkMdl::PendQty(kOrder1, 2), C("500"));
}

void TestInvoiceStore::linkedSaveRefusedWhenQuantityTakenMeanwhile() {
    // Both bills picked 400 of product 1 while 500 were pending; the first saved.
    QVERIFY(save(linkedInvoice("400", "100"), true, 2).ok);
    // The second bill asks for 400 where only 500 - 400 = 100 is left. Its own number 13 keeps a
    // number clash out of the picture, so the refusal can only come from the quantity.
    InvoiceDoc second = linkedInvoice("400", "100");
    second.header.docNo = 13;
    const int before = invoiceRows();
    const SaveResult r = save(second, true, 2);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    QCOMPARE(r.tone, docservices::Tone::Information);
    QCOMPARE(invoiceRows(), before);
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("100"));

    // What is still pending can be taken.
    second.lines[0].qty = C("100");
    QVERIFY(save(second, true, 2).ok);
    QCOMPARE(LnkMdl::PendQty(kOrder1, 1), C("0"));
}

// Lines are grouped by source for the LnkTrn2 rows, but the line rows must keep the order of the
// invoice. With sources A, B, A there are two source rows and three line rows; code that opened a
// new source row whenever the source changed would write three.
void TestInvoiceStore::linesFromTwoSourcesInterleaved() {
    // A second order of the same party offers 100 of product 3.
    cnYear.execute(QStringLiteral(
        "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
        "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
        "VALUES (50, 1, 2, 2, 0, '2', 99, 0, 2, 'PO/', 9, '2026-04-20', 4, 31, 7000, 0, 1)"));
    cnYear.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                  "VALUES (50, 50, 1, 3, 100, 70, 7000)"));
    InvoiceDoc d = linkedInvoice("10", "20");
    InvoiceLine fromB = line(2, 3, "30", "70", "0", "0", "2100");
    fromB.lnkNew1Id = 50;
    fromB.lnkNew2Id = 50;
    d.lines.insert(1, fromB); // A, B, A
    // After the insert, the former second line sits at index 2 and still carries number 2, the
    // same as the inserted one, so it is renumbered to 3.
    d.lines[2].srNo = 3;
    const SaveResult r = save(d, true, 2);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(
        one(QStringLiteral(
                "SELECT group_concat(t2.TrnId || ':' || t3.SrNo, ' ') FROM (SELECT * FROM LnkTrn3 "
                "WHERE LnkTrn1Id = ? ORDER BY LnkTrn3Id) t3 JOIN LnkTrn2 t2 ON t2.LnkTrn2Id = t3.LnkTrn2Id"),
            {r.ids.lnkTrn1Id})
            .toString(),
        QStringLiteral("2:1 99:2 2:3"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn1Id = ?"), {r.ids.lnkTrn1Id}), 2);
}

// The register holds one row per product while stock holds one row per line. The test therefore
// expects a single register row for product 1 and, further down, two stock rows.
void TestInvoiceStore::sameProductSharesOneRegisterRow() {
    // Product 1 twice (x1 and x3 at 177.60, duty 12.5 %: 22.20 and 66.60,
    // cesses 2 % and 1 % of it) around a line of product 2.
    auto bearing = [](int sr, const char* qty, const char* duty, const char* ecess, const char* hecess,
                      const char* amount) {
        InvoiceLine l = line(sr, 1, qty, "177.60", "12.5", duty, amount);
        l.ecessRate = C("2");
        l.ecessVal = C(ecess);
        l.hecessRate = C("1");
        l.hecessVal = C(hecess);
        return l;
    };
    InvoiceDoc d = handInvoice();
    d.lines = {bearing(1, "1", "22.20", "0.44", "0.22", "200.46"), handInvoice().lines[1],
               bearing(3, "3", "66.60", "1.33", "0.67", "601.40")};
    d.lines[1].srNo = 2;
    const SaveResult r = save(d);
    QVERIFY2(r.ok, qPrintable(r.message));
    auto registerRows = [&r] {
        return one(QStringLiteral(
                       "SELECT group_concat(row, ' ') FROM (SELECT ExPrdId || ':' || ExQty || ':' || "
                       "AssVal || ':' || ExAmt || ':' || ETAmt || ':' || HEAmt AS row FROM EX1 "
                       "WHERE ExTrnId = ? ORDER BY ExSrNo)"),
                   {r.spId})
            .toString();
    };
    // One row per product, its lines added up: 4 x 177.60 = 710.40, duty 88.80.
    QCOMPARE(registerRows(), QStringLiteral("1:4.0:710.4:88.8:1.77:0.89 2:3.0:99.99:12.5:0.0:0.0"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ? AND PrdId = 1"), {r.ids.sf1Id}),
             2);

    // An edit adds up the lines it holds, not onto what was stored.
    d.header.spId = r.spId;
    d.lines.removeFirst();
    QVERIFY(save(d, false).ok);
    QCOMPARE(registerRows(), QStringLiteral("1:3.0:532.8:66.6:1.33:0.67 2:3.0:99.99:12.5:0.0:0.0"));
}

void TestInvoiceStore::sourceSerialFromTheChainStart_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("serials");
    QTest::newRow("one step: the source's serial") << 1 << "7 8";
    // PO/1 came from BR/1, where product 1 is line 1 and product 2 line 2.
    QTest::newRow("two steps: the requisition's serial") << 2 << "1 2";
}

void TestInvoiceStore::sourceSerialFromTheChainStart() {
    QFETCH(int, steps);
    QFETCH(QString, serials);
    // The number of steps to walk back is a setting in the form definitions, kept per document.
    // With 1 the serial the line brought along is stored, 7 and 8; with 2 the store follows the
    // chain past the order to the requisition, 1 and 2.
    cnFormDef.execute(
        QStringLiteral("UPDATE LinkStepSN SET Steps = ? WHERE NewId = 1 AND DocId = 170 AND DocType = '1'"),
        {steps});
    const SaveResult r = save(linkedInvoice("10", "10"), true, 2);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(
        one(QStringLiteral(
                "SELECT group_concat(PrdExt4, ' ') FROM (SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo)"),
            {r.spId})
            .toString(),
        serials);
}

void TestInvoiceStore::failureMidwayLeavesNothing_data() {
    QTest::addColumn<QString>("table");
    // Each table is written at a later step of the save.
    for (const char* t : {"SP1", "SF2", "EX1", "LnkNew2", "File2", "MdlsDefM", "System"})
        QTest::newRow(t) << t;
}

// The trigger belongs to the connection the save uses and aborts the first insert into the chosen
// table. Whatever the save wrote before that point must be rolled back. The Service bill and the
// return step are needed so that System and LnkNew2 are written at all and their rows really fail.
void TestInvoiceStore::failureMidwayLeavesNothing() {
    QFETCH(QString, table);
    addReturnStep();
    const int before = invoiceRows();
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.%1 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                       .arg(table));
    const SaveResult r = save(handInvoice());
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(
                 QStringLiteral("(Saving): The program met a fault while working on the company's files")),
             qPrintable(r.message));
    QVERIFY(r.message.endsWith(QStringLiteral("Please save this bill after some time.")));
    QCOMPARE(r.title, QStringLiteral("Informative message"));
    QCOMPARE(r.tone, docservices::Tone::Warning);
    // A transaction left open would hold the lock on the year file and make the next save start
    // inside it. The final save, after the trigger is dropped, shows that the connection is still
    // usable.
    QVERIFY(!cnYear.inTransaction());
    QCOMPARE(invoiceRows(), before);
    cnYear.execute(QStringLiteral("DROP TRIGGER injected"));
    QVERIFY(save(handInvoice()).ok);
}

// A bill or link key the program's 32-bit ids cannot hold is refused, not
// wrapped round to a negative key: nothing is written, and saves that need no
// new key of that table still go through.
void TestInvoiceStore::documentKeyBeyond32BitsRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("bill") << "SP"
                          << "SPId";
    QTest::newRow("link offer") << "LnkNew1"
                                << "LnkNew1Id";
}

void TestInvoiceStore::documentKeyBeyond32BitsRefused() {
    QFETCH(QString, table);
    QFETCH(QString, key);
    addReturnStep(); // the invoice offers itself: it writes a LnkNew1 row
    // 2147483647 is the largest signed 32-bit value, so highest + 1 would be 2147483648, which
    // wraps to a negative number when cut to 32 bits. The row is added before the count is taken,
    // so it does not upset the comparison.
    cnYear.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (2147483647)").arg(table, key));
    const int before = invoiceRows();
    const SaveResult r = save(handInvoice());
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("No key is left in %1.%2. Nothing was written.").arg(table, key));
    QVERIFY(!cnYear.inTransaction());
    QCOMPARE(invoiceRows(), before);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE LnkNew1Id < 0")), 0);
}

// The edit counterpart of the failed save. Here the stored bill has to come back as it was, which
// is more than leaving no new rows: lines, stock, register and the stock flag are each compared
// with their state before the edit.
void TestInvoiceStore::failedEditKeepsTheStoredInvoice() {
    const SaveResult first = save(handInvoice());
    QVERIFY(first.ok);
    const QString stored =
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet")).toString();
    // The trigger fires on an update because an edit changes the voucher's File2 row in place; one
    // on insert would not be reached. The edit also removes a line and turns the stock posting
    // off, so there are changes in several tables to undo.
    cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE UPDATE ON main.File2 "
                                  "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    InvoiceDoc d = handInvoice();
    d.header.spId = first.spId;
    d.lines.removeLast();
    d.header.noStock = true;
    QVERIFY(!save(d, false).ok);
    QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet")).toString(),
             stored);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {first.ids.sf1Id}), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EX1")), 2);
    QCOMPARE(one(QStringLiteral("SELECT UpStk FROM SP")).toString(), QStringLiteral("1"));
}

// Another user's save keeps the year file locked past the wait. Only busy:
// the bill is refused with how long the files stayed busy, nothing is
// written, and the same save goes through once the other save ends. When that
// other save was a change of this very bill, the retry meets a real conflict
// and says so.
void TestInvoiceStore::lockedByAnotherUser_data() {
    QTest::addColumn<QString>("otherWrites"); // what the other user's open save touched
    QTest::addColumn<bool>("otherCommits");
    QTest::addColumn<QString>("retry"); // the retry's message; empty: it saves
    const QString changed = docservices::ChangedMeanwhileText();
    QTest::newRow("another bill, then gives up") << "other bill" << false << QString();
    QTest::newRow("another bill, then saves") << "other bill" << true << QString();
    QTest::newRow("another table") << "other table" << true << QString();
    QTest::newRow("this bill, then gives up") << "this bill" << false << QString();
    QTest::newRow("this bill, then saves") << "this bill" << true << changed;
    QTest::newRow("this bill's lines, then saves") << "this bill's lines" << true << changed;
    QTest::newRow("deletes this bill") << "delete" << true << docservices::DeletedMeanwhileText();
}

// Runs in three stages: another connection holds an open write, the save and the delete are
// refused as busy, and then the same request is sent again after the other side commits or rolls
// back. Reusing the request unchanged matters, since it still carries the state of the bill as
// first shown.
void TestInvoiceStore::lockedByAnotherUser() {
    QFETCH(QString, otherWrites);
    QFETCH(bool, otherCommits);
    QFETCH(QString, retry);
    const SaveResult first = save(handInvoice());
    QVERIFY(first.ok);
    const SaveResult second = save(handInvoice());
    QVERIFY(second.ok);
    // Records the bill as the user saw it, before the other connection touches it. The mark must
    // not be empty, because the retry needs something to compare in order to notice a change that
    // left the number, date and party alone.
    const std::optional<docservices::DocNumber> shown =
        docservices::ReadShown(cnYear, docservices::kBillTable, first.spId);
    QVERIFY(shown && !shown->mark.isEmpty());
    db::Connection other;
    other.open(cnYear.path(), Globals::dbKey());
    other.begin();
    if (otherWrites == QLatin1String("other bill"))
        other.execute(QStringLiteral("UPDATE SP SET DocRmk = 'other user' WHERE SPId = ?"), {second.spId});
    else if (otherWrites == QLatin1String("other table"))
        other.execute(QStringLiteral("UPDATE File1 SET File1Id = File1Id"));
    else if (otherWrites == QLatin1String("this bill"))
        other.execute(QStringLiteral("UPDATE SP SET DocRmk = 'other user' WHERE SPId = ?"), {first.spId});
    else if (otherWrites == QLatin1String("this bill's lines"))
        other.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ? AND SrNo = 2"), {first.spId});
    else
        QVERIFY(DeleteInvoice(other, cnMaster, kCtx, first.spId).ok);
    // Shortens the wait to 200 ms, which keeps the test quick and makes the reported time begin
    // with "0.". The normal value is put back before the retry.
    cnYear.scalar(QStringLiteral("PRAGMA busy_timeout = 200"));

    SaveRequest edit;
    edit.doc = handInvoice();
    edit.doc.header.spId = first.spId;
    edit.doc.header.narration = QStringLiteral("mine");
    edit.doc.lines.removeLast();
    edit.isNew = false;
    edit.shown = shown;
    const SaveResult busy = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, edit);
    QVERIFY(!busy.ok);
    QVERIFY2(busy.message.startsWith(QStringLiteral("The company's files stayed busy for 0.")),
             qPrintable(busy.message));
    QVERIFY2(busy.message.endsWith(
                 QStringLiteral(" seconds while other users were saving, so nothing was saved.\n"
                                "The window keeps what you typed: save again and it will go through.")),
             qPrintable(busy.message));
    QCOMPARE(busy.title, QStringLiteral("Save Error"));
    QVERIFY(!cnYear.inTransaction());
    // A new bill is refused alike, and so is a delete, in its own words.
    const SaveResult busyNew = save(handInvoice());
    QVERIFY(!busyNew.ok);
    QVERIFY2(busyNew.message.endsWith(QStringLiteral("so nothing was saved.\n"
                                                     "The window keeps what you typed: save again and it "
                                                     "will go through.")),
             qPrintable(busyNew.message));
    const StoreResult busyDelete = DeleteInvoice(cnYear, cnMaster, kCtx, first.spId, kPurchaseInvoice, shown);
    QVERIFY(!busyDelete.ok);
    QVERIFY2(busyDelete.message.endsWith(
                 QStringLiteral("so nothing was deleted.\nDelete again and it will go through.")),
             qPrintable(busyDelete.message));
    QCOMPARE(busyDelete.title, QStringLiteral("Delete Error"));

    if (otherCommits)
        other.commit();
    else
        other.rollback();
    cnYear.scalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(db::kBusyTimeoutMs));
    auto lines = [&] {
        return one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet WHERE SPId = ?"),
                   {first.spId})
            .toString();
    };
    // Remembers the lines as the other user left them, so that a refused retry can be shown to
    // change none of them. If the bill was deleted, both readings are empty.
    const QString theirs = lines();
    const SaveResult again = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, edit);
    if (retry.isEmpty()) {
        QVERIFY2(again.ok, qPrintable(again.message));
        QCOMPARE(one(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {first.spId}).toString(),
                 QStringLiteral("mine"));
        // One line, not two: the retry saved the user's shortened bill in full, not just the
        // header with its narration.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {first.spId}),
                 int(edit.doc.lines.size()));
    } else {
        QVERIFY(!again.ok);
        QCOMPARE(again.message, retry);
        QCOMPARE(again.tone, docservices::Tone::Warning);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ? AND DocRmk = 'mine'"), {first.spId}),
            0);
        QCOMPARE(lines(), theirs);
    }
}

// No shown number is passed here, so the store has to notice the missing bill from the key alone.
// An edit must not turn into an insert that brings a deleted bill back.
void TestInvoiceStore::editOfAnInvoiceDeletedMeanwhile() {
    const SaveResult first = save(handInvoice());
    QVERIFY(first.ok);
    QVERIFY(DeleteInvoice(cnYear, cnMaster, kCtx, first.spId).ok);
    const int before = invoiceRows();
    InvoiceDoc d = handInvoice();
    d.header.spId = first.spId;
    const SaveResult r = save(d, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
    QCOMPARE(r.tone, docservices::Tone::Warning);
    QVERIFY(r.title.isEmpty());
    QCOMPARE(invoiceRows(), before);
}

// User A shows invoice PI/12; on a connection of their own user B deletes it
// and saves a new invoice, which gets the same key (highest + 1). A's edit
// or delete must not land on B's invoice.
void TestInvoiceStore::editAndDeleteOfAKeyGivenToAnotherInvoice_data() {
    // The replaced rows change one thing each, namely the date, the party or the number, so each
    // has to be part of the comparison. The last row is the control: with no other user involved,
    // the edit and the delete must succeed.
    QTest::addColumn<bool>("replaced"); // B deletes and saves anew
    QTest::addColumn<qint64>("bNo");
    QTest::addColumn<QDate>("bDate");
    QTest::addColumn<qint32>("bParty");
    QTest::newRow("same number, another date") << true << qint64(12) << QDate(2026, 5, 6) << qint32(31);
    QTest::newRow("same number and date, another party")
        << true << qint64(12) << QDate(2026, 5, 5) << qint32(32);
    QTest::newRow("another number") << true << qint64(13) << QDate(2026, 5, 5) << qint32(31);
    QTest::newRow("nobody touched it") << false << qint64(0) << QDate() << qint32(0);
}

void TestInvoiceStore::editAndDeleteOfAKeyGivenToAnotherInvoice() {
    QFETCH(bool, replaced);
    QFETCH(qint64, bNo);
    QFETCH(QDate, bDate);
    QFETCH(qint32, bParty);
    const SaveResult a = save(handInvoice());
    QVERIFY(a.ok);
    // Read before the other user acts, as a window would do when it opens the bill. The key alone
    // cannot tell the two invoices apart, so this record is what identifies the one that was
    // shown.
    const std::optional<docservices::DocNumber> shown =
        docservices::ReadSpNumber(cnYear, a.spId, kCtx.newId, kCtx.oldId, kPurchaseInvoice);
    QVERIFY(shown);

    if (replaced) {
        db::Connection other;
        other.open(cnYear.path(), Globals::dbKey());
        QVERIFY(DeleteInvoice(other, cnMaster, kCtx, a.spId).ok);
        SaveRequest b;
        b.doc = handInvoice();
        b.doc.header.docNo = bNo;
        b.doc.header.docDate = bDate;
        b.doc.header.actId = bParty;
        b.doc.lines.removeLast();
        const SaveResult bSaved = SaveInvoice(other, cnMaster, cnFormDef, kCtx, b);
        QVERIFY2(bSaved.ok, qPrintable(bSaved.message));
        // The whole test rests on the key being used again. Should key assignment change, this
        // check fails instead of letting the later ones pass without testing anything.
        QCOMPARE(bSaved.spId, a.spId);
    }
    const QString bLines =
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet WHERE SPId = ?"),
            {a.spId})
            .toString();
    const int before = invoiceRows();

    // A's edit: another narration and one line less.
    SaveRequest edit;
    edit.doc = handInvoice();
    edit.doc.header.spId = a.spId;
    edit.doc.header.narration = QStringLiteral("A's edit");
    edit.doc.lines.removeFirst();
    edit.isNew = false;
    edit.shown = shown;
    const SaveResult r = SaveInvoice(cnYear, cnMaster, cnFormDef, kCtx, edit);
    QCOMPARE(r.ok, !replaced);
    if (replaced) {
        QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(r.tone, docservices::Tone::Warning);
        QCOMPARE(invoiceRows(), before);
        QCOMPARE(
            one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPDet WHERE SPId = ?"),
                {a.spId})
                .toString(),
            bLines);
        QVERIFY(one(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {a.spId}).toString() !=
                QStringLiteral("A's edit"));
    }

    // A's delete.
    const StoreResult del = DeleteInvoice(cnYear, cnMaster, kCtx, a.spId, kPurchaseInvoice, shown);
    QCOMPARE(del.ok, !replaced);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {a.spId}), replaced ? 1 : 0);
    if (replaced) {
        QCOMPARE(del.message, QStringLiteral("Can't delete. Somebody else has deleted this record."));
        QCOMPARE(invoiceRows(), before);
    }
}

// User A picked lines of PO/1 (offer 2 of the vendor, step 2). Meanwhile
// user B deleted PO/1 and the offer key 2 went to another order's offer:
// A's invoice does not take from it. The picker's listing of the offer tells
// another order of the same vendor through the same step.
void TestInvoiceStore::linkTakeOfAnOfferKeyGivenToAnotherDocument_data() {
    QTest::addColumn<qint32>("party");
    QTest::addColumn<qint32>("step");
    QTest::addColumn<qint64>("docNo");
    QTest::addColumn<bool>("picked"); // the save knows the offer as the picker listed it
    QTest::addColumn<bool>("taken");
    // The first two rows keep number 1 and are caught by the party or the step without any
    // listing. The third differs only in its number, which can be noticed only by comparing with
    // the listing; without the listing, as in the fourth, the take goes through.
    QTest::newRow("another vendor's order") << qint32(32) << qint32(2) << qint64(1) << false << false;
    QTest::newRow("an offer through another step") << qint32(31) << qint32(5) << qint64(1) << false << false;
    QTest::newRow("another order of the vendor, as picked")
        << qint32(31) << qint32(2) << qint64(7) << true << false;
    QTest::newRow("another order of the vendor, listing unknown")
        << qint32(31) << qint32(2) << qint64(7) << false << true;
}

void TestInvoiceStore::linkTakeOfAnOfferKeyGivenToAnotherDocument() {
    QFETCH(qint32, party);
    QFETCH(qint32, step);
    QFETCH(qint64, docNo);
    QFETCH(bool, picked);
    QFETCH(bool, taken);
    QHash<qint32, docservices::DocNumber> listed;
    // The stamp of offer 2 is read before the other user replaces it, just as a picker would have
    // listed it. Read later, it would describe the new offer and match.
    if (picked) listed.insert(2, *docservices::ReadStamp(cnYear, docservices::kOfferTable, 2));
    {
        db::Connection other;
        other.open(cnYear.path(), Globals::dbKey());
        db::Transaction tx(other);
        other.execute(QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id = 2"));
        other.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = 2"));
        other.execute(
            QStringLiteral(
                "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
                "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
                "VALUES (2, 1, 2, ?, 0, '2', 99, 0, 2, 'PO/', ?, '2026-04-10', 4, ?, 9000, 0, 1)"),
            {step, docNo, party});
        // The line keys 4 and 5 are used again, for the same products and with 900 on offer. The
        // 400 and 100 asked for would fit easily, so a refusal cannot come from the quantity.
        other.execute(
            QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                           "VALUES (4, 2, 1, 1, 900, 100, 90000), (5, 2, 2, 2, 900, 10, 9000)"));
        tx.commit();
    }
    const int before = invoiceRows();
    const SaveResult r = save(linkedInvoice("400", "100"), true, 2, listed);
    QCOMPARE(r.ok, taken);
    if (taken) return;
    QCOMPARE(r.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    QCOMPARE(invoiceRows(), before);
}

// A save that fails on a file that may grow no further, a file it may not
// write, a number already in use or a bad stored value says so plainly: no
// SQL, no advice to wait.
void TestInvoiceStore::failedWriteSaysWhatHappened_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    const QString sizeLimit = QStringLiteral(
        "A database file of the program folder has reached the largest size this computer allows "
        "it, so nothing was written. Ask whoever looks after this computer to raise that limit or "
        "to move the program folder where it is larger.");
    QTest::newRow("file at its page limit") << "full" << sizeLimit;
    QTest::newRow("file at the system's size limit") << "fsize" << sizeLimit;
    QTest::newRow("stored number beyond its range")
        << "range"
        << "The stored value \"1e+30\" in SP.DocNo is beyond the range of a whole number. Nothing was "
           "written; "
           "the stored value must be corrected before this can be saved.";
    QTest::newRow("file not writable")
        << "readonly"
        << "The program folder cannot be written. Nothing was written; ask whoever looks after this computer "
           "to let the program write to its folder and files.";
    QTest::newRow("number in use") << "duplicate"
                                   << "This number is already used. Nothing was written.";
    QTest::newRow("no key left") << "nokey"
                                 << "No key is left in SP.SPId. Nothing was written.";
}

void TestInvoiceStore::failedWriteSaysWhatHappened() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    // An invoice has to exist before the failure is set up: the injected triggers update or copy
    // the row with the lowest SPId, and the count taken next includes this bill.
    QVERIFY(save(handInvoice()).ok);
    const int before = invoiceRows();
    db::Connection readOnly;
    db::Connection* cn = &cnYear;
    rlimit savedLimit{};
    bool limited = false;
    // QVERIFY returns from the function when it fails, which would skip the reset further down and
    // leave the size limit in force for the tests that follow. The guard restores it on that path
    // too.
    auto restore = qScopeGuard([&] {
        if (limited) ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    });
    if (failure == QLatin1String("full")) {
        // No page may be added to the file, and the save needs many.
        const qint64 pages = one(QStringLiteral("PRAGMA page_count")).toLongLong();
        cnYear.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.File2 BEGIN "
                                      "UPDATE SP SET DocRmk = zeroblob(1000000) WHERE SPId = "
                                      "(SELECT min(SPId) FROM SP); END"));
    } else if (failure == QLatin1String("fsize")) {
        // The system lets no file grow past its present size (EFBIG, not a signal).
        std::signal(SIGXFSZ, SIG_IGN);
        const qint64 size = QFileInfo(cnYear.path()).size();
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &savedLimit) == 0);
        rlimit tight = savedLimit;
        // Only the soft limit is lowered. The hard limit keeps its old value, because a process
        // without special rights could not raise that again afterwards. The trigger is created
        // first, while writing is still unrestricted.
        tight.rlim_cur = rlim_t(size);
        cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.File2 BEGIN "
                                      "UPDATE SP SET DocRmk = zeroblob(1000000) WHERE SPId = "
                                      "(SELECT min(SPId) FROM SP); END"));
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);
        limited = true;
    } else if (failure == QLatin1String("range")) {
        // Number 13 is taken, and the highest of the series cannot be read.
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo) VALUES "
                                      "(900, 1, 2, 170, 'PI', 13), (901, 1, 2, 170, 'PI', 1e30)"));
    } else if (failure == QLatin1String("readonly")) {
        readOnly.openReadOnly(cnYear.path(), Globals::dbKey());
        cn = &readOnly;
    } else if (failure == QLatin1String("duplicate")) {
        // Inserting a second row with an existing SPId breaks the key's uniqueness in the middle
        // of the save, so the failure comes from the database and not from the store's own number
        // check.
        cnYear.execute(QStringLiteral("CREATE TEMP TRIGGER injected BEFORE INSERT ON main.File2 "
                                      "BEGIN INSERT INTO SP (SPId) SELECT min(SPId) FROM SP; END"));
    } else {
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, DocId) VALUES (2147483647, 0)"));
    }
    InvoiceDoc d = handInvoice();
    d.header.docNo = 13;
    SaveRequest req;
    req.doc = d;
    const SaveResult r = SaveInvoice(*cn, cnMaster, cnFormDef, kCtx, req);
    // The limit is lifted before the checks, since the cleaning up and the queries below may need
    // to write. The rows added for the range and key cases are likewise removed before the count
    // is compared with the one taken earlier.
    if (limited) QVERIFY(::setrlimit(RLIMIT_FSIZE, &savedLimit) == 0);
    if (failure == QLatin1String("range"))
        cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId IN (900, 901)"));
    QVERIFY(!r.ok);
    QCOMPARE(r.message, message);
    QCOMPARE(r.title, QStringLiteral("Informative message"));
    QVERIFY(!cnYear.inTransaction());
    if (failure == QLatin1String("nokey"))
        cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = 2147483647"));
    QCOMPARE(invoiceRows(), before);
}

// A new bill kept out by busy files is refused as busy, with nothing written.
void TestInvoiceStore::lockMessageOfANewBillNamesNoId() {
    const int before = invoiceRows();
    db::Connection other;
    other.open(cnYear.path(), Globals::dbKey());
    other.begin();
    // Writes back the same values, which is enough to hold the write lock. The other side rolls
    // back and the normal wait is restored before the checks, so a failed check does not leave the
    // files locked.
    other.execute(QStringLiteral("UPDATE SP SET DocRmk = DocRmk"));
    cnYear.scalar(QStringLiteral("PRAGMA busy_timeout = 50"));
    const SaveResult r = save(handInvoice());
    other.rollback();
    cnYear.scalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(db::kBusyTimeoutMs));
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("The company's files stayed busy for 0.")),
             qPrintable(r.message));
    // A new bill has no key yet when it is refused, so the text must not name one.
    QVERIFY(!r.message.contains(QStringLiteral("Id:")));
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    QCOMPARE(invoiceRows(), before);
}

void TestInvoiceStore::editAndDeleteRules_data() {
    QTest::addColumn<bool>("drawnOn");
    QTest::addColumn<QString>("baseEdit");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("not drawn on, neither allowed") << false << "4" << true << true;
    QTest::newRow("drawn on, no delete") << true << "1" << true << false;
    QTest::newRow("drawn on, no edit") << true << "2" << false << true;
    QTest::newRow("drawn on, neither") << true << "4" << false << false;
    QTest::newRow("drawn on, free") << true << "0" << true << true;
}

// Checks each rule twice: by asking ReadUse and CheckEdit beforehand, as a window would, and by
// actually trying the edit and the delete. The two must agree, or the user could be let into an
// edit that the save then refuses.
void TestInvoiceStore::editAndDeleteRules() {
    QFETCH(bool, drawnOn);
    QFETCH(QString, baseEdit);
    QFETCH(bool, canEdit);
    QFETCH(bool, canDelete);
    addReturnStep(baseEdit);
    const SaveResult r = save(handInvoice());
    QVERIFY(r.ok);
    if (drawnOn)
        cnYear.execute(
            QStringLiteral(
                "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
                "DocId) VALUES (900, 900, 1, 2, 8, '1', ?, 170)"),
            {r.spId});
    const InvoiceUse use = ReadUse(cnYear, cnMaster, kCtx, r.spId);
    QCOMPARE(use.used, drawnOn);
    QCOMPARE(CheckEdit(QStringLiteral("1"), use).ok, canEdit);

    InvoiceDoc d = handInvoice();
    d.header.spId = r.spId;
    const SaveResult edit = save(d, false);
    QCOMPARE(edit.ok, canEdit);
    if (!canEdit)
        QCOMPARE(edit.message, QStringLiteral("In Link defination it is defined that it can not be Edited."));

    const StoreResult del = DeleteInvoice(cnYear, cnMaster, kCtx, r.spId);
    QCOMPARE(del.ok, canDelete);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {r.spId}), canDelete ? 0 : 1);
    if (!canDelete) {
        QCOMPARE(del.message, QStringLiteral("In Link defination it is defined that it can not be Deleted."));
        QCOMPARE(del.tone, docservices::Tone::Error);
    } else if (drawnOn) {
        // The later document's record of what it took stays.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn2Id = 900")), 1);
    }
}

void TestInvoiceStore::editKeepsWhatLaterDocumentsTook_data() {
    QTest::addColumn<QString>("qty1");
    QTest::addColumn<bool>("dropLine");
    QTest::addColumn<bool>("ok");
    // The invoice holds 10 of product 1 and the later document takes 4. So 3 is refused, 4 is just
    // allowed, and removing the line is refused because it would leave nothing to cover the 4.
    QTest::newRow("cut below what was taken") << "3" << false << false;
    QTest::newRow("line of the taken product removed") << "10" << true << false;
    QTest::newRow("cut to what was taken") << "4" << false << true;
}

// The invoice is open in Edit when another user, on a connection of their
// own, saves a document that takes 4 of product 1 from it through a step
// that allows edits. The edit may not cut the product below 4.
void TestInvoiceStore::editKeepsWhatLaterDocumentsTook() {
    QFETCH(QString, qty1);
    QFETCH(bool, dropLine);
    QFETCH(bool, ok);
    addReturnStep(QStringLiteral("1"));
    const SaveResult r = save(handInvoice());
    QVERIFY(r.ok);
    // The later document refers to the offer and to the offered line by their keys, so both are
    // looked up after the save. The check that follows guards against a missing row, which would
    // read as 0 and link to nothing.
    const qint32 offer =
        one(QStringLiteral(
                "SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = 8 AND DocType = '1' AND TrnId = ?"),
            {r.spId})
            .toInt();
    const qint32 offered =
        one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND PrdId = 1"), {offer})
            .toInt();
    QVERIFY(offer > 0 && offered > 0);

    db::Connection other;
    other.open(cnYear.path(), Globals::dbKey());
    {
        db::Transaction tx(other);
        LnkMdl::LinkDoc ret;
        ret.docType = kBillFamily;
        // The key belongs to no stored bill: the test writes only the links of purchase return
        // PR/1, not the return itself. The message below still names it, so its name must come
        // from the link rows.
        ret.trnId = 9500;
        ret.docId = 171;
        ret.newId = 1;
        ret.oldId = 2;
        ret.docPref = QStringLiteral("PR/");
        ret.docNo = 1;
        ret.docDate = QDate(2026, 5, 8);
        ret.actId = 31;
        LnkMdl::LinkLine l;
        l.srNo = 1;
        l.prdId = 1;
        l.qty = 4;
        l.rate = C("100");
        l.lnkNew1Id = offer;
        l.lnkNew2Id = offered;
        LnkMdl::SaveOptions opt;
        opt.useStep = 8;
        LnkMdl::SaveLinks(other, cnMaster, ret, {l}, opt);
        tx.commit();
    }

    InvoiceDoc d = handInvoice();
    d.header.spId = r.spId;
    d.lines[0].qty = C(qty1.toLatin1().constData());
    if (dropLine) d.lines.removeFirst();
    const int before = invoiceRows();
    const SaveResult edit = save(d, false);
    QCOMPARE(edit.ok, ok);
    if (ok) return;
    QCOMPARE(
        edit.message,
        dropLine
            ? QStringLiteral("The lines of EN8 BRIGHT BAR 32 MM DIA can not be deleted: purchase return PR/1 "
                             "took 4.00 of it.")
            : QStringLiteral("Quantity of line 1 (EN8 BRIGHT BAR 32 MM DIA) can not be less than 4.00, "
                             "which purchase return PR/1 took of it."));
    QCOMPARE(edit.line, dropLine ? 0 : 1);
    QCOMPARE(edit.title, QStringLiteral("Validation Message"));
    QCOMPARE(invoiceRows(), before);
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ? AND PrdId = 1"), {r.spId}).toDouble(),
             10.0);
}

// Checks that the invoices in the sample data agree with what the store itself would read and
// post, so the other tests and the sample do not drift apart. The bills belong to the earlier
// year, hence the change of year and the context with oldId 1; a context of the wrong year would
// not lead to their postings.
void TestInvoiceStore::sampleInvoicesCarryTheirPostings() {
    m_session->folder().closeCompany();
    m_session->folder().openCompany(1, 1);
    InvoiceContext year1 = kCtx;
    year1.oldId = 1;
    // Bearings: 15600.00 + duty 1950.00 + cesses 39.00 and 19.50 + VAT 880.43 = 18488.93,
    // 4750.00 + 593.75 + 11.88 + 5.94 + 268.08 = 5629.65; 24118.58 rounds to 24119.
    db::Recordset b =
        cnYear.query(QStringLiteral("SELECT SPId, RoundUp, UpStk FROM SP WHERE DocPref = 'PI/' AND DocNo = 1 "
                                    "AND DocId = 170"));
    QVERIFY(!b.eof());
    const qint32 bearings = b[0].toInt();
    // The rounding is the net less the line total: 24119.00 - 24118.58 = 0.42. The register sum
    // further down is the value before duty, 15600 + 4750 = 20350.
    QCOMPARE(cur(b[1]), C("0.42"));
    QCOMPARE(b[2].toString(), QStringLiteral("1"));
    b = db::Recordset();
    const PostingIds bi = ReadPostingIds(cnYear, year1, bearings);
    QCOMPARE(cur(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {bi.file1Id})),
             C("24119"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {bi.sf1Id}), 2);
    QCOMPARE(cur(one(QStringLiteral("SELECT sum(AssVal) FROM EX1 WHERE ExTrnId = ?"), {bearings})),
             C("20350"));
    QCOMPARE(bi.tdsFile1Id, 0);

    // Machining labour, stock not posted, TDS 2 % of 11000 with both cesses: 226.60.
    const qint32 labour =
        one(QStringLiteral("SELECT SPId FROM SP WHERE DocPref = 'PI/' AND DocNo = 2 AND DocId = 170"))
            .toInt();
    const PostingIds li = ReadPostingIds(cnYear, year1, labour);
    // No stock header, yet the engine 2 link row exists. That is the same state an edit with
    // noStock leaves behind, so a later edit can start posting stock through the row already
    // there.
    QCOMPARE(li.sf1Id, 0);
    QVERIFY(li.mdlDefMId2 > 0);
    // Traced: 2 % of 11000 is 220.00, the cesses on that are 4.40 and 2.20, and together they make
    // 226.60.
    QCOMPARE(cur(one(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {li.tdsFile1Id})),
             C("226.6"));
    QCOMPARE(one(QStringLiteral("SELECT Ext1 FROM SP WHERE SPId = ?"), {labour}).toString(),
             QStringLiteral("3"));
}

// Supplies the program's main function, which runs the slots above. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestInvoiceStore)
#include "tst_invoicestore.moc"
