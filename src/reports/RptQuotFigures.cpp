#include "reports/RptQuotFigures.h"

namespace reports {

QString quotNoText(const requisitions::QuotHeader& h) {
    return h.docPref.trimmed() + QString::number(h.docNo);
}

void writeQuotFigures(db::Connection& cn, const QList<requisitions::QuotDoc>& quotations) {
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE QuotDoc (SPId INTEGER PRIMARY KEY, DocNoText TEXT, Net REAL)"));
    cn.execute(QStringLiteral(
        "CREATE TABLE QuotLine (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, Amt REAL, LineTot REAL)"));
    for (const requisitions::QuotDoc& d : quotations) {
        cn.execute(QStringLiteral("INSERT INTO QuotDoc VALUES (?, ?, ?)"),
                   {d.header.spId, quotNoText(d.header), requisitions::QuotNet(d.lines).toDouble()});
        for (const requisitions::QuotLine& l : d.lines)
            cn.execute(QStringLiteral("INSERT INTO QuotLine VALUES (?, ?, ?, ?)"),
                       {l.spDetId, d.header.spId, l.amount.toDouble(), l.total.toDouble()});
    }
    t.commit();
}

} // namespace reports
