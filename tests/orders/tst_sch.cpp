// Delivery schedules: the row rules, the checks before save, the entry table,
// and the store (numbering, save and read back with the link offer, the
// quantities later documents took, delete) on the sample company.

#include "CoreSwitches.h"
#include "Fixture.h"
#include "Links.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/YearFiles.h"
#include "orders/SchRules.h"
#include "orders/SchStore.h"

#include <QTest>

using namespace orders;
using namespace orders::sch;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// The parsed value is dereferenced without a check, so pass literals that are known to parse as an
// amount.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// The first two values are the company and the year: rows saved under this context carry NewId 1
// and OldId 2. onlyOwnCompanyAndYear changes one of the two at a time to show that both are
// tested. init opens the same pair.
const OrderContext kCtx{1, 2, 1, 0};
constexpr qint32 kOrder = 3; // PO/2 of the sample: products 9, 10, 11

// Reads a single value straight from the year file, so the tests compare what was stored and not
// what the store functions report.
QVariant one(const QString& sql, const QVariantList& params = {}) {
    return cnYear.scalar(sql, params);
}
int count(const QString& sql, const QVariantList& params = {}) {
    return one(sql, params).toInt();
}

// Builds a row as if typed into the grid: dates and quantity stay text, so bad input such as
// "junk" can reach the checks, and the month number is derived from the name. The entry id is left
// unset, which makes SchEntries::store add the row and not update one.
SchRowText row(const char* month, const char* fr, const char* to, const char* qty) {
    SchRowText r;
    r.monthName = QString::fromLatin1(month);
    r.month = MonthNumber(r.monthName);
    r.frText = QString::fromLatin1(fr);
    r.toText = QString::fromLatin1(to);
    r.qtyText = QString::fromLatin1(qty);
    return r;
}

// PickOrder refuses the order when this flag is '2', as the fixed quantity case of pickOrder
// shows. init calls this before each store test, so sampleSchedule has an order it can pick.
void makeOpen(qint32 spOrdId) {
    cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '1' WHERE SPOrdId = ?"), {spOrdId});
}

// A schedule of the open order: May and June rows for its first two products.
SchDoc sampleSchedule() {
    // The pick is read from the database and its ok flag is not looked at here, so the company
    // must be open and the order must still be acceptable when a test calls this.
    OrderPick p = PickOrder(cnYear, cnMaster, kCtx, kOrder);
    SchDoc d;
    d.header = p.header;
    d.header.schNo = QStringLiteral("1");
    d.header.schDate = QDate(2026, 5, 4);
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 6, 30);
    d.header.remarks = QStringLiteral("Two lots");
    d.lines = p.lines;
    // Written in lower case on purpose of comparison: saveAndReadBack expects "Monthly" after a
    // load.
    d.lines[0].schType = QStringLiteral("monthly");
    // The second argument is the product row the entry belongs to. Row 1 gets 60 + 40 = 100, row 2
    // gets 25, and row 3 gets no entry.
    d.entries.store(row("May", "01/May/2026", "15/May/2026", "60"), 1);
    d.entries.store(row("June", "01/Jun/2026", "30/Jun/2026", "40"), 1);
    d.entries.store(row("May", "10/May/2026", "20/May/2026", "25"), 2);
    // A line holds its quantity apart from its entries, so the sums have to be copied over. Row 3
    // has no entries and keeps the quantity 1 that the pick gave it.
    for (SchLine& l : d.lines)
        if (!d.entries.ofRow(l.srNo).isEmpty()) l.qty = d.entries.total(l.srNo);
    return d;
}

// A later document that took `qty` of product 9 through the schedule's offer.
void takeFromSchedule(qint32 schId, double qty) {
    // A schedule has one offer per step that starts from purchase orders. Whichever one comes back
    // will do, because the step is then read from that same offer and the rows below agree with
    // it.
    const QVariant offer =
        one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '3' AND TrnId = ?"), {schId});
    // Inside a helper a failed QVERIFY leaves just the helper: the test is marked as failed, but
    // the caller runs on.
    QVERIFY(!offer.isNull());
    const qint32 step =
        one(QStringLiteral("SELECT AgQDefId FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer}).toInt();
    // The taking document itself. This insert and the two below use the fixed id 900, so a second
    // call within one test would reuse the same ids.
    cnYear.execute(
        QStringLiteral(
            "INSERT INTO LnkTrn1 (LnkTrn1Id, AgQDefId, NewId, OldId, DocType, TrnId, DocId, DocPref, "
            "DocNo, DocDate, ActId) VALUES (900, ?, 1, 2, '1', 900, 3, '', 1, '2026-05-20', 32)"),
        {step});
    // The source side of the take: DocType '3' with the schedule's id ties document 900 to this
    // schedule.
    cnYear.execute(
        QStringLiteral(
            "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, "
            "DocPref, DocNo, DocDate, ActId) VALUES (900, 900, 1, 2, ?, '3', ?, 2, '', ?, "
            "'2026-05-04', 32)"),
        {step, schId, one(QStringLiteral("SELECT SchNo FROM SPOrdSch WHERE SPOrdSchId = ?"), {schId})});
    cnYear.execute(
        QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt) "
                       "VALUES (900, 900, 900, 1, 9, ?, 145, 0)"),
        {qty});
}

// What the picker offers of the schedule's offer under the order-to-invoice
// step: "Sr:product balance@rate" per line.
QString offeredLines(qint32 offerId) {
    // A new picker is loaded on each call, so the text reflects the year file as it stands after
    // the latest save. Step 2 and account 32 match the offer that editCarriesEachTakeToItsLine
    // selects and the sample order's party. A line that was taken in full does not appear.
    docservices::PendingLines picker;
    picker.load(cnMaster, 1, 2, 2, 32, QDate(2026, 5, 31));
    QStringList out;
    for (const docservices::PendingLine& l : picker.lines(offerId))
        out << QStringLiteral("%1:%2 %3@%4")
                   .arg(l.poSrNo)
                   .arg(l.prdId)
                   .arg(l.balance.toString(), l.rate.toString(2));
    return out.join(QStringLiteral(", "));
}

} // namespace

