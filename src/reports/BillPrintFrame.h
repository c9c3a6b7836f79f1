#pragma once
// The frame of the bill-family print windows (RptWIPBill, RptWIPSales):
// "Report View" with a Destination frame, the print mode that is not offered
// (Printer prints through the report engine), and the start of a run over
// one bill with its letterhead formulas.

#include "reports/RptFrame.h"

class BillPrintFrame : public RptFrame {
    Q_OBJECT
public:
    QGroupBox* frPrMode = nullptr;
    QRadioButton* optTextMode = nullptr;
    QRadioButton* optWinMode = nullptr;

    // The report file of the last Ok.
    QString lastReportFile() const { return m_file; }

protected:
    // "Report View" at 2500, 2500 twips, of the size given.
    BillPrintFrame(int width, int height, const DocHandOver& doc, QWidget* parent);

    // The print mode box, built hidden and disabled.
    void addPrintMode();
    // Window state, the selection of bill `spId` (and its lines) followed by
    // `more`, the report file m_file, the password, formulas 1 to 9.
    void startBillRun(qint32 spId, const QString& more = {});

    QString m_file;
};
