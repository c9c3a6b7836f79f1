#include "MkData.h"
#include "SampleInvoices.h"
#include "SampleQuotations.h"

#include "platform/datafiles/Seed.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/NotAFile.h"
#include "platform/db/OpenForReading.h"
#include "platform/db/OwnFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mkdata {

using namespace datafiles;

namespace {

const int kSampleCompany = 1;
// The password a new installation ships with; brevix.ini says what a folder uses.
const char* const kShippedPassword = "qv5871mkp";

QList<Year> sampleYears(const QJsonObject& doc) {
    QList<Year> years;
    for (const QJsonValue& b : doc.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject o = b.toObject();
        if (o.value(QStringLiteral("table")).toString() != QLatin1String("OldMst")) continue;
        const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
        auto col = [&](const char* n) {
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].toString().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return i;
            fail(QStringLiteral("The sample years lack the column %1.").arg(QLatin1String(n)));
        };
        const int cId = col("OldId"), cNew = col("NewId"), cFr = col("OldFrDt"), cTo = col("OldToDt"),
                  cDb = col("DbName");
        for (const QJsonValue& rv : o.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray r = rv.toArray();
            if (r[cNew].toInt() != kSampleCompany) continue;
            Year y;
            y.oldId = r[cId].toInt();
            y.from = QDate::fromString(r[cFr].toString(), Qt::ISODate);
            y.to = QDate::fromString(r[cTo].toString(), Qt::ISODate);
            y.dbName = r[cDb].toString();
            years << y;
        }
    }
    if (years.isEmpty()) fail(QStringLiteral("The sample has no financial year."));
    return years;
}

} // namespace

void buildTemplates(const QString& folder) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    if (!QFileInfo::exists(inFolder(folder, QStringLiteral("brevix.ini"))))
        writeIni(folder, QString::fromLatin1(kShippedPassword));
    datafiles::buildTemplates(folder);
}

