/*
 * Stores, loads, numbers, deletes and cancels orders in the year database, with names and rules
 * read from the masters. The writes share one pattern: inside a transaction they read the stored
 * number, compare the order with the one the clerk was shown, check its use by later documents,
 * change the rows and their links, and commit last. Refusals and errors come back as texts in the
 * result instead of exceptions. LoadOrder and SaveOrder are mirror images, so a column or code
 * changed in one has to change in the other.
 */
#include "orders/OrderStore.h"

#include "core/LineFigures.h"
#include "docservices/DocEntry.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "orders/ChargeChain.h"
#include "platform/db/Values.h"

#include <QHash>

#include <algorithm>
#include <optional>

#include <stdexcept>

namespace orders {

namespace {

// The header columns only the charges-layout window writes.
const QStringList kChargesLayoutOnly{
    QStringLiteral("PackChrgRate"), QStringLiteral("PackChrgVal"), QStringLiteral("ExcRate"),
    QStringLiteral("ExcVal"),       QStringLiteral("TransIns"),    QStringLiteral("OctrRate"),
    QStringLiteral("OctrVal"),      QStringLiteral("AORate2"),     QStringLiteral("AOVal2"),
    QStringLiteral("LORate2"),      QStringLiteral("LOVal2"),      QStringLiteral("Ext1"),
    QStringLiteral("Ext2"),         QStringLiteral("Ext3")};

// The context's active and cancelled kinds, bound to "DocId IN (?, ?)".
const QString kOfKinds = QStringLiteral("DocId IN (?, ?)");

// There must be two values for the two placeholders of kOfKinds. Without a cancelled kind the
// active one is bound twice: docId 5 with cancelledId 0 gives 5, 5.
QVariantList kindIds(const OrderContext& ctx) {
    const OrderKinds& k = ctx.kinds;
    return {k.docId, k.cancelledId > 0 ? k.cancelledId : k.docId};
}

QString noun(const OrderContext& ctx) {
    return QString::fromLatin1(ctx.kinds.noun);
}
// Takes one placeholder, the prefix. Case, outer blanks and a null column make no difference, so "
// ab" and "AB" share one number series.
const QString kSamePrefix = QStringLiteral("upper(trim(ifnull(DocPref, ''))) = upper(trim(?))");

Currency cur(const db::Recordset& rs, const char* field) {
    return db::readMoney(rs, QString::fromLatin1(field));
}

QDate day(const db::Recordset& rs, const char* field) {
    return db::readDate(rs, QString::fromLatin1(field));
}

double dbl(const Currency& c) {
    return c.toDouble();
}

QString dbErrorText(const QString& what, const std::exception& e,
                    docservices::Write write = docservices::Write::Save) {
    // Files kept busy, a full disk, an unwritable folder, a number in use or no key left: said as what
    // happened.
    if (const QString plain = docservices::FailureText(e, write); !plain.isEmpty()) return plain;
    return what + QLatin1Char('\n') + db::ClerkText(e, docservices::Undone(write));
}

// Why a write found its document no longer the one shown: another user
// cancelled it or uncancelled it (the same order, now of the other kind), or
// deleted it.
QString goneText(const OrderContext& ctx, const std::optional<StoredNumber>& stored,
                 const std::optional<docservices::DocNumber>& shown, const char* verb,
                 const QString& deletedText) {
    const int active = ctx.kinds.docId;
    const int cancelled = ctx.kinds.cancelledId;
    // Without a stored row, a shown number or a cancelled kind, a switch between the kinds can't
    // be told, and the caller's text stands.
    if (!stored || !shown || cancelled <= 0) return deletedText;
    const bool cancelledSince = stored->docId == cancelled && shown->kind != cancelled;
    const bool uncancelledSince = stored->docId == active && shown->kind == cancelled;
    if (!cancelledSince && !uncancelledSince) return deletedText;
    docservices::DocNumber asShown = *shown;
    // The kind is already known to differ, so it is set equal here. The comparison then tells
    // whether the rest still names the order shown; if not, the key now holds another document and
    // the deleted text is right.
    asShown.kind = stored->docId;
    const docservices::DocNumber now{stored->docPref, stored->docNo, stored->docId, stored->actId,
                                     stored->docDate};
    if (!docservices::SameDocument(now, asShown)) return deletedText;
    if (cancelledSince)
        return QStringLiteral("Can't %1. Somebody else has cancelled this %2 meanwhile.")
            .arg(QLatin1String(verb), noun(ctx));
    // The cancel button of a cancelled order uncancels it.
    const QString doing =
        qstrcmp(verb, "cancel") == 0 ? QStringLiteral("uncancel") : QString::fromLatin1(verb);
    return QStringLiteral("Can't %1. Somebody else has changed this %2 meanwhile: it is no longer cancelled.")
        .arg(doing, noun(ctx));
}

// Highest number of the prefix among the given kinds; 0 when none.
qint64 maxDocNo(db::Connection& cn, const OrderContext& ctx, const QString& prefix) {
    return db::readId(
        cn.scalar(QStringLiteral("SELECT max(DocNo) FROM SPOrd WHERE NewId = ? AND OldId = ? AND %1 AND %2")
                      .arg(kOfKinds, kSamePrefix),
                  QVariantList{ctx.newId, ctx.oldId} + kindIds(ctx) + QVariantList{prefix}),
        QStringLiteral("SPOrd.DocNo"));
}

// A schedule is made for the order's date, vendor and Open Quantity; an edit
// that loaded the order before the schedule existed may still change them.
bool scheduleLocksChanged(db::Connection& cn, qint32 spOrdId, const OrderHeader& h) {
    db::Recordset rs = cn.query(
        QStringLiteral("SELECT DocDate, ActId, trim(ifnull(OrdIsOpen, '')) FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (rs.eof()) return false;
    // Stored "1" means Open Quantity, and any other text, the "2" SaveOrder writes included, means
    // not open.
    return db::readDate(rs, 0) != h.docDate || db::readId(rs, 1) != h.actId ||
           (rs.value(2).toString() == QLatin1String("1")) != h.openQty;
}

QString numberText(const QString& pref, qint64 no) {
    const QString p = pref.trimmed();
    // Number 12 reads "12" without a prefix and "AB/12" with either "AB" or "AB/": the slash is
    // not doubled.
    if (p.isEmpty()) return QString::number(no);
    return p.endsWith(QLatin1Char('/')) ? p + QString::number(no)
                                        : p + QLatin1Char('/') + QString::number(no);
}

// What became of the order `shown` under the key since it was shown.
docservices::Shown compareStored(db::Connection& cnYear, const std::optional<StoredNumber>& stored,
                                 qint32 spOrdId, const std::optional<docservices::DocNumber>& shown) {
    // ReadNumber looks within the company, year and kinds of the context, so an order moved out of
    // these counts as gone too.
    if (!stored) return docservices::Shown::Gone;
    return docservices::CompareShown(cnYear, docservices::kOrderTable, spOrdId, shown);
}

// Why a save, delete or cancel of the order shown is refused: cancelled,
// deleted or changed by another user meanwhile.
QString refusalText(const OrderContext& ctx, const std::optional<StoredNumber>& stored,
                    const std::optional<docservices::DocNumber>& shown, docservices::Shown was,
                    const char* verb) {
    const bool deleting = qstrcmp(verb, "delete") == 0;
    const QString text = deleting ? docservices::DeleteRefusalText(was) : docservices::SaveRefusalText(was);
    // Gone is the one outcome looked at again, since a cancel or uncancel by somebody else may lie
    // behind it. Other outcomes keep the general text.
    return was == docservices::Shown::Gone ? goneText(ctx, stored, shown, verb, text) : text;
}

// An edit may not keep a product below what later documents took of the
// order through its offers (an "Open" line offers nothing), nor delete, give
// another product or cut a line they took from; their takes follow their
// lines. The refusal, or nothing. Inside the save's transaction.
std::optional<LnkMdl::TakeRefusal> keepTakes(db::Connection& cnYear, db::Connection& cnMaster,
                                             const OrderContext& ctx, qint32 spOrdId,
                                             const QList<OrderLine>& lines) {
    QList<LnkMdl::KeptQty> kept;
    QList<LnkMdl::EditedLine> edited;
    for (int i = 0; i < lines.size(); ++i) {
        const OrderLine& l = lines[i];
        kept.append({l.prdId, l.open ? Currency() : l.qty, l.prdName});
        // Line by line: each take follows the line it drew on.
        edited.append({i + 1, l.storedSrNo, l.prdId, l.open ? Currency() : l.qty, l.prdName});
    }
    return LnkMdl::RefuseCutTakes(cnYear, cnMaster, ctx.newId, ctx.oldId, kOrderFamily, spOrdId, kept,
                                  edited);
}

} // namespace

QString NoNumberLeftText(const QString& prefix) {
    return QStringLiteral("No order number is left after %1: an order number can not be larger than %2.")
        .arg(numberText(prefix, kMaxDocNo))
        .arg(kMaxDocNo);
}

QString NumberTooLargeText(const QString& prefix, qint64 docNo) {
    return QStringLiteral("Order No. %1 can not be saved: an order number can not be larger than %2.")
        .arg(numberText(prefix, docNo))
        .arg(kMaxDocNo);
}

QString ScheduledMeanwhileText() {
    return QStringLiteral("Can't save. A schedule was made for this order meanwhile, so its date, vendor and "
                          "Open Quantity can no longer be changed.");
}

// This is a proposal and reserves nothing: two clerks can be offered the same number, and
// SaveOrder checks it again. Cancelled orders count as well. A highest number of 41 gives 42, an
// unused prefix gives 1, and a highest number at kMaxDocNo throws the text that no number is left.
qint64 ProposeDocNo(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix) {
    const qint64 top = maxDocNo(cnYear, ctx, prefix);
    if (top >= kMaxDocNo)
        throw db::DbError(db::kOutOfRange, NoNumberLeftText(prefix), QStringLiteral("SPOrd.DocNo"));
    return top + 1;
}

// Looks at active orders alone, newest date first, with the key deciding between orders of one
// day. Without orders the result is empty.
QString LatestPrefix(db::Connection& cnYear, const OrderContext& ctx) {
    return cnYear
        .scalar(QStringLiteral("SELECT DocPref FROM SPOrd WHERE NewId = ? AND OldId = ? AND DocId = ? "
                               "ORDER BY DocDate DESC, SPOrdId DESC LIMIT 1"),
                {ctx.newId, ctx.oldId, ctx.kinds.docId})
        .toString();
}

// Returns 0 when nothing matches. An order without lines is passed over, in step with LoadOrder,
// which would not show it. The values must be bound in the order of the placeholders: company,
// year, two kinds, prefix, number.
qint32 FindOrder(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo) {
    return cnYear
        .scalar(QStringLiteral(
                    "SELECT o.SPOrdId FROM SPOrd o WHERE o.NewId = ? AND o.OldId = ? AND o.%1 AND %2 "
                    "AND o.DocNo = ? AND EXISTS (SELECT 1 FROM SPOrdDet d WHERE d.SPOrdId = o.SPOrdId) "
                    "ORDER BY o.SPOrdId LIMIT 1")
                    .arg(kOfKinds, kSamePrefix),
                QVariantList{ctx.newId, ctx.oldId} + kindIds(ctx) + QVariantList{prefix, docNo})
        .toInt();
}

// Empty when the key is missing or belongs to another company, year or kind. The save, delete and
// cancel call it inside their transactions, so the comparison with the order shown rests on the
// row as it is at that moment.
std::optional<StoredNumber> ReadNumber(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId) {
    db::Recordset rs = cnYear.query(
        QStringLiteral(
            "SELECT DocPref, DocNo, DocId, ActId, DocDate FROM SPOrd WHERE SPOrdId = ? AND NewId = ? "
            "AND OldId = ? AND %1")
            .arg(kOfKinds),
        QVariantList{spOrdId, ctx.newId, ctx.oldId} + kindIds(ctx));
    if (rs.eof()) return std::nullopt;
    return StoredNumber{rs.value(0).toString(), db::readId(rs, 1), int(db::readId(rs, 2)),
                        qint32(db::readId(rs, 3)), db::readDate(rs, 4)};
}

// Lists active orders that have lines, in key order, which is the order of entry and need not be
// the order of the numbers.
QList<BrowseRow> BrowseList(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix) {
    QString sql =
        QStringLiteral("SELECT o.SPOrdId, o.DocNo FROM SPOrd o WHERE o.NewId = ? AND o.OldId = ? "
                       "AND o.DocId = ? AND EXISTS (SELECT 1 FROM SPOrdDet d WHERE d.SPOrdId = o.SPOrdId)");
    QVariantList params{ctx.newId, ctx.oldId, ctx.kinds.docId};
    // A blank prefix means orders of all prefixes. The condition and its value are added together,
    // or the placeholders would no longer match.
    if (!prefix.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + kSamePrefix;
        params << prefix;
    }
    sql += QStringLiteral(" ORDER BY o.SPOrdId");
    QList<BrowseRow> out;
    for (db::Recordset rs = cnYear.query(sql, params); !rs.eof(); rs.next())
        out.append({qint32(db::readId(rs, 0)), db::readId(rs, 1)});
    return out;
}

QList<ExtraRow> ExtraDefinitions(db::Connection& cnMaster, int newId) {
    return ExtraDefinitions(cnMaster, newId, kPurchaseOrder);
}

// Gives the defined fields with empty values; LoadOrder fills in what an order has stored.
QList<ExtraRow> ExtraDefinitions(db::Connection& cnMaster, int newId, int docId) {
    QList<ExtraRow> out;
    db::Recordset rs =
        cnMaster.query(QStringLiteral("SELECT SPFldId, SpFldName, SpFldValid FROM SpFldMst "
                                      "WHERE SpFldNewId = ? AND SpFldDocId = ? "
                                      "AND trim(ifnull(SpFldDocType, '')) = '2' ORDER BY SPFldId"),
                       {newId, docId});
    for (; !rs.eof(); rs.next()) {
        ExtraRow e;
        e.fldId = rs.value(0).toInt();
        e.name = rs.value(1).toString();
        e.valid = rs.value(2).toString();
        out.append(e);
    }
    return out;
}

std::optional<OrderDoc> LoadOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                                  qint32 spOrdId) {
    // Every column, so that the mark of the rows is worked out as they are read.
    const docservices::DocTable& table = docservices::kOrderTable;
    // Rows are added while they are read: header, lines, terms, then extra fields. The sum is
    // complete only after the last loop, so result() is taken at the end.
    docservices::MarkSum mark;
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT * FROM SPOrd WHERE SPOrdId = ? AND NewId = ? AND OldId = ? AND %1")
            .arg(kOfKinds),
        QVariantList{spOrdId, ctx.newId, ctx.oldId} + kindIds(ctx));
    if (h.eof()) return std::nullopt;
    mark.addHeader(table, h);

