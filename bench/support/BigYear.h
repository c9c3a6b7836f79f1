#pragma once
// A year file grown to the size of a busy year: documents of every family
// with the rows their saves post (lines, excise register, stock, vouchers,
// posting links, link offers and uses, terms and extra fields), written by a
// few set-based statements. The keys follow those the file already holds,
// so the documents a benchmark then saves take theirs as usual. Nothing is
// analysed: the file is as a running installation keeps it.

#include "platform/db/Db.h"

#include <QString>

namespace bench {

struct YearMix {
    int linesPerDoc = 10;
    qint64 purchaseLines = 0; // purchase invoices (170), excise layout
    qint64 salesLines = 0;    // sales bills (165), each made from a challan
    qint64 challanLines = 0;  // delivery challans (164)
    qint64 receiptLines = 0;  // receipts from production (180)
    qint64 orderLines = 0;    // purchase orders (2), requisitions (5) and sales orders (1)
    qint32 firstProduct = 1;  // lines name products firstProduct .. firstProduct + products - 1
    int products = 27;
    qint32 firstParty = 31; // and parties firstParty .. firstParty + parties - 1
    int parties = 11;
};

// Adds the mix to the year file of company 1, year 2 (2026-27).
void growYear(db::Connection& cnYear, const YearMix& mix);

// Adds `n` products (copies of product 1 of the sample with their taxes and
// units) from `firstId` on, named "<prefix> n", with chapter heads spread
// over `heads` heads.
void addProducts(db::Connection& cnMaster, qint32 firstId, int n, int heads);

} // namespace bench