// The first group of slots checks rules on values in memory; the slots after cleanup work on the
// sample company. Qt Test runs init and cleanup around each test function and around each row of a
// _data table, so every store case starts from its own program folder and may damage the tables
// freely.
class TestSch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowRules_data();
    void rowRules();
    void dayAlreadyScheduled();
    void entryTable();
    void beforeSave_data();
    void beforeSave();

    void init();
    void cleanup();
    void numbering();
    void pickOrder_data();
    void pickOrder();
    void saveAndReadBack();
    void takenNumberIsReplaced();
    void numberLimit_data();
    void numberLimit();
    void editRewritesRowsAndOffer();
    void editCannotGoBelowTaken();
    void editCarriesEachTakeToItsLine_data();
    void editCarriesEachTakeToItsLine();
    void saveOfDeletedOrCancelled();
    void failedSaveWritesNothing();
    void deleteWithAndWithoutUse();
    void onlyOwnCompanyAndYear();

private:
    // Stays null for the tests that need no database; cleanup uses that to tell whether there is
    // anything to undo.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// The step is the number of the check that refuses the row, 0 when it passes. Checks run in that
// order, so each bad row is valid for the steps before its own.
void TestSch::rowRules_data() {
    QTest::addColumn<SchRowText>("r");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString vm = QStringLiteral("Validation Message");
    // A row without a month counts as blank, so its missing dates and quantity are not complained
    // about.
    QTest::newRow("no month passes anything") << row("", "", "", "") << 0 << QString() << QString();
    QTest::newRow("no from") << row("May", "", "15/May/2026", "5") << 1 << "Enter From Date." << vm;
    // Text that is no date is treated like a missing date and gets the same message.
    QTest::newRow("no to") << row("May", "01/May/2026", "junk", "5") << 2 << "Enter To Date." << vm;
    QTest::newRow("from in another month")
        << row("May", "30/Apr/2026", "15/May/2026", "5") << 3
        << "'Month of From Date' is not matching with Month selected." << vm;
    QTest::newRow("to in another month") << row("May", "01/May/2026", "01/Jun/2026", "5") << 4
                                         << "'Month of To Date' is not matching with Month selected." << vm;
    // The To month is May as selected, so step 4 lets the row through and the year comparison is
    // what refuses it.
    QTest::newRow("to in another year")
        << row("May", "01/May/2026", "15/May/2027", "5") << 5
        << "'Year of To Date' is not matching with 'Year of From Date'." << vm;
    // The title of the quantity check has a small "m" in "message", unlike the other checks, so
    // the shared vm constant can not be used here.
    QTest::newRow("zero quantity") << row("May", "01/May/2026", "15/May/2026", "0") << 6
                                   << "Quantity can not be zero."
                                   << "Validation message";
    QTest::newRow("empty quantity") << row("May", "01/May/2026", "15/May/2026", "") << 6
                                    << "Quantity can not be zero."
                                    << "Validation message";
    // Both dates lie in May of one year and the quantity is set, which leaves the order of the two
    // dates as the sole thing wrong.
    QTest::newRow("from after to") << row("May", "20/May/2026", "15/May/2026", "5") << 7
                                   << "From Date can not be greater than to date." << vm;
    // Equal From and To dates are allowed: step 7 refuses a From date that is later, not one that
    // is the same. The quantity may have decimals.
    QTest::newRow("single day") << row("May", "15/May/2026", "15/May/2026", "2.5") << 0 << QString()
                                << QString();
    QTest::newRow("month typed in any case")
        << row(" mAY ", "01/May/2026", "31/May/2026", "1") << 0 << QString() << QString();
}

void TestSch::rowRules() {
    QFETCH(SchRowText, r);
    QFETCH(int, step);
    QFETCH(QString, message);
    QFETCH(QString, title);
    const Refusal got = CheckSchRow(r);
    QCOMPARE(got.step, step);
    QCOMPARE(got.message, message);
    QCOMPARE(got.title, title);
    // ok() has to agree with the step number, since callers may test either.
    QCOMPARE(got.ok(), step == 0);
}

void TestSch::dayAlreadyScheduled() {
    // The last row is blank and must be passed over without matching any day. The two others leave
    // a gap from 11 to 19 May.
    const QList<SchRowText> above{row("May", "01/May/2026", "10/May/2026", "1"),
                                  row("May", "20/May/2026", "25/May/2026", "1"), row("", "", "", "")};
    QVERIFY(DayAlreadyScheduled(QDate(2026, 5, 10), above)); // the To day of a row above
    // The range includes both of its ends: 1 May and 10 May are both taken by the first row.
    QVERIFY(DayAlreadyScheduled(QDate(2026, 5, 1), above));
    QVERIFY(DayAlreadyScheduled(QDate(2026, 5, 22), above));
    // 11 May is the first day of the gap and 26 May is the day after the last range, so both are
    // free.
    QVERIFY(!DayAlreadyScheduled(QDate(2026, 5, 11), above));
    QVERIFY(!DayAlreadyScheduled(QDate(2026, 5, 26), above));
    QVERIFY(!DayAlreadyScheduled(QDate(2026, 5, 1), {}));
    // The text form has a two-digit day and a short English month name, and ParseDate must turn it
    // back into the same date.
    QCOMPARE(DateText(QDate(2004, 1, 5)), QStringLiteral("05/Jan/2004"));
    QCOMPARE(ParseDate(QStringLiteral("05/Jan/2004")), QDate(2004, 1, 5));
}

