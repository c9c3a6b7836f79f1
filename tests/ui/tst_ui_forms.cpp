/*
 * Runs the LibFun01 form routines on live widgets and compares the state they leave behind. The
 * clearing, locking and enabling tests mostly build a fresh EntryWindow whose controls start in a
 * filled state, call one routine, then read the widgets back, with a shared helper for the inputs.
 * Today's date is pinned around each test because a cleared date picker is expected to show it,
 * and message boxes are counted through Prompts. Focus and Enter-key tests use uitest::Form
 * instead, which has to be shown and active first. The string and key-filter functions are checked
 * from data tables.
 */
#include "CoreSwitches.h"
#include "Prompts.h"
#include "UiTestForm.h"

#include "core/LibFun01Forms.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using uitest::settle;
using uitest::showActive;

namespace {

// Stands in for the item grid: it cuts itself back on request.
class FakeGrid : public QWidget {
    Q_OBJECT
public:
    // The dynamic property is what marks a widget as a grid, independent of its C++ class. The
    // fgBroken widget further down sets the same property without offering clearToOneRow, which is
    // how the failing case is produced.
    FakeGrid() { setProperty("FlexGrid", true); }
    int rows = 7;
    // Q_INVOKABLE lets the method be called by name through the meta-object, so the caller needs
    // no knowledge of this class. The count goes from 7 to 2, so a test can tell a grid that was
    // cut from one left alone.
    Q_INVOKABLE void clearToOneRow() { rows = 2; }
};

// Every kind of control the clearing routines know, filled in.
class EntryWindow : public QWidget {
public:
    EntryWindow() {
        // The layout must be installed before the first add(), which fetches it through layout().
        // Starting values differ from the cleared ones, otherwise a routine that did nothing would
        // pass.
        auto* lay = new QVBoxLayout(this);
        txtDocNo = add(new QLineEdit(QStringLiteral("42")), "txtDocNo");
        txtRemarks = add(new QPlainTextEdit(QStringLiteral("urgent")), "txtRemarks");
        cboType = add(new QComboBox, "cboType");
        cboType->addItems({QStringLiteral("BO"), QStringLiteral("SC")});
        // Index 1 is neither the 0 that Qt picks when items are first added nor the -1 that means
        // no selection.
        cboType->setCurrentIndex(1);
        cboParty = add(new QComboBox, "cboParty");
        // An editable combo holds text apart from its selected index, so the checks look at both.
        cboParty->setEditable(true);
        cboParty->addItem(QStringLiteral("Acme Forgings"));
        cboParty->setCurrentIndex(0);
        lstDocs = add(new QListWidget, "lstDocs");
        lstDocs->addItems({QStringLiteral("1"), QStringLiteral("2")});
        lstDocs->setCurrentRow(1);
        chkOpen = add(new QCheckBox(QStringLiteral("Open Quantity")), "chkOpen");
        chkOpen->setChecked(true);
        optScreen = add(new QRadioButton(QStringLiteral("Screen")), "optScreen");
        optPrinter = add(new QRadioButton(QStringLiteral("Printer")), "optPrinter");
        // An exclusive group refuses to uncheck its checked button. Clearing both options
        // therefore means lifting exclusivity for a moment and putting it back, which
        // optionButtonsCanBeChosenAgainAfterClearing verifies.
        auto* group = new QButtonGroup(this);
        group->addButton(optScreen);
        group->addButton(optPrinter);
        optPrinter->setChecked(true);
        DTPOrder = add(new ui::DatePicker(QStringLiteral("dd-MM-yyyy")), "DTPOrder");
        DTPOrder->setDate(QDate(2020, 1, 1));
        fg = add(new QTableWidget(10, 3), "fg");
        for (int r = 0; r < 10; ++r)
            fg->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        fgTerm = add(new FakeGrid, "fgTerm");
        lblTotAmt = add(new QLabel(QStringLiteral("1250.00")), "lblTotAmt");
        // The tag separates a label holding a value from a caption: ClearCtrls empties this one
        // and leaves the untagged lblVendor as it is.
        ui::setTag(lblTotAmt, ui::TagVal);
        lblVendor = add(new QLabel(QStringLiteral("Vendor")), "lblVendor");
        line = add(new QFrame, "Line1");
        line->setFrameShape(QFrame::HLine);
        FrameDet = add(new QGroupBox(QStringLiteral("Details")), "FrameDet");
        // Parented to the frame and not to the window, so it is reached only by a routine that
        // descends into containers.
        txtInFrame = new QLineEdit(QStringLiteral("in frame"), FrameDet);
        txtInFrame->setObjectName(QStringLiteral("txtInFrame"));
        auto* tabs = add(new QTabWidget, "tabs");
        auto* page = new QWidget;
        // Sits deeper still: addTab moves the page inside the tab widget, so looking at the
        // window's direct children would miss this box.
        txtOnTab = new QLineEdit(QStringLiteral("on tab"), page);
        txtOnTab->setObjectName(QStringLiteral("txtOnTab"));
        tabs->addTab(page, QStringLiteral("Extra"));
        cmdNew = add(new QPushButton(QStringLiteral("&New")), "cmdNew");
        cmdSave = add(new QPushButton(QStringLiteral("&Save")), "cmdSave");
        (void)lay;
    }
    // Adding to the layout also makes the window the parent, which gives it ownership and lets
    // findChildren see the widget. The pointer comes back with its own type, so creation and field
    // assignment fit on one line.
    template <typename W> W* add(W* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        layout()->addWidget(w);
        return w;
    }
    // These pointers own nothing; the widgets are deleted along with the window's widget tree and
    // must not be used after it.
    QLineEdit* txtDocNo;
    QPlainTextEdit* txtRemarks;
    QComboBox* cboType;
    QComboBox* cboParty;
    QListWidget* lstDocs;
    QCheckBox* chkOpen;
    QRadioButton* optScreen;
    QRadioButton* optPrinter;
    ui::DatePicker* DTPOrder;
    QTableWidget* fg;
    FakeGrid* fgTerm;
    QLabel* lblTotAmt;
    QLabel* lblVendor;
    QFrame* line;
    QGroupBox* FrameDet;
    QLineEdit* txtInFrame;
    QLineEdit* txtOnTab;
    QPushButton* cmdNew;
    QPushButton* cmdSave;
};

// Must differ from the date DTPOrder starts with, or a picker that was never reset would go
// unnoticed.
const QDate Today(2026, 2, 10);

} // namespace

