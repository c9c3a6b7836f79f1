// The company windows on a copy of the sample folder, inside the real main
// window: selection, login, rights, log-out, users, passwords, company
// information, the first company and the second company picker.

#include "CompanySwitches.h"
#include "Fixture.h"
#include "Keys.h"
#include "MidSave.h"
#include "Modal.h"
#include "Planted.h"
#include "Prompts.h"
#include "ReadOnlyFolder.h"
#include "company/Login.h"
#include "company/Passwords.h"
#include "company/Register.h"
#include "company/Selection.h"
#include "company/UserMngSal.h"
#include "company/VLChkRgt.h"
#include "company/frmCompInfo.h"
#include "company/frmLoginPur.h"
#include "company/frmSelAccPur.h"
#include "company/frmSelCompWIP.h"
#include "company/frmUserMaster.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "core/WindowRegistry.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "platform/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::ProgramFolder;
using testsupport::Prompts;
namespace mb = ui::mb;

namespace {

// The names are in no particular order, so the tests pass this list through sorted() before
// comparing it with enabledRightsItems(), which returns its names sorted. The comparison is of the
// whole list: an item enabled beyond it fails a test just as a missing one does. A change to the
// rights the sample stores for user 1 has to be repeated here.
const QStringList kRaviItems{
    u"mnuChPWD1"_s,       u"mnuQTNRec1"_s,        u"mnuPurOrd1"_s,   u"mnuPOSch1"_s,     u"mnuBuyReq1"_s,
    u"mnuPurBillPass1"_s, u"mnuPur1"_s,           u"mnuQTNRpt1"_s,   u"mnuQTNPrty2"_s,   u"mnuQTNPrd2"_s,
    u"mnuPORpts1"_s,      u"mnuPODT2"_s,          u"mnuPOPrt2"_s,    u"mnuPOPrd2"_s,     u"mnuBRrpt1"_s,
    u"mnuBRDt2"_s,        u"mnuBRPrty2"_s,        u"mnuBRPrd2"_s,    u"mnuPendRpt2"_s,   u"mnuPendSing1"_s,
    u"mnuExRpts2"_s,      u"mnuExecSing2"_s,      u"mnuExRpts1"_s,   u"mnuCENVAT2"_s,    u"mnuER12"_s,
    u"mnuRG2"_s,          u"mnuSalRpts1"_s,       u"mnuSalRptDt2"_s, u"mnuSalRptPrt2"_s, u"mnuSalRptPrd2"_s,
    u"mnuSalRptSum2"_s,   u"mnuDocPrnFrmtDef1"_s, u"mnuMrgSet1"_s,   u"mnuImpDat1"_s};
// Each of these seven names is also in kRaviItems. In a switch from user 1 to user 2 the items
// left over from the first login would therefore show as extra names in the comparison.
const QStringList kMeenaItems{u"mnuChPWD1"_s,  u"mnuQTNRec1"_s,      u"mnuPurOrd1"_s, u"mnuPOSch1"_s,
                              u"mnuBuyReq1"_s, u"mnuPurBillPass1"_s, u"mnuPur1"_s};

// Puts the program's shared state back to "no company, nobody logged in". Globals outlive a single
// test, so init() calls this before a test and cleanup() after it; otherwise a company or a login
// left by one test would be found by the next.
void resetState() {
    using namespace Globals;
    // Zero means no company and no year here, and tests of refused selections check for exactly
    // that. For the user, 0 is nobody, -1 the super user, and positive numbers are rows of
    // UserMst.
    intNewId = intOldId = 0;
    intUserId = 0;
    bLoggedIn = false;
    bFormsOpen = false;
    arrOpenForms.clear();
    dtYearFrDt = dtYearToDt = QDate();
    intSelNewId = intSelOldId = 0;
    strCompName.clear();
    // All nine shared connections are closed, whichever of them the test opened. In cleanup() this
    // has to come before the program folder is dropped, because the files these connections hold
    // are in it.
    for (db::Connection* cn :
         {&cnSysDb, &cnSysDb2, &cnDatSet, &cnMaster, &cnYear, &cnFmt, &cnFormDef, &cnSecurity, &cnWork})
        cn->close();
}

// The rights-controlled items enabled now, sorted.
QStringList enabledRightsItems(MDIPur& main) {
    // Collects by object name and not by caption, because the names are what UserRights rows store
    // and what the expected lists hold. Items that are not rights-controlled, such as mnuLogIn,
    // are left out; loginPaths checks a few of those separately.
    QStringList on;
    for (QAction* a : main.menuActions())
        if (MDIPur::isRightsControlled(a->objectName()) && a->isEnabled()) on << a->objectName();
    // The menu order is lost on purpose, so that a list can be compared with an expected one that
    // went through sorted().
    on.sort();
    return on;
}

// Windows closed by the code under test are deleted on the next event-loop
// turn; tests have no loop turning between steps.
void settle() {
    // A null receiver means every object, and the named type means that only pending deletions are
    // delivered while other posted events stay queued. A pointer to a window that the step before
    // has closed must not be used after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes its list by value, so the constant lists above stay as written and a temporary list, such
// as a sum of two lists, can be passed too.
QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// The search is recursive because years are child nodes of their company. When several nodes carry
// the same text the first match is taken, so a year text shared by two companies gives the one
// found first. The result is null when nothing matches, which callers check before making the node
// current.
QTreeWidgetItem* findByText(QTreeWidget* tree, const QString& text) {
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// A stand-in for an entry window of a later subsystem.
class Dummy : public QWidget {
public:
    // The object name is the name the window is registered under, and the caption is derived from
    // it: "frmQuotRec" gets "frmQuotRec caption". The tests of refused selection and refused
    // log-out look for that caption in the list of open windows.
    explicit Dummy(const QString& name) {
        setObjectName(name);
        setWindowTitle(name + QStringLiteral(" caption"));
    }
};

// Every file of a folder with the digest of its bytes.
QMap<QString, QByteArray> digests(const QString& folder) {
    // The map is keyed by file name, so comparing two of them shows a file that was added or
    // removed as well as one whose bytes changed. Hidden files are included for the same reason.
    QMap<QString, QByteArray> all;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(f.filePath());
        // A file that cannot be opened gets a one-byte mark. It can never equal a SHA-256 digest,
        // which has 32 bytes, so a file that becomes unreadable between two calls counts as
        // changed.
        all.insert(f.fileName(), file.open(QIODevice::ReadOnly)
                                     ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                     : QByteArray("?"));
    }
    return all;
}

} // namespace

// Each test gets its own program folder from init() and drives the real windows in it. The usual
// path is loadMain(), then pickYear(), then login() or loginAs(); selectSample() covers the first
// two steps. What the windows do is read back from Globals, the status bar panels, the open
// windows and the database files. Message boxes are announced to a Prompts object, which has to
// exist before the step that raises them. cleanup() takes everything down in a fixed order.
class TestCompanyGui : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFolder> m_folder;
    // Null until loadMain() or startWithoutCompanies() makes it. It is declared after the folder
    // so that, if both are destroyed together, the window goes first and the folder with its files
    // last.
    std::unique_ptr<MDIPur> m_main;

    // Dereferences without a check, so it may be used only after a main window was made. Tests
    // that need none, such as editDeletePasswordRule, never call it.
    MDIPur& main() { return *m_main; }
    // No company yet: the company list emptied and every company's files gone
    // (an empty list beside them is a lost list, not a new installation); the
    // program started, with its company window open to make the first one.
    frmCompInfo* startWithoutCompanies() {
        {
            // The block ends this connection before the main window is made, so the program opens
            // the emptied list by itself with nothing else attached to it.
            db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
            sys.execute(QStringLiteral("DELETE FROM NewMst"));
            sys.execute(QStringLiteral("DELETE FROM OldMst"));
            sys.execute(QStringLiteral("UPDATE VLCompSettings SET usPass = ''"));
        }
        // These are the files of companies 1 and 6 with their years. A file that cannot be removed
        // makes the function return null, and the caller's check of the window then fails. A file
        // added to the sample for either company has to be added to this list as well.
        for (const char* f : {"M1.sdb", "S1.sdb", "X1.sdb", "F1.sdb", "Y1_2025.mdb", "Y1_2026.mdb", "M6.sdb",
                              "S6.sdb", "X6.sdb", "F6.sdb", "Y6_2026.mdb"})
            if (!QFile::remove(m_folder->file(QString::fromLatin1(f)))) return nullptr;
        // The result is null when loading fails, and also when the window found is missing or of
        // another class, because qobject_cast gives null then. Callers check the pointer before
        // they go on.
        m_main = std::make_unique<MDIPur>();
        m_main->show();
        if (!main().load()) return nullptr;
        return qobject_cast<frmCompInfo*>(main().findWindow(QStringLiteral("frmCompInfo")));
    }

    // The main window loaded: it opens company selection by itself.
    frmSelAccPur* loadMain() {
        // May be called again within one test. The new main window is built first and the old one
        // is destroyed by the assignment, so pointers to the old frame or to windows found through
        // it must not be used afterwards.
        m_main = std::make_unique<MDIPur>();
        m_main->show();
        if (!m_main->load()) return nullptr;
        return qobject_cast<frmSelAccPur*>(m_main->findWindow(QStringLiteral("frmSelAccPur")));
    }

