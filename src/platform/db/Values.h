#pragma once
// Typed readers of stored values. A Null (or empty text) reads as 0 or as a
// null date; a value that is not of the kind, or beyond its range, is a
// DbError naming the value and where it was read, never a silent 0
// (numbered kBadValue or kOutOfRange, ErrorKind.h).

#include "platform/db/Currency.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {

// `where` names the column ("SPDet.Rate") for the message.
Currency readMoney(const QVariant& value, const QString& where);
// "yyyy-MM-dd", optionally followed by a time; a QDate or QDateTime as is.
QDate readDate(const QVariant& value, const QString& where);
// A whole number (a whole REAL or a whole numeric text is accepted).
qint64 readId(const QVariant& value, const QString& where);

// The same for the current row of a recordset, by field name or index; the
// message names the table and column the field comes from.
Currency readMoney(const Recordset& rs, const QString& field);
Currency readMoney(const Recordset& rs, int index);
QDate readDate(const Recordset& rs, const QString& field);
QDate readDate(const Recordset& rs, int index);
qint64 readId(const Recordset& rs, const QString& field);
qint64 readId(const Recordset& rs, int index);

// The exact sum of the first column over every row of the query, each value
// read as readMoney reads it; no rows give 0. SQL's own sum adds the stored
// REALs as doubles, which drifts once the figures are large or many.
Currency sumMoney(Connection& cn, const QString& sql, const QVariantList& params = {});

} // namespace db
