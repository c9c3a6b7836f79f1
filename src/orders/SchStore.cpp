/*
 * Reads, saves and deletes delivery schedules in the year database, and looks up product and
 * vendor names in the master database. A schedule is spread over a head row in SPOrdSch, product
 * rows in SPOrdSchD and dated entries in PrdSch, all carrying the schedule's key, so a rewrite or
 * delete can clear them by that key. PickOrder prepares a new schedule from an order and
 * LoadSchedule rebuilds a stored one. Saving and deleting each run their checks and writes in one
 * transaction, and both name the schedule to the link module through linkDoc, so its offers change
 * together with its rows.
 */
#include "orders/SchStore.h"

#include "docservices/DocEntry.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "platform/db/Values.h"

#include <QHash>

namespace orders::sch {

namespace {

// Shared by the highest-number query and the clash test in SaveSchedule, so that both look at the
// same set of schedules. A null prefix and one of blanks count as empty too.
const QString kEmptyPref = QStringLiteral("trim(ifnull(SchPref, '')) = ''");

// Highest number of every schedule of kind 2 with an empty prefix; 0 when none.
qint64 maxSchNo(db::Connection& cn) {
    // max() over no rows yields null, which has to come out as 0 so that the first proposed number
    // is 1. The search covers the whole year file, without the company and year filter of
    // SchNoUsed.
    return db::readId(
        cn.scalar(QStringLiteral("SELECT max(SchNo) FROM SPOrdSch WHERE DocId = 2 AND %1").arg(kEmptyPref)),
        QStringLiteral("SPOrdSch.SchNo"));
}

// Builds the message for a caught exception. A plain text from FailureText stands alone; otherwise
// `what` comes first and the clerk text follows on a second line. `write` tells the helpers
// whether a save or a delete failed, so that the wording fits.
QString errorText(const QString& what, const std::exception& e,
                  docservices::Write write = docservices::Write::Save) {
    // Files kept busy, a full disk, an unwritable folder, a number in use or no key left: said as what
    // happened.
    if (const QString plain = docservices::FailureText(e, write); !plain.isEmpty()) return plain;
    return what + QLatin1Char('\n') + db::ClerkText(e, docservices::Undone(write));
}

// The schedule's order when it is a purchase order (active or cancelled) of
// the company and year.
struct OrderRow {
    qint32 spOrdId = 0;
    // The query in readOrder admits two kinds, 2 and 6; callers tell the cancelled one by
    // comparing with kCancelledOrder.
    int docId = 0;
    QString ordNo;
    QDate docDate;
    qint32 grpId = 0;
    qint32 actId = 0;
    bool open = false;
};

// An unknown key, an order of another company or year and an order of another kind all give
// nullopt, so callers report them alike as not found. Cancelled orders do come back: PickOrder and
// SaveSchedule need them to refuse with a message of their own, and LoadSchedule to show the order
// of an existing schedule.
std::optional<OrderRow> readOrder(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT SPOrdId, DocId, DocPref, DocNo, DocDate, GrpId, ActId, "
                                    "trim(ifnull(OrdIsOpen, '')) FROM SPOrd WHERE SPOrdId = ? "
                                    "AND NewId = ? AND OldId = ? AND DocId IN (2, 6)"),
                     {spOrdId, ctx.newId, ctx.oldId});
    if (rs.eof()) return std::nullopt;
    OrderRow o;
    o.spOrdId = rs.value(0).toInt();
    o.docId = rs.value(1).toInt();
    // Prefix and number are joined without a separator: "PO/" and 15 show as "PO/15".
    o.ordNo = rs.value(2).toString() + rs.value(3).toString();
    o.docDate = db::readDate(rs, 4);
    o.grpId = rs.value(5).toInt();
    o.actId = rs.value(6).toInt();
    // The query turns null and blanks into an empty text, so only "1" counts as open.
    o.open = rs.value(7).toString() == QLatin1String("1");
    return o;
}

