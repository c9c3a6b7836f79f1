#include "requisitions/frmBR.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01.h"
#include "docservices/SearchDialogs.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "requisitions/RequisitionChain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
using namespace requisitions::br;

namespace {

const QString kCaption = QStringLiteral("Buying Requisition");
const QString kLinkedCaption = QStringLiteral("Buying Requisition  (Linked)");

// The company's rounding of the net; a missing or wrong setting is reported
// once for the window, not at every recomputation.
DocChargeEntry::Rounder windowRounder() {
    RoundSetting setting;
    try {
        setting = ReadRoundSetting(Globals::cnSysDb, Globals::intNewId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    auto rounder = std::make_shared<OnceRounder>(
        std::move(setting), [](const QString& problem) { ui::MsgBox(problem, ui::mb::OKOnly); });
    return [rounder](const Currency& net) { return (*rounder)(net); };
}

} // namespace

frmBR::frmBR(QWidget* parent) : frmPOKMV(parent, windowRounder(), CalcReqTotals) {
    setObjectName(QStringLiteral("frmBR"));
    m_req = std::make_unique<RequisitionDocEntry>(Globals::cnYear, Globals::cnMaster, &OrderWindow::context,
                                                  *m_doc);
    lblOrder->setText(QStringLiteral("Requi No"));
    cmdCancel->setText(QStringLiteral("&Cancel"));
    // The order's own controls have no place on a requisition.
    for (const char* name :
         {"CboType", "lblCapType", "DTPEffective", "lblCapEffective", "ChOpen", "cmdCanPO"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name))) {
            w->hide();
            w->setEnabled(false);
        }
    ui::Validation::of(this)->add(TxtDocNo, [this] { return numberTyped(); });
    disconnect(CmdLink, &QPushButton::clicked, this, nullptr);
    connect(CmdLink, &QPushButton::clicked, this, &frmBR::loadFromLink);
    disconnect(cmdNew, &QPushButton::clicked, this, nullptr);
    connect(cmdNew, &QPushButton::clicked, this, [this] {
        proposeNumber();
        numberTyped();
    });
    try {
        orderEntry().strict = mdlLinkQry::IsDocValidStrict(Globals::intNewId, kOrderFamily, kRequisition);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    clearDocument();
}

frmBR::~frmBR() = default;

void frmBR::setCaption() {
    setWindowTitle(head().sttsId.trimmed() == kFromLinks ? kLinkedCaption : kCaption);
}

void frmBR::clearDocument() {
    frmPOKMV::clearDocument();
    // The requisition's extra fields and the prefix of its latest document.
    try {
        orderEntry().setExtraDefinitions(ReqExtraDefinitions(Globals::cnMaster, Globals::intNewId));
        TxtDocPrefix->setText(LatestReqPrefix(Globals::cnYear, context()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    renderExtras();
    setCaption();
}

bool frmBR::numberTyped() {
    if (TxtDocNo->text().trimmed().isEmpty()) {
        TxtDocPrefix->clear();
        clearDocument();
        return true;
    }
    const QString prefix = TxtDocPrefix->text();
    const qint64 no = TxtDocNo->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = FindRequisition(Globals::cnYear, context(), prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (id > 0 && ShowDocument(id)) {
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
        cmdSearch->setEnabled(true);
        return true;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    LibFun01::EnableCtrls(this);
    clearDocument();
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(QString::number(no));
    setMode(docservices::DocMode::New);
    head().docDate = DTPOrder->date();
    DTPOrder->setFocus();
    return true;
}

bool frmBR::ShowDocument(qint32 spOrdId) {
    std::optional<OrderDoc> doc;
    try {
        doc = LoadRequisition(Globals::cnYear, Globals::cnMaster, context(), spOrdId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!doc) return false;
    hideEditors();
    const OrderHeader& h = doc->header;
    orderEntry().showDocument(*doc);
    lngTrnId = h.spOrdId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPOrder->setDate(h.docDate);
    TxtJW->setText(h.jobWork);
    TxtColor->setText(h.color);
    TxtParty->setText(h.actCode);
    setParty(h.actId);
    CboParty->setCurrentIndex(-1);
    QAUtil01::SelCombo(CboParty, h.actId, QString());
    if (CboParty->currentIndex() < 0) CboParty->setEditText(h.actName);
    showHeader(h);
    txtRemarks->setPlainText(h.remarks);
    m_lngLnkTrn1Id = h.lnkTrn1Id;
    renderAll();
    lngTemp = lngTrnId;
    setMode(docservices::DocMode::Idle);
    cmdPrint->setEnabled(true);
    for (ui::FlexGrid* g : {fg, fgTerm}) {
        g->setEnabled(true);
        g->setReadOnlyView(true);
    }
    setCaption();
    return true;
}

qint32 frmBR::searchDocument() {
    Globals::intDocId = kRequisition;
    return docservices::SearchDocument(DocSearch::Kind::Order, kRequisition, this);
}

bool frmBR::printDocument(bool) {
    if (lngTrnId <= 0) return false;
    Globals::intDocId = kRequisition;
    Globals::lngPrnTrnId = lngTrnId;
    Globals::strAmtWords = mdlTextPrint::GetAmtInWords(netInWords(), mdlTextPrint::ModeIndian);
    return ModalWindow::show(QStringLiteral("RptSO"), [](QWidget* w) { w->setProperty("intCanceled", 0); }) !=
           nullptr;
}

// A discount or tax value typed over a zero base is refused here, before the
// line takes it: no rate can be worked back from it.
ui::GridCommitResult frmBR::commitCell(ui::FlexGrid& grid, ui::GridCommit& c) {
    const LineColumns& k = orderEntry().columns();
    const int r = c.row - 1;
    if (&grid == fg && (c.col == k.discVal || c.col == k.staxVal) && r >= 0 && r < orderEntry().rows.size()) {
        OrderLine probe = orderEntry().rows[r];
        const int col = c.col == k.discVal ? int(ColDiscVal) : int(ColSTaxVal);
        if (refused(ValidCol(probe, col, Num(c.text), head().sttsId == kFromLinks)))
            return ui::GridCommitResult::Refuse;
    }
    return frmPOKMV::commitCell(grid, c);
}

void frmBR::loadFromLink() {
    if (partyId() <= 0) {
        showInfo(QStringLiteral("Select name of customer."), QStringLiteral("Validation Message"));
        TxtParty->setFocus();
        return;
    }
    head().docDate = DTPOrder->date();
    const qint32 step = docservices::LoadFromLink(this, kOrderFamily.toInt(), kRequisition, partyId(),
                                                  DTPOrder->date(), this);
    if (step > 0) m_lngAgQDefId = step;
    if (head().linkRows) {
        head().sttsId = kFromLinks;
        head().linked = true;
        setCaption();
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty})
            w->setEnabled(false);
    }
    TxtJW->setFocus();
}
