/*
 * Runs the parts that order windows share: building the number row, buttons, totals and grids,
 * filling the lists, showing a stored order, checking input and gathering a save. The order being
 * edited lives in the entry object behind orderEntry(); the grids are only a picture of it. A
 * typed cell goes from the grid's commit hook into the entry, which accepts or refuses it, and the
 * accepted state is drawn back from the entry. A save first passes ChkBeforeSave, then
 * readControls puts the request into m_doc, and saved() reads back the number that was really
 * stored. Grid row r shows entry row r - 1, because row 0 holds the captions. start() must run its
 * build steps in their order, as each one uses controls made by the one before.
 */
#include "orders/OrderWindow.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ListFill.h"
#include "core/MDIPur.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01Forms.h"
#include "core/WindowRegistry.h"
#include "docservices/GridText.h"
#include "docservices/LnkMdl.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "docservices/frmActMst.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

using namespace orders;
using docservices::idText;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {
// The extra-field grid's column of values.
constexpr int kExtraValueCol = 2;
} // namespace

// The kind is built once, at the first call, and the same object is returned afterwards.
// ExtraDefinitions is overloaded, and the type of the member it goes into picks the overload;
// NewDocument calls it with the connection and company only.
const OrderKind& orders::PurchaseOrderKind() {
    static const OrderKind kind{kPurchaseOrder, &FindOrder, &LoadOrder, &ExtraDefinitions, &LatestPrefix};
    return kind;
}

// The lookups take the company id as it is at this moment, while the document entry is given the
// context function itself and not a ready context.
OrderWindow::OrderWindow(QWidget* parent, const OrderKind& kind) : DocWindow(parent), m_kind(kind) {
    m_lookups = std::make_unique<DbOrderLookups>(Globals::cnMaster, Globals::intNewId);
    m_doc = std::make_unique<OrderDocEntry>(Globals::cnYear, Globals::cnMaster, &OrderWindow::context);
}

OrderWindow::~OrderWindow() = default;

// Hook for a derived window's own keys. eventFilter asks it after the vendor lock and before the
// base class, and true swallows the key.
bool OrderWindow::ownKey(QObject*, QKeyEvent*) {
    return false;
}

// A width of 0 stands for the default of 1200 twips.
QLabel* OrderWindow::label(const char* name, const QString& text, int left, int top, int width, int height) {
    return Form::label(this, name, text, left, top, width ? width : 1200, height);
}

QLineEdit* OrderWindow::edit(const char* name, int left, int top, int width, int height) {
    return Form::edit(this, name, left, top, width, height);
}

QPushButton* OrderWindow::button(const char* name, const QString& text, int left, int top, int width,
                                 int height) {
    return Tw::button(this, name, text, left, top, width, height);
}

// Expects the boxes, the buttons, the three grids and the editors from buildGridEditors to exist,
// since all of them are used here directly.
void OrderWindow::wireShared() {
    wireStandardKeys({txtGrid, txtValue, TxtExtra});
    wireNumberBox(TxtDocPrefix, 20, TxtDocNo, 20);
    ui::KeyFilter::install(TxtParty, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(CboParty, ui::KeyFilter::NoApostrophe);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtDocPrefix, TxtParty, CboParty})
        w->installEventFilter(this);

    // A check that returns false finds the box's content unacceptable. CmdLink_Click runs the same
    // checks through validateActive.
    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CboParty, [this] { return CboPartyValidate(); });
    setPartyList(CboParty);
    // The link is pressed by its access key or a click: Enter (and Tab) go
    // from the vendor straight on to the job work.
    CmdLink->setFocusPolicy(Qt::ClickFocus);
    // dateChanged fires only when the date really changes, so methods that depend on the head's
    // date still copy it from the box themselves.
    connect(DTPOrder, &QDateEdit::dateChanged, this, [this](const QDate& d) { head().docDate = d; });

    connectAction(m_buttons.cmdNew, [this] { cmdNew_Click(); });
    wireDocButtons();
    connect(CmdLink, &QPushButton::clicked, this, &OrderWindow::CmdLink_Click);
    // Comes after everything is built, because the grow rules are worked out from where the
    // controls stand now.
    growControls();
}

// Sees the events of the boxes it was installed on in wireShared and deals with key presses only.
// The order matters: a key for a vendor fixed by a link ends here before ownKey or the base class
// can act on it.
bool OrderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return DocWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // A vendor taken over from a link takes no keys.
    if ((watched == TxtParty || watched == CboParty) && head().sttsId == kFromLinks) return true;
    if (ownKey(watched, key)) return true;
    return DocWindow::eventFilter(watched, event);
}

// Read anew from the globals at each call. The braces fill OrderContext by position, and kinds is
// left at its default, so the context stands for purchase orders with 6 as their cancelled kind.
OrderContext OrderWindow::context() {
    return {Globals::intNewId, Globals::intOldId, Globals::intUserId, Globals::intLocId};
}

void OrderWindow::showInfo(const QString& text, const QString& title) {
    ui::MsgBox(text, ui::mb::Information, title);
}

// The lookup goes through the kind's function pointer, so a window built for another kind searches
// with its own function.
qint32 OrderWindow::findNumber(const QString& prefix, qint64 no) {
    return m_kind.find(Globals::cnYear, context(), prefix, no);
}

// clearWindow has to come first: it empties the extra fields, and NewDocument then loads the
// definitions. The other way round the new order would have no extra fields.
void OrderWindow::clearForNumber() {
    clearWindow();
    NewDocument();
}

QString OrderWindow::addNewQuestion() const {
    return QStringLiteral("Do you want to add new Sales Order?");
}

// The date is copied by hand as well, since a date that already lies in the year is not changed
// and then raises no dateChanged.
void OrderWindow::newUnderNumber() {
    // A new order is dated inside the financial year, as a new invoice is.
    fitDateInYear(DTPOrder);
    head().docDate = DTPOrder->date();
}

QWidget* OrderWindow::newNumberFocus() const {
    return DTPOrder;
}

