#pragma once
// "Purchase Order": the purchase-order entry window in which every line
// carries its own discount, duty, cess, packing charge and sales tax. The
// window shows and passes keys to the entry state (PoEntry); numbering,
// reading and writing of orders are OrderStore's.

#include "orders/OrderWindow.h"
#include "orders/PoEntry.h"

class frmPO : public OrderWindow {
    Q_OBJECT
public:
    explicit frmPO(QWidget* parent = nullptr);
    ~frmPO() override;

    // The entry state (tests read it).
    const orders::PoEntry& entry() const { return *m_entry; }

protected:
    // ui::FlexGridHandler
    ui::GridEditor editorKind(ui::FlexGrid& grid, int row, int col, ui::GridEditor columnKind) override;
    bool canEdit(ui::FlexGrid& grid, int row, int col) override;
    bool acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind, const QKeyEvent& key) override;
    void prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;
    ui::GridFocusOut editorFocusOut(ui::FlexGrid& grid, int row, int col) override;
    bool rowCheck(ui::FlexGrid& grid, int row) override;
    QString deleteQuestion(ui::FlexGrid& grid, int row, int col) override;
    void rowAboutToBeDeleted(ui::FlexGrid& grid, int row) override;
    void rowDeleted(ui::FlexGrid& grid, int row) override;
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed, bool afterCommit) override;

    // OrderWindow
    orders::EntryHead& head() override { return *m_entry; }
    void clearWindow() override;
    void NewDocument() override;
    void renderAll() override; // grid, terms, extras and footer
    void takePicked(const QList<orders::PickedLine>& picked) override;
    orders::CheckResult checkEntry(const orders::KmvEntry::HeaderInputs& inputs) override;
    void fillSaveRequest(orders::SaveRequest& req) override;
    Currency netInWords() const override;
    void showEntry(const orders::OrderDoc& doc) override;
    bool acceptsOrder(const orders::OrderHeader& h) const override;
    void showHeader(const orders::OrderHeader& h) override;
    bool offersNewOverHiddenOrder() const override;
    std::optional<int> printKind() override;
    orders::KmvEntry& termsEntry() override { return m_entry->side; }
    void termsChanged() override { renderFooter(); }

private:
    // ---- layout and load (frmPO.cpp)
    void buildControls();
    void wireControls();
    void SetGridKinds();
    void PopCombos();

    // ---- grids (frmPOGrid.cpp)
    void renderRow(int row);
    void renderGrid();
    ui::GridCommitResult commitLine(ui::GridCommit& c);

    // ---- footer
    void renderFooter();
    void ChOpen_Click();

    std::unique_ptr<orders::PoEntry> m_entry;

    // controls of this window alone
    QLabel* lblTotED = nullptr;
    QLabel* lblECess = nullptr;
    QLabel* lblPack = nullptr;
    QLabel* LblNetAmt1 = nullptr;
    QLineEdit* TxtETRate = nullptr;
    QLineEdit* TxtETVal = nullptr;
    QComboBox* CboTax = nullptr;
};
