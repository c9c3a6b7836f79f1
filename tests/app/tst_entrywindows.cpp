// Every entry window inside the main window: closed from the main window
// while a document is typed or changed, it asks what its own Close asks; and
// its locked boxes keep their text readable.

#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "RealBoxes.h"
#include "Session.h"
#include "StoredBills.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/QAUtil01Forms.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/db/Db.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/MsgBoxWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

using testsupport::press;
using testsupport::Prompts;
using testsupport::settle;

namespace {

const QString kQuit = QStringLiteral("Are you sure to Quit?");

// Each entry window with the stored documents it shows.
struct EntryWindow {
    const char* name;
    const char* firstStored; // the first stored document's key, on the year file
};

const EntryWindow kEntryWindows[] = {
    {"frmPO", "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2"},
    {"frmPOKMV", "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 2"},
    {"frmPOSch", "SELECT min(SPOrdSchId) FROM SPOrdSch"},
    {"frmBR", "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 5"},
    {"frmQuotRec", "SELECT min(SPId) FROM SP WHERE DocId = 198"},
    {"frmPur170EX", "SELECT min(SPId) FROM SP WHERE DocId = 170"},
    {"frmPur170KMV", "SELECT min(SPId) FROM SP WHERE DocId = 170"},
    {"frmSO", "SELECT min(SPOrdId) FROM SPOrd WHERE DocId = 1"},
    {"frmDC164", "SELECT min(SPId) FROM SP WHERE DocId = 164"},
    {"frmSales165", "SELECT min(SPId) FROM SP WHERE DocId = 165"},
};

QPushButton* button(QWidget* w, const QString& name) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->objectName().compare(name, Qt::CaseInsensitive) == 0) return b;
    return nullptr;
}

QMdiSubWindow* frameOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

// The text of a box and what it is drawn on, in the state the box is in.
double textContrast(const QWidget* c) {
    const QPalette& p = c->palette();
    const QPalette::ColorGroup g =
        !c->isEnabled() ? QPalette::Disabled : (c->isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    return ui::contrast(p.color(g, c->foregroundRole()), p.color(g, c->backgroundRole()));
}

bool readOnly(const QWidget* c) {
    if (const auto* e = qobject_cast<const QLineEdit*>(c)) return e->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(c)) return t->isReadOnly();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(c)) return t->isReadOnly();
    return false;
}

// Boxes that show a value: inputs, and labels with a frame or a filled background.
bool isBox(const QWidget* c) {
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QComboBox*>(c) ||
        qobject_cast<const QTextEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c))
        return true;
    const auto* l = qobject_cast<const QLabel*>(c);
    return l && (l->frameShape() != QFrame::NoFrame || l->autoFillBackground());
}

// A key press and its release queued for a window, as the window system
// queues keys typed faster than the program handles them.
void postKey(QWindow* to, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

// A key the window system has read for `to`: queued with the window system's
// other events, after those read before it, and delivered by the event loop.
void queueKey(QWindow* to, int key, Qt::KeyboardModifiers mods, const QString& text) {
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, t, key, mods,
                                                                                             text, false, 1);
}

// Counts the shows of the windows of one name.
class WindowShows : public QObject {
public:
    explicit WindowShows(QString name) : m_name(std::move(name)) { qApp->installEventFilter(this); }
    ~WindowShows() override { qApp->removeEventFilter(this); }
    WindowShows(const WindowShows&) = delete;
    WindowShows& operator=(const WindowShows&) = delete;
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && w && w->isWindow() && w->objectName() == m_name) ++shows;
        return false;
    }

private:
    QString m_name;
};

// What a control shows of what was typed into it.
QString textOf(const QWidget* w) {
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
    if (const auto* d = qobject_cast<const ui::DatePicker*>(w)) return d->date().toString(d->format());
    return {};
}

// Every year, master and security row a dialog could write.
QStringList storedRows() {
    QStringList rows;
    for (const char* t : {"SPOrd", "SPOrdDet", "SPOrdSch", "SP", "SPDet", "LnkNew1", "LnkTrn1"})
        rows << QStringLiteral("%1 %2")
                    .arg(QString::fromLatin1(t))
                    .arg(Globals::cnYear
                             .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(t)))
                             .toInt());
    rows << QStringLiteral("ActMst %1")
                .arg(Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActMst")).toInt());
    if (Globals::cnSecurity.isOpen())
        rows << QStringLiteral("UserMst %1")
                    .arg(Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserMst")).toInt());
    return rows;
}

// What a window shows: its mode and the text of each of its boxes.
QStringList shownBy(QWidget* w) {
    QStringList shown;
    if (!w) return shown;
    if (auto* doc = qobject_cast<docservices::DocWindow*>(w))
        shown << QStringLiteral("mode %1").arg(int(doc->mode()));
    for (QWidget* c : w->findChildren<QWidget*>())
        if (!c->objectName().isEmpty() &&
            (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QPlainTextEdit*>(c) ||
             qobject_cast<ui::DatePicker*>(c)))
            shown << c->objectName() + QLatin1Char('=') + textOf(c);
    return shown;
}

// A visible window of that name, the one on top first.
QWidget* shownWindow(const QString& name) {
    if (QWidget* m = QApplication::activeModalWidget(); m && m->objectName() == name && m->isVisible())
        return m;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible() && w->isWindow()) return w;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// The button that leaves a dialog without its work: its Cancel or Close.
QAbstractButton* leavingButton(QWidget* dlg) {
    for (const char* name : {"cmdDoc_1", "cmdCancel", "CmdClose", "cmdClose", "Command1_1", "cmdOk"})
        for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
            if (b->objectName() == QLatin1String(name) && b->isVisible()) return b;
    for (QDialogButtonBox* box : dlg->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) return b;
    return nullptr;
}

// Presses a button as a clerk does: its access key, else Tab until it has
// the focus and Space. False when Tab never reaches it.
bool pressByKeys(QAbstractButton* b) {
    const QString text = b->text();
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < text.size() && text[amp + 1] != QLatin1Char('&')) {
        const Qt::Key key = Qt::Key(text[amp + 1].toUpper().unicode());
        QTest::keyClick(testsupport::keyTarget(), key, Qt::AltModifier);
        return testsupport::waitForAnimatedClicks();
    }
    for (int i = 0; i < 40 && QApplication::focusWidget() != b; ++i)
        QTest::keyClick(testsupport::keyTarget(), Qt::Key_Tab);
    if (QApplication::focusWidget() != b) return false;
    QTest::keyClick(b, Qt::Key_Space);
    return true;
}

} // namespace

class TestEntryWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

    // The window opened in a shown main window.
    docservices::DocWindow* open(MDIPur& frame, const QString& name) {
        return qobject_cast<docservices::DocWindow*>(frame.openWindow(name));
    }

    // New, and Yes to what it asks: a new document is being typed.
    static bool beginNew(docservices::DocWindow* w) {
        QPushButton* b = button(w, QStringLiteral("CmdNew"));
        if (!b || !b->isEnabled()) return false;
        Prompts p;
        p.answerAll(ui::mb::Yes);
        b->click();
        settle();
        return w->mode() == docservices::DocMode::New;
    }

    // A document of the window's search (its first unless told), found as a
    // clerk finds it: Search, Down to it, then Enter on the list.
    static bool findFirstByKeys(QWidget* w, int row = 0) {
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();
        bool chosen = false;
        testsupport::onNextModal([&chosen, row](QWidget* dlg) {
            if (!QTest::qWaitFor([dlg] { return dlg->isAncestorOf(QApplication::focusWidget()); }, 3000))
                return;
            for (int i = 0; i < row; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            chosen = true;
        });
        press(Qt::Key_R, Qt::AltModifier);
        settle();
        QApplication::setActiveWindow(w->window());
        settle();
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();
        auto* doc = qobject_cast<docservices::DocWindow*>(w);
        return chosen && doc && doc->mode() == docservices::DocMode::Idle && doc->lngTrnId > 0;
    }

    // A stored order shown by its number, then Edit with the edit/delete password.
    static bool beginEdit(docservices::DocWindow* w) {
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral("SELECT DocPref, DocNo FROM SPOrd WHERE DocId = 2 AND NewId = ? AND OldId = ? "
                           "AND trim(SttsId) = '1' ORDER BY SPOrdId LIMIT 1"),
            {Globals::intNewId, Globals::intOldId});
        if (rs.eof()) return false;
        auto* prefix = w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"));
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
        number->setFocus();
        settle();
        prefix->setText(rs.value(0).toString());
        number->setText(rs.value(1).toString());
        press(Qt::Key_Tab);
        QPushButton* edit = button(w, QStringLiteral("CmdEdit"));
        if (!edit || !edit->isEnabled()) return false;
        edit->click();
        settle();
        return w->mode() == docservices::DocMode::Edit;
    }

    // Runs `action` with the real boxes, each answered by Enter on the
    // control that has the focus; gives each box's text with the button Enter
    // pressed (or where the keys went when not to the box).
    QList<QPair<QString, QString>> askedByKeys(const std::function<void()>& action) {
        testsupport::RealBoxes boxes;
        action();
        settle();
        QList<QPair<QString, QString>> asked;
        for (qsizetype i = 0; i < boxes.asked().size(); ++i)
            asked.append({boxes.asked()[i], boxes.focused()[i]});
        return asked;
    }

