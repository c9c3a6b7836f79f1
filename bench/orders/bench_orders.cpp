// The purchase order with document-level charges on the sample company:
//  - saving an order made from a requisition's offered lines, 50 and 1,000
//    distinct products, for a vendor with 1,000 earlier requisitions (header,
//    lines, extra fields, offers, link use with the pending re-check), against
//    the same rows inserted by statements prepared once, in one transaction;
//  - saving a 50-line requisition entered directly (header, lines, terms,
//    extra fields, its offer to purchase orders) against the same rows
//    inserted by statements prepared once, in one transaction;
//  - recomputing the charge chain after a keystroke in a charge box of a
//    50-line order (the entry state, then the window with its rendering),
//    against the bare sums and products in doubles;
//  - a digit typed into the grid's quantity editor and Enter, to the
//    repainted totals, against a bare table and label repainting.
// Prints "name: value unit" and "name ratio: value" lines. BENCH_SMALLEST=1:
// one save of 50 lines of each, four keystrokes.

#include "BenchSupport.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "orders/DocChargeEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "orders/frmPOKMV.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requisitions/RequisitionChain.h"
#include "requisitions/RequisitionStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <vector>

using namespace bench;
using namespace orders;

namespace {

// Prepares products and a vendor history, then times saves of orders and requisitions, and
// keystrokes in charge boxes and in the grid, each against a bare equivalent. The setup in main
// must come first, since the offers, picked lines and bare rows all refer to the added products by
// index. Saves write through the real stores, while the bare rows go into the same tables under
// negative keys, so the two can alternate without disturbing each other's numbering. The keystroke
// parts drive the entry state directly and then the order window through sent key events. Where a
// result could be hollow, a check stops the run instead of letting a meaningless time be reported.
constexpr int kLines = 50;
// Evaluated during static initialization, before main runs. Keep it at 4 or more: the window and
// grid loops run a quarter of it, and a smaller value would leave them without a sample.
const int kKeystrokes = bench::smallest() ? 4 : 400;
constexpr qint32 kStep = 1; // requisition -> purchase order
constexpr qint32 kVendor = 31;

// addProducts(1000) fills ids 1001 to 2000, so the sample company must not use any of these.
constexpr qint32 kFirstBenchPrd = 1001;
constexpr int kEarlierRequisitions = 1000;

// Products kFirstBenchPrd.. as copies of product 1 with their taxes.
void addProducts(int n) {
    db::Connection& cn = Globals::cnMaster;
    db::Transaction tx(cn);
    for (int i = 0; i < n; ++i) {
        const qint32 id = kFirstBenchPrd + i;
        cn.execute(
            QStringLiteral(
                "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdSpec, PrdCode, Prdtype, PrdGrpId, PrdUnit1Id, "
                "PrdMinLevel, PrdMaxLevel, PrdReOrd, PrdTerifCls, UserId) "
                "SELECT ?, NewId, ?, PrdSpec, ?, Prdtype, PrdGrpId, PrdUnit1Id, PrdMinLevel, PrdMaxLevel, "
                "PrdReOrd, PrdTerifCls, UserId FROM PrdMst WHERE PrdId = 1"),
            {id, QStringLiteral("BENCH PART %1").arg(id), QStringLiteral("BP-%1").arg(id)});
        // Copies as many tax rows as product 1 has, so that each added product has the same taxes
        // as the one it was copied from.
        cn.execute(
            QStringLiteral(
                "INSERT INTO PrdTax (NewId, PrdId, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal) "
                "SELECT NewId, ?, TaxId, PrdTaxDate, PrdTaxRate, PrdTaxVal FROM PrdTax WHERE PrdId = 1"),
            {id});
    }
    tx.commit();
}

// Takes an index from 0, not a serial number: 0 gives 1001 and 999 gives 2000. An index at or
// above the count passed to addProducts names a product that was not added.
qint32 productOf(int i) {
    return kFirstBenchPrd + i;
}

// A requisition offer of `lines` distinct products with quantities that last
// every save; returns its LnkNew1Id.
qint32 addOffer(int lines, qint64 docNo, const QString& date) {
    db::Connection& cn = Globals::cnYear;
    db::Transaction tx(cn);
    const qint32 offer = cn.scalar(QStringLiteral("SELECT max(LnkNew1Id) + 1 FROM LnkNew1")).toInt();
    cn.execute(
        QStringLiteral(
            "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
            "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkNew1Ext, Carried, UserId, LnkNew1FrDt, "
            "LnkNew1ToDt) VALUES (?, 1, 2, ?, 0, '2', ?, 0, 5, 'BR/', ?, ?, 4, ?, 0, '', "
            "0, 1, ?, ?)"),
        {offer, kStep, 100000 + docNo, docNo, date, kVendor, date, date});
    const qint32 first = cn.scalar(QStringLiteral("SELECT max(LnkNew2Id) + 1 FROM LnkNew2")).toInt();
    // The offered 100,000 of each product far exceeds what the saves take: 40 saves of 3 use 120.
    // Rates run from 10 to 59 and then start over, by the same formula as in picked().
    for (int i = 0; i < lines; ++i)
        cn.execute(QStringLiteral(
                       "INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, LnkNew2Ext) "
                       "VALUES (?, ?, ?, ?, 100000, ?, 0, '')"),
                   {first + i, offer, i + 1, productOf(i), 10.0 + i % 50});
    tx.commit();
    return offer;
}

// The vendor's history: earlier requisitions of ten lines each offered to
// orders, every other one partly taken by an earlier order.
void addEarlierRequisitions() {
    db::Connection& cn = Globals::cnYear;
    for (int k = 0; k < kEarlierRequisitions; ++k) {
        const QString date = QDate(2026, 4, 1).addDays(k % 30).toString(Qt::ISODate);
        const qint32 offer = addOffer(10, 5000 + k, date);
        if (k % 2) continue;
        // Opened only after addOffer has committed its own transaction on the same connection. The
        // three highest keys are read inside it, just before the rows that use them.
        db::Transaction tx(cn);
        const qint32 t1 =
            cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn1Id), 0) + 1 FROM LnkTrn1")).toInt();
        const qint32 t2 =
            cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn2Id), 0) + 1 FROM LnkTrn2")).toInt();
        const qint32 t3 =
            cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn3Id), 0) + 1 FROM LnkTrn3")).toInt();
        cn.execute(
            QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, "
                           "DocPref, DocNo, "
                           "DocDate, ActId) VALUES (?, 1, 2, ?, '2', ?, 2, 'OLD/', ?, '2026-05-01', ?)"),
            {t1, kStep, 200000 + k, k, kVendor});
        // The TrnId must equal the one addOffer derived, or the take would point to no
        // requisition. For k = 4, addOffer gets number 5004 and stores 105004, and the sum here
        // gives the same.
        cn.execute(
            QStringLiteral(
                "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, "
                "DocPref, DocNo, DocDate, ActId) VALUES (?, ?, 1, 2, ?, '2', ?, 5, 'BR/', ?, ?, ?)"),
            {t2, t1, kStep, 100000 + 5000 + k, 5000 + k, date, kVendor});
        // Takes 7 from the first five of the ten lines. Since 100,000 were offered, every line
        // still has a pending quantity.
        for (int i = 0; i < 5; ++i)
            cn.execute(
                QStringLiteral(
                    "INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt) "
                    "VALUES (?, ?, ?, ?, ?, 7, 10, 70)"),
                {t3 + i, t2, t1, i + 1, productOf(i)});
        Q_UNUSED(offer);
        tx.commit();
    }
}

