/*
 * Tests the start-up steps, the main window and the guard of the application object, on temporary
 * folders and small databases. Helpers write an ini file, a template list and templates; startIn
 * points the program's globals at the folder, and runFileSteps logs what each file step answered,
 * so that two runs can be compared line by line. Prompts takes the message boxes: a test names the
 * text it expects, acts, and then checks what was shown. Globals and WindowRegistry are shared by
 * the whole process, so tests that register windows clear the registry at their end.
 */
#include "EmblemIcon.h"
#include "FrameStyle.h"
#include "GuardedApplication.h"
#include "Keys.h"
#include "Prompts.h"
#include "company/frmSelAccPur.h"
#include "core/AppIcon.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "core/StartupWindow.h"
#include "core/VLFrmChk.h"
#include "core/WindowRegistry.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/BusyError.h"
#include "platform/db/ReadFailed.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <thread>

using testsupport::Prompts;

namespace {
// The helpers create their databases with this password and writeIni puts the same one into the
// ini file, so the configured password opens them unless a folder case replaces it.
const QString kPw = QStringLiteral("test-pw");

// QVERIFY in a helper returns from the helper only: the test is marked as failed, but its caller
// carries on.
void writeIni(const QString& folder) {
    QFile f(folder + QStringLiteral("/brevix.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Database]\nPassword=" + kPw.toUtf8() + "\n");
}

// An empty script gives a database without tables, which is enough where a test only needs the
// file to exist.
void makeDb(const QString& path, const QString& script) {
    db::Connection cn;
    cn.create(path, db::Key::fromPassword(kPw));
    if (!script.isEmpty()) cn.executeScript(script);
}

// One row of the Files table. The text pointers are not owned, so the strings behind them must
// live until makeTemplateFolder has run.
struct FileRow {
    int mdl;
    const char* type;
    // A QVariant so that a row can hold Null as well as "0" or "1".
    QVariant ext1;
    const char* from;
    const char* to;
};

// A program folder holding only a template list and its templates.
void makeTemplateFolder(const QString& folder, const QList<FileRow>& rows) {
    // Comes with every template folder, because startIn fails without a password to load.
    writeIni(folder);
    db::Connection cn;
    cn.create(folder + QStringLiteral("/Settings.mdb"), db::Key::fromPassword(kPw));
    cn.execute(
        QStringLiteral("CREATE TABLE Files (FilesId INTEGER PRIMARY KEY, MdlId INTEGER, FileType TEXT, "
                       "Ext1 TEXT, FrFile TEXT, ToFile TEXT)"));
    // FilesId counts up from 1 in the order of the rows given.
    int id = 0;
    for (const FileRow& r : rows)
        cn.execute(QStringLiteral("INSERT INTO Files VALUES (?, ?, ?, ?, ?, ?)"),
                   {++id, r.mdl, QString::fromLatin1(r.type), r.ext1, QString::fromLatin1(r.from),
                    QString::fromLatin1(r.to)});
}

// The order matters: the password is read from the ini file of the program folder, so the folder
// is set first, and writeIni must have run before. InitGlobals then sets paths such as
// Globals::strSysDbPath, which later steps use.
void startIn(const QString& folder) {
    Paths::setProgramFolder(folder);
    QVERIFY(Startup::LoadConfiguredPassword());
    Startup::InitGlobals();
}

// Program folders for the start-up's file steps.
enum class FolderCase {
    // Both templates exist, both rows are listed and the password fits.
    Complete,
    // The rows are there but belong to module 17, so the check for this program's module finds
    // none.
    NoTemplateRows,
    // The data-set file already exists, filled with bytes that are no database.
    DamagedDataSet,
    // The list names tSys.tpl, but the file is not made.
    MissingTemplate,
    // No row names the data-set file, so the template check passes without creating it and the
    // later open fails.
    DataSetMissing,
    // The files keep the password they were made with; only the ini file gets another one.
    WrongPassword,
    // As above, with a 0-byte database file in the folder as well.
    WrongPasswordBesideEmptyFile
};

void makeStartupFolder(const QString& f, FolderCase c) {
    // Module 16, type "1" and Ext1 "0" together mark a row to be copied;
    // templateCheckCopiesMissingFilesOnce tries each of them with another value.
    QList<FileRow> rows{{16, "1", QStringLiteral("0"), "tSys.tpl", "VLSYSDB.MDB"}};
    if (c != FolderCase::DataSetMissing)
        rows.append({16, "1", QStringLiteral("0"), "tDat.tpl", "VLDATSet1.mdb"});
    if (c == FolderCase::NoTemplateRows)
        for (FileRow& r : rows)
            r.mdl = 17;
    makeTemplateFolder(f, rows);
    // The tables start-up checks in each file.
    if (c != FolderCase::MissingTemplate)
        makeDb(f + QStringLiteral("/tSys.tpl"), datafiles::schemaSql(datafiles::FileKind::System));
    // Made in every case, even when no row names it: a template without a row is simply not
    // copied.
    makeDb(f + QStringLiteral("/tDat.tpl"), datafiles::schemaSql(datafiles::FileKind::DataSettings));
    if (c == FolderCase::WrongPasswordBesideEmptyFile) {
        // A 0-byte file opens with any key: it tells nothing of the password.
        QFile empty(f + QStringLiteral("/Y1_2026.mdb"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // Done after the databases were made with kPw, and opening WriteOnly empties the ini file
    // first, so the new password replaces the old one.
    if (c == FolderCase::WrongPassword || c == FolderCase::WrongPasswordBesideEmptyFile) {
        QFile ini(f + QStringLiteral("/brevix.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\nPassword=not-the-files-one\n");
    }
    // The template check leaves a target that exists alone, so this file is not replaced by the
    // sound template and reaches the open step as it is.
    if (c == FolderCase::DamagedDataSet) {
        QFile bad(f + QStringLiteral("/VLDATSet1.mdb"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }
}

// The file steps of the main window's load, in its order, until one fails:
// what each step answered and every box shown (the folder written as <folder>).
QStringList runFileSteps(const QString& folder) {
    // The log is the whole result: a box gives one line, and so does each step's answer. Tests
    // compare logs or count their lines.
    QStringList log;
    Prompts prompts;
    prompts.answerAll(ui::mb::OK);
    // Moves the boxes shown so far into the log and forgets them, so each is logged once, ahead of
    // the answer of the step that raised it. The folder's path is replaced because two runs use
    // different temporary folders and their logs must still be equal.
    auto boxes = [&] {
        for (const ui::Prompt& p : prompts.shown())
            log << QStringLiteral("box %1 [%2] %3")
                       .arg(p.title)
                       .arg(p.flags)
                       .arg(QString(p.text).replace(folder, QStringLiteral("<folder>")));
        prompts.clear();
    };
    const bool checked = Startup::ChkSettings();
    boxes();
    log << QStringLiteral("template check %1").arg(checked);
    if (!checked) return log;
    // The files are opened in the main window's own order, and the first failure ends the run, so
    // a log never holds a step after a failed one.
    for (const QString& name : MDIPur::startupFiles()) {
        db::Connection cn;
        // A new connection for each file, so the table count and path logged below belong to this
        // file alone.
        const bool opened = Startup::OpenProgramDb(cn, name);
        boxes();
        // An open connection must be usable and on the folder's file.
        if (opened)
            log << QStringLiteral("open %1: %2 tables, in folder %3")
                       .arg(name)
                       .arg(cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt())
                       .arg(QFileInfo(cn.path()).absolutePath() == folder);
        else
            log << QStringLiteral("open %1 failed").arg(name);
        if (!opened) break;
    }
    return log;
}

// An entry window whose handlers fail the way a slip in a window's code would.
class FailingEntry : public QWidget {
public:
    // Holds one box with text that must survive, one box whose key handler throws, and one button
    // whose slot throws.
    FailingEntry() {
        setWindowTitle(QStringLiteral("Purchase Order"));
        auto* lay = new QVBoxLayout(this);
        txtRemarks = new QLineEdit(QStringLiteral("unsaved remark"), this);
        txtKeys = new QLineEdit(this);
        // Only txtKeys is filtered, so the events of the other controls never come to eventFilter.
        txtKeys->installEventFilter(this);
        cmdSave = new QPushButton(QStringLiteral("&Save"), this);
        lay->addWidget(txtRemarks);
        lay->addWidget(txtKeys);
        lay->addWidget(cmdSave);
        // Leaves the slot as a std::exception, whose text "Overflow" the guard's box has to
        // repeat.
        connect(cmdSave, &QPushButton::clicked, this, [] { throw std::overflow_error("Overflow"); });
    }
    QLineEdit* txtRemarks;
    QLineEdit* txtKeys;
    QPushButton* cmdSave;

protected:
    // F3 throws an int, which a handler for std::exception does not catch. Other keys pass
    // through, so the tests can still type into the box afterwards.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) throw 42;
        return false;
    }
};
} // namespace

class TestApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The guard at the event loop: an exception that leaves a handler is
    // shown, and the window with its entries stays.
    void escapedExceptionIsShownAndWindowStays_data() {
        // 0 is the click, 1 the F3 key, 2 a timer with a database error, 3 a timer with a busy
        // file.
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("shown");
        // Whether the box carries the Critical icon: a busy file is told without it, the other
        // failures with it.
        QTest::addColumn<bool>("critical");
        QTest::newRow("slot of a click") << 0 << "Overflow" << true;
        QTest::newRow("key handler, not a std::exception") << 1 << "Unknown error" << true;
        QTest::newRow("timer slot, database error")
            << 2 << "The program met a fault while working on the company's files" << true;
        // A busy file is said as busy with its wait, not in the database's words.
        QTest::newRow("timer slot, busy file") << 3 << "stayed busy for 15.0 seconds" << false;
    }
    void escapedExceptionIsShownAndWindowStays() {
        QFETCH(int, way);
        QFETCH(QString, shown);
        QFETCH(bool, critical);
        // The rest of the test makes sense only under the guarded application that main creates,
        // so this is checked first.
        QVERIFY(qobject_cast<app::GuardedApplication*>(QCoreApplication::instance()));
        QMdiArea frame;
        auto* entry = new FailingEntry;
        QMdiSubWindow* sub = frame.addSubWindow(entry);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        Prompts prompts;
        // Named before anything throws, because the click and the key reach their handlers at
        // once, inside the calls below.
        prompts.expect(shown);
        switch (way) {
        case 0:
            QTest::mouseClick(entry->cmdSave, Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(entry->txtKeys, Qt::Key_F3);
            break;
        case 2:
            // Thrown from the event loop, with no input event behind it. The box must name the
            // window all the same.
            QTimer::singleShot(0, entry,
                               [] { throw db::DbError(1, QStringLiteral("no such table: SPOrd")); });
            break;
        default:
            QTimer::singleShot(0, entry, [] {
                // The last argument is the wait in milliseconds: 15000 is what the box tells as
                // "15.0 seconds".
                throw db::BusyError(5, QStringLiteral("database is locked"), QStringLiteral("SELECT 1"),
                                    15000);
            });
            break;
        }
        // The timer cases throw only when events are processed, so this has to wait and let the
        // loop run.
        QTRY_VERIFY(prompts.allConsumed());
        const ui::Prompt& box = prompts.shown().first();
        // Each way of failing must name the window by its title and say that it stays open.
        QVERIFY2(box.text.contains(QStringLiteral("\"Purchase Order\"")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("stays open")));
        QCOMPARE(bool(box.flags & ui::mb::Critical), critical);
        // "database is locked" is the error's own text in the busy case; it must not reach the
        // clerk.
        QVERIFY2(!box.text.contains(QLatin1String("locked")), qPrintable(box.text));

        QVERIFY(sub->isVisible());
        QCOMPARE(frame.subWindowList().size(), 1);
        QCOMPARE(entry->txtRemarks->text(), QStringLiteral("unsaved remark"));
        // The program goes on taking input.
        QTest::keyClicks(entry->txtKeys, QStringLiteral("ok"));
        QCOMPARE(entry->txtKeys->text(), QStringLiteral("ok"));
        // Still the one box: the typing after the failure raised no other.
        QCOMPARE(prompts.count(), 1);
    }

    // A read that failed has said so in its own box: the guard ends the
    // action without another, and the window with its entries stays.
    void failedReadEndsTheActionSilently() {
        QMdiArea frame;
        auto* entry = new FailingEntry;
        QMdiSubWindow* sub = frame.addSubWindow(entry);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Takes away the slot that throws the overflow error, so that the click throws ReadFailed
        // and nothing else.
        disconnect(entry->cmdSave, nullptr, nullptr, nullptr);
        connect(entry->cmdSave, &QPushButton::clicked, entry, [] { throw db::ReadFailed(); });

        // No box is expected; one that appeared would raise the count checked below.
        Prompts prompts;
        QTest::mouseClick(entry->cmdSave, Qt::LeftButton);
        bool timerRan = false;
        QTimer::singleShot(0, entry, [&timerRan] {
            // Set before the throw, since nothing after the throw runs. It proves that the timer's
            // slot was really reached.
            timerRan = true;
            throw db::ReadFailed();
        });
        QTRY_VERIFY(timerRan);
        // Gives a box that came late the chance to appear before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(prompts.count(), 0);
        QVERIFY(sub->isVisible());
        QCOMPARE(entry->txtRemarks->text(), QStringLiteral("unsaved remark"));
        QTest::keyClicks(entry->txtKeys, QStringLiteral("ok"));
        QCOMPARE(entry->txtKeys->text(), QStringLiteral("ok"));
    }

    void templateCheckCopiesMissingFilesOnce() {
        QTemporaryDir dir;
        const QString f = dir.path();
        // The first two rows qualify. The other four differ from them in one column each: Ext1
        // "1", Ext1 Null, module 17 and type "2".
        makeTemplateFolder(f, {{16, "1", QStringLiteral("0"), "tSys.tpl", "VLSYSDB.MDB"},
                               {16, "1", QStringLiteral("0"), "tWork.tpl", "DataWork.mdb"},
                               {16, "1", QStringLiteral("1"), "tSys.tpl", "NotCopied.mdb"},
                               {16, "1", QVariant(), "tSys.tpl", "AlsoNot.mdb"},
                               {17, "1", QStringLiteral("0"), "tSys.tpl", "OtherModule.mdb"},
                               {16, "2", QStringLiteral("0"), "tSys.tpl", "OtherType.mdb"}});
        // A template is checked as the file it gives before it is copied.
        makeDb(f + QStringLiteral("/tSys.tpl"), datafiles::schemaSql(datafiles::FileKind::System));
        makeDb(f + QStringLiteral("/tWork.tpl"), datafiles::schemaSql(datafiles::FileKind::Work));
        startIn(f);
        Prompts prompts;
        QVERIFY(Startup::ChkSettings());
        QVERIFY(QFile::exists(f + QStringLiteral("/VLSYSDB.MDB")));
        QVERIFY(QFile::exists(f + QStringLiteral("/DataWork.mdb")));
        for (const char* n : {"NotCopied.mdb", "AlsoNot.mdb", "OtherModule.mdb", "OtherType.mdb"})
            QVERIFY2(!QFile::exists(f + QLatin1Char('/') + QLatin1String(n)), n);

        // An existing target is never overwritten, even when it differs.
        {
            // In a block of its own, so that this connection is gone before the next check looks
            // at the file.
            db::Connection cn;
            cn.open(f + QStringLiteral("/VLSYSDB.MDB"), db::Key::fromPassword(kPw));
            // Marks the copied file. A second copy of the template would bring back a table
            // without this row, and the value 5 read below would be missing.
            cn.execute(QStringLiteral("INSERT INTO NewMst (NewId) VALUES (5)"));
        }
        QVERIFY(Startup::ChkSettings());
        db::Connection cn;
        cn.open(f + QStringLiteral("/VLSYSDB.MDB"), db::Key::fromPassword(kPw));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT NewId FROM NewMst")).toInt(), 5);
        QCOMPARE(prompts.count(), 0);
    }

    // The work file's scratch tables follow its template; any other file is kept.
    void templateCheckRenewsAStaleWorkFile() {
        QTemporaryDir dir;
        const QString f = dir.path();
        makeTemplateFolder(f, {{16, "1", QStringLiteral("0"), "tWork.tpl", "DataWork.mdb"}});
        // The template's table has X and Y, while the work file made next has X only and holds one
        // row. That difference in columns is what makes the work file stale.
        makeDb(f + QStringLiteral("/tWork.tpl"),
               QStringLiteral("CREATE TABLE TrnTmp (X INTEGER, Y INTEGER);"));
        makeDb(f + QStringLiteral("/DataWork.mdb"), QStringLiteral("CREATE TABLE TrnTmp (X INTEGER);"
                                                                   "INSERT INTO TrnTmp VALUES (7);"));
        startIn(f);
        Prompts prompts;
        QVERIFY(Startup::ChkSettings());
        {
            db::Connection cn;
            cn.open(f + QStringLiteral("/DataWork.mdb"), db::Key::fromPassword(kPw));
            // Works only if the renewed table has the column Y. The count of 1 then shows that the
            // old row with 7 went with the old table; had it stayed, there would be 2.
            cn.execute(QStringLiteral("INSERT INTO TrnTmp (X, Y) VALUES (1, 2)"));
            QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM TrnTmp")).toInt(), 1);
            // Empties the table, so that the single row written next is the one the last query
            // reads.
            cn.execute(QStringLiteral("DELETE FROM TrnTmp"));
        }
        // A current work file is left as it is, rows and all.
        {
            db::Connection cn;
            cn.open(f + QStringLiteral("/DataWork.mdb"), db::Key::fromPassword(kPw));
            cn.execute(QStringLiteral("INSERT INTO TrnTmp (X, Y) VALUES (3, 4)"));
        }
        // Template and work file now have the same columns, so the file must be kept; Y is still 4
        // afterwards.
        QVERIFY(Startup::ChkSettings());
        db::Connection cn;
        cn.open(f + QStringLiteral("/DataWork.mdb"), db::Key::fromPassword(kPw));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Y FROM TrnTmp")).toInt(), 4);
        QCOMPARE(prompts.count(), 0);
    }

    void templateCheckFailures_data() {
        QTest::addColumn<int>("mdl");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // A part of the box's text is enough, as in the rows below that give only a file name or a
        // few words.
        QTest::addColumn<QString>("message");
        // The row belongs to another module, so the list counts as empty although it is not.
        QTest::newRow("no rows for this module")
            << 17 << "tSys.tpl"
            << "VLSYSDB.MDB"
            << "Software has encountered a sever error of settings!\r\n"
               "Either you install the software once more or contact the vendor "
               "of software.";
        QTest::newRow("missing template") << 16 << "gone.tpl"
                                          << "VLSYSDB.MDB"
                                          << "\"gone.tpl\"";
        // The target leads out of the program folder. The check takes bare file names only, so the
        // row is refused for its path.
        QTest::newRow("target outside the folder") << 16 << "tSys.tpl"
                                                   << "../escape.mdb"
                                                   << "bare file names";
        // The same rule for the template side: an absolute path is no bare file name, whatever it
        // points to.
        QTest::newRow("template outside the folder") << 16 << "/etc/passwd"
                                                     << "x.mdb"
                                                     << "bare file names";
    }
    void templateCheckFailures() {
        QFETCH(int, mdl);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // FileRow keeps plain pointers. Without these named arrays the pointers would refer to
        // temporaries that end with their expression.
        const QByteArray fromB = from.toLatin1(), toB = to.toLatin1();
        makeTemplateFolder(dir.path(), {{mdl, "1", QStringLiteral("0"), fromB.constData(), toB.constData()}});
        // Made for every row, so the case "missing template" fails because it names another file
        // and not because the folder has no template at all.
        makeDb(dir.filePath(QStringLiteral("tSys.tpl")), {});
        startIn(dir.path());
        Prompts prompts;
        prompts.expect(message);
        QVERIFY(!Startup::ChkSettings());
        QVERIFY(prompts.allConsumed());
        // The mask keeps the icon part of the flags, so the buttons of the box do not matter here.
        QCOMPARE(prompts.shown().first().flags & 0x70, int(ui::mb::Critical));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escape.mdb"))));
    }

    // A brevix.ini whose password opens none of the files is said to be
    // wrong; a damaged file among files that open is named as such.
    void wrongPasswordIsToldApartFromADamagedFile_data() {
        QTest::addColumn<int>("folderCase");
        QTest::addColumn<QString>("message");
        // Text that must not turn up anywhere in the log, so that one cause is not told together
        // with the other.
        QTest::addColumn<QString>("notSaid");
        // The path reads <folder> because runFileSteps writes it that way. Settings.mdb is in the
        // folder and intact, so the message must not put the blame on it.
        QTest::newRow("wrong password")
            << int(FolderCase::WrongPassword)
            << QStringLiteral("The database password in brevix.ini does not open the files of the program "
                              "folder:\n<folder>")
            << QStringLiteral("Settings.mdb");
        // The 0-byte file must not make the password look right and turn the message into one
        // about damage.
        QTest::newRow("wrong password, a 0-byte file beside")
            << int(FolderCase::WrongPasswordBesideEmptyFile)
            << QStringLiteral("The database password in brevix.ini does not open the files of the program "
                              "folder:\n<folder>")
            << QStringLiteral("damaged");
        // The other files open with the password, so the fault lies with the one file and the
        // password must not be mentioned.
        QTest::newRow("damaged data-set file")
            << int(FolderCase::DamagedDataSet)
            << QStringLiteral(
                   "The database file \"VLDATSet1.mdb\" is damaged or is not a file of this program")
            << QStringLiteral("password in brevix.ini");
    }
    void wrongPasswordIsToldApartFromADamagedFile() {
        QFETCH(int, folderCase);
        QFETCH(QString, message);
        QFETCH(QString, notSaid);
        QTemporaryDir dir;
        // Before startIn, which loads the password from the ini file that this case may have
        // rewritten.
        makeStartupFolder(dir.path(), FolderCase(folderCase));
        startIn(dir.path());
        // One text for the whole run, so the message is found no matter which step raised it.
        const QString said = runFileSteps(dir.path()).join(QLatin1Char('\n'));
        QVERIFY2(said.contains(message), qPrintable(said));
        QVERIFY2(!said.contains(notSaid), qPrintable(said));
    }

    void missingSettingsFileEndsStartup() {
        QTemporaryDir dir;
        // The ini file alone: the password loads, and the check then has no template list to read.
        writeIni(dir.path());
        startIn(dir.path());
        Prompts prompts;
        prompts.expect(QStringLiteral("\"Settings.mdb\" is missing"));
        QVERIFY(!Startup::ChkSettings());
    }

    void loadCompInfoFillsLetterhead() {
        QTemporaryDir dir;
        writeIni(dir.path());
        startIn(dir.path());
        const QString p = dir.filePath(QStringLiteral("sys.db"));
        // The doubled quote is SQL's way of writing one apostrophe in the name. The second address
        // line is Null on purpose.
        makeDb(p, QStringLiteral(
                      "CREATE TABLE NewMst (NewId INTEGER, NewName TEXT, NewAdd1 TEXT, NewAdd2 TEXT, "
                      "NewCity TEXT, NewZip TEXT, NewState TEXT, NewPhone TEXT, EccNo TEXT, CSTNo TEXT, "
                      "SSTNo TEXT);"
                      "INSERT INTO NewMst VALUES (3, 'D''Souza Forge', 'Plot 4', NULL, 'Pune', '411018', "
                      "'Maharashtra', '020-2712', 'AAB', 'C1', 'S1');"));
        db::Connection cn;
        cn.open(p, db::Key::fromPassword(kPw));
        // Left over from an earlier company, as it were: loading has to empty this field and not
        // only fill those with a column.
        Globals::strCompExtra = QStringLiteral("stale");
        Startup::LoadCompInfo(3, cn);
        QCOMPARE(Globals::strCompName, QStringLiteral("D'Souza Forge"));
        QCOMPARE(Globals::strCompAdd2, QString()); // Null gives empty text
        QCOMPARE(Globals::strCompCity, QStringLiteral("Pune"));
        QCOMPARE(Globals::strCompExtra, QString());
        Prompts prompts;
        prompts.expect(QStringLiteral("Not found any company defined till now"));
        // There is no row with id 9. The clerk gets a box, and the letterhead loaded for id 3
        // stays in the globals.
        Startup::LoadCompInfo(9, cn);
        QCOMPARE(Globals::strCompName, QStringLiteral("D'Souza Forge")); // kept
        QCOMPARE(prompts.shown().first().title, QStringLiteral("First message"));
    }

    void toggleStatusFlagColoursTheStatusLabel() {
        QWidget w;
        auto* lbl = new QLabel(&w);
        // The label is found by this object name among the window's children.
        lbl->setObjectName(QStringLiteral("lblStts"));
        auto colour = [lbl] { return lbl->palette().color(QPalette::WindowText); };
        const QColor before = colour();
        // Compared with the colour read before, not with a fixed one, since the starting colour
        // comes from the palette.
        Startup::ToggleStatusFlag(&w, 3); // not one of the codes: nothing happens
        QCOMPARE(colour(), before);
        // The first call for a code turns its flag on, which is green; the next one turns it off,
        // which is red.
        Startup::ToggleStatusFlag(&w, 26);
        QCOMPARE(colour(), QColor(0, 255, 0));
        Startup::ToggleStatusFlag(&w, 26);
        QCOMPARE(colour(), QColor(255, 0, 0));
        Startup::ToggleStatusFlag(&w, 27); // each code keeps its own flag
        QCOMPARE(colour(), QColor(0, 255, 0));
        // Shows that the flags are separate. Code 26 went on, then off, and is now on again:
        // green. With a flag shared by both codes, the call for 27 would have turned it on and
        // this one would give red.
        Startup::ToggleStatusFlag(&w, 26);
        QCOMPARE(colour(), QColor(0, 255, 0));
        Startup::ToggleStatusFlag(nullptr, 1); // a window without the label is harmless
    }

    // The file steps done ahead on a worker thread end as they do on the GUI
    // thread: the same answers, the same boxes at the same steps, connections
    // that work.
    void preparedFileStepsMatchDirectOnes_data() {
        QTest::addColumn<int>("folderCase");
        // The number of log lines expected, boxes included.
        QTest::addColumn<int>("steps");
        // One line for the template check and one for each of three files opened, with no box.
        QTest::newRow("complete folder") << int(FolderCase::Complete) << 4;
        // The box and the failed check; no file is opened after that. The missing template and the
        // wrong password also end at 2.
        QTest::newRow("no template rows") << int(FolderCase::NoTemplateRows) << 2;
        // The check, two files opened, the box about the third, and its failed open: 5 lines.
        QTest::newRow("damaged data-set file") << int(FolderCase::DamagedDataSet) << 5;
        QTest::newRow("missing template") << int(FolderCase::MissingTemplate) << 2;
        QTest::newRow("data-set file missing") << int(FolderCase::DataSetMissing) << 5;
        QTest::newRow("wrong password in brevix.ini") << int(FolderCase::WrongPassword) << 2;
    }
    void preparedFileStepsMatchDirectOnes() {
        QFETCH(int, folderCase);
        QFETCH(int, steps);
        // Two folders of the same content, because a run copies files into its folder and a second
        // run there would not start from the same state.
        QTemporaryDir direct, prepared;
        makeStartupFolder(direct.path(), FolderCase(folderCase));
        makeStartupFolder(prepared.path(), FolderCase(folderCase));

        startIn(direct.path());
        const QStringList expected = runFileSteps(direct.path());
        // Without a fixed count, two logs that are wrong in the same way would still pass as
        // equal.
        QCOMPARE(expected.size(), steps);

        startIn(prepared.path());
        // Given the folder and the file list the steps will use. The steps below start without
        // waiting for the worker, so the outcome must not depend on how far it has come.
        std::jthread worker = Startup::PrepareInBackground(prepared.path(), MDIPur::startupFiles());
        QVERIFY(worker.joinable());
        const QStringList got = runFileSteps(prepared.path());
        worker.join();
        QCOMPARE(got, expected);
        // Equal logs are not enough: the worker must also have left the same copied files behind
        // as the direct run, or left out the same ones.
        for (const char* copied : {"VLSYSDB.MDB", "VLDATSet1.mdb"})
            QCOMPARE(QFile::exists(prepared.filePath(QString::fromLatin1(copied))),
                     QFile::exists(direct.filePath(QString::fromLatin1(copied))));
        // Taken once: the next check works on the folder again.
        QCOMPARE(runFileSteps(prepared.path()), expected);
    }

    // A preparation made for another folder is not used.
    void preparationForAnotherFolderIsIgnored() {
        QTemporaryDir other, used;
        // The two cases end differently, with 4 log lines against 2, so the result shows which
        // folder was read.
        makeStartupFolder(other.path(), FolderCase::Complete);
        makeStartupFolder(used.path(), FolderCase::NoTemplateRows);
        std::jthread worker = Startup::PrepareInBackground(other.path(), MDIPur::startupFiles());
        // The program folder is set after the preparation was started for the other one, so the
        // two no longer agree.
        startIn(used.path());
        const QStringList got = runFileSteps(used.path());
        worker.join();
        QCOMPARE(got.size(), 2);
        QVERIFY2(got.first().contains(QStringLiteral("sever error of settings")), qPrintable(got.first()));
    }

    // The company check reads the system file named in the globals, through the
    // frame's open connection only when that is the same file.
    void companyTableCheckReadsTheSystemFile_data() {
        QTest::addColumn<int>("openOn"); // 0 closed, 1 the system file, 2 another file
        QTest::newRow("system file not open") << 0;
        QTest::newRow("system file open") << 1;
        QTest::newRow("another file open") << 2;
    }
    void companyTableCheckReadsTheSystemFile() {
        QFETCH(int, openOn);
        QTemporaryDir dir;
        writeIni(dir.path());
        startIn(dir.path());
        // The system file has the table but no company, while the other file made below has one.
        // An answer taken from the wrong file is therefore the opposite of the right one.
        makeDb(Globals::strSysDbPath, QStringLiteral("CREATE TABLE NewMst (NewId INTEGER);"));
        const QString other = dir.filePath(QStringLiteral("other.db"));
        makeDb(other, QStringLiteral("CREATE TABLE NewMst (NewId INTEGER); INSERT INTO NewMst VALUES (1);"));
        // Globals::cnSysDb is the connection the main window shares; with 0 it stays closed and
        // the check has to reach the file another way.
        if (openOn == 1) Globals::cnSysDb.open(Globals::strSysDbPath, db::Key::fromPassword(kPw));
        if (openOn == 2) Globals::cnSysDb.open(other, db::Key::fromPassword(kPw));
        QVERIFY(MDIPur::IsCompTableEmpty());
        {
            db::Connection cn;
            cn.open(Globals::strSysDbPath, db::Key::fromPassword(kPw));
            // Written through a connection of its own. The second answer changes only if the check
            // reads the file again and does not repeat its first result.
            cn.execute(QStringLiteral("INSERT INTO NewMst VALUES (3)"));
        }
        QVERIFY(!MDIPur::IsCompTableEmpty());
        // The connection is global, and the next row or test counts on finding it closed.
        Globals::cnSysDb.close();
    }

    // The company picker lists the companies of the system file named in the
    // globals, whatever file the frame's connection has open, and a missing
    // system file is reported rather than shown as an empty list.
    void companyPickerReadsTheSystemFile_data() {
        QTest::addColumn<int>("openOn"); // 0 closed, 1 the system file, 2 another file, 3 no system file
        QTest::newRow("system file not open") << 0;
        QTest::newRow("system file open") << 1;
        QTest::newRow("another file open") << 2;
        QTest::newRow("system file missing") << 3;
    }
    void companyPickerReadsTheSystemFile() {
        QFETCH(int, openOn);
        QTemporaryDir dir;
        writeIni(dir.path());
        startIn(dir.path());
        // The picker shows companies from NewMst and, below each, its years from OldMst, joined by
        // NewId.
        const QString schema =
            QStringLiteral("CREATE TABLE NewMst (NewId INTEGER, NewName TEXT);"
                           "CREATE TABLE OldMst (NewId INTEGER, OldId INTEGER, OldFrDt TEXT, "
                           "OldToDt TEXT);");
        // In case 3 the file is never made, so its path in the globals leads to nothing.
        if (openOn != 3)
            makeDb(Globals::strSysDbPath,
                   schema + QStringLiteral("INSERT INTO NewMst VALUES (1, 'Right Co');"
                                           "INSERT INTO OldMst VALUES (1, 7, '2024-04-01', '2025-03-31');"));
        const QString other = dir.filePath(QStringLiteral("other.db"));
        // A company of another name and id, without a year: if it appears in the tree, the wrong
        // file was read.
        makeDb(other, schema + QStringLiteral("INSERT INTO NewMst VALUES (2, 'Wrong Co');"));
        if (openOn == 1) Globals::cnSysDb.open(Globals::strSysDbPath, db::Key::fromPassword(kPw));
        if (openOn == 2) Globals::cnSysDb.open(other, db::Key::fromPassword(kPw));
        {
            Prompts prompts;
            // Has to stand before the picker is made, because the picker fills its list while it
            // is constructed.
            if (openOn == 3) prompts.expect(QStringLiteral("The company list cannot be read."));
            frmSelAccPur picker;
            auto* tree = picker.findChild<QTreeWidget*>(QStringLiteral("TvwNewOld"));
            QVERIFY(tree);
            if (openOn == 3) {
                QCOMPARE(tree->topLevelItemCount(), 0);
            } else {
                QCOMPARE(tree->topLevelItemCount(), 1);
                QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Right Co"));
                // The one year stored for this company.
                QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
            }
        }
        // The frame's connection is left as it was.
        QCOMPARE(Globals::cnSysDb.isOpen(), openOn == 1 || openOn == 2);
        // Being open is not enough: the picker must not have pointed the shared connection at the
        // system file.
        if (openOn == 2) QCOMPARE(Globals::cnSysDb.path(), other);
        Globals::cnSysDb.close();
    }

    // The frame's style reads some standard icons on first use; every standard
    // icon still shows what the plain style shows, at every size it offers.
    void frameStyleIconsMatchThePlainStyle_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("tool bar extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::newRow("minimize") << int(QStyle::SP_TitleBarMinButton);
        QTest::newRow("maximize") << int(QStyle::SP_TitleBarMaxButton);
        QTest::newRow("restore") << int(QStyle::SP_TitleBarNormalButton);
        QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
        // The other rows are icons read on first use; this one checks that an icon passed straight
        // through is unchanged too.
        QTest::newRow("message box, read at once") << int(QStyle::SP_MessageBoxCritical);
    }
    void frameStyleIconsMatchThePlainStyle() {
        QFETCH(int, which);
        const auto sp = QStyle::StandardPixmap(which);
        const QString key = QApplication::style()->name();
        // Two style objects made from the same key, one to compare with and one inside the frame's
        // style, so that any difference comes from the frame's style alone.
        std::unique_ptr<QStyle> plain(QStyleFactory::create(key));
        app::FrameStyle frame(QStyleFactory::create(key));
        QVERIFY(plain);
        const QIcon want = plain->standardIcon(sp);
        const QIcon got = frame.standardIcon(sp);
        // Null and sizes first: two icons without a picture would give equal empty images and pass
        // the loop below.
        QCOMPARE(got.isNull(), want.isNull());
        QCOMPARE(got.availableSizes(), want.availableSizes());
        for (const int size : {16, 24, 32})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
                QCOMPARE(got.pixmap(size, mode).toImage(), want.pixmap(size, mode).toImage());
        // A copy made before the first use reads the same icon.
        const QIcon early = frame.standardIcon(sp);
        const QIcon copy = early;
        QCOMPARE(copy.pixmap(16).toImage(), want.pixmap(16).toImage());
    }

    // The window icon drawn on demand shows what the icon with every size drawn shows.
    void emblemIconMatchesTheFullIcon() {
        const QIcon lazy = app::emblemIcon();
        const QIcon full = AppIcon::icon();
        QCOMPARE(lazy.availableSizes(), full.availableSizes());
        QVERIFY(!lazy.isNull());
        // Common icon sides together with odd ones such as 31 and 50, so that the size picked for
        // a request is compared and not only the drawing.
        for (int side : {8, 16, 20, 24, 31, 32, 40, 48, 50, 64, 100, 128, 200})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QSize size(side, side);
                // Comparing images with == says nothing about where they differ, so a failure
                // gives the side and mode, such as "31 mode 1" for side 31 and Disabled.
                const QByteArray where = QByteArray::number(side) + " mode " + QByteArray::number(int(mode));
                QCOMPARE(lazy.actualSize(size, mode), full.actualSize(size, mode));
                QVERIFY2(lazy.pixmap(size, mode).toImage() == full.pixmap(size, mode).toImage(),
                         where.constData());
            }
        // Not square, and painted rather than asked for.
        QCOMPARE(lazy.actualSize(QSize(40, 20)), full.actualSize(QSize(40, 20)));
        // A new QImage holds undefined pixels, so both are filled with white; otherwise the parts
        // the icon leaves out could differ by chance.
        QImage a(64, 40, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::white);
        b.fill(Qt::white);
        {
            // The painters live in this block so that both have ended before the images are
            // compared.
            QPainter pa(&a), pb(&b);
            lazy.paint(&pa, QRect(3, 2, 40, 30));
            full.paint(&pb, QRect(3, 2, 40, 30));
        }
        QVERIFY(a == b);
    }

    void menuTreeIsCompleteAndRightsItemsAreMarked() {
        MDIPur w;
        QCOMPARE(w.windowTitle(), QStringLiteral("BREVIX-ERP (Purchase) 2.1"));
        struct Item {
            const char* name;
            const char* caption;
            bool rights;
        };
        // In the order of menuActions(), submenus before their items. A new menu item needs its
        // row at the same place here, because names are compared by position.
        const Item items[] = {{"mnuMain0", "&Main  ", false},
                              {"mnuLogIn", "Log &In", false},
                              {"mnuLogOut", "Log &Out", false},
                              {"mnuChPWD1", "&Change Password", true},
                              {"mnuUsrMst1", "&User Master", true},
                              {"mnuUsrRights1", "User &Rights", true},
                              {"mnuSelComp", "&Select Company", false},
                              {"mnuExit", "E&xit", false},
                              {"mnuEnt0", "&Entries", false},
                              {"mnuQTNRec1", "&Quotation Received", true},
                              {"mnuPurOrd1", "Purchase &Order", true},
                              {"mnuPOSch1", "Purchase Order S&chedule", true},
                              {"mnuBuyReq1", "&Buying Requisition", true},
                              {"mnuPurBillPass1", "Purchase Bill Passing &Entry", true},
                              {"mnuPur1", "&Purchase Bill", true},
                              {"mnuRpt0", "&Reports", false},
                              {"mnuQTNRpt1", "&Quotation Reports", true},
                              {"mnuQTNPrty2", "Quotation &Party Wise", true},
                              {"mnuQTNPrd2", "Quotation P&roduct Wise", true},
                              {"mnuPORpts1", "Purchase &Order Reports", true},
                              {"mnuPODT2", "Purchase Order Report- &Date Wise", true},
                              {"mnuPOPrt2", "Purchase Order Report - &Party Wise", true},
                              {"mnuPOPrd2", "Purchase Order Report - P&roduct Wise", true},
                              {"mnuBRrpt1", "&Buying Requisition Report", true},
                              {"mnuBRDt2", "&Date Wise", true},
                              {"mnuBRPrty2", "&Party Wise", true},
                              {"mnuBRPrd2", "P&roduct Wise", true},
                              {"mnuPendRpt2", "&Pending Reports", true},
                              {"mnuPendSing1", "Pending Report - &Single document", true},
                              {"mnuExRpts2", "&Executed/Adjusted Reports", true},
                              {"mnuExecSing2", "Executed/Adjusted Report - Si&ngle doc", true},
                              {"mnuExRpts1", "E&xcise", true},
                              {"mnuCENVAT2", "&CENVAT Register", true},
                              {"mnuER12", "&ER - 1 Report", true},
                              {"mnuRG2", "&RG - 1 Report", true},
                              {"mnuSalRpts1", "Purchase &Reports", true},
                              {"mnuSalRptDt2", "Purchase Report - &Date Wise", true},
                              {"mnuSalRptPrt2", "Purchase Report - &Party Wise", true},
                              {"mnuSalRptPrd2", "Purchase Report - P&roduct Wise", true},
                              {"mnuSalRptSum2", "Purchase Report - &Summary", true},
                              {"mnuWind", "&Window", false},
                              {"mnuUtil0", "&Utilities", false},
                              {"mnuDocPrnFrmtDef1", "&Document Print Format Definition", true},
                              {"mnuMrgSet1", "Document Print &Margin Setting", true},
                              {"mnuImpDat1", "&Import Date", true},
                              {"mnuAbout", "A&bout", false},
                              {"mnuAbt", "&About", false}};
        // Checked first, since the loop below takes the actions by index and would otherwise run
        // past the end of a shorter list.
        QCOMPARE(w.menuActions().size(), int(std::size(items)));
        int i = 0;
        for (const Item& it : items) {
            QAction* a = w.menuActions().at(i++);
            QCOMPARE(a->objectName(), QString::fromLatin1(it.name));
            QCOMPARE(a->text(), QString::fromLatin1(it.caption));
            // The rights follow the name: in this table the names marked true end in 1 or 2, the
            // others in 0 or a letter.
            QCOMPARE(MDIPur::isRightsControlled(a->objectName()), it.rights);
        }
        QCOMPARE(w.menuAction(QStringLiteral("mnuLogIn"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(w.menuAction(QStringLiteral("mnuLogOut"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(w.menuAction(QStringLiteral("mnuExit"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // The rule holds for names outside the menu as well, and the x at the end counts in either
        // case.
        QVERIFY(MDIPur::isRightsControlled(QStringLiteral("cmdSaveX")));
        QVERIFY(MDIPur::isRightsControlled(QStringLiteral("cmdSavex")));
        QVERIFY(!MDIPur::isRightsControlled(QStringLiteral("mnuMain0")));
    }

    // Every menu, the menu bar and the window list included, reaches each of
    // its items by a letter of its own.
    void accessKeysAreUniquePerMenu() {
        // Registered and opened so that the window list has an entry whose access key is checked
        // too.
        WindowRegistry::add(QStringLiteral("frmTestChild"), WindowRegistry::Kind::Child, [] {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("Test Child"));
            return w;
        });
        MDIPur w;
        w.openWindow(QStringLiteral("frmTestChild"));
        // The null pointer stands for the menu bar, whose items come from the window and not from
        // a QMenu.
        QList<QMenu*> menus{nullptr}; // the menu bar first
        for (QAction* a : w.menuActions())
            if (a->menu()) menus << a->menu();
        // Makes sure the submenus were really found; with only the menu bar in the list, the loop
        // would prove little.
        QVERIFY(menus.size() > 10);
        for (QMenu* m : std::as_const(menus)) {
            if (m) Q_EMIT m->aboutToShow(); // the window list is built as it opens
            const QList<QAction*> items = m ? m->actions() : w.menuBar()->actions();
            QMap<QChar, QString> taken;
            for (QAction* a : items) {
                // Separators and hidden items cannot be reached by a key, so they neither need one
                // nor take one.
                if (a->isSeparator() || !a->isVisible()) continue;
                const QString text = a->text();
                // The letter after the first & is the key: "E&xit" gives X. An & at the very end
                // has no letter behind it and fails.
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                QVERIFY2(amp >= 0 && amp + 1 < text.size(),
                         qPrintable(text + QStringLiteral(": no access key")));
                // Keys ignore case, so &e and &E in the same menu have to count as a clash.
                const QChar key = text.at(amp + 1).toUpper();
                QVERIFY2(!taken.contains(key),
                         qPrintable(
                             QStringLiteral("%1 and %2 share %3").arg(taken.value(key), text, QString(key))));
                taken.insert(key, text);
            }
        }
        WindowRegistry::clear();
    }

    // The window list closes the active window (also Ctrl+F4) or every
    // window; a window that refuses its close stays, and so do those after it.
    void windowMenuCloses() {
        int made = 0;
        // QPointer turns null when its window is deleted, which is how the test sees that a close
        // went through.
        QList<QPointer<QWidget>> windows;
        for (const char* n : {"frmOne", "frmTwo", "frmThree"}) {
            const QString name = QString::fromLatin1(n);
            // The name is copied into the factory because it ends with this turn of the loop; made
            // is taken by reference to count the windows created.
            WindowRegistry::add(name, WindowRegistry::Kind::Child, [name, &made] {
                auto* w = new QWidget;
                w->setWindowTitle(name);
                ++made;
                return w;
            });
        }
        MDIPur w;
        w.resize(1000, 700);
        // The main window has to be active for the keys pressed below to reach it.
        QVERIFY(testsupport::showActive(&w));
        for (const char* n : {"frmOne", "frmTwo", "frmThree"})
            windows << w.openWindow(QString::fromLatin1(n));
        QCOMPARE(made, 3);
        QMdiSubWindow* active = w.mdiArea()->activeSubWindow();
        QVERIFY(active);
        // The window opened last is the active one, so it is the one that Ctrl+F4 has to close.
        QCOMPARE(active->widget(), windows[2].data());
        testsupport::press(Qt::Key_F4, Qt::ControlModifier);
        // The deletion follows the close through the event loop, hence the wait.
        QTRY_VERIFY(windows[2].isNull());
        QCOMPARE(w.openWindows().size(), 2);

        QMenu* list = w.findChild<QMenu*>(QStringLiteral("mnuWind_menu"));
        QVERIFY(list);
        // The window list is built when it is about to open, so its commands are looked up only
        // after this signal.
        Q_EMIT list->aboutToShow();
        QAction* closeAll = w.findChild<QAction*>(QStringLiteral("mnuWindCloseAll"));
        QVERIFY(closeAll && list->actions().contains(closeAll));
        QVERIFY(list->actions().contains(w.findChild<QAction*>(QStringLiteral("mnuWindClose"))));
        closeAll->trigger();
        QTRY_VERIFY(windows[0].isNull() && windows[1].isNull());
        QVERIFY(w.openWindows().isEmpty());
        WindowRegistry::clear();
    }

    void windowsOpenOnceAndUnknownOnesSayNotAvailable() {
        WindowRegistry::add(QStringLiteral("frmTestChild"), WindowRegistry::Kind::Child, [] {
            auto* w = new QWidget;
            w->setWindowTitle(QStringLiteral("Test Child"));
            return w;
        });
        MDIPur w;
        QWidget* a = w.openWindow(QStringLiteral("frmTestChild"));
        QVERIFY(a);
        // A second request for the same name gives back the window that is already there; the
        // count below confirms that no second one was added.
        QCOMPARE(w.openWindow(QStringLiteral("frmTestChild")), a);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        Prompts prompts;
        // A name missing from the registry ends with a box and a null pointer, so callers must be
        // ready for null.
        prompts.expect(QStringLiteral("not available yet"));
        QVERIFY(!w.openWindow(QStringLiteral("frmNoSuchWindow")));
        // A closed window stops counting at once, before it is deleted.
        a->close();
        // Checked without running the event loop, while the closed window may still be waiting for
        // its deletion.
        QVERIFY(w.openWindows().isEmpty());
        QVERIFY(w.openWindow(QStringLiteral("frmTestChild")) != nullptr);
        // A hidden window still counts; a close the window refuses keeps it.
        w.findWindow(QStringLiteral("frmTestChild"))->hide();
        QCOMPARE(w.openWindows().size(), 1);
        WindowRegistry::clear();
    }

    void frameDiesWithOpenWindows() {
        // One window of each kind is open when the main window goes. There is nothing to compare
        // afterwards: the test passes if the deletion ends normally.
        WindowRegistry::add(QStringLiteral("frmX"), WindowRegistry::Kind::Child, [] { return new QWidget; });
        WindowRegistry::add(QStringLiteral("frmY"), WindowRegistry::Kind::Separate,
                            [] { return new QWidget; });
        auto* w = new MDIPur;
        w->openWindow(QStringLiteral("frmX"));
        w->openWindow(QStringLiteral("frmY"));
        delete w; // must not touch its window list while its children go
        WindowRegistry::clear();
    }

    void openWindowCheckListsCaptionsInLoadOrder() {
        for (const char* n : {"frmOne", "frmTwo"}) {
            const QString name = QString::fromLatin1(n);
            WindowRegistry::add(name, WindowRegistry::Kind::Child, [name] {
                auto* w = new QWidget;
                // The captions differ from the registered names, so the test shows that the list
                // is made of captions.
                w->setWindowTitle(name == QLatin1String("frmOne") ? QStringLiteral("Purchase Order")
                                                                  : QStringLiteral("Pending Report"));
                return w;
            });
        }
        MDIPur w;
        {
            Prompts prompts;
            // The name given is the main window's own, which must not count as an open form. False
            // means that nothing is open.
            QVERIFY(!VLFrmChk::ChkOpenForms(QStringLiteral("MDIPur")));
            QVERIFY(!Globals::bFormsOpen);
            QCOMPARE(prompts.count(), 0);
        }
        w.openWindow(QStringLiteral("frmOne"));
        QWidget* two = w.openWindow(QStringLiteral("frmTwo"));
        two->hide(); // a hidden window still counts
        Prompts prompts;
        // The captions come in the order of opening, each ended by a carriage return, with one
        // more before the sentence that follows.
        prompts.expect(QStringLiteral("Purchase Order\rPending Report\r\rVelmora Detector has detected"));
        QVERIFY(VLFrmChk::ChkOpenForms(QStringLiteral("MDIPur")));
        QVERIFY(Globals::bFormsOpen);
        QCOMPARE(Globals::arrOpenForms,
                 QStringList({QStringLiteral("Purchase Order"), QStringLiteral("Pending Report")}));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Some forms are opened."));
        WindowRegistry::clear();
    }

    void logOutPaths() {
        MDIPur w;
        // Panel 1 shows the company and panel 2 its year. Their texts show below whether a log-out
        // really went through.
        w.setPanelText(1, QStringLiteral("Acme"));
        w.setPanelText(2, QStringLiteral("01-Apr-2026 - 31-Mar-2027"));
        Globals::intNewId = 1;
        Globals::intOldId = 2;
        {
            // With user 0 there is nobody to log out: the clerk is told so without being asked,
            // and the chosen company stays.
            Globals::intUserId = 0;
            Prompts prompts;
            prompts.expect(QStringLiteral("Nobody is logged in"));
            w.mnuLogOut_Click();
            QCOMPARE(Globals::intNewId, 1);
        }
        Globals::intUserId = 4;
        {
            Prompts prompts;
            prompts.expect(QStringLiteral("Are you sure you want to log out?"), ui::mb::No);
            w.mnuLogOut_Click();
            QCOMPARE(Globals::intUserId, 4);
            // The second button, No, is the default, so Enter pressed without thought does not log
            // the user out.
            QCOMPARE(prompts.shown().first().flags,
                     ui::mb::YesNo | ui::mb::DefaultButton2 | ui::mb::Question);
        }
        WindowRegistry::add(QStringLiteral("frmEntry"), WindowRegistry::Kind::Child, [] {
            auto* e = new QWidget;
            e->setWindowTitle(QStringLiteral("Purchase Order"));
            return e;
        });
        // An open window stops the log-out even after Yes: a second box follows, and user, company
        // and panels all stay.
        QWidget* entry = w.openWindow(QStringLiteral("frmEntry"));
        {
            Prompts prompts;
            prompts.expect(QStringLiteral("log out?"), ui::mb::Yes)
                .expect(QStringLiteral("Velmora Detector"));
            w.mnuLogOut_Click();
            QCOMPARE(Globals::intUserId, 4);
            QCOMPARE(Globals::intNewId, 1);
            QCOMPARE(w.panelText(1), QStringLiteral("Acme"));
        }
        entry->close();
        // The main window must see no open window before the last try, or that try would be
        // stopped like the one before.
        QTRY_VERIFY(w.openWindows().isEmpty());
        {
            Prompts prompts;
            // Nothing is in the way now, so Yes clears the user, company and year ids and empties
            // both panels.
            prompts.expect(QStringLiteral("log out?"), ui::mb::Yes);
            w.mnuLogOut_Click();
            QCOMPARE(Globals::intUserId, 0);
            QCOMPARE(Globals::intNewId, 0);
            QCOMPARE(Globals::intOldId, 0);
            QCOMPARE(w.panelText(1), QString());
            QCOMPARE(w.panelText(2), QString());
        }
        WindowRegistry::clear();
    }

    // The main window's procedures that no menu item or control reaches: the
    // toolbar press (the toolbar has no buttons) and the unreleased items.
    void proceduresNothingTriggers_data() {
        QTest::addColumn<int>("which"); // -1 the toolbar press, else the unreleased item
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("text"); // empty: no box
        QTest::addColumn<QString>("title");
        // Boxes shown without a title of their own carry the application's title.
        const QString app = ui::applicationTitle();
        QTest::newRow("toolbar, no company") << -1 << 0 << "Please select the company then proceed."
                                             << "Informative message.";
        QTest::newRow("toolbar, a company") << -1 << 1 << QString() << QString();
        // Numbers 23 and 40 lie beside numbers that do show a box; they pin down that these two
        // stay silent.
        QTest::newRow("item 23 does nothing") << 23 << 1 << QString() << QString();
        QTest::newRow("item 24") << 24 << 1 << "This is under testing" << app;
        QTest::newRow("item 27") << 27 << 1 << "This is under development" << app;
        QTest::newRow("item 35") << 35 << 1 << "This is under development" << app;
        QTest::newRow("item 36") << 36 << 1 << "This is under testing."
                                 << "Velmora message";
        QTest::newRow("item 39") << 39 << 1 << "This is under testing."
                                 << "Velmora message";
        QTest::newRow("item 40 does nothing") << 40 << 1 << QString() << QString();
    }
    void proceduresNothingTriggers() {
        QFETCH(int, which);
        QFETCH(int, company);
        QFETCH(QString, text);
        QFETCH(QString, title);
        MDIPur w;
        // Matters for the toolbar press, which shows its box only while no company is chosen, that
        // is while this is 0.
        Globals::intNewId = company;
        Prompts prompts;
        if (!text.isEmpty()) prompts.expect(text);
        if (which < 0)
            w.Toolbar1_ButtonClick();
        else
            w.underTesting(which);
        // With no text expected the count must be 0, which is the whole check for the silent
        // cases.
        QCOMPARE(prompts.count(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            QCOMPARE(prompts.shown().first().text, text);
            QCOMPARE(prompts.shown().first().title, title);
            // The flags must equal Information exactly, so a box with other buttons or another
            // icon fails.
            QCOMPARE(prompts.shown().first().flags, int(ui::mb::Information));
        }
        // Set back because later tests read the same global.
        Globals::intNewId = 0;
    }
};

// Written out instead of QTEST_MAIN, which would create a plain QApplication; an exception leaving
// a handler would then meet no guard.
int main(int argc, char** argv) {
    // The program's own application object, with its guard.
    app::GuardedApplication a(argc, argv);
    // Fixes the resolution at 96 dpi, so that sizes of text and layout do not depend on the screen
    // the tests run on.
    a.setAttribute(Qt::AA_Use96Dpi, true);
    TestApp t;
    // Does for this main what QTEST_MAIN does by itself: it records where the source lies, so that
    // Qt Test can look up files beside it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app.moc"
