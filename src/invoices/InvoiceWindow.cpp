/*
 * Runs what the purchase invoice windows have in common: start-up, numbering, choice of party, due
 * dates, loading from links, and moving the header between the boxes and InvoiceHeader. A derived
 * window calls start, which runs its hooks in a fixed order and ends idle. From there a number
 * typed or proposed either shows a stored invoice or begins a new one. The state behind the boxes
 * is the invoice id, the linked flag, the document status and the party id held in the tag of
 * TxtParty; newDocument resets it and showHeader fills it from a stored invoice.
 */
#include "invoices/InvoiceWindow.h"

#include "invoices/ChargesInvoice.h"
#include "invoices/InvoiceCalc.h"

#include "bills/LinkSource.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/QAUtil01Forms.h"
#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/Parties.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlLinkQry.h"
#include "orders/OrderLookups.h"
#include "platform/db/Values.h"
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
#include <QScopedValueRollback>

using namespace invoices;
namespace Tw = ui::Twips;

namespace {

const QString kCaption = QStringLiteral("Purchase Invoice");
const QString kValidation = QStringLiteral("Validation Message");

} // namespace

// Does not call start: the hooks are pure virtual here and cannot reach the derived window until
// its own constructor runs.
InvoiceWindow::InvoiceWindow(QWidget* parent) : BillWindow(parent) {
    setWindowTitle(kCaption);
}

// The order matters: the later steps use the controls that buildControls makes, and readSettings
// writes to the note label.
void InvoiceWindow::start() {
    buildControls();
    setGridKinds();
    popCombos();
    wireControls();
    readSettings();
    toIdle();
}

// A failed read is shown to the user and leaves default settings, so the window still opens.
// settingsRead runs in both cases and must cope with defaults.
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

QComboBox* InvoiceWindow::gridList(const char* name) {
    QComboBox* c = ui::Form::list(this, name, {false});
    c->hide();
    return c;
}

// Needs the controls to exist already, so it belongs after buildControls.
void InvoiceWindow::wireShared() {
    wireKeys();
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
        // Only an idle window gets a proposal; a document being entered or edited keeps its number
        // when the prefix is left.
        if (m_mode == docservices::DocMode::Idle) proposeNumber();
        return true;
    });
    v->add(TxtDocNo, [this] { return invoiceNumberTyped(); });
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CboParty, [this] { return CboPartyValidate(); });
    v->add(CboExGood, [this] { return CboExGoodValidate(); });
    // A receipt date outside the financial year becomes its nearer bound, with a word.
    v->add(DTPDate, [this] {
        const QDate fitted =
            LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPDate->date());
        // Setting the date fires dateChanged, which moves the due date along with it.
        if (fitted != DTPDate->date()) DTPDate->setDate(fitted);
        return true;
    });
    // textEdited does not fire for text set by code, so leaving the box works out the due date
    // once more.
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
    // setDueDate also changes this date. Without the test, emptying the days box would move the
    // due date to the document date and write 0 back into the box being typed in. A due date of 16
    // June picked for a document of 1 June gives 15 days.
    connect(DTPDueDate, &QDateEdit::dateChanged, this, [this](const QDate& due) {
        if (DTPDueDate->hasFocus() || DTPDueDate->ownChange())
            TxtDueDays->setText(QString::number(DTPDate->date().daysTo(due)));
    });

    connectAction(CmdNew, [this] { CmdNew_Click(); });
    connect(CmdLink, &QPushButton::clicked, this, &InvoiceWindow::CmdLink_Click);
    wireDocument();
}

// Resets the state behind the boxes but does not empty the boxes themselves; callers run
// ClearCtrls first. newOwn comes last, so a derived window finds the shared state already reset.
void InvoiceWindow::newDocument() {
    Fg->closeEditor();
    if (!m_clearingForShown) {
        Fg->setRows(1);
        Fg->AddItem(QStringLiteral("1"));
    }
    // An id of 0 means no stored invoice is on screen; the number box and the New button both test
    // for it.
    lngTrnId = 0;
    m_docStts = kEnteredDirectly;
    m_linked = false;
    m_grnTag = 0;
    m_shownTerms.reset();
    m_agQDefId = 0;
    setParty(0);
    setWindowTitle(kCaption);
    ChkUpStk->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, TxtDocNo, TxtDocPrefix, CmdNew,
                                                      CmdClose, CmdSearch, CmdCancel})
        w->setEnabled(true);
    if (!m_clearingForShown) {
        // A failed read of the prefix is only reported, so the rest of the reset still takes
        // place.
        try {
            TxtDocPrefix->setText(invoiceEntry().latestPrefix());
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(3, e);
        }
    }
    newOwn();
}

