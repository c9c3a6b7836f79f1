#include "core/Startup.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/FileHold.h"
#include "platform/db/NotAFile.h"
#include "platform/db/OpenForReading.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace Startup {

namespace {
QString g_password;

// A critical box that ends start-up, or a word the start goes on after, kept
// until the GUI thread shows it.
struct Box {
    QString text;
    QString title = QStringLiteral("Critical message");
    int icon = ui::mb::Critical;
};

void show(const Box& box) {
    ui::MsgBox(box.text, box.icon, box.title);
}

// What a start-up box says of a file's error: in a clerk's words, never the database's.
QString detailOf(const db::DbError& e) {
    return db::ClerkText(e, db::Undone::Open);
}

Box fileBox(const QString& name, const QString& detail) {
    return {QStringLiteral("The database file \"%1\" is missing or cannot be opened.").arg(name) +
            (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail) +
            QStringLiteral("\n\nThe program will now end.")};
}

// A file of the folder that other users' work (or a password change) kept
// busy past the wait: nothing is wrong with it, and a later start reads it.
Box busyBox(const db::DbError& e, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QString title = QStringLiteral("Information message");
    if (db::kindOf(e) == db::ErrorKind::Rekeying)
        return {QStringLiteral("The database file \"%1\" is being given a new database password, so the "
                               "program could not read it:\n%2\n\nStart the program again once that has "
                               "ended. Nothing has been changed.\n\nThe program will now end.")
                    .arg(name, path),
                title, ui::mb::Information};
    return {QStringLiteral("%1, so the program could not read its file \"%2\":\n%3\n\nStart the program "
                           "again in a while: it goes through once they are done. Nothing has been changed."
                           "\n\nThe program will now end.")
                .arg(db::BusyWaitText(db::BusyWaitMs(e)), name, path),
            title, ui::mb::Information};
}

// `files`: the companies' files of the folder, named when the file is its company list.
Box damagedBox(const QString& name, const QString& path, const QString& detail,
               const QStringList& files = {}) {
    const QString held = files.isEmpty()
                             ? QString()
                             : QStringLiteral("\n\nThe folder holds files of companies and years: %1.")
                                   .arg(datafiles::namesText(files));
    return {QStringLiteral("The database file \"%1\" is damaged or is not a file of this program:\n%2\n\n%3%4"
                           "\n\nPut the file back from a copy (a backup) of the program folder. Nothing has "
                           "been changed.\n\nThe program will now end.")
                .arg(name, path, detail, held)};
}

// The installation file of a start-up name, whose tables are checked when it opens.
std::optional<datafiles::FileKind> installedKind(const QString& fileName) {
    for (datafiles::FileKind k :
         {datafiles::FileKind::System, datafiles::FileKind::DataSettings, datafiles::FileKind::TemplateList})
        if (fileName.compare(datafiles::installedName(k), Qt::CaseInsensitive) == 0) return k;
    return std::nullopt;
}

// The company list missing, or naming no company, while the folder holds
// companies' files: lost data, not a new installation.
Box companyListBox(const QString& folder, const QString& listName, const QString& problem,
                   const QStringList& files) {
    return {QStringLiteral("The company list %1 %2:\n%3\n\n"
                           "The folder still holds files of companies and years: %4.\n\n"
                           "A new, empty company list would leave those companies out of reach. Put %1 back "
                           "from a copy (a backup) of the program folder, then start the program again. "
                           "Nothing has been changed.\n\nThe program will now end.")
                .arg(listName, problem, folder, datafiles::namesText(files))};
}

Box wrongPasswordBox(const QString& folder) {
    return {QStringLiteral("The database password in brevix.ini does not open the files of the program "
                           "folder:\n%1\n\nSet the password the files were given as Password= in the "
                           "[Database] section of brevix.ini.\n\nThe program will now end.")
                .arg(folder)};
}

// What the other files of `folder` say of `fileName`, which the password
// does not open as a database of this program: `openNone` when it opens none
// of those it could read (and there is one), so that brevix.ini names the
// wrong one rather than the file being damaged. A file kept busy past the
// wait tells nothing: `busy` is its box when no other file could be read.
struct OtherFiles {
    bool openNone = false;
    std::optional<Box> busy;
};

OtherFiles otherFiles(const QString& folder, const QString& fileName, const QString& password) {
    const QDir dir(folder);
    OtherFiles out;
    std::optional<Box> busy;
    for (const QFileInfo& f :
         dir.entryInfoList({QStringLiteral("*.mdb"), QStringLiteral("*.sdb"), QStringLiteral("*.tpl")},
                           QDir::Files, QDir::Name)) {
        if (f.fileName().compare(fileName, Qt::CaseInsensitive) == 0 || f.size() == 0) continue;
        try {
            db::Connection cn;
            db::openOwnFile(cn, f.filePath(), db::Key::fromPassword(password));
            return {};
        } catch (const db::DbError& e) {
            if (!db::IsBusy(e))
                out.openNone = true;
            else if (!busy)
                busy = busyBox(e, f.filePath());
        }
    }
    if (!out.openNone) out.busy = busy;
    return out;
}

// Opens `fileName` of `folder`; the box to show when it cannot. Shows
// nothing, so it runs on any thread.
std::optional<Box> openIn(const QString& folder, db::Connection& cn, const QString& fileName,
                          const QString& password) {
    const QString path = Paths::inFolder(folder, fileName);
    if (path.isEmpty() || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()))
        return fileBox(fileName, {});
    try {
        cn.open(path, db::Key::fromPassword(password));
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) return busyBox(e, path);
        if (db::kindOf(e) == db::ErrorKind::NotOurs) {
            const OtherFiles others = otherFiles(folder, QFileInfo(path).fileName(), password);
            if (others.busy) return others.busy;
            if (others.openNone) return wrongPasswordBox(folder);
        }
        if (db::kindOf(e) == db::ErrorKind::NotOurs || db::kindOf(e) == db::ErrorKind::Damaged)
            return damagedBox(fileName, path, detailOf(e));
        return fileBox(fileName, detailOf(e));
    }
    if (const auto kind = installedKind(fileName)) {
        try {
            datafiles::requireInstalledTables(cn, *kind);
        } catch (const db::DbError& e) {
            cn.close();
            if (db::IsBusy(e)) return busyBox(e, path);
            return damagedBox(fileName, path, detailOf(e));
        }
    }
    return std::nullopt;
}

