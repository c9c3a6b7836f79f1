// Two clerks on one year file, each on a connection of their own. Clerk A
// shows a document of party 31 dated today; meanwhile clerk B deletes it and
// saves another one for the same party and day, which takes its key and its
// number, or B changes only its lines. Whatever A then does with what was
// shown is refused and B's document stays as B saved it. Clerks working on
// one unchanged document in turn, each after showing it again, are not
// hindered.

#include "Figures.h"
#include "Keys.h"
#include "Links.h"
#include "Prompts.h"
#include "Session.h"

#include "bills/InvoiceEntry.h"
#include "bills/InvoiceStore.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "docservices/DocWindow.h"
#include "docservices/LnkMdl.h"
#include "docservices/PendingLines.h"
#include "docservices/StoreChecks.h"
#include "orders/OrderDocEntry.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"
#include "orders/frmPO.h"
#include "platform/db/Values.h"
#include "requisitions/RequisitionStore.h"
#include "sales/SalesBill.h"
#include "sales/SalesOrderStore.h"
#include "sales/frmDC164.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

const bills::InvoiceContext kInvoiceCtx{1, 2, 1, 0, QStringLiteral("FY042003.MDB"), QStringLiteral("1")};
const bills::InvoiceContext kSalesCtx{1, 2, 1, 0, QStringLiteral("ENG"), QStringLiteral("1")};
const orders::OrderContext kOrderCtx{1, 2, 1, 0};
constexpr qint32 kOrderStep = 2; // purchase order to purchase invoice
constexpr qint32 kOpenOrder = 3; // PO/2 of the sample, made open for schedules
constexpr qint32 kParty = 31;
const QDate kToday(2026, 5, 6);

// What A shows, and what A does with it.
enum class Doc { Invoice, Order, CancelledOrder, Schedule, Offer, Challan };
enum class Act { Edit, Delete, Cancel, Take, Bill };
enum class Meanwhile {
    Replaced,         // B deletes it and saves another for the same party and day
    LinesChanged,     // B shows it and saves it with other lines
    RowsBelowChanged, // B shows it and saves it with other month rows alone (a schedule)
    InTurn,           // nobody else: A saves, B saves, A saves, each after showing it again
};
// Whose content a save writes: A's first, A's edit, B's replacement, B's line
// change, B's change of a schedule's month rows alone.
enum class Content { First, AEdit, BOther, BLines, BMonths };

struct Clerk {
    db::Connection& year;
    db::Connection& master;
    db::Connection& formDef;
};

bills::InvoiceContext invoiceContext() {
    return kInvoiceCtx;
}

// The purchase invoice window's entry as far as it shows stored invoices.
struct InvoiceShown : bills::InvoiceEntry {
    using InvoiceEntry::InvoiceEntry;
    docservices::DocOutcome save(bool, qint32) override { return {}; }
};
orders::OrderContext orderContext() {
    return kOrderCtx;
}

// Product and quantity of each line.
QList<QPair<qint32, const char*>> goods(Doc d, Content c) {
    const bool challan = d == Doc::Challan;
    switch (c) {
    case Content::First:
        if (challan) return {{1, "300"}, {2, "200"}};
        if (d == Doc::Order || d == Doc::CancelledOrder || d == Doc::Offer) return {{1, "900"}, {2, "50"}};
        return {{1, "7"}, {2, "5"}, {4, "2"}};
    case Content::AEdit:
        return {{1, "3"}};
    case Content::BOther:
        // An order of other goods still offers what A takes, so that only
        // the offer's rows tell it from the one listed.
        if (d == Doc::Order || d == Doc::CancelledOrder || d == Doc::Offer) return {{1, "900"}, {4, "7"}};
        return {{4, "7"}};
    case Content::BLines:
    case Content::BMonths:
        return {{1, "7"}, {2, "6"}, {4, "2"}, {3, "9"}};
    }
    return {};
}

QString narration(Content c) {
    switch (c) {
    case Content::First:
    case Content::BMonths: // the header as A saved it
        return QStringLiteral("A's first");
    case Content::AEdit:
        return QStringLiteral("A's edit");
    case Content::BOther:
        return QStringLiteral("B's own");
    case Content::BLines:
        return QStringLiteral("B's lines");
    }
    return {};
}

bills::InvoiceLine invoiceLine(int sr, qint32 prd, const char* qty, const char* rate, qint32 unit) {
    bills::InvoiceLine l;
    l.srNo = sr;
    l.prdId = prd;
    l.unitId = unit;
    l.qty = C(qty);
    l.rate = C(rate);
    l.amount = l.qty * l.rate;
    l.taxTypeCode = 2;
    return l;
}

bills::InvoiceDoc invoice(Clerk& c, Content content, qint32 spId) {
    bills::InvoiceDoc d;
    d.header.spId = spId;
    d.header.docPref = QStringLiteral("RI/");
    d.header.docNo = bills::ProposeDocNo(c.year, kInvoiceCtx, d.header.docPref);
    d.header.docDate = kToday;
    d.header.actId = kParty;
    d.header.purActId = 3;
    d.header.billNo = narration(content);
    d.header.billDate = kToday;
    d.header.billType = bills::BillType::Input;
    d.header.narration = narration(content);
    int sr = 0;
    for (const auto& [prd, qty] : goods(Doc::Invoice, content)) {
        d.lines.append(invoiceLine(++sr, prd, qty, "68.5", 1));
        d.footer.net += d.lines.last().amount;
    }
    return d;
}

bills::InvoiceDoc challan(Content content) {
    bills::InvoiceDoc d;
    d.header.docPref = QStringLiteral("SD/");
    d.header.docNo = 41;
    d.header.docDate = kToday;
    d.header.actId = kParty;
    d.header.customerId = 33;
    d.header.narration = narration(content);
    d.header.noStock = true;
    int sr = 0;
    for (const auto& [prd, qty] : goods(Doc::Challan, content)) {
        d.lines.append(invoiceLine(++sr, prd, qty, "60", 2));
        d.lines.last().exRate = C("16");
        d.footer.net += d.lines.last().amount;
    }
    return d;
}

