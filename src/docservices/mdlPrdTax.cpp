/*
 * Works out tax, selling and buying rates, and unit costs of a product from dated rate tables and
 * from the lines of bills and orders. The dated lookups take the newest row on or before the asked
 * day. Figures are computed as Currency and returned as double, with 0 when nothing is found, so a
 * caller cannot tell a missing figure from a zero one. FindPrdRate also changes its actId
 * argument, which callers have to expect.
 */
#include "docservices/mdlPrdTax.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/NumberList.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

namespace mdlPrdTax {

namespace {

// A single stored amount read by a scalar query.
Currency num(const QVariant& v, const char* where) {
    return db::readMoney(v, QLatin1String(where));
}
// ISO text sorts in date order, which the comparisons with the first ten characters of stored
// dates depend on.
QString day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

double GetPrdTax(db::Connection& cn, qint32 prdId, int newId, const QDate& date, double amount, int taxId,
                 int rateVal) {
    // Of two rows for the same day, the one with the higher rowid is used.
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT PrdTaxRate, PrdTaxVal FROM PrdTax WHERE NewId = ? AND PrdId = ? "
                                "AND TaxId = ? AND PrdTaxDate IS NOT NULL "
                                "AND substr(PrdTaxDate, 1, 10) <= ? "
                                "ORDER BY substr(PrdTaxDate, 1, 10) DESC, rowid DESC LIMIT 1"),
                 {newId, prdId, taxId, day(date)});
    if (rs.eof()) return 0;
    const Currency rate = db::readMoney(rs, 0);
    const Currency value = db::readMoney(rs, 1);
    rs = db::Recordset();
    const Currency amt = Currency::fromDouble(amount);
    // A positive stored percentage is returned as it is. Otherwise the percentage is derived from
    // the fixed value: 50 on an amount of 400 gives 12.5. An amount of 0 or less cannot be divided
    // by and gives 0.
    if (rateVal == RatePercent) {
        if (rate > Currency()) return rate.toDouble();
        if (amt > Currency()) return (value * Currency(100) / amt).toDouble();
        return 0;
    }
    // The mirror case: a positive fixed value wins, otherwise 12.5 percent of 400 gives 50.
    if (rateVal == RateValue) {
        if (value > Currency()) return value.toDouble();
        return (amt * rate / Currency(100)).toDouble();
    }
    // Reached only when a tax row was found; without one the function has already returned 0 and
    // no message appears.
    ui::MsgBox(QStringLiteral("Value for 'RateVal' option is incorrect."), ui::mb::Information,
               QStringLiteral("Validation Message"));
    return 0;
}

double GetPrdTax(qint32 prdId, int newId, const QDate& date, double amount, int taxId, int rateVal) {
    return GetPrdTax(Globals::cnMaster, prdId, newId, date, amount, taxId, rateVal);
}

// Looks for the party's own rate (RateType '2') first and then for the general one (RateType '1').
// On return a positive actId means the party's own row was found; 0 means the search went on to
// the general rates.
double FindPrdRate(db::Connection& cn, int newId, const QDate& date, qint32 prdId, qint32& actId, int kind) {
    db::Recordset rs;
    const QString cols = QStringLiteral("SELECT PurRate, SalRate, MRP FROM PrtyWRate WHERE ");
    const QString order = QStringLiteral(" ORDER BY substr(RateDate, 1, 10) DESC, PrtyWRateId DESC LIMIT 1");
    if (actId > 0) {
        rs = cn.query(cols +
                          QStringLiteral("trim(RateType) = '2' AND PrdId = ? AND ActId = ? AND NewId = ? "
                                         "AND substr(RateDate, 1, 10) <= ?") +
                          order,
                      {prdId, actId, newId, day(date)});
        // Besides informing the caller, this makes the next condition true and so starts the
        // general search.
        if (rs.eof()) actId = 0;
    }
    if (actId <= 0)
        rs = cn.query(cols +
                          QStringLiteral("trim(RateType) = '1' AND PrdId = ? AND NewId = ? "
                                         "AND substr(RateDate, 1, 10) <= ?") +
                          order,
                      {prdId, newId, day(date)});
    // Kinds 1, 2 and 3 pick PurRate, SalRate and MRP by their position in `cols`. Any other kind
    // gives 0, but actId has been settled by then.
    if (rs.eof() || kind < 1 || kind > 3) return 0;
    return db::readMoney(rs, kind - 1).toDouble();
}

