/*
 * Runs the CENVAT report for excise duty or education cess. It overrides the whole of RunReport
 * instead of the single steps, and first gathers the sales bill list, the credit balances and the
 * figures file, so that a database error leaves the report unstarted. After that it fills in the
 * selection, destination, report file, formulas and data files, and starts the report last. The
 * selection takes no account of the duty or cess option; that option picks the report file and the
 * balances.
 */
#include "reports/RptCENVAT.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "reports/ExciseWork.h"
#include "reports/PrintFigures.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

// Data files 0-3 masters, 4 and 5 year; the credit movements follow.
constexpr int kFiguresFile = 6;

RptFrame::Layout cenvatLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("CENVAT Report");
    l.dateFormat = QStringLiteral("dd-MM-yyyy");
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

} // namespace

// Takes no hand-over, since the report covers a date range and not one document. Excise is checked
// at the start, so one of the two options is in force from the first run.
RptCENVAT::RptCENVAT(QWidget* parent) : RptFrame(cenvatLayout(), parent) {
    setObjectName(QStringLiteral("RptCENVAT"));
    auto* row = new QHBoxLayout;
    OptExc = new QRadioButton(QStringLiteral("Excise"), this);
    OptExc->setObjectName(QStringLiteral("OptExc"));
    OptET = new QRadioButton(QStringLiteral("Edu. Cess."), this);
    OptET->setObjectName(QStringLiteral("OptET"));
    auto* kind = new QButtonGroup(this);
    kind->addButton(OptExc);
    kind->addButton(OptET);
    row->addWidget(OptExc);
    row->addWidget(OptET);
    row->addStretch(1);
    OptExc->setChecked(true);
    body()->addLayout(row);
}

RptCENVAT::~RptCENVAT() = default;

QString RptCENVAT::selectionFormula() const {
    // Both end dates are included, and the new and old ids limit the register to one company and
    // year.
    return QStringLiteral("{EX1.EXDocDate} >= ") + exciseFormulaDate(DTPFrDt->date()) +
           QStringLiteral(" and {EX1.EXDocdate} <= ") + exciseFormulaDate(DTPToDt->date()) +
           QStringLiteral("  and {EX1.NewId} = ") + QString::number(Globals::intNewId) +
           QStringLiteral(" and {EX1.OldId} = ") + QString::number(Globals::intOldId);
}

QString RptCENVAT::GetSalNos() {
    // The list is kept in the member as well as returned. A database error passes through to the
    // caller, which has to catch it as RunReport does; the member then keeps its earlier value.
    m_salNos = salesBillList(Globals::cnYear, Globals::intNewId, Globals::intOldId, QStringLiteral("1"),
                             DTPFrDt->date(), DTPToDt->date());
    return m_salNos;
}

void RptCENVAT::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    const QDate from = DTPFrDt->date(), to = DTPToDt->date();
    // Read once, so the report file and both balances follow the same choice.
    const bool duty = OptExc->isChecked();

    // Everything the report needs is worked out first; a failure runs nothing.
    QString salNos;
    CenvatCredit credit;
    m_figures.reset(); // the previous run's files go before this run's are written
    auto figures = std::make_unique<FigureFile>();
    try {
        salNos = GetSalNos();
        // Writes the movements into the new file and returns the opening and closing balances of
        // both duty and cess, of which the chosen pair is printed.
        credit = writeCenvatCredit(figures->create(dbKey()), cnYear, dbKey(), intNewId, intOldId, from, to);
        // The file is closed before the engine is given its path.
        figures->close();
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Report, QStringLiteral("Informative message"));
        return;
    }

    Cr.setWindowState(2);
    Cr.setSelectionFormula(selectionFormula());
    // When no destination is settled the run ends here. The new figures file goes with its local
    // pointer, and m_figures stays empty.
    if (!SetCrDest()) return;
    setReportFile(duty ? QStringLiteral("rptCENVATEX.rpt") : QStringLiteral("rptCENVATET.rpt"));
    setCrPassword();
    SetCompFormulas(PhoneForm::None);
    const QString day = QStringLiteral("dd-MM-yyyy");
    Cr.setFormulas(6, QStringLiteral("CompECCNo = '") + strCompEccNo + QLatin1Char('\''));
    // Opening and closing balances are sent as quoted text made by balanceText, not as numbers.
    Cr.setFormulas(7, QStringLiteral("OpBal= '") + balanceText(duty ? credit.openEX : credit.openET) +
                          QLatin1Char('\''));
    Cr.setFormulas(8, QStringLiteral("Daterange = 'From ") + from.toString(day) + QStringLiteral("  To ") +
                          to.toString(day) + QLatin1Char('\''));
    // The report prints the list in brackets; with no bill it prints nothing.
    Cr.setFormulas(9, salNos.isEmpty()
                          ? QStringLiteral("SalNo = ''")
                          : QStringLiteral("SalNo = '") + salNos.left(255) + QStringLiteral(")'"));
    Cr.setFormulas(10, QStringLiteral("ClBal= '") + balanceText(duty ? credit.closeEX : credit.closeET) +
                           QLatin1Char('\''));
    for (int i = 0; i <= 3; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(4, strYearDbPath);
    Cr.setDataFiles(5, strYearDbPath);
    // Ownership moves before the path is read, since m_figures is empty until then. The window
    // then holds the file while the report uses it.
    m_figures = std::move(figures);
    Cr.setDataFiles(kFiguresFile, m_figures->path());
    startReport();
}
