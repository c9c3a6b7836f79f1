/*
 * Runs a purchase register from its window: it checks the input, settles the destination, fills
 * the run's work file, then gives the report engine its formulas and data files and starts it.
 * m_run carries the run's rows and id between these steps and keeps them after a good start, until
 * the window goes. m_kind and m_variant steer what differs between the registers.
 */
#include "reports/RptWIPRegister.h"

#include "core/Globals.h"
#include "core/LibFun01Report.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "reports/WorkFolder.h"

#include <QCloseEvent>

using namespace reports;

WIPRegister::WIPRegister(PurRegister kind, int docId, const Variant& variant, const Layout& layout,
                         QWidget* parent)
    : RptFrame(layout, DocHandOver{docId, 0, {}}, parent), m_kind(kind), m_variant(variant) {}

// A window destroyed without a close (the main window going, a log-out)
// still removes its rows: the run's file goes with it.
WIPRegister::~WIPRegister() = default;

int WIPRegister::workFileIndex() const {
    // The run's file follows the report's own data files: 0 to 5 in the summary, 0 to 7 in the others.
    return m_kind == PurRegister::Summary ? 6 : 8;
}

// With trapErrors a description "Bad file" and number 20 show as "Bad file 20 RptWIPSummary";
// without it the number is dropped.
void WIPRegister::showError(const QString& description, int number) {
    if (m_variant.trapErrors)
        ui::MsgBox(description + QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + objectName(),
                   ui::mb::Exclamation, QStringLiteral("Informative message"));
    else
        ui::MsgBox(description, ui::mb::Critical, windowTitle());
}

void WIPRegister::dropRun() {
    m_run.clear();
}

void WIPRegister::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    const int docKind = docId();
    const QDate from = DTPFrDt->date(), to = DTPToDt->date();
    const QString file = purRegisterFile(m_kind, docKind);
    if (file.isEmpty()) {
        ui::MsgBox(QStringLiteral("There is no register of this document type."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }

    // Comes before this run's own settings are put into Cr.
    if (m_variant.resetFirst) {
        Cr.reset();
        LibFun01::SetCrWindow(Cr);
    }
    Cr.setWindowState(2);
    // The destination is settled before anything is written.
    if (!SetCrDest()) return;

    // No spId is set, so the bills are picked by kind and date range.
    PurRegSelection sel;
    sel.newId = intNewId;
    sel.oldId = intOldId;
    sel.docId = docKind;
    sel.from = from;
    sel.to = to;
    // Decides the key each line is read with: its bill's party, its product, or none in date
    // order.
    sel.order = m_kind == PurRegister::PartyWise     ? PurRegOrder::Party
                : m_kind == PurRegister::ProductWise ? PurRegOrder::Product
                                                     : PurRegOrder::Date;
    sel.cnMaster = &cnMaster;
    try {
        m_run.fill(dbKey(), cnYear, sel);
    } catch (const db::DbError& e) {
        showFailure(QStringLiteral("The register could not be prepared: "), e);
        return;
    }
    // Built after fill(), because the run formula needs the id of the run just written.
    const QString base = purBaseFormula(m_kind, from, to, intNewId, intOldId, docKind) +
                         purRunFormula(m_kind, m_run.lastRunId());
    Cr.setSelectionFormula(chooserFormula(base));
    setReportFile(file);
    setCrPassword();
    SetCompFormulas(PhoneForm::A);
    Cr.setFormulas(7, purTitleFormula(m_kind, docKind, from, to));
    // A register by name reads the run's bills and lines from its copies of them.
    const QString bills = m_run.copiesPath().isEmpty() ? strYearDbPath : m_run.copiesPath();
    Cr.setDataFiles(0, bills);
    Cr.setDataFiles(1, bills);
    for (int i = 2; i <= 5; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    // Slots 6 and 7 are set even without a masters file, with an empty path; the run's file stays
    // at 8 for these registers.
    if (m_kind != PurRegister::Summary) {
        const bool masters = docKind == 165 || docKind == 170;
        Cr.setDataFiles(6, masters ? strMasterDbPath : QString());
        Cr.setDataFiles(7, masters ? strMasterDbPath : QString());
    }
    Cr.setDataFiles(workFileIndex(), m_run.path());

    Cr.setJobName(printSubject());
    // The engine's own error shows only when showIfEngineBusy() has shown nothing; the rows go in
    // both cases.
    if (Cr.setAction(1) != report::err::None) {
        if (!showIfEngineBusy()) showError(Cr.lastError(), Cr.lastErrorNumber());
        dropRun();
        return;
    }
    noteOutput();
}

// The rows go first, before the base class handles the event.
void WIPRegister::closeEvent(QCloseEvent* event) {
    dropRun();
    RptFrame::closeEvent(event);
}