orders::SaveRequest order(Clerk& c, Content content, qint32 spOrdId) {
    orders::SaveRequest r;
    orders::OrderHeader& h = r.doc.header;
    h.spOrdId = spOrdId;
    h.docPref = QStringLiteral("RO/");
    h.docNo = orders::ProposeDocNo(c.year, kOrderCtx, h.docPref);
    h.docDate = kToday;
    h.effDate = kToday;
    h.actId = kParty;
    h.ordType = QStringLiteral("BO");
    h.remarks = narration(content);
    int sr = 0;
    for (const auto& [prd, qty] : goods(Doc::Order, content)) {
        orders::OrderLine l;
        l.srNo = ++sr;
        l.prdId = prd;
        l.unitId = 1;
        l.qty = C(qty);
        l.rate = C("68.5");
        l.amount = l.subTotal = l.total = l.qty * l.rate;
        r.doc.lines.append(l);
    }
    r.isNew = spOrdId == 0;
    return r;
}

orders::sch::SchDoc schedule(Clerk& c, Content content, qint32 spOrdSchId) {
    using namespace orders::sch;
    const OrderPick p = PickOrder(c.year, c.master, kOrderCtx, kOpenOrder);
    SchDoc d;
    d.header = p.header;
    d.header.spOrdSchId = spOrdSchId;
    d.header.schNo = QString::number(ProposeSchNo(c.year));
    d.header.schDate = kToday;
    d.header.frDt = QDate(2026, 5, 1);
    d.header.toDt = QDate(2026, 6, 30);
    d.header.remarks = narration(content);
    d.lines = p.lines;
    d.lines[0].schType = QStringLiteral("Monthly");
    auto row = [](const char* month, int no, const char* fr, const char* to, const char* qty) {
        return SchRowText{QString::fromLatin1(month),
                          QString::fromLatin1(fr),
                          QString::fromLatin1(to),
                          QString::fromLatin1(qty),
                          no,
                          0};
    };
    // B's month rows alone move 10 from June to May: the line's total stays.
    const char* first = content == Content::BLines    ? "75"
                        : content == Content::BOther  ? "10"
                        : content == Content::BMonths ? "70"
                                                      : "60";
    d.entries.store(row("May", 5, "01/May/2026", "15/May/2026", first), 1);
    if (content != Content::BOther)
        d.entries.store(
            row("June", 6, "01/Jun/2026", "30/Jun/2026", content == Content::BMonths ? "30" : "40"), 1);
    for (SchLine& l : d.lines)
        l.qty = d.entries.total(l.srNo);
    return d;
}

qint32 offerOf(db::Connection& year, qint32 spOrdId) {
    return year
        .scalar(QStringLiteral(
                    "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = '2' AND AgQDefId = ?"),
                {spOrdId, kOrderStep})
        .toInt();
}

// Saves `content` as a new document of clerk `c`; its key (for an offer, the
// key of the order's offer to invoices).
qint32 saveNew(Doc d, Clerk& c, Content content) {
    switch (d) {
    case Doc::Invoice: {
        bills::SaveRequest req;
        req.doc = invoice(c, content, 0);
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kInvoiceCtx, req);
        if (!r.ok) qWarning("%s", qPrintable(r.message));
        return r.spId;
    }
    case Doc::Order:
    case Doc::CancelledOrder:
    case Doc::Offer: {
        const orders::SaveResult r = orders::SaveOrder(c.year, c.master, kOrderCtx, order(c, content, 0));
        if (!r.ok) qWarning("%s", qPrintable(r.message));
        if (d == Doc::CancelledOrder && !orders::CancelOrder(c.year, kOrderCtx, r.spOrdId).ok) return 0;
        return d == Doc::Offer ? offerOf(c.year, r.spOrdId) : r.spOrdId;
    }
    case Doc::Schedule: {
        const orders::sch::SchResult r =
            orders::sch::SaveSchedule(c.year, c.master, kOrderCtx, schedule(c, content, 0), true);
        if (!r.ok) qWarning("%s", qPrintable(r.message));
        return r.spOrdSchId;
    }
    case Doc::Challan: {
        bills::SaveRequest req;
        req.doc = challan(content);
        req.layout = bills::InvoiceLayout::Challan;
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kSalesCtx, req);
        if (!r.ok) qWarning("%s", qPrintable(r.message));
        return r.spId;
    }
    }
    return 0;
}

// Clerk `c` deletes the document; true when it went.
bool remove(Doc d, Clerk& c, qint32 key) {
    switch (d) {
    case Doc::Invoice:
        return bills::DeleteInvoice(c.year, c.master, kInvoiceCtx, key).ok;
    case Doc::Order:
    case Doc::CancelledOrder:
        return orders::DeleteOrder(c.year, c.master, kOrderCtx, key).ok;
    case Doc::Offer:
        return orders::DeleteOrder(
                   c.year, c.master, kOrderCtx,
                   c.year.scalar(QStringLiteral("SELECT TrnId FROM LnkNew1 WHERE LnkNew1Id = ?"), {key})
                       .toInt())
            .ok;
    case Doc::Schedule:
        return orders::sch::DeleteSchedule(c.year, kOrderCtx, key).ok;
    case Doc::Challan:
        return bills::DeleteInvoice(c.year, c.master, kSalesCtx, key, bills::kDeliveryChallan).ok;
    }
    return false;
}