void TestSch::entryTable() {
    SchEntries t;
    // A row without an entry id is added under the next number, counted across all product rows
    // and not per row.
    const qint32 a = t.store(row("May", "01/May/2026", "10/May/2026", "10"), 1);
    const qint32 b = t.store(row("May", "01/May/2026", "10/May/2026", "20"), 2);
    const qint32 c = t.store(row("June", "01/Jun/2026", "10/Jun/2026", "5"), 3);
    QCOMPARE((QList<qint32>{a, b, c}), (QList<qint32>{1, 2, 3}));
    // Updating an entry keeps its id and product row.
    SchRowText upd = row("May", "02/May/2026", "09/May/2026", "12");
    upd.entryId = a;
    // The product row 99 is ignored because the entry already exists. The 12 still counts for row
    // 1, which the total below confirms.
    QCOMPARE(t.store(upd, 99), a);
    QCOMPARE(t.total(1), C("12"));
    QCOMPARE(t.ofRow(1).first().frDt, QDate(2026, 5, 2));
    // Removing product row 1: row 2 and 3 entries move up, ids are not reused.
    t.removeProductRow(1);
    // Entry 1 went with its product. The 20 stored for row 2 now belongs to row 1 and the 5 of row
    // 3 to row 2, so entries stay matched to product lines that are renumbered after a deletion.
    QCOMPARE(t.all().size(), 2);
    QCOMPARE(t.total(1), C("20"));
    QCOMPARE(t.total(2), C("5"));
    // Two entries are left, but the new id is 4: ids follow the highest number given out, not the
    // number of entries.
    QCOMPARE(t.store(row("July", "01/Jul/2026", "02/Jul/2026", "1"), 1), qint32(4));
    // Entry b moved to row 1 earlier and is found by its id all the same. Taking its 20 away
    // leaves the 1 of the July entry.
    t.remove(b);
    QCOMPARE(t.total(1), C("1"));
    t.clear();
    QVERIFY(t.all().isEmpty());
    // Clearing also restarts the numbering, unlike removing entries one by one.
    QCOMPARE(t.nextId(), qint32(1));
}

// "change" names the one thing that beforeSave breaks in a document that is otherwise complete.
// The step tells which check must catch it, and the numbering follows the order of the checks.
void TestSch::beforeSave_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("complete") << "" << 0 << QString();
    QTest::newRow("no number") << "number" << 1 << "Enter Order No.";
    QTest::newRow("no order") << "vendor" << 2 << "Select Customer name.";
    QTest::newRow("schedule date before order")
        << "schdate" << 3 << "Schedule date should not be smaller than order date.";
    QTest::newRow("from before order") << "frdt" << 4 << "From date should not be smaller than order date.";
    QTest::newRow("to before from") << "todt" << 5 << "From Date can not be greater than to date.";
    QTest::newRow("no product") << "nolines" << 6 << "Enter atleast one product.";
    QTest::newRow("product without quantity") << "zeroqty" << 7 << "Quantity should not be zero.";
    QTest::newRow("entry outside the period")
        << "outside" << 8 << "Schedule date can not go beyond given date range.";
}

void TestSch::beforeSave() {
    QFETCH(QString, change);
    QFETCH(int, step);
    QFETCH(QString, message);
    SchDoc d;
    // The base document sits on the limits that are still allowed: the schedule date equals the
    // order date, and the entry runs from the first to the last day of the period. The "complete"
    // case therefore also proves that these limits are inclusive.
    d.header.schNo = QStringLiteral("4");
    d.header.spOrdId = 3;
    d.header.actId = 32;
    d.header.ordDate = QDate(2026, 4, 15);
    d.header.schDate = QDate(2026, 4, 15);
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 5, 31);
    d.lines = {
        SchLine{1, 9, QStringLiteral("P9"), QStringLiteral("Nine"), QStringLiteral(""), C("1"), C("145")},
        SchLine{2, 10, QStringLiteral("P10"), QStringLiteral("Ten"), QStringLiteral(""), C("3"), C("410")}};
    d.entries.store(row("May", "01/May/2026", "31/May/2026", "3"), 2);
    // A number made of blanks counts as not entered.
    if (change == QLatin1String("number")) d.header.schNo = QStringLiteral("  ");
    if (change == QLatin1String("vendor")) d.header.actId = 0;
    if (change == QLatin1String("schdate")) d.header.schDate = QDate(2026, 4, 14);
    if (change == QLatin1String("frdt")) d.header.frDt = QDate(2026, 4, 14);
    // 30 April is one day before the From date of 1 May. The May entry now lies outside the period
    // too, but step 5 is reached before step 8 and decides the message.
    if (change == QLatin1String("todt")) d.header.toDt = QDate(2026, 4, 30);
    if (change == QLatin1String("nolines")) d.lines.clear();
    // The second line is emptied, not the first, so that the row number checked at the end proves
    // the search went past a good line.
    if (change == QLatin1String("zeroqty")) d.lines[1].qty = Currency();
    // 1 June is the first day after the period ends on 31 May.
    if (change == QLatin1String("outside"))
        d.entries.store(row("June", "01/Jun/2026", "02/Jun/2026", "1"), 1);
    const SaveCheck c = CheckBeforeSave(d);
    QCOMPARE(c.step, step);
    QCOMPARE(c.message, message);
    // The row is counted from 1: index 1 of the lines is reported as row 2, which lets the window
    // point at it.
    if (step == 7) QCOMPARE(c.row, 2);
}

// The rule tests return early because they touch no database. A new test gets the sample company
// unless its name is added here.
void TestSch::init() {
    if (QByteArray(QTest::currentTestFunction()).startsWith("rowRules") ||
        QByteArray(QTest::currentTestFunction()) == "dayAlreadyScheduled" ||
        QByteArray(QTest::currentTestFunction()) == "entryTable" ||
        QByteArray(QTest::currentTestFunction()).startsWith("beforeSave"))
        return;
    m_folder = std::make_unique<testsupport::ProgramFolder>();
    // Company 1 and year 2, the same pair as in kCtx; with another pair the context would not
    // match the opened files.
    m_folder->openCompany(1, 2);
    Globals::intUserId = 1;
    // Today is pinned to the date sampleSchedule uses, so results do not depend on the day the
    // tests run. cleanup releases it.
    testsupport::coreSwitches().fixToday(QDate(2026, 5, 4));
    makeOpen(kOrder);
}

