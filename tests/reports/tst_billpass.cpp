// The bill-passing register: its selection by option, the totals as the
// report takes them, and runs on the sample year with purchase bills written
// for the test, read back from the PDF with pdftotext.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "../invoices/BillPassData.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "platform/ui/DatePicker.h"
#include "reports/Register.h"
#include "reports/RptBillPass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace billpassdata;

using namespace reportstest;

// Drives the real RptBillPass form and judges it by its selection string, its report formulas and
// the text of the PDF it writes. QTest calls init and cleanup around each test function and each
// data row, so every case starts from a fresh program folder with company 1, year 2 open. Tests
// that print set the option and dates on the form and then go through run, which clicks OK and
// hands back the text. Slots ending in _data only supply rows for the slot of the same name.
class TestBillPassRegister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void plainNumbers_data();
    void plainNumbers();
    void selectionByOption_data();
    void selectionByOption();
    void runs_data();
    void runs();
    void longRemarkAndLargeFigures();
    void sampleYearAtPostedNets();
    void refusedDates();
    void registered();

private:
    // Runs the register into a PDF and returns its text ("" when nothing was written).
    QString run(RptBillPass& w, const QString& name);

    // Owns the folder and open company for one case; run writes its PDFs here, so it must outlive
    // every form used in the test.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// The date is fixed before anything is opened, so no later step sees the real one. The SQL goes
// through the open year's connection and changes a sample row, so it has to come after both
// openCompany and addSample.
void TestBillPassRegister::init() {
    testsupport::coreSwitches().fixToday(QDate(2026, 6, 15));
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 2);
    copyDefinitions(*m_folder);
    addSample();
    // Bill date outside April-June, document date inside.
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET DocDate = ? WHERE SPId = ?"),
                            {QDate(2026, 5, 5), 9005});
}

// QTest calls this after a failed case too, so a fixed date or an open folder does not leak into
// the next one.
void TestBillPassRegister::cleanup() {
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
    // No event loop runs between cases, so objects given to deleteLater would linger; this deletes
    // them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TestBillPassRegister::run(RptBillPass& w, const QString& name) {
    const QString out = QDir(m_folder->path()).filePath(name);
    // A PDF left from an earlier run under the same name would make a refused run look successful,
    // so it goes first. Afterwards the file's existence alone tells whether the form printed.
    QFile::remove(out);
    w.optFile->setChecked(true);
    w.txtFileName->setText(out);
    w.cmdOk->click();
    return QFile::exists(out) ? pdfText(out) : QString();
}

void TestBillPassRegister::plainNumbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 200.0 << "200";
    QTest::newRow("decimals") << 231.75 << "231.75";
    // Qt's default number formatting keeps six significant digits and would give 1.23457e+06 here;
    // the formula text needs the full figure without grouping.
    QTest::newRow("no separators") << 1234567.5 << "1234567.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("four places") << 0.0125 << "0.0125";
}

void TestBillPassRegister::plainNumbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(RptBillPass::plainNumber(value), text);
}

// The tail is the only part of the selection that depends on the option. Pending is "not 1" rather
// than "is 2", so any other first character counts as pending; both adds no condition.
void TestBillPassRegister::selectionByOption_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("tail");
    QTest::newRow("passed") << "OptPass"
                            << " And Left({Sp.TermsDelevary},1) = '1'";
    QTest::newRow("pending") << "OptPend"
                             << " And Left({Sp.TermsDelevary},1) <> '1'";
    QTest::newRow("both") << "OptBoth"
                          << "";
}

void TestBillPassRegister::selectionByOption() {
    QFETCH(QString, option);
    QFETCH(QString, tail);
    RptBillPass w;
    // A new form starts on Passed; checked before the row's option is set.
    QVERIFY(w.OptPass->isChecked());
    // The option column holds the button's object name. A name that matches no radio button gives
    // a null pointer and a crash, not a failed check.
    w.findChild<QRadioButton*>(option)->setChecked(true);
    w.DTPFrDt->setDate(QDate(2026, 4, 1));
    w.DTPToDt->setDate(QDate(2027, 3, 31));
    // Compared character for character, including the uneven spaces inside the second date. NewId
    // 1 and OldId 2 are the pair given to openCompany in init.
    QCOMPARE(w.selectionFormula(),
             QStringLiteral(
                 "{Sp.Billdate} >= date( 2026,04,01) and {Sp.Billdate} <= date( 2027,03, 31)  and "
                 "{SP.NewId} = 1 and {SP.OldId} = 2 and {SP.DocId} = 170 and {SP.SPId} = {SPDet.SPId}") +
                 tail);
}