// Finds the lowest offered key and counts up from it instead of reading each row, which holds only
// because addOffer numbers the lines without gaps. `lines` must not exceed what the offer holds,
// or the keys would run into another offer.
QList<PickedLine> picked(qint32 offer, int lines) {
    QList<PickedLine> out;
    const qint32 first =
        Globals::cnYear
            .scalar(QStringLiteral("SELECT min(LnkNew2Id) FROM LnkNew2 WHERE LnkNew1Id = ?"), {offer})
            .toInt();
    for (int i = 0; i < lines; ++i)
        out.append({productOf(i), Currency(3), Currency(10 + i % 50), first + i, offer, true, i + 1});
    return out;
}

// The same lines as the order window's picker hands them over.
docservices::ArrSelPrd pickedForWindow(qint32 offer, int lines) {
    docservices::ArrSelPrd arr;
    for (const PickedLine& p : picked(offer, lines))
        arr.add({p.prdId, p.pendQty, p.rate, p.lnkNew2Id, p.lnkNew1Id, true, p.srNo});
    return arr;
}

// The rows a linked save writes (header, extra fields, lines, one offer per
// step of the order with its lines, the link use with one source and its
// lines), inserted by statements prepared once, in one transaction.
struct BareSave {
    explicit BareSave(db::Connection& conn)
        : cn(conn),
          head(conn,
               "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, DocId, DocDate, ActId, SttsId) "
               "VALUES (?1, 'BARE', ?2, 1, 2, 2, '2026-05-04', ?3, '2')"),
          extra(conn, "INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) VALUES (?1, "
                      "?2, '2', ?3, 'x')"),
          line(conn, "INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate) VALUES (?1, "
                     "?2, ?3, ?4, 3, 1, 10)"),
          offer(conn,
                "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, DocPref, "
                "DocNo, DocDate, "
                "ActId) VALUES (?1, 1, 2, ?2, '2', ?3, 2, 'BARE', ?4, '2026-05-04', ?5)"),
          offered(conn, "INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) VALUES (?1, "
                        "?2, ?3, ?4, 3, 10, 30)"),
          use(conn, "INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId) VALUES "
                    "(?1, 1, 2, ?2, '2', ?3, 2)"),
          source(conn,
                 "INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId) "
                 "VALUES (?1, ?1, 1, 2, ?2, '2', 900, 5)"),
          taken(conn, "INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt) "
                      "VALUES (?1, ?2, ?2, ?3, ?4, 3, 10, 30)") {
        // One offer is written for each configured step that starts from an order, so the bare
        // rows must follow the same count. It is read here, outside the timed part, and raised to
        // at least 1.
        orderSteps = Globals::cnMaster
                         .scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE NewId = 1 AND DocId1 = 2 "
                                                "AND trim(DocType1) = '2'"))
                         .toInt();
        orderSteps = qMax(1, orderSteps);
    }

    // Each round owns a block of a million keys below its id, so lines and offers of different
    // rounds cannot meet. Round 5000 starts at -5001000000. Tables have separate key spaces, so
    // the same number can serve in several of them.
    double run(int round, int lines) {
        return msOfTransaction(cn, [&] {
            // Negative keys: the real saves keep taking the highest key plus one.
            const qint64 id = -1000000LL * (round + 1);
            head.run({id, round, kVendor});
            for (int i = 0; i < 4; ++i)
                extra.run({id - 1 - i, id, i + 1});
            // The steps begin at kStep + 1, because kStep is the one that led to the order; that
            // one is written as link use below.
            for (int s = 0; s < orderSteps; ++s)
                offer.run({id - s, kStep + 1 + s, id, round, kVendor});
            use.run({id, kStep, id});
            // The single source row reuses the id of the link use as its own key, so `taken` can
            // pass one value for both parents.
            source.run({id, kStep});
            for (int i = 0; i < lines; ++i) {
                const qint64 k = id - 1 - i;
                line.run({k, id, i + 1, productOf(i)});
                // Each step's offered lines move down by 100,000, which keeps them apart as long
                // as there are fewer than 100,000 lines. For k = -5001000001 the second step uses
                // -5001100001.
                for (int s = 0; s < orderSteps; ++s)
                    offered.run({k - s * 100000, id - s, i + 1, productOf(i)});
                taken.run({k, id, i + 1, productOf(i)});
            }
        });
    }

    db::Connection& cn;
    Prepared head, extra, line, offer, offered, use, source, taken;
    int orderSteps = 1;
};

