#pragma once
// The SQL functions a statement may call: those of the program's own
// statements (see Db.h), and those a program adds here.

#include <QStringList>

namespace db {

// Adds SQL functions of SQLite's that statements may call besides those of
// the program's own statements, for a program that inspects files with SQL
// of its own (tests). Called before any connection opens.
void allowSqlFunctions(const QStringList& names);

// Adds SQLite's plain functions (its core scalar and aggregate functions,
// its date and time and its math functions) for a program that runs SQL a
// person types to look at a file (dbshell); never a module's (R*Tree,
// full-text search ...) nor load_extension. Called before any connection opens.
void allowPlainSqlFunctions();

// Names of schema objects (a trigger a test plants to make a write fail)
// that a file may hold besides the program's own.
void allowSchemaObjects(const QStringList& names);

} // namespace db
