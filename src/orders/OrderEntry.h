#pragma once
// What both purchase-order entries share, without widgets: the header state,
// the terms and extra-field rows (TermsEntry), the line rows with the
// routines a line grid calls (OrderEntry), and the checks before save. The
// order with document-level charges (DocChargeEntry) and the order with taxes
// per line (LineTaxEntry) each supply their own line rules and columns.

#include "orders/ChargeChain.h"
#include "orders/OrderTables.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace orders {

struct ProductInfo {
    qint32 prdId = 0;
    QString code;
    QString name;
    qint32 unitId = 0;
    QString unitName;
};

struct NamedId {
    qint32 id = 0;
    QString name;
};

// What the entry asks of the masters. Names and codes are matched trimmed and
// upper-cased within the current company.
class EntryLookups {
public:
    virtual ~EntryLookups() = default;
    virtual std::optional<ProductInfo> productByCode(const QString& code) = 0;
    virtual std::optional<ProductInfo> productByName(const QString& name) = 0;
    virtual std::optional<ProductInfo> productById(qint32 prdId) = 0;
    // Tax rate of a product as a percentage (rate mode 1).
    virtual Currency prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) = 0;
    // The vendor's rate of the product (rate kind 2, the sale-rate column).
    virtual Currency prdRate(const QDate& date, qint32 prdId, qint32 actId) = 0;
    // The same from the purchase-rate column (rate kind 1).
    virtual Currency purchaseRate(const QDate& date, qint32 prdId, qint32 actId) = 0;
    virtual std::optional<NamedId> unitByName(const QString& name) = 0;
    virtual std::optional<NamedId> termByName(const QString& name) = 0;
};

// A line offered by an earlier document and ticked in the picker.
struct PickedLine {
    qint32 prdId = 0;
    Currency pendQty;
    Currency rate;
    qint32 lnkNew2Id = 0;
    qint32 lnkNew1Id = 0;
    bool picked = false;
    int srNo = 0;
};

// Where a refused check wants the focus.
enum class FocusTarget { None, DocNo, Party, Type, JobWork, Color, Remarks, Grid, Extra };

struct CheckResult {
    bool ok = true;
    QString message;
    QString title;
    FocusTarget focus = FocusTarget::None;
    int row = -1; // grid row index (0 = first line) for Grid and Extra
};

// What a key typed on a line-grid cell leads to.
enum class GridGate {
    Ignore,      // the key does nothing
    Message,     // show the message; no editor
    AskPassword, // the rate of a linked line: the edit/delete password first
    OpenText,    // the text editor
    OpenNumber,  // the text editor as a number editor
    OpenList,    // the column's list
};

// The header state both order entries keep: how the order came about, its
// date and vendor.
struct EntryHead {
    bool openQty = false;
    QString sttsId = kEnteredDirectly;
    bool linked = false;
    bool linkRows = false;
    QDate docDate;
    qint32 actId = 0;
};

// The header boxes the checks before save read.
struct OrderHeaderInputs {
    QString docNo;
    QString jobWork;
    QString color;
    QString remarks;
    // The order type chosen, and whether the window asks for one.
    QString ordType;
    bool typeNeeded = false;
};

// A line with a product needs a quantity before the cursor leaves its row.
CellResult LineRowCheck(const QList<OrderLine>& rows, int row);

// The product a code cell (`byCode`) or a name cell names, with the text as
// typed in place of the master's code or name; refused when the masters hold
// none. `lineBreak` parts the refusal's text from the name it quotes.
CellResult FindProduct(EntryLookups& masters, const QString& text, bool byCode, ProductInfo* found,
                       QLatin1String lineBreak = QLatin1String("\n"));
// The unit a unit cell names; refused when the masters hold none.
CellResult FindUnit(EntryLookups& masters, const QString& name, NamedId* found,
                    QLatin1String lineBreak = QLatin1String("\n"));

// Serial numbers 1..n down the rows.
template <typename Row> void Renumber(QList<Row>& rows) {
    for (int i = 0; i < rows.size(); ++i)
        rows[i].srNo = i + 1;
}

