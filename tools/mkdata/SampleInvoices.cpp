/*
 * Composes purchase documents in memory and hands them to the program's own stores to save. Small
 * helpers turn text literals into worked-out lines; the builders then join header, lines and
 * totals, with the totals last because they read the lines. The entry points open the database
 * files and do the saving. Two of them write to company 1, while makeChargesCompany fills the
 * files of company 6 from those of company 1, which must already be there. A store that refuses a
 * document reports it in its result, which is turned into a db::DbError here.
 */
#include "SampleInvoices.h"

#include "MkData.h"
#include "bills/InvoiceStore.h"
#include "invoices/ChargesStore.h"
#include "invoices/Tds.h"
#include "orders/ChargeChain.h"
#include "orders/LineTaxCalc.h"
#include "orders/OrderStore.h"
#include "orders/SchStore.h"
#include "platform/datafiles/DataFiles.h"

#include <QDir>
#include <QFile>

namespace mkdata {

namespace {

constexpr int kCompany = 1;
// The earlier year: the documents of 2026-27 stay as the other samples leave them.
constexpr int kYear = 1;

// The result of fromString is dereferenced unchecked, so the text must be a plain number it can
// parse. The callers pass literals only; text from a file or a user would need a test first.
Currency C(const char* text) {
    return *Currency::fromString(QString::fromLatin1(text));
}
Currency pct(const Currency& base, const Currency& rate) {
    return Currency::mulDiv(base, rate, Currency(100), 2);
}

// A line worked out as the invoice window does: the assessable value, the
// duty on it, both cesses on the duty, and the tax on all of them.
bills::InvoiceLine line(int sr, qint32 prdId, qint32 unitId, const char* qty, const char* rate,
                        const char* exRate, const char* taxRate, int taxTypeCode) {
    bills::InvoiceLine l;
    l.srNo = sr;
    l.prdId = prdId;
    l.unitId = unitId;
    l.qty = C(qty);
    l.rate = C(rate);
    l.nos = l.qty;
    l.packId = 1;
    const Currency assessable = Currency::mulDiv(l.qty, l.rate, Currency(1), 2);
    l.assValue = assessable;
    l.exRate = C(exRate);
    l.duty = pct(assessable, l.exRate);
    // Both cesses are taken on the duty, not on the goods. Without duty their rates stay unset
    // too, so the labour line with its duty rate of 0 carries no cess rate beside an empty value.
    if (!l.duty.isZero()) {
        l.ecessRate = C("2");
        l.ecessVal = pct(l.duty, l.ecessRate);
        l.hecessRate = C("1");
        l.hecessVal = pct(l.duty, l.hecessRate);
    }
    // The tax base includes duty and cesses. For 20 at 780 with 12.5 % duty: 15600 + 1950 + 39 +
    // 19.50 = 17608.50, and the 5 % tax is taken on that sum.
    const Currency beforeTax = assessable + l.duty + l.ecessVal + l.hecessVal;
    l.taxRate = C(taxRate);
    l.taxVal = pct(beforeTax, l.taxRate);
    l.taxTypeCode = taxTypeCode;
    l.amount = beforeTax + l.taxVal;
    return l;
}

// Total of the lines, rounded to the rupee (a half goes up).
void total(bills::InvoiceDoc& d) {
    Currency gross;
    for (const bills::InvoiceLine& l : d.lines)
        gross += l.amount;
    const Currency unrounded = gross + d.footer.addOthVal + d.footer.lessOthVal + d.footer.transIns;
    // Adding 0.5 before floor() rounds to the nearest whole rupee: 100.50 gives 101 and 100.49
    // gives 100. The difference is kept in round with its sign, here 0.50 and -0.49, so that the
    // unrounded sum plus round is exactly net.
    d.footer.net = (unrounded + C("0.5")).floor();
    d.footer.round = d.footer.net - unrounded;
}

// A goods bill with duty and tax on both lines. The account, product and unit numbers are ids in
// the company's masters, so a change to that seed must be followed here. total() comes after the
// lines are set, since it sums their amounts.
bills::InvoiceDoc bearings() {
    bills::InvoiceDoc d;
    bills::InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("PI/");
    h.docNo = 1;
    h.docDate = QDate(2025, 11, 5);
    h.dueDays = QStringLiteral("30");
    h.actId = 32; // GODAVARI BEARING HOUSE
    h.purActId = 3;
    h.exGoodId = 2;
    h.chapterHead = QStringLiteral("8482");
    h.billNo = QStringLiteral("GBH/2025/418");
    h.billDate = QDate(2025, 11, 3);
    h.dcNo = QStringLiteral("GBH/DC/412");
    h.dcDate = QDate(2025, 11, 3);
    h.grnNo = QStringLiteral("GRN/27");
    h.grnDate = QDate(2025, 11, 5);
    h.destination = QStringLiteral("Nashik");
    h.transport = QStringLiteral("Own vehicle");
    h.vehicleNo = QStringLiteral("MH15 DK 4410");
    h.narration = QStringLiteral("Taper roller bearings and bolts for the GB-150 line.");
    h.billType = bills::BillType::Input;
    d.lines = {line(1, 12, 1, "20", "780", "12.5", "5", 2), line(2, 13, 1, "500", "9.5", "12.5", "5", 2)};
    total(d);
    return d;
}

// A labour bill without duty, cess or tax: 50 x 220 = 11000, which is also the net, with nothing
// to round. It is marked noStock, and it is the one invoice here that also carries TDS figures.
bills::InvoiceDoc machiningLabour() {
    bills::InvoiceDoc d;
    bills::InvoiceHeader& h = d.header;
    h.docPref = QStringLiteral("PI/");
    h.docNo = 2;
    h.docDate = QDate(2025, 12, 12);
    h.dueDays = QStringLiteral("15");
    h.actId = 39; // VRUSHALI ENGINEERING WORKS, job work
    h.purActId = 4;
    h.chapterHead = QStringLiteral("9988");
    h.billNo = QStringLiteral("VEW/54");
    h.billDate = QDate(2025, 12, 11);
    h.jobName = QStringLiteral("Housing machining");
    h.narration = QStringLiteral("Machining labour on gear box housings, job work.");
    h.billType = bills::BillType::Labour;
    h.noStock = true;
    d.lines = {line(1, 6, 1, "50", "220", "0", "0", 0)};
    d.lines[0].remark = QStringLiteral("Machining labour");
    total(d);
    // Only the rates are filled in; ComputeTds works from them, the bill type and the net. The net
    // must be final by now, so this has to stay below total().
    bills::TdsFigures rates;
    rates.tdsRate = C("2");
    rates.ecessRate = C("2");
    rates.hecessRate = C("1");
    d.tds = invoices::ComputeTds(h.billType, d.footer.net, rates);
    return d;
}

constexpr int kChargesCompany = 6;
// The same year is described by the OldMst row in the sample seed. The id, the dates and the file
// name must agree with that row, because makeChargesCompany takes them from here and does not look
// them up.
const datafiles::Year kChargesYear{6, QDate(2026, 4, 1), QDate(2027, 3, 31), QStringLiteral("Y6_2026.mdb")};

// The first company's rows of a per-company file copied into the second
// company's file, every company-id column set to the second company. Rows
// both files ship with are kept as the second company's seed wrote them.
// Table and column names come from the schema, never from data.
void copyCompanyRows(const QDir& dir, datafiles::FileKind kind, const db::Key& key) {
    db::Connection cn;
    cn.open(dir.filePath(datafiles::companyFileName(kind, kChargesCompany)), key);
    cn.attach(dir.filePath(datafiles::companyFileName(kind, kCompany)), QStringLiteral("src"), key);
    {
        db::Transaction tx(cn);
        for (const QString& table : datafiles::tableNames(kind)) {
            // SELECT * matches columns by position, so a table must have the same column order in
            // both files. OR IGNORE skips a row whose key the target already holds instead of
            // ending the copy. Identifiers cannot be bound as parameters, which is why the table
            // name is put into the text.
            cn.execute(QStringLiteral("INSERT OR IGNORE INTO main.%1 SELECT * FROM src.%1").arg(table));
            // The columns are read from the schema, so a table with several company-id columns has
            // each of them changed, and one without such a column is simply copied.
            for (db::Recordset rs = cn.query(QStringLiteral("PRAGMA main.table_info(%1)").arg(table));
                 !rs.eof(); rs.next()) {
                const QString col = rs[QStringLiteral("name")].toString();
                if (!col.endsWith(QLatin1String("NewId"), Qt::CaseInsensitive)) continue;
                // A row the second company's seed already has stays as the seed wrote it.
                cn.execute(QStringLiteral("UPDATE OR IGNORE main.%1 SET %2 = ? WHERE %2 = ?").arg(table, col),
                           {kChargesCompany, kCompany});
                // Removes what the UPDATE had to skip. If the seed holds a key (6, X) and the copy
                // brought (1, X), changing 1 to 6 would collide, so that row still says 1 and is
                // dropped here. Run before the UPDATE, this would delete the copied rows
                // themselves.
                cn.execute(QStringLiteral("DELETE FROM main.%1 WHERE %2 = ?").arg(table, col), {kCompany});
            }
        }
        tx.commit();
    }
    // Detaching has to wait until the transaction has ended, hence the inner block around it:
    // SQLite refuses to detach a database that a transaction is using.
    cn.execute(QStringLiteral("DETACH DATABASE src"));
}

// Takes the inputs of a line and lets ChargesLineChain derive the rest, so every input must be set
// before that call. The second sample line runs 4750.00 - 95.00 = 4655.00, tax 232.75, total
// 4887.75.
invoices::ChargesLine chargesLine(int sr, qint32 prdId, const char* qty, const char* rate, const char* disc) {
    invoices::ChargesLine l;
    l.srNo = sr;
    l.prdId = prdId;
    l.unitId = 1;
    l.packId = 1;
    l.nos = C(qty);
    l.qty = C(qty);
    l.rate = C(rate);
    l.discRate = C(disc);
    l.taxType = QStringLiteral("LST");
    l.staxRate = C("5");
    invoices::ChargesLineChain(l);
    return l;
}

// 20 x 780.00 = 15600.00 + LST 780.00; 500 x 9.50 = 4750.00 less 2 % 95.00 + LST
// 232.75; Gross 21267.75; packing 0.5 % of 20350.00 = 101.75; duty 12.5 % of
// 21369.50 = 2671.19; cess 2 % 53.42; octroi 2 % of 24094.11 = 481.88; net
// 24575.99 rounds to 24576.00.
invoices::ChargesInvoice bearingsWithCharges() {
    // Two of the bases above are sums: 20350.00 is 15600.00 + 4750.00, the goods before discount,
    // and 24094.11 is 21369.50 + 2671.19 + 53.42, the value with duty and cess.
    invoices::ChargesInvoice inv;
    bills::InvoiceHeader& h = inv.header;
    h.docPref = QStringLiteral("PK/");
    h.docNo = 1;
    h.docDate = QDate(2026, 6, 15);
    h.dueDays = QStringLiteral("30");
    // Must be kept in step with dueDays by hand, as one is text and the other a date: 15 June plus
    // 30 days is 15 July 2026.
    inv.dueDate = h.docDate.addDays(30);
    h.actId = 32; // GODAVARI BEARING HOUSE
    h.exGoodId = 2;
    h.chapterHead = QStringLiteral("8482");
    h.billNo = QStringLiteral("GBH/2026/077");
    h.billDate = QDate(2026, 6, 12);
    h.grnNo = QStringLiteral("GRN/4");
    h.grnDate = QDate(2026, 6, 15);
    h.lrNo = QStringLiteral("LR/5531");
    h.lrDate = QDate(2026, 6, 13);
    h.destination = QStringLiteral("Nashik");
    h.transport = QStringLiteral("Patil Roadways");
    h.vehicleNo = QStringLiteral("MH15 EF 2290");
    h.narration = QStringLiteral("Bearings and bolts, octroi paid at the city limit.");
    inv.lines = {chargesLine(1, 12, "20", "780", "0"), chargesLine(2, 13, "500", "9.5", "2")};
    inv.footer.box[invoices::BPackRate] = C("0.5");
    inv.footer.box[invoices::BETRate] = C("2");
    inv.footer.box[invoices::BOctrRate] = C("2");
    // The rates were written straight into the boxes, so the figures have to be worked out
    // afterwards. The duty rate is not a box set here; it goes in through its own call once the
    // lines and the other rates stand.
    inv.recalc();
    inv.dutyRateChanged(C("12.5"));
    return inv;
}

orders::OrderLine orderLine(int sr, qint32 prdId, const char* qty, const char* rate, const char* disc) {
    orders::OrderLine l;
    l.srNo = sr;
    l.prdId = prdId;
    l.unitId = 1;
    l.qty = C(qty);
    l.rate = C(rate);
    // The discount is a percentage of the amount, so the amount comes first: 200 x 9.50 = 1900.00,
    // less 2 % = 38.00. LineTail completes the line from these values and must stay last. No sales
    // tax rate is set on the line; bearingsOrder gives it in the footer.
    l.amount = orders::MulDiv2(l.qty, l.rate, Currency(1));
    l.discRate = C(disc);
    l.discVal = orders::PercentOf(l.amount, l.discRate);
    l.edRate = C("12.5");
    l.taxType = QStringLiteral("LST");
    orders::LineTail(l);
    return l;
}

// The extra fields of a sample purchase order, the mandatory ones filled, so
// that it saves again as it stands.
QList<orders::ExtraRow> orderExtras(const char* indent, const char* days) {
    return {{1, QStringLiteral("Indent Ref No."), QString::fromLatin1(indent), QStringLiteral("1")},
            {2, QStringLiteral("Project Code"), QStringLiteral("GB-150"), QStringLiteral("0")},
            {3, QStringLiteral("Delivery Period (Days)"), QString::fromLatin1(days), QStringLiteral("3")},
            {4, QStringLiteral("Advance %"), QStringLiteral("0"), QStringLiteral("2")}};
}

// PO/1 of the charges company: bearings and bolts for GODAVARI BEARING HOUSE
// with every document charge rate set, still open for an invoice.
orders::OrderDoc bearingsOrder() {
    orders::OrderDoc d;
    orders::OrderHeader& h = d.header;
    h.docPref = QStringLiteral("PO/");
    h.docNo = 1;
    h.docDate = QDate(2026, 5, 4);
    h.effDate = h.docDate;
    h.actId = 32; // GODAVARI BEARING HOUSE
    h.ordType = QStringLiteral("BO");
    h.staxType = orders::DocTax::VAT;
    h.remarks = QStringLiteral("Bearings and bolts with every charge of the agreement.");
    d.lines = {orderLine(1, 12, "10", "780", "0"), orderLine(2, 13, "200", "9.5", "2")};
    d.extras = orderExtras("IND/26/032", "15");
    // A reference into the document, so what is set through f is part of the order that is
    // returned.
    orders::Footer& f = d.footer;
    f.dutyRate = C("12.5");
    f.box[orders::PackRate] = C("0.5");
    f.box[orders::DiscRate] = C("1");
    f.box[orders::ETRate] = C("2");
    f.box[orders::LORate] = C("1.5");
    f.box[orders::STaxRate] = C("5");
    f.box[orders::OctrRate] = C("2");
    f.box[orders::AORate] = C("0.75");
    f.box[orders::Add2Rate] = C("0.25");
    // CalcTotals gets the rounding as a function, the same half-up rule as in total(). It runs
    // after all rates are in the boxes; the state serves this one calculation and is then dropped.
    orders::ChainState state;
    orders::CalcTotals(d.lines, f, state, [](const Currency& net) { return (net + C("0.5")).floor(); });
    return d;
}

} // namespace

void makeChargesCompany(const QString& folder, const db::Key& key) {
    const QDir dir(folder);
    // Every file this function creates must be in this list, since both the clearing at the start
    // and the clean-up after a failure go by it.
    QStringList files{kChargesYear.dbName};
    for (datafiles::FileKind k : {datafiles::FileKind::Masters, datafiles::FileKind::Security,
                                  datafiles::FileKind::FormDefs, datafiles::FileKind::Margins})
        files << datafiles::companyFileName(k, kChargesCompany);
    auto removeAll = [&] {
        for (const QString& f : std::as_const(files))
            QFile::remove(dir.filePath(f));
    };
    // Rows left from an earlier build would otherwise mix with the copied ones and with the
    // documents saved below.
    removeAll();
    try {
        // The form definitions are created but not copied from company 1; they stay as the
        // templates have them, apart from the one row changed further down.
        datafiles::createCompanyFiles(folder, kChargesCompany, {kChargesYear});
        for (datafiles::FileKind k :
             {datafiles::FileKind::Masters, datafiles::FileKind::Security, datafiles::FileKind::Margins})
            copyCompanyRows(dir, k, key);

        // Declared inside the try block, so the connections are destroyed before the catch handler
        // runs and the files are no longer held open when it removes them.
        db::Connection cnMaster, cnFormDef, cnYear;
        cnMaster.open(dir.filePath(datafiles::companyFileName(datafiles::FileKind::Masters, kChargesCompany)),
                      key);
        cnFormDef.open(
            dir.filePath(datafiles::companyFileName(datafiles::FileKind::FormDefs, kChargesCompany)), key);
        cnYear.open(dir.filePath(kChargesYear.dbName), key);
        // Has to come before the save, which is given this connection. The menu's row must exist
        // already, as an UPDATE that matches nothing changes nothing and raises no error.
        cnFormDef.execute(QStringLiteral("UPDATE FormDef SET FormName = ? WHERE NewId = ? AND MenuName = ?"),
                          {QStringLiteral("frmPur170KMV"), kChargesCompany, QStringLiteral("mnuPur1")});

        bills::InvoiceContext ctx;
        ctx.newId = kChargesCompany;
        ctx.oldId = kChargesYear.oldId;
        ctx.userId = 1;
        ctx.engnDat = QStringLiteral("FY042003.MDB");
        const bills::SaveResult r =
            invoices::SaveChargesInvoice(cnYear, cnMaster, cnFormDef, ctx, bearingsWithCharges(), true);
        // The store reports a refusal in its result and not by throwing. Raising it here leads
        // into the handler below, so a refused document also removes the files.
        if (!r.ok) throw db::DbError(-1, r.message, QStringLiteral("sample invoice"));
        orders::SaveRequest order;
        order.doc = bearingsOrder();
        const orders::SaveResult o =
            orders::SaveOrder(cnYear, cnMaster, {kChargesCompany, kChargesYear.oldId, 1, 0}, order);
        if (!o.ok) throw db::DbError(-1, o.message, QStringLiteral("sample order"));
    } catch (...) {
        // Catches everything, not just DbError, and passes the same exception on after the files
        // are gone.
        removeAll();
        throw;
    }
}

void makeSampleInvoices(const QString& folder, const db::Key& key) {
    const QDir dir(folder);
    db::Connection cnSys, cnMaster, cnFormDef, cnYear;
    cnSys.open(dir.filePath(datafiles::installedName(datafiles::FileKind::System)), key);
    // The name of the year's file is looked up in the system file and not put together here, so
    // the seed alone decides it.
    const QString yearFile =
        cnSys
            .scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE NewId = ? AND OldId = ?"),
                    {kCompany, kYear})
            .toString();
    cnMaster.open(dir.filePath(datafiles::companyFileName(datafiles::FileKind::Masters, kCompany)), key);
    cnFormDef.open(dir.filePath(datafiles::companyFileName(datafiles::FileKind::FormDefs, kCompany)), key);
    cnYear.open(dir.filePath(yearFile), key);