// Settles a password change of the folder that was broken off, before
// brevix.ini is read; the box to show when it cannot be. Shows nothing.
std::optional<Box> recoverIn(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        const QString home = qEnvironmentVariable("BREVIX_HOME");
        const bool named = !home.isEmpty() && QDir(home).absolutePath() == folder;
        return Box{QStringLiteral("The program folder does not exist:\n%1%2")
                       .arg(folder, named ? QStringLiteral("\n\nBREVIX_HOME names it: set it to the program "
                                                           "folder, or leave it unset for the folder of the "
                                                           "program.")
                                          : QString())};
    }
    try {
        switch (datafiles::recoverPasswordChange(folder)) {
        case datafiles::Recovery::None:
            break;
        case datafiles::Recovery::Finished:
            std::fprintf(stderr,
                         "brevix-erp: a broken-off change of the database password of %s was finished.\n",
                         qPrintable(folder));
            break;
        case datafiles::Recovery::Undone:
            std::fprintf(stderr,
                         "brevix-erp: a broken-off change of the database password of %s was undone.\n",
                         qPrintable(folder));
            break;
        case datafiles::Recovery::Running:
            return Box{QStringLiteral("The database password of the program folder is being changed now:\n%1"
                                      "\n\nStart the program again when that has ended.")
                           .arg(folder)};
        }
    } catch (const db::DbError& e) {
        return Box{
            QStringLiteral("A change of the database password of the program folder was broken off and "
                           "cannot be finished:\n%1\n\nThe program will now end.")
                .arg(detailOf(e))};
    }
    return std::nullopt;
}

// The tables and indexes of a file, in one comparable text; empty when it
// cannot be read, and then `busy` when others kept it busy past the wait.
QString schemaText(const QString& path, const QString& password, bool* busy = nullptr) {
    try {
        db::Connection cn;
        cn.open(path, db::Key::fromPassword(password));
        QStringList parts;
        for (db::Recordset rs = cn.query(QStringLiteral("select sql from sqlite_master where sql is not null "
                                                        "order by type, name"));
             !rs.eof(); rs.next())
            parts.append(rs[0].toString());
        return parts.join(QLatin1Char('\n'));
    } catch (const db::DbError& e) {
        if (busy) *busy = db::IsBusy(e);
        return {};
    }
}