void TestSch::cleanup() {
    // A null folder means init returned early, so neither the year files nor the date were
    // changed.
    if (!m_folder) return;
    // The year files are reset while the program folder still exists; the folder goes afterwards.
    docservices::YearFiles::reset();
    m_folder.reset();
    testsupport::coreSwitches().releaseToday();
}

void TestSch::numbering() {
    // With no schedule stored the proposal starts at 1.
    QCOMPARE(ProposeSchNo(cnYear), qint64(1));
    QVERIFY(SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true).ok);
    // A schedule of another company in the same year file counts for the proposal only.
    cnYear.execute(
        QStringLiteral("INSERT INTO SPOrd (SPOrdId, NewId, OldId, DocId, DocPref, DocNo, OrdIsOpen) "
                       "VALUES (50, 7, 2, 2, 'X', 1, '1')"));
    cnYear.execute(QStringLiteral(
        "INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId) VALUES (50, '', 8, 50, 2)"));
    // This row has the prefix 'A' and does not count, although it belongs to the sample order: the
    // highest number without a prefix is 8, so 9 is proposed and not 21.
    cnYear.execute(QStringLiteral(
        "INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId) VALUES (51, 'A', 20, 3, 2)"));
    QCOMPARE(ProposeSchNo(cnYear), qint64(9));
    // The check for a used number is limited to the own company. 1 was saved above, 8 belongs to
    // an order of company 7, and 2 exists nowhere.
    QVERIFY(SchNoUsed(cnYear, kCtx, 1));
    QVERIFY(!SchNoUsed(cnYear, kCtx, 8));
    QVERIFY(!SchNoUsed(cnYear, kCtx, 2));
}

// Each refused case changes one column of the sample order, so the refusal can be traced to that
// column alone.
void TestSch::pickOrder_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("ok");
    QTest::newRow("open order") << "" << true;
    QTest::newRow("fixed quantity order") << "fixed" << false;
    QTest::newRow("cancelled order") << "cancelled" << false;
    QTest::newRow("other year") << "year" << false;
    QTest::newRow("other company") << "company" << false;
}

void TestSch::pickOrder() {
    QFETCH(QString, setup);
    QFETCH(bool, ok);
    if (setup == QLatin1String("fixed"))
        cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '2' WHERE SPOrdId = 3"));
    // DocId 6 marks the order as cancelled; the message is checked for that word below.
    if (setup == QLatin1String("cancelled"))
        cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = 3"));
    if (setup == QLatin1String("year"))
        cnYear.execute(QStringLiteral("UPDATE SPOrd SET OldId = 1 WHERE SPOrdId = 3"));
    if (setup == QLatin1String("company"))
        cnYear.execute(QStringLiteral("UPDATE SPOrd SET NewId = 2 WHERE SPOrdId = 3"));
    const OrderPick p = PickOrder(cnYear, cnMaster, kCtx, kOrder);
    QCOMPARE(p.ok, ok);
    // A refusal must bring a message and a successful pick must not.
    QCOMPARE(p.message.isEmpty(), ok);
    if (setup == QLatin1String("cancelled")) QVERIFY(p.message.contains(QLatin1String("cancelled")));
    if (!ok) return;
    QCOMPARE(p.header.ordNo, QStringLiteral("PO/2"));
    QCOMPARE(p.header.ordDate, QDate(2026, 4, 15));
    QCOMPARE(p.header.actId, 32);
    QVERIFY(!p.header.actName.isEmpty());
    QCOMPARE(p.lines.size(), 3);
    // An open order's lines start with quantity 1 in the schedule, a placeholder until entries or
    // the user set the real one.
    for (const SchLine& l : p.lines)
        QCOMPARE(l.qty, C("1"));
    QCOMPARE(p.lines[0].prdId, 9);
    QCOMPARE(p.lines[2].rate, C("2650"));
    QVERIFY(!p.lines[0].prdCode.isEmpty());
}