// Loads through the kind's function and passes a getter for the document's mark along, so the
// state that was shown can be compared later. False means that nothing was loaded or acceptsOrder
// turned the order down; up to that point this method has not touched the boxes or the entry.
bool OrderWindow::ShowDocument(qint32 spOrdId) {
    const std::optional<OrderDoc> doc = readOrShow(3, [&] {
        return loadShown(
            spOrdId, [&] { return m_kind.load(Globals::cnYear, Globals::cnMaster, context(), spOrdId); },
            [](const OrderDoc& d) { return d.mark; });
    });
    if (!doc || !acceptsOrder(doc->header)) return false;
    // Editors are closed while the old rows are still in the entry, so none stays open over rows
    // that no longer exist.
    closeEditors();
    const OrderHeader& h = doc->header;
    // The entry is filled before the boxes. Setting the date box below can fire its change
    // handler, which then only writes the same date into the head again.
    orderEntry().showDocument(*doc);
    lngTrnId = h.spOrdId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPOrder->setDate(h.docDate);
    showOrderFields(h);
    showHeader(h);
    txtRemarks->setPlainText(h.remarks);
    ChOpen->setChecked(h.openQty);
    m_lngLnkTrn1Id = h.lnkTrn1Id;
    renderAll();
    documentShown({fg, fgTerm});
    return true;
}

// setParty stores the vendor's id whether or not the vendor is in the list. The list is first set
// to no selection, so that the test at the end can tell whether SelCombo found the vendor; if the
// index is still -1, the name stored with the order is shown as plain text instead.
void OrderWindow::showOrderFields(const OrderHeader& h) {
    DTPEffective->setDate(h.effDate);
    TxtJW->setText(h.jobWork);
    TxtColor->setText(h.color);
    TxtParty->setText(h.actCode);
    setParty(h.actId);
    CboParty->setCurrentIndex(-1);
    QAUtil01::SelCombo(CboParty, h.actId, QString());
    if (CboParty->currentIndex() < 0) ui::showUnlistedText(CboParty, h.actName);
}

qint32 OrderWindow::searchDocument() {
    return docservices::SearchDocument(DocSearch::Kind::Order, m_kind.docId, this);
}

// Orders whose lines came through a link (status "2") are not edited by hand. The status is
// trimmed first, so a stored "2 " counts as well.
bool OrderWindow::mayEdit() {
    if (head().sttsId.trimmed() != kFromLinks) return true;
    showInfo(LnkMdl::EditLinkedText(), QStringLiteral("Validation Message"));
    return false;
}

// Date, vendor and Open Quantity are locked once a later document or a delivery schedule depends
// on the order. These are the fields SaveOrder checks when a schedule turned up meanwhile, so the
// window keeps the user from changes that would be refused.
void OrderWindow::editStarted(const docservices::DocUse& use) {
    for (ui::FlexGrid* g : {fg, fgTerm})
        g->setReadOnlyView(false);
    if (use.used || use.scheduled)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty, ChOpen})
            w->setEnabled(false);
    reloadNumber();
    head().docDate = DTPOrder->date();
    // A disabled box can not take the focus, so with the date locked the cursor starts on the
    // effective date.
    if (DTPOrder->isEnabled())
        DTPOrder->setFocus();
    else
        DTPEffective->setFocus();
}

// An order just saved is printed under the window's own kind without asking; otherwise printKind
// decides, and no answer ends the print with false. For example kind 6 is handed over as document
// kind 2 with intCanceled 1, and kind 2 as 2 with intCanceled 0.
bool OrderWindow::printDocument(bool justSaved) {
    std::optional<int> kind = m_kind.docId;
    if (!justSaved) kind = printKind();
    if (!kind) return false;
    // A cancelled order prints as an order marked cancelled.
    const DocHandOver doc =
        printHandOver(*kind == kCancelledOrder ? kPurchaseOrder : *kind, lngTrnId,
                      mdlTextPrint::GetAmtInWords(netInWords(), mdlTextPrint::ModeIndian));
    const int canceled = *kind == kCancelledOrder ? 1 : 0;
    // The callback puts the flag on the report window as a property. The result is false when no
    // window came up.
    return ModalWindow::show(QStringLiteral("RptSO"), doc,
                             [canceled](QWidget* w) { w->setProperty("intCanceled", canceled); }) != nullptr;
}

// The vendor's id is kept in the tag of the code box, not in the text. Everything that needs the
// vendor reads it here, so a code that was typed but not yet checked does not count.
qint32 OrderWindow::partyId() const {
    return qint32(LibFun01::Val(ui::tag(TxtParty)));
}

// Keeps the tag and the head in step. Ids of 0 or below become an empty tag, which partyId reads
// as no vendor.
void OrderWindow::setParty(qint32 actId) {
    ui::setTag(TxtParty, actId > 0 ? QString::number(actId) : QString());
    head().actId = actId;
}