class TestUiForms : public QObject {
    Q_OBJECT

    static void verifyInputsEmpty(EntryWindow& w) {
        // A failing QCOMPARE or QVERIFY returns from this helper only. The test is marked failed,
        // yet the caller carries on with its next line.
        QCOMPARE(w.txtDocNo->text(), QString());
        QCOMPARE(w.txtRemarks->toPlainText(), QString());
        QCOMPARE(w.cboType->currentIndex(), -1);
        QCOMPARE(w.cboParty->currentIndex(), -1);
        QCOMPARE(w.cboParty->currentText(), QString());
        QCOMPARE(w.lstDocs->currentRow(), -1);
        // Qt tracks the current row and the selection separately, so a list can lose one and keep
        // the other.
        QVERIFY(w.lstDocs->selectedItems().isEmpty());
        QVERIFY(!w.chkOpen->isChecked());
        QVERIFY(!w.optScreen->isChecked());
        QVERIFY(!w.optPrinter->isChecked());
        // A picker is cleared to today's date, not to an empty one, so this relies on init()
        // having pinned the date.
        QCOMPARE(w.DTPOrder->date(), Today);
        QCOMPARE(w.txtInFrame->text(), QString());
        QCOMPARE(w.txtOnTab->text(), QString());
    }

private Q_SLOTS:
    // Qt Test calls init() before every test function and every data row, and cleanup() after
    // each, even when the test failed, so a pinned date does not leak into the next one.
    void init() { testsupport::coreSwitches().fixToday(Today); }
    void cleanup() { testsupport::coreSwitches().releaseToday(); }

