#pragma once
// Shared pieces of the import steps: source rows read whole, the name key,
// the translation of a parent id by name, the log and the progress.

#include "utilities/Import.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <utility>

namespace utilities::detail {

// Leading and trailing blanks removed, letter case folded: the merge key.
QString nameKey(const QVariant& name);
// A stored value written as text: Null becomes empty text.
QVariant asText(const QVariant& value);

// Rows of a source query held in memory, so that no read of a source file is
// open while the current files commit (the source may be the same file).
class SourceRows {
public:
    // `keep`: only these columns are held (any letter case); empty: every column.
    static SourceRows read(db::Connection& cn, const QString& sql, const QVariantList& params = {},
                           const QStringList& keep = {});
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The column's value in row `row`; a column the source lacks is a DbError.
    QVariant value(int row, const QString& column) const;

private:
    QHash<QString, int> m_columns; // by case-folded name: the first column of that name
    QHash<QString, int> m_exact;   // the same columns by their names as spelt
    QList<QVariantList> m_rows;
};

// The import log: lines ended by a carriage return and a line feed, in the
// system's 8-bit code page.
class ImportLog {
public:
    bool create(const QString& path); // replaces an earlier log
    void line(const QString& text = {});
    bool close(); // false when a write failed
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
    bool m_failed = false;
};

// A larger page cache on a connection while it lives: a step writes to
// several tables and their indexes at once, and with the default cache of a
// few megabytes their pages would be written out and read back again.
class BulkCache {
public:
    explicit BulkCache(db::Connection& cn) : m_cn(cn) {
        m_before = cn.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        cn.execute(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    ~BulkCache() {
        try {
            m_cn.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
        } catch (const db::DbError&) {
            // Only the larger cache stays.
        }
    }
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    db::Connection& m_cn;
    qint64 m_before = 0;
};

// A parent master: its table, key column, name column and whether its rows
// belong to a company (NewId).
struct ParentTable {
    QString table, key, name;
    bool perCompany = false;
};

// The current company's rows of one master by name, read once and held for a
// step: each name as fold(trim(name)) in SQL gives it, with the lowest key of
// that name. A look-up costs the same however many rows the master holds.
class NameIndex {
public:
    // `scopeColumn` empty: every row of the table; else the rows whose
    // `scopeColumn` is `scope`.
    void load(db::Connection& cn, const QString& table, const QString& key, const QString& name,
              const QString& scopeColumn, int scope);
    bool contains(const QString& folded) const { return m_ids.contains(folded); }
    // The key of the row of that folded name; 0 when none.
    qint64 id(const QString& folded) const { return m_ids.value(folded, 0); }
    // A row just written; a name already held keeps its lower key.
    void add(const QString& folded, qint64 id) {
        if (!m_ids.contains(folded)) m_ids.insert(folded, id);
    }

private:
    QHash<QString, qint64> m_ids;
};

// The INSERT statements of a step, each prepared once and run for every row
// of its table.
class RowInserts {
public:
    void run(db::Connection& cn, const QString& table, const QStringList& columns,
             const QVariantList& values);
    void clear() { m_inserts.clear(); }

private:
    struct Insert {
        QStringList columns;
        std::unique_ptr<db::Statement> statement;
    };
    std::map<std::pair<const db::Connection*, QString>, Insert> m_inserts;
};

// Where a merge's rows bar stands. Each move repaints the window, so the bar
// moves only as the rows done grow by at least 1% of the merge's rows, and
// at the last row.
class RowSteps {
public:
    void start(int count) {
        m_count = count;
        m_shown = 0;
        m_step = qMax(1, int((qint64(count) + 99) / 100));
    }
    // Whether the bar moves when `done` rows are done.
    bool movesAt(int done) const { return done >= m_count || done - m_shown >= m_step; }
    void shownAt(int done) { m_shown = done; }

private:
    int m_count = 0, m_shown = 0, m_step = 1;
};

struct Run {
    ImportSource& src;
    const ImportTarget& t;
    ImportProgress progress;
    ImportLog& log;
    QStringList& counts;
    QString step;                    // the step in progress, named in a failure
    int passRows = kChallanPassRows; // the source rows a pass of the challan copy reads
    // The name indexes of the step in progress, on the current masters file.
    std::map<QString, NameIndex> names = {};
    // The source's names already read in the step, by table and id.
    std::map<QString, QHash<QString, QString>> sourceNames = {};
    RowInserts inserts = {};

    // The index of a master's names within the current company (or of every
    // row, for a table that is not per company), read at its first use in the
    // step. Rows the step writes to that table must be added to it.
    NameIndex& namesOf(const QString& table, const QString& key, const QString& name,
                       const QString& scopeColumn);
    NameIndex& namesOf(const ParentTable& p);
    // Starts a step: the names are read again, as another user may have added some.
    void beginStep(const QString& name) {
        step = name;
        names.clear();
        sourceNames.clear();
        inserts.clear();
    }

    RowSteps rowSteps = {};

    void bar(ImportBar b, ImportBarOp op, int n = 0) const {
        if (progress) progress(b, op, n);
    }
    // A merge's source holds `count` rows: the rows bar runs up to them.
    void rowsBegin(int count) {
        if (count > 0) bar(ImportBar::Rows, ImportBarOp::Maximum, count);
        rowSteps.start(count);
    }
    // Whether the rows bar moves when `done` rows are done; the stages bar
    // follows only the products at which it does.
    bool rowMoves(int done) const { return progress && rowSteps.movesAt(done); }
    void rowsDone(int done) {
        if (!rowMoves(done)) return;
        bar(ImportBar::Rows, ImportBarOp::Value, done);
        rowSteps.shownAt(done);
    }
    // Adds a row to a table of the current files.
    void insert(db::Connection& cn, const QString& table, const QStringList& columns,
                const QVariantList& values) {
        inserts.run(cn, table, columns, values);
    }
    // Writes a count line to the log and keeps it for the summary.
    void count(const QString& label, qint64 n) const;
};

// The name of a source row's parent, read in the source by id (empty text
// when the source holds no such row); each id is read once in a step.
QString sourceName(Run& run, const ParentTable& p, const QVariant& sourceId);
// The id of the current company's row of that name (trimmed, any case); 0 when none.
qint64 currentId(Run& run, const ParentTable& p, const QString& name);
// Both steps: a source parent id translated by name into the current company;
// 0 when the source holds no such row, its name is blank, or the current
// company holds no row of that name.
qint64 translate(Run& run, const ParentTable& p, const QVariant& sourceId);

// The steps. Each is one transaction on its current file; a DbError leaves
// the step rolled back.
void MergeMasters(Run& run);
void MergeProducts(Run& run);

// The challan copy, planned before anything is written: the source year's row
// read and, when the periods match, its file checked and opened.
struct ChallanPlan {
    enum Kind { NoYear, Mismatch, Copy } kind = NoYear;
    db::Connection year;
};
ChallanPlan PlanChallans(Run& run);
void CopyChallans(Run& run, ChallanPlan& plan);

} // namespace utilities::detail
