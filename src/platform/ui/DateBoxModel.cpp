/*
 * Turns keystrokes into a date, part by part, for a format such as dd.MM.yyyy. The keys typed
 * since the last selection stay in m_keys, and replay() runs them all through apply() on top of
 * m_base, so typing and deleting just change the key string and rebuild m_run. Text and selection
 * are derived from m_run, with untyped parts taken from m_date. check() judges the figures through
 * figureDate(); once they hold, finish() and step() call show(), which sets m_date and clears the
 * typing.
 */
#include "platform/ui/DateBoxModel.h"

#include <QLocale>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace ui {

namespace {

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), isDigit);
}

bool anyDigit(const QString& s) {
    return std::any_of(s.cbegin(), s.cend(), isDigit);
}

// The month a typed name stands for: its short or full English name, or
// the start of only one of them; 0 for none.
int monthOfName(const QString& typed) {
    if (typed.isEmpty()) return 0;
    const QLocale c = QLocale::c();
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString shortName = c.monthName(m, QLocale::ShortFormat);
        const QString longName = c.monthName(m, QLocale::LongFormat);
        if (typed.compare(shortName, Qt::CaseInsensitive) == 0 ||
            typed.compare(longName, Qt::CaseInsensitive) == 0)
            return m;
        if (shortName.startsWith(typed, Qt::CaseInsensitive) ||
            longName.startsWith(typed, Qt::CaseInsensitive)) {
            // A second month fits as well, so the start does not settle it: "Ma" (March, May)
            // gives 0, while "Au" gives 8.
            if (found) return 0;
            found = m;
        }
    }
    return found;
}

