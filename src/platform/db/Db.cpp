#include "platform/db/Db.h"

#include "platform/db/BusyError.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/FileHold.h"
#include "platform/db/FileKey.h"
#include "platform/db/NotAFile.h"
#include "platform/db/SchemaText.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/Values.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QStorageInfo>

#include <openssl/evp.h>
#include <sodium.h>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Idle statements kept per SQL text, and in all.
constexpr int kIdlePerSql = 4;
constexpr int kIdleTotal = 256;

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A refusal of SQLite's own, as the authorizer names one ("the SQL function
// x"): a function or module it lacks, a function that SQL stored in a file
// may not call. Empty for any other message.
QString refusedByLibrary(const QString& message) {
    static const struct {
        QLatin1String lead, tail, what;
    } forms[] = {
        {QLatin1String("no such function: "), QLatin1String(""), QLatin1String("the SQL function ")},
        {QLatin1String("unknown function: "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("unsafe use of "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("no such module: "), QLatin1String(""), QLatin1String("the table module ")}};
    for (const auto& f : forms)
        if (message.startsWith(f.lead) && message.endsWith(f.tail) &&
            message.size() > f.lead.size() + f.tail.size())
            return f.what + message.mid(f.lead.size(), message.size() - f.lead.size() - f.tail.size());
    return {};
}

// The object SQLite names when the schema's text of it does not parse
// ("malformed database schema (ZZ)"); empty for any other message.
QString malformedObject(const QString& message) {
    static const QLatin1String lead("malformed database schema (");
    if (!message.startsWith(lead)) return {};
    const qsizetype end = message.indexOf(QLatin1Char(')'), lead.size());
    return end < 0 ? QString() : message.mid(lead.size(), end - lead.size());
}

QString foreignObjectText(const QString& path, const QString& object) {
    return QStringLiteral("The file %1 holds %2: the file was made or changed by another program, "
                          "and nothing of it is read.")
        .arg(path, object);
}

QString unreadableObjectText(const QString& path, const QString& name) {
    return foreignObjectText(
        path, QStringLiteral("an object %1 made otherwise than this program makes it").arg(name));
}

// Times a call that may wait for another connection's lock.
using WaitClock = std::chrono::steady_clock;

qint64 waitedSince(WaitClock::time_point started) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::now() - started).count();
}

// Layouts of files this process made, by absolute path.
QMutex& layoutMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QHash<QString, FileLayout>& layouts() {
    static auto* registered = new QHash<QString, FileLayout>;
    return *registered;
}

FileLayout layoutOf(const QString& path) {
    QMutexLocker lock(&layoutMutex());
    return layouts().value(QFileInfo(path).absoluteFilePath());
}

// Set when the process ends and every connection has been closed: the
// cipher library frees what it holds at exit (its own exit handler), so no
// call reaches it after that.
std::atomic<bool> g_libraryGone{false};

// The connections open in this process, by their shared state.
QMutex& openStatesMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QSet<ConnState*>& openStates() {
    static auto* states = new QSet<ConnState*>;
    return *states;
}

// The cipher library takes an attached file's page size from a default that
// is shared by the whole process, and a new connection's at its key: both
// happen under this lock, so that a default changed for one attach reaches no
// other file.
QMutex& keyingMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

// The files this process holds, by device and inode: one descriptor with a
// flock(2) lock per file, shared for connections, sole for a FileHold.
struct Held {
    int fd = -1;
    int connections = 0;
    bool alone = false;
};

// Never destroyed: connections of other files' statics close at exit too.
QMutex& heldMutex() {
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QHash<QByteArray, Held>& heldFiles() {
    static auto* files = new QHash<QByteArray, Held>;
    return *files;
}

QByteArray inodeKey(const QByteArray& nativePath) {
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0) return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

// Holds the file for a connection; empty when it cannot be held (no such file,
// or a file system without such locks). A DbError when a password change of
// another program holds it.
QByteArray holdForConnection(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray key = inodeKey(native);
    if (key.isEmpty()) return {};
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(key);
    if (it != heldFiles().end()) {
        ++it->connections;
        return key;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw DbError(kHeldForNewPassword,
                          QStringLiteral("The database file %1 is being given a new password; open it again "
                                         "when that has ended.")
                              .arg(path),
                          path);
        return {};
    }
    heldFiles().insert(key, Held{fd, 1, false});
    return key;
}

void releaseForConnection(const QByteArray& key) {
    if (key.isEmpty()) return;
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(key);
    if (it == heldFiles().end()) return;
    if (--it->connections > 0 || it->alone) return;
    ::close(it->fd);
    heldFiles().erase(it);
}

} // namespace

