// Files that earlier releases wrote, on the SQLCipher 3 library, open, are
// brought up to date as choosing a company does, take writes, and keep the
// file format those releases read.
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using datafiles::FileKind;

namespace {

struct Written {
    FileKind kind;
    const char* file;
    QStringList writes; // after the file is brought up to date
    const char* check;  // one value that shows them
    const char* shown;
};

const Written kFiles[] = {
    {FileKind::System,
     "VLSYSDB.MDB",
     {QStringLiteral("UPDATE NewMst SET NewName = 'RENAMED' WHERE NewId = 1"),
      QStringLiteral("UPDATE VLCompSettings SET usPassAsTyped = 1")},
     "SELECT NewName || '/' || (SELECT usPassAsTyped FROM VLCompSettings) FROM NewMst WHERE NewId = 1",
     "RENAMED/1"},
    {FileKind::Masters,
     "M1.sdb",
     {QStringLiteral("INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (9001, 'Drum', 'DRM')")},
     "SELECT UnitSName FROM UnitMst WHERE UnitId = 9001",
     "DRM"},
    {FileKind::Year,
     "Y1_2026.mdb",
     {QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo) "
                     "VALUES (90001, 1, 2, 170, 'Pi/', 7)"),
      QStringLiteral(
          "INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn1Id, SrNo, Qty, SrcSrNo) VALUES (90001, 1, 1, 2, 3)")},
     "SELECT DocNo || '/' || (SELECT SrcSrNo FROM LnkTrn3 WHERE LnkTrn3Id = 90001) FROM SP "
     "WHERE NewId = 1 AND OldId = 2 AND DocId = 170 AND fold(trim(ifnull(DocPref, ''))) = 'pi/'",
     "7/3"},
    {FileKind::Work,
     "DataWork.mdb",
     {QStringLiteral("INSERT INTO TrnTmp (TmpId, TrnId) VALUES (77, 90001)")},
     "SELECT TmpId FROM TrnTmp WHERE TrnId = 90001",
     "77"},
};

// The number of the schema's objects, read through SQLite alone with
// `settings` after the key; -1 when the file does not open so.
int objectsWith(const QString& path, const db::Key& key, const char* settings) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = "PRAGMA key = \"" + key.literal() + "\"; " + settings;
    int count = -1;
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_exec(
            h, "SELECT count(*) FROM sqlite_master",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = atoi(values[0]);
                return 0;
            },
            &count, nullptr);
    sqlite3_close(h);
    return count;
}

// The bytes each page of the file keeps for the cipher (as its header says,
// read through SQLite alone in SQLCipher 3's format); -1 when it does not open so.
int reservedBytes(const QString& path, const db::Key& key, int pageSize = 1024) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql =
        "PRAGMA key = \"" + key.literal() +
        "\"; PRAGMA cipher_compatibility = 3; PRAGMA cipher_page_size = " + QByteArray::number(pageSize) +
        "; SELECT count(*) FROM sqlite_master;";
    int reserved = -1;
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_file_control(h, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK)
        reserved = -1;
    sqlite3_close(h);
    return reserved;
}

// A file laid out as this program's releases made them before they set the
// format before the key: SQLCipher 4's reserve on every page, in format 3.
bool makeWithWideReserve(const QString& path, const db::Key& key) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    const QByteArray sql = "PRAGMA cipher_default_compatibility = 4; PRAGMA key = \"" + key.literal() +
                           "\"; PRAGMA cipher_compatibility = 3; CREATE TABLE T (Id INTEGER, Name TEXT);"
                           "INSERT INTO T VALUES (1, 'one'); PRAGMA cipher_default_compatibility = 3;";
    const bool made = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(h) == SQLITE_OK && made;
}

