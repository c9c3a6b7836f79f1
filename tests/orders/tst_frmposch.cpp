// The purchase-order schedule window, driven as a user does.

#include "OrderWindowTest.h"
#include "PrintCatch.h"
#include "Prompts.h"
#include "RealBoxes.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "orders/SchStore.h"
#include "orders/frmPOSch.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusNote.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <memory>
#include <utility>

using namespace orders;
using namespace ordertest;

namespace {

constexpr qint32 kOrder = 3; // PO/2 of the sample: products 9, 10, 11

} // namespace

class TestFrmPOSch : public QObject, public ordertest::WindowSession<frmPOSch> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithTheKeysWorking();
    void entersAScheduleWithTheKeyboard();
    void rowRulesStopTheCursor();
    void showsASavedScheduleAndTakesAPicture();
    void editOfAUsedScheduleKeepsItsDate();
    void deleteAndPrint();
    void scheduleReplacedUnderItsKeyIsNotEdited();
    void cancelledOrderCannotBeScheduled();
    void deletingAProductMovesTheRowsBelowUp();
    void takeFollowsItsRowWhenARowAboveIsDeleted();
    void refusalShowsItsLinesOwnMonths();
    void dateCellRefusesLetters();
    void dateCellsTakeTypedDates_data();
    void dateCellsTakeTypedDates();
    void emptyDateCellTakesNoDayAfterARefusal_data();
    void emptyDateCellTakesNoDayAfterARefusal();
    void escapeClosesTheOpenCellEditorOnly_data();
    void escapeClosesTheOpenCellEditorOnly();
    void keysTypedAfterAMonthRefusalLandNowhere_data();
    void keysTypedAfterAMonthRefusalLandNowhere();

private:
    void startNew();
    // From the product grid's first row, its schedule type typed when `schType`
    // is given: F3 into that product's schedule grid.
    void toFirstProductSchedule(const QString& schType = {});
    // Types a schedule row in the current fgSch row: month, from, to, quantity.
    void typeRow(const QString& month, const QDate& fr, const QDate& to, const QString& qty);
    // A schedule of the order numbered `schNo`, with `remarks`, saved on `year`.
    qint32 savedSchedule(const QString& schNo = QStringLiteral("1"),
                         const QString& remarks = QStringLiteral("Two lots"),
                         db::Connection& year = Globals::cnYear);
};

void TestFrmPOSch::init() {
    start();
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '1' WHERE SPOrdId = ?"), {kOrder});
}

void TestFrmPOSch::cleanup() {
    finish();
}

void TestFrmPOSch::startNew() {
    m_w->cmdNew_Click();
    settle();
    QCOMPARE(focusName(), QStringLiteral("txtShedule"));
    QVERIFY(m_w->PickOrder(kOrder));
    child<ui::DatePicker>("DTPFrDt")->setDate(QDate(2026, 5, 1));
    child<ui::DatePicker>("DTPToDt")->setDate(QDate(2026, 6, 30));
}

void TestFrmPOSch::toFirstProductSchedule(const QString& schType) {
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    settle();
    fg->moveTo(1, 3);
    if (!schType.isEmpty()) {
        type(schType);
        enter();
    }
    press(Qt::Key_F3);
}

void TestFrmPOSch::typeRow(const QString& month, const QDate& fr, const QDate& to, const QString& qty) {
    auto* sch = child<ui::FlexGrid>("fgSch");
    QCOMPARE(sch->Col(), 1);
    type(month);
    enter();
    QCOMPARE(sch->Col(), 2);
    type(QStringLiteral(" ")); // opens the date picker
    QVERIFY(sch->isEditing());
    sch->dateEditor()->setDate(fr);
    enter();
    QCOMPARE(sch->Col(), 3);
    type(QStringLiteral(" "));
    sch->dateEditor()->setDate(to);
    enter();
    QCOMPARE(sch->Col(), 4);
    type(qty);
    enter();
    QCOMPARE(sch->Col(), 1); // back to the month of the same row
}

qint32 TestFrmPOSch::savedSchedule(const QString& schNo, const QString& remarks, db::Connection& year) {
    const OrderContext ctx{1, 2, 1, 0};
    sch::SchDoc d;
    const sch::OrderPick p = sch::PickOrder(year, Globals::cnMaster, ctx, kOrder);
    d.header = p.header;
    d.header.schNo = schNo;
    d.header.schDate = QDate(2026, 5, 4);
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 6, 30);
    d.header.remarks = remarks;
    d.lines = p.lines;
    d.lines[0].schType = QStringLiteral("Monthly");
    sch::SchRowText a{QStringLiteral("May"),
                      QStringLiteral("01/May/2026"),
                      QStringLiteral("15/May/2026"),
                      QStringLiteral("60"),
                      5,
                      0};
    sch::SchRowText b{QStringLiteral("June"),
                      QStringLiteral("01/Jun/2026"),
                      QStringLiteral("30/Jun/2026"),
                      QStringLiteral("40"),
                      6,
                      0};
    d.entries.store(a, 1);
    d.entries.store(b, 1);
    d.entries.store(a, 2);
    d.lines[0].qty = d.entries.total(1);
    d.lines[1].qty = d.entries.total(2);
    const sch::SchResult r = sch::SaveSchedule(year, Globals::cnMaster, ctx, d, true);
    if (!r.ok) qFatal("%s", qPrintable(r.message));
    return r.spOrdSchId;
}

