// Purchase orders in the year file: numbering, save, read-back, links,
// edit rules, delete, cancel and uncancel, on the sample company.

#include "DbSwitches.h"
#include "Figures.h"
#include "HeldFile.h"
#include "Prompts.h"
#include "Session.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/StoreChecks.h"
#include "orders/DocChargeEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"
#include "platform/db/ReadFailed.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <optional>
#include <tuple>

using namespace orders;
using Globals::cnMaster;
using Globals::cnYear;
using namespace testsupport;

namespace {

// Tests pass this context to the store unless they need another kind. An order saved through it
// reads back with NewId 1, OldId 2 and UserId 1, and rows of another NewId or OldId stay out of
// its reach. Its kinds keep their defaults, purchase order (2) with cancelled order (6); tests of
// other kinds copy the context and replace kinds.
const OrderContext kCtx{1, 2, 1, 0};

// The requisition BR/1 of the sample offers these lines through step 1.
const LnkMdl::OfferKey kRequisition{
    1, 1, 2, QStringLiteral("2"), 5, QStringLiteral("BR/"), 1, QDate(2026, 4, 6), 31};

// An order entered as the window does: products by code with their quantities.
struct Order {
    // Stands before entry because members are initialised in the order they are declared and
    // entry's initialiser takes masters.
    DbOrderLookups masters{cnMaster, 1};
    // Rounding the net reads the company's setting through Globals::cnSysDb, while products, units
    // and terms come through cnMaster. A change to a line can therefore need two files, which
    // readOfAHeldFile relies on when it holds one or the other.
    DocChargeEntry entry{
        masters, [](const Currency& net) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, net, -1); }};
    // Kept apart from entry, which holds the lines and totals; the two are brought together in
    // request().
    OrderHeader header;

    // Sets up order T/1 of 4 May 2026 for party 32. Date and party are copied into entry just this
    // once, so a test that changes header.actId or header.docDate afterwards has to set the same
    // field of entry as well, as the tests with party 31 do.
    Order() {
        header.docPref = QStringLiteral("T/");
        header.docNo = 1;
        header.docDate = QDate(2026, 5, 4);
        header.effDate = QDate(2026, 5, 10);
        header.actId = 32;
        header.ordType = QStringLiteral("BO");
        header.jobWork = QStringLiteral("JW-7");
        header.color = QStringLiteral("Grey");
        header.remarks = QStringLiteral("Test order");
        entry.docDate = header.docDate;
        entry.actId = header.actId;
        entry.newDocument();
        // Without the definitions entry.extras would have no fields to fill or save. Purchase
        // orders have four of them in the sample, and the save test counts four stored rows.
        entry.setExtraDefinitions(ExtraDefinitions(cnMaster, 1));
    }
    // Enters one product the way a clerk would: go to the code cell, commit the code, go to the
    // quantity cell, commit the quantity. QVERIFY returns from this helper alone, so after a
    // refused value the test is marked as failed but its body still runs on.
    void add(const QString& code, const QString& qty) {
        // Fetched once and kept, so that the code and the quantity land on the same row even if
        // the entry row moves on once the product is accepted.
        const int row = entry.entryRow();
        entry.gridKey(row, ColCode, nullptr, nullptr);
        QVERIFY(entry.commitText(row, ColCode, code).accepted);
        entry.gridKey(row, ColQty, nullptr, nullptr);
        // An open-quantity order takes no quantity, so qty is ignored then and callers pass an
        // empty string. The flag must be set on entry before add() is called.
        if (!entry.openQty) QVERIFY(entry.commitText(row, ColQty, qty).accepted);
    }
    // Puts the header and the state of entry into one request. Step is the link step the lines
    // were picked through: 0 for an order typed by hand, 1 for one made from the sample
    // requisition. The stamps shown and picked stay unset; tests about another user's changes fill
    // them in themselves.
    SaveRequest request(bool isNew = true, qint32 step = 0) {
        SaveRequest r;
        r.doc.header = header;
        // These three header fields come from entry and overwrite whatever header holds, so a test
        // has to set entry.openQty, entry.docTax or entry.sttsId to have any effect on the saved
        // order.
        r.doc.header.openQty = entry.openQty;
        r.doc.header.staxType = entry.docTax;
        r.doc.header.sttsId = entry.sttsId;
        r.doc.lines = entry.lines();
        r.doc.terms = entry.filledTerms();
        r.doc.extras = entry.extras;
        r.doc.footer = entry.footer;
        r.isNew = isNew;
        r.agQDefId = step;
        return r;
    }
    // Saves through this program's own connection. Tests that play a second user call SaveOrder
    // with their own connection and request() instead.
    SaveResult save(bool isNew = true, qint32 step = 0) {
        return SaveOrder(cnYear, cnMaster, kCtx, request(isNew, step));
    }
};

// A bare active or cancelled order with one line.
qint32 insertOrder(const QString& pref, qint64 no, int docId, int newId = 1, int oldId = 2) {
    // Highest key plus 1, with ifnull giving 1 for an empty table. The sample's highest key is 3,
    // so the first order added to it gets 4.
    const qint32 id = one(QStringLiteral("SELECT ifnull(max(SPOrdId), 0) + 1 FROM SPOrd")).toInt();
    // Written straight into the table, past the checks of SaveOrder. That lets a test store any
    // kind, year or company, and even a number that is already in use. No offer, terms or extra
    // fields come with it.
    cnYear.execute(
        QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, DocId, DocDate, ActId, "
                       "SttsId, OrdIsOpen) VALUES (?, ?, ?, ?, ?, ?, '2026-05-01', 32, '1', '2')"),
        {id, pref, no, newId, oldId, docId});
    // One line of product 9, 1 at rate 10. LoadOrder does not show an order without lines, so with
    // this line in place a refusal to load the order must have another cause.
    cnYear.execute(
        QStringLiteral("INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate) "
                       "VALUES ((SELECT ifnull(max(SPOrdDetId), 0) + 1 FROM SPOrdDet), ?, 1, 9, 1, 1, 10)"),
        {id});
    return id;
}

// Sets what the link steps starting from a purchase order forbid once a later document has drawn
// on it: "1" the delete, "2" the edit, "4" both, and "0" neither. The rule has no effect on an
// order nobody drew on.
void setBaseEdit(const QString& rule) {
    cnMaster.execute(
        QStringLiteral("UPDATE AgQDef SET BaseEdit = ? WHERE NewId = 1 AND DocType1 = '2' AND DocId1 = 2"),
        {rule});
}

// A later document that drew on the order.
void drawOn(qint32 spOrdId) {
    // Marks the order as used without taking any quantity, as no LnkTrn1 or LnkTrn3 row goes with
    // it. The key 900 is fixed, so a test can call this once; anotherKindKeepsItsOwnDocuments
    // removes the row by that key.
    cnYear.execute(
        QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
                       "DocId) VALUES (900, 900, 1, 2, 2, '2', ?, 2)"),
        {spOrdId});
}

// Applies an edit to the lines of an order as loaded, naming each line by its
// place when it was loaded: "drop N", "qty N Q", "product N PRD", "order N N N"
// (the lines left, in their new order), "add PRD QTY RATE before N".
void applyEdit(QList<OrderLine>& lines, const QString& edit) {
    // The lines as they were numbered at load. An edit that changes a line writes the change here
    // too, so that the line can still be found by its old place.
    QList<OrderLine> loaded = lines;
    // Finds where loaded line n stands now by comparing whole lines, or -1 once it is gone. The
    // result is used unchecked, so an edit must not name a line it has already dropped.
    auto at = [&lines, &loaded](int n) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i] == loaded[n - 1]) return i;
        return -1;
    };
    // Steps are separated by semicolons and applied from left to right. In "drop 2; qty 3 60" the
    // 3 still means the line that was third at load, although it stands second by then.
    for (const QString& step : edit.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Skipping empty parts also removes the blank that follows a semicolon, so the first word
        // is the operation.
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = w.value(0);
        if (op == QLatin1String("drop")) {
            lines.removeAt(at(w[1].toInt()));
        } else if (op == QLatin1String("qty")) {
            // A reference into lines, so the change is made in place; the amount is worked out
            // again because it depends on the quantity.
            OrderLine& l = lines[at(w[1].toInt())];
            l.qty = Num(w[2]);
            l.amount = l.qty * l.rate;
            // Without this a later step naming the same line would compare against the old
            // quantity and find nothing.
            loaded[w[1].toInt() - 1] = l;
        } else if (op == QLatin1String("product")) {
            OrderLine& l = lines[at(w[1].toInt())];
            l.prdId = w[2].toInt();
            // Code and name belong to the former product, so they are cleared instead of being
            // left beside the new key.
            l.prdCode.clear();
            l.prdName.clear();
            loaded[w[1].toInt() - 1] = l;
        } else if (op == QLatin1String("order")) {
            // Collected in a separate list because at() searches lines, which must stay whole
            // until the last line has been found.
            QList<OrderLine> now;
            for (int i = 1; i < w.size(); ++i)
                now.append(lines[at(w[i].toInt())]);
            lines = now;
        } else if (op == QLatin1String("add")) {
            // In "add 13 10 5 before 3" the words after the operation are product, quantity and
            // rate; w[4] is the word "before" and w[5] the loaded line it goes in front of. The
            // new line is not in loaded, so later steps can not name it.
            OrderLine l;
            l.prdId = w[1].toInt();
            l.unitId = 1;
            l.qty = Num(w[2]);
            l.rate = Num(w[3]);
            l.amount = l.qty * l.rate;
            lines.insert(at(w[5].toInt()), l);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown edit ") + step));
        }
    }
    // Serial numbers are given out last. Doing it earlier would change the lines that at() still
    // has to match with their loaded copies.
    for (int i = 0; i < lines.size(); ++i)
        lines[i].srNo = i + 1;
}

// What the pending-line picker offers of one offer, line by line:
// "Sr.No:product quantity@rate", in the order of the lines.
QString offeredLines(qint32 step, qint32 offerId) {
    docservices::PendingLines picker;
    picker.load(cnMaster, 1, 2, step, 32, QDate(2026, 5, 31));
    QStringList out;
    for (const docservices::PendingLine& l : picker.lines(offerId))
        out << QStringLiteral("%1:%2 %3@%4")
                   .arg(l.poSrNo)
                   .arg(l.prdId)
                   .arg(l.balance.toString(), l.rate.toString(2));
    return out.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs a slot once for each row of its _data partner, with init() before and cleanup()
// after every row. Rows may therefore change the year, master and settings files freely: the next
// one starts from a new session and can count on the sample's keys and numbers.
class TestOrderStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void numberProposal_data();
    void numberProposal();
    void latestPrefixAndFind();
    void newOrderSavedAndReadBack();
    void openQuantityOrderOffersNothing();
    void linkedOrderTakesFromTheRequisition();
    void linkedSaveRechecksPendingQuantity();
    void offerKeyGivenToAnotherRequisitionOfTheVendor();
    void takenNumberIsReplaced();
    void editedOrderIsRewritten();
    void editOfADeletedOrder();
    void editAndDeleteOfAKeyGivenToAnotherOrder_data();
    void editAndDeleteOfAKeyGivenToAnotherOrder();
    void writeOfAnOrderChangedMeanwhile_data();
    void writeOfAnOrderChangedMeanwhile();
    void editRacingAnotherUser_data();
    void editRacingAnotherUser();
    void numberLimit_data();
    void numberLimit();
    void failedSaveLeavesNothing();
    void editRules_data();
    void editRules();
    void editKeepsWhatLaterDocumentsTook_data();
    void editKeepsWhatLaterDocumentsTook();
    void editCarriesEachTakeToItsLine_data();
    void editCarriesEachTakeToItsLine();
    void deleteRestoresThePendingQuantity();
    void failedDeleteLeavesEverything_data();
    void failedDeleteLeavesEverything();
    void deleteRefusals_data();
    void deleteRefusals();
    void cancelAndUncancel();
    void cancelRefusals();
    void onlyOwnCompanyYearAndKind();
    void anotherKindKeepsItsOwnDocuments();
    void malformedStoredValueIsReported_data();
    void malformedStoredValueIsReported();
    void lookupsFoldNames_data();
    void lookupsFoldNames();
    void rounding_data();
    void rounding();
    void readOfAHeldFile_data();
    void readOfAHeldFile();

private:
    // Owned for the length of one test run. The global connections that the tests use are worked
    // with only between init() and cleanup().
    std::unique_ptr<testsupport::SampleSession> m_session;
};

void TestOrderStore::init() {
    // The session's date, 4 May 2026, is also the date the Order helper puts on its orders.
    m_session = std::make_unique<testsupport::SampleSession>(QDate(2026, 5, 4));
}

void TestOrderStore::cleanup() {
    // Ends the session here, also after a failed test. If it were left to the assignment in
    // init(), the new session would be built before the old one was destroyed.
    m_session.reset();
}