const docservices::DocTable& tableOf(Doc d) {
    switch (d) {
    case Doc::Order:
    case Doc::CancelledOrder:
        return docservices::kOrderTable;
    case Doc::Schedule:
        return docservices::kScheduleTable;
    case Doc::Offer:
        return docservices::kOfferTable;
    case Doc::Invoice:
    case Doc::Challan:
        break;
    }
    return docservices::kBillTable;
}

// The document as clerk `c`'s window notes it when showing it; for an offer,
// as the picker lists it once its lines are read.
std::optional<docservices::DocNumber> show(Doc d, Clerk& c, qint32 key) {
    switch (d) {
    case Doc::Invoice:
        return InvoiceShown(c.year, c.master, c.formDef, invoiceContext).readShown(key);
    case Doc::Order:
    case Doc::CancelledOrder:
        return orders::OrderDocEntry(c.year, c.master, orderContext).readShown(key);
    case Doc::Schedule:
        return orders::SchDocEntry(c.year, c.master, orderContext).readShown(key);
    case Doc::Offer: {
        docservices::PendingLines listing;
        listing.load(Globals::cnMaster, kOrderCtx.newId, kOrderCtx.oldId, kOrderStep, kParty, kToday);
        if (listing.lines(key).isEmpty()) return std::nullopt;
        return listing.listed(key);
    }
    case Doc::Challan: {
        const std::optional<sales::ChallanToBill> read = sales::ReadChallanToBill(c.year, kSalesCtx, key);
        if (!read) return std::nullopt;
        return read->stamp;
    }
    }
    return std::nullopt;
}

// Clerk `c` saves the shown document `key` with `content`.
QString saveEdit(Doc d, Clerk& c, qint32 key, const std::optional<docservices::DocNumber>& shown,
                 Content content) {
    if (d == Doc::Invoice) {
        bills::SaveRequest req;
        req.doc = invoice(c, content, key);
        req.isNew = false;
        req.shown = shown;
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kInvoiceCtx, req);
        return r.ok ? QString() : r.message;
    }
    if (d == Doc::Schedule) {
        const orders::sch::SchResult r =
            orders::sch::SaveSchedule(c.year, c.master, kOrderCtx, schedule(c, content, key), false, shown);
        return r.ok ? QString() : r.message;
    }
    orders::SaveRequest req = order(c, content, key);
    req.shown = shown;
    const orders::SaveResult r = orders::SaveOrder(c.year, c.master, kOrderCtx, req);
    return r.ok ? QString() : r.message;
}

// What A does with the shown document; empty when it went through, else the refusal.
QString actOn(Act a, Doc d, Clerk& c, qint32 key, const std::optional<docservices::DocNumber>& shown) {
    switch (a) {
    case Act::Edit:
        return saveEdit(d, c, key, shown, Content::AEdit);
    case Act::Delete: {
        if (d == Doc::Invoice) {
            const bills::StoreResult r =
                bills::DeleteInvoice(c.year, c.master, kInvoiceCtx, key, bills::kPurchaseInvoice, shown);
            return r.ok ? QString() : r.message;
        }
        const orders::StoreResult r = orders::DeleteOrder(c.year, c.master, kOrderCtx, key, shown);
        return r.ok ? QString() : r.message;
    }
    case Act::Cancel: {
        const orders::CancelResult r = orders::CancelOrder(c.year, kOrderCtx, key, shown);
        return r.ok ? QString() : r.message;
    }
    case Act::Take: {
        // 400 of product 1 from the listed offer, as the picker handed it over.
        const std::optional<qint32> line = [&]() -> std::optional<qint32> {
            const QVariant v = c.year.scalar(
                QStringLiteral("SELECT min(LnkNew2Id) FROM LnkNew2 WHERE LnkNew1Id = ? AND PrdId = 1"),
                {key});
            return v.isNull() ? std::nullopt : std::optional(v.toInt());
        }();
        if (!line) return QStringLiteral("nothing of product 1 offered");
        bills::SaveRequest req;
        req.doc = invoice(c, Content::AEdit, 0);
        req.doc.header.sttsId = bills::kFromLinks;
        req.doc.lines = {invoiceLine(1, 1, "400", "68.5", 1)};
        req.doc.lines[0].lnkNew1Id = key;
        req.doc.lines[0].lnkNew2Id = *line;
        req.doc.lines[0].srcSrNo = QStringLiteral("1");
        req.doc.footer.net = req.doc.lines[0].amount;
        req.agQDefId = kOrderStep;
        if (shown) req.picked.insert(key, *shown);
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kInvoiceCtx, req);
        return r.ok ? QString() : r.message;
    }
    case Act::Bill: {
        // A sales bill naming the challan by its number, as chosen.
        bills::SaveRequest req;
        bills::InvoiceHeader& h = req.doc.header;
        h.docPref = QStringLiteral("SB/");
        h.docNo = bills::ProposeDocNo(c.year, kSalesCtx, h.docPref, bills::kSalesBill);
        h.docDate = kToday;
        h.actId = kParty;
        h.consigneeId = 32;
        h.customerId = 33;
        h.exGoodId = 1;
        h.grnTag = key;
        h.noStock = true;
        bills::InvoiceLine l = invoiceLine(1, -1, "500", "68", 0);
        req.doc.lines = {l};
        req.doc.footer.net = l.amount;
        req.layout = bills::InvoiceLayout::SalesBill;
        req.challanShown = shown;
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kSalesCtx, req);
        return r.ok ? QString() : r.message;
    }
    }
    return {};
}

// ---- one offered line taken by two clerks

constexpr qint32 kChallanStep = 6; // delivery challan to sales bill

