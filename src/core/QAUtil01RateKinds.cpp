// The rate history of products (PrtyWRate), one kind of rate at a time: a
// new row when the date and the rate both change, the latest row rewritten
// on its own date.

#include "core/QAUtil01.h"
#include "core/QAUtil01RateCommon.h"
#include "platform/db/Values.h"

namespace QAUtil01 {

using namespace rates;

namespace {

// Records one kind of rate per call in the product's dated history. UpRatePrd finds the newest row
// up to the given day, for the party and for the general rate separately, and hands its id to
// WriteRateHist, which reuses that row or inserts a new one. kindColumn turns the kind number into
// the column to compare and write; an unknown kind gives an empty name, and WriteRateHist then
// writes nothing. Both functions must agree on RateType, 1 for general rows and 2 for party rows,
// or later lookups miss what was written.
QString kindColumn(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("SalRate");
    case 2:
        return QStringLiteral("PurRate");
    case 3:
        return QStringLiteral("MRP");
    case 4:
        return QStringLiteral("TaxType");
    case 5:
        return QStringLiteral("TaxRate");
    case 6:
        return QStringLiteral("DiscRate");
    default:
        return {};
    }
}

} // namespace

void WriteRateHist(const CellReader& grid, int row, db::Connection& cn, std::optional<qint64> latestRowId,
                   int newId, qint32 prdId, qint32 partyId, double value, int rateKind, int,
                   const QDate& rateDate) {
    const QString column = kindColumn(rateKind);
    if (column.isEmpty()) return;
    try {
        // Insert and update share this transaction, so a new row is committed only once its values
        // are in place.
        db::Transaction t(cn);
        std::optional<qint64> target;
        if (latestRowId) {
            db::Recordset rs = cn.query(
                QStringLiteral("SELECT RateDate, %1 FROM PrtyWRate WHERE PrtyWRateId = ?").arg(column),
                {*latestRowId});
            // The row is reused when either the day or the rate is the same. With 100 stored on
            // the 1st, 105 on the 5th gets a new row, 105 on the 1st overwrites, and 100 on the
            // 5th moves the existing row to the 5th. An id that finds no row also leads to an
            // insert.
            if (!rs.eof() && (db::readDate(rs, 0) == rateDate || sameAmount(rs.value(1), value)))
                target = latestRowId;
        }
        if (!target) {
            target = nextRateId(cn);
            cn.execute(QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewID) VALUES (?, ?)"),
                       {*target, newId});
        }
        // Without a grid reader the companion columns are written as 0, not left alone.
        const auto cell = [&](int col) { return grid ? LibFun01::Val(grid(row, col)) : 0.0; };
        QString sets = QStringLiteral("PrdId = ?, RateType = ?, RateDate = ?, ActId = ?");
        QVariantList params{prdId, partyId < 1 ? 1 : 2, rateDate, partyId};
        // Sale and purchase rates take their companion values from fixed grid columns, so moving a
        // column in the calling grid means changing these numbers. The other kinds touch just
        // their own column.
        switch (rateKind) {
        case 1:
            sets += QStringLiteral(", SalRate = ?, MRP = ?, TaxType = ?, TaxRate = ?");
            params << value << cell(12) << cell(30) << cell(21);
            break;
        case 2:
            sets += QStringLiteral(", PurRate = ?, SalRate = ?, TaxType = ?, TaxRate = ?");
            params << value << cell(29) << cell(34) << cell(23);
            break;
        default:
            sets += QStringLiteral(", %1 = ?").arg(column);
            params << value;
            break;
        }
        // The row id goes last because its placeholder closes the statement, after however many
        // columns were added.
        params << *target;
        cn.execute(QStringLiteral("UPDATE PrtyWRate SET %1 WHERE PrtyWRateId = ?").arg(sets), params);
        t.commit();
    } catch (const std::exception& e) {
        writerBox(QStringLiteral("(Util-01/08) "), e);
    }
}

void UpRatePrd(const CellReader& grid, int row, db::Connection& cn, qint32 prdId, const QDate& rateDate,
               qint32 partyId, int rateKind, double value, int newId, int generalFlag, int partyFlag) {
    if (rateKind != 1 && rateKind != 2 && rateKind != 4 && rateKind != 5) return;
    const QString compared = rateKind == 1 ? QStringLiteral("SalRate") : QStringLiteral("PurRate");
    const auto record = [&](qint32 actId) {
        // Cutting RateDate to ten characters drops a time part, which would otherwise sort a row
        // of the same day after the bare date and hide it.
        QString sql = QStringLiteral("SELECT PrtyWRateId, RateDate, %1 FROM PrtyWRate WHERE NewId = ? "
                                     "AND substr(RateDate, 1, 10) <= ? AND PrdId = ?")
                          .arg(compared);
        QVariantList params{newId, rateDate, prdId};
        if (actId > 0) {
            sql += QStringLiteral(" AND ActId = ?");
            params << actId;
        }
        sql += QStringLiteral(" AND RateType = ? ORDER BY RateDate DESC, PrtyWRateId DESC");
        params << (actId > 0 ? 2 : 1);
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof()) {
            WriteRateHist(grid, row, cn, std::nullopt, newId, prdId, actId, value, rateKind, 1, rateDate);
            return;
        }
        const qint64 id = db::readId(rs, 0);
        const bool sameDay = db::readDate(rs, 1) == rateDate;
        // A different rate on another day asks for a new row, the same day rewrites, and an
        // unchanged rate on another day writes nothing.
        if (!sameDay && !sameAmount(rs.value(2), value))
            WriteRateHist(grid, row, cn, id, newId, prdId, actId, value, rateKind, 1, rateDate);
        else if (sameDay)
            WriteRateHist(grid, row, cn, id, newId, prdId, actId, value, rateKind, 2, rateDate);
    };
    // Party and general rates have a try each, so a failed party lookup does not stop the general
    // one.
    try {
        if (partyId > 0 && partyFlag == 1) record(partyId);
    } catch (const std::exception& e) {
        updaterBox(QStringLiteral("(QAUtil01.UpRatePrd) "), e);
    }
    try {
        if (generalFlag == 1) record(0);
    } catch (const std::exception& e) {
        updaterBox(QStringLiteral("(QAUtil01.UpRatePrd) "), e);
    }
}

} // namespace QAUtil01
