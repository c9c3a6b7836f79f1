// Report engine speed and memory over a purchase register (party groups with
// totals, page header and footer with "Page N of M", report-footer totals)
// in two keyed files:
//  - the whole run to a PDF file at 100,000 and 1,000,000 lines: the median
//    time of several runs and the peak memory, each run in a process of its
//    own so that its peak is its own;
//  - the bare query of the 1,000,000-line run alone, in a process of its
//    own: SQLite sorts the rows in memory, which is most of that run's peak;
//  - the data step (one query, group breaks and totals) at 100,000 lines
//    and the bare query returning the same rows.
// Goals: 1,000,000 lines in under 8 s with a peak under 150 MB; 100,000
// lines in under 1 s. Prints "name: value unit" lines, and whether each goal
// is met. `bench_report FILE` keeps a copy of the
// 100,000-line PDF to look at; with BENCH_REPORT_DATA set to a folder, the
// data files are made there once and used again by later runs.
// BENCH_SMALLEST=1: 100,000 lines only (the bare query too), one run of each.

#include "platform/db/Db.h"
#include "platform/db/SchemaText.h"
#include "platform/report/Data.h"
#include "platform/report/Definition.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"

#include "Smallest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("bench-pw");
constexpr int kLinesPerDoc = 5, kParties = 200, kProducts = 1000;

const QString kSelection =
    QStringLiteral("{Sp.docdate} >= date( 2026,04,01) and {Sp.docdate} <= date( 2027,03, 31)  and "
                   "{SP.NewId} = 1 and {SP.OldId} = 1 and {SP.DocId} = 170 and {SP.SPId} = {SPDet.SPId}");

// The benchmark's own cut-down tables, taken as the program's own by every
// process of the benchmark (a child runs the report on files the parent made).
const QString kMasterTables =
    QStringLiteral("CREATE TABLE ActMst (ActId INTEGER PRIMARY KEY, NewId INTEGER, ActName TEXT);"
                   "CREATE TABLE PrdMst (PrdId INTEGER PRIMARY KEY, PrdName TEXT);");
const QString kYearTables =
    QStringLiteral("CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, "
                   "DocId INTEGER, DocNo INTEGER, DocDate TEXT,"
                   " ActId INTEGER, TermsDelevary TEXT);"
                   "CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, PrdId "
                   "INTEGER, Qty REAL, Rate REAL, Amt REAL);"
                   "CREATE INDEX SPDetSP ON SPDet (SPId);");

[[noreturn]] void die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

void makeMaster(const QString& master) {
    db::Connection m;
    m.create(master, db::Key::fromPassword(kPassword));
    m.executeScript(kMasterTables);
    db::Transaction t(m);
    for (int i = 1; i <= kParties; ++i)
        m.execute(QStringLiteral("INSERT INTO ActMst VALUES (?, 1, ?)"),
                  {i, QStringLiteral("Vendor %1 Engineering Pvt. Ltd.").arg(i)});
    for (int i = 1; i <= kProducts; ++i)
        m.execute(QStringLiteral("INSERT INTO PrdMst VALUES (?, ?)"),
                  {i, QStringLiteral("Product item %1 size %2 mm").arg(i).arg(i % 40)});
    t.commit();
}

// A year file of `lines` bill lines, five to a bill, over the year and the parties.
void makeYear(const QString& year, int lines) {
    db::Connection y;
    y.create(year, db::Key::fromPassword(kPassword));
    y.executeScript(kYearTables);
    db::Transaction t(y);
    y.execute(
        QStringLiteral(
            "WITH RECURSIVE n(d) AS (SELECT 1 UNION ALL SELECT d + 1 FROM n WHERE d < ?) "
            "INSERT INTO SP SELECT d, 1, 1, 170, 1000 + d, date('2026-04-01', '+' || (d % 365) || ' days'), "
            "1 + (d * 7) % ?, '1' FROM n"),
        {lines / kLinesPerDoc, kParties});
    y.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO SPDet SELECT i, (i - 1) / ? + 1, 1 + (i * 13) % ?, 1 + i % 17, "
                             "10.5 + (i % 97) * 1.25, "
                             "(1 + i % 17) * (10.5 + (i % 97) * 1.25) FROM n"),
              {lines, kLinesPerDoc, kProducts});
    t.commit();
}

