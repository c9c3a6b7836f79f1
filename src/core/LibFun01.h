#pragma once
// The shared library: data access, number formats, rounding, dates and the
// small lookups around them. Routines trap their own errors and show the
// library's boxes; a read that failed then throws db::ReadFailed, so that no
// value stands for what could not be read. SQL values are always bound.

#include "core/Currency.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>

namespace LibFun01 {

// Number, description and source of any error: a db::DbError gives its own;
// the exceptions of Currency map to the classic run-time numbers
// (6 overflow, 11 division by zero, 5 invalid argument), anything else -1.
struct ErrorInfo {
    int number = 0;
    QString description;
    QString source;
};
ErrorInfo errorInfo(const std::exception& e);

// "The company's files stayed busy for <s> seconds while other users were
// working on them" (without the seconds when `waitedMs` is -1, not measured).
QString BusyWaitText(qint64 waitedMs);
// What the clerk reads when a read found the company's files held by another
// user's work: BusyWaitText, that nothing was lost, and that the same key
// works once the other user is done.
QString BusyReadText(qint64 waitedMs);
// The same for a list that could not be filled: BusyWaitText, and that going
// into the list again fills it.
QString BusyListText(qint64 waitedMs);
// For an error of a busy file: shows BusyReadText with the wait it measured
// and returns true. Any other error: nothing shown, false.
bool ShowIfBusy(const std::exception& e);
// For any error of the company's files: shows db::ClerkText and returns
// true; a busy file in an information box (titled "Information message"
// unless `title` is given), anything else in a critical box under
// `heading`, when given. Any other exception: nothing shown, false.
bool ShowIfDataError(const std::exception& e, db::Undone what = db::Undone::Read, const QString& title = {},
                     const QString& heading = {});

// The support box: heading, blank line, second part, blank line and the
// request to note the error and call support; critical icon, OK.
void ShowSupportBox(const QString& heading, const QString& secondPart, const QString& title);
// The information box of routines that go on after an error:
// "(01/<n>) <description> <number> <source>", title "Information message".
// These boxes, and those of the three readers below, say an error of the
// company's files as ShowIfDataError does, without the database's own text.
void ShowInfoError(int routineNo, const std::exception& e);
// "<tag><description> <number> <source>" with the given title and icon
// (the utility modules' boxes).
void ShowTaggedError(const QString& tag, const std::exception& e, const QString& title, int icon);

// The three readers below show an error in their box (a busy file as
// ShowIfBusy does) and then throw db::ReadFailed: the action that asked
// stops, and its boundary shows nothing more.
// First column of the first row; an empty QString when there is no row or the
// value is Null. An error: the (LibFun01/01) box.
QVariant GetFieldVal(db::Connection& cn, const QString& sql, const QVariantList& params = {});
// The selected maximum plus one; 1 for no row or a Null maximum. An error:
// the (01/03) box, whose title carries "[tag]".
qint64 GetNextId(db::Connection& cn, const QString& sql, const QVariantList& params = {},
                 const QString& tag = {});
// True when the query finds a row. An error: the (01/04) box.
bool RecExists(db::Connection& cn, const QString& sql, const QVariantList& params = {});

// A value read as a number the classic way: blanks skipped, the longest
// leading number taken, anything else 0 ("12kg" 12, "abc" 0, Null 0).
double Val(const QVariant& value);

// "#########0.00" style: `decimals` places (0 or less gives 2), half away
// from zero on the decimal value, no thousands separator. An empty value
// gives "", a text that is not a number comes back unchanged.
QString FormatNum(const QVariant& value, int decimals);
QString FormatNum(const Currency& value, int decimals);
QString FormatNum(double value, int decimals);
// The same with `decimals` places taken as given; 0 decimals keeps the point ("13.").
QString FormatRate(const QVariant& value, int decimals);

// Rounds a net amount by the company's step and method (characters 4 and 5
// of NewMst.NewRes1 when stepCode is -1, else the given step code with method 0).
// A failed read of the setting throws db::ReadFailed: the net is never left
// unrounded for it.
double RoundAmt(db::Connection& cnSys, int newId, double amount, int stepCode = -1);
Currency RoundAmt(db::Connection& cnSys, int newId, const Currency& amount, int stepCode = -1);
// A fraction (0 <= fraction < 1) rounded to a multiple of the step:
// method 0/1 up, 2 to the nearest (half up), any other 0.
double RoundFrac(double step, double fraction, int method);
Currency RoundFrac(const Currency& step, const Currency& fraction, int method);

// Document kinds that never post stock.
bool IsNoStockDoc(int docId);

int DaysInMonth(int month, int year); // 0 for a month outside 1..12

// Converts a product's quantity between two of its units through UnitCnv
// (unit 0 is the product's base unit). No conversion path: the "Message"
// box and the quantity unchanged. The result is rounded to 6 decimals.
double ConvertQty(db::Connection& cnMaster, int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit,
                  double qty);
double ConvertQty(int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit, double qty); // on cnMaster
// The amount per unit of the target unit, rounded to 4 decimals; 0 when the
// converted quantity is 0.
double RatePerUnit(db::Connection& cnMaster, int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit,
                   double qty, double amount);
double RatePerUnit(int newId, qint32 prdId, qint32 fromUnit, qint32 toUnit, double qty, double amount);
// True when the account's group has one of the group types (ActGrpType).
bool IsActOfGrpType(db::Connection& cn, qint32 actId, const QStringList& groupTypes);

// All comparisons are by calendar day. The year is Globals::dtYearFrDt..dtYearToDt.

// A date before `first` or after `last` becomes that bound, with a message.
QDate FitDateInYear(const QDate& first, const QDate& last, const QDate& date);
bool IsDateInYear(const QDate& date);
QDate DateOrYearEnd(const QDate& date); // the date, or the year's last day
bool ChkDateInYear(const QDate& date);  // false with the "out of financial year" box

int EmptyLibFn(const QVariant& any);
QString GetPrdFldVal1(db::Connection& cnMaster, qint32 prdId);
QString GetPrdFldVal1(qint32 prdId); // on cnMaster
// Cut to `width`, or padded with blanks: side "L" pads on the right, "R" on the left; other sides "".
QString FitText(const QString& text, int width, const QString& side);
int SplitNumParts(double number);
// Key filter of a numeric box: the key code, or 0 to drop it (defined with
// the keyboard routines, LibFun01Forms.cpp).
int NumKeyFilter(const QString& text, int keyCode);
bool InDocIdSet1(int docId);
bool InDocIdSet2(int docId);
// Character 8 or 9 of the company's NewRes1; "E" (after a box) when the
// company is missing; "" for any other position.
QString GetCompFlag(int newId, int position, db::Connection& cnSys);
QDate FitDateInYear2(const QDate& first, const QDate& last, const QDate& date);
// The first product whose detail field 6 is at most the number and whose
// field 7 is at least it; 0 when none.
qint32 FindPrdByRange(double number, db::Connection& cnMaster);
QString DigitsInWords(double number); // 40.5 gives "** Four Zero Point Five **"
// dtLastDocDate when it lies in the year, else today kept inside the year.
QDate GetDefDocDate();
// Unit cost of a product's line on a bill of the company and year.
double GetLineUnitCost(qint32 billId, qint32 prdId, db::Connection& cnYear, int newId, int oldId);
// A column of the product's latest bill line (mode 1), by column code.
// `kinds` replaces the single kind for code 12 when docId is below 1.
double GetLastRate(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                   qint32 partyId, const QList<int>& kinds, int salesRateSwitch);
// A column of the product's latest (mode 1), earliest (mode 2) or given
// day's (mode 3) bill line, by column code.
double GetLastLineVal(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                      const QDate& date);

} // namespace LibFun01
