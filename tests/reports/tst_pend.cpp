// The link work tables and the pending / executed link report windows on the
// sample folder: requisition BR/1 offered 500 EN8 32 mm, 750 EN8 50 mm and
// 1200 MS plate to purchase orders (step 1); PO/1 of 10-04-2026 took 500 of
// each EN8 bar.
//
// Set REPORTS_PDF_DIR to a folder to keep the PDFs made here.

#include "Fixture.h"
#include "Keys.h"
#include "Prompts.h"
#include "ReportTestKit.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "docservices/YearFiles.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/PendWork.h"
#include "reports/Register.h"
#include "reports/RptPendLink.h"
#include "reports/RptPendLinkDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using testsupport::ProgramFolder;
using testsupport::Prompts;
using namespace reports;
using namespace reportstest;

namespace {

// The step id goes into AgQDefId of a selection. The same number marks the step on the offers
// (LnkNew1) and on the takes (LnkTrn2), and it is what the link box holds as its tag once a step
// name has been looked up.
constexpr qint32 kReqToPO = 1;     // "Requisition to Purchase Order"
constexpr qint32 kPOToInvoice = 2; // "Purchase Order to Purchase Invoice"
// Bounds of the financial year with newId 1 and oldId 2, the one these tests run in. The
// single-document mode of the pending window sets its pickers to the same two dates.
const QDate kYearFrom(2026, 4, 1), kYearTo(2027, 3, 31);

// Builds a selection without party, product or marks, over the whole year unless dates are given.
// A test sets the further fields it needs on the result. from and to are the report range, while
// yearFrom and yearTo stay the bounds of the year whatever range is asked for.
LinkSelection range(qint32 step, QDate from = kYearFrom, QDate to = kYearTo) {
    LinkSelection s;
    s.agQDefId = step;
    s.newId = 1;
    s.oldId = 2;
    s.from = from;
    s.to = to;
    s.yearFrom = kYearFrom;
    s.yearTo = kYearTo;
    return s;
}

// "OrdNo|PrdId=Qty@Rate ..." of a run, in key order; documents without lines show "OrdNo|".
QStringList runRows(qint64 runId) {
    // The rows are returned as text so that one QCOMPARE covers documents, lines, order,
    // quantities and rates together. For example, a header BR/1 with 250 of product 2 at 69
    // becomes "BR/1|2=250@69".
    QStringList out;
    // Ordered by TrnId, the key the fill hands out, and not by number, so the order in which
    // documents were written is checked too.
    db::Recordset d = Globals::cnWork.query(
        QStringLiteral("SELECT TrnId, OrdNo, ActId FROM TrnTmp WHERE TmpId = ? ORDER BY TrnId"), {runId});
    for (; !d.eof(); d.next()) {
        QString row = d.value(1).toString() + QLatin1Char('|');
        QStringList lines;
        // Lines are fetched by TrnId alone and not by run. A line that shares the key but carries
        // another TmpId therefore shows up as "wrong-run" instead of being passed over.
        db::Recordset l = Globals::cnWork.query(
            QStringLiteral(
                "SELECT PrdId, Qty, Rate, TmpId FROM TrnDetTmp WHERE TrnId = ? ORDER BY TrnDetTmpId"),
            {d.value(0)});
        for (; !l.eof(); l.next()) {
            if (l.value(3).toLongLong() != runId) lines << QStringLiteral("wrong-run");
            // arg() writes a double with six significant digits: 68.5 stays "68.5" and 1200 stays
            // "1200", but larger figures get rounded. figuresAddExactly reads the Qty column
            // itself for that reason.
            lines << QStringLiteral("%1=%2@%3")
                         .arg(l.value(0).toLongLong())
                         .arg(l.value(1).toDouble())
                         .arg(l.value(2).toDouble());
        }
        // A header without lines joins to an empty text, which leaves "BR/1|". Tests rely on that
        // to tell a document without lines from a document not written at all.
        out << row + lines.join(QLatin1Char(' '));
    }
    return out;
}

// Adds the headers and the lines of a run, so that a line left behind after its header was deleted
// still counts. One document with two lines gives 3, and a cleared run gives 0.
qint64 rowsOfRun(qint64 runId) {
    return Globals::cnWork.scalar(QStringLiteral("SELECT COUNT(*) FROM TrnTmp WHERE TmpId = ?"), {runId})
               .toLongLong() +
           Globals::cnWork.scalar(QStringLiteral("SELECT COUNT(*) FROM TrnDetTmp WHERE TmpId = ?"), {runId})
               .toLongLong();
}

// Setting the text from code does not take the focus out of the box, so the check that looks up
// the step id is called by hand. QVERIFY returns from this helper alone: on a failure the test is
// marked failed, but the caller runs on.
void chooseLink(QComboBox* combo, const QString& name) {
    combo->setEditText(name);
    QVERIFY(ui::Validation::of(combo->window())->validate(combo));
}

} // namespace

// Tests of two layers. The first ones call PendRun directly and read the rows it leaves in TrnTmp
// and TrnDetTmp; the later ones drive the report windows and read the PDF, the prompts, the tags
// and the focus. Qt Test runs the private slots in the order declared here and feeds a slot from
// its _data twin. Tests that touch tables make their own Folder first, because many change the
// data while others count on the sample figures.
class TestPend : public QObject {
    Q_OBJECT
private slots:
    void fillFigures_data();
    void fillFigures();
    void runIdsAndClearing();
    void marksAndProduct();
    void singleDocumentMode();
    void earlierYearOffers();
    void takenAboveOffered();
    void figuresAddExactly_data();
    void figuresAddExactly();
    void documentFills();
    void findBaseDocByNumber_data();
    void findBaseDocByNumber();
    void headings();
    void runChecks_data();
    void runChecks();
    void executedRunChecks_data();
    void executedRunChecks();
    void pendingPdf();
    void executedPdfAndClose();
    void documentWindows();
    void employeePartyAccepted();
    void tabWrapRunsTheLookUp_data();
    void tabWrapRunsTheLookUp();
    void linkWindowsByKeyboard_data();
    void linkWindowsByKeyboard();
};

// The figure travels as an int and is cast back to LinkFigure in the test, so the enum need not be
// registered as a meta type for QFETCH.
void TestPend::fillFigures_data() {
    QTest::addColumn<int>("figure");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("takenOn"); // PO/1's date when not null
    QTest::addColumn<QStringList>("rows");
    const int pend = int(LinkFigure::Pending), exec = int(LinkFigure::Executed);
    // A default QDate is null, and the test then leaves the date of PO/1 as stored. reqDate is the
    // date of BR/1 itself, so a range that starts there still holds the requisition.
    const QDate asStored, reqDate(2026, 4, 6);
    // EN8 32 mm fully taken: no line; EN8 50 mm 750 - 500; MS plate untouched.
    const QStringList pendingAfter{QStringLiteral("BR/1|2=250@69 4=1200@58")};
    // The executed report shows what was taken, at the offered rates. MS plate has no take and so
    // gets no line.
    const QStringList executed{QStringLiteral("BR/1|1=500@68.5 2=500@69")};
    QTest::newRow("pending, whole year") << pend << kYearFrom << kYearTo << asStored << pendingAfter;
    // PO/1 is dated after the To date: nothing taken yet.
    QTest::newRow("pending before the order")
        << pend << kYearFrom << QDate(2026, 4, 9) << asStored
        << QStringList{QStringLiteral("BR/1|1=500@68.5 2=750@69 4=1200@58")};
    QTest::newRow("executed, whole year") << exec << kYearFrom << kYearTo << asStored << executed;
    // Nothing taken within the range: the document row stays, without lines.
    QTest::newRow("executed before the order")
        << exec << kYearFrom << QDate(2026, 4, 9) << asStored << QStringList{QStringLiteral("BR/1|")};
    QTest::newRow("range before the requisition")
        << pend << kYearFrom << QDate(2026, 4, 5) << asStored << QStringList{};
    // Both ends of the range are in it: a take dated on either counts.
    QTest::newRow("pending, taken on the From date") << pend << reqDate << kYearTo << reqDate << pendingAfter;
    // The take is moved to 6 April, the first day of the range. Were the From date left out of the
    // range, the row would come out as "BR/1|" without lines.
    QTest::newRow("executed, taken on the From date") << exec << reqDate << kYearTo << reqDate << executed;
    QTest::newRow("pending, taken on the To date")
        << pend << kYearFrom << QDate(2026, 4, 10) << asStored << pendingAfter;
}

