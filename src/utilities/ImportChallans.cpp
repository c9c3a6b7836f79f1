// The copy of the source year's delivery challans with their stock rows.

#include "core/Paths.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/Values.h"
#include "utilities/ImportKit.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace utilities::detail {

namespace {

constexpr int kChallan = 164;
constexpr int kPostingModule = 19;
constexpr int kStockEngine = 2;

const ParentTable kAccount{QStringLiteral("ActMst"), QStringLiteral("ActId"), QStringLiteral("ActName"),
                           true};
const ParentTable kNatRmv{QStringLiteral("NatRmvMst"), QStringLiteral("NatRmvId"),
                          QStringLiteral("NatOfRmv")};
const ParentTable kCategory{QStringLiteral("CngeeCat"), QStringLiteral("CatId"), QStringLiteral("Category")};
const ParentTable kProduct{QStringLiteral("PrdMst"), QStringLiteral("PrdId"), QStringLiteral("PrdName"),
                           true};
const ParentTable kUnit{QStringLiteral("UnitMst"), QStringLiteral("UnitId"), QStringLiteral("UnitName")};
const ParentTable kPacking{QStringLiteral("PackMst"), QStringLiteral("TypeId"), QStringLiteral("PackType")};
const ParentTable kGodown{QStringLiteral("GdnMst"), QStringLiteral("GdnId"), QStringLiteral("GdnName"), true};

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// Header columns copied as the source stores them, and as text. The
// salesman and the voucher are left out: no master of salesmen is imported,
// and a voucher of the other company means nothing here.
const QStringList kHeaderStored =
    names({"DocNo",    "DocDate",      "DueDays",     "DCDate",    "PODate",      "DispDocDate", "BillDate",
           "DiscRate", "DiscVal",      "STaxType",    "STaxRate",  "STaxVal",     "SurRate",     "SurVal",
           "TOTRate",  "TOTVal",       "AddOthRate",  "AddOthVal", "LessOthRate", "LessOthVal",  "RoundUp",
           "AmtRct",   "IssDate",      "RemvDate",    "LRDate",    "FreightVal",  "LinkId",      "DCGRN",
           "UpStk",    "PackChrgRate", "PackChrgVal", "ExcRate",   "ExcVal",      "TransIns"});
const QStringList kHeaderText = names({"DocPref", "IdMark1", "IdMark2", "DCNo", "PONo", "DispThrough",
                                       "DispDocNo", "Destination", "TermsDelevary", "BillNo", "IssTime",
                                       "RemvTime", "DocRmk", "VehNo", "LRNo", "FreightType", "TPTName"});
const QStringList kLineStored =
    names({"Qty", "RetlCode", "Rate", "MRPRate", "Disc1Rate", "Disc1Val", "Disc2Rate", "Disc2Val", "ExRate",
           "ExPUnit", "Qty1", "Qty2", "Qty3", "Qty4", "ArtNo"});
const QStringList kLineText = names({"RgEntNo", "RgPgNo", "PrdExt3", "PrdExt4", "PrdExt5"});
// The source columns the copy reads; only these are held for the copy.
const QStringList kHeaderRead =
    names({"SPId", "DocId", "Act1Id", "Act2Id", "GdnId", "CNTId", "CustId", "NatRmvId", "CatId"}) +
    kHeaderStored + kHeaderText;
const QStringList kLineRead =
    names({"SPId", "PrdId", "UnitId", "PackId", "Qty", "Rate"}) + kLineStored + kLineText;

qint64 groupOf(db::Connection& master, qint64 actId) {
    const QVariant g = master.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {actId});
    return g.isNull() ? 0 : db::readId(g, QStringLiteral("ActMst.ActGrpId"));
}

