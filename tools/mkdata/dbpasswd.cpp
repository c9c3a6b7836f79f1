// dbpasswd <program folder>
// Gives every database file of an installation a new password and writes it
// into the folder's brevix.ini, in one run: all files or none. The new
// password is read from stdin (asked twice, unechoed, on a terminal), never
// from the command line, where other users could see it. A run that was
// broken off (killed) is finished or undone before anything else.
#include "ToolText.h"
#include "TtyLine.h"
#include "platform/datafiles/DataFiles.h"
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout), err(stderr);
    if (args.size() != 1) {
        err << "usage: dbpasswd <program folder>   (the new password is read from stdin)\n";
        return 2;
    }
    const QString folder = QDir(args.first()).absolutePath();
    // A run broken off earlier is settled first, so that this one starts from one password.
    try {
        switch (datafiles::recoverPasswordChange(folder)) {
        case datafiles::Recovery::None:
            break;
        case datafiles::Recovery::Finished:
            out << "dbpasswd: an earlier run that was broken off has been finished: every file of " << folder
                << " has the password that run gave, which brevix.ini names.\n";
            break;
        case datafiles::Recovery::Undone:
            out << "dbpasswd: an earlier run that was broken off has been undone: every file of " << folder
                << " has the password it had before that run.\n";
            break;
        case datafiles::Recovery::Running:
            err << "dbpasswd: the password of " << folder
                << " is being changed by another run now; nothing was changed.\n";
            return 1;
        }
        out.flush();
    } catch (const db::DbError& e) {
        err << "dbpasswd: " << db::ClerkText(e, db::Undone::Step) << "\n";
        return 1;
    }
    bool ok = false;
    const QString password = tools::readLine("New database password: ", &ok);
    if (!ok || password.isEmpty()) {
        err << "dbpasswd: no new password was given; nothing was changed.\n";
        return 1;
    }
    if (tools::stdinIsTerminal() && tools::readLine("The same again: ", &ok) != password) {
        err << "dbpasswd: the two passwords differ; nothing was changed.\n";
        return 1;
    }
    try {
        const QStringList files = datafiles::changePassword(folder, password);
        out << "dbpasswd: " << files.size() << " database files of " << folder
            << " and its brevix.ini now have the new password.\n";
    } catch (const db::DbError& e) {
        err << "dbpasswd: " << tools::unchangedText(e) << "\n";
        return 1;
    }
    return 0;
}
