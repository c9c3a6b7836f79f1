/*
 * Runs a document window from typed number to saved, deleted or printed document. Button clicks
 * and the number box lead to ShowDocument for a stored document or to setMode for one being typed,
 * and docEntry() does the reading and writing. lngTrnId is the key shared by these paths:
 * noteShown records what was read under it, and edit and delete go on only after shownNoted
 * agrees. SaveDocument checks, reads the controls and writes, and its callers then clear the
 * window. Buttons must be built before they are wired, and controls laid out before they are
 * registered to follow a resize.
 */
#include "docservices/DocWindow.h"
#include "docservices/StoreChecks.h"
#include "docservices/ToneIcon.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ListFill.h"
#include "docservices/frmActMst.h"
#include "platform/db/Db.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/AccessKeys.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FigureFit.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Unload.h"
#include "platform/ui/Validation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>

#include <utility>

namespace {
// The number of the document last saved, for the print after the save.
constexpr char SavedNumberProperty[] = "docservices_savedNumber";
} // namespace

namespace docservices {

namespace {

// In milliseconds, as showMessage takes it: a status text stays for ten seconds unless another
// replaces it.
constexpr int kStatusMs = 10000;

// Shows the wait cursor for the length of a scope. The destructor takes it back on an early return
// or an exception too, so override cursors stay paired.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

DocWindow::DocWindow(QWidget* parent) : QWidget(parent) {
    // The window's buttons take their keys before the main window's shortcuts do.
    ui::AccessKeys::install(this);
}

// The key filter goes first: the events of the window's own destruction
// must not reach a window that is no DocWindow any more.
DocWindow::~DocWindow() {
    delete findChild<ui::AccessKeys*>(QString(), Qt::FindDirectChildrenOnly);
}

// Replaces the whole button set before connecting, so setMode and the other methods work on the
// same buttons that are wired here. A window may leave a button null; connectAction passes over
// it.
void DocWindow::setDocButtons(const DocButtons& b) {
    m_buttons = b;
    auto wire = [this](QPushButton* button, void (DocWindow::*slot)()) {
        connectAction(button, [this, slot] { (this->*slot)(); });
    };
    wire(b.cmdEdit, &DocWindow::cmdEdit_Click);
    wire(b.cmdDelete, &DocWindow::cmdDelete_Click);
    wire(b.cmdSearch, &DocWindow::cmdSearch_Click);
    wire(b.cmdSave, &DocWindow::cmdSave_Click);
    wire(b.cmdSavePrint, &DocWindow::cmdSavePrint_Click);
    wire(b.cmdCancel, &DocWindow::cmdCancel_Click);
    wire(b.cmdClose, &DocWindow::cmdClose_Click);
    wire(b.cmdUp, &DocWindow::cmdUp_Click);
    wire(b.cmdDown, &DocWindow::cmdDown_Click);
    wire(b.cmdPrint, &DocWindow::cmdPrint_Click);
}

// Clicks run inside db::RunAction rather than directly. With this window as the context object, Qt
// drops the connection when the window is destroyed.
void DocWindow::connectAction(QPushButton* button, std::function<void()> action) {
    if (button)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { db::RunAction(action); });
}

// Places nine buttons side by side, each starting where the one before ends plus the gap: left
// 100, widths of 900 and a gap of 50 give 100, 1050, 2000 and so on.
std::array<int, 9> DocWindow::rowLefts(int left, const std::array<int, 9>& widths, int gap) {
    std::array<int, 9> lefts{};
    for (size_t i = 0; i < lefts.size(); ++i) {
        lefts[i] = left;
        left += widths[i] + gap;
    }
    return lefts;
}

std::array<int, 9> DocWindow::sameWidths(int width) {
    std::array<int, 9> widths{};
    widths.fill(width);
    return widths;
}

void DocWindow::buildButtons(const ButtonRow& row) {
    // The index ties a caption to its target pointer and to the name, left and width in the row,
    // so all of these must keep the same order. A doubled ampersand shows as one; a single one
    // marks the access key.
    const std::array<QString, 9> texts{
        QStringLiteral("&New"),           QStringLiteral("&Edit"),  QStringLiteral("&Delete"),
        QStringLiteral("Sea&rch"),        QStringLiteral("&Print"), QStringLiteral("&Save"),
        QStringLiteral("S&ave && Print"), row.cancelText,           QStringLiteral("C&lose")};
    QPushButton** targets[9] = {&m_buttons.cmdNew,       &m_buttons.cmdEdit,   &m_buttons.cmdDelete,
                                &m_buttons.cmdSearch,    &m_buttons.cmdPrint,  &m_buttons.cmdSave,
                                &m_buttons.cmdSavePrint, &m_buttons.cmdCancel, &m_buttons.cmdClose};
    for (size_t i = 0; i < texts.size(); ++i)
        *targets[i] =
            ui::Twips::button(this, row.names[i], texts[i], row.lefts[i], row.top, row.widths[i], row.height);
}

void DocWindow::buildBrowseArrows(int left, int top, int height, int pointSize, bool bold, bool noFocus) {
    m_buttons.cmdUp = ui::Twips::button(this, "cmdUp", QStringLiteral("\u25B2"), left, top, 300, height);
    m_buttons.cmdDown =
        ui::Twips::button(this, "cmdDown", QStringLiteral("\u25BC"), left, top + height, 300, height);
    // Both arrows exist by now, the down arrow directly under the up arrow. With noFocus a click
    // on an arrow leaves the keyboard focus where it is.
    for (QPushButton* b : {m_buttons.cmdUp, m_buttons.cmdDown}) {
        QFont f = b->font();
        f.setPointSize(pointSize);
        if (bold) f.setBold(true);
        b->setFont(f);
        if (noFocus) b->setFocusPolicy(Qt::NoFocus);
    }
}

ui::FlexGrid* DocWindow::addGrid(const char* name, int left, int top, int width, int height) {
    auto* grid = new ui::FlexGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    ui::Twips::place(grid, left, top, width, height);
    return grid;
}

// Registers the grids that hold the document's lines. commitItemEditors goes through them in the
// order given here, so the first grid listed is the first that can stop a save.
void DocWindow::setItemGrids(std::initializer_list<ui::FlexGrid*> grids, ui::FlexGridHandler* handler) {
    m_itemGrids.clear();
    for (ui::FlexGrid* g : grids) {
        g->setHandler(handler);
        m_itemGrids.append(g);
    }
}

void DocWindow::detachItemGrids() {
    for (ui::FlexGrid* g : std::as_const(m_itemGrids))
        if (g) g->setHandler(nullptr);
}

// Ends cell typing as the Enter key would. A grid still editing afterwards has not taken its
// figure, so the result is false, the remaining grids are left alone and prepareSave stops the
// save.
bool DocWindow::commitItemEditors() {
    for (ui::FlexGrid* g : std::as_const(m_itemGrids)) {
        if (!g) continue;
        g->commitAsEnter();
        if (g->isEditing()) return false;
    }
    return true;
}

void DocWindow::closeEditors() {
    for (ui::FlexGrid* g : std::as_const(m_itemGrids))
        if (g) g->closeEditor();
}

// The same order as buildButtons, without the browse arrows. Entries can be null when the window
// lacks a button.
QList<QWidget*> DocWindow::buttonChain() const {
    const DocButtons& b = m_buttons;
    return {b.cmdNew,  b.cmdEdit,      b.cmdDelete, b.cmdSearch, b.cmdPrint,
            b.cmdSave, b.cmdSavePrint, b.cmdCancel, b.cmdClose};
}

void DocWindow::wireStandardKeys(std::initializer_list<QLineEdit*> gridEditors) {
    ui::applyKeyboardConvention(this);
    // Removes the named helper object from editors that sit over a grid cell. An editor without
    // one gives null, and deleting null does nothing.
    for (QLineEdit* e : gridEditors)
        delete e->findChild<QObject*>(QStringLiteral("ui_selectAll"), Qt::FindDirectChildrenOnly);
    ui::EnterTab::of(this)->setCancelButton(m_buttons.cmdClose);
    // Cancel and Close have to work while the active box holds an entry that would be refused, so
    // going to them does not validate it.
    ui::setCausesValidation(m_buttons.cmdCancel, false);
    ui::setCausesValidation(m_buttons.cmdClose, false);
}

void DocWindow::wireNumberBox(QLineEdit* prefix, int prefixLength, QLineEdit* number, int numberLength) {
    prefix->setMaxLength(prefixLength);
    number->setMaxLength(numberLength);
    ui::KeyFilter::install(prefix, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(number, ui::KeyFilter::DigitsOnly);
    ui::Validation* v = ui::Validation::of(this);
    // Leaving the prefix proposes a number for that series. The result is not used: after a failed
    // read the message has been shown and the focus may still move on, whereas the number box
    // below can hold it.
    v->add(prefix, [this] {
        proposeNumber();
        return true;
    });
    v->add(number, [this] { return numberTyped(); });
    setNumberBox(prefix, number);
}

void DocWindow::fitDateInYear(ui::DatePicker* date) {
    const QDate fitted = LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, date->date());
    // Sets the date only when it really changes, so a date already inside the year causes no
    // change signal, and an invalid result leaves the box as it is.
    if (fitted.isValid() && fitted != date->date()) date->setDate(fitted);
}

void DocWindow::keepDateInYear(ui::DatePicker* date) {
    ui::Validation::of(this)->add(date, [date] {
        fitDateInYear(date);
        return true;
    });
}

// Makes a grid grow with the window and the controls under it move down. It reads the present
// geometry, so it must be called after everything has been placed; `how` adds further flags for
// single controls.
void DocWindow::growBelow(QWidget* grid, const std::function<unsigned(QWidget*)>& how) {
    const int gridBottom = grid->geometry().bottom();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Windows owned by this one and controls starting above the grid's bottom stay where they
        // are. A grid at top 100 with height 200 has its bottom at 299, so a control at 300 moves.
        if (w == grid || w->isWindow() || w->geometry().top() < gridBottom) continue;
        growWith(w, MoveDown | how(w));
    }
    growWith(grid, GrowWidth | GrowHeight);
}

