// The delivery challan without its window: the grid's column routines and
// rows, the checks before a save, the save with its stock and link rows read
// back, the delete and its refusals.

#include "CoreSwitches.h"
#include "Fixture.h"

#include "core/Globals.h"
#include "docservices/LinkTarget.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/YearFiles.h"
#include "sales/ChallanStore.h"

#include <QTest>

using namespace sales;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// The text must parse as a number, since the result is dereferenced without a check.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Two products, one unit, one packing kind; rate 12.50 for every product.
class FakeMasters : public ChallanLookups {
public:
    // Trims and ignores case, so "p1" finds the bolt. The product returned carries the master's
    // spelling "P1", which lets entryRowFollowsTheProducts() show that the grid keeps the code as
    // it was typed.
    std::optional<orders::ProductInfo> productByCode(const QString& code) override {
        const QString c = code.trimmed().toUpper();
        if (c == QLatin1String("P1"))
            return orders::ProductInfo{1, QStringLiteral("P1"), QStringLiteral("BOLT"), 1,
                                       QStringLiteral("Nos")};
        if (c == QLatin1String("P2"))
            return orders::ProductInfo{2, QStringLiteral("P2"), QStringLiteral("NUT"), 1,
                                       QStringLiteral("Nos")};
        return std::nullopt;
    }
    // Goes through productByCode() so that a product has one definition here, whether it is looked
    // up by code, name or id.
    std::optional<orders::ProductInfo> productByName(const QString& name) override {
        const QString n = name.trimmed().toUpper();
        if (n == QLatin1String("BOLT")) return productByCode(QStringLiteral("P1"));
        if (n == QLatin1String("NUT")) return productByCode(QStringLiteral("P2"));
        return std::nullopt;
    }
    // Builds the code from the id: 1 becomes "P1" and is found, 3 becomes "P3" and gives nullopt.
    std::optional<orders::ProductInfo> productById(qint32 id) override {
        return productByCode(QStringLiteral("P%1").arg(id));
    }
    Currency prdTax(qint32, const QDate&, const Currency&, int) override { return {}; }
    // Hands out the public field `rate`, whatever the date or product. Changing the field in
    // mid-test shows whether the grid asked the master again or kept the rate it had.
    Currency prdRate(const QDate&, qint32, qint32) override { return rate; }
    Currency purchaseRate(const QDate&, qint32, qint32) override { return {}; }
    // KGS has id 2, while line() builds its lines with unit 1, so a unit wrongly taken over would
    // show in the line's id.
    std::optional<orders::NamedId> unitByName(const QString& name) override {
        if (name.trimmed().toUpper() == QLatin1String("KGS")) return orders::NamedId{2, name};
        return std::nullopt;
    }
    std::optional<orders::NamedId> termByName(const QString&) override { return std::nullopt; }
    // Unlike the lookups by code, name and unit, this one does not trim. The row "packing with
    // blanks" rests on that: " LOOSE" is missed, "loose" is found.
    std::optional<orders::NamedId> packByName(const QString& text) override {
        if (text.toUpper() == QLatin1String("LOOSE")) return orders::NamedId{1, text};
        return std::nullopt;
    }
    Currency rate = C("12.50");
};

// A line whose parts agree: the quantity as number and as text, and the amount as quantity times
// rate at two places, so 250 at 4.75 gives 1187.50. The original rate equals the rate, so the line
// does not count as repriced until a test sets orgRate apart.
ChallanLine line(qint32 prdId, const char* qty, const char* rate) {
    ChallanLine l;
    l.prdId = prdId;
    l.qty = C(qty);
    l.qtyText = ChPlain(l.qty);
    l.rate = C(rate);
    l.orgRate = l.rate;
    l.unitId = 1;
    l.amount = (l.qty * l.rate).round(2);
    return l;
}

// The leading 1 and 2 are the pair init() passes to openCompany() and the pair the SQL inserts
// below write as NewId and OldId. They have to change together, or the rows added by hand would
// belong to another company or year than the challans.
const ChallanContext kCtx{1, 2, 1, 0, QStringLiteral("ENG"), QStringLiteral("1")};

// Two lines worth 10 x 145 = 1450 and 250 x 4.75 = 1187.50, so the net is 2637.50. Products 9 and
// 13 and the two accounts have to exist in the fixture's masters, since the tests read their names
// back. The first line carries packing, number text and remark, the second none of them, so both
// shapes go through a save.
ChallanDoc sampleDoc(const char* prefix, qint64 no) {
    ChallanDoc d;
    d.header.docPref = QString::fromLatin1(prefix);
    d.header.docNo = no;
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = 32;  // GODAVARI BEARING HOUSE
    d.header.custId = 33; // SHREE GANESH FASTENERS
    d.header.jobName = QStringLiteral("Housing");
    // The apostrophes are deliberate: they would break a statement that pasted the value into its
    // SQL text, and they must come back unchanged.
    d.header.vehicleNo = QStringLiteral("MH15 'AB' 1234");
    d.header.narration = QStringLiteral("Sent by road");
    ChallanLine a = line(9, "10", "145");
    a.noText = QStringLiteral("2");
    a.packId = 2;
    a.remark = QStringLiteral("Sealed");
    ChallanLine b = line(13, "250", "4.75");
    d.lines << a << b;
    return d;
}

// Reads the year file only; counts in the master file go through cnMaster directly.
int count(const QString& sql, const QVariantList& params = {}) {
    return cnYear.scalar(sql, params).toInt();
}

// Every row a challan posts, by table.
QList<int> postedRows(qint32 spId) {
    // The order is fixed, and the expected lists below depend on it: header, lines, stock header,
    // stock lines, posting link, offers, offer lines. The two stock counts ignore spId and take in
    // all entries under DocId 164, so the list describes one challan only while no other challan
    // is in the year file.
    return {
        count(QStringLiteral("SELECT count(*) FROM SP WHERE SPId = ?"), {spId}),
        count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId = ?"), {spId}),
        count(QStringLiteral("SELECT count(*) FROM SF1 WHERE DocId = 164")),
        count(QStringLiteral(
            "SELECT count(*) FROM SF2 WHERE SF1Id IN (SELECT SF1Id FROM SF1 WHERE DocId = 164)")),
        count(QStringLiteral("SELECT count(*) FROM MdlsDefM WHERE MdlId = 19 AND MdlFrTrnId = ?"), {spId}),
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '1' AND TrnId = ?"), {spId}),
        count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id IN (SELECT LnkNew1Id FROM LnkNew1 "
                             "WHERE DocType = '1' AND TrnId = ?)"),
              {spId})};
}

// Saves without naming a link step, as a challan typed by hand. With isNew false the document must
// carry the spId of the stored challan, which LoadChallan() supplies or the test sets itself.
ChallanSaveResult save(const ChallanDoc& d, bool isNew = true) {
    ChallanSaveRequest req;
    req.doc = d;
    req.isNew = isNew;
    return SaveChallan(cnYear, cnMaster, Globals::cnFormDef, kCtx, req);
}

} // namespace

