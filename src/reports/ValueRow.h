#pragma once
// A row of values copied out of a recordset (db::RawRows::toValues), read as
// the recordset's own row is: value(i) for the field at i.

#include <QVariant>

#include <cstddef>
#include <vector>

namespace reports {

struct ValueRow {
    const std::vector<QVariant>& values;
    const QVariant& value(int i) const { return values[std::size_t(i)]; }
};

} // namespace reports