// A source holding product 1 on two lines, 5000 @ 1.00 and 5000 @ 1.01: an
// order or a challan saved by clerk `c`; its offer to invoices or sales bills.
qint32 twoLineSource(Doc d, Clerk& c) {
    if (d == Doc::Order) {
        orders::SaveRequest r = order(c, Content::First, 0);
        r.doc.lines.resize(2);
        for (int i = 0; i < 2; ++i) {
            orders::OrderLine& l = r.doc.lines[i];
            l.prdId = 1;
            l.qty = C("5000");
            l.rate = C(i ? "1.01" : "1");
            l.amount = l.subTotal = l.total = l.qty * l.rate;
        }
        const orders::SaveResult saved = orders::SaveOrder(c.year, c.master, kOrderCtx, r);
        if (!saved.ok) qWarning("%s", qPrintable(saved.message));
        return offerOf(c.year, saved.spOrdId);
    }
    bills::SaveRequest req;
    req.doc = challan(Content::First);
    for (int i = 0; i < 2; ++i) {
        bills::InvoiceLine& l = req.doc.lines[i];
        l.prdId = 1;
        l.qty = C("5000");
        l.rate = C(i ? "1.01" : "1");
        l.amount = l.qty * l.rate;
    }
    req.doc.footer.net = C("10050");
    req.layout = bills::InvoiceLayout::Challan;
    const bills::SaveResult saved = bills::SaveInvoice(c.year, c.master, c.formDef, kSalesCtx, req);
    if (!saved.ok) qWarning("%s", qPrintable(saved.message));
    return c.year
        .scalar(QStringLiteral(
                    "SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = '1' AND AgQDefId = ?"),
                {saved.spId, kChallanStep})
        .toInt();
}

// What the picker lists of the offer for clerk `c`: "qty@rate#line" rows.
struct Listed {
    QList<docservices::PendingLine> lines;
    std::optional<docservices::DocNumber> offer;
    QStringList rows() const {
        QStringList out;
        for (const docservices::PendingLine& l : lines)
            out << QStringLiteral("%1@%2#%3").arg(l.balance.toString(), l.rate.toString(2)).arg(l.poSrNo);
        return out;
    }
};
Listed list(Clerk& c, qint32 step, qint32 offer) {
    docservices::PendingLines listing;
    listing.load(c.master, kOrderCtx.newId, kOrderCtx.oldId, step, kParty, kToday);
    return {listing.lines(offer), listing.listed(offer)};
}

// A purchase invoice or a sales bill of clerk `c` taking one listed line whole.
bills::SaveRequest takeLine(Doc source, Clerk& c, const Listed& listed, int row) {
    const docservices::PendingLine& p = listed.lines.at(row);
    bills::SaveRequest req;
    bills::InvoiceLine l = invoiceLine(1, p.prdId, "0", "0", source == Doc::Order ? 1 : 2);
    l.qty = p.balance;
    l.rate = p.rate;
    l.amount = l.qty * l.rate;
    l.lnkNew1Id = p.lnkNew1Id;
    l.lnkNew2Id = p.lnkNew2Id;
    l.srcSrNo = QString::number(p.poSrNo);
    if (source == Doc::Order) {
        req.doc = invoice(c, Content::AEdit, 0);
        req.agQDefId = kOrderStep;
    } else {
        bills::InvoiceHeader& h = req.doc.header;
        h.docPref = QStringLiteral("SB/");
        h.docNo = bills::ProposeDocNo(c.year, kSalesCtx, h.docPref, bills::kSalesBill);
        h.docDate = kToday;
        h.actId = kParty;
        h.consigneeId = 32;
        h.customerId = 33;
        h.exGoodId = 1;
        h.noStock = true;
        req.layout = bills::InvoiceLayout::SalesBill;
        req.agQDefId = kChallanStep;
    }
    req.doc.header.sttsId = bills::kFromLinks;
    req.doc.lines = {l};
    req.doc.footer.net = l.amount;
    req.picked.insert(p.lnkNew1Id, *listed.offer);
    return req;
}

// Every column of the document's header and line rows, as text.
QString rowsOf(db::Connection& year, const docservices::DocTable& t, qint32 key) {
    QStringList out;
    auto add = [&](const char* table, const char* order) {
        db::Recordset rs =
            year.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                           .arg(QLatin1String(table), QLatin1String(t.key), QLatin1String(order)),
                       {key});
        for (; !rs.eof(); rs.next())
            for (int i = 0; i < rs.fieldCount(); ++i)
                out << rs.value(i).toString();
    };
    add(t.table, t.key);
    if (t.lines.table) add(t.lines.table, t.lines.key);
    if (t.entries.table) add(t.entries.table, t.entries.key);
    return out.join(QLatin1Char('|'));
}

// ---- a used source edited by a clerk who pressed Edit before the take

// Every kind of document that later documents take from.
enum class Source { Order, OrderLineTax, Requisition, SalesOrder, Schedule, Challan };
// What A's edit changes: the date past the take, the date to the take's own
// day, or the party.
enum class Change { DateAfterTake, DateOfTake, Party };

const QDate kSourceDay(2026, 5, 1), kTakeDay(2026, 5, 5), kAfterTake(2026, 5, 8);
constexpr qint32 kOtherParty = 32;

struct SourceKind {
    const docservices::DocTable* table;
    const char* family; // of the source's link rows
    qint32 step;        // the step the later document took through
    const char* takerFamily;
    int takerKind;
    const char* taker; // how a refusal names the later document
};
SourceKind kindOf(Source s) {
    switch (s) {
    case Source::Order:
    case Source::OrderLineTax:
        return {&docservices::kOrderTable, "2", kOrderStep, "1", 170, "purchase invoice TK/7"};
    case Source::Requisition:
        return {&docservices::kOrderTable, "2", 1, "2", 2, "purchase order TK/7"};
    case Source::SalesOrder:
        return {&docservices::kOrderTable, "2", 4, "1", 164, "delivery challan TK/7"};
    case Source::Schedule:
        return {&docservices::kScheduleTable, "3", kOrderStep, "1", 170, "purchase invoice TK/7"};
    case Source::Challan:
        break;
    }
    return {&docservices::kBillTable, "1", kChallanStep, "1", 165, "sales bill TK/7"};
}

