/*
 * Exercises the db layer against real SQLCipher files in a temporary folder: connections and keys,
 * transactions, cached statements, streamed tables, the checks made on open and attach, and what a
 * damaged page stops. A slot whose name ends in _data fills the table of rows over which the slot
 * of the same name without it runs. Many cases build a file through scratch(), alter it through a
 * raw handle or by overwriting bytes, then open it again and match number or text of the DbError.
 * The same binary serves as child process in two modes chosen in main(), so locking between
 * processes and the end of a process are tried for real. The key switches, the work area watcher
 * and SQLite's own settings belong to the whole process, so the cases that change them put them
 * back through scope guards or destructors.
 */
#include "DbSwitches.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/FileKey.h"
#include "platform/db/SchemaText.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/Values.h"

#include "Planted.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>

using db::Connection;
using db::DbError;
using db::Key;

namespace {
// Child mode --keep-open: a connection, and a read under way on it, kept to
// the end of the process, as the program keeps its own.
Connection g_kept;
// Global and not local to runKeepOpen, so that the statement still stands on a row when main
// returns and the static destructors run. A local recordset would be finished before that, and the
// end of the process would no longer meet an open read.
db::Recordset g_reading;

// Gives the exit code of the child: 0 when the read stands on a row, 1 when T is empty and so
// nothing is under way. processEndsWithItsConnectionsOpen puts one row into T and expects 0. A
// DbError is not caught here or in main, so it ends the child abnormally, which the parent sees in
// its exit status.
int runKeepOpen(const QString& path) {
    testsupport::dbSwitches().allowSchemaObjects({QStringLiteral("T")}); // made by the test process
    g_kept.open(path, Key::fromPassword(QStringLiteral("pw")));
    g_reading = g_kept.query(QStringLiteral("SELECT Id FROM T"));
    return g_reading.eof() ? 1 : 0;
}

// Child mode: take "highest key + 1" inside a transaction `count` times.
int runWorker(const QString& path, int count, int tag) {
    // Run by two processes at once on the same file, each with a connection of its own; `tag` goes
    // into Who and tells whose row it is. A DbError leaves through main, which turns it into exit
    // code 2.
    Connection cn;
    cn.open(path, Key::fromPassword(QStringLiteral("pw")));
    for (int i = 0; i < count; ++i) {
        // The transaction has to span both the read of the highest key and the insert. With 7 as
        // the highest Id, nextKey gives 8 and the row 8 is stored before the other process may
        // take a key; were the read outside, both could read 7 and both insert 8.
        db::Transaction t(cn);
        const qint64 next = db::nextKey(cn, QStringLiteral("T"), QStringLiteral("Id"));
        cn.execute(QStringLiteral("INSERT INTO T (Id, Who) VALUES (?, ?)"), {next, tag});
        t.commit();
    }
    return 0;
}

// What /proc/self/smaps tells of this process's mapping that holds
// `address`: its bytes on 2 MiB pages (AnonHugePages), and whether it was
// advised for them (the "hg" of its VmFlags).
struct MappedPages {
    qint64 large = 0;
    bool advised = false;
};
// Finds the mapping by walking the lines of smaps: a line that begins with an address range opens
// a mapping, and the attribute lines after it belong to that mapping until the next range.
// `inside` carries this from line to line. When the file cannot be read the result is zero bytes
// and not advised.
MappedPages pagesAt(quintptr address) {
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    MappedPages pages;
    bool inside = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // smaps pads its figures with blanks; simplified() leaves one between words, so value(1)
        // is the figure. "AnonHugePages:    2048 kB" gives 2048, times 1024 is 2097152 bytes, one
        // page of 2 MiB. An empty line still splits into one empty word, so first() has something
        // to give.
        const QList<QByteArray> words = line.simplified().split(' ');
        const QList<QByteArray> range = words.first().split('-');
        bool ok1 = false, ok2 = false;
        // The two ends of a range are hexadecimal without a prefix, hence base 16. On a line with
        // no hyphen value(1) is an empty text, whose conversion fails and leaves ok2 false.
        const quintptr start = range.value(0).toULongLong(&ok1, 16),
                       end = range.value(1).toULongLong(&ok2, 16);
        // Both conversions must succeed before a line counts as the head of a mapping; otherwise
        // an attribute line would change `inside` halfway through the mapping sought. The end of a
        // range is exclusive: an address equal to it belongs to the next mapping.
        if (range.size() == 2 && ok1 && ok2)
            inside = start <= address && address < end;
        else if (inside && words.first() == "AnonHugePages:")
            pages.large = words.value(1).toLongLong() * 1024;
        else if (inside && words.first() == "VmFlags:")
            pages.advised = words.contains("hg");
    }
    return pages;
}