    void clearCtrlsEmptiesInputsAndCutsGrids() {
        EntryWindow w;
        testsupport::Prompts prompts;
        LibFun01::ClearCtrls(&w);
        verifyInputsEmpty(w);
        QCOMPARE(w.fg->rowCount(), 1);
        // The single row left must be blank too: its first cell held "1" before, and a null item
        // means that text is gone.
        QVERIFY(!w.fg->item(0, 0));
        QCOMPARE(w.fgTerm->rows, 2);
        QCOMPARE(w.lblTotAmt->text(), QString());
        QCOMPARE(w.lblVendor->text(), QStringLiteral("Vendor"));
        // Enables and disables nothing.
        for (QWidget* c : w.findChildren<QWidget*>())
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        QCOMPARE(prompts.count(), 0);
    }

    // Being disabled does not exempt a control from clearing: txtDocNo loses its text while
    // staying disabled.
    void clearCtrlsLeavesDisabledControlsDisabled() {
        EntryWindow w;
        w.cmdSave->setEnabled(false);
        w.txtDocNo->setEnabled(false);
        LibFun01::ClearCtrls(&w);
        QVERIFY(!w.cmdSave->isEnabled());
        QVERIFY(!w.txtDocNo->isEnabled());
        QCOMPARE(w.txtDocNo->text(), QString());
    }

    void clearLockCtrlsEmptiesAndDisables() {
        EntryWindow w;
        testsupport::Prompts prompts;
        LibFun01::ClearLockCtrls(&w);
        verifyInputsEmpty(w);
        // The casts give the list a single element type, which the range loop needs.
        for (QWidget* c :
             {static_cast<QWidget*>(w.txtDocNo), static_cast<QWidget*>(w.txtRemarks),
              static_cast<QWidget*>(w.cboType), static_cast<QWidget*>(w.cboParty),
              static_cast<QWidget*>(w.lstDocs), static_cast<QWidget*>(w.chkOpen),
              static_cast<QWidget*>(w.optScreen), static_cast<QWidget*>(w.DTPOrder),
              static_cast<QWidget*>(w.fg), static_cast<QWidget*>(w.fgTerm), static_cast<QWidget*>(w.FrameDet),
              static_cast<QWidget*>(w.txtInFrame), static_cast<QWidget*>(w.txtOnTab),
              static_cast<QWidget*>(w.cmdNew), static_cast<QWidget*>(w.cmdSave)})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        // Grids keep their rows, labels their captions; lines are untouched.
        QCOMPARE(w.fg->rowCount(), 10);
        QCOMPARE(w.fgTerm->rows, 7);
        // Unlike ClearCtrls, this routine keeps even the text of a label tagged as a value.
        QCOMPARE(w.lblTotAmt->text(), QStringLiteral("1250.00"));
        QVERIFY(w.lblTotAmt->isEnabled());
        QVERIFY(w.line->isEnabled());
        // The window enables the buttons it needs itself.
        w.cmdNew->setEnabled(true);
        // isEnabled() is true only when the ancestors are enabled as well, so this also shows that
        // the window itself was not disabled.
        QVERIFY(w.cmdNew->isEnabled());
        QCOMPARE(prompts.count(), 0);
    }

    void enableCtrlsUndoesClearLock() {
        EntryWindow w;
        LibFun01::ClearLockCtrls(&w);
        LibFun01::EnableCtrls(&w);
        for (QWidget* c : ui::controlsOf(&w))
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        // A child disabled in its own right stays disabled when its container is enabled again, so
        // the nested boxes are checked by name.
        QVERIFY(w.txtInFrame->isEnabled());
        QVERIFY(w.txtOnTab->isEnabled());
    }