orders::OrderContext orderContextOf(Source s) {
    orders::OrderContext ctx = kOrderCtx;
    if (s == Source::Requisition) ctx.kinds = requisitions::br::kRequisitions;
    if (s == Source::SalesOrder) ctx.kinds = sales::kSalesOrders;
    return ctx;
}

// A copy of the open order, with its lines, for party `party`: its id.
qint32 openOrderFor(Clerk& c, qint32 party) {
    const qint32 id = c.year.scalar(QStringLiteral("SELECT max(SPOrdId) + 1 FROM SPOrd")).toInt();
    const qint64 no = c.year.scalar(QStringLiteral("SELECT max(DocNo) + 1 FROM SPOrd")).toLongLong();
    const qint64 det = c.year.scalar(QStringLiteral("SELECT max(SPOrdDetId) FROM SPOrdDet")).toLongLong();
    c.year.executeScript(
        QStringLiteral("CREATE TEMP TABLE OrdCopy AS SELECT * FROM SPOrd WHERE SPOrdId = %1; "
                       "UPDATE OrdCopy SET SPOrdId = %2, DocNo = %3, ActId = %4; "
                       "INSERT INTO SPOrd SELECT * FROM OrdCopy; DROP TABLE OrdCopy; "
                       "CREATE TEMP TABLE DetCopy AS SELECT * FROM SPOrdDet WHERE SPOrdId = %1; "
                       "UPDATE DetCopy SET SPOrdId = %2, SPOrdDetId = SPOrdDetId + %5; "
                       "INSERT INTO SPOrdDet SELECT * FROM DetCopy; DROP TABLE DetCopy;")
            .arg(kOpenOrder)
            .arg(id)
            .arg(no)
            .arg(party)
            .arg(det));
    return id;
}

// Saves the source dated `date` for `party` (new when `key` is 0, else as an
// edit of what `shown` showed); its key, or the refusal. A schedule's party
// is its order's (the open order's): for another party it moves to a copy of
// that order made for the other party.
std::pair<qint32, QString> saveSource(Source s, Clerk& c, qint32 key, const QDate& date, qint32 party,
                                      const std::optional<docservices::DocNumber>& shown = {}) {
    if (s == Source::Schedule) {
        orders::sch::SchDoc d = schedule(c, Content::First, key);
        d.header.schDate = date;
        if (party != kParty) {
            const qint32 own =
                c.year.scalar(QStringLiteral("SELECT ActId FROM SPOrd WHERE SPOrdId = ?"), {kOpenOrder})
                    .toInt();
            d.header.spOrdId = openOrderFor(c, own == party ? kParty : party);
        }
        const orders::sch::SchResult r =
            orders::sch::SaveSchedule(c.year, c.master, kOrderCtx, d, key == 0, shown);
        return {r.spOrdSchId, r.ok ? QString() : r.message};
    }
    if (s == Source::Challan) {
        bills::SaveRequest req;
        req.doc = challan(Content::First);
        req.doc.header.spId = key;
        req.doc.header.docDate = date;
        req.doc.header.actId = party;
        req.layout = bills::InvoiceLayout::Challan;
        req.isNew = key == 0;
        req.shown = shown;
        const bills::SaveResult r = bills::SaveInvoice(c.year, c.master, c.formDef, kSalesCtx, req);
        return {r.spId, r.ok ? QString() : r.message};
    }
    orders::SaveRequest req = order(c, Content::First, key);
    req.doc.header.docDate = date;
    req.doc.header.actId = party;
    req.perLineTax = s == Source::OrderLineTax;
    if (s != Source::Order && s != Source::OrderLineTax) req.doc.header.ordType.clear();
    req.shown = shown;
    const orders::SaveResult r = orders::SaveOrder(c.year, c.master, orderContextOf(s), req);
    return {r.spOrdId, r.ok ? QString() : r.message};
}

qint32 offerOf(db::Connection& year, const SourceKind& k, qint32 key) {
    return year
        .scalar(
            QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? AND DocType = ? AND AgQDefId = ?"),
            {key, QString::fromLatin1(k.family), k.step})
        .toInt();
}

// Clerk `c` saves a later document dated `date` taking 10 of line 1 of the offer.
void takeTen(Clerk& c, const SourceKind& k, qint32 offer, const QDate& date) {
    // The later document is the source's party's (a schedule's is its order's).
    const qint32 party =
        c.year.scalar(QStringLiteral("SELECT ActId FROM LnkNew1 WHERE LnkNew1Id = ?"), {offer}).toInt();
    LnkMdl::LinkDoc taker = takingDocument(k.takerKind, 9000, QStringLiteral("TK/"), 7, date, party);
    taker.docType = QString::fromLatin1(k.takerFamily);
    db::Recordset rs = c.year.query(
        QStringLiteral("SELECT PrdId, Rate FROM LnkNew2 WHERE LnkNew1Id = ? AND SrNo = 1"), {offer});
    QVERIFY(!rs.eof());
    const qint32 prd = rs.value(0).toInt();
    const Currency rate = db::readMoney(rs, 1);
    rs = db::Recordset();
    recordTake(c.year, c.master, taker, offer, 1, prd, C("10"), rate, k.step);
}
} // namespace

class TestTwoClerks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void whatWasShownIsWhatIsWritten_data();
    void whatWasShownIsWhatIsWritten();
    void oneLineTakenByTwoClerks_data();
    void oneLineTakenByTwoClerks();
    void usedSourceKeepsItsDateAndParty_data();
    void usedSourceKeepsItsDateAndParty();
    void windowEditedBeforeATakeKeepsItsDate_data();
    void windowEditedBeforeATakeKeepsItsDate();

