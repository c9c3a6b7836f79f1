// The challan copy from a sister company: the sample folder whose second
// company (6, year 2026-27) holds 100,000 and 1,000,000 challan lines (ten
// lines to a challan, numbered DC/1 on, and a few of prefix DC/1 so that
// some numbers name two challans), copied into company 1 as the challan
// window does at each number typed: the other company's files opened, the
// number looked up, the header and lines read and matched by name to the
// current masters. For each size: the first copy after the files' pages
// were dropped from the system's cache (cold), warm copies of numbers spread
// over the year, a number naming two challans with the user's choice, and,
// as the figure they are held against, one comparison of the folded text of
// every challan's prefix and number. The data is built once into a cache
// folder under the build folder and reused. Prints "name: value unit" lines
// and the verdicts on the goals: a warm copy under 300 ms at 1,000,000 lines,
// and copies that do not grow with the year. BENCH_SMALLEST=1: the
// 100,000-line size, one copy of each.

#include "BenchSupport.h"
#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "sales/ChallanCopy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;
using namespace sales;

namespace {

constexpr int kSister = 6; // company and year
constexpr int kLinesPerChallan = 10;
constexpr int kProductBase = 100000; // the sister company's products, named as the current company's
constexpr int kWarmRounds = 30;
constexpr double kGoalMs = 300;
// A copy at ten times the lines taking more than this many times as long grows with the year.
constexpr double kGrowthLimit = 2;

// How the data is made; a cache folder made another way is not reused.
constexpr char kDataLayout[] = "sister challans DC/ and DC/1, products by name";

qint64 challansOf(qint64 lines) {
    return lines / kLinesPerChallan;
}
// Challans of prefix DC/1 beside those of DC/: "DC/1" + 11 reads as "DC/" + 111.
qint64 secondPrefixChallans(qint64 lines) {
    return qMax<qint64>(20, challansOf(lines) / 100);
}

// The sister company's products (named as the current company's), units,
// packing kinds and year of `lines` challan lines, each table in one
// statement over a count, in one transaction per file.
void buildData(const QString& folder, qint64 lines) {
    mkdata::buildSample(folder);
    Paths::setProgramFolder(folder);
    Globals::strDbPass = Paths::configuredPassword(folder);
    const db::Key key = Globals::dbKey();
    const QString count =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");

    QStringList names;
    {
        db::Connection own;
        own.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
        for (db::Recordset rs =
                 own.query(QStringLiteral("SELECT PrdName FROM PrdMst WHERE NewId = 1 ORDER BY PrdId"));
             !rs.eof(); rs.next())
            names << rs.value(0).toString();
    }
    const int products = int(names.size());
    if (products <= 0) fail(QStringLiteral("the current company has no products"));
    db::Connection m;
    m.open(Paths::programFile(QStringLiteral("M6.sdb")), key);
    {
        db::Transaction t(m);
        db::Statement add(
            m, QStringLiteral("INSERT INTO PrdMst (PrdId, NewId, PrdCode, PrdName) VALUES (?, ?, ?, ?)"));
        for (int k = 0; k < products; ++k) {
            add.bind(1, qint64(kProductBase + k));
            add.bind(2, qint64(kSister));
            add.bind(3, QStringLiteral("S%1").arg(k));
            add.bind(4, names[k]);
            add.run();
        }
        t.commit();
    }
    const qint64 unit = m.scalar(QStringLiteral("SELECT ifnull(min(UnitId), 0) FROM UnitMst")).toLongLong();
    const qint64 pack = m.scalar(QStringLiteral("SELECT ifnull(min(TypeId), 0) FROM PackMst")).toLongLong();
    m.close();

    db::Connection y;
    y.open(Paths::programFile(QStringLiteral("Y6_2026.mdb")), key);
    db::Transaction t(y);
    const qint64 sp = y.scalar(QStringLiteral("SELECT ifnull(max(SPId), 0) FROM SP")).toLongLong();
    const qint64 det = y.scalar(QStringLiteral("SELECT ifnull(max(SPDetId), 0) FROM SPDet")).toLongLong();
    const qint64 challans = challansOf(lines), second = secondPrefixChallans(lines);
    // Challan i: DC/i, then DC/1 number i - challans.
    y.execute(count +
                  QStringLiteral(
                      "INSERT INTO SP (SPId, DocPref, DocNo, NewId, OldId, LocId, SttsId, DocId, DocDate, "
                      "Act1Id, BillNo, BillDate, PONo, PODate, LRNo, LRDate, VehNo, TPTName, UpStk, "
                      "UserId) SELECT ? + i, CASE WHEN i <= ? THEN 'DC/' ELSE 'DC/1' END, "
                      "CASE WHEN i <= ? THEN i ELSE i - ? END, ?, ?, 1, '1', 164, "
                      "'2026-06-01', 31 + i % 11, 'INV/' || i, '2026-05-30', 'PO/' || i, '2026-05-02', "
                      "'LR' || i, '2026-06-01', 'MH15 AB ' || (i % 9999), 'Road Lines', '1', 1 FROM n"),
              {challans + second, sp, challans, challans, challans, kSister, kSister});
    y.execute(count + QStringLiteral(
                          "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, PackId, ArtNo, "
                          "PrdExt4) SELECT ? + i, ? + (i - 1) / ? + 1, (i - 1) % ? + 1, "
                          "? + (i * 7) % ?, 1 + i % 17, ?, 10.5 + (i % 97) * 1.25, ?, i % 5, '' FROM n"),
              {(challans + second) * kLinesPerChallan, det, sp, kLinesPerChallan, kLinesPerChallan,
               kProductBase, products, unit, pack});
    t.commit();
}

QString cachedData(qint64 lines) {
    QFile schema(QStringLiteral(BREVIX_YEAR_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read the year-file schema"));
    const QByteArray stamp =
        QCryptographicHash::hash(schema.readAll() + kDataLayout, QCryptographicHash::Sha1).toHex().left(10);
    const QString folder =
        QStringLiteral(BREVIX_BENCH_CACHE "/challancopy-%1-%2").arg(lines).arg(QString::fromLatin1(stamp));
    if (QFile::exists(folder + QStringLiteral("/complete"))) return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer build;
    build.start();
    buildData(folder, lines);
    QFile done(folder + QStringLiteral("/complete"));
    done.open(QIODevice::WriteOnly);
    out() << "challancopy_data_build_" << lines << "_lines: " << build.elapsed() << " ms\n";
    out().flush();
    return folder;
}

// Drops the pages of the sister company's files from the system's cache,
// as after a restart of the computer.
void dropFromCache() {
    for (const char* name : {"VLSYSDB.MDB", "M6.sdb", "Y6_2026.mdb"}) {
        const QByteArray path = QFile::encodeName(Paths::programFile(QString::fromLatin1(name)));
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0) fail(QStringLiteral("cannot open %1").arg(QString::fromLatin1(name)));
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

CopyRequest request(const QString& dcNo) {
    CopyRequest r;
    r.folder = Paths::programFolder();
    r.srcNewId = kSister;
    r.srcOldId = kSister;
    r.key = Globals::dbKey();
    r.cnMaster = &Globals::cnMaster;
    r.newId = 1;
    r.dcNo = dcNo;
    return r;
}

// One copy of `dcNo` as the window makes it; ends the benchmark unless it
// copies every line, or names `named` challans when above 1.
double copyMs(const QString& dcNo, int named = 1) {
    QElapsedTimer t;
    t.start();
    ChallanSource source;
    CopyRequest req = request(dcNo);
    CopiedChallan c = CopyChallan(source, req);
    if (named > 1) {
        if (c.status != CopiedChallan::Ambiguous || c.matches.size() != named)
            fail(QStringLiteral("%1 does not name %2 challans").arg(dcNo).arg(named));
        req.srcSpId = c.matches.last().spId;
        c = CopyChallan(source, req);
    }
    source.close();
    const double ms = t.nsecsElapsed() / 1e6;
    if (c.status != CopiedChallan::Copied || c.lines.size() != kLinesPerChallan)
        fail(QStringLiteral("%1 was not copied: %2").arg(dcNo, c.message));
    return ms;
}

// The comparison of every challan's folded prefix and number with the text.
double foldAllMs(const QString& dcNo) {
    db::Connection y;
    y.openReadOnly(Paths::programFile(QStringLiteral("Y6_2026.mdb")), Globals::dbKey());
    QElapsedTimer t;
    t.start();
    int found = 0;
    for (db::Recordset rs = y.query(
             QStringLiteral("SELECT SPId FROM SP WHERE NewId = ? AND OldId = ? AND DocId = 164 "
                            "AND fold(trim(ifnull(DocPref, '') || ifnull(CAST(DocNo AS INTEGER), ''))) = ?"),
             {kSister, kSister, db::fold(dcNo)});
         !rs.eof(); rs.next())
        ++found;
    const double ms = t.nsecsElapsed() / 1e6;
    if (found != 1) fail(QStringLiteral("the comparison found %1 challans").arg(found));
    return ms;
}

struct SizeFigures {
    double cold = 0, warm = 0, choice = 0, foldAll = 0;
};

SizeFigures benchSize(qint64 lines, const QByteArray& label) {
    openCompany(cachedData(lines));
    const qint64 challans = challansOf(lines);
    const QByteArray n = "challancopy_" + label;
    SizeFigures f;

    dropFromCache();
    f.cold = copyMs(QStringLiteral("DC/%1").arg(challans / 2));

    std::vector<double> warm, choice, foldAll;
    const int rounds = bench::rounds(kWarmRounds);
    for (int r = 0; r < rounds; ++r) {
        // Numbers spread over the year, typed in other cases and with blanks.
        const qint64 no = 1 + (challans - 1) * r / qMax(1, rounds - 1);
        warm.push_back(copyMs(r % 2 ? QStringLiteral(" dc/%1 ").arg(no) : QStringLiteral("DC/%1").arg(no)));
        choice.push_back(copyMs(QStringLiteral("DC/1%1").arg(11 + r % 9), 2));
        if (r < 3) foldAll.push_back(foldAllMs(QStringLiteral("DC/%1").arg(no)));
    }
    f.warm = median(warm);
    f.choice = median(choice);
    f.foldAll = median(foldAll);
    out() << n << "_sister_lines: " << lines << " lines\n";
    out() << n << "_cold_copy: " << f.cold << " ms\n";
    out() << n << "_warm_copy: " << f.warm << " ms\n";
    out() << n << "_warm_copy_of_a_number_naming_two_with_choice: " << f.choice << " ms\n";
    out() << n << "_fold_every_challan_once: " << f.foldAll << " ms\n";
    ratio((n + "_fold_every_challan_to_warm_copy").constData(), f.foldAll, f.warm);
    out().flush();
    closeCompany();
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    try {
        const SizeFigures small = benchSize(100000, "100k");
        if (!bench::smallest()) {
            const SizeFigures big = benchSize(1000000, "1m");
            out() << "challancopy_goal_warm_copy_1m_under_" << kGoalMs
                  << "_ms: " << (big.warm < kGoalMs ? "met" : "NOT met") << " (" << big.warm << " ms)\n";
            const double growth = big.warm / small.warm;
            out() << "challancopy_warm_copy_1m_to_100k: " << growth << " (ten times the lines; not growing "
                  << "with the year: " << (growth <= kGrowthLimit ? "met" : "NOT met") << ", limit "
                  << kGrowthLimit << ")\n";
        }
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    return 0;
}