// Keeps the two boxes for the methods that read or fill them; either may be null. The event filter
// on the prefix is what brings Page Up and Page Down to eventFilter.
void DocWindow::setNumberBox(QLineEdit* prefix, QLineEdit* number) {
    m_prefix = prefix;
    m_number = number;
    if (prefix) prefix->installEventFilter(this);
}

// Page Up and Page Down in the prefix box act as clicks on the browse arrows. The key is consumed
// even when there is no such button, so the box does not see it.
bool DocWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_prefix && m_prefix && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // A disabled button (no series, or a document being typed) ignores the click.
            if (QPushButton* b = key == Qt::Key_PageUp ? m_buttons.cmdUp : m_buttons.cmdDown) b->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The geometry at this moment becomes the base that resizeEvent adds to, so the window should
// still have its laid-out size when a control is registered.
void DocWindow::growWith(QWidget* w, unsigned how) {
    m_followers.append({w, how, w->geometry()});
}

void DocWindow::setStatus(const QString& text) {
    m_status = text;
    // Climbs to the nearest main window, since the document may sit inside an MDI frame. With none
    // above it, the text is just kept in m_status.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            main->statusBar()->showMessage(text, kStatusMs);
            break;
        }
}

void DocWindow::setFormSize(int widthTw, int heightTw) {
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    resize(ui::Twips::size(widthTw, heightTw));
    // The laid-out size is the smallest; the controls that follow a larger
    // window are placed against it.
    m_baseSize = size();
    setMinimumSize(m_baseSize);
}

