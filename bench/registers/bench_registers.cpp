// The registers of the purchase and excise reports run from their windows to
// a PDF file over a year of the sample company grown to 100,000 and to
// 1,000,000 lines of each kind they list (purchase invoices, sales bills with
// their excise rows, receipts, orders; 1,000 products), each run in a
// process of its own so that its peak memory is its own, beside the bare
// query of the rows it prints (also in a process of its own). The engine's
// own cost per printed line is the time its run took (the report's query,
// layout and PDF, after the register's data step) over the lines it printed.
//
// Prints "register_<kind>_<size>: N ms", "register_<kind>_<size> peak: N MB",
// "register_<kind>_<size>_bare_query: N ms", the ratio, the whole run's and
// the engine's cost per printed line ("register_<kind>_<size>_per_line: N us",
// "register_<kind>_<size>_engine_per_line: N us"; printed lines count a
// subreport's rows) and the read calls per printed line
// ("register_<kind>_<size>_reads_per_line: N"), for the kinds
// datewise, partywise, productwise, summary, dailystock, er1, cenvat and
// order (with the order registers by party and by product, orderparty and
// orderproduct). BENCH_DATA: a folder where the grown years are made once and kept;
// BENCH_RUNS: rounds (default 3 when only 100k runs, else 2); BENCH_KINDS:
// only these kinds (comma-separated); BENCH_SIZES: only these sizes (100k,
// 1m, 3m; default 100k and 1m). The two sides of every ratio are run one
// after the other in every round and then again (A, B, A, B), the first
// runs each beside its bare query; of each side's two runs the round takes
// the one of less CPU time (another process on the machine only ever adds to
// it) and the greater peak. Every ratio is printed as "name ratio: M [lo-hi] (...)": the
// median and the spread of the rounds' own ratios, then each round's. At 1m
// and 3m each register's peak is held against 80 MB: it must not grow with
// the year.
// Each run's wall and CPU time (getrusage, every thread) are printed; the
// goals are held against CPU per printed line in every round, as the wall
// clock of a shared machine mostly tells its load, and name the rounds that
// missed: "register_<kind>_3m_vs_1m_cpu_per_line ratio: N [lo-hi] (goal 1.2
// in every round: met in all R; rounds ...)" (the 100k run's fixed cost of a
// second or more hides growth, so the ratios against 100k are printed for
// reference only), and "register_productwise_vs_datewise_<size>_cpu_per_line
// ratio: ..." with the same for orderproduct against order, goal 1.5 at 1m
// and 3m. BENCH_SMALLEST=1: 100k only, one round, each side run once.

#include "BenchSupport.h"
#include "BigYear.h"
#include "MkData.h"
#include "core/Globals.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Tag.h"
#include "reports/ExciseWork.h"
#include "reports/PrintFigures.h"
#include "reports/RptCENVAT.h"
#include "reports/RptDailyStock.h"
#include "reports/RptER1.h"
#include "reports/RptSODatewise.h"
#include "reports/RptSOPrdWse.h"
#include "reports/RptSOPrtyWse.h"
#include "reports/RptWIPDatewise.h"
#include "reports/RptWIPFill.h"
#include "reports/RptWIPPrdWse.h"
#include "reports/RptWIPPrtyWse.h"
#include "reports/RptWIPSummary.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace bench;