private:
    std::unique_ptr<SampleSession> m_session;
};

void TestTwoClerks::init() {
    m_session = std::make_unique<SampleSession>(kToday);
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET OrdIsOpen = '1' WHERE SPOrdId = ?"),
                            {kOpenOrder});
}

void TestTwoClerks::cleanup() {
    m_session.reset();
}

void TestTwoClerks::whatWasShownIsWhatIsWritten_data() {
    QTest::addColumn<Doc>("doc");
    QTest::addColumn<Act>("act");
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("refusal"); // empty: every save goes through

    const QString changed = docservices::ChangedMeanwhileText();
    const QString deleteChanged = docservices::ChangedBeforeDeleteText();
    const QString linkRefused = QStringLiteral("Can't Save. Some problem occured while saving.");
    using M = Meanwhile;
    QTest::newRow("invoice edit, replaced") << Doc::Invoice << Act::Edit << M::Replaced << changed;
    QTest::newRow("invoice delete, replaced") << Doc::Invoice << Act::Delete << M::Replaced << deleteChanged;
    QTest::newRow("order edit, replaced") << Doc::Order << Act::Edit << M::Replaced << changed;
    QTest::newRow("order delete, replaced") << Doc::Order << Act::Delete << M::Replaced << deleteChanged;
    QTest::newRow("order cancel, replaced") << Doc::Order << Act::Cancel << M::Replaced << changed;
    QTest::newRow("order uncancel, replaced by a cancelled one")
        << Doc::CancelledOrder << Act::Cancel << M::Replaced << changed;
    QTest::newRow("schedule edit, replaced") << Doc::Schedule << Act::Edit << M::Replaced << changed;
    QTest::newRow("link take, order replaced") << Doc::Offer << Act::Take << M::Replaced << linkRefused;
    QTest::newRow("bill by DC No, challan replaced") << Doc::Challan << Act::Bill << M::Replaced << changed;

    QTest::newRow("invoice edit, lines changed") << Doc::Invoice << Act::Edit << M::LinesChanged << changed;
    QTest::newRow("invoice delete, lines changed")
        << Doc::Invoice << Act::Delete << M::LinesChanged << deleteChanged;
    QTest::newRow("order edit, lines changed") << Doc::Order << Act::Edit << M::LinesChanged << changed;
    QTest::newRow("schedule edit, entries changed")
        << Doc::Schedule << Act::Edit << M::LinesChanged << changed;
    QTest::newRow("schedule edit, month rows alone changed")
        << Doc::Schedule << Act::Edit << M::RowsBelowChanged << changed;

    QTest::newRow("invoice edited in turn") << Doc::Invoice << Act::Edit << M::InTurn << QString();
    QTest::newRow("order edited in turn") << Doc::Order << Act::Edit << M::InTurn << QString();
    QTest::newRow("schedule edited in turn") << Doc::Schedule << Act::Edit << M::InTurn << QString();
}

void TestTwoClerks::whatWasShownIsWhatIsWritten() {
    QFETCH(Doc, doc);
    QFETCH(Act, act);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, refusal);

    Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef};
    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());
    Clerk b{year2, master2, formDef2};

    const qint32 key = saveNew(doc, a, Content::First);
    QVERIFY(key > 0);
    const std::optional<docservices::DocNumber> shown = show(doc, a, key);
    QVERIFY(shown);
    QVERIFY(!shown->mark.isEmpty());

    if (meanwhile == Meanwhile::InTurn) {
        // A saves twice, noting the document again after each save as the
        // window does; then B, then A again, each after showing it.
        QCOMPARE(saveEdit(doc, a, key, shown, Content::AEdit), QString());
        QCOMPARE(saveEdit(doc, a, key, show(doc, a, key), Content::First), QString());
        QCOMPARE(saveEdit(doc, b, key, show(doc, b, key), Content::BLines), QString());
        QCOMPARE(saveEdit(doc, a, key, show(doc, a, key), Content::AEdit), QString());
        // The mark is the same through either connection.
        QCOMPARE(show(doc, a, key)->mark, show(doc, b, key)->mark);
        return;
    }

    if (meanwhile == Meanwhile::Replaced) {
        QVERIFY(remove(doc, b, key));
        QCOMPARE(saveNew(doc, b, Content::BOther), key);
        // Same kind, number, party and date: only its rows tell it apart.
        const std::optional<docservices::DocNumber> again = docservices::ReadStamp(b.year, tableOf(doc), key);
        QVERIFY(again);
        QVERIFY(docservices::SameDocument(*again, *shown));
    } else if (meanwhile == Meanwhile::RowsBelowChanged) {
        // Header and lines stay as they were: only the month rows tell.
        const docservices::DocTable headAndLines{tableOf(doc).table, tableOf(doc).key, "", "", "", "", "",
                                                 tableOf(doc).lines};
        auto months = [&] {
            return b.year
                .scalar(QStringLiteral("SELECT group_concat(SchQty, '|') FROM PrdSch WHERE SPOrdSchId = ?"),
                        {key})
                .toString();
        };
        const QString before = rowsOf(b.year, headAndLines, key), monthsBefore = months();
        QCOMPARE(saveEdit(doc, b, key, show(doc, b, key), Content::BMonths), QString());
        QCOMPARE(rowsOf(b.year, headAndLines, key), before);
        QVERIFY(months() != monthsBefore);
    } else {
        QCOMPARE(saveEdit(doc, b, key, show(doc, b, key), Content::BLines), QString());
    }

    const QString bRows = rowsOf(b.year, tableOf(doc), key);
    const int bills = b.year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toInt();
    QCOMPARE(actOn(act, doc, a, key, shown), refusal);
    QVERIFY(!a.year.inTransaction());
    QCOMPARE(rowsOf(a.year, tableOf(doc), key), bRows);
    QCOMPARE(a.year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toInt(), bills);
}

