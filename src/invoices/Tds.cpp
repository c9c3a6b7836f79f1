#include "invoices/Tds.h"

namespace invoices {

namespace {

Currency percent(const Currency& base, const Currency& rate) {
    return Currency::mulDiv(base, rate, Currency(100), 2);
}

// The one chain of the deductions: TDS on the net, the surcharge on the TDS,
// both cesses on TDS plus surcharge, each rounded before the next reads it.
// Only the figures `follows` names are worked out; the others stand.
template <typename Follows> TdsFigures chain(const Currency& net, TdsFigures t, Follows follows) {
    if (follows(TdsRate::Tds)) t.tdsVal = percent(net, t.tdsRate);
    if (follows(TdsRate::Surcharge)) t.surVal = percent(t.tdsVal, t.surRate);
    const Currency base = t.tdsVal + t.surVal;
    if (follows(TdsRate::ECess)) t.ecessVal = percent(base, t.ecessRate);
    if (follows(TdsRate::HECess)) t.hecessVal = percent(base, t.hecessRate);
    return t;
}

Currency& rateOf(TdsFigures& t, TdsRate which) {
    switch (which) {
    case TdsRate::Tds:
        return t.tdsRate;
    case TdsRate::Surcharge:
        return t.surRate;
    case TdsRate::ECess:
        return t.ecessRate;
    case TdsRate::HECess:
        break;
    }
    return t.hecessRate;
}

} // namespace

bool CarriesTds(BillType type) {
    return type == BillType::Service || type == BillType::Labour;
}

TdsFigures ComputeTds(BillType type, const Currency& net, const TdsFigures& rates) {
    if (!CarriesTds(type)) return {};
    return chain(net, rates, [](TdsRate) { return true; });
}

TdsFigures RecomputeTds(const Currency& net, const TdsFigures& current) {
    TdsFigures t = current;
    return chain(net, t, [&t](TdsRate which) { return !rateOf(t, which).isZero(); });
}

TdsFigures TdsRateTyped(const Currency& net, const TdsFigures& current, TdsRate which, const Currency& rate) {
    TdsFigures t = current;
    rateOf(t, which) = rate;
    return chain(net, t, [which](TdsRate step) { return step == which; });
}

bool HasTdsRate(const TdsFigures& t) {
    return !t.tdsRate.isZero() || !t.surRate.isZero() || !t.ecessRate.isZero() || !t.hecessRate.isZero();
}

} // namespace invoices
