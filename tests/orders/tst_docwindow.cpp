// What every entry window gets from the document-window base: its access
// keys win over the main menu, the status line after a save, the message of a
// save blocked by another user, and grids that grow with the window.

#include "OrderWindowTest.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocEntry.h"
#include "docservices/Register.h"
#include "docservices/frmActMst.h"
#include "docservices/frmSearchLink.h"
#include "invoices/FrmBillPass.h"
#include "invoices/frmPur170EX.h"
#include "invoices/frmPur170KMV.h"
#include "orders/Register.h"
#include "orders/frmPO.h"
#include "orders/frmPOKMV.h"
#include "orders/frmPOSch.h"
#include "platform/db/Db.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/StatusNote.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ordertest;

namespace {

// A main window with a menu bar whose access keys clash with the order
// window's buttons (Alt+E, Alt+R, Alt+N), as the real main window's do.
struct MainFrame {
    QMainWindow main;
    QMdiArea* mdi = nullptr;
    QMenu* entries = nullptr;
    QMenu* mainMenu = nullptr;
    int menuRuns = 0;

    MainFrame() {
        mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        mainMenu = main.menuBar()->addMenu(QStringLiteral("&Main"));
        entries = main.menuBar()->addMenu(QStringLiteral("&Entries"));
        main.menuBar()->addMenu(QStringLiteral("&Reports"));
        QAction* a = main.menuBar()->addAction(QStringLiteral("&New window"));
        QObject::connect(a, &QAction::triggered, &main, [this] { ++menuRuns; });
        mainMenu->addAction(QStringLiteral("E&xit"));
        entries->addAction(QStringLiteral("Purchase &Order"));
        main.statusBar();
        main.resize(1600, 900);
    }

    QWidget* host(QWidget* w) {
        QMdiSubWindow* sw = mdi->addSubWindow(w);
        main.show();
        sw->show();
        QApplication::setActiveWindow(&main);
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) return nullptr;
        mdi->setActiveSubWindow(sw);
        settle();
        return w;
    }
};

// A document window over an entry whose store answers as told.
class ProbeEntry : public docservices::DocEntry {
public:
    docservices::DocOutcome answer;
    Qt::CursorShape cursorWhileSaving = Qt::ArrowCursor;
    bool busy = false; // reading a stored document fails as on a file another user holds
    int removals = 0;

    QString docName() const override { return QStringLiteral("Probe"); }
    std::optional<docservices::DocNumber> storedNumber(qint32 id) override {
        return docservices::DocNumber{QStringLiteral("P/"), id, 1, 31, QDate(2026, 5, 6)};
    }
    QByteArray storedMark(qint32) override {
        if (busy) throw db::DbError(5, QStringLiteral("database is locked"), QString());
        return QByteArrayLiteral("rows");
    }
    docservices::DocOutcome remove(qint32) override {
        ++removals;
        return answer;
    }
    docservices::DocOutcome save(bool, qint32) override {
        const QCursor* c = QApplication::overrideCursor();
        cursorWhileSaving = c ? c->shape() : Qt::ArrowCursor;
        return answer;
    }
};

class ProbeWindow : public docservices::DocWindow {
public:
    ProbeEntry entry;
    void typeNew() { setMode(docservices::DocMode::New); }
    void showStored(qint32 id) {
        lngTrnId = id;
        setDocumentShown();
    }
    bool ShowDocument(qint32) override { return false; }

protected:
    docservices::DocEntry& docEntry() override { return entry; }
    void clearDocument() override {}
};

// An order typed directly (one made from links is not edited).
qint32 firstOrder() {
    return Globals::cnYear
        .scalar(QStringLiteral("SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2 AND trim(SttsId) = ?"),
                {orders::kEnteredDirectly})
        .toInt();
}

// Order PO/`no` in the number box, which the user leaves: the order shows.
void showOrder(QWidget* w, int no) {
    auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
    number->setFocus();
    settle();
    w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"))->setText(QStringLiteral("PO/"));
    number->setText(QString::number(no));
    press(Qt::Key_Tab);
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
}

// Runs `action` on the next modal window, once it is up and active.
void whenModal(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, action = std::move(action), tries = 0]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && ++tries < 500) return;
        timer->deleteLater();
        timer->stop();
        if (!w) return;
        QApplication::setActiveWindow(w);
        if (QTest::qWaitForWindowActive(w)) action(w);
    });
    timer->start();
}

} // namespace

