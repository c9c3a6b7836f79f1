#include "requisitions/RequisitionStore.h"

#include "docservices/DocEntry.h"
#include "docservices/LnkMdl.h"
#include "orders/ChargeChain.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <QHash>

namespace requisitions::br {

using namespace orders;

namespace {

const QString kSamePrefix = QStringLiteral("upper(trim(ifnull(DocPref, ''))) = upper(trim(?))");
const char* const kBoxCols[ChargeBoxCount] = {"PackChrgRate", "PackChrgVal", "DiscRate",    "DiscVal",
                                              "ETRate",       "ETVal",       "LessOthRate", "LessOthVal",
                                              "STaxRate",     "STaxVal",     "OctrRate",    "OctrVal",
                                              "AddOthRate",   "AddOthVal",   "AORate2",     "AOVal2"};

qint64 nextKey(db::Connection& cn, const char* table, const char* key) {
    return db::nextKey(cn, QString::fromLatin1(table), QString::fromLatin1(key));
}

Currency cur(const QVariant& v) {
    return db::readMoney(v, QStringLiteral("requisition"));
}

QDate day(const QVariant& v) {
    return db::readDate(v, QStringLiteral("requisition"));
}

QString failureText(const QString& what, const std::exception& e) {
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return what + QLatin1Char('\n') + QStringLiteral("%1 %2").arg(d->number()).arg(d->description());
    return what + QLatin1Char('\n') + QString::fromUtf8(e.what());
}

qint64 maxDocNo(db::Connection& cn, const OrderContext& ctx, const QString& prefix) {
    return cn
        .scalar(QStringLiteral("SELECT max(DocNo) FROM SPOrd WHERE NewId = ? AND OldId = ? AND DocId = 5 "
                               "AND %1")
                    .arg(kSamePrefix),
                {ctx.newId, ctx.oldId, prefix})
        .toLongLong();
}

LnkMdl::LinkDoc linkDoc(const OrderContext& ctx, qint32 id) {
    LnkMdl::LinkDoc ld;
    ld.docType = kOrderFamily;
    ld.trnId = id;
    ld.docId = kRequisition;
    ld.newId = ctx.newId;
    ld.oldId = ctx.oldId;
    ld.locId = ctx.locId;
    ld.userId = ctx.userId;
    return ld;
}

} // namespace

// ------------------------------------------------------------- numbering

qint64 ProposeReqNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix) {
    return maxDocNo(cnYear, ctx, prefix) + 1;
}

QString LatestReqPrefix(db::Connection& cnYear, const OrderContext& ctx) {
    return cnYear
        .scalar(QStringLiteral("SELECT DocPref FROM SPOrd WHERE NewId = ? AND OldId = ? AND DocId = 5 "
                               "ORDER BY DocDate DESC, SPOrdId DESC LIMIT 1"),
                {ctx.newId, ctx.oldId})
        .toString();
}

qint32 FindRequisition(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo) {
    return cnYear
        .scalar(QStringLiteral("SELECT o.SPOrdId FROM SPOrd o WHERE o.NewId = ? AND o.OldId = ? "
                               "AND o.DocId = 5 AND %1 AND o.DocNo = ? "
                               "AND EXISTS (SELECT 1 FROM SPOrdDet d WHERE d.SPOrdId = o.SPOrdId) "
                               "ORDER BY o.SPOrdId LIMIT 1")
                    .arg(kSamePrefix),
                {ctx.newId, ctx.oldId, prefix, docNo})
        .toInt();
}

std::optional<StoredNumber> ReadReqNumber(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT DocPref, DocNo, DocId FROM SPOrd WHERE SPOrdId = ? "
                                    "AND NewId = ? AND OldId = ? AND DocId = 5"),
                     {spOrdId, ctx.newId, ctx.oldId});
    if (rs.eof()) return std::nullopt;
    return StoredNumber{rs.value(0).toString(), rs.value(1).toLongLong(), rs.value(2).toInt()};
}

QList<BrowseRow> ReqBrowseList(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix) {
    QString sql =
        QStringLiteral("SELECT o.SPOrdId, o.DocNo FROM SPOrd o WHERE o.NewId = ? AND o.OldId = ? "
                       "AND o.DocId = 5 AND EXISTS (SELECT 1 FROM SPOrdDet d WHERE d.SPOrdId = o.SPOrdId)");
    QVariantList params{ctx.newId, ctx.oldId};
    if (!prefix.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + kSamePrefix;
        params << prefix;
    }
    sql += QStringLiteral(" ORDER BY o.SPOrdId");
    QList<BrowseRow> out;
    for (db::Recordset rs = cnYear.query(sql, params); !rs.eof(); rs.next())
        out.append({rs.value(0).toInt(), rs.value(1).toLongLong()});
    return out;
}

