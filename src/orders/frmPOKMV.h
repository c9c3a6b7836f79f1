#pragma once
// "Purchase Order": the purchase-order entry window whose taxes and charges
// are entered once for the whole order. The window shows and passes keys to
// the entry state (DocChargeEntry); numbering, reading and writing of orders are
// OrderStore's.

#include "orders/DocChargeEntry.h"
#include "orders/OrderWindow.h"

#include <array>

class frmPOKMV : public OrderWindow {
    Q_OBJECT
public:
    explicit frmPOKMV(QWidget* parent = nullptr);
    ~frmPOKMV() override;

    // The entry state (tests read it).
    const orders::DocChargeEntry& entry() const { return *m_entry; }

    void cmdCanPO_Click();

protected:
    // A window on this layout for another kind of document, with its own net
    // rounding and charge chain.
    frmPOKMV(QWidget* parent, const orders::OrderKind& kind, orders::DocChargeEntry::Rounder roundNet,
             orders::DocChargeEntry::Chain chain);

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
    void termsChanged() override { renderFooter(~0u); }
    bool ownKey(QObject* watched, QKeyEvent* key) override;
    void newUnderNumber() override;
    void editStarted(const docservices::DocUse& use) override;

private:
    // Whether the order in edit would now be saved otherwise than as it
    // stood when the edit began.
    bool changedSinceEdit();

    // ---- layout and load (frmPOKMV.cpp)
    void buildControls() override;
    void wireControls() override;
    void SetGridKinds() override;
    void PopCombos() override;

    // ---- footer (frmPOKMVFooter.cpp)
    void renderFooter(quint32 fields, bool dutyBox = false);
    void chargeBoxEdited(int box);
    bool chargeBoxLeft(int box);
    void dutyRateEdited();
    bool dutyRateLeft();
    bool docTaxLeft();
    bool chargeBoxKey(int box, QKeyEvent* key);

    std::unique_ptr<orders::DocChargeEntry> m_entry;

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

    // The kind of a new document, and of the order on screen: the cancel
    // question follows it.
    const int m_newKind;
    int m_shownKind;
    // The order in edit as a save would have written it when the edit began.
    std::optional<orders::OrderDoc> m_editStart;
};
