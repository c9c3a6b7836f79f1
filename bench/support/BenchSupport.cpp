/*
 * Runs a benchmark on a freshly built sample company and prints its figures, ending the process at
 * the first thing that goes wrong. runOnSample builds the folder, opens it through the shared
 * connections in Globals and then calls the body, so openCompany must have run before
 * sampleProducts or the Written methods query anything. Written takes marks before a save, reads
 * the rows above them afterwards and replays those rows as the plain cost to compare with. Times
 * are gathered as vectors of milliseconds, which the report functions reduce to medians and
 * ratios.
 */
#include "BenchSupport.h"

#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/TestSwitches.h"
#include "docservices/YearFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>

namespace bench {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// std::exit does not unwind the stack, so the destructors of the callers' local objects do not run
// after this.
void fail(const QString& what) {
    QTextStream(stderr) << what << Qt::endl;
    std::exit(1);
}

// Starts this same executable again and waits without a time limit. The child's stderr goes
// straight to ours, so its own error text appears before the message written here.
ChildRun runChild(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("a run failed: ") + args.join(QLatin1Char(' ')));
    // Standard output is cut at blanks and read by position: "12.5 80.1 400 3.2" gives ms 12.5,
    // peak 80.1, count 400 and one further figure, 3.2. Anything else the child prints there would
    // shift the figures.
    const QStringList f =
        QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 3) fail(QStringLiteral("a run printed no result: ") + args.join(QLatin1Char(' ')));
    ChildRun run{f[0].toDouble(), f[1].toDouble(), f[2].toLongLong(), {}};
    for (qsizetype i = 3; i < f.size(); ++i)
        run.more.push_back(f[i].toDouble());
    return run;
}

