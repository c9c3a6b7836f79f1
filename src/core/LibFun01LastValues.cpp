// Values of a product's latest (or earliest) bill and order lines: unit
// cost, rates and other line columns.

#include "core/LibFun01.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/QAUtil01.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

namespace LibFun01 {

// The cost comes from the product's first line in the bill by rowid, so a second line of the same
// product is not read. Example: 10 at 50 with a Disc1Val of 20 gives a net of 480; a DiscRate of
// 10 and an STaxRate of 5 make it 480 - 48 + 24 = 456, which is 45.6 a unit. The result is 0 when
// the bill has no such line under this NewId and OldId, and also after an error box, so a caller
// cannot tell these from a true zero.
double GetLineUnitCost(qint32 billId, qint32 prdId, db::Connection& cnYear, int newId, int oldId) {
    try {
        db::Recordset rs = cnYear.query(
            QStringLiteral(
                "SELECT SPDet.Qty, SPDet.Rate, SPDet.Disc1Val, SPDet.Disc2Val, SP.DiscRate, SP.STaxRate, "
                "SP.AddOthRate, SP.LessOthRate FROM SP, SPDet WHERE SP.NewId = ? AND SP.OldId = ? "
                "AND SP.SPId = SPDet.SPId AND SP.SPId = ? AND SPDet.PrdId = ? ORDER BY SPDet.rowid"),
            {newId, oldId, billId, prdId});
        if (rs.eof()) return 0;
        const auto c = [&](int i) { return db::readMoney(rs, i); };
        const Currency qty = c(0);
        // Disc1Val and Disc2Val are amounts for the whole line, so they come off once and are not
        // multiplied by the quantity.
        const Currency net = qty * c(1) - c(2) - c(3);
        const Currency hundred = 100;
        // The four bill rates are percentages of the same net and do not build on one another, so
        // the tax here is not worked out on the discounted figure.
        const Currency cost =
            net - net * c(4) / hundred + net * c(5) / hundred + net * c(6) / hundred - net * c(7) / hundred;
        // A quantity of zero or less is replaced by 1, which avoids the division by zero and
        // returns the cost of the whole line.
        return (cost / (qty > 0 ? qty : Currency(1))).toDouble();
    } catch (const std::exception& e) {
        ShowInfoError(16, e);
        return 0;
    }
}

namespace {

// The first value of a query read as a number; 0 for no row.
double firstNumber(db::Connection& cn, const QString& sql, const QVariantList& params) {
    db::Recordset rs = cn.query(sql, params);
    if (rs.eof()) return 0;
    return Val(rs.value(0));
}

// A column name cannot be bound as a parameter, so it enters the SQL text and has to come from
// this fixed list. The caller checks the code first; an unknown code would give an empty name and
// a broken statement.
QString lineColumn(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("Qty");
    case 2:
        return QStringLiteral("Rate");
    case 3:
        return QStringLiteral("UnitId");
    case 4:
        return QStringLiteral("Disc1Rate");
    case 5:
        return QStringLiteral("Disc1Val");
    case 6:
        return QStringLiteral("Disc2Rate");
    case 7:
        return QStringLiteral("Disc2Val");
    case 8:
        return QStringLiteral("MRPRate");
    case 9:
        return QStringLiteral("Qty3");
    case 10:
        return QStringLiteral("ExumRate");
    case 11:
        return QStringLiteral("PrdExt5");
    case 18:
        return QStringLiteral("ExRate");
    case 19:
        return QStringLiteral("ExPUnit");
    default:
        return {};
    }
}

} // namespace

