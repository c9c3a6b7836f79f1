// Vendor, link, checks before save and the save hand-off of the order window
// with taxes per line.

#include "orders/frmPO.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/QAUtil01.h"
#include "docservices/frmActMst.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;

namespace {

const QStringList kVendorTypes{QStringLiteral("ASST"), QStringLiteral("LIAB"), QStringLiteral("EMPY"),
                               QStringLiteral("PRTY"), QStringLiteral("CASH")};

struct Account {
    qint32 actId = 0;
    QString name;
    QString code;
    QString groupType;
};

std::optional<Account> findAccount(const QString& column, const QString& value) {
    try {
        db::Recordset rs = Globals::cnMaster.query(
            QStringLiteral("SELECT a.ActId, a.ActName, a.ActUsrCode1, g.ActGrpType FROM ActMst a "
                           "LEFT JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                           "WHERE a.NewId = ? AND upper(trim(a.%1)) = upper(trim(?)) ORDER BY a.ActId LIMIT 1")
                .arg(column),
            {Globals::intNewId, value});
        if (rs.eof()) return std::nullopt;
        return Account{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString(),
                       rs.value(3).toString().trimmed().toUpper()};
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return std::nullopt;
    }
}

} // namespace

// ------------------------------------------------------------- vendor

qint32 frmPO::partyId() const { return qint32(LibFun01::Val(ui::tag(TxtParty))); }

void frmPO::setParty(qint32 actId) {
    ui::setTag(TxtParty, actId > 0 ? QString::number(actId) : QString());
    m_entry->actId = actId;
}

bool frmPO::TxtPartyValidate() {
    if (m_entry->sttsId == kFromLinks || TxtParty->text().trimmed().isEmpty()) return true;
    const std::optional<Account> a = findAccount(QStringLiteral("ActUsrCode1"), TxtParty->text());
    if (!a) {
        ui::MsgBox(QStringLiteral("There is no vendor with this code."), ui::mb::OKOnly);
        return false;
    }
    if (!kVendorTypes.contains(a->groupType)) {
        ui::MsgBox(QStringLiteral("There is no vendor with this code."), ui::mb::OKOnly);
        setParty(0);
        CboParty->setCurrentIndex(-1);
        CboParty->setEditText(QString());
        return false;
    }
    setParty(a->actId);
    QAUtil01::SelCombo(CboParty, a->actId, a->name);
    return true;
}

bool frmPO::CboPartyValidate() {
    if (m_entry->sttsId == kFromLinks) return true;
    const QString name = CboParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        setParty(0);
        m_bNewParty = false;
        return true;
    }
    const std::optional<Account> a = findAccount(QStringLiteral("ActName"), name);
    if (a && kVendorTypes.contains(a->groupType)) {
        if (m_bNewParty && CboParty->findText(name.trimmed().toUpper(), Qt::MatchFixedString) < 0)
            CboParty->addItem(name.trimmed().toUpper());
        m_bNewParty = false;
        TxtParty->setText(a->code);
        setParty(a->actId);
        return true;
    }
    const int answer = ui::MsgBox(QStringLiteral("There is no vendor with this name.\n Do you want to add new one?"),
                                  ui::mb::YesNo | ui::mb::Question);
    if (answer == ui::mb::Yes) {
        m_bNewParty = true;
        AddPartyFromDoc(name);
    } else {
        if (a) {
            TxtParty->clear();
            setParty(0);
        }
        m_bNewParty = false;
    }
    return false;
}

void frmPO::AddPartyFromDoc(const QString& name) { docservices::QuickCreateParty(name.trimmed()); }

// ------------------------------------------------------------- link

void frmPO::CmdLink_Click() {
    if (partyId() <= 0) {
        showInfo(QStringLiteral("Select name of customer."), QStringLiteral("Validation Message"));
        TxtParty->setFocus();
        return;
    }
    m_entry->docDate = DTPOrder->date();
    const qint32 step =
        docservices::LoadFromLink(this, kOrderFamily.toInt(), kPurchaseOrder, partyId(), DTPOrder->date(), this);
    if (step > 0) m_lngAgQDefId = step;
    if (m_entry->linkRows) {
        ChOpen->setChecked(false);
        ChOpen->setEnabled(false);
        m_entry->openQty = false;
        setWindowTitle(QStringLiteral("Purchase Order  (Linked)"));
        m_entry->sttsId = kFromLinks;
        m_entry->linked = true;
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty}) w->setEnabled(false);
    }
    TxtJW->setFocus();
}

