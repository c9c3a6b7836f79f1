#pragma once
// Data layer over SQLCipher files: keyed connections, forward recordsets,
// bound parameters only, and a transaction guard.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class DbError : public std::runtime_error {
public:
    DbError(int number, QString description, QString source = {});
    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// A 256-bit raw file key. Deriving it from a password is slow on purpose, so
// it is done once per password per process and cached.
class Key {
public:
    Key() = default;
    static Key fromPassword(const QString& password);
    bool isNull() const { return m_hex.isEmpty(); }
    // "x'<64 hex>'" as SQLCipher takes it after PRAGMA key / ATTACH KEY.
    const QByteArray& literal() const { return m_hex; }

private:
    QByteArray m_hex;
};

class Recordset {
public:
    Recordset() = default;
    bool eof() const;
    void next();
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    QVariant value(int index) const;
    QVariant value(const QString& name) const; // throws DbError for an unknown field
    QVariant operator[](int index) const { return value(index); }
    QVariant operator[](const QString& name) const { return value(name); }
    QVariant operator[](const char* name) const { return value(QString::fromUtf8(name)); }

private:
    friend class Connection;
    struct State;
    std::shared_ptr<State> m;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Opens an existing keyed file; a missing file, a wrong key or a file that
    // is not a database throws DbError.
    void open(const QString& path, const Key& key);
    // Creates a new keyed file (the file must not exist yet).
    void create(const QString& path, const Key& key);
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

    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params);
    [[noreturn]] void fail(int rc, const QString& source) const;
    void openWith(const QString& path, const Key& key, int flags);

    sqlite3* m_db = nullptr;
    QString m_path;
};

// Rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& cn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& m_cn;
    bool m_done = false;
};

// How long a statement waits for another process's lock before failing.
constexpr int kBusyTimeoutMs = 15000;

} // namespace db
