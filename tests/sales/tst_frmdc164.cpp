// The delivery challan window opened by name and driven with the keyboard only.

#include "LabelFit.h"
#include "LineCellRows.h"
#include "Modal.h"
#include "OrderWindowTest.h"
#include "Prompts.h"
#include "QuickCreate.h"

#include "company/CompanyTreeView.h"
#include "company/Selection.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/PickDialog.h"
#include "docservices/ReportList.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Tag.h"
#include "reports/Register.h"
#include "sales/ChallanStore.h"
#include "sales/Register.h"
#include "sales/frmDC164.h"
#include "utilities/frmImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace sales;
using namespace ordertest;

namespace {

// Checks the delivery challan window from both ends: what it shows while keys and clicks drive it,
// and what the year file holds afterwards. Tests that need a stored challan first write DC/3
// through SaveChallan with this context, then let the window find it by number; the entry test
// goes the other way and reads the typed challan back through LoadChallan. Both directions work
// only while the context names the same company and year that the session opens. Copy tests also
// put rows in a second company's master and year files before the window opens.
const ChallanContext kCtx{1, 2, 1, 0, QString(), QStringLiteral("1")};

} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so a test opens its
// own window with openByName and starts with the focus on the prefix box. From there showNumber3
// leads to a stored challan and startNewChallan to an unsaved one; both rely on that starting
// focus.
class TestFrmDC164 : public QObject, public WindowSession<frmDC164> {
    Q_OBJECT
private Q_SLOTS:
    // The registry is filled here because openByName asks it for the window by name; without the
    // registration the creation yields nothing and the test stops at its first check.
    void init() {
        start();
        sales::registerWindows();
        reports::registerWindows();
    }
    // Runs after a failed test too. Clearing the registry drops the factories a test added itself:
    // the one in the print test holds references to that test's local variables and must not be
    // called once they are gone.
    void cleanup() {
        WindowRegistry::clear();
        finish();
    }
    void entersAChallanWithTheKeyboard();
    void showsEditsAndRefusesToDeleteABilledChallan();
    void storedFigureShownAndKeptAsStored_data();
    void storedFigureShownAndKeptAsStored();
    void copiesFromTheSecondCompanyOnlyWhenComplete();
    void copiesFromItsOwnPickWhateverAnotherWindowPicks_data();
    void copiesFromItsOwnPickWhateverAnotherWindowPicks();
    void choiceAmongTheNamedChallansReadsTheFilesOpenedForTheNumber();
    void customerListOffersWhatTheLookUpAccepts();
    void quickCreationFillsTheBox_data();
    void quickCreationFillsTheBox();
    void printHandsOverTheChallanAndItsWords();
    void labelsReadable();
    void gridListsNarrowToTheTypedText_data();
    void gridListsNarrowToTheTypedText();
    // The rows come from a shared helper, and the test body has no QFETCH of its own; it only
    // brings the window to a new challan before typeLineCode takes over.
    void lineCodeCommitted_data() { addLineCodeRows(); }
    void lineCodeCommitted();

private:
    // Returns false when the registry has no such name or builds another type, since qobject_cast
    // then gives null. It waits until the window is active because Qt gives keyboard focus only
    // within the active window, and the key presses and focus checks that follow depend on it.
    bool openByName() {
        m_w = qobject_cast<frmDC164*>(WindowRegistry::create(QStringLiteral("frmDC164")));
        if (!m_w) return false;
        m_w->show();
        QApplication::setActiveWindow(m_w);
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w)) return false;
        settle();
        return true;
    }
    // Enter until the focus reaches the named control (at most `limit` presses).
    void enterTo(const char* name, int limit = 20) {
        // No key is pressed if the focus is already there. The limit ends the walk when the focus
        // order never leads to the control, and the comparison below then reports where it
        // stopped.
        for (int i = 0; i < limit && focusName() != QLatin1String(name); ++i)
            enter();
        QCOMPARE(focusName(), QString::fromLatin1(name));
    }
    // The prefix box proposes the next number; 3 typed over it shows challan DC/3.
    void showNumber3() {
        // Needs DC/3 to be stored and the window back on its prefix box, as it is after opening or
        // after a save. With 3 the highest number, the box proposes 4; Backspace clears that
        // single digit before 3 is typed. The enabled Delete button shows that a stored challan
        // was found instead of a new one being offered.
        QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
        QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("DC/"));
        enter();
        QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("4"));
        press(Qt::Key_Backspace);
        type(QStringLiteral("3"));
        enter();
        QVERIFY(child<QPushButton>("CmdDelete")->isEnabled());
    }
    // A new challan DC/1 with its account and customer typed in; the focus on the job name.
    void startNewChallan(testsupport::Prompts& prompts) {
        // The answer to the question is queued before the Enter that raises it, because the
        // question comes up while that key press is still being handled. The prefix and number
        // must name no stored challan, or the question would not be the one expected.
        type(QStringLiteral("DC/"));
        enter();
        prompts.expect(QStringLiteral("Do you want to add new delivery challan?"), ui::mb::Yes);
        enter();
        enterTo("TxtParty");
        type(QStringLiteral("GBH01"));
        enterTo("TxtCustomer");
        type(QStringLiteral("SGF01"));
        enterTo("TxtJW");
    }
    ui::FlexGrid* fg() { return child<ui::FlexGrid>("Fg"); }
    // Counts document type 164 only, so the sales bill that one test adds to the same SP table
    // under type 165 does not change the figure.
    int challans() { return count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164")); }
};

