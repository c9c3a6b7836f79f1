#include "reports/RptQuotRegister.h"

#include "core/Globals.h"
#include "platform/ui/DatePicker.h"
#include "reports/PrintFigures.h"
#include "reports/RptQuotFigures.h"
#include "requisitions/QuotStore.h"

using namespace reports;

QString quotRegisterFormula(const QDate& from, const QDate& to, int docId, int newId, int oldId) {
    return QStringLiteral("{Sp.DocDate} >= ") + GetCrDate(from) + QStringLiteral("and {Sp.DocDate} <= ") +
           GetCrDate(to) + QStringLiteral(" and {SP.SPId} = {SPDet.SPId} and {SP.DocId} = ") +
           QString::number(docId) + QStringLiteral(" and {SP.NewId} = ") + QString::number(newId) +
           QStringLiteral(" and {SP.OldId} = ") + QString::number(oldId);
}

QString quotDateRangeFormula(const QDate& from, const QDate& to) {
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    return QStringLiteral("DateRange = 'From ") + from.toString(fmt) + QStringLiteral(" To ") +
           to.toString(fmt) + QLatin1Char('\'');
}

RptQuotRegister::RptQuotRegister(const QString& file, const Layout& layout, QWidget* parent)
    : RptFrame(layout, parent), m_file(file) {}

RptQuotRegister::~RptQuotRegister() = default;

void RptQuotRegister::RunReport() {
    // Nothing of an earlier run's report or selection stays, and the settings
    // that follow go to the main report again, not to the terms subreport
    // that the last run left as the target.
    Cr.setReportFileName(QString());
    Cr.setSelectionFormula(QString());
    RptFrame::RunReport();
}

// The registers keep to quotations whatever kind another window left in intDocId.
bool RptQuotRegister::BuildSelFormula(QString* formula) {
    *formula = quotRegisterFormula(DTPFrDt->date(), DTPToDt->date(), requisitions::kQuotation,
                                   Globals::intNewId, Globals::intOldId);
    return true;
}

bool RptQuotRegister::setOwnFormulas() {
    Cr.setFormulas(7, quotDateRangeFormula(DTPFrDt->date(), DTPToDt->date()));
    return true;
}

bool RptQuotRegister::setDataFiles() {
    using namespace Globals;
    m_figures.reset(); // the previous run's files go before this run's are written
    auto figures = std::make_unique<FigureFile>();
    const bool ready = prepareFigures(*figures, QStringLiteral("quotations"), [&](db::Connection& cn) {
        const requisitions::QuotContext ctx{intNewId, intOldId, intUserId, 0, QStringLiteral("1")};
        writeQuotFigures(
            cn, requisitions::LoadQuotations(cnYear, cnMaster, ctx, DTPFrDt->date(), DTPToDt->date()));
        return true;
    });
    if (!ready) return false;
    m_figures = std::move(figures);
    setQuotDataFiles(*this, m_figures->path());
    return true;
}
