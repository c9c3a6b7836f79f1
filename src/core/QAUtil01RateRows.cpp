// Complete rate rows of products (PrtyWRate): sale, wholesale, purchase and
// tax rates written together.

#include "core/QAUtil01.h"
#include "core/QAUtil01RateCommon.h"
#include "platform/db/Values.h"

namespace QAUtil01 {

using namespace rates;

// Writes whole rate rows, with sale, wholesale, purchase and tax values in one statement. The two
// public updaters differ in one flag and share upPrtyWRate, which looks up the newest row and
// calls WritePrtyWRate with mode 1 to insert or mode 2 to rewrite. Mode 2 needs a row id; without
// one, or with another mode, nothing is written. Rows are stored with RateType 1 even for a party,
// and the lookup asks for the same value, so the two must change together.
void WritePrtyWRate(db::Connection& cn, std::optional<qint64> rowId, int newId, qint32 prdId, qint32 partyId,
                    const QDate& rateDate, int mode, const RateValues& v) {
    if (mode != 1 && !(mode == 2 && rowId)) return;
    try {
        db::Transaction t(cn);
        qint64 id;
        // The new row starts with just its key and NewID; the update below fills the rest for both
        // modes.
        if (mode == 1) {
            id = nextRateId(cn);
            cn.execute(QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewID) VALUES (?, ?)"),
                       {id, newId});
        } else {
            id = *rowId;
        }
        // One input feeds two columns and the other is cleared: selector 1 with 15 stores MarkRate
        // 15 and DiscRate 0, and another selector stores them the other way round.
        const bool mark = v.selector == 1;
        cn.execute(QStringLiteral(
                       "UPDATE PrtyWRate SET PrdId = ?, RateType = ?, RateDate = ?, ActId = ?, SalRate = ?, "
                       "WSMethod = ?, WSRate = ?, MarkRate = ?, DiscRate = ?, PurRate = ?, WSQty = ?, "
                       "TaxType = ?, TaxRate = ?, MRP = ? WHERE PrtyWRateId = ?"),
                   {prdId, 1, rateDate, partyId, v.salRate, QString::number(v.wsMethod) + QLatin1Char(' '),
                    v.wsRate, mark ? v.markOrDiscRate : 0.0, mark ? 0.0 : v.markOrDiscRate, v.purRate,
                    v.wsQty, v.taxType, v.taxRate, v.mrp, id});
        t.commit();
    } catch (const std::exception& e) {
        writerBox(QStringLiteral("(Util-01/16) "), e);
    }
}

namespace {

void upPrtyWRate(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                 const RateValues& v, bool fixedTaxCheck) {
    try {
        QString sql =
            QStringLiteral("SELECT PrtyWRateId, RateDate, DiscRate, MarkRate, SalRate, TaxType, TaxRate "
                           "FROM PrtyWRate WHERE NewId = ? AND PrdId = ?");
        QVariantList params{newId, prdId};
        if (partyId > 0) {
            sql += QStringLiteral(" AND ActId = ?");
            params << partyId;
        }
        // Descending id breaks ties between rows of one day, so the first record is the one with
        // the highest key.
        sql += QStringLiteral(" AND RateType = ? ORDER BY RateDate DESC, PrtyWRateId DESC");
        params << 1;
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof()) {
            WritePrtyWRate(cn, std::nullopt, newId, prdId, partyId, rateDate, 1, v);
            return;
        }
        const qint64 id = db::readId(rs, 0);
        const bool sameDay = db::readDate(rs, 1) == rateDate;
        const bool selectorDiffers =
            !sameAmount(rs.value(2), v.selector) || !sameAmount(rs.value(3), v.selector);
        bool rateDiffers = !sameAmount(rs.value(4), v.salRate);
        // For a party, a stored tax type other than 11 or a tax rate other than 6 counts as a
        // change even if the sale rate is equal. The comparison is with these constants, not with
        // the values in v.
        if (fixedTaxCheck && partyId > 0)
            rateDiffers = rateDiffers || LibFun01::Val(rs.value(5)) != 11 || !sameAmount(rs.value(6), 6);
        // A same-day row is rewritten whatever its values are; on another day, an equal rate
        // leaves the history untouched.
        if (selectorDiffers && !sameDay && rateDiffers)
            WritePrtyWRate(cn, std::nullopt, newId, prdId, partyId, rateDate, 1, v);
        else if (sameDay)
            WritePrtyWRate(cn, id, newId, prdId, partyId, rateDate, 2, v);
    } catch (const std::exception& e) {
        updaterBox(QStringLiteral("(QAUtil01.UpPrtyWRate) "), e);
    }
}

} // namespace

void UpPrtyWRate(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                 const RateValues& v) {
    upPrtyWRate(cn, prdId, rateDate, partyId, newId, v, false);
}

// Differs from UpPrtyWRate only when partyId is above 0, since the fixed tax comparison is skipped
// otherwise.
void UpPrtyWRate2(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                  const RateValues& v) {
    upPrtyWRate(cn, prdId, rateDate, partyId, newId, v, true);
}

} // namespace QAUtil01
