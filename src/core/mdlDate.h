#pragma once
// Today's date for every rule that speaks of "today"; a test program fixes it
// (core::TestSwitches) so that financial-year boundaries do not depend on the
// day the tests run.

#include <QDate>
#include <QString>

namespace mdlDate {

// QDate::currentDate(), or the day a test program's switches answer.
QDate today();

// "yyyyMMdd": the form in which dates are compared, by calendar day.
QString dayKey(const QDate& date);

} // namespace mdlDate
