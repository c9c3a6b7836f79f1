/*
 * Writes the computed figures of quotations into two new tables and tells the report engine which
 * database file belongs to each index. The caller passes the path of the file that
 * writeQuotFigures filled to setQuotDataFiles.
 */
#include "reports/RptQuotFigures.h"

#include "core/Globals.h"
#include "reports/RptFrame.h"

namespace reports {

QString quotNoText(const requisitions::QuotHeader& h) {
    return h.docPref.trimmed() + QString::number(h.docNo);
}

void writeQuotFigures(db::Connection& cn, const QList<requisitions::QuotDoc>& quotations) {
    // Both tables and their rows are committed together at the end. SPId and SPDetId are primary
    // keys, so a repeated quotation or line makes its INSERT fail.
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

void setQuotDataFiles(RptFrame& w, const QString& figuresPath) {
    using namespace Globals;
    report::Engine& cr = w.Cr;
    cr.setDataFiles(0, strYearDbPath);
    cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 5; ++i)
        cr.setDataFiles(i, strMasterDbPath);
    cr.setDataFiles(6, strYearDbPath);
    for (int i = 7; i <= 12; ++i)
        cr.setDataFiles(i, strMasterDbPath);
    cr.setDataFiles(13, figuresPath);
    // From here on the indexes 0 to 2 belong to the subreport, so they do not replace the main
    // files 0 to 2 above.
    cr.setSubreportToChange(QStringLiteral("subRptTerm"));
    w.setCrPassword();
    cr.setDataFiles(0, strMasterDbPath);
    cr.setDataFiles(1, strYearDbPath);
    cr.setDataFiles(2, strYearDbPath);
}

} // namespace reports