class TestDocWindow : public QObject, public ordertest::WindowSession<frmPOKMV> {
    Q_OBJECT
private Q_SLOTS:
    void init() { start(); }
    void cleanup() { finish(); }
    void accessKeysWinOverTheMenuBar();
    void savedAndPrintedOrderIsNamedInTheStatusBar();
    void saveWaitsUnderABusyCursor();
    void saveBlockedByAnotherUserSaysSo();
    void unreadDocumentIsNotEditedOrDeleted();
    void gridsGrowWithTheWindow_data();
    void gridsGrowWithTheWindow();
    void enterFromTheVendorSkipsTheLink_data() { orderWindows(); }
    void enterFromTheVendorSkipsTheLink();
    void vendorListFindsPartOfAName_data() { orderWindows(); }
    void vendorListFindsPartOfAName();
    void quickCreationFillsInTheNewVendor_data() { orderWindows(); }
    void quickCreationFillsInTheNewVendor();
    void figureTooLargeKeepsTheOrder_data();
    void figureTooLargeKeepsTheOrder();
    void disabledButtonGivesItsKeyUp_data();
    void disabledButtonGivesItsKeyUp();
    void messagesShowOnTheStatusBar();
    void focusAfterSearchAndDelete_data();
    void focusAfterSearchAndDelete();
    void windowsOpenWideAndMaximiseByKeys();
    void exciseLineSumsGoWithTheDocument();

private:
    static void orderWindows();
    // The order window `name` open in a main window, with a new order begun.
    QWidget* newOrderIn(MDIPur& main, const QString& name);
};

void TestDocWindow::orderWindows() {
    QTest::addColumn<QString>("window");
    QTest::newRow("frmPO") << "frmPO";
    QTest::newRow("frmPOKMV") << "frmPOKMV";
}

QWidget* TestDocWindow::newOrderIn(MDIPur& main, const QString& name) {
    WindowRegistry::clear();
    docservices::registerWindows();
    orders::registerWindows();
    main.show();
    QApplication::setActiveWindow(&main);
    if (!QTest::qWaitForWindowActive(&main)) return nullptr;
    QWidget* w = main.openWindow(name);
    if (!w) return nullptr;
    settle();
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("add new"), ui::mb::Yes);
    static_cast<OrderWindow*>(w)->cmdNew_Click();
    settle();
    return prompts.allConsumed() ? w : nullptr;
}

void TestDocWindow::accessKeysWinOverTheMenuBar() {
    MainFrame f;
    auto* w = new frmPOKMV;
    QVERIFY(f.host(w));
    auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
    prefix->setFocus();
    QVERIFY(prefix->hasFocus());

    // Alt+N: the window's New, not the menu bar's item of the same key.
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("add new"), ui::mb::Yes);
    QTest::keyClick(prefix, Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(w->bAddNew());
    QCOMPARE(f.menuRuns, 0);
    QVERIFY(prompts.allConsumed());

    // A key the window has no button for still opens the menu.
    auto* date = w->findChild<QWidget*>(QStringLiteral("DTPOrder"));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(f.mainMenu->isVisible());
    f.mainMenu->close();

    // Alt+E while Edit is disabled (a new order being typed): the key goes on to the Entries menu.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(f.entries->isVisible());
    f.entries->close();
}

void TestDocWindow::savedAndPrintedOrderIsNamedInTheStatusBar() {
    testsupport::Prompts prompts;
    MainFrame f;
    auto* w = new frmPOKMV;
    QVERIFY(f.host(w));
    const qint32 id = firstOrder();
    QVERIFY(id > 0);
    QVERIFY(w->ShowDocument(id));
    w->cmdEdit_Click();
    QCOMPARE(w->mode(), docservices::DocMode::Edit);
    const QString number =
        Globals::cnYear
            .scalar(QStringLiteral("SELECT CASE WHEN trim(ifnull(DocPref, '')) = '' THEN '' "
                                   "ELSE trim(DocPref) END || '|' || DocNo FROM SPOrd "
                                   "WHERE SPOrdId = ?"),
                    {id})
            .toString();
    const QString pref = number.section(QLatin1Char('|'), 0, 0);
    const QString no = number.section(QLatin1Char('|'), 1, 1);
    const QString shown = pref.isEmpty()                    ? no
                          : pref.endsWith(QLatin1Char('/')) ? pref + no
                                                            : pref + QLatin1Char('/') + no;

    QVERIFY2(w->SaveDocument(), qPrintable(prompts.lastText()));
    const QString expected = QStringLiteral("Purchase Order No. %1 saved.").arg(shown);
    QCOMPARE(w->statusText(), expected);
    QCOMPARE(f.main.statusBar()->currentMessage(), expected);

    // Print hands the order and its name to the print window, which says when
    // it has sent it; opening it says nothing yet.
    QVERIFY(w->ShowDocument(id));
    prompts.expect(QStringLiteral("not available"));
    w->cmdPrint_Click();
    QCOMPARE(w->statusText(), expected);
    QPointer<QWidget> printWindow;
    DocHandOver handed;
    WindowRegistry::add(QStringLiteral("RptSO"), WindowRegistry::Kind::Separate,
                        [&printWindow, &handed](const DocHandOver& h) {
                            handed = h;
                            printWindow = new QWidget;
                            return printWindow.data();
                        });
    w->cmdPrint_Click();
    WindowRegistry::clear();
    QVERIFY(printWindow);
    delete printWindow.data();
    QCOMPARE(handed.trnId, id);
    QCOMPARE(handed.subject, QStringLiteral("Purchase Order No. %1").arg(shown));
    QCOMPARE(f.main.statusBar()->currentMessage(), expected);
}

