// The pending-line picker over a company of three year files, at two sizes:
// 100,000 offered + 100,000 taken lines, and 1,000,000 + 1,000,000, each with
// 600 documents (6,000 offered lines) per vendor in the current year. For
// each size: the first open of a vendor's pending lines (document list and
// the first document's lines) after the year files were opened afresh, and a
// warm open, against bare SQL prepared once: the documents and the first
// one's pending lines (what the picker shows), and every pending line of the
// vendor (also the check of the picker's figures, line by line). Every taken
// line names the offered line it drew on, as the saves write them, so each
// pending line is the offered line less what was taken from that line. Then
// a scaling run over data sets whose vendors hold 150, 300, 600 and 1,200
// documents, one whose sources list each product once, one with each product
// on two lines and one with each on three (so that a product's pending
// quantity is told line by line over several lines): the same figures per
// vendor volume, their cost per 1,000 pending lines, and whether the warm
// open stays linear in the vendor's pending lines, judged by a fit over
// every volume. The data is built once into a cache folder under the build
// folder and reused. Prints "name: value unit" lines. BENCH_SMALLEST=1: the
// 100,000-line size and the scaling run of one line per product, one open
// of each.

#include "BenchSupport.h"
#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/ReportList.h"
#include "docservices/YearFiles.h"
#include "docservices/frmPrdOrdSel.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using bench::fail;
using bench::median;
using bench::out;

namespace {

constexpr int kDocsPerVendor = 600;
constexpr int kLinesPerOffer = 12;
constexpr int kLinesPerTake = 5;
constexpr qint32 kStep = 1; // requisition -> purchase order
constexpr int kProducts = 27;
constexpr qint32 kFirstVendor = 1001;
// The scaling run: vendor kFirstVendor + i gets kScaleShares[i] of every 15
// offers, which with 7,500 offers gives 150 * share documents in the current
// year.
constexpr int kScaleShares[] = {1, 2, 4, 8};
constexpr int kScaleOfferedLines = 7500 * kLinesPerOffer;
// How many lines of a source carry each of its products, in the scaling runs.
constexpr int kScaleLinesPerProduct[] = {1, 2, 3};
constexpr int kScaleDocsPerShare = 150;
// Opens per vendor volume in the scaling run.
const int kScaleRounds = bench::rounds(15);
// The highest exponent k of a fit of the warm opens to a + b * n^k (n the
// vendor's pending lines) still taken as linear: B-tree look-ups and timing
// noise stay below it, while growth as n^1.46 exceeds it. The fit runs over
// every volume at once, so that one step within the noise does not decide.
constexpr double kLinearLimit = 1.25;

struct Offer {
    qint32 id;    // LnkNew1Id in its file
    int file;     // year file index 0..2
    int oldId;    // year of the source
    qint32 trnId; // the requisition
    qint64 docNo;
    QDate date;
    qint32 actId;
};

// Inserts by statements prepared once per year file.
class Inserter {
public:
    explicit Inserter(db::Connection& cn) : m_cn(cn) {}
    ~Inserter() {
        for (sqlite3_stmt* st : std::as_const(m_stmts))
            sqlite3_finalize(st);
    }
    void execute(const char* sql, const QVariantList& values) {
        sqlite3_stmt*& st = m_stmts[sql];
        if (!st && sqlite3_prepare_v2(m_cn.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_cn.handle())));
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDate) {
                const QByteArray t = v.typeId() == QMetaType::QDate
                                         ? v.toDate().toString(Qt::ISODate).toUtf8()
                                         : v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(m_cn.handle())));
        sqlite3_reset(st);
    }

private:
    db::Connection& m_cn;
    QHash<const char*, sqlite3_stmt*> m_stmts;
};

struct YearData {
    Inserter* cn;
    int linesPerProduct;
    int oldId;
    QDate from;
    qint32 next1 = 1, next2 = 1, nextT1 = 1, nextT2 = 1, nextT3 = 1;
    QList<Offer> offers; // own and carried
};

// The product of a source's line (and of a take of that line).
int productOf(const YearData& y, qint32 trnId, int line) {
    return 1 + (trnId + (line - 1) / y.linesPerProduct) % kProducts;
}