void setUp(report::Engine& cr, const QString& definition, const QString& year, const QString& master) {
    cr.setReportFileName(definition);
    cr.setSelectionFormula(kSelection);
    cr.setPassword(QStringLiteral("\n") + kPassword);
    cr.setFormulas(1, QStringLiteral("CompName= 'Shree Ganesh's Engineering Works'"));
    cr.setFormulas(7, QStringLiteral("RptTitle= 'Purchase Register - from 01-04-2026 to 31-03-2027'"));
    cr.setDataFiles(0, year);
    cr.setDataFiles(1, year);
    cr.setDataFiles(2, master);
    cr.setDataFiles(3, master);
}

// CPU time of this process so far, in ms: on a busy machine it tells more than the wall clock.
double cpuMs(const rusage& ru) {
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// Child: one run to a PDF file; prints "ms peakKB pages bytes cpuMs".
int runOnce(const QStringList& args) {
    const QString definition = args.value(0), year = args.value(1), master = args.value(2),
                  out = args.value(3);
    db::Key::fromPassword(kPassword); // derived once per process, as at start-up
    report::Engine cr;
    setUp(cr, definition, year, master);
    cr.setDestination(report::Engine::ToFile);
    cr.setPrintFileName(out);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    if (cr.run() != report::err::None) die(QStringLiteral("report failed: ") + cr.lastError());
    const qint64 ms = t.elapsed();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%lld %ld %d %lld %.0f\n", ms, ru.ru_maxrss, cr.lastRenderer()->pageCount(),
                QFileInfo(out).size(), cpuMs(ru) - cpuMs(before));
    return 0;
}

// Child: the report's query alone, every row read; prints "ms peakKB 0 rows cpuMs".
int queryOnce(const QStringList& args) {
    const QString definition = args.value(0), year = args.value(1), master = args.value(2);
    QString error;
    auto def = report::Definition::load(definition, &error);
    if (!def) die(error);
    report::BodySettings settings;
    settings.selection = kSelection;
    settings.dataFiles = {{0, year}, {1, year}, {2, master}, {3, master}};
    report::ReportData data;
    if (!data.prepare(*def, settings, {}, db::Key::fromPassword(kPassword), &error)) die(error);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer t;
    t.start();
    const report::BuiltQuery& q = data.query(-1);
    db::Recordset rs = data.connection().query(q.sql, q.params);
    const int n = rs.fieldCount();
    qint64 count = 0;
    QVariant sinkValue;
    while (!rs.eof()) {
        for (int i = 0; i < n; ++i)
            sinkValue = rs.value(i);
        ++count;
        rs.next();
    }
    const qint64 ms = t.elapsed();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%lld %ld 0 %lld %.0f\n", ms, ru.ru_maxrss, count, cpuMs(ru) - cpuMs(before));
    return 0;
}

struct Run {
    double ms = 0, peakMb = 0;
    int pages = 0;
    qint64 bytes = 0;
    double cpuMs = 0;
};

Run child(const QString& self, const QStringList& args, const QString& mode = QStringLiteral("--run")) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, QStringList{mode} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        die(QStringLiteral("a benchmark run failed"));
    const QStringList f =
        QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() != 5) die(QStringLiteral("a benchmark run printed no result"));
    return {f[0].toDouble(), f[1].toDouble() / 1024.0, f[2].toInt(), f[3].toLongLong(), f[4].toDouble()};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Prints the medians of several runs; returns the median time and the highest peak.
std::pair<double, double> pdfBench(const char* name, int runs, const QString& self, const QStringList& args) {
    std::vector<double> ms, peak, cpu;
    Run last;
    for (int r = 0; r < runs; ++r) {
        last = child(self, args);
        ms.push_back(last.ms);
        peak.push_back(last.peakMb);
        cpu.push_back(last.cpuMs);
    }
    std::printf("%s: %.0f ms\n", name, median(ms));
    std::printf("%s cpu: %.0f ms\n", name, median(cpu));
    std::printf("%s peak: %.1f MB\n", name, *std::max_element(peak.begin(), peak.end()));
    std::printf("%s pages: %d\n", name, last.pages);
    std::printf("%s size: %lld KB\n", name, last.bytes / 1024);
    std::fflush(stdout);
    return {median(ms), *std::max_element(peak.begin(), peak.end())};
}

class NullSink : public report::RowSink {
public:
    void rowWithHeaders(int, const report::Row&) override { ++rows; }
    void groupFooter(int, const report::Row&, const std::vector<report::Accumulator>&) override { ++footers; }
    void finish(const report::Row*, const std::vector<report::Accumulator>&) override {}
    qint64 rows = 0, footers = 0;
};

