// The database password of an installation: brevix.ini readable by its owner
// only, written with the shipped password only where a new folder is made,
// and the change of the password, which re-keys every file of the folder in
// one run or leaves every file as it was.

#include "Fixture.h"
#include "MidSave.h"
#include "MkData.h"
#include "Planted.h"
#include "Prompts.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Startup.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"
#include "platform/db/FileHold.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString kNew = QStringLiteral("n3w Secret;\"=x");

int modeOf(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

QString iniPassword(const QString& folder) {
    return datafiles::readFolderIni(folder).password;
}

// The folder's database files.
QStringList databaseFiles(const QString& folder) {
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        const QString s = f.suffix().toLower();
        if (s == QLatin1String("mdb") || s == QLatin1String("sdb") || s == QLatin1String("tpl"))
            out << f.fileName();
    }
    return out;
}

// The folder's database files that open with the password.
QStringList opening(const QString& folder, const QString& password) {
    QStringList out;
    const db::Key key = db::Key::fromPassword(password);
    for (const QString& name : databaseFiles(folder)) {
        db::Connection cn;
        try {
            cn.open(QDir(folder).filePath(name), key);
            out << name;
        } catch (const db::DbError&) {
        }
    }
    return out;
}

// What is left of a run besides the files: its copies, kept-aside files and plan.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.rekey*"), QStringLiteral(".rekey-*"),
                                   QStringLiteral("*.part"), QStringLiteral("dbpasswd.journal*")},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString tool(const QString& name) {
    return QFileInfo(qEnvironmentVariable("BREVIX_MKDATA")).dir().filePath(name);
}

// --hold <file> <password>: another program with the file open; says "ready"
// and keeps it open until its input ends.
int holdFile(const QStringList& args) {
    db::Connection cn;
    try {
        cn.open(args.at(2), db::Key::fromPassword(args.at(3)));
    } catch (const db::DbError& e) {
        std::printf("refused %s\n", qPrintable(e.description()));
        std::fflush(stdout);
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buf[16];
    while (std::fgets(buf, sizeof buf, stdin)) {
    }
    return 0;
}

// The process is killed (as kill -9 would) at the first write SQLite makes
// into the main database file whose name ends in `killAt()`: for a copy
// being re-keyed, once its journal holds every page it rewrites.
QByteArray& killAt() {
    static QByteArray name;
    return name;
}

int killingWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    ::raise(SIGKILL);
    return SQLITE_IOERR_WRITE;
}

int killingOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = base->xOpen(base, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !name || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods) return rc;
    if (!QByteArray(name).endsWith(killAt())) return rc;
    static sqlite3_io_methods methods;
    methods = *file->pMethods;
    methods.xWrite = killingWrite;
    file->pMethods = &methods;
    return rc;
}

void killAtFirstWriteOf(const QByteArray& name) {
    killAt() = name;
    static sqlite3_vfs vfs;
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.zName = "kill-at-write";
    vfs.pAppData = base;
    vfs.xOpen = killingOpen;
    sqlite3_vfs_register(&vfs, 1);
}

