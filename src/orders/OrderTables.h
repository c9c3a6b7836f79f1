#pragma once
// The purchase order as the order tables hold it (SPOrd, SPOrdDet, SPOrdTerm,
// SpFldDet) and as the window with document-level charges edits it: one
// OrderLine per row of its line grid, the terms and extra-field rows, and the
// footer of charges and totals.

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace orders {

constexpr int kPurchaseOrder = 2;
constexpr int kCancelledOrder = 6;
inline const QString kOrderFamily = QStringLiteral("2");

// Entry status (SttsId).
inline const QString kEnteredDirectly = QStringLiteral("1");
inline const QString kFromLinks = QStringLiteral("2");

// One row of the line grid. A row is a product line when prdId is above 0;
// the grid's last row is always the empty entry row.
struct OrderLine {
    int srNo = 0;
    QString prdCode;
    QString prdName;
    QString unitName;
    bool open = false; // quantity "Open"
    Currency qty;      // the number as typed (0 when empty)
    Currency rate, amount, discRate, discVal, edRate, edVal, subTotal;
    QString taxType; // "VAT", "CST", "LST", "RST" or empty
    Currency staxRate, staxVal, total;
    // Per-line education cess on the duty and packing charge (the window with
    // taxes per line; zero in the other).
    Currency cessRate, cessVal, packVal;
    qint32 unitId = 0;
    qint32 prdId = 0;
    qint32 lnkNew2Id = 0; // the offered line it was taken from
    qint32 lnkNew1Id = 0; // that line's offer
    Currency pendQty;     // the most a linked line may take
    QString remark;
    // A line of a stored order: its Sr.No as stored, which later documents'
    // takes name it by; 0 for a line typed or taken since.
    int storedSrNo = 0;

    bool hasProduct() const { return prdId > 0; }
    // Quantity as the grid shows it: "Open", the number as typed, or empty.
    QString qtyText() const;
    // True when the quantity is "Open" or above zero.
    bool qtyGiven() const { return open || qty > Currency(0); }
    friend bool operator==(const OrderLine&, const OrderLine&) = default;
};

// The sixteen charge boxes, each with its edited-field code.
enum ChargeBox {
    PackRate = 0,
    PackVal,
    DiscRate,
    DiscVal,
    ETRate,
    ETVal,
    LORate,
    LOVal,
    STaxRate,
    STaxVal,
    OctrRate,
    OctrVal,
    AORate,
    AOVal,
    Add2Rate,
    Add2Val,
    ChargeBoxCount
};

// Charges, totals and their labels below the grid.
struct Footer {
    std::array<Currency, ChargeBoxCount> box{};
    Currency dutyRate; // header box "Duty Rate"
    Currency totQty;   // plain sum of the quantities
    Currency totAmt, totDisc, totStax;
    Currency gross;   // sum of the lines' Total Amount
    Currency subTot1; // hidden "SubTotal I"
    Currency dutyVal; // "ED Val :"
    Currency subTot2; // "Sub Total :"
    Currency net;
    Currency rndNet;
    Currency round; // rounded net less net
    friend bool operator==(const Footer&, const Footer&) = default;
};

// Document sales-tax type of the footer list (item data) and the tax id it is
// looked up under in the product tax table.
enum class DocTax { None = 0, VAT = 1, CST = 2, LST = 3, RST = 4 };
int TaxIdOf(DocTax tax);
QString DocTaxName(DocTax tax);

struct TermRow {
    qint32 termId = 0;
    QString termName;
    QString value;
    bool hasTerm() const { return termId > 0; }
    friend bool operator==(const TermRow&, const TermRow&) = default;
};

struct ExtraRow {
    qint32 fldId = 0;
    QString name;
    QString value;
    QString valid; // check code, compared trimmed
    friend bool operator==(const ExtraRow&, const ExtraRow&) = default;
};

struct OrderHeader {
    qint32 spOrdId = 0;
    int docId = kPurchaseOrder;
    QString docPref; // as typed
    qint64 docNo = 0;
    QDate docDate;
    QDate effDate;
    qint32 actId = 0;
    QString actCode; // ActUsrCode1, shown only
    QString actName; // shown only
    QString jobWork; // IdMark1
    QString color;   // IdMark2
    QString ordType; // "BO", "SC" or empty
    bool openQty = false;
    DocTax staxType = DocTax::None;
    QString remarks;
    QString sttsId = kEnteredDirectly;
    qint32 lnkTrn1Id = 0; // display only: the order's link use
    friend bool operator==(const OrderHeader&, const OrderHeader&) = default;
};

// A whole order: header, grid rows (product lines only), terms, extra fields
// and footer.
struct OrderDoc {
    OrderHeader header;
    QList<OrderLine> lines;
    QList<TermRow> terms;
    QList<ExtraRow> extras;
    Footer footer;
    QByteArray mark{}; // of the stored rows as read (docservices::MarkSum); empty for a typed one
    friend bool operator==(const OrderDoc&, const OrderDoc&) = default;
};

} // namespace orders