void TestPend::fillFigures() {
    QFETCH(int, figure);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, takenOn);
    QFETCH(QStringList, rows);
    Folder f;
    // The document date of a take stands in LnkTrn1 while the step stands in LnkTrn2, hence the
    // subquery. All takes of step 1 get the new date.
    if (takenOn.isValid())
        Globals::cnYear.execute(QStringLiteral("UPDATE LnkTrn1 SET DocDate = ? WHERE LnkTrn1Id IN "
                                               "(SELECT LnkTrn1Id FROM LnkTrn2 WHERE AgQDefId = ?)"),
                                {takenOn, kReqToPO});
    // One PendRun stands for one window: it remembers the id of its last run, which the check of
    // lastRunId() below compares with the id returned by the fill.
    PendRun run;
    const FillResult r =
        run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO, from, to), LinkFigure(figure));
    QCOMPARE(runRows(r.runId), rows);
    QCOMPARE(run.lastRunId(), r.runId);
    // A range before the requisition writes no header, so there is no row to read party and date
    // from. In the other cases the header carries account 31 and the date of the requisition as
    // ISO text, whatever date the take has.
    if (!rows.isEmpty()) {
        QCOMPARE(Globals::cnWork.scalar(QStringLiteral("SELECT ActId FROM TrnTmp WHERE TmpId = ?"), {r.runId})
                     .toInt(),
                 31);
        QCOMPARE(
            Globals::cnWork.scalar(QStringLiteral("SELECT DocDate FROM TrnTmp WHERE TmpId = ?"), {r.runId})
                .toString(),
            QStringLiteral("2026-04-06"));
    }
}

// Several windows share the two work tables and are told apart by TmpId. A new run takes the
// highest id present plus one, and a window may delete its own rows but must leave those of others
// alone.
void TestPend::runIdsAndClearing() {
    Folder f;
    // Another window's run: left alone, and new ids lie above it.
    Globals::cnWork.execute(QStringLiteral("INSERT INTO TrnTmp (TmpId, TrnId, OrdNo) VALUES (7, 40, 'X')"));
    // With the header above this gives run 7, header key 40 and line key 90. The next ones must
    // therefore be 8, 41 and 91.
    Globals::cnWork.execute(QStringLiteral(
        "INSERT INTO TrnDetTmp (TrnDetTmpId, TrnId, TmpId, PrdId, Qty) VALUES (90, 40, 7, 1, 1)"));
    // Two objects play two open windows. Each has its own last run, so a later fill of a must not
    // disturb the rows of b.
    PendRun a, b;
    const FillResult first = a.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Pending);
    QCOMPARE(first.runId, 8);
    // Keys continue after the highest stored ones.
    QCOMPARE(Globals::cnWork.scalar(QStringLiteral("SELECT MIN(TrnId) FROM TrnTmp WHERE TmpId = 8")).toInt(),
             41);
    QCOMPARE(Globals::cnWork.scalar(QStringLiteral("SELECT MIN(TrnDetTmpId) FROM TrnDetTmp WHERE TmpId = 8"))
                 .toInt(),
             91);
    const FillResult other = b.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Executed);
    QCOMPARE(other.runId, 9);
    // A second run of the first window deletes its own first run before drawing.
    const FillResult second = a.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Pending);
    // Run 8 is deleted by now, yet the id is 10 and not 8, because run 9 of the other window is
    // still the highest in the table.
    QCOMPARE(second.runId, 10);
    QCOMPARE(rowsOfRun(8), 0);
    // The foreign run still has its one header and one line.
    QCOMPARE(rowsOfRun(7), 2);
    QCOMPARE(runRows(9), QStringList{QStringLiteral("BR/1|1=500@68.5 2=500@69")});
    // Clearing removes the rows and sets the remembered id back to 0, so the object no longer
    // points at a run.
    a.clear(Globals::cnWork);
    QCOMPARE(rowsOfRun(10), 0);
    QCOMPARE(a.lastRunId(), 0);
    // Run 9 belongs to b and survives the clearing of a: one header and two lines make 3.
    QCOMPARE(rowsOfRun(9), 3);
}

// The marks filter whole documents by the header in SPOrd, while the product filters lines. Marks
// are compared without regard to case and outer blanks; an empty mark or product 0 means no
// filter.
void TestPend::marksAndProduct() {
    Folder f;
    Globals::cnYear.execute(
        QStringLiteral("UPDATE SPOrd SET IdMark1 = 'JW1', IdMark2 = 'RED' WHERE SPOrdId = 1"));
    // Fields in the order of the initialisers below: job work mark, colour mark, product id,
    // expected rows as runRows() writes them.
    struct Case {
        QString jw, colour;
        qint64 product;
        QStringList rows;
    };
    // With BR/1 marked JW1 and RED, " jw1 " matches and leaves both pending lines, and adding
    // product 4 keeps just the plate. JW2 or BLUE drops the document together with its header.
    // Product 1 keeps the header, since the document itself passes, but 500 - 500 leaves no line.
    const QList<Case> cases{
        {QStringLiteral(" jw1 "), {}, 0, {QStringLiteral("BR/1|2=250@69 4=1200@58")}},
        {QStringLiteral("jw1"), QStringLiteral("red"), 4, {QStringLiteral("BR/1|4=1200@58")}},
        {QStringLiteral("JW2"), {}, 0, {}},
        {{}, QStringLiteral("BLUE"), 0, {}},
        {{}, {}, 1, {QStringLiteral("BR/1|")}}, // fully taken product: the document row only
    };
    PendRun run;
    for (const Case& c : cases) {
        LinkSelection s = range(kReqToPO);
        s.jobWork = c.jw;
        s.colour = c.colour;
        s.productId = c.product;
        const FillResult r = run.fill(Globals::cnWork, Globals::cnYear, s, LinkFigure::Pending);
        // QVERIFY2 and not QCOMPARE, so that a failure names the marks of the case and the rows
        // really found; the cases run in one loop and have no row names of their own.
        QVERIFY2(runRows(r.runId) == c.rows,
                 qPrintable(c.jw + QLatin1Char('/') + c.colour + QLatin1Char(' ') +
                            runRows(r.runId).join(QLatin1Char(';'))));
    }
    // Without a filter the marks still reach the header row, in the spelling stored on the order
    // and not as somebody typed them.
    const FillResult r = run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Pending);
    db::Recordset rs = Globals::cnWork.query(
        QStringLiteral("SELECT IdMark1, IdMark2 FROM TrnTmp WHERE TmpId = ?"), {r.runId});
    QCOMPARE(rs.value(0).toString(), QStringLiteral("JW1"));
    QCOMPARE(rs.value(1).toString(), QStringLiteral("RED"));
}