// Opened in the main window's frame, the window has the focus on its first
// enabled control, so that its keys work before any click: Esc asks to
// close, Alt+N starts a schedule.
void TestFrmPOSch::opensWithTheKeysWorking() {
    testsupport::Prompts prompts;
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    main.resize(1600, 900);
    m_w = new frmPOSch;
    QMdiSubWindow* sw = mdi->addSubWindow(m_w);
    // The window stays the test's to delete, whatever ends the test.
    const auto keep = qScopeGuard([this] { m_w->setParent(nullptr); });
    main.show();
    sw->show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    mdi->setActiveSubWindow(sw);
    settle();

    QWidget* f = QApplication::focusWidget();
    QVERIFY2(f && m_w->isAncestorOf(f), qPrintable(focusName()));
    QVERIFY(f->isEnabled());
    prompts.expect(QStringLiteral("Are you sure to Quit?"), ui::mb::No);
    press(Qt::Key_Escape);
    QVERIFY(prompts.allConsumed());
    QVERIFY(m_w->isVisible());
    press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(focusName(), QStringLiteral("txtShedule")); // the button is pressed as a click shows
    QCOMPARE(child<QLineEdit>("txtShedule")->text(), QStringLiteral("1"));
}

// The schedule's date cells take a date as the windows' date boxes do: a
// key that cannot be part of one is refused with a note and never enters
// the figure, whether the cell is left by Enter or by the focus going
// elsewhere: the cell takes what the picker shows, without a message.
void TestFrmPOSch::dateCellRefusesLetters() {
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    QVERIFY(open());
    startNew();
    auto* sch = child<ui::FlexGrid>("fgSch");
    toFirstProductSchedule(QStringLiteral("monthly"));
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    typeRow(QStringLiteral("May"), QDate(2026, 5, 1), QDate(2026, 5, 15), QStringLiteral("60"));
    // Left by Enter: the digits typed are the day.
    sch->moveTo(1, 2);
    type(QStringLiteral(" "));
    QVERIFY(sch->isEditing());
    QCOMPARE(sch->dateEditor()->date(), QDate(2026, 5, 1));
    prompts.clear();
    type(QStringLiteral("DST09"));
    QVERIFY2(ui::lastStatusNote().contains(QStringLiteral("cannot be part of a date")),
             qPrintable(ui::lastStatusNote()));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(sch->dateEditor()->date(), QDate(2026, 5, 9));
    enter();
    settle();
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    QCOMPARE(sch->Col(), 3);
    QCOMPARE(sch->TextMatrix(1, 2), QStringLiteral("09/May/2026"));

    // Left for another control: letters alone change nothing.
    type(QStringLiteral(" "));
    QVERIFY(sch->isEditing());
    QCOMPARE(sch->dateEditor()->date(), QDate(2026, 5, 15));
    prompts.clear();
    type(QStringLiteral("DST"));
    QCOMPARE(prompts.count(), 0);
    child<QPlainTextEdit>("txtRemarks")->setFocus(Qt::MouseFocusReason);
    settle();
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    QVERIFY(!sch->isEditing());
    QCOMPARE(sch->TextMatrix(1, 2), QStringLiteral("09/May/2026"));
    QCOMPARE(sch->TextMatrix(1, 3), QStringLiteral("15/May/2026"));
}

void TestFrmPOSch::dateCellsTakeTypedDates_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell"); // what the cell then holds; empty: refused, the cell keeps its date
    for (const auto& [name, col] : {std::pair{"From", 2}, std::pair{"To", 3}}) {
        const auto row = [&](const char* typed, const char* cell) {
            QTest::addRow("%s: %s", name, typed)
                << col << QString::fromLatin1(typed) << QString::fromLatin1(cell);
        };
        row("12-May-2026", "12/May/2026");
        row("2-May-2026", "02/May/2026");
        row("02-May-2026", "02/May/2026");
        row("2-may-26", "02/May/2026");
        row("02", "02/May/2026");
        // As the cell shows it, and with the month as a number.
        row("12/May/2026", "12/May/2026");
        row("12-05-2026", "12/May/2026");
        row("2/5/2026", "02/May/2026");
        row("3-5-2026", "03/May/2026");
        // A key no date has is left out.
        row("x3", "03/May/2026");
        row("M12", "12/May/2026");
        row("31-04-2026", "");
    }
}

