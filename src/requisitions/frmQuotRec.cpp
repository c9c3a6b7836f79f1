/*
 * Enters, shows, edits, deletes and prints received quotations. QuotGrid holds the lines and terms
 * and decides what may be typed; the two grids only display it, so a change goes to QuotGrid first
 * and is then drawn again by renderLines or renderTerms. Grid rows count from 1 below the heading
 * while QuotGrid's rows count from 0, hence the row - 1 in the handlers. The header lives in the
 * controls, apart from the party id, which setParty keeps. For a save, prepareSave closes the open
 * cell, ChkBeforeSave checks, and readControls hands the document to m_doc.
 */
#include "requisitions/frmQuotRec.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ListFill.h"
#include "core/ModalWindow.h"
#include "core/SessionContext.h"
#include "docservices/GridText.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "orders/LineCellStep.h"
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
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace requisitions;
using docservices::gridHeading;
using docservices::idText;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Quotation Received");
const QString kInformative = QStringLiteral("Informative message");
const orders::LineColumns kLineCells{.code = QColCode, .name = QColName, .unit = QColUnit};

// Reads the session at each call, so a look-up uses the company, year and user in force at that
// moment. It is a plain function because m_doc takes its address.
QuotContext context() {
    return Globals::SessionContext<QuotContext>();
}

} // namespace

// The order of the calls matters: SetGridKinds needs the grids and lists from buildControls, and
// wireControls connects controls that must already exist. The lists are filled before the wiring,
// and toIdle comes last, on a complete window. m_grid looks things up through m_lookups, which
// therefore has to exist first.
frmQuotRec::frmQuotRec(QWidget* parent)
    : DocWindow(parent),
      m_lookups(std::make_unique<orders::DbOrderLookups>(Globals::cnMaster, Globals::intNewId)),
      m_grid(std::make_unique<QuotGrid>(*m_lookups)), m_doc(Globals::cnYear, Globals::cnMaster, &context) {
    setObjectName(QStringLiteral("frmQuotRec"));
    setWindowTitle(kCaption);
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    toIdle();
}

frmQuotRec::~frmQuotRec() {
    // The grids call back into this window, and as child widgets they are destroyed only by the
    // base class, after m_grid and m_lookups are gone. They are cut off here while those members
    // still exist.
    detachItemGrids();
}

