#pragma once
// What the two purchase-order entry windows share on top of the document
// window: the header, vendor, grid and button controls, the three grids (lines,
// terms, extra fields) over the order entry, numbering, the vendor boxes, links
// and the order's save request. A window builds its layout and supplies the
// hooks for what it keeps its own way: its entry, footer and print kind.

#include "core/Currency.h"
#include "docservices/DocWindow.h"
#include "docservices/LinkTarget.h"
#include "orders/OrderDocEntry.h"
#include "orders/OrderEntry.h"
#include "orders/OrderLookups.h"
#include "orders/OrderStore.h"
#include "platform/ui/FlexGrid.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DatePicker;
}

namespace orders {

// The kind of document an order window enters (SPOrd.DocId), with the store
// routines that find and read documents of that kind.
struct OrderKind {
    int docId;
    qint32 (*find)(db::Connection& cnYear, const OrderContext& ctx, const QString& prefix, qint64 docNo);
    std::optional<OrderDoc> (*load)(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                                    qint32 spOrdId);
    QList<ExtraRow> (*extraDefinitions)(db::Connection& cnMaster, int newId);
    QString (*latestPrefix)(db::Connection& cnYear, const OrderContext& ctx);
};

// The purchase order.
const OrderKind& PurchaseOrderKind();

} // namespace orders