// In this mode the number alone picks the document. Party 31 is given on purpose although PO/2
// belongs to 32: a fill that still filtered by party would return nothing.
void TestPend::singleDocumentMode() {
    Folder f;
    PendRun run;
    LinkSelection s = range(kPOToInvoice, QDate(2026, 5, 1), QDate(2026, 5, 2)); // range and party not used
    s.single = true;
    // Typed with blanks and in lower case, as a user might leave it; the fill has to find PO/2 all
    // the same.
    s.docNo = QStringLiteral("  po/2 ");
    s.partyId = 31;
    FillResult r = run.fill(Globals::cnWork, Globals::cnYear, s, LinkFigure::Pending);
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("PO/2|9=200@145 10=100@410 11=20@2650")});
    QCOMPARE(
        Globals::cnWork.scalar(QStringLiteral("SELECT ActId FROM TrnTmp WHERE TmpId = ?"), {r.runId}).toInt(),
        32);
    // The number has to match as a whole. PO/21 starts with PO/2 but must not find it, so no offer
    // is counted and no header is written.
    s.docNo = QStringLiteral("PO/21");
    r = run.fill(Globals::cnWork, Globals::cnYear, s, LinkFigure::Pending);
    QCOMPARE(r.offers, 0);
    QCOMPARE(runRows(r.runId), QStringList{});
}

// An offer can stand in this year's file while the order it comes from belongs to an earlier year,
// here oldId 1 against the current 2. The pending fill has to read party and marks from the file
// of that earlier year; the executed fill leaves such offers out.
void TestPend::earlierYearOffers() {
    Folder f;
    // An offer of a requisition of 2025-26 carried in this year's file; its
    // header lives in the earlier year's file (or is missing there).
    Globals::cnYear.execute(
        QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewID, OldId, AgQDefId, LocId, DocType, TrnId, "
                       "DocId, DocPref, DocNo, DocDate, "
                       "ActId) VALUES (50, 1, 1, 1, 0, '2', 9999, 5, 'BR/', 77, '2026-04-02', 33)"));
    // One line of 40 at 3.5. Nothing is taken against it, so the pending figure stays 40.
    Globals::cnYear.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, "
                                           "Rate) VALUES (50, 50, 1, 13, 40, 3.5)"));
    PendRun run;
    // First fill, while no header 9999 exists in the earlier year. The document is still reported,
    // and ahead of BR/1: its offer is dated 2 April, the requisition 6 April.
    FillResult r = run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Pending);
    QCOMPARE(runRows(r.runId),
             (QStringList{QStringLiteral("BR/77|13=40@3.5"), QStringLiteral("BR/1|2=250@69 4=1200@58")}));
    // Header not found in its year: party empty.
    QVERIFY(
        Globals::cnWork
            .scalar(QStringLiteral("SELECT ActId FROM TrnTmp WHERE TmpId = ? AND OrdNo = 'BR/77'"), {r.runId})
            .isNull());
    // With its header in the earlier year's file: party and marks from there.
    docservices::YearFiles& years = docservices::YearFiles::forCompany(1, 2);
    // The tables of the earlier year are reached through a schema name, which is looked up by
    // oldId. It stays empty if the year is not among those known, and the insert below would then
    // name no schema.
    QString schema;
    for (const auto& y : years.years())
        if (y.oldId == 1) schema = y.schema;
    QVERIFY(!schema.isEmpty());
    // The header differs from the offer on purpose: account 35 against 33, and 20 March against 2
    // April. The document still falls in the range, so the offer's date decides there, while the
    // party has to come from the header.
    years.connection(0).execute(
        QStringLiteral("INSERT INTO %1.SPOrd (SPOrdId, DocPref, DocNo, NewID, OldId, DocId, "
                       "DocDate, ActId, CNTId, IdMark1, IdMark2) VALUES (9999, 'BR/', 77, 1, "
                       "1, 5, '2026-03-20', 35, 0, 'JW5', '')")
            .arg(schema));
    // BR/1 does not carry this mark and drops out. BR/77 stays, which shows that the mark was read
    // from the earlier year's header.
    LinkSelection marked = range(kReqToPO);
    marked.jobWork = QStringLiteral("jw5");
    r = run.fill(Globals::cnWork, Globals::cnYear, marked, LinkFigure::Pending);
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/77|13=40@3.5")});
    QCOMPARE(
        Globals::cnWork.scalar(QStringLiteral("SELECT ActId FROM TrnTmp WHERE TmpId = ?"), {r.runId}).toInt(),
        35);
    // The executed report keeps to the current year's documents.
    r = run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Executed);
    // The range is the same as before. An offer with no takes would at least show as "BR/77|", so
    // its absence means the offer was not considered at all.
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/1|1=500@68.5 2=500@69")});
}

// Two odd cases in one folder: more taken than offered, and one product offered on two lines of
// the same document.
void TestPend::takenAboveOffered() {
    Folder f;
    // PO/1 recorded 900 of EN8 50 mm against the 750 offered.
    Globals::cnYear.execute(QStringLiteral("UPDATE LnkTrn3 SET Qty = 900 WHERE PrdId = 2"));
    // One product on two offered lines: summed, the rate of the lower line.
    Globals::cnYear.execute(QStringLiteral(
        "INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate) VALUES (60, 1, 0, 4, 100, 57)"));
    PendRun run;
    FillResult r = run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Pending);
    // Product 2 gives 750 - 900 = -150 and product 1 gives 500 - 500 = 0; neither gets a line. The
    // plate gives 100 + 1200 = 1300, at 57 from the line with SrNo 0 and not at 58, although that
    // line was added last.
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/1|4=1300@57")});
    r = run.fill(Globals::cnWork, Globals::cnYear, range(kReqToPO), LinkFigure::Executed);
    // Product 2 has no line here either: an over-taken product appears in neither of the two
    // figures.
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/1|1=500@68.5")});
}

// The lines of EN8 32 mm (offered on BR/1, taken by PO/1) replaced by figures
// whose sums as doubles land a ten-thousandth off; `figure` is the quantity
// the run reports for it, empty when it reports none.
void TestPend::figuresAddExactly_data() {
    // Several figures in one cell are split at blanks, one row of the table for each. They are
    // kept as text so that the decimals reach Currency as written.
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("figure");
    const int pend = int(LinkFigure::Pending), exec = int(LinkFigure::Executed);
    // Offered 115100593504.931 + 357396690236.218 = 472497283741.149; less the 472497283741.1
    // taken leaves 0.049.
    QTest::newRow("offered lines") << "115100593504.931 357396690236.218"
                                   << "472497283741.1" << pend << "0.049";
    // The takes add up to 472497283741.149 against .1491 offered. The 0.0001 left is the smallest
    // step the figures here use and must not vanish in the sum.
    QTest::newRow("taken lines, a unit left") << "472497283741.1491"
                                              << "115100593504.931 357396690236.218" << pend << "0.0001";
    // The same takes against an offer of exactly their sum. Were the sum to land above the offer,
    // the product would count as over-taken and lose its line.
    QTest::newRow("taken lines, all of it executed")
        << "472497283741.149"
        << "115100593504.931 357396690236.218" << exec << "472497283741.149";
    // As doubles 0.1 + 0.2 is slightly more than 0.3. Added exactly nothing is left, so no line is
    // expected.
    QTest::newRow("0.1 and 0.2 of 0.3") << "0.3"
                                        << "0.1 0.2" << pend << "";
}

