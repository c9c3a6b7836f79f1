#pragma once
// "Purchase Order": the purchase-order entry window whose taxes and charges
// are entered once for the whole order. The window shows and passes keys to
// the entry state (KmvEntry); numbering, reading and writing of orders are
// OrderStore's.

#include "orders/KmvEntry.h"
#include "orders/OrderWindow.h"

#include <array>

class frmPOKMV : public OrderWindow {
    Q_OBJECT
public:
    explicit frmPOKMV(QWidget* parent = nullptr);
    ~frmPOKMV() override;

    // The entry state (tests read it).
    const orders::KmvEntry& entry() const { return *m_entry; }

    void cmdCanPO_Click();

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
    void renderAll() override; // grid, terms, extras, footer and duty rate
    void takePicked(const QList<orders::PickedLine>& picked) override;
    orders::CheckResult checkEntry(const orders::KmvEntry::HeaderInputs& inputs) override;
    void fillSaveRequest(orders::SaveRequest& req) override;
    Currency netInWords() const override;
    void showEntry(const orders::OrderDoc& doc) override;
    bool acceptsOrder(const orders::OrderHeader& h) const override;
    void showHeader(const orders::OrderHeader& h) override;
    bool offersNewOverHiddenOrder() const override;
    std::optional<int> printKind() override;
    orders::KmvEntry& termsEntry() override { return *m_entry; }
    void termsChanged() override { renderFooter(~0u); }
    bool ownKey(QObject* watched, QKeyEvent* key) override;

private:
    // ---- layout and load (frmPOKMV.cpp)
    void buildControls();
    void wireControls();
    void SetGridKinds();
    void PopCombos();

    // ---- grids (frmPOKMVGrid.cpp)
    void renderRow(int row);
    void renderGrid();
    ui::GridCommitResult commitLine(ui::GridCommit& c);

    // ---- footer (frmPOKMVFooter.cpp)
    void renderFooter(quint32 fields, bool dutyBox = false);
    void chargeBoxEdited(int box);
    bool chargeBoxLeft(int box);
    void dutyRateEdited();
    bool dutyRateLeft();
    bool docTaxLeft();
    void ChOpen_Click();
    bool chargeBoxKey(int box, QKeyEvent* key);

    std::unique_ptr<orders::KmvEntry> m_entry;

    // controls of this window alone
    QLineEdit* txtDutyRate = nullptr;
    QLabel* LblGross = nullptr;
    std::array<QLineEdit*, orders::ChargeBoxCount> m_box{};
    QComboBox* CboTax = nullptr;
    QLabel* LblTotED = nullptr;
    QLabel* lblSubTot2 = nullptr;
    QLabel* lblSubTot1 = nullptr;
    QLineEdit* TxtRound = nullptr;
    QLabel* LblRound = nullptr;
    QLabel* LblRndNet = nullptr;
    QPushButton* cmdCanPO = nullptr;
    QComboBox* CboTaxType = nullptr;
};
