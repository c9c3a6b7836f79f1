// The sales bill on the sample company: saving a 50-line bill with every
// posting (header, lines, stock, voucher, posting links), against the header
// and line rows inserted by statements prepared once, in one transaction.
// Prints "name: value unit" and "name ratio: value" lines.

#include "BenchSupport.h"
#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "sales/SalesBillCalc.h"

#include <QElapsedTimer>

#include <vector>

using namespace bench;
using namespace bills;

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 40;
constexpr qint32 kParty = 31;

SaveRequest salesBill(const QList<qint32>& products) {
    SaveRequest req;
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    InvoiceHeader& h = req.doc.header;
    h.docPref = QStringLiteral("SB/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.consigneeId = kParty;
    h.customerId = kParty;
    h.issDate = h.remvDate = h.docDate;
    h.issTime = h.remvTime = QStringLiteral("10:00");
    Currency gross;
    for (int i = 0; i < kLines; ++i) {
        InvoiceLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.qty = Currency(3 + i % 7);
        l.rate = Currency(10 + i % 50);
        l.unitId = 2;
        l.exRate = Currency(16);
        const sales::LineFigures f = sales::LineFromRate(l.qty, l.rate, l.exRate);
        l.amount = f.amount;
        l.duty = f.duty;
        gross += f.amount;
        req.doc.lines.append(l);
    }
    sales::SalesFooter f = sales::NewBillFooter();
    sales::CalcTotals(f, gross, sales::AllFields);
    DocCharges& k = req.doc.charges;
    k.excRate = f.dutyRate;
    k.excVal = f.excise;
    k.staxRate = f.staxRate;
    k.staxVal = f.staxVal;
    k.surRate = f.surRate;
    k.surVal = f.surVal;
    k.totRate = f.totRate;
    k.totVal = f.totVal;
    req.doc.footer.net = f.net;
    return req;
}

double bareSave(qint64 spId) {
    db::Connection& cn = Globals::cnYear;
    return msOfTransaction(cn, [&] {
        Prepared head(
            cn, "INSERT INTO SP (SPId, NewId, OldId, DocId, DocNo, Act1Id, Act2Id) VALUES (?, 1, 2, 165, ?, "
                "?, ?)");
        Prepared line(
            cn, "INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, ExRate, UnitId) VALUES (?, ?, ?, ?, ?, "
                "?, ?)");
        head.run({spId, spId, kParty, kSalesActId});
        for (int i = 0; i < kLines; ++i)
            line.run({spId, i + 1, 1, 3 + i % 7, 10 + i % 50, 16, 2});
    });
}

void benchSave() {
    const QList<qint32> products = sampleProducts();
    if (products.isEmpty()) fail(QStringLiteral("no products"));
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    std::vector<double> save, bare;
    const qint64 firstBare = -1000; // below every saved key, so the saves take theirs as usual
    for (int i = 0; i < kRuns; ++i) {
        SaveRequest req = salesBill(products);
        req.doc.header.docNo = i + 1;
        QElapsedTimer t;
        t.start();
        const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
        save.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok) fail(QStringLiteral("save failed: ") + r.message);
        bare.push_back(bareSave(firstBare - i));
    }
    reportAgainst("salesbill_save_50_lines", save, "salesbill_save_bare_rows_50_lines", bare);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnSample(argc, argv, benchSave);
}
