/*
 * Runs a window that lists purchase bills for a date span and an optional party, lets the user
 * mark each as passed or not with a remark, and saves the marks. Show reads the bills, fills the
 * grid and keeps the same bills in m_entry->listed. Save goes through SaveDocument of the base
 * window, with the hooks overridden here committing the open editor and gathering the marks. Bills
 * must be shown first: ClearForm leaves Save and Print disabled until CmdShow_Click enables them.
 * The grid calls back into the window for keys, edit permission, commits and cursor moves.
 */
#include "invoices/FrmBillPass.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/MDIPur.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01Forms.h"
#include "core/WindowRegistry.h"
#include "core/mdlDate.h"
#include "docservices/Parties.h"
#include "docservices/frmActMst.h"
#include "invoices/BillPass.h"
#include "invoices/BillPassEntry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QValidator>

using namespace invoices::billpass;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Bill Passing Entry");
// The captions stand in the order of the Col constants, from Sr. at 0 to SpId at 7; moving one
// means changing the other.
const QString kGridFormat =
    QStringLiteral("Sr.|Bill Date           |Supplier Bill No      |Amount             "
                   "|GRN No           |Passed (Y/N)|Remarks                          |SpId");

// Holds the remark editor to kRemarkLength whole characters.
class RemarkLimit : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and reports it as acceptable, so a paste that is too long is cut
    // to fit instead of being rejected whole.
    State validate(QString& input, int& pos) const override {
        input = FitRemark(input, pos);
        return Acceptable;
    }
};

// A key that takes the cursor out of the remark cell commits the remark first,
// as the grid does when its editor loses the focus: Shift+Tab from the list
// reaches Close, which takes an open editor away uncommitted, and the arrows
// move the cursor without one.
class LeaveKeys : public QObject {
public:
    explicit LeaveKeys(ui::FlexGrid* grid) : QObject(grid->textEditor()), m_grid(grid) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_grid->isEditing()) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !m_grid->commitEditor(); // refused: the editor keeps the key and the focus
        default:
            return false;
        }
    }

private:
    ui::FlexGrid* m_grid;
};

} // namespace

// The order of these calls matters: SetGridKinds and PopCombos use the controls buildControls
// creates, and ClearForm comes last to set the dates and disabled buttons the window opens with.
FrmBillPass::FrmBillPass(QWidget* parent)
    : DocWindow(parent), m_entry(std::make_unique<BillPassEntry>(Globals::cnYear)) {
    setObjectName(QStringLiteral("FrmBillPass"));
    setWindowTitle(kCaption);
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    LibFun01::ClearLockCtrls(this);
    ClearForm();
}

// The grid is a child widget, so Qt deletes it in the base class destructor, after the
// FlexGridHandler part of this object is gone. Detaching the handler here keeps the grid from
// calling into it during that time.
FrmBillPass::~FrmBillPass() {
    if (Fg) Fg->setHandler(nullptr);
}

void FrmBillPass::buildControls() {
    setFormSize(11910, 6660);
    auto label = [this](const char* name, const QString& text, int left, int top, int width) {
        return Form::label(this, name, text, left, top, width);
    };
    auto date = [this](const char* name, int left, int top) {
        return Form::date(this, name, QStringLiteral("dd/MM/yyyy"), left, top, 1395);
    };
    label("lblFrDate", QStringLiteral("From Date"), 240, 300, 900);
    DTPFrDate = date("DTPFrDate", 1200, 240);
    label("lblToDate", QStringLiteral("To Date"), 2820, 300, 700);
    DTPToDate = date("DTPToDate", 3600, 240);
    label("lblParty", QStringLiteral("Party"), 5280, 300, 600);
    TxtParty = Form::edit(this, "TxtParty", 5880, 240, 1200);
    CmbParty = Form::list(this, "CmbParty", {});
    Tw::place(CmbParty, 7140, 240, 4425, 315);

    Fg = new ui::FlexGrid(this);
    Fg->setObjectName(QStringLiteral("Fg"));
    Tw::place(Fg, 240, 720, 11325, 4920);

    auto button = [this](const char* name, const QString& text, int left) {
        return Tw::button(this, name, text, left, 5820, 1155, 405);
    };
    CmdShow = button("CmdShow", QStringLiteral("&Show"), 3840);
    CmdSave = button("CmdSave", QStringLiteral("&Save"), 5040);
    CmdCancel = button("CmdCancel", QStringLiteral("&Clear"), 6240);
    CmdPrint = button("CmdPrint", QStringLiteral("&Print"), 7440);
    CmdClose = button("CmdClose", QStringLiteral("C&lose"), 8640);

    // Show and the filter fields are disabled while a list is on screen, so Shift+Tab from the
    // grid passes over them and wraps round to Close.
    setTabChain(
        {DTPFrDate, DTPToDate, TxtParty, CmbParty, CmdShow, Fg, CmdSave, CmdCancel, CmdPrint, CmdClose});
}

