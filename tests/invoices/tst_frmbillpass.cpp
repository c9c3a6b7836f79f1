// The bill-passing window, driven as a user does.

#include "BillPassData.h"
#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "invoices/FrmBillPass.h"
#include "invoices/Register.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace billpassdata;
using namespace testsupport;

class TestFrmBillPass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void passesBillsWithTheKeyboard();
    void remarkEditor();
    void remarkKeepsWholeCharacters();
    void remarkKeptHoweverLeft_data();
    void remarkKeptHoweverLeft();
    void partyChoice_data();
    void partyChoice();
    void failedSaveKeepsTheList();
    void billChangedByAnotherUser();
    void heldBackBillShowsItsStoredMark();
    void clearAndClose();
    void printOpensTheRegister();
    void amountIsThePostedNet();

private:
    template <typename T> T* child(const char* name) {
        T* c = m_w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    bool open();
    // Lists April to June 2026 for every party.
    void show();

    std::unique_ptr<testsupport::SampleSession> m_session;
    QPointer<FrmBillPass> m_w;
};

void TestFrmBillPass::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 4));
    addSample();
}

void TestFrmBillPass::cleanup() {
    delete m_w.data();
    m_session.reset();
}

bool TestFrmBillPass::open() {
    invoices::registerWindows();
    m_w = qobject_cast<FrmBillPass*>(WindowRegistry::create(QStringLiteral("FrmBillPass")));
    return m_w && showActive(m_w);
}

void TestFrmBillPass::show() {
    child<ui::DatePicker>("DTPFrDate")->setDate(QDate(2026, 4, 1));
    child<ui::DatePicker>("DTPToDate")->setDate(QDate(2026, 6, 30));
    child<QPushButton>("CmdShow")->setFocus();
    settle();
    press(Qt::Key_Space);
    QCOMPARE(focusName(), QStringLiteral("Fg"));
}

void TestFrmBillPass::passesBillsWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QCOMPARE(m_w->windowTitle(), QStringLiteral("Bill Passing Entry"));
    // Selecting: the period starts at the year's first day and ends today.
    QCOMPARE(child<ui::DatePicker>("DTPFrDate")->date(), QDate(2026, 4, 1));
    QCOMPARE(child<ui::DatePicker>("DTPToDate")->date(), QDate(2026, 5, 4));
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdPrint")->isEnabled());
    QVERIFY(!child<ui::FlexGrid>("Fg")->isEnabled());
    // The party list holds the parties, not the bills' other accounts.
    auto* cmb = child<QComboBox>("CmbParty");
    QVERIFY(cmb->findText(QStringLiteral("Bill Test Supplier")) >= 0);

    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 5);
    const QStringList first{QStringLiteral("1"),        QStringLiteral("01/Apr/2026"),
                            QStringLiteral("B-1"),      QStringLiteral("50.25"),
                            QStringLiteral("GRN/9002"), QStringLiteral("PASSED"),
                            QStringLiteral("checked"),  QStringLiteral("9002")};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(fg->TextMatrix(1, c), first[c]);
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColPassed), QStringLiteral("NO")); // chapter head
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColRemark), QStringLiteral("apter 84"));
    QCOMPARE(fg->ColWidth(FrmBillPass::ColSpId), 0);
    for (const char* n : {"DTPFrDate", "DTPToDate", "TxtParty", "CmbParty", "CmdShow"})
        QVERIFY2(!m_w->findChild<QWidget*>(QString::fromLatin1(n))->isEnabled(), n);
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());

    // Row 1: Enter walks the row; locked columns ignore typing; N unpasses.
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), 1);
    type(QStringLiteral("zz"));
    QCOMPARE(fg->TextMatrix(1, 1), QStringLiteral("01/Apr/2026"));
    for (int c = 2; c <= 5; ++c) {
        enter();
        QCOMPARE(fg->Col(), c);
    }
    type(QStringLiteral("n"));
    QCOMPARE(fg->TextMatrix(1, 5), QStringLiteral("NO"));
    type(QStringLiteral("q'"));
    QCOMPARE(fg->TextMatrix(1, 5), QStringLiteral("NO"));
    QVERIFY(!fg->isEditing());
    enter();
    QCOMPARE(fg->Col(), 6);
    // Enter on the remark column goes back to the row's first column.
    enter();
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(fg->Col(), 1);

    // Row 2: Y passes it, a new remark typed.
    press(Qt::Key_Down);
    fg->moveTo(2, 5);
    type(QStringLiteral("Y"));
    QCOMPARE(fg->TextMatrix(2, 5), QStringLiteral("PASSED"));
    enter();
    type(QStringLiteral("paid"));
    QVERIFY(fg->isEditing());
    QCOMPARE(focusName(), QStringLiteral("txtGrid"));
    enter();
    QCOMPARE(fg->TextMatrix(2, 6), QStringLiteral("paid"));
    QCOMPARE(focusName(), QStringLiteral("Fg"));
    QCOMPARE(fg->Row(), 2);
    QCOMPARE(fg->Col(), 1);

    // Row 4: a remark longer than 47 characters.
    fg->moveTo(4, 6);
    type(QString(60, QLatin1Char('w')));
    enter();
    QCOMPARE(fg->TextMatrix(4, 6), QString(47, QLatin1Char('w')));

    child<QPushButton>("CmdSave")->click();
    settle();
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(termsOf(9002), QStringLiteral("2xchecked"));
    QCOMPARE(termsOf(9003), QStringLiteral("1 paid"));
    QCOMPARE(termsOf(9001), QStringLiteral("Chapter 84")); // untouched: not written
    QCOMPARE(termsOf(9004), QStringLiteral("2 ") + QString(47, QLatin1Char('w')));
    QCOMPARE(termsOf(9005), QStringLiteral("10")); // outside the period
    // The list stays, locked selection and all; Save may be pressed again.
    QCOMPARE(fg->Rows(), 5);
    QVERIFY(child<QPushButton>("CmdSave")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdShow")->isEnabled());

    QVERIFY(!m_w->grab().isNull());
}

