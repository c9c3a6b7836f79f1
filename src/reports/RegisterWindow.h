#pragma once
// The frame shared by the order and requisition registers (RptSODatewise,
// RptSOPrtyWse, RptSOPrdWse): made for one kind of document, which gives its
// caption, and a run that selects the kind's documents of the company and
// year in the date range and hands the engine the line and document figures
// no table holds as data file 5.

#include "reports/RegisterBooks.h"
#include "reports/RptFrame.h"

#include <memory>

namespace reports {
class FigureFile;
}

class SORegister : public RptFrame {
    Q_OBJECT
public:
    ~SORegister() override;

    reports::OrderRegister registerKind() const { return m_kind; }
    // The kind of document listed.
    int docId() const { return handOver().docId; }

protected:
    SORegister(reports::OrderRegister kind, int docId, const Layout& layout, QWidget* parent);

    bool BuildSelFormula(QString* formula) override;
    QString reportName() const override;
    reports::PhoneForm phoneForm() const override { return reports::PhoneForm::A; }
    bool setOwnFormulas() override;
    bool setDataFiles() override;
    void handOverTaken() override;

private:
    reports::OrderRegister m_kind;
    std::unique_ptr<reports::FigureFile> m_figures;
};