// The sample's purchase orders are PO/1 and PO/2, hence 3 for that prefix. A prefix nobody has
// used starts at 1, and so does the empty one.
void TestOrderStore::numberProposal_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("next");
    QTest::newRow("sample prefix") << "PO/" << qint64(3);
    // Letter case and surrounding blanks do not make a new series: this finds the same orders as
    // "PO/".
    QTest::newRow("lower case with blanks") << " po/ " << qint64(3);
    QTest::newRow("new prefix") << "X" << qint64(1);
    // Of the four orders stored under A, number 1 is active and number 2 cancelled, and both
    // count. Numbers 9 and 8 belong to another kind and another year and do not, so the proposal
    // is 3 and not 10.
    QTest::newRow("cancelled counts") << "a " << qint64(3);
    QTest::newRow("empty prefix") << "" << qint64(1);
}

// The A orders are stored for every row, which also shows that they leave the proposals for other
// prefixes alone.
void TestOrderStore::numberProposal() {
    QFETCH(QString, typed);
    QFETCH(qint64, next);
    insertOrder(QStringLiteral("A"), 1, kPurchaseOrder);
    insertOrder(QStringLiteral("A"), 2, kCancelledOrder);
    insertOrder(QStringLiteral("A"), 9, 5);                    // a requisition
    insertOrder(QStringLiteral("A"), 8, kPurchaseOrder, 1, 1); // another year
    QCOMPARE(ProposeDocNo(cnYear, kCtx, typed), next);
}

void TestOrderStore::latestPrefixAndFind() {
    // In the sample the requisition BR/1 has key 1, PO/1 key 2 and PO/2 key 3. FindOrder ignores
    // the case of the prefix and returns the key, or 0 when nothing matches.
    QCOMPARE(LatestPrefix(cnYear, kCtx), QStringLiteral("PO/"));
    QCOMPARE(FindOrder(cnYear, kCtx, QStringLiteral("po/"), 2), 3);
    const qint32 cancelled = insertOrder(QStringLiteral("C"), 4, kCancelledOrder);
    // A cancelled order is still found by its number, though BrowseList below leaves it out.
    QCOMPARE(FindOrder(cnYear, kCtx, QStringLiteral("C"), 4), cancelled);
    QCOMPARE(FindOrder(cnYear, kCtx, QStringLiteral("BR/"), 1), 0); // a requisition is no order
    QCOMPARE(FindOrder(cnYear, kCtx, QStringLiteral("PO/"), 7), 0);
    const QList<BrowseRow> all = BrowseList(cnYear, kCtx, QString());
    QCOMPARE(all.size(), 2); // active orders only
    QCOMPARE(BrowseList(cnYear, kCtx, QStringLiteral("C")).size(), 0);
    // ReadNumber accepts both the active and the cancelled kind and tells which of them the order
    // has now.
    QCOMPARE(ReadNumber(cnYear, kCtx, cancelled)->docId, kCancelledOrder);
}

// Follows one order from the entry grid through the save into each table it writes, then back
// through LoadOrder. The figures entry worked out are the reference for both the stored columns
// and the loaded document.
void TestOrderStore::newOrderSavedAndReadBack() {
    Order o;
    o.add(QStringLiteral("BR-6205"), QStringLiteral("100"));
    o.add(QStringLiteral("BR-6308"), QStringLiteral("10"));
    QVERIFY(o.entry.commitText(0, ColRate, QStringLiteral("145")).accepted);
    QVERIFY(o.entry.commitText(1, ColRate, QStringLiteral("410")).accepted);
    QVERIFY(o.entry.commitText(1, ColDiscRate, QStringLiteral("5")).accepted);
    // Gives the second line its own tax, so that the two lines must be stored and read back with
    // different tax types.
    o.entry.commitTaxType(1, QStringLiteral("CST"));
    QVERIFY(o.entry.commitText(0, ColRemark, QStringLiteral("Sealed both sides")).accepted);
    // Typed in small letters on purpose; the term found is PAYMENT with key 1, which the stored
    // row and the loaded name confirm below.
    QVERIFY(o.entry.commitTerm(0, QStringLiteral("payment"), true).accepted);
    o.entry.commitTermValue(0, QStringLiteral("30 days"));
    o.entry.extras[0].value = QStringLiteral("IND/26/030");
    o.entry.extras[2].value = QStringLiteral("21");
    o.entry.boxKey(PackRate);
    o.entry.boxChanged(PackRate, C("1"), true);
    o.entry.docTaxChanged(DocTax::LST);
    const Footer f = o.entry.footer;
    // 100 x 145 with 12.5 % LST, and 10 x 410 less 5 % with 2 % CST.
    QCOMPARE(Fmt(f.gross), QStringLiteral("20285.40"));

    const SaveResult r = o.save();
    QVERIFY2(r.ok, qPrintable(r.message));
    // T/1 was free, so the number typed is the number saved.
    QVERIFY(!r.renumbered);
    QCOMPARE(r.docNo, qint64(1));
    QCOMPARE(r.spOrdId, 4);

    db::Recordset h = cnYear.query(QStringLiteral("SELECT * FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId});
    QVERIFY(!h.eof());
    QCOMPARE(h["DocPref"].toString(), QStringLiteral("T/"));
    QCOMPARE(h["DocId"].toInt(), 2);
    QCOMPARE(h["NewId"].toInt(), 1);
    QCOMPARE(h["OldId"].toInt(), 2);
    QCOMPARE(h["GrpId"].toInt(), 4);
    QCOMPARE(h["ActId"].toInt(), 32);
    QCOMPARE(h["DocDate"].toString(), QStringLiteral("2026-05-04"));
    QCOMPARE(h["EffDate"].toString(), QStringLiteral("2026-05-10"));
    // The header's texts are stored as codes: order type BO as "1" and document tax LST as "3".
    // The job work number goes into IdMark1, and "2" in OrdIsOpen marks an order with fixed
    // quantities.
    QCOMPARE(h["OrdType"].toString(), QStringLiteral("1"));
    QCOMPARE(h["STaxType"].toString(), QStringLiteral("3"));
    QCOMPARE(h["IdMark1"].toString(), QStringLiteral("JW-7"));
    QCOMPARE(h["OrdIsOpen"].toString(), QStringLiteral("2"));
    QCOMPARE(h["SttsId"].toString(), QStringLiteral("1"));
    QCOMPARE(h["UserId"].toInt(), 1);
    // The order's own row does not carry its amount. The gross is stored with the offer in
    // LnkNew1, checked further down.
    QCOMPARE(h["DocAmt"].toDouble(), 0.0);
    // The columns hold floating-point numbers. They are turned back into Currency before
    // comparing, so that binary fractions do not count as differences.
    QCOMPARE(Currency::fromDouble(h["PackChrgVal"].toDouble()), f.box[PackVal]);
    QCOMPARE(Currency::fromDouble(h["ExcRate"].toDouble()), f.dutyRate);
    QCOMPARE(Currency::fromDouble(h["ExcVal"].toDouble()), f.dutyVal);
    QCOMPARE(Currency::fromDouble(h["STaxVal"].toDouble()), f.box[STaxVal]);
    QCOMPARE(Currency::fromDouble(h["RoundUp"].toDouble()), f.round);
    // Lets go of the query before the next one starts; the same is done with the other record sets
    // in this test.
    h = db::Recordset();

    db::Recordset d = cnYear.query(
        QStringLiteral(
            "SELECT SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, Disc1Val, PrdExt3, DRemark FROM SPOrdDet "
            "WHERE SPOrdId = ? ORDER BY SrNo"),
        {r.spOrdId});
    // Each stored line becomes one text, so a single comparison covers all its columns and the
    // number of lines as well.
    QStringList lines;
    for (; !d.eof(); d.next())
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(d[0].toInt())
                     .arg(d[1].toInt())
                     .arg(d[2].toDouble())
                     .arg(d[3].toInt())
                     .arg(d[4].toDouble())
                     .arg(d[5].toDouble())
                     .arg(d[6].toDouble())
                     .arg(d[7].toString(), d[8].toString());
    // The second line's 205 is 5 % of 4100. The eighth value is the tax type, 2 for the LST line
    // and 3 for the CST line, and the blank at the very end is the empty remark.
    QCOMPARE(lines, QStringList({QStringLiteral("1 9 100 1 145 0 0 2 Sealed both sides"),
                                 QStringLiteral("2 10 10 1 410 5 205 3 ")}));
    d = db::Recordset();
    // Terms are stored by key with their typed value, not by name.
    QCOMPARE(
        count(QStringLiteral(
                  "SELECT count(*) FROM SPOrdTerm WHERE SPOrdId = ? AND TermId = 1 AND TermVal = '30 days'"),
              {r.spOrdId}),
        1);
    // Every extra field is stored, empty values too.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = ? AND SpFldDocType = '2'"),
                   {r.spOrdId}),
             4);
    // The offer to invoices carries the gross.
    db::Recordset offer = cnYear.query(
        QStringLiteral(
            "SELECT LnkNew1Id, AgQDefId, DocId, DocPref, DocNo, DocAmt, GrpId FROM LnkNew1 WHERE TrnId = ? "
            "AND DocType = '2'"),
        {r.spOrdId});
    QVERIFY(!offer.eof());
    // Step 2 leads from purchase orders to purchase invoices. The offer is how a later document
    // finds this order and its pending lines.
    QCOMPARE(offer["AgQDefId"].toInt(), 2);
    QCOMPARE(offer["DocId"].toInt(), 2);
    QCOMPARE(Currency::fromDouble(offer["DocAmt"].toDouble()), f.gross);
    const qint32 offerId = offer[0].toInt();
    offer = db::Recordset();
    // The offer has a line for each line of the order, with the quantity that may still be taken.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offerId}), 2);
    QCOMPARE(
        one(QStringLiteral("SELECT Qty FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 2"), {offerId}).toDouble(),
        10.0);
    // LnkTrn1 is written for a document that draws on another. This order was typed by hand, so it
    // has none.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkTrn1 WHERE TrnId = ?"), {r.spOrdId}), 0);

    // Read back as the window shows it.
    const std::optional<OrderDoc> back = LoadOrder(cnYear, cnMaster, kCtx, r.spOrdId);
    QVERIFY(back);
    QCOMPARE(back->header.docPref, QStringLiteral("T/"));
    QCOMPARE(back->header.actCode, QStringLiteral("GBH01"));
    QCOMPARE(back->header.actName, QStringLiteral("GODAVARI BEARING HOUSE"));
    QCOMPARE(back->header.ordType, QStringLiteral("BO"));
    QCOMPARE(back->header.staxType, DocTax::LST);
    QCOMPARE(back->lines.size(), 2);
    // Amounts and totals of the loaded lines have to agree with those the entry grid worked out,
    // or an order would show other figures after saving than before.
    const QList<OrderLine> shown = o.entry.lines();
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back->lines[i].prdCode, shown[i].prdCode);
        QCOMPARE(back->lines[i].unitName, QStringLiteral("Nos"));
        QCOMPARE(back->lines[i].amount, shown[i].amount);
        QCOMPARE(back->lines[i].total, shown[i].total);
        QCOMPARE(back->lines[i].remark, shown[i].remark);
    }
    QCOMPARE(back->lines[0].taxType, QStringLiteral("LST"));
    QCOMPARE(back->lines[1].taxType, QStringLiteral("CST"));
    QCOMPARE(back->terms.size(), 1);
    QCOMPARE(back->terms[0].termName, QStringLiteral("PAYMENT"));
    QCOMPARE(back->extras.size(), 4);
    QCOMPARE(back->extras[2].value, QStringLiteral("21"));
    // The totals of the footer must come out the same after loading, including the net before and
    // after rounding.
    QCOMPARE(back->footer.net, f.net);
    QCOMPARE(back->footer.rndNet, f.rndNet);
    QCOMPARE(back->footer.subTot2, f.subTot2);
}

