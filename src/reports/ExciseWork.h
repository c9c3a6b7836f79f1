#pragma once
// Figures of the excise reports that no table holds:
//
//   - the RG-1 daily stock account of one product (TmpDStock, work database):
//     each receipt (180, 182) and issue (161, 165) line of the year in date
//     order with the stock before and after it, the issue's value, its duty
//     and a cess of 2 % of the duty;
//   - form ER-1 (ER1, year database): per chapter head of the company's
//     products the quantity, assessable value, duty and cess of the sales
//     bills (165) of a range of months;
//   - the CENVAT credit account (a figures file): each purchase invoice (170)
//     that takes credit and each sales bill paid out of it (165, IsPay "1"),
//     with the running balance of duty and of cess from the opening balance;
//   - the invoice-number lists the ER-1 and CENVAT reports print.
//
// A run writes its rows under a run id that it reserves inside the fill's
// own transaction (highest id + 1, read after BEGIN IMMEDIATE), together with
// the delete of the window's previous run; any failure rolls all of it back
// and is thrown to the caller. No widget code here.

#include "core/Currency.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace reports {

// Document kinds of the excise reports.
namespace exkind {
constexpr int Receipt1 = 180;
constexpr int Receipt2 = 182;
constexpr int Issue1 = 161;
constexpr int SalesBill = 165;
constexpr int PurchaseInvoice = 170;
} // namespace exkind

// Called after each row written: done, of total.
using ExciseProgress = std::function<void(int done, int total)>;

struct DStockRow {
    qint64 prdId = 0;
    QString docDate; // yyyy-MM-dd
    Currency balance, qty1, qty2, tQty1, amt1, exRate, exAmt, tQty2, amt2;
    QString remark; // prefix and number
};

// The account of one product over the company's year, in date order (on one
// date receipts before issues, then in entry order).
QList<DStockRow> dailyStockRows(db::Connection& cnYear, int newId, int oldId, qint64 productId);

class DStockRun {
public:
    qint64 lastRunId() const { return m_lastRun; }
    // Fills TmpDStock for the product under a new run id, deleting the
    // previous run's rows in the same transaction. Throws on failure, with
    // nothing written and the previous run kept.
    qint64 fill(db::Connection& cnWork, db::Connection& cnYear, int newId, int oldId, qint64 productId,
                const ExciseProgress& progress = {});
    // Deletes the last run's rows in a transaction of its own.
    void clear(db::Connection& cnWork);

private:
    qint64 m_lastRun = 0;
};

// "{TmpDStock.TmpId} = id and {TmpDStock.DocDate} >= DateTime(y,m,d) and
// {TmpDStock.DocDate} <= DateTime(y,m,d) " (parts without leading zeros).
QString dailyStockSelection(qint64 runId, const QDate& from, const QDate& to);

struct ER1Row {
    QString head; // chapter head, trimmed, upper-cased, at most 20 characters
    QString unit; // at most 10 characters
    Currency totQty, totAssVal, exRate, exVal, etRate, etVal;
};

// The first day of the From month and the last day of the To month.
QDate monthStart(const QDate& d);
QDate monthEnd(const QDate& d);

// What the sales bills (165) of a range of months sold, by product (PrdId):
// the sums, and the rates of the product's first row in the register.
struct ER1Sold {
    Currency exVal, etVal, qty, assVal, exRate, etRate;
};
using ER1Sales = QHash<qint64, ER1Sold>;
ER1Sales er1Sales(db::Connection& cnYear, int newId, int oldId, const QDate& from, const QDate& to);

// One row per chapter head of the company's products, by head. Sums over the
// EX1 rows of sales bills of the company and year whose month lies in the
// range. Rates: those of the head's last product (by PrdId) that has a sale in
// the months, 0 when none has; unit: that of the head's last product that
// names one.
QList<ER1Row> er1Rows(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId,
                      const QDate& from, const QDate& to);
// The same from the sales already summed.
QList<ER1Row> er1Rows(db::Connection& cnMaster, int newId, const ER1Sales& sold);

class ER1Run {
public:
    qint64 lastRunId() const { return m_lastRun; }
    // Writes ER1 for the months under a new run id (previous run deleted in
    // the same transaction on cnYear), from `sold` when given (the sales of
    // those months), else from the register. Throws on failure, nothing written.
    qint64 fill(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId, const QDate& from,
                const QDate& to, const ER1Sales* sold = nullptr);
    void clear(db::Connection& cnYear);

private:
    qint64 m_lastRun = 0;
};

// The sales bills marked `isPay` whose date lies from `from` to `to` (both
// days included), each bill once, in the register's order, as "prefix+number"
// joined by ", ". The list holds only whole numbers and stops before the
// first that would take it beyond `limit` characters.
QString salesBillList(db::Connection& cnYear, int newId, int oldId, const QString& isPay, const QDate& from,
                      const QDate& to, int limit = 255);

struct CenvatEntry {
    qint64 ex1Id = 0;
    int seqNo = 0;
    QString docNo; // prefix and number
    QString kind;  // "Purchase" or "Sales"
    Currency crEX, drEX, balEX, crET, drET, balET;
};

// The credit movements of the company and year from `from` to `to` (both
// days), by date and register order, with running balances from the openings.
QList<CenvatEntry> cenvatEntries(db::Connection& cnYear, int newId, int oldId, const QDate& from,
                                 const QDate& to, const Currency& openEX, const Currency& openET);

// The credit account of the company and year from `from` to `to`: the
// balances of duty and cess at the start of `from` and after the last
// movement (the openings when there is none); the movements go into `figures`.
struct CenvatCredit {
    Currency openEX, openET, closeEX, closeET;
};
// With `sales`, the same read of the register also gives the sales of the
// days (whole months for ER-1), as er1Sales would. The register is read
// through a connection of its own to cnYear's file (`key` opens it), which
// sees what cnYear has committed.
CenvatCredit writeCenvatCredit(db::Connection& figures, db::Connection& cnYear, const db::Key& key, int newId,
                               int oldId, const QDate& from, const QDate& to, ER1Sales* sales = nullptr);

// A date of an excise selection formula: "date(2025,04,01)".
QString exciseFormulaDate(const QDate& date);

// A money figure for a formula: two decimals ("45230.00").
QString balanceText(const Currency& value);

} // namespace reports
