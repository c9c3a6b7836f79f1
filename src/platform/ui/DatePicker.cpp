#include "platform/ui/DatePicker.h"

#include "platform/ui/Focus.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <utility>

namespace ui {

namespace {

bool isControlText(const QString& t) {
    return t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127;
}

// The widget whose controls a click or an access key stays within: the
// window, or the child window inside the main window.
const QWidget* windowScope(const QWidget* w) {
    while (w && !w->isWindow() && w->windowType() != Qt::SubWindow)
        w = w->parentWidget();
    return w;
}

bool within(const QObject* outer, const QObject* o) {
    for (; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

// Counts the box's own changes of its date and of its editor's text while it makes them.
class Own {
public:
    explicit Own(int& count) : m_count(count) { ++m_count; }
    ~Own() { --m_count; }
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;

private:
    int& m_count;
};

// Keys the box itself handles, which a window's shortcut on the same key must not take.
bool ownKey(const QKeyEvent* k) {
    if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) return true;
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier) return false;
    switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return !isControlText(k->text());
    }
}

} // namespace

// Sees the application's events while its picker has the focus.
class FocusWatcher : public QObject {
public:
    explicit FocusWatcher(DatePicker* picker) : QObject(picker), m_picker(picker) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return m_picker->watchWhileFocused(watched, event);
    }

private:
    DatePicker* m_picker;
};

DatePicker::DatePicker(QWidget* parent) : DatePicker(QStringLiteral("dd/MM/yyyy"), parent) {}

DatePicker::DatePicker(const QString& format, QWidget* parent)
    : QDateEdit(QDate::currentDate(), parent), m_box(format) {
    setLocale(QLocale::c());
    setCalendarPopup(true);
    QLineEdit* e = lineEdit();
    // The text is the model's: the editor beneath neither reads it as a date
    // nor moves its own parts with the caret, and takes no key itself.
    disconnect(e, nullptr, this, nullptr);
    e->setValidator(nullptr);
    e->setReadOnly(true);
    setFormat(format);
    // A date the window sets, or a day picked from the calendar, is the date
    // meant: the figure being typed is given up.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_own) return;
        if (!m_showing) m_none = false;
        m_standIn = false;
        m_known = date();
        m_box.show(m_known);
        render();
    });
    if (QCalendarWidget* calendar = calendarWidget()) {
        connect(calendar, &QCalendarWidget::clicked, this, [this] {
            m_none = false;
            m_standIn = false;
            m_box.show(date());
            render();
        });
        connect(calendar, &QCalendarWidget::activated, this, [this] {
            m_box.show(date());
            render();
        });
    }
    e->installEventFilter(this);
    if (QCalendarWidget* calendar = calendarWidget()) {
        calendar->installEventFilter(this);
        for (QWidget* w : calendar->findChildren<QWidget*>())
            w->installEventFilter(this);
        if (calendar->window() != calendar) calendar->window()->installEventFilter(this);
    }
}

void DatePicker::render() {
    QLineEdit* e = lineEdit();
    const QSignalBlocker quiet(e);
    const QString text = m_box.text();
    if (e->text() != text) e->setText(text);
    if (hasFocus()) {
        const DateBoxModel::Span span = m_box.selection();
        e->setSelection(span.start, span.length);
    } else {
        e->setCursorPosition(0);
    }
    if (m_figureNote.isEmpty()) return;
    // The figure the note refused is mended or given up: the note goes. A
    // figure retyped and still refused is quoted as it now stands.
    const DateBoxModel::Result r = m_box.check();
    if (r.outcome != DateBoxModel::Outcome::Refused)
        withdrawStatusNote(this, std::exchange(m_figureNote, QString()));
    else if (r.message != m_figureNote)
        statusNote(this, m_figureNote = r.message);
}

void DatePicker::sync() {
    if (m_box.format() != displayFormat()) {
        m_box.setFormat(displayFormat());
        m_known = QDate();
    }
    // A date set with the box's signals blocked, or a format set on the
    // editor beneath, reaches the box here: the figure under way is given up.
    if (date() != m_known) {
        m_known = date();
        m_box.show(m_known);
    }
}

