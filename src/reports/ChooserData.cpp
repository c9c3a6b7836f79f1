/*
 * Reads id and name pairs through the master connection, either as a whole list or scanned for one
 * given name. Every query selects the id first and the name second, because read and find take
 * columns 0 and 1 by position.
 */
#include "reports/ChooserData.h"

namespace reports {

namespace {

QList<NamedId> read(db::Recordset rs) {
    QList<NamedId> out;
    for (; !rs.eof(); rs.next())
        out.append({rs.value(0).toLongLong(), rs.value(1).toString()});
    return out;
}

// Texts are compared in the program, not with the database's upper(), which
// knows only ASCII letters.
qint64 find(db::Recordset rs, const QString& name) {
    const QString key = nameKey(name);
    // A blank text ends here; otherwise it would match the first row whose name is empty or null.
    if (key.isEmpty()) return 0;
    // The first match ends the scan, so the query's order settles duplicates: ids 7 and 9 under
    // one name give 7, as both callers sort by id.
    for (; !rs.eof(); rs.next())
        if (nameKey(rs.value(1).toString()) == key) return rs.value(0).toLongLong();
    return 0;
}

} // namespace

QString nameKey(const QString& name) {
    return name.trimmed().toUpper();
}

QList<NamedId> partyList(db::Connection& cnMaster, int newId) {
    // ActGrpMst is joined only to filter by group type; the id after the name keeps accounts of
    // equal name in a fixed order.
    return read(
        cnMaster.query(QStringLiteral("SELECT ActId, ActName FROM ActMst, ActGrpMst WHERE ActMst.NewId = ? "
                                      "AND ActMst.ActGrpId = ActGrpMst.ActGrpId "
                                      "AND ActGrpType IN (?, ?, ?, ?, ?) ORDER BY ActName, ActId"),
                       {newId, QStringLiteral("ASST"), QStringLiteral("EMPLY"), QStringLiteral("PRTY"),
                        QStringLiteral("CASH"), QStringLiteral("LIAB")}));
}

QList<NamedId> productList(db::Connection& cnMaster, int newId) {
    return read(cnMaster.query(
        QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName, PrdId"),
        {newId}));
}

qint64 findPartyId(db::Connection& cnMaster, int newId, const QString& name) {
    return find(
        cnMaster.query(QStringLiteral("SELECT ActId, ActName FROM ActMst WHERE NewId = ? ORDER BY ActId"),
                       {newId}),
        name);
}

qint64 findProductId(db::Connection& cnMaster, int newId, const QString& name) {
    return find(
        cnMaster.query(QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdId"),
                       {newId}),
        name);
}

} // namespace reports