// A schedule in Edit: a date typed into a From or To cell as a clerk writes
// it, the first key opening the picker, is that date once Enter finishes it,
// the cursor moving on in the grid, and Save stores it. A figure the picker
// cannot take gives the cell's date back with one message, the picker open.
void TestFrmPOSch::dateCellsTakeTypedDates() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    auto* sch = child<ui::FlexGrid>("fgSch");
    toFirstProductSchedule();
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    sch->moveTo(1, col);
    const QString held = sch->TextMatrix(1, col);
    prompts.clear();
    type(typed);
    QVERIFY(sch->isEditing());
    enter();
    settle();
    int refusals = 0;
    for (const ui::Prompt& p : prompts.shown())
        if (p.text.contains(QStringLiteral(" is not a date: "))) ++refusals;
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == sch || sch->isAncestorOf(focus), qPrintable(focusName()));
    if (cell.isEmpty()) {
        QCOMPARE(refusals, 1);
        QVERIFY(sch->isEditing());
        QCOMPARE(sch->TextMatrix(1, col), held);
        QCOMPARE(sch->dateEditor()->date(), QDate::fromString(held, QStringLiteral("dd/MMM/yyyy")));
        return;
    }
    QCOMPARE(refusals, 0);
    QVERIFY(!sch->isEditing());
    QCOMPARE(sch->TextMatrix(1, col), cell);
    QCOMPARE(sch->Col(), col + 1);
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(testsupport::waitForAnimatedClicks());
    settle();
    QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    const QString column = col == 2 ? QStringLiteral("SchFrDt") : QStringLiteral("SchToDt");
    const QString day = QDate::fromString(cell, QStringLiteral("dd/MMM/yyyy")).toString(Qt::ISODate);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SPOrdSchId = ? AND SchPrdId = 9 AND "
                                  "SchMonth = 5 AND substr(%1, 1, 10) = ?")
                       .arg(column),
                   {id, day}),
             1);
}

void TestFrmPOSch::emptyDateCellTakesNoDayAfterARefusal_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    for (const auto& [name, col] : {std::pair{"From", 2}, std::pair{"To", 3}}) {
        QTest::addRow("%s: letters left out, no such month", name) << col << QStringLiteral("DST31-13");
        QTest::addRow("%s: no such day", name) << col << QStringLiteral("31-04-2026");
    }
}

// An empty date cell opens its picker on the clock's day. A figure refused
// there leaves the cell empty: the next Enter takes no day the clerk did
// not type.
void TestFrmPOSch::emptyDateCellTakesNoDayAfterARefusal() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    auto* sch = child<ui::FlexGrid>("fgSch");
    toFirstProductSchedule();
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    const int row = sch->Rows() - 1; // the closing row
    sch->moveTo(row, 1);
    type(QStringLiteral("May"));
    enter();
    QCOMPARE(sch->Col(), 2);
    while (sch->Col() < col)
        enter();
    QCOMPARE(sch->Col(), col);
    QVERIFY(sch->TextMatrix(row, col).isEmpty());
    prompts.clear();
    type(typed);
    QVERIFY(sch->isEditing());
    enter();
    settle();
    QCOMPARE(prompts.count(), 1);
    QVERIFY2(prompts.lastText().contains(QStringLiteral(" is not a date: ")), qPrintable(prompts.lastText()));
    QVERIFY(sch->isEditing());
    enter();
    settle();
    QVERIFY2(sch->TextMatrix(row, col).isEmpty(), qPrintable(sch->TextMatrix(row, col)));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus == sch || sch->isAncestorOf(focus), qPrintable(focusName()));
}

void TestFrmPOSch::escapeClosesTheOpenCellEditorOnly_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed"); // half of a value: the editor is open with it
    QTest::newRow("Month") << QStringLiteral("fgSch") << 1 << QStringLiteral("Ju");
    QTest::newRow("From") << QStringLiteral("fgSch") << 2 << QStringLiteral("1");
    QTest::newRow("To") << QStringLiteral("fgSch") << 3 << QStringLiteral("12-0");
    QTest::newRow("Qty") << QStringLiteral("fgSch") << 4 << QStringLiteral("7");
    QTest::newRow("Schedule Type") << QStringLiteral("fg") << 3 << QStringLiteral("w");
}

// A schedule being typed, a value half-typed in a cell: Esc closes the cell's
// editor with the cell as it was and asks nothing. Only the next Esc asks to
// close the window, with No the button the keys go to, and Enter then keeps
// the window with everything typed.
void TestFrmPOSch::escapeClosesTheOpenCellEditorOnly() {
    QFETCH(QString, grid);
    QFETCH(int, col);
    QFETCH(QString, typed);
    {
        testsupport::Prompts prompts;
        QVERIFY(open());
        startNew();
    }
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    toFirstProductSchedule(QStringLiteral("monthly"));
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    typeRow(QStringLiteral("May"), QDate(2026, 5, 1), QDate(2026, 5, 15), QStringLiteral("60"));
    if (grid == QLatin1String("fg")) {
        press(Qt::Key_F3);
        QCOMPARE(focusName(), QStringLiteral("fg"));
        while (fg->Col() != col)
            press(fg->Col() < col ? Qt::Key_Right : Qt::Key_Left);
    } else {
        while (sch->Col() < col)
            press(Qt::Key_Right);
    }
    ui::FlexGrid* g = grid == QLatin1String("fg") ? fg : sch;
    QCOMPARE(g->Col(), col);
    const QString held = g->TextMatrix(g->Row(), col);
    QVERIFY(!held.isEmpty());

    testsupport::RealBoxes boxes;
    type(typed);
    QVERIFY(g->isEditing());
    press(Qt::Key_Escape);
    settle();
    QCOMPARE(boxes.asked(), QStringList());
    QVERIFY(!g->isEditing());
    QCOMPARE(g->TextMatrix(g->Row(), col), held);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g));
    QCOMPARE(m_w->mode(), docservices::DocMode::New);

    press(Qt::Key_Escape);
    settle();
    QCOMPARE(boxes.asked(), QStringList{QStringLiteral("Are you sure to Quit?")});
    QCOMPARE(boxes.focused(), QStringList{QStringLiteral("No")});
    QVERIFY(m_w->isVisible());
    QCOMPARE(m_w->mode(), docservices::DocMode::New);
    QCOMPARE(g->TextMatrix(g->Row(), col), held);
    QCOMPARE(sch->TextMatrix(1, 1), QStringLiteral("May"));
    QCOMPARE(sch->TextMatrix(1, 4), QStringLiteral("60"));
    // Where the keys go once the window is active again.
    QCOMPARE(m_w->focusWidget(), static_cast<QWidget*>(g));
}

