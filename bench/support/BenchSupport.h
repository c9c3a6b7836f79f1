#pragma once
// What the benchmarks on the sample company share: printing figures as
// "name: value unit" and "name ratio: value" lines, a fresh sample folder
// opened as company 1 in 2026-27, and statements prepared once for the bare
// inserts the figures are measured against.

#include "Smallest.h"
#include "platform/db/Db.h"
#include "platform/ui/MsgBox.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

struct sqlite3_stmt;

namespace bench {

QTextStream& out();
// Ends the benchmark with `what` on stderr.
[[noreturn]] void fail(const QString& what);

double median(std::vector<double> v);
// The CPU time this process has used so far (every thread, user and system), in ms:
// on a busy machine it tells more than the wall clock.
double cpuMs();
// The most memory this process has held since it started, in MB (the high-water
// mark of its own program image, so a child started by a large parent reports
// only its own).
double peakMb();
void report(const char* name, double value, const char* unit);
void ratio(const char* name, double a, double b);
// The medians of `measured` and of the `bare` runs it is held against, in
// milliseconds, and the ratio of the two under `name`.
void reportAgainst(const char* name, const std::vector<double>& measured, const char* bareName,
                   const std::vector<double>& bare);
// The ratios of two sides timed round by round, each round's pair one after
// the other (a round whose ratio could not be taken holds NaN): prints
// "name ratio: M [lo-hi]", the median and the spread of the rounds' ratios,
// then with a `limit` above 0 whether every round stayed within it and which
// did not, and each round's ratio. Returns whether every round met the limit.
bool reportRounds(const QString& name, const std::vector<double>& ratios, double limit = 0, int decimals = 2);

// A run of this benchmark in a process of its own (so that its peak memory
// is its own), started with `args`; it prints "ms peakMB count", then any
// figures of its own, and nothing else on its standard output. Ends the
// benchmark when the run fails.
struct ChildRun {
    double ms = 0, peak = 0;
    qint64 count = 0;
    std::vector<double> more; // the figures after the count
};
ChildRun runChild(const QStringList& args);

// The comma-separated list in the environment variable, or `all` when it is not set.
QStringList listed(const char* variable, const QStringList& all);

// The milliseconds of one transaction on `cn` in which `work` runs, its
// commit included.
double msOfTransaction(db::Connection& cn, const std::function<void()>& work);

// The rows a save wrote into the year file (Globals::cnYear), table by
// table, and their replay: the same rows inserted again (under new keys) by
// statements prepared once, in one transaction.
class Written {
public:
    // The highest row of every table of the year file.
    static QHash<QString, qint64> marks();
    // The rows above the marks.
    static Written since(const QHash<QString, qint64>& marks);
    // Inserts the rows again in one transaction; returns its milliseconds.
    // The copies are removed afterwards, in one transaction whose
    // milliseconds go to `deleteMs` when given.
    double replay(double* deleteMs = nullptr) const;
    int rows() const;

private:
    struct Table {
        QString name;
        QStringList columns;
        QList<QVariantList> rows;
    };
    QList<Table> m_tables;
};

// Opens the sample company in `folder` the way choosing it does: every file
// of the folder and of company 1 with year 2026-27, the company's details,
// user 1, today 4 May 2026.
void openCompany(const QString& folder);
// Closes every file openCompany opened.
void closeCompany();
// The open company's products in the order of their keys.
QList<qint32> sampleProducts();

// Builds the sample folder in a temporary folder, opens it and runs `body`.
// A message box that `answer` leaves unanswered (returns 0), or every box
// when there is no `answer`, ends the benchmark, as does a database error.
// Returns main's exit code.
int runOnSample(int argc, char** argv, const std::function<void()>& body,
                const std::function<int(const ui::Prompt&)>& answer = {});

// A statement prepared once and run with fresh values.
class Prepared {
public:
    Prepared(db::Connection& cn, const char* sql);
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    void run(std::initializer_list<qint64> ints);

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace bench
