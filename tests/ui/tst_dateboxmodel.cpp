// The date box's model alone: key sequences as a clerk types them, with the
// date each takes or the reason it is refused; random sequences in which
// the text shown and what finishing takes never disagree; and the part a
// click on each character selects.

#include "platform/ui/DateBoxModel.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using ui::DateBoxModel;
using Outcome = DateBoxModel::Outcome;

namespace {

// Runs `keys` on the model: blank-separated tokens, each a key of the box
// ("Tab", "focus" for the focus coming back from another window, "click:N"
// on part N, "Left", "Right", "Home", "End", "BS", "Del", "Up", "Down") or
// characters typed one by one.
void press(DateBoxModel& m, const QString& keys) {
    // Empty tokens are skipped, so "Tab " followed by no keys presses Tab alone. Because blanks
    // only separate tokens, "15 13" types the same four characters as "1513", while a named key
    // has to stand as a token of its own. A token that matches no name is typed character by
    // character, and the notes that type() returns are dropped here.
    for (const QString& k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (k == QLatin1String("Tab"))
            m.select(0);
        else if (k == QLatin1String("focus"))
            m.select(m.part());
        else if (k.startsWith(QLatin1String("click:")))
            m.select(k.mid(6).toInt());
        else if (k == QLatin1String("Left"))
            m.select(m.part() - 1);
        else if (k == QLatin1String("Right"))
            m.select(m.part() + 1);
        else if (k == QLatin1String("Home"))
            m.select(0);
        else if (k == QLatin1String("End"))
            m.select(m.partCount() - 1);
        else if (k == QLatin1String("BS"))
            m.backspace();
        else if (k == QLatin1String("Del"))
            m.deletePart();
        else if (k == QLatin1String("Up"))
            m.step(1);
        else if (k == QLatin1String("Down"))
            m.step(-1);
        else
            for (const QChar c : k)
                m.type(c);
    }
}

// The text of a box read back as a clerk reads it: the parts between the
// format's separators, a day or a month of one or two digits, a month's name
// or the start of only one, a year of two or four digits. Invalid when the
// text names no date. A format without the day reads the 1st.
QDate readBack(const QString& text, const QString& format) {
    // The two lists run in step: kinds holds one format letter for each lettered run, parts the
    // text found for it. Separators are consumed but not stored. This reading shares no code with
    // the model, so it can serve as an independent opinion on what the box shows.
    QStringList kinds, parts;
    QString rest = text;
    qsizetype at = 0;
    while (at < format.size()) {
        const QChar c = format.at(at);
        qsizetype n = 1;
        // Takes a run of equal characters as one unit: "dd-MM-yyyy" gives dd, -, MM, - and yyyy.
        while (at + n < format.size() && format.at(at + n) == c)
            ++n;
        if (c.isLetter()) {
            kinds << QString(c);
            // A part reaches to the next separator in the text, not to the width of its format
            // run. So "2-6-26" in "dd-MM-yyyy" still yields 2, 6 and 26. The last part takes
            // whatever is left, and a missing separator makes the text no date.
            const qsizetype next = at + n < format.size() ? rest.indexOf(format.at(at + n)) : rest.size();
            if (next < 0) return {};
            parts << rest.left(next);
            rest = rest.mid(next);
        } else {
            if (!rest.startsWith(format.mid(at, n))) return {};
            rest = rest.mid(n);
        }
        at += n;
    }
    // The day starts at 1 for formats that show none; year and month are set by the four formats
    // of the random test, which contain both.
    int y = 0, m = 0, d = 1;
    const QLocale c = QLocale::c();
    for (int i = 0; i < kinds.size(); ++i) {
        const QString& p = parts.at(i);
        // Empty text counts as no digits. That rejects an empty day or year at once; an empty
        // month goes on to the names, where it begins all twelve and is rejected as ambiguous.
        bool digits = !p.isEmpty();
        for (QChar ch : p)
            digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (kinds.at(i) == QLatin1String("d")) {
            if (!digits || p.size() > 2) return {};
            d = p.toInt();
        } else if (kinds.at(i) == QLatin1String("M")) {
            // Only the length is checked here. A number such as 13 passes and makes the QDate at
            // the end invalid.
            if (digits) {
                if (p.size() > 2) return {};
                m = p.toInt();
            } else {
                // 0 means no name fits, 1 to 12 the one month that fits, and -1 several. "Au" ends
                // as 8; "Ju" finds 6 at June and turns to -1 at July, and stays -1 from then on.
                // Long and short names are joined in one condition so that a month matching both,
                // such as "Jul", counts once.
                int found = 0;
                for (int k = 1; k <= 12; ++k)
                    if (c.monthName(k, QLocale::LongFormat).startsWith(p, Qt::CaseInsensitive) ||
                        c.monthName(k, QLocale::ShortFormat).startsWith(p, Qt::CaseInsensitive))
                        found = found ? -1 : k;
                if (found <= 0) return {};
                m = found;
            }
        } else {
            if (!digits || (p.size() != 2 && p.size() != 4)) return {};
            // Two digits mean the years 2000 to 2099: 27 reads as 2027, while 2027 is taken as it
            // stands. Three or five digits were turned away above.
            y = p.size() == 2 ? 2000 + p.toInt() : p.toInt();
        }
    }
    // QDate itself rejects what the parts alone could not show, such as 31-06-2026, month 13, day
    // 0 or year 0.
    return QDate(y, m, d);
}

// The text of part `k` of `text` in `format` (the parts lie between the separators).
QString partOf(const QString& text, const QString& format, int k) {
    // Collects the separators of the format, each once, so the text is cut only at the characters
    // this box shows. Parts keep the length they have in the text, which matters for a figure
    // still being typed.
    QString seps;
    for (QChar c : format)
        if (!c.isLetter() && !seps.contains(c)) seps += c;
    QString t = text;
    for (QChar s : seps)
        t.replace(s, QLatin1Char('|'));
    // value() returns an empty string for an index past the last part instead of failing.
    return t.split(QLatin1Char('|')).value(k);
}

} // namespace

// QtTest runs a slot once for each row of the slot with the same name and "_data". The row-driven
// tests build a fresh model for each row, so rows do not depend on their order. The random test
// makes its own input and judges it with readBack() and partOf().
class TestDateBoxModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysTakeADateOrAreRefused_data();
    void keysTakeADateOrAreRefused();
    void refusedFigureStaysAtThePartAtFault_data();
    void refusedFigureStaysAtThePartAtFault();
    void keyNoDateHasIsSaidAndLeftOut_data();
    void keyNoDateHasIsSaidAndLeftOut();
    void randomKeysShowWhatTheyTake();
    void clickOnAnyCharacterSelectsItsPart_data();
    void clickOnAnyCharacterSelectsItsPart();
};