// Saves of an order whose `lines` lines take distinct products from one
// requisition of a vendor with kEarlierRequisitions earlier ones.
void benchSave(int lines, int saves) {
    const qint32 offer = addOffer(lines, 90000 + lines, QStringLiteral("2026-04-20"));
    DbOrderLookups lookups(Globals::cnMaster, 1);
    DocChargeEntry entry(lookups,
                         [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); });
    entry.docDate = QDate(2026, 5, 4);
    entry.actId = kVendor;
    entry.newDocument();
    entry.setExtraDefinitions(ExtraDefinitions(Globals::cnMaster, 1));
    // Gives each defined extra field a value, so that the request carries filled fields rather
    // than blank ones.
    for (int i = 0; i < entry.extras.size(); ++i)
        entry.extras[i].value = QStringLiteral("7");
    entry.showGrid(picked(offer, lines));
    entry.sttsId = kFromLinks;
    // The bare rows are written for `lines` lines, so an entry that dropped or merged some would
    // make the comparison uneven.
    if (entry.lines().size() != lines) fail(QStringLiteral("the picked lines did not all arrive"));

    SaveRequest req;
    // The prefix differs by size, BENCH50 and BENCH1000, so the numbers can start from 1 in each
    // call.
    req.doc.header.docPref = QStringLiteral("BENCH%1").arg(lines);
    req.doc.header.docDate = entry.docDate;
    req.doc.header.effDate = entry.docDate;
    req.doc.header.actId = kVendor;
    req.doc.header.sttsId = kFromLinks;
    req.doc.header.staxType = DocTax::VAT;
    req.doc.lines = entry.lines();
    req.doc.extras = entry.extras;
    req.doc.footer = entry.footer;
    req.isNew = true;
    req.agQDefId = kStep;
    const OrderContext ctx{1, 2, 1, 0};

    BareSave bareSave(Globals::cnYear);
    std::vector<double> save, bare;
    for (int i = 0; i < saves; ++i) {
        req.doc.header.docNo = i + 1;
        QElapsedTimer t;
        t.start();
        const SaveResult r = SaveOrder(Globals::cnYear, Globals::cnMaster, ctx, req);
        save.push_back(t.nsecsElapsed() / 1e6);
        // Checked after the time is taken, so the check is not part of the figure.
        if (!r.ok) fail(QStringLiteral("save failed: ") + r.message);
        // Offsetting by lines * 100 gives rounds from 5000 for 50 lines and from 100000 for 1,000
        // lines, so the two sizes never share negative keys.
        bare.push_back(bareSave.run(i + lines * 100, lines));
    }
    const QByteArray name = "save_linked_order_" + QByteArray::number(lines) + "_products_" +
                            QByteArray::number(kEarlierRequisitions) + "_earlier";
    const QByteArray bareName = "save_bare_rows_" + QByteArray::number(lines) + "_lines";
    reportAgainst(name.constData(), save, bareName.constData(), bare);
}