// h.actId must be set before the call. When the account is not in the master, name and code stay
// as they were, which is empty in a fresh header.
void fillVendor(db::Connection& cnMaster, SchHeader& h) {
    db::Recordset rs =
        cnMaster.query(QStringLiteral("SELECT ActName, ActUsrCode1 FROM ActMst WHERE ActId = ?"), {h.actId});
    if (rs.eof()) return;
    h.actName = rs.value(0).toString();
    h.actCode = rs.value(1).toString();
}

struct Product {
    QString code;
    QString name;
};

// A product that is not found gives empty texts instead of a failure, so its row still appears
// with its key, quantity and rate.
Product product(db::Connection& cnMaster, int newId, qint32 prdId) {
    db::Recordset rs = cnMaster.query(
        QStringLiteral("SELECT PrdCode, PrdName FROM PrdMst WHERE PrdId = ? AND NewId = ?"), {prdId, newId});
    if (rs.eof()) return {};
    return {rs.value(0).toString(), rs.value(1).toString()};
}

// The schedule row of the company and year.
std::optional<qint32> scheduleOrder(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdSchId) {
    // Only the order carries NewId and OldId, hence the join. It also drops a schedule whose order
    // row is gone, so a null result means that no such schedule exists for this company and year.
    const QVariant v = cnYear.scalar(
        QStringLiteral("SELECT s.SPOrdId FROM SPOrdSch s JOIN SPOrd o ON o.SPOrdId = s.SPOrdId "
                       "WHERE s.SPOrdSchId = ? AND s.DocId = 2 AND o.NewId = ? AND o.OldId = ?"),
        {spOrdSchId, ctx.newId, ctx.oldId});
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// What became of the schedule `shown` under the key since it was shown.
docservices::Shown compareStored(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdSchId,
                                 const std::optional<docservices::DocNumber>& shown) {
    // Company and year are tested first because CompareShown is given only the table and the key.
    // A schedule of another company or year therefore counts as gone.
    if (!scheduleOrder(cnYear, ctx, spOrdSchId)) return docservices::Shown::Gone;
    return docservices::CompareShown(cnYear, docservices::kScheduleTable, spOrdSchId, shown);
}

// The identity under which the link module keeps the schedule's offers. SaveSchedule adds number,
// dates, group and account, while DeleteSchedule uses it as it is. Both have to build it here, or
// a delete would name another document than the save did.
LnkMdl::LinkDoc linkDoc(const OrderContext& ctx, qint32 spOrdSchId) {
    LnkMdl::LinkDoc ld;
    ld.docType = LnkMdl::kSchedule;
    ld.trnId = spOrdSchId;
    ld.docId = kPurchaseOrder;
    // docType and trnId name the schedule itself, but its offers stand under the link steps of the
    // purchase order, so this field and the two step fields name the order.
    ld.stepDocType = kOrderFamily;
    ld.stepDocId = kPurchaseOrder;
    ld.newId = ctx.newId;
    ld.oldId = ctx.oldId;
    ld.locId = ctx.locId;
    ld.userId = ctx.userId;
    return ld;
}

} // namespace

QString NoNumberLeftText() {
    // A single arg() call fills both places of %1.
    return QStringLiteral("No schedule number is left after %1: a schedule number can not be larger than %1.")
        .arg(kMaxSchNo);
}

// Takes the number as text because it may not be a number at all.
QString NumberTooLargeText(const QString& schNo) {
    return QStringLiteral("Schedule No. %1 can not be saved: a schedule number is a whole number up to %2.")
        .arg(schNo.trimmed())
        .arg(kMaxSchNo);
}

// With 41 as the highest stored number it proposes 42. Nothing is reserved: two windows can be
// offered the same number, and SaveSchedule then renumbers the one saved later.
qint64 ProposeSchNo(db::Connection& cnYear) {
    const qint64 top = maxSchNo(cnYear);
    // At the limit top + 1 would no longer fit the number column, so this throws instead of
    // returning, and callers must be ready for a DbError.
    if (top >= kMaxSchNo)
        throw db::DbError(db::kOutOfRange, NoNumberLeftText(), QStringLiteral("SPOrdSch.SchNo"));
    return top + 1;
}