void TestFrmDC164::lineCodeCommitted() {
    {
        // The inner block ends the life of this Prompts object before typeLineCode runs, so its
        // answers cover only the opening steps.
        testsupport::Prompts prompts;
        QVERIFY(openByName());
        startNewChallan(prompts);
    }
    typeLineCode(*fg(), ChColName);
}

void TestFrmDC164::entersAChallanWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Delivery Challan"));
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    // Typed in small letters on purpose: the prefix is stored and proposed again as "dc/", exactly
    // as typed, which the checks after the save confirm.
    type(QStringLiteral("dc/"));
    enter();
    QCOMPARE(child<QLineEdit>("TxtDocNo")->text(), QStringLiteral("1"));
    // With no challan stored yet the number box proposes 1, and Enter on it asks whether to add
    // one. Yes moves the window to New and the focus to the date.
    prompts.expect(QStringLiteral("Do you want to add new delivery challan?"), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(focusName(), QStringLiteral("DTPDate"));
    // This box takes the number of a challan in a second company, so it stays disabled until such
    // a company has been picked; the copy tests see it enabled after the pick.
    QVERIFY(!child<QLineEdit>("TxtDCNo")->isEnabled());

    enterTo("TxtParty");
    // The look-up ignores letter case: gbh01 finds the account whose name then appears in the list
    // beside the code box.
    type(QStringLiteral("gbh01"));
    enter();
    QCOMPARE(child<QComboBox>("CboParty")->currentText(), QStringLiteral("GODAVARI BEARING HOUSE"));
    enterTo("TxtCustomer");
    type(QStringLiteral("SGF01"));
    enter();
    QCOMPARE(child<QComboBox>("CboCustomer")->currentText(), QStringLiteral("SHREE GANESH FASTENERS"));
    enterTo("TxtJW");
    type(QStringLiteral("Housing"));
    enterTo("TxtTnpt");
    type(QStringLiteral("Patil's Roadways")); // the apostrophe stays in the transport name
    enterTo("Fg");

    auto* g = fg();
    QCOMPARE(g->Row(), 1);
    QCOMPARE(g->Col(), int(ChColCode));
    // Entering a product code fills the name and a quantity of 1, and adds the next entry row.
    // Rows() is then 3: the heading row 0, the line in row 1 and the empty row already numbered 2.
    type(QStringLiteral("br-6205"));
    enter();
    QCOMPARE(g->TextMatrix(1, ChColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    QCOMPARE(g->TextMatrix(1, ChColQty), QStringLiteral("1"));
    QCOMPARE(g->Rows(), 3);
    QCOMPARE(g->TextMatrix(2, ChColSrNo), QStringLiteral("2"));
    // Enter moves from cell to cell, so the loop stops at the wanted column wherever Enter happens
    // to pause between. It has no press limit, so the column must lie ahead on Enter's path; the
    // same holds for the loops below.
    while (g->Col() != ChColNo)
        enter();
    type(QStringLiteral("2"));
    enter();
    while (g->Col() != ChColQty)
        enter();
    type(QStringLiteral("12"));
    enter();
    while (g->Col() != ChColRate)
        enter();
    type(QStringLiteral("145.5"));
    enter();
    // 12 at 145.50 gives 1746.00, and with one line the net equals that amount.
    QCOMPARE(g->TextMatrix(1, ChColAmount), QStringLiteral("1746.00"));
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("1746.00"));

    // The second line: 4 at an amount of 150 makes the rate 37.50.
    press(Qt::Key_Down);
    // Moving down a row leaves the cursor away from the code column, so Left walks back to it
    // before the second product is typed.
    while (g->Col() != ChColCode)
        press(Qt::Key_Left);
    type(QStringLiteral("FS-HN-M12"));
    enter();
    while (g->Col() != ChColQty)
        enter();
    type(QStringLiteral("4"));
    enter();
    while (g->Col() != ChColAmount)
        enter();
    type(QStringLiteral("150"));
    enter();
    QCOMPARE(g->TextMatrix(2, ChColRate), QStringLiteral("37.50"));
    // The net is the sum of both lines: 1746.00 + 150.00 = 1896.00.
    QCOMPARE(child<QLabel>("LblNet")->text(), QStringLiteral("1896.00"));

    // The check polls because the save may finish only after further events are handled; if it
    // never does, the failure prints the last message the window showed.
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    QCOMPARE(challans(), 1);
    const qint32 spId =
        Globals::cnYear.scalar(QStringLiteral("SELECT SPId FROM SP WHERE DocId = 164")).toInt();
    // Read back through the store and not through the window, so the checks below see what reached
    // the files and not what the controls still hold.
    const std::optional<StoredChallan> s = LoadChallan(Globals::cnYear, Globals::cnMaster, kCtx, spId);
    QVERIFY(s);
    QCOMPARE(s->doc.header.docPref, QStringLiteral("dc/"));
    // 32 and 33 are the ids behind the codes GBH01 and SGF01 typed above; the seeded challans in
    // the other tests use the same two.
    QCOMPARE(s->doc.header.actId, 32);
    QCOMPARE(s->doc.header.custId, 33);
    QCOMPARE(s->doc.header.jobName, QStringLiteral("Housing"));
    QCOMPARE(s->doc.header.transport, QStringLiteral("Patil's Roadways"));
    QCOMPARE(s->doc.lines.size(), 2);
    QCOMPARE(s->doc.lines[0].noText, QStringLiteral("2"));
    QCOMPARE(s->doc.lines[0].qty, Currency(12));
    // Only the amount of 150 was typed for this line, so a stored 37.50 proves that the derived
    // rate is saved and not merely displayed.
    QCOMPARE(s->doc.lines[1].rate.toString(2), QStringLiteral("37.50"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF2 WHERE SF1Id = ?"), {s->sf1Id}), 2);
    QVERIFY(m_w->statusText().contains(QLatin1String("saved")));
    // A save returns the window to the prefix box with the last prefix kept, ready for the next
    // number.
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    QCOMPARE(child<QLineEdit>("TxtDocPrefix")->text(), QStringLiteral("dc/"));
}

// Takes one stored challan through its states: shown, edited and saved, refused for deletion while
// a bill points to it, then deleted. The steps build on each other, since each starts from the
// state the one before left in the window and the year file.
void TestFrmDC164::showsEditsAndRefusesToDeleteABilledChallan() {
    ChallanSaveRequest req;
    req.doc.header.docPref = QStringLiteral("DC/");
    req.doc.header.docNo = 3;
    req.doc.header.docDate = QDate(2026, 5, 2);
    req.doc.header.actId = 32;
    req.doc.header.custId = 33;
    // The party's bill and order, of different dates.
    req.doc.header.invNo = QStringLiteral("B-77");
    // The challan, bill and order dates all differ (2 May, 28 April, 20 April), so a date written
    // to the wrong column shows up when the row is read after the edit.
    req.doc.header.invDate = QDate(2026, 4, 28);
    req.doc.header.orderNo = QStringLiteral("PO-12");
    req.doc.header.orderDate = QDate(2026, 4, 20);
    ChallanLine l;
    l.prdId = 9;
    l.qty = Currency(5);
    l.rate = Currency(100);
    l.amount = Currency(500);
    l.unitId = 1;
    req.doc.lines << l;
    const ChallanSaveResult saved =
        SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY(saved.ok);

    testsupport::Prompts prompts;
    QVERIFY(openByName());
    showNumber3();
    QCOMPARE(m_w->lngTrnId, saved.spId);
    QCOMPARE(fg()->TextMatrix(1, ChColAmount), QStringLiteral("500.00"));
    // A challan that has been shown is not yet open for changes: Save stays disabled until Alt+E
    // puts the window in Edit.
    QVERIFY(child<QPushButton>("CmdEdit")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());

    // Edit: the quantity of the shown line becomes 6.
    press(Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(m_w->mode(), docservices::DocMode::Edit);
    QCOMPARE(focusName(), QStringLiteral("DTPDate"));
    enterTo("Fg");
    while (fg()->Col() != ChColQty)
        enter();
    type(QStringLiteral("6"));
    enter();
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
    // Still one challan: the edit rewrites the stored document under the same SPId and adds no
    // second one. The quantity query below relies on that id.
    QCOMPARE(challans(), 1);
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT Qty FROM SPDet WHERE SPId = ?"), {saved.spId})
                 .toDouble(),
             6.0);
    // Shown and saved again, each reference keeps its own date.
    QCOMPARE(
        Globals::cnYear
            .scalar(QStringLiteral("SELECT BillNo || ' ' || substr(BillDate, 1, 10) || ' ' || PONo || ' ' || "
                                   "substr(PODate, 1, 10) FROM SP WHERE SPId = ?"),
                    {saved.spId})
            .toString(),
        QStringLiteral("B-77 2026-04-28 PO-12 2026-04-20"));

    // A sales bill names the challan: delete is refused and nothing goes.
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO SP (SPId, DocId, NewId, OldId, DCGRN) VALUES (9001, 165, 1, 2, ?)"),
        {saved.spId});
    // The save emptied the window back to its prefix box, so the challan must be shown again
    // before it can be deleted. The number proposed is still 4, as the added bill is of another
    // document type.
    showNumber3();
    prompts.expect(QStringLiteral("Can't Delete. Sales invoice is prepared from this DC."));
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QCOMPARE(challans(), 1);
    // A refused delete leaves the challan on show, which is why the second Alt+D below needs no
    // new look-up.
    QCOMPARE(m_w->lngTrnId, saved.spId);

    // Without the bill it goes, after the question.
    Globals::cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = 9001"));
    prompts.expect(QStringLiteral("Are you sure to delete this DC?"), ui::mb::Yes);
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    // Deleting takes the challan's SF1 row along with its SP row, as the next check confirms; a
    // row left behind there would belong to no document.
    QTRY_COMPARE(challans(), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SF1 WHERE DocId = 164")), 0);
    QCOMPARE(m_w->mode(), docservices::DocMode::Idle);
}

// A stored quantity of four places shows with them, and a clerk who passes
// its cell in Edit with Enter, or types the same figure over it, saves it as
// it was.
void TestFrmDC164::storedFigureShownAndKeptAsStored_data() {
    // Holds the grid column under test. The test reads anything other than ChColQty as the rate
    // column, so a row for a third column would compare the wrong figure.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("typed"); // the figure typed again, else its cell passed with Enter
    QTest::newRow("four-place quantity passed") << int(ChColQty) << "7777.7777"
                                                << "2" << false;
    QTest::newRow("four-place quantity typed again") << int(ChColQty) << "7777.7777"
                                                     << "2" << true;
}

void TestFrmDC164::storedFigureShownAndKeptAsStored() {
    QFETCH(int, col);
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(bool, typed);
    ChallanSaveRequest req;
    req.doc.header.docPref = QStringLiteral("DC/");
    req.doc.header.docNo = 3;
    req.doc.header.docDate = QDate(2026, 5, 2);
    req.doc.header.actId = 32;
    req.doc.header.custId = 33;
    ChallanLine l;
    l.prdId = 9;
    // The row's text must be a valid number, because the parsed result is dereferenced directly.
    l.qty = *Currency::fromString(qty);
    l.rate = *Currency::fromString(rate);
    // Worked out from the row's own figures, 7777.7777 times 2 here, so the amount on show can be
    // compared before and after the edit without a second literal to keep in step.
    l.amount = Currency::mulDiv(l.qty, l.rate, Currency(1), 2);
    l.unitId = 1;
    req.doc.lines << l;
    const ChallanSaveResult saved =
        SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY(saved.ok);
    const QString figure = col == ChColQty ? qty : rate;
    // Queries the year file afresh at each call, so the same lambda serves before the window opens
    // and after the save. The value is compared as text: 7777.78 in place of 7777.7777 would fail.
    // The column name is put into the statement because a bound parameter cannot stand for a
    // column.
    auto stored = [&] {
        return Globals::cnYear
            .scalar(QStringLiteral("SELECT %1 FROM SPDet WHERE SPId = ?")
                        .arg(col == ChColQty ? QLatin1String("Qty") : QLatin1String("Rate")),
                    {saved.spId})
            .toString();
    };
    // Confirms that the seeding itself kept four places; otherwise a loss there would look like
    // one made by the window.
    QCOMPARE(stored(), figure);

    testsupport::Prompts prompts;
    QVERIFY(openByName());
    showNumber3();
    QCOMPARE(fg()->TextMatrix(1, col), figure);
    QCOMPARE(fg()->TextMatrix(1, ChColAmount), ChFmt(l.amount));

    press(Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(m_w->mode(), docservices::DocMode::Edit);
    enterTo("Fg");
    while (fg()->Col() != col)
        enter();
    // Both ways open the cell's editor. F2 opens it on the existing figure, so Enter commits what
    // the editor was filled with; an editor filled with a shortened figure would then change the
    // stored one. The isEditing check makes sure that Enter really closes an editor and does not
    // just move on.
    if (typed) {
        type(figure);
    } else {
        press(Qt::Key_F2);
        QVERIFY(fg()->isEditing());
    }
    enter();
    QCOMPARE(fg()->TextMatrix(1, col), figure);
    // The amount must hold as well, since committing the quantity cell can work it out again from
    // quantity and rate.
    QCOMPARE(fg()->TextMatrix(1, ChColAmount), ChFmt(l.amount));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(stored(), figure);
}

// The challan's company is the one its own picker chose: the import window's
// picker, used in between and cancelled or pointed at another company,
// changes nothing of it.
void TestFrmDC164::copiesFromItsOwnPickWhateverAnotherWindowPicks_data() {
    QTest::addColumn<int>("importPicks"); // the import window's year; 0: its picker is cancelled
    QTest::newRow("import picker cancelled") << 0;
    QTest::newRow("import picker chose the current company") << 2;
}

void TestFrmDC164::copiesFromItsOwnPickWhateverAnotherWindowPicks() {
    QFETCH(int, importPicks);
    {
        // Company 6 gets its own product and challan. Its code X2 is unknown to the first company,
        // but the name HEX NUT M12 GR 8 is the one that belongs to FS-HN-M12 there, so the copied
        // line can only be matched by name. The block ends both connections before the window
        // opens.
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        m.execute(QStringLiteral(
            "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES (902, 6, 'X2', 'HEX NUT M12 GR 8')"));
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        y.execute(QStringLiteral(
            "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, PONo) "
            "VALUES (902, 'DC', 13, 6, 6, 164, '2026-04-10', 31, 'PO-13')"));
        y.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate) VALUES "
                                 "(903, 902, 1, 902, 5, 1, 3)"));
    }
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    startNewChallan(prompts);
    // Prepares the answer to the next company picker: 0 presses Cancel, another value selects that
    // year's node and presses OK. It must be called before the click that opens the picker,
    // because a modal dialog holds up the click until it is closed.
    auto pickYear = [](int oldId) {
        testsupport::onNextModal([oldId](QWidget* picker) {
            auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
            QVERIFY(tree);
            if (oldId == 0) {
                QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                                  Qt::LeftButton);
                return;
            }
            QTreeWidgetItem* year = company::findNode(tree, company::yearKey(oldId));
            QVERIFY(year);
            tree->setCurrentItem(year);
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        });
    };
    pickYear(6);
    QTest::mouseClick(child<QPushButton>("CmdSelComp"), Qt::LeftButton);
    QVERIFY(child<QLabel>("lblCompName")->text().startsWith(QLatin1String("TAPTI VALLEY FORGINGS")));

    {
        // The import window runs the same picker in between and is destroyed at the end of the
        // block. If the two windows shared one selection, a cancel or a pick of year 2 here would
        // change the company that the challan copies from.
        frmImport import;
        import.show();
        import.findChild<QCheckBox*>(QStringLiteral("ChCurrent"))->click();
        pickYear(importPicks);
        QTest::mouseClick(import.findChild<QPushButton*>(QStringLiteral("CmdSelComp")), Qt::LeftButton);
    }
    // The import window and its picker took the activation, so the challan window must be active
    // again before it can receive keys.
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));
    QVERIFY(child<QLabel>("lblCompName")->text().startsWith(QLatin1String("TAPTI VALLEY FORGINGS")));

    child<QLineEdit>("TxtDCNo")->setFocus();
    settle();
    type(QStringLiteral("dc13"));
    // Enter leaves the box and starts the copy. The challan is stored as DC and 13, and the text
    // dc13 finds it in small letters and without a separator.
    enter();
    QVERIFY2(prompts.unexpected().isEmpty() && prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(child<QLineEdit>("TxtOrderNo")->text(), QStringLiteral("PO-13"));
    QCOMPARE(fg()->Rows(), 3); // the copied line and the entry row
    QCOMPARE(fg()->TextMatrix(1, ChColCode), QStringLiteral("FS-HN-M12"));
    // A complete copy locks the grid, so its lines stay those of the source challan.
    QVERIFY(!fg()->isEnabled());
}

