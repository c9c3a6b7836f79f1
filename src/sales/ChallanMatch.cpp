#include "sales/ChallanMatch.h"

#include "bills/InvoiceDoc.h"
#include "platform/db/Values.h"

namespace sales {

QList<ChallanMatch> MatchChallans(db::Connection& cnYear, db::Connection* cnMaster, int newId, int oldId,
                                  const QString& prefixAndNo) {
    QList<ChallanMatch> out;
    if (prefixAndNo.trimmed().isEmpty()) return out;
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT SPId, ifnull(DocPref, ''), DocNo, DocDate, Act1Id FROM SP WHERE NewId = ? "
                       "AND OldId = ? AND DocId = ? "
                       "AND fold(trim(ifnull(DocPref, '') || ifnull(CAST(DocNo AS INTEGER), ''))) = ? "
                       "ORDER BY fold(trim(ifnull(DocPref, ''))), DocNo, SPId"),
        {newId, oldId, bills::kDeliveryChallan, db::fold(prefixAndNo.trimmed())});
    QList<qint32> parties;
    for (; !rs.eof(); rs.next()) {
        ChallanMatch m;
        m.spId = qint32(db::readId(rs, 0));
        m.prefix = rs.value(1).toString();
        m.no = db::readId(rs, 2);
        m.date = db::readDate(rs, 3);
        parties.append(qint32(db::readId(rs, 4)));
        out.append(m);
    }
    rs = db::Recordset();
    if (cnMaster)
        for (int i = 0; i < out.size(); ++i)
            out[i].party =
                cnMaster->scalar(QStringLiteral("SELECT ActName FROM ActMst WHERE ActId = ?"), {parties[i]})
                    .toString();
    return out;
}

} // namespace sales
