// The change of an installation's database password, and the recovery of a
// change that was broken off.
//
// A change re-keys every file into a copy beside it ("X.rekey") and checks
// the copies; then it records its plan (the names it swaps, in order) in
// kJournal, written aside, flushed to the disk and renamed into place. Only
// then does the swap begin: each X becomes X.rekey-old and X.rekey becomes
// X, brevix.ini last; the kept-aside files go, and the plan last of all.
// A plan in the folder therefore means every copy was good: a recovery
// finishes the swap. No plan means no file was swapped: a recovery throws
// the copies away.
#include "platform/datafiles/DataFiles.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/FileHold.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/OwnFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datafiles {

namespace {

const char* const kIniName = "brevix.ini";
const char* const kJournal = "dbpasswd.journal";
const QByteArray kJournalHead = "BREVIX password change 1";
const QString kCopySuffix = QStringLiteral(".rekey");
const QString kOldSuffix = QStringLiteral(".rekey-old");
const QString kStagingPrefix = QStringLiteral(".rekey-"); // staging folders: .rekey-<anything>
// What SQLite keeps beside a file it writes: a copy's are the run's own.
const QStringList kJournalSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"),
                                   QStringLiteral("-shm")};

std::function<void(int)>& swapHook() {
    static std::function<void(int)> hook;
    return hook;
}

void step(int n) {
    if (swapHook()) swapHook()(n);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool renamed(const QString& from, const QString& to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// Waits for the disk to hold the file (or a folder's entries).
void flushToDisk(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One password change or recovery at a time per folder: a lock on the folder
// itself, held for the whole run.
class FolderLock {
public:
    explicit FolderLock(const QString& folder) {
        m_fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) fail(QStringLiteral("The folder %1 cannot be read.").arg(folder), folder);
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            m_busy = errno == EWOULDBLOCK;
            if (!m_busy) {
                // A file system without such locks: nothing to share it with.
                return;
            }
        }
    }
    ~FolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

QString running(const QString& folder) {
    return QStringLiteral("The database password of %1 is being changed now; try again when that has ended.")
        .arg(folder);
}

// A plan is written only when every copy checked out, so the swap can be
// finished by hand without it.
QString finishByHandText() {
    return QStringLiteral(
               "Every re-keyed copy was checked before the plan was written, so the change can be finished "
               "by hand: for every file X of the folder with a copy X%1 beside it, put the copy in X's place "
               "(brevix.ini%1 holds the new password); then remove the files ending in %2 and %3.")
        .arg(kCopySuffix, kOldSuffix, QString::fromLatin1(kJournal));
}

// Why `name` is no file of the folder that a change may swap: a name with a
// separator, "." or "..", or a control character; or one whose file, copy or
// kept-aside file is a link leading out of the folder, or no file. Empty when
// it is one.
QString notAFileOfTheFolder(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("is no plain file name of the folder");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control) return QStringLiteral("holds a control character");
    const QString home = QFileInfo(folder).canonicalFilePath();
    for (const QString& suffix : {QString(), kCopySuffix, kOldSuffix}) {
        const QFileInfo f(inFolder(folder, name + suffix));
        if (f.isSymLink()) {
            const QFileInfo target(f.canonicalFilePath());
            if (f.canonicalFilePath().isEmpty() || target.absolutePath() != home)
                return QStringLiteral("is a link leading out of the folder (to %1)").arg(f.symLinkTarget());
        }
        if (f.exists() && !f.isFile()) return QStringLiteral("is no file");
    }
    return {};
}

// The names the plan swaps, in order; a DbError when the plan cannot be read.
QStringList readPlan(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral(
                 "The plan %1 of a broken-off password change cannot be read (%2). Let the user who "
                 "runs the program and dbpasswd read it. %3")
                 .arg(path, f.errorString(), finishByHandText()),
             path);
    const QList<QByteArray> lines = f.readAll().split('\n');
    QStringList names;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) names << QString::fromUtf8(lines[i]);
    if (lines.first() != kJournalHead || names.isEmpty() || names.last() != QLatin1String(kIniName))
        fail(QStringLiteral("The plan %1 of a broken-off password change is damaged. %2")
                 .arg(path, finishByHandText()),
             path);
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& n : std::as_const(names))
        if (const QString why = notAFileOfTheFolder(folder, n); !why.isEmpty())
            fail(QStringLiteral("The plan %1 of a broken-off password change names \"%2\", which %3: a "
                                "change only swaps files of its own folder, so nothing was done by it. If "
                                "no password change was broken off there, remove the plan.")
                     .arg(path, n, why),
                 path);
    return names;
}