void frmQuotRec::buildControls() {
    setFormSize(11745, 7050);
    auto label = [this](const char* name, const QString& text, int left, int top, int width) {
        return Form::label(this, name, text, left, top, width);
    };
    auto edit = [this](const char* name, int left, int top, int width) {
        return Form::edit(this, name, left, top, width);
    };
    auto date = [this](const char* name, int left, int top) {
        return Form::date(this, name, QStringLiteral("dd/MM/yyyy"), left, top, 1455);
    };
    auto green = [](QWidget* w) { Form::tint(w, Form::listGreen()); };

    label("lblDoc", QStringLiteral("Doc"), 120, 390, 420);
    label("lblPrefix", QStringLiteral("Prefix"), 600, 90, 1200);
    TxtDocPrefix = edit("TxtDocPrefix", 600, 360, 1260);
    buildBrowseArrows(1890, 345, 165, 5);
    label("lblNo", QStringLiteral("No"), 2250, 90, 1200);
    TxtDocNo = edit("TxtDocNo", 2250, 360, 1260);
    label("lblDate", QStringLiteral("Date"), 3630, 90, 1200);
    DTPDate = date("DTPDate", 3630, 360);
    label("lblBillNo", QStringLiteral("Your Ref No."), 5220, 90, 2000);
    TxtBillNo = edit("TxtBillNo", 5220, 360, 2430);
    label("lblBillDate", QStringLiteral("Bill Date"), 7770, 90, 1400);
    DTPBillDate = date("DTPBillDate", 7770, 360);

    label("lblParty", QStringLiteral("Party"), 120, 825, 480);
    TxtParty = edit("TxtParty", 600, 780, 1260);
    CmbParty = Form::list(this, "CmbParty", {});
    green(CmbParty);
    Tw::place(CmbParty, 1890, 780, 7335, 315);

    Fg = addGrid("Fg", 120, 1200, 11445, 2955);

    label("lblNetCap", QStringLiteral("Net"), 9000, 4245, 400);
    LblNet = new QLabel(this);
    LblNet->setObjectName(QStringLiteral("LblNet"));
    LblNet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNet->setFrameShape(QFrame::Box);
    LblNet->setAutoFillBackground(true);
    LblNet->setFont(QFont(QStringLiteral("Verdana"), 8));
    green(LblNet);
    ui::setTag(LblNet, ui::TagVal);
    Tw::place(LblNet, 9450, 4215, 2115, 285);

    fgTerm = addGrid("fgTerm", 120, 4590, 7665, 1395);
    label("lblRmk", QStringLiteral("Narration :"), 7920, 4590, 1400);
    txtRmk = new QPlainTextEdit(this);
    txtRmk->setObjectName(QStringLiteral("txtRmk"));
    txtRmk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Tw::place(txtRmk, 7920, 4860, 3645, 1125);

    // These lists are the drop-down editors of grid cells, not controls of the form, so they start
    // hidden and stay out of the tab chain.
    auto list = [this, &green](const char* name) {
        QComboBox* c = Form::list(this, name, {.maxVisible = 12});
        green(c);
        c->hide();
        return c;
    };
    cmbPrd = list("cmbPrd");
    cmbUnit = list("cmbUnit");
    cmbTerm = list("cmbTerm");
    cmbTerm->setFont(QFont(QStringLiteral("Verdana"), 8));

    buildButtons({.lefts = rowLefts(300, sameWidths(1155), 90),
                  .widths = sameWidths(1155),
                  .top = 6210,
                  .height = 405});

    // Sets the tab order by hand, since the order of creation differs: the party list, for one,
    // has to lead into the line grid, then the terms and the narration, and only then the buttons.
    setTabChain(QList<QWidget*>{TxtDocPrefix, TxtDocNo, DTPDate, TxtBillNo, DTPBillDate, TxtParty, CmbParty,
                                Fg, fgTerm, txtRmk} +
                buttonChain());
}

void frmQuotRec::SetGridKinds() {
    // One heading for each column, in the order of the QCol numbers, because cells are addressed
    // by those numbers everywhere else. The two empty headings belong to the product and unit ids.
    const QStringList lineFormat{gridHeading("Sr.", 3),
                                 gridHeading("Prod.Code", 9),
                                 gridHeading("Product Name", 64),
                                 gridHeading("Qty", 10, true),
                                 gridHeading("Unit", 10),
                                 gridHeading("Rate", 23, true),
                                 gridHeading("Amount", 24, true),
                                 gridHeading("Disc. Rate", 15, true),
                                 gridHeading("Disc Val", 15, true),
                                 gridHeading("Total Amount", 24, true),
                                 gridHeading("", 3),
                                 gridHeading("", 3)};
    Fg->setFormatString(lineFormat.join(QLatin1Char('|')));
    Fg->setSerialColumn(QColSrNo);
    // The id columns get no width: they carry the ids along with the row but are not shown.
    Fg->setColWidth(QColPrdId, 0);
    Fg->setColWidth(QColUnitId, 0);
    Fg->setEnterWrap(ui::GridEnterWrap::SameRow);
    docservices::setColumnKinds(*Fg, QColCode, QuotColCount, &QuotColKind,
                                [this](int c) { return c == QColName ? cmbPrd : cmbUnit; });
    // Quantities go to REAL columns: none larger than comes back exactly.
    Fg->setColumnNumberRule(QColQty, ui::NumberRule::quantity());
    // Rows are at least as high as the drop-down list, so that it fits the cell it opens over.
    Fg->setRowHeightMin(Tw::fromPx(cmbPrd->sizeHint().height()));
    Fg->textEditor()->setObjectName(QStringLiteral("txtGrid"));

    const QStringList termFormat{gridHeading("Sr.", 3), gridHeading("Terms", 75), gridHeading("Value", 82),
                                 gridHeading("", 3)};
    fgTerm->setFont(QFont(QStringLiteral("Verdana"), 8));
    fgTerm->setFormatString(termFormat.join(QLatin1Char('|')));
    fgTerm->setSerialColumn(TColSrNo);
    fgTerm->setColWidth(TColTermId, 0);
    fgTerm->setEnterWrap(ui::GridEnterWrap::SameRow);
    fgTerm->setColumnEditor(TColTerm, ui::GridEditor::Combo, cmbTerm);
    fgTerm->setColumnEditor(TColValue, ui::GridEditor::Text);
    fgTerm->setColumnEditor(TColTermId, ui::GridEditor::None);
    fgTerm->setRowHeightMin(Tw::fromPx(cmbTerm->sizeHint().height()));
    fgTerm->textEditor()->setObjectName(QStringLiteral("txtValue"));

    for (QWidget* w : std::initializer_list<QWidget*>{Fg, Fg->textEditor(), cmbPrd, cmbUnit, cmbTerm,
                                                      fgTerm->textEditor()})
        ui::setTag(w, ui::TagNoEnter);
    setItemGrids({Fg, fgTerm}, this);
    // Esc in a cell drops what is typed there; only Esc outside one asks to close.
    for (ui::FlexGrid* g : {Fg, fgTerm})
        g->setEscapeClosesEditor(true);
    for (QComboBox* c : {CmbParty, cmbPrd, cmbUnit, cmbTerm})
        ui::ListFilter::install(c);
}

