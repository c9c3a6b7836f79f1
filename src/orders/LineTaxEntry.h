#pragma once
// The entry state of the purchase order with taxes per line, without
// widgets: the line grid's rows with their per-line taxes, the totals, the
// hidden education tax, and the rules that change them. The terms, the extra
// fields and the checks before save are every order's (OrderEntry).

#include "orders/LineTaxCalc.h"
#include "orders/OrderEntry.h"

namespace orders {

// A ticked line as a new order line: the product, the pending quantity at the
// offered rate (1 when none) and its amount, and the link it came from.
OrderLine LineFromPicked(const PickedLine& p, EntryLookups& lookups);

class LineTaxEntry : public OrderEntry {
public:
    explicit LineTaxEntry(EntryLookups& lookups);

    // ---- state the window shows
    linetax::Totals totals;
    linetax::EduTax eduTax;
    bool dutyFollows = true; // the document setting "0": duty and cess follow their percents
    bool lineCess = true;    // a product brings its own education cess rate onto its line

    void clearLines() override; // one empty row numbered 1
    // The reset for a new order: link state, education tax. Lines are kept.
    void newDocument() override;
    void showDocument(const OrderDoc& doc) override;

    // ---- the line grid
    const LineColumns& columns() const override;
    GridGate gridKey(int row, int col, QString* message, QString* title) override;
    CellResult commitText(int row, int col, const QString& text) override;
    // A name left with Tab takes the purchase rate; Enter, like a code, the sale rate.
    CellResult commitProductName(int row, const QString& name, bool byEnter) override;
    CellResult commitTaxType(int row, const QString& type) override;
    CellResult rowCheck(int row) const override;
    // Removes a row and works the totals out again on the education-tax
    // rate as it is; when the product on line 1 changed, the rate is that of
    // the product now first (none with no line left), with a note when it
    // changed. A failed read of the rate leaves the row and every figure.
    CellResult deleteRow(int row) override;

    // ---- lines from links; true when it took any
    bool showGrid(const QList<PickedLine>& picked) override;

    // Open Quantity changed by the user.
    CellResult setOpenQuantity(bool open) override;

    void calcTotals();
    void recalc() override { calcTotals(); }

    // The order to save: lines, filled terms, extras, the net and the
    // education tax in the footer.
    OrderDoc document(const OrderHeader& header) const;

protected:
    // The duty of a line taken from a link, before its subtotal; none here.
    virtual void pickedDuty(OrderLine& l) { Q_UNUSED(l); }
    // How the product being filled was given.
    enum class ProductPath { Code, NameEnter, NameLeft };
    // Whether a product filled into a fixed-quantity line looks its excise
    // percent up: here only a name left with Tab; Enter and a code keep the line's.
    virtual bool looksUpDuty() const { return m_path == ProductPath::NameLeft; }
    // Whether a product filled into an open-quantity line leaves the line's
    // rate as it is: here on Enter and by code; a name left with Tab takes
    // the purchase rate.
    virtual bool keepsOpenLineRate() const { return m_path != ProductPath::NameLeft; }
    void lineEditStarts() override;
    void fillFromProduct(int row, const ProductInfo& p) override;
    CellResult whole(const std::function<CellResult()>& change) override;

private:
    void ensureEntryRow();
    // The totals, with the education-tax rate of the product on line 1.
    void eduTaxFromFirstLine();

    ProductPath m_path = ProductPath::Code; // of the product being filled
};

} // namespace orders
