/*
 * Splits the products of a purchase order into monthly quantities with from and to dates. Picking
 * an order or loading a stored schedule fills the product grid, while the schedule grid shows the
 * entries of a single product row, the one in m_shownPrdRow. Entries for the whole document live
 * in m_entries under the product's serial number; checking a schedule row stores it there and
 * writes the sum back as the product's quantity. Before a save, prepareSave must commit the open
 * cells and store the current row, because readDoc copies m_entries and not the schedule grid.
 */
#include "orders/frmPOSch.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/MDIPur.h"
#include "core/ModalWindow.h"
#include "core/WindowRegistry.h"
#include "docservices/SearchDialogs.h"
#include "orders/SchStore.h"
#include "platform/db/BusyError.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
using namespace orders::sch;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Purchase Order Shedule");
const QString kProductFormat = QStringLiteral(
    "Sr.No|Item Code              |Descrprion                                                          "
    "|Schedule Type    |Total Quantity|   |   ");
const QString kScheduleFormat = QStringLiteral("Sr.No|Month                                  |From           "
                                               "             |To                       |Qty          "
                                               "         |   |   ");
const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");

// Product grid columns
constexpr int FgCode = 1, FgName = 2, FgType = 3, FgQty = 4, FgRate = 5, FgPrd = 6;
// Schedule grid columns
constexpr int SchMonthCol = 1, SchFrom = 2, SchTo = 3, SchQty = 4, SchMonthNo = 5, SchEntryId = 6;

// Handed to m_doc as a function rather than a value, so the ids are read from the globals at the
// time of the call.
OrderContext context() {
    return OrderContext{Globals::intNewId, Globals::intOldId, Globals::intUserId, Globals::intLocId};
}

QString numberText(const QString& text) {
    return text.trimmed();
}

// Drops the trailing zeros of a four-decimal figure: 12.5000 becomes 12.5 and 100.0000 becomes
// 100. Zeros are cut only when there is a decimal point, or 100 would shrink to 1.
QString qtyText(const Currency& c) {
    QString s = c.toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// Empty or unreadable text counts as zero, so callers need no separate error path.
Currency qtyOf(const QString& text) {
    return Currency::fromString(text.trimmed()).value_or(Currency());
}

} // namespace

// The order matters: the combo boxes must exist before SetGridKinds hands them to the grids as
// cell editors, and the window goes idle only once everything is wired.
frmPOSch::frmPOSch(QWidget* parent) : DocWindow(parent), m_doc(Globals::cnYear, Globals::cnMaster, &context) {
    setObjectName(QStringLiteral("frmPOSch"));
    setWindowTitle(kCaption);
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    toIdle();
}

// The grids call back into this window as their handler, so they are let go while it is still
// whole.
frmPOSch::~frmPOSch() {
    detachItemGrids();
}

void frmPOSch::buildControls() {
    setFormSize(11850, 6960);
    auto label = [this](const char* name, const QString& text, int left, int top, int width = 1000) {
        return Form::label(this, name, text, left, top, width);
    };
    auto date = [this](const char* name, int left, int top) {
        return Form::date(this, name, QStringLiteral("dd-MM-yyyy"), left, top, 1275);
    };
    lblShedule = label("lblShedule", QStringLiteral("Shedule No"), 330, 210);
    txtShedule = Form::edit(this, "txtShedule", 1290, 180, 1275, 285);
    label("lblSheduleDate", QStringLiteral("Date"), 3000, 270, 450);
    DTPShedule = date("DTPShedule", 3480, 180);
    label("lblSoNo", QStringLiteral("PO No"), 330, 600);
    txtSoNo = Form::edit(this, "txtSoNo", 1290, 540, 1275, 285);
    CmdSO = new QPushButton(QStringLiteral(".."), this);
    CmdSO->setObjectName(QStringLiteral("CmdSO"));
    CmdSO->setAutoDefault(false);
    QFont bold(QStringLiteral("Arial"), 9);
    bold.setBold(true);
    CmdSO->setFont(bold);
    Tw::place(CmdSO, 2670, 570, 285, 285);
    label("lblSoDate", QStringLiteral("Date"), 3000, 600, 450);
    DTPSoNo = date("DTPSoNo", 3480, 540);
    label("lblCustomer", QStringLiteral("Vendor"), 330, 990);
    txtCustomer = Form::edit(this, "txtCustomer", 1290, 900, 1275, 315);
    cboCustomer = Form::list(this, "cboCustomer", {});
    Tw::place(cboCustomer, 2640, 900, 5565, 315);
    label("lblFrDt", QStringLiteral("From Date"), 330, 1350);
    DTPFrDt = date("DTPFrDt", 1290, 1290);
    label("lblToDt", QStringLiteral("To Date"), 2790, 1350, 650);
    DTPToDt = date("DTPToDt", 3480, 1290);

    fg = addGrid("fg", 270, 1710, 11115, 2175);
    fgSch = addGrid("fgSch", 270, 3960, 7215, 1935);
    label("lblRemarks", QStringLiteral("Remarks"), 7650, 4770);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    txtRemarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Tw::place(txtRemarks, 7590, 5040, 3735, 765);

    CboSch = Form::list(this, "CboSch", {.editable = false});
    // Typed month names narrow the list and are looked up on Enter; nothing is added to it.
    CboMonth = Form::list(this, "CboMonth", {});
    // Qt's own completer is removed so that it does not complete the text alongside the list
    // filter.
    CboMonth->setCompleter(nullptr);
    ui::ListFilter::install(CboMonth);
    // These lists are hidden because the month and type lists appear only as cell editors; the
    // vendor list stands on the form itself and is shown again below.
    for (QComboBox* c : {cboCustomer, CboSch, CboMonth}) {
        Form::tint(c, Form::listGreen());
        c->hide();
    }
    cboCustomer->show();

    buildButtons({.names = {"cmdNew", "cmdEdit", "cmdDelete", "cmdSearch", "CmdPrint", "cmdSave",
                            "cmdSavePrint", "cmdCancel", "cmdClose"},
                  .lefts = {1125, 2160, 3195, 4230, 5265, 6480, 7515, 8550, 9585},
                  .widths = sameWidths(1035),
                  .top = 5970,
                  .height = 405});

    setTabChain({txtShedule, DTPShedule, CmdSO, txtCustomer, cboCustomer, DTPFrDt, DTPToDt, fg, fgSch,
                 txtRemarks, m_buttons.cmdNew});
}