// The rows a direct requisition save writes (header, extra fields, a term,
// lines, one offer per step from requisitions with its lines), inserted by
// statements prepared once, in one transaction.
struct BareRequisition {
    explicit BareRequisition(db::Connection& conn)
        : cn(conn),
          head(conn,
               "INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, NewId, OldId, DocId, DocDate, ActId, SttsId) "
               "VALUES (?1, 'BARE', ?2, 1, 2, 5, '2026-05-04', ?3, '1')"),
          extra(conn, "INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) VALUES (?1, "
                      "?2, '2', ?3, 'x')"),
          term(conn, "INSERT INTO SPOrdTerm (SPOrdTermId, SPOrdId, TermId, TermVal) VALUES (?1, ?2, 1, 'x')"),
          line(conn, "INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate) VALUES (?1, "
                     "?2, ?3, ?4, 3, 1, 10)"),
          offer(conn,
                "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, DocPref, "
                "DocNo, DocDate, ActId) VALUES (?1, 1, 2, ?2, '2', ?3, 5, 'BARE', ?4, '2026-05-04', ?5)"),
          offered(conn, "INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt) VALUES (?1, "
                        "?2, ?3, ?4, 3, 10, 30)") {
        // Counts the steps that start from a requisition, DocId1 = 5, where BareSave counts those
        // that start from an order. The same lower limit of 1 applies.
        steps =
            qMax(1, Globals::cnMaster
                        .scalar(QStringLiteral("SELECT count(*) FROM AgQDef WHERE NewId = 1 AND DocId1 = 5 "
                                               "AND trim(DocType1) = '2'"))
                        .toInt());
    }

