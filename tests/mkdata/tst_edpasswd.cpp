// A company's edit/delete password set and changed with edpasswd: only after
// the super user's password, only a password the prompt can match, and only
// the company named.

#include "Fixture.h"
#include "IniFiles.h"
#include "Planted.h"

#include "company/Login.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the folder part of BREVIX_MKDATA counts: with /b/bin/mkdata there, tool("dbshell") gives
// /b/bin/dbshell.
QString tool(const QString& name) {
    return QFileInfo(qEnvironmentVariable("BREVIX_MKDATA")).dir().filePath(name);
}

// The code stays -1 when the tool did not start or did not finish in time, so neither a check for
// 0 nor one for a positive code accepts such a run.
struct Run {
    int code = -1;
    QString err;
};

const QByteArray kSmile = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units

// edpasswd (or its copy `program`) on `folder` for company `id`, its stdin
// the given lines. With `asNobody` (when run as root) the tool runs as the
// user nobody, who may not write what only root may.
Run edpasswd(const QString& folder, const QString& id, const QByteArrayList& lines, bool asNobody = false,
             const QString& program = {}) {
    QProcess p;
    if (asNobody) {
        // Runs in the child between fork and exec. Groups and group id go first, since after
        // setuid the process may no longer change them. _exit skips the exit handlers copied from
        // the test process, and refusedRunsChangeNothing reads code 99 as "could not become
        // nobody".
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited HOME would be root's, which nobody may not enter.
        env.insert(QStringLiteral("HOME"), folder);
        p.setProcessEnvironment(env);
    }
    p.start(program.isEmpty() ? tool(QStringLiteral("edpasswd")) : program, {folder, id});
    if (!p.waitForStarted()) return {};
    // An empty list writes nothing, so the tool meets the end of its input at once. {"admin", ""}
    // sends "admin\n\n" and {"admin"} sends "admin\n": an empty answer and a missing one are
    // different input.
    for (const QByteArray& l : lines)
        p.write(l + '\n');
    // Ends the tool's input once the lines are written; without it a tool waiting for one more
    // line would block until the timeout below.
    p.closeWriteChannel();
    // After 60 seconds the default Run is returned, and the destructor of QProcess kills the tool
    // still running.
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// A folder of its own under /tmp for a run as the user nobody, who cannot
// reach a build inside a home folder such as root's (mode 700): the folder
// may be passed through but not listed by others, and holds a copy of the
// tool (its libraries are the system's) and of the program folder's files
// the tool reads.
class NobodyRun {
public:
    // Each step needs the one before it, and m_ok becomes true only when the last has succeeded. A
    // constructor cannot return a failure, so the caller asks ok() before using the paths.
    NobodyRun() {
        // mkdtemp writes the name it chose over the six X, so the template has to be a writable
        // buffer.
        QByteArray name = "/tmp/brevix-edpasswd-XXXXXX";
        if (!::mkdtemp(name.data())) return;
        // Set before the steps that may still fail, so that the destructor removes the folder
        // after a partial setup too.
        m_dir = QString::fromLocal8Bit(name);
        // mkdtemp creates the folder with mode 700, which would stop nobody at the door.
        if (::chmod(name.constData(), 0711) != 0) return;
        m_program = QDir(m_dir).filePath(QStringLiteral("edpasswd"));
        m_folder = QDir(m_dir).filePath(QStringLiteral("folder"));
        // QFile::copy takes over the permissions of the source, whatever the build gave it, hence
        // the explicit ones. The group gets none: the run as nobody drops its groups, so the bits
        // for others decide.
        m_ok = QFile::copy(tool(QStringLiteral("edpasswd")), m_program) &&
               QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther) &&
               QDir().mkdir(m_folder) &&
               QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther);
    }
    ~NobodyRun() {
        // An empty path makes QDir mean the working directory; without the check a failed mkdtemp
        // would end in that directory being removed.
        if (!m_dir.isEmpty()) QDir(m_dir).removeRecursively();
    }
    // The destructor deletes the folder, so two objects may not share one. std::optional::emplace
    // builds the object in place and needs no copy.
    NobodyRun(const NobodyRun&) = delete;
    NobodyRun& operator=(const NobodyRun&) = delete;

    bool ok() const { return m_ok; }
    QString program() const { return m_program; }
    QString folder() const { return m_folder; }
    // The file `name` of `from` into the folder, readable by others.
    bool take(const QString& from, const QString& name) {
        // QFile::copy does not overwrite, so taking the same name twice returns false. The copy
        // has no write bit for anyone, the owner included.
        const QString to = QDir(m_folder).filePath(name);
        return QFile::copy(QDir(from).filePath(name), to) &&
               QFile::setPermissions(to, QFile::ReadOwner | QFile::ReadOther);
    }

