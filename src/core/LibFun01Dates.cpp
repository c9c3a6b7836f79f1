// Default document date and the second year-fitting routine.

#include "core/LibFun01.h"

#include "core/Globals.h"
#include "core/mdlDate.h"

namespace LibFun01 {

QDate FitDateInYear2(const QDate& first, const QDate& last, const QDate& date) {
    return FitDateInYear(first, last, date);
}

// The last document date wins while it lies within the year, both ends included. Otherwise today
// is used, moved to the nearer end when it falls outside the year.
QDate GetDefDocDate() {
    const QDate first = Globals::dtYearFrDt, last = Globals::dtYearToDt;
    const QDate last0 = Globals::dtLastDocDate;
    if (last0.isValid() && last0 >= first && last0 <= last) return last0;
    const QDate today = mdlDate::today();
    if (today < first) return first;
    if (today > last) return last;
    return today;
}

} // namespace LibFun01
