// Company selection, users and rights without windows: passwords, the fixed
// rows, users' uniqueness, login checks, rights rows and the rights tree.

#include "CompanySwitches.h"
#include "Fixture.h"
#include "MidSave.h"
#include "SchemaFiles.h"
#include "company/CompInfo.h"
#include "company/FirstCompany.h"
#include "company/Login.h"
#include "company/Passwords.h"
#include "company/Rights.h"
#include "company/Selection.h"
#include "company/TestSwitches.h"
#include "company/Users.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "platform/datafiles/DataFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sodium.h>

using namespace company;
using namespace Qt::StringLiterals;
using companytest::makeDb;

// Runs the company logic as Qt Test slots against database files made for the run. Before each
// test function and each data row, init() points the three connections at a fresh set of files, so
// tests can reuse the same ids without meeting each other's rows. A test seeds rows by plain SQL
// or addUser(), calls the company functions, then compares both what they return and what the
// tables hold afterwards. Slots ending in _data supply the rows for the slot of the same name. The
// switches that make password hashing cheap are shared by the whole process, so a test that
// changes them must put them back before it can fail.
class TestCompanyLogic : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // By the tables used here, m_sys holds companies, years and the super user's settings,
    // m_master account groups and accounts, m_sec users and their rights. They are declared after
    // m_dir, so they are destroyed before it and the directory is removed last.
    db::Connection m_sys, m_master, m_sec;
    int m_file = 0;

    // Every test gets files of its own.
    void freshFiles() {
        // The same three connection objects serve every test, so the files of the test before are
        // let go before new ones are opened.
        m_sys.close();
        m_master.close();
        m_sec.close();
        // Counted up before use: the first set is sys1.db, m1.db and s1.db, the next sys2.db and
        // so on. No name comes back within a run, so no test can open a file that already has
        // rows.
        ++m_file;
        makeDb(m_sys, m_dir, QStringLiteral("sys%1.db").arg(m_file), QStringLiteral("system.sql"));
        makeDb(m_master, m_dir, QStringLiteral("m%1.db").arg(m_file), QStringLiteral("master.sql"));
        makeDb(m_sec, m_dir, QStringLiteral("s%1.db").arg(m_file), QStringLiteral("security.sql"));
    }

    // Writes the row directly, past the uniqueness checks of CheckUserEntry() and SaveUser(). That
    // is what lets login() have two users named Ravi. The caller chooses the id and must not
    // repeat one within a test; newId is the company the user belongs to. The password is given
    // plain and hashed here.
    void addUser(int id, int newId, const QString& name, const QString& password, const QString& code = {},
                 const QString& sName = {}) {
        // Seven columns but six bound values: UserWinName is the literal '' in the statement. The
        // values follow the column order, so the company comes third, after the code.
        m_sec.execute(
            QStringLiteral("INSERT INTO UserMst (UserId, UserCode, NewId, UserName, UserSName, UserWinName, "
                           "UserPass) VALUES (?, ?, ?, ?, ?, '', ?)"),
            {id, code, newId, name, sName, Passwords::hash(password)});
    }

    // Builds a real QStringList, since QTest checks the type of each value against its column and
    // a bare literal would be streamed as a QString.
    static QStringList texts(std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* t : list)
            out << QString::fromUtf8(t);
        return out;
    }

    // Calls libsodium directly instead of Passwords::hash(), so the memory limit is the caller's
    // and neither the switches nor the program's own choice affects it. The limit is in bytes,
    // while the hash text shows it in KiB after "m=". If libsodium fails, the result is a null
    // string.
    static QString hashWithLimit(const QString& plain, size_t memory) {
        const QByteArray pw = plain.toUtf8();
        char out[crypto_pwhash_STRBYTES];
        // sodium_init() returns 1 when the library is already initialised, so only a negative
        // value is a failure. It stands first in the condition because it has to run before the
        // hashing call.
        if (sodium_init() < 0 ||
            crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_MIN, memory) != 0)
            return QString();
        return QString::fromLatin1(out);
    }
    // A hash as earlier releases made it (libsodium's own limits).
    static QString earlierHash(const QString& plain) {
        // The least memory limit is 8192 bytes, so these hashes read "m=8".
        return hashWithLimit(plain, crypto_pwhash_MEMLIMIT_MIN);
    }
    // A hash as the build before the stored form made it: its memory limit one
    // KiB above, the mark of a password stored as typed.
    static QString markedHash(const QString& plain) {
        // 8192 + 1024 bytes make "m=9", one more than earlierHash() gives. The hash still verifies
        // as usual, because the limits are read back from its own text; only the number tells the
        // two forms apart.
        return hashWithLimit(plain, crypto_pwhash_MEMLIMIT_MIN + 1024);
    }

    // Every row of the tables a login reads, and the file's schema: what a
    // login must leave as it was.
    static QStringList loginTables(db::Connection& sys, db::Connection& sec) {
        QStringList out;
        for (auto [cn, table] : {std::pair{&sys, "VLCompSettings"}, std::pair{&sec, "UserMst"}}) {
            // SQLite raises schema_version with each change of the schema, so a column added by a
            // login shows up here even when the table has no rows.
            out << QString::number(cn->scalar(QStringLiteral("PRAGMA schema_version")).toInt());
            // A table name cannot be bound as a parameter, so it is put into the text; it comes
            // from the two literals above. The order by rowid makes two readings of unchanged
            // tables give equal lists.
            for (db::Recordset rs =
                     cn->query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
                 !rs.eof(); rs.next()) {
                QStringList row;
                // Goes by the field count of the result rather than a list of names, so the
                // comparison also covers columns that the test itself does not know.
                for (int i = 0; i < rs.fieldCount(); ++i)
                    row << rs[i].toString();
                out << row.join(QLatin1Char('|'));
            }
        }
        return out;
    }