class OrderWindow : public docservices::DocWindow,
                    public ui::FlexGridHandler,
                    public docservices::ILinkTarget {
    Q_OBJECT
public:
    // `kind`: the documents the window numbers, shows, searches, links,
    // prints and checks strictly.
    explicit OrderWindow(QWidget* parent = nullptr,
                         const orders::OrderKind& kind = orders::PurchaseOrderKind());
    ~OrderWindow() override;

    // Lines picked in the pending-line picker.
    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool holdsLines() const override;

    bool bNewParty() const { return m_bNewParty; }
    qint32 lngAgQDefId() const { return m_lngAgQDefId; }
    qint32 lngLnkTrn1Id() const { return m_lngLnkTrn1Id; }

    void CmdLink_Click();

    bool ChkBeforeSave() override;
    // Shows a saved order of the company, year and kinds; false when none.
    bool ShowDocument(qint32 spOrdId) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- ui::FlexGridHandler over the three grids
    bool gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) override;
    ui::GridEditor editorKind(ui::FlexGrid& grid, int row, int col, ui::GridEditor columnKind) override;
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    bool acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                         const QKeyEvent& key) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridFocusOut editorFocusOut(ui::FlexGrid& grid, int row, int col) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

    // ---- docservices::DocWindow
    docservices::DocEntry& docEntry() override { return *m_doc; }
    void clearDocument() override;
    void readControls() override;
    void saved(const docservices::DocOutcome& r) override;
    GridCell lineQuantityCell(int line) const override;
    bool printDocument(bool justSaved) override;
    qint32 searchDocument() override;
    bool mayEdit() override;
    void editStarted(const docservices::DocUse& use) override;
    QString deleteQuestion() const override {
        return QStringLiteral("Are you sure to delete the Sales Order?");
    }
    QString firstOfSeriesText() const override { return QStringLiteral("First order of the series"); }
    QString lastOfSeriesText() const override { return QStringLiteral("Last Order of the series"); }
    QString noRecordsTitle() const override { return QStringLiteral("Search Sales Order"); }
    QList<QWidget*> lockedInEdit() const override;

    // ---- hooks
    // Builds the window (layout, grid kinds, lists, wiring) and leaves it idle;
    // the constructor of a window calls it once its entry exists.
    void start();
    virtual void buildControls() = 0;
    virtual void SetGridKinds() = 0;
    virtual void PopCombos() = 0;
    virtual void wireControls() = 0;
    // Settings read after the window is idle; throws db::DbError.
    virtual void readSettings() {}
    // The entry state of the order on screen.
    virtual orders::OrderEntry& orderEntry() = 0;
    const orders::OrderEntry& orderEntry() const { return const_cast<OrderWindow*>(this)->orderEntry(); }
    orders::EntryHead& head() { return orderEntry(); }
    // What the window clears and resets besides the shared controls.
    virtual void clearOwn() {}
    virtual void newOwn() {}
    virtual void renderAll() = 0;
    // The figures below the grids after the lines changed (`productChanged`:
    // a product came or went).
    virtual void linesChanged(bool productChanged) = 0;
    // Completes the request whose header holds the shared fields.
    virtual void fillSaveRequest(orders::SaveRequest& req) = 0;
    // The net written in words for the print window.
    virtual Currency netInWords() const = 0;
    // Whether a loaded order belongs on this window.
    virtual bool acceptsOrder(const orders::OrderHeader& h) const = 0;
    // The order type, the caption and what else the window shows of a header.
    virtual void showHeader(const orders::OrderHeader& h) = 0;
    // Whether a typed number of a stored order that is not shown here offers a new order.
    virtual bool offersNewOverHiddenOrder() const = 0;
    // The document kind to print the order on screen with; none to print nothing.
    virtual std::optional<int> printKind() = 0;
    // Keys of the window's own controls; true when eaten.
    virtual bool ownKey(QObject* watched, QKeyEvent* key);
    // A term row went away: the figures below the grids follow.
    virtual void termsChanged() = 0;

    // ---- layout: a control named and placed in twips
    QLabel* label(const char* name, const QString& text, int left, int top, int width = 0, int height = 255);
    QLineEdit* edit(const char* name, int left, int top, int width, int height = 285);
    QPushButton* button(const char* name, const QString& text, int left, int top, int width,
                        int height = 360);
    // The header's first row: "Order No" with the browse arrows under and
    // beside it, then Prefix, No, Date and Type boxes under their captions.
    struct NumberRow {
        int orderLeft, orderTop, orderWidth;
        int arrowsLeft, arrowsTop;
        bool boldArrows;
        int captionTop, captionHeight, boxTop;
        int prefixLeft, noLeft, dateLeft, dateWidth, typeLeft, typeWidth;
    };
    void buildNumberRow(const NumberRow& r);
    // Column totals: each figure box under its right-aligned caption ("lblCap"
    // + name); `figure` makes the box, plain figure() when none.
    struct Total {
        QLabel** target;
        const char* name;
        const char* caption;
        int left;
        int width = 0; // 0: the row's width
    };
    using FigureMaker = std::function<QLabel*(const char* name, int left, int top, int width)>;
    void buildTotals(std::initializer_list<Total> totals, int captionTop, int captionHeight, int figureTop,
                     int width, const FigureMaker& figure = {});
    // The nine buttons in a row from `left`: widths of New..Close, the gap between them.
    void buildButtonRow(int left, int top, const std::array<int, 9>& widths, int gap,
                        const QString& cancelText);
    // The grids' floating editors and lists; returns the line tax-type list.
    QComboBox* buildGridEditors(const char* taxListName, bool greenLists);
    // Line grid, terms and extra-field grid kinds; `lineKind` gives a line
    // column's kind (1 number, 3 locked) from `firstKind` to `lastKind`;
    // `lineWrap`: where Enter on the line grid's last column goes.
    void setGridKinds(const QString& lineFormat, QComboBox* taxList, int (*lineKind)(int), int firstKind,
                      int lastKind, ui::GridEnterWrap lineWrap);
    // Order types, vendors, products, terms and units.
    void popMasters();
    // The controls that follow an enlarged window.
    void growControls();

    // ---- shared routines
    void wireShared(); // key filters, validation and buttons of the shared controls
    // A framed figure box for totals.
    QLabel* figure(const char* name, int left, int top, int width);
    static orders::OrderContext context();
    void clearWindow(); // ClearCtrls with the entry state
    void NewDocument();
    qint32 findNumber(const QString& prefix, qint64 no) override;
    void clearForNumber() override;
    QString addNewQuestion() const override;
    NumberOnNo numberOnNo() const override { return NumberOnNo::Reload; }
    bool offersNewOverHidden() const override { return offersNewOverHiddenOrder(); }
    void newUnderNumber() override;
    QWidget* newNumberFocus() const override;
    void ChOpen_Click();
    void showInfo(const QString& text, const QString& title = {});

    bool TxtPartyValidate();
    bool CboPartyValidate();
    void setParty(qint32 actId);
    // A stored order's effective date, job work, colour and party.
    void showOrderFields(const orders::OrderHeader& h);
    qint32 partyId() const;
    void focusCheck(const orders::CheckResult& r);

    // ---- grids
    void renderRow(int row);
    void renderGrid();
    ui::GridCommitResult commitLine(ui::GridCommit& c);
    void renderTerms();
    void renderExtras();
    ui::GridCommitResult commitTerm(ui::GridCommit& c);
    ui::GridCommitResult commitExtra(ui::GridCommit& c);
    void installListTyping(QComboBox* combo);
    static void showRefusal(const orders::CellResult& r);
    static bool refused(const orders::CellResult& r); // true, after its box, when refused

    std::unique_ptr<orders::DbOrderLookups> m_lookups;
    std::unique_ptr<orders::OrderDocEntry> m_doc;

    bool m_bNewParty = false;
    qint32 m_lngAgQDefId = 0;
    qint32 m_lngLnkTrn1Id = 0;

    // controls both windows have
    QLabel* lblOrder = nullptr;
    QLineEdit* TxtDocPrefix = nullptr;
    QLineEdit* TxtDocNo = nullptr;
    ui::DatePicker* DTPOrder = nullptr;
    QComboBox* CboType = nullptr;
    ui::DatePicker* DTPEffective = nullptr;
    QCheckBox* ChOpen = nullptr;
    QPushButton* CmdLink = nullptr;
    QLineEdit* TxtParty = nullptr;
    QComboBox* CboParty = nullptr;
    QLineEdit* TxtJW = nullptr;
    QLineEdit* TxtColor = nullptr;
    ui::FlexGrid* fg = nullptr;
    QLabel* lblTotQty = nullptr;
    QLabel* lblTotAmt = nullptr;
    QLabel* lblTotDisc = nullptr;
    QLabel* lblTotStax = nullptr;
    QLabel* LblNetAmt = nullptr;
    ui::FlexGrid* fgTerm = nullptr;
    QPlainTextEdit* txtRemarks = nullptr;
    ui::FlexGrid* fgExtra = nullptr;
    QLineEdit* txtGrid = nullptr;
    QComboBox* CboPrd = nullptr;
    QComboBox* CboUnit = nullptr;
    QComboBox* CboTerm = nullptr;
    QLineEdit* txtValue = nullptr;
    QLineEdit* TxtExtra = nullptr;

private:
    const orders::OrderKind m_kind;
};
