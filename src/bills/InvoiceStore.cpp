/*
 * Saves and deletes purchase invoices, sales bills and delivery challans, each in one transaction
 * on the year's database, together with the stock rows, voucher, excise register, links and TDS
 * journal that belong to them. SaveInvoice fills one SaveState and passes it through the write
 * steps in a fixed order, because the steps leave keys there that later ones store. ReadPostingIds
 * finds those keys again for an edit or a delete, through the MdlsDefM and System rows an earlier
 * save wrote. The questions a window can ask beforehand (ReadUse, CheckEdit, CheckDelete,
 * ChallanBillable) are asked again inside the transaction, against what is stored at that moment.
 * Refusals and failures reach the caller as a result with text, title and tone.
 */
#include "bills/InvoiceStore.h"

#include "bills/SpNumbers.h"
#include "core/LineFigures.h"
#include "core/mdlDate.h"
#include "docservices/DocEntry.h"
#include "docservices/FurModTemp.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/db/Values.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace bills {

namespace {

const QString kValidation = QStringLiteral("Validation Message");
constexpr int kPurchaseModule = 19; // MdlsDefM.MdlId
// The two links a bill can have in MdlsDefM: engine 1 leads to its File1 voucher, engine 2 to its
// SF1 stock header. DeleteInvoice spells the same two numbers out in its SQL, so a further engine
// has to be added there as well.
constexpr int kVoucherEngine = 1;
constexpr int kStockEngine = 2;

// Figures are bound as doubles with the places the Currency holds; dbl2 rounds to two places first
// and serves the TDS figures.
double dbl(const Currency& c) {
    return c.toDouble();
}
double dbl2(const Currency& c) {
    return c.round(2).toDouble();
}

// A refusal found inside the transaction: rolled back and shown as given.
struct Refused {
    // The whole result travels with the throw, so an answer of CheckEdit is passed on unchanged
    // and refuseBelowTaken can add the line concerned before it throws.
    StoreResult result;
};

// A result that refuses with `message` under `title` (empty: the application's title).
StoreResult refused(const QString& message, const QString& title, docservices::Tone tone) {
    // ok is left as a new result has it; only the paths that succeed set it to true.
    StoreResult r;
    r.message = message;
    r.title = title;
    r.tone = tone;
    return r;
}

// Builds the object without throwing it: callers write `throw refusal(...)`, or complete it first.
Refused refusal(const QString& message, const QString& title, docservices::Tone tone) {
    return Refused{refused(message, title, tone)};
}

QString errorDetail(const std::exception& e) {
    return db::ClerkText(e, db::Undone::Save);
}

// What an edit takes from the stored row and not from the request: prefix and number stay as they
// are, the status decides whether editing is allowed, Ext1 lends its tail to the new value, and
// the terms are compared with what the window showed.
struct StoredInvoice {
    QString docPref;
    qint64 docNo = 0;
    QString sttsId;
    QString ext1;
    QString terms; // TermsDelevary
};

// The stored document under the key; none when it is gone.
std::optional<StoredInvoice> readStored(db::Connection& cnYear, const InvoiceContext& ctx, qint32 spId,
                                        int docId) {
    // Company, year and kind are part of the condition, so a key that now belongs to a document of
    // another kind or company counts as gone.
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT DocPref, DocNo, SttsId, Ext1, TermsDelevary FROM SP WHERE SPId = ? "
                       "AND NewId = ? AND OldId = ? AND DocId = ?"),
        {spId, ctx.newId, ctx.oldId, docId});
    if (rs.eof()) return std::nullopt;
    // The status is trimmed because it is compared with a code. Ext1 and the terms stay exactly as
    // stored: one is written back by position, the other compared character by character.
    return StoredInvoice{rs.value(0).toString(), db::readId(rs, 1), rs.value(2).toString().trimmed(),
                         rs.value(3).toString(), rs.value(4).toString()};
}

// What became of the document `shown` under the key since it was shown.
docservices::Shown compareStored(db::Connection& cnYear, const std::optional<StoredInvoice>& stored,
                                 qint32 spId, const std::optional<docservices::DocNumber>& shown) {
    // Decided here because CompareShown is given just the table and the key, while readStored also
    // asked for company, year and kind.
    if (!stored) return docservices::Shown::Gone;
    return docservices::CompareShown(cnYear, docservices::kBillTable, spId, shown);
}

// Table and key names are put into the SQL text, since names cannot be bound; callers pass
// literals. An id of zero or less counts as no row without a query, which is how an id never given
// leads upsert to its insert.
bool rowExists(db::Connection& cn, const char* table, const char* key, qint32 id) {
    if (id <= 0) return false;
    return cn.exists(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {id});
}

// Adds the row under a new key when `id` finds none, then sets the columns.
// Returns the row's key.
qint32 upsert(db::Connection& cn, const char* table, const char* key, qint32 id, const QStringList& cols,
              const QVariantList& vals, const QStringList& insertOnlyCols = {},
              const QVariantList& insertOnlyVals = {}) {
    // An id whose row has meanwhile gone ends here too. The row is then added under a new key, so
    // a caller must keep the returned key in place of the one it passed.
    if (!rowExists(cn, table, key, id)) {
        id = db::nextKey32(cn, QLatin1String(table), QLatin1String(key));
        // Names and values must run in the same order: key, insert-only columns, then the rest.
        // For SF1 that is SF1Id, DocPrefix, DocNo, NewId and so on.
        const QStringList all = QStringList{QString::fromLatin1(key)} + insertOnlyCols + cols;
        const QStringList marks(all.size(), QStringLiteral("?"));
        cn.execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QLatin1String(table), all.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            QVariantList{id} + insertOnlyVals + vals);
        return id;
    }
    // The join gives the columns up to the last but one their mark and the pattern adds the final
    // one: A and B become `SET A = ?, B = ?`. The key's value therefore comes last. Insert-only
    // columns are not touched, so a number given at the insert survives later edits.
    cn.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                   .arg(QLatin1String(table), cols.join(QStringLiteral(" = ?, ")), QLatin1String(key)),
               vals + QVariantList{id});
    return id;
}

// Removes the TDS journal with its lines and the System row that ties it to the bill. Ids of zero
// delete nothing, so callers need not ask whether there is a journal. Both ids end at zero, so
// that a save does not hand back the key of a deleted row.
void deleteJournal(db::Connection& cnYear, PostingIds& ids) {
    if (ids.tdsFile1Id > 0) {
        cnYear.execute(QStringLiteral("DELETE FROM File1 WHERE File1Id = ?"), {ids.tdsFile1Id});
        cnYear.execute(QStringLiteral("DELETE FROM File2 WHERE File1Id = ?"), {ids.tdsFile1Id});
    }
    if (ids.systemId > 0)
        cnYear.execute(QStringLiteral("DELETE FROM System WHERE SystemId = ?"), {ids.systemId});
    ids.tdsFile1Id = 0;
    ids.systemId = 0;
}

// Fills the fields that identify the document, which is what DeleteLinks is given. writeLinks adds
// number, date, party, amount and stock key before it calls SaveLinks.
LnkMdl::LinkDoc linkDoc(const InvoiceContext& ctx, qint32 spId, int docId) {
    LnkMdl::LinkDoc ld;
    ld.docType = kBillFamily;
    ld.trnId = spId;
    ld.docId = docId;
    ld.newId = ctx.newId;
    ld.oldId = ctx.oldId;
    ld.locId = ctx.locId;
    ld.userId = ctx.userId;
    return ld;
}

// ---- the steps of the save, in their order

struct SaveState {
    // The context and the request are held by reference and must outlive the state; SaveInvoice
    // keeps it as a local of the call that received both.
    SaveState(const InvoiceContext& c, const SaveRequest& r) : ctx(c), req(r), docId(DocIdOf(r.layout)) {}
    const InvoiceContext& ctx;
    const SaveRequest& req;
    const int docId;
    // A new bill draws its key inside the transaction, an edit takes it from the header. The SP
    // row, its lines and the postings point to it, so it must be set before the first write step.
    qint32 spId = 0;
    // Prefix and number as they are stored: for a new bill the number forNew settled on, for an
    // edit those already in the row. A prefix or number altered in the request of an edit thus has
    // no effect.
    QString pref;
    qint64 no = 0;
    // The account groups of the party (grp1Id) and of purActId (grp2Id). SaveInvoice sets them
    // before writeHeader, and the voucher stores them again.
    qint32 grp1Id = 0;
    qint32 grp2Id = 0;
    qint32 purActId = 0; // the account the voucher debits
    bool charges() const { return req.layout == InvoiceLayout::Charges; }
    bool sale() const { return req.layout == InvoiceLayout::SalesBill; }
    bool challan() const { return req.layout == InvoiceLayout::Challan; }
    // Covers both the excise and the charges layout. It decides whether register rows and a TDS
    // journal are written and whether the lines carry duty and tax.
    bool purchase() const { return !sale() && !challan(); }
    // A challan always moves its goods.
    bool noStock() const { return req.doc.header.noStock && !challan(); }
    // What LinkSteps answered for this kind of document; lineSourceSrNo looks up a source serial
    // only when it is above 1.
    int linkSteps = 0;
    // Without keys for a new bill, so each upsert inserts. For an edit ReadPostingIds fills it,
    // and the same calls then update the rows of the earlier save.
    PostingIds ids;
    // Read once per save, so the columns filled with the current day agree even when a save runs
    // across midnight.
    QDate today;
};