void frmPOSch::SetGridKinds() {
    fg->setFormatString(kProductFormat);
    fg->setFont(QFont(QStringLiteral("Verdana"), 8));
    fg->setSerialColumn(0);
    // Rate and product id travel in zero-width columns. The id is what marks a row as holding a
    // product, see rowHasProduct.
    fg->setColWidth(FgRate, 0);
    fg->setColWidth(FgPrd, 0);
    for (int c : {FgCode, FgName, FgQty, FgRate, FgPrd})
        fg->setColumnEditor(c, ui::GridEditor::None);
    // The schedule type is the only product column that can be edited; the quantity is worked out
    // from the schedule rows.
    fg->setColumnEditor(FgType, ui::GridEditor::List, CboSch);
    fg->setEnterWrap(ui::GridEnterWrap::SameRow);

    fgSch->setFormatString(kScheduleFormat);
    fgSch->setSerialColumn(0);
    // Fixed widths so that Qty stays in view in the grid's width.
    const int widths[] = {600, 1800, 1500, 1500, 1300};
    for (int c = 0; c < 5; ++c)
        fgSch->setColWidth(c, widths[c]);
    // The month number and entry id are kept out of sight: the first tells whether a month has
    // been accepted, the second ties the row to its stored entry.
    fgSch->setColWidth(SchMonthNo, 0);
    fgSch->setColWidth(SchEntryId, 0);
    fgSch->setColumnEditor(SchMonthCol, ui::GridEditor::Combo, CboMonth);
    fgSch->setColumnEditor(SchFrom, ui::GridEditor::Date);
    fgSch->setColumnEditor(SchTo, ui::GridEditor::Date);
    fgSch->setColumnDateFormat(SchFrom, QStringLiteral("dd/MMM/yyyy"));
    fgSch->setColumnDateFormat(SchTo, QStringLiteral("dd/MMM/yyyy"));
    fgSch->setColumnEditor(SchQty, ui::GridEditor::Number);
    // Quantities go to REAL columns: none larger than comes back exactly.
    fgSch->setColumnNumberRule(SchQty, ui::NumberRule::quantity());
    fgSch->setColumnEditor(SchMonthNo, ui::GridEditor::None);
    fgSch->setColumnEditor(SchEntryId, ui::GridEditor::None);
    fgSch->textEditor()->setObjectName(QStringLiteral("txtSGrid"));
    fgSch->dateEditor()->setObjectName(QStringLiteral("DTPFrTo"));
    fgSch->dateEditor()->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    // The cells show "dd/MMM/yyyy": a date typed as a cell shows it is taken too.
    fgSch->dateEditor()->setAlsoTyped(QStringLiteral("dd/MMM/yyyy"));
    fgSch->setEnterWrap(ui::GridEnterWrap::SameRow);
    setItemGrids({fg, fgSch}, this);
    fg->textEditor()->setObjectName(QStringLiteral("txtGrid"));
    // Esc in a cell drops what is typed there; only Esc outside one asks to close.
    for (ui::FlexGrid* g : {fg, fgSch})
        g->setEscapeClosesEditor(true);

    // Enter in the grids and their editors moves between cells, so they carry the tag that keeps
    // the form's own Enter handling away.
    for (QWidget* w : std::initializer_list<QWidget*>{fg, fgSch, CboSch, CboMonth, fgSch->textEditor(),
                                                      fgSch->dateEditor(), fg->textEditor()})
        ui::setTag(w, ui::TagNoEnter);
}