void TestFrmBillPass::remarkEditor() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    auto* txt = fg->textEditor();
    QCOMPARE(txt->objectName(), QStringLiteral("txtGrid"));
    fg->moveTo(1, 6); // "checked"

    // Space keeps the old remark for editing.
    type(QStringLiteral(" "));
    QVERIFY(fg->isEditing());
    QCOMPARE(txt->text(), QStringLiteral("checked"));
    QCOMPARE(txt->selectedText(), QStringLiteral("checked"));
    press(Qt::Key_End);
    type(QStringLiteral(" o'k"));
    enter();
    QCOMPARE(fg->TextMatrix(1, 6), QStringLiteral("checked ok")); // the apostrophe dropped

    // Backspace takes the remark less its last character.
    fg->moveTo(1, 6);
    press(Qt::Key_Backspace);
    QCOMPARE(txt->text(), QStringLiteral("checked o"));
    enter();
    QCOMPARE(fg->TextMatrix(1, 6), QStringLiteral("checked o"));

    // An editor emptied and committed keeps the old remark.
    fg->moveTo(1, 6);
    type(QStringLiteral(" "));
    press(Qt::Key_Backspace);
    QCOMPARE(txt->text(), QString());
    enter();
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, 6), QStringLiteral("checked o"));
    QCOMPARE(focusName(), QStringLiteral("Fg"));

    // Emptied and left for another control, it keeps the old remark too.
    fg->moveTo(1, 6);
    type(QStringLiteral(" "));
    press(Qt::Key_Backspace);
    QCOMPARE(txt->text(), QString());
    child<QPushButton>("CmdSave")->setFocus();
    settle();
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, 6), QStringLiteral("checked o"));

    // Backspace on an empty remark opens nothing.
    fg->moveTo(2, 6);
    fg->setFocus();
    settle();
    QCOMPARE(fg->TextMatrix(2, 6), QString());
    press(Qt::Key_Backspace);
    QVERIFY(!fg->isEditing());
}

