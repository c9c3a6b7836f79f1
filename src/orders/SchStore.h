#pragma once
// Delivery schedules in the year file (SPOrdSch, SPOrdSchD, PrdSch): number
// proposal and check, picking the open-quantity order, the save with its link
// offer in one transaction, delete, and reading a schedule for display. A
// schedule has no company or year of its own; every read goes through its
// order's company and year.

#include "orders/OrderStore.h"
#include "orders/SchRules.h"
#include "platform/db/Db.h"
#include "platform/ui/NumberRule.h"

#include <optional>

namespace orders::sch {

// The largest schedule number the number column holds.
inline constexpr qint64 kMaxSchNo = ui::NumberRule::DocumentNumberMax;

// Highest number of every schedule of kind 2 with an empty prefix in the
// year file, plus one. A db::DbError (NoNumberLeftText) when the highest is
// already kMaxSchNo.
qint64 ProposeSchNo(db::Connection& cnYear);
QString NoNumberLeftText();
// What a save of a number that is not a whole number up to kMaxSchNo says.
QString NumberTooLargeText(const QString& schNo);
// A schedule of an order of the company and year already has the number.
bool SchNoUsed(db::Connection& cnYear, const OrderContext& ctx, qint64 schNo);
inline QString numberUsedText() {
    return QStringLiteral("This No already exist.");
}

// The open-quantity purchase order picked for a schedule: header fields and
// one product row per order line (total quantity 1, the line's rate).
struct OrderPick {
    bool ok = false;
    QString message; // why the order cannot be scheduled
    SchHeader header;
    QList<SchLine> lines;
};
OrderPick PickOrder(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                    qint32 spOrdId);

// The schedule with its order, product rows and entries; nullopt when it is
// not a schedule of an order of the company and year, or has no product rows.
std::optional<SchDoc> LoadSchedule(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                                   qint32 spOrdSchId);

// A later document took lines from the schedule.
bool ScheduleUsed(db::Connection& cnYear, qint32 spOrdSchId);

struct SchResult : StoreResult {
    qint32 spOrdSchId = 0;
    qint64 schNo = 0;
    qint64 typedNo = 0;
    bool renumbered = false; // the typed number was taken meanwhile
};

// Saves the schedule (insert when isNew, else rewrites doc.header.spOrdSchId)
// with its product rows, entries and its offer under every link step whose
// source is the purchase order. On failure nothing is written and the
// result's message says why; a new schedule's number beyond kMaxSchNo, or
// none left for a renumbering, is refused.
// An edit of a schedule that is no longer the one `shown` (its key went to a
// later one after it was deleted) is refused as deleted, and one whose rows
// changed since it was shown as changed.
SchResult SaveSchedule(db::Connection& cnYear, db::Connection& cnMaster, const OrderContext& ctx,
                       const SchDoc& doc, bool isNew,
                       const std::optional<docservices::DocNumber>& shown = std::nullopt);
QString RenumberedText(const SchResult& r);

// Deletes the schedule with its rows and its offers. Refused when a later
// document already took lines from it, and as SaveSchedule when it is no
// longer the one `shown`.
StoreResult DeleteSchedule(db::Connection& cnYear, const OrderContext& ctx, qint32 spOrdSchId,
                           const std::optional<docservices::DocNumber>& shown = std::nullopt);

} // namespace orders::sch