// Counts schedules with any prefix, but only those whose order belongs to this company and year.
// The clash test in SaveSchedule looks at empty prefixes across the whole year file, so the two
// can answer differently for one number.
bool SchNoUsed(db::Connection& cnYear, const OrderContext& ctx, qint64 schNo) {
    return cnYear.exists(QStringLiteral("SELECT 1 FROM SPOrdSch s JOIN SPOrd o ON o.SPOrdId = s.SPOrdId "
                                        "WHERE o.NewId = ? AND o.OldId = ? AND s.DocId = 2 AND s.SchNo = ?"),
                         {ctx.newId, ctx.oldId, schNo});
}

// Works in memory only; nothing is written until SaveSchedule. A refusal sets the message and
// leaves ok false and the lines empty. The cancelled test comes before the open test, so a
// cancelled order that is not open either is reported as cancelled.
OrderPick PickOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                    qint32 spOrdId) {
    OrderPick p;
    const std::optional<OrderRow> o = readOrder(cnYear, ctx, spOrdId);
    if (!o) {
        p.message = QStringLiteral("The order was not found in this company and year.");
        return p;
    }
    if (o->docId == kCancelledOrder) {
        p.message = QStringLiteral("This order is cancelled. A schedule can not be made for it.");
        return p;
    }
    if (!o->open) {
        p.message = QStringLiteral("This order is not an open quantity order.");
        return p;
    }
    p.header.spOrdId = o->spOrdId;
    p.header.ordNo = o->ordNo;
    p.header.ordDate = o->docDate;
    p.header.actId = o->actId;
    fillVendor(cnMaster, p.header);
    QList<QPair<qint32, Currency>> rows;
    // The detail key breaks ties between lines with the same SrNo, so the rows come out in the
    // same order at each pick.
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT PrdId, Rate FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo, SPOrdDetId"),
        {spOrdId});
    for (; !rs.eof(); rs.next())
        rows.append({rs.value(0).toInt(), db::readMoney(rs, 1)});
    // Lets go of the finished query before the product lookups in the master database begin.
    rs = db::Recordset();
    int k = 0;
    for (const auto& [prdId, rate] : rows) {
        SchLine l;
        l.srNo = ++k;
        l.prdId = prdId;
        const Product pr = product(cnMaster, ctx.newId, prdId);
        l.prdCode = pr.code;
        l.prdName = pr.name;
        l.qty = Currency::fromWhole(1);
        l.rate = rate;
        p.lines.append(l);
    }
    p.ok = true;
    return p;
}