void TestBillPassRegister::runs_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("choice");
    QTest::newRow("passed") << "OptPass" << QStringList{QStringLiteral("B-1")}
                            << QStringList{QStringLiteral("B-2"), QStringLiteral("B-3"),
                                           QStringLiteral("B-4"), QStringLiteral("B-5")}
                            << "1";
    QTest::newRow("pending: mark 2, empty and chapter heads")
        << "OptPend" << QStringList{QStringLiteral("B-2"), QStringLiteral("B-3"), QStringLiteral("B-4")}
        << QStringList{QStringLiteral("B-1"), QStringLiteral("B-5")} << "2";
    // With no status condition to hide them, SO-1 and OLD-1 can be kept out only by the other
    // parts of the selection, so this is the row that tests them.
    QTest::newRow("both") << "OptBoth"
                          << QStringList{QStringLiteral("B-1"), QStringLiteral("B-2"), QStringLiteral("B-3"),
                                         QStringLiteral("B-4")}
                          << QStringList{QStringLiteral("B-5"), QStringLiteral("SO-1"),
                                         QStringLiteral("OLD-1")}
                          << "3";
}

void TestBillPassRegister::runs() {
    QFETCH(QString, option);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, absent);
    QFETCH(QString, choice);
    // Created before the form so that a message raised at any point is counted; the last check
    // expects none.
    testsupport::Prompts prompts;
    RptBillPass w;
    // Bills are picked by option and by the quarter April to June, while the two totals checked
    // below stay the same for all three rows.
    w.findChild<QRadioButton*>(option)->setChecked(true);
    w.DTPFrDt->setDate(QDate(2026, 4, 1));
    w.DTPToDt->setDate(QDate(2026, 6, 30));
    const QString text = run(w, option + QStringLiteral(".pdf"));
    QVERIFY2(!text.isEmpty(), "no PDF written");
    QVERIFY2(text.contains(QStringLiteral("Bill Passing Register From 01/04/2026 to 30/06/2026")),
             qPrintable(text));
    for (const QString& b : listed)
        QVERIFY2(text.contains(b), qPrintable(b + QLatin1Char('\n') + text));
    for (const QString& b : absent)
        QVERIFY2(!text.contains(b), qPrintable(b + QLatin1Char('\n') + text));
    // Every bill once, however many lines it has.
    QCOMPARE(int(text.count(QStringLiteral("GRN/9002"))), listed.contains(QStringLiteral("B-1")) ? 1 : 0);
    // The year's totals whatever the range and option: passed 50.25 + 1.25,
    // pending 200.25 + 30.25 + 1.25 (other kinds and years left out).
    QVERIFY(
        !lineWith(text, {QStringLiteral("Passed bills of the year:"), QStringLiteral("51.50")}).isEmpty());
    QVERIFY(
        !lineWith(text, {QStringLiteral("Pending bills of the year:"), QStringLiteral("231.75")}).isEmpty());
    // The option reaches the report as a quoted digit: 1 passed, 2 pending, 3 both.
    QCOMPARE(w.Cr.formulas(10), QStringLiteral("PassPend = '%1'").arg(choice));
    // The pickers show "dd-MM-yyyy"; the heading writes "dd/MM/yyyy".
    QCOMPARE(w.DTPFrDt->text(), QStringLiteral("01-04-2026"));
    QCOMPARE(w.DTPToDt->text(), QStringLiteral("30-06-2026"));
    QVERIFY(w.Cr.formulas(7).contains(QStringLiteral("01/04/2026 to 30/06/2026")));
    // Each bill with its status in words, its amount and its remark; no code legend.
    const QHash<QString, QStringList> rows{
        {QStringLiteral("B-1"),
         {QStringLiteral("Passed"), QStringLiteral("50.25"), QStringLiteral("checked")}},
        {QStringLiteral("B-2"), {QStringLiteral("Pending"), QStringLiteral("30.25")}},
        {QStringLiteral("B-3"),
         {QStringLiteral("Pending"), QStringLiteral("200.25"), QStringLiteral("Chapter 84")}},
        {QStringLiteral("B-4"),
         {QStringLiteral("Pending"), QStringLiteral("1.25"), QStringLiteral("held for QC")}}};
    // Only listed bills are looked up, so the hash needs no entry for B-5. Asking for all parts on
    // one line ties the status and amount to the right bill, not just to the page.
    for (const QString& b : listed)
        QVERIFY2(!lineWith(text, QStringList{b} + rows.value(b)).isEmpty(),
                 qPrintable(b + QLatin1Char('\n') + text));
    QVERIFY(!text.contains(QLatin1String("Choice")));
    QCOMPARE(prompts.count(), 0);
}