// "DC13" names the second company's DC 13 and dc1 3: the challan the user
// chooses is read from the files opened for the number (its year file is
// gone from the folder while the choice is open).
void TestFrmDC164::choiceAmongTheNamedChallansReadsTheFilesOpenedForTheNumber() {
    {
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        m.execute(QStringLiteral(
            "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES (902, 6, 'X2', 'HEX NUT M12 GR 8')"));
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        // The text DC13 can be split as DC and 13 or, ignoring letter case, as dc1 and 3, so both
        // rows answer to it and the window has to ask. Their order numbers and line counts differ,
        // which lets the checks at the end tell which one was copied.
        y.execute(QStringLiteral(
            "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, PONo) VALUES "
            "(902, 'DC', 13, 6, 6, 164, '2026-04-10', 31, 'PO-13'), "
            "(904, 'dc1', 3, 6, 6, 164, '2026-04-12', 31, 'PO-3')"));
        y.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate) VALUES "
                                 "(903, 902, 1, 902, 5, 1, 3), (905, 904, 1, 902, 7, 1, 4), "
                                 "(906, 904, 2, 902, 8, 1, 4)"));
    }
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    startNewChallan(prompts);
    testsupport::onNextModal([](QWidget* picker) {
        auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        QVERIFY(tree);
        tree->setCurrentItem(company::findNode(tree, company::yearKey(6)));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("CmdSelComp"), Qt::LeftButton);
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));

    child<QLineEdit>("TxtDCNo")->setFocus();
    settle();
    type(QStringLiteral("DC13"));
    // Set at the very end of the handler. A failed check in the lambda leaves only the lambda, so
    // this flag shows that the dialog came up and that its steps ran through.
    bool chosen = false;
    const QString yearFile = m_folder->file(QStringLiteral("Y6_2026.mdb"));
    // Armed before the Enter below, which does not return until the choice dialog is closed; the
    // handler therefore runs inside that key press.
    testsupport::whenModalUp([&chosen, yearFile](QWidget* w) {
        auto* pick = qobject_cast<docservices::PickDialog*>(w);
        QVERIFY(pick);
        QCOMPARE(pick->lvwDoc()->rowCount(), 2);
        // With the file gone, a window that opened it again after the choice would find nothing to
        // copy. The order number and the lines checked below must come from what was opened
        // before.
        QVERIFY(QFile::remove(yearFile));
        pick->lvwDoc()->setCurrentRow(1); // dc1 3
        pick->cmdDoc(0)->click();
        chosen = true;
    });
    enter();
    QVERIFY(chosen);
    QVERIFY2(prompts.unexpected().isEmpty() && prompts.allConsumed(), qPrintable(prompts.lastText()));
    QCOMPARE(child<QLineEdit>("TxtOrderNo")->text(), QStringLiteral("PO-3"));
    QCOMPARE(fg()->Rows(), 4); // the two copied lines and the entry row
    // The box's tag carries the SPId of the source challan: 904 is dc1 3, while DC 13 would have
    // left 902.
    QCOMPARE(ui::tag(child<QLineEdit>("TxtDCNo")), QStringLiteral("904"));
}

