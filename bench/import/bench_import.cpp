// The import of another company's masters and of its delivery challans into
// the sample company: masters at 1,000, 10,000 and 100,000 source rows,
// challans at 3,000, 100,000, 300,000 and 1,000,000 source lines. Each run is
// a process of its own on a fresh copy of the sample folder, so that its peak
// memory is its own. Beside it, in the same run:
// - the same import from the import window, opened in the main window, with
//   Masters (and Transactions) ticked and Ok pressed, its progress bars
//   drawn as it goes: up to 100,000 rows or lines;
// - the bare replay of the rows that import wrote: read back from the
//   imported files and inserted again into another fresh copy by statements
//   prepared once, one transaction per file (up to 300,000 lines).
//
// Masters: <rows> source rows, 40% accounts, 40% products (each with a
// supplier, a party rate and a field value; groups, main groups and parts
// shared between them), 10% cities and 10% terms; every tenth account and
// product repeats an earlier name in other case and blanks, so it is skipped.
// Challans: <lines> / 3 challans of three lines each over 200 products and 20
// parties (merged first, as the run always does); every fiftieth repeats an
// earlier prefix and number in other case and blanks, so it is skipped.
//
// Prints "import_<masters|challans>_<size>: N ms" with its peak, the window's
// "import_<kind>_<size>_window: N ms" with its peak, the bare replay
// "import_<kind>_<size>_bare: N ms" with its peak, the ratios, and
// "import_<kind>_linear ratio: N", the per-row cost at the largest size run
// over that at the smallest. Goals: the window import within 1.5 times the
// import, in wall and in CPU time, each round's window run held against the
// import run beside it ("..._window vs import ratio: M [lo-hi] (goal 1.5 in
// every round: met ...)"); the challan import's peak at most 200 MB at its
// largest size run ("... peak goal 200 MB: met"; the goal is set at
// 1,000,000 lines). The verdicts are repeated at the end.
//
// BENCH_DATA: a folder where the source folders are made once and kept;
// BENCH_RUNS: runs per figure (default 3 where the window runs, else 1);
// BENCH_KINDS, BENCH_SIZES: only these (comma-separated); BENCH_SMALLEST=1:
// each kind once at its smallest size only.

#include "BenchSupport.h"
#include "MkData.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "utilities/Import.h"
#include "utilities/Register.h"
#include "utilities/frmImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include <cmath>
#include <exception>
#include <optional>
#include <vector>

using namespace bench;

