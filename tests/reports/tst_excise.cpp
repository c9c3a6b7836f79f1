// The excise reports on the sample company's year 2025-26: the daily stock
// account (TmpDStock), form ER-1 (ER1 with the CENVAT account subreport) and
// the CENVAT register. Fills are checked against hand sums of the sample
// purchase invoices, of sales bills and stock documents written here, and of
// an invoice saved through the invoice store; the reports are read back from
// their PDFs.

#include "CoreSwitches.h"
#include "DbSwitches.h"
#include "Fixture.h"
#include "HeldFile.h"
#include "Keys.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/mdlLinkQry.h"
#include "platform/db/ClerkText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/ExciseWork.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptCENVAT.h"
#include "reports/RptDailyStock.h"
#include "reports/RptER1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace reportstest;
using reports::ER1Row;

namespace {

// Dereferences the parse result at once, so the text has to be a number Currency can read. Keep to
// literals, or to text another Currency has written; there is no fallback for anything else.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Excise register rows of sales bills (kind 165) written for the tests.
void addSale(const QDate& date, const QString& pref, int no, int prdId, const char* qty, const char* assVal,
             const char* exRate, const char* exAmt, const char* etRate, const char* etAmt,
             const QString& isPay, int newId = 1) {
    // Each call writes one product row, so a bill of two products takes two calls with the same
    // number. The date goes in as plain yyyy-MM-dd text without a time; addMovement is the helper
    // for rows that need one. isPay decides how the reports treat the bill: "1" is charged to the
    // CENVAT credit, "2" is listed on the return and leaves the credit alone. newId other than 1
    // puts the row under another company.
    Globals::cnYear.execute(
        QStringLiteral(
            "INSERT INTO EX1 (NewId, OldId, ExDocId, ExDocDate, ExDocPref, ExDocNo, ExPrdId, ExQty, AssVal, "
            "ExRate, ExAmt, ETRate, ETAmt, IsPay, EXActId, ExUnitId) "
            "VALUES (?, 1, 165, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 32, 1)"),
        {newId, date.toString(QStringLiteral("yyyy-MM-dd")), pref, no, prdId, C(qty).toDouble(),
         C(assVal).toDouble(), C(exRate).toDouble(), C(exAmt).toDouble(), C(etRate).toDouble(),
         C(etAmt).toDouble(), isPay});
}

// A stock document of product 9 (or another) with one line.
void addStockDoc(int spId, int docId, const QDate& date, const QString& pref, int no, const char* qty,
                 const char* rate, const QVariant& exRate, int prdId = 9, int newId = 1) {
    // The caller chooses spId, which ties this header to the detail row written below, so it must
    // not be in use in the sample year.
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate) "
                       "VALUES (?, ?, 1, ?, ?, ?, ?)"),
        {spId, newId, docId, pref, no, date.toString(QStringLiteral("yyyy-MM-dd"))});
    // The rate of duty is a QVariant so that a document can be stored with none at all (null),
    // which the daily stock account has to cope with as well as with a rate of 0.
    Globals::cnYear.execute(QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, ExRate) "
                                           "VALUES (?, 1, ?, ?, ?, ?)"),
                            {spId, prdId, C(qty).toDouble(), C(rate).toDouble(), exRate});
}

// A purchase invoice line as the invoice window works it out: duty on the
// assessable value, education cess 2 % and higher-education cess 1 % of it.
bills::InvoiceLine exciseLine(int sr, qint32 prdId, const char* qty, const char* rate, const char* exRate) {
    // Each figure is rounded to two decimals before the next is taken from it. For 10 x 500 at
    // 12.5 % the assessable value is 5000, the duty 625, the cesses 12.50 and 6.25, and the amount
    // 5643.75. The cesses are worked on the duty and not on the value, so a change in the order of
    // these steps changes the results.
    bills::InvoiceLine l;
    l.srNo = sr;
    l.prdId = prdId;
    l.unitId = 1;
    l.qty = C(qty);
    l.rate = C(rate);
    l.nos = l.qty;
    l.packId = 1;
    l.assValue = Currency::mulDiv(l.qty, l.rate, Currency(1), 2);
    l.exRate = C(exRate);
    l.duty = Currency::mulDiv(l.assValue, l.exRate, Currency(100), 2);
    l.ecessRate = C("2");
    l.ecessVal = Currency::mulDiv(l.duty, l.ecessRate, Currency(100), 2);
    l.hecessRate = C("1");
    l.hecessVal = Currency::mulDiv(l.duty, l.hecessRate, Currency(100), 2);
    l.amount = l.assValue + l.duty + l.ecessVal + l.hecessVal;
    return l;
}

// Builds a whole invoice around the given lines and saves it through the store, so that the
// register rows come from the program's own code and not from a hand-written INSERT. The number is
// proposed from what the year file holds; tests read the final prefix and number back from the
// result. A refused save is not checked here: the caller has to test ok and show the message.
bills::SaveResult saveInvoice(const QDate& date, const QList<bills::InvoiceLine>& lines) {
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 1;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    bills::InvoiceDoc d;
    bills::InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("PI/");
    h.docNo = bills::ProposeDocNo(Globals::cnYear, ctx, h.docPref);
    h.docDate = date;
    h.dueDays = QStringLiteral("30");
    h.actId = 32;
    h.purActId = 3;
    h.exGoodId = 2;
    h.billNo = QStringLiteral("GBH/2025/502");
    h.billDate = date;
    h.billType = bills::BillType::Input;
    d.lines = lines;
    Currency total;
    for (const bills::InvoiceLine& l : lines)
        total += l.amount;
    // The net is the total in whole rupees and the footer keeps the difference, so that total plus
    // rounding equals net. A single line of 5643.75 gives a net of 5644 and a rounding of 0.25.
    d.footer.net = total.round(0);
    d.footer.round = d.footer.net - total;
    bills::SaveRequest req;
    req.doc = d;
    return bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
}

bills::SaveResult saveInvoice(const QDate& date, qint32 prdId, const char* qty, const char* rate,
                              const char* exRate) {
    return saveInvoice(date, {exciseLine(1, prdId, qty, rate, exRate)});
}

int count(db::Connection& cn, const QString& sql, const QVariantList& params = {}) {
    return cn.scalar(sql, params).toInt();
}

// A file's bytes as a digest: any write changes them, even one that puts
// back what was there (the cipher writes each page anew).
QByteArray digest(const QString& path) {
    // A file that cannot be opened gives an empty digest. Two such digests would compare equal, so
    // a caller has to check that the first one is not empty before relying on the comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Raises an error on the nth row written into a table of the connection.
void failOnRow(db::Connection& cn, const QString& table, int n) {
    // The trigger and its counter are temporary objects, so they live in this connection alone and
    // leave the file's own schema untouched. With n = 3 the first two inserts leave one and two
    // rows in Seen and pass; the third makes the count 3 and raises the error. ABORT undoes just
    // the failing statement and keeps the transaction open, so the code under test has to do the
    // rollback itself. Drop the trigger with stopFailing before calling this again, as its name
    // would already be taken.
    cn.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS Seen (n INTEGER)"));
    cn.execute(QStringLiteral("DELETE FROM temp.Seen"));
    cn.execute(
        QStringLiteral("CREATE TEMP TRIGGER FailRow BEFORE INSERT ON main.%1 BEGIN "
                       "INSERT INTO Seen VALUES (1); "
                       "SELECT RAISE(ABORT, 'disk I/O error') WHERE (SELECT count(*) FROM Seen) >= %2; END")
            .arg(table)
            .arg(n));
}
// Removes the trigger and leaves the Seen table, which failOnRow reuses after emptying it.
void stopFailing(db::Connection& cn) {
    cn.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.FailRow"));
}

} // namespace

// Qt Test runs init and cleanup around each test function and around each of its data rows, so
// every case starts from a fresh copy of the sample company and may delete files or spoil rows
// without putting them back. A _data function runs before init, when no company is open yet, so it
// may hold literal values but must not touch the connections in Globals.
class TestExcise : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void er1Figures_data();
    void er1Figures();
    void er1HeadsTrimmedAndCut();
    void invoiceLists_data();
    void invoiceLists();
    void invoiceListStopsAt255();
    void cenvatAccount();
    void cenvatReport_data();
    void cenvatReport();
    void cenvatFromYearStart();
    void sameProductLinesInTheRegisters();
    void er1Report();
    void er1MonthsWithoutRegisterRows();
    void cenvatWithoutBills();
    void cenvatLongAccount();
    void cenvatOpeningAddsExactly();
    void cenvatFaultRollsBack_data();
    void cenvatFaultRollsBack();
    void er1RatesOfFirstRow();
    void fileNameLabel_data();
    void fileNameLabel();
    void dailyStockRows();
    void dailyStockReport();
    void productSelection();
    void codeTypedAfterAName();
    void failedFillRollsBack_data();
    void failedFillRollsBack();
    void heldFileStopsTheRunAtOneBox_data();
    void heldFileStopsTheRunAtOneBox();
    void runIdsOfTwoUsers();
    void registered();

private:
    QString runToPdf(RptFrame& w, const QString& name);
    // Owns the program folder of the running test; init makes it and cleanup drops it, so paths
    // taken from it are not to be kept from one test to the next.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// Today is fixed before any window exists, because the CENVAT window starts with today as its To
// date and a test compares that date. The company is opened before the rows are written, since the
// inserts go through the year connection.
void TestExcise::init() {
    testsupport::coreSwitches().fixToday(QDate(2025, 12, 15));
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 1);
    copyDefinitions(*m_folder);
    Globals::strCompEccNo = QStringLiteral("AABCV1234EXM001");
    // The opening credit from which the expected balances run: 5000 duty and 100 cess. After SB/4
    // of 31 October (125 and 2.50) it stands at 4875 and 97.50, the opening that the November ER-1
    // has to show.
    Globals::cnYear.execute(QStringLiteral("INSERT INTO ExOpBal (NewId, OldId, ExAmt, ETAmt, OpDate) "
                                           "VALUES (1, 1, 5000, 100, '2025-04-01')"));
    // The sample invoices: PI/1 of 5-11-2025 takes 1950 + 593.75 duty and
    // 39 + 11.88 cess; PI/2 of 12-12-2025 takes none.
    addSale(QDate(2025, 10, 31), QStringLiteral("SB/"), 4, 12, "1", "1000", "12.5", "125", "2", "2.5",
            QStringLiteral("1"));
    // SB/1 covers two products and therefore two register rows. Both count in the sums (625 + 150
    // duty), while the lists of bill numbers must show the bill once.
    addSale(QDate(2025, 11, 10), QStringLiteral("SB/"), 1, 12, "5", "5000", "12.5", "625", "2", "12.5",
            QStringLiteral("1"));
    addSale(QDate(2025, 11, 10), QStringLiteral("SB/"), 1, 13, "100", "1200", "12.5", "150", "2", "3",
            QStringLiteral("1"));
    // SB/2 and SB/3 carry "2": their duty counts in the ER-1 sales figures, but they are no
    // movements of the credit account.
    addSale(QDate(2025, 12, 3), QStringLiteral("SB/"), 2, 15, "40", "800", "10", "80", "2", "1.6",
            QStringLiteral("2"));
    addSale(QDate(2026, 1, 15), QStringLiteral("SB/"), 3, 12, "2", "2000", "12.5", "250", "2", "5",
            QStringLiteral("2"));
    // Another company's bill in the same file.
    addSale(QDate(2025, 11, 12), QStringLiteral("XB/"), 9, 12, "7", "7000", "12.5", "875", "2", "17.5",
            QStringLiteral("2"), 2);
}

