/*
 * Builds one sample folder of encrypted SQLite files and checks what it ships, how further company
 * and year files are made beside it, and how the command-line tools treat folders in various
 * states. initTestCase makes the shared sample and its key; tests that change, break or kill
 * something work in temporary folders. To refill those quickly, SampleHooks makes a sample run
 * copy the shared files instead of building them. The program also has a second role: started with
 * --stop it performs one sample run and kills itself at a chosen point, and the kill tests start
 * it so and examine what is left.
 */
#include "Fixture.h"
#include "MkData.h"
#include "Planted.h"

#include "company/Login.h"
#include "company/Passwords.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <csignal>
#include <cstdio>

using datafiles::FileKind;

namespace {

// Takes the password from the folder's own configuration, so a test can open files in a folder
// whose password it did not choose.
db::Key sampleKey(const QString& folder) {
    return db::Key::fromPassword(Paths::configuredPassword(folder));
}

// The query filters on type alone, so views and indexes are left out, while a table SQLite makes
// for itself, such as sqlite_sequence, would be listed. The order is by bytes, with capitals
// before small letters.
QStringList tablesIn(db::Connection& cn) {
    QStringList names;
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (; !rs.eof(); rs.next())
        names << rs.value(0).toString();
    return names;
}

// The stored text carries its own salt and cost settings, so libsodium can check a password
// against it, whereas hashing the password again would give a different text. The password goes in
// as UTF-8 bytes, and a text that is no valid hash counts as no match.
bool verifies(const QString& hash, const QString& password) {
    const QByteArray h = hash.toLatin1(), p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), p.size()) == 0;
}

// Collects the menu items granted to one user of company 1. Rows with another section code or
// without the right set to '1' are left out, and a menu named twice counts once.
QSet<QString> menusOf(db::Connection& sec, int userId) {
    QSet<QString> menus;
    db::Recordset rs =
        sec.query(QStringLiteral("SELECT MenuName FROM UserRights WHERE UserId = ? AND NewId = 1 "
                                 "AND SecCd = ? AND Rights = '1'"),
                  {userId, datafiles::rightsSection()});
    for (; !rs.eof(); rs.next())
        menus.insert(rs.value(0).toString());
    return menus;
}

