#pragma once
// How the purchase registers and the bill print read the year: a
// selection's bills with their figures, bill after bill in date order, in
// three steps of their own:
//  1. YearCursors: two queries, the bills and their lines in the same order
//     (the date index gives the bills, the bill index its lines, so nothing
//     is sorted), with where each column read lies in their rows;
//  2. chunkYear: the two merged into chunks, each holding lines and the bill
//     rows up to the last of them (readYear runs it on a thread of its own);
//  3. BillAssembler: each bill built from the chunks and handed on with its
//     figures once its lines are in.

#include "reports/RptWIPFigures.h"

#include "platform/db/Db.h"

#include <QList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <vector>

namespace reports {

// A bill as the reader hands it on: its figures and, per line, what a
// register's key and its copies of the rows need beyond them.
struct BillRows {
    PurBill bill;
    QVariant docDate;      // as stored
    QList<QVariant> srNos; // as stored
    QList<qint64> keys;    // per line, the key of its name (party or product); empty for the date order
    QVariantList sp;       // NewId, OldId, DocId, DocDate, Act1Id, BillNo, BillDate
    QVariantList lines;    // per line PrdId, UnitId and Rate
};

// Where the columns read lie in the two queries' rows.
struct YearColumns {
    std::vector<std::size_t> header; // headerColumns(), in the bill rows
    int billSpId = 0;
    std::size_t billDocDate = 0, billAct1Id = 0, billNewId = 0, billOldId = 0;
    int lineSpId = 0, lineFirst = 0, lineRate = 0, lineSrNo = 0, linePrdId = 0, lineUnitId = 0;
};

// Step 1: the selection's bill rows (headerColumns(), then DocDate, Act1Id,
// NewId, OldId) in the order DocDate, SPId, and its line rows (SPId,
// kLineColumns, SrNo, PrdId, UnitId) in the order DocDate, SPId, SrNo,
// SPDetId. Throws db::DbError.
struct YearCursors {
    YearCursors(db::Connection& cnYear, const PurRegSelection& sel);
    db::Recordset bills, lines;
    YearColumns at;
};

// Line rows, and the bill rows whose first line (or place, for a bill
// without lines) is among them.
struct YearChunk {
    db::RawRows bills, lines;
    std::vector<quint32> billLines; // per bill row, how many of its lines are in this chunk
};

// Step 2: reads both cursors to their end, handing on a chunk each time it
// holds `chunkLines` lines and the rest at the end (none when the selection
// has no bill). A line whose bill the bill rows lack (the year changed
// between the two reads) throws db::DbError.
void chunkYear(YearCursors& cursors, std::size_t chunkLines, const std::function<void(YearChunk&&)>& put);

// Step 3: the bills of chunks taken in the order chunkYear made them, each
// handed to `take` when the next one begins, or at finish(). A register in
// party or product order also gets each line's key.
class BillAssembler {
public:
    BillAssembler(const YearColumns& at, PurRegOrder order, std::function<void(BillRows&&)> take);

    // Throws db::DbError for a line whose bill the chunk lacks.
    void add(const YearChunk& chunk);
    // Hands on the last bill.
    void finish();

private:
    void flush();
    void beginBill(const YearChunk& from, std::size_t r);

    const YearColumns& m_at;
    PurRegOrder m_order;
    std::function<void(BillRows&&)> m_take;
    SpRow m_header; // of the bill being built; empty before the first
    qint64 m_spId = 0, m_party = 0;
    BillLayout m_layout = BillLayout::Excise;
    BillRows m_rows;
    QList<PurBillLine> m_lines;
    std::vector<QVariant> m_bill, m_values, m_previous;
};

// The three steps together, the chunks made on a thread of their own: hands
// each bill of the selection with its figures to `take`, bills without
// lines too. Throws db::DbError.
void readYear(db::Connection& cnYear, const PurRegSelection& sel, const std::function<void(BillRows&&)>& take,
              std::size_t chunkLines = 256);

// The bills a selection covers with their figures, as readYear reads them.
// Throws db::DbError.
QList<PurBill> readPurBills(db::Connection& cnYear, const PurRegSelection& sel);

} // namespace reports
