// Linked into every benchmark as an object file, so that it always runs.
#include "platform/db/TestSwitches.h"

#include <QCoreApplication>

#include <QByteArray>

namespace {

// The plain functions of SQLite that the benchmarks' own statements call
// when they build their data and read what a save wrote; the program's own
// statements still call only theirs.
class BenchSwitches final : public db::TestSwitches {
public:
    bool allowsSqlFunction(const char* name) const override {
        for (const char* f : {"date", "round", "like"})
            if (qstricmp(f, name) == 0) return true;
        return false;
    }
};

} // namespace

static void allowBenchSqlFunctions() {
    static const BenchSwitches switches;
    db::installTestSwitches(&switches);
}
Q_COREAPP_STARTUP_FUNCTION(allowBenchSqlFunctions)