// The rows of a line grid whose last row is the empty entry row.
template <typename Line> class LineRows {
public:
    const QList<Line>& rows() const { return m_rows; }
    int entryRow() const { return int(m_rows.size()) - 1; }
    // Removes a row other than the entry row; the serials stay 1, 2, 3.
    void removeRow(int row) {
        if (row < 0 || row >= entryRow()) return;
        m_rows.removeAt(row);
        Renumber(m_rows);
    }

protected:
    // A product code (`byCode`) or name committed to `row`: an empty text
    // takes the product off the row and removes the row unless it is the
    // entry row; a known product goes in through `fill(row, product)`, save
    // the code of the product the row already holds.
    template <typename Fill>
    CellResult commitProduct(EntryLookups& masters, int row, const QString& text, bool byCode, Fill&& fill,
                             QLatin1String lineBreak = QLatin1String("\n")) {
        if (row < 0 || row >= m_rows.size()) return CellResult::refuse();
        if (text.trimmed().isEmpty()) {
            Line& l = m_rows[row];
            l.prdId = 0;
            l.prdCode.clear();
            l.prdName.clear();
            if (row != entryRow()) removeRow(row);
            return CellResult::accept();
        }
        ProductInfo p;
        const CellResult found = FindProduct(masters, text, byCode, &p, lineBreak);
        if (!found.accepted) return found;
        // The code of the product already on the line: the line keeps its figures.
        if (byCode && m_rows[row].prdId == p.prdId) return CellResult::accept();
        fill(row, p);
        return CellResult::accept();
    }
    // A unit name committed to `row`: an empty text clears the line's unit.
    CellResult commitUnitName(EntryLookups& masters, int row, const QString& name,
                              QLatin1String lineBreak = QLatin1String("\n")) {
        if (row < 0 || row >= m_rows.size()) return CellResult::refuse();
        Line& l = m_rows[row];
        if (name.trimmed().isEmpty()) {
            l.unitId = 0;
            l.unitName.clear();
            return CellResult::accept();
        }
        NamedId u;
        const CellResult found = FindUnit(masters, name, &u, lineBreak);
        if (!found.accepted) return found;
        l.unitId = u.id;
        l.unitName = name;
        return CellResult::accept();
    }

    // `lines` with the entry row below them.
    void setRows(const QList<Line>& lines) {
        m_rows = lines;
        appendEntryRow();
    }
    void appendEntryRow() {
        Line l;
        l.srNo = int(m_rows.size()) + 1;
        m_rows.append(l);
    }
    // The rows above the entry row.
    QList<Line> filledRows() const { return m_rows.mid(0, entryRow()); }

    QList<Line> m_rows;
};

// The refusal of a figure beyond the money range.
CellResult TooLarge();

// A header rate before and after the rates went to the product now first.
struct RateChange {
    QString name;
    Currency from;
    Currency to;
};
// The note that says which header rates a delete changed, as their boxes show
// them: to the rates of the product now on line 1, or to none when no line is
// left (`lineLeft` false). Empty when no rate changed.
QString RatesFollowNote(const QList<RateChange>& rates, bool lineLeft);

// Runs `change` on a copy of what `entry` holds: the entry keeps the result
// only when the change returns. When it throws, the entry is put back as it
// was and the exception goes on.
template <typename Entry, typename Change> decltype(auto) KeepOnThrow(Entry& entry, Change&& change) {
    const Entry before = entry;
    try {
        return change();
    } catch (...) {
        entry = before;
        throw;
    }
}

// A change of `entry` taken whole or not at all: when it is refused, or a
// figure goes beyond the money range half-way (refused with TooLarge()), the
// entry is as it was before.
template <typename Entry, typename Change> CellResult WholeOrNothing(Entry& entry, Change&& change) {
    const Entry before = entry;
    try {
        const CellResult r = change();
        if (!r.accepted) entry = before;
        return r;
    } catch (const std::overflow_error&) {
        entry = before;
        return TooLarge();
    } catch (...) {
        entry = before;
        throw;
    }
}

