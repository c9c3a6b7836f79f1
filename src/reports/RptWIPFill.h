#pragma once
// The plain parts of the purchase registers (RptWIPDatewise, RptWIPPrtyWse,
// RptWIPPrdWse, RptWIPSummary) and of the bill print (RptWIPSales): report
// files, kind names, titles and selection formulas by window and document
// kind, the figures of a bill line, and the fill of the work table PurRegTmp
// (a file of each run's own) with the figures no table holds.
//
// A fill writes a new file of its own with one row per bill line. A date
// range is read in one pass over its bills and lines on a second thread,
// each bill handed to the writer as soon as its lines are in. Each row
// carries the register's order (SortKey, DocDate, SPId, SrNo, SPDetId),
// which is the table's key: the report reads the rows in that order as they
// lie in the file. The registers in date order write each bill's rows as it
// comes; those by name hold their rows packed (about 40 bytes a line) until
// the year is read, then write them name after name, and copy the bills' and
// lines' columns they print into a second file, which their report reads in
// place of the year's. Nothing is written elsewhere.

#include "core/Currency.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantHash>

#include <memory>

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
};

// A line's figures as its layout's window shows them. Excise: assessable =
// amount - discount + packing, line amount = assessable + duty + cesses + tax.
// Charges: assessable = amount - discount, line amount = assessable + its
// tax (the line's own duty stays outside, excise is charged on the bill).
// Sales: quantity x rate throughout; excise and taxes are charged on the bill.
struct PurLineFigures {
    Currency amount;     // quantity x rate, to two decimals
    Currency assessable; // what the line's charges are worked on
    Currency duty;       // counted in the line amount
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
    Currency dutyRate; // the line's own duty rate; 0 where excise is charged on the bill
    PurLineFigures figures;
};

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

// The document-level charges of a bill by its layout, from its SP row
// (column names as SP has them); the excise and cess of the charges layout
// are not among them.
QList<BillCharge> billCharges(BillLayout layout, const QVariantHash& sp);

// The first order of a register's rows, which the fill writes into each
// row's SortKey: a name with the letters A to Z in lower case (names alike
// but for their case are one), or an empty text for the registers in date
// order.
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

struct PurFillResult {
    qint64 runId = 0;
    int bills = 0;
    int lines = 0;
    // The bill of a one-bill fill with its figures; a fill of a date range
    // writes its bills one by one and keeps none.
    QList<PurBill> figures;
};

// The bills a selection covers with their figures. Throws db::DbError.
QList<PurBill> readPurBills(db::Connection& cnYear, const PurRegSelection& sel);

// Writes a bill print's figures that the work table has no room for into a
// figures file: PrnBill (SPId, Ref1Lbl, Ref1No, Ref1Dt, ... Ref3Dt, and the
// bill's Duty, ECess, HECess, Cess and Total), PrnLine (SPDetId, DutyRate)
// and PrnChrg (SPId, SrNo, Label, Amt).
void writeBillPrintFigures(db::Connection& figures, const QList<PurBill>& bills);

class FigureFile;

// The rows of one run in a file of their own (a keyed file in a temporary
// folder, see FigureFile): its table PurRegTmp is the report's data file for
// that table. A new run writes a new file and drops the previous one once it
// is written; clearing the run drops its file.
class PurRegRun {
public:
    PurRegRun();
    ~PurRegRun();
    PurRegRun(const PurRegRun&) = delete;
    PurRegRun& operator=(const PurRegRun&) = delete;

    // The last run's id (unique in the process); 0 for none.
    qint64 lastRunId() const { return m_lastRun; }
    // The last run's file (its table PurRegTmp); empty for none.
    QString path() const;
    // The last run's copies of its bills' SP rows and their lines' SPDet rows
    // (the columns the registers read); empty for none.
    QString copiesPath() const;

    // Reads the selection's bills on a thread of its own while their rows are
    // written here: a date range through a connection of its own to cnYear's
    // file (what cnYear has committed), one bill through cnYear, which must
    // then not be used by anyone else until it returns.
    // Throws db::DbError (of either side); then nothing of the fill is kept
    // and the previous run's file is still there.
    PurFillResult fill(const db::Key& key, db::Connection& cnYear, const PurRegSelection& sel);
    // Drops the last run's file and forgets its id.
    void clear();

private:
    std::unique_ptr<FigureFile> m_file, m_copies;
    qint64 m_lastRun = 0;
};

} // namespace reports