void TestDocWindow::saveWaitsUnderABusyCursor() {
    ProbeWindow w;
    w.typeNew();
    w.entry.answer.busy = true;
    w.entry.answer.message =
        QStringLiteral("The order could not be saved; nothing was written.\n5 database is locked");
    w.entry.answer.title = QStringLiteral("Save Error");
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("save again and it will go through"));
    QVERIFY(!w.SaveDocument());
    QCOMPARE(w.entry.cursorWhileSaving, Qt::WaitCursor);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY2(!prompts.lastText().contains(QStringLiteral("database is locked")),
             qPrintable(prompts.lastText()));
    QVERIFY(w.bAddNew()); // still typing: nothing lost
    QVERIFY(w.statusText().isEmpty());
}

// The document on screen could not be read for its note (another user held
// the file): nothing then tells it from a later one under its key, so Edit
// and Delete refuse, even once the file is free, until it is shown again.
void TestDocWindow::unreadDocumentIsNotEditedOrDeleted() {
    ProbeWindow w;
    w.entry.answer.ok = true;
    w.entry.busy = true;
    w.showStored(7);
    w.entry.busy = false;
    {
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("Show it again and repeat."));
        w.cmdEdit_Click();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(w.mode(), docservices::DocMode::Idle);
        prompts.expect(QStringLiteral("Show it again and repeat."));
        w.cmdDelete_Click();
        QVERIFY(prompts.allConsumed());
        QCOMPARE(w.entry.removals, 0);
    }
    w.showStored(7);
    QCOMPARE(w.entry.shown()->mark, QByteArrayLiteral("rows"));
    {
        testsupport::Prompts prompts;
        w.cmdEdit_Click();
    }
    QCOMPARE(w.mode(), docservices::DocMode::Edit);
}

void TestDocWindow::saveBlockedByAnotherUserSaysSo() {
    QVERIFY(open());
    const qint32 id = firstOrder();
    QVERIFY(id > 0);
    QVERIFY(m_w->ShowDocument(id));
    {
        testsupport::Prompts prompts;
        m_w->cmdEdit_Click();
    }
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);
    const QString remark = QStringLiteral("Changed while another user saves");
    child<QPlainTextEdit>("txtRemarks")->setPlainText(remark);

    // Another copy of the program holds the year file's write lock; this one
    // waits a short while instead of the whole busy time.
    Globals::cnYear.query(QStringLiteral("PRAGMA busy_timeout = 200"));
    db::Connection other;
    other.open(Globals::strYearDbPath, Globals::dbKey());
    other.begin();

    QList<ui::Prompt> shown;
    bool cursorAtBox = true;
    ui::setPromptHandler([&](const ui::Prompt& p) {
        shown.append(p);
        cursorAtBox = QApplication::overrideCursor() != nullptr;
        return ui::mb::OK;
    });
    const bool saved = m_w->SaveDocument();
    ui::clearPromptHandler();
    QVERIFY(!saved);
    QCOMPARE(shown.size(), 1);
    // How long the files stayed busy, that nothing was saved and the window keeps the entry.
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("The company's files stayed busy for 0.")),
             qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.endsWith(
                 QStringLiteral(" seconds while other users were saving, so nothing was saved.\n"
                                "The window keeps what you typed: save again and it will go through.")),
             qPrintable(shown[0].text));
    QCOMPARE(shown[0].title, QStringLiteral("Save Error"));
    QVERIFY(!cursorAtBox); // the wait is over when the message shows
    QVERIFY(!QApplication::overrideCursor());

    // Nothing was lost: the window is still editing and saves once the other user is done.
    QCOMPARE(m_w->mode(), docservices::DocMode::Edit);
    QCOMPARE(child<QPlainTextEdit>("txtRemarks")->toPlainText(), remark);
    other.rollback();
    testsupport::Prompts prompts;
    QVERIFY2(m_w->SaveDocument(), qPrintable(prompts.lastText()));
    QCOMPARE(
        Globals::cnYear.scalar(QStringLiteral("SELECT DocRmk FROM SPOrd WHERE SPOrdId = ?"), {id}).toString(),
        remark);
}

