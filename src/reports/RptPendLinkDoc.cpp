/*
 * Builds the window that reports one base document of a link step, with the figure passed to the
 * constructor choosing pending or executed. validateDocNo looks the typed number up, keeps the
 * document in m_doc and writes its id into the tag of TxtDocNo. RunReport then passes
 * ChkBeforeRun, which reads only that tag, fills the link work tables from the tag and m_doc, and
 * prints the run by its id. A tag of 0 means no document, whatever m_doc still holds.
 */
#include "reports/RptPendLinkDoc.h"

#include "core/Globals.h"
#include "core/ListFill.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

RptFrame::Layout docLayout(LinkFigure figure) {
    RptFrame::Layout l;
    l.caption = figure == LinkFigure::Pending ? QStringLiteral("Pending Report of Single Document")
                                              : QStringLiteral("Non Pending Report of Single Document");
    l.dates = false;
    l.left = 1500;
    l.top = 500;
    l.width = 6900;
    l.height = 3000;
    return l;
}

} // namespace

RptPendLinkDoc::RptPendLinkDoc(QWidget* parent) : RptPendLinkDoc(LinkFigure::Pending, parent) {}

RptPendLinkDoc::RptPendLinkDoc(LinkFigure figure, QWidget* parent)
    : LinkReportFrame(figure, docLayout(figure), parent) {
    setObjectName(figure == LinkFigure::Pending ? QStringLiteral("RptPendLinkDoc")
                                                : QStringLiteral("RptNonPendLinkDoc"));

    QGridLayout* g = buildLinkHead(2);
    lblDocNo = new QLabel(QStringLiteral("Document Number"), this);
    lblDocNo->setObjectName(QStringLiteral("lblDocNo"));
    TxtDocNo = new QLineEdit(this);
    TxtDocNo->setObjectName(QStringLiteral("TxtDocNo"));
    lblDocNo->setBuddy(TxtDocNo);
    ui::setTag(TxtDocNo, QStringLiteral("0"));
    g->addWidget(lblDocNo, 2, 0);
    g->addWidget(TxtDocNo, 2, 1);
    body()->addLayout(g);
    PrgBar1 = new QProgressBar(this);
    PrgBar1->setObjectName(QStringLiteral("PrgBar1"));
    PrgBar1->setValue(0);
    PrgBar1->hide();

    ui::Validation::of(this)->add(TxtDocNo, [this] { return validateDocNo(); });
    ui::selectAllOnFocus(TxtDocNo);
    // The preview answers true for an apostrophe only while the number box, the link list or a
    // child widget of that list is active; other keys and widgets get false.
    ui::EnterTab::install(this)->setKeyPreview([this](QWidget* active, QKeyEvent* e) {
        return e->text() == QLatin1String("'") &&
               (active == TxtDocNo || active == CboLink || CboLink->isAncestorOf(active));
    });
    frameControlsAfter(TxtDocNo);
    PopCombos();
}

void RptPendLinkDoc::PopCombos() {
    ListFill::fill(
        CboLink, [this] { fillLinks(); }, [this](const std::exception& e) { showDbError(e); });
}

bool RptPendLinkDoc::validateDocNo() {
    const QString typed = TxtDocNo->text();
    if (typed.trimmed().isEmpty()) {
        // An empty box may always be left back to the link step; Ok asks for the number.
        const QWidget* to = ui::Validation::of(this)->heading();
        const bool back = to && (to == CboLink || CboLink->isAncestorOf(to));
        // The pending window accepts an empty box wherever the focus goes. The executed window
        // accepts it only on the way to the link list; otherwise the empty text goes on to the
        // lookup below.
        if (m_figure == LinkFigure::Pending || back) {
            ui::setTag(TxtDocNo, QStringLiteral("0"));
            return true;
        }
    }
    // When the lookup throws, neither m_doc nor the tag changes, so they still match.
    try {
        m_doc = findBaseDoc(Globals::cnYear, Globals::intNewId, Globals::intOldId, m_family,
                            ui::tag(lblBaseMdl).toInt(), typed);
    } catch (const std::exception& e) {
        showDbError(e);
        return false;
    }
    // The id is stored even when it is 0, so a number that is not found wipes the id of an earlier
    // document and ChkBeforeRun stops the run.
    ui::setTag(TxtDocNo, QString::number(m_doc.id));
    if (m_doc.id != 0) return true;
    ui::MsgBox(QStringLiteral("Document not found with this number."), ui::mb::Information, kValidation);
    return false;
}

bool RptPendLinkDoc::ChkBeforeRun() {
    if (ui::tag(TxtDocNo).toLongLong() != 0) return true;
    ui::MsgBox(QStringLiteral("Enter document number."), ui::mb::Information, kValidation);
    TxtDocNo->setFocus();
    return false;
}

void RptPendLinkDoc::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    DocSelection sel;
    sel.agQDefId = qint32(ui::tag(CboLink).toLongLong());
    sel.family = m_family;
    sel.trnId = ui::tag(TxtDocNo).toLongLong();
    // The pending figure selects by the document's customer, the executed one by its party; both
    // come from the m_doc that validateDocNo stored.
    sel.party = m_figure == LinkFigure::Pending ? m_doc.customer : m_doc.party;
    sel.jobWork = m_doc.idMark1;
    FillResult filled;
    try {
        filled = m_run.fillDocument(cnWork, cnYear, sel, m_figure);
    } catch (const std::exception& e) {
        showDbError(e);
        return;
    }
    runLinkReport(QStringLiteral("RptPend_NonPendDoc.rpt"), filled.runId,
                  linkDocHeading(m_figure, lblBaseMdl->text()));
}

RptNonPendLinkDoc::RptNonPendLinkDoc(QWidget* parent) : RptPendLinkDoc(LinkFigure::Executed, parent) {}
