#pragma once
// What a DbError means for a user who can act on it, read from its number
// and, for SQLite's own errors, from SQLite's message.

#include "platform/db/Db.h"

namespace db {

// Number of the error raised when a table has no key left (not SQLite's).
constexpr int kNoKeyLeft = -2;

enum class ErrorKind {
    Other,
    DiskFull,  // the disk has no room for the write
    ReadOnly,  // the file or its folder cannot be written (no journal can be made)
    Duplicate, // a key or number that must be unique is already used
    NoKeyLeft, // a table's keys ran out
    Damaged,   // the file is damaged
};

ErrorKind kindOf(const DbError& e);

} // namespace db
