// What follows a box that says another user's work kept a file busy: no box
// that says something else went wrong, the keys stay with the window that
// asked, and the same keys, or going into a list the read left empty, try
// again and go through once the file is free.

#include "CompanySwitches.h"
#include "DbSwitches.h"
#include "HeldFile.h"
#include "Keys.h"
#include "Prompts.h"
#include "RealBoxes.h"
#include "Session.h"

#include "App.h"
#include "company/Passwords.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>

using testsupport::HeldFile;
using testsupport::Prompts;

namespace {

// A short wait for a held file, so that each busy read fails soon.
constexpr int kWaitMs = 300;

const QString kReadAgain = QStringLiteral(
    ", so nothing could be read.\nThe window keeps what you typed: try again and it will go through.");
const QString kListAgain =
    QStringLiteral(", so the list could not be filled.\nGo into the list again and it will be filled.");

// A list a read fills when its window opens, the file that read needs, and
// what makes the list usable: New, an option, or nothing.
struct ListRow {
    const char* name;
    const char* window;
    const char* list;
    const char* held;
    const char* opens;
};
const ListRow kLists[] = {
    {"Purchase Order, parties", "frmPO", "CboParty", "M1.sdb", "New"},
    {"Quotation Received, parties", "frmQuotRec", "CmbParty", "M1.sdb", "New"},
    {"Purchase Bill, parties", "frmPur170EX", "CboParty", "M1.sdb", "New"},
    {"Purchase Bill with VAT, parties", "frmPur170KMV", "CboParty", "M1.sdb", "New"},
    {"Pending Reports, link steps", "RptPendLink", "CboLink", "M1.sdb", ""},
    {"Quotation Party Wise, parties", "RptQuotPrtyWse", "CmbSelected", "M1.sdb", "OptSelected"},
    {"User Rights, users", "UserMngSal", "Combo1", "S1.sdb", ""},
    {"Print Format Definition, forms", "frmPrntFrmt", "lstPrnt", "VLDATSet1.mdb", ""},
};

QString texts(const Prompts& p) {
    QStringList all;
    for (const ui::Prompt& shown : p.shown())
        all << shown.title + QStringLiteral(": ") + shown.text;
    return all.join(QLatin1Char('|'));
}

// The one box: a busy file, in an information box titled as such boxes are,
// ending as given.
void saidBusyOnce(const Prompts& p, const QString& ending) {
    QVERIFY2(p.count() == 1, qPrintable(texts(p)));
    const ui::Prompt& box = p.shown().first();
    QVERIFY2(db::IsBusyText(box.text), qPrintable(texts(p)));
    QVERIFY2(box.text.endsWith(ending), qPrintable(texts(p)));
    QCOMPARE(box.flags & 0x70, ui::mb::Information);
    QCOMPARE(box.title, QStringLiteral("Information message"));
}

void copyDefinitions(const QString& folder) {
    const QDir defs(QStringLiteral(BREVIX_REPORTS_DIR));
    for (const QString& name : defs.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
        QFile::copy(defs.filePath(name), QDir(folder).filePath(name));
    }
}

QStringList enabledItems(MDIPur& frame) {
    QStringList on;
    for (QAction* a : frame.menuActions())
        if (MDIPur::isRightsControlled(a->objectName()) && a->isEnabled()) on << a->objectName();
    on.sort();
    return on;
}

} // namespace

