#pragma once
// Product tax rates in force on a date (PrdTax), the invoice's price lookup,
// and two cost lookups of the same module.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace mdlPrdTax {

// Tax ids
constexpr int TaxExcise = 1, TaxSales = 2, TaxCentral = 3, TaxRst = 4, TaxSurcharge = 5, TaxTurnover = 6,
              TaxEduCess = 7;
// Forms asked for
constexpr int RatePercent = 1, RateValue = 2;

// The tax of a product on a date as a percentage (rateVal 1) or a value
// (rateVal 2), converted on `amount` when the table holds the other form;
// 0 when no row applies. Another rateVal shows a box and gives 0.
double GetPrdTax(qint32 prdId, int newId, const QDate& date, double amount, int taxId, int rateVal);
double GetPrdTax(db::Connection& cnMaster, qint32 prdId, int newId, const QDate& date, double amount,
                 int taxId, int rateVal);

// The party's rate of the product on the date, else the general rate (kind
// 1 purchase, 2 sale, 3 MRP). A party without a rate that applies is set to 0.
double FindPrdRate(const QDate& date, qint32 prdId, qint32& actId, int kind, int unused = 0);
double FindPrdRate(db::Connection& cnMaster, int newId, const QDate& date, qint32 prdId, qint32& actId,
                   int kind);

// Cost per unit of the product's first line on a document (family 1 bill,
// 2 order): method 1 rate with its taxes, else line value per unit plus the
// document's net charges per unit of its total quantity; 0 when missing.
double GetDocUnitCost(qint32 docId, qint32 prdId, db::Connection& cn, const QVariant& unused1,
                      const QVariant& unused2, int family, int method);
// One column of the product's line on the latest bill, by selector (2 Rate,
// 4 Disc1Rate, 6 Disc2Rate, 8 MRPRate, 11 the first two characters of
// PrdExt5, 12 sale rate, 13 salesman's rate, 14 ExRate, 15 duty value,
// 16 cess rate, 17 cess value); 0 when none.
double GetLastSpLineVal(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int family,
                        int selector, qint32 partyId, const QString& kinds, bool flag);

} // namespace mdlPrdTax