// The second company's challan DC/13 has a product the first company lacks
// after one it has: the copy stops there, keeps the entry row below the line
// it copied, and no save goes through until the copy is complete.
void TestFrmDC164::copiesFromTheSecondCompanyOnlyWhenComplete() {
    {
        db::Connection m;
        m.open(m_folder->file(QStringLiteral("M6.sdb")), Globals::dbKey());
        m.execute(QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES "
                                 "(902, 6, 'X2', 'HEX NUT M12 GR 8'), (903, 6, 'X3', 'TITANIUM SHAFT')"));
        db::Connection y;
        y.open(m_folder->file(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
        y.execute(QStringLiteral(
            "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, Act1Id, PONo) "
            "VALUES (902, 'DC', 13, 6, 6, 164, '2026-04-10', 31, 'PO-13')"));
        y.execute(QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate) VALUES "
                                 "(903, 902, 1, 902, 5, 1, 3), (904, 902, 2, 903, 1, 1, 900)"));
    }
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    startNewChallan(prompts);

    testsupport::onNextModal([](QWidget* picker) {
        auto* tree = picker->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        QVERIFY(tree);
        QTreeWidgetItem* year = company::findNode(tree, company::yearKey(6));
        QVERIFY(year);
        tree->setCurrentItem(year);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("CmdSelComp"), Qt::LeftButton);
    // Picking a company is what enables the number box.
    QVERIFY(child<QLineEdit>("TxtDCNo")->isEnabled());
    QVERIFY(child<QLabel>("lblCompName")->text().startsWith(QLatin1String("TAPTI VALLEY FORGINGS")));
    QApplication::setActiveWindow(m_w);
    QVERIFY(QTest::qWaitForWindowActive(m_w));

    child<QLineEdit>("TxtDCNo")->setFocus();
    settle();
    QCOMPARE(focusName(), QStringLiteral("TxtDCNo"));
    type(QStringLiteral("dc13"));
    QCOMPARE(child<QLineEdit>("TxtDCNo")->text(), QStringLiteral("dc13"));
    // Queued before Enter because the copy, and with it the message, runs while the box is being
    // left.
    prompts.expect(QStringLiteral("Product not found in the master."));
    enter();
    QVERIFY(prompts.allConsumed());
    // Only the bits under the mask are compared, so other flags of the message do not affect the
    // check.
    QCOMPARE(prompts.shown().last().flags & 0x70, ui::mb::Critical);
    // The focus stays in the box, so the number can be entered again once the product exists. The
    // order number is already filled, which shows that the header is copied before the lines.
    QCOMPARE(focusName(), QStringLiteral("TxtDCNo"));
    QCOMPARE(child<QLineEdit>("TxtOrderNo")->text(), QStringLiteral("PO-13"));
    auto* g = fg();
    QCOMPARE(g->Rows(), 3); // the line copied and the entry row below it
    QCOMPARE(g->TextMatrix(1, ChColCode), QStringLiteral("FS-HN-M12"));
    // The line that failed leaves no product behind; the row below the copied line is a plain
    // entry row.
    QVERIFY(g->TextMatrix(2, ChColPrdId).isEmpty());

    // Whatever the refused save says is answered with OK, since the point is the outcome: nothing
    // marked as saved and no challan in the year file.
    prompts.answerAll(ui::mb::OK);
    child<QPushButton>("CmdSave")->click();
    settle();
    QVERIFY(!m_w->bSaved());
    QCOMPARE(challans(), 0);

    // The product imported: leaving the box again copies every line.
    Globals::cnMaster.execute(QStringLiteral(
        "INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES (950, 1, 'TS', 'Titanium Shaft')"));
    prompts.clear();
    prompts.answerAll(0);
    // The text in the box has not changed, yet leaving it copies again because the first copy did
    // not finish. The product added above is spelt Titanium Shaft against TITANIUM SHAFT in the
    // second company, so names match in any letter case.
    child<QLineEdit>("TxtDCNo")->setFocus();
    enter();
    // Heading, two copied lines and the entry row. The line from the first attempt is replaced;
    // had it been kept, there would be 5 rows.
    QCOMPARE(g->Rows(), 4);
    QVERIFY(!g->isEnabled());
    QVERIFY(!child<QPushButton>("CmdLink")->isEnabled());
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(challans(), 1);
    QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT SttsId FROM SP WHERE DocId = 164")).toString(),
             QStringLiteral("1"));
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM SPDet d JOIN SP s ON s.SPId = d.SPId WHERE s.DocId = 164")),
             2);
}

