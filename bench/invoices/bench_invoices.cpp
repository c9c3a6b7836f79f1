// Purchase invoices on the sample company, each against the rows it wrote
// (every table of the year file) inserted again in one transaction:
//  - a 50-line excise invoice typed by hand with every posting (header,
//    lines, stock, voucher, excise register, TDS figures);
//  - a 50-line excise invoice whose lines are taken from ten pending orders
//    of a vendor with 1,000 earlier orders, half of them partly invoiced
//    already (the pending re-check and the link use added);
//  - a 50-line invoice of the charges layout (document-level charges).
// Prints "name: value unit" and "name ratio: value" lines. BENCH_SMALLEST=1:
// one save of each.

#include "BenchSupport.h"
#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "invoices/ChargesStore.h"
#include "invoices/InvoiceCalc.h"

#include <QElapsedTimer>

#include <functional>

#include <vector>

using namespace bench;
using namespace invoices;
using namespace invoices::excise;

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 40;
constexpr qint32 kParty = 31;
constexpr int kOrderLines = 5; // lines each earlier order offers

// A line of the benchmark invoices: duty 12 %, cesses 2 % and 1 %, tax 4 %;
// its chain is left to run.
ExciseLine taxedLine(int srNo, qint32 prdId, const Currency& qty, const Currency& rate) {
    ExciseLine l;
    l.srNo = srNo;
    l.prdId = prdId;
    l.qty = qty;
    l.rate = rate;
    l.exRate = Currency(12);
    l.ecessRate = Currency(2);
    l.hecessRate = Currency(1);
    l.taxRate = Currency(4);
    l.taxTypeCode = 2;
    return l;
}

// Puts `lines` on the invoice with their rounding and net; the totals.
Totals putLines(SaveRequest& req, const QList<ExciseLine>& lines) {
    const Totals t = CalcTotals(lines, {});
    req.doc.footer.round = t.round;
    req.doc.footer.net = t.net;
    for (const ExciseLine& l : lines)
        req.doc.lines.append(l);
    return t;
}

// An input bill of the party under `docPref` with duty 12 % on the whole.
SaveRequest exciseBill(const QString& docPref, const QString& billNo, qint32 purAct) {
    SaveRequest req;
    InvoiceHeader& h = req.doc.header;
    h.docPref = docPref;
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.purActId = purAct;
    h.billNo = billNo;
    h.billDate = h.docDate;
    h.billType = BillType::Input;
    req.doc.charges.excRate = Currency(12);
    return req;
}

SaveRequest invoice(const QList<qint32>& products, qint32 purAct, int run) {
    SaveRequest req = exciseBill(QStringLiteral("BI/"), QStringLiteral("BENCH-%1").arg(run), purAct);
    QList<ExciseLine> lines;
    for (int i = 0; i < kLines; ++i) {
        ExciseLine l =
            taxedLine(i + 1, products.at(i % products.size()), Currency(3 + i % 7), Currency(10 + i % 50));
        RunChain(l, 1, {});
        lines.append(l);
    }
    const Totals t = putLines(req, lines);
    req.doc.tds.tdsRate = Currency(1);
    req.doc.tds.tdsVal = orders::PercentOf(t.net, Currency(1));
    return req;
}

// The sample's products, enough for the lines of an earlier order.
QList<qint32> invoiceProducts() {
    const QList<qint32> products = sampleProducts();
    if (products.size() < kOrderLines) fail(QStringLiteral("too few products"));
    return products;
}