// Covers both ways to such an order: entered as one, and changed into one by an edit. Later
// documents can not draw on an order without fixed quantities, so neither may have an offer.
void TestOrderStore::openQuantityOrderOffersNothing() {
    Order o;
    // Set before add(), which then leaves the quantity alone.
    o.entry.openQty = true;
    o.add(QStringLiteral("RM-EN8-32"), {});
    const SaveResult r = o.save();
    QVERIFY(r.ok);
    // An open quantity is stored as -1 on the line and as OrdIsOpen "1" on the order; LoadOrder
    // turns it back into the line's open flag.
    QCOMPARE(one(QStringLiteral("SELECT Qty FROM SPOrdDet WHERE SPOrdId = ?"), {r.spOrdId}).toDouble(), -1.0);
    QCOMPARE(one(QStringLiteral("SELECT OrdIsOpen FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}).toString(),
             QStringLiteral("1"));
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {r.spOrdId}),
        0);
    const std::optional<OrderDoc> back = LoadOrder(cnYear, cnMaster, kCtx, r.spOrdId);
    QVERIFY(back && back->lines[0].open);

    // The sample order PO/2 turned into an open-quantity order loses its offer.
    std::optional<OrderDoc> po2 = LoadOrder(cnYear, cnMaster, kCtx, 3);
    QVERIFY(po2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'")), 1);
    SaveRequest req;
    // The loaded document brings its own key in the header, and isNew = false makes the save
    // rewrite that order. Only the header's flag is changed; the lines keep the quantities they
    // were loaded with.
    req.doc = *po2;
    req.doc.header.openQty = true;
    req.isNew = false;
    QVERIFY(SaveOrder(cnYear, cnMaster, kCtx, req).ok);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'")), 0);
    // The sample's offer of PO/2 has key 3. Its lines have to go together with it, or they would
    // belong to no offer.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = 3")), 0);
}

// Picks two lines of BR/1 through step 1, takes one of them whole and part of the other, and
// follows the take through the three link tables to the quantity still pending.
void TestOrderStore::linkedOrderTakesFromTheRequisition() {
    QCOMPARE(LnkMdl::PendQty(kRequisition, 2), C("250"));
    QCOMPARE(LnkMdl::PendQty(kRequisition, 4), C("1200"));
    Order o;
    o.header.actId = 31;
    // Party 31 is the vendor the requisition is offered to, and entry has its own copy of the
    // party from the constructor.
    o.entry.actId = 31;
    // Fills the grid from picked lines: product 2 with its 250 pending and product 4 with 1200.
    // The quantities are the same as the two just read from the requisition.
    QVERIFY(
        o.entry.showGrid({{2, C("250"), C("69"), 2, 1, true, 2}, {4, C("1200"), C("58"), 3, 1, true, 3}}));
    // Tells the store that the lines came from links. It is stored as SttsId "2", where a typed
    // order has "1".
    o.entry.sttsId = kFromLinks;
    // Less than the pending 1200, so 1200 - 1000 = 200 must stay pending; the 250 of the first
    // line are taken completely.
    QVERIFY(o.entry.commitText(1, ColQty, QStringLiteral("1000")).accepted);
    const SaveResult r = o.save(true, 1);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.lnkTrn1Id > 0);

    QCOMPARE(one(QStringLiteral("SELECT SttsId FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}).toString(),
             QStringLiteral("2"));
    db::Recordset t1 =
        cnYear.query(QStringLiteral("SELECT AgQDefId, DocId, DocNo, DocAmt FROM LnkTrn1 WHERE LnkTrn1Id = ?"),
                     {r.lnkTrn1Id});
    QVERIFY(!t1.eof());
    QCOMPARE(t1[0].toInt(), 1);
    QCOMPARE(t1[1].toInt(), 2);
    // The take carries the order's gross, as the offer does.
    QCOMPARE(Currency::fromDouble(t1[3].toDouble()), o.entry.footer.gross);
    t1 = db::Recordset();
    // LnkTrn2 names the document drawn on: order key 1 of kind 5, the requisition. One row is
    // enough for both lines.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkTrn2 WHERE LnkTrn1Id = ? AND TrnId = 1 AND DocId = 5"),
              {r.lnkTrn1Id}),
        1);
    // LnkTrn3 has one row per line taken. Both have SrNo 1 here, so that column does not number
    // the lines of the new order.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkTrn3 WHERE LnkTrn1Id = ? AND SrNo = 1"), {r.lnkTrn1Id}),
        2);
    QCOMPARE(LnkMdl::PendQty(kRequisition, 2), C("0"));
    QCOMPARE(LnkMdl::PendQty(kRequisition, 4), C("200"));
    // The new order offers itself to invoices too.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND AgQDefId = 2"), {r.spOrdId}),
        1);
}

// Two orders are filled from the same 250 pending. The first is saved with 100, and the second
// still asks for 250 where 150 are left. The store must look at the pending quantity again when it
// saves, not trust what was shown when the lines were picked.
void TestOrderStore::linkedSaveRechecksPendingQuantity() {
    // Another order took 100 of the 250 pending since the lines were picked.
    Order other;
    other.header.actId = 31;
    other.entry.actId = 31;
    other.entry.showGrid({{2, C("250"), C("69"), 2, 1, true, 2}});
    other.entry.sttsId = kFromLinks;
    QVERIFY(other.entry.commitText(0, ColQty, QStringLiteral("100")).accepted);
    QVERIFY(other.save(true, 1).ok);

    // Entered with the quantity as first offered. It is T/2 because the other order has just used
    // T/1.
    Order o;
    o.header.docNo = 2;
    o.header.actId = 31;
    o.entry.actId = 31;
    o.entry.showGrid({{2, C("250"), C("69"), 2, 1, true, 2}});
    o.entry.sttsId = kFromLinks;
    // Counted after the first order was saved, so a refused save must leave exactly this many.
    const int before = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    SaveResult r = o.save(true, 1);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    // The window adds which product, which line and how much is still pending.
    QCOMPARE(r.detail, QStringLiteral("Another user took from the same pending lines meanwhile: only 150 of "
                                      "EN8 BRIGHT BAR 50 MM DIA (RM-EN8-50) is still pending on line 2 of "
                                      "BR/1."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), before);
    // The first order got key 4; a line with a higher key would be left over from the refused
    // save.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId > 4")), 0);
    QCOMPARE(LnkMdl::PendQty(kRequisition, 2), C("150"));

    // The offer gone altogether.
    cnYear.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = 1"));
    // 150 would fit what was pending, so the refusal can only come from the missing offer.
    QVERIFY(o.entry.commitText(0, ColQty, QStringLiteral("150")).accepted);
    r = o.save(true, 1);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't Save. Some problem occured while saving."));
}

// The lines were picked from BR/1's offer; meanwhile its key went to another
// requisition of the same vendor through the same step: nothing is taken.
void TestOrderStore::offerKeyGivenToAnotherRequisitionOfTheVendor() {
    // The pending quantity is enough all the time in this test. What differs is the document
    // behind the offer key, which the store can tell only from the stamp read when the lines were
    // picked.
    Order o;
    o.header.actId = 31;
    o.entry.actId = 31;
    QVERIFY(o.entry.showGrid({{2, C("250"), C("69"), 2, 1, true, 2}}));
    o.entry.sttsId = kFromLinks;
    SaveRequest req = o.request(true, 1);
    // Ties offer key 1 to the stamp of the document it belonged to at picking. Requests without
    // such a stamp are saved as well, as the linked orders above show, so the check needs this
    // entry.
    req.picked.insert(1, *docservices::ReadStamp(cnYear, docservices::kOfferTable, 1));
    // Key, vendor, step and quantities stay as they are; the changed document number makes it
    // another requisition's offer.
    cnYear.execute(QStringLiteral("UPDATE LnkNew1 SET DocNo = 9 WHERE LnkNew1Id = 1"));
    const int before = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, req);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), before);
    // Picked as it still stands, it is taken.
    cnYear.execute(QStringLiteral("UPDATE LnkNew1 SET DocNo = 1 WHERE LnkNew1Id = 1"));
    // The same request again, unchanged: the refused save left nothing behind that would stop it
    // now that the stamp matches.
    const SaveResult again = SaveOrder(cnYear, cnMaster, kCtx, req);
    QVERIFY2(again.ok, qPrintable(again.message));
}

void TestOrderStore::takenNumberIsReplaced() {
    // Numbers 1 to 5 are active and 7 is cancelled, which leaves 6 free when the order is entered.
    for (int n = 1; n <= 5; ++n)
        insertOrder(QStringLiteral("K"), n, kPurchaseOrder);
    insertOrder(QStringLiteral("K"), 7, kCancelledOrder);
    Order o;
    o.header.docPref = QStringLiteral("k");
    o.header.docNo = 6;
    o.add(QStringLiteral("BR-6205"), QStringLiteral("1"));
    // Stored with a trailing blank and a capital, yet it has to count as the same prefix as the
    // typed "k".
    insertOrder(QStringLiteral("K "), 6, kPurchaseOrder); // another user took 6 meanwhile
    const SaveResult r = o.save();
    QVERIFY(r.ok);
    QVERIFY(r.renumbered);
    QCOMPARE(r.typedNo, qint64(6));
    // The new number is the highest in the series plus 1, and the cancelled 7 counts as used: 7 +
    // 1 = 8.
    QCOMPARE(r.docNo, qint64(8)); // never the cancelled order's 7
    QCOMPARE(r.message, QStringLiteral("Order No. k/6 has been taken by another order meanwhile.\n"
                                       "This order is saved as Order No. k/8."));
    QCOMPARE(one(QStringLiteral("SELECT DocNo FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}).toInt(), 8);
    // The offer must carry the number the order was saved under, as later documents show it from
    // there.
    QCOMPARE(one(QStringLiteral("SELECT DocNo FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {r.spOrdId})
                 .toInt(),
             8);
}

// Saves PO/2 again with one line and one term fewer, and with a prefix and number that an edit may
// not change. The order and its offer keep their keys, so links to them remain valid.
void TestOrderStore::editedOrderIsRewritten() {
    std::optional<OrderDoc> po = LoadOrder(cnYear, cnMaster, kCtx, 3);
    QVERIFY(po);
    const qint32 offerId =
        one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'")).toInt();
    // Cancels the order behind the loaded copy, in the order and in its offer, as CancelOrder
    // does.
    cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 6 WHERE SPOrdId = 3"));
    cnYear.execute(QStringLiteral("UPDATE LnkNew1 SET DocId = 6 WHERE LnkNew1Id = ?"), {offerId});
    SaveRequest req;
    req.doc = *po;
    req.doc.lines.removeLast();
    req.doc.terms.removeFirst();
    req.doc.header.docPref = QStringLiteral("changed");
    req.doc.header.docNo = 99;
    // No stamp is set in req.shown, so the store does not compare the order with what was loaded.
    // With a stamp, as in writeOfAnOrderChangedMeanwhile, an edit of an order cancelled meanwhile
    // is refused.
    req.isNew = false;
    const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.spOrdId, 3);
    // Prefix and number stay; a cancelled order saved again is active.
    QCOMPARE(one(QStringLiteral("SELECT DocPref || DocNo || '/' || DocId FROM SPOrd WHERE SPOrdId = 3"))
                 .toString(),
             QStringLiteral("PO/2/2"));
    // PO/2 had three lines and five terms. Exact counts show that the old rows were replaced and
    // not added to.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 3")), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdTerm WHERE SPOrdId = 3")), 4);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SpFldDet WHERE SPId = 3 AND SpFldDocType = '2'")), 4);
    QCOMPARE(
        one(QStringLiteral("SELECT LnkNew1Id || '/' || DocId FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'"))
            .toString(),
        QStringLiteral("%1/2").arg(offerId));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offerId}), 2);
}

// Only the order's own row is deleted, not its lines. The three lines still there afterwards show
// that the refused save did not touch them.
void TestOrderStore::editOfADeletedOrder() {
    std::optional<OrderDoc> po = LoadOrder(cnYear, cnMaster, kCtx, 3);
    QVERIFY(po);
    cnYear.execute(QStringLiteral("DELETE FROM SPOrd WHERE SPOrdId = 3"));
    SaveRequest req;
    req.doc = *po;
    req.isNew = false;
    const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, req);
    QVERIFY(!r.ok);
    QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
    QCOMPARE(r.tone, docservices::Tone::Warning);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 3")), 3);
}

// User A shows order T/1; on a connection of their own user B deletes it and
// saves a new order T/1, which gets the same key (highest + 1). A's edit or
// delete must not land on B's order.
void TestOrderStore::editAndDeleteOfAKeyGivenToAnotherOrder_data() {
    // Each of the first two rows changes one thing about B's order, the vendor or the date, while
    // prefix, number and key agree with A's. One difference must be enough to tell them apart. The
    // last row is the counterpart in which A's edit and delete go through.
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<qint32>("bParty");
    QTest::addColumn<QDate>("bDate");
    QTest::newRow("another vendor") << true << qint32(31) << QDate(2026, 5, 4);
    QTest::newRow("another date") << true << qint32(32) << QDate(2026, 5, 5);
    QTest::newRow("nobody touched it") << false << qint32(0) << QDate();
}

