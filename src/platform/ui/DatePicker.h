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
    // Reached by Tab or Shift+Tab the first part (the day) is selected, so a
    // whole date typed digit by digit fills the parts in order.
    void focusInEvent(QFocusEvent* event) override;
    // A separator typed just after a filled part moved on by itself is
    // skipped, so "15/01/2026" takes as well as "15012026".
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_movedOn = false; // the last digit filled its part and moved to the next
};

} // namespace ui