void TestDocWindow::gridsGrowWithTheWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("below"); // a button under the grid
    QTest::newRow("frmPO") << "frmPO"
                           << "fg"
                           << "cmdSave";
    QTest::newRow("frmPOKMV") << "frmPOKMV"
                              << "fg"
                              << "cmdSave";
    QTest::newRow("frmPOSch") << "frmPOSch"
                              << "fg"
                              << "cmdSave";
    QTest::newRow("FrmBillPass") << "FrmBillPass"
                                 << "Fg"
                                 << "CmdSave";
}

void TestDocWindow::gridsGrowWithTheWindow() {
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QString, below);
    const std::map<QString, std::function<QWidget*()>> make{
        {QStringLiteral("frmPO"), [] { return new frmPO; }},
        {QStringLiteral("frmPOKMV"), [] { return new frmPOKMV; }},
        {QStringLiteral("frmPOSch"), [] { return new frmPOSch; }},
        {QStringLiteral("FrmBillPass"), [] { return new FrmBillPass; }},
    };
    MainFrame f;
    QWidget* w = make.at(window)();
    QVERIFY(f.host(w));
    auto* g = w->findChild<ui::FlexGrid*>(grid);
    auto* b = w->findChild<QPushButton*>(below);
    QVERIFY(g && b);
    // The laid-out size is the smallest (the window may open larger, to show every column).
    QVERIFY(w->width() >= w->minimumWidth());
    w->parentWidget()->resize(w->parentWidget()->minimumSize() - QSize(200, 100));
    settle();
    const QSize laid = w->size();
    const QRect grid0 = g->geometry();
    const QRect button0 = b->geometry();
    QVERIFY(laid.width() > 600 && laid.height() > 400);
    QCOMPARE(w->minimumSize(), laid);

    // Enlarged: the grid takes the extra room, the buttons stay below it.
    w->parentWidget()->resize(w->parentWidget()->size() + QSize(400, 200));
    settle();
    const QSize extra = w->size() - laid;
    QVERIFY(extra.width() >= 400 && extra.height() >= 200);
    QCOMPARE(g->geometry().size(), grid0.size() + extra);
    QCOMPARE(b->geometry().topLeft(), button0.topLeft() + QPoint(0, extra.height()));
    QVERIFY(b->geometry().top() >= g->geometry().bottom());
    if (auto* remarks = w->findChild<QPlainTextEdit*>(QStringLiteral("txtRemarks")))
        QVERIFY(remarks->geometry().right() <= w->width());
}

// Enter goes from the vendor name to the job work without opening the link
// chooser; the link still opens by its access key, on the vendor just typed.
void TestDocWindow::enterFromTheVendorSkipsTheLink() {
    QFETCH(QString, window);
    MDIPur main;
    QWidget* w = newOrderIn(main, window);
    QVERIFY(w);
    auto* party = w->findChild<QLineEdit*>(QStringLiteral("TxtParty"));
    party->setFocus();
    settle();
    type(QStringLiteral("gbh01"));
    enter();
    QCOMPARE(ui::activeControl()->objectName(), QStringLiteral("CboParty"));
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("CboParty"))->currentText(),
             QStringLiteral("GODAVARI BEARING HOUSE"));
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));
    QVERIFY(!QApplication::activeModalWidget());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(ui::activeControl()->objectName(), QStringLiteral("CboParty")); // Tab passes the button too
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);

    // Alt+K from the code box: its check runs, then the chooser opens.
    party->setFocus();
    settle();
    party->selectAll();
    type(QStringLiteral("dst01"));
    // The access key clicks a moment later: watch for the chooser until then.
    bool chooserOpened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            chooserOpened = qobject_cast<frmSearchLink*>(m) != nullptr;
            m->reject();
        }
    });
    watch.start(20);
    testsupport::Prompts prompts;
    QTest::keyClick(party, Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(chooserOpened);
    QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("CboParty"))->currentText(),
             QStringLiteral("DECCAN STEEL TRADERS"));
}

