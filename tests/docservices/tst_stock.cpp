// Stock-quantity routines of the pending-quantity module and the weight,
// bill-series and balance routines kept with the document-kind codes, over
// tables made for the test in a file of its own.

#include "Prompts.h"
#include "TestMain.h"
#include "core/Globals.h"
#include "docservices/FurModTemp.h"
#include "docservices/LnkMdl.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The tables hold just the columns this test fills or queries. SF1 and SF2, like PSF1 and PSF2,
// form header and detail pairs joined by the header id. SF2Id and PSF2Id are left out of the
// inserts, so SQLite numbers them itself.
const char* kSchema = R"(
CREATE TABLE SF1 (SF1Id INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT, PartyId INTEGER);
CREATE TABLE SF2 (SF2Id INTEGER PRIMARY KEY, SF1Id INTEGER, PrdId INTEGER, Qty REAL);
CREATE TABLE PSF1 (PSF1Id INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT);
CREATE TABLE PSF2 (PSF2Id INTEGER PRIMARY KEY, PSF1Id INTEGER, PrdId INTEGER, Qty REAL);
CREATE TABLE OpStkPdn (PrdId INTEGER, NewId INTEGER, OldId INTEGER, Qty REAL);
CREATE TABLE OpStkPrty (PrdId INTEGER, PartyId INTEGER, NewId INTEGER, OldId INTEGER, Qty REAL);
CREATE TABLE Trn1 (Trn1Id INTEGER PRIMARY KEY, TrnCode INTEGER, SttsId TEXT, DocNo INTEGER, BillNoId INTEGER,
                   DocDate TEXT, DocAmt REAL, ActDrId INTEGER, ActCrId INTEGER, NewId INTEGER, OldId INTEGER);
CREATE TABLE Trn1Det (Trn1Id INTEGER, PrdId INTEGER, ProdGWt REAL, ProdNWt REAL, ProdPcs REAL);
CREATE TABLE Trn4 (PrdId INTEGER, PrdGWt REAL, PrdNWt REAL, PrdPcs REAL, SttsId TEXT, NewId INTEGER);
CREATE TABLE TblNo (BillNoId INTEGER PRIMARY KEY, TrnCode INTEGER, StDate TEXT);
CREATE TABLE ActOpBal (ActId INTEGER, NewId INTEGER, OldId INTEGER, SttsId TEXT, OpAmt REAL);
CREATE TABLE ActOBDet (ActId INTEGER, NewId INTEGER, OldId INTEGER, SttsId TEXT, OpAmt REAL);
CREATE TABLE PrdMst (PrdId INTEGER PRIMARY KEY, PrdCatId INTEGER, PrdGrpId INTEGER);
CREATE TABLE PrdCat (PrdCatId INTEGER PRIMARY KEY);
CREATE TABLE PrdGrp (PrdGrpId INTEGER PRIMARY KEY);
)";

// Takes year, month and day as QDate does; the month counts from 1, so day(2026, 4, 1) is 1 April.
QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

} // namespace

// The slots run in the order they are declared and share one database, filled in initTestCase and
// never emptied. A later test therefore brings products or accounts of its own (8, 12, 15, 50) and
// Trn1Id values not yet taken (1 to 3, 10 to 12, 20 to 22). A new row for products 5, 6 or 7 would
// change the sums the movement and balance tests expect.
class TestStockRoutines : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed before the directory that holds its file is
    // removed.
    db::Connection m_cn;
    // One counter serves SF1 and PSF1, so an id is not repeated between the two tables, though
    // each table has gaps.
    int m_next = 1;

    // Writes one movement as a header row and a single detail row. OldId is fixed at 2, which the
    // queries below pass as well. Any head other than "SF1" goes to the production tables, where
    // the party is ignored because PSF1 has no column for it.
    void move(const char* head, int docId, const char* date, int prd, double qty, int party = 0,
              int newId = 1) {
        const int id = m_next++;
        // QByteArray compares the characters; comparing the two const char pointers would depend
        // on where the literals are stored.
        if (QByteArray(head) == "SF1") {
            m_cn.execute(QStringLiteral("INSERT INTO SF1 (SF1Id, NewId, OldId, DocId, DocDate, PartyId) "
                                        "VALUES (?, ?, 2, ?, ?, ?)"),
                         {id, newId, docId, QString::fromLatin1(date), party});
            // The detail repeats the header's id, which ties the quantity to its date, kind and
            // company.
            m_cn.execute(QStringLiteral("INSERT INTO SF2 (SF1Id, PrdId, Qty) VALUES (?, ?, ?)"),
                         {id, prd, qty});
        } else {
            m_cn.execute(
                QStringLiteral(
                    "INSERT INTO PSF1 (PSF1Id, NewId, OldId, DocId, DocDate) VALUES (?, ?, 2, ?, ?)"),
                {id, newId, docId, QString::fromLatin1(date)});
            m_cn.execute(QStringLiteral("INSERT INTO PSF2 (PSF1Id, PrdId, Qty) VALUES (?, ?, ?)"),
                         {id, prd, qty});
        }
    }