enum class WorkFile { Current, Replaced, InUse, NotReplaced };

// The work file holds only the reports' scratch tables: when a newer template
// changed them, the installed file is replaced by the template. Never while a
// program has it open or busy (another clerk's report): its writes and its
// journal would go into the new file's place, so it is left as it is.
WorkFile refreshWorkFile(const QString& from, const QString& to, const QString& password) {
    const QString want = schemaText(from, password);
    if (want.isEmpty()) return WorkFile::Current;
    bool busy = false;
    if (schemaText(to, password, &busy) == want) return WorkFile::Current;
    if (busy) return WorkFile::InUse;
    std::optional<db::FileHold> alone;
    try {
        alone.emplace(to);
    } catch (const db::DbError& e) {
        if (db::kindOf(e) == db::ErrorKind::InUse) return WorkFile::InUse;
        // Not readable as a file: replaced, as a damaged one is.
    }
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    // The copy takes the old file's place in one step, or goes.
    const bool replaced =
        QFile::copy(from, part) &&
        QFile(part).setPermissions(QFile(part).permissions() | QFileDevice::WriteOwner) &&
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) == 0;
    if (!replaced) QFile::remove(part);
    return replaced ? WorkFile::Replaced : WorkFile::NotReplaced;
}

// Said when the work file was left as it is because it is in use.
Box workFileInUseBox(const QString& name, const QString& path) {
    return {
        QStringLiteral("The work file \"%1\", which the reports fill, is in use by another user of the "
                       "program (a report running, or the program open on a company), so this start could "
                       "not bring it up to date with this version of the program:\n%2\n\nIt was left as it "
                       "is, and nothing has been changed. If a report then refuses to run, close the "
                       "program, and start it again when no one else has it open.")
            .arg(name, path),
        QStringLiteral("Information message"), ui::mb::Information};
}

// What is wrong with the company list `path` of a folder that holds the
// companies' `files`: missing, no file (a dangling link, a link loop), damaged,
// or naming no company. Nothing when it lists companies, or when the password
// opens none of the folder's files (said as a wrong password later).
std::optional<Box> companyListProblem(const QString& folder, const QString& listName, const QString& path,
                                      const QString& password, const QStringList& files) {
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return companyListBox(folder, listName, QStringLiteral("is missing from the program folder"), files);
    if (const QString why = db::notAFileReason(path); !why.isEmpty())
        return companyListBox(folder, QLatin1Char('"') + listName + QLatin1Char('"'),
                              QStringLiteral("cannot be used: ") + why, files);
    db::Connection cn;
    try {
        // A save into the list that a killed program left unfinished is undone
        // here: the list is read as it was before that save.
        db::openOwnFile(cn, path, db::Key::fromPassword(password));
        datafiles::requireInstalledTables(cn, datafiles::FileKind::System);
        if (!cn.exists(QStringLiteral("SELECT 1 FROM NewMst")))
            return companyListBox(folder, listName, QStringLiteral("names no company, in the program folder"),
                                  files);
    } catch (const db::DbError& e) {
        if (db::IsBusy(e)) return busyBox(e, path);
        if (db::kindOf(e) == db::ErrorKind::NotOurs) {
            const OtherFiles others = otherFiles(folder, QFileInfo(path).fileName(), password);
            if (others.busy) return others.busy;
            if (others.openNone) return std::nullopt;
        }
        return damagedBox(listName, path, detailOf(e), files);
    }
    return std::nullopt;
}

// What SQLite's integrity check finds wrong with every page of `cn`'s file,
// in a few of its lines; empty when it finds nothing.
QString integrityProblem(db::Connection& cn) {
    QStringList found;
    for (db::Recordset rs = cn.query(QStringLiteral("PRAGMA integrity_check(5)")); !rs.eof(); rs.next())
        found << rs[0].toString();
    if (found == QStringList{QStringLiteral("ok")}) return {};
    return QStringLiteral("Its pages do not pass the integrity check: %1")
        .arg(found.join(QStringLiteral("; ")));
}