// Typing in the dropped vendor list narrows it to the names that hold the
// text, in any letter case and with accents, and the text stays in the box.
void TestDocWindow::vendorListFindsPartOfAName() {
    QFETCH(QString, window);
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActGrpId, "
                       "ActUsrCode1, ActUsrCode2, MStts) VALUES (90, 1, 1, ?, 4, ?, 0, 0)"),
        {QStringLiteral("Café Müller"), QStringLiteral("CM01")});
    MDIPur main;
    QWidget* w = newOrderIn(main, window);
    QVERIFY(w);
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CboParty"));
    list->setFocus();
    QTRY_VERIFY(list->view()->isVisible());
    type(QStringLiteral("MÜLLER"));
    QCOMPARE(list->lineEdit()->text(), QStringLiteral("MÜLLER"));
    auto* view = qobject_cast<QListView*>(list->view());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        if (!view->isRowHidden(i)) shown << list->itemText(i);
    QCOMPARE(shown, QStringList{QStringLiteral("Café Müller")});
    QCOMPARE(view->currentIndex().row(), list->findText(QStringLiteral("Café Müller")));
    enter();
    QCOMPARE(list->currentText(), QStringLiteral("Café Müller"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("TxtParty"))->text(), QStringLiteral("CM01"));
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));

    // No name holds the text: Enter keeps it as typed and asks to add it.
    list->setFocus();
    QTRY_VERIFY(list->view()->isVisible());
    for (int i = 0; i < list->count(); ++i)
        QVERIFY(!view->isRowHidden(i)); // dropped again, every name offered
    list->lineEdit()->selectAll();
    type(QStringLiteral("zzq"));
    QCOMPARE(list->lineEdit()->text(), QStringLiteral("zzq"));
    QVERIFY(!view->currentIndex().isValid());
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("There is no vendor with this name."), ui::mb::No);
    enter();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(list->currentText(), QStringLiteral("zzq"));
    QCOMPARE(focusName(), QStringLiteral("CboParty"));

    // The name typed whole in other letters is the same vendor.
    list->setEditText(QStringLiteral("CAFÉ MÜLLER"));
    w->findChild<QLineEdit*>(QStringLiteral("TxtJW"))->setFocus();
    settle();
    QCOMPARE(focusName(), QStringLiteral("TxtJW"));
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("TxtParty"))->text(), QStringLiteral("CM01"));
}

// "Yes" to a vendor not in the master brings the account master to the
// front; its save puts the new vendor into the order.
void TestDocWindow::quickCreationFillsInTheNewVendor() {
    QFETCH(QString, window);
    MDIPur main;
    QWidget* w = newOrderIn(main, window);
    QVERIFY(w);
    auto* list = w->findChild<QComboBox*>(QStringLiteral("CboParty"));
    list->setFocus();
    QTRY_VERIFY(list->view()->isVisible());
    type(QStringLiteral("Nashik Tool Works"));
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("There is no vendor with this name."), ui::mb::Yes);
    enter();
    QVERIFY(prompts.allConsumed());
    auto* form = qobject_cast<frmActMst*>(main.findWindow(QStringLiteral("frmActMst")));
    QVERIFY(form);
    QTRY_COMPARE(main.mdiArea()->activeSubWindow(), form->parentWidget());
    QTRY_COMPARE(focusName(), QStringLiteral("txtActCode"));
    QCOMPARE(form->txtActName()->text(), QStringLiteral("NASHIK TOOL WORKS"));

    type(QStringLiteral("NTW01"));
    form->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
    settle();
    QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('|'))));
    const qint32 id =
        Globals::cnMaster.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActUsrCode1 = 'NTW01'"))
            .toInt();
    QVERIFY(id > 0);
    QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("TxtParty"))->text(), QStringLiteral("NTW01"));
    QCOMPARE(list->currentText(), QStringLiteral("NASHIK TOOL WORKS"));
    QCOMPARE(list->findText(QStringLiteral("NASHIK TOOL WORKS")), list->currentIndex()); // listed once
    QCOMPARE(static_cast<OrderWindow*>(w)->bNewParty(), false);
    QTRY_COMPARE(main.mdiArea()->activeSubWindow(), w->parentWidget());
    const qint32 shown = window == QLatin1String("frmPO") ? static_cast<frmPO*>(w)->entry().actId
                                                          : static_cast<frmPOKMV*>(w)->entry().actId;
    QCOMPARE(shown, id);
}

void TestDocWindow::figureTooLargeKeepsTheOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("change");
    for (const char* window : {"frmPO", "frmPOKMV"})
        for (const char* change : {"line tax type", "open quantity cleared"})
            QTest::addRow("%s, %s", window, change)
                << QString::fromLatin1(window) << QString::fromLatin1(change);
    QTest::newRow("frmPOKMV, document tax") << "frmPOKMV"
                                            << "document tax";
    QTest::newRow("frmPOKMV, quantity of a second line") << "frmPOKMV"
                                                         << "quantity of a second line";
}

