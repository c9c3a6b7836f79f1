#include "platform/ui/DateBoxModel.h"

#include <QLocale>

#include <algorithm>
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

void DateBoxModel::setRange(const QDate& first, const QDate& last) {
    if (first.isValid()) m_first = first;
    if (last.isValid()) m_last = last;
}

void DateBoxModel::show(const QDate& date) {
    if (date.isValid()) m_date = date;
    m_figures = QStringList(m_parts.size());
    m_keys.clear();
    m_typedBefore.clear();
    m_refusedBefore = false;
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

bool DateBoxModel::isSeparator(QChar c) const {
    if (c.isLetterOrNumber()) return false;
    for (const QString& l : m_literals)
        if (l.contains(c)) return true;
    return m_alsoTyped.contains(c);
}

QString DateBoxModel::allowedText() const {
    QString separators;
    for (QChar c : m_format + m_alsoTyped)
        if (!c.isLetterOrNumber() && !separators.contains(c)) separators += c;
    QStringList parts;
    for (QChar c : separators)
        parts << quoted(QString(c));
    const QString seps = parts.join(QStringLiteral(", "));
    if (hasNamePart())
        return seps.isEmpty() ? QStringLiteral("digits and month names")
                              : QStringLiteral("digits, month names and %1").arg(seps);
    return seps.isEmpty() ? QStringLiteral("digits") : QStringLiteral("digits and %1").arg(seps);
}

QString DateBoxModel::refusalText(const QString& typed) const {
    return QStringLiteral("%1 is not a date. Only %2 are allowed here.").arg(quoted(typed), allowedText());
}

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
        return false;
    }
    return false;
}

DateBoxModel::Step DateBoxModel::apply(Run& run, QChar key) const {
    const int last = partCount() - 1;
    const auto moveOn = [&run](bool byItself) {
        ++run.part;
        run.open.clear();
        run.movedOn = byItself;
    };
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
        run.figures[run.part] = run.open;
        run.movedOn = false;
        if (full(run.part, run.open) && run.part < last) moveOn(true);
        return Step::Done;
    }
    if (key.isLetter() && byName(run.part)) {
        if (!anyDigit(run.open) && beginsMonthName(run.open + key)) {
            run.open += key;
            run.figures[run.part] = run.open;
            run.movedOn = false;
            return Step::Done;
        }
    } else if (key.isLetter() && hasNamePart()) {
        // A month's name where no name goes: the keys are a whole date.
        return Step::PastEnd;
    }
    ++run.refusals;
    return Step::Done;
}

