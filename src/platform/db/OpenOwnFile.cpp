#include "platform/db/OpenOwnFile.h"

#include "platform/db/BusyError.h"

#include <QFileInfo>

namespace db {

namespace {

bool hasJournal(const QString& path) {
    const QFileInfo j(path + QStringLiteral("-journal"));
    return j.isFile() && j.size() > 0;
}

} // namespace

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

} // namespace db
