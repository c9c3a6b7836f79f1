#pragma once
// Account and document arithmetic, excise and PLA opening balances, sales
// targets and a document-kind classification. Each routine traps its own
// errors, shows an information box and counts a failed read as 0.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

namespace LibFun03 {

// "125.50 Dr", or "125.50 Cr" for a negative amount.
QString DrCrText(double amount);
// 2 for the bill-side kinds, 1 for the order-side kinds, 0 otherwise.
int DocIdClass(int docId);
// The first product (by PrdId) whose detail field 6 is at most n and field 7 at least n; 0 when none.
qint32 PrdIdByFieldRange(db::Connection& cnMaster, qint32 n);
// "Last sales of <product> Qty: .., Rate: .., Doc.No.<pref><no>, Date: dd-MMM-yyyy" for the
// party's latest bill of kind 93 of the company and year on or before the date.
QString LastSaleText(qint32 prdId, qint32 partyId, db::Connection& cnYear, int newId, int oldId,
                     const QDate& date, db::Connection& cnMaster);
// Unit cost of a product on a bill (family 1) or order (family 2), the
// header's charges spread over every unit of the document.
double LandedUnitCost(qint32 docRowId, qint32 prdId, db::Connection& cn, int family);
// Sum of targets within from..to of a party (partyOrGroup 1) or party group
// (2), optionally of one product (selector 1), product group (2) or main group (3).
double GetTargetVal(const QDate& from, const QDate& to, qint32 id, int partyOrGroup, db::Connection& cn,
                    int selector, qint32 productSideId);
// Quantity and value (qty x rate) of a party's lines of one product, by a class of kinds (1-5).
double PartyPrdQty(qint32 partyId, qint32 prdId, int newId, int oldId, const QDate& from, const QDate& to,
                   db::Connection& cn, int kindClass);
double PartyPrdValue(qint32 partyId, qint32 prdId, int newId, int oldId, const QDate& from, const QDate& to,
                     db::Connection& cn, int kindClass);

// Opening balances before a date of the company and year, on the year connection.
double ExciseOpBal(db::Connection& cnYear, int newId, int oldId, int kind,
                   const QDate& date); // 1 duty, 2 cess, 3 higher-education cess
double ExciseOpBalDuty(db::Connection& cnYear, int newId, int oldId, const QDate& date);
double ExciseOpBalCess(db::Connection& cnYear, int newId, int oldId, const QDate& date);
double ExciseOpBalHECess(db::Connection& cnYear, int newId, int oldId, const QDate& date);
double PlaOpBal(db::Connection& cnYear, int newId, int oldId, int kind, const QDate& date);
double PlaOpBalDuty(db::Connection& cnYear, int newId, int oldId, const QDate& date);
double PlaOpBalCess(db::Connection& cnYear, int newId, int oldId, const QDate& date);
double PlaOpBalHECess(db::Connection& cnYear, int newId, int oldId, const QDate& date);

// Net amount of a bill from its lines and its header's charges.
double InvoiceAmount(db::Connection& cnYear, qint32 spId);
double InvoiceAmount(qint32 spId); // on cnYear

} // namespace LibFun03
