// What the entry windows make of the box being typed in: Save (by its
// access key, which leaves the focus in the box) checks the box first; a
// date box takes no key that cannot be part of a date; a quantity cell takes
// no quantity that its REAL column cannot give back exactly.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/StatusNote.h"
#include "requisitions/Register.h"
#include "sales/Register.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Searches every depth below w, ignoring case, and gives the first match or null, so each caller
// tests the result before clicking.
QPushButton* button(QWidget* w, const QString& name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

// Works as button() does, for a child of type T. With T = QWidget any kind of control matches,
// which lets a step name a box without saying whether it is a line edit or a combo box. Ignoring
// case also makes "fg" and "Fg" find the same grid.
template <typename T> T* childOf(QWidget* w, const QString& name) {
    for (T* c : w->findChildren<T*>())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// The master account id behind a typed code. The save test takes a result above 0 as "this code
// exists" and anything else as "this code must be refused", so the expected outcome comes from the
// sample data and not from a flag in the row.
qint32 actIdOf(const QString& code) {
    return Globals::cnMaster
        .scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE NewId = 1 AND ActUsrCode1 = ?"), {code})
        .toInt();
}

// Sends Escape only while a popup is open; without that test the key would go to the entry window
// itself.
void closePopup() {
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
}

} // namespace

// Drives real entry windows by keyboard against a fresh sample session for each data row. The
// *_data slots run before init(), so they may only build strings and must not touch the session or
// a window. A row's steps string is split at blanks and each piece is carried out by run() on m_w,
// which open() has set; the test slot then types into the box or cell it is about and looks at the
// prompts, the window's state and the stored row.
class TestBoxChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void saveChecksTheBoxBeingLeft_data();
    void saveChecksTheBoxBeingLeft();
    void dateBoxesRefuseLetters_data();
    void dateBoxesRefuseLetters();
    void quantityRuleStopsAtExactStorage_data();
    void quantityRuleStopsAtExactStorage();
    void quantityBeyondExactStorageRefused_data();
    void quantityBeyondExactStorageRefused();

private:
    bool open(const QString& window);
    bool run(const QString& step);
    void typeInto(QWidget* box, const QString& text);

    std::unique_ptr<SampleSession> m_session;
    // Kept in a member so that cleanup() can delete the window even when a failed QVERIFY has left
    // the test slot early. The QPointer turns null if the window has already gone, and deleting
    // null does nothing.
    QPointer<docservices::DocWindow> m_w;
};

// Runs before every data row, so a document saved or an account changed by one row is not seen by
// the next. The windows must be registered before open() asks the registry for one by name.
void TestBoxChecks::init() {
    m_session = std::make_unique<SampleSession>(QDate(2026, 5, 6));
    orders::registerWindows();
    invoices::registerWindows();
    requisitions::registerWindows();
    sales::registerWindows();
    // Answers the password question in code, so that Edit does not wait for someone to type.
    VLChkRgt::setEdtDelPassPrompt([] { return kSampleEdtDelPass; });
}

// The window goes first, while the session it was opened in still exists. The password answer is
// then taken back, and the session ends last.
void TestBoxChecks::cleanup() {
    delete m_w.data();
    VLChkRgt::setEdtDelPassPrompt({});
    m_session.reset();
}

// A name that gives no window, or one that is not a DocWindow, leaves m_w null and returns false,
// so the tests stop here before they use m_w.
bool TestBoxChecks::open(const QString& window) {
    m_w = qobject_cast<docservices::DocWindow*>(WindowRegistry::create(window));
    return m_w && showActive(m_w);
}

// Replaces the box's text by selecting it first, so the keys overwrite and do not append. It ends
// with the focus still in the box: run() adds a Tab when the box is to be left, while the save
// test depends on there being none.
void TestBoxChecks::typeInto(QWidget* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    settle();
    if (auto* e = qobject_cast<QLineEdit*>(box)) e->selectAll();
    // An editable combo box holds its text in an inner line edit, so the selection has to be made
    // there; a combo box without one is left as it is.
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit()) c->lineEdit()->selectAll();
    type(text);
}

