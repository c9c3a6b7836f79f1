#include "invoices/BillPass.h"

#include "docservices/mdlLinkQry.h"

namespace invoices::billpass {

QString PassTextOf(const QString& terms) {
    return terms.startsWith(QLatin1Char('1')) ? kPassed : kNotPassed;
}

QString RemarkOf(const QString& terms) {
    return terms.mid(2);
}

QString MarkedTerms(const QString& oldTerms, const QString& passText, const QString& remark) {
    QString head = oldTerms.left(2);
    while (head.size() < 2)
        head += QLatin1Char(' ');
    const QString status = passText.trimmed().toUpper();
    if (status == kPassed)
        head[0] = QLatin1Char('1');
    else if (status == kNotPassed)
        head[0] = QLatin1Char('2');
    return head + remark.left(kRemarkLength);
}

QList<BillRow> ListBills(db::Connection& cnYear, const BillFilter& filter) {
    QString sql =
        QStringLiteral("SELECT SPId, BillDate, BillNo, DCNo, TermsDelevary FROM SP "
                       "WHERE NewId = ? AND OldId = ? AND DocId = ? AND substr(BillDate, 1, 10) >= ? "
                       "AND substr(BillDate, 1, 10) <= ?");
    QVariantList params{filter.newId, filter.oldId, kPurchaseBill, filter.from.toString(Qt::ISODate),
                        filter.to.toString(Qt::ISODate)};
    if (filter.actId != 0) {
        sql += QStringLiteral(" AND Act1Id = ?");
        params << filter.actId;
    }
    sql += QStringLiteral(" ORDER BY BillDate, SPId");
    QList<BillRow> rows;
    db::Recordset rs = cnYear.query(sql, params);
    for (; !rs.eof(); rs.next()) {
        BillRow r;
        r.spId = rs.value(0).toInt();
        r.billDate = QDate::fromString(rs.value(1).toString().left(10), Qt::ISODate);
        r.billNo = rs.value(2).toString();
        r.grnNo = rs.value(3).toString();
        const QString terms = rs.value(4).toString();
        r.passText = PassTextOf(terms);
        r.remark = RemarkOf(terms);
        rows << r;
    }
    for (BillRow& r : rows)
        r.amount = mdlLinkQry::GetDocValue(cnYear, r.spId);
    return rows;
}

int SavePassFlags(db::Connection& cnYear, const QList<PassMark>& marks) {
    db::Transaction tx(cnYear);
    int written = 0;
    for (const PassMark& m : marks) {
        if (m.spId <= 0) continue;
        db::Recordset rs =
            cnYear.query(QStringLiteral("SELECT TermsDelevary FROM SP WHERE SPId = ?"), {m.spId});
        if (rs.eof()) continue;
        const QString terms = MarkedTerms(rs.value(0).toString(), m.passText, m.remark);
        cnYear.execute(QStringLiteral("UPDATE SP SET TermsDelevary = ? WHERE SPId = ?"), {terms, m.spId});
        ++written;
    }
    tx.commit();
    return written;
}

} // namespace invoices::billpass
