#include "platform/ui/DatePicker.h"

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

} // namespace ui