// One step of the set-up: "debtors" (GBH01 and SGF01 made debtors, as the
// sales bill's consignee and customer), "new" (New, every question answered Yes),
// "box:<name>:<text>" (typed over the box's text, then Tab), or
// "save" (Alt+S), "edit:<table>" (the document just saved shown by its
// number and Edit pressed),
// "pick:<list>:<index>" (the list's item chosen),
// "cell:<grid>:<col>:<text>" (typed into row 1 of the grid, then Enter), or
// "extras" (a value typed for every extra field).
bool TestBoxChecks::run(const QString& step) {
    // A missing part reads as an empty string through p.value(). Since steps are split at blanks
    // and parts at colons, a typed text can hold neither.
    const QStringList p = step.split(QLatin1Char(':'));
    const QString& what = p.first();
    if (what == QLatin1String("debtors")) {
        // Written straight to the table, so this step has to come before the boxes that need these
        // accounts as debtors, as in the frmSales165 row.
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActMst SET ActGrpId = 5 WHERE ActId IN (32, 33)"));
        return true;
    }
    if (what == QLatin1String("new")) {
        QPushButton* b = button(m_w, QStringLiteral("CmdNew"));
        if (!b || !b->isEnabled()) return false;
        b->click();
        settle();
        // The click alone proves nothing, as the window may ask or decline; the step passes only
        // if the window really is in New mode.
        return m_w->mode() == docservices::DocMode::New;
    }
    if (what == QLatin1String("box")) {
        QWidget* box = childOf<QWidget>(m_w, p.value(1));
        if (!box || !box->isEnabled()) return false;
        typeInto(box, p.value(2));
        // Leaving the box by Tab lets it deal with its text before the next step. The box that
        // gets the focus may drop a list, which would catch the next keys, so it is closed.
        press(Qt::Key_Tab);
        closePopup();
        return true;
    }
    if (what == QLatin1String("save")) {
        press(Qt::Key_S, Qt::AltModifier);
        // An access key clicks its button with a short animation, so bSaved() is read only after
        // that click has finished.
        return waitForAnimatedClicks() && m_w->bSaved();
    }
    if (what == QLatin1String("edit")) {
        // The saved document's number typed in the number box shows it.
        const QString table = p.value(1);
        // Table and key column are put into the SQL text because names cannot be bound as
        // parameters. "SP" pairs with SPId and any other table with SPOrdId, so a step for a third
        // table needs its own case here.
        const QString key = table == QLatin1String("SP") ? QStringLiteral("SPId") : QStringLiteral("SPOrdId");
        const QString no =
            one(QStringLiteral("SELECT DocNo FROM %1 WHERE %2 = ?").arg(table, key), {m_w->savedId()})
                .toString();
        auto* number = childOf<QLineEdit>(m_w, QStringLiteral("TxtDocNo"));
        // An empty number means the saved row was not found; typing it would only clear the box
        // and show no document.
        if (no.isEmpty() || !number || !number->isEnabled()) return false;
        typeInto(number, no);
        press(Qt::Key_Tab);
        QPushButton* b = button(m_w, QStringLiteral("CmdEdit"));
        if (!b || !b->isEnabled()) return false;
        b->click();
        settle();
        return m_w->mode() == docservices::DocMode::Edit;
    }
    if (what == QLatin1String("pick")) {
        auto* list = childOf<QComboBox>(m_w, p.value(1));
        // The index counts from 0, so "pick:CboType:0" needs at least one item in the list; a list
        // that is empty fails the step here.
        if (!list || list->count() <= p.value(2).toInt()) return false;
        list->setCurrentIndex(p.value(2).toInt());
        return true;
    }
    if (what == QLatin1String("extras")) {
        auto* g = childOf<ui::FlexGrid>(m_w, QStringLiteral("fgExtra"));
        if (!g) return false;
        for (int r = 1; r < g->Rows(); ++r) {
            // Rows with nothing in column 1 are passed over; the others get "5" in column 2.
            if (g->TextMatrix(r, 1).trimmed().isEmpty()) continue;
            g->setFocus();
            settle();
            g->moveTo(r, 2);
            type(QStringLiteral("5"));
            enter();
            closePopup();
        }
        // An editor still open after Enter means the cell did not take its value, so the step
        // fails. The "cell" step below judges its entry the same way.
        return !g->isEditing();
    }
    if (what == QLatin1String("cell")) {
        auto* g = childOf<ui::FlexGrid>(m_w, p.value(1));
        if (!g) return false;
        g->setFocus();
        settle();
        g->moveTo(1, p.value(2).toInt());
        type(p.value(3));
        enter();
        closePopup();
        return !g->isEditing();
    }
    // A misspelt step fails the test at once and is not passed over.
    return false;
}

