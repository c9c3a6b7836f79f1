#pragma once
// The bill print window ("Report View"): prints one purchase invoice or
// sales bill that an entry window hands over (its SPId and net in
// words), as the bill, its annexure or the summary bill, for the copy
// chosen. Modal over its caller. Printer prints through the report engine.

#include "reports/BillPrintFrame.h"
#include "reports/RptWIPFill.h"

class RptWIPSales : public BillPrintFrame {
    Q_OBJECT
public:
    explicit RptWIPSales(const DocHandOver& doc, QWidget* parent = nullptr);
    ~RptWIPSales() override;

    QGroupBox* fraRptType = nullptr;
    QRadioButton* optRptType[4] = {};
    QGroupBox* fraPrint = nullptr;
    QRadioButton* optBill = nullptr;
    QRadioButton* optAnnex = nullptr;
    QRadioButton* optSumBill = nullptr;

    // The copy chosen (0 to 3).
    int copyIndex() const { return m_copy; }
    qint64 lastRunId() const { return m_run.lastRunId(); }
    // The file of the last run's rows; empty for none.
    QString lastRunFile() const { return m_run.path(); }

    // The caption of a copy (0 "Original" ... 3 "Extra Copy").
    static QString copyCaption(int index);

protected:
    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void dropRun();

    int m_copy = 0;
    reports::PurRegRun m_run;
};