// The terms and extra-field rows of an order.
class TermsEntry {
public:
    explicit TermsEntry(EntryLookups& lookups);
    TermsEntry(const TermsEntry&) = default;
    TermsEntry& operator=(const TermsEntry&) = default;
    virtual ~TermsEntry() = default;

    QList<TermRow> terms; // the last is the empty entry row
    QList<ExtraRow> extras;

    void clearTerms(); // one empty row numbered 1
    // Extra-field rows from the company's definitions, values empty.
    void setExtraDefinitions(const QList<ExtraRow>& definitions);
    QList<TermRow> filledTerms() const { return terms.mid(0, qMax(0, int(terms.size()) - 1)); }

    CellResult commitTerm(int row, const QString& name, bool byEnter);
    void commitTermValue(int row, const QString& value);
    CellResult termRowCheck(int row) const;
    virtual void deleteTermRow(int row);

    // The editor of a value by its check code: Text, Number, or none.
    enum class ExtraEditor { None, Text, Number, Signed };
    ExtraEditor extraEditor(int row) const;
    CellResult commitExtra(int row, const QString& value);
    // The extra-field values against their check codes.
    CheckResult checkExtras() const;

private:
    EntryLookups* m_termLookups;
};

// Where the line grid shows each field of a line; -1 where it has no column.
struct LineColumns {
    int count = 0;
    int srNo = 0, code = -1, name = -1, unit = -1, qty = -1, rate = -1, amount = -1, discRate = -1,
        discVal = -1, edRate = -1, edVal = -1, subTotal = -1, cessRate = -1, cessVal = -1, pack = -1,
        taxType = -1, staxRate = -1, staxVal = -1, total = -1, unitId = -1, prdId = -1, lnkNew2Id = -1,
        lnkNew1Id = -1, pendQty = -1, remark = -1;
};

// Where a line grid's editor goes once its cell is committed.
enum class CellStep {
    Refuse,     // stays open with its text
    Accept,     // the cell takes the text and Enter moves on
    AcceptStay, // as Accept, the cursor stays on the cell
    Close,      // closes; the cell keeps what it had
};

// A committed line cell: the verdict (shown when refused with a message), the
// editor's step, whether the rows changed (to be shown again), and whether the
// cell takes the text its redrawn row shows rather than the text as typed.
struct LineCellCommit {
    CellResult verdict;
    CellStep step = CellStep::Refuse;
    bool changed = false;
    bool takeShown = false;
};

// The text of a line grid's editor committed to `row` (from 0). The code,
// name and unit columns (`cols.code`, `cols.name`, `cols.unit`) go to the
// grid's product and unit routines, every other column to its commitText.
// An empty code or name closes the editor, as does a name refused when the
// editor is left and an empty text another column refuses without a message.
// A product or unit taken when the editor is left, or an emptied unit, keeps
// the cursor on the cell.
template <typename Grid>
LineCellCommit CommitLineCell(Grid& grid, const LineColumns& cols, int row, int col, const QString& text,
                              bool byEnter) {
    const bool empty = text.trimmed().isEmpty();
    const CellStep taken = byEnter ? CellStep::Accept : CellStep::AcceptStay;
    if (col == cols.code) {
        const CellResult v = grid.commitText(row, col, text);
        if (!v.accepted) return {v, CellStep::Refuse};
        return {v, empty ? CellStep::Close : taken, true};
    }
    if (col == cols.name) {
        if (empty) {
            grid.commitProductName(row, QString());
            return {CellResult::accept(), CellStep::Close, true};
        }
        const CellResult v = grid.commitProductName(row, text);
        if (!v.accepted) return {v, byEnter ? CellStep::Refuse : CellStep::Close};
        return {v, taken, true};
    }
    if (col == cols.unit) {
        const CellResult v = grid.commitUnit(row, text);
        if (!v.accepted) return {v, CellStep::Refuse};
        return {v, empty ? CellStep::AcceptStay : taken, true};
    }
    const CellResult v = grid.commitText(row, col, text);
    if (!v.accepted) return {v, v.message.isEmpty() && empty ? CellStep::Close : CellStep::Refuse};
    return {v, CellStep::Accept, true, true};
}