private:
    QString m_dir, m_program, m_folder;
    bool m_ok = false;
};

// A file that cannot be opened gives the same empty result as a file of 0 bytes; a caller
// comparing two results must first check that one is not empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Lets the test table carry an IniFile from addColumn to QFETCH.
Q_DECLARE_METATYPE(testsupport::IniFile)

class TestEdPasswd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tools read brevix.ini as the program does, however an editor saved it.
    void toolsReadBrevixIniAsEditorsSaveIt_data() {
        QTest::addColumn<testsupport::IniFile>("ini");
        for (const testsupport::IniFile& f : testsupport::iniFiles())
            QTest::newRow(qPrintable(f.name)) << f;
    }
    // Builds a small company list locked with the password the ini should yield, then has dbshell
    // and edpasswd open it. An empty ini.password marks a row where no password can be read and
    // both tools must report ini.problem.
    void toolsReadBrevixIniAsEditorsSaveIt() {
        QFETCH(testsupport::IniFile, ini);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("VLSYSDB.MDB"));
        {
            // The inner block ends the connection before the tools open the file.
            db::Connection cn;
            // The list is locked in the rows without a readable password too, so the tools cannot
            // get in by using none.
            cn.create(list, db::Key::fromPassword(ini.password.isEmpty() ? QStringLiteral("kx42-files")
                                                                         : ini.password));
            cn.executeScript(datafiles::schemaSql(datafiles::FileKind::System));
            cn.execute(QStringLiteral("INSERT INTO NewMst (NewId, NewName) VALUES (1, 'OWN WORKS')"));
            cn.execute(QStringLiteral("INSERT INTO VLCompSettings (usPass) VALUES (?)"),
                       {datafiles::hashPassword(QStringLiteral("admin"))});
        }
        if (ini.exists) {
            QFile f(dir.filePath(QStringLiteral("brevix.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.bytes);
        }
        QProcess shell;
        shell.start(tool(QStringLiteral("dbshell")), {list, QStringLiteral("SELECT NewName FROM NewMst")});
        QVERIFY(shell.waitForFinished(60000));
        const QString shellSaid = QString::fromUtf8(shell.readAllStandardError());
        // The wrong super user password is deliberate: "not correct" shows that edpasswd read the
        // ini and opened the list, and nothing gets changed. The exit code is 1 in both cases, so
        // only the message tells them apart.
        const Run ed = edpasswd(dir.path(), QStringLiteral("1"), {"not-the-su"});
        QCOMPARE(ed.code, 1);
        if (ini.password.isEmpty()) {
            QCOMPARE(shell.exitCode(), 1);
            // Without a brevix.ini beside the file, dbshell tries the tool's own.
            if (ini.exists) QVERIFY2(shellSaid.contains(ini.problem), qPrintable(shellSaid));
            QVERIFY2(ed.err.contains(ini.problem), qPrintable(ed.err));
        } else {
            QCOMPARE(shell.exitCode(), 0);
            QCOMPARE(shell.readAllStandardOutput(), QByteArray("OWN WORKS\n"));
            QVERIFY2(ed.err.contains(QStringLiteral("not correct")), qPrintable(ed.err));
        }
    }

    void refusedRunsChangeNothing_data() {
        QTest::addColumn<QString>("companyId");
        // The first line answers for the super user password, the second is the new password.
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QString>("setup"); // what is done to the folder first
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong super user password") << "1" << QByteArrayList{"adm1n", "n3w"} << ""
                                                   << "not correct";
        QTest::newRow("no super user password") << "1" << QByteArrayList{} << ""
                                                << "not correct";
        QTest::newRow("empty new password") << "1" << QByteArrayList{"admin", ""} << ""
                                            << "no new password was given";
        QTest::newRow("no new password") << "1" << QByteArrayList{"admin"} << ""
                                         << "no new password was given";
        // Sixteen characters, one past the limit.
        QTest::newRow("longer than 15") << "1" << QByteArrayList{"admin", "sixteen-chars-xx"} << ""
                                        << "1 to 15 characters";
        // 16 characters in 32 UTF-16 units and 64 bytes; fifteen of them are accepted in
        // changesThePasswordOfTheCompanyNamed, so the two rows mark the limit from both sides.
        QTest::newRow("sixteen emoji") << "1" << QByteArrayList{"admin", kSmile.repeated(16)} << ""
                                       << "1 to 15 characters";
        // Four characters, well within the length: the blank alone is the reason for the refusal.
        QTest::newRow("blank at its end") << "1" << QByteArrayList{"admin", "n3w "} << ""
                                          << "1 to 15 characters";
        QTest::newRow("a tab inside") << "1" << QByteArrayList{"admin", "n3\tw"} << ""
                                      << "may not hold control characters";
        QTest::newRow("an escape inside") << "1" << QByteArrayList{"admin", "n3w\x1b[0m"} << ""
                                          << "may not hold control characters";
        // The bytes FF and FE occur nowhere in valid UTF-8.
        QTest::newRow("not UTF-8") << "1" << QByteArrayList{"admin", "n3w\xff\xfe"} << ""
                                   << "not valid UTF-8 text";
        QTest::newRow("no such company") << "9" << QByteArrayList{"admin", "n3w"} << ""
                                         << "no company 9";
        QTest::newRow("not a company id") << "one" << QByteArrayList{"admin", "n3w"} << ""
                                          << "usage";
        // The setup texts are matched literally in refusedRunsChangeNothing; one that matches no
        // branch there would leave the folder as it was.
        QTest::newRow("brevix.ini unreadable") << "1" << QByteArrayList{"admin", "n3w"} << "ini is a folder"
                                               << "brevix.ini cannot be read";
        QTest::newRow("brevix.ini names no password")
            << "1" << QByteArrayList{"admin", "n3w"} << "ini without password"
            << "brevix.ini names no database password";
        QTest::newRow("company list of 0 bytes")
            << "1" << QByteArrayList{"admin", "n3w"} << "empty company list"
            << "VLSYSDB.MDB is empty (0 bytes)";
        QTest::newRow("system database read-only") << "1" << QByteArrayList{"admin", "n3w"} << "read-only"
                                                   << "VLSYSDB.MDB is read-only; nothing was changed";
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("NewMst"), QStringLiteral("NewName")))
            QTest::addRow("company list with %s", qPrintable(p.name))
                << "1" << QByteArrayList{"admin", "n3w"} << QStringLiteral("planted ") + p.name
                << QStringLiteral(" holds ") + p.object;
    }

    // Spoils the folder as the row asks, runs the tool, puts the folder back and only then checks.
    // The closing checks open the company through the same brevix.ini and VLSYSDB.MDB, so they
    // need both in working order.
    void refusedRunsChangeNothing() {
        QFETCH(QString, companyId);
        QFETCH(QByteArrayList, lines);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        testsupport::ProgramFolder f;
        const QString ini = f.file(QStringLiteral("brevix.ini"));
        const QString kept = ini + QStringLiteral(".kept");
        const QString sys = f.file(QStringLiteral("VLSYSDB.MDB"));
        bool asNobody = false;
        const QString keptSys = sys + QStringLiteral(".kept");
        if (setup == QLatin1String("ini is a folder")) {
            QVERIFY(QFile::rename(ini, kept));
            // A folder of that name cannot be opened as a file even by root, whom permission bits
            // would not stop.
            QVERIFY(QDir().mkdir(ini));
        } else if (setup == QLatin1String("ini without password")) {
            QVERIFY(QFile::rename(ini, kept));
            QFile text(ini);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // The semicolon turns the Password line into a comment, so the section is there but
            // the key is not.
            text.write("[Database]\n; Password=\n");
        } else if (setup == QLatin1String("empty company list")) {
            QVERIFY(QFile::rename(sys, keptSys));
            QFile empty(sys);
            // Opening for writing creates the file, and nothing is written to it: 0 bytes.
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (setup.startsWith(QLatin1String("planted "))) {
            // Copied, not renamed, because the planted statements have to run on the real list in
            // its place.
            QVERIFY(QFile::copy(sys, keptSys));
            for (const testsupport::PlantedText& p :
                 testsupport::plantedTexts(QStringLiteral("NewMst"), QStringLiteral("NewName")))
                if (QStringLiteral("planted ") + p.name == setup) {
                    QString failure;
                    QVERIFY2(testsupport::changeAsAnotherProgram(
                                 sys, db::Key::fromPassword(Paths::configuredPassword(f.path())),
                                 p.statements, &failure),
                             qPrintable(failure));
                }
        } else if (setup == QLatin1String("read-only")) {
            // Root writes any file: the tool then runs as a user who may read
            // the files only (their copies, read-only to everyone).
            asNobody = ::geteuid() == 0;
            if (!asNobody)
                QVERIFY(QFile::setPermissions(sys, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // Filled only for a run as nobody. Its destructor removes the folder under /tmp on every
        // way out, a failed QVERIFY included.
        std::optional<NobodyRun> nobody;
        QByteArray nobodySys;
        if (asNobody) {
            // Wherever the build lies: the tool and the files it reads copied
            // where that user may reach them.
            nobody.emplace();
            QVERIFY(nobody->ok());
            QVERIFY(nobody->take(f.path(), QStringLiteral("brevix.ini")));
            QVERIFY(nobody->take(f.path(), QStringLiteral("VLSYSDB.MDB")));
            // Taken before the run, to be compared byte for byte after it.
            nobodySys = bytesOf(QDir(nobody->folder()).filePath(QStringLiteral("VLSYSDB.MDB")));
            QVERIFY(!nobodySys.isEmpty());
        }
        const Run r = nobody ? edpasswd(nobody->folder(), companyId, lines, true, nobody->program())
                             : edpasswd(f.path(), companyId, lines);
        if (nobody) {
            // 99 comes from the child that could not change its user, a negative code from a
            // program that did not start or finish. Leaving here needs no restoring, as this setup
            // changed nothing in the program folder itself.
            if (r.code == 99 || r.code < 0)
                QSKIP("The user nobody cannot run a program from /tmp here (mounted noexec, or no such "
                      "user): the run as a user who may not write cannot be made.");
            // The closing checks look at the program folder, which this run never used, so its own
            // copy is compared here.
            QCOMPARE(bytesOf(QDir(nobody->folder()).filePath(QStringLiteral("VLSYSDB.MDB"))), nobodySys);
        }
        if (setup == QLatin1String("ini is a folder")) {
            QVERIFY(QDir().rmdir(ini));
            QVERIFY(QFile::rename(kept, ini));
        } else if (setup == QLatin1String("ini without password")) {
            QVERIFY(QFile::remove(ini));
            QVERIFY(QFile::rename(kept, ini));
        } else if (setup == QLatin1String("empty company list") ||
                   setup.startsWith(QLatin1String("planted "))) {
            QVERIFY(QFile::remove(sys));
            QVERIFY(QFile::rename(keptSys, sys));
        } else if (setup == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(sys, QFile::ReadOwner | QFile::WriteOwner));
        }
        // Checked after the restoring, since a failed check leaves the function at once. Above 0
        // also rules out the -1 of a tool that never ran.
        QVERIFY2(r.code > 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        f.openCompany(1, 2);
        // Company 6 is checked beside company 1, so a change that reached the wrong company would
        // show as well.
        QVERIFY(company::EdtDelPasswordMatches(Globals::cnSysDb2, 1, testsupport::kSampleEdtDelPass));
        QVERIFY(company::EdtDelPasswordMatches(Globals::cnSysDb2, 6, testsupport::kSampleEdtDelPass));
    }

    // The new password replaces the old one of that company alone, stored
    // hashed; its length is counted in characters, not in UTF-16 units.
    void changesThePasswordOfTheCompanyNamed_data() {
        QTest::addColumn<QByteArray>("password");
        // The upper limit exactly, with blanks inside, which are allowed where one at the end is
        // not.
        QTest::newRow("fifteen characters") << QByteArray("T@pti 15 chars!");
        // 8 characters but 16 UTF-16 units: a count in units would refuse it as longer than 15.
        QTest::newRow("eight emoji") << kSmile.repeated(8);
        QTest::newRow("fifteen emoji") << kSmile.repeated(15);
        // Seven characters in ten bytes, with one letter of two bytes and one of three.
        QTest::newRow("letters beyond ASCII") << QByteArray("T\xC3\xA4pti-\xE0\xA4\x95");
    }

    void changesThePasswordOfTheCompanyNamed() {
        QFETCH(QByteArray, password);
        const QString plain = QString::fromUtf8(password);
        testsupport::ProgramFolder f;
        // Company 6 is changed while company 1 is the one opened below, so the change must follow
        // the id given, and company 1 must keep its old password.
        const Run r = edpasswd(f.path(), QStringLiteral("6"), {"admin", password});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        f.openCompany(1, 2);
        db::Connection& sys = Globals::cnSysDb2;
        QVERIFY(company::EdtDelPasswordMatches(sys, 6, plain));
        QVERIFY(!company::EdtDelPasswordMatches(sys, 6, testsupport::kSampleEdtDelPass));
        // One UTF-16 unit less must not match, which would show a password cut short. For the
        // emoji rows this leaves half a character at the end.
        QVERIFY(!company::EdtDelPasswordMatches(sys, 6, plain.chopped(1)));
        QVERIFY(company::EdtDelPasswordMatches(sys, 1, testsupport::kSampleEdtDelPass));
        // A look at the stored field itself: not even the first three units of the password, such
        // as "T@p", may appear in it.
        QVERIFY(!sys.scalar(QStringLiteral("SELECT NewRes2 FROM NewMst WHERE NewId = 6"))
                     .toString()
                     .contains(plain.left(3)));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestEdPasswd)
#include "tst_edpasswd.moc"
