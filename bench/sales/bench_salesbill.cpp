// The sales bill on the sample company: saving a 50-line bill with every
// posting (header, lines, stock, voucher, posting links), against the header
// and line rows inserted by statements prepared once, in one transaction.
// Prints "name: value unit" and "name ratio: value" lines. BENCH_SMALLEST=1:
// one save of each.

#include "BenchSupport.h"
#include "SalesBillRequest.h"
#include "bills/InvoiceStore.h"
#include "core/Globals.h"

#include <QElapsedTimer>

#include <vector>

using namespace bench;
using namespace bills;

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 40;
constexpr qint32 kParty = 31;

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
    for (int i = 0; i < rounds(kRuns); ++i) {
        SaveRequest req = salesBillRequest(products, kLines, QStringLiteral("SB/"), kParty);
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
