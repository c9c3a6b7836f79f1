// The document number as the status bar and the print hand-over read it,
// and a stored bill-family number read back.

#include "TestMain.h"
#include "docservices/DocEntry.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <stdexcept>

// Checks how a document's number is shown and read back, which database errors count as a busy
// file, and how the mark of a stored bill reacts to changes. The data-driven tests build a small
// encrypted year file in a temporary folder, holding just the tables the routine reads. For the
// mark, one connection takes it before a change, then both that connection and a freshly opened
// one take it again. The same mark is finally summed by hand from rows read in other orders, so
// DocMark and MarkSum are held to one result.
class TestDocEntry : public QObject {
    Q_OBJECT
private slots:
    void numberText_data();
    void numberText();
    void storedNumber_data();
    void storedNumber();
    void busyOnlyForAnotherUsersLock();
    void markFollowsEveryStoredValue_data();
    void markFollowsEveryStoredValue();
};

// The prefix is trimmed, a blank one is dropped with its slash, and a slash already there is not
// doubled: " BR/ " with 7 gives BR/7, not BR//7.
void TestDocEntry::numberText_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("no");
    QTest::addColumn<QString>("text");
    QTest::newRow("no prefix") << QString() << qint64(12) << QStringLiteral("12");
    QTest::newRow("blank prefix") << QStringLiteral("  ") << qint64(3) << QStringLiteral("3");
    QTest::newRow("prefix") << QStringLiteral("PO") << qint64(12) << QStringLiteral("PO/12");
    QTest::newRow("prefix with its slash") << QStringLiteral("PO/") << qint64(12) << QStringLiteral("PO/12");
    QTest::newRow("padded prefix") << QStringLiteral(" BR/ ") << qint64(7) << QStringLiteral("BR/7");
}

void TestDocEntry::numberText() {
    QFETCH(QString, prefix);
    QFETCH(qint64, no);
    QFETCH(QString, text);
    QCOMPARE(docservices::DocNumberText(prefix, no), text);
}

