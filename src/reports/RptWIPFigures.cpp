/*
 * Turns stored bill rows into the figures and texts that the registers and the bill print show.
 * The first functions choose report file, title and selection formula by window and document kind.
 * For a bill, lineAt reads each line and works it out through purLineFigures, then billFigures
 * adds the lines, charges and rounding of the SP row up to the net. The layout from billLayout
 * steers each of these steps, so a line must be read with the same layout as its bill.
 * writeBillPrintFigures finally stores the finished bills in tables for the print.
 */
#include "reports/RptWIPFigures.h"

#include "core/LineFigures.h"
#include "platform/db/Values.h"
#include "platform/db/WideInt.h"

#include "reports/PrintFigures.h"
#include "reports/RptCalc.h"
#include "reports/ValueRow.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <cmath>

namespace reports {

namespace {

// The enum's order is the column order of the file table in purRegisterFile, so moving an
// enumerator would pick another window's report.
int windowIndex(PurRegister w) {
    return static_cast<int>(w);
}

bool oneOf(int docId, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == docId) return true;
    return false;
}

// Used only when figures go into REAL columns; the adding up is done in Currency before that, so
// no binary rounding builds up in a total.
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
    // Starts with four null pointers, so a kind that no branch below names ends up with an empty
    // file name.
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
    // A null entry means the kind has no report in this window: kind 172 has a party-wise and a
    // summary file, but date-wise it gives an empty text.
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
        // Kinds 172 and 173 are named only for the two windows that have a report file for them;
        // the others get an empty name.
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

// Builds a formula whose text stands between single quotes; none of the kind names holds an
// apostrophe, which would end that text early. Kind 125 date-wise for April 2024 gives RptTitle =
// 'Date Wise GRN - Non-Returnable Report - from 01/04/2024 to 30/04/2024'. An unnamed kind leaves
// its place in the title empty.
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
    // Both forms test the same things: dates with both ends included, company, year, kind and the
    // join of header to lines. Only the order and spelling of the conditions differ.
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
    // Begins with " and " because it is appended to a finished selection formula and cannot stand
    // alone.
    return QStringLiteral(" and {PurRegTmp.TmpId} = ") + QString::number(runId);
}

QString purRunFormula(PurRegister window, qint64 runId) {
    // Rows of the party and product registers carry a master's key in SortKey, so a test for an
    // empty key would drop them. The date-wise and summary rows are written with an empty key and
    // are tested for it.
    const bool byName = window == PurRegister::PartyWise || window == PurRegister::ProductWise;
    return purRunFormula(runId) + (byName ? QString() : QStringLiteral(" and {PurRegTmp.SortKey} = ''"));
}

BillLayout billLayout(int docId, const QString& ext1) {
    // Kind 165 is settled first, so whatever Ext1 holds cannot move a sales bill to another
    // layout. For the rest, an Ext1 of blanks counts as empty.
    if (docId == 165) return BillLayout::Sales;
    return ext1.trimmed().isEmpty() ? BillLayout::Charges : BillLayout::Excise;
}

namespace {

Currency r2(const Currency& v) {
    return v.round(2);
}

} // namespace

// Works out one line by its layout. A figure that a branch does not set stays zero, and
// billFigures relies on that: the charges layout sets no duty or cess here, so adding those up
// over its lines changes nothing.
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
        // With amount 50.00, discount 2.00 and packing 1.00 the assessable is 49.00; duty 4.90,
        // cesses 0.15 and tax 2.00 bring the line to 56.05.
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
        // The rate is rounded before multiplying, so that the amount agrees with the rate shown: 3
        // at 12.346 is 3 x 12.35 = 37.05, not 37.04. A challan's line skips this and uses its
        // stored rate in full.
        f.amount = in.storedRate ? LineFigures::AmountAtStoredRate(in.qty, *in.storedRate)
                                 : Currency::mulDiv(in.qty, r2(in.rate), Currency(1), 2);
        f.assessable = f.amount;
        // The rate is a percentage, hence the division by 100: 37.05 at 12 gives 4.45.
        f.duty = Currency::mulDiv(f.assessable, r2(in.exRate), Currency(100), 2);
        // The duty stays out of the line amount because chargesOf lists the bill's excise as a
        // charge; adding it here too would count it twice in the net.
        f.lineAmount = f.amount;
        break;
    }
    return f;
}