// Records the plan: written aside, on the disk, then given its name.
void writePlan(const QString& folder, const QStringList& names) {
    const QString path = inFolder(folder, QString::fromLatin1(kJournal));
    const QString part = path + QStringLiteral(".part");
    removeFile(part);
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(QStringLiteral("The file %1 cannot be written.").arg(part), part);
    QByteArray text = kJournalHead + '\n';
    for (const QString& n : names)
        text += n.toUtf8() + '\n';
    const bool written = f.write(text) == text.size() && f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    if (!written || !renamed(part, path)) {
        QFile::remove(part);
        fail(QStringLiteral("The file %1 cannot be written.").arg(path), path);
    }
    flushToDisk(folder);
}

// The journals SQLite may have left beside a file.
QStringList journalsOf(const QString& path) {
    QStringList out;
    for (const QString& suffix : kJournalSuffixes)
        out << path + suffix;
    return out;
}

// Everything in the folder, hidden entries and dangling links included, read
// once and matched by name below (as the wildcards *suffix and prefix* would,
// in any letter case).
QFileInfoList folderEntries(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a staging folder holds: brevix.ini, and the part of it being written.
bool isStagedFile(const QString& name) {
    return name == QLatin1String(kIniName) || name == QLatin1String(kIniName) + QStringLiteral(".part");
}

// Staging folders of brevix.ini, a plan never put in place, and the journals
// of copies: a copy killed while it was re-keyed leaves its journal, which
// SQLite would roll into the next copy of that name. A staging folder goes
// only when it is one: this user's folder (not a link to one) holding
// nothing but what a run stages.
bool removeScraps(const QString& folder, const QFileInfoList& entries) {
    bool found = false;
    for (const QFileInfo& f : entries) {
        const QString name = f.fileName();
        if (f.isDir()) {
            if (name.startsWith(kStagingPrefix, Qt::CaseInsensitive) &&
                db::removeLeftFolder(f.filePath(), isStagedFile))
                found = true;
            continue;
        }
        for (const QString& suffix : kJournalSuffixes)
            if (name.endsWith(kCopySuffix + suffix, Qt::CaseInsensitive)) {
                found = true;
                removeFile(f.filePath());
                break;
            }
    }
    const QString part = inFolder(folder, QString::fromLatin1(kJournal) + QStringLiteral(".part"));
    if (exists(part)) {
        found = true;
        removeFile(part);
    }
    return found;
}

// How to give every file of the folder its old password again; `lost`, a
// file to be put back from a backup as well.
QString undoByHandText(const QString& lost = {}) {
    return QStringLiteral(
               "To keep the password that brevix.ini names instead, undo the change by hand: put "
               "each file kept aside as X%1 back in X's place%3, then remove the plan and the files "
               "ending in %2.")
        .arg(kOldSuffix, kCopySuffix,
             lost.isEmpty() ? QString() : QStringLiteral(" and %1 back from a backup").arg(lost));
}

QString cannotFinish(const QString& folder, const QString& plan) {
    return QStringLiteral("The password change of %1 cannot be finished: its plan %2 ").arg(folder, plan);
}

// The password of a brevix.ini (the folder's, or the run's new one beside it).
db::Key keyOf(const QString& folder, const QString& plan, const QString& iniName) {
    const FolderIni ini = readIniFile(inFolder(folder, iniName));
    if (ini.state != FolderIni::Ok)
        fail(cannotFinish(folder, plan) +
                 QStringLiteral("needs %1, which %2. Nothing was swapped by this start. %3")
                     .arg(iniName,
                          ini.state == FolderIni::Missing      ? QStringLiteral("is missing")
                          : ini.state == FolderIni::NoPassword ? QStringLiteral("names no password")
                                                               : QStringLiteral("cannot be read"),
                          undoByHandText()),
             ini.path);
    return db::Key::fromPassword(ini.password);
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Why `copy` is no re-keyed copy of `file`: the copy opens with the new key
// and holds the tables and rows that `file` holds with the old one. Empty
// when it is.
QString notACopyOf(const QString& copy, const db::Key& newKey, const QString& file, const db::Key& oldKey) {
    const QString copyName = QFileInfo(copy).fileName(), name = QFileInfo(file).fileName();
    db::Connection c, o;
    // A file kept busy says nothing of what it holds: the recovery stops, saying so.
    try {
        // The copy is read as it lies: a journal beside it is none of the run's.
        c.openReadOnly(copy, newKey);
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) throw;
        return QStringLiteral("%1 does not open with the new password").arg(copyName);
    }
    try {
        db::openOwnFile(o, file, oldKey);
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) throw;
        return QStringLiteral("%1 does not open with the password it had").arg(name);
    }
    try {
        const QString schema =
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
        QStringList tables;
        db::Recordset a = c.query(schema), b = o.query(schema);
        std::vector<QVariant> ra, rb;
        for (; !a.eof() && !b.eof(); a.next(), b.next()) {
            a.readRow(ra);
            b.readRow(rb);
            if (ra != rb) return QStringLiteral("its tables are not those of %1").arg(name);
            if (ra[0].toString() == QLatin1String("table") &&
                !ra[3].toString().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
                tables << ra[1].toString();
        }
        if (!a.eof() || !b.eof()) return QStringLiteral("its tables are not those of %1").arg(name);
        for (const QString& t : std::as_const(tables)) {
            // The same tables of two copies of one file: their rows come in the same order.
            const QString all = QStringLiteral("SELECT * FROM ") + quotedName(t);
            db::Recordset x = c.query(all), y = o.query(all);
            for (; !x.eof() && !y.eof(); x.next(), y.next()) {
                x.readRow(ra);
                y.readRow(rb);
                if (ra != rb) return QStringLiteral("its rows of %1 are not those of %2").arg(t, name);
            }
            if (!x.eof() || !y.eof())
                return QStringLiteral("its rows of %1 are not those of %2").arg(t, name);
        }
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) throw;
        qWarning("Comparing a copy with %s: %s", qPrintable(name), e.what());
        return QStringLiteral("it cannot be read beside %1").arg(name);
    }
    return {};
}

