#pragma once
// Reading a database file that another program writes (another company's
// files): read only, and never written, even to finish that program's work.

#include "platform/db/Db.h"

namespace db {

// Opens the file for reading only, as Connection::openReadOnly does. A file
// its program left in the middle of a save (its rollback journal beside it,
// with no program writing it) cannot be read in place without being written:
// it is then copied with its journal into a private folder, where opening it
// undoes the unfinished save, and read there; the file and its journal stay
// as they were. A DbError saying so when no such copy can be made.
void openForReading(Connection& cn, const QString& path, const Key& key);

} // namespace db
