#include "sales/ChallanStore.h"

#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/mdlLinkQry.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

namespace sales {

namespace {

const QString kOurs = QStringLiteral("NewId = ? AND OldId = ? AND DocId = 164");

QVariantList ours(const ChallanContext& ctx) {
    return {ctx.newId, ctx.oldId};
}

QString text(const db::Recordset& rs, int i) {
    return rs.value(i).toString();
}

// The account's code and name; empty when the masters hold none.
void account(db::Connection& cnMaster, qint32 actId, QString& code, QString& name) {
    if (actId <= 0) return;
    db::Recordset a =
        cnMaster.query(QStringLiteral("SELECT ActUsrCode1, ActName FROM ActMst WHERE ActId = ?"), {actId});
    if (a.eof()) return;
    code = text(a, 0);
    name = text(a, 1);
}

// Link steps of the company that start from challans, with a BaseEdit in `rules`.
bool stepForbids(db::Connection& cnMaster, int newId, const QString& rules) {
    return cnMaster.exists(
        QStringLiteral("SELECT 1 FROM AgQDef WHERE NewId = ? AND DocType1 = '1' AND "
                       "DocId1 = 164 AND instr(?, trim(BaseEdit)) > 0 AND trim(BaseEdit) <> ''"),
        {newId, rules});
}

} // namespace

QString ProposePrefix(db::Connection& cnYear, const ChallanContext& ctx) {
    return cnYear
        .scalar(QStringLiteral("SELECT DocPref FROM SP WHERE ") + kOurs +
                    QStringLiteral(" ORDER BY DocDate DESC, SPId DESC LIMIT 1"),
                ours(ctx))
        .toString();
}

qint64 ProposeDocNo(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix) {
    const QVariant top = cnYear.scalar(QStringLiteral("SELECT max(DocNo) FROM SP WHERE ") + kOurs +
                                           QStringLiteral(" AND fold(trim(DocPref)) = ?"),
                                       ours(ctx) + QVariantList{db::fold(prefix.trimmed())});
    return (top.isNull() ? 0 : db::readId(top, QStringLiteral("SP.DocNo"))) + 1;
}

qint32 FindChallan(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix, qint64 docNo) {
    return cnYear
        .scalar(QStringLiteral("SELECT SPId FROM SP WHERE ") + kOurs +
                    QStringLiteral(" AND fold(trim(DocPref)) = ? AND DocNo = ? ORDER BY SPId LIMIT 1"),
                ours(ctx) + QVariantList{db::fold(prefix.trimmed()), docNo})
        .toInt();
}

QList<ChallanRef> BrowseList(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix) {
    QString sql = QStringLiteral("SELECT SPId, DocNo FROM SP WHERE ") + kOurs;
    QVariantList params = ours(ctx);
    if (!prefix.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND fold(trim(DocPref)) = ?");
        params << db::fold(prefix.trimmed());
    }
    sql += QStringLiteral(" ORDER BY SPId");
    QList<ChallanRef> refs;
    for (db::Recordset rs = cnYear.query(sql, params); !rs.eof(); rs.next())
        refs.append({rs.value(0).toInt(), rs.value(1).toLongLong()});
    return refs;
}

std::optional<StoredChallan> LoadChallan(db::Connection& cnYear, db::Connection& cnMaster,
                                         const ChallanContext& ctx, qint32 spId) {
    db::Recordset h = cnYear.query(
        QStringLiteral(
            "SELECT DocPref, DocNo, DocDate, Act1Id, CustId, IdMark1, IdMark2, BillNo, BillDate, "
            "PONo, PODate, LRNo, LRDate, VehNo, TPTName, DocRmk, SttsId FROM SP WHERE SPId = ? AND ") +
            kOurs,
        QVariantList{spId} + ours(ctx));
    if (h.eof()) return std::nullopt;
    StoredChallan s;
    ChallanHeader& hd = s.doc.header;
    hd.spId = spId;
    hd.docPref = text(h, 0);
    hd.docNo = db::readId(h, 1);
    hd.docDate = db::readDate(h, 2);
    hd.actId = qint32(db::readId(h, 3));
    hd.custId = qint32(db::readId(h, 4));
    hd.jobName = text(h, 5);
    hd.color = text(h, 6);
    hd.invNo = text(h, 7);
    hd.invDate = db::readDate(h, 8);
    hd.orderNo = text(h, 9);
    hd.orderDate = db::readDate(h, 10);
    hd.lrNo = text(h, 11);
    hd.lrDate = db::readDate(h, 12);
    hd.vehicleNo = text(h, 13);
    hd.transport = text(h, 14);
    hd.narration = text(h, 15);
    hd.sttsId = text(h, 16).trimmed();
    account(cnMaster, hd.actId, hd.partyCode, hd.partyName);
    account(cnMaster, hd.custId, hd.custCode, hd.custName);

    for (db::Recordset rs = cnYear.query(
             QStringLiteral(
                 "SELECT SrNo, PrdId, Qty, UnitId, Rate, PackId, ArtNo, PrdExt3, PrdExt4 FROM SPDet "
                 "WHERE SPId = ? ORDER BY SrNo, SPDetId"),
             {spId});
         !rs.eof(); rs.next()) {
        ChallanLine l;
        l.srNo = rs.value(0).toInt();
        l.prdId = qint32(db::readId(rs, 1));
        l.qty = db::readMoney(rs, 2);
        l.qtyText = ChFmt(l.qty);
        l.unitId = qint32(db::readId(rs, 3));
        l.rate = orders::R2(db::readMoney(rs, 4));
        l.orgRate = db::readMoney(rs, 4);
        l.amount = orders::MulDiv2(l.rate, l.qty, Currency(1));
        l.packId = qint32(db::readId(rs, 5));
        const Currency artNo = db::readMoney(rs, 6);
        l.noText = rs.value(6).isNull() ? QString() : ChPlain(artNo);
        l.remark = text(rs, 7);
        l.srcSrNo = text(rs, 8);
        db::Recordset p =
            cnMaster.query(QStringLiteral("SELECT PrdCode, PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId});
        if (!p.eof()) {
            l.prdCode = text(p, 0);
            l.prdName = text(p, 1);
        }
        if (l.unitId > 0)
            l.unitName =
                cnMaster.scalar(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {l.unitId})
                    .toString();
        if (l.packId > 0)
            l.packType =
                cnMaster.scalar(QStringLiteral("SELECT PackType FROM PackMst WHERE TypeId = ?"), {l.packId})
                    .toString();
        s.doc.lines.append(l);
    }
    // A header without lines cannot be shown.
    if (s.doc.lines.isEmpty()) return std::nullopt;

    db::Recordset m =
        cnYear.query(QStringLiteral("SELECT MdlDefMId, EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 "
                                    "AND EngnId = 2 AND MdlFrTrnId = ? ORDER BY MdlDefMId LIMIT 1"),
                     {spId});
    if (!m.eof()) {
        s.mdlDefMId = qint32(db::readId(m, 0));
        s.sf1Id = qint32(db::readId(m, 1));
    }
    s.lnkTrn1Id =
        cnYear
            .scalar(QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE DocType = '1' AND TrnId = ? "
                                   "ORDER BY LnkTrn1Id LIMIT 1"),
                    {spId})
            .toInt();
    return s;
}

// ------------------------------------------------------------- use

ChallanUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx, qint32 spId) {
    ChallanUse u;
    u.billed = cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE DocId = 165 AND DCGRN = ?"), {spId});
    u.drawn =
        cnYear.exists(QStringLiteral("SELECT 1 FROM LnkTrn2 WHERE DocType = '1' AND TrnId = ?"), {spId});
    if (u.drawn) {
        u.forbidEdit = stepForbids(cnMaster, ctx.newId, QStringLiteral("24"));
        u.forbidDelete = stepForbids(cnMaster, ctx.newId, QStringLiteral("14"));
    }
    return u;
}

ChallanResult CheckEdit(const QString& sttsId, const ChallanUse& use) {
    ChallanResult r;
    r.title = kChallanRuleTitle;
    r.icon = ui::mb::Information;
    if (sttsId.trimmed() == QLatin1String("2")) {
        r.message = QStringLiteral("This document has  adjusted against some other document. Hence can't "
                                   "Edit.\nInstead Delete & Add New document.");
        return r;
    }
    if (use.forbidEdit) {
        r.message = QStringLiteral("In Link defination it is defined that it can not be Edited.");
        return r;
    }
    return {true, {}, {}, 0};
}

ChallanResult CheckDelete(const ChallanUse& use) {
    ChallanResult r;
    r.title = kChallanRuleTitle;
    r.icon = ui::mb::Critical;
    if (use.billed) {
        r.message = QStringLiteral("Can't Delete. Sales invoice is prepared from this DC.");
        return r;
    }
    if (use.forbidDelete) {
        r.message = QStringLiteral("In Link defination it is defined that it can not be Deleted.");
        return r;
    }
    return {true, {}, {}, 0};
}

ChallanResult DeleteChallan(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx,
                            qint32 spId) {
    ChallanResult r;
    try {
        db::Transaction t(cnYear);
        const std::optional<StoredChallan> s = LoadChallan(cnYear, cnMaster, ctx, spId);
        if (!s) {
            r.message = QStringLiteral("Can't delete. Somebody else has deleted this record.");
            r.icon = ui::mb::Exclamation;
            return r;
        }
        // Read again inside the transaction: a bill or a later document may
        // have taken the challan since it was shown.
        const ChallanResult refused = CheckDelete(ReadUse(cnYear, cnMaster, ctx, spId));
        if (!refused.ok) return refused;

        cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {spId});
        cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = ?"), {spId});
        if (s->sf1Id > 0) {
            cnYear.execute(QStringLiteral("DELETE FROM SF2 WHERE SF1Id = ?"), {s->sf1Id});
            cnYear.execute(QStringLiteral("DELETE FROM SF1 WHERE SF1Id = ?"), {s->sf1Id});
        }
        if (s->mdlDefMId > 0)
            cnYear.execute(QStringLiteral("DELETE FROM MdlsDefM WHERE MdlDefMId = ?"), {s->mdlDefMId});
        LnkMdl::LinkDoc ld;
        ld.docType = QStringLiteral("1");
        ld.trnId = spId;
        ld.docId = kChallan;
        ld.newId = ctx.newId;
        ld.oldId = ctx.oldId;
        LnkMdl::DeleteLinks(cnYear, ld);
        t.commit();
    } catch (const db::DbError& e) {
        r.message =
            QStringLiteral("Can't Delete. Some problem occured while deleting.\n%1").arg(e.description());
        r.title = QStringLiteral("Delete Error");
        r.icon = ui::mb::Critical;
        return r;
    }
    r.ok = true;
    return r;
}

