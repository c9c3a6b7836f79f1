// The start-up's file steps on folders that are not as installed: a company
// list lost beside company files, damaged start-up files, files of the wrong
// kind where a database file belongs.

#include "Fixture.h"
#include "IniFiles.h"
#include "Planted.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <sys/stat.h>

using testsupport::Prompts;

Q_DECLARE_METATYPE(testsupport::IniFile)

namespace {

const QStringList kStartupFiles{QStringLiteral("VLSYSDB.MDB"), QStringLiteral("VLSYSDB.MDB"),
                                QStringLiteral("VLDATSet1.mdb")};

void startIn(const QString& folder) {
    Paths::setProgramFolder(folder);
    QVERIFY(Startup::LoadConfiguredPassword());
    Startup::InitGlobals();
}

// The file steps of the main window's load until one fails: whether they all
// passed, and every box shown.
bool runFileSteps(Prompts& prompts) {
    prompts.answerAll(ui::mb::OK);
    if (!Startup::ChkSettings()) return false;
    for (const QString& name : kStartupFiles) {
        db::Connection cn;
        if (!Startup::OpenProgramDb(cn, name)) return false;
    }
    return true;
}

QString shownText(const Prompts& prompts) {
    QStringList texts;
    for (const ui::Prompt& p : prompts.shown())
        texts << QStringLiteral("[%1] %2").arg(p.title, p.text);
    return texts.join(QStringLiteral("\n---\n"));
}

// Every entry of a folder with its bytes, a link that leads nowhere with its target.
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> all;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(f.filePath());
        all.insert(f.fileName(),
                   file.open(QIODevice::ReadOnly) ? file.readAll() : f.symLinkTarget().toUtf8());
    }
    return all;
}

// The forms of the company list's NewMst that another program may plant.
QList<testsupport::PlantedText> plantedInTheList() {
    return testsupport::plantedTexts(QStringLiteral("NewMst"), QStringLiteral("NewName"));
}