double FindPrdRate(const QDate& date, qint32 prdId, qint32& actId, int kind, int) {
    return FindPrdRate(Globals::cnMaster, Globals::intNewId, date, prdId, actId, kind);
}

// Uses the first line of the product by SrNo, even if the document has several. Method 1 builds
// the cost from percentages; any other method shares out the stored amounts of line and header.
double GetDocUnitCost(qint32 docId, qint32 prdId, db::Connection& cn, const QVariant&, const QVariant&,
                      int family, int method) {
    const bool bill = family == 1;
    const QString head = bill ? QStringLiteral("SP") : QStringLiteral("SPOrd");
    const QString det = bill ? QStringLiteral("SPDet") : QStringLiteral("SPOrdDet");
    const QString key = bill ? QStringLiteral("SPId") : QStringLiteral("SPOrdId");
    // `bill` is false for every family but 1, so without this check an unknown family would be
    // read as an order.
    if (family != 1 && family != 2) return 0;
    db::Recordset line =
        cn.query(QStringLiteral("SELECT Qty, Rate, Disc1Val, STax1Val, EDVal, EDRate FROM %1 "
                                "WHERE %2 = ? AND PrdId = ? ORDER BY SrNo, rowid LIMIT 1")
                     .arg(det, key),
                 {docId, prdId});
    if (line.eof()) return 0;
    const Currency qty = db::readMoney(line, 0), rate = db::readMoney(line, 1), disc = db::readMoney(line, 2),
                   stax = db::readMoney(line, 3), edVal = db::readMoney(line, 4),
                   edRate = db::readMoney(line, 5);
    line = db::Recordset();
    // Charge columns the order header does not carry count as 0.
    const QString charges =
        bill ? QStringLiteral("STaxVal, SurVal, TOTVal, AddOthVal, PackChrgVal, ExcVal, ETVal, OctrVal, "
                              "AOVal2, DiscVal, LessOthVal, LOVal2, ETRate, PackChrgRate, "
                              "LessOthRate, STaxRate")
             : QStringLiteral("STaxVal, 0, 0, AddOthVal, PackChrgVal, ExcVal, ETVal, OctrVal, "
                              "AOVal2, DiscVal, LessOthVal, LOVal2, ETRate, PackChrgRate, "
                              "LessOthRate, STaxRate");
    // Both column lists have the same 16 positions: 0 to 8 are added, 9 to 11 taken off and 12 to
    // 15 are percentages. The zeros in the order list hold the places of SurVal and TOTVal.
    db::Recordset h =
        cn.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(charges, head, key), {docId});
    if (h.eof()) return 0;
    const Currency hundred(100);
    if (method == 1) {
        const Currency excise = rate * edRate / hundred;
        Currency cost = rate + excise;
        // The order matters, as the percentages have different bases. Rate 100 with excise 10
        // gives 110; ETRate 20 of the excise adds 2, PackChrgRate 5 of the cost so far adds 5.6,
        // LessOthRate 10 of the bare rate takes off 10, and STaxRate 5 of the remaining 107.6 adds
        // 5.38, making 112.98. A bill stops at 110.
        if (!bill) {
            cost += excise * db::readMoney(h, 12) / hundred;
            cost += cost * db::readMoney(h, 13) / hundred;
            cost -= rate * db::readMoney(h, 14) / hundred;
            cost += cost * db::readMoney(h, 15) / hundred;
        }
        return cost.toDouble();
    }
    // Protects the division by the line's quantity below; method 1 does not need a quantity and
    // has already returned.
    if (qty.isZero()) return 0;
    Currency net;
    for (int i = 0; i < 9; ++i)
        net += db::readMoney(h, i);
    for (int i = 9; i < 12; ++i)
        net -= db::readMoney(h, i);
    h = db::Recordset();
    const Currency totalQty = num(
        cn.scalar(QStringLiteral("SELECT total(Qty) FROM %1 WHERE %2 = ?").arg(det, key), {docId}), "Qty");
    // Line amounts are spread over the line's quantity, header charges over the quantity of the
    // whole document. A line of 10 at 50, less 20, plus 30 tax and 10 duty, costs 52 a unit;
    // header charges of 100 over 40 units bring it to 54.5.
    Currency perUnit = (qty * rate - disc + stax + edVal) / qty;
    if (!totalQty.isZero()) perUnit += net / totalQty;
    return perUnit.toDouble();
}

