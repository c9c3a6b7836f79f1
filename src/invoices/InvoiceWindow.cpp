#include "invoices/InvoiceWindow.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01.h"
#include "core/mdlDate.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlTextPrint.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace invoices;
namespace Tw = ui::Twips;

namespace {

const QString kCaption = QStringLiteral("Purchase Invoice");
const QString kValidation = QStringLiteral("Validation Message");
constexpr int kBoxHeight = 285;

} // namespace

InvoiceWindow::InvoiceWindow(QWidget* parent)
    : DocWindow(parent),
      m_lookups(std::make_unique<orders::DbOrderLookups>(Globals::cnMaster, Globals::intNewId)) {
    setWindowTitle(kCaption);
}

InvoiceWindow::~InvoiceWindow() {
    if (Fg) Fg->setHandler(nullptr);
}

void InvoiceWindow::start() {
    buildControls();
    setGridKinds();
    popCombos();
    wireControls();
    readSettings();
    toIdle();
}

void InvoiceWindow::readSettings() {
    try {
        m_settings = excise::ReadWindowSettings(Globals::cnMaster, Globals::cnFormDef, Globals::intNewId,
                                                Globals::intLocId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(10, e);
        m_settings = {};
    }
    if (!m_settings.note.isEmpty()) lblNote->setText(QStringLiteral("Note : ") + m_settings.note);
    settingsRead();
}

InvoiceContext InvoiceWindow::context() const {
    InvoiceContext c;
    c.newId = Globals::intNewId;
    c.oldId = Globals::intOldId;
    c.userId = Globals::intUserId;
    c.locId = Globals::intLocId;
    c.engnDat = Globals::strEngnDat;
    c.sttsId = m_docStts;
    return c;
}

// ------------------------------------------------------------- layout

QLabel* InvoiceWindow::label(const QString& text, int left, int top, int width) {
    return ui::Form::label(this, nullptr, text, left, top, width);
}

QLineEdit* InvoiceWindow::edit(const char* name, int left, int top, int width) {
    return ui::Form::edit(this, name, left, top, width, kBoxHeight);
}

ui::DatePicker* InvoiceWindow::date(const char* name, int left, int top, int width) {
    return ui::Form::date(this, name, QStringLiteral("dd/MM/yyyy"), left, top, width, kBoxHeight);
}

QComboBox* InvoiceWindow::combo(const char* name, int left, int top, int width, bool editable) {
    QComboBox* c = ui::Form::list(this, name, {editable});
    Tw::place(c, left, top, width, kBoxHeight);
    return c;
}

QLabel* InvoiceWindow::value(const char* name, int left, int top, int width) {
    return ui::Form::figure(this, name, left, top, width, kBoxHeight);
}

QComboBox* InvoiceWindow::gridList(const char* name) {
    QComboBox* c = ui::Form::list(this, name, {false});
    c->hide();
    return c;
}

void InvoiceWindow::buildButtons(int left, int top, int width, int height, int step) {
    int x = left;
    auto button = [&](const char* name, const QString& text) {
        QPushButton* b = Tw::button(this, name, text, x, top, width, height);
        x += step;
        return b;
    };
    CmdNew = button("CmdNew", QStringLiteral("&New"));
    CmdEdit = button("CmdEdit", QStringLiteral("&Edit"));
    CmdDelete = button("CmdDelete", QStringLiteral("&Delete"));
    CmdSearch = button("CmdSearch", QStringLiteral("Sea&rch"));
    CmdPrint = Tw::button(this, "CmdPrint", QStringLiteral("&Print"), x, top, width, height);
    CmdSave = button("CmdSave", QStringLiteral("&Save"));
    CmdsavePrint = Tw::button(this, "CmdsavePrint", QStringLiteral("S&ave && Print"), x, top, width, height);
    // Print and Save & Print are kept for their states but never shown.
    CmdPrint->hide();
    CmdsavePrint->hide();
    CmdCancel = button("CmdCancel", QStringLiteral("&Cancel"));
    CmdClose = button("CmdClose", QStringLiteral("C&lose"));
}

// ------------------------------------------------------------- wiring

void InvoiceWindow::wireShared() {
    ui::applyKeyboardConvention(this);
    ui::EnterTab* keys = ui::EnterTab::of(this);
    keys->setCancelButton(CmdClose);
    ui::setCausesValidation(CmdCancel, false);
    ui::setCausesValidation(CmdClose, false);
    ui::KeyFilter::install(TxtDueDays, ui::KeyFilter::Amount);
    // Tab leaves the narration like every other box.
    txtRmk->setTabChangesFocus(true);
    for (QLabel* l : {LblGross, LblNet})
        ui::setTag(l, QStringLiteral("val"));
    TxtDocPrefix->setMaxLength(20);
    TxtDocNo->setMaxLength(8);
    TxtOrderNo->setMaxLength(12);
    for (QLineEdit* e : {TxtGRNNo, txtLRNo, txtVehNo})
        e->setMaxLength(20);

    ui::Validation* v = ui::Validation::of(this);
    // Leaving the prefix proposes the next number of its series.
    v->add(TxtDocPrefix, [this] {
        if (m_mode == docservices::DocMode::Idle) proposeNumber();
        return true;
    });
    v->add(TxtDocNo, [this] { return numberTyped(); });
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CboParty, [this] { return CboPartyValidate(); });
    v->add(CboExGood, [this] { return CboExGoodValidate(); });
    // A receipt date outside the financial year becomes its nearer bound, with a word.
    v->add(DTPDate, [this] {
        const QDate fitted =
            LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPDate->date());
        if (fitted != DTPDate->date()) DTPDate->setDate(fitted);
        return true;
    });
    v->add(TxtDueDays, [this] {
        setDueDate();
        return true;
    });
    setPartyList(CboParty);
    // The grid's lists narrow to what is typed; the product name cell keeps it.
    for (QComboBox* c : {CboPrd, CboPack, CboUnit})
        ui::ListFilter::install(c);
    connect(DTPDate, &QDateEdit::dateChanged, this, [this] { setDueDate(); });
    // Due days and due date follow each other as either is typed or picked.
    connect(TxtDueDays, &QLineEdit::textEdited, this, [this] { setDueDate(); });
    connect(DTPDueDate, &QDateEdit::dateChanged, this, [this](const QDate& due) {
        if (DTPDueDate->hasFocus()) TxtDueDays->setText(QString::number(DTPDate->date().daysTo(due)));
    });

    connect(CmdNew, &QPushButton::clicked, this, &InvoiceWindow::cmdNew_Click);
    connect(CmdLink, &QPushButton::clicked, this, &InvoiceWindow::CmdLink_Click);
    setDocButtons({CmdNew, CmdEdit, CmdDelete, CmdSearch, CmdPrint, CmdSave, CmdsavePrint, CmdCancel,
                   CmdClose, cmdUp, cmdDown});
    setNumberBox(TxtDocPrefix, TxtDocNo);
    growWith(Fg, docservices::GrowWidth | docservices::GrowHeight);
    // What lies below the grid moves down as the grid grows.
    const int gridBottom = Fg->geometry().bottom();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != Fg && w->geometry().top() > gridBottom) growWith(w, docservices::MoveDown);
}