void insertOffer(YearData& y, Offer& o, const Offer* copyOf) {
    o.id = y.next1++;
    y.cn->execute(
        "INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
        "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkNew1Ext, Carried, UserId) "
        "VALUES (?, 1, ?, ?, 0, '2', ?, 0, 5, 'BR/', ?, ?, 4, ?, 0, '', ?, -1)",
        {o.id, o.oldId, kStep, o.trnId, o.docNo, o.date, o.actId, copyOf ? 1 : 0});
    for (int l = 1; l <= kLinesPerOffer; ++l) {
        const int prd = productOf(y, o.trnId, l);
        y.cn->execute(("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, LnkNew2Ext) "
                       "VALUES (?, ?, ?, ?, 100, 10, 1000, '')"),
                      {y.next2++, o.id, l, prd});
    }
    y.offers.append(o);
}

// One target document taking kLinesPerTake lines of an offer present in the
// year, its line l from the offer's line l (SrcSrNo).
void insertTake(YearData& y, const Offer& o, qint32 trnId, const QDate& date) {
    const qint32 t1 = y.nextT1++;
    y.cn->execute(
        ("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, DocId, DocPref, "
         "DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
         "VALUES (?, 1, ?, ?, 0, '2', ?, 2, 'PO/', ?, ?, 4, ?, 0, 0, -1)"),
        {t1, y.oldId, kStep, trnId, trnId, date, o.actId});
    const qint32 t2 = y.nextT2++;
    y.cn->execute(
        ("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
         "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId) "
         "VALUES (?, ?, 1, ?, ?, 0, '2', ?, 0, 5, 'BR/', ?, ?, 4, ?, 0, -1)"),
        {t2, t1, y.oldId, kStep, o.trnId, o.docNo, o.date, o.actId});
    for (int l = 1; l <= kLinesPerTake; ++l) {
        const int prd = productOf(y, o.trnId, l);
        y.cn->execute(("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt, "
                       "SrcSrNo) VALUES (?, ?, ?, ?, ?, 3, 10, 30, ?)"),
                      {y.nextT3++, t2, t1, l, prd, l});
    }
}

// Vendors of the current year such that each has kDocsPerVendor documents there.
int vendorsFor(int offeredLines) {
    return qMax(1, offeredLines / kLinesPerOffer * 3 / 10 / kDocsPerVendor);
}

// One data set: `offeredLines` offered and as many taken lines over the three
// years; vendor kFirstVendor + i gets shares[i] parts of the offers; each
// product of a source on `linesPerProduct` of its lines.
struct DataSet {
    QString name; // of its cache folder
    int offeredLines;
    QList<int> shares;
    int linesPerProduct = 1;
};

DataSet evenData(int offeredLines) {
    return {QString::number(offeredLines), offeredLines, QList<int>(vendorsFor(offeredLines), 1)};
}

DataSet scaleData(int linesPerProduct) {
    return {QStringLiteral("scale-%1").arg(linesPerProduct), kScaleOfferedLines,
            QList<int>(std::begin(kScaleShares), std::end(kScaleShares)), linesPerProduct};
}