void TestFrmBillPass::remarkKeepsWholeCharacters() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    auto* txt = fg->textEditor();
    const QString eAcute = QStringLiteral("e\u0301");
    const QString grin = QStringLiteral("\U0001F600");
    const QString thumb = QStringLiteral("\U0001F44D");
    const QString first45 = QString(45, QLatin1Char('a'));

    // A paste that runs past the 47th character stops after a whole character.
    fg->moveTo(2, 6);
    type(QStringLiteral("a"));
    QVERIFY(fg->isEditing());
    txt->insert(QString(44, QLatin1Char('a')) + eAcute + grin + thumb);
    QCOMPARE(txt->text(), first45 + eAcute + grin);
    enter();
    QCOMPARE(fg->TextMatrix(2, 6), first45 + eAcute + grin);

    // Backspace on the cell takes off the whole emoji, not half of it.
    fg->moveTo(2, 6);
    press(Qt::Key_Backspace);
    QCOMPARE(txt->text(), first45 + eAcute);
    enter();

    child<QPushButton>("CmdSave")->click();
    settle();
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(termsOf(9003).mid(2), first45 + eAcute);
}

void TestFrmBillPass::remarkKeptHoweverLeft_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row"); // where the cursor then is
    for (const auto& [how, row] :
         {std::pair{"click on row 1", 1}, std::pair{"Tab", 2}, std::pair{"Shift+Tab", 2}, std::pair{"Up", 1},
          std::pair{"Down", 3}, std::pair{"Alt+S", 2}, std::pair{"Alt+L answered No", 2}})
        QTest::newRow(how) << QString::fromLatin1(how) << row;
}

// Row 2 passed with Y, Right to its remark and a remark typed; the editor is
// left some way other than Enter. The row keeps the remark typed and the
// save (Alt+S) writes it.
void TestFrmBillPass::remarkKeptHoweverLeft() {
    QFETCH(QString, how);
    QFETCH(int, row);
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->moveTo(2, FrmBillPass::ColPassed);
    type(QStringLiteral("y"));
    press(Qt::Key_Right);
    QCOMPARE(fg->Col(), FrmBillPass::ColRemark);
    type(QStringLiteral("paid late"));
    QVERIFY(fg->isEditing());

    if (how == QLatin1String("click on row 1")) {
        const QModelIndex cell =
            fg->model()->index(1 - fg->FixedRows(), FrmBillPass::ColBillNo - fg->FixedCols());
        QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, fg->visualRect(cell).center());
        settle();
    } else if (how == QLatin1String("Tab")) {
        press(Qt::Key_Tab);
    } else if (how == QLatin1String("Shift+Tab")) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == QLatin1String("Up")) {
        press(Qt::Key_Up);
    } else if (how == QLatin1String("Down")) {
        press(Qt::Key_Down);
    } else if (how == QLatin1String("Alt+L answered No")) {
        prompts.expect(QStringLiteral("Are you sure to Quit?"), ui::mb::No);
        press(Qt::Key_L, Qt::AltModifier);
        QVERIFY(waitForAnimatedClicks());
        settle();
        QVERIFY(prompts.allConsumed());
        QVERIFY(m_w && m_w->isVisible());
    }
    if (how != QLatin1String("Alt+S")) {
        QCOMPARE(fg->Row(), row);
        // What row 2 shows: the cell, or the editor still open over it.
        const bool open = fg->isEditing() && fg->editorCell() == ui::GridCell{2, FrmBillPass::ColRemark};
        QCOMPARE(open ? fg->textEditor()->text() : fg->TextMatrix(2, FrmBillPass::ColRemark),
                 QStringLiteral("paid late"));
    }

    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();
    QCOMPARE(prompts.count(), how == QLatin1String("Alt+L answered No") ? 1 : 0);
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(2, FrmBillPass::ColRemark), QStringLiteral("paid late"));
    QCOMPARE(termsOf(9003), QStringLiteral("1 paid late"));
}

