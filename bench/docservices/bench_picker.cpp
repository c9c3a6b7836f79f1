// The pending-line picker over a company with 100,000 offered and 100,000
// taken lines in three year files: the time to open a vendor's pending lines
// (document list and the first document's lines) against one bare SQL query
// that computes the same pending quantities. Prints "name: value unit" lines.

#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/ReportList.h"
#include "docservices/YearFiles.h"
#include "docservices/frmPrdOrdSel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kVendors = 50;
constexpr int kLinesPerOffer = 10;
constexpr int kLinesPerTake = 5;
constexpr qint32 kStep = 1; // requisition -> purchase order
constexpr int kProducts = 27;
constexpr qint32 kFirstVendor = 1001;

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

[[noreturn]] void fail(const QString& what) {
    QTextStream(stderr) << what << "\n";
    std::exit(1);
}

struct Offer {
    qint32 id;    // LnkNew1Id in its file
    int file;     // year file index 0..2
    int oldId;    // year of the source
    qint32 trnId; // the requisition
    qint64 docNo;
    QDate date;
    qint32 actId;
};

struct YearData {
    db::Connection* cn;
    int oldId;
    QDate from;
    qint32 next1 = 1, next2 = 1, nextT1 = 1, nextT2 = 1, nextT3 = 1;
    QList<Offer> offers; // own and carried
};

void insertOffer(YearData& y, Offer& o, const Offer* copyOf) {
    o.id = y.next1++;
    y.cn->execute(QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, DocId, "
                                 "DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkNew1Ext, Carried, UserId) "
                                 "VALUES (?, 1, ?, ?, 0, '2', ?, 0, 5, 'BR/', ?, ?, 4, ?, 0, '', ?, -1)"),
                  {o.id, o.oldId, kStep, o.trnId, o.docNo, o.date, o.actId, copyOf ? 1 : 0});
    for (int l = 1; l <= kLinesPerOffer; ++l) {
        const int prd = 1 + (o.trnId + l) % kProducts;
        y.cn->execute(QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, LnkNew2Ext) "
                                     "VALUES (?, ?, ?, ?, 100, 10, 1000, '')"),
                      {y.next2++, o.id, l, prd});
    }
    y.offers.append(o);
}

// One target document taking kLinesPerTake lines of an offer present in the year.
void insertTake(YearData& y, const Offer& o, qint32 trnId, const QDate& date) {
    const qint32 t1 = y.nextT1++;
    y.cn->execute(QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, DocId, DocPref, "
                                 "DocNo, DocDate, GrpId, ActId, DocAmt, Carried, UserId) "
                                 "VALUES (?, 1, ?, ?, 0, '2', ?, 2, 'PO/', ?, ?, 4, ?, 0, 0, -1)"),
                  {t1, y.oldId, kStep, trnId, trnId, date, o.actId});
    const qint32 t2 = y.nextT2++;
    y.cn->execute(QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
                                 "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId) "
                                 "VALUES (?, ?, 1, ?, ?, 0, '2', ?, 0, 5, 'BR/', ?, ?, 4, ?, 0, -1)"),
                  {t2, t1, y.oldId, kStep, o.trnId, o.docNo, o.date, o.actId});
    for (int l = 1; l <= kLinesPerTake; ++l) {
        const int prd = 1 + (o.trnId + l) % kProducts;
        y.cn->execute(QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt) "
                                     "VALUES (?, ?, ?, 1, ?, 3, 10, 30)"),
                      {y.nextT3++, t2, t1, prd});
    }
}