namespace {

constexpr qint32 kFirstProduct = 1001;
constexpr int kProducts = 1000;
constexpr qint32 kStockProduct = kFirstProduct + 7;

const QStringList kKinds{QStringLiteral("datewise"),    QStringLiteral("partywise"),
                         QStringLiteral("productwise"), QStringLiteral("summary"),
                         QStringLiteral("dailystock"),  QStringLiteral("er1"),
                         QStringLiteral("cenvat"),      QStringLiteral("order"),
                         QStringLiteral("orderparty"),  QStringLiteral("orderproduct")};

// The year of `lines` lines of each kind, made once.
QString yearFolder(const QString& base, qint64 lines, const QString& name) {
    const QString folder = QDir(base).filePath(name);
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("made")))) {
        // A kept year gets this build's work file and report definitions, as an installation does.
        datafiles::buildTemplates(folder);
        const QString work = QDir(folder).filePath(QStringLiteral("DataWork.mdb"));
        QFile::remove(work);
        QFile::copy(QDir(folder).filePath(datafiles::templateName(datafiles::FileKind::Work)), work);
        // Choosing the year gives a file of an earlier template this build's indexes.
        openCompany(folder);
        datafiles::ensureIndexes(Globals::cnYear, datafiles::FileKind::Year);
        closeCompany();
        const QDir defs(QStringLiteral(BENCH_REPORTS_DIR));
        for (const QString& f : defs.entryList({QStringLiteral("*.rpt")}, QDir::Files)) {
            QFile::remove(QDir(folder).filePath(f));
            QFile::copy(defs.filePath(f), QDir(folder).filePath(f));
        }
        return folder;
    }
    QDir(folder).removeRecursively();
    QElapsedTimer t;
    t.start();
    mkdata::buildSample(folder);
    const QDir defs(QStringLiteral(BENCH_REPORTS_DIR));
    for (const QString& f : defs.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        QFile::copy(defs.filePath(f), QDir(folder).filePath(f));
    openCompany(folder);
    addProducts(Globals::cnMaster, kFirstProduct, kProducts, 40);
    YearMix mix;
    mix.firstProduct = kFirstProduct;
    mix.products = kProducts;
    mix.purchaseLines = lines;
    mix.salesLines = lines;
    mix.receiptLines = lines / 10;
    mix.orderLines = lines;
    growYear(Globals::cnYear, mix);
    closeCompany();
    QFile made(QDir(folder).filePath(QStringLiteral("made")));
    made.open(QIODevice::WriteOnly);
    out() << "registers_year_made_" << name << ": " << t.elapsed() << " ms" << Qt::endl;
    return folder;
}

// ---- a run in a process of its own

std::unique_ptr<RptFrame> window(const QString& kind) {
    if (kind == QLatin1String("datewise")) return std::make_unique<RptWIPDatewise>(170);
    if (kind == QLatin1String("partywise")) return std::make_unique<RptWIPPrtyWse>(170);
    if (kind == QLatin1String("productwise")) return std::make_unique<RptWIPPrdWse>(170);
    if (kind == QLatin1String("summary")) return std::make_unique<RptWIPSummary>(170);
    if (kind == QLatin1String("dailystock")) {
        auto w = std::make_unique<RptDailyStock>();
        w->txtPrdCode->setText(QStringLiteral("BP-%1").arg(kStockProduct));
        ui::setTag(w->txtPrdCode, QString::number(kStockProduct));
        return w;
    }
    if (kind == QLatin1String("er1")) return std::make_unique<RptER1>();
    if (kind == QLatin1String("cenvat")) return std::make_unique<RptCENVAT>();
    if (kind == QLatin1String("order")) return std::make_unique<RptSODatewise>(2);
    if (kind == QLatin1String("orderparty")) return std::make_unique<RptSOPrtyWse>(2);
    if (kind == QLatin1String("orderproduct")) return std::make_unique<RptSOPrdWse>(2);
    fail(QStringLiteral("no register ") + kind);
}

// The read calls this process has made (each page SQLite reads is one).
qint64 readCalls() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("syscr:")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

int runOnce(const QString& kind, const QString& folder, const QString& pdf) {
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    openCompany(folder);
    std::unique_ptr<RptFrame> w = window(kind);
    w->DTPFrDt->setDate(QDate(2026, 4, 1));
    w->DTPToDt->setDate(QDate(2027, 3, 31));
    if (w->optFile) {
        w->optFile->setChecked(true);
        w->txtFileName->setText(pdf);
    } else {
        // Windows without a file destination print; the printer here is the PDF file.
        w->optPrinter->setChecked(true);
        report::Engine::setPrintHandler([pdf](const report::Renderer& pages, const QString&, QString* error) {
            return pages.writePdfFile(pdf, error);
        });
    }
    QFile::remove(pdf);
    const qint64 readsBefore = readCalls();
    const double cpuBefore = cpuMs();
    QElapsedTimer t;
    t.start();
    w->cmdOk->click();
    const qint64 ms = t.elapsed();
    const double cpu = cpuMs() - cpuBefore;
    const qint64 reads = readCalls() - readsBefore;
    if (!QFileInfo::exists(pdf)) fail(QStringLiteral("the register wrote no file"));
    std::printf("%lld %.1f %lld %lld %lld %lld %.0f\n", ms, peakMb(), QFileInfo(pdf).size(),
                w->Cr.lastRunMs(), w->Cr.lastRunRows(), reads, cpu);
    w.reset();
    closeCompany();
    return 0;
}