void TestTwoClerks::oneLineTakenByTwoClerks_data() {
    QTest::addColumn<Doc>("source");
    QTest::newRow("purchase invoices from one order") << Doc::Order;
    QTest::newRow("sales bills from one challan") << Doc::Challan;
}

// Both clerks list the source and take its first line whole; both press
// Save. The second is refused, naming the product and the line, and writes
// nothing; listed again, the second line is there at its own rate.
void TestTwoClerks::oneLineTakenByTwoClerks() {
    QFETCH(Doc, source);
    Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef};
    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());
    Clerk b{year2, master2, formDef2};
    const bills::InvoiceContext& ctx = source == Doc::Order ? kInvoiceCtx : kSalesCtx;
    const qint32 step = source == Doc::Order ? kOrderStep : kChallanStep;

    const qint32 offer = twoLineSource(source, a);
    QVERIFY(offer > 0);
    const QStringList whole{QStringLiteral("5000@1.00#1"), QStringLiteral("5000@1.01#2")};
    const Listed listedA = list(a, step, offer), listedB = list(b, step, offer);
    QCOMPARE(listedA.rows(), whole);
    QCOMPARE(listedB.rows(), whole);

    const bills::SaveRequest takeA = takeLine(source, a, listedA, 0);
    const bills::SaveRequest takeB = takeLine(source, b, listedB, 0);
    const bills::SaveResult first = bills::SaveInvoice(a.year, a.master, a.formDef, ctx, takeA);
    QVERIFY2(first.ok, qPrintable(first.message + first.detail));
    const int rows = b.year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toInt();
    const int takes = b.year.scalar(QStringLiteral("SELECT count(*) FROM LnkTrn3")).toInt();
    const bills::SaveResult second = bills::SaveInvoice(b.year, b.master, b.formDef, ctx, takeB);
    QVERIFY(!second.ok);
    QCOMPARE(second.message, QStringLiteral("Can't Save. Some problem occured while saving."));
    QCOMPARE(
        second.detail,
        QStringLiteral("Another user took from the same pending lines meanwhile: only 0 of EN8 BRIGHT BAR "
                       "32 MM DIA (RM-EN8-32) is still pending on line 1 of %1.")
            .arg(listedA.offer->prefix + QString::number(listedA.offer->no)));
    QVERIFY(!b.year.inTransaction());
    QCOMPARE(b.year.scalar(QStringLiteral("SELECT count(*) FROM SP")).toInt(), rows);
    QCOMPARE(b.year.scalar(QStringLiteral("SELECT count(*) FROM LnkTrn3")).toInt(), takes);

    // Listed again, the second line alone is left, at its own rate; taken, nothing is.
    const Listed again = list(b, step, offer);
    QCOMPARE(again.rows(), QStringList{QStringLiteral("5000@1.01#2")});
    const bills::SaveResult rest =
        bills::SaveInvoice(b.year, b.master, b.formDef, ctx, takeLine(source, b, again, 0));
    QVERIFY2(rest.ok, qPrintable(rest.message + rest.detail));
    QVERIFY(list(a, step, offer).lines.isEmpty());
    QCOMPARE(
        b.year
            .scalar(QStringLiteral("SELECT group_concat(Qty || '@' || Rate || '#' || SrcSrNo, ' ') FROM "
                                   "(SELECT * FROM LnkTrn3 WHERE LnkTrn1Id IN (?, ?) ORDER BY LnkTrn3Id)"),
                    {first.ids.lnkTrn1Id, rest.ids.lnkTrn1Id})
            .toString(),
        QStringLiteral("5000.0@1.0#1 5000.0@1.01#2"));
}

void TestTwoClerks::usedSourceKeepsItsDateAndParty_data() {
    QTest::addColumn<Source>("source");
    QTest::addColumn<Change>("change");
    const struct {
        const char* name;
        Source source;
    } sources[] = {{"order", Source::Order},
                   {"order with taxes per line", Source::OrderLineTax},
                   {"requisition", Source::Requisition},
                   {"sales order", Source::SalesOrder},
                   {"schedule", Source::Schedule},
                   {"challan", Source::Challan}};
    for (const auto& s : sources) {
        QTest::addRow("%s re-dated after the take", s.name) << s.source << Change::DateAfterTake;
        QTest::addRow("%s re-dated to the take's day", s.name) << s.source << Change::DateOfTake;
        // A schedule's party is its order's: it is moved to another party's order.
        QTest::addRow("%s given another party", s.name) << s.source << Change::Party;
    }
}