// Reads in three levels: the head, the product rows, then the entries of each product row by its
// detail key. In memory an entry is tied to its row by row number, not by that key.
std::optional<SchDoc> LoadSchedule(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                                   qint32 spOrdSchId) {
    if (!scheduleOrder(cnYear, ctx, spOrdSchId)) return std::nullopt;
    SchDoc doc;
    SchHeader& h = doc.header;
    {
        db::Recordset rs = cnYear.query(
            QStringLiteral("SELECT SPOrdSchId, SchNo, SchDate, SchFrDt, SchToDt, SchRmk, SPOrdId "
                           "FROM SPOrdSch WHERE SPOrdSchId = ?"),
            {spOrdSchId});
        if (rs.eof()) return std::nullopt;
        h.spOrdSchId = rs.value(0).toInt();
        h.schNo = rs.value(1).toString();
        h.schDate = db::readDate(rs, 2);
        h.frDt = db::readDate(rs, 3);
        h.toDt = db::readDate(rs, 4);
        h.remarks = rs.value(5).toString();
        h.spOrdId = rs.value(6).toInt();
    }
    // Because readOrder accepts cancelled orders, a schedule whose order was cancelled later still
    // shows its order and vendor. Without a match these fields stay empty and loading goes on.
    if (const std::optional<OrderRow> o = readOrder(cnYear, ctx, h.spOrdId)) {
        h.ordNo = o->ordNo;
        h.ordDate = o->docDate;
        h.actId = o->actId;
        fillVendor(cnMaster, h);
    }
    // Keeps the detail key beside the row until its entries are read, as SchLine has no field for
    // it.
    struct Line {
        qint32 detId;
        SchLine line;
    };
    QList<Line> lines;
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT SPOrdSchDId, SrNo, DetPrdId, SchType, PrdQty, PrdRate FROM SPOrdSchD "
                       "WHERE SPOrdSchId = ? ORDER BY SrNo, SPOrdSchDId"),
        {spOrdSchId});
    for (; !rs.eof(); rs.next()) {
        Line l;
        l.detId = rs.value(0).toInt();
        // The position becomes the row number and the stored SrNo serves only for sorting.
        // SaveSchedule numbers the offer lines by position too, so storedSrNo below matches the
        // number under which later documents took from the row.
        l.line.srNo = int(lines.size()) + 1;
        l.line.storedSrNo = l.line.srNo;
        l.line.prdId = rs.value(2).toInt();
        l.line.schType = SchTypeName(rs.value(3).toString());
        l.line.qty = db::readMoney(rs, 4);
        l.line.rate = db::readMoney(rs, 5);
        lines.append(l);
    }
    rs = db::Recordset();
    // A head without product rows counts as no schedule, so a returned document has at least one
    // line.
    if (lines.isEmpty()) return std::nullopt;
    for (Line& l : lines) {
        const Product pr = product(cnMaster, ctx.newId, l.line.prdId);
        l.line.prdCode = pr.code;
        l.line.prdName = pr.name;
        doc.lines.append(l.line);
        // SaveSchedule hands out PrdSchId in rising order, so sorting by it brings the entries
        // back in the order they were saved.
        db::Recordset e = cnYear.query(QStringLiteral("SELECT SchMonth, SchFrDt, SchToDt, SchQty FROM PrdSch "
                                                      "WHERE SPOrdSchDId = ? ORDER BY PrdSchId"),
                                       {l.detId});
        for (; !e.eof(); e.next()) {
            SchEntry en;
            en.month = e.value(0).toInt();
            en.monthName = MonthName(en.month);
            en.frDt = db::readDate(e, 1);
            en.toDt = db::readDate(e, 2);
            en.qty = db::readMoney(e, 3);
            // ofRow() finds the entries by this number when the schedule is saved again.
            en.prdRow = l.line.srNo;
            doc.entries.append(en);
        }
    }
    return doc;
}

// Save and delete call this inside their transactions, before they change any row of the schedule.
bool ScheduleUsed(db::Connection& cnYear, qint32 spOrdSchId) {
    return LnkMdl::IsUsed(cnYear, LnkMdl::kSchedule, spOrdSchId);
}

// Needs typedNo and schNo both filled in, so SaveSchedule calls it only once the final number
// stands in the result.
QString RenumberedText(const SchResult& r) {
    return QStringLiteral("Schedule No. %1 has been taken by another schedule meanwhile.\n"
                          "This schedule is saved as Schedule No. %2.")
        .arg(r.typedNo)
        .arg(r.schNo);
}