class TestBusyAgain : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::SampleSession> m_session;
    std::unique_ptr<MDIPur> m_frame;

    MDIPur& frame() { return *m_frame; }
    QString file(const char* name) { return m_session->folder().file(QString::fromLatin1(name)); }

    // A key as the clerk presses it: to an open list or the focused control,
    // else to the main window.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* t = testsupport::keyTarget();
        QTest::keyClick(t ? t : m_frame.get(), Qt::Key(k), mods);
        testsupport::settle();
    }
    // Alt and a menu's key, then the keys of the items in the menus that drop.
    void menuKeys(int menu, std::initializer_list<int> items) {
        key(menu, Qt::AltModifier);
        for (int k : items) {
            QTRY_VERIFY(QApplication::activePopupWidget());
            key(k);
        }
        QVERIFY(!QApplication::activePopupWidget());
        testsupport::settle();
    }
    void accessKey(int k, QWidget* in) {
        QVERIFY(testsupport::waitForKeysTo(in));
        key(k, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        testsupport::settle();
    }
    // The login window opened by Ctrl+I, with the name and password typed and
    // the keys on OK.
    QWidget* typeLogin(const QString& name, const QString& password) {
        key(Qt::Key_I, Qt::ControlModifier);
        QWidget* w = frame().findWindow(QStringLiteral("frmLoginPur"));
        if (!w || !testsupport::waitForKeysTo(w->findChild<QLineEdit*>(QStringLiteral("txtUserName"))))
            return nullptr;
        testsupport::type(name);
        key(Qt::Key_Return);
        testsupport::type(password);
        key(Qt::Key_Return);
        return testsupport::waitForKeysTo(w->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ? w : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        app::prepare();
        testsupport::companySwitches().useMinimalPasswordWork(true);
        testsupport::dbSwitches().setBusyTimeoutMs(kWaitMs);
    }
    void cleanupTestCase() { WindowRegistry::clear(); }
    void init() {
        m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
        m_frame = std::make_unique<MDIPur>();
        m_frame->resize(1600, 1000);
        QVERIFY(testsupport::showActive(m_frame.get()));
    }
    void cleanup() {
        // A window in the middle of a new document asks before it goes.
        Prompts p;
        p.answerAll(ui::mb::Yes);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_frame.get() && w->isVisible()) w->close();
        if (m_frame) m_frame->closeAllWindows();
        testsupport::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_frame.reset();
        m_session.reset();
    }

    // A login that cannot read the company list or the users' file says the
    // file was busy and nothing more: the user logged in before and the
    // menus stay, and the next Enter on OK logs in.
    void loginAfterABusyBox_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userId");
        QTest::newRow("super user, the company list held")
            << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("su") << QStringLiteral("admin") << -1;
        QTest::newRow("a user, the users' file held")
            << QStringLiteral("S1.sdb") << QStringLiteral("meena") << QStringLiteral("meena123") << 2;
    }
    void loginAfterABusyBox() {
        QFETCH(QString, held);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, userId);
        {
            QWidget* w = typeLogin(QStringLiteral("ravi"), QStringLiteral("ravi123"));
            QVERIFY(w);
            Prompts p;
            p.expect(QStringLiteral("Welcome ravi"));
            key(Qt::Key_Return);
        }
        QCOMPARE(Globals::intUserId, 1);
        const QStringList ravis = enabledItems(frame());
        QVERIFY(!ravis.isEmpty());

        QPointer<QWidget> w = typeLogin(name, password);
        QVERIFY(w);
        HeldFile file(m_session->folder().file(held), Globals::dbKey());
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            key(Qt::Key_Return);
            saidBusyOnce(p, kReadAgain);
        }
        QCOMPARE(Globals::intUserId, 1);
        QVERIFY(Globals::bLoggedIn);
        QCOMPARE(enabledItems(frame()), ravis);
        QCOMPARE(frame().panelText(3), QStringLiteral("User: ravi"));
        QVERIFY(w);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->text(), name);
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text(), password);

        file.release();
        QVERIFY(testsupport::waitForKeysTo(w->findChild<QPushButton*>(QStringLiteral("cmdOK"))));
        Prompts p;
        p.expect(QStringLiteral("Welcome ") + name);
        key(Qt::Key_Return);
        QCOMPARE(Globals::intUserId, userId);
    }

    // User Master when the users' file is held or missing: the one box that
    // says so, no word of an empty user master; leaving the list and coming
    // back into it reads it again.
    void userMasterAfterAFailedRead_data() {
        QTest::addColumn<bool>("held"); // else the file is away
        QTest::newRow("users' file held") << true;
        QTest::newRow("users' file missing") << false;
    }
    void userMasterAfterAFailedRead() {
        QFETCH(bool, held);
        const QString s1 = file("S1.sdb");
        const int users =
            Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserMst WHERE NewId = 1"))
                .toInt();
        QVERIFY(users > 1);
        std::optional<HeldFile> holder;
        if (held)
            holder.emplace(s1, Globals::dbKey());
        else
            QVERIFY(QFile::rename(s1, s1 + QStringLiteral(".away")));
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            menuKeys(Qt::Key_M, {Qt::Key_U});
            if (held) {
                saidBusyOnce(p, kListAgain);
            } else {
                QVERIFY2(p.count() == 1, qPrintable(texts(p)));
                QVERIFY2(p.lastText().contains(QStringLiteral("S1.sdb")), qPrintable(texts(p)));
            }
        }
        QWidget* w = frame().findWindow(QStringLiteral("frmUserMaster"));
        QVERIFY(w);
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("lvwTermMst"));
        auto* edit = w->findChild<QPushButton*>(QStringLiteral("Command1_1"));
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(!edit->isEnabled());

        // Into the list again while it still fails: said again, still empty.
        QVERIFY(testsupport::waitForKeysTo(list));
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            key(Qt::Key_Tab);
            key(Qt::Key_Backtab);
            QVERIFY2(p.count() == 1, qPrintable(texts(p)));
            QVERIFY(!p.lastText().contains(QStringLiteral("no record")));
        }
        QCOMPARE(list->topLevelItemCount(), 0);

        if (held)
            holder->release();
        else
            QVERIFY(QFile::rename(s1 + QStringLiteral(".away"), s1));
        Prompts p;
        key(Qt::Key_Tab);
        key(Qt::Key_Backtab);
        QVERIFY(testsupport::waitForKeysTo(list));
        QCOMPARE(list->topLevelItemCount(), users);
        QVERIFY(edit->isEnabled());
    }

    // Daily Stock opened while the masters file is held: the busy box, titled
    // as such boxes are, says how to try again; going into the product list
    // (Shift+Tab from the dates) reads it again.
    void dailyStockListAfterABusyBox() {
        const int products =
            Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM PrdMst WHERE NewId = 1")).toInt();
        QVERIFY(products > 0);
        HeldFile held(Globals::cnMaster.path(), Globals::dbKey());
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            menuKeys(Qt::Key_R, {Qt::Key_X, Qt::Key_R});
            saidBusyOnce(p, kListAgain);
        }
        QWidget* w = frame().findWindow(QStringLiteral("RptDailyStock"));
        QVERIFY(w);
        auto* list = w->findChild<QComboBox*>(QStringLiteral("cboProduct"));
        QCOMPARE(list->count(), 0);
        QVERIFY(testsupport::waitForKeysTo(w->findChild<QWidget*>(QStringLiteral("DTPToDt"))));
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            key(Qt::Key_Backtab);
            key(Qt::Key_Backtab);
            saidBusyOnce(p, kListAgain);
        }
        QCOMPARE(list->count(), 0);

        held.release();
        Prompts p;
        key(Qt::Key_Tab);
        QVERIFY(testsupport::waitForKeysTo(w->findChild<QWidget*>(QStringLiteral("DTPFrDt"))));
        key(Qt::Key_Backtab);
        QCOMPARE(list->count(), products);
    }

    // Other lists that a read fills when their window opens: held, the window
    // says so; once free, a key in the list (F4, which drops a combo box's) fills it.
    void listsReadAgain_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kLists)); ++i)
            QTest::addRow("%s", kLists[i].name) << i;
    }
    void listsReadAgain() {
        QFETCH(int, row);
        const ListRow& r = kLists[row];
        const QString window = QString::fromLatin1(r.window), list = QString::fromLatin1(r.list),
                      held = QString::fromLatin1(r.held), opens = QString::fromLatin1(r.opens);
        std::optional<HeldFile> holder(std::in_place, m_session->folder().file(held), Globals::dbKey());
        QPointer<QWidget> w;
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            w = frame().openWindow(window);
            testsupport::settle();
            QVERIFY2(p.count() > 0, "nothing was said");
            for (const ui::Prompt& box : p.shown())
                QVERIFY2(db::IsBusyText(box.text) && (box.flags & 0x70) == ui::mb::Information,
                         qPrintable(texts(p)));
        }
        QVERIFY(w);
        auto* box = w->findChild<QWidget*>(list);
        QVERIFY(box);
        const auto entries = [box] {
            if (auto* c = qobject_cast<QComboBox*>(box)) return c->count();
            return qobject_cast<QListWidget*>(box)->count();
        };
        QCOMPARE(entries(), 0);
        holder.reset();
        Prompts p;
        if (opens == QLatin1String("New")) {
            p.expect(QStringLiteral("Do you want to add new"), ui::mb::Yes);
            QVERIFY(testsupport::clickNew(w));
        } else if (!opens.isEmpty())
            w->findChild<QRadioButton*>(opens)->click();
        if (QApplication::activePopupWidget()) key(Qt::Key_Escape);
        box->setFocus();
        QVERIFY(testsupport::waitForKeysTo(box));
        key(Qt::Key_F4);
        QVERIFY(entries() > 0);
    }

    // A report run while the masters file (or the year file) is held says it
    // as every window does: an information box with the busy file's words,
    // never that a data file cannot be opened or the report prepared.
    void reportRunSaysBusyAsEveryWindow_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("yearFile"); // held instead of the masters file
        for (const char* w : {"mnuQTNPrty2", "mnuPODT2", "mnuCENVAT2", "mnuER12", "mnuSalRptDt2",
                              "mnuSalRptSum2", "mnuPendRpt2"})
            QTest::addRow("%s, masters file", w) << QString::fromLatin1(w) << false;
        QTest::addRow("mnuPendRpt2, year file") << QStringLiteral("mnuPendRpt2") << true;
    }
    void reportRunSaysBusyAsEveryWindow() {
        QFETCH(QString, item);
        QFETCH(bool, yearFile);
        copyDefinitions(m_session->folder().path());
        frame().findChild<QAction*>(item)->trigger();
        testsupport::settle();
        // A list that drops as the window opens (the link steps): its first entry taken.
        if (QApplication::activePopupWidget()) {
            key(Qt::Key_Down);
            key(Qt::Key_Return);
        }
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
        QVERIFY(w);
        HeldFile held((yearFile ? Globals::cnYear : Globals::cnMaster).path(), Globals::dbKey());
        Prompts p;
        p.answerAll(ui::mb::OK);
        key(Qt::Key_O, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        testsupport::settle();
        QVERIFY2(p.count() > 0, "nothing was said");
        for (const ui::Prompt& box : p.shown()) {
            QVERIFY2(db::IsBusyText(box.text), qPrintable(texts(p)));
            QCOMPARE(box.flags & 0x70, ui::mb::Information);
        }
    }

    // Change Password after its busy box: what was typed stays, the box is
    // titled as a busy box, and the keys come back to the password window, so
    // that Alt+S saves once the users' file is free.
    void changePasswordAfterABusyBox_data() {
        QTest::addColumn<bool>("heldAtOpening");
        QTest::newRow("held at Save") << false;
        QTest::newRow("held from the window's opening") << true;
    }
    void changePasswordAfterABusyBox() {
        QFETCH(bool, heldAtOpening);
        std::optional<HeldFile> held;
        if (heldAtOpening) {
            held.emplace(file("S1.sdb"), Globals::dbKey());
            Prompts p;
            p.answerAll(ui::mb::OK);
            menuKeys(Qt::Key_M, {Qt::Key_C});
            saidBusyOnce(p, kReadAgain);
        } else {
            menuKeys(Qt::Key_M, {Qt::Key_C});
        }
        QWidget* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmChangePwd") && t->isVisible()) w = t;
        QVERIFY(w);
        QVERIFY(testsupport::showActive(w));
        auto* old = w->findChild<QLineEdit*>(QStringLiteral("txtOldPass"));
        old->setFocus(Qt::TabFocusReason);
        QVERIFY(testsupport::waitForKeysTo(old));
        testsupport::type(QStringLiteral("ravi123"));
        key(Qt::Key_Return);
        testsupport::type(QStringLiteral("n1"));
        key(Qt::Key_Return);
        testsupport::type(QStringLiteral("n1"));

        if (!held) held.emplace(file("S1.sdb"), Globals::dbKey());
        {
            Prompts p;
            p.answerAll(ui::mb::OK);
            accessKey(Qt::Key_S, w);
            saidBusyOnce(p, kReadAgain);
        }
        QCOMPARE(old->text(), QStringLiteral("ravi123"));
        {
            // The box shows for real and is answered with Enter.
            testsupport::RealBoxes boxes;
            accessKey(Qt::Key_S, w);
            QTRY_COMPARE(boxes.asked().size(), 1);
            QVERIFY2(db::IsBusyText(boxes.asked().first()), qPrintable(boxes.asked().first()));
            QTRY_VERIFY(QApplication::activeWindow() == w);
            QVERIFY(testsupport::waitForKeysTo(w));

            held.reset();
            QPointer<QWidget> stays(w);
            accessKey(Qt::Key_S, w);
            QTRY_COMPARE(boxes.asked().size(), 2);
            QCOMPARE(boxes.asked().last(), QStringLiteral("Your password has been changed."));
            QTRY_VERIFY(!stays || !stays->isVisible());
        }
        QVERIFY(company::Passwords::verify(
            Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1"))
                .toString(),
            QStringLiteral("n1")));
    }
};

QTEST_MAIN(TestBusyAgain)
#include "tst_busyagain.moc"
