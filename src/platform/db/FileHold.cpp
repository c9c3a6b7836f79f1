/*
 * Keeps one locked descriptor for each held database file, in a table that the whole process
 * shares under one mutex. A connection joins the file's entry, or makes it with a shared lock, and
 * its key is later handed back to release it. A FileHold makes the entry with an exclusive lock
 * and refuses a file that already has one. The descriptor is closed once neither a connection nor
 * a FileHold needs it.
 */
#include "platform/db/FileHold.h"

#include "platform/db/ConnState.h"
#include "platform/db/ErrorKind.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sqlcipher/sqlite3.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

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

// stat follows symbolic links, so two paths to one file give the same key, such as 2049:131 for
// device 2049 and inode 131. Empty when stat fails.
QByteArray inodeKey(const QByteArray& nativePath) {
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0) return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
}

} // namespace

QByteArray holdForConnection(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray key = inodeKey(native);
    if (key.isEmpty()) return {};
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(key);
    if (it != heldFiles().end()) {
        // Under a FileHold of this process the connection is only counted; the lock stays
        // exclusive until the FileHold ends.
        ++it->connections;
        return key;
    }
    // A flock lock belongs to the open file description, so a program started with an inherited
    // copy would keep the file locked.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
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
    // From 2 the count drops to 1 and the entry stays; at 0 it still stays while a FileHold has
    // it, whose destructor then closes it.
    if (--it->connections > 0 || it->alone) return;
    ::close(it->fd);
    heldFiles().erase(it);
}

FileHold::FileHold(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const QByteArray key = inodeKey(native);
    if (key.isEmpty())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The file %1 cannot be read.").arg(path), path);
    QMutexLocker lock(&heldMutex());
    auto it = heldFiles().find(key);
    // An entry of another FileHold refuses too, even with no connection counted.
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

} // namespace db
