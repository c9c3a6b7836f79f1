/*
 * Turns a selection of the year's bills into BillRows, one finished bill at a time. Two queries
 * deliver bills and lines in the same order, and both the merge and the assembly pair them purely
 * by walking forward, without a lookup. The filter and the leading sort columns of the two queries
 * must therefore stay identical. readYear joins the steps: the feed's producer steps the
 * recordsets, while the assembler and the callback run on the calling thread.
 */
#include "reports/RptWIPRead.h"

#include "reports/ThreadFeed.h"
#include "reports/ValueRow.h"

#include <QStringList>

#include <utility>

namespace reports {

namespace {

// Raised when the bill rows run out before a line's SPId is found, in the merge or in the
// assembly.
db::DbError yearChanged() {
    return db::DbError(-1, QStringLiteral("The bills changed while the register read them."));
}

// Looks the column up once, so a missing one fails when the cursors open and not at some row
// later.
int columnAt(const db::Recordset& rs, const QString& name) {
    const int i = rs.fieldIndex(name);
    if (i < 0) throw db::DbError(-1, QStringLiteral("The register reads no column %1.").arg(name));
    return i;
}

} // namespace

YearCursors::YearCursors(db::Connection& cnYear, const PurRegSelection& sel) {
    // With a nonzero spId the kind and the date range play no part. The question marks of each
    // form must match the list in params, in number and order; both queries use the same pair.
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
    bills = cnYear.query(QStringLiteral("SELECT ") + header.join(QStringLiteral(", ")) +
                             QStringLiteral(", SP.DocDate, SP.Act1Id, SP.NewId, SP.OldId FROM SP WHERE ") +
                             where + QStringLiteral(" ORDER BY SP.DocDate, SP.SPId"),
                         params);
    // CROSS JOIN makes SQLite keep SP as the outer loop, so the order of the bills can serve this
    // ORDER BY too. SrNo and SPDetId order the lines within one bill.
    lines =
        cnYear.query(QStringLiteral("SELECT SPDet.SPId, ") + kLineColumns +
                         QStringLiteral(", SPDet.SrNo, SPDet.PrdId, SPDet.UnitId FROM SP CROSS JOIN SPDet "
                                        "ON SPDet.SPId = SP.SPId WHERE ") +
                         where + QStringLiteral(" ORDER BY SP.DocDate, SP.SPId, SPDet.SrNo, SPDet.SPDetId"),
                     params);
    for (const QString& c : headerColumns())
        at.header.push_back(std::size_t(columnAt(bills, c)));
    at.billSpId = columnAt(bills, QStringLiteral("SPId"));
    at.billDocDate = std::size_t(columnAt(bills, QStringLiteral("DocDate")));
    at.billAct1Id = std::size_t(columnAt(bills, QStringLiteral("Act1Id")));
    at.billNewId = std::size_t(columnAt(bills, QStringLiteral("NewId")));
    at.billOldId = std::size_t(columnAt(bills, QStringLiteral("OldId")));
    at.lineSpId = columnAt(lines, QStringLiteral("SPId"));
    at.lineFirst = columnAt(lines, QStringLiteral("SPDetId"));
    at.lineRate = columnAt(lines, QStringLiteral("Rate"));
    at.lineSrNo = columnAt(lines, QStringLiteral("SrNo"));
    at.linePrdId = columnAt(lines, QStringLiteral("PrdId"));
    at.lineUnitId = columnAt(lines, QStringLiteral("UnitId"));
}

// Example with chunkLines 2 and bills A (3 lines), B (none), C (1): the first chunk has bill A,
// two lines and billLines {2}; the second has A's third line, C's line, bills B and C and
// billLines {0, 1}.
void chunkYear(YearCursors& cursors, std::size_t chunkLines, const std::function<void(YearChunk&&)>& put) {
    db::Recordset& bills = cursors.bills;
    db::Recordset& lines = cursors.lines;
    YearChunk chunk;
    // Needed beside billId, whose starting 0 says nothing about whether a bill was read.
    bool any = false;
    qint64 billId = 0;
    for (; !lines.eof(); lines.next()) {
        const qint64 id = lines.value(cursors.at.lineSpId).toLongLong();
        // The bills up to this line's, those without lines included.
        while (!any || id != billId) {
            if (bills.eof()) throw yearChanged();
            bills.appendTo(chunk.bills);
            chunk.billLines.push_back(0);
            billId = bills.value(cursors.at.billSpId).toLongLong();
            any = true;
            bills.next();
        }
        lines.appendTo(chunk.lines);
        // A bill whose lines began in the last chunk has no row in this one.
        if (!chunk.billLines.empty()) ++chunk.billLines.back();
        if (chunk.lines.rows() == chunkLines) {
            put(std::move(chunk));
            chunk = YearChunk();
        }
    }
    for (; !bills.eof(); bills.next()) {
        bills.appendTo(chunk.bills);
        chunk.billLines.push_back(0);
    }
    if (chunk.lines.rows() > 0 || chunk.bills.rows() > 0) put(std::move(chunk));
}

BillAssembler::BillAssembler(const YearColumns& at, PurRegOrder order, std::function<void(BillRows&&)> take)
    : m_at(at), m_order(order), m_take(std::move(take)) {}

// Figures are worked out only here, once the bill has all its lines. An empty header means no bill
// is open, so the first beginBill() and a finish() without bills pass straight through. Header
// values, lines and rows are all emptied, because beginBill() and add() append to them.
void BillAssembler::flush() {
    if (m_header.isEmpty()) return;
    m_rows.bill = billFigures(m_header, std::move(m_lines));
    m_lines = {};
    m_take(std::move(m_rows));
    m_rows = BillRows();
    m_header.values.clear();
}

void BillAssembler::beginBill(const YearChunk& from, std::size_t r) {
    flush();
    // Room for the bill's lines in this chunk (most bills have all theirs in one).
    const auto n = qsizetype(from.billLines[r]);
    m_lines.reserve(n);
    m_rows.srNos.reserve(n);
    // Three values go in per line: PrdId, UnitId and Rate.
    m_rows.lines.reserve(3 * n);
    if (m_order != PurRegOrder::Date) m_rows.keys.reserve(n);
    from.bills.toValues(r, m_bill, nullptr);
    for (std::size_t i : m_at.header)
        m_header.values.append(m_bill[i]);
    const QVariant& act1Id = m_bill[m_at.billAct1Id];
    const QVariant docId = m_header.value(QStringLiteral("DocId"));
    m_rows.docDate = m_bill[m_at.billDocDate];
    m_rows.sp = {m_bill[m_at.billNewId],
                 m_bill[m_at.billOldId],
                 docId,
                 m_rows.docDate,
                 act1Id,
                 m_header.value(QStringLiteral("BillNo")),
                 m_header.value(QStringLiteral("BillDate"))};
    m_party = act1Id.toLongLong();
    m_layout = billLayout(docId.toInt(), m_header.value(QStringLiteral("Ext1")).toString());
    m_spId = m_header.value(QStringLiteral("SPId")).toLongLong();
}

// The open bill outlives the call: the first lines of a chunk may belong to a bill begun in the
// chunk before, which m_spId recognises. Bills passed over on the way to a line's own are handed
// on without lines.
void BillAssembler::add(const YearChunk& chunk) {
    // Made once but read after each refill, so it has to keep viewing m_values itself, through the
    // swap below.
    const ValueRow line{m_values};
    std::size_t b = 0;
    for (std::size_t r = 0; r < chunk.lines.rows(); ++r) {
        // The row before is offered to toValues() from the second row on; at row 0 it would come
        // from another chunk, so none is passed.
        std::swap(m_values, m_previous);
        chunk.lines.toValues(r, m_values, r > 0 ? &m_previous : nullptr);
        const qint64 id = line.value(m_at.lineSpId).toLongLong();
        while (m_header.isEmpty() || id != m_spId) {
            if (b == chunk.bills.rows()) throw yearChanged();
            beginBill(chunk, b++);
        }
        m_lines.append(lineAt(line, m_at.lineFirst, m_layout));
        m_rows.srNos.append(line.value(m_at.lineSrNo));
        m_rows.lines << line.value(m_at.linePrdId) << line.value(m_at.lineUnitId)
                     << line.value(m_at.lineRate);
        // The party is fixed for the whole bill, the product changes from line to line.
        if (m_order == PurRegOrder::Party)
            m_rows.keys.append(m_party);
        else if (m_order == PurRegOrder::Product)
            m_rows.keys.append(line.value(m_at.linePrdId).toLongLong());
    }
    // Bills without lines after the last line.
    while (b < chunk.bills.rows())
        beginBill(chunk, b++);
}

void BillAssembler::finish() {
    flush();
}

void readYear(db::Connection& cnYear, const PurRegSelection& sel, const std::function<void(BillRows&&)>& take,
              std::size_t chunkLines) {
    // Declared before the feed, so it outlives it: the producer holds a reference to it. The
    // assembler uses only cursors.at, which is complete before the feed starts.
    YearCursors cursors(cnYear, sel);
    ThreadFeed<YearChunk> feed(
        [&](const ThreadFeed<YearChunk>::Put& put) {
            chunkYear(cursors, chunkLines, [&put](YearChunk&& chunk) { put(std::move(chunk), 1); });
        },
        4, 4);
    BillAssembler bills(cursors.at, sel.order, take);
    while (ThreadFeed<YearChunk>::Batch* batch = feed.next())
        for (const YearChunk& chunk : *batch)
            bills.add(chunk);
    bills.finish();
}

// Keeps the figures alone and holds the whole selection in memory; the keys and row copies of
// BillRows are dropped.
QList<PurBill> readPurBills(db::Connection& cnYear, const PurRegSelection& sel) {
    QList<PurBill> bills;
    readYear(cnYear, sel, [&bills](BillRows&& rows) { bills.append(std::move(rows.bill)); });
    return bills;
}

} // namespace reports
