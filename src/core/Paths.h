#pragma once
// The program folder and the files inside it.

#include <QString>

namespace Paths {

// $BREVIX_HOME when set, else the folder of the executable.
QString programFolder();
void setProgramFolder(const QString& folder); // tests and tools

// A stored file name is a bare name: no separator, no "..", not empty.
bool isBareName(const QString& name);

// Joins a folder and a bare file name ("\VLSYSDB.MDB" and "VLSYSDB.MDB" alike),
// matching an existing file case-insensitively. Returns an empty string for a
// name that is not bare.
QString inFolder(const QString& folder, const QString& name);
inline QString programFile(const QString& name) {
    return inFolder(programFolder(), name);
}

// The database password from brevix.ini ([Database] Password=); empty when missing.
QString configuredPassword(const QString& folder);

} // namespace Paths