// The sample folder with a third year and the data set's lines.
void buildData(const QString& folder, const DataSet& set) {
    const int offeredLines = set.offeredLines;
    mkdata::buildSample(folder);
    Paths::setProgramFolder(folder);
    Globals::strDbPass = Paths::configuredPassword(folder);
    const db::Key key = Globals::dbKey();
    {
        db::Connection sys;
        sys.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
        const datafiles::Year y3{3, QDate(2027, 4, 1), QDate(2028, 3, 31), QStringLiteral("BENCH2027.sdb")};
        sys.execute(QStringLiteral(
                        "INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES (?, 1, ?, ?, ?)"),
                    {y3.oldId, y3.from, y3.to, y3.dbName});
        datafiles::createYearFile(folder, 1, y3);
    }
    db::Connection files[3];
    std::unique_ptr<Inserter> inserters[3];
    YearData years[3];
    const QDate starts[3] = {QDate(2025, 4, 1), QDate(2026, 4, 1), QDate(2027, 4, 1)};
    for (int i = 0; i < 3; ++i) {
        db::Connection sys;
        sys.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
        const QString name =
            sys.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE OldId = ?"), {i + 1}).toString();
        files[i].open(Paths::programFile(name), key);
        files[i].execute(QStringLiteral("DELETE FROM LnkNew1"));
        files[i].execute(QStringLiteral("DELETE FROM LnkNew2"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn1"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn2"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn3"));
        inserters[i] = std::make_unique<Inserter>(files[i]);
        years[i].cn = inserters[i].get();
        years[i].linesPerProduct = set.linesPerProduct;
        years[i].oldId = i + 1;
        years[i].from = starts[i];
        files[i].begin();
    }
    const int offers = offeredLines / kLinesPerOffer;
    // The vendor of each requisition, by its place in a cycle of all shares.
    QList<qint32> cycle;
    for (int v = 0; v < set.shares.size(); ++v)
        cycle.append(QList<qint32>(set.shares[v], kFirstVendor + v));
    // Own offers 30, 30 and 20 %; carried copies 10 % into year 2 and 5 + 5 %
    // into year 3.
    const int own[3] = {offers * 3 / 10, offers * 3 / 10, offers * 2 / 10};
    qint32 trn = 1;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < own[i]; ++k, ++trn) {
            Offer o{0, i, i + 1, trn, trn, years[i].from.addDays(k % 300), cycle[trn % cycle.size()]};
            insertOffer(years[i], o, nullptr);
        }
    const QList<Offer> y1 = years[0].offers, y2 = years[1].offers;
    for (int k = 0; k < offers / 10; ++k) {
        Offer c = y1[k];
        insertOffer(years[1], c, &y1[k]);
    }
    for (int k = 0; k < offers / 20; ++k) {
        Offer c = y2[k];
        insertOffer(years[2], c, &y2[k]);
        Offer c1 = y1[k];
        insertOffer(years[2], c1, &y1[k]);
    }
    // Taking documents of kLinesPerTake lines: 35, 35 and 30 % of the taken lines.
    const int takeDocs = offeredLines / kLinesPerTake;
    qint32 target = 10000000;
    const int takes[3] = {takeDocs * 35 / 100, takeDocs * 35 / 100, takeDocs * 30 / 100};
    for (int i = 0; i < 3; ++i) {
        const QList<Offer>& present = years[i].offers;
        for (int k = 0; k < takes[i]; ++k) {
            const Offer& o = present[int((qint64(k) * 7919) % present.size())];
            const QDate date = std::max(o.date, years[i].from).addDays(1 + k % 20);
            insertTake(years[i], o, target++, date);
        }
    }
    for (auto& in : inserters)
        in.reset();
    for (auto& f : files)
        f.commit();
}

// How the data sets are made; a cache folder made another way is not reused.
constexpr char kDataLayout[] = "takes name their offered lines";

// The data set from the cache folder, built there when missing or made from
// another schema or layout.
QString cachedData(const DataSet& set) {
    QFile schema(QStringLiteral(BREVIX_YEAR_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read the year-file schema"));
    const QByteArray stamp =
        QCryptographicHash::hash(schema.readAll() + kDataLayout, QCryptographicHash::Sha1).toHex().left(10);
    const QString folder =
        QStringLiteral(BREVIX_BENCH_CACHE "/picker-%1-%2").arg(set.name, QString::fromLatin1(stamp));
    if (QFile::exists(folder + QStringLiteral("/complete"))) return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer build;
    build.start();
    try {
        buildData(folder, set);
    } catch (const db::DbError& e) {
        fail(QStringLiteral("building the data failed: ") + e.description());
    }
    QFile done(folder + QStringLiteral("/complete"));
    done.open(QIODevice::WriteOnly);
    out() << "picker_data_build_" << set.name << ": " << build.elapsed() << " ms\n";
    return folder;
}

// The documents the picker lists, as one hand-written query.
const char* kBareDocsSql = R"(
SELECT n.LnkNew1Id, n.DocDate, n.DocPref, n.DocNo FROM main.LnkNew1 n
WHERE n.AgQDefId = ?1 AND n.ActId = ?2 AND n.NewId = 1 AND substr(n.DocDate, 1, 10) <= ?3
ORDER BY substr(n.DocDate, 1, 10), n.DocPref || n.DocNo
)";

// The same pending quantities (of every offer, or of offer ?4) from one hand-written query over the attached
// year files, line by line: offered on the source's line in its own year,
// taken from that line (SrcSrNo) in every year that holds the source's
// offer, only lines above zero. The vendor's offers drive the loops, as in
// the picker's own query.
const char* kBareSql = R"(
WITH K AS (
  SELECT LnkNew1Id AS kId, NewId, OldId, AgQDefId, ActId, DocId, upper(trim(DocType)) AS DT,
         upper(trim(DocPref)) AS DP, DocNo, substr(DocDate, 1, 10) AS DD
  FROM main.LnkNew1 WHERE AgQDefId = ?1 AND ActId = ?2 AND NewId = 1 AND substr(DocDate, 1, 10) <= ?3
    AND (?4 = 0 OR LnkNew1Id = ?4)),
M AS (
  SELECT k.kId, 1 AS y, m.LnkNew1Id, m.TrnId, m.DocDate FROM K k CROSS JOIN y1.LnkNew1 m ON m.AgQDefId = k.AgQDefId AND m.ActId = k.ActId
    AND m.NewId = k.NewId AND m.OldId = k.OldId AND m.DocId = k.DocId AND m.DocNo = k.DocNo
    AND upper(trim(m.DocPref)) = k.DP AND upper(trim(m.DocType)) = k.DT AND substr(m.DocDate, 1, 10) <= k.DD
  UNION ALL
  SELECT k.kId, 2, m.LnkNew1Id, m.TrnId, m.DocDate FROM K k CROSS JOIN y2.LnkNew1 m ON m.AgQDefId = k.AgQDefId AND m.ActId = k.ActId
    AND m.NewId = k.NewId AND m.OldId = k.OldId AND m.DocId = k.DocId AND m.DocNo = k.DocNo
    AND upper(trim(m.DocPref)) = k.DP AND upper(trim(m.DocType)) = k.DT AND substr(m.DocDate, 1, 10) <= k.DD
  UNION ALL
  SELECT k.kId, 3, m.LnkNew1Id, m.TrnId, m.DocDate FROM K k CROSS JOIN main.LnkNew1 m ON m.AgQDefId = k.AgQDefId AND m.ActId = k.ActId
    AND m.NewId = k.NewId AND m.OldId = k.OldId AND m.DocId = k.DocId AND m.DocNo = k.DocNo
    AND upper(trim(m.DocPref)) = k.DP AND upper(trim(m.DocType)) = k.DT AND substr(m.DocDate, 1, 10) <= k.DD)
SELECT kId, PrdId, line, total(q) AS pending FROM (
  SELECT M.kId, n2.PrdId, n2.SrNo AS line, n2.Qty AS q FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN y1.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 1
  UNION ALL
  SELECT M.kId, n2.PrdId, n2.SrNo, n2.Qty FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN y2.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 2
  UNION ALL
  SELECT M.kId, n2.PrdId, n2.SrNo, n2.Qty FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN main.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 3
  UNION ALL
  SELECT M.kId, t3.PrdId, t3.SrcSrNo, -t3.Qty FROM M CROSS JOIN y1.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN y1.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN y1.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 1 AND upper(trim(t2.DocType)) = '2'
  UNION ALL
  SELECT M.kId, t3.PrdId, t3.SrcSrNo, -t3.Qty FROM M CROSS JOIN y2.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN y2.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN y2.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 2 AND upper(trim(t2.DocType)) = '2'
  UNION ALL
  SELECT M.kId, t3.PrdId, t3.SrcSrNo, -t3.Qty FROM M CROSS JOIN main.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN main.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN main.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 3 AND upper(trim(t2.DocType)) = '2')
GROUP BY kId, PrdId, line HAVING total(q) > 0
)";

// A row of a bare query: an offered line with what it still holds, or for
// the documents the offer alone.
struct BareRow {
    qint32 offer = 0, prd = 0;
    int line = 0;
    double pending = 0;
};

// A statement prepared once, run per vendor: the pending lines (kBareSql) or
// the documents (kBareDocsSql).
class BareQuery {
public:
    BareQuery(db::Connection& cn, const char* sql) : m_cn(cn), m_pending(sql != kBareDocsSql) {
        if (sqlite3_prepare_v2(cn.handle(), sql, -1, &m_st, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(cn.handle())));
    }
    ~BareQuery() { sqlite3_finalize(m_st); }
    QList<BareRow> run(qint32 vendor, const QDate& date, qint32 offer = 0) {
        QList<BareRow> out;
        const QByteArray day = date.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_int(m_st, 1, kStep);
        sqlite3_bind_int(m_st, 2, vendor);
        sqlite3_bind_text(m_st, 3, day.constData(), int(day.size()), SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(m_st) >= 4) sqlite3_bind_int(m_st, 4, offer);
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW)
            out.append(m_pending ? BareRow{sqlite3_column_int(m_st, 0), sqlite3_column_int(m_st, 1),
                                           sqlite3_column_int(m_st, 2), sqlite3_column_double(m_st, 3)}
                                 : BareRow{sqlite3_column_int(m_st, 0), 0, 0, 0});
        if (rc != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(m_cn.handle())));
        sqlite3_reset(m_st);
        return out;
    }

