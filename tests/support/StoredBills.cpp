/*
 * Stores sales and purchase documents with fixed contents for window tests, through the same
 * SaveInvoice call for bills and by direct SQL for orders. Everything goes through the connections
 * in Globals, so a company and year must be open first. makeStored picks one of these by its enum
 * value.
 */
#ifdef BREVIX_HAVE_MKDATA

#include "StoredBills.h"

#include "bills/InvoiceStore.h"
#include "core/Globals.h"

namespace testsupport {

// Header, line and footer have to agree: 10 at 60 gives 600 both as the line's amount and as the
// net. The prefix and number are fixed at "H/" and 1, so each call asks for the same document
// number.
qint32 saveBill(bills::InvoiceLayout layout) {
    bills::InvoiceDoc d;
    d.header.docPref = QStringLiteral("H/");
    d.header.docNo = 1;
    d.header.docDate = QDate(2026, 5, 4);
    d.header.actId = 31;
    d.header.billNo = QStringLiteral("B-7");
    d.header.billDate = d.header.docDate;
    d.header.billType = bills::BillType::Input;
    d.header.purActId = 3;
    const bool sales = layout == bills::InvoiceLayout::SalesBill || layout == bills::InvoiceLayout::Challan;
    if (sales) d.header.customerId = 41;
    // Only a sales bill also gets a consignee and the issue and removal times; a challan gets just
    // the customer.
    if (layout == bills::InvoiceLayout::SalesBill) {
        d.header.consigneeId = 41;
        d.header.issDate = d.header.remvDate = d.header.docDate;
        d.header.issTime = d.header.remvTime = QStringLiteral("10:30");
    }
    bills::InvoiceLine l;
    l.srNo = 1;
    l.prdId = 1;
    l.qty = Currency(10);
    l.rate = Currency(60);
    l.amount = Currency(600);
    l.unitId = 2;
    d.lines.append(l);
    d.footer.net = Currency(600);
    bills::SaveRequest req;
    req.doc = d;
    req.layout = layout;
    req.postTds = layout == bills::InvoiceLayout::Excise;
    const bills::InvoiceContext ctx{1, 2, 1, 0, QString(), QStringLiteral("1")};
    return bills::SaveInvoice(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, ctx, req).spId;
}

// Rewrites an existing order row rather than adding one, so `spOrdId` must already be there. The
// keys 901 and 902 are fixed, which suits one call per fresh copy of the sample.
void makeSalesOrder(qint32 spOrdId) {
    Globals::cnYear.execute(QStringLiteral("UPDATE SPOrd SET DocId = 1, DocPref = 'SO/', ActId = 31, "
                                           "CNTId = 31 WHERE SPOrdId = ?"),
                            {spOrdId});
    Globals::cnYear.execute(QStringLiteral("INSERT INTO SpFldDet (SpFldDetId, SPId, SPFldId, SpFldVal, "
                                           "SpFldDocType) VALUES (901, ?, 8, 'PO-8', '2'), "
                                           "(902, ?, 9, 'D-9', '2')"),
                            {spOrdId, spOrdId});
}

// The key saveBill returns is dropped here; Sample stores nothing, as its document already exists.
void makeStored(Make what) {
    switch (what) {
    case Make::Sample:
        break;
    case Make::SalesOrder:
        makeSalesOrder(3); // the order PO/2, taken by no later document
        break;
    case Make::Challan:
        saveBill(bills::InvoiceLayout::Challan);
        break;
    case Make::SalesBill:
        saveBill(bills::InvoiceLayout::SalesBill);
        break;
    }
}

} // namespace testsupport

#endif
