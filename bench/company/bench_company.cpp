// Company selection on the sample folder: the system database read, every
// connection of the company and year, the repairs and the TDS check.
// Prints "name: value unit" lines; the budget is 150 ms per selection.
// BENCH_SMALLEST=1: one selection after the first.

#include "MkData.h"
#include "Smallest.h"
#include "company/Selection.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double selectOnce(int oldId) {
    QElapsedTimer t;
    t.start();
    db::Connection sys;
    sys.open(Globals::strSysDbPath, Globals::dbKey());
    const company::SelectOutcome r = company::SelectCompany(sys, 1, oldId);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.ok) {
        QTextStream(stderr) << "selection failed: " << r.message << "\n";
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        mkdata::buildSample(dir.path());
    } catch (const db::DbError& e) {
        QTextStream(stderr) << "sample folder: " << e.description() << "\n";
        return 1;
    }
    Paths::setProgramFolder(dir.path());
    if (!Startup::LoadConfiguredPassword()) return 1;
    Startup::InitGlobals();

    // The first selection also derives the file key, once per process.
    const double first = selectOnce(2);
    std::vector<double> runs;
    for (int i = 0; i < bench::rounds(30); ++i)
        runs.push_back(selectOnce(i % 2 ? 1 : 2));
    std::sort(runs.begin(), runs.end());

    QTextStream out(stdout);
    out << "company_selection_first: " << QString::number(first, 'f', 2) << " ms\n";
    out << "company_selection_median: " << QString::number(runs[runs.size() / 2], 'f', 2) << " ms\n";
    out << "company_selection_max: " << QString::number(runs.back(), 'f', 2) << " ms\n";
    return 0;
}
