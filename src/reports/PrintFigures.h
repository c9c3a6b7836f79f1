#pragma once
// Figures a printed document needs that no table holds: line amounts, the
// charge chain with its sub totals and the net, the document number as one
// text, the vendor's address as lines, the names of codes. They are worked
// out here from the stored rows and written into a private figures file
// that the print window hands the report engine as one more data file:
//
//   PrnDoc   one row per document:  the document's key and its totals
//   PrnLine  one row per line:      the line's key, amounts and texts
//   PrnChrg  the charges in order:  label and amount (only those not zero)
//
// and, for a schedule, PrnSch and PrnSchLine. The figures file lives in a
// temporary folder, is keyed like every other data file and is removed when
// its owner goes; nothing is written into the program's database files.

#include "core/Currency.h"
#include "platform/db/Db.h"
#include "reports/RegisterBooks.h"
#include "reports/WorkFolder.h"

#include <QDate>
#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace reports {

class FigureFile {
public:
    FigureFile() = default;
    ~FigureFile();
    FigureFile(const FigureFile&) = delete;
    FigureFile& operator=(const FigureFile&) = delete;

    // Creates an empty keyed file named `name` in a folder of its own; throws
    // db::DbError when it cannot. Nothing waits for the disk on its writes
    // (synchronous = OFF): a file lost in a crash is simply gone. A report
    // that reads the file at random is given `readerCacheKb` of cache for it
    // (see db::FileLayout). The connection is for the calling thread alone.
    db::Connection& create(const db::Key& key, const QString& name = QStringLiteral("PrnFig.sdb"),
                           int readerCacheKb = 0);
    // Closes the connection after the rows are written; the path stays valid
    // until the object goes.
    void close();
    QString path() const { return m_path; }
    // The connection create() opened.
    db::Connection& connection() { return m_cn; }

private:
    std::optional<WorkFolder> m_dir;
    db::Connection m_cn;
    QString m_path;
};

struct OrderLineInput {
    qint64 spOrdDetId = 0;
    QString productName, remark;
    Currency qty, rate, disc1Val, disc2Val, staxVal, staxRate;
    // Duty, education cess and packing of the line (counted only on an order
    // with taxes per line) and the line's sales-tax kind from PrdExt3.
    Currency edRate, edVal, cessRate, cessVal, packVal;
    QString taxKind; // "LST", "CST" or ""
};

struct OrderInput {
    qint64 spOrdId = 0;
    QString docPref;
    qint64 docNo = 0;
    int staxType = 0; // 1 VAT, 2 CST, 3 LST, 4 RST
    // Saved from the window with taxes per line: each line carries its duty,
    // cess, packing and sales tax, and the header's charges are not part of
    // the net (its education tax is a hidden figure of that window).
    bool perLineTax = false;
    // A sales order: its header's education cess, on the lines' duty, is part of the net.
    bool headerCess = false;
    Currency packRate, packVal, discRate, discVal, excRate, excVal, etRate, etVal, loRate, loVal, staxRate,
        staxVal, octrRate, octrVal, ao1Rate, ao1Val, ao2Rate, ao2Val, roundUp;
    QList<OrderLineInput> lines;
    // The vendor's address parts (ActDet).
    QString add1, add2, city, pin, state;
};

struct OrderLineFigures {
    qint64 spOrdDetId = 0;
    bool open = false; // open quantity: "Open", no amount
    QString qtyText;   // "500", "2.5" or "Open"
    Currency qty;      // the quantity; 0 for an open one
    QString itemText;  // product name, the remark on a line of its own
    Currency amount;   // qty x rate
    Currency disc;     // the line discount
    Currency tax;      // the line's taxes and charges that its value holds
    QString taxText;   // those taxes one by one: "LST @ 12.50%: 568.75"
    Currency value;    // amount - discount + tax
};

struct ChargeLine {
    QString label;
    Currency amount; // less-items negative
};

struct OrderFigures {
    qint64 spOrdId = 0;
    QString docNoText;     // prefix and number: "PO/12"
    QString vendorAddress; // its non-empty lines joined by line breaks
    QList<OrderLineFigures> lines;
    Currency amountTotal, discTotal, gross, subTotal1, subTotal2, net, roundUp, roundedNet;
    QList<ChargeLine> charges;
};

// The document's figures as the order windows show them; gross is the sum of
// the line values.
// With document-level charges a line's value is amount - discount + its
// sales tax; sub total I = gross + packing - discount; sub total = sub total
// I + duty + education cess - discount on gross; net = sub total + sales tax
// + octroi + the two other charges; rounded net = net + the stored rounding.
// With taxes per line a line's value also holds its duty, packing and cess
// (an open line: its cess alone, as that window counts it), and the net is
// the gross with no document charges and no rounding.
// The stored values are taken as they are.
OrderFigures orderFigures(const OrderInput& in);

// True when a stored order was saved from the window with taxes per line:
// that window stores the header's sales-tax type as empty text (the other
// stores a type number or nothing), and only it gives lines a cess or a
// packing charge.
bool savedWithTaxesPerLine(const QVariant& staxType, const QList<OrderLineInput>& lines);