FileHold::FileHold(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray key = inodeKey(native);
    if (key.isEmpty())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The file %1 cannot be read.").arg(path), path);
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(key);
    if (it != heldFiles().end())
        throw DbError(kOpenElsewhere,
                      QStringLiteral("The database file %1 is open in this program.").arg(path), path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw DbError(SQLITE_CANTOPEN, QStringLiteral("The file %1 cannot be read.").arg(path), path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        throw DbError(kOpenElsewhere,
                      QStringLiteral("The database file %1 is open in another program.").arg(path), path);
    }
    heldFiles().insert(key, Held{fd, 0, true});
    m_key = key;
}

FileHold::~FileHold() {
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(m_key);
    if (it == heldFiles().end()) return;
    it->alone = false;
    if (it->connections > 0) {
        ::flock(it->fd, LOCK_SH); // its own connections still have it open
        return;
    }
    ::close(it->fd);
    heldFiles().erase(it);
}

// What a connection shares with its open recordsets: the statement cache,
// the damaged flag and the savepoint depth. A recordset that outlives its
// connection (or a close) finalizes its statement instead of returning it.
struct ConnState {
    sqlite3* db = nullptr;
    QString path;
    QHash<QString, QString> attached; // schema -> file
    QByteArray hold;                  // the main file held (holdForConnection)
    QHash<QString, QByteArray> attachedHolds;
    bool damaged = false;
    bool borrowed = false; // the handle is another connection's
    bool made = false;     // the file was made by this connection (create())
    bool altering = false; // an ALTER TABLE is being prepared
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

    ~ConnState() {
        {
            QMutexLocker lock(&openStatesMutex());
            openStates().remove(this);
        }
        clear();
        releaseForConnection(hold);
        for (const QByteArray& h : std::as_const(attachedHolds))
            releaseForConnection(h);
    }
    // A statement starts: its own refusals and steps are counted.
    void startStatement() {
        refused.clear();
        steps = 0;
        overLimit = false;
    }
    void clear() {
        if (g_libraryGone) return;
        for (auto& list : idle)
            for (sqlite3_stmt* st : list)
                sqlite3_finalize(st);
        idle.clear();
        idleCount = 0;
    }
    sqlite3_stmt* take(const QString& sql) {
        auto it = idle.find(sql);
        if (it == idle.end() || it->isEmpty()) return nullptr;
        sqlite3_stmt* st = it->takeLast();
        if (it->isEmpty()) idle.erase(it);
        --idleCount;
        return st;
    }
    // Resets the statement and keeps it, or finalizes it when the cache is full.
    void give(sqlite3_stmt* st) {
        if (g_libraryGone) return;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        QList<sqlite3_stmt*>& list = idle[sql];
        if (list.size() >= kIdlePerSql || idleCount >= kIdleTotal) {
            if (list.isEmpty()) idle.remove(sql);
            sqlite3_finalize(st);
            return;
        }
        list.append(st);
        ++idleCount;
    }
    // The error of a failed call; a damaged file marks the connection. A
    // call that failed on another connection's lock says how long it waited
    // since `started`, when that is given.
    [[noreturn]] void raise(int rc, const QString& message, const QString& source,
                            std::optional<WaitClock::time_point> started = std::nullopt) {
        lastMessage = message;
        // The schema read again after another program changed it (SQLite
        // names the table or index whose text it cannot take).
        if (const QString unreadable = malformedObject(message); !unreadable.isEmpty())
            throw DbError(SQLITE_NOTADB, unreadableObjectText(files(), unreadable), path);
        // After a damaged page the cipher library answers every call on the
        // connection with SQLITE_NOMEM, so that nothing more is read of it.
        if (isDamage(rc) || (damaged && (rc & 0xff) == SQLITE_NOMEM)) {
            damaged = true;
            throw DbError(kDamagedFile,
                          QStringLiteral("The database file %1 is damaged. No changes can be saved to it; "
                                         "restore it from a backup.")
                              .arg(files()),
                          path);
        }
        if (atSizeLimit(rc)) throw DbError(kSizeLimit, message, source);
        const int primary = rc & 0xff;
        // A function or module this SQLite is built without, or one that SQL
        // stored in a file may not call, is refused as one the program never uses.
        if (refused.isEmpty() && primary == SQLITE_ERROR) refused = refusedByLibrary(message);
        if (!refused.isEmpty()) {
            const QString what = std::exchange(refused, {});
            throw DbError(kRefusedUse,
                          QStringLiteral("A statement on %1 asks for %2, which this program never uses; it "
                                         "was refused.")
                              .arg(files(), what),
                          source);
        }
        if (primary == SQLITE_INTERRUPT && overLimit) {
            overLimit = false;
            throw DbError(
                kStepLimit,
                QStringLiteral("Reading %1 was stopped: one statement went on past %2 million steps. "
                               "The file holds far more than this program's files, or was made "
                               "elsewhere to keep its reader going for ever.")
                    .arg(files())
                    .arg(stepLimit / 1000000.0),
                source);
        }
        if (started && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED))
            throw BusyError(rc, message, source, waitedSince(*started));
        throw DbError(rc, message, source);
    }
    // The connection's files: SQLite does not say which of them a failure concerns.
    QString files() const {
        QStringList all{path};
        all += attached.values();
        return all.join(QStringLiteral(" or "));
    }
    // A write the system refused with EFBIG; or "database or disk is full",
    // which SQLite says both for a disk without room and for a file at its
    // page limit, while every disk the connection may write to has room.
    bool atSizeLimit(int rc) const {
        if ((rc & 0xff) == SQLITE_IOERR) return db && sqlite3_system_errno(db) == EFBIG;
        if ((rc & 0xff) != SQLITE_FULL) return false;
        QStringList places{path, QDir::tempPath(), QStringLiteral("/var/tmp")};
        places += attached.values();
        constexpr qint64 kRoom = qint64(64) << 20;
        for (const QString& p : std::as_const(places)) {
            const QStorageInfo disk(p);
            if (disk.isValid() && disk.isReady() && disk.bytesAvailable() < kRoom) return false;
        }
        return true;
    }
};

