#pragma once
// The plain-text document layouts: the standard 80-column print and the
// 8 X 6 and 6 X 6 continuous-stationery prints, as bytes ready for a
// dot-matrix printer (8-bit text, CR LF line ends, control bytes 14 double
// width, 15 condensed on, 18 condensed off). No database and no widgets:
// the caller fills a TextDoc.

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace TextLayouts {

// The text printers number document kinds in a list of their own (shared
// with the margin window's document list); this is that list.
enum TextKind : int {
    SalesInvoice = 7,
    PurchaseVoucher = 8,
    GoodsReceived = 9,
    DeliveryChallan = 10,
    SalesReturn = 11,
    PurchaseReturn = 12,
    Quotation = 77,
    DeliveryChallanDisc = 171,
};

enum class Printer { Standard, P8X6, P6X6 };

// True when the printer lays out that kind.
bool hasLayout(Printer printer, int kind);

struct Company {
    QString name, add1, add2, city, pin, phone, phone2, sstNo, cstNo;
};

struct Address {
    QString add1, add2, city, pin;
};

struct Line {
    QString srNo; // as stored (standard print)
    QString prdName;
    QString unit; // UnitSName (8 X 6)
    Currency qty, rate, disc1Val;
};

struct TextDoc {
    int kind = 0;
    Company company;
    QString docPref, docNo;
    QDate docDate;
    QString partyName;       // ActName of Act1Id
    bool hasAddress = false; // the party has an ActDet row
    Address address;
    QString consigneeName;  // ActName of CNTId
    QString partyGroupType; // ActGrpType of the party's group
    QString dcNo, poNo, dispDocNo, billNo, dueDays, dispThrough, destination, termsDelivery, freightType;
    QDate dcDate, poDate, dispDocDate, billDate;
    Currency discVal, sTaxVal, addOthVal, lessOthVal, totVal, surVal, roundUp, freightVal;
    QList<Line> lines;
    int topMargin = 0, botMargin = 0; // 8 X 6 and 6 X 6
};

// The whole print file. A kind without a layout gives an empty file.
QByteArray layoutStandard(const TextDoc& doc);
QByteArray layout8X6(const TextDoc& doc);
QByteArray layout6X6(const TextDoc& doc);
QByteArray layout(Printer printer, const TextDoc& doc);

// Field helpers of the layouts (a text longer than the width is never cut).
QString L(int n, const QString& x);
QString R(int n, const QString& x);
QString C(int n, const QString& x);
QString B(int n);
QString D(int n);
QString F(const Currency& x);

} // namespace TextLayouts