void DatePicker::setOwnDate(const QDate& day) {
    {
        const Own own(m_own);
        setDate(day);
    }
    // A listener may have set another date meanwhile: that one holds.
    m_known = date();
    if (m_known != day) m_box.show(m_known);
}

void DatePicker::openCalendar() {
    if (!isEnabled() || isReadOnly()) return;
    // The calendar drops as it does for a click on the box's arrow.
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QPoint at =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QDateEdit::mouseReleaseEvent(&release);
}

void DatePicker::calendarDropping() {
    m_beforeCalendar = date();
    m_noneBeforeCalendar = m_none;
    m_boxBeforeCalendar = m_box;
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const bool arrow = event->button() == Qt::LeftButton && isEnabled() && !isReadOnly() &&
                       style()
                           ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this)
                           .contains(event->position().toPoint());
    if (arrow) calendarDropping();
    QDateEdit::mousePressEvent(event);
    render();
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_beforeCalendar.isValid()) {
        // Esc leaves the calendar with the date and the figure it was dropped on.
        QWidget* popup = calendarWidget() ? calendarWidget()->window() : nullptr;
        const QDate back = std::exchange(m_beforeCalendar, QDate());
        const bool none = m_noneBeforeCalendar;
        const DateBoxModel held = m_boxBeforeCalendar;
        if (popup) popup->hide();
        if (date() != back) setDate(back);
        m_none = none;
        setFocus(Qt::PopupFocusReason);
        m_box = held;
        m_known = date();
        render();
        return true;
    }
    QCalendarWidget* calendar = calendarWidget();
    if (calendar && watched == calendar->window() && watched != calendar &&
        event->type() == QEvent::KeyPress) {
        // The calendar's day table takes the keys even where the focus stayed in the box.
        auto* days = calendar->findChild<QAbstractItemView*>();
        if (days && !m_forwarding && !days->hasFocus()) {
            m_forwarding = true;
            QKeyEvent copy(QEvent::KeyPress, static_cast<QKeyEvent*>(event)->key(),
                           static_cast<QKeyEvent*>(event)->modifiers(),
                           static_cast<QKeyEvent*>(event)->text());
            QCoreApplication::sendEvent(days, &copy);
            m_forwarding = false;
            return true;
        }
    }
    if (watched == lineEdit() && hasFocus()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            sync();
            m_box.select(m_box.partAt(lineEdit()->cursorPositionAt(mouse->position().toPoint())));
            render();
            return true;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            // Dragging selects no characters: the part stays selected whole.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() | mouse->button()) & Qt::LeftButton) return true;
            break;
        }
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DatePicker::inGrid() const {
    const QWidget* p = parentWidget();
    return p && qobject_cast<const QAbstractItemView*>(p->parentWidget());
}

void DatePicker::watch(bool on) {
    if (inGrid()) return;
    if (!m_watcher) m_watcher = new FocusWatcher(this);
    // Installed last, it sees the events before the window's own filters.
    qApp->removeEventFilter(m_watcher);
    if (on) qApp->installEventFilter(m_watcher);
}

bool DatePicker::focusNextPrevChild(bool next) {
    if (!inGrid() && settleRefused()) return true;
    return QWidget::focusNextPrevChild(next);
}

bool DatePicker::watchWhileFocused(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched != this || !hasFocus()) return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        // Alt and a letter or digit: a window's access key, which clicks its control at once.
        const bool accessKey = mods == Qt::AltModifier && ((k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z) ||
                                                           (k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9));
        const bool enter = isEnterKey(k->key()) && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!accessKey && !enter) return false;
        // Before the key moves on or acts: a refused figure says so here and the key stops.
        return settleRefused();
    }
    case QEvent::Shortcut: {
        if (!hasFocus() || !watched->isWidgetType()) return false;
        const auto* w = static_cast<QWidget*>(watched);
        if (windowScope(w) != windowScope(this) || !causesValidation(w)) return false;
        // An access key acts on the date typed; a refused one stops it.
        return settleRefused();
    }
    case QEvent::FocusOut:
        if (watched != this) return false;
        return keepFocusOnRefusal(static_cast<QFocusEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        if (!m_swallowMouse) return false;
        if (!within(m_swallowMouse, watched)) {
            if (event->type() == QEvent::MouseButtonPress) m_swallowMouse = nullptr;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) m_swallowMouse = nullptr;
        return true;
    default:
        return false;
    }
}

