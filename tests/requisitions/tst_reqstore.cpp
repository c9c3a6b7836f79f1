// Buying requisitions in the sample company's year 2026-27: the save read
// back with its offer, a requisition taken by a purchase order (pending falls,
// edit and delete follow the link rule), numbering, the restriction to the
// company, year and kind, and failures that leave nothing behind.

#include "CoreSwitches.h"
#include "Fixture.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"
#include "requisitions/RequisitionChain.h"
#include "requisitions/RequisitionStore.h"

#include <QTest>

#include <memory>

using namespace requisitions::br;
using namespace orders;
using Globals::cnMaster;
using Globals::cnYear;

namespace {

// Dereferences the parse result unchecked; pass only text that is a valid amount.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}

// Company 1, year 2 and user 7; the saved row is expected to carry that user. The same context
// serves requisitions and purchase orders, as the routine called decides between them.
const OrderContext kCtx{1, 2, 7, 0};
// Five days after the document date used below, so a stored date shows which of the two it came
// from.
const QDate kToday(2026, 6, 15);

int count(const QString& sql, const QVariantList& params = {}) {
    return cnYear.scalar(sql, params).toInt();
}

// Adds up the rows of the nine tables that orders and their links are kept in. Taken before and
// after a refused or failed operation, equal sums show that no row was added or lost.
int allRows() {
    return count(QStringLiteral(
        "SELECT (SELECT count(*) FROM SPOrd) + (SELECT count(*) FROM SPOrdDet) + (SELECT count(*) FROM "
        "SPOrdTerm) + (SELECT count(*) FROM SpFldDet) + (SELECT count(*) FROM LnkNew1) + (SELECT count(*) "
        "FROM LnkNew2) + (SELECT count(*) FROM LnkTrn1) + (SELECT count(*) FROM LnkTrn2) + (SELECT "
        "count(*) FROM LnkTrn3)"));
}

OrderLine line(qint32 prdId, qint32 unitId, const char* qty, const char* rate) {
    OrderLine l;
    l.prdId = prdId;
    l.unitId = unitId;
    // The tax rate goes in before the ValidCol calls, because they work out the tax along with the
    // amount. The second call completes the line: 100 x 68.50 = 6850.00, tax 274.00, total
    // 7124.00.
    l.staxRate = C("4");
    ValidCol(l, ColQty, C(qty), false);
    ValidCol(l, ColRate, C(rate), false);
    return l;
}

// Two lines: 100 x 68.50 = 6850.00 and 40 x 12.25 = 490.00, sales tax 4 % per
// line; packing 2 % on the footer.
SaveRequest handRequisition(const QString& prefix = QStringLiteral("RQ/"), qint64 no = 1) {
    SaveRequest req;
    OrderDoc& d = req.doc;
    d.header.docPref = prefix;
    d.header.docNo = no;
    d.header.docDate = QDate(2026, 6, 10);
    d.header.actId = 31;
    d.header.jobWork = QStringLiteral("JW-7");
    // The apostrophe is deliberate: it would break a statement that pasted the text in unescaped.
    // The read-back test compares this remark.
    d.header.remarks = QStringLiteral("Shaft's bar stock");
    d.header.staxType = DocTax::CST;
    d.lines << line(1, 2, "100", "68.5") << line(2, 2, "40", "12.25");
    // Differs from the tax type in the header, so the read-back can tell that the type is kept per
    // line.
    d.lines[1].taxType = QStringLiteral("LST");
    // The second term is empty, and the save is expected to drop it: one term comes back.
    d.terms << TermRow{1, {}, QStringLiteral("30 days")} << TermRow{};
    d.extras = ReqExtraDefinitions(cnMaster, 1);
    // Each extra field gets a value made from its own id, so values stored under the wrong field
    // would show up.
    for (ExtraRow& e : d.extras)
        e.value = QStringLiteral("x%1").arg(e.fldId);
    d.footer.box[PackRate] = C("2");
    ChainState st;
    // Comes after the lines and the packing rate, as the footer figures are worked from both.
    // Packing is 2 % of the amounts, 7340.00, and so 146.80; the gross of 7633.60 includes the
    // line taxes.
    CalcReqTotals(d.lines, d.footer, st, {});
    return req;
}

} // namespace

