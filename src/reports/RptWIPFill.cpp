#include "reports/RptWIPFill.h"

#include "core/LineFigures.h"
#include "platform/db/Values.h"

#include "reports/PrintFigures.h"
#include "reports/RptCalc.h"
#include "reports/ThreadFeed.h"
#include "reports/ValueRow.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace reports {

namespace {

int windowIndex(PurRegister w) {
    return static_cast<int>(w);
}

bool oneOf(int docId, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == docId) return true;
    return false;
}

double dbl(const Currency& c) {
    return c.toDouble();
}
Currency cur(const QVariant& v) {
    return db::readMoney(v, QStringLiteral("purchase register"));
}

} // namespace

QString purRegisterFile(PurRegister window, int docId) {
    // General, party-wise, product-wise, summary; nullptr: none for the kind.
    using Row = std::array<const char*, 4>;
    Row row{};
    if (oneOf(docId, {125, 126, 127, 166, 167, 168, 169}))
        row = {"rptGRNReport.rpt", "rptPrtyWseGRN.rpt", "rptPrdWseGRN.rpt", "rptGRNSummary.rpt"};
    else if (docId == 172)
        row = {nullptr, "rptPrtyWseGRN.rpt", nullptr, "rptGRNSummary.rpt"};
    else if (oneOf(docId, {128, 130, 131, 152, 156, 157, 158, 159, 164}))
        row = {"rptDCReport164.rpt", "rptPrtyWseDC164.rpt", "rptPrdWseDC164.rpt", "rptSummary.rpt"};
    else if (docId == 173)
        row = {nullptr, "rptPrtyWseDC164.rpt", nullptr, "rptSummary.rpt"};
    else if (oneOf(docId, {161, 165}))
        row = {"rptSalReport165.rpt", "rptPrtyWseSal165.rpt", "rptPrdWseSal165.rpt", "rptSummarySal165.rpt"};
    else if (docId == 228)
        row = {nullptr, "rptPrtyWseSal165.rpt", nullptr, nullptr};
    else if (docId == 170)
        row = {"rptPurReportKMV.rpt", "RptPurPrtyKMV.rpt", "rptPrdWsePurKMV.rpt", "rptSummaryKMV.rpt"};
    else if (oneOf(docId, {179, 180}))
        row = {"RptIRPReport.rpt", nullptr, "RptIRPPrdWse.rpt", "RptIRPSummary.rpt"};
    const char* f = row[windowIndex(window)];
    return f ? QString::fromLatin1(f) : QString();
}

QString purKindName(PurRegister window, int docId) {
    switch (docId) {
    case 125:
        return QStringLiteral("GRN - Non-Returnable");
    case 126:
        return QStringLiteral("GRN - Returnable");
    case 127:
        return QStringLiteral("GRN - Resale");
    case 128:
        return QStringLiteral("GDN - Sales");
    case 130:
        return QStringLiteral("GDN - Processing");
    case 131:
        return QStringLiteral("GDN - ReSale");
    case 152:
        return QStringLiteral("GDN - Line-Rejection");
    case 156:
        return QStringLiteral("GDN - Rejection");
    case 157:
        return QStringLiteral("GDN - Chargable");
    case 158:
        return QStringLiteral("GDN - Returnable");
    case 159:
        return QStringLiteral("GDN - On Loan");
    case 164:
        return QStringLiteral("Delivery Challan");
    case 165:
        return QStringLiteral("Sales Invoice");
    case 166:
        return QStringLiteral("GRN - Vendor Return");
    case 167:
        return QStringLiteral("GRN - On Loan");
    case 168:
        return QStringLiteral("GRN - Sales Return");
    case 169:
        return QStringLiteral("GRN - Non-Master");
    case 170:
        return QStringLiteral("Purchase Voucher");
    case 172:
        return window == PurRegister::PartyWise || window == PurRegister::Summary
                   ? QStringLiteral("GRN - For process")
                   : QString();
    case 173:
        if (window == PurRegister::PartyWise) return QStringLiteral("DDN - Process Return");
        if (window == PurRegister::Summary) return QStringLiteral("GDN - Process Return");
        return {};
    case 179:
        return window == PurRegister::PartyWise ? QString() : QStringLiteral("Issue To Production");
    case 180:
        return window == PurRegister::PartyWise ? QString() : QStringLiteral("Receive From Production");
    default:
        return {};
    }
}