// True when the pages of `cn`'s file pass SQLite's quick check.
bool passesQuickCheck(db::Connection& cn) {
    return cn.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok");
}

// Checks, before anything is swapped, that each file is in one of the three
// states a run leaves (its copy beside it; kept aside with its copy beside
// it; swapped), and that each copy still to be put in place is the run's
// re-keyed copy of the file it replaces: a plan finishes only the change
// that wrote it.
void checkSwap(const QString& folder, const QString& plan, const QStringList& names) {
    std::optional<db::Key> newKey, oldKey;
    for (const QString& n : names) {
        const QString path = inFolder(folder, n);
        const QString copy = path + kCopySuffix;
        const QString old = path + kOldSuffix;
        const bool hasCopy = exists(copy), hasFile = exists(path), keptAside = exists(old);
        if (hasCopy ? !hasFile && !keptAside : !hasFile)
            fail(cannotFinish(folder, plan) +
                     QStringLiteral(
                         "names the file %1, which is missing%2. Nothing was swapped by this start. "
                         "If %1 is gone for good, take its line out of the plan%3 and start "
                         "again: the change is then finished for the other files. %4")
                         .arg(n,
                              hasCopy
                                  ? QStringLiteral(" (its re-keyed copy %1 is there)").arg(n + kCopySuffix)
                              : keptAside
                                  ? QStringLiteral(" (%1 is the file as it was before the change)")
                                        .arg(n + kOldSuffix)
                                  : QStringLiteral(", as is its re-keyed copy %1").arg(n + kCopySuffix),
                              hasCopy ? QStringLiteral(", remove %1").arg(n + kCopySuffix) : QString(),
                              undoByHandText(keptAside ? QString() : n)),
                 path);
        if (!hasCopy) continue; // swapped already
        if (hasFile && keptAside)
            fail(QStringLiteral("The password change of %1 cannot be finished: %2 is there both as it "
                                "was and as kept aside.")
                     .arg(folder, n),
                 path);
        // brevix.ini goes last: while a file waits for its copy, brevix.ini
        // names the password it has, and brevix.ini.rekey the new one.
        if (n == QLatin1String(kIniName)) continue;
        if (!newKey) newKey = keyOf(folder, plan, QLatin1String(kIniName) + kCopySuffix);
        if (!oldKey) oldKey = keyOf(folder, plan, QLatin1String(kIniName));
        if (const QString why = notACopyOf(copy, *newKey, hasFile ? path : old, *oldKey); !why.isEmpty())
            fail(cannotFinish(folder, plan) +
                     QStringLiteral("would put %1 in place of %2, and %3: it is no copy that a change of "
                                    "the password made of %2. Both are left as they are; nothing was swapped "
                                    "by this start. %4")
                         .arg(n + kCopySuffix, n, why, undoByHandText()),
                 copy);
    }
}

