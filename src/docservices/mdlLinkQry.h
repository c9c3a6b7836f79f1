#pragma once
// Lookups around links and documents: walking a link chain back to its first
// document, the value of a bill, names of document kinds, the excise credit
// balance and the print format of a kind. Nothing here writes.

#include "platform/db/Currency.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace mdlLinkQry {

// The line position (LnkNew2.SrNo) of the product in the document at the
// start of a chain of `steps` links, walking back from the line's immediate
// source (its offer's TrnId and DocType); 0 when not found or steps <= 1.
int GetLinkSrNo(int steps, qint32 prdId, qint32 trnId, const QString& docType);
int GetLinkSrNo(db::Connection& cnYear, int steps, qint32 prdId, qint32 trnId, const QString& docType);
// The LnkNew1Id of the offer of the document at the start of the chain.
qint32 GetLinkNewId(int steps, qint32 trnId, const QString& docType);
qint32 GetLinkNewId(db::Connection& cnYear, int steps, qint32 trnId, const QString& docType);

// Value of a bill: its lines (Qty x Rate less both discounts) plus its
// header charges; 0 for a missing bill. Only part of the net of a purchase
// invoice: its line duty, cesses, tax and most of its charges are left out.
double GetDocValue(db::Connection& cn, qint32 spId);
// The net a bill was posted with: the amount of its voucher (the posting link
// to engine 1), whatever layout it was entered in. A bill without a voucher
// (not saved by the bill windows) counts GetDocValue.
double GetBillNet(db::Connection& cn, qint32 spId);
// Sum of the posted nets (GetBillNet) of the bills of a kind: mode 1 the
// passed bills (TermsDelevary starting "1"), any other mode the others.
double SumDocValue(db::Connection& cn, int newId, int oldId, int docId, int mode);

// DocIdDef lookups (cnDatSet); empty text or 0 when none.
QString GetDocName(int docId, const QString& docType);
QString GetDocMdlName(int docId, const QString& docType);
int GetDocIdByName(const QString& docName, int mdlId);

// Excise ("EX") or education-cess ("ET") credit available at the start of
// `date` for the current company and year (cnYear); any other kind 0.
double GetCenvatBal(db::Connection& unused, const QDate& date, const QString& kind);
double GetCenvatBal(const QDate& date, const QString& kind);
// Both credits of GetCenvatBal at the start of `date`, read together.
struct CenvatBal {
    Currency ex, et;
};
CenvatBal GetCenvatBals(const QDate& date);

// [0] file name, [1] heading of the company's print format of a kind
// (cnFormDef); a plain-text format whose file is missing gives no name.
QStringList GetPrnFrmtERP(int docId, int formatKind, int docType);

QString GetOneText(const QVariant& = {}, const QVariant& = {}, const QVariant& = {});
// The company's DocValid switch for a family and kind starts with "1" (cnMaster).
bool IsDocValidStrict(int newId, const QString& docType, int docId);

} // namespace mdlLinkQry
