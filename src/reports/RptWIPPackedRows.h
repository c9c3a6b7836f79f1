#pragma once
// The packed form in which a register by name holds its rows until every
// bill is read: about 40 bytes a line, whole numbers in a variable length,
// stored values with their kind as SQLite gives them.

#include "core/Currency.h"
#include "platform/db/Db.h"
#include "platform/db/StreamedTable.h"

#include <QByteArray>
#include <QVariant>

namespace reports {

// One line's own values.
struct RowLine {
    qint64 spDetId = 0;
    QVariant qty, srNo;           // as stored
    QVariant prdId, unitId, rate; // as stored, for the copy of the line
    Currency amount, assessable, duty, cess, tax, lineAmount;
    bool first = false; // the first line of its bill, which carries the bill's "once" figures
};

// Appends a stored value with its kind (NULL, whole number, real, text or
// bytes, as SQLite gives them) to `out`.
void packValue(QByteArray& out, const QVariant& v);
// The same for a value of a known kind, as its QVariant packs.
void packValue(QByteArray& out, qint64 v);
void packValue(QByteArray& out, double v);
void packValue(QByteArray& out, const QString& v);
// Reads the value at `p` and moves `p` past it.
QVariant unpackValue(const char*& p);
// Binds the value at `p` to parameter `n` of `s`, as it went in, and moves `p` past it.
void bindPackedValue(db::Statement& s, int n, const char*& p);
// Hands the value at `p` to `out`, as it went in, and moves `p` past it.
void putPackedValue(db::ValueOut& out, const char*& p);
// Moves `p` past the value at it.
void skipPackedValue(const char*& p);

// Appends the row of `line`, of the bill held at `bill`, to `out`.
void packRow(QByteArray& out, quint32 bill, const RowLine& line);
// Reads the row at `p` into `line`, moves `p` past it and returns its bill.
quint32 unpackRow(const char*& p, RowLine& line);

} // namespace reports