// A remark longer than its column wraps and prints whole; amounts and the
// year's totals print with two decimals and Indian digit groups.
void TestBillPassRegister::longRemarkAndLargeFigures() {
    const QString remark =
        QStringLiteral("Rate difference of 2.5 percent against PO/17 to be recovered from the next "
                       "bill; supplier informed by letter dated 12-05-2026 closing");
    // The leading 1 is the mark that makes the bill passed; the text after it is what should print
    // as the remark.
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = 9002"),
                            {QStringLiteral("1 ") + remark});
    // 1000 x 1234.5 is 1,234,500, and the 0.25 that this update leaves alone makes the expected
    // 12,34,500.25. The other passed 1.25 of the year brings the total to 12,34,501.50.
    Globals::cnYear.execute(QStringLiteral("UPDATE SPDet SET Qty = 1000, Rate = 1234.5 WHERE SPId = 9002"));
    testsupport::Prompts prompts;
    RptBillPass w;
    w.OptBoth->setChecked(true);
    w.DTPFrDt->setDate(QDate(2026, 4, 1));
    w.DTPToDt->setDate(QDate(2026, 6, 30));
    const QString text = run(w, QStringLiteral("long.pdf"));
    // Only the first word of the remark is asked for on the bill's own line, because the rest
    // wraps below it.
    QVERIFY2(!lineWith(text, {QStringLiteral("B-1"), QStringLiteral("Passed"), QStringLiteral("12,34,500.25"),
                              QStringLiteral("Rate")})
                  .isEmpty(),
             qPrintable(text));
    // Every word of the remark, in its order.
    const QString flat = text.simplified();
    // simplified() turns line breaks into single spaces, so wrapping no longer matters. The search
    // starts at the bill's amount and goes on from each word found, so a word that prints only
    // before its predecessor fails.
    qsizetype at = flat.indexOf(QLatin1String("12,34,500.25"));
    for (const QString& word : remark.split(QLatin1Char(' '))) {
        at = flat.indexOf(word, at);
        QVERIFY2(at >= 0, qPrintable(word + QLatin1Char('\n') + text));
    }
    QVERIFY(!lineWith(text, {QStringLiteral("Passed bills of the year:"), QStringLiteral("12,34,501.50")})
                 .isEmpty());
    // The formula carries the plain number; grouping and the second decimal appear only in the
    // printed text.
    QCOMPARE(w.Cr.formulas(8), QStringLiteral("SumPass = 1234501.5"));
}

// The sample year 2025-26: each bill at the net its voucher posted (PI/1
// 24,119.00, not its lines and rounding 20,350.42), the year's pending total
// 35,119.00, and bill and GRN numbers printed whole.
void TestBillPassRegister::sampleYearAtPostedNets() {
    // The bills added in init belong to year 2. Switching to year 1 in the same folder leaves them
    // out, so the pending total is just 24,119 + 11,000 = 35,119 and nothing is passed.
    m_folder->closeCompany();
    m_folder->openCompany(1, 1);
    testsupport::Prompts prompts;
    RptBillPass w;
    w.OptBoth->setChecked(true);
    w.DTPFrDt->setDate(QDate(2025, 4, 1));
    w.DTPToDt->setDate(QDate(2026, 3, 31));
    const QString text = run(w, QStringLiteral("sample.pdf"));
    QVERIFY2(!lineWith(text,
                       {QStringLiteral("03/11/2025"), QStringLiteral("GBH/2025/418"), QStringLiteral("PI/"),
                        QStringLiteral("GBH/DC/412"), QStringLiteral("Pending"), QStringLiteral("24,119.00")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY2(!lineWith(text, {QStringLiteral("11/12/2025"), QStringLiteral("VEW/54"),
                              QStringLiteral("Pending"), QStringLiteral("11,000.00")})
                  .isEmpty(),
             qPrintable(text));
    QVERIFY(!lineWith(text, {QStringLiteral("Pending bills of the year:"), QStringLiteral("35,119.00")})
                 .isEmpty());
    QVERIFY(!lineWith(text, {QStringLiteral("Passed bills of the year:"), QStringLiteral("0.00")}).isEmpty());
    QCOMPARE(w.Cr.formulas(9), QStringLiteral("SumPend = 35119"));
    QCOMPARE(prompts.count(), 0);
}

// From is later than To, so the form must show the message and write nothing. The expected text is
// set before run because the click raises the prompt, and allConsumed proves that it really
// appeared.
void TestBillPassRegister::refusedDates() {
    testsupport::Prompts prompts;
    RptBillPass w;
    w.DTPFrDt->setDate(QDate(2026, 6, 30));
    w.DTPToDt->setDate(QDate(2026, 4, 1));
    prompts.expect(QStringLiteral("From Date Should not be Greater than To Date"));
    QCOMPARE(run(w, QStringLiteral("refused.pdf")), QString());
    QVERIFY(prompts.allConsumed());
}

void TestBillPassRegister::registered() {
    // Emptied first, so the lookup can succeed only through what registerWindows adds.
    WindowRegistry::clear();
    reports::registerWindows();
    // The unique_ptr deletes the window at the end of the test, which is sound only while no
    // parent owns it too; the last check confirms there is none.
    std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("RptBillPass")));
    QVERIFY(qobject_cast<RptBillPass*>(w.get()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Bill Passing Register"));
    QVERIFY(!w->parentWidget());
}

QTEST_MAIN(TestBillPassRegister)
#include "tst_billpass.moc"