// True lets the code stand. An empty box passes without touching the vendor, because an empty name
// is dealt with by the check of the name list. For a linked order the vendor is fixed and nothing
// is looked up.
bool OrderWindow::TxtPartyValidate() {
    if (head().sttsId == kFromLinks || TxtParty->text().trimmed().isEmpty()) return true;
    // When the typed code still belongs to the vendor already held, only the list selection is
    // brought in line and no search is made.
    if (const std::optional<TypedAccount> h = heldAccount(partyId(), true, TxtParty->text())) {
        QAUtil01::SelCombo(CboParty, h->actId, h->name);
        return true;
    }
    // An unknown code leaves the vendor set before as it was; only the message appears and the
    // check fails.
    const std::optional<TypedAccount> a = findTypedAccount(true, TxtParty->text());
    if (!a) {
        ui::MsgBox(QStringLiteral("There is no vendor with this code."), ui::mb::OKOnly);
        return false;
    }
    // The account exists but is not of a party group, so the vendor held before is dropped too,
    // along with the name in the list.
    if (!Parties::isPartyGroupType(a->groupType)) {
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

// The counterpart of TxtPartyValidate for the name. An empty name is a valid choice of no vendor
// and clears the code, the id and the pending new-party flag together, so that none of them
// outlives the name.
bool OrderWindow::CboPartyValidate() {
    if (head().sttsId == kFromLinks) return true;
    const QString name = CboParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        setParty(0);
        m_bNewParty = false;
        return true;
    }
    if (const std::optional<TypedAccount> h = heldAccount(partyId(), false, name)) {
        TxtParty->setText(h->code);
        m_bNewParty = false;
        return true;
    }
    // A name that was not in the accounts before can be found here after AddPartyFromDoc. With
    // m_bNewParty still set from that earlier check, the name is added to the list first, and then
    // code and id are taken over as for any other vendor.
    const std::optional<TypedAccount> a = findTypedAccount(false, name);
    if (a && Parties::isPartyGroupType(a->groupType)) {
        if (m_bNewParty) listAddedParty(CboParty, name, QVariant());
        m_bNewParty = false;
        TxtParty->setText(a->code);
        setParty(a->actId);
        return true;
    }
    // The check fails even when the party was added: the flag is kept, and the next check of the
    // box finds the account and completes the choice.
    m_bNewParty = AddPartyFromDoc(name, QStringLiteral("vendor"));
    // Nothing was added and the name belongs to an account that is no vendor, so code and id are
    // cleared and can not be saved with that name.
    if (!m_bNewParty && a) {
        TxtParty->clear();
        setParty(0);
    }
    return false;
}

// Takes lines from earlier documents of the chosen vendor. The vendor must be known first, since
// the offers are looked up by its id.
void OrderWindow::CmdLink_Click() {
    // Its access key leaves the focus where it is: the box's check comes first.
    if (ui::Validation* v = ui::Validation::find(this); v && !v->validateActive()) return;
    if (partyId() <= 0) {
        showInfo(QStringLiteral("Select name of customer."), QStringLiteral("Validation Message"));
        TxtParty->setFocus();
        return;
    }
    head().docDate = DTPOrder->date();
    const qint32 step = docservices::LoadFromLink(this, docEntry(), kOrderFamily.toInt(), m_kind.docId,
                                                  partyId(), DTPOrder->date(), this);
    // The link step goes into the save request in readControls. A result of 0 or below leaves the
    // step of an earlier pick in place.
    if (step > 0) m_lngAgQDefId = step;
    // Once linked rows are in the entry, the order turns into a linked one: Open Quantity is
    // switched off and locked, and so are date and vendor, which the offers were chosen by.
    if (head().linkRows) {
        ChOpen->setChecked(false);
        ChOpen->setEnabled(false);
        head().openQty = false;
        setWindowTitle(docEntry().docName() + QStringLiteral("  (Linked)"));
        // From here eventFilter swallows keys in the vendor boxes, both vendor checks pass at
        // once, and after a save mayEdit refuses the order.
        head().sttsId = kFromLinks;
        head().linked = true;
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty})
            w->setEnabled(false);
    }
    TxtJW->setFocus();
}

// Takes the lines chosen in the link selection over into the entry. PickedLine is filled by
// position, so the order of the values must match its members.
void OrderWindow::ShowGrid(const docservices::ArrSelPrd& lines) {
    QList<PickedLine> picked;
    for (const docservices::SelPrd& s : lines.rows())
        picked.append({s.prdId, s.qty, s.rate, s.lnkNew2Id, s.lnkNew1Id, s.selected, s.poSrNo});
    closeEditors();
    head().docDate = DTPOrder->date();
    // Amounts that do not fit in Currency arrive as an overflow_error. The user is told, and the
    // early return skips the drawing, so the cells keep what they showed.
    try {
        orderEntry().showGrid(picked);
    } catch (const std::overflow_error&) {
        showRefusal(TooLarge());
        return;
    }
    renderGrid();
    // True is passed where the set of products may have changed, as here or after a code, a name
    // or a deletion; false is passed where only the figures of existing lines changed.
    linesChanged(true);
}

// r.row counts the entry's rows from 0, and the grid has its caption row on top, so row 2 of the
// entry is grid row 3. A negative row only gives the grid the focus and leaves its cursor alone.
void OrderWindow::focusCheck(const CheckResult& r) {
    switch (r.focus) {
    case FocusTarget::DocNo:
        TxtDocNo->setFocus();
        break;
    case FocusTarget::Party:
        TxtParty->setFocus();
        break;
    case FocusTarget::Type:
        CboType->setFocus();
        break;
    case FocusTarget::JobWork:
        TxtJW->setFocus();
        break;
    case FocusTarget::Color:
        TxtColor->setFocus();
        break;
    case FocusTarget::Remarks:
        txtRemarks->setFocus();
        break;
    case FocusTarget::Grid:
        // The current column is kept, except that the serial column 0 is moved to column 1.
        if (r.row >= 0) fg->moveTo(r.row + 1, qMax(fg->Col(), 1));
        fg->setFocus();
        break;
    case FocusTarget::Extra:
        if (r.row >= 0) fgExtra->moveTo(r.row + 1, 2);
        fgExtra->setFocus();
        break;
    case FocusTarget::None:
        break;
    }
}

// Brings date and vendor into the head first, so that the entry checks what is on the screen. The
// texts are handed over in braces by position. A type list without a selection counts as an empty
// type.
bool OrderWindow::ChkBeforeSave() {
    fitDateInYear(DTPOrder);
    head().docDate = DTPOrder->date();
    head().actId = partyId();
    // A list the company's layout hides asks for nothing.
    const CheckResult r = orderEntry().checkBeforeSave(
        {TxtDocNo->text(), TxtJW->text(), TxtColor->text(), txtRemarks->toPlainText(),
         CboType->currentIndex() >= 0 ? CboType->currentText() : QString(), !CboType->isHidden()});
    if (r.ok) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    focusCheck(r);
    return false;
}

// Builds a fresh request from the controls, so nothing of an earlier save is carried along. The
// derived window adds its share in fillSaveRequest after the common header fields are set, and the
// finished request waits in m_doc until the save runs.
void OrderWindow::readControls() {
    SaveRequest req;
    OrderHeader& h = req.doc.header;
    h.docPref = TxtDocPrefix->text();
    // Text that is no number gives 0 here, as toLongLong does on failure.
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
    req.agQDefId = m_lngAgQDefId;
    m_doc->request = req;
}

void OrderWindow::saved(const docservices::DocOutcome&) {
    // The number box follows the stored number. If 120 was typed but taken meanwhile and the order
    // was saved as 121, the box now shows 121.
    if (m_doc->lastSave.renumbered) TxtDocNo->setText(QString::number(m_doc->lastSave.docNo));
}