// --stop <step> <kill|pause> <folder> <password>: a password change that,
// at that step of its swap, is killed (as kill -9 would), or says "paused" and
// waits until its input ends before it goes on. A step "rekey:<name>" kills
// it while the copy of the file <name> is re-keyed.
int stoppedRun(const QStringList& args) {
    if (args.at(2).startsWith(QLatin1String("rekey:")))
        killAtFirstWriteOf(QFile::encodeName(args.at(2).mid(6) + QStringLiteral(".rekey")));
    const int at = args.at(2).toInt();
    const bool kill = args.at(3) == QLatin1String("kill");
    datafiles::setPasswordSwapHook([at, kill](int step) {
        if (step != at) return;
        if (kill) ::raise(SIGKILL);
        std::printf("paused\n");
        std::fflush(stdout);
        char buf[16];
        while (std::fgets(buf, sizeof buf, stdin)) {
        }
    });
    try {
        datafiles::changePassword(args.at(4), args.at(5));
    } catch (const db::DbError& e) {
        std::printf("failed %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}

// Runs dbpasswd on the folder with the password; its exit code, and its
// output in `said`.
int runDbpasswd(const QString& folder, const QString& password, QByteArray* said = nullptr) {
    QProcess p;
    p.start(tool(QStringLiteral("dbpasswd")), {folder});
    if (!p.waitForStarted()) return -1;
    p.write((password + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return -1;
    if (said) *said = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode();
}

// What the process is waiting in ("pipe_write" while its write to a full pipe waits).
QByteArray waitingIn(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/wchan").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Reads what the descriptor has until `until` is among it (or `ms` pass).
QByteArray readUntil(int fd, const QByteArray& until, QByteArray& got, int ms) {
    QElapsedTimer t;
    t.start();
    while (!got.contains(until) && t.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, n);
    }
    return got;
}

// The forms of M6.sdb's UnitMst that another program may plant in its copy.
QList<testsupport::PlantedText> plantedInUnits() {
    return testsupport::plantedTexts(QStringLiteral("UnitMst"), QStringLiteral("UnitSName"));
}

} // namespace

class TestDbPasswd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tools while another program holds a file of the folder: merely
    // open (a password change needs it alone), saving into it (a write under
    // way), or changing the folder's password. Each says what holds the file
    // in its own words, never a window's nor the database's, and a tool that
    // stops changes nothing.
    void toolsSayWhatHoldsAFile_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("by"); // "open", "saving" or "new password"
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        const QString openWords = QStringLiteral(
            " is open in the program (or one of its tools) on this computer or another, so nothing was "
            "changed.\nDo it again once the program is closed everywhere.");
        const QString busyWords =
            QStringLiteral(" seconds while other users were saving, so nothing was changed.\nDo it again and "
                           "it will go through.");
        const QString changeWords =
            QStringLiteral("VLSYSDB.MDB is being given a new database password, so nothing was "
                           "changed.\nDo it again once that has ended.");
        QTest::newRow("dbpasswd, masters open") << "dbpasswd"
                                                << "M1.sdb"
                                                << "open" << 1 << QStringLiteral("M1.sdb") + openWords;
        // Open until the program is closed, however soon the save ends.
        QTest::newRow("dbpasswd, masters saved into")
            << "dbpasswd"
            << "M1.sdb"
            << "saving" << 1 << QStringLiteral("M1.sdb") + openWords;
        // The company list is read to know the year files: that read waits for the save.
        QTest::newRow("dbpasswd, company list saved into") << "dbpasswd"
                                                           << "VLSYSDB.MDB"
                                                           << "saving" << 1 << busyWords;
        QTest::newRow("edpasswd, company list open") << "edpasswd"
                                                     << "VLSYSDB.MDB"
                                                     << "open" << 0 << "has its new edit/delete password.";
        QTest::newRow("edpasswd, company list saved into") << "edpasswd"
                                                           << "VLSYSDB.MDB"
                                                           << "saving" << 1 << busyWords;
        QTest::newRow("edpasswd, password being changed") << "edpasswd"
                                                          << "VLSYSDB.MDB"
                                                          << "new password" << 1 << changeWords;
        QTest::newRow("mkdata, company list saved into") << "mkdata"
                                                         << "VLSYSDB.MDB"
                                                         << "saving" << 1 << busyWords;
        QTest::newRow("mkdata, password being changed") << "mkdata"
                                                        << "VLSYSDB.MDB"
                                                        << "new password" << 1 << changeWords;
    }
    void toolsSayWhatHoldsAFile() {
        QFETCH(QString, tool);
        QFETCH(QString, held);
        QFETCH(QString, by);
        QFETCH(int, code);
        QFETCH(QString, said);
        const bool sample = tool == QLatin1String("mkdata");
        // mkdata makes the sample only in a folder whose company list names no company.
        testsupport::ProgramFolder f(sample ? testsupport::ProgramFolder::TemplatesOnly
                                            : testsupport::ProgramFolder::Sample);
        if (sample)
            QVERIFY(
                QFile::copy(f.file(QStringLiteral("VLSYSDB.tpl")), f.file(QStringLiteral("VLSYSDB.MDB"))));
        const QString old = iniPassword(f.path());
        // Every entry of the folder with its bytes (a folder's are none).
        const auto contents = [&f] {
            QMap<QString, QByteArray> all;
            for (const QString& n :
                 QDir(f.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                all.insert(n, bytesOf(f.file(n)));
            return all;
        };
        const QMap<QString, QByteArray> before = contents();
        std::optional<db::FileHold> changing;
        db::Connection other;
        if (by == QLatin1String("new password")) {
            changing.emplace(f.file(held));
        } else {
            other.open(f.file(held), db::Key::fromPassword(old));
            if (by == QLatin1String("saving")) other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        QProcess p;
        p.start(::tool(tool),
                tool == QLatin1String("edpasswd") ? QStringList{f.path(), QStringLiteral("1")}
                : sample ? QStringList{QStringLiteral("--sample"), f.path(), QStringLiteral("--force")}
                         : QStringList{f.path()});
        QVERIFY(p.waitForStarted());
        p.write(tool == QLatin1String("edpasswd") ? "admin\nn3w\n" : "n3w\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(120000));
        const QString out =
            QString::fromUtf8(code == 0 ? p.readAllStandardOutput() : p.readAllStandardError()).trimmed();
        QVERIFY2(p.exitCode() == code, qPrintable(out));
        QVERIFY2(out.startsWith(tool + QStringLiteral(": ")), qPrintable(out));
        QVERIFY2(code == 0 ? out.endsWith(said) : out.contains(said), qPrintable(out));
        for (const char* words : {"window", "you typed", "database is locked", "locked", "sqlite"})
            QVERIFY2(!out.contains(QLatin1String(words), Qt::CaseInsensitive), qPrintable(out));
        if (code == 0) return;
        if (other.inTransaction()) other.rollback();
        other.close();
        changing.reset();
        QCOMPARE(contents(), before);
    }

    void newFolderGetsAnOwnerOnlyIni() {
        QTemporaryDir dir;
        mkdata::buildTemplates(dir.path());
        const QString ini = QDir(dir.path()).filePath(QStringLiteral("brevix.ini"));
        QCOMPARE(modeOf(ini), 0600);
        QVERIFY(!iniPassword(dir.path()).isEmpty());
        // Rewritten with another password, it stays owner-only.
        datafiles::writeIni(dir.path(), QStringLiteral("other"));
        QCOMPARE(modeOf(ini), 0600);
        QCOMPARE(datafiles::folderPassword(dir.path()), QStringLiteral("other"));
    }

    // Only a new folder gets the shipped password: a folder without brevix.ini
    // is refused, and no brevix.ini is written for it.
    void noPasswordIsMadeUpForAFolder() {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::folderPassword(dir.path()));
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::buildTemplates(dir.path()));
        QVERIFY_THROWS_EXCEPTION(
            db::DbError,
            datafiles::createCompanyFiles(
                dir.path(), 5, {{1, QDate(2026, 4, 1), QDate(2027, 3, 31), QStringLiteral("Y.mdb")}}));
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("brevix.ini"))));
    }

    // The program itself knows no password: only mkdata, which makes new folders, carries one.
    void theProgramCarriesNoPassword() {
        QTemporaryDir fresh;
        mkdata::buildTemplates(fresh.path());
        const QString shipped = iniPassword(fresh.path());
        QVERIFY(!shipped.isEmpty());
        for (const char* name : {"brevix-erp", "mkdata"}) {
            QFile f(tool(QString::fromLatin1(name)));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            QCOMPARE(f.readAll().contains(shipped.toUtf8()), QLatin1String(name) == QLatin1String("mkdata"));
        }
    }

    // A file whose pages do not pass the database's own check (here a NULL
    // that another program wrote where the table allows none) stops the run
    // before anything is swapped, said as damaged with what to do.
    void damagedFileIsSaidWithWhatToDo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::newRow("company list")
            << "VLSYSDB.MDB"
            << "VLCompSettings"
            << "usPassAsTyped INTEGER NOT NULL DEFAULT 0"
            << "INSERT INTO VLCompSettings (usPass, usPassAsTyped) VALUES ('', NULL)";
        QTest::newRow("data settings") << "VLDATSet1.mdb"
                                       << "DocIdDef"
                                       << "DocId      INTEGER NOT NULL"
                                       << "UPDATE DocIdDef SET DocId = NULL WHERE rowid = (SELECT min(rowid) "
                                          "FROM DocIdDef)";
    }
    void damagedFileIsSaidWithWhatToDo() {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, row);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const db::Key key = db::Key::fromPassword(old);
        // The column's NOT NULL taken away for the write, and given back.
        QString notNull = column;
        notNull.replace(QStringLiteral(" NOT NULL"), QString());
        auto retext = [&](const QString& from, const QString& to) {
            return QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%1', '%2') WHERE name = '%3'")
                .arg(from, to, table);
        };
        QString failure;
        for (const QStringList& step :
             {QStringList{retext(column, notNull)}, QStringList{row}, QStringList{retext(notNull, column)}})
            QVERIFY2(testsupport::changeAsAnotherProgram(f.file(file), key, step, &failure),
                     qPrintable(failure));
        const QStringList all = opening(f.path(), old);
        QVERIFY(all.contains(file));

        QByteArray said;
        QCOMPARE(runDbpasswd(f.path(), kNew, &said), 1);
        QVERIFY2(said.contains(file.toUtf8() + " could not be given the new password: it is damaged") &&
                     said.contains("Restore it from a backup") && said.contains("Nothing was changed."),
                 said.constData());
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
        QCOMPARE(leftovers(f.path()), QStringList());
    }

    void everyFileGetsTheNewPassword() {
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        QVERIFY(all.size() >= 15);
        QVERIFY(all.contains(QStringLiteral("Y1_2026.mdb")));
        QVERIFY(all.contains(QStringLiteral("Masters.tpl")));

        QProcess p;
        p.start(tool(QStringLiteral("dbpasswd")), {f.path()});
        QVERIFY(p.waitForStarted());
        p.write((kNew + QLatin1Char('\n')).toUtf8());
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        QCOMPARE(iniPassword(f.path()), kNew);
        QCOMPARE(modeOf(f.file(QStringLiteral("brevix.ini"))), 0600);
        QCOMPARE(opening(f.path(), kNew), all);
        QCOMPARE(opening(f.path(), old), QStringList());
        QCOMPARE(leftovers(f.path()), QStringList());
        db::Connection year;
        year.open(f.file(QStringLiteral("Y1_2026.mdb")), db::Key::fromPassword(kNew));
        QCOMPARE(year.scalar(QStringLiteral("SELECT count(*) FROM SPOrd")).toInt(), 3);
    }

    // dbpasswd on a terminal turns echo off before it shows each prompt, so a
    // password typed as the prompt shows is neither shown nor dropped. Its
    // prompts go into a full pipe: the first is held back until the test has
    // seen the terminal's state while the tool waits to show it.
    void passwordTypedAtThePromptIsNeverShown() {
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QStringList all = opening(f.path(), iniPassword(f.path()));
        int master = -1, slave = -1;
        QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios t{};
        QCOMPARE(::tcgetattr(slave, &t), 0);
        t.c_lflag |= ECHO | ICANON;
        QCOMPARE(::tcsetattr(slave, TCSANOW, &t), 0);
        int prompts[2];
        QCOMPARE(::pipe2(prompts, O_CLOEXEC), 0);
        ::fcntl(prompts[1], F_SETPIPE_SZ, 4096);
        ::fcntl(prompts[1], F_SETFL, O_NONBLOCK);
        const QByteArray filler(4096, 'f');
        qint64 filled = 0;
        for (ssize_t n; (n = ::write(prompts[1], filler.constData(), filler.size())) > 0;)
            filled += n;
        ::fcntl(prompts[1], F_SETFL, 0);
        const QByteArray program = QFile::encodeName(tool(QStringLiteral("dbpasswd")));
        const QByteArray folder = QFile::encodeName(f.path());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(slave, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(prompts[1], STDERR_FILENO);
            ::execl(program.constData(), program.constData(), folder.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QVERIFY(pid > 0);
        ::close(slave);
        ::close(prompts[1]);
        struct Reap {
            pid_t pid;
            int status = -1;
            ~Reap() {
                if (status == -1) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                }
            }
        } child{pid};
        struct Close {
            int a, b;
            ~Close() {
                ::close(a);
                ::close(b);
            }
        } closer{master, prompts[0]};

        const auto echoing = [master] {
            termios now{};
            ::tcgetattr(master, &now);
            return (now.c_lflag & ECHO) != 0;
        };
        QElapsedTimer waited;
        waited.start();
        while (echoing()) {
            QVERIFY2(waitingIn(pid) != "pipe_write", "the prompt was shown with echo on");
            QVERIFY2(waited.elapsed() < 60000, "echo was never turned off");
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                child.status = status;
                QFAIL("dbpasswd ended before its prompt");
            }
            QTest::qWait(5);
        }
        // Typed while the prompt is on its way.
        const QByteArray typed = "pty secret\n";
        QCOMPARE(::write(master, typed.constData(), typed.size()), ssize_t(typed.size()));
        QByteArray said;
        readUntil(prompts[0], "New database password: ", said, 60000);
        // The second prompt may follow in the same read, the typed line being taken at once.
        QVERIFY2(said.mid(filled).startsWith("New database password: "), said.mid(filled).constData());
        readUntil(prompts[0], "The same again: ", said, 60000);
        QVERIFY2(said.endsWith("The same again: "), said.mid(filled).constData());
        QVERIFY(!echoing());
        QCOMPARE(::write(master, typed.constData(), typed.size()), ssize_t(typed.size()));
        QCOMPARE(::waitpid(pid, &child.status, 0), pid);
        readUntil(prompts[0], "\x01", said, 100);
        QVERIFY2(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0, said.mid(filled).constData());
        QByteArray shown;
        readUntil(master, "pty secret", shown, 200);
        QVERIFY2(!shown.contains("pty secret"), shown.constData());
        QCOMPARE(iniPassword(f.path()), QStringLiteral("pty secret"));
        QCOMPARE(opening(f.path(), QStringLiteral("pty secret")), all);
    }

    // A file open in another program (a process of its own) or in this one
    // stops the run before anything is written; once it is closed the run
    // goes through.
    void fileOpenElsewhereRefusesTheRun_data() {
        QTest::addColumn<bool>("otherProgram");
        QTest::newRow("open in another program") << true;
        QTest::newRow("open in this program") << false;
    }
    void fileOpenElsewhereRefusesTheRun() {
        QFETCH(bool, otherProgram);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        const QString held = f.file(QStringLiteral("M1.sdb"));

        QProcess other;
        db::Connection own;
        if (otherProgram) {
            other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), held, old});
            QVERIFY(other.waitForStarted());
            QVERIFY(other.waitForReadyRead(30000));
            QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));
        } else {
            own.open(held, db::Key::fromPassword(old));
        }
        try {
            datafiles::changePassword(f.path(), kNew);
            QFAIL("the run went through");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("M1.sdb")), qPrintable(e.description()));
            QVERIFY2(e.description().contains(otherProgram ? QStringLiteral("open in another program")
                                                           : QStringLiteral("open in this program")),
                     qPrintable(e.description()));
        }
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
        QCOMPARE(leftovers(f.path()), QStringList());

        if (otherProgram) {
            other.closeWriteChannel();
            QVERIFY(other.waitForFinished(30000));
        } else {
            own.close();
        }
        QCOMPARE(datafiles::changePassword(f.path(), kNew).size(), all.size());
        QCOMPARE(opening(f.path(), kNew), all);
    }

    // While the run holds the files, a program that opens one is turned away
    // instead of writing into a file about to be replaced.
    void fileHeldByTheRunIsNotOpenedElsewhere() {
        testsupport::ProgramFolder f;
        const QString path = f.file(QStringLiteral("S1.sdb"));
        const QString pw = iniPassword(f.path());
        db::FileHold hold(path);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), path, pw});
        QVERIFY(other.waitForStarted());
        QVERIFY(other.waitForFinished(30000));
        const QByteArray said = other.readAllStandardOutput();
        QVERIFY2(said.startsWith("refused ") && said.contains("new password"), said.constData());
    }

    // A run killed at each step of its swap in turn (after its copies are
    // checked, after its plan is recorded, after each rename, after the first
    // and the last kept-aside file is removed, after the plan is removed): the
    // next start of the program, or the next run of dbpasswd, leaves every file
    // and brevix.ini with one password (the old one when the kill came before
    // the plan, else the new one), nothing lost and nothing left over. A folder
    // that was never started (its templates, Settings.mdb and brevix.ini) keeps
    // each run short; the first step beyond the last is a run that ends.
    void killedRunIsSettledAtEveryStep() {
        const QString third = QStringLiteral("third pw");
        // What every file holds, read with the password given.
        auto contents = [](const QString& folder, const QString& password) {
            const db::Key key = db::Key::fromPassword(password);
            db::Connection settings, datSet;
            settings.open(QDir(folder).filePath(QStringLiteral("Settings.mdb")), key);
            datSet.open(QDir(folder).filePath(QStringLiteral("VLDATSet1.tpl")), key);
            return settings.scalar(QStringLiteral("SELECT group_concat(ToFile) FROM Files")).toString() +
                   QLatin1Char('/') +
                   datSet.scalar(QStringLiteral("SELECT count(*) FROM DocIdDef")).toString();
        };
        for (int at = 0;; ++at) {
            testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
            const QString old = iniPassword(f.path());
            QStringList all = opening(f.path(), old);
            QVERIFY(all.size() >= 9);
            const QString held = contents(f.path(), old);
            const QString step = QStringLiteral("killed at step %1: ").arg(at);

            QProcess run;
            run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stop"), QString::number(at),
                                                                QStringLiteral("kill"), f.path(), kNew});
            QVERIFY(run.waitForFinished(120000));
            if (run.exitStatus() == QProcess::NormalExit) {
                // No step left to be killed at: the whole run.
                QCOMPARE(run.exitCode(), 0);
                QCOMPARE(at, 2 * int(all.size() + 1) + 5);
                QCOMPARE(opening(f.path(), kNew), all);
                QCOMPARE(leftovers(f.path()), QStringList());
                break;
            }
            const QString settled = at == 0 ? old : kNew;
            const bool programFirst = at % 2 == 0;
            if (programFirst) {
                // The program's start settles it before it reads brevix.ini or
                // opens a file, whether the start-up files are opened ahead or not.
                std::jthread ahead;
                if (at % 4 == 0) {
                    ahead = Startup::PrepareInBackground(f.path(), MDIPur::startupFiles());
                    QVERIFY(ahead.joinable());
                }
                QVERIFY2(Startup::LoadConfiguredPassword(), qPrintable(step));
                // The work ahead copies installation files from their templates:
                // the folder is read once it is done.
                if (ahead.joinable()) ahead.join();
                QCOMPARE(iniPassword(f.path()), settled);
                const QStringList opened = opening(f.path(), settled);
                QVERIFY2(opened == databaseFiles(f.path()), qPrintable(step + opened.join(u' ')));
                for (const QString& name : std::as_const(all))
                    QVERIFY2(opened.contains(name), qPrintable(step + name));
                QVERIFY2(leftovers(f.path()).isEmpty(), qPrintable(step + leftovers(f.path()).join(u' ')));
                QCOMPARE(contents(f.path(), settled), held);
                Startup::InitGlobals();
                QVERIFY(Startup::ChkSettings()); // copies the installation files from their templates
                for (const QString& name : MDIPur::startupFiles()) {
                    db::Connection cn;
                    QVERIFY2(Startup::OpenProgramDb(cn, name), qPrintable(step + name));
                }
                all = opening(f.path(), settled);
            }
            // dbpasswd settles it first too, and then gives its own password.
            QByteArray said;
            QVERIFY2(runDbpasswd(f.path(), third, &said) == 0, said.constData());
            if (!programFirst)
                QVERIFY2(said.contains("has been finished") || at == 2 * int(all.size() + 1) + 4,
                         said.constData()); // killed after the plan's removal, the run had ended
            QCOMPARE(iniPassword(f.path()), third);
            QVERIFY2(opening(f.path(), third) == all, qPrintable(step));
            QVERIFY2(leftovers(f.path()).isEmpty(), qPrintable(step));
            QCOMPARE(contents(f.path(), third), held);
            QVERIFY(Startup::LoadConfiguredPassword());
        }
    }

    // A run broken off at each of its steps, among them while a file's copy
    // is re-keyed (which leaves the copy's journal): the next start settles
    // it, clerks save bills and rename a party, and the next run keeps every
    // one of those saves and gives every file its password.
    void rerunAfterABrokenRunKeepsEverySave_data() {
        QTest::addColumn<QString>("stopAt");
        QTest::newRow("re-keying the year file") << "rekey:Y1_2026.mdb";
        QTest::newRow("re-keying the masters") << "rekey:M1.sdb";
        QTest::newRow("re-keying a template") << "rekey:Masters.tpl";
        QTest::newRow("copies checked") << "0";
        QTest::newRow("plan recorded") << "1";
        QTest::newRow("first file kept aside") << "2";
        QTest::newRow("mid swap") << "9";
    }
    void rerunAfterABrokenRunKeepsEverySave() {
        QFETCH(QString, stopAt);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        QVERIFY(all.contains(QStringLiteral("Y1_2026.mdb")));

        QProcess run;
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--stop"), stopAt, QStringLiteral("kill"), f.path(), kNew});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        // The next start settles the run; then clerks save.
        QVERIFY(Startup::LoadConfiguredPassword());
        const QString settled = iniPassword(f.path());
        QCOMPARE(settled,
                 stopAt.startsWith(QLatin1String("rekey:")) || stopAt == QLatin1String("0") ? old : kNew);
        const QString party = QStringLiteral("RENAMED PARTY");
        qint64 bills = 0;
        qint32 partyId = 0;
        {
            const db::Key key = db::Key::fromPassword(settled);
            db::Connection year, masters;
            year.open(f.file(QStringLiteral("Y1_2026.mdb")), key);
            masters.open(f.file(QStringLiteral("M1.sdb")), key);
            for (int n = 1; n <= 3; ++n)
                year.execute(
                    QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate) "
                                   "SELECT max(SPId) + 1, 'RR', ?, 1, 2, 170, '2026-05-04' FROM SP"),
                    {900 + n});
            bills = year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toLongLong();
            partyId =
                masters.scalar(QStringLiteral("SELECT min(ActId) FROM ActMst WHERE ActId > 30")).toInt();
            QVERIFY(partyId > 30);
            masters.execute(QStringLiteral("UPDATE ActMst SET ActName = ? WHERE ActId = ?"),
                            {party, partyId});
        }

        const QString third = QStringLiteral("third pw");
        QByteArray said;
        QVERIFY2(runDbpasswd(f.path(), third, &said) == 0, said.constData());
        QCOMPARE(iniPassword(f.path()), third);
        QCOMPARE(opening(f.path(), third), all);
        QCOMPARE(leftovers(f.path()), QStringList());
        const db::Key key = db::Key::fromPassword(third);
        db::Connection year, masters;
        year.open(f.file(QStringLiteral("Y1_2026.mdb")), key);
        masters.open(f.file(QStringLiteral("M1.sdb")), key);
        QCOMPARE(year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toLongLong(), bills);
        QCOMPARE(year.scalar(QStringLiteral("SELECT count(*) FROM SP WHERE DocPref = 'RR'")).toInt(), 3);
        QCOMPARE(masters.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {partyId})
                     .toString(),
                 party);
    }

    // A journal beside a copy left by an earlier run (the copy itself gone) is
    // removed by the recovery, and the run goes through; one the recovery
    // cannot take for a run's own (here a folder of that name) stops the
    // run before that copy is opened, every file keeping its password.
    void journalBesideACopy_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("left by an earlier run") << false;
        QTest::newRow("not a run's") << true;
    }
    void journalBesideACopy() {
        QFETCH(bool, folder);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        const QString name = QStringLiteral("M1.sdb.rekey-journal");
        if (folder) {
            QVERIFY(QDir(f.path()).mkdir(name));
        } else {
            QFile stray(f.file(name));
            QVERIFY(stray.open(QIODevice::WriteOnly));
            stray.write(QByteArray(4096, 'j'));
            stray.close();
        }
        if (!folder) {
            QCOMPARE(datafiles::recoverPasswordChange(f.path()), datafiles::Recovery::Undone);
            QCOMPARE(leftovers(f.path()), QStringList());
            QCOMPARE(datafiles::changePassword(f.path(), kNew).size(), all.size());
            QCOMPARE(opening(f.path(), kNew), all);
            return;
        }
        try {
            datafiles::changePassword(f.path(), kNew);
            QFAIL("the run went through");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains(name), qPrintable(e.description()));
        }
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
        QCOMPARE(leftovers(f.path()), QStringList{name});
    }

    // A company file left in the middle of a save keeps its own journal
    // through the recovery (not a copy's), and opens rolled back.
    void liveFileJournalIsLeftToRollBack() {
        testsupport::ProgramFolder f;
        const db::Key key = db::Key::fromPassword(iniPassword(f.path()));
        const QString path = f.file(QStringLiteral("M1.sdb"));
        qint64 accounts = 0;
        {
            db::Connection cn;
            cn.open(path, key);
            accounts = cn.scalar(QStringLiteral("SELECT count(*) FROM ActMst")).toLongLong();
        }
        QVERIFY(testsupport::leaveMidSave(
            path, key,
            {QStringLiteral("DELETE FROM ActMst"),
             QStringLiteral("CREATE TABLE Unsaved AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                            "FROM n WHERE i < 1500) SELECT i, hex(randomblob(60)) AS b FROM n")}));
        QCOMPARE(datafiles::recoverPasswordChange(f.path()), datafiles::Recovery::None);
        QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
        db::Connection cn;
        cn.open(path, key);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM ActMst")).toLongLong(), accounts);
        QCOMPARE(
            cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Unsaved'")).toInt(),
            0);
        QCOMPARE(cn.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A year file may have any name: the company list names it.
    void yearFileNamedOnlyInTheCompanyListGetsThePassword() {
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QString odd = QStringLiteral("Year 2026-27.dat");
        QVERIFY(QFile::rename(f.file(QStringLiteral("Y1_2026.mdb")), QDir(f.path()).filePath(odd)));
        {
            db::Connection sys;
            sys.open(f.file(QStringLiteral("VLSYSDB.MDB")), db::Key::fromPassword(old));
            QCOMPARE(sys.execute(
                         QStringLiteral("UPDATE OldMst SET DbName = ? WHERE lower(DbName) = 'y1_2026.mdb'"),
                         {odd}),
                     1);
        }
        QVERIFY(datafiles::changePassword(f.path(), kNew).contains(odd));
        db::Connection year;
        year.open(QDir(f.path()).filePath(odd), db::Key::fromPassword(kNew));
        QCOMPARE(year.scalar(QStringLiteral("SELECT count(*) FROM SPOrd")).toInt(), 3);
    }

    // A plan that does not end with brevix.ini (cut short, or not the one the
    // run wrote) is damaged: nothing is swapped by it, the program does not
    // start on the folder and dbpasswd refuses it, so every file and
    // brevix.ini keep the old password. The plan as written finishes the change.
    void damagedPlanIsRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("as written") << QString();
        QTest::newRow("without brevix.ini") << "drop last";
        QTest::newRow("brevix.ini not last") << "ini first";
        QTest::newRow("cut short in brevix.ini") << "cut 4";
        QTest::newRow("cut short after a file") << "cut to first";
        QTest::newRow("no head") << "drop head";
        QTest::newRow("head only") << "head only";
        QTest::newRow("empty") << "empty";
    }
    void damagedPlanIsRefused() {
        QFETCH(QString, damage);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        // Killed just after its plan was recorded: every copy is beside its file.
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--stop"), QStringLiteral("1"), QStringLiteral("kill"), f.path(), kNew});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);

        QFile plan(f.file(QStringLiteral("dbpasswd.journal")));
        QVERIFY(plan.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = plan.readAll().split('\n');
        plan.close();
        QCOMPARE(lines.takeLast(), QByteArray());
        QVERIFY(lines.size() > 3);
        QCOMPARE(lines.last(), QByteArray("brevix.ini"));
        QByteArray text;
        if (damage == QLatin1String("drop last"))
            lines.removeLast();
        else if (damage == QLatin1String("ini first"))
            lines.insert(1, lines.takeLast());
        else if (damage == QLatin1String("cut to first"))
            lines = lines.mid(0, 2);
        else if (damage == QLatin1String("drop head"))
            lines.removeFirst();
        else if (damage == QLatin1String("head only"))
            lines = lines.mid(0, 1);
        if (damage != QLatin1String("empty")) text = lines.join('\n') + '\n';
        if (damage == QLatin1String("cut 4")) text.chop(4);
        QVERIFY(plan.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(plan.write(text), text.size());
        plan.close();

        const auto entries = [&f] {
            return QDir(f.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name);
        };
        const QStringList left = entries();
        QVERIFY(left.contains(QStringLiteral("brevix.ini.rekey")));
        if (damage.isEmpty()) {
            QCOMPARE(datafiles::recoverPasswordChange(f.path()), datafiles::Recovery::Finished);
            QCOMPARE(iniPassword(f.path()), kNew);
            QCOMPARE(opening(f.path(), kNew), all);
            QCOMPARE(leftovers(f.path()), QStringList());
            return;
        }
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::recoverPasswordChange(f.path()));
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("cannot be finished"));
            QVERIFY(!Startup::LoadConfiguredPassword());
        }
        QByteArray said;
        QVERIFY2(runDbpasswd(f.path(), QStringLiteral("third pw"), &said) != 0, said.constData());
        QCOMPARE(entries(), left);
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
    }

    // While a run is going, a recovery does nothing: neither the program's
    // start nor a second run touches the folder.
    void runningChangeIsLeftAlone() {
        testsupport::ProgramFolder f;
        const QStringList all = opening(f.path(), iniPassword(f.path()));
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--stop"), QStringLiteral("3"), QStringLiteral("pause"), f.path(), kNew});
        QVERIFY(run.waitForReadyRead(120000));
        QCOMPARE(run.readLine().trimmed(), QByteArray("paused"));
        QCOMPARE(datafiles::recoverPasswordChange(f.path()), datafiles::Recovery::Running);
        QVERIFY(QFileInfo::exists(f.file(QStringLiteral("dbpasswd.journal"))));
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::changePassword(f.path(), QStringLiteral("other")));
        QByteArray said;
        QCOMPARE(runDbpasswd(f.path(), QStringLiteral("other"), &said), 1);
        QVERIFY2(said.contains("being changed"), said.constData());
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(opening(f.path(), kNew), all);
        QCOMPARE(leftovers(f.path()), QStringList());
    }

    // The new brevix.ini is readable by its owner, and by its group when the
    // old one was; never by others, and never writable but by its owner.
    void iniKeepsItsGroupReadBit_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("owner only") << 0600 << 0600;
        QTest::newRow("group may read") << 0640 << 0640;
        QTest::newRow("everyone may read") << 0644 << 0640;
        QTest::newRow("group may write") << 0660 << 0640;
        QTest::newRow("others only") << 0604 << 0600;
    }

    void iniKeepsItsGroupReadBit() {
        QFETCH(int, before);
        QFETCH(int, after);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QString ini = f.file(QStringLiteral("brevix.ini"));
        QCOMPARE(::chmod(QFile::encodeName(ini).constData(), mode_t(before)), 0);
        datafiles::changePassword(f.path(), kNew);
        QCOMPARE(iniPassword(f.path()), kNew);
        QCOMPARE(modeOf(ini), after);
    }

    // A plan damaged after a run was killed is said with what the user can
    // do, and doing it leaves every file with the new password.
    void damagedPlanSaysWhatToDo_data() {
        QTest::addColumn<int>("killedAt");
        QTest::addColumn<QByteArray>("plan");
        QTest::newRow("cut short, nothing swapped")
            << 1 << QByteArray("BREVIX password change 1\nSettings.mdb\n");
        QTest::newRow("emptied, partway") << 4 << QByteArray();
        QTest::newRow("overwritten, partway") << 5 << QByteArray("\x00\x17garbage", 9);
    }

    void damagedPlanSaysWhatToDo() {
        QFETCH(int, killedAt);
        QFETCH(QByteArray, plan);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QStringList all = opening(f.path(), iniPassword(f.path()));
        QProcess run;
        run.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--stop"), QString::number(killedAt), QStringLiteral("kill"), f.path(), kNew});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QFile journal(f.file(QStringLiteral("dbpasswd.journal")));
        QVERIFY(journal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        journal.write(plan);
        journal.close();

        const QString advice = QStringLiteral("put the copy in X's place");
        QByteArray said;
        QCOMPARE(runDbpasswd(f.path(), QStringLiteral("other"), &said), 1);
        QVERIFY2(said.contains("is damaged") && said.contains(advice.toUtf8()), said.constData());
        {
            testsupport::Prompts p;
            p.expect(advice);
            QVERIFY(!Startup::LoadConfiguredPassword());
        }

        // What the message says, done by hand.
        const QDir dir(f.path());
        for (const QString& copy : dir.entryList({QStringLiteral("*.rekey")}, QDir::Files | QDir::Hidden)) {
            const QString target = dir.filePath(copy.chopped(6));
            QFile::remove(target);
            QVERIFY(QFile::rename(dir.filePath(copy), target));
        }
        for (const QString& old : dir.entryList({QStringLiteral("*.rekey-old")}, QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(dir.filePath(old)));
        QVERIFY(QFile::remove(journal.fileName()));
        QCOMPARE(iniPassword(f.path()), kNew);
        QCOMPARE(opening(f.path(), kNew), all);
        QVERIFY(Startup::LoadConfiguredPassword());
    }

    // Only a folder that a run staged brevix.ini in is a run's scrap: an entry
    // of a staging folder's name that is a link (to a folder outside, or to
    // the program folder itself) or a folder holding other things stays, with
    // what it leads to, and no run is said to have been undone.
    // With no plan, a copy beside its file is thrown away; a name ending in
    // the copies' suffix with no file beside it is left as it is.
    void copyWithoutItsFileStays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("scrap");
        QTest::newRow("a masters file's copy") << "M1.sdb.rekey" << true;
        QTest::newRow("the settings' copy") << "brevix.ini.rekey" << true;
        QTest::newRow("a file of the user's") << "notes.rekey" << false;
        QTest::newRow("a copy of a file not there") << "M9.sdb.rekey" << false;
    }
    void copyWithoutItsFileStays() {
        QFETCH(QString, name);
        QFETCH(bool, scrap);
        testsupport::ProgramFolder f;
        const QStringList all = opening(f.path(), iniPassword(f.path()));
        QFile file(f.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
        file.close();
        QCOMPARE(datafiles::recoverPasswordChange(f.path()),
                 scrap ? datafiles::Recovery::Undone : datafiles::Recovery::None);
        QCOMPARE(QFileInfo::exists(f.file(name)), !scrap);
        QCOMPARE(opening(f.path(), iniPassword(f.path())), all);
    }

    void stagingNameThatIsNoRunsFolderStays_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("scrap");
        QTest::newRow("a link to a folder outside") << "outside" << false;
        QTest::newRow("a link to the program folder") << "itself" << false;
        QTest::newRow("a folder holding other things") << "folder" << false;
        QTest::newRow("a run's staging folder") << "staging" << true;
    }
    void stagingNameThatIsNoRunsFolderStays() {
        QFETCH(QString, what);
        QFETCH(bool, scrap);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        QTemporaryDir out;
        const QDir dir(f.path());
        const QString entry = dir.filePath(QStringLiteral(".rekey-shared"));
        QString held;
        if (what == QLatin1String("outside")) {
            QVERIFY(QFile::link(out.path(), entry));
            held = out.path();
        } else if (what == QLatin1String("itself")) {
            QVERIFY(QFile::link(f.path(), entry));
        } else {
            QVERIFY(dir.mkdir(QFileInfo(entry).fileName()));
            held = entry;
        }
        if (!held.isEmpty()) {
            QStringList names{QStringLiteral("brevix.ini")};
            if (!scrap) {
                QVERIFY(QDir(held).mkdir(QStringLiteral("sub")));
                names << QStringLiteral("kept.txt") << QStringLiteral("sub/kept.txt");
            }
            for (const QString& n : std::as_const(names)) {
                QFile file(QDir(held).filePath(n));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("[Database]\nPassword=staged\n");
            }
        }
        const auto entries = [](const QString& folder) {
            QStringList all;
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                all << it.next();
            all.sort();
            return all;
        };
        const QStringList outBefore = entries(out.path());
        const QStringList all = opening(f.path(), iniPassword(f.path()));

        QCOMPARE(datafiles::recoverPasswordChange(f.path()),
                 scrap ? datafiles::Recovery::Undone : datafiles::Recovery::None);
        QCOMPARE(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink(), !scrap);
        QCOMPARE(entries(out.path()), outBefore);
        if (what == QLatin1String("folder")) QCOMPARE(entries(held).size(), 4);
        QCOMPARE(opening(f.path(), iniPassword(f.path())), all);
        if (scrap) return;
        // Nor does a start, or dbpasswd, which then gives its password.
        QVERIFY(Startup::LoadConfiguredPassword());
        QByteArray said;
        QVERIFY2(runDbpasswd(f.path(), kNew, &said) == 0, said.constData());
        QVERIFY2(!said.contains("undone"), said.constData());
        QCOMPARE(entries(out.path()), outBefore);
        QVERIFY(QFileInfo(entry).isSymLink() || QFileInfo(entry).isDir());
        QCOMPARE(opening(f.path(), kNew), all);
    }

    // A plan finishes only its own change: a copy put in a file's place must
    // open with the plan's new password and hold what the file holds. Another
    // company's masters (or another kind of file, or a copy under another
    // password) planted as M6.sdb's copy, or M6.sdb written after its copy
    // was made, or its copy given a table or an index in a form the program
    // never makes (a table as a select stops every reader of the file), leave
    // both files as they are, said with what to do; the run's own copy is put
    // in place.
    void planPutsInPlaceOnlyTheRunsOwnCopy_data() {
        QTest::addColumn<QString>("copyOf");  // the file planted as M6.sdb.rekey
        QTest::addColumn<QString>("keyedAs"); // the password it is given: "old" or "new"
        QTest::addColumn<bool>("written");    // M6.sdb written after the copy was made
        QTest::addColumn<QString>("planted"); // a form planted in the copy by another program
        QTest::addColumn<QString>("said");    // empty: the copy is put in place
        QTest::newRow("another installation's masters") << "M1.sdb"
                                                        << "new" << false << QString() << "its rows of";
        QTest::newRow("a year file") << "Y1_2026.mdb"
                                     << "new" << false << QString() << "its tables are not those of M6.sdb";
        QTest::newRow("its copy under the old password")
            << "M6.sdb"
            << "old" << false << QString() << "does not open with the new";
        QTest::newRow("written after its copy was made") << "M6.sdb"
                                                         << "new" << true << QString() << "its rows of";
        for (const testsupport::PlantedText& p : plantedInUnits())
            QTest::addRow("its copy with %s", qPrintable(p.name))
                << "M6.sdb"
                << "new" << false << p.name << "does not open with the new";
        QTest::newRow("the run's own copy") << "M6.sdb"
                                            << "new" << false << QString() << QString();
    }
    void planPutsInPlaceOnlyTheRunsOwnCopy() {
        QFETCH(QString, copyOf);
        QFETCH(QString, keyedAs);
        QFETCH(bool, written);
        QFETCH(QString, planted);
        QFETCH(QString, said);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const db::Key oldKey = db::Key::fromPassword(old), newKey = db::Key::fromPassword(kNew);
        const QString m6 = f.file(QStringLiteral("M6.sdb")), copy = m6 + QStringLiteral(".rekey");
        QVERIFY(QFile::copy(f.file(copyOf), copy));
        if (keyedAs == QLatin1String("new")) {
            db::Connection cn;
            cn.open(copy, oldKey);
            cn.executeScript(QStringLiteral("PRAGMA rekey = \"") + QString::fromLatin1(newKey.literal()) +
                             QStringLiteral("\";"));
        }
        for (const testsupport::PlantedText& p : plantedInUnits())
            if (p.name == planted) {
                QString failure;
                QVERIFY2(testsupport::changeAsAnotherProgram(copy, newKey, p.statements, &failure),
                         qPrintable(failure));
            }
        {
            // The new brevix.ini beside the old one, as a run stages it.
            QTemporaryDir staging;
            datafiles::writeIni(staging.path(), kNew);
            QVERIFY(QFile::copy(QDir(staging.path()).filePath(QStringLiteral("brevix.ini")),
                                f.file(QStringLiteral("brevix.ini.rekey"))));
        }
        const auto units = [](const QString& path, const db::Key& key) {
            db::Connection cn;
            cn.open(path, key);
            return cn.scalar(QStringLiteral("SELECT group_concat(UnitSName) FROM UnitMst")).toString();
        };
        if (written) {
            db::Connection cn;
            cn.open(m6, oldKey);
            cn.execute(QStringLiteral("INSERT INTO UnitMst (UnitId, UnitSName) VALUES (900, 'LATE')"));
        }
        const QString m6Units = units(m6, oldKey);
        const QByteArray m6Bytes = bytesOf(m6), copyBytes = bytesOf(copy);
        const QString plan = f.file(QStringLiteral("dbpasswd.journal"));
        {
            QFile file(plan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("BREVIX password change 1\nM6.sdb\nbrevix.ini\n");
        }
        if (said.isEmpty()) {
            QCOMPARE(datafiles::recoverPasswordChange(f.path()), datafiles::Recovery::Finished);
            QCOMPARE(units(m6, newKey), m6Units);
            QCOMPARE(iniPassword(f.path()), kNew);
            QCOMPARE(leftovers(f.path()), QStringList());
            return;
        }
        const auto refused = [&](const QString& text) {
            return text.contains(said) && text.contains(plan) &&
                   text.contains(QStringLiteral("undo the change by hand"));
        };
        try {
            datafiles::recoverPasswordChange(f.path());
            QFAIL("the plan was finished");
        } catch (const db::DbError& e) {
            QVERIFY2(refused(e.description()), qPrintable(e.description()));
        }
        {
            testsupport::Prompts p;
            p.expect(said);
            QVERIFY(!Startup::LoadConfiguredPassword());
            QVERIFY2(refused(p.lastText()), qPrintable(p.lastText()));
        }
        QByteArray toolSaid;
        QCOMPARE(runDbpasswd(f.path(), QStringLiteral("third pw"), &toolSaid), 1);
        QVERIFY2(toolSaid.contains(said.toUtf8()), toolSaid.constData());
        QCOMPARE(bytesOf(m6), m6Bytes);
        QCOMPARE(bytesOf(copy), copyBytes);
        QVERIFY(QFileInfo::exists(plan));
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(units(m6, oldKey), m6Units);
        // Undone by hand as it says: nothing was kept aside, so the plan and the copies go.
        for (const QString& n : {plan, copy, f.file(QStringLiteral("brevix.ini.rekey"))})
            QVERIFY(QFile::remove(n));
        QVERIFY(Startup::LoadConfiguredPassword());
        QCOMPARE(units(m6, oldKey), m6Units);
    }

    // A plan naming a file that is missing stops the start, naming the plan
    // and what to do; done, the start goes on and the change is finished for
    // the other files. A copy without its file is never put in its place.
    void planNamingAMissingFileSaysWhatToDo_data() {
        QTest::addColumn<bool>("copyThere");
        QTest::newRow("file and copy missing") << false;
        QTest::newRow("only a copy there") << true;
    }
    void planNamingAMissingFileSaysWhatToDo() {
        QFETCH(bool, copyThere);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QString old = iniPassword(f.path());
        const QString copy = f.file(QStringLiteral("M2.sdb.rekey"));
        if (copyThere) QVERIFY(QFile::copy(f.file(QStringLiteral("Masters.tpl")), copy));
        const QString plan = f.file(QStringLiteral("dbpasswd.journal"));
        {
            QFile file(plan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("BREVIX password change 1\nM2.sdb\nbrevix.ini\n");
        }
        {
            testsupport::Prompts p;
            p.expect(QStringLiteral("M2.sdb, which is missing"));
            QVERIFY(!Startup::LoadConfiguredPassword());
            const QString text = p.lastText();
            QVERIFY2(text.contains(plan) && text.contains(QStringLiteral("take its line out of the plan")) &&
                         text.contains(copyThere ? QStringLiteral("remove M2.sdb.rekey")
                                                 : QStringLiteral("M2.sdb back from a backup")),
                     qPrintable(text));
        }
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("M2.sdb"))));
        QCOMPARE(QFileInfo::exists(copy), copyThere);
        // What it says, done.
        {
            QFile file(plan);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("BREVIX password change 1\nbrevix.ini\n");
        }
        if (copyThere) QVERIFY(QFile::remove(copy));
        QVERIFY(Startup::LoadConfiguredPassword());
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(leftovers(f.path()), QStringList());
    }

    // A plan naming anything but a plain file of its folder is refused by the
    // program's start and by dbpasswd, with what it names: nothing is swapped
    // by it, so a file outside the folder, reached through "..", an absolute
    // name or a link, is never replaced by a planted copy nor removed.
    void planNamesOnlyFilesOfItsFolder_data() {
        QTest::addColumn<QString>("name");  // the plan's name; <out> the outside folder
        QTest::addColumn<QString>("plant"); // the copy planted, relative to the folder
        QTest::addColumn<QString>("link");  // a link made in the folder first: "name>target"
        QTest::newRow("up and out") << "../<out>/victim.txt"
                                    << "../<out>/victim.txt.rekey" << QString();
        QTest::newRow("absolute") << "<abs>/victim.txt"
                                  << "../<out>/victim.txt.rekey" << QString();
        QTest::newRow("dot dot") << ".."
                                 << "...rekey" << QString();
        QTest::newRow("through a linked folder") << "sub/victim.txt"
                                                 << "../<out>/victim.txt.rekey"
                                                 << "sub>../<out>";
        QTest::newRow("the file a link out") << "victim.txt"
                                             << "victim.txt.rekey"
                                             << "victim.txt>../<out>/victim.txt";
        QTest::newRow("the copy a link out")
            << "Settings.mdb" << QString() << "Settings.mdb.rekey>../<out>/victim.txt";
        QTest::newRow("a dangling link") << "Settings.mdb" << QString() << "Settings.mdb.rekey>../<out>/gone";
        // A folder whose name begins with the program folder's is outside it too.
        QTest::newRow("the copy a link into the folder's twin")
            << "Settings.mdb" << QString() << "Settings.mdb.rekey>../<twin>/victim.txt";
        QTest::newRow("the file a link into the folder's twin") << "victim.txt"
                                                                << "victim.txt.rekey"
                                                                << "victim.txt>../<twin>/victim.txt";
        QTest::newRow("a control character") << "Settings.mdb\r" << QString() << QString();
    }

    void planNamesOnlyFilesOfItsFolder() {
        QFETCH(QString, name);
        QFETCH(QString, plant);
        QFETCH(QString, link);
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        QTemporaryDir out(QFileInfo(f.path()).absolutePath() + QStringLiteral("/outside-XXXXXX"));
        QVERIFY(out.isValid());
        // /x/prog2 beside /x/prog.
        const QString twin = f.path() + QLatin1Char('2');
        QVERIFY(QDir().mkdir(twin));
        struct RemoveTwin {
            QString path;
            ~RemoveTwin() { QDir(path).removeRecursively(); }
        } removeTwin{twin};
        const bool inTwin = link.contains(QLatin1String("<twin>"));
        const auto place = [&](QString text) {
            return text.replace(QStringLiteral("<out>"), QFileInfo(out.path()).fileName())
                .replace(QStringLiteral("<twin>"), QFileInfo(twin).fileName())
                .replace(QStringLiteral("<abs>"), out.path());
        };
        const QString victim = QDir(inTwin ? twin : out.path()).filePath(QStringLiteral("victim.txt"));
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(victim, "keep me"));
        const QDir dir(f.path());
        QString planted;
        if (!plant.isEmpty()) {
            planted = dir.filePath(place(plant));
            QVERIFY(write(planted, "planted"));
        }
        if (!link.isEmpty()) {
            const QStringList parts = place(link).split(QLatin1Char('>'));
            QVERIFY(QFile::link(parts[1], dir.filePath(parts[0])));
        }
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        QFile plan(f.file(QStringLiteral("dbpasswd.journal")));
        QVERIFY(plan.open(QIODevice::WriteOnly));
        plan.write("BREVIX password change 1\n" + place(name).toUtf8() + "\nbrevix.ini\n");
        plan.close();
        const auto entries = [&dir] {
            return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
        };
        const QStringList before = entries();

        const QString said = QStringLiteral("a change only swaps files of its own folder");
        QString refusal = QStringLiteral("(the plan was taken)");
        try {
            datafiles::recoverPasswordChange(f.path());
        } catch (const db::DbError& e) {
            refusal = e.description();
        }
        QCOMPARE(bytesOf(victim), QByteArray("keep me"));
        QVERIFY(!QFileInfo::exists(victim + QStringLiteral(".rekey-old")));
        if (!planted.isEmpty()) QVERIFY(QFileInfo::exists(planted));
        QCOMPARE(entries(), before);
        QVERIFY2(refusal.contains(said), qPrintable(refusal));
        {
            testsupport::Prompts p;
            p.expect(said);
            QVERIFY(!Startup::LoadConfiguredPassword());
        }
        QByteArray dbpasswdSaid;
        QVERIFY(runDbpasswd(f.path(), QStringLiteral("third pw"), &dbpasswdSaid) != 0);
        QVERIFY2(dbpasswdSaid.contains(said.toUtf8()), dbpasswdSaid.constData());
        QCOMPARE(bytesOf(victim), QByteArray("keep me"));
        QCOMPARE(entries(), before);
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
    }

    // A change refuses to start where a file it would swap is a link leading
    // out of the folder: its plan would be refused.
    void changeRefusesALinkOut() {
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        QTemporaryDir out(QFileInfo(f.path()).absolutePath() + QStringLiteral("/outside-XXXXXX"));
        const QString moved = QDir(out.path()).filePath(QStringLiteral("Settings.mdb"));
        QVERIFY(QFile::rename(f.file(QStringLiteral("Settings.mdb")), moved));
        QVERIFY(QFile::link(moved, QDir(f.path()).filePath(QStringLiteral("Settings.mdb"))));
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        try {
            datafiles::changePassword(f.path(), kNew);
            QFAIL("the change ran");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("is a link leading out of the folder")),
                     qPrintable(e.description()));
        }
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
        QCOMPARE(leftovers(f.path()), QStringList());
    }

    // A brevix.ini that cannot be read is said as such, by the program's
    // start, dbpasswd and edpasswd, not as a password never configured.
    void unreadableIniIsSaid_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("no read permission") << "mode";
    }

    void unreadableIniIsSaid() {
        QFETCH(QString, how);
        if (how == QLatin1String("mode") && ::geteuid() == 0) QSKIP("root reads every file");
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        const QString ini = f.file(QStringLiteral("brevix.ini"));
        const QString kept = ini + QStringLiteral(".kept");
        if (how == QLatin1String("folder")) {
            QVERIFY(QFile::rename(ini, kept));
            QVERIFY(QDir().mkdir(ini));
        } else {
            QCOMPARE(::chmod(QFile::encodeName(ini).constData(), 0), 0);
        }
        const QString words = QStringLiteral("brevix.ini cannot be read");
        {
            testsupport::Prompts p;
            p.expect(words);
            QVERIFY(!Startup::LoadConfiguredPassword());
        }
        QByteArray said;
        QCOMPARE(runDbpasswd(f.path(), kNew, &said), 1);
        QVERIFY2(said.contains(words.toUtf8()), said.constData());
        QProcess ed;
        ed.start(tool(QStringLiteral("edpasswd")), {f.path(), QStringLiteral("1")});
        ed.closeWriteChannel();
        QVERIFY(ed.waitForFinished(60000));
        QCOMPARE(ed.exitCode(), 1);
        const QByteArray edSaid = ed.readAllStandardError();
        QVERIFY2(edSaid.contains(words.toUtf8()), edSaid.constData());

        if (how == QLatin1String("folder")) {
            QVERIFY(QDir().rmdir(ini));
            QVERIFY(QFile::rename(kept, ini));
        } else {
            QCOMPARE(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
        }
        QVERIFY(Startup::LoadConfiguredPassword());
    }

    // A run that fails leaves every file as it was, and no copy: a file that
    // cannot be re-keyed (here one that is no database of the folder) fails
    // it after other files were copied; a copy that cannot be put in its
    // file's place (the second rename of the swap, of the second file) fails
    // it mid-swap, and the file already swapped is put back too. A file kept
    // aside by an earlier run stops it before anything is copied, and stays.
    void failedRunLeavesEveryFileAsItWas_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("a file that cannot be re-keyed") << "junk"
                                                        << "ZZ9.sdb";
        QTest::newRow("second rename of the swap fails") << "second rename"
                                                         << "every file is as it was";
        QTest::newRow("a kept-aside file of an earlier run") << "kept aside"
                                                             << "M1.sdb.rekey-old";
    }
    void failedRunLeavesEveryFileAsItWas() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        testsupport::ProgramFolder f;
        const QString old = iniPassword(f.path());
        const QStringList all = opening(f.path(), old);
        QStringList left;
        if (fault == QLatin1String("junk")) {
            QFile junk(f.file(QStringLiteral("ZZ9.sdb")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'z'));
            junk.close();
        } else if (fault == QLatin1String("kept aside")) {
            QVERIFY(
                QFile::copy(f.file(QStringLiteral("M1.sdb")), f.file(QStringLiteral("M1.sdb.rekey-old"))));
            left << QStringLiteral("M1.sdb.rekey-old");
        } else {
            // After the second file is kept aside its copy goes: the rename
            // that would put it in place fails.
            datafiles::setPasswordSwapHook([&f](int step) {
                if (step != 4) return;
                const QDir dir(f.path());
                for (const QString& kept : dir.entryList({QStringLiteral("*.rekey-old")}, QDir::Files)) {
                    const QString copy = dir.filePath(kept.chopped(4));
                    if (QFileInfo::exists(copy)) QFile::remove(copy);
                }
            });
        }
        try {
            datafiles::changePassword(f.path(), kNew);
            datafiles::setPasswordSwapHook({});
            QFAIL("the run went through");
        } catch (const db::DbError& e) {
            datafiles::setPasswordSwapHook({});
            QVERIFY2(e.description().contains(said), qPrintable(e.description()));
        }
        QCOMPARE(iniPassword(f.path()), old);
        QCOMPARE(opening(f.path(), old), all);
        QCOMPARE(leftovers(f.path()), left);

        if (fault == QLatin1String("junk")) {
            // The same password again, an empty one or one of two lines: refused.
            QVERIFY(QFile::remove(f.file(QStringLiteral("ZZ9.sdb"))));
            for (const QString& bad : {old, QString(), QStringLiteral("a\nb")})
                QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::changePassword(f.path(), bad));
            QCOMPARE(opening(f.path(), old), all);
        }
        if (fault == QLatin1String("kept aside")) {
            // Removed as the message says, the run goes through.
            QVERIFY(QFile::remove(f.file(QStringLiteral("M1.sdb.rekey-old"))));
            QCOMPARE(datafiles::changePassword(f.path(), kNew).size(), all.size());
            QCOMPARE(opening(f.path(), kNew), all);
            QCOMPARE(leftovers(f.path()), QStringList());
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--hold")) return holdFile(args);
    if (args.size() == 6 && args.at(1) == QLatin1String("--stop")) return stoppedRun(args);
    TestDbPasswd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dbpasswd.moc"