void frmPOSch::PopCombos() {
    for (int m = 1; m <= 12; ++m)
        CboMonth->addItem(MonthName(m), m);
    for (const char* t : {"Annual", "Monthly", "Weekly", "Daily"})
        CboSch->addItem(QString::fromLatin1(t));
    // Adding the first item to an empty combo box selects it, so the selection is cleared once the
    // lists are filled.
    for (QComboBox* c : {CboMonth, CboSch})
        c->setCurrentIndex(-1);
}

void frmPOSch::wireControls() {
    wireStandardKeys({});
    m_monthNoDrop = std::make_unique<ui::DropSuspender>(CboMonth);
    txtShedule->setMaxLength(20);
    txtSoNo->setMaxLength(20);
    ui::KeyFilter::install(txtShedule, ui::KeyFilter::DigitsOnly);
    // The order and its vendor only come from the order list.
    txtSoNo->setReadOnly(true);
    txtCustomer->setReadOnly(true);
    cboCustomer->lineEdit()->setReadOnly(true);

    ui::Validation* v = ui::Validation::of(this);
    v->add(txtShedule, [this] { return numberLeft(); });
    keepDateInYear(DTPShedule);

    // The schedule grid follows the cursor of the product grid. The focus signal below covers a
    // return to the product grid on the same row, where no other cell is entered.
    connect(fg, &ui::FlexGrid::enterCell, this, [this](int row, int) { showRowSchedule(row); });
    connect(fg, &ui::FlexGrid::gotFocus, this, [this] { showRowSchedule(fg->Row()); });

    connectAction(m_buttons.cmdNew, [this] { cmdNew_Click(); });
    wireDocButtons();
    // The grids take the extra width and height; the remarks follow on the right.
    growWith(fg, docservices::GrowWidth | docservices::GrowHeight);
    growWith(fgSch, docservices::MoveDown);
    growWith(findChild<QWidget*>(QStringLiteral("lblRemarks")), docservices::MoveDown);
    growWith(txtRemarks, docservices::MoveDown | docservices::GrowWidth);
    for (QWidget* b : buttonChain())
        growWith(b, docservices::MoveDown);
    connect(CmdSO, &QPushButton::clicked, this, &frmPOSch::CmdSO_Click);
}

// Resets what the controls do not hold: the order, vendor and document ids, the entries and the
// stored serial numbers. It leaves the mode at Idle, so a caller starting a new document must set
// the mode afterwards.
void frmPOSch::NewDocument() {
    closeEditors();
    m_spOrdId = 0;
    m_actId = 0;
    m_ordDate = QDate();
    cboCustomer->setEditText(QString());
    lngTrnId = 0;
    setMode(docservices::DocMode::Idle);
    m_shownPrdRow = 0;
    m_entries.clear();
    m_storedSrNo.clear();
}

// Empties the controls and then the state behind them, and leaves the grids read-only until a new
// document or an edit opens them.
void frmPOSch::clearDocument() {
    LibFun01::ClearCtrls(this);
    NewDocument();
    for (ui::FlexGrid* g : {fg, fgSch}) {
        g->renumber();
        g->setReadOnlyView(true);
    }
    for (QPushButton* b : {m_buttons.cmdNew, m_buttons.cmdSearch, m_buttons.cmdCancel, m_buttons.cmdClose})
        b->setEnabled(true);
}

void frmPOSch::toView() {
    const docservices::DocButtons& b = m_buttons;
    for (QPushButton* w :
         {b.cmdNew, b.cmdSearch, b.cmdEdit, b.cmdDelete, b.cmdPrint, b.cmdCancel, b.cmdClose})
        w->setEnabled(true);
    for (QPushButton* w : {b.cmdSave, b.cmdSavePrint})
        w->setEnabled(false);
    fg->setEnabled(true);
    fgSch->setEnabled(true);
    for (ui::FlexGrid* g : {fg, fgSch})
        g->setReadOnlyView(true);
}

// The grid callbacks test this before they change or store anything, so a schedule that is merely
// shown stays as loaded.
bool frmPOSch::editable() const {
    return m_bAddNew || m_editing;
}