// Puts something that is no database file of the folder in the place of `path`.
void spoil(const QString& path, const QString& how) {
    // "planted <form>": the file with that form planted by another program.
    if (how.startsWith(QLatin1String("planted "))) {
        const db::Key key = db::Key::fromPassword(Paths::configuredPassword(QFileInfo(path).absolutePath()));
        for (const testsupport::PlantedText& p : plantedInTheList())
            if (p.name == how.mid(8)) {
                QString failure;
                QVERIFY2(testsupport::changeAsAnotherProgram(path, key, p.statements, &failure),
                         qPrintable(failure));
                return;
            }
        QFAIL(qPrintable(how));
    }
    if (how == QLatin1String("damaged page")) {
        // The file opens (its first page is sound), but a page of a table is not.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Settings.mdb is made in pages of 1 KB: its second page holds the template list.
        QVERIFY(f.size() >= 2 * 1024);
        QVERIFY(f.seek(1024 + 100));
        f.write(QByteArray(500, '\x5a'));
        return;
    }
    QVERIFY(!QFileInfo::exists(path) || QFile::remove(path));
    if (how == QLatin1String("empty")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (how == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Companies:\n1 Sample Engineering Works\n");
    } else if (how == QLatin1String("plain SQLite")) {
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "CREATE TABLE NewMst (NewId INTEGER); INSERT INTO NewMst VALUES (1);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(h);
    } else if (how == QLatin1String("another file of the folder")) {
        // Opens with the folder's key, but holds the masters' tables.
        QVERIFY(QFile::copy(QFileInfo(path).dir().filePath(QStringLiteral("Masters.tpl")), path));
    } else if (how == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (how == QLatin1String("named pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFAIL(qPrintable(how));
    }
}

// `file` of the folder spoilt as `how` says: the start stops, with one box (its text in `said`).
void startRefused(testsupport::ProgramFolder& folder, const QString& file, const QString& how,
                  QString* said) {
    spoil(folder.file(file), how);
    startIn(folder.path());
    Prompts prompts;
    QVERIFY(!runFileSteps(prompts));
    *said = shownText(prompts);
    QCOMPARE(prompts.count(), 1);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A folder that lost its company list but still holds companies' files is
    // not a new installation: the start stops, says so, and copies nothing.
    void lostCompanyListStopsTheStart_data() {
        QTest::addColumn<QStringList>("removed"); // besides VLSYSDB.MDB
        QTest::addColumn<QStringList>("named");
        QTest::newRow("every company file left")
            << QStringList{} << QStringList{QStringLiteral("M1.sdb"), QStringLiteral("Y1_2026.mdb")};
        QTest::newRow("only a year file left")
            << QStringList{QStringLiteral("M1.sdb"),      QStringLiteral("S1.sdb"),
                           QStringLiteral("X1.sdb"),      QStringLiteral("F1.sdb"),
                           QStringLiteral("M6.sdb"),      QStringLiteral("S6.sdb"),
                           QStringLiteral("X6.sdb"),      QStringLiteral("F6.sdb"),
                           QStringLiteral("Y1_2025.mdb"), QStringLiteral("Y6_2026.mdb")}
            << QStringList{QStringLiteral("Y1_2026.mdb")};
        QTest::newRow("data-settings and work files gone too")
            << QStringList{QStringLiteral("VLDATSet1.mdb"), QStringLiteral("DataWork.mdb")}
            << QStringList{QStringLiteral("S6.sdb")};
    }
    void lostCompanyListStopsTheStart() {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, named);
        testsupport::ProgramFolder folder;
        for (const QString& n : removed << QStringLiteral("VLSYSDB.MDB"))
            QVERIFY2(QFile::remove(folder.file(n)), qPrintable(n));
        const QStringList before = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        startIn(folder.path());
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.shown().first().flags & 0x70, int(ui::mb::Critical));
        QVERIFY2(said.contains(QStringLiteral("The company list VLSYSDB.MDB is missing")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Put VLSYSDB.MDB back from a copy")), qPrintable(said));
        for (const QString& n : named)
            QVERIFY2(said.contains(n), qPrintable(n + QStringLiteral(" not named in: ") + said));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), before);
    }

    // A program folder that is not there (BREVIX_HOME naming a folder that
    // does not exist) is named as missing: no password change is at stake.
    void missingProgramFolderIsNamed() {
        QTemporaryDir parent;
        const QString missing = QDir(parent.path()).filePath(QStringLiteral("no such folder"));
        const QByteArray before = qgetenv("BREVIX_HOME");
        qputenv("BREVIX_HOME", QFile::encodeName(missing));
        Paths::setProgramFolder(QString());
        Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        const bool started = Startup::LoadConfiguredPassword();
        if (before.isEmpty())
            qunsetenv("BREVIX_HOME");
        else
            qputenv("BREVIX_HOME", before);
        QVERIFY(!started);
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(said.contains(QStringLiteral("The program folder does not exist")), qPrintable(said));
        QVERIFY2(said.contains(missing) && said.contains(QStringLiteral("BREVIX_HOME")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("password")), qPrintable(said));
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A folder with its templates and nothing else is a new installation.
    void newInstallationGetsItsFiles() {
        testsupport::ProgramFolder folder(testsupport::ProgramFolder::TemplatesOnly);
        startIn(folder.path());
        Prompts prompts;
        QVERIFY2(runFileSteps(prompts), qPrintable(shownText(prompts)));
        QCOMPARE(prompts.count(), 0);
        for (const char* n : {"VLSYSDB.MDB", "VLDATSet1.mdb", "DataWork.mdb"})
            QVERIFY2(QFileInfo(folder.file(QString::fromLatin1(n))).isFile(), n);
    }

    // A template of a new installation that is empty, damaged or of another
    // kind is named itself, not the file the start would have made from it;
    // the start stops before it copies anything.
    void damagedTemplateIsNamed_data() {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("made"); // the file made from it
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("company list template empty") << "VLSYSDB.tpl"
                                                     << "VLSYSDB.MDB"
                                                     << "empty" << QStringLiteral("is empty (0 bytes)");
        QTest::newRow("company list template text")
            << "VLSYSDB.tpl"
            << "VLSYSDB.MDB"
            << "text" << QStringLiteral("is not a database of this program");
        QTest::newRow("company list template of another kind")
            << "VLSYSDB.tpl"
            << "VLSYSDB.MDB"
            << "another file of the folder" << QStringLiteral("it has no table");
        QTest::newRow("data-settings template empty") << "VLDATSet1.tpl"
                                                      << "VLDATSet1.mdb"
                                                      << "empty" << QStringLiteral("is empty (0 bytes)");
        QTest::newRow("work template empty") << "DataWork.tpl"
                                             << "DataWork.mdb"
                                             << "empty" << QStringLiteral("is empty (0 bytes)");
        QTest::newRow("company list template a folder")
            << "VLSYSDB.tpl"
            << "VLSYSDB.MDB"
            << "folder" << QStringLiteral("it is a folder, not a file");
        for (const testsupport::PlantedText& p : plantedInTheList())
            QTest::addRow("company list template with %s", qPrintable(p.name))
                << "VLSYSDB.tpl"
                << "VLSYSDB.MDB" << QStringLiteral("planted ") + p.name
                << QStringLiteral(" holds ") + p.object;
    }
    void damagedTemplateIsNamed() {
        QFETCH(QString, tpl);
        QFETCH(QString, made);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        testsupport::ProgramFolder folder(testsupport::ProgramFolder::TemplatesOnly);
        spoil(folder.file(tpl), how);
        const QMap<QString, QByteArray> before = contentsOf(folder.path());
        startIn(folder.path());
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(said.contains(QStringLiteral("The template \"%1\"").arg(tpl)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("\"%1\"").arg(made)), qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("The database file")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Nothing has been changed")), qPrintable(said));
        QCOMPARE(contentsOf(folder.path()), before);
    }

    // One byte changed in a page of a template that the schema does not
    // read: the whole template is checked before the first copy, so the
    // start names it and copies nothing, rather than making a new file that
    // fails later under its own name.
    void templateWithADamagedPageIsNamed_data() {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("made");
        QTest::addColumn<qint64>("offset");
        // The templates are made in pages of 1 KB, whose bytes 976-1011 hold
        // the page's vector and check code (the last 12 are not used).
        for (qint64 at : {1024 + 100, 2048 + 10, 2048 + 600, 3072 + 1000, 4096 + 300, 5120 + 980})
            QTest::addRow("VLSYSDB.tpl at %lld", at) << "VLSYSDB.tpl"
                                                     << "VLSYSDB.MDB" << at;
        for (qint64 at : {1024 + 16, 2048 + 900, 3072 + 512, 5120 + 700, 8192 + 40, 8192 + 1011})
            QTest::addRow("DataWork.tpl at %lld", at) << "DataWork.tpl"
                                                      << "DataWork.mdb" << at;
    }
    void templateWithADamagedPageIsNamed() {
        QFETCH(QString, tpl);
        QFETCH(QString, made);
        QFETCH(qint64, offset);
        testsupport::ProgramFolder folder(testsupport::ProgramFolder::TemplatesOnly);
        {
            QFile f(folder.file(tpl));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(offset < f.size());
            QVERIFY(f.seek(offset));
            char c = 0;
            QVERIFY(f.getChar(&c));
            QVERIFY(f.seek(offset));
            QVERIFY(f.putChar(char(c ^ 0x01)));
        }
        const QMap<QString, QByteArray> before = contentsOf(folder.path());
        startIn(folder.path());
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(said.contains(QStringLiteral("The template \"%1\"").arg(tpl)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("\"%1\"").arg(made)), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("The database file \"%1\"").arg(made)), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("password in brevix.ini")), qPrintable(said));
        QCOMPARE(contentsOf(folder.path()), before);
    }

    // A start-up file that is empty, damaged or of another kind is named in
    // one box that says what is wrong, and the start stops there.
    void damagedStartupFileIsNamedOnce_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        for (const char* file : {"VLSYSDB.MDB", "VLDATSet1.mdb"}) {
            const QString f = QString::fromLatin1(file);
            QTest::addRow("%s empty", file) << f << "empty" << QStringLiteral("is empty (0 bytes)");
            QTest::addRow("%s text", file)
                << f << "text" << QStringLiteral("is not a database of this program");
            QTest::addRow("%s plain SQLite", file)
                << f << "plain SQLite" << QStringLiteral("is not a database of this program");
            QTest::addRow("%s masters file", file)
                << f << "another file of the folder" << QStringLiteral("it has no table");
        }
        QTest::newRow("Settings.mdb damaged page")
            << QStringLiteral("Settings.mdb") << "damaged page" << QStringLiteral("restore it from a backup");
        for (const testsupport::PlantedText& p : plantedInTheList())
            QTest::addRow("VLSYSDB.MDB with %s", qPrintable(p.name))
                << QStringLiteral("VLSYSDB.MDB") << QStringLiteral("planted ") + p.name
                << QStringLiteral(" holds ") + p.object;
    }
    void damagedStartupFileIsNamedOnce() {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        testsupport::ProgramFolder folder;
        QString said;
        startRefused(folder, file, how, &said);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(said.contains(QStringLiteral("The database file \"%1\" is damaged").arg(file)),
                 qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("no such table")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("password in brevix.ini")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("cannot be opened")), qPrintable(said));
    }

    // A company list the program cannot use while the folder holds companies'
    // files: one box names the list, the folder, the files and the way back;
    // the start ends and nothing of the folder changes.
    void unusableCompanyListBesideCompanyFiles_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("problem");
        QTest::newRow("columns missing")
            << "columns missing" << QStringLiteral("its table NewMst has no column NewName");
        QTest::newRow("empty") << "empty" << QStringLiteral("names no company");
        QTest::newRow("dangling link") << "dangling link" << QStringLiteral("which does not exist");
        QTest::newRow("link loop") << "link loop" << QStringLiteral("loop of links");
    }
    void unusableCompanyListBesideCompanyFiles() {
        QFETCH(QString, how);
        QFETCH(QString, problem);
        testsupport::ProgramFolder folder;
        const QString list = folder.file(QStringLiteral("VLSYSDB.MDB"));
        QVERIFY(QFile::remove(list));
        if (how == QLatin1String("columns missing")) {
            // Every table, one company, but not the columns the program reads.
            db::Connection cn;
            cn.create(list, db::Key::fromPassword(Paths::configuredPassword(folder.path())));
            cn.executeScript(QStringLiteral(
                "CREATE TABLE NewMst (NewId INTEGER PRIMARY KEY, NewSName TEXT);"
                "CREATE TABLE OldMst (OldId INTEGER, NewId INTEGER, OldFrDt TEXT, OldToDt TEXT, DbName TEXT);"
                "CREATE TABLE VLCompSettings (usPass TEXT); INSERT INTO NewMst VALUES (1, 'SEW');"));
        } else if (how == QLatin1String("empty")) {
            QVERIFY(QFile::copy(folder.file(QStringLiteral("VLSYSDB.tpl")), list));
        } else if (how == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(folder.file(QStringLiteral("gone.MDB")), list));
        } else {
            QVERIFY(QFile::link(folder.file(QStringLiteral("VLSYSDB2.MDB")), list));
            QVERIFY(QFile::link(list, folder.file(QStringLiteral("VLSYSDB2.MDB"))));
        }
        const QMap<QString, QByteArray> before = contentsOf(folder.path());
        startIn(folder.path());
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        for (const QString& words :
             {QStringLiteral("VLSYSDB.MDB"), folder.path(), problem, QStringLiteral("M1.sdb"),
              QStringLiteral("Y1_2026.mdb"), QStringLiteral("back from a copy (a backup)"),
              QStringLiteral("Nothing has been changed")})
            QVERIFY2(said.contains(words), qPrintable(words + QStringLiteral(" not in: ") + said));
        const QMap<QString, QByteArray> after = contentsOf(folder.path());
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);
    }

    // brevix.ini as any editor may save it: the start reads the password it
    // names, or says what is wrong with it.
    void brevixIniAsEditorsSaveIt_data() {
        QTest::addColumn<testsupport::IniFile>("ini");
        for (const testsupport::IniFile& f : testsupport::iniFiles())
            QTest::newRow(qPrintable(f.name)) << f;
    }
    void brevixIniAsEditorsSaveIt() {
        QFETCH(testsupport::IniFile, ini);
        QTemporaryDir dir;
        if (ini.exists) {
            QFile f(dir.filePath(QStringLiteral("brevix.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.bytes);
        }
        Paths::setProgramFolder(dir.path());
        Prompts prompts;
        prompts.answerAll(ui::mb::OK);
        const bool read = Startup::LoadConfiguredPassword();
        const QString said = shownText(prompts);
        if (ini.password.isEmpty()) {
            QVERIFY(!read);
            QCOMPARE(prompts.count(), 1);
            QVERIFY2(said.contains(ini.problem), qPrintable(said));
            QVERIFY2(!said.contains(QStringLiteral("not configured")), qPrintable(said));
        } else {
            QVERIFY2(read, qPrintable(said));
            Startup::InitGlobals();
            QCOMPARE(Globals::strDbPass, ini.password);
        }
    }

    // What stands where a start-up file belongs is said as it is; a work file
    // that cannot be renewed leaves no part copy behind.
    void oddFileKindsAreNamed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data-settings file a folder")
            << "VLDATSet1.mdb"
            << "folder" << QStringLiteral("it is a folder, not a file");
        QTest::newRow("company list a named pipe")
            << "VLSYSDB.MDB"
            << "named pipe" << QStringLiteral("it is a named pipe (FIFO), not a file");
        QTest::newRow("work file a folder") << "DataWork.mdb"
                                            << "folder" << QStringLiteral("it is a folder, not a file");
    }
    void oddFileKindsAreNamed() {
        QFETCH(QString, file);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        testsupport::ProgramFolder folder;
        QString said;
        startRefused(folder, file, how, &said);
        if (QTest::currentTestFailed()) return;
        QVERIFY2(said.contains(QStringLiteral("\"%1\"").arg(file)), qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("does not exist")), qPrintable(said));
        const QStringList parts = QDir(folder.path()).entryList({QStringLiteral("*.part")}, QDir::AllEntries);
        QVERIFY2(parts.isEmpty(), qPrintable(parts.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
