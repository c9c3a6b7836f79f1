#pragma once
// Streamed tables: a table of a file whose rows are not stored but made as a
// query reads them, in one order, by a source of this process (a merge of
// sorted runs kept in the same file, say). A query ordered as the rows come
// takes them as they come; any other is sorted by SQLite. The file holds the
// table's columns, its source's name and a mark that the process making it
// drew at random: a table is read only by the process that made it (so a
// file made elsewhere that declares one is refused, never read), and only
// where that process has registered its source. SQLite of this level has no
// flag to keep a module out of a schema's views and triggers; the mark does
// that work, as nothing but this process's figure files can name one.

#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

// Where a streamed row hands one of its values.
class ValueOut {
public:
    virtual void null() = 0;
    virtual void whole(qint64 v) = 0;
    virtual void real(double v) = 0;
    virtual void text(const char* utf8, qsizetype size) = 0;
    virtual void bytes(const char* data, qsizetype size) = 0;

protected:
    ~ValueOut() = default;
};

// One pass over a streamed table's rows, in their order.
class RowStream {
public:
    virtual ~RowStream() = default;
    // Moves to the next row, to the first at the first call; false past the
    // last. Throws DbError.
    virtual bool next() = 0;
    // Hands the current row's value of `column` (as declared, from 0) to `out`.
    virtual void value(int column, ValueOut& out) = 0;
};

struct StreamSource {
    // Lists of columns whose values ascend, one list after the other, as the
    // rows come: a query ordered by the start of one of them, ascending,
    // takes the rows as they come.
    std::vector<QStringList> orders;
    // A new pass over the rows of `table` in `schema` of `cn`, a connection
    // borrowed from the one reading the table, for as long as the pass
    // lasts (it reads the file's own tables through it). Throws DbError.
    std::function<std::unique_ptr<RowStream>(Connection& cn, const QString& schema, const QString& table)>
        open;
};

// Registers a source under `name` for this process (again: replaces it).
void registerStreamSource(const QString& name, StreamSource source);

// Creates `table` in the main schema of `cn`, its rows made by the source
// `source` whenever a query reads them. `columns` are as CREATE TABLE lists
// them ("Name TYPE [COLLATE ...]"); the first word of each is its name.
// Throws DbError.
void createStreamedTable(Connection& cn, const QString& table, const QString& source,
                         const QStringList& columns);

// Makes streamed tables readable on a new handle (every Connection does it);
// false when SQLite refused.
bool addStreamModule(sqlite3* handle);

// The module's name, the only one whose tables the program makes.
inline constexpr char kStreamModule[] = "streamed";

// True when `createSql` (a schema's CREATE text) declares a streamed table
// that this run of the program made.
bool isOwnStreamedTable(const QByteArray& createSql);

} // namespace db
