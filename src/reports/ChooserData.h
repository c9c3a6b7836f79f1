#pragma once
// The lists and lookups of the party / product chooser of the registers.
// Names are matched trimmed and without regard to letter case.

#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace reports {

struct NamedId {
    qint64 id = 0;
    QString name;
};

// The company's parties (accounts of the groups ASST, EMPLY, PRTY, CASH and
// LIAB) in name order.
QList<NamedId> partyList(db::Connection& cnMaster, int newId);
// The company's products in name order.
QList<NamedId> productList(db::Connection& cnMaster, int newId);

// The id of the company's account whose name matches the text, whatever its
// group; 0 when none or for an empty text. The first account by id wins.
qint64 findPartyId(db::Connection& cnMaster, int newId, const QString& name);
// The same for the company's products.
qint64 findProductId(db::Connection& cnMaster, int newId, const QString& name);

// The comparison form of a name: trimmed and case-folded (db::fold).
QString nameKey(const QString& name);

} // namespace reports