// Finishes the swap the plan records: each file is taken from its state to
// the last; then the kept-aside files and the plan go.
void finishSwap(const QString& folder, const QString& plan, const QStringList& names) {
    checkSwap(folder, plan, names);
    for (const QString& n : names) {
        const QString path = inFolder(folder, n);
        const QString copy = path + kCopySuffix;
        const QString old = path + kOldSuffix;
        if (!exists(copy)) continue; // swapped already
        if (exists(path) && !renamed(path, old))
            fail(QStringLiteral("The file %1 cannot be renamed.").arg(path), path);
        if (!renamed(copy, path)) fail(QStringLiteral("The file %1 cannot be renamed.").arg(copy), copy);
    }
    flushToDisk(folder);
    for (const QString& n : names)
        removeFile(inFolder(folder, n) + kOldSuffix);
    removeFile(plan);
    flushToDisk(folder);
}

// A brevix.ini its group could read stays readable to that group (and to
// no other); when the new file cannot be given that group it stays owner-only.
void keepGroupRead(const QString& oldIni, const QString& newIni) {
    struct stat was;
    if (::stat(native(oldIni).constData(), &was) != 0 || !(was.st_mode & S_IRGRP)) return;
    struct stat now;
    if (::stat(native(newIni).constData(), &now) != 0) return;
    if (now.st_gid != was.st_gid && ::chown(native(newIni).constData(), uid_t(-1), was.st_gid) != 0) return;
    if (::chmod(native(newIni).constData(), S_IRUSR | S_IWUSR | S_IRGRP) != 0)
        fail(QStringLiteral("The file %1 cannot be written.").arg(newIni), newIni);
}

// The recovery, with the folder's lock held.
Recovery recoverLocked(const QString& folder) {
    const QString plan = inFolder(folder, QString::fromLatin1(kJournal));
    if (exists(plan)) {
        finishSwap(folder, plan, readPlan(plan));
        removeScraps(folder, folderEntries(folder));
        return Recovery::Finished;
    }
    // No plan: nothing was swapped, so the copies are only thrown away. A
    // copy lies beside its file; a name ending so with no file beside it is
    // none of a run's.
    const QFileInfoList entries = folderEntries(folder);
    bool found = removeScraps(folder, entries);
    for (const QFileInfo& f : entries)
        if (!f.isDir() && f.fileName().endsWith(kCopySuffix, Qt::CaseInsensitive) &&
            exists(inFolder(folder, f.fileName().chopped(kCopySuffix.size())))) {
            found = true;
            removeFile(f.filePath());
        }
    return found ? Recovery::Undone : Recovery::None;
}