QString fold(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

static void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray out = fold(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

namespace {

// The SQL functions the program's statements call (and SQLite's own
// statements for ALTER TABLE). A statement, a view or a trigger that calls
// any other is refused: a file made elsewhere may name functions of SQLite
// that this program never needs, some of them with known faults at this level.
// Those that allowSqlFunctions() adds, set before any connection opens.
std::vector<QByteArray>& allowedToo() {
    static auto* names = new std::vector<QByteArray>;
    return *names;
}

// Names of schema objects a test plants in a file (a trigger that makes a
// write fail), taken as the program's own: allowSchemaObjects().
QMutex& plantedObjectsMutex() {
    static QMutex mutex;
    return mutex;
}
QSet<QString>& plantedObjects() {
    static auto* names = new QSet<QString>;
    return *names;
}
bool isPlantedObject(const QString& name) {
    QMutexLocker lock(&plantedObjectsMutex());
    return !plantedObjects().isEmpty() && plantedObjects().contains(name.toLower());
}

bool isUsedFunction(const char* name) {
    static const char* const used[] = {"coalesce", "count",  "fold", "ifnull", "lower", "max",  "min",
                                       "replace",  "substr", "sum",  "total",  "trim",  "upper"};
    for (const char* u : used)
        if (sqlite3_stricmp(u, name) == 0) return true;
    for (const QByteArray& u : allowedToo())
        if (sqlite3_stricmp(u.constData(), name) == 0) return true;
    return false;
}

// What SQLite's own statement for an ALTER TABLE ... ADD COLUMN calls: it
// writes the table's new CREATE text with printf, length and substr.
bool isAlterFunction(const char* name) {
    for (const char* u : {"length", "printf", "substr"})
        if (sqlite3_stricmp(u, name) == 0) return true;
    return false;
}

int authorize(void* data, int action, const char*, const char* arg2, const char*, const char*) {
    auto* state = static_cast<ConnState*>(data);
    QString refused;
    if (action == SQLITE_FUNCTION && arg2 && !isUsedFunction(arg2) &&
        !(state && state->altering && isAlterFunction(arg2)))
        refused = QStringLiteral("the SQL function %1").arg(QString::fromUtf8(arg2));
    else if ((action == SQLITE_CREATE_VTABLE || action == SQLITE_DROP_VTABLE) && arg2 &&
             sqlite3_stricmp(arg2, kStreamModule) != 0)
        refused = QStringLiteral("the table module %1").arg(QString::fromUtf8(arg2));
    if (refused.isEmpty()) return SQLITE_OK;
    if (state) state->refused = refused;
    return SQLITE_DENY;
}

// The progress handler is called every so many steps.
constexpr int kStepsPerCall = 1000;

int countSteps(void* data) {
    auto* state = static_cast<ConnState*>(data);
    state->steps += kStepsPerCall;
    if (state->stepLimit <= 0 || state->steps <= state->stepLimit) return 0;
    state->overLimit = true;
    return 1;
}

// True for what the program makes in a schema: a table or an index as the
// program makes it, a streamed table of this run. SQLite makes the schema
// from the CREATE text, whatever the row's type says, so the text decides:
// a CHECK, a DEFAULT, an index's expression or condition runs as the file
// says, so only the program's own texts are taken (SchemaText.h).
bool isOwnObject(const char* sql, qint64 rootPage) {
    if (!sql) return true; // an index SQLite makes for a key
    if (std::strncmp(sql, "CREATE VIRTUAL TABLE ", 21) == 0) return isOwnStreamedTable(QByteArray(sql));
    return rootPage > 0 && isOwnSchemaText(QString::fromUtf8(sql));
}

// What the CREATE text makes, with the object's name and why it is not the
// program's: "a view PrdMst, which this program never makes", "a table SPDet
// made otherwise than this program makes it".
QString objectNamed(const QString& name, const QString& sql) {
    QStringList words = sql.simplified().toUpper().split(QLatin1Char(' '));
    words.removeAll(QStringLiteral("TEMP"));
    words.removeAll(QStringLiteral("TEMPORARY"));
    words.removeAll(QStringLiteral("UNIQUE"));
    const QString kind = words.value(1);
    const QString never = QStringLiteral(", which this program never makes");
    if (kind == QLatin1String("VIEW")) return QStringLiteral("a view ") + name + never;
    if (kind == QLatin1String("TRIGGER")) return QStringLiteral("a trigger ") + name + never;
    if (kind == QLatin1String("VIRTUAL")) return QStringLiteral("a virtual table ") + name + never;
    const QString what = kind == QLatin1String("TABLE")   ? QStringLiteral("a table")
                         : kind == QLatin1String("INDEX") ? QStringLiteral("an index")
                                                          : QStringLiteral("an object");
    return what + QLatin1Char(' ') + name + QStringLiteral(" made otherwise than this program makes it");
}

// Whether `sql` begins with `word` (after blanks).
bool beginsWith(const QString& sql, QLatin1String word) {
    qsizetype i = 0;
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    return QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// A CREATE statement run on a file this connection made is the program's
// own; an ALTER TABLE is prepared (or prepared again while it runs, when the
// schema changed meanwhile) with SQLite's own functions for it.
class Preparing {
public:
    Preparing(ConnState* state, const QString& sql, bool noteCreated = true) : m_state(state) {
        if (!m_state) return;
        if (noteCreated && m_state->made && sql.contains(QLatin1String("CREATE"), Qt::CaseInsensitive))
            noteOwnSchemaText(sql);
        m_state->altering = beginsWith(sql, QLatin1String("ALTER"));
    }
    ~Preparing() {
        if (m_state) m_state->altering = false;
    }
    Preparing(const Preparing&) = delete;
    Preparing& operator=(const Preparing&) = delete;

private:
    ConnState* m_state;
};

} // namespace

DbError::DbError(int number, QString description, QString source)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(std::move(description)),
      m_source(std::move(source)) {}

Key Key::fromPassword(const QString& password) {
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(password);
    if (it == cache.constEnd()) {
        QByteArray raw = deriveFileKey(password.toUtf8());
        if (raw.isEmpty()) throw DbError(-1, QStringLiteral("The database key could not be derived."));
        QByteArray hex = "x'" + raw.toHex() + "'";
        sodium_memzero(raw.data(), size_t(raw.size()));
        it = cache.insert(password, hex);
    }
    Key k;
    k.m_hex = *it;
    return k;
}

void prepareCipher() {
    // The primitives every keyed file uses: AES-256-CBC pages, HMAC-SHA512
    // page checks and a PBKDF2-HMAC-SHA512 key step.
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    if (EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new()) {
        const unsigned char zero[32] = {};
        if (aes) EVP_EncryptInit_ex(ctx, aes, nullptr, zero, zero);
        EVP_CIPHER_CTX_free(ctx);
    }
    EVP_CIPHER_free(aes);
    unsigned char out[64];
    PKCS5_PBKDF2_HMAC("", 0, reinterpret_cast<const unsigned char*>("salt"), 4, 1, EVP_sha512(), sizeof out,
                      out);
}

struct Recordset::State {
    sqlite3_stmt* stmt = nullptr;
    std::weak_ptr<ConnState> owner;
    bool eof = true;
    QStringList names;
    QHash<QString, int> byName; // case-folded name -> first field of that name; made on first use
    QString sql;
    ~State() {
        if (!stmt || g_libraryGone) return;
        if (auto cs = owner.lock())
            cs->give(stmt);
        else
            sqlite3_finalize(stmt);
    }
    // The first step takes the file's read lock and may wait for it: it
    // passes when it started.
    void step(std::optional<WaitClock::time_point> started = std::nullopt) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            eof = false;
        } else if (rc == SQLITE_DONE) {
            eof = true;
        } else {
            eof = true;
            const QString msg = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
            if (auto cs = owner.lock()) cs->raise(rc, msg, sql, started);
            throw DbError(rc, msg, sql);
        }
    }
};

bool Recordset::eof() const {
    return !m || m->eof;
}

void Recordset::next() {
    if (!eof()) m->step();
}

int Recordset::fieldCount() const {
    return m ? int(m->names.size()) : 0;
}

QString Recordset::fieldName(int index) const {
    return m ? m->names.value(index) : QString();
}

QString Recordset::fieldOrigin(int index) const {
    if (!m || index < 0 || index >= m->names.size()) return {};
    const char* table = sqlite3_column_table_name(m->stmt, index);
    const char* column = sqlite3_column_origin_name(m->stmt, index);
    if (table && column) return QString::fromUtf8(table) + QLatin1Char('.') + QString::fromUtf8(column);
    return m->names[index];
}

const QString& Recordset::sql() const {
    static const QString none;
    return m ? m->sql : none;
}

int Recordset::fieldIndex(const QString& name) const {
    if (!m) return -1;
    if (m->byName.isEmpty())
        for (int i = 0; i < m->names.size(); ++i)
            if (const QString k = m->names[i].toCaseFolded(); !m->byName.contains(k)) m->byName.insert(k, i);
    if (const auto it = m->byName.constFind(name.toCaseFolded()); it != m->byName.cend()) return *it;
    // "Table.Column" asked for a plain column name
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) return fieldIndex(name.mid(dot + 1));
    return -1;
}