    OrderDoc doc;
    OrderHeader& hd = doc.header;
    hd.spOrdId = h["SPOrdId"].toInt();
    hd.docId = h["DocId"].toInt();
    hd.docPref = h["DocPref"].toString();
    hd.docNo = db::readId(h, QStringLiteral("DocNo"));
    hd.docDate = day(h, "DocDate");
    hd.effDate = day(h, "EffDate");
    hd.actId = h["ActId"].toInt();
    hd.jobWork = h["IdMark1"].toString();
    hd.color = h["IdMark2"].toString();
    // The codes "1" and "2" are what SaveOrder writes for BO and SC. Any other text shows as no
    // type.
    const QString ordType = h["OrdType"].toString().trimmed();
    hd.ordType = ordType == QLatin1String("1")   ? QStringLiteral("BO")
                 : ordType == QLatin1String("2") ? QStringLiteral("SC")
                                                 : QString();
    // The column is text. The fraction is cut off first, so the raw value is a whole multiple of
    // Scale and the division gives the plain number. Results outside 1 to 4 become None, which
    // also keeps the cast within the known tax types.
    const int tax = int(Num(h["STaxType"].toString()).trunc().raw() / Currency::Scale);
    hd.staxType = (tax >= 1 && tax <= 4) ? DocTax(tax) : DocTax::None;
    hd.remarks = h["DocRmk"].toString();
    hd.sttsId = h["SttsId"].toString().trimmed();
    hd.openQty = h["OrdIsOpen"].toString().trimmed() == QLatin1String("1");