// Passes A's stamp to save, cancel and delete in turn. All three must be refused on B's order, and
// B's lines and vendor must come through unchanged.
void TestOrderStore::editAndDeleteOfAKeyGivenToAnotherOrder() {
    QFETCH(bool, replaced);
    QFETCH(qint32, bParty);
    QFETCH(QDate, bDate);
    Order a;
    a.add(QStringLiteral("BR-6205"), QStringLiteral("100"));
    const SaveResult saved = a.save();
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const qint32 id = saved.spOrdId;
    // Read at the moment A's window shows the order. The store later compares the row with this
    // stamp, since the key alone does not say whose order it is.
    const std::optional<docservices::DocNumber> shown =
        docservices::ReadStamp(cnYear, docservices::kOrderTable, id);
    QVERIFY(shown);

    if (replaced) {
        // B works on a connection of their own, as a second copy of the program would; it closes
        // at the end of this block, before A writes.
        db::Connection other;
        other.open(cnYear.path(), Globals::dbKey());
        QVERIFY(DeleteOrder(other, cnMaster, kCtx, id).ok);
        Order b;
        b.header.actId = bParty;
        b.header.docDate = bDate;
        b.entry.actId = bParty;
        b.entry.docDate = bDate;
        b.add(QStringLiteral("BR-6308"), QStringLiteral("7"));
        const SaveResult bSaved = SaveOrder(other, cnMaster, kCtx, b.request());
        QVERIFY2(bSaved.ok, qPrintable(bSaved.message));
        // Makes sure the situation has really come about: A's order had the highest key, so
        // deleting it frees exactly that key for the next save.
        QCOMPARE(bSaved.spOrdId, id);
    }
    // Taken after B's save, so it holds B's lines in the replaced rows and A's own otherwise.
    const QString lines =
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPOrdDet WHERE SPOrdId = ?"),
            {id})
            .toString();

    a.header.remarks = QStringLiteral("A's edit");
    SaveRequest edit = a.request(false);
    // The Order helper does not learn its key from the save, so an edit has to be given it by
    // hand.
    edit.doc.header.spOrdId = id;
    edit.shown = shown;
    const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, edit);
    QCOMPARE(r.ok, !replaced);
    if (replaced) {
        QCOMPARE(r.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPOrdDet "
                                    "WHERE SPOrdId = ?"),
                     {id})
                     .toString(),
                 lines);
        QCOMPARE(one(QStringLiteral("SELECT ActId FROM SPOrd WHERE SPOrdId = ?"), {id}).toInt(), bParty);
    }

    if (replaced) {
        // Left out when nobody touched the order, because there the cancel would go through and
        // the delete below would then meet an order whose kind had changed.
        const CancelResult c = CancelOrder(cnYear, kCtx, id, shown);
        QVERIFY(!c.ok && !c.changed);
        QCOMPARE(c.message, QStringLiteral("Can't save. Somebody else has deleted this record."));
        QCOMPARE(one(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = ?"), {id}).toInt(),
                 kPurchaseOrder);
    }

    // In the untouched row A has just saved an edit, and the stamp from before that edit is still
    // accepted: a changed remark does not make it another order.
    const StoreResult del = DeleteOrder(cnYear, cnMaster, kCtx, id, shown);
    QCOMPARE(del.ok, !replaced);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId = ?"), {id}), replaced ? 1 : 0);
    if (replaced)
        QCOMPARE(del.message, QStringLiteral("Can't delete. Somebody else has deleted this record."));
}

// The rows an order's save writes, as one text.
QString orderRows(qint32 spOrdId) {
    // Four parts joined by "/": header fields, lines, number of offers and number of offer lines.
    // In SQL a null operand makes the whole || expression null, hence the ifnull around the
    // remark. The kind is not included, so a test about cancelling has to add DocId itself.
    return QStringList{
        one(QStringLiteral("SELECT DocDate || '|' || ActId || '|' || OrdIsOpen || '|' || ifnull(DocRmk, '') "
                           "FROM SPOrd WHERE SPOrdId = ?"),
            {spOrdId})
            .toString(),
        one(QStringLiteral("SELECT group_concat(PrdId || ':' || Qty, ' ') FROM SPOrdDet WHERE SPOrdId = ?"),
            {spOrdId})
            .toString(),
        one(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE TrnId = ? AND DocType = '2'"), {spOrdId})
            .toString(),
        one(QStringLiteral("SELECT count(*) FROM LnkNew2 n2 JOIN LnkNew1 n1 ON n1.LnkNew1Id = n2.LnkNew1Id "
                           "WHERE n1.TrnId = ? AND n1.DocType = '2'"),
            {spOrdId})
            .toString()}
        .join(QLatin1Char('/'));
}

// User A shows an order (active, or cancelled for the "uncancel" rows); user
// B cancels, uncancels or deletes it meanwhile. A's edit, delete, cancel or
// uncancel is refused with what B did, and changes nothing.
void TestOrderStore::writeOfAnOrderChangedMeanwhile_data() {
    QTest::addColumn<QString>("move"); // B's: "cancel", "uncancel" or "delete"
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("message");
    // One wording for all three writes; only the verb changes with what A tried to do.
    const QString uncancelled = QStringLiteral(
        "Can't %1. Somebody else has changed this order meanwhile: it is no longer cancelled.");
    // CancelOrder switches an order over in either direction. A means to uncancel, but B has
    // already done so, and without the check A's call would cancel the order again.
    QTest::newRow("uncancel, uncancelled") << "uncancel"
                                           << "cancel" << uncancelled.arg(QLatin1String("uncancel"));
    QTest::newRow("edit, uncancelled") << "uncancel"
                                       << "save" << uncancelled.arg(QLatin1String("save"));
    QTest::newRow("delete, uncancelled") << "uncancel"
                                         << "delete" << uncancelled.arg(QLatin1String("delete"));
    QTest::newRow("edit, cancelled") << "cancel"
                                     << "save"
                                     << "Can't save. Somebody else has cancelled this order meanwhile.";
    QTest::newRow("delete, cancelled") << "cancel"
                                       << "delete"
                                       << "Can't delete. Somebody else has cancelled this order meanwhile.";
    // The same in the other direction: a second cancel would make the order active again, the
    // opposite of what A wanted.
    QTest::newRow("cancel, cancelled") << "cancel"
                                       << "cancel"
                                       << "Can't cancel. Somebody else has cancelled this order meanwhile.";
    QTest::newRow("edit, deleted") << "delete"
                                   << "save"
                                   << "Can't save. Somebody else has deleted this record.";
    QTest::newRow("delete, deleted") << "delete"
                                     << "delete"
                                     << "Can't delete. Somebody else has deleted this record.";
}

// Stores an order, reads A's stamp, lets B act on another connection, then tries A's write with
// the old stamp. A snapshot from after B's action shows whether A's refused write changed
// anything.
void TestOrderStore::writeOfAnOrderChangedMeanwhile() {
    QFETCH(QString, move);
    QFETCH(QString, write);
    QFETCH(QString, message);
    Order a;
    a.add(QStringLiteral("BR-6205"), QStringLiteral("100"));
    const SaveResult saved = a.save();
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const qint32 id = saved.spOrdId;
    // For these rows the order must be cancelled before the stamp is read, so that A's stamp says
    // cancelled.
    if (move == QLatin1String("uncancel")) QVERIFY(CancelOrder(cnYear, kCtx, id).changed);
    const std::optional<docservices::DocNumber> shown =
        docservices::ReadStamp(cnYear, docservices::kOrderTable, id);
    QVERIFY(shown);
    {
        // The inner block closes B's connection before A goes on.
        db::Connection other;
        other.open(cnYear.path(), Globals::dbKey());
        // One call serves both "cancel" and "uncancel", since CancelOrder goes by the kind the
        // order has at the time.
        if (move != QLatin1String("delete"))
            QVERIFY(CancelOrder(other, kCtx, id).changed);
        else
            QVERIFY(DeleteOrder(other, cnMaster, kCtx, id).ok);
    }
    // max() gives a row even when the order is gone, and ifnull turns it into 0, so the text can
    // also be compared for a deleted order.
    const QString before =
        orderRows(id) + QLatin1Char('|') +
        one(QStringLiteral("SELECT ifnull(max(DocId), 0) FROM SPOrd WHERE SPOrdId = ?"), {id}).toString();
    QString said;
    if (write == QLatin1String("save")) {
        a.header.remarks = QStringLiteral("A's edit");
        SaveRequest edit = a.request(false);
        edit.doc.header.spOrdId = id;
        edit.shown = shown;
        const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, edit);
        QVERIFY(!r.ok);
        said = r.message;
    } else if (write == QLatin1String("delete")) {
        const StoreResult r = DeleteOrder(cnYear, cnMaster, kCtx, id, shown);
        QVERIFY(!r.ok);
        said = r.message;
    } else {
        const CancelResult r = CancelOrder(cnYear, kCtx, id, shown);
        QVERIFY(!r.ok && !r.changed);
        said = r.message;
    }
    QCOMPARE(said, message);
    QCOMPARE(
        orderRows(id) + QLatin1Char('|') +
            one(QStringLiteral("SELECT ifnull(max(DocId), 0) FROM SPOrd WHERE SPOrdId = ?"), {id}).toString(),
        before);
}

// Another copy of the program, on its own connection to the year file, saves
// a schedule for the order or draws on it after this one loaded the order for
// editing and before it saves.
void TestOrderStore::editRacingAnotherUser_data() {
    // A row with an empty message expects the edit to be saved. A schedule fixes the order's
    // vendor, date and Open Quantity but leaves the remark free, and the row without a schedule
    // shows that clearing Open Quantity is otherwise allowed.
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // Taken from the store's own function, so the rows follow its wording.
    const QString scheduled = ScheduledMeanwhileText();
    QTest::newRow("schedule, Open Quantity cleared") << "schedule"
                                                     << "fixed" << scheduled;
    QTest::newRow("schedule, vendor changed") << "schedule"
                                              << "vendor" << scheduled;
    QTest::newRow("schedule, date changed") << "schedule"
                                            << "date" << scheduled;
    QTest::newRow("schedule, only the remark changed") << "schedule"
                                                       << "remark" << QString();
    QTest::newRow("no schedule, Open Quantity cleared") << ""
                                                        << "fixed" << QString();
    QTest::newRow("drawn on, step forbids the edit")
        << "drawn"
        << "remark" << QStringLiteral("In Link defination it is defined that it can not be Edited.");
}

// The restrictions are read twice: at load, where none applies, and inside the save, where the
// other user's work must be seen. If the store relied on the first reading, the edit would go
// through.
void TestOrderStore::editRacingAnotherUser() {
    QFETCH(QString, other);
    QFETCH(QString, change);
    QFETCH(QString, message);
    cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '1' WHERE SPOrdId = 3"));
    // Rule "2" forbids the edit, but only for an order drawn on, so it makes a difference in the
    // "drawn" row alone.
    setBaseEdit(QStringLiteral("2"));

    // This user loads the open-quantity order PO/2: nothing locks its date, vendor or Open Quantity yet.
    const std::optional<OrderDoc> po = LoadOrder(cnYear, cnMaster, kCtx, 3);
    QVERIFY(po);
    const OrderUse atLoad = ReadUse(cnYear, cnMaster, kCtx, 3);
    // Confirms that nothing stood in the way at load, so a refusal below can only come from the
    // check made while saving.
    QVERIFY(!atLoad.scheduled && !atLoad.forbidEdit);

    db::Connection second;
    second.open(cnYear.path(), Globals::dbKey());
    if (other == QLatin1String("schedule")) {
        // Picks the order as the schedule entry would and takes its header and lines, adding just
        // the schedule's number and period.
        const sch::OrderPick pick = sch::PickOrder(second, cnMaster, kCtx, 3);
        QVERIFY(pick.ok);
        sch::SchDoc d;
        d.header = pick.header;
        d.header.schNo = QStringLiteral("1");
        d.header.schDate = d.header.frDt = QDate(2026, 5, 4);
        d.header.toDt = QDate(2026, 5, 31);
        d.lines = pick.lines;
        const sch::SchResult saved = sch::SaveSchedule(second, cnMaster, kCtx, d, true);
        QVERIFY2(saved.ok, qPrintable(saved.message));
    } else if (other == QLatin1String("drawn")) {
        // The same row as drawOn() writes, but through the second connection.
        second.execute(QStringLiteral(
            "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
            "DocId) VALUES (900, 900, 1, 2, 2, '2', 3, 2)"));
    }
    second.close();
    // Taken after the other user has finished, so any difference from here on is this user's
    // doing.
    const QString before = orderRows(3);

    SaveRequest req;
    req.doc = *po;
    req.isNew = false;
    // Changed in every row, so a save that goes through always leaves a visible difference in
    // orderRows().
    req.doc.header.remarks = QStringLiteral("edited");
    if (change == QLatin1String("fixed")) req.doc.header.openQty = false;
    if (change == QLatin1String("vendor")) req.doc.header.actId = 31;
    if (change == QLatin1String("date")) req.doc.header.docDate = QDate(2026, 4, 16);
    const SaveResult r = SaveOrder(cnYear, cnMaster, kCtx, req);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.message, message);
    // Refused or saved, the transaction must be closed; one left open would keep other users from
    // writing.
    QVERIFY(!cnYear.inTransaction());
    if (!message.isEmpty()) {
        QCOMPARE(r.title, QStringLiteral("Validation Message"));
        QCOMPARE(orderRows(3), before);
    } else {
        QVERIFY(orderRows(3) != before);
    }
    // Whatever the outcome, the schedule stays as the other user saved it.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdSch WHERE SPOrdId = 3")),
             other == QLatin1String("schedule") ? 1 : 0);
}