private:
    db::Connection& m_cn;
    bool m_pending;
    sqlite3_stmt* m_st = nullptr;
};

double openPicker(qint32 vendor, const QDate& date, int* docs = nullptr) {
    QElapsedTimer t;
    t.start();
    frmPrdOrdSel p;
    p.setPartyId(vendor);
    p.PopListView(kStep, 1, 3, date, nullptr);
    p.ChooseDocument();
    if (docs) *docs = p.LvwLnkNew1()->rowCount();
    return double(t.nsecsElapsed()) / 1e6;
}

// Opens the data set's company as the picker sees it, in its last year.
void openCompany(const QString& folder) {
    Paths::setProgramFolder(folder);
    Globals::strDbPass = Paths::configuredPassword(folder);
    const db::Key key = Globals::dbKey();
    Globals::cnSysDb.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
    Globals::cnSysDb2.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
    Globals::cnMaster.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
    Globals::cnYear.open(Paths::programFile(QStringLiteral("BENCH2027.sdb")), key);
    Globals::intNewId = 1;
    Globals::intOldId = 3;
}

void closeCompany() {
    docservices::YearFiles::reset();
    Globals::cnYear.close();
    Globals::cnMaster.close();
    Globals::cnSysDb2.close();
    Globals::cnSysDb.close();
}