void FrmBillPass::SetGridKinds() {
    Fg->setFormatString(kGridFormat);
    const QFont verdana(QStringLiteral("Verdana"), 8);
    Fg->setFont(verdana);
    Fg->textEditor()->setFont(verdana);
    Fg->textEditor()->setObjectName(QStringLiteral("txtGrid"));
    Fg->textEditor()->setValidator(new RemarkLimit(Fg->textEditor()));
    Fg->textEditor()->installEventFilter(new LeaveKeys(Fg));
    Fg->setSerialColumn(ColSr);
    Fg->setRowHeightMin(300);
    // SpId has no width but still holds the bill's id, which readControls, canEdit and
    // showHeldBackMarks read back from the row.
    Fg->setColWidth(ColSpId, 0);
    // Passed has no editor because gridKeyPress sets its text directly from the Y and N keys.
    for (int c : {ColDate, ColBillNo, ColAmount, ColGrn, ColPassed, ColSpId})
        Fg->setColumnEditor(c, ui::GridEditor::None);
    Fg->setColumnEditor(ColRemark, ui::GridEditor::Text);
    Fg->setColAlignment(ColAmount, ui::GridAlign::Right);
    Fg->setEnterWrap(ui::GridEnterWrap::SameRow);
    Fg->setHandler(this);
    ui::setTag(Fg, ui::TagNoEnter);
    ui::setTag(Fg->textEditor(), ui::TagNoEnter);
}

void FrmBillPass::PopCombos() {
    CmbParty->clear();
    try {
        for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId))
            CmbParty->addItem(p.name, p.actId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(1, e);
    }
    CmbParty->setCurrentIndex(-1);
}

void FrmBillPass::wireControls() {
    ui::applyKeyboardConvention(this);
    ui::EnterTab::of(this)->setCancelButton(CmdClose);
    // Clear and Close must work even while the party code or name is invalid, so moving to them
    // does not run the party checks.
    ui::setCausesValidation(CmdCancel, false);
    ui::setCausesValidation(CmdClose, false);
    ui::KeyFilter::install(TxtParty, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(CmbParty, ui::KeyFilter::NoApostrophe);

    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CmbParty, [this] { return CmbPartyValidate(); });

    connect(CmdShow, &QPushButton::clicked, this, &FrmBillPass::CmdShow_Click);
    connect(CmdSave, &QPushButton::clicked, this, [this] { CmdSave_Click(); });
    connect(CmdPrint, &QPushButton::clicked, this, &FrmBillPass::CmdPrint_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmBillPass::CmdCancel_Click);
    connect(CmdClose, &QPushButton::clicked, this, &FrmBillPass::CmdClose_Click);

    // The list takes the extra width and height; the buttons stay under it.
    growWith(Fg, docservices::GrowWidth | docservices::GrowHeight);
    for (QPushButton* b : {CmdShow, CmdSave, CmdCancel, CmdPrint, CmdClose})
        growWith(b, docservices::MoveDown);
}

// Returns the window to its opening state: filter fields open, no party (lngActId 0), and the grid
// cut to its header row and disabled. The open editor is closed first, before its row goes away.
void FrmBillPass::ClearForm() {
    Fg->closeEditor();
    CmdSave->setEnabled(false);
    CmdPrint->setEnabled(false);
    CmdCancel->setEnabled(true);
    CmdClose->setEnabled(true);
    DTPFrDate->setEnabled(true);
    DTPFrDate->setDate(Globals::dtYearFrDt);
    DTPToDate->setEnabled(true);
    DTPToDate->setDate(LibFun01::DateOrYearEnd(mdlDate::today()));
    TxtParty->clear();
    lngActId = 0;
    bPartyAsked = false;
    CmbParty->setCurrentIndex(-1);
    CmbParty->setEditText(QString());
    Fg->setRows(1);
    Fg->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtParty, CmbParty, CmdShow})
        w->setEnabled(true);
}

