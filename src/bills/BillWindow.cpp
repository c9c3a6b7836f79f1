/*
 * Shared behaviour of the bill entry windows: it lays out controls, wires the grid and the keys,
 * checks product, packing, unit and excisable goods entries, and hands a bill over to search and
 * print. A derived window must have created Fg, the combo boxes and the buttons before the
 * routines that use them run, and it names its grid columns through productColumn() and
 * quantityColumn(), by which the row routines here recognise a filled line. A failed product or
 * goods read is reported to the user and becomes an empty or false result, so callers get no
 * db::DbError from those checks.
 */
#include "bills/BillWindow.h"

#include "bills/ExciseGoods.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ModalWindow.h"
#include "core/SessionContext.h"
#include "docservices/GridText.h"
#include "docservices/SearchDialogs.h"
#include "docservices/mdlTextPrint.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace bills;
namespace Tw = ui::Twips;

BillWindow::BillWindow(QWidget* parent)
    : DocWindow(parent),
      m_lookups(std::make_unique<orders::DbOrderLookups>(Globals::cnMaster, Globals::intNewId)) {}

BillWindow::~BillWindow() {
    // finishGrid made this window the grid's handler. Qt deletes child widgets in the QWidget
    // destructor, after this class's part is gone, so the link is cut here to keep a late grid
    // call from reaching a destroyed object. Fg is null if no grid was created.
    if (Fg) Fg->setHandler(nullptr);
}

Currency BillWindow::num(const QString& text) {
    return orders::Num(text);
}

InvoiceContext BillWindow::context() const {
    InvoiceContext c = Globals::SessionContext<InvoiceContext>();
    // The status is set on a local copy, through the virtual contextStatus(), so a derived window
    // can supply its own.
    c.sttsId = contextStatus();
    return c;
}

QString BillWindow::contextStatus() const {
    // An empty session status falls back to "1", so the context carries a status even when the
    // session has none.
    return Globals::strSttsId.isEmpty() ? kEnteredDirectly : Globals::strSttsId;
}

QLabel* BillWindow::label(const QString& text, int left, int top, int width) {
    return ui::Form::label(this, nullptr, text, left, top, width);
}

QLineEdit* BillWindow::edit(const char* name, int left, int top, int width, int height) {
    return ui::Form::edit(this, name, left, top, width, height);
}

ui::DatePicker* BillWindow::date(const char* name, int left, int top, int width, int height) {
    return ui::Form::date(this, name, QStringLiteral("dd/MM/yyyy"), left, top, width, height);
}

QComboBox* BillWindow::combo(const char* name, int left, int top, int width, bool editable) {
    QComboBox* c = ui::Form::list(this, name, {editable});
    // The list helper takes no position, so the box is placed here, in twips, with the common box
    // height.
    Tw::place(c, left, top, width, kBoxHeight);
    return c;
}

QLabel* BillWindow::value(const char* name, int left, int top, int width, int height) {
    return ui::Form::figure(this, name, left, top, width, height);
}

void BillWindow::buildBillButtons(int left, int top, int width, int height, int step, bool printShown) {
    ButtonRow row;
    row.top = top;
    row.height = height;
    row.widths = sameWidths(width);
    // Print and Save & Print (places 4 and 6) take no place when hidden.
    for (size_t i = 0, x = size_t(left); i < row.lefts.size(); ++i) {
        // The place is recorded before x moves on, so a hidden button shares its left edge with
        // the next one. With left 100, step 900 and printing hidden, places 3 to 7 get 2800, 3700,
        // 3700, 4600 and 4600, and the visible buttons show no gap.
        row.lefts[i] = int(x);
        if (printShown || (i != 4 && i != 6)) x += size_t(step);
    }
    buildButtons(row);
    const docservices::DocButtons& b = m_buttons;
    CmdNew = b.cmdNew;
    CmdEdit = b.cmdEdit;
    CmdDelete = b.cmdDelete;
    CmdSearch = b.cmdSearch;
    CmdPrint = b.cmdPrint;
    CmdSave = b.cmdSave;
    CmdsavePrint = b.cmdSavePrint;
    CmdCancel = b.cmdCancel;
    CmdClose = b.cmdClose;
    if (!printShown)
        for (QPushButton* p : {CmdPrint, CmdsavePrint})
            p->hide(); // kept for their states
}