// The folder goes first, after the test's own local windows have been destroyed. Objects handed to
// deleteLater wait for an event loop, so their deletion is forced here; otherwise they could live
// on into the next test.
void TestExcise::cleanup() {
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Drives a report window as a user would: file output, a name, Ok. An older PDF of that name is
// removed first, so a file found afterwards must come from this run. It is looked for as soon as
// click() returns, so the run has to be over by then. An empty result means that nothing was
// printed, which the refusal tests compare against.
QString TestExcise::runToPdf(RptFrame& w, const QString& name) {
    const QString out = QDir(m_folder->path()).filePath(name);
    QFile::remove(out);
    w.optFile->setChecked(true);
    w.txtFileName->setText(out);
    w.cmdOk->click();
    return QFile::exists(out) ? pdfText(out, true) : QString();
}

// The days given lie inside their months on purpose. 20 November to 1 December still takes in SB/1
// of 10 November and SB/2 of 3 December, because the form works in whole months. The bolts add up
// over two products: 100 + 40 pieces, 1200 + 800 value, 150 + 80 duty, 3 + 1.60 cess. Their rate
// is 10 and not 12.5, since a head shows the rates of its last product sold.
void TestExcise::er1Figures_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("bearing"); // 84822090: qty, value, duty rate, duty, cess rate, cess
    QTest::addColumn<QStringList>("bolts");   // 73181500 (products 13 and 15)
    // Nov-Dec: SB/1 (two products) and SB/2; SB/4 of October and the other company's bill left out.
    QTest::newRow("November to December")
        << QDate(2025, 11, 20) << QDate(2025, 12, 1)
        << QStringList{QStringLiteral("5"),   QStringLiteral("5000"), QStringLiteral("12.5"),
                       QStringLiteral("625"), QStringLiteral("2"),    QStringLiteral("12.5")}
        << QStringList{QStringLiteral("140"), QStringLiteral("2000"), QStringLiteral("10"),
                       QStringLiteral("230"), QStringLiteral("2"),    QStringLiteral("4.6")};
    // Over the turn of the calendar year.
    QTest::newRow("December to January")
        << QDate(2025, 12, 31) << QDate(2026, 1, 1)
        << QStringList{QStringLiteral("2"),   QStringLiteral("2000"), QStringLiteral("12.5"),
                       QStringLiteral("250"), QStringLiteral("2"),    QStringLiteral("5")}
        << QStringList{QStringLiteral("40"), QStringLiteral("800"), QStringLiteral("10"),
                       QStringLiteral("80"), QStringLiteral("2"),   QStringLiteral("1.6")};
    // For the bearing the year adds SB/4, SB/1 and SB/3: 1 + 5 + 2 pieces, 125 + 625 + 250 duty
    // and 2.50 + 12.50 + 5 cess. The bolts stay as in November to December, as no other month sold
    // them.
    QTest::newRow("whole year") << QDate(2025, 4, 1) << QDate(2026, 3, 31)
                                << QStringList{QStringLiteral("8"),    QStringLiteral("8000"),
                                               QStringLiteral("12.5"), QStringLiteral("1000"),
                                               QStringLiteral("2"),    QStringLiteral("20")}
                                << QStringList{QStringLiteral("140"), QStringLiteral("2000"),
                                               QStringLiteral("10"),  QStringLiteral("230"),
                                               QStringLiteral("2"),   QStringLiteral("4.6")};
}

// Checks the row builder directly, without window or PDF, so that a wrong figure here can be told
// apart from a fault in the printing.
void TestExcise::er1Figures() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, bearing);
    QFETCH(QStringList, bolts);
    const QList<ER1Row> rows = reports::er1Rows(Globals::cnYear, Globals::cnMaster, 1, 1, from, to);
    // Every chapter head of the 27 sample products, once, in order.
    QCOMPARE(rows.size(), 21);
    // A strict comparison of neighbours proves two things at once: the heads are sorted, and none
    // occurs twice.
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY(rows[i - 1].head < rows[i].head);
    // The six figures are compared as text in one list, in the order of the data columns, so a
    // mismatch names the value that differs.
    auto figures = [](const ER1Row& r) {
        return QStringList{r.totQty.toString(), r.totAssVal.toString(), r.exRate.toString(),
                           r.exVal.toString(),  r.etRate.toString(),    r.etVal.toString()};
    };
    // The duty and cess of the whole form are added up apart from the checks on single heads, and
    // at the end must equal the two heads that sold. For November to December that is 625 + 230 =
    // 855 duty.
    Currency duty, cess;
    for (const ER1Row& r : rows) {
        duty += r.exVal;
        cess += r.etVal;
        if (r.head == QLatin1String("84822090")) {
            QCOMPARE(figures(r), bearing);
            QCOMPARE(r.unit, QStringLiteral("Nos"));
        } else if (r.head == QLatin1String("73181500")) {
            QCOMPARE(figures(r), bolts);
        } else {
            // A head that sold nothing: zeros, and the unit of its last product.
            QCOMPARE(figures(r),
                     (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
            if (r.head == QLatin1String("72155090")) QCOMPARE(r.unit, QStringLiteral("Kgs"));
        }
    }
    QCOMPARE(duty, C(qPrintable(bearing[3])) + C(qPrintable(bolts[3])));
    QCOMPARE(cess, C(qPrintable(bearing[5])) + C(qPrintable(bolts[5])));
}

// Heads are grouped after trimming and upper-casing. Products 26 and 27 get the same head in
// different case and with outer spaces, and must fall into one row "8482.20 AB". Product 23 gets a
// head that is too long: its first 20 characters, "CH 8205 HAND TOOLS S", are what the form keeps.
void TestExcise::er1HeadsTrimmedAndCut() {
    Globals::cnMaster.execute(
        QStringLiteral("UPDATE PrdMst SET PrdChaptHead = '8482.20 ab' WHERE PrdId = 26"));
    Globals::cnMaster.execute(
        QStringLiteral("UPDATE PrdMst SET PrdChaptHead = '  8482.20 AB ' WHERE PrdId = 27"));
    Globals::cnMaster.execute(QStringLiteral(
        "UPDATE PrdMst SET PrdChaptHead = 'ch 8205 hand tools sub-heading 10' WHERE PrdId = 23"));
    // Product 26 is sold at 8 % and product 27 at 0 %. The sums take both (3 + 2 pieces, 300 + 100
    // value, 24 + 0 duty), while the rate must be the 0 of the later product, so a zero rate is
    // not to be skipped as if it were missing.
    addSale(QDate(2025, 11, 2), QStringLiteral("SB/"), 7, 26, "3", "300", "8", "24", "2", "0.48",
            QStringLiteral("2"));
    addSale(QDate(2025, 11, 3), QStringLiteral("SB/"), 8, 27, "2", "100", "0", "0", "0", "0",
            QStringLiteral("2"));
    const QList<ER1Row> rows =
        reports::er1Rows(Globals::cnYear, Globals::cnMaster, 1, 1, QDate(2025, 11, 1), QDate(2025, 11, 30));
    QCOMPARE(rows.size(), 20);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [](const ER1Row& r) { return r.head == QStringLiteral("8482.20 AB"); });
    QVERIFY(it != rows.end());
    QCOMPARE(it->totQty, C("5"));
    QCOMPARE(it->totAssVal, C("400"));
    QCOMPARE(it->exVal, C("24"));
    // The last product (27) sold in the months: its rates, and its unit.
    QCOMPARE(it->exRate, C("0"));
    QCOMPARE(it->unit, QStringLiteral("Kgs"));
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [](const ER1Row& r) { return r.head == QStringLiteral("CH 8205 HAND TOOLS S"); }));
}

// Both ends of the range count: the first row begins on the day of SB/4 and ends on the day of
// SB/1. The expected order puts SB/4 before SB/1, so the list does not go by bill number.
void TestExcise::invoiceLists_data() {
    QTest::addColumn<QString>("isPay");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("list");
    // A bill of two products is listed once.
    QTest::newRow("paid from credit, exact days")
        << "1" << QDate(2025, 10, 31) << QDate(2025, 11, 10) << "SB/4, SB/1";
    // The range lies strictly between the two bills, from the day after SB/4 to the day before
    // SB/1, and must give an empty string.
    QTest::newRow("day after the bill") << "1" << QDate(2025, 11, 1) << QDate(2025, 11, 9) << "";
    QTest::newRow("listed on the return") << "2" << QDate(2025, 12, 1) << QDate(2026, 1, 31) << "SB/2, SB/3";
    // XB/9 of 12 November has the right kind and payment mark and lies in the range; its company
    // number alone keeps it out.
    QTest::newRow("other company left out") << "2" << QDate(2025, 11, 1) << QDate(2025, 11, 30) << "";
}

void TestExcise::invoiceLists() {
    QFETCH(QString, isPay);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, list);
    QCOMPARE(reports::salesBillList(Globals::cnYear, 1, 1, isPay, from, to), list);
}

// "EXPORT/1000, " is 13 characters. Nineteen numbers without the last separator take 19 x 13 - 2 =
// 245 characters; a twentieth would need 258, over the limit of 255, so the list ends with
// EXPORT/1018 although 60 bills are stored.
void TestExcise::invoiceListStopsAt255() {
    for (int no = 1000; no < 1060; ++no)
        addSale(QDate(2026, 2, 1), QStringLiteral("EXPORT/"), no, 9, "1", "10", "10", "1", "2", "0.02",
                QStringLiteral("2"));
    const QString list = reports::salesBillList(Globals::cnYear, 1, 1, QStringLiteral("2"), QDate(2026, 2, 1),
                                                QDate(2026, 2, 28));
    // Thirteen characters a number: the twentieth would cross 255, and a
    // number is never printed cut.
    QVERIFY(list.startsWith(QLatin1String("EXPORT/1000, EXPORT/1001, ")));
    QVERIFY(list.endsWith(QLatin1String(", EXPORT/1018")));
    QCOMPARE(list.size(), 19 * 13 - 2);

    // The ER-1 window hands the report the first 255 characters; the CENVAT window ends them with ")".
    testsupport::Prompts prompts;
    RptER1 w;
    w.DTPFrDt->setDate(QDate(2026, 2, 1));
    w.DTPToDt->setDate(QDate(2026, 2, 1));
    QVERIFY(!runToPdf(w, QStringLiteral("er1-long.pdf")).isEmpty());
    // After a run the formulas of the subreport are the current target. The empty name switches
    // back to the main report, which holds the SalNo formula; without this, formulas(8) would be
    // read from the subreport.
    w.Cr.setSubreportToChange(QString());
    QCOMPARE(w.Cr.formulas(8), QStringLiteral("SalNo = '") + list + QLatin1Char('\''));
}

