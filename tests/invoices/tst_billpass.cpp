// The purchase bills of a period and the save of their pass marks on the
// sample company, with bills written for the test.

#include "BillPassData.h"
#include "Fixture.h"
#include "HeldFile.h"

#include "core/Globals.h"
#include "docservices/StoreChecks.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlLinkQry.h"
#include "invoices/BillPass.h"
#include "invoices/BillPassEntry.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"

#include <QTest>

#include <cstring>
#include <memory>
#include <optional>

#include <sqlcipher/sqlite3.h>

using namespace invoices::billpass;
using namespace billpassdata;

class TestBillPass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void listsThePeriod_data();
    void listsThePeriod();
    void listedRowContents();
    void rowAmountAndMarkAreReadTogether();
    void sampleBillsAtTheirPostedNet_data();
    void sampleBillsAtTheirPostedNet();
    void savesAndReadsBack();
    void skipsADeletedBill();
    void failedBillIsLeftAsItWas();
    void billChangedSinceListedIsNotOverwritten();
    void untouchedBillKeepsItsText_data();
    void untouchedBillKeepsItsText();
    void passesOnlyTheBillsAsListed_data();
    void passesOnlyTheBillsAsListed();
    void passedBillPassesAgain();
    void saysWhichBillsWereLeftAlone_data();
    void saysWhichBillsWereLeftAlone();
    void busyFilePartWaySaysWhatWasSaved_data();
    void busyFilePartWaySaysWhatWasSaved();
    void faultPartWaySaysWhatWasSaved();

private:
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

void TestBillPass::init() {
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    m_folder->openCompany(1, 2);
    addSample();
}

void TestBillPass::cleanup() {
    docservices::YearFiles::reset();
    m_folder.reset();
}

void TestBillPass::listsThePeriod_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("actId");
    QTest::addColumn<QList<int>>("spIds");
    QTest::newRow("whole quarter, every party, by bill date")
        << QDate(2026, 4, 1) << QDate(2026, 6, 30) << 0 << QList<int>{9002, 9003, 9001, 9004};
    QTest::newRow("bounds are inclusive")
        << QDate(2026, 4, 20) << QDate(2026, 5, 10) << 0 << QList<int>{9003, 9001};
    QTest::newRow("one party") << QDate(2026, 4, 1) << QDate(2027, 3, 31) << int(kSupplier)
                               << QList<int>{9002, 9001, 9005};
    QTest::newRow("other party") << QDate(2026, 4, 1) << QDate(2027, 3, 31) << int(kOtherSupplier)
                                 << QList<int>{9003, 9004};
    QTest::newRow("empty period") << QDate(2026, 8, 1) << QDate(2026, 9, 30) << 0 << QList<int>{};
    QTest::newRow("reversed period") << QDate(2026, 6, 30) << QDate(2026, 4, 1) << 0 << QList<int>{};
}

void TestBillPass::listsThePeriod() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, actId);
    QFETCH(QList<int>, spIds);
    QList<int> got;
    for (const BillRow& r : ListBills(Globals::cnYear, BillFilter{1, 2, from, to, actId}))
        got << r.spId;
    QCOMPARE(got, spIds);
}

void TestBillPass::listedRowContents() {
    const QList<BillRow> rows =
        ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 7, 31), 0});
    QCOMPARE(rows.size(), 5);
    const BillRow& b1 = rows[0]; // 9002 "1xchecked"
    QCOMPARE(b1.billDate, QDate(2026, 4, 1));
    QCOMPARE(b1.billNo, QStringLiteral("B-1"));
    QCOMPARE(b1.grnNo, QStringLiteral("GRN/9002"));
    QCOMPARE(b1.amount, 50.25); // lines plus the round-up
    QCOMPARE(b1.passText, QStringLiteral("PASSED"));
    QCOMPARE(b1.remark, QStringLiteral("checked"));
    QCOMPARE(rows[1].passText, QStringLiteral("NO")); // no terms at all
    QCOMPARE(rows[1].remark, QString());
    QCOMPARE(rows[2].passText, QStringLiteral("NO")); // chapter head
    QCOMPARE(rows[2].remark, QStringLiteral("apter 84"));
    QCOMPARE(rows[2].amount, 200.25);
    QCOMPARE(rows[4].passText, QStringLiteral("PASSED")); // a chapter head starting with 1
}

