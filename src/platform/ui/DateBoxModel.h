#pragma once
// What a date box shows and takes, without a widget: the date it holds, the
// part selected (day, month or year), the keys typed into the box since the
// part was selected, and the figure they make over the date.
//
// Every key, click, arrow and focus of the box is one call here; text() and
// selection() are what the box then shows, and check() says what Enter or a
// save would take. The text is always either that date or a figure that is
// refused with its reason: nothing typed is cut, padded into another value
// or shown as another date.
//
// Typing rules:
// - Selecting a part (Tab, a click, Left, Right, Home, End, the focus coming
//   back) selects it whole and starts it afresh: the keys typed then replace
//   that part only.
// - A part takes one or two digits (a day or a month) or up to four (a
//   year), and a month's name (or the start of only one month's name) where
//   the box shows names. A part that can take no more digits selects the
//   next one by itself; a separator ("-", "/", "." or the box's own) ends
//   the part and selects the next, and is passed over just after a part
//   moved on by itself.
// - Keys that run past the last part (a separator there, a digit past a full
//   year, a month's name in the year) when they began in a later part are
//   a whole date typed from the first part. Begun in the first part, such a
//   separator is passed over and such digits are shown as typed (and
//   refused).
// - Backspace takes away the last key typed since the part was selected,
//   going back into the part before when that key moved on from it. A part
//   whose keys are all taken away shows again what it showed when selected.
//   Delete takes away every key typed into the selected part.
// - A key that cannot be part of a date is refused as it is typed and
//   changes nothing: what the box shows is always what Enter takes.
// - A figure refused when it is finished stays as it stands, quoted in the
//   refusal; the part at fault is selected, afresh, so that the keys then
//   typed replace that part only. A part that names nothing by itself (a day
//   0 or above 31, a month 0 or above 12) is at fault; of a day and a month
//   that make no date together, the one typed last, and the year with them
//   only where another year makes the date (the 29th of February).

#include <QDate>
#include <QList>
#include <QString>

namespace ui {

class DateBoxModel {
public:
    enum class Outcome {
        Kept,    // nothing typed that changes the date
        Taken,   // the figure names `date`
        Refused, // the figure names no date; `message` says why
    };
    struct Result {
        Outcome outcome = Outcome::Kept;
        QDate date;
        QString message;
        int part = -1; // refused: the part at fault
    };
    struct Span {
        int start = 0;
        int length = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    // A display format of day ("dd", "d"), month ("MM", "M", "MMM", "MMMM")
    // and year ("yyyy", "yy") parts with separators between them.
    explicit DateBoxModel(const QString& format = QStringLiteral("dd/MM/yyyy"));

    void setFormat(const QString& format);
    QString format() const { return m_format; }
    // Another format whose separators the box takes too.
    void setAlsoTyped(const QString& format) { m_alsoTyped = format; }
    void setRange(const QDate& first, const QDate& last);

    // The box holds `date`; any figure under way is given up. The part
    // selected stays selected.
    void show(const QDate& date);
    QDate date() const { return m_date; }

    QString text() const;
    Span selection() const;
    int part() const { return m_run.part; }
    int partCount() const { return int(m_parts.size()); }
    // The part a caret position lies in: from a part's first character to
    // just past its last.
    int partAt(int caret) const;

    // True while a figure typed differs from the date held.
    bool typing() const;

    void select(int part);
    // One typed character; returns a note for the status panel when the key
    // is refused, or when it completes a part that names nothing.
    QString type(QChar key);
    void backspace();
    void deletePart();
    // Up and Down: the date the figure makes, moved by `steps` in the part
    // selected, is taken. A figure that names no date is refused and stays.
    Result step(int steps);

    // What finishing the figure gives, without finishing it. A refusal
    // quotes the figure as the box shows it once refused.
    Result check() const;
    // Finishes the figure: a date taken is then the box's date; a refused
    // figure stays as it stands with the part at fault selected afresh,
    // and the box's date stays what it was.
    Result finish();

    // The message for a figure typed with a key that cannot be part of a date.
    QString refusalText(const QString& typed) const;

private:
    enum class Kind { Day, Month, Year };
    struct Part {
        Kind kind = Kind::Day;
        int letters = 2; // how many pattern letters ("d", "dd", "MMM" ...)
    };
    // The state a run of keys leaves, from the part selected.
    struct Run {
        QStringList figures; // per part: the figure typed, empty when none
        QList<int> typedAt;  // per part: when its figure was typed, in key order; 0 for none
        int part = 0;
        QString open;         // keys typed into the selected part
        bool movedOn = false; // the last key filled its part and selected the next
        bool refused = false; // a key that cannot be part of a date
        friend bool operator==(const Run&, const Run&) = default;
    };
    enum class Step { Done, PastEnd, Refused };

    bool byName(int part) const;
    bool hasNamePart() const;
    // The box's own separators, then those every box takes.
    QString separators() const;
    bool isSeparator(QChar c) const;
    QString allowedText() const;
    int width(int part) const;
    bool full(int part, const QString& figure) const;
    Step apply(Run& run, QChar key) const;
    Run replay(const QString& keys) const;
    Run runFrom(int start, const QString& keys) const;
    static void setFigure(Run& run, const QString& figure);
    QString valueText(int part, const QDate& date) const;
    QString partText(const Run& run, int part) const;
    QString textOf(const Run& run) const;
    // The date the figures make over the box's date, or an invalid date with
    // the reason in `why` and the part at fault in `fault`.
    QDate figureDate(const Run& run, QString* why, int* fault) const;
    // Why the figure of part `part` names nothing by itself; empty when it may.
    QString partFault(int part, const QString& figure) const;

    QString m_format;
    QString m_alsoTyped;
    QList<Part> m_parts;
    QStringList m_literals; // before each part, and after the last
    QDate m_first = QDate(100, 1, 1);
    QDate m_last = QDate(9999, 12, 31);

    QDate m_date;
    Run m_base;      // the figures of the parts before the part now selected was selected
    int m_start = 0; // the part selected when the keys under way began
    QString m_keys;  // typed since then
    Run m_run;       // what m_keys make
};

} // namespace ui
