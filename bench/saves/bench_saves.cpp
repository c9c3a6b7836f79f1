// Saving, editing and deleting a document of every kind in a busy year, on
// the sample company: the same 50-line documents (and 1,000-line ones, where
// an edit's and a delete's check of the rows against their mark reads every
// line again) in the sample's own year
// and in that year grown to 1,000,000 bill lines (with orders, postings and
// link records in proportion), each against the same inserts: every row the
// save wrote, inserted again by statements prepared once in one
// transaction, in the same year and run (edits and deletes are held
// against the same figure; deletes also against the same rows deleted by
// plain statements in one transaction). Edits and deletes hand the store the document as
// a window notes it when showing it, so that they include the store's check
// of its rows against their mark.
// Also the choice of the grown year (what choosing it writes and checks), and
// the edit of a source one line of which 10,000 later documents took: the
// check that the edit keeps what they took, with the line kept in place and
// moved (every take then follows it).
// Prints "<document>_save_1m_year ratio: N" and "<document>_save_empty_year
// ratio: N" (and _edit_, _delete_) lines, and the same for
// "<document>_1000_lines_...".
// The year file is written without waiting for the disk's flush at each
// commit (on both sides), so that the figures are the statements' own work
// and not the flush time of a disk other programs keep busy.
//
// With BENCH_DATA set to a folder, the grown year is made there once and
// used again by later runs.

#include "BenchSupport.h"
#include "BigYear.h"
#include "MkData.h"
#include "SalesBillRequest.h"
#include "bills/InvoiceStore.h"
#include "company/Selection.h"
#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "invoices/ChargesStore.h"
#include "invoices/InvoiceCalc.h"
#include "orders/OrderStore.h"
#include "requisitions/QuotEntry.h"
#include "requisitions/QuotStore.h"
#include "requisitions/RequisitionStore.h"
#include "sales/ChallanStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

using namespace bench;
using namespace invoices;