// Counts the opens of one database file, by the end of its name, through
// SQLite's default way to the disk, while it stands.
class OpenCounter {
public:
    // Puts a copy of the default VFS in front of it, differing in its name and in xOpen, so all
    // other file work runs as before. Name, count and base are static, shared by all instances, so
    // one counter at a time may stand. It has to outlive the connections opened through it, since
    // SQLite keeps a pointer to the VFS of an open database.
    explicit OpenCounter(const QString& path) {
        // The slash makes the match begin at a whole file name: "/onehandle.db" is found at the
        // end of a full path, while a file called "my-onehandle.db" is not counted.
        name() = QByteArray("/") + QFile::encodeName(QFileInfo(path).fileName());
        count() = 0;
        // Taken before m_vfs is registered. Asked afterwards, SQLite would give back the counter
        // itself, and open() would call itself without end.
        base() = sqlite3_vfs_find(nullptr);
        // The copy also keeps the size SQLite must allocate for a file object, which the base's
        // xOpen fills; a structure filled by hand would have to give the same size.
        m_vfs = *base();
        m_vfs.zName = "counting";
        m_vfs.xOpen = &OpenCounter::open;
        // The 1 makes this the default VFS, so opens that name none, as a plain sqlite3_open does,
        // pass through open() below.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~OpenCounter() {
        // The former default is put back first, by name; unregistering the counter while it is the
        // default would leave the choice of the next one to SQLite.
        sqlite3_vfs_register(base(), 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    // SQLite's list of VFSs holds the address of m_vfs inside this object, so a copy would be an
    // object that is not the registered one, and its destructor would undo the registration of the
    // first.
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    int opens() const { return count(); }

private:
    // xOpen is a plain C function pointer and carries no object, so what open() needs is reached
    // through function-local statics; the constructor sets them anew for each counter.
    static QByteArray& name() {
        static QByteArray n;
        return n;
    }
    static int& count() {
        static int c = 0;
        return c;
    }
    static sqlite3_vfs*& base() {
        static sqlite3_vfs* b = nullptr;
        return b;
    }
    // Counts only main database files: a journal or a temporary file comes with another flag. The
    // count rises before the base is called, so an open that fails counts too. The base gets its
    // own structure, not the copy it was called through.
    static int open(sqlite3_vfs*, const char* file, sqlite3_file* f, int flags, int* out) {
        if (file && (flags & SQLITE_OPEN_MAIN_DB) && QByteArray(file).endsWith(name())) ++count();
        return base()->xOpen(base(), file, f, flags, out);
    }
    sqlite3_vfs m_vfs{};
};
// 400 rows of 200 characters into Big (Id INTEGER, Name TEXT): pages of its own.
void addBigRows(Connection& cn) {
    // One transaction for all 400 inserts, so the file is written and synced once. The number is
    // padded with zeros to 200 digits, so 7 becomes 199 zeros and a 7, and the texts sort as the
    // numbers do. That makes 80000 bytes of text, which with pages of 1024 bytes needs more than
    // 78 of them.
    db::Transaction t(cn);
    for (int i = 0; i < 400; ++i)
        cn.execute(QStringLiteral("INSERT INTO Big VALUES (?, ?)"),
                   {i, QStringLiteral("%1").arg(i, 200, 10, QLatin1Char('0'))});
    t.commit();
}

// Spoils a quarter of page `page` of the file `path`, from its middle.
bool spoilPage(const QString& path, qint64 page, qint64 pageSize) {
    // Pages count from 1: for page 5 of 1024 bytes the write starts at 4 * 1024 + 512 = 4608 and
    // covers 256 bytes. ReadWrite keeps the content of the file, where WriteOnly alone would empty
    // it. The HMAC that SQLCipher stores with a page then no longer matches, so a read of that
    // page fails. False comes back if any step does not succeed.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize + pageSize / 2)) return false;
    return f.write(QByteArray(int(pageSize / 4), '\x5a')) == pageSize / 4;
}

} // namespace

// One object serves all slots, and its temporary folder lives as long as it does, so a file made
// by one slot is still there for the next. Names used more than once, such as main.db, are removed
// before they are made again. The helpers above the slots section are no test cases for Qt Test.
class TestDb : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char* n) { return m_dir.filePath(QString::fromLatin1(n)); }
    // A fresh keyed file with the given schema.
    Connection scratch(const char* name, const char* schema) {
        // The old file goes first because a slot with data rows runs once for each row and asks
        // for the same name again. The connection comes back open, so callers who need the file
        // closed put the call in a block of its own. The password is "pw" in each case, and the
        // later opens rely on that.
        const QString p = file(name);
        QFile::remove(p);
        Connection cn;
        cn.create(p, Key::fromPassword(QStringLiteral("pw")));
        cn.executeScript(QString::fromUtf8(schema));
        return cn;
    }
    // Reads the keys of the table T in ascending order, so an expected list can be written down
    // whatever the order of the inserts.
    static QList<int> ids(Connection& cn) {
        QList<int> out;
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT Id FROM T ORDER BY Id")); !rs.eof();
             rs.next())
            out << rs.value(0).toInt();
        return out;
    }

    // A streamed table T (N, Name, Half) made from the rows of the file's
    // table Src in the order of N, read through the connection reading T.
    Connection streamedScratch(const char* name) {
        // Makes the rows of T from those of Src, one for one: N = 1 gives "name 1" and 0.5, N = 2
        // gives no name and 1, N = 3 gives "name 3" and 1.5. Each stream holds a recordset of its
        // own, so two reads of T in one statement do not disturb each other.
        struct Rows : db::RowStream {
            db::Recordset rs;
            bool started = false;
            bool next() override {
                // next() is called before the first row as well, but a fresh recordset already
                // stands on its first row. Stepping on that first call would lose N = 1, so it
                // only sets `started`.
                if (started) rs.next();
                started = true;
                return !rs.eof();
            }
            void value(int column, db::ValueOut& out) override {
                const qint64 n = rs.value(0).toLongLong();
                if (column == 0) out.whole(n);
                if (column == 1 && n == 2) out.null();
                if (column == 1 && n != 2) {
                    const QByteArray text = (n % 2 ? "name " : "NAME ") + QByteArray::number(n);
                    out.text(text.constData(), text.size());
                }
                if (column == 2) out.real(n / 2.0);
            }
        };
        db::StreamSource source;
        // Declares that the rows come in the order of N, which lets a query ordered by N go
        // without a sort. It must agree with the ORDER BY in `open` below: rows given in another
        // order would reach such a query unsorted.
        source.orders = {{QStringLiteral("N")}};
        // Called with the connection that reads T and the name under which that connection knows
        // the file, "main" or the name it was attached as. Src is looked up in that same schema,
        // so the rows come from the file that holds T and not from the reader's own.
        source.open = [](Connection& cn, const QString& schema, const QString&) {
            auto rows = std::make_unique<Rows>();
            rows->rs = cn.query(QStringLiteral("SELECT N FROM %1.Src ORDER BY N").arg(schema));
            return std::unique_ptr<db::RowStream>(std::move(rows));
        };
        // The source must be registered under its name before a table is made from it;
        // streamedTableFaults shows that an unknown name is refused. A later call of this helper
        // registers the same name again.
        db::registerStreamSource(QStringLiteral("test_rows"), std::move(source));
        // The numbers go in as 3, 1, 2, so a result in ascending order can only come from the
        // ordering of the stream and not from the order in which the rows were stored.
        Connection cn = scratch(name, "CREATE TABLE Src (N INTEGER); INSERT INTO Src VALUES (3), (1), (2);");
        db::createStreamedTable(cn, QStringLiteral("T"), QStringLiteral("test_rows"),
                                {QStringLiteral("N INTEGER"), QStringLiteral("Name TEXT COLLATE NOCASE"),
                                 QStringLiteral("Half REAL")});
        return cn;
    }
    // Turns each row into one text, its fields joined by a bar and NULL written as a hyphen: the
    // row (2, NULL, 1.0) becomes "2|-|1". A stored text of one hyphen would look the same as NULL.
    static QStringList rowsOf(Connection& cn, const QString& sql) {
        QStringList out;
        for (db::Recordset rs = cn.query(sql); !rs.eof(); rs.next()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << (rs.value(i).isNull() ? QStringLiteral("-") : rs.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // The fourth column of EXPLAIN QUERY PLAN is the readable step, hence value(3). A step that
    // sorts is described there with the words TEMP B-TREE, which the caller looks for.
    static QString planOf(Connection& cn, const QString& sql) {
        QStringList plan;
        for (db::Recordset rs = cn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql); !rs.eof(); rs.next())
            plan << rs.value(3).toString();
        return plan.join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    // A streamed table's rows are made as each query reads them, through
    // the reading connection, in any schema; a query in their order takes
    // them as they come, any other is sorted.
    void streamedTableRowsComeAsMade_data() {
        // In each statement %1 stands for the schema, so the same text runs against the file
        // opened itself ("main") and attached ("figs"). `sorted` tells whether the plan must show
        // a sort: true where the order asked for is not the declared one.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("sorted");
        QTest::newRow("in its order") << QStringLiteral("SELECT N, Name, Half FROM %1.T ORDER BY N")
                                      << QStringList{QStringLiteral("1|name 1|0.5"), QStringLiteral("2|-|1"),
                                                     QStringLiteral("3|name 3|1.5")}
                                      << false;
        QTest::newRow("backwards") << QStringLiteral("SELECT N FROM %1.T ORDER BY N DESC")
                                   << QStringList{QStringLiteral("3"), QStringLiteral("2"),
                                                  QStringLiteral("1")}
                                   << true;
        QTest::newRow("by its text, letter case aside")
            << QStringLiteral("SELECT Name FROM %1.T WHERE Name IS NOT NULL ORDER BY Name DESC")
            << QStringList{QStringLiteral("name 3"), QStringLiteral("name 1")} << true;
        // Half is 0.5, 1 and 1.5 for the three rows, so the condition leaves 2 and 3. Dropping
        // rows does not disturb their order, and no sort is expected.
        QTest::newRow("filtered") << QStringLiteral("SELECT N FROM %1.T WHERE Half > 0.6 ORDER BY N")
                                  << QStringList{QStringLiteral("2"), QStringLiteral("3")} << false;
        // For T.N = 2 the rows 1 and 2 of Src match, hence "2|2". The grouping follows the
        // declared order too, so this also goes without a sort.
        QTest::newRow("joined to its own file")
            << QStringLiteral(
                   "SELECT T.N, count(*) FROM %1.T T JOIN %1.Src S ON S.N <= T.N GROUP BY T.N ORDER BY T.N")
            << QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|3")} << false;
        // Two streams of one table are open inside one statement, each at its own row. a.N = 3
        // finds no partner, because there is no 4, so two rows remain.
        QTest::newRow("read twice at once")
            << QStringLiteral("SELECT a.N, b.N FROM %1.T a JOIN %1.T b ON b.N = a.N + 1 ORDER BY a.N")
            << QStringList{QStringLiteral("1|2"), QStringLiteral("2|3")} << false;
    }
    void streamedTableRowsComeAsMade() {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        QFETCH(bool, sorted);
        Connection made = streamedScratch("streamed.db");
        QCOMPARE(rowsOf(made, sql.arg(QStringLiteral("main"))), rows);
        // The same read a second time: each query must open a stream of its own, since one left at
        // its end by the first query would give no rows here.
        QCOMPARE(rowsOf(made, sql.arg(QStringLiteral("main"))), rows);
        QCOMPARE(planOf(made, sql.arg(QStringLiteral("main"))).contains(QStringLiteral("TEMP B-TREE")),
                 sorted);
        made.close();
        Connection reader = scratch("reader.db", "CREATE TABLE Own (X INTEGER);");
        // The main file of this connection has no table Src. The rows can only be right if the
        // source honours the schema name passed to it and reads Src from the attached file.
        reader.attach(file("streamed.db"), QStringLiteral("figs"), Key::fromPassword(QStringLiteral("pw")));
        QCOMPARE(rowsOf(reader, sql.arg(QStringLiteral("figs"))), rows);
    }

    // A fault while the rows are made fails the query with its message; a
    // streamed table is made only of plain names.
    void streamedTableFaults() {
        // Gives two rows and fails on the third call: `left` goes from 2 to 1 to 0, and the call
        // that finds 0 throws. The fault thus arises in the middle of a read that has already
        // delivered rows, inside a callback made by SQLite, and has to come out of the query as a
        // DbError.
        struct Failing : db::RowStream {
            int left = 2;
            bool next() override {
                if (left-- == 0) throw DbError(-1, QStringLiteral("The runs are gone."));
                return true;
            }
            void value(int, db::ValueOut& out) override { out.whole(1); }
        };
        db::StreamSource source;
        source.open = [](Connection&, const QString&, const QString&) {
            return std::unique_ptr<db::RowStream>(new Failing);
        };
        db::registerStreamSource(QStringLiteral("test_failing"), std::move(source));
        Connection cn = scratch("failing.db", "CREATE TABLE Src (N INTEGER);");
        db::createStreamedTable(cn, QStringLiteral("F"), QStringLiteral("test_failing"),
                                {QStringLiteral("N INTEGER")});
        // QFAIL leaves the slot at once, so a read that ends without the fault cannot slip
        // through. The text of the source needs only to be part of the description.
        try {
            rowsOf(cn, QStringLiteral("SELECT N FROM F"));
            QFAIL("the fault was not reported");
        } catch (const DbError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("The runs are gone.")),
                     qPrintable(e.description()));
        }
        // Three refusals: a table name carrying a second statement, a column text that closes the
        // bracket and goes on with another statement, and a source that was not registered. The
        // two checks after them show that Src was not dropped on the way and that no table G was
        // left half made.
        QVERIFY_THROWS_EXCEPTION(DbError, db::createStreamedTable(cn, QStringLiteral("G; DROP TABLE Src"),
                                                                  QStringLiteral("test_failing"),
                                                                  {QStringLiteral("N INTEGER")}));
        QVERIFY_THROWS_EXCEPTION(
            DbError, db::createStreamedTable(cn, QStringLiteral("G"), QStringLiteral("test_failing"),
                                             {QStringLiteral("N INTEGER); DROP TABLE Src; --")}));
        QVERIFY_THROWS_EXCEPTION(DbError, db::createStreamedTable(cn, QStringLiteral("G"),
                                                                  QStringLiteral("no_such_source"),
                                                                  {QStringLiteral("N INTEGER")}));
        QVERIFY(cn.hasTable(QStringLiteral("Src")));
        QVERIFY(!cn.hasTable(QStringLiteral("G")));
    }

    // A file holding what the program never makes (a view, a trigger, a
    // virtual table of a module of SQLite's, a streamed table this run did
    // not make, a view that sqlite_master calls a table), or a table or an
    // index in a form the program never makes (SQL stored to run on a write,
    // an index over an expression or under a condition, a text SQLite cannot
    // take as a table), is refused when it is opened or attached, naming the
    // file and the object, before any of it is read; the attaching connection
    // goes on without it. A file whose streamed table this run made opens.
    void objectsMadeElsewhereAreRefused_data() {
        QTest::addColumn<QStringList>("planted"); // by another program, on a file holding Src (N, Note)
        QTest::addColumn<QString>("object");
        // Writes a row straight into sqlite_master, because a CREATE statement would need the
        // module to be present, or would be rejected by SQLite itself. The root page is 0, as
        // virtual tables and views have no pages of their own. The declaration is put between
        // single quotes, so it may hold none itself; names inside it are quoted with double ones.
        auto listed = [](const QString& declared) {
            return QStringList{
                QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                               "VALUES ('table', 'PrdMst', 'PrdMst', 0, '%1')")
                    .arg(declared)};
        };
        QTest::newRow("streamed, no mark")
            << listed(QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING streamed(test_rows, "
                                     "N INTEGER, Name TEXT, Half REAL)"))
            << QStringLiteral("a virtual table PrdMst");
        QTest::newRow("streamed, a mark of another run")
            << listed(QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING streamed(test_rows, "
                                     "m0123456789abcdef0123456789abcdef, N INTEGER, Name TEXT, Half REAL)"))
            << QStringLiteral("a virtual table PrdMst");
        QTest::newRow("streamed, a column for a mark")
            << listed(QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING streamed(test_rows, N INTEGER, "
                                     "Name TEXT)"))
            << QStringLiteral("a virtual table PrdMst");
        QTest::newRow("view") << QStringList{QStringLiteral("CREATE VIEW PrdView AS SELECT * FROM Src")}
                              << QStringLiteral("a view PrdView");
        // SQLite takes no such schema: it names the object.
        QTest::newRow("view that the schema calls a table")
            << listed(QStringLiteral("CREATE VIEW PrdMst AS SELECT N AS PrdId FROM Src"))
            << QStringLiteral("an object PrdMst");
        // A read of this view would not end. The refusal therefore has to come from the entry in
        // the schema alone, without a row of the view being asked for.
        QTest::newRow("endless view")
            << QStringList{QStringLiteral("CREATE VIEW PrdMst AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                                          "SELECT n + 1 FROM r) SELECT n AS PrdId FROM r")}
            << QStringLiteral("a view PrdMst");
        QTest::newRow("trigger") << QStringList{QStringLiteral(
                                        "CREATE TRIGGER SrcAdded AFTER INSERT ON Src BEGIN "
                                        "DELETE FROM Src; END")}
                                 << QStringLiteral("a trigger SrcAdded");
        // Modules the library may be built without: written as a program
        // that has them writes them.
        QTest::newRow("full-text table over a view of a faulty function")
            << (QStringList{QStringLiteral("CREATE VIEW PrdCalc AS SELECT 1 AS PrdId, "
                                           "rtreenode(2, x'0000ffff') AS PrdName")}
                << listed(QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING fts4(content=\"PrdCalc\", "
                                         "PrdId, PrdName)")))
            << QStringLiteral("a view PrdCalc");
        QTest::newRow("full-text table")
            << listed(QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING fts4(PrdName)"))
            << QStringLiteral("a virtual table PrdMst");
        QTest::newRow("r-tree") << listed(
                                       QStringLiteral("CREATE VIRTUAL TABLE PrdMst USING rtree(Id, Lo, Hi)"))
                                << QStringLiteral("a virtual table PrdMst");
        // Adds a row for each further text that plantedTexts makes for the table Src and its
        // column Note, each with the object its refusal must name.
        for (const testsupport::PlantedText& p :
             testsupport::plantedTexts(QStringLiteral("Src"), QStringLiteral("Note")))
            QTest::newRow(qPrintable(p.name)) << p.statements << p.object;
        // Blanks and letters SQLite reads otherwise than the program's text:
        // no collation, no key of the rows, an unknown collation.
        const auto prdText = [](const char* from, const char* to) {
            // Changes the stored declaration of Prd in place. `from` is put between quotes as a
            // plain text, while `to` is an SQL expression, which is how char(160) gets into the
            // middle of the words. SQLite counts characters beyond ASCII as parts of a name, so
            // TEXT and COLLATE joined by one are read as a single word.
            return QStringList{
                QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%1', %2) WHERE name = 'Prd'")
                    .arg(QString::fromLatin1(from), QString::fromLatin1(to))};
        };
        QTest::newRow("no-break space before COLLATE")
            << prdText("TEXT COLLATE", "'TEXT' || char(160) || 'COLLATE'") << QStringLiteral("a table Prd");
        QTest::newRow("no-break space before PRIMARY KEY")
            << prdText("INTEGER PRIMARY", "'INTEGER' || char(160) || 'PRIMARY'")
            << QStringLiteral("a table Prd");
        QTest::newRow("long s in NOCASE")
            << prdText("NOCASE", "'NOCA' || char(383) || 'E'") << QStringLiteral("a table Prd");
    }
    void objectsMadeElsewhereAreRefused() {
        QFETCH(QStringList, planted);
        QFETCH(QString, object);
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        // This run reads streamed tables of its own (the source is registered),
        // and opens and attaches the file that holds one.
        { Connection own = streamedScratch("own.db"); }
        {
            Connection again;
            again.open(file("own.db"), key);
            QCOMPARE(rowsOf(again, QStringLiteral("SELECT count(*) FROM T")),
                     QStringList{QStringLiteral("3")});
            Connection reader = scratch("own-reader.db", "CREATE TABLE Own (X INTEGER);");
            reader.attach(file("own.db"), QStringLiteral("co"), key);
            QCOMPARE(rowsOf(reader, QStringLiteral("SELECT count(*) FROM co.T")),
                     QStringList{QStringLiteral("3")});
        }
        const QString path = file("planted.db");
        {
            // The block ends the connection that made the file before the file is changed behind
            // its back; what the other program writes is then met by a fresh open and not by a
            // schema already held in memory.
            Connection cn = scratch(
                "planted.db", "CREATE TABLE Src (N INTEGER, Note TEXT); INSERT INTO Src VALUES (1, 'a');"
                              "CREATE TABLE Prd (PrdId INTEGER PRIMARY KEY, PrdName TEXT COLLATE NOCASE);");
        }
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(path, key, planted, &failure), qPrintable(failure));
        // True only if the reading throws and its message has all three parts: the path, " holds "
        // with the kind and name of the object, and the words "by another program". A reading that
        // succeeds gives false, so a missing refusal fails the check as a wrong message does.
        auto named = [&](const std::function<void()>& reading) {
            try {
                reading();
            } catch (const DbError& e) {
                return e.description().contains(path) &&
                       e.description().contains(QStringLiteral(" holds ") + object) &&
                       e.description().contains(QStringLiteral("by another program"));
            }
            return false;
        };
        // One connection object goes through both ways of opening, which also shows that a refused
        // open leaves it closed and fit to be opened again.
        Connection cn;
        QVERIFY(named([&] { cn.open(path, key); }));
        QVERIFY(!cn.isOpen());
        QVERIFY(named([&] { cn.openReadOnly(path, key); }));
        Connection reader = scratch("planted-reader.db", "CREATE TABLE Own (X INTEGER);");
        QVERIFY(named([&] { reader.attach(path, QStringLiteral("co"), key); }));
        // A refused attach must leave no schema behind: co.Src is not to be found. The next line
        // then shows that the connection's own file still reads.
        QVERIFY_THROWS_EXCEPTION(DbError, reader.query(QStringLiteral("SELECT N FROM co.Src")));
        QCOMPARE(rowsOf(reader, QStringLiteral("SELECT count(*) FROM Own")),
                 QStringList{QStringLiteral("0")});
    }

    // A statement may call only the SQL functions the program uses and make
    // no virtual table but a streamed one: any other is refused by its name,
    // even through a view made later on the connection, and the connection
    // goes on.
    void functionsAndModulesNeverUsedAreRefused_data() {
        // The statements of a row run in turn on one connection until one is refused; `named` is
        // how the refusal must describe what it refused, a function or a table module.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("named");
        QTest::newRow("faulty r-tree function")
            << QStringList{QStringLiteral("SELECT rtreenode(2, x'0000ffff')")}
            << QStringLiteral("the SQL function rtreenode");
        QTest::newRow("through a view")
            << QStringList{QStringLiteral("CREATE VIEW Calc AS SELECT rtreenode(2, x'0000ffff') AS V"),
                           QStringLiteral("SELECT * FROM Calc")}
            << QStringLiteral("the SQL function rtreenode");
        QTest::newRow("tokenizer") << QStringList{QStringLiteral("SELECT fts3_tokenizer('simple')")}
                                   << QStringLiteral("the SQL function fts3_tokenizer");
        QTest::newRow("extension") << QStringList{QStringLiteral("SELECT load_extension('libx')")}
                                   << QStringLiteral("the SQL function load_extension");
        QTest::newRow("full-text table")
            << QStringList{QStringLiteral("CREATE VIRTUAL TABLE Words USING fts4(W)")}
            << QStringLiteral("the table module fts4");
        QTest::newRow("r-tree") << QStringList{QStringLiteral(
                                       "CREATE VIRTUAL TABLE Box USING rtree(Id, Lo, Hi)")}
                                << QStringLiteral("the table module rtree");
    }
    void functionsAndModulesNeverUsedAreRefused() {
        QFETCH(QStringList, statements);
        QFETCH(QString, named);
        // Name is " Ab " with a blank at each end, so that the text functions tried at the end
        // each show their work: trim gives "Ab", upper " AB ", lower " ab ", substr(Name, 2, 1)
        // "A" and replace " xb ".
        Connection cn = scratch("functions.db", "CREATE TABLE T (Id INTEGER, Name TEXT);"
                                                "INSERT INTO T VALUES (1, ' Ab ');");
        QString refusal;
        try {
            for (const QString& sql : statements)
                rowsOf(cn, sql);
        } catch (const DbError& e) {
            refusal = e.description();
        }
        // The comma closes the name: "the table module fts4," is not satisfied by a message about
        // a module whose name merely begins with fts4. The message must also give the path and say
        // that the program never uses the thing.
        QVERIFY2(refusal.contains(named + QLatin1Char(',')) && refusal.contains(file("functions.db")) &&
                     refusal.contains(QStringLiteral("never uses")),
                 qPrintable(refusal));
        // The functions the program's statements call.
        QCOMPARE(rowsOf(cn, QStringLiteral(
                                "SELECT count(*), max(Id), min(Id), sum(Id), total(Id), coalesce(NULL, 2), "
                                "ifnull(NULL, 3), trim(Name), upper(Name), lower(Name), substr(Name, 2, 1), "
                                "replace(Name, 'A', 'x'), fold(Name) FROM T")),
                 QStringList{QStringLiteral("1|1|1|1|1|2|3|Ab| AB | ab |A| xb | ab ")});
    }

    // A CREATE statement compares as SQLite keeps its text in the schema
    // (without IF NOT EXISTS or a schema before the name, "CREATE TABLE"
    // written afresh), whatever its blanks, comments and letter case; any
    // other word makes another form.
    void schemaTextComparesAsSQLiteKeepsIt_data() {
        // Each text is run in a database that already holds T (A, B), so the two index statements
        // have a table to stand on, while the table statements bring names of their own.
        QTest::addColumn<QString>("written");
        QTest::addRow("IF NOT EXISTS") << QStringLiteral("CREATE INDEX IF NOT EXISTS T_A ON T (A)");
        QTest::addRow("schema before the name") << QStringLiteral("CREATE TABLE main.U (A INTEGER, B TEXT)");
        QTest::addRow("comments and blanks")
            << QStringLiteral("CREATE TABLE V (\n  A INTEGER,   -- its key\n  B TEXT /* a name */\n)");
        QTest::addRow("letter case") << QStringLiteral(
            "create unique index if not exists W_B on T(b COLLATE nocase)");
    }
    // Only the blanks SQLite takes as blanks, and only ASCII letters folded:
    // a text SQLite reads otherwise is another form.
    void schemaTextReadsBlanksAndCaseAsSQLite_data() {
        // `same` tells whether the variant must have the same form as the plain statement. Each
        // variant is made on a copy, QString(own), because replace() changes the string it is
        // called on.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("same");
        const QString own =
            QStringLiteral("CREATE TABLE P (Id INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE)");
        QTest::addRow("tab, line feed, carriage return, form feed")
            << QString(own)
                   .replace(QStringLiteral(" PRIMARY"), QStringLiteral("\t\r\nPRIMARY"))
                   .replace(QStringLiteral(" COLLATE"), QStringLiteral("\fCOLLATE"))
            << true;
        QTest::addRow("ASCII letter case") << own.toLower() << true;
        QTest::addRow("no-break space before COLLATE")
            << QString(own).replace(QStringLiteral(" COLLATE"), QChar(0xA0) + QStringLiteral("COLLATE"))
            << false;
        QTest::addRow("no-break space before PRIMARY KEY")
            << QString(own).replace(QStringLiteral(" PRIMARY"), QChar(0xA0) + QStringLiteral("PRIMARY"))
            << false;
        // U+017F, the long s, equals "s" under Unicode case folding, so a comparison of that kind
        // would take the word for NOCASE. SQLite folds ASCII letters only and reads an unknown
        // collation, hence false.
        QTest::addRow("long s in NOCASE")
            << QString(own).replace(QStringLiteral("NOCASE"), QStringLiteral("NOCA") + QChar(0x17F) + u'E')
            << false;
    }
    void schemaTextReadsBlanksAndCaseAsSQLite() {
        QFETCH(QString, variant);
        QFETCH(bool, same);
        const QString own =
            QStringLiteral("CREATE TABLE P (Id INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE)");
        // Compares the outcome of the comparison with `same`, so rows where the forms must differ
        // are checked as strictly as those where they must agree.
        QCOMPARE(db::schemaForm(variant) == db::schemaForm(own), same);
    }

    void schemaTextComparesAsSQLiteKeepsIt() {
        QFETCH(QString, written);
        // A plain handle on a database in memory, without the Connection class: the point of
        // comparison is how SQLite itself stores a statement, with nothing of the program in
        // between.
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &h), SQLITE_OK);
        const auto closing = qScopeGuard([h] { sqlite3_close(h); });
        // T is made first, in the same call, so that `written` is the last object in the schema;
        // the query below picks it by the highest rowid.
        const QByteArray sql = "CREATE TABLE T (A INTEGER, B TEXT); " + written.toUtf8();
        QCOMPARE(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        QString kept;
        // The callback returns 0 so that sqlite3_exec goes on and reports success. The sql column
        // would be NULL for an index SQLite makes by itself, but none of the texts declares a key
        // or a UNIQUE column, so values[0] is a text.
        sqlite3_exec(
            h, "SELECT sql FROM sqlite_master ORDER BY rowid DESC LIMIT 1",
            [](void* out, int, char** values, char**) {
                *static_cast<QString*>(out) = QString::fromUtf8(values[0]);
                return 0;
            },
            &kept, nullptr);
        QVERIFY(!kept.isEmpty());
        QCOMPARE(db::schemaForm(kept), db::schemaForm(written));
        // The counterpart of the check before: a form that dropped too much would make everything
        // equal. The added words need not be a valid statement, since only texts are compared.
        QVERIFY(db::schemaForm(kept + QStringLiteral(" WHERE A > 0")) != db::schemaForm(written));
    }

    // SQL stored in a file runs only functions marked harmless: a DEFAULT
    // calling a function a program registered without that mark stops the
    // write, naming the function, before the function runs (the table taken
    // as the program's own here, to reach the library's guard); the program's
    // own fold is harmless and an index over it takes rows.
    void storedSqlRunsOnlyHarmlessFunctions() {
        const QString path = file("stored.db");
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        {
            Connection cn = scratch("stored.db", "CREATE TABLE Checked (N INTEGER);"
                                                 "CREATE TABLE Named (Name TEXT);"
                                                 "CREATE INDEX Named_Folded ON Named (fold(Name));");
        }
        testsupport::dbSwitches().allowSchemaObjects({QStringLiteral("Checked")});
        QString failure;
        // The new default calls probe, which does not exist while the text is planted; SQLite only
        // stores the text at this point and looks for the function when a statement needs it.
        QVERIFY2(testsupport::changeAsAnotherProgram(
                     path, key,
                     {QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE Checked (N INTEGER, "
                                     "M INTEGER DEFAULT (probe(1)))' WHERE name = 'Checked'")},
                     &failure),
                 qPrintable(failure));
        Connection cn;
        cn.open(path, key);
        int calls = 0;
        // Registered with SQLITE_UTF8 alone, without SQLITE_INNOCUOUS, the mark that would let
        // stored SQL call it. The address of `calls` goes along as user data, so each run of the
        // function leaves a trace that can be read afterwards.
        QCOMPARE(sqlite3_create_function_v2(
                     cn.handle(), "probe", 1, SQLITE_UTF8, &calls,
                     [](sqlite3_context* ctx, int, sqlite3_value**) {
                         ++*static_cast<int*>(sqlite3_user_data(ctx));
                         sqlite3_result_int(ctx, 1);
                     },
                     nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QString refusal;
        try {
            // Only N is given, so M would take its default, and computing that is what calls
            // probe.
            cn.execute(QStringLiteral("INSERT INTO Checked (N) VALUES (1)"));
        } catch (const DbError& e) {
            refusal = e.description();
        }
        // A refusal alone would not prove enough: the counter must still be 0, showing that the
        // function was stopped before it ran, and the table must have stayed empty.
        QVERIFY2(refusal.contains(QStringLiteral("the SQL function probe,")), qPrintable(refusal));
        QCOMPARE(calls, 0);
        QCOMPARE(rowsOf(cn, QStringLiteral("SELECT count(*) FROM Checked")),
                 QStringList{QStringLiteral("0")});
        // Storing this row computes fold(Name) for the index Named_Folded, so it succeeds only if
        // fold may be called from the schema. The lookup by 'CAFÉ' then finds 'Café', as both fold
        // to the same text.
        cn.execute(QStringLiteral("INSERT INTO Named VALUES (?)"), {QStringLiteral("Café")});
        QCOMPARE(rowsOf(cn, QStringLiteral("SELECT Name FROM Named WHERE fold(Name) = fold('CAFÉ')")),
                 QStringList{QStringLiteral("Café")});
    }

    // No statement writes the schema table, whatever it sets first: a file's
    // declarations change only as SQLite changes them.
    void schemaTableIsNeverWrittenDirectly() {
        const QString path = file("schema.db");
        { Connection made = scratch("schema.db", "CREATE TABLE T (Id INTEGER, Name TEXT);"); }
        Connection cn;
        cn.open(path, Key::fromPassword(QStringLiteral("pw")));
        QString refusal;
        try {
            // Either of the two statements may be the one that is refused. The test asks only that
            // one of them is and that the declaration stays as it was.
            cn.execute(QStringLiteral("PRAGMA writable_schema = ON"));
            cn.execute(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE TABLE T (Id INTEGER)' "
                                      "WHERE name = 'T'"));
        } catch (const DbError& e) {
            refusal = e.description();
        }
        QVERIFY(!refusal.isEmpty());
        // Closed and opened again, so that the declaration compared is the one in the file and not
        // what the connection still holds from before.
        cn.close();
        cn.open(path, Key::fromPassword(QStringLiteral("pw")));
        QCOMPARE(rowsOf(cn, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'T'")),
                 QStringList{QStringLiteral("CREATE TABLE T (Id INTEGER, Name TEXT)")});
    }

    // The program runs on a maintained SQLCipher: the release it was built
    // with, 4.5 or later.
    void cipherLibraryIsAMaintainedRelease() {
        Connection cn = scratch("version.db", "CREATE TABLE T (Id INTEGER);");
        // The text before the first blank is the release; it is split at the dots and compared as
        // numbers, so a minor number of 10 counts as above 5, which a comparison of texts would
        // get wrong. A part that is missing or no number counts as 0.
        const QString version = cn.scalar(QStringLiteral("PRAGMA cipher_version")).toString();
        QVERIFY2(version.startsWith(QStringLiteral(BREVIX_SQLCIPHER_RELEASE)), qPrintable(version));
        const QStringList parts = version.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
        QVERIFY2(parts.value(0).toInt() > 4 || (parts.value(0).toInt() == 4 && parts.value(1).toInt() >= 5),
                 qPrintable(version));
    }

    // A file this program makes is in SQLCipher 3's format, which every
    // earlier release reads and writes: it opens with those settings and not
    // with SQLCipher 4's own.
    void newFilesKeepTheEarlierFormat() {
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        {
            Connection cn = scratch("format.db", "CREATE TABLE T (Id INTEGER);");
            cn.execute(QStringLiteral("INSERT INTO T VALUES (7)"));
        }
        // Opens the file through the bare library with the given settings and counts the rows of
        // T; -1 means it could not be read. Opening alone touches no page, so wrong settings show
        // only when the SELECT asks for the first one, which is why the count and not the open is
        // the test.
        auto rowsWith = [&](const char* settings) {
            sqlite3* h = nullptr;
            sqlite3_open_v2(QFile::encodeName(file("format.db")).constData(), &h, SQLITE_OPEN_READONLY,
                            nullptr);
            // The key has to come first, as the settings apply to a database that already has its
            // cipher. The literal is a raw key in the form x'...' put between double quotes, so no
            // password is derived here.
            const QByteArray sql = "PRAGMA key = \"" + key.literal() + "\"; " + settings;
            int rows = -1;
            if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                sqlite3_exec(
                    h, "SELECT count(*) FROM T",
                    [](void* out, int, char** values, char**) {
                        *static_cast<int*>(out) = atoi(values[0]);
                        return 0;
                    },
                    &rows, nullptr);
            sqlite3_close(h);
            return rows;
        };
        // The file is opened by the one setting that stands for the old format and then by the
        // same parameters spelled out one by one; both must find the single row. The settings of
        // format 4 must fail.
        QCOMPARE(rowsWith("PRAGMA cipher_compatibility = 3;"), 1);
        QCOMPARE(
            rowsWith(
                "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; "
                "PRAGMA cipher_hmac_algorithm = HMAC_SHA1; PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;"),
            1);
        QCOMPARE(rowsWith("PRAGMA cipher_compatibility = 4;"), -1);
        QFile f(file("format.db"));
        // A whole number of 1024-byte pages, in keeping with the page size among the settings
        // above.
        QCOMPARE(f.size() % 1024, 0);
    }

    // A connection whose statements may take so many steps stops one that
    // takes more (its first row never comes, or its rows come for ever),
    // naming the file, and runs the next statement afresh.
    void stepLimitStopsAnEndlessRead_data() {
        // The two statements are stopped at different places: with ORDER BY ... DESC all rows must
        // be known before the first one comes, so the query itself hangs, while without it the
        // rows come one by one and the loop over them is what never ends.
        QTest::addColumn<QString>("sql");
        QTest::newRow("no first row")
            << QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                              "SELECT n FROM r ORDER BY n DESC");
        QTest::newRow("rows for ever") << QStringLiteral(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r");
    }
    void stepLimitStopsAnEndlessRead() {
        QFETCH(QString, sql);
        Connection cn = scratch("endless.db", "CREATE TABLE T (Id INTEGER);");
        // Ends by itself after 20000 rows, well within the limit for one statement. Run twenty
        // times it makes 400000 rows, so steps added up from one statement to the next would stop
        // a later run.
        const QString bounded =
            QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                           "WHERE n < 20000) SELECT count(*) FROM r");
        cn.limitSteps(2'000'000);
        QString refusal;
        qint64 rows = 0;
        try {
            for (db::Recordset rs = cn.query(sql); !rs.eof(); rs.next())
                ++rows;
        } catch (const DbError& e) {
            refusal = e.description();
        }
        QVERIFY2(refusal.contains(QStringLiteral("Reading %1 was stopped").arg(file("endless.db"))),
                 qPrintable(refusal));
        // Each row costs at least one step, so fewer rows than the limit must have come. For the
        // statement that sorts, the count is 0.
        QVERIFY(rows < 2'000'000);
        // Each statement counts its own steps: many below the limit pass.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(rowsOf(cn, bounded), QStringList{QStringLiteral("20000")});
        // After limitSteps(0) the bounded read still runs to its end; a 0 understood as "no steps
        // allowed" would stop it at once.
        cn.limitSteps(0);
        QCOMPARE(rowsOf(cn, bounded), QStringList{QStringLiteral("20000")});
    }

    // The password decides whether a file opens, letter case included: the file is made with
    // "secret", and "Secret" must be refused and leave the connection closed.
    void keyIsRequiredAndChecked() {
        const QString p = file("k.db");
        {
            Connection cn;
            cn.create(p, Key::fromPassword(QStringLiteral("secret")));
            cn.execute(QStringLiteral("CREATE TABLE A (X INTEGER)"));
            cn.execute(QStringLiteral("INSERT INTO A VALUES (?)"), {7});
            QVERIFY(!cn.scalar(QStringLiteral("PRAGMA cipher_version")).toString().isEmpty());
        }
        // Looks at the raw bytes: an unencrypted database begins with the words "SQLite format 3",
        // while an encrypted one shows nothing readable in their place.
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

    // The key every stored file was made with, whichever memory the
    // derivation runs on (the figures are the stored derivation's own).
    void fileKeyIsTheStoredOne_data() {
        // Each key is written as 64 hexadecimal digits, 32 bytes. A change in the derivation shows
        // here as another key, and the files made with the earlier key would no longer open under
        // their passwords.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("installation")
            << QStringLiteral("qv5871mkp")
            << QByteArray("51683fd706fc0e94e3031a6a4c89e08ae96fead0b4c1392b48d12f7cc8814d99");
        QTest::newRow("empty") << QString()
                               << QByteArray(
                                      "3261f54bef62d03e0e30d24d2d27f7f53a22d7d55c583281623998b531883c5c");
        QTest::newRow("unicode") << QString::fromUtf8("P\u00e4ssw\u00f6rd \u090b 7")
                                 << QByteArray(
                                        "33294b2eb5b48a37eedc007dd86b823ee0b673fb36fc4c898f1349634537f750");
        QTest::newRow("long")
            << QStringLiteral("a-password-of-some-length-0123456789-0123456789-0123456789-0123456789")
            << QByteArray("f9d86273582630a4e22f295576658069c799c65854df7686cc6a45dc9b4be6ce");
    }
    void fileKeyIsTheStoredOne() {
        QFETCH(QString, password);
        QFETCH(QByteArray, key);
        // Each library forced, then the program's own choice: libargon2 on
        // large pages where the machine offers them, else libsodium; each
        // falls back on the other. libargon2 works on memory mapped for it,
        // which is all zeros when it is given back.
        int given = 0;
        // Collected and compared at the end instead of checked on the spot: QVERIFY inside the
        // callback would return from the callback only. The sizes kept here then appear in the
        // message of the failing comparison.
        QList<size_t> notWiped;
        // Called with each libargon2 work area as it is given back, and therefore still able to
        // look into it. An area counts as wrong if it is smaller than 8 MiB (8 << 20 is 8388608
        // bytes) or holds any byte other than zero.
        db::watchKeyWorkArea([&](const unsigned char* area, size_t bytes) {
            ++given;
            if (bytes < (size_t(8) << 20) ||
                !std::all_of(area, area + bytes, [](unsigned char b) { return b == 0; }))
                notWiped << bytes;
        });
        // The watcher refers to variables of this function. It must be gone before they are, also
        // when a failed check returns early, or the next derivation would write into a frame that
        // no longer exists.
        const auto unwatch = qScopeGuard([] { db::watchKeyWorkArea({}); });
        // Each row forces one state of the machine and of the libraries and says which library
        // must have done the work. For "three of four granted" the default tries the large pages,
        // is given 3 of 4, leaves libargon2 and ends with libsodium, so `areas` is 0; if libsodium
        // fails as well, libargon2 does the work and `areas` is 1.
        const struct {
            const char* library;
            db::KeyMemory memory;
            int largePages; // offered by the machine
            int granted;    // of the work area's four 2 MiB, how many came on them
            bool sodiumFails, largePageFails;
            int areas; // libargon2 work areas given back
        } paths[] = {{"libargon2", db::KeyMemory::LargePages, 1, 4, false, false, 1},
                     {"libargon2 on small pages", db::KeyMemory::LargePages, 1, 0, false, false, 1},
                     {"libsodium", db::KeyMemory::SmallPages, 1, 4, false, false, 0},
                     {"default with large pages: libargon2", db::KeyMemory::Any, 1, 4, false, false, 1},
                     {"default with large pages, libsodium failing: libargon2", db::KeyMemory::Any, 1, 4,
                      true, false, 1},
                     {"default with large pages, libargon2 failing: libsodium", db::KeyMemory::Any, 1, 4,
                      false, true, 0},
                     {"default with large pages offered, none granted: libsodium", db::KeyMemory::Any, 1, 0,
                      false, false, 0},
                     {"default with large pages offered, three of four granted: libsodium",
                      db::KeyMemory::Any, 1, 3, false, false, 0},
                     {"default with large pages offered, none granted, libsodium failing: libargon2",
                      db::KeyMemory::Any, 1, 0, true, false, 1},
                     {"default without large pages: libsodium", db::KeyMemory::Any, 0, 0, false, false, 0},
                     {"default without large pages, libsodium failing: libargon2", db::KeyMemory::Any, 0, 0,
                      true, false, 1},
                     {"default without large pages, libargon2 failing: libsodium", db::KeyMemory::Any, 0, 0,
                      false, true, 0}};
        testsupport::DbSwitches& switches = testsupport::dbSwitches();
        // Set before the first switch is touched, so that a check failing halfway through the
        // table does not leave a library marked as failing for the slots that follow.
        const auto back = qScopeGuard([&switches] { switches.resetKeySwitches(); });
        for (const auto& path : paths) {
            given = 0;
            switches.offerLargePages(path.largePages);
            switches.grantLargePages(path.granted);
            switches.failSodiumKey(path.sodiumFails);
            switches.failLargePageKey(path.largePageFails);
            // Empties what earlier derivations left, so that the answers read after the next call
            // belong to that call alone.
            switches.takeKernelAnswers();
            // The key is the same whichever way is taken, so it cannot tell which library ran; the
            // count of work areas given back, checked next, does that.
            QCOMPARE(db::deriveFileKey(password.toUtf8(), path.memory).toHex(), key);
            QVERIFY2(given == path.areas, path.library);
            // The kernel's own check ran for each 2 MiB touched until one was
            // refused (a page just touched is in memory); only its answer was replaced.
            const QList<qint64> answers = switches.takeKernelAnswers();
            // The kernel is asked only by the default way, with large pages offered and libargon2
            // not made to fail. A forced library takes its memory as it comes.
            const bool checked =
                path.memory == db::KeyMemory::Any && path.largePages == 1 && !path.largePageFails;
            // The checking stops at the first refusal: with 0 granted there is 1 answer, with 3
            // granted there are 4, and with 4 granted there are also 4, because no fifth part
            // exists; hence the qMin.
            QVERIFY2(answers.size() == (checked ? qMin(path.granted + 1, 4) : 0), path.library);
            QVERIFY2(std::all_of(answers.begin(), answers.end(), [](qint64 b) { return b >= 4096; }),
                     path.library);
        }
        switches.failLargePageKey(false);
        // An empty result is how a derivation reports failure. Libsodium forced does not turn to
        // libargon2, although that one works here; the default gives up only when both fail.
        switches.failSodiumKey(true);
        QVERIFY(db::deriveFileKey(password.toUtf8(), db::KeyMemory::SmallPages).isEmpty());
        switches.failLargePageKey(true);
        QVERIFY(db::deriveFileKey(password.toUtf8(), db::KeyMemory::Any).isEmpty());
        QVERIFY(db::deriveFileKey(password.toUtf8(), db::KeyMemory::LargePages).isEmpty());
        switches.failSodiumKey(false);
        switches.failLargePageKey(false);
        QCOMPARE(notWiped, QList<size_t>());
        // Ties the derivation to what connections use: the literal of a Key is x'...' around the
        // same hexadecimal digits.
        QCOMPARE(Key::fromPassword(password).literal(), "x'" + key + "'");
    }

    // The default derivation tries large pages where the kernel's setting
    // offers them, "always" or only on request ("madvise"), and keeps
    // libargon2 only on a work area that came on them.
    void largePagesOfferedBySetting_data() {
        // The kernel lists all its choices and puts the active one in brackets, so the place of
        // the brackets decides and not which words occur: the first three texts hold the same
        // three words. An empty text, as when there is no setting to read, means not offered.
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("offered");
        QTest::newRow("on request") << QByteArray("always [madvise] never\n") << true;
        QTest::newRow("always") << QByteArray("[always] madvise never\n") << true;
        QTest::newRow("never") << QByteArray("always madvise [never]\n") << false;
        QTest::newRow("no setting") << QByteArray() << false;
    }
    void largePagesOfferedBySetting() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, offered);
        QCOMPARE(db::largePagesOffered(setting), offered);
    }

    // On this machine, with large pages offered: libargon2's work area is
    // always advised for them (in "madvise" mode nothing else brings them);
    // where the kernel grants them (as libargon2 forced finds its work
    // area), the default runs libargon2 on them, and only there; with large
    // pages refused to the process (as a service manager may set), it never
    // runs libargon2.
    void largePagesTriedOnlyWhereGranted() {
        const QByteArray password("qv5871mkp");
        const QByteArray stored("51683fd706fc0e94e3031a6a4c89e08ae96fead0b4c1392b48d12f7cc8814d99");
        // Filled by the watcher with one entry for each area, so its length tells how often
        // libargon2 ran and its values on which pages. The runs below are told apart by emptying
        // the list between them.
        QList<bool> onLargePages; // of each libargon2 work area given back, as the kernel tells
        int unadvised = 0;
        db::watchKeyWorkArea([&](const unsigned char* area, size_t bytes) {
            // The kernel is asked while the area is still mapped. The area counts as being on
            // large pages only if the large part of its mapping is at least as big as the area
            // itself; a part of it on small pages makes it false.
            const MappedPages pages = pagesAt(reinterpret_cast<quintptr>(area));
            onLargePages << (pages.large >= qint64(bytes));
            if (!pages.advised) ++unadvised;
        });
        // Three things that outlast this slot are undone here, the last being the refusal of large
        // pages, which holds for the whole process and would otherwise change what the later slots
        // run on.
        const auto back = qScopeGuard([] {
            db::watchKeyWorkArea({});
            testsupport::dbSwitches().resetKeySwitches();
            prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
        });
        testsupport::dbSwitches().offerLargePages(1);
        QCOMPARE(db::deriveFileKey(password, db::KeyMemory::LargePages).toHex(), stored);
        QCOMPARE(onLargePages.size(), 1);
        // The forced run finds out what this machine grants. takeFirst also empties the list, so
        // that what stands in it after the next call comes from the default alone.
        const bool granted = onLargePages.takeFirst();
        QCOMPARE(db::deriveFileKey(password).toHex(), stored);
        // Where large pages were granted, the default must have used libargon2 once, on them.
        // Where they were not, a second try may still get them or not, so both an empty list and a
        // true are accepted; an area on small pages is not.
        if (granted)
            QCOMPARE(onLargePages, QList<bool>{true});
        else
            QVERIFY(!onLargePages.contains(false));

        // From here on the kernel gives this process no large pages, whatever its setting offers.
        // Libargon2 forced still has to find the stored key, on small pages, while the default has
        // to leave it out, which shows as an empty list.
        QCOMPARE(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
        onLargePages.clear();
        QCOMPARE(db::deriveFileKey(password, db::KeyMemory::LargePages).toHex(), stored);
        QCOMPARE(onLargePages, QList<bool>{false});
        onLargePages.clear();
        QCOMPARE(db::deriveFileKey(password).toHex(), stored);
        QCOMPARE(onLargePages, QList<bool>());
        QCOMPARE(unadvised, 0);
    }

    void missingOrForeignFileIsAnError() {
        // The missing file must not come into being through the attempt: SQLite creates a file on
        // a plain open, which would turn a mistyped path into an empty database. The other file
        // has the length of whole pages, so it is its content that is refused and not its size.
        Connection cn;
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 cn.open(file("nothere.db"), Key::fromPassword(QStringLiteral("pw"))));
        QVERIFY(!QFile::exists(file("nothere.db")));
        QFile junk(file("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'z'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(DbError, cn.open(file("junk.db"), Key::fromPassword(QStringLiteral("pw"))));
    }

    // What stands where a database file is expected is named for what it is;
    // opening, reading only and attaching say the same.
    void notAFileIsNamed_data() {
        // `kind` tells the slot what to put at the path; `said` is the end the message must have.
        // For the two links the message goes on to what the link points to.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << "missing" << QStringLiteral("does not exist.");
        QTest::newRow("folder") << "folder"
                                << QStringLiteral("cannot be opened: it is a folder, not a file.");
        QTest::newRow("named pipe") << "fifo"
                                    << QStringLiteral(
                                           "cannot be opened: it is a named pipe (FIFO), not a file.");
        QTest::newRow("dangling link") << "dangling" << QStringLiteral("gone.db, which does not exist.");
        QTest::newRow("link to a device")
            << "device" << QStringLiteral("it is a link to /dev/null, a device, not a file.");
    }
    void notAFileIsNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        // A folder of its own for each row, since the same name odd.db becomes a directory, a pipe
        // or a link in turn and would be in the way of the next.
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("odd.db"));
        if (kind == QLatin1String("folder")) QVERIFY(QDir().mkdir(p));
        // Opening a named pipe for reading waits until somebody writes to it, so this row also
        // shows that the kind is looked at before such an open is tried; otherwise the test would
        // hang here.
        if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
        // The target gone.db is not made at all, which is what leaves the link dangling.
        if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.db")), p));
        if (kind == QLatin1String("device")) QVERIFY(QFile::link(QStringLiteral("/dev/null"), p));
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        Connection host = scratch("host.db", "CREATE TABLE A (X INTEGER);");
        // The three ways to reach a file, brought to one shape so that the loop can expect the
        // same words of each. Attaching needs a connection that is already open, so the third
        // ignores its argument and uses `host`.
        const std::function<void(Connection&)> opens[] = {
            [&](Connection& cn) { cn.open(p, key); },
            [&](Connection& cn) { cn.openReadOnly(p, key); },
            [&](Connection&) { host.attach(p, QStringLiteral("odd"), key); },
        };
        for (const auto& open : opens) {
            Connection cn;
            try {
                open(cn);
                QFAIL("opened");
            } catch (const DbError& e) {
                // The end of the message says what was found, and the path that was asked for must
                // appear as well, so that a link is named along with its target.
                QVERIFY2(e.description().endsWith(said), qPrintable(e.description()));
                QVERIFY2(e.description().contains(p), qPrintable(e.description()));
            }
        }
    }

    void textIsStoredVerbatimAndNullsRoundTrip() {
        Connection cn;
        cn.create(file("t.db"), Key::fromPassword(QStringLiteral("pw")));
        cn.execute(QStringLiteral("CREATE TABLE x (Id INTEGER, Name TEXT, Amt REAL)"));
        // Holds both kinds of quotes and a complete statement. It goes in as a bound value, so it
        // must come back letter by letter, and the table it names must still be there for the
        // reads below.
        const QString nasty = QStringLiteral("O'Brien's \"shop\" '); drop table x; --");
        // A QVariant without a value is stored as NULL and read back as null, not as 0 or an empty
        // text.
        cn.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?)"), {1, nasty, QVariant()});
        cn.execute(QStringLiteral("INSERT INTO x VALUES (?, ?, ?)"),
                   {2, QStringLiteral("Rs. \u20b9 5"), 12.5});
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
        // Past the last row a read of a field is an error and does not give a null, whereas scalar
        // on a query without rows, checked next, gives a null and no error.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        QVERIFY(cn.scalar(QStringLiteral("SELECT Name FROM x WHERE Id = 99")).isNull());
    }

    void failingStatementRollsBackTransaction() {
        Connection cn;
        cn.create(file("tx.db"), Key::fromPassword(QStringLiteral("pw")));
        cn.execute(QStringLiteral("CREATE TABLE h (Id INTEGER PRIMARY KEY)"));
        cn.execute(QStringLiteral("CREATE TABLE d (Id INTEGER PRIMARY KEY, HId INTEGER NOT NULL)"));
        // The first two inserts succeed and the third breaks NOT NULL. The exception leaves the
        // block before commit is reached, and the destructor of the Transaction undoes the two
        // good rows along with it, before the catch block runs.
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
        // Both counts must be 0: a rollback of the failing statement alone would leave one row in
        // each table.
        QVERIFY(!cn.inTransaction());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM h")).toInt(), 0);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM d")).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, cn.query(QStringLiteral("SELECT * FROM nosuchtable")));
        // One placeholder and no values: a wrong number of values is refused instead of storing
        // NULL for what is missing.
        QVERIFY_THROWS_EXCEPTION(DbError, cn.execute(QStringLiteral("INSERT INTO h VALUES (?)"), {}));
    }

    // A call refused because another connection kept the file locked says how
    // long it waited; any other error does not.
    void busyErrorSaysHowLongItWaited_data() {
        // `held` says what the other connection is doing when the call comes, `call` which
        // function is then tried, and `busy` whether the error must be one of waiting. The row
        // with "none" is the control, where nothing is locked and the fault lies in the statement.
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("busy");
        QTest::newRow("begin while another writes") << "write"
                                                    << "begin" << true;
        QTest::newRow("write outside a transaction") << "write"
                                                     << "insert" << true;
        QTest::newRow("prepared write") << "write"
                                        << "statement" << true;
        QTest::newRow("read while another commits") << "exclusive"
                                                    << "read" << true;
        QTest::newRow("commit while another reads") << "read"
                                                    << "commit" << true;
        QTest::newRow("no such table") << "none"
                                       << "missing" << false;
    }
    void busyErrorSaysHowLongItWaited() {
        QFETCH(QString, held);
        QFETCH(QString, call);
        QFETCH(bool, busy);
        const QString p = file("busy.db");
        QFile::remove(p);
        Connection cn;
        cn.create(p, Key::fromPassword(QStringLiteral("pw")));
        cn.execute(QStringLiteral("CREATE TABLE T (Id INTEGER, Who INTEGER)"));
        cn.execute(QStringLiteral("INSERT INTO T VALUES (1, 1)"));
        Connection other;
        other.open(p, Key::fromPassword(QStringLiteral("pw")));
        db::Recordset reading;
        if (held == QLatin1String("write")) {
            // A begun transaction with a row in it holds the write lock until the rollback at the
            // end, so any other writer must wait.
            other.begin();
            other.execute(QStringLiteral("INSERT INTO T VALUES (2, 2)"));
        } else if (held == QLatin1String("exclusive")) {
            // An ordinary write would still let others read, so the row that expects a refused
            // read needs the exclusive lock.
            other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (held == QLatin1String("read")) {
            // The recordset is kept standing on a row, which holds the read lock. The connection
            // under test may still begin and insert, but its commit must wait until no one reads,
            // so the refusal arises there and not earlier.
            reading = other.query(QStringLiteral("SELECT Id FROM T"));
            QVERIFY(!reading.eof());
            cn.begin();
            cn.execute(QStringLiteral("INSERT INTO T VALUES (3, 3)"));
        }
        constexpr int kWaitMs = 300;
        cn.scalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(kWaitMs));
        try {
            if (call == QLatin1String("begin")) {
                // This fails although nothing has been written yet, which shows that begin takes
                // the write lock at once. Were it taken at the first write, the refusal would come
                // in the middle of a save.
                cn.begin();
            } else if (call == QLatin1String("insert")) {
                cn.execute(QStringLiteral("INSERT INTO T VALUES (4, 4)"));
            } else if (call == QLatin1String("statement")) {
                db::Statement st(cn, QStringLiteral("INSERT INTO T VALUES (?, 4)"));
                st.bind(1, qint64(4));
                st.run();
            } else if (call == QLatin1String("read")) {
                cn.query(QStringLiteral("SELECT Id FROM T"));
            } else if (call == QLatin1String("commit")) {
                cn.commit();
            } else {
                cn.query(QStringLiteral("SELECT * FROM Nowhere"));
            }
            QFAIL("the call should have failed");
        } catch (const DbError& e) {
            // The low byte of an extended SQLite code is its basic code: 5 is busy and 6 is
            // locked. 517, for example, is 2 * 256 + 5 and counts as busy.
            QCOMPARE((e.number() & 0xff) == 5 || (e.number() & 0xff) == 6, busy);
            const qint64 waited = db::BusyWaitMs(e);
            if (busy) {
                // The 50 ms allow for clocks and sleeps that are not exact; the upper bound only
                // catches a figure that cannot be a wait in milliseconds. An error of another kind
                // gives -1, so 0 stays free for a wait that was too short to measure.
                QVERIFY2(waited >= kWaitMs - 50, qPrintable(QString::number(waited)));
                QVERIFY2(waited < 60000, qPrintable(QString::number(waited)));
            } else {
                QCOMPARE(waited, qint64(-1));
            }
        }
        // The read is given up first, since it holds a lock and a statement of `other`. The
        // rollbacks run for each row, also where no transaction was begun, and must pass there
        // too.
        reading = db::Recordset();
        cn.rollback();
        other.rollback();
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
        // The second file becomes the schema m, so one statement joins l of the one file with p of
        // the other. After the detach the same file is tried with a wrong password, which the
        // attach itself must refuse and not a later read.
        cn.attach(file("other.db"), QStringLiteral("m"), k);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Name FROM l JOIN m.p ON p.Id = l.PId")).toString(),
                 QStringLiteral("Bolt"));
        cn.detach(QStringLiteral("m"));
        QVERIFY_THROWS_EXCEPTION(DbError, cn.attach(file("other.db"), QStringLiteral("w"),
                                                    Key::fromPassword(QStringLiteral("wrong"))));
    }

    // A file made with larger pages is read back by this process's opens and
    // attaches, which take its page size and reader's cache from the layout;
    // an attach of it leaves the next file's default page size as it was.
    void fileOfItsOwnLayoutOpensAndAttaches() {
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        const QString big = file("layout-big.db");
        {
            Connection cn;
            // A page size of 4096 bytes and a reader's cache of 8192 KiB. SQLite gives a cache
            // counted in KiB as a negative number, so readers show -8192, while -2000 is the
            // library's own default.
            cn.create(big, key, db::FileLayout{4096, 8192});
            QCOMPARE(cn.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -2000); // the maker's own
            cn.execute(QStringLiteral("CREATE TABLE A (X INTEGER)"));
            cn.execute(QStringLiteral("INSERT INTO A VALUES (?)"), {41});
        }
        QCOMPARE(QFileInfo(big).size() % 4096, 0);
        Connection reader;
        // No layout is passed here: it is looked up for this path, from what the making of the
        // file left in this process.
        reader.open(big, key);
        QCOMPARE(reader.scalar(QStringLiteral("SELECT X FROM A")).toInt(), 41);
        QCOMPARE(reader.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096);
        QCOMPARE(reader.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -8192);

        Connection other =
            scratch("layout-plain.db", "CREATE TABLE B (Y INTEGER); INSERT INTO B VALUES (5);");
        other.attach(big, QStringLiteral("f1"), key);
        QCOMPARE(other.scalar(QStringLiteral("SELECT X FROM f1.A")).toInt(), 41);
        // The cache belongs to each attached file by itself: f1 gets the one of its layout, and
        // the main file keeps the default, which the next line checks.
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA f1.cache_size")).toInt(), -8192);
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA main.cache_size")).toInt(), -2000);
        // A file of the default layout made and attached after it.
        {
            Connection plain =
                scratch("layout-after.db", "CREATE TABLE C (Z INTEGER); INSERT INTO C VALUES (9);");
            QCOMPARE(plain.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 1024);
        }
        // Attached to a connection that already holds a file with other pages, so sizes of 1024
        // and 4096 stand side by side and each must be taken from its own file.
        other.attach(file("layout-after.db"), QStringLiteral("f2"), key);
        QCOMPARE(other.scalar(QStringLiteral("SELECT Z FROM f2.C")).toInt(), 9);
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA f2.page_size")).toInt(), 1024);

        // Without its layout the file is not readable: the layout is what opened it.
        db::forgetLayout(big);
        Connection stranger;
        QVERIFY_THROWS_EXCEPTION(DbError, stranger.open(big, key));
    }

    void nextKeyIsHighestPlusOne_data() {
        // In the table Whole the highest key is stored first, 41 and then 3, so the last row plus
        // one would give 4 and not 42. An empty table starts at 1, and 7.0 stored as REAL gives
        // the whole number 8.
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("next");
        QTest::newRow("empty table") << "Empty" << qint64(1);
        QTest::newRow("whole keys") << "Whole" << qint64(42);
        QTest::newRow("keys stored as REAL") << "Real" << qint64(8);
    }
    void nextKeyIsHighestPlusOne() {
        QFETCH(QString, table);
        QFETCH(qint64, next);
        Connection cn =
            scratch("next.db", "CREATE TABLE Empty (Id INTEGER);"
                               "CREATE TABLE Whole (Id INTEGER); INSERT INTO Whole VALUES (41), (3);"
                               "CREATE TABLE Real (Id REAL); INSERT INTO Real VALUES (7.0), (2.0);");
        QCOMPARE(db::nextKey(cn, table, QStringLiteral("Id")), next);
    }

    void nextKeyRefusesABadStoredKey() {
        // The column has no type, so SQLite keeps 'x12' as a text. Texts sort above all numbers,
        // so the highest value is the text and not 5; taken as a number it would be 0, and the
        // next key would be one that may already exist.
        Connection cn = scratch("badkey.db", "CREATE TABLE T (Id); INSERT INTO T VALUES (5), ('x12');");
        try {
            db::nextKey(cn, QStringLiteral("T"), QStringLiteral("Id"));
            QFAIL("a text key gave a number");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), db::kBadValue);
            QVERIFY2(e.description().contains(QStringLiteral("T.Id")), qPrintable(e.description()));
            QVERIFY(e.description().contains(QStringLiteral("x12")));
        }
        // The table name becomes part of the statement, so anything but a plain name has to be
        // refused before the statement is made.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db::nextKey(cn, QStringLiteral("T; DROP TABLE T"), QStringLiteral("Id")));
    }

    // One stored value per row: what each reader gives, or the error number.
    void readersTakeGoodValuesAndReportBadOnes_data() {
        // `stored` is pasted into the INSERT as it stands, so the way it is written chooses how
        // SQLite stores it. `expected` counts only where `error` is 0.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("stored");    // SQL literal
        QTest::addColumn<QVariant>("expected"); // QVariant() with an error
        QTest::addColumn<int>("error");
        const QVariant none;
        QTest::newRow("money null") << "money"
                                    << "NULL" << QVariant::fromValue(Currency()) << 0;
        // The raw number counts ten-thousandths: 2.675 is 26750 and 12.5 is 125000. A result of
        // 26749 would show that the binary fraction was cut off instead of rounded.
        QTest::newRow("money real") << "money"
                                    << "2.675" << QVariant::fromValue(Currency::fromRaw(26750)) << 0;
        QTest::newRow("money integer") << "money"
                                       << "-12" << QVariant::fromValue(Currency(-12)) << 0;
        QTest::newRow("money text") << "money"
                                    << "' 12.5 '" << QVariant::fromValue(Currency::fromRaw(125000)) << 0;
        QTest::newRow("money blank text") << "money"
                                          << "''" << QVariant::fromValue(Currency()) << 0;
        QTest::newRow("money beyond range") << "money"
                                            << "1e30" << none << db::kOutOfRange;
        // Twenty digits, beyond what 64 bits hold. It is a well-formed number all the same, so the
        // error must speak of the range and not of a bad value.
        QTest::newRow("money long text beyond range") << "money"
                                                      << "'99999999999999999999'" << none << db::kOutOfRange;
        QTest::newRow("money malformed text") << "money"
                                              << "'12kg'" << none << db::kBadValue;
        QTest::newRow("money blob") << "money"
                                    << "x'01'" << none << db::kBadValue;
        QTest::newRow("date") << "date"
                              << "'2024-05-17'" << QVariant(QDate(2024, 5, 17)) << 0;
        QTest::newRow("date with time") << "date"
                                        << "'2024-05-17 10:30:00'" << QVariant(QDate(2024, 5, 17)) << 0;
        // 29 February 2024 exists, while the same day in 2023, further down, does not: the date is
        // checked against the calendar and not only by its shape.
        QTest::newRow("date with T time") << "date"
                                          << "'2024-02-29T23:59'" << QVariant(QDate(2024, 2, 29)) << 0;
        QTest::newRow("date month 13") << "date"
                                       << "'2024-13-01'" << none << db::kBadValue;
        QTest::newRow("date single-digit month") << "date"
                                                 << "'2024-5-17'" << none << db::kBadValue;
        QTest::newRow("date null") << "date"
                                   << "NULL" << QVariant(QDate()) << 0;
        QTest::newRow("date day first") << "date"
                                        << "'17/05/2024'" << none << db::kBadValue;
        QTest::newRow("date impossible day") << "date"
                                             << "'2023-02-29'" << none << db::kBadValue;
        QTest::newRow("date trailing junk") << "date"
                                            << "'2024-05-17x'" << none << db::kBadValue;
        QTest::newRow("date number") << "date"
                                     << "45000" << none << db::kBadValue;
        QTest::newRow("id") << "id"
                            << "41" << QVariant(qint64(41)) << 0;
        QTest::newRow("id whole real") << "id"
                                       << "7.0" << QVariant(qint64(7)) << 0;
        QTest::newRow("id text") << "id"
                                 << "' 12 '" << QVariant(qint64(12)) << 0;
        // NULL is read as 0 for a key, without an error, as it is read as an amount of zero and as
        // an empty date by the other two readers.
        QTest::newRow("id null") << "id"
                                 << "NULL" << QVariant(qint64(0)) << 0;
        // 7.0 is taken as 7, but 7.5 is refused and not rounded, since a rounded key would point
        // to another row.
        QTest::newRow("id fraction") << "id"
                                     << "7.5" << none << db::kBadValue;
        // The largest number of 64 bits with a sign is 9223372036854775807, about 9.2e18, so 1e19
        // cannot be held and is an error of range.
        QTest::newRow("id beyond range") << "id"
                                         << "1e19" << none << db::kOutOfRange;
        QTest::newRow("id malformed") << "id"
                                      << "'A12'" << none << db::kBadValue;
    }
    void readersTakeGoodValuesAndReportBadOnes() {
        QFETCH(QString, reader);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        QFETCH(int, error);
        // Val has no type, so SQLite converts nothing on the way in: 7.0 stays a REAL, ' 12 ' a
        // text and x'01' a blob. A typed column could turn the value into another kind before the
        // reader sees it.
        Connection cn = scratch("values.db", "CREATE TABLE Stock (Val);");
        cn.execute(QStringLiteral("INSERT INTO Stock (Val) VALUES (%1)").arg(stored));
        db::Recordset rs = cn.query(QStringLiteral("SELECT Val FROM Stock"));
        try {
            QVariant got;
            // One reader is called by column name and the others by position, so both ways of
            // naming a column are tried, and both must lead to Stock.Val in the message.
            if (reader == QLatin1String("money"))
                got = QVariant::fromValue(db::readMoney(rs, QStringLiteral("Val")));
            else if (reader == QLatin1String("date"))
                got = db::readDate(rs, 0);
            else
                got = db::readId(rs, 0);
            // Reached when the reader gave a value; for a row that expects an error this is the
            // failure, and the message shows what was read.
            QVERIFY2(error == 0, qPrintable(QStringLiteral("no error, read %1").arg(got.toString())));
            QCOMPARE(got, expected);
        } catch (const DbError& e) {
            QVERIFY2(error != 0, qPrintable(e.description()));
            QCOMPARE(e.number(), error);
            // The message names the table and column the value came from.
            QVERIFY2(e.description().contains(QStringLiteral("Stock.Val")), qPrintable(e.description()));
        }
    }

    void nestedTransactionIsASavepoint() {
        // Trace: 1 is stored by the outer transaction, 2 goes with the inner one that is not
        // committed, 3 and 4 stay because their parts are committed, and so 1, 3 and 4 remain
        // after the outer commit.
        Connection cn = scratch("nest.db", "CREATE TABLE T (Id INTEGER UNIQUE);");
        {
            db::Transaction outer(cn);
            QVERIFY(!outer.isNested());
            cn.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
            {
                db::Transaction inner(cn);
                QVERIFY(inner.isNested());
                cn.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
                // not committed: only its own row goes
            }
            {
                db::Transaction inner(cn);
                cn.execute(QStringLiteral("INSERT INTO T VALUES (3)"));
                {
                    db::Transaction innermost(cn);
                    cn.execute(QStringLiteral("INSERT INTO T VALUES (4)"));
                    innermost.commit();
                }
                inner.commit();
            }
            // The commits of inner parts must not end the transaction itself; it is still open
            // here, and only the outer commit closes it.
            QVERIFY(cn.inTransaction());
            outer.commit();
        }
        QVERIFY(!cn.inTransaction());
        QCOMPARE(ids(cn), QList<int>({1, 3, 4}));

        // A committed inner part still goes when the outer one rolls back.
        {
            db::Transaction outer(cn);
            cn.execute(QStringLiteral("INSERT INTO T VALUES (5)"));
            // Declared after `outer` and so destroyed before it. Its commit only joins row 6 to
            // the outer transaction, which then ends without a commit and takes both 5 and 6 with
            // it.
            db::Transaction inner(cn);
            cn.execute(QStringLiteral("INSERT INTO T VALUES (6)"));
            inner.commit();
        }
        QCOMPARE(ids(cn), QList<int>({1, 3, 4}));
    }

    void statementsAreReused() {
        Connection cn = scratch("cache.db", "CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT);");
        // Making the scratch file may already have left statements in the cache, so the growth is
        // measured and not the absolute count. Fifty runs of one text must add one statement.
        const int before = cn.cachedStatements();
        const QString insert = QStringLiteral("INSERT INTO T (Id, Name) VALUES (?, ?)");
        for (int i = 1; i <= 50; ++i)
            cn.execute(insert, {i, QStringLiteral("n%1").arg(i)});
        QCOMPARE(cn.cachedStatements(), before + 1);
        // Bindings do not leak from one use to the next.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT Name FROM T WHERE Id = ?"), {7}).toString(),
                 QStringLiteral("n7"));
        // Comparing with NULL finds no row. Had the 7 from the call before stayed bound, "n7"
        // would come back here.
        QVERIFY(cn.scalar(QStringLiteral("SELECT Name FROM T WHERE Id = ?"), {QVariant()}).isNull());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 50);
        // A cached statement follows a change of the table.
        const QString all = QStringLiteral("SELECT * FROM T WHERE Id = 1");
        // The recordset is a temporary and gives its statement back at the end of the line, so the
        // same cached statement, prepared when T had two columns, is the one used again after the
        // ALTER. It must then show three.
        QCOMPARE(cn.query(all).fieldCount(), 2);
        cn.execute(QStringLiteral("ALTER TABLE T ADD COLUMN Extra TEXT DEFAULT 'e'"));
        db::Recordset rs = cn.query(all);
        QCOMPARE(rs.fieldCount(), 3);
        QCOMPARE(rs.value(QStringLiteral("Extra")).toString(), QStringLiteral("e"));
        // Lets go of the statement before the close, so that the cache can be counted as empty
        // afterwards.
        rs = db::Recordset();
        cn.close();
        QCOMPARE(cn.cachedStatements(), 0);
    }

    void cachedStatementWorksAfterAnError() {
        // Each failure is followed by a good run of the same text, because the cached statement is
        // shared: one left unfinished or with old values bound by the failure would spoil the next
        // use. execute returns the number of rows changed, hence the 1.
        Connection cn = scratch("err.db", "CREATE TABLE T (Id INTEGER PRIMARY KEY);");
        const QString insert = QStringLiteral("INSERT INTO T (Id) VALUES (?)");
        cn.execute(insert, {1});
        QVERIFY_THROWS_EXCEPTION(DbError, cn.execute(insert, {1})); // duplicate key
        QCOMPARE(cn.execute(insert, {2}), 1);
        QVERIFY_THROWS_EXCEPTION(DbError, cn.execute(insert, {1, 2})); // wrong parameter count
        QCOMPARE(cn.execute(insert, {3}), 1);
        // A failed statement inside a transaction leaves the guard able to roll back.
        {
            // Row 4 is stored, then refused as a duplicate; the refusal is caught inside the
            // block, so the Transaction ends without a commit in the ordinary way, and 4 is gone
            // from the list below.
            db::Transaction t(cn);
            cn.execute(insert, {4});
            QVERIFY_THROWS_EXCEPTION(DbError, cn.execute(insert, {4}));
        }
        QCOMPARE(ids(cn), QList<int>({1, 2, 3}));
    }

    void preparedStatementRunsWithFreshValues() {
        Connection cn =
            scratch("stmt.db", "CREATE TABLE T (Id INTEGER PRIMARY KEY, Amt REAL, Name TEXT, D TEXT);");
        {
            // In a block of its own, so that the prepared statement is gone before the table is
            // read. Placeholders count from 1, unlike the columns of a recordset, which count from
            // 0.
            db::Statement s(cn, QStringLiteral("INSERT INTO T (Id, Amt, Name, D) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= 3; ++i) {
                s.bind(1, i);
                s.bind(2, 2.5 * double(i));
                // The apostrophe shows that the text is bound and not pasted into the statement;
                // it comes back as n'3.
                s.bind(3, QStringLiteral("n'%1").arg(i));
                if (i == 2)
                    s.bindNull(4);
                else
                    s.bind(4, QVariant(QDate(2026, 4, int(i))));
                s.run();
            }
            // A refused run is a DbError, and the statement runs again afterwards.
            s.bind(1, qint64(3));
            // Id 3 exists by now, so the run breaks the primary key. The same statement must then
            // take 4 without being prepared anew.
            QVERIFY_THROWS_EXCEPTION(DbError, s.run());
            s.bind(1, qint64(4));
            s.run();
        }
        QCOMPARE(ids(cn), QList<int>({1, 2, 3, 4}));
        db::Recordset rs = cn.query(QStringLiteral("SELECT Amt, Name, D FROM T WHERE Id = 3"));
        QCOMPARE(rs.value(0).toDouble(), 7.5);
        QCOMPARE(rs.value(1).toString(), QStringLiteral("n'3"));
        // A date is stored as text with the year first and two digits for month and day, which is
        // also the form readDate accepts.
        QCOMPARE(rs.value(2).toString(), QStringLiteral("2026-04-03"));
        QVERIFY(cn.scalar(QStringLiteral("SELECT D FROM T WHERE Id = 2")).isNull());
    }

    void sameQueryOpenTwiceIteratesIndependently() {
        Connection cn =
            scratch("twice.db", "CREATE TABLE T (Id INTEGER); INSERT INTO T VALUES (1), (2), (3);");
        // Both loops use this very text at the same time. A cache that handed the same statement
        // to both would let the inner query rewind the outer one, so a second statement is needed
        // while the first is in use.
        const QString sql = QStringLiteral("SELECT Id FROM T WHERE Id >= ? ORDER BY Id");
        QList<QPair<int, int>> pairs;
        for (db::Recordset a = cn.query(sql, {1}); !a.eof(); a.next())
            for (db::Recordset b = cn.query(sql, {a.value(0).toInt()}); !b.eof(); b.next())
                pairs.append({a.value(0).toInt(), b.value(0).toInt()});
        // For a = 1 the inner loop gives 1, 2, 3, for a = 2 it gives 2, 3, and for a = 3 only 3:
        // six pairs, in this order only if neither loop moves the other.
        const QList<QPair<int, int>> expected{{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
        QCOMPARE(pairs, expected);
        // Both statements went back to the cache and serve again.
        QCOMPARE(cn.scalar(sql, {2}).toInt(), 2);

        // A recordset that outlives its connection's close stays safe to drop.
        db::Recordset open = cn.query(sql, {1});
        // The recordset still holds a statement when its connection closes. Asking eof and
        // dropping the recordset afterwards must both work without the connection.
        cn.close();
        QVERIFY(!open.eof());
        open = db::Recordset();
    }

    // Whole rows read on another thread than the one that opened the
    // connection, as a report's rows are: row by row, or copied out as stored
    // and made into values on a third thread.
    void wholeRowReadsAsEachFieldDoes_data() {
        QTest::addColumn<bool>("copiedOut");
        QTest::newRow("row by row") << false;
        QTest::newRow("copied out, made later") << true;
    }
    void wholeRowReadsAsEachFieldDoes() {
        QFETCH(bool, copiedOut);
        const QString p = file("rows.db");
        QFile::remove(p);
        {
            Connection make;
            make.create(p, Key::fromPassword(QStringLiteral("pw")));
            make.executeScript(QStringLiteral(
                "CREATE TABLE T (Id INTEGER, Name TEXT, Amt REAL, Raw BLOB, Note TEXT);"
                "INSERT INTO T VALUES (1, 'Ganesh Traders', 12.5, x'00ff', NULL),"
                " (2, 'Ganesh Traders', NULL, NULL, 'गणेश'), (3, 'Ravi & Sons', -0.25, x'', '');"));
        }
        Connection cn;
        // OneThreadAtATime lets a thread other than the opener use the connection, provided that
        // no two use it at once; the join below keeps to that, as this thread leaves `cn` alone
        // until the reader has ended.
        cn.open(p, Key::fromPassword(QStringLiteral("pw")), Connection::Threads::OneThreadAtATime);
        const QString sql = QStringLiteral("SELECT * FROM T ORDER BY Id");
        QList<QVariantList> expected, got;
        for (db::Recordset rs = cn.query(sql); !rs.eof(); rs.next()) {
            QVariantList fields;
            for (int i = 0; i < rs.fieldCount(); ++i)
                fields << rs.value(i);
            expected << fields;
        }
        // Slots keep the previous row's values of other types: each must take the new one.
        std::vector<QVariant> rows[2] = {std::vector<QVariant>(5, QVariant(QStringLiteral("old"))),
                                         std::vector<QVariant>(5, QVariant(7.0))};
        // Tells whether the same name in two rows following each other shares one block of memory.
        // It is judged by comparing the addresses of the characters, because equal texts alone
        // would not show it.
        bool shared = false;
        // Copies out the row just read, because its slots are used again two rows later. The
        // sharing is looked at for n = 1, while rows[0] still holds the first row; n = 2
        // overwrites it.
        auto take = [&](int n) {
            const std::vector<QVariant>& row = rows[n % 2];
            got << QVariantList(row.begin(), row.end());
            if (n == 1)
                shared = static_cast<const QString*>(row[1].constData())->constData() ==
                         static_cast<const QString*>(rows[0][1].constData())->constData();
        };
        db::RawRows raw;
        std::thread reader([&] {
            int n = 0;
            for (db::Recordset rs = cn.query(sql); !rs.eof(); rs.next(), ++n) {
                if (copiedOut) {
                    // Only copies the row as it is stored; no QVariant is made on the thread that
                    // reads. That work is left to toValues below.
                    rs.appendTo(raw);
                    continue;
                }
                // The slots alternate: row 0 goes into rows[0], row 1 into rows[1] with rows[0] as
                // the row before, and row 2 into rows[0] again. The row before is what lets an
                // unchanged text be shared; the first row has none and gets a null pointer.
                rs.readRow(rows[n % 2], n > 0 ? &rows[(n + 1) % 2] : nullptr);
                take(n);
            }
        });
        reader.join();
        if (copiedOut) {
            QCOMPARE(raw.rows(), size_t(3));
            // A third thread makes the values after the reader has ended, which works only if the
            // copied rows hold all they need and ask nothing of the connection or its statement.
            std::thread maker([&] {
                for (size_t n = 0; n < raw.rows(); ++n) {
                    raw.toValues(n, rows[n % 2], n > 0 ? &rows[(n + 1) % 2] : nullptr);
                    take(int(n));
                }
            });
            maker.join();
        }
        QCOMPARE(got.size(), expected.size());
        for (qsizetype r = 0; r < got.size(); ++r)
            for (qsizetype c = 0; c < got[r].size(); ++c) {
                // The types are compared first, because QVariant finds a whole number and a REAL
                // of the same value equal; a field read with the wrong type would pass the second
                // check alone.
                QCOMPARE(got[r][c].typeId(), expected[r][c].typeId());
                QCOMPARE(got[r][c], expected[r][c]);
            }
        // An empty text and NULL must stay two things: Note is '' in the third row and NULL in the
        // first.
        QVERIFY(got[2][4].toString().isEmpty() && !got[2][4].isNull());
        QVERIFY(got[0][4].isNull());
        // The second row's party name is the first row's text, not a copy of it.
        QVERIFY(shared);
        // The connection is the caller's again once the reader is done.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 3);
    }

    void foldComparesNamesBeyondAscii() {
        Connection cn = scratch("fold.db", "CREATE TABLE N (Name TEXT);");
        cn.execute(QStringLiteral("INSERT INTO N VALUES (?)"), {QStringLiteral("Café Müller")});
        // The third spelling writes the accents as separate characters, e followed by U+0301, and
        // must still count as the same name, so folding has to bring both ways of writing to one
        // form as well as the letter case.
        const QStringList spellings{QStringLiteral("CAFÉ MÜLLER"), QStringLiteral("café müller"),
                                    QStringLiteral("Cafe\u0301 Mu\u0308ller")}; // decomposed accents
        for (const QString& s : spellings) {
            // The C++ function and the SQL function are held against each other: the text folded
            // here must equal the one folded inside the statement, because the program may bind
            // either.
            QCOMPARE(db::fold(s), db::fold(QStringLiteral("Café Müller")));
            QCOMPARE(
                cn.scalar(QStringLiteral("SELECT count(*) FROM N WHERE fold(Name) = fold(?)"), {s}).toInt(),
                1);
            QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM N WHERE fold(Name) = ?"), {db::fold(s)})
                         .toInt(),
                     1);
        }
        // The accents themselves are not dropped: the name without them is another name and finds
        // nothing. NULL, tried next, stays NULL and does not become an empty text.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM N WHERE fold(Name) = fold(?)"),
                           {QStringLiteral("Cafe Muller")})
                     .toInt(),
                 0);
        QVERIFY(cn.scalar(QStringLiteral("SELECT fold(NULL)")).isNull());
    }

    // A file with a sound table Small and a table Big, one page of whose
    // rows is overwritten; and beside.db, sound, whose table Other holds 7.
    QString damagedFile(const char* name) {
        // Though it stands among the slots, Qt Test does not run it as a case, since it takes an
        // argument and returns a value. An empty result means that the file could not be damaged,
        // which the callers check first.
        const QString p = file(name);
        QFile::remove(p);
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        {
            Connection cn;
            cn.create(p, key);
            cn.execute(QStringLiteral("CREATE TABLE Small (Id INTEGER)"));
            cn.execute(QStringLiteral("CREATE TABLE Big (Id INTEGER, Pad TEXT)"));
            db::Transaction t(cn);
            for (int i = 0; i < 400; ++i)
                cn.execute(QStringLiteral("INSERT INTO Big VALUES (?, ?)"),
                           {i, QString(200, QLatin1Char('x'))});
            t.commit();
        }
        {
            // Overwrite one page in the middle of the table's pages.
            QFile f(p);
            // The write starts at byte 8 * 4096 + 100 = 32868. With pages of 1024 bytes that is
            // 100 bytes into page 33, and the 1000 bytes reach 76 bytes into page 34. Small is
            // empty at this time, so these pages belong to Big. The size is checked first, so that
            // the bytes land inside the file and do not lengthen it.
            if (!f.open(QIODevice::ReadWrite) || f.size() <= 10 * 4096 || !f.seek(8 * 4096 + 100)) return {};
            f.write(QByteArray(1000, '\x5a'));
        }
        // Made once and then shared by the slots that attach it; they only read from it, so the 7
        // can be relied on.
        if (!QFile::exists(file("beside.db")))
            scratch("beside.db", "CREATE TABLE Other (N INTEGER); INSERT INTO Other VALUES (7);");
        return p;
    }

    // A damaged page is reported naming the file, and stops only what needs
    // it: in the same session, reads of other tables (of the file and of one
    // attached to it) and saves go through; the transaction that met it
    // keeps nothing.
    void damagedPageStopsOnlyWhatNeedsIt() {
        const QString p = damagedFile("damaged.db");
        QVERIFY(!p.isEmpty());
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        Connection cn;
        cn.open(p, key);
        cn.attach(file("beside.db"), QStringLiteral("b"), key);
        QVERIFY(!cn.isDamaged());
        // Pad has no index, so finding its highest value means reading each row of Big, and the
        // damaged part is met wherever it lies.
        const auto readBig = [&cn] { cn.scalar(QStringLiteral("SELECT max(Pad) FROM Big")); };
        // True only for the error number of a damaged file whose description and whose words for
        // the clerk both name the path. Neither may hold the words "can be saved", since the
        // transaction that met the damage keeps nothing.
        const auto damageNamed = [&p](const std::function<void()>& call) {
            try {
                call();
            } catch (const DbError& e) {
                const QString said = db::ClerkText(e, db::Undone::Save);
                return e.number() == db::kDamagedFile && e.description().contains(p) &&
                       said.contains(QDir::toNativeSeparators(p)) &&
                       !said.contains(QStringLiteral("can be saved"), Qt::CaseInsensitive) &&
                       !e.description().contains(QStringLiteral("can be saved"), Qt::CaseInsensitive);
            }
            return false;
        };
        // Two rounds show that getting over the damage works more than once on the same
        // connection. The count of Small equals the round because each round adds one row, 1 and
        // then 2.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(damageNamed(readBig));
            QVERIFY(cn.isDamaged());
            // The first call after the damage is what brings the connection back: isDamaged is
            // true before it and false after it. The attached file must still be there as well,
            // which the read of b.Other shows.
            QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), round);
            QVERIFY(!cn.isDamaged());
            QCOMPARE(cn.scalar(QStringLiteral("SELECT N FROM b.Other")).toInt(), 7);
            QVERIFY(damageNamed(readBig));
            db::Transaction t(cn);
            QCOMPARE(cn.execute(QStringLiteral("INSERT INTO Small VALUES (?)"), {round + 1}), 1);
            t.commit();
        }
        // In a save that meets the damaged page nothing is kept: its later
        // writes and its commit are refused, and its rollback undoes it.
        {
            // Here the damage is met inside a transaction, so the connection may not recover on
            // the next call: that would lose row 100 and then store 101 as if nothing had
            // happened. The refusals last until the Transaction is destroyed and rolls back.
            db::Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO Small VALUES (100)"));
            QVERIFY(damageNamed(readBig));
            QVERIFY(damageNamed([&cn] { cn.execute(QStringLiteral("INSERT INTO Small VALUES (101)")); }));
            QVERIFY(damageNamed(
                [&cn] { db::Statement st(cn, QStringLiteral("INSERT INTO Small VALUES (102)")); }));
            QVERIFY(damageNamed([&t] { t.commit(); }));
        }
        // Only the rows of the two rounds are left; 100, 101 and 102 are not among them.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT group_concat(Id) FROM Small")).toString(),
                 QStringLiteral("1,2"));
        QCOMPARE(cn.scalar(QStringLiteral("SELECT N FROM b.Other")).toInt(), 7);
        cn.close();
        // A new connection reads the same two rows, so they are in the file and not only in what
        // the first connection held.
        Connection again;
        again.open(p, key);
        QCOMPARE(again.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 2);
    }

    // A damaged page among those the open reads to check a file's indexes
    // (an index's first pages, its table's) stops only what needs it, as any
    // other: the file opens, its other tables read, and the read that needs
    // the page says the damage, naming the file.
    void damagedPageOfTheIndexCheckStopsOnlyWhatNeedsIt_data() {
        QTest::addColumn<QString>("object"); // whose root page is damaged
        QTest::newRow("the index's first page") << QStringLiteral("BigName");
        QTest::newRow("its table's first page") << QStringLiteral("Big");
    }
    void damagedPageOfTheIndexCheckStopsOnlyWhatNeedsIt() {
        QFETCH(QString, object);
        const QString p = file("damagedindex.db");
        QFile::remove(p);
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        qint64 root = 0, pageSize = 0;
        {
            Connection cn;
            cn.create(p, key);
            cn.execute(QStringLiteral("CREATE TABLE Small (Id INTEGER)"));
            cn.execute(QStringLiteral("CREATE TABLE Big (Id INTEGER, Name TEXT)"));
            cn.execute(QStringLiteral("CREATE INDEX BigName ON Big (Name)"));
            db::Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO Small VALUES (1)"));
            for (int i = 0; i < 400; ++i)
                cn.execute(QStringLiteral("INSERT INTO Big VALUES (?, ?)"),
                           {i, QStringLiteral("%1").arg(i, 200, 10, QLatin1Char('0'))});
            t.commit();
            // The root page of a table or index is listed in sqlite_master, counted from 1 as
            // spoilPage expects. It is read before the file is closed, together with the page
            // size, and the damage is done once the connection is gone.
            root = cn.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {object})
                       .toLongLong();
            pageSize = cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        // Page 1 holds the schema itself; damage there would stop the whole file, which is another
        // case than the one meant here.
        QVERIFY(root > 1 && pageSize > 0);
        QVERIFY(spoilPage(p, root, pageSize));
        Connection cn;
        cn.open(p, key);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 1);
        try {
            // Looks for one name through the index BigName and then fetches Id, which the index
            // does not hold, from the table. The read therefore needs the first pages of both, and
            // one statement serves both rows of the test.
            cn.scalar(QStringLiteral("SELECT Id FROM Big WHERE Name = ?"),
                      {QStringLiteral("%1").arg(7, 200, 10, QLatin1Char('0'))});
            QFAIL("the damaged page was read");
        } catch (const DbError& e) {
            QCOMPARE(e.number(), db::kDamagedFile);
            QVERIFY(e.description().contains(p));
        }
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 1);
        // Read-only as an import source, and attached, the same.
        Connection ro;
        ro.openReadOnly(p, key);
        QCOMPARE(ro.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 1);
        Connection other;
        // The slot runs twice, and the file of the first run would be in the way of the create.
        QFile::remove(file("damagedindexbeside.db"));
        other.create(file("damagedindexbeside.db"), key);
        other.attach(p, QStringLiteral("d"), key);
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM d.Small")).toInt(), 1);
        QFile::remove(file("damagedindexbeside.db"));
    }

    // Inside a save that met a damaged page every later call on the
    // connection is said as that damage, naming the file (the cipher library
    // answers them with an error of its own choosing), and a save's words say
    // that nothing was saved, whichever call met the page; the rollback keeps
    // nothing of it.
    void damageInASaveIsSaidOfEveryLaterCall_data() {
        QTest::addColumn<QString>("meets"); // the call that meets the damaged page
        QTest::addColumn<QString>("then");  // a later call in the same save, or none
        // The enum travels as an int, a type that a QTest column takes without being registered,
        // and is turned back into db::Undone where it is used.
        QTest::addColumn<int>("undone");
        QTest::addColumn<QString>("ends");
        const int read = int(db::Undone::Read), save = int(db::Undone::Save);
        const QString unread = QStringLiteral("a part of it could not be read; restore it from a backup.");
        const QString unsaved =
            QStringLiteral("a part of it could not be read, so nothing was saved; restore it from a backup.");
        // Shortens the rows below: the column types are QString, so the plain literals are
        // converted here once.
        const auto row = [](const char* name, const char* meets, const char* then, int undone,
                            const QString& ends) {
            QTest::newRow(name) << QString::fromLatin1(meets) << QString::fromLatin1(then) << undone << ends;
        };
        row("a read meets it, said of the save", "read", "", save, unsaved);
        row("a write meets it", "write", "", save, unsaved);
        row("then a read of a sound table", "read", "read", read, unread);
        row("then a write", "read", "write", save, unsaved);
        row("then a prepared statement", "read", "statement", save, unsaved);
        row("then the commit", "read", "commit", save, unsaved);
    }
    void damageInASaveIsSaidOfEveryLaterCall() {
        QFETCH(QString, meets);
        QFETCH(QString, then);
        QFETCH(int, undone);
        QFETCH(QString, ends);
        const QString p = damagedFile("damagedsave.db");
        QVERIFY(!p.isEmpty());
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        Connection cn;
        cn.open(p, key);
        cn.attach(file("beside.db"), QStringLiteral("b"), key);
        // None of these calls touches Big, and each would succeed on a sound connection. If one
        // fails, it is because of the damage met earlier in the same save.
        const QHash<QString, std::function<void()>> calls{
            {QStringLiteral("read"), [&cn] { cn.scalar(QStringLiteral("SELECT count(*) FROM Small")); }},
            {QStringLiteral("write"), [&cn] { cn.execute(QStringLiteral("INSERT INTO Small VALUES (2)")); }},
            {QStringLiteral("statement"),
             [&cn] { db::Statement(cn, QStringLiteral("INSERT INTO Small VALUES (3)")).run(); }},
        };
        const std::function<void()> readBig = [&cn] {
            cn.scalar(QStringLiteral("SELECT max(Pad) FROM Big"));
        };
        // The condition holds for all 400 rows, whose Ids run from 0 to 399, so the update has to
        // read through the damaged part and meets it while writing.
        const std::function<void()> updateBig = [&cn] {
            cn.execute(QStringLiteral("UPDATE Big SET Pad = 'y' WHERE Id >= 0"));
        };
        std::optional<DbError> failed;
        // Keeps the error of the latest failing call and reports whether one is held. It tells
        // that an error is there and not that this call made it, so `failed` has to be emptied
        // before the next use.
        const auto failure = [&failed](const std::function<void()>& call) {
            try {
                call();
            } catch (const DbError& e) {
                failed = e;
            }
            return failed.has_value();
        };
        {
            db::Transaction t(cn);
            cn.execute(QStringLiteral("INSERT INTO Small VALUES (1)"));
            QVERIFY(failure(meets == QLatin1String("write") ? updateBig : readBig));
            if (!then.isEmpty()) {
                // Without this the error of the first call would still be held, and a second call
                // that wrongly succeeded would count as refused.
                failed.reset();
                // Made here and not in the table of calls, because it needs the Transaction, which
                // lives only in this block.
                const std::function<void()> commit = [&t] { t.commit(); };
                QVERIFY(failure(then == QLatin1String("commit") ? commit : calls.value(then)));
            }
        }
        // Taken after the block, when the rollback is done. It speaks of the later call where
        // there was one, and otherwise of the call that met the page.
        const QString said = db::ClerkText(*failed, db::Undone(undone));
        QCOMPARE(failed->number(), db::kDamagedFile);
        QVERIFY2(said.startsWith(QStringLiteral("The database file ") + p), qPrintable(said));
        QVERIFY2(said.endsWith(ends), qPrintable(said));
        QVERIFY(!db::IsProgramFault(*failed));
        // Row 1 was stored before the damage was met and must be gone too, along with anything the
        // later calls tried to store.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM Small")).toInt(), 0);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT N FROM b.Other")).toInt(), 7);
    }

    // The connection opened again after a damaged page keeps the step limit
    // it had: a read that takes far more steps is stopped (without the limit
    // it would end within a second).
    void stepLimitHoldsAfterTheReopenForDamage() {
        const QString p = damagedFile("damagedlimit.db");
        QVERIFY(!p.isEmpty());
        Connection cn;
        cn.open(p, Key::fromPassword(QStringLiteral("pw")));
        // Enough for the 400 rows of Big, so the next read fails by the damage and not by the
        // limit; isDamaged tells the two apart.
        cn.limitSteps(200'000);
        QVERIFY_THROWS_EXCEPTION(DbError, cn.scalar(QStringLiteral("SELECT max(Pad) FROM Big")));
        QVERIFY(cn.isDamaged());
        QString refusal;
        try {
            // This is the first call after the damage, so it runs on the connection opened again.
            // It makes 500000 rows, more than the limit of 200000 steps even at one step for each.
            // Without the limit it would give a count, and `refusal` would stay empty.
            cn.scalar(QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                                     "WHERE n < 500000) SELECT count(*) FROM r"));
        } catch (const DbError& e) {
            refusal = e.description();
        }
        QVERIFY(!cn.isDamaged());
        QVERIFY2(refusal.contains(QStringLiteral("Reading %1 was stopped").arg(p)), qPrintable(refusal));
    }

    // A page read with a wrong key fails its check just as a damaged page does. The attach has to
    // tell the two apart: it is refused, but the connection must not take itself for damaged, and
    // its own file goes on taking writes.
    void wrongKeyOfAnAttachedFileIsNoDamage() {
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        {
            Connection other;
            other.create(file("otherkey.db"), Key::fromPassword(QStringLiteral("else")));
            other.execute(QStringLiteral("CREATE TABLE X (A)"));
        }
        Connection cn = scratch("main.db", "CREATE TABLE T (Id INTEGER);");
        QVERIFY_THROWS_EXCEPTION(DbError, cn.attach(file("otherkey.db"), QStringLiteral("o"), key));
        QVERIFY(!cn.isDamaged());
        QCOMPARE(cn.execute(QStringLiteral("INSERT INTO T VALUES (1)")), 1);
    }

    // A process that ends with a connection open and a read under way (the
    // program keeps its connections to its end) ends cleanly.
    void processEndsWithItsConnectionsOpen() {
        { Connection made = scratch("kept.db", "CREATE TABLE T (Id INTEGER); INSERT INTO T VALUES (1);"); }
        QProcess child;
        // Starts this same binary in the mode handled by runKeepOpen. The file was closed by the
        // block before, so the child is alone with it.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--keep-open"), file("kept.db")});
        QVERIFY(child.waitForFinished(120000));
        // A crash while the static objects are destroyed happens after main has returned and shows
        // only here, as an abnormal exit. Exit code 0 then says that the child really had a row
        // under way.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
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
        // Both are started before either is waited for, so that their transactions overlap; run
        // one after the other they would prove nothing about locking.
        a.start(self, {QStringLiteral("--worker"), p, QStringLiteral("200"), QStringLiteral("1")});
        b.start(self, {QStringLiteral("--worker"), p, QStringLiteral("200"), QStringLiteral("2")});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        Connection cn;
        cn.open(p, Key::fromPassword(QStringLiteral("pw")));
        // The three figures belong together: 400 rows mean that no insert was lost, 400 different
        // keys that none was given twice, and 400 as the highest that none was skipped.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 400);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(DISTINCT Id) FROM T")).toInt(), 400);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT max(Id) FROM T")).toInt(), 400);
    }

    // A table or an index stored in another object's pages, or beyond the
    // file's, every CREATE text the program's own, is refused when the file
    // is opened or attached, naming the file and the objects, before a row of
    // it is read; the attaching connection goes on without it. The same
    // schema with its own pages opens and reads, whatever its first entries
    // hold (no value, a number in a text column, letters of either case), with
    // an index under a condition that no row meets and a table without rowids.
    void objectsOnAnotherObjectsPagesAreRefused_data() {
        QTest::addColumn<QStringList>("planted"); // by another program
        QTest::addColumn<QString>("object");      // empty: the file opens
        QTest::addColumn<bool>("unchecked");      // SQLite's own checks of root pages off
        QTest::newRow("each on its own pages") << QStringList{} << QString() << false;
        const QList<testsupport::PlantedText> roots = testsupport::plantedRoots(
            QStringLiteral("TermMst"), QStringLiteral("PrdMst"), QStringLiteral("PrdMst"),
            QStringLiteral("PrdMst_Name"), QStringLiteral("PrdMst_Code"));
        for (const testsupport::PlantedText& p : roots)
            QTest::newRow(qPrintable(p.name)) << p.statements << p.object << false;
        // Gives `name` the root page of `of`, so that two entries point to the same pages. Mind
        // the order of the arguments: %1 is the object whose page is taken and %2 the one that is
        // changed.
        const auto rootOf = [](const char* name, const char* of) {
            return QStringList{
                QStringLiteral(
                    "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE "
                    "name = '%1') WHERE name = '%2'")
                    .arg(QString::fromLatin1(of), QString::fromLatin1(name))};
        };
        QTest::newRow("an index on its table's pages")
            << rootOf("PrdMst_Code", "PrdMst")
            << QStringLiteral("an index PrdMst_Code stored in the same pages as a table PrdMst") << false;
        QTest::newRow("an index on another table's index")
            << rootOf("Empty_Name", "PrdMst_Name")
            << QStringLiteral("an index Empty_Name stored in the same pages as an index PrdMst_Name")
            << false;
        QTest::newRow("a key's index on another table's pages")
            << rootOf("sqlite_autoindex_TermMst_1", "PrdMst")
            << QStringLiteral(
                   "an index sqlite_autoindex_TermMst_1 stored in the same pages as a table PrdMst")
            << false;
        // Root pages exchanged leave no page used twice, so these rows can only be caught by
        // comparing the entries of an index with the rows of its table. Here a table with rows
        // gets an index without entries.
        QTest::newRow("a full table's index on an empty one's")
            << testsupport::swappedRoots(QStringLiteral("Empty_Name"), QStringLiteral("PrdMst_Fold"))
            << QStringLiteral("an index PrdMst_Fold whose entries are not the rows of the table PrdMst")
            << false;
        QTest::newRow("two tables swapped")
            << testsupport::swappedRoots(QStringLiteral("PrdMst"), QStringLiteral("TermMst"))
            << QStringLiteral("an index PrdMst_Code whose entries are not the rows of the table PrdMst")
            << false;
        // SQLite takes no table there, but takes an index.
        QTest::newRow("an index on the schema's own first page")
            << QStringList{QStringLiteral("UPDATE sqlite_master SET rootpage = 1 WHERE name = 'PrdMst_Code'")}
            << QStringLiteral(
                   "an index PrdMst_Code stored in the same pages as the file's list of its tables")
            << false;
        // The index of the key holds a for row 2 and b for row 1, that of Name holds x for row 1
        // and y for row 2. Both have as many entries as the table has rows, so only their values
        // give the exchange away.
        QTest::newRow("a text key's index swapped with its table's other index")
            << testsupport::swappedRoots(QStringLiteral("sqlite_autoindex_Coded_1"),
                                         QStringLiteral("Coded_Name"))
            << QStringLiteral("an index Coded_Name whose entries are not the rows of the table Coded")
            << false;
        // Their first entries are alike; their last ones are not.
        QTest::newRow("two indexes swapped whose first entries coincide")
            << testsupport::swappedRoots(QStringLiteral("Pair_A"), QStringLiteral("Pair_B"))
            << QStringLiteral("an index Pair_A whose entries are not the rows of the table Pair") << false;
        // Where SQLite's own reading of a schema takes a root page beyond the
        // file, the check still refuses it.
        QTest::newRow("a table beyond the file's pages, unchecked by SQLite")
            << roots.last().statements << QStringLiteral("a table TermMst stored beyond the file's pages")
            << true;
    }

    void objectsOnAnotherObjectsPagesAreRefused() {
        QFETCH(QStringList, planted);
        QFETCH(QString, object);
        QFETCH(bool, unchecked);
        // Turns off SQLite's own check of root pages, which would otherwise refuse the file first
        // and hide whether the program's check does. The setting holds for the whole process, so
        // the guard below turns it on again whatever the row was.
        if (unchecked) sqlite3_test_control(SQLITE_TESTCTRL_EXTRA_SCHEMA_CHECKS, 0);
        const auto checked =
            qScopeGuard([] { sqlite3_test_control(SQLITE_TESTCTRL_EXTRA_SCHEMA_CHECKS, 1); });
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        const QString path = file("roots.db");
        {
            // Has one of each case the check must get right: columns with NULL and with a number
            // in a text column, NOCASE, an index over fold, one whose condition no row meets, a
            // table without rowids and keys with indexes of their own. In Pair, index A holds a-1,
            // x-2, z-3 and index B a-1, x-3, z-2, so their first entries are alike and their last
            // ones differ.
            Connection cn = scratch(
                "roots.db",
                "CREATE TABLE PrdMst (PrdId INTEGER PRIMARY KEY, NewId INTEGER, PrdName TEXT COLLATE NOCASE, "
                "PrdCode TEXT);"
                "CREATE INDEX PrdMst_Name ON PrdMst (NewId, PrdName);"
                "CREATE INDEX PrdMst_Code ON PrdMst (NewId, PrdCode);"
                "CREATE INDEX PrdMst_Fold ON PrdMst (NewId, fold(PrdName));"
                "CREATE INDEX PrdMst_None ON PrdMst (PrdCode) WHERE PrdCode = 'none';"
                "CREATE TABLE TermMst (TermId INTEGER PRIMARY KEY, TermName TEXT UNIQUE);"
                "CREATE TABLE Empty (Id INTEGER, Name TEXT);"
                "CREATE INDEX Empty_Name ON Empty (Name);"
                "CREATE TABLE Keyed (A INTEGER NOT NULL, B TEXT NOT NULL, C TEXT, PRIMARY KEY (A, B)) "
                "WITHOUT ROWID;"
                "CREATE INDEX Keyed_C ON Keyed (C);"
                "INSERT INTO Keyed VALUES (1, 'x', 'c'), (2, 'y', NULL);"
                "INSERT INTO PrdMst VALUES (1, NULL, 'bolt', 7), (2, 1, 'Nut', NULL), (3, 1, 'NUT', 'n2');"
                "INSERT INTO TermMst VALUES (1, 'Cash'), (2, 'Credit');"
                "CREATE TABLE Coded (Code TEXT PRIMARY KEY, Name TEXT);"
                "CREATE INDEX Coded_Name ON Coded (Name);"
                "INSERT INTO Coded VALUES ('b', 'x'), ('a', 'y');"
                "CREATE TABLE Pair (Id INTEGER PRIMARY KEY, A TEXT, B TEXT);"
                "CREATE INDEX Pair_A ON Pair (A);"
                "CREATE INDEX Pair_B ON Pair (B);"
                "INSERT INTO Pair VALUES (1, 'a', 'a'), (2, 'x', 'z'), (3, 'z', 'x');");
        }
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(path, key, planted, &failure), qPrintable(failure));
        QString refusal;
        // Clears `refusal` first, so that the text judged, and shown if the check fails, comes
        // from this call and not from the one before.
        const auto refused = [&](const std::function<void()>& reading) {
            refusal.clear();
            try {
                reading();
            } catch (const DbError& e) {
                refusal = e.description();
            }
            return refusal.contains(path) && refusal.contains(QStringLiteral(" holds ") + object) &&
                   refusal.contains(QStringLiteral("by another program"));
        };
        Connection cn;
        Connection reader = scratch("roots-reader.db", "CREATE TABLE Own (X INTEGER);");
        // Nothing was planted, so this row guards against refusing too much. 'nut' finds both
        // 'Nut' and 'NUT' because the column is NOCASE, and the row with NULL in NewId is left
        // out.
        if (object.isEmpty()) {
            cn.openReadOnly(path, key);
            QCOMPARE(
                rowsOf(cn, QStringLiteral("SELECT PrdId FROM PrdMst WHERE NewId = 1 AND PrdName = 'nut'")),
                (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
            reader.attach(path, QStringLiteral("co"), key);
            QCOMPARE(
                rowsOf(reader, QStringLiteral("SELECT TermName FROM co.TermMst WHERE TermName = 'Credit'")),
                QStringList{QStringLiteral("Credit")});
            return;
        }
        QVERIFY2(refused([&] { cn.open(path, key); }), qPrintable(refusal));
        QVERIFY(!cn.isOpen());
        QVERIFY2(refused([&] { cn.openReadOnly(path, key); }), qPrintable(refusal));
        QVERIFY2(refused([&] { reader.attach(path, QStringLiteral("co"), key); }), qPrintable(refusal));
        // The refused attach must have left nothing behind under the name co, and the reader must
        // still be able to write to its own file.
        QVERIFY_THROWS_EXCEPTION(DbError, reader.query(QStringLiteral("SELECT TermName FROM co.TermMst")));
        QCOMPARE(reader.execute(QStringLiteral("INSERT INTO Own VALUES (1)")), 1);
    }

    // Two indexes of a file swapped are refused even where another index of
    // it cannot be read: a damaged page under it, or its root on a page of
    // another kind (a table's). Each index is read on its own; what stopped
    // one read stops no other.
    void swappedIndexesAreRefusedPastAnUnreadableOne_data() {
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("a damaged page under another index") << QStringLiteral("damaged");
        QTest::newRow("another index on a table's page") << QStringLiteral("table page");
    }
    void swappedIndexesAreRefusedPastAnUnreadableOne() {
        QFETCH(QString, unreadable);
        const QString p = file("pastdamage.db");
        QFile::remove(p);
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        qint64 root = 0, pageSize = 0;
        {
            Connection cn;
            cn.create(p, key);
            cn.executeScript(QStringLiteral("CREATE TABLE Big (Id INTEGER, Name TEXT);"
                                            "CREATE TABLE Pair (Id INTEGER PRIMARY KEY, A TEXT, B TEXT);"
                                            "CREATE INDEX Pair_A ON Pair (A);"
                                            "CREATE INDEX Pair_B ON Pair (B);"
                                            "INSERT INTO Pair VALUES (1, 'a', 'k'), (2, 'x', 'b');"));
            addBigRows(cn);
            // Made after the rows: the table's pages lie apart from the index's.
            cn.execute(QStringLiteral("CREATE INDEX A_BigName ON Big (Name)"));
            root = cn.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'A_BigName'"))
                       .toLongLong();
            pageSize = cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        // The exchange is the thing to be found in both rows. A holds a-1 and x-2, B holds b-2 and
        // k-1, so neither fits the column the other was declared on.
        QStringList planted = testsupport::swappedRoots(QStringLiteral("Pair_A"), QStringLiteral("Pair_B"));
        if (unreadable == QLatin1String("damaged")) {
            // Spoils the first page of A_BigName, an index that has nothing to do with Pair. A
            // check that gave up at its first unreadable page might not get as far as the
            // exchanged pair.
            QVERIFY(spoilPage(p, root, pageSize));
        } else {
            // A leaf of the table Big (its rows came after the other objects), the root of no object.
            planted << QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT max(rootpage) + 1 FROM "
                                      "sqlite_master WHERE tbl_name = 'Pair') WHERE name = 'A_BigName'");
        }
        QString failure;
        QVERIFY2(testsupport::changeAsAnotherProgram(p, key, planted, &failure), qPrintable(failure));
        // Both ways of opening run the check, and each must name Pair_A and not the index that
        // could not be read.
        for (const bool readOnly : {false, true}) {
            Connection cn;
            try {
                readOnly ? cn.openReadOnly(p, key) : cn.open(p, key);
                QFAIL("the file with swapped indexes opened");
            } catch (const DbError& e) {
                QVERIFY2(e.description().contains(p) &&
                             e.description().contains(QStringLiteral(
                                 " holds an index Pair_A whose entries are not the rows of the table Pair")),
                         qPrintable(e.description()));
            }
            QVERIFY(!cn.isOpen());
        }
    }

    // A file is opened once: its check reads it through the connection's own
    // handle, in one read, so that no save of another program (a journal
    // left by a killed save) and no new password comes between two opens.
    // Only a damaged page met by the check opens it again, for the rest.
    void openReadsTheFileThroughOneHandle_data() {
        // `opens` is how often the main file may be opened by a single call of open: once, and
        // once more if the check met a damaged page.
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("opens");
        QTest::newRow("a sound file") << false << 1;
        QTest::newRow("a damaged page under an index") << true << 2;
    }
    void openReadsTheFileThroughOneHandle() {
        QFETCH(bool, damaged);
        QFETCH(int, opens);
        const QString p = file("onehandle.db");
        QFile::remove(p);
        const Key key = Key::fromPassword(QStringLiteral("pw"));
        qint64 root = 0, pageSize = 0;
        {
            Connection cn;
            cn.create(p, key);
            cn.executeScript(QStringLiteral("CREATE TABLE Big (Id INTEGER, Name TEXT);"
                                            "CREATE INDEX BigName ON Big (Name);"
                                            "CREATE TABLE Small (Id INTEGER PRIMARY KEY, N TEXT);"
                                            "CREATE INDEX SmallN ON Small (N);"
                                            "INSERT INTO Small VALUES (1, 'one');"));
            addBigRows(cn);
            // The root of BigName is the page spoiled in the second row. Small has an index too,
            // so the check also has something sound to read after the damage.
            root = cn.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'BigName'"))
                       .toLongLong();
            pageSize = cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        if (damaged) QVERIFY(spoilPage(p, root, pageSize));
        // Made after the file is ready, so that making it is not counted, and before `cn`, so that
        // the connection is closed first and the VFS it uses is still there until then.
        OpenCounter counter(p);
        Connection cn;
        cn.open(p, key);
        // Read straight after the open and before any statement runs, so that the figure is that
        // of the open alone.
        QCOMPARE(counter.opens(), opens);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT N FROM Small WHERE N = 'one'")).toString(),
                 QStringLiteral("one"));
    }
};

// The child modes are looked for before Qt Test sees the arguments, since it would take them for
// options or names of its own. They are known by the first argument and the exact count: --worker
// takes the path, the number of rows and a tag, so argc is 5, and --keep-open takes the path
// alone, so argc is 3.
int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        // The table the test process made in the file.
        testsupport::dbSwitches().allowSchemaObjects({QStringLiteral("T")});
        try {
            return runWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
        } catch (const DbError& e) {
            // The text goes to stderr for whoever reads the log, while the code 2 is what
            // twoProcessesTakeDistinctKeys sees in place of the 0 it expects.
            fprintf(stderr, "worker: %s\n", qPrintable(e.description()));
            return 2;
        }
    }
    if (argc == 3 && qstrcmp(argv[1], "--keep-open") == 0) {
        QCoreApplication app(argc, argv);
        return runKeepOpen(QString::fromLocal8Bit(argv[2]));
    }
    // Needed before the tests run: applicationFilePath, by which they start this binary again,
    // asks for an application object. The TestDb made after it is destroyed first and removes its
    // temporary folder then.
    QCoreApplication app(argc, argv);
    TestDb t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_db.moc"