// Another clerk saves a bill (its pass text and its lines) while the list
// reads it, between its row and its amount: the row, the amount and the mark
// listed are those of one state of the bill.
void TestBillPass::rowAmountAndMarkAreReadTogether() {
    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    sqlite3_busy_timeout(other.handle(), 100);
    struct Meanwhile {
        db::Connection* other;
        bool tried = false;
        bool saved = false;
    } meanwhile{&other};
    // The first bill listed is 9002; its amount is read by the first statement that reads a voucher.
    auto onStatement = [](unsigned, void* ctx, void* stmt, void*) -> int {
        auto* m = static_cast<Meanwhile*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (m->tried || !sql || !std::strstr(sql, "MdlsDefM")) return 0;
        m->tried = true;
        try {
            m->other->begin();
            m->other->execute(QStringLiteral("UPDATE SP SET TermsDelevary = '2xsaved' WHERE SPId = 9002"));
            m->other->execute(QStringLiteral("UPDATE SPDet SET Qty = 10 WHERE SPId = 9002"));
            m->other->commit();
            m->saved = true;
        } catch (...) {
            try {
                m->other->rollback();
            } catch (...) {
            }
        }
        return 0;
    };
    sqlite3_trace_v2(Globals::cnYear.handle(), SQLITE_TRACE_STMT, onStatement, &meanwhile);
    const QList<BillRow> rows =
        ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 6, 30), 0});
    sqlite3_trace_v2(Globals::cnYear.handle(), 0, nullptr, nullptr);
    QVERIFY(meanwhile.tried);
    QVERIFY(!rows.isEmpty());
    const BillRow& b = rows.first();
    QCOMPARE(b.spId, 9002);
    const bool savedFirst = b.terms == QLatin1String("2xsaved");
    QVERIFY2(savedFirst || b.terms == QLatin1String("1xchecked"), qPrintable(b.terms));
    QCOMPARE(b.amount, savedFirst ? 500.25 : 50.25);
    // The mark listed is the mark of the row as listed: the save is seen when passing.
    if (!meanwhile.saved) return;
    QVERIFY(!savedFirst ||
            b.listed.mark == docservices::DocMark(Globals::cnYear, docservices::kBillTable, 9002));
    QVERIFY(savedFirst ||
            b.listed.mark != docservices::DocMark(Globals::cnYear, docservices::kBillTable, 9002));
}

void TestBillPass::sampleBillsAtTheirPostedNet_data() {
    QTest::addColumn<int>("company");
    QTest::addColumn<QStringList>("bills"); // bill number and amount, by bill date
    // The lines alone with the rounding would give 20,350.42, 11,000.00 and 23,081.37.
    QTest::newRow("excise layout, PI/1 and PI/2")
        << 1 << QStringList{QStringLiteral("GBH/2025/418 24119"), QStringLiteral("VEW/54 11000")};
    QTest::newRow("charges layout, PK/1") << 6 << QStringList{QStringLiteral("GBH/2026/077 24576")};
}

// A bill is passed at the net its voucher posted, whichever layout it was
// entered in; the year's totals add those nets.
void TestBillPass::sampleBillsAtTheirPostedNet() {
    QFETCH(int, company);
    QFETCH(QStringList, bills);
    m_folder->closeCompany();
    m_folder->openCompany(company, company);
    QStringList listed;
    for (const BillRow& r : ListBills(
             Globals::cnYear, BillFilter{company, company, Globals::dtYearFrDt, Globals::dtYearToDt, 0}))
        listed << r.billNo + QLatin1Char(' ') +
                      QString::number(r.amount, 'f', 2).remove(QStringLiteral(".00"));
    QCOMPARE(listed, bills);
    double total = 0;
    for (const QString& b : bills)
        total += b.section(QLatin1Char(' '), 1).toDouble();
    QCOMPARE(mdlLinkQry::SumDocValue(Globals::cnYear, company, company, kPurchaseBill, 2), total);
    QCOMPARE(mdlLinkQry::SumDocValue(Globals::cnYear, company, company, kPurchaseBill, 1), 0.0);
}