QVariant Recordset::value(int index) const {
    if (eof())
        throw DbError(3021,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                      m ? m->sql : QString());
    if (index < 0 || index >= m->names.size())
        throw DbError(3265, QStringLiteral("Item cannot be found in the collection (field %1).").arg(index),
                      m->sql);
    sqlite3_stmt* s = m->stmt;
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, index));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, index)),
                                          sqlite3_column_bytes(s, index)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, index)),
                                   sqlite3_column_bytes(s, index)));
    default:
        return QVariant();
    }
}

void Recordset::readRow(std::vector<QVariant>& row, const std::vector<QVariant>* previous) const {
    const int n = fieldCount();
    row.resize(size_t(n));
    if (eof()) return;
    if (previous && previous->size() != size_t(n)) previous = nullptr;
    sqlite3_stmt* s = m->stmt;
    // setValue() assigns in place when the slot already holds that type (rows are reused).
    for (int i = 0; i < n; ++i) {
        QVariant& out = row[size_t(i)];
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            out.setValue(qlonglong(sqlite3_column_int64(s, i)));
            break;
        case SQLITE_FLOAT:
            out.setValue(sqlite3_column_double(s, i));
            break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            const QUtf8StringView utf8(text, sqlite3_column_bytes(s, i));
            if (previous) {
                const QVariant& like = (*previous)[size_t(i)];
                if (like.typeId() == QMetaType::QString) {
                    const QString& same = *static_cast<const QString*>(like.constData());
                    if (QAnyStringView::equal(utf8, same)) {
                        out.setValue(same);
                        break;
                    }
                }
            }
            out.setValue(utf8.toString());
            break;
        }
        case SQLITE_BLOB:
            out.setValue(
                QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
            break;
        default:
            out = QVariant();
        }
    }
}

void Recordset::appendTo(RawRows& out) const {
    if (eof()) return;
    const int n = fieldCount();
    if (out.m_fields != n) {
        out.clear();
        out.m_fields = n;
    }
    sqlite3_stmt* s = m->stmt;
    for (int i = 0; i < n; ++i) {
        RawRows::Cell c;
        c.type = sqlite3_column_type(s, i);
        switch (c.type) {
        case SQLITE_INTEGER:
            c.number = sqlite3_column_int64(s, i);
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(s, i);
            std::memcpy(&c.number, &d, sizeof d);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* data = c.type == SQLITE_TEXT
                                   ? reinterpret_cast<const char*>(sqlite3_column_text(s, i))
                                   : static_cast<const char*>(sqlite3_column_blob(s, i));
            c.size = quint32(sqlite3_column_bytes(s, i));
            c.offset = quint32(out.m_bytes.size());
            out.m_bytes.append(data, qsizetype(c.size));
            break;
        }
        default:
            break;
        }
        out.m_cells.push_back(c);
    }
}

void RawRows::clear() {
    m_cells.clear();
    m_bytes.resize(0); // keeps the capacity for the next rows
}

void RawRows::toValues(size_t r, std::vector<QVariant>& row, const std::vector<QVariant>* previous) const {
    const size_t n = size_t(m_fields);
    row.resize(n);
    if (r >= rows()) return;
    const Cell* cells = m_cells.data() + r * n;
    const Cell* before = r > 0 && previous && previous->size() == n ? cells - n : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = cells[i];
        QVariant& out = row[i];
        switch (c.type) {
        case SQLITE_INTEGER:
            out.setValue(qlonglong(c.number));
            break;
        case SQLITE_FLOAT: {
            double d;
            std::memcpy(&d, &c.number, sizeof d);
            out.setValue(d);
            break;
        }
        case SQLITE_TEXT: {
            const char* text = m_bytes.constData() + c.offset;
            if (before && before[i].type == SQLITE_TEXT && before[i].size == c.size &&
                std::memcmp(m_bytes.constData() + before[i].offset, text, c.size) == 0 &&
                (*previous)[i].typeId() == QMetaType::QString) {
                out.setValue(*static_cast<const QString*>((*previous)[i].constData()));
                break;
            }
            out.setValue(QString::fromUtf8(text, qsizetype(c.size)));
            break;
        }
        case SQLITE_BLOB:
            out.setValue(QByteArray(m_bytes.constData() + c.offset, qsizetype(c.size)));
            break;
        default:
            out = QVariant();
        }
    }
}

int Recordset::fieldAt(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(3265, QStringLiteral("Item cannot be found in the collection (field %1).").arg(name),
                      m ? m->sql : QString());
    return i;
}

QVariant Recordset::value(const QString& name) const {
    return value(fieldAt(name));
}

