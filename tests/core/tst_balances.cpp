// Stock and account balances, and the document arithmetic of the second
// library module.

#include "CoreFixture.h"

#include "core/Globals.h"
#include "core/LibActBal01.h"
#include "core/LibFun03.h"
#include "core/LibRG.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"

#include "Prompts.h"

#include <QTest>

using corefix::TempDb;

namespace {

// Movements of product 5, laid out so that a result shows which lines went into it. Kind 170 is a
// receipt and 165 an issue; 147 and 172 count one way as movements and another way as stock, and
// 198 counts in neither. Company 2 has an opening stock of 999 and a receipt of 50, large enough
// to spoil a figure if the company filter is lost. One line belongs to product 6, and one date
// carries a time of day.
const char* const kStock = R"(
CREATE TABLE SF1 (SF1ID INTEGER, DocId INTEGER, DocDate TEXT, NewId INTEGER, OldId INTEGER);
CREATE TABLE SF2 (SF2Id INTEGER, SF1ID INTEGER, PrdId INTEGER, Qty REAL);
CREATE TABLE OpStk (PrdId INTEGER, NewId INTEGER, OldId INTEGER, Qty REAL);
INSERT INTO OpStk VALUES (5, 1, 1, 100); INSERT INTO OpStk VALUES (5, 2, 1, 999);
INSERT INTO SF1 VALUES (1, 170, '2023-05-01', 1, 1); INSERT INTO SF2 VALUES (1, 1, 5, 10);
INSERT INTO SF1 VALUES (2, 165, '2023-05-01', 1, 1); INSERT INTO SF2 VALUES (2, 2, 5, 3);
INSERT INTO SF1 VALUES (3, 147, '2023-09-01', 1, 1); INSERT INTO SF2 VALUES (3, 3, 5, 2);
INSERT INTO SF1 VALUES (4, 172, '2023-05-02', 1, 1); INSERT INTO SF2 VALUES (4, 4, 5, 4);
INSERT INTO SF1 VALUES (5, 170, '2023-05-03 10:30:00', 1, 1); INSERT INTO SF2 VALUES (5, 5, 5, 2);
INSERT INTO SF1 VALUES (6, 170, '2023-05-01', 2, 1); INSERT INTO SF2 VALUES (6, 6, 5, 50);
INSERT INTO SF1 VALUES (7, 198, '2023-05-01', 1, 1); INSERT INTO SF2 VALUES (7, 7, 5, 7);
INSERT INTO SF1 VALUES (8, 170, '2023-06-01', 1, 1); INSERT INTO SF2 VALUES (8, 8, 5, 0.5);
INSERT INTO SF2 VALUES (9, 1, 6, 1);
)";

// Vouchers around account 50, which stands as the header account in File1 and as the line account
// in File2, so both sides have to be summed. ActEffect '1' raises the balance and '2' lowers it.
// The opening 5 with SttsId '2' and the two vouchers of 999, one of company 2 and one with SttsId
// '2', must stay out when company 1 and status '1' are asked for.
const char* const kVouchers = R"(
CREATE TABLE OpBal (ActId INTEGER, NewId INTEGER, OldId INTEGER, SttsId TEXT, OpAmt REAL);
CREATE TABLE File1 (File1Id INTEGER, ActId INTEGER, ActEffect TEXT, DocAmt REAL, DocDate TEXT, NewId INTEGER,
  OldId INTEGER, SttsId TEXT);