void TestBillPass::savesAndReadsBack() {
    const QList<PassMark> marks{
        {9001, QStringLiteral("NO"), QStringLiteral("hapter 84")}, // the remark edited
        {9002, QStringLiteral("NO"), QStringLiteral("returned")},  // unpassed
        {9003, QStringLiteral("PASSED"), QStringLiteral("ok")},    // no terms before
        {9004, QStringLiteral("PASSED"), QString(60, QLatin1Char('r'))},
    };
    QCOMPARE(SavePassFlags(Globals::cnYear, marks).written, 4);
    QCOMPARE(termsOf(9001), QStringLiteral("2hhapter 84"));
    QCOMPARE(termsOf(9002), QStringLiteral("2xreturned"));
    QCOMPARE(termsOf(9003), QStringLiteral("1 ok"));
    QCOMPARE(termsOf(9004), QStringLiteral("1 ") + QString(47, QLatin1Char('r')));
    // The rest of the bill is left alone.
    QCOMPARE(
        Globals::cnYear.scalar(QStringLiteral("SELECT DocRmk FROM SP WHERE SPId = ?"), {9003}).toString(),
        QStringLiteral("kept"));
    QCOMPARE(termsOf(9005), QStringLiteral("10"));

    const QList<BillRow> rows =
        ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 6, 30), 0});
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].passText, QStringLiteral("NO"));
    QCOMPARE(rows[0].remark, QStringLiteral("returned"));
    QCOMPARE(rows[1].passText, QStringLiteral("PASSED"));
    QCOMPARE(rows[1].remark, QStringLiteral("ok"));
    QCOMPARE(rows[3].remark.size(), kRemarkLength);

    // Saving again what was read back changes nothing.
    QList<PassMark> again;
    for (const BillRow& r : rows)
        again << PassMark{r.spId, r.passText, r.remark};
    SavePassFlags(Globals::cnYear, again);
    QCOMPARE(termsOf(9002), QStringLiteral("2xreturned"));
    QCOMPARE(termsOf(9003), QStringLiteral("1 ok"));
}

void TestBillPass::skipsADeletedBill() {
    Globals::cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = ?"), {9003});
    const QList<PassMark> marks{{9002, QStringLiteral("NO"), QStringLiteral("a")},
                                {9003, QStringLiteral("PASSED"), QStringLiteral("b")},
                                {0, QStringLiteral("PASSED"), QStringLiteral("c")},
                                {9004, QStringLiteral("PASSED"), QStringLiteral("d")}};
    QCOMPARE(SavePassFlags(Globals::cnYear, marks).written, 2);
    QCOMPARE(termsOf(9002), QStringLiteral("2xa"));
    QCOMPARE(termsOf(9004), QStringLiteral("1 d"));
    QVERIFY(!Globals::cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE SPId = ?"), {9003}));
    QCOMPARE(SavePassFlags(Globals::cnYear, {}).written, 0);
}

// Each bill is written on its own: the bill that cannot be written stays as
// it was, the ones before it keep their new marks, and the save stops there.
void TestBillPass::failedBillIsLeftAsItWas() {
    Globals::cnYear.execute(
        QStringLiteral("CREATE TRIGGER TestRefuse BEFORE UPDATE ON SP WHEN NEW.SPId = 9004 "
                       "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END"));
    const QList<PassMark> marks{{9001, QStringLiteral("PASSED"), QStringLiteral("x")},
                                {9002, QStringLiteral("NO"), QStringLiteral("y")},
                                {9004, QStringLiteral("PASSED"), QStringLiteral("z")},
                                {9003, QStringLiteral("PASSED"), QStringLiteral("w")}};
    const PassSaveResult r = SavePassFlags(Globals::cnYear, marks);
    QVERIFY(r.error);
    QCOMPARE(r.written, 2);
    QCOMPARE(termsOf(9001), QStringLiteral("1hx"));
    QCOMPARE(termsOf(9002), QStringLiteral("2xy"));
    QCOMPARE(termsOf(9004), QStringLiteral("2 held for QC"));
    QCOMPARE(termsOf(9003), QString()); // after the failure: not written
    QVERIFY(!Globals::cnYear.inTransaction());
}

// Another user (on a connection of their own) changes a listed bill before
// the marks are saved: that bill is left as the other user wrote it, every
// other bill is saved.
void TestBillPass::billChangedSinceListedIsNotOverwritten() {
    const QList<BillRow> rows =
        ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 6, 30), 0});
    QCOMPARE(rows.size(), 4);
    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    other.execute(QStringLiteral("UPDATE SP SET TermsDelevary = '2xreturned' WHERE SPId = 9002"));
    other.execute(QStringLiteral("UPDATE SP SET TermsDelevary = '8483' WHERE SPId = 9003"));
    QList<PassMark> marks;
    for (const BillRow& r : rows)
        marks << PassMark{r.spId, kPassed, QStringLiteral("ok"), r.terms};
    const PassSaveResult r = SavePassFlags(Globals::cnYear, marks);
    QVERIFY(!r.error);
    QCOMPARE(r.written, 2);
    QCOMPARE(r.changed, (QList<qint32>{9002, 9003}));
    QCOMPARE(termsOf(9002), QStringLiteral("2xreturned"));
    QCOMPARE(termsOf(9003), QStringLiteral("8483"));
    QCOMPARE(termsOf(9001), QStringLiteral("1hok"));
    QCOMPARE(r.stored.value(9001), QStringLiteral("1hok"));
    QCOMPARE(termsOf(9004), QStringLiteral("1 ok"));
    // Listed again, they are saved.
    QCOMPARE(
        SavePassFlags(Globals::cnYear, {{9002, kPassed, QStringLiteral("ok"), QStringLiteral("2xreturned")}})
            .written,
        1);
    QCOMPARE(termsOf(9002), QStringLiteral("1xok"));
}