// Gives 22 rows: nine windows with a known and an unknown code each, and two windows in Edit mode
// with the same two cases.
void TestBoxChecks::saveChecksTheBoxBeingLeft_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");  // a document that saves, steps separated by blanks
    QTest::addColumn<QString>("box");    // the box retyped before Alt+S
    QTest::addColumn<QString>("stored"); // the stored account of the saved document (? is its key)
    QTest::addColumn<QString>("code");   // typed over the box's code

    // The column read back must be the one the retyped box fills, and it differs by window: the
    // party is ActId or Act1Id, while the customer is CNTId in frmSO and CustId in frmSales165.
    // The other code must differ from the one the steps type, or a save that kept the old account
    // would pass unnoticed.
    const struct {
        const char* window;
        const char* steps;
        const char* box;
        const char* stored;
        const char* other; // another code the box takes
    } windows[] = {
        {"frmPO", "new box:TxtParty:DST01 pick:CboType:0 cell:fg:1:BR-6205 cell:fg:4:4 cell:fg:5:10 extras",
         "TxtParty", "SELECT ActId FROM SPOrd WHERE SPOrdId = ?", "PCL01"},
        {"frmPOKMV",
         "new box:TxtParty:DST01 pick:CboType:0 cell:fg:1:BR-6205 cell:fg:4:4 cell:fg:5:10 extras",
         "TxtParty", "SELECT ActId FROM SPOrd WHERE SPOrdId = ?", "PCL01"},
        {"frmBR", "new box:TxtParty:DST01 cell:fg:1:BR-6205 cell:fg:4:4 cell:fg:5:10 extras", "TxtParty",
         "SELECT ActId FROM SPOrd WHERE SPOrdId = ?", "PCL01"},
        {"frmSO",
         "new box:TxtParty:GBH01 box:TxtCustomer:DST01 cell:fg:1:BR-6205 cell:fg:4:4 cell:fg:5:10 extras",
         "TxtCustomer", "SELECT CNTId FROM SPOrd WHERE SPOrdId = ?", "PCL01"},
        {"frmQuotRec", "new box:TxtParty:DST01 cell:Fg:1:BR-6205 cell:Fg:3:4 cell:Fg:5:10", "TxtParty",
         "SELECT Act1Id FROM SP WHERE SPId = ?", "PCL01"},
        {"frmPur170EX",
         "new box:TxtParty:DST01 pick:cmbPurAct:0 pick:cmbBillType:0 cell:Fg:1:BR-6205 cell:Fg:5:4 "
         "cell:Fg:7:10",
         "TxtParty", "SELECT Act1Id FROM SP WHERE SPId = ?", "PCL01"},
        {"frmPur170KMV", "new box:TxtParty:DST01 cell:Fg:1:BR-6205 cell:Fg:6:4 cell:Fg:7:10", "TxtParty",
         "SELECT Act1Id FROM SP WHERE SPId = ?", "PCL01"},
        {"frmDC164",
         "new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:BR-6205 cell:Fg:5:4 cell:Fg:7:10",
         "TxtParty", "SELECT Act1Id FROM SP WHERE SPId = ?", "PCL01"},
        {"frmSales165",
         "debtors new box:TxtParty:DST01 box:TxtCnge:GBH01 box:TxtCustCode:MAE01 cell:Fg:1:BR-6205 "
         "cell:Fg:5:4 cell:Fg:7:10",
         "TxtCustCode", "SELECT CustId FROM SP WHERE SPId = ?", "SGF01"},
    };
    // A stored document being changed checks the same way.
    const char* challan = "new box:TxtParty:GBH01 box:TxtCustomer:SGF01 cell:Fg:1:BR-6205 cell:Fg:5:4 "
                          "cell:Fg:7:10 save edit:SP";
    // Both documents are saved and then reopened by the last step, so the box is retyped over a
    // stored account. The table named after "edit:" must be the one the window saves to.
    const char* order = "new box:TxtParty:DST01 pick:CboType:0 cell:fg:1:BR-6205 cell:fg:4:4 cell:fg:5:10 "
                        "extras save edit:SPOrd";
    // The challan's customer starts as SGF01, so DST01 is a real change there. The order's party
    // is already DST01, so its row uses PCL01 in place of it; "ZZZ" stays the unknown code for
    // both.
    for (const char* code : {"DST01", "ZZZ"}) {
        QTest::addRow("frmDC164 in edit: %s", code) << "frmDC164" << challan << "TxtCustomer"
                                                    << "SELECT CustId FROM SP WHERE SPId = ?" << code;
        // The QByteArray makes this a comparison of characters; two plain const char pointers
        // would be compared by address.
        QTest::addRow("frmPO in edit: %s", code == QByteArray("ZZZ") ? "ZZZ" : "PCL01")
            << "frmPO" << order << "TxtParty"
            << "SELECT ActId FROM SPOrd WHERE SPOrdId = ?"
            << (code == QByteArray("ZZZ") ? QStringLiteral("ZZZ") : QStringLiteral("PCL01"));
    }
    for (const auto& w : windows) {
        QTest::addRow("%s: another code", w.window)
            << QString::fromLatin1(w.window) << QString::fromLatin1(w.steps) << QString::fromLatin1(w.box)
            << QString::fromLatin1(w.stored) << QString::fromLatin1(w.other);
        // "ZZZ" goes into the same steps and box as the row above, so the code typed is the only
        // difference between a save and a refusal.
        QTest::addRow("%s: unknown code", w.window)
            << QString::fromLatin1(w.window) << QString::fromLatin1(w.steps) << QString::fromLatin1(w.box)
            << QString::fromLatin1(w.stored) << QStringLiteral("ZZZ");
    }
}