// A variable set to nothing counts as not set. Empty parts are dropped, so "a,,b" gives a and b,
// but blanks around a name stay part of it.
QStringList listed(const char* variable, const QStringList& all) {
    const QString v = qEnvironmentVariable(variable);
    return v.isEmpty() ? all : v.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

double peakMb() {
    // VmHWM belongs to the current program image; the resource usage's maximum
    // also keeps what the forking parent held before the exec.
    QFile status(QStringLiteral("/proc/self/status"));
    // The line gives kilobytes with a unit behind the number, so the first word is taken and
    // divided by 1024: 20480 kB is 20 MB. Where there is no such file or line, the resource usage
    // below serves instead.
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// A running total since the process began, so a caller times a piece of work by the difference of
// two calls. 1 s and 250000 µs of use come out as 1250 ms.
double cpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// Works on its own copy, so the caller's rounds keep their order. An even count takes the upper of
// the two middle values: 1, 2, 3, 4 gives 3. The vector must hold at least one value and no NaN,
// which has no place in a sort.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, double value, const char* unit) {
    out() << name << ": " << QString::number(value, 'f', 4) << ' ' << unit << Qt::endl;
}

void ratio(const char* name, double a, double b) {
    // A divisor of zero or less prints a ratio of 0 instead of dividing.
    out() << name << " ratio: " << QString::number(b > 0 ? a / b : 0, 'f', 1) << Qt::endl;
}

void reportAgainst(const char* name, const std::vector<double>& measured, const char* bareName,
                   const std::vector<double>& bare) {
    report(name, median(measured), "ms");
    report(bareName, median(bare), "ms");
    ratio(name, median(measured), median(bare));
}

// A round holding NaN counts as missed but stays out of the median and the spread. With ratios
// 1.2, NaN, 2.5 and a limit of 2, rounds 2 and 3 are missed, the median is 2.5, the spread is
// 1.20-2.50 and the result is false.
bool reportRounds(const QString& name, const std::vector<double>& ratios, double limit, int decimals) {
    std::vector<double> taken;
    QStringList each, missed;
    for (size_t i = 0; i < ratios.size(); ++i) {
        const double r = ratios[i];
        if (std::isnan(r)) {
            each << QStringLiteral("-");
            missed << QString::number(i + 1);
            continue;
        }
        taken.push_back(r);
        each << QString::number(r, 'f', decimals);
        // The unrounded ratio is compared, so 2.004 against a limit of 2 is a miss although it
        // prints as 2.00.
        if (limit > 0 && r > limit) missed << QString::number(i + 1);
    }
    QTextStream& o = out();
    o << name << " ratio: ";
    // Both the median and the dereferenced minimum and maximum below need a value, so a run
    // without one leaves here, and with false even when no limit was given.
    if (taken.empty()) {
        o << "0 (no round measured both sides)" << Qt::endl;
        return false;
    }
    const auto [lo, hi] = std::minmax_element(taken.begin(), taken.end());
    o << QString::number(median(taken), 'f', decimals) << " [" << QString::number(*lo, 'f', decimals) << '-'
      << QString::number(*hi, 'f', decimals) << "] (";
    if (limit > 0) {
        o << "goal " << QString::number(limit) << " in every round: ";
        if (missed.isEmpty())
            o << "met in all " << ratios.size();
        else
            o << "not met in round" << (missed.size() > 1 ? "s " : " ") << missed.join(QStringLiteral(", "))
              << " of " << ratios.size();
    } else {
        o << "reference";
    }
    o << "; rounds " << each.join(QLatin1Char(' ')) << ')' << Qt::endl;
    return limit <= 0 || missed.isEmpty();
}

// The clock starts before the transaction object is made, so opening the transaction is timed as
// well. If work throws, the commit is not reached and no time is returned.
double msOfTransaction(db::Connection& cn, const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    db::Transaction tx(cn);
    work();
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

namespace {
// The sample's day, so that a benchmark saves into its year whatever the clock says.
class FixedToday final : public core::TestSwitches {
public:
    QDate today(const QDate&) const override { return QDate(2026, 5, 4); }
};
} // namespace

void openCompany(const QString& folder) {
    using namespace Globals;
    // The calls below pass bare file names to Paths, so the folder is set first. The passwords are
    // likewise stored before dbKey, which takes no argument, is asked for the key.
    Paths::setProgramFolder(folder);
    strDbPass = strDbPass2 = strDbPass3 = Paths::configuredPassword(folder);
    const db::Key key = dbKey();
    strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
    strWorkDbPath = Paths::programFile(QStringLiteral("DataWork.mdb"));
    strDatSetDbPath = Paths::programFile(QStringLiteral("VLDATSet1.mdb"));
    strSettingsDbPath = Paths::programFile(QStringLiteral("Settings.mdb"));
    strMasterDbPath = Paths::programFile(QStringLiteral("M1.sdb"));
    strSecDbPath = Paths::programFile(QStringLiteral("S1.sdb"));
    strFormDbPath = Paths::programFile(QStringLiteral("X1.sdb"));
    strFmtDbPath = Paths::programFile(QStringLiteral("F1.sdb"));
    strYearDbPath = Paths::programFile(QStringLiteral("Y1_2026.mdb"));
    cnSysDb.open(strSysDbPath, key);
    cnSysDb2.open(strSysDbPath, key);
    cnDatSet.open(strDatSetDbPath, key);
    cnMaster.open(strMasterDbPath, key);
    cnFormDef.open(strFormDbPath, key);
    cnYear.open(strYearDbPath, key);
    cnFmt.open(strFmtDbPath, key);
    cnSecurity.open(strSecDbPath, key);
    cnWork.open(strWorkDbPath, key);
    // These ids match the rows the benchmarks use: the queries here ask for NewId 1, and the
    // year's bulk rows are written with NewId 1 and OldId 2.
    intNewId = 1;
    intOldId = 2;
    intUserId = 1;
    dtYearFrDt = QDate(2026, 4, 1);
    dtYearToDt = QDate(2027, 3, 31);
    db::Recordset c =
        cnSysDb2.query(QStringLiteral("SELECT NewName, NewAdd1, NewAdd2, NewCity, NewZip, NewState, "
                                      "NewPhone, EccNo FROM NewMst WHERE NewId = 1"));
    // The fields are read by position, so their order must follow the SELECT list. Without a row
    // the globals keep what they held.
    if (!c.eof()) {
        strCompName = c.value(0).toString();
        strCompAdd1 = c.value(1).toString();
        strCompAdd2 = c.value(2).toString();
        strCompCity = c.value(3).toString();
        strCompPin = c.value(4).toString();
        strCompState = c.value(5).toString();
        strCompPhone = c.value(6).toString();
        strCompEccNo = c.value(7).toString();
    }
    // Static because its address is handed over and must stay valid after this function returns.
    static const FixedToday fixedToday;
    core::installTestSwitches(&fixedToday);
}

void closeCompany() {
    using namespace Globals;
    for (db::Connection* cn :
         {&cnSysDb, &cnSysDb2, &cnDatSet, &cnMaster, &cnYear, &cnFmt, &cnFormDef, &cnSecurity, &cnWork})
        cn->close();
    docservices::YearFiles::reset();
}

QList<qint32> sampleProducts() {
    QList<qint32> products;
    for (db::Recordset p = Globals::cnMaster.query(QStringLiteral("SELECT PrdId FROM PrdMst WHERE NewId = 1 "
                                                                  "ORDER BY PrdId"));
         !p.eof(); p.next())
        products.append(p.value(0).toInt());
    return products;
}

int runOnSample(int argc, char** argv, const std::function<void()>& body,
                const std::function<int(const ui::Prompt&)>& answer) {
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    // A message box means the benchmark went off its path.
    ui::setPromptHandler([answer](const ui::Prompt& p) -> int {
        // A nonzero answer goes back as the reply to the box; 0 falls through to fail, which does
        // not return.
        if (answer)
            if (const int a = answer(p)) return a;
        fail(QStringLiteral("unexpected message: ") + p.text);
    });
    try {
        mkdata::buildSample(dir.path());
        openCompany(dir.path());
        body();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    docservices::YearFiles::reset();
    return 0;
}

// The statement belongs to cn's handle, so the connection must stay open for as long as this
// object lives.
Prepared::Prepared(db::Connection& cn, const char* sql) {
    if (sqlite3_prepare_v2(cn.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        fail(QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(cn.handle())));
}

Prepared::~Prepared() {
    sqlite3_finalize(m_stmt);
}

// Parameters are numbered from 1 in the order of the list. The statement must return no rows,
// since a row would give SQLITE_ROW and end the benchmark. The reset at the end lets the next call
// bind again; it does not clear old values, so a shorter list would leave the earlier ones bound.
void Prepared::run(std::initializer_list<qint64> ints) {
    int i = 1;
    for (qint64 v : ints)
        sqlite3_bind_int64(m_stmt, i++, v);
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
        fail(QStringLiteral("bare insert failed: ") +
             QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
    sqlite3_reset(m_stmt);
}

} // namespace bench

namespace bench {

namespace {

// The tables of the year file, read once.
const QStringList& yearTables() {
    static QStringList names;
    // The list is kept for the life of the process, so a table created after the first call is not
    // seen.
    if (names.isEmpty())
        for (db::Recordset rs = Globals::cnYear.query(
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite%' ORDER BY name"));
             !rs.eof(); rs.next())
            names << rs.value(0).toString();
    return names;
}

// The table's INTEGER PRIMARY KEY column, which a copy leaves to the file.
QString keyColumn(const QString& table) {
    // In the answer of table_info, column 1 is the name, 2 the declared type and 5 the place in
    // the primary key, counted from 1, with 0 for a column outside it.
    for (db::Recordset rs = Globals::cnYear.query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
         !rs.eof(); rs.next())
        if (rs.value(5).toInt() == 1 &&
            rs.value(2).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
            return rs.value(1).toString();
    // The empty name equals no column, so since then copies the row's values unchanged.
    return {};
}

} // namespace

// An empty table gets 0, so that a later search for rowid > 0 finds whatever was added to it.
QHash<QString, qint64> Written::marks() {
    QHash<QString, qint64> m;
    for (const QString& t : yearTables())
        m.insert(t, Globals::cnYear.scalar(QStringLiteral("SELECT ifnull(max(rowid), 0) FROM %1").arg(t))
                        .toLongLong());
    return m;
}

// Finds added rows only; a change to a row at or below its mark goes unnoticed. A table absent
// from the marks counts from 0 and gives all its rows.
Written Written::since(const QHash<QString, qint64>& marks) {
    Written w;
    for (const QString& t : yearTables()) {
        db::Recordset rs = Globals::cnYear.query(QStringLiteral("SELECT * FROM %1 WHERE rowid > ?").arg(t),
                                                 {marks.value(t)});
        Table table;
        table.name = t;
        for (int i = 0; i < rs.fieldCount(); ++i)
            table.columns << rs.fieldName(i);
        const QString key = keyColumn(t);
        for (; !rs.eof(); rs.next()) {
            QVariantList row;
            // The key is left empty because the original row is still in the file when its copy
            // goes in. Columns that point to other tables keep their values, so a copied line
            // still refers to the original header.
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << (table.columns[i].compare(key, Qt::CaseInsensitive) == 0 ? QVariant() : rs.value(i));
            table.rows << row;
        }
        if (!table.rows.isEmpty()) w.m_tables << table;
    }
    return w;
}

// The marks are read before the clock starts. Whatever lies above them after the timed insert is
// deleted in a second transaction, so the next replay begins with the same rows in the file.
double Written::replay(double* deleteMs) const {
    const QHash<QString, qint64> before = marks();
    const double ms = msOfTransaction(Globals::cnYear, [this] {
        for (const Table& t : m_tables) {
            // Built once per table, with one question mark per column: three columns a, b, c give
            // "(a, b, c) VALUES (?, ?, ?)".
            const QString sql =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(t.name, t.columns.join(QStringLiteral(", ")),
                         QStringList(t.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            for (const QVariantList& row : t.rows)
                Globals::cnYear.execute(sql, row);
        }
    });
    const double deleted = msOfTransaction(Globals::cnYear, [&] {
        for (const Table& t : m_tables)
            Globals::cnYear.execute(QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(t.name),
                                    {before.value(t.name)});
    });
    if (deleteMs) *deleteMs = deleted;
    return ms;
}

int Written::rows() const {
    int n = 0;
    for (const Table& t : m_tables)
        n += int(t.rows.size());
    return n;
}

} // namespace bench