LinkSourceHeader ReadLinkSource(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id) {
    LinkSourceHeader out;
    db::Recordset o = cnYear.query(
        QStringLiteral(
            "SELECT DocType, TrnId, DocId, DocPref, DocNo, DocDate FROM LnkNew1 WHERE LnkNew1Id = ?"),
        {lnkNew1Id});
    if (o.eof()) return out;
    const QString family = text(o, 0).trimmed();
    const qint64 trnId = db::readId(o, 1);
    const qint64 docId = db::readId(o, 2);
    const QString number = text(o, 3) + QString::number(db::readId(o, 4));
    const QDate date = db::readDate(o, 5);

    if (family == QLatin1String("2")) {
        if (docId != 1) return out;
        out.orderNo = number;
        out.orderDate = date;
        db::Recordset so = cnYear.query(
            QStringLiteral("SELECT CNTId, IdMark1, IdMark2 FROM SPOrd WHERE SPOrdId = ?"), {trnId});
        if (!so.eof()) {
            out.custId = qint32(db::readId(so, 0));
            out.jobName = text(so, 1);
            out.color = text(so, 2);
        }
        return out;
    }
    if (family != QLatin1String("1")) return out;

    const QString word =
        cnDatSet.scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = ? LIMIT 1"), {docId})
            .toString()
            .trimmed()
            .toUpper();
    const bool sale = word == QLatin1String("SALE");
    const bool challan = word == QLatin1String("DLCH");
    const bool other = QStringList{QStringLiteral("MRNS"), QStringLiteral("PURC"), QStringLiteral("SLRT"),
                                   QStringLiteral("PRRT")}
                           .contains(word);
    if (!sale && !challan && !other) return out;
    if (sale) {
        out.invNo = number;
        out.invDate = date;
    }
    if (challan) out.dcNo = number;
    db::Recordset sp =
        cnYear.query(QStringLiteral("SELECT DCNo, BillNo, BillDate, PONo, PODate, LRNo, LRDate, "
                                    "VehNo, TPTName, CustId, IdMark1, IdMark2 FROM SP WHERE SPId = ?"),
                     {trnId});
    if (sp.eof()) return out;
    if (!challan) out.dcNo = text(sp, 0);
    if (!sale) {
        out.invNo = text(sp, 1);
        out.invDate = db::readDate(sp, 2);
    }
    out.orderNo = text(sp, 3);
    out.orderDate = db::readDate(sp, 4);
    out.lrNo = text(sp, 5);
    out.lrDate = db::readDate(sp, 6);
    out.vehicleNo = text(sp, 7);
    out.transport = text(sp, 8);
    if (!other) out.custId = qint32(db::readId(sp, 9));
    out.jobName = text(sp, 10);
    out.color = text(sp, 11);
    return out;
}