void TestSch::saveAndReadBack() {
    const SchDoc d = sampleSchedule();
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, d, true);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(!r.renumbered);
    // Number 1 was free, so the typed number is kept and the result is not flagged as renumbered.
    QCOMPARE(r.schNo, qint64(1));

    const std::optional<SchDoc> back = LoadSchedule(cnYear, cnMaster, kCtx, r.spOrdSchId);
    QVERIFY(back);
    QCOMPARE(back->header.schNo, QStringLiteral("1"));
    QCOMPARE(back->header.schDate, QDate(2026, 5, 4));
    QCOMPARE(back->header.frDt, QDate(2026, 5, 1));
    QCOMPARE(back->header.toDt, QDate(2026, 6, 30));
    QCOMPARE(back->header.remarks, QStringLiteral("Two lots"));
    QCOMPARE(back->header.ordNo, QStringLiteral("PO/2"));
    QCOMPARE(back->header.actId, 32);
    QCOMPARE(back->lines.size(), 3);
    // The type was given as "monthly"; the capital letter comes from the round trip through the
    // store.
    QCOMPARE(back->lines[0].schType, QStringLiteral("Monthly"));
    QCOMPARE(back->lines[0].qty, C("100"));
    QCOMPARE(back->lines[1].qty, C("25"));
    QCOMPARE(back->lines[2].qty, C("1")); // no entries: keeps the 1 of the pick
    QCOMPARE(back->lines[2].rate, C("2650"));
    QCOMPARE(back->entries.all().size(), 3);
    // Entries come back in the order they were stored, so the last one of row 1 is June.
    QCOMPARE(back->entries.ofRow(1).last().monthName, QStringLiteral("June"));
    QCOMPARE(back->entries.ofRow(1).last().toDt, QDate(2026, 6, 30));
    QCOMPARE(back->entries.ofRow(2).first().qty, C("25"));
    // sampleSchedule sets a type on its first line. The other two must be stored as NULL, not as
    // empty text.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD WHERE SPOrdSchId = ? AND SchType IS NULL"),
                   {r.spOrdSchId}),
             2);
    QCOMPARE(one(QStringLiteral("SELECT PrdSchRmk FROM PrdSch WHERE SPOrdSchId = ? LIMIT 1"), {r.spOrdSchId})
                 .toString(),
             QStringLiteral("1"));

    // The offer: one per step from purchase orders, one line per product with its total.
    const int steps =
        cnMaster
            .scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE NewId = 1 AND DocType1 = '2' "
                                   "AND DocId1 = 2"))
            .toInt();
    // With no steps the offer count below would compare 0 with 0 and pass without any offer having
    // been written.
    QVERIFY(steps > 0);
    // The query repeats all header values an offer copies from the schedule: number, date, party
    // and period. If one differs in any offer, the count falls short of the number of steps.
    QCOMPARE(count(QStringLiteral(
                       "SELECT count(*) FROM LnkNew1 WHERE DocType = '3' AND TrnId = ? AND DocId = 2 AND "
                       "NewId = 1 AND OldId = 2 AND DocNo = 1 AND DocDate = '2026-05-04' AND ActId = 32 "
                       "AND LnkNew1FrDt = '2026-05-01' AND LnkNew1ToDt = '2026-06-30' "
                       "AND ifnull(DocPref, '') = '' AND DocAmt = 0"),
                   {r.spOrdSchId}),
             steps);
    // Sorting by offer and then by line puts the three lines of the first offer at the front of
    // the list.
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT n2.SrNo, n2.PrdId, n2.Qty, n2.Rate FROM LnkNew2 n2 JOIN LnkNew1 n1 "
                       "ON n1.LnkNew1Id = n2.LnkNew1Id WHERE n1.DocType = '3' AND n1.TrnId = ? "
                       "ORDER BY n1.LnkNew1Id, n2.SrNo"),
        {r.spOrdSchId});
    QList<QList<double>> lines;
    for (; !rs.eof(); rs.next())
        lines.append(
            {rs.value(0).toDouble(), rs.value(1).toDouble(), rs.value(2).toDouble(), rs.value(3).toDouble()});
    // The quantities are the line totals, 60 + 40 = 100 for product 9, and the rates are those of
    // the order. The first offer is compared in full, the others through the number of lines.
    QCOMPARE(lines.mid(0, 3), (QList<QList<double>>{{1, 9, 100, 145}, {2, 10, 25, 410}, {3, 11, 1, 2650}}));
    QCOMPARE(lines.size(), 3 * steps);
}

void TestSch::takenNumberIsReplaced() {
    QVERIFY(SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true).ok);
    // Another company in the same year file took number 2 meanwhile.
    cnYear.execute(QStringLiteral(
        "INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId) VALUES (60, ' ', 2, 99, 2)"));
    // The typed 2 is held by a row of order 99, whose prefix is a single blank and still counts as
    // no prefix. Saving looks at all companies in the year file, unlike SchNoUsed, so it moves on
    // to 3 and reports both numbers.
    SchDoc d = sampleSchedule();
    d.header.schNo = QStringLiteral("2");
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, d, true);
    QVERIFY(r.ok);
    QVERIFY(r.renumbered);
    QCOMPARE(r.typedNo, qint64(2));
    QCOMPARE(r.schNo, qint64(3));
    QVERIFY(RenumberedText(r).contains(QLatin1String("3")));
    QCOMPARE(
        one(QStringLiteral("SELECT SchNo FROM SPOrdSch WHERE SPOrdSchId = ?"), {r.spOrdSchId}).toLongLong(),
        qint64(3));
}

// Schedule numbers are stored in a 32-bit column: 2147483647 is the last.
void TestSch::numberLimit_data() {
    // Covers both ways to reach the limit: the typed number itself is too large, or it is taken
    // and the next one would be.
    QTest::addColumn<qint64>("highest"); // stored before the save; 0 for none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("saved"); // 0: refused
    QTest::addColumn<QString>("message");
    const qint64 last = 2147483647;
    const QString beyond = QStringLiteral(
        "Schedule No. %1 can not be saved: a schedule number is a whole number up to 2147483647.");
    // The number before the last is stored, so the last one is free and is saved as typed.
    QTest::newRow("last number typed") << last - 1 << "2147483647" << last << QString();
    QTest::newRow("one beyond typed") << qint64(0) << "2147483648" << qint64(0) << beyond.arg(2147483648);
    // This value does not fit even a 64-bit integer, so the message has to quote the typed text
    // and not a converted number.
    QTest::newRow("twenty digits typed") << qint64(0) << "99999999999999999999" << qint64(0)
                                         << beyond.arg(QStringLiteral("99999999999999999999"));
    // 2147483646 is both stored and typed. The save moves on by one and still finds the last
    // number.
    QTest::newRow("taken, renumbered to the last") << last - 1 << "2147483646" << last << QString();
    QTest::newRow("taken, none left") << last << "2147483647" << qint64(0)
                                      << "No schedule number is left after 2147483647: a schedule number can "
                                         "not be larger than 2147483647.";
}