namespace {

// Builds the whole sample into `folder`, a new folder holding only brevix.ini.
void makeSampleFiles(const QString& folder) {
    buildTemplates(folder);
    const db::Key key = db::Key::fromPassword(folderPassword(folder));
    const QJsonObject company = readSeed(QStringLiteral("sample-company.json"));
    const QList<Year> years = sampleYears(company);

    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        copyFile(inFolder(folder, templateName(k)), inFolder(folder, installedName(k)));
    createCompanyFiles(folder, kSampleCompany, years);

    OpenFiles files(folder, kSampleCompany, years, key, true);
    for (const char* seed : {"sample-company.json", "sample-masters.json", "sample-documents.json"})
        applySeed(readSeed(QString::fromLatin1(seed)), files.target());
    files.commit();
    {
        // The first year's orders are entered in the window with taxes per line.
        db::Connection cn;
        cn.open(inFolder(folder, companyFileName(FileKind::FormDefs, kSampleCompany)), key);
        cn.execute(
            QStringLiteral("UPDATE FormDef SET FormName = ? WHERE NewId = ? AND OldId = ? AND MenuName = ?"),
            {QStringLiteral("frmPO"), kSampleCompany, years.first().oldId, QStringLiteral("mnuPurOrd1")});
    }
    makeSampleInvoices(folder, key);
    makeSampleSchedule(folder, key);
    makeSampleQuotations(folder, key);
    makeChargesCompany(folder, key);
}

// The companies the folder's company list names ("1 SAHYADRI ..."), read
// with `password`; the reason it cannot be read in `why` instead.
QStringList listedCompanies(const QString& list, const QString& password, QString* why) {
    if (const QString kind = db::notAFileReason(list); !kind.isEmpty()) {
        *why = kind;
        return {};
    }
    QStringList names;
    try {
        db::Connection cn;
        db::openOwnFile(cn, list, db::Key::fromPassword(password));
        for (db::Recordset rs = cn.query(QStringLiteral("SELECT NewId, NewName FROM NewMst ORDER BY NewId"));
             !rs.eof(); rs.next())
            names << QStringLiteral("%1 %2").arg(rs[0].toString(), rs[1].toString());
    } catch (const db::DbError& e) {
        // A list other users are saving into, or a password change holds,
        // can be read once they are done: that is said, not that it cannot be read.
        if (db::IsBusy(e)) throw;
        *why = db::ClerkText(e, db::Undone::Read);
    }
    return names;
}

bool present(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Refuses, naming them, a folder's companies and every file that is not the
// sample's to replace: nothing of the folder is touched then. `hasIni`: the
// folder has its brevix.ini (without it the list is read with the shipped
// password, which a new folder gets).
void requireRoomForSample(const QString& folder, bool replaceInstallationFiles, bool hasIni) {
    const QString listName = installedName(FileKind::System);
    const QString list = inFolder(folder, listName);
    QString why;
    QStringList companies;
    if (present(list)) {
        try {
            const QString password = hasIni ? folderPassword(folder) : QString::fromLatin1(kShippedPassword);
            companies = listedCompanies(list, password, &why);
        } catch (const db::DbError& e) {
            if (db::IsBusy(e)) throw;
            why = db::ClerkText(e, db::Undone::Read);
        }
    }
    QStringList files = companyFilesIn(folder);
    for (QString& f : files)
        if (const QFileInfo link(inFolder(folder, f)); link.isSymLink() && !link.exists())
            f += QStringLiteral(" (a link to %1, which is missing)").arg(link.symLinkTarget());
    QStringList found;
    if (!why.isEmpty())
        found << QStringLiteral("a company list %1 that cannot be read (%2)").arg(listName, why);
    if (!companies.isEmpty())
        found << QStringLiteral("a company list %1 naming %2").arg(listName, namesText(companies, 5));
    if (!files.isEmpty()) found << QStringLiteral("files of companies and years: %1").arg(namesText(files));
    if (!found.isEmpty()) {
        QString lost = QStringLiteral("a lost company list is put back from a copy (a backup) of the folder");
        if (!hasIni) {
            found << QStringLiteral("no brevix.ini, which names the password its files were given");
            lost = QStringLiteral("a lost brevix.ini or company list is put back from a copy (a backup) of "
                                  "the folder");
        }
        fail(
            QStringLiteral("The folder %1 holds %2.\nThe sample is added only to a folder without companies: "
                           "it never removes or rewrites a company's files or their list, --force or not. "
                           "Nothing was changed. Make the sample in a new folder; %3.")
                .arg(folder, found.join(QStringLiteral("; and ")), lost),
            folder);
    }
    if (replaceInstallationFiles) return;
    QStringList present;
    for (FileKind k : {FileKind::System, FileKind::DataSettings, FileKind::Work})
        if (QFileInfo::exists(inFolder(folder, installedName(k)))) present << installedName(k);
    if (!present.isEmpty())
        fail(QStringLiteral(
                 "The folder %1 already holds %2 (no company). Add --force to replace them with the "
                 "sample's. Nothing was changed.")
                 .arg(folder, present.join(QStringLiteral(", "))),
             folder);
}

int renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

const QString kStagingPrefix = QStringLiteral(".mkdata-sample-");
const QString kAsidePrefix = QStringLiteral(".mkdata-replaced-");

std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(const QString&)>& sampleMaker() {
    static std::function<void(const QString&)> maker;
    return maker;
}

// A new folder in `folder`, made by this run alone under a name no entry had
// (never an existing folder or a link of that name); in the same file
// system, so that what is moved out of it goes in one step.
QString newFolderIn(const QString& folder, const QString& prefix) {
    QByteArray name = QFile::encodeName(inFolder(folder, prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(name.data()))
        fail(QStringLiteral("A work folder cannot be made in %1: %2")
                 .arg(folder, QString::fromLocal8Bit(std::strerror(errno))),
             folder);
    return QFile::decodeName(name);
}

// Kept in the staging folder from when the run begins to put its files in
// place: the set-aside folder's name on the first line, then each file to be
// placed as "<inode>\t<name>", in that order, so that a later run can tell
// a placed file (the same inode under that name in the folder) as this run's.
const QString kPlacingRecord = QStringLiteral(".placing");

// What a run makes in its staging folder: brevix.ini, the sample's files,
// each first under its name with ".part" (killed meanwhile, a run leaves it
// so), their journals, QFile::copy's file under a temporary name, and its record.
bool isStagedFile(const QString& name) {
    static const QRegularExpression copying(QStringLiteral("^qt_temp\\.[A-Za-z0-9]{6}$"));
    if (name == kPlacingRecord || name == QLatin1String("brevix.ini") ||
        name == QLatin1String("brevix.ini.part") || name.contains(copying))
        return true;
    QString base = name;
    for (const char* journal : {"-journal", "-wal", "-shm"})
        if (base.endsWith(QLatin1String(journal), Qt::CaseInsensitive))
            base.chop(qsizetype(std::strlen(journal)));
    if (base.endsWith(QLatin1String(".part"))) base.chop(qsizetype(std::strlen(".part")));
    for (const char* suffix : {".mdb", ".sdb", ".tpl"})
        if (base.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

// A run's own folder held with a shared lock while the run goes: a later
// run takes a folder for a stopped run's only when no process holds it.
struct HeldFolder {
    int fd = -1;
    explicit HeldFolder(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) ::flock(fd, LOCK_SH);
    }
    ~HeldFolder() {
        if (fd >= 0) ::close(fd);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
};

// True when `path` is a folder of this user's that no process holds.
bool leftBehind(const QString& path) {
    const int fd = db::openOwnFolder(path);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

quint64 inodeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// What a run that was stopped while it put its files in place left: the
// files it placed, which are still in the folder as it placed them, and its
// set-aside folder with what that holds. Empty when no such run left any.
QString runStoppedWhilePlacing(const QString& folder) {
    QStringList found;
    for (const QFileInfo& f : QDir(folder).entryInfoList({kStagingPrefix + QStringLiteral("*")},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!leftBehind(f.filePath())) continue;
        QFile record(QDir(f.filePath()).filePath(kPlacingRecord));
        if (!record.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = record.readAll().split('\n');
        QStringList placed;
        bool whole = true;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype tab = lines[i].indexOf('\t');
            if (tab < 0) continue;
            const QString name = QString::fromUtf8(lines[i].mid(tab + 1));
            if (name.isEmpty() || name.contains(QLatin1Char('/'))) continue;
            const quint64 inode = lines[i].left(tab).toULongLong();
            if (QFileInfo::exists(QDir(f.filePath()).filePath(name))) whole = false;
            if (inode != 0 && inodeOf(inFolder(folder, name)) == inode) placed << name;
        }
        // A run that placed every file had only its clean-up left.
        if (placed.isEmpty() || whole) continue;
        QString text = QStringLiteral("%1, placed by a sample run that was stopped (%2 holds the rest of its "
                                      "files)")
                           .arg(namesText(placed), f.fileName());
        const QString aside = QString::fromUtf8(lines.first());
        QStringList setAside;
        if (aside.startsWith(kAsidePrefix) && !aside.contains(QLatin1Char('/')))
            setAside = QDir(inFolder(folder, aside))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!setAside.isEmpty())
            text += QStringLiteral("; and in %1 the files that run set aside: %2")
                        .arg(aside, setAside.join(QStringLiteral(", ")));
        found << text;
    }
    if (found.isEmpty()) return {};
    return QStringLiteral(
               "The folder %1 holds %2.\nThose are the sample's files, not a company's: remove them, "
               "move the files set aside (if any) back into the folder, then run again. Nothing was "
               "changed.")
        .arg(folder, found.join(QStringLiteral("; and ")));
}

// Why a folder named as a run's staging folder, which no run holds, was not
// removed: what in it no run makes; empty when nothing is known against it.
QString notRemovedWhy(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) return QStringLiteral("it is a link, which no sample run makes");
    if (info.ownerId() != ::getuid()) return QStringLiteral("it is another user's");
    QStringList strange;
    for (const QFileInfo& f :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!f.isFile() || f.isSymLink())
            strange << QStringLiteral("%1 (%2)").arg(
                f.fileName(), f.isSymLink() ? QStringLiteral("a link") : QStringLiteral("a folder"));
        else if (!isStagedFile(f.fileName()))
            strange << f.fileName();
    }
    if (strange.isEmpty()) return {};
    return QStringLiteral("it holds %1, which no sample run makes").arg(namesText(strange));
}

// Removes what runs that were stopped left and no run holds: their staging
// folders (with what they made of the sample, not yet placed) and empty
// set-aside folders. A staging folder holding anything else is left as it
// is: what is said of each such folder.
QStringList removeStoppedRunFolders(const QString& folder) {
    const QDir dir(folder);
    QStringList notes;
    for (const QString& n : dir.entryList({kStagingPrefix + QStringLiteral("*")},
                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = dir.filePath(n);
        if (db::removeLeftFolder(path, isStagedFile) || !present(path)) continue;
        const QFileInfo info(path);
        // A run going on holds its own folder.
        if (!info.isSymLink() && info.ownerId() == ::getuid() && !leftBehind(path)) continue;
        const QString why = notRemovedWhy(path);
        notes << (why.isEmpty()
                      ? QStringLiteral("The folder %1, left by a sample run that was stopped, could not be "
                                       "removed; remove it by hand.")
                            .arg(path)
                      : QStringLiteral("The folder %1 is named as a sample run's work folder, but %2: it is "
                                       "left as it is. Remove it when nothing in it is wanted.")
                            .arg(path, why));
    }
    for (const QString& n : dir.entryList({kAsidePrefix + QStringLiteral("*")},
                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        db::removeLeftFolder(dir.filePath(n), [](const QString&) { return false; });
    return notes;
}

// Folders of an earlier run that was stopped while it held a folder's files aside.
QStringList filesSetAsideIn(const QString& folder) {
    QStringList found;
    for (const QFileInfo& f : QDir(folder).entryInfoList({kAsidePrefix + QStringLiteral("*")},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f.isSymLink()) continue;
        const QStringList held =
            QDir(f.filePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!held.isEmpty())
            found << QStringLiteral("%1 (holding %2)").arg(f.fileName(), held.join(QStringLiteral(", ")));
    }
    return found;
}

} // namespace

void setSampleStepHook(std::function<void(int step)> hook) {
    stepHook() = std::move(hook);
}

void setSampleMaker(std::function<void(const QString& staging)> maker) {
    sampleMaker() = std::move(maker);
}

QStringList buildSample(const QString& folder, bool replaceInstallationFiles) {
    // Everything is checked before the folder is touched: a refused run
    // leaves every name and every byte of it as they were.
    const QString ini = inFolder(folder, QStringLiteral("brevix.ini"));
    const bool hasIni = present(ini);
    if (const QString stopped = runStoppedWhilePlacing(folder); !stopped.isEmpty()) fail(stopped, folder);
    if (const QStringList aside = filesSetAsideIn(folder); !aside.isEmpty())
        fail(QStringLiteral("The folder %1 holds files that an earlier sample run set aside and was stopped "
                            "before it put back: %2.\nMove them back into the folder (or remove them when "
                            "the files in the folder are to stay), then run again. Nothing was changed.")
                 .arg(folder, aside.join(QStringLiteral("; "))),
             folder);
    requireRoomForSample(folder, replaceInstallationFiles, hasIni);
    if (!QDir().mkpath(folder)) fail(QStringLiteral("The folder %1 cannot be made.").arg(folder), folder);
    int step = 0;
    auto reached = [&step] {
        ++step;
        if (stepHook()) stepHook()(step);
    };
    if (!hasIni) writeIni(folder, QString::fromLatin1(kShippedPassword));
    // A run that fails takes back the brevix.ini it wrote, and only that.
    struct TakeBack {
        QString path;
        bool done = false;
        ~TakeBack() {
            if (!done && !path.isEmpty()) QFile::remove(path);
        }
    } newIni{hasIni ? QString() : ini};
    reached();

    const QStringList notes = removeStoppedRunFolders(folder);

    // Made whole in a folder of its own, then moved in: a build that fails
    // leaves the folder as it was.
    const QString staging = newFolderIn(folder, kStagingPrefix);
    const HeldFolder holdStaging(staging);
    struct Remove {
        QString path;
        ~Remove() { QDir(path).removeRecursively(); }
    } cleanup{staging};
    reached();
    if (!QFile::copy(ini, inFolder(staging, QStringLiteral("brevix.ini"))))
        fail(QStringLiteral("The file brevix.ini cannot be copied to %1.").arg(staging), staging);
    if (sampleMaker())
        sampleMaker()(staging);
    else
        makeSampleFiles(staging);
    reached();

    // The company list comes last, so that it never names a company whose files are not in place.
    QStringList names = QDir(staging).entryList(QDir::Files, QDir::Name);
    names.removeAll(QStringLiteral("brevix.ini"));
    const QString listName = installedName(FileKind::System);
    names.removeAll(listName);
    names << listName;
    const QStringList companies = companyFilesIn(staging);
    for (const QString& n : std::as_const(names)) {
        const QString to = inFolder(folder, n);
        if (companies.contains(n) && present(to))
            fail(QStringLiteral("The file %1 appeared while the sample was made; it is left as it is, and "
                                "nothing was changed.")
                     .arg(to),
                 to);
    }
    // A file the sample replaces is kept aside, outside the staging folder,
    // until every file is in place: a move that fails puts the folder back as
    // it was, and a run that is killed leaves the file there, which the next
    // run names.
    const QString aside = newFolderIn(folder, kAsidePrefix);
    const HeldFolder holdAside(aside);
    struct Aside {
        QString path;
        // Goes only when empty: what it still holds was not put back.
        ~Aside() { QDir().rmdir(path); }
    } asideFolder{aside};
    {
        QByteArray text = QFileInfo(aside).fileName().toUtf8() + '\n';
        for (const QString& n : std::as_const(names))
            text += QByteArray::number(inodeOf(inFolder(staging, n))) + '\t' + n.toUtf8() + '\n';
        QFile record(inFolder(staging, kPlacingRecord));
        if (!record.open(QIODevice::WriteOnly | QIODevice::NewOnly) || record.write(text) != text.size() ||
            !record.flush())
            fail(QStringLiteral("The file %1 cannot be written.").arg(record.fileName()), record.fileName());
    }
    reached();
    struct Moved {
        QString name;
        bool replaced = false, placed = false;
    };
    QList<Moved> moved;
    auto undo = [&] {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            if (it->placed) renameFile(inFolder(folder, it->name), inFolder(staging, it->name));
            if (it->replaced) renameFile(inFolder(aside, it->name), inFolder(folder, it->name));
        }
        moved.clear();
    };
    try {
        for (const QString& n : std::as_const(names)) {
            const QString to = inFolder(folder, n);
            // Only a file is replaced: a folder of that name is not the sample's to take.
            if (const QFileInfo there(to); there.isDir() && !there.isSymLink())
                fail(QStringLiteral("The file %1 cannot be put in place: a folder of that name is there. "
                                    "Nothing was changed.")
                         .arg(to),
                     to);
            moved.append({n});
            if (present(to)) {
                // A link is moved aside as the link, never what it leads to.
                if (renameFile(to, inFolder(aside, n)) != 0)
                    fail(QStringLiteral("The file %1 cannot be replaced; nothing was changed.").arg(to), to);
                moved.last().replaced = true;
                reached();
            }
            if (renameFile(inFolder(staging, n), to) != 0)
                fail(QStringLiteral("The file %1 cannot be put in place; nothing was changed.").arg(to), to);
            moved.last().placed = true;
            reached();
        }
    } catch (...) {
        undo();
        throw;
    }
    newIni.done = true;
    // Whole: the files it replaced go.
    for (const Moved& m : std::as_const(moved))
        if (m.replaced) QFile::remove(inFolder(aside, m.name));
    return notes;
}
} // namespace mkdata
