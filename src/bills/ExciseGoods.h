#pragma once
// The excisable goods master (ExGood) the bill windows choose from.

#include <QString>

namespace db {
class Connection;
}

namespace bills {

// The excisable goods named `name` (compared folded and trimmed); 0 when none.
qint32 FindExciseGoods(db::Connection& cnMaster, const QString& name);
// Adds the name to the excisable goods under the next key and returns it.
// Throws db::DbError; nothing is written then.
qint32 AddExciseGoods(db::Connection& cnMaster, const QString& name);

} // namespace bills