// True when some month's name begins with `typed`.
bool beginsMonthName(const QString& typed) {
    const QLocale c = QLocale::c();
    for (int m = 1; m <= 12; ++m)
        if (c.monthName(m, QLocale::LongFormat).startsWith(typed, Qt::CaseInsensitive) ||
            c.monthName(m, QLocale::ShortFormat).startsWith(typed, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

DateBoxModel::DateBoxModel(const QString& format) : m_date(QDate::currentDate()) {
    setFormat(format);
}

void DateBoxModel::setFormat(const QString& format) {
    m_format = format;
    m_parts.clear();
    m_literals.clear();
    QString literal;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')) {
            literal += c;
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        // The text before each part goes in with it and the rest after the loop, so there is one
        // literal more than parts: dd.MM.yyyy gives three parts and the literals empty, dot, dot,
        // empty.
        m_literals << literal;
        literal.clear();
        m_parts << Part{c == QLatin1Char('d')   ? Kind::Day
                        : c == QLatin1Char('M') ? Kind::Month
                                                : Kind::Year,
                        n};
        i += n;
    }
    m_literals << literal;
    m_run = {};
    show(m_date);
}

// An invalid date leaves that bound as it is. step() clamps between the two, so the first must not
// lie after the last.
void DateBoxModel::setRange(const QDate& first, const QDate& last) {
    if (first.isValid()) m_first = first;
    if (last.isValid()) m_last = last;
}

// Ends the typing: figures and keys are dropped, while the part selected before stays selected. An
// invalid date leaves m_date as it is. A typedAt of 0 means not typed, which figureDate() relies
// on.
void DateBoxModel::show(const QDate& date) {
    if (date.isValid()) m_date = date;
    m_base = {};
    m_base.figures = QStringList(m_parts.size());
    m_base.typedAt = QList<int>(m_parts.size(), 0);
    m_keys.clear();
    m_start = std::clamp(m_run.part, 0, std::max(0, partCount() - 1));
    m_run = replay(QString());
}

bool DateBoxModel::byName(int part) const {
    const Part& p = m_parts.at(part);
    return p.kind == Kind::Month && p.letters >= 3;
}

bool DateBoxModel::hasNamePart() const {
    for (int i = 0; i < partCount(); ++i)
        if (byName(i)) return true;
    return false;
}

QString DateBoxModel::separators() const {
    QString found;
    for (QChar c : m_format + m_alsoTyped + QStringLiteral("-/."))
        if (!c.isLetterOrNumber() && !found.contains(c)) found += c;
    return found;
}

bool DateBoxModel::isSeparator(QChar c) const {
    return separators().contains(c);
}

QString DateBoxModel::allowedText() const {
    QStringList words{QStringLiteral("digits")};
    if (hasNamePart()) words << QStringLiteral("month names");
    for (QChar c : separators())
        words << quoted(QString(c));
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString DateBoxModel::refusalText(const QString& typed) const {
    return QStringLiteral("%1 is not a date. Only %2 are allowed here.").arg(quoted(typed), allowedText());
}

// The most digits a part takes, whatever its letters: a year may be typed in full in a yy box, and
// a month by number in an MMM box.
int DateBoxModel::width(int part) const {
    return m_parts.at(part).kind == Kind::Year ? 4 : 2;
}

bool DateBoxModel::full(int part, const QString& figure) const {
    if (!allDigits(figure)) return false;
    if (figure.size() >= width(part)) return true;
    // A first digit no second one can follow: a day from the 4th, a month from the 2nd.
    switch (m_parts.at(part).kind) {
    case Kind::Day:
        return figure.size() == 1 && figure.at(0) > QLatin1Char('3');
    case Kind::Month:
        return figure.size() == 1 && figure.at(0) > QLatin1Char('1');
    case Kind::Year:
        // Two digits may be a whole year or the start of one (20, 2027), so only the fourth fills
        // it.
        return false;
    }
    return false;
}

// Stamps the part with a number above all the others, so that figureDate() can tell which was
// typed last. It needs at least one part, which replay() makes sure of.
void DateBoxModel::setFigure(Run& run, const QString& figure) {
    run.figures[run.part] = figure;
    run.typedAt[run.part] = *std::max_element(run.typedAt.cbegin(), run.typedAt.cend()) + 1;
}

// Feeds one key to a run. Done means the key was taken, PastEnd that there is no room for it from
// here on, Refused that it does not fit; runFrom() decides what follows.
DateBoxModel::Step DateBoxModel::apply(Run& run, QChar key) const {
    const int last = partCount() - 1;
    const auto moveOn = [&run](bool byItself) {
        ++run.part;
        run.open.clear();
        run.movedOn = byItself;
    };
    // In dd.MM.yyyy the second digit of "12" already moves on to the month, so the dot of "12." is
    // swallowed. After "1" the dot itself moves on, and a second dot skips the month.
    if (isSeparator(key)) {
        // The separator of a part that moved on by itself has been had.
        if (std::exchange(run.movedOn, false) && run.open.isEmpty()) return Step::Done;
        if (run.part >= last) return Step::PastEnd;
        moveOn(false);
        return Step::Done;
    }
    if (isDigit(key)) {
        // A month's name ends where a digit comes.
        if (!run.open.isEmpty() && !anyDigit(run.open)) {
            if (run.part >= last) return Step::PastEnd;
            moveOn(true);
        }
        if (full(run.part, run.open)) return Step::PastEnd;
        run.open += key;
        setFigure(run, run.open);
        run.movedOn = false;
        if (full(run.part, run.open) && run.part < last) moveOn(true);
        return Step::Done;
    }
    if (key.isLetter() && byName(run.part)) {
        // A name grows only while some month still begins with it: after "Ma" an r or a y goes in,
        // an i is refused.
        if (!anyDigit(run.open) && beginsMonthName(run.open + key)) {
            run.open += key;
            setFigure(run, run.open);
            run.movedOn = false;
            return Step::Done;
        }
    } else if (key.isLetter() && hasNamePart()) {
        // A month's name where no name goes: the keys are a whole date.
        return Step::PastEnd;
    }
    return Step::Refused;
}

// Starts from m_base each time, so nothing of an earlier reading is left. With the month of
// dd.MM.yyyy selected, 12052024 first puts 12 in the month and 0520 in the year; the next 2 runs
// past the end, and the keys are read again from the day as 12, 05, 2024.
DateBoxModel::Run DateBoxModel::runFrom(int start, const QString& keys) const {
    Run run = m_base;
    run.part = start;
    run.open.clear();
    run.movedOn = false;
    run.refused = false;
    for (const QChar key : keys) {
        const Step step = apply(run, key);
        if (step == Step::Done) continue;
        if (step == Step::Refused) {
            run.refused = true;
            return run;
        }
        // Keys that began in a later part and run past the last are a whole date.
        if (start > 0) return runFrom(0, keys);
        // From the first part nothing is left to fill: a further digit is
        // shown as typed (and refused), a separator passed over, a letter refused.
        if (isDigit(key)) {
            run.open += key;
            setFigure(run, run.open);
        } else if (!isSeparator(key)) {
            run.refused = true;
            return run;
        }
    }
    return run;
}

DateBoxModel::Run DateBoxModel::replay(const QString& keys) const {
    if (m_parts.isEmpty()) return {};
    return runFrom(m_start, keys);
}

QString DateBoxModel::valueText(int part, const QDate& date) const {
    const Part& p = m_parts.at(part);
    switch (p.kind) {
    case Kind::Day:
        return p.letters >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.day());
    case Kind::Month:
        if (p.letters >= 3)
            return QLocale::c().monthName(date.month(),
                                          p.letters >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
        return p.letters == 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                              : QString::number(date.month());
    case Kind::Year:
        return p.letters == 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                              : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    }
    return {};
}

QString DateBoxModel::partText(const Run& run, int part) const {
    // The part being typed is shown key by key: 7 becomes 07 only once the part is left.
    if (part == run.part && !run.open.isEmpty()) return run.open;
    const QString& figure = run.figures.at(part);
    if (figure.isEmpty()) return valueText(part, m_date);
    // A part left shows its figure in the box's own form when it names a
    // value of the part by itself (7 as 07, Au as Aug, 27 as 2027).
    if (!partFault(part, figure).isEmpty()) return figure;
    const int value = figure.toInt();
    switch (m_parts.at(part).kind) {
    case Kind::Day:
        return valueText(part, QDate(2000, 1, value));
    case Kind::Month:
        return valueText(part, QDate(2000, allDigits(figure) ? value : monthOfName(figure), 1));
    case Kind::Year:
        // A four-digit year stays as typed even in a yy box, where 2024 would otherwise shrink to
        // 24.
        return figure.size() == 2 ? valueText(part, QDate(2000 + value, 1, 1)) : figure;
    }
    return figure;
}

// Judges one figure on its own and returns the reason it fails, or an empty string when it stands.
// Whether the parts fit together, as in 31 April, is left to figureDate().
QString DateBoxModel::partFault(int part, const QString& figure) const {
    switch (m_parts.at(part).kind) {
    case Kind::Day:
        if (!allDigits(figure) || figure.size() > 2 || figure.toInt() < 1)
            return QStringLiteral("there is no day %1")
                .arg(allDigits(figure) ? QString::number(figure.toInt()) : figure);
        if (figure.toInt() > 31) return QStringLiteral("no month has %1 days").arg(figure.toInt());
        return {};
    case Kind::Month:
        if (allDigits(figure)) {
            const int m = figure.size() <= 2 ? figure.toInt() : 0;
            if (m < 1 || m > 12) return QStringLiteral("there is no month %1").arg(figure.toInt());
            return {};
        }
        if (monthOfName(figure) == 0) return QStringLiteral("%1 is no month's name").arg(quoted(figure));
        return {};
    case Kind::Year:
        if (!allDigits(figure) || (figure.size() != 2 && figure.size() != 4))
            return QStringLiteral("a year is written with two or four digits");
        if (figure.size() == 4 && figure.toInt() == 0) return QStringLiteral("there is no year 0");
        return {};
    }
    return {};
}

// Builds the date from the typed figures, taking the parts left empty from m_date. On a fault it
// returns an invalid date and fills in the reason and the part to correct, where the caller asked
// for them.
QDate DateBoxModel::figureDate(const Run& run, QString* why, int* fault) const {
    const auto no = [why, fault](const QString& reason, int part) {
        if (why) *why = reason;
        if (fault) *fault = part;
        return QDate();
    };
    int y = m_date.year(), m = m_date.month(), d = m_date.day();
    int dayPart = -1, monthPart = -1, yearPart = -1;
    for (int i = 0; i < partCount(); ++i) {
        const QString& figure = run.figures.at(i);
        const Kind kind = m_parts.at(i).kind;
        (kind == Kind::Day ? dayPart : kind == Kind::Month ? monthPart : yearPart) = i;
        if (figure.isEmpty()) continue;
        // A part that names nothing by itself is at fault, whatever was typed last.
        if (const QString f = partFault(i, figure); !f.isEmpty()) return no(f, i);
        const int value = figure.toInt();
        switch (kind) {
        case Kind::Day:
            d = value;
            break;
        case Kind::Month:
            m = allDigits(figure) ? value : monthOfName(figure);
            break;
        case Kind::Year:
            y = figure.size() == 2 ? 2000 + value : value;
            break;
        }
    }
    // Of the parts that make a fault together, the one typed last is at fault.
    const auto lastTyped = [&run](std::initializer_list<int> parts) {
        // Untyped parts have typedAt 0 and cannot win; -1 means that none of the given parts was
        // typed.
        int at = -1, when = 0;
        for (const int p : parts)
            if (p >= 0 && run.typedAt.at(p) > when) {
                at = p;
                when = run.typedAt.at(p);
            }
        return at;
    };
    const QDate first(y, m, 1);
    if (!first.isValid()) return no(QStringLiteral("there is no year %1").arg(y), yearPart);
    // A box that shows no day keeps the day within the month chosen.
    if (dayPart < 0) d = std::min(d, first.daysInMonth());
    if (d < 1) return no(QStringLiteral("there is no day %1").arg(d), dayPart);
    // Typing 31 and then 04 puts the month at fault, typing 04 and then 31 the day. For 29.02.2023
    // typed in that order it is the year.
    if (d > first.daysInMonth()) {
        const QString name = QLocale::c().monthName(m, QLocale::LongFormat);
        // Another year mends only a 29th of February.
        const int part =
            m == 2 && d == 29 ? lastTyped({dayPart, monthPart, yearPart}) : lastTyped({dayPart, monthPart});
        return no(m == 2 ? QStringLiteral("February %1 has %2 days").arg(y).arg(first.daysInMonth())
                         : QStringLiteral("%1 has %2 days").arg(name).arg(first.daysInMonth()),
                  part >= 0 ? part : dayPart);
    }
    const QDate day(y, m, d);
    if (day < m_first || day > m_last)
        return no(QStringLiteral("this box takes dates from %1 to %2")
                      .arg(QLocale::c().toString(m_first, m_format), QLocale::c().toString(m_last, m_format)),
                  std::max(0, lastTyped({dayPart, monthPart, yearPart})));
    return day;
}

QString DateBoxModel::textOf(const Run& run) const {
    QString t = m_literals.value(0);
    for (int i = 0; i < partCount(); ++i)
        t += partText(run, i) + m_literals.value(i + 1);
    return t;
}

QString DateBoxModel::text() const {
    return textOf(m_run);
}

DateBoxModel::Span DateBoxModel::selection() const {
    int at = int(m_literals.value(0).size());
    for (int i = 0; i < partCount(); ++i) {
        const int length = int(partText(m_run, i).size());
        if (i == m_run.part) return {at, length};
        at += length + int(m_literals.value(i + 1).size());
    }
    return {};
}

// A caret at a part's end still belongs to it, one beyond goes to the next: in 05.03.2024 caret 2
// is the day and caret 3 the month. Past the end it is the last part.
int DateBoxModel::partAt(int caret) const {
    int at = int(m_literals.value(0).size());
    for (int i = 0; i < partCount(); ++i) {
        at += int(partText(m_run, i).size());
        if (caret <= at) return i;
        at += int(m_literals.value(i + 1).size());
    }
    return std::max(0, partCount() - 1);
}

bool DateBoxModel::typing() const {
    return std::any_of(m_run.figures.cbegin(), m_run.figures.cend(),
                       [](const QString& f) { return !f.isEmpty(); });
}

void DateBoxModel::select(int part) {
    if (m_parts.isEmpty()) return;
    // The keys typed so far hold: their figures are the parts' from now on.
    m_base = m_run;
    // Backspace can no longer reach the keys typed before the selection, and the next digit starts
    // the part's figure anew.
    m_keys.clear();
    m_start = std::clamp(part, 0, partCount() - 1);
    m_run = replay(QString());
}

// Returns the message to show, empty when there is none. All keys are replayed with the new one,
// as it can change which parts the earlier ones fill. A refused key leaves m_run and m_keys
// untouched.
QString DateBoxModel::type(QChar key) {
    if (m_parts.isEmpty()) return {};
    const Run next = replay(m_keys + key);
    // A key that cannot be part of a date is said and left out.
    if (next.refused)
        return QStringLiteral("%1 cannot be part of a date. Only %2 are allowed here.")
            .arg(quoted(QString(key)), allowedText());
    const Run before = std::exchange(m_run, next);
    m_keys += key;
    // A part just completed that names nothing by itself is said at once.
    const int done = m_run.part != before.part ? before.part : full(m_run.part, m_run.open) ? m_run.part : -1;
    // A month of 13 is reported as soon as the 3 is typed, yet the key is kept. A part skipped
    // with a separator has no figure and is passed over; 31.02 raises nothing here, as each figure
    // stands alone.
    if (done >= 0 && !m_run.figures.at(done).isEmpty() &&
        !partFault(done, m_run.figures.at(done)).isEmpty()) {
        const Result r = check();
        if (r.outcome == Outcome::Refused) return r.message;
    }
    return {};
}

// Replays the keys less the last, so a part that moved on by itself opens again. With "12." in
// dd.MM.yyyy, dropping the dot alters nothing seen, so the 2 goes as well and the day is open at
// 1.
void DateBoxModel::backspace() {
    const auto view = [](const Run& r) { return std::tuple(r.figures, r.part, r.open); };
    const auto before = view(m_run);
    // A key that changed nothing shown (a separator passed over) goes with the one before it.
    while (!m_keys.isEmpty()) {
        m_keys.chop(1);
        m_run = replay(m_keys);
        if (view(m_run) != before) break;
    }
}

// Drops keys while the run stays in the same part: after 120 in dd.MM.yyyy the 0 goes, but not the
// 2, without which the run would be back in the day. Figures held since select() stay.
void DateBoxModel::deletePart() {
    const int part = m_run.part;
    while (!m_keys.isEmpty()) {
        const Run r = replay(m_keys.chopped(1));
        if (r.part != part) break;
        m_keys.chop(1);
        m_run = r;
    }
}

// Changes nothing in the model. Kept means that no figure was typed, Taken that the figures make a
// date, Refused that they do not.
DateBoxModel::Result DateBoxModel::check() const {
    if (!typing()) return {Outcome::Kept, m_date, {}};
    QString why;
    int fault = m_run.part;
    const QDate day = figureDate(m_run, &why, &fault);
    if (day.isValid()) return {Outcome::Taken, day, {}};
    // Quoted as the box shows it once refused: no part open.
    Run shown = m_run;
    shown.open.clear();
    return {
        Outcome::Refused, {}, QStringLiteral("%1 is not a date: %2.").arg(quoted(textOf(shown)), why), fault};
}

DateBoxModel::Result DateBoxModel::finish() {
    const Result r = check();
    if (r.outcome != Outcome::Refused) {
        show(r.outcome == Outcome::Taken ? r.date : m_date);
        return r;
    }
    // The figure stays; the part at fault is selected afresh.
    m_run.open.clear();
    m_run.movedOn = false;
    m_run.part = r.part;
    // select() stores the figures in m_base and clears the keys, so the next digit replaces the
    // faulty figure while the others hold.
    select(r.part);
    return r;
}

// Moves the selected part of the date typed so far, or of m_date when nothing was typed. Figures
// that make no date are returned as refused and nothing moves.
DateBoxModel::Result DateBoxModel::step(int steps) {
    const Result r = check();
    if (r.outcome == Outcome::Refused || m_parts.isEmpty()) return r;
    const QDate from = r.outcome == Outcome::Taken ? r.date : m_date;
    int y = from.year(), m = from.month(), d = from.day();
    // Each part stops at its ends; the day stays within the month.
    switch (m_parts.at(m_run.part).kind) {
    case Kind::Day:
        d = std::clamp(d + steps, 1, from.daysInMonth());
        break;
    case Kind::Month:
        m = std::clamp(m + steps, 1, 12);
        break;
    case Kind::Year:
        y = std::clamp(y + steps, m_first.year(), m_last.year());
        break;
    }
    // 31 January moved on by a month becomes 28 or 29 February rather than an invalid date.
    d = std::min(d, QDate(y, m, 1).daysInMonth());
    // The range comes last, as a step of the day or month can still leave it.
    const QDate stepped = std::clamp(QDate(y, m, d), m_first, m_last);
    show(stepped);
    return {Outcome::Taken, stepped, {}};
}

} // namespace ui
