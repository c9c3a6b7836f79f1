#pragma once
// What a DbError means for a user who can act on it, read from its number
// and, for SQLite's own errors, from SQLite's message.

#include "platform/db/DbError.h"

namespace db {

// Number of the error raised when a table has no key left (not SQLite's).
constexpr int kNoKeyLeft = -2;
// Error numbers of a bad stored value; below 0, so that none is taken for
// one of SQLite's (6 is its LOCKED, 13 its FULL).
constexpr int kBadValue = -13;  // not of the kind (type mismatch)
constexpr int kOutOfRange = -6; // beyond the range (overflow)
// Number of the error raised when a file may grow no further (SQLite's
// message kept as its description).
constexpr int kSizeLimit = -27;
// Numbers of the errors raised, in the program's own words naming the file,
// when a statement asks for a function or module the program never uses, and
// when a read of a file made elsewhere goes on past its step limit.
constexpr int kRefusedUse = -28;
constexpr int kStepLimit = -29;
// Numbers of the errors of a file that a password change needs alone: for
// the change, a program (this one or another) has the file open; for a
// connection, a password change holds the file. The latter is SQLite's busy
// number, extended, so that it is waited for as a busy file is.
constexpr int kOpenElsewhere = -30;
constexpr int kHeldForNewPassword = 5 | (64 << 8);

enum class ErrorKind {
    Other,     // a fault of the program or of the files: no cause a clerk can act on
    OwnWords,  // raised by the program in its own words (numbered 0 or below, no kind below)
    Busy,      // another connection kept the file past the wait (SQLite's busy and locked numbers)
    DiskFull,  // the disk has no room for the write
    SizeLimit, // the file may grow no further (a size limit of the system or of the file)
    ReadOnly,  // the file or its folder cannot be written (no journal can be made)
    Duplicate, // a key or number that must be unique is already used
    NoKeyLeft, // a table's keys ran out
    Damaged,   // the file is damaged
    NotOurs,   // the file is no database of this program, or its key is another
    Missing,   // the file is missing or cannot be opened
    DiskError, // the disk failed to read or write the file
    BadValue,  // a stored value is not of its kind, or beyond its range
    InUse,     // a program has the file open, which a password change needs alone
    Rekeying,  // a password change holds the file
};

// The one reading of a database error: the data layer's own errors, the
// clerk's words (ClerkText) and the busy box (BusyError.h) all take it from
// here.
ErrorKind kindOf(const DbError& e);

} // namespace db