// Column names with their values, kept side by side; adding a column again
// replaces its value, so a layout may override the common columns.
struct Columns {
    QStringList names;
    QVariantList values;
    // A replaced value keeps its first position, so names and values stay aligned: a challan's
    // empty DueDays takes the place of the days commonHeader added. Names are compared with letter
    // case; one spelled differently would be listed twice and the statement would name the column
    // twice.
    void add(const char* name, const QVariant& value) {
        const QString n = QString::fromLatin1(name);
        const qsizetype at = names.indexOf(n);
        if (at >= 0) {
            values[at] = value;
            return;
        }
        names << n;
        values << value;
    }
};

// Header columns both layouts write alike.
void commonHeader(Columns& c, const SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    const InvoiceFooter& f = s.req.doc.footer;
    const QString noTime = QStringLiteral("00:00");
    c.add("NewId", s.ctx.newId);
    c.add("OldId", s.ctx.oldId);
    c.add("LocId", s.ctx.locId);
    // CNTId and CustId are zero only until a layout sets them: salesHeader fills both,
    // challanHeader fills CustId.
    for (const char* zero :
         {"SManId", "GdnId", "CNTId", "CustId", "CatId", "AmtRct", "File1Id", "FreightVal", "LinkId"})
        c.add(zero, 0);
    c.add("DocId", s.docId);
    c.add("DocDate", h.docDate);
    c.add("DueDays", h.dueDays);
    c.add("Grp1Id", s.grp1Id);
    c.add("Act1Id", h.actId);
    c.add("Grp2Id", s.grp2Id);
    // The counter account as SaveInvoice chose it. Only the excise layout takes it from the
    // header; the other layouts have a fixed one.
    c.add("Act2Id", s.purActId);
    c.add("NatRmvId", h.exGoodId);
    c.add("IdMark1", h.jobName);
    c.add("IdMark2", h.color);
    c.add("PONo", h.orderNo);
    c.add("PODate", h.orderDate);
    c.add("BillNo", h.billNo);
    c.add("BillDate", h.billDate);
    // When the request carries shownTerms, SaveInvoice has compared them with the stored column
    // before this value replaces it.
    c.add("TermsDelevary", h.chapterHead);
    c.add("Destination", h.destination);
    c.add("TPTName", h.transport);
    c.add("VehNo", h.vehicleNo);
    c.add("DocRmk", h.narration);
    c.add("STaxType", h.staxType);
    c.add("DispThrough", QString());
    c.add("DispDocNo", QString());
    c.add("FreightType", QString());
    c.add("DispDocDate", s.today);
    // Today and 00:00 fill the issue and removal columns where a layout has none; salesHeader
    // replaces all four.
    c.add("IssDate", s.today);
    c.add("RemvDate", s.today);
    c.add("IssTime", noTime);
    c.add("RemvTime", noTime);
    c.add("TransIns", dbl(f.transIns));
    c.add("RoundUp", dbl(f.round));
    // Follows noStock() and not the header's flag, so a challan stores "1" even when the request
    // has that flag set.
    c.add("UpStk", s.noStock() ? QStringLiteral("2") : QStringLiteral("1"));
    c.add("SttsId", h.sttsId);
    // On a sales bill this is the key of the challan it was made from. billedByNumber and
    // DeleteInvoice search this column, so its meaning must stay the same in all three places.
    c.add("DCGRN", h.grnTag);
    c.add("UserId", s.ctx.userId);
}

// The excise layout: charges stand on the lines, the footer holds only the
// two other charges and the header the duty rate, and Ext1 starts with the
// bill type.
void exciseHeader(Columns& c, const SaveState& s, const QString& storedExt1) {
    const InvoiceHeader& h = s.req.doc.header;
    const InvoiceFooter& f = s.req.doc.footer;
    for (const char* zero : {"DiscRate", "DiscVal", "STaxRate", "STaxVal", "TOTRate", "TOTVal", "AddOthRate",
                             "AddOthVal", "PackChrgRate", "PackChrgVal", "ExcVal", "ETRate", "ETVal"})
        c.add(zero, 0);
    c.add("ExcRate", dbl(s.req.doc.charges.excRate));
    c.add("DCNo", h.dcNo);
    c.add("DCDate", h.dcDate);
    c.add("LRNo", h.grnNo);
    c.add("LRDate", h.grnDate);
    // The footer's addition goes into the surcharge columns here, and AddOth is zeroed above,
    // whereas chargeChain writes the same footer figures into AddOth. Whoever reads the row back
    // has to know the layout first.
    c.add("SurRate", dbl(f.addOthRate));
    c.add("SurVal", dbl(f.addOthVal));
    c.add("LessOthRate", dbl(f.lessOthRate));
    c.add("LessOthVal", dbl(f.lessOthVal));
    // Only the first character is replaced: a bill type of value 2 and a stored "1AB" give "2AB".
    // For a new bill storedExt1 is empty and the digit stands alone. The tail keeps its position
    // only while the type's value has a single digit.
    c.add("Ext1", QString::number(int(h.billType)) + storedExt1.mid(1));
}

// The charge chain of the layouts with document-level charges: discount,
// sales tax, surcharge, TOT, the footer's additions (and deductions, where
// the layout has them), packing, excise and E.T.
void chargeChain(Columns& c, const DocCharges& k, const InvoiceFooter& f, bool lessOth) {
    c.add("DiscRate", dbl(k.discRate));
    c.add("DiscVal", dbl(k.discVal));
    c.add("STaxRate", dbl(k.staxRate));
    c.add("STaxVal", dbl(k.staxVal));
    c.add("SurRate", dbl(k.surRate));
    c.add("SurVal", dbl(k.surVal));
    c.add("TOTRate", dbl(k.totRate));
    c.add("TOTVal", dbl(k.totVal));
    c.add("AddOthRate", dbl(f.addOthRate));
    c.add("AddOthVal", dbl(f.addOthVal));
    // The deduction columns are written in either case, so an UPDATE leaves no older figure behind
    // in them.
    if (lessOth) {
        c.add("LessOthRate", dbl(f.lessOthRate));
        c.add("LessOthVal", dbl(f.lessOthVal));
    } else {
        c.add("LessOthRate", 0);
        c.add("LessOthVal", 0);
    }
    c.add("PackChrgRate", dbl(k.packRate));
    c.add("PackChrgVal", dbl(k.packVal));
    c.add("ExcRate", dbl(k.excRate));
    c.add("ExcVal", dbl(k.excVal));
    c.add("ETRate", dbl(k.etRate));
    c.add("ETVal", dbl(k.etVal));
}

// The charges layout: every charge box of the footer, GRN and LR numbers
// apart, octroi and the second addition.
void chargesHeader(Columns& c, const SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    const InvoiceFooter& f = s.req.doc.footer;
    const DocCharges& k = s.req.doc.charges;
    // Here the DC columns hold the GRN and the LR columns the LR. In the excise layout the DC
    // columns hold the DC and the LR columns the GRN, so the same column means different papers.
    c.add("DCNo", h.grnNo);
    c.add("DCDate", h.grnDate);
    c.add("LRNo", h.lrNo);
    c.add("LRDate", h.lrDate);
    chargeChain(c, k, f, true);
    c.add("OctrRate", dbl(k.octrRate));
    c.add("OctrVal", dbl(k.octrVal));
    c.add("AORate2", dbl(k.add2Rate));
    c.add("AOVal2", dbl(k.add2Val));
    c.add("LORate2", 0);
    c.add("LOVal2", 0);
    c.add("Ext1", QStringLiteral(" "));
    c.add("Ext2", 0);
    c.add("Ext3", QStringLiteral(" "));
}

// The sales bill: consignee and customer, the challan it was made from, the
// footer's charge chain (C.S.T. in AddOth), dates and times of invoice and
// removal; no bill number, destination or transport.
void salesHeader(Columns& c, const SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    const InvoiceFooter& f = s.req.doc.footer;
    const DocCharges& k = s.req.doc.charges;
    c.add("CNTId", h.consigneeId);
    c.add("CustId", h.customerId);
    c.add("DCNo", h.dcNo);
    c.add("DCDate", h.dcDate);
    c.add("LRNo", h.lrNo);
    c.add("LRDate", h.lrDate);
    c.add("BillNo", QString());
    c.add("BillDate", s.today);
    c.add("Destination", QString());
    c.add("TPTName", QString());
    c.add("STaxType", 0);
    c.add("IssDate", h.issDate);
    c.add("IssTime", h.issTime);
    c.add("RemvDate", h.remvDate);
    c.add("RemvTime", h.remvTime);
    chargeChain(c, k, f, false);
    // Replaces the footer's rounding that commonHeader added, so a sales bill stores none in this
    // column.
    c.add("RoundUp", 0);
}

