/*
 * Turns failed SQLite calls into the data layer's errors and keeps finished statements for reuse.
 * A failure goes through raise(), which uses the message parsers and text builders above it to
 * choose the error thrown. It also reads what was noted while the statement ran, so
 * startStatement() has to clear those notes before each new statement. Statement handles leave the
 * idle cache through take() and come back through give(), which files them under their SQL text.
 */
#include "platform/db/ConnState.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ErrorKind.h"

#include <QDir>
#include <QStorageInfo>
#include <QStringList>

#include <cerrno>
#include <utility>

namespace db {

QString refusedByLibrary(const QString& message) {
    static const struct {
        QLatin1String lead, tail, what;
    } forms[] = {
        {QLatin1String("no such function: "), QLatin1String(""), QLatin1String("the SQL function ")},
        {QLatin1String("unknown function: "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("unsafe use of "), QLatin1String("()"), QLatin1String("the SQL function ")},
        {QLatin1String("no such module: "), QLatin1String(""), QLatin1String("the table module ")}};
    // The strict size test keeps out a message that names nothing. "unsafe use of foo()" gives
    // "the SQL function foo".
    for (const auto& f : forms)
        if (message.startsWith(f.lead) && message.endsWith(f.tail) &&
            message.size() > f.lead.size() + f.tail.size())
            return f.what + message.mid(f.lead.size(), message.size() - f.lead.size() - f.tail.size());
    return {};
}

QString malformedObject(const QString& message) {
    static const QLatin1String lead("malformed database schema (");
    if (!message.startsWith(lead)) return {};
    // Without a closing bracket the name stays empty, and raise() then goes on to judge the error
    // by its number.
    const qsizetype end = message.indexOf(QLatin1Char(')'), lead.size());
    const QString name = end < 0 ? QString() : message.mid(lead.size(), end - lead.size());
    // SQLite names no object when the schema's own pages are damaged.
    return name == QLatin1String("?") ? QString() : name;
}

bool damagedSchema(const QString& message) {
    return message.startsWith(QLatin1String("malformed database schema (?)"));
}

QString damagedText(const QString& files) {
    return DamagedText(files, Undone::Read);
}

// Undone::Save adds "so nothing was saved", which the wording for a read leaves out.
QString damagedChangeText(const QString& files) {
    return DamagedText(files, Undone::Save);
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

qint64 waitedSince(WaitClock::time_point started) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(WaitClock::now() - started).count();
}

ConnState::~ConnState() {
    {
        // Leaves the shared set first, under its lock, so that whoever walks the set with the lock
        // held finds no state already being torn down. The handle in db is not closed here.
        QMutexLocker lock(&openStatesMutex());
        openStates().remove(this);
    }
    clear();
    releaseForConnection(hold);
    for (const QByteArray& h : std::as_const(attachedHolds))
        releaseForConnection(h);
}

void ConnState::startStatement() {
    refused.clear();
    steps = 0;
    overLimit = false;
}

void ConnState::clear() {
    // Once the library is gone even finalizing would be a call into it, so the handles are just
    // dropped.
    if (g_libraryGone) return;
    for (auto& list : idle)
        for (sqlite3_stmt* st : list)
            sqlite3_finalize(st);
    idle.clear();
    idleCount = 0;
}

// Hands out the statement given back last, or null when none is idle. The handle is out of the
// cache until give(), so two users never share one.
sqlite3_stmt* ConnState::take(const QString& sql) {
    auto it = idle.find(sql);
    if (it == idle.end() || it->isEmpty()) return nullptr;
    sqlite3_stmt* st = it->takeLast();
    if (it->isEmpty()) idle.erase(it);
    --idleCount;
    return st;
}

void ConnState::give(sqlite3_stmt* st) {
    if (g_libraryGone) return;
    sqlite3_reset(st);
    // sqlite3_reset keeps the bound values; without this the next user would inherit them.
    sqlite3_clear_bindings(st);
    const QString sql = QString::fromUtf8(sqlite3_sql(st));
    QList<sqlite3_stmt*>& list = idle[sql];
    if (list.size() >= kIdlePerSql || idleCount >= kIdleTotal) {
        // The lookup above creates an empty list for a new SQL text. With 256 statements already
        // idle that list would stay behind unused.
        if (list.isEmpty()) idle.remove(sql);
        sqlite3_finalize(st);
        return;
    }
    list.append(st);
    ++idleCount;
}

// The order of the tests decides the error: an unreadable schema object comes first and does not
// mark the connection; damage comes next and hides every later cause.
void ConnState::raise(int rc, const QString& message, const QString& source,
                      std::optional<WaitClock::time_point> started) {
    lastMessage = message;
    // The schema read again after another program changed it (SQLite
    // names the table or index whose text it cannot take).
    if (const QString unreadable = malformedObject(message); !unreadable.isEmpty())
        throw DbError(SQLITE_NOTADB, unreadableObjectText(files(), unreadable), path);
    const DbError raw(rc, message, source);
    const ErrorKind kind = kindOf(raw);
    // A page that fails its check is a damaged page of an open file. After
    // one, the cipher library answers every call on the connection with an
    // error of its own choosing, which is the damage again.
    if (damaged || kind == ErrorKind::Damaged || kind == ErrorKind::NotOurs) {
        damaged = true;
        throw DamagedPage(kDamagedFile, damagedText(files()), files());
    }
    if (atSizeLimit(kind)) throw DbError(kSizeLimit, message, source);
    // A function or module this SQLite is built without, or one that SQL
    // stored in a file may not call, is refused as one the program never uses.
    if (refused.isEmpty() && kind == ErrorKind::Other) refused = refusedByLibrary(message);
    if (!refused.isEmpty()) {
        // Emptied as it is read, so that a later failure is not blamed on this refusal.
        const QString what = std::exchange(refused, {});
        throw DbError(kRefusedUse,
                      QStringLiteral("A statement on %1 asks for %2, which this program never uses; it "
                                     "was refused.")
                          .arg(files(), what),
                      source);
    }
    // The step limit's progress handler interrupted the statement.
    if (std::exchange(overLimit, false))
        throw DbError(kStepLimit,
                      QStringLiteral("Reading %1 was stopped: one statement went on past %2 million steps. "
                                     "The file holds far more than this program's files, or was made "
                                     "elsewhere to keep its reader going for ever.")
                          .arg(files())
                          .arg(stepLimit / 1000000.0),
                      source);
    // Without a start time the plain error is thrown, and BusyWaitMs answers -1 for it.
    if (started && kind == ErrorKind::Busy) throw BusyError(rc, message, source, waitedSince(*started));
    throw raw;
}

QString ConnState::files() const {
    QStringList all{path};
    all += attached.values();
    return all.join(QStringLiteral(" or "));
}

bool ConnState::atSizeLimit(ErrorKind kind) const {
    if (kind == ErrorKind::DiskError) return db && sqlite3_system_errno(db) == EFBIG;
    if (kind != ErrorKind::DiskFull) return false;
    QStringList places{path, QDir::tempPath(), QStringLiteral("/var/tmp")};
    places += attached.values();
    constexpr qint64 kRoom = qint64(64) << 20;
    // One disk with less than 64 MiB free is enough to call it a full disk. Places whose storage
    // cannot be queried are passed over.
    for (const QString& p : std::as_const(places)) {
        const QStorageInfo disk(p);
        if (disk.isValid() && disk.isReady() && disk.bytesAvailable() < kRoom) return false;
    }
    return true;
}

} // namespace db