// A refusal without a message is silent; the caller still treats it as refused.
void OrderWindow::showRefusal(const CellResult& r) {
    if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::mb::Information, r.title);
}

// True, after its box, when the entry refused the cell or row.
bool OrderWindow::refused(const CellResult& r) {
    if (r.accepted) return false;
    showRefusal(r);
    return true;
}

// Draws the caption row plus one row for each term, so three terms make four rows. Column 3
// carries the term's id and has no width.
void OrderWindow::renderTerms() {
    const int rows = int(orderEntry().terms.size()) + 1;
    if (fgTerm->Rows() != rows) fgTerm->setRows(rows);
    for (int r = 1; r < rows; ++r) {
        const TermRow& t = orderEntry().terms[r - 1];
        fgTerm->setTextMatrix(r, 0, QString::number(r));
        fgTerm->setTextMatrix(r, 1, t.termName);
        fgTerm->setTextMatrix(r, 2, t.value);
        fgTerm->setTextMatrix(r, 3, idText(t.termId));
    }
}

// The grid keeps one body row even when the company has no extra fields: n = 0 gives two rows, the
// second drawn from an empty ExtraRow. With five fields there are six rows.
void OrderWindow::renderExtras() {
    const int n = int(orderEntry().extras.size());
    const int rows = qMax(n, 1) + 1;
    if (fgExtra->Rows() != rows) fgExtra->setRows(rows);
    for (int r = 1; r < rows; ++r) {
        const bool has = r - 1 < n;
        const ExtraRow e = has ? orderEntry().extras[r - 1] : ExtraRow{};
        fgExtra->setTextMatrix(r, 0, has ? QString::number(r) : QString());
        fgExtra->setTextMatrix(r, 1, e.name);
        fgExtra->setTextMatrix(r, 2, e.value);
        fgExtra->setTextMatrix(r, 3, idText(e.fldId));
        fgExtra->setTextMatrix(r, 4, e.valid);
    }
    // Rebuilt for another order: the grid is entered on the first field's value.
    if (!fgExtra->isEditing() && !fgExtra->isAncestorOf(QApplication::focusWidget()) &&
        QApplication::focusWidget() != fgExtra)
        fgExtra->moveTo(1, kExtraValueCol);
}

// Stores a term's name (column 1) or value (column 2). A refused name answers Refuse after Enter
// but Close when the editor was left another way, so the user is not held in a cell already left.
ui::GridCommitResult OrderWindow::commitTerm(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    const int r = c.row - 1;
    const bool empty = c.text.trimmed().isEmpty();
    if (c.col == 1) {
        // The count is taken before the commit, since committing can drop a row. Only then is
        // termsChanged called.
        const int before = int(orderEntry().terms.size());
        const CellResult res = orderEntry().commitTerm(r, c.text, c.byEnter);
        if (refused(res)) return c.byEnter ? R::Refuse : R::Close;
        renderTerms();
        if (int(orderEntry().terms.size()) < before) termsChanged();
        if (empty) return c.byEnter ? R::AcceptStay : R::Close;
        return c.byEnter ? R::Accept : R::AcceptStay;
    }
    // An empty value is not stored: the method falls through to Close and the term keeps the value
    // it had.
    if (c.col == 2 && !c.text.isEmpty()) {
        orderEntry().commitTermValue(r, c.text);
        return R::Accept;
    }
    return R::Close;
}

ui::GridCommitResult OrderWindow::commitExtra(ui::GridCommit& c) {
    const CellResult res = orderEntry().commitExtra(c.row - 1, c.text);
    // Taken by Enter, the cursor goes on (nextCell says where).
    return refused(res) ? ui::GridCommitResult::Refuse : ui::GridCommitResult::Accept;
}

void OrderWindow::installListTyping(QComboBox* combo) {
    ui::ListFilter::install(combo);
}