CREATE TABLE File2 (File2Id INTEGER, File1Id INTEGER, ActId INTEGER, ActEffect TEXT, Amt REAL);
INSERT INTO OpBal VALUES (50, 1, 1, '1', 1000); INSERT INTO OpBal VALUES (50, 1, 1, '2', 5);
INSERT INTO File1 VALUES (1, 50, '1', 200, '2023-05-01', 1, 1, '1');
INSERT INTO File1 VALUES (2, 60, '2', 300, '2023-05-10', 1, 1, '1'); INSERT INTO File2 VALUES (1, 2, 50, '1', 300);
INSERT INTO File1 VALUES (3, 50, '2', 150.25, '2023-06-01', 1, 1, '1');
INSERT INTO File1 VALUES (4, 70, '1', 80.5, '2023-06-15', 1, 1, '1'); INSERT INTO File2 VALUES (2, 4, 50, '2', 80.5);
INSERT INTO File1 VALUES (5, 50, '1', 999, '2023-05-01', 2, 1, '1');
INSERT INTO File1 VALUES (6, 50, '1', 999, '2023-05-01', 1, 1, '2');
)";

} // namespace

// Compares stock, account and document figures with fixed results, over small databases that each
// test builds for itself, so rows of one test do not reach another. A slot ending in _data runs
// before the slot of the same name and fills its table of cases; QFETCH then reads the columns by
// name, and name and type must match the addColumn call.
class TestBalances : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other slots. Company 1 and year 1 become the current ones, so a test
    // that hands in another company or year can tell whether the function uses its arguments or
    // falls back on these globals.
    void initTestCase() {
        Globals::intNewId = 1;
        Globals::intOldId = 1;
    }

    void moveQty_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("prdId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("qty");
        QTest::newRow("one day") << QDate(2023, 5, 1) << QDate(2023, 5, 1) << 5 << "REC" << 10;
        QTest::newRow("kind in lower case") << QDate(2023, 5, 1) << QDate(2023, 5, 1) << 5 << "rec" << 10;
        // The receipt is stored as '2023-05-03 10:30:00', which sorts after the bare text
        // '2023-05-03'. Compared as plain text with the last day it would drop out, so the 2 shows
        // that the closing day counts to its end.
        QTest::newRow("time of day on the bound")
            << QDate(2023, 5, 3) << QDate(2023, 5, 3) << 5 << "REC" << 2;
        // The receipts are 10 + 2 + 0.5 = 12.5, which goes to the even 12; rounding half up would
        // give 13. The 4 of kind 172 is inside the dates but is no receipt here.
        QTest::newRow("half goes to even") << QDate(2023, 5, 1) << QDate(2023, 6, 30) << 5 << "REC" << 12;
        // The 3 of kind 165 and the 2 of kind 147 make 5. The 7 of kind 198 on 1 May is inside the
        // dates and still left out.
        QTest::newRow("issues with 147") << QDate(2023, 5, 1) << QDate(2023, 9, 30) << 5 << "ISS" << 5;
        // Product 6 shares document 1 with product 5, so joining header and lines without the
        // product filter would bring in the 10 as well.
        QTest::newRow("another product") << QDate(2023, 4, 1) << QDate(2024, 3, 31) << 6 << "REC" << 1;
        // An SQL sum over no rows is Null, and the caller must get 0 for it.
        QTest::newRow("no movement") << QDate(2023, 4, 1) << QDate(2024, 3, 31) << 77 << "ISS" << 0;
    }
    void moveQty() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, prdId);
        QFETCH(QString, kind);
        QFETCH(int, qty);
        TempDb db(QString::fromLatin1(kStock));
        QCOMPARE(LibRG::GetRGMoveQty(from, to, prdId, db.cn(), kind, 1, 1), qty);
    }

    // Stock is the opening 100 of company 1 plus the movements before the date for "OP", or up to
    // and including it for "CL". Kinds 170 and 172 add and 165 takes away. The figures of product
    // 5 also contain the 2 of kind 147, although that document is dated 1 September: 100 + 2 = 102
    // on 1 April.
    void stock_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("prdId");
        QTest::addColumn<int>("stock");
        QTest::newRow("opening on the first day") << "OP" << QDate(2023, 4, 1) << 5 << 102;
        // From 102, the 10 received and the 3 issued on 1 May give 109. The 4 of 2 May belong to
        // the day asked for and enter with the closing.
        QTest::newRow("opening leaves out its own day") << "op" << QDate(2023, 5, 2) << 5 << 109;
        // The 4 of 2 May are now in: 109 + 4 = 113. The 2 received at 10:30 on 3 May are still
        // outside, as they fall on the day itself.
        QTest::newRow("opening with a time of day") << "OP" << QDate(2023, 5, 3) << 5 << 113;
        QTest::newRow("closing counts its own day") << "CL" << QDate(2023, 5, 2) << 5 << 113;
        // 113 + 2 + 0.5 = 115.5, which goes to 116. Together with 12.5 going to 12 in moveQty this
        // pins half to even, as rounding half up or half down would satisfy one of the two cases
        // but not both.
        QTest::newRow("closing up to a later day") << "CL" << QDate(2023, 6, 30) << 5 << 116;
        QTest::newRow("nothing at all") << "CL" << QDate(2023, 6, 30) << 77 << 0;
    }
    void stock() {
        QFETCH(QString, kind);
        QFETCH(QDate, date);
        QFETCH(int, prdId);
        QFETCH(int, stock);
        TempDb db(QString::fromLatin1(kStock));
        // The same day is handed in as both dates, so the case holds whichever of the two the
        // function reads for the kind asked.
        QCOMPARE(LibRG::GetRGStock(date, date, prdId, db.cn(), kind, 1, 1), stock);
    }

    // An unknown kind has to be an error, because a returned 0 would look like a real stock
    // figure. "OP" is valid for GetRGStock but not for GetRGMoveQty, so each function has its own
    // list of kinds.
    void stockKindMustBeKnown() {
        TempDb db(QString::fromLatin1(kStock));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 LibRG::GetRGStock({}, {}, 5, db.cn(), QStringLiteral("XX"), 1, 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 LibRG::GetRGMoveQty({}, {}, 5, db.cn(), QStringLiteral("OP"), 1, 1));
        // The program's own error: never taken for a busy file.
        try {
            LibRG::GetRGStock({}, {}, 5, db.cn(), QStringLiteral("XX"), 1, 1);
            // Reached when the call returns instead of throwing; without this line the try block
            // would end quietly and the test would pass.
            QFAIL("an unknown kind was taken");
        } catch (const db::DbError& e) {
            QVERIFY(!db::IsBusy(e));
            // The clerk is shown the error's own short text here, not the general words about a
            // fault in the company's files.
            QCOMPARE(db::ClerkText(e, db::Undone::Read),
                     QStringLiteral("Invalid procedure call or argument"));
        }
        // Here the kind is valid but the tables are missing, so the database's own error must come
        // through to the caller too.
        TempDb empty;
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 LibRG::GetRGMoveQty({}, {}, 5, empty.cn(), QStringLiteral("REC"), 1, 1));
    }

    void accountBalance_data() {
        QTest::addColumn<int>("actId");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("balance");
        // The opening 1000, the header amount 200 and the 300 that voucher 2 puts on account 50
        // through its File2 line make 1500. That voucher is dated 10 May, the day asked for.
        QTest::newRow("closing counts its day") << 50 << "CL" << QDate(2023, 5, 10) << 1500.0;
        // The 300 of 10 May drops out and 1200 is left. The lower-case kind is accepted like the
        // upper-case one.
        QTest::newRow("opening does not") << 50 << "op" << QDate(2023, 5, 10) << 1200.0;
        // Both ways of lowering the balance are in this figure: 1500 - 150.25 by a header - 80.5
        // by a line = 1269.25.
        QTest::newRow("closing after credits") << 50 << "CL" << QDate(2023, 6, 30) << 1269.25;
        // "ALL" does not stop at the date: 1 April lies before the first voucher, yet the result
        // equals the closing of 30 June.
        QTest::newRow("whole year") << 50 << "ALL" << QDate(2023, 4, 1) << 1269.25;
        QTest::newRow("no opening, no vouchers") << 99 << "CL" << QDate(2023, 6, 30) << 0.0;
        // Account 60 has no opening row and no File2 line, just a File1 header with effect '2', so
        // the balance is 0 - 300.
        QTest::newRow("header side of another account") << 60 << "CL" << QDate(2023, 6, 30) << -300.0;
    }
    void accountBalance() {
        QFETCH(int, actId);
        QFETCH(QString, kind);
        QFETCH(QDate, date);
        QFETCH(double, balance);
        TempDb db(QString::fromLatin1(kVouchers));
        // Set up before the call so that a message box would be counted. An account without
        // opening or vouchers is an ordinary 0 and must not bring one.
        testsupport::Prompts prompts;
        QCOMPARE(LibActBal01::GetActBal(actId, date, kind, db.cn(), {}, 1, 1, QStringLiteral("1")), balance);
        QCOMPARE(prompts.count(), 0);
    }

    // The latest sale is looked up by product, party, company, year and a last date. Bills of kind
    // 93 count as sales; the 165 of 10 June is newer than the June bill and must not be taken for
    // one.
    void lastSaleText() {
        TempDb db(QStringLiteral("CREATE TABLE SP (SPId INTEGER, NewId INTEGER, OldId INTEGER, DocId "
                                 "INTEGER, DocDate TEXT, CNTId INTEGER, "
                                 "  DocPref TEXT, DocNo INTEGER);"
                                 "CREATE TABLE SPDet (SPId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL);"
                                 "INSERT INTO SP VALUES (1, 1, 1, 93, '2023-05-01', 40, 'INV ', 7); INSERT "
                                 "INTO SPDet VALUES (1, 5, 2, 10.5);"
                                 "INSERT INTO SP VALUES (2, 1, 1, 93, '2023-06-01', 40, ' INV ', 8); INSERT "
                                 "INTO SPDet VALUES (2, 5, 3, 11);"
                                 "INSERT INTO SP VALUES (3, 1, 1, 93, '2023-07-01', 40, 'INV', 9); INSERT "
                                 "INTO SPDet VALUES (3, 5, 4, 12);"
                                 "INSERT INTO SP VALUES (4, 1, 1, 165, '2023-06-10', 40, 'S', 1); INSERT "
                                 "INTO SPDet VALUES (4, 5, 4, 13);"));
        // Product names are kept in a separate file. The first database has no PrdMst table, so
        // "Steel Rod" can be found through the second connection alone.
        const QString masters = db.create(QStringLiteral("M1.sdb"),
                                          QStringLiteral("CREATE TABLE PrdMst (PrdId INTEGER, PrdName TEXT);"
                                                         "INSERT INTO PrdMst VALUES (5, 'Steel Rod');"));
        db::Connection cnMaster;
        cnMaster.open(masters, corefix::key());
        // Up to 15 June the newest sale is bill 2, since bill 3 is dated July. The prefix ' INV '
        // loses its blanks before the number 8 is joined to it, and whole figures show no
        // decimals.
        QCOMPARE(LibFun03::LastSaleText(5, 40, db.cn(), 1, 1, QDate(2023, 6, 15), cnMaster),
                 QStringLiteral("Last sales of Steel Rod Qty: 3, Rate: 11, Doc.No.INV8, Date: 01-Jun-2023"));
        // The limit includes its own day: a bill of 1 May is found when 1 May is asked.
        QCOMPARE(
            LibFun03::LastSaleText(5, 40, db.cn(), 1, 1, QDate(2023, 5, 1), cnMaster),
            QStringLiteral("Last sales of Steel Rod Qty: 2, Rate: 10.5, Doc.No.INV7, Date: 01-May-2023"));
        QCOMPARE(LibFun03::LastSaleText(5, 41, db.cn(), 1, 1, QDate(2023, 6, 15), cnMaster),
                 QStringLiteral("Not found last sales of this product to this party."));
        QCOMPARE(LibFun03::LastSaleText(5, 40, db.cn(), 1, 1, QDate(2023, 4, 30), cnMaster),
                 QStringLiteral("Not found last sales of this product to this party."));
        // The company and year handed in, not the current ones.
        QCOMPARE(LibFun03::LastSaleText(5, 40, db.cn(), 1, 2, QDate(2023, 6, 15), cnMaster),
                 QStringLiteral("Not found last sales of this product to this party."));
    }

    // A unit's cost is its line's net per unit plus an even share of the header charges, spread by
    // units and not by value. For bill 1 the line is 10 x 12 - 6 = 114 over 10 + 2 units, as Qty3
    // counts too, which is 9.5. The charges 40 + 2 + 0 + 10 - 20 - 2 = 30 over 20 units add 1.5,
    // giving 11. The last argument picks bills (1) or orders (2).
    void landedUnitCost() {
        TempDb db(QStringLiteral(
            "CREATE TABLE SP (SPId INTEGER, STaxVal REAL, SurVal REAL, TOTVal REAL, AddOthVal REAL, DiscVal "
            "REAL, "
            "  LessOthVal REAL);"
            "CREATE TABLE SPDet (SPId INTEGER, PrdId INTEGER, Qty REAL, Qty3 REAL, Rate REAL, Disc1Val REAL, "
            "Disc2Val REAL, "
            "  LessVal1 REAL, STVal REAL, AddVal1 REAL);"
            "INSERT INTO SP VALUES (1, 40, 2, 0, 10, 20, 2);"
            "INSERT INTO SPDet VALUES (1, 5, 10, 2, 12, 6, 0, 0, 0, 0); INSERT INTO SPDet VALUES (1, 6, 8, "
            "0, 5, 0, 0, 0, 0, 0);"
            "INSERT INTO SP VALUES (2, 0, 0, 0, 0, 0, 0); INSERT INTO SPDet VALUES (2, 5, 0, 0, 5, 0, 0, 0, "
            "0, 0);"
            "CREATE TABLE SPOrd (SPOrdId INTEGER, STaxVal REAL, AddOthVal REAL, PackChrgVal REAL, ExcVal "
            "REAL, ETVal REAL, "
            "  OctrVal REAL, AOVal2 REAL, DiscVal REAL, LessOthVal REAL, LOVal2 REAL);"
            "CREATE TABLE SPOrdDet (SPOrdId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL);"
            "INSERT INTO SPOrd VALUES (1, 10, 0, NULL, 5, 0, NULL, NULL, 0, 0, NULL);"
            "INSERT INTO SPOrdDet VALUES (1, 5, 5, 20); INSERT INTO SPOrdDet VALUES (1, 6, 10, 1);"));
        testsupport::Prompts prompts;
        // 114 over 12 units of the line, plus 30 of charges over 20 units of the bill
        QCOMPARE(LibFun03::LandedUnitCost(1, 5, db.cn(), 1), 11.0);
        // 100 over 5 units, plus 15 over 15 units of the order (Null charges count 0)
        QCOMPARE(LibFun03::LandedUnitCost(1, 5, db.cn(), 2), 21.0);
        QCOMPARE(LibFun03::LandedUnitCost(2, 5, db.cn(), 1), 0.0); // nothing to divide by
        // A product not on the bill, a bill that does not exist and a document class other than 1
        // or 2 each give a plain 0 without a message.
        QCOMPARE(LibFun03::LandedUnitCost(1, 7, db.cn(), 1), 0.0);
        QCOMPARE(LibFun03::LandedUnitCost(9, 5, db.cn(), 1), 0.0);
        QCOMPARE(LibFun03::LandedUnitCost(1, 5, db.cn(), 3), 0.0);
        QCOMPARE(prompts.count(), 0);
    }

    void targets() {
        TempDb db(QStringLiteral(
            "CREATE TABLE Target (FrDt TEXT, ToDt TEXT, TrgtVal REAL, ActId INTEGER, ActGrpId INTEGER, PrdId "
            "INTEGER, "
            "  PrdGrpId INTEGER, PrdGrpMnId INTEGER);"
            "INSERT INTO Target VALUES ('2023-04-01', '2023-06-30', 1000, 40, 4, 5, 10, 100);"
            "INSERT INTO Target VALUES ('2023-07-01', '2023-09-30', 500, 40, 4, 6, 10, 100);"
            "INSERT INTO Target VALUES ('2023-04-01', '2024-03-31', 9000, 40, 4, 5, 10, 100);"
            "INSERT INTO Target VALUES ('2023-04-01', '2023-06-30', 700.5, 41, 4, 5, 11, 100);"));
        const QDate from(2023, 4, 1), to(2023, 9, 30);
        // A target counts when its whole period lies inside the dates: 1000 + 500 = 1500. The 9000
        // starts on the first day too, but runs to 31 March and is left out.
        QCOMPARE(LibFun03::GetTargetVal(from, to, 40, 1, db.cn(), 0, 0), 1500.0);
        // The last two arguments narrow by product: 0 takes any, 1 compares PrdId, 2 PrdGrpId and
        // 3 PrdGrpMnId. Product 5 leaves the 1000.
        QCOMPARE(LibFun03::GetTargetVal(from, to, 40, 1, db.cn(), 1, 5), 1000.0);
        // With 2 in the fourth argument the id is an account group and is compared with ActGrpId
        // instead of ActId.
        QCOMPARE(LibFun03::GetTargetVal(from, to, 4, 2, db.cn(), 2, 10), 1500.0);
        // Group 4 covers accounts 40 and 41, so under main product group 100 the 700.5 joins in:
        // 1000 + 500 + 700.5.
        QCOMPARE(LibFun03::GetTargetVal(from, to, 4, 2, db.cn(), 3, 100), 2200.5);
        QCOMPARE(LibFun03::GetTargetVal(from, to, 99, 1, db.cn(), 0, 0), 0.0);
        TempDb empty;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        // Without the table the user sees a box and the caller gets 0, with no exception. A caller
        // therefore cannot tell this 0 from a missing target.
        QCOMPARE(LibFun03::GetTargetVal(from, to, 40, 1, empty.cn(), 0, 0), 0.0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information Message"));
        QVERIFY(prompts.allConsumed());
    }

    void partyProductFigures_data() {
        QTest::addColumn<int>("kindClass");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("value");
        // Class 1 takes kinds 2, 165 and 142: quantities 3 + 2 + 1 = 6 and values 30.3 + 10 + 1 =
        // 41.3.
        QTest::newRow("class 1") << 1 << 6.0 << 41.3;
        QTest::newRow("class 2") << 2 << 7.0 << 7.0;
        // Kind 142 belongs to class 3 as well as class 1, so the classes overlap and must not be
        // added up to a total.
        QTest::newRow("class 3") << 3 << 1.0 << 1.0;
        QTest::newRow("class 5") << 5 << 0.0 << 0.0;
        QTest::newRow("unknown class") << 9 << 0.0 << 0.0;
    }
    void partyProductFigures() {
        QFETCH(int, kindClass);
        QFETCH(double, qty);
        QFETCH(double, value);
        TempDb db(QStringLiteral(
            "CREATE TABLE SP (SPId INTEGER, NewId INTEGER, OldId INTEGER, DocId INTEGER, DocDate TEXT, "
            "Act1Id INTEGER);"
            "CREATE TABLE SPDet (SPId INTEGER, PrdId INTEGER, Qty REAL, Rate REAL);"
            "INSERT INTO SP VALUES (1, 1, 1, 2, '2023-05-01', 40); INSERT INTO SPDet VALUES (1, 5, 3, 10.1);"
            "INSERT INTO SP VALUES (2, 1, 1, 165, '2023-05-31', 40); INSERT INTO SPDet VALUES (2, 5, 2, 5);"
            "INSERT INTO SP VALUES (3, 1, 1, 170, '2023-05-10', 40); INSERT INTO SPDet VALUES (3, 5, 7, 1);"
            "INSERT INTO SP VALUES (4, 1, 1, 142, '2023-05-10', 40); INSERT INTO SPDet VALUES (4, 5, 1, 1);"
            "INSERT INTO SP VALUES (5, 1, 1, 2, '2023-06-01', 40); INSERT INTO SPDet VALUES (5, 5, 100, 1);"
            "INSERT INTO SP VALUES (6, 1, 1, 2, '2023-05-01', 41); INSERT INTO SPDet VALUES (6, 5, 100, 1);"
            "INSERT INTO SPDet VALUES (1, 6, 100, 1);"));
        // Both ends count, as bills of 1 May and 31 May are in the class 1 figures. The lines of
        // 100 each miss on one point: the date, the party or the product.
        const QDate from(2023, 5, 1), to(2023, 5, 31);
        QCOMPARE(LibFun03::PartyPrdQty(40, 5, 1, 1, from, to, db.cn(), kindClass), qty);
        QCOMPARE(LibFun03::PartyPrdValue(40, 5, 1, 1, from, to, db.cn(), kindClass), value);
    }

    // Opening balances leave out the day asked for. In Ex1 kind 225 adds, 226 takes away and 227
    // is ignored; in PLA debits add and credits take away. Each table keeps three amounts side by
    // side, and each is balanced by itself.
    void exciseAndPlaBalances() {
        TempDb db(QStringLiteral("CREATE TABLE Ex1 (NewId INTEGER, OldId INTEGER, ExDocId INTEGER, ExDocDate "
                                 "TEXT, ExAmt REAL, ETAmt REAL, HEAmt REAL);"
                                 "INSERT INTO Ex1 VALUES (1, 1, 225, '2023-04-10', 100, 2, 1);"
                                 "INSERT INTO Ex1 VALUES (1, 1, 225, '2023-05-10', 50, 1, 0.5);"
                                 "INSERT INTO Ex1 VALUES (1, 1, 226, '2023-04-20', 30, 0.6, 0.3);"
                                 "INSERT INTO Ex1 VALUES (2, 1, 225, '2023-04-10', 999, 9, 9);"
                                 "INSERT INTO Ex1 VALUES (1, 1, 227, '2023-04-10', 999, 9, 9);"
                                 "CREATE TABLE PLA (NewId INTEGER, OldId INTEGER, PLADate TEXT, DrAmtEX "
                                 "REAL, CrAmtEX REAL, DrAmtET REAL, "
                                 "  CrAmtET REAL, DrAmtHE REAL, CrAmtHE REAL);"
                                 "INSERT INTO PLA VALUES (1, 1, '2023-04-05', 500, 0, 10, 0, 5, 0);"
                                 "INSERT INTO PLA VALUES (1, 1, '2023-04-15', 0, 120.5, 0, 2.41, 0, 1.2);"
                                 "INSERT INTO PLA VALUES (1, 1, '2023-05-01', 10, 0, 0, 0, 0, 0);"));
        const QDate may(2023, 5, 1);
        // 100 - 30 = 70 for the amounts before 1 May; the 50 of 10 May comes later.
        QCOMPARE(LibFun03::ExciseOpBalDuty(db.cn(), 1, 1, may), 70.0);
        QCOMPARE(LibFun03::ExciseOpBalCess(db.cn(), 1, 1, may), 1.4);
        QCOMPARE(LibFun03::ExciseOpBalHECess(db.cn(), 1, 1, may), 0.7);
        // The fourth argument picks the amount: 1 to 3 stand for the three columns in order, and
        // other numbers give 0. By 1 June the 50 has come in, so 100 + 50 - 30 = 120.
        QCOMPARE(LibFun03::ExciseOpBal(db.cn(), 1, 1, 1, QDate(2023, 6, 1)), 120.0);
        QCOMPARE(LibFun03::ExciseOpBal(db.cn(), 1, 1, 3, may), 0.7);
        QCOMPARE(LibFun03::ExciseOpBal(db.cn(), 1, 1, 4, may), 0.0);
        // 500 - 120.5 = 379.5. The debit of 10 is dated 1 May itself; counting it would give
        // 389.5.
        QCOMPARE(LibFun03::PlaOpBalDuty(db.cn(), 1, 1, may), 379.5);
        QCOMPARE(LibFun03::PlaOpBal(db.cn(), 1, 1, 2, may), 7.59);
        QCOMPARE(LibFun03::PlaOpBal(db.cn(), 1, 1, 3, may), 3.8);
        QCOMPARE(LibFun03::PlaOpBal(db.cn(), 1, 1, 0, may), 0.0);
        // The company and year handed in, not the current ones.
        QCOMPARE(LibFun03::ExciseOpBalDuty(db.cn(), 2, 1, may), 999.0);
        QCOMPARE(LibFun03::ExciseOpBal(db.cn(), 1, 2, 1, may), 0.0);
        QCOMPARE(LibFun03::PlaOpBalDuty(db.cn(), 1, 2, may), 0.0);

        TempDb empty;
        testsupport::Prompts prompts;
        // The two failing calls below bring four boxes between them, so one call can show more
        // than one. A change in the number of boxes leaves an expectation unused or a box
        // unexpected.
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QCOMPARE(LibFun03::ExciseOpBalDuty(empty.cn(), 1, 1, may), 0.0);
        QCOMPARE(LibFun03::PlaOpBal(empty.cn(), 1, 1, 3, may), 0.0);
        QVERIFY(prompts.allConsumed());
        // Titles are compared letter by letter: this one has a small m, while GetTargetVal and
        // InvoiceAmount use a capital.
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information message"));
    }

    // The lines give 200 - 10 + 5 + 20 + 0.4 + 0.2 + 8 + 1 = 224.6 and 50.05, together 274.65. The
    // header adds 15.70 after its discount of 4.65 and its deduction of 1, which makes 290.35. The
    // second line leaves its charges Null; since Null spreads through SQL arithmetic, they have to
    // count as 0 or the 50.05 would be lost.
    void invoiceAmount() {
        TempDb db(QStringLiteral(
            "CREATE TABLE SPDet (SPId INTEGER, Qty REAL, Rate REAL, Disc1Val REAL, Add1Val REAL, EDVal REAL, "
            "  EcessVal REAL, HECessVal REAL, STax1Val REAL, PackChrgVal REAL);"
            "CREATE TABLE SP (SPId INTEGER, DiscVal REAL, STaxVal REAL, AddOthVal REAL, LessOthVal REAL, "
            "SurVal REAL, "
            "  TOTVal REAL, PackChrgVal REAL, TransIns REAL, RoundUp REAL);"
            "INSERT INTO SPDet VALUES (1, 2, 100, 10, 5, 20, 0.4, 0.2, 8, 1);"
            "INSERT INTO SPDet (SPId, Qty, Rate) VALUES (1, 1, 50.05);"
            "INSERT INTO SP VALUES (1, 4.65, 10, 2, 1, 0.5, 0.5, 3, 5, 0.35);"));
        QCOMPARE(LibFun03::InvoiceAmount(db.cn(), 1), 290.35);
        QCOMPARE(LibFun03::InvoiceAmount(db.cn(), 2), 0.0);
        TempDb empty;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("The program met a fault while working on the company's files"));
        QCOMPARE(LibFun03::InvoiceAmount(empty.cn(), 1), 0.0);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Information Message"));
        QVERIFY(prompts.allConsumed());
    }
};

// Supplies main(), which runs the private slots of the class. The moc include has to follow it in
// this source file, because a class with Q_OBJECT declared in a .cpp has no header through which
// its meta-object code could be built.
QTEST_MAIN(TestBalances)
#include "tst_balances.moc"
