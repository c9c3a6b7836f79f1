#pragma once
// The frame shared by the quotation registers (RptQuotPrtyWse,
// RptQuotPrdWse): the quotations received of the company and year in the
// date range, all or those of one party or product, with their terms; the
// lines' amounts and totals, which no table holds, go to the engine as a
// figures file.

#include "reports/RptFrame.h"

#include <memory>

namespace reports {
class FigureFile;
}

class RptQuotRegister : public RptFrame {
    Q_OBJECT
public:
    ~RptQuotRegister() override;

protected:
    RptQuotRegister(const QString& file, const Layout& layout, QWidget* parent);

    void RunReport() override;
    bool BuildSelFormula(QString* formula) override;
    QString reportName() const override { return m_file; }
    reports::PhoneForm phoneForm() const override { return reports::PhoneForm::B; }
    bool setOwnFormulas() override;
    bool setDataFiles() override;

private:
    QString m_file;
    std::unique_ptr<reports::FigureFile> m_figures;
};

// The base selection of both registers: the date range, the quotations'
// lines, the kind, company and year.
QString quotRegisterFormula(const QDate& from, const QDate& to, int docId, int newId, int oldId);
// Formula 7: "DateRange = 'From dd-MM-yyyy To dd-MM-yyyy'".
QString quotDateRangeFormula(const QDate& from, const QDate& to);
