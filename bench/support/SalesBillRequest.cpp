/*
 * Builds a sales bill save request in memory: the header first, then the lines, whose amounts add
 * up to the gross from which the footer's charges are worked out.
 */
#include "SalesBillRequest.h"

#include "sales/SalesBillCalc.h"

namespace bench {

bills::SaveRequest salesBillRequest(const QList<qint32>& products, int lines, const QString& prefix,
                                    qint32 party, int shift) {
    using namespace bills;
    SaveRequest req;
    req.layout = InvoiceLayout::SalesBill;
    req.postTds = false;
    InvoiceHeader& h = req.doc.header;
    h.docPref = prefix;
    h.docDate = QDate(2026, 5, 4);
    h.actId = party;
    h.consigneeId = party;
    h.customerId = party;
    h.issDate = h.remvDate = h.docDate;
    h.issTime = h.remvTime = QStringLiteral("10:00");
    Currency gross;
    for (int i = 0; i < lines; ++i) {
        InvoiceLine l;
        l.srNo = i + 1;
        // `products` must not be empty when `lines` is above 0, since the remainder by a zero size
        // is undefined.
        l.prdId = products.at(i % products.size());
        // With a shift of 5, the line at i = 3 gets 3 + 8 % 7 = 4.
        l.qty = Currency(3 + (i + shift) % 7);
        l.rate = Currency(10 + i % 50);
        l.unitId = 2;
        l.exRate = Currency(16);
        const sales::LineFigures f = sales::LineFromRate(l.qty, l.rate, l.exRate);
        l.amount = f.amount;
        l.duty = f.duty;
        gross += f.amount;
        req.doc.lines.append(l);
    }
    sales::SalesFooter f = sales::NewBillFooter();
    // Needs the complete gross, so it runs after the loop and before the charges are copied from
    // `f`.
    sales::CalcTotals(f, gross, sales::AllFields);
    DocCharges& k = req.doc.charges;
    k.excRate = f.dutyRate;
    k.excVal = f.excise;
    k.staxRate = f.staxRate;
    k.staxVal = f.staxVal;
    k.surRate = f.surRate;
    k.surVal = f.surVal;
    k.totRate = f.totRate;
    k.totVal = f.totVal;
    req.doc.footer.net = f.net;
    return req;
}

} // namespace bench