namespace {

// The documents' lines: the usual size, and a large one for edits and deletes.
constexpr int kLines = 50;
constexpr int kLargeLines = 1000;
const int kRuns = rounds(15);
const int kLargeRuns = rounds(5);
constexpr qint32 kParty = 31;
constexpr qint64 kYearLines = 1000000;

InvoiceContext invoiceContext() {
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    return ctx;
}

qint32 purchaseAccount() {
    return Globals::cnMaster
        .scalar(
            QStringLiteral("SELECT a.ActId FROM ActMst a INNER JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                           "WHERE a.NewId = 1 AND upper(trim(g.ActGrpType)) = 'PURC' ORDER BY a.ActId"))
        .toInt();
}

using Shown = std::optional<docservices::DocNumber>;

// One document kind: how to save a new one, edit it and delete it. Edits and
// deletes carry the document as a window notes it when it shows it (its
// number and the mark of its rows), so that the store checks it as it checks
// a window's.
struct Kind {
    const char* name;
    const docservices::DocTable* table;
    std::function<qint32(int run)> saveNew; // returns the new key
    std::function<void(qint32 id, int run, const Shown& shown)> edit;
    std::function<void(qint32 id, const Shown& shown)> remove;
};

void check(bool ok, const QString& what, const QString& message) {
    if (!ok) fail(what + QStringLiteral(" failed: ") + message);
}

// ---- the bill family

excise::ExciseLine exciseLine(int srNo, qint32 prdId, int i) {
    excise::ExciseLine l;
    l.srNo = srNo;
    l.prdId = prdId;
    l.qty = Currency(3 + i % 7);
    l.rate = Currency(10 + i % 50);
    l.exRate = Currency(12);
    l.ecessRate = Currency(2);
    l.hecessRate = Currency(1);
    l.taxRate = Currency(4);
    l.taxTypeCode = 2;
    excise::RunChain(l, 1, {});
    return l;
}

SaveRequest exciseInvoice(const QList<qint32>& products, qint32 purAct, int run, int count) {
    SaveRequest req;
    InvoiceHeader& h = req.doc.header;
    h.docPref = QStringLiteral("BS/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.purActId = purAct;
    h.billNo = QStringLiteral("SAVE-%1").arg(run);
    h.billDate = h.docDate;
    h.billType = BillType::Input;
    req.doc.charges.excRate = Currency(12);
    QList<excise::ExciseLine> lines;
    for (int i = 0; i < count; ++i)
        lines.append(exciseLine(i + 1, products.at(i % products.size()), i + run));
    const excise::Totals t = excise::CalcTotals(lines, {});
    req.doc.footer.round = t.round;
    req.doc.footer.net = t.net;
    for (const excise::ExciseLine& l : lines)
        req.doc.lines.append(l);
    req.doc.tds.tdsRate = Currency(1);
    req.doc.tds.tdsVal = orders::PercentOf(t.net, Currency(1));
    return req;
}

ChargesInvoice chargesInvoice(const QList<qint32>& products, int run, int count) {
    ChargesInvoice inv;
    InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("BK/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.billNo = QStringLiteral("SAVE-K-%1").arg(run);
    h.billDate = h.docDate;
    for (int i = 0; i < count; ++i) {
        ChargesLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.unitId = 1;
        l.qty = Currency(3 + (i + run) % 7);
        l.nos = l.qty;
        l.rate = Currency(10 + i % 50);
        l.discRate = Currency(i % 3);
        l.taxType = i % 2 ? QStringLiteral("CST") : QStringLiteral("LST");
        l.staxRate = Currency(4);
        ChargesLineChain(l);
        inv.lines.append(l);
    }
    inv.footer.box[BPackRate] = Currency(1);
    inv.footer.box[BETRate] = Currency(2);
    inv.recalc();
    inv.dutyRateChanged(Currency(16));
    return inv;
}

sales::ChallanDoc challan(const QList<qint32>& products, int run, int count) {
    sales::ChallanDoc d;
    d.header.docPref = QStringLiteral("SC/");
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = 32;
    d.header.custId = 33;
    for (int i = 0; i < count; ++i) {
        sales::ChallanLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.qty = Currency(3 + (i + run) % 7);
        l.qtyText = sales::ChPlain(l.qty);
        l.rate = Currency(10 + i % 50);
        l.orgRate = l.rate;
        l.unitId = 1;
        l.amount = (l.qty * l.rate).round(2);
        d.lines << l;
    }
    return d;
}

// A stored order-family document with its lines repeated to `count` lines.
orders::OrderDoc widened(orders::OrderDoc doc, int count) {
    const QList<orders::OrderLine> lines = doc.lines;
    doc.lines.clear();
    for (int i = 0; i < count; ++i) {
        orders::OrderLine l = lines.at(i % lines.size());
        l.srNo = i + 1;
        doc.lines << l;
    }
    return doc;
}

// Every kind, its documents of `count` lines.
std::vector<Kind> kinds(int count) {
    const QList<qint32> products = sampleProducts();
    const qint32 purAct = purchaseAccount();
    std::vector<Kind> out;

    out.push_back({"invoice", &docservices::kBillTable,
                   [=](int run) {
                       const SaveResult r =
                           SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef,
                                       invoiceContext(), exciseInvoice(products, purAct, run, count));
                       check(r.ok, QStringLiteral("invoice save"), r.message);
                       return r.spId;
                   },
                   [=](qint32 id, int run, const Shown& shown) {
                       SaveRequest req = exciseInvoice(products, purAct, run + 1, count);
                       req.isNew = false;
                       req.doc.header.spId = id;
                       req.shown = shown;
                       const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster,
                                                        Globals::cnFormDef, invoiceContext(), req);
                       check(r.ok, QStringLiteral("invoice edit"), r.message);
                   },
                   [](qint32 id, const Shown& shown) {
                       const StoreResult r = DeleteInvoice(Globals::cnYear, Globals::cnMaster,
                                                           invoiceContext(), id, kPurchaseInvoice, shown);
                       check(r.ok, QStringLiteral("invoice delete"), r.message);
                   }});

    out.push_back({"charges_invoice", &docservices::kBillTable,
                   [=](int run) {
                       const SaveResult r =
                           SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef,
                                              invoiceContext(), chargesInvoice(products, run, count), true);
                       check(r.ok, QStringLiteral("charges invoice save"), r.message);
                       return r.spId;
                   },
                   [=](qint32 id, int run, const Shown& shown) {
                       ChargesInvoice inv = chargesInvoice(products, run + 1, count);
                       inv.header.spId = id;
                       const SaveResult r =
                           SaveChargesInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef,
                                              invoiceContext(), inv, false, 0, shown);
                       check(r.ok, QStringLiteral("charges invoice edit"), r.message);
                   },
                   [](qint32 id, const Shown& shown) {
                       const StoreResult r = DeleteInvoice(Globals::cnYear, Globals::cnMaster,
                                                           invoiceContext(), id, kPurchaseInvoice, shown);
                       check(r.ok, QStringLiteral("charges invoice delete"), r.message);
                   }});

    out.push_back(
        {"salesbill", &docservices::kBillTable,
         [=](int run) {
             const SaveResult r =
                 SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, invoiceContext(),
                             salesBillRequest(products, count, QStringLiteral("SS/"), kParty, run));
             check(r.ok, QStringLiteral("sales bill save"), r.message);
             return r.spId;
         },
         [=](qint32 id, int run, const Shown& shown) {
             SaveRequest req = salesBillRequest(products, count, QStringLiteral("SS/"), kParty, run + 1);
             req.isNew = false;
             req.doc.header.spId = id;
             req.shown = shown;
             const SaveResult r =
                 SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, invoiceContext(), req);
             check(r.ok, QStringLiteral("sales bill edit"), r.message);
         },
         [](qint32 id, const Shown& shown) {
             const StoreResult r =
                 DeleteInvoice(Globals::cnYear, Globals::cnMaster, invoiceContext(), id, kSalesBill, shown);
             check(r.ok, QStringLiteral("sales bill delete"), r.message);
         }});

    const sales::ChallanContext chCtx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    out.push_back({"challan", &docservices::kBillTable,
                   [=](int run) {
                       sales::ChallanSaveRequest req;
                       req.doc = challan(products, run, count);
                       const sales::ChallanSaveResult r = sales::SaveChallan(
                           Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, chCtx, req);
                       check(r.ok, QStringLiteral("challan save"), r.message);
                       return r.spId;
                   },
                   [=](qint32 id, int run, const Shown& shown) {
                       sales::ChallanSaveRequest req;
                       req.doc = challan(products, run + 1, count);
                       req.doc.header.spId = id;
                       req.isNew = false;
                       req.shown = shown;
                       const sales::ChallanSaveResult r = sales::SaveChallan(
                           Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, chCtx, req);
                       check(r.ok, QStringLiteral("challan edit"), r.message);
                   },
                   [=](qint32 id, const Shown& shown) {
                       const sales::ChallanResult r =
                           sales::DeleteChallan(Globals::cnYear, Globals::cnMaster, chCtx, id, shown);
                       check(r.ok, QStringLiteral("challan delete"), r.message);
                   }});

    orders::OrderContext poCtx{1, 2, 1, 0};
    const std::optional<orders::OrderDoc> po =
        orders::LoadOrder(Globals::cnYear, Globals::cnMaster, poCtx, 3);
    if (!po) fail(QStringLiteral("the sample order PO/2 is missing"));
    const orders::OrderDoc order = widened(*po, count);
    out.push_back(
        {"order", &docservices::kOrderTable,
         [=](int) {
             orders::SaveRequest req;
             req.doc = order;
             req.doc.header.docPref = QStringLiteral("SO-B/");
             req.doc.header.docNo = orders::ProposeDocNo(Globals::cnYear, poCtx, req.doc.header.docPref);
             const orders::SaveResult r = orders::SaveOrder(Globals::cnYear, Globals::cnMaster, poCtx, req);
             check(r.ok, QStringLiteral("order save"), r.message);
             return r.spOrdId;
         },
         [=](qint32 id, int, const Shown& shown) {
             orders::SaveRequest req;
             req.doc = *orders::LoadOrder(Globals::cnYear, Globals::cnMaster, poCtx, id);
             req.isNew = false;
             req.shown = shown;
             const orders::SaveResult r = orders::SaveOrder(Globals::cnYear, Globals::cnMaster, poCtx, req);
             check(r.ok, QStringLiteral("order edit"), r.message);
         },
         [=](qint32 id, const Shown& shown) {
             const orders::StoreResult r =
                 orders::DeleteOrder(Globals::cnYear, Globals::cnMaster, poCtx, id, shown);
             check(r.ok, QStringLiteral("order delete"), r.message);
         }});

    const orders::OrderContext brCtx = requisitions::br::ReqContext(poCtx);
    const std::optional<orders::OrderDoc> br =
        requisitions::br::LoadRequisition(Globals::cnYear, Globals::cnMaster, brCtx, 1);
    if (!br) fail(QStringLiteral("the sample requisition BR/1 is missing"));
    const orders::OrderDoc requisition = widened(*br, count);
    const QDate today(2026, 5, 4);
    out.push_back(
        {"requisition", &docservices::kOrderTable,
         [=](int) {
             orders::SaveRequest req;
             req.doc = requisition;
             req.doc.header.docPref = QStringLiteral("BR-B/");
             req.doc.header.docNo =
                 requisitions::br::ProposeReqNo(Globals::cnYear, brCtx, req.doc.header.docPref);
             const orders::SaveResult r =
                 requisitions::br::SaveRequisition(Globals::cnYear, Globals::cnMaster, brCtx, req, today);
             check(r.ok, QStringLiteral("requisition save"), r.message);
             return r.spOrdId;
         },
         [=](qint32 id, int, const Shown& shown) {
             orders::SaveRequest req;
             req.doc = *requisitions::br::LoadRequisition(Globals::cnYear, Globals::cnMaster, brCtx, id);
             req.isNew = false;
             req.shown = shown;
             const orders::SaveResult r =
                 requisitions::br::SaveRequisition(Globals::cnYear, Globals::cnMaster, brCtx, req, today);
             check(r.ok, QStringLiteral("requisition edit"), r.message);
         },
         [=](qint32 id, const Shown& shown) {
             const orders::StoreResult r =
                 requisitions::br::DeleteRequisition(Globals::cnYear, Globals::cnMaster, brCtx, id, shown);
             check(r.ok, QStringLiteral("requisition delete"), r.message);
         }});

    const requisitions::QuotContext qCtx{1, 2, 1, 0, QStringLiteral("1")};
    requisitions::QuotDoc quotation;
    quotation.header.docDate = QDate(2026, 5, 4);
    quotation.header.actId = 32;
    quotation.header.billNo = QStringLiteral("Q/1");
    quotation.header.billDate = quotation.header.docDate;
    for (int i = 0; i < count; ++i) {
        requisitions::QuotLine l;
        l.srNo = i + 1;
        requisitions::FillFromProduct(l, products.at(i % products.size()), {}, {}, 1, {},
                                      Currency(10 + i % 50));
        requisitions::ValidColQty(l, Currency(3 + i % 7));
        quotation.lines << l;
    }
    quotation.terms << requisitions::QuotTerm{1, {}, QStringLiteral("30 days from delivery")};
    out.push_back({"quotation", &docservices::kBillTable,
                   [=](int) {
                       requisitions::QuotDoc doc = quotation;
                       doc.header.spId = 0;
                       doc.header.docPref = QStringLiteral("QB/");
                       doc.header.docNo =
                           requisitions::ProposeDocNo(Globals::cnYear, qCtx, doc.header.docPref);
                       const requisitions::QuotSaveResult r =
                           requisitions::SaveQuotation(Globals::cnYear, Globals::cnMaster, qCtx, doc, true,
                                                       Globals::dtYearFrDt, Globals::dtYearToDt);
                       check(r.ok, QStringLiteral("quotation save"), r.message);
                       return r.spId;
                   },
                   [=](qint32 id, int, const Shown& shown) {
                       const std::optional<requisitions::QuotDoc> stored =
                           requisitions::LoadQuotation(Globals::cnYear, Globals::cnMaster, qCtx, id);
                       if (!stored) fail(QStringLiteral("the saved quotation %1 is not found").arg(id));
                       requisitions::QuotDoc doc = *stored;
                       const requisitions::QuotSaveResult r =
                           requisitions::SaveQuotation(Globals::cnYear, Globals::cnMaster, qCtx, doc, false,
                                                       Globals::dtYearFrDt, Globals::dtYearToDt, shown);
                       check(r.ok, QStringLiteral("quotation edit"), r.message);
                   },
                   [=](qint32 id, const Shown& shown) {
                       const requisitions::QuotResult r =
                           requisitions::DeleteQuotation(Globals::cnYear, qCtx, id, shown);
                       check(r.ok, QStringLiteral("quotation delete"), r.message);
                   }});
    return out;
}

