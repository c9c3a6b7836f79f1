#pragma once
// Data layer over SQLCipher files: keyed connections with a cache of
// prepared statements, forward recordsets, bound parameters only, and a
// nesting transaction guard.

#include "platform/db/DbError.h"
#include "platform/db/Key.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Case folding for name comparisons, the same in code and in SQL: the text
// in Unicode composed form with its letter case folded ("Café Müller" and
// "CAFÉ MÜLLER" fold alike). Every connection has it as the SQL function
// fold(text); fold(NULL) is NULL.
QString fold(const QString& text);

struct ConnState;

// How a file this process makes for its own use is laid out and read.
// SQLCipher keeps no page size in a keyed file, so create() registers a
// layout for the file's path and open() and attach() in this process use it.
// A reader's cache is what each connection that opens or attaches the file
// (not the one that made it) may keep of it: a file read at random is then
// decrypted page by page once.
struct FileLayout {
    int pageSize = 0;      // 0: the cipher library's default
    int readerCacheKb = 0; // 0: SQLite's default
};

// Forgets the layout registered for a file this process made (it is gone).
void forgetLayout(const QString& path);

// Sets up the cipher library's algorithms, which the first keyed open does
// otherwise; lets a thread do that while another derives the key. Safe on any
// thread and at any time.
void prepareCipher();

// Rows copied out of a recordset as SQLite holds them (whole numbers, reals,
// UTF-8 texts, blobs), to be made into values later, on another thread: one
// thread can then read the next rows while another converts these.
class RawRows {
public:
    void clear();
    size_t rows() const { return m_fields > 0 ? m_cells.size() / size_t(m_fields) : 0; }
    // Every field of row r into `row` as Recordset::value gives it; a text
    // equal to the one in row r - 1 shares `previous`'s value (that row's values).
    void toValues(size_t r, std::vector<QVariant>& row, const std::vector<QVariant>* previous) const;

private:
    friend class Recordset;
    struct Cell {
        qint64 number = 0; // a whole number, or a real's bits
        quint32 offset = 0, size = 0;
        int type = 0; // SQLite's type of the field
    };
    int m_fields = 0;
    std::vector<Cell> m_cells;
    QByteArray m_bytes;
};

class Recordset {
public:
    Recordset() = default;
    bool eof() const;
    void next();
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    int fieldAt(const QString& name) const;    // fieldIndex; throws DbError for an unknown field
    QVariant value(int index) const;
    QVariant value(const QString& name) const; // throws DbError for an unknown field
    // Every field of the current row into `row` (resized to fieldCount()), as
    // value(index) gives each; a text equal to the one at the same place in
    // `previous` shares it. Nothing is read on eof().
    void readRow(std::vector<QVariant>& row, const std::vector<QVariant>* previous = nullptr) const;
    // Appends the current row to `out` (cleared first when it held rows of another width).
    void appendTo(RawRows& out) const;
    QVariant operator[](int index) const { return value(index); }
    QVariant operator[](const QString& name) const { return value(name); }
    QVariant operator[](const char* name) const { return value(QString::fromUtf8(name)); }
    // "Table.Column" the field comes from, or its name for a computed field;
    // used to name a bad stored value.
    QString fieldOrigin(int index) const;
    const QString& sql() const;

private:
    friend class Connection;
    struct State;
    std::shared_ptr<State> m;
};

class Connection {
public:
    // Serialized: any thread may call it at any time (each call takes the
    // connection's lock). OneThreadAtATime: the caller hands it from thread to
    // thread with its own locking and never uses it on two at once, so SQLite
    // takes no lock per call (a report reading many columns of many rows).
    enum class Threads { Serialized, OneThreadAtATime };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Opens an existing keyed file; a missing file, a wrong key or a file that
    // is not a database throws DbError. So does a file whose schema holds
    // what the program never makes (a view, a trigger, a virtual table other
    // than a streamed table of this run), naming it: such a file was made or
    // changed elsewhere, and nothing of it is read. The same holds for
    // attach(). On every connection a statement may call only the SQL
    // functions the program's own statements use, and make no virtual table
    // but a streamed one.
    void open(const QString& path, const Key& key, Threads threads = Threads::Serialized);
    // The same for reading only: any write through it fails.
    void openReadOnly(const QString& path, const Key& key);
    // Creates a new keyed file (the file must not exist yet), laid out as
    // `layout` says; a layout other than the default is registered for the path.
    void create(const QString& path, const Key& key, const FileLayout& layout = {},
                Threads threads = Threads::Serialized);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Attaches another keyed file under a schema name.
    void attach(const QString& path, const QString& schema, const Key& key);
    void detach(const QString& schema);

