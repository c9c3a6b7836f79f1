/*
 * Keeps the fixed day as a Julian day number; a null date's number gives an invalid date back, and
 * the clock's day stands.
 */
#include "CoreSwitches.h"

namespace testsupport {

QDate CoreSwitches::today(const QDate& clock) const {
    const QDate fixed = QDate::fromJulianDay(m_day);
    return fixed.isValid() ? fixed : clock;
}

CoreSwitches& coreSwitches() {
    static auto* switches = new CoreSwitches;
    return *switches;
}

} // namespace testsupport
