// dbshell <database file> [--header] [SQL ...]
// Opens a database file of an installation with the key of the brevix.ini beside
// it and runs each SQL argument, or the statements read from stdin, printing the
// rows tab-separated. The statements may call SQLite's plain functions besides
// the program's own; the file is checked as the program checks every file.
#include "platform/datafiles/DataFiles.h"
#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/SqlFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <sqlcipher/sqlite3.h>

namespace {

// The password of the brevix.ini beside the file, else of $BREVIX_HOME's or
// the tool's folder; what is wrong with the one beside the file in `problem`.
QString passwordFor(const QString& file, QString* problem) {
    const datafiles::FolderIni beside = datafiles::readFolderIni(QFileInfo(file).absolutePath());
    if (beside.state == datafiles::FolderIni::Unreadable || beside.state == datafiles::FolderIni::Malformed) {
        *problem = datafiles::iniProblemText(beside);
        return {};
    }
    if (beside.state == datafiles::FolderIni::NoPassword) {
        *problem = QStringLiteral("%1 names no database password: set Password= in its [Database] section.")
                       .arg(beside.path);
        return {};
    }
    QStringList folders{QFileInfo(file).absolutePath()};
    const QString home = qEnvironmentVariable("BREVIX_HOME");
    if (!home.isEmpty()) folders << home;
    folders << QCoreApplication::applicationDirPath();
    for (const QString& f : std::as_const(folders)) {
        const datafiles::FolderIni ini = datafiles::readFolderIni(f);
        if (ini.state == datafiles::FolderIni::Ok) return ini.password;
    }
    return {};
}

QString cellText(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    case SQLITE_BLOB:
        return QStringLiteral("<blob %1 bytes>").arg(sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }
}

// What failed in the statement `st` (null: it did not compile) on `file`: a
// damaged file in the words the program says it, with what to do; SQLite's
// own message of anything else (the SQL typed, mostly).
QString errorText(sqlite3* db, sqlite3_stmt* st, const QString& file) {
    const db::DbError e(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), file);
    if (db::kindOf(e) == db::ErrorKind::Damaged)
        return db::DamagedText(QDir::toNativeSeparators(file),
                               st && !sqlite3_stmt_readonly(st) ? db::Undone::Change : db::Undone::Read);
    return e.description();
}

// Runs every statement of `sql` on `file`; returns false after the first error.
bool run(sqlite3* db, const QString& file, const QString& sql, bool header, QTextStream& out,
         QTextStream& err) {
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK) {
            err << "dbshell: " << errorText(db, nullptr, file) << "\n";
            return false;
        }
        if (!st) continue; // blank or comment
        const int cols = sqlite3_column_count(st);
        if (header && cols > 0) {
            QStringList names;
            for (int i = 0; i < cols; ++i)
                names << QString::fromUtf8(sqlite3_column_name(st, i));
            out << names.join(QLatin1Char('\t')) << "\n";
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < cols; ++i)
                cells << cellText(st, i);
            out << cells.join(QLatin1Char('\t')) << "\n";
        }
        if (rc != SQLITE_DONE) {
            err << "dbshell: " << errorText(db, st, file) << "\n";
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_finalize(st);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool header = args.removeAll(QStringLiteral("--header")) > 0;
    QTextStream out(stdout), err(stderr);
    if (args.isEmpty()) {
        err << "usage: dbshell <database file> [--header] [SQL ...]   (SQL from stdin when none is given)\n";
        return 2;
    }
    // Its words name the file as a full path, however it was typed.
    const QString file = QFileInfo(args.takeFirst()).absoluteFilePath();
    QString problem;
    const QString pw = passwordFor(file, &problem);
    if (pw.isEmpty()) {
        err << "dbshell: "
            << (problem.isEmpty() ? QStringLiteral("no brevix.ini with a database password beside ") + file
                                  : problem)
            << "\n";
        return 1;
    }
    db::allowPlainSqlFunctions();
    db::Connection cn;
    try {
        cn.open(file, db::Key::fromPassword(pw));
    } catch (const db::DbError& e) {
        err << "dbshell: " << db::ClerkText(e, db::Undone::Open) << "\n";
        return 1;
    }
    if (args.isEmpty()) args << QTextStream(stdin).readAll();
    for (const QString& sql : std::as_const(args))
        if (!run(cn.handle(), file, sql, header, out, err)) return 1;
    return 0;
}
