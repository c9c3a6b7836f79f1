#pragma once
// What Load from Link reads of where picked lines came from, shared by the
// purchase invoices, the delivery challan and the sales bill: the link offer
// of a picked line, the kind of its document, the document it draws on and
// that document's header row; and which of those fields a purchase
// invoice's GRN and LR boxes take.

#include "bills/InvoiceDoc.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <optional>

namespace bills {

// ---- the offer and its source

// The offer's own number and date.
struct OfferNumber {
    QString docPref, docNo;
    QDate docDate;
};

// The link offer a picked line came from (LnkNew1).
struct LinkOffer {
    QString docType; // trimmed: "1" bill, "2" order, "3" delivery schedule
    qint32 trnId = 0;
    int docId = 0;
    QString docPref, docNo;
    QDate docDate;

    OfferNumber number() const { return {docPref, docNo, docDate}; }
};

// The offer of LnkNew1Id `id`; none when it is not there. Throws db::DbError.
std::optional<LinkOffer> ReadOffer(db::Connection& cnYear, qint32 id);

// A bill-family source as its kind word (DocIdDef.DocType) names it.
enum class SourceKind {
    Other,   // any other word: nothing is copied from it
    Sale,    // "SALE"
    Challan, // "DLCH": its goods already left the stock
    Receipt, // "MRNS", "PURC", "SLRT" or "PRRT": a receipt, purchase or return
};

// The kind of a kind word, trimmed and in any case.
SourceKind KindOfWord(const QString& word);

// The kind word of a document kind, trimmed and upper-cased; empty for an
// unknown kind. Throws db::DbError.
QString KindWord(db::Connection& cnDatSet, int docId);

// The source kind of a document kind. Throws db::DbError.
SourceKind KindOf(db::Connection& cnDatSet, int docId);

// The order of a delivery schedule; 0 when none. Throws db::DbError.
qint32 ScheduleOrder(db::Connection& cnYear, qint32 spOrdSchId);

// The document an offer draws on: "1" a bill (SP row) or "2" an order
// (SPOrd row), walked back over `steps` link steps; a schedule gives its
// order. Throws db::DbError.
struct SourceDocument {
    QString kind;
    qint32 trnId = 0;
};
SourceDocument SourceOf(db::Connection& cnYear, int steps, const LinkOffer& offer);

// The header fields of a bill-family source row (SP).
struct SourceBill {
    QString dcNo, poNo, lrNo, vehNo, idMark1, idMark2;
    QDate dcDate, poDate, lrDate;
    QString billNo, transport; // BillNo, TPTName
    QDate billDate, docDate;
    qint32 custId = 0;
};
// None when the row is gone. Throws db::DbError.
std::optional<SourceBill> ReadSourceBill(db::Connection& cnYear, qint32 spId);

// The header fields of an order-family source row (SPOrd).
struct SourceOrder {
    QString docPref, docNo, idMark1, idMark2;
    QDate docDate;
    qint32 custId = 0; // CNTId
};
// None when the row is gone. Throws db::DbError.
std::optional<SourceOrder> ReadSourceOrder(db::Connection& cnYear, qint32 spOrdId);

// ---- what a picked line's own offer gives a header

// The source of a picked line's offer, by the offer's family: an order (its
// own row), a delivery schedule (its order's row) or a bill-family document
// (its kind and, for a kind other than Other, its row). Each header that
// takes from it maps the fields it needs.
struct PickedSource {
    enum class From { Nothing, Order, Schedule, Bill };
    From from = From::Nothing; // Nothing: the offer is gone or of another family
    LinkOffer offer;
    std::optional<SourceOrder> order;    // Order and Schedule; none when the row is gone
    SourceKind kind = SourceKind::Other; // Bill
    std::optional<SourceBill> bill;      // Bill; none when the row is gone
};
// Throws db::DbError.
PickedSource ReadPickedSource(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id);

// ---- a purchase invoice's header from a bill-family source

// Where a box takes its number and date from.
enum class Take {
    OfferNumber,        // the offer's prefix followed by its number, and its date
    OfferNumberTrimmed, // the same, prefix and number each trimmed
    BillDc,             // the source row's DCNo and DCDate
    BillLr,             // the source row's LRNo and LRDate
};
struct GrnLrRule {
    Take grn, lr;
    bool grnWithoutBill = false; // the GRN is taken even when the source row is gone
};
// The GRN and LR rule of a purchase-invoice layout (Excise or Charges) for a
// source kind; none for SourceKind::Other or another layout.
std::optional<GrnLrRule> InvoiceGrnLr(InvoiceLayout layout, SourceKind kind);

// What the header takes: the GRN when `grn`, the rest when `fromBill`.
struct HeaderCopy {
    bool grn = false, fromBill = false;
    QString grnNo, orderNo, lrNo, vehicleNo, jobName, color;
    QDate grnDate, orderDate, lrDate;
};
// The header a bill-family source gives an invoice of `layout`: the GRN and
// LR by InvoiceGrnLr, the order, vehicle, job and colour from the source row.
HeaderCopy InvoiceHeaderFrom(InvoiceLayout layout, SourceKind kind, const OfferNumber& offer,
                             const SourceBill* bill);

} // namespace bills
