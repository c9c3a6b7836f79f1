#pragma once
// The entry state of the purchase order with taxes per line, without
// widgets: the line grid's rows with their per-line taxes, the totals, the
// hidden education tax, and the rules that change them. The terms, the extra
// fields and the checks before save are those of the order with
// document-level charges (a KmvEntry kept in `side`).

#include "orders/KmvEntry.h"
#include "orders/PoCalc.h"

namespace orders {

class PoEntry : public EntryHead {
public:
    explicit PoEntry(KmvLookups& lookups);

    // ---- state the window shows
    QList<OrderLine> rows; // grid rows 1..n; the last is the empty entry row
    KmvEntry side;         // terms, extra fields, checks before save
    po::Totals totals;
    po::EduTax eduTax;
    bool dutyFollows = true; // the document setting "0": duty and cess follow their percents

    void clearLines(); // one empty row numbered 1
    // The reset for a new order: link state, education tax. Lines are kept.
    void newDocument();
    void showDocument(const OrderDoc& doc);

    int entryRow() const { return int(rows.size()) - 1; }
    QList<OrderLine> lines() const { return rows.mid(0, entryRow()); }

    // ---- the line grid
    GridGate gridKey(int row, int col, QString* message, QString* title);
    CellResult commitText(int row, int col, const QString& text);
    CellResult commitProductName(int row, const QString& name);
    void clearProduct(int row);
    CellResult commitUnit(int row, const QString& name);
    void commitTaxType(int row, const QString& type);
    CellResult rowCheck(int row) const;
    void deleteRow(int row);

    // ---- lines from links; true when it took any
    bool showGrid(const QList<PickedLine>& picked);

    // Open Quantity changed by the user.
    void setOpenQuantity(bool open);

    void calcTotals();

    CheckResult checkBeforeSave(const KmvEntry::HeaderInputs& header);

    // The order to save: lines, filled terms, extras, the net and the
    // education tax in the footer.
    OrderDoc document(const OrderHeader& header) const;

private:
    void fillFromProduct(int row, const ProductInfo& p);
    void ensureEntryRow();
    void renumber();

    KmvLookups& m_lookups;
};

} // namespace orders