bool isBlank(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The challan's number; 0 when it has none to be found again by.
qint64 challanNumber(const QVariant& docNo) {
    if (isBlank(docNo)) return 0;
    try {
        return qMax<qint64>(0, db::readId(docNo, QStringLiteral("SP.DocNo")));
    } catch (const db::DbError&) {
        return 0;
    }
}

// The log's line for a source challan without a number: named by its prefix
// and date (and what it holds for a number), as its user knows it.
QString noNumberLine(const QVariant& docPref, const QVariant& number, const QVariant& docDate) {
    const QString prefix = asText(docPref).toString().trimmed();
    QDate date;
    try {
        date = db::readDate(docDate, QStringLiteral("SP.DocDate"));
    } catch (const db::DbError&) {
    }
    QString line = QStringLiteral("Delivery challan of prefix \"%1\"").arg(prefix);
    if (date.isValid()) line += QStringLiteral(" dated ") + date.toString(QStringLiteral("dd-MMM-yyyy"));
    line += isBlank(number)
                ? QStringLiteral(" has no number")
                : QStringLiteral(" has no valid number (\"%1\")").arg(number.toString().trimmed());
    return line + QStringLiteral("; it is not copied.");
}

// The current year's challans by number and prefix, as the look-up compares
// them (DocNo = ?, fold(trim(DocPref)) = ?), read once for the copy and kept
// up to date with the challans it writes.
class PresentChallans {
public:
    PresentChallans(db::Connection& year, const ImportTarget& t) : m_year(year), m_t(t) {
        read(QStringLiteral("NewId = ? AND OldId = ? AND DocId = ?"), {t.newId, t.oldId, kChallan});
    }
    bool contains(qint64 docNo, const QString& prefix) const { return m_keys.contains({docNo, prefix}); }
    // The challan just written, under its number and prefix as stored.
    void add(qint64 spId) {
        read(QStringLiteral("SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
             {spId, m_t.newId, m_t.oldId, kChallan});
    }

private:
    // Only a whole number stored equals the number looked for; a Null prefix equals none.
    void read(const QString& where, const QVariantList& params) {
        const QString sql =
            QStringLiteral("SELECT CAST(DocNo AS INTEGER), fold(trim(DocPref)) FROM SP WHERE ") + where +
            QStringLiteral(" AND DocNo = CAST(DocNo AS INTEGER) AND DocPref IS NOT NULL");
        for (db::Recordset rs = m_year.query(sql, params); !rs.eof(); rs.next())
            m_keys.insert({rs.value(0).toLongLong(), rs.value(1).toString()});
    }

    db::Connection& m_year;
    const ImportTarget& m_t;
    QSet<std::pair<qint64, QString>> m_keys;
};

// A source challan of a pass: its row of the pass's heads, its number, and
// its lines' rows of the pass's lines.
struct SourceChallan {
    int row = 0;
    qint64 docNo = 0;
    int firstLine = 0, lineCount = 0;
};

// The source challans of one pass: those whose keys lie from `first` to `last`.
struct Pass {
    qint64 first = 0, last = 0;
};

// Marks out the passes over the source challans, before anything is
// written, and logs those without a number. A pass holds whole challans, as
// many as keep its rows (each challan's head and lines) within `passRows`
// (one challan at least); 0: every challan in one pass. Only the challans
// present now are read later: one saved in the source meanwhile takes a
// higher key than the last.
QList<Pass> planPasses(Run& run, db::Connection& year, int passRows) {
    QList<Pass> passes;
    qint64 rows = 0;
    db::Recordset rs = year.query(
        QStringLiteral("SELECT SPId, DocPref, DocNo, DocDate, (SELECT count(*) FROM SPDet WHERE "
                       "SPDet.SPId = SP.SPId) FROM SP WHERE NewId = ? AND OldId = ? AND DocId = ? ORDER BY "
                       "SPId"),
        {run.src.newId(), run.src.oldId(), kChallan});
    for (; !rs.eof(); rs.next()) {
        const qint64 spId = db::readId(rs.value(0), QStringLiteral("SP.SPId"));
        if (challanNumber(rs.value(2)) == 0)
            run.log.line(noNumberLine(rs.value(1), rs.value(2), rs.value(3)));
        const qint64 n = 1 + rs.value(4).toLongLong();
        if (passes.isEmpty() || (passRows > 0 && rows + n > passRows)) {
            passes << Pass{spId, spId};
            rows = 0;
        }
        passes.last().last = spId;
        rows += n;
    }
    return passes;
}

// The copy of the source challans into the current year, pass by pass, in
// one transaction.
class ChallanCopy {
public:
    ChallanCopy(Run& run, db::Connection& source)
        : m_run(run), m_t(run.t), m_cur(*run.t.year), m_src(source) {}
    // Reads the pass's challans with their lines, then copies them.
    void copy(const Pass& pass);
    void commit();
    qint64 copied() const { return m_copied; }

private:
    qint64 groupOfAccount(qint64 actId) {
        auto it = m_groups.constFind(actId);
        if (it == m_groups.cend()) it = m_groups.insert(actId, groupOf(*m_t.master, actId));
        return *it;
    }
    void copyOne(const SourceRows& heads, const SourceRows& lines, const SourceChallan& c);

    Run& m_run;
    const ImportTarget& m_t;
    db::Connection& m_cur;
    db::Connection& m_src;
    // The masters are only read here: each account's group is read once.
    QHash<qint64, qint64> m_groups;
    // Begun once the first pass is read: with the source in one pass, as
    // where the source year is the current year's own file, it is read whole
    // before the first write.
    std::optional<db::Transaction> m_tr;
    std::optional<PresentChallans> m_present;
    qint64 m_copied = 0;
};

void ChallanCopy::copy(const Pass& pass) {
    // The pass's range of keys picks its rows ("+" keeps SQLite from the
    // index of company, year and kind, which would take it through every
    // challan of the source in every pass).
    const QVariantList range{m_run.src.newId(), m_run.src.oldId(), kChallan, pass.first, pass.last};
    const SourceRows heads =
        SourceRows::read(m_src,
                         QStringLiteral("SELECT * FROM SP WHERE +NewId = ? AND +OldId = ? AND +DocId = ? AND "
                                        "SPId BETWEEN ? AND ? ORDER BY SPId"),
                         range, kHeaderRead);
    // The lines of those challans by challan, each challan's in the order of their keys.
    const SourceRows lines = SourceRows::read(
        m_src,
        QStringLiteral(
            "SELECT * FROM SPDet WHERE SPId IN (SELECT SPId FROM SP WHERE +NewId = ? AND +OldId = ? "
            "AND +DocId = ? AND SPId BETWEEN ? AND ?) ORDER BY SPId, SPDetId"),
        range, kLineRead);
    QHash<qint64, std::pair<int, int>> linesOf; // first row and count
    for (int i = 0; i < lines.size(); ++i) {
        auto& r = linesOf[lines.value(i, QStringLiteral("SPId")).toLongLong()];
        if (r.second == 0) r.first = i;
        ++r.second;
    }
    if (!m_tr) {
        m_tr.emplace(m_cur);
        // Inside the transaction, so of several equal prefixes and numbers only the first is copied.
        m_present.emplace(m_cur, m_t);
    }
    for (int h = 0; h < heads.size(); ++h) {
        // A challan without a number was logged when the passes were marked out.
        const qint64 docNo = challanNumber(heads.value(h, QStringLiteral("DocNo")));
        if (docNo == 0) continue;
        const std::pair<int, int> r =
            linesOf.value(heads.value(h, QStringLiteral("SPId")).toLongLong(), {0, 0});
        copyOne(heads, lines, SourceChallan{h, docNo, r.first, r.second});
    }
}

void ChallanCopy::commit() {
    // A source without challans begins and commits an empty transaction.
    if (!m_tr) m_tr.emplace(m_cur);
    m_tr->commit();
}

void ChallanCopy::copyOne(const SourceRows& heads, const SourceRows& lines, const SourceChallan& c) {
    const int h = c.row;
    auto v = [&](const QString& column) { return heads.value(h, column); };
    if (m_present->contains(c.docNo, nameKey(v(QStringLiteral("DocPref"))))) return;

    // No line is stored without its product: a challan with a product
    // that cannot be found here is left out whole.
    auto line = [&](int i, const QString& column) { return lines.value(c.firstLine + i, column); };
    QList<qint64> products;
    QString missing;
    for (int i = 0; i < c.lineCount && missing.isEmpty(); ++i) {
        const QVariant srcPrd = line(i, QStringLiteral("PrdId"));
        const qint64 prd = translate(m_run, kProduct, srcPrd);
        if (prd > 0) {
            products << prd;
            continue;
        }
        const QString name = sourceName(m_run, kProduct, srcPrd).trimmed();
        missing = name.isEmpty() ? QStringLiteral("its product %1 is not in the source company")
                                       .arg(isBlank(srcPrd) ? QStringLiteral("(none)") : srcPrd.toString())
                                 : QStringLiteral("the current company holds no product \"%1\"").arg(name);
    }
    if (!missing.isEmpty()) {
        m_run.log.line(QStringLiteral("Delivery challan %1%2 is not copied: %3.")
                           .arg(asText(v(QStringLiteral("DocPref"))).toString().trimmed())
                           .arg(c.docNo)
                           .arg(missing));
        return;
    }

    const qint64 act1 = translate(m_run, kAccount, v(QStringLiteral("Act1Id")));
    const qint64 act2 = translate(m_run, kAccount, v(QStringLiteral("Act2Id")));
    const qint64 godown = translate(m_run, kGodown, v(QStringLiteral("GdnId")));
    const qint64 spId = db::nextKey(m_cur, QStringLiteral("SP"), QStringLiteral("SPId"));
    QStringList columns =
        names({"SPId", "DocId", "NewId", "OldId", "LocId", "SttsId", "SManId", "GdnId", "File1Id", "Act1Id",
               "Grp1Id", "Act2Id", "Grp2Id", "CNTId", "CustId", "NatRmvId", "CatId", "UserId"});
    QVariantList values{spId,
                        v(QStringLiteral("DocId")),
                        m_t.newId,
                        m_t.oldId,
                        m_t.locId,
                        m_t.sttsId,
                        0,
                        godown,
                        0,
                        act1,
                        groupOfAccount(act1),
                        act2,
                        groupOfAccount(act2),
                        translate(m_run, kAccount, v(QStringLiteral("CNTId"))),
                        translate(m_run, kAccount, v(QStringLiteral("CustId"))),
                        translate(m_run, kNatRmv, v(QStringLiteral("NatRmvId"))),
                        translate(m_run, kCategory, v(QStringLiteral("CatId"))),
                        m_t.userId};
    for (const QString& col : kHeaderStored) {
        columns << col;
        values << v(col);
    }
    for (const QString& col : kHeaderText) {
        columns << col;
        values << asText(v(col));
    }
    m_run.insert(m_cur, QStringLiteral("SP"), columns, values);
    m_present->add(spId);

    const qint64 sf1Id = db::nextKey(m_cur, QStringLiteral("SF1"), QStringLiteral("SF1Id"));
    m_run.insert(m_cur, QStringLiteral("SF1"),
                 names({"SF1Id", "DocId", "NewId", "OldId", "LocId", "SManId", "GdnId", "SttsId", "DocPrefix",
                        "DocNo", "DocDate", "PartyId", "LinkId", "UserId"}),
                 {sf1Id, kChallan, m_t.newId, m_t.oldId, m_t.locId, 0, godown, m_t.sttsId.toInt(),
                  asText(v(QStringLiteral("DocPref"))), v(QStringLiteral("DocNo")),
                  v(QStringLiteral("DocDate")), act1, v(QStringLiteral("LinkId")), m_t.userId});

    for (int i = 0; i < c.lineCount; ++i) {
        const int srNo = i + 1;
        const qint64 prd = products.at(i);
        const qint64 unit = translate(m_run, kUnit, line(i, QStringLiteral("UnitId")));
        QStringList lc = names({"SPDetId", "SPId", "SrNo", "PrdId", "UnitId", "PackId"});
        QVariantList lv{
            db::nextKey(m_cur, QStringLiteral("SPDet"), QStringLiteral("SPDetId")), spId, srNo, prd, unit,
            translate(m_run, kPacking, line(i, QStringLiteral("PackId")))};
        for (const QString& col : kLineStored) {
            lc << col;
            lv << line(i, col);
        }
        for (const QString& col : kLineText) {
            lc << col;
            lv << asText(line(i, col));
        }
        m_run.insert(m_cur, QStringLiteral("SPDet"), lc, lv);
        m_run.insert(m_cur, QStringLiteral("SF2"),
                     names({"SF2Id", "SF1Id", "SrNo", "PrdId", "Qty", "UnitId", "Rate"}),
                     {db::nextKey(m_cur, QStringLiteral("SF2"), QStringLiteral("SF2Id")), sf1Id, srNo, prd,
                      line(i, QStringLiteral("Qty")), unit, line(i, QStringLiteral("Rate"))});
    }

    const QVariant date = v(QStringLiteral("DocDate"));
    m_run.insert(m_cur, QStringLiteral("MdlsDefM"),
                 names({"MdlDefMId", "MdlId", "MdlEntType", "MdlFrDate", "MdlToDate", "MdlFrTrnId",
                        "MdlToTrnId", "EngnId", "EngnDat", "EngnEntType", "EngnFrTrnId", "EngnToTrnId"}),
                 {db::nextKey(m_cur, QStringLiteral("MdlsDefM"), QStringLiteral("MdlDefMId")), kPostingModule,
                  QStringLiteral("1"), date, date, spId, spId, kStockEngine, m_t.engnDat, QStringLiteral("1"),
                  sf1Id, sf1Id});
    ++m_copied;
}

} // namespace

ChallanPlan PlanChallans(Run& run) {
    ChallanPlan plan;
    db::Recordset year = run.src.sysDb().query(
        QStringLiteral("SELECT OldFrDt, OldToDt, DbName FROM OldMst WHERE NewId = ? AND OldId = ?"),
        {run.src.newId(), run.src.oldId()});
    if (year.eof()) return plan;
    if (db::readDate(year, 0) != run.t.yearFrom || db::readDate(year, 1) != run.t.yearTo) {
        plan.kind = ChallanPlan::Mismatch;
        return plan;
    }
    // The name comes from the other company's files: only a plain file of the chosen folder is opened.
    const QString dbName = year.value(2).toString().trimmed();
    if (!Paths::isBareName(dbName))
        throw db::DbError(0,
                          QStringLiteral("The source year's file name \"%1\" is not a plain file name of the "
                                         "chosen folder; it is refused.")
                              .arg(dbName));
    const QString path = Paths::inFolder(run.src.folder(), dbName);
    if (!QFileInfo::exists(path))
        throw db::DbError(0,
                          QStringLiteral("The source year's file %1 is missing. Put it back in that folder, "
                                         "or import the masters alone (Transactions not ticked).")
                              .arg(path));
    OpenSourceFile(plan.year, path, run.src.key());
    db::requireSoundFile(plan.year, path);
    plan.kind = ChallanPlan::Copy;
    return plan;
}

void CopyChallans(Run& run, ChallanPlan& plan) {
    if (plan.kind == ChallanPlan::Mismatch) {
        run.log.line(QStringLiteral("Financial year of selected company and current company not matching."));
        run.log.line(QStringLiteral("No Transaction is merged."));
        run.counts << QStringLiteral("Financial year of selected company and current company not matching.")
                   << QStringLiteral("No Transaction is merged.");
        return;
    }
    qint64 copied = 0;
    if (plan.kind == ChallanPlan::Copy) {
        db::Connection& cur = *run.t.year;
        // The source year may be the current year's own file: a read of it
        // between the copy's writes would wait for the copy's own lock, so it
        // is then read in one pass, before the first write.
        const bool ownFile =
            QFileInfo(plan.year.path()).canonicalFilePath() == QFileInfo(cur.path()).canonicalFilePath();
        const QList<Pass> passes = planPasses(run, plan.year, ownFile ? 0 : run.passRows);
        BulkCache cache(cur);
        ChallanCopy copy(run, plan.year);
        for (const Pass& pass : passes)
            copy.copy(pass);
        copy.commit();
        copied = copy.copied();
        plan.year.close();
    }
    run.count(QStringLiteral("DC164 Merged : "), copied);
}

} // namespace utilities::detail