// ------------------------------------------------------------- save

namespace {

constexpr int kPostingModule = 19;
constexpr int kStockEngine = 2;

struct Refused {
    ChallanResult result;
};

QString placeholders(qsizetype n) {
    QStringList q;
    for (qsizetype i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

// Adds the row under a new key, or updates the row `id` in place when it exists; the key.
qint32 upsert(db::Connection& cn, const QString& table, const QString& key, qint32 id,
              const QStringList& columns, const QVariantList& values) {
    if (id > 0 && cn.exists(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {id})) {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        cn.execute(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key),
            values + QVariantList{id});
        return id;
    }
    const qint32 newId = qint32(db::nextKey(cn, table, key));
    cn.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, %4)")
                   .arg(table, key, columns.join(QStringLiteral(", ")), placeholders(columns.size())),
               QVariantList{newId} + values);
    return newId;
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

double dbl(const Currency& c) {
    return c.toDouble();
}

} // namespace

ChallanSaveResult SaveChallan(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                              const ChallanContext& ctx, const ChallanSaveRequest& req) {
    ChallanSaveResult r;
    const ChallanHeader& h = req.doc.header;
    const bool linked = h.sttsId.trimmed() == QLatin1String("2");
    try {
        const qint32 grp1Id =
            cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {h.actId}).toInt();
        const int steps = LnkMdl::LinkSteps(cnFormDef, ctx.newId, kChallan, QStringLiteral("1"));
        const QString today = mdlDate::today().toString(Qt::ISODate);
        Currency net;
        for (const ChallanLine& l : req.doc.lines)
            net += l.amount;

        db::Transaction tx(cnYear);
        qint32 spId = h.spId;
        QString pref = h.docPref;
        qint64 no = h.docNo;
        qint32 sf1Id = 0, mdlDefMId = 0;
        if (req.isNew) {
            // The number is taken again here: another user may have saved it meanwhile.
            if (FindChallan(cnYear, ctx, pref, no) > 0) {
                no = ProposeDocNo(cnYear, ctx, pref);
                r.renumbered = true;
            }
            spId = qint32(db::nextKey(cnYear, QStringLiteral("SP"), QStringLiteral("SPId")));
            cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo) VALUES (?, ?, ?)"),
                           {spId, pref, no});
        } else {
            db::Recordset old =
                cnYear.query(QStringLiteral("SELECT DocPref, DocNo FROM SP WHERE SPId = ? AND ") + kOurs,
                             QVariantList{spId} + ours(ctx));
            if (old.eof())
                throw Refused{{false, QStringLiteral("Can't save. Somebody else has deleted this record."),
                               QString(), ui::mb::Exclamation}};
            pref = text(old, 0);
            no = db::readId(old, 1);
            db::Recordset m =
                cnYear.query(QStringLiteral("SELECT MdlDefMId, EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 "
                                            "AND EngnId = 2 AND MdlFrTrnId = ? ORDER BY MdlDefMId LIMIT 1"),
                             {spId});
            if (!m.eof()) {
                mdlDefMId = qint32(db::readId(m, 0));
                sf1Id = qint32(db::readId(m, 1));
            }
        }

        cnYear.execute(
            QStringLiteral(
                "UPDATE SP SET NewId = ?, OldId = ?, LocId = ?, SManId = 0, GdnId = 0, CNTId = 0, "
                "NatRmvId = 0, CatId = 0, LinkId = 0, DCGRN = 0, File1Id = 0, IdMark1 = ?, IdMark2 = ?, "
                "DocId = 164, DocDate = ?, Grp1Id = ?, Act1Id = ?, Grp2Id = 6, Act2Id = 2, CustId = ?, "
                "DueDays = '', DCNo = '', DispThrough = '', DispDocNo = '', Destination = '', "
                "TermsDelevary = '', FreightType = '', DCDate = ?, DispDocDate = ?, IssDate = ?, "
                "RemvDate = ?, IssTime = '00:00', RemvTime = '00:00', PONo = ?, PODate = ?, BillNo = ?, "
                "BillDate = ?, LRNo = ?, LRDate = ?, VehNo = ?, TPTName = ?, DocRmk = ?, DiscRate = 0, "
                "DiscVal = 0, STaxType = 0, STaxRate = 0, STaxVal = 0, SurRate = 0, SurVal = 0, "
                "TOTRate = 0, TOTVal = 0, AddOthRate = 0, AddOthVal = 0, LessOthRate = 0, "
                "LessOthVal = 0, RoundUp = 0, AmtRct = 0, PackChrgRate = 0, PackChrgVal = 0, "
                "ExcRate = 0, ExcVal = 0, TransIns = 0, FreightVal = 0, SttsId = ?, UpStk = '1', "
                "UserId = ? WHERE SPId = ?"),
            {ctx.newId,
             ctx.oldId,
             ctx.locId,
             h.jobName,
             h.color,
             h.docDate,
             grp1Id,
             h.actId,
             h.custId,
             today,
             today,
             today,
             today,
             h.orderNo,
             h.orderDate,
             h.invNo,
             h.invDate,
             h.lrNo,
             h.lrDate,
             h.vehicleNo,
             h.transport,
             h.narration,
             linked ? QStringLiteral("2") : QStringLiteral("1"),
             ctx.userId,
             spId});

        const QStringList sf1Columns = names({"NewId", "OldId", "LocId", "SManId", "GdnId", "LinkId", "DocId",
                                              "DocDate", "PartyId", "SttsId", "UserId"});
        const QVariantList sf1Values{ctx.newId, ctx.oldId, ctx.locId, 0,          0,         0,
                                     kChallan,  h.docDate, h.actId,   ctx.sttsId, ctx.userId};
        const bool sf1Exists =
            sf1Id > 0 && cnYear.exists(QStringLiteral("SELECT 1 FROM SF1 WHERE SF1Id = ?"), {sf1Id});
        // The stock header keeps the prefix and number it was created with.
        sf1Id =
            sf1Exists
                ? upsert(cnYear, QStringLiteral("SF1"), QStringLiteral("SF1Id"), sf1Id, sf1Columns, sf1Values)
                : upsert(cnYear, QStringLiteral("SF1"), QStringLiteral("SF1Id"), 0,
                         sf1Columns + names({"DocPrefix", "DocNo"}), sf1Values + QVariantList{pref, no});

        if (!req.isNew) {
            cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {spId});
            cnYear.execute(QStringLiteral("DELETE FROM SF2 WHERE SF1Id = ?"), {sf1Id});
        }
        QList<LnkMdl::LinkLine> linkLines;
        for (int i = 0; i < req.doc.lines.size(); ++i) {
            const ChallanLine& l = req.doc.lines[i];
            const int srNo = i + 1;
            QString ext4 = l.srcSrNo;
            if (req.isNew && steps > 1) {
                QString srcFamily;
                qint32 srcTrnId = 0;
                if (l.srcLnkNew1Id > 0) {
                    db::Recordset o =
                        cnYear.query(QStringLiteral("SELECT TrnId, DocType FROM LnkNew1 WHERE LnkNew1Id = ?"),
                                     {l.srcLnkNew1Id});
                    if (!o.eof()) {
                        srcTrnId = qint32(db::readId(o, 0));
                        srcFamily = text(o, 1);
                    }
                }
                ext4 = QString::number(
                    srcTrnId > 0 ? mdlLinkQry::GetLinkSrNo(cnYear, steps, l.prdId, srcTrnId, srcFamily) : 0);
            }
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, "
                    "Disc1Val, Disc2Rate, Disc2Val, ExRate, ExPUnit, Qty1, Qty2, Qty3, Qty4, RgEntNo, "
                    "RgPgNo, PrdExt5, PrdExt3, PrdExt4, PackId, ArtNo) VALUES (?, ?, ?, ?, ?, ?, ?, "
                    "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', '', ?, ?, ?, ?)"),
                {db::nextKey(cnYear, QStringLiteral("SPDet"), QStringLiteral("SPDetId")), spId, srNo, l.prdId,
                 dbl(l.qty), l.unitId, dbl(l.rate), l.remark, ext4, l.packId, dbl(orders::Num(l.noText))});
            cnYear.execute(QStringLiteral("INSERT INTO SF2 (SF2Id, SF1Id, SrNo, PrdId, Qty, UnitId, Rate) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {db::nextKey(cnYear, QStringLiteral("SF2"), QStringLiteral("SF2Id")), sf1Id, srNo,
                            l.prdId, dbl(l.qty), l.unitId, dbl(l.rate)});
            LnkMdl::LinkLine ll;
            ll.srNo = srNo;
            ll.prdId = l.prdId;
            ll.qty = dbl(l.qty);
            ll.rate = l.rate;
            ll.ext = l.remark;
            if (linked) {
                ll.lnkNew1Id = l.srcLnkNew1Id;
                ll.lnkNew2Id = l.srcLnkNew2Id;
            }
            linkLines.append(ll);
        }

        if (linked && req.agQDefId <= 0)
            throw LnkMdl::LinkRefused(QStringLiteral("No link step was chosen."));
        LnkMdl::LinkDoc ld;
        ld.docType = QStringLiteral("1");
        ld.trnId = spId;
        ld.docId = kChallan;
        ld.newId = ctx.newId;
        ld.oldId = ctx.oldId;
        ld.locId = ctx.locId;
        ld.userId = ctx.userId;
        ld.docPref = pref;
        ld.docNo = no;
        ld.docDate = h.docDate;
        ld.grpId = grp1Id;
        ld.actId = h.actId;
        ld.docAmt = orders::R2(net);
        ld.sf1Id = sf1Id;
        LnkMdl::SaveOptions opt;
        opt.useStep = linked ? req.agQDefId : 0;
        LnkMdl::SaveLinks(cnYear, cnMaster, ld, linkLines, opt);

        upsert(cnYear, QStringLiteral("MdlsDefM"), QStringLiteral("MdlDefMId"), mdlDefMId,
               names({"MdlId", "MdlEntType", "EngnEntType", "MdlFrDate", "MdlToDate", "MdlFrTrnId",
                      "MdlToTrnId", "EngnId", "EngnDat", "EngnFrTrnId", "EngnToTrnId"}),
               {kPostingModule, QStringLiteral("1"), QStringLiteral("1"), h.docDate, h.docDate, spId, spId,
                kStockEngine, ctx.engnDat, sf1Id, sf1Id});
        tx.commit();
        r.ok = true;
        r.spId = spId;
        r.docPref = pref;
        r.docNo = no;
    } catch (const Refused& refused) {
        static_cast<ChallanResult&>(r) = refused.result;
        r.renumbered = false;
    } catch (const LnkMdl::LinkRefused&) {
        r = ChallanSaveResult{};
        r.message = LnkMdl::saveErrorText();
        r.title = QStringLiteral("Save Error");
        r.icon = ui::mb::Information;
    } catch (const db::DbError& e) {
        r = ChallanSaveResult{};
        r.message = QStringLiteral("Can't Save. Some problem occured while saving.\n%1").arg(e.description());
        r.title = QStringLiteral("Save Error");
        r.icon = ui::mb::Critical;
    }
    return r;
}

ChallanSettings ReadSettings(db::Connection& cnMaster, int newId) {
    ChallanSettings s;
    db::Recordset v =
        cnMaster.query(QStringLiteral("SELECT DocValid, DocNote FROM DocValid WHERE DocType = '1' "
                                      "AND DocId = 164 AND NewId = ? LIMIT 1"),
                       {newId});
    if (v.eof()) return s;
    s.strict = text(v, 0).startsWith(QLatin1Char('1'));
    s.note = text(v, 1);
    return s;
}

std::optional<orders::NamedId> DbChallanLookups::packByName(const QString& text) {
    const QVariant id = m_cn.scalar(
        QStringLiteral("SELECT TypeId FROM PackMst WHERE fold(trim(PackType)) = ? ORDER BY TypeId LIMIT 1"),
        {db::fold(text)});
    if (id.isNull()) return std::nullopt;
    return orders::NamedId{id.toInt(), text};
}

} // namespace sales
