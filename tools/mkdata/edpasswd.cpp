// edpasswd <program folder> <company id>
// Sets or changes a company's edit/delete password, the one the entry windows
// ask before Edit and Delete. Only the super user may: the super user's
// password is asked first. Both passwords are read from stdin (unechoed on a
// terminal, where the new one is asked twice), never from the command line.
#include "ToolText.h"
#include "TtyLine.h"
#include "company/Login.h"
#include "core/Paths.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// Runs as a chain of checks, each ending the program with its own message, so that
// SetEdtDelPassword is reached only when all of them have passed. The database password comes from
// the folder's brevix.ini and opens VLSYSDB.MDB; that one connection then serves the company
// lookup, the super user check and the final write. The exit code is 2 for wrong arguments, 1 for
// a refusal or database error and 0 once the password is set.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    bool isId = false;
    // value(1) yields an empty string when the argument is absent, so this is safe before the
    // count is checked; the failed conversion then leaves isId false.
    const int newId = args.value(1).toInt(&isId);
    if (args.size() != 2 || !isId) {
        err << "usage: edpasswd <program folder> <company id>   (the passwords are read from stdin)\n";
        return 2;
    }
    const QString folder = QDir(args.first()).absolutePath();
    const datafiles::FolderIni ini = datafiles::readFolderIni(folder);
    const QString sysFile = Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB"));
    // Only Ok leaves this switch; the other states return, so ini.password is not used until the
    // ini file has been read successfully.
    switch (ini.state) {
    case datafiles::FolderIni::Unreadable:
    case datafiles::FolderIni::Malformed:
        err << "edpasswd: " << datafiles::iniProblemText(ini) << " Nothing was changed.\n";
        return 1;
    case datafiles::FolderIni::Missing:
        err << "edpasswd: brevix.ini is missing from " << folder
            << ", so it is no program folder (or its brevix.ini is lost). Nothing was changed.\n";
        return 1;
    case datafiles::FolderIni::NoPassword:
        err << "edpasswd: " << ini.path
            << " names no database password: set Password= in its [Database] section. Nothing was "
               "changed.\n";
        return 1;
    case datafiles::FolderIni::Ok:
        break;
    }
    const QString password = ini.password;
    if (!QFileInfo::exists(sysFile)) {
        err << "edpasswd: " << folder << " has no company list (VLSYSDB.MDB); nothing was changed.\n";
        return 1;
    }
    try {
        db::Connection sys;
        sys.open(sysFile, db::Key::fromPassword(password));
        datafiles::requireInstalledTables(sys, datafiles::FileKind::System);
        // Looking the company up before any prompt means a mistyped id is reported without asking
        // for passwords.
        db::Recordset row = sys.query(QStringLiteral("SELECT NewName FROM NewMst WHERE NewId = ?"), {newId});
        if (row.eof()) {
            err << "edpasswd: there is no company " << newId << " in " << folder << ".\n";
            return 1;
        }
        const QString name = row[0].toString();
        // Lets go of the query's result before the prompts, which may wait a long time, and before
        // the write on the same connection. The name has to be taken out of the row first, as the
        // closing message needs it.
        row = db::Recordset();
        bool ok = false;
        const QString su = tools::readLine("Password of the super user su: ", &ok);
        // A failed read is refused by !ok alone, without comparing any password.
        if (!ok || !company::SuperUserPasswordMatches(sys, su)) {
            err << "edpasswd: the super user's password is not correct; nothing was changed.\n";
            return 1;
        }
        bool utf8 = true;
        const QString plain = tools::readLine("New edit/delete password: ", &ok, &utf8);
        if (!ok || plain.isEmpty()) {
            err << "edpasswd: no new password was given; nothing was changed.\n";
            return 1;
        }
        if (!utf8) {
            err << "edpasswd: the new password is not valid UTF-8 text; nothing was changed.\n";
            return 1;
        }
        if (const QString why = company::EdtDelPasswordProblem(plain); !why.isEmpty()) {
            err << "edpasswd: " << why << " Nothing was changed.\n";
            return 1;
        }
        // Piped input therefore holds two lines, the super user's password and then the new one; a
        // third is read only at a terminal.
        if (tools::stdinIsTerminal() && tools::readLine("The same again: ", &ok) != plain) {
            err << "edpasswd: the two passwords differ; nothing was changed.\n";
            return 1;
        }
        // The company was found earlier, but it can vanish while the prompts wait, so a false
        // result here is still reported as a failure.
        if (!company::SetEdtDelPassword(sys, newId, plain)) {
            err << "edpasswd: company " << newId << " is gone; nothing was changed.\n";
            return 1;
        }
        out << "edpasswd: " << name << " has its new edit/delete password.\n";
    } catch (const db::DbError& e) {
        if (db::kindOf(e) == db::ErrorKind::ReadOnly) {
            // A read-only error can come from the file or from its folder; testing the file first
            // decides which of the two the user is told to make writable.
            if (!QFileInfo(sysFile).isWritable())
                err << "edpasswd: " << sysFile
                    << " is read-only; nothing was changed. Let this user write it, then run edpasswd "
                       "again.\n";
            else
                err << "edpasswd: the folder " << folder
                    << " cannot be written; nothing was changed. Let this user write it, then run edpasswd "
                       "again.\n";
            return 1;
        }
        err << "edpasswd: " << tools::unchangedText(e) << "\n";
        return 1;
    }
    return 0;
}