    // `extras` comes from the caller because the number of extra fields is defined in the master
    // database; passing the size of the real request keeps the row counts equal. No link use is
    // written, since a directly typed requisition takes from nothing.
    double run(int round, int lines, int extras) {
        return msOfTransaction(cn, [&] {
            // Starts 50 million lower than the plain multiple of the round. With 40 saves of 50
            // lines, the order rows use ids from -5001000000 to about -5040000000 and these start
            // at -5050000000, so the tables they share see no repeated key.
            const qint64 id = -50000000LL - 1000000LL * round;
            head.run({id, round, kVendor});
            for (int i = 0; i < extras; ++i)
                extra.run({id - 1 - i, id, i + 1});
            term.run({id, id});
            for (int s = 0; s < steps; ++s)
                offer.run({id - s, kStep + s, id, round, kVendor});
            for (int i = 0; i < lines; ++i) {
                const qint64 k = id - 1 - i;
                line.run({k, id, i + 1, productOf(i)});
                for (int s = 0; s < steps; ++s)
                    offered.run({k - s * 100000, id - s, i + 1, productOf(i)});
            }
        });
    }

    db::Connection& cn;
    Prepared head, extra, term, line, offer, offered;
    int steps = 1;
};

// Saves of a requisition of `lines` lines typed directly, with its terms,
// extra fields and charges.
void benchRequisitionSave(int lines, int saves) {
    using namespace requisitions::br;
    SaveRequest req;
    // A reference into the request, so the prefix and number set in the loop below reach the save
    // without copying the document.
    OrderDoc& d = req.doc;
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = kVendor;
    d.header.jobWork = QStringLiteral("JW-1");
    d.header.staxType = DocTax::VAT;
    // The added products copy PrdUnit1Id from product 1, so one lookup serves all lines.
    const qint32 unit =
        Globals::cnMaster.scalar(QStringLiteral("SELECT PrdUnit1Id FROM PrdMst WHERE PrdId = 1")).toInt();
    for (int i = 0; i < lines; ++i) {
        OrderLine l;
        l.srNo = i + 1;
        l.prdId = productOf(i);
        l.unitId = unit;
        l.staxRate = Currency(4);
        ValidCol(l, ColQty, Currency(3 + i % 7), false);
        ValidCol(l, ColRate, Currency(10 + i % 50), false);
        d.lines.append(l);
    }
    d.terms << TermRow{1, {}, QStringLiteral("30 days")};
    d.extras = ReqExtraDefinitions(Globals::cnMaster, 1);
    for (ExtraRow& e : d.extras)
        e.value = QStringLiteral("7");
    d.footer.box[PackRate] = Currency(2);
    ChainState st;
    // Runs after the lines and the packing rate are in place, as it works on both. It is done
    // once, outside the timed loop.
    CalcReqTotals(d.lines, d.footer, st, {});
    req.isNew = true;
    const OrderContext ctx{1, 2, 1, 0};

    BareRequisition bareSave(Globals::cnYear);
    std::vector<double> save, bare;
    for (int i = 0; i < saves; ++i) {
        d.header.docPref = QStringLiteral("BRB%1/").arg(lines);
        d.header.docNo = i + 1;
        QElapsedTimer t;
        t.start();
        // Times the store alone; the column and footer chains have already run and are not part of
        // this figure.
        const SaveResult r = SaveRequisition(Globals::cnYear, Globals::cnMaster, ctx, req, d.header.docDate);
        save.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok) fail(QStringLiteral("requisition save failed: ") + r.message);
        bare.push_back(bareSave.run(i + lines * 100, lines, int(d.extras.size())));
    }
    const QByteArray name = "save_requisition_" + QByteArray::number(lines) + "_lines";
    const QByteArray bareName = "save_bare_requisition_rows_" + QByteArray::number(lines) + "_lines";
    reportAgainst(name.constData(), save, bareName.constData(), bare);
}

