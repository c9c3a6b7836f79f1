#pragma once
// Whether another program has a database file open, which SQLite cannot tell
// (its own locks last only through a transaction). Every connection holds
// each file it has open (its own and the attached ones) with a shared
// flock(2) lock for as long as it has it open; a password change holds each
// file alone (FileHold) for its whole run. Locks are taken once per file and
// process.

#include "platform/db/Db.h"

#include <QByteArray>
#include <QString>

namespace db {

class FileHold {
public:
    // Holds the file alone: a DbError numbered kOpenElsewhere when a
    // connection of this or another program has it open. Given back when the
    // object goes; connections of this process may open the file meanwhile,
    // those of others fail with kHeldForNewPassword.
    explicit FileHold(const QString& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

private:
    QByteArray m_key;
};

// True when the connection's file was opened for reading only (the user may
// not write it).
bool IsReadOnly(const Connection& cn);

} // namespace db
