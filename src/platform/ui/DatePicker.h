#pragma once
// The date picker: a date box with a calendar that drops down, in the
// display formats the windows use ("dd-MM-yyyy", "dd/MM/yyyy",
// "dd-MMM-yyyy", "dd/MMM/yyyy", "MMM-yyyy"). Month names are English
// whatever the system's language. Windows name it with the prefix DTP.
//
// A typed key that cannot be part of a date (a letter outside a month
// name, a sign, a separator the format does not use) is dropped and the
// main window's status panel says why. The figure typed with it is not the
// date meant: when the focus leaves the box (or a command checks the box
// first) the box goes back to the date it held when the figure was begun,
// as a change its listeners hear, and one message box names the figure.

#include <QDate>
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

    // A figure was typed with a refused key: the box goes back to its entry
    // date at once and the message box follows once the focus has settled
    // (leaveRefused), or comes now (settleRefused, true when there was one).
    void leaveRefused();
    bool settleRefused();
    // True while the box is going back to its entry date: a listener that
    // follows only the user's changes takes this one too.
    bool puttingBack() const { return m_puttingBack; }
    // The text of the refusal message for a figure typed as `typed`.
    QString refusalText(const QString& typed) const;
    static QString refusalTitle();

protected:
    // Tab leaves the picker like any other control; the arrow keys move
    // between day, month and year.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    // Reached by Tab or Shift+Tab the first part (the day) is selected, so a
    // whole date typed digit by digit fills the parts in order.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A separator typed just after a filled part moved on by itself is
    // skipped, so "15/01/2026" takes as well as "15012026".
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the format lets a user type, for the messages.
    QString allowedText() const;
    bool monthByName() const;
    void refuse(const QString& key);
    // The figure given up: the entry date back; returns the figure's message.
    QString putBack();

    bool m_movedOn = false; // the last digit filled its part and moved to the next
    QDate m_entry;          // what a refused figure leaves in the box
    QString m_typed;        // the keys typed since the figure was begun
    bool m_refused = false; // one of them was refused
    bool m_puttingBack = false;
};

} // namespace ui
