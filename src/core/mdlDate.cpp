#include "core/mdlDate.h"

namespace mdlDate {

namespace {
QDate g_fixedToday;
} // namespace

QDate today() {
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

void setTodayForTests(const QDate& day) {
    g_fixedToday = day;
}

void clearTodayForTests() {
    g_fixedToday = QDate();
}

QString dayKey(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace mdlDate
