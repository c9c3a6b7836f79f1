#pragma once
// Rows put in any order and taken back in the order of their keys, in a
// fixed amount of memory: the rows are sorted in batches of a fixed size,
// each batch is appended to a table as a sorted run, and the runs are then
// merged, each read from start to end. The keys are bytes that compare as
// SQLite orders the values they were made from (see appendSortKey), so that
// rows taken back in key order are in the order a query sorting those values
// gives.

#include "platform/db/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

// Appends `n` bytes (QByteArray::append goes through a general insert, dear for a few bytes).
inline void putRaw(QByteArray& out, const char* bytes, qsizetype n) {
    const qsizetype at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes, size_t(n));
}

// How a column of a table stores and compares a value: with TEXT affinity
// (BINARY or NOCASE) or with INTEGER affinity.
enum class KeyColumn { Text, NocaseText, Integer };

// Appends `v` to `key` as a column of that kind stores it, so that keys made
// of the same columns compare byte by byte (memcmp) as SQLite orders the
// stored values ascending: NULL first, then numbers by value, texts by their
// collation, bytes.
void appendSortKey(QByteArray& key, const QVariant& v, KeyColumn column);

// A sorted run: its rowids in SortRun, each a piece of its items one after the other.
struct RunSpan {
    qint64 first, last;
};

class SortedRuns {
public:
    // The runs go into the table SortRun of `cn`, made at the first run, in
    // the caller's transaction. A batch holds about `batchBytes` of keys and
    // rows.
    SortedRuns(db::Connection& cn, std::size_t batchBytes);
    SortedRuns(const SortedRuns&) = delete;
    SortedRuns& operator=(const SortedRuns&) = delete;

    void add(QByteArray key, QByteArray row);
    // Writes the batch under way as the last run and lists every run in the
    // table SortRunList, so that a RunMerge reads them later through any
    // connection to the file. Throws db::DbError.
    void close();
    // Hands every row to `take` in the order of the keys, rows of equal keys
    // in the order they were added, and forgets them. Throws db::DbError.
    void finish(const std::function<void(QByteArrayView row)>& take);

private:
    struct Item {
        QByteArray key, row;
    };

    void sortBatch();
    void writeRun();

    db::Connection& m_cn;
    std::size_t m_batchBytes, m_held = 0;
    std::vector<Item> m_batch;
    std::vector<RunSpan> m_runs;
    std::optional<db::Statement> m_insert;
    qint64 m_lastRowid = 0;
};

// The rows of sorted runs in the order of their keys, rows of equal keys in
// the order they were added, one at a time: each run read from start to end.
class RunMerge {
public:
    // The runs that SortedRuns::close() listed in `schema` of `cn`; throws db::DbError.
    RunMerge(db::Connection& cn, const QString& schema);
    RunMerge(db::Connection& cn, const QString& schema, const std::vector<RunSpan>& runs);
    RunMerge(const RunMerge&) = delete;
    RunMerge& operator=(const RunMerge&) = delete;

    // Moves to the next row, to the first at the first call; false past the
    // last. Throws db::DbError.
    bool next();
    // The row moved to, until the next call of next().
    QByteArrayView row() const { return m_cursors[m_taken].row; }

private:
    // A run's next item, in the piece of it read last.
    struct Cursor {
        db::Recordset pieces;
        QByteArray piece;
        const char* at = nullptr;
        QByteArrayView key, row;
        // Moves to the next item; false past the run's last.
        bool next();
    };
    bool later(size_t a, size_t b) const;

    std::vector<Cursor> m_cursors;
    std::vector<size_t> m_heap;
    size_t m_taken = size_t(-1);
};

} // namespace reports