// Runs a tool that lies beside the program named in BREVIX_MKDATA. The result is its exit code, or
// -1 when it did not start, took longer than two minutes or crashed, so a crash is not taken for a
// refusal with status 1. In the first two cases out and err keep what they held.
int runTool(const QString& name, const QStringList& args, QByteArray* out = nullptr,
            QByteArray* err = nullptr, const QString& workingFolder = {}) {
    const QString tool = QFileInfo(qEnvironmentVariable("BREVIX_MKDATA")).dir().filePath(name);
    QProcess p;
    if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
    p.start(tool, args);
    if (!p.waitForFinished(120000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Every entry of a folder with its bytes, as their digest (a folder's entry
// as "<folder>", a link as "<link to>" and where it points).
QMap<QString, QByteArray> contentsOf(const QString& folder) {
    // Comparing two of these maps shows added, removed and changed entries at once. It goes one
    // level deep: a change inside a subfolder does not show, so tests call it again on the folder
    // they care about.
    QMap<QString, QByteArray> all;
    // QDir::System is needed for links whose target does not exist; without it such a link would
    // drop out of the map and its loss would go unnoticed.
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(f.filePath());
        // The link test comes before isDir, which follows links: a link to a folder would
        // otherwise be recorded as a folder and its target would be lost.
        if (f.isSymLink())
            all.insert(f.fileName(), "<link to>" + QFile::encodeName(f.symLinkTarget()));
        else
            all.insert(f.fileName(),
                       f.isDir() ? QByteArray("<folder>")
                       : file.open(QIODevice::ReadOnly)
                           ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                           : QByteArray("?"));
    }
    return all;
}

// Every file of `from` but brevix.ini into `to`: the sample's files made in no time.
void copySampleFiles(const QString& from, const QString& to) {
    // QFile::copy refuses to overwrite, so an existing target ends in the exception too. It is a
    // DbError because this runs inside buildSample, whose callers here catch that type. The folder
    // being filled keeps its own brevix.ini.
    for (const QString& n : QDir(from).entryList(QDir::Files, QDir::Name))
        if (n != QLatin1String("brevix.ini") && !QFile::copy(QDir(from).filePath(n), QDir(to).filePath(n)))
            throw db::DbError(-1, QStringLiteral("cannot copy ") + n);
}

// A copy of a folder's files and links (a link as the link).
void copyFolder(const QString& from, const QString& to) {
    // Handles files and links only; a subfolder makes QFile::copy fail and so the test. Since
    // QVERIFY returns from this function alone, callers ask QTest::currentTestFailed() afterwards.
    for (const QFileInfo& f :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(f.fileName());
        if (f.isSymLink())
            QVERIFY(QFile::link(f.symLinkTarget(), target));
        else
            QVERIFY2(QFile::copy(f.filePath(), target), qPrintable(f.fileName()));
    }
}

// The work folders of sample runs left in a folder.
QStringList runFoldersIn(const QString& folder, const char* prefix) {
    // The prefixes begin with a dot, so QDir::Hidden is needed to see them. Files and links of
    // such a name are listed as well as folders, by bare name and not by path.
    return QDir(folder).entryList({QLatin1String(prefix) + QLatin1Char('*')},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Resets the sample run's test hooks when it goes.
struct SampleHooks {
    // The lambda keeps its own copy of the sample's path, because it is stored in mkdata and
    // called later, from within buildSample.
    explicit SampleHooks(const QString& sample) {
        mkdata::setSampleMaker([sample](const QString& staging) { copySampleFiles(sample, staging); });
    }
    // Both hooks outlive a test, and a failing QVERIFY returns early, so the reset sits in a
    // destructor. It clears the step hook too, which the constructor does not set but several
    // tests set themselves.
    ~SampleHooks() {
        mkdata::setSampleStepHook({});
        mkdata::setSampleMaker({});
    }
};

// --stop <step> <sample> <folder>: a forced sample run into <folder>, its
// files copied from <sample>, killed (as kill -9 would) at that step. Steps
// "making" and "copying": killed, its first files made, while it writes a
// file of the sample (under its name with ".part", its journal beside it),
// or while it copies one where the system makes no unnamed files (QFile::copy
// writes it under a temporary name then).
int killedSampleRun(const QStringList& args) {
    // For the words "making" and "copying" toInt gives 0, while the tests count steps from 1, so
    // the step hook below stays quiet and the replaced maker does the killing.
    const int at = args.at(2).toInt();
    const QString sample = args.at(3);
    SampleHooks hooks(sample);
    if (args.at(2) == QLatin1String("making") || args.at(2) == QLatin1String("copying"))
        mkdata::setSampleMaker([sample,
                                copying = args.at(2) == QLatin1String("copying")](const QString& staging) {
            // Name order makes the choice repeatable: the first two templates are copied whole,
            // and the third lends its name to the half-written file.
            const QStringList made =
                QDir(sample).entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name);
            for (const QString& n : made.mid(0, 2))
                QFile::copy(QDir(sample).filePath(n), QDir(staging).filePath(n));
            if (copying) {
                // This imitates what a killed copy leaves behind: a temporary name and only part
                // of the content. The flush hands the 5000 bytes to the system first, since
                // SIGKILL runs no destructors that would do it.
                QFile half(QDir(staging).filePath(QStringLiteral("qt_temp.Kq3xZ9")));
                if (half.open(QIODevice::WriteOnly)) half.write(QByteArray(5000, 'h'));
                half.flush();
                ::raise(SIGKILL);
            }
            // The transaction is left open on purpose. While it runs SQLite keeps a journal beside
            // the database, so the kill leaves two files, which nextRunAfterAKilledOne counts. The
            // 200 rows give the transaction real content.
            db::Connection cn;
            cn.create(QDir(staging).filePath(made.value(2) + QStringLiteral(".part")), sampleKey(staging));
            db::Transaction t(cn);
            cn.executeScript(QStringLiteral("CREATE TABLE Half (Id INTEGER PRIMARY KEY, Name TEXT);"));
            for (int i = 0; i < 200; ++i)
                cn.execute(QStringLiteral("INSERT INTO Half (Name) VALUES (?)"),
                           {QString(100, QLatin1Char('x'))});
            ::raise(SIGKILL);
        });
    // SIGKILL cannot be caught, so nothing in buildSample gets to tidy up. That is the difference
    // from the step hook in stoppedSampleRunPutsTheFolderBack, which throws and lets the run undo
    // its work.
    mkdata::setSampleStepHook([at](int step) {
        if (step == at) ::raise(SIGKILL);
    });
    try {
        mkdata::buildSample(args.at(4), true);
    } catch (const db::DbError& e) {
        // The reason goes to standard output, where killedSampleRunKeepsWhatItSetAside reads it
        // for its failure message. The exit code 1 distinguishes a refused run from a killed one,
        // which has no normal exit at all.
        std::printf("failed %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}

} // namespace

// Slots that only read use the shared sample through open() and file(); slots that write use
// folders of their own, so the order of the tests does not matter once initTestCase has run.
class TestMkData : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir; // one sample built here by the test itself
    // Path of the shared sample, empty until initTestCase sets it. Tests must not change its
    // files, since others compare copies with them byte by byte.
    QString m_sample;
    // Key of the shared sample; it can be derived only after the sample's brevix.ini exists.
    db::Key m_key;

    QString file(const QString& name) const { return QDir(m_sample).filePath(name); }

    // A folder as an earlier --templates run and a start left it: its own
    // brevix.ini (with another password), the templates, the installation
    // files made from them, a file of its user, and a link named as the
    // staging folder of earlier runs, leading to a folder outside (`outside`).
    void makeEarlierFolder(const QString& folder, const QString& outside) {
        // The password is written first, so buildTemplates already finds one configured in the
        // folder. A password other than the sample's makes it visible if a later run replaced this
        // brevix.ini.
        datafiles::writeIni(folder, QStringLiteral("another7"));
        mkdata::buildTemplates(folder);
        const QDir dir(folder);
        // These three copies are files that a sample run also brings, so a forced run has to set
        // them aside. Without them the tests would exercise placing but hardly replacing.
        for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
            QVERIFY(QFile::copy(dir.filePath(datafiles::templateName(k)),
                                dir.filePath(datafiles::installedName(k))));
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("the clerk's own notes\n");
        notes.close();
        QFile kept(QDir(outside).filePath(QStringLiteral("kept.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("not the sample's\n");
        kept.close();
        // The link leads out of the folder. A run that cleaned up by following it would delete
        // kept.txt, which the callers notice through their snapshot of the outside folder.
        QVERIFY(QFile::link(outside, dir.filePath(QStringLiteral(".mkdata-sample.part"))));
    }

    // The steps a forced run into such a folder takes: four, one for each
    // file it moves in, one for each it sets aside.
    int sampleSteps(const QString& folder) const {
        // For example, with three sample files of which one is already in the folder this gives 4
        // + 2 + 1 + 1 = 8. The stop and kill tests use the number to prove that they reached every
        // step. brevix.ini is left out because the folder keeps its own.
        int steps = 4;
        for (const QString& n : QDir(m_sample).entryList(QDir::Files))
            if (n != QLatin1String("brevix.ini"))
                steps += QFileInfo(QDir(folder).filePath(n)).exists() ? 2 : 1;
        return steps;
    }
    // Opens a file of the shared sample under its key. A file that cannot be opened raises a
    // DbError, so callers need no check of their own.
    db::Connection open(const QString& name) {
        db::Connection cn;
        cn.open(file(name), m_key);
        return cn;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots and runs none of them if it fails, so they can
    // rely on m_sample and m_key.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The folder does not exist yet, so buildSample has to create it and choose the password
        // itself. Tests with a brevix.ini of their own cover the other case.
        m_sample = m_dir.filePath(QStringLiteral("sample"));
        QElapsedTimer t;
        t.start();
        mkdata::buildSample(m_sample);
        qInfo("buildSample: %lld ms", t.elapsed());
        QCOMPARE(Paths::configuredPassword(m_sample), QStringLiteral("qv5871mkp"));
        m_key = sampleKey(m_sample);
    }

    void everyFileOpensWithTheConfiguredKeyAndHoldsItsSchema_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        // A kind can have a template name, an installed name and a name per company, and gives an
        // empty text for those it lacks. Each name that exists becomes a row, so a newly added
        // kind is tested without a change here.
        for (FileKind k : datafiles::allKinds()) {
            if (!datafiles::templateName(k).isEmpty())
                QTest::newRow(qPrintable(datafiles::templateName(k))) << datafiles::templateName(k) << int(k);
            if (!datafiles::installedName(k).isEmpty())
                QTest::newRow(qPrintable(datafiles::installedName(k)))
                    << datafiles::installedName(k) << int(k);
            if (!datafiles::companyFileName(k, 1).isEmpty())
                QTest::newRow(qPrintable(datafiles::companyFileName(k, 1)))
                    << datafiles::companyFileName(k, 1) << int(k);
        }
        // Year files are listed by hand because their names hold the starting year as well as the
        // company's number.
        QTest::newRow("Y1_2025.mdb") << QStringLiteral("Y1_2025.mdb") << int(FileKind::Year);
        QTest::newRow("Y1_2026.mdb") << QStringLiteral("Y1_2026.mdb") << int(FileKind::Year);
    }
    void everyFileOpensWithTheConfiguredKeyAndHoldsItsSchema() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFile raw(file(name));
        QVERIFY2(raw.open(QIODevice::ReadOnly), qPrintable(name));
        // An unencrypted SQLite database starts with this readable text in its first 16 bytes. An
        // encrypted one must not show it, which is checked on the raw file, before any database
        // code touches it.
        QVERIFY2(!raw.read(16).startsWith("SQLite format 3"), "the file is not encrypted");
        raw.close();

        db::Connection wrong;
        // A wrong key must be refused by open itself, not by the first query after it.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 wrong.open(file(name), db::Key::fromPassword(QStringLiteral("wrong"))));

        db::Connection cn = open(name);
        QStringList expected = datafiles::tableNames(FileKind(kind));
        QStringList actual = tablesIn(cn);
        // tablesIn sorts by bytes and the schema list has an order of its own, so both are sorted
        // alike first. The comparison after that still tells capitals from small letters and
        // catches a table too many as well as one too few.
        expected.sort(Qt::CaseInsensitive);
        actual.sort(Qt::CaseInsensitive);
        QCOMPARE(actual, expected);
    }

    void templateListCopiesTheInstallationFiles() {
        db::Connection cn = open(QStringLiteral("Settings.mdb"));
        // Each row pairs a file to copy from with the name it gets. The sources must be bare names
        // that exist in the sample folder, and the targets must be exactly the three installation
        // files.
        db::Recordset rs = cn.query(QStringLiteral("SELECT FrFile, ToFile, Ext1 FROM Files WHERE MdlId = 16 "
                                                   "AND FileType = '1' ORDER BY ToFile"));
        QStringList to;
        for (; !rs.eof(); rs.next()) {
            const QString from = rs.value(0).toString();
            QVERIFY(Paths::isBareName(from));
            QVERIFY2(QFileInfo::exists(file(from)), qPrintable(from));
            QCOMPARE(rs.value(2).toString(), QStringLiteral("0"));
            to << rs.value(1).toString();
        }
        // The order follows the query's sorting by ToFile: "VLDATSet1" comes before "VLSYSDB"
        // because D sorts before S in the third letter.
        QCOMPARE(to, (QStringList{QStringLiteral("DataWork.mdb"), QStringLiteral("VLDATSet1.mdb"),
                                  QStringLiteral("VLSYSDB.MDB")}));
    }

    void companyAndYearsPointAtExistingYearFiles() {
        db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
        // The sample company, and a second one whose bills carry charges at document level.
        QCOMPARE(sys.scalar(QStringLiteral("SELECT count(*) FROM NewMst")).toInt(), 2);
        // The whole text is compared, since single positions in it act as settings and a shift by
        // one character would change all that follow.
        QCOMPARE(sys.scalar(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = 1")).toString(),
                 QStringLiteral("001626122111012105101201111112200020000000010101"));
        // Both companies ship with an edit/delete password.
        for (int id : {1, 6})
            QVERIFY(company::EdtDelPasswordMatches(sys, id, testsupport::kSampleEdtDelPass));

        // The dates are stored as year-month-day text, so sorting them as text sorts them by time.
        // The two years join without a gap: one ends on 31 March 2026, the next begins on 1 April.
        db::Recordset rs = sys.query(QStringLiteral(
            "SELECT OldId, OldFrDt, OldToDt, DbName FROM OldMst WHERE NewId = 1 ORDER BY OldFrDt"));
        const QList<QStringList> expected{
            {QStringLiteral("1"), QStringLiteral("2025-04-01"), QStringLiteral("2026-03-31")},
            {QStringLiteral("2"), QStringLiteral("2026-04-01"), QStringLiteral("2027-03-31")}};
        int n = 0;
        for (; !rs.eof(); rs.next(), ++n) {
            // This guards the index into expected when the table holds more rows than it should;
            // the count after the loop catches too few.
            QVERIFY(n < expected.size());
            QCOMPARE(rs.value(0).toString(), expected[n][0]);
            QCOMPARE(rs.value(1).toString(), expected[n][1]);
            QCOMPARE(rs.value(2).toString(), expected[n][2]);
            const QString db = rs.value(3).toString();
            QVERIFY2(Paths::isBareName(db), qPrintable(db));
            QVERIFY2(QFileInfo::exists(file(db)), qPrintable(db));
        }
        QCOMPARE(n, expected.size());
    }

    void passwordsAreStoredAsSaltedHashes() {
        db::Connection sys = open(QStringLiteral("VLSYSDB.MDB"));
        QCOMPARE(sys.scalar(QStringLiteral("SELECT count(*) FROM VLCompSettings")).toInt(), 1);
        const QString su = sys.scalar(QStringLiteral("SELECT usPass FROM VLCompSettings")).toString();
        // The prefix names the hashing method and shows that the column holds a libsodium text and
        // not the password. The next two checks show that it matches the right password, and that
        // letter case counts.
        QVERIFY(su.startsWith(QLatin1String("$argon2")));
        QVERIFY(verifies(su, QStringLiteral("admin")));
        QVERIFY(!verifies(su, QStringLiteral("Admin")));

        db::Connection sec = open(QStringLiteral("S1.sdb"));
        const QList<QPair<QString, QString>> users{{QStringLiteral("ravi"), QStringLiteral("ravi123")},
                                                   {QStringLiteral("meena"), QStringLiteral("meena123")}};
        for (const auto& [name, pw] : users) {
            const QString hash =
                sec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserName = ? AND NewId = 1"),
                           {name})
                    .toString();
            QVERIFY2(!hash.contains(pw), "a password is stored as typed");
            QVERIFY2(verifies(hash, pw), qPrintable(name));
            // A user's hash must not open with the super user's password, which would happen if
            // one hash had been shipped for everyone.
            QVERIFY(!verifies(hash, QStringLiteral("admin")));
        }
        // Two different hashes in the whole table: neither user shares the other's.
        QCOMPARE(sec.scalar(QStringLiteral("SELECT count(DISTINCT UserPass) FROM UserMst")).toInt(), 2);

        // The super user's password ships as set now: matched exactly as typed.
        QCOMPARE(sys.scalar(QStringLiteral("SELECT usPassAsTyped FROM VLCompSettings")).toInt(), 1);
        const QString made = datafiles::hashPassword(QStringLiteral("admin"));
        // The trailing blank in the second check shows that nothing is trimmed before hashing.
        QVERIFY(verifies(made, QStringLiteral("admin")));
        QVERIFY(!verifies(made, QStringLiteral("admin ")));
    }

    void rightsNameMenuItemsPerUser() {
        db::Connection sec = open(QStringLiteral("S1.sdb"));
        // The two users stand for a wide and a narrow set of rights. For the first, a few items
        // are checked as present and two as withheld; for the second, whole groups of names are
        // ruled out as well.
        const QSet<QString> ravi = menusOf(sec, 1), meena = menusOf(sec, 2);
        for (const char* m : {"M", "mnuMain0", "mnuEnt0", "mnuPurOrd1", "mnuPur1", "mnuBuyReq1",
                              "mnuPendRpt2", "mnuDocPrnFrmtDef1"})
            QVERIFY2(ravi.contains(QLatin1String(m)), m);
        QVERIFY(!ravi.contains(QStringLiteral("mnuUsrMst1")));
        QVERIFY(!ravi.contains(QStringLiteral("mnuUsrRights1")));
        for (const char* m :
             {"mnuPurOrd1", "mnuPur1", "mnuQTNRec1", "mnuPOSch1", "mnuBuyReq1", "mnuPurBillPass1"})
            QVERIFY2(meena.contains(QLatin1String(m)), m);
        // Goes through everything the second user may open, not a list of forbidden names, so a
        // right added by mistake shows up even if nobody thought of it here.
        for (const QString& m : meena)
            QVERIFY2(!m.startsWith(QLatin1String("mnuRpt")) && !m.endsWith(QLatin1Char('2')) &&
                         m != QLatin1String("mnuUtil0"),
                     qPrintable(m));
        // Every named item is a rights-controlled menu of the main window (or the tree's root).
        for (const QString& m : ravi + meena)
            QVERIFY2(m == QLatin1String("M") || (m.startsWith(QLatin1String("mnu")) && m.back().isDigit()),
                     qPrintable(m));
        // The inner grouping returns a row only for an id used more than once. With no duplicate
        // there is no row, and scalar then gives an invalid QVariant, which is what is compared
        // here. Several later tests use the same form.
        QCOMPARE(sec.scalar(QStringLiteral(
                     "SELECT count(*) FROM UserRights GROUP BY UserRightsId HAVING count(*) > 1")),
                 QVariant());
    }

    void linkStepsAndEntryFormsAreShipped() {
        db::Connection m = open(QStringLiteral("M1.sdb"));
        // One link between two kinds of document: each side is a document type and number, and
        // baseEdit is the value the link must carry.
        struct Step {
            const char* t1;
            int d1;
            const char* t2;
            int d2;
            const char* baseEdit;
        };
        // The links form a chain that meets in one kind: 5 leads to 2, and both 2 and 164 lead to
        // 170. A link that is not there gives an empty text, which matches none of the expected
        // values.
        for (const Step& s :
             {Step{"2", 5, "2", 2, "4"}, Step{"2", 2, "1", 170, "4"}, Step{"1", 164, "1", 170, "1"}}) {
            const QVariant be =
                m.scalar(QStringLiteral("SELECT BaseEdit FROM AgQDef WHERE NewId = 1 AND DocType1 = ? "
                                        "AND DocId1 = ? AND DocType2 = ? AND DocId2 = ?"),
                         {QLatin1String(s.t1), s.d1, QLatin1String(s.t2), s.d2});
            QCOMPARE(be.toString(), QLatin1String(s.baseEdit));
        }
        // The quotation received takes part in no link.
        QCOMPARE(m.scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE DocId1 = 198 OR DocId2 = 198"))
                     .toInt(),
                 0);
        // No step may be taken only from a link: the invoice can be entered directly.
        QCOMPARE(m.scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE substr(AgQDefExt1, 1, 1) = '2'"))
                     .toInt(),
                 0);

        db::Connection x = open(QStringLiteral("X1.sdb"));
        // The two years share one file and are told apart by OldId alone, so a query without it
        // could return the other year's form. Only the order window differs between them; the
        // second menu item opens the same form in both.
        for (int year : {1, 2}) {
            // 2025-26 takes its orders in the window with taxes per line, 2026-27 in the other.
            QCOMPARE(
                x.scalar(QStringLiteral(
                             "SELECT FormName FROM FormDef WHERE NewId = 1 AND OldId = ? AND MenuName = ?"),
                         {year, QStringLiteral("mnuPurOrd1")})
                    .toString(),
                year == 1 ? QStringLiteral("frmPO") : QStringLiteral("frmPOKMV"));
            QCOMPARE(
                x.scalar(QStringLiteral(
                             "SELECT FormName FROM FormDef WHERE NewId = 1 AND OldId = ? AND MenuName = ?"),
                         {year, QStringLiteral("mnuPur1")})
                    .toString(),
                QStringLiteral("frmPur170EX"));
        }
        // Two years with two menu items each make four rows, so the year loop above has seen all
        // of them.
        QCOMPARE(x.scalar(QStringLiteral("SELECT count(DISTINCT FormDefId) FROM FormDef")).toInt(), 4);
        for (int docId : {170, 164, 165})
            QCOMPARE(
                x.scalar(QStringLiteral(
                             "SELECT Steps FROM LinkStepSN WHERE NewId = 1 AND DocId = ? AND DocType = '1'"),
                         {docId})
                    .toInt(),
                1);
        // substr counts from 1, so this reads the ninth character of the settings text.
        QCOMPARE(
            x.scalar(QStringLiteral("SELECT substr(Set1, 9, 1) FROM DocSet WHERE NewId = 1 AND DocId = 2 "
                                    "AND ERPDocType = '2' AND LocId = 0"))
                .toString(),
            QStringLiteral("0"));
        QCOMPARE(x.scalar(QStringLiteral("SELECT PrintName FROM PrintSet WHERE NewId = 1")).toString(),
                 QStringLiteral("LPT1"));
    }

    void printFormatsPointAtTheShippedLists() {
        // The formats lie in the company's file and the lists they refer to in a file shared by
        // the installation. No foreign key can span the two, so the test follows the ids itself.
        db::Connection x = open(QStringLiteral("X1.sdb"));
        db::Connection ds = open(QStringLiteral("VLDATSet1.mdb"));
        QCOMPARE(x.scalar(QStringLiteral(
                              "SELECT FrmtName FROM PrnFrmt WHERE NewId = 1 AND OldId = 1 AND DocId = 2 "
                              "AND ERPDocType = '2'"))
                     .toString(),
                 QStringLiteral("rptPO.rpt"));
        // Each row is looked up by its ids in the other file. A list id that exists but belongs to
        // another kind of document fails too: FrmtList is searched with the document number as
        // well, and the form's document number is compared.
        db::Recordset rs =
            x.query(QStringLiteral("SELECT DocId, FrmtName, FrmtListId, FormListId FROM PrnFrmt"));
        int n = 0;
        for (; !rs.eof(); rs.next(), ++n) {
            QVERIFY(Paths::isBareName(rs.value(1).toString()));
            QCOMPARE(
                ds.scalar(QStringLiteral("SELECT FrmtName FROM FrmtList WHERE FrmtListId = ? AND DocId = ?"),
                          {rs.value(2), rs.value(0)}),
                rs.value(1));
            QCOMPARE(
                ds.scalar(QStringLiteral("SELECT DocId FROM FormList WHERE FormListId = ?"), {rs.value(3)}),
                rs.value(0));
        }
        // Without this an empty table would pass, since the loop would have checked nothing.
        QVERIFY(n >= 5);
        // The kinds the system names, with their families and kind words.
        QCOMPARE(
            ds.scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = 164 AND ERPDocType = '1'"))
                .toString(),
            QStringLiteral("DLCH"));
        QCOMPARE(
            ds.scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = 170 AND ERPDocType = '1'"))
                .toString(),
            QStringLiteral("PURC"));
        // These are the document numbers that the other checks and the link steps rely on, with a
        // few more; each must have a definition.
        for (int docId : {1, 2, 5, 6, 69, 164, 165, 170, 198})
            QVERIFY2(ds.exists(QStringLiteral("SELECT 1 FROM DocIdDef WHERE DocId = ?"), {docId}),
                     qPrintable(QString::number(docId)));
    }

    void fixedAccountsAndPartiesAreConsistent() {
        db::Connection m = open(QStringLiteral("M1.sdb"));
        // An account whose number is built in, with the group it must lie in.
        struct Fixed {
            int act;
            int grp;
        };
        // These ids are fixed, so they are compared as numbers: account 2 in group 6, 3 in 7 and
        // 29 in 24. An account that is absent gives 0 and fails.
        for (const Fixed& f : {Fixed{2, 6}, Fixed{3, 7}, Fixed{29, 24}})
            QCOMPARE(
                m.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ? AND NewId = 1"), {f.act})
                    .toInt(),
                f.grp);
        QCOMPARE(m.scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = 29")).toString(),
                 QStringLiteral("TDS"));
        QCOMPARE(m.scalar(QStringLiteral("SELECT ActGrpName FROM ActGrpMst WHERE ActGrpId = 24")).toString(),
                 QStringLiteral("DUTIES & TAXES"));
        QCOMPARE(m.scalar(QStringLiteral("SELECT ActGrpType FROM ActGrpMst WHERE ActGrpId = 7")).toString(),
                 QStringLiteral("PURC"));
        // Parties created from documents land in group 4, whose type both party look-ups accept.
        QCOMPARE(m.scalar(QStringLiteral("SELECT ActGrpType FROM ActGrpMst WHERE ActGrpId = 4")).toString(),
                 QStringLiteral("PRTY"));
        // Every vendor is offered by the party lists and has its details.
        const int vendors =
            m.scalar(QStringLiteral(
                         "SELECT count(*) FROM ActMst JOIN ActGrpMst ON ActMst.ActGrpId = ActGrpMst.ActGrpId "
                         "WHERE ActMst.NewId = 1 AND ActMst.ActId > 30 "
                         "AND ActGrpType IN ('ASST', 'LIAB', 'EMPLY', 'PRTY', 'CASH')"))
                .toInt();
        // Accounts above 30 are the sample's parties, after the fixed ones. The limit is a lower
        // bound, so more parties can be added without touching the test.
        QVERIFY(vendors >= 8);
        // A debtor in the customer group, which the sales bill's consignee and customer take.
        QCOMPARE(m.scalar(QStringLiteral("SELECT g.ActGrpType FROM ActMst a JOIN ActGrpMst g ON g.ActGrpId = "
                                         "a.ActGrpId WHERE a.ActId = 41 AND a.NewId = 1"))
                     .toString(),
                 QStringLiteral("CUST"));
        // Looks for parties without a details row; the count must be 0. The "account details" row
        // of the next test checks the opposite direction.
        QCOMPARE(m.scalar(QStringLiteral("SELECT count(*) FROM ActMst WHERE ActId > 30 AND ActId NOT IN "
                                         "(SELECT ActId FROM ActDet)"))
                     .toInt(),
                 0);
    }

    // Every id a master row names exists.
    void mastersReferToExistingRows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("orphans");
        // Each query selects the rows that break a rule, so an empty result means the rule holds.
        // A new rule needs only a new row here.
        const QString m = QStringLiteral("M1.sdb");
        QTest::newRow("account group")
            << m
            << QStringLiteral(
                   "SELECT ActId FROM ActMst WHERE ActGrpId NOT IN (SELECT ActGrpId FROM ActGrpMst)");
        QTest::newRow("account details")
            << m << QStringLiteral("SELECT ActId FROM ActDet WHERE ActId NOT IN (SELECT ActId FROM ActMst)");
        QTest::newRow("product unit")
            << m
            << QStringLiteral(
                   "SELECT PrdId FROM PrdMst WHERE PrdUnit1Id NOT IN (SELECT UnitId FROM UnitMst)");
        QTest::newRow("product group")
            << m
            << QStringLiteral(
                   "SELECT PrdId FROM PrdMst WHERE PrdGrpId NOT IN (SELECT PrdGrpId FROM PrdGrpMst)");
        QTest::newRow("main group") << m
                                    << QStringLiteral("SELECT PrdGrpId FROM PrdGrpMst WHERE PrdGrpMnId NOT "
                                                      "IN (SELECT PrdGrpMnId FROM PrdGrpMn)");
        QTest::newRow("tax product")
            << m << QStringLiteral("SELECT PrdId FROM PrdTax WHERE PrdId NOT IN (SELECT PrdId FROM PrdMst)");
        QTest::newRow("rate product")
            << m
            << QStringLiteral(
                   "SELECT PrtyWRateId FROM PrtyWRate WHERE PrdId NOT IN (SELECT PrdId FROM PrdMst)");
        QTest::newRow("rate party") << m
                                    << QStringLiteral("SELECT PrtyWRateId FROM PrtyWRate WHERE RateType = "
                                                      "'2' AND ActId NOT IN (SELECT ActId FROM ActMst)");
        QTest::newRow("product without tax")
            << m
            << QStringLiteral(
                   "SELECT PrdId FROM PrdMst WHERE PrdId NOT IN (SELECT PrdId FROM PrdTax WHERE TaxId = 1)");
        QTest::newRow("product without rate")
            << m
            << QStringLiteral("SELECT PrdId FROM PrdMst WHERE PrdId NOT IN (SELECT PrdId FROM PrtyWRate "
                              "WHERE RateType = '1')");
        // Stricter than the row before it: the product needs not just a rate row but one with a
        // sales rate above zero.
        QTest::newRow("product without sales rate")
            << m
            << QStringLiteral("SELECT PrdId FROM PrdMst WHERE PrdId NOT IN (SELECT PrdId FROM PrtyWRate "
                              "WHERE RateType = '1' AND SalRate > 0)");
        QTest::newRow("chapter head")
            << m << QStringLiteral("SELECT PrdId FROM PrdMst WHERE length(PrdChaptHead) <> 8");
        // coalesce turns a null into an empty text, so a unit with no short name is found whether
        // the column is null or blank.
        QTest::newRow("unit short name")
            << m << QStringLiteral("SELECT UnitId FROM UnitMst WHERE coalesce(UnitSName, '') = ''");
        // From here on the rows look into a year file, where lines refer to their document and
        // links to offers and uses.
        const QString y = QStringLiteral("Y1_2026.mdb");
        QTest::newRow("order lines")
            << y
            << QStringLiteral(
                   "SELECT SPOrdDetId FROM SPOrdDet WHERE SPOrdId NOT IN (SELECT SPOrdId FROM SPOrd)");
        QTest::newRow("offer source") << y
                                      << QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '2' "
                                                        "AND TrnId NOT IN (SELECT SPOrdId FROM SPOrd)");
        QTest::newRow("offer lines")
            << y
            << QStringLiteral(
                   "SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id NOT IN (SELECT LnkNew1Id FROM LnkNew1)");
        // The use of an offer must belong to an order with status '2'; an order that exists with
        // another status is reported as well.
        QTest::newRow("use target") << y
                                    << QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE TrnId NOT IN "
                                                      "(SELECT SPOrdId FROM SPOrd WHERE SttsId = '2')");
        QTest::newRow("use lines")
            << y
            << QStringLiteral(
                   "SELECT LnkTrn3Id FROM LnkTrn3 WHERE LnkTrn2Id NOT IN (SELECT LnkTrn2Id FROM LnkTrn2)");
    }
    void mastersReferToExistingRows() {
        QFETCH(QString, file);
        QFETCH(QString, orphans);
        db::Connection cn = open(file);
        // On a failure the message shows the first offending id, which is enough to find the row.
        QCOMPARE(cn.scalar(orphans), QVariant());
    }

    void documentsOfferWhatTheyHoldAndPendingFollowsTheUse() {
        db::Connection y = open(QStringLiteral("Y1_2026.mdb"));
        // Each offer's lines mirror its document's lines.
        QCOMPARE(y.scalar(QStringLiteral("SELECT count(*) FROM LnkNew1 n WHERE (SELECT sum(Qty) FROM LnkNew2 "
                                         "WHERE LnkNew1Id = n.LnkNew1Id) "
                                         "<> (SELECT sum(Qty) FROM SPOrdDet WHERE SPOrdId = n.TrnId)"))
                     .toInt(),
                 0);
        // Pending quantities of the requisition's offer to the purchase order, per product.
        const QString pending = QStringLiteral(
            "SELECT (SELECT sum(Qty) FROM LnkNew2 WHERE LnkNew1Id = n.LnkNew1Id AND PrdId = ?) - "
            "coalesce((SELECT sum(t3.Qty) FROM LnkTrn3 t3 JOIN LnkTrn2 t2 ON t3.LnkTrn2Id = t2.LnkTrn2Id "
            "JOIN LnkTrn1 t1 ON t2.LnkTrn1Id = t1.LnkTrn1Id WHERE t2.AgQDefId = n.AgQDefId AND t2.TrnId = "
            "n.TrnId "
            "AND t2.DocType = n.DocType AND t1.DocDate >= n.DocDate AND t3.PrdId = ?), 0) "
            "FROM LnkNew1 n WHERE n.DocId = 5 AND n.AgQDefId = 1");
        // The product id fills both placeholders, once for what is offered and once for what is
        // used. Used lines count only when they carry the same link and source document and are
        // not dated before the offer. Nothing is left of product 1, so it is fully ordered;
        // coalesce makes an unused product pending in full.
        QCOMPARE(y.scalar(pending, {1, 1}).toDouble(), 0.0);
        QCOMPARE(y.scalar(pending, {2, 2}).toDouble(), 250.0);
        QCOMPARE(y.scalar(pending, {4, 4}).toDouble(), 1200.0);
        // Document numbers are unique per company, year, kind and prefix.
        QCOMPARE(y.scalar(QStringLiteral(
                     "SELECT count(*) FROM SPOrd GROUP BY NewId, OldId, DocId, upper(trim(DocPref)), "
                     "DocNo HAVING count(*) > 1")),
                 QVariant());
        // The year file repeats company and year in each order, and every row must carry the pair
        // the file stands for.
        QCOMPARE(
            y.scalar(QStringLiteral("SELECT count(*) FROM SPOrd WHERE OldId <> 2 OR NewId <> 1")).toInt(), 0);
        // 2025-26 holds an open-quantity order and a monthly schedule of it.
        db::Connection y1 = open(QStringLiteral("Y1_2025.mdb"));
        // One open order in the older year, and one schedule row that joins to it; the quantities
        // of the schedule's lines add up to 2300.
        QCOMPARE(y1.scalar(QStringLiteral("SELECT count(*) FROM SPOrd WHERE OrdIsOpen = '1' AND DocId = 2"))
                     .toInt(),
                 1);
        QCOMPARE(
            y1.scalar(QStringLiteral("SELECT count(*) FROM SPOrdSch s JOIN SPOrd o ON o.SPOrdId = s.SPOrdId "
                                     "WHERE o.OrdIsOpen = '1'"))
                .toInt(),
            1);
        QCOMPARE(y1.scalar(QStringLiteral("SELECT sum(PrdQty) FROM SPOrdSchD")).toDouble(), 2300.0);
    }

    void textComparesWithoutLetterCase() {
        db::Connection m = open(QStringLiteral("M1.sdb"));
        // SQLite compares text byte by byte unless told otherwise, and the query itself asks for
        // nothing special. The match therefore shows that the column or the connection ignores
        // letter case, which look-ups by typed names need.
        QCOMPARE(m.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = ?"),
                          {QStringLiteral("deccan steel traders")})
                     .toInt(),
                 31);
        QCOMPARE(m.scalar(QStringLiteral("SELECT UnitId FROM UnitMst WHERE UnitSName = ?"),
                          {QStringLiteral("KGS")})
                     .toInt(),
                 2);
    }

    void companyFilesForANewCompany() {
        QTemporaryDir dir;
        const QString folder = dir.path();
        mkdata::buildTemplates(folder);
        // Year number 7 and company number 3 are used nowhere in the sample, so a row with a
        // leftover number from the templates stands out below.
        const datafiles::Year y{7, QDate(2026, 4, 1), QDate(2027, 3, 31), QStringLiteral("Y3_2026.mdb")};
        datafiles::createCompanyFiles(folder, 3, {y});
        const db::Key key = sampleKey(folder);
        // Four files carry the company's number and the fifth has the name given in the year.
        // Opening each with the folder's key shows both that it exists and that it is encrypted
        // with that password.
        for (const char* n : {"M3.sdb", "S3.sdb", "X3.sdb", "F3.sdb", "Y3_2026.mdb"}) {
            db::Connection cn;
            cn.open(QDir(folder).filePath(QLatin1String(n)), key);
        }
        db::Connection m, x;
        m.open(QDir(folder).filePath(QStringLiteral("M3.sdb")), key);
        x.open(QDir(folder).filePath(QStringLiteral("X3.sdb")), key);
        // Stock rows taken over from the templates must carry the new company's and year's
        // numbers: NewId 3 here and OldId 7 in the next check.
        QCOMPARE(m.scalar(QStringLiteral("SELECT NewId FROM ActMst WHERE ActId = 29")).toInt(), 3);
        QCOMPARE(m.scalar(QStringLiteral("SELECT OldId FROM ActGrpMst WHERE ActGrpId = 24")).toInt(), 7);
        // Compares the company's own link rows with all of them, so no row may be left with
        // another company's number.
        QCOMPARE(m.scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE NewId = 3")).toInt(),
                 m.scalar(QStringLiteral("SELECT count(*) FROM AgQDef")).toInt());
        // A new company starts with the fixed accounts and links but without products; those
        // belong to the sample alone.
        QCOMPARE(m.scalar(QStringLiteral("SELECT count(*) FROM PrdMst")).toInt(), 0);
        QCOMPARE(
            x
                .scalar(QStringLiteral(
                    "SELECT FormName FROM FormDef WHERE NewId = 3 AND OldId = 7 AND MenuName = 'mnuPur1'"))
                .toString(),
            QStringLiteral("frmPur170EX"));

        // A later year adds its file and its entry-form rows, nothing else.
        const int settings = x.scalar(QStringLiteral("SELECT count(*) FROM DocSet")).toInt();
        datafiles::createYearFile(folder, 3,
                                  {8, QDate(2027, 4, 1), QDate(2028, 3, 31), QStringLiteral("Y3_2027.mdb")});
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Y3_2027.mdb"))));
        // Two form rows for year 8 and two for year 7 make the four counted next. The settings
        // stay at their earlier number, since they are not kept per year.
        QCOMPARE(x.scalar(QStringLiteral("SELECT count(*) FROM FormDef WHERE OldId = 8")).toInt(), 2);
        QCOMPARE(x.scalar(QStringLiteral("SELECT count(*) FROM FormDef")).toInt(), 4);
        QCOMPARE(x.scalar(QStringLiteral("SELECT count(*) FROM DocSet")).toInt(), settings);

        // Existing files are never overwritten, and a refused call leaves nothing of its own.
        m.execute(QStringLiteral("INSERT INTO TermMst (TermId, TermName) VALUES (?, ?)"),
                  {1, QStringLiteral("KEEP")});
        // Both connections are closed first, so the refusal that follows comes from the existing
        // files and not from an open handle.
        m.close();
        x.close();
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::createCompanyFiles(folder, 3, {y}));
        db::Connection again;
        again.open(QDir(folder).filePath(QStringLiteral("M3.sdb")), key);
        QCOMPARE(again.scalar(QStringLiteral("SELECT TermName FROM TermMst")).toString(),
                 QStringLiteral("KEEP"));
        // Company 4 is new, but its year file bears a name already taken by company 3. The call
        // must fail as a whole: M4.sdb may not stay behind, or a later attempt would be refused
        // because of it.
        const datafiles::Year clash{9, QDate(2028, 4, 1), QDate(2029, 3, 31), QStringLiteral("Y3_2026.mdb")};
        QVERIFY_THROWS_EXCEPTION(db::DbError, datafiles::createCompanyFiles(folder, 4, {clash}));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("M4.sdb"))));
    }

    void badYearFileNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        // A year file name must be a bare name in the program folder. The backslash is refused as
        // well, although on Linux it is an ordinary character, because data can move to a system
        // where it separates folders.
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << QStringLiteral("../Y.mdb");
        QTest::newRow("folder") << QStringLiteral("sub/Y.mdb");
        QTest::newRow("backslash") << QStringLiteral("sub\\Y.mdb");
    }
    void badYearFileNamesAreRefused() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        mkdata::buildTemplates(dir.path());
        QVERIFY_THROWS_EXCEPTION(
            db::DbError,
            datafiles::createCompanyFiles(dir.path(), 5, {{1, QDate(2026, 4, 1), QDate(2027, 3, 31), name}}));
        // The company's other files must not be left after the refusal, whether the name is
        // checked before they are made or they are removed again.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("M5.sdb"))));
    }

    // A sample run stopped after it put its first file in place (here a
    // folder stands where the second goes) takes the first back, keeps the
    // folder in the way whole and leaves no company list naming a file that
    // is not in the folder.
    void sampleStoppedAfterItsFirstMoveListsNoMissingFile() {
        // Name order tells which file goes in first and which second. The company list is taken
        // out because it is treated apart, as the check on it further down shows.
        QStringList names = QDir(m_sample).entryList(QDir::Files, QDir::Name);
        names.removeAll(QStringLiteral("brevix.ini"));
        names.removeAll(datafiles::installedName(FileKind::System));
        QVERIFY(names.size() > 2);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        QVERIFY(folder.mkdir(names[1]));
        // The temporary QFile creates an empty file and closes it at the end of the statement. A
        // folder with something in it cannot simply be replaced by a rename, so the second move
        // has to fail.
        QVERIFY(QFile(folder.filePath(names[1] + QStringLiteral("/in the way"))).open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(db::DbError, mkdata::buildSample(dir.path()));
        QVERIFY2(!QFileInfo::exists(folder.filePath(names[0])), qPrintable(names[0]));
        QVERIFY(QFileInfo(folder.filePath(names[1] + QStringLiteral("/in the way"))).isFile());
        // The folder had no brevix.ini before, so the one the run would have made must be gone
        // too.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("brevix.ini"))));
        const QString list = folder.filePath(datafiles::installedName(FileKind::System));
        // Without a company list nothing can name a file that is absent, so the rest applies only
        // if one was left.
        if (!QFileInfo::exists(list)) return;
        db::Connection sys;
        sys.open(list, sampleKey(dir.path()));
        QStringList named;
        for (db::Recordset rs = sys.query(QStringLiteral("SELECT DbName FROM OldMst")); !rs.eof(); rs.next())
            named << rs.value(0).toString();
        // Besides the year files, which the list names itself, each company implies four files
        // whose names follow from its number. All of them have to be in the folder.
        for (db::Recordset rs = sys.query(QStringLiteral("SELECT NewId FROM NewMst")); !rs.eof(); rs.next())
            for (FileKind k : {FileKind::Masters, FileKind::Margins, FileKind::FormDefs, FileKind::Security})
                named << datafiles::companyFileName(k, rs.value(0).toInt());
        for (const QString& n : std::as_const(named))
            QVERIFY2(QFileInfo::exists(folder.filePath(n)), qPrintable(n));
    }

    void configuredPasswordIsKeptAndInstallationFilesAreNotTouched() {
        QTemporaryDir dir;
        {
            // The scope ends before buildSample runs, so that QSettings has written the file and
            // the run finds the password.
            QSettings ini(QDir(dir.path()).filePath(QStringLiteral("brevix.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Database/Password"), QStringLiteral("another7"));
        }
        mkdata::buildSample(dir.path());
        QCOMPARE(Paths::configuredPassword(dir.path()), QStringLiteral("another7"));
        db::Connection sys;
        sys.open(QDir(dir.path()).filePath(QStringLiteral("VLSYSDB.MDB")),
                 db::Key::fromPassword(QStringLiteral("another7")));
        // The changed name marks this list as the user's. If the templates were installed again
        // over it, the name would be gone.
        sys.execute(QStringLiteral("UPDATE NewMst SET NewName = ? WHERE NewId = 1"),
                    {QStringLiteral("RENAMED")});
        sys.close();

        // Makes the templates anew in a folder already in use; only the .tpl files may change.
        datafiles::buildTemplates(dir.path());
        sys.open(QDir(dir.path()).filePath(QStringLiteral("VLSYSDB.MDB")),
                 db::Key::fromPassword(QStringLiteral("another7")));
        QCOMPARE(sys.scalar(QStringLiteral("SELECT NewName FROM NewMst")).toString(),
                 QStringLiteral("RENAMED"));
        db::Connection tpl;
        tpl.open(QDir(dir.path()).filePath(datafiles::templateName(FileKind::System)),
                 db::Key::fromPassword(QStringLiteral("another7")));
        // The template's company table stays empty although the installed list beside it names
        // companies.
        QCOMPARE(tpl.scalar(QStringLiteral("SELECT count(*) FROM NewMst")).toInt(), 0);
    }

    // The sample goes only into a folder without companies; --force replaces
    // the installation files of such a folder and nothing else.
    void toolFillsOnlyAFolderWithoutCompanies() {
        QTemporaryDir dir;
        QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--templates"), dir.path()}), 0);
        // Copied by hand, as a first start would do, to get an installed list without any company
        // in it.
        QVERIFY(QFile::copy(QDir(dir.path()).filePath(QStringLiteral("VLSYSDB.tpl")),
                            QDir(dir.path()).filePath(QStringLiteral("VLSYSDB.MDB"))));
        // A company list that names no company, as a bare start leaves it.
        QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--sample"), dir.path()}), 1);
        // With --force the same folder is accepted, because the list names no company. The exit
        // codes tell the cases apart: 1 for a refusal, 0 for success and 2 for an option the tool
        // does not know.
        QCOMPARE(runTool(QStringLiteral("mkdata"),
                         {QStringLiteral("--sample"), dir.path(), QStringLiteral("--force")}),
                 0);
        QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--bogus"), dir.path()}), 2);
        QCOMPARE(runFoldersIn(dir.path(), ".mkdata-"), QStringList());

        const QString sys = QDir(dir.path()).filePath(QStringLiteral("VLSYSDB.MDB"));
        QByteArray out;
        QCOMPARE(runTool(QStringLiteral("dbshell"),
                         {sys, QStringLiteral("SELECT OldId, DbName FROM OldMst ORDER BY OldId")}, &out),
                 0);
        // dbshell prints a row per line with tabs between the columns. The third year belongs to
        // the second company, whose files carry the number 6.
        QCOMPARE(out, QByteArray("1\tY1_2025.mdb\n2\tY1_2026.mdb\n6\tY6_2026.mdb\n"));
        QCOMPARE(runTool(QStringLiteral("dbshell"), {sys, QStringLiteral("SELECT nosuchcolumn FROM OldMst")}),
                 1);
    }

    // A folder that holds a company's work: the sample maker, forced or not,
    // names what it found and leaves every file as it was.
    void toolNeverTouchesACompanysFiles_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("named"); // in the tool's words
        QTest::newRow("a user's company 1") << "user company" << QStringLiteral("M1.sdb");
        QTest::newRow("the sample with the user's rows") << "sample rows" << QStringLiteral("SAHYADRI");
        QTest::newRow("a lost list beside company files") << "lost list" << QStringLiteral("Y6_2026.mdb");
        QTest::newRow("an empty list beside company files") << "empty list" << QStringLiteral("S6.sdb");
        QTest::newRow("companies that lost their brevix.ini") << "lost ini" << QStringLiteral("brevix.ini");
        QTest::newRow("a company file that links to a missing file")
            << "dangling link" << QStringLiteral("M1.sdb");
    }
    void toolNeverTouchesACompanysFiles() {
        QFETCH(QString, folder);
        QFETCH(QString, named);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        if (folder == QLatin1String("user company")) {
            QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--templates"), dir.path()}), 0);
            QVERIFY(QFile::copy(dir.filePath(QStringLiteral("VLSYSDB.tpl")),
                                dir.filePath(QStringLiteral("VLSYSDB.MDB"))));
            // createCompanyFiles makes files only; the company and its year are entered in the
            // list by the two INSERT statements below, as the program would see them.
            const datafiles::Year year{1, QDate(2026, 4, 1), QDate(2027, 3, 31),
                                       QStringLiteral("Y1_2026.mdb")};
            datafiles::createCompanyFiles(dir.path(), 1, {year});
            db::Connection sys;
            sys.open(dir.filePath(QStringLiteral("VLSYSDB.MDB")), sampleKey(dir.path()));
            sys.execute(QStringLiteral("INSERT INTO NewMst (NewId, NewName) VALUES (1, 'OWN WORKS')"));
            sys.execute(QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) "
                                       "VALUES (1, 1, '2026-04-01', '2027-03-31', 'Y1_2026.mdb')"));
        } else if (folder == QLatin1String("dangling link")) {
            // The company's files on a disk that is not mounted.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("unmounted/M1.sdb")),
                                dir.filePath(QStringLiteral("M1.sdb"))));
        } else {
            // A password other than the default is set before the sample is made. Once brevix.ini
            // is removed, nothing in the folder tells how to open the files, and the tool must not
            // make a new one.
            if (folder == QLatin1String("lost ini"))
                datafiles::writeIni(dir.path(), QStringLiteral("another7"));
            QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--sample"), dir.path()}), 0);
        }
        if (folder == QLatin1String("lost ini"))
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("brevix.ini"))));
        // One added unit in each company's master file is enough to make the sample a user's own.
        // It is put into both companies, so whichever is looked at first shows it.
        if (folder == QLatin1String("sample rows")) {
            for (const char* f : {"M1.sdb", "M6.sdb"}) {
                db::Connection m;
                m.open(dir.filePath(QString::fromLatin1(f)), sampleKey(dir.path()));
                m.execute(QStringLiteral("INSERT INTO UnitMst (UnitId, UnitSName) VALUES (900, 'OWN')"));
            }
        }
        if (folder == QLatin1String("lost list"))
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("VLSYSDB.MDB"))));
        // The list is replaced by an empty one, so only the company files themselves give away
        // that the folder is in use.
        if (folder == QLatin1String("empty list")) {
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("VLSYSDB.MDB"))));
            QVERIFY(QFile::copy(dir.filePath(QStringLiteral("VLSYSDB.tpl")),
                                dir.filePath(QStringLiteral("VLSYSDB.MDB"))));
        }
        // Taken after the folder is fully prepared and before the tool runs; every later
        // comparison refers to it.
        const QMap<QString, QByteArray> before = contentsOf(dir.path());

        // The forced run comes first, as the one more likely to do harm. The snapshot is compared
        // after each, so a change made by the first cannot be hidden by the second.
        for (const QStringList& args :
             {QStringList{QStringLiteral("--sample"), dir.path(), QStringLiteral("--force")},
              QStringList{QStringLiteral("--sample"), dir.path()}}) {
            QByteArray said;
            // The refusal is read from standard error; the null pointer skips standard output.
            QCOMPARE(runTool(QStringLiteral("mkdata"), args, nullptr, &said), 1);
            QCOMPARE(contentsOf(dir.path()), before);
            QVERIFY2(said.contains(named.toUtf8()), said.constData());
            QVERIFY2(said.contains("Nothing was changed"), said.constData());
        }
    }

    // A forced run stopped at any step (an error thrown there) puts the
    // folder back as it was: its own brevix.ini, every file it had set aside,
    // the link in its way and what that leads to; no folder of its own stays.
    void stoppedSampleRunPutsTheFolderBack() {
        QTemporaryDir base, outside;
        const QString earlier = QDir(base.path()).filePath(QStringLiteral("earlier"));
        QVERIFY(QDir().mkdir(earlier));
        // The folder is prepared once and copied for each step, so every run starts from the same
        // state.
        makeEarlierFolder(earlier, outside.path());
        if (QTest::currentTestFailed()) return;
        const int steps = sampleSteps(earlier);
        const QMap<QString, QByteArray> outsideBefore = contentsOf(outside.path());
        SampleHooks hooks(m_sample);
        // The loop has no limit of its own. Each round stops one step later, until a step number
        // is reached that the run never gets to; then it finishes and the loop ends.
        for (int at = 1;; ++at) {
            QTemporaryDir dir;
            copyFolder(earlier, dir.path());
            if (QTest::currentTestFailed()) return;
            const QMap<QString, QByteArray> before = contentsOf(dir.path());
            // Replaces the hook of the round before. The exception passes through buildSample,
            // which has to undo its work and hand the same error on.
            mkdata::setSampleStepHook([at](int step) {
                if (step == at) throw db::DbError(-1, QStringLiteral("stopped here"));
            });
            const QString where = QStringLiteral("stopped at step %1: ").arg(at);
            bool finished = false;
            try {
                mkdata::buildSample(dir.path(), true);
                finished = true;
            } catch (const db::DbError& e) {
                // Any other message means the run failed for a reason of its own, or failed again
                // while undoing, and the step in the text says where.
                QVERIFY2(e.description() == QLatin1String("stopped here"),
                         qPrintable(where + e.description()));
            }
            // Checked in each round, finished or not: what the link leads to is outside the folder
            // and must stay as it was.
            QCOMPARE(contentsOf(outside.path()), outsideBefore);
            if (finished) {
                // If the run has 8 steps, rounds 1 to 8 are stopped and round 9 finishes. Ending
                // earlier or later means that steps were added or dropped, and sampleSteps must
                // then be brought in line.
                QCOMPARE(at, steps + 1);
                const QMap<QString, QByteArray> after = contentsOf(dir.path());
                QCOMPARE(after.value(QStringLiteral("brevix.ini")),
                         before.value(QStringLiteral("brevix.ini")));
                QCOMPARE(after.value(QStringLiteral("notes.txt")), before.value(QStringLiteral("notes.txt")));
                QCOMPARE(after.value(QStringLiteral(".mkdata-sample.part")),
                         before.value(QStringLiteral(".mkdata-sample.part")));
                // The finished run must really have placed the sample; here that means the very
                // bytes of the shared one, since the hook copies its files.
                QCOMPARE(after.value(QStringLiteral("M1.sdb")),
                         contentsOf(m_sample).value(QStringLiteral("M1.sdb")));
                QCOMPARE(runFoldersIn(dir.path(), ".mkdata-sample-") +
                             runFoldersIn(dir.path(), ".mkdata-replaced-"),
                         QStringList());
                break;
            }
            const QMap<QString, QByteArray> after = contentsOf(dir.path());
            if (after != before) {
                QStringList changed;
                // The keys of both maps are joined so that entries that vanished are named as well
                // as new ones. value() gives an empty text for a name that is not there, which
                // differs from every recorded entry.
                for (const QString& n : before.keys() + after.keys())
                    if (before.value(n) != after.value(n) && !changed.contains(n)) changed << n;
                QFAIL(qPrintable(where + QStringLiteral("changed ") + changed.join(QStringLiteral(", "))));
            }
        }
    }

    // A forced run killed at any step keeps the folder's own brevix.ini and
    // every file it had set aside (in the folder it set them aside in); the
    // next run names that folder and changes nothing.
    void killedSampleRunKeepsWhatItSetAside() {
        QTemporaryDir base, outside;
        const QString earlier = QDir(base.path()).filePath(QStringLiteral("earlier"));
        QVERIFY(QDir().mkdir(earlier));
        makeEarlierFolder(earlier, outside.path());
        if (QTest::currentTestFailed()) return;
        const int steps = sampleSteps(earlier);
        const QMap<QString, QByteArray> outsideBefore = contentsOf(outside.path());
        // Same scheme as in the test above, one step further each round, but nothing can be undone
        // here because the process is gone.
        for (int at = 1;; ++at) {
            QTemporaryDir dir;
            copyFolder(earlier, dir.path());
            if (QTest::currentTestFailed()) return;
            const QMap<QString, QByteArray> before = contentsOf(dir.path());
            const QString where = QStringLiteral("killed at step %1: ").arg(at);
            QProcess run;
            // The run takes place in a second process started from this same program, since
            // SIGKILL would end the tests along with it. main recognises the arguments and hands
            // them to killedSampleRun.
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--stop"), QString::number(at), m_sample, dir.path()});
            QVERIFY(run.waitForFinished(120000));
            QCOMPARE(contentsOf(outside.path()), outsideBefore);
            // A normal exit means that the kill step was never reached. The run must then have
            // succeeded, and it must be the first round beyond the last step.
            if (run.exitStatus() == QProcess::NormalExit) {
                QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
                QCOMPARE(at, steps + 1);
                break;
            }
            const QMap<QString, QByteArray> after = contentsOf(dir.path());
            QMap<QString, QByteArray> setAside;
            const QStringList asideFolders = runFoldersIn(dir.path(), ".mkdata-replaced-");
            // Merges the contents of all set-aside folders into one map, so that a file can be
            // looked up by name wherever it went.
            for (const QString& f : asideFolders)
                setAside.insert(contentsOf(QDir(dir.path()).filePath(f)));
            // These three are not the sample's to replace, so they must still be in place and not
            // merely set aside.
            for (const char* own : {"brevix.ini", "notes.txt", ".mkdata-sample.part"})
                QVERIFY2(after.value(QLatin1String(own)) == before.value(QLatin1String(own)),
                         qPrintable(where + QLatin1String(own)));
            // Each earlier entry has to exist with the same bytes either in its place or in a
            // set-aside folder. At any moment of a move one of the two must hold, or a kill at
            // that moment would lose the file.
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                QVERIFY2(after.value(it.key()) == it.value() || setAside.value(it.key()) == it.value(),
                         qPrintable(where + QStringLiteral("lost ") + it.key()));
            // Nothing was set aside yet, so the next run is free to go on, and there is no refusal
            // to check. nextRunAfterAKilledOne covers that case.
            if (setAside.isEmpty()) continue;
            const QMap<QString, QByteArray> left = contentsOf(dir.path());
            try {
                // No hooks are set in this process, so this is a plain forced run. It must refuse
                // because of the folder it finds, before it makes anything.
                mkdata::buildSample(dir.path(), true);
                QFAIL(qPrintable(where + QStringLiteral("the next run went on")));
            } catch (const db::DbError& e) {
                QVERIFY2(e.description().contains(asideFolders.first()) &&
                             e.description().contains(QStringLiteral("Nothing was changed")),
                         qPrintable(where + e.description()));
            }
            QCOMPARE(contentsOf(dir.path()), left);
        }
    }

    // A run killed at a step leaves the folder to the next run, which goes
    // on where nothing of the killed run is in its way and removes the
    // killed run's folders; killed while it put its files in place, the next
    // run names the files it placed as its own (not a company's) and what to
    // do, and once that is done goes on. A file the admin put back from the
    // set-aside folder (as an earlier message said) is not named.
    void nextRunAfterAKilledOne_data() {
        QTest::addColumn<QString>("folder"); // "new" or "earlier" (templates made before)
        // The step; 0: once M1.sdb is placed; -1: while writing a file; -2: while copying one.
        QTest::addColumn<int>("killedAt");
        QTest::addColumn<bool>("movedBack"); // its set-aside files put back before the next run
        QTest::newRow("killed while writing a file") << "new" << -1 << false;
        QTest::newRow("killed while writing a file, templates there") << "earlier" << -1 << false;
        QTest::newRow("killed while copying a file") << "new" << -2 << false;
        // Steps 1 to 4 come before the first file is placed. At 3 the sample is still in the
        // staging folder, and at 4 the set-aside folder exists but holds nothing.
        QTest::newRow("killed while making the sample") << "new" << 3 << false;
        QTest::newRow("killed with its set-aside folder empty") << "new" << 4 << false;
        QTest::newRow("killed while placing its files") << "new" << 0 << false;
        QTest::newRow("killed while placing, files set aside") << "earlier" << 0 << false;
        QTest::newRow("killed while placing, set-aside files put back") << "earlier" << 0 << true;
    }
    void nextRunAfterAKilledOne() {
        QFETCH(QString, folder);
        QFETCH(int, killedAt);
        QFETCH(bool, movedBack);
        QTemporaryDir base, outside;
        const QString dirPath = QDir(base.path()).filePath(QStringLiteral("prog"));
        QVERIFY(QDir().mkdir(dirPath));
        const QDir dir(dirPath);
        if (folder == QLatin1String("earlier")) makeEarlierFolder(dirPath, outside.path());
        // Empty for a new folder. Later it tells the files the killed run placed from those that
        // were there already.
        const QMap<QString, QByteArray> before = contentsOf(dirPath);
        QStringList sampleNames = QDir(m_sample).entryList(QDir::Files, QDir::Name);
        sampleNames.removeAll(QStringLiteral("brevix.ini"));
        // Each file takes a step to be placed, and one more to set aside the file it replaces.
        if (killedAt == 0) {
            // Adds up the steps in name order, the order in which files are placed, until M1.sdb
            // is in. In a new folder where it came third this would be 4 + 3 = 7; each earlier
            // file that has to be set aside adds one more. The row's 0 is replaced in the local
            // copy only.
            killedAt = 4;
            for (const QString& n : std::as_const(sampleNames)) {
                killedAt += before.contains(n) ? 2 : 1;
                if (n == QLatin1String("M1.sdb")) break;
            }
        }
        const bool force = folder == QLatin1String("earlier");
        SampleHooks hooks(m_sample);
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stop"),
                                                            killedAt == -1   ? QStringLiteral("making")
                                                            : killedAt == -2 ? QStringLiteral("copying")
                                                                             : QString::number(killedAt),
                                                            m_sample, dirPath});
        QVERIFY(run.waitForFinished(120000));
        // Qt reports a process ended by a signal as CrashExit. A normal exit would mean that the
        // step was never reached and the rest of the test had nothing to look at.
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        const QStringList staging = runFoldersIn(dirPath, ".mkdata-sample-");
        QCOMPARE(staging.size(), 1);
        if (killedAt == -1) {
            // The pattern ends in a star to match the journal too, whose name is the database's
            // with a suffix.
            const QStringList half =
                QDir(dir.filePath(staging.first())).entryList({QStringLiteral("*.part*")}, QDir::Files);
            QVERIFY2(half.size() == 2, qPrintable(half.join(u' '))); // the file and its journal
        }

        const QStringList aside = runFoldersIn(dirPath, ".mkdata-replaced-");
        // Does what an administrator would do by hand before the next run: deletes the sample's
        // file and moves the earlier one back. The deletion comes first because QFile::rename does
        // not overwrite.
        if (movedBack)
            for (const QString& a : aside)
                for (const QString& n : QDir(dir.filePath(a)).entryList(QDir::Files)) {
                    QVERIFY(QFile::remove(dir.filePath(n)));
                    QVERIFY(QFile::rename(dir.filePath(a + QLatin1Char('/') + n), dir.filePath(n)));
                }
        // The files the killed run placed: the sample's, not in the folder before.
        QStringList placed;
        // A file counts as placed if it is there and its bytes are not the earlier ones. Files put
        // back just above equal the earlier ones and so drop out.
        for (const QString& n : std::as_const(sampleNames))
            if (QFileInfo::exists(dir.filePath(n)) && contentsOf(dirPath).value(n) != before.value(n))
                placed << n;
        // Empty when the run was killed before it placed anything. The next run must then go on by
        // itself, and the whole block is skipped.
        if (!placed.isEmpty()) {
            const QMap<QString, QByteArray> left = contentsOf(dirPath);
            try {
                mkdata::buildSample(dirPath, force);
                QFAIL("the next run went on");
            } catch (const db::DbError& e) {
                const QString text = e.description();
                // The text must not speak of a backup: the files are the sample's, and nothing of
                // a company's is at stake. That would be the wrong advice here.
                QVERIFY2(text.contains(QStringLiteral("placed by a sample run that was stopped")) &&
                             text.contains(QStringLiteral("Nothing was changed")) &&
                             !text.contains(QStringLiteral("backup")),
                         qPrintable(text));
                for (const QString& n : std::as_const(placed))
                    QVERIFY2(text.contains(n), qPrintable(n + QStringLiteral(": ") + text));
                // What the folder had (put back, or set aside) is not named as placed.
                for (const QString& n : before.keys())
                    if (!placed.contains(n) && n != QLatin1String("brevix.ini"))
                        QVERIFY2(!text.section(QStringLiteral("; and in"), 0, 0).contains(n),
                                 qPrintable(n + QStringLiteral(": ") + text));
            }
            // The refused run has to leave the folder exactly as the killed one did, or its advice
            // would not fit any more.
            QCOMPARE(contentsOf(dirPath), left);
            // What it says, done: the placed files go, the set-aside ones come back.
            for (const QString& n : std::as_const(placed))
                QVERIFY(QFile::remove(dir.filePath(n)));
            for (const QString& a : runFoldersIn(dirPath, ".mkdata-replaced-"))
                for (const QString& n : QDir(dir.filePath(a)).entryList(QDir::Files)) {
                    // The result is ignored because the placed file has usually been removed in
                    // the loop above; the rename is what must succeed.
                    QFile::remove(dir.filePath(n));
                    QVERIFY(QFile::rename(dir.filePath(a + QLatin1Char('/') + n), dir.filePath(n)));
                }
        }
        // Now nothing of the killed run is in the way. This run must succeed and also clear the
        // work folders left over, both kinds of which are looked for next.
        mkdata::buildSample(dirPath, force);
        QCOMPARE(runFoldersIn(dirPath, ".mkdata-sample-") + runFoldersIn(dirPath, ".mkdata-replaced-"),
                 QStringList());
        const QMap<QString, QByteArray> sample = contentsOf(m_sample), after = contentsOf(dirPath);
        for (const QString& n : std::as_const(sampleNames))
            QVERIFY2(after.value(n) == sample.value(n), qPrintable(n));
    }

    // The folder of a run killed while it wrote a file, holding besides what
    // that run made something no run makes: the next run goes on, leaves
    // that folder as it is and says so, naming the folder and what it holds.
    void stoppedRunsFolderHoldingAnythingElseIsLeft_data() {
        // The name column holds how the tool's message must describe the thing: a plain name for a
        // file, with its kind in brackets for a folder or a link.
        QTest::addColumn<QString>("put"); // put into the folder: "file", "folder" or "link"
        QTest::addColumn<QString>("named");
        QTest::newRow("a file of the user's") << "file"
                                              << "notes.txt";
        QTest::newRow("a folder") << "folder"
                                  << "kept (a folder)";
        // The name looks like one a run makes, but a run makes files and no links, so the kind has
        // to be judged as well as the name.
        QTest::newRow("a link named as a file of the sample") << "link"
                                                              << "M9.sdb (a link)";
    }
    void stoppedRunsFolderHoldingAnythingElseIsLeft() {
        QFETCH(QString, put);
        QFETCH(QString, named);
        QTemporaryDir tmp, outside;
        const QDir dir(tmp.path());
        // Killed while writing, the run leaves its staging folder with two finished templates, a
        // half-written file and its journal. Alone, these would be removed by the next run.
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--stop"), QStringLiteral("making"), m_sample, tmp.path()});
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        const QStringList staging = runFoldersIn(tmp.path(), ".mkdata-sample-");
        QCOMPARE(staging.size(), 1);
        const QDir left(dir.filePath(staging.first()));
        if (put == QLatin1String("file")) {
            QFile notes(left.filePath(QStringLiteral("notes.txt")));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("the clerk's own notes\n");
        } else if (put == QLatin1String("folder")) {
            QVERIFY(left.mkdir(QStringLiteral("kept")));
        } else {
            QFile kept(QDir(outside.path()).filePath(QStringLiteral("kept.txt")));
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("not the sample's\n");
            kept.close();
            // The link leads to a file outside, so the snapshot of that folder shows whether a
            // clean-up reached through it.
            QVERIFY(QFile::link(kept.fileName(), left.filePath(QStringLiteral("M9.sdb"))));
        }
        const QMap<QString, QByteArray> before = contentsOf(left.path()),
                                        outsideBefore = contentsOf(outside.path());

        QByteArray said;
        // This is the real tool without hooks, so it builds the sample in full. It must succeed in
        // spite of the folder it leaves.
        QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--sample"), tmp.path()}, nullptr, &said),
                 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("VLSYSDB.MDB"))));
        // Exactly the old folder remains: it was not removed, and the run's own staging folder
        // was.
        QCOMPARE(runFoldersIn(tmp.path(), ".mkdata-sample-"), staging);
        // The half-written files in it stay as well. One foreign entry is enough for the whole
        // folder to be left alone.
        QCOMPARE(contentsOf(left.path()), before);
        QCOMPARE(contentsOf(outside.path()), outsideBefore);
        QVERIFY2(said.contains(QFile::encodeName(left.path())) && said.contains(named.toUtf8()) &&
                     said.contains("left as it is"),
                 said.constData());
    }

    // A company file that appears in the folder while the sample is made (a
    // company made meanwhile, a disk mounted) stops the run before it places
    // any file: that file stays as it is, and nothing of the run is left.
    void companyFileAppearingWhileTheSampleIsMade_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("link"); // a link to a file that is missing
        QTest::newRow("masters") << "M1.sdb" << false;
        QTest::newRow("a year file") << "Y1_2026.mdb" << false;
        QTest::newRow("a link to a missing file") << "S6.sdb" << true;
    }
    void companyFileAppearingWhileTheSampleIsMade() {
        QFETCH(QString, name);
        QFETCH(bool, link);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QString appeared = dir.filePath(name);
        SampleHooks hooks(m_sample);
        // Takes the place of the maker that the hooks object set; its destructor clears this one
        // too. The references stay valid because buildSample calls it while this method is still
        // running.
        mkdata::setSampleMaker([&](const QString& staging) {
            // The file appears after the sample is complete, so the check at the start of the run
            // has already passed. Only a second check just before placing can notice it.
            copySampleFiles(m_sample, staging);
            if (link) {
                // The target does not exist, so a test for existence that follows the link would
                // report nothing there and the run would replace the link.
                QFile::link(dir.filePath(QStringLiteral("unmounted/") + name), appeared);
            } else {
                QFile file(appeared);
                if (file.open(QIODevice::WriteOnly)) file.write("a company's own\n");
            }
        });
        try {
            mkdata::buildSample(tmp.path(), false);
            QFAIL("the run went on");
        } catch (const db::DbError& e) {
            // The message must give the full path of the file that appeared, not just its name.
            QVERIFY2(e.description().contains(appeared) &&
                         e.description().contains(QStringLiteral("appeared while the sample was made")),
                     qPrintable(e.description()));
        }
        // The listing includes hidden entries, so neither a work folder nor a brevix.ini made by
        // the run may be left beside the one file.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{name});
        if (link)
            QVERIFY(QFileInfo(appeared).isSymLink());
        else
            QCOMPARE(contentsOf(tmp.path()).value(name),
                     QCryptographicHash::hash("a company's own\n", QCryptographicHash::Sha256).toHex());
    }

    // Whatever stands in the folder under a name of a run's work folder, of
    // this version or an earlier one, is not the run's: it stays as it was.
    void sampleRunLeavesWhatItDidNotMake_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::newRow("link to a folder outside") << ".mkdata-sample.part"
                                                  << "outside";
        QTest::newRow("folder") << ".mkdata-sample.part"
                                << "folder";
        QTest::newRow("link to the program folder") << ".mkdata-sample.part"
                                                    << "itself";
        QTest::newRow("folder named as a pattern") << ".mkdata-sample-XXXXXX"
                                                   << "folder";
    }
    void sampleRunLeavesWhatItDidNotMake() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QTemporaryDir tmp, outside;
        const QDir dir(tmp.path());
        const QString entry = dir.filePath(name);
        // The folder whose content must not change. It starts as the outside folder and becomes
        // the entry itself when that is a folder.
        QString held = outside.path();
        if (what == QLatin1String("folder")) {
            QVERIFY(dir.mkdir(name));
            held = entry;
        } else {
            QVERIFY(QFile::link(what == QLatin1String("itself") ? tmp.path() : outside.path(), entry));
            // A link to the program folder leads to where the sample goes, so its content has to
            // change and there is nothing to hold it against.
            if (what == QLatin1String("itself")) held.clear();
        }
        if (!held.isEmpty()) {
            QFile f(QDir(held).filePath(QStringLiteral("kept.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not the sample's\n");
        }
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("the clerk's own notes\n");
        notes.close();
        const QMap<QString, QByteArray> heldBefore =
            held.isEmpty() ? QMap<QString, QByteArray>() : contentsOf(held);
        const QByteArray notesBefore = contentsOf(tmp.path()).value(QStringLiteral("notes.txt"));

        QByteArray said, noted;
        QCOMPARE(runTool(QStringLiteral("mkdata"), {QStringLiteral("--sample"), tmp.path()}, &said, &noted),
                 0);
        // Named as a run's folder, it is said to be left.
        QCOMPARE(noted.contains(QFile::encodeName(entry) + " is named as a sample run's work folder"),
                 name.startsWith(QLatin1String(".mkdata-sample-")));
        const QMap<QString, QByteArray> after = contentsOf(tmp.path());
        QCOMPARE(after.value(QStringLiteral("notes.txt")), notesBefore);
        QVERIFY(after.contains(QStringLiteral("VLSYSDB.MDB")));
        // A link must still be a link and a folder still a folder, not one replaced by the other.
        QVERIFY(QFileInfo(entry).isSymLink() == (what != QLatin1String("folder")));
        if (!held.isEmpty()) QCOMPARE(contentsOf(held), heldBefore);
        QCOMPARE(runFoldersIn(tmp.path(), ".mkdata-replaced-"), QStringList());
        // The run's own staging folder has a name of this form too, so the list shows that it is
        // gone while a folder of that name from before is still there.
        QCOMPARE(runFoldersIn(tmp.path(), ".mkdata-sample-"),
                 name.startsWith(QLatin1String(".mkdata-sample-")) ? QStringList{name} : QStringList());
    }

    // dbshell runs what an administrator types to look at a file, with
    // SQLite's plain functions (scalar, aggregate, date, math), never a
    // module's nor load_extension; and it checks the file as the program
    // does: a file with a table or an index in a form the program never
    // makes, or stored in another object's pages, is refused in words, before
    // anything runs, never with a crash.
    void dbshellTakesPlainFunctionsAndChecksTheFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("planted"); // by another program
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");  // in its output when it runs, else in its errors
        QTest::addColumn<bool>("relative"); // the file named from its folder
        const QString list = QStringLiteral("VLSYSDB.MDB"), year = QStringLiteral("Y1_2026.mdb");
        QTest::newRow("scalar functions")
            << list << QStringList{}
            << QStringLiteral("SELECT length('abc'), hex('A'), 'abc' LIKE 'A%', 'abc' GLOB 'a*', "
                              "printf('%d-%s', 7, 'x'), round(2.5), abs(-3), instr('abc', 'c')")
            << 0 << QStringLiteral("3\t41\t1\t1\t7-x\t3.0\t3\t3\n") << false;
        QTest::newRow("date functions")
            << list << QStringList{}
            << QStringLiteral("SELECT date('2026-04-01', '+30 days'), strftime('%m', '2026-12-05'), "
                              "julianday('2026-04-02') - julianday('2026-04-01')")
            << 0 << QStringLiteral("2026-05-01\t12\t1.0\n") << false;
        QTest::newRow("aggregate functions")
            << list << QStringList{}
            << QStringLiteral("SELECT group_concat(x, '+'), avg(x), total(x), count(*) FROM "
                              "(SELECT 1 AS x UNION ALL SELECT 2)")
            << 0 << QStringLiteral("1+2\t1.5\t3.0\t2\n") << false;
        QTest::newRow("over the company list")
            << list << QStringList{}
            << QStringLiteral("SELECT count(*) FROM NewMst WHERE length(NewName) > 0 AND NewName LIKE '%'")
            << 0 << QStringLiteral("2\n") << false;
        for (const char* function :
             {"rtreenode(2, x'0000ffff')", "fts3_tokenizer('simple')", "load_extension('libx')"})
            QTest::addRow("a module's function: %s", function)
                << list << QStringList{} << QStringLiteral("SELECT ") + QString::fromLatin1(function) << 1
                << QString::fromLatin1(function).section(QLatin1Char('('), 0, 0) << false;
        // The refusal names the file and the object however the file was named.
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("SPDet"), QStringLiteral("RetlCode")))
            for (const bool relative : {false, true})
                QTest::addRow("year with %s%s", qPrintable(p.name), relative ? ", named from its folder" : "")
                    << year << p.statements << QStringLiteral("INSERT INTO SPDet (SPDetId) VALUES (90001)")
                    << 1 << QStringLiteral(" holds ") + p.object << relative;
        // Each planted change comes with the statements that make it and the object the refusal
        // must name. The query reads a table of the file, so without the check it could run into
        // the damage.
        for (const testsupport::PlantedText& p : testsupport::plantedRoots(
                 QStringLiteral("TermMst"), QStringLiteral("PrdMst"), QStringLiteral("PrdMst"),
                 QStringLiteral("PrdMst_Name"), QStringLiteral("PrdMst_Code")))
            QTest::addRow("masters with %s", qPrintable(p.name))
                << QStringLiteral("M1.sdb") << p.statements
                << QStringLiteral("SELECT TermName FROM TermMst WHERE TermId = 1") << 1
                << QStringLiteral(" holds ") + p.object << false;
    }
    void dbshellTakesPlainFunctionsAndChecksTheFile() {
        QFETCH(QString, file);
        QFETCH(QStringList, planted);
        QFETCH(QString, sql);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(bool, relative);
        // A folder of the test's own, so that planted changes do not reach the shared sample.
        testsupport::ProgramFolder f;
        QString failure;
        if (!planted.isEmpty())
            QVERIFY2(
                testsupport::changeAsAnotherProgram(f.file(file), sampleKey(f.path()), planted, &failure),
                qPrintable(failure));
        QByteArray out, err;
        // For a relative name the tool gets the bare file name and starts in the file's folder, as
        // someone at a prompt there would call it.
        QCOMPARE(runTool(QStringLiteral("dbshell"), {relative ? file : f.file(file), sql}, &out, &err,
                         relative ? f.path() : QString()),
                 status);
        if (status == 0) {
            // The output is compared in full, and nothing may go to standard error, not even a
            // remark.
            QCOMPARE(QString::fromUtf8(out), said);
            QCOMPARE(err, QByteArray());
        } else {
            QVERIFY2(QString::fromUtf8(err).contains(said), err.constData());
            // The message must hold the full path even when the tool was given the bare name.
            if (!planted.isEmpty())
                QVERIFY2(QString::fromUtf8(err).contains(QDir::toNativeSeparators(f.file(file))),
                         err.constData());
            // No output at all: the refusal has to come before the first row is printed.
            QCOMPARE(out, QByteArray());
        }
    }

    // A damaged part of a file is said as the program says a damaged file,
    // naming it, with what to do, never in SQLite's words; what is wrong with
    // the SQL typed keeps SQLite's words. The file's sound parts still read.
    void dbshellSaysADamagedFileInTheProgramsWords_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("said");
        QTest::newRow("a read of the damaged part")
            << QStringLiteral("SELECT OldId, DbName FROM OldMst")
            << QStringLiteral("is damaged: a part of it could not be read; restore it from a backup.");
        QTest::newRow("a change of the damaged part")
            << QStringLiteral("UPDATE OldMst SET DbName = DbName")
            << QStringLiteral(
                   "is damaged: a part of it could not be read, so nothing was changed; restore it "
                   "from a backup.");
        // Two statements in one call. The first reads a sound table, so the damage shows up only
        // after the tool has begun its work.
        QTest::newRow("a read of the damaged part after a sound one")
            << QStringLiteral("SELECT count(*) FROM NewMst; SELECT DbName FROM OldMst")
            << QStringLiteral("is damaged: a part of it could not be read; restore it from a backup.");
        QTest::newRow("a mistake in the SQL")
            << QStringLiteral("SELEC NewName FROM NewMst") << QStringLiteral("syntax error");
    }
    void dbshellSaysADamagedFileInTheProgramsWords() {
        QFETCH(QString, sql);
        QFETCH(QString, said);
        testsupport::ProgramFolder f;
        const QString list = f.file(QStringLiteral("VLSYSDB.MDB"));
        // The damage has to hit one table and spare the others, so the place of its first page is
        // asked of the database before the raw file is changed.
        qint64 page = 0, pageSize = 0;
        {
            // The connection is closed at the end of this scope, before the file is written to
            // directly.
            db::Connection cn;
            cn.open(list, sampleKey(f.path()));
            page = cn.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'OldMst'"))
                       .toLongLong();
            // Pages have equal size, so the file's length divided by their number gives it.
            pageSize = QFileInfo(list).size() / cn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        }
        // Page 1 holds the schema, and damage there would make the whole file unreadable. 512 is
        // the smallest page size SQLite allows.
        QVERIFY(page > 1 && pageSize >= 512);
        {
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages count from 1. For page 5 of 4096 bytes this is 4 * 4096 + 64 = 16448. The 128
            // bytes written end 192 bytes into the page, so even at the smallest page size they
            // stay within it.
            QVERIFY(file.seek((page - 1) * pageSize + 64));
            QVERIFY(file.write(QByteArray(128, '\x5a')) == 128);
        }
        QByteArray out, err;
        // The company table lies on other pages and must still read, which also shows that opening
        // the file does not fail on the damage.
        QCOMPARE(
            runTool(QStringLiteral("dbshell"), {list, QStringLiteral("SELECT count(*) FROM NewMst")}, &out),
            0);
        QCOMPARE(out, QByteArray("2\n"));
        QCOMPARE(runTool(QStringLiteral("dbshell"), {list, sql}, &out, &err), 1);
        const QString text = QString::fromUtf8(err);
        QVERIFY2(text.contains(said), err.constData());
        // A mistake in the typed SQL is no matter of the file, so the path is asked for only where
        // damage is reported.
        if (said.startsWith(QLatin1String("is damaged")))
            QVERIFY2(text.contains(QDir::toNativeSeparators(list)), err.constData());
        // "malformed" is SQLite's own word for a damaged database and would show that its text was
        // passed on.
        QVERIFY2(!text.contains(QLatin1String("malformed")), err.constData());
    }

    void fixtureGivesEachTestItsOwnFolderAndTheCompanyConnections() {
        // Kept outside the scope, because the folder's object is gone by the time its path is
        // checked.
        QString first;
        {
            testsupport::ProgramFolder a;
            first = a.path();
            QCOMPARE(Paths::programFolder(), a.path());
            QCOMPARE(Globals::strDbPass, QStringLiteral("qv5871mkp"));
            QCOMPARE(Globals::strSysDbPath, a.file(QStringLiteral("VLSYSDB.MDB")));
            // Opens company 1 in year 2. The globals checked below have to follow from the rows of
            // the company list: the dates, the year file's name and the company's name.
            a.openCompany(1, 2);
            QCOMPARE(Globals::intNewId, 1);
            QCOMPARE(Globals::intOldId, 2);
            QCOMPARE(Globals::dtYearFrDt, QDate(2026, 4, 1));
            QCOMPARE(Globals::dtYearToDt, QDate(2027, 3, 31));
            QCOMPARE(Globals::strYearDbPath, a.file(QStringLiteral("Y1_2026.mdb")));
            QVERIFY(Globals::strCompName.startsWith(QLatin1String("SAHYADRI")));
            // Nine connections are opened together; a test of a single window may use any of them
            // without opening it first.
            for (db::Connection* cn : {&Globals::cnSysDb, &Globals::cnSysDb2, &Globals::cnDatSet,
                                       &Globals::cnMaster, &Globals::cnYear, &Globals::cnFmt,
                                       &Globals::cnFormDef, &Globals::cnSecurity, &Globals::cnWork})
                QVERIFY(cn->isOpen());
            QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SPOrd")).toInt(), 3);
            // Emptied on purpose, so the second folder at the end can show that it got a copy of
            // its own.
            Globals::cnYear.execute(QStringLiteral("DELETE FROM SPOrd"));
            // Changes the year while a company is open; the path must move to the other year's
            // file.
            a.openCompany(1, 1);
            QCOMPARE(Globals::strYearDbPath, a.file(QStringLiteral("Y1_2025.mdb")));
        }
        // Leaving the scope must close the connections, reset the globals and delete the folder,
        // or the next test would start with this one's state.
        QVERIFY(!Globals::cnYear.isOpen());
        QCOMPARE(Globals::intNewId, 0);
        QVERIFY(!QFileInfo::exists(first));

        testsupport::ProgramFolder b;
        b.openCompany();
        // Called without numbers, openCompany leads to a year with the three orders again, in
        // spite of the deletion in the first folder.
        QCOMPARE(Globals::cnYear.scalar(QStringLiteral("SELECT count(*) FROM SPOrd")).toInt(), 3);
    }

    void fixtureCanGiveAFolderNeverStarted() {
        // The folder as it is delivered: no installed files and no company yet, only what a first
        // start works from.
        testsupport::ProgramFolder f(testsupport::ProgramFolder::TemplatesOnly);
        QStringList names = QDir(f.path()).entryList(QDir::Files);
        names.sort();
        QStringList expected{QStringLiteral("brevix.ini"), QStringLiteral("Settings.mdb")};
        for (FileKind k : datafiles::allKinds())
            if (!datafiles::templateName(k).isEmpty()) expected << datafiles::templateName(k);
        // Both lists are sorted the same way, so only their content is compared. An installed or
        // company file that slipped in would make them differ.
        expected.sort();
        QCOMPARE(names, expected);
        QCOMPARE(Globals::strSettingsDbPath, f.file(QStringLiteral("Settings.mdb")));
    }
};

// The program has its own main instead of a Qt Test macro because it has to serve as the killed
// child process as well.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Five arguments: the program, --stop, the step, the sample and the folder. This comes before
    // qExec, which would not know the option, and before a test object exists.
    if (args.size() == 5 && args.at(1) == QLatin1String("--stop")) return killedSampleRun(args);
    TestMkData t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mkdata.moc"
