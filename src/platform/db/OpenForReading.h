#pragma once
// Reading a database file that another program writes (another company's
// files): read only, and never written, even to finish that program's work;
// and reading one of the program's own files, which it may write to finish
// its own work.

#include "platform/db/Db.h"

namespace db {

// Opens the file for reading only, as Connection::openReadOnly does. A file
// its program left in the middle of a save (its rollback journal beside it,
// with no program writing it) cannot be read in place without being written:
// it is then copied with its journal into a private folder, where opening it
// undoes the unfinished save, and read there; the file and its journal stay
// as they were. A DbError saying so when no such copy can be made. A save
// under way in another program (holding the file past the wait) is a busy
// file, as for any read. Nothing reads the whole file: a damaged page is said
// by the read that meets it.
// Each statement on the connection may take outsideReadSteps() steps of
// SQLite's engine (Connection::limitSteps).
void openForReading(Connection& cn, const QString& path, const Key& key);

// Opens one of the program's own files (those of its folder) for reading
// only, as Connection::openReadOnly does. A save that a copy of the program
// left unfinished (killed while it committed: its rollback journal beside the
// file, no program holding the file) cannot be read through without being
// undone, and a connection for reading only cannot undo it: the file is then
// opened for writing once, which rolls that save back, and read as it was
// before it. A save under way (the file held past the wait) is a busy file
// (IsBusy), and is never undone.
void openOwnFile(Connection& cn, const QString& path, const Key& key);

// Refuses the file open on `cn` as damaged, naming it as `path`, unless it
// passes SQLite's integrity check (every page, and every index against its
// table); it reads the whole file, so it stands where a reader is about to
// write what it reads (the import), before a row of the file is read. Its
// statement may take steps in proportion to the file's size, past the
// connection's limit, which holds again after it. Any other failure (a busy
// file, the step limit) is raised as it is.
void requireSoundFile(Connection& cn, const QString& path);

// Far more steps than any read of a file of this program takes, and reached
// within seconds by a read that never ends (the test switches may lower it).
qint64 outsideReadSteps();

} // namespace db
