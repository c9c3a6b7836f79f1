/*
 * Runs the excise return for a range of whole months. RunReport reads the invoice list, writes the
 * credit account to a figure file and fills the run rows, in that order, and only then sets up the
 * main report and its subreport. The sales gathered while the credit account is written feed the
 * fill. m_figures keeps the figure file alive for the report, and m_run holds the id by which
 * clearRun removes the rows.
 */
#include "reports/RptER1.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

#include <QCloseEvent>

using namespace reports;

namespace {

RptFrame::Layout er1Layout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("FORM E.R.-1");
    l.dateFormat = QStringLiteral("MMM-yyyy");
    l.fromLabel = QStringLiteral("From :");
    l.toLabel = QStringLiteral("To :");
    l.destinationCaption = QStringLiteral("Destination");
    l.fileLabel = QStringLiteral("File Name");
    l.closeName = QStringLiteral("cmdClose");
    l.height = 3540;
    l.width = 4800;
    l.top = 2000;
    l.left = 3000;
    return l;
}

void showError(const db::DbError& e) {
    LibFun01::ShowIfDataError(e, db::Undone::Report, QStringLiteral("Informative message"));
}

} // namespace

RptER1::RptER1(QWidget* parent) : RptFrame(er1Layout(), parent) {
    setObjectName(QStringLiteral("RptER1"));
    // The picker shows month and year only, so the hidden day is set to the first.
    DTPFrDt->setDate(monthStart(DTPFrDt->date()));
}

RptER1::~RptER1() {
    clearRun();
}

QDate RptER1::fromDay() const {
    return monthStart(DTPFrDt->date());
}
// Widens the To date to its whole month: 10 June 2003 becomes 30 June 2003. Use fromDay and toDay
// for the run, as the pickers may hold any day.
QDate RptER1::toDay() const {
    return monthEnd(DTPToDt->date());
}

QString RptER1::GetSalNos() {
    m_salNos = salesBillList(Globals::cnYear, Globals::intNewId, Globals::intOldId, QStringLiteral("2"),
                             fromDay(), toDay());
    return m_salNos;
}

void RptER1::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    if (!SetCrDest()) return;
    const QDate from = fromDay(), to = toDay();

    // Everything is read before the run table is filled; the first failure
    // ends the run with its error, and nothing is printed without a figure.
    QString salNos;
    CenvatCredit credit;
    m_figures.reset(); // the previous run's files go before this run's are written
    // The new file stays local until all reads have worked. On an error it is dropped on return
    // and m_figures stays empty.
    auto figures = std::make_unique<FigureFile>();
    qint64 runId = 0;
    try {
        salNos = GetSalNos();
        // One read of the register gives the credit account and the months' sales.
        ER1Sales sold;
        credit =
            writeCenvatCredit(figures->create(dbKey()), cnYear, dbKey(), intNewId, intOldId, from, to, &sold);
        figures->close();
        // Comes last in the block, so a failure in an earlier read leaves no run rows to clear.
        runId = m_run.fill(cnYear, cnMaster, intNewId, intOldId, from, to, &sold);
    } catch (const db::DbError& e) {
        showError(e);
        return;
    }
    m_figures = std::move(figures);

    Cr.setWindowState(2);
    setReportFile(QStringLiteral("rptER1.rpt"));
    Cr.setSelectionFormula(QStringLiteral("{ER1.ER1Id} = ") + QString::number(runId));
    setCrPassword();
    // PhoneForm::None sets formulas 1 to 5 only, which leaves index 6 free for the excise number
    // below.
    SetCompFormulas(PhoneForm::None);
    const QString month = QStringLiteral("MMM-yyyy");
    Cr.setFormulas(6, QStringLiteral("CompECCNo = '") + strCompEccNo + QLatin1Char('\''));
    Cr.setFormulas(7, QStringLiteral("DateRange = 'From ") + from.toString(month) + QStringLiteral("  To ") +
                          to.toString(month) + QLatin1Char('\''));
    // Only the first 255 characters of the invoice list go into the formula.
    Cr.setFormulas(8, QStringLiteral("SalNo = '") + salNos.left(255) + QLatin1Char('\''));
    Cr.setDataFiles(0, strYearDbPath);

    // From here on the settings are for the subreport, which is why the password is given again
    // and the formula and data file indexes start again at 0.
    Cr.setSubreportToChange(QStringLiteral("RptCENVATDet.rpt"));
    Cr.replaceSelection(QStringLiteral("{EX1.EXDocDate} >= ") + exciseFormulaDate(from) +
                        QStringLiteral(" and {EX1.EXDocDate} <= ") + exciseFormulaDate(to) +
                        QStringLiteral(" and {EX1.NewId} = ") + QString::number(intNewId) +
                        QStringLiteral(" and {EX1.OldId} = ") + QString::number(intOldId));
    setCrPassword();
    Cr.setFormulas(0, QStringLiteral("OpBalEX= '") + balanceText(credit.openEX) + QLatin1Char('\''));
    Cr.setFormulas(1, QStringLiteral("OpBalET= '") + balanceText(credit.openET) + QLatin1Char('\''));
    Cr.setFormulas(2, QStringLiteral("ClBalEX= '") + balanceText(credit.closeEX) + QLatin1Char('\''));
    Cr.setFormulas(3, QStringLiteral("ClBalET= '") + balanceText(credit.closeET) + QLatin1Char('\''));
    Cr.setDataFiles(0, strYearDbPath);
    // The engine reads the figure file by its path, so m_figures must outlive the report.
    Cr.setDataFiles(1, m_figures->path());
    Cr.setDataFiles(2, strMasterDbPath);
    // A report that cannot be printed leaves no run behind.
    if (!startReport()) clearRun();
}

void RptER1::clearRun() {
    if (m_run.lastRunId() == 0 || !Globals::cnYear.isOpen()) return;
    try {
        m_run.clear(Globals::cnYear);
    } catch (const db::DbError& e) {
        showError(e);
    }
}

// Removes the run rows when the window closes, without waiting for the destructor.
void RptER1::closeEvent(QCloseEvent* event) {
    clearRun();
    RptFrame::closeEvent(event);
}