// The delivery challan carries no charge, tax or amount in its header.
void challanHeader(Columns& c, const SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    c.add("CustId", h.customerId);
    // Works by overriding: NatRmvId, DCGRN and DueDays already have values from commonHeader, and
    // the later add wins. Called in the other order, the request's figures would be stored on the
    // challan.
    c.add("NatRmvId", 0);
    c.add("DCGRN", 0);
    c.add("DueDays", QString());
    c.add("DCNo", QString());
    c.add("DCDate", s.today);
    c.add("LRNo", h.lrNo);
    c.add("LRDate", h.lrDate);
    c.add("Destination", QString());
    c.add("TermsDelevary", QString());
    for (const char* zero : {"DiscRate", "DiscVal", "STaxType", "STaxRate", "STaxVal", "SurRate", "SurVal",
                             "TOTRate", "TOTVal", "AddOthRate", "AddOthVal", "LessOthRate", "LessOthVal",
                             "RoundUp", "PackChrgRate", "PackChrgVal", "ExcRate", "ExcVal", "TransIns"})
        c.add(zero, 0);
}

// Builds the row from the common columns and then one layout's, in that order because the later
// value wins. The UPDATE names neither prefix nor number, so an edited document keeps the ones it
// has.
void writeHeader(db::Connection& cnYear, SaveState& s, const QString& storedExt1) {
    Columns c;
    commonHeader(c, s);
    if (s.sale())
        salesHeader(c, s);
    else if (s.challan())
        challanHeader(c, s);
    else if (s.charges())
        chargesHeader(c, s);
    else
        exciseHeader(c, s, storedExt1);
    if (s.req.isNew) {
        // Three marks more than collected columns, for SPId, DocPref and DocNo at the front.
        const QStringList marks(c.names.size() + 3, QStringLiteral("?"));
        cnYear.execute(QStringLiteral("INSERT INTO SP (SPId, DocPref, DocNo, %1) VALUES (%2)")
                           .arg(c.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       QVariantList{s.spId, s.pref, s.no} + c.values);
    } else {
        cnYear.execute(
            QStringLiteral("UPDATE SP SET %1 = ? WHERE SPId = ?").arg(c.names.join(QStringLiteral(" = ?, "))),
            c.values + QVariantList{s.spId});
    }
}

void writeTdsFigures(db::Connection& cnYear, const SaveState& s) {
    const TdsFigures& t = s.req.doc.tds;
    // Without a row min() is NULL and toInt makes it 0, which leads upsert to insert. An edit thus
    // reuses the bill's row instead of adding a second.
    const qint32 id =
        cnYear.scalar(QStringLiteral("SELECT min(SP1Id) FROM SP1 WHERE SPId = ?"), {s.spId}).toInt();
    // F1 holds the TDS, F2 ecess, F3 hecess and F4 sur, each as rate and value; names and values
    // must keep this order.
    upsert(cnYear, "SP1", "SP1Id", id,
           {QStringLiteral("SPId"), QStringLiteral("F1Rate"), QStringLiteral("F1Val"),
            QStringLiteral("F2Rate"), QStringLiteral("F2Val"), QStringLiteral("F3Rate"),
            QStringLiteral("F3Val"), QStringLiteral("F4Rate"), QStringLiteral("F4Val")},
           {s.spId, dbl2(t.tdsRate), dbl2(t.tdsVal), dbl2(t.ecessRate), dbl2(t.ecessVal), dbl2(t.hecessRate),
            dbl2(t.hecessVal), dbl2(t.surRate), dbl2(t.surVal)});
}

// Must run before the lines, the links and the stock posting link, which all store the SF1 key
// settled here. An edit that switches stock off removes the rows of the earlier save and leaves
// the key at 0, so nothing later points to a deleted header.
void writeStockHeader(db::Connection& cnYear, SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    if (s.noStock()) {
        if (s.ids.sf1Id > 0) {
            cnYear.execute(QStringLiteral("DELETE FROM SF2 WHERE SF1Id = ?"), {s.ids.sf1Id});
            cnYear.execute(QStringLiteral("DELETE FROM SF1 WHERE SF1Id = ?"), {s.ids.sf1Id});
        }
        s.ids.sf1Id = 0;
        return;
    }
    s.ids.sf1Id = upsert(cnYear, "SF1", "SF1Id", s.ids.sf1Id,
                         {QStringLiteral("NewId"), QStringLiteral("OldId"), QStringLiteral("LocId"),
                          QStringLiteral("SManId"), QStringLiteral("GdnId"), QStringLiteral("SttsId"),
                          QStringLiteral("DocId"), QStringLiteral("DocDate"), QStringLiteral("PartyId"),
                          QStringLiteral("UserId")},
                         {s.ctx.newId, s.ctx.oldId, s.ctx.locId, 0, 0, s.ctx.sttsId, s.docId, h.docDate,
                          h.actId, s.ctx.userId},
                         {QStringLiteral("DocPrefix"), QStringLiteral("DocNo")}, {s.pref, s.no});
}

// The source serial that goes into PrdExt4. It is looked up from the offer only for a new bill,
// with more than one link step, on a line that took from an offer. In the other cases the text the
// line came with is stored unchanged.
QString lineSourceSrNo(db::Connection& cnYear, const SaveState& s, const InvoiceLine& l) {
    if (s.req.isNew && s.linkSteps > 1 && l.lnkNew1Id > 0) {
        db::Recordset o = cnYear.query(
            QStringLiteral("SELECT TrnId, DocType FROM LnkNew1 WHERE LnkNew1Id = ?"), {l.lnkNew1Id});
        // The offer may have been deleted since it was picked. The throw gives up the whole save,
        // including the header and the lines already written.
        if (o.eof())
            throw LnkMdl::LinkRefused(QStringLiteral("The offer %1 no longer exists.").arg(l.lnkNew1Id));
        const int sr = mdlLinkQry::GetLinkSrNo(cnYear, s.linkSteps, l.prdId, o.value(0).toInt(),
                                               o.value(1).toString().trimmed());
        return QString::number(sr);
    }
    return l.srcSrNo;
}

// The rate a line stores. A sales bill's one line for a delivery challan
// keeps as many places as give its amount, the challan's value, back; a
// value no stored number gives back is refused, not billed at another rate.
double storedRate(const SaveState& s, const InvoiceLine& l) {
    // Product key -1 marks the one line standing for a whole challan. With quantity 3 and amount
    // 100, a rate of 33.33 gives back only 99.99, so a rate with more places is needed; an
    // ordinary line stores its rate as it is.
    if (!(s.sale() && l.prdId == -1)) return dbl(l.rate);
    if (const std::optional<double> r = LineFigures::RateGivingAmount(l.qty, l.amount)) return *r;
    // No rate turns a zero quantity into an amount, so the line's own rate is stored and the save
    // is not refused for it.
    if (l.qty.isZero()) return dbl(l.rate);
    throw refusal(QStringLiteral("The number is too large."), kValidation, docservices::Tone::Information);
}

// Line columns both layouts write alike.
void commonLine(Columns& c, db::Connection& cnYear, const SaveState& s, const InvoiceLine& l) {
    // These values are a first layer. The layout's own function runs afterwards and may replace
    // them, as salesLine does with discount, duty and tax. The rate and source serial can also
    // throw, which ends the save in the middle of the lines.
    c.add("SrNo", l.srNo);
    c.add("PrdId", l.prdId);
    c.add("Qty", dbl(l.qty));
    c.add("UnitId", l.unitId);
    c.add("Rate", storedRate(s, l));
    c.add("ArtNo", dbl(l.nos));
    c.add("PackId", l.packId);
    c.add("Disc1Rate", dbl(l.discRate));
    c.add("Disc1Val", dbl(l.discVal));
    c.add("Disc2Rate", 0);
    c.add("Disc2Val", 0);
    c.add("EDRate", dbl(l.exRate));
    c.add("EDVal", dbl(l.duty));
    c.add("STax1Rate", dbl(l.taxRate));
    c.add("STax1Val", dbl(l.taxVal));
    c.add("PrdExt4", lineSourceSrNo(cnYear, s, l));
    c.add("SPDetExt", QStringLiteral(" "));
    for (const char* zero : {"Qty1", "Qty2", "Qty3", "Qty4"})
        c.add(zero, 0);
    c.add("RgEntNo", QString());
    c.add("RgPgNo", QString());
}

// The excise layout: duty per unit, both cesses, the packing charge, the
// remark in PrdExt3, and the line's own tax type and Excise/ST choice in
// PrdExt5 (each line keeps its own, so its tax survives the next display).
void exciseLine(Columns& c, const InvoiceLine& l) {
    c.add("ExRate", dbl(l.exRate));
    // Duty per unit to four places: a duty of 100 on 3 units gives 33.3333. A zero quantity stores
    // 0, as there is nothing to divide by.
    c.add("ExPUnit", l.qty.isZero() ? 0.0 : dbl(Currency::mulDiv(l.duty, Currency(1), l.qty, 4)));
    c.add("ECessRate", dbl(l.ecessRate));
    c.add("EcessVal", dbl(l.ecessVal));
    c.add("HECessRate", dbl(l.hecessRate));
    c.add("HECessVal", dbl(l.hecessVal));
    c.add("PackChrgRate", dbl(l.packRate));
    c.add("PackChrgVal", dbl(l.packVal));
    c.add("PrdExt3", l.remark);
    // Read by position: code 3, choice "1" and a rest of "X" give "31X". The code is cut to one
    // character, or the choice would move out of the second place.
    c.add("PrdExt5",
          QString::number(l.taxTypeCode).left(1) +
              (l.exciseSt.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")) +
              l.ext5Rest);
    c.add("DRemark", QStringLiteral(" "));
    for (const char* zero : {"Qty5", "Unit2Id", "Add1Val"})
        c.add(zero, 0);
    c.add("Add1Rate", 1);
}

// The sales documents: the remark in PrdExt3, the bill's excise rate (none on
// a challan); no duty, tax or discount is kept per line.
void salesLine(Columns& c, const SaveState& s, const InvoiceLine& l) {
    // Replaces what commonLine has just added for discount, duty and tax, so this function has to
    // run second.
    for (const char* zero : {"Disc1Rate", "Disc1Val", "ExPUnit", "EDRate", "EDVal", "STax1Rate", "STax1Val"})
        c.add(zero, 0);
    c.add("ExRate", s.sale() ? dbl(l.exRate) : 0.0);
    c.add("PrdExt3", l.remark);
    c.add("PrdExt5", QString());
}

// The charges layout: the tax type's code in PrdExt3 ("2" LST, "3" CST, "0"
// otherwise, the rest kept), the remark in DRemark; duty per unit, cesses,
// packing and additions are not kept per line.
void chargesLine(Columns& c, const InvoiceLine& l) {
    // Blanks around the type and its letter case do not matter: " lst " gives code "2", and with a
    // kept rest of "07" the column becomes "207".
    const QString type = l.taxType.trimmed().toUpper();
    const QString code = type == QLatin1String("LST")   ? QStringLiteral("2")
                         : type == QLatin1String("CST") ? QStringLiteral("3")
                                                        : QStringLiteral("0");
    c.add("ExRate", 0);
    c.add("ExPUnit", 0);
    c.add("PrdExt3", code + l.ext3Rest);
    c.add("PrdExt5", QString());
    c.add("DRemark", l.remark);
}

// Inserts the request's lines anew under new keys. On an edit SaveInvoice must have deleted the
// old SPDet and SF2 rows before, or the document would hold both sets.
void writeLines(db::Connection& cnYear, const SaveState& s) {
    const QList<InvoiceLine>& lines = s.req.doc.lines;

    // Excise rows of products no longer on the invoice go; the others are kept.
    // Sales documents keep no register rows.
    if (s.purchase()) {
        // Products are compared and not lines, so one that merely moved to another line keeps its
        // register row, and with it its ExSrNo, which writeRegister then updates.
        QSet<qint32> products;
        for (const InvoiceLine& l : lines)
            products.insert(l.prdId);
        // The keys are collected first and deleted once the recordset is closed, so no row is
        // removed while the query over the same table is still being read.
        QList<qint32> gone;
        for (db::Recordset rs = cnYear.query(
                 QStringLiteral("SELECT EX1Id, ExPrdId FROM EX1 WHERE ExTrnId = ? AND ExDocId = ?"),
                 {s.spId, kPurchaseInvoice});
             !rs.eof(); rs.next())
            if (!products.contains(rs.value(1).toInt())) gone.append(rs.value(0).toInt());
        for (qint32 id : gone)
            cnYear.execute(QStringLiteral("DELETE FROM EX1 WHERE EX1Id = ?"), {id});
    }

    for (const InvoiceLine& l : lines) {
        Columns c;
        commonLine(c, cnYear, s, l);
        if (!s.purchase())
            salesLine(c, s, l);
        else if (s.charges())
            chargesLine(c, l);
        else
            exciseLine(c, l);
        // Two marks more than collected columns, for SPDetId and SPId.
        const QStringList marks(c.names.size() + 2, QStringLiteral("?"));
        cnYear.execute(
            QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, %1) VALUES (%2)")
                .arg(c.names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            QVariantList{db::nextKey(cnYear, QStringLiteral("SPDet"), QStringLiteral("SPDetId")), s.spId} +
                c.values);

        // Stored positive either way: the stock queries read the direction from SF1.DocId.
        if (!s.noStock())
            cnYear.execute(QStringLiteral("INSERT INTO SF2 (SF2Id, SF1Id, SrNo, PrdId, Qty, UnitId, Rate) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {db::nextKey(cnYear, QStringLiteral("SF2"), QStringLiteral("SF2Id")), s.ids.sf1Id,
                            l.srNo, l.prdId, dbl(l.qty), l.unitId, dbl(l.rate)});
    }
}

struct ProductRow {
    // Points into the request's line list, which the save does not change. writeRegister sets it
    // right after appending the row, so it is not null when unit and rates are read through it.
    const InvoiceLine* last = nullptr;
    Currency qty, assValue, duty, ecess, hecess;
};

// The charges layout charges excise and its cess on the bill: the rows carry
// the bill's figures spread over them by assessable value, the rounding
// remainder on the last row, so that they add up to the bill's own.
void spreadBillExcise(QList<ProductRow>& rows, const DocCharges& k) {
    // With a duty of 100.00 over three rows of equal assessable value, the first two get 33.33
    // each and the last the remaining 33.34, so the rows add up to 100.00 again.
    Currency base;
    for (const ProductRow& r : std::as_const(rows))
        base += r.assValue;
    // Rounded before the spreading: the remainder on the last row is then itself an amount of two
    // places.
    const Currency duty = k.excVal.round(2), cess = k.etVal.round(2);
    Currency dutyLeft = duty, cessLeft = cess;
    // Stops before the last row, which takes what is left. With a single product the loop does not
    // run and that row gets the full figures.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        ProductRow& r = rows[i];
        // A total assessable value of zero allows no proportion. These rows then get nothing, and
        // the whole duty and cess land on the last row.
        r.duty = base.isZero() ? Currency() : Currency::mulDiv(duty, r.assValue, base, 2);
        r.ecess = base.isZero() ? Currency() : Currency::mulDiv(cess, r.assValue, base, 2);
        dutyLeft -= r.duty;
        cessLeft -= r.ecess;
    }
    // A list without rows has no last element to receive the remainder.
    if (rows.isEmpty()) return;
    // Assigned and not added: whatever the lines had summed into the row's duty and cess is
    // replaced by the bill's share.
    rows.last().duty = dutyLeft;
    rows.last().ecess = cessLeft;
}

// The excise register: one row per product of the invoice. The product's
// lines add up into it (quantity, assessable value, duty and cesses); its
// unit and rates are those of its last line.
void writeRegister(db::Connection& cnYear, const SaveState& s) {
    // Rows stand in the order in which products first appear, and rowOf gives each product's
    // index. An index stays valid when the list grows, which a pointer to a row would not. Lines
    // of product 7 (quantity 2), 9 (1) and 7 again (3) give two rows, 7 with 5 and 9 with 1.
    QList<ProductRow> rows;
    QHash<qint32, qsizetype> rowOf;
    for (const InvoiceLine& l : s.req.doc.lines) {
        auto at = rowOf.constFind(l.prdId);
        if (at == rowOf.cend()) {
            // The size is taken before the append and is therefore the index of the row about to
            // be added.
            at = rowOf.insert(l.prdId, rows.size());
            rows.append(ProductRow{});
        }
        ProductRow& r = rows[*at];
        r.last = &l;
        r.qty += l.qty;
        // The charges layout's assessable value is its ">Amount" column (quantity x rate).
        r.assValue += s.charges() ? l.amount : l.assValue;
        r.duty += l.duty;
        r.ecess += l.ecessVal;
        r.hecess += l.hecessVal;
    }
    // Has to wait until all lines are summed, because each share depends on the total assessable
    // value.
    if (s.charges()) spreadBillExcise(rows, s.req.doc.charges);

    const InvoiceHeader& h = s.req.doc.header;
    const QString docType = FurModTemp::GetERPDocType(kPurchaseInvoice);
    for (const ProductRow& r : std::as_const(rows)) {
        const InvoiceLine& l = *r.last;
        // The row of this bill and product, if an earlier save left one; 0 makes upsert add it.
        const qint32 ex1 =
            cnYear
                .scalar(QStringLiteral("SELECT min(EX1Id) FROM EX1 WHERE ExTrnId = ? AND ExPrdId = ? "
                                       "AND ExDocId = ?"),
                        {s.spId, l.prdId, kPurchaseInvoice})
                .toInt();
        // A new row takes the number after the highest in the register of this kind: 42 after 41,
        // or 1 in an empty register. It is asked again for each row, so two new products of one
        // bill get different numbers. For an existing row the empty value goes unused, since
        // ExSrNo is written only at the insert.
        const QVariant exSrNo =
            ex1 > 0
                ? QVariant()
                : QVariant(cnYear
                               .scalar(QStringLiteral(
                                           "SELECT ifnull(max(ExSrNo), 0) + 1 FROM EX1 WHERE ExDocId = ?"),
                                       {kPurchaseInvoice})
                               .toLongLong());
        Columns ex;
        ex.add("ExDocDate", h.docDate);
        ex.add("EXActId", h.actId);
        ex.add("ExQty", dbl(r.qty));
        ex.add("ExUnitId", l.unitId);
        ex.add("Rate", dbl(l.rate));
        ex.add("AssVal", dbl(r.assValue));
        ex.add("ExRate", dbl(l.exRate));
        ex.add("ExAmt", dbl(r.duty));
        if (s.charges()) {
            // The document's education cess rate; no higher-education cess.
            ex.add("ETRate", dbl(s.req.doc.charges.etRate));
            ex.add("ETAmt", dbl(r.ecess));
        } else {
            ex.add("ETRate", dbl(l.ecessRate));
            ex.add("ETAmt", dbl(r.ecess));
            ex.add("HERate", dbl(l.hecessRate));
            ex.add("HEAmt", dbl(r.hecess));
        }
        ex.add("IsPay", QString());
        ex.add("ExExt", QString());
        upsert(cnYear, "EX1", "EX1Id", ex1, ex.names, ex.values,
               {QStringLiteral("NewId"), QStringLiteral("OldId"), QStringLiteral("LocId"),
                QStringLiteral("CostId"), QStringLiteral("DocType"), QStringLiteral("ExSrNo"),
                QStringLiteral("ExDocId"), QStringLiteral("ExTrnId"), QStringLiteral("ExDocPref"),
                QStringLiteral("ExDocNo"), QStringLiteral("ExPrdId")},
               {s.ctx.newId, s.ctx.oldId, s.ctx.locId, 0, docType, exSrNo, kPurchaseInvoice, s.spId, s.pref,
                s.no, l.prdId});
    }
}

// Runs for each saved document, whether or not it took from another. A status of kFromLinks means
// it did; then the chosen step and the lines' link keys are handed over, otherwise the step is 0.
void writeLinks(db::Connection& cnYear, db::Connection& cnMaster, SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    const bool takes = h.sttsId.trimmed() == kFromLinks;
    // A document that says it comes from links must name the step it used; without one the whole
    // save is undone.
    if (takes && s.req.agQDefId <= 0) throw LnkMdl::LinkRefused(QStringLiteral("No link step was chosen."));
    LnkMdl::LinkDoc ld = linkDoc(s.ctx, s.spId, s.docId);
    ld.docPref = s.pref;
    ld.docNo = s.no;
    ld.docDate = h.docDate;
    ld.grpId = s.grp1Id;
    ld.actId = h.actId;
    ld.docAmt = s.req.doc.footer.net;
    ld.sf1Id = s.ids.sf1Id;
    QList<LnkMdl::LinkLine> lines;
    const QList<InvoiceLine>& doc = s.req.doc.lines;
    for (int i = 0; i < doc.size(); ++i) {
        LnkMdl::LinkLine ll;
        // Numbered by position from 1 and not by the line's own SrNo. refuseBelowTaken numbers its
        // edited lines the same way, and both must agree for later takes to be matched with their
        // lines.
        ll.srNo = i + 1;
        ll.prdId = doc[i].prdId;
        ll.qty = doc[i].qty;
        ll.rate = doc[i].rate;
        ll.ext = doc[i].remark;
        // Link keys still sitting on the lines are left out when the status does not say the
        // document comes from links.
        if (takes) {
            ll.lnkNew1Id = doc[i].lnkNew1Id;
            ll.lnkNew2Id = doc[i].lnkNew2Id;
        }
        lines.append(ll);
    }
    LnkMdl::SaveOptions opt;
    opt.useStep = takes ? s.req.agQDefId : 0;
    opt.picked = s.req.picked;
    s.ids.lnkTrn1Id = LnkMdl::SaveLinks(cnYear, cnMaster, ld, lines, opt).lnkTrn1Id;
}

// The party's side in File1, the purchase or sales account's in File2: a
// purchase credits the party, a sale debits it.
void writeVoucher(db::Connection& cnYear, SaveState& s) {
    // Both sides carry the same net amount, so the voucher balances. A purchase of 500 stores the
    // party in File1 with side "2" and the purchase account in File2 with side "1", each with 500;
    // a sale swaps the sides.
    const InvoiceHeader& h = s.req.doc.header;
    const double net = dbl(s.req.doc.footer.net);
    const QString debit = QStringLiteral("1");
    const QString credit = QStringLiteral("2");
    const QString partySide = s.sale() ? debit : credit;
    const QString accountSide = s.sale() ? credit : debit;
    s.ids.file1Id = upsert(cnYear, "File1", "File1Id", s.ids.file1Id,
                           {QStringLiteral("NewId"), QStringLiteral("OldId"), QStringLiteral("SttsId"),
                            QStringLiteral("SManId"), QStringLiteral("LocId"), QStringLiteral("DocDate"),
                            QStringLiteral("DocTime"), QStringLiteral("DocId"), QStringLiteral("GrpId"),
                            QStringLiteral("ActId"), QStringLiteral("ActEffect"), QStringLiteral("DocAmt"),
                            QStringLiteral("DocRmk"), QStringLiteral("ChqNo"), QStringLiteral("ChqDate"),
                            QStringLiteral("DrawnBank"), QStringLiteral("LnId"), QStringLiteral("LinkId"),
                            QStringLiteral("UserId")},
                           {s.ctx.newId, s.ctx.oldId, s.ctx.sttsId, 0, s.ctx.locId, h.docDate,
                            QStringLiteral("00:00"), QString::number(s.docId), s.grp1Id, h.actId, partySide,
                            net, QString(), QString(), s.today, 0, 0, 0, s.ctx.userId},
                           {QStringLiteral("DocPref"), QStringLiteral("DocNo")}, {s.pref, s.no});
    // The voucher has one opposite line. An edit reuses the row with the lowest key and so adds no
    // second one.
    const qint32 line =
        cnYear.scalar(QStringLiteral("SELECT min(File2Id) FROM File2 WHERE File1Id = ?"), {s.ids.file1Id})
            .toInt();
    upsert(cnYear, "File2", "File2Id", line,
           {QStringLiteral("File1Id"), QStringLiteral("GrpId"), QStringLiteral("ActId"),
            QStringLiteral("ActEffect"), QStringLiteral("Amt"), QStringLiteral("ChqNo"),
            QStringLiteral("ChqDate"), QStringLiteral("DrawnBank"), QStringLiteral("DocRmk")},
           {s.ids.file1Id, s.grp2Id, s.purActId, accountSide, net, QString(), s.today, 0, QString()});
}

// Ties the bill's key to the row it posted to, the path ReadPostingIds later follows back. From
// and to hold the same value, as one bill leads to one target. The same module number is stored
// for sales documents too, so the reader needs no document kind.
qint32 writePostingLink(db::Connection& cnYear, const SaveState& s, qint32 id, int engine, qint32 target) {
    const QDate d = s.req.doc.header.docDate;
    return upsert(cnYear, "MdlsDefM", "MdlDefMId", id,
                  {QStringLiteral("MdlId"), QStringLiteral("MdlEntType"), QStringLiteral("MdlFrDate"),
                   QStringLiteral("MdlToDate"), QStringLiteral("MdlFrTrnId"), QStringLiteral("MdlToTrnId"),
                   QStringLiteral("EngnId"), QStringLiteral("EngnDat"), QStringLiteral("EngnEntType"),
                   QStringLiteral("EngnFrTrnId"), QStringLiteral("EngnToTrnId")},
                  {kPurchaseModule, QStringLiteral("1"), d, d, s.spId, s.spId, engine, s.ctx.engnDat,
                   QStringLiteral("1"), target, target});
}

// "This is auto entry passed from purchase voucher number PI12 dated
// 05-May-2026 for TDS deductions": prefix and number joined without a blank.
QString JournalRemark(const QString& docPref, qint64 docNo, const QDate& docDate) {
    // The C locale keeps the month's name in English whatever language the system is set to.
    return QStringLiteral("This is auto entry passed from purchase voucher number ") + docPref +
           QString::number(docNo) + QStringLiteral(" dated ") +
           QLocale::c().toString(docDate, QStringLiteral("dd-MMM-yyyy")) +
           QStringLiteral(" for TDS deductions");
}

// Writes, renews or removes the journal for the deducted tax. The party stands in File1 on the
// debit side "1" and the TDS account in File2 on the credit side "2", both with the same amount.
// The remark quotes prefix and number, so s.pref and s.no must be final by now.
void writeTdsJournal(db::Connection& cnYear, SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    const Currency amount = s.req.doc.tds.journalAmount();
    // The System row may name a journal that has since gone. Zeroing the key here makes the code
    // below draw a number; otherwise upsert would insert the journal with an empty DocNo.
    if (!rowExists(cnYear, "File1", "File1Id", s.ids.tdsFile1Id)) s.ids.tdsFile1Id = 0;
    // An edit that brings the deduction down to nothing also takes away the journal of the earlier
    // save.
    if (amount <= Currency(0)) {
        deleteJournal(cnYear, s.ids);
        return;
    }
    // A journal keeps its number once given; only a new one takes the next.
    const QVariant docNo =
        s.ids.tdsFile1Id > 0
            ? QVariant()
            : cnYear.scalar(
                  QStringLiteral("SELECT ifnull(max(DocNo), 0) + 1 FROM File1 WHERE NewId = ? AND OldId = ? "
                                 "AND DocPref = 'Auto'"),
                  {s.ctx.newId, s.ctx.oldId});
    // A valid time in the request is preferred to the clock. It is written on an edit as well,
    // since DocTime is not among the insert-only columns.
    const QTime now = s.req.time.isValid() ? s.req.time : QTime::currentTime();
    s.ids.tdsFile1Id =
        upsert(cnYear, "File1", "File1Id", s.ids.tdsFile1Id,
               {QStringLiteral("SttsId"), QStringLiteral("SManId"), QStringLiteral("LocId"),
                QStringLiteral("DocPref"), QStringLiteral("DocDate"), QStringLiteral("DocTime"),
                QStringLiteral("DocId"), QStringLiteral("GrpId"), QStringLiteral("ActId"),
                QStringLiteral("ActEffect"), QStringLiteral("DocAmt"), QStringLiteral("DocRmk"),
                QStringLiteral("ChqNo"), QStringLiteral("ChqDate"), QStringLiteral("DrawnBank"),
                QStringLiteral("LnId"), QStringLiteral("UserId")},
               {QStringLiteral("1"), 0, s.ctx.locId, QStringLiteral("Auto"), h.docDate,
                now.toString(QStringLiteral("HH:mm")), QString::number(kJournalVoucher), s.grp1Id, h.actId,
                QStringLiteral("1"), dbl(amount), JournalRemark(s.pref, s.no, h.docDate), QString(), s.today,
                0, 0, s.ctx.userId},
               {QStringLiteral("NewId"), QStringLiteral("OldId"), QStringLiteral("DocNo")},
               {s.ctx.newId, s.ctx.oldId, docNo});
    const qint32 line =
        cnYear.scalar(QStringLiteral("SELECT min(File2Id) FROM File2 WHERE File1Id = ?"), {s.ids.tdsFile1Id})
            .toInt();
    upsert(cnYear, "File2", "File2Id", line,
           {QStringLiteral("File1Id"), QStringLiteral("GrpId"), QStringLiteral("ActId"),
            QStringLiteral("ActEffect"), QStringLiteral("Amt"), QStringLiteral("ChqNo"),
            QStringLiteral("ChqDate"), QStringLiteral("DrawnBank"), QStringLiteral("DocRmk")},
           {s.ids.tdsFile1Id, kTdsGrpId, kTdsActId, QStringLiteral("2"), dbl(amount), QString(), s.today, 0,
            QString()});
    // The only trace from the bill to its journal, so it must follow the File1 upsert that settles
    // the journal's key. The codes "1" and "3" are the ones ReadPostingIds searches for.
    s.ids.systemId = upsert(cnYear, "System", "SystemId", s.ids.systemId,
                            {QStringLiteral("ScrType"), QStringLiteral("ScrId"), QStringLiteral("ScrDocId"),
                             QStringLiteral("DstType"), QStringLiteral("DstId"), QStringLiteral("DstDocId"),
                             QStringLiteral("SysExt")},
                            {QStringLiteral("1"), s.spId, kPurchaseInvoice, QStringLiteral("3"),
                             s.ids.tdsFile1Id, kJournalVoucher, QString()});
}

// A sales bill names the challan by its number.
bool billedByNumber(db::Connection& cnYear, const InvoiceContext& ctx, qint32 challanId, qint32 billId) {
    // The bill itself is left out, or an edited bill would count as a rival for its own challan.
    return cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE NewId = ? AND OldId = ? AND DocId = ? "
                                        "AND DCGRN = ? AND SPId <> ?"),
                         {ctx.newId, ctx.oldId, kSalesBill, challanId, billId});
}