// Reads the credit account as a list, first for the whole year and then for one day. The year's
// balances run 5000 - 125 = 4875, + 1950 = 6825, + 593.75 = 7418.75, - 625 = 6793.75, - 150 =
// 6643.75, + 625 = 7268.75. PI/2 brings no duty and still gets its row with an unchanged balance.
void TestExcise::cenvatAccount() {
    // An invoice saved through the store on 20-11-2025: 10 x 500 at 12.5 % gives 625 duty and 12.5 cess.
    const bills::SaveResult saved = saveInvoice(QDate(2025, 11, 20), 9, "10", "500", "12.5");
    QVERIFY2(saved.ok, qPrintable(saved.message));

    const QList<reports::CenvatEntry> all = reports::cenvatEntries(Globals::cnYear, 1, 1, QDate(2025, 4, 1),
                                                                   QDate(2026, 3, 31), C("5000"), C("100"));
    // One text per movement: kind, credit/debit and balance of the duty, then the same for the
    // cess. The movements are written without trailing zeros and the balances with two decimals,
    // hence "12.5/0 145.38".
    QStringList seen;
    for (const reports::CenvatEntry& e : all)
        seen << QStringLiteral("%1 %2/%3 %4 %5/%6 %7")
                    .arg(e.kind, e.crEX.toString(), e.drEX.toString(), e.balEX.toString(2), e.crET.toString(),
                         e.drET.toString(), e.balET.toString(2));
    // SB/4, PI/1 (two products), SB/1 (two), the stored invoice, PI/2; the
    // bills listed on the return (IsPay "2") and other companies do not touch the credit.
    QCOMPARE(seen, (QStringList{
                       QStringLiteral("Sales 0/125 4875.00 0/2.5 97.50"),
                       QStringLiteral("Purchase 1950/0 6825.00 39/0 136.50"),
                       QStringLiteral("Purchase 593.75/0 7418.75 11.88/0 148.38"),
                       QStringLiteral("Sales 0/625 6793.75 0/12.5 135.88"),
                       QStringLiteral("Sales 0/150 6643.75 0/3 132.88"),
                       QStringLiteral("Purchase 625/0 7268.75 12.5/0 145.38"),
                       QStringLiteral("Purchase 0/0 7268.75 0/0 145.38"),
                   }));

    // A part of the year: the balances run on from the opening given.
    const QList<reports::CenvatEntry> part = reports::cenvatEntries(
        Globals::cnYear, 1, 1, QDate(2025, 11, 20), QDate(2025, 11, 20), C("10"), C("1"));
    // The caller's opening is used as it is given and not looked up again: 10 + 625 = 635 and 1 +
    // 12.50 = 13.50.
    QCOMPARE(part.size(), 1);
    QCOMPARE(part[0].balEX, C("635"));
    QCOMPARE(part[0].balET, C("13.5"));
}

// The two registers share one test and differ in the report file and the figures. The opening is
// written without a thousands separator, as the formula passes it, while the rows, totals and
// closing are written as the PDF prints them. The totals are credit first, then debit: 625 against
// 625 + 150 = 775, and for the cess 12.50 against 12.50 + 3.
void TestExcise::cenvatReport_data() {
    QTest::addColumn<bool>("cess");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QStringList>("rows"); // per entry: credit or debit, balance
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QString>("closing");
    // Opening at 6-11-2025: 5000 - 125 (SB/4) + 1950 + 593.75 (PI/1); cess 100 - 2.5 + 39 + 11.88.
    QTest::newRow("excise") << false << "rptCENVATEX.rpt"
                            << "7418.75" << QStringList{QStringLiteral("625.00"), QStringLiteral("6,793.75"),
                                                        QStringLiteral("150.00"), QStringLiteral("6,643.75"),
                                                        QStringLiteral("625.00"), QStringLiteral("7,268.75")}
                            << QStringList{QStringLiteral("625.00"), QStringLiteral("775.00")} << "7,268.75";
    QTest::newRow("education cess") << true << "rptCENVATET.rpt"
                                    << "148.38"
                                    << QStringList{QStringLiteral("12.50"), QStringLiteral("135.88"),
                                                   QStringLiteral("3.00"),  QStringLiteral("132.88"),
                                                   QStringLiteral("12.50"), QStringLiteral("145.38")}
                                    << QStringList{QStringLiteral("12.50"), QStringLiteral("15.50")}
                                    << "145.38";
}

// Runs the register from the window to the PDF over the same movements as cenvatAccount, but from
// 6 November, so that SB/4 and PI/1 lie before the range and have to reach the report through the
// opening balance.
void TestExcise::cenvatReport() {
    QFETCH(bool, cess);
    QFETCH(QString, file);
    QFETCH(QString, opening);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, totals);
    QFETCH(QString, closing);
    const bills::SaveResult saved = saveInvoice(QDate(2025, 11, 20), 9, "10", "500", "12.5");
    QVERIFY2(saved.ok, qPrintable(saved.message));
    // The number is taken from the result of the save, because the store decides it; the test
    // looks for it in the printed row.
    const QString stored = saved.docPref + QString::number(saved.docNo);

    testsupport::Prompts prompts;
    RptCENVAT w;
    QCOMPARE(w.windowTitle(), QStringLiteral("CENVAT Report"));
    QVERIFY(w.OptExc->isChecked());
    QCOMPARE(w.DTPFrDt->date(), QDate(2025, 4, 1));
    QCOMPARE(w.DTPToDt->date(), QDate(2025, 12, 15));
    (cess ? w.OptET : w.OptExc)->setChecked(true);
    w.DTPFrDt->setDate(QDate(2025, 11, 6));
    w.DTPToDt->setDate(QDate(2025, 12, 31));
    const QString text = runToPdf(w, file + QStringLiteral(".pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    QVERIFY(w.Cr.reportFileName().endsWith(QLatin1Char('/') + file));
    // Compared character by character, with the mixed case of the field names and the double space
    // before the company condition. Any tidying of the formula text in the window has to be made
    // here as well.
    QCOMPARE(w.Cr.selectionFormula(),
             QStringLiteral("{EX1.EXDocDate} >= date(2025,11,06) and {EX1.EXDocdate} <= "
                            "date(2025,12,31)  and {EX1.NewId} = 1 and {EX1.OldId} = 1"));
    // The formulas are addressed by index, so adding or moving one in the window shifts the
    // numbers used in these tests.
    QCOMPARE(w.Cr.formulas(7), QStringLiteral("OpBal= '%1'").arg(opening));
    QCOMPARE(w.Cr.formulas(8), QStringLiteral("Daterange = 'From 06-11-2025  To 31-12-2025'"));
    // The window supplies the list with a closing bracket and the report layout puts the opening
    // one before it. The printed text further down reads "(SB/1)".
    QCOMPARE(w.Cr.formulas(9), QStringLiteral("SalNo = 'SB/1)'"));
    QCOMPARE(w.Cr.formulas(6), QStringLiteral("CompECCNo = 'AABCV1234EXM001'"));

    QVERIFY2(text.contains(cess ? QStringLiteral("CENVAT CREDIT REGISTER - EDUCATION CESS")
                                : QStringLiteral("CENVAT CREDIT REGISTER - EXCISE DUTY")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("E.C.C. No.: AABCV1234EXM001")));
    // Text read back from a PDF may have lost one of two neighbouring spaces, so both spellings
    // are accepted.
    QVERIFY(text.contains(QStringLiteral("From 06-11-2025 To 31-12-2025")) ||
            text.contains(QStringLiteral("From 06-11-2025  To 31-12-2025")));
    // The formula holds 7418.75 and the paper shows 7,418.75, so the separator is put in for the
    // search. The cess opening of 148.38 contains no "7418" and passes through unchanged.
    QVERIFY2(!lineWith(text, {QStringLiteral("Opening balance"),
                              QStringLiteral("Rs. ") +
                                  QString(opening).replace(QStringLiteral("7418"), QStringLiteral("7,418"))})
                  .isEmpty(),
             qPrintable(text));
    // Each movement with its figure and the balance after it, in date order.
    const QString sb1a =
        lineWith(text, {QStringLiteral("10-11-2025"), QStringLiteral("SB/1"), QStringLiteral("Sales"),
                        QStringLiteral("TAPER ROLLER"), rows[0], rows[1]});
    QVERIFY2(!sb1a.isEmpty(), qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("10-11-2025"), QStringLiteral("Sales"),
                              QStringLiteral("HEX BOLT"), rows[2], rows[3]})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("20-11-2025"), stored, QStringLiteral("Purchase"),
                              QStringLiteral("BALL BEARING 6205"), rows[4], rows[5]})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("10-11-2025")) < text.indexOf(QStringLiteral("20-11-2025")));
    // indexOf gives -1 for a text that is not there, which would make this comparison fail. So it
    // also proves that PI/2 of 12 December, an invoice without duty, is printed.
    QVERIFY(text.indexOf(QStringLiteral("20-11-2025")) < text.indexOf(QStringLiteral("12-12-2025")));
    // Bills paid another way, October's bill and the other company's are not movements.
    for (const char* absent : {"03-12-2025", "31-10-2025", "XB/"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    QVERIFY2(!lineWith(text, {QStringLiteral("Total"), totals[0], totals[1]}).isEmpty(), qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("Closing balance"), QStringLiteral("Rs. ") + closing}).isEmpty(),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("paid from the credit: (SB/1)")));
    QCOMPARE(prompts.count(), 0);
}