void TestDateBoxModel::keysTakeADateOrAreRefused_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("keys");  // after Tab
    QTest::addColumn<QString>("shown"); // the text before the figure is finished; empty: not checked
    QTest::addColumn<QDate>("date");    // taken; invalid: refused
    QTest::addColumn<QString>("why");   // what the refusal says

    const QString dmy = QStringLiteral("dd-MM-yyyy");
    const QString slash = QStringLiteral("dd/MM/yyyy");
    const QString named = QStringLiteral("dd-MMM-yyyy");
    const QString month = QStringLiteral("MMM-yyyy");
    const QDate june15(2026, 6, 15), may31(2026, 5, 31);
    // The date a row expects also chooses the branch of the test: a valid one must be taken or
    // kept, an invalid one must be refused with the text in `why`. Rows that are taken leave `why`
    // out. The name is a QByteArray because some names are put together in loops.
    const auto row = [](const QByteArray& name, const QString& format, const QDate& held, const char* keys,
                        const char* shown, const QDate& date, const char* why = "") {
        QTest::newRow(name.constData()) << format << held << QString::fromLatin1(keys)
                                        << QString::fromLatin1(shown) << date << QString::fromLatin1(why);
    };

    // A part selected again, by any way, starts afresh.
    row("month clicked again", dmy, june15, "click:1 07 click:1 08", "15-08-2026", QDate(2026, 8, 15));
    // The 08 fills the month and the selection moves on to the year by itself, so Left comes back
    // to the month. The 09 must then replace 08 instead of being added to it.
    row("Right, month, Left, month", dmy, QDate(2026, 12, 10), "Right 08 Left 09", "10-09-2026",
        QDate(2026, 9, 10));
    row("End, Left, month, Left, month", dmy, QDate(2026, 4, 1), "End Left 05 Left 06", "01-06-2026",
        QDate(2026, 6, 1));
    row("month, year, month again", dmy, june15, "click:1 07 click:2 2027 click:1 08", "15-08-2027",
        QDate(2027, 8, 15));
    // The text is compared before the figure is finished, so a day that could still take a second
    // digit shows as 2, not 02. Had Home not started the part afresh, the keys would have made 12.
    row("day typed twice over Home", dmy, june15, "1 Home 2", "2-06-2026", QDate(2026, 6, 2));
    // Without the fresh start on focus the digits 1 and 2 would join to month 12. The month shows
    // as 02 at once because no month of two digits begins with 2.
    row("focus back starts the part afresh", dmy, june15, "click:1 1 focus 2", "15-02-2026",
        QDate(2026, 2, 15));
    // Here the text shown is what tells the cases apart: joined keys would read 2027 and name the
    // same date as 27 alone.
    row("year twice", dmy, june15, "End 20 End 27", "15-06-27", QDate(2027, 6, 15));

    // Backspace takes away the last key.
    row("Backspace in the year", dmy, june15, "16-07-2026 BS 7", "16-07-2027", QDate(2027, 7, 16));
    row("Backspace in the year clicked", dmy, june15, "click:2 2026 BS 7", "15-06-2027", QDate(2027, 6, 15));
    // The 08 has already moved the selection to the year, where nothing is typed yet. The two
    // Backspaces must therefore reach back into the month and take the 8 and then the 0, before 07
    // is typed.
    row("Backspace back into the month", dmy, june15, "click:1 08 BS BS 07", "15-07-2026",
        QDate(2026, 7, 15));
    row("Backspace back into the day", dmy, june15, "click:0 18 BS 7", "17-06-2026", QDate(2026, 6, 17));
    row("Backspace of every key keeps the part", dmy, june15, "click:1 0 BS", "15-06-2026", june15);
    // With its new key gone, the month returns to the 07 typed earlier, not to the 06 of the date
    // held. The row before covers the other case, a month that no earlier key had set.
    row("Backspace to a part typed before", dmy, june15, "click:1 07 click:1 0 BS", "15-07-2026",
        QDate(2026, 7, 15));
    // The separator closes the month as 01. Backspace takes the separator away and opens the month
    // again with its 1, so the 2 makes 12.
    row("Backspace after a separator", dmy, june15, "click:1 1- BS 2", "15-12-2026", QDate(2026, 12, 15));
    row("Backspace with nothing typed", dmy, june15, "click:1 BS BS", "15-06-2026", june15);
    // Without Delete the keys would run together to 202027.
    row("Delete takes the part's keys", dmy, june15, "click:2 20 Del 2027", "15-06-2027", QDate(2027, 6, 15));
    // After 07 the selection stands on the year, so Delete finds no keys there and must leave the
    // finished month alone.
    row("Delete in a part just reached", dmy, june15, "click:1 07 Del 2027", "15-07-2027",
        QDate(2027, 7, 15));

    // A separator ends the part and selects the next.
    row("month and a separator", dmy, june15, "click:1 7-", "15-07-2026", QDate(2026, 7, 15));
    row("month and year from the month", dmy, june15, "click:1 07-2027", "15-07-2027", QDate(2027, 7, 15));
    row("month and year from the month, slashes", slash, june15, "click:1 07/2027", "15/07/2027",
        QDate(2027, 7, 15));
    row("one-digit month and year", dmy, june15, "click:1 7-2027", "15-07-2027", QDate(2027, 7, 15));
    // A lone 1 stays open because 10, 11 and 12 are possible; the separator settles it as 01.
    row("month that could take a second digit and a separator", dmy, june15, "click:1 1-", "15-01-2026",
        QDate(2026, 1, 15));
    row("month that could take a second digit and the year", dmy, june15, "click:1 1-2027", "15-01-2027",
        QDate(2027, 1, 15));
    // A separator typed straight after a click skips the part and keeps its 06. This differs from
    // the separator in "15-04": there the 15 has already moved the selection to the month, and the
    // separator must not skip that month as well.
    row("a separator at once ends the part", dmy, june15, "click:1 -2027", "15-06-2027", QDate(2027, 6, 15));
    row("day and a separator", dmy, june15, "2-", "02-06-2026", QDate(2026, 6, 2));
    // Parts that are not typed keep the values of the date held, here the year 2026.
    row("leading parts alone", dmy, june15, "15-04", "15-04-2026", QDate(2026, 4, 15));
    row("separator after the year", dmy, june15, "15-04-2026-", "15-04-2026", QDate(2026, 4, 15));

    // Whole dates, from any part.
    row("whole date", dmy, june15, "02-08-2027", "02-08-2027", QDate(2027, 8, 2));
    row("whole date's digits", dmy, june15, "02082027", "02-08-2027", QDate(2027, 8, 2));
    // Begun at the month, 02 and 08 would first go to the month and the year, and 2027 would have
    // no part left. The row expects the keys to be read again as a whole date, starting at the
    // day.
    row("whole date from the month", dmy, june15, "click:1 02-08-2027", "02-08-2027", QDate(2027, 8, 2));
    // The same without separators: 02 fills the month and 0820 the year, and it takes the
    // remaining 27 to show that eight digits of a whole date were meant.
    row("whole date's digits from the month", dmy, june15, "click:1 02082027", "02-08-2027",
        QDate(2027, 8, 2));
    row("whole date from the year", dmy, june15, "End 02-08-2027", "02-08-2027", QDate(2027, 8, 2));
    row("whole date's digits from the year", dmy, june15, "End 02082027", "02-08-2027", QDate(2027, 8, 2));
    row("whole date by name from the month", QStringLiteral("dd/MMM/yyyy"), june15, "click:1 02/Aug/2027",
        "02/Aug/2027", QDate(2027, 8, 2));
    row("whole date by name from the year", QStringLiteral("dd/MMM/yyyy"), june15, "End 02/Aug/2027",
        "02/Aug/2027", QDate(2027, 8, 2));
    row("one-digit parts", slash, june15, "2/6/2026", "02/06/2026", QDate(2026, 6, 2));
    row("one-digit month", slash, june15, "15/1/2026", "15/01/2026", QDate(2026, 1, 15));
    // No day of two digits begins with 4, so it closes as 04, and the 5 then closes the month as
    // 05 for the same reason. The separator and the year follow as usual: 04-05-2026.
    row("day from 4 moves on", dmy, june15, "45-2026", "04-05-2026", QDate(2026, 5, 4));
    // The year keeps its two digits while the figure is open; finishing writes it out as 2026.
    row("two-digit year", dmy, june15, "2-6-26", "02-06-26", QDate(2026, 6, 2));
    row("two-digit year alone", dmy, june15, "End 27", "15-06-27", QDate(2027, 6, 15));
    row("parts in turn", dmy, june15, "click:2 2027 click:1 07", "15-07-2027", QDate(2027, 7, 15));
    row("parts in turn by the keys", dmy, june15, "Right 07 Home 20", "20-07-2026", QDate(2026, 7, 20));
    row("year then month by the keys", dmy, june15, "End 2027 Left 7", "15-07-2027", QDate(2027, 7, 15));
    // After the month is typed the figure reads 31-06, which is no date. It must not be corrected
    // or refused at that moment, because the day typed next makes it right.
    row("31st, month 06, day 30", dmy, may31, "click:1 06 click:0 30", "30-06-2026", QDate(2026, 6, 30));

    // Leap days.
    row("29th of February in a leap year", dmy, june15, "29-02-2028", "29-02-2028", QDate(2028, 2, 29));
    // The 29 is judged against the year on show, 2028, so no year has to be typed.
    row("29th typed over a leap February", dmy, QDate(2028, 2, 28), "29", "29-02-2028", QDate(2028, 2, 29));
    row("29th of February, no leap year", dmy, june15, "29-02-2026", "29-02-2026", QDate(),
        "February 2026 has 28 days");
    // 2100 can be divided by 4 but is a century not divisible by 400, so its February has 28 days.
    row("29th of February 2100", dmy, june15, "29-02-2100", "29-02-2100", QDate(),
        "February 2100 has 28 days");
    row("year retyped under a 29th of February", dmy, QDate(2028, 2, 29), "click:2 2027", "29-02-2027",
        QDate(), "February 2027 has 28 days");

    // Month names.
    row("month by name", named, june15, "12-Jul-2026", "12-Jul-2026", QDate(2026, 7, 12));
    row("month by full name", named, june15, "12-July-2026", "12-Jul-2026", QDate(2026, 7, 12));
    row("month by name, small letters", named, june15, "12-jul-2026", "12-Jul-2026", QDate(2026, 7, 12));
    row("month by the start of one name", named, june15, "12-Au-2026", "12-Aug-2026", QDate(2026, 8, 12));
    // "Ma" begins both March and May, so the separator cannot complete it as it does "Au", and the
    // letters stay as typed.
    row("letters of two months", named, june15, "12-Ma-2026", "12-Ma-2026", QDate(),
        "\"Ma\" is no month's name");
    row("month by name clicked", named, june15, "click:1 Jul", "15-Jul-2026", QDate(2026, 7, 15));
    row("month by number in a box of names", named, june15, "click:1 7", "15-Jul-2026", QDate(2026, 7, 15));
    // A digit after a name ends the month just as a separator would, so 2027 goes to the year.
    row("name then year without a separator", named, june15, "click:1 Jul2027", "15-Jul-2027",
        QDate(2027, 7, 15));
    // A box without a day still carries the day of the date held: the 15 comes back in the date
    // taken although the text never shows it.
    row("month box", month, june15, "Jul-2026", "Jul-2026", QDate(2026, 7, 15));
    // The 31st does not fit June and the box shows no day that the clerk could mend, so the day
    // becomes 30. Where the day is on show, the same change is refused, as "31st and June by the
    // keys" expects.
    row("month box keeps the day within the month", month, may31, "click:0 Jun", "Jun-2026",
        QDate(2026, 6, 30));
    row("month box, whole date from the year", month, june15, "End Aug-2027", "Aug-2027", QDate(2027, 8, 15));
    row("month box, month and year from the month", month, june15, "click:0 08-2027", "Aug-2027",
        QDate(2027, 8, 15));

    // What the box shows is the figure typed, never another date.
    row("31st and another month of 30", dmy, QDate(2026, 8, 31), "click:1 09", "31-09-2026", QDate(),
        "September has 30 days");
    row("31st and June by the keys", dmy, may31, "Right 06", "31-06-2026", QDate(), "June has 30 days");
    // February's refusal names the year, since its length depends on it; for other months the
    // month's name is enough.
    row("31st and February", dmy, QDate(2027, 1, 31), "click:1 02", "31-02-2027", QDate(),
        "February 2027 has 28 days");
    row("31st of June typed", dmy, june15, "31-06-2026", "31-06-2026", QDate(), "June has 30 days");
    row("thirteenth month", dmy, june15, "12-13-2026", "12-13-2026", QDate(), "there is no month 13");
    // Number 13 has no name to be shown by, so the digits stay in a box that otherwise shows
    // names.
    row("thirteenth month by number in a box of names", named, june15, "12-13-2026", "12-13-2026", QDate(),
        "there is no month 13");
    row("day 32", dmy, june15, "32-01-2026", "32-01-2026", QDate(), "no month has 32 days");
    row("day 0", dmy, june15, "00-01-2026", "00-01-2026", QDate(), "there is no day 0");
    // A single 0 is not padded when the separator ends the part; the figure keeps the one digit
    // that was typed.
    row("month 0", dmy, june15, "15-0-2026", "15-0-2026", QDate(), "there is no month 0");
    row("month 00", dmy, june15, "15-00-2026", "15-00-2026", QDate(), "there is no month 0");
    row("three-digit year", dmy, june15, "click:2 202", "15-06-202", QDate(), "two or four digits");
    // The keys started at the day, so the fifth digit has no whole date to start and stays in the
    // year, where the refusal can quote it.
    row("five-digit year", dmy, june15, "15-04-20261", "15-04-20261", QDate(), "two or four digits");
    row("year 0000", dmy, june15, "15-04-0000", "15-04-0000", QDate(), "there is no year 0");

    // A key that cannot be part of a date is left out: the figure is what the box shows.
    row("a letter", dmy, june15, "x3", "3-06-2026", QDate(2026, 6, 3));
    row("a letter between digits", dmy, june15, "1x5-07-2026", "15-07-2026", QDate(2026, 7, 15));
    row("a letter between digits, slashes", slash, june15, "0x7/0q8/2026", "07/08/2026", QDate(2026, 8, 7));
    row("a letter where no name goes", named, june15, "1x5-Jul-2026", "15-Jul-2026", QDate(2026, 7, 15));
    // The x and the q are left out, since neither continues a month's name from where it is typed.
    // The J, a and n that remain make Jan.
    row("letters of no month's name", named, june15, "click:1 Jxaqn", "15-Jan-2026", QDate(2026, 1, 15));
    // The three letters leave nothing behind, so 01 is typed into the day as if it came first:
    // 18/12/2026 becomes 01/12/2026.
    row("a code typed into the box", slash, QDate(2026, 12, 18), "KPV01", "01/12/2026", QDate(2026, 12, 1));
    row("a comma", dmy, june15, "15,07", "15-07-2026", QDate(2026, 7, 15));
    // The letter was not kept, so Backspace has no key to take and the date typed after it starts
    // cleanly at the day.
    row("a letter, Backspace", dmy, june15, "x BS 3-6-2026", "03-06-2026", QDate(2026, 6, 3));
    row("a letter, Delete", dmy, june15, "x Del 3-6-2026", "03-06-2026", QDate(2026, 6, 3));

    // Every box takes "-", "/" and "." and shows its own.
    for (const QString& format : {dmy, slash, named, QStringLiteral("dd/MMM/yyyy")}) {
        const bool names = format.contains(QLatin1String("MMM"));
        for (const char* sep : {"-", "/", "."}) {
            const QByteArray name = format.toLatin1() + ", " + sep;
            const QByteArray keys = QByteArray("15") + sep + (names ? "Jul" : "07") + sep + "2026";
            // The expected text is made with the format of the box, not with the separator typed:
            // 15/Jul/2026 typed into "dd-MMM-yyyy" has to show 15-Jul-2026.
            row(name + " whole date", format, june15, keys.constData(),
                qPrintable(QLocale::c().toString(QDate(2026, 7, 15), format)), QDate(2026, 7, 15));
            // Formatting 2 August 2027 gives a year of four digits, but the open figure still
            // shows the two typed. For "dd-MM-yyyy" the replacement turns 02-08-2027 into
            // 02-08-27.
            row(name + " one-digit parts", format, june15,
                (QByteArray("2") + sep + "8" + sep + "27").constData(),
                qPrintable(QLocale::c()
                               .toString(QDate(2027, 8, 2), format)
                               .replace(QLatin1String("2027"), QLatin1String("27"))),
                QDate(2027, 8, 2));
            // The 15 is complete and has moved on by itself, so the separator after it adds no key
            // of its own. Backspace then takes the 5, and the 6 makes day 16. After the open "1-"
            // of an earlier row, Backspace takes the separator instead.
            row(name + " taken away", format, june15, (QByteArray("15") + sep + " BS 6").constData(), "",
                QDate(2026, 6, 16));
        }
    }
    for (const char* sep : {"-", "/", "."})
        row(QByteArray("MMM-yyyy, ") + sep, month, june15, (QByteArray("07") + sep + "2027").constData(),
            "Jul-2027", QDate(2027, 7, 15));

    // Up and Down.
    row("Up on the day", dmy, june15, "Up", "16-06-2026", QDate(2026, 6, 16));
    row("Up on the month", dmy, june15, "click:1 Up", "15-07-2026", QDate(2026, 7, 15));
    // A step moves from one real date to another and so shortens the day to fit June. Typing the
    // month 06 over the same date is refused instead.
    row("Up on the month keeps the day within it", dmy, may31, "click:1 Up", "30-06-2026",
        QDate(2026, 6, 30));
    // A step on the day stops at the end of the month; it goes neither to 1 July nor back to 1
    // June.
    row("Up at a month's end", dmy, QDate(2026, 6, 30), "Up", "30-06-2026", QDate(2026, 6, 30));
    row("Down on the year", dmy, june15, "End Down", "15-06-2025", QDate(2025, 6, 15));
    // The 07 moves the selection to the month, so Left is needed to step the day. The step counts
    // from the typed 7, not from the 15 held.
    row("Up after a figure", dmy, june15, "click:0 07 Left Up", "08-06-2026", QDate(2026, 6, 8));
    // There is no date to step from, so the figure stays as it is and finishing still gives its
    // reason.
    row("Up on a figure that names no day", dmy, june15, "31-06-2026 Up", "31-06-2026", QDate(),
        "June has 30 days");
}