void TestBillPass::untouchedBillKeepsItsText_data() {
    QTest::addColumn<QVariant>("terms");
    QTest::addColumn<bool>("listed"); // the mark carries the text as listed (the window's way)
    const QVariant texts[] = {QStringLiteral("9988"),
                              QStringLiteral("1st chapter head"),
                              QStringLiteral("5"),
                              QStringLiteral("84") + QString(60, QLatin1Char('x')),
                              QString(),
                              QVariant()};
    const char* names[] = {"chapter head 9988",
                           "chapter head starting with 1",
                           "one character",
                           "remark beyond 47 characters",
                           "empty",
                           "null"};
    for (int i = 0; i < 6; ++i)
        for (bool listed : {true, false})
            QTest::addRow("%s, %s", names[i], listed ? "as listed" : "as stored") << texts[i] << listed;
}

// A bill whose mark and remark the user left as listed is not written, so its
// text (the invoice's chapter head, say) stays as stored, byte for byte; a
// changed mark on the same text is written.
void TestBillPass::untouchedBillKeepsItsText() {
    QFETCH(QVariant, terms);
    QFETCH(bool, listed);
    Globals::cnYear.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = 9001"), {terms});
    auto storedNow = [] {
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral("SELECT TermsDelevary, typeof(TermsDelevary) FROM SP WHERE SPId = 9001"));
        return rs.value(0).toString() + QLatin1Char('|') + rs.value(1).toString();
    };
    const QString before = storedNow();
    BillRow row;
    for (const BillRow& r :
         ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 5, 10), QDate(2026, 5, 10), 0}))
        if (r.spId == 9001) row = r;
    QCOMPARE(row.spId, 9001);
    PassMark m{9001, row.passText, row.remark, std::nullopt};
    if (listed) m.listedTerms = row.terms;
    const PassSaveResult r = SavePassFlags(Globals::cnYear, {m});
    QCOMPARE(r.written, 0);
    QCOMPARE(storedNow(), before);

    m.passText = row.passText == kPassed ? kNotPassed : kPassed;
    QCOMPARE(SavePassFlags(Globals::cnYear, {m}).written, 1);
    QCOMPARE(PassTextOf(termsOf(9001)), m.passText);
}