// An employee's account (group type EMPLY) is offered and accepted; an
// expense account is neither.
void TestFrmDC164::customerListOffersWhatTheLookUpAccepts() {
    // The groups and accounts are added before the window opens, because its lists are examined
    // right after opening.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, ActGrpName, ActGrpType) VALUES "
                       "(90, 'STAFF', 'EMPLY'), (91, 'EXPENSES', 'EXPS')"));
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId, ActUsrCode1) "
                       "VALUES (90, 1, 'RAMESH PATIL', 90, 'RP01'), "
                       "(91, 1, 'POWER CHARGES', 91, 'PC01')"));
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    auto* list = child<QComboBox>("CboCustomer");
    QVERIFY(list->findText(QStringLiteral("RAMESH PATIL")) >= 0);
    QCOMPARE(list->findText(QStringLiteral("POWER CHARGES")), -1);
    QCOMPARE(child<QComboBox>("CboParty")->findText(QStringLiteral("POWER CHARGES")), -1);

    startNewChallan(prompts);
    // startNewChallan left SGF01 in this box, so its text is selected for the next code to replace
    // it and not extend it.
    child<QLineEdit>("TxtCustomer")->setFocus();
    child<QLineEdit>("TxtCustomer")->selectAll();
    type(QStringLiteral("pc01"));
    prompts.expect(QStringLiteral("There is no customer with this code."));
    enter();
    QVERIFY(prompts.allConsumed());
    // The refused code holds the focus in the box. The accepted one below must leave its account
    // id, 90, in the box's tag, so list and look-up agree on the same account.
    QCOMPARE(focusName(), QStringLiteral("TxtCustomer"));
    child<QLineEdit>("TxtCustomer")->selectAll();
    type(QStringLiteral("rp01"));
    enter();
    QCOMPARE(list->currentText(), QStringLiteral("RAMESH PATIL"));
    QCOMPARE(child<QLineEdit>("TxtCustomer")->property(ui::TagProperty).toString(), QStringLiteral("90"));
}