private Q_SLOTS:
    // With the least work a hash takes far less time and memory than with the program's
    // interactive limits, and this suite makes many of them. The setting holds for all later
    // tests, hence the tests that lift it set it again.
    void initTestCase() { testsupport::companySwitches().useMinimalPasswordWork(true); }
    // Qt Test calls init() before every row of a data-driven test too, not just once per function,
    // so rows cannot see what earlier rows stored.
    void init() { freshFiles(); }

    void passwordsAreSaltedHashes() {
        const QString a = Passwords::hash(QStringLiteral("Secret1"));
        const QString b = Passwords::hash(QStringLiteral("Secret1"));
        QVERIFY(Passwords::isHash(a));
        QVERIFY(!a.contains(QStringLiteral("Secret1")));
        QVERIFY(a != b); // salted
        QVERIFY(Passwords::verify(a, QStringLiteral("Secret1")));
        QVERIFY(Passwords::verify(b, QStringLiteral("Secret1")));
        // The comparison is exact: another letter case, an added trailing blank and an empty text
        // all fail against the hash of "Secret1".
        QVERIFY(!Passwords::verify(a, QStringLiteral("secret1")));
        QVERIFY(!Passwords::verify(a, QStringLiteral("Secret1 ")));
        QVERIFY(!Passwords::verify(a, QString()));
        // Hashes carry libsodium's own limits: no mark of their form. The
        // marks of the build before are still read where a file lacks the
        // column that now holds the form.
        QVERIFY(!datafiles::passwordMarkedAsTyped(a));
        // One hash is made with the program's full work, since the mark lies in the memory limit
        // and must be absent at both sizes. The cheap setting returns right after that single
        // call.
        testsupport::companySwitches().useMinimalPasswordWork(false);
        const QString full = Passwords::hash(QStringLiteral("Secret1"));
        testsupport::companySwitches().useMinimalPasswordWork(true);
        QVERIFY(!datafiles::passwordMarkedAsTyped(full));
        QVERIFY(Passwords::verify(full, QStringLiteral("Secret1")));
        // The data file layer has a hashing function of its own, and its hashes must carry no mark
        // either.
        QVERIFY(!datafiles::passwordMarkedAsTyped(datafiles::hashPassword(QStringLiteral("Secret1"))));
        QVERIFY(datafiles::passwordMarkedAsTyped(markedHash(QStringLiteral("Secret1"))));
        // The mark at full size: 65536 KiB is libsodium's interactive limit and 65537 is one more.
        // The same text with m=65536 is checked below and counts as unmarked, so that one number
        // is all that decides.
        QVERIFY(datafiles::passwordMarkedAsTyped(
            QStringLiteral("$argon2id$v=19$m=65537,t=2,p=1$oKq2AZPLpTTUkgABYXA/kA$"
                           "vnfnJ/eLnKJ7QJStmVpcR2SrOaWEcTyI5jgkoSkVFCw")));
        QVERIFY(!datafiles::passwordMarkedAsTyped(earlierHash(QStringLiteral("Secret1"))));
        QVERIFY(!datafiles::passwordMarkedAsTyped(
            QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$oKq2AZPLpTTUkgABYXA/kA$"
                           "vnfnJ/eLnKJ7QJStmVpcR2SrOaWEcTyI5jgkoSkVFCw")));
        // The number alone is not a mark; it counts only as part of a whole hash text. An empty
        // stored password has none.
        QVERIFY(!datafiles::passwordMarkedAsTyped(QStringLiteral("m=65537,")));
        QVERIFY(!datafiles::passwordMarkedAsTyped(QString()));
    }

    // The program installs no switches: its hashes take libsodium's
    // interactive work, as under switches that answer as the program does.
    void passwordWorkIsTheProgramsUnlessSwitched() {
        // Builds the readable start of an Argon2id hash, up to the salt. Limits are passed in
        // bytes but written in KiB: 67108864 bytes become m=65536 with t=2 for the interactive
        // work, 8192 bytes become m=8 with t=1 for the least.
        const auto form = [](unsigned long long ops, size_t mem) {
            return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$").arg(mem / 1024).arg(ops);
        };
        const QString interactive =
            form(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
        const QString least = form(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        const company::TestSwitches programs;
        // A null pointer stands for a program that installed nothing, the second entry for
        // switches left at their defaults. Both have to give the interactive limits.
        const company::TestSwitches* const installed[] = {nullptr, &programs};
        for (const company::TestSwitches* switches : installed) {
            company::installTestSwitches(switches);
            const QString stored = Passwords::hash(QStringLiteral("Secret1"));
            // The suite's switches are put back before anything is checked. A failing QVERIFY
            // returns from the function at once, and the pointer to the local object would then
            // outlive it and be used by later tests.
            company::installTestSwitches(&testsupport::companySwitches());
            QVERIFY2(stored.startsWith(interactive), qPrintable(stored));
            QVERIFY(Passwords::verify(stored, QStringLiteral("Secret1")));
        }
        // Made after the loop has restored the suite's switches: the least limits show that the
        // cheap work is in force again.
        const QString quick = Passwords::hash(QStringLiteral("Secret1"));
        QVERIFY2(quick.startsWith(least), qPrintable(quick));
        QVERIFY(Passwords::verify(quick, QStringLiteral("Secret1")));
    }

    void emptyStoredPasswordMeansNone() {
        // An empty stored text accepts an empty password and nothing else.
        QVERIFY(Passwords::verify(QString(), QString()));
        QVERIFY(!Passwords::verify(QString(), QStringLiteral("x")));
        // A stored text that is no hash is never taken as the password itself.
        QVERIFY(!Passwords::verify(QStringLiteral("plain"), QStringLiteral("plain")));
    }

    // The value is filled up on the right with "0" to two characters: "" gives "00" and "5" gives
    // "50". Two or more characters stay as they are. A blank counts as a character and is not
    // trimmed, so " " becomes " 0".
    void newRes1Repair_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("empty") << QString() << QStringLiteral("00");
        QTest::newRow("one character") << QStringLiteral("5") << QStringLiteral("50");
        QTest::newRow("two characters") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("longer") << QStringLiteral("12345") << QStringLiteral("12345");
        QTest::newRow("blank first") << QStringLiteral(" ") << QStringLiteral(" 0");
    }
    void newRes1Repair() {
        QFETCH(QString, stored);
        QFETCH(QString, repaired);
        QCOMPARE(repairNewRes1(stored), repaired);
    }

    void treeKeysAndTexts() {
        // The first letter is skipped whatever it is, and the rest is read as a number: "N12"
        // gives 12, "O3" gives 3. A key with no digits gives 0.
        QCOMPARE(keyNumber(QStringLiteral("N12")), 12);
        QCOMPARE(keyNumber(QStringLiteral("O3")), 3);
        QCOMPARE(keyNumber(QStringLiteral("N")), 0);
        // The two texts differ in more than their words: the tree node has slashes and runs of
        // several blanks, the panel has hyphens. The comparison is exact, blanks included.
        QCOMPARE(yearNodeText(QDate(2024, 4, 1), QDate(2025, 3, 31)),
                 QStringLiteral("From   01/Apr/2024  To  31/Mar/2025"));
        QCOMPARE(yearPanelText(QDate(2024, 4, 1), QDate(2025, 3, 31)),
                 QStringLiteral("01-Apr-2024 - 31-Mar-2025"));
    }

    void companyTreeOrder() {
        // The ids run against the names, Zeta Works being 1 and Alpha Ltd 2, so a tree ordered by
        // id or by insertion would fail the checks below.
        m_sys.execute(
            QStringLiteral("INSERT INTO NewMst (NewId, NewName) VALUES (1, 'Zeta Works'), (2, 'Alpha Ltd'), "
                           "(3, NULL)"));
        // For company 2 the later year, 5, is inserted before year 4, so leaving the rows in the
        // order they were inserted would give the wrong first year.
        m_sys.execute(QStringLiteral(
            "INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES "
            "(5, 2, '2025-04-01', '2026-03-31', 'b.sdb'), (4, 2, '2024-04-01', '2025-03-31', 'a.sdb'),"
            "(6, 1, '2024-04-01', '2025-03-31', 'c.sdb')"));
        const QList<CompanyNode> tree = loadCompanyTree(m_sys);
        QCOMPARE(tree.size(), 3);
        QCOMPARE(tree[0].name, QString()); // a Null name shows empty, first by name
        QVERIFY(tree[0].years.isEmpty());  // a company without years has no child
        QCOMPARE(tree[1].name, QStringLiteral("Alpha Ltd"));
        QCOMPARE(tree[1].years.size(), 2);
        QCOMPARE(tree[1].years[0].oldId, 4); // by first day
        QCOMPARE(tree[1].years[1].oldId, 5);
        QCOMPARE(tree[2].years.size(), 1);
    }

    // The setup is SQL run on the masters file before the call. "created" is the expected return
    // value, and "accountGroup" the group that account 29 has afterwards, whether the call made
    // the account or found it.
    void tdsAccount_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("accountGroup");
        QTest::newRow("nothing there: group 24 and account 29") << QString() << true << 24;
        // The group is matched by name without regard to letter case, so the existing group 40 is
        // used and no group 24 is added.
        QTest::newRow("group under another id and letter case")
            << QStringLiteral(
                   "INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName) VALUES (40, 1, 'Duties & Taxes')")
            << true << 40;
        // Group 40 has the right name but belongs to company 2, while the call is for company 1. A
        // new group is made, and 24 is free for it.
        QTest::newRow("group of another company does not count")
            << QStringLiteral(
                   "INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName) VALUES (40, 2, 'DUTIES & TAXES')")
            << true << 24;
        // Here 24 is taken by a group with another name. The new group gets the highest id plus
        // one: 57 + 1 = 58.
        QTest::newRow("id 24 held by another group")
            << QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName) VALUES (24, 1, 'Sundry'), "
                              "(57, 1, 'Other')")
            << true << 58;
        // An existing account 29 ends the matter: the call returns false and the account keeps its
        // group 3, even though no such group row exists.
        QTest::newRow("account 29 exists, whatever its group")
            << QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId) VALUES (29, 1, 'Old', 3)")
            << false << 3;
    }
    void tdsAccount() {
        QFETCH(QString, setup);
        QFETCH(bool, created);
        QFETCH(int, accountGroup);
        if (!setup.isEmpty()) m_master.execute(setup);
        // The arguments 1 and 7 are the company and the year, which are read back below as NewId
        // and OldId of the new account. The last argument is left out, which gives MStts 0.
        QCOMPARE(EnsureTdsAccount(m_master, 1, 7), created);
        QCOMPARE(m_master.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = 29")).toInt(),
                 accountGroup);
        if (created) {
            db::Recordset rs =
                m_master.query(QStringLiteral("SELECT ActName, ActType, NewId, OldId, ActUsrCode1, "
                                              "ActUsrCode2, MStts FROM ActMst WHERE ActId = 29"));
            QCOMPARE(rs[0].toString(), QStringLiteral("TDS"));
            QCOMPARE(rs[1].toString(), QStringLiteral("LIAB"));
            QCOMPARE(rs[2].toInt(), 1);
            QCOMPARE(rs[3].toInt(), 7);
            QCOMPARE(rs[4].toString(), QString());
            QCOMPARE(rs[5].toInt(), 0);
            QCOMPARE(rs[6].toInt(), 0);
            // With no setup, group 24 must have been made by the call itself, so its content can
            // be checked. In SQLite a Null in a || chain makes the whole result Null, so this also
            // shows that the empty group code is stored as empty text.
            if (setup.isEmpty())
                QCOMPARE(
                    m_master
                        .scalar(QStringLiteral("SELECT ActGrpName || '/' || ActGrpType || '/' || ActGrpCode "
                                               "FROM ActGrpMst WHERE ActGrpId = 24"))
                        .toString(),
                    QStringLiteral("DUTIES & TAXES/LIAB/"));
        }
        // Created once: the second call finds it.
        const int groups = m_master.scalar(QStringLiteral("SELECT count(*) FROM ActGrpMst")).toInt();
        // The counts are taken over the whole tables, so a second account or group under any id
        // would be noticed. This holds for the row where account 29 was there from the start as
        // well.
        QVERIFY(!EnsureTdsAccount(m_master, 1, 7));
        QCOMPARE(m_master.scalar(QStringLiteral("SELECT count(*) FROM ActMst")).toInt(), 1);
        QCOMPARE(m_master.scalar(QStringLiteral("SELECT count(*) FROM ActGrpMst")).toInt(), groups);
    }

    // Choosing a company whose files another program left as they stand
    // after a save it did not finish (killed, its journal beside the file),
    // or gave a new password: each file is opened once, and read through
    // that connection alone. The unfinished save is undone and the company
    // opens with what was last saved; a file of another password is refused
    // in words that name it, and nothing becomes current.
    void selectionOfFilesChangedByAnotherProgram_data() {
        // The first letter of the file name is used later on: "M" means the masters file with
        // table ActGrpMst, anything else the year file with table SP.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("change"); // "killed save" or "new password"
        QTest::newRow("masters left by a killed save") << u"M1.sdb"_s << u"killed save"_s;
        QTest::newRow("year left by a killed save") << u"Y1_2026.mdb"_s << u"killed save"_s;
        QTest::newRow("masters given a new password") << u"M1.sdb"_s << u"new password"_s;
    }
    void selectionOfFilesChangedByAnotherProgram() {
        QFETCH(QString, file);
        QFETCH(QString, change);
        testsupport::ProgramFolder folder;
        const QString path = folder.file(file);
        const db::Key key = Globals::dbKey();
        if (change == QLatin1String("killed save")) {
            const QString table = file.startsWith(QLatin1Char('M')) ? u"ActGrpMst"_s : u"SP"_s;
            // The unfinished save inserts 1500 rows with ids 90001 to 91500 (90000 + i). The high
            // ids tell them apart, so that the count after opening can look for ids above 90000.
            QVERIFY(testsupport::leaveMidSave(
                path, key,
                {u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) INSERT INTO "_s +
                 table +
                 (table == QLatin1String("SP")
                      ? u" (SPId, DocPref) SELECT 90000 + i, 'ZZ' FROM n"_s
                      : u" (ActGrpId, ActGrpName) SELECT 90000 + i, 'ZZ' FROM n"_s)}));
        } else {
            // The connection lives only inside this block, so it is gone before SelectCompany()
            // opens the same file below.
            db::Connection cn;
            cn.open(path, key);
            // Encrypts the file anew under a raw key of 64 hex digits, that is 32 bytes. From then
            // on the key in Globals::dbKey() no longer opens it.
            cn.executeScript(u"PRAGMA rekey = \"x'%1'\";"_s.arg(QString(64, QLatin1Char('7'))));
        }
        db::Connection sys;
        sys.open(Globals::strSysDbPath, key);
        const SelectOutcome out = SelectCompany(sys, 1, 2); // the year 2026-27

        if (change == QLatin1String("killed save")) {
            QVERIFY2(out.ok, qPrintable(out.message));
            // SelectCompany() opens the chosen files on the global connections, so the check reads
            // through those and not through a connection of its own.
            db::Connection& cn = file.startsWith(QLatin1Char('M')) ? Globals::cnMaster : Globals::cnYear;
            const QString table = file.startsWith(QLatin1Char('M')) ? u"ActGrpMst"_s : u"SP"_s;
            QCOMPARE(cn.scalar(u"SELECT count(*) FROM "_s + table + u" WHERE "_s +
                               (table == QLatin1String("SP") ? u"SPId"_s : u"ActGrpId"_s) + u" > 90000"_s)
                         .toInt(),
                     0);
            // Once SQLite has played a journal back, it deletes the file or cuts it to zero
            // length, depending on the journal mode. Either way nothing is left to undo, so both
            // are accepted.
            QVERIFY(!QFileInfo(path + u"-journal"_s).exists() || QFileInfo(path + u"-journal"_s).size() == 0);
        } else {
            QVERIFY(!out.ok);
            // The message has three parts that must all be there: the general sentence, the path
            // of the file and the reason. The path is compared with the platform's own separators,
            // as the user sees it.
            QVERIFY2(out.message.contains(u"Some critical error occured while opening the company."_s) &&
                         out.message.contains(QDir::toNativeSeparators(path)) &&
                         out.message.contains(u"is not a database of this program or its key is wrong"_s),
                     qPrintable(out.message));
            // 0 stands for no current company.
            QCOMPARE(Globals::intNewId, 0);
        }
    }

    void tdsAccountOfTheSecondPickerIsMarked() {
        // The fourth argument goes into MStts of the account, 2 here where the shorter call in
        // tdsAccount() leaves 0. The choice of the group does not depend on it.
        QVERIFY(EnsureTdsAccount(m_master, 1, 7, 2));
        QCOMPARE(m_master.scalar(QStringLiteral("SELECT MStts FROM ActMst WHERE ActId = 29")).toInt(), 2);
        QCOMPARE(m_master.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = 29")).toInt(), 24);
    }

    // userId 0 stands for a new user; any other value is the user being edited, whose own row does
    // not count as a duplicate. The refusal is the expected text, empty when the entry is
    // accepted. The rows these cases run against are inserted in userUniqueness().
    void userUniqueness_data() {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty name") << 0 << QString() << QStringLiteral("  ") << QString()
                                    << "Enter User Name.";
        // Blanks around the name and letter case do not count: "  RAVI " is trimmed and then
        // matches "Ravi" of user 1.
        QTest::newRow("name in another case and with blanks")
            << 0 << QString() << QStringLiteral("  RAVI ") << QString() << "User Name already exist";
        // Meena belongs to company 2, and the name is still taken: names are unique in the whole
        // file and not per company.
        QTest::newRow("name of a user of another company in the file")
            << 0 << QString() << QStringLiteral("meena") << QString() << "User Name already exist";
        // All three values are those of user 1, and userId is 1 as well, so the only row that
        // matches is the one being edited.
        QTest::newRow("own name kept on edit")
            << 1 << QStringLiteral("R1") << QStringLiteral("Ravi") << QStringLiteral("RV") << "";
        QTest::newRow("code taken") << 0 << QStringLiteral(" r1") << QStringLiteral("New") << QString()
                                    << "User Code already exist";
        QTest::newRow("short name taken") << 0 << QString() << QStringLiteral("New") << QStringLiteral("rv ")
                                          << "User Short Name already exist";
        // Users 2, 3 and 4 are stored without a code or short name, and so may the new one be.
        // Uniqueness applies only to values that are filled in.
        QTest::newRow("empty code and short name for many")
            << 0 << QString() << QStringLiteral("New") << QString() << "";
        QTest::newRow("apostrophes everywhere")
            << 0 << QStringLiteral("D'C") << QStringLiteral("O'Brien") << QStringLiteral("O'B") << "";
        QTest::newRow("apostrophe name taken")
            << 0 << QString() << QStringLiteral("d'souza") << QString() << "User Name already exist";
        // SQLite's built-in case folding covers ASCII letters only, so "É" and "é" would differ
        // there. The check has to fold them the Unicode way for this name to match "Café Müller".
        QTest::newRow("name in another case beyond ASCII")
            << 0 << QString() << QStringLiteral("CAFÉ MÜLLER") << QString() << "User Name already exist";
        QTest::newRow("short name in another case beyond ASCII")
            << 0 << QString() << QStringLiteral("New") << QStringLiteral("ÉMÜ")
            << "User Short Name already exist";
    }
    void userUniqueness() {
        QFETCH(int, userId);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, sName);
        QFETCH(QString, refusal);
        addUser(1, 1, QStringLiteral("Ravi"), QStringLiteral("p"), QStringLiteral("R1"),
                QStringLiteral("RV"));
        addUser(2, 1, QStringLiteral("Asha"), QStringLiteral("p"));
        addUser(3, 1, QStringLiteral("D'Souza"), QStringLiteral("p"));
        addUser(4, 2, QStringLiteral("Meena"), QStringLiteral("p"));
        addUser(5, 1, QStringLiteral("Café Müller"), QStringLiteral("p"), QString(), QStringLiteral("émü"));
        const auto r = CheckUserEntry(m_sec, userId, code, name, sName, QString(), QString());
        // An accepted entry returns no refusal at all, which is turned into an empty text so that
        // both cases compare against one column.
        QCOMPARE(r ? r->text : QString(), refusal);
    }

    void userPasswordsMustMatch() {
        const auto r = CheckUserEntry(m_sec, 0, QString(), QStringLiteral("New"), QString(),
                                      QStringLiteral("abc"), QStringLiteral("abd"));
        QVERIFY(r);
        // A refusal also says which box gets the focus, by the control's name, and whether that
        // box is to be cleared.
        QCOMPARE(r->focus, QStringLiteral("txtPass"));
        QVERIFY(!r->clearFocus);
    }

    void saveUserTakesNextIdAndHashes() {
        addUser(7, 1, QStringLiteral("Ravi"), QStringLiteral("p"));
        // The third argument 0 asks for a new user. The id is the highest one plus one, 7 + 1 = 8,
        // and is returned. The password " Pw " is hashed with its blanks, so it verifies only with
        // them.
        const int id = SaveUser(m_sec, 1, 0, QStringLiteral("C'1"), QStringLiteral("O'Brien"), QString(),
                                QStringLiteral(" Pw "));
        QCOMPARE(id, 8);
        const QString stored =
            m_sec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 8")).toString();
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(Passwords::verify(stored, QStringLiteral(" Pw ")));
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT UserName FROM UserMst WHERE UserId = 8")).toString(),
                 QStringLiteral("O'Brien"));

        // Editing without a password keeps the stored one.
        SaveUser(m_sec, 1, 8, QString(), QStringLiteral("Brien"), QStringLiteral("B"), std::nullopt);
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 8")).toString(),
                 stored);
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT UserName FROM UserMst WHERE UserId = 8")).toString(),
                 QStringLiteral("Brien"));
        // A name taken meanwhile is refused inside the transaction and nothing is written.
        QVERIFY_THROWS_EXCEPTION(db::DbError, SaveUser(m_sec, 1, 0, QString(), QStringLiteral("ravi"),
                                                       QString(), QStringLiteral("x")));
        // Users 7 and 8 remain. "ravi" clashes with "Ravi" of user 7, so the refused save added no
        // row.
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT count(*) FROM UserMst")).toInt(), 2);
    }

    void deleteUserTakesItsRights() {
        addUser(1, 1, QStringLiteral("Ravi"), QStringLiteral("p"));
        addUser(2, 1, QStringLiteral("Asha"), QStringLiteral("p"));
        SaveRights(m_sec, 1, 1, QStringLiteral("S"), {QStringLiteral("mnuPur1")}, std::nullopt);
        SaveRights(m_sec, 1, 2, QStringLiteral("S"), {QStringLiteral("mnuPur1")}, std::nullopt);
        // The first argument is the user to delete, the second the one logged in. -1 is the id the
        // super user's login gives, so it never equals the id of a stored user.
        QVERIFY(!CanDeleteUser(1, 1));  // logged in
        QVERIFY(!CanDeleteUser(0, -1)); // nothing selected
        QVERIFY(CanDeleteUser(1, -1));
        DeleteUser(m_sec, 1);
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT count(*) FROM UserMst")).toInt(), 1);
        // The rights of user 1 go with the user. Those of user 2, with the same company, section
        // and menu name, stay.
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 1")).toInt(), 0);
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 2")).toInt(), 1);
    }

    void login_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Outcomes go through the table as int, so the enum needs no registration as a QVariant
        // type. The expected userId is -1 for the super user, 0 for a failed login and otherwise
        // the id of the user row.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("userId");
        const int su = int(LoginOutcome::SuperUser), user = int(LoginOutcome::User),
                  failed = int(LoginOutcome::Failed);
        QTest::newRow("su") << "su"
                            << "admin" << su << -1;
        QTest::newRow("su with blanks around the name") << "  su "
                                                        << "admin" << su << -1;
        // "admin" may have been stored trimmed from " admin  " by an earlier release.
        QTest::newRow("su with blanks around the password") << "su"
                                                            << " admin  " << su << -1;
        QTest::newRow("su wrong password") << "su"
                                           << "Admin" << failed << 0;
        // Only the exact lower-case "su" is the super user. "SU" is looked up among the users,
        // where no such name is stored, and fails even with the right password.
        QTest::newRow("SU is an ordinary name") << "SU"
                                                << "admin" << failed << 0;
        QTest::newRow("user") << "Ravi"
                              << "r pass" << user << 2;
        QTest::newRow("user name in another case") << "ravi"
                                                   << "r pass" << failed << 0;
        // Blanks are dropped around "su" but not around a user's name, so "Ravi " finds nobody.
        QTest::newRow("user name with a trailing blank") << "Ravi "
                                                         << "r pass" << failed << 0;
        QTest::newRow("user password trimmed") << "Ravi"
                                               << "rpass" << failed << 0;
        // Users 2 and 5 are both named Ravi in company 1. The password of the first row does not
        // fit, so the login has to go on to the next row with that name and returns 5.
        QTest::newRow("same name, second row's password") << "Ravi"
                                                          << "other" << user << 5;
        QTest::newRow("unknown user") << "Nobody"
                                      << "x" << failed << 0;
        // The login is for company 1 and Meena belongs to company 2, so name and password do not
        // help even though both are right.
        QTest::newRow("user of another company") << "Meena"
                                                 << "m" << failed << 0;
        QTest::newRow("apostrophe in the name") << "O'Brien"
                                                << "o" << user << 3;
    }
    void login() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(int, userId);
        // The super user's password as an earlier release stored it.
        m_sys.execute(QStringLiteral("INSERT INTO VLCompSettings (usPass) VALUES (?)"),
                      {earlierHash(QStringLiteral("admin"))});
        addUser(2, 1, QStringLiteral("Ravi"), QStringLiteral("r pass"));
        addUser(3, 1, QStringLiteral("O'Brien"), QStringLiteral("o"));
        addUser(4, 2, QStringLiteral("Meena"), QStringLiteral("m"));
        addUser(5, 1, QStringLiteral("Ravi"), QStringLiteral("other"));
        // Read after the seeding and compared again after the login, so any write by CheckLogin()
        // to the settings, the users or the schema would show.
        const QStringList before = loginTables(m_sys, m_sec);
        const LoginResult r = CheckLogin(m_sys, m_sec, 1, name, password);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.userId, userId);
        // No login writes, welcomed or refused.
        QCOMPARE(loginTables(m_sys, m_sec), before);
        // A transaction left open would hold its lock on the system file, so a login must end
        // without one.
        QVERIFY(!m_sys.inTransaction());
    }

    void loginWithoutUsersOrSettings() {
        // A company without users is told apart from a wrong name or password. The check for "su"
        // below meets the same empty user table and still gives Failed: the super user is decided
        // without looking at the users.
        QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("Ravi"), QString()).outcome,
                 LoginOutcome::NoUsers);
        // No settings row: the super user cannot log in.
        QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), QString()).outcome, LoginOutcome::Failed);
    }

    // First logins of the super user, then a change of the password, on the
    // password as each release stored it: trimmed by the earlier release,
    // as typed by this one before the form was kept (no mark), marked as typed
    // by the build before the column, and set now. On a file that lacks the
    // column ("old"), after the step adds it ("stepped"), and in a new file.
    // Every text that opens it opens it again the next day, since no login
    // writes; the old password is taken for the change as the login takes it,
    // and the new one opens exactly as typed from then on.
    void superUserFirstLogins_data() {
        QTest::addColumn<QString>("layout"); // old, stepped, new
        QTest::addColumn<QString>("form");   // trimmed, unmarked, marked, set now, none
        QTest::addColumn<QString>("set");    // the password as the clerk set it
        QTest::addColumn<QStringList>("opens");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("newPass"); // changed with the first text that opens
        const QStringList none;
        // The stored hash is that of "admin". A text typed with blanks around it still opens,
        // because for this form the typed text is also tried trimmed. Letter case and other
        // characters must match.
        QTest::newRow("earlier, trimmed: blank first, then without")
            << "old"
            << "trimmed"
            << "admin" << texts({"admin ", "admin", " admin  "}) << texts({"Admin ", "admin1", ""}) << "n3w";
        QTest::newRow("earlier, trimmed: without first, then a blank")
            << "stepped"
            << "trimmed"
            << "admin" << texts({"admin", "admin "}) << texts({"Admin"}) << " n3w ";
        // "  ad min " was stored as "ad min". Only outer blanks are dropped; those inside count,
        // so "admin" and "ad  min" with two blanks fail.
        QTest::newRow("earlier, set with blanks, stored trimmed")
            << "old"
            << "trimmed"
            << "  ad min " << texts({"  ad min ", "ad min"}) << texts({"admin", "ad  min"}) << "x";
        // Three blanks trimmed leave an empty text, and its hash is what is stored. So both three
        // blanks and nothing at all open it.
        QTest::newRow("earlier, three blanks stored as none")
            << "stepped"
            << "trimmed"
            << "   " << texts({"   ", ""}) << texts({"admin"}) << "n3w";
        // The hash is of " admin" with its blank, though nothing marks it so. The text as typed
        // matches. " admin " fails both as typed and trimmed to "admin".
        QTest::newRow("unmarked as typed with a blank")
            << "old"
            << "unmarked"
            << " admin" << texts({" admin"}) << texts({"admin", " admin "}) << "n3w";
        QTest::newRow("unmarked as typed, stepped")
            << "stepped"
            << "unmarked"
            << "admin " << texts({"admin "}) << texts({"admin", " admin"}) << "n3w";
        // The mark says that the password was stored as typed, so there is no second try with the
        // trimmed text: "admin " fails here, while it opens the trimmed form of the same password.
        QTest::newRow("marked, file without the column")
            << "old"
            << "marked"
            << "admin" << texts({"admin"}) << texts({"admin ", " admin"}) << "n3w ";
        // After the step the form is held in usPassAsTyped, and the result has to be the same as
        // when it was read from the mark.
        QTest::newRow("marked, stepped") << "stepped"
                                         << "marked"
                                         << "admin" << texts({"admin"}) << texts({"admin "}) << "n3w";
        QTest::newRow("marked with a blank")
            << "stepped"
            << "marked"
            << " admin" << texts({" admin"}) << texts({"admin", " admin "}) << "n3w";
        QTest::newRow("set now") << "new"
                                 << "set now"
                                 << "admin" << texts({"admin"}) << texts({"admin ", " admin"}) << "n3w";
        QTest::newRow("set now with blanks")
            << "new"
            << "set now"
            << " pw " << texts({" pw "}) << texts({"pw", " pw", "pw "}) << "n3w";
        // Writing a password into a file without the column must also add the column, or the form
        // could not be kept.
        QTest::newRow("set now in a file of an earlier release")
            << "old"
            << "set now"
            << "admin" << texts({"admin"}) << texts({"admin "}) << "n3w";
        // Without a row no text opens, not even an empty one. The list of texts that open is
        // empty, and the test stops before the part that changes the password.
        QTest::newRow("no settings row") << "old"
                                         << "none" << QString() << none << texts({"", "admin"}) << QString();
    }
    void superUserFirstLogins() {
        QFETCH(QString, layout);
        QFETCH(QString, form);
        QFETCH(QString, set);
        QFETCH(QStringList, opens);
        QFETCH(QStringList, refused);
        QFETCH(QString, newPass);
        // Replaces the table by one with the password column alone, as in files from before the
        // form was kept. For "new" the table of the current schema stays.
        if (layout != QLatin1String("new")) {
            m_sys.execute(QStringLiteral("DROP TABLE VLCompSettings"));
            m_sys.execute(QStringLiteral("CREATE TABLE VLCompSettings (usPass TEXT)"));
        }
        if (form == QLatin1String("set now")) {
            WriteSuperUserPassword(m_sys, Passwords::hash(set));
            // Reading the column also proves that it exists, which matters for the "old" layout
            // where the table was made without it.
            QCOMPARE(m_sys.scalar(QStringLiteral("SELECT usPassAsTyped FROM VLCompSettings")).toInt(), 1);
        } else if (form != QLatin1String("none")) {
            // Only the "trimmed" form cuts the blanks before hashing. "unmarked" and "marked" both
            // hash the text as typed and differ only in the memory limit.
            const QString stored = form == QLatin1String("trimmed")    ? earlierHash(set.trimmed())
                                   : form == QLatin1String("unmarked") ? earlierHash(set)
                                                                       : markedHash(set);
            m_sys.execute(QStringLiteral("INSERT INTO VLCompSettings (usPass) VALUES (?)"), {stored});
        }
        if (layout == QLatin1String("stepped")) {
            // The return value is the number of columns added: 1 the first time, 0 the second, so
            // the step can be repeated without harm to the file.
            QCOMPARE(datafiles::ensureColumns(m_sys, datafiles::FileKind::System), 1);
            QCOMPARE(datafiles::ensureColumns(m_sys, datafiles::FileKind::System), 0);
            // The step carries the form over into the new column: 1 for a hash with the mark, 0
            // for the trimmed and unmarked ones, which cannot be told apart from their hash.
            if (form != QLatin1String("none"))
                QCOMPARE(m_sys.scalar(QStringLiteral("SELECT usPassAsTyped FROM VLCompSettings")).toInt(),
                         form == QLatin1String("marked") ? 1 : 0);
        }

        // Taken after the step, since that changes the schema itself. From here on only logins
        // happen, and none of them may change anything.
        const QStringList before = loginTables(m_sys, m_sec);
        // The second round repeats every text after all the others were tried, so a login that
        // rewrote the password or its form would make some text fail on day two.
        for (int day = 1; day <= 2; ++day) {
            for (const QString& typed : opens) {
                // The same text is asked of the plain check and of the login, so the two cannot
                // drift apart in which forms they accept.
                QVERIFY2(SuperUserPasswordMatches(m_sys, typed), qPrintable(typed));
                QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), typed).outcome,
                         LoginOutcome::SuperUser);
            }
            for (const QString& typed : refused)
                QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), typed).outcome,
                         LoginOutcome::Failed);
        }
        QCOMPARE(loginTables(m_sys, m_sec), before);
        QVERIFY(!m_sys.inTransaction());
        if (opens.isEmpty()) return;

        // Change Password takes the old password by the login's rule.
        for (const QString& typed : refused)
            QCOMPARE(CheckPasswordChange(m_sys, m_sec, -1, typed, newPass, newPass), PwdCheck::OldWrong);
        QCOMPARE(CheckPasswordChange(m_sys, m_sec, -1, opens.first(), newPass, newPass), PwdCheck::Ok);
        StorePassword(m_sys, m_sec, -1, newPass);
        // The existing row is changed and no second one is added. The form is 1 afterwards
        // whatever it was before, and on an "old" file the column has been added on the way.
        QCOMPARE(m_sys.scalar(QStringLiteral("SELECT count(*) FROM VLCompSettings")).toInt(), 1);
        QCOMPARE(m_sys.scalar(QStringLiteral("SELECT usPassAsTyped FROM VLCompSettings")).toInt(), 1);
        // The new password with a small slip in its outer blanks: " n3w " becomes "n3w", and "n3w"
        // becomes "n3w ". Both must fail, since a password set now is taken exactly as typed.
        const QString slip = newPass.trimmed() != newPass ? newPass.trimmed() : newPass + QLatin1Char(' ');
        for (int day = 1; day <= 2; ++day) {
            QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), newPass).outcome,
                     LoginOutcome::SuperUser);
            QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), slip).outcome, LoginOutcome::Failed);
            // None of the texts that opened the old password may open the new one, in either
            // round.
            for (const QString& typed : opens)
                QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), typed).outcome,
                         LoginOutcome::Failed);
        }
        // The rule now also holds for the old password of the next change: the slip is refused and
        // the exact text accepted. "z" is only checked here and never stored.
        QCOMPARE(CheckPasswordChange(m_sys, m_sec, -1, slip, QStringLiteral("z"), QStringLiteral("z")),
                 PwdCheck::OldWrong);
        QCOMPARE(CheckPasswordChange(m_sys, m_sec, -1, newPass, QStringLiteral("z"), QStringLiteral("z")),
                 PwdCheck::Ok);
    }

    // The column is a QVariant because the stored right may be a number, a text or Null. Any of 1,
    // -1 and "True" grants it; 0, "false" and Null do not.
    void rightsValues_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("granted");
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("-1") << QVariant(QStringLiteral("-1")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("True") << QVariant(QStringLiteral("True")) << true;
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
        QTest::newRow("Null") << QVariant() << false;
        QTest::newRow("integer 1") << QVariant(1) << true;
    }
    void rightsValues() {
        QFETCH(QVariant, stored);
        QFETCH(bool, granted);
        QCOMPARE(rightsValue(stored), granted);
    }

    void edtDelPassword_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        // The hash is made once and shared by the rows that use it. A Null or empty stored value
        // means that no password is set, and only an empty text is accepted then. Against a hash
        // the text must match exactly, blanks and letter case included.
        const QVariant h = Passwords::hash(QStringLiteral("ed1"));
        QTest::newRow("Null accepts empty") << QVariant() << QString() << true;
        QTest::newRow("Null refuses text") << QVariant() << QStringLiteral("x") << false;
        QTest::newRow("empty accepts empty") << QVariant(QString()) << QString() << true;
        QTest::newRow("hash, right") << h << QStringLiteral("ed1") << true;
        QTest::newRow("hash, trailing blank") << h << QStringLiteral("ed1 ") << false;
        QTest::newRow("hash, letter case") << h << QStringLiteral("ED1") << false;
        QTest::newRow("hash, empty") << h << QString() << false;
    }
    void edtDelPassword() {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        // The password for editing and deleting is kept in NewRes2 of the company's row.
        m_sys.execute(QStringLiteral("INSERT INTO NewMst (NewId, NewName, NewRes2) VALUES (1, 'A', ?)"),
                      {stored});
        QCOMPARE(EdtDelPasswordMatches(m_sys, 1, typed), ok);
    }

    void passwordChange_data() {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("check");
        const int ok = int(PwdCheck::Ok), wrong = int(PwdCheck::OldWrong),
                  differs = int(PwdCheck::ConfirmDiffers);
        QTest::newRow("user") << 2 << "old"
                              << "new"
                              << "new" << ok;
        // As the login takes it: a user's password exactly as typed.
        QTest::newRow("user old with blanks") << 2 << " old  "
                                              << "new"
                                              << "new" << wrong;
        QTest::newRow("user old in another case") << 2 << "OLD"
                                                  << "new"
                                                  << "new" << wrong;
        QTest::newRow("confirmation differs") << 2 << "old"
                                              << "new"
                                              << "neu" << differs;
        // "new " and " new" would be equal once trimmed. They are refused, so the confirmation is
        // compared as typed.
        QTest::newRow("confirmation differs in blanks only") << 2 << "old"
                                                             << "new "
                                                             << " new" << differs;
        // An empty new password is allowed; it only has to be confirmed by an empty text.
        QTest::newRow("empty new password") << 2 << "old"
                                            << ""
                                            << "" << ok;
        // The super user's old password is stored here in the earlier, trimmed form, so " admin "
        // is accepted. For the user above, " old  " is not.
        QTest::newRow("su") << -1 << " admin "
                            << "n"
                            << "n" << ok;
        QTest::newRow("su wrong") << -1 << "admin1"
                                  << "n"
                                  << "n" << wrong;
    }
    void passwordChange() {
        QFETCH(int, userId);
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, confirm);
        QFETCH(int, check);
        // The super user's password as an earlier release stored it.
        m_sys.execute(QStringLiteral("INSERT INTO VLCompSettings (usPass) VALUES (?)"),
                      {earlierHash(QStringLiteral("admin"))});
        addUser(2, 1, QStringLiteral("Ravi"), QStringLiteral("old"));
        QCOMPARE(int(CheckPasswordChange(m_sys, m_sec, userId, oldPass, newPass, confirm)), check);
        // Rows with a refused change end here, as there is nothing to store or log in with.
        if (check != int(PwdCheck::Ok)) return;
        StorePassword(m_sys, m_sec, userId, newPass);
        if (userId == -1) {
            QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("su"), newPass).outcome,
                     LoginOutcome::SuperUser);
        } else {
            // The user's new password gives back id 2, and the old one gives 0, the id of a failed
            // login.
            QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("Ravi"), newPass).userId, 2);
            QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("Ravi"), QStringLiteral("old")).userId, 0);
        }
    }

    void stripAmp_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("top menu keeps trailing blanks") << "&Main  "
                                                        << "Main  ";
        QTest::newRow("inside") << "Purchase &Order"
                                << "Purchase Order";
        // An ampersand stays only when it stands between two blanks. "&a&b & c" shows both cases
        // at once: the first two are removed, the last one stays.
        QTest::newRow("between blanks stays") << "DUTIES & TAXES"
                                              << "DUTIES & TAXES";
        // Nothing stands before this ampersand, so the blank after it does not save it and " x" is
        // left. At the end of a text it goes as well: "a &" becomes "a ".
        QTest::newRow("first character before a blank") << "& x"
                                                        << " x";
        QTest::newRow("several") << "&a&b & c"
                                 << "ab & c";
        QTest::newRow("at the end") << "a &"
                                    << "a ";
    }
    void stripAmp() {
        QFETCH(QString, caption);
        QFETCH(QString, stripped);
        QCOMPARE(StripAmp(caption), stripped);
    }

    void rightsTreeFromTheMainWindow() {
        MDIPur main;
        QList<SectionItem> items;
        // The items must come in the order of the menus, because the tree finds a parent among the
        // items before it. The last value is true for menu items; controls such as cmdPrintX in
        // rightsTreeOddItems() have false.
        for (QAction* a : main.menuActions())
            items.append({a->objectName(), a->text(), true});
        RightsTree t;
        t.build(items);
        // The key must be in the tree and must not be the root: indexOf() returns -1 for an
        // unknown key, which is no valid index into the nodes.
        auto parentKey = [&](const char* key) {
            return t.nodes()[t.nodes()[t.indexOf(QString::fromLatin1(key))].parent].key;
        };
        QCOMPARE(t.nodes()[0].key, QStringLiteral("M"));
        QCOMPARE(t.nodes()[0].text, QStringLiteral("MainMenu"));
        // The last digit of the name is the level: 0 goes under the root, 1 under the level-0 item
        // before it, 2 under the level-1 item before it.
        QCOMPARE(parentKey("mnuMain0"), QStringLiteral("M"));
        QCOMPARE(t.nodes()[t.indexOf(QStringLiteral("mnuMain0"))].text, QStringLiteral("Main  "));
        QCOMPARE(parentKey("mnuChPWD1"), QStringLiteral("mnuMain0"));
        QCOMPARE(parentKey("mnuQTNPrty2"), QStringLiteral("mnuQTNRpt1"));
        // The digit decides, not the real nesting.
        QCOMPARE(parentKey("mnuPendRpt2"), QStringLiteral("mnuBRrpt1"));
        QCOMPARE(parentKey("mnuExRpts2"), QStringLiteral("mnuPendSing1"));
        QCOMPARE(t.nodes()[t.indexOf(QStringLiteral("mnuBRrpt1"))].text,
                 QStringLiteral("Buying Requisition Report"));
        QCOMPARE(t.nodes()[t.indexOf(QStringLiteral("mnuCENVAT2"))].tag, QStringLiteral("Reports"));
        // Items that are never locked are not in the tree.
        for (const char* never :
             {"mnuLogIn", "mnuLogOut", "mnuSelComp", "mnuExit", "mnuWind", "mnuAbout", "mnuAbt"})
            QCOMPARE(t.indexOf(QString::fromLatin1(never)), -1);
        // Every rights item of the window is in it.
        for (QAction* a : main.menuActions())
            if (MDIPur::isRightsControlled(a->objectName()))
                QVERIFY2(t.indexOf(a->objectName()) >= 0, qPrintable(a->objectName()));
    }

    void rightsPropagation() {
        MDIPur main;
        QList<SectionItem> items;
        for (QAction* a : main.menuActions())
            items.append({a->objectName(), a->text(), true});
        RightsTree t;
        t.build(items);
        auto on = [&](const char* key) { return t.isChecked(t.indexOf(QString::fromLatin1(key))); };
        // Acts as a click on the node does: NodeCheck() sets it and carries the change on to its
        // children and ancestors. The expectations below build on each other, so the order of the
        // steps matters.
        auto set = [&](const char* key, bool v) { t.NodeCheck(t.indexOf(QString::fromLatin1(key)), v); };

        // A top menu takes every item below it at any depth, and ticks the root.
        set("mnuRpt0", true);
        for (const char* k :
             {"M", "mnuRpt0", "mnuQTNRpt1", "mnuQTNPrd2", "mnuPendRpt2", "mnuCENVAT2", "mnuSalRptSum2"})
            QVERIFY2(on(k), k);
        QVERIFY(!on("mnuEnt0"));
        QVERIFY(!on("mnuPur1"));
        set("mnuRpt0", false);
        // Clearing a top menu clears everything below it, both level 1 and level 2.
        QVERIFY(!on("mnuCENVAT2"));
        QVERIFY(!on("mnuQTNRpt1"));
        QVERIFY(on("M")); // the root stays ticked

        // A level-1 item: its direct children follow, its parent and the root are ticked.
        set("mnuQTNRpt1", true);
        // The top menu mnuRpt0 was cleared just before and is ticked again by its child.
        QVERIFY(on("mnuQTNPrty2") && on("mnuQTNPrd2") && on("mnuRpt0"));
        // mnuPODT2 belongs to another level-1 item, mnuPORpts1, so it is not touched.
        QVERIFY(!on("mnuPODT2"));
        set("mnuQTNRpt1", false);
        // Clearing reaches downwards only: the children are cleared, while the parent and the root
        // keep their ticks.
        QVERIFY(!on("mnuQTNPrty2") && !on("mnuQTNPrd2"));
        QVERIFY(on("mnuRpt0") && on("M"));

        // A level-2 item ticks its ancestors even when cleared.
        set("mnuPODT2", false);
        QVERIFY(on("mnuPORpts1"));

        set("M", true);
        // The root is the one node that sets every other node, both when ticked and when cleared.
        for (const RightsNode& n : t.nodes())
            QVERIFY2(n.checked, qPrintable(n.key));
        set("M", false);
        for (const RightsNode& n : t.nodes())
            QVERIFY2(!n.checked, qPrintable(n.key));
        QVERIFY(t.checkedKeys().isEmpty());
    }

    void rightsTreeOddItems() {
        RightsTree t;
        // A level-2 item before any level-1 item hangs under the root; an X control has its tag as text.
        t.build({{QStringLiteral("mnuA2"), QStringLiteral("&Odd"), true},
                 {QStringLiteral("mnuTop0"), QStringLiteral("&Top"), true},
                 {QStringLiteral("cmdPrintX"), QStringLiteral("Printing"), false},
                 {QStringLiteral("cmdPrintx"), QStringLiteral("lower case x"), false}});
        // Index 0 is the root.
        QCOMPARE(t.nodes()[t.indexOf(QStringLiteral("mnuA2"))].parent, 0);
        QCOMPARE(t.nodes()[t.indexOf(QStringLiteral("cmdPrintX"))].text, QStringLiteral("Printing"));
        // The X at the end is matched by letter case: the control with a small x gets no node.
        QCOMPARE(t.indexOf(QStringLiteral("cmdPrintx")), -1);
        t.NodeCheck(t.indexOf(QStringLiteral("cmdPrintX")), true);
        // Ticking the control ticks the root as well, and the keys come in the order of the tree.
        QCOMPARE(t.checkedKeys(), (QStringList{QStringLiteral("M"), QStringLiteral("cmdPrintX")}));
        // The second argument is the last index that may be cleared. With 0 the control lies
        // beyond it and stays ticked; 99 is past the end of this small tree and simply covers all
        // of it.
        t.UncheckGroupUpTo(t.indexOf(QStringLiteral("cmdPrintX")), 0);
        QVERIFY(t.isChecked(t.indexOf(QStringLiteral("cmdPrintX")))); // beyond the index given
        t.UncheckGroupUpTo(t.indexOf(QStringLiteral("cmdPrintX")), 99);
        QVERIFY(!t.isChecked(t.indexOf(QStringLiteral("cmdPrintX"))));
    }

    void saveRightsReplacesInOneTransaction() {
        addUser(1, 1, QStringLiteral("Ravi"), QStringLiteral("keep"));
        addUser(2, 1, QStringLiteral("Asha"), QStringLiteral("p"));
        const QString sec = QStringLiteral("BREVIX-ERP (Purchase) 2.1");
        // Ids are given out over the whole table: user 2 gets row 1, user 1 then rows 2 to 4, and
        // the other section row 5.
        SaveRights(m_sec, 1, 2, sec, {QStringLiteral("mnuPur1")}, std::nullopt);
        SaveRights(m_sec, 1, 1, sec,
                   {QStringLiteral("M"), QStringLiteral("mnuEnt0"), QStringLiteral("mnuPur1")}, std::nullopt);
        SaveRights(m_sec, 1, 1, QStringLiteral("Other section"), {QStringLiteral("mnuX1")}, std::nullopt);
        const QString stored =
            m_sec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1")).toString();

        // The section name is passed with a trailing blank and still replaces the rows saved under
        // the plain name. The check of SecCd and MdlName below shows that it is stored trimmed.
        SaveRights(m_sec, 1, 1, sec + QStringLiteral(" "),
                   {QStringLiteral("mnuQTNRec1"), QStringLiteral("mnuBuyReq1")}, std::nullopt);
        QCOMPARE(LoadRights(m_sec, 1, sec, 1),
                 (QSet<QString>{QStringLiteral("mnuQTNRec1"), QStringLiteral("mnuBuyReq1")}));
        QCOMPARE(LoadRights(m_sec, 1, QStringLiteral("Other section"), 1).size(), 1);
        QCOMPARE(LoadRights(m_sec, 2, sec, 1).size(), 1);
        // Saving rights with no password given must leave the user's password alone.
        QCOMPARE(m_sec.scalar(QStringLiteral("SELECT UserPass FROM UserMst WHERE UserId = 1")).toString(),
                 stored);
        db::Recordset rs =
            m_sec.query(QStringLiteral("SELECT SecCd, MdlName, Rights, NewId, UserRightsId FROM UserRights "
                                       "WHERE UserId = 1 AND MenuName = 'mnuQTNRec1'"));
        QCOMPARE(rs[0].toString(), sec);
        QCOMPARE(rs[1].toString(), sec);
        QCOMPARE(rs[2].toString(), QStringLiteral("1"));
        QCOMPARE(rs[3].toInt(), 1);
        // Row 5 of the other section is the highest id still there after rows 2 to 4 are replaced,
        // so the first new row gets 5 + 1 = 6.
        QCOMPARE(rs[4].toInt(), 6); // highest id of the whole table plus one

        // A password given is stored as typed.
        SaveRights(m_sec, 1, 1, sec, {}, QStringLiteral(" new "));
        QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("Ravi"), QStringLiteral(" new ")).userId, 1);
        QCOMPARE(CheckLogin(m_sys, m_sec, 1, QStringLiteral("Ravi"), QStringLiteral("new")).userId, 0);
        QVERIFY(LoadRights(m_sec, 1, sec, 1).isEmpty());

        // A user deleted meanwhile: nothing changes.
        SaveRights(m_sec, 1, 2, sec, {QStringLiteral("mnuPur1"), QStringLiteral("mnuPOSch1")}, std::nullopt);
        // Only the user row is removed, so the two rights rows saved before remain to be checked.
        m_sec.execute(QStringLiteral("DELETE FROM UserMst WHERE UserId = 2"));
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, SaveRights(m_sec, 1, 2, sec, {QStringLiteral("mnuQTNRec1")}, QStringLiteral("x")));
        // Still the two old rows and not the one of the failed save: had the old rows been deleted
        // first, the rollback has brought them back.
        QCOMPARE(LoadRights(m_sec, 2, sec, 1).size(), 2);
    }

    // Rows an earlier release stored under the main window's caption while a
    // window was maximized in it ("<name> - [User Master]") are the
    // section's; of rows under several forms of the name the last saved hold.
    // A save puts the user's rows under the section's own name and keeps the
    // rows of other sections.
    void rightsUnderTheCaptionOfAMaximizedWindow_data() {
        QTest::addColumn<QStringList>("forms"); // SecCd of each row, in the order saved
        QTest::addColumn<QStringList>("menus"); // MenuName of each row
        QTest::addColumn<QStringList>("read");  // what the editor and the login take
        QTest::addColumn<int>("kept");          // rows of other sections, which a save keeps
        const QString sec = QStringLiteral("BREVIX-ERP (Purchase) 2.1");
        const QString master = sec + QStringLiteral(" - [User Master]");
        const QString order = sec + QStringLiteral(" - [Purchase Order]");
        QTest::newRow("a maximized window's caption")
            << QStringList{master, master} << QStringList{u"mnuPur1"_s, u"mnuRG2"_s}
            << QStringList{u"mnuPur1"_s, u"mnuRG2"_s} << 0;
        // The first row gets id 100 and the second 101, so the second form is the last saved. Only
        // its mnuPur1 counts; the rights under the other form are not added to it.
        QTest::newRow("the own name, then a window's saved later")
            << QStringList{sec, order} << QStringList{u"mnuBuyReq1"_s, u"mnuPur1"_s}
            << QStringList{u"mnuPur1"_s} << 0;
        QTest::newRow("a window's, then the own name saved later")
            << QStringList{order, sec} << QStringList{u"mnuPur1"_s, u"mnuBuyReq1"_s}
            << QStringList{u"mnuBuyReq1"_s} << 0;
        QTest::newRow("two windows' captions")
            << QStringList{master, order} << QStringList{u"mnuPur1"_s, u"mnuRG2"_s}
            << QStringList{u"mnuRG2"_s} << 0;
        // Outer blanks are dropped before the names are compared. The two rows are still different
        // forms, the own name and a window's caption, so only the later one counts.
        QTest::newRow("blanks about the name")
            << QStringList{u"  "_s + sec + u" "_s, u" "_s + master} << QStringList{u"mnuPur1"_s, u"mnuRG2"_s}
            << QStringList{u"mnuRG2"_s} << 0;
        // Each of the five misses one part of the pattern: no brackets, a letter more after the
        // name, another name, nothing between the brackets, no closing bracket. All of them count
        // as other sections, so nothing is read and a save keeps all five.
        QTest::newRow("names that are no window's caption of the section")
            << QStringList{sec + u" - User Master"_s, sec + u"x - [User Master]"_s,
                           u"Other - [User Master]"_s, sec + u" - []"_s, sec + u" - [User Master"_s}
            << QStringList{u"mnuPur1"_s, u"mnuRG2"_s, u"mnuBuyReq1"_s, u"mnuPOSch1"_s, u"mnuQTNRec1"_s}
            << QStringList{} << 5;
    }
    void rightsUnderTheCaptionOfAMaximizedWindow() {
        QFETCH(QStringList, forms);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, read);
        QFETCH(int, kept);
        addUser(1, 1, QStringLiteral("Ravi"), QStringLiteral("p"));
        addUser(2, 1, QStringLiteral("Asha"), QStringLiteral("p"));
        const QString sec = QStringLiteral("BREVIX-ERP (Purchase) 2.1");
        // The ids rise with the position in the list, which makes the order of the list the order
        // saved.
        for (int i = 0; i < forms.size(); ++i)
            m_sec.execute(
                QStringLiteral("INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, "
                               "MenuName, Rights) VALUES (?, 1, 1, ?, ?, ?, '1')"),
                {100 + i, forms[i], forms[i], menus[i]});
        // Another user's rows under a window's caption stay that user's.
        m_sec.execute(QStringLiteral("INSERT INTO UserRights (UserRightsId, NewId, UserId, SecCd, MdlName, "
                                     "MenuName, Rights) VALUES (90, 1, 2, ?, ?, 'mnuMrgSet1', '1')"),
                      {sec + u" - [User Rights]"_s, sec});

        const QSet<QString> expected(read.cbegin(), read.cend());
        QCOMPARE(LoadRights(m_sec, 1, sec, 1), expected);
        // The rights are read in two ways, as a set of names and as rows with a granted flag. Both
        // must pick the same form of the section name.
        QSet<QString> granted;
        for (const RightsRow& r : LoadRightsRows(m_sec, 1, sec, 1))
            if (r.granted) granted.insert(r.menuName);
        QCOMPARE(granted, expected);

        SaveRights(m_sec, 1, 1, sec, {QStringLiteral("mnuQTNRec1")}, std::nullopt);
        QCOMPARE(LoadRights(m_sec, 1, sec, 1), QSet<QString>{QStringLiteral("mnuQTNRec1")});
        // Counts what is left under any name but the section's own. 0 means that the rows under
        // window captions were removed by the save, so they cannot come back as the last saved
        // form.
        QCOMPARE(
            m_sec
                .scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 1 AND SecCd <> ?"),
                        {sec})
                .toInt(),
            kept);
        QCOMPARE(m_sec
                     .scalar(QStringLiteral("SELECT count(*) FROM UserRights WHERE UserId = 1 AND SecCd = ?"),
                             {sec})
                     .toInt(),
                 1);
        QCOMPARE(LoadRights(m_sec, 2, sec, 1), QSet<QString>{QStringLiteral("mnuMrgSet1")});
    }

    // One user id with rights in two companies of the file: each company's
    // rows are read and replaced on their own.
    void rightsAreKeptPerCompany() {
        addUser(1, 1, QStringLiteral("Ravi"), QStringLiteral("p"));
        const QString sec = QStringLiteral("S");
        // SaveRights() takes the company before the user, while LoadRights() and LoadRightsRows()
        // take the user first and the company last. Both are plain integers, so the compiler does
        // not notice a swap.
        SaveRights(m_sec, 1, 1, sec, {QStringLiteral("mnuPur1"), QStringLiteral("mnuPOSch1")}, std::nullopt);
        SaveRights(m_sec, 6, 1, sec, {QStringLiteral("mnuRG2")}, std::nullopt);
        SaveRights(m_sec, 1, 1, sec, {QStringLiteral("mnuBuyReq1")}, std::nullopt);
        // The third save replaced the two rows of company 1 only. Company 6, saved in between,
        // still has its own row.
        QCOMPARE(LoadRights(m_sec, 1, sec, 1), QSet<QString>{QStringLiteral("mnuBuyReq1")});
        QCOMPARE(LoadRights(m_sec, 1, sec, 6), QSet<QString>{QStringLiteral("mnuRG2")});
        const QList<RightsRow> rows = LoadRightsRows(m_sec, 1, sec, 6);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().menuName, QStringLiteral("mnuRG2"));
        QVERIFY(LoadRightsRows(m_sec, 1, sec, 2).isEmpty());
    }

    void companyInformationRoundTrip() {
        m_sys.execute(QStringLiteral("INSERT INTO NewMst (NewId, NewName, NewCity, NewRes1, NewRes2) VALUES "
                                     "(1, 'Old', NULL, '00', 'h')"));
        const auto loaded = LoadCompany(m_sys, 1);
        QVERIFY(loaded);
        QCOMPARE(loaded->value(QStringLiteral("NewCity")), QString()); // Null shows empty
        // Starts from all the loaded values and changes two, so the other fields are saved back as
        // they were read.
        CompValues v = *loaded;
        v[QStringLiteral("NewName")] = QStringLiteral("Shah's \"Works\"");
        v[QStringLiteral("NewAdd1")] = QStringLiteral("Plot 4;\nMIDC");
        // Quotes, a semicolon and a line break are all plain text in these values and must come
        // back unchanged.
        QVERIFY(SaveCompany(m_sys, 1, v));
        QCOMPARE(LoadCompany(m_sys, 1)->value(QStringLiteral("NewName")), QStringLiteral("Shah's \"Works\""));
        QCOMPARE(LoadCompany(m_sys, 1)->value(QStringLiteral("NewAdd1")), QStringLiteral("Plot 4;\nMIDC"));
        // Saved back as empty text, and the columns without a box are untouched.
        QCOMPARE(m_sys.scalar(QStringLiteral("SELECT NewCity IS NULL FROM NewMst")).toInt(), 0);
        // The password and the code in these two columns are not part of the form. Saving the
        // company has to leave them: "00" and "h" join to "00h".
        QCOMPARE(m_sys.scalar(QStringLiteral("SELECT NewRes1 || NewRes2 FROM NewMst")).toString(),
                 QStringLiteral("00h"));
        // A company that does not exist loads as nothing, and saving to it returns false instead
        // of adding a row.
        QVERIFY(!LoadCompany(m_sys, 2));
        QVERIFY(!SaveCompany(m_sys, 2, v));
    }

    // The year runs from 1 April to 31 March. A day from January to March belongs to the year that
    // began in the calendar year before: 15 January 2024 lies in 2023-04-01 to 2024-03-31.
    void financialYearOfADay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("1 April") << QDate(2024, 4, 1) << QDate(2024, 4, 1) << QDate(2025, 3, 31);
        QTest::newRow("31 March") << QDate(2025, 3, 31) << QDate(2024, 4, 1) << QDate(2025, 3, 31);
        QTest::newRow("January") << QDate(2024, 1, 15) << QDate(2023, 4, 1) << QDate(2024, 3, 31);
        QTest::newRow("leap year end") << QDate(2023, 12, 1) << QDate(2023, 4, 1) << QDate(2024, 3, 31);
    }
    void financialYearOfADay() {
        QFETCH(QDate, day);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QCOMPARE(yearStart(day), from);
        QCOMPARE(yearEnd(day), to);
    }
};

// Makes the application object that the tests with the MDIPur window need. The .moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestCompanyLogic)
#include "tst_company_logic.moc"
