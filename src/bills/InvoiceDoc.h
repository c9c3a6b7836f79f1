#pragma once
// A bill-family document as the save receives it (purchase invoice, sales
// bill, delivery challan): the header boxes, one InvoiceLine per grid line,
// the footer figures and the tax deducted at source. Figures are stored as
// given; the save recomputes nothing.

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace bills {

constexpr int kPurchaseInvoice = 170;
constexpr int kSalesBill = 165;
constexpr int kDeliveryChallan = 164;
constexpr int kJournalVoucher = 69;
inline const QString kBillFamily = QStringLiteral("1");

// Entry status (SttsId).
inline const QString kEnteredDirectly = QStringLiteral("1");
inline const QString kFromLinks = QStringLiteral("2");

// The two purchase-invoice layouts a year's form definition can choose
// between, and the two sales-side documents.
enum class InvoiceLayout {
    Excise,    // duty, cesses and tax on every line, TDS
    Charges,   // duty, taxes and charges at document level, octroi
    SalesBill, // excise and taxes at document level; the voucher debits the party
    Challan,   // goods sent out: stock and links only, no voucher
};

// The document kind each layout saves.
constexpr int DocIdOf(InvoiceLayout layout) {
    return layout == InvoiceLayout::SalesBill ? kSalesBill
           : layout == InvoiceLayout::Challan ? kDeliveryChallan
                                              : kPurchaseInvoice;
}

// The charges layout's voucher always debits this purchase account.
constexpr int kChargesPurActId = 3;
constexpr int kChargesPurGrpId = 7;

// Sales documents credit (and name as their second account) this sales account.
constexpr int kSalesActId = 2;
constexpr int kSalesGrpId = 6;

// The fixed account the automatic TDS journal credits.
constexpr int kTdsActId = 29;
constexpr int kTdsGrpId = 24;

// Bill types of the "Bill type" list; Service and Labour carry TDS.
enum class BillType { None = 0, Input = 1, Service = 2, Labour = 3, CapitalGoods = 4 };

struct InvoiceLine {
    int srNo = 0;     // "Sr."
    qint32 prdId = 0; // -1: "As per DC detail"
    Currency qty;
    qint32 unitId = 0;
    Currency rate;
    Currency nos; // ArtNo
    qint32 packId = 0;
    Currency discRate, discVal;
    Currency packRate, packVal;
    Currency assValue;              // "Total Ass.Tff value": the line's value before duty
    Currency exRate, duty;          // "Ex Rate", "Total Duty"
    Currency ecessRate, ecessVal;   // education cess
    Currency hecessRate, hecessVal; // higher-education cess
    Currency taxRate, taxVal;
    Currency amount; // ">Amount": duty, cesses and tax included
    QString remark;
    // The source line's serial number: taken from a link, or the stored
    // PrdExt4 of a displayed line; empty for a line typed by hand.
    QString srcSrNo;
    // The line's own tax-type code (2 VAT, 3 CST, 4 RST, 9 S.T., 11 URD; 0
    // none; its first digit is stored) and its Excise/ST choice ("0" Excise,
    // "1" ST).
    int taxTypeCode = 0;
    QString exciseSt = QStringLiteral("0");
    // PrdExt5 beyond its first two characters, as the displayed line held it.
    QString ext5Rest;
    // A line taken from a link: the source's offer and offered line.
    qint32 lnkNew1Id = 0;
    qint32 lnkNew2Id = 0;
    // A line of a stored document: its Sr. as stored, which later documents'
    // takes name it by; 0 for a line typed or taken since.
    int storedSrNo = 0;
    // Charges layout: the line's tax type ("VAT", "CST", "LST", "RST" or
    // empty), and PrdExt3 beyond its first character as stored.
    QString taxType;
    QString ext3Rest;
};

// The eight TDS boxes.
struct TdsFigures {
    Currency tdsRate, tdsVal;       // F1
    Currency ecessRate, ecessVal;   // F2, on TDS + surcharge
    Currency hecessRate, hecessVal; // F3, on TDS + surcharge
    Currency surRate, surVal;       // F4, on TDS
    Currency journalAmount() const { return tdsVal + surVal + ecessVal + hecessVal; }
};

struct InvoiceHeader {
    qint32 spId = 0; // the stored invoice for an edit
    QString docPref; // as typed
    qint64 docNo = 0;
    QDate docDate;          // date of receipt
    QString dueDays;        // as typed
    qint32 actId = 0;       // party
    qint32 consigneeId = 0; // sales bill
    qint32 customerId = 0;  // sales bill and challan
    qint32 purActId = 0;    // "Purchase account"
    qint32 exGoodId = 0;    // excisable goods, 0 when none
    QString jobName, color;
    QString dcNo;
    QDate dcDate;
    QString grnNo;
    QDate grnDate;
    QString lrNo;
    QDate lrDate;      // charges layout
    qint32 grnTag = 0; // DCGRN; a sales bill's loaded challan
    QString orderNo;
    QDate orderDate;
    QString billNo;
    QDate billDate;
    QString chapterHead; // TermsDelevary
    QString destination, transport, vehicleNo, narration;
    // Sales bill: date and "hh:mm" time of the invoice and of removal.
    QDate issDate, remvDate;
    QString issTime, remvTime;
    int staxType = 8; // "15 EC Form"
    BillType billType = BillType::None;
    bool noStock = false; // "Don't Update Stock"
    QString sttsId = kEnteredDirectly;
    // An edit: TermsDelevary as stored when the document was shown (bill
    // passing keeps its mark there). The save refuses when another user
    // changed it since; none: not compared.
    std::optional<QString> shownTerms = std::nullopt;
};

struct InvoiceFooter {
    Currency addOthRate, addOthVal;
    Currency lessOthRate, lessOthVal;
    Currency transIns;
    Currency round;
    Currency net;
};

// The document-level charges of the charges layout; its "Add Other 1" and
// "Discount on Gross" are the footer's addOth and lessOth.
struct DocCharges {
    Currency discRate, discVal;
    Currency staxRate, staxVal;
    Currency surRate, surVal;
    Currency totRate, totVal;
    Currency packRate, packVal;
    Currency excRate, excVal;
    Currency etRate, etVal; // education cess
    Currency octrRate, octrVal;
    Currency add2Rate, add2Val;
};

struct InvoiceDoc {
    InvoiceHeader header;
    QList<InvoiceLine> lines;
    InvoiceFooter footer;
    TdsFigures tds;
    DocCharges charges;
};

} // namespace bills