// The last year file with the earlier two attached as y1 and y2, for the bare queries.
void openBare(db::Connection& bare) {
    const db::Key key = Globals::dbKey();
    bare.open(Paths::programFile(QStringLiteral("BENCH2027.sdb")), key);
    for (int y = 1; y <= 2; ++y) {
        const QString name =
            Globals::cnSysDb.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE OldId = ?"), {y})
                .toString();
        bare.attach(Paths::programFile(name), QStringLiteral("y%1").arg(y), key);
    }
}

const QDate kPickDate(2028, 3, 31);

// Warm opens of the picker and the bare queries beside them, in milliseconds.
struct WarmTimes {
    std::vector<double> warm, shown, sql;
};

// The vendor's pending lines by offer and line in the source.
using LineFigures = QHash<QPair<qint32, int>, BareRow>;

// One warm open of a vendor's pending lines (after an untimed open) and the
// bare queries: the documents and the first one's pending lines, and every
// pending line of the vendor, whose figures are returned.
LineFigures warmRound(qint32 vendor, BareQuery& bareDocs, BareQuery& bareQuery, WarmTimes& times,
                      int* listed) {
    openPicker(vendor, kPickDate);
    times.warm.push_back(openPicker(vendor, kPickDate, listed));

    QElapsedTimer t;
    t.start();
    const auto docRows = bareDocs.run(vendor, kPickDate);
    if (!docRows.isEmpty()) bareQuery.run(vendor, kPickDate, docRows.first().offer);
    times.shown.push_back(double(t.nsecsElapsed()) / 1e6);
    t.restart();
    LineFigures bareFigures;
    for (const BareRow& row : bareQuery.run(vendor, kPickDate))
        bareFigures.insert({row.offer, row.line}, row);
    times.sql.push_back(double(t.nsecsElapsed()) / 1e6);
    return bareFigures;
}

// The vendor's pending lines as the picker's model holds them, counting in
// `mismatches` each line whose product or pending quantity differs from the
// bare query's (what was taken from a line is its own, so each line holds
// its offered quantity less its takes), and one more when the two hold a
// different number of lines. Returns the model's lines.
int checkFigures(qint32 vendor, const LineFigures& bareFigures, int& mismatches) {
    docservices::PendingLines model;
    model.load(Globals::cnMaster, 1, 3, kStep, vendor, kPickDate);
    int modelLines = 0;
    for (const docservices::PendingDoc& d : model.docs())
        for (const docservices::PendingLine& l : model.lines(d.lnkNew1Id)) {
            ++modelLines;
            const auto bare = bareFigures.constFind({l.lnkNew1Id, l.poSrNo});
            if (bare == bareFigures.constEnd() || bare->prd != l.prdId ||
                qAbs(bare->pending - l.balance.toDouble()) > 1e-9)
                ++mismatches;
        }
    if (modelLines != bareFigures.size()) ++mismatches;
    return modelLines;
}

