// Linked into every benchmark as an object file, so that it always runs.
#include "platform/db/SqlFunctions.h"

#include <QCoreApplication>

// The plain functions of SQLite that the benchmarks' own statements call
// when they build their data and read what a save wrote; the program's own
// statements still call only theirs.
static void allowBenchSqlFunctions() {
    db::allowSqlFunctions({QStringLiteral("date"), QStringLiteral("round"), QStringLiteral("like")});
}
Q_COREAPP_STARTUP_FUNCTION(allowBenchSqlFunctions)
