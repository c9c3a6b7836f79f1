#pragma once
// "Purchase Bill Passing Register": the purchase bills whose supplier's bill
// date lies in the range, passed, pending or both, with the year's totals of
// passed and of pending bills. Opened by the bill-passing window.

#include "reports/RptFrame.h"

#include <memory>

class QRadioButton;

namespace reports {
class FigureFile;
}

class RptBillPass : public RptFrame {
    Q_OBJECT
public:
    explicit RptBillPass(const DocHandOver& handOver = {}, QWidget* parent = nullptr);
    ~RptBillPass() override;

    QRadioButton* OptPass = nullptr;
    QRadioButton* OptPend = nullptr;
    QRadioButton* OptBoth = nullptr;

    // The selection of a run (public for tests).
    QString selectionFormula() const;
    // A total as the report takes it: a plain decimal number.
    static QString plainNumber(double value);

protected:
    bool BuildSelFormula(QString* formula) override;
    QString reportName() const override { return QStringLiteral("RptBillPass.rpt"); }
    reports::PhoneForm phoneForm() const override { return reports::PhoneForm::A; }
    bool setOwnFormulas() override;
    bool setDataFiles() override;

private:
    // Each bill's status, amount and remark, made anew at each run.
    std::unique_ptr<reports::FigureFile> m_figures;
};
