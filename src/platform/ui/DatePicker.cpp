#include "platform/ui/DatePicker.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace ui {

namespace {

bool isControlText(const QString& t) {
    return t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127;
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

DatePicker::DatePicker(QWidget* parent) : DatePicker(QStringLiteral("dd/MM/yyyy"), parent) {}

DatePicker::DatePicker(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    setLocale(QLocale::c());
    setCalendarPopup(true);
    setFormat(format);
    // A day picked from the calendar is the date meant.
    if (QCalendarWidget* calendar = calendarWidget())
        connect(calendar, &QCalendarWidget::clicked, this, [this] {
            m_refused = false;
            m_typed.clear();
        });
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
    for (QChar c : displayFormat())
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
    m_typed += key;
    m_refused = true;
    statusNote(this, QStringLiteral("%1 cannot be part of a date. Only %2 are allowed here.")
                         .arg(quoted(key), allowedText()));
}

QString DatePicker::putBack() {
    const QString typed = std::exchange(m_typed, QString());
    m_refused = false;
    if (m_entry.isValid() && date() != m_entry) {
        m_puttingBack = true;
        setDate(m_entry);
        m_puttingBack = false;
    }
    return refusalText(typed);
}

bool DatePicker::settleRefused() {
    if (!m_refused) return false;
    MsgBox(putBack(), mb::Exclamation, refusalTitle());
    return true;
}

void DatePicker::leaveRefused() {
    if (!m_refused) return;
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
    m_movedOn = false;
    // Back from the calendar or a box over it, the figure under way is still the clerk's.
    if (!m_refused) {
        m_entry = date();
        m_typed.clear();
    }
    // The base selects the last part when coming backwards.
    if (event->reason() == Qt::BacktabFocusReason && sectionCount() > 0) setSelectedSection(sectionAt(0));
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // The calendar, a box or another window over it takes the focus for a while only.
    const Qt::FocusReason why = event->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) leaveRefused();
    QDateEdit::focusOutEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool character = !isControlText(text) && mods == Qt::NoModifier;
    if (!character) {
        switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Mending or stepping the date: what the box then shows is the one meant.
            m_refused = false;
            m_typed.clear();
            break;
        default:
            break;
        }
        QDateEdit::keyPressEvent(event);
        m_movedOn = false;
        return;
    }
    const QChar c = text.at(0);
    const bool separator = text.size() == 1 && !c.isLetterOrNumber() && displayFormat().contains(text);
    const bool digit = text.size() == 1 && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool monthLetter =
        text.size() == 1 && c.isLetter() && monthByName() && currentSection() == MonthSection;
    if (!separator && !digit && !monthLetter) {
        refuse(text);
        event->accept();
        return;
    }
    if (separator && m_movedOn) {
        m_movedOn = false;
        m_typed += text;
        event->accept();
        return;
    }
    const int before = currentSectionIndex();
    const QString shown = this->text();
    QDateEdit::keyPressEvent(event);
    // A letter no month name takes leaves the box as it was.
    if (monthLetter && this->text() == shown) {
        refuse(text);
        return;
    }
    m_typed += text;
    m_movedOn = digit && currentSectionIndex() != before;
}

} // namespace ui
