// The report windows on a copy of the sample folder: the chooser's lookups,
// the frame's checks in a window, the master lists, and the order and
// schedule print windows rendered to PDF through the report engine (read
// back with pdftotext), to the printer (through the engine's print
// handler) and to the preview window.
//
// Set REPORTS_PDF_DIR to a folder to keep a copy of each PDF made here, to
// look at the printed pages.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/ChooserData.h"
#include "reports/Register.h"
#include "reports/RptSO.h"
#include "reports/RptSOSch.h"
#include "reports/RptTermMst.h"
#include "reports/RptUnitMst.h"
#include "reports/RptUserMst.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using testsupport::ProgramFolder;
using testsupport::Prompts;
using namespace reports;
using namespace reportstest;

namespace {

// Checks the File choice before filling in the name. The window is only set here and nothing runs
// until the caller clicks Ok, so a test can call this again between two runs to change the target.
void chooseFile(RptFrame& w, const QString& path) {
    w.optFile->setChecked(true);
    w.txtFileName->setText(path);
}

// What an entry window hands a print window. The shared hand-over values
// hold another document, which the window must not print.
DocHandOver handOver(int docId, qint32 id, const QString& words = {}) {
    // Decoy values. If a print window read these globals in place of the DocHandOver it is given,
    // it would look for another document or print "Not This One", and the tests on the printed
    // words would fail. cleanup() sets them back.
    Globals::intDocId = 198;
    Globals::lngPrnTrnId = 9999;
    Globals::strAmtWords = QStringLiteral("Not This One");
    return DocHandOver{docId, id, words};
}

// A window on the frame with dates, a chooser and form A; its run stops
// before the data files, so the test sees the settings made.
class ChooserWindow : public RptFrame {
public:
    // Static because it is called in the constructor's initialiser list, to make the argument for
    // the base class, at a time when no ChooserWindow object exists yet.
    static Layout layoutFor(ChooserKind kind, RunForm form) {
        Layout l;
        l.caption = QStringLiteral("Chooser");
        l.chooser = kind;
        l.form = form;
        return l;
    }
    // The kind and the run form are passed on through the layout alone, so this class adds no
    // checks of its own and the tests exercise those of the frame.
    explicit ChooserWindow(ChooserKind kind, RunForm form = RunForm::A) : RptFrame(layoutFor(kind, form)) {}
    // Counts the Ok clicks that got past the frame's checks. It stays the same when Ok refuses,
    // which is how the tests tell a refusal from a run.
    int runs = 0;

protected:
    // Gives a fixed condition for the frame to build on. With party 32 selected the final formula
    // must be this text followed by " and {ActMst.ActId} = 32"; with "All" it must be this text
    // alone.
    bool BuildSelFormula(QString* f) override {
        *f = QStringLiteral("{SPOrd.NewId} = 1");
        return true;
    }
    // Reached after the checks have passed and the selection formula is built. Returning false
    // ends the run here, so no data file or report definition is needed and w.Cr still holds the
    // formula for the test to read.
    bool setDataFiles() override {
        ++runs;
        return false;
    }
};

// The report formulas put their text between apostrophes, as in RptHdng = 'PURCHASE ORDER'. A name
// that holds one would end such a text early unless the set-up code allows for it, so the tests
// look for this name whole in the printed page.
const QString kApostropheName = QStringLiteral("Sahyadri's Precision Engineering Pvt. Ltd.");

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, once for
// every row of a matching _data slot. Tests build their own Folder, so the rows one of them
// inserts are not meant for the next.
class TestReportsPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts from an empty window registry and a fixed day. 15 June 2026 lies inside the year from
    // 1 April 2026 to 31 March 2027, and the default To date checked below depends on it.
    void init() {
        WindowRegistry::clear();
        testsupport::coreSwitches().fixToday(QDate(2026, 6, 15));
    }
    void cleanup() {
        // The handler set in printerAndScreen() holds references to that test's local variables.
        // It has to go before another test runs, also when the test stopped early at a failed
        // check, and cleanup() runs in that case too.
        report::Engine::clearPrintHandler();
        testsupport::coreSwitches().releaseToday();
        Globals::intDocId = 0;
        Globals::lngPrnTrnId = 0;
        Globals::strAmtWords.clear();
        // Windows closed with deleteLater wait for an event loop, which does not turn between
        // these tests. Sending the deferred deletes here destroys them before the next test
        // begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The column "party" picks which of the two lookups runs, "typed" is the text as a user would
    // enter it, and "id" is the expected answer, with 0 for not found.
    void chooserLookups_data() {
        QTest::addColumn<bool>("party");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("id");
        QTest::newRow("party as listed") << true << QStringLiteral("DECCAN STEEL TRADERS") << qint64(31);
        // Blanks at the ends and the case of the letters must not matter: this text has to give
        // the same id 31 as the row before it.
        QTest::newRow("party in small letters with blanks")
            << true << QStringLiteral("  deccan steel traders ") << qint64(31);
        // The lookup is wider than the list. chooserLists() checks that SALES ACCOUNT is not
        // offered in the combo, yet typing its name must still find id 2.
        QTest::newRow("party of any group") << true << QStringLiteral("Sales Account") << qint64(2);
        // The account is inserted by the test body as "D'SOUZA & SONS" with id 90, so the row
        // checks an apostrophe and small letters together.
        QTest::newRow("party with an apostrophe") << true << QStringLiteral("d'souza & sons") << qint64(90);
        QTest::newRow("party unknown") << true << QStringLiteral("NOBODY LTD") << qint64(0);
        // The typed text has to be compared as a plain value. Were it pasted into the WHERE clause
        // between quotes, the part after "or" would hold for every row and some account's id would
        // come back in place of 0.
        QTest::newRow("party quote trick") << true << QStringLiteral("x' or '1'='1") << qint64(0);
        QTest::newRow("party empty") << true << QStringLiteral("   ") << qint64(0);
        QTest::newRow("product mixed case") << false << QStringLiteral("Ball Bearing 6205 zz ") << qint64(9);
        // The test body stores this product under NewId 2 while the lookup asks for company 1. The
        // name does exist, so a result of 0 shows that the company is part of the search.
        QTest::newRow("product of another company") << false << QStringLiteral("OTHER CO PART") << qint64(0);
        // These words begin the name of the product with id 9. Expecting 0 means the whole name
        // has to match, not just its start.
        QTest::newRow("product unknown") << false << QStringLiteral("BALL BEARING") << qint64(0);
    }
    void chooserLookups() {
        QFETCH(bool, party);
        QFETCH(QString, typed);
        QFETCH(qint64, id);
        Folder f;
        // Runs for every data row, also those that do not need it, because each row gets a fresh
        // Folder. Id 90 is the one the apostrophe row expects.
        Globals::cnMaster.execute(
            QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) VALUES (90, 1, ?, 4)"),
            {QStringLiteral("D'SOUZA & SONS")});
        // Same table as the products of company 1 but with NewId 2; without this row the "product
        // of another company" case would be no different from an unknown name.
        Globals::cnMaster.execute(
            QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName) VALUES (900, 2, ?)"),
            {QStringLiteral("OTHER CO PART")});
        // Both lookups get company 1, the NewId that the account above is stored under and the
        // product above is not.
        const qint64 found =
            party ? findPartyId(Globals::cnMaster, 1, typed) : findProductId(Globals::cnMaster, 1, typed);
        QCOMPARE(found, id);
    }

    void chooserLists() {
        Folder f;
        QStringList parties;
        for (const NamedId& n : partyList(Globals::cnMaster, 1))
            parties << n.name;
        QVERIFY(parties.contains(QLatin1String("DECCAN STEEL TRADERS")));
        QVERIFY(parties.contains(QLatin1String("CASH")));                       // group type CASH
        QVERIFY(parties.contains(QLatin1String("TDS")));                        // group type LIAB
        QVERIFY(!parties.contains(QLatin1String("SALES ACCOUNT")));             // SALE
        QVERIFY(!parties.contains(QLatin1String("MAHALAXMI AGRO EQUIPMENTS"))); // CUST
        // Sorting a copy and comparing it with the original checks the order of the whole list.
        // QStringList::sort() is case sensitive here, so the list must follow that same order.
        QStringList sorted = parties;
        sorted.sort();
        QCOMPARE(parties, sorted);
        const QList<NamedId> products = productList(Globals::cnMaster, 1);
        // The number and the first name come from the sample folder. A product added to the sample
        // for company 1 changes them, and this test has to follow.
        QCOMPARE(products.size(), 27);
        QCOMPARE(products.first().name, QStringLiteral("ALLEN CAP SCREW M8 X 25 GR 12.9"));
    }

    void chooserInTheWindow() {
        Folder f;
        ChooserWindow w(ChooserKind::Party);
        w.show();
        // The combo is filled although "All" is chosen and the combo is disabled, so choosing
        // "Selected" has the names at hand at once.
        QVERIFY(w.CmbSelected->count() > 5);
        QVERIFY(!w.CmbSelected->isEnabled());
        QVERIFY(w.OptAll->isChecked());

        // "Selected" with an empty combo: the check says nothing, Ok refuses.
        w.OptSelected->click();
        QVERIFY(w.CmbSelected->isEnabled());
        ui::Validation* v = ui::Validation::of(&w);
        {
            Prompts prompts;
            // validate() returning true means the focus may leave the field. An empty combo passes
            // here without a message, which leaves Ok as the place where a missing choice is
            // stopped.
            QVERIFY(v->validate(w.CmbSelected));
            QCOMPARE(ui::tag(w.CmbSelected), QString());
            // The message is expected from the click and not from the validate() call above it,
            // since it is announced after that call.
            prompts.expect(QStringLiteral("Please Select the Party."));
            w.cmdOk->click();
            QCOMPARE(prompts.shown().last().title, QStringLiteral("Validation Message"));
        }
        // Neither the check nor the refused Ok may have reached the data files.
        QCOMPARE(w.runs, 0);

        // A name not in the master keeps the focus; a name in another case is accepted.
        {
            Prompts prompts;
            prompts.expect(QStringLiteral("Party Name does not found"));
            w.CmbSelected->setEditText(QStringLiteral("No Such Party"));
            QVERIFY(!v->validate(w.CmbSelected));
            // A refused name must not leave an id behind. Otherwise a later Ok could select by a
            // party that the combo no longer shows.
            QCOMPARE(w.chosenId(), qint64(0));
            // A leading blank and small letters, as a user might type them; the lookup still gives
            // id 32.
            w.CmbSelected->setEditText(QStringLiteral(" godavari bearing house"));
            QVERIFY(v->validate(w.CmbSelected));
            QCOMPARE(w.chosenId(), qint64(32));
        }
        w.cmdOk->click();
        QCOMPARE(w.runs, 1);
        // The window's own condition comes first and the chooser's is joined to it with "and",
        // using the id found above and not the typed name.
        QCOMPARE(w.Cr.selectionFormula(), QStringLiteral("{SPOrd.NewId} = 1 and {ActMst.ActId} = 32"));

        // The combo takes no apostrophe.
        {
            w.activateWindow();
            // Keyboard focus needs an active window, so the test waits for the activation before
            // it sets the focus and types.
            QVERIFY(QTest::qWaitForWindowActive(&w));
            ui::DropSuspender quiet(w.CmbSelected);
            w.CmbSelected->setFocus();
            w.CmbSelected->setEditText(QString());
            // Real key events are sent because the apostrophe is dropped while typing. Of the
            // seven characters of "d'souza", six arrive. Text put in by setEditText would not go
            // through the keyboard at all.
            QTest::keyClicks(w.CmbSelected, QStringLiteral("d'souza"));
            QCOMPARE(w.CmbSelected->currentText(), QStringLiteral("dsouza"));
            // Puts back the name of party 32 after the typing trial, as the steps below still
            // count on that party being the chosen one.
            w.CmbSelected->setEditText(QStringLiteral("GODAVARI BEARING HOUSE"));
        }

        // "All" disables the combo but keeps its name and tag; the run uses the All formula.
        w.OptAll->click();
        QVERIFY(!w.CmbSelected->isEnabled());
        // The id remains known while "All" is on, so the check on the formula further down is a
        // real one: party 32 is still there and must nevertheless be left out.
        QCOMPARE(w.chosenId(), qint64(32));
        w.cmdOk->click();
        QCOMPARE(w.runs, 2);
        QCOMPARE(w.Cr.selectionFormula(), QStringLiteral("{SPOrd.NewId} = 1"));
    }

    void datesAndRunChecksInTheWindow() {
        Folder f;
        ChooserWindow w(ChooserKind::Product);
        w.show();
        w.activateWindow();
        // The check on the focus widget below needs this, since Qt reports no focus widget while
        // none of the program's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The From date starts at the first day of the financial year, whatever today is within
        // that year.
        QCOMPARE(w.DTPFrDt->date(), QDate(2026, 4, 1));
        QCOMPARE(w.DTPToDt->date(), QDate(2026, 6, 15)); // today, inside the year

        ui::Validation* v = ui::Validation::of(&w);
        {
            Prompts prompts;
            prompts.expect(QStringLiteral(
                "Date is ealier than the selected financial year. 01-04-2026 will be assigned."));
            // 1 February 2026 is two months before the year begins. The check replaces it with 1
            // April 2026 after the message.
            w.DTPFrDt->setDate(QDate(2026, 2, 1));
            QVERIFY(v->validate(w.DTPFrDt)); // the focus always moves on
            QCOMPARE(w.DTPFrDt->date(), QDate(2026, 4, 1));
        }
        {
            Prompts prompts;
            prompts.expect(QStringLiteral("From Date Should not be Greater than To Date"));
            // 1 July 2026 is inside the year but later than the To date of 15 June 2026, so it is
            // the order of the two dates that Ok refuses here and not their range.
            w.DTPFrDt->setDate(QDate(2026, 7, 1));
            w.cmdOk->click();
            QCOMPARE(prompts.shown().last().title, ui::applicationTitle());
            QCOMPARE(prompts.shown().last().flags, int(ui::mb::OKOnly));
        }
        {
            // A date set past the pickers' checks is still refused at Ok.
            Prompts prompts;
            prompts.expect(QStringLiteral("Out of financial year."));
            // The From date goes back to a good value first, so that the To date is the one thing
            // wrong: 1 May 2027 is after the year's last day, 31 March 2027. The focus must then
            // land on the To picker.
            w.DTPFrDt->setDate(QDate(2026, 4, 1));
            w.DTPToDt->setDate(QDate(2027, 5, 1));
            w.cmdOk->click();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DTPToDt));
        }
        QCOMPARE(w.runs, 0);
        // From and To are now both 1 April 2026. Equal dates must pass, so the order check may
        // refuse a From date that is later than To but not one that is the same.
        w.DTPToDt->setDate(QDate(2026, 4, 1)); // a one-day range
        w.cmdOk->click();
        QCOMPARE(w.runs, 1);
    }

    // The sample's orders printed to a file with the purchase-order format:
    // letterhead (a company name with an apostrophe prints as it is), vendor,
    // lines, totals, charges, net, words, terms and extra fields.
    void orderToPdf_data() {
        // "net" is the amount in plain digits, from which the test makes the words. Each entry of
        // "rows" is a set of texts looked for together on a printed line, and "absent" holds texts
        // that belong to another order.
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("absent");
        // The amounts follow from each other: 500 x 68.50 + 500 x 69.00 = 68,750.00; excise of
        // 12.5% is 8,593.75 and the cess is 2% of that, 171.875, printed as 171.88. These add up
        // to 77,515.63; VAT of 5% is 3,875.78, giving 81,391.41, and the round off of -0.41 leaves
        // 81,391.00.
        QTest::newRow("PO/1")
            << qint32(2) << QStringLiteral("81391")
            << QList<QStringList>{{QStringLiteral("PO/1")},
                                  {QStringLiteral("DECCAN STEEL TRADERS")},
                                  {QStringLiteral("Shed No. 14, J Block, MIDC Bhosari")},
                                  {QStringLiteral("Pune - 411026")},
                                  {QStringLiteral("10-04-2026")},
                                  {QStringLiteral("1"), QStringLiteral("EN8 BRIGHT BAR 32 MM DIA"),
                                   QStringLiteral("72155090"), QStringLiteral("500"), QStringLiteral("Kgs"),
                                   QStringLiteral("68.50"), QStringLiteral("34,250.00")},
                                  {QStringLiteral("2"), QStringLiteral("EN8 BRIGHT BAR 50 MM DIA"),
                                   QStringLiteral("72155090"), QStringLiteral("500"), QStringLiteral("Kgs"),
                                   QStringLiteral("69.00"), QStringLiteral("34,500.00")},
                                  {QStringLiteral("Total"), QStringLiteral("68,750.00")},
                                  {QStringLiteral("Excise Duty @ 12.50%"), QStringLiteral("8,593.75")},
                                  {QStringLiteral("Education Cess @ 2.00%"), QStringLiteral("171.88")},
                                  {QStringLiteral("Sub Total"), QStringLiteral("77,515.63")},
                                  {QStringLiteral("VAT @ 5.00%"), QStringLiteral("3,875.78")},
                                  {QStringLiteral("Round Off"), QStringLiteral("-0.41")},
                                  {QStringLiteral("NET AMOUNT"), QStringLiteral("₹ 81,391.00")},
                                  {QStringLiteral("PAYMENT"),
                                   QStringLiteral("30 days from receipt of material")},
                                  {QStringLiteral("TEST CERTIFICATE"),
                                   QStringLiteral("Mill test certificate with every lot")},
                                  {QStringLiteral("Indent Ref No."), QStringLiteral("IND/26/014")},
                                  {QStringLiteral("Against requisition BR/1.")},
                                  {QStringLiteral("Page 1 of 1")}}
            << QStringList{QStringLiteral("PO/2"), QStringLiteral("GODAVARI"), QStringLiteral("Packing")};
        QTest::newRow("PO/2")
            << qint32(3) << QStringLiteral("154217")
            << QList<QStringList>{{QStringLiteral("GODAVARI BEARING HOUSE")},
                                  {QStringLiteral("3"), QStringLiteral("SPHERICAL ROLLER"),
                                   QStringLiteral("84825000"), QStringLiteral("20"), QStringLiteral("Nos"),
                                   QStringLiteral("2,650.00"), QStringLiteral("53,000.00"),
                                   QStringLiteral("2,650.00"), QStringLiteral("50,350.00")},
                                  {QStringLiteral("BEARING 22210 EK")},
                                  {QStringLiteral("Make as per approved list")},
                                  {QStringLiteral("Total"), QStringLiteral("1,20,350.00")},
                                  {QStringLiteral("Packing & Forwarding @ 1.00%"),
                                   QStringLiteral("1,230.00")},
                                  {QStringLiteral("Sub Total"), QStringLiteral("1,21,580.00")},
                                  {QStringLiteral("Excise Duty @ 12.50%"), QStringLiteral("15,197.50")},
                                  {QStringLiteral("Sub Total"), QStringLiteral("1,37,081.45")},
                                  {QStringLiteral("VAT @ 12.50%"), QStringLiteral("17,135.18")},
                                  {QStringLiteral("Round Off"), QStringLiteral("0.37")},
                                  {QStringLiteral("NET AMOUNT"), QStringLiteral("₹ 1,54,217.00")},
                                  {QStringLiteral("WARRANTY"),
                                   QStringLiteral("12 months from date of supply")},
                                  {QStringLiteral("Advance %"), QStringLiteral("10")}}
            << QStringList{QStringLiteral("DECCAN"), QStringLiteral("Mill test certificate")};
    }
    void orderToPdf() {
        QFETCH(qint32, id);
        QFETCH(QString, net);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, absent);
        Folder f;
        Globals::strCompName = kApostropheName;
        // The words are made here and handed to the window, as the window prints the words it is
        // given. The net text must be one that Currency can parse, because the result is
        // dereferenced straight away.
        const QString words =
            mdlTextPrint::GetAmtInWords(*Currency::fromString(net), mdlTextPrint::ModeIndian);
        RptSO w(handOver(2, id, words));
        w.show();
        const QString out = f.out(QStringLiteral("order-%1.pdf").arg(id));
        chooseFile(w, out);
        {
            // Lives just for the click. With nothing expected, a message box during this run
            // counts against the test.
            Prompts prompts; // no box at all
            w.cmdOk->click();
        }
        // Checked before the renderer is used below: without a run there is no renderer to ask for
        // a page count, and lastError() tells why.
        QVERIFY2(QFile::exists(out), qPrintable(w.Cr.lastError()));
        QCOMPARE(w.Cr.lastRenderer()->pageCount(), 1);
        const QString text = pdfText(out);
        QVERIFY2(text.contains(kApostropheName), qPrintable(text));
        QVERIFY(!lineWith(text, {QStringLiteral("Plot No. A-42, MIDC Ambad")}).isEmpty());
        QVERIFY(!lineWith(text, {QStringLiteral("Nashik - 422010, Maharashtra")}).isEmpty());
        QVERIFY(!lineWith(text,
                          {QStringLiteral("CST No.: 27650543210C"), QStringLiteral("VAT TIN: 27650543210V")})
                     .isEmpty());
        QVERIFY(text.contains(QLatin1String("PURCHASE ORDER")));
        QVERIFY(text.contains(QStringLiteral("For ") + kApostropheName));
        QVERIFY(text.contains(QLatin1String("Authorised Signatory")));
        for (const QStringList& row : rows)
            QVERIFY2(!lineWith(text, row).isEmpty(),
                     qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        // A text of the other order on this page would mean that the records were not limited to
        // the id handed over.
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
        // The words of the net amount, upper-cased, with " ONLY".
        const QString riw = (words.toUpper() + QStringLiteral(" ONLY")).simplified();
        // The words may wrap over two printed lines. simplified() turns line breaks and runs of
        // blanks into single blanks on both sides, so the sentence is found wherever it was
        // broken.
        QVERIFY2(text.simplified().contains(riw), qPrintable(riw + QStringLiteral("\n") + text));
    }

    // A long order runs over pages: the column headings stand at the top of
    // each page, the letterhead only on the first, the totals on the last.
    void longOrderRunsOverPages() {
        Folder f;
        // One transaction around the 70 inserts. The commit has to come before the window runs, so
        // that the report finds the rows as stored data.
        db::Transaction t(Globals::cnYear);
        for (int i = 0; i < 70; ++i)
            Globals::cnYear.execute(
                QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, "
                               "Disc1Val, STax1Val) VALUES (?, 2, ?, 13, 10, 1, 9.9, 0, 0)"),
                {100 + i, 3 + i});
        t.commit();
        RptSO w(handOver(2, 2, QStringLiteral("Many Rupees")));
        w.show();
        const QString out = f.out(QStringLiteral("long.pdf"));
        chooseFile(w, out);
        w.cmdOk->click();
        // A run that failed leaves no renderer. Taking 0 pages then makes the next check fail
        // cleanly in place of following a null pointer.
        const int count = w.Cr.lastRenderer() ? w.Cr.lastRenderer()->pageCount() : 0;
        QVERIFY(count >= 2);
        // pdftotext puts a form feed after each page. Splitting there gives one text per page, and
        // skipping empty parts drops the nothing that follows the last one.
        const QStringList pages = pdfText(out).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), count);
        int netPage = -1;
        for (int p = 0; p < count; ++p) {
            // Every page with lines on it heads them with the column headings.
            if (pages[p].contains(QLatin1String("HEX BOLT")))
                QVERIFY2(!lineWith(pages[p], {QStringLiteral("Sr."), QStringLiteral("Description"),
                                              QStringLiteral("Amount")})
                              .isEmpty(),
                         qPrintable(QStringLiteral("page %1 has no headings").arg(p + 1)));
            // The total stands on every page, the first included, so the number of pages must be
            // known before the footers are written.
            QVERIFY(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(count)));
            // Compares two truth values: the heading has to be there on the first page and has to
            // be missing from each later one.
            QCOMPARE(pages[p].contains(QLatin1String("PURCHASE ORDER")), p == 0);
            if (pages[p].contains(QLatin1String("NET AMOUNT"))) {
                // Still -1 when the net amount is met for the first time. A second page with it
                // would fail here, so the totals are printed once.
                QCOMPARE(netPage, -1);
                netPage = p;
            }
        }
        // Greater than 0 and not just found: the totals must have moved off the first page along
        // with the end of the lines.
        QVERIFY(netPage > 0);
        // 68,750 + 70 x 99 = 75,680, after the last line.
        QVERIFY(!lineWith(pages[netPage], {QStringLiteral("72"), QStringLiteral("HEX BOLT M12 X 50 GR 8.8"),
                                           QStringLiteral("99.00")})
                     .isEmpty());
        QVERIFY(!lineWith(pages[netPage], {QStringLiteral("Total"), QStringLiteral("75,680.00")}).isEmpty());
        // The signature is looked for on the last page and not on netPage, since the part after
        // the totals may run on to a further page.
        QVERIFY(pages.last().contains(QLatin1String("Authorised Signatory")));
    }

    void requisitionPrintsWithItsOwnFormat() {
        Folder f;
        // Kind 5 with id 1 is the requisition BR/1. Its words are made from 155600, the same
        // amount that must be printed below as 1,55,600.00.
        RptSO w(handOver(5, 1, mdlTextPrint::GetAmtInWords(Currency(155600), mdlTextPrint::ModeIndian)));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Buying Requisition Report"));
        const QString out = f.out(QStringLiteral("br1.pdf"));
        chooseFile(w, out);
        w.cmdOk->click();
        const QString text = pdfText(out);
        QVERIFY2(text.contains(QLatin1String("BUYING REQUISITION")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("PURCHASE ORDER")));
        QVERIFY(!lineWith(text, {QStringLiteral("BR/1")}).isEmpty());
        // The product, quantity, rate and amount must stand on one line, and they agree: 1200 x
        // 58.00 = 69,600.00.
        QVERIFY(!lineWith(text, {QStringLiteral("MS PLATE 10 MM IS 2062"), QStringLiteral("1200"),
                                 QStringLiteral("58.00"), QStringLiteral("69,600.00")})
                     .isEmpty());
        QVERIFY(!lineWith(text, {QStringLiteral("NET AMOUNT"), QStringLiteral("1,55,600.00")}).isEmpty());
        QVERIFY(!lineWith(text, {QStringLiteral("Department"), QStringLiteral("PRODUCTION")}).isEmpty());
        QVERIFY(
            !lineWith(text, {QStringLiteral("DELIVERY"), QStringLiteral("Required at raw material stores")})
                 .isEmpty());
    }

    // A kind without a heading of its own keeps the definition's heading; a
    // cancelled order prints as a live one.
    void headingByKind() {
        Folder f;
        // Gives kind 6 the purchase order's definition file. Without a row in this table a kind
        // has no print format and the run would stop with "Please set Report File".
        Globals::cnFormDef.execute(
            QStringLiteral("INSERT INTO PrnFrmt (PrnFrmtId, NewId, OldId, DocId, ERPDocType, FrmtName) "
                           "VALUES (50, 1, 1, 6, '2', 'rptPO.rpt')"));
        for (int kind : {2, 6}) {
            RptSO w(handOver(kind, 2, QStringLiteral("Ten Rupees")));
            // Kind 2 is marked cancelled and kind 6 is not. Both go through the same checks on the
            // printed text below, so the mark may not change them.
            w.setProperty("intCanceled", kind == 6 ? 0 : 1);
            w.show();
            const QString out = f.out(QStringLiteral("kind%1.pdf").arg(kind));
            chooseFile(w, out);
            w.cmdOk->click();
            w.Cr.setSubreportToChange(QString()); // read the main report's settings
            // For kind 2 the window sets the heading formula. For kind 6 it sets none, and the
            // "PURCHASE ORDER" found in the PDF further down then comes from the definition file
            // itself.
            QCOMPARE(w.Cr.formulas(8), kind == 2 ? QStringLiteral("RptHdng = 'PURCHASE ORDER'") : QString());
            // The words are upper-cased and get " ONLY" before they are set as a formula, so the
            // text handed over should not carry that ending already.
            QCOMPARE(w.Cr.formulas(12), QStringLiteral("RIW = 'TEN RUPEES ONLY'"));
            const QString text = pdfText(out);
            QVERIFY2(text.contains(QLatin1String("PURCHASE ORDER")), qPrintable(text));
            QVERIFY(text.contains(QLatin1String("PO/1")));
        }
    }

    // Every set-up step that fails stops the run: nothing is written and the
    // engine never runs.
    void failedSetUpRunsNothing_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("typed"); // file name; "@" the test folder
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // PrnFrmt has no usable row for kind 7, so the run stops before any file is opened,
        // although the id and the file name are good.
        QTest::newRow("no print format for the kind")
            << 7 << qint32(2) << QStringLiteral("@/x.pdf") << QStringLiteral("Please set Report File")
            << QStringLiteral("Validation Message");
        // The test body points kind 1 at a file that is not there. The message names that file
        // and, unlike in the other rows, its title is the window's own caption.
        QTest::newRow("format file missing")
            << 1 << qint32(2) << QStringLiteral("@/x.pdf") << QStringLiteral("rptGone.rpt")
            << QStringLiteral("Sales Order Report");
        // The test body sets this format to '../rptBR.rpt'. A name that leads out of the report
        // folder is treated as if no format were set, with the same message as for kind 7.
        QTest::newRow("format name with a folder")
            << 5 << qint32(1) << QStringLiteral("@/x.pdf") << QStringLiteral("Please set Report File")
            << QStringLiteral("Validation Message");
        // No order has id 999, so the format is found but there is no document to go with it.
        QTest::newRow("document of another year")
            << 2 << qint32(999) << QStringLiteral("@/x.pdf")
            << QStringLiteral("The document to print was not found.") << QStringLiteral("Validation Message");
        // Two blanks count as an empty name. The title of the file name messages is written with a
        // small "m", unlike "Validation Message" above, and the comparison is exact.
        QTest::newRow("empty file name")
            << 2 << qint32(2) << QStringLiteral("  ") << QStringLiteral("Please enter correct file name.")
            << QStringLiteral("Validation message");
        QTest::newRow("folder missing") << 2 << qint32(2) << QStringLiteral("@/nowhere/x.pdf")
                                        << QStringLiteral("does not exist. Please enter correct file name.")
                                        << QStringLiteral("Validation message");
    }
    void failedSetUpRunsNothing() {
        QFETCH(int, docId);
        QFETCH(qint32, id);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, title);
        Folder f;
        // Both changes are made for every row, but they touch just kinds 5 and 1, so the rows for
        // kinds 2 and 7 are not affected.
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrnFrmt SET FrmtName = '../rptBR.rpt' WHERE DocId = 5"));
        Globals::cnFormDef.execute(
            QStringLiteral("UPDATE PrnFrmt SET FrmtName = 'rptGone.rpt' WHERE DocId = 1"));
        RptSO w(handOver(docId, id, QStringLiteral("Ten Rupees")));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Replaces the "@" in this run's own copy of the text. The folder's path is not known yet
        // when the data rows are made.
        chooseFile(w, typed.replace(QLatin1Char('@'), f.folder.path()));
        {
            Prompts prompts;
            prompts.expect(message);
            w.cmdOk->click();
            QCOMPARE(prompts.shown().last().title, title);
        }
        // No renderer means that the stop came before the engine laid out a page, not merely
        // before the file was written.
        QVERIFY(!w.Cr.lastRenderer());
        QVERIFY(!QFile::exists(f.out(QStringLiteral("x.pdf"))));
        // A wrong file name brings the user back to its box. For the other messages the focus is
        // not checked.
        if (message.contains(QLatin1String("file name")))
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.txtFileName));
    }

    void bareFileNameGoesToTheDocumentsFolder() {
        Folder f;
        const QString docs = defaultOutputFolder();
        RptSO w(handOver(2, 2, QStringLiteral("Ten Rupees")));
        w.show();
        // The process id keeps the name apart from files of other runs going on at the same time,
        // since this file does not go to the test's own folder.
        const QString name = QStringLiteral("po-bare-%1").arg(QCoreApplication::applicationPid());
        chooseFile(w, name);
        w.cmdOk->click();
        // The name was typed without an extension; the window has to add both the folder and
        // ".pdf".
        const QString written = QDir(docs).filePath(name + QStringLiteral(".pdf"));
        QVERIFY2(QFile::exists(written), qPrintable(written));
        QCOMPARE(w.txtFileName->text(), QDir::toNativeSeparators(written)); // the box shows where it went
        // Removed by the test itself, because the file is not in the temporary folder that belongs
        // to it.
        QFile::remove(written);
    }

    // Printer: the engine hands the pages to the print handler (the named
    // queue or the system's default); Screen opens the preview maximised.
    // Each Ok makes every setting anew.
    void printerAndScreen() {
        Folder f;
        const DocHandOver order = handOver(2, 3, QStringLiteral("One Rupee"));
        // A start value that no queue has. An empty string is the expected result for the default
        // queue, so starting with an empty one would hide that the handler was not called.
        QString queue = QStringLiteral("<none>");
        QString printed;
        // Stands in for a printer by sending the pages through QPrinter into a PDF, so that their
        // text can be read back. It takes the local variables by reference and thus must not be
        // called after this test.
        report::Engine::setPrintHandler(
            [&](const report::Renderer& doc, const QString& printerName, QString* error) {
                queue = printerName;
                const QString out = f.out(QStringLiteral("printed.pdf"));
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(out);
                // The page set-up has to be on the printer before print() starts painting on it; a
                // change of paper made later would not apply to the page already begun.
                doc.setUpPrinter(printer);
                const bool ok = doc.print(printer, error);
                printed = pdfText(out);
                return ok;
            });
        RptSO w(order);
        w.show();
        // A file run comes first so that the printer and screen runs after it show that nothing of
        // its settings is carried over.
        chooseFile(w, f.out(QStringLiteral("first.pdf")));
        w.cmdOk->click();
        QVERIFY(QFile::exists(f.out(QStringLiteral("first.pdf"))));

        w.optPrinter->click();
        QVERIFY(!w.txtFileName->isEnabled());
        w.cmdOk->click();
        QCOMPARE(queue, QString()); // the system's default queue
        // Document 3 is PO/2, so its net amount in the handler's output shows that the same order
        // was sent to the printer and not just an empty job.
        QVERIFY2(!lineWith(printed, {QStringLiteral("NET AMOUNT"), QStringLiteral("1,54,217.00")}).isEmpty(),
                 qPrintable(printed));

        // A printer that refuses the job: its reason is shown, the window stays.
        report::Engine::setPrintHandler([](const report::Renderer&, const QString&, QString* error) {
            *error = QStringLiteral("The printer is out of paper.");
            return false;
        });
        {
            Prompts prompts;
            prompts.expect(QStringLiteral("The printer is out of paper."));
            w.cmdOk->click();
        }
        QVERIFY(w.isVisible());

        w.optScreen->click();
        w.cmdOk->click();
        // A QPointer turns null when the window is destroyed, so the checks below cannot touch a
        // preview that is gone.
        QPointer<report::PreviewWindow> preview = w.Cr.previewWindow();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        // The window state is a set of flags, so the maximised bit is tested alone; an active
        // window would have another bit set as well.
        QVERIFY(preview->windowState() & Qt::WindowMaximized);
        QCOMPARE(w.Cr.destination(), int(report::Engine::ToWindow));
        preview->close();
    }

    void scheduleToPdf() {
        Folder f;
        db::Connection& y = Globals::cnYear;
        // Schedule 1 carries the number 7 and belongs to order 3, PO/2. Its period from 1 May to
        // 30 June 2026 takes in all the delivery rows added below.
        y.execute(QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId, SchDate, "
                                 "SchFrDt, SchToDt, SchRmk) "
                                 "VALUES (1, '', 7, 3, 2, '2026-04-20', '2026-05-01', '2026-06-30', ?)"),
                  {QStringLiteral("Deliver at stores gate 2")});
        // The type is stored as a code: '2' must be printed as "Monthly" and '1' as "Annual".
        y.execute(QStringLiteral(
            "INSERT INTO SPOrdSchD (SPOrdSchDId, SPOrdSchId, SrNo, DetPrdId, SchType, PrdQty, PrdRate) "
            "VALUES (1, 1, 1, 9, '2', 200, 145), (2, 1, 2, 10, '1', 100, 410)"));
        // June is stored before May on purpose of the order check below: rows printed by id would
        // come out the wrong way round. The quantities add up to those of their lines, 80 + 120 =
        // 200 for the first and 100 for the second.
        y.execute(QStringLiteral("INSERT INTO PrdSch (PrdSchId, SPOrdSchDId, SPOrdSchId, SchPrdId, SchMonth, "
                                 "SchFrDt, SchToDt, SchQty) "
                                 "VALUES (1, 1, 1, 9, 6, '2026-06-01', '2026-06-30', 80), "
                                 "(2, 1, 1, 9, 5, '2026-05-01', '2026-05-31', 120), "
                                 "(3, 2, 1, 10, 5, '2026-05-10', '2026-05-20', 100)"));
        Globals::strCompName = kApostropheName;
        // Here the id handed over is that of the schedule, 1, and not of the order, which is 3.
        RptSOSch w(handOver(2, 1));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Purchase Order Schedule Report"));
        const QString out = f.out(QStringLiteral("schedule.pdf"));
        chooseFile(w, out);
        {
            Prompts prompts;
            w.cmdOk->click();
        }
        QCOMPARE(w.Cr.formulas(8), QStringLiteral("RptHdng = 'PURCHASE ORDER SCHEDULE'"));
        const QString text = pdfText(out);
        QVERIFY2(text.contains(kApostropheName), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("PURCHASE ORDER SCHEDULE")));
        // Each entry is looked for on one line of the text. The quantities are in the rows of the
        // lines and again in those of the months, which also shows that every month has its own
        // dates.
        const QList<QStringList> rows{
            {QStringLiteral("GODAVARI BEARING HOUSE")},
            {QStringLiteral("Schedule No."), QStringLiteral("7")},
            {QStringLiteral("Order No."), QStringLiteral("PO/2")},
            {QStringLiteral("Period"), QStringLiteral("01-05-2026"), QStringLiteral("to"),
             QStringLiteral("30-06-2026")},
            {QStringLiteral("1"), QStringLiteral("BALL BEARING 6205 ZZ"), QStringLiteral("Monthly"),
             QStringLiteral("Nos"), QStringLiteral("200")},
            {QStringLiteral("May 2026"), QStringLiteral("01-05-2026"), QStringLiteral("31-05-2026"),
             QStringLiteral("120")},
            {QStringLiteral("June 2026"), QStringLiteral("01-06-2026"), QStringLiteral("30-06-2026"),
             QStringLiteral("80")},
            {QStringLiteral("2"), QStringLiteral("BALL BEARING 6308 2RS"), QStringLiteral("Annual"),
             QStringLiteral("Nos"), QStringLiteral("100")},
            {QStringLiteral("May 2026"), QStringLiteral("10-05-2026"), QStringLiteral("20-05-2026"),
             QStringLiteral("100")},
            {QStringLiteral("Deliver at stores gate 2")}};
        for (const QStringList& row : rows)
            QVERIFY2(!lineWith(text, row).isEmpty(),
                     qPrintable(row.join(QStringLiteral(" | ")) + QStringLiteral("\n") + text));
        // The months of a line in date order, the lines in their order.
        QVERIFY(text.indexOf(QLatin1String("May 2026")) < text.indexOf(QLatin1String("June 2026")));
        // "June 2026" occurs under the first line alone and 6308 is the product of the second, so
        // the first line's months must all be printed before the second line starts.
        QVERIFY(text.indexOf(QLatin1String("June 2026")) < text.indexOf(QLatin1String("6308")));
        // A schedule shows quantities and dates, without the totals block of the order.
        QVERIFY(!text.contains(QLatin1String("NET AMOUNT")));

        // Only the two order kinds have a schedule format.
        RptSOSch other(handOver(5, 1));
        other.show();
        chooseFile(other, out);
        Prompts prompts;
        prompts.expect(QStringLiteral("Please set Report File"));
        // The file from the first run is still there under this name. It has to go before the
        // click, or the check after it would find the old one.
        QFile::remove(out);
        other.cmdOk->click();
        QVERIFY(!QFile::exists(out));
    }

    void masterLists_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption"); // as the opener sets it; empty keeps the designed one
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("count");
        QTest::newRow("terms") << QStringLiteral("RptTermMst") << QString()
                               << QStringList{QStringLiteral("Term Master Report"), QStringLiteral("PAYMENT"),
                                              QStringLiteral("PACKING & FORWARDING"),
                                              QStringLiteral("VALIDITY")}
                               << QStringLiteral("12");
        QTest::newRow("units") << QStringLiteral("RptUnitMst") << QString()
                               << QStringList{QStringLiteral("Unit Master Report"), QStringLiteral("Kgs"),
                                              QStringLiteral("KILOGRAMS"), QStringLiteral("Rolls"),
                                              QStringLiteral("ROLLS")}
                               << QStringLiteral("10");
    }
    void masterLists() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, expected);
        QFETCH(QString, count);
        Folder f;
        Globals::strCompName = kApostropheName;
        // The casts give both branches the same type. Two unrelated derived pointers have no
        // common type for the conditional operator, though both classes share the base RptFrame.
        std::unique_ptr<RptFrame> w(window == QLatin1String("RptTermMst")
                                        ? static_cast<RptFrame*>(new RptTermMst)
                                        : static_cast<RptFrame*>(new RptUnitMst));
        // Set before show(), in the order an opener would do it, to check that showing the window
        // does not put the designed caption back. An empty caption skips this.
        if (!caption.isEmpty()) w->setWindowTitle(caption);
        w->show();
        // With no caption given, the first entry of "expected" doubles as the window title, so the
        // title must stay first in each data row.
        QCOMPARE(w->windowTitle(), caption.isEmpty() ? expected.first() : caption);
        const QString out = f.out(window + QStringLiteral(".pdf"));
        chooseFile(*w, out);
        w->cmdOk->click();
        QCOMPARE(w->Cr.formulas(6), QString()); // no telephone formula
        const QString text = pdfText(out);
        QVERIFY2(text.contains(kApostropheName), qPrintable(text));
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral("\n") + text));
        QVERIFY(!text.contains(QLatin1String("User Master Report")));
        // The closing line has to give the number of rows printed. It comes from the sample
        // folder, 12 terms and 10 units, and changes when the sample does.
        QVERIFY(!lineWith(text, {QStringLiteral("Number of"), count}).isEmpty());

        // Two runs without a change print the same rows.
        const QString again = f.out(window + QStringLiteral("-2.pdf"));
        chooseFile(*w, again);
        w->cmdOk->click();
        // The complete text is compared. Anything that differs from run to run, such as a time of
        // printing, would make this fail.
        QCOMPARE(pdfText(again), text);
    }

    // The user master's Print: each user with the menu items the user may
    // use, in menu order under their menu path; a user without rights says so.
    void userList() {
        Folder f;
        Globals::strCompName = kApostropheName;
        // User 7 gets no row in UserRights, which is the case that must print "No rights" and not
        // leave the user out.
        Globals::cnSecurity.execute(QStringLiteral("INSERT INTO UserMst (UserId, NewId, UserName, UserSName, "
                                                   "UserPass) VALUES (7, 1, 'zed', 'Z', '')"));
        // A row that takes a right back away lists nothing for it.
        Globals::cnSecurity.execute(
            QStringLiteral("UPDATE UserRights SET Rights = '0' WHERE UserId = 2 AND MenuName = 'mnuPOSch1'"));
        auto main = std::make_unique<MDIPur>();
        RptUserMst w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("User Master Report"));
        const QString out = f.out(QStringLiteral("users.pdf"));
        chooseFile(w, out);
        w.cmdOk->click();
        const QString text = pdfText(out);
        QVERIFY2(text.contains(kApostropheName), qPrintable(text));
        for (const QStringList& row :
             {QStringList{QStringLiteral("User:"), QStringLiteral("meena"), QStringLiteral("Meena Joshi")},
              QStringList{QStringLiteral("Change Password")}, QStringList{QStringLiteral("Purchase Bill")},
              QStringList{QStringLiteral("User:"), QStringLiteral("ravi"), QStringLiteral("Ravi Kulkarni")},
              QStringList{QStringLiteral("Purchase Order Reports - Purchase Order Report- Date Wise")},
              QStringList{QStringLiteral("Excise - ER - 1 Report")},
              QStringList{QStringLiteral("User:"), QStringLiteral("zed")},
              QStringList{QStringLiteral("No rights")}})
            QVERIFY2(!lineWith(text, row).isEmpty(),
                     qPrintable(row.join(QLatin1Char('|')) + QLatin1Char('\n') + text));
        // Menu order within a user, users by name.
        const int meena = text.indexOf(QLatin1String("meena"));
        // The positions of the names divide the text into sections: what lies between "meena" and
        // "ravi" is the list of the first user.
        const int ravi = text.indexOf(QLatin1String("ravi"));
        QVERIFY(meena < text.indexOf(QLatin1String("Quotation Received")));
        QVERIFY(text.indexOf(QLatin1String("Quotation Received")) <
                text.indexOf(QLatin1String("Purchase Bill")));
        QVERIFY(text.indexOf(QLatin1String("Purchase Bill")) < ravi);
        // Everything left of "ravi" is meena's part. The right set to '0' above must not show up
        // there, while ravi's list is not looked at and may hold that entry.
        QCOMPARE(text.left(ravi).count(QLatin1String("Purchase Order Schedule")), 0);
        QVERIFY(ravi < text.indexOf(QLatin1String("zed")));
        // Neither the title nor the data of the terms list may appear, so the three master windows
        // do not share a wrong definition file.
        QVERIFY(!text.contains(QLatin1String("Term Master Report")));
        QVERIFY(!text.contains(QLatin1String("PAYMENT")));
    }

    void registeredWindows() {
        Folder f;
        // Needed here because init() empties the registry; without it none of the names below
        // would be known.
        registerWindows();
        // A child window opens inside the main window and leaves it usable, while the separate
        // ones open modally. The last part of this test checks this on real windows.
        QCOMPARE(WindowRegistry::kindOf(QStringLiteral("RptUnitMst")), WindowRegistry::Kind::Child);
        for (const char* name : {"RptTermMst", "RptUserMst", "RptSO", "RptSOSch"})
            QCOMPARE(WindowRegistry::kindOf(QString::fromLatin1(name)), WindowRegistry::Kind::Separate);

        // The small function passed last gets the new window and sets a property by name, so an
        // opener can hand over a value without knowing the window's class.
        QPointer<QWidget> w = showModal(QStringLiteral("RptSO"), handOver(2, 3),
                                        [](QWidget* shown) { shown->setProperty("intCanceled", 1); });
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isModal());
        // Read through the C++ member. setProperty() with a name the class does not declare would
        // just make a dynamic property, and the member would keep its old value.
        QCOMPARE(qobject_cast<RptSO*>(w.data())->intCanceled, 1);
        QCOMPARE(qobject_cast<RptSO*>(w.data())->handOver().trnId, 3);
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Order Report"));
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("cmdClose")));
        QVERIFY(w->findChild<QRadioButton*>(QStringLiteral("optFile")));
        // Esc is Close.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The key goes to the widget with the focus, as from a real keyboard, or to the window
        // itself if no widget has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.data(), Qt::Key_Escape);
        // Closing has only asked for the deletion. The request is carried out here, after which
        // the QPointer must be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        {
            // An unknown window opens nothing and says so, with or without the main window.
            Prompts unknown;
            unknown.expect(QStringLiteral("This window is not available yet."));
            // An unknown name gives a null pointer, so callers have to test the result before they
            // use the window.
            QVERIFY(!showModal(QStringLiteral("RptNoSuch")));
        }

        // Through the main window, as the entry windows and the user master open them.
        auto main = std::make_unique<MDIPur>();
        main->show();
        QPointer<QWidget> so = showModal(QStringLiteral("RptSO"), handOver(5, 1),
                                         [](QWidget* shown) { shown->setProperty("intCanceled", 1); });
        QVERIFY(so && so->isModal());
        QCOMPARE(so->windowTitle(), QStringLiteral("Buying Requisition Report"));
        QCOMPARE(qobject_cast<RptSO*>(so.data())->handOver().docId, 5);
        // A window opened through showModal() must be known to the main window too, so that it can
        // be found by its name.
        QCOMPARE(main->findWindow(QStringLiteral("RptSO")), so.data());
        QPointer<QWidget> terms = main->openWindow(QStringLiteral("RptTermMst"));
        QVERIFY(terms && terms->isModal());
        QCOMPARE(terms->windowTitle(), QStringLiteral("Term Master Report"));
        QPointer<QWidget> users = main->openWindow(QStringLiteral("RptUserMst"));
        QVERIFY(users && users->isModal());
        QCOMPARE(users->windowTitle(), QStringLiteral("User Master Report"));
        QPointer<QWidget> units = main->openWindow(QStringLiteral("RptUnitMst"));
        QVERIFY(units);
        // A child window is wrapped in a QMdiSubWindow, which is then its parent; this is the
        // visible difference from the modal windows above.
        QVERIFY(qobject_cast<QMdiSubWindow*>(units->parentWidget()));
        QVERIFY(!units->isModal());
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Destroying the main window has to take all four windows with it, modal or not. The
        // deferred deletes sent above complete that before the pointers are looked at.
        QVERIFY(!so && !terms && !units && !users);
    }

    // Form B refuses a date outside the year with its own message; form C
    // moves both dates into the year (with the picker messages) and runs.
    void runFormsBAndC() {
        Folder f;
        {
            ChooserWindow w(ChooserKind::None, RunForm::B);
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // Two days after the year's end on 31 March 2027. Setting the date in code gives no
            // picker message, so the refusal comes from Ok.
            w.DTPToDt->setDate(QDate(2027, 4, 2));
            Prompts prompts;
            prompts.expect(QStringLiteral("Date is out of financial year"));
            w.cmdOk->click();
            QCOMPARE(prompts.shown().last().title, QStringLiteral("Validation Message"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DTPToDt));
            QCOMPARE(w.runs, 0);
        }
        {
            // No activation is needed in this part, as it does not look at the focus.
            ChooserWindow w(ChooserKind::None, RunForm::C);
            w.show();
            // One date on each side of the year, so both corrections are needed in a single click.
            // The From date is corrected first and then the To date, in the order of the messages
            // below.
            w.DTPFrDt->setDate(QDate(2026, 1, 5));
            w.DTPToDt->setDate(QDate(2027, 4, 2));
            Prompts prompts;
            prompts.expect(QStringLiteral(
                "Date is ealier than the selected financial year. 01-04-2026 will be assigned."));
            prompts.expect(
                QStringLiteral("Date is after the selected financial year. 31-03-2027 will be assigned."));
            w.cmdOk->click();
            QCOMPARE(w.DTPFrDt->date(), QDate(2026, 4, 1));
            QCOMPARE(w.DTPToDt->date(), QDate(2027, 3, 31));
            // Unlike form B, the same click goes on to run once the dates are moved.
            QCOMPARE(w.runs, 1);
        }
    }

    void defaultDatesOfAnEarlierYear() {
        Folder f;
        // Opens the year from 1 April 2025 to 31 March 2026. The fixed today, 15 June 2026, lies
        // after it, so the To date must fall back to the last day of that year in place of today.
        f.folder.openCompany(1, 1);
        ChooserWindow w(ChooserKind::None);
        QCOMPARE(w.DTPFrDt->date(), QDate(2025, 4, 1));
        QCOMPARE(w.DTPToDt->date(), QDate(2026, 3, 31));
    }
};

// Makes the main function with an application object and runs the tests. The include after it is
// needed because a Q_OBJECT class that is declared in a .cpp file has its moc output compiled in
// here.
QTEST_MAIN(TestReportsPrint)
#include "tst_reports_print.moc"
