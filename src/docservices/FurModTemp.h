#pragma once
// Document-kind type codes, and the weight-and-pieces stock, bill-series and
// account-balance routines kept with them.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace FurModTemp {

// The short capital code of a document kind ("PURC" for 170); empty text for
// a kind without one. This table numbers kinds its own way (1 is a purchase).
QString GetERPDocType(int docId);

// Always 0, 0 and 100: stand-ins kept for the module's callers elsewhere.
double StubZero5(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&);
double StubZero7(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                 const QVariant&, const QVariant&);
double GetHundred(const QVariant&);

// 1 "Pure Gold" ... 14 "Fancy Payal"; any other code "Not".
QString GetMetalName(int code);

// Status kinds: 1..5 select SttsId 1, 2, 3, 1 or 3; anything else every status.
// Measures: 1 gross weight, 2 net weight, 3 pieces.
// Scopes: 1 a product category, 2 a product group, 3 one product.

bool DocNoExists(int trnCode, const QString& sttsId, qint64 docNo, db::Connection& cn);
// "12,15,": every product of the category (scope 1) or group (scope 2).
QString GetPrdIdList(int scope, qint64 id, db::Connection& cn);
// The bill series of a transaction code in force on a date (cnMaster);
// 0 with a message when none is defined.
qint64 GetBillNoId(int trnCode, const QVariant& unused, const QDate& date);
qint64 GetBillNoId(db::Connection& cnMasters, int trnCode, const QDate& date);
// The next bill number of the series in force (year file), 0 when no series.
qint64 GetNextBillNo(int trnCode, const QString& sttsId, const QDate& date);
qint64 GetNextBillNo(db::Connection& cnMasters, db::Connection& cnYear, int trnCode, const QString& sttsId,
                     const QDate& date);

double GetOpWtPrd(qint64 prdId, db::Connection& cn, int statusKind, int measure, int newId);
double GetOpWtCat(const QString& prdList, db::Connection& cn, int statusKind, int measure, int newId);
double GetOpWtGrp(const QString& prdList, db::Connection& cn, int statusKind, int measure, int newId);
// Balance of an account before a date, debit positive.
double GetActBalance(qint64 actId, const QDate& date, db::Connection& cn, int newId, int oldId,
                     const QString& sttsId);
double GetInWtPeriod(int scope, qint64 id, const QDate& from, const QDate& to, db::Connection& cnMasters,
                     db::Connection& cnYear, int statusKind, int measure, int newId);
double GetOutWtPeriod(int scope, qint64 id, const QDate& from, const QDate& to, db::Connection& cnMasters,
                      db::Connection& cnYear, int statusKind, int measure, int newId);
// Opening weight plus inward less outward weight up to the date.
double GetStockWt(int scope, qint64 id, const QDate& date, db::Connection& cnMasters, db::Connection& cnYear,
                  int statusKind, int measure, int newId);

} // namespace FurModTemp