// Controls are made first, then the grids get their columns and editors, the lists are filled and
// the signals wired, and only then does the window go idle.
void OrderWindow::start() {
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    toIdle();
    // The settings are read when the window already stands. A database error is shown and the
    // window stays up; if the first read fails, readSettings is skipped.
    try {
        orderEntry().strict = mdlLinkQry::IsDocValidStrict(Globals::intNewId, kOrderFamily, m_kind.docId);
        readSettings();
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
}

QLabel* OrderWindow::figure(const char* name, int left, int top, int width) {
    return Form::figure(this, name, left, top, width, 270);
}

// Names and widths go by position: the first width belongs to cmdNew and the last to cmdClose. The
// left edges are worked out from the first one, the widths and the gap, so a wider button shifts
// those after it.
void OrderWindow::buildButtonRow(int left, int top, const std::array<int, 9>& widths, int gap,
                                 const QString& cancelText) {
    buildButtons({.names = {"cmdNew", "cmdEdit", "cmdDelete", "cmdSearch", "cmdPrint", "cmdSave",
                            "cmdSavePrint", "cmdCancel", "cmdClose"},
                  .lefts = rowLefts(left, widths, gap),
                  .widths = widths,
                  .top = top,
                  .height = 390,
                  .cancelText = cancelText});
}

// Positions come from the caller, as the windows lay this row out differently, while the object
// names stay the same for all of them.
void OrderWindow::buildNumberRow(const NumberRow& r) {
    lblOrder = label("lblOrder", QStringLiteral("Order No"), r.orderLeft, r.orderTop, r.orderWidth);
    buildBrowseArrows(r.arrowsLeft, r.arrowsTop, 180, 6, r.boldArrows, true);
    label("lblCapPrefix", QStringLiteral("Prefix"), r.prefixLeft, r.captionTop, 1215, r.captionHeight);
    TxtDocPrefix = edit("TxtDocPrefix", r.prefixLeft, r.boxTop, 1215);
    label("lblCapNo", QStringLiteral("No"), r.noLeft, r.captionTop, 1245, r.captionHeight);
    TxtDocNo = edit("TxtDocNo", r.noLeft, r.boxTop, 1245);
    label("lblCapDate", QStringLiteral("Date"), r.dateLeft, r.captionTop, 1275, r.captionHeight);
    DTPOrder =
        Form::date(this, "DTPOrder", QStringLiteral("dd-MM-yyyy"), r.dateLeft, r.boxTop, r.dateWidth, 285);
    label("lblCapType", QStringLiteral("Type"), r.typeLeft, r.captionTop, r.typeWidth, r.captionHeight);
    CboType = Form::list(this, "CboType", {.editable = false});
    Tw::place(CboType, r.typeLeft, r.boxTop, r.typeWidth, 285);
}

// Makes a caption and a figure for each total and stores the figure's label through t.target, so
// the caller's pointers are usable only afterwards. A total without a width of its own takes the
// common one.
void OrderWindow::buildTotals(std::initializer_list<Total> totals, int captionTop, int captionHeight,
                              int figureTop, int width, const FigureMaker& figure) {
    for (const Total& t : totals) {
        const int w = t.width > 0 ? t.width : width;
        label((QByteArray("lblCap") + t.name).constData(), QString::fromLatin1(t.caption), t.left, captionTop,
              w, captionHeight)
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *t.target =
            figure ? figure(t.name, t.left, figureTop, w) : OrderWindow::figure(t.name, t.left, figureTop, w);
    }
}

// Needs the three grids to be there. The text editors belong to the grids and are only named and
// remembered here. The tax list is returned because each window names and keeps its own.
QComboBox* OrderWindow::buildGridEditors(const char* taxListName, bool greenLists) {
    // The grids' own text editors and the lists they adopt.
    txtGrid = fg->textEditor();
    txtGrid->setObjectName(QStringLiteral("txtGrid"));
    txtValue = fgTerm->textEditor();
    txtValue->setObjectName(QStringLiteral("txtValue"));
    TxtExtra = fgExtra->textEditor();
    TxtExtra->setObjectName(QStringLiteral("TxtExtra"));
    auto list = [this, greenLists](const char* name, bool editable) {
        QComboBox* c = Form::list(this, name, {.editable = editable, .maxVisible = 12});
        if (greenLists) Form::tint(c, Form::listGreen(), false);
        return c;
    };
    CboPrd = list("CboPrd", true);
    CboUnit = list("CboUnit", true);
    QComboBox* taxList = list(taxListName, false);
    CboTerm = list("CboTerm", true);
    return taxList;
}

// Sets up the columns of all three grids. It relies on the order of the line columns: the ids from
// unitId to pendQty stand together, and the figures run from qty to total.
void OrderWindow::setGridKinds(const QString& lineFormat, QComboBox* taxList, int (*lineKind)(int),
                               int firstKind, int lastKind, ui::GridEnterWrap lineWrap) {
    static const QString kTermFormat = QStringLiteral(
        "Sr.No|Terms                                  |Value                                    |   ");
    static const QString kExtraFormat = QStringLiteral(
        "Sr. |Field Name                        |Field Value                              |Field Id|Valid");
    for (QWidget* w :
         std::initializer_list<QWidget*>{TxtExtra, CboPrd, CboUnit, CboTerm, taxList, txtGrid, txtValue, fg})
        ui::setTag(w, ui::TagNoEnter);

    const LineColumns& k = orderEntry().columns();
    fg->setFormatString(lineFormat);
    fg->setSerialColumn(k.srNo);
    // The ids and the pending quantity stay in the grid's cells but take no width.
    for (int c = k.unitId; c <= k.pendQty; ++c)
        fg->setColWidth(c, 0);
    fg->setEnterWrap(lineWrap);
    fg->setColumnEditor(k.code, ui::GridEditor::Text);
    fg->setColumnEditor(k.name, ui::GridEditor::Combo, CboPrd);
    fg->setColumnEditor(k.unit, ui::GridEditor::Combo, CboUnit);
    fg->setColumnEditor(k.taxType, ui::GridEditor::List, taxList);
    // A layout without a remark column has -1 here; renderRow skips such columns too.
    if (k.remark >= 0) fg->setColumnEditor(k.remark, ui::GridEditor::Text);
    // Kind 1 makes a number column and kind 3 a column that can not be edited. Other kinds keep
    // the editor set above, so the lists for name, unit and tax type survive the loop.
    for (int c = firstKind; c <= lastKind; ++c) {
        const int kind = lineKind(c);
        if (kind == 1) fg->setColumnEditor(c, ui::GridEditor::Number);
        if (kind == 3) fg->setColumnEditor(c, ui::GridEditor::None);
    }
    // Runs last on purpose: a column in this range ends up without an editor, whatever was set for
    // it before.
    for (int c = lastKind + 1; c <= k.pendQty; ++c)
        fg->setColumnEditor(c, ui::GridEditor::None);
    // Quantities go to REAL columns: none larger than comes back exactly.
    if (k.qty >= 0) fg->setColumnNumberRule(k.qty, ui::NumberRule::quantity());
    for (int c = k.qty; c <= k.total; ++c)
        if (c != k.taxType) fg->setColAlignment(c, ui::GridAlign::Right);
    // Rows are at least as high as the list that opens in them, so the editor is not cut off. The
    // pixel height is turned into twips for the grid.
    fg->setRowHeightMin(Tw::fromPx(CboPrd->sizeHint().height()));

    fgTerm->setFormatString(kTermFormat);
    fgTerm->setSerialColumn(0);
    fgTerm->setColWidth(3, 0);
    fgTerm->setEnterWrap(ui::GridEnterWrap::SameRow);
    fgTerm->setColumnEditor(1, ui::GridEditor::Combo, CboTerm);
    fgTerm->setColumnEditor(2, ui::GridEditor::Text);
    fgTerm->setColumnEditor(3, ui::GridEditor::None);
    fgTerm->setRowHeightMin(Tw::fromPx(CboTerm->sizeHint().height()));

    fgExtra->setFormatString(kExtraFormat);
    // Columns 3 and 4 hold the field's id and its check code and are hidden.
    fgExtra->setColWidth(3, 0);
    fgExtra->setColWidth(4, 0);
    fgExtra->setEnterWrap(ui::GridEnterWrap::SameRow);
    fgExtra->setColumnEditor(1, ui::GridEditor::None);
    fgExtra->setColumnEditor(2, ui::GridEditor::Text);
    fgExtra->setRowHeightMin(Tw::fromPx(TxtExtra->sizeHint().height()));

    setItemGrids({fg, fgTerm, fgExtra}, this);
    // Entered from any control, the cursor stands on a value.
    connect(fgExtra, &ui::FlexGrid::gotFocus, this, [this] {
        if (!fgExtra->isEditing() && fgExtra->Col() != kExtraValueCol) fgExtra->setCol(kExtraValueCol);
    });
    installListTyping(CboPrd);
    installListTyping(CboUnit);
    installListTyping(CboTerm);
}

void OrderWindow::popMasters() {
    CboType->addItems({QStringLiteral("BO"), QStringLiteral("SC")});
    // Adding entries to an empty combo box selects the first one, so the selection is taken away
    // again; otherwise each order would start as "BO".
    CboType->setCurrentIndex(-1);
    // The list is cleared inside the reader, so a second fill does not double the names. Each name
    // carries the account id as its data.
    ListFill::fill(
        CboParty,
        [this] {
            CboParty->clear();
            for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId))
                CboParty->addItem(p.name, p.actId);
            CboParty->setCurrentIndex(-1);
        },
        [](const std::exception& e) { LibFun01::ShowInfoError(2, e); });
    // Products are limited to the company, while terms and units are read without that limit. The
    // id goes with the name, and prepareEditor finds the current product or term by it.
    fillMasterList(CboPrd,
                   QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"),
                   {Globals::intNewId});
    fillMasterList(CboTerm, QStringLiteral("SELECT TermId, TermName FROM TermMst ORDER BY TermName"), {});
    fillMasterList(CboUnit, QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"), {});
}