void TestDateBoxModel::keysTakeADateOrAreRefused() {
    QFETCH(QString, format);
    QFETCH(QDate, held);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    QFETCH(QString, why);
    DateBoxModel m(format);
    m.show(held);
    press(m, QStringLiteral("Tab ") + keys);
    // This has to come before finish(), which rewrites an accepted figure in the full format:
    // 15-06-27 becomes 15-06-2027.
    if (!shown.isEmpty()) QCOMPARE(m.text(), shown);
    const DateBoxModel::Result r = m.finish();
    if (date.isValid()) {
        QVERIFY2(r.outcome != Outcome::Refused, qPrintable(r.message));
        // The result's own date is read only when a date was taken. For the other accepted outcome
        // the date is the one the model holds, as where Backspace removed the only key and
        // 15-06-2026 stands.
        QCOMPARE(r.outcome == Outcome::Taken ? r.date : m.date(), date);
        QCOMPARE(m.date(), date);
        QCOMPARE(m.text(), QLocale::c().toString(date, format));
    } else {
        QCOMPARE(r.outcome, Outcome::Refused);
        QVERIFY2(r.message.contains(why), qPrintable(r.message));
        // Refused, the box keeps its date and shows the figure the refusal quotes.
        QCOMPARE(m.date(), held);
        QVERIFY2(r.message.startsWith(QStringLiteral("\"%1\" is not a date: ").arg(m.text())),
                 qPrintable(m.text() + QStringLiteral(" for ") + r.message));
        // Refusing moves the selection to the part at fault, and the result reports the same part.
        QCOMPARE(m.part(), r.part);
    }
}

