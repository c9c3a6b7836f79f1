#pragma once
// The core's test switches every test program runs under (installed as the
// application starts): the day a test fixes as today.

#include "core/TestSwitches.h"

#include <atomic>

namespace testsupport {

class CoreSwitches final : public core::TestSwitches {
public:
    // mdlDate::today() answers `day` from now on, in this process.
    void fixToday(const QDate& day) { m_day = day.toJulianDay(); }
    // Today is the clock's again.
    void releaseToday() { fixToday(QDate()); }

    QDate today(const QDate& clock) const override;

private:
    std::atomic<qint64> m_day{QDate().toJulianDay()}; // a null date's: the clock's
};

// The switches of this test program.
CoreSwitches& coreSwitches();

} // namespace testsupport
