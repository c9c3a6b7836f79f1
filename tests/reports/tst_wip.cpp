// The purchase registers and the bill print: the work-table fill against
// hand sums of the sample year's two invoices and of one saved here through
// the invoice store, the four registers and the three bill layouts printed
// and read back from the PDF, a failed step that removes its run and prints
// nothing, and run ids that two users never share.
//
// Set REPORTS_PDF_DIR to a folder to keep a copy of each PDF made here.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"
#include "RunToPdf.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/mdlLinkQry.h"
#include "invoices/BillPass.h"
#include "invoices/ChargesInvoice.h"
#include "invoices/ChargesStore.h"
#include "platform/db/Values.h"
#include "platform/report/Data.h"
#include "platform/report/Definition.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Validation.h"
#include "reports/PrintFigures.h"
#include "reports/Register.h"
#include "reports/RptWIPDatewise.h"
#include "reports/RptWIPPrdWse.h"
#include "reports/RptWIPPrtyWse.h"
#include "reports/RptWIPRead.h"
#include "reports/RptWIPSales.h"
#include "reports/RptWIPSummary.h"
#include "reports/WorkFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using testsupport::ProgramFolder;
using testsupport::Prompts;
using namespace reports;
using namespace reportstest;

namespace {

// The result of fromString is dereferenced at once, so the text has to be a well-formed amount.
// Amounts are given as text so that 1055.37 does not pass through a double on its way to Currency.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The sample company's first year (2025-26), where the two sample invoices are.
struct Year1 {
    // Opens the company for as long as the object lives. The tests declare it first: the runs,
    // windows and connections declared after it are then destroyed before the folder they read
    // from.
    ProgramFolder folder;
    Year1() {
        folder.openCompany(1, 1);
        copyDefinitions(folder);
    }
    // PDFs go into the program folder and not into the temporary one, so the tests that list an
    // OwnTemp find nothing there but what the runs left.
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

// Saves an invoice of 20 January 2026 for GODAVARI BEARING HOUSE: a line
// with a quantity of three decimals, discount, packing, duty, cesses and tax,
// a line with tax only, both other charges and insurance. By hand:
//   12.125 x 80 = 970.00, disc 97.00, packing 17.46, ass. value 890.46,
//   duty 111.31, cesses 2.23 + 1.11, tax 50.26, amount 1,055.37;
//   2 x 1000.50 = 2,001.00, tax 250.13, amount 2,251.13;
//   total 3,306.50 + 20.00 - 10.00 + 5.25 = 3,321.75, rounding 0.25, net 3,322.00.
// `oneProduct` puts the second line on the first line's product.
qint32 saveThirdInvoice(bool oneProduct = false) {
    // The document is handed to the store with its amounts already worked out, as the invoice
    // window would hold them. A change to a rate or quantity here therefore needs the line's
    // amounts, the footer and the expected figures of the tests to be worked out again.
    bills::InvoiceDoc d;
    d.header.docPref = QStringLiteral("PI/");
    d.header.docNo = 3;
    d.header.docDate = QDate(2026, 1, 20);
    d.header.actId = 32;
    d.header.purActId = 3;
    d.header.billNo = QStringLiteral("GBH/2026/031");
    d.header.billDate = QDate(2026, 1, 18);
    bills::InvoiceLine a;
    a.srNo = 1;
    a.prdId = 9;
    a.unitId = 1;
    a.qty = C("12.125");
    a.rate = C("80");
    a.nos = a.qty;
    a.discRate = C("10");
    a.discVal = C("97");
    a.packRate = C("2");
    a.packVal = C("17.46");
    a.assValue = C("890.46");
    a.exRate = C("12.5");
    a.duty = C("111.31");
    a.ecessRate = C("2");
    a.ecessVal = C("2.23");
    a.hecessRate = C("1");
    a.hecessVal = C("1.11");
    a.taxRate = C("5");
    a.taxVal = C("50.26");
    a.amount = C("1055.37");
    a.taxTypeCode = 2;
    bills::InvoiceLine b;
    b.srNo = 2;
    // With product 9 on both lines the bill keeps its amounts but names one product, which
    // postedNetEverywhere uses to see that the excise register gets one row for it and not two.
    b.prdId = oneProduct ? 9 : 12;
    b.unitId = 1;
    b.qty = C("2");
    b.rate = C("1000.50");
    b.assValue = C("2001");
    b.nos = b.qty;
    b.taxRate = C("12.5");
    b.taxVal = C("250.13");
    b.amount = C("2251.13");
    b.taxTypeCode = 2;
    d.lines = {a, b};
    d.footer.addOthVal = C("20");
    d.footer.lessOthVal = C("10");
    d.footer.transIns = C("5.25");
    d.footer.round = C("0.25");
    d.footer.net = C("3322");

    // The ids are those of company 1, the one Year1 opens. The save goes through the global
    // connections, so that company has to be open before the call.
    bills::InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 1;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    bills::SaveRequest req;
    req.doc = d;
    const bills::SaveResult r =
        bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
    // A refused save is reported with the store's message and told to the caller as 0. The tests
    // check for an id above 0 before they go on, so the cause stands in the log just before the
    // failure.
    if (!r.ok) qWarning("invoice not saved: %s", qPrintable(r.message));
    return r.ok ? r.spId : 0;
}

// A bill of the charges company with a figure in most charge boxes:
// discount, packing, excise with cess, discount on gross, VAT with surcharge,
// TOT, octroi and both additions, worked by the layout's own chain.
qint32 saveBusyChargesBill() {
    // Builds a line from its quantity, rate and discount rate. ChargesLineChain comes last, since
    // it works out the line's amounts from the fields set before it.
    auto line = [](int sr, qint32 prd, const char* qty, const char* rate, const char* disc) {
        invoices::ChargesLine l;
        l.srNo = sr;
        l.prdId = prd;
        l.unitId = 1;
        l.packId = 1;
        l.nos = C(qty);
        l.qty = C(qty);
        l.rate = C(rate);
        l.discRate = C(disc);
        l.taxType = QStringLiteral("LST");
        l.staxRate = C("4");
        invoices::ChargesLineChain(l);
        return l;
    };
    invoices::ChargesInvoice inv;
    bills::InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("PK/");
    h.docNo = 3;
    h.docDate = QDate(2026, 6, 22);
    h.actId = 32;
    h.billNo = QStringLiteral("GBH/2026/0917");
    h.billDate = QDate(2026, 6, 21);
    h.grnNo = QStringLiteral("GRN/11");
    h.grnDate = h.docDate;
    // Both lines are of product 12, so this bill counts as one product in postedNetEverywhere.
    // Before discount they come to 7.5 x 1234.56 = 9,259.20 and 300 x 11.25 = 3,375.00.
    inv.lines = {line(1, 12, "7.5", "1234.56", "5"), line(2, 12, "300", "11.25", "0")};
    // Rates alone are entered here. The amounts that belong to them are left to recalc(), so the
    // test holds no hand figure for this bill and checks that the places it reaches agree.
    auto& b = inv.footer.box;
    b[invoices::BDiscRate] = C("2");
    b[invoices::BPackRate] = C("1.5");
    b[invoices::BETRate] = C("2");
    b[invoices::BLORate] = C("1");
    b[invoices::BSTaxRate] = C("4");
    b[invoices::BSurRate] = C("10");
    b[invoices::BTOTRate] = C("1");
    b[invoices::BOctrRate] = C("3");
    b[invoices::BAORate] = C("0.5");
    b[invoices::BAdd2Rate] = C("0.25");
    inv.footer.tax = invoices::BillTax::VAT;
    // The tax kind and the rates must be set before recalc(). The duty rate is entered afterwards
    // through its own call, on a bill whose amounts are already worked out.
    inv.recalc();
    inv.dutyRateChanged(C("12.5"));
    bills::InvoiceContext ctx;
    // Company 6 must be the one that is open, otherwise the bill would be stored under ids that do
    // not belong to the year file in use.
    ctx.newId = 6;
    ctx.oldId = 6;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    const bills::SaveResult r =
        invoices::SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, inv, true);
    if (!r.ok) qWarning("invoice not saved: %s", qPrintable(r.message));
    return r.ok ? r.spId : 0;
}

// Selects the purchase vouchers of company 1 from April 2025 to March 2026. spId is left as it is,
// which takes in all bills of the range; the tests that want one bill set it on the copy they get.
PurRegSelection wholeYear() {
    PurRegSelection s;
    s.newId = 1;
    s.oldId = 1;
    s.docId = 170;
    s.from = QDate(2025, 4, 1);
    s.to = QDate(2026, 3, 31);
    return s;
}

// Looks the id up by the document number, so the tests depend on PI/1 and PI/2 and not on their
// row ids. Copies of bills made by the tests take DocNo + 100, 101 for a copy of PI/1, and so do
// not answer to the number of the original.
qint32 sampleBill(int docNo) {
    return Globals::cnYear
        .scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = ? AND OldId = 1"), {docNo})
        .toInt();
}

// The rows a run left in its file; 0 when the file is gone.
int rowsOfRun(const QString& file) {
    // Opens a connection of its own and closes it on return, so the count does not hold the run's
    // file. An empty register also gives 0; a test that has to tell it from a removed file checks
    // QFile::exists too.
    if (file.isEmpty() || !QFile::exists(file)) return 0;
    db::Connection cn;
    cn.openReadOnly(file, Globals::dbKey());
    return cn.scalar(QStringLiteral("SELECT count(*) FROM PurRegTmp")).toInt();
}

// The file of a run, open for reading.
db::Connection runFile(const PurRegRun& run) {
    // Opened read-only beside the run, which stays the owner of the file: the run has to live, and
    // not be cleared or filled again, for as long as its rows are wanted.
    db::Connection cn;
    cn.openReadOnly(run.path(), Globals::dbKey());
    return cn;
}

// Points the temporary folder (where runs put their files) to a folder of
// its own while it lives.
class OwnTemp {
public:
    // The environment changes for the whole process, so a run or FigureFile made while this object
    // lives puts its folder here. Tests create it after Year1, which keeps the program folder out
    // of entries().
    OwnTemp() : m_before(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    // qgetenv gives an empty array both for a variable that is not set and for one that is empty,
    // and either is put back as not set. This body runs before the members are destroyed, so
    // TMPDIR no longer names the folder when the folder is removed.
    ~OwnTemp() {
        if (m_before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }
    QString path() const { return m_dir.path(); }
    // Tests compare this with an empty list after a failure or a close: it shows a folder left
    // behind even when its file was removed.
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    // Declared before m_before, so the folder is made first, under the old TMPDIR, and the
    // constructor's body then has its path to set.
    QTemporaryDir m_dir;
    QByteArray m_before;
};

// True when neither the file nor its folder is left.
bool gone(const QString& file) {
    // An empty name counts as not gone, so a test that failed to get a path in the first place
    // does not pass. The folder is checked as well because a run's file lies in a folder made for
    // it.
    return !file.isEmpty() && !QFile::exists(file) && !QFileInfo(file).dir().exists();
}

// Without a default case the compiler can warn when a kind is added to the enum and not handled
// here. The return after the switch is for values outside the enum, since the data tables pass
// kinds as int.
std::unique_ptr<WIPRegister> makeWindow(PurRegister kind, int docId = 170) {
    switch (kind) {
    case PurRegister::Datewise:
        return std::make_unique<RptWIPDatewise>(docId);
    case PurRegister::PartyWise:
        return std::make_unique<RptWIPPrtyWse>(docId);
    case PurRegister::ProductWise:
        return std::make_unique<RptWIPPrdWse>(docId);
    case PurRegister::Summary:
        return std::make_unique<RptWIPSummary>(docId);
    }
    return nullptr;
}

// The texts of one inner list are looked for together on one printed line, those of absent
// anywhere in the print. A failed QVERIFY2 leaves this helper alone: the test that called it is
// marked failed but runs on.
void expectRows(const QString& text, const QList<QStringList>& rows, const QStringList& absent = {}) {
    for (const QStringList& row : rows)
        QVERIFY2(!lineWith(text, row).isEmpty(),
                 qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral("\n") + text));
}

// Every text of `inOrder` printed, each after the one before it.
void expectInOrder(const QString& text, const QStringList& inOrder) {
    QVERIFY2(!text.isEmpty(), "nothing printed");
    // The search goes on behind the text just found, so a text named twice has to be printed
    // twice, and a figure that stands above its group's name does not count for that group.
    qsizetype at = 0;
    for (const QString& s : inOrder) {
        const qsizetype next = text.indexOf(s, at);
        QVERIFY2(next >= 0, qPrintable(s + QStringLiteral(" not in its place\n") + text));
        at = next + s.size();
    }
}

// Takes the steps of a user who picks one name: the option first, then the typed text, then the
// check. setEditText moves no focus, so the validation that leaving the box would bring is called
// directly.
void choose(WIPRegister& w, const QString& name) {
    w.OptSelected->click();
    w.CmbSelected->setEditText(name);
    QVERIFY(ui::Validation::of(&w)->validate(w.CmbSelected));
}

} // namespace

// Qt runs init() before and cleanup() after each test function, once for each of its data rows. No
// test relies on what another one left.
class TestWip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fixed day is what the windows take as the end of their range, so the printed titles read
    // "to 10/02/2026". The sample bills of November and December 2025 and the one saved for 20
    // January 2026 lie before it. The registry is emptied so that the menu tests register their
    // windows anew.
    void init() {
        WindowRegistry::clear();
        testsupport::coreSwitches().fixToday(QDate(2026, 2, 10));
    }
    // Runs after a failed test as well. The print handlers set by the tests capture local
    // variables by reference, so a handler must not outlive the test that set it, and the shared
    // document ids would otherwise carry over into the next window.
    void cleanup() {
        report::Engine::clearPrintHandler();
        testsupport::coreSwitches().releaseToday();
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        Globals::strAmtWords.clear();
    }