void TestDateBoxModel::refusedFigureStaysAtThePartAtFault_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("range"); // "first last" in ISO form; empty: none
    QTest::addColumn<QString>("keys");  // after Tab, then finished
    QTest::addColumn<QString>("quote"); // the figure the refusal quotes, as the box then shows it
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("selected"); // the part at fault, selected
    QTest::addColumn<QString>("again");    // typed after the refusal
    QTest::addColumn<QString>("shown");    // then shown
    QTest::addColumn<QDate>("date");       // then taken; invalid: refused again as before

    const QString dmy = QStringLiteral("dd-MM-yyyy");
    const QString slash = QStringLiteral("dd/MM/yyyy");
    const QString named = QStringLiteral("dd-MMM-yyyy");
    const QDate dec18(2026, 12, 18), june15(2026, 6, 15), may31(2026, 5, 31);
    // An empty range means that setRange() is not called. The keys in `again` are typed without
    // Tab first, so they go to the part the refusal selected, unless the row moves away itself
    // with Home or a click.
    const auto row = [](const char* name, const QString& format, const QDate& held, const char* range,
                        const char* keys, const char* quote, const char* why, const char* selected,
                        const char* again, const char* shown, const QDate& date) {
        QTest::newRow(name) << format << held << QString::fromLatin1(range) << QString::fromLatin1(keys)
                            << QString::fromLatin1(quote) << QString::fromLatin1(why)
                            << QString::fromLatin1(selected) << QString::fromLatin1(again)
                            << QString::fromLatin1(shown) << date;
    };

    // A part at fault by itself.
    row("month 13, the month again", dmy, dec18, "", "15 13", "15-13-2026", "there is no month 13", "13",
        "12", "15-12-2026", QDate(2026, 12, 15));
    row("month 13, a whole date from the day", dmy, dec18, "", "15 13", "15-13-2026", "there is no month 13",
        "13", "Home 01-07-2026", "01-07-2026", QDate(2026, 7, 1));
    // The 9 closes the day as 09 at once, while the 0 of the month waits for the separator and
    // stays a single digit. So the part selected after the refusal is one character long.
    row("month 0, the month again", slash, june15, "", "9 0/2026", "09/0/2026", "there is no month 0", "0",
        "7", "09/07/2026", QDate(2026, 7, 9));
    // The new 3 stays open, because 30 and 31 are possible, and therefore shows without a leading
    // zero.
    row("day 0, the day again", dmy, june15, "", "00", "00-06-2026", "there is no day 0", "00", "3",
        "3-06-2026", QDate(2026, 6, 3));
    row("three-digit year, the year again", dmy, june15, "", "click:2 202", "15-06-202",
        "a year is written with two or four digits", "202", "2027", "15-06-2027", QDate(2027, 6, 15));
    row("letters of two months, the month again", named, june15, "", "12-Ma-2026", "12-Ma-2026",
        "\"Ma\" is no month's name", "Ma", "Mar", "12-Mar-2026", QDate(2026, 3, 12));

    // A day no month has is the day's fault, whichever part was typed last.
    row("32-03 typed as 3203, the day again", dmy, june15, "", "3203", "32-03-2026", "no month has 32 days",
        "32", "23", "23-03-2026", QDate(2026, 3, 23));
    row("32-03, the month typed first", dmy, june15, "", "click:1 03 click:0 32", "32-03-2026",
        "no month has 32 days", "32", "23", "23-03-2026", QDate(2026, 3, 23));
    row("00-03 typed whole", dmy, june15, "", "0003", "00-03-2026", "there is no day 0", "00", "3",
        "3-03-2026", QDate(2026, 3, 3));
    row("00-03, the month typed first", dmy, june15, "", "click:1 03 click:0 00", "00-03-2026",
        "there is no day 0", "00", "30", "30-03-2026", QDate(2026, 3, 30));
    // Two parts are wrong, and the day is named first. Mending it to 12 leaves month 13 in the
    // figure, so the second finish is refused too.
    row("day 32 under month 13", dmy, june15, "", "32-13-2026", "32-13-2026", "no month has 32 days", "32",
        "12", "12-13-2026", QDate());

    // A day beyond the month: the part of the two typed last; the year only
    // where another year makes the date.
    row("31-04 typed whole, the month typed last", dmy, june15, "", "3104", "31-04-2026", "April has 30 days",
        "04", "05", "31-05-2026", QDate(2026, 5, 31));
    // The same figure as in the row before, typed in the other order: the day came last, so now
    // the day is selected.
    row("31-04, the day typed last", dmy, june15, "", "click:1 04 click:0 31", "31-04-2026",
        "April has 30 days", "31", "30", "30-04-2026", QDate(2026, 4, 30));
    // The year was typed last, but February has no 31st in any year, so another year would not
    // help. The choice is between day and month, and of these the month came later.
    row("31-02-2027 typed whole, the month and not the year", dmy, june15, "", "31022027", "31-02-2027",
        "February 2027 has 28 days", "02", "03", "31-03-2027", QDate(2027, 3, 31));
    // Again no year can help. The day was typed after the month this time, so the 31 is selected.
    row("31-02-2027, the year typed last", dmy, june15, "", "click:1 02 click:0 31 click:2 2027",
        "31-02-2027", "February 2027 has 28 days", "31", "28", "28-02-2027", QDate(2027, 2, 28));
    // Even a leap year has no 30 February, so the year just typed is passed over and the month is
    // selected.
    row("30-02-2028, a leap year typed last", dmy, june15, "", "click:0 30 click:1 02 click:2 2028",
        "30-02-2028", "February 2028 has 29 days", "02", "03", "30-03-2028", QDate(2028, 3, 30));
    // Unlike the 30th or the 31st, the 29th exists in other years: 2028 makes the date. The year
    // was typed last and can mend the figure, so it is the part at fault.
    row("29-02-2027 typed whole, the year typed last", dmy, june15, "", "29022027", "29-02-2027",
        "February 2027 has 28 days", "2027", "2028", "29-02-2028", QDate(2028, 2, 29));
    // Another year would help here too, but the day was typed last and so is the part selected.
    row("29-02-2027, the day typed last", dmy, june15, "", "click:2 2027 click:1 02 click:0 29", "29-02-2027",
        "February 2027 has 28 days", "29", "28", "28-02-2027", QDate(2027, 2, 28));
    row("the 31st, month 09, the month again", dmy, dec18, "", "31082026 click:1 09", "31-09-2026",
        "September has 30 days", "09", "08", "31-08-2026", QDate(2026, 8, 31));
    // The 31 comes from the date held and no key touched it, so the month, the one part typed, is
    // at fault.
    row("held 31st, month 06, the month again", dmy, may31, "", "click:1 06", "31-06-2026",
        "June has 30 days", "06", "07", "31-07-2026", QDate(2026, 7, 31));
    row("month 06, day 31, the day again", dmy, may31, "", "click:1 06 click:0 31", "31-06-2026",
        "June has 30 days", "31", "30", "30-06-2026", QDate(2026, 6, 30));
    row("31-6 typed whole, the month typed last", dmy, june15, "", "31-6-2026", "31-06-2026",
        "June has 30 days", "06", "7", "31-07-2026", QDate(2026, 7, 31));
    // The refusal settles the open year, so the box and the message show 2027 where 27 was typed.
    // June has no 31st in any year, which leaves the fault with the month.
    row("a two-digit year still open when refused", dmy, may31, "", "click:1 06 click:2 27", "31-06-2027",
        "June has 30 days", "06", "07", "31-07-2027", QDate(2027, 7, 31));
    // The selected month is a suggestion, not a lock: clicking the day and typing 30 makes the
    // date with the refused month left in place.
    row("refused, the other part mended", dmy, june15, "", "31-06-2026", "31-06-2026", "June has 30 days",
        "06", "click:0 30", "30-06-2026", QDate(2026, 6, 30));
    row("the 29th, a year without one, the year again", dmy, QDate(2028, 2, 29), "", "click:2 2027",
        "29-02-2027", "February 2027 has 28 days", "2027", "2032", "29-02-2032", QDate(2032, 2, 29));

    // Out of the box's range: the part typed last.
    row("before the range, the month again", dmy, june15, "2026-04-01 2027-03-31", "click:1 02", "15-02-2026",
        "this box takes dates from 01-04-2026 to 31-03-2027", "02", "08", "15-08-2026", QDate(2026, 8, 15));

    // Refused again as long as it stands; the keys of another try change nothing else.
    row("finished again", dmy, june15, "", "31-06-2026", "31-06-2026", "June has 30 days", "06", "",
        "31-06-2026", QDate());
    // The other parts of the refused figure stay, so the text reads 15-14-2026. The date held
    // remains 18 December.
    row("the part at fault typed wrong again", dmy, dec18, "", "15 13", "15-13-2026", "there is no month 13",
        "13", "14", "15-14-2026", QDate());
    // With the new key gone, the month shows the refused 13 again, not the 12 of the date held.
    // What stood in the box before the key is what comes back.
    row("the part at fault typed, then taken away", dmy, dec18, "", "15 13", "15-13-2026",
        "there is no month 13", "13", "1 BS", "15-13-2026", QDate());
    // The letter is left out and must not spend the fresh start of the selected part: the 1 still
    // replaces 13.
    row("a letter after the refusal", dmy, dec18, "", "15 13", "15-13-2026", "there is no month 13", "13",
        "x1", "15-1-2026", QDate(2026, 1, 15));
    row("Up on a refused figure", dmy, june15, "", "31-06-2026", "31-06-2026", "June has 30 days", "06", "Up",
        "31-06-2026", QDate());
}

