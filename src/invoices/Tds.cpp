#include "invoices/Tds.h"

namespace invoices {

namespace {

Currency percent(const Currency& base, const Currency& rate) {
    return Currency::mulDiv(base, rate, Currency(100), 2);
}

} // namespace

bool CarriesTds(BillType type) {
    return type == BillType::Service || type == BillType::Labour;
}

TdsFigures ComputeTds(BillType type, const Currency& net, const TdsFigures& rates) {
    if (!CarriesTds(type)) return {};
    TdsFigures t = rates;
    t.tdsVal = percent(net, rates.tdsRate);
    t.surVal = percent(t.tdsVal, rates.surRate);
    const Currency base = t.tdsVal + t.surVal;
    t.ecessVal = percent(base, rates.ecessRate);
    t.hecessVal = percent(base, rates.hecessRate);
    return t;
}

TdsFigures RecomputeTds(const Currency& net, const TdsFigures& current) {
    TdsFigures t = current;
    if (!t.tdsRate.isZero()) t.tdsVal = percent(net, t.tdsRate);
    if (!t.surRate.isZero()) t.surVal = percent(t.tdsVal, t.surRate);
    const Currency base = t.tdsVal + t.surVal;
    if (!t.ecessRate.isZero()) t.ecessVal = percent(base, t.ecessRate);
    if (!t.hecessRate.isZero()) t.hecessVal = percent(base, t.hecessRate);
    return t;
}

bool HasTdsRate(const TdsFigures& t) {
    return !t.tdsRate.isZero() || !t.surRate.isZero() || !t.ecessRate.isZero() || !t.hecessRate.isZero();
}

} // namespace invoices
