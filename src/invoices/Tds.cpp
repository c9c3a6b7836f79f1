#include "invoices/Tds.h"

#include <QLocale>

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

QString JournalRemark(const QString& docPref, qint64 docNo, const QDate& docDate) {
    return QStringLiteral("This is auto entry passed from purchase voucher number ") + docPref +
           QString::number(docNo) + QStringLiteral(" dated ") +
           QLocale::c().toString(docDate, QStringLiteral("dd-MMM-yyyy")) +
           QStringLiteral(" for TDS deductions");
}

} // namespace invoices