Connection::Connection() = default;
Connection::~Connection() {
    close();
}
Connection::Connection(Connection&& o) noexcept
    : m_db(std::exchange(o.m_db, nullptr)), m_path(std::move(o.m_path)), m_state(std::move(o.m_state)) {}
Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        close();
        m_db = std::exchange(o.m_db, nullptr);
        m_path = std::move(o.m_path);
        m_state = std::move(o.m_state);
    }
    return *this;
}

void Connection::fail(int rc, const QString& source) const {
    const QString msg =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (m_state) m_state->raise(rc, msg, source);
    throw DbError(rc, msg, source);
}

namespace {

// At exit, before the cipher library frees what it holds: every connection
// still open (the program's own stay open to the end) is closed, and no
// later call reaches the library.
void closeConnectionsAtExit() {
    QMutexLocker lock(&openStatesMutex());
    for (ConnState* state : std::as_const(openStates())) {
        if (state->borrowed || !state->db) continue;
        state->clear();
        // A read still under way holds its statement: it is finalized here,
        // and never reached again (g_libraryGone), so that the close frees
        // the connection rather than leaving it to the statements.
        while (sqlite3_stmt* st = sqlite3_next_stmt(state->db, nullptr))
            sqlite3_finalize(st);
        sqlite3_close_v2(state->db);
        state->db = nullptr;
    }
    g_libraryGone = true;
}

// Before SQLite starts: a connection's page cache takes pages as it reads
// them. By default each connection first allocates and touches 20 pages,
// where the program's files are mostly a few pages each.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        // The cipher library sets its exit handler as SQLite starts; one set
        // after it runs before it.
        sqlite3_initialize();
        std::atexit(closeConnectionsAtExit);
    });
}

// Every file of every release of the program is in SQLCipher 3's format
// (1 KB pages, HMAC-SHA1, PBKDF2-HMAC-SHA1), and new files keep it, so that
// an earlier release still reads them. A connection's own file takes it
// after its key; an attached file takes the library's defaults, set so
// before each ATTACH (under keyingMutex, with the page size).
constexpr const char* kFileFormat = "PRAGMA cipher_compatibility = 3;";
constexpr const char* kAttachFormat = "PRAGMA cipher_default_compatibility = 3;";

// The library's guards for files made elsewhere, on every connection: SQL
// stored in a file (a CHECK, a DEFAULT, an index's expression) runs only
// functions SQLite marks harmless, and no statement writes the schema table
// or the file's pages directly.
bool guardConnection(sqlite3* h) {
    int trusted = 1, defensive = 0;
    return sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK && trusted == 0 &&
           sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK && defensive == 1;
}

// The cipher library writes nothing of its own to stderr (a wrong key is an
// error of ours, in our words).
void quietCipherOnce(sqlite3* h) {
    static std::once_flag once;
    std::call_once(once,
                   [h] { sqlite3_exec(h, "PRAGMA cipher_log_level = NONE;", nullptr, nullptr, nullptr); });
}

} // namespace

namespace {
std::atomic<int> g_busyTimeoutMs{kBusyTimeoutMs};
} // namespace

int busyTimeoutMs() {
    return g_busyTimeoutMs.load();
}

void setBusyTimeoutMs(int ms) {
    g_busyTimeoutMs.store(ms);
}

void Connection::openWith(const QString& path, const Key& key, int flags, bool made) {
    close();
    if (key.isNull()) throw DbError(-1, QStringLiteral("No database key is configured."), path);
    configureSqliteOnce();
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (h) sqlite3_close(h);
        throw DbError(rc, QStringLiteral("Could not open database file %1: %2").arg(path, msg), path);
    }
    m_db = h;
    m_path = path;
    m_state = std::make_shared<ConnState>();
    m_state->db = h;
    m_state->path = path;
    m_state->made = made;
    {
        QMutexLocker lock(&openStatesMutex());
        openStates().insert(m_state.get());
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs());
    sqlite3_set_authorizer(m_db, authorize, m_state.get());
    try {
        if (!guardConnection(m_db))
            throw DbError(
                SQLITE_MISUSE,
                QStringLiteral("The database library cannot guard the file %1 against SQL stored in "
                               "it.")
                    .arg(path),
                path);
        quietCipherOnce(m_db);
        const FileLayout layout = layoutOf(path);
        {
            QMutexLocker keying(&keyingMutex());
            executeScript(QStringLiteral("PRAGMA key = \"") + QString::fromLatin1(key.literal()) +
                          QStringLiteral("\";") + QString::fromLatin1(kFileFormat));
            if (layout.pageSize > 0)
                executeScript(QStringLiteral("PRAGMA cipher_page_size = %1;").arg(layout.pageSize));
        }
        if (!made && layout.readerCacheKb > 0)
            executeScript(QStringLiteral("PRAGMA cache_size = -%1;").arg(layout.readerCacheKb));
        // Reading the schema proves the key: a wrong key or a foreign file
        // fails here. What it declares is checked before anything else is read.
        sqlite3_stmt* st = nullptr;
        const auto started = WaitClock::now();
        int r = sqlite3_prepare_v2(m_db, "SELECT name, sql, rootpage FROM sqlite_master", -1, &st, nullptr);
        QString foreign;
        if (r == SQLITE_OK) {
            while ((r = sqlite3_step(st)) == SQLITE_ROW)
                if (foreign.isEmpty() && !made) {
                    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                    const QString name =
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    if (!isOwnObject(sql, sqlite3_column_int64(st, 2)) && !isPlantedObject(name))
                        foreign = objectNamed(name, QString::fromUtf8(sql));
                }
        }
        sqlite3_finalize(st);
        if (r == SQLITE_BUSY || r == SQLITE_LOCKED)
            throw BusyError(r, QStringLiteral("The database file %1 is locked by another user.").arg(path),
                            path, waitedSince(started));
        // SQLite parses the whole schema before it reads a row of it: a text
        // it cannot take is named by SQLite.
        if (const QString unreadable = malformedObject(QString::fromUtf8(sqlite3_errmsg(m_db)));
            r != SQLITE_DONE && !unreadable.isEmpty())
            throw DbError(SQLITE_NOTADB, unreadableObjectText(path, unreadable), path);
        if (r == SQLITE_CORRUPT)
            throw DbError(
                kDamagedFile,
                QStringLiteral("The database file %1 is damaged; restore it from a backup.").arg(path), path);
        if (r != SQLITE_DONE)
            throw DbError(SQLITE_NOTADB,
                          QStringLiteral("The file %1 is not a database of this program or its key is wrong.")
                              .arg(path),
                          path);
        if (!foreign.isEmpty()) throw DbError(SQLITE_NOTADB, foreignObjectText(path, foreign), path);
        sqlite3_extended_result_codes(m_db, 0);
        // Harmless: the year file's index of folded prefixes calls it.
        if (sqlite3_create_function_v2(m_db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, foldFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errcode(m_db), QStringLiteral("fold"));
        if (!addStreamModule(m_db)) fail(sqlite3_errcode(m_db), QStringLiteral("streamed tables"));
        executeScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        m_state->hold = holdForConnection(path);
    } catch (...) {
        close();
        throw;
    }
}