void frmQuotRec::PopCombos() {
    ListFill::fill(
        CmbParty,
        [this] {
            CmbParty->clear();
            for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId))
                CmbParty->addItem(p.name, p.actId);
            // A combo box selects its first item by itself when it is filled from empty. Without
            // this line a new window would show the first party as if it had been chosen.
            CmbParty->setCurrentIndex(-1);
        },
        [](const std::exception& e) { LibFun01::ShowInfoError(2, e); });
    // Products belong to a company, so they are filtered by it; the term and unit lists below are
    // common to all companies. The id comes first in each query and is what prepareEditor later
    // searches the list by.
    fillMasterList(cmbPrd,
                   QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"),
                   {Globals::intNewId});
    fillMasterList(cmbTerm, QStringLiteral("SELECT TermId, TermName FROM TermMst ORDER BY TermName"), {});
    fillMasterList(cmbUnit, QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"), {});
}

void frmQuotRec::wireControls() {
    setNumberSeries({[this](const QString& prefix, qint64 no) {
                         return FindQuotation(Globals::cnYear, context(), prefix, no);
                     },
                     [this] { NewDocument(); }, QStringLiteral("Do you want to add new Quotation?"),
                     DTPDate});
    wireStandardKeys({Fg->textEditor(), fgTerm->textEditor()});
    wireNumberBox(TxtDocPrefix, 20, TxtDocNo, 18);
    ui::KeyFilter::install(TxtParty, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(CmbParty, ui::KeyFilter::NoApostrophe);

    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtParty, [this] { return partyCodeLeft(); });
    v->add(CmbParty, [this] { return partyNameLeft(); });
    // QuotGrid keeps its own copy of the date. The signal comes only when the date really changes,
    // so NewDocument and ShowDocument also set the copy directly.
    connect(DTPDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_grid->docDate = d; });

    connectAction(m_buttons.cmdNew, [this] { cmdNew_Click(); });
    wireDocButtons();

    // The terms grid widens with the line grid; the narration on its right moves right.
    growBelow(Fg, [this](QWidget* w) -> unsigned {
        if (w == fgTerm) return docservices::GrowWidth;
        // In the original layout the terms grid ends at 120 + 7665 = 7785, so the narration at
        // 7920 and the net at 9450 count as standing to its right. Buttons are left out and keep
        // their place sideways.
        if (!qobject_cast<QPushButton*>(w) && w->geometry().left() > fgTerm->geometry().right())
            return docservices::MoveRight;
        return 0;
    });
}

