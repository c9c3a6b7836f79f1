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
// The readers below take the packed bytes at `p`, which end at `end`, and
// move `p` past what they read. A value whose stored kind, size or length
// runs past `end` throws db::DbError: packed rows are read back from files.
// Reads the value at `p`.
QVariant unpackValue(const char*& p, const char* end);
// Binds the value at `p` to parameter `n` of `s`, as it went in.
void bindPackedValue(db::Statement& s, int n, const char*& p, const char* end);
// Hands the value at `p` to `out`, as it went in.
void putPackedValue(db::ValueOut& out, const char*& p, const char* end);
// Moves `p` past the value at it.
void skipPackedValue(const char*& p, const char* end);

// Appends the row of `line`, of the bill held at `bill`, to `out`.
void packRow(QByteArray& out, quint32 bill, const RowLine& line);
// Reads the row at `p` into `line`, moves `p` past it and returns its bill.
quint32 unpackRow(const char*& p, const char* end, RowLine& line);

} // namespace reports
