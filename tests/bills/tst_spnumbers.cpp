// Numbering of SP documents on a small year file made from the schema: one
// series for prefixes that differ in blanks or letter case (beyond ASCII
// too), the next number and its limit, finding by number, the series lists,
// a malformed stored number as a data error, and the index the statements use.

#include "bills/SpNumbers.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

#include <QTemporaryDir>
#include <QTest>

using namespace bills;

namespace {

// Keep the two kinds more than one apart: kChallan + 1 holds a row of another kind, and kChallan -
// 1 has to stay without rows for latestPrefix.
constexpr int kInvoice = 170;
constexpr int kChallan = 164;

// SPId, company, year, kind, prefix (null: none stored), number, date
struct Row {
    int spId, newId, oldId, docId;
    // A QVariant, so that a null prefix (row 6) and an empty one (row 5) are stored as different
    // values although they count as one series.
    QVariant pref;
    QVariant no;
    const char* date;
};

const QString kDecomposedE = QStringLiteral("E\u0301/"); // "É/" written as E and a combining accent

// Many expected values rest on these rows. The highest numbers for company 1, year 2 are 7 for
// PI/, 6 for the three forms of É/, 9 for blank and 50 for PIX. Rows 7 to 9 carry 100, 200 and
// 300, above all of these, so a search that ignored kind, year or company would show in the next
// number. The challan rows 20 to 22 come in a different order by key, by date and by prefix and
// number.
QList<Row> rows() {
    return {
        {1, 1, 2, kInvoice, QStringLiteral("PI/"), 5, "2026-04-10"},
        {2, 1, 2, kInvoice, QStringLiteral(" pi/ "), 7, "2026-04-11"},
        {3, 1, 2, kInvoice, QStringLiteral("é/"), 3, "2026-04-12"},
        {4, 1, 2, kInvoice, QStringLiteral("É/"), 4, "2026-04-13"},
        {11, 1, 2, kInvoice, kDecomposedE, 6, "2026-04-14"},
        {5, 1, 2, kInvoice, QStringLiteral(""), 2, "2026-04-15"},
        {6, 1, 2, kInvoice, QVariant(), 9, "2026-04-16"},
        {10, 1, 2, kInvoice, QStringLiteral("PIX"), 50, "2026-04-17"},
        // other kind, year and company: outside every series of the tests
        {7, 1, 2, kChallan + 1, QStringLiteral("PI/"), 100, "2026-04-18"},
        {8, 1, 1, kInvoice, QStringLiteral("PI/"), 200, "2026-04-19"},
        {9, 2, 2, kInvoice, QStringLiteral("PI/"), 300, "2026-04-20"},
        {20, 1, 2, kChallan, QStringLiteral("B"), 2, "2026-06-01"},
        {21, 1, 2, kChallan, QStringLiteral("a"), 1, "2026-05-01"},
        {22, 1, 2, kChallan, QStringLiteral("B"), 1, "2026-07-01"},
    };
}

// Column 3 of SQLite's EXPLAIN QUERY PLAN is the readable detail; one entry comes back for each
// step of the plan.
QStringList planOf(db::Connection& cn, const QString& sql, const QVariantList& params) {
    QStringList details;
    for (db::Recordset rs = cn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params); !rs.eof();
         rs.next())
        details << rs.value(3).toString();
    return details;
}

} // namespace

// initTestCase builds a template file once; init copies and opens it before each test and each
// data row, and cleanup closes it. Rows a test inserts or indexes it drops therefore never reach
// the next one. The tests ask through numbers(), which makes a new SpNumbers on the open copy at
// each call.
class TestSpNumbers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Gives each copy a new name, Y1.mdb, Y2.mdb and so on, because QFile::copy refuses to
    // overwrite an existing file.
    int m_files = 0;
    db::Connection cn;

    // Fixed to company 1, year 2, where insert() also writes. The word "invoice" turns up in the
    // expected refusal texts.
    SpNumbers numbers(int docId = kInvoice) { return SpNumbers(cn, 1, 2, docId, QStringLiteral("invoice")); }

    // The date is later than any in rows(), so an inserted document is the latest of its kind;
    // latestPrefix relies on this.
    void insert(int spId, int docId, const QVariant& pref, const QVariant& no) {
        cn.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate) "
                                  "VALUES (?, 1, 2, ?, ?, ?, '2026-08-01')"),
                   {spId, docId, pref, no});
    }

