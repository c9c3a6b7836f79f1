// The link-step chooser and the pending-line picker, driven as a user does,
// with a small window standing in for an entry window.

#include "Fixture.h"
#include "LinkTestKit.h"
#include "Modal.h"
#include "Prompts.h"
#include "SampleCompany.h"
#include "TestMain.h"
#include "docservices/PendingLines.h"
#include "docservices/ReportList.h"
#include "docservices/StoreChecks.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/frmSearchLink.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

using namespace linktest;
using docservices::ReportList;
using docservicestest::column;
using testsupport::onNextModal;

namespace {

// Stands in for an entry window: keeps what the picker hands over.
class TargetWindow : public QWidget, public docservices::ILinkTarget {
public:
    void ShowGrid(const docservices::ArrSelPrd& lines) override {
        ++calls;
        all = lines.rows();
        picked = lines.picked();
        bLinked = !picked.isEmpty();
    }
    bool holdsLines() const override { return false; }
    int calls = 0;
    bool bLinked = false;
    QList<docservices::SelPrd> all;
    QList<docservices::SelPrd> picked;
};

// Stands in for the window's entry: keeps the offers picked from.
class PickingEntry : public docservices::DocEntry {
public:
    QString docName() const override { return QStringLiteral("Test"); }
    docservices::DocOutcome save(bool, qint32) override { return {}; }
};

const QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

} // namespace

class TestPicker : public QObject {
    Q_OBJECT

    docservicestest::SampleCompany m_company;

    // Requisitions of vendor 31 besides the sample's BR/1 (2026-04-06).
    void addRequisitions() {
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 5, 51, QStringLiteral("BR/"), 3, day(2026, 4, 20), 31, 2),
             {line(1, 13, 10, "3.5"), line(2, 14, 5, "1.25")});
        save(y2, doc(QStringLiteral("2"), 5, 52, QStringLiteral("BR/"), 4, day(2026, 5, 10), 31, 2),
             {line(1, 13, 1, "1")});
        save(y2, doc(QStringLiteral("2"), 5, 53, QStringLiteral("BR/"), 5, day(2026, 4, 21), 32, 2),
             {line(1, 13, 1, "1")});
    }

    std::unique_ptr<frmPrdOrdSel> openPicker(TargetWindow& target, qint32 party = 31,
                                             QDate date = day(2026, 4, 30)) {
        auto p = std::make_unique<frmPrdOrdSel>();
        p->setPartyId(party);
        p->PopListView(1, 1, 2, date, &target);
        return p;
    }

    void choose(frmPrdOrdSel& p, int row) {
        p.LvwLnkNew1()->setCurrentRow(row);
        p.ChooseDocument();
    }

