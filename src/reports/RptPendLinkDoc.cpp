#include "reports/RptPendLinkDoc.h"

#include "core/Globals.h"
#include "docservices/mdlLinkQry.h"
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

void showDbError(const std::exception& e, const QString& title) {
    const auto* dbe = dynamic_cast<const db::DbError*>(&e);
    ui::MsgBox(dbe ? QStringLiteral("%1 %2").arg(dbe->number()).arg(dbe->description())
                   : QString::fromLocal8Bit(e.what()),
               ui::mb::Critical, title);
}

} // namespace

RptPendLinkDoc::RptPendLinkDoc(QWidget* parent) : RptPendLinkDoc(LinkFigure::Pending, parent) {}

RptPendLinkDoc::RptPendLinkDoc(LinkFigure figure, QWidget* parent)
    : RptFrame(docLayout(figure), parent), m_figure(figure) {
    const bool pending = figure == LinkFigure::Pending;
    setObjectName(pending ? QStringLiteral("RptPendLinkDoc") : QStringLiteral("RptNonPendLinkDoc"));
    fraOutPut->setObjectName(QStringLiteral("Frame2"));

    auto* g = new QGridLayout;
    lblLink = new QLabel(QStringLiteral("Link Name"), this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    CboLink = new QComboBox(this);
    CboLink->setObjectName(QStringLiteral("CboLink"));
    CboLink->setEditable(true);
    CboLink->setInsertPolicy(QComboBox::NoInsert);
    lblLink->setBuddy(CboLink);
    lblPend = new QLabel(pending ? QStringLiteral("Pending") : QStringLiteral("Executed"), this);
    lblPend->setObjectName(QStringLiteral("lblPend"));
    lblBaseMdl = new QLabel(this);
    lblBaseMdl->setObjectName(QStringLiteral("lblBaseMdl"));
    for (QLabel* l : {lblPend, lblBaseMdl})
        l->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    lblDocNo = new QLabel(QStringLiteral("Document Number"), this);
    lblDocNo->setObjectName(QStringLiteral("lblDocNo"));
    TxtDocNo = new QLineEdit(this);
    TxtDocNo->setObjectName(QStringLiteral("TxtDocNo"));
    lblDocNo->setBuddy(TxtDocNo);
    ui::setTag(TxtDocNo, QStringLiteral("0"));
    g->addWidget(lblLink, 0, 0);
    g->addWidget(CboLink, 0, 1, 1, 2);
    g->addWidget(lblPend, 1, 0);
    g->addWidget(lblBaseMdl, 1, 1, 1, 2);
    g->addWidget(lblDocNo, 2, 0);
    g->addWidget(TxtDocNo, 2, 1);
    body()->addLayout(g);
    PrgBar1 = new QProgressBar(this);
    PrgBar1->setObjectName(QStringLiteral("PrgBar1"));
    PrgBar1->setValue(0);
    PrgBar1->hide();

    ui::Validation* v = ui::Validation::of(this);
    v->add(CboLink, [this] { return validateLink(); });
    v->add(TxtDocNo, [this] { return validateDocNo(); });
    ui::dropListOnFocus(CboLink);
    ui::selectAllOnFocus(TxtDocNo);
    ui::EnterTab::install(this)->setKeyPreview([this](QWidget* active, QKeyEvent* e) {
        return e->text() == QLatin1String("'") &&
               (active == TxtDocNo || active == CboLink || CboLink->isAncestorOf(active));
    });
    PopCombos();
}

RptPendLinkDoc::~RptPendLinkDoc() {
    clearRun();
}

void RptPendLinkDoc::PopCombos() {
    try {
        CboLink->clear();
        for (db::Recordset rs = Globals::cnMaster.query(
                 QStringLiteral("SELECT LinkName FROM AgQDef WHERE NewId = ?"), {Globals::intNewId});
             !rs.eof(); rs.next())
            CboLink->addItem(rs.value(0).toString());
        CboLink->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        showDbError(e, windowTitle());
    }
}

bool RptPendLinkDoc::validateLink() {
    const QString text = CboLink->currentText();
    if (text.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Select Link Name."), ui::mb::Information, kValidation);
        return false;
    }
    try {
        const qint32 id = findLinkStep(Globals::cnMaster, Globals::intNewId, text);
        if (id == 0) {
            ui::MsgBox(QStringLiteral("Link Name not found."), ui::mb::Information, kValidation);
            return false;
        }
        db::Recordset rs = Globals::cnMaster.query(
            QStringLiteral("SELECT DocId1, DocType1 FROM AgQDef WHERE AgQDefId = ?"), {id});
        const int docId1 = rs.eof() || rs.value(0).isNull() ? 0 : rs.value(0).toInt();
        m_family = rs.eof() || rs.value(1).isNull() ? QString() : rs.value(1).toString();
        ui::setTag(CboLink, QString::number(id));
        ui::setTag(lblBaseMdl, QString::number(docId1));
        lblBaseMdl->setText(mdlLinkQry::GetDocName(docId1, m_family));
    } catch (const std::exception& e) {
        showDbError(e, windowTitle());
        return false;
    }
    return true;
}

bool RptPendLinkDoc::validateDocNo() {
    const QString typed = TxtDocNo->text();
    if (m_figure == LinkFigure::Pending && typed.trimmed().isEmpty()) {
        ui::setTag(TxtDocNo, QStringLiteral("0"));
        return true;
    }
    try {
        m_doc = findBaseDoc(Globals::cnYear, Globals::intNewId, Globals::intOldId, m_family,
                            ui::tag(lblBaseMdl).toInt(), typed);
    } catch (const std::exception& e) {
        showDbError(e, windowTitle());
        return false;
    }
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
    sel.party = m_figure == LinkFigure::Pending ? m_doc.customer : m_doc.party;
    sel.jobWork = m_doc.idMark1;
    FillResult filled;
    try {
        filled = m_run.fillDocument(cnWork, cnYear, sel, m_figure);
    } catch (const std::exception& e) {
        showDbError(e, windowTitle());
        return;
    }
    if (!SetCrDest()) return;
    Cr.setWindowState(2);
    Cr.setSelectionFormula(linkSelectionFormula(filled.runId));
    setReportFile(QStringLiteral("RptPend_NonPendDoc.rpt"));
    setCrPassword();
    SetCompFormulas(PhoneForm::C);
    Cr.setFormulas(7, linkDocHeading(m_figure, lblBaseMdl->text()));
    Cr.setDataFiles(0, strWorkDbPath);
    Cr.setDataFiles(1, strWorkDbPath);
    Cr.setDataFiles(2, strMasterDbPath);
    Cr.setDataFiles(3, strMasterDbPath);
    startReport();
}

void RptPendLinkDoc::clearRun() {
    if (m_run.lastRunId() == 0 || !Globals::cnWork.isOpen()) return;
    try {
        m_run.clear(Globals::cnWork);
    } catch (const std::exception& e) {
        showDbError(e, windowTitle());
    }
}

void RptPendLinkDoc::closeEvent(QCloseEvent* event) {
    clearRun();
    RptFrame::closeEvent(event);
}

RptNonPendLinkDoc::RptNonPendLinkDoc(QWidget* parent) : RptPendLinkDoc(LinkFigure::Executed, parent) {}
