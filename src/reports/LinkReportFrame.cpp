/*
 * Lets the user pick a link step and runs a report over the rows that step produced in the work
 * database. Validating the step's name turns it into an id and a base kind, which stay as tags on
 * CboLink and lblBaseMdl and in m_family. buildLinkHead has to run first, because filling,
 * validating and the first show all use the controls it creates. The rows belong to the run held
 * in m_run and are deleted when the window closes or is destroyed.
 */
#include "reports/LinkReportFrame.h"

#include "core/Globals.h"
#include "docservices/mdlLinkQry.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace reports;

LinkReportFrame::LinkReportFrame(LinkFigure figure, const Layout& layout, QWidget* parent)
    : RptFrame(layout, parent), m_figure(figure) {
    fraOutPut->setObjectName(QStringLiteral("Frame2"));
}

// Covers a window destroyed without a close event. After a successful clear on closing, the run id
// is 0 and this call does nothing.
LinkReportFrame::~LinkReportFrame() {
    clearRun();
}

QGridLayout* LinkReportFrame::buildLinkHead(int span) {
    auto* g = new QGridLayout;
    lblLink = new QLabel(QStringLiteral("Link Name"), this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    CboLink = new QComboBox(this);
    CboLink->setObjectName(QStringLiteral("CboLink"));
    CboLink->setEditable(true);
    CboLink->setInsertPolicy(QComboBox::NoInsert);
    lblLink->setBuddy(CboLink);
    lblPend = new QLabel(
        m_figure == LinkFigure::Pending ? QStringLiteral("Pending") : QStringLiteral("Executed"), this);
    lblPend->setObjectName(QStringLiteral("lblPend"));
    lblBaseMdl = new QLabel(this);
    lblBaseMdl->setObjectName(QStringLiteral("lblBaseMdl"));
    for (QLabel* l : {lblPend, lblBaseMdl})
        l->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    g->addWidget(lblLink, 0, 0);
    g->addWidget(CboLink, 0, 1, 1, span);
    g->addWidget(lblPend, 1, 0);
    g->addWidget(lblBaseMdl, 1, 1, 1, span);
    ui::Validation::of(this)->add(CboLink, [this] { return validateLink(); });
    ui::dropListOnFocus(CboLink);
    return g;
}

void LinkReportFrame::fillLinks() {
    CboLink->clear();
    for (db::Recordset rs = Globals::cnMaster.query(
             QStringLiteral("SELECT LinkName FROM AgQDef WHERE NewId = ?"), {Globals::intNewId});
         !rs.eof(); rs.next())
        CboLink->addItem(rs.value(0).toString());
    // A combo box selects the first item added to an empty list, so the choice is taken back here
    // and the user has to name a step.
    CboLink->setCurrentIndex(-1);
}

// The text may be typed, so it is looked up by name and not by list index. Empty text, an unknown
// name and a database error each give a message and false.
bool LinkReportFrame::validateLink() {
    using namespace Globals;
    const QString kValidation = QStringLiteral("Validation Message");
    const QString text = CboLink->currentText();
    if (text.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Select Link Name."), ui::mb::Information, kValidation);
        return false;
    }
    try {
        const qint32 id = findLinkStep(cnMaster, intNewId, text);
        if (id == 0) {
            ui::MsgBox(QStringLiteral("Link Name not found."), ui::mb::Information, kValidation);
            return false;
        }
        db::Recordset rs =
            cnMaster.query(QStringLiteral("SELECT DocId1, DocType1 FROM AgQDef WHERE AgQDefId = ?"), {id});
        const int docId1 = rs.eof() ? 0 : int(db::readId(rs, 0));
        m_family = rs.eof() || rs.value(1).isNull() ? QString() : rs.value(1).toString();
        ui::setTag(CboLink, QString::number(id));
        ui::setTag(lblBaseMdl, QString::number(docId1));
        lblBaseMdl->setText(mdlLinkQry::GetDocName(docId1, m_family));
    } catch (const std::exception& e) {
        showDbError(e);
        return false;
    }
    return true;
}

void LinkReportFrame::runLinkReport(const QString& file, qint64 runId, const QString& heading) {
    using namespace Globals;
    // A refused destination ends the run before anything else is set on Cr.
    if (!SetCrDest()) return;
    Cr.setWindowState(2);
    Cr.setSelectionFormula(linkSelectionFormula(runId));
    setReportFile(file);
    setCrPassword();
    SetCompFormulas(PhoneForm::C);
    Cr.setFormulas(7, heading);
    Cr.setDataFiles(0, strWorkDbPath);
    Cr.setDataFiles(1, strWorkDbPath);
    Cr.setDataFiles(2, strMasterDbPath);
    Cr.setDataFiles(3, strMasterDbPath);
    startReport();
}

// Reached from the destructor, so a database error is shown here and must not escape. The run id
// is zeroed only after the delete is committed, so a clear that failed on closing is tried again
// on destruction.
void LinkReportFrame::clearRun() {
    if (m_run.lastRunId() == 0 || !Globals::cnWork.isOpen()) return;
    try {
        m_run.clear(Globals::cnWork);
    } catch (const std::exception& e) {
        showDbError(e);
    }
}

void LinkReportFrame::frameControlsAfter(QWidget* last) {
    // Controls the layout did not create are null and are skipped; the chain then links the next
    // existing one to the last one placed.
    for (QWidget* w : std::initializer_list<QWidget*>{DTPFrDt, DTPToDt, optScreen, optPrinter, optFile,
                                                      txtFileName, cmdBrowse, cmdOk, CmdClose})
        if (w) {
            setTabOrder(last, w);
            last = w;
        }
}

void LinkReportFrame::showEvent(QShowEvent* event) {
    RptFrame::showEvent(event);
    // Only the first show moves the focus to the link step; showing the window again leaves it
    // where it was.
    if (m_started) return;
    m_started = true;
    CboLink->setFocus();
}

void LinkReportFrame::closeEvent(QCloseEvent* event) {
    clearRun();
    RptFrame::closeEvent(event);
}