void InvoiceWindow::clearForShown() {
    // The flag must be up while toIdle runs, because newDocument reads it; the rollback lowers it
    // again even if an exception passes through.
    const QScopedValueRollback<bool> shown(m_clearingForShown, true);
    toIdle();
}

// Clearing has to come first, since newDocument then writes the prefix and the first grid row. The
// grid stays read-only until a new document or an edit begins.
void InvoiceWindow::clearDocument() {
    LibFun01::ClearCtrls(this);
    newDocument();
    Fg->setReadOnlyView(true);
}

// Enabling comes first to lift the party lock a linked invoice may have left. The document date is
// set before the other dates because they start from it, and the number is proposed once the
// prefix is in place.
void InvoiceWindow::cmdNew_Click() {
    LibFun01::EnableCtrls(this);
    LibFun01::ClearCtrls(this);
    newDocument();
    Fg->setReadOnlyView(false);
    DTPDate->setDate(newBillDate());
    for (ui::DatePicker* d : {DTPGRNDate, DTPLRDate, DTPOrderDate, DTPBillDate})
        d->showDate(DTPDate->date());
    // dateChanged stays silent when the date was already the same, so the due date is set
    // explicitly.
    setDueDate();
    setMode(docservices::DocMode::New);
    proposeNumber();
    newFigures();
    TxtParty->setFocus();
}

// Differs from cmdNew_Click only in the case of its first letter: this one proposes a number and
// goes through the number box's question, the other begins a document at once.
void InvoiceWindow::CmdNew_Click() {
    if (m_mode != docservices::DocMode::Idle) return;
    const QString before = TxtDocNo->text();
    if (!proposeNumber()) return;
    // No leaves the window as it was.
    if (!invoiceNumberTyped() && lngTrnId <= 0) TxtDocNo->setText(before);
}

// In a financial year ending 31 March, a bill begun on 5 April is dated 31 March.
QDate InvoiceWindow::newBillDate() const {
    return LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, mdlDate::today());
}

