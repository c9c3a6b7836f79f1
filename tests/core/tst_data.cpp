// Data access with the library's support boxes, amount rounding by the
// company setting, unit conversion and the latest-line lookups.

#include "CoreFixture.h"
#include "DbSwitches.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun03.h"
#include "core/Paths.h"
#include "platform/db/ReadFailed.h"

#include "HeldFile.h"
#include "Prompts.h"

#include <QTest>

#include <functional>
#include <iterator>

using corefix::TempDb;

namespace {

// What a clerk reads of a read that failed on a fault of the program.
const QString kFaultRead =
    QStringLiteral("The program met a fault while working on the company's files, so nothing could be read.\n"
                   "Note what you were doing and tell whoever looks after the program.");

// Bills, orders and opening stock shared by the rate and cost tests. Bill 1 serves the unit cost
// with products 9 and 8. Product 5 has two bills of kind 170 with different party, salesman and
// rates, a later one of kind 165, and one of company 2 that is newer still and must not show up
// for company 1. Products 4 and 6 are unused here, so tests can add lines for them without
// disturbing other figures.
const char* const kBills = R"(
CREATE TABLE SP (SPId INTEGER, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT, Act1Id INTEGER,
  SManId INTEGER, CNTId INTEGER, DocPref TEXT, DocNo INTEGER, DiscRate REAL, STaxRate REAL, AddOthRate REAL,
  LessOthRate REAL);
CREATE TABLE SPDet (SPDetId INTEGER, SPId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL, Disc1Rate REAL, Disc1Val REAL,
  Disc2Rate REAL, Disc2Val REAL, MRPRate REAL, PrdExt5 TEXT, SalesRate REAL, SalRate REAL, SubRate REAL, ExRate REAL,
  ExVal REAL, EduRate REAL, EduVal REAL, UnitId INTEGER, Qty3 REAL, ExumRate REAL, ExPUnit REAL);
CREATE TABLE SPOrd (SPOrdId INTEGER, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT);
CREATE TABLE SPOrdDet (SPOrdDetId INTEGER, SPOrdId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL);
CREATE TABLE OpStk (NewId INTEGER, OldId INTEGER, DocId INTEGER, PrdId INTEGER, Qty REAL, TaxType INTEGER, TaxRate REAL);
INSERT INTO SP VALUES (1, 1, 1, 170, '2023-04-20', 40, 0, 0, 'A', 1, 10, 4, 2, 1);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, Disc1Val, Disc2Val) VALUES (1, 1, 9, 10, 12.5, 5, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, Disc1Val, Disc2Val) VALUES (2, 1, 8, 0, 7, 0, 0);
INSERT INTO SP VALUES (10, 1, 1, 170, '2023-05-01', 40, 70, 0, 'A', 2, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, MRPRate, PrdExt5, SalesRate, SalRate, SubRate, UnitId)
  VALUES (10, 10, 5, 3, 10, 15, '4x', 12, 11, 3, 2);
INSERT INTO SP VALUES (11, 1, 1, 170, '2023-06-01', 41, 71, 0, 'A', 3, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, MRPRate, PrdExt5, SalesRate, SalRate, SubRate, UnitId)
  VALUES (11, 11, 5, 4, 20, 25, '7', 22, 21, 6, 3);
INSERT INTO SP VALUES (12, 1, 1, 165, '2023-07-01', 40, 70, 0, 'S', 1, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, SalesRate, SalRate) VALUES (12, 12, 5, 5, 30, 32, 33);
INSERT INTO SP VALUES (13, 2, 1, 170, '2023-08-01', 40, 70, 0, 'A', 1, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate) VALUES (13, 13, 5, 1, 99);
INSERT INTO SPOrd VALUES (1, 1, 1, 2, '2023-05-05');
INSERT INTO SPOrdDet VALUES (1, 1, 5, 2, 17.5);
INSERT INTO SPOrd VALUES (2, 1, 1, 2, '2023-04-05');
INSERT INTO SPOrdDet VALUES (2, 2, 5, 2, 16);
INSERT INTO OpStk VALUES (1, 1, 99, 5, 100, 11, 12.5);
)";

} // namespace