// Rewrites the offered and the taken lines of one product and compares the single quantity that
// the run stores for it.
void TestPend::figuresAddExactly() {
    QFETCH(QString, offered);
    QFETCH(QString, taken);
    QFETCH(int, kind);
    QFETCH(QString, figure);
    Folder f;
    constexpr int kPrd = 1;
    // The product's one row in the table takes the first figure; copies of it the others.
    auto replace = [](const QString& table, const QString& others, const QString& figures) {
        // The key column is named after its table, for example LnkNew2Id in LnkNew2, so one helper
        // serves both tables.
        const QString key = table + QStringLiteral("Id");
        const QStringList q = figures.split(QLatin1Char(' '));
        // The lowest key is the row to change. min() over no rows gives null, which reads as 0
        // here, and the check below then stops the helper; like any QVERIFY in a lambda it does
        // not end the test itself.
        const qint64 row =
            Globals::cnYear
                .scalar(QStringLiteral("SELECT min(%1) FROM %2 WHERE PrdId = ?").arg(key, table), {kPrd})
                .toLongLong();
        QVERIFY(row > 0);
        for (int i = 0; i < q.size(); ++i) {
            // The figure is stored as a double, so the exactness has to come from the adding and
            // not from the stored value. Currency::fromString is dereferenced unchecked: the data
            // rows must hold readable numbers.
            const double qty = Currency::fromString(q[i])->toDouble();
            if (i == 0) {
                Globals::cnYear.execute(QStringLiteral("UPDATE %1 SET Qty = ? WHERE %2 = ?").arg(table, key),
                                        {qty, row});
                continue;
            }
            // Copies the first row under the next free key with a new quantity. The columns in
            // others, such as SrNo and Rate, are taken over unchanged, so the copies belong to the
            // same document as the original.
            Globals::cnYear.execute(
                QStringLiteral("INSERT INTO %1 (%2, %3, PrdId, Qty) SELECT (SELECT max(%2) + 1 FROM %1), %3, "
                               "PrdId, ? FROM %1 WHERE %2 = ?")
                    .arg(table, key, others),
                {qty, row});
        }
    };
    // The column lists name what ties a line to its document: LnkNew1Id for offers, LnkTrn2Id and
    // LnkTrn1Id for takes. Without them a copy would hang on no document.
    replace(QStringLiteral("LnkNew2"), QStringLiteral("LnkNew1Id, SrNo, Rate"), offered);
    replace(QStringLiteral("LnkTrn3"), QStringLiteral("LnkTrn2Id, LnkTrn1Id, SrNo, Rate"), taken);

    PendRun run;
    LinkSelection sel = range(kReqToPO);
    // Keeps the other products out, so that the run holds at most the one line under test.
    sel.productId = kPrd;
    const FillResult r = run.fill(Globals::cnWork, Globals::cnYear, sel, LinkFigure(kind));
    db::Recordset rs = Globals::cnWork.query(
        QStringLiteral("SELECT Qty FROM TrnDetTmp WHERE TmpId = ? AND PrdId = ?"), {r.runId, kPrd});
    // An empty figure stands for no line at all, which is not the same as a line with quantity 0.
    if (figure.isEmpty()) {
        QVERIFY(rs.eof());
        return;
    }
    QVERIFY(!rs.eof());
    // Compared as Currency, since a comparison of doubles or of rounded text could hide a
    // difference in the fourth decimal.
    QCOMPARE(db::readMoney(rs, 0), *Currency::fromString(figure));
}

// The fill for one document named by its id. Party and job work mark are not filters here but go
// into the header row as given: with party 44 the lines of BR/1 are still drawn, though the
// requisition belongs to 31.
void TestPend::documentFills() {
    Folder f;
    PendRun run;
    DocSelection d;
    d.agQDefId = kReqToPO;
    // The leading blank is intended; the family has to be found with or without it.
    d.family = QStringLiteral(" 2");
    d.trnId = 1;
    d.party = 31;
    d.jobWork = QStringLiteral("JW9");
    FillResult r = run.fillDocument(Globals::cnWork, Globals::cnYear, d, LinkFigure::Pending);
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/1|2=250@69 4=1200@58")});
    db::Recordset rs = Globals::cnWork.query(
        QStringLiteral("SELECT ActId, CustId, IdMark1, IdMark2 FROM TrnTmp WHERE TmpId = ?"), {r.runId});
    // Account 31 is written to both ActId and CustId. Further down account 44 reaches ActId alone
    // and CustId stays null.
    QCOMPARE(rs.value(0).toInt(), 31);
    QCOMPARE(rs.value(1).toInt(), 31);
    QCOMPARE(rs.value(2).toString(), QStringLiteral("JW9"));
    QCOMPARE(rs.value(3).toString(), QString());
    // Kept to check below that the second fill removed the rows of the first.
    const qint64 first = r.runId;
    d.party = 44;
    r = run.fillDocument(Globals::cnWork, Globals::cnYear, d, LinkFigure::Executed);
    // The second run may get the same id again, because the first is deleted and nothing higher
    // may remain in the table. The old id then holds the new rows, so -1, which no run uses, is
    // counted instead and gives 0.
    QCOMPARE(rowsOfRun(first == r.runId ? -1 : first), 0);
    QCOMPARE(runRows(r.runId), QStringList{QStringLiteral("BR/1|1=500@68.5 2=500@69")});
    rs = Globals::cnWork.query(QStringLiteral("SELECT ActId, CustId FROM TrnTmp WHERE TmpId = ?"), {r.runId});
    QCOMPARE(rs.value(0).toInt(), 44);
    QVERIFY(rs.value(1).isNull());
    // A document never offered to the step: nothing written.
    d.agQDefId = kPOToInvoice;
    // BR/1 is a requisition and has no offer to the step from order to invoice. The fill returns
    // an id all the same, but no row stands under it.
    r = run.fillDocument(Globals::cnWork, Globals::cnYear, d, LinkFigure::Pending);
    QCOMPARE(r.documents, 0);
    QCOMPARE(rowsOfRun(r.runId), 0);
}

// docId is the kind of document within the family: 5 finds the requisition and 2 the purchase
// orders. The expected id is the key of the order, and 0 means not found. The right number under a
// wrong kind or family must give 0, and so must an empty number.
void TestPend::findBaseDocByNumber_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("docId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("id");
    QTest::newRow("exact") << "2" << 5 << "BR/1" << qint64(1);
    QTest::newRow("lower case, blanks") << "2" << 5 << "  br/1 " << qint64(1);
    QTest::newRow("other kind") << "2" << 2 << "BR/1" << qint64(0);
    QTest::newRow("purchase order") << "2" << 2 << "po/2" << qint64(3);
    QTest::newRow("schedule family") << "3" << 2 << "PO/2" << qint64(0);
    QTest::newRow("empty") << "2" << 5 << "" << qint64(0);
}

