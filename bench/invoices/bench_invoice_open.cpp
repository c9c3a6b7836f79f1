// Showing a stored invoice in its window, on the sample company: invoices of
// 50, 1,000, 2,000 and 4,000 lines in the excise purchase-invoice window, the
// charges-layout window and the sales-bill window, each against the bare
// read of the invoice's header and line rows, and against the same window
// whose item grid does not fit its columns to their figures. The time runs
// from the call that shows the document to its window painted, stepping from
// another bill of the same size (as a user steps through the bills: the
// window first clears the lines it shows, which for a large grid is part of
// the cost). The sizes are opened round by round (every size, fitted,
// unfitted and the bare read, in each round), so that the figures held
// against each other met the same load of the machine. Prints
// "invoice_open_<lines>_lines: N ms" (the excise window) and the same for
// "charges_invoice" and "salesbill", with the bare read and the ratio, and
// "..._unfitted: N ms" with the ratio "..._fitting", and "..._cpu: N ms" (the
// fitted open's CPU time, every thread); each ratio is "name ratio: M [lo-hi]
// (...)", the median and spread of the rounds' own ratios, then each
// round's. Ends with whether each window met its goals: 1,000 lines (fitted)
// under 50 ms of CPU time (the median), every window alike, and growth in
// proportion to the lines in every round: the extra time per extra line from
// 1,000 to 4,000 lines at most 1.25 times the same from 50 to 1,000 lines
// (on CPU time, steadier than the wall clock on a shared machine), naming
// the rounds that missed. BENCH_RUNS: rounds (7); BENCH_SMALLEST=1: one.

#include "BenchSupport.h"
#include "SalesBillRequest.h"
#include "bills/InvoiceStore.h"
#include "core/Globals.h"
#include "invoices/ChargesStore.h"
#include "invoices/InvoiceCalc.h"
#include "invoices/frmPur170EX.h"
#include "invoices/frmPur170KMV.h"
#include "platform/ui/FlexGrid.h"
#include "sales/frmSales165.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace bench;
using namespace invoices;
using namespace invoices::excise;

