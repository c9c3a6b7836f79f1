#pragma once
// The quotation received (kind 198) as its window edits it: the header, one
// QuotLine per product line of the line grid, the terms, the arithmetic of
// every editable column (two places after every step, as the grid writes
// its cells), the net, and the checks made before a save. No widgets here.

#include "core/Currency.h"
#include "orders/ChargeChain.h"

#include <QDate>
#include <QList>
#include <QString>

namespace requisitions {

constexpr int kQuotation = 198;

// Columns of the line grid; 10 and 11 are hidden.
enum QuotCol {
    QColSrNo = 0,
    QColCode,
    QColName,
    QColQty,
    QColUnit,
    QColRate,
    QColAmount,
    QColDiscRate,
    QColDiscVal,
    QColTotal,
    QColPrdId,
    QColUnitId,
    QuotColCount
};
// Columns of the terms grid; 3 is hidden.
enum QuotTermCol { TColSrNo = 0, TColTerm, TColValue, TColTermId, QuotTermColCount };

// 0 text, 1 number, 2 list, 3 locked.
int QuotColKind(int col);
int QuotTermColKind(int col);

struct QuotLine {
    qint32 spDetId = 0; // the stored line; 0 for a line not stored yet
    int srNo = 0;
    qint32 prdId = 0;
    QString prdCode, prdName;
    qint32 unitId = 0;
    QString unitName;
    Currency qty, rate, amount, discRate, discVal, total;
    QString qtyText; // the quantity cell: " 5" as typed, "1.00" from a product or a stored line

    bool hasProduct() const { return prdId > 0; }
};

struct QuotTerm {
    qint32 termId = 0;
    QString termName;
    QString value; // as typed, apostrophes included
};

struct QuotHeader {
    qint32 spId = 0;  // 0 for a quotation not stored yet
    QString docPref;  // as typed
    qint64 docNo = 0; // 0: the number box is empty
    QDate docDate;
    QString billNo; // the vendor's reference
    QDate billDate;
    qint32 actId = 0; // 0: no party chosen
    QString partyCode, partyName;
    QString narration;
};

struct QuotDoc {
    QuotHeader header;
    QList<QuotLine> lines; // product lines only, in grid order
    QList<QuotTerm> terms; // term rows only, in grid order
};

// The answer of a column routine: refused cells keep the editor open, with
// the message when there is one.
using CellVerdict = orders::CellResult;

// A number typed into a cell: its leading decimal number, 0 when none.
Currency QuotNum(const QString& text);
// Two-decimal text of a figure, as every computed cell shows it.
QString QuotFmt(const Currency& value);
// A typed quantity as its cell shows it: one blank and the plain value (" 5", " 2.5").
QString QuotQtyText(const Currency& qty);

// Column routines; `value` is the number typed. An accepted routine leaves
// the line with the committed cell and every figure worked out from it.
// Quantity, rate and amount take the order lines' rule: the rate is kept to
// two places and the amount is quantity x that rate; a typed amount gives
// the rate, and an amount too small for any rate is refused with the reason;
// an amount no two-place rate gives back is taken with a note saying so.
CellVerdict ValidColQty(QuotLine& line, const Currency& value);
CellVerdict ValidColRate(QuotLine& line, const Currency& value);
CellVerdict ValidColAmount(QuotLine& line, const Currency& value);
CellVerdict ValidColDiscRate(QuotLine& line, const Currency& value);
// A discount value on a line without an amount has no percentage: refused.
CellVerdict ValidColDiscVal(QuotLine& line, const Currency& value);
// Routes a number column (3, 5, 6, 7, 8) to its routine; other columns pass.
CellVerdict ValidNumberCol(QuotLine& line, int col, const Currency& value);

// A product put into the line: its first unit, quantity 1.00, the given
// default rate; the discount percentage stays and the figures follow.
void FillFromProduct(QuotLine& line, qint32 prdId, const QString& code, const QString& name, qint32 unitId,
                     const QString& unitName, const Currency& rate);
// A stored line as the grid shows it: amount from quantity and rate, total
// as amount less the stored discount value.
void DisplayLine(QuotLine& line);
// Sum of the lines' totals.
Currency QuotNet(const QList<QuotLine>& lines);

// A check that failed: the message (title "Validation message", information
// icon) and the field that gets the focus.
enum class QuotField { None, Party, DocNo, Grid };
struct QuotCheck {
    bool ok = true;
    QString message;
    QuotField field = QuotField::None;
    int line = -1;    // the line of a refused total (index into lines)
    QString dateNote; // the date was moved into the year: what the user is told first
};
inline const QString kQuotCheckTitle = QStringLiteral("Validation message");

// The entry checks before a save, in their order; the date is moved into
// the financial year first (with dateNote) and the checks go on.
QuotCheck ChkBeforeSave(QuotDoc& doc, const QDate& yearFrom, const QDate& yearTo);

} // namespace requisitions