// A refused figure stays as the box shows it, the part at fault selected
// whole: the keys then typed replace that part only, and Enter or a save on
// a figure still refused refuses it again with the same words.
void TestDateBoxModel::refusedFigureStaysAtThePartAtFault() {
    QFETCH(QString, format);
    QFETCH(QDate, held);
    QFETCH(QString, range);
    QFETCH(QString, keys);
    QFETCH(QString, quote);
    QFETCH(QString, why);
    QFETCH(QString, selected);
    QFETCH(QString, again);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    DateBoxModel m(format);
    if (!range.isEmpty())
        m.setRange(QDate::fromString(range.section(QLatin1Char(' '), 0, 0), Qt::ISODate),
                   QDate::fromString(range.section(QLatin1Char(' '), 1, 1), Qt::ISODate));
    // The range is set before the date is shown, so the model knows its limits for the whole of
    // the row.
    m.show(held);
    press(m, QStringLiteral("Tab ") + keys);
    const DateBoxModel::Result r = m.finish();
    QCOMPARE(r.outcome, Outcome::Refused);
    // The whole message is compared here, with its full stop. The figure is quoted as the box
    // shows it after finishing, which may differ from the keys: "31-6-2026" is quoted as
    // 31-06-2026.
    QCOMPARE(r.message, QStringLiteral("\"%1\" is not a date: %2.").arg(quote, why));
    QCOMPARE(m.text(), quote);
    QCOMPARE(m.date(), held);
    QCOMPARE(m.text().mid(m.selection().start, m.selection().length), selected);
    // The selected text alone could mislead where two parts read the same, so the part's number is
    // compared as well.
    QCOMPARE(m.part(), r.part);
    // The focus coming back (after the message) keeps the part at fault selected.
    press(m, QStringLiteral("focus"));
    QCOMPARE(m.text().mid(m.selection().start, m.selection().length), selected);

    press(m, again);
    QCOMPARE(m.text(), shown);
    const DateBoxModel::Result second = m.finish();
    if (date.isValid()) {
        QVERIFY2(second.outcome != Outcome::Refused, qPrintable(second.message));
        QCOMPARE(m.date(), date);
        QCOMPARE(m.text(), QLocale::c().toString(date, format));
    } else {
        // A refused second try is checked against the text now shown. In the row that changes 13
        // to 14, the message has to quote 15-14-2026 and not the first figure.
        QCOMPARE(second.outcome, Outcome::Refused);
        QVERIFY2(second.message.startsWith(QStringLiteral("\"%1\" is not a date: ").arg(m.text())),
                 qPrintable(second.message));
        // The date from before both tries is still held, so two failed figures in a row do not
        // lose it.
        QCOMPARE(m.date(), held);
        QCOMPARE(m.part(), second.part);
    }
}