// The register's own data step alone (the work table or figures it writes
// before the report runs); prints "ms peakMB rows".
int fillOnce(const QString& kind, const QString& folder) {
    openCompany(folder);
    using namespace Globals;
    QElapsedTimer t;
    t.start();
    qint64 rows = 0;
    if (kind == QLatin1String("er1")) {
        // As the window does: the credit account's read gives the months' sales.
        reports::FigureFile figures;
        reports::ER1Sales sold;
        reports::writeCenvatCredit(figures.create(dbKey()), cnYear, dbKey(), 1, 2, QDate(2026, 4, 1),
                                   QDate(2027, 3, 31), &sold);
        reports::ER1Run run;
        run.fill(cnYear, cnMaster, 1, 2, QDate(2026, 4, 1), QDate(2027, 3, 31), &sold);
        rows = cnYear.scalar(QStringLiteral("SELECT count(*) FROM ER1 WHERE ER1Id = ?"), {run.lastRunId()})
                   .toLongLong();
        run.clear(cnYear);
        // Most of the return is its credit account, a subreport of a row per movement.
        const qint64 credit =
            figures.connection().scalar(QStringLiteral("SELECT count(*) FROM CvtEntry")).toLongLong();
        std::printf("%lld %.1f %lld %lld\n", t.elapsed(), peakMb(), rows, credit);
        closeCompany();
        return 0;
    } else if (kind == QLatin1String("cenvat")) {
        reports::FigureFile figures;
        reports::writeCenvatCredit(figures.create(dbKey()), cnYear, dbKey(), 1, 2, QDate(2026, 4, 1),
                                   QDate(2027, 3, 31));
    } else if (kind == QLatin1String("dailystock")) {
        reports::DStockRun run;
        run.fill(cnWork, cnYear, 1, 2, kStockProduct);
        run.clear(cnWork);
    } else if (kind.startsWith(QLatin1String("order"))) {
        reports::FigureFile figures;
        const reports::OrderRegister order =
            kind == QLatin1String("orderparty")     ? reports::OrderRegister::PartyWise
            : kind == QLatin1String("orderproduct") ? reports::OrderRegister::ProductWise
                                                    : reports::OrderRegister::Datewise;
        rows = reports::writeRegisterFigures(figures.create(dbKey()), cnYear, cnMaster, 1, 2, 2,
                                             QDate(2026, 4, 1), QDate(2027, 3, 31), order);
    } else {
        reports::PurRegSelection sel;
        sel.newId = 1;
        sel.oldId = 2;
        sel.docId = 170;
        sel.from = QDate(2026, 4, 1);
        sel.to = QDate(2027, 3, 31);
        sel.order = kind == QLatin1String("partywise")     ? reports::PurRegOrder::Party
                    : kind == QLatin1String("productwise") ? reports::PurRegOrder::Product
                                                           : reports::PurRegOrder::Date;
        sel.cnMaster = &cnMaster;
        reports::PurRegRun run;
        rows = run.fill(dbKey(), cnYear, sel).lines;
        const qint64 ms = t.elapsed();
        run.clear();
        std::printf("%lld %.1f %lld\n", ms, peakMb(), rows);
        closeCompany();
        return 0;
    }
    std::printf("%lld %.1f %lld\n", t.elapsed(), peakMb(), rows);
    closeCompany();
    return 0;
}