// The chain's arithmetic in doubles: sums of five columns and the sixteen charges.
double bareChain(const QList<OrderLine>& rows, double packRate) {
    double qty = 0, amt = 0, disc = 0, stax = 0, gross = 0;
    for (const OrderLine& l : rows) {
        qty += l.qty.toDouble();
        amt += l.amount.toDouble();
        disc += l.discVal.toDouble();
        stax += l.staxVal.toDouble();
        gross += l.total.toDouble();
    }
    const double pack = amt * packRate / 100, sub1 = gross + pack - disc, duty = sub1 * 0.16,
                 cess = duty * 0.02;
    const double sub2 = sub1 + duty + cess;
    return qty + sub2 * 1.04 + stax;
}

// Measures the same change twice: first on the entry state without a window, then as a key typed
// into the window's box. Both are compared with the bare arithmetic timed in the first loop.
void benchChain() {
    DbOrderLookups lookups(Globals::cnMaster, 1);
    DocChargeEntry entry(lookups,
                         [](const Currency& n) { return LibFun01::RoundAmt(Globals::cnSysDb, 1, n, -1); });
    entry.docDate = QDate(2026, 5, 4);
    entry.actId = kVendor;
    entry.newDocument();
    entry.showGrid(picked(addOffer(kLines, 95001, QStringLiteral("2026-04-20")), kLines));

    std::vector<double> chain, bare;
    // Volatile, so the compiler must keep the stores and cannot drop the bare calculation as
    // unused.
    volatile double sink = 0;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Tells the entry that a key was struck in the box before the change arrives; it stays
        // outside the timed part.
        entry.boxKey(PackRate);
        // Cycles through 1 to 9, so two successive changes never carry the same rate and each one
        // really alters the box.
        const Currency rate = Currency(1 + i % 9);
        QElapsedTimer t;
        t.start();
        entry.boxChanged(PackRate, rate, false);
        chain.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        sink = sink + bareChain(entry.rows, 1 + i % 9);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    reportAgainst("charge_chain_keystroke_50_lines", chain, "charge_chain_bare_50_lines", bare);

    // The same keystroke typed into the window's packing rate box.
    frmPOKMV w;
    w.show();
    QCoreApplication::processEvents();
    w.ShowGrid(pickedForWindow(addOffer(kLines, 95002, QStringLiteral("2026-04-20")), kLines));
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtPackRate"));
    // A disabled widget ignores key events, so the box must be enabled for the digit to arrive.
    box->setEnabled(true);
    std::vector<double> window;
    for (int i = 0; i < kKeystrokes / 4; ++i) {
        // Emptied before the clock starts, so the digit becomes the whole text and can be compared
        // with it afterwards.
        box->setText(QString());
        const QString digit = QString::number(1 + i % 9);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + 1 + i % 9, Qt::NoModifier, digit);
        QElapsedTimer t;
        t.start();
        // sendEvent delivers the key synchronously, so the handlers it sets off have finished when
        // the time is read.
        QCoreApplication::sendEvent(box, &press);
        window.push_back(t.nsecsElapsed() / 1e6);
        if (box->text() != digit) fail(QStringLiteral("the packing box did not take the key"));
    }
    report("window_charge_keystroke_50_lines", median(window), "ms");
    ratio("window_charge_keystroke_50_lines", median(window), median(bare));
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    using QObject::QObject;
    // Callers set it back to 0 once the window has settled, so that the paints of showing and
    // filling it do not count.
    int paints = 0;

protected:
    // Only looks on: the base class returns false, so the event still reaches the widget and the
    // painting takes place.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(o, e);
    }
};