// The number is proposed before anything is cleared, so a busy file leaves the shown document in
// place. After another database error the new document still opens, with an empty number to be
// typed.
void frmPOSch::cmdNew_Click() {
    QString proposed;
    try {
        proposed = QString::number(m_doc.proposeNumber(QString()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
        // A busy file: the window stays as it was, for New again.
        if (db::IsBusy(e)) return;
    }
    LibFun01::EnableCtrls(this);
    LibFun01::ClearCtrls(this);
    NewDocument();
    for (ui::FlexGrid* g : {fg, fgSch}) {
        g->renumber();
        g->setReadOnlyView(false);
    }
    txtShedule->setText(proposed);
    setMode(docservices::DocMode::New);
    // The order date comes with the picked order, so it is switched off again after EnableCtrls.
    DTPSoNo->setEnabled(false);
    txtShedule->setFocus();
    txtShedule->selectAll();
}

// Checks the number against those already used, for new documents only. An empty number passes
// here, and so does one whose lookup failed: the error is shown, but the user is not held in the
// field.
bool frmPOSch::numberLeft() {
    if (!m_bAddNew) return true;
    const QString t = txtShedule->text().trimmed();
    if (t.isEmpty()) return true;
    try {
        if (!SchNoUsed(Globals::cnYear, context(), t.toLongLong())) return true;
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
        return true;
    }
    ui::MsgBox(numberUsedText(), ui::mb::Information, kValidation);
    txtShedule->selectAll();
    return false;
}

// The order can be chosen only for a new schedule; CmdSO is also among the controls locked in an
// edit.
void frmPOSch::CmdSO_Click() {
    if (!m_bAddNew) return;
    const qint32 chosen = docservices::SearchDocument(DocSearch::Kind::OpenOrder, kPurchaseOrder, this);
    if (chosen > 0) PickOrder(chosen);
}

// Both ways to fail come before the first control is written, so a refused order leaves the
// earlier pick untouched.
bool frmPOSch::PickOrder(qint32 spOrdId) {
    OrderPick p;
    try {
        p = orders::sch::PickOrder(Globals::cnYear, Globals::cnMaster, context(), spOrdId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
        return false;
    }
    if (!p.ok) {
        ui::MsgBox(p.message, ui::mb::Information, kValidation);
        return false;
    }
    txtSoNo->setText(p.header.ordNo);
    DTPSoNo->setDate(p.header.ordDate);
    m_spOrdId = p.header.spOrdId;
    m_actId = p.header.actId;
    m_ordDate = p.header.ordDate;
    txtCustomer->setText(p.header.actCode);
    cboCustomer->setEditText(p.header.actName);
    // Rows stored for the products of an earlier pick do not belong to this order.
    m_entries.clear();
    m_storedSrNo.clear();
    // One row is the header alone; the product rows of the earlier pick go.
    fg->setRows(1);
    for (const SchLine& l : p.lines)
        fg->AddItem(QStringList{QString::number(l.srNo), l.prdCode, l.prdName, QString(), qtyText(l.qty),
                                l.rate.toString(4), QString::number(l.prdId)}
                        .join(QLatin1Char('\t')));
    // A closing row without a product id follows the products. With three lines it carries number
    // 4, and readDoc skips it.
    fg->AddItem(QString::number(p.lines.size() + 1));
    fg->moveTo(1, FgType);
    // Called directly, so the schedule grid is refilled whether or not the move above raised
    // enterCell.
    showRowSchedule(1);
    return true;
}

// False for the header, for rows outside the grid and for the closing row, whose empty id reads as
// 0.
bool frmPOSch::rowHasProduct(int row) const {
    return row >= 1 && row < fg->Rows() && fg->TextMatrix(row, FgPrd).toInt() > 0;
}

// Takes the row as typed, dates and quantity still as text, for CheckSchRow to judge. Empty month
// number and id cells read as 0.
SchRowText frmPOSch::schRow(int row) const {
    SchRowText r;
    r.monthName = fgSch->TextMatrix(row, SchMonthCol);
    r.frText = fgSch->TextMatrix(row, SchFrom);
    r.toText = fgSch->TextMatrix(row, SchTo);
    r.qtyText = fgSch->TextMatrix(row, SchQty);
    r.month = fgSch->TextMatrix(row, SchMonthNo).toInt();
    r.entryId = fgSch->TextMatrix(row, SchEntryId).toInt();
    return r;
}

// Refills the schedule grid for one product row. The editor is closed first so that an open cell
// cannot end up among another product's rows. A row without a product sets m_shownPrdRow to 0,
// which blocks editing and storing.
void frmPOSch::showRowSchedule(int prdRow) {
    fgSch->closeEditor();
    m_shownPrdRow = rowHasProduct(prdRow) ? prdRow : 0;
    fgSch->setRows(1);
    if (m_shownPrdRow) {
        // Entries are looked up by the serial number in column 0, so the product grid must be
        // numbered correctly before this runs.
        const int srNo = fg->TextMatrix(prdRow, 0).toInt();
        for (const SchEntry& e : m_entries.ofRow(srNo))
            fgSch->AddItem(QStringList{QString(), e.monthName, DateText(e.frDt), DateText(e.toDt),
                                       qtyText(e.qty), QString::number(e.month), QString::number(e.id)}
                               .join(QLatin1Char('\t')));
    }
    // A blank row for the next month closes the list: a product with two entries gives four rows,
    // header included.
    fgSch->AddItem(QString());
    fgSch->renumber();
    fgSch->moveTo(1, SchMonthCol);
}

// Only rows with a product must have a quantity above zero; the closing row passes, so the cursor
// can leave it.
bool frmPOSch::ChkGridRow(int row) {
    if (!rowHasProduct(row) || qtyOf(fg->TextMatrix(row, FgQty)) > Currency()) return true;
    ui::MsgBox(QStringLiteral("Quantity should not be zero."), ui::mb::Information, kValidationLower);
    return false;
}

// Checks a schedule row and, when it is in order, also stores it, so this is more than a test.
// With no product shown there is nothing to store under and the row passes.
bool frmPOSch::ChkSchRow(int row) {
    if (row < 1 || row >= fgSch->Rows() || !m_shownPrdRow) return true;
    const SchRowText r = schRow(row);
    const Refusal refusal = CheckSchRow(r);
    if (!refusal.ok()) {
        ui::MsgBox(refusal.message, ui::mb::Information, refusal.title);
        return false;
    }
    const int srNo = fg->TextMatrix(m_shownPrdRow, 0).toInt();
    if (r.month > 0) {
        // The id goes back into the hidden column so that a later check of this row hands store
        // the same id again.
        const qint32 id = m_entries.store(r, srNo);
        fgSch->setTextMatrix(row, SchEntryId, QString::number(id));
    }
    // Once a product has entries, their sum replaces its quantity: an ordered 100 with months of
    // 30 and 50 shows 80. Without entries the ordered quantity stays.
    if (!m_entries.ofRow(srNo).isEmpty())
        fg->setTextMatrix(m_shownPrdRow, FgQty, qtyText(m_entries.total(srNo)));
    return true;
}

// Returning true swallows the key. F3 switches between the grids, but only after the row being
// left passes its check; going from the schedule to the products this way also stores the row.
bool frmPOSch::gridKeyPress(ui::FlexGrid& grid, int row, int col, QKeyEvent* key) {
    Q_UNUSED(col);
    if (m_dropTypedAhead) return true;
    if (!editable()) return false;
    if (key->key() == Qt::Key_F3) {
        if (&grid == fg) {
            if (ChkGridRow(row) && rowHasProduct(row)) {
                showRowSchedule(row);
                fgSch->setFocus();
            }
        } else if (ChkSchRow(row)) {
            fg->setFocus();
        }
        return true;
    }
    // The schedule grid takes keys only under a product.
    if (&grid == fgSch && !m_shownPrdRow && !key->text().isEmpty() && key->key() != Qt::Key_Return &&
        key->key() != Qt::Key_Enter)
        return true;
    return false;
}

// Decides whether a cell may open for editing. In the schedule grid the month comes first, because
// a row without a month number is not stored by ChkSchRow.
bool frmPOSch::canEdit(ui::FlexGrid& grid, int row, int col) {
    if (!editable()) return false;
    if (&grid == fg) {
        if (col != FgType) return false;
        if (!rowHasProduct(row)) {
            ui::MsgBox(QStringLiteral("Please select the product first."), ui::mb::Information,
                       kValidationLower);
            return false;
        }
        return true;
    }
    if (!m_shownPrdRow) return false;
    if (col > SchMonthCol && fgSch->TextMatrix(row, SchMonthNo).toInt() <= 0) {
        ui::MsgBox(QStringLiteral("Please select the month first."), ui::mb::Information, kValidationLower);
        fgSch->moveTo(row, SchMonthCol);
        // The rest of the figure, typed with the refused key, is not a month:
        // the keys already queued are dropped, those typed from now on count.
        m_dropTypedAhead = true;
        // Until the event loop reaches this queued call, gridKeyPress swallows the keys that
        // arrive.
        QMetaObject::invokeMethod(
            this, [this] { m_dropTypedAhead = false; }, Qt::QueuedConnection);
        return false;
    }
    // Leaves out the serial number and the two hidden columns.
    return col >= SchMonthCol && col <= SchQty;
}

bool frmPOSch::acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                               const QKeyEvent& key) {
    return ui::FlexGridHandler::acceptEditorKey(grid, row, col, kind, key);
}

void frmPOSch::prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) {
    Q_UNUSED(row);
    Q_UNUSED(col);
    Q_UNUSED(editor);
    Q_UNUSED(grid);
}

// Judges the text of a cell before it is taken. Accept takes c.text, which may have been
// reformatted here; Refuse rejects the typing; Close ends the editing without taking it. Several
// branches also change neighbouring cells or m_entries themselves.
ui::GridCommitResult frmPOSch::commitCell(ui::FlexGrid& grid, ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    const QString text = c.text.trimmed();
    if (&grid == fg) {
        if (c.col != FgType) return R::Close;
        if (!text.isEmpty() && SchTypeCode(text).isEmpty()) {
            ui::MsgBox(QStringLiteral("Schedule type is not correct."), ui::mb::Information, kValidation);
            return R::Refuse;
        }
        // Text of blanks alone is stored as empty, which is allowed here: the type may be left
        // open while editing.
        c.text = text.isEmpty() ? QString() : c.text;
        return R::Accept;
    }
    switch (c.col) {
    case SchMonthCol: {
        if (text.isEmpty()) {
            // An emptied month removes the schedule row.
            const qint32 id = fgSch->TextMatrix(c.row, SchEntryId).toInt();
            if (id > 0) m_entries.remove(id);
            const int srNo = fg->TextMatrix(m_shownPrdRow, 0).toInt();
            // The product's quantity must follow the removal: with 30 and 50 stored, dropping the
            // 50 leaves 30. A row that was not yet stored has id 0 and changes no total.
            if (id > 0) fg->setTextMatrix(m_shownPrdRow, FgQty, qtyText(m_entries.total(srNo)));
            // A row above the last is taken out altogether. Its editor is closed first, and the
            // result is Close because the cell no longer exists to receive text.
            if (c.row < fgSch->Rows() - 1) {
                fgSch->closeEditor();
                fgSch->RemoveItem(c.row);
                fgSch->renumber();
                return R::Close;
            }
            // The last row is emptied instead of removed, so there is still a blank row to type
            // in. Clearing the id keeps a new month there from being stored under the removed
            // entry.
            for (int col = SchMonthCol; col <= SchEntryId; ++col)
                fgSch->setTextMatrix(c.row, col, QString());
            c.text.clear();
            return R::Accept;
        }
        const int month = MonthNumber(text);
        if (month == 0) {
            ui::MsgBox(QStringLiteral("The following month not found.") + QLatin1Char('\n') + c.text,
                       ui::mb::Information, QStringLiteral("Informative message"));
            return R::Refuse;
        }
        // From here on canEdit opens the dates and quantity of this row.
        fgSch->setTextMatrix(c.row, SchMonthNo, QString::number(month));
        // A month typed in the last row uses up the blank one, so another is added: with the
        // header and one blank row, the grid grows from two rows to three.
        if (c.row == fgSch->Rows() - 1) {
            fgSch->setRows(fgSch->Rows() + 1);
            fgSch->renumber();
        }
        return R::Accept;
    }
    case SchFrom:
    case SchTo: {
        // A date is taken only on Enter; leaving the cell another way drops it.
        if (!c.byEnter) return R::Close;
        // A refused figure in an empty cell leaves it empty.
        if (!fgSch->dateEditor()->shownDate().isValid()) return R::Close;
        // The day is compared with the rows above it in the shown product, not with those below:
        // for row 3 these are rows 1 and 2, and for row 1 the list is empty.
        QList<SchRowText> above;
        for (int r = 1; r < c.row; ++r)
            above.append(schRow(r));
        if (DayAlreadyScheduled(c.date, above)) {
            ui::MsgBox(alreadyDefinedText(), ui::mb::Information, kValidation);
            return R::Refuse;
        }
        c.text = DateText(c.date);
        return R::Accept;
    }
    case SchQty: {
        if (!c.byEnter || text.isEmpty()) return R::Close;
        const std::optional<Currency> q = Currency::fromString(text);
        // Unreadable text, zero and negative figures are refused. A good figure is rewritten in
        // short form, so 12.50 becomes 12.5.
        if (!q || !(*q > Currency())) return R::Refuse;
        c.text = qtyText(*q);
        return R::Accept;
    }
    default:
        return R::Close;
    }
}

ui::GridCell frmPOSch::nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                                bool afterCommit) {
    // Enter on the quantity returns to the month of the same row instead of running into the
    // hidden columns.
    if (&grid == fgSch && col == SchQty) return {row, SchMonthCol};
    // The schedule type moves on to the total; from the total Enter goes back to the code.
    if (&grid == fg && col >= FgQty) return {row, FgCode};
    Q_UNUSED(afterCommit);
    return proposed;
}