// QtTest calls init before and cleanup after each test function, and for each data row too, so
// every run has its own program folder and the ids and numbers of one test do not reach the next.
class TestReqStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The date is fixed before the company is opened, so nothing done while opening depends on
        // the real day.
        testsupport::coreSwitches().fixToday(kToday);
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
    }
    // Also runs when a test has stopped at a failed check, so the fixed date and the open folder
    // do not leak into the next one.
    void cleanup() {
        m_folder.reset();
        docservices::YearFiles::reset();
        testsupport::coreSwitches().releaseToday();
    }

    void saveReadBackWithOffer() {
        const SaveRequest req = handRequisition();
        // The gross is the sum of the line totals with their tax: 7124.00 + 509.60.
        QCOMPARE(req.doc.footer.gross, C("7633.60"));
        // Guards the access to the first extra field further down, which needs a list that is not
        // empty.
        QVERIFY(!req.doc.extras.isEmpty());
        const SaveResult r = SaveRequisition(cnYear, cnMaster, kCtx, req, kToday);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.docNo, 1);

        // Reads the raw columns, since LoadRequisition would hide how the values are stored.
        db::Recordset h = cnYear.query(QStringLiteral("SELECT DocId, EffDate, GrpId, STaxType, PackChrgVal, "
                                                      "SttsId, OrdIsOpen, UserId, DocAmt FROM SPOrd WHERE "
                                                      "SPOrdId = ?"),
                                       {r.spOrdId});
        QCOMPARE(h.value(0).toInt(), 5);
        // The effective date is the day passed to the save, not the document date of 10 June.
        QCOMPARE(h.value(1).toString(), QStringLiteral("2026-06-15"));
        QCOMPARE(h.value(2).toInt(), 4);
        QCOMPARE(h.value(3).toInt(), 2);
        QCOMPARE(h.value(4).toDouble(), 146.8);
        QCOMPARE(h.value(5).toString(), QStringLiteral("1"));
        QCOMPARE(h.value(6).toString(), QStringLiteral("2"));
        QCOMPARE(h.value(7).toInt(), 7);
        // The requisition's own row keeps an amount of zero; the gross is carried by the offer row
        // checked below.
        QCOMPARE(h.value(8).toDouble(), 0.0);
        // Lets go of the open result before further calls use the same connection; the offer query
        // below is released in the same way.
        h = db::Recordset();

        const std::optional<OrderDoc> back = LoadRequisition(cnYear, cnMaster, kCtx, r.spOrdId);
        QVERIFY(back);
        QCOMPARE(back->header.docPref, QStringLiteral("RQ/"));
        QCOMPARE(back->header.remarks, QStringLiteral("Shaft's bar stock"));
        QCOMPARE(back->lines.size(), 2);
        QCOMPARE(back->lines[1].taxType, QStringLiteral("LST"));
        QCOMPARE(back->lines[1].total, req.doc.lines[1].total);
        QCOMPARE(back->terms.size(), 1);
        QCOMPARE(back->extras.size(), req.doc.extras.size());
        QCOMPARE(back->extras[0].value, req.doc.extras[0].value);
        QCOMPARE(back->footer.net, req.doc.footer.net);
        QCOMPARE(back->footer.rndNet, req.doc.footer.rndNet);

        // One offer per step from requisitions, carrying the gross, with a line per requisition line.
        db::Recordset o =
            cnYear.query(QStringLiteral("SELECT LnkNew1Id, AgQDefId, DocId, DocAmt FROM LnkNew1 "
                                        "WHERE DocType = '2' AND TrnId = ?"),
                         {r.spOrdId});
        QVERIFY(!o.eof());
        const qint32 offer = o.value(0).toInt();
        QCOMPARE(o.value(1).toInt(), 1);
        QCOMPARE(o.value(2).toInt(), 5);
        QCOMPARE(o.value(3).toDouble(), 7633.6);
        // Moving on must reach the end, which proves that there is a single offer.
        o.next();
        QVERIFY(o.eof());
        o = db::Recordset();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}), 2);
        // The result is keyed by product id. Nothing has been taken yet, so the full quantities of
        // 100 and 40 are pending.
        const LnkMdl::PendingByProduct pending = LnkMdl::PendingForOffer(1, 2, offer);
        QCOMPARE(pending.value(1).pending(), C("100"));
        QCOMPARE(pending.value(2).pending(), C("40"));
    }

    // A purchase order takes part of a new requisition through step 1 (BaseEdit "4").
    void takenByOrder() {
        const SaveResult r = SaveRequisition(cnYear, cnMaster, kCtx, handRequisition(), kToday);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The counterpart to the check after the order is saved: a fresh requisition has an offer
        // but does not count as used.
        QVERIFY(!ReadReqUse(cnYear, cnMaster, kCtx, r.spOrdId).used);
        const qint32 offer =
            cnYear
                .scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"),
                        {r.spOrdId})
                .toInt();
        // The order line must name both the offer and the line within it, so the id of the offered
        // line for product 1 is looked up as well.
        const qint32 offered =
            cnYear
                .scalar(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND PrdId = 1"),
                        {offer})
                .toInt();

        SaveRequest po;
        po.isNew = true;
        po.agQDefId = 1;
        po.doc.header.docPref = QStringLiteral("PT/");
        po.doc.header.docNo = 1;
        po.doc.header.docDate = QDate(2026, 6, 12);
        po.doc.header.effDate = po.doc.header.docDate;
        po.doc.header.actId = 31;
        // Marks the order as drawn from links; together with agQDefId and the two ids on the line
        // it ties the order to the offer.
        po.doc.header.sttsId = kFromLinks;
        OrderLine taken = line(1, 2, "60", "68.5");
        taken.lnkNew1Id = offer;
        taken.lnkNew2Id = offered;
        po.doc.lines << taken;
        const SaveResult p = SaveOrder(cnYear, cnMaster, kCtx, po);
        QVERIFY2(p.ok, qPrintable(p.message + p.detail));

        // 100 offered less 60 taken leaves 40 pending.
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(1).pending(), C("40"));
        const OrderUse use = ReadReqUse(cnYear, cnMaster, kCtx, r.spOrdId);
        QVERIFY(use.used);
        QVERIFY(use.forbidEdit);
        QVERIFY(use.forbidDelete);

        // Counted after the order was saved, so the sum covers the requisition, the order and
        // their links; the two refusals below must leave it unchanged.
        const int before = allRows();
        const StoreResult del = DeleteRequisition(cnYear, cnMaster, kCtx, r.spOrdId);
        QVERIFY(!del.ok);
        QCOMPARE(del.message, QStringLiteral("In Link defination it is defined that it can not be Deleted."));
        SaveRequest edit = handRequisition();
        // An edit is told from a new document by this flag together with the id of the stored
        // requisition.
        edit.isNew = false;
        edit.doc.header.spOrdId = r.spOrdId;
        const SaveResult e = SaveRequisition(cnYear, cnMaster, kCtx, edit, kToday);
        QVERIFY(!e.ok);
        QCOMPARE(e.message, QStringLiteral("In Link defination it is defined that it can not be Edited."));
        QCOMPARE(allRows(), before);
    }

    void editAndDelete() {
        const SaveResult r = SaveRequisition(cnYear, cnMaster, kCtx, handRequisition(), kToday);
        QVERIFY(r.ok);
        const qint32 offer =
            cnYear
                .scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"),
                        {r.spOrdId})
                .toInt();
        // Another prefix and number are passed on purpose, to show that an edit does not take them
        // over.
        SaveRequest edit = handRequisition(QStringLiteral("XX/"), 99);
        edit.isNew = false;
        edit.doc.header.spOrdId = r.spOrdId;
        edit.doc.lines.removeLast();
        ChainState st;
        // The footer still holds the totals of two lines after one was removed, so it has to be
        // worked out again before the save.
        CalcReqTotals(edit.doc.lines, edit.doc.footer, st, {});
        const SaveResult e = SaveRequisition(cnYear, cnMaster, kCtx, edit, QDate(2026, 6, 20));
        QVERIFY2(e.ok, qPrintable(e.message));
        const std::optional<OrderDoc> back = LoadRequisition(cnYear, cnMaster, kCtx, r.spOrdId);
        QVERIFY(back);
        // Prefix and number stay; the offer keeps its id and gets the new lines.
        QCOMPARE(back->header.docPref, QStringLiteral("RQ/"));
        QCOMPARE(back->header.docNo, 1);
        QCOMPARE(back->header.effDate, QDate(2026, 6, 20));
        QCOMPARE(back->lines.size(), 1);
        // Two offer lines became one under the same offer id. Keeping that id matters, because
        // documents that take from an offer refer to it.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}), 1);

        const StoreResult del = DeleteRequisition(cnYear, cnMaster, kCtx, r.spOrdId);
        QVERIFY2(del.ok, qPrintable(del.message));
        QVERIFY(!LoadRequisition(cnYear, cnMaster, kCtx, r.spOrdId));
        // Deleting has to clear the offer, its lines and the extra field values as well, or links
        // would point to a requisition that is gone.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = ? AND SpFldDocType = '2'"),
                       {r.spOrdId}),
                 0);
    }

    void numbering() {
        QCOMPARE(LatestReqPrefix(cnYear, kCtx), QStringLiteral("BR/"));
        // The prefix is trimmed and compared without regard to case, so this finds the BR/ series,
        // whose number 1 is in the sample data, and proposes 2.
        QCOMPARE(ProposeReqNo(cnYear, kCtx, QStringLiteral(" br/ ")), 2);
        // Purchase orders do not count in the requisition's series.
        QCOMPARE(ProposeReqNo(cnYear, kCtx, QStringLiteral("PO/")), 1);
        QCOMPARE(FindRequisition(cnYear, kCtx, QStringLiteral("br/"), 1), 1);
        // Zero means that nothing was found; the line before returns the id of the requisition.
        QCOMPARE(FindRequisition(cnYear, kCtx, QStringLiteral("PO/"), 1), 0);

        // Two users with the same new number: the second takes the next one.
        const SaveResult a =
            SaveRequisition(cnYear, cnMaster, kCtx, handRequisition(QStringLiteral("BR/"), 2), kToday);
        // The prefix in small letters still belongs to the same series, so number 2 is taken and
        // the save moves on to 3. It reports this through renumbered instead of failing.
        const SaveResult b =
            SaveRequisition(cnYear, cnMaster, kCtx, handRequisition(QStringLiteral("br/"), 2), kToday);
        QVERIFY(a.ok && b.ok);
        QCOMPARE(a.docNo, 2);
        QVERIFY(b.renumbered);
        QCOMPARE(b.docNo, 3);
        // The sample requisition and the two new ones, including the one saved with the prefix in
        // small letters.
        QCOMPARE(ReqBrowseList(cnYear, kCtx, QStringLiteral("BR/")).size(), 3);
    }

    // Only requisitions of the current company and year are shown, edited or deleted.
    void restrictedToRequisitions_data() {
        QTest::addColumn<int>("newId");
        QTest::addColumn<int>("oldId");
        QTest::addColumn<int>("spOrdId");
        // Id 2 lies in the right company and year but is of another kind. The other rows ask for
        // requisition 1, which belongs to company 1 and year 2, with one of those two wrong.
        QTest::newRow("purchase order") << 1 << 2 << 2;
        QTest::newRow("other year") << 1 << 1 << 1;
        QTest::newRow("other company") << 2 << 2 << 1;
    }
    void restrictedToRequisitions() {
        QFETCH(int, newId);
        QFETCH(int, oldId);
        QFETCH(int, spOrdId);
        const OrderContext ctx{newId, oldId, 7, 0};
        QVERIFY(!LoadRequisition(cnYear, cnMaster, ctx, spOrdId));
        QVERIFY(!ReadReqNumber(cnYear, ctx, spOrdId));
        const int before = allRows();
        QVERIFY(!DeleteRequisition(cnYear, cnMaster, ctx, spOrdId).ok);
        SaveRequest edit = handRequisition();
        edit.isNew = false;
        edit.doc.header.spOrdId = spOrdId;
        const SaveResult e = SaveRequisition(cnYear, cnMaster, ctx, edit, kToday);
        QVERIFY(!e.ok);
        // A record outside the context is treated like one that no longer exists, so the message
        // is the one for a deleted record.
        QCOMPARE(e.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(allRows(), before);
    }

    // Two requisitions taking from one sales order: the second finds, inside
    // its transaction, that less is pending than it takes, and writes nothing.
    void linkedSaveRechecksPending() {
        OrderContext sales = kCtx;
        // Switches the copied context to sales orders; kCtx itself stays as it is for the
        // requisitions saved later.
        sales.kinds = OrderKinds{1, 0, "order"};
        SaveRequest so;
        so.doc.header.docPref = QStringLiteral("SO/");
        so.doc.header.docNo = 1;
        so.doc.header.docDate = so.doc.header.effDate = QDate(2026, 6, 1);
        so.doc.header.actId = 31;
        so.doc.lines << line(1, 2, "300", "70");
        const SaveResult s = SaveOrder(cnYear, cnMaster, sales, so);
        QVERIFY2(s.ok, qPrintable(s.message));
        // Finds the offer that the sales order makes for step 7, along with its line. The order
        // has a single line, so one row is enough.
        db::Recordset o =
            cnYear.query(QStringLiteral("SELECT n1.LnkNew1Id, n2.LnkNew2Id FROM LnkNew1 n1 JOIN "
                                        "LnkNew2 n2 ON n2.LnkNew1Id = n1.LnkNew1Id WHERE "
                                        "n1.TrnId = ? AND n1.DocType = '2' AND n1.AgQDefId = 7"),
                         {s.spOrdId});
        QVERIFY(!o.eof());
        const qint32 offer = o.value(0).toInt(), offered = o.value(1).toInt();
        o = db::Recordset();

        // Builds the same request on each call, with the same number too. A taken number alone
        // would not stop the second save, since a new requisition is renumbered; what stops it is
        // the quantity.
        auto taking = [&](const char* qty) {
            SaveRequest req = handRequisition(QStringLiteral("RQ/"), 1);
            req.agQDefId = 7;
            req.doc.header.sttsId = kFromLinks;
            // Replaces both lines of the hand-made requisition with one linked line, so the totals
            // are worked out again below.
            req.doc.lines = {line(1, 2, qty, "70")};
            req.doc.lines[0].lnkNew1Id = offer;
            req.doc.lines[0].lnkNew2Id = offered;
            ChainState st;
            CalcReqTotals(req.doc.lines, req.doc.footer, st, {});
            return req;
        };
        const SaveResult a = SaveRequisition(cnYear, cnMaster, kCtx, taking("200"), kToday);
        QVERIFY2(a.ok, qPrintable(a.message + a.detail));
        const int before = allRows();
        // 300 were offered and 200 taken, so 100 are left when this asks for 200 more. The request
        // was complete and valid in itself; only the check against the stored links can refuse it.
        const SaveResult b = SaveRequisition(cnYear, cnMaster, kCtx, taking("200"), kToday);
        QVERIFY(!b.ok);
        QCOMPARE(b.message, QStringLiteral("Can't Save. Some problem occured while saving."));
        QCOMPARE(b.title, QStringLiteral("Save Error"));
        QVERIFY2(b.detail.contains(QStringLiteral("only 100 of")), qPrintable(b.detail));
        QCOMPARE(allRows(), before);
        // Still 100: the refused save has not reduced the balance.
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(1).pending(), C("100"));
    }

    void failuresRollBack() {
        const int before = allRows();
        // A linked line whose source offer is gone.
        SaveRequest linked = handRequisition();
        linked.agQDefId = 7;
        linked.doc.header.sttsId = kFromLinks;
        // No offer has this id, so the save must fail on the first line, although the second line
        // is not linked at all.
        linked.doc.lines[0].lnkNew1Id = 999;
        linked.doc.lines[0].lnkNew2Id = 999;
        const SaveResult l = SaveRequisition(cnYear, cnMaster, kCtx, linked, kToday);
        QVERIFY(!l.ok);
        QCOMPARE(l.title, QStringLiteral("Save Error"));
        QCOMPARE(allRows(), before);

        // A database error half-way through the save.
        cnYear.execute(QStringLiteral("ALTER TABLE SpFldDet RENAME TO SpFldDetGone"));
        const SaveResult f = SaveRequisition(cnYear, cnMaster, kCtx, handRequisition(), kToday);
        QVERIFY(!f.ok);
        QVERIFY(f.message.startsWith(QStringLiteral("The requisition could not be saved")));
        // Deleting also touches that table, so removing the sample's requisition 1 has to fail and
        // leave it in place.
        const StoreResult d = DeleteRequisition(cnYear, cnMaster, kCtx, 1);
        QVERIFY(!d.ok);
        // The name must be restored before the count, because allRows reads this table too.
        cnYear.execute(QStringLiteral("ALTER TABLE SpFldDetGone RENAME TO SpFldDet"));
        QCOMPARE(allRows(), before);
    }

private:
    // Held by pointer so that init can build a fresh folder and cleanup can destroy it between
    // tests.
    std::unique_ptr<testsupport::ProgramFolder> m_folder;
};

// Creates the application object that suits the Qt modules linked in, then runs the slots.
QTEST_MAIN(TestReqStore)
#include "tst_reqstore.moc"
