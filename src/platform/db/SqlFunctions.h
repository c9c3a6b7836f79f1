#pragma once
// The SQL functions a statement may call: those of the program's own
// statements (see Db.h), and those a program adds here.

namespace db {

// Adds SQLite's plain functions (its core scalar and aggregate functions,
// its date and time and its math functions) for a program that runs SQL a
// person types to look at a file (dbshell); never a module's (R*Tree,
// full-text search ...) nor load_extension. Called before any connection opens.
void allowPlainSqlFunctions();

} // namespace db