void TestPend::findBaseDocByNumber() {
    QFETCH(QString, family);
    QFETCH(int, docId);
    QFETCH(QString, typed);
    QFETCH(qint64, id);
    Folder f;
    // The arguments after the connection are newId and oldId, so 1 and 2 name the current year.
    QCOMPARE(findBaseDoc(Globals::cnYear, 1, 2, family, docId, typed).id, id);
    // Another financial year holds nothing of these.
    QCOMPARE(findBaseDoc(Globals::cnYear, 1, 1, family, docId, typed).id, 0);
}

// These functions only build text and need no folder. The result is a whole formula assignment
// with quotes; the blank after the first quote and the run of blanks before "From Date" belong to
// it, and pendingPdf compares the same text on the report.
void TestPend::headings() {
    QCOMPARE(
        linkHeading(LinkFigure::Pending, QStringLiteral("Buying Requisition"), QDate(2026, 4, 1),
                    QDate(2026, 12, 14)),
        QStringLiteral("RptHdng=' Pending Buying Requisition Report         From Date 01-04-2026 To Date "
                       "14-12-2026'"));
    QCOMPARE(linkDocHeading(LinkFigure::Executed, QStringLiteral("Purchase Order")),
             QStringLiteral("RptHdng=' Executed Purchase Order Report of Document'"));
    // The run id is asked of both tables, and header and line are joined by TrnId. A header
    // without lines finds no partner in TrnDetTmp, which fits the executed report that prints
    // nothing for "BR/1|".
    QCOMPARE(linkSelectionFormula(12),
             QStringLiteral(
                 "{TrnTmp.TmpId} = 12 and {TrnDetTmp.TmpId} = 12 And {TrnTmp.TrnId} = {TrnDetTmp.TrnId}"));
}

// setup names the one thing to do in the window before the check. An empty message means that the
// check must pass, and an empty focus that the focus is not looked at. Titles are compared letter
// for letter, so a change of wording in the window needs the same change here.
void TestPend::runChecks_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::newRow("single without number")
        << "single"
        << "You have selected single document report and you had not given the document number.Please "
           "enter the document number."
        << "Validation message"
        << "TxtDocNo";
    QTest::newRow("from after to") << "dates"
                                   << "From Date Should not be Greater than To Date"
                                   << "Vlidation Messgae"
                                   << "";
    QTest::newRow("party not chosen") << "party"
                                      << "Select Party / Account Name."
                                      << "Validation Message"
                                      << "TxtParty";
    QTest::newRow("product not chosen") << "product"
                                        << "Select Product Name."
                                        << "Validation Message"
                                        << "txtPrdCode";
    // The pending window accepts dates beyond the year, where the executed window refuses them;
    // see executedRunChecks.
    QTest::newRow("dates outside the year pass") << "outside"
                                                 << ""
                                                 << ""
                                                 << "";
}

// Puts the window into one state, runs ChkBeforeRun() alone without any filling, and checks
// result, message, title and focus.
void TestPend::runChecks() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    Folder f;
    RptPendLink w;
    w.show();
    // The focus check at the end needs a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window starts on the link step, whose check runs when the focus leaves it.
    chooseLink(w.CboLink, QStringLiteral("Requisition to Purchase Order"));
    if (setup == QLatin1String("single")) w.chkSingle->click();
    // One day after the To date is the smallest wrong range, whatever dates the window opened
    // with.
    if (setup == QLatin1String("dates")) w.DTPFrDt->setDate(w.DTPToDt->date().addDays(1));
    // Choosing a selected party or product without entering one is what the check has to refuse;
    // the boxes are left empty on purpose.
    if (setup == QLatin1String("party")) w.OptSelect->click();
    if (setup == QLatin1String("product")) w.OptSelPrd->click();
    if (setup == QLatin1String("outside")) {
        w.DTPFrDt->setDate(QDate(2020, 1, 1));
        w.DTPToDt->setDate(QDate(2030, 1, 1));
    }
    // Made after the state is set up, so what it records comes from the check itself.
    Prompts prompts;
    if (!message.isEmpty()) prompts.expect(message);
    QCOMPARE(w.ChkBeforeRun(), message.isEmpty());
    QVERIFY(prompts.unexpected().isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(prompts.shown().last().title, title);
        if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
}

// The executed window wants both dates within the year. With To on 1 March the focus goes to the
// From picker, although From itself lies in the year; with To on 1 April of the next year it goes
// to the To picker. A range of a single day is allowed.
void TestPend::executedRunChecks_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("from before the year")
        << QDate(2026, 3, 31) << QDate(2026, 5, 1) << "Out of financial year."
        << "DTPFrDt";
    QTest::newRow("to after the year") << QDate(2026, 4, 1) << QDate(2027, 4, 1) << "Out of financial year."
                                       << "DTPToDt";
    QTest::newRow("to before the year") << QDate(2026, 4, 1) << QDate(2026, 3, 1) << "Out of financial year."
                                        << "DTPFrDt";
    QTest::newRow("one day") << QDate(2026, 4, 10) << QDate(2026, 4, 10) << ""
                             << "";
}