void TestFrmPOSch::keysTypedAfterAMonthRefusalLandNowhere_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("realBox"); // the real message box, answered by Enter
    for (const bool real : {false, true}) {
        const char* how = real ? "real box" : "answered";
        QTest::addRow("From, %s", how) << 2 << QStringLiteral("12-07-2025") << real;
        QTest::addRow("To, %s", how) << 3 << QStringLiteral("12-07-2025") << real;
        QTest::addRow("Qty, %s", how) << 4 << QStringLiteral("25") << real;
    }
}

// A figure and its Enter typed quickly into a cell of a row without a month:
// the first key is refused with one message and the cursor goes to the
// row's Month cell; the keys typed with it open nothing there and store
// nothing. What the clerk types after that is the month.
void TestFrmPOSch::keysTypedAfterAMonthRefusalLandNowhere() {
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(bool, realBox);
    auto prompts = std::make_unique<testsupport::Prompts>();
    prompts->answerAll(ui::mb::OK);
    QVERIFY(open());
    startNew();
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    toFirstProductSchedule(QStringLiteral("monthly"));
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    while (sch->Col() < col)
        press(Qt::Key_Right);
    prompts->clear();
    std::unique_ptr<testsupport::RealBoxes> boxes;
    if (realBox) {
        prompts.reset();
        boxes = std::make_unique<testsupport::RealBoxes>();
    }

    // Queued as the window system queues keys typed faster than they are handled.
    QWindow* keysTo = m_w->windowHandle();
    auto post = [keysTo](int key, const QString& text) {
        QCoreApplication::postEvent(keysTo, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(keysTo, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    for (QChar c : typed)
        post(c.unicode(), QString(c));
    post(Qt::Key_Return, QStringLiteral("\r"));
    settle();

    QStringList shown;
    if (boxes)
        shown = boxes->asked();
    else
        for (const ui::Prompt& p : prompts->shown())
            shown << p.text;
    QCOMPARE(shown, QStringList{QStringLiteral("Please select the month first.")});
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    QVERIFY(!sch->isEditing());
    QCOMPARE(sch->Row(), 1);
    QCOMPARE(sch->Col(), 1);
    for (int c = 1; c <= 6; ++c)
        QVERIFY2(sch->TextMatrix(1, c).isEmpty(), qPrintable(sch->TextMatrix(1, c)));
    QCOMPARE(sch->Rows(), 2);
    QVERIFY(m_w->entries().all().isEmpty());
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("1"));

    type(QStringLiteral("July"));
    enter();
    QCOMPARE(sch->TextMatrix(1, 1), QStringLiteral("July"));
    QCOMPARE(sch->Col(), 2);
    QCOMPARE(boxes ? boxes->asked().size() : prompts->count(), 1);
}

void TestFrmPOSch::entersAScheduleWithTheKeyboard() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    QVERIFY(!child<QPushButton>("cmdSave")->isEnabled());
    startNew();
    QCOMPARE(child<QLineEdit>("txtShedule")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>("txtSoNo")->text(), QStringLiteral("PO/2"));
    QVERIFY(!child<QLineEdit>("txtCustomer")->text().isEmpty());
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    QCOMPARE(fg->Rows(), 5); // three products and the closing row
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("1"));

    // The product grid: type a schedule type, then F3 to the schedule grid.
    fg->setFocus();
    settle();
    fg->moveTo(1, 3);
    type(QStringLiteral("monthly"));
    enter();
    QCOMPARE(fg->TextMatrix(1, 3), QStringLiteral("Monthly"));
    press(Qt::Key_F3);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    typeRow(QStringLiteral("May"), QDate(2026, 5, 1), QDate(2026, 5, 15), QStringLiteral("60"));
    QCOMPARE(sch->TextMatrix(1, 2), QStringLiteral("01/May/2026"));
    QCOMPARE(sch->Rows(), 3); // a month in the last row added a new one
    press(Qt::Key_Down);      // leaving the row stores it
    QCOMPARE(m_w->entries().all().size(), 1);
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("60"));
    typeRow(QStringLiteral("june"), QDate(2026, 6, 1), QDate(2026, 6, 30), QStringLiteral("40"));
    press(Qt::Key_F3);
    QCOMPARE(focusName(), QStringLiteral("fg"));
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("100"));

    // The second product gets one row; its grid starts empty.
    press(Qt::Key_Down);
    QCOMPARE(fg->Row(), 2);
    QCOMPARE(sch->Rows(), 2);
    press(Qt::Key_F3);
    typeRow(QStringLiteral("May"), QDate(2026, 5, 10), QDate(2026, 5, 20), QStringLiteral("25"));
    press(Qt::Key_F3);
    QCOMPARE(fg->TextMatrix(2, 4), QStringLiteral("25"));
    // Back on the first product its two rows show again.
    press(Qt::Key_Up);
    QCOMPARE(sch->Rows(), 4);
    QCOMPARE(sch->TextMatrix(2, 1), QStringLiteral("june"));

    child<QPushButton>("cmdSave")->click();
    settle();
    QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(focusName(), QStringLiteral("cmdNew"));
    QCOMPARE(m_w->savedId(), 1);
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM SPOrdSch WHERE SchNo = 1 AND SPOrdId = 3 AND SchFrDt = '2026-05-01'")),
             1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD WHERE SPOrdSchId = 1")), 3);
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM SPOrdSchD WHERE DetPrdId = 9 AND PrdQty = 100 AND SchType = '2'")),
             1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SPOrdSchId = 1")), 3);
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM PrdSch WHERE SchPrdId = 10 AND SchMonth = 5 AND SchQty = 25 "
                 "AND SchFrDt = '2026-05-10' AND SchToDt = '2026-05-20'")),
             1);
    QVERIFY(count(QStringLiteral(
                "SELECT count(*) FROM LnkNew2 n2 JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id "
                "WHERE n1.DocType = '3' AND n1.TrnId = 1 AND n2.PrdId = 9 AND n2.Qty = 100")) > 0);
    // Idle again: the grids are cleared and the inputs locked.
    QCOMPARE(fg->Rows(), 2);
    QVERIFY(!child<QLineEdit>("txtShedule")->isEnabled());
    QVERIFY(child<QPushButton>("cmdNew")->isEnabled());
}

