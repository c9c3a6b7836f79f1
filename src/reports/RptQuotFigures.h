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

class RptFrame;

namespace reports {

// "QR/12": the prefix as stored (trimmed) and the number.
QString quotNoText(const requisitions::QuotHeader& h);
void writeQuotFigures(db::Connection& figures, const QList<requisitions::QuotDoc>& quotations);

// The data files of a quotation report: 0, 1 year; 2 to 5 masters; 6 year;
// 7 to 12 masters; 13 the figures file; then, with the terms subreport
// "subRptTerm" left as the engine's target, its password and files.
void setQuotDataFiles(RptFrame& window, const QString& figuresPath);

} // namespace reports
