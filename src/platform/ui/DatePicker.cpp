#include "platform/ui/DatePicker.h"

namespace ui {

DatePicker::DatePicker(QWidget* parent) : DatePicker(QStringLiteral("dd/MM/yyyy"), parent) {}

DatePicker::DatePicker(const QString& format, QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    setLocale(QLocale::c());
    setCalendarPopup(true);
    setDisplayFormat(format);
}

} // namespace ui