qint32 purchaseAccount() {
    return Globals::cnMaster
        .scalar(
            QStringLiteral("SELECT a.ActId FROM ActMst a INNER JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                           "WHERE a.NewId = 1 AND upper(trim(g.ActGrpType)) = 'PURC' ORDER BY a.ActId"))
        .toInt();
}

// Milliseconds of `save` and of the replay of the rows it wrote (the same
// rows inserted again in one transaction); the rows written.
int saveAgainstItsRows(const std::function<void()>& save, std::vector<double>& saves,
                       std::vector<double>& same) {
    const QHash<QString, qint64> marks = Written::marks();
    QElapsedTimer t;
    t.start();
    save();
    saves.push_back(t.nsecsElapsed() / 1e6);
    const Written written = Written::since(marks);
    same.push_back(written.replay());
    return written.rows();
}

void benchSave(const QList<qint32>& products, qint32 purAct) {
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    std::vector<double> save, same;
    int rows = 0;
    for (int i = 0; i < rounds(kRuns); ++i) {
        const SaveRequest req = invoice(products, purAct, i);
        rows = saveAgainstItsRows(
            [&] {
                const SaveResult r =
                    SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
                if (!r.ok) fail(QStringLiteral("save failed: ") + r.message);
            },
            save, same);
    }
    reportAgainst("invoice_save_50_lines", save, "invoice_save_same_rows_50_lines", same);
    out() << "invoice_save_50_lines_rows: " << rows << Qt::endl;
}

// ---- lines taken from pending orders

constexpr qint32 kOrderStep = 2; // purchase order -> purchase invoice
constexpr int kEarlierOrders = 1000;
constexpr int kOrdersPerInvoice = kLines / kOrderLines;

// The vendor's history: kEarlierOrders orders offering five products each
// to invoices; every other one already partly taken by an earlier invoice.
// Returns the offers in the order they were made.
QList<qint32> addEarlierOrders(const QList<qint32>& products) {
    db::Connection& cn = Globals::cnYear;
    db::Transaction tx(cn);
    QList<qint32> offers;
    qint32 offer = cn.scalar(QStringLiteral("SELECT ifnull(max(LnkNew1Id), 0) FROM LnkNew1")).toInt();
    qint32 offered = cn.scalar(QStringLiteral("SELECT ifnull(max(LnkNew2Id), 0) FROM LnkNew2")).toInt();
    qint32 t1 = cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn1Id), 0) FROM LnkTrn1")).toInt();
    qint32 t2 = cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn2Id), 0) FROM LnkTrn2")).toInt();
    qint32 t3 = cn.scalar(QStringLiteral("SELECT ifnull(max(LnkTrn3Id), 0) FROM LnkTrn3")).toInt();
    for (int k = 0; k < kEarlierOrders; ++k) {
        const QString date = QDate(2026, 4, 1).addDays(k % 30).toString(Qt::ISODate);
        const qint32 trnId = 100000 + k;
        cn.execute(
            QStringLiteral(
                "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
                "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkNew1Ext, Carried, UserId, "
                "LnkNew1FrDt, LnkNew1ToDt) VALUES (?, 1, 2, ?, 0, '2', ?, 0, 2, 'BO/', ?, ?, 4, ?, 0, "
                "'', 0, 1, ?, ?)"),
            {++offer, kOrderStep, trnId, k + 1, date, kParty, date, date});
        offers.append(offer);
        for (int i = 0; i < kOrderLines; ++i)
            cn.execute(
                QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, "
                               "LnkNew2Ext) VALUES (?, ?, ?, ?, 1000, ?, 0, '')"),
                {++offered, offer, i + 1, products.at((k + i) % products.size()), 10 + i});
        if (k % 2) continue;
        cn.execute(
            QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, DocId, "
                           "DocPref, DocNo, DocDate, ActId) VALUES (?, 1, 2, ?, '1', ?, 170, 'OLD/', ?, "
                           "'2026-05-01', ?)"),
            {++t1, kOrderStep, 200000 + k, k + 1, kParty});
        cn.execute(
            QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, DocType, "
                           "TrnId, DocId, DocPref, DocNo, DocDate, ActId) VALUES (?, ?, 1, 2, ?, '2', ?, "
                           "2, 'BO/', ?, ?, ?)"),
            {++t2, t1, kOrderStep, trnId, k + 1, date, kParty});
        for (int i = 0; i < kOrderLines; ++i)
            cn.execute(
                QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, "
                               "Rate, Amt) VALUES (?, ?, ?, ?, ?, 7, 10, 70)"),
                {++t3, t2, t1, i + 1, products.at((k + i) % products.size())});
    }
    tx.commit();
    return offers;
}