    Footer& f = doc.footer;
    // Box b belongs to column b, rates and values taking turns. SaveOrder has the same list, and
    // an entry moved in one list alone would put amounts into the wrong boxes.
    const char* boxCols[ChargeBoxCount] = {"PackChrgRate", "PackChrgVal", "DiscRate",    "DiscVal",
                                           "ETRate",       "ETVal",       "LessOthRate", "LessOthVal",
                                           "STaxRate",     "STaxVal",     "OctrRate",    "OctrVal",
                                           "AddOthRate",   "AddOthVal",   "AORate2",     "AOVal2"};
    for (int b = 0; b < ChargeBoxCount; ++b)
        f.box[b] = R2(cur(h, boxCols[b]));
    f.dutyRate = R2(cur(h, "ExcRate"));
    f.dutyVal = R2(cur(h, "ExcVal"));
    f.round = R2(cur(h, "RoundUp"));
    // The header row is let go here, so whatever is needed from it has to be read above.
    h = db::Recordset();

    db::Recordset party =
        cnMaster.query(QStringLiteral("SELECT ActUsrCode1, ActName FROM ActMst WHERE ActId = ?"), {hd.actId});
    // A party missing from the masters does not stop the load; its code and name stay empty.
    if (!party.eof()) {
        hd.actCode = party.value(0).toString();
        hd.actName = party.value(1).toString();
    }

