// Every entry window inside the main window: closed from the main window
// while a document is typed or changed, it asks what its own Close asks; and
// its locked boxes keep their text readable.

#include "Keys.h"
#include "Prompts.h"
#include "Session.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/DocWindow.h"
#include "platform/db/Db.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/MsgBoxWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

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

// What a control shows of what was typed into it.
QString textOf(const QWidget* w) {
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
    if (const auto* d = qobject_cast<const ui::DatePicker*>(w)) return d->date().toString(d->format());
    return {};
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

        ui::clearPromptHandler();
        ui::useMessageBoxes();
        QStringList asked;
        QString focused;
        QTimer poll;
        poll.setInterval(0);
        QElapsedTimer up;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (!up.isValid()) up.start();
            QWidget* f = QApplication::focusWidget();
            const bool inBox = f && box->isAncestorOf(f);
            // A box that never takes the keys fails the test; Esc then ends it.
            if (!inBox && up.elapsed() < 3000) return;
            poll.stop();
            asked << box->text();
            if (!inBox) {
                focused =
                    QStringLiteral("<the keys go to %1>").arg(f ? f->objectName() : QStringLiteral("none"));
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            if (auto* b = qobject_cast<QAbstractButton*>(f)) focused = b->text().remove(QLatin1Char('&'));
            QTest::keyClick(f, Qt::Key_Return);
        });
        poll.start();
        if (how == QLatin1String("esc"))
            press(Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            button(w, QStringLiteral("CmdClose"))->click();
        else
            frame.mnuExit_Click();
        settle();
        poll.stop();
        ui::setMessageBoxes(nullptr);
        testsupport::failUnansweredPrompts();

        QCOMPARE(asked.size(), 1);
        QCOMPARE(focused, QStringLiteral("No"));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(frame.isVisible());
        if (entry) QCOMPARE(w->mode(), docservices::DocMode::New);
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
    // its prompt shows, is the password the prompt takes.
    void passwordTypedAheadOfItsPrompt() {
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

        VLChkRgt::setEdtDelPassPrompt({});
        // A prompt still up once the keys are handled is ended, so that the test goes on.
        QTimer::singleShot(3000, this, [] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m) return;
            auto* end = m->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
            if (!end) end = m->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            if (end) end->click();
        });
        Prompts p;
        p.answerAll(ui::mb::OK);
        QWindow* keysTo = frame.windowHandle();
        postKey(keysTo, Qt::Key_E, Qt::AltModifier, QStringLiteral("e"));
        for (QChar c : QString(testsupport::kSampleEdtDelPass))
            postKey(keysTo, c.unicode(), Qt::NoModifier, QString(c));
        postKey(keysTo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);
        settle();
        QVERIFY2(p.shown().isEmpty(), qPrintable(p.lastText()));
        QCOMPARE(w->mode(), docservices::DocMode::Edit);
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
