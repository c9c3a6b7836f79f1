/*
 * Opens and removes leftover folders by descriptor, so that the checks and the deletions concern
 * the same folder even if its name changes hands. removeLeftFolder takes its descriptor from
 * openOwnFolder, locks it, judges the entries, and only then unlinks them and removes the folder.
 */
#include "platform/db/OwnFolder.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

int openOwnFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat seen;
    if (::lstat(name.constData(), &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != ::getuid())
        return -1;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat opened;
    // Between lstat and open the name may come to lead elsewhere; the same device and inode show
    // that the folder opened is the one whose owner was checked.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool removeLeftFolder(const QString& path, const std::function<bool(const QString& name)>& isOwn) {
    const int fd = openOwnFolder(path);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and fd keeps
    // the lock.
    const int listFd = ::dup(fd);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    QList<QByteArray> names;
    bool own = true;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (n == "." || n == "..") continue;
        struct stat st;
        if (::fstatat(fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            !isOwn(QFile::decodeName(n))) {
            own = false;
            break;
        }
        names << n;
    }
    ::closedir(dir);
    if (!own) return false;
    // Removed through the folder that was checked, whatever its name leads to now.
    for (const QByteArray& n : std::as_const(names))
        if (::unlinkat(fd, n.constData(), 0) != 0) return false;
    // rmdir goes by name, so the name must still lead to the held folder.
    struct stat held, named;
    const QByteArray name = QFile::encodeName(path);
    if (::fstat(fd, &held) != 0 || ::lstat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino)
        return false;
    return ::rmdir(name.constData()) == 0;
}

} // namespace db
