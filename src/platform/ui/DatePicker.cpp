#include "platform/ui/DatePicker.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace ui {

DatePicker::DatePicker(QWidget* parent) : DatePicker(QStringLiteral("dd/MM/yyyy"), parent) {}

DatePicker::DatePicker(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    setLocale(QLocale::c());
    setCalendarPopup(true);
    setFormat(format);
}

void DatePicker::setFormat(const QString& format) {
    setDisplayFormat(format);
    // Windows place their controls by position and size; a box sized for
    // another font must still show the whole date.
    setMinimumWidth(0);
    setMinimumWidth(sizeHint().width());
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    m_movedOn = false;
    // The base selects the last part when coming backwards.
    if (event->reason() == Qt::BacktabFocusReason && sectionCount() > 0) setSelectedSection(sectionAt(0));
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool separator =
        plain && text.size() == 1 && !text.at(0).isLetterOrNumber() && displayFormat().contains(text);
    if (separator && m_movedOn) {
        m_movedOn = false;
        event->accept();
        return;
    }
    const int before = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOn = plain && text.size() == 1 && text.at(0).isDigit() && currentSectionIndex() != before;
}

} // namespace ui