// The rows carry object names, so one test body covers the account and customer boxes; the noun is
// passed on to the helper that handles the creation.
void TestFrmDC164::quickCreationFillsTheBox_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("noun");
    QTest::newRow("account") << QStringLiteral("CboParty") << QStringLiteral("TxtParty")
                             << QStringLiteral("account");
    QTest::newRow("customer") << QStringLiteral("CboCustomer") << QStringLiteral("TxtCustomer")
                              << QStringLiteral("customer");
}

// A name created from the challan's own box comes back into that box once
// the account form saves it.
void TestFrmDC164::quickCreationFillsTheBox() {
    QFETCH(QString, names);
    QFETCH(QString, codes);
    QFETCH(QString, noun);
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    startNewChallan(prompts);
    auto* list = m_w->findChild<QComboBox*>(names);
    auto* code = m_w->findChild<QLineEdit*>(codes);
    QVERIFY(list && code);
    // The name is given in small letters and comes back in capitals. The returned id is what ties
    // the new account to the box: the code box's tag must hold it, as matching text in the list
    // alone would not prove which account was chosen.
    const qint32 id = testsupport::createFromList(list, prompts, noun, QStringLiteral("new buyer ltd"),
                                                  QStringLiteral("NEW BUYER LTD"));
    QVERIFY(id > 0);
    QCOMPARE(list->currentText(), QStringLiteral("NEW BUYER LTD"));
    QCOMPARE(code->property(ui::TagProperty).toString(), QString::number(id));
}