namespace {

constexpr int kSrcCompany = 2;
constexpr int kSrcYear = 3;
constexpr int kChallanProducts = 200;
constexpr int kChallanParties = 20;
constexpr int kLinesPerChallan = 3;
constexpr double kWindowGoal = 1.5; // the window import's time over the import's
constexpr double kPeakGoalMb = 200; // the challan import's peak at 1,000,000 lines

// The tables the import writes, with their keys.
const std::pair<const char*, const char*> kMasterTables[] = {
    {"CountryMst", "CountryId"},  {"StateMst", "StateId"},      {"CityMst", "CityId"},
    {"ActGrpMst", "ActGrpId"},    {"ActMst", "ActId"},          {"TermMst", "TermId"},
    {"UnitMst", "UnitId"},        {"PrdFld", "PrdFldId"},       {"PrdGrpMn", "PrdGrpMnId"},
    {"PrdGrpMst", "PrdGrpId"},    {"PrdMst1", "PrdId1"},        {"PrdMst2", "PrdId2"},
    {"PrdMst3", "PrdId3"},        {"PrdMst4", "PrdId4"},        {"PrdMst5", "PrdId5"},
    {"PrdMst", "PrdId"},          {"PrdSource", "PrdSourceId"}, {"PrtyWRate", "PrtyWRateId"},
    {"PrdDetFld", "PrdDetFldId"}, {"LocMst", "LocId"},          {"StoreMst", "StoreId"},
    {"GdnMst", "GdnId"},          {"CngeeCat", "CatId"},        {"NatRmvMst", "NatRmvId"},
    {"PackMst", "TypeId"},        {"SpFldMst", "SPFldId"}};
const std::pair<const char*, const char*> kYearTables[] = {
    {"SP", "SPId"}, {"SPDet", "SPDetId"}, {"SF1", "SF1Id"}, {"SF2", "SF2Id"}, {"MdlsDefM", "MdlDefMId"}};

void exec(db::Connection& cn, const char* sql, const QVariantList& params = {}) {
    cn.execute(QString::fromUtf8(sql), params);
}

// 1 .. n as the rows of a recursive query, written before the statement it feeds.
const char* const kSeries = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";

void fillMasters(db::Connection& m, int rows) {
    const int accounts = rows * 4 / 10, products = rows * 4 / 10, cities = rows / 10;
    const int terms = rows - accounts - products - cities;
    const int actGroups = qMax(1, rows / 1000), groups = qMax(1, rows / 100),
              mainGroups = qMax(1, rows / 1000), parts = qMax(1, rows / 50), states = qMax(1, rows / 100);
    auto series = [&](const char* sql, int n) {
        m.execute(QString::fromLatin1(kSeries) + QString::fromUtf8(sql), {n});
    };
    exec(m, "INSERT INTO CountryMst VALUES (1, 'IN', 'INDIA')");
    series("INSERT INTO StateMst SELECT i, 'S' || i, 'STATE ' || i, 1 FROM n", states);
    m.execute(QString::fromLatin1(kSeries) +
                  QStringLiteral("INSERT INTO CityMst SELECT i, 'C' || i, 'CITY ' || i, 1 + i % ? FROM n"),
              {cities, states});
    series("INSERT INTO ActGrpMst SELECT 30 + i, 2, 3, 'PARTY GROUP ' || i, 'PRTY', 'PG' FROM n", actGroups);
    m.execute(
        QString::fromLatin1(kSeries) +
            QStringLiteral("INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId, "
                           "ActUsrCode1, ActUsrCode2, MStts) SELECT 30 + i, 2, 3, CASE WHEN i % 10 = 0 "
                           "THEN ' party ' || (i - 1) || ' ' ELSE 'PARTY ' || i END, 'PRTY', 31 + i % ?, "
                           "'P' || i, 0, 0 FROM n"),
        {accounts, actGroups});
    series("INSERT INTO TermMst SELECT i, 'TERM ' || i FROM n", terms);
    exec(m, "INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (1, 'NUMBERS', 'Nos'), (2, 'BUNDLES', "
            "'Bdl')");
    exec(m, "INSERT INTO PrdFld VALUES (1, 2, 'COLOUR', 'C')");
    series("INSERT INTO PrdGrpMn SELECT i, 2, 'MAIN GROUP ' || i, 'MG' || i, '' FROM n", mainGroups);
    m.execute(QString::fromLatin1(kSeries) +
                  QStringLiteral("INSERT INTO PrdGrpMst SELECT i, 2, 'GROUP ' || i, 1 + i % ?, 'G' || i, '' "
                                 "FROM n"),
              {groups, mainGroups});
    series("INSERT INTO PrdMst1 SELECT i, 2, 'PART ' || i FROM n", parts);
    m.execute(
        QString::fromLatin1(kSeries) +
            QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, Prdtype, PrdGrpId, "
                           "PrdUnit1Id, PrdMinLevel, PrdId1) SELECT i, 2, CASE WHEN i % 10 = 0 THEN "
                           "' item ' || (i - 1) || ' ' ELSE 'ITEM ' || i END, 'I' || i, '3', 1 + i % ?, "
                           "1 + i % 2, 5, 1 + i % ? FROM n"),
        {products, groups, parts});
    m.execute(
        QString::fromLatin1(kSeries) +
            QStringLiteral("INSERT INTO PrdSource SELECT i, '2026-04-01', i, 31 + i % ?, 'S' || i FROM n"),
        {products, accounts});
    m.execute(
        QString::fromLatin1(kSeries) +
            QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewId, PrdId, RateType, ActId, RateDate, "
                           "PurRate, SalRate) SELECT i, 2, i, '2', 31 + i % ?, '2026-04-01', 100, 120 "
                           "FROM n"),
        {products, accounts});
    series("INSERT INTO PrdDetFld SELECT i, i, 1, 'BLUE' FROM n", products);
}