namespace {

// What another user does to a listed bill, on a connection of their own.
void changeMeanwhile(qint32 spId, const QString& what) {
    db::Connection other;
    other.open(Globals::cnYear.path(), Globals::dbKey());
    auto run = [&](const char* sql) { other.execute(QString::fromLatin1(sql), {spId}); };
    if (what == QLatin1String("lines")) {
        run("UPDATE SPDet SET Qty = 2, Rate = 751.3 WHERE SPId = ?");
    } else if (what == QLatin1String("header")) {
        run("UPDATE SP SET DocRmk = 'freight added' WHERE SPId = ?");
    } else if (what == QLatin1String("pass mark")) {
        run("UPDATE SP SET TermsDelevary = '2xHOLD: rate dispute' WHERE SPId = ?");
    } else if (what == QLatin1String("deleted") || what == QLatin1String("retyped")) {
        const QVariant terms =
            other.scalar(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {spId});
        run("DELETE FROM SPDet WHERE SPId = ?");
        run("DELETE FROM SP WHERE SPId = ?");
        if (what == QLatin1String("deleted")) return;
        // Another vendor's bill takes the freed key (highest + 1), with the
        // same terms text.
        other.execute(QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocPref, DocNo, DocDate, "
                                     "BillNo, BillDate, DCNo, Act1Id, TermsDelevary, DocRmk, RoundUp) "
                                     "VALUES (?, 1, 2, 170, 'PI', ?, '2026-05-12', 'OT-77', '2026-05-12', "
                                     "'GRN/77', ?, ?, '', 0)"),
                      {spId, spId, billpassdata::kOtherSupplier, terms});
        other.execute(QStringLiteral("INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, Disc1Val, Disc2Val) "
                                     "VALUES (?, 1, 9, 5, 40, 0, 0)"),
                      {spId});
    }
}

BillPassEntry listedEntry() {
    BillPassEntry e(Globals::cnYear);
    for (const BillRow& r :
         ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 6, 30), 0}))
        e.listed.insert(r.spId, r);
    return e;
}

} // namespace

void TestBillPass::passesOnlyTheBillsAsListed_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("became"); // "", "changed" or "gone"
    QTest::newRow("unchanged") << ""
                               << "";
    QTest::newRow("lines changed") << "lines"
                                   << "changed";
    QTest::newRow("header changed") << "header"
                                    << "changed";
    QTest::newRow("pass mark changed") << "pass mark"
                                       << "changed";
    QTest::newRow("deleted") << "deleted"
                             << "gone";
    QTest::newRow("deleted, another vendor's bill under its key") << "retyped"
                                                                  << "gone";
}

// The passer lists April to June and passes every bill; meanwhile another
// user does something to B-3 (9001). B-3 is passed only when it is still as
// listed; the other bills are passed all the same.
void TestBillPass::passesOnlyTheBillsAsListed() {
    QFETCH(QString, what);
    QFETCH(QString, became);
    const QList<BillRow> rows =
        ListBills(Globals::cnYear, BillFilter{1, 2, QDate(2026, 4, 1), QDate(2026, 6, 30), 0});
    QCOMPARE(rows.size(), 4);
    QList<PassMark> marks;
    for (const BillRow& r : rows)
        marks << PassMark{r.spId, kPassed, QStringLiteral("ok"), r.terms, r.listed};
    changeMeanwhile(9001, what);
    const QString before = termsOf(9001);

    const PassSaveResult r = SavePassFlags(Globals::cnYear, marks);
    QVERIFY(!r.error);
    QCOMPARE(r.changed, became == QLatin1String("changed") ? QList<qint32>{9001} : QList<qint32>{});
    QCOMPARE(r.gone, became == QLatin1String("gone") ? QList<qint32>{9001} : QList<qint32>{});
    QCOMPARE(r.written, became.isEmpty() ? 4 : 3);
    QCOMPARE(termsOf(9001), became.isEmpty() ? QStringLiteral("1hok") : before);
    QCOMPARE(termsOf(9002), QStringLiteral("1xok"));
    QCOMPARE(termsOf(9003), QStringLiteral("1 ok"));
    QCOMPARE(termsOf(9004), QStringLiteral("1 ok"));
    QVERIFY(!Globals::cnYear.inTransaction());
}