void frmPO::ShowGrid(const docservices::ArrSelPrd& lines) {
    QList<PickedLine> picked;
    for (const docservices::SelPrd& s : lines.rows())
        picked.append({s.prdId, s.qty, s.rate, s.lnkNew2Id, s.lnkNew1Id, s.selected, s.poSrNo});
    hideEditors();
    m_entry->docDate = DTPOrder->date();
    m_entry->showGrid(picked);
    renderGrid();
    renderFooter();
}

// ------------------------------------------------------------- save

void frmPO::focusCheck(const CheckResult& r) {
    switch (r.focus) {
    case FocusTarget::DocNo: TxtDocNo->setFocus(); break;
    case FocusTarget::Party: TxtParty->setFocus(); break;
    case FocusTarget::JobWork: TxtJW->setFocus(); break;
    case FocusTarget::Color: TxtColor->setFocus(); break;
    case FocusTarget::Remarks: txtRemarks->setFocus(); break;
    case FocusTarget::Grid:
        if (r.row >= 0) fg->moveTo(r.row + 1, qMax(fg->Col(), 1));
        fg->setFocus();
        break;
    case FocusTarget::Extra:
        if (r.row >= 0) fgExtra->moveTo(r.row + 1, 2);
        fgExtra->setFocus();
        break;
    case FocusTarget::None: break;
    }
}

bool frmPO::ChkBeforeSave() {
    const QDate fitted = LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPOrder->date());
    if (fitted.isValid() && fitted != DTPOrder->date()) DTPOrder->setDate(fitted);
    m_entry->docDate = DTPOrder->date();
    m_entry->actId = partyId();
    const CheckResult r =
        m_entry->checkBeforeSave({TxtDocNo->text(), TxtJW->text(), TxtColor->text(), txtRemarks->toPlainText()});
    if (r.ok) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    focusCheck(r);
    return false;
}

bool frmPO::SaveDocument() {
    m_bSaved = false;
    hideEditors();
    if (!m_bAddNew && lngTrnId <= 0) return false;
    if (!ChkBeforeSave()) return false;

    SaveRequest req;
    OrderHeader& h = req.doc.header;
    h.spOrdId = lngTrnId;
    h.docPref = TxtDocPrefix->text();
    h.docNo = TxtDocNo->text().trimmed().toLongLong();
    h.docDate = DTPOrder->date();
    h.effDate = DTPEffective->date();
    h.actId = partyId();
    h.jobWork = TxtJW->text();
    h.color = TxtColor->text();
    h.ordType = CboType->currentIndex() >= 0 ? CboType->currentText() : QString();
    h.openQty = ChOpen->isChecked();
    h.remarks = txtRemarks->toPlainText();
    req.doc = m_entry->document(h);
    req.perLineTax = true;
    req.isNew = m_bAddNew;
    req.agQDefId = m_lngAgQDefId;

    const SaveResult r = SaveOrder(Globals::cnYear, Globals::cnMaster, context(), req);
    if (!r.ok) {
        ui::MsgBox(r.message, r.icon, r.title);
        return false;
    }
    if (r.renumbered) {
        TxtDocNo->setText(QString::number(r.docNo));
        ui::MsgBox(r.message, r.icon, r.title);
    }
    lngTrnId = r.spOrdId;
    lngTemp = lngTrnId;
    Globals::lngPrnTrnId = lngTrnId;
    Globals::strAmtWords = mdlTextPrint::GetAmtInWords(m_entry->totals.net, mdlTextPrint::ModeIndian);
    m_bSaved = true;
    return true;
}

void frmPO::cmdSave_Click() {
    if (!SaveDocument()) return;
    toIdle();
    TxtDocPrefix->setFocus();
}

void frmPO::cmdSavePrint_Click() {
    if (!SaveDocument()) return;
    openPrintWindow(kPurchaseOrder);
    toIdle();
    TxtDocPrefix->setFocus();
}