// The sample folder with a third year and the link rows of the benchmark.
void buildData(const QString& folder) {
    mkdata::buildSample(folder);
    Paths::setProgramFolder(folder);
    Globals::strDbPass = Paths::configuredPassword(folder);
    const db::Key key = Globals::dbKey();
    {
        db::Connection sys;
        sys.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
        const datafiles::Year y3{3, QDate(2027, 4, 1), QDate(2028, 3, 31), QStringLiteral("BENCH2027.sdb")};
        sys.execute(QStringLiteral("INSERT INTO OldMst (OldId, NewId, OldFrDt, OldToDt, DbName) VALUES (?, 1, ?, ?, ?)"),
                    {y3.oldId, y3.from, y3.to, y3.dbName});
        datafiles::createYearFile(folder, 1, y3);
    }
    db::Connection files[3];
    YearData years[3];
    const QDate starts[3] = {QDate(2025, 4, 1), QDate(2026, 4, 1), QDate(2027, 4, 1)};
    for (int i = 0; i < 3; ++i) {
        db::Connection sys;
        sys.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
        const QString name = sys.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE OldId = ?"), {i + 1}).toString();
        files[i].open(Paths::programFile(name), key);
        files[i].execute(QStringLiteral("DELETE FROM LnkNew1"));
        files[i].execute(QStringLiteral("DELETE FROM LnkNew2"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn1"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn2"));
        files[i].execute(QStringLiteral("DELETE FROM LnkTrn3"));
        years[i].cn = &files[i];
        years[i].oldId = i + 1;
        years[i].from = starts[i];
        files[i].begin();
    }
    // Own offers 3000, 3000, 2000; carried copies 1000 into year 2 and
    // 500 + 500 into year 3: 10,000 offers of 10 lines.
    const int own[3] = {3000, 3000, 2000};
    qint32 trn = 1;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < own[i]; ++k, ++trn) {
            Offer o{0, i, i + 1, trn, trn, years[i].from.addDays(k % 300), kFirstVendor + trn % kVendors};
            insertOffer(years[i], o, nullptr);
        }
    const QList<Offer> y1 = years[0].offers, y2 = years[1].offers;
    for (int k = 0; k < 1000; ++k) {
        Offer c = y1[k];
        insertOffer(years[1], c, &y1[k]);
    }
    for (int k = 0; k < 500; ++k) {
        Offer c = y2[k];
        insertOffer(years[2], c, &y2[k]);
        Offer c1 = y1[k];
        insertOffer(years[2], c1, &y1[k]);
    }
    // 20,000 taking documents of 5 lines: 100,000 taken lines over the three years.
    qint32 target = 100000;
    const int takes[3] = {7000, 7000, 6000};
    for (int i = 0; i < 3; ++i) {
        const QList<Offer>& present = years[i].offers;
        for (int k = 0; k < takes[i]; ++k) {
            const Offer& o = present[(k * 7919) % present.size()];
            const QDate date = std::max(o.date, years[i].from).addDays(1 + k % 20);
            insertTake(years[i], o, target++, date);
        }
    }
    for (auto& f : files) f.commit();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same pending quantities from one hand-written query over the attached
// year files: offered in the source's own year, taken in every year that
// holds the source's offer, only lines above zero. The vendor's offers drive
// the loops, as in the picker's own query.
const char* kBareSql = R"(
WITH K AS (
  SELECT LnkNew1Id AS kId, NewId, OldId, AgQDefId, ActId, DocId, upper(trim(DocType)) AS DT,
         upper(trim(DocPref)) AS DP, DocNo, substr(DocDate, 1, 10) AS DD
  FROM main.LnkNew1 WHERE AgQDefId = ?1 AND ActId = ?2 AND NewId = 1 AND substr(DocDate, 1, 10) <= ?3),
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
SELECT kId, PrdId, total(q) AS pending FROM (
  SELECT M.kId, n2.PrdId, n2.Qty AS q FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN y1.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 1
  UNION ALL
  SELECT M.kId, n2.PrdId, n2.Qty FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN y2.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 2
  UNION ALL
  SELECT M.kId, n2.PrdId, n2.Qty FROM M JOIN K k ON k.kId = M.kId AND k.OldId = M.y
    JOIN main.LnkNew2 n2 ON n2.LnkNew1Id = M.LnkNew1Id WHERE M.y = 3
  UNION ALL
  SELECT M.kId, t3.PrdId, -t3.Qty FROM M CROSS JOIN y1.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN y1.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN y1.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 1 AND upper(trim(t2.DocType)) = '2'
  UNION ALL
  SELECT M.kId, t3.PrdId, -t3.Qty FROM M CROSS JOIN y2.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN y2.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN y2.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 2 AND upper(trim(t2.DocType)) = '2'
  UNION ALL
  SELECT M.kId, t3.PrdId, -t3.Qty FROM M CROSS JOIN main.LnkTrn2 t2 ON t2.TrnId = M.TrnId AND t2.AgQDefId = ?1
    JOIN main.LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id AND substr(t1.DocDate, 1, 10) >= substr(M.DocDate, 1, 10)
    JOIN main.LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id WHERE M.y = 3 AND upper(trim(t2.DocType)) = '2')
