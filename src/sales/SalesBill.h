#pragma once
// The sales bill without widgets: a grid line, a stored bill read back for
// display, the delivery challan a bill loads, the header a linked source
// hands over, the entry checks before a save, and the entry object that the
// window saves and deletes through (the invoice store's sales layout).

#include "bills/InvoiceEntry.h"
#include "bills/InvoiceStore.h"
#include "docservices/DocEntry.h"
#include "sales/SalesBillCalc.h"

#include <functional>
#include <optional>

namespace sales {

// One line of the item grid.
struct SalesLine {
    int srNo = 0;
    qint32 prdId = 0; // -1: the summary line of a loaded challan
    Currency nos;
    qint32 packId = 0;
    Currency qty;
    qint32 unitId = 0;
    Currency rate;
    Currency assVal, exRate, duty, amount;
    QString remark;
    qint32 lnkNew2Id = 0; // the offered line it was taken from
    qint32 lnkNew1Id = 0; // that offer
    Currency balQty;      // what the offered line still had when taken
    Currency srcRate;     // the rate as first filled
    QString srcSrNo;      // its serial number in the source
    // A challan's line: the rate it came with, as shown, with every place.
    QString srcRateText;
    // The rate the clerk gave the line (typed, or worked from a typed value)
    // since it was filled; none while untouched.
    std::optional<Currency> givenRate;
    // A line of a stored bill: its place as stored, which later documents'
    // takes name it by; 0 for a line typed or taken since.
    int storedSrNo = 0;
};

bills::InvoiceLine ToInvoiceLine(const SalesLine& l);
// Whether a line's rate differs from the one it came with: a rate given is
// compared with every place of that rate (1.01 typed over a challan's 1.005
// is a change).
bool RateChanged(const SalesLine& l);
// Whether a rate typed over a cell names the value the cell shows, every
// place counting ("1.0050" and "01.005" over 1.005 do, "1.01" does not).
// The typed text is read as the number it begins with.
bool SameRateText(const QString& shown, const QString& typed);

struct StoredSalesBill {
    bills::InvoiceHeader header;
    QList<SalesLine> lines;
    SalesFooter footer; // stored charges; the excise and totals worked out again
    bills::PostingIds ids;
    std::optional<docservices::DocNumber> challan; // the challan it names, as read with it, and its mark
    QByteArray mark;                               // of the bill's rows as read (docservices::MarkSum)
};
// The bill of the company and year with its lines; none when it is missing or
// has no line. Throws db::DbError.
std::optional<StoredSalesBill> LoadSalesBill(db::Connection& cnYear, const bills::InvoiceContext& ctx,
                                             qint32 spId);

// A delivery challan named by its prefix and number run together.
struct ChallanToBill {
    qint32 spId = 0;
    qint32 actId = 0;
    QDate docDate;
    QString lrNo;
    QDate lrDate;
    QString orderNo;
    QDate orderDate;
    QString vehicleNo;
    QList<ChallanDetail> lines;
    docservices::DocNumber stamp; // what tells it from a later challan under its key, and its mark
};
// The challan `spId` of the company and year; none when it is not there.
// Throws db::DbError.
std::optional<ChallanToBill> ReadChallanToBill(db::Connection& cnYear, const bills::InvoiceContext& ctx,
                                               qint32 spId);
// The one challan the text names (MatchChallans); none when it names none or
// more than one. Throws db::DbError.
std::optional<ChallanToBill> FindChallanToBill(db::Connection& cnYear, const bills::InvoiceContext& ctx,
                                               const QString& prefixAndNo);

// Header fields a linked bill takes from the source of its first line; each
// optional is set only when the source gives it (a customer only when it
// names one, so a chosen customer is not emptied).
struct SourceHeader {
    std::optional<QString> orderNo, dcNo, lrNo, vehicleNo, jobName, color;
    std::optional<QDate> orderDate, dcDate, lrDate;
    std::optional<qint32> customerId;
};
// Throws db::DbError.
SourceHeader ReadSourceHeader(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id);
// The offer is a delivery challan's (kind word "DLCH"). Throws db::DbError.
bool OfferIsChallan(db::Connection& cnYear, db::Connection& cnDatSet, qint32 lnkNew1Id);

// ---- entry checks

struct BillCheckInput {
    bool strict = false;
    qint32 actId = 0, consigneeId = 0, customerId = 0;
    QString docNo, dcNo, orderNo, jobName, color, lrNo, chapterHead, vehicleNo, remark;
    Currency dutyRate;
    qint32 exGoodId = 0;
    QList<SalesLine> lines;
    Currency gross, net;
    QDate docDate, dueDate, issDate, remvDate;
    QString issTime, remvTime; // "hh:mm"
};
struct BillCheckFailure {
    bool ok = true;
    QString message, title;
    QString focus; // object name of the control to focus
    int line = -1; // index into lines of the failing line
};
BillCheckFailure CheckBill(const BillCheckInput& in);

// ---- the entry

// The bill-family entry of kind 165; only its browse order and its save differ.
class SalesBillEntry : public bills::InvoiceEntry {
public:
    SalesBillEntry(db::Connection& cnYear, db::Connection& cnMaster, db::Connection& cnFormDef,
                   ContextFn context);

    // What the save writes, filled by the window before the save.
    bills::InvoiceDoc doc;
    qint32 agQDefId = 0;

    // The challan the bill names by its number, as read when it was chosen or
    // when the bill was shown; none when the bill names none.
    std::optional<docservices::DocNumber> challanShown;

    QString docName() const override { return QStringLiteral("Sales Bill"); }
    QList<docservices::DocRef> browseList(const QString& prefix) override;
    docservices::DocOutcome save(bool isNew, qint32 id) override;

    const bills::SaveResult& lastSave() const { return m_lastSave; }

private:
    bills::SaveResult m_lastSave;
};

} // namespace sales
