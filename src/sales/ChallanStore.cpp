/*
 * Reads, checks, saves and deletes challans by translating between the challan types and the
 * shared invoice store of the bills module, with the document kind fixed to the delivery challan.
 * Loading reads the tables directly, while save and delete hand a converted request to the bills
 * functions and convert their result back. The edit and delete checks work on a ChallanUse that
 * ReadUse has to fill first. The remaining functions read the header of a link source, the
 * settings and the packing master. No state is kept between calls, so each one gets its
 * connections and context from the caller.
 */
#include "sales/ChallanStore.h"

#include "bills/InvoiceStore.h"
#include "bills/LinkSource.h"
#include "bills/SpNumbers.h"
#include "platform/db/Values.h"

namespace sales {

namespace {

// The two placeholders are bound by ours() in the same order, NewId then OldId. A query that puts
// its own placeholder before this text must also put its value before ours(), as LoadChallan does
// with SPId.
const QString kOurs = QStringLiteral("NewId = ? AND OldId = ? AND DocId = 164");

QVariantList ours(const ChallanContext& ctx) {
    return {ctx.newId, ctx.oldId};
}

QString text(const db::Recordset& rs, int i) {
    return rs.value(i).toString();
}

// The account's code and name; empty when the masters hold none.
void account(db::Connection& cnMaster, qint32 actId, QString& code, QString& name) {
    // An account id of zero or less means none was chosen; code and name then keep what the caller
    // passed in.
    if (actId <= 0) return;
    db::Recordset a =
        cnMaster.query(QStringLiteral("SELECT ActUsrCode1, ActName FROM ActMst WHERE ActId = ?"), {actId});
    if (a.eof()) return;
    code = text(a, 0);
    name = text(a, 1);
}

// Prefix proposal, next number, search and browse list all go through this one helper, so they
// work on the same series of the same company and year.
bills::SpNumbers numbers(db::Connection& cnYear, const ChallanContext& ctx) {
    return bills::SpNumbers(cnYear, ctx.newId, ctx.oldId, bills::kDeliveryChallan, QStringLiteral("challan"));
}

} // namespace

QString ProposePrefix(db::Connection& cnYear, const ChallanContext& ctx) {
    return numbers(cnYear, ctx).latestPrefix();
}

qint64 ProposeDocNo(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix) {
    return numbers(cnYear, ctx).next(prefix);
}

qint32 FindChallan(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix, qint64 docNo) {
    return numbers(cnYear, ctx).find(prefix, docNo);
}

QList<ChallanRef> BrowseList(db::Connection& cnYear, const ChallanContext& ctx, const QString& prefix) {
    QList<ChallanRef> refs;
    for (const bills::SeriesRow& r :
         numbers(cnYear, ctx).series(prefix, bills::SeriesOrder::Key, bills::BlankPrefix::Every))
        refs.append({r.spId, r.no});
    return refs;
}

// Returns nothing when the id belongs to another company, year or document kind, or when the
// challan has no lines. Names are looked up in the masters, and a missing master row leaves them
// blank without failing the load.
std::optional<StoredChallan> LoadChallan(db::Connection& cnYear, db::Connection& cnMaster,
                                         const ChallanContext& ctx, qint32 spId) {
    // The fields below are read by position, so a column added in the middle of this list shifts
    // all that follow. Some names differ from the header's: IdMark1 is the job name, IdMark2 the
    // colour, BillNo the invoice number and PONo the order number.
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

    // SPDetId as the second sort key gives lines with the same SrNo a fixed order.
    for (db::Recordset rs = cnYear.query(
             QStringLiteral(
                 "SELECT SrNo, PrdId, Qty, UnitId, Rate, PackId, ArtNo, PrdExt3, PrdExt4 FROM SPDet "
                 "WHERE SPId = ? ORDER BY SrNo, SPDetId"),
             {spId});
         !rs.eof(); rs.next()) {
        ChallanLine l;
        l.srNo = rs.value(0).toInt();
        // Kept apart from srNo because a save numbers the lines afresh by position, and the stored
        // serial would otherwise be lost.
        l.storedSrNo = l.srNo;
        l.prdId = qint32(db::readId(rs, 1));
        l.qty = db::readMoney(rs, 2);
        l.qtyText = ChPlain(l.qty);
        l.unitId = qint32(db::readId(rs, 3));
        l.rate = orders::R2(db::readMoney(rs, 4));
        // The unrounded rate is kept beside the rounded one. A stored 1.005 therefore loads as an
        // untouched line for RateChanged, though the rate shown has two places.
        l.orgRate = db::readMoney(rs, 4);
        // The amount is worked out again from the rounded rate and the quantity instead of being
        // read, so it agrees with what the grid shows.
        l.amount = orders::MulDiv2(l.rate, l.qty, Currency(1));
        l.packId = qint32(db::readId(rs, 5));
        const Currency artNo = db::readMoney(rs, 6);
        // A null stays an empty cell, while a stored zero shows as a number.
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

    // Should several rows match, the one with the lowest key is taken. Without a match both ids
    // keep their defaults.
    db::Recordset m =
        cnYear.query(QStringLiteral("SELECT MdlDefMId, EngnFrTrnId FROM MdlsDefM WHERE MdlId = 19 "
                                    "AND EngnId = 2 AND MdlFrTrnId = ? ORDER BY MdlDefMId LIMIT 1"),
                     {spId});
    if (!m.eof()) {
        s.mdlDefMId = qint32(db::readId(m, 0));
        s.sf1Id = qint32(db::readId(m, 1));
    }
    // Without a link row the conversion gives 0.
    s.lnkTrn1Id =
        cnYear
            .scalar(QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE DocType = '1' AND TrnId = ? "
                                   "ORDER BY LnkTrn1Id LIMIT 1"),
                    {spId})
            .toInt();
    return s;
}

namespace {

bills::InvoiceContext storeContext(const ChallanContext& ctx) {
    bills::InvoiceContext c;
    c.newId = ctx.newId;
    c.oldId = ctx.oldId;
    c.userId = ctx.userId;
    c.locId = ctx.locId;
    c.engnDat = ctx.engnDat;
    c.sttsId = ctx.sttsId;
    return c;
}

// Carries over the five fields a plain result has. The values are placed by position, so their
// order must match the members of ChallanResult.
ChallanResult result(const bills::StoreResult& r) {
    return {r.ok, r.message, r.title, r.tone, r.detail};
}

} // namespace

ChallanUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx, qint32 spId) {
    const bills::InvoiceUse i =
        bills::ReadUse(cnYear, cnMaster, storeContext(ctx), spId, bills::kDeliveryChallan);
    ChallanUse u;
    // A sales bill names its challan by SPId in DCGRN. This is asked separately from the shared
    // use check so that CheckDelete can give its own message.
    u.billed = cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE DocId = 165 AND DCGRN = ?"), {spId});
    u.drawn = i.used;
    u.forbidEdit = i.forbidEdit;
    u.forbidDelete = i.forbidDelete;
    return u;
}