GROUP BY kId, PrdId HAVING total(q) > 0
)";

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));

    QElapsedTimer build;
    build.start();
    try {
        buildData(dir.path());
    } catch (const db::DbError& e) {
        fail(QStringLiteral("building the data failed: ") + e.description());
    }
    out() << "picker_data_build: " << build.elapsed() << " ms\n";

    // The company and its third year, as company selection opens them.
    const db::Key key = Globals::dbKey();
    Globals::cnSysDb.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
    Globals::cnSysDb2.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), key);
    Globals::cnMaster.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
    Globals::cnYear.open(Paths::programFile(QStringLiteral("BENCH2027.sdb")), key);
    Globals::intNewId = 1;
    Globals::intOldId = 3;
    const QDate date(2028, 3, 31);

    QElapsedTimer t;
    t.start();
    docservices::YearFiles::forCompany(1, 3);
    out() << "picker_year_files_open: " << double(t.nsecsElapsed()) / 1e6 << " ms\n";

    db::Connection bare;
    bare.open(Paths::programFile(QStringLiteral("BENCH2027.sdb")), key);
    for (int y = 1; y <= 2; ++y) {
        const QString name = Globals::cnSysDb.scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE OldId = ?"), {y}).toString();
        bare.attach(Paths::programFile(name), QStringLiteral("y%1").arg(y), key);
    }

    std::vector<double> picker, sql;
    int lines = 0, docs = 0, mismatches = 0;
    for (int v = 0; v < kVendors; ++v) {
        const qint32 vendor = kFirstVendor + v;
        t.restart();
        {
            frmPrdOrdSel p;
            p.setPartyId(vendor);
            p.PopListView(kStep, 1, 3, date, nullptr);
            p.ChooseDocument();
            docs += p.LvwLnkNew1()->rowCount();
        }
        picker.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        QHash<QPair<qint32, qint32>, double> bareFigures;
        {
            db::Recordset rs = bare.query(QString::fromLatin1(kBareSql), {kStep, vendor, date});
            for (; !rs.eof(); rs.next())
                bareFigures.insert({rs.value(0).toInt(), rs.value(1).toInt()}, rs.value(2).toDouble());
        }
        sql.push_back(double(t.nsecsElapsed()) / 1e6);

        // Both give the same figures.
        docservices::PendingLines model;
        model.load(1, 3, kStep, vendor, date);
        int modelLines = 0;
        for (const docservices::PendingDoc& d : model.docs())
            for (const docservices::PendingLine& l : model.lines(d.lnkNew1Id)) {
                ++modelLines;
                if (qAbs(bareFigures.value({l.lnkNew1Id, l.prdId}) - l.balance.toDouble()) > 1e-9) ++mismatches;
            }
        if (modelLines != bareFigures.size()) ++mismatches;
        lines += modelLines;
    }
    if (mismatches) fail(QStringLiteral("the picker and the bare query disagree (%1)").arg(mismatches));

    const double p = median(picker), s = median(sql);
    out() << "picker_vendor_documents: " << docs / kVendors << " docs\n";
    out() << "picker_vendor_pending_lines: " << lines / kVendors << " lines\n";
    out() << "picker_open: " << p << " ms\n";
    out() << "picker_bare_sql: " << s << " ms\n";
    out() << "picker ratio: " << (s > 0 ? p / s : 0) << "\n";
    out().flush();
    docservices::YearFiles::reset();
    return 0;
}