void TestFrmPOSch::rowRulesStopTheCursor() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    startNew();
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    fg->setFocus();
    settle();
    press(Qt::Key_F3);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    // Quantity before a month.
    sch->moveTo(1, 4);
    prompts.expect(QStringLiteral("Please select the month first."));
    type(QStringLiteral("5"));
    QCOMPARE(sch->Col(), 1);
    // A month not in the table keeps the list open.
    prompts.expect(QStringLiteral("The following month not found."));
    type(QStringLiteral("Mayy"));
    enter();

    QVERIFY(sch->isEditing());
    sch->closeEditor();
    typeRow(QStringLiteral("May"), QDate(2026, 5, 1), QDate(2026, 5, 15), QStringLiteral("60"));
    press(Qt::Key_Down);
    // A day already inside the row above is refused in the picker.
    type(QStringLiteral("May"));
    enter();
    type(QStringLiteral(" "));
    sch->dateEditor()->setDate(QDate(2026, 5, 15));
    prompts.expect(QStringLiteral("Schedule of this Date for selected product already defined."));
    enter();
    QVERIFY(sch->isEditing());
    sch->dateEditor()->setDate(QDate(2026, 5, 16));
    enter();
    // A row without its To date cannot be left.
    prompts.expect(QStringLiteral("Enter To Date."));
    press(Qt::Key_Up);
    QCOMPARE(sch->Row(), 2);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    // Emptying the month deletes the row.
    sch->moveTo(2, 1);
    type(QStringLiteral(" "));
    auto* month = child<QComboBox>("CboMonth");
    month->setEditText(QString());
    enter();
    QCOMPARE(sch->Rows(), 3); // heading, the stored row and the closing row
    QCOMPARE(sch->TextMatrix(2, 1), QString());
    QCOMPARE(m_w->entries().all().size(), 1);
    // Save refuses an entry outside the period.
    child<ui::DatePicker>("DTPToDt")->setDate(QDate(2026, 5, 10));
    prompts.expect(QStringLiteral("Schedule date can not go beyond given date range."));
    QVERIFY(!m_w->SaveDocument());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 0);
    QVERIFY(child<QPushButton>("cmdSave")->isEnabled()); // the entry stays on screen
    QVERIFY(prompts.allConsumed());
}

