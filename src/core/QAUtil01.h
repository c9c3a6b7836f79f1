#pragma once
// Utility routines: small text routines, master lookups and writers, default
// settings of a company, and the dated rate history of products (PrtyWRate).
// The routines that work on windows and their controls are declared in
// QAUtil01Forms.h, for window code only.
// Every SQL value is bound; errors are shown in "(Util-01/nn)" boxes where
// a routine traps them, otherwise they reach the caller.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace QAUtil01 {

// Days of a month named in English ("January" ...; exact case), 0 for another text.
qint16 MonthNameDays(const QString& monthName, int year);
// A date written day first ("17/05/2024", "17-05-2024", "17-May-2024"...);
// the day is the number in the first two characters. Empty text gives a
// null date; a text that is no date gives a null date after the box.
QDate DateFromText(const QString& text);
// Trimmed, without any apostrophe.
QString StripQuotes(const QString& text);
// The first occurrence of `search` (taken as one character wide) replaced.
QString ReplaceChar(const QString& text, const QString& search, const QString& replacement);
// Purchase cost code: the name's initials padded with "0" to the width,
// then the amount rounded half to even, each digit coded by the code word.
QString GetPurCode(const QString& name, double amount, int width, const QString& codeWord);

// The third character of the product's PrdExt1 as a digit; 0 otherwise.
qint16 GetPrdExtFlag(qint32 prdId, db::Connection& cn);
// kind 1: OpQty of the bill of materials; kind 2: IPQty of its input
// product in company newId; 0 without a row; an invalid QVariant for any
// other kind.
QVariant GetBomQty(db::Connection& cn, qint32 billId, qint32 inputPrdId, int kind, int newId);
// Sum of quantity x rate of the sales bills (kind 165) of a party (all
// parties when partyId <= 0) dated from..to, both included.
double GetSalesValue(qint32 partyId, const QDate& from, const QDate& to, db::Connection& cn, int newId,
                     int oldId);

struct TaxSetting {
    double taxType = 0;
    double taxRate = 0;
};
// The latest general rate row of the product dated on or before the date with a tax rate.
std::optional<TaxSetting> TaxFromRate(db::Connection& cn, int newId, qint32 prdId, const QDate& date);
// Tax type (what 1) or rate (what 2) set for the product, else its group,
// else its main group, latest on or before the date; 0 when none.
double GetTaxByLevel(qint32 prdId, const QDate& date, int newId, db::Connection& cn, int what);

// Whether the company has a financial year ending the day before `yearFirstDay`,
// and a connection to that year's file. Errors reach the caller.
bool ChkLastYear(const QDate& yearFirstDay, int newId, int oldId, db::Connection& cnSys);
std::optional<db::Connection> OpenLastYear(const QDate& yearFirstDay, int newId, int oldId,
                                           db::Connection& cnSys);

// Renumbers a document in AgA1 and AgA2. Errors reach the caller.
void RenumAgDoc(db::Connection& cn, const QString& oldPref, qint32 oldNo, const QString& newPref,
                qint32 newNo, int docId, int newId, int oldId);
// Adds a unit and returns its id (0 after an error).
qint16 AddUnit(db::Connection& cn, const QString& unitName);
// Adds a product whose name is one part (the part is reused when a part of
// that name exists, in any case); returns the new PrdId (0 after an error).
qint32 AddProduct(const QString& name, int newId, const QVariant& unused, db::Connection& cn);
// Chooses the product group for AddProductParts (0 for none).
using GroupChooser = std::function<qint32(db::Connection& cnMaster, int newId)>;
// Adds a product whose name (up to 200 characters) is kept in five parts
// of 40; the group comes from `chooseGroup` (none when it is empty).
qint32 AddProductParts(const QString& name, int newId, const QVariant& unused, db::Connection& cn,
                       const GroupChooser& chooseGroup);
// Writes a company's default settings: NewRes1, and the FormDef, EntFrmDef
// and PrnFrmt rows (found rows are rewritten, missing ones added) in one
// transaction that an error rolls back.
void WriteDefSettings(int newId, int oldId, db::Connection& cnSys, db::Connection& cnFormDef);

// Reads a cell of an item grid as text.
using CellReader = std::function<QString(int row, int col)>;

// Records one rate (1 sale, 2 purchase, 4 tax type, 5 tax rate) of a product
// at a date, for the party (partyFlag 1, partyId > 0) and/or in general (generalFlag 1).
void UpRatePrd(const CellReader& grid, int row, db::Connection& cn, qint32 prdId, const QDate& rateDate,
               qint32 partyId, int rateKind, double value, int newId, int generalFlag, int partyFlag);
// Adds a rate row, or rewrites the latest row (`latestRowId`) when its date
// or its value of the kind's column matches. Kinds 1 to 6.
void WriteRateHist(const CellReader& grid, int row, db::Connection& cn, std::optional<qint64> latestRowId,
                   int newId, qint32 prdId, qint32 partyId, double value, int rateKind, int writeMode,
                   const QDate& rateDate);

// A complete rate row as UpPrtyWRate writes it.
struct RateValues {
    double salRate = 0;
    int selector = 0; // 1: the rate below is MarkRate, otherwise DiscRate
    int wsMethod = 0;
    double markOrDiscRate = 0;
    double wsRate = 0;
    double purRate = 0;
    double taxType = 0;
    double taxRate = 0;
    double mrp = 0;
    double wsQty = 0;
};
void UpPrtyWRate(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                 const RateValues& v);
void UpPrtyWRate2(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                  const RateValues& v);
// mode 1 adds a row; mode 2 rewrites the row `rowId`.
void WritePrtyWRate(db::Connection& cn, std::optional<qint64> rowId, int newId, qint32 prdId, qint32 partyId,
                    const QDate& rateDate, int mode, const RateValues& v);

} // namespace QAUtil01