// Outside a new document or an edit every row passes, so browsing is not held up, and ChkSchRow,
// which stores as well as checks, is not reached.
bool frmPOSch::rowCheck(ui::FlexGrid& grid, int row) {
    if (!editable()) return true;
    return &grid == fg ? ChkGridRow(row) : ChkSchRow(row);
}

// The question is put only on the code or name of a product row; elsewhere the text stays empty.
QString frmPOSch::deleteQuestion(ui::FlexGrid& grid, int row, int col) {
    if (&grid != fg || !editable() || (col != FgCode && col != FgName) || !rowHasProduct(row)) return {};
    return QStringLiteral("Are you sure to delete the product?");
}

// Must run while the row still exists, since its serial number is the key to the entries to be
// dropped. Row 1 matches index 0 of m_storedSrNo; for a new schedule that list is empty and the
// range test skips it.
void frmPOSch::rowAboutToBeDeleted(ui::FlexGrid& grid, int row) {
    if (&grid != fg) return;
    m_entries.removeProductRow(fg->TextMatrix(row, 0).toInt());
    if (row >= 1 && row <= m_storedSrNo.size()) m_storedSrNo.removeAt(row - 1);
}

void frmPOSch::rowDeleted(ui::FlexGrid& grid, int row) {
    Q_UNUSED(row);
    if (&grid != fg) return;
    // Numbering comes before the refill, because showRowSchedule finds the entries by serial
    // number.
    fg->renumber();
    showRowSchedule(fg->Row());
}