// Starts an empty quotation. Cell editors are closed before the rows beneath them are cleared, and
// lngTrnId becomes 0, which header() passes on as the id of a quotation not stored yet.
void frmQuotRec::NewDocument() {
    enableIdleControls();
    closeEditors();
    setParty(0);
    CmbParty->setCurrentIndex(-1);
    // Needed besides the index: a name typed by hand already has index -1, so setting -1 again
    // changes nothing and the text would stay.
    CmbParty->setEditText(QString());
    lngTrnId = 0;
    m_grid->clear();
    m_grid->docDate = DTPDate->date();
    renderLines();
    renderTerms();
    // The prefix is proposed last, so a failed read costs only the proposal: the message is shown
    // and the empty quotation is ready for typing.
    try {
        TxtDocPrefix->setText(ProposePrefix(Globals::cnYear, context()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
}

// Leaves the grids read-only, so nothing can be typed into lines that belong to no document. They
// open again in newUnderNumber for a new quotation or in editStarted for a stored one.
void frmQuotRec::clearDocument() {
    closeEditors();
    clearForNumber();
    for (ui::FlexGrid* g : {Fg, fgTerm})
        g->setReadOnlyView(true);
}

void frmQuotRec::newUnderNumber() {
    for (ui::FlexGrid* g : {Fg, fgTerm})
        g->setReadOnlyView(false);
    m_buttons.cmdSave->setEnabled(true);
}

// The party id is kept in three places: m_actId for the header, the tag of the code box, and
// QuotGrid. Change it only through here so that they agree; 0 means no party.
void frmQuotRec::setParty(qint32 actId) {
    m_actId = actId;
    ui::setTag(TxtParty, idText(actId));
    m_grid->actId = actId;
}

// Finds the party by its typed code and fills in the name. An empty code passes without touching
// the party, since the name box decides then. An unknown code is refused and leaves the earlier
// party in place, while an account that exists but is no party also clears it.
bool frmQuotRec::partyCodeLeft() {
    if (TxtParty->text().trimmed().isEmpty()) return true;
    const QString notFound = QStringLiteral("There is no party with this code.");
    const std::optional<TypedAccount> a = findTypedAccount(true, TxtParty->text());
    if (!a) {
        ui::MsgBox(notFound, ui::mb::OKOnly);
        return false;
    }
    if (!Parties::isPartyGroupType(a->groupType)) {
        ui::MsgBox(notFound, ui::mb::OKOnly);
        setParty(0);
        CmbParty->setCurrentIndex(-1);
        CmbParty->setEditText(QString());
        return false;
    }
    setParty(a->actId);
    const int i = CmbParty->findData(a->actId);
    CmbParty->setCurrentIndex(i);
    // The party may be missing from the list, for example when it was added after the list was
    // filled. findData then gives -1 and the name is written as plain text.
    if (i < 0) CmbParty->setEditText(a->name);
    return true;
}

// The counterpart of partyCodeLeft: finds the account by name and fills in the code. Here an empty
// name does clear the party, code box included.
bool frmQuotRec::partyNameLeft() {
    const QString name = CmbParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        setParty(0);
        return true;
    }
    const std::optional<TypedAccount> a = findTypedAccount(false, name);
    if (!a) {
        ui::MsgBox(QStringLiteral("There is no account with this name!"), ui::mb::Exclamation,
                   QStringLiteral("Search message"));
        return false;
    }
    if (!Parties::isPartyGroupType(a->groupType)) {
        ui::MsgBox(QStringLiteral("There is no party with this name."), ui::mb::OKOnly);
        TxtParty->clear();
        setParty(0);
        return false;
    }
    TxtParty->setText(a->code);
    setParty(a->actId);
    return true;
}

// Draws all lines anew from QuotGrid, because one changed cell can alter other figures of the line
// and the net.
void frmQuotRec::renderLines() {
    const QList<QuotLine>& rows = m_grid->rows();
    docservices::fitRows(*Fg, int(rows.size()));
    for (int r = 1; r <= rows.size(); ++r) {
        const QuotLine& l = rows[r - 1];
        QStringList cells(QuotColCount);
        cells[QColSrNo] = QString::number(r);
        cells[QColCode] = l.prdCode;
        cells[QColName] = l.prdName;
        // A line without a product keeps its figures blank instead of showing zeros.
        if (l.hasProduct()) {
            cells[QColQty] = l.qtyText;
            cells[QColUnit] = l.unitName;
            cells[QColRate] = QuotFmt(l.rate);
            cells[QColAmount] = QuotFmt(l.amount);
            cells[QColDiscRate] = QuotFmt(l.discRate);
            cells[QColDiscVal] = QuotFmt(l.discVal);
            cells[QColTotal] = QuotFmt(l.total);
            cells[QColPrdId] = idText(l.prdId);
            cells[QColUnitId] = idText(l.unitId);
        }
        docservices::putRow(*Fg, r, cells);
    }
    // An entry row at 0 means that no line stands above it yet, so the net stays blank.
    LblNet->setText(m_grid->entryRow() > 0 ? QuotFmt(m_grid->net()) : QString());
}

void frmQuotRec::renderTerms() {
    const QList<QuotTerm>& terms = m_grid->termRows();
    docservices::fitRows(*fgTerm, int(terms.size()));
    for (int r = 1; r <= terms.size(); ++r) {
        const QuotTerm& t = terms[r - 1];
        docservices::putRow(*fgTerm, r, {QString::number(r), t.termName, t.value, idText(t.termId)});
    }
}

// Nothing can be edited while a quotation is only on view. Otherwise QuotGrid judges the cell,
// ShowVerdict shows its message if there is one, and after a refusal the focus goes back to the
// grid.
bool frmQuotRec::canEdit(ui::FlexGrid& grid, int row, int col) {
    if (!typing()) return false;
    if (&grid == Fg) {
        const CellVerdict v = m_grid->canEdit(row - 1, col);
        if (!orders::ShowVerdict(v)) {
            Fg->setFocus();
            return false;
        }
        return true;
    }
    const CellVerdict v = m_grid->canEditTerm(row - 1, col);
    if (!orders::ShowVerdict(v)) {
        fgTerm->setFocus();
        // A refusal in the value column leads back to the term, which has to be chosen first.
        if (col > TColTerm) fgTerm->setCol(TColTerm);
        return false;
    }
    return true;
}

bool frmQuotRec::acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind,
                                 const QKeyEvent& key) {
    // The terms keep apostrophes; the line grid drops them.
    if (&grid == fgTerm) return true;
    return ui::FlexGridHandler::acceptEditorKey(grid, row, col, kind, key);
}

void frmQuotRec::prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) {
    auto* list = qobject_cast<QComboBox*>(editor);
    if (!list) return;
    const int i = row - 1;
    qint32 id = 0;
    if (&grid == Fg && i < m_grid->rows().size())
        id = col == QColName ? m_grid->rows()[i].prdId : m_grid->rows()[i].unitId;
    if (&grid == fgTerm && i < m_grid->termRows().size()) id = m_grid->termRows()[i].termId;
    // The same list serves every row, so it must be set each time. A row without an id gets -1, or
    // the list would still show the choice made in another row.
    list->setCurrentIndex(id > 0 ? list->findData(id) : -1);
    ui::dropList(list);
}

