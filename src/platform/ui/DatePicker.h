#pragma once
// The date picker: a date box with a calendar that drops down, in the
// display formats the windows use ("dd-MM-yyyy", "dd/MM/yyyy",
// "dd-MMM-yyyy", "dd/MMM/yyyy", "MMM-yyyy"). Month names are English
// whatever the system's language. Windows name it with the prefix DTP.
//
// The box selects one part of the date at a time: the first when it is
// reached by Tab (or a grid's cell is opened), the one under the pointer for
// a click or a double-click; Right selects the next part, Left the one
// before, Home the first and End the last. A figure typed replaces the
// selected part and changes that part only (15-06-2026, the month selected
// and 07 typed, is 15-07-2026). A click or an arrow to another part closes
// the figure of the part before, which holds: parts retyped one after the
// other are all taken, over the date the box held when the first was begun.
//
// A date is typed as clerks write it: one or two digits for the day and the
// month, a separator of the format (or none, once a part is full) between
// the parts, the month's name where the format shows names, two or four
// digits for the year (two meaning 20..). A figure that runs past its part
// (a separator, more digits than the part holds, a month's name typed in
// the year) is a whole date from the first part, wherever it began. From
// the first part the leading parts may be typed alone (15-04 keeps the
// year). The figure becomes the date when it is finished: by Enter, by
// leaving the box, or by a command that checks the box first.
//
// A typed key that cannot be part of a date (a letter outside a month
// name, a sign, a separator the format does not use) is dropped and the
// main window's status panel says why. The figure typed with it is not the
// date meant, nor is a figure that names no day (31/6/2026): when it is
// finished the box goes back to the date it held when the figure was begun,
// as a change its listeners hear, and one message box names the figure and
// why it is none ("June has 30 days", "there is no month 13"). The box
// keeps the focus: Enter, Tab, an access key or a click on another control
// of its window does nothing else (a control that skips validation, such
// as Close, still acts). A grid's editor leaves that to its grid.

#include <QDate>
#include <QDateEdit>
#include <QHash>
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
    void setAlsoTyped(const QString& format) { m_alsoTyped = format; }

    // A stored date shown: a document may hold none in a date it leaves
    // optional. The box then keeps showing what it shows, and shownDate()
    // is none until a date is picked, typed or set.
    void showDate(const QDate& date);
    QDate shownDate() const { return m_none ? QDate() : date(); }

    // The date as the windows compare it: "yyyyMMdd".
    QString dayKey() const { return date().toString(QStringLiteral("yyyyMMdd")); }

    // Finishes the figure being typed. When it is refused the box goes back
    // to its entry date at once and the message box follows once the focus
    // has settled (leaveRefused), or comes now (settleRefused, true when
    // there was one).
    void leaveRefused();
    bool settleRefused();
    // Drops the calendar (F4, Alt+Down); a figure under way stays as typed.
    // Esc in it gives back the date and the figure it opened on.
    void openCalendar();
    // A new figure on `date` (a grid's editor opened over a cell). A `standIn`
    // date is shown for a cell holding none: a refused figure gives back none.
    void begin(const QDate& date, bool standIn = false);
    // True while the box is going back to its entry date: a listener that
    // follows only the user's changes takes this one too.
    bool puttingBack() const { return m_puttingBack; }
    // The text of the refusal message for a figure typed as `typed`.
    QString refusalText(const QString& typed) const;
    static QString refusalTitle();

protected:
    // Tab leaves the picker like any other control, unless the figure typed
    // is refused; the arrow keys move between day, month and year.
    bool focusNextPrevChild(bool next) override;
    // Reached by Tab or Shift+Tab the first part (the day) is selected, so a
    // whole date typed digit by digit fills the parts in order.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A click on the calendar's button drops it as F4 does.
    void mousePressEvent(QMouseEvent* event) override;
    // A click or a double-click in the text selects the part under the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A separator moves on to the next part, and is skipped just after a
    // filled part moved on by itself, so "2/6/2026", "02/06/2026" and
    // "02062026" take alike; the focus stays in the box.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the format lets a user type, for the messages.
    QString allowedText() const;
    bool monthByName() const;
    void refuse(const QString& key);
    // The parts typed made into the date; false (and refused) when they name none.
    bool finishTyped();
    // The date the typed parts name over the box's date, or an invalid one
    // with the reason in `why`.
    QDate typedDate(QString* why = nullptr) const;
    // The index of the part at a caret position: a part's first character
    // to just past its last.
    int partAt(int position) const;
    // Selects part `index`; the figure of the part before is closed.
    void selectPart(int index);
    // The keys typed into a later part ran past it: they are a whole date,
    // typed again from the first part with `key` after them.
    void rehome(const QString& key);
    // True when `key` keeps the keys typed into a later part inside that part.
    bool staysInOpenPart(const QString& key, bool separator, bool digit, bool letter) const;
    // While the box has the focus: Enter, an access key or the focus going
    // to another control of the window finish the figure first, and a
    // refused one keeps the focus here.
    bool watchWhileFocused(QObject* watched, QEvent* event);
    bool keepFocusOnRefusal(const QFocusEvent* event);
    bool inGrid() const;
    void watch(bool on);
    void startFigure();
    // The figure given up: the entry date back; returns the figure's message.
    QString putBack();

    int m_keptIn = -1; // the section a key not shown was kept in (a 13th month), else -1
    QString m_alsoTyped;
    QDate m_beforeCalendar; // the date the calendar was dropped on
    bool m_noneBeforeCalendar = false;
    // The figure under way: what has been typed of a date since it was begun.
    struct Figure {
        QString typed;             // the keys typed since the figure was begun
        QHash<int, QString> parts; // per section (QDateTimeEdit::Section): the keys typed into it
        QString nameRest;          // the rest of the month's full name just typed, skipped as typed
        QString why;               // why the finished figure names no day
        QDate entry;               // what a refused figure leaves in the box
        bool entryNone = false;    // m_none when the figure was begun
        bool refused = false;      // a key was refused, or the figure names no day
        bool noSuchDay = false;
        bool movedOn = false; // the last key filled its part and moved to the next
        int open = -1;        // the part index the keys go to since it was selected, -1 when closed
        int openAt = 0;       // where in `typed` the keys of the open part begin
    };
    Figure m_fig;
    // The figure under way when the calendar dropped, with the box's text,
    // caret and part, given back by Esc.
    struct HeldFigure {
        Figure figure;
        QString text;
        int caret = 0;
        int section = 0;
    };
    HeldFigure m_figureBeforeCalendar;
    // Notes the date and the figure under way as the calendar drops.
    void calendarDropping();
    QObject* m_watcher = nullptr;     // the application-wide filter while focused
    QPointer<QWidget> m_swallowMouse; // a click kept from the control it would have reached
    friend class FocusWatcher;
    bool m_puttingBack = false;
    bool m_none = false;    // showDate was given no date, and none was given since
    bool m_showing = false; // inside showDate
    bool m_standIn = false; // begun on a date shown for none, and no date taken since
};

} // namespace ui