// Reads an order-family document of the company and year (any kind) with its
// lines and its vendor's address; nullopt when there is none. Throws db::DbError.
std::optional<OrderInput> readOrder(db::Connection& cnYear, db::Connection& cnMaster, qint64 spOrdId,
                                    int newId, int oldId);

// The figures of every order-family document of the company, year and kind
// dated from `from` to `to` (both included), written into `figures` (PrnDoc
// and PrnLine as writeOrderFigures writes them, without the vendor's address
// and the charges) in one pass over the documents and their lines in date
// order: a document's figures are worked out and written as soon as its
// lines are in, and nothing of it is kept after. For the registers by party
// and by product each line also carries what they order it by, as stored:
// the name (GrpName; NULL where the masters have none), DocDate, DocNo and
// SrNo; its lines come in that register's print order (the party or product
// by name without ASCII case, then by code and id; date, the document's id
// or number, serial, line id), each with its place in it (1, 2, ...) as its
// SPOrdDetId, so that its report sorts nothing, and GrpNo, the number of its
// party or product in that order (1 for the first, one more at each line
// whose master is not the one before's), which its report groups by: one
// group a master, whatever the letter case of the names, and two masters of
// one name two groups. By party they are written so, and PrnLine has an
// index on that order's columns (GrpNo first) that the report walks, reading
// the table from start to end. By product PrnLine is a streamed table
// (db::createStreamedTable) that the lines are not written to at all: it
// merges the sorted runs left in the file each time it is read. The lines
// are put in that order in sorted batches of about `batchBytes` each,
// merged. Those lines also carry, as stored, what their report reads of the document and the line
// besides (NewId, OldId, DocId, ActId, the number as DocNoText, by party also
// the remark DocRmk; PrdId, UnitId, Rate), so that a report in name order
// reads nothing of the year's files line by line. With `onlyId` (the party
// or product those two registers are run for; 0 for all) only its lines are
// written, with the figures of their whole documents. Returns the lines
// written. Throws db::DbError.
qint64 writeRegisterFigures(db::Connection& figures, db::Connection& cnYear, db::Connection& cnMaster,
                            int newId, int oldId, int docId, const QDate& from, const QDate& to,
                            OrderRegister order = OrderRegister::Datewise, qint64 onlyId = 0,
                            std::size_t batchBytes = std::size_t(8) << 20);

// Writes PrnDoc, PrnLine and PrnChrg, the first two keyed by their
// document's and line's ids. PrnLine holds Amt (qty x rate), Disc,
// Tax, TaxText, LineVal and DescText (the item text with TaxText below it);
// it also carries, for sums over
// lines that count documents, the document's rounded net (DocNet) and a 1
// (DocCount) on its first line only, 0 on the others, and the quantity as a
// number (QtyVal, 0 for an open one).
void writeOrderFigures(db::Connection& figures, const OrderFigures& f);
// The same for many documents in one pass.
void writeOrderFigures(db::Connection& figures, const QList<OrderFigures>& documents);

// Label of a sales-tax kind: 1 "VAT", 2 "CST", 3 "LST", 4 "RST", else "Sales Tax".
QString salesTaxName(int staxType);
// "12.50%" style.
QString percentText(const Currency& rate);
// Two decimals with Indian digit groups: "1,20,350.00", "-0.41".
QString moneyText(const Currency& value);

struct BillFigures {
    qint64 spId = 0;
    QString status;  // "Passed" or "Pending"
    Currency amount; // the net the bill was posted with
    QString remark;
};

// "Passed" when the pass mark (the first character) is "1", else "Pending".
QString billStatus(const QString& terms);
// The remark of a marked text ("1" or "2", one character kept, then the
// remark) whole; a text without a mark is a remark of its own.
QString billRemark(const QString& terms);

// Every bill of the company, year and kind with its posted net (the report's
// selection picks the bills it lists). Throws db::DbError.
QList<BillFigures> readBills(db::Connection& cnYear, int newId, int oldId, int docId);
// Writes PrnBill (SPId, Status, BillAmt, Remark).
void writeBillFigures(db::Connection& figures, const QList<BillFigures>& bills);

struct ScheduleLineFigures {
    qint64 spOrdSchDId = 0;
    QString typeText; // "Annual", "Monthly", "Weekly", "Daily" or ""
    QString unitText;
};

struct ScheduleFigures {
    qint64 spOrdSchId = 0;
    QString schNoText;   // prefix and number
    QString orderNoText; // the scheduled order's prefix and number
    QString vendorAddress;
    QList<ScheduleLineFigures> lines;
};

// Name of a schedule type code ("1" to "4"); "" for any other.
QString scheduleTypeName(const QString& code);

// A schedule whose order is of the company and year; nullopt when there is none.
std::optional<ScheduleFigures> readScheduleFigures(db::Connection& cnYear, db::Connection& cnMaster,
                                                   qint64 spOrdSchId, int newId, int oldId);
// Writes PrnSch and PrnSchLine.
void writeScheduleFigures(db::Connection& figures, const ScheduleFigures& f);

// The non-empty address lines: line 1, line 2, "city - pin", state.
QString addressLines(const QString& add1, const QString& add2, const QString& city, const QString& pin,
                     const QString& state);

} // namespace reports