    bills::InvoiceContext ctx;
    ctx.newId = kCompany;
    ctx.oldId = kYear;
    ctx.userId = 1;
    ctx.engnDat = QStringLiteral("FY042003.MDB");
    // Each document gets a fresh request, so nothing carries over from one save to the next. A
    // refusal stops the loop; unlike makeChargesCompany, this function removes no files then.
    for (const bills::InvoiceDoc& doc : {bearings(), machiningLabour()}) {
        bills::SaveRequest req;
        req.doc = doc;
        const bills::SaveResult r = bills::SaveInvoice(cnYear, cnMaster, cnFormDef, ctx, req);
        if (!r.ok) throw db::DbError(-1, r.message, QStringLiteral("sample invoice"));
    }
}

namespace {

// A line of an open-quantity order with taxes per line: "Open", its rate,
// duty, cess and VAT.
orders::OrderLine openLine(int sr, qint32 prdId, const char* rate) {
    // No quantity is passed in: the line is marked open, and the quantities follow in the
    // schedule.
    orders::OrderLine l;
    l.srNo = sr;
    l.prdId = prdId;
    l.unitId = 2; // Kgs
    l.rate = C(rate);
    l.edRate = C("12.5");
    l.cessRate = C("2");
    l.taxType = QStringLiteral("LST");
    l.staxRate = C("5");
    orders::linetax::SetLineOpen(l, true);
    return l;
}

// One month of a schedule row: the whole month, its quantity.
orders::sch::SchRowText month(int year, int m, const char* qty) {
    // The last day is found by going one month on and one day back: 1 July, 1 August, 31 July.
    // Starting from the first of a month, this works for every month length and across the year
    // end. The month must be 1 to 12.
    const QDate first(year, m, 1);
    return {orders::sch::MonthName(m),
            orders::sch::DateText(first),
            orders::sch::DateText(first.addMonths(1).addDays(-1)),
            QString::fromLatin1(qty),
            m,
            0};
}

} // namespace