// Checks the shared read functions, from single values and next numbers up to rounding, unit
// conversion and last rates, against databases built inside each test. Prompts stands in for the
// message boxes: expected texts are registered before the call, and afterwards the test checks
// that they were used or that none came. Reads fail in two ways here: some throw db::ReadFailed
// after the box, while the last-rate and last-line lookups return 0.
class TestData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { corefix::useSampleYear(); }

    // Values go in as parameters, so the apostrophe in O'Brien needs no doubling in the call. A
    // Null field and a missing row both read as empty text, which is 0 as a number, and neither is
    // an error.
    void getFieldVal() {
        TempDb db(QStringLiteral("CREATE TABLE T (Id INTEGER, Name TEXT, Amt REAL);"
                                 "INSERT INTO T VALUES (1, 'O''Brien', 12.5);"
                                 "INSERT INTO T VALUES (2, NULL, NULL);"));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetFieldVal(db.cn(), QStringLiteral("SELECT Name FROM T WHERE Name = ?"),
                                       {QStringLiteral("O'Brien")}),
                 QVariant(QStringLiteral("O'Brien")));
        const QVariant amount =
            LibFun01::GetFieldVal(db.cn(), QStringLiteral("SELECT Amt FROM T WHERE Id = ?"), {1});
        QCOMPARE(amount.toDouble(), 12.5);
        const QVariant nullValue =
            LibFun01::GetFieldVal(db.cn(), QStringLiteral("SELECT Amt FROM T WHERE Id = ?"), {2});
        // Null comes back as a text value and not as an invalid QVariant, so callers can use it as
        // a string without asking first.
        QCOMPARE(nullValue.typeId(), int(QMetaType::QString));
        QCOMPARE(nullValue.toString(), QString());
        const QVariant noRow =
            LibFun01::GetFieldVal(db.cn(), QStringLiteral("SELECT Amt FROM T WHERE Id = ?"), {3});
        QCOMPARE(noRow.toString(), QString());
        QCOMPARE(noRow.toDouble(), 0.0);
        QCOMPARE(prompts.count(), 0);
    }

    // A fault of the query is said in the clerk's words, critical; the
    // database's message and the statement go to the log only.
    void getFieldValSaysAFaultInPlainWords() {
        TempDb db;
        testsupport::Prompts prompts;
        prompts.expect(kFaultRead);
        // After its box the read stops whoever asked: no empty value stands for it.
        QVERIFY_THROWS_EXCEPTION(db::ReadFailed,
                                 LibFun01::GetFieldVal(db.cn(), QStringLiteral("SELECT x FROM Nope")));
        QVERIFY(prompts.allConsumed());
        const ui::Prompt p = prompts.shown().first();
        // This box is critical, while ShowInfoError, tested in infoBoxStyle, uses the milder
        // information style.
        QCOMPARE(p.flags, ui::mb::Critical);
        for (const char* raw : {"no such table", "SELECT", "Nope", "(01/"})
            QVERIFY2(!p.text.contains(QLatin1String(raw)), qPrintable(p.text));
    }

    // The connection was never opened, so even a statement without a table cannot run. It must end
    // like any other failed read, with the box and then the exception, and the number 3704 must
    // not reach the clerk.
    void getFieldValOnAClosedConnection() {
        db::Connection closed;
        testsupport::Prompts prompts;
        prompts.expect(kFaultRead);
        QVERIFY_THROWS_EXCEPTION(db::ReadFailed, LibFun01::GetFieldVal(closed, QStringLiteral("SELECT 1")));
        QVERIFY(prompts.allConsumed());
        QVERIFY2(!prompts.lastText().contains(QLatin1String("3704")), qPrintable(prompts.lastText()));
    }

    void getNextId_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<qint64>("next");
        // max() over an empty table still returns one row, holding Null. That counts as 0, and
        // numbering starts at 1.
        QTest::newRow("empty table") << "SELECT max(Id) FROM Empty" << QVariantList() << qint64(1);
        QTest::newRow("max 41") << "SELECT max(Id) FROM T" << QVariantList() << qint64(42);
        // The maximum 7.0 comes from a REAL column and must still give the whole number 8.
        QTest::newRow("REAL maximum") << "SELECT max(Amt) FROM T" << QVariantList() << qint64(8);
        // The stored prefix ' po ' matches 'PO' once trimmed and put in capitals, so 7 leads to 8.
        // The 30 of prefix AB and the 50 of the other year would give 31 or 51 if a condition were
        // lost.
        QTest::newRow("number of a prefix") << "SELECT max(DocNo) FROM SPOrd WHERE NewId = ? AND OldId = ? "
                                               "AND DocId = ? AND upper(trim(DocPref)) = ?"
                                            << QVariantList{1, 1, 2, QStringLiteral("PO")} << qint64(8);
        QTest::newRow("prefix nobody uses") << "SELECT max(DocNo) FROM SPOrd WHERE NewId = ? AND OldId = ? "
                                               "AND DocId = ? AND upper(trim(DocPref)) = ?"
                                            << QVariantList{1, 1, 2, QStringLiteral("ZZ")} << qint64(1);
        // Without max() the query returns no row at all, a different path from the single Null
        // row, and it has to start at 1 as well.
        QTest::newRow("no row at all") << "SELECT Id FROM T WHERE Id < 0" << QVariantList() << qint64(1);
    }
    void getNextId() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(qint64, next);
        TempDb db(QStringLiteral(
            "CREATE TABLE Empty (Id INTEGER);"
            "CREATE TABLE T (Id INTEGER, Amt REAL);"
            "INSERT INTO T VALUES (41, 7.0); INSERT INTO T VALUES (3, 2.5);"
            "CREATE TABLE SPOrd (NewId INTEGER, OldId INTEGER, DocId INTEGER, DocPref TEXT, DocNo INTEGER);"
            "INSERT INTO SPOrd VALUES (1, 1, 2, ' po ', 7);"
            "INSERT INTO SPOrd VALUES (1, 1, 2, 'AB', 30);"
            "INSERT INTO SPOrd VALUES (1, 2, 2, 'PO', 50);"));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetNextId(db.cn(), sql, params), next);
        QCOMPARE(prompts.count(), 0);
    }

    // The optional tag must change neither the exception nor the wording for the clerk, so the
    // same failure is run with and without one.
    void getNextIdAfterAnError_data() {
        QTest::addColumn<QString>("tag");
        QTest::newRow("with a tag") << "frmPO";
        QTest::newRow("without a tag") << "";
    }
    // A failed read must not fall back to 1, the answer for an empty table, since that number may
    // already be in use. The misspelt table name makes the statement fail and must not appear in
    // the box.
    void getNextIdAfterAnError() {
        QFETCH(QString, tag);
        TempDb db;
        testsupport::Prompts prompts;
        prompts.expect(kFaultRead);
        QVERIFY_THROWS_EXCEPTION(
            db::ReadFailed,
            LibFun01::GetNextId(db.cn(), QStringLiteral("SELECT max(SPOrdId) FROM SPOrdd"), {}, tag));
        QVERIFY(prompts.allConsumed());
        QVERIFY2(!prompts.lastText().contains(QLatin1String("SPOrdd")), qPrintable(prompts.lastText()));
    }

    void recExists() {
        TempDb db(
            QStringLiteral("CREATE TABLE T (Id INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (1);"
                           "INSERT INTO T VALUES (2);"));
        testsupport::Prompts prompts;
        QVERIFY(LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Id = ?"), {2}));
        // Two rows match here; the question is whether there is at least one, so duplicates are
        // still a yes.
        QVERIFY(LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Id = ?"), {1}));
        QVERIFY(!LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Id = ?"), {3}));
        // The whole text is bound as one value and compared with Id. Pasted into the statement it
        // would have matched each row.
        QVERIFY(!LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Id = ?"),
                                     {QStringLiteral("1 OR 1=1")}));
        QCOMPARE(prompts.count(), 0);
        prompts.expect(kFaultRead);
        QVERIFY_THROWS_EXCEPTION(
            db::ReadFailed, LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Idd = 1")));
        QVERIFY(prompts.allConsumed());
        QVERIFY2(!prompts.lastText().contains(QLatin1String("Idd")), qPrintable(prompts.lastText()));
        // A wrong number of values is an error too, never a silent result.
        prompts.expect(QStringLiteral("The statement takes 1 parameters, 0 were given."));
        QVERIFY_THROWS_EXCEPTION(
            db::ReadFailed, LibFun01::RecExists(db.cn(), QStringLiteral("SELECT * FROM T WHERE Id = ?")));
        QVERIFY(prompts.allConsumed());
    }

    // A read of a file another program holds. Held through the wait: the busy
    // box, then db::ReadFailed, never an empty text, 0, false or an unrounded
    // net. Given back during the wait: the value, without a box.
    void readOfAHeldFile_data() {
        QTest::addColumn<int>("reader");
        QTest::addColumn<bool>("givenBack");
        // The position in this list is the case's reader number. It must keep the same order as
        // reads and expected in the test below, or a case would run one function and be compared
        // with the result of another.
        const char* const readers[] = {"GetFieldVal", "GetNextId", "RecExists", "RoundAmt",
                                       "RoundAmt of a figure"};
        for (int r = 0; r < int(std::size(readers)); ++r) {
            QTest::addRow("%s, held through the wait", readers[r]) << r << false;
            QTest::addRow("%s, given back during the wait", readers[r]) << r << true;
        }
    }
    void readOfAHeldFile() {
        QFETCH(int, reader);
        QFETCH(bool, givenBack);
        const int waitBefore = db::busyTimeoutMs();
        // With 20000 ms the file, released after 200 ms, comes free well inside the wait. With 300
        // ms the wait runs out quickly, and the box then speaks of 0 point something seconds.
        testsupport::dbSwitches().setBusyTimeoutMs(givenBack ? 20000 : 300);
        TempDb db(QStringLiteral("CREATE TABLE NewMst (NewId INTEGER, NewName TEXT, NewRes1 TEXT);"
                                 "INSERT INTO NewMst VALUES (3, 'Demo', '00062');"));
        // The old setting is put back as soon as the database is open. The connection keeps the
        // wait that was in force when it was opened, so the order of setting, opening and
        // restoring matters.
        testsupport::dbSwitches().setBusyTimeoutMs(waitBefore);
        // The functions return different types; wrapping each in a QVariant lets one test body run
        // them all. They capture db by reference and are called later, once the file is held.
        const std::function<QVariant()> reads[] = {
            [&] {
                return LibFun01::GetFieldVal(
                    db.cn(), QStringLiteral("SELECT NewName FROM NewMst WHERE NewId = ?"), {3});
            },
            [&] {
                return QVariant(
                    LibFun01::GetNextId(db.cn(), QStringLiteral("SELECT max(NewId) FROM NewMst")));
            },
            [&] {
                return QVariant(LibFun01::RecExists(
                    db.cn(), QStringLiteral("SELECT * FROM NewMst WHERE NewId = ?"), {3}));
            },
            [&] { return QVariant(LibFun01::RoundAmt(db.cn(), 3, Currency::fromDouble(123.37)).toDouble()); },
            [&] { return QVariant(LibFun01::RoundAmt(db.cn(), 3, 123.37)); },
        };
        // GetNextId gives 3 + 1 = 4. The setting '00062' rounds to the nearest whole, so 123.37
        // becomes 123 in both forms of RoundAmt; 123.37 coming back would mean that the setting
        // was not read.
        const QVariant expected[] = {QStringLiteral("Demo"), qint64(4), true, 123.0, 123.0};

        // Taken after the tables are filled and before the read, since the setup itself needs the
        // file free.
        testsupport::HeldFile held(db.cn().path(), corefix::key());
        testsupport::Prompts prompts;
        if (givenBack) {
            held.releaseAfter(200);
            // Compared as text, because the values are of different types, such as a string, a
            // whole number and a bool.
            QCOMPARE(reads[reader]().toString(), expected[reader].toString());
            QCOMPARE(prompts.count(), 0);
            return;
        }
        // The expected text is just a part of the message: the digits after the point depend on
        // how long the wait really took. The fixed ending is checked separately below.
        prompts.expect(QStringLiteral("The company's files stayed busy for 0."));
        QVERIFY_THROWS_EXCEPTION(db::ReadFailed, reads[reader]());
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.count(), 1);
        QVERIFY2(
            prompts.lastText().endsWith(QStringLiteral(", so nothing could be read.\nThe window keeps what "
                                                       "you typed: try again and it will go through.")),
            qPrintable(prompts.lastText()));
        // Given back, the same read goes through.
        held.release();
        // The same connection is used again, so a read that timed out must leave it fit for use.
        // The count staying at 1 shows that no second box came.
        QCOMPARE(reads[reader]().toString(), expected[reader].toString());
        QCOMPARE(prompts.count(), 1);
    }

    // The fourth character of the setting is the step: 1 to 6 stand for 0.05, 0.1, 0.2, 0.25, 0.5
    // and 1, and 0 leaves the amount alone. The fifth is the method: 1 rounds up, 2 to the
    // nearest, other digits drop the fraction. A stepCode of -1 means that the setting decides;
    // another value is the caller's own step.
    void roundAmt_data() {
        QTest::addColumn<QVariant>("res1"); // invalid: no company row
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("stepCode");
        QTest::addColumn<double>("result");
        QTest::addColumn<QString>("box");
        const QVariant none;
        auto s = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
        QTest::newRow("0.05 up") << s("00011") << 123.37 << -1 << 123.40 << "";
        // 123.37 lies between 123.35 and 123.40 and is 0.02 from the lower one, so nearest goes
        // down where method 1 goes up.
        QTest::newRow("0.05 nearest") << s("00012") << 123.37 << -1 << 123.35 << "";
        QTest::newRow("1 up") << s("00061") << 123.37 << -1 << 124.0 << "";
        QTest::newRow("1 nearest") << s("00062") << 123.37 << -1 << 123.0 << "";
        QTest::newRow("1 nearest half") << s("00062") << 123.50 << -1 << 124.0 << "";
        // 10.125 is exactly halfway between 10.00 and 10.25, and a half goes up.
        QTest::newRow("0.25 half a step up") << s("00042") << 10.125 << -1 << 10.25 << "";
        // Methods beyond 2 ignore the step: even with 0.05 set, 123.37 falls to 123 and not to
        // 123.35.
        QTest::newRow("method 3 drops") << s("00013") << 123.37 << -1 << 123.0 << "";
        QTest::newRow("method 9 drops") << s("00069") << 123.37 << -1 << 123.0 << "";
        QTest::newRow("0.5 up 10.01") << s("00051") << 10.01 << -1 << 10.50 << "";
        QTest::newRow("0.5 up 10.50 stays") << s("00051") << 10.50 << -1 << 10.50 << "";
        QTest::newRow("0.5 up 10.51") << s("00051") << 10.51 << -1 << 11.0 << "";
        QTest::newRow("0.5 nearest 10.24") << s("00052") << 10.24 << -1 << 10.0 << "";
        QTest::newRow("0.5 nearest 10.25") << s("00052") << 10.25 << -1 << 10.50 << "";
        QTest::newRow("0.5 nearest 10.74") << s("00052") << 10.74 << -1 << 10.50 << "";
        QTest::newRow("0.5 nearest 10.75") << s("00052") << 10.75 << -1 << 11.0 << "";
        QTest::newRow("0.1 up") << s("00021") << 7.01 << -1 << 7.1 << "";
        QTest::newRow("0.2 up") << s("00031") << 7.01 << -1 << 7.2 << "";
        // A four-character setting is long enough for the step. The missing method counts as 1,
        // and so does a letter in its place, as the next case shows.
        QTest::newRow("no method is up") << s("0005") << 10.01 << -1 << 10.50 << "";
        QTest::newRow("non-numeric method is up") << s("0006x") << 123.37 << -1 << 124.0 << "";
        QTest::newRow("code 0 keeps the fraction") << s("00001") << 10.37 << -1 << 10.37 << "";
        QTest::newRow("negative amount") << s("00062") << -5.30 << -1 << -5.0 << "";
        // Up means towards the greater number, also below zero: -5.33 goes to -5.30 and not to
        // -5.35.
        QTest::newRow("negative amount up") << s("00011") << -5.33 << -1 << -5.30 << "";
        QTest::newRow("whole amount") << s("00061") << 17.0 << -1 << 17.0 << "";
        // An unknown step leaves the amount as it is and says so in a box. A blank in its place is
        // treated the same way and is not read as 0.
        QTest::newRow("code 7") << s("00071") << 10.37 << -1 << 10.37
                                << "Rounding value is not given properly";
        QTest::newRow("blank code") << s("000 1") << 10.37 << -1 << 10.37
                                    << "Rounding value is not given properly";
        QTest::newRow("setting too short")
            << s("00") << 10.37 << -1 << 10.37 << "Rounding value is not given in database";
        // A typed but null QVariant: valid, so the company row is written with Null in the
        // setting. The invalid QVariant of the next case writes no row, and a missing company
        // leaves the amount unrounded without a box.
        QTest::newRow("setting Null") << QVariant(QMetaType(QMetaType::QString)) << 10.37 << -1 << 10.37
                                      << "Rounding value is not given in database";
        QTest::newRow("no company") << none << 10.37 << -1 << 10.37 << "";
        // The caller's step also sets aside the stored method: the setting says nearest, which
        // would give 10.00, but 10.24 goes up to 10.50.
        QTest::newRow("caller's code, method up") << s("00062") << 10.24 << 5 << 10.50 << "";
        QTest::newRow("caller's code 0") << s("00062") << 10.24 << 0 << 10.24 << "";
        QTest::newRow("caller's code 7")
            << s("00062") << 10.24 << 7 << 10.24 << "Rounding value is not given properly";
        // -1 is the one negative value with a meaning; -2 is refused like any unknown step.
        QTest::newRow("caller's code -2")
            << s("00062") << 10.24 << -2 << 10.24 << "Rounding value is not given properly";
    }
    void roundAmt() {
        QFETCH(QVariant, res1);
        QFETCH(double, amount);
        QFETCH(int, stepCode);
        QFETCH(double, result);
        QFETCH(QString, box);
        TempDb db(QStringLiteral("CREATE TABLE NewMst (NewId INTEGER, NewName TEXT, NewRes1 TEXT);"));
        if (res1.isValid())
            db.cn().execute(QStringLiteral("INSERT INTO NewMst VALUES (?, ?, ?)"),
                            {3, QStringLiteral("Demo"), res1});
        testsupport::Prompts prompts;
        // Registered twice because the test calls both forms of RoundAmt, for double and for
        // Currency, and each shows its own box.
        if (!box.isEmpty()) prompts.expect(box).expect(box);
        QCOMPARE(LibFun01::RoundAmt(db.cn(), 3, amount, stepCode), result);
        const Currency exact = LibFun01::RoundAmt(db.cn(), 3, Currency::fromDouble(amount), stepCode);
        // The Currency form must land on the same amount as the double form, so a caller can
        // change from one to the other without a difference in the bill.
        QCOMPARE(exact, Currency::fromDouble(result));
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.count(), box.isEmpty() ? 0 : 2);
        if (!box.isEmpty()) {
            QCOMPARE(prompts.shown().first().flags, ui::mb::OKOnly);
            QCOMPARE(prompts.shown().first().title, ui::applicationTitle());
        }
    }

    // A factor says how many of the second unit make one of the first, so a row read forwards
    // multiplies and read backwards divides. Where no row links the units directly, rows are
    // chained. When no way is found the quantity comes back unchanged with a box, so a caller that
    // ignores the box goes on with the old unit's figure.
    void convertQty_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("result");
        QTest::addColumn<bool>("box");
        QTest::newRow("same unit") << 4 << 4 << 3.5 << 3.5 << false;
        QTest::newRow("straight row") << 1 << 2 << 2.5 << 2500.0 << false;
        QTest::newRow("row read backwards") << 2 << 1 << 2500.0 << 2.5 << false;
        // There is no row from 3 to 2, so the way goes over unit 1: 2 x 50 x 1000 = 100000.
        QTest::newRow("two rows onward") << 3 << 2 << 2.0 << 100000.0 << false;
        QTest::newRow("two rows backwards") << 2 << 3 << 100000.0 << 2.0 << false;
        // Both units lead to unit 1, so the second row is read backwards: 1 x 1000 / 50 = 20.
        QTest::newRow("onward then backwards") << 4 << 3 << 1.0 << 20.0 << false;
        // Unit 0 stands for the product's PrdUnit1Id, which is 1 here, so this is the same as
        // going from 1 to 2.
        QTest::newRow("0 is the base unit (from)") << 0 << 2 << 1.0 << 1000.0 << false;
        QTest::newRow("0 is the base unit (to)") << 3 << 0 << 1.0 << 50.0 << false;
        QTest::newRow("0 to the base unit itself") << 0 << 1 << 7.0 << 7.0 << false;
        QTest::newRow("no binary noise") << 10 << 11 << 12.0 << 1.2 << false;
        QTest::newRow("no path") << 1 << 9 << 5.0 << 5.0 << true;
        // Units 5 and 6 point at each other. The search has to remember where it has been, or it
        // would go round without end looking for 7.
        QTest::newRow("circle without the target") << 5 << 7 << 5.0 << 5.0 << true;
        // Rows from 1 to 8 do exist, but one belongs to company 2 and the other to product 2, so
        // both filters are needed to find nothing.
        QTest::newRow("another company's row") << 1 << 8 << 5.0 << 5.0 << true;
        // A factor of 0 would turn the quantity into 0 forwards and divide by zero backwards, so
        // such a row is treated as no link.
        QTest::newRow("zero factor is no path") << 12 << 13 << 5.0 << 5.0 << true;
    }
    void convertQty() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, qty);
        QFETCH(double, result);
        QFETCH(bool, box);
        TempDb db(QStringLiteral("CREATE TABLE PrdMst (PrdId INTEGER, PrdUnit1Id INTEGER);"
                                 "INSERT INTO PrdMst VALUES (1, 1);"
                                 "CREATE TABLE UnitCnv (NewId INTEGER, PrdId INTEGER, FrUnitId INTEGER, "
                                 "ToUnitId INTEGER, Factor REAL);"
                                 "INSERT INTO UnitCnv VALUES (1, 1, 1, 2, 1000);" // kg -> g
                                 "INSERT INTO UnitCnv VALUES (1, 1, 3, 1, 50);"   // bag -> kg
                                 "INSERT INTO UnitCnv VALUES (1, 1, 4, 1, 1000);" // tonne -> kg
                                 "INSERT INTO UnitCnv VALUES (1, 1, 5, 6, 2);"
                                 "INSERT INTO UnitCnv VALUES (1, 1, 6, 5, 0.5);"
                                 "INSERT INTO UnitCnv VALUES (1, 1, 10, 11, 0.1);"
                                 "INSERT INTO UnitCnv VALUES (1, 1, 12, 13, 0);"
                                 "INSERT INTO UnitCnv VALUES (2, 1, 1, 8, 3);"
                                 "INSERT INTO UnitCnv VALUES (1, 2, 1, 8, 3);"));
        testsupport::Prompts prompts;
        if (box) prompts.expect(QStringLiteral("Quantity coversion not found for selected Unit."));
        QCOMPARE(LibFun01::ConvertQty(db.cn(), 1, 1, from, to, qty), result);
        QVERIFY(prompts.allConsumed());
        QCOMPARE(prompts.count(), box ? 1 : 0);
        if (box) {
            QCOMPARE(prompts.shown().first().title, QStringLiteral("Message"));
            QCOMPARE(prompts.shown().first().flags, ui::mb::Critical);
        }
    }

    void ratePerUnit() {
        TempDb db(QStringLiteral(
            "CREATE TABLE PrdMst (PrdId INTEGER, PrdUnit1Id INTEGER); INSERT INTO PrdMst VALUES (1, 1);"
            "CREATE TABLE UnitCnv (NewId INTEGER, PrdId INTEGER, FrUnitId INTEGER, ToUnitId INTEGER, Factor "
            "REAL);"
            "INSERT INTO UnitCnv VALUES (1, 1, 3, 1, 50); INSERT INTO UnitCnv VALUES (1, 1, 1, 4, 3);"));
        testsupport::Prompts prompts;
        // With equal units the 500 comes back as it is and the quantity of 2 plays no part. With
        // different units it is divided by the converted quantity, as the next lines show.
        QCOMPARE(LibFun01::RatePerUnit(db.cn(), 1, 1, 3, 3, 2, 500), 500.0);
        QCOMPARE(LibFun01::RatePerUnit(db.cn(), 1, 1, 3, 1, 2, 500), 5.0);     // 2 bags are 100 kg
        // 1 of unit 1 is 3 of unit 4, and 100 / 3 is cut to 33.3333. QCOMPARE allows doubles a
        // tiny relative difference, far smaller than the one to the unrounded figure, so the
        // rounding is really tested.
        QCOMPARE(LibFun01::RatePerUnit(db.cn(), 1, 1, 1, 4, 1, 100), 33.3333); // rounded to 4 places
        QCOMPARE(LibFun01::RatePerUnit(db.cn(), 1, 1, 3, 1, 0, 500), 0.0);     // nothing to spread over
        QCOMPARE(prompts.count(), 0);
    }

    void isActOfGrpType_data() {
        QTest::addColumn<int>("actId");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("result");
        QTest::newRow("party in list")
            << 31 << QStringList{QStringLiteral("PRTY"), QStringLiteral("CASH")} << true;
        QTest::newRow("group type not in list")
            << 32 << QStringList{QStringLiteral("PRTY"), QStringLiteral("CASH")} << false;
        // Group 0 exists in the table with the type PRTY, so the join alone would say yes; the id
        // 0 has to be ruled out separately.
        QTest::newRow("group id 0 does not count") << 33 << QStringList{QStringLiteral("PRTY")} << false;
        QTest::newRow("unknown account") << 99 << QStringList{QStringLiteral("PRTY")} << false;
        // No types means no match; an empty list must not be read as no restriction.
        QTest::newRow("empty list") << 31 << QStringList{} << false;
        // The quote inside the text would end the SQL string and make the condition true if the
        // types were pasted into the statement.
        QTest::newRow("text is a value, not SQL")
            << 32 << QStringList{QStringLiteral("X') OR 1=1 --")} << false;
    }
    void isActOfGrpType() {
        QFETCH(int, actId);
        QFETCH(QStringList, types);
        QFETCH(bool, result);
        TempDb db(QStringLiteral(
            "CREATE TABLE ActGrpMst (ActGrpId INTEGER, ActGrpType TEXT);"
            "CREATE TABLE ActMst (ActId INTEGER, ActGrpId INTEGER);"
            "INSERT INTO ActGrpMst VALUES (4, 'PRTY'); INSERT INTO ActGrpMst VALUES (24, 'LIAB');"
            "INSERT INTO ActGrpMst VALUES (0, 'PRTY');"
            "INSERT INTO ActMst VALUES (31, 4); INSERT INTO ActMst VALUES (32, 24);"
            "INSERT INTO ActMst VALUES (33, 0);"));
        QCOMPARE(LibFun01::IsActOfGrpType(db.cn(), actId, types), result);
    }

    // The flag is one character of NewRes1, counted from 1: the eighth of ABCDEFGHIJ is H. Number
    // 5 gives empty text although the setting has a character there, so not each position can be
    // asked for. A setting too short for the position gives empty text as well.
    void companyFlag() {
        TempDb db(QStringLiteral(
            "CREATE TABLE NewMst (NewId INTEGER, NewRes1 TEXT);"
            "INSERT INTO NewMst VALUES (1, 'ABCDEFGHIJ'); INSERT INTO NewMst VALUES (2, 'ABC');"));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetCompFlag(1, 8, db.cn()), QStringLiteral("H"));
        QCOMPARE(LibFun01::GetCompFlag(1, 9, db.cn()), QStringLiteral("I"));
        QCOMPARE(LibFun01::GetCompFlag(1, 5, db.cn()), QString());
        QCOMPARE(LibFun01::GetCompFlag(2, 8, db.cn()), QString());
        QCOMPARE(prompts.count(), 0);
        prompts.expect(
            QStringLiteral("The requested company information can not be retrieved. (LibFun01/20)"));
        // An unknown company answers "E" together with a box. It is an error mark and not the
        // fifth character of a setting, so callers that test for particular flags must reckon with
        // it.
        QCOMPARE(LibFun01::GetCompFlag(7, 8, db.cn()), QStringLiteral("E"));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Internal working error"));
        QVERIFY(prompts.allConsumed());
    }

    // Field 6 holds the lower end of a product's range and field 7 the upper end: product 5 covers
    // 10 to 20, product 3 covers 15 to 30 and product 7 covers 0 to 5.
    void productFieldRanges_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("inRowOrder");
        QTest::addColumn<int>("byProduct");
        QTest::newRow("first row's range") << 12 << 5 << 5;
        // 16 lies in the ranges of both 5 and 3. FindPrdByRange takes the one whose rows come
        // first, PrdIdByFieldRange the lower product id, so the two are not interchangeable where
        // ranges overlap.
        QTest::newRow("row order and product order differ") << 16 << 5 << 3;
        QTest::newRow("a later range") << 25 << 3 << 3;
        // The upper end is stored as '5 kg' and has to be read by its leading number, or 4 would
        // not fall into the range.
        QTest::newRow("field value with a unit") << 4 << 7 << 7;
        QTest::newRow("beyond every range") << 40 << 0 << 0;
    }
    void productFieldRanges() {
        QFETCH(int, number);
        QFETCH(int, inRowOrder);
        QFETCH(int, byProduct);
        TempDb db(QStringLiteral(
            "CREATE TABLE PrdDetFld (PrdDetFldId INTEGER, PrdId INTEGER, PrdFldId INTEGER, PrdFldVal TEXT);"
            "INSERT INTO PrdDetFld VALUES (1, 5, 6, '10'); INSERT INTO PrdDetFld VALUES (2, 5, 7, '20');"
            "INSERT INTO PrdDetFld VALUES (3, 3, 6, '15'); INSERT INTO PrdDetFld VALUES (4, 3, 7, '30');"
            "INSERT INTO PrdDetFld VALUES (5, 7, 6, '0'); INSERT INTO PrdDetFld VALUES (6, 7, 7, '5 kg');"
            "INSERT INTO PrdDetFld VALUES (7, 5, 1, 'Steel');"));
        QCOMPARE(LibFun01::FindPrdByRange(number, db.cn()), inRowOrder);
        QCOMPARE(LibFun03::PrdIdByFieldRange(db.cn(), number), byProduct);
        QCOMPARE(LibFun01::GetPrdFldVal1(db.cn(), 5), QStringLiteral("Steel"));
        // Product 3 has range fields but no field 1, which reads as empty text.
        QCOMPARE(LibFun01::GetPrdFldVal1(db.cn(), 3), QString());
    }

    void lineUnitCost() {
        TempDb db(QString::fromLatin1(kBills));
        testsupport::Prompts prompts;
        // net 125 - 5 = 120; less 10 %, plus 4 % and 2 %, less 1 %: 114 over 10 units
        QCOMPARE(LibFun01::GetLineUnitCost(1, 9, db.cn(), 1, 1), 11.4);
        QCOMPARE(LibFun01::GetLineUnitCost(1, 8, db.cn(), 1, 1), 0.0);   // no quantity: divided by 1
        QCOMPARE(LibFun01::GetLineUnitCost(1, 77, db.cn(), 1, 1), 0.0);  // no such line
        QCOMPARE(LibFun01::GetLineUnitCost(13, 5, db.cn(), 1, 1), 0.0);  // another company's bill
        QCOMPARE(LibFun01::GetLineUnitCost(13, 5, db.cn(), 2, 1), 99.0); // ... asked for by that company
        QCOMPARE(prompts.count(), 0);
    }

    // Every header percent is taken of the line's net, never of the cost
    // worked out so far: a discount and a tax of 10 % each leave 100 at 100.
    void lineUnitCostOnTheNet_data() {
        QTest::addColumn<QString>("figures"); // qty rate disc1Val disc2Val discRate staxRate addRate lessRate
        QTest::addColumn<double>("cost");
        // The line is 4 x 25 = 100 and the discount 10, which leaves 90 over 4 units.
        QTest::newRow("discount only") << "4 25 0 0 10 0 0 0" << 22.5;
        // 100 - 10 + 10 = 100, or 25 a unit. Taking the tax of the discounted 90 would give 99 and
        // 24.75.
        QTest::newRow("discount and tax, each of the net") << "4 25 0 0 10 10 0 0" << 25.0;
        QTest::newRow("tax, addition and less-other of the net") << "4 25 0 0 0 10 10 10" << 27.5;
        // The line's own discounts come off first: 100 - 6 - 4 = 90. Then 10 % off and 5 % on,
        // both of 90, make 90 - 9 + 4.5 = 85.5, and over 4 units 21.375.
        QTest::newRow("line discounts before the percents") << "4 25 6 4 10 5 0 0" << 21.375;
    }
    void lineUnitCostOnTheNet() {
        QFETCH(QString, figures);
        QFETCH(double, cost);
        // The first four figures go into the line and the last four into the header. The header is
        // inserted first, but both carry bill id 20, which is what joins them.
        const QStringList f = figures.split(QLatin1Char(' '));
        TempDb db(QString::fromLatin1(kBills));
        db.cn().execute(
            QStringLiteral("INSERT INTO SP VALUES (20, 1, 1, 170, '2023-09-01', 40, 0, 0, 'A', 9, ?, "
                           "?, ?, ?)"),
            {f[4].toDouble(), f[5].toDouble(), f[6].toDouble(), f[7].toDouble()});
        db.cn().execute(
            QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate, Disc1Val, Disc2Val) "
                           "VALUES (20, 20, 4, ?, ?, ?, ?)"),
            {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble()});
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetLineUnitCost(20, 4, db.cn(), 1, 1), cost);
        QCOMPARE(prompts.count(), 0);
    }

    void lastRate_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("party");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("salesSwitch");
        QTest::addColumn<double>("result");
        const QList<int> none;
        QTest::newRow("latest rate") << 170 << 1 << 2 << 0 << none << 0 << 20.0;
        // Party 40 has an older bill at 10; the newer one at 20 belongs to party 41.
        QTest::newRow("latest rate of a party") << 170 << 1 << 2 << 40 << none << 0 << 10.0;
        // Code 8 reads MRPRate from the newest bill even though party 40 is handed in; that
        // party's own bill would give 15.
        QTest::newRow("MRP ignores the party") << 170 << 1 << 8 << 40 << none << 0 << 25.0;
        // For code 13 the party argument is compared with SManId: salesman 70 has the bill with
        // SubRate 3, and the newer bill of salesman 71 has 6.
        QTest::newRow("code 13 looks at the salesman") << 170 << 1 << 13 << 70 << none << 0 << 3.0;
        // PrdExt5 is text, here '4x', and its leading number is the result.
        QTest::newRow("PrdExt5 as a number") << 170 << 1 << 11 << 40 << none << 0 << 4.0;
        QTest::newRow("sale rate") << 170 << 1 << 12 << 0 << none << 0 << 21.0;
        // The last argument chooses between two columns of the same bill: 0 reads SalRate, 21, and
        // 1 reads SalesRate, 22.
        QTest::newRow("sales rate switch") << 170 << 1 << 12 << 0 << none << 1 << 22.0;
        // With document kind 0 the list decides which kinds count. Among 165 and 170, party 40's
        // newest bill is the 165 of 1 July, with SalRate 33.
        QTest::newRow("list of kinds") << 0 << 1 << 12 << 40 << QList<int>{165, 170} << 0 << 33.0;
        // An empty list matches no document; it does not mean any kind.
        QTest::newRow("empty list of kinds") << 0 << 1 << 12 << 0 << none << 0 << 0.0;
        QTest::newRow("mode 2") << 170 << 2 << 2 << 0 << none << 0 << 0.0;
        // Mode 2 answers for MRP but not for the plain rate, which the case before shows as 0. It
        // takes the earliest bill, 15, where mode 1 takes 25.
        QTest::newRow("mode 2 MRP is the earliest") << 170 << 2 << 8 << 0 << none << 0 << 15.0;
        QTest::newRow("unknown code") << 170 << 1 << 3 << 0 << none << 0 << 0.0;
        QTest::newRow("no line") << 198 << 1 << 2 << 0 << none << 0 << 0.0;
    }
    void lastRate() {
        QFETCH(int, docId);
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(int, party);
        QFETCH(QList<int>, kinds);
        QFETCH(int, salesSwitch);
        QFETCH(double, result);
        TempDb db(QString::fromLatin1(kBills));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, docId, 1, 1, mode, code, party, kinds, salesSwitch),
                 result);
        QCOMPARE(prompts.count(), 0);
    }

    // A party's last rate is read from its own bills, the company's first
    // account (id 1) too, whatever bill another party had later; of two
    // bills on one day the later saved (higher id) gives it.
    void lastRateOfAParty_data() {
        // Party 0 means no party filter, so any id from 1 upwards, the first account included, has
        // to be treated as a real party.
        QTest::addColumn<int>("party");
        QTest::addColumn<double>("result");
        QTest::newRow("the first account, another party's bill later") << 1 << 11.0;
        QTest::newRow("the party of the later bill") << 40 << 12.0;
        // Bills 32 and 33 are both dated 15 May, so the date alone leaves the order open; the
        // higher id makes the result 14 and not 13.
        QTest::newRow("two bills on one day") << 41 << 14.0;
        QTest::newRow("no party: the latest bill") << 0 << 12.0;
        QTest::newRow("a party without a bill") << 42 << 0.0;
    }
    void lastRateOfAParty() {
        QFETCH(int, party);
        QFETCH(double, result);
        TempDb db(QString::fromLatin1(kBills) + QStringLiteral(R"(
INSERT INTO SP VALUES (30, 1, 1, 170, '2023-05-01', 1, 0, 0, 'A', 30, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate) VALUES (30, 30, 6, 1, 11);
INSERT INTO SP VALUES (31, 1, 1, 170, '2023-06-01', 40, 0, 0, 'A', 31, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate) VALUES (31, 31, 6, 1, 12);
INSERT INTO SP VALUES (32, 1, 1, 170, '2023-05-15', 41, 0, 0, 'A', 32, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate) VALUES (32, 32, 6, 1, 13);
INSERT INTO SP VALUES (33, 1, 1, 170, '2023-05-15', 41, 0, 0, 'A', 33, 0, 0, 0, 0);
INSERT INTO SPDet (SPDetId, SPId, PrdId, Qty, Rate) VALUES (33, 33, 6, 1, 14);
)"));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 6, 170, 1, 1, 1, 2, party, {}, 0), result);
        QCOMPARE(prompts.count(), 0);
    }

    // When the current file has no line of the kind, the sale rate is looked up in the previous
    // year's file. That file is found through OldMst by company and dates, and opened from the
    // program folder.
    void lastSaleRateFromThePreviousYear() {
        TempDb db(QString::fromLatin1(kBills));
        // The older file's bills carry year id 7, which is neither the 1 handed in nor the 0 of
        // its OldMst row. The 44 can be found only if the lookup there does not filter on either
        // of them.
        db.create(QStringLiteral("Y2022.sdb"),
                  QString::fromLatin1(kBills) +
                      QStringLiteral(
                          "UPDATE SP SET OldId = 7; "
                          "INSERT INTO SP VALUES (20, 1, 7, 198, '2023-01-09', 40, 0, 0, 'Q', 1, 0, 0, 0, 0);"
                          "INSERT INTO SPDet (SPDetId, SPId, PrdId, SalRate) VALUES (20, 20, 5, 44);"));
        // The file name is stored with blanks around it and must be trimmed before it is used.
        // Company 2 has a previous year of its own, whose file does not exist in the folder, so
        // choosing the wrong row would not find 44.
        const QString sys = db.create(
            QStringLiteral("VLSYSDB.MDB"),
            QStringLiteral(
                "CREATE TABLE OldMst (NewId INTEGER, OldId INTEGER, OldFrDt TEXT, OldToDt TEXT, DbName TEXT);"
                "INSERT INTO OldMst VALUES (1, 0, '2022-04-01', '2023-03-31', ' Y2022.sdb ');"
                "INSERT INTO OldMst VALUES (1, 1, '2023-04-01', '2024-03-31', 'test.sdb');"
                "INSERT INTO OldMst VALUES (2, 5, '2022-04-01', '2023-03-31', 'Other.sdb');"));
        // The lookup reads the program folder and the system database from globals, so both must
        // be set before the first call. They are put back at the end for the tests that follow.
        Paths::setProgramFolder(db.folder());
        Globals::cnSysDb.open(sys, corefix::key());
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, 198, 1, 1, 1, 12, 0, {}, 0), 44.0);
        // only for the sale rate of a single kind without a party
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, 198, 1, 1, 1, 12, 40, {}, 0), 0.0);
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, 198, 1, 1, 1, 2, 0, {}, 0), 0.0);
        // a company without a previous year
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, 198, 3, 1, 1, 12, 0, {}, 0), 0.0);
        QCOMPARE(prompts.count(), 0);
        Globals::cnSysDb.close();
        Paths::setProgramFolder({});
    }

    // Unlike GetFieldVal, this function does not throw after its box. It returns 0, the same as
    // for a product without a bill, so the box is the one sign of a failure.
    void lastRateError() {
        TempDb db;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QCOMPARE(LibFun01::GetLastRate(db.cn(), 5, 170, 1, 1, 1, 2, 0, {}, 0), 0.0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Informative message"));
        QVERIFY(prompts.allConsumed());
    }

    // The codes pick a column, as in GetLastRate, but the sets differ: 12 is the sale rate there
    // and unknown here. Mode 1 is the latest line, 2 the earliest, 3 a given day, and other modes
    // give 0.
    void lastLineVal_data() {
        QTest::addColumn<int>("docId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("result");
        const QDate none;
        QTest::newRow("latest quantity") << 170 << 1 << 1 << none << 4.0;
        QTest::newRow("latest unit") << 170 << 1 << 3 << none << 3.0;
        // One character is read here, the '7' of the newest line, whereas GetLastRate takes the
        // leading number of the whole text.
        QTest::newRow("first character of PrdExt5") << 170 << 1 << 11 << none << 7.0;
        // Document kind 2 is looked up in SPOrd and SPOrdDet, not in the bills. The order of 5 May
        // gives 17.5; the older one has 16, although its id is higher.
        QTest::newRow("latest order rate") << 2 << 1 << 20 << none << 17.5;
        // Kind 99 reads OpStk, where code 11 is the numeric TaxType. The 11 comes back whole and
        // is not cut to its first character.
        QTest::newRow("opening stock tax kind") << 99 << 1 << 11 << none << 11.0;
        QTest::newRow("opening stock tax rate") << 99 << 1 << 18 << none << 12.5;
        QTest::newRow("earliest rate") << 170 << 2 << 2 << none << 10.0;
        // Code 11 works for the latest line and for a day but not for the earliest line, where it
        // gives 0.
        QTest::newRow("earliest has no code 11") << 170 << 2 << 11 << none << 0.0;
        QTest::newRow("rate on a day") << 170 << 3 << 2 << QDate(2023, 5, 1) << 10.0;
        QTest::newRow("PrdExt5 on a day") << 170 << 3 << 11 << QDate(2023, 5, 1) << 4.0;
        // Mode 3 wants a line on exactly that day; it does not go back to the bill of the day
        // before.
        QTest::newRow("day without a line") << 170 << 3 << 2 << QDate(2023, 5, 2) << 0.0;
        QTest::newRow("other mode") << 170 << 4 << 2 << none << 0.0;
        QTest::newRow("unknown code") << 170 << 1 << 12 << none << 0.0;
    }
    void lastLineVal() {
        QFETCH(int, docId);
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QDate, date);
        QFETCH(double, result);
        TempDb db(QString::fromLatin1(kBills));
        testsupport::Prompts prompts;
        QCOMPARE(LibFun01::GetLastLineVal(db.cn(), 5, docId, 1, 1, mode, code, date), result);
        QCOMPARE(prompts.count(), 0);
    }

    // As with GetLastRate, a failure ends in a box and 0 and not in an exception. The titles of
    // the two functions differ, and each test pins its own.
    void lastLineValError() {
        TempDb db;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QCOMPARE(LibFun01::GetLastLineVal(db.cn(), 5, 170, 1, 1, 1, 2, {}), 0.0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
        QVERIFY(prompts.allConsumed());
    }

    // Calls the box function directly with a made-up error. The clerk gets the general wording
    // instead of the text "no such table", in the information style that lets the program carry
    // on.
    void infoBoxStyle() {
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        LibFun01::ShowInfoError(
            9, db::DbError(1, QStringLiteral("no such table: X"), QStringLiteral("SELECT * FROM X")));
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
        QCOMPARE(prompts.shown().first().flags, ui::mb::Information);
        QVERIFY(prompts.allConsumed());
    }
};

// Starts the slots of TestData in the order they are declared, each _data slot ahead of its test.
// The moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestData)
#include "tst_data.moc"
