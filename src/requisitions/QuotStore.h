#pragma once
// Quotations received in the year file: numbering, the look-ups of the
// entry, the display of a stored quotation, the save (header in SP, lines
// in SPDet, terms in SPTerm) and the delete. Every read and write keeps to
// the company, year and kind 198; each save and delete is one transaction
// that any failure rolls back and reports.

#include "docservices/DocEntry.h"
#include "platform/db/Db.h"
#include "requisitions/QuotEntry.h"

#include <QList>
#include <QString>

#include <optional>

namespace requisitions {

struct QuotContext {
    int newId = 0;
    int oldId = 0;
    int userId = 0;
    int locId = 0;
    QString sttsId = QStringLiteral("1"); // entered directly
};

// ---- numbering and finding

// The prefix of the latest-dated quotation of the year; "" when none.
QString ProposePrefix(db::Connection& cnYear, const QuotContext& ctx);
// Highest number of the prefix plus one (1 when none); the prefix is
// compared trimmed, letter case folded. A db::DbError when the series has no
// number left.
qint64 ProposeDocNo(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix);
// The quotation with that prefix and number; 0 when none.
qint32 FindQuotation(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix, qint64 docNo);

struct BrowseRow {
    qint32 spId = 0;
    QString docPref;
    qint64 docNo = 0;
};
// The quotations the arrow buttons step through: those of the prefix, or of
// every prefix when it is empty; by date, then number.
QList<BrowseRow> BrowseList(db::Connection& cnYear, const QuotContext& ctx, const QString& prefix);

// A stored quotation with its lines (by serial, figures worked out again),
// terms (in the order they were saved) and party; nullopt when there is no
// quotation of that key in the company and year. Throws db::DbError.
std::optional<QuotDoc> LoadQuotation(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                                     qint32 spId);

// Every quotation of the company and year dated from `from` to `to` (both
// included), by date and number, as LoadQuotation gives each. Throws db::DbError.
QList<QuotDoc> LoadQuotations(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                              const QDate& from, const QDate& to);

// ---- save and delete

struct QuotResult {
    bool ok = false;
    QString message; // why nothing was written
    QString title;   // empty: the application's title
    docservices::Tone tone = docservices::Tone::Plain;
};

struct QuotSaveResult : QuotResult {
    qint32 spId = 0;
    QString docPref;
    qint64 docNo = 0;
    bool renumbered = false; // the number was taken meanwhile: saved under the next one
    QuotCheck check;         // the entry checks (with a moved date's note)
};

// Checks and saves: a new quotation (isNew) under a new key and its number
// (the next free one of the prefix when it was taken meanwhile), or the
// stored one doc.header.spId with its prefix and number kept and its lines
// and terms replaced. The date is moved into the year as the checks say.
// An edit or delete of a quotation that is no longer the one `shown` (its key
// went to a later one after it was deleted), or whose rows changed since it
// was shown, is refused.
QuotSaveResult SaveQuotation(db::Connection& cnYear, db::Connection& cnMaster, const QuotContext& ctx,
                             QuotDoc& doc, bool isNew, const QDate& yearFrom, const QDate& yearTo,
                             const std::optional<docservices::DocNumber>& shown = std::nullopt);

// Removes the quotation with its lines and terms.
QuotResult DeleteQuotation(db::Connection& cnYear, const QuotContext& ctx, qint32 spId,
                           const std::optional<docservices::DocNumber>& shown = std::nullopt);

} // namespace requisitions
