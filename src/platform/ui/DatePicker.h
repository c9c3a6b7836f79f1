#pragma once
// The date picker: a date box with a calendar that drops down, in the
// display formats the windows use ("dd-MM-yyyy", "dd/MM/yyyy",
// "dd-MMM-yyyy", "dd/MMM/yyyy", "MMM-yyyy"). Month names are English
// whatever the system's language. Windows name it with the prefix DTP.
//
// What the box shows and takes is its DateBoxModel's: the box draws the
// model's text with the selected part highlighted and hands it every key,
// click and focus; the editor beneath never edits the text itself. The
// model's rules say how a date is typed. While a figure is typed, date() is
// the date it names (or the one it began on while it names none), as the
// box's own change. The figure is finished by Enter, by leaving the box, or
// by a command that checks the box first: a date then stored none takes it.
//
// A key that cannot be part of a date is not taken, and the main window's
// status panel says why. A figure that names no day (31/6/2026) is refused
// when it is finished: one message box quotes the figure as the box shows
// it and says why it is none ("June has 30 days", "there is no month 13");
// the box keeps the figure, with the part at fault selected for the clerk
// to type again, and keeps its date. The box keeps the focus: Enter, Tab,
// an access key or a click on another control of its window does nothing
// else while the figure stands refused (a control that skips validation,
// such as Close, still acts, and the box then shows its date again). A
// grid's editor leaves that to its grid.

#include "platform/ui/DateBoxModel.h"

#include <QDate>
#include <QDateEdit>
#include <QPointer>

namespace ui {

class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    explicit DatePicker(const QString& format, QWidget* parent = nullptr);

    // Sets the display format; the box never gets narrower than its text.
    void setFormat(const QString& format);
    QString format() const { return displayFormat(); }
    // A second form the box takes typed (a grid cell's own, "dd/MMM/yyyy"
    // over an editor in "dd-MMM-yyyy"): its separators part the figure too.
    void setAlsoTyped(const QString& format);

    // A stored date shown: a document may hold none in a date it leaves
    // optional. The box then keeps showing what it shows, and shownDate()
    // is none until a date is picked, typed or set.
    void showDate(const QDate& date);
    QDate shownDate() const { return m_none ? QDate() : date(); }

    // The date as the windows compare it: "yyyyMMdd".
    QString dayKey() const { return date().toString(QStringLiteral("yyyyMMdd")); }

    // Finishes the figure being typed. When it is refused and the box is
    // left, it goes back to its date at once and the message box follows
    // once the focus has settled (leaveRefused); refused where the box stays,
    // it keeps the figure and the message box comes now (settleRefused,
    // true when there was one).
    void leaveRefused();
    bool settleRefused();
    // Drops the calendar (F4, Alt+Down); a figure under way stays as typed.
    // Esc in it gives back the date and the figure it opened on.
    void openCalendar();
    // A new figure on `date` (a grid's editor opened over a cell). A `standIn`
    // date is shown for a cell holding none: a refused figure gives back none.
    void begin(const QDate& date, bool standIn = false);
    // True while the box changes its own date for the clerk (a figure typed
    // or taken, a step by Up or Down, a refused figure's date given back): a
    // listener that follows only the clerk's changes takes this one even
    // when the focus has already gone.
    bool ownChange() const { return m_own > 0; }
    // The text of the refusal message for a figure typed as `typed`.
    QString refusalText(const QString& typed) const;
    static QString refusalTitle();

protected:
    // Tab leaves the picker like any other control, unless the figure typed
    // is refused.
    bool focusNextPrevChild(bool next) override;
    // Reached by the keys or the program the first part (the day) is
    // selected, so a whole date typed digit by digit fills the parts in
    // order; back from a prompt or another window the part that was
    // selected is selected again, whole.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A click on the calendar's button drops it as F4 does.
    void mousePressEvent(QMouseEvent* event) override;
    // A click or a double-click in the text selects the part under the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Up, Down, the wheel and the menu's steps move the selected part.
    void stepBy(int steps) override;

private:
    // Shows the model's text, its selected part highlighted.
    void render();
    // Takes up a date or a format set on the box without the box hearing it.
    void sync();
    // The box's own change of its date, which its listeners hear as such.
    void setOwnDate(const QDate& day);
    void typeKey(QChar key);
    // The box's date follows the figure typed.
    void follow();
    // The figure made into the date; false when it is refused (and stays).
    bool finishTyped();
    void take(const QDate& day);
    // The figure refused where the box stays: the model keeps it with the
    // part at fault selected; returns the refusal.
    QString refuse();
    // The figure refused as the box is left: the box's date back; returns the refusal.
    QString giveUp();
    // While the box has the focus: Enter, an access key or the focus going
    // to another control of the window finish the figure first, and a
    // refused one keeps the focus here.
    bool watchWhileFocused(QObject* watched, QEvent* event);
    bool keepFocusOnRefusal(const QFocusEvent* event);
    bool inGrid() const;
    void watch(bool on);
    // Notes the date and the figure under way as the calendar drops.
    void calendarDropping();

    DateBoxModel m_box;
    QDate m_known;          // the date the model was last given or set
    QDate m_beforeCalendar; // the date the calendar was dropped on
    bool m_noneBeforeCalendar = false;
    DateBoxModel m_boxBeforeCalendar;
    QObject* m_watcher = nullptr;     // the application-wide filter while focused
    QPointer<QWidget> m_swallowMouse; // a click kept from the control it would have reached
    friend class FocusWatcher;
    int m_own = 0;                // the box is changing its own date or the editor's text
    bool m_awayWithFocus = false; // the box had the focus when its window lost it
    bool m_none = false;          // showDate was given no date, and none was given since
    bool m_showing = false;       // inside showDate
    bool m_standIn = false;       // begun on a date shown for none, and no date taken since
    bool m_forwarding = false;    // a key passed on to the calendar's day table
    QString m_said;               // the refusal last said, while its figure stands
    QString m_figureNote;         // the status note that the figure typed names no date
};

} // namespace ui