    struct Prd {
        QString code, name;
    };
    // Products and units are looked up once per id for the whole order. A product that isn't found
    // is remembered as an empty entry, so it is not asked for again on the next line.
    QHash<qint32, Prd> products;
    QHash<qint32, QString> units;
    db::Recordset d = cnYear.query(
        QStringLiteral("SELECT * FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo, SPOrdDetId"), {spOrdId});
    for (; !d.eof(); d.next()) {
        mark.addRow(table.lines, d);
        OrderLine l;
        l.srNo = d["SrNo"].toInt();
        // The number the line had when loaded. It stays with the line when others are removed or
        // added, and keepTakes uses it to match what later documents took.
        l.storedSrNo = l.srNo;
        l.prdId = d["PrdId"].toInt();
        if (!products.contains(l.prdId)) {
            db::Recordset p = cnMaster.query(
                QStringLiteral("SELECT PrdCode, PrdName FROM PrdMst WHERE PrdId = ?"), {l.prdId});
            products.insert(l.prdId, p.eof() ? Prd{} : Prd{p.value(0).toString(), p.value(1).toString()});
        }
        l.prdCode = products.value(l.prdId).code;
        l.prdName = products.value(l.prdId).name;
        l.unitId = d["UnitId"].toInt();
        if (!units.contains(l.unitId))
            units.insert(
                l.unitId,
                cnMaster.scalar(QStringLiteral("SELECT UnitSName FROM UnitMst WHERE UnitId = ?"), {l.unitId})
                    .toString());
        l.unitName = units.value(l.unitId);
        // The rate as stored is kept beside l.rate because the amount below is worked out from it
        // and not from the R2 result.
        const Currency rate = cur(d, "Rate");
        l.rate = R2(rate);
        l.discRate = R2(cur(d, "Disc1Rate"));
        l.discVal = R2(cur(d, "Disc1Val"));
        l.edRate = R2(cur(d, "EDRate"));
        l.edVal = R2(cur(d, "EDVal"));
        l.staxRate = R2(cur(d, "STax1Rate"));
        l.staxVal = R2(cur(d, "STax1Val"));
        // Cess is kept in ExRate and ExPUnit, whatever the column names suggest; SaveOrder writes
        // it there.
        l.cessRate = R2(cur(d, "ExRate"));
        l.cessVal = R2(cur(d, "ExPUnit"));
        l.packVal = R2(cur(d, "PackChrgVal"));
        // Only the first character counts: "2" is LST, "3" is CST, and the "0" SaveOrder writes
        // for no type gives an empty text.
        const QString ext = d["PrdExt3"].toString();
        l.taxType = ext.startsWith(QLatin1Char('2'))   ? QStringLiteral("LST")
                    : ext.startsWith(QLatin1Char('3')) ? QStringLiteral("CST")
                                                       : QString();
        const Currency qty = cur(d, "Qty");
        // A stored quantity of -1 marks an "Open" line. It has no quantity to multiply, so
        // quantity, amount and totals keep their initial values, while rates and tax values are
        // still loaded.
        if (qty == Currency(-1)) {
            l.open = true;
        } else {
            l.qty = qty;
            l.amount = LineFigures::Amount(qty, rate);
            // With an amount of 100.00, sales tax of 4.00 and a discount of 10.00 the total is
            // 94.00 and the subtotal 90.00. Duty, cess and packing are not part of either.
            l.total = R2(l.amount + l.staxVal - l.discVal);
            l.subTotal = R2(l.amount - l.discVal);
        }
        l.remark = d["DRemark"].toString();
        doc.lines.append(l);
    }
    d = db::Recordset();
    // An order without lines does not show.
    if (doc.lines.isEmpty()) return std::nullopt;

    for (db::Recordset t = cnYear.query(
             QStringLiteral("SELECT * FROM SPOrdTerm WHERE SPOrdId = ? ORDER BY SPOrdTermId"), {spOrdId});
         !t.eof(); t.next()) {
        // The table description is used by position: own[0] stands for the terms and own[1] for
        // the extra fields. Reordering them would mark the rows under the wrong table.
        mark.addRow(table.own[0], t);
        TermRow row;
        row.termId = t["TermId"].toInt();
        row.value = t["TermVal"].toString();
        row.termName =
            cnMaster.scalar(QStringLiteral("SELECT TermName FROM TermMst WHERE TermId = ?"), {row.termId})
                .toString();
        doc.terms.append(row);
    }

    QHash<qint32, QString> values;
    // The extra-field rows of the mark's table, in key order: a later row of a field wins.
    for (db::Recordset x = cnYear.query(QStringLiteral("SELECT * FROM SpFldDet WHERE SPId = ? AND %1 "
                                                       "ORDER BY SpFldDetId")
                                            .arg(QLatin1String(table.own[1].where)),
                                        {spOrdId});
         !x.eof(); x.next()) {
        mark.addRow(table.own[1], x);
        values.insert(x["SPFldId"].toInt(), x["SpFldVal"].toString());
    }
    // The definitions decide what is shown. A defined field without a stored row gets an empty
    // value, and a stored value whose field is no longer defined does not reach the document.
    doc.extras = ExtraDefinitions(cnMaster, ctx.newId, ctx.kinds.docId);
    for (ExtraRow& e : doc.extras)
        e.value = values.value(e.fldId);

    hd.lnkTrn1Id = LnkMdl::LinkUseId(cnYear, kOrderFamily, spOrdId, ctx.newId, ctx.oldId);
    // Needs both the finished lines and the footer boxes read above, so it can't move up.
    RebuildStoredFooter(doc.lines, f);
    doc.mark = mark.result();
    return doc;
}

// Whether the order is used and whether it is scheduled are asked separately, since either can
// hold without the other. The link steps are asked only for a used order; for an unused one both
// forbid flags keep their defaults.
OrderUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx, qint32 spOrdId) {
    OrderUse u;
    u.used = LnkMdl::IsUsed(cnYear, kOrderFamily, spOrdId);
    u.scheduled = cnYear.exists(QStringLiteral("SELECT 1 FROM SPOrdSch WHERE SPOrdId = ?"), {spOrdId});
    if (u.used) {
        u.forbidEdit = LnkMdl::StepsForbidEdit(cnMaster, ctx.newId, kOrderFamily, ctx.kinds.docId);
        u.forbidDelete = LnkMdl::StepsForbidDelete(cnMaster, ctx.newId, kOrderFamily, ctx.kinds.docId);
    }
    return u;
}