ui::GridCommitResult frmQuotRec::commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) {
    return &grid == Fg ? commitLine(commit) : commitTerm(commit);
}

// Left to the cell step shared with the orders; kLineCells tells it which columns hold the code,
// name and unit, and the last callback redraws the lines after a change.
ui::GridCommitResult frmQuotRec::commitLine(ui::GridCommit& c) {
    return orders::CommitGridLineCell(
        *m_grid, kLineCells, *Fg, c, [this](const CellVerdict& v) { orders::ShowVerdict(v, this); },
        [this] { renderLines(); });
}

// Stores a typed term or value in QuotGrid and tells the grid what to do with the editor. A
// refused term keeps the editor open after Enter but lets it close when the focus has moved
// elsewhere, so the user is not held in the cell.
ui::GridCommitResult frmQuotRec::commitTerm(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    const int r = c.row - 1;
    if (c.col == TColTerm) {
        if (c.text.trimmed().isEmpty()) {
            m_grid->commitTerm(r, QString());
            // Emptying a term deletes its row, except for the entry row, which must remain for the
            // next term. With terms in rows 0 and 1 and the entry row at 2, emptying row 1 removes
            // it and emptying row 2 only clears it.
            if (r != m_grid->termEntryRow()) m_grid->removeTermRow(r);
            renderTerms();
            return R::Close;
        }
        if (!orders::ShowVerdict(m_grid->commitTerm(r, c.text))) return c.byEnter ? R::Refuse : R::Close;
        renderTerms();
        return c.byEnter ? R::Accept : R::AcceptStay;
    }
    // A value is stored only on Enter and only when something was typed; in other cases the editor
    // closes and the stored value stays.
    if (c.col == TColValue && c.byEnter && !c.text.isEmpty()) {
        m_grid->commitTermValue(r, c.text);
        renderTerms();
        return R::Accept;
    }
    return R::Close;
}

