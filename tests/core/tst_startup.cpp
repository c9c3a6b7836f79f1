// The start-up's file steps on folders that are not as installed: a company
// list lost beside company files, damaged start-up files, files of the wrong
// kind where a database file belongs, a save into the company list that a
// killed program left unfinished, files other users' work keeps busy.

#include "DbSwitches.h"
#include "Fixture.h"
#include "HeldFile.h"
#include "IniFiles.h"
#include "Planted.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "platform/db/Db.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <cstdio>
#include <list>
#include <optional>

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

// Saves into the company list, as the program makes them: each is one
// transaction.
QStringList listSave(const QString& kind) {
    if (kind == QLatin1String("new company"))
        return {QStringLiteral("INSERT INTO NewMst (NewId, NewName, NewCity, NewRes1) VALUES "
                               "(9, 'Kaveri Castings', 'Kolhapur', '00')"),
                QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES "
                               "(9, 9, '2026-04-01', '2027-03-31', 'Y9_2026.mdb')")};
    if (kind == QLatin1String("new year"))
        return {QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES "
                               "(9, 1, '2027-04-01', '2028-03-31', 'Y1_2027.mdb')")};
    if (kind == QLatin1String("super-user password"))
        return {QStringLiteral("DELETE FROM VLCompSettings"),
                QStringLiteral("INSERT INTO VLCompSettings (usPass, usPassAsTyped) VALUES "
                               "('$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo', 1)")};
    if (kind == QLatin1String("edit password"))
        return {QStringLiteral("UPDATE NewMst SET NewRes2 = '$argon2id$v=19$m=8,t=1,p=1$c2FsdA$aGFzaA' "
                               "WHERE NewId = 1")};
    if (kind == QLatin1String("company details"))
        return {QStringLiteral("UPDATE NewMst SET NewAdd1 = 'Plot 14, MIDC', NewAdd2 = 'Shiroli', NewCity = "
                               "'Kolhapur', NewZip = '416122', NewPhone = '0231 2468100', EccNo = "
                               "'AAACK1234LXM001' WHERE NewId = 1")};
    return {};
}

// Every row of the company list's tables, as one text.
QString listRows(const QString& folder) {
    db::Connection cn;
    cn.open(QDir(folder).filePath(QStringLiteral("VLSYSDB.MDB")),
            db::Key::fromPassword(Paths::configuredPassword(folder)));
    QStringList rows;
    std::vector<QVariant> row;
    for (const char* table : {"NewMst", "OldMst", "VLCompSettings"})
        for (db::Recordset rs =
                 cn.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)));
             !rs.eof(); rs.next()) {
            rs.readRow(row);
            QStringList cells{QString::fromLatin1(table)};
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            rows << cells.join(QLatin1Char('|'));
        }
    return rows.join(QLatin1Char('\n'));
}

// The process is killed (as kill -9 would) at the sync SQLite asks of a
// file (the list or its journal) that `syncsLeft` counts down to. SQLite
// gives the list and its journal methods of their own kinds: each kind is
// wrapped once.
int syncsLeft = 0;
struct Wrapped {
    const sqlite3_io_methods* base = nullptr;
    sqlite3_io_methods methods{};
};
Wrapped wrapped[4];

int killingSync(sqlite3_file* file, int flags) {
    if (syncsLeft > 0 && --syncsLeft == 0) ::raise(SIGKILL);
    for (const Wrapped& w : wrapped)
        if (file->pMethods == &w.methods) return w.base->xSync(file, flags);
    return SQLITE_IOERR_FSYNC;
}

int syncCountingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = base->xOpen(base, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods) return rc;
    for (Wrapped& w : wrapped) {
        if (!w.base) {
            w.base = file->pMethods;
            w.methods = *w.base;
            w.methods.xSync = killingSync;
        }
        if (w.base == file->pMethods) {
            file->pMethods = &w.methods;
            break;
        }
    }
    return rc;
}