void TestSch::numberLimit() {
    QFETCH(qint64, highest);
    QFETCH(QString, typed);
    QFETCH(qint64, saved);
    QFETCH(QString, message);
    // The row is booked on order 99, so the count by kOrder further down sees nothing but what
    // this test's own save wrote.
    if (highest > 0)
        cnYear.execute(QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId) "
                                      "VALUES (70, '', ?, 99, 2)"),
                       {highest});
    if (highest < 2147483647) {
        QCOMPARE(ProposeSchNo(cnYear), highest + 1);
    } else {
        try {
            // At the limit the proposal has no number to return and throws. If it returns after
            // all, QFAIL ends the test.
            ProposeSchNo(cnYear);
            QFAIL("a number beyond the last was proposed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.description(), NoNumberLeftText());
        }
    }

    SchDoc d = sampleSchedule();
    d.header.schNo = typed;
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, d, true);
    QCOMPARE(r.ok, saved > 0);
    // Refused or not, the save must have closed its transaction; one left open would hold up later
    // writes.
    QVERIFY(!cnYear.inTransaction());
    if (saved > 0) {
        QCOMPARE(r.schNo, saved);
        QCOMPARE(one(QStringLiteral("SELECT SchNo FROM SPOrdSch WHERE SPOrdSchId = ?"), {r.spOrdSchId})
                     .toLongLong(),
                 saved);
        return;
    }
    QCOMPARE(r.message, message);
    // Counted by order because the row inserted above is still there. The detail and offer tables
    // must be empty altogether.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch WHERE SPOrdId = ?"), {kOrder}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3'")), 0);
}

void TestSch::editRewritesRowsAndOffer() {
    const SchResult first = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    QVERIFY(first.ok);
    // The ids of all schedule offers in one text. The edit has to update the offers in place, and
    // comparing this text afterwards shows that none was replaced.
    const QList<QVariant> offersBefore = {
        one(QStringLiteral("SELECT group_concat(LnkNew1Id) FROM LnkNew1 WHERE DocType = '3'"))};
    SchDoc d = *LoadSchedule(cnYear, cnMaster, kCtx, first.spOrdSchId);
    d.header.toDt = QDate(2026, 5, 31);
    d.header.remarks = QStringLiteral("One lot");
    // Drop the June entry and the third product.
    d.entries.remove(d.entries.ofRow(1).last().id);
    // Removing an entry does not change the line, so its quantity is set again: 100 - 40 = 60.
    d.lines[0].qty = d.entries.total(1);
    d.lines.removeLast();
    // The last argument tells a new schedule (true) from an edit (false). An edit keeps its id and
    // number.
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, d, false);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.spOrdSchId, first.spOrdSchId);
    QCOMPARE(r.schNo, qint64(1));
    // The rows are rewritten, not added to: one schedule, two products, and the two May entries of
    // 60 and 25.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch")), 2);
    QCOMPARE(one(QStringLiteral("SELECT group_concat(LnkNew1Id) FROM LnkNew1 WHERE DocType = '3'")),
             offersBefore.first());
    QCOMPARE(one(QStringLiteral("SELECT LnkNew1ToDt FROM LnkNew1 WHERE DocType = '3' LIMIT 1")).toString(),
             QStringLiteral("2026-05-31"));
    // Each offer must show the new 60 for product 9, so the two counts have to be equal.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id IN (SELECT LnkNew1Id FROM LnkNew1 "
                             "WHERE DocType = '3') AND PrdId = 9 AND Qty = 60")),
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3'")));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE PrdId = 11 AND LnkNew1Id IN "
                                  "(SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '3')")),
             0);
}