// A sales bill took lines of the challan through a link.
bool billedThroughLink(db::Connection& cnYear, const InvoiceContext& ctx, qint32 challanId, qint32 billId) {
    // The LnkTrn2 row names the challan that was drawn on and its LnkTrn1 parent the bill that
    // drew. Again the bill being saved does not count.
    return cnYear.exists(
        QStringLiteral("SELECT 1 FROM LnkTrn2 t2 JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id "
                       "WHERE t2.DocType = '1' AND t2.TrnId = ? AND t2.DocId = ? AND t1.NewId = ? "
                       "AND t1.OldId = ? AND t1.DocType = '1' AND t1.DocId = ? AND t1.TrnId <> ?"),
        {challanId, kDeliveryChallan, ctx.newId, ctx.oldId, kSalesBill, billId});
}

// The bill names a challan that another bill holds, or takes lines from a
// challan that another bill names by its number.
bool challanBilledElsewhere(db::Connection& cnYear, const InvoiceContext& ctx, const SaveState& s) {
    const InvoiceHeader& h = s.req.doc.header;
    // ChallanBillable also says no to a key that is not a delivery challan of this company and
    // year, and the bill is then refused with the same message.
    if (h.grnTag > 0 && !ChallanBillable(cnYear, ctx, h.grnTag, s.spId)) return true;
    if (h.sttsId.trimmed() != kFromLinks) return false;
    // Several lines can come from one offer; the set has each offer looked up once.
    QSet<qint32> offers;
    for (const InvoiceLine& l : s.req.doc.lines)
        if (l.lnkNew1Id > 0) offers.insert(l.lnkNew1Id);
    for (qint32 offer : offers) {
        // Finds nothing when the offer belongs to another kind of document, and then there is no
        // challan to compare. Only bills naming the challan by number count here, so other bills
        // that took from it through links do not stop this one.
        const QVariant challan = cnYear.scalar(
            QStringLiteral("SELECT TrnId FROM LnkNew1 WHERE LnkNew1Id = ? AND DocType = '1' AND DocId = ?"),
            {offer, kDeliveryChallan});
        if (!challan.isNull() && billedByNumber(cnYear, ctx, challan.toInt(), s.spId)) return true;
    }
    return false;
}

