#pragma once
// The date picker: a date box with a calendar that drops down, in the
// display formats the windows use ("dd-MM-yyyy", "dd/MM/yyyy",
// "dd-MMM-yyyy", "dd/MMM/yyyy", "MMM-yyyy"). Month names are English
// whatever the system's language. Windows name it with the prefix DTP.

#include <QDateEdit>

namespace ui {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    explicit DatePicker(const QString& format, QWidget* parent = nullptr);

    // Sets the display format; the box never gets narrower than its text.
    void setFormat(const QString& format);
    QString format() const { return displayFormat(); }

    // The date as the windows compare it: "yyyyMMdd".
    QString dayKey() const { return date().toString(QStringLiteral("yyyyMMdd")); }

protected:
    // Tab leaves the picker like any other control; the arrow keys move
    // between day, month and year.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace ui