// What is wrong with the template `frFile` (at `from`) that `toFile` of a
// new installation is copied from: missing, no file, damaged, or not a file
// of that kind. Nothing when it is sound.
std::optional<Box> templateProblem(const QString& folder, const QString& frFile, const QString& from,
                                   const QString& toFile, const QString& password) {
    if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
        return fileBox(frFile, QStringLiteral("It is the template of \"%1\".").arg(toFile));
    QString why = db::notAFileReason(from);
    if (why.isEmpty()) {
        try {
            db::Connection cn;
            db::openOwnFile(cn, from, db::Key::fromPassword(password));
            std::optional<datafiles::FileKind> kind;
            for (datafiles::FileKind k : datafiles::allKinds())
                if (!datafiles::installedName(k).isEmpty() &&
                    toFile.compare(datafiles::installedName(k), Qt::CaseInsensitive) == 0)
                    kind = k;
            if (kind)
                datafiles::requireInstalledTables(cn, *kind);
            else if (!cn.exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'")))
                why = QFileInfo(from).size() == 0 ? QStringLiteral("It is empty (0 bytes).")
                                                  : QStringLiteral("It holds no table.");
            // The schema reads only some pages: a damaged page elsewhere would
            // be copied into the new file and blamed on it later.
            if (why.isEmpty()) why = integrityProblem(cn);
        } catch (const db::DbError& e) {
            if (db::IsBusy(e)) return busyBox(e, from);
            if (db::kindOf(e) == db::ErrorKind::NotOurs) {
                const OtherFiles others = otherFiles(folder, QFileInfo(from).fileName(), password);
                if (others.busy) return others.busy;
                if (others.openNone) return wrongPasswordBox(folder);
            }
            why = detailOf(e);
        }
    } else {
        why = QStringLiteral("It cannot be used: ") + why + QLatin1Char('.');
    }
    if (why.isEmpty()) return std::nullopt;
    return Box{
        QStringLiteral("The template \"%1\", from which a new installation gets its file \"%2\", is "
                       "damaged or is not a file of this program:\n%3\n\n%4\n\nThe templates come with "
                       "the program: install it once more, or put \"%1\" back from a copy (a backup) of "
                       "the program folder. Nothing has been changed.\n\nThe program will now end.")
            .arg(frFile, toFile, from, why)};
}

// The template check of ChkSettings(), without its boxes: the box that ends
// the start, and in `notes` what the start goes on after.
std::optional<Box> checkTemplates(const QString& folder, const QString& password, QList<Box>* notes) {
    db::Connection cn;
    if (auto box = openIn(folder, cn, QStringLiteral("Settings.mdb"), password)) return box;
    struct Row {
        QString ext1, frFile, toFile;
    };
    QList<Row> rows;
    try {
        for (db::Recordset rs = cn.query(QStringLiteral("select * from Files where MdlId=? and FileType = ?"),
                                         {16, QStringLiteral("1")});
             !rs.eof(); rs.next())
            rows.append({rs["Ext1"].toString(), rs["FrFile"].toString(), rs["ToFile"].toString()});
    } catch (const db::DbError& e) {
        if (e.number() == db::kDamagedFile)
            return damagedBox(QStringLiteral("Settings.mdb"), cn.path(), detailOf(e));
        return fileBox(QStringLiteral("Settings.mdb"), detailOf(e));
    }
    cn.close();
    if (rows.isEmpty())
        return Box{
            QStringLiteral("Software has encountered a sever error of settings!\r\n"
                           "Either you install the software once more or contact the vendor of software.")};
    // A company list missing, unusable or empty beside company files is lost
    // data, not a new installation: said before anything is copied.
    const QString listName = datafiles::installedName(datafiles::FileKind::System);
    for (const Row& r : rows) {
        if (r.ext1 != QLatin1String("0") || r.toFile.compare(listName, Qt::CaseInsensitive) != 0) continue;
        const QString to = Paths::inFolder(folder, r.toFile);
        if (to.isEmpty()) continue;
        if (const QStringList found = datafiles::companyFilesIn(folder); !found.isEmpty())
            if (auto box = companyListProblem(folder, r.toFile, to, password, found)) return box;
    }
    // Every template to copy is checked before the first copy: a damaged one
    // is named as itself, and stops the start with nothing copied.
    for (const Row& r : rows) {
        if (r.ext1 != QLatin1String("0")) continue;
        const QString to = Paths::inFolder(folder, r.toFile);
        const QString from = Paths::inFolder(folder, r.frFile);
        if (to.isEmpty() || from.isEmpty())
            return Box{
                QStringLiteral("The template list names a file outside the program folder (\"%1\" from "
                               "\"%2\"). Only bare file names are allowed.\n\nThe program will now end.")
                    .arg(r.toFile, r.frFile)};
        if (QFileInfo::exists(to)) continue;
        if (auto box = templateProblem(folder, r.frFile, from, r.toFile, password)) return box;
    }
    for (const Row& r : rows) {
        if (r.ext1 != QLatin1String("0")) continue;
        const QString to = Paths::inFolder(folder, r.toFile);
        const QString from = Paths::inFolder(folder, r.frFile);
        const bool workFile = r.toFile.compare(QLatin1String("DataWork.mdb"), Qt::CaseInsensitive) == 0;
        if (QFileInfo::exists(to) && !(workFile && QFileInfo::exists(from))) continue;
        bool made = true;
        if (!QFileInfo::exists(to)) {
            made = QFile::copy(from, to);
        } else {
            const WorkFile work = refreshWorkFile(from, to, password);
            if (work == WorkFile::InUse) {
                notes->append(workFileInUseBox(r.toFile, to));
                continue;
            }
            made = work != WorkFile::NotReplaced;
        }
        if (!made) {
            const QString why = db::notAFileReason(to);
            const bool there = QFileInfo::exists(to) || QFileInfo(to).isSymLink();
            return Box{QStringLiteral("The file \"%1\" could not be created from its template \"%2\"%3.\n\n"
                                      "The program will now end.")
                           .arg(r.toFile, r.frFile,
                                there && !why.isEmpty() ? QStringLiteral(": ") + why : QString())};
        }
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    return std::nullopt;
}

// What PrepareInBackground() did, for ChkSettings() and OpenProgramDb() to take.
struct Prepared {
    QString folder, password;
    std::optional<Box> templateBox;
    QList<Box> notes; // shown before templateBox
    struct File {
        QString name, path;
        db::Connection cn;
        std::optional<Box> box;
    };
    std::vector<File> files; // in opening order; the first failure ends the list
};

std::future<std::shared_ptr<Prepared>> g_pending; // set and taken on the GUI thread
std::shared_ptr<Prepared> g_prepared;

// The preparation made for the current folder and password, once; null when
// there is none (or it does not match), so that the caller does the work itself.
std::shared_ptr<Prepared> takePending() {
    if (!g_pending.valid()) return nullptr;
    std::shared_ptr<Prepared> p = g_pending.get();
    if (p && (p->folder != Paths::programFolder() || p->password != Globals::strDbPass)) p.reset();
    return p;
}
} // namespace

bool RecoverPasswordChange() {
    if (auto box = recoverIn(Paths::programFolder())) {
        show(*box);
        return false;
    }
    return true;
}

bool LoadConfiguredPassword() {
    if (!RecoverPasswordChange()) return false;
    const datafiles::FolderIni ini = datafiles::readFolderIni(Paths::programFolder());
    g_password = ini.password;
    if (ini.state == datafiles::FolderIni::Unreadable || ini.state == datafiles::FolderIni::Malformed) {
        ui::MsgBox(datafiles::iniProblemText(ini), ui::mb::Critical, QStringLiteral("Critical message"));
        return false;
    }
    if (ini.state == datafiles::FolderIni::Missing) {
        ui::MsgBox(QStringLiteral("The settings file brevix.ini is missing from the program folder:\n%1\n\n"
                                  "It names the database password (Password= in its [Database] section). Put "
                                  "it back from a copy (a backup) of the program folder.")
                       .arg(Paths::programFolder()),
                   ui::mb::Critical, QStringLiteral("Critical message"));
        return false;
    }
    if (g_password.isEmpty()) {
        ui::MsgBox(
            QStringLiteral("The database password is not configured.\n\n"
                           "Set Password= in the [Database] section of brevix.ini in the program folder:\n") +
                Paths::programFolder(),
            ui::mb::Critical, QStringLiteral("Critical message"));
        return false;
    }
    return true;
}

std::jthread PrepareInBackground(const QString& folder, const QStringList& files) {
    // Nothing is read before a broken-off password change is settled; when it
    // cannot be, LoadConfiguredPassword() says why.
    if (recoverIn(folder)) return {};
    const QString password = Paths::configuredPassword(folder);
    if (password.isEmpty()) return {};
    std::promise<std::shared_ptr<Prepared>> promise;
    std::future<std::shared_ptr<Prepared>> result = promise.get_future();
    std::jthread worker;
    try {
        worker = std::jthread([folder, password, files, promise = std::move(promise)]() mutable {
            std::shared_ptr<Prepared> p;
            try {
                p = std::make_shared<Prepared>();
                p->folder = folder;
                p->password = password;
                {
                    // The cipher set-up runs while the key is derived.
                    std::jthread cipher;
                    try {
                        cipher = std::jthread(db::prepareCipher);
                    } catch (const std::system_error&) {
                    }
                    db::Key::fromPassword(password); // kept for the opens below
                }
                p->templateBox = checkTemplates(folder, password, &p->notes);
                if (!p->templateBox)
                    for (const QString& name : files) {
                        Prepared::File& f = p->files.emplace_back();
                        f.name = name;
                        f.path = Paths::inFolder(folder, name);
                        f.box = openIn(folder, f.cn, name, password);
                        if (f.box) break;
                    }
            } catch (...) {
                p.reset(); // done again on the GUI thread, where any failure is reported
            }
            promise.set_value(std::move(p));
        });
    } catch (const std::system_error&) {
        return {}; // no thread: ChkSettings() does the work itself
    }
    g_pending = std::move(result);
    return worker;
}

void InitGlobals() {
    using namespace Globals;
    strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
    strWorkDbPath = Paths::programFile(QStringLiteral("DataWork.mdb"));
    strDatSetDbPath = Paths::programFile(QStringLiteral("VLDATSet1.mdb"));
    strSettingsDbPath = Paths::programFile(QStringLiteral("Settings.mdb"));
    strEngnDat = QStringLiteral("FY042003.MDB");
    strSttsId = QStringLiteral("1");
    if (g_password.isEmpty()) g_password = Paths::configuredPassword(Paths::programFolder());
    strDbPass = strDbPass2 = strDbPass3 = g_password;
}

bool OpenProgramDb(db::Connection& cn, const QString& fileName) {
    if (g_prepared) {
        auto& files = g_prepared->files;
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const Prepared::File& f) { return f.name == fileName; });
        if (it != files.end()) {
            Prepared::File f = std::move(*it);
            files.erase(it);
            if (files.empty() || f.box) g_prepared.reset(); // start-up ends on a failure
            if (f.box) {
                show(*f.box);
                return false;
            }
            if (f.path == Paths::programFile(fileName)) {
                cn = std::move(f.cn);
                return true;
            }
        }
    }
    if (auto box = openIn(Paths::programFolder(), cn, fileName, Globals::strDbPass)) {
        show(*box);
        return false;
    }
    return true;
}

