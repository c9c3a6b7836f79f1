/*
 * Looks up and adds names in the ExGood table.
 */
#include "bills/ExciseGoods.h"

#include "platform/db/Db.h"
#include "platform/db/Values.h"

namespace bills {

qint32 FindExciseGoods(db::Connection& cnMaster, const QString& name) {
    // Among names that fold alike the lowest id wins; with no row the empty scalar converts to 0.
    return cnMaster
        .scalar(QStringLiteral("SELECT ExGoodId FROM ExGood WHERE fold(trim(ExGoodName)) = ? "
                               "ORDER BY ExGoodId LIMIT 1"),
                {db::fold(name.trimmed())})
        .toInt();
}

qint32 AddExciseGoods(db::Connection& cnMaster, const QString& name) {
    // Taking the key and inserting share one transaction, which takes effect only at commit.
    db::Transaction t(cnMaster);
    const qint32 id = db::nextKey32(cnMaster, QStringLiteral("ExGood"), QStringLiteral("ExGoodId"));
    cnMaster.execute(QStringLiteral("INSERT INTO ExGood (ExGoodId, ExGoodName) VALUES (?, ?)"), {id, name});
    t.commit();
    return id;
}

} // namespace bills
