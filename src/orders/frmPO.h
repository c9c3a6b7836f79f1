#pragma once
// "Purchase Order": the purchase-order entry window in which every line
// carries its own discount, duty, cess, packing charge and sales tax. The
// window shows and passes keys to the entry state (LineTaxEntry); numbering,
// reading and writing of orders are OrderStore's.

#include "orders/LineTaxEntry.h"
#include "orders/OrderWindow.h"

class frmPO : public OrderWindow {
    Q_OBJECT
public:
    explicit frmPO(QWidget* parent = nullptr);
    ~frmPO() override;

    // The entry state (tests read it).
    const orders::LineTaxEntry& entry() const { return *m_entry; }

protected:
    // OrderWindow
    orders::OrderEntry& orderEntry() override { return *m_entry; }
    void clearOwn() override;
    void newOwn() override;
    void renderAll() override;
    void linesChanged(bool productChanged) override;
    void fillSaveRequest(orders::SaveRequest& req) override;
    Currency netInWords() const override;
    bool acceptsOrder(const orders::OrderHeader& h) const override;
    void showHeader(const orders::OrderHeader& h) override;
    bool offersNewOverHiddenOrder() const override;
    std::optional<int> printKind() override;
    void termsChanged() override { renderFooter(); }
    // ui::FlexGridHandler
    ui::GridCell nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                          bool afterCommit) override;

private:
    // ---- layout and load (frmPO.cpp)
    void buildControls() override;
    void wireControls() override;
    void SetGridKinds() override;
    void PopCombos() override;
    void readSettings() override;

    // ---- footer
    void renderFooter();

    std::unique_ptr<orders::LineTaxEntry> m_entry;

    // controls of this window alone
    QLabel* lblTotED = nullptr;
    QLabel* lblECess = nullptr;
    QLabel* lblPack = nullptr;
    QLabel* LblNetAmt1 = nullptr;
    QLineEdit* TxtETRate = nullptr;
    QLineEdit* TxtETVal = nullptr;
    QComboBox* CboTax = nullptr;
};