double GetLastSpLineVal(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int family,
                        int selector, qint32 partyId, const QString& kinds, bool) {
    if (family == 2) {
        if (selector != 8) return 0;
        return num(cn.scalar(QStringLiteral("SELECT d.MRPRate FROM SP s JOIN SPDet d ON d.SPId = s.SPId "
                                            "WHERE s.NewId = ? AND s.OldId = ? AND d.PrdId = ? "
                                            "ORDER BY substr(s.DocDate, 1, 10), s.SPId, d.SPDetId LIMIT 1"),
                             {newId, oldId, prdId}),
                   "SPDet.MRPRate")
            .toDouble();
    }
    if (family != 1) return 0;
    QString column;
    // The column name is put into the SQL as text, so it is taken from this fixed list; a selector
    // not listed returns before any query.
    switch (selector) {
    case 2:
        column = QStringLiteral("d.Rate");
        break;
    case 4:
        column = QStringLiteral("d.Disc1Rate");
        break;
    case 6:
        column = QStringLiteral("d.Disc2Rate");
        break;
    case 8:
        column = QStringLiteral("d.MRPRate");
        break;
    case 11:
        column = QStringLiteral("substr(ifnull(d.PrdExt5, ''), 1, 2)");
        break;
    case 14:
        column = QStringLiteral("d.ExRate");
        break;
    case 15:
        column = QStringLiteral("d.EDVal");
        break;
    case 16:
        column = QStringLiteral("d.ECessRate");
        break;
    case 17:
        column = QStringLiteral("d.EcessVal");
        break;
    default:
        return 0; // the sale and salesman's rates are not kept on bill lines
    }
    QString where = QStringLiteral("s.NewId = ? AND s.OldId = ? AND d.PrdId = ?");
    // Placeholders are bound by position, so each value must be appended in the same order as its
    // condition is added to `where`.
    QVariantList params{newId, oldId, prdId};
    if (docId >= 1) {
        where += QStringLiteral(" AND s.DocId = ?");
        params << docId;
    } else {
        // `kinds` counts only when docId is below 1. If it yields no numbers, bills of every kind
        // are searched.
        const QList<qint64> list = docservices::numberList(kinds);
        if (!list.isEmpty())
            where += QStringLiteral(" AND s.DocId IN (%1)").arg(docservices::bindNumbers(list, params));
    }
    if (partyId > 0) {
        where += QStringLiteral(" AND s.Act1Id = ?");
        params << partyId;
    }
    // The latest date wins, then the highest SPId of that day; within a bill the line with the
    // lowest SPDetId is used.
    const QVariant v =
        cn.scalar(QStringLiteral("SELECT %1 FROM SP s JOIN SPDet d ON d.SPId = s.SPId WHERE %2 "
                                 "ORDER BY substr(s.DocDate, 1, 10) DESC, s.SPId DESC, d.SPDetId LIMIT 1")
                      .arg(column, where),
                  params);
    // Selector 11 is a piece of text, so it goes through Val and not through the money reader.
    if (selector == 11) return LibFun01::Val(v);
    return num(v, "SPDet").toDouble();
}

} // namespace mdlPrdTax