QList<ExtraRow> ReqExtraDefinitions(db::Connection& cnMaster, int newId) {
    QList<ExtraRow> out;
    for (db::Recordset rs =
             cnMaster.query(QStringLiteral("SELECT SPFldId, SpFldName, SpFldValid FROM SpFldMst "
                                           "WHERE SpFldNewId = ? AND SpFldDocId = 5 "
                                           "AND trim(ifnull(SpFldDocType, '')) = '2' "
                                           "ORDER BY SPFldId"),
                            {newId});
         !rs.eof(); rs.next()) {
        ExtraRow e;
        e.fldId = rs.value(0).toInt();
        e.name = rs.value(1).toString();
        e.valid = rs.value(2).toString();
        out.append(e);
    }
    return out;
}

// ------------------------------------------------------------- display

std::optional<OrderDoc> LoadRequisition(db::Connection& cnYear, db::Connection& cnMaster,
                                        const OrderContext& ctx, qint32 spOrdId) {
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT SPOrdId, DocId, DocPref, DocNo, DocDate, EffDate, ActId, IdMark1, IdMark2, "
                       "STaxType, PackChrgRate, PackChrgVal, DiscRate, DiscVal, ExcRate, ExcVal, ETRate, "
                       "ETVal, STaxRate, STaxVal, AddOthRate, AddOthVal, LessOthRate, LessOthVal, OctrRate, "
                       "OctrVal, AORate2, AOVal2, RoundUp, DocRmk, SttsId FROM SPOrd "
                       "WHERE SPOrdId = ? AND NewId = ? AND OldId = ? AND DocId = 5"),
        {spOrdId, ctx.newId, ctx.oldId});
    if (h.eof()) return std::nullopt;

    OrderDoc doc;
    OrderHeader& hd = doc.header;
    hd.spOrdId = h["SPOrdId"].toInt();
    hd.docId = kRequisition;
    hd.docPref = h["DocPref"].toString();
    hd.docNo = h["DocNo"].toLongLong();
    hd.docDate = day(h["DocDate"]);
    hd.effDate = day(h["EffDate"]);
    hd.actId = h["ActId"].toInt();
    hd.jobWork = h["IdMark1"].toString();
    hd.color = h["IdMark2"].toString();
    const int tax = h["STaxType"].toInt();
    hd.staxType = (tax >= 1 && tax <= 4) ? DocTax(tax) : DocTax::None;
    hd.remarks = h["DocRmk"].toString();
    hd.sttsId = h["SttsId"].toString().trimmed();

    Footer& f = doc.footer;
    for (int b = 0; b < ChargeBoxCount; ++b)
        f.box[b] = R2(cur(h[kBoxCols[b]]));
    f.dutyRate = R2(cur(h["ExcRate"]));
    f.dutyVal = R2(cur(h["ExcVal"]));
    f.round = R2(cur(h["RoundUp"]));
    h = db::Recordset();

    db::Recordset party =
        cnMaster.query(QStringLiteral("SELECT ActUsrCode1, ActName FROM ActMst WHERE ActId = ?"), {hd.actId});
    if (!party.eof()) {
        hd.actCode = party.value(0).toString();
        hd.actName = party.value(1).toString();
    }
    party = db::Recordset();

    db::Recordset d =
        cnYear.query(QStringLiteral("SELECT SrNo, PrdId, Qty, UnitId, Rate, Disc1Rate, Disc1Val, "
                                    "EDRate, EDVal, STax1Rate, STax1Val, PrdExt3, DRemark "
                                    "FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo, SPOrdDetId"),
                     {spOrdId});
    for (; !d.eof(); d.next()) {
        OrderLine l;
        l.srNo = d["SrNo"].toInt();
        l.prdId = d["PrdId"].toInt();
        l.unitId = d["UnitId"].toInt();
        const Currency rate = cur(d["Rate"]);
        l.rate = R2(rate);
        l.qty = cur(d["Qty"]);
        l.discRate = R2(cur(d["Disc1Rate"]));
        l.discVal = R2(cur(d["Disc1Val"]));
        l.edRate = R2(cur(d["EDRate"]));
        l.edVal = R2(cur(d["EDVal"]));
        l.staxRate = R2(cur(d["STax1Rate"]));
        l.staxVal = R2(cur(d["STax1Val"]));
        const QString ext = d["PrdExt3"].toString();
        l.taxType = ext.startsWith(QLatin1Char('2'))   ? QStringLiteral("LST")
                    : ext.startsWith(QLatin1Char('3')) ? QStringLiteral("CST")
                                                       : QString();
        l.amount = MulDiv2(rate, l.qty, Currency(1));
        l.subTotal = R2(l.amount - l.discVal);
        l.total = R2(l.amount - l.discVal + l.staxVal);
        l.remark = d["DRemark"].toString();
        doc.lines.append(l);
    }
    d = db::Recordset();
    if (doc.lines.isEmpty()) return std::nullopt;

    for (OrderLine& l : doc.lines) {
        db::Recordset p =
            cnMaster.query(QStringLiteral("SELECT PrdCode, PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId});
        if (!p.eof()) {
            l.prdCode = p.value(0).toString();
            l.prdName = p.value(1).toString();
        }
        l.unitName =
            cnMaster.scalar(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {l.unitId})
                .toString();
    }

    for (db::Recordset t =
             cnYear.query(QStringLiteral("SELECT TermId, TermVal FROM SPOrdTerm WHERE SPOrdId = ? "
                                         "ORDER BY SPOrdTermId"),
                          {spOrdId});
         !t.eof(); t.next()) {
        TermRow row;
        row.termId = t.value(0).toInt();
        row.value = t.value(1).toString();
        doc.terms.append(row);
    }
    for (TermRow& row : doc.terms)
        row.termName =
            cnMaster.scalar(QStringLiteral("SELECT TermName FROM TermMst WHERE TermId = ?"), {row.termId})
                .toString();

    QHash<qint32, QString> values;
    for (db::Recordset x =
             cnYear.query(QStringLiteral("SELECT SPFldId, SpFldVal FROM SpFldDet WHERE SPId = ? "
                                         "AND trim(ifnull(SpFldDocType, '')) = '2' "
                                         "ORDER BY SpFldDetId"),
                          {spOrdId});
         !x.eof(); x.next())
        values.insert(x.value(0).toInt(), x.value(1).toString());
    doc.extras = ReqExtraDefinitions(cnMaster, ctx.newId);
    for (ExtraRow& e : doc.extras)
        e.value = values.value(e.fldId);

    hd.lnkTrn1Id = LnkMdl::LinkUseId(cnYear, kOrderFamily, spOrdId, ctx.newId, ctx.oldId);
    RebuildStoredFooter(doc.lines, f);
    return doc;
}

// ------------------------------------------------------------- rules

OrderUse ReadReqUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                    qint32 spOrdId) {
    OrderUse u;
    u.used = LnkMdl::IsUsed(cnYear, kOrderFamily, spOrdId);
    u.scheduled = cnYear.exists(QStringLiteral("SELECT 1 FROM SPOrdSch WHERE SPOrdId = ?"), {spOrdId});
    if (u.used) {
        u.forbidEdit = LnkMdl::StepsForbidEdit(cnMaster, ctx.newId, kOrderFamily, kRequisition);
        u.forbidDelete = LnkMdl::StepsForbidDelete(cnMaster, ctx.newId, kOrderFamily, kRequisition);
    }
    return u;
}