// BENCH_KINDS: only these documents (comma-separated names), for a closer look at one.
bool wanted(const Kind& k) {
    const QString only = qEnvironmentVariable("BENCH_KINDS");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QString::fromLatin1(k.name));
}

double ms(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

struct Figures {
    std::vector<double> save, edit, remove, bare, bareDelete;
    int rows = 0;
};

Figures measure(const Kind& k, int runs) {
    Figures f;
    for (int run = 0; run < runs; ++run) {
        qint32 id = 0;
        const QHash<QString, qint64> beforeSave = Written::marks();
        f.save.push_back(ms([&] { id = k.saveNew(run); }));
        const Written saved = Written::since(beforeSave);
        // As the window notes it when it shows the document, before the user edits.
        const Shown shown = docservices::ReadShown(Globals::cnYear, *k.table, id);
        if (!shown || shown->mark.isEmpty()) fail(QStringLiteral("the saved document is not found"));
        f.edit.push_back(ms([&] { k.edit(id, run, shown); }));
        const Shown again = docservices::ReadShown(Globals::cnYear, *k.table, id);
        f.remove.push_back(ms([&] { k.remove(id, again); }));
        double deleted = 0;
        f.bare.push_back(saved.replay(&deleted));
        f.bareDelete.push_back(deleted);
        f.rows = saved.rows();
    }
    return f;
}

void line(const QString& name, double value, const char* unit) {
    out() << name << ": " << QString::number(value, 'f', 2) << ' ' << unit << Qt::endl;
}

// The grown sample folder: made once in BENCH_DATA when set, else in `temp`.
QString grownFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("BENCH_DATA");
    const QString folder = kept.isEmpty() ? temp.filePath(QStringLiteral("grown"))
                                          : QDir(kept).filePath(QStringLiteral("saves-1m"));
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("Y1_2026.mdb")))) return folder;
    QDir(folder).removeRecursively();
    QElapsedTimer t;
    t.start();
    mkdata::buildSample(folder);
    openCompany(folder);
    YearMix mix;
    mix.purchaseLines = kYearLines * 4 / 10;
    mix.salesLines = kYearLines * 3 / 10;
    mix.challanLines = kYearLines * 2 / 10;
    mix.receiptLines = kYearLines / 10;
    mix.orderLines = kYearLines / 4;
    growYear(Globals::cnYear, mix);
    closeCompany();
    line(QStringLiteral("saves_year_made"), double(t.elapsed()), "ms");
    return folder;
}