void failOnMismatch(int mismatches) {
    if (mismatches) fail(QStringLiteral("the picker and the bare query disagree (%1)").arg(mismatches));
}

void benchSize(int offeredLines, const QString& label) {
    openCompany(cachedData(evenData(offeredLines)));
    const int vendors = vendorsFor(offeredLines);

    // First opens: the year files opened afresh before each.
    std::vector<double> cold;
    for (int v = 0; v < qMin(vendors, bench::rounds(5)); ++v) {
        docservices::YearFiles::reset();
        cold.push_back(openPicker(kFirstVendor + v, kPickDate));
    }

    db::Connection bare;
    openBare(bare);
    BareQuery bareQuery(bare, kBareSql), bareDocs(bare, kBareDocsSql);

    WarmTimes times;
    int lines = 0, docs = 0, mismatches = 0;
    const int rounds = qMin(vendors, bench::rounds(20));
    for (int v = 0; v < rounds; ++v) {
        const qint32 vendor = kFirstVendor + v;
        int listed = 0;
        const auto bareFigures = warmRound(vendor, bareDocs, bareQuery, times, &listed);
        docs += listed;
        lines += checkFigures(vendor, bareFigures, mismatches);
    }
    failOnMismatch(mismatches);

    const QByteArray n = label.toLatin1();
    const double c = median(cold), w = median(times.warm), b = median(times.shown), s = median(times.sql);
    out() << "picker_" << n << "_vendor_documents: " << docs / rounds << " docs\n";
    out() << "picker_" << n << "_vendor_pending_lines: " << lines / rounds << " lines\n";
    out() << "picker_" << n << "_first_open: " << c << " ms\n";
    out() << "picker_" << n << "_warm_open: " << w << " ms\n";
    out() << "picker_" << n << "_bare_sql_shown: " << b << " ms\n";
    out() << "picker_" << n << "_bare_sql_all_vendor_pending: " << s << " ms\n";
    out() << "picker_" << n << "_first_open ratio: " << (b > 0 ? c / b : 0) << "\n";
    out() << "picker_" << n << "_warm_open ratio: " << (b > 0 ? w / b : 0) << "\n";
    out().flush();

    closeCompany();
}

// The exponent k and the terms a, b of the least-squares fit of ms to
// a + b * n^k over every point, k searched in steps of 0.01 from 0.5 to 2.5.
struct PowerFit {
    double k = 0, a = 0, b = 0;
};

PowerFit fitPower(const std::vector<double>& n, const std::vector<double>& ms) {
    PowerFit best;
    double bestErr = -1;
    for (int step = 50; step <= 250; ++step) {
        const double k = step / 100.0;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const double count = double(n.size());
        for (size_t i = 0; i < n.size(); ++i) {
            const double x = std::pow(n[i] / n.front(), k);
            sx += x;
            sy += ms[i];
            sxx += x * x;
            sxy += x * ms[i];
        }
        const double den = count * sxx - sx * sx;
        if (den <= 0) continue;
        const double b = (count * sxy - sx * sy) / den, a = (sy - b * sx) / count;
        double err = 0;
        for (size_t i = 0; i < n.size(); ++i) {
            const double d = a + b * std::pow(n[i] / n.front(), k) - ms[i];
            err += d * d;
        }
        if (bestErr < 0 || err < bestErr) {
            bestErr = err;
            best = {k, a, b / std::pow(n.front(), k)};
        }
    }
    return best;
}

