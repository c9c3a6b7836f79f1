#pragma once
// Lookups that return a value: a product's rate on a date, the printer and
// the output folder of plain-text printing, and a kind's print format.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace mdlRptFun {

// RateKind
constexpr int RatePurchase = 1, RateSale = 2, RateMrp = 3;

// The rate of that kind for the product on the date: the party's own rate
// first, else the general rate; 0 when none holds or for another kind.
double GetPrdRate(const QDate& date, qint32 prdId, qint32 partyId, int kind);

// The company's printer as stored when it is "LPT1" or an installed printer;
// empty text otherwise.
QString GetPrinterName(int newId);
// Sets Globals::strLocFldr to the company's plain-text output folder (a
// folder inside the program folder), creating it when missing; the program
// folder when none is set.
void GetLocalFolder(int newId);
// [0] format file, [1] heading, [2] empty. For a report format (kind 1) a
// missing file is reported and its name emptied.
QStringList GetPrnFrmt(int docId, int formatKind);

// ---- lookups kept for other callers
QString GetRptFile(int docId);
double GetLastDocRate(db::Connection& cn, int newId, int oldId, const QString& kinds, qint32 prdId,
                      const QDate& date);
double GetSrcRate(db::Connection& cn, int newId, int oldId, const QDate& date, qint32 prdId,
                  const QString& kinds, const QString& source, const QString& rateName);
double GetSrcRate2(db::Connection& cn, const QDate& date, qint32 prdId, const QString& kinds,
                   const QString& source, const QString& rateName);
double GetPrtyMarkRate(db::Connection& cn, int newId, qint32 prdId, qint32 partyId, const QDate& date,
                       int kind);

} // namespace mdlRptFun
