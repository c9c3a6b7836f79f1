#include "platform/ui/DatePicker.h"

#include "platform/ui/Focus.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Validation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

bool isControlText(const QString& t) {
    return t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127;
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The boxes changing their own date just now (a key, a finished figure);
// any other change of date is the window's or the calendar's.
QHash<const QObject*, int> g_ownChanges;

struct OwnChange {
    explicit OwnChange(const QObject* box) : m_box(box) { ++g_ownChanges[m_box]; }
    ~OwnChange() {
        if (--g_ownChanges[m_box] == 0) g_ownChanges.remove(m_box);
    }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;
    const QObject* m_box;
};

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

// The digits a part holds at most.
int partWidth(QDateTimeEdit::Section s) {
    return s == QDateTimeEdit::YearSection ? 4 : 2;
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

DatePicker::DatePicker(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    setLocale(QLocale::c());
    setCalendarPopup(true);
    setFormat(format);
    // A day picked from the calendar, or a date the window sets, is the date
    // meant: the figure being typed is given up.
    if (QCalendarWidget* calendar = calendarWidget()) {
        connect(calendar, &QCalendarWidget::clicked, this, [this] { startFigure(); });
        connect(calendar, &QCalendarWidget::activated, this, [this] { startFigure(); });
    }
    // A box shown no date gets one from the window or the calendar, or from a
    // figure once it is taken (the keys' own changes on the way count not).
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (g_ownChanges.contains(this)) return;
        if (!m_showing) m_none = false;
        m_standIn = false;
        startFigure();
    });
    if (QCalendarWidget* calendar = calendarWidget())
        connect(calendar, &QCalendarWidget::clicked, this, [this] {
            m_none = false;
            m_standIn = false;
        });
    lineEdit()->installEventFilter(this);
    if (QCalendarWidget* calendar = calendarWidget()) {
        calendar->installEventFilter(this);
        for (QWidget* w : calendar->findChildren<QWidget*>())
            w->installEventFilter(this);
        if (calendar->window() != calendar) calendar->window()->installEventFilter(this);
    }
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
    const QLineEdit* e = lineEdit();
    m_figureBeforeCalendar = {m_fig, e->text(), e->cursorPosition(), currentSectionIndex()};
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
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_beforeCalendar.isValid()) {
        // Esc leaves the calendar with the date it was dropped on.
        QWidget* popup = calendarWidget() ? calendarWidget()->window() : nullptr;
        const QDate back = std::exchange(m_beforeCalendar, QDate());
        const bool none = m_noneBeforeCalendar;
        const HeldFigure held = m_figureBeforeCalendar;
        if (popup) popup->hide();
        if (date() != back) setDate(back);
        m_none = none;
        setFocus(Qt::PopupFocusReason);
        // The figure under way is the clerk's still: typing on finishes it.
        if (!held.figure.typed.isEmpty() || !held.figure.parts.isEmpty()) {
            {
                const OwnChange own(this);
                lineEdit()->setText(held.text);
                lineEdit()->setCursorPosition(held.caret);
                if (held.section < sectionCount()) setCurrentSectionIndex(held.section);
                lineEdit()->deselect();
                lineEdit()->setCursorPosition(held.caret);
            }
            m_fig = held.figure;
        }
        return true;
    }
    QCalendarWidget* calendar = calendarWidget();
    if (calendar && watched == calendar->window() && watched != calendar &&
        event->type() == QEvent::KeyPress) {
        // The calendar's day table takes the keys even where the focus stayed in the box.
        static bool forwarding = false;
        auto* days = calendar->findChild<QAbstractItemView*>();
        if (days && !forwarding && !days->hasFocus()) {
            forwarding = true;
            QKeyEvent copy(QEvent::KeyPress, static_cast<QKeyEvent*>(event)->key(),
                           static_cast<QKeyEvent*>(event)->modifiers(),
                           static_cast<QKeyEvent*>(event)->text());
            QCoreApplication::sendEvent(days, &copy);
            forwarding = false;
            return true;
        }
    }
    if (watched == lineEdit() && hasFocus() && sectionCount() > 0) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            selectPart(partAt(lineEdit()->cursorPositionAt(mouse->position().toPoint())));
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

int DatePicker::partAt(int position) const {
    const QString shown = lineEdit()->text();
    int at = 0;
    for (int i = 0; i < sectionCount(); ++i) {
        const QString t = sectionText(sectionAt(i));
        const int start = int(shown.indexOf(t, at));
        if (start < 0) break;
        at = start + int(t.size());
        if (position <= at) return i;
    }
    return sectionCount() - 1;
}