// Qt Test runs the private slots as tests, pairing a slot with the one of the same name ending in
// _data, and wraps init() and cleanup() around each data row. No row therefore sees challans saved
// by another, which is why the tests can count whole tables and expect number 1 to be free.
class TestChallan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Today is fixed to the date sampleDoc() puts on its challans, so the outcome does not hang on
    // the day of the run. The company is opened afresh each time, and the tests reach its files
    // through the Globals connections.
    void init() {
        testsupport::coreSwitches().fixToday(QDate(2026, 5, 4));
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        Globals::intUserId = 1;
    }
    // Qt Test calls this after a failed test as well, so the folder, the year files' state and the
    // fixed date do not leak into the next one.
    void cleanup() {
        m_folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
    }

    // ---- the grid

    void columnRoutines_data() {
        // The column names are looked up as strings at run time: QFETCH and QTEST in
        // columnRoutines() must spell them the same way, with the same types.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("amount");
        // The line before each commit: Qty 4, Rate 10.00, Amount 40.00, balance 6.
        QTest::newRow("amount spreads over the quantity") << int(ChColAmount) << "150" << false << true << ""
                                                          << "4"
                                                          << "37.50"
                                                          << "150.00";
        // 10.01 / 4 = 2.5025, which rounds to a rate of 2.50, and 4 x 2.50 gives 10.00. The amount
        // is worked out again from the rounded rate, so the line always multiplies out, at the
        // price of a cent of what was typed.
        QTest::newRow("amount follows the rounded rate") << int(ChColAmount) << "10.01" << false << true << ""
                                                         << "4"
                                                         << "2.50"
                                                         << "10.00";
        // 0.01 / 4 = 0.0025 rounds to a rate of 0.00. Accepting it would leave a line without a
        // price, so the cell is refused and the line keeps its 4, 10.00 and 40.00.
        QTest::newRow("amount too small for any rate")
            << int(ChColAmount) << "0.01" << false << false
            << "The amount is too small for this quantity: the rate would be 0.00."
            << "4"
            << "10.00"
            << "40.00";
        // 2.675 becomes 2.68, and 4 x 2.68 = 10.72. A binary floating-point value would sit just
        // below 2.675 and round to 2.67, so this row guards the decimal arithmetic.
        QTest::newRow("rate rounds half away from zero") << int(ChColRate) << "2.675" << false << true << ""
                                                         << "4"
                                                         << "2.68"
                                                         << "10.72";
        // The text is normalised too: "007" is stored as "7", not just read as 7. The result is
        // above the balance of 6, which shows that the balance does not bind an unlinked line.
        QTest::newRow("quantity read by its leading number") << int(ChColQty) << "007" << false << true << ""
                                                             << "7"
                                                             << "10.00"
                                                             << "70.00";
        // Silent means refused with an empty message. The quantity, rate and amount must stand as
        // they were before the commit.
        QTest::newRow("zero quantity refused silently") << int(ChColQty) << "0" << false << false << ""
                                                        << "4"
                                                        << "10.00"
                                                        << "40.00";
        QTest::newRow("a lone minus reads as zero") << int(ChColQty) << "-" << false << false << ""
                                                    << "4"
                                                    << "10.00"
                                                    << "40.00";
        QTest::newRow("zero rate refused silently") << int(ChColRate) << "0" << false << false << ""
                                                    << "4"
                                                    << "10.00"
                                                    << "40.00";
        // The limit includes the balance itself: 6 of 6 passes and 6.5 in the next row does not.
        QTest::newRow("linked: the balance itself") << int(ChColQty) << "6" << true << true << ""
                                                    << "6"
                                                    << "10.00"
                                                    << "60.00";
        QTest::newRow("linked: above the balance")
            << int(ChColQty) << "6.5" << true << false << "Quantity can not more than balance quantity."
            << "4"
            << "10.00"
            << "40.00";
    }
    // Commits one cell to a line of known figures and compares the whole line, not only the cell
    // typed, because quantity, rate and amount move together. For an accepted amount it also
    // checks the note: 150 comes back as 150.00 and the note is empty, while 10.01 comes back as
    // 10.00 and the note must say something.
    void columnRoutines() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, linked);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        FakeMasters m;
        ChallanGrid g(m);
        g.linked = linked;
        ChallanLine l = line(1, "4", "10");
        // Set for unlinked rows as well; only with `linked` on does it limit the quantity.
        l.balQty = C("6");
        g.load({l});
        const CellVerdict v = g.commitText(0, col, typed);
        QCOMPARE(v.accepted, accepted);
        QCOMPARE(v.message, message);
        const ChallanLine& r = g.rows()[0];
        QTEST(r.qtyText, "qty");
        QTEST(ChFmt(r.rate), "rate");
        QTEST(ChFmt(r.amount), "amount");
        // An amount the rate does not give back is said; one it does is not.
        if (col == ChColAmount && v.accepted)
            QCOMPARE(v.note.isEmpty(), r.amount == C(qPrintable(typed)).round(2));
    }

    // A quantity that is zero cannot carry an amount: the rate would divide by it.
    void amountWithoutQuantityIsRefusedWithAMessage() {
        // Calls the column routine straight on a line, without a grid. A refusal has to come
        // before anything is written, so the rate is still 10 afterwards.
        ChallanLine l = line(1, "0", "10");
        const CellVerdict v = ValidColAmount(l, C("150"));
        QVERIFY(!v.accepted);
        QVERIFY(!v.message.isEmpty());
        QCOMPARE(l.rate, C("10"));
    }

    // Follows the empty row that the grid keeps at its end for the next product. A fresh grid has
    // that row alone; filling it appends another, and clearing a filled line closes the gap and
    // renumbers the rest. The row count is therefore the number of lines plus one throughout.
    void entryRowFollowsTheProducts() {
        FakeMasters m;
        ChallanGrid g(m);
        QCOMPARE(g.rows().size(), 1);
        QVERIFY(g.commitText(0, ChColCode, QStringLiteral("p1")).accepted);
        QCOMPARE(g.rows().size(), 2); // a product in the entry row adds one
        QCOMPARE(g.rows()[1].srNo, 2);
        QCOMPARE(g.rows()[0].prdCode, QStringLiteral("p1")); // the code as typed
        QCOMPARE(g.rows()[0].qtyText, QStringLiteral("1"));
        QCOMPARE(g.rows()[0].amount, C("12.50"));
        // The second line comes in with quantity 1 at the master rate 12.50 like the first, so the
        // net is 2 x 12.50 = 25.00.
        QVERIFY(g.commitProductName(1, QStringLiteral(" nut ")).accepted); // any case, blanks around
        QCOMPARE(g.rows()[1].prdName, QStringLiteral(" nut "));
        QCOMPARE(g.net(), C("25.00"));

        // A product again in a filled row: quantity 1 and the master rate; remark stays.
        QVERIFY(g.commitText(0, ChColQty, QStringLiteral("8")).accepted);
        QVERIFY(g.commitText(0, ChColRemark, QStringLiteral("keep")).accepted);
        // The master rate moves away from 12.50 so that the 3 found in the line below can only
        // come from a new lookup.
        m.rate = C("3");
        QVERIFY(g.commitText(0, ChColCode, QStringLiteral("P2")).accepted);
        QCOMPARE(g.rows()[0].qty, C("1"));
        QCOMPARE(g.rows()[0].rate, C("3"));
        QCOMPARE(g.rows()[0].remark, QStringLiteral("keep"));
        QCOMPARE(g.rows().size(), 3);

        // An empty code removes a line, but only empties the entry row.
        QVERIFY(g.commitText(0, ChColCode, QString()).accepted);
        QCOMPARE(g.rows().size(), 2);
        QCOMPARE(g.rows()[0].srNo, 1);
        QCOMPARE(g.rows()[0].prdId, 2);
        QVERIFY(g.commitText(1, ChColCode, QString()).accepted);
        QCOMPARE(g.rows().size(), 2);
    }

    // The product typed again on its own line: its code leaves the line as it
    // is, its name fills the line afresh (quantity 1, the master rate).
    void sameProductTypedAgain_data() {
        // The line stands at quantity 8 and rate 20, and the master at 3.00 by then. Expected
        // figures of 8 and 20.00 mean the line was left alone, 1 and 3.00 that it was filled
        // again.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::newRow("code") << int(ChColCode) << "P1"
                              << "8"
                              << "20.00";
        QTest::newRow("code in small letters") << int(ChColCode) << "p1"
                                               << "8"
                                               << "20.00";
        QTest::newRow("name") << int(ChColName) << "BOLT"
                              << "1"
                              << "3.00";
        QTest::newRow("name in small letters, blanks around") << int(ChColName) << " bolt "
                                                              << "1"
                                                              << "3.00";
    }
    void sameProductTypedAgain() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        FakeMasters m;
        ChallanGrid g(m);
        QVERIFY(g.commitText(0, ChColCode, QStringLiteral("P1")).accepted);
        QVERIFY(g.commitText(0, ChColQty, QStringLiteral("8")).accepted);
        QVERIFY(g.commitText(0, ChColRate, QStringLiteral("20")).accepted);
        // Changed only after the line is filled, so its typed 20, the old master rate 12.50 and
        // the new 3 are three different values and cannot be confused.
        m.rate = C("3");
        // The name has its own entry point, commitProductName(); the code goes through
        // commitText() like the plain cells.
        const CellVerdict v = col == ChColName ? g.commitProductName(0, typed) : g.commitText(0, col, typed);
        QVERIFY(v.accepted);
        QTEST(g.rows()[0].qtyText, "qty");
        QTEST(ChFmt(g.rows()[0].rate), "rate");
        QCOMPARE(g.rows()[0].prdId, 1);
        QCOMPARE(g.rows().size(), 2);
    }

    // Each row misses a different master. The messages for name and unit repeat the text typed
    // after a line break, so they must match it exactly; those for code and packing are fixed.
    void mastersMissedKeepTheCell_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << int(ChColCode) << "X9"
                              << "There is no product with this code!";
        QTest::newRow("name") << int(ChColName) << "WASHER"
                              << "The following product not found in master.\r\nWASHER";
        QTest::newRow("packing with blanks") << int(ChColPacking) << " LOOSE"
                                             << "Packing Method does not found in Packing Master";
        QTest::newRow("unit") << int(ChColUnit) << "Ltr"
                              << "The following Unit not found in master.\r\nLtr";
    }
    // A value the masters do not know must be refused without touching the ids already in the
    // line, since a half-replaced line would be saved with the wrong product, packing or unit.
    void mastersMissedKeepTheCell() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        FakeMasters m;
        ChallanGrid g(m);
        g.load({line(1, "4", "10")});
        // A copy, not a reference: a reference would show the line as it is after the commit, and
        // the comparisons below could not fail.
        const ChallanLine before = g.rows()[0];
        CellVerdict v;
        // Product name, packing and unit are committed through methods of their own, the code
        // through commitText(), so the column decides the call.
        switch (col) {
        case ChColName:
            v = g.commitProductName(0, typed);
            break;
        case ChColPacking:
            v = g.commitPacking(0, typed);
            break;
        case ChColUnit:
            v = g.commitUnit(0, typed);
            break;
        default:
            v = g.commitText(0, col, typed);
        }
        QVERIFY(!v.accepted);
        QTEST(v.message, "message");
        QCOMPARE(g.rows()[0].prdId, before.prdId);
        QCOMPARE(g.rows()[0].packId, before.packId);
        QCOMPARE(g.rows()[0].unitId, before.unitId);
        // The refusal must not lock the row: the same line takes a packing kind the master does
        // know, in any case of letters.
        QVERIFY(g.commitPacking(0, QStringLiteral("loose")).accepted);
        QCOMPARE(g.rows()[0].packId, 1);
    }

    // Three questions about a line, asked in the order the clerk meets them: whether a cell may be
    // opened at all, whether the row is complete, and what a copied or linked document changes in
    // both. Where a message is compared, the wording shown to the clerk is part of the check.
    void gatesAndRowCheck() {
        FakeMasters m;
        ChallanGrid g(m);
        // Without a product only the product cells make sense, so quantity is closed with a reason
        // while the code stays open. The id column is closed to typing.
        QCOMPARE(g.canEdit(0, ChColQty).message, QStringLiteral("Please select the product first."));
        QVERIFY(g.canEdit(0, ChColCode).accepted);
        QVERIFY(!g.canEdit(0, ChColPrdId).accepted);
        // A zero quantity closes the unit cell but not the packing cell.
        ChallanLine zero = line(1, "0", "10");
        g.load({zero});
        QCOMPARE(g.canEdit(0, ChColUnit).message, QStringLiteral("Quantity can not be zero."));
        QVERIFY(g.canEdit(0, ChColPacking).accepted);

        // Quantity 2 at rate 0 gives amount 0, and it is the amount that the row check refuses.
        ChallanLine free = line(1, "2", "0");
        g.load({free});
        QCOMPARE(g.checkRow(0).message, QStringLiteral("Amount should not be zero."));

        // A copied or linked line whose rate changed needs a remark.
        ChallanLine changed = line(1, "2", "10");
        changed.orgRate = C("9");
        g.load({changed});
        QVERIFY(g.checkRow(0).accepted);
        g.copied = true;
        QCOMPARE(g.checkRow(0).message, QStringLiteral("Please enter the remark."));
        QVERIFY(g.commitText(0, ChColRemark, QStringLiteral("new price")).accepted);
        QVERIFY(g.checkRow(0).accepted);

        // On a linked challan the product and its amount belong to the source document, so those
        // cells are closed; the rate stays open, with the remark rule above guarding it.
        g.linked = true;
        for (int col : {int(ChColCode), int(ChColName), int(ChColAmount)})
            QVERIFY(!g.canEdit(0, col).accepted);
        QVERIFY(g.canEdit(0, ChColRate).accepted);
    }

    // A linked or copied line's rate is changed when the clerk gives it
    // another rate than it came with, compared with every place of that
    // rate; the line then needs a remark. Untouched, it needs none.
    void changedRateNeedsARemark_data() {
        // The loop gives every case twice, once for a line taken from a link and once for a copied
        // one, because both must follow the same rule although their lines are filled in different
        // ways.
        QTest::addColumn<bool>("copied"); // else taken from a link
        QTest::addColumn<QString>("original");
        QTest::addColumn<int>("col"); // the cell typed, -1 none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("remark");
        for (bool copied : {false, true}) {
            const char* how = copied ? "copied" : "taken";
            // The line shows 1.01 while the original is 1.005, so comparing the shown rate with
            // the original would call this untouched line changed.
            QTest::addRow("%s 1.005, untouched", how) << copied << "1.005" << -1 << "" << false;
            // The 1.01 typed equals the rate already shown, yet it counts as a change because the
            // clerk has now given a rate other than 1.005.
            QTest::addRow("%s 1.005, 1.01 typed", how)
                << copied << "1.005" << int(ChColRate) << "1.01" << true;
            QTest::addRow("%s 1.005, 1.005 typed", how)
                << copied << "1.005" << int(ChColRate) << "1.005" << false;
            // The quantity is 1000, so an amount of 1010 gives a rate of 1.01. Repricing through
            // the amount cell counts just like typing the rate.
            QTest::addRow("%s 1.005, an amount at 1.01", how)
                << copied << "1.005" << int(ChColAmount) << "1010" << true;
            // Four places: shown as 12.35, kept when its own figure is typed again.
            QTest::addRow("%s 12.3456, 12.3456 typed", how)
                << copied << "12.3456" << int(ChColRate) << "12.3456" << false;
            // 12.346 would show as 12.35, the same as the original 12.3456, so only a comparison
            // with all places finds the difference.
            QTest::addRow("%s 12.3456, 12.346 typed", how)
                << copied << "12.3456" << int(ChColRate) << "12.346" << true;
            QTest::addRow("%s 12.3456, 12.35 typed", how)
                << copied << "12.3456" << int(ChColRate) << "12.35" << true;
            QTest::addRow("%s 10, 10 typed", how) << copied << "10" << int(ChColRate) << "10" << false;
            QTest::addRow("%s 10, 11 typed", how) << copied << "10" << int(ChColRate) << "11" << true;
        }
    }
    // Fills one line by the route under test, types at most one cell and asks the row check. Where
    // a remark is due, it then adds one and expects the same row to pass, so the missing remark
    // was the only objection.
    void changedRateNeedsARemark() {
        QFETCH(bool, copied);
        QFETCH(QString, original);
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(bool, remark);
        FakeMasters m;
        ChallanGrid g(m);
        const Currency rate = *Currency::fromString(original);
        if (copied) {
            // As a copy from another company reads its stored line.
            ChallanLine l = line(1, "1000", "0");
            l.orgRate = rate;
            l.rate = orders::R2(rate);
            l.amount = Currency::mulDiv(l.rate, l.qty, Currency(1), 2);
            g.load({l});
            g.copied = true;
        } else {
            // A balance of 1000 becomes the quantity, the same as in the copied line, so the typed
            // amounts mean the same on both routes.
            QVERIFY(g.takePicked({docservices::SelPrd{1, C("1000"), rate, 11, 7, true, 1}}));
            g.linked = true;
        }
        // Asked before anything is typed: the rounding of the rate on arrival must not pass for a
        // change, and a later refusal then comes from the typed cell alone.
        QVERIFY(g.checkRow(0).accepted);
        if (col >= 0) QVERIFY(g.commitText(0, col, typed).accepted);
        const CellVerdict v = g.checkRow(0);
        QCOMPARE(v.accepted, !remark);
        if (remark) {
            QCOMPARE(v.message, QStringLiteral("Please enter the remark."));
            QVERIFY(g.commitText(0, ChColRemark, QStringLiteral("new price")).accepted);
            QVERIFY(g.checkRow(0).accepted);
        }
    }

    // Turns picked offer lines into grid lines: the balance becomes the quantity's limit, the
    // source line's serial number is kept as text, and the rate is rounded to two places with the
    // full one kept beside it.
    void picked() {
        FakeMasters m;
        ChallanGrid g(m);
        docservices::SelPrd a{1, C("5"), C("0"), 11, 7, true, 3};
        docservices::SelPrd b{2, C("2.5"), C("40.125"), 12, 8, true, 1};
        QVERIFY(g.takePicked({a, b}));
        QCOMPARE(g.rows().size(), 3);
        QCOMPARE(g.rows()[0].rate, C("1")); // a picked rate of 0 arrives as 1
        QCOMPARE(g.rows()[0].balQty, C("5"));
        QCOMPARE(g.rows()[0].srcSrNo, QStringLiteral("3"));
        QCOMPARE(g.rows()[1].rate, C("40.13"));
        // Worked out from the rounded rate: 2.5 x 40.13 = 100.325, so 100.33. The full rate 40.125
        // would have given 100.31.
        QCOMPARE(g.rows()[1].amount, C("100.33"));
        QCOMPARE(g.rows()[1].orgRate, C("40.125")); // every place of the rate as taken
        // An empty pick is reported as false and still clears the two lines, leaving just the
        // entry row.
        QVERIFY(!g.takePicked({}));
        QCOMPARE(g.rows().size(), 1);
    }

    // ---- checks before a save

    void checks_data() {
        // `change` is a keyword that checks() turns into one defect in an otherwise complete
        // challan. An empty message stands for a challan that may be saved, and `field` names the
        // place the message points to.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::newRow("complete") << "" << false << "" << int(ChallanField::None);
        QTest::newRow("no party") << "party" << false << "Please select the account."
                                  << int(ChallanField::Party);
        QTest::newRow("no customer") << "customer" << false << "Please select the customer."
                                     << int(ChallanField::Customer);
        QTest::newRow("no number") << "number" << false << "Please enter the document number."
                                   << int(ChallanField::DocNo);
        QTest::newRow("no line") << "lines" << false << "Please select at least one product."
                                 << int(ChallanField::Grid);
        // The amount is -5, not zero: the check takes in everything below zero under the same
        // message.
        QTest::newRow("negative amount")
            << "negative" << false << "Amount can not be zero." << int(ChallanField::Grid);
        // The strict checks stop at the first gap. sampleDoc() fills none of the header fields
        // they ask for, and the colour is the first of them.
        QTest::newRow("strict: colour") << "" << true << "Enter Color Name." << int(ChallanField::Color);
        // Two blanks count as a colour, since only an empty text is refused; the check then moves
        // on to the order number.
        QTest::newRow("strict: blank colour passes, order no. does not")
            << "blankColour" << true << "Enter Order No." << int(ChallanField::OrderNo);
        // With the header fields all filled and the first line's number text cleared, the packing
        // numbers are what is left to object to. The same challan passes in the next row, where
        // strict is off.
        QTest::newRow("strict: packing nos")
            << "allHeader" << true << "Enter Packing Nos." << int(ChallanField::Grid);
        QTest::newRow("not strict: header and packing free")
            << "allHeader" << false << "" << int(ChallanField::None);
    }
    // Works on the document alone; nothing is saved. ok and an empty message must always go
    // together, so a caller may test either one.
    void checks() {
        QFETCH(QString, change);
        QFETCH(bool, strict);
        ChallanDoc d = sampleDoc("DC/", 1);
        if (change == QLatin1String("party")) d.header.actId = 0;
        if (change == QLatin1String("customer")) d.header.custId = 0;
        if (change == QLatin1String("number")) d.header.docNo = 0;
        if (change == QLatin1String("lines")) d.lines.clear();
        if (change == QLatin1String("negative")) d.lines[1].amount = C("-5");
        if (change == QLatin1String("blankColour")) d.header.color = QStringLiteral("  ");
        if (change == QLatin1String("allHeader")) {
            d.header.color = d.header.orderNo = d.header.invNo = d.header.transport = d.header.lrNo =
                QStringLiteral("x");
            d.lines[0].noText.clear();
        }
        const ChallanCheck c = ChkBeforeSave(d, strict);
        QTEST(c.message, "message");
        QTEST(int(c.field), "field");
        QCOMPARE(c.ok, c.message.isEmpty());
        // The index counts from 0, so 1 is the second line, the one given the negative amount
        // above.
        if (change == QLatin1String("negative")) QCOMPARE(c.line, 1);
    }

    // ---- save and read back

    void saveWritesEveryRowAndReadsBack() {
        // The prefix in small letters must come back as typed, although prefixes are matched
        // without regard to case.
        const ChallanDoc d = sampleDoc("dc/", 1);
        const ChallanSaveResult r = save(d);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.docNo, 1);

        const std::optional<StoredChallan> s = LoadChallan(cnYear, cnMaster, kCtx, r.spId);
        QVERIFY(s);
        const ChallanHeader& h = s->doc.header;
        QCOMPARE(h.docPref, QStringLiteral("dc/"));
        QCOMPARE(h.actId, 32);
        // sampleDoc() gives only ids, so the party, customer, product and packing names in the
        // loaded challan are looked up when it is read.
        QCOMPARE(h.partyName, QStringLiteral("GODAVARI BEARING HOUSE"));
        QCOMPARE(h.custName, QStringLiteral("SHREE GANESH FASTENERS"));
        QCOMPARE(h.vehicleNo, QStringLiteral("MH15 'AB' 1234"));
        QCOMPARE(h.sttsId, QStringLiteral("1"));
        QCOMPARE(s->doc.lines.size(), 2);
        QCOMPARE(s->doc.lines[0].prdCode, QStringLiteral("BR-6205"));
        QCOMPARE(s->doc.lines[0].noText, QStringLiteral("2"));
        QCOMPARE(s->doc.lines[0].packType, QStringLiteral("CARTON BOX"));
        QCOMPARE(s->doc.lines[0].remark, QStringLiteral("Sealed"));
        QCOMPARE(s->doc.lines[1].amount, C("1187.50"));
        QVERIFY(s->sf1Id > 0 && s->mdlDefMId > 0);

        // The header carries no amount; the stock entry goes out with the lines' quantities.
        QCOMPARE(cnYear
                     .scalar(QStringLiteral("SELECT UpStk || '|' || Grp2Id || '|' || Act2Id || '|' || DCGRN "
                                            "|| '|' || IssTime FROM SP WHERE SPId = ?"),
                             {r.spId})
                     .toString(),
                 QStringLiteral("1|6|2|0|00:00"));
        // One text per stock line, with header and line values joined by bars. The list is sorted
        // by serial number, so it can be compared as a whole and a line that is missing, doubled
        // or out of order shows at once.
        db::Recordset sf =
            cnYear.query(QStringLiteral("SELECT f.DocId, f.PartyId, f.DocPrefix, f.DocNo, s.SrNo, "
                                        "s.PrdId, s.Qty, s.Rate FROM SF1 f JOIN SF2 s ON s.SF1Id = "
                                        "f.SF1Id WHERE f.SF1Id = ? ORDER BY s.SrNo"),
                         {s->sf1Id});
        QStringList stock;
        for (; !sf.eof(); sf.next()) {
            QStringList row;
            for (int i = 0; i < 8; ++i)
                row << sf.value(i).toString();
            stock << row.join(QLatin1Char('|'));
        }
        QCOMPARE(stock, QStringList({QStringLiteral("164|32|dc/|1|1|9|10|145"),
                                     QStringLiteral("164|32|dc/|1|2|13|250|4.75")}));
        // The posting link ties the challan to its stock entry: the id it holds must be that of
        // the stock header just read.
        QCOMPARE(cnYear
                     .scalar(QStringLiteral("SELECT EngnFrTrnId FROM MdlsDefM WHERE MdlDefMId = ?"),
                             {s->mdlDefMId})
                     .toInt(),
                 s->sf1Id);
        // An offer per step out of challans, with every line; its amount is the net.
        const int steps = cnMaster
                              .scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE NewId = 1 AND "
                                                     "DocType1 = '1' AND DocId1 = 164"))
                              .toInt();
        QVERIFY(steps > 0);
        // Two lines give two challan lines, two stock lines and two offer lines for every step.
        QCOMPARE(postedRows(r.spId), QList<int>({1, 2, 1, 2, 1, steps, 2 * steps}));
        QCOMPARE(
            cnYear
                .scalar(QStringLiteral("SELECT max(DocAmt) FROM LnkNew1 WHERE TrnId = ? AND DocType = '1'"),
                        {r.spId})
                .toDouble(),
            2637.5);

        // An edit replaces the lines and keeps the stock header and posting link in place.
        ChallanDoc e = s->doc;
        e.lines.removeLast();
        e.lines[0].qty = C("12");
        e.lines[0].amount = C("1740");
        const ChallanSaveResult r2 = save(e, false);
        QVERIFY2(r2.ok, qPrintable(r2.message));
        QCOMPARE(r2.spId, r.spId);
        const std::optional<StoredChallan> s2 = LoadChallan(cnYear, cnMaster, kCtx, r.spId);
        // Kept ids show that the rows were updated in place; deleting and posting them again could
        // give the same counts below under new ids.
        QCOMPARE(s2->sf1Id, s->sf1Id);
        QCOMPARE(s2->mdlDefMId, s->mdlDefMId);
        // One line is left, so each line count drops to one and every offer now has a single line.
        QCOMPARE(postedRows(r.spId), QList<int>({1, 1, 1, 1, 1, steps, steps}));
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT Qty FROM SF2 WHERE SF1Id = ?"), {s->sf1Id}).toDouble(),
                 12.0);
    }

    // The party's bill, its order and the lorry receipt each keep their own
    // date when the challan is read back and saved again, whichever are given.
    void referenceDatesKeptThroughAnEdit_data() {
        // The first row uses three different dates, so two that were exchanged would show. The
        // others leave gaps, so a date copied into an empty neighbour would show as well.
        QTest::addColumn<QDate>("billDate");
        QTest::addColumn<QDate>("orderDate");
        QTest::addColumn<QDate>("lrDate");
        QTest::newRow("all three apart") << QDate(2026, 4, 28) << QDate(2026, 4, 20) << QDate(2026, 5, 1);
        QTest::newRow("bill date alone") << QDate(2026, 4, 28) << QDate() << QDate();
        QTest::newRow("order date alone") << QDate() << QDate(2026, 4, 20) << QDate();
    }
    // Compares the dates both in the table and in the loaded header, first after the new save and
    // again after an edit. The second round matters because a date read into the wrong field would
    // only reach the table when the challan is written back.
    void referenceDatesKeptThroughAnEdit() {
        QFETCH(QDate, billDate);
        QFETCH(QDate, orderDate);
        QFETCH(QDate, lrDate);
        ChallanDoc d = sampleDoc("dc/", 1);
        d.header.invNo = QStringLiteral("B-77");
        d.header.invDate = billDate;
        d.header.orderNo = QStringLiteral("PO-12");
        d.header.orderDate = orderDate;
        d.header.lrNo = QStringLiteral("LR-5");
        d.header.lrDate = lrDate;
        const ChallanSaveResult r = save(d);
        QVERIFY2(r.ok, qPrintable(r.message));
        // Gives the three dates as one text with a dash for null or empty, so "2026-04-28 - -" is
        // a bill date alone. Only the first ten characters are taken, which drops any time of day
        // behind the date.
        const QString stored = QStringLiteral(
            "SELECT coalesce(nullif(substr(BillDate, 1, 10), ''), '-') || ' ' || "
            "coalesce(nullif(substr(PODate, 1, 10), ''), '-') "
            "|| ' ' || coalesce(nullif(substr(LRDate, 1, 10), ''), '-') FROM SP WHERE SPId = ?");
        // Writes a missing date as the same dash the query uses, so both sides can be compared as
        // text.
        auto text = [](const QDate& date) {
            return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("-");
        };
        const QString expected =
            text(billDate) + QLatin1Char(' ') + text(orderDate) + QLatin1Char(' ') + text(lrDate);
        QCOMPARE(cnYear.scalar(stored, {r.spId}).toString(), expected);

        std::optional<StoredChallan> s = LoadChallan(cnYear, cnMaster, kCtx, r.spId);
        QVERIFY(s);
        QCOMPARE(s->doc.header.invDate, billDate);
        QCOMPARE(s->doc.header.orderDate, orderDate);
        QCOMPARE(s->doc.header.lrDate, lrDate);

        // Saved again as read, with a line changed.
        ChallanDoc e = s->doc;
        e.lines[0].qty = C("12");
        e.lines[0].amount = C("1740");
        const ChallanSaveResult r2 = save(e, false);
        QVERIFY2(r2.ok, qPrintable(r2.message));
        QCOMPARE(cnYear.scalar(stored, {r.spId}).toString(), expected);
        s = LoadChallan(cnYear, cnMaster, kCtx, r.spId);
        QVERIFY(s);
        QCOMPARE(s->doc.header.invDate, billDate);
        QCOMPARE(s->doc.header.orderDate, orderDate);
        QCOMPARE(s->doc.header.lrDate, lrDate);
    }

    // "DC", "Dc" and " dc " are one series: number 1 is taken for all of them as soon as one
    // spelling has used it. The spelling itself is still stored as typed.
    void prefixesShareOneNumberingAndAClashTakesTheNext() {
        QVERIFY(save(sampleDoc("DC", 1)).ok);
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral(" dc ")), 2);
        QVERIFY(FindChallan(cnYear, kCtx, QStringLiteral("Dc"), 1) > 0);
        // A number already taken does not refuse the save. The challan gets the next free one,
        // here 2, and `renumbered` tells the caller that the number differs from the one asked
        // for.
        const ChallanSaveResult r = save(sampleDoc(" dc ", 1)); // another user took 1 meanwhile
        QVERIFY(r.ok);
        QVERIFY(r.renumbered);
        QCOMPARE(r.docNo, 2);
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT DocPref FROM SP WHERE SPId = ?"), {r.spId}).toString(),
                 QStringLiteral(" dc "));
        // Both spellings are listed under "DC", while the prefix proposed for the next challan is
        // that of the second one, blanks included.
        QCOMPARE(BrowseList(cnYear, kCtx, QStringLiteral("DC")).size(), 2);
        QCOMPARE(ProposePrefix(cnYear, kCtx), QStringLiteral(" dc "));
    }

    // Two saves that must leave no trace: one broken off by the database half-way, and one for a
    // challan that no longer exists.
    void failedSaveRollsBackAndSaysWhy() {
        const ChallanSaveResult first = save(sampleDoc("DC/", 1));
        QVERIFY(first.ok);
        const int before = count(QStringLiteral("SELECT count(*) FROM SP"));
        // A write that fails half-way: the stock lines cannot be written.
        cnYear.execute(QStringLiteral("CREATE TRIGGER no_stock BEFORE INSERT ON SF2 BEGIN "
                                      "SELECT RAISE(ABORT, 'disk full'); END"));
        const ChallanSaveResult r = save(sampleDoc("DC/", 2));
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QLatin1String("nothing was saved")) &&
                     !r.message.contains(QLatin1String("disk full")),
                 qPrintable(r.message));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP")), before);
        // Looks for challan lines without a header, which the count of headers alone would not
        // reveal.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPDet WHERE SPId NOT IN (SELECT SPId FROM SP)")),
                 0);

        // The edit of a challan deleted meanwhile writes nothing.
        cnYear.execute(QStringLiteral("DROP TRIGGER no_stock"));
        // The trigger has to be gone by now, so that the refusal below can be laid to the missing
        // challan and not to the stock lines.
        QVERIFY(DeleteChallan(cnYear, cnMaster, kCtx, first.spId).ok);
        ChallanDoc gone = sampleDoc("DC/", 1);
        // The id of the deleted challan makes this an edit of a record that is gone. It must be
        // refused and not turned into a new challan, hence the zeros in all seven counts.
        gone.header.spId = first.spId;
        const ChallanSaveResult r2 = save(gone, false);
        QVERIFY(!r2.ok);
        QCOMPARE(r2.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(postedRows(first.spId), QList<int>({0, 0, 0, 0, 0, 0, 0}));
    }

    // ---- delete

    void deleteRefusals_data() {
        // `use` says what a later document did with the challan, `baseEdit` what the link steps
        // forbid once it is drawn upon. As the rows show, 1 forbids deleting, 2 editing and 4
        // both. An unused challan may be deleted even under 4, since the steps bind only after
        // something was taken.
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("baseEdit");
        QTest::addColumn<QString>("message");
        QTest::newRow("billed") << "bill"
                                << ""
                                << "Can't Delete. Sales invoice is prepared from this DC.";
        QTest::newRow("drawn, a step forbids delete")
            << "link"
            << "1"
            << "In Link defination it is defined that it can not be Deleted.";
        QTest::newRow("drawn, a step forbids both")
            << "link"
            << "4"
            << "In Link defination it is defined that it can not be Deleted.";
        QTest::newRow("drawn, only edit forbidden") << "link"
                                                    << "2"
                                                    << "";
        QTest::newRow("unused") << ""
                                << "4"
                                << "";
    }
    // Saves a challan, plants the trace of a later document by hand, and then asks twice:
    // CheckDelete() on the use that ReadUse() finds, and DeleteChallan() itself. Both must give
    // the same message, so the answer shown beforehand is the one the delete acts on.
    void deleteRefusals() {
        QFETCH(QString, use);
        QFETCH(QString, baseEdit);
        QFETCH(QString, message);
        const ChallanSaveResult r = save(sampleDoc("DC/", 1));
        QVERIFY(r.ok);
        // Sets all steps that lead out of a challan, so it does not matter which of them the
        // planted link belongs to.
        cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = ? WHERE NewId = 1 AND DocId1 = 164"),
                         {baseEdit});
        // A bill is recognised by its own header row under DocId 165, whose DCGRN names the
        // challan; no link row is needed.
        if (use == QLatin1String("bill"))
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SP (SPId, DocId, NewId, OldId, DCGRN) VALUES (9001, 165, 1, 2, ?)"),
                {r.spId});
        // A link is recognised by a row that names the challan as its source, through document
        // type '1' and the challan's id.
        if (use == QLatin1String("link"))
            cnYear.execute(QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, DocType, TrnId) "
                                          "VALUES (9001, 9001, '1', ?)"),
                           {r.spId});
        const ChallanUse u = ReadUse(cnYear, cnMaster, kCtx, r.spId);
        QCOMPARE(CheckDelete(u).message, message);

        const ChallanResult d = DeleteChallan(cnYear, cnMaster, kCtx, r.spId);
        QCOMPARE(d.ok, message.isEmpty());
        QCOMPARE(d.message, message);
        // After a refusal the header and the offer lines, the first and last of the seven counts,
        // must still be there.
        if (!d.ok) {
            QCOMPARE(postedRows(r.spId).first(), 1);
            QVERIFY(postedRows(r.spId).last() > 0);
            return;
        }
        QCOMPARE(postedRows(r.spId), QList<int>({0, 0, 0, 0, 0, 0, 0}));
        // What the later document recorded about the challan stays.
        if (use == QLatin1String("link"))
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn2Id = 9001")), 1);
    }

    // Lines taken from a sales order's offer: the challan records what it
    // took, its header comes from the order, and a second challan cannot
    // take more than is still pending.
    void linkedChallanTakesFromASalesOrder() {
        // The order, its offer and the offer's line are written by hand, all under id 900: ten of
        // product 9 at 145, worth 1450, offered through step 4. The id of the step must match the
        // one given to the save further down.
        cnYear.execute(
            QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, DocId, DocDate, ActId, CNTId, "
                           "IdMark1, IdMark2) VALUES (900, 'SO/', 5, 1, '2026-04-20', 32, 33, 'JW-1', "
                           "'Blue')"));
        cnYear.execute(
            QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, "
                           "DocId, DocPref, DocNo, DocDate, ActId, DocAmt, LnkNew1FrDt, LnkNew1ToDt) VALUES "
                           "(900, 1, 2, 4, 0, '2', 900, 1, 'SO/', 5, '2026-04-20', 32, 1450, "
                           "'2026-04-20', '2026-04-20')"));
        cnYear.execute(
            QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) "
                           "VALUES (900, 900, 1, 9, 10, 145, 1450)"));

        // The values are optional: what the order does not have stays unset, as the invoice number
        // here. The order number is put together from prefix and number, "SO/" and 5.
        const LinkSourceHeader src = ReadLinkSource(cnYear, Globals::cnDatSet, 900);
        QCOMPARE(src.orderNo.value_or(QString()), QStringLiteral("SO/5"));
        QCOMPARE(src.orderDate.value_or(QDate()), QDate(2026, 4, 20));
        QCOMPARE(src.custId.value_or(0), 33);
        QCOMPARE(src.jobName.value_or(QString()), QStringLiteral("JW-1"));
        QVERIFY(!src.invNo);

        // The real lookups take the place of FakeMasters because the offered product 9 exists in
        // the fixture's master file.
        DbChallanLookups masters(cnMaster, 1);
        ChallanGrid g(masters);
        g.linked = true;
        // Ten are offered and six are taken, which leaves four for the second challan.
        QVERIFY(g.takePicked({docservices::SelPrd{9, C("10"), C("145"), 900, 900, true, 1}}));
        QVERIFY(g.commitText(0, ChColQty, QStringLiteral("6")).accepted);
        ChallanDoc d = sampleDoc("DC/", 1);
        // Only the lines come from the grid, with their link to the offer; the header is still
        // that of sampleDoc().
        d.lines = g.toDoc({}).lines;
        // A status other than the "1" that a plain challan reads back with, so the value in the
        // table can only be the one given here.
        d.header.sttsId = QStringLiteral("2");
        ChallanSaveRequest req;
        req.doc = d;
        req.agQDefId = 4;
        const ChallanSaveResult r = SaveChallan(cnYear, cnMaster, Globals::cnFormDef, kCtx, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(cnYear.scalar(QStringLiteral("SELECT SttsId FROM SP WHERE SPId = ?"), {r.spId}).toString(),
                 QStringLiteral("2"));
        // The take is stored on three levels: the challan that takes, the document it takes from,
        // and the product and quantity taken. The joins find nothing if one level is missing,
        // hence the check for eof before the values are read.
        db::Recordset use = cnYear.query(
            QStringLiteral(
                "SELECT t1.AgQDefId, t2.DocType, t2.TrnId, t2.DocPref || t2.DocNo, t3.PrdId, t3.Qty "
                "FROM LnkTrn1 t1 JOIN LnkTrn2 t2 ON t2.LnkTrn1Id = t1.LnkTrn1Id JOIN LnkTrn3 t3 ON "
                "t3.LnkTrn2Id = t2.LnkTrn2Id WHERE t1.DocType = '1' AND t1.TrnId = ?"),
            {r.spId});
        QVERIFY(!use.eof());
        QCOMPARE(use.value(0).toInt(), 4);
        QCOMPARE(use.value(1).toString(), QStringLiteral("2"));
        QCOMPARE(use.value(2).toInt(), 900);
        QCOMPARE(use.value(3).toString(), QStringLiteral("SO/5"));
        QCOMPARE(use.value(5).toDouble(), 6.0);

        // Four are left on the order: a challan taking five is refused whole.
        ChallanDoc more = d;
        more.lines[0].qty = C("5");
        more.lines[0].amount = C("725");
        req.doc = more;
        const int before = count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164"));
        const ChallanSaveResult refused = SaveChallan(cnYear, cnMaster, Globals::cnFormDef, kCtx, req);
        QVERIFY(!refused.ok);
        QCOMPARE(refused.message, QStringLiteral("Can't Save. Some problem occured while saving."));
        QCOMPARE(refused.title, QStringLiteral("Save Error"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SP WHERE DocId = 164")), before);
    }

    // Needs no saved challan, as CheckEdit() judges the status and the use it is given. Status "2"
    // is refused with no use at all; status "1" is refused only when the use says that a step
    // forbids the edit.
    void editRefusals() {
        const ChallanUse drawn{false, true, true, false};
        QCOMPARE(CheckEdit(QStringLiteral("2"), {}).message,
                 QStringLiteral(
                     "This document has  adjusted against some other document. Hence can't Edit.\nInstead "
                     "Delete & Add New document."));
        QCOMPARE(CheckEdit(QStringLiteral("1"), drawn).message,
                 QStringLiteral("In Link defination it is defined that it can not be Edited."));
        QVERIFY(CheckEdit(QStringLiteral("1"), {}).ok);
    }

    // An edit of a challan that a sales bill took a line from: the take stays
    // on the line it drew on wherever the edit moves it, and an edit that
    // deletes that line, gives it another product or keeps less of it than
    // was taken is refused, naming the line, its product and the bill. The
    // challan: bearings 4999 @ 1.00, bolts 7 @ 3.00, bearings 5000 @ 1.01; the
    // bill took all of line 3. Deleting the bolts once offered the next bill
    // 4999 @ 1.01.
    void editCarriesEachTakeToItsLine_data() {
        // An edit is a list of steps split at semicolons: drop a line, set its quantity or
        // product, put the lines in a new order, or add one before another. Lines keep the number
        // they were loaded with throughout, even after an earlier step has moved them.
        QTest::addColumn<QString>("edit"); // lines named by their place as loaded
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("offered"); // what the picker offers afterwards
        const QString asBefore = QStringLiteral("1:9 4999@1.00, 2:13 7@3.00");
        const QString bearing = QStringLiteral("BALL BEARING 6205 ZZ");
        const QString cut =
            QStringLiteral("Quantity of line %1 (%2) can not be less than 5000.00, which sales bill SB/1 "
                           "took of it.");
        QTest::newRow("untaken middle line deleted") << "drop 2" << QString() << "1:9 4999@1.00";
        QTest::newRow("line added above")
            << "add 14 10 2 before 3" << QString() << "1:9 4999@1.00, 2:13 7@3.00, 3:14 10@2.00";
        QTest::newRow("rows swapped") << "order 3 2 1" << QString() << "2:13 7@3.00, 3:9 4999@1.00";
        QTest::newRow("quantity moved off the taken line, total kept")
            << "qty 1 8999; qty 3 1000" << cut.arg(3).arg(bearing) << asBefore;
        QTest::newRow("quantity moved onto the taken line")
            << "qty 1 3999; qty 3 6000" << QString() << "1:9 3999@1.00, 2:13 7@3.00, 3:9 1000@1.01";
        QTest::newRow("taken line cut below its take")
            << "qty 1 6000; qty 3 4000" << cut.arg(3).arg(bearing) << asBefore;
        QTest::newRow("middle line deleted, taken line cut")
            << "drop 2; qty 1 6000; qty 3 4000" << cut.arg(2).arg(bearing) << asBefore;
        QTest::newRow("taken line deleted")
            << "qty 1 6000; drop 3"
            << QStringLiteral(
                   "The line of %1 that was line 3 can not be deleted: sales bill SB/1 took 5000.00 "
                   "of it.")
                   .arg(bearing)
            << asBefore;
        QTest::newRow("another product on the taken line")
            << "qty 1 6000; product 3 14"
            << QStringLiteral("Line 3 can not take another product than %1: sales bill SB/1 took 5000.00 of "
                              "it.")
                   .arg(bearing)
            << asBefore;
    }
    void editCarriesEachTakeToItsLine() {
        QFETCH(QString, edit);
        QFETCH(QString, refusal);
        QFETCH(QString, offered);
        // Value 1 forbids deleting but not editing, so CheckEdit()'s refusal does not get in the
        // way and the edit reaches the check line by line.
        cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '1' WHERE NewId = 1 AND DocId1 = 164"));
        ChallanDoc d = sampleDoc("DC/", 1);
        d.lines = {line(9, "4999", "1.00"), line(13, "7", "3.00"), line(9, "5000", "1.01")};
        const ChallanSaveResult saved = save(d);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        // Of the offers posted for the challan, this is the one for step 6, the step the bill
        // takes through and the picker reads.
        const qint32 offerId =
            cnYear
                .scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = 6 AND DocType = '1' "
                                       "AND TrnId = ?"),
                        {saved.spId})
                .toInt();
        QVERIFY(offerId > 0);
        // A sales bill takes all of line 3.
        LnkMdl::LinkDoc bill;
        bill.docType = QStringLiteral("1");
        bill.docId = 165;
        bill.trnId = 9000;
        bill.newId = 1;
        bill.oldId = 2;
        bill.docPref = QStringLiteral("SB/");
        bill.docNo = 1;
        bill.docDate = QDate(2026, 5, 5);
        bill.actId = 32;
        LnkMdl::LinkLine take;
        take.srNo = 1;
        take.prdId = 9;
        take.qty = C("5000");
        take.rate = C("1.01");
        take.lnkNew1Id = offerId;
        take.lnkNew2Id =
            cnYear
                .scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 3"),
                        {offerId})
                .toInt();
        {
            // The block ends the transaction before the picker and the edit use the same
            // connection.
            db::Transaction tx(cnYear);
            LnkMdl::SaveLinks(cnYear, cnMaster, bill, {take}, {false, 6, {}});
            tx.commit();
        }
        // Loads the pending lines anew at each call, so it shows what the database holds at that
        // moment. The offer is looked up by the id read before the edit, so the edit has to keep
        // that offer.
        const auto picker = [offerId] {
            docservices::PendingLines p;
            p.load(cnMaster, 1, 2, 6, 32, QDate(2026, 5, 31));
            QStringList out;
            for (const docservices::PendingLine& l : p.lines(offerId))
                out << QStringLiteral("%1:%2 %3@%4")
                           .arg(l.poSrNo)
                           .arg(l.prdId)
                           .arg(l.balance.toString(), l.rate.toString(2));
            return out.join(QStringLiteral(", "));
        };
        QCOMPARE(picker(), QStringLiteral("1:9 4999@1.00, 2:13 7@3.00"));

        std::optional<StoredChallan> stored = LoadChallan(cnYear, cnMaster, kCtx, saved.spId);
        QVERIFY(stored);
        QList<ChallanLine>& lines = stored->doc.lines;
        // Runs parallel to `lines`: every step that moves, removes or inserts a line must do the
        // same here, or later steps would hit the wrong line.
        QList<int> place{1, 2, 3}; // each line's place as loaded; 0 for one added
        const auto at = [&place](int n) { return int(place.indexOf(n)); };
        for (const QString& step : edit.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w[0] == QLatin1String("drop")) {
                // The line goes first and its place second, because both calls look the index up
                // in `place`.
                lines.removeAt(at(w[1].toInt()));
                place.removeAt(at(w[1].toInt()));
            } else if (w[0] == QLatin1String("qty")) {
                ChallanLine& l = lines[at(w[1].toInt())];
                // Quantity, its text and the amount are set together, as the grid would leave
                // them.
                l.qty = orders::Num(w[2]);
                l.qtyText = ChPlain(l.qty);
                l.amount = (l.qty * l.rate).round(2);
            } else if (w[0] == QLatin1String("product")) {
                lines[at(w[1].toInt())].prdId = w[2].toInt();
            } else if (w[0] == QLatin1String("order")) {
                // Built aside and swapped in at the end, since at() needs the old places until the
                // last line is copied. A line not named in the step would be lost from the
                // challan.
                QList<ChallanLine> now;
                QList<int> nowPlace;
                for (int i = 1; i < w.size(); ++i) {
                    now << lines[at(w[i].toInt())];
                    nowPlace << w[i].toInt();
                }
                lines = now;
                place = nowPlace;
            } else if (w[0] == QLatin1String("add")) {
                // For "add 14 10 2 before 3" the words are product 14, quantity 10 and rate 2,
                // with the loaded number of the line it goes before as the sixth word.
                const int i = at(w[5].toInt());
                // line() takes plain character literals, so it starts with 1 and 1, and the
                // figures from the step replace them together with all that depends on them.
                ChallanLine l = line(w[1].toInt(), "1", "1");
                l.qty = orders::Num(w[2]);
                l.qtyText = ChPlain(l.qty);
                l.rate = orders::Num(w[3]);
                l.orgRate = l.rate;
                l.amount = (l.qty * l.rate).round(2);
                lines.insert(i, l);
                place.insert(i, 0);
            }
        }
        // The lines are numbered by where they now stand; the take has to be matched to its line
        // in spite of that.
        for (int i = 0; i < lines.size(); ++i)
            lines[i].srNo = i + 1;
        // The message is compared before ok so that a failure shows the wording. The picker comes
        // last: after a refusal it must offer what it did before, after an accepted edit the
        // balances under the new line numbers.
        const ChallanSaveResult r = save(stored->doc, false);
        QCOMPARE(r.message, refusal);
        QCOMPARE(r.ok, refusal.isEmpty());
        QCOMPARE(picker(), offered);
    }

private:
    // Owns the program folder from init() to cleanup(); the files the Globals connections work on
    // last no longer than that.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestChallan)
#include "tst_challan.moc"