    void namesByKind_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // The kinds travel through the table as int, since int is a type QTest stores without
        // registration, and are cast back in the test.
        const int g = int(PurRegister::Datewise), p = int(PurRegister::PartyWise),
                  d = int(PurRegister::ProductWise), s = int(PurRegister::Summary);
        QTest::newRow("170 general") << g << 170 << "rptPurReportKMV.rpt"
                                     << "Purchase Voucher";
        QTest::newRow("170 party") << p << 170 << "RptPurPrtyKMV.rpt"
                                   << "Purchase Voucher";
        QTest::newRow("170 product") << d << 170 << "rptPrdWsePurKMV.rpt"
                                     << "Purchase Voucher";
        QTest::newRow("170 summary") << s << 170 << "rptSummaryKMV.rpt"
                                     << "Purchase Voucher";
        QTest::newRow("172 general: none") << g << 172 << ""
                                           << "";
        QTest::newRow("172 summary") << s << 172 << "rptGRNSummary.rpt"
                                     << "GRN - For process";
        QTest::newRow("173 party") << p << 173 << "rptPrtyWseDC164.rpt"
                                   << "DDN - Process Return";
        QTest::newRow("173 summary") << s << 173 << "rptSummary.rpt"
                                     << "GDN - Process Return";
        QTest::newRow("179 party: none") << p << 179 << ""
                                         << "";
        QTest::newRow("179 product") << d << 179 << "RptIRPPrdWse.rpt"
                                     << "Issue To Production";
        // File and name are looked up apart from each other: kind 228 by party has a definition
        // but no name. An empty file means that the window has no register for that kind.
        QTest::newRow("228 party, no name") << p << 228 << "rptPrtyWseSal165.rpt"
                                            << "";
        QTest::newRow("unknown kind") << g << 2 << ""
                                      << "";
    }
    void namesByKind() {
        QFETCH(int, window);
        QFETCH(int, docId);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(purRegisterFile(PurRegister(window), docId), file);
        QCOMPARE(purKindName(PurRegister(window), docId), name);
    }

    // The strings are compared to the character, uneven blanks included: the Summary title begins
    // with a blank, and the party-wise formula has none before its first "and". The engine and the
    // definitions take these texts as they are, so tidying one up changes what they get.
    void titlesAndFormulas() {
        // The company ids passed below are 1 and 2 on purpose, since with two equal numbers a swap
        // of NewId and OldId would not show.
        const QDate from(2004, 4, 1), to(2005, 3, 31);
        QCOMPARE(
            purTitleFormula(PurRegister::Datewise, 170, from, to),
            QStringLiteral("RptTitle = 'Date Wise Purchase Voucher Report - from 01/04/2004 to 31/03/2005'"));
        QCOMPARE(
            purTitleFormula(PurRegister::Summary, 170, from, to),
            QStringLiteral("RptTitle = ' Purchase Voucher Summary Report - from 01/04/2004 to 31/03/2005'"));
        QCOMPARE(purBaseFormula(PurRegister::Summary, from, QDate(2004, 10, 15), 1, 2, 170),
                 QStringLiteral(
                     "{Sp.docdate} >= date( 2004,04,01) and {Sp.docdate} <= date( 2004, 10, 15)  and "
                     "{SP.NewId} = 1 and {SP.OldId} = 2 and {SP.DocId} = 170 and {SP.SPId} = {SPDet.SPId}"));
        QCOMPARE(purBaseFormula(PurRegister::PartyWise, from, to, 1, 2, 170),
                 QStringLiteral(
                     "{Sp.DocDate} >= date( 2004,04,01)and {Sp.DocDate} <= date( 2005,03, 31) and "
                     "{SP.SPId} = {SPDet.SPId} and {SP.DocId} = 170 and {SP.NewId} = 1 and {SP.OldId} = 2"));
    }

    // The sample year by hand:
    //   PI/1  20 x 780 = 15,600.00, duty 1,950.00, cesses 39.00 + 19.50, tax 880.43, amount 18,488.93;
    //         500 x 9.50 = 4,750.00, duty 593.75, cesses 11.88 + 5.94, tax 268.08, amount 5,629.65;
    //         total 24,118.58, rounding 0.42, net 24,119.00
    //   PI/2  50 x 220 = 11,000.00, nothing else, net 11,000.00
    void fillMatchesHandSums() {
        Year1 y;
        PurRegRun run;
        // fill() reads the year through the connection it is given and writes the rows to a new
        // file encrypted with the key. The counts it returns are checked against the rows that can
        // be read back from that file.
        const PurFillResult r = run.fill(Globals::dbKey(), Globals::cnYear, wholeYear());
        QCOMPARE(r.bills, 2);
        QCOMPARE(r.lines, 3);
        QCOMPARE(rowsOfRun(run.path()), 3); // the lines

        db::Connection cn = runFile(run);
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096); // a figures file's pages
        db::Recordset rs = cn.query(
            QStringLiteral(
                "SELECT DocNoText, Qty, AssVal, Duty, Cess, TaxVal, LineAmt, DocTotal, DocRound, DocNet, "
                "DocCount, NetOnce FROM PurRegTmp WHERE TmpId = ? AND SPDetId IS NOT NULL "
                "ORDER BY SPId, SPDetId"),
            {r.runId});
        // Bill figures such as DocTotal and DocNet stand on both lines of PI/1, while DocCount and
        // NetOnce stand on its first line and are 0 on the second. That makes them safe to add up:
        // 24,119 + 0 + 11,000 = 35,119, the year's net. Cess is both cesses together, 39.00 +
        // 19.50 = 58.50 and 11.88 + 5.94 = 17.82.
        const QList<QVariantList> expected{
            {QStringLiteral("PI/1"), 20.0, 15600.0, 1950.0, 58.5, 880.43, 18488.93, 24118.58, 0.42, 24119.0,
             1, 24119.0},
            {QStringLiteral("PI/1"), 500.0, 4750.0, 593.75, 17.82, 268.08, 5629.65, 24118.58, 0.42, 24119.0,
             0, 0.0},
            {QStringLiteral("PI/2"), 50.0, 11000.0, 0.0, 0.0, 0.0, 11000.0, 11000.0, 0.0, 11000.0, 1,
             11000.0},
        };
        for (const QVariantList& row : expected) {
            QVERIFY(!rs.eof());
            QCOMPARE(rs.value(0).toString(), row[0].toString());
            // Column 0 is text and compared above. The rest are read as doubles, so they are
            // compared within a tolerance far smaller than the hundredth that would matter.
            for (int i = 1; i < row.size(); ++i)
                QVERIFY2(qAbs(rs.value(i).toDouble() - row[i].toDouble()) < 0.00001,
                         qPrintable(QStringLiteral("%1 column %2: %3")
                                        .arg(row[0].toString())
                                        .arg(i)
                                        .arg(rs.value(i).toDouble())));
            rs.next();
        }
        // A fourth row, or a bill row without a line, would get past the loop, which looks at the
        // three expected rows and no further.
        QVERIFY(rs.eof());
    }

    void fillOfSavedInvoice() {
        Year1 y;
        const qint32 spId = saveThirdInvoice();
        QVERIFY(spId > 0);
        PurRegRun run;
        // The range is still the whole year; the id narrows the selection to the saved bill, so
        // the sample bills do not get into the count of two lines.
        PurRegSelection one = wholeYear();
        one.spId = spId;
        const PurFillResult r = run.fill(Globals::dbKey(), Globals::cnYear, one);
        QCOMPARE(r.lines, 2);
        db::Connection cn = runFile(run);
        db::Recordset rs = cn.query(
            QStringLiteral(
                "SELECT Qty, Amt, AssVal, Duty, Cess, TaxVal, LineAmt, DocTotal, DocChrg, DocRound, DocNet "
                "FROM PurRegTmp WHERE TmpId = ? AND SPDetId IS NOT NULL ORDER BY SPDetId"),
            {r.runId});
        // The stored quantity keeps its three decimals.
        QCOMPARE(rs.value(0).toDouble(), 12.125);
        // Cess is 2.23 + 1.11 = 3.34. The charges are 20.00 - 10.00 + 5.25 = 15.25, and with the
        // lines' total and the rounding they make the net: 3,306.50 + 15.25 + 0.25 = 3,322.00.
        const QList<double> first{12.125,  970.0,  890.46, 111.31, 3.34,  50.26,
                                  1055.37, 3306.5, 15.25,  0.25,   3322.0};
        for (int i = 0; i < first.size(); ++i)
            QVERIFY2(qAbs(rs.value(i).toDouble() - first[i]) < 0.00001, qPrintable(QString::number(i)));
        rs.next();
        QCOMPARE(rs.value(6).toDouble(), 2251.13);
    }

    // Two windows fill at once, each into a file of its own: their ids and
    // files differ even when a run finds no bill, and clearing one run leaves
    // the other's rows. A new run replaces its previous file only once it is
    // written.
    void runsOfTwoWindows() {
        Year1 y;
        PurRegRun mine, theirs;
        PurRegSelection empty = wholeYear();
        // 2 April 2025 lies in the year but before its first bill of 5 November, so the run
        // succeeds and finds nothing.
        empty.from = empty.to = QDate(2025, 4, 2);
        const PurFillResult a = mine.fill(Globals::dbKey(), Globals::cnYear, empty);
        QCOMPARE(a.lines, 0);
        const QString aFile = mine.path();
        QCOMPARE(rowsOfRun(aFile), 0);
        // rowsOfRun gives 0 for a missing file too, so this check is what shows that an empty run
        // still wrote one.
        QVERIFY(QFile::exists(aFile));
        const PurFillResult b = theirs.fill(Globals::dbKey(), Globals::cnYear, wholeYear());
        // The first run found no bill and still has an id of its own. Were ids taken from the rows
        // written, an empty run could share its id with the next.
        QVERIFY(a.runId != b.runId);
        QVERIFY(theirs.path() != aFile);
        mine.clear();
        QVERIFY(gone(aFile));
        QCOMPARE(mine.lastRunId(), 0);
        QVERIFY(mine.path().isEmpty());
        QCOMPARE(rowsOfRun(theirs.path()), 3);

        // The same object is filled twice in a row. The second fill gives a new id and a new file
        // and takes the first file away, while the other window's run keeps its three rows
        // throughout.
        const PurFillResult c = mine.fill(Globals::dbKey(), Globals::cnYear, wholeYear());
        const QString cFile = mine.path();
        const PurFillResult d = mine.fill(Globals::dbKey(), Globals::cnYear, wholeYear());
        QVERIFY(c.runId != b.runId && d.runId != b.runId && d.runId != c.runId);
        QVERIFY(gone(cFile));
        QCOMPARE(rowsOfRun(mine.path()), 3);
        QCOMPARE(rowsOfRun(theirs.path()), 3);
        // Nothing of a run goes into the shared work file.
        QVERIFY(!Globals::cnWork.hasTable(QStringLiteral("PurRegTmp")));
    }

    // A register by name holds its rows until the year is read and writes
    // them name after name: every row is the one the date order writes,
    // value for value, however its values are stored (a missing serial, a
    // fractional quantity, a key beyond 32 bits, a negative figure).
    void byNameRowsAreTheDateRows() {
        Year1 y;
        db::Connection& cn = Globals::cnYear;
        const qint64 pi1 = sampleBill(1), pi2 = sampleBill(2);
        // The serial is compared in the file as well, so whatever stands in for the missing one
        // has to be the same in date order and in the orders by name.
        cn.execute(QStringLiteral("UPDATE SPDet SET SrNo = NULL WHERE SPId = ? AND SrNo = 2"), {pi1});
        cn.execute(QStringLiteral("UPDATE SPDet SET Qty = 123456.789, Disc1Val = -12.5 WHERE SPId = ?"),
                   {pi2});
        // 5000000001 is above 4294967295, the largest number of 32 bits, so an id cut down on its
        // way through the held rows would come back as another number. It is also the highest id,
        // which puts this line last in the lists compared below.
        cn.execute(QStringLiteral("UPDATE SPDet SET SPDetId = 5000000001 WHERE SPId = ? AND SrNo = 1"),
                   {pi1});
        // Bills without lines: one on PI/1's day after it, one on the year's last day.
        for (const QString& date : {QString(), QStringLiteral("2026-03-31")}) {
            // The bill is copied through a temporary table: take the row, change its keys, put it
            // back whole. That way the test need not name the columns of SP.
            cn.execute(QStringLiteral("CREATE TEMP TABLE Bare AS SELECT * FROM SP WHERE SPId = ?"), {pi1});
            // The first pass binds NULL, and ifnull then keeps PI/1's own date; the second gives
            // the last day of the year. max(SPId) + 1 is looked up anew in each pass, so the
            // second copy gets an id after the first.
            cn.execute(
                QStringLiteral("UPDATE Bare SET SPId = (SELECT max(SPId) + 1 FROM SP), DocNo = DocNo + "
                               "100, DocDate = ifnull(?, DocDate)"),
                {date.isEmpty() ? QVariant() : QVariant(date)});
            cn.execute(QStringLiteral("INSERT INTO SP SELECT * FROM Bare"));
            cn.execute(QStringLiteral("DROP TABLE Bare"));
        }
        const QString columns = QStringLiteral(
            "SPId, SPDetId, DocNoText, Qty, Amt, AssVal, Duty, Cess, TaxVal, LineAmt, DocTotal, DocChrg, "
            "DocRound, DocNet, BillDuty, BillCess, DocCount, NetOnce, ChrgOnce, RoundOnce, TotalOnce, "
            "DutyOnce, CessOnce, DocDate, SrNo");
        // holdBytes 1: the rows held go into the run's file after every bill.
        auto rowsOf = [&columns](PurRegOrder order, std::size_t holdBytes = 0) {
            // The orders by name need the masters, because SP and SPDet hold ids and not names.
            // The date order is given the same connection, so the order is the one thing that
            // differs between the runs.
            PurRegSelection sel = wholeYear();
            sel.order = order;
            sel.cnMaster = &Globals::cnMaster;
            PurRegRun run;
            if (holdBytes) run.setHoldBytes(holdBytes);
            const PurFillResult filled = run.fill(Globals::dbKey(), Globals::cnYear, sel);
            // Four bills are the two samples and the two bare ones, and the bare ones add no
            // lines. A wrong count is told by an empty list, since QCOMPARE returns nothing and
            // cannot stand in a lambda with a result; the size check or the comparison below then
            // fails.
            if (filled.bills != 4 || filled.lines != 3) return QList<QVariantList>();
            db::Connection file = runFile(run);
            QList<QVariantList> rows;
            // The rows lie in a different order in each kind of run, so they are read by line id
            // to be compared place by place. typeof(Qty) goes with them, so that a quantity stored
            // as text or as a whole number in one of them would show.
            for (db::Recordset rs =
                     file.query(QStringLiteral("SELECT ") + columns +
                                QStringLiteral(", typeof(Qty) FROM PurRegTmp ORDER BY SPDetId"));
                 !rs.eof(); rs.next()) {
                QVariantList row;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    row << rs.value(i);
                rows << row;
            }
            return rows;
        };
        const QList<QVariantList> byDate = rowsOf(PurRegOrder::Date);
        QCOMPARE(byDate.size(), 3);
        // Makes sure that the changes made above reached the rows. Without this and the next check
        // the lists could agree because none of them held the unusual values.
        QCOMPARE(byDate.last().value(1).toLongLong(), 5000000001LL);
        QVERIFY(std::any_of(byDate.begin(), byDate.end(),
                            [](const QVariantList& row) { return row.value(3).toDouble() == 123456.789; }));
        // The date order serves as the pattern. The first two comparisons use the usual room for
        // held rows, the last two a limit of one byte, so both ways of holding rows have to give
        // back the same values.
        QCOMPARE(rowsOf(PurRegOrder::Party), byDate);
        QCOMPARE(rowsOf(PurRegOrder::Product), byDate);
        QCOMPARE(rowsOf(PurRegOrder::Party, 1), byDate);
        QCOMPARE(rowsOf(PurRegOrder::Product, 1), byDate);
    }

    // A bill of more lines than the reading hands over at once: each of its
    // lines is one row of its own bill, with its own quantity, and its copy.
    void billOfManyLinesIsReadWhole() {
        Year1 y;
        db::Connection& cn = Globals::cnYear;
        const qint64 pi1 = sampleBill(1);
        cn.execute(
            QStringLiteral("CREATE TEMP TABLE More AS SELECT * FROM SPDet WHERE SPId = ? AND SrNo = 1"),
            {pi1});
        // From 100 the serials go up with each copy, the first being 101, so the added lines come
        // after the two the bill has.
        cn.execute(QStringLiteral("UPDATE More SET SrNo = 100")); // after the bill's own lines
        // The single row of More is changed and inserted 600 times. The quantity goes up by one
        // each time, from 21 to 620, so a line that took its neighbour's figures would not match.
        for (int i = 0; i < 600; ++i) {
            cn.execute(QStringLiteral("UPDATE More SET SPDetId = (SELECT max(SPDetId) + 1 FROM SPDet), "
                                      "SrNo = SrNo + 1, Qty = Qty + 1"));
            cn.execute(QStringLiteral("INSERT INTO SPDet SELECT * FROM More"));
        }
        cn.execute(QStringLiteral("DROP TABLE More"));
        const QString lines = QStringLiteral("SELECT SPDetId, SPId, Qty FROM SPDet WHERE SPId IN (?, ?) "
                                             "ORDER BY SPDetId");
        // The year's own lines are the pattern: id, bill and quantity of PI/1's 602 lines and of
        // the one line of PI/2, 603 in all.
        QList<QVariantList> year;
        for (db::Recordset rs = cn.query(lines, {pi1, sampleBill(2)}); !rs.eof(); rs.next())
            year << QVariantList{rs.value(0), rs.value(1), rs.value(2)};
        QCOMPARE(year.size(), 603);

        PurRegSelection sel = wholeYear();
        sel.order = PurRegOrder::Product;
        sel.cnMaster = &Globals::cnMaster;
        PurRegRun run;
        const PurFillResult filled = run.fill(Globals::dbKey(), Globals::cnYear, sel);
        QCOMPARE(filled.bills, 2);
        QCOMPARE(filled.lines, 603);
        db::Connection file = runFile(run);
        QList<QVariantList> rows;
        for (db::Recordset rs = file.query(QStringLiteral("SELECT SPDetId, SPId, Qty FROM PurRegTmp ORDER BY "
                                                          "SPDetId"));
             !rs.eof(); rs.next())
            rows << QVariantList{rs.value(0), rs.value(1), rs.value(2)};
        QCOMPARE(rows, year);
        // DocCount must be 1 on one row of a bill and 0 on its others, also when the bill's lines
        // come in several portions. A count begun anew with each portion would make this more than
        // 2.
        QCOMPARE(file.scalar(QStringLiteral("SELECT sum(DocCount) FROM PurRegTmp")).toInt(), 2);
        db::Connection copies;
        copies.openReadOnly(run.copiesPath(), Globals::dbKey());
        QCOMPARE(copies.scalar(QStringLiteral("SELECT count(*) FROM SPDet")).toInt(), 603);
    }

    // A register by name keys its rows by master, its name with A to Z in
    // lower case first: two products of names alike but for their case are
    // two keys (two groups), in NOCASE order of the names.
    void namesAlikeButForCaseKeepTheirKeys() {
        Year1 y;
        // PI/1's first line's product takes its second's name in other letter cases.
        const qint64 first =
            Globals::cnYear
                .scalar(QStringLiteral("SELECT PrdId FROM SPDet WHERE SPId = ? AND SrNo = 1"),
                        {sampleBill(1)})
                .toLongLong();
        QCOMPARE(Globals::cnMaster.execute(QStringLiteral("UPDATE PrdMst SET PrdName = ? WHERE PrdId = ?"),
                                           {QStringLiteral("Hex Bolt M12 x 50 gr 8.8"), first}),
                 1);
        // The product order needs the master connection for the names. The name is changed before
        // the fill, since the keys are made from the names found then.
        PurRegSelection sel = wholeYear();
        sel.order = PurRegOrder::Product;
        sel.cnMaster = &Globals::cnMaster;
        PurRegRun run;
        run.fill(Globals::dbKey(), Globals::cnYear, sel);
        db::Connection file = runFile(run);
        // Grouping by the whole key shows how many groups the register would make. The part before
        // the \x01 is the name in lower case; the part after it is cut off for the comparison and
        // is what keeps the two products apart.
        QStringList keys;
        for (db::Recordset rs = file.query(QStringLiteral("SELECT SortKey, count(*) FROM PurRegTmp GROUP BY "
                                                          "SortKey ORDER BY SortKey"));
             !rs.eof(); rs.next())
            keys << rs.value(0).toString().section(QLatin1Char('\x01'), 0, 0) + QLatin1Char('=') +
                        rs.value(1).toString();
        // The last two entries look alike, and that is the point: two keys with the same name and
        // one row each. Had the products fallen together, there would be a single entry ending in
        // "=2".
        QCOMPARE(keys, (QStringList{QStringLiteral("gear box housing casting ci fg260=1"),
                                    QStringLiteral("hex bolt m12 x 50 gr 8.8=1"),
                                    QStringLiteral("hex bolt m12 x 50 gr 8.8=1")}));
    }

    // The registers by name read the run's bills and lines from its copies,
    // keyed by the rows' places: every SP and SPDet column their definitions
    // and selection formulas name is copied, as the year holds it, and the
    // rows in their key's order are the copies from first to last. By party
    // a bill's lines share one copy of the bill; by product each bill's rows
    // are apart. holdBytes 1: the rows held go into the run's file after
    // every bill.
    void copiesHoldWhatTheRegistersRead_data() {
        // holdBytes 0 stands for the run's own setting, since the test calls setHoldBytes for
        // other values only.
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("holdBytes");
        QTest::newRow("party") << int(PurRegOrder::Party) << 0;
        QTest::newRow("product") << int(PurRegOrder::Product) << 0;
        QTest::newRow("party, held in the file") << int(PurRegOrder::Party) << 1;
        QTest::newRow("product, held in the file") << int(PurRegOrder::Product) << 1;
    }
    void copiesHoldWhatTheRegistersRead() {
        QFETCH(int, order);
        QFETCH(int, holdBytes);
        Year1 y;
        // A third bill: PI/1's lines again, dated a day later, its first
        // line's product that of PI/1's second, so that by product the
        // bills' lines interleave.
        db::Connection& cn = Globals::cnYear;
        const qint64 pi1 = sampleBill(1);
        // The new bill's id is taken first because it goes into both the bill and its lines, which
        // have to point to it.
        const qint64 spId = cn.scalar(QStringLiteral("SELECT max(SPId) + 1 FROM SP")).toLongLong();
        cn.execute(QStringLiteral("CREATE TEMP TABLE Bill AS SELECT * FROM SP WHERE SPId = ?"), {pi1});
        cn.execute(QStringLiteral("UPDATE Bill SET SPId = ?, DocNo = DocNo + 100, BillNo = 'B-77', "
                                  "DocDate = date(DocDate, '+1 day')"),
                   {spId});
        cn.execute(QStringLiteral("INSERT INTO SP SELECT * FROM Bill"));
        cn.execute(QStringLiteral("CREATE TEMP TABLE Lines AS SELECT * FROM SPDet WHERE SPId = ?"), {pi1});
        // Ids raised by 100000 keep clear of the lines already there, and the rate raised by one
        // gives the new lines a value that tells them from the lines they were copied from.
        cn.execute(QStringLiteral("UPDATE Lines SET SPId = ?, SPDetId = SPDetId + 100000, Rate = Rate + 1"),
                   {spId});
        // The inner SELECT reads SPDet and not the temporary table, so it finds PI/1's own second
        // line. The new bill then has two lines of the same product, the one named on PI/1's
        // second line.
        cn.execute(QStringLiteral("UPDATE Lines SET PrdId = (SELECT PrdId FROM SPDet WHERE SPId = ? AND "
                                  "SrNo = 2) WHERE SrNo = 1"),
                   {pi1});
        cn.execute(QStringLiteral("INSERT INTO SPDet SELECT * FROM Lines"));
        cn.execute(QStringLiteral("DROP TABLE Bill"));
        cn.execute(QStringLiteral("DROP TABLE Lines"));

        // Finds names such as {SP.BillNo} and {SPDet.PrdId}. The full stop after the group makes
        // SPDet.PrdId count for SPDet and not for SP, and \b passes over a longer word that ends
        // in "SP".
        const QRegularExpression named(QStringLiteral("\\b(SP|SPDet)\\.(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
        QSet<QString> sp, spDet;
        // The columns to check are taken from the formulas and from the definition files of both
        // registers, so a column added to a definition is checked here without a change to the
        // test.
        QString texts =
            purBaseFormula(PurRegister::PartyWise, QDate(2025, 4, 1), QDate(2026, 3, 31), 1, 1, 170) +
            selectedFormula(QString(), reports::ChooserKind::Party, 1) +
            selectedFormula(QString(), reports::ChooserKind::Product, 1);
        for (PurRegister kind : {PurRegister::PartyWise, PurRegister::ProductWise}) {
            QFile def(y.folder.file(purRegisterFile(kind, 170)));
            QVERIFY(def.open(QIODevice::ReadOnly));
            texts += QString::fromUtf8(def.readAll());
        }
        // Names go into the sets in lower case, because formulas and definitions write them in
        // different ways: {Sp.docdate} and {SP.DocDate} are one column.
        for (auto it = named.globalMatch(texts); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            (m.captured(1).compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0 ? sp : spDet)
                .insert(m.captured(2).toLower());
        }
        // A pattern that matched nothing would leave the lists empty and the comparisons without a
        // meaning, so two names known to be used must have been found.
        QVERIFY(sp.contains(QStringLiteral("billno")) && spDet.contains(QStringLiteral("prdid")));
        // The ids are left out: in the copies they are places in the run and not the year's ids,
        // so they would differ by design. SPDet.SPId goes for the same reason, as it points to the
        // copy of the bill.
        sp.remove(QStringLiteral("spid"));
        spDet.remove(QStringLiteral("spdetid"));
        spDet.remove(QStringLiteral("spid"));
        QStringList spColumns = sp.values(), lineColumns = spDet.values();
        // A QSet gives its values in no fixed order. Sorting them keeps the queries the same from
        // one run of the test to the next.
        spColumns.sort();
        lineColumns.sort();
        // Builds one query text for the copies and for the year, with the same columns in the same
        // places, so that same() can compare them by number.
        auto select = [](const QString& table, const QStringList& columns, const QString& key) {
            return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   table + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?");
        };
        // Values alike in kind and value.
        auto same = [](const db::Recordset& a, const db::Recordset& b) {
            // A row missing on either side is a difference. Two empty results would otherwise pass
            // as alike.
            if (a.eof() || b.eof()) return false;
            // The kind is compared besides the value because QVariant counts the whole number 1
            // and the real 1.0 as equal, and a copy has to keep the stored kind too.
            for (int i = 0; i < a.fieldCount(); ++i)
                if (a.value(i) != b.value(i) || a.value(i).typeId() != b.value(i).typeId()) return false;
            return true;
        };

        PurRegSelection sel = wholeYear();
        sel.order = PurRegOrder(order);
        sel.cnMaster = &Globals::cnMaster;
        PurRegRun run;
        if (holdBytes) run.setHoldBytes(std::size_t(holdBytes));
        const PurFillResult filled = run.fill(Globals::dbKey(), Globals::cnYear, sel);
        // Five lines: two of PI/1, one of PI/2 and two of the new bill.
        QCOMPARE(filled.lines, 5);
        db::Connection file = runFile(run);
        db::Connection copies;
        copies.openReadOnly(run.copiesPath(), Globals::dbKey());
        qint64 place = 0, lastSpId = 0, lastBillCopy = 0;
        QSet<qint64> billCopies;
        // The ORDER BY names the columns of the table's key, so the rows come as the register
        // reads them and their CopyId must count 1, 2, 3 without a gap.
        for (db::Recordset rs = file.query(
                 QStringLiteral("SELECT SPId, SPDetId, CopyId FROM PurRegTmp ORDER BY TmpId, SortKey, "
                                "DocDate, SPId, SrNo, SPDetId"));
             !rs.eof(); rs.next()) {
            QCOMPARE(rs.value(2).toLongLong(), ++place);
            // The line's copy is found by its place, and its SPId leads on to the bill's copy.
            // This is the path the register takes, followed here by hand.
            const qint64 billCopy =
                copies.scalar(QStringLiteral("SELECT SPId FROM SPDet WHERE SPDetId = ?"), {place})
                    .toLongLong();
            // The same columns are read twice, from the copy by its place and from the year by the
            // line's real id.
            QVERIFY(same(copies.query(select(QStringLiteral("SPDet"), lineColumns, QStringLiteral("SPDetId")),
                                      {place}),
                         cn.query(select(QStringLiteral("SPDet"), lineColumns, QStringLiteral("SPDetId")),
                                  {rs.value(1)})));
            QVERIFY(same(
                copies.query(select(QStringLiteral("SP"), spColumns, QStringLiteral("SPId")), {billCopy}),
                cn.query(select(QStringLiteral("SP"), spColumns, QStringLiteral("SPId")), {rs.value(0)})));
            // A bill's copy is shared by its rows that follow one another only.
            if (rs.value(0).toLongLong() == lastSpId) {
                QCOMPARE(billCopy, lastBillCopy);
            } else {
                // A new copy of a bill takes the place of the first row that needs it. By party
                // PI/1 has rows 1 and 2 and copy 1, the new bill rows 3 and 4 and copy 3, PI/2 row
                // 5 and copy 5.
                QCOMPARE(billCopy, place);
                // Collects the copies in use. By product the rows come as PI/2, PI/1, the new bill
                // twice, then PI/1 again with its other product, so PI/1 is copied twice and the
                // copies are 1, 2, 3 and 5: four for three bills.
                billCopies.insert(billCopy);
            }
            lastSpId = rs.value(0).toLongLong();
            lastBillCopy = billCopy;
        }
        QCOMPARE(place, qint64(filled.lines));
        // With the rows matched one by one above, equal counts show that the copies hold no line
        // or bill that no row points to.
        QCOMPARE(copies.scalar(QStringLiteral("SELECT count(*) FROM SPDet")).toLongLong(), place);
        QCOMPARE(copies.scalar(QStringLiteral("SELECT count(*) FROM SP")).toLongLong(),
                 qint64(billCopies.size()));
        // By product the new bill's first line sits among PI/1's: bills' rows apart.
        QCOMPARE(billCopies.size() > 3, PurRegOrder(order) == PurRegOrder::Product);
    }

    // A fill that fails part-way keeps nothing of itself, and the previous
    // run's files went before it began (a run needs room for its own files
    // only): a bad stored amount on the second bill stops the reading after
    // the first bill's rows were written.
    void failedFillRollsBack() {
        Year1 y;
        OwnTemp temp;
        PurRegRun run;
        // The product order is used because it makes both files, the rows and the copies, so the
        // failure has to clear away two of them.
        PurRegSelection byProduct = wholeYear();
        byProduct.order = PurRegOrder::Product;
        byProduct.cnMaster = &Globals::cnMaster;
        // A good run comes first, so that there are earlier files to lose. Their paths are kept
        // now, since the run object no longer knows them after the failure.
        QVERIFY(run.fill(Globals::dbKey(), Globals::cnYear, byProduct).runId > 0);
        const QString file = run.path(), copies = run.copiesPath();
        QVERIFY(file.startsWith(temp.path()));
        QVERIFY(copies.startsWith(temp.path()));
        // SQLite stores the word although the column is meant for numbers, and it is met when the
        // amount is read. PI/2 is dated after PI/1, so PI/1 has been read by then.
        Globals::cnYear.execute(QStringLiteral("UPDATE SPDet SET Rate = 'nine' WHERE SPId = ?"),
                                {sampleBill(2)});
        try {
            run.fill(Globals::dbKey(), Globals::cnYear, byProduct);
            QFAIL("the fill did not fail");
        } catch (const db::DbError& e) {
            // The message must quote the stored value, so that the clerk's report of it leads to
            // the bad row.
            QVERIFY2(e.description().contains(QStringLiteral("nine")), qPrintable(e.description()));
        }
        // Id and paths are reset together. A window that still held the old id or path would print
        // from files that are gone.
        QCOMPARE(run.lastRunId(), 0);
        QCOMPARE(run.path(), QString());
        QCOMPARE(run.copiesPath(), QString());
        QVERIFY(gone(file));
        QVERIFY(gone(copies));
        QCOMPARE(temp.entries(), QStringList());
        // The year's connection is the caller's again.
        QCOMPARE(
            Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {sampleBill(2)})
                .toInt(),
            1);
    }

    // Bills without lines before, between and after the others, read in
    // chunks of every size up to a bill's lines and beyond: every bill comes
    // once, in date order, with its own lines only.
    void readerTakesEveryBillAtEveryChunkSize_data() {
        QTest::addColumn<int>("chunkLines");
        // The bills here have at most two lines and the year has five, so the sizes go from a
        // chunk that splits a bill to one that takes in everything.
        for (int n : {1, 2, 3, 4, 256})
            QTest::addRow("%d lines a chunk", n) << n;
    }
    void readerTakesEveryBillAtEveryChunkSize() {
        QFETCH(int, chunkLines);
        Year1 y;
        QVERIFY(saveThirdInvoice() > 0);
        // PI/2 gives the pattern for the bare bills. Its SP row alone is copied, so the new bills
        // have no lines.
        const qint32 copied = sampleBill(2);
        qint64 spId = Globals::cnYear.scalar(QStringLiteral("SELECT max(SPId) FROM SP")).toLongLong();
        // One date lies before the other bills, one is the day of the third invoice and one the
        // last day of the year. So a bill without lines comes first, between and last, where a
        // reader that walks bills and lines side by side could drop it.
        for (const char* date : {"2025-04-01", "2026-01-20", "2026-03-31"}) {
            Globals::cnYear.execute(
                QStringLiteral("CREATE TEMP TABLE Bare AS SELECT * FROM SP WHERE SPId = ?"), {copied});
            Globals::cnYear.execute(
                QStringLiteral("UPDATE Bare SET SPId = ?, DocNo = DocNo + 100, DocDate = ?"),
                {++spId, QString::fromLatin1(date)});
            Globals::cnYear.execute(QStringLiteral("INSERT INTO SP SELECT * FROM Bare"));
            Globals::cnYear.execute(QStringLiteral("DROP TABLE Bare"));
        }
        // Read by a plain join, apart from the reader under test, this tells for each line which
        // bill it belongs to and how many lines there are.
        QHash<qint64, qint64> billOfLine;
        for (db::Recordset rs = Globals::cnYear.query(
                 QStringLiteral("SELECT SPDetId, SPDet.SPId FROM SPDet JOIN SP ON SP.SPId = SPDet.SPId "
                                "WHERE NewId = 1 AND OldId = 1 AND DocId = 170"));
             !rs.eof(); rs.next())
            billOfLine.insert(rs.value(0).toLongLong(), rs.value(1).toLongLong());

        QStringList dates;
        QSet<qint64> bills;
        int lines = 0;
        PurRegSelection sel = wholeYear();
        sel.order = PurRegOrder::Product;
        readYear(
            Globals::cnYear, sel,
            [&](BillRows&& rows) {
                // A bill split over several chunks must still be handed over once. QVERIFY inside
                // this lambda returns from the lambda only, so the read goes on and the test is
                // marked failed.
                QVERIFY(!bills.contains(rows.bill.spId));
                bills.insert(rows.bill.spId);
                dates << rows.docDate.toString();
                // The lists run beside the bill's lines: one serial and one key for a line, and
                // three entries in rows.lines. They must stay in step, also for a bill without
                // lines, where they are empty.
                QCOMPARE(rows.srNos.size(), rows.bill.lines.size());
                QCOMPARE(rows.keys.size(), rows.bill.lines.size());
                QCOMPARE(rows.lines.size(), 3 * rows.bill.lines.size());
                for (const PurBillLine& l : rows.bill.lines)
                    QCOMPARE(billOfLine.value(l.spDetId), rows.bill.spId);
                lines += int(rows.bill.lines.size());
            },
            std::size_t(chunkLines));
        // Six bills: the two samples, the third invoice and the three bare ones.
        QCOMPARE(bills.size(), 6);
        QCOMPARE(lines, int(billOfLine.size()));
        // The dates are stored as year, month and day, so sorting them as text sorts them by time.
        QStringList sorted = dates;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(dates, sorted);
        QCOMPARE(dates.first(), QStringLiteral("2025-04-01"));
        QCOMPARE(dates.last(), QStringLiteral("2026-03-31"));
        // The bill print reads through the same steps.
        QCOMPARE(readPurBills(Globals::cnYear, wholeYear()).size(), 6);
    }

    // The year changed between the two reads: a line whose bill the bill
    // rows lack stops the read.
    void readerRefusesALineWithoutItsBill() {
        Year1 y;
        // The lines' cursor covers the whole year, the bills' cursor is then replaced by one that
        // knows PI/2 alone. PI/1's lines therefore arrive without their bill, as they would had
        // the bill been deleted between the two queries.
        YearCursors all(Globals::cnYear, wholeYear());
        PurRegSelection one = wholeYear();
        one.spId = sampleBill(2);
        all.bills = YearCursors(Globals::cnYear, one).bills;
        QVERIFY_THROWS_EXCEPTION(db::DbError, chunkYear(all, 256, [](YearChunk&&) {}));
    }

    // The work folders of this machine's runs whose process has ended are
    // removed; those of live runs (this one's, another's, one held by a
    // process the name does not tell), those of another machine sharing the
    // temporary folder (its processes are not seen here), and folders that
    // name no machine or no process, stay.
    void deadRunsWorkFoldersAreRemoved() {
        Year1 y;
        OwnTemp temp;
        // A short process gives a process id that was real and has ended. waitForFinished also
        // collects it, so the system no longer lists it as running.
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted());
        const qint64 dead = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QDir dir(temp.path());
        // Gives the folder a file, so that the sweep has to remove a folder with contents and not
        // just an empty one.
        auto make = [&dir](const QString& name) {
            QVERIFY(dir.mkdir(name));
            QFile f(dir.filePath(name + QStringLiteral("/PurReg.sdb")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
        };
        // The names are made up of a prefix, the machine's tag, the process id and a few letters.
        // Within this test `gone` is such a name and hides the helper function.
        const QString here = QStringLiteral("brevix-print-") + ThisMachineTag();
        const QString gone = QStringLiteral("%1-%2-aaaaaa").arg(here).arg(dead);
        // It has the dead process id too; what saves it is the lock taken below.
        const QString held = QStringLiteral("%1-%2-bbbbbb").arg(here).arg(dead);
        const QString mine = QStringLiteral("%1-%2-cccccc").arg(here).arg(QCoreApplication::applicationPid());
        const QString oldName = QStringLiteral("brevix-print-dd2Xy9");
        // One letter added to the tag makes it another machine's. The process id means nothing
        // here then, and the folder must stay although no such process is running.
        const QString elsewhere =
            QStringLiteral("brevix-print-%1x-%2-eeeeee").arg(ThisMachineTag()).arg(dead);
        // A host name with a dash and a digit in it: a split at the dashes could take "2.shop" for
        // the process id, or the wrong part for the tag.
        const QString otherHost = QStringLiteral("brevix-print-till-2.shop-%1-ffffff").arg(dead);
        const QString noMachine = QStringLiteral("brevix-print-%1-gggggg").arg(dead);
        // A machine of the same name, another machine id.
        const QString namesake =
            QStringLiteral("brevix-print-%1-%2-hhhhhh")
                .arg(MachineTag(QSysInfo::machineHostName(), QSysInfo::machineUniqueId() + "x"))
                .arg(dead);
        for (const QString& n : {gone, held, mine, oldName, elsewhere, otherHost, noMachine, namesake})
            make(n);
        // A lock of flock belongs to the open descriptor and not to the process, so the sweep,
        // though run by the same process, finds the folder held until the descriptor is closed.
        const int lock = ::open(QFile::encodeName(dir.filePath(held)).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(lock >= 0);
        QCOMPARE(::flock(lock, LOCK_SH), 0);
        // A folder made by the program itself, besides those made by hand. The check on its name
        // ties the pattern used in this test to the one FigureFile writes.
        FigureFile live;
        live.create(Globals::dbKey());
        const QString liveName = QFileInfo(live.path()).dir().dirName();
        QVERIFY2(
            liveName.startsWith(QStringLiteral("%1-%2-").arg(here).arg(QCoreApplication::applicationPid())),
            qPrintable(liveName));

        // One folder out of nine is removed: this machine's, with a dead process and no lock on
        // it.
        QCOMPARE(RemoveDeadWorkFolders(temp.path()), 1);
        ::close(lock);
        QStringList left = temp.entries();
        left.sort();
        QStringList kept{held, mine, oldName, elsewhere, otherHost, noMachine, namesake, liveName};
        kept.sort();
        QCOMPARE(left, kept);
        // Let go, the held one goes at the next sweep.
        QCOMPARE(RemoveDeadWorkFolders(temp.path()), 1);
        QVERIFY(!dir.exists(held));
    }

    // A machine's tag begins with its name, made safe for a path.
    void machineTagsAreReadable_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("readable");
        QTest::newRow("plain") << "till2"
                               << "till2";
        QTest::newRow("domain name with a dash") << "till-2.shop.local"
                                                 << "till-2.shop.local";
        QTest::newRow("separator and blank") << "a/b c"
                                             << "a_b_c";
        QTest::newRow("letters beyond ASCII") << QStringLiteral("kasse-\u00fcber") << "kasse-_ber";
        QTest::newRow("none") << ""
                              << "localhost";
    }
    void machineTagsAreReadable() {
        QFETCH(QString, host);
        QFETCH(QString, readable);
        // The tag is the readable name, a full stop and twelve hex digits. The pattern allows
        // letters, digits, full stop, underscore and dash alone, so the tag can be part of a
        // folder's name.
        const QString tag = MachineTag(host, "0123456789abcdef");
        QVERIFY2(tag.startsWith(readable + QLatin1Char('.')), qPrintable(tag));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+\\.[0-9a-f]{12}$")).match(tag).hasMatch(),
                 qPrintable(tag));
        // The same host and id must give the same tag again: a later process knows the folders of
        // its own machine by it, and could not clear them if the tag changed.
        QCOMPARE(MachineTag(host, "0123456789abcdef"), tag);
    }

    // Two machines sharing a temporary folder never share a tag, however
    // alike their names read or are: one never takes the other's folders.
    void machineTagsOfTwoMachinesDiffer_data() {
        QTest::addColumn<QString>("host1");
        QTest::addColumn<QByteArray>("id1");
        QTest::addColumn<QString>("host2");
        QTest::addColumn<QByteArray>("id2");
        const QByteArray a = "4f1c0e2a9d6b4d0f8e7a6b5c4d3e2f10", b = "9a8b7c6d5e4f40312233445566778899";
        // Both names read pc-_1 once their letters are made safe, so the part after the full stop
        // has to keep them apart.
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("pc-\u00e41") << a << QStringLiteral("pc-\u00f61") << b;
        // Without a machine id the name is all there is to go by, so the digits must depend on the
        // name as it was given and not on its cleaned form.
        QTest::newRow("letters beyond ASCII, no machine id")
            << QStringLiteral("pc-\u00e41") << QByteArray() << QStringLiteral("pc-\u00f61") << QByteArray();
        QTest::newRow("blank and underscore") << "pc 1" << a << "pc_1" << b;
        QTest::newRow("blank and underscore, one machine id") << "pc 1" << a << "pc_1" << a;
        // The reverse case: the names are the same and the machine id makes the difference.
        QTest::newRow("both localhost") << "localhost" << a << "localhost" << b;
        QTest::newRow("no name and localhost") << "" << a << "localhost" << b;
        // Names of 41 characters that differ in the last one, with the same machine id. If the
        // readable part is cut to 40 characters, the digits still have to tell them apart.
        QTest::newRow("names alike in their first 40 characters")
            << QString(40, u'k') + QStringLiteral("1") << a << QString(40, u'k') + QStringLiteral("2") << a;
    }
    void machineTagsOfTwoMachinesDiffer() {
        QFETCH(QString, host1);
        QFETCH(QByteArray, id1);
        QFETCH(QString, host2);
        QFETCH(QByteArray, id2);
        QVERIFY(MachineTag(host1, id1) != MachineTag(host2, id2));
    }

    // A disk that fills up under a run's work files is told with the folder
    // and the room the files had taken; the files go.
    void fullDiskNamesTheWorkFolder() {
        Year1 y;
        OwnTemp temp;
        constexpr int kFull = 13; // SQLite's "database or disk is full"
        QString folder, said, saidLive;
        // The disk is not really filled: the error SQLite would give is thrown by hand. Leaving
        // the try destroys the FigureFile, so the text in the catch is made when the folder no
        // longer exists.
        try {
            FigureFile f;
            db::Connection& cn = f.create(Globals::dbKey());
            cn.execute(QStringLiteral("CREATE TABLE Rows (x BLOB)"));
            // Gives the file a size worth telling, about 300 kB.
            cn.execute(QStringLiteral("INSERT INTO Rows VALUES (zeroblob(300000))"));
            folder = QFileInfo(f.path()).absolutePath();
            const db::DbError full(kFull, QStringLiteral("database or disk is full"));
            // Made while the file is still there and its path is passed, as a caller does that
            // catches the error close to the work. The text in the catch gets the error alone and
            // has to know the folder all the same.
            saidLive = WorkFailureText(full, f.path());
            throw full;
        } catch (const db::DbError& e) {
            said = WorkFailureText(e);
        }
        // The folder has to be gone by now; otherwise the second text would not prove that the
        // figures outlive the files.
        QVERIFY(!folder.isEmpty() && !QFileInfo::exists(folder));
        for (const QString& text : {said, saidLive}) {
            QVERIFY2(text.contains(QDir::toNativeSeparators(folder)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral(" kB")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("free")), qPrintable(text));
        }
        // Any other failure is told in the clerk's words, without the database's.
        try {
            // Code 1 is SQLite's general error, so nothing about room or folders applies. The
            // table's name in the error must not reach the message.
            FigureFile f;
            f.create(Globals::dbKey());
            throw db::DbError(1, QStringLiteral("no such table: Rows"));
        } catch (const db::DbError& e) {
            QVERIFY2(WorkFailureText(e).contains(QStringLiteral("the report was not made")) &&
                         !WorkFailureText(e).contains(QStringLiteral("Rows")),
                     qPrintable(WorkFailureText(e)));
        }
        QCOMPARE(temp.entries(), QStringList());
    }

    // A run whose work files fill two folders when the disk fills up: the
    // message names both and counts the room of both.
    void fullDiskCountsEveryWorkFolder() {
        Year1 y;
        OwnTemp temp;
        // Counts the files of the folder itself, hidden ones included, so that what SQLite keeps
        // beside a database is counted too.
        auto bytesIn = [](const QString& folder) {
            qint64 n = 0;
            for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                n += fi.size();
            return n;
        };
        QStringList folders;
        qint64 taken = 0;
        QString said;
        try {
            FigureFile first;
            first.create(Globals::dbKey()).execute(QStringLiteral("CREATE TABLE Rows (x BLOB)"));
            first.connection().execute(QStringLiteral("INSERT INTO Rows VALUES (zeroblob(300000))"));
            FigureFile second;
            second.create(Globals::dbKey()).execute(QStringLiteral("CREATE TABLE Rows (x BLOB)"));
            second.connection().execute(QStringLiteral("INSERT INTO Rows VALUES (zeroblob(200000))"));
            // Measured while both files still exist, since the throw below destroys them on the
            // way to the catch.
            for (const FigureFile* f : {&first, &second}) {
                folders << QFileInfo(f->path()).absolutePath();
                taken += bytesIn(folders.last());
            }
            throw db::DbError(13, QStringLiteral("database or disk is full"));
        } catch (const db::DbError& e) {
            said = WorkFailureText(e);
        }
        QCOMPARE(folders.size(), 2);
        QVERIFY(folders[0] != folders[1]);
        for (const QString& folder : std::as_const(folders))
            QVERIFY2(said.contains(QDir::toNativeSeparators(folder)), qPrintable(said));
        // The size is written as the message writes it, with one decimal and 1024 bytes to the kB:
        // 500000 bytes would read 488.3 kB. The sum of both folders is looked for, so a message
        // that counted one of them fails.
        const QString room = QLocale::c().formattedDataSize(taken, 1, QLocale::DataSizeTraditionalFormat);
        QVERIFY2(said.contains(QStringLiteral("had taken %1 ").arg(room)), qPrintable(room + u'\n' + said));
        QCOMPARE(temp.entries(), QStringList());
    }

    // A run whose file cannot be made reports it and leaves nothing anywhere;
    // the previous run's file went before it began.
    void fillWithoutATemporaryFolder_data() {
        QTest::addColumn<QString>("temp");
        // Two ways in which TMPDIR can be useless: a path that does not exist and one that is a
        // plain file.
        QTest::newRow("missing") << QStringLiteral("missing/folder");
        QTest::newRow("a file") << QStringLiteral("file");
    }
    void fillWithoutATemporaryFolder() {
        QFETCH(QString, temp);
        Year1 y;
        PurRegRun run;
        // The first run is made under the usual temporary folder, so its file does not depend on
        // the folders set up below.
        QVERIFY(run.fill(Globals::dbKey(), Globals::cnYear, wholeYear()).runId > 0);
        const QString file = run.path();
        {
            OwnTemp own;
            QFile notAFolder(QDir(own.path()).filePath(QStringLiteral("file")));
            QVERIFY(notAFolder.open(QIODevice::WriteOnly));
            notAFolder.close();
            // TMPDIR is pointed into the folder of `own`. When the block ends, its destructor puts
            // back the value from before the block, not this one.
            qputenv("TMPDIR", QFile::encodeName(QDir(own.path()).filePath(temp)));
            // QDir() is the current folder. Its contents are noted because a failed temporary path
            // could make the files land there instead.
            const QStringList here = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            QVERIFY_THROWS_EXCEPTION(db::DbError, run.fill(Globals::dbKey(), Globals::cnYear, wholeYear()));
            QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), here);
            // Nothing but the file the test made itself, in both cases.
            QCOMPARE(own.entries(), QStringList{QStringLiteral("file")});
        }
        QCOMPARE(run.lastRunId(), 0);
        QCOMPARE(run.path(), QString());
        QVERIFY(gone(file));
    }

    void registersPrinted_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("absent");
        // The totals by hand: 15,600.00 + 4,750.00 = 20,350.00 for PI/1 and with PI/2's 11,000.00
        // a grand total of 31,350.00. The amounts make 24,118.58 + 11,000.00 = 35,118.58, and the
        // rounding of 0.42 brings the net to 35,119.00.
        QTest::newRow("general")
            << int(PurRegister::Datewise) << QString()
            << QList<QStringList>{{QStringLiteral(
                                      "Date Wise Purchase Voucher Report - from 01/04/2025 to 10/02/2026")},
                                  {QStringLiteral("05-11-2025"), QStringLiteral("PI/1"),
                                   QStringLiteral("GODAVARI BEARING HOUSE"), QStringLiteral("GBH/2025/418"),
                                   QStringLiteral("03-11-2025")},
                                  {QStringLiteral("TAPER ROLLER BEARING 32210"), QStringLiteral("20"),
                                   QStringLiteral("Nos"), QStringLiteral("780.00"),
                                   QStringLiteral("15,600.00"), QStringLiteral("1,950.00"),
                                   QStringLiteral("58.50"), QStringLiteral("880.43"),
                                   QStringLiteral("18,488.93")},
                                  {QStringLiteral("HEX BOLT M12 X 50 GR 8.8"), QStringLiteral("500"),
                                   QStringLiteral("9.50"), QStringLiteral("4,750.00"),
                                   QStringLiteral("593.75"), QStringLiteral("17.82"),
                                   QStringLiteral("268.08"), QStringLiteral("5,629.65")},
                                  {QStringLiteral("Bill Total"), QStringLiteral("20,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("76.32"),
                                   QStringLiteral("1,148.51"), QStringLiteral("24,118.58")},
                                  {QStringLiteral("Rounding"), QStringLiteral("0.42"),
                                   QStringLiteral("Net Amount"), QStringLiteral("24,119.00")},
                                  {QStringLiteral("12-12-2025"), QStringLiteral("PI/2"),
                                   QStringLiteral("VRUSHALI ENGINEERING WORKS"), QStringLiteral("VEW/54")},
                                  {QStringLiteral("GEAR BOX HOUSING CASTING CI FG260"), QStringLiteral("50"),
                                   QStringLiteral("220.00"), QStringLiteral("11,000.00"),
                                   QStringLiteral("11,000.00")},
                                  {QStringLiteral("Net Amount"), QStringLiteral("11,000.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                   QStringLiteral("2"), QStringLiteral("31,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("76.32"),
                                   QStringLiteral("1,148.51"), QStringLiteral("35,118.58")},
                                  {QStringLiteral("Rounding"), QStringLiteral("0.42"),
                                   QStringLiteral("Net Amount"), QStringLiteral("35,119.00")}}
            << QStringList();
        // The name is typed in small letters with blanks around it and must still find the party.
        // Its totals are then those of PI/1, and neither the other party nor the net of both bills
        // may appear.
        QTest::newRow("party-wise, one party")
            << int(PurRegister::PartyWise) << QStringLiteral("  godavari bearing house ")
            << QList<QStringList>{{QStringLiteral("Party Wise Purchase Voucher Report")},
                                  {QStringLiteral("GODAVARI BEARING HOUSE"), QStringLiteral("Nashik")},
                                  {QStringLiteral("05-11-2025"), QStringLiteral("PI/1"),
                                   QStringLiteral("GBH/2025/418")},
                                  {QStringLiteral("Party Total"), QStringLiteral("Bills:"),
                                   QStringLiteral("1"), QStringLiteral("20,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("76.32"),
                                   QStringLiteral("1,148.51"), QStringLiteral("24,118.58")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                   QStringLiteral("1"), QStringLiteral("20,350.00"),
                                   QStringLiteral("24,118.58")},
                                  {QStringLiteral("Net Amount"), QStringLiteral("24,119.00")}}
            << QStringList{QStringLiteral("VRUSHALI"), QStringLiteral("11,000.00"),
                           QStringLiteral("35,119.00")};
        // The groups follow the product names, so PI/1's two lines stand in different groups. The
        // totals of a group are sums of lines, 500 pieces for 5,629.65, and not of whole bills.
        QTest::newRow("product-wise, all")
            << int(PurRegister::ProductWise) << QString()
            << QList<QStringList>{{QStringLiteral("Product Wise Purchase Voucher Report")},
                                  {QStringLiteral("GEAR BOX HOUSING CASTING CI FG260"),
                                   QStringLiteral("CS-HSG-101")},
                                  {QStringLiteral("12-12-2025"), QStringLiteral("PI/2"),
                                   QStringLiteral("VRUSHALI ENGINEERING WORKS"), QStringLiteral("50"),
                                   QStringLiteral("220.00"), QStringLiteral("11,000.00")},
                                  {QStringLiteral("HEX BOLT M12 X 50 GR 8.8"), QStringLiteral("FS-HB-M12")},
                                  {QStringLiteral("Product Total"), QStringLiteral("500"),
                                   QStringLiteral("4,750.00"), QStringLiteral("593.75"),
                                   QStringLiteral("17.82"), QStringLiteral("268.08"),
                                   QStringLiteral("5,629.65")},
                                  {QStringLiteral("Product Total"), QStringLiteral("20"),
                                   QStringLiteral("15,600.00"), QStringLiteral("1,950.00"),
                                   QStringLiteral("58.50"), QStringLiteral("880.43"),
                                   QStringLiteral("18,488.93")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("31,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("76.32"),
                                   QStringLiteral("1,148.51"), QStringLiteral("35,118.58")}}
            << QStringList();
        // One line for a bill, with the sums of its lines. A product's name in the print would
        // mean that the lines were printed as well.
        QTest::newRow("summary")
            << int(PurRegister::Summary) << QString()
            << QList<QStringList>{{QStringLiteral(
                                      "Purchase Voucher Summary Report - from 01/04/2025 to 10/02/2026")},
                                  {QStringLiteral("05-11-2025"), QStringLiteral("PI/1"),
                                   QStringLiteral("GODAVARI BEARING HOUSE"), QStringLiteral("GBH/2025/418"),
                                   QStringLiteral("20,350.00"), QStringLiteral("2,543.75"),
                                   QStringLiteral("76.32"), QStringLiteral("1,148.51"),
                                   QStringLiteral("0.42"), QStringLiteral("24,119.00")},
                                  {QStringLiteral("12-12-2025"), QStringLiteral("PI/2"),
                                   QStringLiteral("VRUSHALI"), QStringLiteral("VEW/54"),
                                   QStringLiteral("11,000.00"), QStringLiteral("11,000.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                   QStringLiteral("2"), QStringLiteral("31,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("76.32"),
                                   QStringLiteral("1,148.51"), QStringLiteral("0.42"),
                                   QStringLiteral("35,119.00")}}
            << QStringList{QStringLiteral("TAPER ROLLER")};
    }
    void registersPrinted() {
        QFETCH(int, window);
        QFETCH(QString, choice);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, absent);
        Year1 y;
        // The window is shown and used as the clerk would use it, with its default dates. They end
        // on the day set by init(), which is why the titles end on 10/02/2026.
        auto w = makeWindow(PurRegister(window), 170);
        w->show();
        if (!choice.isEmpty()) choose(*w, choice);
        Prompts prompts; // no box
        const QString text = runToPdf(*w, y.out(w->objectName() + QStringLiteral(".pdf")), true);
        QVERIFY2(!text.isEmpty(), "nothing printed");
        expectRows(text, rows, absent);
        // The run's rows stay until the next run or the window closes.
        const QString file = w->lastRunFile();
        // The file must still hold rows here, otherwise the check after close() would pass for a
        // run that had lost them earlier.
        QVERIFY(rowsOfRun(file) > 0);
        w->close();
        QVERIFY(gone(file));
    }

    // The party-wise and product-wise registers list their groups by name,
    // letter case aside, each with its own bills under it.
    void registersListGroupsByName_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QStringList>("inOrder");
        // By their bytes small letters come after capitals, "a" being 97 and "G" 71, so a plain
        // comparison would put the renamed party last. The bill and its net are listed after each
        // name to show that they stand under the right party.
        QTest::newRow("party-wise") << int(PurRegister::PartyWise)
                                    << QStringList{QStringLiteral("acme castings"),
                                                   QStringLiteral("PI/2"),
                                                   QStringLiteral("11,000.00"),
                                                   QStringLiteral("GODAVARI BEARING HOUSE"),
                                                   QStringLiteral("PI/1"),
                                                   QStringLiteral("24,119.00")};
        QTest::newRow("product-wise")
            << int(PurRegister::ProductWise)
            << QStringList{QStringLiteral("GEAR BOX HOUSING CASTING CI FG260"), QStringLiteral("PI/2"),
                           QStringLiteral("HEX BOLT M12 X 50 GR 8.8"),          QStringLiteral("5,629.65"),
                           QStringLiteral("TAPER ROLLER BEARING 32210"),        QStringLiteral("18,488.93")};
    }
    void registersListGroupsByName() {
        QFETCH(int, window);
        QFETCH(QStringList, inOrder);
        Year1 y;
        // PI/2's party renamed in small letters: it goes before the capitals that follow it in the alphabet.
        const QVariant party =
            Globals::cnYear.scalar(QStringLiteral("SELECT Act1Id FROM SP WHERE SPId = ?"), {sampleBill(2)});
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE ActMst SET ActName = 'acme castings' WHERE ActId = ?"), {party});
        auto w = makeWindow(PurRegister(window));
        w->show();
        Prompts prompts; // no box
        // One print is checked for the whole order. The names alone would not show a bill printed
        // under its neighbour's heading.
        const QString text = runToPdf(*w, y.out(w->objectName() + QStringLiteral(".pdf")), true);
        expectInOrder(text, inOrder);
    }

    // The report reads a run's rows in the order they lie in its file: the
    // register's query walks the table's key and sorts nothing.
    void registersReadRowsInKeyOrder_data() {
        QTest::addColumn<int>("window");
        QTest::newRow("date-wise") << int(PurRegister::Datewise);
        QTest::newRow("party-wise") << int(PurRegister::PartyWise);
        QTest::newRow("product-wise") << int(PurRegister::ProductWise);
        QTest::newRow("summary") << int(PurRegister::Summary);
    }
    void registersReadRowsInKeyOrder() {
        QFETCH(int, window);
        Year1 y;
        auto w = makeWindow(PurRegister(window));
        w->show();
        Prompts prompts; // no box
        // Printing once sets the window's report object: its selection formula and the data files
        // it reads. The plan below is made from these, so it is the plan of the query the clerk's
        // print uses.
        QVERIFY(!runToPdf(*w, y.out(QStringLiteral("order.pdf")), true).isEmpty());
        QString error;
        auto def = report::Definition::load(y.folder.file(purRegisterFile(PurRegister(window), 170)), &error);
        QVERIFY2(def, qPrintable(error));
        // The settings are carried over from the window's report. An index without a file of its
        // own is left out.
        report::BodySettings main;
        main.selection = w->Cr.selectionFormula();
        for (int i = 0; i <= 8; ++i)
            if (!w->Cr.dataFiles(i).isEmpty()) main.dataFiles.insert(i, w->Cr.dataFiles(i));
        QVERIFY(main.dataFiles.values().contains(w->lastRunFile()));
        // A register by name reads its bills and lines from the run's copies, the others from the year.
        const bool byName =
            PurRegister(window) == PurRegister::PartyWise || PurRegister(window) == PurRegister::ProductWise;
        // The window tells of copies in just those two registers; for the others the path is
        // empty.
        QCOMPARE(w->lastRunCopies().isEmpty(), !byName);
        for (int i : {0, 1})
            QCOMPARE(w->Cr.dataFiles(i), byName ? w->lastRunCopies() : Globals::strYearDbPath);
        // Asks SQLite how it would run the report's query, without printing again.
        const QStringList plan = reportstest::queryPlan(*def, main, Globals::dbKey(), &error);
        QVERIFY2(!plan.isEmpty(), qPrintable(error));
        const QString text = plan.join(QLatin1Char('\n'));
        // The run's rows lead, through the table's key; the year's rows are looked up for each.
        const QString first = reportstest::firstRead(plan);
        QVERIFY2(first.contains(QStringLiteral("PurRegTmp")) && first.contains(QStringLiteral("PRIMARY KEY")),
                 qPrintable(text));
        // SQLite names a temporary B-tree in its plan when it has to sort or group rows itself.
        // Its absence shows that the table's key already gives the report's order.
        QVERIFY2(!text.contains(QStringLiteral("TEMP B-TREE")), qPrintable(text));
    }

    // A missing serial, date or name is written as a stand-in the table's
    // key takes: the line sorts first, where a missing value sorted before,
    // and prints as it did.
    void missingKeyValues_data() {
        // The statements name PI/1 as :pi1, since its id is known only once the company is open.
        // The test puts a ? in its place and binds the id.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("inOrder");
        // PI/1's second line without a serial comes before its first.
        QTest::newRow("serial") << int(PurRegister::Datewise)
                                << QStringLiteral(
                                       "UPDATE SPDet SET SrNo = NULL WHERE SPId = :pi1 AND SrNo = 2")
                                << QStringList{QStringLiteral("HEX BOLT M12 X 50 GR 8.8"),
                                               QStringLiteral("5,629.65"),
                                               QStringLiteral("TAPER ROLLER BEARING 32210"),
                                               QStringLiteral("18,488.93"), QStringLiteral("PI/2")};
        // PI/1's party is not in the masters: its bill goes first.
        QTest::newRow("party") << int(PurRegister::PartyWise)
                               << QStringLiteral("UPDATE SP SET Act1Id = 999999 WHERE SPId = :pi1")
                               << QStringList{QStringLiteral("PI/1"), QStringLiteral("24,119.00"),
                                              QStringLiteral("PI/2"), QStringLiteral("11,000.00")};
        // PI/1's first line's product is not in the masters: it goes first.
        QTest::newRow("product") << int(PurRegister::ProductWise)
                                 << QStringLiteral(
                                        "UPDATE SPDet SET PrdId = 999999 WHERE SPId = :pi1 AND SrNo = 1")
                                 << QStringList{QStringLiteral("18,488.93"),
                                                QStringLiteral("GEAR BOX HOUSING CASTING CI FG260"),
                                                QStringLiteral("HEX BOLT M12 X 50 GR 8.8")};
    }
    void missingKeyValues() {
        QFETCH(int, window);
        QFETCH(QString, sql);
        QFETCH(QStringList, inOrder);
        Year1 y;
        QString statement = sql;
        statement.replace(QStringLiteral(":pi1"), QStringLiteral("?"));
        // One row must change. If the sample data no longer had the line or bill, the print would
        // still be in its usual order and the failure harder to explain.
        QCOMPARE(Globals::cnYear.execute(statement, {sampleBill(1)}), 1);
        auto w = makeWindow(PurRegister(window));
        w->show();
        Prompts prompts; // no box
        const QString text = runToPdf(*w, y.out(QStringLiteral("missing.pdf")), true);
        // For the party and the product there is no name to look for, as the master is missing, so
        // the order is shown by the bill's number and the amounts.
        expectInOrder(text, inOrder);
    }

    // A bill without a date prints in full from its run's rows.
    void billWithoutDatePrinted() {
        Year1 y;
        // The document date is part of the table's key in the run's file, so a missing one has to
        // be replaced there for the rows to be written at all.
        Globals::cnYear.execute(QStringLiteral("UPDATE SP SET DocDate = NULL WHERE SPId = ?"),
                                {sampleBill(1)});
        // The window is given the kind, the bill's id and the amount in words. The bill is picked
        // by its id, so a bill that no range of dates would find can still be printed.
        RptWIPSales w(DocHandOver{170, sampleBill(1),
                                  QStringLiteral("Rupees Twenty Four Thousand One Hundred Nineteen")});
        w.show();
        Prompts prompts;
        const QString text = runToPdf(w, y.out(QStringLiteral("undated.pdf")), true);
        expectRows(text, {{QStringLiteral("Invoice No."), QStringLiteral("PI/1")},
                          {QStringLiteral("TAPER ROLLER BEARING 32210"), QStringLiteral("20"),
                           QStringLiteral("18,488.93")},
                          {QStringLiteral("HEX BOLT M12 X 50 GR 8.8"), QStringLiteral("5,629.65")},
                          {QStringLiteral("Net Amount"), QStringLiteral("24,119.00")}});
    }

    // A bill saved through the store appears with its hand sums, and its
    // quantity prints with its three decimals.
    void savedInvoiceInRegisters() {
        Year1 y;
        QVERIFY(saveThirdInvoice() > 0);
        RptWIPPrdWse prd(170);
        prd.show();
        // The product of the first line, number 9. No line of the sample bills is expected under
        // it, so the product's total is that of the single line.
        choose(prd, QStringLiteral("BALL BEARING 6205 ZZ"));
        Prompts prompts;
        QString text = runToPdf(prd, y.out(QStringLiteral("prd.pdf")), true);
        // The quantity must read 12.125 in the line and in the total; two decimals would show
        // 12.13 and no longer fit 12.125 x 80.00 = 970.00.
        expectRows(text,
                   {{QStringLiteral("20-01-2026"), QStringLiteral("PI/3"),
                     QStringLiteral("GODAVARI BEARING HOUSE"), QStringLiteral("12.125"),
                     QStringLiteral("80.00"), QStringLiteral("890.46"), QStringLiteral("111.31"),
                     QStringLiteral("3.34"), QStringLiteral("50.26"), QStringLiteral("1,055.37")},
                    {QStringLiteral("Product Total"), QStringLiteral("12.125"), QStringLiteral("890.46"),
                     QStringLiteral("111.31"), QStringLiteral("3.34"), QStringLiteral("50.26"),
                     QStringLiteral("1,055.37")}},
                   {QStringLiteral("TAPER ROLLER")});

        RptWIPSummary sum(170);
        sum.show();
        text = runToPdf(sum, y.out(QStringLiteral("sum.pdf")), true);
        // The bill's line adds its two lines up: 890.46 + 2,001.00 = 2,891.46 and tax 50.26 +
        // 250.13 = 300.39. In the grand total the rounding is 0.42 + 0.25 = 0.67 and the net
        // 35,119.00 + 3,322.00 = 38,441.00.
        expectRows(text, {{QStringLiteral("20-01-2026"), QStringLiteral("PI/3"),
                           QStringLiteral("GBH/2026/031"), QStringLiteral("2,891.46"),
                           QStringLiteral("111.31"), QStringLiteral("3.34"), QStringLiteral("300.39"),
                           QStringLiteral("15.25"), QStringLiteral("0.25"), QStringLiteral("3,322.00")},
                          {QStringLiteral("Grand Total"), QStringLiteral("Bills:"), QStringLiteral("3"),
                           QStringLiteral("34,241.46"), QStringLiteral("2,655.06"), QStringLiteral("79.66"),
                           QStringLiteral("1,448.90"), QStringLiteral("15.25"), QStringLiteral("0.67"),
                           QStringLiteral("38,441.00")}});
    }

    // The charges company's PK/1: its packing, excise, cess and octroi stand
    // on the bill, not on its lines. Each register prints the bill's excise
    // and cess under their own columns, the packing and octroi as its other
    // charges, and comes to the net the voucher posted.
    void chargesBillInRegisters() {
        ProgramFolder folder;
        folder.openCompany(6, 6);
        copyDefinitions(folder);
        // This company's year begins on 1 April 2026, after the day set by init(), so the date is
        // moved on for the windows' default range to reach into it.
        testsupport::coreSwitches().fixToday(QDate(2026, 7, 1));
        const qint32 spId =
            Globals::cnYear.scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocNo = 1"))
                .toInt();
        bills::InvoiceContext ctx;
        ctx.newId = 6;
        ctx.oldId = 6;
        // The id leads from the bill to its voucher in File1. The posted amount is taken from
        // there and not from the bill, so the registers are measured against the books.
        const qint32 file1 = bills::ReadPostingIds(Globals::cnYear, ctx, spId).file1Id;
        const double posted =
            Globals::cnYear.scalar(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1})
                .toDouble();
        QCOMPARE(posted, 24576.0);

        PurRegRun run;
        PurRegSelection sel;
        sel.newId = 6;
        sel.oldId = 6;
        sel.docId = 170;
        sel.from = QDate(2026, 4, 1);
        sel.to = QDate(2027, 3, 31);
        const PurFillResult r = run.fill(Globals::dbKey(), Globals::cnYear, sel);
        QCOMPARE(r.bills, 1);
        db::Connection cn = runFile(run);
        // The columns ending in "Once" carry a bill's figure on one row, so their sums are right
        // however many lines there are. BillDuty is repeated on the rows, so its smallest and
        // largest value are compared instead.
        db::Recordset sums = cn.query(
            QStringLiteral("SELECT sum(LineAmt), sum(ChrgOnce), sum(RoundOnce), sum(NetOnce), sum(Duty), "
                           "sum(Cess), sum(TotalOnce), sum(DutyOnce), sum(CessOnce), min(BillDuty), "
                           "max(BillDuty) FROM PurRegTmp WHERE TmpId = ? AND SPDetId IS NOT NULL"),
            {r.runId});
        // The sums are read as Currency, so that the additions below are compared exactly and not
        // within a tolerance.
        const Currency lines = db::readMoney(sums, 0), charges = db::readMoney(sums, 1),
                       rounding = db::readMoney(sums, 2), net = db::readMoney(sums, 3),
                       total = db::readMoney(sums, 6);
        QCOMPARE(net, Currency::fromDouble(posted));
        // By hand: 23,992.36 + 583.63 + 0.01 rounding = 24,576.00.
        QCOMPARE(total + charges + rounding, net);
        // Excise and cess are the bill's: its lines carry none, the bill's total holds them.
        QCOMPARE(db::readMoney(sums, 4), Currency());
        QCOMPARE(db::readMoney(sums, 5), Currency());
        QCOMPARE(db::readMoney(sums, 7), C("2671.19"));
        QCOMPARE(db::readMoney(sums, 8), C("53.42"));
        QCOMPARE(db::readMoney(sums, 9), C("2671.19"));
        QCOMPARE(db::readMoney(sums, 10), C("2671.19"));
        // The bill's total is the lines' amounts, 20,255.00 + 1,012.75 tax = 21,267.75, with the
        // bill's excise of 2,671.19 and cess of 53.42 added: 23,992.36. Left out of the total,
        // they would be missing from the net as well.
        QCOMPARE(total, lines + C("2671.19") + C("53.42"));
        QCOMPARE(charges, C("583.63")); // packing and octroi
        run.clear();

        // One register that prints the lines with a bill's total under them and one that prints a
        // line for a bill: the figures that stand on the bill have to appear in both.
        for (const PurRegister kind : {PurRegister::Datewise, PurRegister::Summary}) {
            auto w = makeWindow(kind);
            w->show();
            Prompts prompts;
            const QString text =
                runToPdf(*w, QDir(folder.path()).filePath(w->objectName() + QStringLiteral(".pdf")), true);
            if (kind == PurRegister::Datewise)
                expectRows(
                    text,
                    {{QStringLiteral("PK/1"), QStringLiteral("GODAVARI BEARING HOUSE")},
                     {QStringLiteral("Bill Total"), QStringLiteral("20,255.00"), QStringLiteral("2,671.19"),
                      QStringLiteral("53.42"), QStringLiteral("1,012.75"), QStringLiteral("23,992.36")},
                     {QStringLiteral("Other Charges:"), QStringLiteral("583.63"),
                      QStringLiteral("Net Amount"), QStringLiteral("24,576.00")},
                     {QStringLiteral("Grand Total"), QStringLiteral("20,255.00"), QStringLiteral("2,671.19"),
                      QStringLiteral("53.42"), QStringLiteral("1,012.75"), QStringLiteral("23,992.36")}});
            else
                expectRows(text, {{QStringLiteral("PK/1"), QStringLiteral("GODAVARI BEARING HOUSE"),
                                   QStringLiteral("2,671.19"), QStringLiteral("53.42"),
                                   QStringLiteral("583.63"), QStringLiteral("24,576.00")},
                                  {QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                   QStringLiteral("1"), QStringLiteral("24,576.00")}});
            w->close();
        }
    }

    // One figure everywhere: each bill's voucher, its register rows, the bill
    // print's figures, its bill-passing amount and the year's bill-passing
    // totals agree; and the excise register's rows add up to the bill's duty
    // and cess.
    void postedNetEverywhere_data() {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("bill"); // 0 a sample bill by number, 1 saved here, 2 one product, 3 charges
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("docNo");
        QTest::addColumn<QString>("net"); // by hand; empty: the chain's own
        QTest::addColumn<int>("products");
        // The hand figure is the net after rounding, and the last number is how many products the
        // bill has, which is how many rows the excise register must hold for it.
        QTest::newRow("excise sample PI/1") << 1 << 0 << "PI/" << 1 << "24119" << 2;
        QTest::newRow("excise sample PI/2, labour with TDS") << 1 << 0 << "PI/" << 2 << "11000" << 1;
        QTest::newRow("excise, other charges and insurance") << 1 << 1 << "PI/" << 3 << "3322" << 2;
        QTest::newRow("excise, one product on two lines") << 1 << 2 << "PI/" << 3 << "3322" << 1;
        QTest::newRow("charges sample PK/1") << 6 << 0 << "PK/" << 1 << "24576" << 2;
        // No hand figure for this one: the net is what the layout's own calculation gives, and the
        // test checks that the other places agree with the voucher.
        QTest::newRow("charges, most charge boxes") << 6 << 3 << "PK/" << 3 << "" << 1;
    }
    void postedNetEverywhere() {
        QFETCH(int, company);
        QFETCH(int, bill);
        QFETCH(QString, prefix);
        QFETCH(int, docNo);
        QFETCH(QString, net);
        QFETCH(int, products);
        // The company comes from the data row, so the folder is opened here and not through Year1,
        // which stands for company 1.
        ProgramFolder folder;
        folder.openCompany(company, company);
        qint32 spId = 0;
        if (bill == 0)
            spId = Globals::cnYear
                       .scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 170 AND DocPref = ? AND "
                                              "DocNo = ?"),
                               {prefix, docNo})
                       .toInt();
        else if (bill == 3)
            spId = saveBusyChargesBill();
        else
            spId = saveThirdInvoice(bill == 2);
        // Covers the three ways to get a bill: a sample that is not there and a save that was
        // refused both leave 0.
        QVERIFY(spId > 0);

        bills::InvoiceContext ctx;
        ctx.newId = company;
        ctx.oldId = company;
        const qint32 file1 = bills::ReadPostingIds(Globals::cnYear, ctx, spId).file1Id;
        const Currency posted = db::readMoney(
            Globals::cnYear.scalar(QStringLiteral("SELECT DocAmt FROM File1 WHERE File1Id = ?"), {file1}),
            QStringLiteral("voucher"));
        if (!net.isEmpty()) QCOMPARE(posted, C(qPrintable(net)));
        // If a bill were posted at zero, the comparisons below could agree without proving
        // anything.
        QVERIFY(!posted.isZero());

        // The registers' rows of the bill.
        PurRegRun run;
        PurRegSelection sel;
        sel.newId = company;
        sel.oldId = company;
        // The bill is chosen by its id, and no dates are set: the data rows belong to two
        // companies with different years.
        sel.spId = spId;
        const PurFillResult r = run.fill(Globals::dbKey(), Globals::cnYear, sel);
        QCOMPARE(r.bills, 1);
        db::Connection cn = runFile(run);
        // Sums of the "Once" columns are set against the voucher, and so are the smallest and
        // largest DocNet, which show that the rows of the bill all carry the same net.
        db::Recordset sums = cn.query(
            QStringLiteral("SELECT sum(NetOnce), sum(TotalOnce), sum(ChrgOnce), sum(RoundOnce), sum(AssVal), "
                           "sum(DutyOnce), min(DocNet), max(DocNet), sum(CessOnce), sum(Amt) FROM PurRegTmp "
                           "WHERE TmpId = ? AND SPDetId IS NOT NULL"),
            {r.runId});
        QCOMPARE(db::readMoney(sums, 0), posted);
        // The parts must make up the net as well. For the third invoice: 3,306.50 + 15.25 + 0.25 =
        // 3,322.00.
        QCOMPARE(db::readMoney(sums, 1) + db::readMoney(sums, 2) + db::readMoney(sums, 3), posted);
        QCOMPARE(db::readMoney(sums, 6), posted);
        QCOMPARE(db::readMoney(sums, 7), posted);
        const Currency assValue = db::readMoney(sums, 4), duty = db::readMoney(sums, 5);
        const Currency cess = db::readMoney(sums, 8), amount = db::readMoney(sums, 9);
        // The recordset still reads from the run's file, so it is let go before clear() removes
        // that file. The figures needed later were copied out above.
        sums = db::Recordset();
        run.clear();
        // The bill print works from the same figures.
        QCOMPARE(r.figures.value(0).net, posted);
        // Two lines of one product make one row in EX1: the invoice saved with oneProduct gives 1
        // here, the same invoice with two products 2.
        QCOMPARE(Globals::cnYear
                     .scalar(QStringLiteral("SELECT count(*) FROM EX1 WHERE ExTrnId = ? AND ExDocId = 170"),
                             {spId})
                     .toInt(),
                 products);
        // The excise register's rows add up to the bill's duty and cess; their
        // assessable value is the register's (the charges layout's: quantity x rate).
        db::Recordset ex = Globals::cnYear.query(
            QStringLiteral("SELECT total(AssVal), total(ExAmt), total(ETAmt) + total(HEAmt) FROM EX1 "
                           "WHERE ExTrnId = ? AND ExDocId = 170"),
            {spId});
        QCOMPARE(db::readMoney(ex, 0), company == 1 ? assValue : amount);
        QCOMPARE(db::readMoney(ex, 1), duty);
        QCOMPARE(db::readMoney(ex, 2), cess);
        ex = db::Recordset();

        // Bill passing: the window's amount, the register's and the year's totals.
        QCOMPARE(Currency::fromDouble(mdlLinkQry::GetBillNet(Globals::cnYear, spId)), posted);
        const QDate billDate = db::readDate(
            Globals::cnYear.scalar(QStringLiteral("SELECT BillDate FROM SP WHERE SPId = ?"), {spId}),
            QStringLiteral("bill"));
        // The loop compares only when it meets the bill, so the flag makes sure that it did.
        bool listed = false;
        for (const invoices::billpass::BillRow& b :
             invoices::billpass::ListBills(Globals::cnYear, {company, company, billDate, billDate, 0}))
            if (b.spId == spId) {
                listed = true;
                QCOMPARE(Currency::fromDouble(b.amount), posted);
            }
        QVERIFY(listed);
        for (const BillFigures& b : readBills(Globals::cnYear, company, company, 170))
            if (b.spId == spId) QCOMPARE(b.amount, posted);
        // The year's vouchers of this kind added up, the other bills of the company included.
        // DocId is compared with a text here, as File1 is asked for '170'.
        const Currency vouchers = db::readMoney(
            Globals::cnYear.scalar(QStringLiteral("SELECT total(DocAmt) FROM File1 WHERE DocId = '170' "
                                                  "AND NewId = ? AND OldId = ?"),
                                   {company, company}),
            QStringLiteral("vouchers"));
        // The last argument picks the bills already passed or those still pending. Together they
        // must give the vouchers' total: a bill counted in both or in neither would break the sum.
        const Currency passed =
            Currency::fromDouble(mdlLinkQry::SumDocValue(Globals::cnYear, company, company, 170, 1));
        const Currency pending =
            Currency::fromDouble(mdlLinkQry::SumDocValue(Globals::cnYear, company, company, 170, 2));
        QCOMPARE(passed + pending, vouchers);
    }

    void openedFromTheMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("date wise") << "mnuSalRptDt2"
                                   << "RptWIPDatewise"
                                   << "Purchase Report - General"
                                   << QStringList{QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                                  QStringLiteral("2"), QStringLiteral("35,118.58")};
        QTest::newRow("party wise") << "mnuSalRptPrt2"
                                    << "RptWIPPrtyWse"
                                    << "Purchase Report - Party Wise"
                                    << QStringList{QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                                   QStringLiteral("2"), QStringLiteral("35,118.58")};
        QTest::newRow("product wise")
            << "mnuSalRptPrd2"
            << "RptWIPPrdWse"
            << "Purchase Report - Product Wise"
            << QStringList{QStringLiteral("Grand Total"), QStringLiteral("31,350.00"),
                           QStringLiteral("35,118.58")};
        QTest::newRow("summary") << "mnuSalRptSum2"
                                 << "RptWIPSummary"
                                 << "Purchase Report - Summary"
                                 << QStringList{QStringLiteral("Grand Total"), QStringLiteral("Bills:"),
                                                QStringLiteral("2"), QStringLiteral("35,119.00")};
    }
    void openedFromTheMenu() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, row);
        Year1 y;
        // The menu opens windows through the registry, which init() has emptied, so they must be
        // registered before an item is triggered.
        registerWindows();
        auto main = std::make_unique<MDIPur>();
        main->show();
        main->menuAction(item)->trigger();
        // The QPointer turns null when the window is deleted, which is checked at the end; a plain
        // pointer could not tell.
        QPointer<QWidget> w = main->findWindow(window);
        QVERIFY(w);
        QVERIFY(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(qobject_cast<RptFrame*>(w.data()));
        // The menu handed the kind over to the window, so it does not have to look at the shared
        // one later.
        QCOMPARE(qobject_cast<RptFrame*>(w.data())->handOver().docId, 170);
        // Chosen again, the open window comes forward as it is.
        main->menuAction(item)->trigger();
        QCOMPARE(main->findWindow(window), w.data());
        QCOMPARE(w->windowTitle(), caption);

        auto* reg = qobject_cast<WIPRegister*>(w.data());
        QVERIFY(reg);
        // Every register offers a file, and a file written says its name.
        QVERIFY(reg->optFile);
        Prompts prompts;
        const QString out = y.out(QStringLiteral("menu.pdf"));
        const QString text = runToPdf(*reg, out, true);
        expectRows(text, {row});
        // The status bar names the window and the file in the system's own way of writing paths,
        // so the text is built here with toNativeSeparators as well.
        QCOMPARE(main->statusBar()->currentMessage(),
                 caption + QStringLiteral(" written to %1.").arg(QDir::toNativeSeparators(out)));
        const QString file = reg->lastRunFile();
        QVERIFY(rowsOfRun(file) > 0);
        // No event loop is running in the test, so windows marked for later deletion would stay.
        // Sending the DeferredDelete events by hand deletes them now, and the register removes its
        // run's file as it goes.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(gone(file));
    }

    // A register keeps the kind the menu gave it: another window setting the
    // shared kind (the order window's search sets purchase orders) while it
    // is open changes neither its caption nor what its next Ok prints.
    void kindKeptWhenAnotherWindowSetsOne() {
        Year1 y;
        registerWindows();
        auto main = std::make_unique<MDIPur>();
        main->show();
        main->menuAction(QStringLiteral("mnuSalRptDt2"))->trigger();
        QPointer<QWidget> w = main->findWindow(QStringLiteral("RptWIPDatewise"));
        QVERIFY(w);
        auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sw);

        // 2 is a kind without a purchase register, as namesByKind shows, so a window that read the
        // shared value again would have nothing to print.
        Globals::intDocId = 2;
        // Showing and closing another window takes the focus away from the main window and gives
        // it back, and the register is then made active again: the moments at which a window might
        // read the shared kind anew.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.close();
        main->mdiArea()->setActiveSubWindow(sw);
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Report - General"));

        auto* reg = qobject_cast<WIPRegister*>(w.data());
        QVERIFY(reg);
        QCOMPARE(reg->docId(), 170);
        Prompts prompts; // no "There is no register of this document type."
        const QString text = runToPdf(*reg, y.out(QStringLiteral("kept.pdf")), true);
        expectRows(text, {{QStringLiteral("Date Wise Purchase Voucher Report - from")},
                          {QStringLiteral("PI/1"), QStringLiteral("GODAVARI BEARING HOUSE")},
                          {QStringLiteral("Grand Total"), QStringLiteral("Bills:"), QStringLiteral("2"),
                           QStringLiteral("35,118.58")}});
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Report - General"));
        // The register must not write its own kind back either, since the other window still
        // counts on the value it set.
        QCOMPARE(Globals::intDocId, 2);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The engine cannot run (its definition is gone): the error is shown, the
    // run's rows are removed and nothing is printed, in the window that
    // traps errors as in the one that does not.
    void failedRunRemovesItsRows_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        // The title of the message tells which way the error took: the date-wise window has a
        // title of its own for it, the other two share one.
        QTest::newRow("general") << int(PurRegister::Datewise) << "rptPurReportKMV.rpt"
                                 << "Date Wise Report";
        QTest::newRow("party-wise") << int(PurRegister::PartyWise) << "RptPurPrtyKMV.rpt"
                                    << "Informative message";
        QTest::newRow("summary") << int(PurRegister::Summary) << "rptSummaryKMV.rpt"
                                 << "Informative message";
    }
    void failedRunRemovesItsRows() {
        QFETCH(int, window);
        QFETCH(QString, file);
        QFETCH(QString, title);
        Year1 y;
        OwnTemp temp;
        // The definition is removed after the company was opened and before the window runs. The
        // fill still works and makes its files, and the engine then fails, so there is something
        // to clear away.
        QVERIFY(QFile::remove(y.folder.file(file)));
        auto w = makeWindow(PurRegister(window), 170);
        w->show();
        bool printed = false;
        Prompts prompts;
        // The message has to name the missing definition.
        prompts.expect(file);
        const QString out = y.out(QStringLiteral("failed.pdf"));
        if (w->optFile) {
            w->optFile->setChecked(true);
            w->txtFileName->setText(out);
        } else {
            // The handler takes the place of the printer and notes whether anything reached it. It
            // reports success, so a print that got this far would count as done.
            report::Engine::setPrintHandler([&printed](const report::Renderer&, const QString&, QString*) {
                printed = true;
                return true;
            });
            w->optPrinter->setChecked(true);
        }
        w->cmdOk->click();
        // value(0) gives an empty entry when no box was shown, so that case ends in a failed
        // comparison and not in a read past the list.
        QCOMPARE(prompts.shown().value(0).title, title);
        QVERIFY(!printed);
        QVERIFY(!QFile::exists(out));
        // Id, path and folder are checked each on its own: the window must have forgotten the run,
        // and the disk must be clear of it.
        QCOMPARE(w->lastRunId(), 0);
        QVERIFY(w->lastRunFile().isEmpty());
        QCOMPARE(temp.entries(), QStringList());
    }

    // A fill that fails stops the run with its message; nothing is printed
    // and nothing of the run is left.
    void failedFillStopsTheRun() {
        Year1 y;
        OwnTemp temp;
        Globals::cnYear.execute(QStringLiteral("UPDATE SPDet SET Rate = 'nine' WHERE SPId = ?"),
                                {sampleBill(2)});
        RptWIPSummary w(170);
        w.show();
        Prompts prompts;
        // The start of the message is the window's own, what follows comes from the read that
        // failed on the word 'nine'. Expecting both shows that the cause is passed on to the
        // clerk.
        prompts.expect(QStringLiteral("The register could not be prepared: The stored value"));
        const QString out = y.out(QStringLiteral("failed.pdf"));
        w.optFile->setChecked(true);
        w.txtFileName->setText(out);
        w.cmdOk->click();
        // The output file is opened by the print and not by the fill, so a fill that fails must
        // leave no PDF, not even an empty one.
        QVERIFY(!QFile::exists(out));
        QCOMPARE(w.lastRunId(), 0);
        QCOMPARE(temp.entries(), QStringList());
    }

    // File without a name: refused before anything is written.
    void fileWithoutNameWritesNothing() {
        Year1 y;
        OwnTemp temp;
        RptWIPDatewise w(170);
        w.show();
        w.optFile->setChecked(true);
        w.txtFileName->clear();
        Prompts prompts;
        prompts.expect(QStringLiteral("Please enter correct file name."));
        w.cmdOk->click();
        // An id of 0 shows that the fill was not started, and the empty folder that it was not
        // started and then undone.
        QCOMPARE(w.lastRunId(), 0);
        QCOMPARE(temp.entries(), QStringList());
    }

    void billPrinted_data() {
        // Holds the object name of the option button for the layout, by which the test finds it in
        // the window. The number after it is the index of the copy's button in optRptType.
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("change"); // on the bill's SP row before the print
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("bill, original")
            << "optBill" << 0 << "RptSales165.rpt"
            << QList<QStringList>{{QStringLiteral("Original")},
                                  {QStringLiteral("INVOICE")},
                                  {QStringLiteral("GODAVARI BEARING HOUSE")},
                                  {QStringLiteral("Invoice No."), QStringLiteral("PI/1")},
                                  {QStringLiteral("Date"), QStringLiteral("05-11-2025")},
                                  {QStringLiteral("Supplier's Bill No."), QStringLiteral("GBH/2025/418"),
                                   QStringLiteral("03-11-2025")},
                                  {QStringLiteral("TAPER ROLLER BEARING 32210"), QStringLiteral("20"),
                                   QStringLiteral("Nos"), QStringLiteral("780.00"),
                                   QStringLiteral("15,600.00"), QStringLiteral("1,950.00"),
                                   QStringLiteral("880.43"), QStringLiteral("18,488.93")},
                                  {QStringLiteral("HEX BOLT M12 X 50 GR 8.8"), QStringLiteral("500"),
                                   QStringLiteral("9.50"), QStringLiteral("4,750.00"),
                                   QStringLiteral("5,629.65")},
                                  {QStringLiteral("Total"), QStringLiteral("24,118.58")},
                                  {QStringLiteral("Rounding"), QStringLiteral("0.42")},
                                  {QStringLiteral("Net Amount"), QStringLiteral("24,119.00")},
                                  {QStringLiteral("Rupees Twenty Four Thousand One Hundred Nineteen only")}}
            << QString() << QStringList();
        // The annexure shows the two cesses in columns of their own: 39.00 + 11.88 = 50.88 and
        // 19.50 + 5.94 = 25.44, together the 76.32 that the registers print as one figure.
        QTest::newRow("annexure, duplicate")
            << "optAnnex" << 1 << "RptSalesAnex.rpt"
            << QList<QStringList>{{QStringLiteral("Duplicate for Transport")},
                                  {QStringLiteral("TAPER ROLLER BEARING 32210"), QStringLiteral("15,600.00"),
                                   QStringLiteral("1,950.00"), QStringLiteral("39.00"),
                                   QStringLiteral("19.50"), QStringLiteral("880.43")},
                                  {QStringLiteral("HEX BOLT M12 X 50 GR 8.8"), QStringLiteral("4,750.00"),
                                   QStringLiteral("593.75"), QStringLiteral("11.88"), QStringLiteral("5.94"),
                                   QStringLiteral("268.08")},
                                  {QStringLiteral("Total"), QStringLiteral("20,350.00"),
                                   QStringLiteral("2,543.75"), QStringLiteral("50.88"),
                                   QStringLiteral("25.44"), QStringLiteral("1,148.51")}}
            << QString() << QStringList();
        // This layout prints the bill's sums without its lines: 15,600.00 + 4,750.00 = 20,350.00,
        // duty 2,543.75 and tax 1,148.51.
        QTest::newRow("summary bill, extra copy")
            << "optSumBill" << 3 << "RptSalesBill.rpt"
            << QList<QStringList>{{QStringLiteral("Extra Copy")},
                                  {QStringLiteral("Assessable Value"), QStringLiteral("20,350.00")},
                                  {QStringLiteral("Excise Duty"), QStringLiteral("2,543.75")},
                                  {QStringLiteral("Sales Tax"), QStringLiteral("1,148.51")},
                                  {QStringLiteral("Net Amount"), QStringLiteral("24,119.00")},
                                  {QStringLiteral("Rupees Twenty Four Thousand One Hundred Nineteen only")}}
            << QString() << QStringList();
        // A reference date prints with its number only.
        QTest::newRow("bill, supplier's bill date without its number")
            << "optBill" << 0 << "RptSales165.rpt"
            << QList<QStringList>{{QStringLiteral("Invoice No."), QStringLiteral("PI/1")},
                                  {QStringLiteral("Date"), QStringLiteral("05-11-2025")},
                                  {QStringLiteral("Supplier's Bill No.")},
                                  {QStringLiteral("Net Amount"), QStringLiteral("24,119.00")}}
            << "UPDATE SP SET BillNo = '  ', BillDate = '2025-11-01' WHERE SPId = ?"
            << QStringList{QStringLiteral("01-11-2025"), QStringLiteral("GBH/2025/418")};
    }

    void billPrinted() {
        QFETCH(QString, option);
        QFETCH(int, copy);
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, change);
        QFETCH(QStringList, absent);
        Year1 y;
        // The change is made before the window exists, so the print cannot be using values read
        // earlier.
        if (!change.isEmpty()) Globals::cnYear.execute(change, {sampleBill(1)});
        RptWIPSales w(DocHandOver{170, sampleBill(1),
                                  QStringLiteral("Rupees Twenty Four Thousand One Hundred Nineteen")});
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Report View"));
        // isHidden() tells that the frame itself was hidden. It does not depend on whether the
        // window around it is on the screen, as isVisible() would.
        QVERIFY(w.frPrMode->isHidden());
        // The layout and the copy are chosen by clicks, so the window's own handling of the
        // buttons runs; copyIndex() then has to follow the second click.
        w.findChild<QRadioButton*>(option)->click();
        w.optRptType[copy]->click();
        QCOMPARE(w.copyIndex(), copy);
        Prompts prompts;
        const QString text = runToPdf(w, y.out(QStringLiteral("bill.pdf")), true);
        QCOMPARE(w.lastReportFile(), file);
        QVERIFY2(!text.isEmpty(), "nothing printed");
        // The party and product of PI/2 are added to each row's list of absent texts, so a
        // selection that let the other bill in would show in every layout.
        expectRows(text, rows, absent + QStringList{QStringLiteral("VRUSHALI"), QStringLiteral("GEAR BOX")});
        // The definitions read the copy's caption and the amount in words from these two formulas.
        // The words were handed over without "only"; the window adds it.
        QCOMPARE(w.Cr.formulas(10),
                 QStringLiteral("RptHdng1='") + RptWIPSales::copyCaption(copy) + QStringLiteral("'"));
        QCOMPARE(w.Cr.formulas(11),
                 QStringLiteral("RIW = 'Rupees Twenty Four Thousand One Hundred Nineteen only'"));
    }

    // Printer prints through the engine, each Ok the bill handed over, whatever
    // another window hands over meanwhile; a bill that is not there prints nothing.
    void billToPrinterAndMissingBill() {
        Year1 y;
        OwnTemp temp;
        int pages = 0;
        // The handler notes the page count instead of printing. It holds a reference to `pages`,
        // which is why cleanup() clears it before another test runs.
        report::Engine::setPrintHandler([&pages](const report::Renderer& doc, const QString&, QString*) {
            pages = doc.pageCount();
            return true;
        });
        Prompts prompts;
        {
            RptWIPSales w(DocHandOver{170, sampleBill(2), QStringLiteral("Rupees Eleven Thousand")});
            w.show();
            w.optPrinter->setChecked(true);
            w.cmdOk->click();
            QCOMPARE(pages, 1);
            const QString first = w.lastRunFile();
            QVERIFY(rowsOfRun(first) > 0);

            // Set back to 0, so that the next check sees the second print and not what the first
            // one left.
            pages = 0;
            // Values another window could have set, with a bill that does not exist. A window that
            // took them up at the second Ok would print nothing.
            Globals::intDocId = 2;
            Globals::lngPrnTrnId = 99999;
            w.cmdOk->click();
            QCOMPARE(pages, 1);
            // The blank after the number makes the comparison whole: without it the id 5 would
            // also accept a formula that begins with 57.
            QVERIFY(w.Cr.selectionFormula().startsWith(QStringLiteral("{Sp.SPId} = ") +
                                                       QString::number(sampleBill(2)) + QLatin1Char(' ')));
            // The second run replaced the first one's file.
            QVERIFY(gone(first));
            QVERIFY(rowsOfRun(w.lastRunFile()) > 0);
        }
        // The window is gone, and so are its rows.
        QCOMPARE(temp.entries(), QStringList());

        pages = 0;
        // The id is handed over like that of a real bill, and the absence shows when the window
        // goes to print it. The handler is still set, so a page printed by mistake would be
        // counted.
        RptWIPSales missing(DocHandOver{170, 99999, {}});
        missing.show();
        missing.optPrinter->setChecked(true);
        prompts.expect(QStringLiteral("The document to print was not found."));
        missing.cmdOk->click();
        QCOMPARE(pages, 0);
        // Nothing of this attempt may stay behind, though the window is still open and has not
        // been closed to clean up after itself.
        QVERIFY(missing.lastRunFile().isEmpty());
        QCOMPARE(temp.entries(), QStringList());
    }
};

QTEST_MAIN(TestWip)
#include "tst_wip.moc"