// ------------------------------------------------------------- save

SaveResult SaveRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                           const SaveRequest& req, const QDate& today) {
    SaveResult r;
    const OrderHeader& h = req.doc.header;
    const Footer& f = req.doc.footer;
    const bool takesLinks = req.isNew && h.sttsId.trimmed() == kFromLinks;
    try {
        db::Transaction tx(cnYear);
        qint32 id = 0;
        QString pref;
        qint64 no = 0;
        if (req.isNew) {
            id = qint32(nextKey(cnYear, "SPOrd", "SPOrdId"));
            pref = h.docPref;
            no = h.docNo;
            r.typedNo = no;
            if (cnYear.exists(
                    QStringLiteral("SELECT 1 FROM SPOrd WHERE NewId = ? AND OldId = ? AND DocId = 5 "
                                   "AND %1 AND DocNo = ?")
                        .arg(kSamePrefix),
                    {ctx.newId, ctx.oldId, pref, no})) {
                no = maxDocNo(cnYear, ctx, pref) + 1;
                r.renumbered = true;
            }
        } else {
            const std::optional<StoredNumber> stored = ReadReqNumber(cnYear, ctx, h.spOrdId);
            if (!stored) {
                r.message = QStringLiteral("Can't save. Somebody else has deleted this record.");
                r.icon = ui::mb::Exclamation;
                return r;
            }
            // A requisition a later document drew on may be edited only when no step forbids it.
            if (ReadReqUse(cnYear, cnMaster, ctx, h.spOrdId).forbidEdit) {
                r.message = QStringLiteral("In Link defination it is defined that it can not be Edited.");
                r.title = QStringLiteral("Validation Message");
                r.icon = ui::mb::Information;
                return r;
            }
            id = h.spOrdId;
            pref = stored->docPref;
            no = stored->docNo;
        }
        if (takesLinks && req.agQDefId <= 0)
            throw LnkMdl::LinkRefused(QStringLiteral("No link step was chosen."));

        const qint32 grpId =
            cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {h.actId}).toInt();

        QStringList cols{QStringLiteral("NewId"),   QStringLiteral("OldId"),   QStringLiteral("LocId"),
                         QStringLiteral("SManId"),  QStringLiteral("DocId"),   QStringLiteral("DocDate"),
                         QStringLiteral("GrpId"),   QStringLiteral("ActId"),   QStringLiteral("CNTId"),
                         QStringLiteral("IdMark1"), QStringLiteral("IdMark2"), QStringLiteral("OrdType"),
                         QStringLiteral("EffDate"), QStringLiteral("STaxType")};
        QVariantList vals{ctx.newId, ctx.oldId, ctx.locId, 0,       kRequisition, h.docDate, grpId,
                          h.actId,   0,         h.jobWork, h.color, QString(),    today};
        vals << (h.staxType == DocTax::None ? QVariant() : QVariant(int(h.staxType)));
        for (int b = 0; b < ChargeBoxCount; ++b) {
            cols << QString::fromLatin1(kBoxCols[b]);
            vals << f.box[b].toDouble();
        }
        cols << QStringLiteral("ExcRate") << QStringLiteral("ExcVal") << QStringLiteral("TransIns")
             << QStringLiteral("LORate2") << QStringLiteral("LOVal2") << QStringLiteral("Ext1")
             << QStringLiteral("Ext2") << QStringLiteral("Ext3") << QStringLiteral("RoundUp")
             << QStringLiteral("LinkId") << QStringLiteral("DocAmt") << QStringLiteral("DocRmk")
             << QStringLiteral("SttsId") << QStringLiteral("UserId") << QStringLiteral("OrdIsOpen");
        vals << f.dutyRate.toDouble() << f.dutyVal.toDouble() << 0 << 0 << 0 << QString() << 0 << QString()
             << f.round.toDouble() << 0 << 0 << h.remarks << h.sttsId << ctx.userId << QStringLiteral("2");

        if (req.isNew) {
            const QStringList marks(cols.size() + 3, QStringLiteral("?"));
            cnYear.execute(QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, %1) VALUES (%2)")
                               .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           QVariantList{id, pref, no} + vals);
        } else {
            cnYear.execute(QStringLiteral("UPDATE SPOrd SET %1 = ? WHERE SPOrdId = ?")
                               .arg(cols.join(QStringLiteral(" = ?, "))),
                           vals + QVariantList{id});
            cnYear.execute(QStringLiteral("DELETE FROM SPOrdDet WHERE SPOrdId = ?"), {id});
            cnYear.execute(QStringLiteral("DELETE FROM SPOrdTerm WHERE SPOrdId = ?"), {id});
            cnYear.execute(
                QStringLiteral(
                    "DELETE FROM SpFldDet WHERE trim(ifnull(SpFldDocType, '')) = '2' AND SPId = ?"),
                {id});
        }

        QList<LnkMdl::LinkLine> linkLines;
        qint64 detId = nextKey(cnYear, "SPOrdDet", "SPOrdDetId");
        for (int i = 0; i < req.doc.lines.size(); ++i) {
            const OrderLine& l = req.doc.lines[i];
            const QString type = l.taxType.trimmed().toUpper();
            const QString ext3 = type == QLatin1String("LST")   ? QStringLiteral("2")
                                 : type == QLatin1String("CST") ? QStringLiteral("3")
                                                                : QStringLiteral("0");
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, "
                    "EDRate, EDVal, STax1Rate, STax1Val, Disc1Rate, Disc1Val, Disc2Rate, Disc2Val, "
                    "ExRate, ExPUnit, RgEntNo, RgPgNo, DRemark, PrdExt3, Qty1, PrdAmt) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, '', '', ?, ?, 0, 0)"),
                {detId++, id, i + 1, l.prdId, l.qty.toDouble(), l.unitId, l.rate.toDouble(),
                 l.edRate.toDouble(), l.edVal.toDouble(), l.staxRate.toDouble(), l.staxVal.toDouble(),
                 l.discRate.toDouble(), l.discVal.toDouble(), l.remark, ext3});
            LnkMdl::LinkLine ll;
            ll.srNo = i + 1;
            ll.prdId = l.prdId;
            ll.qty = l.qty.toDouble();
            ll.rate = l.rate;
            ll.lnkNew1Id = takesLinks ? l.lnkNew1Id : 0;
            ll.lnkNew2Id = takesLinks ? l.lnkNew2Id : 0;
            ll.useSrNo = 1;
            linkLines.append(ll);
        }

        qint64 termId = nextKey(cnYear, "SPOrdTerm", "SPOrdTermId");
        for (const TermRow& t : req.doc.terms) {
            if (!t.hasTerm()) continue;
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdTerm (SPOrdTermId, SPOrdId, TermId, TermVal) VALUES (?, ?, ?, ?)"),
                {termId++, id, t.termId, t.value});
        }
        qint64 fldId = nextKey(cnYear, "SpFldDet", "SpFldDetId");
        for (const ExtraRow& e : req.doc.extras)
            cnYear.execute(
                QStringLiteral("INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) "
                               "VALUES (?, ?, '2', ?, ?)"),
                {fldId++, id, e.fldId, e.value});

        LnkMdl::LinkDoc ld = linkDoc(ctx, id);
        ld.docPref = pref;
        ld.docNo = no;
        ld.docDate = h.docDate;
        ld.grpId = grpId;
        ld.actId = h.actId;
        ld.docAmt = f.gross;
        LnkMdl::SaveOptions opt;
        opt.useStep = takesLinks ? req.agQDefId : 0;
        const LnkMdl::SaveResult links = LnkMdl::SaveLinks(cnYear, cnMaster, ld, linkLines, opt);

        tx.commit();
        r.ok = true;
        r.spOrdId = id;
        r.docNo = no;
        r.docPref = pref;
        r.lnkTrn1Id = links.lnkTrn1Id;
    } catch (const LnkMdl::LinkRefused& e) {
        r = SaveResult{};
        r.message = LnkMdl::saveErrorText();
        r.detail = RefusalText(e, req.doc.lines);
        r.title = QStringLiteral("Save Error");
        r.icon = ui::mb::Information;
    } catch (const std::exception& e) {
        r = SaveResult{};
        r.message =
            failureText(QStringLiteral("The requisition could not be saved; nothing was written."), e);
        r.title = QStringLiteral("Save Error");
        r.icon = ui::mb::Critical;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

// ------------------------------------------------------------- delete

StoreResult DeleteRequisition(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                              qint32 spOrdId) {
    StoreResult r;
    const QString validation = QStringLiteral("Validation Message");
    try {
        db::Transaction tx(cnYear);
        if (!ReadReqNumber(cnYear, ctx, spOrdId)) {
            r.message = QStringLiteral("Can't delete. Somebody else has deleted this record.");
            r.icon = ui::mb::Exclamation;
            return r;
        }
        const OrderUse use = ReadReqUse(cnYear, cnMaster, ctx, spOrdId);
        if (use.scheduled) {
            r.message = QStringLiteral("Can't Delete. Schedule is defined for this order.");
            r.title = validation;
            r.icon = ui::mb::Critical;
            return r;
        }
        if (use.forbidDelete) {
            r.message = QStringLiteral("In Link defination it is defined that it can not be Deleted.");
            r.title = validation;
            r.icon = ui::mb::Critical;
            return r;
        }
        cnYear.execute(QStringLiteral("DELETE FROM SPOrd WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdDet WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdTerm WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(
            QStringLiteral("DELETE FROM SpFldDet WHERE trim(ifnull(SpFldDocType, '')) = '2' AND SPId = ?"),
            {spOrdId});
        LnkMdl::DeleteLinks(cnYear, linkDoc(ctx, spOrdId));
        tx.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = StoreResult{};
        r.message =
            failureText(QStringLiteral("The requisition could not be deleted; nothing was changed."), e);
        r.title = QStringLiteral("Delete Error");
        r.icon = ui::mb::Critical;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

} // namespace requisitions::br