// Order numbers are stored in a 32-bit column: 2147483647 is the last.
void TestOrderStore::numberLimit_data() {
    // The columns are 64 bits wide so that a number beyond the 32-bit range reaches the store as
    // typed and is not cut off on the way.
    QTest::addColumn<qint64>("highest"); // stored before the save; 0 for none
    QTest::addColumn<qint64>("typed");
    QTest::addColumn<qint64>("saved"); // 0: refused
    QTest::addColumn<QString>("message");
    const qint64 last = 2147483647;
    QTest::newRow("last number typed") << last - 1 << last << last << QString();
    // 2147483648 is free but does not fit the column, so it has to be refused before anything is
    // written.
    QTest::newRow("one beyond typed")
        << qint64(0) << last + 1 << qint64(0)
        << "Order No. L/2147483648 can not be saved: an order number can not be "
           "larger than 2147483647.";
    // 2147483646 is taken, and the highest number plus 1 is just the last one allowed.
    QTest::newRow("taken, renumbered to the last") << last - 1 << last - 1 << last << QString();
    // The last number is taken as well, so there is nothing left to renumber to.
    QTest::newRow("taken, none left")
        << last << last << qint64(0)
        << "No order number is left after L/2147483647: an order number can not "
           "be larger than 2147483647.";
}

void TestOrderStore::numberLimit() {
    QFETCH(qint64, highest);
    QFETCH(qint64, typed);
    QFETCH(qint64, saved);
    QFETCH(QString, message);
    if (highest > 0) insertOrder(QStringLiteral("L"), highest, kPurchaseOrder);

    // The proposal stops at the last number with a message.
    if (highest < 2147483647) {
        // With nothing stored highest is 0, and the proposal is 1 as for any new prefix.
        QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("L")), highest + 1);
    } else {
        // Here the answer is an exception, as there is no number that could be returned; its text
        // is the store's own.
        try {
            ProposeDocNo(cnYear, kCtx, QStringLiteral("L"));
            QFAIL("a number beyond the last was proposed");
        } catch (const db::DbError& e) {
            QCOMPARE(e.description(), NoNumberLeftText(QStringLiteral("L")));
        }
    }

    Order o;
    o.header.docPref = QStringLiteral("L");
    o.header.docNo = typed;
    o.add(QStringLiteral("BR-6205"), QStringLiteral("1"));
    // Counted after the order in the way was stored, so a refused save must leave both counts as
    // they are.
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    const int lines = count(QStringLiteral("SELECT count(*) FROM SPOrdDet"));
    const SaveResult r = o.save();
    QCOMPARE(r.ok, saved > 0);
    if (saved > 0) {
        QCOMPARE(r.docNo, saved);
        QCOMPARE(one(QStringLiteral("SELECT DocNo FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}).toLongLong(),
                 saved);
        return;
    }
    QCOMPARE(r.message, message);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet")), lines);
    QVERIFY(!cnYear.inTransaction());
}

void TestOrderStore::failedSaveLeavesNothing() {
    // Fails the save when it stores the extra fields. Those are written even when empty, so the
    // trigger fires although the order fills in none. In SQLite, ABORT undoes only the failing
    // statement and leaves the transaction open; taking back the rest of the order is up to the
    // store.
    cnYear.execute(QStringLiteral("CREATE TRIGGER fail_extra BEFORE INSERT ON SpFldDet BEGIN "
                                  "SELECT RAISE(ABORT, 'disk is full'); END"));
    Order o;
    o.add(QStringLiteral("BR-6205"), QStringLiteral("2"));
    const int orders = count(QStringLiteral("SELECT count(*) FROM SPOrd"));
    const int offers = count(QStringLiteral("SELECT count(*) FROM LnkNew1"));
    const SaveResult r = o.save();
    QVERIFY(!r.ok);
    QVERIFY(r.message.startsWith(QStringLiteral("The order could not be saved; nothing was written.")));
    // In the clerk's words, never the database's.
    QVERIFY2(
        r.message.contains(QStringLiteral("The program met a fault while working on the company's files")),
        qPrintable(r.message));
    // The database's text stays out of the message shown to the clerk.
    QVERIFY2(!r.message.contains(QStringLiteral("disk is full")), qPrintable(r.message));
    QCOMPARE(r.title, QStringLiteral("Save Error"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd")), orders);
    // 4 is the key this order would have been given.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 4")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM LnkNew1")), offers);
    QVERIFY(!cnYear.inTransaction());
}

// The first row has the strictest rule but an unused order, showing that the rule alone forbids
// nothing. The last row is the reverse: a used order under a rule that forbids neither edit nor
// delete.
void TestOrderStore::editRules_data() {
    QTest::addColumn<QString>("baseEdit");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("forbidEdit");
    QTest::addColumn<bool>("forbidDelete");
    QTest::newRow("not used, neither") << "4" << false << false << false;
    QTest::newRow("used, rule 1: no delete") << "1" << true << false << true;
    QTest::newRow("used, rule 2: no edit") << "2" << true << true << false;
    QTest::newRow("used, rule 4: neither") << "4" << true << true << true;
    QTest::newRow("used, other rule") << "0" << true << false << false;
}

void TestOrderStore::editRules() {
    QFETCH(QString, baseEdit);
    QFETCH(bool, used);
    QFETCH(bool, forbidEdit);
    QFETCH(bool, forbidDelete);
    setBaseEdit(baseEdit);
    if (used) drawOn(3);
    // Brings together whether the order was drawn on, what the step's rule then forbids, and
    // whether a schedule exists. Here no schedule was made, so that flag must stay clear.
    const OrderUse u = ReadUse(cnYear, cnMaster, kCtx, 3);
    QCOMPARE(u.used, used);
    QCOMPARE(u.forbidEdit, forbidEdit);
    QCOMPARE(u.forbidDelete, forbidDelete);
    QVERIFY(!u.scheduled);
}

// A document whose offer a later one took from may be edited (the step's
// rule "1" forbids only the delete), but no product may be cut below what was
// taken: the save is refused and nothing is written. Requisition, orders of
// both layouts and the sales order all save through SaveOrder; the sample's
// BR/1 gave all 500 of EN8 32 mm to PO/1.
void TestOrderStore::editKeepsWhatLaterDocumentsTook_data() {
    // Kind 5 is the requisition, 2 the purchase order and 1 the sales order. Each row gives what
    // was taken and what the edit leaves of it.
    QTest::addColumn<int>("docId");
    QTest::addColumn<bool>("perLineTax");
    // What later documents took of the 500: "step:qty" per take, each through its own step.
    QTest::addColumn<QString>("takes");
    QTest::addColumn<QString>(
        "kept"); // EN8 32 mm quantities after the edit, "+" between lines; empty: no line
    // The refusal; empty when the save goes through.
    QTest::addColumn<QString>("taken");
    // The refusal names the product's line and the documents that took it.
    const auto cut = [](const char* by) {
        // Product, line and the 500.00 are the same in these rows; only the kind and number of the
        // later document differ.
        return QStringLiteral("Quantity of line 1 (EN8 BRIGHT BAR 32 MM DIA) can not be less than 500.00, "
                              "which %1 took of it.")
            .arg(QLatin1String(by));
    };
    // With nothing in takes the test uses the sample's own BR/1, from which PO/1 already took 500,
    // instead of saving a new document.
    QTest::newRow("sample requisition BR/1 cut to 100") << 5 << false << ""
                                                        << "100" << cut("purchase order PO/1");
    QTest::newRow("requisition cut to 100") << 5 << false << "1:500"
                                            << "100" << cut("purchase order L/900");
    QTest::newRow("per-line-tax order cut to 100") << 2 << true << "2:500"
                                                   << "100" << cut("purchase invoice L/900");
    QTest::newRow("charges-layout order cut to 100") << 2 << false << "2:500"
                                                     << "100" << cut("purchase invoice L/900");
    QTest::newRow("sales order cut to 100") << 1 << true << "4:500"
                                            << "100" << cut("delivery challan L/900");
    QTest::newRow("line of the product removed")
        << 2 << false << "2:500"
        << ""
        << "The lines of EN8 BRIGHT BAR 32 MM DIA can not be deleted: purchase invoice L/900 took 500.00 of "
           "it.";
    // An open line promises no fixed quantity, so it can not cover the 500 that were taken.
    QTest::newRow("line turned to an Open quantity") << 2 << false << "2:500"
                                                     << "Open" << cut("purchase invoice L/900");
    // 300 + 100 = 400 falls short of 500 in total, so the message names both lines and not just
    // the first.
    QTest::newRow("two lines short of it together")
        << 2 << false << "2:500"
        << "300+100"
        << "Quantity of lines 1 and 2 (EN8 BRIGHT BAR 32 MM DIA) together can not be less than 500.00, which "
           "purchase invoice L/900 took of it.";
    // The taken line itself keeps only 300 of the 500 taken from it.
    QTest::newRow("two lines giving it together, the taken one cut")
        << 2 << false << "2:500"
        << "300+200"
        << "Quantity of line 1 (EN8 BRIGHT BAR 32 MM DIA) can not be less than 500.00, which purchase "
           "invoice L/900 took of it.";
    QTest::newRow("kept as taken") << 5 << false << "1:500"
                                   << "500" << QString();
    QTest::newRow("raised") << 1 << true << "4:500"
                            << "800" << QString();
    // Each step offers the whole order: what binds is the larger take, not their sum.
    QTest::newRow("two steps partly taken, cut to the larger take") << 1 << true << "4:300 5:200"
                                                                    << "300" << QString();
    // The larger take is 300, and 250 is below it. The message gives the 300 but names both later
    // documents.
    QTest::newRow("two steps partly taken, cut below the larger take")
        << 1 << true << "4:200 5:300"
        << "250"
        << "Quantity of line 1 (EN8 BRIGHT BAR 32 MM DIA) can not be less than 300.00, which delivery "
           "challan "
           "L/900, sales bill L/901 took of it.";
}

// Builds or picks the document, lets later documents take from it, cuts the product's lines as the
// row says, and saves. The offers are read before and after, both to prove a refusal wrote nothing
// and to check what a successful edit offers.
void TestOrderStore::editKeepsWhatLaterDocumentsTook() {
    QFETCH(int, docId);
    QFETCH(bool, perLineTax);
    QFETCH(QString, takes);
    QFETCH(QString, kept);
    QFETCH(QString, taken);
    OrderContext ctx = kCtx;
    // The kind itself, its cancelled kind and its name in messages. Only the purchase order has a
    // cancelled kind here; 0 means there is none.
    ctx.kinds = {docId, docId == kPurchaseOrder ? kCancelledOrder : 0, "order"};
    qint32 spOrdId = 1;
    // The offer of each step drawn on, with the quantity taken through it.
    QList<std::pair<qint32, Currency>> offers;
    // BR/1 has order key 1 and offer key 1, and PO/1 took all 500 of the product through that
    // offer.
    if (takes.isEmpty()) {
        offers.append({1, Currency(500)});
    } else {
        // The document: 500 of EN8 32 mm and 10 bearings.
        SaveRequest req;
        OrderHeader& h = req.doc.header;
        h.docPref = QStringLiteral("T/");
        h.docNo = 1;
        h.docDate = QDate(2026, 5, 4);
        h.effDate = h.docDate;
        h.actId = 32;
        // The second product is not touched by the edit, so the order still has a line when all
        // lines of the first one are removed.
        for (const auto& [prdId, qty, rate] : {std::tuple{1, 500, 68}, std::tuple{9, 10, 145}}) {
            OrderLine l;
            l.prdId = prdId;
            l.unitId = 1;
            l.qty = Currency(qty);
            l.rate = Currency(rate);
            l.amount = l.qty * l.rate;
            req.doc.lines.append(l);
        }
        req.perLineTax = perLineTax;
        const SaveResult r = SaveOrder(cnYear, cnMaster, ctx, req);
        QVERIFY2(r.ok, qPrintable(r.message));
        spOrdId = r.spOrdId;
        // Counts up for each take and serves as key and number at once, so the documents are L/900
        // and, if there is a second, L/901.
        qint32 laterId = 900;
        for (const QString& t : takes.split(QLatin1Char(' '))) {
            // "4:300" means 300 taken through step 4. Each step has an offer of its own for the
            // same order, so the offer is looked up by order and step.
            const qint32 step = t.section(QLatin1Char(':'), 0, 0).toInt();
            const Currency qty = Num(t.section(QLatin1Char(':'), 1));
            const qint32 offerId = one(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND "
                                                      "DocType = '2' AND AgQDefId = ?"),
                                       {spOrdId, step})
                                       .toInt();
            QVERIFY(offerId > 0);
            offers.append({offerId, qty});
            // A later document of the step's target kind takes the quantity.
            db::Recordset target = cnMaster.query(
                QStringLiteral("SELECT DocType2, DocId2 FROM AgQDef WHERE AgQDefId = ? AND NewId = 1"),
                {step});
            QVERIFY(!target.eof());
            LnkMdl::LinkDoc later;
            later.docType = target.value(0).toString();
            later.docId = target.value(1).toInt();
            // Gives up the master file query before the links are written.
            target = db::Recordset();
            later.trnId = laterId++;
            later.newId = 1;
            later.oldId = 2;
            later.docPref = QStringLiteral("L/");
            later.docNo = later.trnId;
            later.docDate = QDate(2026, 5, 5);
            later.actId = 32;
            LnkMdl::LinkLine take;
            take.srNo = 1;
            take.prdId = 1;
            take.qty = qty;
            take.rate = Currency(68);
            // A take points to the offer and to the exact line in it, which is what ties it to a
            // line of the order.
            take.lnkNew1Id = offerId;
            take.lnkNew2Id =
                one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND PrdId = 1"),
                    {offerId})
                    .toInt();
            LnkMdl::SaveOptions opt;
            // The later document draws on this one but offers nothing itself, which keeps the
            // offers under test to those of the document.
            opt.offer = false;
            opt.useStep = step;
            // SaveLinks is run inside a transaction opened by its caller, so the rows of a take
            // are stored together.
            db::Transaction tx(cnYear);
            LnkMdl::SaveLinks(cnYear, cnMaster, later, {take}, opt);
            tx.commit();
        }
    }
    // Every step from the kind allows the edit.
    cnMaster.execute(
        QStringLiteral("UPDATE AgQDef SET BaseEdit = '1' WHERE NewId = 1 AND DocType1 = '2' AND DocId1 = ?"),
        {docId});
    QList<LnkMdl::PendingByProduct> before;
    for (const auto& [offerId, qty] : offers) {
        before.append(LnkMdl::PendingForOffer(1, 2, offerId));
        // Checks the starting point: the quantity each offer reports as taken is the one the row
        // asked for.
        QCOMPARE(before.last().value(1).taken, qty);
    }

    std::optional<OrderDoc> doc = LoadOrder(cnYear, cnMaster, ctx, spOrdId);
    QVERIFY(doc);
    // Copied, removed, and put back below once for every quantity in kept. With "300+100" there
    // are two copies that differ only in quantity; with an empty kept there is none.
    OrderLine en8 = doc->lines.first();
    QCOMPARE(en8.prdId, 1);
    doc->lines.removeFirst();
    // Counts up from the top, so the copies stand before the untouched bearing line and in the
    // order written in the row.
    int at = 0;
    Currency keptTotal;
    for (const QString& q : kept.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        // "Open" marks the line open and leaves the quantity it was loaded with.
        en8.open = q == QLatin1String("Open");
        // An open line adds nothing to the total, as it has no fixed quantity.
        if (!en8.open) {
            en8.qty = Num(q);
            keptTotal += en8.qty;
        }
        doc->lines.insert(at++, en8);
    }
    SaveRequest req;
    req.doc = *doc;
    req.isNew = false;
    req.perLineTax = perLineTax;
    const SaveResult r = SaveOrder(cnYear, cnMaster, ctx, req);
    if (taken.isEmpty()) {
        QVERIFY2(r.ok, qPrintable(r.message));
        for (const auto& [offerId, qty] : offers) {
            const LnkMdl::PendingByProduct after = LnkMdl::PendingForOffer(1, 2, offerId);
            // The offer follows the edited quantity while the take stays: raising the 500 to 800
            // leaves 800 offered and 500 taken.
            QCOMPARE(after.value(1).offered, keptTotal);
            QCOMPARE(after.value(1).taken, qty);
        }
        return;
    }
    QVERIFY(!r.ok);
    QCOMPARE(r.message, taken);
    // The line for the cursor: 1 where the product still has a line, 0 where its lines were
    // removed and there is none to go to.
    QCOMPARE(r.line, kept.isEmpty() ? 0 : 1);
    // The refusal is a validation message, not the "Save Error" used when the save itself breaks
    // down.
    QCOMPARE(r.title, QStringLiteral("Validation Message"));
    // Nothing written: the stored lines and the offers are as they were.
    QCOMPARE(one(QStringLiteral("SELECT sum(Qty) FROM SPOrdDet WHERE SPOrdId = ? AND PrdId = 1"), {spOrdId})
                 .toDouble(),
             500.0);
    for (int i = 0; i < offers.size(); ++i) {
        const LnkMdl::PendingByProduct after = LnkMdl::PendingForOffer(1, 2, offers[i].first);
        QCOMPARE(after.value(1).offered, before[i].value(1).offered);
        QCOMPARE(after.value(1).taken, before[i].value(1).taken);
    }
}

// An edit of an order that a later document took a line from: the take
// stays on the line it drew on wherever the edit moves it, and an edit that
// deletes that line, gives it another product or keeps less of it than was
// taken is refused, naming the line, its product and the taking document.
// The order: EN8 bar 100 @ 10.00, bearings 50 @ 20.00, EN8 bar 100 @ 250.00;
// the later document took all of line 3. An edit that left the take on the
// place of line 3 offered its 100 again at 250.00 (24,000.00 over).
void TestOrderStore::editCarriesEachTakeToItsLine_data() {
    QTest::addColumn<int>("docId");
    QTest::addColumn<bool>("perLineTax");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("refusal"); // empty: saved
    QTest::addColumn<QString>("offered"); // what the picker offers afterwards
    const QString en8 = QStringLiteral("EN8 BRIGHT BAR 32 MM DIA");
    const QString asBefore = QStringLiteral("1:1 100@10.00, 2:9 50@20.00");
    // The same edits run for three kinds of document. The taker is the later document as the
    // refusal names it, always number PI/1 but of the kind the step leads to.
    const struct {
        const char* name;
        int docId;
        bool perLineTax;
        const char* taker;
    } layouts[] = {{"charges-layout order", kPurchaseOrder, false, "purchase invoice PI/1"},
                   {"per-line-tax order", kPurchaseOrder, true, "purchase invoice PI/1"},
                   {"sales order", 1, true, "delivery challan PI/1"}};
    for (const auto& o : layouts) {
        const QString taker = QString::fromLatin1(o.taker);
        // The line number fills %1, then product and taker fill %2 and %3. The number is the
        // line's place after the edit: 2 when the line above was dropped, 4 when one was added
        // above it.
        const QString cut =
            QStringLiteral("Quantity of line %1 (%2) can not be less than 100.00, which %3 took of it.");
        const auto row = [&](const char* edit) {
            return &(QTest::newRow(
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(o.name), QLatin1String(edit))))
                     << o.docId << o.perLineTax);
        };
        *row("untaken line above deleted") << "drop 2" << QString() << "1:1 100@10.00";
        *row("line added above") << "add 13 10 5 before 3" << QString()
                                 << "1:1 100@10.00, 2:9 50@20.00, 3:13 10@5.00";
        *row("rows swapped") << "order 3 2 1" << QString() << "2:9 50@20.00, 3:1 100@10.00";
        *row("quantity moved onto the taken line")
            << "qty 1 50; qty 3 150" << QString() << "1:1 50@10.00, 2:9 50@20.00, 3:1 50@250.00";
        *row("quantity moved off the taken line")
            << "qty 1 190; qty 3 10" << cut.arg(3).arg(en8, taker) << asBefore;
        *row("taken line cut below its take") << "qty 3 60" << cut.arg(3).arg(en8, taker) << asBefore;
        *row("line above deleted, taken line cut")
            << "drop 2; qty 3 60" << cut.arg(2).arg(en8, taker) << asBefore;
        *row("line added above, taken line cut")
            << "add 13 10 5 before 3; qty 3 60" << cut.arg(4).arg(en8, taker) << asBefore;
        *row("taken line deleted")
            << "drop 3"
            << QStringLiteral("The line of %1 that was line 3 can not be deleted: %2 took 100.00 of it.")
                   .arg(en8, taker)
            << asBefore;
        *row("another product on the taken line")
            << "product 3 13"
            << QStringLiteral("Line 3 can not take another product than %1: %2 took 100.00 of it.")
                   .arg(en8, taker)
            << asBefore;
    }
}

