// Rows sorted in runs of a fixed size: keys made of stored values order as
// SQLite orders those values in a column of each kind, and the runs merge
// into the order of the keys, equal keys in the order the rows came.

#include "platform/db/Db.h"
#include "reports/SortedRuns.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace reports;

namespace {

// The static local derives the key on the first call and hands the same one to the databases of
// all three tests. A reference is enough because the object lives until the program ends.
const db::Key& testKey() {
    static const db::Key key = db::Key::fromPassword(QStringLiteral("sorted runs"));
    return key;
}

// Orders keys as the runs must. memcmp compares bytes as unsigned, so 0x80 comes after 0x7f, and
// when the common part is equal the shorter key goes first: "ab" before "abc". The tests' expected
// orders rest on this function.
bool lessBytes(const QByteArray& a, const QByteArray& b) {
    const int c = std::memcmp(a.constData(), b.constData(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

} // namespace

class TestSortedRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysOrderAsSqlite_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("column");
        QTest::newRow("text") << QStringLiteral("TEXT") << int(KeyColumn::Text);
        QTest::newRow("text, no case") << QStringLiteral("TEXT COLLATE NOCASE") << int(KeyColumn::NocaseText);
        QTest::newRow("whole number") << QStringLiteral("INTEGER") << int(KeyColumn::Integer);
    }

    // Every kind of stored value in one column, its rows in the order of
    // their keys (the rowid after the value) as SQLite sorts them.
    void keysOrderAsSqlite() {
        QFETCH(QString, declared);
        QFETCH(int, column);
        // 2^53 is where doubles stop holding every whole number. 9007199254740993, big + 1, has no
        // double of its own, so a key made by way of a double would make it equal to big or to big
        // + 2, while SQLite keeps the three apart.
        const qint64 big = qint64(1) << 53;
        const QVariantList values{
            QVariant(),
            qint64(0),
            qint64(-1),
            qint64(1),
            qint64(2),
            qint64(10),
            big + 1,
            big,
            std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::min(),
            1.5,
            -1.5,
            2.0,
            -0.0,
            0.1 + 0.2,
            1.0 / 3,
            1e300,
            -1e300,
            9.3e18,
            -9.3e18,
            double(big) + 2,
            QStringLiteral("abc"),
            QStringLiteral("ABC"),
            QStringLiteral("Abd"),
            QStringLiteral("ab"),
            QStringLiteral(""),
            QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
            QStringLiteral("[x]"),
            QStringLiteral("_x"),
            QString::fromUtf8("\u00e9t\u00e9"),
            QString::fromUtf8("\u00c9T\u00c9"),
            QStringLiteral("12"),
            QStringLiteral(" 12 "),
            QStringLiteral("12.5"),
            QStringLiteral("2.0"),
            QStringLiteral("1e3"),
            QStringLiteral("+7"),
            QStringLiteral("-0"),
            QStringLiteral("007"),
            QStringLiteral(".5"),
            QStringLiteral("5."),
            QStringLiteral("12abc"),
            QStringLiteral("e5"),
            QStringLiteral("1e"),
            QStringLiteral("99999999999999999999"),
            QStringLiteral("2026-05-02"),
            QVariant(QByteArray("abc")),
            QVariant(QByteArray("\0\x01", 2)),
            QVariant(QByteArray()),
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        db::Connection cn;
        cn.create(dir.filePath(QStringLiteral("keys.sdb")), testKey());
        // The declared type decides what SQLite does to a value on insert: in an INTEGER column
        // the text "12" is stored as the number 12, in a TEXT column the number 10 as the text
        // "10". The keys below are made from the values as they stand in the list, so
        // appendSortKey has to allow for the same conversions.
        cn.execute(QStringLiteral("CREATE TABLE T (V ") + declared + QLatin1Char(')'));
        for (const QVariant& v : values)
            cn.execute(QStringLiteral("INSERT INTO T (V) VALUES (?)"), {v});
        // Ordering by rowid after V settles ties, such as 2 and 2.0 in the INTEGER column, so that
        // the expected order is a single one and can be compared whole.
        QList<qint64> bySqlite;
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT rowid FROM T ORDER BY V, rowid")); !rs.eof();
             rs.next())
            bySqlite << rs.value(0).toLongLong();

        QList<std::pair<QByteArray, qint64>> keyed;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QByteArray key;
            appendSortKey(key, values[i], KeyColumn(column));
            // The table was empty and filled in list order, so the rowid of values[i] is i + 1. As
            // a second part of the key it breaks ties like the query does, and it shows that the
            // bytes of a value cannot run into those of the part after it.
            appendSortKey(key, qint64(i + 1), KeyColumn::Integer);
            keyed.append({key, qint64(i + 1)});
        }
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return lessBytes(a.first, b.first); });
        QList<qint64> byKey;
        for (const auto& k : keyed)
            byKey << k.second;
        QCOMPARE(byKey, bySqlite);
    }

    void runsMerge_data() {
        QTest::addColumn<int>("batchBytes");
        QTest::addColumn<int>("count");
        // The limits go from a single byte, less than any row takes, to 1 MiB, more than 200 short
        // rows come to, so the same check covers runs cut after a row and rows that fit in one
        // batch.
        QTest::newRow("a run a row") << 1 << 200;
        QTest::newRow("runs of a few rows") << 700 << 200;
        QTest::newRow("runs of many pieces") << 300000 << 5000;
        QTest::newRow("one batch in memory") << (1 << 20) << 200;
    }

    // Rows of few distinct keys, many equal, across several runs: in key
    // order, equal keys in the order the rows came.
    void runsMerge() {
        QFETCH(int, batchBytes);
        QFETCH(int, count);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        db::Connection cn;
        cn.create(dir.filePath(QStringLiteral("runs.sdb")), testKey());
        db::Transaction t(cn);
        SortedRuns runs(cn, std::size_t(batchBytes));
        QList<std::pair<QByteArray, QByteArray>> rows;
        for (int i = 0; i < count; ++i) {
            QByteArray key;
            // 7 and 4 have no common factor, so the pair of key parts repeats after 28 rows: rows
            // 0, 28 and 56 share "name 0" and 0. With 200 rows a key comes seven or eight times,
            // spread over the whole input.
            appendSortKey(key, QStringLiteral("name %1").arg((i * 5) % 7), KeyColumn::NocaseText);
            appendSortKey(key, qint64((i * 3) % 4), KeyColumn::Integer);
            // The row's content is its place of arrival, so two rows with equal keys taken in the
            // wrong order show up in the comparison.
            const QByteArray row = QByteArray::number(i);
            rows.append({key, row});
            runs.add(key, row);
        }
        // The expected order needs a stable sort: std::sort may swap equal keys, and the merge has
        // to keep them as they came.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return lessBytes(a.first, b.first); });
        QList<QByteArray> expected, taken;
        for (const auto& r : rows)
            expected << r.second;
        // The callback is given a view, so the bytes are copied into the list before the call
        // returns.
        runs.finish([&taken](QByteArrayView row) { taken << row.toByteArray(); });
        QCOMPARE(taken, expected);
        t.commit();
    }

    // Runs are read back from a file: a piece cut short, a stored length
    // (the first key's, or a later row's) huge, negative as a signed number,
    // or one past the piece's end, and an empty piece, fail the merge with a
    // clear error, never a read past the piece.
    void spoiledRunsAreRefused_data() {
        QTest::addColumn<int>("spoil");
        QTest::newRow("cut short") << 0;
        QTest::newRow("huge length") << 1;
        QTest::newRow("negative length") << 2;
        QTest::newRow("length one past the end") << 3;
        QTest::newRow("empty piece") << 4;
        QTest::newRow("cut in a length") << 5;
        QTest::newRow("a later row's length huge") << 6;
        QTest::newRow("a later row's length one past the end") << 7;
    }
    void spoiledRunsAreRefused() {
        QFETCH(int, spoil);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        db::Connection cn;
        cn.create(dir.filePath(QStringLiteral("spoiled.sdb")), testKey());
        {
            db::Transaction t(cn);
            SortedRuns runs(cn, 1 << 20);
            // Fifty rows of 20 bytes stay far below the 1 MiB batch. close() is called instead of
            // finish(), so the run is left in the SortRun table, where the test can damage it
            // before a merge reads it.
            for (int i = 0; i < 50; ++i) {
                QByteArray key;
                appendSortKey(key, qint64(i % 7), KeyColumn::Integer);
                runs.add(key, QByteArray(20, char('a' + i % 26)));
            }
            runs.close();
            t.commit();
        }
        QByteArray piece =
            cn.scalar(QStringLiteral("SELECT Piece FROM SortRun ORDER BY rowid LIMIT 1")).toByteArray();
        QVERIFY(piece.size() > 40);
        // A length stored at `at`, read only within the piece (-1 past it).
        const auto lengthAt = [&piece](qsizetype at) -> qsizetype {
            // Leaves room for the four bytes of a length: in a piece of 100 bytes the last place
            // that can be read is 96. Offsets follow keys of various sizes, hence the unaligned
            // read.
            if (at < 0 || at > piece.size() - 4) return -1;
            return qsizetype(qFromUnaligned<quint32>(piece.constData() + at));
        };
        // The row length of the tenth item: past its key.
        qsizetype tenthRow = 0;
        // An item is a key length of four bytes, the key, a row length of four bytes and the row,
        // so one with a key of k bytes takes 28 + k here. Nine whole items and the tenth key are
        // stepped over, and the loop stops on the tenth row length.
        for (int i = 0; i < 10; ++i) {
            const qsizetype key = lengthAt(tenthRow);
            QVERIFY(key >= 0);
            tenthRow += 4 + key;
            if (i == 9) break;
            const qsizetype row = lengthAt(tenthRow);
            QVERIFY(row >= 0);
            tenthRow += 4 + row;
        }
        QVERIFY(tenthRow + 4 < piece.size());
        auto setLength = [&piece](quint32 n, qsizetype at = 0) {
            std::memcpy(piece.data() + at, &n, sizeof n);
        };
        switch (spoil) {
        case 0:
            piece.chop(7);
            break;
        case 1:
            // Near the top of 32 bits, so that adding an offset in 32 bits would wrap round: 300 +
            // 0xfffffff0 gives 284, which looks like a place inside the piece.
            setLength(0xfffffff0u);
            break;
        case 2:
            setLength(0x80000000u);
            break;
        case 3:
            // The first key length takes bytes 0 to 3, so at most size - 4 bytes can follow it. In
            // a piece of 1500 bytes that is 1496, and 1497 is stored.
            setLength(quint32(piece.size() - 4 + 1));
            break;
        case 4:
            piece.clear();
            break;
        case 6:
            setLength(0xfffffff0u, tenthRow);
            break;
        case 7:
            setLength(quint32(piece.size() - tenthRow - 4 + 1), tenthRow);
            break;
        default:
            // Stands for spoil 5: two bytes are left, half of the first length.
            piece = piece.left(2);
        }
        cn.execute(
            QStringLiteral("UPDATE SortRun SET Piece = ? WHERE rowid = (SELECT min(rowid) FROM SortRun)"),
            {QVariant(piece)});
        try {
            // The merge is built inside the try because the damage may be met by the constructor
            // or by a later next(). With spoils 6 and 7 the first nine rows are whole, so rows may
            // come out before the error.
            RunMerge merge(cn, QStringLiteral("main"));
            while (merge.next())
                QVERIFY(!merge.row().isEmpty());
            QFAIL("the spoiled run was read");
        } catch (const db::DbError& e) {
            QVERIFY2(e.description().contains(QStringLiteral("damaged")), qPrintable(e.description()));
        }
    }
};

QTEST_MAIN(TestSortedRuns)
#include "tst_sortedruns.moc"
