#include "reports/RptWIPFill.h"

#include "platform/db/Values.h"

#include "reports/PrintFigures.h"
#include "reports/RptCalc.h"
#include "reports/ThreadFeed.h"

#include <QHash>
#include <QList>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

#include <cmath>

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
        f.amount = Currency::mulDiv(in.qty, in.rate, Currency(1), 2);
        f.assessable = f.amount - in.discVal + in.packVal;
        f.duty = in.duty;
        f.ecess = in.ecessVal;
        f.hecess = in.hecessVal;
        f.cess = in.ecessVal + in.hecessVal;
        f.tax = in.taxVal;
        f.lineAmount = f.assessable + f.duty + f.cess + f.tax;
        break;
    case BillLayout::Charges: {
        // The window works the line from quantity x rate to four places.
        const Currency gross = Currency::mulDiv(in.qty, in.rate, Currency(1), 4);
        f.amount = r2(gross);
        f.assessable = r2(gross - in.discVal);
        f.tax = in.taxVal;
        f.lineAmount = r2(gross - in.discVal + in.taxVal);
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
PurBillLine lineAt(const db::Recordset& rs, int at, BillLayout layout) {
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
    "SortKey TEXT COLLATE NOCASE NOT NULL, DocDate TEXT NOT NULL, SrNo INTEGER NOT NULL, "
    "PRIMARY KEY (TmpId, SortKey, DocDate, SPId, SrNo, SPDetId)) WITHOUT ROWID";

// The stand-in of a missing serial: below every stored one.
constexpr qint64 kNoSrNo = std::numeric_limits<qint64>::min();

// A bill as the reader hands it to the writer: its figures and, per line,
// what the key needs beyond them.
struct BillRows {
    PurBill bill;
    QVariant docDate;      // as stored; NULL is written as ''
    QList<QVariant> srNos; // as stored; NULL is written as kNoSrNo
    QList<QString> keys;   // the register's first order per line; empty for the date order
};

// Where a bill's rows go: one per line, with the bill's figures and the
// register's order, through one statement prepared for the fill.
class RowWriter {
public:
    RowWriter(db::Connection& cn, qint64 runId)
        : m_insert(cn, QStringLiteral(
                           "INSERT INTO PurRegTmp (TmpId, SPId, SPDetId, DocNoText, Qty, Amt, AssVal, "
                           "Duty, Cess, TaxVal, LineAmt, DocTotal, DocChrg, DocRound, DocNet, BillDuty, "
                           "BillCess, DocCount, NetOnce, ChrgOnce, RoundOnce, TotalOnce, DutyOnce, "
                           "CessOnce, SortKey, DocDate, SrNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          m_runId(runId) {}

    void write(const BillRows& rows) {
        const PurBill& b = rows.bill;
        db::Statement& s = m_insert;
        s.bind(1, m_runId);
        s.bind(2, b.spId);
        s.bind(4, b.docNoText);
        s.bind(12, dbl(b.total));
        s.bind(13, dbl(b.chargeTotal));
        s.bind(14, dbl(b.roundUp));
        s.bind(15, dbl(b.net));
        s.bind(16, dbl(b.duty));
        s.bind(17, dbl(b.cess));
        if (rows.docDate.isNull())
            s.bind(26, QString(QLatin1String("")));
        else
            s.bind(26, rows.docDate);
        if (rows.keys.isEmpty()) s.bind(25, QString(QLatin1String("")));
        for (int i = 0; i < b.lines.size(); ++i) {
            const PurBillLine& l = b.lines[i];
            const PurLineFigures& f = l.figures;
            const bool first = i == 0;
            auto once = [first](const Currency& v) { return first ? dbl(v) : 0.0; };
            s.bind(3, l.spDetId);
            s.bind(5, l.qty);
            s.bind(6, dbl(f.amount));
            s.bind(7, dbl(f.assessable));
            s.bind(8, dbl(f.duty));
            s.bind(9, dbl(f.cess));
            s.bind(10, dbl(f.tax));
            s.bind(11, dbl(f.lineAmount));
            if (i < 2) {
                s.bind(18, qint64(first ? 1 : 0));
                s.bind(19, once(b.net));
                s.bind(20, once(b.chargeTotal));
                s.bind(21, once(b.roundUp));
                s.bind(22, once(b.total));
                s.bind(23, once(b.duty));
                s.bind(24, once(b.cess));
            }
            if (!rows.keys.isEmpty()) s.bind(25, rows.keys[i]);
            const QVariant& srNo = rows.srNos[i];
            if (srNo.isNull())
                s.bind(27, kNoSrNo);
            else
                s.bind(27, srNo);
            s.run();
        }
    }

private:
    db::Statement m_insert;
    qint64 m_runId;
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

// Reads the selection's bills with their lines in one query, bill after bill
// (the date index gives the bills, the bill index its lines, so nothing is
// sorted), and hands each bill with its figures to `take`. Throws db::DbError.
void readYear(db::Connection& cnYear, const PurRegSelection& sel, const QHash<qint64, QString>& names,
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
    const int lineAt0 = columns + 2; // after the header, DocDate and Act1Id
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT ") + header.join(QStringLiteral(", ")) +
            QStringLiteral(", SP.DocDate, SP.Act1Id, ") + kLineColumns +
            QStringLiteral(
                ", SPDet.SrNo, SPDet.PrdId FROM SP LEFT JOIN SPDet ON SPDet.SPId = SP.SPId WHERE ") +
            where + QStringLiteral(" ORDER BY SP.DocDate, SP.SPId, SPDet.SrNo, SPDet.SPDetId"),
        params);

    SpRow h;
    qint64 spId = 0;
    QString party;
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
    for (; !rs.eof(); rs.next()) {
        const qint64 id = rs.value(0).toLongLong();
        if (h.isEmpty() || id != spId) {
            flush();
            spId = id;
            h.values.reserve(columns);
            for (int i = 0; i < columns; ++i)
                h.values.append(rs.value(i));
            rows.docDate = rs.value(lineAt0 - 2);
            if (sel.order == PurRegOrder::Party) party = names.value(rs.value(lineAt0 - 1).toLongLong());
            layout = billLayout(h.value(QStringLiteral("DocId")).toInt(),
                                h.value(QStringLiteral("Ext1")).toString());
        }
        if (rs.value(lineAt0).isNull()) continue; // a bill without lines
        lines.append(lineAt(rs, lineAt0, layout));
        rows.srNos.append(rs.value(lineAt0 + 10));
        if (sel.order == PurRegOrder::Party)
            rows.keys.append(party);
        else if (sel.order == PurRegOrder::Product)
            rows.keys.append(names.value(rs.value(lineAt0 + 11).toLongLong()));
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

PurFillResult PurRegRun::fill(const db::Key& key, db::Connection& cnYear, const PurRegSelection& sel) {
    PurFillResult r;
    QHash<qint64, QString> names;
    if (sel.order == PurRegOrder::Party)
        names = namesOf(sel.cnMaster, "SELECT ActId, ActName FROM ActMst");
    else if (sel.order == PurRegOrder::Product)
        names = namesOf(sel.cnMaster, "SELECT PrdId, PrdName FROM PrdMst");

    // A new file for the run; the previous run's stays until this one is written.
    auto file = std::make_unique<FigureFile>();
    db::Connection& cn = file->create(key, QStringLiteral("PurReg.sdb"));
    // Nothing of a failed fill is kept (the file goes), so nothing is journalled.
    cn.execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    // A register by name writes each name's rows at that name's place in the
    // key, one leaf page per name: with all of them in the cache the fill
    // costs the same per row however long the register is.
    if (sel.order != PurRegOrder::Date) cn.execute(QStringLiteral("PRAGMA cache_size = -16384"));
    cn.execute(QString::fromLatin1(kScratchTable));
    r.runId = ++lastRunInProcess;
    {
        db::Transaction t(cn);
        RowWriter writer(cn, r.runId);
        // The year is read on the feed's thread: cnYear belongs to it until the feed goes.
        ThreadFeed<BillRows> feed([&](const ThreadFeed<BillRows>::Put& put) {
            readYear(cnYear, sel, names, [&put](BillRows&& rows) {
                const std::size_t lines = std::size_t(rows.bill.lines.size());
                put(std::move(rows), lines);
            });
        });
        while (ThreadFeed<BillRows>::Batch* batch = feed.next())
            for (BillRows& rows : *batch) {
                writer.write(rows);
                r.lines += int(rows.bill.lines.size());
                ++r.bills;
                if (sel.spId != 0) r.figures.append(std::move(rows.bill));
            }
        t.commit();
    }
    file->close();
    m_file = std::move(file);
    m_lastRun = r.runId;
    return r;
}

void PurRegRun::clear() {
    m_file.reset();
    m_lastRun = 0;
}

} // namespace reports