// From the year's first day the opening is the year's opening balance.
void TestExcise::cenvatFromYearStart() {
    // The From date is left at the window's default, 1 April. The one movement up to 31 October is
    // SB/4, which takes the cess from 100 to 97.50; the first purchase comes in November, hence no
    // "PI/" in the text.
    testsupport::Prompts prompts;
    RptCENVAT w;
    w.OptET->setChecked(true);
    w.DTPToDt->setDate(QDate(2025, 10, 31));
    const QString text = runToPdf(w, QStringLiteral("cenvat-start.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    QCOMPARE(w.Cr.formulas(7), QStringLiteral("OpBal= '100.00'"));
    QCOMPARE(w.Cr.formulas(9), QStringLiteral("SalNo = 'SB/4)'"));
    QVERIFY2(!lineWith(text, {QStringLiteral("31-10-2025"), QStringLiteral("SB/4"), QStringLiteral("Sales"),
                              QStringLiteral("2.50"), QStringLiteral("97.50")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("Closing balance"), QStringLiteral("Rs. 97.50")}).isEmpty(),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("PI/")));
}

// Two lines of one product on one invoice (x1 and x3 at 177.60, duty 12.5 %:
// 22.20 and 66.60; cesses 0.44 + 1.33 and 0.22 + 0.67) add up into the
// product's register row, which the credit account, the CENVAT register, the
// ER-1 credit account and the duty report of the RG-1 window all read. The
// register's assessable value is the value before duty: 4 x 177.60 = 710.40.
void TestExcise::sameProductLinesInTheRegisters() {
    // The cess of the joined row has to be the sum of the rounded lines: 0.44 + 1.33 = 1.77.
    // Worked anew on the joined duty it would be 2 % of 88.80 = 1.776, that is 1.78. A line of
    // another product (2 x 100, duty 25, cess 0.50) stands between the two, so joining
    // neighbouring lines alone would not be enough.
    const bills::SaveResult saved = saveInvoice(
        QDate(2025, 11, 20), {exciseLine(1, 9, "1", "177.60", "12.5"), exciseLine(2, 12, "2", "100", "12.5"),
                              exciseLine(3, 9, "3", "177.60", "12.5")});
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const QString stored = saved.docPref + QString::number(saved.docNo);
    db::Recordset ex = Globals::cnYear.query(
        QStringLiteral(
            "SELECT ExQty, AssVal, ExAmt, ETAmt, HEAmt FROM EX1 WHERE ExTrnId = ? AND ExPrdId = 9"),
        {saved.spId});
    QStringList row;
    for (int i = 0; i < 5; ++i)
        row << Currency::fromDouble(ex.value(i).toDouble()).toString(2);
    // Stepping on and finding the end proves that product 9 has a single register row for this
    // invoice and not one per line.
    ex.next();
    QVERIFY(ex.eof());
    // Lets go of the query before the reports read through the same connection.
    ex = db::Recordset();
    QCOMPARE(row, (QStringList{QStringLiteral("4.00"), QStringLiteral("710.40"), QStringLiteral("88.80"),
                               QStringLiteral("1.77"), QStringLiteral("0.89")}));

    // The credit account: one movement per product row of the invoice.
    QStringList seen;
    for (const reports::CenvatEntry& e : reports::cenvatEntries(Globals::cnYear, 1, 1, QDate(2025, 11, 20),
                                                                QDate(2025, 11, 20), C("0"), C("0")))
        seen << QStringLiteral("%1 %2 %3").arg(e.docNo, e.crEX.toString(2), e.crET.toString(2));
    QCOMPARE(seen,
             (QStringList{stored + QStringLiteral(" 88.80 1.77"), stored + QStringLiteral(" 25.00 0.50")}));

    testsupport::Prompts prompts;
    // The same invoice is now read through three windows, each in its own block so that it is gone
    // before the next one opens. Reports that take days show this invoice alone; the ER-1 credit
    // account takes the whole month.
    const QDate day(2025, 11, 20);
    {
        RptCENVAT w;
        w.DTPFrDt->setDate(day);
        w.DTPToDt->setDate(day);
        const QString text = runToPdf(w, QStringLiteral("cenvat-two-lines.pdf"));
        QVERIFY2(!lineWith(text, {QStringLiteral("20-11-2025"), stored, QStringLiteral("Purchase"),
                                  QStringLiteral("BALL BEARING 6205"), QStringLiteral("4"),
                                  QStringLiteral("710.40"), QStringLiteral("12.50"), QStringLiteral("88.80")})
                      .isEmpty(),
                 qPrintable(text));
        // The duty of the day is 88.80 for product 9 and 25.00 for product 12, together 113.80.
        QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("113.80")}).isEmpty(),
                 qPrintable(text));
    }
    {
        auto w = std::make_unique<RptER1>();
        w->DTPFrDt->setDate(day);
        w->DTPToDt->setDate(day);
        const QString text = runToPdf(*w, QStringLiteral("er1-two-lines.pdf"));
        QVERIFY2(!lineWith(text, {QStringLiteral("20-11-2025"), stored, QStringLiteral("Purchase"),
                                  QStringLiteral("88.80")})
                      .isEmpty(),
                 qPrintable(text));
        // The month's credits: PI/1 (1,950.00 and 593.75) and this invoice's 88.80 and 25.00.
        QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("2,657.55")}).isEmpty(),
                 qPrintable(text));
    }
    {
        RptDailyStock w;
        // The bSales property turns the stock window into the duty report, which needs no product;
        // optPurchase then picks purchases. Its totals are the value 710.40 + 200 = 910.40, the
        // duty 113.80 and the cess 1.77 + 0.50 = 2.27.
        w.setProperty("bSales", true);
        w.optPurchase->setChecked(true);
        w.DTPFrDt->setDate(day);
        w.DTPToDt->setDate(day);
        const QString text = runToPdf(w, QStringLiteral("duty-two-lines.pdf"));
        QVERIFY2(!lineWith(text, {QStringLiteral("20-11-2025"), QStringLiteral("BALL BEARING 6205"),
                                  QStringLiteral("4"), QStringLiteral("710.40"), QStringLiteral("12.50"),
                                  QStringLiteral("88.80"), QStringLiteral("1.77")})
                      .isEmpty(),
                 qPrintable(text));
        QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("910.40"), QStringLiteral("113.80"),
                                  QStringLiteral("2.27")})
                      .isEmpty(),
                 qPrintable(text));
    }
    QCOMPARE(prompts.count(), 0);
}

// With no bill paid from the credit in the range, no empty brackets are printed.
void TestExcise::cenvatWithoutBills() {
    testsupport::Prompts prompts;
    RptCENVAT w;
    // One day before SB/4, the first bill of the year paid from the credit, so the register has no
    // movement and the list of bills is empty. The report itself still has to be printed.
    w.DTPToDt->setDate(QDate(2025, 10, 30));
    const QString text = runToPdf(w, QStringLiteral("cenvat-none.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    QCOMPARE(w.Cr.formulas(9), QStringLiteral("SalNo = ''"));
    QVERIFY(text.contains(QStringLiteral("CENVAT CREDIT REGISTER - EXCISE DUTY")));
    QVERIFY2(!text.contains(QStringLiteral("()")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("paid from the credit")), qPrintable(text));
}

namespace {

// A credit movement written straight into the register: a purchase invoice
// (170) or a sales bill (165) paid from the credit, on a day with or without a time.
qint64 addMovement(int docId, const QString& date, int no, const QString& exAmt, const QString& etAmt) {
    // Unlike addSale this takes the date as text, so a time can be added to it, and marks the row
    // "1", so that it counts in the credit account whichever of the two kinds it is. Quantity,
    // value and rates are not set; a test that needs them updates the row through the id returned.
    Globals::cnYear.execute(
        QStringLiteral(
            "INSERT INTO EX1 (NewId, OldId, ExDocId, ExDocDate, ExDocPref, ExDocNo, ExPrdId, ExAmt, "
            "ETAmt, IsPay) VALUES (1, 1, ?, ?, 'M/', ?, 9, ?, ?, '1')"),
        {docId, date, no, C(qPrintable(exAmt)).toDouble(), C(qPrintable(etAmt)).toDouble()});
    return Globals::cnYear.lastInsertId();
}

// CvtEntry of a figures file in its order: "docNo kind crEX drEX balEX crET drET balET".
QStringList cvtRows(db::Connection& figures) {
    // Returns one text per row for comparison with an expected list. SeqNo must run 1, 2, 3
    // without a hole; a jump adds a "gap before" entry, which makes the list differ in length and
    // content from what is expected.
    QStringList out;
    db::Recordset rs = figures.query(QStringLiteral(
        "SELECT SeqNo, DocNo, Kind, CrEX, DrEX, BalEX, CrET, DrET, BalET FROM CvtEntry ORDER BY SeqNo"));
    for (int seq = 1; !rs.eof(); rs.next(), ++seq) {
        if (rs.value(0).toInt() != seq) out << QStringLiteral("gap before %1").arg(rs.value(0).toInt());
        QStringList row{rs.value(1).toString(), rs.value(2).toString()};
        for (int i = 3; i < 9; ++i)
            row << Currency::fromDouble(rs.value(i).toDouble()).toString(2);
        out << row.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// An account of thousands of movements, written while it is read: on one day
// in register order whatever time a row holds, rows with a time on the first
// and last day counted and those of the days around left out, the running
// balances carried on from the opening to the closing.
void TestExcise::cenvatLongAccount() {
    // Three invoices stand just outside February: one in the last second of January, which belongs
    // to the opening, and two on 1 March, with midnight and without a time, which must not be
    // counted at all. A range compared carelessly as text would show up in these rows.
    const QDate from(2026, 2, 1), to(2026, 2, 28);
    addMovement(170, QStringLiteral("2026-01-31 23:59:59"), 1, QStringLiteral("1000"), QStringLiteral("20"));
    addMovement(170, QStringLiteral("2026-03-01 00:00:00"), 2, QStringLiteral("1000"), QStringLiteral("20"));
    addMovement(170, QStringLiteral("2026-03-01"), 3, QStringLiteral("1000"), QStringLiteral("20"));

    QStringList expected;
    // The expected balances start from the opening the program itself works out, so the test does
    // not depend on the sum of the sample bills; the check below settles that the January row is
    // in it.
    Currency balEX = Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("EX")));
    Currency balET = Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("ET")));
    const Currency openEX = balEX, openET = balET;
    // The invoice of 31 January with a time counts on its day: in the opening of February only.
    QCOMPARE(openEX - Currency::fromDouble(mdlLinkQry::GetCenvatBal(from.addDays(-1), QStringLiteral("EX"))),
             C("1000"));
    // Adds one movement to the running balances and writes the row in the form cvtRows gives. It
    // has to be called in the order the account should have, since each balance builds on the one
    // before.
    auto expect = [&](int docId, int no, const Currency& ex, const Currency& et) {
        const bool purchase = docId == 170;
        balEX = purchase ? balEX + ex : balEX - ex;
        balET = purchase ? balET + et : balET - et;
        const QString zero = QStringLiteral("0.00");
        expected << QStringList{QStringLiteral("M/%1").arg(no),
                                purchase ? QStringLiteral("Purchase") : QStringLiteral("Sales"),
                                purchase ? ex.toString(2) : zero,
                                purchase ? zero : ex.toString(2),
                                balEX.toString(2),
                                purchase ? et.toString(2) : zero,
                                purchase ? zero : et.toString(2),
                                balET.toString(2)}
                        .join(QLatin1Char(' '));
    };
    // 1 February: a bill at the day's end stored before an invoice without a time, then one at
    // its start; the register's order stands within the day.
    int no = 10;
    // Sorted by the full text, these dates would come out as no time, 00:00:01, 23:59:59. They are
    // stored in another order, and that stored order is the one expected. Even numbers become
    // invoices and odd ones bills: 10, 11 and 12 give purchase, sale, purchase.
    for (const QString& date : {QStringLiteral("2026-02-01 23:59:59"), QStringLiteral("2026-02-01"),
                                QStringLiteral("2026-02-01 00:00:01")}) {
        const int docId = no % 2 ? 165 : 170;
        addMovement(docId, date, no, QStringLiteral("12.5"), QStringLiteral("0.25"));
        expect(docId, no, C("12.5"), C("0.25"));
        ++no;
    }
    // The days after, added from the last back: the account is in date order, not in the register's.
    QList<QStringList> days(27);
    // One transaction for the 27 x 60 = 1620 rows, instead of a commit for each of them. It is
    // committed before the account is read.
    db::Transaction t(Globals::cnYear);
    for (int d = 28; d >= 2; --d)
        for (int i = 0; i < 60; ++i) {
            // Every third row is a bill and every fourth has a time, so within a day the two
            // patterns mix in all combinations. The amount changes with day and row: on the 28th,
            // row 5 gets 3 x 28 + 5 = 89 and the decimals 05, that is 89.05. Rows that were
            // swapped would therefore give other balances.
            const int docId = i % 3 == 0 ? 165 : 170;
            const QString ex = QStringLiteral("%1.%2").arg(d * 3 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
            const QString date = QStringLiteral("2026-02-%1%2")
                                     .arg(d, 2, 10, QLatin1Char('0'))
                                     .arg(i % 4 == 0 ? QStringLiteral(" 10:30:00") : QString());
            addMovement(docId, date, no, ex, QStringLiteral("0.5"));
            days[d - 2] << QStringLiteral("%1 %2 %3").arg(docId).arg(no).arg(ex);
            ++no;
        }
    t.commit();
    // The days are now walked forwards. The numbers fall from day to day, as the 28th was stored
    // first, but rise within a day.
    for (const QStringList& dayRows : std::as_const(days))
        for (const QString& r : dayRows) {
            const QStringList f = r.split(QLatin1Char(' '));
            expect(f[0].toInt(), f[1].toInt(), C(qPrintable(f[2])), C("0.5"));
        }
    QVERIFY(expected.size() > 1500);

    // The figures connection belongs to this object, so the object has to outlive each use of the
    // reference.
    reports::FigureFile file;
    db::Connection& figures = file.create(Globals::dbKey());
    const reports::CenvatCredit c =
        reports::writeCenvatCredit(figures, Globals::cnYear, Globals::dbKey(), 1, 1, from, to);
    QCOMPARE(c.openEX, openEX);
    QCOMPARE(c.openET, openET);
    const QStringList written = cvtRows(figures);
    QCOMPARE(written.size(), expected.size());
    // Compared row by row, so that a failure names the first row that differs and not just two
    // long lists.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(written[i], expected[i]);
    QCOMPARE(c.closeEX, balEX);
    QCOMPARE(c.closeET, balET);
    // The same movements as the account read in one piece.
    const QList<reports::CenvatEntry> entries =
        reports::cenvatEntries(Globals::cnYear, 1, 1, from, to, openEX, openET);
    QCOMPARE(entries.size(), expected.size());
    QCOMPARE(entries.last().balEX, balEX);
}

// The opening credit adds the movements before the From date exactly: one
// large credit and thousands of small ones, whose sum in doubles ends 0.02 off.
void TestExcise::cenvatOpeningAddsExactly() {
    // The balances before the new rows are taken first, so the sample's own bills drop out of the
    // comparison. What is added is 400000000000 + 2000 x 0.07 - 1000 x 0.13, a rise of
    // 400000000010 in duty; for the cess 8000000000 + 20 - 30 = 7999999990.
    const QDate from(2026, 2, 1);
    const Currency baseEX = Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("EX")));
    const Currency baseET = Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("ET")));
    {
        db::Transaction t(Globals::cnYear);
        addMovement(170, QStringLiteral("2026-01-05"), 1, QStringLiteral("400000000000"),
                    QStringLiteral("8000000000"));
        int no = 2;
        for (int i = 0; i < 2000; ++i)
            addMovement(170, QStringLiteral("2026-01-06"), no++, QStringLiteral("0.07"),
                        QStringLiteral("0.01"));
        for (int i = 0; i < 1000; ++i)
            addMovement(165, QStringLiteral("2026-01-07"), no++, QStringLiteral("0.13"),
                        QStringLiteral("0.03"));
        t.commit();
    }
    QCOMPARE(Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("EX"))),
             baseEX + C("400000000000") + C("140") - C("130"));
    QCOMPARE(Currency::fromDouble(mdlLinkQry::GetCenvatBal(from, QStringLiteral("ET"))),
             baseET + C("8000000000") + C("20") - C("30"));
    // The call that gives both balances together has to agree with the two single calls, here in
    // Currency without a way through a double.
    const mdlLinkQry::CenvatBal bal = mdlLinkQry::GetCenvatBals(from);
    QCOMPARE(bal.ex, baseEX + C("400000000010"));
    QCOMPARE(bal.et, baseET + C("7999999990"));
}

