#include "reports/WorkFolder.h"

#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/OwnFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>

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

// The machine and process that made a work folder, from its name
// ("brevix-print-<machine>-<pid>-XXXXXX"). Folders of the earlier naming
// ("brevix-print-<pid>-XXXXXX") name no machine: `machine` is empty.
struct Owner {
    QString machine;
    pid_t pid = 0; // 0: the name holds none
};

Owner ownerOf(const QString& name) {
    if (!name.startsWith(kPrefix)) return {};
    // The part mkdtemp() fills holds no "-": the others are found from the end.
    const QString rest = name.mid(kPrefix.size());
    const qsizetype last = rest.lastIndexOf(QLatin1Char('-'));
    if (last <= 0) return {};
    const QString head = rest.left(last);
    const qsizetype dash = head.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = head.mid(dash + 1).toLongLong(&ok);
    if (!ok || pid <= 0 || dash == 0) return {};
    return {dash < 0 ? QString() : head.left(dash), pid_t(pid)};
}

bool processAlive(pid_t pid) {
    // EPERM: it lives, under another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

QString MachineTag(const QString& hostName, const QByteArray& machineId) {
    QString readable;
    for (QChar c : hostName.left(40))
        readable += c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')
                        ? c
                        : QChar(u'_');
    if (readable.isEmpty()) readable = QStringLiteral("localhost");
    // The readable part may be shared; the raw name and the machine's id are not.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(machineId);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(hostName.toUtf8());
    return readable + QLatin1Char('.') + QString::fromLatin1(hash.result().toHex().left(12));
}

QString ThisMachineTag() {
    static const QString tag = MachineTag(QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
    return tag;
}

WorkFolder::WorkFolder(const QString& temp) {
    lastLost().reset();
    QByteArray name =
        QFile::encodeName(QDir(temp).filePath(kPrefix + ThisMachineTag() + QLatin1Char('-') +
                                              QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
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
        // A temporary folder may be shared by several machines, whose
        // processes this one cannot see: only this machine's folders go.
        // Folders of the earlier naming say no machine and stay.
        const Owner owner = ownerOf(f.fileName());
        if (owner.pid == 0 || owner.machine != ThisMachineTag() || owner.pid == ::getpid() ||
            processAlive(owner.pid) || f.isSymLink())
            continue;
        const int fd = db::openOwnFolder(f.filePath());
        if (fd < 0) continue;
        // A process of another pid namespace may still hold it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && QDir(f.filePath()).removeRecursively()) ++removed;
        ::close(fd);
    }
    return removed;
}

QString WorkFailureText(const std::exception& e, const QString& liveFile) {
    const auto* dbe = dynamic_cast<const db::DbError*>(&e);
    const QString own = db::ClerkText(e, db::Undone::Report);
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