void countSyncs() {
    static sqlite3_vfs vfs;
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.zName = "kill-at-sync";
    vfs.pAppData = base;
    vfs.xOpen = syncCountingOpen;
    sqlite3_vfs_register(&vfs, 1);
}

// --save <folder> <kind> <sync>: makes the save of that kind into the folder's
// company list, killed at its sync-th sync (0: not killed).
int saveIntoList(const QStringList& args) {
    countSyncs();
    const QString folder = args.at(2);
    db::Connection cn;
    cn.open(QDir(folder).filePath(QStringLiteral("VLSYSDB.MDB")),
            db::Key::fromPassword(Paths::configuredPassword(folder)));
    syncsLeft = args.at(4).toInt();
    db::Transaction t(cn);
    for (const QString& sql : listSave(args.at(3)))
        cn.execute(sql);
    t.commit();
    return 0;
}

// --report <file> <password> <writing|open>: another clerk's report on the
// work file: writing its rows (the file held alone until it commits), or
// with the file open between two runs. Says "ready", and once its input ends
// writes (again) and commits.
int runReport(const QStringList& args) {
    db::Connection cn;
    cn.open(args.at(2), db::Key::fromPassword(args.at(3)));
    const bool writing = args.at(4) == QLatin1String("writing");
    auto write = [&cn] {
        for (int i = 1; i <= 50; ++i)
            cn.execute(QStringLiteral("INSERT INTO TrnTmp (TmpId, IdMark1, OrdNo) VALUES (77, ?, ?)"),
                       {QStringLiteral("row %1").arg(i), QStringLiteral("PO/%1").arg(i)});
    };
    if (writing) {
        cn.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        write();
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buf[16];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    if (writing) {
        cn.commit();
    } else {
        db::Transaction t(cn);
        write();
        t.commit();
    }
    return 0;
}

// A program that writes the file through SQLite alone (no hold of the
// program's own on it), holding it alone until it goes.
class BareWriter {
public:
    BareWriter(const QString& path, const db::Key& key) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray keying = "PRAGMA key = \"" + key.literal() + "\"; PRAGMA cipher_compatibility = 3;";
        m_ok =
            sqlite3_exec(m_h, keying.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(m_h, "BEGIN EXCLUSIVE; DELETE FROM TrnTmp;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~BareWriter() {
        sqlite3_exec(m_h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_h);
    }
    BareWriter(const BareWriter&) = delete;
    BareWriter& operator=(const BareWriter&) = delete;
    bool ok() const { return m_ok; }

private:
    sqlite3* m_h = nullptr;
    bool m_ok = false;
};

qulonglong inodeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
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

    // A program killed while it saves into the company list, at each sync of
    // the save in turn, leaves the list with its journal beside it: the next
    // start undoes the save and goes on with the list as it was before it; a
    // save that was not killed is there whole.
    void killedSaveIntoTheListIsUndoneByTheStart_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"new company", "new year", "super-user password", "edit password", "company details"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void killedSaveIntoTheListIsUndoneByTheStart() {
        QFETCH(QString, kind);
        testsupport::ProgramFolder folder;
        const QString list = folder.file(QStringLiteral("VLSYSDB.MDB"));
        const QString journal = list + QStringLiteral("-journal");
        QFile original(list);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        const QString before = listRows(folder.path());

        auto save = [&](int sync) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save"), folder.path(), kind, QString::number(sync)});
            if (!p.waitForFinished(60000)) return false;
            return p.exitStatus() == QProcess::NormalExit;
        };
        auto putBack = [&] {
            QFile::remove(journal);
            QFile f(list);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        };
        QVERIFY(save(0));
        const QString after = listRows(folder.path());
        QVERIFY(after != before);

        // A journal SQLite rolls back: it begins with the journal's mark (a
        // journal whose save has not synced its pages yet has none).
        auto hot = [&journal] {
            QFile f(journal);
            return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("d9d505f920a163d7");
        };
        int killed = 0, leftHot = 0;
        for (int sync = 1;; ++sync) {
            QVERIFY2(sync < 20, "the save never ends");
            QVERIFY(putBack());
            if (save(sync)) break; // no sync left to be killed at
            ++killed;
            const QString at = QStringLiteral("killed at sync %1").arg(sync);
            QVERIFY2(QFileInfo(journal).size() > 0, qPrintable(at + QStringLiteral(": no journal was left")));
            if (hot()) ++leftHot;
            startIn(folder.path());
            Prompts prompts;
            QVERIFY2(runFileSteps(prompts), qPrintable(at + QStringLiteral(": ") + shownText(prompts)));
            QVERIFY2(prompts.count() == 0, qPrintable(at + QStringLiteral(": ") + shownText(prompts)));
            const QString rows = listRows(folder.path());
            QVERIFY2(rows == before || rows == after, qPrintable(at + QStringLiteral(": ") + rows));
            QVERIFY2(!hot(), qPrintable(at + QStringLiteral(": the save was not undone")));
        }
        QVERIFY(killed >= 2);
        QVERIFY(leftHot >= 1);
        QCOMPARE(listRows(folder.path()), after);
        startIn(folder.path());
        Prompts prompts;
        QVERIFY2(runFileSteps(prompts), qPrintable(shownText(prompts)));
    }

    // A file a save under way keeps busy past the wait is said as busy, with
    // what to do; never as damaged or as a wrong password.
    void busyStartupFileIsSaidBusy_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("company list") << "VLSYSDB.MDB";
        QTest::newRow("data settings") << "VLDATSet1.mdb";
        QTest::newRow("template list") << "Settings.mdb";
    }
    void busyStartupFileIsSaidBusy() {
        QFETCH(QString, file);
        testsupport::ProgramFolder folder;
        startIn(folder.path());
        testsupport::dbSwitches().setBusyTimeoutMs(200);
        const auto restore = qScopeGuard([] { testsupport::dbSwitches().setBusyTimeoutMs(-1); });
        testsupport::HeldFile held(folder.file(file),
                                   db::Key::fromPassword(Paths::configuredPassword(folder.path())));
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.shown().first().flags & 0x70, int(ui::mb::Information));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
        QVERIFY2(said.contains(QStringLiteral("stayed busy")) && said.contains(file) &&
                     said.contains(QStringLiteral("Start the program again")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("damaged")) && !said.contains(QStringLiteral("password")),
                 qPrintable(said));
    }

    // A start-up file the key does not open, while other files of the folder
    // are kept busy: a busy file tells nothing, so the file is judged by the
    // files that can be read, and said busy only when none can.
    void unopenedFileBesideBusyFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("everyOther");
        QTest::addColumn<QString>("words");
        QTest::newRow("company list, the first other file busy, the rest read")
            << "VLSYSDB.MDB" << false << "is damaged";
        QTest::newRow("template list, every other file busy") << "Settings.mdb" << true << "stayed busy";
    }
    void unopenedFileBesideBusyFiles() {
        QFETCH(QString, file);
        QFETCH(bool, everyOther);
        QFETCH(QString, words);
        testsupport::ProgramFolder folder;
        spoil(folder.file(file), QStringLiteral("plain SQLite"));
        startIn(folder.path());
        testsupport::dbSwitches().setBusyTimeoutMs(100);
        const auto restore = qScopeGuard([] { testsupport::dbSwitches().setBusyTimeoutMs(-1); });
        const db::Key key = db::Key::fromPassword(Paths::configuredPassword(folder.path()));
        const QStringList kinds{QStringLiteral("*.mdb"), QStringLiteral("*.sdb"), QStringLiteral("*.tpl")};
        std::list<testsupport::HeldFile> held;
        for (const QFileInfo& f : QDir(folder.path()).entryInfoList(kinds, QDir::Files, QDir::Name)) {
            if (f.fileName() == file || f.size() == 0) continue;
            held.emplace_back(f.filePath(), key);
            if (!everyOther) break;
        }
        QVERIFY(!held.empty());
        Prompts prompts;
        QVERIFY(!runFileSteps(prompts));
        const QString said = shownText(prompts);
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(said.contains(words), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("password in brevix.ini")), qPrintable(said));
    }

    // A start that finds the work file behind its template while another
    // clerk's report has it open or busy leaves it as it is and says so: the
    // report's rows go into the file it works on. Once nobody has it open, the
    // next start brings it up to date.
    void workFileInUseIsNotReplaced_data() {
        QTest::addColumn<QString>("report");
        QTest::newRow("report of this program writing") << "here";
        QTest::newRow("a program writing it through SQLite alone") << "bare";
        QTest::newRow("report of another program writing") << "writing";
        QTest::newRow("another program with the file open") << "open";
    }
    void workFileInUseIsNotReplaced() {
        QFETCH(QString, report);
        testsupport::ProgramFolder folder;
        const QString work = folder.file(QStringLiteral("DataWork.mdb"));
        const QString password = Paths::configuredPassword(folder.path());
        const db::Key key = db::Key::fromPassword(password);
        const QString index =
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'TrnTmp_TmpId'");
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(work, key, {QStringLiteral("DROP INDEX TrnTmp_TmpId")},
                                                     &failure),
                 qPrintable(failure));
        const qulonglong inode = inodeOf(work);
        startIn(folder.path());
        testsupport::dbSwitches().setBusyTimeoutMs(200);
        const auto restore = qScopeGuard([] { testsupport::dbSwitches().setBusyTimeoutMs(-1); });

        std::optional<testsupport::HeldFile> here;
        std::optional<BareWriter> bare;
        QProcess other;
        if (report == QLatin1String("here")) {
            here.emplace(work, key);
        } else if (report == QLatin1String("bare")) {
            bare.emplace(work, key);
            QVERIFY(bare->ok());
        } else {
            other.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--report"), work, password, report});
            QVERIFY(other.waitForReadyRead(60000));
            QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));
        }
        {
            Prompts prompts;
            QVERIFY2(runFileSteps(prompts), qPrintable(shownText(prompts)));
            const QString said = shownText(prompts);
            QCOMPARE(prompts.count(), 1);
            QCOMPARE(prompts.shown().first().flags & 0x70, int(ui::mb::Information));
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
            QVERIFY2(said.contains(QStringLiteral("\"DataWork.mdb\"")) &&
                         said.contains(QStringLiteral("in use")) &&
                         said.contains(QStringLiteral("start it again")),
                     qPrintable(said));
        }
        QCOMPARE(inodeOf(work), inode);
        if (here || bare) {
            here.reset();
            bare.reset();
        } else {
            other.closeWriteChannel();
            QVERIFY(other.waitForFinished(60000));
            QCOMPARE(other.exitCode(), 0);
        }
        {
            db::Connection cn;
            cn.open(work, key);
            QCOMPARE(cn.scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            if (report != QLatin1String("here") && report != QLatin1String("bare"))
                QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM TrnTmp WHERE TmpId = 77")).toInt(),
                         50);
            QCOMPARE(cn.scalar(index).toInt(), 0);
        }
        QVERIFY(!QFileInfo::exists(work + QStringLiteral("-journal")));

        // Nobody has it open now: the next start brings it up to date.
        Prompts prompts;
        QVERIFY2(runFileSteps(prompts), qPrintable(shownText(prompts)));
        QCOMPARE(prompts.count(), 0);
        db::Connection cn;
        cn.open(work, key);
        QCOMPARE(cn.scalar(index).toInt(), 1);
    }
};

int main(int argc, char** argv) {
    // A child process this test starts: another program on the folder's files.
    const QByteArray mode = argc == 5 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--save" || mode == "--report") {
        QCoreApplication app(argc, argv);
        const QStringList args = QCoreApplication::arguments();
        return mode == "--save" ? saveIntoList(args) : runReport(args);
    }
    QApplication app(argc, argv);
    TestStartup t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
