// The copy of the source year's delivery challans with their stock rows.

#include "core/Paths.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/Values.h"
#include "utilities/ImportKit.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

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
QString noNumberLine(const SourceRows& heads, int h) {
    const QString prefix = asText(heads.value(h, QStringLiteral("DocPref"))).toString().trimmed();
    const QVariant number = heads.value(h, QStringLiteral("DocNo"));
    QDate date;
    try {
        date = db::readDate(heads.value(h, QStringLiteral("DocDate")), QStringLiteral("SP.DocDate"));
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

// A source challan with its number and lines, read before anything is written:
// its row of the heads and its lines' rows of the lines.
struct SourceChallan {
    int row = 0;
    qint64 docNo = 0;
    int firstLine = 0, lineCount = 0;
};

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
        throw db::DbError(0, QStringLiteral("The source year's file %1 is missing.").arg(path));
    db::openForReading(plan.year, path, run.src.key());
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
        const ImportTarget& t = run.t;
        db::Connection& cur = *t.year;
        // The masters are only read here: each account's group is read once.
        QHash<qint64, qint64> groups;
        auto groupOfAccount = [&](qint64 actId) {
            auto it = groups.constFind(actId);
            if (it == groups.cend()) it = groups.insert(actId, groupOf(*t.master, actId));
            return *it;
        };

        // Everything of the source is read before the first write: the source
        // year may be the current year's own file.
        const SourceRows heads = SourceRows::read(
            plan.year,
            QStringLiteral("SELECT * FROM SP WHERE NewId = ? AND OldId = ? AND DocId = ? ORDER BY SPId"),
            {run.src.newId(), run.src.oldId(), kChallan}, kHeaderRead);
        // The lines of those challans by challan, each challan's in the order of their keys.
        const SourceRows lines = SourceRows::read(
            plan.year,
            QStringLiteral(
                "SELECT * FROM SPDet WHERE SPId IN (SELECT SPId FROM SP WHERE NewId = ? AND OldId = "
                "? AND DocId = ?) ORDER BY SPId, SPDetId"),
            {run.src.newId(), run.src.oldId(), kChallan}, kLineRead);
        QHash<qint64, std::pair<int, int>> linesOf; // first row and count
        for (int i = 0; i < lines.size(); ++i) {
            auto& range = linesOf[lines.value(i, QStringLiteral("SPId")).toLongLong()];
            if (range.second == 0) range.first = i;
            ++range.second;
        }
        QList<SourceChallan> challans;
        for (int h = 0; h < heads.size(); ++h) {
            const qint64 docNo = challanNumber(heads.value(h, QStringLiteral("DocNo")));
            if (docNo == 0) {
                run.log.line(noNumberLine(heads, h));
                continue;
            }
            const std::pair<int, int> range =
                linesOf.value(heads.value(h, QStringLiteral("SPId")).toLongLong(), {0, 0});
            challans << SourceChallan{h, docNo, range.first, range.second};
        }

        BulkCache cache(cur);
        db::Transaction tr(cur);
        // Inside the transaction, so of several equal prefixes and numbers only the first is copied.
        PresentChallans present(cur, t);
        for (const SourceChallan& c : challans) {
            const int h = c.row;
            auto v = [&](const QString& column) { return heads.value(h, column); };
            if (present.contains(c.docNo, nameKey(v(QStringLiteral("DocPref"))))) continue;

            // No line is stored without its product: a challan with a product
            // that cannot be found here is left out whole.
            auto line = [&](int i, const QString& column) { return lines.value(c.firstLine + i, column); };
            QList<qint64> products;
            QString missing;
            for (int i = 0; i < c.lineCount && missing.isEmpty(); ++i) {
                const QVariant srcPrd = line(i, QStringLiteral("PrdId"));
                const qint64 prd = translate(run, kProduct, srcPrd);
                if (prd > 0) {
                    products << prd;
                    continue;
                }
                const QString name = sourceName(run, kProduct, srcPrd).trimmed();
                missing = name.isEmpty()
                              ? QStringLiteral("its product %1 is not in the source company")
                                    .arg(isBlank(srcPrd) ? QStringLiteral("(none)") : srcPrd.toString())
                              : QStringLiteral("the current company holds no product \"%1\"").arg(name);
            }
            if (!missing.isEmpty()) {
                run.log.line(QStringLiteral("Delivery challan %1%2 is not copied: %3.")
                                 .arg(asText(v(QStringLiteral("DocPref"))).toString().trimmed())
                                 .arg(c.docNo)
                                 .arg(missing));
                continue;
            }

            const qint64 act1 = translate(run, kAccount, v(QStringLiteral("Act1Id")));
            const qint64 act2 = translate(run, kAccount, v(QStringLiteral("Act2Id")));
            const qint64 godown = translate(run, kGodown, v(QStringLiteral("GdnId")));
            const qint64 spId = db::nextKey(cur, QStringLiteral("SP"), QStringLiteral("SPId"));
            QStringList columns = names({"SPId", "DocId", "NewId", "OldId", "LocId", "SttsId", "SManId",
                                         "GdnId", "File1Id", "Act1Id", "Grp1Id", "Act2Id", "Grp2Id", "CNTId",
                                         "CustId", "NatRmvId", "CatId", "UserId"});
            QVariantList values{spId,
                                v(QStringLiteral("DocId")),
                                t.newId,
                                t.oldId,
                                t.locId,
                                t.sttsId,
                                0,
                                godown,
                                0,
                                act1,
                                groupOfAccount(act1),
                                act2,
                                groupOfAccount(act2),
                                translate(run, kAccount, v(QStringLiteral("CNTId"))),
                                translate(run, kAccount, v(QStringLiteral("CustId"))),
                                translate(run, kNatRmv, v(QStringLiteral("NatRmvId"))),
                                translate(run, kCategory, v(QStringLiteral("CatId"))),
                                t.userId};
            for (const QString& col : kHeaderStored) {
                columns << col;
                values << v(col);
            }
            for (const QString& col : kHeaderText) {
                columns << col;
                values << asText(v(col));
            }
            run.insert(cur, QStringLiteral("SP"), columns, values);
            present.add(spId);

            const qint64 sf1Id = db::nextKey(cur, QStringLiteral("SF1"), QStringLiteral("SF1Id"));
            run.insert(cur, QStringLiteral("SF1"),
                       names({"SF1Id", "DocId", "NewId", "OldId", "LocId", "SManId", "GdnId", "SttsId",
                              "DocPrefix", "DocNo", "DocDate", "PartyId", "LinkId", "UserId"}),
                       {sf1Id, kChallan, t.newId, t.oldId, t.locId, 0, godown, t.sttsId.toInt(),
                        asText(v(QStringLiteral("DocPref"))), v(QStringLiteral("DocNo")),
                        v(QStringLiteral("DocDate")), act1, v(QStringLiteral("LinkId")), t.userId});

            for (int i = 0; i < c.lineCount; ++i) {
                const int srNo = i + 1;
                const qint64 prd = products.at(i);
                const qint64 unit = translate(run, kUnit, line(i, QStringLiteral("UnitId")));
                QStringList lc = names({"SPDetId", "SPId", "SrNo", "PrdId", "UnitId", "PackId"});
                QVariantList lv{db::nextKey(cur, QStringLiteral("SPDet"), QStringLiteral("SPDetId")),
                                spId,
                                srNo,
                                prd,
                                unit,
                                translate(run, kPacking, line(i, QStringLiteral("PackId")))};
                for (const QString& col : kLineStored) {
                    lc << col;
                    lv << line(i, col);
                }
                for (const QString& col : kLineText) {
                    lc << col;
                    lv << asText(line(i, col));
                }
                run.insert(cur, QStringLiteral("SPDet"), lc, lv);
                run.insert(cur, QStringLiteral("SF2"),
                           names({"SF2Id", "SF1Id", "SrNo", "PrdId", "Qty", "UnitId", "Rate"}),
                           {db::nextKey(cur, QStringLiteral("SF2"), QStringLiteral("SF2Id")), sf1Id, srNo,
                            prd, line(i, QStringLiteral("Qty")), unit, line(i, QStringLiteral("Rate"))});
            }

            const QVariant date = v(QStringLiteral("DocDate"));
            run.insert(
                cur, QStringLiteral("MdlsDefM"),
                names({"MdlDefMId", "MdlId", "MdlEntType", "MdlFrDate", "MdlToDate", "MdlFrTrnId",
                       "MdlToTrnId", "EngnId", "EngnDat", "EngnEntType", "EngnFrTrnId", "EngnToTrnId"}),
                {db::nextKey(cur, QStringLiteral("MdlsDefM"), QStringLiteral("MdlDefMId")), kPostingModule,
                 QStringLiteral("1"), date, date, spId, spId, kStockEngine, t.engnDat, QStringLiteral("1"),
                 sf1Id, sf1Id});
            ++copied;
        }
        tr.commit();
        plan.year.close();
    }
    run.count(QStringLiteral("DC164 Merged : "), copied);
}

} // namespace utilities::detail