// Goes through the order check, the number and head row, the product rows with their entries, the
// link offer and the commit, in that order. Each refusal returns before commit(), which is what
// keeps a refused save from leaving anything behind; a new check must do the same.
SchResult SaveSchedule(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                       const SchDoc& doc, bool isNew, const std::optional<docservices::DocNumber>& shown) {
    SchResult r;
    const SchHeader& h = doc.header;
    // Resets the whole result first, so a typed number or renumbered flag noted earlier does not
    // reach the caller. Whatever should accompany a refusal, such as r.line or r.busy, has to be
    // set after this call.
    auto refuse = [&r](const QString& text, const QString& title, docservices::Tone tone) {
        r = SchResult{};
        r.message = text;
        r.title = title;
        r.tone = tone;
        return r;
    };
    try {
        // Begins before the first check, so the number test and the keys drawn below belong to the
        // same transaction as the inserts that rely on them.
        db::Transaction tx(cnYear);
        // Read again because the order may have been cancelled or removed since it was picked. Its
        // group and account are also needed for the link offer.
        const std::optional<OrderRow> order = readOrder(cnYear, ctx, h.spOrdId);
        if (!order)
            return refuse(
                QStringLiteral("The order of this schedule was not found in this company and year."),
                QStringLiteral("Validation Message"), docservices::Tone::Warning);
        if (order->docId == kCancelledOrder)
            return refuse(QStringLiteral("This order is cancelled. A schedule can not be made for it."),
                          QStringLiteral("Validation Message"), docservices::Tone::Warning);

        qint32 id = 0;
        qint64 no = 0;
        if (isNew) {
            bool whole = false;
            // An empty text, "12a" and a number too long for 64 bits all leave `whole` false and
            // are refused together with numbers above the limit.
            no = h.schNo.trimmed().toLongLong(&whole);
            if (!whole || no > kMaxSchNo)
                return refuse(NumberTooLargeText(h.schNo), QStringLiteral("Validation Message"),
                              docservices::Tone::Warning);
            id = db::nextKey32(cnYear, QStringLiteral("SPOrdSch"), QStringLiteral("SPOrdSchId"));
            r.typedNo = no;
            // The number may have been taken since it was proposed. The schedule then moves behind
            // the highest one: if 12 was typed and is taken, and 14 is the highest, it is saved as
            // 15.
            if (cnYear.exists(QStringLiteral("SELECT 1 FROM SPOrdSch WHERE DocId = 2 AND %1 AND SchNo = ?")
                                  .arg(kEmptyPref),
                              {no})) {
                const qint64 top = maxSchNo(cnYear);
                if (top >= kMaxSchNo)
                    return refuse(NoNumberLeftText(), QStringLiteral("Validation Message"),
                                  docservices::Tone::Warning);
                no = top + 1;
                r.renumbered = true;
            }
            cnYear.execute(
                QStringLiteral("INSERT INTO SPOrdSch (SPOrdSchId, SchPref, SchNo, SPOrdId, DocId, SchDate, "
                               "SchFrDt, SchToDt, SchRmk, SchExt) VALUES (?, '', ?, ?, 2, ?, ?, ?, ?, '')"),
                {id, no, h.spOrdId, h.schDate, h.frDt, h.toDt, h.remarks});
        } else {
            id = h.spOrdSchId;
            // Comes before any change, so an edit of a schedule that was deleted or altered
            // meanwhile is refused with its stored rows intact.
            const docservices::Shown was = compareStored(cnYear, ctx, id, shown);
            if (was != docservices::Shown::Same)
                return refuse(docservices::SaveRefusalText(was), QString(), docservices::Tone::Warning);
            // An edit keeps its stored number: h.schNo is not used and the UPDATE below leaves
            // SchNo out. The number is read for the link offer and the result.
            no = db::readId(
                cnYear.scalar(QStringLiteral("SELECT SchNo FROM SPOrdSch WHERE SPOrdSchId = ?"), {id}),
                QStringLiteral("SPOrdSch.SchNo"));
            // Quantities later documents already took cannot be scheduled
            // away, nor a row they took from deleted, given another product
            // or cut; their takes follow their rows.
            if (ScheduleUsed(cnYear, id)) {
                // Date and account as stored, read before the UPDATE overwrites them, so that
                // KeepTakers can set them against the new ones.
                LnkMdl::SourceStamp stored;
                {
                    db::Recordset row =
                        cnYear.query(QStringLiteral("SELECT s.SchDate, o.ActId FROM SPOrdSch s JOIN SPOrd o "
                                                    "ON o.SPOrdId = s.SPOrdId WHERE s.SPOrdSchId = ?"),
                                     {id});
                    if (!row.eof()) stored = {db::readDate(row, 0), qint32(db::readId(row, 1))};
                }
                if (const std::optional<QString> moved =
                        LnkMdl::KeepTakers(cnYear, LnkMdl::kSchedule, id, stored, {h.schDate, order->actId}))
                    return refuse(*moved, QStringLiteral("Validation Message"),
                                  docservices::Tone::Information);
                // `planned` lists quantities by product and `edited` lists rows with their new and
                // stored numbers. If row 1 of three is removed, the old row 3 goes in with new
                // number 2 and stored number 3; a row picked since has stored number 0.
                QList<LnkMdl::KeptQty> planned;
                QList<LnkMdl::EditedLine> edited;
                for (int i = 0; i < doc.lines.size(); ++i) {
                    const SchLine& l = doc.lines[i];
                    planned.append({l.prdId, l.qty, l.prdCode});
                    // Sr. as the offer lines store it.
                    edited.append({i + 1, l.storedSrNo, l.prdId, l.qty, l.prdName});
                }
                if (const std::optional<LnkMdl::TakeRefusal> cut = LnkMdl::RefuseCutTakes(
                        cnYear, cnMaster, ctx.newId, ctx.oldId, LnkMdl::kSchedule, id, planned, edited)) {
                    // The returned copy is dropped because r itself already holds the refusal; the
                    // line is added afterwards since refuse() clears it.
                    refuse(cut->text, QStringLiteral("Validation Message"), docservices::Tone::Information);
                    r.line = cut->line;
                    return r;
                }
            }
            cnYear.execute(
                QStringLiteral(
                    "UPDATE SPOrdSch SET SPOrdId = ?, DocId = 2, SchDate = ?, SchFrDt = ?, SchToDt = ?, "
                    "SchRmk = ?, SchExt = '' WHERE SPOrdSchId = ?"),
                {h.spOrdId, h.schDate, h.frDt, h.toDt, h.remarks, id});
            // Product rows and entries are deleted and inserted anew instead of being matched one
            // by one. Their keys can change with each save, so nothing may hold on to an
            // SPOrdSchDId or PrdSchId.
            cnYear.execute(QStringLiteral("DELETE FROM SPOrdSchD WHERE SPOrdSchId = ?"), {id});
            cnYear.execute(QStringLiteral("DELETE FROM PrdSch WHERE SPOrdSchId = ?"), {id});
        }

        // Both first keys are drawn once, after the deletes, and counted up in memory: with 50 as
        // the first detail key, three rows get 50, 51 and 52.
        qint64 detId = db::nextKey(cnYear, QStringLiteral("SPOrdSchD"), QStringLiteral("SPOrdSchDId"));
        qint64 entId = db::nextKey(cnYear, QStringLiteral("PrdSch"), QStringLiteral("PrdSchId"));
        QList<LnkMdl::LinkLine> linkLines;
        for (int i = 0; i < doc.lines.size(); ++i) {
            const SchLine& l = doc.lines[i];
            // A blank or unknown type gives an empty code, which is stored as null and not as an
            // empty text.
            const QString type = SchTypeCode(l.schType);
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdSchD (SPOrdSchDId, SPOrdSchId, SrNo, DetPrdId, SchType, PrdQty, "
                    "PrdRate, PrdDRmk, PrdDExt) VALUES (?, ?, ?, ?, ?, ?, ?, '', '')"),
                {detId, id, l.srNo, l.prdId, type.isEmpty() ? QVariant() : QVariant(type), l.qty.toDouble(),
                 l.rate.toDouble()});
            // Entries are matched by l.srNo, so an entry whose prdRow fits no line is not written.
            // entId runs on across the rows: from 200, a row with three entries takes 200 to 202
            // and the next row starts at 203.
            for (const SchEntry& e : doc.entries.ofRow(l.srNo))
                cnYear.execute(
                    QStringLiteral(
                        "INSERT INTO PrdSch (PrdSchId, SPOrdSchDId, SPOrdSchId, SchPrdId, SchMonth, "
                        "SchFrDt, SchToDt, SchQty, PrdSchRmk) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1')"),
                    {entId++, detId, id, l.prdId, e.month, e.frDt, e.toDt, e.qty.toDouble()});
            ++detId;
            LnkMdl::LinkLine ll;
            // The position, as in `edited` above, and the number LoadSchedule later gives back as
            // storedSrNo. Changing one of these numberings alone would tie later documents to the
            // wrong row.
            ll.srNo = i + 1;
            ll.prdId = l.prdId;
            ll.qty = l.qty;
            ll.rate = l.rate;
            linkLines.append(ll);
        }

        LnkMdl::LinkDoc ld = linkDoc(ctx, id);
        // The final number, which after a renumbering is not the one typed.
        ld.docNo = no;
        ld.docDate = h.schDate;
        ld.grpId = order->grpId;
        ld.actId = order->actId;
        ld.frDt = h.frDt;
        ld.toDt = h.toDt;
        // Part of the same transaction, so the schedule and its offer are stored together or not
        // at all.
        LnkMdl::SaveLinks(cnYear, cnMaster, ld, linkLines, LnkMdl::SaveOptions{});

        tx.commit();
        // Set only after commit() has returned, so a failing commit can not be reported as saved.
        r.ok = true;
        r.spOrdSchId = id;
        r.schNo = no;
        // A renumbered save has succeeded and still carries a message, so callers must go by ok
        // and not by an empty message.
        if (r.renumbered) {
            r.message = RenumberedText(r);
            r.title = QStringLiteral("Informative message");
            r.tone = docservices::Tone::Information;
        }
    } catch (const std::exception& e) {
        refuse(errorText(QStringLiteral("The schedule could not be saved; nothing was written."), e),
               QStringLiteral("Save Error"), docservices::Tone::Error);
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

// Tests first that the schedule is still the one shown, then that no later document took from it,
// and deletes only after both. A refusal returns before commit() with ok still false.
StoreResult DeleteSchedule(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdSchId,
                           const std::optional<docservices::DocNumber>& shown) {
    StoreResult r;
    try {
        db::Transaction tx(cnYear);
        if (const docservices::Shown was = compareStored(cnYear, ctx, spOrdSchId, shown);
            was != docservices::Shown::Same) {
            r.message = docservices::DeleteRefusalText(was);
            r.tone = docservices::Tone::Warning;
            return r;
        }
        if (ScheduleUsed(cnYear, spOrdSchId)) {
            r.message =
                QStringLiteral("Can't Delete. Later documents have already taken products of this schedule.");
            r.title = QStringLiteral("Validation Message");
            r.tone = docservices::Tone::Error;
            return r;
        }
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdSch WHERE SPOrdSchId = ?"), {spOrdSchId});
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdSchD WHERE SPOrdSchId = ?"), {spOrdSchId});
        cnYear.execute(QStringLiteral("DELETE FROM PrdSch WHERE SPOrdSchId = ?"), {spOrdSchId});
        // The key, kind, company and year from linkDoc are enough here. The offers have to go in
        // the same transaction, or later documents could still be offered a schedule that no
        // longer exists.
        LnkMdl::RemoveOffers(cnYear, linkDoc(ctx, spOrdSchId));
        tx.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        // Starts again from an empty result, so nothing set before the failure is left in it.
        r = StoreResult{};
        r.message = errorText(QStringLiteral("The schedule could not be deleted; nothing was changed."), e,
                              docservices::Write::Delete);
        r.title = QStringLiteral("Delete Error");
        r.tone = docservices::Tone::Error;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

} // namespace orders::sch