// The two cases break the account on its two sides: the year file that is read, and the figures
// file that is written.
void TestExcise::cenvatFaultRollsBack_data() {
    QTest::addColumn<bool>("readFails");
    QTest::newRow("a stored amount that is no number") << true;
    QTest::newRow("the figures file full") << false;
}

// A fault while the movements are read or while they are written ends the
// account with that error: the figures file keeps nothing, the year
// connection is free for the next run, and that run writes the whole account.
void TestExcise::cenvatFaultRollsBack() {
    QFETCH(bool, readFails);
    const QDate from(2026, 2, 1), to(2026, 2, 28);
    qint64 bad = 0;
    db::Transaction t(Globals::cnYear);
    // 120 rows a day fill 1 to 25 February with invoices and bills in turn, all at 10 duty and
    // 0.20 cess, so credit and debit cancel out. Row 2500 falls on the 21st: by then more than two
    // thousand movements lie behind it, so the fault comes in the middle of the work and not at
    // its start.
    for (int i = 0; i < 3000; ++i) {
        const qint64 id = addMovement(i % 2 ? 165 : 170,
                                      QStringLiteral("2026-02-%1").arg(1 + i / 120, 2, 10, QLatin1Char('0')),
                                      i, QStringLiteral("10"), QStringLiteral("0.2"));
        if (i == 2500) bad = id;
    }
    // SQLite keeps the text in the column as it is. The expected error has to quote it, so that
    // the user can see which value was no number.
    if (readFails)
        Globals::cnYear.execute(QStringLiteral("UPDATE EX1 SET ExAmt = 'ten' WHERE EX1Id = ?"), {bad});
    t.commit();

    reports::FigureFile file;
    db::Connection& figures = file.create(Globals::dbKey());
    // A file of a few pages: the writer runs out of room after some hundred rows.
    if (!readFails) figures.scalar(QStringLiteral("PRAGMA max_page_count = 12"));
    QString error;
    // If nothing is thrown, the error stays empty and the check after the block fails; an
    // exception of another type would leave the test altogether.
    try {
        reports::writeCenvatCredit(figures, Globals::cnYear, Globals::dbKey(), 1, 1, from, to);
    } catch (const db::DbError& e) {
        error = e.description();
    }
    QVERIFY2(error.contains(readFails ? QStringLiteral("ten") : QStringLiteral("full")), qPrintable(error));
    // The transactions are asked for on both connections: one left open on either side would block
    // or mix with the next run.
    QVERIFY(!figures.inTransaction());
    QVERIFY(!figures.hasTable(QStringLiteral("CvtEntry")));
    QVERIFY(!Globals::cnYear.inTransaction());

    // In the read case the year file itself is mended. In the other case nothing needs mending
    // there, as the limit lies in the first figures file; the second run therefore gets a file of
    // its own without that limit.
    if (readFails)
        Globals::cnYear.execute(QStringLiteral("UPDATE EX1 SET ExAmt = 10 WHERE EX1Id = ?"), {bad});
    reports::FigureFile again;
    db::Connection& good = again.create(Globals::dbKey());
    const reports::CenvatCredit c =
        reports::writeCenvatCredit(good, Globals::cnYear, Globals::dbKey(), 1, 1, from, to);
    QCOMPARE(count(good, QStringLiteral("SELECT count(*) FROM CvtEntry")), 3000);
    QCOMPARE(c.closeEX, c.openEX); // as much taken as paid out
    QCOMPARE(c.closeET, c.openET);
}

// ER-1 takes a product's rates from its first row in the register, whatever
// its date; its sums count rows stored with a time.
void TestExcise::er1RatesOfFirstRow() {
    // Stored in this order: the first is dated between the other two.
    const struct {
        const char* date;
        const char *exAmt, *etAmt, *exRate, *etRate;
    } sales[] = {{"2026-02-20 09:15:00", "16", "0.32", "16", "2"},
                 {"2026-02-03", "12", "0.12", "12", "1"},
                 {"2026-02-25", "20", "0.40", "20", "3"}};
    // The rows become bills 50, 51 and 52 of product 12. By date the first would be the one at 12
    // %, by latest date the one at 20 %; expecting 16 % and 2 % shows that the order of storing
    // decides.
    int no = 50;
    for (const auto& r : sales) {
        addMovement(165, QString::fromLatin1(r.date), no++, QString::fromLatin1(r.exAmt),
                    QString::fromLatin1(r.etAmt));
        // addMovement writes for product 9 and without rates, so the row is completed here. The id
        // is still that of the insert, as an UPDATE does not change it.
        Globals::cnYear.execute(
            QStringLiteral("UPDATE EX1 SET ExRate = ?, ETRate = ?, ExQty = 1, AssVal = 100, "
                           "ExPrdId = 12 WHERE EX1Id = ?"),
            {C(r.exRate).toDouble(), C(r.etRate).toDouble(), Globals::cnYear.lastInsertId()});
    }
    const QList<ER1Row> rows =
        reports::er1Rows(Globals::cnYear, Globals::cnMaster, 1, 1, QDate(2026, 2, 1), QDate(2026, 2, 28));
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [](const ER1Row& r) { return r.head == QStringLiteral("84822090"); });
    QVERIFY(it != rows.end());
    QCOMPARE(it->exRate, C("16"));
    QCOMPARE(it->etRate, C("2"));
    // The sums take all three rows, the one with a time included: 3 pieces, 300 value, 16 + 12 +
    // 20 = 48 duty and 0.32 + 0.12 + 0.40 = 0.84 cess.
    QCOMPARE(it->totQty, C("3"));
    QCOMPARE(it->totAssVal, C("300"));
    QCOMPARE(it->exVal, C("48"));
    QCOMPARE(it->etVal, C("0.84"));

    // The credit account's read of the same days gives the same form (the window's way), with
    // the bills not paid from the credit counted too.
    Globals::cnYear.execute(QStringLiteral("UPDATE EX1 SET IsPay = '2' WHERE ExDocNo = 51"));
    reports::FigureFile file;
    reports::ER1Sales sold;
    // The last argument is filled while the movements are read, which spares a second pass over
    // the register; er1Rows then needs just the masters to make the form from it.
    reports::writeCenvatCredit(file.create(Globals::dbKey()), Globals::cnYear, Globals::dbKey(), 1, 1,
                               QDate(2026, 2, 1), QDate(2026, 2, 28), &sold);
    auto text = [](const QList<ER1Row>& form) {
        QStringList out;
        for (const ER1Row& r : form)
            out << QStringList{r.head,
                               r.unit,
                               r.totQty.toString(),
                               r.totAssVal.toString(),
                               r.exRate.toString(),
                               r.exVal.toString(),
                               r.etRate.toString(),
                               r.etVal.toString()}
                       .join(QLatin1Char(' '));
        return out;
    };
    QCOMPARE(text(reports::er1Rows(Globals::cnMaster, 1, sold)), text(rows));
}