void makeSampleSchedule(const QString& folder, const db::Key& key) {
    const QDir dir(folder);
    db::Connection cnSys, cnMaster, cnYear;
    cnSys.open(dir.filePath(datafiles::installedName(datafiles::FileKind::System)), key);
    const QString yearFile =
        cnSys
            .scalar(QStringLiteral("SELECT DbName FROM OldMst WHERE NewId = ? AND OldId = ?"),
                    {kCompany, kYear})
            .toString();
    cnMaster.open(dir.filePath(datafiles::companyFileName(datafiles::FileKind::Masters, kCompany)), key);
    cnYear.open(dir.filePath(yearFile), key);
    const orders::OrderContext ctx{kCompany, kYear, 1, 0};

    // PO/1: EN8 bright bars for the year at agreed rates, the quantities open.
    orders::SaveRequest order;
    // Here the lines bring their own duty, cess and VAT rates, and no footer rate is set;
    // bearingsOrder sets its charge rates in the footer and leaves this flag alone.
    order.perLineTax = true;
    orders::OrderHeader& h = order.doc.header;
    h.docPref = QStringLiteral("PO/");
    h.docNo = 1;
    h.docDate = QDate(2025, 6, 2);
    h.effDate = h.docDate;
    h.actId = 31; // DECCAN STEEL TRADERS
    h.ordType = QStringLiteral("BO");
    h.openQty = true;
    h.remarks = QStringLiteral("Rate contract for the year; quantities by monthly schedule.");
    order.doc.lines = {openLine(1, 1, "68.50"), openLine(2, 2, "71.25")};
    order.doc.extras = orderExtras("IND/25/009", "30");
    order.doc.footer.net = orders::linetax::SumLines(order.doc.lines).net;
    const orders::SaveResult o = orders::SaveOrder(cnYear, cnMaster, ctx, order);
    if (!o.ok) throw db::DbError(-1, o.message, QStringLiteral("sample order"));

    // Its schedule 1: July to September, both bars every month.
    const orders::sch::OrderPick pick = orders::sch::PickOrder(cnYear, cnMaster, ctx, o.spOrdId);
    if (!pick.ok) throw db::DbError(-1, pick.message, QStringLiteral("sample schedule"));
    orders::sch::SchDoc sch;
    sch.header = pick.header;
    sch.header.schNo = QStringLiteral("1");
    sch.header.schDate = QDate(2025, 6, 5);
    // The period must cover the months entered below, July to September; change both together.
    sch.header.frDt = QDate(2025, 7, 1);
    sch.header.toDt = QDate(2025, 9, 30);
    sch.lines = pick.lines;
    // One row per order line, one column per month from July.
    const char* const qty[2][3] = {{"500", "400", "600"}, {"250", "250", "300"}};
    // The second bound keeps i inside the table above, whatever number of lines the order returns.
    for (int i = 0; i < sch.lines.size() && i < 2; ++i) {
        orders::sch::SchLine& l = sch.lines[i];
        l.schType = orders::sch::SchTypeName(QStringLiteral("2")); // Monthly
        for (int m = 0; m < 3; ++m)
            sch.entries.store(month(2025, 7 + m, qty[i][m]), l.srNo);
        // The line's quantity is taken from its stored months, so the two cannot differ: 500 + 400
        // + 600 = 1500 for the first bar and 250 + 250 + 300 = 800 for the second.
        l.qty = sch.entries.total(l.srNo);
    }
    const orders::sch::SaveCheck check = orders::sch::CheckBeforeSave(sch);
    if (!check.ok()) throw db::DbError(-1, check.message, QStringLiteral("sample schedule"));
    const orders::sch::SchResult r = orders::sch::SaveSchedule(cnYear, cnMaster, ctx, sch, true);
    if (!r.ok) throw db::DbError(-1, r.message, QStringLiteral("sample schedule"));
}

} // namespace mkdata