// Gathers the document from the controls, the ids kept in members and m_entries. Text still open
// in a cell is not included, which is why prepareSave comes first.
SchDoc frmPOSch::readDoc() const {
    SchDoc d;
    SchHeader& h = d.header;
    h.spOrdSchId = lngTrnId;
    h.schNo = txtShedule->text();
    h.schDate = DTPShedule->date();
    h.frDt = DTPFrDt->date();
    h.toDt = DTPToDt->date();
    h.remarks = txtRemarks->toPlainText();
    h.spOrdId = m_spOrdId;
    h.actId = m_actId;
    h.ordDate = m_ordDate;
    for (int r = 1; r < fg->Rows(); ++r) {
        if (!rowHasProduct(r)) continue;
        SchLine l;
        l.srNo = fg->TextMatrix(r, 0).toInt();
        l.prdCode = fg->TextMatrix(r, FgCode);
        l.prdName = fg->TextMatrix(r, FgName);
        l.schType = fg->TextMatrix(r, FgType);
        l.qty = qtyOf(fg->TextMatrix(r, FgQty));
        l.rate = qtyOf(fg->TextMatrix(r, FgRate));
        l.prdId = fg->TextMatrix(r, FgPrd).toInt();
        // Grid row r matches index r - 1. Where nothing was loaded, as in a new schedule, value
        // gives the default instead of reading past the end.
        l.storedSrNo = m_storedSrNo.value(r - 1);
        d.lines.append(l);
    }
    d.entries = m_entries;
    return d;
}