// The rows the register prints, in its order, every value read.
QString bareSql(const QString& kind) {
    const QString lines = QStringLiteral(
        "SELECT SP.DocDate, SP.DocPref, SP.DocNo, SP.BillNo, SP.BillDate, a.ActName, p.PrdName, "
        "p.PrdCode, SPDet.SrNo, SPDet.Qty, SPDet.Rate, SPDet.Disc1Val, SPDet.PackChrgVal, "
        "SPDet.EDRate, SPDet.EDVal, SPDet.EcessVal, SPDet.HECessVal, SPDet.STax1Val, SP.RoundUp "
        "FROM SP INNER JOIN SPDet ON SPDet.SPId = SP.SPId LEFT JOIN m.ActMst a ON a.ActId = "
        "SP.Act1Id LEFT JOIN m.PrdMst p ON p.PrdId = SPDet.PrdId WHERE SP.NewId = 1 AND "
        "SP.OldId = 2 AND SP.DocId = 170 AND SP.DocDate >= '2026-04-01' AND SP.DocDate <= "
        "'2027-03-31' ORDER BY ");
    if (kind == QLatin1String("datewise") || kind == QLatin1String("summary"))
        return lines + QStringLiteral("SP.DocDate, SP.SPId, SPDet.SrNo");
    if (kind == QLatin1String("partywise"))
        return lines + QStringLiteral("a.ActName, SP.DocDate, SP.SPId, SPDet.SrNo");
    if (kind == QLatin1String("productwise"))
        return lines + QStringLiteral("p.PrdName, SP.DocDate, SP.SPId, SPDet.SrNo");
    if (kind == QLatin1String("dailystock"))
        return QStringLiteral(
                   "SELECT SP.DocDate, SP.DocId, SP.DocPref, SP.DocNo, SPDet.Qty, SPDet.Rate, "
                   "SPDet.ExRate FROM SPDet CROSS JOIN SP ON SP.SPId = SPDet.SPId WHERE SPDet.PrdId = "
                   "%1 AND SP.NewId = 1 AND SP.OldId = 2 AND SP.DocId IN (180, 182, 161, 165) "
                   "ORDER BY SP.DocDate, SP.SPId, SPDet.SrNo")
            .arg(kStockProduct);
    if (kind == QLatin1String("er1"))
        return QStringLiteral(
            "SELECT ExPrdId, ExQty, AssVal, ExRate, ExAmt, ETRate, ETAmt FROM EX1 WHERE NewId = 1 "
            "AND OldId = 2 AND ExDocId = 165 AND ExDocDate >= '2026-04' AND ExDocDate < "
            "'2027-04'");
    if (kind == QLatin1String("cenvat"))
        return QStringLiteral(
            "SELECT EX1.ExDocDate, EX1.ExDocPref, EX1.ExDocNo, a.ActName, p.PrdName, EX1.ExQty, "
            "EX1.AssVal, EX1.ExAmt, EX1.ETAmt FROM EX1 LEFT JOIN m.ActMst a ON a.ActId = "
            "EX1.EXActId LEFT JOIN m.PrdMst p ON p.PrdId = EX1.ExPrdId WHERE EX1.NewId = 1 AND "
            "EX1.OldId = 2 AND EX1.ExDocId IN (170, 165) AND (EX1.ExDocId = 170 OR "
            "EX1.IsPay = '1') AND EX1.ExDocDate >= '2026-04-01' AND EX1.ExDocDate < "
            "'2027-04-01' ORDER BY EX1.ExDocDate, EX1.EX1Id");
    const QString orders =
        QStringLiteral("SELECT o.DocDate, o.DocPref, o.DocNo, a.ActName, p.PrdName, d.SrNo, d.Qty, d.Rate, "
                       "d.Disc1Val, d.STax1Val FROM SPOrd o INNER JOIN SPOrdDet d ON d.SPOrdId = o.SPOrdId "
                       "LEFT JOIN m.ActMst a ON a.ActId = o.ActId LEFT JOIN m.PrdMst p ON p.PrdId = d.PrdId "
                       "WHERE o.NewId = 1 AND o.OldId = 2 AND o.DocId = 2 AND o.DocDate >= '2026-04-01' AND "
                       "o.DocDate <= '2027-03-31' ORDER BY ");
    if (kind == QLatin1String("orderparty"))
        return orders + QStringLiteral("a.ActName, o.DocDate, o.SPOrdId, d.SrNo");
    if (kind == QLatin1String("orderproduct"))
        return orders + QStringLiteral("p.PrdName, o.DocDate, o.DocNo, d.SrNo");
    return orders + QStringLiteral("o.DocDate, o.SPOrdId, d.SrNo");
}