// The database files of the folder, as bare names in a stable order.
QStringList databaseFiles(const QString& folder, const db::Key& key) {
    QStringList names;
    QHash<QString, QString> byLowerName;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        byLowerName.insert(f.fileName().toLower(), f.fileName());
        const QString suffix = f.suffix().toLower();
        if (suffix == QLatin1String("mdb") || suffix == QLatin1String("sdb") ||
            suffix == QLatin1String("tpl"))
            names << f.fileName();
    }
    // Year files may have any name (in any letter case): VLSYSDB.MDB names them.
    const QString sys = byLowerName.value(installedName(FileKind::System).toLower());
    if (!sys.isEmpty()) {
        db::Connection cn;
        cn.open(inFolder(folder, sys), key);
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT DbName FROM OldMst ORDER BY OldId"));
             !rs.eof(); rs.next()) {
            const QString found = byLowerName.value(rs.value(0).toString().trimmed().toLower());
            if (!found.isEmpty() && !names.contains(found)) names << found;
        }
    }
    return names;
}

} // namespace

void setPasswordSwapHook(std::function<void(int)> hook) {
    swapHook() = std::move(hook);
}

Recovery recoverPasswordChange(const QString& folder) {
    FolderLock lock(folder);
    if (lock.busy()) return Recovery::Running;
    return recoverLocked(folder);
}

