#pragma once
// "CENVAT Report": the CENVAT credit register of the company for a date
// range, of excise duty or of education cess. The report reads the excise
// register; the window hands it the opening credit at the From date, the
// sales bills paid out of the credit and, in a figures file, each credit
// movement with the running balance.

#include "reports/RptFrame.h"

#include <memory>

class QRadioButton;

namespace reports {
class FigureFile;
}

class RptCENVAT : public RptFrame {
    Q_OBJECT
public:
    explicit RptCENVAT(QWidget* parent = nullptr);
    ~RptCENVAT() override;

    QRadioButton* OptExc = nullptr;
    QRadioButton* OptET = nullptr;

    // The selection of a run (public for tests).
    QString selectionFormula() const;
    // The sales bills of the range whose duty the credit paid.
    QString GetSalNos();

protected:
    void RunReport() override;

private:
    std::unique_ptr<reports::FigureFile> m_figures;
    QString m_salNos;
};