void DatePicker::selectPart(int index) {
    m_fig.open = -1;
    m_fig.movedOn = false;
    m_fig.nameRest.clear();
    m_keptIn = -1;
    // Leaving a part half typed may make the base settle its date: that is the figure's own.
    const OwnChange own(this);
    setSelectedSection(sectionAt(std::clamp(index, 0, sectionCount() - 1)));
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
    const QString text = putBack();
    // The focus comes back before the control it went to has seen it, so
    // that control's own check never runs; a click that moved it does nothing.
    setFocus(Qt::NoFocusReason);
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
}

void DatePicker::setFormat(const QString& format) {
    setDisplayFormat(format);
    // Windows place their controls by position and size; a box sized for
    // another font must still show the whole date.
    setMinimumWidth(0);
    setMinimumWidth(sizeHint().width());
}

bool DatePicker::monthByName() const {
    return displayFormat().contains(QLatin1String("MMM"));
}

QString DatePicker::allowedText() const {
    QString separators;
    for (QChar c : displayFormat() + m_alsoTyped)
        if (!c.isLetterOrNumber() && !separators.contains(c)) separators += c;
    QStringList parts;
    for (QChar c : separators)
        parts << quoted(QString(c));
    const QString seps = parts.join(QStringLiteral(", "));
    if (monthByName())
        return seps.isEmpty() ? QStringLiteral("digits and month names")
                              : QStringLiteral("digits, month names and %1").arg(seps);
    return seps.isEmpty() ? QStringLiteral("digits") : QStringLiteral("digits and %1").arg(seps);
}

QString DatePicker::refusalText(const QString& typed) const {
    return QStringLiteral("%1 is not a date. Only %2 are allowed here.").arg(quoted(typed), allowedText());
}

QString DatePicker::refusalTitle() {
    return QStringLiteral("Invalid Date");
}

void DatePicker::refuse(const QString& key) {
    m_fig.typed += key;
    m_fig.refused = true;
    m_fig.nameRest.clear();
    statusNote(this, QStringLiteral("%1 cannot be part of a date. Only %2 are allowed here.")
                         .arg(quoted(key), allowedText()));
}

void DatePicker::startFigure() {
    m_fig = {};
    m_fig.entry = date();
    m_fig.entryNone = m_none || m_standIn;
    m_keptIn = -1;
}

void DatePicker::begin(const QDate& day, bool standIn) {
    setDate(day);
    m_none = false;
    m_standIn = standIn;
    startFigure();
    if (sectionCount() > 0) selectPart(0);
}

namespace {

// The month a typed name stands for: its short or full English name, or
// the start of only one of them; 0 for none.
int monthOfName(const QString& typed) {
    const QLocale c = QLocale::c();
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString shortName = c.monthName(m, QLocale::ShortFormat);
        const QString longName = c.monthName(m, QLocale::LongFormat);
        if (typed.compare(shortName, Qt::CaseInsensitive) == 0 ||
            typed.compare(longName, Qt::CaseInsensitive) == 0)
            return m;
        if (longName.startsWith(typed, Qt::CaseInsensitive)) {
            if (found) return 0;
            found = m;
        }
    }
    return found;
}

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

QDate DatePicker::typedDate(QString* why) const {
    const auto no = [why](const QString& reason) {
        if (why) *why = reason;
        return QDate();
    };
    // The parts typed over the date the figure began on: the base clamps its
    // day as a month or a year is typed, which would cut a day that does not fit.
    const QDate over = m_fig.entry.isValid() ? m_fig.entry : date();
    int y = over.year(), m = over.month(), d = over.day();
    for (auto it = m_fig.parts.cbegin(); it != m_fig.parts.cend(); ++it) {
        const QString& part = it.value();
        if (part.isEmpty()) continue;
        switch (it.key()) {
        case DaySection:
            if (!allDigits(part) || part.size() > 2)
                return no(QStringLiteral("there is no day %1").arg(part));
            d = part.toInt();
            break;
        case MonthSection:
            if (allDigits(part)) {
                m = part.size() <= 2 ? part.toInt() : 0;
                if (m < 1 || m > 12) return no(QStringLiteral("there is no month %1").arg(part));
            } else {
                m = monthOfName(part);
                if (m == 0) return no(QStringLiteral("%1 is no month's name").arg(quoted(part)));
            }
            break;
        case YearSection:
            if (!allDigits(part) || (part.size() != 2 && part.size() != 4))
                return no(QStringLiteral("a year is written with two or four digits"));
            y = part.size() <= 2 ? 2000 + part.toInt() : part.toInt();
            break;
        default:
            break;
        }
    }
    // A format without the day keeps the day within the month chosen.
    if (!(displayedSections() & DaySection)) d = std::min(d, QDate(y, m, 1).daysInMonth());
    const QDate first(y, m, 1);
    if (d < 1) return no(QStringLiteral("there is no day %1").arg(d));
    if (first.isValid() && d > first.daysInMonth()) {
        const QString name = QLocale::c().monthName(m, QLocale::LongFormat);
        return no(m == 2 ? QStringLiteral("February %1 has %2 days").arg(y).arg(first.daysInMonth())
                         : QStringLiteral("%1 has %2 days").arg(name).arg(first.daysInMonth()));
    }
    const QDate day(y, m, d);
    if (!day.isValid()) return no(QStringLiteral("it names no day"));
    if (day < minimumDate() || day > maximumDate())
        return no(QStringLiteral("this box takes dates from %1 to %2")
                      .arg(QLocale::c().toString(minimumDate(), displayFormat()),
                           QLocale::c().toString(maximumDate(), displayFormat())));
    return day;
}