// Shows the first refusal and puts the cursor on the control it concerns, so the user can correct
// it at once.
bool frmPOSch::ChkBeforeSave() {
    const SaveCheck c = CheckBeforeSave(readDoc());
    if (c.ok()) return true;
    ui::MsgBox(c.message, ui::mb::Information, c.title);
    switch (c.focus) {
    case SaveFocus::Number:
        txtShedule->setFocus();
        break;
    case SaveFocus::Vendor:
        txtCustomer->setFocus();
        break;
    case SaveFocus::SchDate:
        DTPShedule->setFocus();
        break;
    case SaveFocus::FrDt:
        DTPFrDt->setFocus();
        break;
    case SaveFocus::ToDt:
        DTPToDt->setFocus();
        break;
    case SaveFocus::Grid:
        // Row 0 means the refusal names no particular line, so the grid cursor stays where it is.
        if (c.row > 0) fg->moveTo(c.row, FgType);
        fg->setFocus();
        break;
    case SaveFocus::None:
        break;
    }
    return false;
}

bool frmPOSch::prepareSave() {
    if (!editable()) return false;
    // A row typed in the schedule grid is stored before anything is checked.
    fgSch->commitAsEnter();
    fg->commitAsEnter();
    // An editor still open after the commit holds text that was refused, so the save stops there.
    if (fgSch->isEditing() || fg->isEditing()) return false;
    // The cursor has not left this row, so the usual row check may not have run. Without this call
    // its latest figures could be missing from m_entries.
    if (!ChkSchRow(fgSch->Row())) {
        fgSch->setFocus();
        return false;
    }
    return true;
}