// Both excise windows name their file-name box.
void TestExcise::fileNameLabel_data() {
    QTest::addColumn<bool>("er1");
    QTest::newRow("ER-1") << true;
    QTest::newRow("CENVAT") << false;
}

// The window is shown and waited for, because positions mean little before the layout has run.
// geometry() is relative to the parent, so the comparison of label and box holds while both have
// the same one. The cast is there as buddy() returns a plain QWidget pointer and QCOMPARE wants
// equal types.
void TestExcise::fileNameLabel() {
    QFETCH(bool, er1);
    std::unique_ptr<RptFrame> w;
    if (er1)
        w = std::make_unique<RptER1>();
    else
        w = std::make_unique<RptCENVAT>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* label = w->findChild<QLabel*>(QStringLiteral("lblFileName"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("File Name"));
    QCOMPARE(label->buddy(), static_cast<QWidget*>(w->txtFileName));
    QVERIFY(label->geometry().right() < w->txtFileName->geometry().left());
    QVERIFY(qAbs(label->geometry().center().y() - w->txtFileName->geometry().center().y()) < 8);
}

// The whole way of the form: default dates, selection, stored rows, the printed main report and
// its subreport, and the removal of the rows at the end. The figures are those of the first row of
// er1Figures_data, now with the totals 5000 + 2000, 625 + 230 and 12.50 + 4.60.
void TestExcise::er1Report() {
    testsupport::Prompts prompts;
    auto w = std::make_unique<RptER1>();
    QCOMPARE(w->windowTitle(), QStringLiteral("FORM E.R.-1"));
    QCOMPARE(w->DTPFrDt->date(), QDate(2025, 4, 1));
    QCOMPARE(w->DTPFrDt->displayFormat(), QStringLiteral("MMM-yyyy"));
    w->DTPFrDt->setDate(QDate(2025, 11, 17)); // any day of November is November
    w->DTPToDt->setDate(QDate(2025, 12, 1));
    const QString text = runToPdf(*w, QStringLiteral("er1.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    const qint64 first = w->lastRunId();
    QVERIFY(first > 0);
    // The subreport, the current target, lists whole months.
    QCOMPARE(w->Cr.selectionFormula(),
             QStringLiteral("{EX1.EXDocDate} >= date(2025,11,01) and {EX1.EXDocDate} <= "
                            "date(2025,12,31) and {EX1.NewId} = 1 and {EX1.OldId} = 1"));
    // These are the subreport's formulas, read while it is still the current target. The opening
    // at 1 November is 5000 - 125 and 100 - 2.50.
    QCOMPARE(w->Cr.formulas(0), QStringLiteral("OpBalEX= '4875.00'"));
    QCOMPARE(w->Cr.formulas(1), QStringLiteral("OpBalET= '97.50'"));
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1 WHERE ER1Id = ?"), {first}), 21);

    QVERIFY(text.contains(QStringLiteral("FORM E.R.-1")));
    QVERIFY(text.contains(QStringLiteral("From Nov-2025  To Dec-2025")) ||
            text.contains(QStringLiteral("From Nov-2025 To Dec-2025")));
    QVERIFY2(!lineWith(text, {QStringLiteral("84822090"), QStringLiteral("Nos"), QStringLiteral("5"),
                              QStringLiteral("5,000.00"), QStringLiteral("12.50"), QStringLiteral("625.00"),
                              QStringLiteral("2.00"), QStringLiteral("12.50")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("73181500"), QStringLiteral("Nos"), QStringLiteral("140"),
                              QStringLiteral("2,000.00"), QStringLiteral("10.00"), QStringLiteral("230.00"),
                              QStringLiteral("2.00"), QStringLiteral("4.60")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("72155090"), QStringLiteral("Kgs"), QStringLiteral("0.00")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("7,000.00"), QStringLiteral("855.00"),
                              QStringLiteral("17.10")})
                  .isEmpty(),
             qPrintable(text));
    // SB/1 of November would stand before SB/2 if it were listed; it was paid from the credit, so
    // the list begins with SB/2.
    QVERIFY(text.contains(QStringLiteral("Sales invoices of the period: SB/2")));
    // The credit account of the months: opening at 1-11-2025, PI/1, SB/1, PI/2.
    QVERIFY(text.contains(QStringLiteral("CENVAT CREDIT ACCOUNT")));
    QVERIFY2(!lineWith(text, {QStringLiteral("Opening balance:"), QStringLiteral("Duty Rs. 4,875.00"),
                              QStringLiteral("Cess Rs. 97.50")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(
        !lineWith(text, {QStringLiteral("05-11-2025"), QStringLiteral("PI/1"), QStringLiteral("Purchase"),
                         QStringLiteral("GODAVARI BEARING"), QStringLiteral("1,950.00"),
                         QStringLiteral("6,825.00"), QStringLiteral("39.00"), QStringLiteral("136.50")})
             .isEmpty(),
        qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("10-11-2025"), QStringLiteral("Sales"), QStringLiteral("150.00"),
                              QStringLiteral("6,643.75"), QStringLiteral("3.00"), QStringLiteral("132.88")})
                  .isEmpty(),
             qPrintable(text));
    // 4875 + 1950 + 593.75 - 625 - 150 = 6643.75 duty; PI/2 of December adds nothing.
    QVERIFY2(!lineWith(text, {QStringLiteral("Closing balance:"), QStringLiteral("Duty Rs. 6,643.75"),
                              QStringLiteral("Cess Rs. 132.88")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("31-10-2025")));

    // A second run leaves only its own rows; closing the window leaves none.
    QVERIFY(!runToPdf(*w, QStringLiteral("er1-again.pdf")).isEmpty());
    const qint64 second = w->lastRunId();
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1")), 21);
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1 WHERE ER1Id = ?"), {second}),
             21);
    w->close();
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1")), 0);
    QCOMPARE(prompts.count(), 0);
}

// Months without an excise-register row still print the credit account's
// opening and closing balances.
void TestExcise::er1MonthsWithoutRegisterRows() {
    testsupport::Prompts prompts;
    auto w = std::make_unique<RptER1>();
    w->DTPFrDt->setDate(QDate(2026, 2, 1));
    w->DTPToDt->setDate(QDate(2026, 2, 28));
    // Guards the test's own assumption: should the sample ever gain a register row in February
    // 2026, this fails first. The upper end is "before 1 March", so a row of the 28th with a time
    // would be found as well.
    QVERIFY(!Globals::cnYear.exists(
        QStringLiteral("SELECT 1 FROM EX1 WHERE ExDocDate >= '2026-02-01' AND ExDocDate < '2026-03-01'")));
    const QString text = runToPdf(*w, QStringLiteral("er1-empty.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    QVERIFY2(text.contains(QStringLiteral("CENVAT CREDIT ACCOUNT")), qPrintable(text));
    // Takes the amount between the quotes of the opening formula, as 4875.00 in "OpBalEX=
    // '4875.00'". It must be there even when the months have no movement.
    const QString ex = w->Cr.formulas(0).section(QLatin1Char('\''), 1, 1);
    QVERIFY(!ex.isEmpty());
    QVERIFY2(!lineWith(text, {QStringLiteral("Opening balance:"), QStringLiteral("Duty Rs.")}).isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("Closing balance:"), QStringLiteral("Duty Rs.")}).isEmpty(),
             qPrintable(text));
}

namespace {

// Product 9's documents of the year: an issue first, receipts and issues,
// one issue without a duty rate, and documents that do not count.
void addStockSample() {
    // The document kinds decide the side of the account: 161 and 165 are issues, 180 and 182
    // receipts, and the invoice of kind 170 does not enter it. GRN/8 belongs to another company
    // and GRN/9 to product 10. SB/5 is stored before RC/3 of the same day, so the receipt can come
    // first in the account through sorting alone.
    addStockDoc(9501, 161, QDate(2025, 4, 10), QStringLiteral("DC/"), 1, "4", "200", 12.5);
    addStockDoc(9502, 180, QDate(2025, 5, 2), QStringLiteral("GRN/"), 7, "12.345", "150", 12.0);
    addStockDoc(9503, 165, QDate(2025, 6, 20), QStringLiteral("SB/"), 5, "10", "100", 16.0);
    addStockDoc(9504, 182, QDate(2025, 6, 20), QStringLiteral("RC/"), 3, "20", "0", QVariant());
    addStockDoc(9505, 170, QDate(2025, 7, 1), QStringLiteral("PI/"), 90, "50", "10", 12.5);
    addStockDoc(9506, 165, QDate(2025, 8, 1), QString(), 6, "3", "50", QVariant());
    addStockDoc(9507, 180, QDate(2025, 8, 2), QStringLiteral("GRN/"), 8, "99", "1", 0.0, 9, 2);
    addStockDoc(9508, 180, QDate(2025, 8, 3), QStringLiteral("GRN/"), 9, "77", "1", 0.0, 10);
}

} // namespace

void TestExcise::dailyStockRows() {
    addStockSample();
    QStringList seen;
    for (const reports::DStockRow& r : reports::dailyStockRows(Globals::cnYear, 1, 1, 9))
        seen << QStringList{r.docDate,          r.remark,           r.balance.toString(), r.qty1.toString(),
                            r.qty2.toString(),  r.tQty1.toString(), r.amt1.toString(),    r.exRate.toString(),
                            r.exAmt.toString(), r.tQty2.toString(), r.amt2.toString()}
                    .join(QLatin1Char(' '));
    // date remark balance received issued available value rate duty after cess
    QCOMPARE(seen, (QStringList{
                       QStringLiteral("2025-04-10 DC/1 0 0 4 0 800 12.5 100 -4 2"),
                       QStringLiteral("2025-05-02 GRN/7 -4 12.345 0 8.345 0 0 0 8.345 0"),
                       // A receipt and an issue of one day: the receipt first.
                       QStringLiteral("2025-06-20 RC/3 8.345 20 0 28.345 0 0 0 28.345 0"),
                       QStringLiteral("2025-06-20 SB/5 28.345 0 10 28.345 1000 16 160 18.345 3.2"),
                       // An issue without a duty rate pays none.
                       QStringLiteral("2025-08-01 6 18.345 0 3 18.345 150 0 0 15.345 0"),
                   }));

    // The work table keeps the quantities as stored, not as 4-byte numbers.
    reports::DStockRun run;
    // fill works out the same rows, stores them under a new run id and returns that id; clear
    // takes them away again. The table is shared, so each query here names the id.
    const qint64 id = run.fill(Globals::cnWork, Globals::cnYear, 1, 1, 9);
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock WHERE TmpId = ?"), {id}),
             5);
    // QCOMPARE allows doubles a tiny relative difference, far smaller than the error 12.345 would
    // have after passing through a 4-byte number.
    QCOMPARE(
        Globals::cnWork
            .scalar(QStringLiteral("SELECT Qty1 FROM TmpDStock WHERE TmpId = ? AND Remark = 'GRN/7'"), {id})
            .toDouble(),
        12.345);
    QCOMPARE(
        Globals::cnWork
            .scalar(QStringLiteral("SELECT TQty2 FROM TmpDStock WHERE TmpId = ? AND Remark = 'SB/5'"), {id})
            .toDouble(),
        18.345);
    run.clear(Globals::cnWork);
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock")), 0);
}

// Takes the stock account from a typed product name to the PDF. The window stores the whole year's
// five rows, and the selection formula picks the dates; this is how the first printed row can show
// the right stock brought forward.
void TestExcise::dailyStockReport() {
    addStockSample();
    testsupport::Prompts prompts;
    auto w = std::make_unique<RptDailyStock>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Daily Stock Account"));
    QCOMPARE(w->DTPFrDt->date(), QDate(2025, 4, 1));
    QCOMPARE(w->DTPToDt->date(), QDate(2026, 3, 31));
    // isVisibleTo asks whether the widget would show if the window did, so the window need not be
    // opened for it.
    QVERIFY(!w->frmSP->isVisibleTo(w.get()));
    // Small letters and a space at the end: the name must still be found, and the code filled in
    // from it. The check is called directly, as no focus moves in this test.
    w->cboProduct->setEditText(QStringLiteral("ball bearing 6205 zz "));
    QVERIFY(ui::Validation::of(w.get())->validate(w->cboProduct));
    QCOMPARE(w->txtPrdCode->text(), QStringLiteral("BR-6205"));
    w->DTPFrDt->setDate(QDate(2025, 6, 1));
    w->DTPToDt->setDate(QDate(2025, 12, 31));
    const QString text = runToPdf(*w, QStringLiteral("dstock.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    const qint64 first = w->lastRunId();
    QCOMPARE(w->Cr.selectionFormula(),
             QStringLiteral("{TmpDStock.TmpId} = %1 and {TmpDStock.DocDate} >= DateTime(2025,6,1) and "
                            "{TmpDStock.DocDate} <= DateTime(2025,12,31) ")
                 .arg(first));
    QCOMPARE(w->Cr.formulas(5),
             QStringLiteral("CompPhone = '%1,%2'").arg(Globals::strCompPhone, Globals::strCompPhone2));
    QCOMPARE(w->Cr.formulas(6),
             QStringLiteral("RptHdng = 'BALL BEARING 6205 ZZ (BR-6205)  From 01-06-2025 To 31-12-2025'"));

    QVERIFY(text.contains(QStringLiteral("DAILY STOCK ACCOUNT (FORM R.G.-1)")));
    QVERIFY2(!lineWith(text, {QStringLiteral("BALL BEARING 6205 ZZ"), QStringLiteral("BR-6205"),
                              QStringLiteral("84821011"), QStringLiteral("Nos")})
                  .isEmpty(),
             qPrintable(text));
    // The first row of the range carries the stock the earlier rows of the year left.
    QVERIFY2(!lineWith(text, {QStringLiteral("20-06-2025"), QStringLiteral("RC/3"), QStringLiteral("8.345"),
                              QStringLiteral("20"), QStringLiteral("28.345")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("20-06-2025"), QStringLiteral("SB/5"), QStringLiteral("28.345"),
                              QStringLiteral("10"), QStringLiteral("1,000.00"), QStringLiteral("16.00"),
                              QStringLiteral("160.00"), QStringLiteral("3.20"), QStringLiteral("18.345")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("01-08-2025"), QStringLiteral("18.345"), QStringLiteral("3"),
                              QStringLiteral("150.00"), QStringLiteral("15.345")})
                  .isEmpty(),
             qPrintable(text));
    // DC/1 and GRN/7 lie before the range, PI/90 is of a kind that does not count, and GRN/8 and
    // GRN/9 belong to another company and another product.
    for (const char* absent : {"DC/1", "GRN/7", "PI/90", "GRN/8", "GRN/9"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    // Received 20, issued 10 + 3, value 1000 + 150. The duty and cess are those of SB/5 alone, as
    // the August issue has no rate.
    QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("20"), QStringLiteral("13"),
                              QStringLiteral("1,150.00"), QStringLiteral("160.00"), QStringLiteral("3.20")})
                  .isEmpty(),
             qPrintable(text));

    QVERIFY(!runToPdf(*w, QStringLiteral("dstock-again.pdf")).isEmpty());
    // Five rows and not ten: the second run has removed those of the first.
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock")), 5);
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock WHERE TmpId = ?"),
                   {w->lastRunId()}),
             5);
    w->close();
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock")), 0);
    QCOMPARE(prompts.count(), 0);
}

// Code and name are two ways to the same product, and each check fills in the other field. The
// product's id is kept in the tag of the code box; a failed lookup has to empty it, or a later run
// would use the product chosen before.
void TestExcise::productSelection() {
    testsupport::Prompts prompts;
    RptDailyStock w;
    ui::Validation* v = ui::Validation::of(&w);
    w.txtPrdCode->setText(QStringLiteral(" fs-hb-m12"));
    QVERIFY(v->validate(w.txtPrdCode));
    QCOMPARE(w.cboProduct->currentText(), QStringLiteral("HEX BOLT M12 X 50 GR 8.8"));
    QCOMPARE(ui::tag(w.txtPrdCode), QStringLiteral("13"));

    prompts.expect(QStringLiteral("There is no product with this code."));
    w.txtPrdCode->setText(QStringLiteral("NO-SUCH"));
    QVERIFY(!v->validate(w.txtPrdCode));
    QCOMPARE(ui::tag(w.txtPrdCode), QString());

    prompts.expect(QStringLiteral("There is no product with this name."));
    // The apostrophe has to reach the lookup as part of the name. What is expected is the plain
    // answer that there is no such product, not an error from the query.
    w.cboProduct->setEditText(QStringLiteral("O'RING"));
    QVERIFY(!v->validate(w.cboProduct));

    // Clearing the name clears the code, and the run refuses.
    w.cboProduct->setEditText(QString());
    QVERIFY(v->validate(w.cboProduct));
    QCOMPARE(w.txtPrdCode->text(), QString());
    // Each box has to be announced before the step that raises it; allConsumed at the end proves
    // that every one of them did appear.
    prompts.expect(QStringLiteral("Select Product Name."));
    QCOMPARE(runToPdf(w, QStringLiteral("none.pdf")), QString());
    // The refusal comes before anything is filled, so the window still has no run.
    QCOMPARE(w.lastRunId(), 0);

    prompts.expect(QStringLiteral("From Date Should not be Greater than To Date"));
    w.txtPrdCode->setText(QStringLiteral("BR-6205"));
    QVERIFY(v->validate(w.txtPrdCode));
    w.DTPFrDt->setDate(QDate(2025, 9, 1));
    w.DTPToDt->setDate(QDate(2025, 8, 1));
    QCOMPARE(runToPdf(w, QStringLiteral("none.pdf")), QString());
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Vlidation Messgae"));
    QVERIFY(prompts.allConsumed());
}

// The window starts on the To date. A code typed after a name was picked
// from the list wins: the list then offers the code's product, so Enter on
// it keeps that product and the code.
void TestExcise::codeTypedAfterAName() {
    // Works with real focus, keys and clicks, because the fault it guards against lies in how the
    // drop-down list and the two checks follow each other. Focus and popups may arrive later than
    // the key press, hence the QTRY forms.
    testsupport::Prompts prompts;
    RptDailyStock w;
    QVERIFY(testsupport::showActive(&w));
    QCOMPARE(testsupport::focusName(), QStringLiteral("DTPToDt"));
    QTest::mouseClick(w.txtPrdCode, Qt::LeftButton);
    QTRY_COMPARE(testsupport::focusName(), QStringLiteral("txtPrdCode"));

    // The nut, by name from the list that drops as the focus comes to it.
    testsupport::press(Qt::Key_Tab);
    QTRY_VERIFY(QApplication::activePopupWidget());
    const int nut = w.cboProduct->findText(QStringLiteral("HEX NUT M12 GR 8"));
    QVERIFY(nut >= 0);
    // Goes down until the nut's row is current. Starting from no row at all this takes nut + 1
    // presses, and the bound stops the loop there if the list does not move.
    for (int i = 0; i <= nut && w.cboProduct->view()->currentIndex().row() != nut; ++i)
        testsupport::press(Qt::Key_Down);
    QCOMPARE(w.cboProduct->view()->currentIndex().row(), nut);
    testsupport::enter();
    QTRY_COMPARE(testsupport::focusName(), QStringLiteral("DTPFrDt"));
    QCOMPARE(w.txtPrdCode->text(), QStringLiteral("FS-HN-M12"));

    // Then the bolt's code, over the nut's.
    QTest::mouseClick(w.txtPrdCode, Qt::LeftButton);
    QTRY_COMPARE(testsupport::focusName(), QStringLiteral("txtPrdCode"));
    // Selects the nut's code so that the typed text replaces it instead of being added to it.
    testsupport::press(Qt::Key_A, Qt::ControlModifier);
    testsupport::type(QStringLiteral("FS-HB-M12"));
    testsupport::enter();
    QTRY_VERIFY(QApplication::activePopupWidget());
    QCOMPARE(w.cboProduct->currentText(), QStringLiteral("HEX BOLT M12 X 50 GR 8.8"));
    // The row marked in the open list matters as much as the text: Enter takes the marked row, so
    // a mark left on the nut would bring the nut back.
    QCOMPARE(w.cboProduct->view()->currentIndex().data().toString(),
             QStringLiteral("HEX BOLT M12 X 50 GR 8.8"));
    testsupport::enter();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    testsupport::settle();
    QCOMPARE(w.cboProduct->currentText(), QStringLiteral("HEX BOLT M12 X 50 GR 8.8"));
    QCOMPARE(w.txtPrdCode->text(), QStringLiteral("FS-HB-M12"));
    QCOMPARE(ui::tag(w.txtPrdCode), QStringLiteral("13"));
    QCOMPARE(w.productId(), 13);
    QCOMPARE(prompts.count(), 0);

    // The account's heading names the product it is of.
    QCOMPARE(
        w.stockHeading().value_or(QString()),
        QStringLiteral("RptHdng = 'HEX BOLT M12 X 50 GR 8.8 (FS-HB-M12)  From 01-04-2025 To 31-03-2026'"));
}

void TestExcise::failedFillRollsBack_data() {
    QTest::addColumn<QString>("report");
    QTest::newRow("daily stock") << "RptDailyStock";
    QTest::newRow("form ER-1") << "RptER1";
}

// One test for both fills that keep rows in a table: the stock account in the work file and ER-1
// in the year file. A good run comes first, so that there is something the failed run could
// damage.
void TestExcise::failedFillRollsBack() {
    QFETCH(QString, report);
    addStockSample();
    const bool stock = report == QLatin1String("RptDailyStock");
    db::Connection& cn = stock ? Globals::cnWork : Globals::cnYear;
    const QString table = stock ? QStringLiteral("TmpDStock") : QStringLiteral("ER1");
    const QString idCol = stock ? QStringLiteral("TmpId") : QStringLiteral("ER1Id");
    testsupport::Prompts prompts;
    std::unique_ptr<RptFrame> w;
    // Reads the last run id through the concrete window type, which RptFrame does not offer. The
    // lambda keeps a plain pointer to the window owned by w, so it is to be called only while w
    // lives.
    std::function<qint64()> lastRun;
    if (stock) {
        auto* d = new RptDailyStock;
        d->txtPrdCode->setText(QStringLiteral("BR-6205"));
        QVERIFY(ui::Validation::of(d)->validate(d->txtPrdCode));
        lastRun = [d] { return d->lastRunId(); };
        w.reset(d);
    } else {
        auto* e = new RptER1;
        lastRun = [e] { return e->lastRunId(); };
        w.reset(e);
    }
    QVERIFY(!runToPdf(*w, QStringLiteral("good.pdf")).isEmpty());
    const qint64 good = lastRun();
    const int goodRows = count(cn, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    // The fault is set on the third row, so a fill has to have at least three rows for it to
    // strike.
    QVERIFY(goodRows > 2);

    // The third row of the next fill fails: the error is shown, nothing is
    // printed, and the table holds the previous run as it was.
    failOnRow(cn, table, 3);
    prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
    QCOMPARE(runToPdf(*w, QStringLiteral("failed.pdf")), QString());
    QVERIFY(prompts.allConsumed());
    // Titled and iconed as the report windows' boxes of a data error.
    QCOMPARE(prompts.shown().last().title, stock ? w->windowTitle() : QStringLiteral("Informative message"));
    // The mask leaves the icon part of the box's flags, without the buttons.
    QCOMPARE(prompts.shown().last().flags & 0x70, ui::mb::Critical);
    QCOMPARE(lastRun(), good);
    QCOMPARE(count(cn, QStringLiteral("SELECT count(*) FROM %1").arg(table)), goodRows);
    // Together with the unchanged count this shows that the rows are those of the good run and
    // that none of the failed run stayed behind.
    QCOMPARE(count(cn, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <> ?").arg(table, idCol), {good}), 0);
    QVERIFY(!cn.inTransaction());
    // The trigger has to go before the next case, whose fill must succeed so that the missing
    // report file is what stops the run.
    stopFailing(cn);

    // A report the engine refuses leaves no run behind either.
    QFile::remove(m_folder->file(stock ? QStringLiteral("RptDStoct1.rpt") : QStringLiteral("rptER1.rpt")));
    prompts.expect(QStringLiteral("does not exist"));
    QCOMPARE(runToPdf(*w, QStringLiteral("nofile.pdf")), QString());
    // Here the window ends with no run and an empty table: the fill had already replaced the good
    // run before the report was refused, so the earlier rows do not come back.
    QCOMPARE(lastRun(), 0);
    QCOMPARE(count(cn, QStringLiteral("SELECT count(*) FROM %1").arg(table)), 0);
}

void TestExcise::heldFileStopsTheRunAtOneBox_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("masters file, read for the heading") << "masters";
    QTest::newRow("year file, read for the rows") << "year";
    QTest::newRow("work file, written with the rows") << "work";
}

// Another user holds a file the run needs: Ok says so in the one box every
// window gives a busy file (information icon, "Information message") and
// stops there, with nothing printed, no run filled (the work file not
// written at all, so not filled again with the same rows under the same id
// either) and the window's last run left as it was; once the file is free
// the same Ok goes through.
void TestExcise::heldFileStopsTheRunAtOneBox() {
    // The first run, with all files free, gives the id and the row count that the blocked run must
    // leave alone.
    QFETCH(QString, held);
    addStockSample();
    RptDailyStock w;
    w.txtPrdCode->setText(QStringLiteral("BR-6205"));
    QVERIFY(ui::Validation::of(&w)->validate(w.txtPrdCode));
    QVERIFY(!runToPdf(w, QStringLiteral("first.pdf")).isEmpty());
    const qint64 first = w.lastRunId();
    const int rows = count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock"));
    QVERIFY(rows > 0);

    // The wait for a busy file is cut to 300 ms so that the test does not sit through the usual
    // one. The guard puts the old value back even when a check ends the function early; without it
    // the tests that follow would run with the short wait.
    const int wait = db::busyTimeoutMs();
    const auto restore = qScopeGuard([wait] { testsupport::dbSwitches().setBusyTimeoutMs(wait); });
    testsupport::dbSwitches().setBusyTimeoutMs(300);
    // Taken after the first run and before the file is held, so it describes the work file as the
    // blocked run finds it.
    const QByteArray work = digest(Globals::strWorkDbPath);
    QVERIFY(!work.isEmpty());
    {
        const QString path = held == QLatin1String("masters") ? Globals::cnMaster.path()
                             : held == QLatin1String("year")  ? Globals::cnYear.path()
                                                              : Globals::cnWork.path();
        // The file is held until the end of this block. The run after the block then uses the same
        // window on free files.
        testsupport::HeldFile holder(path, Globals::dbKey());
        testsupport::Prompts prompts;
        // Any box is answered, and the count below then decides. A second box would be counted and
        // fail the test instead of stopping it.
        prompts.answerAll(ui::mb::OK);
        QCOMPARE(runToPdf(w, QStringLiteral("held.pdf")), QString());
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(db::IsBusyText(prompts.lastText()), qPrintable(prompts.lastText()));
        QCOMPARE(prompts.shown().first().flags & 0x70, ui::mb::Information);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
        QCOMPARE(w.lastRunId(), first);
        QCOMPARE(digest(Globals::strWorkDbPath), work);
    }
    testsupport::Prompts prompts;
    QVERIFY(!runToPdf(w, QStringLiteral("again.pdf")).isEmpty());
    QCOMPARE(prompts.count(), 0);
    // The same number as after the first run: the new run took the place of the old one and was
    // not added to it.
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock")), rows);
}

// Two run objects on separate connections stand for two users of the same files. Ids must differ
// between them, and a fill or a clear may remove the rows of its own run object alone.
void TestExcise::runIdsOfTwoUsers() {
    addStockSample();
    // A second user of the same files: own connections, own runs.
    db::Connection work2, year2;
    work2.open(Globals::strWorkDbPath, Globals::dbKey());
    year2.open(Globals::strYearDbPath, Globals::dbKey());

    reports::DStockRun mine, theirs;
    const qint64 a = mine.fill(Globals::cnWork, Globals::cnYear, 1, 1, 9);
    const qint64 b = theirs.fill(work2, year2, 1, 1, 9);
    QVERIFY(a != b);
    mine.fill(Globals::cnWork, Globals::cnYear, 1, 1, 9); // a new run, the other user's stays
    QVERIFY(mine.lastRunId() != a && mine.lastRunId() != b);
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock WHERE TmpId = ?"), {b}),
             5);
    // The second fill through the same object has removed that object's first run.
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock WHERE TmpId = ?"), {a}),
             0);
    mine.clear(Globals::cnWork);
    QCOMPARE(count(Globals::cnWork, QStringLiteral("SELECT count(*) FROM TmpDStock")), 5);

    reports::ER1Run one, two;
    // The ER-1 rows lie in the year file, so the second user works through year2. Each fill writes
    // 21 heads whatever the months sold, so after two has cleared, 21 rows in all means that just
    // the first user's are left.
    const qint64 x =
        one.fill(Globals::cnYear, Globals::cnMaster, 1, 1, QDate(2025, 11, 1), QDate(2025, 11, 30));
    const qint64 y = two.fill(year2, Globals::cnMaster, 1, 1, QDate(2025, 12, 1), QDate(2025, 12, 31));
    QVERIFY(x != y);
    two.clear(year2);
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1 WHERE ER1Id = ?"), {x}), 21);
    QCOMPARE(count(Globals::cnYear, QStringLiteral("SELECT count(*) FROM ER1")), 21);
}

void TestExcise::registered() {
    // The registry is shared by the whole process, so it is emptied first; what is found
    // afterwards comes from registerWindows alone.
    WindowRegistry::clear();
    reports::registerWindows();
    const QList<std::pair<QString, QString>> windows{
        {QStringLiteral("RptCENVAT"), QStringLiteral("CENVAT Report")},
        {QStringLiteral("RptER1"), QStringLiteral("FORM E.R.-1")},
        {QStringLiteral("RptDailyStock"), QStringLiteral("Daily Stock Account")}};
    for (const auto& [name, caption] : windows) {
        // The caller owns the window the registry makes. A name that is not registered is expected
        // to give no window, which the check reports by name.
        std::unique_ptr<QWidget> w(WindowRegistry::create(name));
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), caption);
    }
    QCOMPARE(WindowRegistry::kindOf(QStringLiteral("RptDailyStock")), WindowRegistry::Kind::Child);
    QCOMPARE(WindowRegistry::kindOf(QStringLiteral("RptER1")), WindowRegistry::Kind::Separate);

    // The sales mode the property switches on: no product, the sales or purchase choice.
    std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("RptDailyStock")));
    auto* d = qobject_cast<RptDailyStock*>(w.get());
    d->setProperty("bSales", true);
    QCOMPARE(d->windowTitle(), QStringLiteral("Excise Duty and Education Cess"));
    QVERIFY(d->frmSP->isVisibleTo(d) && !d->cboProduct->isVisibleTo(d));
    d->optPurchase->setChecked(true);
    d->DTPFrDt->setDate(QDate(2025, 11, 1));
    d->DTPToDt->setDate(QDate(2025, 11, 30));
    QCOMPARE(d->salesHeading(), QStringLiteral("RptHdng = 'Excise duty and education cess report for "
                                               "Purchase from 01-Nov-2025 to 30-Nov-2025'"));
    testsupport::Prompts prompts;
    const QString text = runToPdf(*d, QStringLiteral("purchase-duty.pdf"));
    QVERIFY2(!text.isEmpty(), qPrintable(prompts.lastText()));
    // PI/1 of the sample: 20 bearings and 500 bolts with their duty and cess.
    QVERIFY2(!lineWith(text, {QStringLiteral("05-11-2025"), QStringLiteral("TAPER ROLLER BEARING 32210"),
                              QStringLiteral("20"), QStringLiteral("12.50"), QStringLiteral("1,950.00"),
                              QStringLiteral("39.00")})
                  .isEmpty(),
             qPrintable(text));
    // 1950 + 593.75 = 2543.75 duty and 39 + 11.88 = 50.88 cess. PI/1 is the one purchase of
    // November, so the totals are its own.
    QVERIFY2(!lineWith(text, {QStringLiteral("Total"), QStringLiteral("2,543.75"), QStringLiteral("50.88")})
                  .isEmpty(),
             qPrintable(text));
    // The duty report works without the work table, so nothing may have been written there.
    QCOMPARE(Globals::cnWork.scalar(QStringLiteral("SELECT count(*) FROM TmpDStock")).toInt(), 0);
}

// Makes the main function with the application object the windows need. The test class is declared
// in this source file, so its generated moc code has to be included below it.
QTEST_MAIN(TestExcise)
#include "tst_excise.moc"
