// The sales bill on the sample company: saving a 50-line bill with every
// posting (header, lines, stock, voucher, posting links), against the header
// and line rows inserted by statements prepared once, in one transaction.
// Prints "name: value unit" and "name ratio: value" lines.

#include "MkData.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"
#include "invoices/InvoiceStore.h"
#include "platform/ui/MsgBox.h"
#include "sales/SalesBillCalc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <vector>

using namespace invoices;

namespace {

constexpr int kLines = 50;
constexpr int kRuns = 40;
constexpr qint32 kParty = 31;

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

[[noreturn]] void fail(const QString& what) {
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

SaveRequest salesBill(const QList<qint32>& products) {
    SaveRequest req;
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    InvoiceHeader& h = req.doc.header;
    h.docPref = QStringLiteral("SB/");
    h.docDate = QDate(2026, 5, 4);
    h.actId = kParty;
    h.consigneeId = kParty;
    h.customerId = kParty;
    h.issDate = h.remvDate = h.docDate;
    h.issTime = h.remvTime = QStringLiteral("10:00");
    Currency gross;
    for (int i = 0; i < kLines; ++i) {
        InvoiceLine l;
        l.srNo = i + 1;
        l.prdId = products.at(i % products.size());
        l.qty = Currency(3 + i % 7);
        l.rate = Currency(10 + i % 50);
        l.unitId = 2;
        l.exRate = Currency(16);
        const sales::LineFigures f = sales::LineFromRate(l.qty, l.rate, l.exRate);
        l.amount = f.amount;
        l.duty = f.duty;
        gross += f.amount;
        req.doc.lines.append(l);
    }
    sales::SalesFooter f = sales::NewBillFooter();
    sales::CalcTotals(f, gross, sales::AllFields);
    DocCharges& k = req.doc.charges;
    k.excRate = f.dutyRate;
    k.excVal = f.excise;
    k.staxRate = f.staxRate;
    k.staxVal = f.staxVal;
    k.surRate = f.surRate;
    k.surVal = f.surVal;
    k.totRate = f.totRate;
    k.totVal = f.totVal;
    req.doc.footer.net = f.net;
    return req;
}

// A statement prepared once and run with fresh values.
class Prepared {
public:
    Prepared(db::Connection& cn, const char* sql) {
        if (sqlite3_prepare_v2(cn.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(cn.handle())));
    }
    ~Prepared() { sqlite3_finalize(m_stmt); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    void run(std::initializer_list<qint64> ints) {
        int i = 1;
        for (qint64 v : ints)
            sqlite3_bind_int64(m_stmt, i++, v);
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail(QStringLiteral("bare insert failed: ") +
                 QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))));
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

double bareSave(qint64 spId) {
    db::Connection& cn = Globals::cnYear;
    QElapsedTimer t;
    t.start();
    db::Transaction tx(cn);
    Prepared head(
        cn, "INSERT INTO SP (SPId, NewId, OldId, DocId, DocNo, Act1Id, Act2Id) VALUES (?, 1, 2, 165, ?, "
            "?, ?)");
    Prepared line(cn,
                  "INSERT INTO SPDet (SPId, SrNo, PrdId, Qty, Rate, ExRate, UnitId) VALUES (?, ?, ?, ?, ?, "
                  "?, ?)");
    head.run({spId, spId, kParty, kSalesActId});
    for (int i = 0; i < kLines; ++i)
        line.run({spId, i + 1, 1, 3 + i % 7, 10 + i % 50, 16, 2});
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

void benchSave() {
    QList<qint32> products;
    for (db::Recordset p = Globals::cnMaster.query(QStringLiteral("SELECT PrdId FROM PrdMst WHERE NewId = 1 "
                                                                  "ORDER BY PrdId"));
         !p.eof(); p.next())
        products.append(p.value(0).toInt());
    if (products.isEmpty()) fail(QStringLiteral("no products"));
    InvoiceContext ctx;
    ctx.newId = 1;
    ctx.oldId = 2;
    ctx.userId = 1;
    std::vector<double> save, bare;
    const qint64 firstBare = -1000; // below every saved key, so the saves take theirs as usual
    for (int i = 0; i < kRuns; ++i) {
        SaveRequest req = salesBill(products);
        req.doc.header.docNo = i + 1;
        QElapsedTimer t;
        t.start();
        const SaveResult r = SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req);
        save.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok) fail(QStringLiteral("save failed: ") + r.message);
        bare.push_back(bareSave(firstBare - i));
    }
    report("salesbill_save_50_lines", median(save), "ms");
    report("salesbill_save_bare_rows_50_lines", median(bare), "ms");
    ratio("salesbill_save_50_lines", median(save), median(bare));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    // A message box means the benchmark went off its path.
    ui::setPromptHandler(
        [](const ui::Prompt& p) -> int { fail(QStringLiteral("unexpected message: ") + p.text); });
    try {
        mkdata::buildSample(dir.path());
        openCompany(dir.path());
        benchSave();
    } catch (const db::DbError& e) {
        fail(QStringLiteral("database error: ") + e.description());
    }
    docservices::YearFiles::reset();
    return 0;
}