void TestPend::executedRunChecks() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Folder f;
    RptNonPendLink w;
    // This window has no single-document mode and leaves both pointers null, so code shared with
    // the pending window must test them before use.
    QVERIFY(!w.chkSingle && !w.TxtDocNo);
    QCOMPARE(w.lblPend->text(), QStringLiteral("Executed"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    chooseLink(w.CboLink, QStringLiteral("Requisition to Purchase Order"));
    w.DTPFrDt->setDate(from);
    w.DTPToDt->setDate(to);
    Prompts prompts;
    if (!message.isEmpty()) prompts.expect(message);
    QCOMPARE(w.ChkBeforeRun(), message.isEmpty());
    QVERIFY(prompts.unexpected().isEmpty());
    if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

// Takes one window through its states in turn: full range, single document, nothing found, no file
// name, close. Later parts build on the controls as the earlier ones left them.
void TestPend::pendingPdf() {
    Folder f;
    RptPendLink w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The step name is found despite the leading blank and the lower case.
    chooseLink(w.CboLink, QStringLiteral(" requisition to purchase order"));
    // A picture of the window is kept only when REPORTS_PDF_DIR is set; the test does not depend
    // on it.
    if (const QString keep = qEnvironmentVariable("REPORTS_PDF_DIR"); !keep.isEmpty())
        w.grab().save(QDir(keep).filePath(QStringLiteral("RptPendLink.png")));
    QCOMPARE(ui::tag(w.CboLink), QStringLiteral("1"));
    QCOMPARE(w.lblBaseMdl->text(), QStringLiteral("Buying Requisition"));
    // Only To is set. From stays as the window opened it, and the heading below expects 01-04-2026
    // for it.
    w.DTPToDt->setDate(kYearTo);
    w.optFile->setChecked(true);
    const QString pdf = f.out(QStringLiteral("pending.pdf"));
    w.txtFileName->setText(pdf);
    Prompts prompts;
    w.cmdOk->click();
    // The text of the last prompt becomes the failure message, which tells why the run stopped.
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    QVERIFY(w.lastRunId() > 0);
    QCOMPARE(w.Cr.formulas(7), QStringLiteral("RptHdng=' Pending Buying Requisition Report         From Date "
                                              "01-04-2026 To Date 31-03-2027'"));
    // Only the first 11 characters are compared, the name with its opening quote; the number after
    // them is left open.
    QCOMPARE(w.Cr.formulas(6).left(11), QStringLiteral("CompPhone='"));
    const QString text = pdfText(pdf, true);
    QVERIFY2(text.contains(QStringLiteral("Pending Buying Requisition Report")), qPrintable(text));
    QVERIFY(!lineWith(text, {QStringLiteral("BR/1"), QStringLiteral("06-04-2026"),
                             QStringLiteral("DECCAN STEEL TRADERS")})
                 .isEmpty());
    QVERIFY(text.contains(QStringLiteral("EN8 BRIGHT BAR 50 MM DIA")));
    QVERIFY(!lineWith(text, {QStringLiteral("RM-EN8-50"), QStringLiteral("250.000"), QStringLiteral("69.00")})
                 .isEmpty());
    QVERIFY(
        !lineWith(text, {QStringLiteral("RM-MSPL-10"), QStringLiteral("1200.000"), QStringLiteral("58.00")})
             .isEmpty());
    // 500 offered less 500 taken leaves nothing, so EN8 32 mm must not print.
    QVERIFY(!text.contains(QStringLiteral("RM-EN8-32")));
    // 250 of EN8 50 mm and 1200 of plate make 1450.
    QVERIFY(!lineWith(text, {QStringLiteral("Document total"), QStringLiteral("1450.000")}).isEmpty());

    // Single-document mode: the pickers take the year's bounds.
    w.chkSingle->click();
    QVERIFY(!w.DTPFrDt->isEnabled() && w.TxtDocNo->isEnabled());
    w.TxtDocNo->setText(QStringLiteral("br/1"));
    // A date is put into the picker although it is disabled, to show that the run puts the bounds
    // of the year back instead of using 1 June.
    w.DTPFrDt->setDate(QDate(2026, 6, 1));
    w.cmdOk->click();
    QCOMPARE(w.DTPFrDt->date(), kYearFrom);
    QCOMPARE(w.DTPToDt->date(), kYearTo);
    QVERIFY(pdfText(pdf).contains(QStringLiteral("1200.000")));
    // Leaving the mode empties and locks the number box and frees the date pickers, so an old
    // number cannot take part in the next run.
    w.chkSingle->click();
    QVERIFY(w.TxtDocNo->text().isEmpty() && !w.TxtDocNo->isEnabled() && w.DTPFrDt->isEnabled());

    // No base document: the message, and no empty report after it.
    w.DTPFrDt->setDate(QDate(2026, 4, 1));
    // The range ends on 2 April, before the requisition of 6 April.
    w.DTPToDt->setDate(QDate(2026, 4, 2));
    // The file of the run before must go first, otherwise the check that no report was written
    // would find the old one.
    QVERIFY(QFile::remove(pdf));
    prompts.expect(QStringLiteral("Nothing is pending."));
    w.cmdOk->click();
    QVERIFY(prompts.allConsumed());
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Noting is pending"));
    QVERIFY(!QFile::exists(pdf));

    // File chosen without a name: stops after the filling; the rows stay until the close.
    w.DTPToDt->setDate(kYearTo);
    w.txtFileName->clear();
    prompts.expect(QStringLiteral("Please enter correct file name."));
    w.cmdOk->click();
    QVERIFY(prompts.allConsumed());
    // The file name is checked after the fill, so this run has an id and rows even though no
    // report came out. Closing the window has to remove them.
    const qint64 run = w.lastRunId();
    QVERIFY(rowsOfRun(run) > 0);
    w.close();
    QCOMPARE(rowsOfRun(run), 0);
}

void TestPend::executedPdfAndClose() {
    Folder f;
    // On the heap, so that the test can delete the window itself and then look at what is left in
    // the work tables.
    auto* w = new RptNonPendLink;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    chooseLink(w->CboLink, QStringLiteral("Requisition to Purchase Order"));
    w->DTPToDt->setDate(QDate(2026, 12, 1));
    // A party by code, then its name cleared: no party.
    w->OptSelect->click();
    // The look-up by code ignores the blank and the case, writes the name into CboParty and keeps
    // the account id as tag of the code box.
    w->TxtParty->setText(QStringLiteral(" dst01"));
    QVERIFY(ui::Validation::of(w)->validate(w->TxtParty));
    QCOMPARE(w->CboParty->currentText(), QStringLiteral("DECCAN STEEL TRADERS"));
    QCOMPARE(ui::tag(w->TxtParty), QStringLiteral("31"));
    w->optFile->setChecked(true);
    const QString pdf = f.out(QStringLiteral("executed.pdf"));
    w->txtFileName->setText(pdf);
    Prompts prompts;
    w->cmdOk->click();
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.lastText()));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Executed Buying Requisition Report")), qPrintable(text));
    QVERIFY(!lineWith(text, {QStringLiteral("RM-EN8-32"), QStringLiteral("500.000"), QStringLiteral("68.50")})
                 .isEmpty());
    QVERIFY(!lineWith(text, {QStringLiteral("RM-EN8-50"), QStringLiteral("500.000"), QStringLiteral("69.00")})
                 .isEmpty());
    // The plate was offered but not taken, so it has no place among the executed figures.
    QVERIFY(!text.contains(QStringLiteral("RM-MSPL-10")));
    // Another party: nothing.
    w->TxtParty->setText(QStringLiteral("GBH01"));
    QVERIFY(ui::Validation::of(w)->validate(w->TxtParty));
    w->cmdOk->click();
    // The file still held BR/1 from the run before, so this also shows that the report was written
    // anew. With nothing executed, this window writes the report all the same.
    QVERIFY(!pdfText(pdf).contains(QStringLiteral("BR/1")));
    // A range before the order: the document row is written without lines and does not print.
    w->TxtParty->setText(QStringLiteral("DST01"));
    QVERIFY(ui::Validation::of(w)->validate(w->TxtParty));
    // One day before PO/1 of 10 April.
    w->DTPToDt->setDate(QDate(2026, 4, 9));
    w->cmdOk->click();
    QVERIFY(!pdfText(pdf).contains(QStringLiteral("BR/1")));
    const qint64 run = w->lastRunId();
    QCOMPARE(runRows(run), QStringList{QStringLiteral("BR/1|")});
    w->CmdClose->click();
    delete w;
    QCOMPARE(rowsOfRun(run), 0);
    // Every run of this window is gone, not just the last one: each fill deletes the one before
    // it.
    QCOMPARE(Globals::cnWork.scalar(QStringLiteral("SELECT COUNT(*) FROM TrnTmp")).toInt(), 0);
}

