#pragma once
// Schema objects another program may write into a file, in forms the program
// never makes: SQL stored to run when a row is written (a CHECK, a DEFAULT),
// an index over an expression or under a condition, and a table whose text
// SQLite cannot take.

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// Runs `statements` on the keyed file at `path` as another program would:
// through SQLite alone, without the data layer's checks and guards, with the
// schema table writable. False (with SQLite's message) when one fails.
bool changeAsAnotherProgram(const QString& path, const db::Key& key, const QStringList& statements,
                            QString* failure = nullptr);

struct PlantedText {
    QString name;           // of the case
    QStringList statements; // for changeAsAnotherProgram
    QString object;         // as a refusal names it: "a table SPDet"
};

// The forms planted on `table` of a file, whose text column is `column`: a
// CHECK and a DEFAULT calling rtreenode, an index on hex(column), an index
// under a condition on it, and CREATE TABLE ZZ AS SELECT 1.
QList<PlantedText> plantedTexts(const QString& table, const QString& column);

// The statements that swap the root pages of the objects `one` and `other`:
// each is then read from, and written to, the other's b-tree.
QStringList swappedRoots(const QString& one, const QString& other);

// Root pages another program may give the objects of a file, every CREATE
// text left the program's own: `table` on the b-tree of `earlier` (a table
// before it in the file's schema), the b-trees of the indexes `index` and
// `other` of `indexed` (which holds rows) swapped, and `table`'s root beyond
// the file's pages.
QList<PlantedText> plantedRoots(const QString& table, const QString& earlier, const QString& indexed,
                                const QString& index, const QString& other);

} // namespace testsupport
