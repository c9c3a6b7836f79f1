#pragma once
// Today's date for every rule that speaks of "today"; tests fix it so that
// financial-year boundaries do not depend on the day the tests run.

#include <QDate>
#include <QString>

namespace mdlDate {

// QDate::currentDate() unless a test has fixed the day.
QDate today();
void setTodayForTests(const QDate& day); // a null date goes back to the clock
void clearTodayForTests();

// "yyyyMMdd": the form in which dates are compared, by calendar day.
QString dayKey(const QDate& date);

} // namespace mdlDate
