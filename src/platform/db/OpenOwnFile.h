#pragma once
// Reading one of the program's own files (those of its folder), which the
// program itself may write to finish its own work.

#include "platform/db/Db.h"

namespace db {

// Opens the file for reading only, as Connection::openReadOnly does. A save
// that a copy of the program left unfinished (killed while it committed: its
// rollback journal beside the file, no program holding the file) cannot be
// read through without being undone, and a connection for reading only cannot
// undo it: the file is then opened for writing once, which rolls that save
// back, and read as it was before it. A save under way (the file held past the
// wait) is a busy file (IsBusy), and is never undone.
void openOwnFile(Connection& cn, const QString& path, const Key& key);

} // namespace db