// What the list wrote is not a change of someone else's: the same list
// passes the bill again with a new remark.
void TestBillPass::passedBillPassesAgain() {
    BillPassEntry e = listedEntry();
    e.setMarks({{9001, kPassed, QStringLiteral("ok")}});
    QVERIFY(e.save(false, 0).ok);
    QCOMPARE(termsOf(9001), QStringLiteral("1hok"));
    e.setMarks({{9001, kNotPassed, QStringLiteral("ok, debit note due")}});
    const docservices::DocOutcome again = e.save(false, 0);
    QVERIFY2(again.ok && again.notice.isEmpty(), qPrintable(again.message + again.notice));
    QCOMPARE(e.last.written, 1);
    QCOMPARE(termsOf(9001), QStringLiteral("2hok, debit note due"));
}

void TestBillPass::saysWhichBillsWereLeftAlone_data() {
    QTest::addColumn<QStringList>("meanwhile"); // "spId what"
    QTest::addColumn<QList<int>>("passed");     // the bills the user marks passed, in list order
    QTest::addColumn<bool>("ok");               // false: nothing was written
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("stored"); // the text of 9002 after the save
    QTest::newRow("the only bill marked was changed")
        << QStringList{QStringLiteral("9001 lines")} << QList<int>{9001} << false
        << "Bill PI/9001 (B-3 of 10/May/2026) was changed meanwhile; list the bills again.\n"
           "Its pass mark was not saved."
        << "1xchecked";
    QTest::newRow("one changed, one other saved")
        << QStringList{QStringLiteral("9001 header")} << QList<int>{9002, 9001} << true
        << "Bill PI/9001 (B-3 of 10/May/2026) was changed meanwhile; list the bills again.\n"
           "Its pass mark was not saved. The pass mark of 1 other bill was saved."
        << "1xok";
    QTest::newRow("one deleted and retyped, one changed, two saved")
        << QStringList{QStringLiteral("9003 retyped"), QStringLiteral("9001 lines")}
        << QList<int>{9002, 9003, 9001, 9004} << true
        << "Bill PI/9003 (B-2 of 20/Apr/2026) was deleted meanwhile.\n"
           "Bill PI/9001 (B-3 of 10/May/2026) was changed meanwhile.\n"
           "Their pass marks were not saved; list the bills again. The pass marks of 2 other bills "
           "were saved."
        << "1xok";
}

// The list's save says which bills it left alone and what it saved: a
// refusal when it saved nothing, a notice after the save otherwise.
void TestBillPass::saysWhichBillsWereLeftAlone() {
    QFETCH(QStringList, meanwhile);
    QFETCH(QList<int>, passed);
    QFETCH(bool, ok);
    QFETCH(QString, told);
    QFETCH(QString, stored);
    BillPassEntry e = listedEntry();
    for (const QString& m : meanwhile)
        changeMeanwhile(m.section(QLatin1Char(' '), 0, 0).toInt(), m.section(QLatin1Char(' '), 1));
    QList<PassMark> marks;
    for (int spId : passed)
        marks << PassMark{spId, kPassed, QStringLiteral("ok")};
    e.setMarks(marks);
    const docservices::DocOutcome r = e.save(false, 0);
    QCOMPARE(r.ok, ok);
    QCOMPARE(ok ? r.notice : r.message, told);
    QCOMPARE(ok ? r.noticeTone : r.tone, docservices::Tone::Warning);
    QCOMPARE(termsOf(9002), stored);
    // Saved again, the same bills are left alone and nothing more is written.
    e.setMarks(marks);
    const docservices::DocOutcome again = e.save(false, 0);
    QCOMPARE(e.last.written, 0);
    QCOMPARE(again.ok ? again.notice : again.message, told.section(QStringLiteral(" The pass mark"), 0, 0));
}