    void optionButtonsCanBeChosenAgainAfterClearing() {
        EntryWindow w;
        LibFun01::ClearCtrls(&w);
        w.optScreen->setChecked(true);
        // Checking the second option unchecks the first only while the group is exclusive. Had
        // clearing left that off, both would now be checked.
        w.optPrinter->setChecked(true);
        QVERIFY(!w.optScreen->isChecked()); // still exclusive
        QVERIFY(w.optPrinter->group()->exclusive());
    }

    void clearCtrlsStopsAtAControlItCannotClear() {
        EntryWindow w;
        auto* broken = new QWidget; // says it is a grid but cannot be cut back
        broken->setObjectName(QStringLiteral("fgBroken"));
        broken->setProperty("FlexGrid", true);
        // Position matters: it is added behind the regular controls and ahead of the extra line
        // edit, so the test can tell what was handled before the error from what was not.
        w.layout()->addWidget(broken);
        auto* after = new QLineEdit(QStringLiteral("after"));
        w.layout()->addWidget(after);
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("438, Object doesn't support this property or method"));
        LibFun01::ClearCtrls(&w);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Velmora Libraty Procedure 01/03 Error"));
        // The mask drops the flag bits outside 0x70, so they cannot disturb the comparison with
        // Critical.
        QCOMPARE(prompts.shown().first().flags & 0x70, ui::mb::Critical);
        QVERIFY(prompts.lastText().startsWith(
            QStringLiteral("Please note down the following error message, and contact Velmora.\n\n")));
        QCOMPARE(w.txtDocNo->text(), QString());          // before it: cleared
        QCOMPARE(after->text(), QStringLiteral("after")); // after it: as it was

