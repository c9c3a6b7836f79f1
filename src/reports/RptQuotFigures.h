#pragma once
// Figures of quotations received that no table holds (each line's amount
// and total, each quotation's number as one text and its net), worked out
// by the quotation arithmetic and written into a figures file that the
// quotation print window and registers hand the report engine:
//
//   QuotDoc   one row per quotation: SPId, DocNoText, Net
//   QuotLine  one row per line:      SPDetId, SPId, Amt, LineTot

#include "platform/db/Db.h"
#include "requisitions/QuotEntry.h"

#include <QList>

namespace reports {

// "QR/12": the prefix as stored (trimmed) and the number.
QString quotNoText(const requisitions::QuotHeader& h);
void writeQuotFigures(db::Connection& figures, const QList<requisitions::QuotDoc>& quotations);

} // namespace reports