DateBoxModel::Run DateBoxModel::runFrom(int start, const QString& keys) const {
    Run run;
    run.figures = m_figures;
    run.part = start;
    for (const QChar key : keys) {
        if (apply(run, key) == Step::Done) continue;
        // Keys that began in a later part and run past the last are a whole date.
        if (start > 0) return runFrom(0, keys);
        // From the first part nothing is left to fill: a further digit is
        // shown as typed (and refused), a separator passed over, a letter refused.
        if (isDigit(key)) {
            run.open += key;
            run.figures[run.part] = run.open;
        } else if (!isSeparator(key)) {
            ++run.refusals;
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

QString DateBoxModel::partText(int part) const {
    if (part == m_run.part && !m_run.open.isEmpty()) return m_run.open;
    const QString& figure = m_run.figures.at(part);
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
        return figure.size() == 2 ? valueText(part, QDate(2000 + value, 1, 1)) : figure;
    }
    return figure;
}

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

QDate DateBoxModel::figureDate(const QStringList& figures, QString* why) const {
    const auto no = [why](const QString& reason) {
        if (why) *why = reason;
        return QDate();
    };
    int y = m_date.year(), m = m_date.month(), d = m_date.day();
    bool hasDay = false;
    for (int i = 0; i < partCount(); ++i) {
        const QString& figure = figures.at(i);
        const Kind kind = m_parts.at(i).kind;
        if (kind == Kind::Day) hasDay = true;
        if (figure.isEmpty()) continue;
        // A day beyond any month's is said as the month at hand makes it.
        if (const QString fault = partFault(i, figure);
            !fault.isEmpty() && !(kind == Kind::Day && allDigits(figure)))
            return no(fault);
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
    const QDate first(y, m, 1);
    if (!first.isValid()) return no(QStringLiteral("there is no year %1").arg(y));
    // A box that shows no day keeps the day within the month chosen.
    if (!hasDay) d = std::min(d, first.daysInMonth());
    if (d < 1) return no(QStringLiteral("there is no day %1").arg(d));
    if (d > first.daysInMonth()) {
        const QString name = QLocale::c().monthName(m, QLocale::LongFormat);
        return no(m == 2 ? QStringLiteral("February %1 has %2 days").arg(y).arg(first.daysInMonth())
                         : QStringLiteral("%1 has %2 days").arg(name).arg(first.daysInMonth()));
    }
    const QDate day(y, m, d);
    if (day < m_first || day > m_last)
        return no(
            QStringLiteral("this box takes dates from %1 to %2")
                .arg(QLocale::c().toString(m_first, m_format), QLocale::c().toString(m_last, m_format)));
    return day;
}

QString DateBoxModel::text() const {
    QString t = m_literals.value(0);
    for (int i = 0; i < partCount(); ++i)
        t += partText(i) + m_literals.value(i + 1);
    return t;
}

DateBoxModel::Span DateBoxModel::selection() const {
    int at = int(m_literals.value(0).size());
    for (int i = 0; i < partCount(); ++i) {
        const int length = int(partText(i).size());
        if (i == m_run.part) return {at, length};
        at += length + int(m_literals.value(i + 1).size());
    }
    return {};
}

int DateBoxModel::partAt(int caret) const {
    int at = int(m_literals.value(0).size());
    for (int i = 0; i < partCount(); ++i) {
        at += int(partText(i).size());
        if (caret <= at) return i;
        at += int(m_literals.value(i + 1).size());
    }
    return std::max(0, partCount() - 1);
}

QString DateBoxModel::typed() const {
    if (m_typedBefore.isEmpty()) return m_keys;
    if (m_keys.isEmpty()) return m_typedBefore;
    return m_typedBefore + QLatin1Char(' ') + m_keys;
}

void DateBoxModel::select(int part) {
    if (m_parts.isEmpty()) return;
    // The keys typed so far hold: their figures are the parts' from now on.
    m_figures = m_run.figures;
    m_refusedBefore = m_refusedBefore || m_run.refusals > 0;
    m_typedBefore = typed();
    m_keys.clear();
    m_start = std::clamp(part, 0, partCount() - 1);
    m_run = replay(QString());
}

QString DateBoxModel::type(QChar key) {
    if (m_parts.isEmpty()) return {};
    const Run before = m_run;
    m_keys += key;
    m_run = replay(m_keys);
    if (m_run.refusals > before.refusals)
        return QStringLiteral("%1 cannot be part of a date. Only %2 are allowed here.")
            .arg(quoted(QString(key)), allowedText());
    // A part just completed that names nothing by itself is said at once.
    const int done = m_run.part != before.part ? before.part : full(m_run.part, m_run.open) ? m_run.part : -1;
    if (done >= 0 && !m_run.figures.at(done).isEmpty() &&
        !partFault(done, m_run.figures.at(done)).isEmpty()) {
        const Result r = check();
        if (r.outcome == Outcome::Refused) return r.message;
    }
    return {};
}

void DateBoxModel::backspace() {
    const auto view = [](const Run& r) { return std::tuple(r.figures, r.part, r.open, r.refusals); };
    const auto before = view(m_run);
    // A key that changed nothing shown (a separator passed over) goes with the one before it.
    while (!m_keys.isEmpty()) {
        m_keys.chop(1);
        m_run = replay(m_keys);
        if (view(m_run) != before) break;
    }
}

void DateBoxModel::deletePart() {
    const int part = m_run.part;
    while (!m_keys.isEmpty()) {
        const Run r = replay(m_keys.chopped(1));
        if (r.part != part) break;
        m_keys.chop(1);
        m_run = r;
    }
}

DateBoxModel::Result DateBoxModel::check() const {
    if (m_refusedBefore || m_run.refusals > 0) return {Outcome::Refused, {}, refusalText(typed())};
    if (std::all_of(m_run.figures.cbegin(), m_run.figures.cend(),
                    [](const QString& f) { return f.isEmpty(); }))
        return {Outcome::Kept, m_date, {}};
    QString why;
    const QDate day = figureDate(m_run.figures, &why);
    if (!day.isValid())
        return {Outcome::Refused,
                {},
                why.isEmpty() ? QStringLiteral("%1 is not a date.").arg(quoted(typed()))
                              : QStringLiteral("%1 is not a date: %2.").arg(quoted(typed()), why)};
    return {Outcome::Taken, day, {}};
}

DateBoxModel::Result DateBoxModel::finish() {
    const Result r = check();
    show(r.outcome == Outcome::Taken ? r.date : m_date);
    return r;
}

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
    d = std::min(d, QDate(y, m, 1).daysInMonth());
    const QDate stepped = std::clamp(QDate(y, m, d), m_first, m_last);
    show(stepped);
    return {Outcome::Taken, stepped, {}};
}

} // namespace ui