void TestSch::editCannotGoBelowTaken() {
    const SchResult first = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    QVERIFY(first.ok);
    // Takes 70 of the 100 scheduled for product 9, which makes the schedule count as used from
    // here on.
    takeFromSchedule(first.spOrdSchId, 70);
    QVERIFY(ScheduleUsed(cnYear, first.spOrdSchId));
    SchDoc d = *LoadSchedule(cnYear, cnMaster, kCtx, first.spOrdSchId);
    // 100 scheduled, 70 taken: 60 is refused, 70 is accepted.
    d.entries.remove(d.entries.ofRow(1).last().id);
    d.lines[0].qty = d.entries.total(1);
    QCOMPARE(d.lines[0].qty, C("60"));
    const SchResult refused = SaveSchedule(cnYear, cnMaster, kCtx, d, false);
    QVERIFY(!refused.ok);
    QVERIFY2(refused.message.contains(QLatin1String("70.00")), qPrintable(refused.message));
    // The refused save must leave the stored rows as they were: still 100 and still all three
    // entries, although the document in memory has dropped one.
    QCOMPARE(one(QStringLiteral("SELECT PrdQty FROM SPOrdSchD WHERE DetPrdId = 9")).toDouble(), 100.0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch")), 3);

    // Adds 10 to the remaining 60. The total of 70 equals the quantity taken, so this is the
    // lowest value the edit can be saved with.
    SchRowText more = row("June", "01/Jun/2026", "10/Jun/2026", "10");
    d.entries.store(more, 1);
    d.lines[0].qty = d.entries.total(1);
    const SchResult ok = SaveSchedule(cnYear, cnMaster, kCtx, d, false);
    QVERIFY2(ok.ok, qPrintable(ok.message));
    QCOMPARE(one(QStringLiteral("SELECT PrdQty FROM SPOrdSchD WHERE DetPrdId = 9")).toDouble(), 70.0);
}

// An edit of a schedule that a purchase invoice took a row from: the take
// stays on the row it drew on wherever the edit moves it, and an edit that
// deletes that row or keeps less of it than was taken is refused, naming the
// row, its product and the invoice. The schedule: bearings 6205 100 @ 145.00,
// bearings 6308 25 @ 410.00, bearings 6205 50 @ 250.00; the invoice took all
// of row 3. Deleting the middle row once offered the next invoice the 50
// again at 250.00.
void TestSch::editCarriesEachTakeToItsLine_data() {
    QTest::addColumn<QString>("edit"); // rows named by their place as loaded
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("offered"); // what the picker offers afterwards
    const QString asBefore = QStringLiteral("1:9 100@145.00, 2:10 25@410.00");
    // The number filled in is the row's place in the edited schedule, not the place it was loaded
    // from.
    const QString cut =
        QStringLiteral("Quantity of line %1 (BALL BEARING 6205 ZZ) can not be less than 50.00, "
                       "which purchase invoice PI/1 took of it.");
    QTest::newRow("untaken row above deleted") << "drop 2" << QString() << "1:9 100@145.00";
    // The taken row moves from 3 to 4 and stays out of the list. Had the take stayed with number
    // 3, the added product would be offered wrongly.
    QTest::newRow("row added above") << "add 11 10 2650 before 3" << QString()
                                     << "1:9 100@145.00, 2:10 25@410.00, 3:11 10@2650.00";
    QTest::newRow("rows swapped") << "order 3 2 1" << QString() << "2:10 25@410.00, 3:9 100@145.00";
    // Row 3 grows to 70 and 50 of it is taken, which leaves 20. Row 1 loses 20 without being
    // touched by the take.
    QTest::newRow("quantity moved onto the taken row")
        << "qty 1 80; qty 3 70" << QString() << "1:9 80@145.00, 2:10 25@410.00, 3:9 20@250.00";
    // Product 9 still totals 130 + 20 = 150, as before with 100 + 50. A check per product would
    // let this pass; the check per row sees 20 against 50 taken.
    QTest::newRow("taken row cut below its take, product total kept")
        << "qty 1 130; qty 3 20" << cut.arg(3) << asBefore;
    QTest::newRow("row above deleted, taken row cut")
        << "drop 2; qty 1 130; qty 3 20" << cut.arg(2) << asBefore;
    // A deleted row has no new number, so this message names the place it had when loaded. Again
    // the product total of 150 is kept and must not help.
    QTest::newRow("taken row deleted")
        << "qty 1 150; drop 3"
        << QStringLiteral("The line of BALL BEARING 6205 ZZ that was line 3 can not be deleted: purchase "
                          "invoice PI/1 took 50.00 of it.")
        << asBefore;
}

void TestSch::editCarriesEachTakeToItsLine() {
    QFETCH(QString, edit);
    QFETCH(QString, refusal);
    QFETCH(QString, offered);
    // The order's third line is the first one's product at another rate.
    cnYear.execute(QStringLiteral("UPDATE SPOrdDet SET PrdId = 9, Rate = 250 WHERE SPOrdId = ? AND SrNo = 3"),
                   {kOrder});
    SchDoc d = sampleSchedule();
    // Gives row 3 one entry of 50, so the invoice can take the whole line.
    d.entries.store(row("May", "01/May/2026", "31/May/2026", "50"), 3);
    d.lines[2].qty = d.entries.total(3);
    const SchResult saved = SaveSchedule(cnYear, cnMaster, kCtx, d, true);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    // AgQDefId 2 is the step that offeredLines loads; the offer of another step would not show up
    // in that picker.
    const qint32 offerId =
        one(QStringLiteral(
                "SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '3' AND TrnId = ? AND AgQDefId = 2"),
            {saved.spOrdSchId})
            .toInt();
    QVERIFY(offerId > 0);

    // A purchase invoice takes all of row 3.
    testsupport::recordTake(
        cnYear, cnMaster,
        testsupport::takingDocument(170, 900, QStringLiteral("PI/"), 1, QDate(2026, 5, 5), 32), offerId, 3, 9,
        C("50"), C("250"), 2);
    // Checks the starting point: the take has used up row 3 before any edit is made.
    QCOMPARE(offeredLines(offerId), QStringLiteral("1:9 100@145.00, 2:10 25@410.00"));

    std::optional<SchDoc> loaded = LoadSchedule(cnYear, cnMaster, kCtx, saved.spOrdSchId);
    QVERIFY(loaded);
    SchDoc e = *loaded;
    QList<int> place{1, 2, 3}; // each row's place as loaded; 0 for one added
    // Turns a row's place as loaded into its present index, so later steps of an edit can go on
    // using the old numbers. After "drop 2" the list is {1, 3}, and row 3 is found at index 1.
    const auto at = [&place](int n) { return int(place.indexOf(n)); };
    // An edit is a list of steps divided by semicolons, carried out from left to right: "drop
    // row", "qty row quantity", "order rows...", or "add product quantity rate before row".
    for (const QString& step : edit.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w[0] == QLatin1String("drop")) {
            // The line is removed first because at() searches the place list; that list must still
            // contain the row for both lookups.
            e.lines.removeAt(at(w[1].toInt()));
            place.removeAt(at(w[1].toInt()));
        } else if (w[0] == QLatin1String("qty")) {
            // Sets the line's quantity and leaves its entries alone. The save goes by the line, as
            // the offered balances show.
            e.lines[at(w[1].toInt())].qty = C(qPrintable(w[2]));
        } else if (w[0] == QLatin1String("order")) {
            QList<SchLine> now;
            QList<int> nowPlace;
            for (int i = 1; i < w.size(); ++i) {
                // Whole lines are copied, so whatever the load stored in a line moves along with
                // it. Rebuilding a line from its visible values could lose that.
                now << e.lines[at(w[i].toInt())];
                nowPlace << w[i].toInt();
            }
            e.lines = now;
            place = nowPlace;
        } else if (w[0] == QLatin1String("add")) {
            // The index is looked up before the insert and used for both lists, which keeps them
            // in step. The word "before" is w[4], so the row number is w[5].
            const int i = at(w[5].toInt());
            SchLine l;
            l.prdId = w[1].toInt();
            l.qty = C(qPrintable(w[2]));
            l.rate = C(qPrintable(w[3]));
            e.lines.insert(i, l);
            // Place 0 marks a line that was not loaded, so it gets no entries further down.
            place.insert(i, 0);
        }
    }
    // Rows numbered as the window numbers them; each keeps its entries.
    e.entries.clear();
    // Lines are numbered from 1 without gaps, and each one's entries are fetched from the loaded
    // copy under the old place and moved to the new row. After "drop 2", the entry of 50 goes from
    // row 3 to row 2.
    for (int i = 0; i < e.lines.size(); ++i) {
        e.lines[i].srNo = i + 1;
        for (SchEntry en : loaded->entries.ofRow(place[i])) {
            en.prdRow = i + 1;
            if (place[i] > 0) e.entries.append(en);
        }
    }
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, e, false);
    // The message is compared before the flag so that a failure shows the text. An accepted save
    // must have an empty message.
    QCOMPARE(r.message, refusal);
    QCOMPARE(r.ok, refusal.isEmpty());
    // Checked for refused edits as well: the offer must then be the same as before the attempt.
    QCOMPARE(offeredLines(offerId), offered);
}

