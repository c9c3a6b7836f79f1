/*
 * Opens SQLCipher-encrypted SQLite files and runs SQL on them, turning result codes into
 * exceptions. A Connection pairs the SQLite handle with a heap-held ConnState, which keeps idle
 * statements, the key and flags, and the damage and transaction marks. Connection::prepare() takes
 * a statement from that state or compiles one, and a Recordset keeps it until its last holder
 * goes, then gives it back. Failures go through ConnState::raise(). After a damaged page the
 * connection moves to a new handle, but only outside a transaction, so a Statement must be checked
 * against the current handle before it runs.
 */
#include "platform/db/Db.h"

#include "platform/db/BusyError.h"
#include "platform/db/ConnState.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/FileHold.h"
#include "platform/db/Guards.h"
#include "platform/db/StreamedTable.h"
#include "platform/db/TestSwitches.h"
#include "platform/db/Values.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <limits>
#include <utility>

namespace db {

// Layouts of files this process made, by absolute path.
QMutex& layoutMutex() {
    // Created on first use and not destroyed, so code that runs during static destruction can
    // still lock it.
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QHash<QString, FileLayout>& layouts() {
    // Callers hold layoutMutex() for as long as they use the returned reference.
    static auto* registered = new QHash<QString, FileLayout>;
    return *registered;
}

FileLayout layoutOf(const QString& path) {
    // Returns a copy made under the lock. A path that was not registered gives a default
    // FileLayout, and openWith() acts only on values above zero.
    QMutexLocker lock(&layoutMutex());
    return layouts().value(QFileInfo(path).absoluteFilePath());
}

QMutex& keyingMutex() {
    // Held by openWith() across the format, key and page size statements, so that connections
    // opened on several threads go through them one after another.
    static QMutex* mutex = new QMutex;
    return *mutex;
}

QString fold(const QString& text) {
    // Composition comes first so that two spellings of one letter meet: "E" followed by U+0301 and
    // the single character U+00C9 both end as U+00E9.
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// The SQL side of fold(). NULL stays NULL instead of becoming an empty text, and the result is
// copied by SQLITE_TRANSIENT because the byte array dies on return.
static void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its byte count: the call may convert the value to UTF-8, and the
    // count must be that of the converted text.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray out = fold(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// Uses each primitive once and drops the results. The key derivation runs a single iteration,
// since only the call matters here and not its output.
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

// The cursor behind a Recordset. The owner is a weak pointer, so an open recordset does not keep
// the state of a closed connection alive.
struct Recordset::State {
    sqlite3_stmt* stmt = nullptr;
    std::weak_ptr<ConnState> owner;
    bool eof = true;
    QStringList names;
    QHash<QString, int> byName; // case-folded name -> first field of that name; made on first use
    QString sql;
    ~State() {
        // Once g_libraryGone is set, SQLite is not called at all, not even to finalize.
        if (!stmt || g_libraryGone) return;
        // With the connection still there the statement goes back to be used again. Otherwise it
        // is finalized here, which also lets SQLite free a handle that sqlite3_close_v2() left
        // waiting for its last statement.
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
            // The cursor is put at its end before anything is thrown, so a caller that catches the
            // error and goes on reads no stale row.
            eof = true;
            // The message is copied first, because a later call on the same handle can replace it.
            // The plain throw below serves a recordset whose connection is gone.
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
    // The test is needed: stepping a statement that has returned SQLITE_DONE makes SQLite start
    // the query again from its first row.
    if (!eof()) m->step();
}

int Recordset::fieldCount() const {
    return m ? int(m->names.size()) : 0;
}

QString Recordset::fieldName(int index) const {
    return m ? m->names.value(index) : QString();
}

// Names the real source of a column behind aliases: for "SELECT c.Name AS n FROM Customers c" it
// gives "Customers.Name". A computed column such as count(*) has no source and gives its result
// name.
QString Recordset::fieldOrigin(int index) const {
    if (!m || index < 0 || index >= m->names.size()) return {};
    const char* table = sqlite3_column_table_name(m->stmt, index);
    const char* column = sqlite3_column_origin_name(m->stmt, index);
    if (table && column) return QString::fromUtf8(table) + QLatin1Char('.') + QString::fromUtf8(column);
    return m->names[index];
}

const QString& Recordset::sql() const {
    // A static empty text, so that the returned reference is valid for a recordset without a state
    // too.
    static const QString none;
    return m ? m->sql : none;
}

// Gives -1 for an unknown name. When two fields share a name, ignoring case, the first one wins,
// because later ones are not inserted into the map.
int Recordset::fieldIndex(const QString& name) const {
    if (!m) return -1;
    if (m->byName.isEmpty())
        for (int i = 0; i < m->names.size(); ++i)
            if (const QString k = m->names[i].toCaseFolded(); !m->byName.contains(k)) m->byName.insert(k, i);
    // The full name is tried before any part is cut off, so a field whose own name contains a dot
    // is still found.
    if (const auto it = m->byName.constFind(name.toCaseFolded()); it != m->byName.cend()) return *it;
    // "Table.Column" asked for a plain column name
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot is looked up again: "main.Orders.Id" becomes "Id". That
    // part has no dot, so the recursion ends after one step.
    if (dot >= 0) return fieldIndex(name.mid(dot + 1));
    return -1;
}

QVariant Recordset::value(int index) const {
    // The end test also covers a recordset without a state, which is why the code below may use m
    // freely.
    if (eof())
        throw DbError(3021,
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                      m ? m->sql : QString());
    if (index < 0 || index >= m->names.size())
        throw DbError(3265, QStringLiteral("Item cannot be found in the collection (field %1).").arg(index),
                      m->sql);
    sqlite3_stmt* s = m->stmt;
    // The type is asked for the value in this row, not for the column: SQLite lets one column hold
    // a number in one row and a text in the next. NULL gives an invalid QVariant.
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

// Fills a reusable row. With `previous`, a text equal to the one in the same field there shares
// its QString buffer instead of allocating a new one. At the end of the records the row is only
// resized, so values already in it stay.
void Recordset::readRow(std::vector<QVariant>& row, const std::vector<QVariant>* previous) const {
    const int n = fieldCount();
    row.resize(size_t(n));
    if (eof()) return;
    // A row of another width belongs to another query. It is ignored, because indexing it by this
    // query's fields could run past its end.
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
            // Only a view of SQLite's own buffer, valid until the statement moves on. It lets the
            // comparison below run without building a QString first.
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
            // NULL has to be assigned as well, or a reused slot would still show the value of an
            // earlier row.
            out = QVariant();
        }
    }
}

// Packs the current row without making QVariants. Texts and blobs go end to end into one buffer
// and cells keep offsets, since a pointer would break when the buffer grows. Into an empty buffer
// the row ("ab", 7, "cde") gives sizes and offsets 2 at 0 and 3 at 2, the number 7 in its cell,
// and the bytes "abcde".
void Recordset::appendTo(RawRows& out) const {
    if (eof()) return;
    const int n = fieldCount();
    // Rows of another width cannot share the flat cell array, where row r starts at r times the
    // field count, so those held so far are dropped.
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
            // The bits of the double travel in the integer member, and toValues() copies them back
            // the same way. An ordinary conversion would lose the fraction.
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

// The field count stays, so the next appendTo() of the same query does not clear again.
void RawRows::clear() {
    m_cells.clear();
    m_bytes.resize(0); // keeps the capacity for the next rows
}

// Unpacks row r. `previous` must hold the values of row r - 1: equality is tested on the packed
// bytes of that row, but the text is taken from `previous`, so another row's values there would
// give wrong texts. A row number past the end only resizes.
void RawRows::toValues(size_t r, std::vector<QVariant>& row, const std::vector<QVariant>* previous) const {
    const size_t n = size_t(m_fields);
    row.resize(n);
    if (r >= rows()) return;
    // With three fields, row 2 starts at cell 6 and the row before it at cell 3. Row 0 has nothing
    // before it, so it takes no text from `previous`.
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
            // Type and size are compared before the bytes, so memcmp() runs only on two texts of
            // equal length.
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

// The throwing form of fieldIndex(). A loop over many rows can call it once and then read by
// index, which saves folding and looking up the name for each row.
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
// Taking the handle out of the source keeps its destructor from closing it. The ConnState itself
// does not move in memory, so the pointers to it that SQLite holds for its callbacks stay valid.
Connection::Connection(Connection&& o) noexcept
    : m_db(std::exchange(o.m_db, nullptr)), m_path(std::move(o.m_path)), m_state(std::move(o.m_state)) {}
Connection& Connection::operator=(Connection&& o) noexcept {
    // Without this test a self-assignment would close the connection it is meant to keep.
    if (this != &o) {
        close();
        m_db = std::exchange(o.m_db, nullptr);
        m_path = std::move(o.m_path);
        m_state = std::move(o.m_state);
    }
    return *this;
}

// Must be called before anything else touches the handle, since it reports the handle's latest
// error. Without a handle the text comes from the code alone.
void Connection::fail(int rc, const QString& source) const {
    const QString msg =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (m_state) m_state->raise(rc, msg, source);
    throw DbError(rc, msg, source);
}

int busyTimeoutMs() {
    const TestSwitches* switches = testSwitches();
    return switches ? switches->busyTimeoutMs(kBusyTimeoutMs) : kBusyTimeoutMs;
}

// The common path of opening and creating. `made` marks a new file, which skips the read
// transaction and the schema checks. Checks::KeyOnly returns early with the read still open. A
// connection already open is closed first and stays closed if the new opening fails.
void Connection::openWith(const QString& path, const Key& key, int flags, bool made, Checks checks) {
    close();
    // Refused before the file is touched.
    if (key.isNull()) throw DbError(-1, QStringLiteral("No database key is configured."), path);
    configureSqliteOnce();
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Its message is read first,
        // and then the handle must still be closed.
        QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (h) sqlite3_close(h);
        throw DbError(rc, QStringLiteral("Could not open database file %1: %2").arg(path, msg), path);
    }
    m_db = h;
    m_path = path;
    m_state = std::make_shared<ConnState>();
    m_state->db = h;
    m_state->path = path;
    m_state->key = key;
    m_state->flags = flags;
    m_state->made = made;
    {
        // The registry is given a bare pointer, so an entry must not outlive its ConnState.
        QMutexLocker lock(&openStatesMutex());
        openStates().insert(m_state.get());
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs());
    // Set before the first statement, so the opening statements pass through the authorizer as
    // well.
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
        // The layout is copied before the keying lock is taken, so the two mutexes are not held
        // together.
        const FileLayout layout = layoutOf(path);
        {
            QMutexLocker keying(&keyingMutex());
            executeScript(QString::fromLatin1(kFileFormat));
            executeScript(QStringLiteral("PRAGMA key = \"") + QString::fromLatin1(key.literal()) +
                          QStringLiteral("\";"));
            // The order matters: the page size belongs to a handle that has its key, and has to be
            // known before the first page is read, because a page of another size cannot be
            // decrypted.
            if (layout.pageSize > 0)
                executeScript(QStringLiteral("PRAGMA cipher_page_size = %1;").arg(layout.pageSize));
        }
        // A negative cache size counts KiB and a positive one pages: a layout value of 512 gives
        // -512, a cache of 512 KiB.
        if (!made && layout.readerCacheKb > 0)
            executeScript(QStringLiteral("PRAGMA cache_size = -%1;").arg(layout.readerCacheKb));
        // Reading the schema proves the key: a wrong key or a foreign file
        // fails here. What it declares is checked before anything else is
        // read, all in one read of the file: no save of another program (nor
        // a new password) comes between the reads of the check.
        if (!made) executeScript(QStringLiteral("BEGIN"));
        // A plain BEGIN takes no lock yet. The read of sqlite_master takes it and keeps it until
        // the COMMIT below or until the handle closes.
        sqlite3_stmt* st = nullptr;
        const auto started = WaitClock::now();
        int r = sqlite3_prepare_v2(m_db, "SELECT name, sql, rootpage FROM sqlite_master", -1, &st, nullptr);
        QString foreign;
        if (r == SQLITE_OK) {
            // The loop goes on after a foreign object is found, so that r ends as SQLITE_DONE on a
            // readable file, and a locked or damaged one is reported ahead of the foreign object.
            while ((r = sqlite3_step(st)) == SQLITE_ROW)
                if (foreign.isEmpty() && !made && checks == Checks::All) {
                    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                    const QString name =
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    // The stored SQL text is NULL for the indexes SQLite makes itself for UNIQUE
                    // and PRIMARY KEY, so the raw pointer is passed on as it came.
                    if (!isOwnObject(sql, sqlite3_column_int64(st, 2)) && !isPlantedObject(name))
                        foreign = objectNamed(name, QString::fromUtf8(sql));
                }
        }
        sqlite3_finalize(st);
        // Here r is either the error of the prepare or the last result of the steps. Anything but
        // SQLITE_DONE means that the schema was not read to its end.
        if (r != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
            // SQLite parses the whole schema before it reads a row of it: a
            // text it cannot take is named by SQLite.
            if (const QString unreadable = malformedObject(message); !unreadable.isEmpty())
                throw DbError(SQLITE_NOTADB, unreadableObjectText(path, unreadable), path);
            // A wrong key and a file of another kind cannot be told apart, since in both cases the
            // first page does not decrypt to a database header. They share the default text.
            switch (kindOf(DbError(r, message, path))) {
            case ErrorKind::Busy:
                throw BusyError(r,
                                QStringLiteral("The database file %1 is locked by another user.").arg(path),
                                path, waitedSince(started));
            case ErrorKind::Damaged:
                throw DamagedPage(kDamagedFile, damagedText(path), path);
            default:
                throw DbError(
                    SQLITE_NOTADB,
                    QStringLiteral("The file %1 is not a database of this program or its key is wrong.")
                        .arg(path),
                    path);
            }
        }
        if (!foreign.isEmpty()) throw DbError(SQLITE_NOTADB, foreignObjectText(path, foreign), path);
        // From here on the handle reports primary codes only: a failed read comes as 10
        // (SQLITE_IOERR), not as the extended 266.
        sqlite3_extended_result_codes(m_db, 0);
        // Harmless: the year file's index of folded prefixes calls it.
        if (sqlite3_create_function_v2(m_db, "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, foldFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sqlite3_errcode(m_db), QStringLiteral("fold"));
        if (!addStreamModule(m_db)) fail(sqlite3_errcode(m_db), QStringLiteral("streamed tables"));
        // A handle opened to read on past a damaged page stays in its read.
        if (checks == Checks::KeyOnly) return;
        // After a damaged page this call may replace the handle and state of this very object. The
        // lines below therefore go through the members and not through `h`. The replacement is
        // also left inside a BEGIN, which the COMMIT ends.
        if (const QString misplaced = made ? QString() : misplacedIn(QStringLiteral("main"), path, key);
            !misplaced.isEmpty())
            throw DbError(SQLITE_NOTADB, foreignObjectText(path, misplaced), path);
        if (!made) executeScript(QStringLiteral("COMMIT"));
        // Has to follow the COMMIT, because SQLite ignores this setting inside a transaction.
        executeScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        m_state->hold = holdForConnection(path);
    } catch (...) {
        close();
        throw;
    }
}

// Returns the text naming the first object that does not fit, or an empty text when none was
// found. It runs inside the read transaction of the caller.
QString Connection::misplacedIn(const QString& schema, const QString& path, const Key& key) {
    const SchemaObjects objects = schemaObjects(*this, schema);
    if (QString root = misplacedRoot(objects); !root.isEmpty()) return root;
    // Taken inside this read: no save comes between it and the reads below.
    const QByteArray stamp = fileStamp(path, objects);
    // A file whose stamp was already noted as fitting is not probed again, which saves reading its
    // indexes at each opening.
    if (foundFitting(stamp)) return {};
    // Each index on a statement of its own: a damaged page under one (or an
    // index on a page of another kind) stops only its own read, and is said
    // by the read that needs it.
    bool whole = true;
    for (const IndexColumns& index : indexesToRead(*this, schema, objects)) {
        try {
            // The probe finds a row only when the index does not fit, so no value is the good
            // result.
            if (!scalar(indexProbe(schema, index), {index.name}).isNull()) return misfitIndexText(index);
        } catch (const DbError& e) {
            // Only damage lets the check go on with the next index. A lock or any other error ends
            // the opening.
            if (kindOf(e) != ErrorKind::Damaged) throw;
            whole = false;
            readOnPastDamage(schema, path, key);
        }
    }
    // The stamp is noted only when no index read met damage. Otherwise the next opening probes the
    // file again.
    if (whole) noteFitting(stamp);
    return {};
}

// Makes the file readable again for the remaining probes, by the cheapest way that works: the same
// handle, a new handle for the main file, or a fresh attachment for an attached one.
void Connection::readOnPastDamage(const QString& schema, const QString& path, const Key& key) {
    // The mark is cleared first, since executeScript() refuses to run while it is set.
    m_state->damaged = false;
    // SQLite's own check of a page (of another kind than the read takes)
    // leaves the handle reading.
    const QByteArray schemaPage =
        "SELECT 1 FROM \"" + schema.toUtf8().replace('"', "\"\"") + "\".sqlite_master LIMIT 1";
    if (sqlite3_exec(m_db, schemaPage.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
    // The cipher library reads nothing more of a file through the handle that
    // met a damaged page of it.
    const std::shared_ptr<ConnState> old = m_state;
    if (schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) {
        // The rest is read on a new handle, opened while this one's read keeps
        // out every save and password change.
        Connection fresh;
        // Without the create flag a file that has vanished gives an error instead of a new empty
        // one. KeyOnly returns before the index checks, so this does not recurse.
        fresh.openWith(m_path, old->key, old->flags & ~SQLITE_OPEN_CREATE, old->made, Checks::KeyOnly);
        fresh.limitSteps(old->stepLimit);
        *this = std::move(fresh);
        return;
    }
    // An attached file is attached again, between two reads.
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    clearCache();
    execute(QStringLiteral("DETACH DATABASE ") + schema);
    attachKeyed(path, schema, key);
    executeScript(QStringLiteral("BEGIN"));
}

// A handle opened with OneThreadAtATime has no lock of its own: its callers must not use it from
// two threads at once. The other kind makes SQLite take turns.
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
        // Registered before openWith(), which looks the layout up by path. A default layout
        // removes an older entry, so a file made again under the same name does not inherit the
        // page size of its predecessor.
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

// Later openings of the path run without a registered page size or cache size.
void forgetLayout(const QString& path) {
    QMutexLocker lock(&layoutMutex());
    layouts().remove(QFileInfo(path).absoluteFilePath());
}

void Connection::close() {
    // Recordsets still open hold their own statements and finalize them;
    // sqlite3_close_v2 waits for them.
    if (m_state) m_state->clear();
    if (m_db) {
        // A borrowed handle belongs to its lender, so it is only forgotten here and neither
        // changed nor closed.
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

// Wraps a handle owned by someone else, who must keep it open for as long as this object is used.
// The state has no key, so such a connection is not reopened after damage.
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

// Moves to a new handle only where no uncommitted work can be lost. Both transaction tests are
// needed: the mark set by begin() still stands when SQLite has rolled back by itself after an
// error, and the autocommit test sees a BEGIN run as plain SQL.
void Connection::renewIfDamaged() {
    if (!m_db || !m_state || !m_state->damaged || m_state->borrowed || m_state->inTransaction ||
        !sqlite3_get_autocommit(m_db))
        return;
    reopen();
}

// The same files, keys and settings on a new handle; on failure (the file
// gone, its schema damaged) the connection stays as it was.
void Connection::reopen() {
    // A Statement prepared on the old handle is not carried over. Its run() sees the different
    // handle and throws.
    const std::shared_ptr<ConnState> old = m_state;
    Connection fresh;
    fresh.openWith(m_path, old->key, old->flags & ~SQLITE_OPEN_CREATE, old->made);
    for (auto it = old->attached.cbegin(); it != old->attached.cend(); ++it)
        fresh.attach(it.value(), it.key(), old->attachedKeys.value(it.key()));
    fresh.limitSteps(old->stepLimit);
    *this = std::move(fresh);
}

bool IsReadOnly(const Connection& cn) {
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown schema, hence the exact
    // comparison. A closed connection gives false.
    return cn.handle() && sqlite3_db_readonly(cn.handle(), "main") == 1;
}

int Connection::cachedStatements() const {
    return m_state ? m_state->idleCount : 0;
}

// Parameter numbers start at 1. The caller turns the returned code into an exception.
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
        // Dates are stored as text with the year first, so comparing texts compares dates:
        // "2024-03-09" sorts before "2024-10-01". A date with time loses its fraction of a second.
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

// Does not give the statement back when a value fails. That is left to prepare().
static void bindAll(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const int rc = bindValue(st, i + 1, params[i]);
        if (rc != SQLITE_OK) throw DbError(rc, QStringLiteral("Could not bind parameter %1.").arg(i + 1));
    }
}

// Compiles a statement of its own, outside the cache, to be bound and run many times.
Statement::Statement(Connection& cn, const QString& sql) : m_cn(cn), m_sql(sql) {
    if (!cn.m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    cn.renewIfDamaged();
    // Still damaged here means that the handle could not be renewed, for instance inside a
    // transaction. Even a reading statement is refused then, unlike in Connection::prepare().
    if (cn.m_state->damaged)
        throw DamagedPage(kDamagedFile, damagedChangeText(cn.m_state->files()), cn.m_state->files());
    cn.m_state->startStatement();
    const QByteArray text = sql.toUtf8();
    const Preparing preparing(cn.m_state.get(), sql);
    const int rc = sqlite3_prepare_v2(cn.m_db, text.constData(), int(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(cn.m_db));
        // A destructor does not run for an object whose constructor throws, so the statement is
        // released here.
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

// For text that is already UTF-8, without the conversion that bind() makes from a QString.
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
    // Prepared on a handle given up since for a damaged page.
    if (!m_cn.m_db || sqlite3_db_handle(m_st) != m_cn.m_db)
        throw DamagedPage(kDamagedFile, damagedChangeText(m_cn.m_path), m_cn.m_path);
    m_cn.m_state->startStatement();
    const auto started = WaitClock::now();
    int rc;
    // Rows are stepped over and dropped: the statement is run for its effect.
    while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) {
        // The reset ends the statement's hold on the file and allows new bindings. Values bound
        // before stay, so the next run() needs only those that change.
        sqlite3_reset(m_st);
        return;
    }
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_cn.m_db));
    sqlite3_reset(m_st);
    m_cn.m_state->raise(rc, msg, m_sql, started);
}

// The caller owns the result and must hand it back through release() or a Recordset::State. On
// each error path here that is done before the throw.
sqlite3_stmt* Connection::prepare(const QString& sql, const QVariantList& params) {
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    renewIfDamaged();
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
        // A text of only blanks or comments compiles without an error but yields no statement.
        if (!st) throw DbError(-1, QStringLiteral("Empty statement."), sql);
    }
    // Checked here because SQLite would silently take a parameter that was not bound as NULL.
    if (sqlite3_bind_parameter_count(st) != params.size()) {
        const int expected = sqlite3_bind_parameter_count(st);
        release(st);
        throw DbError(-1,
                      QStringLiteral("The statement takes %1 parameters, %2 were given.")
                          .arg(expected)
                          .arg(params.size()),
                      sql);
    }
    // A damaged connection may still be read. SQLite counts COMMIT as read-only too, so it would
    // pass this test, and commit() therefore checks for damage itself.
    if (m_state->damaged && !sqlite3_stmt_readonly(st)) {
        release(st);
        throw DamagedPage(kDamagedFile, damagedChangeText(m_state->files()), m_state->files());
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

// Returns the rows changed by the latest INSERT, UPDATE or DELETE. After another statement, such
// as CREATE TABLE, the number is still that of an earlier change.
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
        // Read before release(), since work on the statement can replace the handle's message.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        release(st);
        m_state->raise(rc, msg, sql, started);
    }
    release(st);
    return sqlite3_changes(m_db);
}

// Runs several statements in turn, without parameters or rows. When one fails, those before it
// stay done unless a transaction surrounds the script. Errors carry only the first 200 characters
// of the text.
void Connection::executeScript(const QString& sql) {
    if (!m_db)
        throw DbError(3704, QStringLiteral("Operation is not allowed when the object is closed."), sql);
    renewIfDamaged();
    if (m_state && m_state->damaged)
        throw DamagedPage(kDamagedFile, damagedChangeText(m_state->files()), m_state->files());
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
    // From here the State owns the statement, so a failing first step still gives it back. That
    // step runs at once, so errors appear in this call and eof() is right on return.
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

// No row and a NULL value look the same to the caller: both give an invalid QVariant.
QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Recordset rs = query(sql, params);
    if (rs.eof() || rs.fieldCount() == 0) return QVariant();
    return rs.value(0);
}

bool Connection::exists(const QString& sql, const QVariantList& params) {
    return !query(sql, params).eof();
}

// An unqualified sqlite_master is that of the main file, so tables of attached files are not seen.
bool Connection::hasTable(const QString& name) {
    return exists(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
        {name});
}

qint64 Connection::stepLimit() const {
    return m_state ? m_state->stepLimit : 0;
}

// SQLite calls countSteps once per kStepsPerCall instructions, so the limit works only in steps of
// that size. Zero or less removes the handler. The value is kept in the state so that reopen() can
// carry it over.
void Connection::limitSteps(qint64 steps) {
    if (!m_db || !m_state) return;
    m_state->stepLimit = steps;
    if (steps > 0)
        sqlite3_progress_handler(m_db, kStepsPerCall, countSteps, m_state.get());
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

// One more than the largest key: 41 gives 42, and an empty table, whose max() is NULL, gives 1. It
// reserves nothing. Only inside a transaction started by begin() is another connection kept from
// taking the same key.
qint64 nextKey(Connection& cn, const QString& table, const QString& column) {
    // Names cannot be bound as parameters and go into the SQL as they are, so only letters,
    // digits, "_" and "." pass. The dot allows "schema.table".
    for (const QString& name : {table, column})
        for (QChar c : name)
            if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.'))
                throw DbError(-1, QStringLiteral("Bad table or column name %1.").arg(name), table);
    Recordset rs = cn.query(QStringLiteral("SELECT max(%1) FROM %2").arg(column, table));
    if (rs.eof()) return 1;
    const QVariant top = rs.value(0);
    if (top.isNull()) return 1;
    const qint64 key = readId(top, table + QLatin1Char('.') + column);
    // Tested before the addition, because signed overflow is undefined in C++.
    if (key == std::numeric_limits<qint64>::max())
        throw DbError(kNoKeyLeft,
                      QStringLiteral("No key is left after %1 in %2.%3.").arg(key).arg(table, column), table);
    return key + 1;
}

qint32 nextKey32(Connection& cn, const QString& table, const QString& column) {
    // With 2147483647 in use, nextKey() gives 2147483648, which no longer fits, so this throws
    // instead of wrapping to a negative key.
    const qint64 next = nextKey(cn, table, column);
    if (next > std::numeric_limits<qint32>::max())
        throw DbError(kNoKeyLeft, QStringLiteral("No key is left in %1.%2.").arg(table, column), table);
    return qint32(next);
}

qint64 Connection::lastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Connection::begin() {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first change. The mark is set only when that worked.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    m_state->inTransaction = true;
}
void Connection::commit() {
    // Nothing of a transaction that met a damaged page is kept.
    if (isDamaged()) throw DamagedPage(kDamagedFile, damagedChangeText(m_state->files()), m_state->files());
    // If this throws, the mark stays set, so the transaction still counts as open and can be
    // rolled back.
    execute(QStringLiteral("COMMIT"));
    m_state->inTransaction = false;
}
void Connection::rollback() {
    if (m_state) m_state->inTransaction = false;
    // Closing the connection that met a damaged page undoes its transaction.
    if (isDamaged() && !m_state->borrowed) {
        reopen();
        return;
    }
    // SQLite ends a transaction by itself after some errors, such as a full disk, and a ROLLBACK
    // would then fail for lack of one.
    if (inTransaction()) execute(QStringLiteral("ROLLBACK"));
}
bool Connection::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

// The outermost object begins a real transaction, and one made inside it sets a savepoint: the
// first nested level is "nest1", the next "nest2". Nested objects must end in reverse order of
// their making.
Transaction::Transaction(Connection& cn) : m_cn(cn) {
    if (!m_cn.inTransaction()) {
        m_cn.begin();
        return;
    }
    const QString name = QStringLiteral("nest%1").arg(m_cn.m_state->savepoints + 1);
    m_cn.execute(QStringLiteral("SAVEPOINT ") + name);
    // Counted only after SAVEPOINT worked, as the destructor that would lower the count does not
    // run when the constructor throws.
    ++m_cn.m_state->savepoints;
    m_savepoint = name;
}

Transaction::~Transaction() {
    if (m_done) return;
    try {
        if (m_savepoint.isEmpty()) {
            m_cn.rollback();
        } else if (m_cn.m_state) {
            // Lowered before the statements below, so the count is right even if one of them
            // throws.
            --m_cn.m_state->savepoints;
            if (m_cn.inTransaction()) {
                // ROLLBACK TO undoes the changes but leaves the savepoint in place, and RELEASE
                // then removes it. Both are skipped when SQLite has already ended the whole
                // transaction. Exceptions are swallowed, because one leaving a destructor would
                // end the program.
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
        // Releasing a savepoint only merges its changes into the level around it. They reach the
        // file when the outermost transaction commits.
        m_cn.execute(QStringLiteral("RELEASE ") + m_savepoint);
        if (m_cn.m_state) --m_cn.m_state->savepoints;
    }
    // Set last, so a commit that throws leaves the rollback to the destructor.
    m_done = true;
}

} // namespace db