// A digit typed into the quantity cell's editor of a 50-line order and Enter,
// through the line and footer chain to the repainted totals, against a bare
// table and label taking the same texts and repainting.
void benchGridKeystroke() {
    frmPOKMV w;
    w.resize(1000, 700);
    w.show();
    // A widget receives keyboard focus only in the active window, so this must come before the
    // grid's setFocus.
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    w.cmdNew_Click();
    QCoreApplication::processEvents();
    w.ShowGrid(pickedForWindow(addOffer(kLines, 95003, QStringLiteral("2026-04-20")), kLines));
    QCoreApplication::processEvents();
    auto* fg = w.findChild<ui::FlexGrid*>(QStringLiteral("fg"));
    auto* gross = w.findChild<QLabel*>(QStringLiteral("LblGross"));
    if (!fg || !gross) fail(QStringLiteral("the order window has no grid or gross total"));
    fg->setFocus();
    PaintCounter grossPaints;
    gross->installEventFilter(&grossPaints);
    // Sends press and release straight to the given widget, so delivery does not depend on which
    // widget has the focus.
    auto send = [](QWidget* to, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &release);
    };
    std::vector<double> typed;
    int changed = 0;
    grossPaints.paints = 0;
    for (int i = 0; i < kKeystrokes / 4; ++i) {
        // Visits rows 1 to 10 in turn while the digits repeat every nine passes, so a revisited
        // cell gets a new quantity. Row 1 receives 1 at i = 0 and 2 at i = 10.
        fg->moveTo(1 + i % 10, ColQty);
        QCoreApplication::processEvents();
        const QString before = gross->text();
        const QString digit = QString::number(1 + i % 9);
        QElapsedTimer t;
        t.start();
        send(fg, Qt::Key_0 + 1 + i % 9, digit);
        // Looked up after the digit, because typing is what opens the editor. If none is open,
        // Enter goes to the grid itself.
        QWidget* editor = fg->activeEditor() ? fg->activeEditor() : fg;
        send(editor, Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents(); // the repaint
        typed.push_back(t.nsecsElapsed() / 1e6);
        // Counted rather than demanded on each pass, because a digit can equal the quantity
        // already there: at i = 2 the digit is 3, the quantity every line was picked with.
        if (gross->text() != before) ++changed;
    }
    if (!changed) fail(QStringLiteral("the typed quantities never reached the totals"));
    // Several updates may merge into one paint, but each pass processes its events, so every
    // changed total should bring at least one.
    if (grossPaints.paints < changed)
        fail(QStringLiteral("the totals were not repainted after each keystroke"));

    QWidget bareWindow;
    bareWindow.resize(1000, 700);
    // Declared after its parent window, like the label, so both are destroyed before it and the
    // parent does not delete them a second time.
    QTableWidget table(kLines + 1, 30, &bareWindow);
    table.resize(1000, 400);
    QLabel label(&bareWindow);
    label.move(0, 450);
    PaintCounter labelPaints;
    label.installEventFilter(&labelPaints);
    bareWindow.show();
    QCoreApplication::processEvents();
    labelPaints.paints = 0;
    std::vector<double> bare;
    for (int i = 0; i < kKeystrokes / 4; ++i) {
        QElapsedTimer t;
        t.start();
        // The table takes ownership of the new item and deletes the one it replaces, so nothing
        // piles up when a row comes round again.
        table.setItem(1 + i % 10, ColQty, new QTableWidgetItem(QString::number(1 + i % 9)));
        // The number grows with i, from 1000.50 to 1001.50 and so on. A label given the text it
        // already shows would not repaint.
        label.setText(QString::number(1000.5 + i, 'f', 2));
        QCoreApplication::processEvents();
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    // Stricter than the check on the window, since the label's text changes on every pass.
    if (labelPaints.paints < kKeystrokes / 4) fail(QStringLiteral("the bare label was not repainted"));
    reportAgainst("grid_keystroke_to_repainted_totals_50_lines", typed, "grid_keystroke_bare_table_repaint",
                  bare);
}

} // namespace

int main(int argc, char** argv) {
    // Repaints are delivered at once, so that processing the events includes them.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    return bench::runOnSample(
        argc, argv,
        [] {
            // Must run first: the history, the picked lines and both sets of bare rows name these
            // products. The largest order needs all 1,000 of them.
            addProducts(1000);
            // Comes before the order saves, so that the vendor already has the earlier
            // requisitions when the pending re-check runs.
            addEarlierRequisitions();
            benchSave(50, rounds(40));
            if (!smallest()) benchSave(1000, 9);
            benchRequisitionSave(50, rounds(40));
            benchChain();
            benchGridKeystroke();
        },
        [](const ui::Prompt& p) {
            // Answers prompts that would otherwise wait for a user. The match is on the opening
            // words of the text, so a reworded prompt would get 0 instead of Yes.
            return p.text.startsWith(QStringLiteral("Do you want to add new")) ? ui::mb::Yes : 0;
        });
}