// A change whose figures go beyond the money range (about 922 337 203 685 477)
// is refused with a message; the window stays open with the figures it had.
void TestDocWindow::figureTooLargeKeepsTheOrder() {
    QFETCH(QString, window);
    QFETCH(QString, change);
    const bool open = change == QLatin1String("open quantity cleared");
    // No duty, cess or VAT; LST 100 % on the open order, else CST 100 %.
    Globals::cnMaster.execute(
        QStringLiteral("UPDATE PrdTax SET PrdTaxRate = CASE WHEN TaxId = ? THEN 100 WHEN TaxId IN (3, 4) "
                       "AND ? = 0 THEN 100 ELSE 0 END WHERE PrdId IN (9, 10)"),
        {open ? 2 : 0, open ? 1 : 0});
    MDIPur main;
    QWidget* w = newOrderIn(main, window);
    QVERIFY(w);
    const bool chargesLayout = window == QLatin1String("frmPOKMV");
    const int colCode = 1, colQty = 4, colRate = 5;
    const int colTaxType = chargesLayout ? int(orders::ColTaxType) : int(orders::linetax::ColTaxType);
    auto* fg = w->findChild<ui::FlexGrid*>(QStringLiteral("fg"));
    auto* ch = w->findChild<QCheckBox*>(QStringLiteral("ChOpen"));
    auto cell = [&](int row, int col, const QString& text) {
        fg->setFocus();
        fg->moveTo(row, col);
        settle();
        type(text);
        enter();
    };
    const bool twoLines = change == QLatin1String("quantity of a second line");
    if (open) ch->click();
    cell(1, colCode, QStringLiteral("BR-6205"));
    cell(1, colRate, twoLines ? QStringLiteral("500000000000000") : QStringLiteral("800000000000000"));
    if (twoLines) {
        cell(2, colCode, QStringLiteral("BR-6308"));
        cell(2, colRate, QStringLiteral("200000000000000"));
    }
    auto* net = w->findChild<QLabel*>(QStringLiteral("LblNetAmt"));
    if (!open)
        QCOMPARE(net->text(),
                 twoLines ? QStringLiteral("700000000000000.00") : QStringLiteral("800000000000000.00"));

    auto figures = [&] {
        QStringList f{net->text(), QString::number(ch->isChecked())};
        for (int r = 1; r < fg->Rows(); ++r)
            for (int c = 0; c < fg->Cols(); ++c)
                f << fg->TextMatrix(r, c);
        const orders::OrderEntry& e =
            chargesLayout ? static_cast<const orders::OrderEntry&>(static_cast<frmPOKMV*>(w)->entry())
                          : static_cast<frmPO*>(w)->entry();
        for (const orders::OrderLine& l : e.rows)
            f << l.qtyText() << l.taxType << l.amount.toString() << l.total.toString();
        f << QString::number(e.openQty);
        if (chargesLayout)
            f << static_cast<frmPOKMV*>(w)->entry().footer.net.toString()
              << QString::number(int(static_cast<frmPOKMV*>(w)->entry().docTax));
        return f.join(QLatin1Char('|'));
    };
    const QString before = figures();

    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("The number is too large."));
    if (change == QLatin1String("line tax type")) {
        cell(1, colTaxType, QStringLiteral("C"));
    } else if (open) {
        ch->click();
    } else if (twoLines) {
        cell(2, colQty, QStringLiteral("3")); // the line alone fits, the order does not
    } else {
        auto* tax = w->findChild<QComboBox*>(QStringLiteral("CboTax"));
        tax->setFocus();
        QTRY_VERIFY(tax->view()->isVisible());
        type(QStringLiteral("C"));
        enter();
        QCOMPARE(tax->currentText(), QStringLiteral("VAT")); // back to the tax the figures hold
        QCOMPARE(ui::activeControl()->objectName(), QStringLiteral("CboTax"));
    }
    settle();
    QVERIFY(prompts.allConsumed());
    QVERIFY(w->isVisible());
    QCOMPARE(figures(), before);
}

