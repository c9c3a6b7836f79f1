/*
 * Holds the rows of the line grid and the terms grid and applies to them what an editor commits.
 * Each grid ends in an empty entry row; choosing a product or a term there turns it into a real
 * row, and a new entry row is added below. Figures go through the column routines, products and
 * units through the look-ups shared with the order grids. The document date and party must be set
 * before a product is committed, because the default rate is asked for with them.
 */
#include "requisitions/QuotGrid.h"

namespace requisitions {

namespace {

const QString kInformative = QStringLiteral("Informative message");

} // namespace

void QuotGrid::clear() {
    setRows({});
    // termEntryRow is the size less one, so this list must keep at least one row.
    m_terms = {QuotTerm{}};
}

void QuotGrid::load(const QuotDoc& doc) {
    setRows(doc.lines);
    m_terms = doc.terms;
    m_terms.append(QuotTerm{});
}

CellVerdict QuotGrid::canEdit(int row, int col) const {
    if (row < 0 || row >= m_rows.size() || QuotColKind(col) == 3) return CellVerdict::refuse();
    // Relies on the enum's order: code and name come before the quantity and stay open, since they
    // are what chooses the product.
    if (col >= QColQty && !m_rows[row].hasProduct())
        return CellVerdict::refuse(QStringLiteral("Please select the product first."), kQuotCheckTitle);
    return CellVerdict::accept();
}

CellVerdict QuotGrid::commitText(int row, int col, const QString& text) {
    if (row < 0 || row >= m_rows.size()) return CellVerdict::refuse();
    if (col == QColCode) return commitProduct(m_masters, row, text, true, fillRow());
    // The routine gets a copy, and the row changes only when the value is accepted. An empty text
    // counts as 0, which clears a discount but is refused as an amount.
    QuotLine line = m_rows[row];
    const CellVerdict v = ValidNumberCol(line, col, QuotNum(text));
    if (v.accepted) m_rows[row] = line;
    return v;
}

CellVerdict QuotGrid::commitProductName(int row, const QString& name) {
    return commitProduct(m_masters, row, name, false, fillRow());
}

void QuotGrid::fill(int row, const orders::ProductInfo& p) {
    QuotLine& l = m_rows[row];
    FillFromProduct(l, p.prdId, p.code, p.name, p.unitId, p.unitName,
                    m_masters.prdRate(docDate, p.prdId, actId));
    // Kept last, because adding a row can move the list's storage and leave the reference l
    // dangling.
    if (row == entryRow()) appendEntryRow();
}

CellVerdict QuotGrid::commitUnit(int row, const QString& name) {
    return commitUnitName(m_masters, row, name);
}

CellVerdict QuotGrid::checkRow(int row) const {
    if (row < 0 || row >= m_rows.size()) return CellVerdict::accept();
    const QuotLine& l = m_rows[row];
    // The entry row has no product and so passes; otherwise the user could not leave it.
    if (l.hasProduct() && l.amount <= Currency(0))
        return CellVerdict::refuse(QStringLiteral("Amount should not be zero."), kQuotCheckTitle);
    return CellVerdict::accept();
}

CellVerdict QuotGrid::canEditTerm(int row, int col) const {
    if (row < 0 || row >= m_terms.size() || QuotTermColKind(col) == 3) return CellVerdict::refuse();
    if (col >= TColValue && m_terms[row].termId <= 0)
        return CellVerdict::refuse(QStringLiteral("Please select the term first."), kQuotCheckTitle);
    return CellVerdict::accept();
}

CellVerdict QuotGrid::commitTerm(int row, const QString& name) {
    if (row < 0 || row >= m_terms.size()) return CellVerdict::refuse();
    QuotTerm& t = m_terms[row];
    if (name.trimmed().isEmpty()) {
        t.termId = 0;
        t.termName.clear();
        return CellVerdict::accept();
    }
    const std::optional<orders::NamedId> found = m_masters.termByName(name);
    if (!found || found->id < 1)
        return CellVerdict::refuse(QStringLiteral("The following term not found in master. \n") + name,
                                   kInformative);
    t.termId = found->id;
    t.termName = name;
    // Only the entry row grows the list; changing the term of an earlier row does not. The append
    // may move the rows, so t must not be used after it.
    if (row == termEntryRow()) m_terms.append(QuotTerm{});
    return CellVerdict::accept();
}

void QuotGrid::commitTermValue(int row, const QString& text) {
    // An empty text leaves the previous value standing.
    if (row < 0 || row >= m_terms.size() || text.isEmpty()) return;
    m_terms[row].value = text;
}

void QuotGrid::removeTermRow(int row) {
    // The entry row itself is never removed, which keeps termEntryRow valid.
    if (row < 0 || row >= termEntryRow()) return;
    m_terms.removeAt(row);
}

CellVerdict QuotGrid::checkTermRow(int row) const {
    if (row < 0 || row >= m_terms.size()) return CellVerdict::accept();
    const QuotTerm& t = m_terms[row];
    if (t.termId > 0 && t.value.isEmpty())
        return CellVerdict::refuse(QStringLiteral("Value should not be blank."), kQuotCheckTitle);
    return CellVerdict::accept();
}

QuotDoc QuotGrid::toDoc(const QuotHeader& header) const {
    QuotDoc d;
    d.header = header;
    d.lines = filledRows();
    // With three rows in the grid, the first two are taken and the entry row stays behind.
    d.terms = m_terms.mid(0, termEntryRow());
    return d;
}

} // namespace requisitions