// A shortfall names a product by id alone. The first line with that product supplies the name and
// code for the text; without a shortfall or a matching line the general detail is used.
QString RefusalText(const LnkMdl::LinkRefused& refusal, const QList<OrderLine>& lines) {
    if (refusal.shortfall())
        for (const OrderLine& l : lines)
            if (l.prdId == refusal.shortfall()->prdId)
                return LnkMdl::RefusalDetail(refusal, l.prdName, l.prdCode);
    return LnkMdl::RefusalDetail(refusal);
}

QString RenumberedText(const SaveResult& r) {
    return QStringLiteral("Order No. %1 has been taken by another order meanwhile.\nThis order is saved as "
                          "Order No. %2.")
        .arg(numberText(r.docPref, r.typedNo), numberText(r.docPref, r.docNo));
}

// Writes a new order or replaces the rows of an existing one. The year database is written and the
// masters are only read. A refusal returns before the commit, and exceptions raised inside the try
// become a message in the result, so a caller must look at r.ok.
SaveResult SaveOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                     const SaveRequest& req) {
    SaveResult r;
    const OrderHeader& h = req.doc.header;
    const Footer& f = req.doc.footer;
    // Links are taken up when a new order is first saved. An edit passes no step and no link ids,
    // even if its status still says that it came from links.
    const bool takesLinks = req.isNew && h.sttsId.trimmed() == kFromLinks;
    const QString validation = QStringLiteral("Validation Message");
    auto refused = [&r](const QString& text, const QString& title, docservices::Tone tone) {
        // Starts from a fresh result so that typedNo or renumbered, set before the refusal, don't
        // leak into it. It fills the outer r as well as returning it, which lets a caller add to r
        // afterwards.
        r = SaveResult{};
        r.message = text;
        r.title = title;
        r.tone = tone;
        return r;
    };
    try {
        // Checks and writes share this transaction, so what a check has seen and what is then
        // written belong together.
        db::Transaction tx(cnYear);
        qint32 id = 0;
        QString pref;
        qint64 no = 0;
        if (req.isNew) {
            id = db::nextKey32(cnYear, QStringLiteral("SPOrd"), QStringLiteral("SPOrdId"));
            pref = h.docPref;
            no = h.docNo;
            r.typedNo = no;
            // The typed number is tested before the search for a free one, so a number that is too
            // large is refused and not silently replaced.
            if (no > kMaxDocNo)
                return refused(NumberTooLargeText(pref, no), validation, docservices::Tone::Warning);
            // The number again, inside the transaction: active and cancelled documents keep theirs.
            if (cnYear.exists(
                    QStringLiteral("SELECT 1 FROM SPOrd WHERE NewId = ? AND OldId = ? AND %1 AND %2 "
                                   "AND DocNo = ?")
                        .arg(kOfKinds, kSamePrefix),
                    QVariantList{ctx.newId, ctx.oldId} + kindIds(ctx) + QVariantList{pref, no})) {
                const qint64 top = maxDocNo(cnYear, ctx, pref);
                if (top >= kMaxDocNo)
                    return refused(NoNumberLeftText(pref), validation, docservices::Tone::Warning);
                // The next number follows the highest one and gaps are not filled: if 41 is taken
                // and the highest is 57, the order is saved as 58. typedNo keeps the 41 for the
                // message.
                no = top + 1;
                r.renumbered = true;
            }
        } else {
            const std::optional<StoredNumber> stored = ReadNumber(cnYear, ctx, h.spOrdId);
            // A missing row comes back as Gone, so past this check stored has a value and may be
            // read without another test.
            const docservices::Shown was = compareStored(cnYear, stored, h.spOrdId, req.shown);
            if (was != docservices::Shown::Same)
                return refused(refusalText(ctx, stored, req.shown, was, "save"), QString(),
                               docservices::Tone::Warning);
            id = h.spOrdId;
            // An edit keeps its stored prefix and number, whatever the header of the request says.
            // The UPDATE below does not write them; they go on to the link document and the
            // result.
            pref = stored->docPref;
            no = stored->docNo;
            // The rules of the edit again, inside the transaction: another user may have made a
            // schedule for the order, or drawn on it, since it was loaded.
            const OrderUse use = ReadUse(cnYear, cnMaster, ctx, id);
            // A schedule blocks only a change of the date, vendor or Open Quantity. Other edits of
            // a scheduled order go on to the checks below.
            if (use.scheduled && scheduleLocksChanged(cnYear, id, h))
                return refused(ScheduledMeanwhileText(), validation, docservices::Tone::Warning);
            if (use.forbidEdit)
                return refused(LnkMdl::EditForbiddenText(), validation, docservices::Tone::Information);
            // The steps may allow editing a used order. Then the date and party are checked
            // against the takers first, and the lines against the quantities taken after that.
            if (use.used) {
                // Clerks who pressed Edit before the take still see the date and the party open.
                if (const std::optional<QString> moved = LnkMdl::KeepTakers(
                        cnYear, kOrderFamily, id, {stored->docDate, stored->actId}, {h.docDate, h.actId}))
                    return refused(*moved, validation, docservices::Tone::Information);
                if (const std::optional<LnkMdl::TakeRefusal> cut =
                        keepTakes(cnYear, cnMaster, ctx, id, req.doc.lines)) {
                    refused(cut->text, validation, docservices::Tone::Information);
                    // The line at fault goes back with the refusal. It must be set after
                    // refused(), which clears r.
                    r.line = cut->line;
                    return r;
                }
            }
        }
        // Thrown, not returned through refused(), so that it is shown like any other link refusal,
        // under the save error heading.
        if (takesLinks && req.agQDefId <= 0)
            throw LnkMdl::LinkRefused(QStringLiteral("No link step was chosen."));

        // The party's group is copied into the order and the link document. A party that isn't
        // found gives group 0.
        const qint32 grpId =
            cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {h.actId}).toInt();

        // Names and values are two lists matched by position. Whatever is added to or removed from
        // one must be added or removed at the same place in the other.
        QStringList cols{QStringLiteral("NewId"),   QStringLiteral("OldId"),   QStringLiteral("LocId"),
                         QStringLiteral("SManId"),  QStringLiteral("DocId"),   QStringLiteral("DocDate"),
                         QStringLiteral("GrpId"),   QStringLiteral("ActId"),   QStringLiteral("CNTId"),
                         QStringLiteral("IdMark1"), QStringLiteral("IdMark2"), QStringLiteral("EffDate"),
                         QStringLiteral("STaxType")};
        QVariantList vals{ctx.newId, ctx.oldId, ctx.locId, 0,         ctx.kinds.docId, h.docDate,
                          grpId,     h.actId,   0,         h.jobWork, h.color,         h.effDate};
        // With taxes per line the order has no tax type of its own and gets the empty text.
        // Otherwise None is written as null and a chosen type as its number from 1 to 4, which
        // LoadOrder reads back.
        if (req.perLineTax)
            vals << QString();
        else
            vals << (h.staxType == DocTax::None ? QVariant() : QVariant(int(h.staxType)));
        const char* boxCols[ChargeBoxCount] = {"PackChrgRate", "PackChrgVal", "DiscRate",    "DiscVal",
                                               "ETRate",       "ETVal",       "LessOthRate", "LessOthVal",
                                               "STaxRate",     "STaxVal",     "OctrRate",    "OctrVal",
                                               "AddOthRate",   "AddOthVal",   "AORate2",     "AOVal2"};
        for (int b = 0; b < ChargeBoxCount; ++b) {
            cols << QString::fromLatin1(boxCols[b]);
            vals << dbl(f.box[b]);
        }
        cols << QStringLiteral("ExcRate") << QStringLiteral("ExcVal") << QStringLiteral("TransIns")
             << QStringLiteral("LORate2") << QStringLiteral("LOVal2") << QStringLiteral("Ext1")
             << QStringLiteral("Ext2") << QStringLiteral("Ext3") << QStringLiteral("RoundUp")
             << QStringLiteral("LinkId") << QStringLiteral("DocAmt") << QStringLiteral("DocRmk")
             << QStringLiteral("SttsId") << QStringLiteral("UserId") << QStringLiteral("OrdIsOpen");
        // DocAmt and LinkId are written as 0 here; the order's amount travels in the link document
        // further down. Open Quantity is "1" for yes and "2" for no, as LoadOrder and the schedule
        // check expect.
        vals << dbl(f.dutyRate) << dbl(f.dutyVal) << 0 << 0 << 0 << QString() << 0 << QString()
             << dbl(f.round) << 0 << 0 << h.remarks << h.sttsId << ctx.userId
             << (h.openQty ? QStringLiteral("1") : QStringLiteral("2"));
        // The window with taxes per line has none of the charges these columns
        // hold and leaves them unwritten: a new order has none, and an order
        // it edits keeps them as stored (one saved by the charges-layout
        // window keeps its excise value and its charges).
        if (req.perLineTax)
            for (qsizetype i = cols.size() - 1; i >= 0; --i)
                if (kChargesLayoutOnly.contains(cols[i])) {
                    // Running from the end keeps the positions still to be visited unchanged after
                    // a removal, and both lists lose the same position.
                    cols.removeAt(i);
                    vals.removeAt(i);
                }
        // With no order type chosen a new row gets the empty text and an edit keeps the stored one.
        const QString ordType = h.ordType.trimmed().toUpper();
        if (ordType == QLatin1String("BO") || ordType == QLatin1String("SC")) {
            cols << QStringLiteral("OrdType");
            vals << (ordType == QLatin1String("BO") ? QStringLiteral("1") : QStringLiteral("2"));
        } else if (req.isNew) {
            cols << QStringLiteral("OrdType");
            vals << QString();
        }

        if (req.isNew) {
            // The three extra placeholders are for SPOrdId, DocPref and DocNo, which stand ahead
            // of the list: 30 columns need 33.
            QStringList marks(cols.size() + 3, QStringLiteral("?"));
            cnYear.execute(QStringLiteral("INSERT INTO SPOrd (SPOrdId, DocPref, DocNo, %1) VALUES (%2)")
                               .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                           QVariantList{id, pref, no} + vals);
        } else {
            // Joining turns the columns A and B into "A = ?, B = ?", the last " = ?" coming from
            // the frame. The key is bound last, after the column values.
            cnYear.execute(QStringLiteral("UPDATE SPOrd SET %1 = ? WHERE SPOrdId = ?")
                               .arg(cols.join(QStringLiteral(" = ?, "))),
                           vals + QVariantList{id});
            // Lines, terms and extra fields are not updated in place: the old rows go and the
            // loops below write the request's rows under new keys. What the request leaves out is
            // therefore gone after an edit.
            cnYear.execute(QStringLiteral("DELETE FROM SPOrdDet WHERE SPOrdId = ?"), {id});
            cnYear.execute(QStringLiteral("DELETE FROM SPOrdTerm WHERE SPOrdId = ?"), {id});
            // SPId alone is not enough here. The type condition leaves alone rows of other
            // document types that have the same id.
            cnYear.execute(
                QStringLiteral(
                    "DELETE FROM SpFldDet WHERE trim(ifnull(SpFldDocType, '')) = '2' AND SPId = ?"),
                {id});
        }

        const QList<OrderLine>& lines = req.doc.lines;
        QList<LnkMdl::LinkLine> linkLines;
        // One key is fetched and then counted up in memory for the lines that follow. This relies
        // on the surrounding transaction and on no other insert into the table in between. Terms
        // and extra fields do the same.
        qint64 detId = db::nextKey(cnYear, QStringLiteral("SPOrdDet"), QStringLiteral("SPOrdDetId"));
        for (int i = 0; i < lines.size(); ++i) {
            const OrderLine& l = lines[i];
            const QString type = l.taxType.trimmed().toUpper();
            const QString ext3 = type == QLatin1String("LST")   ? QStringLiteral("2")
                                 : type == QLatin1String("CST") ? QStringLiteral("3")
                                                                : QStringLiteral("0");
            // Lines are numbered anew from 1 in list order. An "Open" line is stored with quantity
            // -1, the mark LoadOrder looks for. The remark goes to DRemark, and with taxes per
            // line to RgPgNo as well.
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdDet (SPOrdDetId, SPOrdId, SrNo, PrdId, Qty, UnitId, Rate, "
                    "EDRate, EDVal, STax1Rate, STax1Val, Disc1Rate, Disc1Val, Disc2Rate, Disc2Val, "
                    "ExRate, ExPUnit, RgEntNo, RgPgNo, DRemark, PrdExt3, Qty1, PrdAmt, "
                    "PackChrgRate, PackChrgVal) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, '', ?, ?, ?, 0, 0, 0, ?)"),
                {detId++, id, i + 1, l.prdId, l.open ? -1.0 : dbl(l.qty), l.unitId, dbl(l.rate),
                 dbl(l.edRate), dbl(l.edVal), dbl(l.staxRate), dbl(l.staxVal), dbl(l.discRate),
                 dbl(l.discVal), dbl(l.cessRate), dbl(l.cessVal), req.perLineTax ? l.remark : QString(),
                 l.remark, ext3, dbl(l.packVal)});
            LnkMdl::LinkLine ll;
            ll.srNo = i + 1;
            ll.prdId = l.prdId;
            // The links get zero for an "Open" line, not the -1 of the stored row, because such a
            // line has no quantity to offer.
            ll.qty = l.open ? Currency() : l.qty;
            ll.rate = l.rate;
            ll.lnkNew1Id = takesLinks ? l.lnkNew1Id : 0;
            ll.lnkNew2Id = takesLinks ? l.lnkNew2Id : 0;
            ll.useSrNo = 1;
            linkLines.append(ll);
        }

        qint64 termId = db::nextKey(cnYear, QStringLiteral("SPOrdTerm"), QStringLiteral("SPOrdTermId"));
        for (const TermRow& t : req.doc.terms) {
            // Rows left without a term are dropped and use up no key.
            if (!t.hasTerm()) continue;
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO SPOrdTerm (SPOrdTermId, SPOrdId, TermId, TermVal) VALUES (?, ?, ?, ?)"),
                {termId++, id, t.termId, t.value});
        }
        qint64 fldId = db::nextKey(cnYear, QStringLiteral("SpFldDet"), QStringLiteral("SpFldDetId"));
        // Fields with an empty value get a row too.
        for (const ExtraRow& e : req.doc.extras)
            cnYear.execute(
                QStringLiteral("INSERT INTO SpFldDet (SpFldDetId, SPId, SpFldDocType, SPFldId, SpFldVal) "
                               "VALUES (?, ?, '2', ?, ?)"),
                {fldId++, id, e.fldId, e.value});

        LnkMdl::LinkDoc ld;
        ld.docType = kOrderFamily;
        ld.trnId = id;
        ld.docId = ctx.kinds.docId;
        ld.newId = ctx.newId;
        ld.oldId = ctx.oldId;
        ld.locId = ctx.locId;
        ld.docPref = pref;
        ld.docNo = no;
        ld.docDate = h.docDate;
        ld.grpId = grpId;
        ld.actId = h.actId;
        // The amount handed to the links is the net with taxes per line and the gross otherwise.
        ld.docAmt = req.perLineTax ? f.net : f.gross;
        ld.userId = ctx.userId;
        LnkMdl::SaveOptions opt;
        // An order with Open Quantity makes no offer to later documents.
        opt.offer = !h.openQty;
        opt.useStep = takesLinks ? req.agQDefId : 0;
        opt.picked = req.picked;
        // Runs after the order's rows are written but before the commit. A refusal raised in here
        // skips the commit, so the order is not saved without its links.
        const LnkMdl::SaveResult links = LnkMdl::SaveLinks(cnYear, cnMaster, ld, linkLines, opt);

        tx.commit();
        // Success is recorded only once the commit has gone through. The number returned is the
        // one saved, which may differ from the one typed.
        r.ok = true;
        r.spOrdId = id;
        r.docNo = no;
        r.docPref = pref;
        r.lnkTrn1Id = links.lnkTrn1Id;
        // A renumbered order is a success with a message, so a text in the result does not by
        // itself mean failure.
        if (r.renumbered) {
            r.message = RenumberedText(r);
            r.title = QStringLiteral("Informative message");
            r.tone = docservices::Tone::Information;
        }
    } catch (const LnkMdl::LinkRefused& e) {
        // The result may already carry a typed number or the renumbered flag from the failed
        // attempt, so it starts afresh. This handler stands ahead of the general one to show which
        // product fell short.
        r = SaveResult{};
        r.message = LnkMdl::saveErrorText();
        r.detail = RefusalText(e, req.doc.lines);
        r.title = QStringLiteral("Save Error");
        r.tone = docservices::Tone::Information;
    } catch (const std::exception& e) {
        r = SaveResult{};
        r.message =
            dbErrorText(QStringLiteral("The %1 could not be saved; nothing was written.").arg(noun(ctx)), e);
        r.title = QStringLiteral("Save Error");
        r.tone = docservices::Tone::Error;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

// Refuses when the order is no longer the one shown, has a schedule, or is used by documents whose
// steps forbid the deletion. Otherwise it removes the order, its dependent rows and its links
// together. As in SaveOrder, failures come back in the result.
StoreResult DeleteOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                        qint32 spOrdId, const std::optional<docservices::DocNumber>& shown) {
    StoreResult r;
    const QString validation = QStringLiteral("Validation Message");
    try {
        db::Transaction tx(cnYear);
        const std::optional<StoredNumber> stored = ReadNumber(cnYear, ctx, spOrdId);
        if (const docservices::Shown was = compareStored(cnYear, stored, spOrdId, shown);
            was != docservices::Shown::Same) {
            r.message = refusalText(ctx, stored, shown, was, "delete");
            r.tone = docservices::Tone::Warning;
            return r;
        }
        const OrderUse use = ReadUse(cnYear, cnMaster, ctx, spOrdId);
        // Unlike in an edit, any schedule at all stops the deletion, whether or not the order is
        // used.
        if (use.scheduled) {
            r.message = QStringLiteral("Can't Delete. Schedule is defined for this order.");
            r.title = validation;
            r.tone = docservices::Tone::Error;
            return r;
        }
        // Set only for a used order. One that is used but whose steps allow deletion passes, and
        // its links are removed below.
        if (use.forbidDelete) {
            r.message = LnkMdl::DeleteForbiddenText();
            r.title = validation;
            r.tone = docservices::Tone::Error;
            return r;
        }
        cnYear.execute(QStringLiteral("DELETE FROM SPOrd WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdDet WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(QStringLiteral("DELETE FROM SPOrdTerm WHERE SPOrdId = ?"), {spOrdId});
        cnYear.execute(
            QStringLiteral("DELETE FROM SpFldDet WHERE trim(ifnull(SpFldDocType, '')) = '2' AND SPId = ?"),
            {spOrdId});
        LnkMdl::LinkDoc ld;
        ld.docType = kOrderFamily;
        ld.trnId = spOrdId;
        // The stored kind is taken and not the context's active one, because a cancelled order can
        // be deleted too.
        ld.docId = stored->docId;
        ld.newId = ctx.newId;
        ld.oldId = ctx.oldId;
        // Kept inside the transaction, so the order and its links go together or not at all.
        LnkMdl::DeleteLinks(cnYear, ld);
        tx.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = StoreResult{};
        r.message =
            dbErrorText(QStringLiteral("The %1 could not be deleted; nothing was changed.").arg(noun(ctx)), e,
                        docservices::Write::Delete);
        r.title = QStringLiteral("Delete Error");
        r.tone = docservices::Tone::Error;
        r.busy = docservices::IsBusyError(e);
    }
    return r;
}

// Works as a switch: an active order becomes cancelled and a cancelled one active again. The rows
// stay, and only the kind changes on the order and its offers.
CancelResult CancelOrder(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdId,
                         const std::optional<docservices::DocNumber>& shown) {
    CancelResult r;
    try {
        db::Transaction tx(cnYear);
        const std::optional<StoredNumber> stored = ReadNumber(cnYear, ctx, spOrdId);
        if (!stored) {
            r.ok = true; // no stored order: nothing to write
            return r;
        }
        if (const docservices::Shown was = compareStored(cnYear, stored, spOrdId, shown);
            was != docservices::Shown::Same) {
            r.message = refusalText(ctx, stored, shown, was, "cancel");
            r.tone = docservices::Tone::Warning;
            return r;
        }
        // Without a cancelled kind there is nothing to switch to, and going on would write an
        // invalid DocId.
        if (ctx.kinds.cancelledId <= 0) {
            r.message = QStringLiteral("This document can not be canceled.");
            r.title = QStringLiteral("Informative message");
            r.tone = docservices::Tone::Information;
            return r;
        }
        // Checked directly and without asking the link steps: any use by a later document stops
        // the switch, in both directions.
        if (LnkMdl::IsUsed(cnYear, kOrderFamily, spOrdId)) {
            r.message = LnkMdl::CancelTakenText();
            r.title = QStringLiteral("Informative message");
            r.tone = docservices::Tone::Plain;
            return r;
        }
        const OrderKinds& k = ctx.kinds;
        // With an active kind 5 and a cancelled kind 6, a stored 5 becomes 6 and a stored 6
        // becomes 5. ReadNumber lets no other kind through.
        const int newDocId = stored->docId == k.docId ? k.cancelledId : k.docId;
        // Needed only on the way back to active, where two active orders could end up with one
        // number. The order's own key is left out of the search.
        if (newDocId == k.docId &&
            cnYear.exists(
                QStringLiteral("SELECT 1 FROM SPOrd WHERE NewId = ? AND OldId = ? AND DocId = ? AND %1 "
                               "AND DocNo = ? AND SPOrdId <> ?")
                    .arg(kSamePrefix),
                {ctx.newId, ctx.oldId, k.docId, stored->docPref, stored->docNo, spOrdId})) {
            r.message =
                QStringLiteral("Can't uncancel this order: an active order already has the same number.");
            r.title = QStringLiteral("Validation Message");
            r.tone = docservices::Tone::Information;
            return r;
        }
        cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = ? WHERE SPOrdId = ?"), {newDocId, spOrdId});
        // The offers carry the kind as well and have to change in the same transaction, or they
        // would disagree with the order.
        LnkMdl::SetOffersDocId(cnYear, kOrderFamily, spOrdId, ctx.newId, ctx.oldId, newDocId);
        tx.commit();
        r.ok = true;
        r.changed = true;
        // Tells the caller which way the switch went. changed sets this apart from the case
        // without a stored order, which is also ok but writes nothing.
        r.newDocId = newDocId;
        r.message = QStringLiteral("This document has been canceled successfully.");
        r.title = QStringLiteral("Informative message");
        r.tone = docservices::Tone::Information;
    } catch (const std::exception& e) {
        // Clears whatever was filled in before the error, so a failed switch does not report a new
        // kind.
        r = CancelResult{};
        r.message = dbErrorText(
            QStringLiteral("The order could not be cancelled or uncancelled; nothing was changed."), e,
            docservices::Write::Change);
        r.title = QStringLiteral("Informative message");
        r.tone = docservices::Tone::Error;
    }
    return r;
}

} // namespace orders