void OrderWindow::growControls() {
    // The line grid takes the extra width and height and the remarks box the
    // extra width. Below the line grid everything moves down, and what lies
    // right of the terms grid (totals, charges) moves right, but buttons.
    const int termsRight = fgTerm->geometry().right();
    // The right edge of the terms grid is captured by value, so the rule always compares with the
    // layout at wiring time, not with a grid that has moved since. A result of 0 gives a control
    // no movement to the right and no extra width.
    growBelow(fg, [this, termsRight](QWidget* w) -> unsigned {
        if (w == txtRemarks) return docservices::GrowWidth;
        if (w->geometry().left() > termsRight && !qobject_cast<QPushButton*>(w) &&
            w->objectName() != QLatin1String("lblCapRemarks"))
            return docservices::MoveRight;
        return 0;
    });
}

// Empties boxes and entry together and then draws the grids from the emptied entry. The extra
// fields lose their definitions as well, and NewDocument has to bring them back.
void OrderWindow::clearWindow() {
    closeEditors();
    LibFun01::ClearCtrls(this);
    OrderEntry& e = orderEntry();
    e.clearLines();
    e.clearTerms();
    e.extras.clear();
    e.openQty = false;
    e.actId = 0;
    // Read after the controls were cleared, so that the entry takes the date the box shows now.
    e.docDate = DTPOrder->date();
    clearOwn();
    renderGrid();
    renderTerms();
    renderExtras();
}