void TestDocEntry::storedNumber_data() {
    QTest::addColumn<qint32>("spId");
    QTest::addColumn<int>("docId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("no");
    QTest::addColumn<bool>("corrupt");
    QTest::newRow("stored") << 1 << 198 << true << QStringLiteral("QT/") << qint64(7) << false;
    QTest::newRow("no prefix") << 2 << 198 << true << QString() << qint64(12) << false;
    // Row 1 exists but is of kind 198, so a request for kind 164 must find nothing instead of
    // returning another kind's number.
    QTest::newRow("other kind") << 1 << 164 << false << QString() << qint64(0) << false;
    QTest::newRow("missing") << 9 << 198 << false << QString() << qint64(0) << false;
    QTest::newRow("number not a number") << 3 << 198 << false << QString() << qint64(0) << true;
}

// A number that is no number is a data error, never read as 0.
void TestDocEntry::storedNumber() {
    QFETCH(qint32, spId);
    QFETCH(int, docId);
    QFETCH(bool, found);
    QFETCH(QString, prefix);
    QFETCH(qint64, no);
    QFETCH(bool, corrupt);
    QTemporaryDir dir;
    db::Connection cn;
    cn.create(dir.filePath(QStringLiteral("year.db")), db::Key::fromPassword(QStringLiteral("pw")));
    // DocNo is declared without a type, so SQLite keeps 7 as an integer and 'abc' as text, exactly
    // as inserted.
    cn.execute(QStringLiteral("CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, "
                              "DocId INTEGER, DocPref TEXT, DocNo, Act1Id INTEGER, DocDate TEXT)"));
    cn.execute(
        QStringLiteral("INSERT INTO SP VALUES (1, 1, 2, 198, 'QT/', 7, 31, '2026-05-04'), "
                       "(2, 1, 2, 198, NULL, 12, 32, '2026-05-05'), (3, 1, 2, 198, 'QT/', 'abc', 31, NULL)"));
    if (corrupt) {
        // The corrupt case ends here: the call throws, so there is no result left to compare.
        QVERIFY_THROWS_EXCEPTION(db::DbError, docservices::ReadSpNumber(cn, spId, 1, 2, docId));
        return;
    }
    const std::optional<docservices::DocNumber> n = docservices::ReadSpNumber(cn, spId, 1, 2, docId);
    QCOMPARE(n.has_value(), found);
    if (!found) return;
    // Row 2 stores NULL as its prefix. QCOMPARE treats a null and an empty QString as equal, so
    // either one passes.
    QCOMPARE(n->prefix, prefix);
    QCOMPARE(n->no, no);
}

// Only a file another user keeps locked is said as a busy file ("try again");
// a stored value that cannot be read is not, whatever its number.
void TestDocEntry::busyOnlyForAnotherUsersLock() {
    // Hands back a copy of the error, so it can be examined after the call that raised it. An
    // empty result means that nothing was thrown; an exception of another type is not caught and
    // fails the test.
    auto caught = [](const std::function<void()>& f) -> std::optional<db::DbError> {
        try {
            f();
        } catch (const db::DbError& e) {
            return e;
        }
        return std::nullopt;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.db"));
    const db::Key key = db::Key::fromPassword(QStringLiteral("pw"));
    db::Connection cn, other;
    cn.create(path, key);
    cn.execute(QStringLiteral("CREATE TABLE SP (SPId INTEGER PRIMARY KEY, Qty)"));
    other.open(path, key);
    // The uncommitted insert makes this connection hold the file's write lock, which is what the
    // insert through cn then runs into.
    other.begin();
    other.execute(QStringLiteral("INSERT INTO SP VALUES (1, 1)"));
    // Limits the wait for the lock to 20 milliseconds, so that the refused insert returns quickly.
    cn.scalar(QStringLiteral("PRAGMA busy_timeout = 20"));
    const std::optional<db::DbError> locked =
        caught([&] { cn.execute(QStringLiteral("INSERT INTO SP VALUES (2, 1)")); });
    // The lock is given up before the checks, because a failed QVERIFY leaves the function at
    // once.
    other.rollback();
    QVERIFY(locked);
    QVERIFY(docservices::IsBusyError(*locked));

    // 1e30 is a number but too large to read as money, while 12kg is no number at all. Both raise
    // the same error type as the lock did, so the type alone can't decide what is busy.
    const std::optional<db::DbError> outOfRange =
        caught([] { db::readMoney(QVariant(QStringLiteral("1e30")), QStringLiteral("SPDet.Qty")); });
    const std::optional<db::DbError> badValue =
        caught([] { db::readMoney(QVariant(QStringLiteral("12kg")), QStringLiteral("SPDet.Qty")); });
    QVERIFY(outOfRange && badValue);
    QVERIFY(!docservices::IsBusyError(*outOfRange));
    QVERIFY(!docservices::IsBusyError(*badValue));
    QVERIFY(!docservices::IsBusyError(std::runtime_error("no file")));
}

void TestDocEntry::markFollowsEveryStoredValue_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("kind"); // of the bill; a purchase bill when 0
    QTest::newRow("nothing") << QString() << false << 0;
    QTest::newRow("a null text made empty") << "UPDATE SPDet SET Rmk = '' WHERE Rmk IS NULL" << false << 0;
    QTest::newRow("a line of another bill")
        << "INSERT INTO SPDet VALUES (9, 2, 1, 4, 'x', NULL)" << false << 0;
    QTest::newRow("a real by a ten-thousandth")
        << "UPDATE SPDet SET Qty = 2.5001 WHERE SPDetId = 2" << true << 0;
    // Qty has no declared type, so 3.0 is stored as a real where the integer 3 stood. The mark
    // sees the stored type, not just the numeric value.
    QTest::newRow("a whole number stored as a real")
        << "UPDATE SPDet SET Qty = 3.0 WHERE SPDetId = 1" << true << 0;
    QTest::newRow("a text stored as a number") << "UPDATE SPDet SET Rmk = 7 WHERE SPDetId = 1" << true << 0;
    QTest::newRow("text moved between columns")
        << "UPDATE SPDet SET Rmk = 'a', Pack = 'bc' WHERE SPDetId = 2" << true << 0;
    QTest::newRow("a blob byte") << "UPDATE SPDet SET Pack = x'0102' WHERE SPDetId = 1" << true << 0;
    QTest::newRow("the header") << "UPDATE SP SET DocNo = 8 WHERE SPId = 1" << true << 0;
    QTest::newRow("a line added") << "INSERT INTO SPDet VALUES (3, 1, 3, 1, NULL, NULL)" << true << 0;
    QTest::newRow("a line removed") << "DELETE FROM SPDet WHERE SPDetId = 2" << true << 0;
    // A save writes the same rows again under new keys.
    QTest::newRow("lines and terms numbered anew")
        << "UPDATE SPDet SET SPDetId = SPDetId + 10; UPDATE SPTerm SET SPTermId = SPTermId + 10" << false
        << 0;
    QTest::newRow("a TDS figure") << "UPDATE SP1 SET F1Val = 12.5 WHERE SPId = 1" << true << 0;
    QTest::newRow("TDS figures added") << "INSERT INTO SP1 VALUES (9, 1, 1, 0)" << true << 0;
    QTest::newRow("a term's value") << "UPDATE SPTerm SET TermVal = '90 days' WHERE SPTermId = 1" << true
                                    << 0;
    // Read right after an equal text of the row before.
    QTest::newRow("a text's last character")
        << "UPDATE SPTerm SET TermVal = 'Urgenz' WHERE SPTermId = 2" << true << 0;
    QTest::newRow("a term removed") << "DELETE FROM SPTerm WHERE SPTermId = 1" << true << 0;
    QTest::newRow("a term of another bill") << "INSERT INTO SPTerm VALUES (9, 2, 1, 'x')" << false << 0;
    // Bill passing marks a purchase bill in that column: not the bill's own edit.
    QTest::newRow("the pass mark of a purchase bill")
        << "UPDATE SP SET TermsDelevary = '1 passed' WHERE SPId = 1" << false << 0;
    // The same update as in the row before, on a bill of kind 165. There the column is part of the
    // document, so the mark has to change.
    QTest::newRow("that column of a sales bill")
        << "UPDATE SP SET TermsDelevary = '1 passed' WHERE SPId = 1" << true << 165;
}

// The mark of a stored bill changes with any value of its header, lines,
// TDS figures or terms, but not with its pass mark, nor with the order its
// rows are read in; it is the same for the same rows through another
// connection.
void TestDocEntry::markFollowsEveryStoredValue() {
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.db"));
    const db::Key key = db::Key::fromPassword(QStringLiteral("pw"));
    db::Connection cn, other;
    cn.create(path, key);
    // Bill 1 is laid out so that row order matters: line key 1 has SrNo 2 and key 2 has SrNo 1, so
    // reading by key and reading through the index give opposite orders. Both of its terms hold
    // 'Urgent', so two neighbouring rows carry an equal text. Bill 2 is there to show that other
    // bills do not count.
    cn.executeScript(QStringLiteral(
        "CREATE TABLE SP (SPId INTEGER PRIMARY KEY, DocPref TEXT, DocNo, DocId, TermsDelevary);"
        "CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, SrNo, Qty, Rmk, Pack);"
        "CREATE INDEX SPDet_Bill ON SPDet (SPId, SrNo);"
        "CREATE TABLE SP1 (SP1Id INTEGER PRIMARY KEY, SPId INTEGER, F1Rate, F1Val);"
        "CREATE TABLE SPTerm (SPTermId INTEGER PRIMARY KEY, SPId INTEGER, TermId, TermVal);"
        "INSERT INTO SP VALUES (1, 'PI/', 7, 170, '2 '), (2, 'PI/', 9, 170, '');"
        "INSERT INTO SPDet VALUES (1, 1, 2, 3, NULL, x'0101'), (2, 1, 1, 2.5, 'ab', '');"
        "INSERT INTO SP1 VALUES (1, 1, 1, 10), (2, 2, 0, 0);"
        "INSERT INTO SPTerm VALUES (1, 1, 1, 'Urgent'), (2, 1, 2, 'Urgent');"));
    // The kind is set before the first mark is taken, so that the comparison measures the change
    // under test and not the switch of kind.
    if (kind) cn.execute(QStringLiteral("UPDATE SP SET DocId = ?"), {kind});
    const QByteArray before = docservices::DocMark(cn, docservices::kBillTable, 1);
    QVERIFY(!before.isEmpty());
    // Run as a script because one of the changes consists of two statements.
    if (!change.isEmpty()) cn.executeScript(change);
    other.open(path, key);
    QCOMPARE(docservices::DocMark(other, docservices::kBillTable, 1) != before, changed);
    QCOMPARE(docservices::DocMark(cn, docservices::kBillTable, 1) != before, changed);
    // Worked out from the rows as a window reads them, in its own order.
    docservices::MarkSum sum;
    sum.addHeader(docservices::kBillTable, cn.query(QStringLiteral("SELECT * FROM SP WHERE SPId = 1")));
    const docservices::DocTable& bill = docservices::kBillTable;
    // Terms come first, then lines, then TDS figures, the first two in descending order. own[0] is
    // paired with SP1 and own[1] with SPTerm; a swapped pair would describe the rows by the wrong
    // table.
    const std::pair<const char*, const docservices::LineTable*> reads[] = {
        {"SELECT * FROM SPTerm WHERE SPId = 1 ORDER BY TermVal DESC", &bill.own[1]},
        {"SELECT * FROM SPDet WHERE SPId = 1 ORDER BY SPDetId DESC", &bill.lines},
        {"SELECT * FROM SP1 WHERE SPId = 1", &bill.own[0]}};
    for (const auto& [sql, table] : reads)
        for (db::Recordset rs = cn.query(QString::fromLatin1(sql)); !rs.eof(); rs.next())
            sum.addRow(*table, rs);
    // Taken after the change, so the sum has to agree with DocMark for the altered rows as well as
    // for the untouched ones.
    QCOMPARE(sum.result(), docservices::DocMark(cn, docservices::kBillTable, 1));
}

DOCSERVICES_TEST(TestDocEntry)
#include "tst_docentry.moc"