namespace {

const int kRuns =
    qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : bench::rounds(7);
constexpr qint32 kParty = 31;

InvoiceContext context() {
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    return ctx;
}

qint32 purchaseAccount() {
    return Globals::cnMaster
        .scalar(
            QStringLiteral("SELECT a.ActId FROM ActMst a INNER JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                           "WHERE a.NewId = 1 AND upper(trim(g.ActGrpType)) = 'PURC' ORDER BY a.ActId"))
        .toInt();
}

qint32 exciseInvoice(const QList<qint32>& products, int lines, qint32 purAct) {
    SaveRequest req;
    InvoiceHeader& h = req.doc.header;
    h.docPref = QStringLiteral("OP/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.purActId = purAct;
    static int made = 0;
    h.billNo = QStringLiteral("OPEN-%1-%2").arg(lines).arg(++made);
    h.billDate = h.docDate;
    h.billType = BillType::Input;
    req.doc.charges.excRate = Currency(12);
    QList<ExciseLine> all;
    for (int i = 0; i < lines; ++i) {
        ExciseLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.qty = Currency(3 + i % 7);
        l.rate = Currency(10 + i % 50);
        l.exRate = Currency(12);
        l.ecessRate = Currency(2);
        l.hecessRate = Currency(1);
        l.taxRate = Currency(4);
        l.taxTypeCode = 2;
        RunChain(l, 1, {});
        all.append(l);
    }
    const Totals t = CalcTotals(all, {});
    req.doc.footer.round = t.round;
    req.doc.footer.net = t.net;
    for (const ExciseLine& l : all)
        req.doc.lines.append(l);
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, context(), req);
    if (!r.ok) fail(QStringLiteral("invoice save failed: ") + r.message);
    return r.spId;
}

qint32 chargesInvoice(const QList<qint32>& products, int lines) {
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("OK/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    static int made = 0;
    h.billNo = QStringLiteral("OPEN-K-%1-%2").arg(lines).arg(++made);
    h.billDate = h.docDate;
    for (int i = 0; i < lines; ++i) {
        ChargesLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.unitId = 1;
        l.qty = Currency(3 + i % 7);
        l.nos = l.qty;
        l.rate = Currency(10 + i % 50);
        l.taxType = i % 2 ? QStringLiteral("CST") : QStringLiteral("LST");
        l.staxRate = Currency(4);
        ChargesLineChain(l);
        inv.lines.append(l);
    }
    inv.recalc();
    const SaveResult r =
        SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, context(), inv, true);
    if (!r.ok) fail(QStringLiteral("charges-layout save failed: ") + r.message);
    return r.spId;
}

qint32 salesBill(const QList<qint32>& products, int lines) {
    const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, context(),
                                     salesBillRequest(products, lines, QStringLiteral("OS/"), kParty));
    if (!r.ok) fail(QStringLiteral("sales bill save failed: ") + r.message);
    return r.spId;
}

// The header and line rows of the bill, every column read.
double bareRead(qint32 spId) {
    QElapsedTimer t;
    t.start();
    QVariant sink;
    for (const char* sql :
         {"SELECT * FROM SP WHERE SPId = ?", "SELECT * FROM SPDet WHERE SPId = ? ORDER BY SrNo"}) {
        db::Recordset rs = Globals::cnYear.query(QString::fromLatin1(sql), {spId});
        for (; !rs.eof(); rs.next())
            for (int i = 0; i < rs.fieldCount(); ++i)
                sink = rs.value(i);
    }
    return t.nsecsElapsed() / 1e6;
}

struct Opened {
    QWidget* window;
    std::function<bool(qint32)> show;
};

// Two bills of each size: the one shown, and the one stepped from.
struct BillPair {
    int lines;
    qint32 spId, other;
};

// The median fitted milliseconds and CPU milliseconds of each size, and
// each round's CPU milliseconds.
struct Opens {
    std::map<int, double> ms, cpu;
    std::map<int, std::vector<double>> cpuRounds;
};

// The ratio of two runs of one round, or NaN when the second took no time.
std::vector<double> roundRatios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        out.push_back(b[i] > 0 ? a[i] / b[i] : std::nan(""));
    return out;
}

Opens benchOpen(const char* kind, const Opened& w, const std::vector<BillPair>& bills) {
    Opens fitted;
    auto* grid = w.window->findChild<ui::FlexGrid*>(QStringLiteral("Fg"));
    if (!grid) fail(QStringLiteral("the window has no item grid"));
    w.window->resize(1100, 700);
    w.window->show();
    QApplication::processEvents();
    // Milliseconds from the call that shows the bill to the window painted,
    // with the other bill of its size shown before; its CPU milliseconds go
    // to `cpu` when given.
    auto openMs = [&](qint32 spId, qint32 from, bool fit, std::vector<double>* cpu) {
        grid->setFitFigures(fit);
        if (!w.show(from)) fail(QStringLiteral("a bill was not shown"));
        QApplication::processEvents();
        const double cpuBefore = cpuMs();
        QElapsedTimer t;
        t.start();
        if (!w.show(spId)) fail(QStringLiteral("a bill was not shown"));
        w.window->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        if (cpu) cpu->push_back(cpuMs() - cpuBefore);
        return ms;
    };
    struct SizeRuns {
        std::vector<double> open, unfitted, bare, cpu;
    };
    std::vector<SizeRuns> runs(bills.size());
    for (int r = 0; r < kRuns; ++r)
        for (size_t i = 0; i < bills.size(); ++i) {
            const BillPair& b = bills[i];
            SizeRuns& s = runs[i];
            s.open.push_back(openMs(b.spId, b.other, true, &s.cpu));
            s.unfitted.push_back(openMs(b.spId, b.other, false, nullptr));
            s.bare.push_back(bareRead(b.spId));
        }
    grid->setFitFigures(true);
    for (size_t i = 0; i < bills.size(); ++i) {
        const int lines = bills[i].lines;
        const SizeRuns& s = runs[i];
        fitted.ms[lines] = median(s.open);
        fitted.cpu[lines] = median(s.cpu);
        fitted.cpuRounds[lines] = s.cpu;
        const QByteArray name =
            QStringLiteral("%1_open_%2_lines").arg(QLatin1String(kind)).arg(lines).toLatin1();
        report(name.constData(), median(s.open), "ms");
        report((name + "_bare_query").constData(), median(s.bare), "ms");
        reportRounds(QString::fromLatin1(name), roundRatios(s.open, s.bare), 0, 1);
        // Every thread's CPU time: on a shared machine it tells more than the wall clock.
        report((name + "_cpu").constData(), median(s.cpu), "ms");
        report((name + "_unfitted").constData(), median(s.unfitted), "ms");
        reportRounds(QString::fromLatin1(name + "_fitting"), roundRatios(s.open, s.unfitted));
    }
    return fitted;
}

constexpr double kGoalMs = 50;
constexpr double kLinearLimit = 1.25;

void reportGoal(const char* kind, const Opens& fitted) {
    const auto it = fitted.cpu.find(1000);
    if (it == fitted.cpu.end()) return;
    // Held against the CPU time: the wall clock of a shared machine mostly tells its load.
    out() << kind << "_open goal 1000 lines under " << kGoalMs
          << " ms: " << (it->second < kGoalMs ? "met" : "not met") << " (cpu "
          << QString::number(it->second, 'f', 1) << " ms, wall "
          << QString::number(fitted.ms.at(1000), 'f', 1) << " ms)" << Qt::endl;
    if (!fitted.cpu.count(50) || !fitted.cpu.count(4000)) return;
    // Each round's own growth, from the three sizes opened in that round.
    const std::vector<double>& at50 = fitted.cpuRounds.at(50);
    const std::vector<double>& at1000 = fitted.cpuRounds.at(1000);
    const std::vector<double>& at4000 = fitted.cpuRounds.at(4000);
    std::vector<double> growth;
    for (size_t r = 0; r < at50.size() && r < at1000.size() && r < at4000.size(); ++r) {
        const double first = (at1000[r] - at50[r]) / 950.0;
        const double last = (at4000[r] - at1000[r]) / 3000.0;
        growth.push_back(first > 0 ? last / first : std::nan(""));
    }
    reportRounds(
        QStringLiteral("%1_open_cpu_per_extra_line_1000_to_4000_vs_50_to_1000").arg(QLatin1String(kind)),
        growth, kLinearLimit);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runOnSample(argc, argv, [] {
        const QList<qint32> products = sampleProducts();
        const qint32 purAct = purchaseAccount();
        // BENCH_OPEN: only the windows named (invoice, charges_invoice, salesbill), comma-separated.
        const QStringList only =
            qEnvironmentVariable("BENCH_OPEN", QStringLiteral("invoice,charges_invoice,salesbill"))
                .split(QLatin1Char(','));
        const std::vector<int> sizes{50, 1000, 2000, 4000};
        // The goals are printed together at the end, from the one run.
        std::vector<std::pair<const char*, Opens>> goals;
        if (only.contains(QStringLiteral("invoice"))) {
            std::vector<BillPair> bills;
            for (int n : sizes)
                bills.push_back({n, exciseInvoice(products, n, purAct), exciseInvoice(products, n, purAct)});
            frmPur170EX w;
            goals.emplace_back(
                "invoice", benchOpen("invoice", {&w, [&w](qint32 id) { return w.ShowDocument(id); }}, bills));
        }
        if (only.contains(QStringLiteral("charges_invoice"))) {
            std::vector<BillPair> bills;
            for (int n : sizes)
                bills.push_back({n, chargesInvoice(products, n), chargesInvoice(products, n)});
            frmPur170KMV w;
            goals.emplace_back(
                "charges_invoice",
                benchOpen("charges_invoice", {&w, [&w](qint32 id) { return w.ShowDocument(id); }}, bills));
        }
        if (only.contains(QStringLiteral("salesbill"))) {
            std::vector<BillPair> bills;
            for (int n : sizes)
                bills.push_back({n, salesBill(products, n), salesBill(products, n)});
            frmSales165 w;
            goals.emplace_back(
                "salesbill",
                benchOpen("salesbill", {&w, [&w](qint32 id) { return w.ShowDocument(id); }}, bills));
        }
        for (const auto& [kind, fitted] : goals)
            reportGoal(kind, fitted);
    });
}
