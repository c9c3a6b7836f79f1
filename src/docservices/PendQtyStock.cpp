// Stock quantities of the pending-quantity module. Tables: SF1/SF2 (stock
// movements), PSF1 (PSF1Id, DocId, DocDate, NewId, OldId) / PSF2 (PSF1Id,
// PrdId, Qty) for production, OpStkPdn (PrdId, NewId, OldId, Qty) and
// OpStkPrty (PrdId, PartyId, NewId, OldId, Qty) for opening stock.

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "platform/db/Values.h"

namespace LnkMdl {

namespace {

// The DocId values that GetPartyMoveQty counts as "REC" and GetPartyStockBal adds to the balance.
// No value may stand in kPartyOut as well, or its movements would cancel out in the balance.
const QList<int> kPartyIn{1,   3,   6,   8,   9,   11,  13,  52,  78,  80,  83,  86,  88,  90,  92,  94,
                          96,  101, 103, 107, 109, 111, 113, 115, 117, 119, 121, 123, 125, 126, 127, 132,
                          134, 142, 150, 151, 153, 166, 167, 168, 169, 170, 172, 177, 180, 182, 197};
// The "ISS" side: the DocId values that GetPartyStockBal takes off the balance.
const QList<int> kPartyOut{2,   4,   5,   7,   10,  12,  14,  53,  72,  73,  79,  81,  82,  87,  89,
                           91,  93,  95,  97,  100, 102, 104, 105, 106, 108, 110, 112, 114, 116, 118,
                           120, 122, 124, 128, 129, 130, 131, 133, 135, 141, 146, 148, 149, 152, 156,
                           157, 158, 159, 161, 162, 163, 164, 165, 171, 173, 178, 179, 181, 186, 196};

// Works on its own copy of the list, so the shared constants stay whole.
QList<int> without(QList<int> list, const QList<int>& drop) {
    for (int k : drop)
        list.removeAll(k);
    return list;
}

QString day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Sum of line quantities of a movement pair over kinds, dates and an optional party.
Currency moved(db::Connection& cn, const char* head, const char* key, const char* lines, qint32 prdId,
               const QList<int>& kinds, const QDate& from, const QString& fromOp, const QDate& to, int newId,
               int oldId, qint32 partyId = 0) {
    // Values are bound by position, so each one appended below must follow the order of the
    // placeholders in the text: product, newId, oldId, kinds, from, to, party.
    QVariantList p{prdId, newId, oldId};
    // Table and key names cannot be bound as parameters, so they are put into the text; the
    // callers here pass literals only.
    QString sql = QStringLiteral("SELECT l.Qty FROM %1 h JOIN %3 l ON l.%2 = h.%2 WHERE l.PrdId = ? "
                                 "AND h.NewId = ? AND h.OldId = ?")
                      .arg(QLatin1String(head), QLatin1String(key), QLatin1String(lines));
    QStringList marks;
    for (int k : kinds) {
        marks << QStringLiteral("?");
        p << k;
    }
    sql += QStringLiteral(" AND h.DocId IN (%1)").arg(marks.join(QStringLiteral(", ")));
    // An invalid date leaves its end of the range open, and without a from date fromOp is not
    // used.
    if (from.isValid()) {
        // Only the first ten characters of DocDate are compared, so a time after the date does not
        // matter: "2024-03-31 10:00" still falls within a to date of 2024-03-31. Text in
        // year-month-day form sorts as dates do.
        sql += QStringLiteral(" AND substr(h.DocDate, 1, 10) %1 ?").arg(fromOp);
        p << day(from);
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND substr(h.DocDate, 1, 10) <= ?");
        p << day(to);
    }
    // Party 0 means no party condition, so the sum then runs over the movements of all parties.
    if (partyId) {
        sql += QStringLiteral(" AND h.PartyId = ?");
        p << partyId;
    }
    return db::sumMoney(cn, sql, p);
}

Currency sfMoved(db::Connection& cn, qint32 prd, const QList<int>& kinds, const QDate& from, const QDate& to,
                 int newId, int oldId, qint32 party = 0) {
    return moved(cn, "SF1", "SF1Id", "SF2", prd, kinds, from, QStringLiteral(">="), to, newId, oldId, party);
}

// Takes no party, as PSF1 has no such column. fromOp is passed on so that the caller decides
// whether the from date itself counts.
Currency psfMoved(db::Connection& cn, qint32 prd, const QList<int>& kinds, const QDate& from,
                  const QString& fromOp, const QDate& to, int newId, int oldId) {
    return moved(cn, "PSF1", "PSF1Id", "PSF2", prd, kinds, from, fromOp, to, newId, oldId);
}

bool is(const QString& kind, const char* word) {
    return kind.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

// Any kind other than "REC" and "ISS" gives 0 without a query. The same holds for the three
// movement functions that follow.
Currency GetStkMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                       const QString& kind, int newId, int oldId) {
    if (is(kind, "REC")) return sfMoved(cn, prdId, {180}, from, to, newId, oldId);
    if (is(kind, "ISS")) return sfMoved(cn, prdId, {179, 181}, from, to, newId, oldId);
    return 0;
}

// Reads the production tables with the kinds the other way round from GetStkMoveQty: 179 and 181
// are receipts here and issues there, while 180 is an issue here and a receipt there.
Currency GetPsfMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                       const QString& kind, int newId, int oldId) {
    if (is(kind, "REC")) return psfMoved(cn, prdId, {179, 181}, from, QStringLiteral(">="), to, newId, oldId);
    if (is(kind, "ISS")) return psfMoved(cn, prdId, {180}, from, QStringLiteral(">="), to, newId, oldId);
    return 0;
}

Currency GetPartyMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                         const QString& kind, qint32 partyId, int newId, int oldId) {
    if (is(kind, "REC")) return sfMoved(cn, prdId, kPartyIn, from, to, newId, oldId, partyId);
    if (is(kind, "ISS")) return sfMoved(cn, prdId, kPartyOut, from, to, newId, oldId, partyId);
    return 0;
}