namespace {

void requireFile(const QString& path) {
    const QString why = notAFileReason(path);
    if (why.isEmpty()) return;
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file %1 does not exist.").arg(path),
                      path);
    throw DbError(SQLITE_CANTOPEN,
                  QStringLiteral("The database file %1 cannot be opened: %2.").arg(path, why), path);
}

} // namespace

QString notAFileReason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat own {};
    if (::lstat(name.constData(), &own) != 0) return QStringLiteral("it does not exist");
    QString link;
    struct stat st = own;
    if (S_ISLNK(own.st_mode)) {
        link = QStringLiteral("it is a link to %1, ").arg(QFileInfo(path).symLinkTarget());
        if (::stat(name.constData(), &st) != 0)
            return errno == ENOENT  ? link + QStringLiteral("which does not exist")
                   : errno == ELOOP ? link + QStringLiteral("which leads round a loop of links")
                                    : link + QStringLiteral("which cannot be reached (%1)")
                                                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QString prefix = link.isEmpty() ? QStringLiteral("it is ") : link;
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return prefix + QStringLiteral("a folder, not a file");
    if (S_ISFIFO(st.st_mode)) return prefix + QStringLiteral("a named pipe (FIFO), not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return prefix + QStringLiteral("a device, not a file");
    if (S_ISSOCK(st.st_mode)) return prefix + QStringLiteral("a socket, not a file");
    return prefix + QStringLiteral("not a regular file");
}

void Connection::open(const QString& path, const Key& key, Threads threads) {
    requireFile(path);
    openWith(path, key,
             SQLITE_OPEN_READWRITE |
                 (threads == Threads::OneThreadAtATime ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX));
}

void Connection::openReadOnly(const QString& path, const Key& key) {
    requireFile(path);
    openWith(path, key, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
}

void Connection::create(const QString& path, const Key& key, const FileLayout& layout, Threads threads) {
    if (QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file %1 already exists.").arg(path),
                      path);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    {
        QMutexLocker lock(&layoutMutex());
        if (layout.pageSize > 0 || layout.readerCacheKb > 0)
            layouts().insert(absolute, layout);
        else
            layouts().remove(absolute);
    }
    openWith(path, key,
             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                 (threads == Threads::OneThreadAtATime ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX),
             true);
}

void forgetLayout(const QString& path) {
    QMutexLocker lock(&layoutMutex());
    layouts().remove(QFileInfo(path).absoluteFilePath());
}

void Connection::close() {
    // Recordsets still open hold their own statements and finalize them;
    // sqlite3_close_v2 waits for them.
    if (m_state) m_state->clear();
    if (m_db) {
        if ((!m_state || !m_state->borrowed) && !g_libraryGone) {
            // A recordset that outlives the connection must not reach its state.
            sqlite3_set_authorizer(m_db, authorize, nullptr);
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            sqlite3_close_v2(m_db);
        }
        m_db = nullptr;
    }
    // Its files are given back once SQLite has let go of them.
    m_state.reset();
}

Connection Connection::borrow(sqlite3* handle) {
    Connection cn;
    cn.m_db = handle;
    cn.m_path = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
    cn.m_state = std::make_shared<ConnState>();
    cn.m_state->db = handle;
    cn.m_state->path = cn.m_path;
    cn.m_state->borrowed = true;
    return cn;
}

void Connection::clearCache() {
    if (m_state) m_state->clear();
}

bool Connection::isDamaged() const {
    return m_state && m_state->damaged;
}

bool IsReadOnly(const Connection& cn) {
    return cn.handle() && sqlite3_db_readonly(cn.handle(), "main") == 1;
}

int Connection::cachedStatements() const {
    return m_state ? m_state->idleCount : 0;
}

void Connection::attach(const QString& path, const QString& schema, const Key& key) {
    requireFile(path);
    for (QChar c : schema)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            throw DbError(-1, QStringLiteral("Bad schema name."), schema);
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), path);
    // Statements naming the schema would otherwise keep an old meaning.
    clearCache();
    const bool wasDamaged = m_state->damaged;
    const FileLayout layout = layoutOf(path);
    bool attachedNow = false;
    QString foreign;
    m_state->lastMessage.clear();
    try {
        {
            QMutexLocker keying(&keyingMutex());
            executeScript(QString::fromLatin1(kAttachFormat));
            int previous = 0;
            if (layout.pageSize > 0) {
                const QVariant v = scalar(QStringLiteral("PRAGMA cipher_default_page_size"));
                previous = v.isNull() ? 1024 : v.toInt();
                execute(QStringLiteral("PRAGMA cipher_default_page_size = %1").arg(layout.pageSize));
            }
            auto restore = qScopeGuard([&] {
                if (previous > 0)
                    sqlite3_exec(
                        m_db,
                        (QByteArray("PRAGMA cipher_default_page_size = ") + QByteArray::number(previous))
                            .constData(),
                        nullptr, nullptr, nullptr);
            });
            execute(QStringLiteral("ATTACH DATABASE ? AS %1 KEY \"%2\"")
                        .arg(schema, QString::fromLatin1(key.literal())),
                    {path});
        }
        attachedNow = true;
        clearCache(); // the ATTACH text carries the key
        if (layout.readerCacheKb > 0)
            execute(QStringLiteral("PRAGMA %1.cache_size = -%2").arg(schema).arg(layout.readerCacheKb));
        // Reading the attached schema proves its key; what it declares is checked.
        for (Recordset rs =
                 query(QStringLiteral("SELECT name, sql, rootpage FROM %1.sqlite_master").arg(schema));
             !rs.eof() && foreign.isEmpty(); rs.next()) {
            const QVariant sql = rs.value(1);
            const QByteArray text = sql.toString().toUtf8();
            if (!isOwnObject(sql.isNull() ? nullptr : text.constData(), rs.value(2).toLongLong()) &&
                !isPlantedObject(rs.value(0).toString()))
                foreign = objectNamed(rs.value(0).toString(), sql.toString());
        }
    } catch (const DbError& e) {
        clearCache();
        // A wrong key or a foreign file is no damage to this connection.
        m_state->damaged = wasDamaged;
        if (attachedNow) {
            try {
                detach(schema);
            } catch (...) {
            }
        }
        if (!attachedNow && e.number() != SQLITE_NOTADB && e.number() != kDamagedFile) throw;
        // The ATTACH parses the file's schema: a text SQLite cannot take is named by it.
        if (const QString unreadable = malformedObject(std::exchange(m_state->lastMessage, {}));
            !unreadable.isEmpty())
            throw DbError(SQLITE_NOTADB, unreadableObjectText(path, unreadable), path);
        throw DbError(
            SQLITE_NOTADB,
            QStringLiteral("The file %1 is not a database of this program or its key is wrong.").arg(path),
            path);
    }
    if (!foreign.isEmpty()) {
        clearCache();
        try {
            detach(schema);
        } catch (...) {
        }
        throw DbError(SQLITE_NOTADB, foreignObjectText(path, foreign), path);
    }
    m_state->attached.insert(schema.toLower(), path);
    try {
        m_state->attachedHolds.insert(schema.toLower(), holdForConnection(path));
    } catch (...) {
        detach(schema);
        throw;
    }
}