int bareOnce(const QString& kind, const QString& folder) {
    openCompany(folder);
    db::Connection& cn = Globals::cnYear;
    cn.attach(Globals::strMasterDbPath, QStringLiteral("m"), Globals::dbKey());
    QElapsedTimer t;
    t.start();
    db::Recordset rs = cn.query(bareSql(kind));
    qint64 rows = 0;
    QVariant sink;
    for (; !rs.eof(); rs.next(), ++rows)
        for (int i = 0; i < rs.fieldCount(); ++i)
            sink = rs.value(i);
    const qint64 ms = t.elapsed();
    rs = db::Recordset();
    std::printf("%lld %.1f %lld\n", ms, peakMb(), rows);
    cn.detach(QStringLiteral("m"));
    closeCompany();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("--run"))
            return runOnce(args.value(2), args.value(3), args.value(4));
        if (args.value(1) == QLatin1String("--bare")) return bareOnce(args.value(2), args.value(3));
        if (args.value(1) == QLatin1String("--fill")) return fillOnce(args.value(2), args.value(3));

        QTemporaryDir temp;
        const QString kept = qEnvironmentVariable("BENCH_DATA");
        const QString base = kept.isEmpty() ? temp.path() : kept;
        const QString pdf = QDir(temp.path()).filePath(QStringLiteral("register.pdf"));
        const QList<std::pair<QString, qint64>> allSizes{{QStringLiteral("100k"), 100000},
                                                         {QStringLiteral("1m"), 1000000},
                                                         {QStringLiteral("3m"), 3000000}};
        const QStringList kinds = listed("BENCH_KINDS", kKinds);
        const QStringList only =
            listed("BENCH_SIZES", smallest() ? QStringList{QStringLiteral("100k")}
                                             : QStringList{QStringLiteral("100k"), QStringLiteral("1m")});
        QList<std::pair<QString, qint64>> sizes;
        qint64 largest = 0;
        for (const auto& size : allSizes)
            if (only.contains(size.first)) {
                sizes.append(size);
                largest = std::max(largest, size.second);
            }
        QHash<QString, QString> folders;
        for (const auto& [size, lines] : sizes)
            folders[size] = yearFolder(base, lines, QStringLiteral("registers-") + size);
        const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                                                 : rounds(largest > 100000 ? 2 : 3);

        // Every figure of one kind at one size.
        struct Figures {
            std::vector<double> ms, cpu, engineMs, reads, bareMs, ratio;
            double peak = 0;
            qint64 printed = 0;
            ChildRun bare, fill;
        };
        QHash<QString, Figures> figures; // by "<kind>_<size>"
        auto key = [](const QString& kind, const QString& size) { return kind + QLatin1Char('_') + size; };

        // The runs go in blocks, each block's runs one after the other in
        // every round, so that both sides of each ratio met the same load of
        // the machine: a register at each size (the smallest again at the
        // end when there are three, so that each pair of sizes stands side by
        // side), and each register by product beside its date-wise one.
        struct Paired {
            QString name;
            int a, b; // the sides divided: b over a
            double limit;
            std::vector<double> ratios; // one a round
        };
        struct Block {
            QStringList sides; // "<kind>_<size>"
            std::vector<Paired> ratios;
            std::vector<std::vector<std::pair<ChildRun, ChildRun>>> rounds; // run and bare query of each side
        };
        std::vector<Block> blocks;
        QSet<QString> placed;
        for (const QString& kind : kinds) {
            if (sizes.size() < 2) continue;
            Block b;
            QList<std::pair<QString, qint64>> chain = sizes;
            if (sizes.size() > 2) chain.append(sizes.first());
            for (const auto& [size, lines] : chain)
                b.sides << key(kind, size);
            for (int i = 1; i < chain.size(); ++i) {
                const bool up = chain[i].second > chain[i - 1].second;
                const auto& larger = up ? chain[i] : chain[i - 1];
                const auto& smaller = up ? chain[i - 1] : chain[i];
                // Against 100k, whose fixed cost of a second or more hides growth, for reference.
                b.ratios.push_back({QStringLiteral("register_%1_%2_vs_%3_cpu_per_line")
                                        .arg(kind, larger.first, smaller.first),
                                    up ? i - 1 : i,
                                    up ? i : i - 1,
                                    smaller.second >= 1000000 ? 1.2 : 0,
                                    {}});
            }
            placed.unite(QSet<QString>(b.sides.begin(), b.sides.end()));
            blocks.push_back(b);
        }
        for (const auto& [size, lines] : sizes)
            for (const auto& [byProduct, datewise] :
                 {std::pair{QStringLiteral("productwise"), QStringLiteral("datewise")},
                  std::pair{QStringLiteral("orderproduct"), QStringLiteral("order")}}) {
                if (!kinds.contains(byProduct) || !kinds.contains(datewise)) continue;
                Block b;
                b.sides << key(datewise, size) << key(byProduct, size);
                b.ratios.push_back(
                    {QStringLiteral("register_%1_vs_%2_%3_cpu_per_line").arg(byProduct, datewise, size),
                     0,
                     1,
                     lines >= 1000000 ? 1.5 : 0,
                     {}});
                placed.unite(QSet<QString>(b.sides.begin(), b.sides.end()));
                blocks.push_back(b);
            }
        for (const QString& kind : kinds)
            for (const auto& [size, lines] : sizes)
                if (!placed.contains(key(kind, size))) blocks.push_back({{key(kind, size)}, {}, {}});

        for (int r = 0; r < runs; ++r)
            for (Block& b : blocks) {
                std::vector<std::pair<ChildRun, ChildRun>>& round = b.rounds.emplace_back();
                auto runSide = [&](int i) {
                    return runChild({QStringLiteral("--run"), b.sides[i].section(QLatin1Char('_'), 0, 0),
                                     folders[b.sides[i].section(QLatin1Char('_'), 1)], pdf});
                };
                for (int i = 0; i < b.sides.size(); ++i) {
                    const QString kind = b.sides[i].section(QLatin1Char('_'), 0, 0);
                    const QString& folder = folders[b.sides[i].section(QLatin1Char('_'), 1)];
                    // The bare query before the run on every other side, so
                    // that each run stands beside both its bare query and the
                    // run it is divided by.
                    ChildRun run, bare;
                    if (i % 2 == 0) bare = runChild({QStringLiteral("--bare"), kind, folder});
                    run = runSide(i);
                    if (i % 2 == 1) bare = runChild({QStringLiteral("--bare"), kind, folder});
                    round.emplace_back(run, bare);
                }
                // The sides again in the same order (A B A B): each side's run
                // of the round is the one of less CPU time, as another process
                // on the machine only ever adds to it, and a busy spell over
                // two runs side by side slows only one run of each side; its
                // peak is the greater.
                for (int i = 0; i < int(b.sides.size()) && !smallest(); ++i) {
                    ChildRun again = runSide(i);
                    ChildRun& first = round[size_t(i)].first;
                    const double peak = std::max(first.peak, again.peak);
                    if (again.more.size() == 4 && first.more.size() == 4 && again.more[3] < first.more[3])
                        first = again;
                    first.peak = peak;
                }
            }
        // Each register's data step alone, once, after the rounds.
        for (const QString& kind : kinds)
            for (const auto& [size, lines] : sizes)
                figures[key(kind, size)].fill = runChild({QStringLiteral("--fill"), kind, folders[size]});

        // The lines a run printed, a subreport's included; the daily stock
        // account prints one product's lines only.
        auto printedLines = [&](const QString& k, qint64 printed, qint64 bareRows) {
            const Figures& f = figures[k];
            return (printed > 0 ? printed : bareRows) + (f.fill.more.empty() ? 0 : qint64(f.fill.more[0]));
        };
        for (Block& b : blocks)
            for (const auto& round : b.rounds) {
                std::vector<double> cpuPerLine(size_t(b.sides.size()), 0);
                for (int i = 0; i < b.sides.size(); ++i) {
                    const auto& [run, bare] = round[size_t(i)];
                    Figures& f = figures[b.sides[i]];
                    f.bare = bare;
                    f.ms.push_back(run.ms);
                    f.bareMs.push_back(bare.ms);
                    if (bare.ms > 0) f.ratio.push_back(run.ms / bare.ms);
                    f.peak = std::max(f.peak, run.peak);
                    if (run.more.size() == 4) {
                        f.engineMs.push_back(run.more[0]);
                        f.printed = qint64(run.more[1]);
                        f.reads.push_back(run.more[2]);
                        f.cpu.push_back(run.more[3]);
                        if (const qint64 perLine = printedLines(b.sides[i], f.printed, bare.count);
                            perLine > 0)
                            cpuPerLine[size_t(i)] = run.more[3] * 1000.0 / double(perLine);
                    }
                }
                for (Paired& p : b.ratios) {
                    const double a = cpuPerLine[size_t(p.a)], d = cpuPerLine[size_t(p.b)];
                    p.ratios.push_back(a > 0 && d > 0 ? d / a : std::nan(""));
                }
            }

        // The goal on memory: a register's peak does not grow with the year.
        constexpr double kPeakGoalMb = 80;
        for (const QString& kind : kinds)
            for (const auto& [size, lines] : sizes) {
                const Figures& f = figures[key(kind, size)];
                const QString name = QStringLiteral("register_%1_%2").arg(kind, size);
                out() << name << ": " << QString::number(median(f.ms), 'f', 0) << " ms" << Qt::endl;
                if (!f.cpu.empty()) {
                    out() << name << " cpu: " << QString::number(median(f.cpu), 'f', 0) << " ms" << Qt::endl;
                    QStringList each;
                    for (size_t i = 0; i < f.ms.size() && i < f.cpu.size(); ++i)
                        each << QStringLiteral("%1/%2").arg(f.ms[i], 0, 'f', 0).arg(f.cpu[i], 0, 'f', 0);
                    out() << name << " runs (wall/cpu ms): " << each.join(QLatin1Char(' ')) << Qt::endl;
                }
                out() << name << " peak: " << QString::number(f.peak, 'f', 1) << " MB" << Qt::endl;
                if (lines >= 1000000)
                    out() << name << " peak goal " << kPeakGoalMb
                          << " MB: " << (f.peak <= kPeakGoalMb ? "met" : "not met") << Qt::endl;
                out() << name << "_bare_query: " << QString::number(median(f.bareMs), 'f', 0) << " ms"
                      << Qt::endl;
                out() << name << "_bare_query peak: " << QString::number(f.bare.peak, 'f', 1) << " MB"
                      << Qt::endl;
                out() << name << "_bare_query rows: " << f.bare.count << Qt::endl;
                out() << name << "_data_step: " << QString::number(f.fill.ms, 'f', 0) << " ms" << Qt::endl;
                out() << name << "_data_step peak: " << QString::number(f.fill.peak, 'f', 1) << " MB"
                      << Qt::endl;
                // Each run over the bare query made beside it.
                reportRounds(name, f.ratio, 0, 1);
                const qint64 perLine = printedLines(key(kind, size), f.printed, f.bare.count);
                if (perLine > 0) {
                    out() << name
                          << "_per_line: " << QString::number(median(f.ms) * 1000.0 / double(perLine), 'f', 2)
                          << " us" << Qt::endl;
                    if (!f.cpu.empty())
                        out() << name << "_cpu_per_line: "
                              << QString::number(median(f.cpu) * 1000.0 / double(perLine), 'f', 2) << " us"
                              << Qt::endl;
                    out() << name << "_engine_per_line: "
                          << QString::number((f.engineMs.empty() ? 0.0 : median(f.engineMs)) * 1000.0 /
                                                 double(perLine),
                                             'f', 2)
                          << " us" << Qt::endl;
                    out() << name << "_reads_per_line: "
                          << QString::number((f.reads.empty() ? 0.0 : median(f.reads)) / double(perLine), 'f',
                                             2)
                          << Qt::endl;
                }
            }
        // The goals, on CPU time per printed line, each held against every
        // round's pair: a register's cost per line at 3m at most 1.2 times
        // its cost at 1m, and each register by product at most 1.5 times its
        // date-wise register at 1m and 3m. A limit of 0 prints the ratio for
        // reference.
        for (const Block& b : blocks)
            for (const Paired& p : b.ratios)
                reportRounds(p.name, p.ratios, p.limit);
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    return 0;
}