// An order's state: header, terms and extras, and the line rows with the
// routines the line grid calls (`row` from 0). A routine that works figures
// out again changes the entry only when it accepts: refused, or stopped by a
// figure beyond the money range, it leaves every row and total as it was.
class OrderEntry : public EntryHead, public TermsEntry {
public:
    using HeaderInputs = OrderHeaderInputs;

    explicit OrderEntry(EntryLookups& lookups) : TermsEntry(lookups), m_lookups(&lookups) {}

    QList<OrderLine> rows; // grid rows 1..n; the last is the empty entry row
    bool strict = false;   // the document kind is checked strictly (job work, colour, remark, units)

    int entryRow() const { return int(rows.size()) - 1; }
    int filledRows() const { return int(rows.size()) - 1; }
    // Product lines, without the entry row.
    QList<OrderLine> lines() const { return rows.mid(0, filledRows()); }

    virtual void clearLines() = 0; // one empty row numbered 1
    // The reset for a new order; lines, terms and extras are kept.
    virtual void newDocument() = 0;
    // A saved order for display.
    virtual void showDocument(const OrderDoc& doc) = 0;

    virtual const LineColumns& columns() const = 0;
    // The key gate of a cell; Enter is the grid's own.
    virtual GridGate gridKey(int row, int col, QString* message, QString* title) = 0;
    // Enter (or leaving) on the text editor of a cell.
    virtual CellResult commitText(int row, int col, const QString& text) = 0;
    // A product chosen by name in the product list, with Enter or by leaving it.
    virtual CellResult commitProductName(int row, const QString& name, bool byEnter) {
        Q_UNUSED(byEnter);
        return typedProduct(row, name, false);
    }
    // The product list left empty: the product goes and the row too unless
    // last; the note is the delete's.
    CellResult clearProduct(int row);
    // The unit list committed: an empty text clears the line's unit.
    virtual CellResult commitUnit(int row, const QString& name);
    // The line tax type list committed: the line's sales tax and the totals again.
    virtual CellResult commitTaxType(int row, const QString& type) = 0;
    virtual CellResult rowCheck(int row) const { return LineRowCheck(rows, row); }
    // Removes a row (the rows below move up) and works the totals out again.
    // The header rates stay as they are unless the product on line 1 changed:
    // then they are those of the product now first, as its entry gives them,
    // and the note says each rate that changed.
    virtual CellResult deleteRow(int row) = 0;
    // Replaces the lines by the ticked picked lines; true when it took any.
    // A figure beyond the money range throws std::overflow_error and leaves
    // the lines as they were.
    virtual bool showGrid(const QList<PickedLine>& picked) = 0;
    // Open Quantity changed by the user.
    virtual CellResult setOpenQuantity(bool open) = 0;

    CheckResult checkBeforeSave(const HeaderInputs& header) const;

protected:
    // The totals worked out again after the lines changed.
    virtual void recalc() = 0;
    void renumber(); // serial numbers 1..n

    // The key gate both line grids share, over the columns `c`; `kind` is the
    // column's kind (0 text, 1 number, 2 list, 3 locked).
    GridGate lineGate(int row, int col, const LineColumns& c, int kind, QString* message, QString* title);
    // A key passed the gate's refusals: the entry forgets the box being edited.
    virtual void lineEditStarts() = 0;
    // A product typed into the code or the name cell: an empty text clears
    // the line's product, a known one goes in through fillFromProduct.
    CellResult typedProduct(int row, const QString& text, bool byCode);
    // The product `p` (code and name as the cell keeps them) into line `row`.
    virtual void fillFromProduct(int row, const ProductInfo& p) = 0;
    // Runs `change` on the entry whole or not at all (WholeOrNothing).
    virtual CellResult whole(const std::function<CellResult()>& change) = 0;
    // A tax rate (`taxId`, two decimals) of the product on the first line,
    // looked up on `base`; none while no line holds a product.
    Currency firstLineTax(const Currency& base, int taxId) const;

    EntryLookups* m_lookups;
};

} // namespace orders