// The bills are read before anything on screen changes, so a database error leaves the grid and
// the filter as they were.
void FrmBillPass::CmdShow_Click() {
    // lngActId comes from the last successful party check, not from the text now in the party
    // boxes; 0 means no party was chosen.
    BillFilter f{Globals::intNewId, Globals::intOldId, DTPFrDate->date(), DTPToDate->date(), lngActId};
    QList<BillRow> bills;
    try {
        bills = ListBills(Globals::cnYear, f);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
        return;
    }
    Fg->closeEditor();
    Fg->setRows(1);
    m_entry->listed.clear();
    int intRow = 0;
    for (const BillRow& b : bills) {
        ++intRow;
        m_entry->listed.insert(b.spId, b);
        Fg->AddItem(QStringList{QString::number(intRow), b.billDate.toString(QStringLiteral("dd/MMM/yyyy")),
                                b.billNo, LibFun01::FormatNum(b.amount, 2), b.grnNo, b.passText, b.remark,
                                QString::number(b.spId)}
                        .join(QLatin1Char('\t')));
    }
    // The filter stays locked until Clear, so the rows on screen keep matching the dates and party
    // shown above them.
    for (QWidget* w : std::initializer_list<QWidget*>{DTPFrDate, DTPToDate, TxtParty, CmbParty, CmdShow})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{CmdSave, CmdPrint, Fg})
        w->setEnabled(true);
    // With no bills found only the header row is left, and there is no row 1 to move to.
    if (Fg->Rows() > 1) Fg->moveTo(1, ColDate);
    Fg->setFocus();
}

docservices::DocEntry& FrmBillPass::docEntry() {
    return *m_entry;
}

void FrmBillPass::closeEditors() {
    Fg->closeEditor();
}

// Takes over a remark still being typed, as Enter would. An editor that stays open means the
// commit was refused, and the result is false.
bool FrmBillPass::prepareSave() {
    Fg->commitAsEnter();
    return !Fg->isEditing();
}

void FrmBillPass::readControls() {
    QList<PassMark> marks;
    for (int r = 1; r < Fg->Rows(); ++r) {
        const qint32 spId = Fg->TextMatrix(r, ColSpId).toInt();
        if (spId > 0) marks << PassMark{spId, Fg->TextMatrix(r, ColPassed), Fg->TextMatrix(r, ColRemark)};
    }
    m_entry->setMarks(marks);
}

// Only the status text changes here, and afterSave is overridden as empty, so the list stays on
// screen for further marks.
void FrmBillPass::saved(const docservices::DocOutcome&) {
    const int n = m_entry->last.written;
    setStatus(n == 1 ? QStringLiteral("Pass mark of 1 bill saved.")
                     : QStringLiteral("Pass marks of %1 bills saved.").arg(n));
}

bool FrmBillPass::CmdSave_Click() {
    // The previous result is wiped first: a save that stops early, for example at prepareSave,
    // would otherwise leave the old changed ids for showHeldBackMarks to process again.
    m_entry->last = PassSaveResult();
    const bool ok = SaveDocument();
    showHeldBackMarks();
    return ok;
}

// A bill the save held back as changed meanwhile shows the mark and remark
// stored for it now, and is taken as listed with them: the list shows what
// is saved, and a row left as it now reads is not written.
void FrmBillPass::showHeldBackMarks() {
    for (const qint32 spId : std::as_const(m_entry->last.changed)) {
        std::optional<QString> terms;
        try {
            terms = StoredTerms(Globals::cnYear, spId);
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(2, e);
            return;
        }
        // Without stored terms there is nothing to show, so the row keeps what the user typed.
        if (!terms) continue;
        for (int r = 1; r < Fg->Rows(); ++r) {
            if (Fg->TextMatrix(r, ColSpId).toInt() != spId) continue;
            Fg->setTextMatrix(r, ColPassed, PassTextOf(*terms));
            Fg->setTextMatrix(r, ColRemark, RemarkOf(*terms));
        }
        if (const auto b = m_entry->listed.find(spId); b != m_entry->listed.end()) b->terms = *terms;
    }
}

bool FrmBillPass::printDocument(bool) {
    return ModalWindow::show(QStringLiteral("RptBillPass"), printHandOver(kPurchaseBill, 0)) != nullptr;
}