// Prepares the window for a new order but does not remove the lines itself, so callers run
// clearWindow first. The keys of the last order and its link step are set to 0, or a new order
// would carry them into its save.
void OrderWindow::NewDocument() {
    enableIdleControls();
    closeEditors();
    setWindowTitle(QStringLiteral("Purchase Order"));
    CboParty->setCurrentIndex(-1);
    CboParty->setEditText(QString());
    // Tag and entry are cleared together, just as setParty keeps them together.
    TxtParty->setProperty(ui::TagProperty, QString());
    orderEntry().actId = 0;
    lngTrnId = 0;
    m_lngLnkTrn1Id = 0;
    setMode(docservices::DocMode::Idle);
    m_lngAgQDefId = 0;
    orderEntry().newDocument();
    newOwn();
    for (ui::FlexGrid* g : {fg, fgTerm})
        g->setReadOnlyView(false);

    // If the definitions can not be read, the prefix is not read either; the error is shown and
    // the window stays usable. The extra fields are drawn after the block, so the grid matches the
    // entry in both cases.
    try {
        orderEntry().setExtraDefinitions(m_kind.extraDefinitions(Globals::cnMaster, Globals::intNewId));
        TxtDocPrefix->setText(m_kind.latestPrefix(Globals::cnYear, context()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    renderExtras();
}

void OrderWindow::clearDocument() {
    clearWindow();
    NewDocument();
}

// The entry decides whether Open Quantity may change. When it refuses, the box is set back to the
// entry's value, so that screen and entry do not differ. When it accepts, every row is drawn
// again, because the quantity text may read "Open" or a number.
void OrderWindow::ChOpen_Click() {
    closeEditors();
    if (refused(orderEntry().setOpenQuantity(ChOpen->isChecked()))) {
        ChOpen->setChecked(orderEntry().openQty);
        return;
    }
    renderGrid();
    linesChanged(false);
}

// Row 3 of the grid shows rows[2] and the serial number 3. A row outside the entry is ignored.
void OrderWindow::renderRow(int row) {
    const OrderEntry& e = orderEntry();
    const int i = row - 1;
    if (i < 0 || i >= e.rows.size()) return;
    const OrderLine& l = e.rows[i];
    const LineColumns& k = e.columns();
    QStringList cells(k.count);
    // Columns the layout does not have are numbered -1 and are passed over, which lets both window
    // layouts share this method.
    auto put = [&cells](int col, const QString& text) {
        if (col >= 0) cells[col] = text;
    };
    put(k.srNo, QString::number(row));
    // A code or name that has no product yet is still shown, while the figures below wait for a
    // product. The entry row at the end thus shows only its serial number.
    if (l.hasProduct() || !l.prdCode.isEmpty() || !l.prdName.isEmpty()) {
        put(k.code, l.prdCode);
        put(k.name, l.prdName);
        put(k.unit, l.unitName);
    }
    if (l.hasProduct()) {
        put(k.qty, l.qtyText());
        put(k.rate, Fmt(l.rate));
        put(k.amount, Fmt(l.amount));
        put(k.discRate, Fmt(l.discRate));
        put(k.discVal, Fmt(l.discVal));
        put(k.edRate, Fmt(l.edRate));
        put(k.edVal, Fmt(l.edVal));
        put(k.subTotal, Fmt(l.subTotal));
        put(k.cessRate, Fmt(l.cessRate));
        put(k.cessVal, Fmt(l.cessVal));
        put(k.pack, Fmt(l.packVal));
        put(k.taxType, l.taxType);
        put(k.staxRate, Fmt(l.staxRate));
        put(k.staxVal, Fmt(l.staxVal));
        put(k.total, Fmt(l.total));
        put(k.unitId, idText(l.unitId));
        put(k.prdId, idText(l.prdId));
        put(k.lnkNew2Id, idText(l.lnkNew2Id));
        put(k.lnkNew1Id, idText(l.lnkNew1Id));
        // The limit only has a meaning for a line taken from an offer; for others the cell stays
        // empty rather than showing 0.
        put(k.pendQty, l.lnkNew1Id > 0 ? l.pendQty.toString() : QString());
    }
    put(k.remark, l.remark);
    docservices::putRow(*fg, row, cells);
}

// The grid is first fitted to the number of entry rows, including the empty one at the end, and
// then filled from row 1.
void OrderWindow::renderGrid() {
    const int lines = int(orderEntry().rows.size());
    docservices::fitRows(*fg, lines);
    for (int r = 1; r <= lines; ++r)
        renderRow(r);
}

// Only the extra-field grid is handled. True means the key is used up, false leaves it to the
// grid.
bool OrderWindow::gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) {
    if (&grid != fgExtra) return false;
    // Typing is Backspace or a printable character without Ctrl or Alt, so shortcuts and cursor
    // keys pass through.
    const bool typing =
        key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (!typing) return false;
    if (col != kExtraValueCol) {
        // What is typed on a field's name is its value.
        grid.setCol(kExtraValueCol);
        // The key is sent again as a copy now that the cursor is on the value column, which the
        // test above lets through, so it is not passed on twice. sendEvent works at once and does
        // not take the event over, so a local one will do.
        QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        key->count());
        QCoreApplication::sendEvent(&grid, &again);
        return true;
    }
    if (orderEntry().extraEditor(row - 1) != TermsEntry::ExtraEditor::None) return false;
    ui::statusNote(&grid, QStringLiteral("This field takes no value."));
    return true;
}

// In the extra-field grid the editor depends on the row, because each field has its own check
// code. Signed and unsigned numbers share the number editor; acceptEditorKey tells them apart by
// the keys it lets in.
ui::GridEditor OrderWindow::editorKind(ui::FlexGrid& grid, int row, int col, ui::GridEditor columnKind) {
    if (&grid != fgExtra) return columnKind;
    if (col != 2) return ui::GridEditor::None;
    switch (orderEntry().extraEditor(row - 1)) {
    case TermsEntry::ExtraEditor::Text:
        return ui::GridEditor::Text;
    case TermsEntry::ExtraEditor::Number:
    case TermsEntry::ExtraEditor::Signed:
        return ui::GridEditor::Number;
    case TermsEntry::ExtraEditor::None:
        break;
    }
    return ui::GridEditor::None;
}

// Asked before a cell is opened. For lines the entry decides: it may refuse silently, refuse with
// a message, or make the edit depend on the password check. The extra-field grid passes here
// because editorKind already settles it.
bool OrderWindow::canEdit(ui::FlexGrid& grid, int row, int col) {
    OrderEntry& e = orderEntry();
    if (&grid == fg) {
        QString message, title;
        switch (e.gridKey(row - 1, col, &message, &title)) {
        case GridGate::Ignore:
            return false;
        case GridGate::Message:
            ui::MsgBox(message, ui::mb::Information, title);
            fg->setFocus();
            return false;
        case GridGate::AskPassword:
            return VLChkRgt::ChkEdtDelPass(Globals::intUserId);
        default:
            return true;
        }
    }
    if (&grid == fgTerm) {
        // The row is compared with the size before terms[row - 1] is read, so the empty row past
        // the last term is treated as one without a term. A value needs its term first, and the
        // cursor is sent back to column 1.
        if (col > 1 && (row - 1 >= e.terms.size() || !e.terms[row - 1].hasTerm())) {
            ui::MsgBox(QStringLiteral("Please select the term first."), ui::mb::Information,
                       QStringLiteral("Validation message"));
            fgTerm->setFocus();
            fgTerm->setCol(1);
            return false;
        }
        return col == 1 || col == 2;
    }
    return true;
}

// Filters single keys only; whether the whole text is a valid value is decided at the commit. Keys
// without text always pass, and an apostrophe is refused in all three grids.
bool OrderWindow::acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                                  const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty()) return true;
    const QChar c = text.at(0);
    if (c == QLatin1Char('\'')) return false;
    // Codes 46 to 57 are the point, the slash and the digits. The signed range below starts at 43
    // and so adds plus, comma and minus: '-' is 45 and passes only there.
    const bool numberKey = c.unicode() >= 46 && c.unicode() <= 57;
    if (&grid == fgExtra && col == 2) {
        switch (orderEntry().extraEditor(row - 1)) {
        case TermsEntry::ExtraEditor::Number:
            return numberKey;
        case TermsEntry::ExtraEditor::Signed:
            return c.unicode() >= 43 && c.unicode() <= 57;
        default:
            return true;
        }
    }
    if (kind == ui::GridEditor::Number) return numberKey;
    return true;
}

// Opens a list on the product or term the row already holds, found by id. Without one the
// selection is -1, which leaves an editable list empty instead of showing the choice of the last
// row edited.
void OrderWindow::prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) {
    auto* list = qobject_cast<QComboBox*>(editor);
    if (!list) return;
    const OrderEntry& e = orderEntry();
    int select = -1;
    if (&grid == fg && col == e.columns().name && row - 1 < e.rows.size() && e.rows[row - 1].hasProduct())
        select = list->findData(e.rows[row - 1].prdId);
    if (&grid == fgTerm && row - 1 < e.terms.size() && e.terms[row - 1].hasTerm())
        select = list->findData(e.terms[row - 1].termId);
    // The tax list is not editable and keeps its own selection.
    if (list->isEditable()) list->setCurrentIndex(select);
    ui::dropList(list);
}

