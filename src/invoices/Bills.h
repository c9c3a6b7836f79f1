#pragma once
// The purchase invoices are bill-family documents: the family's document,
// store and entry (namespace bills) are named here as the invoices' own, so
// invoices::InvoiceDoc is bills::InvoiceDoc.

#include "bills/InvoiceDoc.h"

namespace invoices {
using namespace bills;
} // namespace invoices