void TestOrderStore::editCarriesEachTakeToItsLine() {
    QFETCH(int, docId);
    QFETCH(bool, perLineTax);
    QFETCH(QString, edit);
    QFETCH(QString, refusal);
    QFETCH(QString, offered);
    OrderContext ctx = kCtx;
    ctx.kinds = {docId, docId == kPurchaseOrder ? kCancelledOrder : 0, "order"};
    // Purchase orders go on to invoices through step 2, the sales order to delivery challans
    // through step 4.
    const qint32 step = docId == kPurchaseOrder ? 2 : 4;
    // Every step from the kind allows the edit.
    cnMaster.execute(
        QStringLiteral("UPDATE AgQDef SET BaseEdit = '1' WHERE NewId = 1 AND DocType1 = '2' AND DocId1 = ?"),
        {docId});

    SaveRequest req;
    OrderHeader& h = req.doc.header;
    h.docPref = QStringLiteral("T/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 4);
    h.effDate = h.docDate;
    h.actId = 32;
    for (const auto& [prdId, qty, rate] :
         {std::tuple{1, "100", "10"}, std::tuple{9, "50", "20"}, std::tuple{1, "100", "250"}}) {
        OrderLine l;
        l.prdId = prdId;
        l.unitId = 1;
        l.qty = Num(QLatin1String(qty));
        l.rate = Num(QLatin1String(rate));
        l.amount = l.qty * l.rate;
        req.doc.lines.append(l);
    }
    req.perLineTax = perLineTax;
    const SaveResult saved = SaveOrder(cnYear, cnMaster, ctx, req);
    QVERIFY2(saved.ok, qPrintable(saved.message));
    const qint32 offerId =
        one(QStringLiteral(
                "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = '2' AND AgQDefId = ?"),
            {saved.spOrdId, step})
            .toInt();
    QVERIFY(offerId > 0);

    // A later document of the step's target kind takes all of line 3.
    LnkMdl::LinkDoc later;
    later.docType = QStringLiteral("1");
    // The kinds these steps lead to, which the refusals name as "purchase invoice" for 170 and
    // "delivery challan" for 164.
    later.docId = docId == kPurchaseOrder ? 170 : 164;
    later.trnId = 900;
    later.newId = 1;
    later.oldId = 2;
    later.docPref = QStringLiteral("PI/");
    later.docNo = 1;
    later.docDate = QDate(2026, 5, 5);
    later.actId = 32;
    LnkMdl::LinkLine take;
    take.srNo = 1;
    take.prdId = 1;
    take.qty = Currency(100);
    take.rate = Currency(250);
    take.lnkNew1Id = offerId;
    take.lnkNew2Id =
        one(QStringLiteral("SELECT LnkNew2Id FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 3"), {offerId})
            .toInt();
    LnkMdl::SaveOptions opt;
    opt.offer = false;
    opt.useStep = step;
    {
        // The block ends the transaction before the picker reads the offer.
        db::Transaction tx(cnYear);
        LnkMdl::SaveLinks(cnYear, cnMaster, later, {take}, opt);
        tx.commit();
    }
    QCOMPARE(offeredLines(step, offerId), QStringLiteral("1:1 100@10.00, 2:9 50@20.00"));

    std::optional<OrderDoc> doc = LoadOrder(cnYear, cnMaster, ctx, saved.spOrdId);
    QVERIFY(doc);
    applyEdit(doc->lines, edit);
    SaveRequest again;
    again.doc = *doc;
    again.isNew = false;
    again.perLineTax = perLineTax;
    const SaveResult r = SaveOrder(cnYear, cnMaster, ctx, again);
    QCOMPARE(r.message, refusal);
    QCOMPARE(r.ok, refusal.isEmpty());
    if (!r.ok) QCOMPARE(r.title, QStringLiteral("Validation Message"));
    // A refusal naming a line where it now stands puts the cursor there.
    static const QRegularExpression named(QStringLiteral("^Quantity of line (\\d+) "));
    // Refusals about a deleted line or a changed product have another wording and do not match, so
    // their cursor line is not checked here.
    if (const QRegularExpressionMatch m = named.match(refusal); m.hasMatch())
        QCOMPARE(r.line, m.captured(1).toInt());
    // Holds for both outcomes: the new offer after a save, the old one after a refusal.
    QCOMPARE(offeredLines(step, offerId), offered);
}

// PO/1 has key 2. Its delete has to clear the order's own rows, its offer to invoices, and the
// take on the requisition, so that the requisition can be ordered again.
void TestOrderStore::deleteRestoresThePendingQuantity() {
    // PO/1 was made from the requisition: deleting it makes its 500 + 500 pending again.
    QCOMPARE(LnkMdl::PendQty(kRequisition, 1), C("0"));
    const StoreResult r = DeleteOrder(cnYear, cnMaster, kCtx, 2);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(LnkMdl::PendQty(kRequisition, 1), C("500"));
    // 250 were pending before and PO/1 gives back its 500, which makes 750.
    QCOMPARE(LnkMdl::PendQty(kRequisition, 2), C("750"));
    // The three LnkTrn tables are counted as a whole, because PO/1's take on the requisition is
    // the only one in the sample.
    for (const char* sql :
         {"SELECT count(*) FROM SPOrd WHERE SPOrdId = 2", "SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 2",
          "SELECT count(*) FROM SPOrdTerm WHERE SPOrdId = 2",
          "SELECT count(*) FROM SpFldDet WHERE SPId = 2 AND SpFldDocType = '2'",
          "SELECT count(*) FROM LnkNew1 WHERE TrnId = 2 AND DocType = '2'",
          "SELECT count(*) FROM LnkNew2 WHERE LnkNew1Id = 2", "SELECT count(*) FROM LnkTrn1",
          "SELECT count(*) FROM LnkTrn2", "SELECT count(*) FROM LnkTrn3"})
        QCOMPARE(count(QString::fromLatin1(sql)), 0);
    // The requisition and the other order are untouched.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId IN (1, 3)")), 6);
}

// A delete that fails at any point, after the order's own rows or its link
// rows are gone or only at the commit, leaves every row where it was.
void TestOrderStore::failedDeleteLeavesEverything_data() {
    // Each fault is a script run just before the delete. Together they stop it at one table after
    // another, so the rollback is tried with more and more rows already gone.
    QTest::addColumn<QString>("fault");
    const auto failing = [](const char* when, const char* table) {
        // The trigger lets the script succeed and fails the later DELETE on that table. BEFORE
        // stops it with the table's rows still there, AFTER once a row has been removed.
        return QStringLiteral("CREATE TRIGGER fail_delete %1 DELETE ON %2 BEGIN "
                              "SELECT RAISE(ABORT, 'disk is full'); END")
            .arg(QLatin1String(when), QLatin1String(table));
    };
    for (const char* table :
         {"SPOrdDet", "SPOrdTerm", "SpFldDet", "LnkNew2", "LnkNew1", "LnkTrn3", "LnkTrn2"})
        QTest::newRow(table) << failing("BEFORE", table);
    QTest::newRow("after the last link rows") << failing("AFTER", "LnkTrn1");
    // A deferred reference to the order fails the commit itself.
    QTest::newRow("at the commit") << QStringLiteral(
        "CREATE TABLE KeepOrder (SPOrdId INTEGER REFERENCES SPOrd (SPOrdId) DEFERRABLE INITIALLY DEFERRED); "
        "INSERT INTO KeepOrder VALUES (2); PRAGMA foreign_keys = ON;");
}

void TestOrderStore::failedDeleteLeavesEverything() {
    QFETCH(QString, fault);
    // Names the trigger and the table that the fault scripts create.
    testsupport::dbSwitches().allowSchemaObjects(
        {QStringLiteral("fail_delete"), QStringLiteral("KeepOrder")});
    const QStringList tables{
        QStringLiteral("SPOrd"),    QStringLiteral("SPOrdDet"), QStringLiteral("SPOrdTerm"),
        QStringLiteral("SpFldDet"), QStringLiteral("LnkNew1"),  QStringLiteral("LnkNew2"),
        QStringLiteral("LnkTrn1"),  QStringLiteral("LnkTrn2"),  QStringLiteral("LnkTrn3")};
    // PO/1, made from the requisition, has rows in every table its delete clears.
    cnYear.execute(QStringLiteral("INSERT INTO SpFldDet (SpFldDocType, SPId) VALUES ('2', 2)"));
    // One "table=count" text per table, so a failed comparison shows which table lost rows.
    const auto rows = [&tables] {
        QStringList out;
        for (const QString& t : tables)
            out << t + QLatin1Char('=') + QString::number(count(QStringLiteral("SELECT count(*) FROM ") + t));
        return out;
    };
    const QStringList before = rows();
    // An empty table would make its row worthless: the trigger would not fire, and the counts
    // would agree anyway.
    for (const QString& t : tables)
        QVERIFY2(count(QStringLiteral("SELECT count(*) FROM ") + t) > 0, qPrintable(t));

    cnYear.executeScript(fault);
    const StoreResult r = DeleteOrder(cnYear, cnMaster, kCtx, 2);
    // Switched off again right after the attempt, so that the reference in KeepOrder has no part
    // in the checks below.
    cnYear.executeScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("The order could not be deleted; nothing was changed.")),
             qPrintable(r.message));
    QCOMPARE(r.title, QStringLiteral("Delete Error"));
    QVERIFY(!cnYear.inTransaction());
    QCOMPARE(rows(), before);
    // The take on the requisition must still stand, or its 500 could be ordered a second time.
    QCOMPARE(LnkMdl::PendQty(kRequisition, 1), C("0"));
}