// An edit may not cut a product below what later documents took from the
// document's offers, nor delete, give another product or cut a line they
// took from; their takes follow their lines. Inside the save's transaction.
void refuseBelowTaken(db::Connection& cnYear, db::Connection& cnMaster, const InvoiceContext& ctx,
                      const SaveState& s) {
    // Without later takers the edit may change lines, date and party freely, so the remaining
    // checks are skipped.
    if (!LnkMdl::IsUsed(cnYear, kBillFamily, s.spId)) return;
    // A window whose Edit was pressed before the take still has the date and the party open.
    if (const std::optional<docservices::DocNumber> was =
            docservices::ReadStamp(cnYear, docservices::kBillTable, s.spId))
        if (const std::optional<QString> moved =
                LnkMdl::KeepTakers(cnYear, kBillFamily, s.spId, {was->date, was->partyId},
                                   {s.req.doc.header.docDate, s.req.doc.header.actId}))
            throw refusal(*moved, kValidation, docservices::Tone::Information);
    // The first list gives product and quantity, the second also the new and the stored serial of
    // each line. A product on two lines appears twice in both.
    QList<LnkMdl::KeptQty> kept;
    QList<LnkMdl::EditedLine> edited;
    const QList<InvoiceLine>& lines = s.req.doc.lines;
    for (int i = 0; i < lines.size(); ++i) {
        kept.append({lines[i].prdId, lines[i].qty, QString()});
        // Sr. as the offer lines store it.
        edited.append({i + 1, lines[i].storedSrNo, lines[i].prdId, lines[i].qty, QString()});
    }
    if (std::optional<LnkMdl::TakeRefusal> cut = LnkMdl::RefuseCutTakes(
            cnYear, cnMaster, ctx.newId, ctx.oldId, kBillFamily, s.spId, kept, edited)) {
        // The line concerned goes with the refusal, so the caller learns where the cut was found
        // and not just that there was one.
        Refused r = refusal(cut->text, kValidation, docservices::Tone::Information);
        r.result.line = cut->line;
        throw r;
    }
}