// The figures of one kind in the sample's year (`e`) and in the grown one (`f`).
void reportKind(const QString& n, const Figures& e, const Figures& f) {
    const double bare = median(f.bare), emptyBare = median(e.bare);
    auto ratioLine = [&](const char* what, double value, double against) {
        out() << n << what << " ratio: " << QString::number(value / against, 'f', 2) << Qt::endl;
    };
    line(n + QStringLiteral("_save_empty_year"), median(e.save), "ms");
    line(n + QStringLiteral("_same_inserts_empty_year"), emptyBare, "ms");
    line(n + QStringLiteral("_save_1m_year"), median(f.save), "ms");
    line(n + QStringLiteral("_same_inserts_1m_year"), bare, "ms");
    out() << n << "_rows_written: " << f.rows << Qt::endl;
    ratioLine("_save_empty_year", median(e.save), emptyBare);
    ratioLine("_save_1m_year", median(f.save), bare);
    line(n + QStringLiteral("_edit_empty_year"), median(e.edit), "ms");
    line(n + QStringLiteral("_edit_1m_year"), median(f.edit), "ms");
    // An edit writes the same rows again, updating some in place.
    ratioLine("_edit_empty_year", median(e.edit), emptyBare);
    ratioLine("_edit_1m_year", median(f.edit), bare);
    line(n + QStringLiteral("_delete_empty_year"), median(e.remove), "ms");
    line(n + QStringLiteral("_delete_1m_year"), median(f.remove), "ms");
    ratioLine("_delete_empty_year against its save's inserts", median(e.remove), emptyBare);
    ratioLine("_delete_1m_year against its save's inserts", median(f.remove), bare);
    // The same rows deleted by plain statements in one transaction.
    line(n + QStringLiteral("_same_deletes_empty_year"), median(e.bareDelete), "ms");
    line(n + QStringLiteral("_same_deletes_1m_year"), median(f.bareDelete), "ms");
    ratioLine("_delete_empty_year", median(e.remove), median(e.bareDelete));
    ratioLine("_delete_1m_year", median(f.remove), median(f.bareDelete));
}