// Calls the inherited cmdPrint_Click, a different function whose name differs only in the case of
// its first letter.
void FrmBillPass::CmdPrint_Click() {
    cmdPrint_Click();
}

void FrmBillPass::CmdCancel_Click() {
    ui::Validation::clearPending(this);
    ClearForm();
    DTPFrDate->setFocus();
}

void FrmBillPass::CmdClose_Click() {
    ui::Validation::clearPending(this);
    if (ui::MsgBox(QStringLiteral("Are you sure to Quit?"),
                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2) != ui::mb::Yes)
        return;
    // When the window sits in an MDI subwindow, that frame is what gets closed; standing alone it
    // closes itself.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sw->close();
    else
        close();
}

// A known code sets lngActId and selects the same party in CmbParty. An unknown code or a failed
// read returns false and leaves the earlier party in force. An empty code changes nothing;
// clearing the party is done through CmbPartyValidate.
bool FrmBillPass::TxtPartyValidate() {
    const QString code = TxtParty->text().trimmed();
    if (code.isEmpty()) return true;
    std::optional<Parties::Party> p;
    try {
        p = Parties::ByCode(Globals::cnMaster, Globals::intNewId, code);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!p) {
        ui::MsgBox(QStringLiteral("There is no party with this code."), ui::mb::OKOnly);
        return false;
    }
    lngActId = p->actId;
    bPartyAsked = false;
    QAUtil01::SelCombo(CmbParty, p->actId, p->name);
    return true;
}

// The name decides the party and fills in its code; a blank name clears both code and lngActId.
bool FrmBillPass::CmbPartyValidate() {
    const QString name = CmbParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        lngActId = 0;
        return true;
    }
    std::optional<Parties::Party> p;
    try {
        p = Parties::ByName(Globals::cnMaster, Globals::intNewId, name);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(4, e);
        return false;
    }
    if (p) {
        // bPartyAsked is set when a name was offered for adding at an earlier check; finding it
        // now means the party exists, so the list needs the entry.
        if (bPartyAsked) listAddedParty(CmbParty, name, p->actId);
        bPartyAsked = false;
        TxtParty->setText(p->code);
        lngActId = p->actId;
        return true;
    }
    // The check fails even if the party gets added, so the focus stays; the next check finds the
    // name and takes the id.
    bPartyAsked = AddPartyFromDoc(name, QStringLiteral("party"));
    return false;
}

// True swallows the key, false leaves it to the grid.
bool FrmBillPass::gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) {
    if (&grid != Fg || row < 1) return false;
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return false; // the grid moves on (nextCell)
    // Keys without printable text, such as arrows, go to the grid; Backspace is swallowed except
    // on the remark.
    if (key->text().isEmpty() || !key->text().at(0).isPrint()) {
        return k != Qt::Key_Backspace ? false : col != ColRemark;
    }
    // Y or y writes kPassed, N or n writes kNotPassed; other printable keys are swallowed and the
    // mark stays.
    if (col == ColPassed) {
        const QChar c = key->text().at(0).toUpper();
        if (c == QLatin1Char('Y')) Fg->setTextMatrix(row, col, kPassed);
        if (c == QLatin1Char('N')) Fg->setTextMatrix(row, col, kNotPassed);
        return true;
    }
    if (col != ColRemark) return true; // locked columns ignore typing
    return key->text() == QLatin1String("'");
}

bool FrmBillPass::canEdit(ui::FlexGrid& grid, int row, int col) {
    return &grid == Fg && row >= 1 && col == ColRemark && Fg->TextMatrix(row, ColSpId).toInt() > 0;
}

ui::GridCommitResult FrmBillPass::commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) {
    if (&grid != Fg) return ui::GridCommitResult::Close;
    // The remark is taken however its editor is left (Enter, a click, Tab, a
    // save); an emptied editor leaves the remark as it was.
    if (commit.text.isEmpty()) return ui::GridCommitResult::Close;
    commit.text = LeftChars(commit.text, kRemarkLength);
    return ui::GridCommitResult::Accept;
}

// Enter walks the row cell by cell, for example from Passed (5) to Remark (6) and then back to
// Bill Date (1), staying on the same row.
ui::GridCell FrmBillPass::nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed, bool) {
    if (&grid != Fg) return proposed;
    if (col >= ColRemark) return {row, ColDate}; // Enter on the remark goes back to the row's first column
    return {row, col + 1};
}