void Connection::detach(const QString& schema) {
    clearCache();
    execute(QStringLiteral("DETACH DATABASE ") + schema);
    if (m_state) {
        m_state->attached.remove(schema.toLower());
        releaseForConnection(m_state->attachedHolds.take(schema.toLower()));
    }
}

static int bindValue(sqlite3_stmt* st, int n, const QVariant& v) {
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(st, n);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(st, n, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(st, n, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, n, v.toDouble());
            break;
        case QMetaType::QDate: {
            const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            rc = sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc;
}

static void bindAll(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const int rc = bindValue(st, i + 1, params[i]);
        if (rc != SQLITE_OK) throw DbError(rc, QStringLiteral("Could not bind parameter %1.").arg(i + 1));
    }
}

Statement::Statement(Connection& cn, const QString& sql) : m_cn(cn), m_sql(sql) {
    if (!cn.m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    if (cn.m_state->damaged)
        throw DbError(
            kDamagedFile,
            QStringLiteral("The database file %1 is damaged; no changes can be saved to it.").arg(cn.m_path),
            cn.m_path);
    cn.m_state->startStatement();
    const QByteArray text = sql.toUtf8();
    const Preparing preparing(cn.m_state.get(), sql);
    const int rc = sqlite3_prepare_v2(cn.m_db, text.constData(), int(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(cn.m_db));
        sqlite3_finalize(m_st);
        m_st = nullptr;
        cn.m_state->raise(rc, msg, sql);
    }
}

Statement::~Statement() {
    if (!g_libraryGone) sqlite3_finalize(m_st);
}

static void checkBind(int rc, int n) {
    if (rc != SQLITE_OK) throw DbError(rc, QStringLiteral("Could not bind parameter %1.").arg(n));
}

void Statement::bind(int n, qint64 value) {
    checkBind(sqlite3_bind_int64(m_st, n, value), n);
}

void Statement::bind(int n, double value) {
    checkBind(sqlite3_bind_double(m_st, n, value), n);
}

void Statement::bind(int n, const QString& text) {
    const QByteArray t = text.toUtf8();
    checkBind(sqlite3_bind_text(m_st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT), n);
}

void Statement::bindText(int n, const QByteArray& utf8) {
    checkBind(sqlite3_bind_text(m_st, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), n);
}

void Statement::bind(int n, const QVariant& value) {
    checkBind(bindValue(m_st, n, value), n);
}

void Statement::bindNull(int n) {
    checkBind(sqlite3_bind_null(m_st, n), n);
}

void Statement::run() {
    m_cn.m_state->startStatement();
    const auto started = WaitClock::now();
    int rc;
    while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_st);
        return;
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_cn.m_db));
    sqlite3_reset(m_st);
    m_cn.m_state->raise(rc, msg, m_sql, started);
}

sqlite3_stmt* Connection::prepare(const QString& sql, const QVariantList& params) {
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    m_state->startStatement();
    // A cached statement in use by an open recordset is not idle, so a
    // second recordset of the same text gets a fresh one.
    sqlite3_stmt* st = m_state->take(sql);
    if (!st) {
        const QByteArray text = sql.toUtf8();
        // Reading the schema may wait for another connection's lock.
        const auto started = WaitClock::now();
        const Preparing preparing(m_state.get(), sql);
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(st);
            m_state->raise(rc, msg, sql, started);
        }
        if (!st) throw DbError(-1, QStringLiteral("Empty statement."), sql);
    }
    if (sqlite3_bind_parameter_count(st) != params.size()) {
        const int expected = sqlite3_bind_parameter_count(st);
        release(st);
        throw DbError(-1,
                      QStringLiteral("The statement takes %1 parameters, %2 were given.")
                          .arg(expected)
                          .arg(params.size()),
                      sql);
    }
    if (m_state->damaged && !sqlite3_stmt_readonly(st)) {
        release(st);
        throw DbError(
            kDamagedFile,
            QStringLiteral("The database file %1 is damaged; no changes can be saved to it.").arg(m_path),
            m_path);
    }
    try {
        bindAll(st, params);
    } catch (DbError&) {
        release(st);
        throw;
    }
    return st;
}