void BillWindow::setColumnKinds(int first, int count, int lastShown, int (*kind)(int)) {
    docservices::setColumnKinds(*Fg, first, count, kind);
    // A zero width hides the column while its cells stay usable for values such as the ids
    // commitListCell writes. With lastShown 14 and count 18, columns 15 to 17 are hidden.
    for (int c = lastShown + 1; c < count; ++c)
        Fg->setColWidth(c, 0);
}

void BillWindow::finishGrid(std::initializer_list<QWidget*> lists) {
    Fg->textEditor()->setObjectName(QStringLiteral("txtGrid"));
    Fg->setEnterWrap(ui::GridEnterWrap::SameRow);
    Fg->setHandler(this);
    ui::setTag(Fg, ui::TagNoEnter);
    ui::setTag(Fg->textEditor(), ui::TagNoEnter);
    for (QWidget* w : lists)
        ui::setTag(w, ui::TagNoEnter);
}

void BillWindow::fillGridLists() {
    // Products are limited to the session's NewId; packings and units are read without such a
    // filter.
    fillMasterList(CboPrd,
                   QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"),
                   {Globals::intNewId});
    fillMasterList(CboPack, QStringLiteral("SELECT TypeId, PackType FROM PackMst ORDER BY PackType"), {});
    fillMasterList(CboUnit, QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"), {});
}

void BillWindow::wireKeys() {
    ui::applyKeyboardConvention(this);
    ui::EnterTab::of(this)->setCancelButton(CmdClose);
    // Cancel and Close skip validation, so a user can leave the window or drop the entry while a
    // box still holds something its check would refuse. Both buttons must exist by now, see
    // buildBillButtons.
    ui::setCausesValidation(CmdCancel, false);
    ui::setCausesValidation(CmdClose, false);
}

void BillWindow::wireDocument() {
    // The pointers are copied as they are now, so a button created after this call would be passed
    // as null. cmdUp and cmdDown do not come from buildBillButtons and must be created separately.
    setDocButtons({CmdNew, CmdEdit, CmdDelete, CmdSearch, CmdPrint, CmdSave, CmdsavePrint, CmdCancel,
                   CmdClose, cmdUp, cmdDown});
    setNumberBox(TxtDocPrefix, TxtDocNo);
    // What lies below the grid moves down as the grid grows.
    growBelow(Fg, [](QWidget*) { return 0u; });
}

bool BillWindow::editable() const {
    return m_bAddNew || m_editing;
}

bool BillWindow::rowHasProduct(int row) const {
    // Any nonzero id counts, so a line of product -1 is a filled row too, unlike in holdsLines().
    // Row 0 and rows past the end give false, so callers may pass the grid's current row
    // unchecked.
    return row >= 1 && row < Fg->Rows() && Fg->TextMatrix(row, productColumn()).toInt() != 0;
}

void BillWindow::closeEditors() {
    Fg->closeEditor();
}

bool BillWindow::prepareSave() {
    if (!editable()) return false;
    // An open cell is committed first, so its text takes part in the save. If the editor is still
    // open afterwards, the entry was not accepted and the save stops; otherwise the current row
    // must still pass rowCheck.
    Fg->commitAsEnter();
    if (Fg->isEditing()) return false;
    return rowCheck(*Fg, Fg->Row());
}

void BillWindow::moveToLine(int line) {
    int seen = -1;
    for (int r = 1; r < Fg->Rows(); ++r)
        if (rowHasProduct(r) && ++seen == line) {
            Fg->setFocus();
            Fg->moveTo(r, qMax(Fg->Col(), 1));
            return;
        }
}

void BillWindow::billShown() {
    lngTemp = lngTrnId;
    setDocumentShown();
    for (QPushButton* b :
         {CmdNew, CmdSearch, CmdEdit, CmdDelete, CmdPrint, CmdCancel, CmdClose, cmdUp, cmdDown})
        b->setEnabled(true);
    // Nothing is being edited in this state, so both save buttons go off while the number boxes
    // stay open.
    for (QPushButton* b : {CmdSave, CmdsavePrint})
        b->setEnabled(false);
    for (QLineEdit* e : {TxtDocPrefix, TxtDocNo})
        e->setEnabled(true);
    Fg->setEnabled(true);
    // The grid is enabled but read-only: the user can move through the lines without changing the
    // stored bill.
    Fg->setReadOnlyView(true);
}

QList<QWidget*> BillWindow::lockedInEdit() const {
    return {CmdLink, TxtDocPrefix, TxtDocNo};
}

std::optional<orders::ProductInfo> BillWindow::findProduct(const QString& text, bool byCode) {
    std::optional<orders::ProductInfo> p;
    try {
        p = byCode ? m_lookups->productByCode(text) : m_lookups->productByName(text);
    } catch (const db::DbError& e) {
        // A failed read ends here without productMissing(), so the user is not told that a product
        // is absent when the database could not be asked.
        LibFun01::ShowInfoError(4, e);
        return std::nullopt;
    }
    // An id below 1 is treated like no result at all and gets the same message.
    if (p && p->prdId >= 1) return p;
    productMissing(text, byCode);
    return std::nullopt;
}

void BillWindow::productMissing(const QString& text, bool byCode) {
    if (byCode)
        ui::MsgBox(QStringLiteral("There is no product with this code!"), ui::mb::Information,
                   QStringLiteral("Validation message"));
    else
        ui::MsgBox(QStringLiteral("The following product not found in master.\r\n") + text,
                   ui::mb::Information, QStringLiteral("Informative message"));
}

std::optional<orders::ProductInfo> BillWindow::productOf(qint32 prdId, int errorNo) {
    try {
        return m_lookups->productById(prdId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(errorNo, e);
        return std::nullopt;
    }
}

void BillWindow::showProduct(int row, qint32 prdId, int codeCol, int nameCol, const QString& placeholder) {
    // Product -1 has no master record, so only the name cell is written and the code cell is left
    // alone. A product that is missing or cannot be read leaves both cells unchanged.
    if (prdId == -1) {
        Fg->setTextMatrix(row, nameCol, placeholder);
    } else if (const auto p = productOf(prdId, 8)) {
        Fg->setTextMatrix(row, codeCol, p->code);
        Fg->setTextMatrix(row, nameCol, p->name);
    }
}

// Found entries are not refreshed, so an object kept beyond one bill would go on showing the old
// name after a product is renamed.
void BillWindow::ProductNames::show(int row, qint32 prdId, int codeCol, int nameCol,
                                    const QString& placeholder) {
    if (prdId == -1) {
        m_window.Fg->setTextMatrix(row, nameCol, placeholder);
        return;
    }
    // Only products found are kept: a missing one or a failed read is asked again.
    auto it = m_read.constFind(prdId);
    if (it == m_read.cend()) {
        const std::optional<orders::ProductInfo> p = m_window.productOf(prdId, 8);
        if (!p) return;
        it = m_read.insert(prdId, *p);
    }
    m_window.Fg->setTextMatrix(row, codeCol, it->code);
    m_window.Fg->setTextMatrix(row, nameCol, it->name);
}

QString BillWindow::listText(const QComboBox* list, qint32 id) {
    const int at = list->findData(id);
    return at >= 0 ? list->itemText(at) : QString();
}

BillWindow::ListTexts::ListTexts(const QComboBox* list) {
    // The first item of an id wins, as findData finds it.
    for (int i = list->count() - 1; i >= 0; --i) {
        const QVariant id = list->itemData(i);
        // Items without data are skipped. Walking from the end lets an earlier item overwrite a
        // later one: with id 5 at places 2 and 7, the text of place 2 remains.
        if (id.isValid()) m_texts.insert(id.toInt(), list->itemText(i));
    }
}

ui::GridCommitResult BillWindow::commitListCell(ui::GridCommit& c, int idCol, bool packing, qint32* chosen) {
    // Only text that matches no item is refused; a blank cell passes and clears the id below.
    if (c.listIndex < 0 && !c.text.trimmed().isEmpty()) {
        ui::MsgBox((packing ? QStringLiteral("The following Packing not found in master.\r\n")
                            : QStringLiteral("The following Unit not found in master.\r\n")) +
                       c.text.trimmed(),
                   ui::mb::Information, QStringLiteral("Validation Message"));
        return ui::GridCommitResult::Refuse;
    }
    // Negative item data is raised to 0, and 0 is stored as an empty id cell, so "no choice" has
    // one form in the grid.
    const qint32 id = c.listIndex >= 0 ? qMax(c.itemData.toInt(), 0) : 0;
    Fg->setTextMatrix(c.row, idCol, id > 0 ? QString::number(id) : QString());
    if (chosen) *chosen = id;
    if (id <= 0) c.text.clear();
    return ui::GridCommitResult::Accept;
}

// A name not in the list is added to the excisable goods on the user's word
// and selected; it stays whether or not the bill is saved.
bool BillWindow::CboExGoodValidate() {
    QString name = CboExGood->currentText();
    // Apostrophes go before both the lookup and the insert, so the name searched for is the one
    // stored: 'A' Tiles becomes A Tiles.
    name.remove(QLatin1Char('\''));
    if (name.trimmed().isEmpty()) {
        CboExGood->setCurrentIndex(-1);
        return true;
    }
    try {
        qint32 id = FindExciseGoods(Globals::cnMaster, name);
        if (id <= 0) {
            // Declining returns false, so the entry is not accepted and nothing is added.
            if (ui::MsgBox(QStringLiteral("Excisable Goods Name not found.\nDo you want add new one? "),
                           ui::mb::Question | ui::mb::YesNo) != ui::mb::Yes)
                return false;
            id = AddExciseGoods(Globals::cnMaster, name);
        }
        int at = CboExGood->findData(id);
        // The goods can exist in the table without being in this list, for example when just
        // added, so the item is appended with its id and then selected.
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

qint32 BillWindow::searchDocument() {
    return docservices::SearchDocument(DocSearch::Kind::Document, docKind(), this);
}

Currency BillWindow::printedNet() const {
    return orders::Num(LblNet->text());
}

bool BillWindow::printDocument(bool justSaved) {
    QString words;
    if (justSaved) {
        // After a save the words and the id come from the save itself; a reprint takes the bill on
        // screen and works the words out from its net amount.
        words = lastSavedWords();
    } else {
        try {
            words = mdlTextPrint::GetAmtInWords(printedNet());
        } catch (const std::exception&) {
            // A failed conversion only leaves the words blank; the print still goes ahead.
            words.clear();
        }
    }
    const DocHandOver doc = printHandOver(docKind(), justSaved ? lastSavedId() : lngTrnId, words);
    return ModalWindow::show(QStringLiteral("RptWIPSales"), doc) != nullptr;
}

docservices::DocWindow::GridCell BillWindow::lineQuantityCell(int line) const {
    return {Fg, Fg->FixedRows() + line - 1, quantityColumn()};
}

bool BillWindow::holdsLines() const {
    for (int r = Fg->FixedRows(); r < Fg->Rows(); ++r)
        if (Fg->TextMatrix(r, productColumn()).toInt() > 0) return true;
    return false;
}