bool DatePicker::keepFocusOnRefusal(const QFocusEvent* event) {
    const Qt::FocusReason why = event->reason();
    if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason || why == Qt::MenuBarFocusReason ||
        why == Qt::NoFocusReason)
        return false;
    QWidget* target = QApplication::focusWidget();
    if (!target || target == this || windowScope(target) != windowScope(this) || !causesValidation(target) ||
        !window()->isVisible())
        return false;
    if (finishTyped()) return false;
    // The focus comes back before the control it went to has seen it, so
    // that control's own check never runs; a click that moved it does nothing.
    setFocus(Qt::NoFocusReason);
    const QString text = refuse();
    if (why == Qt::MouseFocusReason) m_swallowMouse = target;
    QMetaObject::invokeMethod(
        this,
        [box = QPointer<DatePicker>(this), text] {
            if (box && box->window()->isVisible()) MsgBox(text, mb::Exclamation, refusalTitle());
        },
        Qt::QueuedConnection);
    return true;
}

void DatePicker::showDate(const QDate& day) {
    m_showing = true;
    if (day.isValid()) setDate(day);
    m_showing = false;
    m_none = !day.isValid();
    m_standIn = false;
    m_known = date();
    m_box.show(m_known);
    render();
}

void DatePicker::setFormat(const QString& format) {
    setDisplayFormat(format);
    m_box.setFormat(format);
    m_known = date();
    m_box.show(m_known);
    render();
    // Windows place their controls by position and size; a box sized for
    // another font must still show the whole date.
    setMinimumWidth(0);
    setMinimumWidth(sizeHint().width());
}

void DatePicker::setAlsoTyped(const QString& format) {
    m_box.setAlsoTyped(format);
}

QString DatePicker::refusalText(const QString& typed) const {
    return m_box.refusalText(typed);
}

QString DatePicker::refusalTitle() {
    return QStringLiteral("Invalid Date");
}

void DatePicker::begin(const QDate& day, bool standIn) {
    setDate(day);
    m_none = false;
    m_standIn = standIn;
    sync();
    m_known = date();
    m_box.show(m_known);
    m_box.select(0);
    render();
}

bool DatePicker::finishTyped() {
    sync();
    m_box.setRange(minimumDate(), maximumDate());
    const DateBoxModel::Result r = m_box.check();
    switch (r.outcome) {
    case DateBoxModel::Outcome::Refused:
        return false;
    case DateBoxModel::Outcome::Taken:
        take(r.date);
        return true;
    case DateBoxModel::Outcome::Kept:
        m_box.finish();
        render();
        return true;
    }
    return true;
}

void DatePicker::take(const QDate& day) {
    m_said.clear();
    m_none = false;
    m_standIn = false;
    m_box.show(day);
    setOwnDate(day);
    render();
}

QString DatePicker::refuse() {
    const DateBoxModel::Result r = m_box.finish();
    render();
    m_said = r.message;
    return r.message;
}

QString DatePicker::giveUp() {
    const QString why = m_box.check().message;
    m_box.show(m_box.date());
    if (date() != m_box.date()) setOwnDate(m_box.date());
    m_none = m_none || m_standIn;
    render();
    return why;
}

bool DatePicker::settleRefused() {
    if (finishTyped()) return false;
    MsgBox(refuse(), mb::Exclamation, refusalTitle());
    return true;
}