QString purTitleFormula(PurRegister window, int docId, const QDate& from, const QDate& to) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QString name = purKindName(window, docId);
    const QString range =
        QStringLiteral(" - from ") + from.toString(format) + QStringLiteral(" to ") + to.toString(format);
    switch (window) {
    case PurRegister::Datewise:
        return QStringLiteral("RptTitle = 'Date Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::PartyWise:
        return QStringLiteral("RptTitle = 'Party Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::ProductWise:
        return QStringLiteral("RptTitle = 'Product Wise ") + name + QStringLiteral(" Report") + range +
               QLatin1Char('\'');
    case PurRegister::Summary:
        return QStringLiteral("RptTitle = ' ") + name + QStringLiteral(" Summary Report") + range +
               QLatin1Char('\'');
    }
    return {};
}

QString purBaseFormula(PurRegister window, const QDate& from, const QDate& to, int newId, int oldId,
                       int docId) {
    if (window == PurRegister::Datewise || window == PurRegister::Summary)
        return QStringLiteral("{Sp.docdate} >= ") + GetCrDate(from) +
               QStringLiteral(" and {Sp.docdate} <= ") + GetCrDate(to) + QStringLiteral(" ") +
               QStringLiteral(" and {SP.NewId} = ") + QString::number(newId) +
               QStringLiteral(" and {SP.OldId} = ") + QString::number(oldId) +
               QStringLiteral(" and {SP.DocId} = ") + QString::number(docId) +
               QStringLiteral(" and {SP.SPId} = {SPDet.SPId}");
    return QStringLiteral("{Sp.DocDate} >= ") + GetCrDate(from) + QStringLiteral("and {Sp.DocDate} <= ") +
           GetCrDate(to) + QStringLiteral(" and {SP.SPId} = {SPDet.SPId} and {SP.DocId} = ") +
           QString::number(docId) + QStringLiteral(" and {SP.NewId} = ") + QString::number(newId) +
           QStringLiteral(" and {SP.OldId} = ") + QString::number(oldId);
}

QString purRunFormula(qint64 runId) {
    return QStringLiteral(" and {PurRegTmp.TmpId} = ") + QString::number(runId);
}

QString purRunFormula(PurRegister window, qint64 runId) {
    const bool byName = window == PurRegister::PartyWise || window == PurRegister::ProductWise;
    return purRunFormula(runId) + (byName ? QString() : QStringLiteral(" and {PurRegTmp.SortKey} = ''"));
}

BillLayout billLayout(int docId, const QString& ext1) {
    if (docId == 165) return BillLayout::Sales;
    return ext1.trimmed().isEmpty() ? BillLayout::Charges : BillLayout::Excise;
}

namespace {

Currency r2(const Currency& v) {
    return v.round(2);
}

} // namespace

PurLineFigures purLineFigures(BillLayout layout, const PurLineInput& in) {
    PurLineFigures f;
    switch (layout) {
    case BillLayout::Excise:
        f.amount = LineFigures::Amount(in.qty, in.rate);
        f.assessable = LineFigures::Assessable(in.qty, in.rate, in.discVal, in.packVal);
        f.duty = in.duty;
        f.ecess = in.ecessVal;
        f.hecess = in.hecessVal;
        f.cess = in.ecessVal + in.hecessVal;
        f.tax = in.taxVal;
        f.lineAmount = f.assessable + f.duty + f.cess + f.tax;
        break;
    case BillLayout::Charges: {
        // As the window shows the line: its rate to two places.
        const LineFigures::ChargesAmounts a =
            LineFigures::Charges(in.qty, r2(in.rate), in.discVal, in.taxVal);
        f.amount = a.amount;
        f.assessable = a.subTotal;
        f.tax = in.taxVal;
        f.lineAmount = a.total;
        break;
    }
    case BillLayout::Sales:
        f.amount = Currency::mulDiv(in.qty, r2(in.rate), Currency(1), 2);
        f.assessable = f.amount;
        f.lineAmount = f.amount;
        break;
    }
    return f;
}

namespace {

template <typename Row> QList<BillCharge> chargesOf(BillLayout layout, const Row& sp) {
    auto m = [&sp](const char* column) { return r2(cur(sp.value(QString::fromLatin1(column)))); };
    QList<BillCharge> out;
    auto add = [&out](const QString& label, const Currency& rate, const Currency& amount) {
        if (amount.isZero()) return;
        out.append({rate.isZero() ? label : label + QStringLiteral(" @ ") + percentText(rate), amount});
    };
    const Currency none;
    switch (layout) {
    case BillLayout::Excise:
        // The window adds the other charge and the insurance and deducts the less-other.
        add(QStringLiteral("Add Other"), m("SurRate"), m("SurVal"));
        add(QStringLiteral("Less Other"), m("LessOthRate"), -m("LessOthVal"));
        add(QStringLiteral("Insurance"), none, m("TransIns"));
        break;
    case BillLayout::Charges:
        // In the order of the footer chain; the transit insurance is in no figure,
        // excise and cess print in their own columns.
        add(QStringLiteral("Packing Charges"), m("PackChrgRate"), m("PackChrgVal"));
        add(QStringLiteral("Less: Discount"), m("DiscRate"), -m("DiscVal"));
        add(QStringLiteral("Less: Discount on Gross"), m("LessOthRate"), -m("LessOthVal"));
        add(salesTaxName(sp.value(QStringLiteral("STaxType")).toInt()), m("STaxRate"), m("STaxVal"));
        add(QStringLiteral("Surcharge"), m("SurRate"), m("SurVal"));
        add(QStringLiteral("TOT"), m("TOTRate"), m("TOTVal"));
        add(QStringLiteral("Octroi"), m("OctrRate"), m("OctrVal"));
        add(QStringLiteral("Add Other 1"), m("AddOthRate"), m("AddOthVal"));
        add(QStringLiteral("Add Other 2"), m("AORate2"), m("AOVal2"));
        break;
    case BillLayout::Sales:
        // C.S.T. is kept in the add-other columns; the transit insurance is in no figure.
        add(QStringLiteral("Less: Discount"), m("DiscRate"), -m("DiscVal"));
        add(QStringLiteral("Packing Charges"), none, m("PackChrgVal"));
        add(QStringLiteral("Excise Duty"), m("ExcRate"), m("ExcVal"));
        add(QStringLiteral("Education Tax"), m("ETRate"), m("ETVal"));
        add(QStringLiteral("Sales Tax"), m("STaxRate"), m("STaxVal"));
        add(QStringLiteral("C.S.T."), m("AddOthRate"), m("AddOthVal"));
        add(QStringLiteral("Surcharge"), m("SurRate"), m("SurVal"));
        add(QStringLiteral("TOT"), m("TOTRate"), m("TOTVal"));
        break;
    }
    return out;
}

} // namespace

QList<BillCharge> billCharges(BillLayout layout, const QVariantHash& sp) {
    return chargesOf(layout, sp);
}

namespace {

const QStringList& headerColumns() {
    static const QStringList columns =
        QStringLiteral(
            "SPId DocId DocPref DocNo Ext1 BillNo BillDate DCNo DCDate LRNo LRDate PONo PODate STaxType "
            "DiscRate DiscVal PackChrgRate PackChrgVal ExcRate ExcVal ETRate ETVal LessOthRate LessOthVal "
            "STaxRate STaxVal SurRate SurVal TOTRate TOTVal OctrRate OctrVal AddOthRate AddOthVal AORate2 "
            "AOVal2 TransIns RoundUp")
            .split(QLatin1Char(' '));
    return columns;
}

// One SP row as read, its values in headerColumns() order, looked up by column name.
struct SpRow {
    QVariantList values;

    QVariant value(const QString& column) const {
        static const QHash<QString, int> at = [] {
            QHash<QString, int> h;
            for (int i = 0; i < headerColumns().size(); ++i)
                h.insert(headerColumns()[i], i);
            return h;
        }();
        return values.value(at.value(column, -1));
    }
    bool isEmpty() const { return values.isEmpty(); }
};

QDate refDate(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty() ? QDate() : db::readDate(v, QStringLiteral("bill"));
}

// What a bill prints under its number, as its window names them. The excise
// layout keeps the GRN number in LRNo, the charges layout in DCNo.
template <typename Row> QList<BillRef> billRefs(BillLayout layout, const Row& sp) {
    auto ref = [&sp](const QString& label, const char* no, const char* date) {
        return BillRef{label, sp.value(QString::fromLatin1(no)).toString().trimmed(),
                       refDate(sp.value(QString::fromLatin1(date)))};
    };
    switch (layout) {
    case BillLayout::Excise:
        return {ref(QStringLiteral("Supplier's Bill No."), "BillNo", "BillDate"),
                ref(QStringLiteral("Challan No."), "DCNo", "DCDate"),
                ref(QStringLiteral("GRN No."), "LRNo", "LRDate")};
    case BillLayout::Charges:
        return {ref(QStringLiteral("Supplier's Bill No."), "BillNo", "BillDate"),
                ref(QStringLiteral("GRN No."), "DCNo", "DCDate"),
                ref(QStringLiteral("L.R. No."), "LRNo", "LRDate")};
    case BillLayout::Sales:
        return {ref(QStringLiteral("Order No."), "PONo", "PODate"),
                ref(QStringLiteral("Challan No."), "DCNo", "DCDate"),
                ref(QStringLiteral("L.R. No."), "LRNo", "LRDate")};
    }
    return {};
}

// The line columns every read selects, in this order.
const QString kLineColumns = QStringLiteral(
    "SPDet.SPDetId, SPDet.Qty, SPDet.Rate, SPDet.Disc1Val, SPDet.PackChrgVal, SPDet.EDVal, SPDet.EcessVal, "
    "SPDet.HECessVal, SPDet.STax1Val, SPDet.EDRate");

// The line whose columns (kLineColumns) begin at `at`.
template <typename Row> PurBillLine lineAt(const Row& rs, int at, BillLayout layout) {
    PurLineInput in;
    in.qty = cur(rs.value(at + 1));
    in.rate = cur(rs.value(at + 2));
    in.discVal = cur(rs.value(at + 3));
    in.packVal = cur(rs.value(at + 4));
    in.duty = cur(rs.value(at + 5));
    in.ecessVal = cur(rs.value(at + 6));
    in.hecessVal = cur(rs.value(at + 7));
    in.taxVal = cur(rs.value(at + 8));
    const Currency dutyRate = layout == BillLayout::Excise ? r2(cur(rs.value(at + 9))) : Currency();
    return {rs.value(at).toLongLong(), rs.value(at + 1), dutyRate, purLineFigures(layout, in)};
}

QList<PurBillLine> readLines(db::Connection& cnYear, qint64 spId, BillLayout layout) {
    db::Recordset rs = cnYear.query(QStringLiteral("SELECT ") + kLineColumns +
                                        QStringLiteral(" FROM SPDet WHERE SPId = ? ORDER BY SrNo, SPDetId"),
                                    {spId});
    QList<PurBillLine> lines;
    for (; !rs.eof(); rs.next())
        lines.append(lineAt(rs, 0, layout));
    return lines;
}

} // namespace

namespace {

// A bill's figures from its SP row (headerColumns) and its lines.
template <typename Row> PurBill billFigures(const Row& h, QList<PurBillLine> lines) {
    PurBill b;
    b.spId = h.value(QStringLiteral("SPId")).toLongLong();
    b.layout =
        billLayout(h.value(QStringLiteral("DocId")).toInt(), h.value(QStringLiteral("Ext1")).toString());
    b.docNoText = h.value(QStringLiteral("DocPref")).toString() +
                  QString::number(qint64(std::llround(h.value(QStringLiteral("DocNo")).toDouble())));
    b.refs = billRefs(b.layout, h);
    b.lines = std::move(lines);
    if (b.layout == BillLayout::Charges) {
        b.exciseOnBill = r2(cur(h.value(QStringLiteral("ExcVal"))));
        b.cessOnBill = r2(cur(h.value(QStringLiteral("ETVal"))));
    }
    b.duty = b.exciseOnBill;
    b.ecess = b.cessOnBill;
    b.total = b.exciseOnBill + b.cessOnBill;
    for (const PurBillLine& l : b.lines) {
        b.total += l.figures.lineAmount;
        b.duty += l.figures.duty;
        b.ecess += l.figures.ecess;
        b.hecess += l.figures.hecess;
    }
    b.cess = b.ecess + b.hecess;
    b.charges = chargesOf(b.layout, h);
    for (const BillCharge& c : b.charges)
        b.chargeTotal += c.amount;
    b.roundUp = r2(cur(h.value(QStringLiteral("RoundUp"))));
    b.net = b.total + b.chargeTotal + b.roundUp;
    return b;
}

} // namespace

QList<PurBill> readPurBills(db::Connection& cnYear, const PurRegSelection& sel) {
    const QString select =
        QStringLiteral("SELECT ") + headerColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM SP ");
    db::Recordset rs =
        sel.spId != 0
            ? cnYear.query(select + QStringLiteral("WHERE SPId = ? AND NewId = ? AND OldId = ?"),
                           {sel.spId, sel.newId, sel.oldId})
            : cnYear.query(select + QStringLiteral("WHERE NewId = ? AND OldId = ? AND DocId = ? AND "
                                                   "DocDate >= ? AND DocDate <= ? "
                                                   "ORDER BY DocDate, DocPref, DocNo, SPId"),
                           {sel.newId, sel.oldId, sel.docId, sel.from.toString(Qt::ISODate),
                            sel.to.toString(Qt::ISODate)});
    QList<QVariantHash> headers;
    for (; !rs.eof(); rs.next()) {
        QVariantHash h;
        for (int i = 0; i < headerColumns().size(); ++i)
            h.insert(headerColumns()[i], rs.value(i));
        headers.append(h);
    }
    rs = db::Recordset();

    QList<PurBill> bills;
    for (const QVariantHash& h : headers) {
        const BillLayout layout =
            billLayout(h.value(QStringLiteral("DocId")).toInt(), h.value(QStringLiteral("Ext1")).toString());
        bills.append(billFigures(h, readLines(cnYear, h.value(QStringLiteral("SPId")).toLongLong(), layout)));
    }
    return bills;
}

void writeBillPrintFigures(db::Connection& cn, const QList<PurBill>& bills) {
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE PrnBill (SPId INTEGER PRIMARY KEY, Ref1Lbl TEXT, Ref1No TEXT, "
                              "Ref1Dt TEXT, Ref2Lbl TEXT, Ref2No TEXT, Ref2Dt TEXT, Ref3Lbl TEXT, "
                              "Ref3No TEXT, Ref3Dt TEXT, Duty REAL, ECess REAL, HECess REAL, Cess REAL, "
                              "Total REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE PrnChrg (PrnChrgId INTEGER PRIMARY KEY, SPId INTEGER, "
                              "SrNo INTEGER, Label TEXT, Amt REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE PrnLine (SPDetId INTEGER PRIMARY KEY, DutyRate REAL)"));
    for (const PurBill& b : bills) {
        for (const PurBillLine& l : b.lines)
            cn.execute(QStringLiteral("INSERT INTO PrnLine VALUES (?, ?)"), {l.spDetId, dbl(l.dutyRate)});
        QVariantList row{b.spId};
        for (int i = 0; i < 3; ++i) {
            const BillRef r = b.refs.value(i);
            // A date goes with its number only.
            row << r.label << r.number
                << (r.number.isEmpty() || !r.date.isValid() ? QString()
                                                            : r.date.toString(QStringLiteral("dd-MM-yyyy")));
        }
        row << dbl(b.duty) << dbl(b.ecess) << dbl(b.hecess) << dbl(b.cess) << dbl(b.total);
        cn.execute(QStringLiteral("INSERT INTO PrnBill VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   row);
        for (int i = 0; i < b.charges.size(); ++i)
            cn.execute(QStringLiteral("INSERT INTO PrnChrg (SPId, SrNo, Label, Amt) VALUES (?, ?, ?, ?)"),
                       {b.spId, i + 1, b.charges[i].label, dbl(b.charges[i].amount)});
    }
    t.commit();
}

namespace {

// The work table of a run, in a file of the run's own. Its rows are kept in
// the registers' order (the key), so that the report reads them one page
// after the other and sorts nothing. The key's columns cannot be NULL: a
// missing name, date or serial is written as the stand-in that sorts where
// NULL would (first) and that no report prints (see keyOrNull).
const char* const kScratchTable =
    "CREATE TABLE PurRegTmp ("
    "TmpId INTEGER NOT NULL, SPId INTEGER NOT NULL, SPDetId INTEGER NOT NULL, "
    "DocNoText TEXT COLLATE NOCASE, Qty REAL, Amt REAL, AssVal REAL, Duty REAL, Cess REAL, "
    "TaxVal REAL, LineAmt REAL, DocTotal REAL, DocChrg REAL, DocRound REAL, DocNet REAL, "
    "BillDuty REAL, BillCess REAL, DocCount INTEGER, NetOnce REAL, ChrgOnce REAL, RoundOnce REAL, "
    "TotalOnce REAL, DutyOnce REAL, CessOnce REAL, "
    "SortKey TEXT NOT NULL, DocDate TEXT NOT NULL, SrNo INTEGER NOT NULL, "
    "PRIMARY KEY (TmpId, SortKey, DocDate, SPId, SrNo, SPDetId)) WITHOUT ROWID";

// The stand-in of a missing serial: below every stored one.
constexpr qint64 kNoSrNo = std::numeric_limits<qint64>::min();

// The bill and line rows a register's report reads from its run's second
// file in place of the year's SP and SPDet: the columns its definitions and
// selection formula name, as the year stores them.
const char* const kCopySchema =
    "CREATE TABLE SP (SPId INTEGER PRIMARY KEY, NewId INTEGER, OldId INTEGER, DocId INTEGER, "
    "DocDate TEXT, Act1Id INTEGER, BillNo TEXT COLLATE NOCASE, BillDate TEXT);"
    "CREATE TABLE SPDet (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, SrNo INTEGER, PrdId INTEGER, "
    "UnitId INTEGER, Rate REAL);";

// A bill as the reader hands it to the writer: its figures and, per line,
// what the key and the copied rows need beyond them.
struct BillRows {
    PurBill bill;
    QVariant docDate;      // as stored; NULL is written as ''
    QList<QVariant> srNos; // as stored; NULL is written as kNoSrNo
    QList<qint64> keys;    // per line, the key of its name (party or product); empty for the date order
    QVariantList sp;       // the copied SP columns after SPId (kCopySchema's order)
    QVariantList lines;    // per line PrdId, UnitId and Rate
};

// What a bill's rows share; its texts in UTF-8.
struct RowBill {
    qint64 spId = 0;
    QByteArray docNoText, docDate;
    double total = 0, chargeTotal = 0, roundUp = 0, net = 0, duty = 0, cess = 0;
};

RowBill rowBill(const BillRows& rows) {
    const PurBill& b = rows.bill;
    RowBill r;
    r.spId = b.spId;
    r.docNoText = b.docNoText.toUtf8();
    r.docDate = rows.docDate.isNull() ? QByteArray("") : rows.docDate.toString().toUtf8();
    r.total = dbl(b.total);
    r.chargeTotal = dbl(b.chargeTotal);
    r.roundUp = dbl(b.roundUp);
    r.net = dbl(b.net);
    r.duty = dbl(b.duty);
    r.cess = dbl(b.cess);
    return r;
}

// One line's own values.
struct RowLine {
    qint64 spDetId = 0;
    QVariant qty, srNo; // as stored
    Currency amount, assessable, duty, cess, tax, lineAmount;
    bool first = false; // the first line of its bill, which carries the bill's "once" figures
};

RowLine rowLine(const PurBillLine& l, const QVariant& srNo, bool first) {
    const PurLineFigures& f = l.figures;
    return {l.spDetId, l.qty, srNo, f.amount, f.assessable, f.duty, f.cess, f.tax, f.lineAmount, first};
}

// Where the rows go: one per line, with its bill's figures and the
// register's order, written kRows at a time through one statement of that
// many rows (what is left at the end one by one).
class RowWriter {
public:
    static constexpr int kRows = 16;
    static constexpr int kColumns = 27;

    RowWriter(db::Connection& cn, qint64 runId)
        : m_one(cn, insertSql(1)), m_many(cn, insertSql(kRows)), m_runId(runId) {}

    void add(const RowBill& b, const QByteArray& key, const RowLine& l) {
        m_held[size_t(m_count++)] = {b, key, l};
        if (m_count == kRows) {
            for (int i = 0; i < kRows; ++i)
                bindRow(m_many, i * kColumns, m_held[size_t(i)]);
            m_many.run();
            m_count = 0;
        }
    }

    // Writes the rows that did not fill a statement of many.
    void finish() {
        for (int i = 0; i < m_count; ++i) {
            bindRow(m_one, 0, m_held[size_t(i)]);
            m_one.run();
        }
        m_count = 0;
    }

private:
    struct Held {
        RowBill bill; // its texts shared, not copied
        QByteArray key;
        RowLine line;
    };

    static QString insertSql(int rows) {
        QString values = QStringLiteral("(?");
        for (int c = 1; c < kColumns; ++c)
            values += QStringLiteral(", ?");
        values += QLatin1Char(')');
        QStringList all;
        for (int r = 0; r < rows; ++r)
            all << values;
        return QStringLiteral(
                   "INSERT INTO PurRegTmp (TmpId, SPId, SPDetId, DocNoText, Qty, Amt, AssVal, Duty, "
                   "Cess, TaxVal, LineAmt, DocTotal, DocChrg, DocRound, DocNet, BillDuty, BillCess, "
                   "DocCount, NetOnce, ChrgOnce, RoundOnce, TotalOnce, DutyOnce, CessOnce, SortKey, "
                   "DocDate, SrNo) VALUES ") +
               all.join(QStringLiteral(", "));
    }

    void bindRow(db::Statement& s, int at, const Held& h) {
        const RowBill& b = h.bill;
        const RowLine& l = h.line;
        auto once = [&l](double v) { return l.first ? v : 0.0; };
        s.bind(at + 1, m_runId);
        s.bind(at + 2, b.spId);
        s.bind(at + 3, l.spDetId);
        s.bindText(at + 4, b.docNoText);
        s.bind(at + 5, l.qty);
        s.bind(at + 6, dbl(l.amount));
        s.bind(at + 7, dbl(l.assessable));
        s.bind(at + 8, dbl(l.duty));
        s.bind(at + 9, dbl(l.cess));
        s.bind(at + 10, dbl(l.tax));
        s.bind(at + 11, dbl(l.lineAmount));
        s.bind(at + 12, b.total);
        s.bind(at + 13, b.chargeTotal);
        s.bind(at + 14, b.roundUp);
        s.bind(at + 15, b.net);
        s.bind(at + 16, b.duty);
        s.bind(at + 17, b.cess);
        s.bind(at + 18, qint64(l.first ? 1 : 0));
        s.bind(at + 19, once(b.net));
        s.bind(at + 20, once(b.chargeTotal));
        s.bind(at + 21, once(b.roundUp));
        s.bind(at + 22, once(b.total));
        s.bind(at + 23, once(b.duty));
        s.bind(at + 24, once(b.cess));
        s.bindText(at + 25, h.key);
        s.bindText(at + 26, b.docDate);
        if (l.srNo.isNull())
            s.bind(at + 27, kNoSrNo);
        else
            s.bind(at + 27, l.srNo);
    }

    db::Statement m_one, m_many;
    qint64 m_runId;
    std::array<Held, kRows> m_held;
    int m_count = 0;
};

// The copies of each bill's SP row and its lines' SPDet rows.
class CopyWriter {
public:
    explicit CopyWriter(db::Connection& cn)
        : m_sp(cn, QStringLiteral("INSERT INTO SP (SPId, NewId, OldId, DocId, DocDate, Act1Id, BillNo, "
                                  "BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
          m_line(cn, QStringLiteral("INSERT INTO SPDet (SPDetId, SPId, SrNo, PrdId, UnitId, Rate) "
                                    "VALUES (?, ?, ?, ?, ?, ?)")) {}

    void write(const BillRows& rows) {
        m_sp.bind(1, rows.bill.spId);
        for (int i = 0; i < rows.sp.size(); ++i)
            m_sp.bind(i + 2, rows.sp[i]);
        m_sp.run();
        m_line.bind(2, rows.bill.spId);
        for (int i = 0; i < rows.bill.lines.size(); ++i) {
            m_line.bind(1, rows.bill.lines[i].spDetId);
            m_line.bind(3, rows.srNos[i]);
            for (int c = 0; c < 3; ++c)
                m_line.bind(4 + c, rows.lines[3 * i + c]);
            m_line.run();
        }
    }

private:
    db::Statement m_sp, m_line;
};

// A register by name keeps its rows here until every bill is read, each
// name's rows in the order they came (the date order), packed: its rows are
// then written name after name, each one after the last in the table's key.
class HeldRows {
public:
    // `names` gives each key of BillRows::keys its name.
    explicit HeldRows(const QHash<qint64, QString>& names) : m_names(names) {}

    void add(const BillRows& rows) {
        const auto billAt = quint32(m_bills.size());
        m_bills.push_back(rowBill(rows));
        // A day's bills share one text of its date.
        QByteArray& date = m_bills.back().docDate;
        date = *m_dates.insert(date);
        const PurBill& b = rows.bill;
        for (int i = 0; i < b.lines.size(); ++i) {
            auto [named, newName] = m_bucketOf.try_emplace(rows.keys[i], 0);
            if (newName) {
                const QByteArray key = sortKey(m_names.value(rows.keys[i]));
                auto [bucketIt, newBucket] = m_bucketAt.try_emplace(key, int(m_buckets.size()));
                if (newBucket) m_buckets.push_back({key, {}});
                named->second = bucketIt->second;
            }
            m_record.truncate(0); // keeps its room
            putU(billAt);
            const RowLine l = rowLine(b.lines[i], rows.srNos[i], i == 0);
            putS(l.spDetId);
            m_record.append(char(l.first ? 1 : 0));
            putValue(l.qty);
            putValue(l.srNo);
            for (const Currency* c : {&l.amount, &l.assessable, &l.duty, &l.cess, &l.tax, &l.lineAmount})
                putS(c->raw());
            append(m_buckets[size_t(named->second)].chunks, m_record);
        }
    }

    // Writes the rows held, name after name in the key's order.
    void writeTo(RowWriter& writer) {
        std::vector<const Bucket*> order;
        for (const Bucket& b : m_buckets)
            order.push_back(&b);
        // Byte by byte, as SQLite compares the keys.
        std::sort(order.begin(), order.end(), [](const Bucket* a, const Bucket* b) {
            return std::lexicographical_compare(a->key.begin(), a->key.end(), b->key.begin(), b->key.end(),
                                                [](char x, char y) { return uchar(x) < uchar(y); });
        });
        RowLine l;
        for (const Bucket* bucket : order) {
            for (const QByteArray& chunk : bucket->chunks)
                for (const char *p = chunk.constData(), *end = p + chunk.size(); p < end;) {
                    const auto bill = quint32(getU(p));
                    l.spDetId = getS(p);
                    l.first = *p++ != 0;
                    l.qty = getValue(p);
                    l.srNo = getValue(p);
                    for (Currency* c : {&l.amount, &l.assessable, &l.duty, &l.cess, &l.tax, &l.lineAmount})
                        *c = Currency::fromRaw(getS(p));
                    writer.add(m_bills[bill], bucket->key, l);
                }
        }
    }

private:
    struct Bucket {
        QByteArray key; // SortKey of its rows
        std::vector<QByteArray> chunks;
    };

    // A name as the run's key holds it: in UTF-8 with the letters A to Z in
    // lower case, so that names alike but for their case are one key and
    // the keys are in the order NOCASE gives the names.
    static QByteArray sortKey(const QString& name) { return name.toUtf8().toLower(); }

    // Appends in chunks that grow with the bucket, so that a short one holds little spare room.
    static void append(std::vector<QByteArray>& chunks, const QByteArray& record) {
        if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < record.size()) {
            const qsizetype last = chunks.empty() ? 512 : chunks.back().capacity();
            chunks.emplace_back();
            chunks.back().reserve(
                std::max<qsizetype>(record.size(), std::min<qsizetype>(2 * last, 256 * 1024)));
        }
        chunks.back().append(record);
    }

    void putU(quint64 v) {
        while (v >= 0x80) {
            m_record.append(char(v | 0x80));
            v >>= 7;
        }
        m_record.append(char(v));
    }
    void putS(qint64 v) { putU((quint64(v) << 1) ^ quint64(v >> 63)); }
    static quint64 getU(const char*& p) {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = uchar(*p++);
            v |= quint64(b & 0x7f) << shift;
            if (b < 0x80) return v;
        }
    }
    static qint64 getS(const char*& p) {
        const quint64 u = getU(p);
        return qint64(u >> 1) ^ -qint64(u & 1);
    }

    // A stored value with its kind, as SQLite gives them: NULL, whole number,
    // real, text or bytes.
    enum : char { Null, Whole, Real, Text, Bytes };
    void putValue(const QVariant& v) {
        if (v.isNull()) {
            m_record.append(char(Null));
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Double: {
            m_record.append(char(Real));
            const double d = v.toDouble();
            m_record.append(reinterpret_cast<const char*>(&d), sizeof d);
            return;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            m_record.append(char(Whole));
            putS(v.toLongLong());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            m_record.append(char(Bytes));
            putU(quint64(bytes.size()));
            m_record.append(bytes);
            return;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            m_record.append(char(Text));
            putU(quint64(text.size()));
            m_record.append(text);
        }
        }
    }
    static QVariant getValue(const char*& p) {
        switch (*p++) {
        case Whole:
            return QVariant(getS(p));
        case Real: {
            double d;
            std::memcpy(&d, p, sizeof d);
            p += sizeof d;
            return QVariant(d);
        }
        case Text:
        case Bytes: {
            const bool text = p[-1] == Text;
            const auto n = qsizetype(getU(p));
            const QByteArray bytes(p, n);
            p += n;
            return text ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
        }
        default:
            return QVariant();
        }
    }

    std::vector<RowBill> m_bills;
    QSet<QByteArray> m_dates;
    const QHash<qint64, QString>& m_names;
    std::unordered_map<qint64, int> m_bucketOf;     // a name's key's bucket
    std::unordered_map<QByteArray, int> m_bucketAt; // a key's bucket
    std::vector<Bucket> m_buckets;
    QByteArray m_record;
};

// Names by key from a master table, read once for a fill; a name that is
// NULL is kept as an empty text (the key's stand-in for it).
QHash<qint64, QString> namesOf(db::Connection* cnMaster, const char* sql) {
    QHash<qint64, QString> names;
    if (!cnMaster) throw db::DbError(-1, QStringLiteral("The register's order needs the masters file."));
    for (db::Recordset rs = cnMaster->query(QString::fromLatin1(sql)); !rs.eof(); rs.next())
        names.insert(rs.value(0).toLongLong(), rs.value(1).toString());
    return names;
}

// Rows as the reading thread hands them on: line rows, and the rows of the
// bills whose first line (or place, for a bill without lines) is among them.
struct YearChunk {
    db::RawRows bills, lines;
    std::vector<quint32> billLines; // per bill row, how many of its lines are in this chunk
};

// Reads the selection's bills and their lines, bill after bill (the date
// index gives the bills, the bill index its lines, so nothing is sorted), and
// hands each bill with its figures to `take`. A bill's own columns are read
// once, in a query of the bills beside the one of the lines: a feed's thread
// steps both, this one makes the bills. Throws db::DbError.
void readYear(db::Connection& cnYear, const PurRegSelection& sel,
              const std::function<void(BillRows&&)>& take) {
    const QString where = sel.spId != 0 ? QStringLiteral("SP.SPId = ? AND SP.NewId = ? AND SP.OldId = ?")
                                        : QStringLiteral("SP.NewId = ? AND SP.OldId = ? AND SP.DocId = ? AND "
                                                         "SP.DocDate >= ? AND SP.DocDate <= ?");
    const QVariantList params =
        sel.spId != 0 ? QVariantList{sel.spId, sel.newId, sel.oldId}
                      : QVariantList{sel.newId, sel.oldId, sel.docId, sel.from.toString(Qt::ISODate),
                                     sel.to.toString(Qt::ISODate)};
    QStringList header;
    for (const QString& c : headerColumns())
        header << QStringLiteral("SP.") + c;
    const int columns = int(header.size());
    // After the header: DocDate, Act1Id, NewId, OldId.
    db::Recordset billRows =
        cnYear.query(QStringLiteral("SELECT ") + header.join(QStringLiteral(", ")) +
                         QStringLiteral(", SP.DocDate, SP.Act1Id, SP.NewId, SP.OldId FROM SP WHERE ") +
                         where + QStringLiteral(" ORDER BY SP.DocDate, SP.SPId"),
                     params);
    // SPId, the line columns, SrNo, PrdId, UnitId.
    db::Recordset lineRows =
        cnYear.query(QStringLiteral("SELECT SPDet.SPId, ") + kLineColumns +
                         QStringLiteral(", SPDet.SrNo, SPDet.PrdId, SPDet.UnitId FROM SP CROSS JOIN SPDet ON "
                                        "SPDet.SPId = SP.SPId WHERE ") +
                         where + QStringLiteral(" ORDER BY SP.DocDate, SP.SPId, SPDet.SrNo, SPDet.SPDetId"),
                     params);
    const auto changed = [] {
        return db::DbError(-1, QStringLiteral("The bills changed while the register read them."));
    };

    constexpr size_t kChunkLines = 256;
    ThreadFeed<YearChunk> feed(
        [&](const ThreadFeed<YearChunk>::Put& put) {
            YearChunk chunk;
            bool any = false;
            qint64 billId = 0;
            for (; !lineRows.eof(); lineRows.next()) {
                const qint64 id = lineRows.value(0).toLongLong();
                while (!any || id != billId) {
                    // The bills up to this line's, those without lines included.
                    if (billRows.eof()) throw changed();
                    billRows.appendTo(chunk.bills);
                    chunk.billLines.push_back(0);
                    billId = billRows.value(0).toLongLong();
                    any = true;
                    billRows.next();
                }
                lineRows.appendTo(chunk.lines);
                if (!chunk.billLines.empty()) ++chunk.billLines.back();
                if (chunk.lines.rows() == kChunkLines) {
                    put(std::move(chunk), 1);
                    chunk = YearChunk();
                }
            }
            for (; !billRows.eof(); billRows.next()) {
                billRows.appendTo(chunk.bills);
                chunk.billLines.push_back(0);
            }
            if (chunk.lines.rows() > 0 || chunk.bills.rows() > 0) put(std::move(chunk), 1);
        },
        4, 4);

    SpRow h;
    qint64 party = 0;
    BillLayout layout = BillLayout::Excise;
    BillRows rows;
    QList<PurBillLine> lines;
    auto flush = [&] {
        if (h.isEmpty()) return;
        rows.bill = billFigures(h, std::move(lines));
        lines = {};
        take(std::move(rows)); // a bill without lines writes no row
        rows = BillRows();
        h.values.clear();
    };
    std::vector<QVariant> bill, values, previous;
    auto nextBill = [&](const YearChunk& from, size_t r) {
        flush();
        // Room for the bill's lines in this chunk (most bills have all theirs in one).
        const qsizetype n = qsizetype(from.billLines[r]);
        lines.reserve(n);
        rows.srNos.reserve(n);
        rows.lines.reserve(3 * n);
        if (sel.order != PurRegOrder::Date) rows.keys.reserve(n);
        from.bills.toValues(r, bill, nullptr);
        h.values = QVariantList(bill.begin(), bill.begin() + columns);
        const QVariant& act1Id = bill[size_t(columns) + 1];
        rows.docDate = bill[size_t(columns)];
        rows.sp = {bill[size_t(columns) + 2],
                   bill[size_t(columns) + 3],
                   h.value(QStringLiteral("DocId")),
                   rows.docDate,
                   act1Id,
                   h.value(QStringLiteral("BillNo")),
                   h.value(QStringLiteral("BillDate"))};
        party = act1Id.toLongLong();
        layout =
            billLayout(h.value(QStringLiteral("DocId")).toInt(), h.value(QStringLiteral("Ext1")).toString());
    };
    const ValueRow rs{values};
    qint64 spId = 0;
    while (ThreadFeed<YearChunk>::Batch* batch = feed.next())
        for (const YearChunk& chunk : *batch) {
            size_t b = 0;
            for (size_t r = 0; r < chunk.lines.rows(); ++r) {
                std::swap(values, previous);
                chunk.lines.toValues(r, values, r > 0 ? &previous : nullptr);
                const qint64 id = rs.value(0).toLongLong();
                while (h.isEmpty() || id != spId) {
                    if (b == chunk.bills.rows()) throw changed();
                    nextBill(chunk, b++);
                    spId = h.value(QStringLiteral("SPId")).toLongLong();
                }
                lines.append(lineAt(rs, 1, layout));
                rows.srNos.append(rs.value(11));
                rows.lines << rs.value(12) << rs.value(13) << rs.value(3);
                if (sel.order == PurRegOrder::Party)
                    rows.keys.append(party);
                else if (sel.order == PurRegOrder::Product)
                    rows.keys.append(rs.value(12).toLongLong());
            }
            // Bills without lines after the last line.
            while (b < chunk.bills.rows())
                nextBill(chunk, b++);
        }
    flush();
}

std::atomic<qint64> lastRunInProcess{0};

} // namespace

PurRegRun::PurRegRun() = default;

PurRegRun::~PurRegRun() = default;

QString PurRegRun::path() const {
    return m_file ? m_file->path() : QString();
}

QString PurRegRun::copiesPath() const {
    return m_copies ? m_copies->path() : QString();
}

PurFillResult PurRegRun::fill(const db::Key& key, db::Connection& cnYear, const PurRegSelection& sel) {
    PurFillResult r;
    QHash<qint64, QString> names;
    if (sel.order == PurRegOrder::Party)
        names = namesOf(sel.cnMaster, "SELECT ActId, ActName FROM ActMst");
    else if (sel.order == PurRegOrder::Product)
        names = namesOf(sel.cnMaster, "SELECT PrdId, PrdName FROM PrdMst");

    // New files for the run; the previous run's stay until these are written.
    // Nothing of a failed fill is kept (the files go), so nothing is journalled.
    auto file = std::make_unique<FigureFile>();
    db::Connection& cn = file->create(key, QStringLiteral("PurReg.sdb"));
    cn.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    cn.execute(QString::fromLatin1(kScratchTable));
    // A register by name reads its bills and lines in name order, which is
    // at random in the year: it reads copies of them from a file of their
    // own, whole in its cache (up to 64 MB).
    std::unique_ptr<FigureFile> copies;
    if (sel.order != PurRegOrder::Date) {
        copies = std::make_unique<FigureFile>();
        db::Connection& cnCopy = copies->create(key, QStringLiteral("PurRegDoc.sdb"), 64 * 1024);
        cnCopy.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
        cnCopy.executeScript(QString::fromLatin1(kCopySchema));
    }
    r.runId = ++lastRunInProcess;
    // A date range is read through a connection of the fill's own, which the
    // reading threads hand on without a lock per call (a bill alone through
    // the caller's).
    db::Connection reader;
    if (sel.spId == 0) reader.open(cnYear.path(), key, db::Connection::Threads::OneThreadAtATime);
    {
        db::Transaction t(cn);
        std::optional<db::Transaction> tCopy;
        std::optional<CopyWriter> copyWriter;
        if (copies) {
            tCopy.emplace(copies->connection());
            copyWriter.emplace(copies->connection());
        }
        RowWriter writer(cn, r.runId);
        HeldRows held(names);
        const QByteArray dateKey(""); // the key of the date order
        // The year is read on the feed's thread: the connection it reads through
        // (cnYear for one bill) belongs to it until the feed goes.
        using Feed = ThreadFeed<BillRows>;
        Feed read([&](const Feed::Put& put) {
            readYear(reader.isOpen() ? reader : cnYear, sel, [&put](BillRows&& rows) {
                const std::size_t lines = std::size_t(rows.bill.lines.size());
                put(std::move(rows), lines);
            });
        });
        // The copies are written on a thread of their own, the bills then
        // handed on (the copies' connection is that thread's until it goes).
        std::optional<Feed> copied;
        if (copyWriter)
            copied.emplace([&](const Feed::Put& put) {
                while (Feed::Batch* batch = read.next())
                    for (BillRows& rows : *batch) {
                        copyWriter->write(rows);
                        const std::size_t lines = std::size_t(rows.bill.lines.size());
                        put(std::move(rows), lines);
                    }
            });
        Feed& feed = copied ? *copied : read;
        while (Feed::Batch* batch = feed.next())
            for (BillRows& rows : *batch) {
                if (sel.order == PurRegOrder::Date) {
                    const RowBill b = rowBill(rows);
                    for (int i = 0; i < rows.bill.lines.size(); ++i)
                        writer.add(b, dateKey, rowLine(rows.bill.lines[i], rows.srNos[i], i == 0));
                } else {
                    held.add(rows);
                }
                r.lines += int(rows.bill.lines.size());
                ++r.bills;
                if (sel.spId != 0) r.figures.append(std::move(rows.bill));
            }
        held.writeTo(writer);
        writer.finish();
        t.commit();
        if (tCopy) tCopy->commit();
    }
    file->close();
    if (copies) copies->close();
#ifdef __GLIBC__
    // The rows a register by name held are freed by now, but the C library
    // keeps freed pages of its heap until asked: the report that follows
    // would add its own memory to them.
    if (sel.order != PurRegOrder::Date) malloc_trim(0);
#endif
    m_file = std::move(file);
    m_copies = std::move(copies);
    m_lastRun = r.runId;
    return r;
}

void PurRegRun::clear() {
    m_file.reset();
    m_copies.reset();
    m_lastRun = 0;
}

} // namespace reports