namespace {

// Lists the document-level charges in print order. billFigures simply adds up the amounts, so a
// deduction must be entered with its sign turned here.
template <typename Row> QList<BillCharge> chargesOf(BillLayout layout, const Row& sp) {
    auto m = [&sp](const char* column) { return r2(cur(sp.value(QString::fromLatin1(column)))); };
    QList<BillCharge> out;
    auto add = [&out](const QString& label, const Currency& rate, const Currency& amount) {
        // A zero amount is dropped even when its rate is not zero, so the print has no empty
        // charge rows and the later numbering runs without gaps.
        if (amount.isZero()) return;
        // The rate joins the label only when there is one: "Surcharge" with rate zero stays
        // "Surcharge", otherwise " @ " and the percentage follow.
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
        // This label depends on the bill's STaxType, while the sales layout prints a fixed "Sales
        // Tax".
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
        // The charge is passed without a rate, so its label never shows a percentage.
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

const QStringList& headerColumns() {
    // Built once, on the first call. Each piece of the literal but the last ends in a blank;
    // without it two names would fuse, such as STaxTypeDiscRate, and every later column would
    // shift.
    static const QStringList columns =
        QStringLiteral(
            "SPId DocId DocPref DocNo Ext1 BillNo BillDate DCNo DCDate LRNo LRDate PONo PODate STaxType "
            "DiscRate DiscVal PackChrgRate PackChrgVal ExcRate ExcVal ETRate ETVal LessOthRate LessOthVal "
            "STaxRate STaxVal SurRate SurVal TOTRate TOTVal OctrRate OctrVal AddOthRate AddOthVal AORate2 "
            "AOVal2 TransIns RoundUp")
            .split(QLatin1Char(' '));
    return columns;
}

QVariant SpRow::value(const QString& column) const {
    // The name-to-position table is built once from headerColumns(), so both follow the same
    // order. Names must match in case.
    static const QHash<QString, int> at = [] {
        QHash<QString, int> h;
        for (int i = 0; i < headerColumns().size(); ++i)
            h.insert(headerColumns()[i], i);
        return h;
    }();
    // An unknown name gives position -1, and QList::value answers that, or a row with too few
    // values, with an invalid QVariant instead of failing. A misspelt column therefore goes
    // unnoticed here.
    return values.value(at.value(column, -1));
}

namespace {

QDate refDate(const QVariant& v) {
    // Null and blank dates are caught before readDate and become an invalid QDate, which the
    // writer later prints as an empty text.
    return v.isNull() || v.toString().trimmed().isEmpty() ? QDate() : db::readDate(v, QStringLiteral("bill"));
}

// What a bill prints under its number, as its window names them. The excise
// layout keeps the GRN number in LRNo, the charges layout in DCNo.
template <typename Row> QList<BillRef> billRefs(BillLayout layout, const Row& sp) {
    // The number is trimmed, so one made only of blanks counts as missing, and the writer then
    // leaves out its date as well.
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

} // namespace

// The order is a contract with lineAt, which reads by position: Rate is at + 2 and PrdId at + 10.
// A column inserted in the middle means renumbering the reads there.
const QString kLineColumns = QStringLiteral(
    "SPDet.SPDetId, SPDet.Qty, SPDet.Rate, SPDet.Disc1Val, SPDet.PackChrgVal, SPDet.EDVal, SPDet.EcessVal, "
    "SPDet.HECessVal, SPDet.STax1Val, SPDet.EDRate, SPDet.PrdId, SPDet.ExRate");

// `at` is the position of SPDetId, so the line's columns may follow other columns in the same row.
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
    // A PrdId of -1 marks the single line that stands for a whole delivery challan. The mark is
    // set in every layout, but only the sales layout also takes the stored rate.
    const bool challanLine = rs.value(at + 10).toInt() == -1;
    // Setting storedRate has two effects: purLineFigures takes the amount at the full rate, and
    // the line gets a rateText, which the writer prints in place of the plain rate.
    if (challanLine && layout == BillLayout::Sales) in.storedRate = rs.value(at + 2).toDouble();
    // The sales layout keeps a line's duty rate in ExRate, the excise layout in EDRate.
    if (layout == BillLayout::Sales) in.exRate = r2(cur(rs.value(at + 11)));
    // The charges layout gives zero here, as its excise is charged on the bill and not on the
    // line.
    const Currency dutyRate = layout == BillLayout::Excise  ? r2(cur(rs.value(at + 9)))
                              : layout == BillLayout::Sales ? in.exRate
                                                            : Currency();
    // The values fill PurBillLine by position, so they must follow the order of its fields. The
    // two zeros at the end are taxShare and cessShare, which billFigures sets because they can
    // depend on all the lines of the bill.
    return {rs.value(at).toLongLong(),
            rs.value(at + 1),
            rs.value(at + 2),
            dutyRate,
            purLineFigures(layout, in),
            challanLine,
            in.storedRate ? ::LineFigures::StoredRateText(*in.storedRate) : QString(),
            Currency(),
            Currency()};
}

// The template's body is in this file only, so a caller in another file can link just with the row
// types instantiated here; a new row type needs its own line.
template PurBillLine lineAt(const ValueRow&, int, BillLayout);

// Shares by largest remainder, in whole paise. For 1.00 over three equal weights each gets 33
// paise with the same remainder; the one paisa left goes to the first, giving 0.34, 0.33 and 0.33.
QList<Currency> ShareByWeight(const Currency& total, const QList<Currency>& weights) {
    using db::wide::i128;
    QList<Currency> shares(weights.size());
    if (weights.isEmpty()) return shares;
    // The number of raw Currency units in one paisa.
    const qint64 paisa = Currency::Scale / 100;
    const bool negative = total.isNegative();
    // The work is done on the positive amount and the sign put back at the end, so a negative
    // total is shared like a positive one. Any part below a paisa is cut off; billFigures passes
    // totals already rounded to two places.
    const i128 cents = (negative ? -total.raw() : total.raw()) / paisa;
    i128 whole = 0;
    for (const Currency& w : weights)
        if (w > Currency()) whole = db::wide::add(whole, w.raw());
    auto put = [&](qsizetype i, i128 c) { shares[i] = Currency::fromRaw(qint64(negative ? -c : c) * paisa); };
    // This also keeps the divisions below from dividing by zero, for instance when every line of a
    // bill has a zero amount.
    if (whole == 0) {
        put(0, cents);
        return shares;
    }
    QList<std::pair<i128, qsizetype>> remainders;
    i128 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        const i128 w = weights[i] > Currency() ? weights[i].raw() : 0;
        // Paise times a raw weight can go beyond 64 bits, so the product is kept in 128. The scale
        // of the weights cancels out in the division.
        const i128 n = db::wide::mul(cents, w);
        put(i, n / whole);
        given += n / whole;
        remainders.append({n % whole, i});
    }
    // The sort must be stable: equal remainders keep the order of the lines, so the earlier line
    // gets the spare paisa and the result is the same each time.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The remainders add up to `left` times `whole` and each is below `whole`, so more lines have
    // a remainder than there are paise left. The index thus stays within the list, and a line
    // without weight gets nothing.
    for (i128 left = cents - given, k = 0; left > 0; --left, ++k) {
        const qsizetype i = remainders[qsizetype(k)].second;
        // Turns the share back into positive paise, adds one, and lets put restore the sign and
        // the scale.
        put(i, (negative ? -shares[i].raw() : shares[i].raw()) / paisa + 1);
    }
    return shares;
}

// Builds the whole bill from its header row and from lines already worked out by lineAt. The tax
// and cess shares come last, since they need the amounts and duties of all the lines.
template <typename Row> PurBill billFigures(const Row& h, QList<PurBillLine> lines) {
    PurBill b;
    b.spId = h.value(QStringLiteral("SPId")).toLongLong();
    b.layout =
        billLayout(h.value(QStringLiteral("DocId")).toInt(), h.value(QStringLiteral("Ext1")).toString());
    // DocNo is read as a number and rounded to a whole one, so prefix "S/" with 12.0 prints as
    // "S/12".
    b.docNoText = h.value(QStringLiteral("DocPref")).toString() +
                  QString::number(qint64(std::llround(h.value(QStringLiteral("DocNo")).toDouble())));
    b.refs = billRefs(b.layout, h);
    b.lines = std::move(lines);
    // Only the charges layout takes excise and cess from the header into the total. The sales
    // layout lists the same columns among its charges, so reading them here for it would count
    // them twice.
    if (b.layout == BillLayout::Charges) {
        b.exciseOnBill = r2(cur(h.value(QStringLiteral("ExcVal"))));
        b.cessOnBill = r2(cur(h.value(QStringLiteral("ETVal"))));
    }
    // The sums start from what is charged on the bill and then take in the lines; outside the
    // charges layout both starting values are zero.
    b.duty = b.exciseOnBill;
    b.ecess = b.cessOnBill;
    b.total = b.exciseOnBill + b.cessOnBill;
    for (const PurBillLine& l : b.lines) {
        // On a sales bill the line amount holds no duty, so there b.duty is a figure beside the
        // total and not a part of it.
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
    // In the charges layout, lines of 1000.00, excise 80.00 and cess 2.40 make a total of 1082.40;
    // a discount of -10.00 and tax of 40.00 add 30.00, and rounding of -0.40 gives a net of
    // 1112.00.
    b.net = b.total + b.chargeTotal + b.roundUp;
    if (b.layout == BillLayout::Sales) {
        // The bill's sales tax or C.S.T., worked on its lines' amounts, shared by them.
        QList<Currency> amounts;
        for (const PurBillLine& l : b.lines)
            amounts << l.figures.amount;
        // Sales tax and C.S.T. are shared as one sum: 16.00 over lines of 300.00 and 100.00 gives
        // 12.00 and 4.00.
        const QList<Currency> shares = ShareByWeight(r2(cur(h.value(QStringLiteral("STaxVal")))) +
                                                         r2(cur(h.value(QStringLiteral("AddOthVal")))),
                                                     amounts);
        // Its education tax, worked on the excise, shared by the lines' duties.
        QList<Currency> duties;
        for (const PurBillLine& l : b.lines)
            duties << l.figures.duty;
        // A line without duty gets no cess, unless no line has duty: then the first line takes the
        // whole education tax.
        const QList<Currency> cess = ShareByWeight(r2(cur(h.value(QStringLiteral("ETVal")))), duties);
        // Both share lists have one entry per line in the same order, so one index serves all
        // three.
        for (qsizetype i = 0; i < b.lines.size(); ++i) {
            b.lines[i].taxShare = shares[i];
            b.lines[i].cessShare = cess[i];
        }
    } else {
        // These layouts keep tax on the line, so nothing is shared out. In the charges layout the
        // line's cess is zero and the bill's own cess is not spread over the lines.
        for (PurBillLine& l : b.lines) {
            l.taxShare = l.figures.tax;
            l.cessShare = l.figures.cess;
        }
    }
    return b;
}

template PurBill billFigures(const SpRow&, QList<PurBillLine>);

// Creates the three tables and fills them in one transaction. The CREATE statements expect a file
// without these tables, and SPId is a primary key, so a bill may appear only once in the list.
void writeBillPrintFigures(db::Connection& cn, const QList<PurBill>& bills) {
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE PrnBill (SPId INTEGER PRIMARY KEY, Ref1Lbl TEXT, Ref1No TEXT, "
                              "Ref1Dt TEXT, Ref2Lbl TEXT, Ref2No TEXT, Ref2Dt TEXT, Ref3Lbl TEXT, "
                              "Ref3No TEXT, Ref3Dt TEXT, Duty REAL, ECess REAL, HECess REAL, Cess REAL, "
                              "Total REAL, DutyInTotal REAL, CessColumn REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE PrnChrg (PrnChrgId INTEGER PRIMARY KEY, SPId INTEGER, "
                              "SrNo INTEGER, Label TEXT, Amt REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE PrnLine (SPDetId INTEGER PRIMARY KEY, DutyRate REAL, Item TEXT, "
                              "Rate REAL, RateText TEXT, TaxShare REAL, CessShare REAL)"));
    for (const PurBill& b : bills) {
        // For a sales bill b.cess is zero, as its lines carry no cess of their own; the column
        // total is therefore added up from the lines' shares, so that it agrees with what the
        // lines print.
        Currency cessColumn = b.cess;
        if (b.layout == BillLayout::Sales) {
            cessColumn = Currency();
            for (const PurBillLine& l : b.lines)
                cessColumn += l.cessShare;
        }
        // Rate and RateText exclude each other: a line with a rate text stores a null Rate, any
        // other line its rate as stored and an empty text.
        for (const PurBillLine& l : b.lines)
            cn.execute(
                QStringLiteral("INSERT INTO PrnLine VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {l.spDetId, dbl(l.dutyRate), l.challanLine ? QStringLiteral("As per DC detail") : QString(),
                 l.rateText.isEmpty() ? l.rate : QVariant(), l.rateText, dbl(l.taxShare), dbl(l.cessShare)});
        // The values must follow the column order of PrnBill: the id, three references of three
        // values each, then seven amounts, 17 in all.
        QVariantList row{b.spId};
        for (int i = 0; i < 3; ++i) {
            // QList::value gives an empty reference when there are fewer than three, so the row
            // always keeps its full width.
            const BillRef r = b.refs.value(i);
            // A date goes with its number only.
            row << r.label << r.number
                << (r.number.isEmpty() || !r.date.isValid() ? QString()
                                                            : r.date.toString(QStringLiteral("dd-MM-yyyy")));
        }
        // The sales layout's lines print their duty, but the bill charges its excise below the total.
        row << dbl(b.duty) << dbl(b.ecess) << dbl(b.hecess) << dbl(b.cess) << dbl(b.total)
            << (b.layout == BillLayout::Sales ? 0.0 : dbl(b.duty)) << dbl(cessColumn);
        cn.execute(
            QStringLiteral("INSERT INTO PrnBill VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            row);
        // SrNo starts at 1 for each bill and keeps the print order of the charges; PrnChrgId is
        // left for the database to number.
        for (int i = 0; i < b.charges.size(); ++i)
            cn.execute(QStringLiteral("INSERT INTO PrnChrg (SPId, SrNo, Label, Amt) VALUES (?, ?, ?, ?)"),
                       {b.spId, i + 1, b.charges[i].label, dbl(b.charges[i].amount)});
    }
    // Nothing is committed before this point, so the tables and the rows of all the bills are kept
    // together.
    t.commit();
}

} // namespace reports