void TestFrmPOSch::showsASavedScheduleAndTakesAPicture() {
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    settle();
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    QCOMPARE(child<QLineEdit>("txtShedule")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>("txtSoNo")->text(), QStringLiteral("PO/2"));
    QCOMPARE(fg->TextMatrix(1, 3), QStringLiteral("Monthly"));
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("100"));
    QCOMPARE(sch->Rows(), 4);
    QCOMPARE(sch->TextMatrix(2, 1), QStringLiteral("June"));
    QVERIFY(child<QPushButton>("cmdEdit")->isEnabled());
    QVERIFY(!child<QPushButton>("cmdSave")->isEnabled());
    // Only moving: keys change nothing.
    fg->setFocus();
    settle();
    fg->moveTo(1, 3);
    type(QStringLiteral("d"));
    QVERIFY(!fg->isEditing());
    QCOMPARE(fg->TextMatrix(1, 3), QStringLiteral("Monthly"));
    press(Qt::Key_Down);
    QCOMPARE(sch->Rows(), 3);
    press(Qt::Key_Up);
    QVERIFY(!m_w->grab().isNull());
}

void TestFrmPOSch::editOfAUsedScheduleKeepsItsDate() {
    testsupport::Prompts prompts;
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(child<ui::DatePicker>("DTPShedule")->isEnabled());
    QVERIFY(!child<QLineEdit>("txtShedule")->isEnabled());
    QVERIFY(!child<QPushButton>("CmdSO")->isEnabled());
    m_w->cmdCancel_Click();

    // A later document took 70 of the first product.
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, AgQDefId, NewId, OldId, DocType, TrnId, DocId, "
                       "DocDate) VALUES (900, 2, 1, 2, '1', 900, 3, '2026-05-20')"));
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
                       "DocId, DocPref, DocNo, DocDate, ActId) VALUES (900, 900, 1, 2, 2, '3', ?, 2, '', 1, "
                       "'2026-05-04', 32)"),
        {id});
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty) "
                       "VALUES (900, 900, 900, 1, 9, 70)"));
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    QVERIFY(!child<ui::DatePicker>("DTPShedule")->isEnabled());
    QVERIFY(child<ui::DatePicker>("DTPToDt")->isEnabled());
    // Removing the June row (40) would leave 60 of the 70 taken.
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    fg->setFocus();
    settle();
    fg->moveTo(1, 3);
    press(Qt::Key_F3);
    sch->moveTo(2, 1);
    type(QStringLiteral(" "));
    child<QComboBox>("CboMonth")->setEditText(QString());
    enter();
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("60"));
    // The refusal names the line, and the cursor goes to its first month's quantity.
    prompts.expect(QStringLiteral("Quantity of line 1 (BR-6205) can not be less than 70.00, which later "
                                  "documents took of it."));
    QVERIFY(!m_w->SaveDocument());
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    QCOMPARE(sch->Row(), 1);
    QCOMPARE(sch->Col(), 4);
    // What the clerk types next is that month's quantity.
    const QString month = sch->TextMatrix(1, 1);
    type(QStringLiteral("55"));
    enter();
    QCOMPARE(sch->TextMatrix(1, 1), month);
    QCOMPARE(Currency::fromString(sch->TextMatrix(1, 4).trimmed()).value_or(Currency()), Currency(55));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SPOrdSchId = ?"), {id}), 3);
    // Refused delete of the used schedule.
    m_w->cmdCancel_Click();
    QVERIFY(m_w->ShowDocument(id));
    prompts.expect(QStringLiteral("Are you sure to delete this order schedule?"), ui::mb::Yes);
    prompts.expect(QStringLiteral("Can't Delete"));
    m_w->cmdDelete_Click();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 1);
    QVERIFY(prompts.allConsumed());
}

void TestFrmPOSch::deleteAndPrint() {
    testsupport::Prompts prompts;
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    {
        testsupport::PrintCatch print(QStringLiteral("RptSOSch"));
        child<QPushButton>("CmdPrint")->click();
        QVERIFY(print.window);
        QVERIFY(print.window->isModal());
        QCOMPARE(print.handed.trnId, id);
        QCOMPARE(print.handed.docId, kPurchaseOrder);
        print.window->close();
    }

    prompts.expect(QStringLiteral("Are you sure to delete this order schedule?"), ui::mb::No);
    m_w->cmdDelete_Click();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 1);
    const QString schNo =
        testsupport::one(QStringLiteral("SELECT SchNo FROM SPOrdSch WHERE SPOrdSchId = ?"), {id}).toString();
    prompts.expect(QStringLiteral("Are you sure to delete this order schedule?"), ui::mb::Yes);
    m_w->cmdDelete_Click();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3'")), 0);
    // The status line says what happened: deleted, not saved.
    QCOMPARE(m_w->statusText(), QStringLiteral("Purchase Order Schedule No. %1 deleted.").arg(schNo));
    QVERIFY(!child<QPushButton>("cmdEdit")->isEnabled());
    QVERIFY(prompts.allConsumed());
}