void fillChallans(db::Connection& m, db::Connection& y, int challans) {
    auto series = [&](db::Connection& cn, const char* sql, int n) {
        cn.execute(QString::fromLatin1(kSeries) + QString::fromUtf8(sql), {n});
    };
    exec(m, "INSERT INTO ActGrpMst VALUES (31, 2, 3, 'PARTY GROUP', 'PRTY', 'PG')");
    series(m,
           "INSERT INTO ActMst (ActId, NewId, OldId, ActName, ActType, ActGrpId, ActUsrCode1, ActUsrCode2, "
           "MStts) SELECT 30 + i, 2, 3, 'PARTY ' || i, 'PRTY', 31, 'P' || i, 0, 0 FROM n",
           kChallanParties);
    exec(m, "INSERT INTO UnitMst (UnitId, UnitName, UnitSName) VALUES (1, 'NUMBERS', 'Nos'), (2, 'BUNDLES', "
            "'Bdl')");
    exec(m, "INSERT INTO PrdGrpMn VALUES (1, 2, 'MAIN GROUP', 'MG', '')");
    exec(m, "INSERT INTO PrdGrpMst VALUES (1, 2, 'GROUP', 1, 'G', '')");
    series(m,
           "INSERT INTO PrdMst (PrdId, NewId, PrdName, PrdCode, Prdtype, PrdGrpId, PrdUnit1Id) SELECT i, 2, "
           "'ITEM ' || i, 'I' || i, '3', 1, 1 FROM n",
           kChallanProducts);
    exec(m, "INSERT INTO GdnMst VALUES (1, 2, 'G1', 'PORT GODOWN', '', 0)");
    exec(m, "INSERT INTO CngeeCat VALUES (1, 'EXPORTER'), (2, 'OEM')");
    exec(m, "INSERT INTO NatRmvMst VALUES (1, 'STOCK TRANSFER'), (2, 'EXPORT UNDER LUT')");
    exec(m, "INSERT INTO PackMst VALUES (1, 'LOOSE'), (2, 'CRATE')");

    // The dates are made here: the data layer lets no statement call date().
    QList<QByteArray> dates;
    for (int d = 0; d < 365; ++d)
        dates << QDate(2026, 4, 1).addDays(d).toString(Qt::ISODate).toLatin1();
    db::Statement sp(y,
                     QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, DocId, DocDate, "
                                    "Act1Id, Act2Id, CatId, NatRmvId, SManId, GdnId, SttsId, VehNo, DocRmk, "
                                    "DiscVal) VALUES (?, ?, ?, 2, 3, 164, ?, ?, 0, ?, 1, 0, 1, '1', "
                                    "'MH12 AB 1234', 'NONE', 0)"));
    for (qint64 i = 1; i <= challans; ++i) {
        const bool repeat = i % 50 == 0;
        sp.bind(1, i);
        sp.bind(2, QString::fromLatin1(repeat ? " dc/ " : i % 3 == 0 ? "DC/" : i % 3 == 1 ? "DCA/" : "DCB/"));
        sp.bind(3, repeat ? 3 * ((i - 1) / 3) : i);
        sp.bindText(4, dates.at(int(i % 365)));
        sp.bind(5, qint64(31 + i % kChallanParties));
        sp.bind(6, qint64(1 + i % 2));
        sp.run();
    }
    y.execute(QString::fromLatin1(kSeries) +
                  QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId, "
                                 "PrdExt3) SELECT i, 1 + (i - 1) / ?, 1 + (i - 1) % ?, 1 + i % ?, 1 + i % 7, "
                                 "1, 100, 1 + i % 2, 'X' FROM n"),
              {qint64(challans) * kLinesPerChallan, kLinesPerChallan, kLinesPerChallan, kChallanProducts});
}

