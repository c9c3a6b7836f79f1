#pragma once
// A sales bill to save in a benchmark: `lines` lines over `products` in turn,
// quantities 3..9 (shifted by `shift`), rates 10..59, 16 % duty, the footer's
// charges worked out as the window does.

#include "bills/InvoiceStore.h"

#include <QList>
#include <QString>

namespace bench {

bills::SaveRequest salesBillRequest(const QList<qint32>& products, int lines, const QString& prefix,
                                    qint32 party, int shift = 0);

} // namespace bench
