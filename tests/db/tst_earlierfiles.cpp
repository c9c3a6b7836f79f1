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