// A disabled button gives its access key up: to the next enabled button with
// that key, else to the menu bar.
void TestDocWindow::disabledButtonGivesItsKeyUp_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("shown"); // an order shown, or the bills listed
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button"); // the button clicked, empty for the Entries menu
    QTest::newRow("order window idle: Alt+E past the disabled Edit to the menu")
        << "frmPOKMV" << false << int(Qt::Key_E) << QString();
    QTest::newRow("order shown: Alt+E to Edit") << "frmPOKMV" << true << int(Qt::Key_E) << "cmdEdit";
    QTest::newRow("bill passing: Alt+S to Show") << "FrmBillPass" << false << int(Qt::Key_S) << "CmdShow";
    QTest::newRow("bills listed: Alt+S past the disabled Show to Save")
        << "FrmBillPass" << true << int(Qt::Key_S) << "CmdSave";
}

void TestDocWindow::disabledButtonGivesItsKeyUp() {
    QFETCH(QString, window);
    QFETCH(bool, shown);
    QFETCH(int, key);
    QFETCH(QString, button);
    testsupport::Prompts prompts;
    prompts.answerAll(ui::mb::No);
    MainFrame f;
    QWidget* w = window == QLatin1String("FrmBillPass") ? static_cast<QWidget*>(new FrmBillPass)
                                                        : static_cast<QWidget*>(new frmPOKMV);
    QVERIFY(f.host(w));
    if (auto* order = qobject_cast<frmPOKMV*>(w); order && shown) {
        showOrder(order, 2);
        QVERIFY(order->lngTrnId > 0);
    }
    if (auto* bills = qobject_cast<FrmBillPass*>(w); bills && shown) bills->CmdShow_Click();
    settle();
    QPushButton* target = button.isEmpty() ? nullptr : w->findChild<QPushButton*>(button);
    QVERIFY(button.isEmpty() || (target && target->isEnabled()));
    int clicks = 0;
    if (target) QObject::connect(target, &QPushButton::clicked, target, [&clicks] { ++clicks; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    if (target) {
        QTRY_COMPARE(clicks, 1);
        QVERIFY(!f.entries->isVisible());
    } else {
        QTRY_VERIFY(f.entries->isVisible());
        f.entries->close();
    }
    settle();
}

// What was saved, deleted or sent to print shows in the main window's
// status bar, in a panel wide enough to read it.
void TestDocWindow::messagesShowOnTheStatusBar() {
    testsupport::Prompts prompts;
    MDIPur main;
    main.resize(1600, 1000);
    QWidget* opened = newOrderIn(main, QStringLiteral("frmPOKMV"));
    QVERIFY(opened);
    auto* w = static_cast<OrderWindow*>(opened);
    auto* panel = main.findChild<QLabel*>(QStringLiteral("StatusMessage"));
    QVERIFY(panel);
    auto readable = [panel](const QString& text) {
        return panel->isVisible() && panel->text() == text &&
               panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(text);
    };

    // Saved.
    w->cmdCancel_Click();
    showOrder(w, 2);
    const qint32 id = w->lngTrnId;
    QVERIFY(id > 0);
    VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    w->cmdEdit_Click();
    QCOMPARE(w->mode(), docservices::DocMode::Edit);
    w->cmdSave_Click();
    QVERIFY2(w->bSaved(), qPrintable(prompts.lastText()));
    QVERIFY2(readable(QStringLiteral("Purchase Order No. PO/2 saved.")), qPrintable(panel->text()));

    // Deleted, by its key.
    showOrder(w, 2);
    prompts.expect(QStringLiteral("Are you sure to delete"), ui::mb::Yes);
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {id}), 0);
    QVERIFY2(readable(QStringLiteral("Purchase Order No. PO/2 deleted.")), qPrintable(panel->text()));

    // Sent to print: the print window says so (the report tests run it).
    QPointer<QWidget> printWindow;
    WindowRegistry::add(QStringLiteral("RptSO"), WindowRegistry::Kind::Separate, [&printWindow] {
        printWindow = new QWidget;
        return printWindow.data();
    });
    showOrder(w, 1);
    w->cmdPrint_Click();
    QVERIFY(printWindow);
    delete printWindow.data();
    ui::statusNote(w, QStringLiteral("Purchase Order No. PO/1 sent to print."));
    QVERIFY2(readable(QStringLiteral("Purchase Order No. PO/1 sent to print.")), qPrintable(panel->text()));
    VLChkRgt::setEdtDelPassPrompt({});
    WindowRegistry::clear();
}

// After a search the keys go on from the number box; after a delete the
// window is cleared and the keys go where a new document begins, never to
// Close (Enter, Enter would close the window).
void TestDocWindow::focusAfterSearchAndDelete_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("company");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("afterSearch");
    QTest::addColumn<QString>("afterDelete");
    QTest::addColumn<QString>("figure"); // a figure label the delete empties
    QTest::newRow("frmPOKMV") << "frmPOKMV" << 1 << 2 << "TxtDocPrefix"
                              << "TxtDocPrefix"
                              << "LblNetAmt";
    QTest::newRow("frmPO") << "frmPO" << 1 << 2 << "TxtDocPrefix"
                           << "TxtDocPrefix" << QString();
    QTest::newRow("frmPur170KMV") << "frmPur170KMV" << 6 << 6 << "TxtDocPrefix"
                                  << "CmdNew"
                                  << "LblNet";
}

