#pragma once
// The entry state of the purchase order with document-level charges, without
// widgets: the line grid's rows, the terms and extra-field rows, the footer
// with its charge chain, and every rule that changes them (column routines,
// product entry, lines taken from links, duty rate, document sales tax, open
// quantity, row checks and the checks before save). The window shows this
// state and passes the user's keys and commits to it.

#include "orders/KmvCalc.h"
#include "orders/OrderTables.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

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
class KmvLookups {
public:
    virtual ~KmvLookups() = default;
    virtual std::optional<ProductInfo> productByCode(const QString& code) = 0;
    virtual std::optional<ProductInfo> productByName(const QString& name) = 0;
    virtual std::optional<ProductInfo> productById(qint32 prdId) = 0;
    // Tax rate of a product as a percentage (rate mode 1).
    virtual Currency prdTax(qint32 prdId, const QDate& date, const Currency& base, int taxId) = 0;
    // The vendor's rate of the product (rate kind 2).
    virtual Currency prdRate(const QDate& date, qint32 prdId, qint32 actId) = 0;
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
enum class FocusTarget { None, DocNo, Party, JobWork, Color, Remarks, Grid, Extra };

struct CheckResult {
    bool ok = true;
    QString message;
    QString title;
    FocusTarget focus = FocusTarget::None;
    int row = -1; // grid row index (0 = first line) for Grid and Extra
};

// What a key typed on a line-grid cell leads to.
enum class GridGate {
    Ignore,       // the key does nothing
    Message,      // show the message; no editor
    AskPassword,  // the rate of a linked line: the edit/delete password first
    OpenText,     // the text editor
    OpenNumber,   // the text editor as a number editor
    OpenList,     // the column's list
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

// A line with a product needs a quantity before the cursor leaves its row.
CellResult LineRowCheck(const QList<OrderLine>& rows, int row);

class KmvEntry : public EntryHead {
public:
    using Rounder = NetRounder;

    KmvEntry(KmvLookups& lookups, Rounder roundNet);

    // ---- state the window shows
    QList<OrderLine> rows; // grid rows 1..n; the last is the empty entry row
    QList<TermRow> terms;  // the last is the empty entry row
    QList<ExtraRow> extras;
    Footer footer;
    ChainState chain;
    bool strict = false;
    DocTax docTax = DocTax::VAT;

    // ---- resets
    void clearLines();  // one empty row numbered 1
    void clearTerms();  // one empty row numbered 1
    void clearFooter(); // every figure 0 (the cleared labels and boxes)
    // The reset for a new order: rates 0, the chain state reset, document
    // tax "VAT", link state cleared. Lines, terms and extras are kept.
    void newDocument();
    // Extra-field rows from the company's definitions, values empty.
    void setExtraDefinitions(const QList<ExtraRow>& definitions);
    // A saved order for display: rows, terms, extras and the stored footer.
    void showDocument(const OrderDoc& doc);

    int entryRow() const { return int(rows.size()) - 1; }
    int filledRows() const { return int(rows.size()) - 1; }
    // Product lines, without the entry row.
    QList<OrderLine> lines() const { return rows.mid(0, filledRows()); }
    QList<TermRow> filledTerms() const { return terms.mid(0, qMax(0, int(terms.size()) - 1)); }

    // ---- the line grid
    static int columnKind(int col); // 0 text, 1 number, 2 list, 3 locked
    // The key gate of a cell (`row` from 0); Enter is the grid's own.
    GridGate gridKey(int row, int col, QString* message, QString* title);
    // Enter (or leaving) on the text editor of a cell. Accepted: the row
    // holds the committed value and the totals are worked out again.
    CellResult commitText(int row, int col, const QString& text);
    // A product chosen by name in the product list (Enter).
    CellResult commitProductName(int row, const QString& name);
    // The product list left empty: the product goes and the row too unless last.
    void clearProduct(int row);
    // The unit list committed.
    CellResult commitUnit(int row, const QString& name);
    // The line tax type list committed.
    void commitTaxType(int row, const QString& type);
    // The row check: a product line needs "Open" or a quantity above zero.
    CellResult rowCheck(int row) const;
    // Removes a row (the rows below move up) and works the footer out again.
    void deleteRow(int row);
    // Another row than `row` holds the product.
    bool ChkDupProduct(qint32 prdId, int row, QString* message = nullptr) const;

    // ---- lines from links
    // Replaces the lines by the ticked picked lines; true when it took any.
    bool showGrid(const QList<PickedLine>& picked);

    // ---- header inputs that change the lines
    // Open Quantity changed by the user.
    void setOpenQuantity(bool open);
    // The duty rate box changed (each change); leaving it only recomputes.
    void dutyRateChanged(const Currency& rate);
    void dutyRateLeft();
    // The document sales-tax type chosen.
    void docTaxChanged(DocTax tax);

    // ---- charge boxes
    void boxKey(int box) { BoxKey(chain, box); }
    // The user changed a box's text (leaving = the validation). Returns the
    // footer fields written, 0 when nothing ran.
    quint32 boxChanged(int box, const Currency& value, bool leaving);
    bool boxTakesKeys(int box) const; // value boxes take no keys while their base is 0

    // ---- chain
    quint32 calcTotals();

    // ---- terms grid
    static int termColumnKind(int col); // 1 list, 2 text, 3 locked
    CellResult commitTerm(int row, const QString& name, bool byEnter);
    void commitTermValue(int row, const QString& value);
    CellResult termRowCheck(int row) const;
    void deleteTermRow(int row);

    // ---- extra-field grid
    // The editor of a value by its check code: Text, Number, or none.
    enum class ExtraEditor { None, Text, Number, Signed };
    ExtraEditor extraEditor(int row) const;
    CellResult commitExtra(int row, const QString& value);

    // ---- before save
    struct HeaderInputs {
        QString docNo;
        QString jobWork;
        QString color;
        QString remarks;
    };
    CheckResult checkBeforeSave(const HeaderInputs& header) const;

private:
    void fillFromProduct(int row, const ProductInfo& p, bool byName, const QString& typedName);
    void applyDutyToLines();
    void ensureEntryRow();
    void renumber();
    qint32 firstProduct() const;
    CellResult productByCode(int row, const QString& code);

    KmvLookups& m_lookups;
    Rounder m_round;
};

} // namespace orders
