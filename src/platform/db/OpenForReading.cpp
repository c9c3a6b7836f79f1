#include "platform/db/OpenForReading.h"

#include "platform/db/BusyError.h"
#include "platform/db/ConnState.h"
#include "platform/db/ErrorKind.h"
#include "platform/db/TestSwitches.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

namespace db {

namespace {

QString journalOf(const QString& path) {
    return path + QStringLiteral("-journal");
}

bool hasJournal(const QString& path) {
    const QFileInfo j(journalOf(path));
    return j.isFile() && j.size() > 0;
}

DbError leftMidSave(const QString& path) {
    return DbError(
        SQLITE_CANTOPEN,
        QStringLiteral("The file %1 was left in the middle of a save by its program, and it cannot be read "
                       "until that save is undone: choose its company and year once in its own program, "
                       "then try again.")
            .arg(path),
        path);
}

constexpr qint64 kOutsideReadSteps = qint64(1000) * 1000 * 1000;

} // namespace

// A damaged page met later would stop a reader that has written part of its
// work; an index whose entries are not its table's rows (another index's
// pages in its place) would give it other values than the rows hold. Every
// page is read, and every index against its table.
// The check reads each page once and each row once for each of its
// indexes: it ends within so many steps of SQLite's engine a kilobyte of the
// file, however far past the reads' limit that takes it.
constexpr qint64 kCheckStepsPerKb = 20000;

void requireSoundFile(Connection& cn, const QString& path) {
    const qint64 limit = cn.stepLimit();
    const auto restore = qScopeGuard([&cn, limit] { cn.limitSteps(limit); });
    if (limit > 0) {
        const qint64 kb = cn.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() *
                          cn.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
        cn.limitSteps(qMax(limit, (kb + 1) * kCheckStepsPerKb));
    }
    QVariant found;
    try {
        found = cn.scalar(QStringLiteral("PRAGMA integrity_check(1)"));
    } catch (const DbError& e) {
        if (kindOf(e) != ErrorKind::Damaged) throw;
    }
    if (found.toString() == QLatin1String("ok")) return;
    throw DamagedPage(kDamagedFile, damagedText(path), path);
}

void openOwnFile(Connection& cn, const QString& path, const Key& key) {
    // Another save may be broken off between the roll-back and the read: a
    // few turns, then what the read says.
    for (int attempt = 0;; ++attempt) {
        try {
            cn.openReadOnly(path, key);
            return;
        } catch (const DbError& e) {
            // A save under way holds the file and is not undone; without a
            // journal there is nothing to undo.
            if (attempt == 2 || IsBusy(e) || !hasJournal(path)) throw;
        }
        // SQLite rolls an abandoned save back when a connection that may
        // write reads the file, and leaves a save that another connection
        // still holds alone.
        Connection undo;
        undo.open(path, key);
    }
}

qint64 outsideReadSteps() {
    const TestSwitches* switches = testSwitches();
    return switches ? switches->outsideReadSteps(kOutsideReadSteps) : kOutsideReadSteps;
}

void openForReading(Connection& cn, const QString& path, const Key& key) {
    for (int attempt = 0;; ++attempt) {
        try {
            cn.openReadOnly(path, key);
            cn.limitSteps(outsideReadSteps());
            return;
        } catch (const DbError& e) {
            // A save under way holds the file (its journal is no abandoned
            // one): the file is busy, and is read once that save is done.
            if (!hasJournal(path) || IsBusy(e)) throw;
        }
        // The journal before the file: a program that rolls the file back
        // meanwhile removes the journal only when done, and the copied journal
        // undoes whatever part of that roll-back the copy of the file holds.
        const QFileInfo before(journalOf(path));
        QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("brevix-read-XXXXXX")));
        const QString copy = dir.filePath(QFileInfo(path).fileName());
        if (!dir.isValid() || !QFile::copy(journalOf(path), journalOf(copy)) || !QFile::copy(path, copy))
            throw leftMidSave(path);
        const QFileInfo after(journalOf(path));
        if (!after.exists() || after.size() != before.size() ||
            after.lastModified() != before.lastModified()) {
            // Its own program finished or undid the save meanwhile: read the file itself.
            if (attempt < 2) continue;
            throw leftMidSave(path);
        }
        {
            // Opening the copy writable rolls its journal back.
            Connection undo;
            undo.open(copy, key);
        }
        if (hasJournal(copy)) throw leftMidSave(path);
        cn.openReadOnly(copy, key);
        cn.limitSteps(outsideReadSteps());
        // The open connection keeps the copy readable; its name goes with the folder.
        return;
    }
}

} // namespace db
