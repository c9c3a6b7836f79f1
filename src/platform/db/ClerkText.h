#pragma once
// The one place where an error of the company's files becomes what a clerk
// reads: the cause in plain words and what did not happen, never the
// database's own message or an error number.

#include <QString>

#include <exception>

namespace db {

// What the failed call was doing, so what did not happen.
enum class Undone {
    Read,   // a window's read: nothing could be read, the window keeps what was typed
    Save,   // nothing was saved, the window keeps what was typed
    Delete, // nothing was deleted
    Change, // nothing was changed
    Report, // the report or print was not made
    Open,   // a file or the company was not opened
    Step,   // a step of a longer run (an import, a change of password) was not done
};

// What the clerk reads of `e`:
// - another user's work kept the files busy: for how long, and that the
//   same key goes through once they are done;
// - a file the program (or a tool) has open, which a password change needs
//   alone: that it is to be closed everywhere first; a file a password change
//   holds: that it is being given a new password;
// - a file or folder that cannot be written, a full disk, a file at its size
//   limit: what to ask for;
// - a damaged, missing or foreign file: which file, and what to do (of a
//   damaged one: that a part of it could not be read, and of a save that
//   met it that nothing was saved; never that nothing more can be saved);
// - a number already used, a table without keys, a stored value out of its
//   kind, an error the program raised itself (numbered 0 or below): the
//   program's own words;
// - any other database error: that the program met a fault in the files
//   (the database's own message goes to the log only).
// An exception that is no database error was raised with the program's own
// words: they are given as they are.
QString ClerkText(const std::exception& e, Undone what = Undone::Read);

// True for a database error of a cause named above (a busy, held, read-only,
// full, damaged, missing or foreign file, a number used, no key left, a bad
// stored value); false for the program's own words and for faults.
bool IsKnownCause(const std::exception& e);
// True for a database error ClerkText can only call a fault of the program
// (no cause a clerk can act on is known): SQLite's errors of no kind above.
bool IsProgramFault(const std::exception& e);

// ClerkText of a busy file that kept the call waiting `waitedMs`
// milliseconds (-1: not measured).
QString BusyText(qint64 waitedMs, Undone what);
// Its cause alone, for a sentence of the caller's: "The company's files
// stayed busy for <s> seconds while other users were working on them"
// (without the seconds when `waitedMs` is -1).
QString BusyWaitText(qint64 waitedMs);
// Whether `text` is one of ClerkText's for a busy file.
bool IsBusyText(const QString& text);

// A damaged page of `files` met: that a part of them could not be read, the
// files named; for a save, delete or change, that nothing of it was kept.
// Never that nothing more can be saved: the data layer opens the files again
// for the next statement, and what needs no damaged page goes through.
QString DamagedText(const QString& files, Undone what);

} // namespace db