// A setup that is neither "schedule" nor "gone" is used as the step's rule for an order that was
// drawn on. Rule "2" forbids only the edit, so there the delete goes through and the message stays
// empty.
void TestOrderStore::deleteRefusals_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("schedule") << "schedule"
                              << "Can't Delete. Schedule is defined for this order.";
    QTest::newRow("drawn on, rule 4") << "4"
                                      << "In Link defination it is defined that it can not be Deleted.";
    QTest::newRow("drawn on, rule 1") << "1"
                                      << "In Link defination it is defined that it can not be Deleted.";
    QTest::newRow("drawn on, rule 2") << "2"
                                      << "";
    QTest::newRow("deleted meanwhile") << "gone"
                                       << "Can't delete. Somebody else has deleted this record.";
}

void TestOrderStore::deleteRefusals() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (setup == QLatin1String("schedule"))
        cnYear.execute(QStringLiteral(
            "INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId) VALUES (1, '', 1, 3, 2)"));
    else if (setup == QLatin1String("gone"))
        cnYear.execute(QStringLiteral("DELETE FROM SPOrd WHERE SPOrdId = 3"));
    else {
        setBaseEdit(setup);
        drawOn(3);
    }
    const StoreResult r = DeleteOrder(cnYear, cnMaster, kCtx, 3);
    QCOMPARE(r.ok, message.isEmpty());
    QCOMPARE(r.message, message);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrdDet WHERE SPOrdId = 3")),
             message.isEmpty() ? 0 : 3);
}

// CancelOrder is a switch: the first call makes the order cancelled, the second makes it active
// again. The kind has to change in the order and in its offer together, since the offer carries a
// copy of it.
void TestOrderStore::cancelAndUncancel() {
    CancelResult r = CancelOrder(cnYear, kCtx, 3);
    QVERIFY(r.ok && r.changed);
    QCOMPARE(r.newDocId, kCancelledOrder);
    QCOMPARE(r.message, QStringLiteral("This document has been canceled successfully."));
    // Here count() just reads a whole number: the kind, 6 for cancelled and 2 for active.
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), 6);
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'")), 6);
    // Cancelled orders keep their numbers: the next proposal passes them.
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("PO/")), qint64(3));
    QVERIFY(LoadOrder(cnYear, cnMaster, kCtx, 3)); // still shown
    // Only PO/1 is left in the list, although the cancelled PO/2 can still be loaded by its key.
    QCOMPARE(BrowseList(cnYear, kCtx, QStringLiteral("PO/")).size(), 1);

    r = CancelOrder(cnYear, kCtx, 3);
    QVERIFY(r.ok && r.changed);
    QCOMPARE(r.newDocId, kPurchaseOrder);
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), 2);
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM LnkNew1 WHERE TrnId = 3 AND DocType = '2'")), 2);

    // No stored order: nothing is written and nothing is said.
    r = CancelOrder(cnYear, kCtx, 77);
    // An unknown key counts as ok but unchanged, so a caller has to look at changed to know
    // whether anything was written.
    QVERIFY(r.ok && !r.changed);
    QVERIFY(r.message.isEmpty());
}

// Two reasons against the switch, one for each direction: a cancel of an order that a later
// document drew on, and an uncancel that would bring a number into use twice.
void TestOrderStore::cancelRefusals() {
    drawOn(3);
    CancelResult r = CancelOrder(cnYear, kCtx, 3);
    QVERIFY(!r.ok);
    QCOMPARE(r.message,
             QStringLiteral("This document has been adjusted in link. Therefore it can not be canceled."));
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 3")), 2);

    // An old duplicate: uncancelling would leave two active orders with one number.
    const qint32 dup = insertOrder(QStringLiteral("PO/"), 1, kCancelledOrder);
    r = CancelOrder(cnYear, kCtx, dup);
    QVERIFY(!r.ok);
    QCOMPARE(r.message,
             QStringLiteral("Can't uncancel this order: an active order already has the same number."));
    // The refused uncancel leaves it cancelled.
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = ?"), {dup}), 6);
}

void TestOrderStore::onlyOwnCompanyYearAndKind() {
    // Same prefix and number as the sample's PO/1, but OldId 1 here, and NewId 2 in the next one.
    // Only the context can keep them apart.
    const qint32 otherYear = insertOrder(QStringLiteral("PO/"), 1, kPurchaseOrder, 1, 1);
    const qint32 otherCompany = insertOrder(QStringLiteral("PO/"), 1, kPurchaseOrder, 2, 2);
    // The keys are real, so each call must also compare company, year and kind with its context
    // instead of going by the key.
    for (qint32 id : {otherYear, otherCompany, qint32(1) /* a requisition */}) {
        QVERIFY(!LoadOrder(cnYear, cnMaster, kCtx, id));
        QVERIFY(!DeleteOrder(cnYear, cnMaster, kCtx, id).ok);
        // Checks changed and not ok, because an order that is not found is reported as ok with
        // nothing changed.
        QVERIFY(!CancelOrder(cnYear, kCtx, id).changed);
        QVERIFY(!ReadNumber(cnYear, kCtx, id));
    }
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM SPOrd WHERE SPOrdId IN (?, ?, 1)"),
                   {otherYear, otherCompany}),
             3);
    // The requisition is still kind 5, so the cancel has not turned it into an order.
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 1")), 5);
    // An order without lines is not shown.
    cnYear.execute(QStringLiteral("DELETE FROM SPOrdDet WHERE SPOrdId = 3"));
    QVERIFY(!LoadOrder(cnYear, cnMaster, kCtx, 3));
}

// Kind 1 through the same store: its own number series, extra fields, link
// steps and offers, and none of the purchase orders' documents.
void TestOrderStore::anotherKindKeepsItsOwnDocuments() {
    OrderContext sales = kCtx;
    sales.kinds = OrderKinds{1, 0, "sales order"};
    // The purchase orders already use PO/1 and PO/2, but a series belongs to one kind, so the
    // sales orders start at 1 and have no latest prefix yet.
    QCOMPARE(ProposeDocNo(cnYear, sales, QStringLiteral("PO/")), qint64(1));
    QCOMPARE(LatestPrefix(cnYear, sales), QString());

    Order o;
    o.header.docPref = QStringLiteral("PO/");
    o.add(QStringLiteral("BR-6205"), QStringLiteral("100"));
    SaveRequest req = o.request();
    // The helper fills in the purchase order's fields, which have to be replaced by those of kind
    // 1.
    req.doc.extras = ExtraDefinitions(cnMaster, 1, 1);
    QCOMPARE(req.doc.extras.size(), 2); // "Customer PO Ref" and "Drawing No."
    req.doc.extras[0].value = QStringLiteral("CUST-PO-9");
    const SaveResult r = SaveOrder(cnYear, cnMaster, sales, req);
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(!r.renumbered); // PO/1 of the purchase orders is another series
    QCOMPARE(r.docNo, qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = ?"), {r.spOrdId}), 1);
    // One offer per step from kind 1 (steps 4, 5 and 7), none through the purchase order's step.
    QCOMPARE(one(QStringLiteral("SELECT group_concat(AgQDefId) FROM (SELECT AgQDefId FROM LnkNew1 "
                                "WHERE DocType = '2' AND TrnId = ? AND DocId = 1 ORDER BY AgQDefId)"),
                 {r.spOrdId})
                 .toString(),
             QStringLiteral("4,5,7"));

    // Each kind finds, numbers, browses and shows only its own documents.
    QCOMPARE(FindOrder(cnYear, sales, QStringLiteral("po/"), 1), r.spOrdId);
    QCOMPARE(FindOrder(cnYear, kCtx, QStringLiteral("po/"), 1), 2);
    QCOMPARE(ProposeDocNo(cnYear, sales, QStringLiteral("PO/")), qint64(2));
    QCOMPARE(ProposeDocNo(cnYear, kCtx, QStringLiteral("PO/")), qint64(3));
    QCOMPARE(LatestPrefix(cnYear, sales), QStringLiteral("PO/"));
    QCOMPARE(BrowseList(cnYear, sales, QString()).size(), 1);
    // Neither kind can load the other's document, even by its right key.
    QVERIFY(!LoadOrder(cnYear, cnMaster, kCtx, r.spOrdId));
    QVERIFY(!LoadOrder(cnYear, cnMaster, sales, 2));
    const std::optional<OrderDoc> back = LoadOrder(cnYear, cnMaster, sales, r.spOrdId);
    QVERIFY(back);
    QCOMPARE(back->header.docId, 1);
    QCOMPARE(back->extras.size(), 2);
    QCOMPARE(back->extras[0].name, QStringLiteral("Customer PO Ref"));
    QCOMPARE(back->extras[0].value, QStringLiteral("CUST-PO-9"));

    // The steps from kind 1 rule its edit and delete; it has no cancelled kind.
    drawOn(r.spOrdId);
    const OrderUse use = ReadUse(cnYear, cnMaster, sales, r.spOrdId);
    // The sample's own rules for the steps from kind 1 forbid both edit and delete once the order
    // is drawn on; setBaseEdit() would only reach the purchase order's steps.
    QVERIFY(use.used && use.forbidEdit && use.forbidDelete);
    const CancelResult c = CancelOrder(cnYear, sales, r.spOrdId);
    QVERIFY(!c.ok && !c.changed);
    // Through the purchase order context the sales order can not be deleted.
    QVERIFY(!DeleteOrder(cnYear, cnMaster, kCtx, r.spOrdId).ok);
    // Takes back the row from drawOn(), so that the delete in the right context is allowed.
    cnYear.execute(QStringLiteral("DELETE FROM LnkTrn2 WHERE LnkTrn2Id = 900"));
    const StoreResult del = DeleteOrder(cnYear, cnMaster, sales, r.spOrdId);
    QVERIFY2(del.ok, qPrintable(del.message));
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM LnkNew1 WHERE DocType = '2' AND TrnId = ?"), {r.spOrdId}),
        0);
    // The purchase order with the same prefix and number is untouched by the delete.
    QCOMPARE(count(QStringLiteral("SELECT DocId FROM SPOrd WHERE SPOrdId = 2")), 2);
}

