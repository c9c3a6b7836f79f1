#pragma once
// The print window of one quotation received ("Quotation Report"): the
// quotation window hands over the kind (198) and the quotation's SPId and
// shows it modally. Screen, File and Printer in window mode print through the report
// engine with the company's print format of the kind; the plain-text modes
// have no layout for a quotation, so choosing one prints nothing and says so.

#include "reports/RptFrame.h"

class RptQuotBill : public RptFrame {
    Q_OBJECT
public:
    explicit RptQuotBill(const DocHandOver& doc, QWidget* parent = nullptr);

    QGroupBox* frPrMode = nullptr;
    QRadioButton* OptText66 = nullptr;
    QRadioButton* OptText86 = nullptr;
    QRadioButton* optWinMode = nullptr;
    QRadioButton* optTextMode = nullptr; // never shown

    // The company's graphics print format of the kind (PrnFrmt); "" when none.
    static QString GetFrmtName(int docId);

protected:
    void RunReport() override;
};