// An order offering two lines, the first taken by `takes` purchase invoices
// of their own; what an edit's check of them costs, kept in place and moved.
void takesOfOneLine(int takes) {
    db::Connection& y = Globals::cnYear;
    constexpr qint32 kOrder = 900000, kStep = 2, kPrd1 = 1, kPrd2 = 2;
    {
        db::Transaction tx(y);
        LnkMdl::LinkDoc order;
        order.docType = QStringLiteral("2");
        order.trnId = kOrder;
        order.docId = 2;
        order.newId = Globals::intNewId;
        order.oldId = Globals::intOldId;
        order.docPref = QStringLiteral("TO/");
        order.docNo = 1;
        order.docDate = QDate(2026, 4, 10);
        order.actId = kParty;
        QList<LnkMdl::LinkLine> lines(2);
        for (int i = 0; i < 2; ++i) {
            lines[i].srNo = i + 1;
            lines[i].prdId = i ? kPrd2 : kPrd1;
            lines[i].qty = Currency(takes * 2);
            lines[i].rate = Currency(10);
        }
        LnkMdl::SaveOptions options;
        LnkMdl::SaveLinks(y, Globals::cnMaster, order, lines, options);
        const qint64 t1 = db::nextKey(y, QStringLiteral("LnkTrn1"), QStringLiteral("LnkTrn1Id"));
        const qint64 t2 = db::nextKey(y, QStringLiteral("LnkTrn2"), QStringLiteral("LnkTrn2Id"));
        const qint64 t3 = db::nextKey(y, QStringLiteral("LnkTrn3"), QStringLiteral("LnkTrn3Id"));
        for (int i = 0; i < takes; ++i) {
            y.execute(
                QStringLiteral("INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, DocType, TrnId, "
                               "DocId, DocPref, DocNo, DocDate, ActId) "
                               "VALUES (?, ?, ?, ?, '1', ?, 170, 'TI/', ?, '2026-04-20', ?)"),
                {t1 + i, Globals::intNewId, Globals::intOldId, kStep, 900000 + i, i + 1, kParty});
            y.execute(QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, "
                                     "DocType, TrnId, DocId, DocPref, DocNo, DocDate, ActId) "
                                     "VALUES (?, ?, ?, ?, ?, '2', ?, 2, 'TO/', 1, '2026-04-10', ?)"),
                      {t2 + i, t1 + i, Globals::intNewId, Globals::intOldId, kStep, kOrder, kParty});
            y.execute(
                QStringLiteral("INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, "
                               "Rate, Amt, SrcSrNo) VALUES (?, ?, ?, 1, ?, 1, 10, 10, 1)"),
                {t3 + i, t2 + i, t1 + i, kPrd1});
        }
        tx.commit();
    }
    for (const bool moved : {false, true}) {
        QList<LnkMdl::EditedLine> edited{{1, 1, kPrd1, Currency(takes * 2), {}},
                                         {2, 2, kPrd2, Currency(takes * 2), {}}};
        if (moved) {
            std::swap(edited[0], edited[1]);
            edited[0].srNo = 1;
            edited[1].srNo = 2;
        }
        std::vector<double> runs;
        for (int run = 0; run < rounds(5); ++run) {
            db::Transaction tx(y); // rolled back: every run finds the takes as they were
            std::optional<QString> refused;
            runs.push_back(ms([&] {
                refused = LnkMdl::CarryTakes(y, Globals::cnMaster, Globals::intNewId, Globals::intOldId,
                                             QStringLiteral("2"), kOrder, edited);
            }));
            if (refused) fail(QStringLiteral("the edit was refused: ") + *refused);
        }
        line(QStringLiteral("carry_takes_%1_of_one_line%2")
                 .arg(takes)
                 .arg(moved ? QLatin1String("_moved") : QLatin1String("")),
             median(runs), "ms");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    try {
        QTemporaryDir small, big;
        mkdata::buildSample(small.path());
        openCompany(small.path());
        Globals::cnYear.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // Per kind: its 50-line figures, and its 1,000-line ones.
        std::vector<std::pair<Figures, Figures>> empty;
        for (const Kind& k : kinds(kLines))
            if (wanted(k)) empty.push_back({measure(k, kRuns), {}});
        {
            size_t i = 0;
            for (const Kind& k : kinds(kLargeLines))
                if (wanted(k)) empty[i++].second = measure(k, kLargeRuns);
        }
        takesOfOneLine(10000);
        closeCompany();

        const QString folder = grownFolder(big);
        openCompany(folder);
        // Choosing the year: its checks and clean-up. The first choice also
        // makes what an earlier template's file lacks; the second is the usual one.
        for (const char* name : {"year_open_1m_year_first", "year_open_1m_year"}) {
            company::SelectOutcome o;
            const double open = ms([&] { o = company::SelectCompany(Globals::cnSysDb, 1, 2); });
            if (!o.ok) fail(QStringLiteral("the grown year did not open: ") + o.message);
            line(QString::fromLatin1(name), open, "ms");
        }
        Globals::cnYear.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const auto& [count, runs] : {std::pair{kLines, kRuns}, std::pair{kLargeLines, kLargeRuns}}) {
            std::vector<Kind> all = kinds(count);
            all.erase(std::remove_if(all.begin(), all.end(), [](const Kind& k) { return !wanted(k); }),
                      all.end());
            for (size_t i = 0; i < all.size(); ++i)
                reportKind(QString::fromLatin1(all[i].name) +
                               (count == kLines ? QString() : QStringLiteral("_%1_lines").arg(count)),
                           count == kLines ? empty[i].first : empty[i].second, measure(all[i], runs));
        }
        closeCompany();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    return 0;
}