// The invoice windows' own number-box flow (it acts only when idle): leaving
// the number box shows the invoice of that number, or begins a new
// one under it on the user's word: a number in use is never taken twice.
bool InvoiceWindow::invoiceNumberTyped() {
    if (m_mode != docservices::DocMode::Idle) return true;
    if (TxtDocNo->text().trimmed().isEmpty()) {
        if (lngTrnId > 0) {
            toIdle();
            // Must follow toIdle, which resets the document and may fill in the latest prefix.
            TxtDocPrefix->clear();
        }
        return true;
    }
    // Prefix and number are read now because cmdNew_Click clears both boxes; they are written back
    // after it.
    const QString prefix = TxtDocPrefix->text();
    // "007" is looked up as 7, and text that is not a number as 0.
    const qint64 no = TxtDocNo->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = invoiceEntry().find(prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (id > 0) {
        // The invoice already on screen is not loaded again.
        if (id != lngTrnId) ShowDocument(id);
        return true;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        // After a No, the box goes back to the number of the invoice still shown.
        if (lngTrnId > 0) reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    cmdNew_Click();
    // Replaces the prefix and number that cmdNew_Click has just proposed with those the user
    // typed.
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(QString::number(no));
    // Overrides the focus cmdNew_Click gave to the party box.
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

// Empty or non-numeric days count as 0, which makes the due date the document date; 15 days from 1
// June give 16 June.
void InvoiceWindow::setDueDate() {
    DTPDueDate->setDate(DTPDate->date().addDays(TxtDueDays->text().trimmed().toInt()));
}

qint32 InvoiceWindow::partyId() const {
    return qint32(LibFun01::Val(ui::tag(TxtParty)));
}

// The tag on TxtParty is the only place the party id is kept, and an empty tag means none. The
// code and name boxes are left to the caller, while partyChosen runs on each call, also for 0.
void InvoiceWindow::setParty(qint32 actId) {
    ui::setTag(TxtParty, actId > 0 ? QString::number(actId) : QString());
    partyChosen(actId);
}

// An empty code passes and leaves the held party alone; emptying the name box is what clears it.
// The other checks return false on a failed lookup or an unknown code.
bool InvoiceWindow::TxtPartyValidate() {
    if (m_linked || TxtParty->text().trimmed().isEmpty()) return true;
    // When the held account still answers for the typed code, no lookup is made and partyChosen
    // does not run again; only the name is selected once more.
    if (const std::optional<TypedAccount> h = heldAccount(partyId(), true, TxtParty->text())) {
        QAUtil01::SelCombo(CboParty, h->actId, h->name);
        return true;
    }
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

// The counterpart of TxtPartyValidate for the name. An unknown name is passed on to
// AddPartyFromDoc, and false is returned whatever comes of that.
bool InvoiceWindow::CboPartyValidate() {
    if (m_linked) return true;
    const QString name = CboParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        setParty(0);
        return true;
    }
    if (const std::optional<TypedAccount> h = heldAccount(partyId(), false, name)) {
        TxtParty->setText(h->code);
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

// The id travels as item data; showHeader finds the entry by it and readHeader reads it back. A
// database error is left to the caller.
void InvoiceWindow::fillExciseGoods() {
    CboExGood->clear();
    db::Recordset g = Globals::cnMaster.query(
        QStringLiteral("SELECT ExGoodId, ExGoodName FROM ExGood ORDER BY ExGoodName"));
    for (; !g.eof(); g.next())
        CboExGood->addItem(g.value(1).toString(), g.value(0));
}

// Used both after loading from links and when an edit starts, so an override affects both.
QList<QWidget*> InvoiceWindow::lockedWhenLinked() const {
    return {TxtParty, CboParty};
}

// A party is required first because the links are looked up for it.
void InvoiceWindow::CmdLink_Click() {
    if (partyId() <= 0) {
        ui::MsgBox(QStringLiteral("Select name of Party."), ui::mb::Information, kValidation);
        TxtParty->setFocus();
        return;
    }
    const qint32 step = docservices::LoadFromLink(this, docEntry(), kBillFamily.toInt(), kPurchaseInvoice,
                                                  partyId(), DTPDate->date(), this);
    if (step > 0) m_agQDefId = step;
    // Tested after the load, since the user may take nothing. The status set here is what
    // showHeader later reads to recognise a stored invoice as linked.
    if (m_linked) {
        setWindowTitle(QStringLiteral("Purchase Invoice  (Linked)"));
        m_docStts = kFromLinks;
        for (QWidget* w : lockedWhenLinked())
            w->setEnabled(false);
    }
    TxtBillNo->setFocus();
}

std::optional<InvoiceWindow::LinkOffer> InvoiceWindow::readOffer(qint32 lnkNew1Id) {
    return ReadOffer(Globals::cnYear, lnkNew1Id);
}

QString InvoiceWindow::kindWord(int docId) {
    return KindWord(Globals::cnDatSet, docId);
}

QList<invoices::LineSource> InvoiceWindow::lineSources(const QList<invoices::PickedLine>& picked) {
    return invoices::ReadLineSources(
        Globals::cnYear,
        LnkMdl::LinkSteps(Globals::cnFormDef, Globals::intNewId, kPurchaseInvoice, kBillFamily), picked);
}

// Without an offer the kind word is looked up for document kind 0.
bool InvoiceWindow::fromChallan(qint32 lnkNew1Id) {
    const std::optional<LinkOffer> o = readOffer(lnkNew1Id);
    return bills::KindOfWord(kindWord(o ? o->docId : 0)) == bills::SourceKind::Challan;
}

void InvoiceWindow::copyOrderHeader(const invoices::OrderHeader& h) {
    TxtOrderNo->setText(h.orderNo);
    DTPOrderDate->showDate(h.orderDate);
    TxtJW->setText(h.jobName);
    TxtColor->setText(h.color);
}

// An order or a schedule fills only the order fields, and only if its order was found. A bill goes
// through InvoiceHeaderFrom, which receives null when there is no bill row but still gets the
// offer's number.
void InvoiceWindow::copySourceHeader(qint32 lnkNew1Id, bills::InvoiceLayout layout) {
    using From = bills::PickedSource::From;
    const bills::PickedSource s = bills::ReadPickedSource(Globals::cnYear, Globals::cnDatSet, lnkNew1Id);
    switch (s.from) {
    case From::Order:
    case From::Schedule:
        // A schedule's order gives its own number and date, an order the offer's.
        if (s.order) copyOrderHeader(OrderHeaderOf(*s.order, s.from == From::Order ? &s.offer : nullptr));
        return;
    case From::Bill:
        showHeaderCopy(
            bills::InvoiceHeaderFrom(layout, s.kind, s.offer.number(), s.bill ? &*s.bill : nullptr));
        return;
    case From::Nothing:
        return;
    }
}

void InvoiceWindow::showHeader(const InvoiceHeader& h, const QString& partyCode, const QString& partyName) {
    lngTrnId = h.spId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPDate->setDate(h.docDate);
    TxtDueDays->setText(h.dueDays);
    // Needed after both date and days are in place: setting the date alone worked with the
    // previous days, and setText does not fire textEdited.
    setDueDate();
    // Sets the id and runs partyChosen; the code and name come with the stored invoice, so no
    // lookup is needed.
    setParty(h.actId);
    TxtParty->setText(partyCode);
    QAUtil01::SelCombo(CboParty, h.actId, partyName);
    // An id missing from the list gives index -1, so nothing is selected and readHeader would
    // return 0.
    CboExGood->setCurrentIndex(CboExGood->findData(h.exGoodId));
    TxtJW->setText(h.jobName);
    TxtColor->setText(h.color);
    TxtTnpt->setText(h.transport);
    TxtDestination->setText(h.destination);
    m_grnTag = h.grnTag;
    // Held as stored and handed back by readHeader as shownTerms; a new document has no value at
    // all, which differs from an empty one.
    m_shownTerms = h.chapterHead;
    TxtGRNNo->setText(h.grnNo);
    DTPGRNDate->showDate(h.grnDate);
    TxtBillNo->setText(h.billNo);
    DTPBillDate->showDate(h.billDate);
    TxtOrderNo->setText(h.orderNo);
    DTPOrderDate->showDate(h.orderDate);
    txtVehNo->setText(h.vehicleNo);
    txtRmk->setPlainText(h.narration);
    ChkUpStk->setChecked(h.noStock);
    m_docStts = h.sttsId;
    // The linked flag is not stored by itself but follows from the status.
    m_linked = h.sttsId == kFromLinks;
    setWindowTitle(m_linked ? QStringLiteral("Purchase Invoice   (Linked)") : kCaption);
}

// Copies without checking anything. It does not touch spId or chapterHead, so the caller sets
// those. The due date is not read, only the days it follows from.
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
    h.grnDate = DTPGRNDate->shownDate();
    h.grnTag = m_grnTag;
    h.shownTerms = m_shownTerms;
    h.orderNo = TxtOrderNo->text();
    h.orderDate = DTPOrderDate->shownDate();
    h.billNo = TxtBillNo->text();
    h.billDate = DTPBillDate->shownDate();
    h.destination = TxtDestination->text();
    h.transport = TxtTnpt->text();
    h.vehicleNo = txtVehNo->text();
    h.narration = txtRmk->toPlainText();
    h.noStock = ChkUpStk->isChecked();
    h.sttsId = m_docStts;
}

// An invoice built from links, or one a later document drew on, keeps its
// party (and in the charges layout its date).
void InvoiceWindow::editStarted(const docservices::DocUse& use) {
    Fg->setReadOnlyView(false);
    // Either reason is enough: the invoice came from links, or another document already uses it.
    if (m_linked || use.used)
        for (QWidget* w : lockedWhenLinked())
            w->setEnabled(false);
    TxtDueDays->setFocus();
}

QString InvoiceWindow::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete the bill?");
}

// Both grids hold a line's product code and name in the same two columns.
static_assert(int(excise::ColCode) == int(KColCode) && int(excise::ColName) == int(KColName));

// Gives an empty string unless the window is editable, the cell is the code or name, and the row
// holds a product.
QString InvoiceWindow::deleteQuestion(ui::FlexGrid&, int row, int col) {
    if (!editable() || (col != excise::ColCode && col != excise::ColName) || !rowHasProduct(row)) return {};
    return QStringLiteral("Are you sure to delete the product?");
}

// The two parts are independent, and a part the copy does not carry leaves its boxes as they were.
void InvoiceWindow::showHeaderCopy(const bills::HeaderCopy& c) {
    if (c.grn) {
        TxtGRNNo->setText(c.grnNo);
        DTPGRNDate->showDate(c.grnDate);
    }
    if (!c.fromBill) return;
    TxtOrderNo->setText(c.orderNo);
    DTPOrderDate->showDate(c.orderDate);
    txtLRNo->setText(c.lrNo);
    DTPLRDate->showDate(c.lrDate);
    txtVehNo->setText(c.vehicleNo);
    TxtJW->setText(c.jobName);
    TxtColor->setText(c.color);
}