// Another user's work keeps the year file busy from a bill on: at the start
// of its transaction (the file held) or at its write (a reader in the file
// when it commits). The bills before it keep their whole new marks, that
// bill and the ones after it their old text, and the box says in one
// sentence how many were saved and how long the file stayed busy, and names
// a bill left alone as changed meanwhile; only a save that stored nothing
// and left nothing alone says just that the file was busy. The box is the
// one every busy file gets: "Information message", information icon.
void TestBillPass::busyFilePartWaySaysWhatWasSaved_data() {
    QTest::addColumn<int>("at");            // the bill, counted from 1, that meets the busy file
    QTest::addColumn<bool>("atWrite");      // else at the start of its transaction
    QTest::addColumn<bool>("firstChanged"); // another user changed B-1 (9002) since it was listed
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("terms"); // 9002, 9003, 9001 after the save
    const QString one = QStringLiteral("The pass mark of 1 bill was saved");
    QTest::newRow("second bill's start")
        << 2 << false << false << one
        << QStringList{QStringLiteral("1xok"), QString(), QStringLiteral("Chapter 84")};
    QTest::newRow("second bill's write")
        << 2 << true << false << one
        << QStringList{QStringLiteral("1xok"), QString(), QStringLiteral("Chapter 84")};
    QTest::newRow("third bill's write")
        << 3 << true << false << QStringLiteral("The pass marks of 2 bills were saved")
        << QStringList{QStringLiteral("1xok"), QStringLiteral("1 ok"), QStringLiteral("Chapter 84")};
    QTest::newRow("first bill's start")
        << 1 << false << false << QString()
        << QStringList{QStringLiteral("1xchecked"), QString(), QStringLiteral("Chapter 84")};
    QTest::newRow("first bill changed, third bill's start")
        << 3 << false << true << one
        << QStringList{QStringLiteral("1xchecked"), QStringLiteral("1 ok"), QStringLiteral("Chapter 84")};
    QTest::newRow("first bill changed, second bill's start")
        << 2 << false << true << QString()
        << QStringList{QStringLiteral("1xchecked"), QString(), QStringLiteral("Chapter 84")};
}

void TestBillPass::busyFilePartWaySaysWhatWasSaved() {
    QFETCH(int, at);
    QFETCH(bool, atWrite);
    QFETCH(bool, firstChanged);
    QFETCH(QString, saved);
    QFETCH(QStringList, terms);
    BillPassEntry e = listedEntry();
    if (firstChanged) changeMeanwhile(9002, QStringLiteral("lines"));
    e.setMarks({{9002, kPassed, QStringLiteral("ok")},
                {9003, kPassed, QStringLiteral("ok")},
                {9001, kPassed, QStringLiteral("ok")}});

    struct Meanwhile {
        QString path;
        const char* statement = nullptr;
        int at = 0;
        int seen = 0;
        std::optional<testsupport::HeldFile> held;
        std::optional<db::Connection> reader;
    } meanwhile;
    meanwhile.path = Globals::cnYear.path();
    meanwhile.statement = atWrite ? "UPDATE SP SET TermsDelevary" : "BEGIN IMMEDIATE";
    meanwhile.at = at;
    auto onStatement = [](unsigned, void* ctx, void* stmt, void*) -> int {
        auto* m = static_cast<Meanwhile*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (!sql || !std::strstr(sql, m->statement) || ++m->seen != m->at) return 0;
        if (std::strstr(sql, "BEGIN")) {
            m->held.emplace(m->path, Globals::dbKey());
        } else {
            m->reader.emplace();
            m->reader->open(m->path, Globals::dbKey());
            m->reader->execute(QStringLiteral("BEGIN"));
            m->reader->scalar(QStringLiteral("SELECT count(*) FROM SP"));
        }
        return 0;
    };
    sqlite3_busy_timeout(Globals::cnYear.handle(), 300);
    sqlite3_trace_v2(Globals::cnYear.handle(), SQLITE_TRACE_STMT, onStatement, &meanwhile);
    const docservices::DocOutcome r = e.save(false, 0);
    sqlite3_trace_v2(Globals::cnYear.handle(), 0, nullptr, nullptr);
    meanwhile.held.reset();
    if (meanwhile.reader) meanwhile.reader->execute(QStringLiteral("ROLLBACK"));
    QCOMPARE(meanwhile.seen, at);

    // The changed bill was met first and left alone.
    const int written = at - 1 - (firstChanged ? 1 : 0);
    const QString changed =
        firstChanged
            ? QStringLiteral("Bill PI/9002 (B-1 of 01/Apr/2026) was changed meanwhile; list the bills "
                             "again.\nIts pass mark was not saved.")
            : QString();
    QVERIFY(!r.ok);
    QVERIFY(e.last.error);
    QVERIFY(docservices::IsBusyError(*e.last.error));
    QCOMPARE(e.last.written, written);
    // The wait the busy write measured is kept with its error.
    const qint64 waited = db::BusyWaitMs(*e.last.error);
    QVERIFY2(waited >= 200, qPrintable(QString::number(waited)));
    const QString seconds = QString::number(double(waited) / 1000.0, 'f', 1);
    if (saved.isEmpty() && changed.isEmpty()) {
        // Said as every entry window says a save it found busy.
        QVERIFY(r.busy);
        QCOMPARE(r.tone, docservices::Tone::Error);
        QVERIFY2(docservices::IsBusyText(r.message), qPrintable(r.message));
        QVERIFY2(r.message.contains(QStringLiteral(" for %1 seconds ").arg(seconds)), qPrintable(r.message));
    } else {
        QVERIFY(!r.busy);
        QCOMPARE(r.tone, docservices::Tone::Information);
        QCOMPARE(r.title, QStringLiteral("Information message"));
        const QString tail = changed.isEmpty() ? QString() : QStringLiteral("\n\n") + changed;
        if (saved.isEmpty()) {
            QVERIFY2(r.message.startsWith(
                         QStringLiteral("The pass marks could not be saved; nothing was changed.\n")),
                     qPrintable(r.message));
            QVERIFY2(r.message.contains(QStringLiteral(" for %1 seconds ").arg(seconds)),
                     qPrintable(r.message));
            QVERIFY2(r.message.endsWith(tail), qPrintable(r.message));
        } else {
            QCOMPARE(r.message,
                     QStringLiteral("%1; then the company's files stayed busy for %2 seconds while other "
                                    "users were working on them, so the pass marks of the others were not "
                                    "saved and were not changed.\nSave again and they will go through.")
                             .arg(saved, seconds) +
                         tail);
        }
    }
    QCOMPARE((QStringList{termsOf(9002), termsOf(9003), termsOf(9001)}), terms);
    QCOMPARE(e.last.stored.size(), written);
    QVERIFY(!Globals::cnYear.inTransaction());
    // The bills saved are listed with what was stored; saved again, the rest go through.
    QCOMPARE(e.listed.value(9002).terms, terms[0]);
    e.setMarks({{9002, kPassed, QStringLiteral("ok")},
                {9003, kPassed, QStringLiteral("ok")},
                {9001, kPassed, QStringLiteral("ok")}});
    const docservices::DocOutcome again = e.save(false, 0);
    QVERIFY2(again.ok, qPrintable(again.message));
    QCOMPARE((QStringList{termsOf(9002), termsOf(9003), termsOf(9001)}),
             (QStringList{firstChanged ? QStringLiteral("1xchecked") : QStringLiteral("1xok"),
                          QStringLiteral("1 ok"), QStringLiteral("1hok")}));
}

