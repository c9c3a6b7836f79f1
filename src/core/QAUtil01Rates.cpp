// The dated rate history of products (PrtyWRate): a new row when the date
// and the rate both change, the latest row rewritten on its own date.

#include "core/QAUtil01.h"

#include "core/Currency.h"
#include "core/LibFun01.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

namespace QAUtil01 {

namespace {

// Keeps the dated rates of products, either one kind at a time or as a complete row. The updaters
// UpRatePrd, UpPrtyWRate and UpPrtyWRate2 read the newest matching row and decide between a new
// row, a rewrite and no change; the writers WriteRateHist and WritePrtyWRate then do it in a
// transaction of their own. Updaters and writers share no state but the table, so the row id
// passed between them is the link. Errors end in a message box at the level where they occur, and
// the caller gets no result to test.
constexpr int kClosedRecordset = 3704;

// Rates compare as exact decimals, so that 12.1 read back equals 12.1 given.
bool sameAmount(const QVariant& stored, double given) {
    // If the conversion to Currency throws, the values are compared as plain doubles, so a
    // comparison still gives an answer.
    try {
        return Currency::fromDouble(LibFun01::Val(stored)) == Currency::fromDouble(given);
    } catch (const std::exception&) {
        return LibFun01::Val(stored) == given;
    }
}

// Both writers call this inside their open transaction, directly before the insert that uses the
// key.
qint64 nextRateId(db::Connection& cn) {
    return db::nextKey(cn, QStringLiteral("PrtyWRate"), QStringLiteral("PrtyWRateId"));
}

void updaterBox(const QString& tag, const std::exception& e) {
    const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
    // Errors with this number are dropped without a box.
    if (i.number == kClosedRecordset) return;
    ui::MsgBox(tag + QString::number(i.number) + QLatin1Char(' ') + i.source + QLatin1Char('\n') +
                   i.description,
               ui::mb::Information, QStringLiteral("Informative message"));
}

// Used by the two writers, whose errors are handled there and do not reach the updater's own
// handler.
void writerBox(const QString& tag, const std::exception& e) {
    LibFun01::ShowTaggedError(tag, e, QStringLiteral("Informative message"), ui::mb::Information);
}

// These names are placed into the SQL text, since a column cannot be a bound parameter. They must
// therefore match the table and come from this fixed list.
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

// The unnamed int before the date is ignored: the choice between insert and rewrite is made here
// from the stored row, not from the 1 or 2 that UpRatePrd passes.
void WriteRateHist(const CellReader& grid, int row, db::Connection& cn, std::optional<qint64> latestRowId,
                   int newId, qint32 prdId, qint32 partyId, double value, int rateKind, int,
                   const QDate& rateDate) {
    const QString column = kindColumn(rateKind);
    if (column.isEmpty()) return;
    try {
        // Being local to the try block, the transaction object is destroyed before the handler
        // opens its box.
        db::Transaction t(cn);
        std::optional<qint64> target;
        if (latestRowId) {
            db::Recordset rs = cn.query(
                QStringLiteral("SELECT RateDate, %1 FROM PrtyWRate WHERE PrtyWRateId = ?").arg(column),
                {*latestRowId});
            // Day and rate are read again from the row itself, in the column of this kind. Either
            // one being equal is enough to keep the row.
            if (!rs.eof() && (db::readDate(rs, 0) == rateDate || sameAmount(rs.value(1), value)))
                target = latestRowId;
        }
        if (!target) {
            // Only the key and NewID are inserted, so that new and reused rows go through the same
            // update.
            target = nextRateId(cn);
            cn.execute(QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewID) VALUES (?, ?)"),
                       {*target, newId});
        }
        const auto cell = [&](int col) { return grid ? LibFun01::Val(grid(row, col)) : 0.0; };
        QString sets = QStringLiteral("PrdId = ?, RateType = ?, RateDate = ?, ActId = ?");
        // A partyId below 1 marks the row as general. UpRatePrd filters on the same split, with 0
        // standing for no party.
        QVariantList params{prdId, partyId < 1 ? 1 : 2, rateDate, partyId};
        // Values must be appended in the order of the placeholders in sets. For kind 1, a value of
        // 250 goes to SalRate, while MRP, TaxType and TaxRate come from cells 12, 30 and 21 of the
        // row.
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
        params << *target;
        cn.execute(QStringLiteral("UPDATE PrtyWRate SET %1 WHERE PrtyWRateId = ?").arg(sets), params);
        t.commit();
    } catch (const std::exception& e) {
        writerBox(QStringLiteral("(Util-01/08) "), e);
    }
}

void UpRatePrd(const CellReader& grid, int row, db::Connection& cn, qint32 prdId, const QDate& rateDate,
               qint32 partyId, int rateKind, double value, int newId, int generalFlag, int partyFlag) {
    // Kinds 3 and 6 are accepted by WriteRateHist but not from here.
    if (rateKind != 1 && rateKind != 2 && rateKind != 4 && rateKind != 5) return;
    const QString compared = rateKind == 1 ? QStringLiteral("SalRate") : QStringLiteral("PurRate");
    const auto record = [&](qint32 actId) {
        QString sql = QStringLiteral("SELECT PrtyWRateId, RateDate, %1 FROM PrtyWRate WHERE NewId = ? "
                                     "AND substr(RateDate, 1, 10) <= ? AND PrdId = ?")
                          .arg(compared);
        QVariantList params{newId, rateDate, prdId};
        if (actId > 0) {
            sql += QStringLiteral(" AND ActId = ?");
            params << actId;
        }
        // The newest day comes first and, within a day, the highest id, so reading one record is
        // enough.
        sql += QStringLiteral(" AND RateType = ? ORDER BY RateDate DESC, PrtyWRateId DESC");
        params << (actId > 0 ? 2 : 1);
        db::Recordset rs = cn.query(sql, params);
        // With no earlier row there is nothing to compare, and the first rate is stored at once.
        if (rs.eof()) {
            WriteRateHist(grid, row, cn, std::nullopt, newId, prdId, actId, value, rateKind, 1, rateDate);
            return;
        }
        const qint64 id = db::readId(rs, 0);
        const bool sameDay = db::readDate(rs, 1) == rateDate;
        // With 40 stored on the 1st, 42 on the 3rd gives a new row, 40 on the 3rd gives none, and
        // a call for the 1st rewrites the row.
        if (!sameDay && !sameAmount(rs.value(2), value))
            WriteRateHist(grid, row, cn, id, newId, prdId, actId, value, rateKind, 1, rateDate);
        else if (sameDay)
            WriteRateHist(grid, row, cn, id, newId, prdId, actId, value, rateKind, 2, rateDate);
    };
    try {
        // Each pass needs its flag set to 1, and the party pass also a positive partyId; one call
        // can therefore write two rows, one or none.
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

void WritePrtyWRate(db::Connection& cn, std::optional<qint64> rowId, int newId, qint32 prdId, qint32 partyId,
                    const QDate& rateDate, int mode, const RateValues& v) {
    // Rejects a rewrite without a row id before a transaction is opened, which also makes the
    // later dereference of rowId valid.
    if (mode != 1 && !(mode == 2 && rowId)) return;
    try {
        db::Transaction t(cn);
        qint64 id;
        if (mode == 1) {
            id = nextRateId(cn);
            cn.execute(QStringLiteral("INSERT INTO PrtyWRate (PrtyWRateId, NewID) VALUES (?, ?)"),
                       {id, newId});
        } else {
            id = *rowId;
        }
        // Decides which of MarkRate and DiscRate receives markOrDiscRate; the other is set to 0,
        // so an old value does not survive a rewrite.
        const bool mark = v.selector == 1;
        // All the rate columns are overwritten, so the caller must fill v completely. WSMethod is
        // stored as text with a trailing blank, for example "2 " for 2.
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
        // The filter and its parameter are added together, ahead of RateType, to keep the bound
        // values in step with the placeholders.
        if (partyId > 0) {
            sql += QStringLiteral(" AND ActId = ?");
            params << partyId;
        }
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
        // With a party and the check on, a stored type 11 at rate 6 leaves the decision to the
        // sale rate; type 12 counts as a change by itself.
        if (fixedTaxCheck && partyId > 0)
            rateDiffers = rateDiffers || LibFun01::Val(rs.value(5)) != 11 || !sameAmount(rs.value(6), 6);
        // The insert branch excludes the same day, so a second call for one day updates the row
        // found instead of adding another.
        if (selectorDiffers && !sameDay && rateDiffers)
            WritePrtyWRate(cn, std::nullopt, newId, prdId, partyId, rateDate, 1, v);
        else if (sameDay)
            WritePrtyWRate(cn, id, newId, prdId, partyId, rateDate, 2, v);
    } catch (const std::exception& e) {
        updaterBox(QStringLiteral("(QAUtil01.UpPrtyWRate) "), e);
    }
}

} // namespace

// Leaves the tax columns out of the decision, though they are still written with the row.
void UpPrtyWRate(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                 const RateValues& v) {
    upPrtyWRate(cn, prdId, rateDate, partyId, newId, v, false);
}

// Adds the stored tax type and rate to the decision when a party is given.
void UpPrtyWRate2(db::Connection& cn, qint32 prdId, const QDate& rateDate, qint32 partyId, int newId,
                  const RateValues& v) {
    upPrtyWRate(cn, prdId, rateDate, partyId, newId, v, true);
}

} // namespace QAUtil01
