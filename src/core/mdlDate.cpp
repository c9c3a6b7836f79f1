/*
 * Answers the current day, which installed switches may replace, and writes dates as text.
 */
#include "core/mdlDate.h"

#include "core/TestSwitches.h"

namespace mdlDate {

QDate today() {
    const QDate clock = QDate::currentDate();
    const core::TestSwitches* switches = core::testSwitches();
    return switches ? switches->today(clock) : clock;
}

// 4 March 2024 gives "20240304", so text order is day order.
QString dayKey(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace mdlDate
