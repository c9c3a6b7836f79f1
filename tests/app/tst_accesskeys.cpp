// Alt and a letter typed in a window inside the main window goes to the
// window's own control of that access key, not to the menu bar's item of
// the same key; a key the window has no control for opens the menu.

#include "Keys.h"
#include "Modal.h"
#include "Prompts.h"
#include "Session.h"
#include "StoredBills.h"

#include "App.h"
#include "company/VLChkRgt.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "platform/ui/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using testsupport::settle;

namespace {

QMdiSubWindow* frameOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

// The window's control of that name; a label without a name is found by its buddy's.
QWidget* control(QWidget* w, const QString& name) {
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->objectName() == name) return c;
    return nullptr;
}

// The focus into the window, as a click on it puts it there.
void focusInside(QWidget* w) {
    if (QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget())) return;
    for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
        if (w->isAncestorOf(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
            c->setFocus(Qt::MouseFocusReason);
            return;
        }
}

bool holdsFocus(const QWidget* c) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == c || c->isAncestorOf(f));
}

// Closes every window a command opens over the test (a search list, an entry
// dialog) while it is alive, and names them.
class ClosesDialogs {
public:
    ClosesDialogs() {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            m_seen << d->objectName();
            d->reject();
        });
        m_poll.start();
    }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_poll;
    QStringList m_seen;
};

} // namespace

class TestAccessKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;

    // A stored document (or master) shown as a clerk shows it: Search, then
    // Enter on the first of the list.
    static bool showFirstByKeys(QWidget* w) {
        bool chosen = false;
        testsupport::onNextModal([&chosen](QWidget* dlg) {
            if (!QTest::qWaitFor([dlg] { return dlg->isAncestorOf(QApplication::focusWidget()); }, 3000))
                return;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            chosen = true;
        });
        testsupport::press(Qt::Key_R, Qt::AltModifier);
        settle();
        QApplication::setActiveWindow(w->window());
        settle();
        if (!QApplication::focusWidget() || !w->isAncestorOf(QApplication::focusWidget())) w->setFocus();
        return chosen;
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

    // Every child window of the main window by every access key of its own
    // that is also a key of the menu bar (&Main, &Entries, &Reports,
    // &Window, &Utilities, A&bout): a push button is clicked, a check box
    // takes the focus and toggles, a label's buddy takes the focus; no menu
    // opens. The report, utility and company windows not listed have no
    // control of a menu bar key.
    void windowKeyWinsOverTheMenuBar_data() {
        QTest::addColumn<QString>("window");
        // What the clerk does first: "show" a stored document (Search, Enter),
        // "edit" a user's rights (user, section, Show).
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("acts"); // "click", "toggle" or "focus"
        struct Entry {
            const char* name;
            const char* search;
            const char* edit;
        };
        const Entry entries[] = {
            {"frmPO", "cmdSearch", "cmdEdit"},        {"frmPOKMV", "cmdSearch", "cmdEdit"},
            {"frmPOSch", "cmdSearch", "cmdEdit"},     {"frmBR", "cmdSearch", "cmdEdit"},
            {"frmQuotRec", "CmdSearch", "CmdEdit"},   {"frmPur170EX", "CmdSearch", "CmdEdit"},
            {"frmPur170KMV", "CmdSearch", "CmdEdit"}, {"frmSO", "cmdSearch", "cmdEdit"},
            {"frmDC164", "CmdSearch", "CmdEdit"},     {"frmSales165", "CmdSearch", "CmdEdit"},
            {"frmActMst", "cmdSearch", "cmdEdit"},
        };
        for (const Entry& e : entries) {
            QTest::addRow("%s, Alt+R Search", e.name)
                << QString::fromLatin1(e.name) << QString() << int(Qt::Key_R) << QString::fromLatin1(e.search)
                << "click";
            QTest::addRow("%s, Alt+E Edit", e.name) << QString::fromLatin1(e.name) << "show" << int(Qt::Key_E)
                                                    << QString::fromLatin1(e.edit) << "click";
        }
        for (const char* w : {"frmPur170EX", "frmPur170KMV"})
            QTest::addRow("%s, Alt+U Don't Update Stock", w)
                << QString::fromLatin1(w) << QString() << int(Qt::Key_U) << "ChkUpStk"
                << "toggle";
        QTest::addRow("frmUserMaster, Alt+E Edit")
            << "frmUserMaster" << QString() << int(Qt::Key_E) << "Command1_1"
            << "click";
        QTest::addRow("frmLoginPur, Alt+U User Name")
            << "frmLoginPur" << QString() << int(Qt::Key_U) << "txtUserName"
            << "focus";
        QTest::addRow("UserMngSal, Alt+U User Name")
            << "UserMngSal" << QString() << int(Qt::Key_U) << "Combo1"
            << "focus";
        QTest::addRow("UserMngSal, Alt+M ModuleName")
            << "UserMngSal" << QString() << int(Qt::Key_M) << "Combo2"
            << "focus";
        QTest::addRow("UserMngSal editing, Alt+R Confirm New Password") << "UserMngSal"
                                                                        << "edit" << int(Qt::Key_R) << "Text2"
                                                                        << "focus";
        QTest::addRow("UserMngSal editing, Alt+U User Name") << "UserMngSal"
                                                             << "edit" << int(Qt::Key_U) << "Combo1"
                                                             << "focus";
    }

    void windowKeyWinsOverTheMenuBar() {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, control);
        QFETCH(QString, acts);
        if (before == QLatin1String("show")) {
            // A stored document of the window's kind: the sample's earlier year
            // holds the quotations, invoices and the schedule; the sales side is
            // stored for the test.
            if (QStringList{QStringLiteral("frmPOSch"), QStringLiteral("frmQuotRec"),
                            QStringLiteral("frmPur170EX"), QStringLiteral("frmPur170KMV")}
                    .contains(window)) {
                m_session.reset();
                m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 2, 10), 1, 1);
            } else if (window == QLatin1String("frmSO")) {
                testsupport::makeSalesOrder(3);
            } else if (window == QLatin1String("frmDC164")) {
                QVERIFY(testsupport::saveBill(bills::InvoiceLayout::Challan) > 0);
            } else if (window == QLatin1String("frmSales165")) {
                QVERIFY(testsupport::saveBill(bills::InvoiceLayout::SalesBill) > 0);
            }
        }
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        testsupport::Prompts prompts;
        prompts.answerAll(ui::mb::Yes);
        QPointer<QWidget> w = frame.openWindow(window);
        QVERIFY(w);
        QVERIFY(frameOf(w));
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        settle();
        focusInside(w);
        if (before == QLatin1String("show")) QVERIFY(showFirstByKeys(w));
        if (before == QLatin1String("edit")) {
            // A user chosen in his box, then Show: his rights and password boxes open.
            testsupport::press(Qt::Key_U, Qt::AltModifier);
            testsupport::press(Qt::Key_Down);
            testsupport::press(Qt::Key_M, Qt::AltModifier);
            testsupport::press(Qt::Key_Down);
            testsupport::press(Qt::Key_S, Qt::AltModifier);
        }

        QWidget* c = ::control(w, control);
        QVERIFY2(c, qPrintable(control));
        QVERIFY2(c->isVisible() && c->isEnabled(),
                 qPrintable(control + QStringLiteral(" cannot take its key")));
        // The focus away from the control, so that the key has to bring it there.
        if (holdsFocus(c)) testsupport::press(Qt::Key_Tab);
        QVERIFY(!holdsFocus(c));
        auto* button = qobject_cast<QAbstractButton*>(c);
        const bool checked = button && button->isChecked();
        int clicks = 0;
        if (button) connect(button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });

        QWidget* typedIn = testsupport::keyTarget();
        QVERIFY(typedIn && w->isAncestorOf(typedIn));
        QPointer<QWidget> popup;
        {
            ClosesDialogs closes;
            QTest::keyClick(typedIn, Qt::Key(key), Qt::AltModifier);
            popup = QApplication::activePopupWidget();
            (void)testsupport::waitForAnimatedClicks();
            settle();
        }
        if (popup) popup->close();
        QVERIFY2(
            !popup,
            qPrintable(QStringLiteral("a menu opened: %1").arg(popup ? popup->objectName() : QString())));
        if (acts == QLatin1String("click")) {
            QCOMPARE(clicks, 1);
        } else if (acts == QLatin1String("toggle")) {
            QCOMPARE(clicks, 1);
            QCOMPARE(button->isChecked(), !checked);
            QVERIFY(holdsFocus(c));
        } else {
            QVERIFY2(w && holdsFocus(c), qPrintable(testsupport::focusName()));
        }
    }

    // Controls of one window sharing a menu bar key: each Alt and the letter
    // moves the focus to the next of them in tab order and clicks none; no
    // menu opens.
    void sharedKeyGoesRoundItsControls() {
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        auto* w = new QWidget;
        auto* box = new QVBoxLayout(w);
        auto* first = new QLineEdit(w);
        auto* label = new QLabel(QStringLiteral("&Unit"), w);
        label->setBuddy(first);
        auto* check = new QCheckBox(QStringLiteral("&Use Rate"), w);
        auto* second = new QLineEdit(w);
        auto* label2 = new QLabel(QStringLiteral("Unit &Rate"), w);
        label2->setBuddy(second);
        auto* other = new QLineEdit(w);
        for (QWidget* c : std::initializer_list<QWidget*>{label, first, check, label2, second, other})
            box->addWidget(c);
        ui::AccessKeys::install(w);
        QMdiSubWindow* sw = frame.mdiArea()->addSubWindow(w);
        sw->show();
        frame.mdiArea()->setActiveSubWindow(sw);
        other->setFocus();
        settle();
        QVERIFY(other->hasFocus());
        int clicks = 0;
        connect(check, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
        for (QWidget* expected : std::initializer_list<QWidget*>{first, check, first}) {
            QTest::keyClick(testsupport::keyTarget(), Qt::Key_U, Qt::AltModifier);
            QVERIFY(!QApplication::activePopupWidget());
            QVERIFY(expected->hasFocus());
        }
        QCOMPARE(clicks, 0);
        QVERIFY(!check->isChecked());
        // A key of one control only: its buddy.
        QTest::keyClick(testsupport::keyTarget(), Qt::Key_R, Qt::AltModifier);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(second->hasFocus());
    }

    // A menu bar key that no control of the window has, or whose control
    // cannot take it now, opens its menu.
    void otherKeysOpenTheMenu_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::addRow("RptSODatewise, Alt+U") << "RptSODatewise" << int(Qt::Key_U) << "mnuUtil0_menu";
        QTest::addRow("frmActMstRp, Alt+E") << "frmActMstRp" << int(Qt::Key_E) << "mnuEnt0_menu";
        QTest::addRow("frmPur170EX, Alt+W") << "frmPur170EX" << int(Qt::Key_W) << "mnuWind_menu";
        QTest::addRow("UserMngSal, Alt+R, Confirm New Password locked")
            << "UserMngSal" << int(Qt::Key_R) << "mnuRpt0_menu";
    }

    void otherKeysOpenTheMenu() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(QString, menu);
        MDIPur frame;
        frame.resize(1600, 1000);
        QVERIFY(testsupport::showActive(&frame));
        QPointer<QWidget> w = frame.openWindow(window);
        QVERIFY(w && frameOf(w));
        frame.mdiArea()->setActiveSubWindow(frameOf(w));
        settle();
        focusInside(w);
        QWidget* typedIn = testsupport::keyTarget();
        QVERIFY(typedIn && w->isAncestorOf(typedIn));
        QTest::keyClick(typedIn, Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget* popup = QApplication::activePopupWidget();
        const QString opened = popup->objectName();
        popup->close();
        QCOMPARE(opened, menu);
    }
};

QTEST_MAIN(TestAccessKeys)
#include "tst_accesskeys.moc"
