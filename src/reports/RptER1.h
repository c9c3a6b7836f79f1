#pragma once
// "FORM E.R.-1": the excise return of the company for a range of months. Ok
// writes the figures per chapter head into ER1 (year database) under a new
// run id and runs "rptER1.rpt" over them, with the sales invoice list and, in
// the subreport "RptCENVATDet", the CENVAT credit account of the months.

#include "reports/ExciseWork.h"
#include "reports/RptFrame.h"

#include <memory>

namespace reports {
class FigureFile;
}

class RptER1 : public RptFrame {
    Q_OBJECT
public:
    explicit RptER1(QWidget* parent = nullptr);
    ~RptER1() override;

    // The run id of the window's last run (0 before the first).
    qint64 lastRunId() const { return m_run.lastRunId(); }
    // The sales invoices listed on the return for the months.
    QString GetSalNos();
    // The first day of the From month and the last day of the To month.
    QDate fromDay() const;
    QDate toDay() const;

protected:
    void RunReport() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clearRun();

    reports::ER1Run m_run;
    std::unique_ptr<reports::FigureFile> m_figures;
    QString m_salNos;
};