void TestFrmDC164::printHandsOverTheChallanAndItsWords() {
    ChallanSaveRequest req;
    req.doc.header.docPref = QStringLiteral("DC/");
    req.doc.header.docNo = 3;
    req.doc.header.docDate = QDate(2026, 5, 2);
    req.doc.header.actId = 32;
    req.doc.header.custId = 33;
    ChallanLine l;
    l.prdId = 9;
    l.qty = Currency(4);
    l.rate = *Currency::fromString(QStringLiteral("37.5"));
    l.amount = Currency(150);
    req.doc.lines << l;
    const ChallanSaveResult saved =
        SaveChallan(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, kCtx, req);
    QVERIFY(saved.ok);

    // Becomes null by itself if the widget is destroyed, so the delete at the end of the test is
    // harmless even when closing has already removed the window.
    QPointer<QWidget> shown;
    DocHandOver handed;
    WindowRegistry::add(QStringLiteral("RptWIPBill"), WindowRegistry::Kind::Separate,
                        [&shown, &handed](const DocHandOver& h) {
                            handed = h;
                            auto* w = new QWidget;
                            shown = w;
                            return w;
                        });
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    showNumber3();
    // Another window's print left its document in the shared values.
    Globals::lngPrnTrnId = saved.spId + 100;
    Globals::strAmtWords = QStringLiteral("Not This One");
    press(Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(shown);
    // The widget was created without any modality, so it is the code opening the print window that
    // makes it modal.
    QVERIFY(shown->isModal());
    // The shared id was set 100 higher and the shared words to another text, so a match here shows
    // that the hand-over is filled from the challan on show.
    QCOMPARE(handed.trnId, saved.spId);
    QCOMPARE(handed.docId, int(kChallan));
    // The words must be those of 150, the amount of the single line: 4 at 37.50.
    QCOMPARE(handed.amtWords, mdlTextPrint::GetAmtInWords(Currency(150), mdlTextPrint::ModeIndian));
    // The print window is told what it prints; nothing is sent before it runs.
    QCOMPARE(handed.subject, QStringLiteral("Delivery Challan No. DC/3"));
    QVERIFY(!m_w->statusText().contains(QStringLiteral("sent to print")));
    shown->close();
    delete shown.data();
}

// Every caption reads whole and clear of the boxes beside it.
void TestFrmDC164::labelsReadable() {
    QVERIFY(openByName());
    // The captions found are joined into one text, so a failure names them; an empty text means
    // that none was found.
    QCOMPARE(testsupport::crampedLabels(m_w).join(QStringLiteral("; ")), QString());
}

// Typing in a grid list narrows it to the names that hold the text, in any
// letter case; Enter takes the highlighted name, and a text no name holds is
// refused with a message, the line left as it was.
void TestFrmDC164::gridListsNarrowToTheTypedText_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // empty: refused
    QTest::newRow("product, part of a name") << int(ChColName) << "bar 32"
                                             << "EN8 BRIGHT BAR 32 MM DIA";
    QTest::newRow("packing, part of a name") << int(ChColPacking) << "box"
                                             << "CARTON BOX";
    QTest::newRow("packing, no such name") << int(ChColPacking) << "zz" << QString();
    // GS is found inside Kgs, which shows that the text may stand anywhere in a name and that
    // letter case does not count.
    QTest::newRow("unit, part of a name") << int(ChColUnit) << "GS"
                                          << "Kgs";
    QTest::newRow("unit, no such name") << int(ChColUnit) << "zz" << QString();
}