// A key that cannot be part of a date is said at once and changes nothing.
void TestDateBoxModel::keyNoDateHasIsSaidAndLeftOut_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("before"); // typed after Tab
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("allowed");
    QTest::newRow("letter in the day") << "dd-MM-yyyy"
                                       << ""
                                       << "x"
                                       << "Only digits, \"-\", \"/\" and \".\" are";
    // The box's own separator comes first in the list of keys allowed, so this format names "/"
    // before "-".
    QTest::newRow("letter in the year") << "dd/MM/yyyy"
                                        << "15/07/20"
                                        << "K"
                                        << "Only digits, \"/\", \"-\" and \".\" are";
    QTest::newRow("comma") << "dd-MM-yyyy"
                           << "15"
                           << ","
                           << "Only digits, \"-\", \"/\" and \".\" are";
    // A letter is accepted only while it continues a month's name. After "Ju" an n or an l would
    // do; an x fits no name.
    QTest::newRow("letter past a month's name") << "dd-MMM-yyyy"
                                                << "15-Ju"
                                                << "x"
                                                << "Only digits, month names, \"-\", \"/\" and \".\" are";
    // The message lists what the box as a whole takes, so month names appear in it even though the
    // key was pressed in the day.
    QTest::newRow("letter in the day of a box of names")
        << "dd-MMM-yyyy"
        << "1"
        << "q"
        << "Only digits, month names, \"-\", \"/\" and \".\" are";
}

void TestDateBoxModel::keyNoDateHasIsSaidAndLeftOut() {
    QFETCH(QString, format);
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QString, allowed);
    DateBoxModel m(format);
    m.show(QDate(2026, 6, 15));
    press(m, QStringLiteral("Tab ") + before);
    // A copy from before the key, to compare with now and to run on separately below.
    const DateBoxModel shown = m;
    const QString note = m.type(key.at(0));
    QVERIFY2(note.startsWith(QStringLiteral("\"%1\" cannot be part of a date. ").arg(key)) &&
                 note.contains(allowed),
             qPrintable(note));
    QCOMPARE(m.text(), shown.text());
    QCOMPARE(m.selection(), shown.selection());
    // check() judges the figure without finishing it, so both models stay open for the Backspace
    // that follows.
    QCOMPARE(m.check().outcome, shown.check().outcome);
    QCOMPARE(m.check().date, shown.check().date);
    // Backspace takes away the key before it, not the one left out.
    m.backspace();
    // Had the refused key been stored unseen, Backspace would take that key from one model and a
    // real one from the other. After "15/07/20" and K, both must be left with 2 in the year.
    DateBoxModel without = shown;
    without.backspace();
    QCOMPARE(m.text(), without.text());
}