private Q_SLOTS:
    void initTestCase() { app::prepare(); }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
        VLChkRgt::setEdtDelPassPrompt([] { return testsupport::kSampleEdtDelPass; });
    }
    void cleanup() {
        VLChkRgt::setEdtDelPassPrompt({});
        m_session.reset();
    }

    // Ctrl+F4 and Close All on a window whose document is being typed or
    // changed ask "Are you sure to Quit?", No first: No keeps the window with
    // its work (and Close All stops there), Yes closes it. A window with
    // nothing typed closes without a word.
    void closingFromTheMainWindowAsksFirst_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("all");
        for (const EntryWindow& e : kEntryWindows)
            for (const bool all : {false, true})
                QTest::addRow("%s new, %s", e.name, all ? "Close All" : "Ctrl+F4")
                    << QString::fromLatin1(e.name) << false << all;
        for (const bool all : {false, true})
            QTest::addRow("frmPOKMV edit, %s", all ? "Close All" : "Ctrl+F4")
                << QStringLiteral("frmPOKMV") << true << all;
    }

    void closingFromTheMainWindowAsksFirst() {
        QFETCH(QString, window);
        QFETCH(bool, edit);
        QFETCH(bool, all);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QAction* closeAll = frame.findChild<QAction*>(QStringLiteral("mnuWindCloseAll"));
        QVERIFY(closeAll);

        QPointer<docservices::DocWindow> w = open(frame, window);
        QVERIFY(w);
        // Close All goes on to the windows after the one asked.
        QPointer<QWidget> next = all ? frame.openWindow(QStringLiteral("RptPendLink")) : nullptr;
        QVERIFY(!all || next);
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        QVERIFY(edit ? beginEdit(w) : beginNew(w));
        auto closeFromFrame = [&] {
            if (all) {
                closeAll->trigger();
            } else {
                frame.mdiArea()->setActiveSubWindow(frameOf(w));
                if (!QApplication::focusWidget()) w->setFocus();
                press(Qt::Key_F4, Qt::ControlModifier);
            }
            settle();
        };

        {
            Prompts p;
            p.expect(kQuit, ui::mb::No);
            closeFromFrame();
            QCOMPARE(p.count(), 1);
            QVERIFY(p.shown().at(0).flags & ui::mb::DefaultButton2);
        }
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->mode(), edit ? docservices::DocMode::Edit : docservices::DocMode::New);
        QVERIFY(!all || (next && next->isVisible()));

        {
            Prompts p;
            p.expect(kQuit, ui::mb::Yes);
            closeFromFrame();
        }
        QTRY_VERIFY(w.isNull());
        QTRY_VERIFY(next.isNull());

        // Nothing typed: no question.
        w = open(frame, window);
        QVERIFY(w);
        {
            Prompts p;
            closeFromFrame();
            QCOMPARE(p.count(), 0);
        }
        QTRY_VERIFY(w.isNull());
    }

    // The window's own Close asks once, also with a document being typed.
    void closeButtonAsksOnce() {
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<docservices::DocWindow> w = open(frame, QStringLiteral("frmPOKMV"));
        QVERIFY(w && beginNew(w));
        {
            Prompts p;
            p.expect(kQuit, ui::mb::Yes);
            button(w, QStringLiteral("CmdClose"))->click();
            settle();
        }
        QTRY_VERIFY(w.isNull());
    }

    // Every question whose Yes drops the work being typed opens on No, the
    // real box with No focused: Enter, the key a clerk presses next, keeps
    // the window and its document (Esc and Close in each entry window and in
    // bill passing, Exit of the main window).
    void questionsThatDropWorkOpenOnNo_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how"); // "esc", "close" or "exit"
        for (const EntryWindow& e : kEntryWindows)
            for (const char* how : {"esc", "close", "exit"})
                QTest::addRow("%s, %s", e.name, how)
                    << QString::fromLatin1(e.name) << QString::fromLatin1(how);
        for (const char* how : {"esc", "close"})
            QTest::addRow("FrmBillPass, %s", how)
                << QStringLiteral("FrmBillPass") << QString::fromLatin1(how);
    }

    void questionsThatDropWorkOpenOnNo() {
        QFETCH(QString, window);
        QFETCH(QString, how);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<docservices::DocWindow> w = open(frame, window);
        QVERIFY(w);
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        const bool entry = window != QLatin1String("FrmBillPass");
        if (entry) QVERIFY(beginNew(w));
        settle();
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();

        testsupport::RealBoxes boxes;
        if (how == QLatin1String("esc"))
            press(Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            button(w, QStringLiteral("CmdClose"))->click();
        else
            frame.mnuExit_Click();
        settle();

        QCOMPARE(boxes.asked().size(), 1);
        QCOMPARE(boxes.focused(), QStringList{QStringLiteral("No")});
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(frame.isVisible());
        if (entry) QCOMPARE(w->mode(), docservices::DocMode::New);
    }

    // Every dialog of the program, opened by the key or menu a clerk uses,
    // is left by Esc and by its Cancel (or Close) pressed by keys: it closes,
    // and the caller's document, the stored rows and the session are as they
    // were.
    void everyDialogCanBeLeft_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("leave"); // "Esc" or "Cancel"
        for (const char* dialog :
             {"frmSearchSO", "frmSearchDoc", "frmSearchSch", "frmSrchOrder", "frmSearchLink", "frmPrdOrdSel",
              "frmEdtDelPass", "RptSO", "ReportPreview", "frmSrchAct", "frmUserEntry", "frmUserEntry (Edit)",
              "frmSelCompWIP", "frmPickChallan", "frmAbout", "frmLoginPur", "frmSelAccPur", "frmChangePwd",
              "dlgPrdGroup"})
            for (const char* leave : {"Esc", "Cancel"})
                QTest::addRow("%s, %s", dialog, leave)
                    << QString::fromLatin1(dialog) << QString::fromLatin1(leave);
    }

    void everyDialogCanBeLeft() {
        QFETCH(QString, dialog);
        QFETCH(QString, leave);
        const QString wanted = dialog.section(QLatin1Char(' '), 0, 0); // "frmUserEntry (Edit)": frmUserEntry
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<QWidget> caller;
        QStringList onTheWay; // dialogs before it, each taken with Enter
        std::function<void()> open;
        auto callerWindow = [&](const char* name) {
            caller = frame.openWindow(QString::fromLatin1(name));
            QVERIFY(caller);
            if (QMdiSubWindow* sw = frameOf(caller)) frame.mdiArea()->setActiveSubWindow(sw);
            settle();
            if (!QApplication::focusWidget() || !caller->isAncestorOf(QApplication::focusWidget()))
                caller->setFocus();
        };
        auto showStored = [&] { QVERIFY(findFirstByKeys(caller)); };
        auto accessKey = [](Qt::Key key) {
            return [key] {
                press(key, Qt::AltModifier);
                testsupport::waitForAnimatedClicks();
            };
        };
        auto menu = [&frame](const char* action) {
            return [&frame, action] { frame.findChild<QAction*>(QString::fromLatin1(action))->trigger(); };
        };
        // A search left keeps the document on screen.
        if (dialog == QLatin1String("frmSearchSO")) {
            callerWindow("frmPOKMV");
            showStored();
            open = accessKey(Qt::Key_R);
        } else if (dialog == QLatin1String("frmSearchDoc")) {
            callerWindow("frmPur170KMV"); // no bill yet: the list is empty, Cancel is left
            open = accessKey(Qt::Key_R);
        } else if (dialog == QLatin1String("frmSearchSch")) {
            callerWindow("frmPOSch");
            open = accessKey(Qt::Key_R);
        } else if (dialog == QLatin1String("frmSrchOrder")) {
            callerWindow("frmPOSch");
            QVERIFY(beginNew(qobject_cast<docservices::DocWindow*>(caller)));
            open = [&caller] {
                auto* b = caller->findChild<QPushButton*>(QStringLiteral("CmdSO"));
                b->setFocus();
                press(Qt::Key_Space);
            };
        } else if (dialog == QLatin1String("frmSearchLink") || dialog == QLatin1String("frmPrdOrdSel")) {
            callerWindow("frmPOKMV");
            QVERIFY(beginNew(qobject_cast<docservices::DocWindow*>(caller)));
            auto* party = caller->findChild<QLineEdit*>(QStringLiteral("TxtParty"));
            QVERIFY(party);
            party->setFocus();
            settle();
            testsupport::type(QStringLiteral("DST01")); // the party with an offer
            press(Qt::Key_Tab);
            if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
            open = accessKey(Qt::Key_K);
            if (dialog == QLatin1String("frmPrdOrdSel")) onTheWay << QStringLiteral("frmSearchLink");
        } else if (dialog == QLatin1String("frmEdtDelPass")) {
            callerWindow("frmPOKMV");
            showStored();
            VLChkRgt::setEdtDelPassPrompt({});
            open = accessKey(Qt::Key_D); // asked before the delete (the order is linked: no edit)
        } else if (dialog == QLatin1String("RptSO") || dialog == QLatin1String("ReportPreview")) {
            callerWindow("frmPOKMV");
            showStored();
            open = accessKey(Qt::Key_P);
            if (dialog == QLatin1String("ReportPreview")) {
                onTheWay << QStringLiteral("RptSO");
                const QString file = QStringLiteral("rptPO.rpt");
                QVERIFY(QFile::copy(QDir(QStringLiteral(BREVIX_REPORTS_DIR)).filePath(file),
                                    QDir(m_session->folder().path()).filePath(file)));
            }
        } else if (dialog == QLatin1String("frmSrchAct")) {
            callerWindow("frmActMst");
            open = accessKey(Qt::Key_R);
        } else if (dialog == QLatin1String("frmUserEntry")) {
            callerWindow("frmUserMaster");
            open = accessKey(Qt::Key_N);
        } else if (dialog == QLatin1String("frmUserEntry (Edit)")) {
            callerWindow("frmUserMaster"); // the first user is the current row
            open = accessKey(Qt::Key_E);
        } else if (dialog == QLatin1String("frmSelCompWIP")) {
            callerWindow("frmImport");
            open = accessKey(Qt::Key_T);
        } else if (dialog == QLatin1String("frmPickChallan")) {
            // Two challans under one number: the bill's DC No asks which.
            QVERIFY(testsupport::saveBill(bills::InvoiceLayout::Challan) > 0);
            QVERIFY(testsupport::saveBill(bills::InvoiceLayout::Challan) > 0);
            Globals::cnYear.execute(QStringLiteral("UPDATE SP SET DocNo = 1 WHERE DocId = 164"));
            callerWindow("frmSales165");
            QVERIFY(beginNew(qobject_cast<docservices::DocWindow*>(caller)));
            auto* dcNo = caller->findChild<QLineEdit*>(QStringLiteral("TxtDcNo"));
            QVERIFY(dcNo && dcNo->isEnabled());
            dcNo->setFocus();
            settle();
            testsupport::type(QStringLiteral("H/1"));
            open = [] { press(Qt::Key_Tab); };
        } else if (dialog == QLatin1String("frmAbout")) {
            open = menu("mnuAbt");
        } else if (dialog == QLatin1String("frmLoginPur")) {
            open = menu("mnuLogIn");
        } else if (dialog == QLatin1String("frmSelAccPur")) {
            open = menu("mnuSelComp");
        } else if (dialog == QLatin1String("frmChangePwd")) {
            open = menu("mnuChPWD1");
        } else if (dialog == QLatin1String("dlgPrdGroup")) {
            // Asked by the product quick-add routine, which no window calls.
            open = [] { QAUtil01::ChooseProductGroup(Globals::cnMaster, Globals::intNewId); };
        }
        QVERIFY(open);
        settle();

        const QStringList rowsBefore = storedRows();
        const QStringList shownBefore = shownBy(caller);
        const QList<int> sessionBefore{Globals::intNewId,       Globals::intOldId,    Globals::intUserId,
                                       int(Globals::bLoggedIn), Globals::intSelNewId, Globals::intSelOldId};

        Prompts p;
        p.answerAll(ui::mb::OK);
        bool reached = false, left = false;
        QString keysWent, how;
        QStringList passed;
        QElapsedTimer opened;
        QTimer poll;
        poll.setInterval(0);
        bool busy = false;
        auto handle = [&] {
            if (busy) return;
            const QScopedValueRollback<bool> guard(busy, true);
            for (const QString& name : onTheWay)
                if (QWidget* w = shownWindow(name); w && !passed.contains(name) && !reached) {
                    passed << name;
                    // Enter after Enter, as a clerk goes through it to its Ok.
                    QPointer<QWidget> on = w;
                    for (int i = 0; i < 10 && on && on->isVisible() && !shownWindow(wanted); ++i) {
                        if (!QTest::qWaitFor(
                                [on] { return !on || on->isAncestorOf(testsupport::keyTarget()); }, 3000))
                            break;
                        if (on) QTest::keyClick(testsupport::keyTarget(), Qt::Key_Return);
                        QTest::qWait(20);
                    }
                    return;
                }
            if (reached) {
                // What was opened on the way closes as well.
                for (const QString& name : onTheWay)
                    if (QWidget* w = shownWindow(name)) {
                        QWidget* t = testsupport::keyTarget();
                        if (t && w->isAncestorOf(t))
                            QTest::keyClick(t, Qt::Key_Escape);
                        else
                            w->close();
                    }
                return;
            }
            QPointer<QWidget> dlg = shownWindow(wanted);
            if (!dlg) {
                // Another window up and waiting: ended, so that the row fails instead of hanging.
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    other && opened.isValid() && opened.elapsed() > 5000) {
                    keysWent = QStringLiteral("<%1 up instead>").arg(other->objectName());
                    other->reject();
                }
                return;
            }
            reached = true;
            (void)QTest::qWaitFor(
                [&dlg] {
                    return !dlg || (testsupport::keyTarget() && dlg->isAncestorOf(testsupport::keyTarget()));
                },
                3000);
            QWidget* target = testsupport::keyTarget();
            keysWent = target && dlg && (target == dlg || dlg->isAncestorOf(target)) ? wanted
                       : target                                                      ? target->objectName()
                                : QStringLiteral("<none>");
            if (leave == QLatin1String("Esc")) {
                QTest::keyClick(target ? target : dlg.data(), Qt::Key_Escape);
            } else if (QAbstractButton* b = dlg ? leavingButton(dlg) : nullptr) {
                how = b->objectName();
                if (!pressByKeys(b)) how += QStringLiteral(" (Tab never reaches it)");
            } else {
                how = QStringLiteral("<no Cancel>");
            }
            QTest::qWait(50);
            left = !dlg || !dlg->isVisible();
            if (dlg && dlg->isVisible()) {
                // Still up: closed some other way, so that the test goes on.
                if (auto* d = qobject_cast<QDialog*>(dlg.data()))
                    d->reject();
                else
                    dlg->close();
            }
        };
        connect(&poll, &QTimer::timeout, this, handle);
        poll.start();
        opened.start();
        open();
        QTRY_VERIFY2_WITH_TIMEOUT(reached,
                                  qPrintable(keysWent + QLatin1Char(' ') + testsupport::focusName() +
                                             QLatin1Char(' ') + p.lastText()),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
        settle();
        poll.stop();

        QCOMPARE(keysWent, wanted);
        QVERIFY2(left, qPrintable(how));
        QCOMPARE(storedRows(), rowsBefore);
        QCOMPARE(shownBy(caller), shownBefore);
        const QList<int> sessionAfter{Globals::intNewId,       Globals::intOldId,    Globals::intUserId,
                                      int(Globals::bLoggedIn), Globals::intSelNewId, Globals::intSelOldId};
        QCOMPARE(sessionAfter, sessionBefore);
    }

    // Questions whose Yes drops stored work (a document deleted, an order
    // cancelled, a user or an account deleted) open on No as well: Enter, the
    // key a clerk presses next, keeps the rows and the window.
    void questionsThatDropStoredWorkOpenOnNo_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("question");
        for (const EntryWindow& e : kEntryWindows)
            QTest::addRow("%s, Delete", e.name) << QString::fromLatin1(e.name) << QStringLiteral("delete");
        QTest::addRow("frmPOKMV, Cancel PO")
            << QStringLiteral("frmPOKMV") << QStringLiteral("CANCEL this PO");
        QTest::addRow("frmUserMaster, Delete") << QStringLiteral("frmUserMaster") << QStringLiteral("delete");
        QTest::addRow("frmActMst, Delete") << QStringLiteral("frmActMst") << QStringLiteral("delete");
    }

    void questionsThatDropStoredWorkOpenOnNo() {
        QFETCH(QString, window);
        QFETCH(QString, question);
        // A stored document of the window's kind: the sample's earlier year
        // holds the quotations, invoices and the schedule; the sales side is
        // stored for the test.
        if (QStringList{QStringLiteral("frmPOSch"), QStringLiteral("frmQuotRec"),
                        QStringLiteral("frmPur170EX"), QStringLiteral("frmPur170KMV")}
                .contains(window)) {
            m_session.reset();
            m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 2, 10), 1, 1);
        } else if (window == QLatin1String("frmBR")) {
            // BR/2: a copy of the sample's requisition that nothing took from.
            for (const char* sql :
                 {"CREATE TEMP TABLE h AS SELECT * FROM SPOrd WHERE SPOrdId = 1",
                  "UPDATE h SET SPOrdId = 50, DocNo = 2, SttsId = '1'", "INSERT INTO SPOrd SELECT * FROM h",
                  "CREATE TEMP TABLE d AS SELECT * FROM SPOrdDet WHERE SPOrdId = 1",
                  "UPDATE d SET SPOrdDetId = SPOrdDetId + 1000, SPOrdId = 50",
                  "INSERT INTO SPOrdDet SELECT * FROM d", "DROP TABLE h", "DROP TABLE d"})
                Globals::cnYear.execute(QString::fromLatin1(sql));
        } else if (window == QLatin1String("frmSO")) {
            testsupport::makeSalesOrder(3);
        } else if (window == QLatin1String("frmDC164")) {
            QVERIFY(testsupport::saveBill(bills::InvoiceLayout::Challan) > 0);
        } else if (window == QLatin1String("frmSales165")) {
            QVERIFY(testsupport::saveBill(bills::InvoiceLayout::SalesBill) > 0);
        }
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<QWidget> w = frame.openWindow(window);
        QVERIFY(w);
        if (QMdiSubWindow* sw = frameOf(w)) frame.mdiArea()->setActiveSubWindow(sw);
        settle();
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();
        Qt::Key key = Qt::Key_D;
        if (qobject_cast<docservices::DocWindow*>(w.data())) {
            const bool cancel = question == QLatin1String("CANCEL this PO");
            // PO/2 is no other order's source; the requisition BR/2 neither.
            QVERIFY(findFirstByKeys(w, cancel || window == QLatin1String("frmBR") ? 1 : 0));
            if (cancel) {
                // An order is cancelled from its edit.
                key = Qt::Key_O;
                press(Qt::Key_E, Qt::AltModifier);
                QCOMPARE(qobject_cast<docservices::DocWindow*>(w.data())->mode(), docservices::DocMode::Edit);
            }
        } else if (window == QLatin1String("frmUserMaster")) {
            Globals::intUserId = -1; // the super user, who may delete the first user
        } else if (window == QLatin1String("frmActMst")) {
            // An account of no document, the first a clerk finds with Search and Enter.
            Globals::cnMaster.execute(
                QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActGrpId, "
                               "ActUsrCode1) VALUES (900, 1, 2, 'AAA SPARE PARTY', 4, 'AAA')"));
            testsupport::onNextModal([](QWidget* dlg) {
                if (QTest::qWaitFor([dlg] { return dlg->isAncestorOf(QApplication::focusWidget()); }, 3000))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            press(Qt::Key_R, Qt::AltModifier);
            settle();
            QApplication::setActiveWindow(&frame);
            settle();
            QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtActName"))->text(),
                     QStringLiteral("AAA SPARE PARTY"));
        }
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();
        const QStringList rowsBefore = storedRows();

        const QList<QPair<QString, QString>> asked = askedByKeys([key] {
            press(key, Qt::AltModifier);
            testsupport::waitForAnimatedClicks();
        });
        QStringList questions;
        for (const auto& a : asked)
            if (a.first.contains(question)) questions << a.second;
        QStringList texts;
        for (const auto& a : asked)
            texts << a.first;
        QVERIFY2(questions.size() == 1,
                 qPrintable(texts.join(QLatin1Char('|')) + QLatin1Char(' ') + testsupport::focusName()));
        QCOMPARE(questions.first(), QStringLiteral("No"));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(storedRows(), rowsBefore);
    }

    // Keys typed right after New's access key, all queued before the window
    // has handled any: each goes to the control New puts the focus on, in
    // order; none stays in the control that had the focus before.
    void keysTypedAfterNewGoToTheNewDocument_data() {
        QTest::addColumn<QString>("window");
        for (const EntryWindow& e : kEntryWindows)
            QTest::addRow("%s", e.name) << QString::fromLatin1(e.name);
    }

    void keysTypedAfterNewGoToTheNewDocument() {
        QFETCH(QString, window);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<docservices::DocWindow> w = open(frame, window);
        QVERIFY(w);
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        settle();
        Prompts p;
        p.answerAll(ui::mb::Yes);
        // Where New leaves the focus, and where the keys start from.
        QVERIFY(beginNew(w));
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target && w->isAncestorOf(target));
        button(w, QStringLiteral("CmdCancel"))->click();
        settle();
        QWidget* before = QApplication::focusWidget();
        QVERIFY(before && before != target);
        const QString typedBefore = textOf(before);

        // A date box takes the day after its date, any other box a code.
        auto* dateBox = qobject_cast<ui::DatePicker*>(target);
        const QString typed =
            dateBox ? dateBox->date().addDays(1).toString(dateBox->format()) : QStringLiteral("47");
        QWindow* keysTo = frame.windowHandle();
        postKey(keysTo, Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
        for (QChar c : typed)
            postKey(keysTo, c.unicode(), Qt::NoModifier, QString(c));
        settle();
        QCOMPARE(w->mode(), docservices::DocMode::New);
        QCOMPARE(QApplication::focusWidget(), target);
        QVERIFY2(textOf(target).contains(typed),
                 qPrintable(target->objectName() + QStringLiteral(": ") + textOf(target)));
        QVERIFY2(textOf(before) == typedBefore || !textOf(before).contains(typed),
                 qPrintable(before->objectName()));
    }

    // The edit/delete password typed right after Edit's access key, before
    // its prompt shows, goes into the prompt's own box, and only there: the
    // right one is taken, a wrong one refused, and no key reaches the window
    // behind; so too when the window system read them with Edit's key, still
    // queued for the main window when the prompt opens. Typed ahead or into
    // the shown prompt, the prompt shows once and stays until it ends (hidden
    // and shown again, it would lose keys on a real screen).
    void passwordTypedAheadOfItsPrompt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("clickBehind"); // Edit clicked on the window behind the shown prompt
        QTest::addColumn<bool>("read");        // typed ahead: read by the window system, not posted
        QTest::newRow("the password") << testsupport::kSampleEdtDelPass << true << true << false << false;
        QTest::newRow("a wrong password")
            << testsupport::kSampleEdtDelPass + QStringLiteral("9") << true << false << false << false;
        QTest::newRow("the password, read with Edit's key by the window system")
            << testsupport::kSampleEdtDelPass << true << true << false << true;
        QTest::newRow("a wrong password, read with Edit's key by the window system")
            << testsupport::kSampleEdtDelPass + QStringLiteral("9") << true << false << false << true;
        QTest::newRow("the password typed into the shown prompt")
            << testsupport::kSampleEdtDelPass << false << true << false << false;
        QTest::newRow("a click on the window behind the shown prompt")
            << testsupport::kSampleEdtDelPass << false << true << true << false;
    }
    void passwordTypedAheadOfItsPrompt() {
        QFETCH(QString, typed);
        QFETCH(bool, ahead);
        QFETCH(bool, taken);
        QFETCH(bool, clickBehind);
        QFETCH(bool, read);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<docservices::DocWindow> w = open(frame, QStringLiteral("frmPOKMV"));
        QVERIFY(w);
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral("SELECT DocPref, DocNo FROM SPOrd WHERE DocId = 2 AND NewId = ? AND OldId = ? "
                           "AND trim(SttsId) = '1' ORDER BY SPOrdId LIMIT 1"),
            {Globals::intNewId, Globals::intOldId});
        QVERIFY(!rs.eof());
        auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
        number->setFocus();
        settle();
        w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"))->setText(rs.value(0).toString());
        number->setText(rs.value(1).toString());
        press(Qt::Key_Tab);
        QVERIFY(w->lngTrnId > 0);
        const docservices::DocMode shown = w->mode();
        QList<QPair<QPointer<QWidget>, QString>> texts;
        for (QWidget* c : w->findChildren<QWidget*>())
            texts.append({c, textOf(c)});

        VLChkRgt::setEdtDelPassPrompt({});
        // A prompt still up once the keys are handled is ended, so that the test goes on.
        QTimer::singleShot(3000, this, [] {
            QWidget* m = shownWindow(QStringLiteral("frmEdtDelPass"));
            if (!m) return;
            auto* end = m->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            if (!end) end = m->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            if (end) end->click();
        });
        Prompts p;
        p.answerAll(ui::mb::OK);
        const WindowShows prompts(QStringLiteral("frmEdtDelPass"));
        QWindow* keysTo = frame.windowHandle();
        // Read by the window system, the keys after Edit's are still queued
        // for the main window when its key opens the prompt.
        const auto key = read ? queueKey : postKey;
        key(keysTo, Qt::Key_E, Qt::AltModifier, QStringLiteral("e"));
        if (ahead) {
            for (QChar c : typed)
                key(keysTo, c.unicode(), Qt::NoModifier, QString(c));
            key(keysTo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else if (clickBehind) {
            // Found by its name: a prompt that failed to be modal is found too.
            auto* poll = new QTimer(this);
            poll->setInterval(10);
            connect(poll, &QTimer::timeout, this, [poll, &frame, w, typed] {
                QWidget* prompt = shownWindow(QStringLiteral("frmEdtDelPass"));
                if (!prompt) return;
                poll->deleteLater();
                poll->stop();
                // A click where Edit is, as the window system sends it to the main window.
                auto* edit = w->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
                QVERIFY(edit && edit->isVisible() && edit->isEnabled());
                QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {},
                                  edit->mapTo(&frame, edit->rect().center()));
                settle();
                auto* box = prompt->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                QTest::keyClicks(box, typed);
                QTest::keyClick(box, Qt::Key_Return);
            });
            poll->start();
        } else {
            testsupport::whenModalUp([typed](QWidget* prompt) {
                QTest::keyClicks(prompt->focusWidget(), typed);
                QTest::keyClick(prompt->focusWidget(), Qt::Key_Return);
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(prompts.shows > 0 && !QApplication::activeModalWidget(), 10000);
        settle();
        QCOMPARE(prompts.shows, 1);
        if (taken) {
            QVERIFY2(p.shown().isEmpty(), qPrintable(p.lastText()));
            QCOMPARE(w->mode(), docservices::DocMode::Edit);
        } else {
            QCOMPARE(p.count(), 1);
            QCOMPARE(p.lastText(), QStringLiteral("Sorry your passward for Edit / Delete is not correct!"));
            QCOMPARE(w->mode(), shown);
        }
        // Nothing typed for the prompt went to the window behind it.
        for (const auto& [control, before] : std::as_const(texts)) {
            if (!control) continue;
            const QString now = textOf(control);
            QVERIFY2(now == before || !now.contains(typed.left(3)),
                     qPrintable(control->objectName() + QStringLiteral(": ") + now));
        }
    }

    // The same order (a requisition in its window) edited and saved by one
    // window in a row: shown again by its number after a save, and saved
    // twice without leaving the edit. The window notes what its own save
    // wrote, so no save is refused as changed by another user, and no box shows.
    void editAndSaveTwiceInARow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("docId");
        QTest::newRow("frmPO") << "frmPO" << 2;
        QTest::newRow("frmPOKMV") << "frmPOKMV" << 2;
        QTest::newRow("frmBR") << "frmBR" << 5;
    }

    void editAndSaveTwiceInARow() {
        QFETCH(QString, window);
        QFETCH(int, docId);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        docservices::DocWindow* w = open(frame, window);
        QVERIFY(w);
        settle();
        // The link steps let a document that later ones took from be edited.
        Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0' WHERE DocId1 = ?"),
                                  {docId});
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral(
                "SELECT SPOrdId, DocPref, DocNo FROM SPOrd WHERE DocId = ? AND NewId = ? AND OldId = ? "
                "AND trim(SttsId) = '1' ORDER BY SPOrdId LIMIT 1"),
            {docId, Globals::intNewId, Globals::intOldId});
        QVERIFY(!rs.eof());
        const qint32 id = rs.value(0).toInt();
        auto stored = [id] {
            return Globals::cnYear.scalar(QStringLiteral("SELECT DocRmk FROM SPOrd WHERE SPOrdId = ?"), {id})
                .toString();
        };
        auto* remarks = w->findChild<QPlainTextEdit*>(QStringLiteral("txtRemarks"));
        for (int round = 1; round <= 2; ++round) {
            Prompts p; // no box at all
            auto* number = w->findChild<QLineEdit*>(QStringLiteral("TxtDocNo"));
            number->setFocus();
            settle();
            w->findChild<QLineEdit*>(QStringLiteral("TxtDocPrefix"))->setText(rs.value(1).toString());
            number->setText(rs.value(2).toString());
            press(Qt::Key_Tab);
            QCOMPARE(w->lngTrnId, id);
            QPushButton* edit = button(w, QStringLiteral("CmdEdit"));
            QVERIFY(edit && edit->isEnabled());
            edit->click();
            settle();
            QCOMPARE(w->mode(), docservices::DocMode::Edit);
            if (round == 2) {
                // Saved without leaving the edit, then changed and saved again.
                remarks->setPlainText(QStringLiteral("Saved, still in the edit"));
                QVERIFY2(w->SaveDocument(), qPrintable(p.lastText()));
                QCOMPARE(stored(), QStringLiteral("Saved, still in the edit"));
                QCOMPARE(w->mode(), docservices::DocMode::Edit);
            }
            const QString remark = QStringLiteral("Change %1").arg(round);
            remarks->setPlainText(remark);
            button(w, QStringLiteral("CmdSave"))->click();
            settle();
            QVERIFY2(w->bSaved(), qPrintable(p.lastText()));
            QCOMPARE(stored(), remark);
        }
    }

    // Every box of an entry window that is locked or read-only, with a stored
    // document on view (the window idle when the year holds none of its
    // kind), shows its text at 4.5 : 1 at least against what it is drawn on.
    void lockedBoxesStayReadable_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("firstStored");
        for (const EntryWindow& e : kEntryWindows)
            QTest::addRow("%s", e.name) << QString::fromLatin1(e.name) << QString::fromLatin1(e.firstStored);
    }

    void lockedBoxesStayReadable() {
        QFETCH(QString, window);
        QFETCH(QString, firstStored);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        docservices::DocWindow* w = open(frame, window);
        QVERIFY(w);
        settle();
        if (const qint32 id = Globals::cnYear.scalar(firstStored).toInt(); id > 0) {
            Prompts p;
            p.answerAll(ui::mb::OK);
            w->ShowDocument(id);
            settle();
        }
        int checked = 0;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w) || !isBox(c) || (c->isEnabled() && !readOnly(c))) continue;
            ++checked;
            const double ratio = textContrast(c);
            QVERIFY2(
                ratio >= ui::kReadableContrast,
                qPrintable(QStringLiteral("%1 (%2 %3): %4 : 1")
                               .arg(c->objectName(), QString::fromLatin1(c->metaObject()->className()),
                                    c->isEnabled() ? QStringLiteral("read-only") : QStringLiteral("disabled"))
                               .arg(ratio, 0, 'f', 2)));
        }
        QVERIFY(checked > 0);
    }
};

QTEST_MAIN(TestEntryWindows)
#include "tst_entrywindows.moc"