bool ChkSettings() {
    g_prepared = takePending();
    QList<Box> notes;
    std::optional<Box> box = g_prepared ? g_prepared->templateBox
                                        : checkTemplates(Paths::programFolder(), Globals::strDbPass, &notes);
    for (const Box& note : std::as_const(g_prepared ? g_prepared->notes : notes))
        show(note);
    if (!box) return true;
    g_prepared.reset();
    show(*box);
    return false;
}

namespace {
unsigned long long selectionSerial = 0;
}

unsigned long long SelectionSerial() {
    return selectionSerial;
}

void LoadCompInfo(int newId, db::Connection& cnSys) {
    using namespace Globals;
    ++selectionSerial;
    db::Recordset rs = cnSys.query(QStringLiteral("Select * from NewMst where NewId = ?"), {newId});
    if (rs.eof()) {
        ui::MsgBox(QStringLiteral(
                       "Not found any company defined till now, Please create the firm and then proceed."),
                   ui::mb::Critical, QStringLiteral("First message"));
        return;
    }
    strCompName = rs["NewName"].toString();
    strCompAdd1 = rs["NewAdd1"].toString();
    strCompAdd2 = rs["NewAdd2"].toString();
    strCompCity = rs["NewCity"].toString();
    strCompPin = rs["NewZip"].toString();
    strCompState = rs["NewState"].toString();
    strCompExtra.clear();
    strCompPhone = rs["NewPhone"].toString();
    strCompPhone2.clear();
    strCompEccNo = rs["EccNo"].toString();
    strCompCstNo = rs["CSTNo"].toString();
    strCompSstNo = rs["SSTNo"].toString();
}

} // namespace Startup