QStringList changePassword(const QString& folder, const QString& newPassword) {
    if (newPassword.isEmpty() || newPassword.contains(QLatin1Char('\n')) ||
        newPassword.contains(QLatin1Char('\r')))
        fail(QStringLiteral("A database password must be one line of text."));
    FolderLock lock(folder);
    if (lock.busy()) fail(running(folder), folder);
    recoverLocked(folder);
    const QDir dir(folder);
    const QStringList keptAside =
        dir.entryList({QStringLiteral("*") + kOldSuffix}, QDir::Files | QDir::Hidden);
    if (!keptAside.isEmpty())
        fail(
            QStringLiteral("The folder %1 holds %2, kept aside by an earlier password change; put it back or "
                           "remove it first.")
                .arg(folder, keptAside.first()),
            folder);

    const QString oldPassword = folderPassword(folder);
    if (newPassword == oldPassword) fail(QStringLiteral("The folder has that password already."));
    const db::Key oldKey = db::Key::fromPassword(oldPassword);
    const db::Key newKey = db::Key::fromPassword(newPassword);
    const QStringList names = databaseFiles(folder, oldKey);
    for (const QString& n : names + QStringList{QString::fromLatin1(kIniName)})
        if (const QString why = notAFileOfTheFolder(folder, n); !why.isEmpty())
            fail(QStringLiteral("The database password of %1 cannot be changed: %2 %3, and a change only "
                                "swaps files of its own folder.")
                     .arg(folder, n, why),
                 folder);

    // Every file held alone for the whole run: one open elsewhere stops it here.
    std::vector<std::unique_ptr<db::FileHold>> holds;
    for (const QString& n : names)
        holds.push_back(std::make_unique<db::FileHold>(inFolder(folder, n)));

    CreatedFiles copies;
    for (const QString& n : names) {
        const QString path = inFolder(folder, n);
        const QString copy = path + kCopySuffix;
        removeFile(copy);
        // A journal beside the copy is not this run's (the recovery removed
        // every earlier one): opening the copy would roll it in.
        for (const QString& journal : journalsOf(copy))
            if (exists(journal))
                fail(QStringLiteral("The file %1 was left by another program or an earlier password change; "
                                    "remove it and run the change again.")
                         .arg(journal),
                     journal);
        copies.add(copy);
        for (const QString& journal : journalsOf(copy))
            copies.add(journal);
        try {
            {
                // Opening it finishes what a broken-off write left behind.
                db::Connection cn;
                cn.open(path, oldKey);
            }
            if (!QFile::copy(path, copy))
                fail(QStringLiteral("The copy %1 cannot be written.").arg(copy), copy);
            {
                db::Connection cn;
                cn.open(copy, oldKey);
                cn.executeScript(QStringLiteral("PRAGMA rekey = \"") + QString::fromLatin1(newKey.literal()) +
                                 QStringLiteral("\";"));
            }
            db::Connection check;
            check.open(copy, newKey);
            if (!passesQuickCheck(check)) {
                // The copy holds what the file held: the file itself is damaged,
                // unless it reads sound and the copy came back wrong from the disk.
                db::Connection file;
                file.open(path, oldKey);
                fail(
                    passesQuickCheck(file)
                        ? QStringLiteral("its re-keyed copy %1 did not read back as it was written: the disk "
                                         "may be failing. Ask whoever looks after this computer to check the "
                                         "disk, then change the password again.")
                              .arg(QFileInfo(copy).fileName())
                        : QStringLiteral("it is damaged: its pages do not pass the database's own check. "
                                         "Restore it from a backup (a copy of the program folder), then "
                                         "change the password again."),
                    copy);
            }
            check.close();
            flushToDisk(copy);
        } catch (const db::DbError& e) {
            fail(QStringLiteral("The file %1 could not be given the new password: %2")
                     .arg(n, db::ClerkText(e, db::Undone::Step)),
                 path);
        }
    }
    const QString ini = inFolder(folder, QString::fromLatin1(kIniName));
    const QString newIni = ini + kCopySuffix;
    removeFile(newIni);
    copies.add(newIni);
    {
        // The new brevix.ini is written beside the old one, then swapped in with the files.
        QTemporaryDir staging(inFolder(folder, QStringLiteral(".rekey-XXXXXX")));
        if (!staging.isValid()) fail(QStringLiteral("The folder %1 cannot be written.").arg(folder), folder);
        writeIni(staging.path(), newPassword);
        keepGroupRead(ini, inFolder(staging.path(), QString::fromLatin1(kIniName)));
        if (!renamed(inFolder(staging.path(), QString::fromLatin1(kIniName)), newIni))
            fail(QStringLiteral("The file %1 cannot be written.").arg(newIni), newIni);
        flushToDisk(newIni);
    }

    QStringList swapped = names;
    swapped << QString::fromLatin1(kIniName);
    step(0);
    writePlan(folder, swapped);
    // From here on the copies are the plan's: a recovery puts them in place.
    copies.dismiss();
    int steps = 1;
    step(steps);

    // The swap: each old file is kept aside until every new one is in place.
    QStringList done;
    bool broken = false;
    for (const QString& n : std::as_const(swapped)) {
        const QString path = inFolder(folder, n);
        if (!renamed(path, path + kOldSuffix)) {
            broken = true;
            break;
        }
        step(++steps);
        if (!renamed(path + kCopySuffix, path)) {
            renamed(path + kOldSuffix, path);
            broken = true;
            break;
        }
        step(++steps);
        done << n;
    }
    if (broken) {
        // Undone file by file; what cannot be undone is left to the plan.
        bool undone = true;
        for (const QString& n : std::as_const(done)) {
            const QString path = inFolder(folder, n);
            undone = undone && renamed(path, path + kCopySuffix) && renamed(path + kOldSuffix, path);
        }
        if (!undone)
            fail(QStringLiteral("The files of %1 could not be swapped for their re-keyed copies, nor all put "
                                "back; the next start of the program or run of dbpasswd finishes the change.")
                     .arg(folder),
                 folder);
        flushToDisk(folder);
        removeFile(inFolder(folder, QString::fromLatin1(kJournal)));
        for (const QString& n : std::as_const(swapped))
            QFile::remove(inFolder(folder, n) + kCopySuffix);
        fail(
            QStringLiteral("The files of %1 could not be swapped for their re-keyed copies; every file is as "
                           "it was.")
                .arg(folder),
            folder);
    }
    flushToDisk(folder);
    for (qsizetype i = 0; i < swapped.size(); ++i) {
        QFile::remove(inFolder(folder, swapped[i]) + kOldSuffix);
        if (i == 0 || i == swapped.size() - 1) step(++steps);
    }
    removeFile(inFolder(folder, QString::fromLatin1(kJournal)));
    flushToDisk(folder);
    step(++steps);
    return names;
}

} // namespace datafiles
