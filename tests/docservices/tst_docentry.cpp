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
    cn.execute(QStringLiteral("CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, "
                              "DocId INTEGER, DocPref TEXT, DocNo, Act1Id INTEGER, DocDate TEXT)"));
    cn.execute(
        QStringLiteral("INSERT INTO SP VALUES (1, 1, 2, 198, 'QT/', 7, 31, '2026-05-04'), "
                       "(2, 1, 2, 198, NULL, 12, 32, '2026-05-05'), (3, 1, 2, 198, 'QT/', 'abc', 31, NULL)"));
    if (corrupt) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, docservices::ReadSpNumber(cn, spId, 1, 2, docId));
        return;
    }
    const std::optional<docservices::DocNumber> n = docservices::ReadSpNumber(cn, spId, 1, 2, docId);
    QCOMPARE(n.has_value(), found);
    if (!found) return;
    QCOMPARE(n->prefix, prefix);
    QCOMPARE(n->no, no);
}

// Only a file another user keeps locked is said as a busy file ("try again");
// a stored value that cannot be read is not, whatever its number.
void TestDocEntry::busyOnlyForAnotherUsersLock() {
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
    other.begin();
    other.execute(QStringLiteral("INSERT INTO SP VALUES (1, 1)"));
    cn.scalar(QStringLiteral("PRAGMA busy_timeout = 20"));
    const std::optional<db::DbError> locked =
        caught([&] { cn.execute(QStringLiteral("INSERT INTO SP VALUES (2, 1)")); });
    other.rollback();
    QVERIFY(locked);
    QVERIFY(docservices::IsBusyError(*locked));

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
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a null text made empty") << "UPDATE SPDet SET Rmk = '' WHERE Rmk IS NULL" << false;
    QTest::newRow("a line of another bill") << "INSERT INTO SPDet VALUES (9, 2, 1, 4, 'x', NULL)" << false;
    QTest::newRow("a real by a ten-thousandth") << "UPDATE SPDet SET Qty = 2.5001 WHERE SPDetId = 2" << true;
    QTest::newRow("a whole number stored as a real")
        << "UPDATE SPDet SET Qty = 3.0 WHERE SPDetId = 1" << true;
    QTest::newRow("a text stored as a number") << "UPDATE SPDet SET Rmk = 7 WHERE SPDetId = 1" << true;
    QTest::newRow("text moved between columns")
        << "UPDATE SPDet SET Rmk = 'a', Pack = 'bc' WHERE SPDetId = 2" << true;
    QTest::newRow("a blob byte") << "UPDATE SPDet SET Pack = x'0102' WHERE SPDetId = 1" << true;
    QTest::newRow("the header") << "UPDATE SP SET DocNo = 8 WHERE SPId = 1" << true;
    QTest::newRow("a line added") << "INSERT INTO SPDet VALUES (3, 1, 3, 1, NULL, NULL)" << true;
    QTest::newRow("a line removed") << "DELETE FROM SPDet WHERE SPDetId = 2" << true;
}

// The mark of a stored bill changes with any value of its header or lines,
// and is the same for the same rows through another connection.
void TestDocEntry::markFollowsEveryStoredValue() {
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("year.db"));
    const db::Key key = db::Key::fromPassword(QStringLiteral("pw"));
    db::Connection cn, other;
    cn.create(path, key);
    cn.execute(QStringLiteral("CREATE TABLE SP (SPId INTEGER PRIMARY KEY, DocPref TEXT, DocNo)"));
    cn.execute(QStringLiteral("CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, SrNo, Qty, "
                              "Rmk, Pack)"));
    cn.execute(QStringLiteral("INSERT INTO SP VALUES (1, 'PI/', 7), (2, 'PI/', 9)"));
    cn.execute(QStringLiteral("INSERT INTO SPDet VALUES (1, 1, 1, 3, NULL, x'0101'), "
                              "(2, 1, 2, 2.5, 'ab', '')"));
    const QByteArray before = docservices::DocMark(cn, docservices::kBillTable, 1);
    QVERIFY(!before.isEmpty());
    if (!change.isEmpty()) cn.execute(change);
    other.open(path, key);
    QCOMPARE(docservices::DocMark(other, docservices::kBillTable, 1) != before, changed);
    QCOMPARE(docservices::DocMark(cn, docservices::kBillTable, 1) != before, changed);
}

DOCSERVICES_TEST(TestDocEntry)
#include "tst_docentry.moc"
