#pragma once
// The entry state of the purchase order with document-level charges, without
// widgets: the line grid's rows, the terms and extra-field rows, the footer
// with its charge chain, and every rule that changes them (column routines,
// product entry, lines taken from links, duty rate, document sales tax, open
// quantity, row checks and the checks before save). The window shows this
// state and passes the user's keys and commits to it.

#include "orders/OrderEntry.h"

namespace orders {

class DocChargeEntry : public OrderEntry {
public:
    using Rounder = NetRounder;
    // The footer chain: line sums, the edited box's branch, net and rounded
    // net; returns the footer fields written.
    using Chain = std::function<quint32(const QList<OrderLine>& rows, Footer& footer, ChainState& state,
                                        const NetRounder& roundNet)>;

    DocChargeEntry(EntryLookups& lookups, Rounder roundNet, Chain chain = CalcTotals);

    // ---- state the window shows
    Footer footer;
    ChainState chain;
    DocTax docTax = DocTax::VAT;

    // ---- resets
    void clearLines() override; // one empty row numbered 1
    void clearFooter();         // every figure 0 (the cleared labels and boxes)
    // The reset for a new order: rates 0, the chain state reset, document
    // tax "VAT", link state cleared. Lines, terms and extras are kept.
    void newDocument() override;
    // A saved order for display: rows, terms, extras and the stored footer.
    void showDocument(const OrderDoc& doc) override;

    // ---- the line grid
    static int columnKind(int col); // 0 text, 1 number, 2 list, 3 locked
    const LineColumns& columns() const override;
    // The key gate of a cell (`row` from 0); Enter is the grid's own.
    GridGate gridKey(int row, int col, QString* message, QString* title) override;
    // Enter (or leaving) on the text editor of a cell. Accepted: the row
    // holds the committed value and the totals are worked out again.
    CellResult commitText(int row, int col, const QString& text) override;
    // The line tax type list committed.
    CellResult commitTaxType(int row, const QString& type) override;
    // The row check: a product line needs "Open" or a quantity above zero.
    CellResult rowCheck(int row) const override;
    // Removes a row (the rows below move up) and works the footer out again
    // on the duty, cess and document sales-tax rates as they are. When the
    // product on line 1 changed, the rates are those of the product now first
    // (none with no line left), as its entry gives them, and the note says
    // each rate that changed. A failed read of the rates leaves the row and
    // every figure.
    CellResult deleteRow(int row) override;
    // Another row than `row` holds the product.
    bool ChkDupProduct(qint32 prdId, int row, QString* message = nullptr) const;

    // ---- lines from links
    // Replaces the lines by the ticked picked lines; true when it took any.
    bool showGrid(const QList<PickedLine>& picked) override;

    // ---- header inputs that change the lines
    // Open Quantity changed by the user.
    CellResult setOpenQuantity(bool open) override;
    // The duty rate box changed (each change); leaving it recomputes, and a
    // rate of more than two decimals shown again with two changes the lines too.
    CellResult dutyRateChanged(const Currency& rate);
    CellResult dutyRateLeft();
    // The document sales-tax type chosen.
    CellResult docTaxChanged(DocTax tax);

    // ---- charge boxes
    void boxKey(int box) { BoxKey(chain, box); }
    // The user changed a box's text (leaving = the validation, which works on
    // the figure with two decimals as the box shows it again). Returns the
    // footer fields written, 0 when nothing ran. A figure beyond the money
    // range throws std::overflow_error and leaves the entry as it was.
    quint32 boxChanged(int box, const Currency& value, bool leaving);
    bool boxTakesKeys(int box) const; // value boxes take no keys while their base is 0

    // ---- chain
    quint32 calcTotals();
    void recalc() override { calcTotals(); }

    // A term row went away: the chain works the footer out again.
    void deleteTermRow(int row) override;

protected:
    void lineEditStarts() override;
    void fillFromProduct(int row, const ProductInfo& p) override;
    CellResult whole(const std::function<CellResult()>& change) override;

private:
    bool takePicked(const QList<PickedLine>& picked);
    // The duty rate onto the lines and the totals again; throws on overflow.
    void setDutyRate(const Currency& rate);
    void applyDutyToLines();
    void ensureEntryRow();
    // The education-cess and document sales-tax rates of the first line's
    // product (none without a line), with the totals worked out on them.
    void cessAndTaxFromFirstLine();
    // The document sales-tax rate of the first line's product; false when no
    // document tax is chosen (the rate is then left as it is).
    bool docTaxFromFirstLine();

    Rounder m_round;
    Chain m_chain;
};

} // namespace orders
