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
        model.load(1, 2, 1, 31, day(2026, 4, 30));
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
        model.load(1, 2, 1, 31, day(2026, 4, 30));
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