void frmPOSch::readControls() {
    m_doc.doc = readDoc();
}

void frmPOSch::saved(const docservices::DocOutcome&) {
    toIdle();
    m_buttons.cmdNew->setFocus();
}

// Loading comes before any control is changed here, so a failed load returns with the fields as
// they were. The window then goes idle first and is filled afterwards.
bool frmPOSch::ShowDocument(qint32 spOrdSchId) {
    const std::optional<SchDoc> d = readOrShow(2, [this, spOrdSchId] {
        return loadShown(spOrdSchId, [&] {
            return LoadSchedule(Globals::cnYear, Globals::cnMaster, context(), spOrdSchId);
        });
    });
    if (!d) return false;
    toIdle();
    const SchHeader& h = d->header;
    lngTrnId = h.spOrdSchId;
    txtShedule->setText(h.schNo);
    DTPShedule->setDate(h.schDate);
    DTPFrDt->setDate(h.frDt);
    DTPToDt->setDate(h.toDt);
    txtRemarks->setPlainText(h.remarks);
    txtSoNo->setText(h.ordNo);
    DTPSoNo->setDate(h.ordDate);
    m_spOrdId = h.spOrdId;
    m_actId = h.actId;
    m_ordDate = h.ordDate;
    txtCustomer->setText(h.actCode);
    cboCustomer->setEditText(h.actName);
    m_entries = d->entries;
    m_storedSrNo.clear();
    fg->setRows(1);
    for (const SchLine& l : d->lines) {
        // Appended in step with the grid rows, which keeps index and row together for readDoc and
        // rowAboutToBeDeleted.
        m_storedSrNo.append(l.storedSrNo);
        fg->AddItem(QStringList{QString::number(l.srNo), l.prdCode, l.prdName, l.schType, qtyText(l.qty),
                                l.rate.toString(4), QString::number(l.prdId)}
                        .join(QLatin1Char('\t')));
    }
    fg->AddItem(QString::number(d->lines.size() + 1));
    fg->moveTo(1, FgCode);
    showRowSchedule(1);
    lngTemp = lngTrnId;
    // The schedule as it reads now, so that an edit or delete can tell it
    // from a later one under the same key.
    setDocumentShown();
    toView();
    return true;
}

qint32 frmPOSch::searchDocument() {
    return docservices::SearchDocument(DocSearch::Kind::Schedule, kPurchaseOrder, this);
}

// Opens the grids for editing. When the schedule is already used by a later document, the focus
// goes to the from date, because the disabled schedule date could not take it.
void frmPOSch::editStarted(const docservices::DocUse& use) {
    // A schedule a later document took from keeps its date.
    if (use.used)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPShedule, txtCustomer, cboCustomer})
            w->setEnabled(false);
    for (ui::FlexGrid* g : {fg, fgSch})
        g->setReadOnlyView(false);
    (use.used ? static_cast<QWidget*>(DTPFrDt) : static_cast<QWidget*>(DTPShedule))->setFocus();
}

// An edit keeps the schedule's number and the order it was made for; only the rest can change.
QList<QWidget*> frmPOSch::lockedInEdit() const {
    return {CmdSO, DTPSoNo, txtShedule};
}

QString frmPOSch::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete this order schedule?");
}

// The second button, No, is preselected, so a stray Enter does not delete.
int frmPOSch::deleteQuestionButtons() const {
    return ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2;
}

void frmPOSch::afterDelete() {
    m_buttons.cmdNew->setFocus();
}

QWidget* frmPOSch::startFocus() const {
    return m_buttons.cmdNew;
}

QString frmPOSch::shownNumber() const {
    return numberText(txtShedule->text());
}

// Right after a save the id comes from savedId, since lngTrnId belongs to the document on show and
// is reset to 0 by NewDocument.
bool frmPOSch::printDocument(bool justSaved) {
    return ModalWindow::show(QStringLiteral("RptSOSch"),
                             printHandOver(kPurchaseOrder, justSaved ? savedId() : lngTrnId)) != nullptr;
}

// A line's quantity is the sum of its months: the cursor goes to its first month's quantity.
void frmPOSch::focusRefusedLine(int line) {
    if (!rowHasProduct(line)) return;
    fg->closeEditor();
    fg->moveTo(line, FgQty);
    showRowSchedule(line);
    // More than two rows means header, at least one entry and the blank row, so there is a
    // quantity to correct. With just the blank row the user must begin with a month.
    fgSch->moveTo(1, fgSch->Rows() > 2 ? SchQty : SchMonthCol);
    fgSch->setFocus();
}