// A shows a source dated 1 May and presses Edit; B's later document of 5 May
// takes 10 of its first line; A then saves it dated 8 May, or for another
// party. Pending quantities count only takes dated on or after their
// source, and a take binds its party: the save is refused, naming B's
// document, and nothing of A's is written. Dated 5 May it saves.
void TestTwoClerks::usedSourceKeepsItsDateAndParty() {
    QFETCH(Source, source);
    QFETCH(Change, change);
    // The steps let a used source be edited.
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef};
    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());
    Clerk b{year2, master2, formDef2};
    const SourceKind k = kindOf(source);

    const auto [key, error] = saveSource(source, a, 0, kSourceDay, kParty);
    QVERIFY2(key > 0, qPrintable(error));
    const qint32 offer = offerOf(a.year, k, key);
    QVERIFY(offer > 0);
    const std::optional<docservices::DocNumber> shown = docservices::ReadShown(a.year, *k.table, key);
    QVERIFY(shown);

    takeTen(b, k, offer, kTakeDay);
    const LnkMdl::PendingByProduct before = LnkMdl::PendingForOffer(1, 2, offer);
    const QString rows = rowsOf(b.year, *k.table, key);
    const QString offerRows = rowsOf(b.year, docservices::kOfferTable, offer);

    const QDate date = change == Change::DateAfterTake ? kAfterTake
                       : change == Change::DateOfTake  ? kTakeDay
                                                       : kSourceDay;
    const qint32 party = change == Change::Party ? kOtherParty : kParty;
    const QString refusal = saveSource(source, a, key, date, party, shown).second;
    QVERIFY(!a.year.inTransaction());
    const QString taker = QString::fromLatin1(k.taker) + QStringLiteral(" of 05/05/2026");
    if (change == Change::DateOfTake) {
        QCOMPARE(refusal, QString());
        QCOMPARE(docservices::ReadStamp(b.year, *k.table, key)->date, kTakeDay);
    } else {
        QCOMPARE(
            refusal,
            change == Change::Party
                ? QStringLiteral("The party of this document can not be changed: %1 took from it.").arg(taker)
                : QStringLiteral("This document can not be dated 08/05/2026: %1 took from it. "
                                 "Date it on or before 05/05/2026.")
                      .arg(taker));
        QCOMPARE(rowsOf(b.year, *k.table, key), rows);
        QCOMPARE(rowsOf(b.year, docservices::kOfferTable, offer), offerRows);
    }
    // What B took still counts against the source.
    const LnkMdl::PendingByProduct after = LnkMdl::PendingForOffer(1, 2, offer);
    Currency taken;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        taken += it.value().taken;
        QCOMPARE(after.value(it.key()).taken, it.value().taken);
        QCOMPARE(after.value(it.key()).pending(), it.value().pending());
    }
    QCOMPARE(taken, C("10"));
}

void TestTwoClerks::windowEditedBeforeATakeKeepsItsDate_data() {
    QTest::addColumn<Source>("source");
    QTest::newRow("order window") << Source::Order;
    QTest::newRow("challan window") << Source::Challan;
}

// The same race driven through A's window: A shows the source by its number
// and presses Alt+E; B's document of 5 May takes from it; A types 8 May into
// the date box, still open, and presses Alt+S: refused, naming B's document,
// and nothing written. A types 5 May and saves.
void TestTwoClerks::windowEditedBeforeATakeKeepsItsDate() {
    QFETCH(Source, source);
    Globals::cnMaster.execute(QStringLiteral("UPDATE AgQDef SET BaseEdit = '0'"));
    // The source saved by the store fills no extra fields: none must be filled.
    Globals::cnMaster.execute(QStringLiteral("UPDATE SpFldMst SET SpFldValid = '0'"));
    VLChkRgt::setEdtDelPassPrompt([] { return kSampleEdtDelPass; });
    Clerk a{Globals::cnYear, Globals::cnMaster, Globals::cnFormDef};
    db::Connection year2, master2, formDef2;
    year2.open(Globals::cnYear.path(), Globals::dbKey());
    master2.open(Globals::cnMaster.path(), Globals::dbKey());
    formDef2.open(Globals::cnFormDef.path(), Globals::dbKey());
    Clerk b{year2, master2, formDef2};
    const SourceKind k = kindOf(source);
    const auto [key, error] = saveSource(source, a, 0, kSourceDay, kParty);
    QVERIFY2(key > 0, qPrintable(error));
    const qint32 offer = offerOf(a.year, k, key);
    const std::optional<docservices::DocNumber> stored = docservices::ReadStamp(a.year, *k.table, key);
    QVERIFY(offer > 0 && stored);
    const char* dateBox = source == Source::Order ? "DTPOrder" : "DTPDate";
    // Each box takes the separator it shows.
    auto day = [source](int d) {
        return QDate(2026, 5, d)
            .toString(source == Source::Order ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd/MM/yyyy"));
    };

    std::unique_ptr<docservices::DocWindow> w;
    if (source == Source::Order)
        w = std::make_unique<frmPO>();
    else
        w = std::make_unique<frmDC164>();
    QVERIFY(showActive(w.get()));
    Prompts prompts;
    QCOMPARE(focusName(), QStringLiteral("TxtDocPrefix"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(stored->prefix);
    enter();
    QCOMPARE(focusName(), QStringLiteral("TxtDocNo"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QString::number(stored->no));
    enter();
    QTRY_COMPARE(w->lngTrnId, key);
    press(Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(w->mode(), docservices::DocMode::Edit);
    QCOMPARE(focusName(), QString::fromLatin1(dateBox));

    takeTen(b, k, offer, kTakeDay);
    const QString rows = rowsOf(b.year, *k.table, key);
    const LnkMdl::PendingByProduct pending = LnkMdl::PendingForOffer(1, 2, offer);

    type(day(8));
    enter();
    // The order window's next box drops its list; Esc closes it as it was.
    if (source == Source::Order) press(Qt::Key_Escape);
    prompts.expect(QStringLiteral("This document can not be dated 08/05/2026: %1 of 05/05/2026 took from it. "
                                  "Date it on or before 05/05/2026.")
                       .arg(QString::fromLatin1(k.taker)));
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(prompts.allConsumed());
    QVERIFY(!w->bSaved());
    QCOMPARE(rowsOf(b.year, *k.table, key), rows);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(it.key()).pending(), it.value().pending());

    // Back to the date box, and the take's own day.
    for (int i = 0; i < 30 && focusName() != QLatin1String(dateBox); ++i)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QString::fromLatin1(dateBox));
    type(day(5));
    enter();
    if (source == Source::Order) press(Qt::Key_Escape);
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY2(w->bSaved(), qPrintable(prompts.lastText()));
    QCOMPARE(docservices::ReadStamp(b.year, *k.table, key)->date, kTakeDay);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        QCOMPARE(LnkMdl::PendingForOffer(1, 2, offer).value(it.key()).pending(), it.value().pending());
    VLChkRgt::setEdtDelPassPrompt({});
}

QTEST_MAIN(TestTwoClerks)
#include "tst_twoclerks.moc"