// Any other error part-way: the box says how many were saved, and never
// that nothing was.
void TestBillPass::faultPartWaySaysWhatWasSaved() {
    Globals::cnYear.execute(
        QStringLiteral("CREATE TRIGGER TestRefuse BEFORE UPDATE ON SP WHEN NEW.SPId = 9003 "
                       "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END"));
    BillPassEntry e = listedEntry();
    e.setMarks({{9002, kPassed, QStringLiteral("ok")},
                {9003, kPassed, QStringLiteral("ok")},
                {9001, kPassed, QStringLiteral("ok")}});
    const docservices::DocOutcome r = e.save(false, 0);
    QVERIFY(!r.ok && !r.busy);
    QCOMPARE(e.last.written, 1);
    const QString saved = QStringLiteral(
        "The pass mark of 1 bill was saved; the others could not be saved and were not changed.\n");
    QVERIFY2(r.message.startsWith(saved), qPrintable(r.message));
    QVERIFY2(!r.message.mid(saved.size()).isEmpty(), qPrintable(r.message));
    for (const char* contradiction : {"nothing was saved", "nothing was changed"})
        QVERIFY2(!r.message.contains(QLatin1String(contradiction)), qPrintable(r.message));
    QCOMPARE((QStringList{termsOf(9002), termsOf(9003), termsOf(9001)}),
             (QStringList{QStringLiteral("1xok"), QString(), QStringLiteral("Chapter 84")}));
}

QTEST_MAIN(TestBillPass)
#include "tst_billpass.moc"