// Why a linked save was refused, with the short product named as the
// product master names it; read after the rollback, so a failing read only
// leaves the product unnamed.
QString linkRefusalDetail(db::Connection& cnMaster, const LnkMdl::LinkRefused& e) {
    // A refusal without a shortfall concerns no single product; name and code then stay empty and
    // RefusalDetail is given blanks.
    QString name, code;
    if (e.shortfall()) {
        try {
            db::Recordset rs =
                cnMaster.query(QStringLiteral("SELECT PrdName, PrdCode FROM PrdMst WHERE PrdId = ?"),
                               {e.shortfall()->prdId});
            if (!rs.eof()) {
                name = rs.value(0).toString().trimmed();
                code = rs.value(1).toString().trimmed();
            }
        } catch (const db::DbError&) {
        }
    }
    return LnkMdl::RefusalDetail(e, name, code);
}

// Turns an exception into a message, from the particular to the general: files kept busy, then
// causes with a plain text of their own, then the catch-all with the error's detail. `what`
// appears only in the last.
StoreResult failure(const std::exception& e, const QString& what, docservices::Write write) {
    // Files only kept busy by other users' saves: nobody touched this bill.
    if (docservices::IsBusyError(e))
        return refused(docservices::BusyText(e, write),
                       write == docservices::Write::Delete ? QStringLiteral("Delete Error")
                                                           : QStringLiteral("Save Error"),
                       docservices::Tone::Warning);
    // A full disk, an unwritable folder, a number in use or no key left:
    // said as what happened; waiting would not help.
    const QString plain = docservices::FailureText(e, write);
    if (!plain.isEmpty())
        return refused(plain, QStringLiteral("Informative message"), docservices::Tone::Warning);
    // DeleteInvoice exchanges the words "save this bill" in this sentence, so a change of wording
    // here has to be followed there.
    return refused(what + errorDetail(e) + QStringLiteral("\n\nPlease save this bill after some time."),
                   QStringLiteral("Informative message"), docservices::Tone::Warning);
}

} // namespace