ChallanResult CheckEdit(const QString& sttsId, const ChallanUse& use) {
    bills::InvoiceUse i;
    i.used = use.drawn;
    i.forbidEdit = use.forbidEdit;
    i.forbidDelete = use.forbidDelete;
    return result(bills::CheckEdit(sttsId, i));
}

ChallanResult CheckDelete(const ChallanUse& use) {
    // Tested before the shared rules, so that a billed challan gets this message even when another
    // refusal would apply as well.
    if (use.billed)
        return {false, QStringLiteral("Can't Delete. Sales invoice is prepared from this DC."),
                kChallanRuleTitle, docservices::Tone::Error, QString()};
    bills::InvoiceUse i;
    i.used = use.drawn;
    i.forbidEdit = use.forbidEdit;
    i.forbidDelete = use.forbidDelete;
    return result(bills::CheckDelete(i));
}

ChallanResult DeleteChallan(db::Connection& cnYear, db::Connection& cnMaster, const ChallanContext& ctx,
                            qint32 spId, const std::optional<docservices::DocNumber>& shown) {
    return result(
        bills::DeleteInvoice(cnYear, cnMaster, storeContext(ctx), spId, bills::kDeliveryChallan, shown));
}

// Copies the request into the shared save request, computes the net and hands both to SaveInvoice.
// ChkBeforeSave is not called here, so the caller has to run it beforehand.
ChallanSaveResult SaveChallan(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                              const ChallanContext& ctx, const ChallanSaveRequest& req) {
    const ChallanHeader& h = req.doc.header;
    bills::SaveRequest s;
    s.layout = bills::InvoiceLayout::Challan;
    s.postTds = false;
    s.isNew = req.isNew;
    s.agQDefId = req.agQDefId;
    s.shown = req.shown;
    s.picked = req.picked;
    bills::InvoiceHeader& ih = s.doc.header;
    ih.spId = h.spId;
    ih.docPref = h.docPref;
    ih.docNo = h.docNo;
    ih.docDate = h.docDate;
    ih.actId = h.actId;
    ih.customerId = h.custId;
    ih.jobName = h.jobName;
    ih.color = h.color;
    ih.orderNo = h.orderNo;
    ih.orderDate = h.orderDate;
    // The challan's invoice number and date travel as the bill number and date, the same columns
    // LoadChallan reads them from.
    ih.billNo = h.invNo;
    ih.billDate = h.invDate;
    ih.transport = h.transport;
    ih.vehicleNo = h.vehicleNo;
    ih.lrNo = h.lrNo;
    ih.lrDate = h.lrDate;
    ih.narration = h.narration;
    // A status other than "2", an empty one included, is saved as entered directly.
    ih.sttsId = h.sttsId.trimmed() == QLatin1String("2") ? bills::kFromLinks : bills::kEnteredDirectly;
    ih.staxType = 0;
    Currency net;
    for (int i = 0; i < req.doc.lines.size(); ++i) {
        const ChallanLine& l = req.doc.lines[i];
        bills::InvoiceLine il;
        il.srNo = i + 1;
        il.prdId = l.prdId;
        il.qty = l.qty;
        il.unitId = l.unitId;
        // The rounded rate is what gets saved; givenRate and orgRate serve the entry checks and
        // are not passed on.
        il.rate = l.rate;
        il.amount = l.amount;
        il.nos = orders::Num(l.noText);
        il.packId = l.packId;
        il.remark = l.remark;
        il.srcSrNo = l.srcSrNo;
        il.lnkNew1Id = l.srcLnkNew1Id;
        il.lnkNew2Id = l.srcLnkNew2Id;
        il.storedSrNo = l.storedSrNo;
        s.doc.lines.append(il);
        net += l.amount;
    }
    // Summed from the same lines that are saved and rounded once at the end, the way
    // ChallanGrid::net does it.
    s.doc.footer.net = orders::R2(net);
    const bills::SaveResult r = bills::SaveInvoice(cnYear, cnMaster, cnFormDef, storeContext(ctx), s);
    ChallanSaveResult out;
    // Assigns the common part of the result alone; the fields a save adds are copied one by one
    // below.
    static_cast<ChallanResult&>(out) = result(r);
    out.spId = r.spId;
    // Prefix and number are taken from the store's answer, since they can differ from the
    // requested ones when renumbered is set.
    out.docPref = r.docPref;
    out.docNo = r.docNo;
    out.renumbered = r.renumbered;
    out.line = r.line;
    return out;
}