void DocWindow::setTabChain(const QList<QWidget*>& order) {
    // Links neighbours from the front: A, B, C becomes A to B, then B to C. A list of one or none
    // changes nothing.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void DocWindow::setPartyList(QComboBox* list) {
    m_partyList = list;
    // Typing in the list, dropped or not, narrows it to the names holding the text.
    ui::ListFilter::install(list, ui::ListFilter::DropOnTyping);
}

// Returns false when the user declines, and true once the user has said yes, even if no form could
// be opened. The party itself arrives later through accountSaved, not with this return.
bool DocWindow::AddPartyFromDoc(const QString& name, const QString& noun, QComboBox* list) {
    const QString q =
        QStringLiteral("There is no %1 with this name.\n Do you want to add new one?").arg(noun);
    if (ui::MsgBox(q, ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return false;
    frmActMst* form = QuickCreateParty(name.trimmed());
    if (!form) return true;
    // One request waits at a time: asking for a second party drops the wait for the first, so an
    // older form can no longer fill the list.
    disconnect(m_partyAdded);
    const QString wanted = db::fold(name.trimmed());
    // A guarded pointer, because the list can be destroyed while the account form is open;
    // partyAdded then receives null and does nothing.
    const QPointer<QComboBox> target = list ? list : m_partyList.data();
    m_partyAdded = connect(form, &frmActMst::accountSaved, this,
                           [this, wanted, target](qint32 actId, const QString& saved) {
                               if (db::fold(saved.trimmed()) != wanted)
                                   return; // another account made in the same form
                               disconnect(m_partyAdded);
                               partyAdded(target, actId, saved);
                           });
    return true;
}

void DocWindow::partyAdded(QComboBox* list, qint32 actId, const QString& name) {
    // Only while the document still waits for that name.
    if (!list || !list->isEnabled() || m_mode == DocMode::Idle) return;
    if (db::fold(list->currentText().trimmed()) != db::fold(name.trimmed())) return;
    // The name is added before it is looked up, so the lookup has an entry to find. The list holds
    // it in upper case, and MatchFixedString ignores case, so "Acme" selects "ACME".
    listAddedParty(list, name, actId);
    list->setCurrentIndex(list->findText(name.trimmed(), Qt::MatchFixedString));
    // Runs the list's own check as if the user had left it, so whatever depends on the chosen
    // party follows without another keystroke.
    if (ui::Validation* v = ui::Validation::find(this)) v->validate(list);
    bringToFront();
}

void DocWindow::bringToFront() {
    // Inside an MDI area the frame has to be made active through the area; raising the window
    // itself serves the case where it stands alone.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sw->mdiArea()) area->setActiveSubWindow(sw);
    } else {
        raise();
        activateWindow();
    }
}

// Finds an account by typed code or name, ignoring outer blanks and comparing folded text. Empty
// means that no account matches; a failed read throws instead. Of several matches the lowest ActId
// wins, and the left join keeps an account without a group, whose type is then empty.
std::optional<DocWindow::TypedAccount> DocWindow::findTypedAccount(bool byCode, const QString& value) {
    static const QString byCodeSql =
        QStringLiteral("SELECT a.ActId, a.ActName, a.ActUsrCode1, g.ActGrpType FROM ActMst a "
                       "LEFT JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                       "WHERE a.NewId = ? AND fold(trim(a.ActUsrCode1)) = ? ORDER BY a.ActId LIMIT 1");
    static const QString byNameSql =
        QStringLiteral("SELECT a.ActId, a.ActName, a.ActUsrCode1, g.ActGrpType FROM ActMst a "
                       "LEFT JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                       "WHERE a.NewId = ? AND fold(trim(a.ActName)) = ? ORDER BY a.ActId LIMIT 1");
    try {
        db::Recordset rs = Globals::cnMaster.query(byCode ? byCodeSql : byNameSql,
                                                   {Globals::intNewId, db::fold(value.trimmed())});
        if (rs.eof() || rs.value(0).toInt() <= 0) return std::nullopt;
        return TypedAccount{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString(),
                            rs.value(3).toString().trimmed().toUpper()};
    } catch (const db::DbError& e) {
        // Never "no such party": the clerk would be offered to add it again.
        LibFun01::ShowInfoError(3, e);
        throw db::ReadFailed();
    }
}

// Tells whether the account already chosen still fits the typed text. If accounts 5 and 9 share a
// name, findTypedAccount returns 5, while this confirms 9 when 9 is the one held. Empty means the
// held account no longer fits, or that there was none.
std::optional<DocWindow::TypedAccount> DocWindow::heldAccount(qint32 actId, bool byCode,
                                                              const QString& value) {
    if (actId <= 0 || value.trimmed().isEmpty()) return std::nullopt;
    try {
        db::Recordset rs = Globals::cnMaster.query(
            QStringLiteral(
                "SELECT a.ActId, a.ActName, a.ActUsrCode1, g.ActGrpType FROM ActMst a "
                "LEFT JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId WHERE a.NewId = ? AND a.ActId = ?"),
            {Globals::intNewId, actId});
        if (rs.eof()) return std::nullopt;
        const TypedAccount a{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString(),
                             rs.value(3).toString().trimmed().toUpper()};
        if (db::fold((byCode ? a.code : a.name).trimmed()) != db::fold(value.trimmed())) return std::nullopt;
        return a;
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        throw db::ReadFailed();
    }
}

void DocWindow::fillMasterList(QComboBox* box, const QString& sql, const QVariantList& params) {
    ListFill::fill(
        box,
        [box, sql, params] {
            box->clear();
            // The statement must give the key in the first column and the text to show in the
            // second; the key becomes the item's data.
            for (db::Recordset rs = Globals::cnMaster.query(sql, params); !rs.eof(); rs.next())
                box->addItem(rs.value(1).toString(), rs.value(0));
            // A combo box selects the first item added to an empty list, so the selection is taken
            // back and no entry looks chosen.
            box->setCurrentIndex(-1);
        },
        [](const std::exception& e) { LibFun01::ShowInfoError(2, e); });
}

void DocWindow::listAddedParty(QComboBox* list, const QString& name, const QVariant& data) {
    const QString upper = name.trimmed().toUpper();
    // The search ignores case, so an entry already listed keeps its own text and data, and no
    // second one is added.
    if (list->findText(upper, Qt::MatchFixedString) < 0) list->addItem(upper, data);
}

// Moves the window between idle, new and edit. Idle resets the flags alone and enables nothing;
// that is left to enableIdleControls, setDocumentShown and the callers. The two typing modes
// disable controls, so they must be set after any call that enables them all.
void DocWindow::setMode(DocMode m) {
    m_mode = m;
    const DocButtons& b = m_buttons;
    switch (m) {
    case DocMode::Idle:
        m_bAddNew = false;
        m_editing = false;
        break;
    case DocMode::New:
    case DocMode::Edit: {
        // Typing a document: only save, cancel and close stay usable.
        QList<QWidget*> off{b.cmdUp, b.cmdDown, b.cmdNew, b.cmdEdit, b.cmdDelete, b.cmdSearch, b.cmdPrint};
        // The number identifies the document being typed, so its boxes are locked along with the
        // buttons that would replace that document.
        off << m_prefix << m_number;
        if (m == DocMode::Edit) off << lockedInEdit();
        for (QWidget* w : off)
            if (w) w->setEnabled(false);
        if (m == DocMode::New && b.cmdSavePrint) b.cmdSavePrint->setEnabled(true);
        m_bAddNew = m == DocMode::New;
        m_editing = m == DocMode::Edit;
        break;
    }
    }
}

namespace {

std::function<void(qint32)>& afterLoadHook() {
    // A single static shared by all document windows: setting a hook replaces the one before it,
    // and an empty one turns it off.
    static std::function<void(qint32)> hook;
    return hook;
}

} // namespace

void DocWindow::setAfterLoadHook(std::function<void(qint32)> hook) {
    afterLoadHook() = std::move(hook);
}

std::unique_ptr<ReadTogether> DocWindow::beginShownRead() {
    return std::make_unique<ReadTogether>(Globals::cnYear);
}

// Notes the document's number and mark while its rows are being loaded, for noteShown to pick up.
// With an empty mark both come from readShown; otherwise the caller's mark is put on the stored
// number. A database error is recorded as unread rather than thrown, so the document can still be
// shown.
void DocWindow::readShownNumber(qint32 id, const QByteArray& mark) {
    ShownRead r;
    r.key = id;
    if (const auto& hook = afterLoadHook()) hook(id);
    try {
        if (mark.isEmpty()) {
            r.number = docEntry().readShown(id);
        } else {
            r.number = docEntry().storedNumber(id);
            if (r.number) r.number->mark = mark;
        }
    } catch (const db::DbError&) {
        r.number.reset();
        r.unread = true;
    }
    m_read = std::move(r);
}

// Tells docEntry() which state of the document is on screen. What readShownNumber kept is used
// when its key is the present lngTrnId; otherwise the number is read now.
void DocWindow::noteShown() {
    std::optional<DocNumber> n;
    m_shownUnread = false;
    if (m_read && m_read->key == lngTrnId && lngTrnId > 0) {
        // As read with the rows on screen.
        n = m_read->number;
        m_shownUnread = m_read->unread;
    } else {
        try {
            if (lngTrnId > 0) n = docEntry().readShown(lngTrnId);
        } catch (const db::DbError&) {
            // Nothing tells the document shown from a later one under its key:
            // its edit and delete are refused until it is shown again.
            n.reset();
            m_shownUnread = true;
        }
    }
    // Used once: a later call must read again, as the document may have been saved in between.
    m_read.reset();
    docEntry().setShown(n);
    // With key 7 read or unread, 7 is kept, and an unread document stays refused until it is shown
    // again. When no number was found 0 is kept, so shownNoted tries once more for key 7.
    m_shownKey = n || m_shownUnread ? lngTrnId : 0;
}

// Guards edit and delete. A key that differs from the noted one means lngTrnId changed without a
// note, so the note is made first; an unread document is then refused with a message.
bool DocWindow::shownNoted() {
    if (m_shownKey != lngTrnId) noteShown();
    if (!m_shownUnread) return true;
    ui::MsgBox(QStringLiteral("Another user was saving to the same file when this document was shown, so "
                              "it cannot be checked now.\nNothing was changed. Show it again and repeat."),
               ui::mb::Exclamation);
    return false;
}

void DocWindow::documentShown(std::initializer_list<ui::FlexGrid*> grids) {
    lngTemp = lngTrnId;
    noteShown();
    setMode(DocMode::Idle);
    if (m_buttons.cmdPrint) m_buttons.cmdPrint->setEnabled(true);
    // The grids are enabled but read-only, so a shown document's lines can be looked through and
    // not changed.
    for (ui::FlexGrid* g : grids) {
        g->setEnabled(true);
        g->setReadOnlyView(true);
    }
}

// Edit, Delete and Print are left out because they need a document on screen; setDocumentShown
// enables those three.
void DocWindow::enableIdleControls() {
    const DocButtons& b = m_buttons;
    for (QWidget* w : std::initializer_list<QWidget*>{b.cmdUp, b.cmdDown, m_number, m_prefix, b.cmdNew,
                                                      b.cmdClose, b.cmdSearch, b.cmdCancel})
        if (w) w->setEnabled(true);
}

void DocWindow::showReadError(int routineNo, const db::DbError& e) {
    LibFun01::ShowInfoError(routineNo, e);
}

void DocWindow::setDocumentShown() {
    noteShown();
    for (QPushButton* b : {m_buttons.cmdEdit, m_buttons.cmdDelete, m_buttons.cmdPrint})
        if (b) b->setEnabled(true);
}

void DocWindow::lockWindow() {
    // Editors are closed before the controls are cleared and locked, so that none stays open over
    // a locked grid.
    closeEditors();
    LibFun01::ClearLockCtrls(this);
}

void DocWindow::toIdle() {
    lockWindow();
    clearDocument();
    setMode(DocMode::Idle);
}

void DocWindow::afterSave() {
    toIdle();
    if (QWidget* w = startFocus()) w->setFocus();
}

QWidget* DocWindow::startFocus() const {
    return m_prefix;
}

// Joins prefix and number with one slash: "PI" or "PI/" with 12 gives "PI/12". Without a prefix it
// is "12", and without a number it is empty, whatever the prefix.
QString DocWindow::shownNumber() const {
    if (!m_number) return {};
    const QString pref = m_prefix ? m_prefix->text().trimmed() : QString();
    const QString no = m_number->text().trimmed();
    if (pref.isEmpty() || no.isEmpty()) return no;
    return pref.endsWith(QLatin1Char('/')) ? pref + no : pref + QLatin1Char('/') + no;
}

// Puts the stored number back over anything typed in the boxes, or empties them when there is no
// stored document. False means the read failed; the boxes are then unchanged and the error has
// been shown.
bool DocWindow::reloadNumber() {
    if (!m_number) return true;
    std::optional<DocNumber> n;
    try {
        if (lngTrnId > 0) n = docEntry().storedNumber(lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (m_prefix) m_prefix->setText(n ? n->prefix : QString());
    m_number->setText(n ? QString::number(n->no) : QString());
    return true;
}

void DocWindow::clearForNumber() {
    if (!m_series.reset) return;
    LibFun01::ClearCtrls(this);
    m_series.reset();
}

// Decides what a number means once it is entered: empty clears the prefix, a stored one is shown,
// and an unknown one is offered as a new document. True lets the focus leave the box, false keeps
// it there.
bool DocWindow::numberTyped() {
    if (!m_number) return true;
    if (m_number->text().trimmed().isEmpty()) {
        if (m_prefix) m_prefix->clear();
        clearForNumber();
        return true;
    }
    // Prefix and number are copied before anything is shown or cleared, because both boxes are
    // filled again from these copies when a new document begins.
    const QString prefix = m_prefix ? m_prefix->text() : QString();
    const qint64 no = m_number->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = findNumber(prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (id > 0) {
        switch (showFound(id)) {
        case FoundShow::Shown:
            for (QPushButton* b : {m_buttons.cmdEdit, m_buttons.cmdDelete, m_buttons.cmdSearch})
                if (b) b->setEnabled(true);
            return true;
        case FoundShow::Unread:
            // The number is in use: it is never offered for a new document.
            return false;
        // The number is stored but this window does not show it. Unless offersNewOverHidden says
        // otherwise the entry is simply accepted; if it does, the question below is asked as for
        // an unknown number.
        case FoundShow::NotShown:
            if (!offersNewOverHidden()) return true;
            break;
        }
    }
    if (ui::MsgBox(addNewQuestion(), ui::mb::YesNo | ui::mb::Question, QStringLiteral("Question")) !=
        ui::mb::Yes) {
        // After No, the boxes either go back to the stored number or keep what was typed, as
        // numberOnNo says. ReloadIfShown does so only when a document is on screen.
        const NumberOnNo onNo = numberOnNo();
        if (onNo == NumberOnNo::Reload || (onNo == NumberOnNo::ReloadIfShown && lngTrnId > 0)) reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    // Everything is enabled first, then setMode locks the number boxes and browse buttons again.
    // In the reverse order they would stay open during typing.
    LibFun01::EnableCtrls(this);
    clearForNumber();
    if (m_prefix) m_prefix->setText(prefix);
    m_number->setText(QString::number(no));
    setMode(DocMode::New);
    newUnderNumber();
    if (QWidget* w = newNumberFocus()) w->setFocus();
    return true;
}

DocWindow::FoundShow DocWindow::showFound(qint32 id) {
    // Reset first, so that a flag left from an earlier load cannot turn a document that is merely
    // not shown into an unread one.
    m_loadFailed = false;
    if (ShowDocument(id)) return FoundShow::Shown;
    return m_loadFailed ? FoundShow::Unread : FoundShow::NotShown;
}

void DocWindow::cmdNew_Click() {
    // A proposed number goes the same way as a typed one, question included; after a failed read
    // nothing more happens.
    if (proposeNumber()) numberTyped();
}

bool DocWindow::proposeNumber() {
    if (!m_number) return true;
    // The browse list belongs to the series it was read for, so it is dropped before a number is
    // proposed for the prefix now in the box.
    closeBrowse();
    try {
        m_number->setText(QString::number(docEntry().proposeNumber(m_prefix ? m_prefix->text() : QString())));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    return true;
}

// The first press reads the series and picks a starting place; later presses step through that
// list by one. At either end a message appears and the document shown stays.
void DocWindow::browse(bool up) {
    if (m_bBrowse) {
        if (up) {
            if (m_browsePos + 1 >= m_browse.size()) {
                ui::MsgBox(lastOfSeriesText(), ui::mb::Information);
                return;
            }
            ++m_browsePos;
        } else {
            if (m_browsePos <= 0) {
                ui::MsgBox(firstOfSeriesText(), ui::mb::Information);
                return;
            }
            --m_browsePos;
        }
    } else {
        try {
            m_browse = docEntry().browseList(m_prefix ? m_prefix->text() : QString());
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(3, e);
            return;
        }
        if (m_browse.isEmpty()) {
            ui::MsgBox(QStringLiteral("No records"), ui::mb::Information, noRecordsTitle());
            clearDocument();
            return;
        }
        m_bBrowse = true;
        m_browsePos = 0;
        const QString typed = m_number ? m_number->text().trimmed() : QString();
        if (!typed.isEmpty()) {
            // Starts beside the typed number: with 3, 5, 9 in the list and 5 in the box, up goes
            // to 9 and down to 3. A number that is not in the list leaves the position at the
            // first entry.
            for (int i = 0; i < m_browse.size(); ++i) {
                if (m_browse[i].docNo != typed.toLongLong()) continue;
                const int next = i + (up ? 1 : -1);
                if (next >= 0 && next < m_browse.size()) m_browsePos = next;
                break;
            }
        }
    }
    if (ShowDocument(m_browse[m_browsePos].id)) {
        for (QPushButton* b : {m_buttons.cmdEdit, m_buttons.cmdDelete})
            if (b) b->setEnabled(true);
        // Leaves the focus on the arrow just pressed, so it can be pressed again at once.
        focusShown(false);
    }
}

// Reads the list again after a delete and keeps the position within it: at index 4 of five
// entries, losing one moves it to 3. A failed read counts as an empty list and ends browsing,
// without a message.
void DocWindow::refreshBrowse() {
    if (!m_bBrowse) return;
    try {
        m_browse = docEntry().browseList(m_prefix ? m_prefix->text() : QString());
    } catch (const db::DbError&) {
        m_browse.clear();
    }
    if (m_browse.isEmpty())
        closeBrowse();
    else
        m_browsePos = qBound(0, m_browsePos, int(m_browse.size()) - 1);
}

void DocWindow::cmdSearch_Click() {
    // A number typed but not entered is replaced by the stored one before the search opens; if
    // that cannot be read, the search does not start.
    if (!reloadNumber()) return;
    m_bAddNew = false;
    const qint32 chosen = searchDocument();
    // When nothing was chosen the old key stays, so the document that was on screen is shown
    // again.
    if (chosen > 0) lngTrnId = chosen;
    if (lngTrnId > 0 && ShowDocument(lngTrnId)) {
        closeBrowse();
        for (QPushButton* b : {m_buttons.cmdEdit, m_buttons.cmdDelete})
            if (b) b->setEnabled(true);
        focusShown(true);
    }
}

// Prefers the prefix, then the number, provided the box can take the focus; failing both, the
// window's usual starting control is used.
QWidget* DocWindow::shownFocus() const {
    for (QWidget* w : {static_cast<QWidget*>(m_prefix), static_cast<QWidget*>(m_number)})
        if (w && w->isEnabled() && w->isVisible()) return w;
    return startFocus();
}

void DocWindow::focusShown(bool always) {
    const QWidget* f = QApplication::focusWidget();
    // The focus counts as kept only on an enabled control of this window. A disabled control or
    // another window's control does not, so the focus is then moved even when `always` is false.
    const bool kept = f && f->isEnabled() && (f == this || isAncestorOf(f));
    if (kept && !always) return;
    if (QWidget* w = shownFocus(); w && w->isEnabled()) w->setFocus();
}

// Asks whether the document may be edited or deleted. Empty covers both a refusal and a failed
// read, and the user has been told in either case, so callers just stop.
std::optional<DocUse> DocWindow::readUse(bool forDelete) {
    DocUse use;
    try {
        use = docEntry().use(lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return std::nullopt;
    }
    const QString& refusal = forDelete ? use.deleteRefusal : use.editRefusal;
    if (refusal.isEmpty()) return use;
    ui::MsgBox(refusal, ToneIcon(forDelete ? use.deleteRefusalTone : Tone::Information),
               QStringLiteral("Validation Message"));
    return std::nullopt;
}

// Each test up to the password can stop the edit while the window still shows the document locked.
// Browsing ends and controls open only after all have passed.
void DocWindow::cmdEdit_Click() {
    if (lngTrnId <= 0 || !mayEdit()) return;
    if (!shownNoted()) return;
    const std::optional<DocUse> use = readUse(false);
    if (!use) return;
    // The stored number, read before the edit begins: a busy file leaves the document shown.
    if (!reloadNumber()) return;
    if (!VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    closeBrowse();
    LibFun01::EnableCtrls(this);
    closeEditors();
    // Comes after EnableCtrls, which would otherwise undo the locks that edit mode sets.
    setMode(DocMode::Edit);
    editStarted(*use);
}

// Yes drops the stored document: No is the default.
int DocWindow::deleteQuestionButtons() const {
    return ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2;
}

void DocWindow::cmdDelete_Click() {
    if (lngTrnId <= 0) return;
    if (deleteNeedsPassword() && !VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    if (!shownNoted()) return;
    reloadNumber();
    if (!readUse(true)) return;
    if (ui::MsgBox(deleteQuestion(), deleteQuestionButtons()) != ui::mb::Yes) return;
    // Taken now because toIdle clears the window, and the status text below still needs it.
    const QString number = shownNumber();
    DocOutcome r;
    {
        // The inner block ends the wait cursor before a refusal is shown.
        BusyCursor busy;
        r = docEntry().remove(lngTrnId);
    }
    if (!r.ok) {
        showSaveRefusal(r);
        return;
    }
    toIdle();
    refreshBrowse();
    setStatus(number.isEmpty() ? QStringLiteral("%1 deleted.").arg(docEntry().docName())
                               : QStringLiteral("%1 No. %2 deleted.").arg(docEntry().docName(), number));
    // The keys go on where a new document begins (or where the window's
    // own rule puts them), not on whatever button the focus fell to.
    if (QWidget* w = startFocus(); w && w->isEnabled()) w->setFocus();
    afterDelete();
}

bool DocWindow::ChkBeforeSave() {
    const DocOutcome r = docEntry().check();
    if (r.ok) return true;
    // A plain tone is shown with the information icon here, while showSaveRefusal passes the tone
    // on as it is.
    ui::MsgBox(r.message, ToneIcon(r.tone == Tone::Plain ? Tone::Information : r.tone), r.title);
    return false;
}

DocOutcome DocWindow::writeWaiting() {
    BusyCursor busy;
    // m_bAddNew tells the store whether to add a document or to write the one under lngTrnId. The
    // wait cursor ends on return, before any message.
    return docEntry().save(m_bAddNew, lngTrnId);
}

void DocWindow::showSaveRefusal(const DocOutcome& r) {
    // Only busy: the store's message says for how long, and that the entry
    // stays; a store's raw database text never reaches the clerk.
    if (r.busy)
        ui::MsgBox(IsBusyText(r.message) ? r.message : BusyText(-1), ui::mb::Exclamation,
                   r.title.isEmpty() ? QStringLiteral("Save Error") : r.title);
    else
        ui::MsgBox(r.message, ToneIcon(r.tone), r.title);
}

void DocWindow::focusRefusedLine(int line) {
    const GridCell c = lineQuantityCell(line);
    // The line may have no cell: a missing grid, a heading row or a row past the end leaves the
    // focus alone. With one fixed row and five rows, 1 to 4 are accepted.
    if (!c.grid || c.row < c.grid->FixedRows() || c.row >= c.grid->Rows() || c.col < 0) return;
    c.grid->closeEditor();
    c.grid->moveTo(c.row, c.col);
    c.grid->setFocus();
}

bool DocWindow::prepareSave() {
    // Neither a new document nor a stored one means there is nothing to save, and the save ends
    // without a message.
    if (!m_bAddNew && lngTrnId <= 0) return false;
    // A figure still in a cell's editor is part of what is saved, once its column takes it.
    return commitItemEditors();
}

bool DocWindow::checkActiveBox() {
    // A window without validation has nothing to check and passes.
    ui::Validation* v = ui::Validation::find(this);
    return !v || v->validateActive();
}

// Runs the steps of a save in a fixed order: active box, open cell editors, the document's check,
// reading the controls, then the write. Any step that fails leaves the window as typed and returns
// false; clearing it after success is up to the caller.
bool DocWindow::SaveDocument() {
    m_bSaved = false;
    // Save's access key leaves the focus in the box: what the box shows is
    // checked (and taken) first, and a refusal keeps the focus there.
    if (!checkActiveBox()) return false;
    if (!prepareSave()) return false;
    if (!ChkBeforeSave()) return false;
    readControls();
    const DocOutcome r = writeWaiting();
    if (!r.ok) {
        showSaveRefusal(r);
        // What the clerk types next corrects the line the refusal names.
        if (r.line > 0) focusRefusedLine(r.line);
        return false;
    }
    // A save may return no key: with id 0 while document 40 is open, m_savedId is 40. A new
    // document returning 57 makes 57 the current key as well.
    m_savedId = r.id > 0 ? r.id : lngTrnId;
    if (r.id > 0) {
        lngTrnId = r.id;
        lngTemp = r.id;
    }
    // Needs the key set above. It notes the number and mark as this save left them, so that a
    // further edit or delete is compared with the new state.
    noteShown();
    m_bSaved = true;
    const QString number = r.number.isEmpty() ? shownNumber() : r.number;
    // Kept on the window for cmdSavePrint_Click, which names the print after it.
    setProperty(SavedNumberProperty, number);
    setStatus(number.isEmpty() ? QStringLiteral("%1 saved.").arg(docEntry().docName())
                               : QStringLiteral("%1 No. %2 saved.").arg(docEntry().docName(), number));
    saved(r);
    if (!r.notice.isEmpty()) ui::MsgBox(r.notice, ToneIcon(r.noticeTone), r.noticeTitle);
    return true;
}

QString DocWindow::printSubjectOf(const QString& number) {
    return number.isEmpty() ? docEntry().docName()
                            : QStringLiteral("%1 No. %2").arg(docEntry().docName(), number);
}

DocHandOver DocWindow::printHandOver(int docId, qint32 trnId, const QString& amtWords) const {
    return DocHandOver{docId, trnId, amtWords, m_printSubject};
}

void DocWindow::cmdSave_Click() {
    if (SaveDocument()) afterSave();
}

// The print window says when the document is printed or written to a file;
// opening it sends nothing yet. It is told what it prints.
void DocWindow::cmdSavePrint_Click() {
    if (!SaveDocument()) return;
    const QString number = property(SavedNumberProperty).toString();
    // Set before printDocument because printHandOver copies it from the member, and cleared
    // afterwards so that a later hand-over does not carry an old subject.
    m_printSubject = printSubjectOf(number);
    printDocument(true);
    m_printSubject.clear();
    // Comes after the print, since it clears the document that the print is made from.
    afterSave();
}

void DocWindow::cmdPrint_Click() {
    // The stored number is put back first, so the print is not named after a number that was just
    // typed.
    if (!hasDocument() || !reloadNumber()) return;
    const QString number = shownNumber();
    m_printSubject = printSubjectOf(number);
    printDocument(false);
    m_printSubject.clear();
}

void DocWindow::cmdCancel_Click() {
    // Pending validation is dropped first, so a refused entry cannot get in the way of cancelling
    // it. The key goes to 0 before clearing, so no document counts as open.
    ui::Validation::clearPending(this);
    lngTrnId = 0;
    lockWindow();
    clearDocument();
    closeBrowse();
    setMode(DocMode::Idle);
    if (QWidget* w = startFocus()) w->setFocus();
}

bool DocWindow::askQuit() {
    ui::Validation::clearPending(this);
    // No goes back to where the user was, a cell being typed included.
    const QPointer<QWidget> back = QApplication::focusWidget();
    if (ui::MsgBox(QStringLiteral("Are you sure to Quit?"),
                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2) == ui::mb::Yes)
        return true;
    if (back && back->isVisible() && back->isEnabled() && isAncestorOf(back))
        back->setFocus(Qt::OtherFocusReason);
    return false;
}

void DocWindow::cmdClose_Click() {
    if (!askQuit()) return;
    // Tells closeEvent that the question has been answered; without it a document being typed
    // would ask twice.
    m_quitAnswered = true;
    const bool closed = [this] {
        // Inside an MDI area the frame is what has to close; closing the inner widget alone would
        // leave the frame behind.
        if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) return sw->close();
        return close();
    }();
    // Something else kept the window open, so the answer is spent and the next attempt to close
    // asks again.
    if (!closed) m_quitAnswered = false;
}

void DocWindow::closeEvent(QCloseEvent* event) {
    // Closed from outside (the main window's Close, Ctrl+F4, Close All) while
    // a document is being typed: the same question as Close, so that No keeps
    // the window and its work.
    if (typing() && !m_quitAnswered && !ui::UnloadAll::active() && !askQuit()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void DocWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the window is shown after being hidden; fitting, placing and
    // opening a given document belong to the first one.
    if (!m_firstShow) return;
    m_firstShow = false;
    ui::fitFigures(this);
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sw->adjustSize();
        sw->setMinimumSize(sw->size());
        ui::Twips::move(sw, 30, 0);
        // Once the frame has given the window its laid-out size.
        QPointer<QMdiSubWindow> frame(sw);
        QMetaObject::invokeMethod(
            this,
            [this, frame] {
                // Runs later from the event loop, when the frame may be gone already; the guarded
                // pointer covers that.
                if (frame) openWide(frame);
            },
            Qt::QueuedConnection);
    }
    // A key set before the first show opens that document at once. It is reset afterwards whether
    // or not the document could be shown.
    if (Frm_lngTrnId > 0) {
        if (ShowDocument(Frm_lngTrnId)) {
            closeBrowse();
            setDocumentShown();
        }
        Frm_lngTrnId = 0;
    }
    // The prefix box, or else the first control the keys can reach, so that
    // the window's keys (Esc, Alt+letters) work before any click.
    QWidget* first = m_prefix && m_prefix->isEnabled() ? m_prefix : ui::firstInTabOrder(this);
    if (first) first->setFocus();
}

// Works out how much wider the window must be for its growing tables to show all columns. The
// largest lack counts, not the sum, because one widening reaches each of those tables.
int DocWindow::hiddenColumnsWidth() const {
    int extra = 0;
    for (const Follower& f : m_followers) {
        const auto* table = qobject_cast<const QTableView*>(f.widget.data());
        if (!table || !(f.how & GrowWidth) || table->isHidden()) continue;
        // Columns of 900, a frame of 1 on both sides and a scroll bar of 17 need 919; in a table
        // 800 wide that leaves 119 missing.
        int needed = table->horizontalHeader()->length() + 2 * table->frameWidth();
        if (table->verticalHeader()->isVisible()) needed += table->verticalHeader()->width();
        if (table->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            needed += table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
        extra = qMax(extra, needed - table->width());
    }
    return extra;
}

void DocWindow::openWide(QMdiSubWindow* sw) {
    const int extra = hiddenColumnsWidth();
    QMdiArea* area = sw->mdiArea();
    if (extra <= 0 || !area) return;
    // As wide as the columns need, within the frame; the window moves left
    // when it would cross the frame's edge.
    const int room = area->viewport()->width();
    // With a frame 800 wide, 300 missing and room for 1000, the width becomes 1000, and a frame at
    // 30 then moves to 0. With 100 missing it becomes 900 and stays at 30.
    const int width = qMin(sw->width() + extra, room);
    if (width <= sw->width()) return;
    sw->resize(width, sw->height());
    if (sw->x() + width > room) sw->move(qMax(0, room - width), sw->y());
}

void DocWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No base size has been set yet, so there is nothing to measure the growth against.
    if (!m_baseSize.isValid()) return;
    // Growth is measured from the laid-out size and applied to the recorded geometry, not to the
    // present one, so repeated resizing adds up no error. From 800 to 900 wide, a control 300 wide
    // that grows becomes 400, and one that moves right shifts by 100.
    const int dw = qMax(0, width() - m_baseSize.width());
    const int dh = qMax(0, height() - m_baseSize.height());
    for (const Follower& f : m_followers) {
        // A follower may have been deleted since it was registered.
        if (!f.widget) continue;
        QRect g = f.base;
        if (f.how & MoveRight) g.translate(dw, 0);
        if (f.how & MoveDown) g.translate(0, dh);
        if (f.how & GrowWidth) g.setWidth(g.width() + dw);
        if (f.how & GrowHeight) g.setHeight(g.height() + dh);
        f.widget->setGeometry(g);
    }
}

} // namespace docservices