void TestFrmBillPass::partyChoice_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("no party: every bill") << ""
                                          << ""
                                          << "" << QList<int>{9002, 9003, 9001, 9004};
    QTest::newRow("by code") << "OTS"
                             << ""
                             << "" << QList<int>{9003, 9004};
    QTest::newRow("by code, any case") << "bts"
                                       << ""
                                       << "" << QList<int>{9002, 9001};
    QTest::newRow("by name") << ""
                             << "Other Test Supplier"
                             << "" << QList<int>{9003, 9004};
    QTest::newRow("employee group EMPY by code") << "SE1"
                                                 << ""
                                                 << "" << QList<int>{};
    QTest::newRow("employee group EMPLY by name") << ""
                                                  << "Staff Emply"
                                                  << "" << QList<int>{};
    QTest::newRow("unknown code") << "NOPE"
                                  << ""
                                  << "There is no party with this code." << QList<int>{};
    QTest::newRow("unknown name") << ""
                                  << "Nobody Known"
                                  << "There is no party with this name.\n Do you want to add new one?"
                                  << QList<int>{};
}

void TestFrmBillPass::partyChoice() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QList<int>, listed);
    testsupport::Prompts prompts;
    if (!message.isEmpty())
        prompts.expect(message, message.contains(QLatin1Char('?')) ? ui::mb::No : ui::mb::OK);
    QVERIFY(open());
    child<ui::DatePicker>("DTPFrDate")->setDate(QDate(2026, 4, 1));
    child<ui::DatePicker>("DTPToDate")->setDate(QDate(2026, 6, 30));
    auto* txtParty = child<QLineEdit>("TxtParty");
    auto* cmb = child<QComboBox>("CmbParty");
    if (!code.isEmpty()) {
        txtParty->setFocus();
        settle();
        type(code);
    } else {
        cmb->setFocus();
        settle();
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
        type(name);
    }
    enter();
    if (!message.isEmpty()) {
        QVERIFY(prompts.allConsumed());
        // The focus stays in the box and nothing is chosen.
        QCOMPARE(focusName(), code.isEmpty() ? QStringLiteral("CmbParty") : QStringLiteral("TxtParty"));
        QCOMPARE(m_w->lngActId, 0);
        return;
    }
    if (!code.isEmpty()) QVERIFY(!cmb->currentText().isEmpty());
    if (!name.isEmpty()) QVERIFY(!txtParty->text().isEmpty());
    child<QPushButton>("CmdShow")->click();
    settle();
    auto* fg = child<ui::FlexGrid>("Fg");
    QList<int> got;
    for (int r = 1; r < fg->Rows(); ++r)
        got << fg->TextMatrix(r, FrmBillPass::ColSpId).toInt();
    QCOMPARE(got, listed);
}

void TestFrmBillPass::failedSaveKeepsTheList() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->moveTo(1, 5);
    type(QStringLiteral("n"));
    fg->moveTo(4, 5);
    type(QStringLiteral("y"));
    Globals::cnYear.execute(
        QStringLiteral("CREATE TRIGGER TestRefuse BEFORE UPDATE ON SP WHEN NEW.SPId = 9004 "
                       "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END"));
    prompts.expect(QStringLiteral("could not be saved"));
    QVERIFY(!m_w->CmdSave_Click());
    QVERIFY(prompts.allConsumed());
    // Each bill is written on its own: the one listed before the failing bill is saved.
    QCOMPARE(termsOf(9002), QStringLiteral("2xchecked"));
    QCOMPARE(termsOf(9004), QStringLiteral("2 held for QC"));
    // Nothing typed is lost: the save can be repeated once the fault is gone.
    QCOMPARE(fg->TextMatrix(1, 5), QStringLiteral("NO"));
    QCOMPARE(fg->TextMatrix(4, 5), QStringLiteral("PASSED"));
    Globals::cnYear.execute(QStringLiteral("DROP TRIGGER TestRefuse"));
    QVERIFY(m_w->CmdSave_Click());
    QCOMPARE(termsOf(9002), QStringLiteral("2xchecked"));
    QCOMPARE(termsOf(9004), QStringLiteral("1 held for QC"));
}

