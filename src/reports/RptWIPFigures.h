#pragma once
// The figures of the purchase registers (RptWIPDatewise, RptWIPPrtyWse,
// RptWIPPrdWse, RptWIPSummary) and of the bill print (RptWIPSales): report
// files, kind names, titles and selection formulas by window and document
// kind, the figures of a bill line and of a bill, read from the year.

#include "core/Currency.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace reports {

enum class PurRegister { Datewise, PartyWise, ProductWise, Summary };

// The report file's bare name for the kind; empty for a kind without one.
QString purRegisterFile(PurRegister window, int docId);
// The kind's name in the title; empty for a kind the window does not name.
QString purKindName(PurRegister window, int docId);
// Formula 7: "RptTitle = '<Window> <kind> Report - from dd/MM/yyyy to dd/MM/yyyy'".
QString purTitleFormula(PurRegister window, int docId, const QDate& from, const QDate& to);
// The selection formula of the window: the date range, the company, the year,
// the kind and the join of header and lines.
QString purBaseFormula(PurRegister window, const QDate& from, const QDate& to, int newId, int oldId,
                       int docId);
// The restriction to the rows of one run, appended to a selection formula.
QString purRunFormula(qint64 runId);
// The same for a register: with the run's order, so that the report reads
// the run's rows in the order of the work table's key.
QString purRunFormula(PurRegister window, qint64 runId);

// How a stored bill works out its figures: the purchase invoice with duty,
// cesses and tax on every line, the purchase invoice with charges at
// document level, or the sales bill (excise and taxes at document level, no
// rounding).
enum class BillLayout { Excise, Charges, Sales };

// The layout of a stored bill from its kind and SP.Ext1: the excise layout
// keeps the bill type's digit there, the charges layout a blank.
BillLayout billLayout(int docId, const QString& ext1);

// The stored figures of a bill line.
struct PurLineInput {
    Currency qty, rate, discVal, packVal, duty, ecessVal, hecessVal, taxVal;
    // The sales layout's duty rate of the line (its ExRate, to two places).
    Currency exRate;
    // A sales bill's one line for a delivery challan: the rate as stored,
    // every place of it counting.
    std::optional<double> storedRate;
};

// A line's figures as its layout's window shows them. Excise: assessable =
// amount - discount + packing, line amount = assessable + duty + cesses + tax.
// Charges: assessable = amount - discount, line amount = assessable + its
// tax (the line's own duty stays outside, excise is charged on the bill).
// Sales: quantity x rate throughout (the rate to two places, a challan's line
// at its stored rate); the line's duty is the amount at its duty rate, as
// the window shows it, while excise and taxes are charged on the bill.
struct PurLineFigures {
    Currency amount;     // quantity x rate, to two decimals
    Currency assessable; // what the line's charges are worked on
    Currency duty;       // counted in the line amount (not in the sales layout's)
    Currency cess;       // both cesses
    Currency ecess, hecess;
    Currency tax;
    Currency lineAmount;
};

PurLineFigures purLineFigures(BillLayout layout, const PurLineInput& in);

// A document-level figure of a bill in print order; deductions negative.
struct BillCharge {
    QString label;
    Currency amount;
};

// One reference a bill prints under its number: label, number and date.
struct BillRef {
    QString label, number;
    QDate date;
};

struct PurBillLine {
    qint64 spDetId = 0;
    QVariant qty;      // as stored
    QVariant rate;     // as stored
    Currency dutyRate; // the line's own duty rate; 0 where excise is charged on the bill
    PurLineFigures figures;
    bool challanLine = false; // a delivery challan's one line (PrdId -1), no product
    QString rateText;         // a challan's line: its rate with every place it stores
    // What the annexure prints as the line's sales tax: its own tax, or on a
    // sales bill, which charges the tax on the bill, its share of that charge.
    Currency taxShare;
    // What the bill prints as the line's cess: its own cesses, or on a sales
    // bill its share of the education tax charged on the bill (by duty).
    Currency cessShare;
};

// `total` shared out in proportion to `weights`, to the paisa: each share
// rounded down, then the paise left one each to the largest remainders (the
// first of equal ones), so that the shares add up to the total. With no
// weight above zero the first share takes it all.
QList<Currency> ShareByWeight(const Currency& total, const QList<Currency>& weights);

// A stored bill's figures: total + charges + rounding = net. The total adds
// up the line amounts and the excise and cess charged on the bill (charges
// layout), which print in their own columns and not among the charges.
struct PurBill {
    qint64 spId = 0;
    BillLayout layout = BillLayout::Excise;
    QString docNoText;
    QList<BillRef> refs;
    QList<PurBillLine> lines;
    QList<BillCharge> charges; // only those not zero
    Currency exciseOnBill, cessOnBill;
    // The bill's whole duty and cesses: its lines' and those charged on the bill.
    Currency duty, ecess, hecess, cess;
    Currency total, chargeTotal, roundUp, net;
};

// The first order of a register's rows, which the fill writes into each
// row's SortKey: by party or product a key of each master (its name and
// code with the letters A to Z in lower case, and its id: the masters in
// name order, each one group whatever the case of its name, two of one
// name two groups), or an empty text for the registers in date order.
enum class PurRegOrder { Date, Party, Product };

// What a fill covers: the bills of the company, year and kind dated from
// `from` to `to`, or one bill of the company and year by its id.
struct PurRegSelection {
    int newId = 0;
    int oldId = 0;
    int docId = 0;
    QDate from, to;
    qint64 spId = 0; // not 0: this bill only (kind and dates not tested)
    PurRegOrder order = PurRegOrder::Date;
    db::Connection* cnMaster = nullptr; // the parties' and products' names; needed for those orders
};

// Writes a bill print's figures that the work table has no room for into a
// figures file: PrnBill (SPId, Ref1Lbl, Ref1No, Ref1Dt, ... Ref3Dt, and the
// bill's Duty, ECess, HECess, Cess and Total, DutyInTotal: the duty the
// Total holds, none on a sales bill, and CessColumn: what the bill's Cess
// column adds up to, the Cess or on a sales bill its lines' shares),
// PrnLine (SPDetId, DutyRate, Item: the text a line without a product prints
// for its name, Rate, RateText, TaxShare: the line's sales tax as the
// annexure prints it, and CessShare) and PrnChrg (SPId, SrNo, Label, Amt).
void writeBillPrintFigures(db::Connection& figures, const QList<PurBill>& bills);

// What a fill reads bills with. The SP columns a bill's figures come from,
// in the order every read selects them.
const QStringList& headerColumns();

// One SP row as read, its values in headerColumns() order, looked up by column name.
struct SpRow {
    QVariantList values;

    QVariant value(const QString& column) const;
    bool isEmpty() const { return values.isEmpty(); }
};

// The line columns every read selects, in this order.
extern const QString kLineColumns;

// The line whose columns (kLineColumns) begin at `at`.
template <typename Row> PurBillLine lineAt(const Row& rs, int at, BillLayout layout);

// A bill's figures from its SP row (headerColumns) and its lines.
template <typename Row> PurBill billFigures(const Row& h, QList<PurBillLine> lines);

} // namespace reports