ui::GridFocusOut frmQuotRec::editorFocusOut(ui::FlexGrid& grid, int, int col) {
    // The product and term lists check what they hold when left; the text editors drop it.
    if ((&grid == Fg && col == QColName) || (&grid == fgTerm && col == TColTerm))
        return ui::GridFocusOut::Commit;
    // The unit list also ends up here, so a unit picked but not entered is dropped like typed
    // text.
    return ui::GridFocusOut::Cancel;
}

bool frmQuotRec::rowCheck(ui::FlexGrid& grid, int row) {
    // A quotation on view passes unchecked, so that moving through its rows is never blocked.
    if (!typing()) return true;
    return orders::ShowVerdict(&grid == Fg ? m_grid->checkRow(row - 1) : m_grid->checkTermRow(row - 1));
}

QString frmQuotRec::deleteQuestion(ui::FlexGrid& grid, int row, int) {
    // Only a filled term row of a quotation being typed gets a question. Lines of the other grid,
    // the term entry row and anything on view get an empty text.
    if (&grid != fgTerm || !typing() || row - 1 >= m_grid->termEntryRow()) return {};
    return QStringLiteral("Are you sure to delete this entry?");
}

void frmQuotRec::rowAboutToBeDeleted(ui::FlexGrid& grid, int row) {
    // The term leaves QuotGrid first; rowDeleted then redraws the grid from what remains, which
    // also renumbers the serials.
    if (&grid == fgTerm) m_grid->removeTermRow(row - 1);
}

void frmQuotRec::rowDeleted(ui::FlexGrid& grid, int) {
    if (&grid == fgTerm) renderTerms();
}

ui::GridCell frmQuotRec::nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed,
                                  bool afterCommit) {
    // After a value the cursor returns to the term of the same row instead of running on into the
    // hidden id column.
    if (&grid == fgTerm && afterCommit && col == TColValue) return {row, TColTerm};
    // After the discount value Enter reaches the total; from the total (past
    // the hidden id columns) it goes back to the code of the same row.
    if (&grid == Fg && col >= QColTotal) return {row, QColCode};
    return proposed;
}

// Gathers the header from the controls for both the check and the save. A number box that is empty
// or holds no number gives 0.
QuotHeader frmQuotRec::header() const {
    QuotHeader h;
    h.spId = lngTrnId;
    h.docPref = TxtDocPrefix->text();
    h.docNo = TxtDocNo->text().trimmed().toLongLong();
    h.docDate = DTPDate->date();
    h.billNo = TxtBillNo->text();
    h.billDate = DTPBillDate->date();
    h.actId = m_actId;
    h.partyCode = TxtParty->text();
    h.partyName = CmbParty->currentText();
    h.narration = txtRmk->toPlainText();
    return h;
}

// The open cell is committed before the rows are read; if it is refused, the save stops here.
bool frmQuotRec::prepareSave() {
    // Only a quotation being typed or edited is written; one on view never is.
    return typing() && commitItemEditors();
}