// ------------------------------------------------------------- states

bool InvoiceWindow::editable() const {
    return m_bAddNew || m_editing;
}

bool InvoiceWindow::rowHasProduct(int row) const {
    return row >= 1 && row < Fg->Rows() && Fg->TextMatrix(row, productColumn()).toInt() != 0;
}

void InvoiceWindow::newDocument() {
    Fg->closeEditor();
    Fg->setRows(1);
    Fg->AddItem(QStringLiteral("1"));
    lngTrnId = 0;
    m_docStts = kEnteredDirectly;
    m_linked = false;
    m_grnTag = 0;
    m_agQDefId = 0;
    setParty(0);
    setWindowTitle(kCaption);
    ChkUpStk->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, TxtDocNo, TxtDocPrefix, CmdNew,
                                                      CmdClose, CmdSearch, CmdCancel})
        w->setEnabled(true);
    try {
        TxtDocPrefix->setText(invoiceEntry().latestPrefix());
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
    newOwn();
}

void InvoiceWindow::closeEditors() {
    Fg->closeEditor();
}

void InvoiceWindow::clearDocument() {
    LibFun01::ClearCtrls(this);
    newDocument();
    Fg->setReadOnlyView(true);
}

void InvoiceWindow::cmdNew_Click() {
    LibFun01::EnableCtrls(this);
    LibFun01::ClearCtrls(this);
    newDocument();
    Fg->setReadOnlyView(false);
    DTPDate->setDate(LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, mdlDate::today()));
    for (ui::DatePicker* d : {DTPGRNDate, DTPLRDate, DTPOrderDate, DTPBillDate})
        d->setDate(DTPDate->date());
    setDueDate();
    setMode(docservices::DocMode::New);
    proposeNumber();
    newFigures();
    TxtParty->setFocus();
}

