#pragma once
// Folders a run of this user made for its own use (a staging folder, a work
// folder), as a later run finds them left behind: opened and removed only as
// what they are, never through a link nor as another user's.

#include <QString>

#include <functional>

namespace db {

// Opens `path` for reading as a folder of this user's own, not following a
// link: its descriptor (to close), or -1 when it is a link, no folder,
// another user's, or was swapped for another entry while it was opened.
int openOwnFolder(const QString& path);

// Removes a folder of this user's own (openOwnFolder) that no process holds
// with a flock(2) lock, when every entry it holds is a plain file (not a
// link, not a folder) whose name `isOwn` accepts: those files, then the
// folder. An entry of another kind or name leaves the folder as it is.
// True when the folder is gone.
bool removeLeftFolder(const QString& path, const std::function<bool(const QString& name)>& isOwn);

} // namespace db