// Runs the pending and the executed window for one document through the same steps. The executed
// class is derived from the pending one, so one pointer type holds either; they differ in the
// check of an empty number and in the lines printed.
void TestPend::documentWindows() {
    Folder f;
    struct Case {
        bool pending;
        QString typed;
        QStringList lines;
        QStringList absent;
    };
    const QList<Case> cases{
        {true,
         QStringLiteral(" br/1 "),
         {QStringLiteral("250.000"), QStringLiteral("1200.000")},
         {QStringLiteral("RM-EN8-32")}},
        {false,
         QStringLiteral("BR/1"),
         {QStringLiteral("RM-EN8-32"), QStringLiteral("RM-EN8-50")},
         {QStringLiteral("RM-MSPL-10")}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RptPendLinkDoc> w(c.pending ? new RptPendLinkDoc : new RptNonPendLinkDoc);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        chooseLink(w->CboLink, QStringLiteral("Requisition to Purchase Order"));
        Prompts prompts;
        // Empty number: the pending window says nothing, the executed one refuses it.
        if (!c.pending) prompts.expect(QStringLiteral("Document not found with this number."));
        // Called as if the focus left the empty box. ChkBeforeRun() below refuses the empty number
        // in both windows, with a message of its own.
        QCOMPARE(ui::Validation::of(w.get())->validate(w->TxtDocNo), c.pending);
        prompts.expect(QStringLiteral("Enter document number."));
        QVERIFY(!w->ChkBeforeRun());
        prompts.expect(QStringLiteral("Document not found with this number."));
        w->TxtDocNo->setText(QStringLiteral("BR/2"));
        QVERIFY(!ui::Validation::of(w.get())->validate(w->TxtDocNo));
        QVERIFY(prompts.allConsumed());
        w->TxtDocNo->setText(c.typed);
        QVERIFY(ui::Validation::of(w.get())->validate(w->TxtDocNo));
        // The tag holds the key of the document found, 1 for BR/1; the refused BR/2 before it must
        // not stand in the way.
        QCOMPARE(ui::tag(w->TxtDocNo), QStringLiteral("1"));
        w->optFile->setChecked(true);
        const QString pdf =
            f.out(c.pending ? QStringLiteral("pendingdoc.pdf") : QStringLiteral("executeddoc.pdf"));
        w->txtFileName->setText(pdf);
        w->cmdOk->click();
        QVERIFY2(prompts.unexpected().isEmpty(), qPrintable(prompts.unexpected().join(QLatin1Char('\n'))));
        const QString text = pdfText(pdf, !c.pending);
        QVERIFY2(text.contains(c.pending ? QStringLiteral("Pending Buying Requisition Report of Document")
                                         : QStringLiteral("Executed Buying Requisition Report of Document")),
                 qPrintable(text));
        for (const QString& l : c.lines)
            QVERIFY2(text.contains(l), qPrintable(l));
        for (const QString& a : c.absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
        // Read before the close, since the rows last until then and the id is needed for the check
        // after it.
        const qint64 run = w->lastRunId();
        QVERIFY(rowsOfRun(run) > 0);
        w->close();
        QCOMPARE(rowsOfRun(run), 0);
    }
}

// What the party list offers, its look-ups take, by code and by name.
void TestPend::employeePartyAccepted() {
    Folder f;
    // The new account must be in place before the window is made, because the party list is
    // expected to offer it as soon as the window shows.
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActGrpMst (ActGrpId, NewId, ActGrpName, ActGrpType) "
                       "VALUES (40, 1, 'STAFF', 'EMPLY')"));
    Globals::cnMaster.execute(
        QStringLiteral("INSERT INTO ActMst (ActId, NewId, ActName, ActGrpId, ActUsrCode1) "
                       "VALUES (60, 1, 'ZZ STAFF', 40, 'ZS1')"));
    RptPendLink w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.CboParty->findText(QStringLiteral("ZZ STAFF")) >= 0);
    w.OptSelect->click();
    Prompts prompts;
    ui::Validation* v = ui::Validation::of(&w);
    // By code first: the look-up fills in the name and the id. Then the code is cleared and the
    // name typed, and the look-up has to fill in the same code and id from the other side.
    w.TxtParty->setText(QStringLiteral("zs1"));
    QVERIFY(v->validate(w.TxtParty));
    QCOMPARE(ui::tag(w.TxtParty), QStringLiteral("60"));
    QCOMPARE(w.CboParty->currentText(), QStringLiteral("ZZ STAFF"));
    w.TxtParty->clear();
    w.CboParty->setEditText(QStringLiteral(" zz staff"));
    QVERIFY(v->validate(w.CboParty));
    QCOMPARE(w.TxtParty->text(), QStringLiteral("ZS1"));
    QCOMPARE(ui::tag(w.TxtParty), QStringLiteral("60"));
    // An account of another group is refused, by code and by name.
    prompts.expect(QStringLiteral("There is no party with this code."));
    w.TxtParty->setText(QStringLiteral("SALES"));
    QVERIFY(!v->validate(w.TxtParty));
    // The tag held 60 from the look-up before. A refusal empties it, so a run cannot go on with
    // the old party behind a new text.
    QCOMPARE(ui::tag(w.TxtParty), QString());
    prompts.expect(QStringLiteral("There is no party with this name."));
    w.CboParty->setEditText(QStringLiteral("SALES ACCOUNT"));
    QVERIFY(!v->validate(w.CboParty));
    QVERIFY(w.TxtParty->text().isEmpty());
}

// A report window inside the main window: Tab out of its last field wraps
// out of the window and still runs the field's look-up, so the run takes
// what the field shows. A field left for another window is looked up again
// by Ok.
void TestPend::tabWrapRunsTheLookUp_data() {
    // Each row gives two valid values for the field. The test switches between them and can tell
    // from the id whether the look-up ran. The id may sit on another box than the one typed into:
    // for products the name is typed in cboProduct and the id is kept on txtPrdCode.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("link");   // chosen first; empty for none
    QTest::addColumn<QString>("select"); // option that opens the field; empty for none
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tagged"); // the box holding the id found
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstId");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondId");
    QTest::newRow("single-document pending report")
        << QStringLiteral("RptPendLinkDoc") << QStringLiteral("Purchase Order to Purchase Invoice")
        << QString() << QStringLiteral("TxtDocNo") << QStringLiteral("TxtDocNo") << QStringLiteral("PO/1")
        << QStringLiteral("2") << QStringLiteral("PO/2") << QStringLiteral("3");
    QTest::newRow("daily stock account")
        << QStringLiteral("RptDailyStock") << QString() << QString() << QStringLiteral("cboProduct")
        << QStringLiteral("txtPrdCode") << QStringLiteral("TAPER ROLLER BEARING 32210")
        << QStringLiteral("12") << QStringLiteral("HEX BOLT M12 X 50 GR 8.8") << QStringLiteral("13");
    QTest::newRow("pending report") << QStringLiteral("RptPendLink")
                                    << QStringLiteral("Requisition to Purchase Order")
                                    << QStringLiteral("OptSelPrd") << QStringLiteral("cboProduct")
                                    << QStringLiteral("txtPrdCode")
                                    << QStringLiteral("EN8 BRIGHT BAR 50 MM DIA") << QStringLiteral("2")
                                    << QStringLiteral("MS PLATE 10 MM IS 2062") << QStringLiteral("4");
}