// While the list is on screen another user deletes B-2 and types another
// vendor's bill that takes its key, and changes the lines of B-3: the save
// passes B-1 only and says which bills it left alone; B-3's row goes back to
// the mark stored for it, B-2's keeps what the user typed. A bill the list
// itself passed is passed again.
void TestFrmBillPass::billChangedByAnotherUser() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(1, FrmBillPass::ColSpId).toInt(), 9002);
    QCOMPARE(fg->TextMatrix(2, FrmBillPass::ColSpId).toInt(), 9003);
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColSpId).toInt(), 9001);
    fg->moveTo(1, 5);
    type(QStringLiteral("n")); // listed as passed
    fg->moveTo(2, 5);
    type(QStringLiteral("y"));
    fg->moveTo(3, 5);
    type(QStringLiteral("y"));
    {
        db::Connection other;
        other.open(Globals::cnYear.path(), Globals::dbKey());
        other.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = 9003"));
        other.execute(QStringLiteral("DELETE FROM SP WHERE SPId = 9003"));
        other.execute(QStringLiteral(
            "INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate, BillNo, BillDate, DCNo, "
            "Act1Id, TermsDelevary, RoundUp) VALUES (9003, 1, 2, 170, 'PI', 9003, '2026-05-02', 'SUP-88', "
            "'2026-05-02', 'GRN/88', 9101, NULL, 0)"));
        other.execute(QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, Disc1Val, Disc2Val) "
                                     "VALUES (9003, 1, 9, 2, 687.5, 0, 0)"));
        other.execute(QStringLiteral("UPDATE SPDet SET Qty = 2, Rate = 751.3 WHERE SPId = 9001"));
    }
    const QString told = QStringLiteral("Bill PI/9003 (B-2 of 20/Apr/2026) was deleted meanwhile.\n"
                                        "Bill PI/9001 (B-3 of 10/May/2026) was changed meanwhile.\n"
                                        "Their pass marks were not saved; list the bills again.");
    prompts.expect(told + QStringLiteral(" The pass mark of 1 other bill was saved."));
    QVERIFY(m_w->CmdSave_Click());
    QVERIFY(prompts.allConsumed());
    QCOMPARE(termsOf(9002), QStringLiteral("2xchecked"));
    QCOMPARE(termsOf(9003), QString()); // the other vendor's bill is not passed
    QCOMPARE(termsOf(9001), QStringLiteral("Chapter 84"));
    QCOMPARE(fg->TextMatrix(2, 5), QStringLiteral("PASSED"));
    QCOMPARE(fg->TextMatrix(3, 5), QStringLiteral("NO"));
    QCOMPARE(fg->TextMatrix(3, 6), QStringLiteral("apter 84"));

    // Saved again, nothing more is written; B-3, as it now reads, is not tried again.
    prompts.expect(QStringLiteral("Bill PI/9003 (B-2 of 20/Apr/2026) was deleted meanwhile; list the bills "
                                  "again.\nIts pass mark was not saved."));
    QVERIFY(!m_w->CmdSave_Click());
    QVERIFY(prompts.allConsumed());
    QCOMPARE(termsOf(9003), QString());
    QCOMPARE(termsOf(9001), QStringLiteral("Chapter 84"));

    // B-1, passed by this list a moment ago, takes a new mark without a word.
    fg->moveTo(2, 5);
    type(QStringLiteral("n"));
    fg->moveTo(3, 5);
    type(QStringLiteral("n"));
    fg->moveTo(1, 5);
    type(QStringLiteral("y"));
    const int boxes = prompts.count();
    QVERIFY(m_w->CmdSave_Click());
    QCOMPARE(prompts.count(), boxes);
    QCOMPARE(termsOf(9002), QStringLiteral("1xchecked"));
}