// Thousands of random key sequences (digits, separators, letters, arrows,
// clicks, Backspace, Delete, steps and finishes), seeded so that a failure
// repeats: after every key the text shown is the date finishing takes, or
// it is refused with its reason; a key refused as typed changes nothing; a
// part no key reached shows what it showed; the selection is the selected
// part's text. After a refused finish the box shows the figure the refusal
// quotes, keeps its date, and selects the part at fault, one a key reached.
void TestDateBoxModel::randomKeysShowWhatTheyTake() {
    const QStringList formats = {QStringLiteral("dd-MM-yyyy"), QStringLiteral("dd/MM/yyyy"),
                                 QStringLiteral("dd/MMM/yyyy"), QStringLiteral("MMM-yyyy")};
    // Mostly letters of month names, so that names and beginnings of names do come up, with x and
    // Q that occur in none.
    const QString letters = QStringLiteral("JFMASONDjanuryebchpilgstovcxQ");
    // The sequences follow from this fixed seed and from the order of the pick() calls. Adding or
    // moving a call changes what is typed from there on.
    QRandomGenerator random(20260615);
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&random](int n) { return int(random.bounded(n)); };
    for (int sequence = 0; sequence < 4000; ++sequence) {
        const QString format = formats.at(pick(int(formats.size())));
        const bool hasDay = format.startsWith(QLatin1String("dd"));
        // The separator is the first character after the leading part: index 2 after "dd", index 3
        // after "MMM".
        const QString sep = QString(format.at(hasDay ? 2 : 3));
        DateBoxModel m(format);
        // Start dates run from 1 January 2020 to 18 March 2028, 2999 days later, and so include
        // three leap days.
        m.show(QDate(2020, 1, 1).addDays(pick(3000)));
        m.select(0);
        // base and reached belong together: a part not in reached must still read as it does in
        // base. When a finish or a step is accepted, the whole text may be new, so base is taken
        // again and reached is emptied.
        QString base = m.text(); // the text before any key reached a part
        QSet<int> reached;
        int chainStart = 0; // the part selected when the keys under way began
        QString trail;
        for (int step = 0; step < 40; ++step) {
            const int partBefore = m.part();
            QString key;
            bool typing = false;
            // Six of the sixteen numbers type a digit, so that figures have a chance to fill up
            // between the keys that move or delete. Cases that type only choose the key here; it
            // is sent after the switch, where the text before it can be kept for comparison.
            switch (pick(16)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                key = QString(QChar(u'0' + pick(10)));
                typing = true;
                break;
            case 6:
                // Three times in four this is the box's own separator. Otherwise it is one of four
                // characters, among them the comma, which no box takes.
                key = pick(4) ? sep : QStringLiteral("/-.,").at(pick(4));
                typing = true;
                break;
            case 7:
                key = letters.at(pick(int(letters.size())));
                typing = true;
                break;
            case 8:
                key = QStringLiteral("BS");
                m.backspace();
                break;
            case 9:
                key = QStringLiteral("Del");
                m.deletePart();
                break;
            case 10: {
                // A click on any caret position of the text.
                const int caret = pick(int(m.text().size()) + 1);
                key = QStringLiteral("click@%1").arg(caret);
                m.select(m.partAt(caret));
                break;
            }
            case 11:
                key = QStringLiteral("Left");
                // On the first part this asks for -1 on purpose; the check at the end of the step
                // requires a valid part all the same.
                m.select(m.part() - 1);
                break;
            case 12:
                key = QStringLiteral("Right");
                m.select(m.part() + 1);
                break;
            case 13:
                key = pick(2) ? QStringLiteral("Home") : QStringLiteral("End");
                m.select(key == QLatin1String("Home") ? 0 : m.partCount() - 1);
                break;
            case 14:
                key = QStringLiteral("step");
                // An accepted step leaves a new date in the box, so the record starts again from
                // it. A refused one changes nothing, and its different name keeps it from counting
                // below as a key that selects a part.
                if (m.step(pick(2) ? 1 : -1).outcome != Outcome::Refused) {
                    base = m.text();
                    reached.clear();
                } else {
                    key = QStringLiteral("refused step"); // the figure stays as typed
                }
                break;
            default: {
                key = QStringLiteral("finish");
                const QDate held = m.date();
                const DateBoxModel::Result r = m.finish();
                // Finishing may move the selection to the part at fault, and the keys that follow
                // begin there.
                chainStart = m.part();
                if (r.outcome != Outcome::Refused) {
                    base = m.text();
                    reached.clear();
                    // Leaves the switch only, so an accepted finish still goes through the checks
                    // at the end of the step.
                    break;
                }
                const QString where = format + QStringLiteral(" from ") + base + QStringLiteral(": ") + trail;
                QVERIFY2(r.message.startsWith(QStringLiteral("\"%1\" is not a date: ").arg(m.text())),
                         qPrintable(where + QStringLiteral("shows ") + m.text() + QStringLiteral(", ") +
                                    r.message));
                QVERIFY2(m.date() == held, qPrintable(where));
                // The figure started from a valid date, so what is wrong with it must come from a
                // part that some key reached. Selecting another part would send the clerk to a
                // value never typed.
                QVERIFY2(m.part() == r.part && reached.contains(r.part),
                         qPrintable(where +
                                    QStringLiteral("selects part %1 for %2").arg(m.part()).arg(r.message)));
                // A refusal that names a part's own fault names the part selected.
                const QString selected = partOf(m.text(), format, m.part());
                // The year is the last part in all four formats. Part 0 is the day only where the
                // format has one; in "MMM-yyyy" it is the month.
                const char* kind = m.part() == m.partCount() - 1 ? "year"
                                   : hasDay && m.part() == 0     ? "day"
                                                                 : "month";
                if (r.message.contains(QLatin1String("there is no ")) ||
                    r.message.contains(QLatin1String("written with")) ||
                    r.message.contains(QLatin1String("no month's name")))
                    QVERIFY2(r.message.contains(QLatin1String(kind)) ||
                                 (qstrcmp(kind, "month") == 0 && r.message.contains(selected)),
                             qPrintable(where + r.message + QStringLiteral(" selects ") + selected));
                // A day no month has is the day's fault; the year is at fault
                // for a month's length only where another year makes the date.
                if (r.message.contains(QLatin1String("no month has")))
                    QVERIFY2(qstrcmp(kind, "day") == 0,
                             qPrintable(where + r.message + QStringLiteral(" selects ") + selected));
                // The 29th of February is the one day that exists in some years and not in others.
                // For a 30th or 31st a change of year cannot help, so selecting the year would be
                // wrong.
                if (qstrcmp(kind, "year") == 0 && r.message.contains(QLatin1String(" days")))
                    QVERIFY2(partOf(m.text(), format, 0) == QLatin1String("29") &&
                                 r.message.contains(QLatin1String(": February ")),
                             qPrintable(where + r.message + QStringLiteral(" selects ") + selected));
                break;
            }
            }
            if (typing) {
                const QString textBefore = m.text();
                // Kept next to the text because a key that is left out must not disturb the
                // selection either: the next key has to find its part as fresh or as open as
                // before.
                const DateBoxModel::Span selectionBefore = m.selection();
                const QString note = m.type(key.at(0));
                if (note.contains(QLatin1String("cannot be part of a date"))) {
                    QVERIFY2(m.text() == textBefore && m.selection() == selectionBefore,
                             qPrintable(trail + key + QStringLiteral(" changed ") + textBefore));
                    trail += key + QStringLiteral("(left out) ");
                    // Nothing changed, so the parts reached stay as recorded and the checks below
                    // would only repeat those of the step before.
                    continue;
                }
                // One key can touch two parts. The second digit of a day completes it and moves
                // the selection to the month, so the part before the key and the part after it are
                // both recorded.
                reached << partBefore << m.part();
                // Keys begun in a later part that run past the last may be a whole date.
                if (chainStart > 0 && partBefore == m.partCount() - 1)
                    for (int k = 0; k < m.partCount(); ++k)
                        reached << k;
            } else if (key != QLatin1String("BS") && key != QLatin1String("Del") &&
                       key != QLatin1String("refused step") && key != QLatin1String("finish")) {
                // A key that selects a part starts a new run of keys there. Backspace, Delete and
                // a refused step continue the run under way, and a finish has set the start
                // itself.
                chainStart = m.part();
            }
            trail += key + QLatin1Char(' ');
            const QString where = format + QStringLiteral(" from ") + base + QStringLiteral(": ") + trail +
                                  QStringLiteral("shows ") + m.text();

            // Judges the figure after every accepted key and not just at a finish. check() works
            // on a const model, so looking does not change how the sequence goes on.
            const DateBoxModel::Result r = m.check();
            const QDate read = readBack(m.text(), format);
            switch (r.outcome) {
            case Outcome::Taken:
            case Outcome::Kept: {
                const QDate taken = r.outcome == Outcome::Taken ? r.date : m.date();
                QVERIFY2(taken.isValid(), qPrintable(where));
                // The day is compared only where the box shows one. In "MMM-yyyy" readBack()
                // answers with the 1st, while the model carries a day of its own.
                QVERIFY2(read.isValid() && read.year() == taken.year() && read.month() == taken.month() &&
                             (!hasDay || read.day() == taken.day()),
                         qPrintable(where + QStringLiteral(" but takes ") + taken.toString(Qt::ISODate)));
                break;
            }
            case Outcome::Refused:
                // What is refused is shown as no date.
                if (!r.message.contains(QLatin1String("this box takes dates")))
                    QVERIFY2(!read.isValid() || (!hasDay && r.message.contains(QLatin1String("has "))),
                             qPrintable(where + QStringLiteral(" reads as ") + read.toString(Qt::ISODate) +
                                        QStringLiteral(" but is refused: ") + r.message));
                QVERIFY2(r.message.contains(QLatin1String(" is not a date")), qPrintable(where + r.message));
                break;
            }
            // Catches a key that alters a neighbouring part unseen, for example a day shortened
            // because a new month was typed.
            for (int k = 0; k < m.partCount(); ++k)
                if (!reached.contains(k))
                    QVERIFY2(partOf(m.text(), format, k) == partOf(base, format, k),
                             qPrintable(where + QStringLiteral(", part %1 changed").arg(k)));
            const DateBoxModel::Span s = m.selection();
            QVERIFY2(m.part() >= 0 && m.part() < m.partCount(), qPrintable(where));
            QVERIFY2(s.start >= 0 && s.start + s.length <= m.text().size(), qPrintable(where));
            // The selection must cover exactly the selected part as it reads now, be it one digit
            // or a year of five, since that is what the clerk sees marked.
            QVERIFY2(m.text().mid(s.start, s.length) == partOf(m.text(), format, m.part()),
                     qPrintable(where));
        }
    }
}

