#include "reports/WorkFolder.h"

#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace reports {

namespace {

const QString kPrefix = QStringLiteral("brevix-print-");

// The room a folder's files took, and what its disk has left, when a run
// that wrote them failed.
struct LostRun {
    QStringList folders;
    qint64 taken = 0;
    qint64 free = -1;
};

std::optional<LostRun>& lastLost() {
    thread_local std::optional<LostRun> lost;
    return lost;
}

qint64 bytesIn(const QString& folder) {
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        n += it.nextFileInfo().size();
    return n;
}

qint64 freeBytes(const QString& folder) {
    struct statvfs st;
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

LostRun measure(const QString& folder) {
    return LostRun{{folder}, bytesIn(folder), freeBytes(folder)};
}

QString size(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The process that made a work folder, from its name; 0 when the name holds none.
pid_t ownerOf(const QString& name) {
    if (!name.startsWith(kPrefix)) return 0;
    const QString rest = name.mid(kPrefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash <= 0) return 0;
    bool ok = false;
    const qint64 pid = rest.left(dash).toLongLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

bool processAlive(pid_t pid) {
    // EPERM: it lives, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

WorkFolder::WorkFolder(const QString& temp) {
    lastLost().reset();
    QByteArray name = QFile::encodeName(
        QDir(temp).filePath(kPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(name.data())) return;
    m_path = QFile::decodeName(name);
    // Held for as long as the folder lives: a sweep of another process
    // leaves a held folder alone.
    m_lock = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0) ::flock(m_lock, LOCK_SH);
}

WorkFolder::~WorkFolder() {
    if (m_path.isEmpty()) return;
    if (std::uncaught_exceptions() > 0) {
        // A run's folders go one after the other: their room adds up.
        const LostRun now = measure(m_path);
        std::optional<LostRun>& lost = lastLost();
        if (lost) {
            lost->folders << now.folders;
            lost->taken += now.taken;
            lost->free = now.free;
        } else {
            lost = now;
        }
    }
    QDir(m_path).removeRecursively();
    if (m_lock >= 0) ::close(m_lock);
}

QString WorkFolder::filePath(const QString& name) const {
    return QDir(m_path).filePath(name);
}

int RemoveDeadWorkFolders(const QString& temp) {
    int removed = 0;
    const QDir dir(temp);
    for (const QFileInfo& f : dir.entryInfoList({kPrefix + QStringLiteral("*")},
                                                QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const pid_t owner = ownerOf(f.fileName());
        if (owner == 0 || owner == ::getpid() || processAlive(owner) || f.isSymLink()) continue;
        const QByteArray path = QFile::encodeName(f.filePath());
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A process of another pid namespace may still hold it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QDir(f.filePath()).removeRecursively()) ++removed;
        ::close(fd);
    }
    return removed;
}

QString WorkFailureText(const std::exception& e, const QString& liveFile) {
    const auto* dbe = dynamic_cast<const db::DbError*>(&e);
    const QString own = dbe ? dbe->description() : QString::fromLocal8Bit(e.what());
    std::optional<LostRun> lost = std::exchange(lastLost(), std::nullopt);
    if (!liveFile.isEmpty()) lost = measure(QFileInfo(liveFile).absolutePath());
    if (!dbe || db::kindOf(*dbe) != db::ErrorKind::DiskFull || !lost) return own;
    QString text =
        QStringLiteral("The disk of the temporary folder is full: the work files in %1 had taken %2 when it "
                       "filled up, and the run needs more room than that.")
            .arg(QDir::toNativeSeparators(lost->folders.join(QStringLiteral(" and "))), size(lost->taken));
    if (lost->free >= 0) text += QStringLiteral(" %1 is free there now.").arg(size(lost->free));
    return text + QStringLiteral(" Make more than %1 free in %2, or start the program with TMPDIR set to a "
                                 "folder with that room, and run it again.")
                      .arg(size(lost->taken),
                           QDir::toNativeSeparators(QFileInfo(lost->folders.first()).absolutePath()));
}

} // namespace reports