// Fifty lines taking 3 of every line of ten of the vendor's orders.
SaveRequest linkedInvoice(const QList<qint32>& offers, int run, qint32 purAct) {
    SaveRequest req = exciseBill(QStringLiteral("BL/"), QStringLiteral("BENCH-L-%1").arg(run), purAct);
    req.doc.header.sttsId = bills::kFromLinks;
    req.agQDefId = kOrderStep;
    QList<ExciseLine> lines;
    for (int o = 0; o < kOrdersPerInvoice; ++o) {
        const qint32 offer = offers.at(run * kOrdersPerInvoice + o);
        db::Recordset rs = Globals::cnYear.query(
            QStringLiteral(
                "SELECT LnkNew2Id, PrdId, Rate, SrNo FROM LnkNew2 WHERE LnkNew1Id = ? ORDER BY SrNo"),
            {offer});
        for (; !rs.eof(); rs.next()) {
            ExciseLine l = taxedLine(int(lines.size()) + 1, rs.value(1).toInt(), Currency(3),
                                     Currency::fromDouble(rs.value(2).toDouble()));
            l.lnkNew1Id = offer;
            l.lnkNew2Id = rs.value(0).toInt();
            l.srcSrNo = rs.value(3).toString();
            RunChain(l, 1, {});
            lines.append(l);
        }
    }
    if (lines.size() != kLines) fail(QStringLiteral("the orders did not offer %1 lines").arg(kLines));
    putLines(req, lines);
    return req;
}

void benchLinkedSave(const QList<qint32>& products, qint32 purAct) {
    const QList<qint32> offers = addEarlierOrders(products);
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    ctx.sttsId = bills::kFromLinks;
    std::vector<double> save, same;
    int rows = 0;
    for (int i = 0; i < rounds(kRuns); ++i) {
        const SaveRequest req = linkedInvoice(offers, i, purAct);
        rows = saveAgainstItsRows(
            [&] {
                const SaveResult r =
                    SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
                if (!r.ok) fail(QStringLiteral("linked save failed: ") + r.message);
                if (r.ids.lnkTrn1Id <= 0) fail(QStringLiteral("linked save wrote no link use"));
            },
            save, same);
    }
    reportAgainst("invoice_save_from_links_50_lines", save, "invoice_save_from_links_same_rows_50_lines",
                  same);
    out() << "invoice_save_from_links_50_lines_rows: " << rows << Qt::endl;
}

// ---- the charges layout

ChargesInvoice chargesInvoice(const QList<qint32>& products, int run) {
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("BK/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.billNo = QStringLiteral("BENCH-K-%1").arg(run);
    h.billDate = h.docDate;
    for (int i = 0; i < kLines; ++i) {
        ChargesLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.unitId = 1;
        l.qty = Currency(3 + i % 7);
        l.nos = l.qty;
        l.rate = Currency(10 + i % 50);
        l.discRate = Currency(i % 3);
        l.taxType = i % 2 ? QStringLiteral("CST") : QStringLiteral("LST");
        l.staxRate = Currency(4);
        ChargesLineChain(l);
        inv.lines.append(l);
    }
    inv.footer.box[BPackRate] = Currency(1);
    inv.footer.box[BETRate] = Currency(2);
    inv.footer.box[BOctrRate] = Currency(3);
    inv.footer.box[BAdd2Rate] = Currency(1);
    inv.recalc();
    inv.dutyRateChanged(Currency(16));
    return inv;
}

void benchChargesSave(const QList<qint32>& products) {
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    std::vector<double> save, same;
    int rows = 0;
    for (int i = 0; i < rounds(kRuns); ++i) {
        const ChargesInvoice inv = chargesInvoice(products, i);
        rows = saveAgainstItsRows(
            [&] {
                const SaveResult r = SaveChargesInvoice(Globals::cnYear, Globals::cnMaster,
                                                        Globals::cnFormDef, ctx, inv, true);
                if (!r.ok) fail(QStringLiteral("charges-layout save failed: ") + r.message);
            },
            save, same);
    }
    reportAgainst("charges_invoice_save_50_lines", save, "charges_invoice_save_same_rows_50_lines", same);
    out() << "charges_invoice_save_50_lines_rows: " << rows << Qt::endl;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnSample(argc, argv, [] {
        const QList<qint32> products = invoiceProducts();
        const qint32 purAct = purchaseAccount();
        benchSave(products, purAct);
        benchLinkedSave(products, purAct);
        benchChargesSave(products);
    });
}