// Collects the keys of all rows an earlier save posted for the bill. A posting that is not there
// leaves its ids without a key: for an edit that means an insert, for a delete nothing to remove.
PostingIds ReadPostingIds(db::Connection& cnYear, const InvoiceContext& ctx, qint32 spId) {
    PostingIds ids;
    // Should a bill have several rows for one engine, the lowest key is taken, so repeated calls
    // find the same one.
    auto link = [&](int engine, qint32& mdlId, qint32& target) {
        db::Recordset rs =
            cnYear.query(QStringLiteral("SELECT MdlDefMId, EngnFrTrnId FROM MdlsDefM WHERE MdlId = ? "
                                        "AND MdlFrTrnId = ? AND EngnId = ? ORDER BY MdlDefMId LIMIT 1"),
                         {kPurchaseModule, spId, engine});
        if (rs.eof()) return;
        mdlId = rs.value(0).toInt();
        target = rs.value(1).toInt();
    };
    link(kVoucherEngine, ids.mdlDefMId1, ids.file1Id);
    link(kStockEngine, ids.mdlDefMId2, ids.sf1Id);
    ids.lnkTrn1Id = LnkMdl::LinkUseId(cnYear, kBillFamily, spId, ctx.newId, ctx.oldId);
    // Searches with the same type codes and document kinds that writeTdsJournal stores; changing
    // them on one side alone would lose the journal on the next edit.
    db::Recordset sys =
        cnYear.query(QStringLiteral("SELECT SystemId, DstId FROM System WHERE ScrType = '1' AND ScrDocId = ? "
                                    "AND ScrId = ? AND DstType = '3' AND DstDocId = ? "
                                    "ORDER BY SystemId LIMIT 1"),
                     {kPurchaseInvoice, spId, kJournalVoucher});
    if (!sys.eof()) {
        ids.systemId = sys.value(0).toInt();
        ids.tdsFile1Id = sys.value(1).toInt();
    }
    return ids;
}

// Used for both the proposal and the save, so the two count within the same company, year and
// kind. A kind other than sales bill or challan is called an invoice.
bills::SpNumbers Numbers(db::Connection& cnYear, const InvoiceContext& ctx, int docId) {
    const QString noun = docId == kSalesBill         ? QStringLiteral("sales bill")
                         : docId == kDeliveryChallan ? QStringLiteral("challan")
                                                     : QStringLiteral("invoice");
    return bills::SpNumbers(cnYear, ctx.newId, ctx.oldId, docId, noun);
}

// The number is not held for the caller. Another user may store it first, which is why SaveInvoice
// settles it again inside its transaction.
qint64 ProposeDocNo(db::Connection& cnYear, const InvoiceContext& ctx, const QString& prefix, int docId) {
    return Numbers(cnYear, ctx, docId).next(prefix);
}

QString PassMarkChangedText() {
    return QStringLiteral("Can't save. This bill's pass mark or chapter head was changed meanwhile.\n"
                          "Show the bill again and repeat the changes.");
}

// Whether edit or delete is forbidden is asked only for a document that later ones drew on; for an
// unused one both answers keep their initial value.
InvoiceUse ReadUse(db::Connection& cnYear, db::Connection& cnMaster, const InvoiceContext& ctx, qint32 spId,
                   int docId) {
    InvoiceUse u;
    u.used = LnkMdl::IsUsed(cnYear, kBillFamily, spId);
    if (u.used) {
        u.forbidEdit = LnkMdl::StepsForbidEdit(cnMaster, ctx.newId, kBillFamily, docId);
        u.forbidDelete = LnkMdl::StepsForbidDelete(cnMaster, ctx.newId, kBillFamily, docId);
    }
    return u;
}

// A bill made from links is refused for editing whatever its later use, and this is asked first,
// so its text is the one shown when both rules apply. SaveInvoice passes the stored status and not
// the one in the request.
StoreResult CheckEdit(const QString& sttsId, const InvoiceUse& use) {
    StoreResult r;
    if (sttsId.trimmed() == kFromLinks) {
        return refused(LnkMdl::EditLinkedText(), kValidation, docservices::Tone::Information);
    }
    if (use.forbidEdit) {
        return refused(LnkMdl::EditForbiddenText(), kValidation, docservices::Tone::Information);
    }
    r.ok = true;
    return r;
}

// Unlike an edit, a delete does not ask whether the bill came from links; only what later
// documents forbid counts.
StoreResult CheckDelete(const InvoiceUse& use) {
    StoreResult r;
    if (use.forbidDelete) {
        return refused(LnkMdl::DeleteForbiddenText(), kValidation, docservices::Tone::Error);
    }
    r.ok = true;
    return r;
}

