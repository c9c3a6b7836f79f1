#pragma once
// What the parts of the data layer share about open connections: a
// connection's state, the words for a file that cannot be used, the layouts
// of files this process made, the exit and the file holds. Only for the files
// of platform/db.

#include "platform/db/DbError.h"
#include "platform/db/Key.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace db {

struct FileLayout;
enum class ErrorKind;

// Idle statements kept per SQL text, and in all.
constexpr int kIdlePerSql = 4;
constexpr int kIdleTotal = 256;

// A refusal of SQLite's own, as the authorizer names one ("the SQL function
// x"): a function or module it lacks, a function that SQL stored in a file
// may not call. Empty for any other message.
QString refusedByLibrary(const QString& message);

// The object SQLite names when the schema's text of it does not parse
// ("malformed database schema (ZZ)"); empty for any other message, and when
// SQLite names none (a damaged page of the schema itself, damagedSchema).
QString malformedObject(const QString& message);
bool damagedSchema(const QString& message);

// A damaged page met by a read of `files`: said so, naming them, and nothing
// of saves (the connection is opened again, and a save that needs no damaged
// page goes through).
QString damagedText(const QString& files);
// A write or commit in the transaction that met a damaged page: nothing of it
// was saved.
QString damagedChangeText(const QString& files);

QString foreignObjectText(const QString& path, const QString& object);
QString unreadableObjectText(const QString& path, const QString& name);

// Times a call that may wait for another connection's lock.
using WaitClock = std::chrono::steady_clock;

qint64 waitedSince(WaitClock::time_point started);

// Layouts of files this process made, by absolute path.
QMutex& layoutMutex();
QHash<QString, FileLayout>& layouts();
FileLayout layoutOf(const QString& path);

// Set when the process ends and every connection has been closed: the
// cipher library frees what it holds at exit (its own exit handler), so no
// call reaches it after that.
extern std::atomic<bool> g_libraryGone;

struct ConnState;

// The connections open in this process, by their shared state.
QMutex& openStatesMutex();
QSet<ConnState*>& openStates();

// Before SQLite starts (Exit.cpp).
void configureSqliteOnce();

// Every file of every release of the program is in SQLCipher 3's format
// (1 KB pages, HMAC-SHA1, PBKDF2-HMAC-SHA1), page layout included, and new
// files keep it, so that an earlier release still reads them. A file's first
// key fixes the bytes its pages reserve (SQLite never lowers them), so the
// library's defaults are set to that format before every key, a connection's
// own file's and an attached file's alike (under keyingMutex).
constexpr const char* kFileFormat = "PRAGMA cipher_default_compatibility = 3;";

// The cipher library takes an attached file's page size from a default that
// is shared by the whole process, and a new connection's at its key: both
// happen under this lock, so that a default changed for one attach reaches no
// other file.
QMutex& keyingMutex();

// Holds the file for a connection; empty when it cannot be held (no such file,
// or a file system without such locks). A DbError when a password change of
// another program holds it.
QByteArray holdForConnection(const QString& path);
void releaseForConnection(const QByteArray& key);

// A DbError naming the file when `path` is no regular file that could be opened.
void requireFile(const QString& path);

// What a connection shares with its open recordsets: the statement cache,
// the damaged flag and the savepoint depth. A recordset that outlives its
// connection (or a close) finalizes its statement instead of returning it.
struct ConnState {
    sqlite3* db = nullptr;
    QString path;
    // How the files were opened, to open them again after a damaged page.
    Key key;
    int flags = 0;
    QHash<QString, QString> attached; // schema -> file
    QHash<QString, Key> attachedKeys; // schema -> key
    QByteArray hold;                  // the main file held (holdForConnection)
    QHash<QString, QByteArray> attachedHolds;
    bool damaged = false;
    bool inTransaction = false; // begun by Connection::begin(), not yet ended
    bool borrowed = false;      // the handle is another connection's
    bool made = false;          // the file was made by this connection (create())
    bool altering = false;      // an ALTER TABLE is being prepared
    int savepoints = 0;
    // What the authorizer refused in the statement under way ("the SQL function x").
    QString refused;
    // SQLite's message of the last failed call.
    QString lastMessage;
    // Steps of SQLite's engine the statement under way has taken, and how many it may.
    qint64 steps = 0, stepLimit = 0;
    bool overLimit = false;
    QHash<QString, QList<sqlite3_stmt*>> idle;
    int idleCount = 0;

    ~ConnState();
    // A statement starts: its own refusals and steps are counted.
    void startStatement();
    void clear();
    sqlite3_stmt* take(const QString& sql);
    // Resets the statement and keeps it, or finalizes it when the cache is full.
    void give(sqlite3_stmt* st);
    // The error of a failed call, as kindOf reads SQLite's number: a damaged
    // file marks the connection, and once marked every failure on it is the
    // damage (the cipher library reads nothing more through it; it is opened
    // again before its next statement outside a transaction). A call that
    // failed on another connection's lock says how long it waited since
    // `started`, when that is given.
    [[noreturn]] void raise(int rc, const QString& message, const QString& source,
                            std::optional<WaitClock::time_point> started = std::nullopt);
    // The connection's files: SQLite does not say which of them a failure concerns.
    QString files() const;

private:
    // A write the system refused as beyond its file size limit; or a full
    // disk said of a file at its page limit, while every disk the connection
    // may write to has room.
    bool atSizeLimit(ErrorKind kind) const;
};

} // namespace db
