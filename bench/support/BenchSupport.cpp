#include "BenchSupport.h"

#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>

namespace bench {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

void fail(const QString& what) {
    QTextStream(stderr) << what << Qt::endl;
    std::exit(1);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* name, double value, const char* unit) {
    out() << name << ": " << QString::number(value, 'f', 4) << ' ' << unit << Qt::endl;
}

void ratio(const char* name, double a, double b) {
    out() << name << " ratio: " << QString::number(b > 0 ? a / b : 0, 'f', 1) << Qt::endl;
}

void reportAgainst(const char* name, const std::vector<double>& measured, const char* bareName,
                   const std::vector<double>& bare) {
    report(name, median(measured), "ms");
    report(bareName, median(bare), "ms");
    ratio(name, median(measured), median(bare));
}

void openCompany(const QString& folder) {
    using namespace Globals;
    Paths::setProgramFolder(folder);
    strDbPass = strDbPass2 = strDbPass3 = Paths::configuredPassword(folder);
    const db::Key key = dbKey();
    strSysDbPath = Paths::programFile(QStringLiteral("VLSYSDB.MDB"));
    cnSysDb.open(strSysDbPath, key);
    cnSysDb2.open(strSysDbPath, key);
    cnMaster.open(Paths::programFile(QStringLiteral("M1.sdb")), key);
    cnFormDef.open(Paths::programFile(QStringLiteral("X1.sdb")), key);
    cnYear.open(Paths::programFile(QStringLiteral("Y1_2026.mdb")), key);
    intNewId = 1;
    intOldId = 2;
    intUserId = 1;
    dtYearFrDt = QDate(2026, 4, 1);
    dtYearToDt = QDate(2027, 3, 31);
    mdlDate::setTodayForTests(QDate(2026, 5, 4));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    // A message box means the benchmark went off its path.
    ui::setPromptHandler([answer](const ui::Prompt& p) -> int {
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

Prepared::Prepared(db::Connection& cn, const char* sql) {
    if (sqlite3_prepare_v2(cn.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        fail(QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(cn.handle())));
}

Prepared::~Prepared() {
    sqlite3_finalize(m_stmt);
}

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