void DatePicker::leaveRefused() {
    if (finishTyped()) return;
    // Left for good, the box shows its date at once (what follows reads
    // it); the message comes once the focus has settled, unless the box
    // went with its window or this figure's refusal has been said.
    const QString why = giveUp();
    if (why == std::exchange(m_said, QString())) return;
    QMetaObject::invokeMethod(
        this,
        [box = QPointer<DatePicker>(this), why] {
            // A grid's editor is hidden once left; its window is what counts.
            if (box && box->window()->isVisible()) MsgBox(why, mb::Exclamation, refusalTitle());
        },
        Qt::QueuedConnection);
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    watch(true);
    sync();
    switch (event->reason()) {
    case Qt::PopupFocusReason:
        // Back from the calendar or a list over the box: the figure goes on.
        break;
    case Qt::ActiveWindowFocusReason:
        // Back from a prompt or another window: the part that was selected,
        // afresh; a box the window gave the focus meanwhile begins at the first.
        m_box.select(std::exchange(m_awayWithFocus, false) ? m_box.part() : 0);
        break;
    default:
        // A click then selects the part under the pointer. Back on a figure
        // refused, its part at fault stays selected.
        m_awayWithFocus = false;
        m_box.select(m_box.check().outcome == DateBoxModel::Outcome::Refused ? m_box.part() : 0);
        break;
    }
    render();
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // The calendar, a box or another window over it takes the focus for a while only.
    sync();
    const Qt::FocusReason why = event->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) leaveRefused();
    m_awayWithFocus = why == Qt::ActiveWindowFocusReason;
    watch(false);
    QDateEdit::focusOutEvent(event);
    render();
}

void DatePicker::showEvent(QShowEvent* event) {
    QDateEdit::showEvent(event);
    sync();
    render();
}

bool DatePicker::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && !isReadOnly() &&
        ownKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    const bool done = QDateEdit::event(event);
    // The box's own setting keeps the editor beneath from taking keys.
    if (event->type() == QEvent::ReadOnlyChange) lineEdit()->setReadOnly(true);
    return done;
}

void DatePicker::typeKey(QChar key) {
    const QString note = m_box.type(key);
    if (!note.isEmpty()) {
        statusNote(this, note);
        // A note on the figure, not on a key left out, holds while the figure is refused.
        if (const DateBoxModel::Result r = m_box.check();
            r.outcome == DateBoxModel::Outcome::Refused && r.message == note)
            m_figureNote = note;
    }
    follow();
}

void DatePicker::follow() {
    // The date is the figure's while it names one, else the one it began on;
    // the figure's listeners hear it as the box's own change.
    m_box.setRange(minimumDate(), maximumDate());
    const DateBoxModel::Result r = m_box.check();
    const QDate day = r.outcome == DateBoxModel::Outcome::Taken ? r.date : m_box.date();
    if (day != date()) setOwnDate(day);
    render();
}

void DatePicker::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly()) {
        sync();
        for (const QChar c : event->commitString())
            typeKey(c);
    }
    event->accept();
}

void DatePicker::stepBy(int steps) {
    if (isReadOnly()) return;
    sync();
    m_box.setRange(minimumDate(), maximumDate());
    const DateBoxModel::Result r = m_box.step(steps);
    if (r.outcome == DateBoxModel::Outcome::Refused) {
        statusNote(this, r.message);
        m_figureNote = r.message;
        return;
    }
    m_none = false;
    m_standIn = false;
    setOwnDate(r.date);
    render();
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    sync();
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // F4 and Alt+Down drop the calendar; Alt+Up too, as in a list.
    if (key == Qt::Key_F4 ||
        ((event->modifiers() & Qt::AltModifier) && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        event->accept();
        openCalendar();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        lineEdit()->copy();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // What is pasted is typed.
        for (const QChar c : QGuiApplication::clipboard()->text().trimmed())
            typeKey(c);
        event->accept();
        return;
    }
    if (!isControlText(event->text()) && mods == Qt::NoModifier) {
        for (const QChar c : event->text())
            typeKey(c);
        event->accept();
        return;
    }
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The figure is finished; a refused one goes back as the box is left.
            finishTyped();
            // The window sees Enter too (its default button, Enter as Tab).
            event->ignore();
            return;
        case Qt::Key_Backspace:
            m_box.backspace();
            follow();
            break;
        case Qt::Key_Delete:
            m_box.deletePart();
            follow();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            stepBy(key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : key == Qt::Key_PageUp ? 10 : -10);
            break;
        case Qt::Key_Left:
            m_box.select(m_box.part() - 1);
            break;
        case Qt::Key_Right:
            m_box.select(m_box.part() + 1);
            break;
        case Qt::Key_Home:
            m_box.select(0);
            break;
        case Qt::Key_End:
            m_box.select(m_box.partCount() - 1);
            break;
        default:
            event->ignore();
            return;
        }
        render();
        event->accept();
        return;
    }
    // Esc and the window's own keys go on to the window.
    event->ignore();
}

} // namespace ui
