#pragma once
// The limit of document numbers and what numbering and saves say at it.

#include "platform/ui/NumberRule.h"

#include <QString>

namespace docservices {

// The largest number the document number columns (and the number box) hold.
inline constexpr qint64 kMaxDocNo = ui::NumberRule::DocumentNumberMax;

// What a save says of a number beyond kMaxDocNo, and what numbering says when
// the series' highest number is kMaxDocNo already; `kind` names the document
// in lower case ("invoice": "Invoice No. PI/2147483648 can not be saved: an
// invoice number can not be larger than 2147483647.").
QString NumberTooLargeText(const QString& kind, const QString& prefix, qint64 no);
QString NoNumberLeftText(const QString& kind, const QString& prefix);

// The number after `highest` in the series; a db::DbError (NoNumberLeftText)
// when the series has reached kMaxDocNo.
qint64 NextDocNo(qint64 highest, const QString& kind, const QString& prefix);

} // namespace docservices