void TestBoxChecks::saveChecksTheBoxBeingLeft() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(QString, code);

    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    QVERIFY(open(window));
    // Every step has to succeed before the next one, and the last prompt is added to the failure
    // text because it usually tells why a window declined.
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(run(s), qPrintable(s + QStringLiteral(": ") + prompts.lastText()));
    QWidget* target = childOf<QWidget>(m_w, box);
    QVERIFY(target && target->isEnabled());
    // Drops the prompts of the set-up, so that the first one looked at below belongs to this save.
    prompts.clear();

    // The code typed over the box's own and saved at once, the focus still in the box.
    typeInto(target, code);
    // The focus may sit in a part inside the box, such as a combo box's line edit, so a descendant
    // counts as well. If the focus had moved on, the box would have been checked on leaving and
    // the save would prove nothing.
    QVERIFY2(QApplication::focusWidget() == target || target->isAncestorOf(QApplication::focusWidget()),
             qPrintable(focusName()));
    // Taken before the key because a document in Edit already has an id; a refused save must leave
    // that id and the mode as they were, not at zero or New.
    const qint32 savedBefore = m_w->savedId();
    const docservices::DocMode modeBefore = m_w->mode();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(waitForAnimatedClicks());
    settle();

    const qint32 want = actIdOf(code);
    if (want > 0) {
        QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
        QVERIFY(m_w->savedId() > 0);
        // Reading the stored row shows that the new code was resolved before saving. With PCL01
        // typed over DST01, a save that used the account from the earlier entry would give DST01's
        // id here.
        QCOMPARE(one(stored, {m_w->savedId()}).toInt(), want);
    } else {
        // After a refusal bSaved() must be false in Edit mode too, even though the same window
        // saved this document a few steps earlier.
        QVERIFY(!m_w->bSaved());
        QCOMPARE(m_w->savedId(), savedBefore);
        QVERIFY(prompts.count() >= 1);
        // The first prompt has to be the one about the code: the box is checked before other
        // questions or messages of the save come up.
        QVERIFY2(prompts.shown().first().text.contains(QStringLiteral("with this code")),
                 qPrintable(prompts.shown().first().text));
        QVERIFY(m_w->mode() == modeBefore);
    }
}