bool DatePicker::finishTyped() {
    if (m_fig.refused) return false;
    if (m_fig.parts.isEmpty()) {
        m_fig.typed.clear();
        return true;
    }
    const QDate day = typedDate(&m_fig.why);
    if (!day.isValid()) {
        m_fig.refused = true;
        m_fig.noSuchDay = true;
        return false;
    }
    m_none = false;
    m_standIn = false;
    // Set even when equal: the box shows the date whole again.
    {
        const OwnChange own(this);
        setDate(day);
    }
    startFigure();
    return true;
}

QString DatePicker::putBack() {
    const QString typed = std::exchange(m_fig.typed, QString());
    const bool noSuchDay = m_fig.noSuchDay;
    const QString why = m_fig.why;
    // The entry date is shown again even when the box's date is unchanged:
    // a part typed but not yet taken would otherwise be taken on leaving.
    if (m_fig.entry.isValid()) {
        m_puttingBack = true;
        const OwnChange own(this);
        setDate(m_fig.entry);
        m_puttingBack = false;
    }
    m_none = m_fig.entryNone;
    startFigure();
    if (!noSuchDay) return refusalText(typed);
    return why.isEmpty() ? QStringLiteral("%1 is not a date.").arg(quoted(typed))
                         : QStringLiteral("%1 is not a date: %2.").arg(quoted(typed), why);
}

bool DatePicker::staysInOpenPart(const QString& key, bool separator, bool digit, bool letter) const {
    if (separator || currentSectionIndex() != m_fig.open) return false;
    const Section s = sectionAt(m_fig.open);
    const QString part = m_fig.parts.value(s);
    if (digit) return allDigits(part + key) && part.size() < partWidth(s);
    return letter && s == MonthSection && monthByName() && !allDigits(part);
}

void DatePicker::rehome(const QString& key) {
    const QString keys = m_fig.typed.mid(m_fig.openAt) + key;
    const QDate entry = m_fig.entry;
    const bool entryNone = m_fig.entryNone;
    {
        const OwnChange own(this);
        if (entry.isValid()) setDate(entry);
    }
    startFigure();
    m_fig.entry = entry;
    m_fig.entryNone = entryNone;
    selectPart(0);
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        keyPressEvent(&press);
    }
}

bool DatePicker::settleRefused() {
    if (finishTyped()) return false;
    MsgBox(putBack(), mb::Exclamation, refusalTitle());
    return true;
}