// Leaving the number box shows the invoice of that number, or begins a new
// one under it on the user's word: a number in use is never taken twice.
bool InvoiceWindow::numberTyped() {
    if (m_mode != docservices::DocMode::Idle) return true;
    if (TxtDocNo->text().trimmed().isEmpty()) {
        if (lngTrnId > 0) {
            toIdle();
            TxtDocPrefix->clear();
        }
        return true;
    }
    const QString prefix = TxtDocPrefix->text();
    const qint64 no = TxtDocNo->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = invoiceEntry().find(prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (id > 0) {
        if (id != lngTrnId) ShowDocument(id);
        return true;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        if (lngTrnId > 0) reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    cmdNew_Click();
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(QString::number(no));
    TxtDueDays->setFocus();
    return true;
}

// The saved invoice stays on screen; the keys go on working from New.
void InvoiceWindow::afterSave() {
    if (QWidget* w = startFocus()) w->setFocus();
}

QWidget* InvoiceWindow::startFocus() const {
    return CmdNew;
}

void InvoiceWindow::setDueDate() {
    DTPDueDate->setDate(DTPDate->date().addDays(TxtDueDays->text().trimmed().toInt()));
}

bool InvoiceWindow::prepareSave() {
    if (!editable()) return false;
    Fg->commitEditor();
    if (Fg->isEditing()) return false;
    return rowCheck(*Fg, Fg->Row());
}

void InvoiceWindow::moveToLine(int line) {
    int seen = -1;
    for (int r = 1; r < Fg->Rows(); ++r)
        if (rowHasProduct(r) && ++seen == line) {
            Fg->setFocus();
            Fg->moveTo(r, qMax(Fg->Col(), 1));
            return;
        }
}

// ------------------------------------------------------------- party

qint32 InvoiceWindow::partyId() const {
    return qint32(LibFun01::Val(ui::tag(TxtParty)));
}

void InvoiceWindow::setParty(qint32 actId) {
    ui::setTag(TxtParty, actId > 0 ? QString::number(actId) : QString());
    partyChosen(actId);
}

bool InvoiceWindow::TxtPartyValidate() {
    if (m_linked || TxtParty->text().trimmed().isEmpty()) return true;
    std::optional<Parties::Party> p;
    try {
        p = Parties::ByCode(Globals::cnMaster, Globals::intNewId, TxtParty->text());
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!p) {
        ui::MsgBox(QStringLiteral("There is no party with this code."), ui::mb::OKOnly);
        return false;
    }
    setParty(p->actId);
    QAUtil01::SelCombo(CboParty, p->actId, p->name);
    return true;
}

bool InvoiceWindow::CboPartyValidate() {
    if (m_linked) return true;
    const QString name = CboParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        setParty(0);
        return true;
    }
    std::optional<Parties::Party> p;
    try {
        p = Parties::ByName(Globals::cnMaster, Globals::intNewId, name);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (p) {
        TxtParty->setText(p->code);
        setParty(p->actId);
        return true;
    }
    AddPartyFromDoc(name, QStringLiteral("party"));
    return false;
}

// ------------------------------------------------------------- excisable goods

void InvoiceWindow::fillExciseGoods() {
    CboExGood->clear();
    db::Recordset g = Globals::cnMaster.query(
        QStringLiteral("SELECT ExGoodId, ExGoodName FROM ExGood ORDER BY ExGoodName"));
    for (; !g.eof(); g.next())
        CboExGood->addItem(g.value(1).toString(), g.value(0));
}

// A name not in the list is added to the excisable goods on the user's word
// and selected; it stays whether or not the invoice is saved.
bool InvoiceWindow::CboExGoodValidate() {
    QString name = CboExGood->currentText();
    name.remove(QLatin1Char('\''));
    if (name.trimmed().isEmpty()) {
        CboExGood->setCurrentIndex(-1);
        return true;
    }
    try {
        qint32 id = excise::FindExciseGoods(Globals::cnMaster, name);
        if (id <= 0) {
            if (ui::MsgBox(QStringLiteral("Excisable Goods Name not found.\nDo you want add new one? "),
                           ui::mb::Question | ui::mb::YesNo) != ui::mb::Yes)
                return false;
            id = excise::AddExciseGoods(Globals::cnMaster, name);
            CboExGood->addItem(name, id);
        }
        int at = CboExGood->findData(id);
        if (at < 0) {
            CboExGood->addItem(name, id);
            at = CboExGood->count() - 1;
        }
        CboExGood->setCurrentIndex(at);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(9, e);
        return false;
    }
    return true;
}

// ------------------------------------------------------------- links

QList<QWidget*> InvoiceWindow::lockedWhenLinked() const {
    return {TxtParty, CboParty};
}

void InvoiceWindow::CmdLink_Click() {
    if (partyId() <= 0) {
        ui::MsgBox(QStringLiteral("Select name of Party."), ui::mb::Information, kValidation);
        TxtParty->setFocus();
        return;
    }
    const qint32 step = docservices::LoadFromLink(this, kBillFamily.toInt(), kPurchaseInvoice, partyId(),
                                                  DTPDate->date(), this);
    if (step > 0) m_agQDefId = step;
    if (m_linked) {
        setWindowTitle(QStringLiteral("Purchase Invoice  (Linked)"));
        m_docStts = kFromLinks;
        for (QWidget* w : lockedWhenLinked())
            w->setEnabled(false);
    }
    TxtBillNo->setFocus();
}

// ------------------------------------------------------------- display

void InvoiceWindow::showHeader(const InvoiceHeader& h, const QString& partyCode, const QString& partyName) {
    lngTrnId = h.spId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPDate->setDate(h.docDate);
    TxtDueDays->setText(h.dueDays);
    setDueDate();
    setParty(h.actId);
    TxtParty->setText(partyCode);
    QAUtil01::SelCombo(CboParty, h.actId, partyName);
    CboExGood->setCurrentIndex(CboExGood->findData(h.exGoodId));
    TxtJW->setText(h.jobName);
    TxtColor->setText(h.color);
    TxtTnpt->setText(h.transport);
    TxtDestination->setText(h.destination);
    m_grnTag = h.grnTag;
    TxtGRNNo->setText(h.grnNo);
    DTPGRNDate->setDate(h.grnDate);
    TxtBillNo->setText(h.billNo);
    DTPBillDate->setDate(h.billDate);
    TxtOrderNo->setText(h.orderNo);
    DTPOrderDate->setDate(h.orderDate);
    txtVehNo->setText(h.vehicleNo);
    txtRmk->setPlainText(h.narration);
    ChkUpStk->setChecked(h.noStock);
    m_docStts = h.sttsId;
    m_linked = h.sttsId == kFromLinks;
    setWindowTitle(m_linked ? QStringLiteral("Purchase Invoice   (Linked)") : kCaption);
}

void InvoiceWindow::readHeader(InvoiceHeader& h) const {
    h.docPref = TxtDocPrefix->text().trimmed();
    h.docNo = TxtDocNo->text().trimmed().toLongLong();
    h.docDate = DTPDate->date();
    h.dueDays = TxtDueDays->text().trimmed();
    h.actId = partyId();
    h.exGoodId = CboExGood->currentIndex() >= 0 ? CboExGood->currentData().toInt() : 0;
    h.jobName = TxtJW->text();
    h.color = TxtColor->text();
    h.grnNo = TxtGRNNo->text();
    h.grnDate = DTPGRNDate->date();
    h.grnTag = m_grnTag;
    h.orderNo = TxtOrderNo->text();
    h.orderDate = DTPOrderDate->date();
    h.billNo = TxtBillNo->text();
    h.billDate = DTPBillDate->date();
    h.destination = TxtDestination->text();
    h.transport = TxtTnpt->text();
    h.vehicleNo = txtVehNo->text();
    h.narration = txtRmk->toPlainText();
    h.noStock = ChkUpStk->isChecked();
    h.sttsId = m_docStts;
}

void InvoiceWindow::documentShown() {
    lngTemp = lngTrnId;
    setDocumentShown();
    for (QPushButton* b :
         {CmdNew, CmdSearch, CmdEdit, CmdDelete, CmdPrint, CmdCancel, CmdClose, cmdUp, cmdDown})
        b->setEnabled(true);
    for (QPushButton* b : {CmdSave, CmdsavePrint})
        b->setEnabled(false);
    for (QLineEdit* e : {TxtDocPrefix, TxtDocNo})
        e->setEnabled(true);
    Fg->setEnabled(true);
    Fg->setReadOnlyView(true);
}

qint32 InvoiceWindow::searchDocument() {
    Globals::intDocId = kPurchaseInvoice;
    return docservices::SearchDocument(DocSearch::Kind::Document, kPurchaseInvoice, this);
}

// An invoice built from links, or one a later document drew on, keeps its
// party (and in the charges layout its date).
void InvoiceWindow::editStarted(const docservices::DocUse& use) {
    Fg->setReadOnlyView(false);
    if (m_linked || use.used)
        for (QWidget* w : lockedWhenLinked())
            w->setEnabled(false);
    DTPDate->setFocus();
}

QList<QWidget*> InvoiceWindow::lockedInEdit() const {
    return {CmdLink, TxtDocPrefix, TxtDocNo};
}

QString InvoiceWindow::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete this invoice?");
}

bool InvoiceWindow::printDocument(bool justSaved) {
    Globals::lngPrnTrnId = justSaved ? lastSavedId() : lngTrnId;
    Globals::intDocId = kPurchaseInvoice;
    if (!justSaved) {
        try {
            Globals::strAmtWords = mdlTextPrint::GetAmtInWords(orders::Num(LblNet->text()));
        } catch (const std::exception&) {
            Globals::strAmtWords.clear();
        }
    }
    return ModalWindow::show(QStringLiteral("RptWIPSales")) != nullptr;
}