// Includes frmPOSch, which has no row in the other two tables of windows.
void TestBoxChecks::dateBoxesRefuseLetters_data() {
    QTest::addColumn<QString>("window");
    for (const char* w : {"frmPO", "frmPOKMV", "frmBR", "frmSO", "frmQuotRec", "frmPOSch", "frmPur170EX",
                          "frmPur170KMV", "frmDC164", "frmSales165"})
        QTest::addRow("%s", w) << QString::fromLatin1(w);
}

// Every date box of a new document: "DST" typed into it is refused key by
// key with a note and never enters the figure, so leaving the box keeps its
// date without a message; the boxes that follow it (due days) keep theirs.
void TestBoxChecks::dateBoxesRefuseLetters() {
    QFETCH(QString, window);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    QVERIFY(open(window));
    QVERIFY(run(QStringLiteral("new")));
    int tried = 0;
    for (ui::DatePicker* d : m_w->findChildren<ui::DatePicker*>()) {
        // Boxes the user cannot reach in a new document are skipped. The count of those tried is
        // checked at the end, so a window in which every box was skipped does not pass.
        if (!d->isVisible() || !d->isEnabled()) continue;
        ++tried;
        auto* dueDays = childOf<QLineEdit>(m_w, QStringLiteral("TxtDueDays"));
        // Read again for each date box, since the due days could follow a date that changed; they
        // are compared after that box has been left.
        const QString daysBefore = dueDays ? dueDays->text() : QString();
        d->setFocus(Qt::TabFocusReason);
        settle();
        // A list or calendar opened by the focus would take the letters in place of the box.
        closePopup();
        const QDate before = d->date();
        prompts.clear();
        type(QStringLiteral("DST"));
        QVERIFY2(ui::lastStatusNote().contains(QStringLiteral("cannot be part of a date")),
                 qPrintable(d->objectName() + QStringLiteral(": ") + ui::lastStatusNote()));
        // A refused key is told by the status note alone; a message box here would interrupt
        // typing.
        QCOMPARE(prompts.count(), 0);
        press(Qt::Key_Tab);
        settle();
        closePopup();
        // Compared after Tab, because a half-typed text would show its effect on the date only
        // when the box is left.
        QVERIFY2(d->date() == before,
                 qPrintable(d->objectName() + QStringLiteral(": ") + d->date().toString(Qt::ISODate)));
        // An empty box counts 0 days, as the due date it gives.
        if (dueDays)
            QVERIFY2(dueDays->text().toInt() == daysBefore.toInt(),
                     qPrintable(d->objectName() + QStringLiteral(": ") + dueDays->text() +
                                QStringLiteral(" for ") + daysBefore));
        QVERIFY2(prompts.shown().isEmpty(),
                 qPrintable(d->objectName() + QStringLiteral(": ") + prompts.lastText()));
    }
    QVERIFY(tried > 0);
}

// The limit follows from a double's 53 significant bits. Just below 2^39 neighbouring doubles lie
// 2^-14, about 0.00006, apart, so rounding to four places gives every figure back. From 2^39
// upward the gap is 2^-13, about 0.00012, which is wider than one ten-thousandth, so some
// four-place figures would come back changed. 2^39 itself is exact and is the last one taken.
void TestBoxChecks::quantityRuleStopsAtExactStorage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("2^39") << "549755813888" << true;
    QTest::newRow("just below, four places") << "549755813887.9999" << true;
    QTest::newRow("one ten-thousandth above") << "549755813888.0001" << false;
    // This whole number would fit a double exactly; it is refused because the rule limits the size
    // of the figure and does not test each one for exactness.
    QTest::newRow("a whole one above") << "549755813889" << false;
}

// Every figure the rule takes comes back from a REAL column as typed.
void TestBoxChecks::quantityRuleStopsAtExactStorage() {
    QFETCH(QString, text);
    QFETCH(bool, taken);
    const ui::NumberRule rule = ui::NumberRule::quantity();
    QCOMPARE(ui::checkNumber(text, rule, false) == ui::NumberFault::None, taken);
    // A refused figure is never stored, so there is no round trip to check.
    if (!taken) return;
    // The number is printed with four places, so "549755813888" is compared as
    // "549755813888.0000". A new row therefore needs either no decimals or exactly four.
    const QString fourPlaces = text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0000");
    // No database is used here; the trip through a double stands for the column.
    QCOMPARE(QString::number(text.toDouble(), 'f', 4), fourPlaces);
}

