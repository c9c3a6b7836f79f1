#pragma once
// The two grids of the quotation window without widgets: the line grid (one
// QuotLine per row, the last row always the empty entry row) and the terms
// grid, with what committing an editor does to them, the product, unit and
// term look-ups, the removal of a row, the checks made when a row is left,
// and the net. The window shows these rows and routes its editors here.

#include "orders/OrderEntry.h"
#include "requisitions/QuotEntry.h"

namespace requisitions {

class QuotGrid : public orders::LineRows<QuotLine> {
public:
    explicit QuotGrid(orders::EntryLookups& masters) : m_masters(masters) { clear(); }

    // For the default rate of a product put into a line.
    QDate docDate;
    qint32 actId = 0;

    // Both grids back to one empty entry row with serial 1.
    void clear();
    // A stored quotation's lines and terms, each grid with its entry row below.
    void load(const QuotDoc& doc);

    // ---- the line grid (row 0 is the first row below the heading); rows(),
    // entryRow() and removeRow() come from LineRows.
    // Whether a key may open an editor in the cell: a locked column never,
    // from the quantity on only in a row with a product.
    CellVerdict canEdit(int row, int col) const;
    // Enter in the text editor over columns 1, 3, 5, 6, 7 and 8: the column's
    // routine with the typed text (an empty text included). A refused value
    // changes nothing.
    CellVerdict commitText(int row, int col, const QString& text);
    // Enter in the product and unit list editors. An empty code or name
    // removes the row unless it is the entry row.
    CellVerdict commitProductName(int row, const QString& name);
    CellVerdict commitUnit(int row, const QString& name);
    // The check made when a row is left.
    CellVerdict checkRow(int row) const;
    Currency net() const { return QuotNet(m_rows); }

    // ---- the terms grid
    const QList<QuotTerm>& termRows() const { return m_terms; }
    int termEntryRow() const { return int(m_terms.size()) - 1; }
    CellVerdict canEditTerm(int row, int col) const;
    // Enter in the term list editor: an empty text empties the row's term.
    CellVerdict commitTerm(int row, const QString& name);
    // Enter in the value editor: a non-empty text becomes the value as typed.
    void commitTermValue(int row, const QString& text);
    void removeTermRow(int row);
    CellVerdict checkTermRow(int row) const;

    // The quotation to save: the rows above each entry row.
    QuotDoc toDoc(const QuotHeader& header) const;

private:
    void fill(int row, const orders::ProductInfo& p);
    auto fillRow() {
        return [this](int row, const orders::ProductInfo& p) { fill(row, p); };
    }

    orders::EntryLookups& m_masters;
    QList<QuotTerm> m_terms;
};

} // namespace requisitions
