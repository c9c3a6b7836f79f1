#pragma once
// "Daily Stock Account": the RG-1 account of one excisable product. Ok fills
// TmpDStock (work database) with the product's receipts and issues of the
// year under a new run id and runs "RptDStoct1.rpt" over the date range.
// With bSales set the window is the excise duty and education cess report of
// sales or purchases ("RptSales.rpt"), which fills nothing.

#include "reports/ExciseWork.h"
#include "reports/RptFrame.h"

#include <optional>

class QProgressBar;

class RptDailyStock : public RptFrame {
    Q_OBJECT
    Q_PROPERTY(bool bSales READ bSales WRITE setBSales)
public:
    explicit RptDailyStock(QWidget* parent = nullptr);
    ~RptDailyStock() override;

    bool bSales() const { return m_sales; }
    void setBSales(bool sales);

    QLabel* lblProduct = nullptr;
    QLineEdit* txtPrdCode = nullptr;
    QComboBox* cboProduct = nullptr;
    QGroupBox* frmSP = nullptr;
    QRadioButton* optSales = nullptr;
    QRadioButton* optPurchase = nullptr;
    QProgressBar* PrgBar1 = nullptr;

    // The chosen product id (0 when none is resolved).
    qint64 productId() const { return m_productId; }
    // The run id of the window's last run (0 before the first).
    qint64 lastRunId() const { return m_run.lastRunId(); }

    bool ChkBeforeRun() override;
    void PopCombos();

    // The selection and heading of the sales mode (public for tests).
    QString salesSelection() const;
    QString salesHeading() const;
    // The heading of the RG-1 account: the product and the date range; none
    // when the product could not be read (the box has said why).
    std::optional<QString> stockHeading() const;

protected:
    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool validateProductName();
    bool validateProductCode();
    bool PopDStock();
    void clearRun();
    void showDataError(const std::exception& e) const;

    bool m_sales = false;
    bool m_focused = false;
    qint64 m_productId = 0;
    reports::DStockRun m_run;
};
