#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using db::Connection;
using db::DbError;
using db::Key;

namespace {
// Child mode: take "highest key + 1" inside a transaction `count` times.
int runWorker(const QString& path, int count, int tag) {
    Connection cn;
    cn.open(path, Key::fromPassword(QStringLiteral("pw")));
    for (int i = 0; i < count; ++i) {
        db::Transaction t(cn);
        const qint64 next = cn.scalar(QStringLiteral("SELECT coalesce(max(Id), 0) + 1 FROM T")).toLongLong();
        cn.execute(QStringLiteral("INSERT INTO T (Id, Who) VALUES (?, ?)"), {next, tag});
        t.commit();
    }
    return 0;
}
} // namespace

class TestDb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char* n) { return m_dir.filePath(QString::fromLatin1(n)); }

private Q_SLOTS:
    void keyIsRequiredAndChecked() {
        const QString p = file("k.db");
        {
            Connection cn;
            cn.create(p, Key::fromPassword(QStringLiteral("secret")));
            cn.execute(QStringLiteral("CREATE TABLE A (X INTEGER)"));
            cn.execute(QStringLiteral("INSERT INTO A VALUES (?)"), {7});
            QVERIFY(!cn.scalar(QStringLiteral("PRAGMA cipher_version")).toString().isEmpty());
        }
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();

        Connection wrong;
        QVERIFY_THROWS_EXCEPTION(DbError, wrong.open(p, Key::fromPassword(QStringLiteral("Secret"))));
        QVERIFY(!wrong.isOpen());

        Connection right;
        right.open(p, Key::fromPassword(QStringLiteral("secret")));
        QCOMPARE(right.scalar(QStringLiteral("SELECT X FROM A")).toInt(), 7);
    }

    void missingOrForeignFileIsAnError() {
        Connection cn;
        QVERIFY_THROWS_EXCEPTION(DbError, cn.open(file("nothere.db"), Key::fromPassword(QStringLiteral("pw"))));
        QVERIFY(!QFile::exists(file("nothere.db")));
        QFile junk(file("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'z'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(DbError, cn.open(file("junk.db"), Key::fromPassword(QStringLiteral("pw"))));
    }

    void textIsStoredVerbatimAndNullsRoundTrip() {
        Connection cn;
        cn.create(file("t.db"), Key::fromPassword(QStringLiteral("pw")));
        cn.execute(QStringLiteral("CREATE TABLE x (Id INTEGER, Name TEXT, Amt REAL)"));
        const QString nasty = QStringLiteral("O'Brien's \"shop\" '); drop table x; --");
        cn.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?)"), {1, nasty, QVariant()});
        cn.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?)"), {2, QStringLiteral("Rs. \u20b9 5"), 12.5});
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Name FROM x WHERE Name = ?"), {nasty}).toString(), nasty);
        db::Recordset rs = cn.query(QStringLiteral("SELECT Id, Name, Amt FROM x ORDER BY Id"));
        QVERIFY(!rs.eof());
        QVERIFY(rs["Amt"].isNull());
        QCOMPARE(rs["name"].toString(), nasty); // field names are case-insensitive
        rs.next();
        QCOMPARE(rs[2].toDouble(), 12.5);
        QCOMPARE(rs["Name"].toString(), QStringLiteral("Rs. \u20b9 5"));
        rs.next();
        QVERIFY(rs.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        QVERIFY(cn.scalar(QStringLiteral("SELECT Name FROM x WHERE Id = 99")).isNull());
    }

    void failingStatementRollsBackTransaction() {
        Connection cn;
        cn.create(file("tx.db"), Key::fromPassword(QStringLiteral("pw")));
        cn.execute(QStringLiteral("CREATE TABLE h (Id INTEGER PRIMARY KEY)"));
        cn.execute(QStringLiteral("CREATE TABLE d (Id INTEGER PRIMARY KEY, HId INTEGER NOT NULL)"));
        try {
            db::Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO h VALUES (?)"), {1});
            cn.execute(QStringLiteral("INSERT INTO d VALUES (?, ?)"), {1, 1});
            cn.execute(QStringLiteral("INSERT INTO d VALUES (?, ?)"), {2, QVariant()}); // NOT NULL fails
            t.commit();
            QFAIL("the insert should have failed");
        } catch (const DbError& e) {
            QVERIFY(e.number() != 0);
        }
        QVERIFY(!cn.inTransaction());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM h")).toInt(), 0);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM d")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, cn.query(QStringLiteral("SELECT * FROM nosuchtable")));
        QVERIFY_THROWS_EXCEPTION(DbError, cn.execute(QStringLiteral("INSERT INTO h VALUES (?)"), {}));
    }

    void attachJoinsAcrossFiles() {
        const Key k = Key::fromPassword(QStringLiteral("pw"));
        {
            Connection other;
            other.create(file("other.db"), k);
            other.execute(QStringLiteral("CREATE TABLE p (Id INTEGER, Name TEXT)"));
            other.execute(QStringLiteral("INSERT INTO p VALUES (1, 'Bolt')"));
        }
        Connection cn;
        cn.create(file("main.db"), k);
        cn.execute(QStringLiteral("CREATE TABLE l (PId INTEGER, Qty REAL)"));
        cn.execute(QStringLiteral("INSERT INTO l VALUES (1, 4)"));
        cn.attach(file("other.db"), QStringLiteral("m"), k);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Name FROM l JOIN m.p ON p.Id = l.PId")).toString(),
                 QStringLiteral("Bolt"));
        cn.detach(QStringLiteral("m"));
        QVERIFY_THROWS_EXCEPTION(DbError, cn.attach(file("other.db"), QStringLiteral("w"),
                                                    Key::fromPassword(QStringLiteral("wrong"))));
    }

    void twoProcessesTakeDistinctKeys() {
        const QString p = file("shared.db");
        {
            Connection cn;
            cn.create(p, Key::fromPassword(QStringLiteral("pw")));
            cn.execute(QStringLiteral("CREATE TABLE T (Id INTEGER, Who INTEGER)"));
        }
        const QString self = QCoreApplication::applicationFilePath();
        QProcess a, b;
        a.start(self, {QStringLiteral("--worker"), p, QStringLiteral("200"), QStringLiteral("1")});
        b.start(self, {QStringLiteral("--worker"), p, QStringLiteral("200"), QStringLiteral("2")});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        Connection cn;
        cn.open(p, Key::fromPassword(QStringLiteral("pw")));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 400);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(DISTINCT Id) FROM T")).toInt(), 400);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT max(Id) FROM T")).toInt(), 400);
    }
};

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        try {
            return runWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
        } catch (const DbError& e) {
            fprintf(stderr, "worker: %s\n", qPrintable(e.description()));
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    TestDb t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_db.moc"