// The transaction covers cnYear; account groups and link steps are read through the other two
// connections. What is thrown as a refusal or a standard exception inside the try block comes back
// as a result.
SaveResult SaveInvoice(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                       const InvoiceContext& ctx, const SaveRequest& req) {
    SaveResult r;
    const InvoiceHeader& h = req.doc.header;
    SaveState s(ctx, req);
    // Without a party, a purchase account or a line the postings would point
    // nowhere; the window's checks say the same before it calls the save.
    const bool needsPurAct = req.layout == InvoiceLayout::Excise;
    // The first gap found is the one reported. Only the excise layout needs a purchase account
    // from the user, since the others post to fixed accounts.
    const QString missing = h.actId <= 0 ? QStringLiteral("Please select the Account.")
                            : needsPurAct && h.purActId <= 0
                                ? QStringLiteral("Please select purchase accout.")
                            : req.doc.lines.isEmpty() ? QStringLiteral("Please select at least one product.")
                                                      : QString();
    if (!missing.isEmpty()) {
        // Assigns only the base part of the result: message, title and tone come from the refusal,
        // and the fields SaveResult adds stay untouched.
        static_cast<StoreResult&>(r) =
            refused(missing, QStringLiteral("Validation message"), docservices::Tone::Information);
        return r;
    }
    // A request to post TDS counts for purchases only; on a sales bill or challan it is ignored.
    const bool tds = req.postTds && s.purchase();
    s.spId = req.isNew ? 0 : h.spId;
    s.today = mdlDate::today();
    try {
        // All writes up to the commit stand or fall together. A throw ends this object's life
        // before a handler below starts, so the handlers run after the rollback and may read the
        // databases again.
        db::Transaction tx(cnYear);
        s.linkSteps = LnkMdl::LinkSteps(cnFormDef, ctx.newId, s.docId, kBillFamily);

        QString storedExt1;
        if (req.isNew) {
            // Drawn before the checks, because the challan rules leave out the bill's own key and
            // need one even for a bill not yet stored.
            s.spId = db::nextKey32(cnYear, QStringLiteral("SP"), QStringLiteral("SPId"));
            s.pref = h.docPref;
            s.no = h.docNo;
            // The number again, inside the transaction: another user may have taken it.
            const bills::NewNumber n = Numbers(cnYear, ctx, s.docId).forNew(s.pref, s.no);
            if (!n.refusal.isEmpty()) throw refusal(n.refusal, kValidation, docservices::Tone::Warning);
            s.no = n.no;
            // Tells the window that the number it showed is not the one stored. The handlers set
            // it back to false, as a bill that was not saved has no new number.
            r.renumbered = n.renumbered;
        } else {
            const std::optional<StoredInvoice> stored = readStored(cnYear, ctx, s.spId, s.docId);
            // The three answers are tested in a fixed order. Gone comes first, since `stored` is
            // empty then and is read right below. The pass mark comes before Changed, so that its
            // more exact text is shown when both apply.
            const docservices::Shown was = compareStored(cnYear, stored, s.spId, req.shown);
            if (was == docservices::Shown::Gone)
                throw refusal(docservices::DeletedMeanwhileText(), QString(), docservices::Tone::Warning);
            // Bill passing keeps its mark in the chapter head's column: what
            // another user wrote there since the bill was shown is not overwritten.
            if (h.shownTerms && *h.shownTerms != stored->terms)
                throw refusal(PassMarkChangedText(), QString(), docservices::Tone::Warning);
            if (was == docservices::Shown::Changed)
                throw refusal(docservices::ChangedMeanwhileText(), QString(), docservices::Tone::Warning);
            // The rules again, inside the transaction: a later document may have drawn on it meanwhile.
            const StoreResult allowed =
                CheckEdit(stored->sttsId, ReadUse(cnYear, cnMaster, ctx, s.spId, s.docId));
            if (!allowed.ok) throw Refused{allowed};
            // Runs before the first write of an edit, so the takes are compared with the offers as
            // they still stand.
            refuseBelowTaken(cnYear, cnMaster, ctx, s);
            s.pref = stored->docPref;
            s.no = stored->docNo;
            storedExt1 = stored->ext1;
            s.ids = ReadPostingIds(cnYear, ctx, s.spId);
        }
        // The challan the bill names by its number is still the one chosen,
        // as it was read: its key may have gone to another challan since.
        if (s.sale() && h.grnTag > 0) {
            const docservices::Shown challan =
                docservices::CompareShown(cnYear, docservices::kBillTable, h.grnTag, req.challanShown);
            if (challan != docservices::Shown::Same)
                throw refusal(docservices::SaveRefusalText(challan), QString(), docservices::Tone::Warning);
        }
        // A challan is billed once, by its number or through the link: checked
        // again here, where no other save can slip in between.
        if (s.sale() && challanBilledElsewhere(cnYear, ctx, s))
            throw refusal(QStringLiteral("For this DC, Sales invoice is already prepared."), kValidation,
                          docservices::Tone::Information);

        // An account without a row in ActMst yields group 0 and does not end the save.
        auto groupOf = [&](qint32 actId) {
            return cnMaster.scalar(QStringLiteral("SELECT ActGrpId FROM ActMst WHERE ActId = ?"), {actId})
                .toInt();
        };
        s.grp1Id = groupOf(h.actId);
        // Chooses the counter account for SP and voucher. Sales documents and charges purchases
        // use fixed accounts whose group is fixed too; only the excise account has its group
        // looked up. A challan stores the sales account in its SP row although it writes no
        // voucher.
        if (!s.purchase()) {
            s.purActId = kSalesActId;
            s.grp2Id = kSalesGrpId;
        } else if (s.charges()) {
            s.purActId = kChargesPurActId;
            s.grp2Id = kChargesPurGrpId;
        } else {
            s.purActId = h.purActId;
            s.grp2Id = groupOf(h.purActId);
        }

        writeHeader(cnYear, s, storedExt1);
        if (tds) writeTdsFigures(cnYear, s);
        writeStockHeader(cnYear, s);
        // Lines are replaced as a whole and not compared. This has to stand between
        // writeStockHeader and writeLines: if the edit switched stock off, the SF2 rows are
        // already gone and the key is 0; otherwise they go here before new ones arrive.
        if (!req.isNew) {
            cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {s.spId});
            if (s.ids.sf1Id > 0)
                cnYear.execute(QStringLiteral("DELETE FROM SF2 WHERE SF1Id = ?"), {s.ids.sf1Id});
        }
        writeLines(cnYear, s);
        if (s.purchase()) writeRegister(cnYear, s);
        writeLinks(cnYear, cnMaster, s);
        // A challan moves goods but carries no amount, so it gets neither a voucher nor the link
        // to one.
        if (!s.challan()) {
            writeVoucher(cnYear, s);
            s.ids.mdlDefMId1 = writePostingLink(cnYear, s, s.ids.mdlDefMId1, kVoucherEngine, s.ids.file1Id);
        }
        // Written for all layouts, after a stock-free bill too, with target 0. The link of an edit
        // that switched stock off thus stops naming the deleted SF1 row.
        s.ids.mdlDefMId2 = writePostingLink(cnYear, s, s.ids.mdlDefMId2, kStockEngine, s.ids.sf1Id);
        if (tds) writeTdsJournal(cnYear, s);

        tx.commit();
        // Set only after the commit, so a commit that fails is not reported as a saved bill.
        r.ok = true;
        r.spId = s.spId;
        r.docPref = s.pref;
        r.docNo = s.no;
        r.ids = s.ids;
        r.amountInWords = mdlTextPrint::GetAmtInWords(req.doc.footer.net);
    } catch (const Refused& refused) {
        static_cast<StoreResult&>(r) = refused.result;
        r.renumbered = false;
    } catch (const LnkMdl::LinkRefused& e) {
        // Starts from an empty result, which also drops a renumbering noted before the refusal.
        r = SaveResult{};
        r.message = LnkMdl::saveErrorText();
        r.detail = linkRefusalDetail(cnMaster, e);
        r.title = QStringLiteral("Save Error");
        r.tone = docservices::Tone::Information;
    } catch (const std::exception& e) {
        r = SaveResult{};
        static_cast<StoreResult&>(r) = failure(e, QStringLiteral("(Saving): "), docservices::Write::Save);
    }
    return r;
}

// The existence check comes first: a key that is no challan of this company and year has no bills
// either and would otherwise pass as free. The bill being saved is left out, so an edit may keep
// its own challan.
bool ChallanBillable(db::Connection& cnYear, const InvoiceContext& ctx, qint32 challanId, qint32 billId) {
    if (!cnYear.exists(
            QStringLiteral("SELECT 1 FROM SP WHERE SPId = ? AND NewId = ? AND OldId = ? AND DocId = ?"),
            {challanId, ctx.newId, ctx.oldId, kDeliveryChallan}))
        return false;
    return !billedByNumber(cnYear, ctx, challanId, billId) &&
           !billedThroughLink(cnYear, ctx, challanId, billId);
}

StoreResult DeleteInvoice(db::Connection& cnYear, db::Connection& cnMaster, const InvoiceContext& ctx,
                          qint32 spId, int docId, const std::optional<docservices::DocNumber>& shown) {
    StoreResult r;
    try {
        // The refusals below return without a commit, and at that point nothing has been deleted
        // yet.
        db::Transaction tx(cnYear);
        const docservices::Shown was =
            compareStored(cnYear, readStored(cnYear, ctx, spId, docId), spId, shown);
        if (was != docservices::Shown::Same)
            return refused(docservices::DeleteRefusalText(was), QString(), docservices::Tone::Warning);
        // A billed challan stays: its bill names it.
        if (docId == kDeliveryChallan &&
            cnYear.exists(QStringLiteral("SELECT 1 FROM SP WHERE DocId = ? AND DCGRN = ?"),
                          {kSalesBill, spId})) {
            return refused(QStringLiteral("Can't Delete. Sales invoice is prepared from this DC."),
                           kValidation, docservices::Tone::Error);
        }
        const StoreResult allowed = CheckDelete(ReadUse(cnYear, cnMaster, ctx, spId, docId));
        if (!allowed.ok) return allowed;

        // Read before the first delete, because the MdlsDefM and System rows that lead to stock,
        // voucher and journal are themselves removed below.
        PostingIds ids = ReadPostingIds(cnYear, ctx, spId);
        cnYear.execute(QStringLiteral("DELETE FROM SPDet WHERE SPId = ?"), {spId});
        cnYear.execute(QStringLiteral("DELETE FROM SP WHERE SPId = ?"), {spId});
        // Its TDS figures go too, or a later bill given the same key would show them.
        cnYear.execute(QStringLiteral("DELETE FROM SP1 WHERE SPId = ?"), {spId});
        if (ids.sf1Id > 0) {
            cnYear.execute(QStringLiteral("DELETE FROM SF2 WHERE SF1Id = ?"), {ids.sf1Id});
            cnYear.execute(QStringLiteral("DELETE FROM SF1 WHERE SF1Id = ?"), {ids.sf1Id});
        }
        if (ids.file1Id > 0) {
            cnYear.execute(QStringLiteral("DELETE FROM File2 WHERE File1Id = ?"), {ids.file1Id});
            cnYear.execute(QStringLiteral("DELETE FROM File1 WHERE File1Id = ?"), {ids.file1Id});
        }
        // Deletes by the bill's key and not by the ids just read, so a second row for the same
        // engine, which ReadPostingIds would not return, goes too.
        cnYear.execute(
            QStringLiteral("DELETE FROM MdlsDefM WHERE MdlId = ? AND MdlFrTrnId = ? AND EngnId IN (1, 2)"),
            {kPurchaseModule, spId});
        cnYear.execute(QStringLiteral("DELETE FROM EX1 WHERE ExTrnId = ? AND ExDocId = ?"), {spId, docId});
        LnkMdl::DeleteLinks(cnYear, linkDoc(ctx, spId, docId));
        deleteJournal(cnYear, ids);
        tx.commit();
        r.ok = true;
    } catch (const std::exception& e) {
        r = failure(e, QStringLiteral("(Deleting): "), docservices::Write::Delete);
        // The general text of failure() speaks of saving. A message without these words is left as
        // it is.
        r.message.replace(QStringLiteral("save this bill"), QStringLiteral("delete this bill"));
    }
    return r;
}

} // namespace bills