// The data step alone, and the bare query it runs.
void dataStepBench(const QString& definition, const QString& year, const QString& master, int lines,
                   int runs) {
    QString error;
    auto def = report::Definition::load(definition, &error);
    if (!def) die(error);
    report::BodySettings settings;
    settings.selection = kSelection;
    settings.dataFiles = {{0, year}, {1, year}, {2, master}, {3, master}};
    std::vector<double> dataMs, bareMs;
    qint64 rows = 0, bareRows = 0;
    for (int r = 0; r < runs; ++r) {
        report::ReportData data;
        if (!data.prepare(*def, settings, {}, db::Key::fromPassword(kPassword), &error)) die(error);
        NullSink sink;
        QElapsedTimer t;
        t.start();
        if (!data.runMain(sink, &error)) die(error);
        dataMs.push_back(double(t.elapsed()));
        rows = sink.rows;

        const report::BuiltQuery& q = data.query(-1);
        t.restart();
        db::Recordset rs = data.connection().query(q.sql, q.params);
        const int n = rs.fieldCount();
        qint64 count = 0;
        QVariant sinkValue;
        while (!rs.eof()) {
            for (int i = 0; i < n; ++i)
                sinkValue = rs.value(i);
            ++count;
            rs.next();
        }
        bareMs.push_back(double(t.elapsed()));
        bareRows = count;
    }
    if (rows != bareRows || rows != lines)
        die(QStringLiteral("row counts differ: data step %1, bare query %2").arg(rows).arg(bareRows));
    const double d = median(dataMs), b = median(bareMs);
    std::printf("report_data_step_100k: %.0f ms\n", d);
    std::printf("report_bare_sql_100k: %.0f ms\n", b);
    std::printf("report_data_step ratio: %.2f\n", b > 0 ? d / b : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    db::noteOwnSchemaText(kMasterTables + kYearTables);
    if (args.value(1) == QLatin1String("--run")) return runOnce(args.mid(2));
    if (args.value(1) == QLatin1String("--query")) return queryOnce(args.mid(2));

    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("BENCH_REPORT_DATA");
    const QDir data(kept.isEmpty() ? dir.path() : kept);
    const QString master = data.filePath(QStringLiteral("M1.sdb"));
    const QString year100k = data.filePath(QStringLiteral("Year100k.sdb")),
                  year1m = data.filePath(QStringLiteral("Year1m.sdb"));
    const QString definition = QStringLiteral(BENCH_REPORT_DIR "/register.json");
    const bool smallest = bench::smallest();
    if (!QFile::exists(smallest ? year100k : year1m)) {
        QElapsedTimer made;
        made.start();
        for (const QString& f : {master, year100k, year1m})
            QFile::remove(f);
        makeMaster(master);
        makeYear(year100k, 100000);
        if (!smallest) makeYear(year1m, 1000000);
        std::printf("report_bench_data_made: %lld ms\n", made.elapsed());
        std::fflush(stdout);
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString out = dir.filePath(QStringLiteral("register.pdf"));
    const double ms100k =
        pdfBench("report_pdf_100k", bench::rounds(5), self, {definition, year100k, master, out}).first;
    if (argc > 1) {
        QFile::remove(QString::fromLocal8Bit(argv[1]));
        QFile::copy(out, QString::fromLocal8Bit(argv[1]));
    }
    std::printf("report goal 100k under 1000 ms: %s\n", ms100k < 1000 ? "met" : "not met");
    if (!smallest) {
        const auto [ms1m, peak1m] = pdfBench("report_pdf_1m", 3, self, {definition, year1m, master, out});
        std::printf("report goal 1m under 8000 ms and 150 MB: %s\n",
                    ms1m < 8000 && peak1m < 150 ? "met" : "not met");
    }
    std::fflush(stdout);
    const char* sqlName = smallest ? "report_sql_100k" : "report_sql_1m";
    const Run sql =
        child(self, {definition, smallest ? year100k : year1m, master}, QStringLiteral("--query"));
    std::printf("%s: %.0f ms\n", sqlName, sql.ms);
    std::printf("%s cpu: %.0f ms\n", sqlName, sql.cpuMs);
    std::printf("%s peak: %.1f MB\n", sqlName, sql.peakMb);
    dataStepBench(definition, year100k, master, 100000, bench::rounds(3));
    return 0;
}