void TestFrmDC164::gridListsNarrowToTheTypedText() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    testsupport::Prompts prompts;
    QVERIFY(openByName());
    startNewChallan(prompts);
    enterTo("Fg");
    auto* g = fg();
    // The line needs a product first, so that there is an existing line whose packing and unit a
    // refusal must leave unchanged.
    type(QStringLiteral("br-6205"));
    enter();
    QCOMPARE(g->TextMatrix(1, ChColName), QStringLiteral("BALL BEARING 6205 ZZ"));
    // The wanted column can lie on either side of where Enter left the cursor, so one loop walks
    // left and the other right; at most one of them moves.
    while (g->Col() > col)
        press(Qt::Key_Left);
    while (g->Col() < col)
        press(Qt::Key_Right);
    QCOMPARE(g->Col(), col);
    // A copy, not a reference, so it keeps the values from before the edit for the comparison
    // after a refusal.
    const sales::ChallanLine before = m_w->grid().rows().at(0);
    type(typed);
    QVERIFY(g->isEditing());
    QVERIFY(QApplication::activePopupWidget());
    // Only a row without an expected name queues the message, and it must do so before Enter,
    // which raises it.
    if (taken.isEmpty()) prompts.expect(QStringLiteral("not found"));
    enter();
    const sales::ChallanLine& line = m_w->grid().rows().at(0);
    if (taken.isEmpty()) {
        QVERIFY(prompts.allConsumed());
        // After a refusal the editor stays open for another try. Packing and unit are the fields
        // compared because the refused rows use only those two columns.
        QVERIFY(g->isEditing());
        QCOMPARE(line.packType, before.packType);
        QCOMPARE(line.unitName, before.unitName);
        return;
    }
    QVERIFY(!g->isEditing());
    QCOMPARE(g->TextMatrix(1, col), taken);
    // The name must reach the line's data as well as the cell text, since the two are held
    // separately. The column decides which field is compared, with the unit as the remaining case.
    QCOMPARE(col == ChColName ? line.prdName : col == ChColPacking ? line.packType : line.unitName, taken);
}

// Supplies a main with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrmDC164)
#include "tst_frmdc164.moc"
