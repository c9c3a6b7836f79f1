/*
 * Works out an account's balance from five queries: the opening sum, then voucher headers and
 * voucher lines for each side. All are held to one NewId, OldId and SttsId, and amounts stay in
 * Currency until the final conversion to double.
 */
#include "core/LibActBal01.h"

#include "core/Currency.h"
#include "core/LibFun01.h"
#include "platform/db/Values.h"

namespace LibActBal01 {

double GetActBal(qint32 actId, const QDate& date, const QString& kind, db::Connection& cn, const QVariant&,
                 int newId, int oldId, const QString& sttsId) {
    const QString k = kind.trimmed().toUpper();
    QString dateCondition;
    QVariantList dateParams;
    // A voucher dated on the day itself counts for CL but not for OP. Cutting DocDate to 10
    // characters drops a time of day, which would otherwise push that day's vouchers past the <=
    // bound.
    if (k == QLatin1String("OP")) {
        dateCondition = QStringLiteral(" AND substr(File1.DocDate, 1, 10) < ?");
        dateParams << date;
    } else if (k == QLatin1String("CL")) {
        dateCondition = QStringLiteral(" AND substr(File1.DocDate, 1, 10) <= ?");
        dateParams << date;
    }
    const Currency opening = db::readMoney(
        LibFun01::GetFieldVal(cn,
                              QStringLiteral("SELECT sum(OpAmt) AS OpBal FROM OpBal WHERE ActId = ? AND "
                                             "NewId = ? AND OldId = ? AND SttsId = ?"),
                              {actId, newId, oldId, sttsId}),
        QStringLiteral("OpBal.OpAmt"));

    const auto sum = [&](const QString& sql, const QString& effect) {
        // The values must follow the order of the placeholders: account, effect, the date if there
        // is one, then the three ids.
        QVariantList params{actId, effect};
        params += dateParams;
        params << newId << oldId << sttsId;
        Currency total;
        for (db::Recordset rs =
                 cn.query(sql + dateCondition +
                              QStringLiteral(" AND File1.NewId = ? AND File1.OldId = ? AND File1.SttsId = ?"),
                          params);
             !rs.eof(); rs.next())
            total += db::readMoney(rs, 0);
        return total;
    };
    const QString headers =
        QStringLiteral("SELECT File1.DocAmt FROM File1 WHERE File1.ActId = ? AND File1.ActEffect = ?");
    const QString lines =
        QStringLiteral("SELECT File2.Amt FROM File1, File2 WHERE File1.File1Id = File2.File1Id "
                       "AND File2.ActId = ? AND File2.ActEffect = ?");
    const QString dr = QStringLiteral("1"), cr = QStringLiteral("2");
    const Currency debits = sum(headers, dr) + sum(lines, dr);
    const Currency credits = sum(headers, cr) + sum(lines, cr);
    // Opening 100, debits 50 and credits 30 give 120; a negative result is a credit balance.
    return (opening + debits - credits).toDouble();
}

} // namespace LibActBal01