// Three stages: a look-up called directly, one caused by Tab out of the field, and one caused by
// Ok after the focus went to another window. In the last two the text changes first and the old id
// has to stay until the event under test.
void TestPend::tabWrapRunsTheLookUp() {
    QFETCH(QString, window);
    QFETCH(QString, link);
    QFETCH(QString, select);
    QFETCH(QString, field);
    QFETCH(QString, tagged);
    QFETCH(QString, first);
    QFETCH(QString, firstId);
    QFETCH(QString, second);
    QFETCH(QString, secondId);
    Folder f;
    // The main window opens its children by registered name, so the registry is filled before
    // openWindow() is used. It is shared by the whole program and is emptied again at the end for
    // the tests that follow.
    WindowRegistry::clear();
    reports::registerWindows();
    auto main = std::make_unique<MDIPur>();
    main->show();
    main->activateWindow();
    // Keys and focus go to the active window, so waiting for it to be shown would not be enough.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    // A QPointer, as the main window holds the report window and may delete it; the pointer then
    // turns null instead of dangling.
    QPointer<QWidget> w = main->openWindow(window);
    QVERIFY(w && qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    if (!link.isEmpty()) {
        auto* links = w->findChild<QComboBox*>(QStringLiteral("CboLink"));
        links->setEditText(link);
        QVERIFY(ui::Validation::of(w)->validate(links));
    }
    if (!select.isEmpty()) w->findChild<QRadioButton*>(select)->click();
    auto* box = w->findChild<QWidget*>(field);
    auto* holder = w->findChild<QWidget*>(tagged);
    QVERIFY(box && holder);
    // Changes the text without any key or change of focus, so no look-up is started by it. The
    // cast in the else branch means that field has to name a combo box or a line edit.
    auto show = [box](const QString& text) {
        if (auto* c = qobject_cast<QComboBox*>(box))
            c->setEditText(text);
        else
            static_cast<QLineEdit*>(box)->setText(text);
    };
    Prompts prompts;
    show(first);
    QVERIFY(ui::Validation::of(w)->validate(box));
    QCOMPARE(ui::tag(holder), firstId);

    // The field is the last of its window: Tab leaves the window.
    box->setFocus(Qt::TabFocusReason);
    testsupport::settle();
    // Taking the focus may open the list of a combo box. An open popup would receive the Tab, so
    // it is closed first.
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    // In an editable combo box the focus may sit on the inner line edit, hence the second half of
    // the test.
    QVERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
    show(second);
    testsupport::press(Qt::Key_Tab);
    QVERIFY2(!box->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != box,
             "the field kept the focus");
    // The tag still held the first id when Tab was pressed, so the second one can only come from
    // the look-up on leaving.
    QCOMPARE(ui::tag(holder), secondId);

    // Typed, then another window comes forward: Ok looks the field up before the run.
    box->setFocus(Qt::TabFocusReason);
    testsupport::settle();
    if (QApplication::activePopupWidget()) testsupport::press(Qt::Key_Escape);
    show(first);
    QPointer<QWidget> other = main->openWindow(QStringLiteral("RptUnitMst"));
    QVERIFY(other);
    testsupport::settle();
    QVERIFY(!w->isAncestorOf(QApplication::focusWidget()));
    // The field shows the first value again, but the tag still has the second id: going to another
    // window did not run the look-up. This is the state that Ok has to put right.
    QCOMPARE(ui::tag(holder), secondId);
    auto* file = w->findChild<QRadioButton*>(QStringLiteral("optFile"));
    file->setChecked(true);
    w->findChild<QLineEdit*>(QStringLiteral("txtFileName"))->setText(f.out(QStringLiteral("wrap.pdf")));
    // What the run itself says does not matter here, so whatever prompt comes is answered with OK.
    prompts.answerAll(ui::mb::OK);
    // click() from code does not move the focus, so the look-up cannot come from the field being
    // left and must come from Ok itself.
    w->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    QCOMPARE(ui::tag(holder), firstId);
    // The main window goes before the registry is emptied, along with the windows it opened from
    // it.
    main.reset();
    WindowRegistry::clear();
}

// The four link report windows by keyboard: they start on the link step, the
// keys go down the window as it reads, a refused run shows no report, and an
// empty number box can be left back to the link step.
void TestPend::linkWindowsByKeyboard_data() {
    // The executed window has no chkSingle, so Tab goes on to TxtJW there. Its refusal is empty
    // because it also reports when nothing is found, and the test then ends before the last step.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("next");    // where Tab goes from the link step
    QTest::addColumn<QString>("refusal"); // Ok with a step and nothing found, or no number
    QTest::newRow("RptPendLink") << "RptPendLink"
                                 << "chkSingle"
                                 << "Nothing is pending.";
    QTest::newRow("RptNonPendLink") << "RptNonPendLink"
                                    << "TxtJW"
                                    << "";
    QTest::newRow("RptPendLinkDoc") << "RptPendLinkDoc"
                                    << "TxtDocNo"
                                    << "Enter document number.";
    QTest::newRow("RptNonPendLinkDoc") << "RptNonPendLinkDoc"
                                       << "TxtDocNo"
                                       << "Enter document number.";
}

void TestPend::linkWindowsByKeyboard() {
    QFETCH(QString, window);
    QFETCH(QString, next);
    QFETCH(QString, refusal);
    using testsupport::focusName;
    using testsupport::press;
    using testsupport::type;
    Folder f;
    // The shared base class is enough, since the test uses controls common to the four windows and
    // goes by object names otherwise.
    std::unique_ptr<LinkReportFrame> w;
    if (window == QLatin1String("RptPendLink")) w = std::make_unique<RptPendLink>();
    if (window == QLatin1String("RptNonPendLink")) w = std::make_unique<RptNonPendLink>();
    if (window == QLatin1String("RptPendLinkDoc")) w = std::make_unique<RptPendLinkDoc>();
    if (window == QLatin1String("RptNonPendLinkDoc")) w = std::make_unique<RptNonPendLinkDoc>();
    const QString pdf = f.out(QStringLiteral("keys.pdf"));
    // Output goes to a file, so whether a report was shown can be seen from whether the file
    // exists.
    w->optFile->setChecked(true);
    w->txtFileName->setText(pdf);
    Prompts prompts;
    QVERIFY(testsupport::showActive(w.get()));
    auto control = [] { return ui::activeControl()->objectName(); };
    QCOMPARE(control(), QStringLiteral("CboLink"));
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);

    // Ok with no step chosen: the link box says so, and nothing runs.
    prompts.expect(QStringLiteral("Select Link Name."));
    press(Qt::Key_O, Qt::AltModifier);
    // Waits for the prompt, as the answer to the key may come a little later through the event
    // loop.
    QTRY_VERIFY(prompts.allConsumed());
    QCOMPARE(control(), QStringLiteral("CboLink"));
    QVERIFY(!QFile::exists(pdf));

    // The step, then Tab to the next control of the window, and back in one Shift+Tab.
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    type(QStringLiteral("Requisition to Purchase Order"));
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    press(Qt::Key_Tab);
    QCOMPARE(control(), next);
    // Leaving the box by Tab ran the look-up of the typed step; its id is 1.
    QCOMPARE(ui::tag(w->CboLink), QStringLiteral("1"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(control(), QStringLiteral("CboLink"));
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    if (next == QLatin1String("TxtDocNo")) {
        // The empty number box is left back to the link step without a word.
        press(Qt::Key_Tab);
        QCOMPARE(control(), QStringLiteral("TxtDocNo"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(control(), QStringLiteral("CboLink"));
        // The one prompt so far is "Select Link Name." from the start, so leaving the empty number
        // box added none.
        QVERIFY(prompts.shown().size() == 1);
        if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    } else if (w->DTPFrDt) {
        // The document windows have no date pickers and leave DTPFrDt null. For the others the
        // range ends before the requisition of 6 April, so the pending window has nothing to show.
        w->DTPFrDt->setDate(QDate(2026, 4, 1));
        w->DTPToDt->setDate(QDate(2026, 4, 2));
    }
    if (refusal.isEmpty()) return;
    // A refused run says why and shows no report.
    prompts.expect(refusal);
    // The document windows refuse here because their number is still empty, the pending window
    // because its range holds no document.
    press(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QVERIFY(!QFile::exists(pdf));
}

// Supplies main() with an application object for the widgets. The moc file has to be included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestPend)
#include "tst_pend.moc"