private Q_SLOTS:
    // Runs once before the tests. A QVERIFY that fails here makes Qt Test skip them, so none runs
    // against a half-made database.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_cn.create(m_dir.filePath(QStringLiteral("stock.sdb")),
                    db::Key::fromPassword(QStringLiteral("test")));
        m_cn.executeScript(QString::fromLatin1(kSchema));
        // The fixture year begins on 1 April 2026 and the current company is 1. One weight test
        // passes company 2 instead, to show that the argument decides and not this global.
        Globals::dtYearFrDt = day(2026, 4, 1);
        Globals::intNewId = 1;
        // Product 5 in April: kind 180 brings in 10 + 20 = 30, kinds 179 and 181 take out 3 + 4 =
        // 7. The 40 of 1 May lies one day past the range asked for.
        move("SF1", 180, "2026-04-01", 5, 10);
        move("SF1", 180, "2026-04-30", 5, 20);
        move("SF1", 180, "2026-05-01", 5, 40);
        move("SF1", 179, "2026-04-15", 5, 3);
        move("SF1", 181, "2026-04-16", 5, 4);
        move("SF1", 180, "2026-04-10", 5, 1000, 0, 2); // another company
        move("SF1", 153, "2026-04-05", 6, 7, 31);      // inward, but not in the shorter list
        move("SF1", 170, "2026-04-06", 6, 11, 31);
        // Same product, kind and day as the line before, so only the party filter keeps these 13
        // out of party 31's figures.
        move("SF1", 170, "2026-04-06", 6, 13, 32); // another party
        move("SF1", 165, "2026-04-07", 6, 2, 31);  // outward, not in the shorter list
        move("SF1", 164, "2026-04-08", 6, 1, 31);
        // Kinds 200 and 201 are left out of both movement routines but count in the party balance,
        // 200 adding its 5 and 201 taking away its 6.
        move("SF1", 200, "2026-04-09", 6, 5, 31); // party stock only
        move("SF1", 201, "2026-04-09", 6, 6, 31);
        // In the production tables the directions are the other way round from SF1: 179 and 181
        // are receipts (50 + 5 = 55) and 180 is an issue (8).
        move("PSF1", 179, "2026-04-02", 7, 50);
        move("PSF1", 181, "2026-04-20", 7, 5);
        move("PSF1", 180, "2026-04-20", 7, 8);
        // Opening quantities: 100 of product 7 in production and 9 of product 6 with party 31. The
        // balance routines start from these and add the movements.
        m_cn.execute(QStringLiteral("INSERT INTO OpStkPdn VALUES (7, 1, 2, 100)"));
        m_cn.execute(QStringLiteral("INSERT INTO OpStkPrty VALUES (6, 31, 1, 2, 9)"));
    }

    // The third text argument picks the direction. Both end dates belong to the range, so a range
    // of one day gives that day's 10, and the code is matched whatever its case. "OP" means
    // something only to the balance routines; here it gives zero.
    void stockMovements() {
        const QDate a = day(2026, 4, 1), b = day(2026, 4, 30);
        QCOMPARE(LnkMdl::GetStkMoveQty(a, b, 5, m_cn, QStringLiteral("REC"), 1, 2),
                 Currency(30)); // both ends count
        QCOMPARE(LnkMdl::GetStkMoveQty(a, b, 5, m_cn, QStringLiteral("rec"), 1, 2), Currency(30));
        QCOMPARE(LnkMdl::GetStkMoveQty(a, b, 5, m_cn, QStringLiteral("ISS"), 1, 2), Currency(7));
        QCOMPARE(LnkMdl::GetStkMoveQty(a, b, 5, m_cn, QStringLiteral("OP"), 1, 2), Currency());
        QCOMPARE(LnkMdl::GetStkMoveQty(a, a, 5, m_cn, QStringLiteral("REC"), 1, 2), Currency(10));
        QCOMPARE(LnkMdl::GetPsfMoveQty(a, b, 7, m_cn, QStringLiteral("REC"), 1, 2), Currency(55));
        QCOMPARE(LnkMdl::GetPsfMoveQty(a, b, 7, m_cn, QStringLiteral("ISS"), 1, 2), Currency(8));
    }

    // The plain routine counts the longer lists of kinds, 7 + 11 = 18 in and 2 + 1 = 3 out, and
    // the Ex routine the shorter ones, 11 and 1. Mind the argument order: the party comes before
    // the two company ids in the first and after them in the second. Both are plain numbers, so
    // the compiler would not notice a swap.
    void partyMovements() {
        const QDate a = day(2026, 4, 1), b = day(2026, 4, 30);
        QCOMPARE(LnkMdl::GetPartyMoveQty(a, b, 6, m_cn, QStringLiteral("REC"), 31, 1, 2), Currency(18));
        QCOMPARE(LnkMdl::GetPartyMoveQtyEx(a, b, 6, m_cn, QStringLiteral("REC"), 1, 2, 31), Currency(11));
        QCOMPARE(LnkMdl::GetPartyMoveQty(a, b, 6, m_cn, QStringLiteral("ISS"), 31, 1, 2), Currency(3));
        QCOMPARE(LnkMdl::GetPartyMoveQtyEx(a, b, 6, m_cn, QStringLiteral("ISS"), 1, 2, 31), Currency(1));
    }

    // "OP" gives the balance before the first date and "CL" the balance at the end of the last.
    // Production on 20 April therefore opens at 100 + 50 = 150 and closes at 150 + 5 - 8 = 147.
    void balances() {
        // Production: 100 opening, +50 on 2 April, +5 -8 on 20 April.
        QCOMPARE(
            LnkMdl::GetPdnStockBal(day(2026, 4, 20), day(2026, 4, 30), 7, m_cn, QStringLiteral("OP"), 1, 2),
            Currency(150));
        QCOMPARE(
            LnkMdl::GetPdnStockBal(day(2026, 4, 1), day(2026, 4, 20), 7, m_cn, QStringLiteral("CL"), 1, 2),
            Currency(147));
        // Party 31: opening 9; in 7 + 11 + 5, out 2 + 1 + 6 by 9 April.
        QCOMPARE(LnkMdl::GetPartyStockBal(day(2026, 4, 1), day(2026, 4, 30), 6, m_cn, QStringLiteral("OP"), 1,
                                          2, 31),
                 Currency(9));
        // Only the movements before 7 April count: 9 + 7 + 11 = 27. The 2 that go out on 7 April
        // itself are left for the period.
        QCOMPARE(LnkMdl::GetPartyStockBal(day(2026, 4, 7), day(2026, 4, 30), 6, m_cn, QStringLiteral("OP"), 1,
                                          2, 31),
                 Currency(27));
        QCOMPARE(LnkMdl::GetPartyStockBal(day(2026, 4, 1), day(2026, 4, 9), 6, m_cn, QStringLiteral("CL"), 1,
                                          2, 31),
                 Currency(23));
        // Product 9 has neither an opening nor a movement, and the missing rows add up to zero.
        QCOMPARE(LnkMdl::GetPartyStockBal(day(2026, 4, 1), day(2026, 4, 9), 9, m_cn, QStringLiteral("CL"), 1,
                                          2, 31),
                 Currency());
    }

    // Figures whose sum as doubles lands a ten-thousandth off (472497283741.1491).
    void largeQuantitiesAddExactly() {
        // Each quantity passes through a double and a REAL column, so the routines have to turn
        // every figure into Currency before adding. The receipts of the first check and the
        // opening plus receipt of the second make the same total.
        move("SF1", 180, "2026-06-01", 8, 115100593504.931);
        move("SF1", 180, "2026-06-02", 8, 357396690236.218);
        move("PSF1", 179, "2026-06-02", 8, 357396690236.218);
        m_cn.execute(QStringLiteral("INSERT INTO OpStkPdn VALUES (8, 1, 2, 115100593504.931)"));
        // Parsed from text so that the expected figure never goes through a double. The result is
        // dereferenced unchecked, so the literal must be a valid amount.
        const Currency sum = *Currency::fromString(u"472497283741.149");
        const QDate a = day(2026, 6, 1), b = day(2026, 6, 30);
        QCOMPARE(LnkMdl::GetStkMoveQty(a, b, 8, m_cn, QStringLiteral("REC"), 1, 2), sum);
        QCOMPARE(LnkMdl::GetPdnStockBal(a, b, 8, m_cn, QStringLiteral("CL"), 1, 2), sum);
    }

    // Covers the way from a category or group to its products and from there to weights. The last
    // three numbers of the weight calls are status, measure and company; measure 1 is gross, 2 net
    // and 3 pieces. Status 9 takes any status and 4 takes 1 or 3.
    void weights() {
        m_cn.execute(QStringLiteral("INSERT INTO PrdCat VALUES (1)"));
        m_cn.execute(QStringLiteral("INSERT INTO PrdGrp VALUES (4)"));
        m_cn.execute(QStringLiteral("INSERT INTO PrdMst VALUES (12, 1, 4), (15, 1, 9), (16, 2, 4)"));
        // The first argument chooses the filter, 1 for category and 2 for group. Each id is
        // followed by a comma, the last one too, and no match gives an empty string.
        QCOMPARE(FurModTemp::GetPrdIdList(1, 1, m_cn), QStringLiteral("12,15,"));
        QCOMPARE(FurModTemp::GetPrdIdList(2, 4, m_cn), QStringLiteral("12,16,"));
        QCOMPARE(FurModTemp::GetPrdIdList(2, 8, m_cn), QString());
        m_cn.execute(
            QStringLiteral("INSERT INTO Trn4 VALUES (12, 10, 9, 2, '1', 1), (15, 20, 18, 4, '3', 1), "
                           "(12, 100, 90, 20, '2', 1), (12, 1000, 900, 200, '1', 2)"));
        // Net over any status is 9 + 90 = 99 for product 12 in company 1. Pieces of products 12
        // and 15 with status 1 or 3 are 2 + 4 = 6.
        QCOMPARE(FurModTemp::GetOpWtPrd(12, m_cn, 1, 1, 1), 10.0);
        QCOMPARE(FurModTemp::GetOpWtPrd(12, m_cn, 9, 2, 1), 99.0);                      // any status
        QCOMPARE(FurModTemp::GetOpWtCat(QStringLiteral("12,15,"), m_cn, 4, 3, 1), 6.0); // status 1 or 3
        QCOMPARE(FurModTemp::GetOpWtGrp(QString(), m_cn, 5, 1, 1), 0.0);                // product 0
        QCOMPARE(FurModTemp::GetOpWtCat(QStringLiteral("12,"), m_cn, 1, 1, 2),
                 1000.0); // the company handed in
        m_cn.execute(QStringLiteral(
            "INSERT INTO Trn1 (Trn1Id, TrnCode, SttsId, DocDate, NewId) VALUES "
            "(1, 7, '1', '2026-04-10', 1), (2, 1, '1', '2026-04-12', 1), (3, 25, '3', '2026-04-20', 1)"));
        m_cn.execute(QStringLiteral(
            "INSERT INTO Trn1Det VALUES (1, 12, 5, 4, 1), (2, 12, 2, 1.5, 1), (3, 15, 7, 6, 3)"));
        // Category 1 covers products 12 and 15, whose inward lines weigh 5 + 7 = 12; the line
        // under code 1 is outward and stays out. With 3 as the first argument the second is a
        // single product, and product 12 has nothing inward after 10 April.
        QCOMPARE(FurModTemp::GetInWtPeriod(1, 1, day(2026, 4, 1), day(2026, 4, 30), m_cn, m_cn, 5, 1, 1),
                 12.0);
        QCOMPARE(FurModTemp::GetInWtPeriod(3, 12, day(2026, 4, 11), day(2026, 4, 30), m_cn, m_cn, 5, 1, 1),
                 0.0);
        QCOMPARE(FurModTemp::GetOutWtPeriod(3, 12, day(2026, 4, 1), day(2026, 4, 30), m_cn, m_cn, 1, 2, 1),
                 1.5);
        // Product 12, status 1, gross: opening 10, in 5, out 2.
        QCOMPARE(FurModTemp::GetStockWt(3, 12, day(2026, 4, 30), m_cn, m_cn, 1, 1, 1), 13.0);
        // By 11 April the outward line of 12 April has not happened yet: 10 + 5 = 15.
        QCOMPARE(FurModTemp::GetStockWt(3, 12, day(2026, 4, 11), m_cn, m_cn, 1, 1, 1), 15.0);
        QCOMPARE(FurModTemp::GetStockWt(3, 12, day(2026, 4, 11), m_cn, m_cn, 1, 7, 1),
                 0.0); // no such measure
    }

    // A series holds from its start date until the next one of the same code begins: on 30
    // September series 1 still applies, on 1 October series 2.
    void billSeries() {
        m_cn.execute(QStringLiteral(
            "INSERT INTO TblNo VALUES (1, 5, '2026-04-01'), (2, 5, '2026-10-01'), (3, 6, '2027-01-01')"));
        m_cn.execute(QStringLiteral("INSERT INTO Trn1 (Trn1Id, TrnCode, SttsId, DocNo, BillNoId) VALUES "
                                    "(10, 5, '1', 41, 1), (11, 5, '1', 7, 2), (12, 5, '2', 90, 2)"));
        QCOMPARE(FurModTemp::GetBillNoId(m_cn, 5, day(2026, 9, 30)), 1);
        QCOMPARE(FurModTemp::GetBillNoId(m_cn, 5, day(2026, 10, 1)), 2);
        // The next number is one above the highest in the same series and status: 41 gives 42, and
        // 7 gives 8. Number 90 is in series 2 as well but has status 2, so it does not count.
        QCOMPARE(FurModTemp::GetNextBillNo(m_cn, m_cn, 5, QStringLiteral("1"), day(2026, 5, 1)), 42);
        QCOMPARE(FurModTemp::GetNextBillNo(m_cn, m_cn, 5, QStringLiteral("1"), day(2026, 12, 1)), 8);
        QVERIFY(FurModTemp::DocNoExists(5, QStringLiteral("2"), 90, m_cn));
        QVERIFY(!FurModTemp::DocNoExists(5, QStringLiteral("1"), 90, m_cn));
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("From where to start bill number is not defined."));
        // Code 6 has a series only from 1 January 2027, so none covers 1 December 2026. The
        // routine shows the message and returns 0, and the message must be announced to prompts
        // before the call.
        QCOMPARE(FurModTemp::GetNextBillNo(m_cn, m_cn, 6, QStringLiteral("1"), day(2026, 12, 1)), 0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation message"));
    }

    // Openings of status 1 come from both tables, 100 - 30 = 70; the 999 has another status. A
    // debit adds and a credit subtracts, and the day asked for is left out: up to 3 May that is 70
    // + 40 - 15 = 95 without the 500 of that day, and on 1 May still 70.
    void accountBalance() {
        m_cn.execute(
            QStringLiteral("INSERT INTO ActOpBal VALUES (50, 1, 2, '1', 100), (50, 1, 2, '2', 999)"));
        m_cn.execute(QStringLiteral("INSERT INTO ActOBDet VALUES (50, 1, 2, '1', -30)"));
        m_cn.execute(QStringLiteral(
            "INSERT INTO Trn1 (Trn1Id, SttsId, DocDate, DocAmt, ActDrId, ActCrId, NewId, OldId) VALUES "
            "(20, '1', '2026-05-01', 40, 50, 51, 1, 2), (21, '1', '2026-05-02', 15, 51, 50, 1, 2), "
            "(22, '1', '2026-05-03', 500, 50, 51, 1, 2)"));
        QCOMPARE(FurModTemp::GetActBalance(50, day(2026, 5, 3), m_cn, 1, 2, QStringLiteral("1")), 95.0);
        QCOMPARE(FurModTemp::GetActBalance(50, day(2026, 5, 1), m_cn, 1, 2, QStringLiteral("1")), 70.0);
    }

    // These routines give fixed answers whatever they are handed, so empty arguments are enough.
    void stubs() {
        QCOMPARE(FurModTemp::StubZero5({}, {}, {}, {}, {}), 0.0);
        QCOMPARE(FurModTemp::StubZero7({}, {}, {}, {}, {}, {}, {}), 0.0);
        QCOMPARE(FurModTemp::GetHundred({}), 100.0);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
DOCSERVICES_TEST(TestStockRoutines)
#include "tst_stock.moc"