    // Runs one statement; returns the number of changed rows.
    int execute(const QString& sql, const QVariantList& params = {});
    // Runs a script of several statements without parameters (schema files).
    void executeScript(const QString& sql);
    Recordset query(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    bool exists(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;

    void begin(); // BEGIN IMMEDIATE: takes the write lock now
    void commit();
    void rollback();
    bool inTransaction() const;

    // True when the main schema has a table of that name (any letter case).
    bool hasTable(const QString& name);
    // From now on a statement that takes more than `steps` steps of SQLite's
    // engine (counted from when it starts; 0: no limit) is stopped with a
    // DbError naming the file: the reads of a file made elsewhere end even
    // where the file is built to keep its reader going for ever.
    void limitSteps(qint64 steps);
    qint64 stepLimit() const;
    // True after a damaged-file error on this connection until its next
    // statement outside a transaction, which opens its files again (the
    // cipher library reads nothing more through a connection that met a
    // damaged page): reads of sound pages and saves then go through. In the
    // transaction that met it, writes and the commit are refused.
    bool isDamaged() const;
    // Prepared statements kept for reuse (idle ones only).
    int cachedStatements() const;

    sqlite3* handle() const { return m_db; }

    // A connection over the handle of another while SQLite calls back from
    // one of its statements (a streamed table's rows): it runs statements of
    // its own on that handle and never closes it, and goes before that
    // statement ends.
    static Connection borrow(sqlite3* handle);

private:
    friend class Transaction;
    friend class Statement;
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params);
    void release(sqlite3_stmt* st);
    void clearCache();
    [[noreturn]] void fail(int rc, const QString& source) const;
    // All: the schema's objects and pages are checked. KeyOnly: the file is
    // read once for its key, and the handle is left in that read (it reads on
    // for a check whose handle met a damaged page).
    enum class Checks { All, KeyOnly };
    void openWith(const QString& path, const Key& key, int flags, bool made = false,
                  Checks checks = Checks::All);
    // The ATTACH of `path` under `schema` with its key and layout, unchecked.
    void attachKeyed(const QString& path, const QString& schema, const Key& key);
    // What `path`, open here as `schema`, holds that its CREATE texts do not
    // show (misplacedRoot, indexProbe), read inside the caller's read of the
    // file; empty when nothing.
    QString misplacedIn(const QString& schema, const QString& path, const Key& key);
    // After a damaged page met by the check of `schema`: the handle reads on,
    // or the file is opened (or attached) again for the rest of the check.
    void readOnPastDamage(const QString& schema, const QString& path, const Key& key);
    // Opens the files again after a damaged page, when no transaction is open.
    void renewIfDamaged();
    void reopen();

    sqlite3* m_db = nullptr;
    QString m_path;
    std::shared_ptr<ConnState> m_state;
};

// A statement prepared once and run many times with fresh values, for a
// data step that writes many rows: bind every parameter (numbered from 1),
// then run(); the values stay bound for the next run. Errors are DbError.
class Statement {
public:
    Statement(Connection& cn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int n, qint64 value);
    void bind(int n, double value);
    void bind(int n, const QString& text);
    // A text already in UTF-8, for a value bound to many rows.
    void bindText(int n, const QByteArray& utf8);
    // As Connection::execute binds a value; a null QVariant binds NULL.
    void bind(int n, const QVariant& value);
    void bindNull(int n);
    void run();

private:
    Connection& m_cn;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
};

// Rolls back on destruction unless committed. On a connection that is
// already in a transaction it is a savepoint inside it: its rollback undoes
// only its own work, its commit leaves the outcome to the outer transaction.
class Transaction {
public:
    explicit Transaction(Connection& cn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    bool isNested() const { return !m_savepoint.isEmpty(); }

private:
    Connection& m_cn;
    QString m_savepoint;
    bool m_done = false;
};

// The highest key of the table plus one (1 for an empty table). Call it
// inside the transaction that writes the row, so that the write lock taken
// by BEGIN IMMEDIATE keeps the key free. A stored key that is not a whole
// number is a DbError.
qint64 nextKey(Connection& cn, const QString& table, const QString& column);
// The same for a table whose keys the program holds in 32 bits: a key beyond
// them is a DbError ("No key is left in table.column.").
qint32 nextKey32(Connection& cn, const QString& table, const QString& column);

// How long a statement waits for another process's lock before failing.
constexpr int kBusyTimeoutMs = 15000;
// The wait that connections opened from now on take: kBusyTimeoutMs, or
// what the test switches say (TestSwitches.h).
int busyTimeoutMs();

} // namespace db