void TestSch::saveOfDeletedOrCancelled() {
    const SchResult first = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    QVERIFY(first.ok);
    SchDoc d = *LoadSchedule(cnYear, cnMaster, kCtx, first.spOrdSchId);
    // Deletes the header row alone. The three detail rows stay behind on purpose, so the count
    // below shows that the refused save did not touch them.
    cnYear.execute(QStringLiteral("DELETE FROM SPOrdSch WHERE SPOrdSchId = ?"), {first.spOrdSchId});
    SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, d, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD WHERE SPOrdSchId = ?"), {first.spOrdSchId}),
             3);

    // An order cancelled after it was picked.
    SchDoc picked = sampleSchedule();
    // The document was picked while the order was still open. The save has to look at the order
    // again and can not rely on the earlier pick.
    picked.header.schNo = QStringLiteral("2");
    cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = ?"), {kOrder});
    r = SaveSchedule(cnYear, cnMaster, kCtx, picked, true);
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains(QLatin1String("cancelled")));
    // Zero, because the first schedule was deleted above and the second was never written.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 0);
}

void TestSch::failedSaveWritesNothing() {
    // A failing statement half way (the offer table gone) rolls back the rows written before it.
    cnYear.execute(QStringLiteral("ALTER TABLE LnkNew2 RENAME TO LnkNew2Gone"));
    const SchResult r = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    // The database error comes back as a refused result with its own title; it must not leave
    // SaveSchedule as an exception.
    QVERIFY(!r.ok);
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    QVERIFY(r.message.contains(QLatin1String("nothing was written")));
    // Checks the header, detail, entry and offer tables one by one, since a row left in any of
    // them would mean a partial save.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3'")), 0);
}

void TestSch::deleteWithAndWithoutUse() {
    const SchResult a = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    SchDoc second = sampleSchedule();
    second.header.schNo = QStringLiteral("2");
    const SchResult b = SaveSchedule(cnYear, cnMaster, kCtx, second, true);
    QVERIFY(a.ok && b.ok);
    // Taken from the first schedule; both have the same number of offers, so the figure serves
    // below to show that the second one kept all of its own.
    const int offersEach = count(
        QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3' AND TrnId = ?"), {a.spOrdSchId});

    // Taking 5 of product 9 is enough to block the deletion of the whole second schedule.
    takeFromSchedule(b.spOrdSchId, 5);
    const StoreResult refused = DeleteSchedule(cnYear, kCtx, b.spOrdSchId);
    QVERIFY(!refused.ok);
    QVERIFY(refused.message.contains(QLatin1String("Can't Delete")));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch WHERE SPOrdSchId = ?"), {b.spOrdSchId}), 1);

    // The first schedule is unused and goes with its details, entries and offers, while the used
    // one next to it stays whole.
    const StoreResult done = DeleteSchedule(cnYear, kCtx, a.spOrdSchId);
    QVERIFY2(done.ok, qPrintable(done.message));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch WHERE SPOrdSchId = ?"), {a.spOrdSchId}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSchD WHERE SPOrdSchId = ?"), {a.spOrdSchId}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PrdSch WHERE SPOrdSchId = ?"), {a.spOrdSchId}), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3' AND TrnId = ?"),
                   {a.spOrdSchId}),
             0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '3' AND TrnId = ?"),
                   {b.spOrdSchId}),
             offersEach);
    // Looks for offer lines whose offer no longer exists, which a deletion of the offer headers
    // alone would leave behind.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id NOT IN (SELECT LnkNew1Id FROM LnkNew1)")),
             0);
    // The order's own offer is untouched.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = 3")), 1);

    // A second deletion finds no record and has to say so; it must not report success for doing
    // nothing.
    const StoreResult again = DeleteSchedule(cnYear, kCtx, a.spOrdSchId);
    QVERIFY(!again.ok);
    QVERIFY(again.message.contains(QLatin1String("Somebody else")));
}

void TestSch::onlyOwnCompanyAndYear() {
    const SchResult a = SaveSchedule(cnYear, cnMaster, kCtx, sampleSchedule(), true);
    QVERIFY(a.ok);
    // Same company, other year; the context below is the other way round. The id is valid in each
    // case, so the refusal comes from the context.
    const OrderContext otherYear{1, 1, 1, 0};
    const OrderContext otherCompany{2, 2, 1, 0};
    QVERIFY(LoadSchedule(cnYear, cnMaster, kCtx, a.spOrdSchId));
    QVERIFY(!LoadSchedule(cnYear, cnMaster, otherYear, a.spOrdSchId));
    QVERIFY(!LoadSchedule(cnYear, cnMaster, otherCompany, a.spOrdSchId));
    // Deleting is bound to the context in the same way as loading, and the count below confirms
    // that the row is still there.
    QVERIFY(!DeleteSchedule(cnYear, otherYear, a.spOrdSchId).ok);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch")), 1);
    // A schedule without product rows is not shown.
    cnYear.execute(QStringLiteral("DELETE FROM SPOrdSchD"));
    QVERIFY(!LoadSchedule(cnYear, cnMaster, kCtx, a.spOrdSchId));
}

// Supplies main() and runs the slots. The class is defined in a .cpp file with Q_OBJECT, so its
// generated moc code has to be included after it.
QTEST_MAIN(TestSch)
#include "tst_sch.moc"