// One data set whose vendors differ in volume: per volume the medians of
// kScaleRounds first and warm opens, the bare queries, and each per 1,000 of
// the vendor's pending lines; then the extra warm-open time per extra line
// of each step, and the exponent of the fit over every volume.
void benchScale(int linesPerProduct) {
    openCompany(cachedData(scaleData(linesPerProduct)));
    const int volumes = int(std::size(kScaleShares));
    // The figures of sources with each product on one line keep their old names.
    const QByteArray prefix =
        linesPerProduct == 1 ? QByteArray("picker_scale_")
                             : "picker_scale_" + QByteArray::number(linesPerProduct) + "_lines_per_product_";

    std::vector<double> cold[std::size(kScaleShares)];
    for (int v = 0; v < volumes; ++v)
        for (int r = 0; r < kScaleRounds; ++r) {
            docservices::YearFiles::reset();
            cold[v].push_back(openPicker(kFirstVendor + v, kPickDate));
        }

    db::Connection bare;
    openBare(bare);
    BareQuery bareQuery(bare, kBareSql), bareDocs(bare, kBareDocsSql);

    int mismatches = 0;
    std::vector<double> warmMs, pendingLines;
    for (int v = 0; v < volumes; ++v) {
        const qint32 vendor = kFirstVendor + v;
        WarmTimes times;
        int docs = 0;
        LineFigures bareFigures;
        for (int r = 0; r < kScaleRounds; ++r)
            bareFigures = warmRound(vendor, bareDocs, bareQuery, times, &docs);
        const int lines = checkFigures(vendor, bareFigures, mismatches);
        failOnMismatch(mismatches);
        if (lines == 0) fail(QStringLiteral("vendor %1 has no pending lines").arg(vendor));

        const QByteArray n = prefix + QByteArray::number(kScaleShares[v] * kScaleDocsPerShare);
        const double c = median(cold[v]), w = median(times.warm), b = median(times.shown),
                     s = median(times.sql);
        const double k = 1000.0 / lines;
        out() << n << "_vendor_documents: " << docs << " docs\n";
        out() << n << "_vendor_pending_lines: " << lines << " lines\n";
        out() << n << "_first_open: " << c << " ms\n";
        out() << n << "_warm_open: " << w << " ms\n";
        out() << n << "_bare_sql_shown: " << b << " ms\n";
        out() << n << "_bare_sql_all_vendor_pending: " << s << " ms\n";
        out() << n << "_first_open_per_1k_pending_lines: " << c * k << " ms\n";
        out() << n << "_warm_open_per_1k_pending_lines: " << w * k << " ms\n";
        out() << n << "_bare_sql_shown_per_1k_pending_lines: " << b * k << " ms\n";
        out() << n << "_bare_sql_all_vendor_pending_per_1k_pending_lines: " << s * k << " ms\n";
        out().flush();
        warmMs.push_back(w);
        pendingLines.push_back(lines);
    }
    // The extra warm-open time per 1,000 extra pending lines of each step.
    for (int v = 1; v < volumes; ++v)
        out() << prefix << kScaleShares[v - 1] * kScaleDocsPerShare << "_to_"
              << kScaleShares[v] * kScaleDocsPerShare << "_warm_open_extra_per_1k_extra_lines: "
              << (warmMs[v] - warmMs[v - 1]) * 1000.0 / (pendingLines[v] - pendingLines[v - 1]) << " ms\n";
    const PowerFit fit = fitPower(pendingLines, warmMs);
    out() << prefix << "warm_open_fit: " << fit.a << " ms + " << fit.b * std::pow(pendingLines.front(), fit.k)
          << " ms * (lines / " << pendingLines.front() << ")^" << fit.k << "\n";
    out() << prefix << "warm_open_growth_exponent: " << fit.k << " (" << kScaleShares[0] * kScaleDocsPerShare
          << " to " << kScaleShares[volumes - 1] * kScaleDocsPerShare
          << " documents; linear in the vendor's pending lines: "
          // A term that does not grow says the times grew less than their noise.
          << (fit.b <= 0              ? "not measured, the times grew less than their noise"
              : fit.k <= kLinearLimit ? "met"
                                      : "NOT met")
          << ", limit " << kLinearLimit << ")\n";
    out().flush();

    closeCompany();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--small": the 100,000-line size and the scaling run only.
    const bool small = app.arguments().contains(QStringLiteral("--small"));
    try {
        benchSize(100000, QStringLiteral("100k"));
        if (!small && !bench::smallest()) benchSize(1000000, QStringLiteral("1m"));
        for (int linesPerProduct : kScaleLinesPerProduct)
            if (linesPerProduct == 1 || !bench::smallest()) benchScale(linesPerProduct);
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    return 0;
}