// Sets the cipher library's default format for new keys, which is shared by
// the process (SQLCipher 4's own: 4).
void setLibraryDefaultFormat(int format) {
    sqlite3* h = nullptr;
    sqlite3_open(":memory:", &h);
    sqlite3_exec(h, ("PRAGMA cipher_default_compatibility = " + QByteArray::number(format)).constData(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Opens each file as choosing a company does (its columns and indexes
// brought up to date) and writes to it, in a process that allows only the
// program's own SQL functions (a test program allows more): what went wrong,
// empty when nothing did.
QString upgradeAndWrite(const QString& folder) {
    const datafiles::FolderIni ini = datafiles::readFolderIni(folder);
    if (ini.state != datafiles::FolderIni::Ok) return QStringLiteral("no password");
    const db::Key key = db::Key::fromPassword(ini.password);
    for (const Written& w : kFiles) {
        try {
            db::Connection cn;
            cn.open(QDir(folder).filePath(QString::fromLatin1(w.file)), key);
            datafiles::ensureColumns(cn, w.kind);
            datafiles::ensureIndexes(cn, w.kind);
            db::Transaction t(cn);
            for (const QString& sql : w.writes)
                cn.execute(sql);
            t.commit();
        } catch (const db::DbError& e) {
            return QString::fromLatin1(w.file) + QStringLiteral(": ") + e.description();
        }
    }
    return {};
}

} // namespace

class TestEarlierFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Files made now have the pages of the earlier releases' files: the same
    // bytes reserved on each (a page's reserve is fixed by the file's first key).
    void newFilesAreLaidOutAsTheEarlierReleases_data();
    void newFilesAreLaidOutAsTheEarlierReleases();
    void filesWithTheWiderReserveKeepWorking();

    void filesOfEarlierReleasesOpenAndSave_data() {
        QTest::addColumn<QString>("release");
        for (const char* r : {"release-1", "release-2", "release-3"})
            QTest::newRow(r) << QString::fromLatin1(r);
    }
    void filesOfEarlierReleasesOpenAndSave() {
        QFETCH(QString, release);
        QTemporaryDir dir;
        const QDir from(QStringLiteral(BREVIX_EARLIER_FILES "/") + release);
        for (const QString& name : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(name), dir.filePath(name)));
        const datafiles::FolderIni ini = datafiles::readFolderIni(dir.path());
        QCOMPARE(ini.state, datafiles::FolderIni::Ok);
        const db::Key key = db::Key::fromPassword(ini.password);
        for (const Written& w : kFiles)
            QVERIFY2(objectsWith(dir.filePath(QString::fromLatin1(w.file)), key,
                                 "PRAGMA cipher_compatibility = 3;") > 0,
                     w.file);
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--as-the-program"), dir.path()});
        QVERIFY(program.waitForFinished(120000));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.readAllStandardError().constData());
        for (const Written& w : kFiles) {
            const QString path = dir.filePath(QString::fromLatin1(w.file));
            db::Connection again;
            again.open(path, key);
            QCOMPARE(again.scalar(QString::fromLatin1(w.check)).toString(), QString::fromLatin1(w.shown));
            QCOMPARE(again.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            again.close();
            // Still the format the releases before this one read and write.
            QVERIFY2(objectsWith(path, key, "PRAGMA cipher_compatibility = 3;") > 0, w.file);
            QCOMPARE(objectsWith(path, key, "PRAGMA cipher_compatibility = 4;"), -1);
        }
    }
};

void TestEarlierFiles::newFilesAreLaidOutAsTheEarlierReleases_data() {
    QTest::addColumn<QString>("made"); // how the new file is made
    QTest::newRow("a new file") << QStringLiteral("new");
    QTest::newRow("a new file of larger pages") << QStringLiteral("larger pages");
    QTest::newRow("the templates of every new company and year") << QStringLiteral("templates");
}

void TestEarlierFiles::newFilesAreLaidOutAsTheEarlierReleases() {
    QFETCH(QString, made);
    // What the earlier releases' files reserve, one figure for all of them.
    const QString earlier = QStringLiteral(BREVIX_EARLIER_FILES "/release-1");
    const db::Key earlierKey = db::Key::fromPassword(datafiles::readFolderIni(earlier).password);
    QSet<int> reserved;
    for (const Written& w : kFiles)
        reserved << reservedBytes(QDir(earlier).filePath(QString::fromLatin1(w.file)), earlierKey);
    QCOMPARE(reserved.size(), 1);
    const int expected = *reserved.cbegin();
    QVERIFY(expected > 0);

    QStringList files;
    const int pageSize = made == QLatin1String("larger pages") ? 4096 : 1024;
    db::Key key = db::Key::fromPassword(QStringLiteral("pw"));
    QTemporaryDir dir;
    if (made == QLatin1String("templates")) {
        const QDir templates(qEnvironmentVariable("BREVIX_TEMPLATES"));
        key = db::Key::fromPassword(datafiles::readFolderIni(templates.path()).password);
        for (const QString& name : templates.entryList({QStringLiteral("*.tpl")}, QDir::Files))
            files << templates.filePath(name);
        QVERIFY(files.size() >= 5);
    } else {
        files << dir.filePath(QStringLiteral("new.db"));
        // Whatever default an earlier open left to the process.
        setLibraryDefaultFormat(4);
        db::Connection cn;
        cn.create(files[0], key, pageSize == 1024 ? db::FileLayout{} : db::FileLayout{pageSize, 0});
        cn.executeScript(
            QStringLiteral("CREATE TABLE T (Id INTEGER, Name TEXT); INSERT INTO T VALUES (1, 'a');"));
    }
    for (const QString& f : std::as_const(files))
        QVERIFY2(reservedBytes(f, key, pageSize) == expected,
                 qPrintable(QStringLiteral("%1 reserves %2 bytes a page, the earlier releases %3")
                                .arg(f)
                                .arg(reservedBytes(f, key, pageSize))
                                .arg(expected)));
}

// A file made with the wider reserve opens, reads and takes writes, and
// keeps its layout.
void TestEarlierFiles::filesWithTheWiderReserveKeepWorking() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.db"));
    const db::Key key = db::Key::fromPassword(QStringLiteral("pw"));
    QVERIFY(makeWithWideReserve(path, key));
    const int wide = reservedBytes(path, key);
    QVERIFY(wide > 0);
    {
        db::Connection cn;
        cn.open(path, key);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Name FROM T WHERE Id = 1")).toString(),
                 QStringLiteral("one"));
        db::Transaction t(cn);
        for (int i = 2; i <= 300; ++i)
            cn.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, QString(100, QLatin1Char('x'))});
        t.commit();
    }
    db::Connection again;
    again.open(path, key);
    QCOMPARE(again.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 300);
    QCOMPARE(again.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    again.close();
    QCOMPARE(reservedBytes(path, key), wide);
}

int main(int argc, char** argv) {
    // Without QCoreApplication: no test program's additions run.
    if (argc == 3 && qstrcmp(argv[1], "--as-the-program") == 0) {
        const QString failure = upgradeAndWrite(QString::fromLocal8Bit(argv[2]));
        if (!failure.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestEarlierFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_earlierfiles.moc"
