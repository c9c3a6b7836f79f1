/*
 * Judges a path by the kind of entry it names and words the result for the user. notAFileReason
 * asks the system about the entry itself and, for a link, about its target, and an empty answer
 * means a regular file. requireFile turns any other answer into a DbError carrying
 * SQLITE_CANTOPEN.
 */
#include "platform/db/NotAFile.h"

#include "platform/db/ConnState.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace db {

void requireFile(const QString& path) {
    const QString why = notAFileReason(path);
    if (why.isEmpty()) return;
    // exists() follows links, so a link to a missing target counts as absent too; the isSymLink()
    // test sends that case to the message below, which names the target.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The database file %1 does not exist.").arg(path),
                      path);
    throw DbError(SQLITE_CANTOPEN,
                  QStringLiteral("The database file %1 cannot be opened: %2.").arg(path, why), path);
}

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
    // For a link to a folder the text reads "it is a link to /x, a folder, not a file"; without a
    // link it starts at "it is ".
    const QString prefix = link.isEmpty() ? QStringLiteral("it is ") : link;
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return prefix + QStringLiteral("a folder, not a file");
    if (S_ISFIFO(st.st_mode)) return prefix + QStringLiteral("a named pipe (FIFO), not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return prefix + QStringLiteral("a device, not a file");
    if (S_ISSOCK(st.st_mode)) return prefix + QStringLiteral("a socket, not a file");
    return prefix + QStringLiteral("not a regular file");
}

} // namespace db