// Collects what a new challan can take over from the document a link points to. Fields the source
// does not supply stay at their defaults, and an unsuitable source gives an empty header.
LinkSourceHeader ReadLinkSource(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id) {
    LinkSourceHeader out;
    const bills::PickedSource p = bills::ReadPickedSource(cnYear, cnDatSet, lnkNew1Id);
    // Prefix and number run together, so "SO/" and "12" read "SO/12".
    const QString number = p.offer.docPref + p.offer.docNo;

    // Of the orders only a sales order gives a header; a schedule none.
    if (p.from == bills::PickedSource::From::Order) {
        if (p.offer.docId != 1) return out;
        out.orderNo = number;
        out.orderDate = p.offer.docDate;
        // The order's number and date come from the offer, so they are filled even when the order
        // row itself was not found.
        if (p.order) {
            out.custId = p.order->custId;
            out.jobName = p.order->idMark1;
            out.color = p.order->idMark2;
        }
        return out;
    }
    if (p.from != bills::PickedSource::From::Bill) return out;

    const bills::SourceKind kind = p.kind;
    const bool sale = kind == bills::SourceKind::Sale;
    const bool challan = kind == bills::SourceKind::Challan;
    const bool other = kind == bills::SourceKind::Receipt;
    if (kind == bills::SourceKind::Other) return out;
    // The source's own number goes where its kind belongs: a sale fills the invoice number and
    // date, a challan the DC number.
    if (sale) {
        out.invNo = number;
        out.invDate = p.offer.docDate;
    }
    if (challan) out.dcNo = number;
    // Without the bill row, the number set above is all that can be given.
    if (!p.bill) return out;
    const bills::SourceBill* sp = &*p.bill;
    // This and the next test keep the source's own number from being overwritten by the reference
    // stored on its row.
    if (!challan) out.dcNo = sp->dcNo;
    if (!sale) {
        out.invNo = sp->billNo;
        out.invDate = sp->billDate;
    }
    out.orderNo = sp->poNo;
    out.orderDate = sp->poDate;
    out.lrNo = sp->lrNo;
    out.lrDate = sp->lrDate;
    out.vehicleNo = sp->vehNo;
    out.transport = sp->transport;
    // For a receipt the customer is left unset, while the other fields are still taken.
    if (!other) out.custId = sp->custId;
    out.jobName = sp->idMark1;
    out.color = sp->idMark2;
    return out;
}

ChallanSettings ReadSettings(db::Connection& cnMaster, int newId) {
    ChallanSettings s;
    db::Recordset v =
        cnMaster.query(QStringLiteral("SELECT DocValid, DocNote FROM DocValid WHERE DocType = '1' "
                                      "AND DocId = 164 AND NewId = ? LIMIT 1"),
                       {newId});
    // Without a settings row the defaults of ChallanSettings apply.
    if (v.eof()) return s;
    // The first character alone decides: text starting with "1" turns the mandatory fields on, and
    // an empty or null value leaves them off.
    s.strict = text(v, 0).startsWith(QLatin1Char('1'));
    s.note = text(v, 1);
    return s;
}

// The stored name is trimmed and folded but the typed text is only folded, so a blank typed at its
// end finds nothing. Of several equal names the lowest TypeId wins, and the returned name is the
// text as typed, not the master's spelling.
std::optional<orders::NamedId> DbChallanLookups::packByName(const QString& text) {
    const QVariant id = m_cn.scalar(
        QStringLiteral("SELECT TypeId FROM PackMst WHERE fold(trim(PackType)) = ? ORDER BY TypeId LIMIT 1"),
        {db::fold(text)});
    if (id.isNull()) return std::nullopt;
    return orders::NamedId{id.toInt(), text};
}

} // namespace sales