// The other company's folder: the sample with company 2, its year 3 over
// 2026-27, and the rows of the kind.
QString sourceFolder(const QString& base, const QString& kind, const QString& size, int rows) {
    const bool masters = kind == QLatin1String("masters");
    // Challan folders are named by their lines.
    const QString folder = QDir(base).filePath(
        QStringLiteral("import-%1-%2").arg(masters ? kind : QStringLiteral("challanlines"), size));
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("made")))) return folder;
    QDir(folder).removeRecursively();
    mkdata::buildSample(folder);
    const datafiles::Year year{kSrcYear, QDate(2026, 4, 1), QDate(2027, 3, 31),
                               QStringLiteral("Y2_2026.mdb")};
    datafiles::createCompanyFiles(folder, kSrcCompany, {year});
    const db::Key key = db::Key::fromPassword(Paths::configuredPassword(folder));
    db::Connection sys, m, y;
    sys.open(Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB")), key);
    exec(sys, "INSERT INTO NewMst (NewId, NewName) VALUES (2, 'GIRNAR EXPORTS')");
    exec(sys, "INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES (3, 2, '2026-04-01', "
              "'2027-03-31', 'Y2_2026.mdb')");
    m.open(Paths::inFolder(folder, QStringLiteral("M2.sdb")), key);
    y.open(Paths::inFolder(folder, QStringLiteral("Y2_2026.mdb")), key);
    {
        db::Transaction tm(m), ty(y);
        if (masters)
            fillMasters(m, rows);
        else
            fillChallans(m, y, (rows + kLinesPerChallan - 1) / kLinesPerChallan);
        ty.commit();
        tm.commit();
    }
    QFile made(QDir(folder).filePath(QStringLiteral("made")));
    made.open(QIODevice::WriteOnly);
    return folder;
}

void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    const QDir src(from);
    for (const QFileInfo& f : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(f.fileName());
        if (f.isDir())
            copyFolder(f.filePath(), target);
        else if (!QFile::copy(f.filePath(), target))
            fail(QStringLiteral("cannot copy ") + f.filePath());
    }
}

void openQuickly(const QString& folder) {
    openCompany(folder);
    // Figures of the statements' own work, not of a disk other programs keep busy.
    for (db::Connection* cn : {&Globals::cnMaster, &Globals::cnYear})
        cn->execute(QStringLiteral("PRAGMA synchronous = OFF"));
}

// Child: one import into the sample company of `folder`; prints "ms peakMB rows cpuMs".
int importOnce(const QString& kind, const QString& source, const QString& folder) {
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    openQuickly(folder);
    utilities::ImportSource src;
    src.open(source, kSrcCompany, kSrcYear, Globals::dbKey());
    QElapsedTimer t;
    const double cpu = cpuMs();
    t.start();
    const utilities::ImportOutcome outcome =
        utilities::RunImport(src, utilities::ImportTarget::current(), true, kind == QLatin1String("challans"),
                             QDir(folder).filePath(QStringLiteral("KImport.log")));
    const qint64 ms = t.elapsed();
    const double cpuUsed = cpuMs() - cpu;
    if (!outcome.ok) fail(QStringLiteral("the import failed: ") + outcome.error);
    qint64 rows = 0;
    for (const QString& line : outcome.counts)
        rows += line.section(QStringLiteral(" : "), 1).toLongLong();
    std::printf("%lld %.1f %lld %.1f\n", ms, peakMb(), rows, cpuUsed);
    src.close();
    closeCompany();
    return 0;
}