private Q_SLOTS:
    // The year file with its rows, made once; each test works on a copy.
    void initTestCase() {
        // Local on purpose: the connection is gone before init copies the file.
        db::Connection made;
        made.create(m_dir.filePath(QStringLiteral("template.mdb")),
                    db::Key::fromPassword(QStringLiteral("pw")));
        made.executeScript(datafiles::schemaSql(datafiles::FileKind::Year));
        db::Transaction t(made);
        for (const Row& r : rows())
            made.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {r.spId, r.newId, r.oldId, r.docId, r.pref, r.no, QString::fromLatin1(r.date)});
        t.commit();
    }
    void init() {
        const QString path = m_dir.filePath(QStringLiteral("Y%1.mdb").arg(++m_files));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("template.mdb")), path));
        // The password has to be the one the template was made with.
        cn.open(path, db::Key::fromPassword(QStringLiteral("pw")));
    }
    void cleanup() { cn.close(); }

    void nextAndFind_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<qint64>("findNo");
        // The SPId of the document found, or 0 when the series has no such number.
        QTest::addColumn<int>("found");
        QTest::newRow("as stored") << QStringLiteral("PI/") << qint64(8) << qint64(5) << 1;
        QTest::newRow("blanks and ASCII case") << QStringLiteral("  pI/") << qint64(8) << qint64(7) << 2;
        // The series holds 3 as é/, 4 as É/ and 6 in the decomposed form, so each spelling gets 7
        // next and finds numbers stored under the others.
        QTest::newRow("small é finds capital É") << QStringLiteral("é/") << qint64(7) << qint64(4) << 4;
        QTest::newRow("capital É finds small é") << QStringLiteral("É/") << qint64(7) << qint64(3) << 3;
        QTest::newRow("composed finds decomposed") << QStringLiteral(" é/ ") << qint64(7) << qint64(6) << 11;
        // Null and empty prefixes share a series: 9 is stored with null and 2 with an empty
        // string, so both rows expect 10 next.
        QTest::newRow("blank finds no prefix stored") << QString() << qint64(10) << qint64(9) << 6;
        QTest::newRow("blanks are blank") << QStringLiteral("   ") << qint64(10) << qint64(2) << 5;
        QTest::newRow("a longer prefix is its own") << QStringLiteral("pix") << qint64(51) << qint64(5) << 0;
        // PI must not match PI/ or PIX by its beginning. Its series is empty, so numbering starts
        // at 1.
        QTest::newRow("a shorter prefix is its own") << QStringLiteral("PI") << qint64(1) << qint64(5) << 0;
        QTest::newRow("another kind's, year's, company's number")
            << QStringLiteral("PI/") << qint64(8) << qint64(100) << 0;
    }
    void nextAndFind() {
        QFETCH(QString, prefix);
        QFETCH(qint64, next);
        QFETCH(qint64, findNo);
        QFETCH(int, found);
        QCOMPARE(numbers().next(prefix), next);
        // For an empty series this also fixes the highest number at 0, as with PI, whose next is
        // 1.
        QCOMPARE(numbers().highest(prefix), next - 1);
        QCOMPARE(numbers().find(prefix, findNo), found);
    }

    void newNumber_data() {
        QTest::addColumn<qint64>("highest"); // of the series "L/" before the save
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<bool>("renumbered");
        QTest::addColumn<QString>("refusal");
        const QString full = QStringLiteral("No invoice number is left after L/2147483647: an invoice number "
                                            "can not be larger than 2147483647.");
        // A free number is kept as typed even if it leaves a gap: after 4, a typed 9 stays 9. Only
        // a taken number moves to the highest plus one, so 4 becomes 5.
        QTest::newRow("free") << qint64(4) << qint64(9) << qint64(9) << false << QString();
        QTest::newRow("taken") << qint64(4) << qint64(4) << qint64(5) << true << QString();
        QTest::newRow("the limit, free")
            << qint64(4) << qint64(2147483647) << qint64(2147483647) << false << QString();
        // The limit is taken and nothing follows it, so the save is refused rather than
        // renumbered. For refused rows the saved and renumbered columns are not compared.
        QTest::newRow("the limit, taken")
            << qint64(2147483647) << qint64(2147483647) << qint64(2147483647) << false << full;
        // Refused for its size alone, since the series still has free numbers after 4.
        QTest::newRow("past the limit")
            << qint64(4) << qint64(2147483648LL) << qint64(2147483648LL) << false
            << QStringLiteral(
                   "Invoice No. L/2147483648 can not be saved: an invoice number can not be larger "
                   "than 2147483647.");
    }
    void newNumber() {
        QFETCH(qint64, highest);
        QFETCH(qint64, typed);
        QFETCH(qint64, saved);
        QFETCH(bool, renumbered);
        QFETCH(QString, refusal);
        // Stored in small letters and asked for in capitals: the number has to be seen as taken
        // across letter case, while the refusal quotes the prefix as asked.
        insert(30, kInvoice, QStringLiteral("l/"), highest);
        const NewNumber n = numbers().forNew(QStringLiteral("L/"), typed);
        QCOMPARE(n.refusal, refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(n.no, saved);
            QCOMPARE(n.renumbered, renumbered);
        }
    }

    // The proposal at the limit is refused with the limit's message, also
    // when a stored number went past it.
    void noNumberLeft_data() {
        QTest::addColumn<qint64>("stored");
        QTest::newRow("at the limit") << qint64(2147483647);
        // The largest qint64, where adding one would overflow even 64 bits. The message still
        // names the limit, not the stored number.
        QTest::newRow("past it") << qint64(9223372036854775807LL);
    }
    void noNumberLeft() {
        QFETCH(qint64, stored);
        insert(30, kInvoice, QStringLiteral("L/"), stored);
        try {
            numbers().next(QStringLiteral("l/"));
            // Reached only when next() returns without throwing.
            QFAIL("a number past the limit was proposed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.number(), db::kOutOfRange);
            QCOMPARE(e.description(),
                     QStringLiteral("No invoice number is left after l/2147483647: an invoice "
                                    "number can not be larger than 2147483647."));
        }
    }

    // A stored number that is no whole number stops the numbering and the
    // series with a data error naming it, instead of reading as 0.
    void malformedStoredNumber_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("text") << QVariant(QStringLiteral("abc"));
        // SQLite's own cast to integer would read 12x as 12 and 2.5 as 2, so these two cases show
        // that a partly readable number is refused as well.
        QTest::newRow("number and text") << QVariant(QStringLiteral("12x"));
        QTest::newRow("fraction") << QVariant(2.5);
    }
    void malformedStoredNumber() {
        QFETCH(QVariant, stored);
        // A good row beside the bad one, with the prefix in other letter case, so that both fall
        // into one series.
        insert(30, kInvoice, QStringLiteral("BAD/"), 1);
        insert(31, kInvoice, QStringLiteral("bad/"), stored);
        // True only for a DbError of the kind kBadValue whose text names DocNo. No exception, or
        // another database error, gives false.
        auto dataError = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const db::DbError& e) {
                return e.number() == db::kBadValue && e.description().contains(QLatin1String("DocNo"));
            }
            return false;
        };
        QVERIFY(dataError([&] { numbers().next(QStringLiteral("BAD/")); }));
        QVERIFY(dataError(
            [&] { numbers().series(QStringLiteral("BAD/"), SeriesOrder::Number, BlankPrefix::OwnSeries); }));
        // Number 1 is taken by row 30, so forNew has to look for the next number and meets the
        // malformed one.
        QVERIFY(dataError([&] { numbers().forNew(QStringLiteral("BAD/"), 1); }));
        QCOMPARE(numbers().next(QStringLiteral("PI/")), qint64(8)); // other series read on
    }

    void series_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<SeriesOrder>("order");
        QTest::addColumn<BlankPrefix>("blank");
        // Expected SPIds in the order they must come back; the comparison covers order as well as
        // content.
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("one series by number") << kInvoice << QStringLiteral("pi/") << SeriesOrder::Number
                                              << BlankPrefix::OwnSeries << QList<int>{1, 2};
        QTest::newRow("é in three forms by number") << kInvoice << QStringLiteral("É/") << SeriesOrder::Number
                                                    << BlankPrefix::OwnSeries << QList<int>{3, 4, 11};
        QTest::newRow("blank: its own series")
            << kInvoice << QString() << SeriesOrder::Number << BlankPrefix::OwnSeries << QList<int>{5, 6};
        // By prefix and number this is a 1, B 1, B 2. Small a comes before capital B, so the
        // prefixes are ordered without regard to letter case.
        QTest::newRow("blank: every prefix by prefix and number")
            << kChallan << QStringLiteral(" ") << SeriesOrder::Number << BlankPrefix::Every
            << QList<int>{21, 22, 20};
        QTest::newRow("blank: every prefix by key")
            << kChallan << QString() << SeriesOrder::Key << BlankPrefix::Every << QList<int>{20, 21, 22};
        QTest::newRow("blank: every prefix by date")
            << kChallan << QString() << SeriesOrder::Date << BlankPrefix::Every << QList<int>{21, 20, 22};
        // BlankPrefix::Every matters only for a blank prefix: with "b" given, the list stays with
        // the B rows and leaves out row 21.
        QTest::newRow("a prefix by date") << kChallan << QStringLiteral("b") << SeriesOrder::Date
                                          << BlankPrefix::Every << QList<int>{20, 22};
        QTest::newRow("a prefix by number") << kChallan << QStringLiteral("b") << SeriesOrder::Number
                                            << BlankPrefix::Every << QList<int>{22, 20};
        // Each challan row has a prefix, so the blank series of that kind is empty and the list is
        // too.
        QTest::newRow("a kind without blank prefixes")
            << kChallan << QString() << SeriesOrder::Number << BlankPrefix::OwnSeries << QList<int>{};
    }
    void series() {
        QFETCH(int, docId);
        QFETCH(QString, prefix);
        QFETCH(SeriesOrder, order);
        QFETCH(BlankPrefix, blank);
        QFETCH(QList<int>, ids);
        QList<int> got;
        for (const SeriesRow& r : numbers(docId).series(prefix, order, blank))
            got << r.spId;
        QCOMPARE(got, ids);
    }

    void seriesRowsCarryPrefixAndNumber() {
        const QList<SeriesRow> rows =
            numbers().series(QStringLiteral("É/"), SeriesOrder::Number, BlankPrefix::OwnSeries);
        // Stops the test before rows[2] is read from a list that is too short.
        QCOMPARE(rows.size(), 3);
        // Row 11 comes back with its prefix as stored, in the decomposed form, not in the form
        // used for matching.
        QCOMPARE(rows[2].prefix, kDecomposedE);
        QCOMPARE(rows[2].no, qint64(6));
        // Entry 1 is row 6, stored with a null prefix, which reads as blank.
        QCOMPARE(numbers().series(QString(), SeriesOrder::Number, BlankPrefix::OwnSeries)[1].prefix,
                 QString());
    }

    // The prefix of the latest-dated document, as stored; blank when none.
    void latestPrefix() {
        QCOMPARE(numbers(kChallan).latestPrefix(), QStringLiteral("B"));
        QCOMPARE(numbers(kChallan - 1).latestPrefix(), QString());
        // Row 10 of 17 April is the latest invoice; rows 7 to 9 are dated later but belong to
        // another kind, year or company.
        QCOMPARE(numbers().latestPrefix(), QStringLiteral("PIX"));
        // The latest document decides even when it has no prefix: the answer is blank, not PIX
        // from the one before.
        insert(30, kInvoice, QVariant(), 1); // latest, without prefix
        QCOMPARE(numbers().latestPrefix(), QString());
    }

    // The next number and the search by number read the prefix index, also in
    // a year file of an earlier template, whose index choosing the year makes again.
    void statementsUseThePrefixIndex() {
        // Company, year, kind and prefix, in the order of the index columns; findSql takes the
        // number as a fifth.
        const QVariantList params{1, 2, kInvoice, QStringLiteral("pi/")};
        // Asks for a single SEARCH step with all four leading index columns bound by equality.
        // <expr> is SQLite's name for an indexed expression. The text is left without its closing
        // bracket, so a further condition on DocNo may follow.
        auto onIndex = [&](const QStringList& plan) {
            return plan.size() == 1 && plan[0].startsWith(QLatin1String("SEARCH")) &&
                   plan[0].contains(
                       QLatin1String("INDEX SP_Prefix (NewId=? AND OldId=? AND DocId=? AND <expr>=?"));
        };
        QVERIFY2(onIndex(planOf(cn, SpNumbers::highestSql(), params)),
                 qPrintable(planOf(cn, SpNumbers::highestSql(), params).join(u'\n')));
        QVERIFY2(onIndex(planOf(cn, SpNumbers::findSql(), params + QVariantList{5})),
                 qPrintable(planOf(cn, SpNumbers::findSql(), params + QVariantList{5}).join(u'\n')));
        // The result counts the indexes made again: 0 on a file fresh from the schema, 1 once the
        // older index is put in, then 0 again.
        QCOMPARE(datafiles::ensureIndexes(cn, datafiles::FileKind::Year), 0);

        // SQLite's built-in upper() folds ASCII letters only, so this index keeps é/ and É/ apart.
        cn.executeScript(QStringLiteral(
            "DROP INDEX SP_Prefix; "
            "CREATE INDEX SP_Prefix ON SP (NewId, OldId, DocId, upper(trim(ifnull(DocPref, ''))), DocNo);"));
        // SQLite uses an indexed expression only where the statement has the same expression, so
        // the older index can not serve the prefix condition.
        QVERIFY(!onIndex(planOf(cn, SpNumbers::highestSql(), params)));
        QCOMPARE(datafiles::ensureIndexes(cn, datafiles::FileKind::Year), 1);
        QVERIFY(onIndex(planOf(cn, SpNumbers::highestSql(), params)));
        QVERIFY(onIndex(planOf(cn, SpNumbers::findSql(), params + QVariantList{5})));
        QCOMPARE(datafiles::ensureIndexes(cn, datafiles::FileKind::Year), 0);
        // The index made again still gives one series for the three forms of É/: 6 is the highest,
        // 7 the next.
        QCOMPARE(numbers().next(QStringLiteral("é/")), qint64(7));
    }
};

QTEST_MAIN(TestSpNumbers)
#include "tst_spnumbers.moc"
