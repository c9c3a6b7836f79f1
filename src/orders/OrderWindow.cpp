#include "orders/OrderWindow.h"

#include "company/VLChkRgt.h"
#include "core/ModalWindow.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/MDIPur.h"
#include "core/QAUtil01.h"
#include "core/WindowRegistry.h"
#include "docservices/SearchDialogs.h"
#include "docservices/frmActMst.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
namespace Tw = ui::Twips;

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

// Typing in a dropped list goes to its edit field, as in a drop-down combo
// box, and the first entry that begins with the text is highlighted; Enter
// then takes the highlighted entry, or the text as typed when none matches.
class ListTyping : public QObject {
public:
    explicit ListTyping(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_combo->lineEdit()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool typing = key->key() == Qt::Key_Backspace ||
                            (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                             !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (!typing) return false;
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_combo->lineEdit(), &copy);
        const QString text = m_combo->lineEdit()->text().trimmed();
        QAbstractItemView* view = m_combo->view();
        int match = -1;
        if (!text.isEmpty())
            for (int i = 0; i < m_combo->count() && match < 0; ++i)
                if (m_combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) match = i;
        view->setCurrentIndex(match >= 0 ? m_combo->model()->index(match, 0) : QModelIndex());
        if (match < 0) view->clearSelection();
        return true;
    }

private:
    QComboBox* m_combo;
};

} // namespace

OrderWindow::OrderWindow(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_lookups = std::make_unique<DbOrderLookups>(Globals::cnMaster, Globals::intNewId);
}

OrderWindow::~OrderWindow() = default;

bool OrderWindow::ownKey(QObject*, QKeyEvent*) { return false; }

// ------------------------------------------------------------- layout

QLabel* OrderWindow::label(const char* name, const QString& text, int left, int top, int width, int height) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    Tw::place(l, left, top, width ? width : 1200, height);
    return l;
}

QLineEdit* OrderWindow::edit(const char* name, int left, int top, int width, int height) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    Tw::place(e, left, top, width, height);
    return e;
}

QPushButton* OrderWindow::button(const char* name, const QString& text, int left, int top, int width, int height) {
    return Tw::button(this, name, text, left, top, width, height);
}

void OrderWindow::wireShared() {
    ui::applyKeyboardConvention(this);
    // A grid editor starts with the key typed on its cell: no select-all over it.
    for (QLineEdit* e : {txtGrid, txtValue, TxtExtra})
        delete e->findChild<QObject*>(QStringLiteral("ui_selectAll"), Qt::FindDirectChildrenOnly);
    ui::EnterTab* enter = ui::EnterTab::of(this);
    enter->setCancelButton(cmdClose);
    ui::setCausesValidation(cmdCancel, false);
    ui::setCausesValidation(cmdClose, false);

    TxtDocPrefix->setMaxLength(20);
    TxtDocNo->setMaxLength(20);
    ui::KeyFilter::install(TxtDocPrefix, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(TxtDocNo, ui::KeyFilter::DigitsOnly);
    ui::KeyFilter::install(TxtParty, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(CboParty, ui::KeyFilter::NoApostrophe);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtDocPrefix, TxtParty, CboParty}) w->installEventFilter(this);

    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtDocPrefix, [this] {
        proposeNumber();
        return true;
    });
    v->add(TxtDocNo, [this] { return numberTyped(); });
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CboParty, [this] { return CboPartyValidate(); });
    connect(DTPOrder, &QDateEdit::dateChanged, this, [this](const QDate& d) { head().docDate = d; });

    connect(cmdNew, &QPushButton::clicked, this, &OrderWindow::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &OrderWindow::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &OrderWindow::cmdDelete_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &OrderWindow::cmdSearch_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &OrderWindow::cmdPrint_Click);
    connect(cmdSave, &QPushButton::clicked, this, &OrderWindow::cmdSave_Click);
    connect(cmdSavePrint, &QPushButton::clicked, this, &OrderWindow::cmdSavePrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &OrderWindow::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &OrderWindow::cmdClose_Click);
    connect(cmdUp, &QPushButton::clicked, this, &OrderWindow::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &OrderWindow::cmdDown_Click);
    connect(CmdLink, &QPushButton::clicked, this, &OrderWindow::CmdLink_Click);
}

void OrderWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_firstShow) return;
    m_firstShow = false;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sw->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        sw->adjustSize();
        Tw::move(sw, 30, 0);
    }
    if (Frm_lngTrnId > 0) {
        if (ShowDocument(Frm_lngTrnId)) {
            closeBrowse();
            cmdEdit->setEnabled(true);
            cmdDelete->setEnabled(true);
            cmdPrint->setEnabled(true);
        }
        Frm_lngTrnId = 0;
    }
    TxtDocPrefix->setFocus();
}

bool OrderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == TxtDocPrefix && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
        if (key->key() == Qt::Key_PageUp)
            cmdUp->click();
        else
            cmdDown->click();
        return true;
    }
    // A vendor taken over from a link takes no keys.
    if ((watched == TxtParty || watched == CboParty) && head().sttsId == kFromLinks) return true;
    if (ownKey(watched, key)) return true;
    return QWidget::eventFilter(watched, event);
}

OrderContext OrderWindow::context() const {
    return {Globals::intNewId, Globals::intOldId, Globals::intUserId, Globals::intLocId};
}

void OrderWindow::showInfo(const QString& text, const QString& title) { ui::MsgBox(text, ui::mb::Information, title); }

void OrderWindow::hideEditors() {
    for (ui::FlexGrid* g : {fg, fgTerm, fgExtra}) g->closeEditor();
}

void OrderWindow::lockWindow() {
    hideEditors();
    LibFun01::ClearLockCtrls(this);
}

void OrderWindow::toIdle() {
    lockWindow();
    clearWindow();
    NewDocument();
}

