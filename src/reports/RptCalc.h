#pragma once
// The plain computations of the report windows: the date literal of the
// selection formulas, the run checks over dates, the texts of the company
// formulas and of the chooser's two formulas, and the check of a typed
// output file. Nothing here touches a window or a database.

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

// A whole number as the report texts show it: a blank in the
// place of the plus sign ("2003" -> " 2003", "-5" -> "-5").
QString numberText(int value);

// The date literal of a selection formula: "date(" year "," month "," day ")",
// the year as numberText, a month or day below 10 as two digits with no blank,
// from 10 on as numberText. 1 April 2003 -> "date( 2003,04,01)",
// 15 October 2003 -> "date( 2003, 10, 15)".
QString GetCrDate(const QDate& date);

enum class RunForm { A, B, C };

// What a run check found first.
enum class RunFault {
    None,
    FromOutOfYear, // form A 1: From before or after the year         -> focus From
    ToAfterYear,   // form A 2: To after the year                      -> focus To
    ToBeforeYear,  // form A 3: To before the year                     -> focus From
    FromNotInYear, // form B: From outside the year                    -> focus From
    ToNotInYear,   // form B: To outside the year                      -> focus To
    FromAfterTo,   // From after To
    NothingChosen, // "Selected" without an accepted name               -> focus the combo
};

struct RunDates {
    QDate from, to;
    QDate yearFrom, yearTo;
};

struct ChooserState {
    bool present = false;  // the window has a chooser
    bool selected = false; // "Selected" is on
    qint64 id = 0;         // the accepted id, 0 for none
};

// Forms A and B as the window runs them (dates compared by calendar day).
// Form C first moves both dates into the year (with its messages, which the
// window shows), so its pure part is the From-after-To test only.
RunFault checkRun(RunForm form, const RunDates& dates, const ChooserState& chooser = {});

// A date moved into the year: the nearer bound when outside, else itself.
QDate fitInYear(const QDate& date, const QDate& yearFrom, const QDate& yearTo);

// Default dates of a window with a date range: From the year's first day,
// To today when today lies in the year, else the year's last day.
QDate defaultFromDate(const QDate& yearFrom);
QDate defaultToDate(const QDate& today, const QDate& yearFrom, const QDate& yearTo);

// The company strings the report windows place into formula fields.
struct Letterhead {
    QString name, add1, add2, city, pin, state, phone, phone2, eccNo, cstNo, sstNo;
    static Letterhead fromGlobals();
};

// Formula 6, the telephone: A "CompPhone1= '...'", B "CompPhone= '...'",
// C "CompPhone='phone / phone2'"; None: no formula 6.
enum class PhoneForm { None, A, B, C };

// Formulas 1 to 5 (name, two address lines, city, pin), then formula 6 in
// the form asked for: element 0 goes to index 1. Values stand unchanged
// between the quotes; the report engine reads apostrophes inside as data.
QStringList companyFormulas(const Letterhead& company, PhoneForm phone);

// "Name= 'value'" (or "Name='value'" without the blank).
QString formulaText(const QString& name, const QString& value, bool blank = true);

// The chooser's two formulas: All is the base formula; Selected adds
// " and {ActMst.ActId} = " (parties) or " and {PrdMst.PrdId} = " (products)
// and the id.
enum class ChooserKind { None, Party, Product };
QString selectedFormula(const QString& base, ChooserKind kind, qint64 id);

// Where a report to a file goes. A bare or relative name is placed in
// `defaultFolder`; "~/" stands for the home folder; ".pdf" is added unless
// the name already ends in it. Refused with a message: an empty name ("Please
// enter correct file name."), a folder that does not exist, a name that is a
// folder, a folder that cannot be written to.
struct OutputFile {
    bool ok = false;
    QString path;    // absolute path of the file to write
    QString message; // why it was refused
};
OutputFile resolveOutputFile(const QString& typed, const QString& defaultFolder);

// The folder a bare output file name goes to: the user's documents folder
// when it exists, else the home folder.
QString defaultOutputFolder();

} // namespace reports