void Connection::release(sqlite3_stmt* st) {
    if (m_state)
        m_state->give(st);
    else
        sqlite3_finalize(st);
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(sql, params);
    const auto started = WaitClock::now();
    int rc;
    {
        const Preparing stepping(m_state.get(), sql, false);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        release(st);
        m_state->raise(rc, msg, sql, started);
    }
    release(st);
    return sqlite3_changes(m_db);
}

void Connection::executeScript(const QString& sql) {
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    if (m_state && m_state->damaged)
        throw DbError(
            kDamagedFile,
            QStringLiteral("The database file %1 is damaged; no changes can be saved to it.").arg(m_path),
            m_path);
    if (m_state) m_state->startStatement();
    char* err = nullptr;
    int rc;
    {
        const Preparing preparing(m_state.get(), sql);
        rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    }
    if (rc != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        if (m_state) m_state->raise(rc, msg, sql.left(200));
        throw DbError(rc, msg, sql.left(200));
    }
}

Recordset Connection::query(const QString& sql, const QVariantList& params) {
    Recordset rs;
    rs.m = std::make_shared<Recordset::State>();
    rs.m->stmt = prepare(sql, params);
    rs.m->owner = m_state;
    rs.m->sql = sql;
    // Names after the first step: a cached statement is prepared again there
    // when the schema changed meanwhile.
    rs.m->step(WaitClock::now());
    const int n = sqlite3_column_count(rs.m->stmt);
    rs.m->names.reserve(n);
    for (int i = 0; i < n; ++i)
        rs.m->names << QString::fromUtf8(sqlite3_column_name(rs.m->stmt, i));
    return rs;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Recordset rs = query(sql, params);
    if (rs.eof() || rs.fieldCount() == 0) return QVariant();
    return rs.value(0);
}

bool Connection::exists(const QString& sql, const QVariantList& params) {
    return !query(sql, params).eof();
}

bool Connection::hasTable(const QString& name) {
    return exists(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
        {name});
}

void allowSchemaObjects(const QStringList& names) {
    QMutexLocker lock(&plantedObjectsMutex());
    for (const QString& n : names)
        plantedObjects().insert(n.toLower());
}

void allowSqlFunctions(const QStringList& names) {
    for (const QString& n : names)
        allowedToo().push_back(n.toUtf8());
}

void allowPlainSqlFunctions() {
    static const char* const plain[] = {
        // core scalar functions
        "abs", "changes", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif",
        "instr", "last_insert_rowid", "length", "like", "likelihood", "likely", "lower", "ltrim", "max",
        "min", "nullif", "octet_length", "printf", "quote", "random", "randomblob", "replace", "round",
        "rtrim", "sign", "soundex", "sqlite_compileoption_get", "sqlite_compileoption_used",
        "sqlite_source_id", "sqlite_version", "substr", "substring", "total_changes", "trim", "typeof",
        "unhex", "unicode", "unlikely", "upper", "zeroblob",
        // aggregate functions
        "avg", "count", "group_concat", "string_agg", "sum", "total",
        // date and time functions
        "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff",
        // math functions
        "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
        "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians",
        "sin", "sinh", "sqrt", "tan", "tanh", "trunc"};
    QStringList names;
    for (const char* name : plain)
        names << QString::fromLatin1(name);
    allowSqlFunctions(names);
}

void Connection::limitSteps(qint64 steps) {
    if (!m_db || !m_state) return;
    m_state->stepLimit = steps;
    if (steps > 0)
        sqlite3_progress_handler(m_db, kStepsPerCall, countSteps, m_state.get());
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

qint64 nextKey(Connection& cn, const QString& table, const QString& column) {
    for (const QString& name : {table, column})
        for (QChar c : name)
            if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.'))
                throw DbError(-1, QStringLiteral("Bad table or column name %1.").arg(name), table);
    Recordset rs = cn.query(QStringLiteral("SELECT max(%1) FROM %2").arg(column, table));
    if (rs.eof()) return 1;
    const QVariant top = rs.value(0);
    if (top.isNull()) return 1;
    const qint64 key = readId(top, table + QLatin1Char('.') + column);
    if (key == std::numeric_limits<qint64>::max())
        throw DbError(kNoKeyLeft,
                      QStringLiteral("No key is left after %1 in %2.%3.").arg(key).arg(table, column), table);
    return key + 1;
}

qint32 nextKey32(Connection& cn, const QString& table, const QString& column) {
    const qint64 next = nextKey(cn, table, column);
    if (next > std::numeric_limits<qint32>::max())
        throw DbError(kNoKeyLeft, QStringLiteral("No key is left in %1.%2.").arg(table, column), table);
    return qint32(next);
}

qint64 Connection::lastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Connection::begin() {
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}
void Connection::commit() {
    execute(QStringLiteral("COMMIT"));
}
void Connection::rollback() {
    if (inTransaction()) execute(QStringLiteral("ROLLBACK"));
}
bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

Transaction::Transaction(Connection& cn) : m_cn(cn) {
    if (!m_cn.inTransaction()) {
        m_cn.begin();
        return;
    }
    const QString name = QStringLiteral("nest%1").arg(m_cn.m_state->savepoints + 1);
    m_cn.execute(QStringLiteral("SAVEPOINT ") + name);
    ++m_cn.m_state->savepoints;
    m_savepoint = name;
}

Transaction::~Transaction() {
    if (m_done) return;
    try {
        if (m_savepoint.isEmpty()) {
            m_cn.rollback();
        } else if (m_cn.m_state) {
            --m_cn.m_state->savepoints;
            if (m_cn.inTransaction()) {
                m_cn.execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
                m_cn.execute(QStringLiteral("RELEASE ") + m_savepoint);
            }
        }
    } catch (...) {
    }
}

void Transaction::commit() {
    if (m_savepoint.isEmpty()) {
        m_cn.commit();
    } else {
        m_cn.execute(QStringLiteral("RELEASE ") + m_savepoint);
        if (m_cn.m_state) --m_cn.m_state->savepoints;
    }
    m_done = true;
}

} // namespace db