void DatePicker::leaveRefused() {
    if (finishTyped()) return;
    // The box is put back at once (what follows reads it); the message comes
    // once the focus has settled, unless the box went with its window.
    const QString why = putBack();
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
    m_fig.movedOn = false;
    // Back from the calendar or a box over it, the figure under way is still the clerk's.
    if (!m_fig.refused && m_fig.parts.isEmpty()) startFigure();
    // The base selects the last part when coming backwards.
    if (event->reason() == Qt::BacktabFocusReason && sectionCount() > 0) setSelectedSection(sectionAt(0));
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // The calendar, a box or another window over it takes the focus for a while only.
    const Qt::FocusReason why = event->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) leaveRefused();
    watch(false);
    QDateEdit::focusOutEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool character = !isControlText(text) && mods == Qt::NoModifier;
    if (!character) {
        // F4 and Alt+Down drop the calendar; Alt+Up too, as in a list.
        const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
        if (event->key() == Qt::Key_F4 ||
            (alt && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
            event->accept();
            openCalendar();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The figure is finished; a refused one goes back as the box is left.
            finishTyped();
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Mending the part: what the box then shows is the one meant.
            m_fig.refused = false;
            m_fig.noSuchDay = false;
            m_fig.typed.clear();
            m_fig.parts.remove(currentSection());
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Stepping the date: what the box then shows is the one meant.
            m_none = false;
            m_standIn = false;
            {
                const OwnChange own(this);
                QDateEdit::keyPressEvent(event);
            }
            startFigure();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End: {
            if (mods != Qt::NoModifier || sectionCount() == 0) break;
            // One part per press, as the box shows its parts.
            const int at = currentSectionIndex();
            const int key = event->key();
            selectPart(key == Qt::Key_Home  ? 0
                       : key == Qt::Key_End ? sectionCount() - 1
                                            : at + (key == Qt::Key_Left ? -1 : 1));
            event->accept();
            return;
        }
        default:
            break;
        }
        {
            const OwnChange own(this);
            QDateEdit::keyPressEvent(event);
        }
        m_fig.movedOn = false;
        m_keptIn = -1;
        m_fig.nameRest.clear();
        return;
    }
    const QChar c = text.at(0);
    const bool separator = text.size() == 1 && !c.isLetterOrNumber() &&
                           (displayFormat().contains(text) || m_alsoTyped.contains(text));
    const bool digit = text.size() == 1 && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool letter = text.size() == 1 && c.isLetter();
    // The rest of a month's full name ("July" where "Jul" is shown) is typed over.
    if (letter && !m_fig.nameRest.isEmpty() && m_fig.nameRest.startsWith(c, Qt::CaseInsensitive)) {
        m_fig.nameRest.remove(0, 1);
        m_fig.typed += text;
        event->accept();
        return;
    }
    m_fig.nameRest.clear();
    // The keys go to the part selected; a part selected anew begins its own
    // figure, after those of the parts typed before it.
    if (m_fig.open < 0 && !m_fig.refused && sectionCount() > 0) {
        m_fig.open = std::max(0, currentSectionIndex());
        if (!m_fig.typed.isEmpty()) m_fig.typed += QLatin1Char(' ');
        m_fig.openAt = int(m_fig.typed.size());
        const OwnChange own(this);
        setSelectedSection(sectionAt(m_fig.open));
    }
    if (m_fig.open > 0 && !m_fig.refused && !staysInOpenPart(text, separator, digit, letter)) {
        event->accept();
        rehome(text);
        return;
    }
    const bool monthLetter = letter && monthByName() && currentSection() == MonthSection;
    if (!separator && !digit && !monthLetter) {
        refuse(text);
        event->accept();
        return;
    }
    if (separator) {
        m_fig.typed += text;
        event->accept();
        // A part that moved on by itself has had its separator.
        if (std::exchange(m_fig.movedOn, false)) return;
        // The part is done however short: on to the next one (the last one has none).
        const int next = currentSectionIndex() + 1;
        const OwnChange own(this);
        if (next < sectionCount()) setSelectedSection(sectionAt(next));
        return;
    }
    const Section section = currentSection();
    const int before = currentSectionIndex();
    const QString shown = this->text();
    // A key over the selected part starts that part again, unless the part
    // still shows its old text only because the keys kept in it are none it takes.
    if (lineEdit()->hasSelectedText() && m_keptIn != section) m_fig.parts.remove(section);
    {
        const OwnChange own(this);
        QDateEdit::keyPressEvent(event);
    }
    // A key the part does not take (a letter of no month name, a thirteenth month) leaves it as it was.
    if (this->text() == shown && currentSectionIndex() == before) {
        if (!digit) {
            refuse(text);
            return;
        }
        // A figure that cannot be this part (a thirteenth month, a 32nd day):
        // kept as typed, and refused with its reason when finished.
        m_fig.typed += text;
        m_fig.parts[section] += text;
        m_keptIn = section;
        QString why;
        if (!typedDate(&why).isValid())
            statusNote(this, QStringLiteral("%1 is not a date: %2.").arg(quoted(m_fig.typed), why));
        return;
    }
    m_fig.typed += text;
    m_fig.parts[section] += text;
    m_keptIn = -1;
    m_fig.movedOn = currentSectionIndex() != before;
    if (m_fig.movedOn && monthLetter) {
        const int m = monthOfName(m_fig.parts.value(section));
        const QString full = m > 0 ? QLocale::c().monthName(m, QLocale::LongFormat) : QString();
        if (full.size() > m_fig.parts.value(section).size())
            m_fig.nameRest = full.mid(m_fig.parts.value(section).size());
    }
}

} // namespace ui