// Child: the same import from the import window in the main window, timed
// from Ok to the box that ends the run; prints "ms peakMB rows cpuMs".
int windowOnce(const QString& kind, const QString& source, const QString& folder) {
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    openQuickly(folder);
    utilities::registerWindows();
    MDIPur main;
    main.show();
    QApplication::processEvents();
    auto* w = qobject_cast<frmImport*>(main.openWindow(QStringLiteral("frmImport")));
    if (!w) fail(QStringLiteral("the import window did not open"));
    w->useSource(source, kSrcCompany, kSrcYear);
    auto* masters = w->findChild<QCheckBox*>(QStringLiteral("ChMaster"));
    auto* transactions = w->findChild<QCheckBox*>(QStringLiteral("chTrans"));
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("CmdOk"));
    if (!masters || !transactions || !ok)
        fail(QStringLiteral("the import window has no Masters, Transactions or Ok"));
    masters->click();
    if (kind == QLatin1String("challans")) transactions->click();
    QApplication::processEvents();

    QElapsedTimer t;
    std::optional<qint64> ms;
    double cpu = 0;
    QString said;
    ui::setPromptHandler([&](const ui::Prompt& p) -> int {
        if (ms) fail(QStringLiteral("unexpected message: ") + p.text);
        ms = t.elapsed();
        cpu = cpuMs() - cpu;
        said = p.text;
        return ui::mb::OK;
    });
    cpu = cpuMs();
    t.start();
    ok->click();
    if (!ms) fail(QStringLiteral("the import window ended without its box"));
    if (!said.startsWith(QStringLiteral("The import is finished.")))
        fail(QStringLiteral("the import failed: ") + said);
    qint64 rows = 0;
    static const QRegularExpression count(QStringLiteral(" : (\\d+)$"));
    for (const QString& l : said.split(QLatin1Char('\r')))
        if (const QRegularExpressionMatch m = count.match(l); m.hasMatch())
            rows += m.captured(1).toLongLong();
    std::printf("%lld %.1f %lld %.1f\n", *ms, peakMb(), rows, cpu);
    QApplication::processEvents();
    closeCompany();
    return 0;
}

struct Replay {
    QString sql;
    int columns = 0;
    QList<QVariantList> rows;
};

