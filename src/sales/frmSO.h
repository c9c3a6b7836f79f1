#pragma once
// "Sales Order": the sales order (order family, kind 1) booked to an account
// for a customer, its lines carrying discount, excise duty and sales tax, an
// education cess on the total duty, the chapter head and excisable goods of
// the header, and the copy of an old order into a new one. No menu opens it;
// it is registered by name. The window shows and passes keys to the entry
// state (SalesOrderEntry); reading and writing go through the order store.

#include "orders/OrderWindow.h"
#include "sales/SalesOrderDocEntry.h"
#include "sales/SalesOrderEntry.h"

class frmSO : public OrderWindow {
    Q_OBJECT
public:
    explicit frmSO(QWidget* parent = nullptr);
    ~frmSO() override;

    // The entry state (tests read it).
    const sales::SalesOrderEntry& entry() const { return *m_entry; }

    void ShowGrid(const docservices::ArrSelPrd& lines) override;
    bool ChkBeforeSave() override;
    bool ShowDocument(qint32 spOrdId) override;

protected:
    // DocWindow
    docservices::DocEntry& docEntry() override { return *m_so; }
    void readControls() override;
    QList<QWidget*> lockedInEdit() const override;
    void afterDelete() override;

    // OrderWindow
    orders::OrderEntry& orderEntry() override { return *m_entry; }
    void readSettings() override;
    void clearOwn() override;
    void newOwn() override;
    void renderAll() override;
    void linesChanged(bool productChanged) override;
    void fillSaveRequest(orders::SaveRequest& req) override;
    Currency netInWords() const override;
    bool acceptsOrder(const orders::OrderHeader& h) const override;
    void showHeader(const orders::OrderHeader& h) override;
    bool offersNewOverHiddenOrder() const override { return true; }
    std::optional<int> printKind() override { return sales::kSalesOrder; }
    void termsChanged() override {}
    bool ownKey(QObject* watched, QKeyEvent* key) override;

private:
    // The company, year and user for the sales-order kind.
    static orders::OrderContext salesContext();

    // ---- layout and load (frmSO.cpp)
    void buildControls() override;
    void wireControls() override;
    void SetGridKinds() override;
    void PopCombos() override;
    void setCaption();
    void showSalesHead(const sales::SalesHead& head);

    // ---- account and customer boxes, old order, excisable goods (frmSOHeader.cpp)
    bool codeLeft(bool customer);
    bool nameLeft(bool customer);
    void setCustomer(qint32 actId);
    bool TxtOldSoNoValidate();
    bool CboExGoodValidate();
    void linkPressed();

    // ---- totals and cess (frmSOFooter.cpp)
    void renderFooter();
    bool cessKey(bool valueBox, QKeyEvent* key);
    void cessTyped(bool valueBox, bool leaving);

    std::unique_ptr<sales::SalesOrderEntry> m_entry;
    std::unique_ptr<sales::SalesOrderDocEntry> m_so;
    qint32 m_exGoodsId = 0;

    // controls of this window alone
    QLineEdit* TxtCustomer = nullptr;
    QComboBox* CboCustomer = nullptr;
    QComboBox* cmbChptNo = nullptr;
    QComboBox* CboExGood = nullptr;
    QLineEdit* TxtOldSoNo = nullptr;
    QLineEdit* TxtETRate = nullptr;
    QLineEdit* TxtETVal = nullptr;
    QLabel* LblTotED = nullptr;
    QLabel* LblNetAmt1 = nullptr;
    QComboBox* CboTax = nullptr;
};