void TestDateBoxModel::clickOnAnyCharacterSelectsItsPart_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("keys"); // typed first, so that a part may show a figure of its own length
    QTest::newRow("dd-MM-yyyy") << "dd-MM-yyyy" << QString();
    QTest::newRow("dd/MMM/yyyy") << "dd/MMM/yyyy" << QString();
    QTest::newRow("MMM-yyyy") << "MMM-yyyy" << QString();
    // The month shows one digit, 15-1-2026, so the year begins one place earlier than the format
    // suggests. A model that counted places in the format would select wrongly here.
    QTest::newRow("a short month typed") << "dd-MM-yyyy"
                                         << "click:1 1";
    QTest::newRow("a long year typed") << "dd-MM-yyyy"
                                       << "Tab 15-06-20261";
}

// Every character of every part, its left half (the caret before it) and
// its right half (the caret after it): the part it belongs to is selected,
// never the next one.
void TestDateBoxModel::clickOnAnyCharacterSelectsItsPart() {
    QFETCH(QString, format);
    QFETCH(QString, keys);
    DateBoxModel m(format);
    m.show(QDate(2026, 6, 15));
    press(m, keys);
    const QString text = m.text();
    for (int k = 0; k < m.partCount(); ++k) {
        const QString part = partOf(text, format, k);
        // Adds up the parts before this one, with one character for the separator after each. In
        // 15-1-2026 the year starts at 3 + 2 = 5.
        qsizetype start = 0;
        for (int i = 0; i < k; ++i)
            start += partOf(text, format, i).size() + 1;
        for (qsizetype c = start; c < start + part.size(); ++c)
            for (const qsizetype caret : {c, c + 1}) {
                // Each click is tried on a copy, so no click acts on the selection left by the one
                // before it.
                DateBoxModel clicked = m;
                clicked.select(clicked.partAt(int(caret)));
                QVERIFY2(
                    clicked.part() == k,
                    qPrintable(
                        QStringLiteral("%1, caret %2: part %3").arg(text).arg(caret).arg(clicked.part())));
                // Compared with the text of the copy, not with the text from before the click, so
                // the check holds even if selecting a part closes an open figure and changes its
                // length.
                QCOMPARE(clicked.text().mid(clicked.selection().start, clicked.selection().length),
                         partOf(clicked.text(), format, k));
            }
    }
}

QTEST_GUILESS_MAIN(TestDateBoxModel)
#include "tst_dateboxmodel.moc"