void TestDocWindow::focusAfterSearchAndDelete() {
    QFETCH(QString, window);
    QFETCH(int, company);
    QFETCH(int, year);
    QFETCH(QString, afterSearch);
    QFETCH(QString, afterDelete);
    QFETCH(QString, figure);
    m_folder->openCompany(company, year);
    VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    testsupport::Prompts prompts;
    MainFrame f;
    QWidget* w = window == QLatin1String("frmPO")      ? static_cast<QWidget*>(new frmPO)
                 : window == QLatin1String("frmPOKMV") ? static_cast<QWidget*>(new frmPOKMV)
                                                       : static_cast<QWidget*>(new frmPur170KMV);
    QVERIFY(f.host(w));
    auto* doc = static_cast<docservices::DocWindow*>(w);

    // Search, Ok on the list: the document is shown and the keys stay in the window.
    bool listed = false;
    whenModal([&listed](QWidget* dialog) {
        listed = true;
        auto* list = dialog->findChild<QWidget*>(QStringLiteral("lvwDoc"));
        if (list) list->setFocus();
        press(Qt::Key_Return);
    });
    press(Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(listed);
    QApplication::setActiveWindow(&f.main);
    QTRY_VERIFY(doc->lngTrnId > 0);
    settle();
    QCOMPARE(ui::activeControl()->objectName(), afterSearch);

    // Delete by its key, Yes: cleared, and the keys where a new document begins.
    prompts.answerAll(ui::mb::Yes);
    press(Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(doc->lngTrnId, 0);
    settle();
    QCOMPARE(ui::activeControl()->objectName(), afterDelete);
    if (!figure.isEmpty()) QVERIFY(w->findChild<QLabel*>(figure)->text().isEmpty());
    for (const ui::Prompt& p : prompts.shown())
        QVERIFY2(!p.text.contains(QStringLiteral("Quit")), qPrintable(p.text));
    VLChkRgt::setEdtDelPassPrompt({});
}

// Entry windows open wide enough for every column of their grid (within the
// frame) and are maximised and restored by Ctrl+F10 from the keyboard.
void TestDocWindow::windowsOpenWideAndMaximiseByKeys() {
    testsupport::Prompts prompts;
    MDIPur main;
    main.resize(1600, 1000);
    QWidget* w = newOrderIn(main, QStringLiteral("frmPOKMV"));
    QVERIFY(w);
    settle();
    auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QVERIFY(sw);
    auto* grid = w->findChild<ui::FlexGrid*>(QStringLiteral("fg"));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    QVERIFY(grid->horizontalHeader()->length() <= grid->viewport()->width());
    QVERIFY(sw->width() > w->minimumWidth());
    QVERIFY(sw->geometry().right() <= main.mdiArea()->viewport()->width());
    QVERIFY(sw->windowFlags() & Qt::WindowMaximizeButtonHint);

    press(Qt::Key_F10, Qt::ControlModifier);
    QTRY_VERIFY(sw->isMaximized());
    QVERIFY(w->width() >= main.mdiArea()->viewport()->width() - 20);
    press(Qt::Key_F10, Qt::ControlModifier);
    QTRY_VERIFY(!sw->isMaximized());
}

// The excise invoice's line sums (Amount, Excise Duty, Cess, Tax ...) are
// emptied with the rest of the window when it is cleared, as after a delete.
void TestDocWindow::exciseLineSumsGoWithTheDocument() {
    MainFrame f;
    auto* w = new frmPur170EX;
    QVERIFY(f.host(w));
    const QStringList sums{QStringLiteral("lblAmt"),    QStringLiteral("lblPrdDisc"),
                           QStringLiteral("lblPackCh"), QStringLiteral("lblExcVal"),
                           QStringLiteral("lblECess"),  QStringLiteral("lblHECess"),
                           QStringLiteral("lblTax")};
    for (const QString& name : sums)
        w->findChild<QLabel*>(name)->setText(QStringLiteral("4281.00"));
    w->cmdCancel_Click();
    for (const QString& name : sums)
        QVERIFY2(w->findChild<QLabel*>(name)->text().isEmpty(), qPrintable(name));
}

QTEST_MAIN(TestDocWindow)
#include "tst_docwindow.moc"