    // Chooses a year node in the selection window and presses OK.
    void pickYear(frmSelAccPur* sel, const QString& yearText) {
        // Drives the choice as a clerk makes it, by the tree and the OK button. A failed check in
        // here ends only this helper; the failure is recorded and the calling test goes on to its
        // next line.
        auto* tree = sel->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        QTreeWidgetItem* node = findByText(tree, yearText);
        QVERIFY2(node, qPrintable(yearText));
        tree->setCurrentItem(node);
        // The click is handled inside this call, so boxes raised by the selection come up before
        // it returns. A test that expects one must have its Prompts object ready before
        // pickYear(). After a selection that succeeds the window is closed and settle() deletes
        // it, so the caller's pointer is then dead; after a refusal it still stands.
        QTest::mouseClick(sel->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        settle();
    }

    // The default year is the row with OldId 2 of company 1, whose file is Y1_2026.mdb. The result
    // is the login window that a successful selection opens, or null if the selection was refused
    // or the main window did not load.
    frmLoginPur*
    selectSample(const QString& yearText = QStringLiteral("From   01/Apr/2026  To  31/Mar/2027")) {
        frmSelAccPur* sel = loadMain();
        if (!sel) return nullptr;
        pickYear(sel, yearText);
        return qobject_cast<frmLoginPur*>(main().findWindow(QStringLiteral("frmLoginPur")));
    }

    // Sets the two boxes directly instead of typing. Any box the attempt raises, welcome or
    // refusal, has to be expected by the caller beforehand. After true the window is gone and the
    // pointer must not be used; after false it stays open and can be tried again.
    bool login(frmLoginPur* w, const QString& name, const QString& password) {
        auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
        auto* pass = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        user->setText(name);
        pass->setText(password);
        // The slot is called directly because a click on the button would not hand back whether
        // the login succeeded.
        const bool ok = w->cmdOK_Click();
        settle();
        return ok;
    }

    // Works whether or not a login window is open already and whether or not somebody is logged
    // in: several tests use it to change from one user to another without a log-out. It is for
    // logins that must succeed; attempts that should fail go through login().
    void loginAs(const QString& name, const QString& password) {
        auto* w = qobject_cast<frmLoginPur*>(main().openWindow(QStringLiteral("frmLoginPur")));
        QVERIFY(w);
        // Made before the attempt, since the welcome box comes up while the login is still
        // running.
        Prompts p;
        p.expect(QStringLiteral("Welcome ") + name);
        QVERIFY(login(w, name, password));
    }

    // Gives a connection of the test's own, apart from the shared ones in Globals, and it ends
    // with the variable that holds it. Tests that change a file ahead of a selection keep it in a
    // block, so that it is gone when the program opens the same file. The name is relative to the
    // test's folder.
    db::Connection open(const QString& name) {
        db::Connection cn;
        cn.open(m_folder->file(name), Globals::dbKey());
        return cn;
    }

    // A key as the clerk presses it: to the open menu or the focused control,
    // else to the main window (its menu keys work with no window open).
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The target is asked for anew at each key, because the key before may have moved the
        // focus, opened a menu or closed a window.
        QWidget* t = testsupport::keyTarget();
        QTest::keyClick(t ? t : &main(), Qt::Key(k), mods);
        // Two different functions: the first is the one the key helpers share, the second is the
        // one above that delivers pending deletions. After both, a window closed by the key no
        // longer exists.
        testsupport::settle();
        settle();
    }
    // Alt and a menu's key, then an item's key in the menu that drops.
    void menuKeys(int menu, int item) {
        // The drop-down is waited for because the item's key has to go to the popup and not to the
        // window behind it. The last check shows that the key really chose an item: a key that
        // matches none would leave the menu open.
        key(menu, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        key(item);
        QVERIFY(!QApplication::activePopupWidget());
    }
    // The name and password typed into the login window, then Enter to OK.
    void loginByKeys(frmLoginPur* w, const QString& name, const QString& password) {
        // Also catches a failed lookup, since callers pass the result of a cast straight in. The
        // path is name, Enter, password, Enter, and then a third Enter on OK; the focus is checked
        // before the first and the last step, so a change in the order of the boxes shows up here.
        QVERIFY(w);
        QVERIFY(testsupport::waitForKeysTo(w->findChild<QLineEdit*>(QStringLiteral("txtUserName"))));
        testsupport::type(name);
        key(Qt::Key_Return);
        testsupport::type(password);
        key(Qt::Key_Return);
        QVERIFY(testsupport::waitForKeysTo(w->findChild<QPushButton*>(QStringLiteral("cmdOK"))));
        // Created only now, because the keys before this one should raise no box. The welcome
        // comes from the Enter that follows.
        Prompts p;
        p.expect(QStringLiteral("Welcome ") + name);
        key(Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() {
        // Set once, ahead of every test, so that all passwords set or checked in this run are
        // treated the same way.
        testsupport::companySwitches().useMinimalPasswordWork(true);
        // The registry is emptied first so that it holds just the windows of the company module
        // and the dummies added below, whatever was registered before.
        WindowRegistry::clear();
        company::registerWindows();
        for (const char* n :
             {"frmPO", "frmPOKMV", "frmPur170EX", "frmPur170KMV", "frmQuotRec", "RptUserMst"}) {
            const QString name = QString::fromLatin1(n);
            // The name is captured by value because the factory runs long after this loop has
            // ended. Each call makes a new window without a parent; those still open at the end of
            // a test are deleted in cleanup().
            WindowRegistry::add(name, WindowRegistry::Kind::Child, [name] { return new Dummy(name); });
        }
    }

    void init() {
        // Every test starts from zeroed globals and a new program folder, so rows deleted, files
        // removed or passwords changed by one test cannot reach another.
        resetState();
        m_folder = std::make_unique<ProgramFolder>();
    }

    void cleanup() {
        // Takes back any replacement for the edit/delete password prompt, which would otherwise
        // stay in force for later tests. An empty function means the real dialog, as the tests of
        // that password use it.
        VLChkRgt::setEdtDelPassPrompt({});
        // Windows go before the frame that tracks them.
        if (m_main)
            for (QWidget* w : m_main->openWindows())
                delete w;
        // From here the order matters. Pending deletions are delivered while the frame still
        // exists, then the frame goes, then resetState() closes the shared connections, and only
        // then is the folder with the database files dropped.
        settle();
        m_main.reset();
        resetState();
        m_folder.reset();
    }

    // Follows one good choice all the way through: from the node in the tree to the ids and dates
    // in Globals, the status bar, the open connections and the window that comes next.
    void selectionFillsTheStatusBarAndOpensLogin() {
        frmSelAccPur* sel = loadMain();
        QVERIFY(sel);
        // Even before a company is chosen the third panel states that nobody is logged in.
        QCOMPARE(main().panelText(3), QStringLiteral("User: Not log in"));
        auto* tree = sel->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        QCOMPARE(tree->topLevelItemCount(),
                 2); // the sample company and the one with charges at document level
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0),
                 QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));

        pickYear(sel, QStringLiteral("From   01/Apr/2026  To  31/Mar/2027"));
        // The first id is the company and the second its year: the sample company's year from
        // April 2025 has OldId 1 and the one from April 2026 has OldId 2. The file names carry the
        // same facts, Y1_2026.mdb being company 1 and the year that starts in 2026.
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(Globals::intOldId, 2);
        QCOMPARE(Globals::dtYearFrDt, QDate(2026, 4, 1));
        QCOMPARE(Globals::dtYearToDt, QDate(2027, 3, 31));
        QCOMPARE(main().panelText(1), QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD."));
        QCOMPARE(main().panelText(2), QStringLiteral("01-Apr-2026 - 31-Mar-2027"));
        QCOMPARE(Globals::strCompName, QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD."));
        QCOMPARE(Globals::strCompCity, QStringLiteral("Nashik"));
        // These are the connections a selection has to leave open. Most of the later tests work on
        // them directly, so a missing one would fail far from its cause.
        for (db::Connection* cn : {&Globals::cnMaster, &Globals::cnYear, &Globals::cnFmt, &Globals::cnFormDef,
                                   &Globals::cnSecurity, &Globals::cnWork})
            QVERIFY(cn->isOpen());
        QVERIFY(Globals::strYearDbPath.endsWith(QStringLiteral("Y1_2026.mdb")));
        QVERIFY(Globals::strMasterDbPath.endsWith(QStringLiteral("M1.sdb")));
        QVERIFY(!main().findWindow(QStringLiteral("frmSelAccPur")));
        QVERIFY(main().findWindow(QStringLiteral("frmLoginPur")));
    }

    // An empty text stands for a tree in which the test chooses nothing; the other row makes the
    // company node current instead of one of its years. Both have to end in the same message.
    void selectionNeedsAYear_data() {
        QTest::addColumn<QString>("node");
        QTest::newRow("nothing chosen") << QString();
        QTest::newRow("a company") << QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD.");
    }
    void selectionNeedsAYear() {
        QFETCH(QString, node);
        frmSelAccPur* sel = loadMain();
        QVERIFY(sel);
        auto* tree = sel->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        if (!node.isEmpty()) tree->setCurrentItem(findByText(tree, node));
        Prompts p;
        p.expect(QStringLiteral("Please select year."));
        // Called directly, with no click and no settle(), so the window is certainly still there
        // for the check at the end.
        sel->SelectCompany();
        QCOMPARE(p.shown().first().title, QStringLiteral("Validation Message"));
        QCOMPARE(Globals::intNewId, 0);
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // A year chosen earlier must not survive the collapse of its company. The key then has to be
    // "N1", the company's own, and OK has to ask for a year instead of opening the one that is no
    // longer in sight.
    void collapsingACompanyAfterAYearLeavesTheCompanyKey() {
        frmSelAccPur* sel = loadMain();
        QVERIFY(sel);
        auto* tree = sel->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        tree->setCurrentItem(findByText(tree, QStringLiteral("From   01/Apr/2026  To  31/Mar/2027")));
        tree->collapseItem(tree->topLevelItem(0));
        QCOMPARE(sel->selKey(), QStringLiteral("N1"));
        Prompts p;
        p.expect(QStringLiteral("Please select year."));
        sel->SelectCompany();
    }

    // A company file holding what the program never makes, or a table or
    // an index in a form the program never makes (a CHECK or a DEFAULT
    // calling a faulty function, an index over an expression or under a
    // condition, a table as a select), or a table or an index stored in
    // another object's pages, is refused when the company is chosen: one box
    // names the file and the objects, and no company is opened.
    void selectionRefusesAFileChangedElsewhere_data() {
        // Each row gives the file to change, the statements that change it and the words by which
        // the message must name the result. The first two are plain extra objects; the rows made
        // in the loops take their statements and object names from the test support, once for a
        // table of the year file and once for one of the masters.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("planted"); // by another program
        QTest::addColumn<QString>("object");
        QTest::newRow("masters: trigger")
            << QStringLiteral("M1.sdb")
            << QStringList{QStringLiteral(
                   "CREATE TRIGGER ActAdded AFTER INSERT ON ActMst BEGIN DELETE FROM ActMst; END")}
            << QStringLiteral("a trigger ActAdded");
        QTest::newRow("year: view") << QStringLiteral("Y1_2026.mdb")
                                    << QStringList{QStringLiteral(
                                           "CREATE VIEW SPOrdAll AS SELECT * FROM SPOrd")}
                                    << QStringLiteral("a view SPOrdAll");
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("SPDet"), QStringLiteral("RetlCode")))
            QTest::addRow("year: %s", qPrintable(p.name))
                << QStringLiteral("Y1_2026.mdb") << p.statements << p.object;
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("UnitMst"), QStringLiteral("UnitSName")))
            QTest::addRow("masters: %s", qPrintable(p.name))
                << QStringLiteral("M1.sdb") << p.statements << p.object;
        // The names passed are a table and then objects of PrdMst, the table itself and its
        // indexes among them. These rows cover the masters file only.
        for (const testsupport::PlantedText& p : testsupport::plantedRoots(
                 QStringLiteral("TermMst"), QStringLiteral("PrdMst"), QStringLiteral("PrdMst"),
                 QStringLiteral("PrdMst_Name"), QStringLiteral("PrdMst_Code")))
            QTest::addRow("masters: %s", qPrintable(p.name))
                << QStringLiteral("M1.sdb") << p.statements << p.object;
    }
    // The change is made before the main window exists, so the program meets the altered file for
    // the first time when the company is chosen. Nothing of the selection may go through: the
    // login window must not appear.
    void selectionRefusesAFileChangedElsewhere() {
        QFETCH(QString, file);
        QFETCH(QStringList, planted);
        QFETCH(QString, object);
        QString failure;
        // If the change itself cannot be made, the test stops here with the reason. Otherwise a
        // file that was never altered would look like a refusal that did not come.
        QVERIFY2(
            testsupport::changeAsAnotherProgram(m_folder->file(file), Globals::dbKey(), planted, &failure),
            qPrintable(failure));
        frmSelAccPur* sel = loadMain();
        QVERIFY(sel);
        Prompts p;
        p.expect(QStringLiteral(" holds ") + object);
        pickYear(sel, QStringLiteral("From   01/Apr/2026  To  31/Mar/2027"));
        // Guards the access to the first box in the next line, which would be out of range if the
        // selection had raised none.
        QVERIFY(!p.shown().isEmpty());
        QVERIFY2(p.shown().at(0).text.contains(m_folder->file(file)), qPrintable(p.shown().at(0).text));
        QVERIFY(!main().findWindow(QStringLiteral("frmLoginPur")));
    }

    void selectionRepairsAndCreatesTheFixedRowsOnce() {
        {
            // Four things are put out of order here: NewRes1 becomes "5", account 29 and the group
            // "DUTIES & TAXES" are deleted, and the order prefixes are set to NULL. One selection
            // has to leave "50" in NewRes1, no NULL prefix, the group back under id 24 and account
            // 29 back inside that group.
            db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
            sys.execute(QStringLiteral("UPDATE NewMst SET NewRes1 = ? WHERE NewId = 1"),
                        {QStringLiteral("5")});
            db::Connection m = open(QStringLiteral("M1.sdb"));
            m.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId = 29"));
            m.execute(QStringLiteral("DELETE FROM ActGrpMst WHERE upper(ActGrpName) = 'DUTIES & TAXES'"));
            db::Connection y = open(QStringLiteral("Y1_2026.mdb"));
            y.execute(QStringLiteral("UPDATE SPOrd SET DocPref = NULL"));
            // Without orders in the file the count of missing prefixes would be zero anyway, and
            // the check after the selection would prove nothing.
            QVERIFY(y.scalar(QStringLiteral("SELECT count(*) FROM SPOrd")).toInt() > 0);
        }
        QVERIFY(selectSample());
        // Read through the program's own connections, which the selection has just opened, so the
        // test sees the rows as the program will.
        QCOMPARE(
            Globals::cnSysDb2.scalar(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = 1")).toString(),
            QStringLiteral("50"));
        QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SPOrd WHERE DocPref IS NULL"))
                     .toInt(),
                 0);
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = 29")).toInt(),
            24);
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT ActGrpName FROM ActGrpMst WHERE ActGrpId = 24"))
                .toString(),
            QStringLiteral("DUTIES & TAXES"));

        // Selecting again finds nothing to do.
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        // The second choice is the other year of the same company, so it works on the same masters
        // file again. A repair that does not look for its own earlier result would show as a
        // second account 29, a second group or a NewRes1 other than "50".
        QVERIFY(sel);
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QCOMPARE(Globals::intOldId, 1);
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT count(*) FROM ActMst WHERE ActId = 29")).toInt(),
            1);
        QCOMPARE(Globals::cnMaster
                     .scalar(QStringLiteral("SELECT count(*) FROM ActGrpMst WHERE ActGrpName = "
                                            "'DUTIES & TAXES'"))
                     .toInt(),
                 1);
        QCOMPARE(
            Globals::cnSysDb2.scalar(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = 1")).toString(),
            QStringLiteral("50"));
    }

    void selectionGivesFilesOfAnEarlierTemplateTheSchemaIndexes() {
        // Indexes that SQLite makes by itself for a key or a UNIQUE rule have no SQL text, so the
        // condition leaves them out and only those created by a statement are listed. The fixed
        // order by name makes two lists comparable.
        auto indexes = [](db::Connection& cn) {
            QStringList names;
            for (db::Recordset rs = cn.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                            "'index' AND sql IS NOT NULL ORDER BY name"));
                 !rs.eof(); rs.next())
                names << rs.value(0).toString();
            return names;
        };
        QStringList yearIndexes, workIndexes;
        {
            // The names are read before anything is dropped, so the expected result is the sample
            // file's own set and not a list kept in this test.
            db::Connection y = open(QStringLiteral("Y1_2026.mdb"));
            yearIndexes = indexes(y);
            for (const char* name : {"SP_Prefix", "SP_NoPref", "EX1_Doc", "SPOrd_Prefix"})
                y.execute(QStringLiteral("DROP INDEX %1").arg(QLatin1String(name)));
            // Gives the blanking of prefixes something to do. The drop of SP_NoPref comes first,
            // so the selection meets both conditions at once: rows to blank and no index to find
            // them by.
            y.execute(QStringLiteral("UPDATE SP SET DocPref = NULL"));
            db::Connection w = open(QStringLiteral("DataWork.mdb"));
            workIndexes = indexes(w);
            w.execute(QStringLiteral("DROP INDEX TrnTmp_TmpId"));
        }
        QVERIFY(selectSample());
        // The whole lists are compared, so the selection may neither leave one of the dropped
        // indexes out nor add one the sample did not have.
        QCOMPARE(indexes(Globals::cnYear), yearIndexes);
        QCOMPARE(indexes(Globals::cnWork), workIndexes);
        QCOMPARE(
            Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SP WHERE DocPref IS NULL")).toInt(),
            0);
        // The blanking of missing prefixes reads only the rows that have none.
        const QString plan =
            Globals::cnYear
                .query(QStringLiteral("EXPLAIN QUERY PLAN UPDATE SP SET DocPref = '' WHERE DocPref IS NULL"))
                .value(3)
                .toString();
        // Column 3 of a row of EXPLAIN QUERY PLAN is the text of that step, and it names the index
        // when one is used. A scan of the whole table would not mention SP_NoPref. The statement
        // is only explained here and changes no row.
        QVERIFY2(plan.contains(QStringLiteral("SP_NoPref")), qPrintable(plan));
    }

    // A year file of the layout before takes named their offered line: choosing
    // it gives its link table the line column, and a take naming its line saves.
    void selectionGivesAYearOfTheEarlierLayoutTheLineColumn() {
        {
            // SQLite cannot simply be told to have had another layout, so the table is renamed,
            // made again without the column SrcSrNo, filled from the renamed one and the old one
            // dropped. The rows keep their ids, and the column the test reads at the end is
            // missing until the year is chosen.
            db::Connection y = open(QStringLiteral("Y1_2026.mdb"));
            y.executeScript(QStringLiteral(
                "ALTER TABLE LnkTrn3 RENAME TO Before; "
                "CREATE TABLE LnkTrn3 (LnkTrn3Id INTEGER PRIMARY KEY, LnkTrn2Id INTEGER, LnkTrn1Id INTEGER, "
                "SrNo INTEGER, PrdId INTEGER, Qty REAL, Rate REAL, Amt REAL, LnkTrn3Ext TEXT COLLATE "
                "NOCASE); "
                "INSERT INTO LnkTrn3 SELECT LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt, "
                "LnkTrn3Ext FROM Before; DROP TABLE Before;"));
        }
        QVERIFY(selectSample());
        docservices::YearFiles::reset();
        db::Connection& y = Globals::cnYear;
        // Builds the document head for both saves. Document 5, which offers, is dated 10 April and
        // the other, which takes, 20 April, so the take comes after its offer. Company 1 and year
        // 2 match the year selected above.
        auto document = [](const QString& docType, int docId, qint32 trnId, const QString& pref, qint64 no) {
            LnkMdl::LinkDoc d;
            d.docType = docType;
            d.docId = docId;
            d.trnId = trnId;
            d.newId = 1;
            d.oldId = 2;
            d.docPref = pref;
            d.docNo = no;
            d.docDate = QDate(2026, 4, docId == 5 ? 10 : 20);
            d.grpId = 4;
            d.actId = 33;
            d.userId = -1;
            return d;
        };
        // An offer of 0 marks a line that takes from no other; the first save passes that and the
        // second the id of the line it takes from. The line number is always 1, which is the value
        // looked for at the end.
        auto line = [](qint32 prdId, int qty, qint32 offer) {
            LnkMdl::LinkLine l;
            l.srNo = 1;
            l.prdId = prdId;
            l.qty = Currency(qty);
            l.rate = Currency(10);
            l.lnkNew1Id = offer;
            return l;
        };
        {
            // The save runs inside a transaction that the caller opens, and nothing of it lasts
            // without the commit. The block ends the transaction before the rows it wrote are
            // read.
            db::Transaction t(y);
            LnkMdl::SaveLinks(y, Globals::cnMaster,
                              document(QStringLiteral("2"), 5, 9101, QStringLiteral("BR/"), 901),
                              {line(13, 50, 0)}, {true, 0, {}});
            t.commit();
        }
        // The id of the offered line is looked up by the transaction number 9101 given to the
        // first document, since the save chooses the id itself. Zero would mean that no such row
        // was written.
        const qint32 offer =
            y.scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = 1 AND DocType = '2' AND "
                                    "TrnId = 9101"))
                .toInt();
        QVERIFY(offer > 0);
        // Takes 20 of the 50 offered. The line needs both keys, the offered row found above and
        // the LnkNew2 row that belongs to it.
        LnkMdl::LinkLine take = line(13, 20, offer);
        take.lnkNew2Id =
            y.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}).toInt();
        // Both ways a save can be refused are caught, so that a failure reports its own reason. A
        // table still without the line column would surface here as a database error.
        try {
            db::Transaction t(y);
            LnkMdl::SaveLinks(y, Globals::cnMaster,
                              document(QStringLiteral("2"), 2, 9102, QStringLiteral("PO/"), 902), {take},
                              {true, 1, {}});
            t.commit();
        } catch (const db::DbError& e) {
            QFAIL(qPrintable(e.description()));
        } catch (const LnkMdl::LinkRefused& e) {
            QFAIL(qPrintable(e.why()));
        }
        // The highest id is the row the take has just added. Its SrcSrNo has to be 1, the srNo of
        // the offered line, which shows that the new column is not only there but also filled.
        QCOMPARE(
            y.scalar(QStringLiteral("SELECT SrcSrNo FROM LnkTrn3 WHERE LnkTrn3Id = (SELECT max(LnkTrn3Id) "
                                    "FROM LnkTrn3)"))
                .toInt(),
            1);
    }

    // The test starts from a company in use, with the super user logged in, because the point is
    // what survives. The ids, the user, the path, the open year file and the status bar must all
    // still be those of the year from April 2026 after the other year failed to open.
    void selectionWithAMissingFileChangesNothing() {
        frmLoginPur* login = selectSample();
        QVERIFY(login);
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("Y1_2025.mdb"))));
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        Prompts p;
        p.expect(QStringLiteral("Some critical error occured while opening the company."));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        // The message has to name the missing file and not just say that something failed.
        QVERIFY(p.lastText().contains(QStringLiteral("Y1_2025.mdb")));
        QCOMPARE(Globals::intOldId, 2);
        // Still the super user: a selection logs the user out only when it goes through, as
        // selectingACompanyLogsTheUserOut shows.
        QCOMPARE(Globals::intUserId, -1);
        QVERIFY(Globals::strYearDbPath.endsWith(QStringLiteral("Y1_2026.mdb")));
        QVERIFY(Globals::cnYear.isOpen());
        QCOMPARE(main().panelText(2), QStringLiteral("01-Apr-2026 - 31-Mar-2027"));
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // Both kinds of file can be opened without an error: SQLite takes a file of 0 bytes for an
    // empty database, and a keyed file without tables is a valid one. A selection that only tried
    // to open the file would therefore accept either of them.
    void selectionRefusesAFileWithoutItsTables_data() {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("0-byte file") << false;
        QTest::newRow("keyed file without tables") << true;
    }
    void selectionRefusesAFileWithoutItsTables() {
        QFETCH(bool, keyed);
        // A good year is chosen first, so that the refusal has something to fall back to.
        QVERIFY(selectSample());
        const QString year = m_folder->file(QStringLiteral("Y1_2025.mdb"));
        QVERIFY(QFile::remove(year));
        if (keyed) {
            // The connection closes at the end of this branch and leaves a file that opens with
            // the right key but holds no table.
            db::Connection cn;
            cn.create(year, Globals::dbKey());
        } else {
            QFile f(year);
            // Opening for writing is enough to make the file; nothing is written, so it stays at 0
            // bytes.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        Prompts p;
        p.expect(QStringLiteral("Some critical error occured while opening the company."));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QVERIFY2(p.lastText().contains(QStringLiteral("\"Y1_2025.mdb\" is empty or damaged")),
                 qPrintable(p.lastText()));
        QCOMPARE(Globals::intOldId, 2);
        QVERIFY(Globals::strYearDbPath.endsWith(QStringLiteral("Y1_2026.mdb")));
        if (!keyed) QCOMPARE(QFileInfo(year).size(), 0); // nothing was written into it
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // The year file cannot be written: the message names it and says so, and
    // the company and year selected before stay current.
    void selectionRefusesAReadOnlyFile() {
        QVERIFY(selectSample());
        const QString year = m_folder->file(QStringLiteral("Y1_2025.mdb"));
        // Lives until the end of the test, so the file stays read-only through the selection and
        // all the checks after it.
        testsupport::ReadOnlyFolder readOnly(year); // holds even for root
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        Prompts p;
        p.expect(QStringLiteral("Some critical error occured while opening the company."));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QVERIFY2(p.lastText().contains(
                     QStringLiteral("The file \"Y1_2025.mdb\" is read-only: it cannot be written.")),
                 qPrintable(p.lastText()));
        // The wording of the database library must not reach the clerk; the message has to be the
        // program's own.
        QVERIFY(!p.lastText().contains(QStringLiteral("readonly database")));
        QCOMPARE(Globals::intOldId, 2);
        QVERIFY(Globals::strYearDbPath.endsWith(QStringLiteral("Y1_2026.mdb")));
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // The program folder cannot be written while its files can: every save
    // would fail on its journal, so the selection says so, naming the folder,
    // and the company and year selected before stay current. Root writes into
    // any folder, so the permission bits are tried only for another user; the
    // permission check of this process is narrowed for every user.
    void selectionRefusesAReadOnlyFolder_data() {
        QTest::addColumn<bool>("permissionBits");
        QTest::newRow("folder read-only to this process") << false;
        QTest::newRow("folder of mode 0555") << true;
    }
    void selectionRefusesAReadOnlyFolder() {
        QFETCH(bool, permissionBits);
        // Only the row that relies on mode bits is skipped, because root is not bound by them. The
        // other row runs for every user.
        if (permissionBits && ::geteuid() == 0) QSKIP("root may write into any folder");
        QVERIFY(selectSample());
        const QString folder = m_folder->path();
        const QString year = m_folder->file(QStringLiteral("Y1_2025.mdb"));
        // Stays empty in the row with permission bits. In the other row it has to be held here,
        // outside the branch that fills it, or the restriction would end before the selection is
        // tried.
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        // Read before anything is changed. The guard puts the mode back even when a check leaves
        // the test early; without write permission on the folder the files in it could not be
        // removed afterwards.
        const QFile::Permissions mode = QFile::permissions(folder);
        auto restore = qScopeGuard([&] { QFile::setPermissions(folder, mode); });
        if (permissionBits) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            // The year file itself is still writable, so a selection that looked only at the file
            // would see nothing wrong. The refusal has to come from the state of the folder.
            QVERIFY(QFileInfo(year).isWritable());
        } else {
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>(folder);
        }
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        Prompts p;
        p.expect(QStringLiteral("Some critical error occured while opening the company."));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QVERIFY2(p.lastText().contains(QStringLiteral("The program folder \"%1\" is read-only").arg(folder)),
                 qPrintable(p.lastText()));
        QVERIFY(!p.lastText().contains(QStringLiteral("readonly database")));
        QCOMPARE(Globals::intOldId, 2);
        QVERIFY(Globals::strYearDbPath.endsWith(QStringLiteral("Y1_2026.mdb")));
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // A year file of the previous layout chosen while the disk of the program
    // folder is full: the box names the file, the room its writes need (not
    // the file's size) and the room there is, and says that nothing was
    // changed; the files are as they were. With the room named made free,
    // the same choice goes through.
    void selectionOnAFullDiskNamesTheFileAndTheRoom() {
        // The disk is a small memory file system mounted over an empty temporary folder, so it can
        // be filled without touching the real one. The sample files are copied onto it and the
        // program is pointed there.
        QTemporaryDir disk;
        QVERIFY(disk.isValid());
        const QByteArray where = QFile::encodeName(disk.path());
        // Mounting needs rights that an ordinary user does not have, so the test is skipped and
        // not failed where it is refused.
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=32m") != 0)
            QSKIP("a small disk of its own (tmpfs) cannot be mounted here");
        // The lazy unmount succeeds even while files on the disk are still open. The guard is
        // declared after the temporary folder and so runs before that folder is removed.
        auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
        const QDir dir(disk.path());
        for (const QFileInfo& f : QDir(m_folder->path()).entryInfoList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::copy(f.filePath(), dir.filePath(f.fileName())));
        // The program now works in the copied folder, so the password and the globals are loaded
        // again for it. From here on paths are built from the copy and no longer from m_folder.
        Paths::setProgramFolder(disk.path());
        QVERIFY(Startup::LoadConfiguredPassword());
        Startup::InitGlobals();
        const QString year = dir.filePath(QStringLiteral("Y1_2026.mdb"));
        {
            // Made before the year file's indexes were.
            db::Connection y;
            // Dropping all indexes gives the selection something large to write into the year
            // file, and the "5" in NewRes1 something small to write into the system file. "Nothing
            // was changed" therefore has to hold for two files and not just for the one named.
            y.open(year, Globals::dbKey());
            QStringList indexes;
            for (db::Recordset rs = y.query(QStringLiteral(
                     "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
                 !rs.eof(); rs.next())
                indexes << rs.value(0).toString();
            QVERIFY(!indexes.isEmpty());
            for (const QString& name : std::as_const(indexes))
                y.execute(QStringLiteral("DROP INDEX %1").arg(name));
            db::Connection sys;
            sys.open(dir.filePath(QStringLiteral("VLSYSDB.MDB")), Globals::dbKey());
            sys.execute(QStringLiteral("UPDATE NewMst SET NewRes1 = '5' WHERE NewId = 1"));
        }
        // The main window is loaded while there is still room, so that the lack of space meets the
        // selection alone.
        frmSelAccPur* sel = loadMain();
        QVERIFY(sel);
        {
            // Fills the disk.
            QFile filler(dir.filePath(QStringLiteral("filler")));
            // Unbuffered, so that each write reaches the disk at once and its result is the true
            // one. The loop ends at the first block that does not fit whole, and closing the file
            // keeps the space taken.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(64 * 1024, 'x');
            while (filler.write(block) == block.size()) {
            }
        }
        // Taken after the filler is written, so the filler is part of the comparison. A journal
        // left behind by the failed selection would show as an extra file.
        const QMap<QString, QByteArray> before = digests(disk.path());
        const qint64 yearSize = QFileInfo(year).size();
        Prompts p;
        p.expect(QStringLiteral("Some critical error occured while opening the company."));
        pickYear(sel, QStringLiteral("From   01/Apr/2026  To  31/Mar/2027"));
        const QString said = p.lastText();
        QCOMPARE(p.shown().size(), 1);
        QCOMPARE(p.shown().first().title, QStringLiteral("Critical message"));
        for (const QString& part :
             {QStringLiteral("The disk of the program folder is full: the file \"Y1_2026.mdb\""),
              QStringLiteral("It needs "), QStringLiteral(" is free now."),
              QStringLiteral("Nothing was changed")})
            QVERIFY2(said.contains(part), qPrintable(said));
        // This is the text SQLite gives for its error 13; the clerk has to see the program's
        // explanation in its place.
        QVERIFY2(!said.contains(QStringLiteral("13 database or disk is full")), qPrintable(said));
        QCOMPARE(digests(disk.path()), before);
        QCOMPARE(Globals::intNewId, 0);
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));

        // Picks the figure and its unit out of the message, so that the test can hold the program
        // to what it promised.
        static const QRegularExpression needs(QStringLiteral("It needs ([0-9.]+) (bytes|kB|MB|GB) free"));
        const QRegularExpressionMatch m = needs.match(said);
        QVERIFY2(m.hasMatch(), qPrintable(said));
        const QStringList units{QStringLiteral("bytes"), QStringLiteral("kB"), QStringLiteral("MB"),
                                QStringLiteral("GB")};
        // Each step in the list of units is a factor of 1024: the shift is 0 for bytes, 10 for kB,
        // 20 for MB and 30 for GB. "1.5 MB" would thus give 1.5 times 1,048,576, which is
        // 1,572,864 bytes.
        const qint64 named =
            qint64(m.captured(1).toDouble() * double(qint64(1) << (10 * units.indexOf(m.captured(2)))));
        // The dropped indexes come back in the pages they left free: a small part of the file.
        QVERIFY2(named > 0 && named < yearSize / 2,
                 qPrintable(QStringLiteral("%1 named for a file of %2 bytes").arg(named).arg(yearSize)));
        {
            // The room named, and a little for the disk's blocks and the system file's journal.
            constexpr qint64 kSlack = 64 * 1024;
            // The filler is shortened until the free room is the named figure plus the slack. With
            // 200 KiB named and 4 KiB still free it would shrink by 200 + 64 - 4 = 260 KiB, which
            // leaves 264 KiB free.
            QFile filler(dir.filePath(QStringLiteral("filler")));
            const qint64 free = QStorageInfo(disk.path()).bytesAvailable();
            QVERIFY(filler.resize(filler.size() - (named + kSlack - free)));
        }
        // Expects nothing, so any box at all counts against the second try. The same selection
        // window is used again, since the refusal left it open.
        Prompts again;
        pickYear(sel, QStringLiteral("From   01/Apr/2026  To  31/Mar/2027"));
        QVERIFY2(again.count() == 0, qPrintable(again.lastText()));
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(Globals::intOldId, 2);
    }

    // Choosing another year of the same company is enough to end the login. The check of
    // mnuUsrMst1 comes first to show that rights were in force, so the empty list after the
    // selection is a real change.
    void selectingACompanyLogsTheUserOut() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        QVERIFY(main().menuAction(QStringLiteral("mnuUsrMst1"))->isEnabled());
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QCOMPARE(Globals::intUserId, 0);
        QVERIFY(!Globals::bLoggedIn);
        QVERIFY(enabledRightsItems(main()).isEmpty());
        QCOMPARE(main().panelText(3), QStringLiteral("User: Not log in"));
        // Closing the login that follows leaves nobody logged in.
        auto* login = main().findWindow(QStringLiteral("frmLoginPur"));
        QVERIFY(login);
        // Leaving the login window must not bring the former user's rights back.
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        settle();
        QVERIFY(enabledRightsItems(main()).isEmpty());
    }

    void selectionRefusedWhileWindowsAreOpen() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        QVERIFY(main().openWindow(QStringLiteral("frmQuotRec")));
        auto* sel = qobject_cast<frmSelAccPur*>(main().openWindow(QStringLiteral("frmSelAccPur")));
        Prompts p;
        // The box starts with the captions of the open windows, one on each line and separated by
        // carriage returns, followed by the explanation. The dummy's caption is made in its
        // constructor.
        p.expect(QStringLiteral("frmQuotRec caption\r\rVelmora Detector"));
        pickYear(sel, QStringLiteral("From   01/Apr/2025  To  31/Mar/2026"));
        QCOMPARE(Globals::intOldId, 2);
        QCOMPARE(Globals::intUserId, -1);
        // The clerk is already choosing the company and year: the refusal asks
        // only to close the windows.
        QVERIFY2(p.lastText().endsWith(QStringLiteral(
                     "Please close all these opened Window(s)/Report(s) before \ryou change the company.")),
                 qPrintable(p.lastText()));
        QVERIFY(!p.lastText().contains(QStringLiteral("select")));
    }

    // The last column is the complete list of items that must be enabled after the attempt. It is
    // empty for every attempt that fails, since nobody is logged in then.
    void loginPaths_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QStringList>("enabled");
        QStringList all;
        {
            // A frame made only to read its item names, so the super user's expected list follows
            // the menu by itself. It is never loaded and is gone before the test makes its own
            // main window.
            MDIPur probe;
            for (QAction* a : probe.menuActions())
                if (MDIPur::isRightsControlled(a->objectName())) all << a->objectName();
        }
        QTest::newRow("super user") << "su"
                                    << "admin" << true << -1 << sorted(all);
        // Blanks around the super user's name do not matter, but the texts shown keep the name as
        // typed. For this row the test expects "Welcome " followed by " su ", and the same text in
        // the status bar panel.
        QTest::newRow("super user name with blanks") << " su "
                                                     << "admin" << true << -1 << sorted(all);
        // The sample's "admin" is set as typed: a blank added is another password.
        QTest::newRow("super user password with a blank") << "su"
                                                          << "admin " << false << 0 << QStringList();
        QTest::newRow("ravi") << "ravi"
                              << "ravi123" << true << 1 << sorted(kRaviItems);
        QTest::newRow("meena") << "meena"
                               << "meena123" << true << 2 << sorted(kMeenaItems);
        QTest::newRow("wrong password") << "ravi"
                                        << "ravi124" << false << 0 << QStringList();
        // User names are compared with their letter case, and the last row holds the super user's
        // name to the same rule.
        QTest::newRow("name in another case") << "Ravi"
                                              << "ravi123" << false << 0 << QStringList();
        QTest::newRow("unknown user") << "nobody"
                                      << "x" << false << 0 << QStringList();
        QTest::newRow("SU is not the super user") << "SU"
                                                  << "admin" << false << 0 << QStringList();
    }
    void loginPaths() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(int, userId);
        QFETCH(QStringList, enabled);
        // The selection is finished before the Prompts object is made, so the only boxes counted
        // in this test are those of the login.
        frmLoginPur* w = selectSample();
        QVERIFY(w);
        Prompts p;
        if (ok)
            p.expect(QStringLiteral("Welcome ") + name);
        else
            p.expect(QStringLiteral("User name or Password is not correct..!"));
        // The return value, the user id, the logged-in flag and the menu have to agree. A failure
        // that changed only some of them would leave items usable with nobody logged in.
        QCOMPARE(login(w, name, password), ok);
        QCOMPARE(Globals::intUserId, userId);
        QCOMPARE(Globals::bLoggedIn, ok);
        QCOMPARE(enabledRightsItems(main()), enabled);
        if (ok) {
            QCOMPARE(p.shown().first().title, QStringLiteral("Login success."));
            QCOMPARE(main().panelText(3), QStringLiteral("User: ") + name);
            QVERIFY(!main().findWindow(QStringLiteral("frmLoginPur")));
        } else {
            QCOMPARE(p.shown().first().title, QStringLiteral("Login message"));
            QCOMPARE(main().panelText(3), QStringLiteral("User: Not log in"));
            QVERIFY(main().findWindow(QStringLiteral("frmLoginPur")));
        }
        // Menus that are never locked stay usable.
        for (const char* n : {"mnuLogIn", "mnuLogOut", "mnuSelComp", "mnuExit", "mnuMain0", "mnuRpt0"})
            QVERIFY2(main().menuAction(QString::fromLatin1(n))->isEnabled(), n);
    }

    void loginByKeyboard() {
        frmLoginPur* w = selectSample();
        QVERIFY(w);
        // A widget has the keyboard focus only in an active window, so without this the waits for
        // the focus further down would run out.
        QApplication::setActiveWindow(&main());
        auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
        user->setFocus();
        QTest::keyClicks(user, QStringLiteral("meena"));
        QTest::keyClick(user, Qt::Key_Return);
        auto* pass = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        // Enter in the name box moves on to the password. The move is waited for, because keys
        // sent too early would be lost to the check of where they belong.
        QTRY_VERIFY(pass->hasFocus());
        QTest::keyClicks(pass, QStringLiteral("meena123"));
        QTest::keyClick(pass, Qt::Key_Return);
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QTRY_VERIFY(ok->hasFocus());
        Prompts p;
        p.expect(QStringLiteral("Welcome meena"));
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(Globals::intUserId, 2);
    }

    // A file of the earlier release (no column for the password's form, the
    // super user's password stored trimmed): "admin " typed on the first day
    // and "admin" on the next both log in, as often as the clerk likes, and
    // no login writes the stored password.
    void earlierSuperUserPasswordOpensAlikeEveryDay_data() {
        // The texts differ only in blanks at the ends. A file of this older form holds the
        // password trimmed, so each of them has to open it, in whatever order they come.
        QTest::addColumn<QStringList>("typed"); // logins in this order, each welcomed
        QTest::newRow("blank first") << QStringList{QStringLiteral("admin "), QStringLiteral("admin"),
                                                    QStringLiteral("admin ")};
        QTest::newRow("without first")
            << QStringList{QStringLiteral("admin"), QStringLiteral(" admin"), QStringLiteral("admin")};
    }
    void earlierSuperUserPasswordOpensAlikeEveryDay() {
        QFETCH(QStringList, typed);
        const auto stored = [this] {
            db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
            QStringList out{sys.scalar(QStringLiteral("PRAGMA schema_version")).toString()};
            for (db::Recordset rs = sys.query(QStringLiteral("SELECT * FROM VLCompSettings")); !rs.eof();
                 rs.next())
                out << rs[0].toString();
            return out;
        };
        {
            db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
            // The table is made again with the password column alone and its value carried over by
            // way of a temporary table. One transaction covers it all, so the file is never left
            // without the table.
            sys.executeScript(
                QStringLiteral("BEGIN; CREATE TEMP TABLE Earlier AS SELECT usPass FROM "
                               "VLCompSettings; DROP TABLE VLCompSettings; "
                               "CREATE TABLE VLCompSettings (usPass TEXT); "
                               "INSERT INTO VLCompSettings SELECT usPass FROM Earlier; COMMIT;"));
        }
        const QStringList before = stored();
        // One entry for the schema counter and one for the single row of settings. Any other
        // number means that the rebuild above did not give the file this test needs.
        QCOMPARE(before.size(), 2);
        QVERIFY(selectSample());
        // Each round opens the login window again while the super user is still logged in, so the
        // later attempts replace a login and do not follow a log-out.
        for (const QString& password : typed) {
            auto* w = qobject_cast<frmLoginPur*>(main().openWindow(QStringLiteral("frmLoginPur")));
            QVERIFY(w);
            QApplication::setActiveWindow(&main());
            auto* user = w->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
            user->setFocus();
            QTest::keyClicks(user, QStringLiteral("su"));
            QTest::keyClick(user, Qt::Key_Return);
            auto* pass = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            QTRY_VERIFY(pass->hasFocus());
            QTest::keyClicks(pass, password);
            QTest::keyClick(pass, Qt::Key_Return);
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            QTRY_VERIFY(ok->hasFocus());
            Prompts p;
            p.expect(QStringLiteral("Welcome su"));
            QTest::keyClick(ok, Qt::Key_Return);
            settle();
            QCOMPARE(Globals::intUserId, -1);
            // Checked after each login and not only at the end, so a write that a later login
            // reversed would not go unnoticed.
            QCOMPARE(stored(), before);
        }
    }

    // The attempt names a different user than the one logged in. It must take away the rights of
    // the first without giving any to the second, so a wrong password is never a way to keep an
    // old login going.
    void failedAttemptAfterAGoodOneLocksTheMenus() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("ravi"), QStringLiteral("ravi123"));
        QCOMPARE(enabledRightsItems(main()), sorted(kRaviItems));
        auto* w = qobject_cast<frmLoginPur*>(main().openWindow(QStringLiteral("frmLoginPur")));
        Prompts p;
        p.expect(QStringLiteral("User name or Password is not correct..!"));
        QVERIFY(!login(w, QStringLiteral("meena"), QStringLiteral("wrong")));
        QCOMPARE(Globals::intUserId, 0);
        QVERIFY(enabledRightsItems(main()).isEmpty());
        // A good attempt then replaces whatever was there.
        p.expect(QStringLiteral("Welcome meena"));
        // The window stayed open after the refusal, so the same pointer can be used for the second
        // attempt.
        QVERIFY(login(w, QStringLiteral("meena"), QStringLiteral("meena123")));
        QCOMPARE(enabledRightsItems(main()), sorted(kMeenaItems));
    }

    // The lack of users is reported first and the usual refusal follows it. The expectations are
    // given in that order, and the title checked belongs to the first box.
    void companyWithoutUsersShowsBothMessages() {
        {
            db::Connection s = open(QStringLiteral("S1.sdb"));
            s.execute(QStringLiteral("DELETE FROM UserMst"));
        }
        frmLoginPur* w = selectSample();
        QVERIFY(w);
        Prompts p;
        p.expect(QStringLiteral("Not even a single user been defined yet now.!"))
            .expect(QStringLiteral("User name or Password is not correct..!"));
        QVERIFY(!login(w, QStringLiteral("ravi"), QStringLiteral("ravi123")));
        QCOMPARE(p.shown().first().title, QStringLiteral("Login Message"));
    }

    void rightsApplyToExactlyTheStoredItems() {
        QVERIFY(selectSample());
        {
            db::Connection s = open(QStringLiteral("S1.sdb"));
            // The stored rows of user 2 are replaced by six, of which just two count: mnuQTNRpt1
            // and mnuRG2. The others are a "0", a name no item has, an item that is never locked
            // and a right under another section. The ids start at 900, apart from those already in
            // the file.
            s.execute(QStringLiteral("DELETE FROM UserRights WHERE UserId = 2"));
            const QString sec = QString::fromLatin1(MDIPur::kCaption);
            int id = 900;
            for (const auto& [menu, rights, section] :
                 std::initializer_list<std::tuple<const char*, const char*, QString>>{
                     {"mnuQTNRpt1", "1", sec},                       // a submenu without its items
                     {"mnuPur1", "0", sec},                          // stored but not granted
                     {"mnuNoSuchItem1", "1", sec},                   // names nothing
                     {"mnuLogIn", "0", sec},                         // never locked
                     {"mnuBuyReq1", "1", QStringLiteral("Another")}, // another section
                     {"mnuRG2", "1", sec}})
                s.execute(
                    QStringLiteral(
                        "INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, MenuName, "
                        "Rights) VALUES (?, 1, 2, ?, ?, ?, ?)"),
                    {id++, section, section, QString::fromLatin1(menu), QString::fromLatin1(rights)});
        }
        loginAs(QStringLiteral("meena"), QStringLiteral("meena123"));
        // The submenu is enabled alone: a right for mnuQTNRpt1 does not spread to the items inside
        // it at login. Spreading is the work of the rights editor, which stores a row for each
        // item.
        QCOMPARE(enabledRightsItems(main()), sorted({u"mnuQTNRpt1"_s, u"mnuRG2"_s}));
        // A stored "0" hides the item; an item without a row stays in sight, disabled.
        QVERIFY(!main().menuAction(QStringLiteral("mnuPur1"))->isVisible());
        QVERIFY(main().menuAction(QStringLiteral("mnuPOSch1"))->isVisible());
        QVERIFY(main().menuAction(QStringLiteral("mnuLogIn"))->isEnabled());

        // With the company's hide switch on, items without a row are hidden instead.
        Globals::cnSecurity.execute(QStringLiteral("INSERT INTO CompPref1 (hidemenu) VALUES (1)"));
        // The switch is read from the company's security file into a static flag. The row alone
        // does nothing until this call, so the test makes it by hand and does not select the
        // company again.
        VLChkRgt::GetHideMenu(Globals::cnSecurity);
        QVERIFY(VLChkRgt::bHideMenu);
        loginAs(QStringLiteral("meena"), QStringLiteral("meena123"));
        // Put back as soon as the login has used it, ahead of the checks that may leave the test.
        // The flag is static and resetState() does not touch it, so it would otherwise hide items
        // in later tests.
        VLChkRgt::bHideMenu = false;
        QVERIFY(!main().menuAction(QStringLiteral("mnuPOSch1"))->isVisible());
        QVERIFY(main().menuAction(QStringLiteral("mnuRG2"))->isVisible());
    }

    // The same user id with rows of another company in the file: the login
    // takes the rows of the company chosen only, not the other's grants nor
    // its "0" rows.
    void rightsOfAnotherCompanyAreNotTaken() {
        QVERIFY(selectSample());
        {
            // All four rows belong to company 6. Two would grant items that user 2 lacks in
            // company 1, and two would withhold items that user 2 has there. Either kind, if
            // taken, changes the list compared below.
            db::Connection s = open(QStringLiteral("S1.sdb"));
            const QString sec = QString::fromLatin1(MDIPur::kCaption);
            int id = 900;
            for (const auto& [menu, rights] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"mnuRG2", "1"}, {"mnuImpDat1", "1"}, {"mnuPur1", "0"}, {"mnuPOSch1", "0"}})
                s.execute(
                    QStringLiteral(
                        "INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, MenuName, "
                        "Rights) VALUES (?, 6, 2, ?, ?, ?, ?)"),
                    {id++, sec, sec, QString::fromLatin1(menu), QString::fromLatin1(rights)});
        }
        loginAs(QStringLiteral("meena"), QStringLiteral("meena123"));
        QCOMPARE(enabledRightsItems(main()), sorted(kMeenaItems));
        // A "0" taken from the other company would hide these two items, so their visibility is
        // checked as well as their state.
        for (const char* n : {"mnuPur1", "mnuPOSch1"})
            QVERIFY2(main().menuAction(QString::fromLatin1(n))->isVisible(), n);
    }

    // Takes a change of rights through its whole life: loaded in the editor, ticked, saved, then
    // found again in the menu after the user logs in to a newly loaded main window.
    void rightsEditorPropagationReachesTheLogin() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        auto* ed = qobject_cast<UserMngSal*>(main().openWindow(QStringLiteral("UserMngSal")));
        QVERIFY(ed);
        auto* users = ed->findChild<QComboBox*>(QStringLiteral("Combo1"));
        auto* sections = ed->findChild<QComboBox*>(QStringLiteral("Combo2"));
        {
            // The editor asks for the user before it asks for the section, so the first box comes
            // with neither chosen and the second with only the user chosen.
            Prompts p;
            p.expect(QStringLiteral("Select User "));
            ed->cmdLoadRights_Click();
        }
        users->setCurrentIndex(users->findText(QStringLiteral("meena")));
        {
            Prompts p;
            p.expect(QStringLiteral("Select Section "));
            ed->cmdLoadRights_Click();
        }
        sections->setCurrentIndex(0);
        QCOMPARE(sections->currentText(), QString::fromLatin1(MDIPur::kCaption));
        ed->cmdLoadRights_Click();
        // The stored rights are ticked, the password boxes are empty.
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuPur1"))->checkState(0), Qt::Checked);
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuRpt0"))->checkState(0), Qt::Unchecked);
        QVERIFY(ed->findChild<QLineEdit*>(QStringLiteral("Text1"))->text().isEmpty());
        // The nodes are built from the menu: they take the item's caption as their text, and a
        // submenu's items hang below it.
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuBRrpt1"))->text(0),
                 QStringLiteral("Buying Requisition Report"));
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuPendRpt2"))->parent(),
                 ed->nodeItem(QStringLiteral("mnuBRrpt1")));

        // The user ticks the Reports menu, then clears the quotation reports and the entries.
        ed->nodeItem(QStringLiteral("mnuRpt0"))->setCheckState(0, Qt::Checked);
        // A tick on a menu goes down to items several levels below it, and so does clearing one,
        // as the next two checks show.
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuCENVAT2"))->checkState(0), Qt::Checked);
        ed->nodeItem(QStringLiteral("mnuQTNRpt1"))->setCheckState(0, Qt::Unchecked);
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuQTNPrty2"))->checkState(0), Qt::Unchecked);
        ed->nodeItem(QStringLiteral("mnuEnt0"))->setCheckState(0, Qt::Unchecked);
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuPur1"))->checkState(0), Qt::Unchecked);
        // The root stays ticked after one of its branches was cleared, because other items below
        // it still are. It is stored as a row of its own, which the count for 'M' confirms after
        // the save.
        QCOMPARE(ed->nodeItem(QStringLiteral("M"))->checkState(0), Qt::Checked);

        // Kept as it is in the file, so that an unwanted new password would show even if it
        // happened to be made from the same text.
        const QString stored =
            Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 2"))
                .toString();
        {
            Prompts p;
            p.expect(QStringLiteral("Rights saved."));
            QVERIFY(ed->cmdSave_Click());
        }
        // With everything saved there is nothing left to save, and the button says so.
        QVERIFY(!ed->findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
        // Empty password boxes keep the password.
        QCOMPARE(Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 2"))
                     .toString(),
                 stored);
        QCOMPARE(Globals::cnSecurity
                     .scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 2 AND "
                                            "MenuName = 'M'"))
                     .toInt(),
                 1);
        QTest::mouseClick(ed->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
        settle();

        {
            // The log-out asks for confirmation, and whatever it asks is answered with Yes. No
            // other window is open now, so it goes through.
            Prompts p;
            p.answerAll(mb::Yes);
            main().mnuLogOut_Click();
        }
        // Builds a new main window, so the rights seen next can come only from the file and not
        // from the state of the old menu.
        QVERIFY(selectSample());
        loginAs(QStringLiteral("meena"), QStringLiteral("meena123"));
        // The change of password item is the one earlier right outside the cleared menu. To it
        // come the rights-controlled items between the Reports menu and the Window menu, without
        // the quotation reports that were cleared.
        QStringList expected{u"mnuChPWD1"_s};
        for (QAction* a : main().menuActions()) {
            const QString n = a->objectName();
            if (!MDIPur::isRightsControlled(n)) continue;
            // menuActions() lists the items in menu order, submenus included, so the position
            // tells which menu an item is in. Both bounds are left out: the Reports menu and the
            // Window menu are not items of the reports.
            const int i = int(main().menuActions().indexOf(a));
            const int from = int(main().menuActions().indexOf(main().menuAction(QStringLiteral("mnuRpt0"))));
            const int to = int(main().menuActions().indexOf(main().menuAction(QStringLiteral("mnuWind"))));
            if (i > from && i < to && !n.startsWith(QLatin1String("mnuQTN"))) expected << n;
        }
        QCOMPARE(enabledRightsItems(main()), sorted(expected));
    }

    // Rights given while a window is maximized in the main window, whose
    // caption then names that window too, and rights an earlier release
    // stored under such a caption: the editor shows them, saves them under
    // the program's name, and the user has them at the next login.
    void rightsGivenWhileAWindowIsMaximized_data() {
        QTest::addColumn<bool>("storedUnderACaption");
        QTest::newRow("reports ticked by keys") << false;
        QTest::newRow("rows stored under a maximized window's caption") << true;
    }
    void rightsGivenWhileAWindowIsMaximized() {
        QFETCH(bool, storedUnderACaption);
        const QString program = QString::fromLatin1(MDIPur::kCaption);
        // Every report item: the items between the Reports menu and the Window menu.
        QStringList reports;
        {
            // Made only to read the item names and destroyed at the end of the block, before the
            // selection builds the real main window.
            MDIPur frame;
            const QList<QAction*>& all = frame.menuActions();
            const qsizetype from = all.indexOf(frame.menuAction(QStringLiteral("mnuRpt0")));
            const qsizetype to = all.indexOf(frame.menuAction(QStringLiteral("mnuWind")));
            for (qsizetype i = from + 1; i < to; ++i)
                if (MDIPur::isRightsControlled(all[i]->objectName())) reports << all[i]->objectName();
        }
        // A check on the test itself: with an empty list of reports the final comparison would
        // pass without any report having been granted.
        QVERIFY(reports.size() > 10);
        // The rows are first added under the program's name and then all rows of user 2, the
        // sample's own included, are moved under a caption with a window title in brackets. So
        // every right this user has is out of reach unless the editor and the login can read such
        // a section.
        if (storedUnderACaption) {
            db::Connection s = open(QStringLiteral("S1.sdb"));
            int id = 900;
            for (const QString& menu : std::as_const(reports))
                s.execute(
                    QStringLiteral("INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, "
                                   "MenuName, Rights) VALUES (?, 1, 2, ?, ?, ?, '1')"),
                    {id++, program, program, menu});
            s.execute(QStringLiteral("UPDATE UserRights SET SecCd = ? WHERE UserId = 2"),
                      {program + QStringLiteral(" - [Purchase Order]")});
        }

        frmLoginPur* login = selectSample();
        // Keys reach the focused control only in an active window, and the rest of this test is
        // played by keys alone.
        QVERIFY(testsupport::showActive(&main()));
        loginByKeys(login, QStringLiteral("su"), QStringLiteral("admin"));
        QCOMPARE(Globals::intUserId, -1);

        // User Master, enlarged to the whole frame: the caption names it.
        menuKeys(Qt::Key_M, Qt::Key_U);
        QWidget* list = main().findWindow(QStringLiteral("frmUserMaster"));
        QVERIFY(list);
        // Ctrl+F10 maximizes the child window within the frame. The check of the caption that
        // follows makes sure that the condition this test is about really holds before any right
        // is loaded or saved.
        key(Qt::Key_F10, Qt::ControlModifier);
        QVERIFY(qobject_cast<QMdiSubWindow*>(list->parentWidget())->isMaximized());
        QCOMPARE_NE(main().windowTitle(), program);

        // User Rights: meena, the one section, Show.
        menuKeys(Qt::Key_M, Qt::Key_R);
        auto* ed = qobject_cast<UserMngSal*>(main().findWindow(QStringLiteral("UserMngSal")));
        QVERIFY(ed);
        auto* users = ed->findChild<QComboBox*>(QStringLiteral("Combo1"));
        auto* sections = ed->findChild<QComboBox*>(QStringLiteral("Combo2"));
        QVERIFY(testsupport::waitForKeysTo(users));
        // A letter typed into a closed combo box picks the next entry that begins with it. The
        // section box below is served the same way, with the first letter of the program's name.
        testsupport::type(QStringLiteral("m"));
        QCOMPARE(users->currentText(), QStringLiteral("meena"));
        key(Qt::Key_Tab); // Enter would press Show
        QVERIFY(testsupport::waitForKeysTo(sections));
        testsupport::type(QStringLiteral("B"));
        QCOMPARE(sections->currentText(), program);
        key(Qt::Key_S, Qt::AltModifier);
        // A button pressed by its Alt key is first drawn pressed and acts only when it is released
        // a moment later, so the effect has to be waited for.
        QVERIFY(testsupport::waitForAnimatedClicks());
        settle();
        // What meena has is shown ticked.
        QVERIFY(ed->nodeItem(QStringLiteral("mnuPur1")));
        // In both rows the earlier right of user 2 is ticked. A report is ticked only where the
        // rows were stored beforehand; in the other row the keys below have to do it.
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuPur1"))->checkState(0), Qt::Checked);
        QCOMPARE(ed->nodeItem(QStringLiteral("mnuCENVAT2"))->checkState(0),
                 storedUnderACaption ? Qt::Checked : Qt::Unchecked);
        if (!storedUnderACaption) {
            // The Reports menu found by its name and ticked with Space: every report with it.
            QVERIFY(testsupport::waitForKeysTo(ed->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))));
            testsupport::type(QStringLiteral("Reports"));
            // Space after the typed search has ended, as a clerk's pause ends it.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            key(Qt::Key_Space);
            QCOMPARE(ed->nodeItem(QStringLiteral("mnuCENVAT2"))->checkState(0), Qt::Checked);
        }
        {
            Prompts p;
            p.expect(QStringLiteral("Rights saved."));
            key(Qt::Key_V, Qt::AltModifier);
            QVERIFY(testsupport::waitForAnimatedClicks());
            settle();
        }
        // Stored under the program's name only.
        QStringList sectionsStored;
        // The result must hold a single section. A row left under the old caption would appear as
        // a second one, and the list would no longer equal the program's name alone.
        for (db::Recordset rs = Globals::cnSecurity.query(
                 QStringLiteral("SELECT DISTINCT SecCd FROM UserRights WHERE UserId = 2 AND NewId = 1"));
             !rs.eof(); rs.next())
            sectionsStored << rs[0].toString();
        QCOMPARE(sectionsStored, QStringList{program});

        // Exit; meena logs in while User Master is still maximized.
        key(Qt::Key_X, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        settle();
        // The window must still be maximized, because the login that follows has to find the
        // rights while the frame's caption differs from the program's name.
        QVERIFY(qobject_cast<QMdiSubWindow*>(list->parentWidget())->isMaximized());
        key(Qt::Key_I, Qt::ControlModifier);
        loginByKeys(qobject_cast<frmLoginPur*>(main().findWindow(QStringLiteral("frmLoginPur"))),
                    QStringLiteral("meena"), QStringLiteral("meena123"));
        QCOMPARE(Globals::intUserId, 2);
        // The earlier rights are still there next to the new ones. In the row stored under a
        // caption they come from the rows the save moved back under the program's name.
        QCOMPARE(enabledRightsItems(main()), sorted(kMeenaItems + reports));
    }

    void rightsEditorSetsThePassword() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        auto* ed = qobject_cast<UserMngSal*>(main().openWindow(QStringLiteral("UserMngSal")));
        auto* users = ed->findChild<QComboBox*>(QStringLiteral("Combo1"));
        users->setCurrentIndex(users->findText(QStringLiteral("ravi")));
        ed->findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentIndex(0);
        ed->cmdLoadRights_Click();
        auto* t1 = ed->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* t2 = ed->findChild<QLineEdit*>(QStringLiteral("Text2"));
        // The two boxes differ, so the save has to stop before it writes anything. The count of
        // rights rows taken here shows that they were not touched either.
        t1->setText(QStringLiteral("new1"));
        t2->setText(QStringLiteral("new2"));
        const int rows =
            Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserRights")).toInt();
        {
            Prompts p;
            p.expect(QStringLiteral("Password not Confirmed"));
            QVERIFY(!ed->cmdSave_Click());
        }
        QCOMPARE(Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserRights")).toInt(), rows);
        t2->setText(QStringLiteral("new1"));
        t1->setText(QStringLiteral("new1"));
        {
            Prompts p;
            p.expect(QStringLiteral("Rights saved."));
            QVERIFY(ed->cmdSave_Click());
        }
        const QString stored =
            Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1"))
                .toString();
        // Checked through verify() and not by comparing texts, so the test does not depend on the
        // form in which the password is stored.
        QVERIFY(company::Passwords::verify(stored, QStringLiteral("new1")));
    }

    // The refusal comes after the question: the clerk confirms first and is then told which
    // windows are in the way. User, company, panels and menu must all be as before.
    void logOutRefusedWithAnOpenWindow() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("ravi"), QStringLiteral("ravi123"));
        QWidget* entry = main().openWindow(QStringLiteral("frmQuotRec"));
        QVERIFY(entry);
        {
            Prompts p;
            p.expect(QStringLiteral("Are you sure you want to log out?"), mb::Yes)
                .expect(QStringLiteral("frmQuotRec caption\r"));
            main().mnuLogOut_Click();
            QCOMPARE(p.lastText(),
                     QStringLiteral(
                         "frmQuotRec caption\r\rVelmora Detector has detected that the Entry Window(s) or "
                         "Report(s) listed \rabove is/are opened. Please close all these opened "
                         "Window(s)/Report(s) then select \rthe year you want to work."));
            QCOMPARE(p.shown().last().title, QStringLiteral("Some forms are opened."));
        }
        QCOMPARE(Globals::intUserId, 1);
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(main().panelText(1), QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD."));
        QCOMPARE(main().panelText(2), QStringLiteral("01-Apr-2026 - 31-Mar-2027"));
        QCOMPARE(main().panelText(3), QStringLiteral("User: ravi"));
        QCOMPARE(enabledRightsItems(main()), sorted(kRaviItems));

        // The window that stood in the way is closed and deleted, and the same command then goes
        // through.
        entry->close();
        settle();
        {
            Prompts p;
            p.expect(QStringLiteral("Are you sure you want to log out?"), mb::Yes);
            main().mnuLogOut_Click();
        }
        QCOMPARE(Globals::intUserId, 0);
        // A log-out also gives up the company, which is why the first two panels are empty and the
        // next Log In begins with the selection window.
        QCOMPARE(Globals::intNewId, 0);
        QVERIFY(!Globals::bLoggedIn);
        QCOMPARE(main().panelText(1), QString());
        QCOMPARE(main().panelText(2), QString());
        // After a log-out this panel's text ends in a full stop, unlike the one shown at the start
        // and after a refused login. The comparison is exact, so both spellings have to stay as
        // they are.
        QCOMPARE(main().panelText(3), QStringLiteral("User: Not log in."));
        QVERIFY(enabledRightsItems(main()).isEmpty());
        // The next Log In starts with company selection.
        main().mnuLogIn_Click();
        QVERIFY(main().findWindow(QStringLiteral("frmSelAccPur")));
    }

    // The prompt over the password as shipped, as the super user's command
    // sets it, and as a company without one (the first-company window's) has it.
    void editDeletePassword_data() {
        QTest::addColumn<QString>("stored"); // "shipped", "none" or the password set
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("shipped, typed") << "shipped" << testsupport::kSampleEdtDelPass << true;
        QTest::newRow("shipped, nothing typed") << "shipped" << QString() << false;
        QTest::newRow("set, typed") << "ed1"
                                    << "ed1" << true;
        QTest::newRow("set, a blank after it") << "ed1"
                                               << "ed1 " << false;
        QTest::newRow("set, the shipped one") << "ed1" << testsupport::kSampleEdtDelPass << false;
        QTest::newRow("set, other letter case") << "Ed1"
                                                << "ed1" << false;
        QTest::newRow("none, nothing typed") << "none" << QString() << true;
        QTest::newRow("none, something typed") << "none"
                                               << "x" << false;
    }

    // The stored password is put in place first and the prompt is then answered with the typed
    // text. An empty stored password is met by an empty answer only: typing something where none
    // is set is refused as well.
    void editDeletePassword() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QVERIFY(selectSample());
        // The empty value is written directly, since the command for setting the password does not
        // accept an empty one, as editDeletePasswordRule shows. The "shipped" rows leave the
        // sample as it is.
        if (stored == QLatin1String("none"))
            Globals::cnSysDb2.execute(QStringLiteral("UPDATE NewMst SET NewRes2 = '' WHERE NewId = 1"));
        else if (stored != QLatin1String("shipped"))
            QVERIFY(company::SetEdtDelPassword(Globals::cnSysDb2, 1, stored));
        // The real prompt: typed and confirmed with OK.
        VLChkRgt::setEdtDelPassPrompt({});
        // Registered before the call, because the prompt is modal and ChkEdtDelPass() does not
        // return until it is closed. The code in here runs while that call is waiting.
        testsupport::onNextModal([typed](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QStringLiteral("frmEdtDelPass"));
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            QTest::keyClicks(box, typed);
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        Prompts p;
        if (!accepted) p.expect(QStringLiteral("Sorry your passward for Edit / Delete is not correct!"));
        QCOMPARE(VLChkRgt::ChkEdtDelPass(Globals::intUserId), accepted);
        QVERIFY(p.allConsumed());
        if (!accepted) QCOMPARE(p.shown().first().title, QStringLiteral("Pass ward not correct."));
    }

    // The prompt is left with Esc, Cancel or its close box, the right
    // password typed or not: the answer is no, and nothing more is said.
    void editDeletePasswordCanBeLeft_data() {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("typed");
        // Two rows for each way of leaving. With the right password already typed, the answer must
        // still be no, which shows that leaving is not taken for OK.
        for (const char* leave : {"Esc", "Cancel", "close box"}) {
            QTest::addRow("%s, nothing typed", leave) << QString::fromLatin1(leave) << QString();
            QTest::addRow("%s, the password typed", leave)
                << QString::fromLatin1(leave) << testsupport::kSampleEdtDelPass;
        }
    }

    void editDeletePasswordCanBeLeft() {
        QFETCH(QString, leave);
        QFETCH(QString, typed);
        QVERIFY(selectSample());
        VLChkRgt::setEdtDelPassPrompt({});
        bool closed = false;
        // Capturing by reference is fine here: the function runs inside the ChkEdtDelPass() call
        // below, while the test's variables still exist.
        testsupport::onNextModal([&](QWidget* dlg) {
            QCOMPARE(dlg->objectName(), QStringLiteral("frmEdtDelPass"));
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            QTest::keyClicks(box, typed);
            if (leave == QLatin1String("Esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (leave == QLatin1String("Cancel"))
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
            else
                dlg->close();
            // Read right after the key or click. It tells a prompt that closed from one that
            // ignored the attempt, which the return value alone would not show.
            closed = !dlg->isVisible();
            if (!closed) // still up: OK ends it, so that the test goes on
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        Prompts p;
        QCOMPARE(VLChkRgt::ChkEdtDelPass(Globals::intUserId), false);
        QVERIFY(closed);
        QCOMPARE(p.count(), 0);
    }

    // The edit/delete password takes what the prompt can match.
    void editDeletePasswordRule_data() {
        // The accepted length is from 1 to 15 characters, with the rows for 15 and 16 on either
        // side of the limit. A blank is allowed inside the password but not at its ends.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("taken");
        QTest::newRow("one character") << "a" << true;
        QTest::newRow("fifteen") << "123456789012345" << true;
        QTest::newRow("blank inside") << "a b" << true;
        QTest::newRow("sixteen") << "1234567890123456" << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("leading blank") << " ab" << false;
        QTest::newRow("trailing blank") << "ab " << false;
    }

    void editDeletePasswordRule() {
        QFETCH(QString, password);
        QFETCH(bool, taken);
        // The function returns the reason for a refusal, so an empty text means that the password
        // is accepted.
        QCOMPARE(company::EdtDelPasswordProblem(password).isEmpty(), taken);
    }

    void userDialogSavesAndKeepsThePassword() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        db::Connection& cn = Globals::cnSecurity;
        {
            // The id 0 makes the dialog enter a new user; further down the same dialog is opened
            // with the new id to edit one.
            frmUserEntry dlg(cn, 0);
            auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("txtName"));
            QTest::keyClicks(name, QStringLiteral("O'Brien"));
            QCOMPARE(name->text(), QStringLiteral("OBrien")); // the apostrophe key is not taken
            name->setText(QStringLiteral("O'Brien"));         // pasted text still saves safely
            dlg.findChild<QLineEdit*>(QStringLiteral("txtCode"))->setText(QStringLiteral("C'1"));
            dlg.findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("ob"));
            dlg.findChild<QLineEdit*>(QStringLiteral("txtConfirmPass"))->setText(QStringLiteral("ob"));
            Prompts p;
            p.expect(QStringLiteral("User Entry Saved."));
            QVERIFY(dlg.SaveUser());
        }
        const int id = cn.scalar(QStringLiteral("SELECT UserId FROM UserMst WHERE UserName = ?"),
                                 {QStringLiteral("O'Brien")})
                           .toInt();
        // The sample has the users 1 and 2, so the new one gets the next number.
        QCOMPARE(id, 3);
        const QString stored =
            cn.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 3")).toString();
        {
            // Only the short name is changed and the password boxes stay empty. The save must then
            // leave the stored password alone, which the comparison with the value read before
            // confirms to the letter.
            frmUserEntry dlg(cn, id);
            QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("O'Brien"));
            QVERIFY(dlg.findChild<QLineEdit*>(QStringLiteral("txtPass"))->text().isEmpty());
            dlg.findChild<QLineEdit*>(QStringLiteral("txtSName"))->setText(QStringLiteral("OB"));
            Prompts p;
            p.expect(QStringLiteral("User Entry Saved."));
            QVERIFY(dlg.SaveUser());
        }
        QCOMPARE(cn.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 3")).toString(),
                 stored);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT UserSName FROM UserMst WHERE UserId = 3")).toString(),
                 QStringLiteral("OB"));
    }

    void userDialogRefusals_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("emptied");
        // " RAVI " has to collide with the existing "ravi", so names are compared without their
        // outer blanks and without regard to letter case. That is stricter than the login, where
        // "Ravi" is not the same user.
        QTest::newRow("name") << "txtName"
                              << " RAVI "
                              << "User Name already exist" << true;
        QTest::newRow("code") << "txtCode"
                              << "rk"
                              << "User Code already exist" << true;
        QTest::newRow("short name") << "txtSName"
                                    << "meena joshi"
                                    << "User Short Name already exist" << true;
        // The confirmation box stays empty here, so the two differ. Unlike the other three boxes
        // this one keeps its text after the refusal.
        QTest::newRow("password") << "txtPass"
                                  << "x"
                                  << "The Passward does not match the Confirm Passward" << false;
    }
    void userDialogRefusals() {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        QVERIFY(selectSample());
        frmUserEntry dlg(Globals::cnSecurity, 0);
        // A free name is filled in first, so that the rows for the other boxes get past the check
        // of the name. In the row for the name itself the next line replaces it.
        dlg.findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("New"));
        dlg.findChild<QLineEdit*>(box)->setText(value);
        const int users = Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserMst")).toInt();
        Prompts p;
        p.expect(message);
        QVERIFY(!dlg.SaveUser());
        QCOMPARE(dlg.findChild<QLineEdit*>(box)->text().isEmpty(), emptied);
        QCOMPARE(Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserMst")).toInt(), users);
    }

    void userListDeletesButNotTheUserLoggedIn() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("ravi"), QStringLiteral("ravi123"));
        auto* list = qobject_cast<frmUserMaster*>(main().openWindow(QStringLiteral("frmUserMaster")));
        QVERIFY(list);
        auto* lvw = list->findChild<QTreeWidget*>(QStringLiteral("lvwTermMst"));
        QCOMPARE(lvw->topLevelItemCount(), 2);
        QCOMPARE(lvw->topLevelItem(0)->text(1), QStringLiteral("meena")); // by name
        // The list is in name order, so the first row is user 2 and the second user 1, who is
        // logged in and has to be refused without the question being asked.
        lvw->setCurrentItem(lvw->topLevelItem(1));
        {
            Prompts p;
            p.expect(QStringLiteral("The user who is logged in cannot be deleted."));
            list->DeleteUser();
        }
        lvw->setCurrentItem(lvw->topLevelItem(0));
        {
            Prompts p;
            // The answer No has to leave both rows in place, as the count below shows, before the
            // same deletion is confirmed.
            p.expect(QStringLiteral("Are you sure to delete the entry?"), mb::No);
            list->DeleteUser();
        }
        QCOMPARE(lvw->topLevelItemCount(), 2);
        {
            Prompts p;
            p.expect(QStringLiteral("Are you sure to delete the entry?"), mb::Yes);
            list->DeleteUser();
        }
        QCOMPARE(lvw->topLevelItemCount(), 1);
        // The user's rights go together with the user. Left behind, they would be taken up by a
        // later user who got the same number.
        QCOMPARE(
            Globals::cnSecurity.scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 2"))
                .toInt(),
            0);

        // Print opens the user list, which Close takes along.
        list->findChild<QPushButton*>(QStringLiteral("Command1_3"))->click();
        QPointer<QWidget> users = main().findWindow(QStringLiteral("RptUserMst"));
        QVERIFY(users);
        // The list opens the report of users and not that of another master, although its own tree
        // is named for terms.
        QVERIFY(!main().findWindow(QStringLiteral("RptTermMst")));
        list->findChild<QPushButton*>(QStringLiteral("Command1_4"))->click();
        settle();
        QVERIFY(!main().findWindow(QStringLiteral("RptUserMst")));
    }

    // The message comes from opening the window, and no window is made: openWindow() gives null.
    void changePasswordNeedsALogin() {
        QVERIFY(selectSample());
        Prompts p;
        p.expect(QStringLiteral("No user has been log on currently."));
        QVERIFY(!main().openWindow(QStringLiteral("frmChangePwd")));
    }

    void changePasswordOfAUser() {
        // The refusals come first and each changes one thing only, so the message names the one
        // condition that is broken. The final save succeeds in the same window with the same new
        // password.
        QVERIFY(selectSample());
        loginAs(QStringLiteral("ravi"), QStringLiteral("ravi123"));
        QWidget* w = main().openWindow(QStringLiteral("frmChangePwd"));
        QVERIFY(w);
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("txtUsrName"));
        QCOMPARE(name->text(), QStringLiteral("ravi"));
        QVERIFY(name->isReadOnly());
        auto set = [w](const char* box, const QString& v) {
            w->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(v);
        };
        auto save = [w] {
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
        };
        // Compared after all three refusals, so that none of them can have written a new password
        // in spite of its message.
        const QString before =
            Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1"))
                .toString();
        set("txtOldPass", QStringLiteral("RAVI123"));
        set("txtNewPass", QStringLiteral("n1"));
        set("txtConPass", QStringLiteral("n1"));
        {
            Prompts p;
            p.expect(QStringLiteral("Old password is incorrect."));
            save();
            // The mask keeps the part of the flags that is compared with mb::Critical; the
            // remaining bits do not matter to this check.
            QCOMPARE(p.shown().first().flags & 0x70, mb::Critical);
        }
        // The old password as the login takes it: exactly as typed.
        set("txtOldPass", QStringLiteral(" ravi123 "));
        {
            Prompts p;
            p.expect(QStringLiteral("Old password is incorrect."));
            save();
        }
        set("txtOldPass", QStringLiteral("ravi123"));
        set("txtConPass", QStringLiteral("n2"));
        {
            Prompts p;
            p.expect(QStringLiteral("New Password and Confirm New Password are not same."));
            save();
        }
        QCOMPARE(Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1"))
                     .toString(),
                 before);
        set("txtConPass", QStringLiteral("n1"));
        {
            Prompts p;
            p.expect(QStringLiteral("Your password has been changed."));
            save();
        }
        settle();
        // The window closes by itself after a successful change; settle() has to run first, or it
        // would still be found.
        QVERIFY(!main().findWindow(QStringLiteral("frmChangePwd")));
        QVERIFY(company::Passwords::verify(
            Globals::cnSecurity.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1"))
                .toString(),
            QStringLiteral("n1")));
    }

    // Every window that sets a password keeps it as typed, blanks included:
    // the login then takes exactly that text, and neither the text trimmed
    // nor an empty one.
    void passwordIsKeptAsTyped_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("password");
        // Sixteen rows, four windows with four passwords each. "abc" without blanks is the plain
        // case, and the one of three blanks is the sharpest: trimmed, it would be no password at
        // all.
        for (const char* window : {"rights", "user master", "change password", "change password of su"})
            for (const char* password : {"abc ", " abc", "   ", "abc"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, \"%2\"").arg(QLatin1String(window), QLatin1String(password))))
                    << QString::fromLatin1(window) << QString::fromLatin1(password);
    }
    void passwordIsKeptAsTyped() {
        QFETCH(QString, window);
        QFETCH(QString, password);
        QVERIFY(selectSample());
        const bool su = window == QLatin1String("change password of su");
        const QString user = su ? QStringLiteral("su") : QStringLiteral("ravi");
        // A user's own password is changed by that user. The other three windows are used by the
        // super user, who sets the password of user 1 in two of them and changes the super user's
        // own in the last.
        if (window == QLatin1String("change password"))
            loginAs(QStringLiteral("ravi"), QStringLiteral("ravi123"));
        else
            loginAs(QStringLiteral("su"), QStringLiteral("admin"));

        // A failed check here leaves only this small function, but it names the missing box in the
        // test's report.
        auto setBox = [](QWidget* w, const char* box, const QString& text) {
            auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(box));
            QVERIFY2(e, box);
            e->setText(text);
        };
        if (window == QLatin1String("rights")) {
            auto* ed = qobject_cast<UserMngSal*>(main().openWindow(QStringLiteral("UserMngSal")));
            QVERIFY(ed);
            auto* users = ed->findChild<QComboBox*>(QStringLiteral("Combo1"));
            users->setCurrentIndex(users->findText(QStringLiteral("ravi")));
            ed->findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentIndex(0);
            ed->cmdLoadRights_Click();
            setBox(ed, "Text1", password);
            setBox(ed, "Text2", password);
            Prompts p;
            p.expect(QStringLiteral("Rights saved."));
            QVERIFY(ed->cmdSave_Click());
        } else if (window == QLatin1String("user master")) {
            frmUserEntry dlg(Globals::cnSecurity, 1);
            setBox(&dlg, "txtPass", password);
            setBox(&dlg, "txtConfirmPass", password);
            Prompts p;
            p.expect(QStringLiteral("User Entry Saved."));
            QVERIFY(dlg.SaveUser());
        } else {
            QWidget* w = main().openWindow(QStringLiteral("frmChangePwd"));
            QVERIFY(w);
            setBox(w, "txtOldPass", su ? QStringLiteral("admin") : QStringLiteral("ravi123"));
            setBox(w, "txtNewPass", password);
            setBox(w, "txtConPass", password);
            Prompts p;
            p.expect(QStringLiteral("Your password has been changed."));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSave")), Qt::LeftButton);
            settle();
        }

        // Any box is answered with OK, because an attempt may end in the welcome or in the
        // refusal. After a refusal the window is closed, so the next attempt starts with a new
        // one; after a success it is already gone and must not be touched.
        auto tryLogin = [this, &user](const QString& typed) {
            auto* w = qobject_cast<frmLoginPur*>(main().openWindow(QStringLiteral("frmLoginPur")));
            Prompts p;
            p.answerAll(mb::OK);
            const bool ok = w && login(w, user, typed);
            if (w && !ok) w->close();
            settle();
            return ok;
        };
        QVERIFY2(tryLogin(password), "the password as set");
        // Left out for "abc", where the trimmed text is the password itself and the login would
        // rightly succeed.
        if (password.trimmed() != password) QVERIFY2(!tryLogin(password.trimmed()), "the password trimmed");
        QVERIFY2(!tryLogin(QString()), "no password");
    }

    void companyInformationEditsTheCurrentCompany() {
        QVERIFY(selectSample());
        loginAs(QStringLiteral("su"), QStringLiteral("admin"));
        auto* w = qobject_cast<frmCompInfo*>(main().openWindow(QStringLiteral("frmCompInfo")));
        QVERIFY(w);
        // With a company selected the window edits that company; without one it makes the first,
        // as startWithoutCompanies() uses it.
        QVERIFY(!w->createsCompany());
        QCOMPARE(w->boxText(QStringLiteral("txtcity")), QStringLiteral("Nashik"));
        auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdsave"));
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("txtname"));
        name->clear();
        // A company must have a name, so Save is off while the box is empty and comes back with
        // the first character typed.
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(name, QStringLiteral("S"));
        QVERIFY(save->isEnabled());
        // The apostrophe and, below, the line break in the address have to come back from the
        // database exactly as entered.
        name->setText(QStringLiteral("Sahyadri's New Name"));
        w->setBoxText(QStringLiteral("txtaddr"), QStringLiteral("Line one\nline two"));
        {
            Prompts p;
            p.expect(QStringLiteral("Record Saved"));
            QVERIFY(w->cmdsave_Click());
        }
        QCOMPARE(
            Globals::cnSysDb2.scalar(QStringLiteral("SELECT NewName FROM NewMst WHERE NewId = 1")).toString(),
            QStringLiteral("Sahyadri's New Name"));
        QCOMPARE(
            Globals::cnSysDb2.scalar(QStringLiteral("SELECT NewAdd1 FROM NewMst WHERE NewId = 1")).toString(),
            QStringLiteral("Line one\nline two"));
        // The status bar and the letterhead wait for the next selection.
        QCOMPARE(main().panelText(1), QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD."));
        QCOMPARE(Globals::strCompName, QStringLiteral("SAHYADRI PRECISION ENGINEERING PVT. LTD."));
    }

    void firstCompanyIsCreatedAndWorks() {
        // Goes on from an installation without companies to a purchase order window, to show that
        // the files made for the new company are complete enough to be worked with.
        auto* w = startWithoutCompanies();
        QVERIFY(w);
        QVERIFY(w->createsCompany());
        w->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("Godavari Tools"));
        w->setBoxText(QStringLiteral("txtcity"), QStringLiteral("Pune"));
        // The date is any day in the accounting year and not its start. 10 February 2027 lies in
        // the year that began on 1 April 2026, so the period is 1 April 2026 to 31 March 2027 and
        // the year file is Y1_2026.mdb.
        w->findChild<QDateEdit*>(QStringLiteral("DTPicker1"))->setDate(QDate(2027, 2, 10));
        // Takes the place of the dialog that asks for the super user's password; the tests further
        // down go through the real one.
        w->askSuperUserPassword = [] { return std::optional<QString>(QStringLiteral("boss")); };
        {
            Prompts p;
            p.expect(QStringLiteral("Record Saved"));
            QVERIFY(w->cmdsave_Click());
        }
        settle();
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(Globals::intOldId, 1);
        QCOMPARE(Globals::dtYearFrDt, QDate(2026, 4, 1));
        QCOMPARE(Globals::dtYearToDt, QDate(2027, 3, 31));
        QCOMPARE(main().panelText(1), QStringLiteral("Godavari Tools"));
        QCOMPARE(Globals::strCompCity, QStringLiteral("Pune"));
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("Y1_2026.mdb"))));
        QCOMPARE(Globals::cnMaster.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = 29"))
                     .toString(),
                 QStringLiteral("TDS"));
        // The password given has to be stored: an installation that still accepted an empty one
        // would let anybody in as the super user.
        QVERIFY(!company::Passwords::verify(
            Globals::cnSysDb2.scalar(QStringLiteral("SELECT usPass FROM VLCompSettings")).toString(),
            QString()));

        auto* login = qobject_cast<frmLoginPur*>(main().findWindow(QStringLiteral("frmLoginPur")));
        QVERIFY(login);
        {
            Prompts p;
            p.expect(QStringLiteral("Welcome su"));
            // The member function is called through this because the local variable of the same
            // name hides it.
            QVERIFY(this->login(login, QStringLiteral("su"), QStringLiteral("boss")));
        }
        QAction* po = main().menuAction(QStringLiteral("mnuPurOrd1"));
        QVERIFY(po->isEnabled());
        // The order item opens frmPOKMV for this company. The window is one of the dummies
        // registered in initTestCase().
        po->trigger();
        QVERIFY(main().findWindow(QStringLiteral("frmPOKMV")));

        // A second company is not made this way.
        Globals::intNewId = 0;
        // With the id set to 0 the window would again make a first company, so the refusal has to
        // come from the company list itself. The id is put back afterwards.
        frmCompInfo again;
        again.findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("Other"));
        Prompts p;
        p.expect(QStringLiteral("A company already exists."));
        QVERIFY(!again.cmdsave_Click());
        Globals::intNewId = 1;
    }

    // The first company's accounting period by a clerk's keys: month 13
    // refused with the figure kept and the month selected, Alt+S refused the
    // same way with nothing made, the month typed again, Alt+S: the company's
    // year is the one of the date shown.
    void firstCompanyPeriodTypedAgainAfterARefusal() {
        auto* w = startWithoutCompanies();
        QVERIFY(w);
        QVERIFY(w->createsCompany());
        w->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("Godavari Tools"));
        w->askSuperUserPassword = [] { return std::optional<QString>(QStringLiteral("boss")); };
        auto* period = w->findChild<ui::DatePicker*>(QStringLiteral("DTPicker1"));
        QVERIFY(period && period->isEnabled());
        // Day first: the box shows 10/02/2027. One press of Right moves from the day to the month,
        // where 13 is then typed.
        period->setDate(QDate(2027, 2, 10));
        QVERIFY(testsupport::showActive(w));
        period->setFocus(Qt::TabFocusReason);
        testsupport::settle();
        Prompts prompts;
        // Every box is answered with OK, and the checks look at which boxes came and how many
        // there were.
        prompts.answerAll(ui::mb::OK);
        // What has to hold after each refusal: exactly one box, the focus back in the date, the
        // wrong figure kept and its month selected, and no company or file made. The argument only
        // tells the two uses apart in the report.
        const auto refused = [&](const char* after) {
            QVERIFY2(prompts.count() == 1 &&
                         prompts.lastText() ==
                             QStringLiteral("\"10/13/2027\" is not a date: there is no month 13."),
                     qPrintable(QLatin1String(after) + QStringLiteral(": ") + prompts.lastText()));
            QCOMPARE(testsupport::focusName(), QStringLiteral("DTPicker1"));
            QCOMPARE(period->findChild<QLineEdit*>()->text(), QStringLiteral("10/13/2027"));
            QCOMPARE(period->findChild<QLineEdit*>()->selectedText(), QStringLiteral("13"));
            QCOMPARE(Globals::intNewId, 0);
            QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("M1.sdb"))));
        };
        testsupport::press(Qt::Key_Right);
        testsupport::type(QStringLiteral("13"));
        testsupport::press(Qt::Key_Return);
        testsupport::settle();
        refused("Enter");
        // Cleared between the steps, since the check above wants exactly one box for each attempt.
        prompts.clear();
        testsupport::press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        testsupport::settle();
        refused("Alt+S");
        prompts.clear();
        // The typed digits replace the selected 13, so no key is needed to go back to it. The date
        // is now 10 May 2027, which belongs to the year from April 2027; the earlier 10 February
        // would have given the year from April 2026, so the dates below show which one was used.
        testsupport::type(QStringLiteral("05"));
        QCOMPARE(period->findChild<QLineEdit*>()->text(), QStringLiteral("10/05/2027"));
        testsupport::press(Qt::Key_S, Qt::AltModifier);
        QVERIFY(testsupport::waitForAnimatedClicks());
        testsupport::settle();
        QVERIFY2(prompts.lastText().contains(QStringLiteral("Record Saved")), qPrintable(prompts.lastText()));
        QCOMPARE(Globals::intNewId, 1);
        QCOMPARE(Globals::dtYearFrDt, QDate(2027, 4, 1));
        QCOMPARE(Globals::dtYearToDt, QDate(2028, 3, 31));
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("Y1_2027.mdb"))));
    }

    // The first company's super user password, given in its box as typed
    // (blanks included), is the one the login takes, and not the text trimmed.
    void firstCompanyKeepsTheSuperUserPasswordAsTyped_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("blank after") << QStringLiteral("boss ");
        QTest::newRow("blank before") << QStringLiteral(" boss");
        QTest::newRow("blanks around and inside") << QStringLiteral("  bo ss  ");
    }
    void firstCompanyKeepsTheSuperUserPasswordAsTyped() {
        QFETCH(QString, password);
        auto* w = startWithoutCompanies();
        QVERIFY(w);
        w->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("Godavari Tools"));
        bool asked = false;
        // Here the real dialog is filled in, by keys and not by setText(), so that anything the
        // boxes do to typed blanks would show. Enter in the second box accepts it.
        testsupport::onNextModal([&](QWidget* dlg) {
            asked = true;
            auto* pass = dlg->findChild<QLineEdit*>(QStringLiteral("txtSuPass"));
            auto* confirm = dlg->findChild<QLineEdit*>(QStringLiteral("txtSuConfirm"));
            QVERIFY(pass && confirm);
            QTest::keyClicks(pass, password);
            QTest::keyClicks(confirm, password);
            QTest::keyClick(confirm, Qt::Key_Return);
        });
        {
            Prompts p;
            p.expect(QStringLiteral("Record Saved"));
            QVERIFY(w->cmdsave_Click());
        }
        settle();
        // Shows that the dialog did come up. Without it the test would be checking a password that
        // was never asked for.
        QVERIFY(asked);
        auto tryLogin = [this](const QString& typed) {
            auto* login = qobject_cast<frmLoginPur*>(main().openWindow(QStringLiteral("frmLoginPur")));
            Prompts p;
            p.answerAll(mb::OK);
            const bool ok = login && this->login(login, QStringLiteral("su"), typed);
            if (login && !ok) login->close();
            settle();
            return ok;
        };
        // The failing attempt is made first. Since tryLogin() closes the window after a refusal,
        // the second attempt begins with empty boxes.
        QVERIFY2(!tryLogin(password.trimmed()), "the password trimmed");
        QVERIFY2(tryLogin(password), "the password as typed");
    }

    // The first company's super user password box left by Esc or by Cancel
    // (Tab to it and Space): no company is made, the window keeps what was
    // typed, and Save can be pressed again.
    void firstCompanySuperUserPasswordCanBeLeft_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
    }
    void firstCompanySuperUserPasswordCanBeLeft() {
        QFETCH(QString, leave);
        auto* w = startWithoutCompanies();
        QVERIFY(w);
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("txtname"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Godavari Tools"));
        QString keysWent;
        bool closed = false;
        // Runs while Save is waiting for the dialog. It types part of a password first, so that
        // leaving the dialog has something to throw away.
        testsupport::onNextModal([&](QWidget* dlg) {
            const bool keysIn =
                QTest::qWaitFor([dlg] { return dlg->isAncestorOf(QApplication::focusWidget()); }, 3000);
            // Keeps the name of the dialog if it had the focus, and otherwise whatever did have
            // it, so the check at the end says where the keys went.
            keysWent = keysIn ? dlg->objectName() : testsupport::focusName();
            QWidget* f = keysIn ? QApplication::focusWidget() : dlg;
            QTest::keyClicks(f, QStringLiteral("boss"));
            if (leave == QLatin1String("Esc")) {
                QTest::keyClick(f, Qt::Key_Escape);
            } else {
                auto* box = dlg->findChild<QDialogButtonBox*>();
                QPushButton* cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
                // Bounded at ten steps, so that a dialog in which Tab never reaches Cancel ends in
                // a failed check and not in an endless loop.
                for (int i = 0; cancel && i < 10 && QApplication::focusWidget() != cancel; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (cancel && QApplication::focusWidget() == cancel) QTest::keyClick(cancel, Qt::Key_Space);
            }
            closed = !dlg->isVisible();
            // If the key did not close the dialog, it is closed here; the test would otherwise
            // hang inside the Save it started.
            if (!closed) static_cast<QDialog*>(dlg)->reject();
        });
        {
            Prompts p;
            p.expect(QStringLiteral("The company was not created"));
            auto* save = w->findChild<QPushButton*>(QStringLiteral("cmdsave"));
            save->setFocus();
            QTest::keyClick(save, Qt::Key_Space);
            // Waited for, because the message about the company not being created comes only after
            // the dialog has closed.
            QTRY_VERIFY(p.allConsumed());
        }
        settle();
        QCOMPARE(keysWent, QStringLiteral("dlgSuperUserPass"));
        QVERIFY(closed);
        // Read through a connection of its own, so the test sees what is in the file. Neither a
        // company nor the password typed before leaving may be there.
        db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
        QCOMPARE(sys.scalar(QStringLiteral("SELECT count(*) FROM NewMst")).toInt(), 0);
        QCOMPARE(sys.scalar(QStringLiteral("SELECT usPass FROM VLCompSettings")).toString(), QString());
        QCOMPARE(name->text(), QStringLiteral("Godavari Tools"));
        QVERIFY(w->isVisible());
    }

    void secondPickerReturnsTheChoice() {
        QVERIFY(selectSample());
        // Takes account 29 away and gives the group the id 60 in place of 24. The pick then has to
        // find the group by its name, since its usual number is no longer in use.
        Globals::cnMaster.execute(QStringLiteral("DELETE FROM ActMst WHERE ActId = 29"));
        Globals::cnMaster.execute(QStringLiteral("UPDATE ActGrpMst SET ActGrpId = 60 WHERE ActGrpId = 24"));
        ProgramFolder* other = m_folder.get(); // the same files serve as "another installation"
        testsupport::onNextModal([](QWidget* w) {
            auto* dlg = qobject_cast<frmSelCompWIP*>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Select Company & Financial Year"));
            auto* tree = dlg->findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
            // The company node is tried first and refused, and the dialog has to stay open for the
            // second try with the year below it.
            tree->setCurrentItem(tree->topLevelItem(0));
            {
                Prompts p;
                p.expect(QStringLiteral("Please select year."));
                dlg->cmdOk_Click();
            }
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            dlg->cmdOk_Click();
        });
        const company::PickedYear pick =
            company::PickSecondCompany(other->path(), QStringLiteral("Select Company & Financial Year"));
        // The first child is the year from April 2025, so the pick is company 1 and year 1, while
        // the program itself stays on year 2. The choice is returned and also left in the two
        // globals for the second company.
        QCOMPARE(pick.newId, 1);
        QCOMPARE(pick.oldId, 1);
        QCOMPARE(Globals::intSelNewId, 1);
        QCOMPARE(Globals::intSelOldId, 1);
        // The current company's TDS account went into its own "DUTIES & TAXES" group.
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = 29")).toInt(),
            60);
        QCOMPARE(
            Globals::cnMaster.scalar(QStringLiteral("SELECT MStts FROM ActMst WHERE ActId = 29")).toInt(), 2);

        // Cancelling must give zeros and also clear the globals, which still hold the 1 and 1 of
        // the first pick. A caller that reads them afterwards would otherwise work with a choice
        // that was taken back.
        testsupport::onNextModal([](QWidget* w) {
            auto* dlg = qobject_cast<frmSelCompWIP*>(w);
            QVERIFY(dlg);
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        const company::PickedYear none =
            company::PickSecondCompany(other->path(), QStringLiteral("Select Company & Finacial Year"));
        QCOMPARE(none.newId, 0);
        QCOMPARE(none.oldId, 0);
        QCOMPARE(Globals::intSelNewId, 0);
        QCOMPARE(Globals::intSelOldId, 0);
    }

    void secondPickerNeedsASystemDatabase() {
        QVERIFY(selectSample());
        // An empty folder has no company list in it. The picker has to say so and return without a
        // choice, with no dialog for the test to answer.
        QTemporaryDir empty;
        Prompts p;
        p.expect(QStringLiteral("The companies of this folder cannot be read"));
        QCOMPARE(company::PickSecondCompany(empty.path(), QStringLiteral("Select Company")).newId, 0);
        QCOMPARE(Globals::intSelNewId, 0);
    }

    // A company list that is not the installed one is refused before the
    // picker lists anything of it, even where what it lists reads well.
    void secondPickerRefusesAListWithoutItsTables_data() {
        // In the first row the tables with the companies and years are untouched, so a picker that
        // read only those would list them without noticing anything.
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("super-user settings table gone")
            << QStringList{QStringLiteral("DROP TABLE VLCompSettings")};
        QTest::newRow("no table at all")
            << QStringList{QStringLiteral("DROP TABLE VLCompSettings"), QStringLiteral("DROP TABLE OldMst"),
                           QStringLiteral("DROP TABLE NewMst")};
    }
    void secondPickerRefusesAListWithoutItsTables() {
        QFETCH(QStringList, changes);
        // A copy in a folder of its own is changed, so the list the program itself works with
        // stays whole.
        QTemporaryDir other;
        const QString list = QDir(other.path()).filePath(QStringLiteral("VLSYSDB.MDB"));
        QVERIFY(QFile::copy(m_folder->file(QStringLiteral("VLSYSDB.MDB")), list));
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(list, Globals::dbKey(), changes, &failure),
                 qPrintable(failure));
        frmSelCompWIP dlg;
        Prompts p;
        p.expect(QStringLiteral("The companies of this folder cannot be read"));
        QVERIFY(!dlg.OpenConnection(other.path()));
        // Filling the tree after the failed opening must find nothing to read. This is what shows
        // that a caller who goes on regardless does not get a list of companies.
        dlg.PopCompTree();
        QCOMPARE(dlg.findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"))->topLevelItemCount(), 0);
    }

    // A save into the company list that a killed program left unfinished (its
    // journal beside the list) is undone when the picker opens the list: it
    // lists the companies as they were before that save, and the list is whole.
    void secondPickerUndoesASaveLeftUnfinished_data() {
        // The rows differ in what the unfinished save did: added rows, changed existing ones, or
        // deleted them all. In each the list has to come back as it was before.
        QTest::addColumn<QStringList>("save");
        QTest::newRow("a new company and its year") << QStringList{
            QStringLiteral("INSERT INTO NewMst (NewId, NewName) VALUES (9, 'Kaveri Castings')"),
            QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES "
                           "(9, 9, '2026-04-01', '2027-03-31', 'Y9_2026.mdb')")};
        QTest::newRow("companies renamed, with their addresses")
            << QStringList{QStringLiteral("UPDATE NewMst SET NewName = NewName || ' Renamed', NewAdd1 = '%1'")
                               .arg(QString(600, QLatin1Char('A')))};
        QTest::newRow("every company gone")
            << QStringList{QStringLiteral("DELETE FROM OldMst"), QStringLiteral("DELETE FROM NewMst")};
    }
    void secondPickerUndoesASaveLeftUnfinished() {
        QFETCH(QStringList, save);
        const QString list = m_folder->file(QStringLiteral("VLSYSDB.MDB"));
        QStringList before;
        {
            // The names are read before the save is left unfinished, through a connection that the
            // block closes again.
            db::Connection cn = open(QStringLiteral("VLSYSDB.MDB"));
            for (db::Recordset rs = cn.query(QStringLiteral("SELECT NewName FROM NewMst ORDER BY NewName"));
                 !rs.eof(); rs.next())
                before << rs[0].toString();
        }
        QVERIFY(!before.isEmpty());
        QVERIFY(testsupport::leaveMidSave(list, Globals::dbKey(), save));
        frmSelCompWIP dlg;
        {
            // No box is expected here: undoing an unfinished save is not something the clerk has
            // to be told or asked about.
            Prompts p;
            QVERIFY(dlg.OpenConnection(m_folder->path()));
            dlg.PopCompTree();
        }
        auto* tree = dlg.findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
        QStringList listed;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            listed << tree->topLevelItem(i)->text(0);
        // Both lists are sorted here by the same rule, because the order of the database and that
        // of the tree need not agree with each other.
        listed.sort();
        before.sort();
        QCOMPARE(listed, before);
        // SQLite deletes the journal once it has rolled the save back. A journal still there would
        // mean that the list was read without being restored.
        QVERIFY(!QFile::exists(list + QStringLiteral("-journal")));
        db::Connection cn = open(QStringLiteral("VLSYSDB.MDB"));
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    }
};

// The macro supplies main(), which creates the application object the windows need and runs the
// slots of the class. The class is declared in this source file, so its moc code has to be
// included here, after the declaration.
QTEST_MAIN(TestCompanyGui)
#include "tst_company_gui.moc"