// Mode 1 reads the latest bill and mode 2 the earliest, the latter for code 8 alone; other
// combinations return 0. Bills of the same date are ordered by SPId. As 0 also stands for no row,
// an unknown code and a failure, the caller cannot tell these from a stored rate of 0.
double GetLastRate(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                   qint32 partyId, const QList<int>& kinds, int salesRateSwitch) {
    try {
        const bool earliestMrp = mode == 2 && code == 8;
        if (mode != 1 && !earliestMrp) return 0;
        QString column;
        // These codes are not those of lineColumn throughout: ExRate is 14 here and 18 there, so
        // the two lists must not be merged.
        switch (code) {
        case 2:
            column = QStringLiteral("Rate");
            break;
        case 4:
            column = QStringLiteral("Disc1Rate");
            break;
        case 6:
            column = QStringLiteral("Disc2Rate");
            break;
        case 8:
            column = QStringLiteral("MRPRate");
            break;
        case 11:
            column = QStringLiteral("PrdExt5");
            break;
        case 12:
            // The switch picks the column and also decides, further down, whether last year's
            // bills may be searched.
            column = salesRateSwitch != 0 ? QStringLiteral("SalesRate") : QStringLiteral("SalRate");
            break;
        case 13:
            column = QStringLiteral("SubRate");
            break;
        case 14:
            column = QStringLiteral("ExRate");
            break;
        case 15:
            column = QStringLiteral("ExVal");
            break;
        case 16:
            column = QStringLiteral("EduRate");
            break;
        case 17:
            column = QStringLiteral("EduVal");
            break;
        default:
            return 0;
        }
        const QString head = QStringLiteral("SELECT ") + column +
                             QStringLiteral(" FROM SP, SPDet WHERE SP.SPId = SPDet.SPId AND SP.NewId = ? "
                                            "AND SPDet.PrdId = ? AND SP.OldId = ?");
        const QString order = earliestMrp ? QStringLiteral(" ORDER BY SP.DocDate ASC, SP.SPId ASC")
                                          : QStringLiteral(" ORDER BY SP.DocDate DESC, SP.SPId DESC");
        QString sql = head;
        QVariantList params{newId, prdId, oldId};
        // Code 12 without a document kind searches all the kinds the caller lists; such a search
        // ignores partyId.
        const bool kindList = code == 12 && docId < 1;
        if (kindList) {
            // An empty list can match no bill, so the answer is known without a query.
            if (kinds.isEmpty()) return 0;
            QStringList marks;
            for (int k : kinds) {
                marks << QStringLiteral("?");
                params << k;
            }
            // One mark is written for each kind appended to the parameters, which keeps the two in
            // step: kinds 1 and 6 give "IN (?, ?)" with 1 and 6 after the first three values.
            sql += QStringLiteral(" AND SP.DocId IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else {
            sql += QStringLiteral(" AND SP.DocId = ?");
            params << docId;
            // A partyId below 1 means any party. Code 8 ignores the party, and code 13 compares
            // the id with SManId where the others use Act1Id.
            if (partyId >= 1 && code != 8) {
                sql +=
                    code == 13 ? QStringLiteral(" AND SP.SManId = ?") : QStringLiteral(" AND SP.Act1Id = ?");
                params << partyId;
            }
        }
        sql += order;

        db::Recordset rs = cn.query(sql, params);
        if (!rs.eof()) return Val(rs.value(0));

        // A sale rate not yet used this year is looked for in the year before.
        if (code == 12 && salesRateSwitch == 0 && !kindList && partyId < 1) {
            // The year to step back from is the global year start, whichever year `cn` belongs to.
            auto prev = QAUtil01::OpenLastYear(Globals::dtYearFrDt, newId, oldId, Globals::cnSysDb);
            if (prev) {
                // The earlier database is searched under an OldId of its own, taken from one of
                // its bills, because the current OldId belongs to this year's rows.
                const QVariant prevYear = prev->scalar(QStringLiteral("SELECT OldId FROM SP LIMIT 1"));
                QVariantList p = params;
                // Index 2 is the OldId in the order of the marks in `head`; moving a mark there
                // means changing this index too.
                p[2] = prevYear;
                db::Recordset r2 = prev->query(sql, p);
                // The search goes back one year and no further, so no row here ends in 0.
                const double v = r2.eof() ? 0 : Val(r2.value(0));
                prev->close();
                return v;
            }
        }
        return 0;
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(01/17) Getting product information "), e,
                        QStringLiteral("Informative message"), ui::mb::Information);
        return 0;
    }
}

// Mode 1 takes the latest bill, mode 2 the earliest, and mode 3 the lowest SPId on `date`, which
// the other modes ignore. No matching row and a failure both give 0.
double GetLastLineVal(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                      const QDate& date) {
    try {
        // Code 20 reads the order tables instead of the bills, so docId is compared with the kind
        // of an order here.
        if (mode == 1 && code == 20) {
            return firstNumber(
                cn,
                QStringLiteral(
                    "SELECT SPOrdDet.Rate FROM SPOrd, SPOrdDet WHERE SPOrd.SPOrdId = SPOrdDet.SPOrdId "
                    "AND SPOrd.NewId = ? AND SPOrdDet.PrdId = ? AND SPOrd.OldId = ? "
                    "AND SPOrd.DocId = ? ORDER BY SPOrd.DocDate DESC, SPOrd.SPOrdId DESC"),
                {newId, prdId, oldId, docId});
        }
        // Code 11 is open to modes 1 and 3 but not to mode 2, whose codes end at 10.
        const int maxCode = mode == 2 ? 10 : 11;
        const bool allowed = (mode == 1 && ((code >= 1 && code <= 11) || code == 18 || code == 19)) ||
                             ((mode == 2 || mode == 3) && code >= 1 && code <= maxCode);
        // This check has to come before lineColumn is used, since a code it does not list would
        // leave the SELECT without a column.
        if (!allowed) return 0;
        if (mode == 1 && docId == 99 && (code == 11 || code == 18)) {
            // Opening stock carries its own tax kind and rate.
            const QString col = code == 11 ? QStringLiteral("TaxType") : QStringLiteral("TaxRate");
            return firstNumber(
                cn,
                QStringLiteral("SELECT ") + col +
                    QStringLiteral(" FROM OpStk WHERE NewId = ? AND PrdId = ? AND OldId = ? AND DocId = ?"),
                {newId, prdId, oldId, docId});
        }
        QString sql =
            QStringLiteral("SELECT ") + lineColumn(code) +
            QStringLiteral(" FROM SP, SPDet WHERE SP.SPId = SPDet.SPId AND SP.NewId = ? AND SPDet.PrdId = ? "
                           "AND SP.OldId = ? AND SP.DocId = ?");
        QVariantList params{newId, prdId, oldId, docId};
        if (mode == 1) {
            sql += QStringLiteral(" ORDER BY SP.DocDate DESC, SP.SPId DESC");
        } else if (mode == 2) {
            sql += QStringLiteral(" ORDER BY SP.DocDate ASC, SP.SPId ASC");
        } else {
            // The first ten characters of the stored text are its date part, so a time stored
            // behind it does not prevent a match. This mark is the last in the statement, hence
            // the date is appended last.
            sql += QStringLiteral(" AND substr(SP.DocDate, 1, 10) = ? ORDER BY SP.SPId");
            params << date;
        }
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof()) return 0;
        // For this column just the first character counts: a text of "2A" gives 2, and "12" gives
        // 1.
        if (code == 11) return Val(rs.value(0).toString().left(1));
        return Val(rs.value(0));
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(Fun 01/18) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return 0;
    }
}

} // namespace LibFun01