// Another user passes B-3 with a remark while the list shows it not passed
// and this user marks it passed: the save holds it back, and its row shows
// the mark and remark stored for it, not the PASSED that was not saved. Saved
// again as it reads, it is left alone without a word.
void TestFrmBillPass::heldBackBillShowsItsStoredMark() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColSpId).toInt(), 9001);
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColPassed), QStringLiteral("NO"));
    fg->moveTo(3, FrmBillPass::ColPassed);
    type(QStringLiteral("y"));
    {
        db::Connection other;
        other.open(Globals::cnYear.path(), Globals::dbKey());
        other.execute(QStringLiteral("UPDATE SP SET TermsDelevary = '2xon hold' WHERE SPId = 9001"));
    }
    prompts.expect(QStringLiteral("Bill PI/9001 (B-3 of 10/May/2026) was changed meanwhile"));
    QVERIFY(!m_w->CmdSave_Click());
    QVERIFY(prompts.allConsumed());
    QCOMPARE(termsOf(9001), QStringLiteral("2xon hold"));
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColPassed), QStringLiteral("NO"));
    QCOMPARE(fg->TextMatrix(3, FrmBillPass::ColRemark), QStringLiteral("on hold"));

    const int boxes = prompts.count();
    QVERIFY(m_w->CmdSave_Click());
    QCOMPARE(prompts.count(), boxes);
    QCOMPARE(termsOf(9001), QStringLiteral("2xon hold"));
}

void TestFrmBillPass::clearAndClose() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    show();
    auto* fg = child<ui::FlexGrid>("Fg");
    fg->moveTo(1, 5);
    type(QStringLiteral("n"));
    child<QPushButton>("CmdCancel")->click();
    settle();
    // Clear drops the list unsaved and returns to selecting.
    QCOMPARE(fg->Rows(), 1);
    QVERIFY(!fg->isEnabled());
    QVERIFY(child<QPushButton>("CmdShow")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdSave")->isEnabled());
    QCOMPARE(focusName(), QStringLiteral("DTPFrDate"));
    QCOMPARE(termsOf(9002), QStringLiteral("1xchecked"));

    prompts.expect(QStringLiteral("Are you sure to Quit?"), ui::mb::No);
    child<QPushButton>("CmdClose")->click();
    settle();
    QVERIFY(m_w && m_w->isVisible());
    QCOMPARE(prompts.shown().last().flags & ui::mb::DefaultButton2, int(ui::mb::DefaultButton2));
    prompts.expect(QStringLiteral("Are you sure to Quit?"), ui::mb::Yes);
    child<QPushButton>("CmdClose")->click();
    settle();
    QVERIFY(!m_w || !m_w->isVisible());
}

void TestFrmBillPass::printOpensTheRegister() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QPointer<QWidget> shown;
    int docIdAtOpen = 0;
    WindowRegistry::add(QStringLiteral("RptBillPass"), WindowRegistry::Kind::Separate,
                        [&](const DocHandOver& h) {
                            docIdAtOpen = h.docId;
                            auto* w = new QWidget;
                            shown = w;
                            return w;
                        });
    QVERIFY(!child<QPushButton>("CmdPrint")->isEnabled());
    show();
    child<QPushButton>("CmdPrint")->click();
    settle();
    QVERIFY(shown);
    QCOMPARE(docIdAtOpen, 170);
    QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
    delete shown.data();
    WindowRegistry::clear();
}

// The sample's PI/1 is passed at its net of 24,119.00 (its lines and
// rounding alone make 20,350.42), PI/2 at 11,000.00.
void TestFrmBillPass::amountIsThePostedNet() {
    m_session.reset();
    m_session = std::make_unique<SampleSession>(QDate(2025, 12, 15), 1, 1);
    testsupport::Prompts prompts;
    QVERIFY(open());
    child<ui::DatePicker>("DTPFrDate")->setDate(QDate(2025, 4, 1));
    child<ui::DatePicker>("DTPToDate")->setDate(QDate(2025, 12, 15));
    child<QPushButton>("CmdShow")->setFocus();
    settle();
    press(Qt::Key_Space);
    auto* fg = child<ui::FlexGrid>("Fg");
    QCOMPARE(fg->Rows(), 3);
    QCOMPARE(fg->TextMatrix(1, 2), QStringLiteral("GBH/2025/418"));
    QCOMPARE(fg->TextMatrix(1, 3), QStringLiteral("24119.00"));
    QCOMPARE(fg->TextMatrix(2, 2), QStringLiteral("VEW/54"));
    QCOMPARE(fg->TextMatrix(2, 3), QStringLiteral("11000.00"));
    QCOMPARE(prompts.count(), 0);
}

QTEST_MAIN(TestFrmBillPass)
#include "tst_frmbillpass.moc"