// The steps stop once the item is in row 1, leaving the quantity to the test. The quantity's
// column differs by window, from 3 in frmQuotRec to 6 in frmPur170KMV, and must agree with the
// columns typed in the save test's steps.
void TestBoxChecks::quantityBeyondExactStorageRefused_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("col");
    QTest::newRow("frmPO") << "frmPO"
                           << "new box:TxtParty:DST01 cell:fg:1:BR-6205"
                           << "fg" << 4;
    QTest::newRow("frmPOKMV") << "frmPOKMV"
                              << "new box:TxtParty:DST01 cell:fg:1:BR-6205"
                              << "fg" << 4;
    QTest::newRow("frmBR") << "frmBR"
                           << "new box:TxtParty:DST01 cell:fg:1:BR-6205"
                           << "fg" << 4;
    QTest::newRow("frmSO") << "frmSO"
                           << "new box:TxtParty:DST01 cell:fg:1:BR-6205"
                           << "fg" << 4;
    QTest::newRow("frmQuotRec") << "frmQuotRec"
                                << "new box:TxtParty:DST01 cell:Fg:1:BR-6205"
                                << "Fg" << 3;
    QTest::newRow("frmPur170EX") << "frmPur170EX"
                                 << "new box:TxtParty:DST01 cell:Fg:1:BR-6205"
                                 << "Fg" << 5;
    QTest::newRow("frmPur170KMV") << "frmPur170KMV"
                                  << "new box:TxtParty:DST01 cell:Fg:1:BR-6205"
                                  << "Fg" << 6;
    QTest::newRow("frmDC164") << "frmDC164"
                              << "new box:TxtParty:DST01 cell:Fg:1:BR-6205"
                              << "Fg" << 5;
    QTest::newRow("frmSales165") << "frmSales165"
                                 << "new box:TxtParty:DST01 cell:Fg:1:BR-6205"
                                 << "Fg" << 5;
}

// 2^39 with four places is the largest quantity a REAL column gives back
// as it was typed: one ten-thousandth more is refused with a message.
void TestBoxChecks::quantityBeyondExactStorageRefused() {
    QFETCH(QString, window);
    QFETCH(QString, steps);
    QFETCH(QString, grid);
    QFETCH(int, col);
    Prompts prompts;
    prompts.answerAll(ui::mb::Yes);
    QVERIFY(open(window));
    for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(run(s), qPrintable(s + QStringLiteral(": ") + prompts.lastText()));
    auto* g = childOf<ui::FlexGrid>(m_w, grid);
    QVERIFY(g);
    // Whatever the cell shows before typing, blank or not, is what a refusal has to leave behind.
    const QString held = g->TextMatrix(1, col);

    // Sets focus and cell anew each time, as the message after a refusal may have moved either. An
    // editor left open by a refusal is closed, so that the grid's own text is read and the second
    // figure starts in a fresh cell.
    auto typeCell = [&](const QString& text) {
        g->setFocus();
        settle();
        g->moveTo(1, col);
        type(text);
        enter();
        if (g->isEditing()) g->closeEditor();
    };
    prompts.clear();
    typeCell(QStringLiteral("549755813888.0001"));
    QVERIFY2(prompts.count() >= 1, "no message");
    // The message has to name the limit itself, 2^39, and not the figure that was typed.
    QVERIFY2(prompts.shown().first().text.contains(QStringLiteral("must not be greater than 549755813888")),
             qPrintable(prompts.shown().first().text));
    QCOMPARE(g->TextMatrix(1, col), held);

    // The limit itself must go in. Other prompts may still appear for so large a quantity, so only
    // the one about the maximum is ruled out.
    prompts.clear();
    typeCell(QStringLiteral("549755813888"));
    for (const ui::Prompt& p : prompts.shown())
        QVERIFY2(!p.text.contains(QStringLiteral("must not be greater")), qPrintable(p.text));
    QCOMPARE(g->TextMatrix(1, col).remove(QLatin1Char(',')).toDouble(), 549755813888.0);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBoxChecks)
#include "tst_boxchecks.moc"