private Q_SLOTS:
    void init() { m_company.open(); }
    void cleanup() { m_company.close(); }

    void listsThePartysOffersUpToTheDate() {
        addRequisitions();
        TargetWindow target;
        auto p = openPicker(target);
        QCOMPARE(p->lblCustName()->text(), QStringLiteral("DECCAN STEEL TRADERS"));
        // BR/4 is dated after the order, BR/5 belongs to another vendor.
        QCOMPARE(column(p->LvwLnkNew1(), 2), (QStringList{QStringLiteral("BR/1"), QStringLiteral("BR/3")}));
        QCOMPARE(column(p->LvwLnkNew1(), 1),
                 (QStringList{QStringLiteral("06/04/2026"), QStringLiteral("20/04/2026")}));
        QCOMPARE(column(p->LvwLnkNew1(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        // BR/1: product 1 was taken whole by PO/1, product 2 in part.
        choose(*p, 0);
        QCOMPARE(column(p->LvwLnkNew2(), 1),
                 (QStringList{QStringLiteral("RM-EN8-50"), QStringLiteral("RM-MSPL-10")}));
        QCOMPARE(column(p->LvwLnkNew2(), 3), (QStringList{QStringLiteral("250"), QStringLiteral("1200")}));
        QCOMPARE(column(p->LvwLnkNew2(), 4), (QStringList{QStringLiteral("69.00"), QStringLiteral("58.00")}));
        QCOMPARE(column(p->LvwLnkNew2(), 8), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    }

    void ticksAcrossDocumentsReachShowGrid() {
        addRequisitions();
        TargetWindow target;
        auto p = openPicker(target);
        choose(*p, 0);
        p->setLineTicked(0, true);
        p->setLineTicked(1, true);
        choose(*p, 1);
        // BR/3's lines in its own order: bolts (line 1), then nuts.
        QCOMPARE(column(p->LvwLnkNew2(), 1),
                 (QStringList{QStringLiteral("FS-HB-M12"), QStringLiteral("FS-HN-M12")}));
        p->setLineTicked(0, true);
        // Back to BR/1: its ticks come back.
        choose(*p, 0);
        QVERIFY(p->lineTicked(0) && p->lineTicked(1));
        p->setLineTicked(1, false); // unticked: kept with "0", skipped by ShowGrid
        p->CmdDone_Click();
        QCOMPARE(target.calls, 1);
        QCOMPARE(target.all.size(), 3);
        QCOMPARE(target.picked.size(), 2);
        QCOMPARE(target.picked[0].prdId, 2);
        QCOMPARE(target.picked[0].qty, Currency(250));
        QCOMPARE(target.picked[0].rate, Currency(69));
        QCOMPARE(target.picked[0].poSrNo, 2);
        QCOMPARE(target.picked[1].prdId, 13);
        QCOMPARE(target.picked[1].qty, Currency(10));
        QCOMPARE(target.picked[1].rate.toString(2), QStringLiteral("3.50"));
        QVERIFY(target.picked[0].lnkNew1Id != target.picked[1].lnkNew1Id);
        QVERIFY(target.bLinked);
    }

    void resetAndClose() {
        TargetWindow target;
        auto p = openPicker(target);
        choose(*p, 0);
        p->setLineTicked(0, true);
        p->CmdReset_Click();
        QVERIFY(!p->lineTicked(0));
        QVERIFY(p->ArrSelPrd().rows().isEmpty());
        p->CmdDone_Click();
        QCOMPARE(target.calls, 1);
        QVERIFY(!target.bLinked);

        TargetWindow other;
        auto q = openPicker(other);
        choose(*q, 0);
        q->setLineTicked(0, true);
        q->CmdClose_Click();
        QCOMPARE(other.calls, 0);
    }

    void selectAllTicksEveryDocumentShown() {
        addRequisitions();
        TargetWindow target;
        auto p = openPicker(target);
        p->ChSelAll()->setChecked(true);
        p->ChSelAll_Click();
        choose(*p, 0);
        choose(*p, 1);
        QVERIFY(p->lineTicked(0) && p->lineTicked(1));
        p->CmdDone_Click();
        // What the user saw ticked is what the window gets.
        QCOMPARE(target.picked.size(), 4);
    }

    void nothingOffered() {
        TargetWindow target;
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("No record found."));
        auto p = openPicker(target, 35);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Validation Message"));
        QVERIFY(!p->findChild<QPushButton*>(QStringLiteral("CmdDone"))->isEnabled());
        QVERIFY(!p->LvwLnkNew1()->isEnabled());
        QVERIFY(p->findChild<QPushButton*>(QStringLiteral("CmdClose"))->isEnabled());
    }

    void fullyTakenLineComesBackWhenTheTakerGoes() {
        TargetWindow target;
        db::Transaction tx(Globals::cnYear);
        LnkMdl::DeleteLinks(Globals::cnYear, doc(QStringLiteral("2"), 2, 2, QString(), 0, QDate(), 31, 2));
        tx.commit();
        auto p = openPicker(target);
        choose(*p, 0);
        QCOMPARE(column(p->LvwLnkNew2(), 3),
                 (QStringList{QStringLiteral("500"), QStringLiteral("750"), QStringLiteral("1200")}));
    }

    // A document's lines are read when it is shown; their pending quantities
    // agree with the whole party's, also for an offer carried from the first
    // year and partly taken there.
    void shownLinesAgreeWithThePartysPending() {
        addRequisitions();
        db::Connection y1;
        openYear(y1, 1);
        save(y1, doc(QStringLiteral("2"), 5, 71, QStringLiteral("BR/"), 7, day(2026, 2, 10), 31, 1),
             {line(1, 13, 100, "10"), line(2, 14, 40, "2")});
        const qint32 first = offerOf(y1, 1, QStringLiteral("2"), 71);
        save(y1, doc(QStringLiteral("2"), 2, 72, QStringLiteral("PO/"), 50, day(2026, 3, 1), 31, 1),
             {line(1, 13, 30, "10", first)}, 1);
        const qint32 carried = carry(y1, first, Globals::cnYear);

        docservices::PendingLines model;
        model.load(Globals::cnMaster, 1, 2, 1, 31, day(2026, 4, 30));
        const auto party = LnkMdl::PendingForParty(1, 2, 1, 31, day(2026, 4, 30));
        int shown = 0;
        for (const docservices::PendingDoc& d : model.docs())
            for (const docservices::PendingLine& l : model.lines(d.lnkNew1Id)) {
                QCOMPARE(l.balance, party.value(d.lnkNew1Id).value(l.prdId).pending());
                ++shown;
            }
        QCOMPARE(shown, 6); // BR/1 two, BR/3 two, the carried BR/7 two
        QHash<qint32, Currency> carriedLines;
        for (const docservices::PendingLine& l : model.lines(carried))
            carriedLines.insert(l.prdId, l.balance);
        QCOMPARE(carriedLines, (QHash<qint32, Currency>{{13, Currency(70)}, {14, Currency(40)}}));
        QVERIFY(model.lines(9999).isEmpty()); // not listed
    }

    // The list was read; before the user opens BR/1, another user deletes it
    // and a requisition of another vendor takes its offer key. The picker
    // shows no lines of that one under BR/1.
    void offerKeyGivenToAnotherDocumentShowsNoLines() {
        docservices::PendingLines model;
        model.load(Globals::cnMaster, 1, 2, 1, 31, day(2026, 4, 30));
        qint32 offer = 0;
        for (const docservices::PendingDoc& d : model.docs())
            if (d.docNo == QLatin1String("BR/1")) offer = d.lnkNew1Id;
        QVERIFY(offer > 0);
        {
            db::Connection other;
            openYear(other, 2);
            db::Transaction tx(other);
            other.execute(QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer});
            other.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer});
            other.execute(
                QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
                               "DocId, DocPref, DocNo, DocDate, ActId) VALUES (?, 1, 2, 1, '2', 61, 5, "
                               "'BR/', 1, '2026-04-06', 32)"),
                {offer});
            other.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate) "
                                         "VALUES (990, ?, 1, 5, 3, 1)"),
                          {offer});
            tx.commit();
        }
        QVERIFY(model.lines(offer).isEmpty());
        QVERIFY(!model.hasOfferedLines(offer));
    }

    // An offer of 20 lines whose keys run from 93 to 112 (as text, "100" to
    // "112" would come before "93"): listed, ticked and handed over line 1 to 20.
    void linesComeInTheSourcesOwnOrder() {
        db::Connection& y2 = Globals::cnYear;
        y2.execute(QStringLiteral(
            "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, DocPref, DocNo, "
            "DocDate, ActId) VALUES (40, 1, 2, 1, '2', 61, 5, 'BR/', 9, '2026-04-08', 31)"));
        QStringList products;
        for (db::Recordset rs = Globals::cnMaster.query(
                 QStringLiteral("SELECT PrdId, PrdCode FROM PrdMst WHERE NewId = 1 ORDER BY PrdId LIMIT 20"));
             !rs.eof(); rs.next()) {
            const int sr = int(products.size()) + 1;
            // Keys in line order, except that lines 4 and 5 swapped theirs.
            const int key = sr == 4 ? 97 : sr == 5 ? 96 : sr + 92;
            y2.execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate) "
                                      "VALUES (?, 40, ?, ?, ?, 1)"),
                       {key, sr, rs.value(0), sr});
            products << rs.value(1).toString();
        }
        QCOMPARE(products.size(), 20);
        QStringList srNos, serials;
        for (int sr = 1; sr <= 20; ++sr) {
            srNos << QString::number(sr);
            serials << QString::number(sr);
        }

        TargetWindow target;
        auto p = openPicker(target);
        choose(*p, 1);
        QCOMPARE(column(p->LvwLnkNew2(), 8), srNos);
        QCOMPARE(column(p->LvwLnkNew2(), 1), products);
        QCOMPARE(column(p->LvwLnkNew2(), 0), serials);
        p->ChSelAll()->setChecked(true);
        p->ChSelAll_Click();
        p->CmdDone_Click();
        QCOMPARE(target.picked.size(), 20);
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(target.picked[i].poSrNo, i + 1);
            QCOMPARE(target.picked[i].qty, Currency(i + 1));
        }
    }

    // Shares of a product's pending quantity over its offered lines in source
    // order: what was taken used up the first lines first.
    void shareOut_data() {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QStringList>("shares");
        const auto l = [](std::initializer_list<const char*> v) {
            QStringList out;
            for (const char* x : v)
                out << QString::fromLatin1(x);
            return out;
        };
        QTest::newRow("one line") << l({"250"}) << "200" << l({"200"});
        QTest::newRow("nothing taken") << l({"4999", "5000"}) << "9999" << l({"4999", "5000"});
        QTest::newRow("first line partly taken") << l({"4999", "5000"}) << "6999" << l({"1999", "5000"});
        QTest::newRow("first line taken whole") << l({"4999", "5000"}) << "5000" << l({"0", "5000"});
        QTest::newRow("into the second line") << l({"5000", "5000"}) << "1.5" << l({"0", "1.5"});
        QTest::newRow("three lines") << l({"10", "20", "30"}) << "45" << l({"0", "15", "30"});
        QTest::newRow("nothing pending") << l({"10", "20"}) << "0" << l({"0", "0"});
        QTest::newRow("over-taken") << l({"10", "20"}) << "-5" << l({"0", "0"});
        // A line without quantity holds no share; more pending than offered
        // (a negative take) goes on the first line that offers any.
        QTest::newRow("line without quantity") << l({"0", "10", "5"}) << "12" << l({"0", "7", "5"});
        QTest::newRow("more than offered") << l({"0", "10", "5"}) << "17" << l({"0", "12", "5"});
    }
    void shareOut() {
        QFETCH(QStringList, offered);
        QFETCH(QString, pending);
        QFETCH(QStringList, shares);
        QList<Currency> q;
        for (const QString& x : offered)
            q << *Currency::fromString(x);
        QStringList got;
        for (const Currency& c : LnkMdl::ShareOut(q, *Currency::fromString(pending)))
            got << c.toString();
        QCOMPARE(got, shares);
    }

    // A source holding one product on two lines at two rates (a challan of
    // BR-6205, 4999 @ 1.00 and 5000 @ 1.01, or an order of 5000 @ 1.00 and
    // 5000 @ 1.01), whole or after earlier takes that name no line (the first
    // lines went first) or name the line they took (`takenFrom`): each line
    // holding some is a row of its own, with what it holds, its own rate,
    // offered line and position; the rows picked whole give the source's
    // value, save as a link use naming their lines, and leave nothing
    // pending; a unit more than a line holds is refused.
    void productOnTwoLinesAtTwoRates_data() {
        QTest::addColumn<QString>("docType");
        QTest::addColumn<int>("docId");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("firstQty");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("takenFrom"); // the line the earlier takes name; 0: none
        QTest::addColumn<QStringList>("balances");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QStringList>("srNos");
        QTest::addColumn<QString>("value");
        const QString bill = QStringLiteral("1"), order = QStringLiteral("2");
        const QString s1 = QStringLiteral("1"), s2 = QStringLiteral("2");
        const QString r1 = QStringLiteral("1.00"), r2 = QStringLiteral("1.01");
        QTest::newRow("challan whole")
            << bill << 164 << 3 << 4999 << 0 << 0
            << QStringList{QStringLiteral("4999"), QStringLiteral("5000")} << QStringList{r1, r2}
            << QStringList{s1, s2} << QStringLiteral("10049.00");
        QTest::newRow("challan after 3000")
            << bill << 164 << 3 << 4999 << 3000 << 0
            << QStringList{QStringLiteral("1999"), QStringLiteral("5000")} << QStringList{r1, r2}
            << QStringList{s1, s2} << QStringLiteral("7049.00");
        QTest::newRow("challan after 6000")
            << bill << 164 << 3 << 4999 << 6000 << 0 << QStringList{QStringLiteral("3999")} << QStringList{r2}
            << QStringList{s2} << QStringLiteral("4038.99");
        QTest::newRow("order whole") << order << 2 << 2 << 5000 << 0 << 0
                                     << QStringList{QStringLiteral("5000"), QStringLiteral("5000")}
                                     << QStringList{r1, r2} << QStringList{s1, s2}
                                     << QStringLiteral("10050.00");
        QTest::newRow("order after 3000")
            << order << 2 << 2 << 5000 << 3000 << 0
            << QStringList{QStringLiteral("2000"), QStringLiteral("5000")} << QStringList{r1, r2}
            << QStringList{s1, s2} << QStringLiteral("7050.00");
        QTest::newRow("challan after 3000 of its second line")
            << bill << 164 << 3 << 4999 << 3000 << 2
            << QStringList{QStringLiteral("4999"), QStringLiteral("2000")} << QStringList{r1, r2}
            << QStringList{s1, s2} << QStringLiteral("7019.00");
        QTest::newRow("order after its second line")
            << order << 2 << 2 << 5000 << 5000 << 2 << QStringList{QStringLiteral("5000")} << QStringList{r1}
            << QStringList{s1} << QStringLiteral("5000.00");
        QTest::newRow("order after 2000 of its first line")
            << order << 2 << 2 << 5000 << 2000 << 1
            << QStringList{QStringLiteral("3000"), QStringLiteral("5000")} << QStringList{r1, r2}
            << QStringList{s1, s2} << QStringLiteral("8050.00");
    }
    void productOnTwoLinesAtTwoRates() {
        QFETCH(QString, docType);
        QFETCH(int, docId);
        QFETCH(int, step);
        QFETCH(int, firstQty);
        QFETCH(int, taken);
        QFETCH(int, takenFrom);
        QFETCH(QStringList, balances);
        QFETCH(QStringList, rates);
        QFETCH(QStringList, srNos);
        QFETCH(QString, value);
        db::Connection& y2 = Globals::cnYear;
        constexpr qint32 party = 33;
        save(y2, doc(docType, docId, 81, QStringLiteral("S/"), 81, day(2026, 4, 10), party, 2),
             {line(1, 9, firstQty, "1"), line(2, 9, 5000, "1.01")});
        const qint32 offer = offerOf(y2, step, docType, 81);
        QVERIFY(offer > 0);
        // An earlier bill took part of the product (taken in two lines of its own).
        if (taken > 0) {
            QList<LnkMdl::LinkLine> took{line(1, 9, taken - 1000, "1", offer), line(2, 9, 1000, "1", offer)};
            for (LnkMdl::LinkLine& l : took)
                l.lnkNew2Id = y2.scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? "
                                                       "AND SrNo = ?"),
                                        {offer, takenFrom})
                                  .toInt();
            save(y2, doc(QStringLiteral("1"), 170, 82, QStringLiteral("P/"), 82, day(2026, 4, 12), party, 2),
                 took, step);
        }

        TargetWindow target;
        auto p = std::make_unique<frmPrdOrdSel>();
        p->setPartyId(party);
        p->PopListView(step, 1, 2, day(2026, 4, 30), &target);
        const int row = int(column(p->LvwLnkNew1(), 3).indexOf(QString::number(offer)));
        QVERIFY(row >= 0);
        choose(*p, row);
        QCOMPARE(column(p->LvwLnkNew2(), 3), balances);
        QCOMPARE(column(p->LvwLnkNew2(), 4), rates);
        QCOMPARE(column(p->LvwLnkNew2(), 8), srNos);
        QCOMPARE(column(p->LvwLnkNew2(), 5), QStringList(srNos.size(), QStringLiteral("9")));
        // Each row is its own offered line.
        QStringList new2;
        for (const QString& sr : srNos)
            new2 << y2.scalar(
                          QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = ?"),
                          {offer, sr.toInt()})
                        .toString();
        QCOMPARE(column(p->LvwLnkNew2(), 6), new2);
        p->ChSelAll()->setChecked(true);
        p->ChSelAll_Click();
        p->CmdDone_Click();
        QCOMPARE(target.picked.size(), balances.size());
        Currency total;
        QList<LnkMdl::LinkLine> lines;
        for (const docservices::SelPrd& s : target.picked) {
            total += (s.qty * s.rate).round(2);
            LnkMdl::LinkLine l = line(int(lines.size()) + 1, s.prdId, s.qty, "0", s.lnkNew1Id);
            l.rate = s.rate;
            l.lnkNew2Id = s.lnkNew2Id;
            lines << l;
        }
        QCOMPARE(total.toString(2), value);

        // The save's re-check: a unit beyond the product's pending is refused.
        const LnkMdl::LinkDoc bill =
            doc(QStringLiteral("1"), 170, 83, QStringLiteral("P/"), 83, day(2026, 4, 30), party, 2);
        QList<LnkMdl::LinkLine> over = lines;
        over.last().qty += Currency(1);
        QVERIFY_THROWS_EXCEPTION(LnkMdl::LinkRefused, save(y2, bill, over, step));
        // So is a unit moved from one line to another: the product's total is pending, the line's is not.
        if (lines.size() > 1) {
            QList<LnkMdl::LinkLine> moved = lines;
            moved.first().qty += Currency(1);
            moved.last().qty -= Currency(1);
            QVERIFY_THROWS_EXCEPTION(LnkMdl::LinkRefused, save(y2, bill, moved, step));
        }
        // The rows as picked save; every line's use points at the source.
        const qint32 use = save(y2, bill, lines, step).lnkTrn1Id;
        QVERIFY(use > 0);
        db::Recordset rs = y2.query(
            QStringLiteral("SELECT t2.TrnId, t3.Qty, t3.Rate, t3.SrcSrNo FROM LnkTrn3 t3 JOIN LnkTrn2 "
                           "t2 ON t2.LnkTrn2Id = t3.LnkTrn2Id WHERE t3.LnkTrn1Id = ? "
                           "ORDER BY t3.SrNo"),
            {use});
        for (const docservices::SelPrd& s : target.picked) {
            QVERIFY(!rs.eof());
            QCOMPARE(rs.value(0).toInt(), 81);
            QCOMPARE(Currency::fromDouble(rs.value(1).toDouble()), s.qty);
            QCOMPARE(Currency::fromDouble(rs.value(2).toDouble()).round(2), s.rate);
            QCOMPARE(rs.value(3).toInt(), s.poSrNo);
            rs.next();
        }
        QVERIFY(rs.eof());
        rs = db::Recordset();
        docservices::PendingLines after;
        after.load(Globals::cnMaster, 1, 2, step, party, day(2026, 4, 30));
        QVERIFY(after.lines(offer).isEmpty());
    }

    // A product on one line beside a product on two: the single line lists as
    // it always did, all in the source's line order.
    void singleLineProductsListAsBefore() {
        db::Connection& y2 = Globals::cnYear;
        save(y2, doc(QStringLiteral("2"), 5, 84, QStringLiteral("BR/"), 84, day(2026, 4, 10), 31, 2),
             {line(1, 9, 40, "2"), line(2, 13, 10, "3.5"), line(3, 9, 60, "2.25")});
        const qint32 offer = offerOf(y2, 1, QStringLiteral("2"), 84);
        docservices::PendingLines model;
        model.load(Globals::cnMaster, 1, 2, 1, 31, day(2026, 4, 30));
        QStringList got;
        for (const docservices::PendingLine& l : model.lines(offer))
            got << QStringLiteral("%1:%2:%3@%4")
                       .arg(l.poSrNo)
                       .arg(l.prdId)
                       .arg(l.balance.toString(), l.rate.toString(2));
        QCOMPARE(got, (QStringList{QStringLiteral("1:9:40@2.00"), QStringLiteral("2:13:10@3.50"),
                                   QStringLiteral("3:9:60@2.25")}));
    }

    void chooserListsStepsIntoTheKind() {
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE AgQDef SET LinkName = 'B Requisition' WHERE AgQDefId = 1"));
        Globals::cnMaster.execute(
            QStringLiteral("INSERT INTO AgQDef (AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, "
                           "LinkName, BaseEdit) VALUES (8, 1, '2', 2, '2', 2, 'A Order', '0')"));
        frmSearchLink dlg;
        dlg.PopLinks(2, 2);
        QCOMPARE(column(dlg.lvwDoc(), 0),
                 (QStringList{QStringLiteral("A Order"), QStringLiteral("B Requisition")}));
        QCOMPARE(column(dlg.lvwDoc(), 1),
                 (QStringList{QStringLiteral("Purchase Order"), QStringLiteral("Buying Requisition")}));
        dlg.cmdDoc_Click(0);
        QCOMPARE(dlg.chosenId(), 8);

        frmSearchLink again;
        again.PopLinks(2, 2);
        again.lvwDoc()->setCurrentRow(1);
        QCOMPARE(again.lngSelId(), 1);
        again.cmdDoc_Click(1);
        QCOMPARE(again.chosenId(), 0);
    }

    // A long step name shows whole: each column holds its longest text and the
    // list holds both columns without scrolling sideways.
    void chooserShowsWholeNames() {
        Globals::cnMaster.execute(
            QStringLiteral("UPDATE AgQDef SET LinkName = ? WHERE AgQDefId = 1"),
            {QStringLiteral("Sales Order to Delivery Challan to Sales Invoice (Excise)")});
        frmSearchLink dlg;
        const int width = dlg.width();
        dlg.PopLinks(2, 2);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        ReportList* list = dlg.lvwDoc();
        QVERIFY(dlg.width() > width);
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c : {0, 1})
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->text(r, c)) < list->columnWidth(c),
                         qPrintable(list->text(r, c)));
        QVERIFY(list->header()->length() <= list->viewport()->width());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
    }

    void chooserCloseBoxIsCancel() {
        frmSearchLink dlg;
        dlg.PopLinks(2, 2);
        dlg.show();
        dlg.lvwDoc()->setCurrentRow(0);
        QCOMPARE(dlg.lngSelId(), 1);
        dlg.close();
        QCOMPARE(dlg.chosenId(), 0);
        // Escape is Cancel too.
        frmSearchLink esc;
        esc.PopLinks(2, 2);
        esc.show();
        QTest::keyClick(esc.lvwDoc(), Qt::Key_Escape);
        QCOMPARE(esc.chosenId(), 0);
        QVERIFY(!esc.isVisible());
    }

    void chooserWithoutSteps() {
        testsupport::Prompts prompts;
        prompts.expect(QStringLiteral("There is no Link defined for this document."));
        frmSearchLink dlg;
        dlg.PopLinks(1, 198);
        QCOMPARE(prompts.shown().first().title, QStringLiteral("Search for Document"));
        QVERIFY(!dlg.cmdDoc(0)->isEnabled());
        QVERIFY(!dlg.lvwDoc()->isEnabled());
        dlg.cmdDoc_Click(0); // a disabled Ok cannot choose
        QCOMPARE(dlg.chosenId(), 0);
    }

    // The whole "Load from Link" of an entry window: chooser Ok, picker Done.
    void loadFromLink() {
        TargetWindow target;
        onNextModal([](QWidget* w) {
            auto* dlg = qobject_cast<frmSearchLink*>(w);
            QVERIFY(dlg);
            onNextModal([](QWidget* w2) {
                auto* p = qobject_cast<frmPrdOrdSel*>(w2);
                QVERIFY(p);
                p->ChooseDocument();
                p->setLineTicked(0, true);
                p->findChild<QPushButton*>(QStringLiteral("CmdDone"))->click();
            });
            dlg->cmdDoc(0)->click();
        });
        PickingEntry entry;
        QCOMPARE(docservices::LoadFromLink(&target, entry, 2, 2, 31, day(2026, 4, 30)), 1);
        QCOMPARE(target.picked.size(), 1);
        QCOMPARE(target.picked[0].prdId, 2);
        // The entry keeps the offer as the picker listed it.
        const qint32 offer = target.picked[0].lnkNew1Id;
        QCOMPARE(entry.picked().keys(), QList<qint32>{offer});
        const std::optional<docservices::DocNumber> stored =
            docservices::ReadStamp(Globals::cnYear, docservices::kOfferTable, offer);
        QVERIFY(stored);
        QVERIFY(docservices::SameDocument(*stored, entry.picked().value(offer)));
    }
};

DOCSERVICES_TEST(TestPicker)
#include "tst_picker.moc"
