// What every entry window gets from the document-window base: its access
// keys win over the main menu, the status line after a save, the message of a
// save blocked by another user, and grids that grow with the window.

#include "OrderWindowTest.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "docservices/DocEntry.h"
#include "invoices/FrmBillPass.h"
#include "orders/frmPO.h"
#include "orders/frmPOKMV.h"
#include "orders/frmPOSch.h"
#include "platform/db/Db.h"
#include "platform/ui/FlexGrid.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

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

    QString docName() const override { return QStringLiteral("Probe"); }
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
    void gridsGrowWithTheWindow_data();
    void gridsGrowWithTheWindow();
};

void TestDocWindow::accessKeysWinOverTheMenuBar() {
    MainFrame f;
    auto* w = new frmPOKMV;
    QVERIFY(f.host(w));
    auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
    prefix->setFocus();
    QVERIFY(prefix->hasFocus());

    // Alt+E: the window's Edit (disabled while no order is shown), not the Entries menu.
    QTest::keyClick(prefix, Qt::Key_E, Qt::AltModifier);
    QTest::qWait(150);
    QVERIFY(!f.entries->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!w->bAddNew());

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

    // Print hands the order to the print window and says so; a print window
    // that does not open leaves the line as it was.
    QVERIFY(w->ShowDocument(id));
    prompts.expect(QStringLiteral("not available"));
    w->cmdPrint_Click();
    QCOMPARE(w->statusText(), expected);
    QPointer<QWidget> printWindow;
    WindowRegistry::add(QStringLiteral("RptSO"), WindowRegistry::Kind::Separate, [&printWindow] {
        printWindow = new QWidget;
        return printWindow.data();
    });
    w->cmdPrint_Click();
    WindowRegistry::clear();
    QVERIFY(printWindow);
    delete printWindow.data();
    QCOMPARE(Globals::lngPrnTrnId, id);
    QCOMPARE(f.main.statusBar()->currentMessage(),
             QStringLiteral("Purchase Order No. %1 sent to print.").arg(shown));
}

void TestDocWindow::saveWaitsUnderABusyCursor() {
    ProbeWindow w;
    w.typeNew();
    w.entry.answer.busy = true;
    w.entry.answer.message =
        QStringLiteral("The order could not be saved; nothing was written.\n5 database is locked");
    w.entry.answer.title = QStringLiteral("Save Error");
    testsupport::Prompts prompts;
    prompts.expect(QStringLiteral("Please try again"));
    QVERIFY(!w.SaveDocument());
    QCOMPARE(w.entry.cursorWhileSaving, Qt::WaitCursor);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY2(!prompts.lastText().contains(QStringLiteral("database is locked")),
             qPrintable(prompts.lastText()));
    QVERIFY(w.bAddNew()); // still typing: nothing lost
    QVERIFY(w.statusText().isEmpty());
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
    QCOMPARE(shown[0].text, docservices::BusyText());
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
    const QSize laid = w->size();
    const QRect grid0 = g->geometry();
    const QRect button0 = b->geometry();

    // The laid-out size is the smallest.
    QVERIFY(laid.width() > 600 && laid.height() > 400);
    QCOMPARE(w->minimumSize(), laid);
    w->parentWidget()->resize(w->parentWidget()->size() - QSize(200, 100));
    settle();
    QCOMPARE(w->size(), laid);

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

QTEST_MAIN(TestDocWindow)
#include "tst_docwindow.moc"
