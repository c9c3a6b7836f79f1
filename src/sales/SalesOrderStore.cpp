/*
 * Reads and writes the sales order's own columns and passes the shared work to the order store.
 * The look-ups by number, id and prefix first put the sales kind into the context, so the store
 * searches under that kind. The header fields are read by ReadSalesHead and written back by
 * WriteSalesHead, which has to run after the order row exists, as it is a plain UPDATE.
 */
#include "sales/SalesOrderStore.h"

#include "platform/db/Values.h"

namespace sales {

// Takes the context by value, so the caller's own copy keeps its kind.
orders::OrderContext SalesContext(orders::OrderContext ctx) {
    ctx.kinds = kSalesOrders;
    return ctx;
}

qint32 FindSalesOrder(db::Connection& cnYear, const orders::OrderContext& ctx, const QString& prefix,
                      qint64 docNo) {
    return orders::FindOrder(cnYear, SalesContext(ctx), prefix, docNo);
}

std::optional<orders::OrderDoc> LoadSalesOrder(db::Connection& cnYear, db::Connection& cnMaster,
                                               const orders::OrderContext& ctx, qint32 spOrdId) {
    return orders::LoadOrder(cnYear, cnMaster, SalesContext(ctx), spOrdId);
}

QList<orders::ExtraRow> SalesExtraDefinitions(db::Connection& cnMaster, int newId) {
    return orders::ExtraDefinitions(cnMaster, newId, kSalesOrder);
}

QString LatestSalesPrefix(db::Connection& cnYear, const orders::OrderContext& ctx) {
    return orders::LatestPrefix(cnYear, SalesContext(ctx));
}

// An id that is missing or belongs to another document kind gives the default head: no customer,
// empty chapter, no goods.
SalesHead ReadSalesHead(db::Connection& cnYear, qint32 spOrdId) {
    SalesHead h;
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT CNTId, Ext1, ExGoodsId FROM SPOrd WHERE SPOrdId = ? AND DocId = ?"),
        {spOrdId, kSalesOrder});
    if (rs.eof()) return h;
    h.customerId = qint32(db::readId(rs, 0));
    h.chapter = rs.value(1).toString();
    h.exGoodsId = qint32(db::readId(rs, 2));
    return h;
}

std::optional<Account> AccountById(db::Connection& cnMaster, int newId, qint32 actId) {
    if (actId <= 0) return std::nullopt;
    db::Recordset rs = cnMaster.query(
        QStringLiteral("SELECT ActId, ActUsrCode1, ActName FROM ActMst WHERE ActId = ? AND NewId = ?"),
        {actId, newId});
    if (rs.eof()) return std::nullopt;
    return Account{rs.value(0).toInt(), rs.value(1).toString(), rs.value(2).toString()};
}

QStringList ChapterHeads(db::Connection& cnYear, const orders::OrderContext& ctx) {
    QStringList out;
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT DISTINCT Ext1 FROM SPOrd WHERE NewId = ? AND OldId = ? "
                                    "AND trim(ifnull(Ext1, '')) <> '' ORDER BY Ext1"),
                     {ctx.newId, ctx.oldId});
    for (; !rs.eof(); rs.next())
        out << rs.value(0).toString();
    return out;
}

// Prefix "AB" with number 12 is found by "ab12". "A1" with 2 and "A" with 12 both read "A12", and
// then the lowest id wins. An order without detail rows is passed over.
qint32 FindOldOrder(db::Connection& cnYear, const orders::OrderContext& ctx, const QString& text) {
    if (text.trimmed().isEmpty()) return 0;
    return cnYear
        .scalar(
            QStringLiteral("SELECT o.SPOrdId FROM SPOrd o WHERE o.NewId = ? AND o.OldId = ? AND o.DocId = ? "
                           "AND fold(trim(ifnull(o.DocPref, '') || o.DocNo)) = ? "
                           "AND EXISTS (SELECT 1 FROM SPOrdDet d WHERE d.SPOrdId = o.SPOrdId) "
                           "ORDER BY o.SPOrdId LIMIT 1"),
            {ctx.newId, ctx.oldId, kSalesOrder, db::fold(text.trimmed())})
        .toInt();
}

bool IsAmended(db::Connection& cnYear, qint32 spOrdId) {
    return cnYear.exists(QStringLiteral("SELECT 1 FROM SPOA WHERE SPOrdId = ?"), {spOrdId});
}

std::optional<qint32> SourceCustomer(db::Connection& cnYear, qint32 lnkNew1Id) {
    db::Recordset rs =
        cnYear.query(QStringLiteral("SELECT s.CustId FROM LnkNew1 n JOIN SP s ON s.SPId = n.TrnId "
                                    "WHERE n.LnkNew1Id = ? AND trim(ifnull(n.DocType, '')) = '1'"),
                     {lnkNew1Id});
    if (rs.eof()) return std::nullopt;
    return qint32(db::readId(rs, 0));
}

// A setting shorter than ten characters, or one with another character in that place, counts as
// unset, as does a missing row.
std::optional<bool> ZeroExciseSetting(db::Connection& cnFormDef, int newId) {
    const QString set1 =
        cnFormDef
            .scalar(QStringLiteral("SELECT Set1 FROM DocSet WHERE NewId = ? AND DocId IN (161, 165) "
                                   "ORDER BY rowid LIMIT 1"),
                    {newId})
            .toString();
    if (set1.size() < 10) return std::nullopt;
    if (set1.at(9) == QLatin1Char('1')) return true;
    if (set1.at(9) == QLatin1Char('0')) return false;
    return std::nullopt;
}

// The blank is added before the cut: "84" is stored in ChptNo as "84 ", while a chapter of 30
// characters or more fills the field and loses the blank. Ext1 keeps up to 100 characters. The net
// replaces the DocAmt already in the row.
void WriteSalesHead(db::Connection& cnYear, qint32 spOrdId, const SalesHead& head, const Currency& net) {
    const QString chptNo = (head.chapter + QLatin1Char(' ')).left(30);
    cnYear.execute(
        QStringLiteral("UPDATE SPOrd SET CNTId = ?, Ext1 = ?, ChptNo = ?, ExGoodsId = ?, DocAmt = ? "
                       "WHERE SPOrdId = ?"),
        {head.customerId, head.chapter.left(100), chptNo, head.exGoodsId, net.toDouble(), spOrdId});
}

} // namespace sales