// The rows of `tables` in `imported` beyond the keys `fresh` holds.
template <std::size_t N>
QList<Replay> rowsAdded(db::Connection& fresh, db::Connection& imported,
                        const std::pair<const char*, const char*> (&tables)[N]) {
    QList<Replay> out;
    for (const auto& [table, key] : tables) {
        const QString t = QString::fromLatin1(table), k = QString::fromLatin1(key);
        const qint64 top =
            fresh.scalar(QStringLiteral("SELECT ifnull(max(%1), 0) FROM %2").arg(k, t)).toLongLong();
        db::Recordset rs =
            imported.query(QStringLiteral("SELECT * FROM %1 WHERE %2 > ? ORDER BY %2").arg(t, k), {top});
        Replay r;
        r.columns = rs.fieldCount();
        QStringList names, marks;
        for (int i = 0; i < r.columns; ++i) {
            names << rs.fieldName(i);
            marks << QStringLiteral("?");
        }
        r.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(t, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (; !rs.eof(); rs.next()) {
            QVariantList row;
            for (int i = 0; i < r.columns; ++i)
                row << rs.value(i);
            r.rows << row;
        }
        if (!r.rows.isEmpty()) out << r;
    }
    return out;
}

void replay(db::Connection& cn, const QList<Replay>& tables) {
    for (const Replay& r : tables) {
        db::Statement st(cn, r.sql);
        for (const QVariantList& row : r.rows) {
            for (int i = 0; i < r.columns; ++i)
                st.bind(i + 1, row.at(i));
            st.run();
        }
    }
}

// Child: the rows the import wrote into `imported`, inserted again into the
// fresh copy `folder`; prints "ms peakMB rows".
int bareOnce(const QString& folder, const QString& imported) {
    openQuickly(folder);
    const db::Key key = Globals::dbKey();
    db::Connection m, y;
    m.open(Paths::inFolder(imported, QStringLiteral("M1.sdb")), key);
    y.open(Paths::inFolder(imported, QStringLiteral("Y1_2026.mdb")), key);
    const QList<Replay> masters = rowsAdded(Globals::cnMaster, m, kMasterTables);
    const QList<Replay> years = rowsAdded(Globals::cnYear, y, kYearTables);
    qint64 rows = 0;
    for (const QList<Replay>* list : {&masters, &years})
        for (const Replay& r : *list)
            rows += r.rows.size();
    QElapsedTimer t;
    t.start();
    msOfTransaction(Globals::cnMaster, [&] { replay(Globals::cnMaster, masters); });
    msOfTransaction(Globals::cnYear, [&] { replay(Globals::cnYear, years); });
    std::printf("%lld %.1f %lld\n", t.elapsed(), peakMb(), rows);
    closeCompany();
    return 0;
}

void line(const QString& name, double value, const char* unit) {
    out() << name << ": " << QString::number(value, 'f', value < 100 ? 1 : 0);
    if (*unit) out() << ' ' << unit;
    out() << Qt::endl;
}

struct Size {
    QString label;
    int rows;    // source rows (masters) or lines (challans)
    bool window; // also from the import window
    bool bare;   // also the bare replay
};

QList<Size> sizesOf(const QString& kind) {
    if (kind == QLatin1String("masters"))
        return {{QStringLiteral("1k"), 1000, true, true},
                {QStringLiteral("10k"), 10000, true, true},
                {QStringLiteral("100k"), 100000, true, true}};
    return {{QStringLiteral("3k"), 3000, true, true},
            {QStringLiteral("100k"), 100000, true, true},
            {QStringLiteral("300k"), 300000, false, true},
            {QStringLiteral("1m"), 1000000, false, false}};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("--import"))
            return importOnce(args.value(2), args.value(3), args.value(4));
        if (args.value(1) == QLatin1String("--window"))
            return windowOnce(args.value(2), args.value(3), args.value(4));
        if (args.value(1) == QLatin1String("--bare")) return bareOnce(args.value(2), args.value(3));

        const bool smallest = qEnvironmentVariableIntValue("BENCH_SMALLEST") == 1;
        QTemporaryDir temp;
        const QString kept = qEnvironmentVariable("BENCH_DATA");
        const QString base = kept.isEmpty() ? temp.path() : kept;
        const QString pristine = QDir(temp.path()).filePath(QStringLiteral("sample"));
        mkdata::buildSample(pristine);
        const QString runFolder = QDir(temp.path()).filePath(QStringLiteral("run"));
        const QString windowFolder = QDir(temp.path()).filePath(QStringLiteral("window"));
        const QString bareFolder = QDir(temp.path()).filePath(QStringLiteral("bare"));

        QStringList goals;
        for (const QString& kind :
             listed("BENCH_KINDS", {QStringLiteral("masters"), QStringLiteral("challans")})) {
            QList<Size> sizes = sizesOf(kind);
            if (smallest) sizes = sizes.mid(0, 1);
            QStringList all;
            for (const Size& s : sizes)
                all << s.label;
            const QStringList only = listed("BENCH_SIZES", all);
            double firstPerRow = 0, lastPerRow = 0;
            QString largest;
            double largestPeak = 0;
            for (const Size& size : sizes) {
                if (!only.contains(size.label)) continue;
                const QString source = sourceFolder(base, kind, size.label, size.rows);
                const int runs = qEnvironmentVariableIsSet("BENCH_RUNS")
                                     ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                     : (!smallest && size.window ? 3 : 1);
                std::vector<double> ms, windowMs, wallRatios, cpuRatios;
                double peak = 0, windowPeak = 0;
                ChildRun run, window;
                // Each round runs the import and then the window's, and takes their ratio.
                // Before each run the disk gets what the last one left to write, so that
                // no run pays for another's writes.
                for (int r = 0; r < runs; ++r) {
                    copyFolder(pristine, runFolder);
                    ::sync();
                    run = runChild({QStringLiteral("--import"), kind, source, runFolder});
                    ms.push_back(run.ms);
                    peak = std::max(peak, run.peak);
                    if (!size.window) continue;
                    copyFolder(pristine, windowFolder);
                    ::sync();
                    window = runChild({QStringLiteral("--window"), kind, source, windowFolder});
                    windowMs.push_back(window.ms);
                    windowPeak = std::max(windowPeak, window.peak);
                    wallRatios.push_back(run.ms > 0 ? window.ms / run.ms : std::nan(""));
                    const double cpu = run.more.empty() ? 0 : run.more[0];
                    cpuRatios.push_back(cpu > 0 && !window.more.empty() ? window.more[0] / cpu
                                                                        : std::nan(""));
                }
                const QString name = QStringLiteral("import_%1_%2").arg(kind, size.label);
                line(name, median(ms), "ms");
                line(name + QStringLiteral(" peak"), peak, "MB");
                line(name + QStringLiteral(" rows added"), double(run.count), "");
                if (size.window) {
                    line(name + QStringLiteral("_window"), median(windowMs), "ms");
                    line(name + QStringLiteral("_window peak"), windowPeak, "MB");
                    line(name + QStringLiteral("_window rows added"), double(window.count), "");
                    if (window.count != run.count)
                        fail(QStringLiteral("%1: the window added %2 rows, the import %3")
                                 .arg(name)
                                 .arg(window.count)
                                 .arg(run.count));
                    for (const auto& [what, ratios] :
                         {std::pair{QStringLiteral("_window vs import"), wallRatios},
                          std::pair{QStringLiteral("_window vs import cpu"), cpuRatios}}) {
                        const bool met = reportRounds(name + what, ratios, kWindowGoal);
                        goals << QStringLiteral("%1%2 goal %3: %4")
                                     .arg(name, what, QString::number(kWindowGoal),
                                          met ? QStringLiteral("met") : QStringLiteral("not met"));
                    }
                }
                if (size.bare) {
                    copyFolder(pristine, bareFolder);
                    const ChildRun bare = runChild({QStringLiteral("--bare"), bareFolder, runFolder});
                    line(name + QStringLiteral("_bare"), bare.ms, "ms");
                    line(name + QStringLiteral("_bare peak"), bare.peak, "MB");
                    line(name + QStringLiteral("_bare rows"), double(bare.count), "");
                    line(name + QStringLiteral(" ratio"), bare.ms > 0 ? median(ms) / bare.ms : 0, "");
                }
                lastPerRow = median(ms) / size.rows;
                if (firstPerRow == 0) firstPerRow = lastPerRow;
                largest = name;
                largestPeak = peak;
            }
            if (firstPerRow > 0)
                line(QStringLiteral("import_%1_linear ratio").arg(kind), lastPerRow / firstPerRow, "");
            if (kind == QLatin1String("challans") && !largest.isEmpty()) {
                const QString verdict =
                    QStringLiteral("%1 peak goal %2 MB (set at 1m lines): %3")
                        .arg(largest, QString::number(kPeakGoalMb),
                             largestPeak <= kPeakGoalMb ? QStringLiteral("met") : QStringLiteral("not met"));
                out() << verdict << Qt::endl;
                goals << verdict;
            }
        }
        out() << "goals:" << Qt::endl;
        for (const QString& g : goals)
            out() << "  " << g << Qt::endl;
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    } catch (const std::exception& e) {
        fail(QStringLiteral("error: ") + QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