void OrderWindow::proposeNumber() {
    closeBrowse();
    try {
        TxtDocNo->setText(QString::number(ProposeDocNo(Globals::cnYear, context(), TxtDocPrefix->text())));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
}

void OrderWindow::reloadNumber() {
    std::optional<StoredNumber> n;
    try {
        if (lngTrnId > 0) n = ReadNumber(Globals::cnYear, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
    TxtDocPrefix->setText(n ? n->docPref : QString());
    TxtDocNo->setText(n ? QString::number(n->docNo) : QString());
}

bool OrderWindow::numberTyped() {
    if (TxtDocNo->text().trimmed().isEmpty()) {
        TxtDocPrefix->clear();
        clearWindow();
        NewDocument();
        return true;
    }
    const QString prefix = TxtDocPrefix->text();
    const qint64 no = TxtDocNo->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = FindOrder(Globals::cnYear, context(), prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (id > 0) {
        const bool shown = ShowDocument(id);
        if (shown) {
            cmdEdit->setEnabled(true);
            cmdDelete->setEnabled(true);
            cmdSearch->setEnabled(true);
        }
        if (shown || !offersNewOverHiddenOrder()) return true;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    LibFun01::EnableCtrls(this);
    clearWindow();
    NewDocument();
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(QString::number(no));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, TxtDocPrefix, TxtDocNo, cmdNew, cmdEdit, cmdDelete,
                                                      cmdSearch, cmdPrint})
        w->setEnabled(false);
    cmdSavePrint->setEnabled(true);
    m_bAddNew = true;
    head().docDate = DTPOrder->date();
    DTPOrder->setFocus();
    return true;
}

void OrderWindow::cmdNew_Click() {
    proposeNumber();
    numberTyped();
}

bool OrderWindow::ShowDocument(qint32 spOrdId) {
    std::optional<OrderDoc> doc;
    try {
        doc = LoadOrder(Globals::cnYear, Globals::cnMaster, context(), spOrdId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!doc || !acceptsOrder(doc->header)) return false;
    hideEditors();
    const OrderHeader& h = doc->header;
    showEntry(*doc);
    lngTrnId = h.spOrdId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPOrder->setDate(h.docDate);
    DTPEffective->setDate(h.effDate);
    TxtJW->setText(h.jobWork);
    TxtColor->setText(h.color);
    TxtParty->setText(h.actCode);
    setParty(h.actId);
    CboParty->setCurrentIndex(-1);
    QAUtil01::SelCombo(CboParty, h.actId, QString());
    if (CboParty->currentIndex() < 0) CboParty->setEditText(h.actName);
    showHeader(h);
    txtRemarks->setPlainText(h.remarks);
    ChOpen->setChecked(h.openQty);
    m_lngLnkTrn1Id = h.lnkTrn1Id;
    renderAll();
    lngTemp = lngTrnId;
    m_bAddNew = false;
    m_editing = false;
    cmdPrint->setEnabled(true);
    for (ui::FlexGrid* g : {fg, fgTerm}) {
        g->setEnabled(true);
        g->setReadOnlyView(true);
    }
    return true;
}

void OrderWindow::browse(bool up) {
    if (m_bBrowse) {
        if (up) {
            if (m_browsePos + 1 >= m_browse.size()) {
                showInfo(QStringLiteral("Last Order of the series"));
                return;
            }
            ++m_browsePos;
        } else {
            if (m_browsePos <= 0) {
                showInfo(QStringLiteral("First order of the series"));
                return;
            }
            --m_browsePos;
        }
    } else {
        try {
            m_browse = BrowseList(Globals::cnYear, context(), TxtDocPrefix->text());
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(3, e);
            return;
        }
        if (m_browse.isEmpty()) {
            showInfo(QStringLiteral("No records"), QStringLiteral("Search Sales Order"));
            clearWindow();
            NewDocument();
            return;
        }
        m_bBrowse = true;
        m_browsePos = 0;
        const QString typed = TxtDocNo->text().trimmed();
        if (!typed.isEmpty()) {
            for (int i = 0; i < m_browse.size(); ++i) {
                if (m_browse[i].docNo != typed.toLongLong()) continue;
                const int next = i + (up ? 1 : -1);
                if (next >= 0 && next < m_browse.size()) m_browsePos = next;
                break;
            }
        }
    }
    if (ShowDocument(m_browse[m_browsePos].spOrdId)) {
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
    }
}

void OrderWindow::cmdUp_Click() { browse(true); }

void OrderWindow::cmdDown_Click() { browse(false); }

void OrderWindow::cmdSearch_Click() {
    reloadNumber();
    m_bAddNew = false;
    Globals::intDocId = kPurchaseOrder;
    const qint32 chosen = docservices::SearchDocument(DocSearch::Kind::Order, kPurchaseOrder, this);
    if (chosen > 0) lngTrnId = chosen;
    if (lngTrnId > 0 && ShowDocument(lngTrnId)) {
        closeBrowse();
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
    }
}

void OrderWindow::cmdEdit_Click() {
    if (lngTrnId <= 0) return;
    if (head().sttsId.trimmed() == kFromLinks) {
        showInfo(QStringLiteral("This document has  adjusted against some other document. Hence can't Edit.\n"
                                "Instead Delete & Add New document."),
                 QStringLiteral("Validation Message"));
        return;
    }
    OrderUse use;
    try {
        use = ReadUse(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return;
    }
    if (use.forbidEdit) {
        showInfo(QStringLiteral("In Link defination it is defined that it can not be Edited."),
                 QStringLiteral("Validation Message"));
        return;
    }
    if (!VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    closeBrowse();
    LibFun01::EnableCtrls(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, cmdNew, cmdEdit, cmdDelete, cmdSearch, cmdPrint,
                                                      TxtDocPrefix, TxtDocNo, CmdLink})
        w->setEnabled(false);
    hideEditors();
    for (ui::FlexGrid* g : {fg, fgTerm}) g->setReadOnlyView(false);
    m_bAddNew = false;
    m_editing = true;
    if (use.used || use.scheduled)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty, ChOpen}) w->setEnabled(false);
    reloadNumber();
    head().docDate = DTPOrder->date();
    if (DTPOrder->isEnabled())
        DTPOrder->setFocus();
    else
        DTPEffective->setFocus();
}

void OrderWindow::cmdDelete_Click() {
    if (lngTrnId <= 0) return;
    if (!VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    reloadNumber();
    OrderUse use;
    try {
        use = ReadUse(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return;
    }
    if (use.scheduled) {
        ui::MsgBox(QStringLiteral("Can't Delete. Schedule is defined for this order."), ui::mb::Critical,
                   QStringLiteral("Validation Message"));
        return;
    }
    if (use.forbidDelete) {
        ui::MsgBox(QStringLiteral("In Link defination it is defined that it can not be Deleted."), ui::mb::Critical,
                   QStringLiteral("Validation Message"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::YesNo | ui::mb::Question) !=
        ui::mb::Yes)
        return;
    const StoreResult r = DeleteOrder(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    if (!r.ok) {
        ui::MsgBox(r.message, r.icon, r.title);
        return;
    }
    clearWindow();
    lockWindow();
    NewDocument();
    if (m_bBrowse) {
        try {
            m_browse = BrowseList(Globals::cnYear, context(), TxtDocPrefix->text());
        } catch (const db::DbError&) {
            m_browse.clear();
        }
        if (m_browse.isEmpty())
            closeBrowse();
        else
            m_browsePos = qBound(0, m_browsePos, int(m_browse.size()) - 1);
    }
}

void OrderWindow::openPrintWindow(int docId) {
    // A cancelled order prints as an order marked cancelled.
    Globals::intDocId = docId == kCancelledOrder ? kPurchaseOrder : docId;
    const int canceled = docId == kCancelledOrder ? 1 : 0;
    Globals::lngPrnTrnId = lngTrnId;
    Globals::strAmtWords = mdlTextPrint::GetAmtInWords(netInWords(), mdlTextPrint::ModeIndian);
    ModalWindow::show(QStringLiteral("RptSO"),
                      [canceled](QWidget* w) { w->setProperty("intCanceled", canceled); });
}

void OrderWindow::cmdPrint_Click() {
    if (lngTrnId <= 0) return;
    reloadNumber();
    const std::optional<int> kind = printKind();
    if (!kind) return;
    openPrintWindow(*kind);
}

void OrderWindow::cmdCancel_Click() {
    ui::Validation::clearPending(this);
    lngTrnId = 0;
    clearWindow();
    lockWindow();
    NewDocument();
    closeBrowse();
    m_bAddNew = false;
    TxtDocPrefix->setFocus();
}

void OrderWindow::cmdClose_Click() {
    ui::Validation::clearPending(this);
    if (ui::MsgBox(QStringLiteral("Are you sure to Quit?"), ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sw->close();
    else
        close();
}
qint32 OrderWindow::partyId() const { return qint32(LibFun01::Val(ui::tag(TxtParty))); }

void OrderWindow::setParty(qint32 actId) {
    ui::setTag(TxtParty, actId > 0 ? QString::number(actId) : QString());
    head().actId = actId;
}

bool OrderWindow::TxtPartyValidate() {
    if (head().sttsId == kFromLinks || TxtParty->text().trimmed().isEmpty()) return true;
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

bool OrderWindow::CboPartyValidate() {
    if (head().sttsId == kFromLinks) return true;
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

void OrderWindow::AddPartyFromDoc(const QString& name) { docservices::QuickCreateParty(name.trimmed()); }

void OrderWindow::CmdLink_Click() {
    if (partyId() <= 0) {
        showInfo(QStringLiteral("Select name of customer."), QStringLiteral("Validation Message"));
        TxtParty->setFocus();
        return;
    }
    head().docDate = DTPOrder->date();
    const qint32 step =
        docservices::LoadFromLink(this, kOrderFamily.toInt(), kPurchaseOrder, partyId(), DTPOrder->date(), this);
    if (step > 0) m_lngAgQDefId = step;
    if (head().linkRows) {
        ChOpen->setChecked(false);
        ChOpen->setEnabled(false);
        head().openQty = false;
        setWindowTitle(QStringLiteral("Purchase Order  (Linked)"));
        head().sttsId = kFromLinks;
        head().linked = true;
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty}) w->setEnabled(false);
    }
    TxtJW->setFocus();
}

void OrderWindow::ShowGrid(const docservices::ArrSelPrd& lines) {
    QList<PickedLine> picked;
    for (const docservices::SelPrd& s : lines.rows())
        picked.append({s.prdId, s.qty, s.rate, s.lnkNew2Id, s.lnkNew1Id, s.selected, s.poSrNo});
    hideEditors();
    head().docDate = DTPOrder->date();
    takePicked(picked);
}

void OrderWindow::focusCheck(const CheckResult& r) {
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

bool OrderWindow::ChkBeforeSave() {
    const QDate fitted = LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPOrder->date());
    if (fitted.isValid() && fitted != DTPOrder->date()) DTPOrder->setDate(fitted);
    head().docDate = DTPOrder->date();
    head().actId = partyId();
    const CheckResult r =
        checkEntry({TxtDocNo->text(), TxtJW->text(), TxtColor->text(), txtRemarks->toPlainText()});
    if (r.ok) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    focusCheck(r);
    return false;
}

bool OrderWindow::SaveDocument() {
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
    fillSaveRequest(req);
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
    Globals::strAmtWords = mdlTextPrint::GetAmtInWords(netInWords(), mdlTextPrint::ModeIndian);
    m_bSaved = true;
    return true;
}

void OrderWindow::cmdSave_Click() {
    if (!SaveDocument()) return;
    toIdle();
    TxtDocPrefix->setFocus();
}

void OrderWindow::cmdSavePrint_Click() {
    if (!SaveDocument()) return;
    openPrintWindow(kPurchaseOrder);
    toIdle();
    TxtDocPrefix->setFocus();
}

// ------------------------------------------------------------- terms and extra fields

void OrderWindow::showRefusal(const CellResult& r) {
    if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::mb::Information, r.title);
}

// True, after its box, when the entry refused the cell or row.
bool OrderWindow::refused(const CellResult& r) {
    if (r.accepted) return false;
    showRefusal(r);
    return true;
}

QString OrderWindow::idText(qint32 id) { return id > 0 ? QString::number(id) : QString(); }

void OrderWindow::renderTerms() {
    const int rows = int(termsEntry().terms.size()) + 1;
    if (fgTerm->Rows() != rows) fgTerm->setRows(rows);
    for (int r = 1; r < rows; ++r) {
        const TermRow& t = termsEntry().terms[r - 1];
        fgTerm->setTextMatrix(r, 0, QString::number(r));
        fgTerm->setTextMatrix(r, 1, t.termName);
        fgTerm->setTextMatrix(r, 2, t.value);
        fgTerm->setTextMatrix(r, 3, idText(t.termId));
    }
}

void OrderWindow::renderExtras() {
    const int n = int(termsEntry().extras.size());
    const int rows = qMax(n, 1) + 1;
    if (fgExtra->Rows() != rows) fgExtra->setRows(rows);
    for (int r = 1; r < rows; ++r) {
        const bool has = r - 1 < n;
        const ExtraRow e = has ? termsEntry().extras[r - 1] : ExtraRow{};
        fgExtra->setTextMatrix(r, 0, has ? QString::number(r) : QString());
        fgExtra->setTextMatrix(r, 1, e.name);
        fgExtra->setTextMatrix(r, 2, e.value);
        fgExtra->setTextMatrix(r, 3, idText(e.fldId));
        fgExtra->setTextMatrix(r, 4, e.valid);
    }
}

ui::GridCommitResult OrderWindow::commitTerm(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    const int r = c.row - 1;
    const bool empty = c.text.trimmed().isEmpty();
    if (c.col == 1) {
        const int before = int(termsEntry().terms.size());
        const CellResult res = termsEntry().commitTerm(r, c.text, c.byEnter);
        if (refused(res)) return c.byEnter ? R::Refuse : R::Close;
        renderTerms();
        if (int(termsEntry().terms.size()) < before) termsChanged();
        if (empty) return c.byEnter ? R::AcceptStay : R::Close;
        return c.byEnter ? R::Accept : R::AcceptStay;
    }
    if (c.col == 2 && !c.text.isEmpty()) {
        termsEntry().commitTermValue(r, c.text);
        return R::Accept;
    }
    return R::Close;
}

ui::GridCommitResult OrderWindow::commitExtra(ui::GridCommit& c) {
    const CellResult res = termsEntry().commitExtra(c.row - 1, c.text);
    return refused(res) ? ui::GridCommitResult::Refuse : ui::GridCommitResult::AcceptStay;
}

void OrderWindow::installListTyping(QComboBox* combo) { combo->view()->installEventFilter(new ListTyping(combo)); }