// Shown, then deleted by another user who saves a new schedule under the
// same key: an edit started afterwards is refused and the other schedule
// stays as it was saved.
void TestFrmPOSch::scheduleReplacedUnderItsKeyIsNotEdited() {
    testsupport::Prompts prompts;
    const qint32 id = savedSchedule();
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    settle();

    // The other user works on a connection of their own.
    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    const OrderContext ctx{1, 2, 1, 0};
    QVERIFY(sch::DeleteSchedule(other, ctx, id).ok);
    QCOMPARE(savedSchedule(QStringLiteral("2"), QStringLiteral("Other user's lot"), other), id);

    m_w->cmdEdit_Click();
    settle();
    if (child<QPushButton>("cmdSave")->isEnabled()) {
        child<QPlainTextEdit>("txtRemarks")->setPlainText(QStringLiteral("Mine"));
        prompts.expect(QStringLiteral("Can't save. Somebody else has deleted this record."));
        QVERIFY(!m_w->SaveDocument());
    }
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch WHERE SPOrdSchId = ? AND SchNo = 2 AND "
                                  "SchRmk = 'Other user''s lot'"),
                   {id}),
             1);
}

void TestFrmPOSch::cancelledOrderCannotBeScheduled() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = ?"), {kOrder});
    m_w->cmdNew_Click();
    prompts.expect(QStringLiteral("cancelled"));
    QVERIFY(!m_w->PickOrder(kOrder));
    QCOMPARE(child<QLineEdit>("txtSoNo")->text(), QString());
    // A number of this company's schedules is refused when the box is left.
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 2 WHERE SPOrdId = ?"), {kOrder});
    savedSchedule();
    auto* no = child<QLineEdit>("txtShedule");
    no->setFocus();
    no->setText(QStringLiteral("1"));
    prompts.expect(QStringLiteral("This No already exist."));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("txtShedule"));
    // Letters never reach the box: each is dropped with a note and no box.
    no->clear();
    const int boxes = prompts.count();
    type(QStringLiteral("a7"));
    QCOMPARE(no->text(), QStringLiteral("7"));
    QCOMPARE(ui::lastStatusNote(), QStringLiteral("\"a\" is not a number. Only digits are allowed."));
    QCOMPARE(prompts.count(), boxes);
    QVERIFY(prompts.allConsumed());
}

void TestFrmPOSch::deletingAProductMovesTheRowsBelowUp() {
    testsupport::Prompts prompts;
    QVERIFY(open());
    startNew();
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    fg->setFocus();
    settle();
    // Rows for the second and third products.
    for (int r : {2, 3}) {
        fg->moveTo(r, 3);
        settle();
        press(Qt::Key_F3);
        typeRow(QStringLiteral("May"), QDate(2026, 5, r), QDate(2026, 5, 20), QString::number(r * 10));
        press(Qt::Key_F3);
        QCOMPARE(fg->TextMatrix(r, 4), QString::number(r * 10));
    }
    fg->moveTo(1, 1);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::No);
    press(Qt::Key_Delete);
    QCOMPARE(fg->Rows(), 5);
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QCOMPARE(fg->Rows(), 4);
    QCOMPARE(fg->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(fg->TextMatrix(2, 0), QStringLiteral("2"));
    QCOMPARE(fg->TextMatrix(1, 4), QStringLiteral("20"));
    // The rows of the former second product now show under the first.
    QCOMPARE(m_w->entries().total(1), Currency::fromWhole(20));
    QCOMPARE(m_w->entries().total(2), Currency::fromWhole(30));
    fg->moveTo(2, 1);
    settle();
    QCOMPARE(sch->TextMatrix(1, 4), QStringLiteral("30"));
    QVERIFY(m_w->SaveDocument());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SchPrdId = 11 AND SchQty = 30")), 1);
    QVERIFY(prompts.allConsumed());
}

// A purchase invoice took the third product's row; in Edit the clerk deletes
// the second product: the save keeps the take on the row it drew on, now
// the second.
void TestFrmPOSch::takeFollowsItsRowWhenARowAboveIsDeleted() {
    testsupport::Prompts prompts;
    const qint32 id = savedSchedule();
    db::Connection& y = Globals::cnYear;
    const qint32 offer =
        y.scalar(QStringLiteral(
                     "SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '3' AND TrnId = ? AND AgQDefId = 2"),
                 {id})
            .toInt();
    QVERIFY(offer > 0);
    {
        LnkMdl::LinkDoc invoice;
        invoice.docType = QStringLiteral("1");
        invoice.docId = 170;
        invoice.trnId = 900;
        invoice.newId = 1;
        invoice.oldId = 2;
        invoice.docPref = QStringLiteral("PI/");
        invoice.docNo = 1;
        invoice.docDate = QDate(2026, 5, 5);
        invoice.actId = 32;
        LnkMdl::LinkLine take;
        take.srNo = 1;
        take.prdId = 11;
        take.qty = Currency::fromWhole(1);
        take.rate = Currency::fromWhole(2650);
        take.lnkNew1Id = offer;
        take.lnkNew2Id =
            y.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 3"),
                     {offer})
                .toInt();
        LnkMdl::SaveOptions opt;
        opt.offer = false;
        opt.useStep = 2;
        db::Transaction tx(y);
        LnkMdl::SaveLinks(y, Globals::cnMaster, invoice, {take}, opt);
        tx.commit();
    }
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    auto* fg = child<ui::FlexGrid>("fg");
    fg->setFocus();
    settle();
    fg->moveTo(2, 1);
    settle();
    prompts.expect(QStringLiteral("Are you sure to delete the product?"), ui::mb::Yes);
    press(Qt::Key_Delete);
    QCOMPARE(fg->TextMatrix(2, 6), QStringLiteral("11"));
    QVERIFY(m_w->SaveDocument());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD WHERE SPOrdSchId = ?"), {id}), 2);
    QCOMPARE(y.scalar(QStringLiteral("SELECT SrcSrNo FROM LnkTrn3 WHERE LnkTrn1Id IN (SELECT LnkTrn1Id FROM "
                                     "LnkTrn1 WHERE TrnId = 900)"))
                 .toInt(),
             2);
    QVERIFY(prompts.allConsumed());
}