// Differs from GetPartyMoveQty only in the kinds it drops: a movement with DocId 153 is counted
// there as a receipt but not here. A change to kPartyIn or kPartyOut reaches both functions.
Currency GetPartyMoveQtyEx(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                           const QString& kind, int newId, int oldId, qint32 partyId) {
    if (is(kind, "REC"))
        return sfMoved(cn, prdId, without(kPartyIn, {153, 182, 197}), from, to, newId, oldId, partyId);
    if (is(kind, "ISS"))
        return sfMoved(cn, prdId, without(kPartyOut, {162, 163, 165, 186, 196}), from, to, newId, oldId,
                       partyId);
    return 0;
}

Currency GetPdnStockBal(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                        const QString& kind, int newId, int oldId) {
    const bool op = is(kind, "OP");
    if (!op && !is(kind, "CL")) return 0;
    const Currency opening = db::sumMoney(
        cn, QStringLiteral("SELECT Qty FROM OpStkPdn WHERE PrdId = ? AND NewId = ? AND OldId = ?"),
        {prdId, newId, oldId});
    // "OP": movements before the from date; "CL": up to the to date.
    const QDate upTo = op ? from.addDays(-1) : to;
    // With no from date, every production movement up to upTo is added to the opening quantity.
    // For "OP" and a from date of 10 April, that is everything up to and including 9 April.
    return opening + psfMoved(cn, prdId, {179, 181}, QDate(), QString(), upTo, newId, oldId) -
           psfMoved(cn, prdId, {180}, QDate(), QString(), upTo, newId, oldId);
}

Currency GetPartyStockBal(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn,
                          const QString& kind, int newId, int oldId, qint32 partyId) {
    const bool op = is(kind, "OP");
    if (!op && !is(kind, "CL")) return 0;
    const Currency opening =
        db::sumMoney(cn,
                     QStringLiteral("SELECT Qty FROM OpStkPrty WHERE PrdId = ? AND PartyId = ? AND NewId = ? "
                                    "AND OldId = ?"),
                     {prdId, partyId, newId, oldId});
    // The balance counts from the start of the year held in Globals, not from the from date, so
    // its result depends on that global being set.
    const QDate yearStart = Globals::dtYearFrDt;
    // On the first day of the year nothing can lie before from: the range would run from the year
    // start to the day before it. The opening quantity is the whole answer.
    if (op && from == yearStart) return opening;
    const QDate upTo = op ? from.addDays(-1) : to;
    // Kinds 200 and 202 add to the balance and 201 takes from it, though GetPartyMoveQty counts
    // none of the three.
    return opening +
           sfMoved(cn, prdId, kPartyIn + QList<int>{200, 202}, yearStart, upTo, newId, oldId, partyId) -
           sfMoved(cn, prdId, kPartyOut + QList<int>{201}, yearStart, upTo, newId, oldId, partyId);
}

} // namespace LnkMdl
