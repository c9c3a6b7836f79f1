#pragma once
// Sales documents stored directly, for tests of windows that show them: the
// sample holds purchases only.

#ifdef BREVIX_HAVE_MKDATA

#include "bills/InvoiceDoc.h"

namespace testsupport {

// A stored bill-family document of `layout` in the open year for party 31
// (consignee and customer 41 on the sales side): 10 of product 1 at 60,
// dated 4 May 2026. Returns its key.
qint32 saveBill(bills::InvoiceLayout layout);

// The sample's order under `spOrdId` made a sales order of party 31, with
// the two extra fields its save asks for.
void makeSalesOrder(qint32 spOrdId);

// The stored document a window test shows: the sample's own, or one of the
// sales side made first (the sales order of the sample's order 3, a
// challan, a sales bill).
enum class Make { Sample, SalesOrder, Challan, SalesBill };
void makeStored(Make what);

} // namespace testsupport

#endif