// A stored value that is not of its kind stops the display with a message
// naming it, instead of showing 0 or no date.
void TestOrderStore::malformedStoredValueIsReported_data() {
    // SQLite can keep text in a numeric column, so each of these values can be stored. They are a
    // decimal comma in a rate, a 31st of April, and an amount far beyond what Currency can hold.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("where");
    QTest::newRow("line rate") << "UPDATE SPOrdDet SET Rate = '12,5' WHERE SPOrdId = 3 AND SrNo = 1"
                               << "SPOrdDet.Rate";
    QTest::newRow("order date") << "UPDATE SPOrd SET DocDate = '31/04/2026' WHERE SPOrdId = 3"
                                << "SPOrd.DocDate";
    QTest::newRow("charge beyond the money range") << "UPDATE SPOrd SET PackChrgVal = 1e300 WHERE SPOrdId = 3"
                                                   << "SPOrd.PackChrgVal";
}

void TestOrderStore::malformedStoredValueIsReported() {
    QFETCH(QString, sql);
    QFETCH(QString, where);
    cnYear.execute(sql);
    try {
        // Loading must end in a DbError. Its text has to contain table and column, so that the
        // value can be found.
        LoadOrder(cnYear, cnMaster, kCtx, 3);
        QFAIL("the malformed value was read silently");
    } catch (const db::DbError& e) {
        QVERIFY2(e.description().contains(where), qPrintable(e.description()));
    }
}

// Product, unit and term names are found whatever their letter case and
// Unicode form, not only in ASCII.
void TestOrderStore::lookupsFoldNames_data() {
    // SQLite's own case folding covers only ASCII letters, so these names need folding done
    // outside it. The first row also has blanks around the typed name.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("product name, accented capitals") << "product"
                                                     << "Kugellager Öl Ä"
                                                     << " KUGELLAGER ÖL ä ";
    // The typed form writes the accented letter as E followed by the combining accent U+0301, the
    // stored one as a single character. They are equal only after Unicode normalisation.
    QTest::newRow("product name, decomposed accent") << "product"
                                                     << "Café bearing"
                                                     << "CAFE\u0301 BEARING";
    QTest::newRow("product code") << "code"
                                  << "ÉN-8"
                                  << "én-8";
    QTest::newRow("unit") << "unit"
                          << "Stück"
                          << "STÜCK";
    QTest::newRow("term") << "term"
                          << "Lieferbedingung Übersee"
                          << "lieferbedingung übersee";
}

void TestOrderStore::lookupsFoldNames() {
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    DbOrderLookups masters(cnMaster, 1);
    if (kind == QLatin1String("product") || kind == QLatin1String("code")) {
        const QString column =
            kind == QLatin1String("code") ? QStringLiteral("PrdCode") : QStringLiteral("PrdName");
        // Gives product 9 the name or code under test. A column name can not be bound as a
        // parameter, so it is put into the text; the value is bound.
        cnMaster.execute(QStringLiteral("UPDATE PrdMst SET %1 = ? WHERE PrdId = 9").arg(column), {stored});
        const std::optional<ProductInfo> p =
            kind == QLatin1String("code") ? masters.productByCode(typed) : masters.productByName(typed);
        QVERIFY(p);
        QCOMPARE(p->prdId, 9);
    } else if (kind == QLatin1String("unit")) {
        cnMaster.execute(QStringLiteral("UPDATE UnitMst SET UnitSName = ? WHERE UnitId = 1"), {stored});
        const std::optional<NamedId> u = masters.unitByName(typed);
        QVERIFY(u);
        QCOMPARE(u->id, 1);
    } else {
        cnMaster.execute(QStringLiteral("UPDATE TermMst SET TermName = ? WHERE TermId = 1"), {stored});
        const std::optional<NamedId> t = masters.termByName(typed);
        QVERIFY(t);
        QCOMPARE(t->id, 1);
    }
}

// The net rounded by characters 4 and 5 of the company's setting string.
void TestOrderStore::rounding_data() {
    // The first character is the step: 6 a rupee, 5 fifty paise, 4 a quarter, 1 five paise, 0 no
    // rounding. The second is the method: 1 up, 2 to the nearest, and 3 drops the rest.
    QTest::addColumn<QString>("stepMethod");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("rupee nearest down") << "62"
                                        << "609.49"
                                        << "609.00";
    QTest::newRow("rupee nearest half up") << "62"
                                           << "609.50"
                                           << "610.00";
    QTest::newRow("rupee up") << "61"
                              << "609.01"
                              << "610.00";
    QTest::newRow("rupee up, whole stays") << "61"
                                           << "609.00"
                                           << "609.00";
    QTest::newRow("rupee other method drops") << "63"
                                              << "609.99"
                                              << "609.00";
    // 609.74 lies 0.24 above 609.50 and 0.26 below 610.00, so the nearest half is 609.50.
    QTest::newRow("fifty paise nearest") << "52"
                                         << "609.74"
                                         << "609.50";
    QTest::newRow("quarter up") << "41"
                                << "609.26"
                                << "609.50";
    // A blank method rounds up: the nearest five paise to 609.71 would be 609.70, yet the result
    // is 609.75.
    QTest::newRow("five paise up, empty method") << "1 "
                                                 << "609.71"
                                                 << "609.75";
    QTest::newRow("none") << "02"
                          << "609.71"
                          << "609.71";
}

void TestOrderStore::rounding() {
    QFETCH(QString, stepMethod);
    QFETCH(QString, net);
    QFETCH(QString, rounded);
    // "62" makes the setting "001620000", so the pair lands on characters 4 and 5.
    Globals::cnSysDb.execute(
        QStringLiteral("UPDATE NewMst SET NewRes1 = '001' || ? || '0000' WHERE NewId = 1"), {stepMethod});
    // One line whose total is the net: no charges.
    QList<OrderLine> rows{OrderLine{}, OrderLine{}};
    // The second row stays blank and must add nothing to the totals.
    rows[0].prdId = 1;
    rows[0].qty = Currency(1);
    rows[0].amount = rows[0].total = rows[0].subTotal = Num(net);
    Footer f;
    ChainState st;
    CalcTotals(rows, f, st, [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); });
    QCOMPARE(Fmt(f.net), net);
    QCOMPARE(Fmt(f.rndNet), rounded);
    // The footer keeps the difference with its sign: 609.50 to 610.00 gives 0.50, and 609.49 to
    // 609.00 gives -0.49.
    QCOMPARE(f.round, Num(rounded) - Num(net));
}

// A master read, and the rounding of the net, while another program holds
// the file. Held through the wait: the busy box, then db::ReadFailed, and the
// entry as it was (no line with an empty unit or a rate of 0, no unrounded
// net). Given back during the wait: the value, without a box.
void TestOrderStore::readOfAHeldFile_data() {
    // Every read runs twice, once with the file held past the wait and once with it given back in
    // time.
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("givenBack");
    for (const char* read :
         {"unit by name", "unit name", "product by code", "product typed on a line", "rounding of the net"}) {
        QTest::addRow("%s, held through the wait", read) << QString::fromLatin1(read) << false;
        QTest::addRow("%s, given back during the wait", read) << QString::fromLatin1(read) << true;
    }
}

// Prepares an order while the files are free, then has another holder lock the file the read
// needs. Failing, the read must show the busy box, throw and leave the entry as it was; given the
// file in time, it must return the value without a box.
void TestOrderStore::readOfAHeldFile() {
    QFETCH(QString, read);
    QFETCH(bool, givenBack);
    // Rupees, to the nearest.
    Globals::cnSysDb.execute(QStringLiteral("UPDATE NewMst SET NewRes1 = '001620000' WHERE NewId = 1"));
    Order o;
    o.add(QStringLiteral("BR-6205"), QStringLiteral("1"));
    o.entry.gridKey(0, ColRate, nullptr, nullptr);
    // A rate with paise, so that a net left unrounded would differ from the rounded one.
    QVERIFY(o.entry.commitText(0, ColRate, QStringLiteral("10.33")).accepted);
    // The blank row after the first product, where the row typing a second product works.
    const int row = o.entry.entryRow();
    const QList<OrderLine> lines = o.entry.lines();
    const Footer footer = o.entry.footer;

    const bool rounding = read == QLatin1String("rounding of the net");
    // Rounding reads the setting in the cnSysDb file; the other four reads go to the master file.
    // The right one has to be held, or the read would simply succeed.
    db::Connection& cn = rounding ? Globals::cnSysDb : cnMaster;
    // SQLite waits this many milliseconds for a lock. 20000 leaves ample room for the release
    // after 200, while 300 keeps the failing rows short.
    cn.scalar(QStringLiteral("PRAGMA busy_timeout = %1").arg(givenBack ? 20000 : 300));
    // What the read gives, as text; "none" or "refused" when it found nothing.
    const std::function<QString()> reads = [&]() -> QString {
        if (read == QLatin1String("unit by name")) {
            const std::optional<NamedId> u = o.masters.unitByName(QStringLiteral("kgs"));
            return u ? QString::number(u->id) : QStringLiteral("none");
        }
        if (read == QLatin1String("unit name")) return o.masters.unitName(2);
        if (read == QLatin1String("product by code")) {
            const std::optional<ProductInfo> p = o.masters.productByCode(QStringLiteral("br-6308"));
            return p ? p->code : QStringLiteral("none");
        }
        if (read == QLatin1String("product typed on a line")) {
            o.entry.gridKey(row, ColCode, nullptr, nullptr);
            if (!o.entry.commitText(row, ColCode, QStringLiteral("BR-6308")).accepted)
                return QStringLiteral("refused");
            return o.entry.rows[row].prdCode + QLatin1Char(' ') + o.entry.rows[row].unitName;
        }
        // A new quantity makes the entry work out its totals again, and with them the rounding.
        // The answer is "rounded" when the result equals the net to the whole rupee, otherwise the
        // figure itself for the failure message.
        o.entry.gridKey(0, ColQty, nullptr, nullptr);
        if (!o.entry.commitText(0, ColQty, QStringLiteral("3")).accepted) return QStringLiteral("refused");
        return o.entry.footer.rndNet == o.entry.footer.net.round(0) ? QStringLiteral("rounded")
                                                                    : Fmt(o.entry.footer.rndNet);
    };
    const QString expected = read == QLatin1String("unit by name")      ? QStringLiteral("2")
                             : read == QLatin1String("unit name")       ? QStringLiteral("Kgs")
                             : read == QLatin1String("product by code") ? QStringLiteral("BR-6308")
                             : read == QLatin1String("product typed on a line")
                                 ? QStringLiteral("BR-6308 Nos")
                                 : QStringLiteral("rounded");

    // Taken after the entry was prepared and the timeout set, since those steps need the file
    // themselves.
    HeldFile held(cn.path(), Globals::dbKey());
    Prompts prompts;
    if (givenBack) {
        // Releases the file while reads() is already waiting on the next line.
        held.releaseAfter(200);
        QCOMPARE(reads(), expected);
        QCOMPARE(prompts.count(), 0);
        return;
    }
    // The expected text stops at "0." because the wait was set to 300 ms, less than a second; the
    // exact fraction is left open.
    prompts.expect(QStringLiteral("The company's files stayed busy for 0."));
    QVERIFY_THROWS_EXCEPTION(db::ReadFailed, reads());
    QVERIFY(prompts.allConsumed());
    // The copies were taken before the failed read. A product accepted without its unit, or a
    // total worked out without rounding, would show up here.
    QCOMPARE(o.entry.lines(), lines);
    QCOMPARE(o.entry.footer, footer);
    // Given back, the same change goes through.
    held.release();
    QCOMPARE(reads(), expected);
    // Still the one box from the failed attempt: the repeated change brought up no other.
    QCOMPARE(prompts.count(), 1);
}

QTEST_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