ui::GridCommitResult OrderWindow::commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) {
    if (&grid == fg) return commitLine(commit);
    if (&grid == fgTerm) return commitTerm(commit);
    return commitExtra(commit);
}

// Hands the text to the entry by column and draws what the entry made of it. Code and name redraw
// the whole grid, since a product can add or empty a row; the other columns touch only their own
// row. The answer tells the grid whether to go on, stay, close or refuse.
ui::GridCommitResult OrderWindow::commitLine(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    OrderEntry& e = orderEntry();
    const LineColumns& k = e.columns();
    const int r = c.row - 1;
    const bool empty = c.text.trimmed().isEmpty();
    CellResult res;
    if (c.col == k.code) {
        res = e.commitText(r, k.code, c.text);
        if (refused(res)) return R::Refuse;
        renderGrid();
        linesChanged(true);
        if (!res.note.isEmpty()) ui::statusNote(this, res.note);
        if (empty) return R::Close;
        return c.byEnter ? R::Accept : R::AcceptStay;
    }
    if (c.col == k.name) {
        if (empty) {
            res = e.clearProduct(r);
            renderGrid();
            linesChanged(true);
            if (!res.note.isEmpty()) ui::statusNote(this, res.note);
            return R::Close;
        }
        res = e.commitProductName(r, c.text, c.byEnter);
        if (refused(res)) return R::Refuse;
        renderGrid();
        linesChanged(true);
        // The editor's text is replaced by the product's name as the entry holds it, so a
        // shortened or differently written entry does not remain in the cell.
        c.text = e.rows[r].prdName;
        return c.byEnter ? R::Accept : R::AcceptStay;
    }
    if (c.col == k.unit) {
        res = e.commitUnit(r, c.text);
        if (refused(res)) return R::Refuse;
        renderRow(c.row);
        // A unit changes no amounts, so linesChanged is not called here.
        return (c.byEnter && !empty) ? R::Accept : R::AcceptStay;
    }
    if (c.col == k.taxType) {
        res = e.commitTaxType(r, c.text);
        if (refused(res)) return R::Refuse;
        renderRow(c.row);
        linesChanged(false);
        return R::Accept;
    }
    if (c.col == k.remark) {
        e.commitText(r, k.remark, c.text);
        return R::Accept;
    }
    // The remaining columns are the figures. Refused empty text just closes the editor without a
    // message, while a refused number is explained and held.
    res = e.commitText(r, c.col, c.text);
    if (!res.accepted) {
        if (empty) return R::Close;
        showRefusal(res);
        return R::Refuse;
    }
    renderRow(c.row);
    linesChanged(false);
    // Taken from the cell after renderRow, so the editor's text becomes the formatted figure and
    // not the digits as typed.
    c.text = fg->TextMatrix(c.row, c.col);
    if (!res.note.isEmpty()) ui::statusNote(this, res.note);
    return empty ? R::AcceptStay : R::Accept;
}

// Leaving a product, unit or term list counts as a choice and is committed with byEnter false. In
// the other columns, the tax type among them, leaving without Enter drops what was typed.
ui::GridFocusOut OrderWindow::editorFocusOut(ui::FlexGrid& grid, int, int col) {
    const LineColumns& k = orderEntry().columns();
    if (&grid == fg && (col == k.name || col == k.unit)) return ui::GridFocusOut::Commit;
    if (&grid == fgTerm && col == 1) return ui::GridFocusOut::Commit;
    return ui::GridFocusOut::Cancel;
}

// Lines and terms are checked by the entry; a refusal shows its message and answers false.
bool OrderWindow::rowCheck(ui::FlexGrid& grid, int row) {
    CellResult r;
    if (&grid == fg)
        r = orderEntry().rowCheck(row - 1);
    else if (&grid == fgTerm)
        r = orderEntry().termRowCheck(row - 1);
    return !refused(r);
}

// A question is asked only on the code or name of a row that has a product. The size test comes
// first, so a row past the entry's end is never read.
QString OrderWindow::deleteQuestion(ui::FlexGrid& grid, int row, int col) {
    const OrderEntry& e = orderEntry();
    if (&grid != fg || (col != e.columns().code && col != e.columns().name)) return {};
    if (row - 1 >= e.rows.size() || !e.rows[row - 1].hasProduct()) return {};
    return QStringLiteral("Are you sure to delete the product?");
}

// First half of a deletion: the entry drops its row while the grid still has its own, so the row
// number still fits both.
void OrderWindow::rowAboutToBeDeleted(ui::FlexGrid& grid, int row) {
    if (&grid != fg) return;
    const CellResult r = orderEntry().deleteRow(row - 1);
    if (!r.note.isEmpty()) ui::statusNote(this, r.note);
}

// Second half, after the grid has lost its row too: drawing everything again renumbers the rows
// and brings the totals up to date.
void OrderWindow::rowDeleted(ui::FlexGrid& grid, int) {
    if (&grid != fg) return;
    renderGrid();
    linesChanged(true);
}

// An empty GridCell overrides the proposed next cell. With five extra fields the grid has six
// rows, so a value taken in row 4 leads to row 5, and one taken in row 5 leads nowhere further.
ui::GridCell OrderWindow::nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                                   bool afterCommit) {
    if (&grid == fg && afterCommit && col == orderEntry().columns().remark) return {};
    // A value taken, the next field's value is the one typed next; the last one stays.
    if (&grid == fgExtra && afterCommit)
        return row + 1 < fgExtra->Rows() ? ui::GridCell{row + 1, col} : ui::GridCell{};
    return proposed;
}

QList<QWidget*> OrderWindow::lockedInEdit() const {
    return {CmdLink};
}

docservices::DocWindow::GridCell OrderWindow::lineQuantityCell(int line) const {
    return {fg, fg->FixedRows() + line - 1, orderEntry().columns().qty};
}

// The number of rows would not do, as the entry keeps an empty row at the end; only a row with a
// product id counts.
bool OrderWindow::holdsLines() const {
    const QList<OrderLine>& rows = orderEntry().rows;
    return std::any_of(rows.begin(), rows.end(), [](const OrderLine& l) { return l.prdId > 0; });
}