// Checks a copy of what is on screen with the function of the same name in the namespace, shows
// its messages and puts the focus where the fault is.
bool frmQuotRec::ChkBeforeSave() {
    QuotDoc doc = m_grid->toDoc(header());
    const QuotCheck c = requisitions::ChkBeforeSave(doc, Globals::dtYearFrDt, Globals::dtYearToDt);
    if (!c.dateNote.isEmpty()) {
        ui::MsgBox(c.dateNote, ui::mb::Information, kQuotCheckTitle);
        // The check may have moved the date into the year, but only in its copy. Writing it back
        // to the control lets readControls pick it up, even when the check then fails for another
        // reason.
        DTPDate->setDate(doc.header.docDate);
    }
    if (c.ok) return true;
    ui::MsgBox(c.message, ui::mb::Information, kQuotCheckTitle);
    switch (c.field) {
    case QuotField::Party:
        TxtParty->setFocus();
        break;
    case QuotField::DocNo:
        TxtDocNo->setFocus();
        break;
    case QuotField::Grid:
        if (c.line >= 0) Fg->moveTo(c.line + 1, QColTotal);
        Fg->setFocus();
        break;
    case QuotField::None:
        break;
    }
    return false;
}

void frmQuotRec::readControls() {
    // Built anew from the screen, so it contains the date that ChkBeforeSave may have corrected.
    m_doc.doc = m_grid->toDoc(header());
    m_doc.yearFrom = Globals::dtYearFrDt;
    m_doc.yearTo = Globals::dtYearToDt;
}

// Loads the quotation before touching any control, so a failed read or a missing key leaves the
// window as it was and returns false. The header is filled first, then QuotGrid, then the grids
// are drawn from it; documentShown comes last, when everything is in place.
bool frmQuotRec::ShowDocument(qint32 spId) {
    const std::optional<QuotDoc> d = readOrShow(3, [this, spId] {
        return loadShown(spId,
                         [&] { return LoadQuotation(Globals::cnYear, Globals::cnMaster, context(), spId); });
    });
    if (!d) return false;
    closeEditors();
    const QuotHeader& h = d->header;
    lngTrnId = h.spId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPDate->setDate(h.docDate);
    TxtBillNo->setText(h.billNo);
    DTPBillDate->setDate(h.billDate);
    TxtParty->setText(h.partyCode);
    setParty(h.actId);
    const int i = CmbParty->findData(h.actId);
    CmbParty->setCurrentIndex(i);
    // A party no longer in the list still shows the name that came with the quotation.
    if (i < 0) CmbParty->setEditText(h.partyName);
    txtRmk->setPlainText(h.narration);
    m_grid->docDate = h.docDate;
    m_grid->load(*d);
    renderLines();
    renderTerms();
    documentShown({Fg, fgTerm});
    return true;
}

qint32 frmQuotRec::searchDocument() {
    return docservices::SearchDocument(DocSearch::Kind::Document, kQuotation, this);
}

// Opens the grids that were read-only while the quotation was on view and starts the edit at the
// date.
void frmQuotRec::editStarted(const docservices::DocUse&) {
    for (ui::FlexGrid* g : {Fg, fgTerm})
        g->setReadOnlyView(false);
    reloadNumber();
    DTPDate->setFocus();
}

QString frmQuotRec::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete the bill?");
}

void frmQuotRec::afterDelete() {
    m_buttons.cmdUp->setFocus();
}

QString frmQuotRec::firstOfSeriesText() const {
    return QStringLiteral("First Bill of the series");
}

QString frmQuotRec::lastOfSeriesText() const {
    return QStringLiteral("Last Bill of the series");
}

QString frmQuotRec::noRecordsTitle() const {
    return QStringLiteral("Search Bill");
}

bool frmQuotRec::printDocument(bool justSaved) {
    // Right after a save the quotation to print is the one just written, otherwise the one on
    // screen. The result is true only when the print window could be opened.
    return ModalWindow::show(QStringLiteral("RptQuotBill"),
                             printHandOver(kQuotation, justSaved ? savedId() : lngTrnId)) != nullptr;
}
