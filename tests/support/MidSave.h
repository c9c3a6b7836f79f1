#pragma once
// A database file left in the middle of a save, as a program killed while
// saving leaves it: the file holding part of the unfinished save and its
// rollback journal (hot: no program holds the file) beside it.

#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs `statements` on the file in a transaction that writes enough of them
// into the file itself before it ends, copies the file and its journal as
// they are then, rolls the transaction back and puts the copies in place of
// the file. True when the file now differs from what it held before (the
// unfinished save reached it) and the journal is beside it.
bool leaveMidSave(const QString& path, const db::Key& key, const QStringList& statements);

// The bytes of a file and its journal, to show that nothing touched them.
QByteArray fileAndJournal(const QString& path);

} // namespace testsupport