// A later document took 50 of the second product, whose one month (May, 60)
// the clerk cuts to 20 before going back up to the first product, whose May
// and June the schedule grid then shows. The refusal names line 2, and the
// schedule grid shows that line's own month with the cursor on its
// quantity, so the 55 typed next is line 2's May.
void TestFrmPOSch::refusalShowsItsLinesOwnMonths() {
    testsupport::Prompts prompts;
    const qint32 id = savedSchedule();
    db::Connection& y = Globals::cnYear;
    const qint32 offer =
        y.scalar(QStringLiteral(
                     "SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '3' AND TrnId = ? AND AgQDefId = 2"),
                 {id})
            .toInt();
    QVERIFY(offer > 0);
    {
        LnkMdl::LinkDoc invoice;
        invoice.docType = QStringLiteral("1");
        invoice.docId = 170;
        invoice.trnId = 900;
        invoice.newId = 1;
        invoice.oldId = 2;
        invoice.docPref = QStringLiteral("PI/");
        invoice.docNo = 1;
        invoice.docDate = QDate(2026, 5, 5);
        invoice.actId = 32;
        LnkMdl::LinkLine take;
        take.srNo = 1;
        take.prdId = 10;
        take.qty = Currency::fromWhole(50);
        take.rate = Currency::fromWhole(10);
        take.lnkNew1Id = offer;
        take.lnkNew2Id =
            y.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 2"),
                     {offer})
                .toInt();
        QVERIFY(take.lnkNew2Id > 0);
        LnkMdl::SaveOptions opt;
        opt.offer = false;
        opt.useStep = 2;
        db::Transaction tx(y);
        LnkMdl::SaveLinks(y, Globals::cnMaster, invoice, {take}, opt);
        tx.commit();
    }
    QVERIFY(open());
    QVERIFY(m_w->ShowDocument(id));
    m_w->cmdEdit_Click();
    settle();
    auto* fg = child<ui::FlexGrid>("fg");
    auto* sch = child<ui::FlexGrid>("fgSch");
    fg->setFocus();
    settle();
    fg->moveTo(1, 3);
    press(Qt::Key_Down);
    QCOMPARE(fg->Row(), 2);
    press(Qt::Key_F3);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    QCOMPARE(sch->TextMatrix(1, 4).trimmed(), QStringLiteral("60"));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    QCOMPARE(sch->Col(), 4);
    type(QStringLiteral("20"));
    enter();
    press(Qt::Key_Down); // leaving the row stores it
    press(Qt::Key_F3);
    QCOMPARE(focusName(), QStringLiteral("fg"));
    QCOMPARE(fg->TextMatrix(2, 4).trimmed(), QStringLiteral("20"));
    press(Qt::Key_Up);
    QCOMPARE(fg->Row(), 1);
    QCOMPARE(sch->TextMatrix(2, 1), QStringLiteral("June"));

    prompts.expect(QStringLiteral("Quantity of line 2 ("));
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(testsupport::waitForAnimatedClicks());
    settle();
    QVERIFY2(prompts.allConsumed(), qPrintable(prompts.lastText()));
    QVERIFY(!m_w->bSaved());
    QVERIFY2(prompts.lastText().contains(QStringLiteral("can not be less than 50.00")),
             qPrintable(prompts.lastText()));
    QCOMPARE(fg->Row(), 2);
    QCOMPARE(focusName(), QStringLiteral("fgSch"));
    QCOMPARE(sch->TextMatrix(1, 1), QStringLiteral("May"));
    QCOMPARE(sch->TextMatrix(1, 4).trimmed(), QStringLiteral("20"));
    QCOMPARE(sch->TextMatrix(2, 1), QString());
    QCOMPARE(sch->Row(), 1);
    QCOMPARE(sch->Col(), 4);

    type(QStringLiteral("55"));
    enter();
    press(Qt::Key_Down);
    QCOMPARE(fg->TextMatrix(2, 4).trimmed(), QStringLiteral("55"));
    QCOMPARE(fg->TextMatrix(1, 4).trimmed(), QStringLiteral("100"));
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY(testsupport::waitForAnimatedClicks());
    settle();
    QVERIFY2(m_w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SPOrdSchId = ? AND SchPrdId = 10 AND "
                                  "SchQty = 55"),
                   {id}),
             1);
}

QTEST_MAIN(TestFrmPOSch)
#include "tst_frmposch.moc"