        // ClearLockCtrls goes on past it silently.
        LibFun01::ClearLockCtrls(&w);
        // The count is cumulative: still 1 after the second call means ClearLockCtrls showed no
        // message of its own.
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(after->text(), QString());
        QVERIFY(!after->isEnabled());
        QVERIFY(!broken->isEnabled());
    }

    void clearingDropsAWaitingCheck() {
        uitest::Form f;
        testsupport::Prompts prompts;
        auto* v = ui::Validation::of(&f);
        // Returning false rejects the value. The lambda captures the form by reference, so it must
        // not run after the form is gone.
        v->add(f.txtA, [&] {
            if (!f.txtA->text().isEmpty()) return true;
            ui::MsgBox(QStringLiteral("Value required"));
            return false;
        });
        // Clicking a control that does not cause validation takes focus from txtA without running
        // its check, which then stays pending.
        ui::setCausesValidation(f.cmdCancel, false);
        QVERIFY(showActive(&f));
        f.txtA->setFocus();
        QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
        QCOMPARE(v->pending(), f.txtA);
        LibFun01::ClearCtrls(&f);
        QCOMPARE(v->pending(), nullptr);
        // ClearCtrls has emptied txtA, so a check still waiting would now fail and show "Value
        // required". Focus reaching txtB with no prompt proves it was dropped.
        QTest::mouseClick(f.txtB, Qt::LeftButton);
        settle();
        QCOMPARE(uitest::focusName(), QStringLiteral("txtB"));
        QCOMPARE(prompts.count(), 0);
    }

    // Each row names the control that has focus when Return is pressed and the one expected to
    // have it afterwards. In the NOENTER row, focus must stay put.
    void enterTabRoutines_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text box") << "txtA"
                                  << "txtB";
        QTest::newRow("date picker") << "DTPDate"
                                     << "txtGrid";
        QTest::newRow("NOENTER") << "txtGrid"
                                 << "txtGrid";
    }
    void enterTabRoutines() {
        // The window's own key handlers route every key through both routines.
        QFETCH(QString, start);
        QFETCH(QString, expected);
        uitest::Form f;
        struct Handler : QObject {
            bool eventFilter(QObject* o, QEvent* e) override {
                // A filter on the application sees the same key press again as it passes through
                // other objects, such as the window. Comparing with the focus widget limits
                // handling to the delivery that counts.
                if (e->type() == QEvent::KeyPress && o == QApplication::focusWidget()) {
                    const int key = static_cast<QKeyEvent*>(e)->key();
                    LibFun01::EnterTabPress(ui::activeControl(), key);
                    // The active control is looked up again, so if the first routine moved focus,
                    // this one receives the new control. Starting from txtA, the pair must still
                    // end on txtB.
                    LibFun01::EnterTabDown(ui::activeControl(), key);
                }
                // Returning false lets the key continue to the widget, as it would without the
                // filter.
                return false;
            }
        } handler;
        qApp->installEventFilter(&handler);
        QVERIFY(showActive(&f));
        f.findChild<QWidget*>(start)->setFocus();
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(uitest::focusName(), expected);
        qApp->removeEventFilter(&handler);
    }

    void selText() {
        QLineEdit e(QStringLiteral("Acme"));
        e.setCursorPosition(2);
        LibFun01::SelText(&e);
        QCOMPARE(e.selectedText(), QStringLiteral("Acme"));
        QComboBox c;
        c.setEditable(true);
        c.setEditText(QStringLiteral("Unit"));
        // The cast hides the combo type, so SelText must find out at run time that it has a combo
        // and select the text in its line edit.
        LibFun01::SelText(static_cast<QWidget*>(&c));
        QCOMPARE(c.lineEdit()->selectedText(), QStringLiteral("Unit"));
    }

    // The count repeats the whole text, not characters: "ab" with 2 gives four characters, while
    // SpaceStr with 2 gives two blanks. Zero and negative counts give an empty string.
    void repStrAndSpaceStr_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("spaces");
        QTest::newRow("three hyphens") << "-" << 3 << "---"
                                       << "   ";
        QTest::newRow("zero") << "abc" << 0 << ""
                              << "";
        QTest::newRow("negative") << "=" << -4 << ""
                                  << "";
        QTest::newRow("longer text") << "ab" << 2 << "abab"
                                     << "  ";
        QTest::newRow("five") << "*" << 5 << "*****"
                              << "     ";
        QTest::newRow("empty text") << "" << 3 << ""
                                    << "   ";
    }
    void repStrAndSpaceStr() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, repeated);
        QFETCH(QString, spaces);
        QCOMPARE(LibFun01::RepStr(text, count), repeated);
        QCOMPARE(LibFun01::SpaceStr(count), spaces);
    }

    // The filter returns the key to accept it and 0 to swallow it. A point, code 46, passes only
    // if the text has none yet: accepted after "12", refused after "12.5".
    void numKeyFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("digit") << "12" << int('5') << int('5');
        QTest::newRow("zero and nine") << "" << int('0') << int('0');
        QTest::newRow("nine") << "" << int('9') << int('9');
        QTest::newRow("first point") << "12" << 46 << 46;
        QTest::newRow("second point") << "12.5" << 46 << 0;
        QTest::newRow("point after blanks") << " 1.2 " << 46 << 0;
        QTest::newRow("point in empty text") << "" << 46 << 46;
        QTest::newRow("backspace") << "12.5" << 8 << 8;
        QTest::newRow("enter") << "12" << 13 << 13;
        // Rows 26 and 27 mark the edge of the accepted control codes: 26 comes back unchanged, 27
        // becomes 0.
        QTest::newRow("control key 26") << "" << 26 << 26;
        QTest::newRow("key 27 (escape)") << "" << 27 << 0;
        QTest::newRow("letter") << "12" << int('a') << 0;
        QTest::newRow("apostrophe") << "12" << int('\'') << 0;
        // Minus (45) and slash (47) are the direct neighbours of the point, and slash also lies
        // just below '0', so these rows catch a range that is off by one.
        QTest::newRow("minus") << "" << int('-') << 0;
        QTest::newRow("slash") << "" << int('/') << 0;
        QTest::newRow("space") << "" << 32 << 0;
        QTest::newRow("delete 127") << "" << 127 << 0;
    }
    void numKeyFilter() {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, result);
        QCOMPARE(LibFun01::NumKeyFilter(text, key), result);
    }
};

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestUiForms)
#include "tst_ui_forms.moc"
