// Library routines kept for completeness: lookups of latest line values,
// text helpers and kind sets that no window uses today.

#include "core/LibFun01.h"

#include "core/Globals.h"
#include "core/QAUtil01.h"
#include "platform/db/Values.h"
#include "core/mdlDate.h"
#include "platform/ui/MsgBox.h"

#include <QSet>

#include <cmath>
#include <optional>

namespace LibFun01 {

int EmptyLibFn(const QVariant&) {
    return 0;
}

// A product without this row gives an empty text, the same as a null value. A failed read is shown
// by GetFieldVal and leaves here as db::ReadFailed.
QString GetPrdFldVal1(db::Connection& cnMaster, qint32 prdId) {
    return GetFieldVal(cnMaster,
                       QStringLiteral("SELECT PrdFldVal FROM PrdDetFld WHERE PrdId = ? AND PrdFldId = 1"),
                       {prdId})
        .toString();
}

QString GetPrdFldVal1(qint32 prdId) {
    return GetPrdFldVal1(Globals::cnMaster, prdId);
}

// Pads or cuts to exactly the given width. "abc" at width 5 gives "abc  " for L and "  abc" for R;
// at width 2 both give "ab", since cutting keeps the left part on either side. The side may be in
// lower case, any other side gives an empty text, and a negative width counts as 0.
QString FitText(const QString& text, int width, const QString& side) {
    const int w = qMax(0, width);
    const QString s = side.toUpper();
    if (s != QLatin1String("L") && s != QLatin1String("R")) return {};
    if (text.size() >= w) return text.left(w);
    const QString blanks(w - text.size(), QLatin1Char(' '));
    return s == QLatin1String("L") ? text + blanks : blanks + text;
}

int SplitNumParts(double number) {
    // The parts are formed and not used; kept so that callers compile alike.
    const QString all = decimal::shortest(number);
    const QString whole = all.section(QLatin1Char('.'), 0, 0);
    const QString fraction = all.section(QLatin1Char('.'), 1);
    Q_UNUSED(whole)
    Q_UNUSED(fraction)
    return 0;
}

bool InDocIdSet1(int docId) {
    static const QSet<int> kinds = {1,   3,   6,   8,   9,   11,  13,  52,  78,  80,  83,  86,  88,
                                    90,  92,  94,  96,  101, 103, 107, 109, 111, 113, 115, 117, 119,
                                    121, 123, 125, 126, 127, 132, 134, 150, 151, 153, 166, 167, 168,
                                    169, 170, 172, 177, 180, 197, 199, 200, 223, 225};
    return kinds.contains(docId);
}

// Not the complement of InDocIdSet1: 225 is in both sets and 14 is in neither, so each set has to
// be tested by itself.
bool InDocIdSet2(int docId) {
    static const QSet<int> kinds = {2,   4,   5,   7,   10,  12,  53,  72,  73,  79,  81,  82,  87,
                                    89,  91,  93,  95,  97,  100, 102, 104, 105, 106, 108, 110, 112,
                                    114, 116, 118, 120, 122, 124, 128, 130, 131, 133, 135, 141, 146,
                                    148, 149, 152, 156, 157, 158, 159, 161, 162, 163, 164, 165, 171,
                                    173, 178, 179, 181, 186, 196, 201, 209, 210, 224, 225, 228};
    return kinds.contains(docId);
}

// Returns one character of NewRes1, with positions counted from 1. "E" means the company has no
// row; an empty result means another position, a text too short to reach it, or a failed read that
// has been shown.
QString GetCompFlag(int newId, int position, db::Connection& cnSys) {
    try {
        db::Recordset rs = cnSys.query(QStringLiteral("SELECT NewRes1 FROM NewMst WHERE NewId = ?"), {newId});
        if (rs.eof()) {
            ui::MsgBox(
                QStringLiteral("The requested company information can not be retrieved. (LibFun01/20)"),
                ui::mb::Critical, QStringLiteral("Internal working error"));
            return QStringLiteral("E");
        }
        // Tested after the row, so a missing company gives its message and "E" whatever the
        // position is.
        if (position != 8 && position != 9) return {};
        // mid() counts from 0, hence the minus one: position 8 of "NNNNNNNYN" is mid(7, 1), which
        // is "Y".
        return rs.value(0).toString().mid(position - 1, 1);
    } catch (const std::exception& e) {
        ShowInfoError(20, e);
        return {};
    }
}

QDate FitDateInYear2(const QDate& first, const QDate& last, const QDate& date) {
    return FitDateInYear(first, last, date);
}

// Finds the product whose range holds the number, with field 6 as the lower limit and field 7 as
// the upper, both inclusive. With product 3 at 10 to 20 and product 5 at 15 to 30, 25 gives 5, and
// 18 gives the one whose lower limit comes first by rowid. 0 stands for no match and also for a
// failed read.
qint32 FindPrdByRange(double number, db::Connection& cnMaster) {
    try {
        // Val() of a stored text is read here, so a text such as "12 kg" counts as 12.
        QList<qint32> candidates;
        db::Recordset low = cnMaster.query(
            QStringLiteral("SELECT PrdId, PrdFldVal FROM PrdDetFld WHERE PrdFldId = 6 ORDER BY rowid"));
        // All lower limits are gathered before the upper ones are asked for, and their order
        // decides between overlapping ranges. A limit without a leading number counts as 0.
        for (; !low.eof(); low.next())
            if (Val(low.value(1)) <= number) candidates << qint32(Val(low.value(0)));
        for (qint32 prdId : candidates) {
            db::Recordset high = cnMaster.query(
                QStringLiteral(
                    "SELECT PrdFldVal FROM PrdDetFld WHERE PrdFldId = 7 AND PrdId = ? ORDER BY rowid"),
                {prdId});
            // Only the first upper limit of a product is looked at, and a product without one
            // cannot match.
            if (!high.eof() && Val(high.value(0)) >= number) return prdId;
        }
        return 0;
    } catch (const std::exception& e) {
        ShowInfoError(19, e);
        return 0;
    }
}

// Spells the number digit by digit: 12.5 becomes "** One Two Point Five **". Characters other than
// digits and the point, such as a minus sign, add nothing.
QString DigitsInWords(double number) {
    static const char* const names[] = {"Zero", "One", "Two",   "Three", "Four",
                                        "Five", "Six", "Seven", "Eight", "Nine"};
    QString out = QStringLiteral("**");
    for (QChar c : decimal::shortest(number)) {
        if (c >= u'0' && c <= u'9')
            out += QLatin1Char(' ') + QLatin1String(names[c.unicode() - '0']);
        else if (c == u'.')
            out += QStringLiteral(" Point");
    }
    return out + QStringLiteral(" **");
}

QDate GetDefDocDate() {
    const QDate first = Globals::dtYearFrDt, last = Globals::dtYearToDt;
    const QDate last0 = Globals::dtLastDocDate;
    // An unset last date fails isValid() and falls through to today.
    if (last0.isValid() && last0 >= first && last0 <= last) return last0;
    const QDate today = mdlDate::today();
    if (today < first) return first;
    if (today > last) return last;
    return today;
}

// Works out what one unit of a product cost on a bill, after line discounts and the bill's
// percentage rates. The bill must belong to the company and year held in Globals. When the product
// stands on several lines, the first by rowid is used; no line gives 0, as does a failed read.
double GetLineUnitCost(qint32 billId, qint32 prdId, db::Connection& cnYear) {
    try {
        db::Recordset rs = cnYear.query(
            QStringLiteral(
                "SELECT SPDet.Qty, SPDet.Rate, SPDet.Disc1Val, SPDet.Disc2Val, SP.DiscRate, SP.STaxRate, "
                "SP.AddOthRate, SP.LessOthRate FROM SP, SPDet WHERE SP.NewId = ? AND SP.OldId = ? "
                "AND SP.SPId = SPDet.SPId AND SP.SPId = ? AND SPDet.PrdId = ? ORDER BY SPDet.rowid"),
            {Globals::intNewId, Globals::intOldId, billId, prdId});
        if (rs.eof()) return 0;
        // The index follows the order of the SELECT list, so a change to that list has to be
        // carried into the formula below.
        const auto c = [&](int i) { return db::readMoney(rs, i); };
        const Currency qty = c(0);
        const Currency net = qty * c(1) - c(2) - c(3);
        const Currency hundred = 100;
        // Each rate is taken from the same net amount, not from the result of the one before.
        // Quantity 10 at 50 less discounts of 30 and 20 is net 450; rates of 10, 5, 2 and 0 give
        // 450 - 45 + 22.5 + 9 - 0 = 436.5, or 43.65 a unit.
        const Currency cost =
            net - net * c(4) / hundred + net * c(5) / hundred + net * c(6) / hundred - net * c(7) / hundred;
        // A quantity of zero or less is replaced by 1, which avoids a division by zero and returns
        // the cost of the whole line.
        return (cost / (qty > 0 ? qty : Currency(1))).toDouble();
    } catch (const std::exception& e) {
        ShowInfoError(16, e);
        return 0;
    }
}

namespace {

// The first value of a query read as a number; 0 for no row.
double firstNumber(db::Connection& cn, const QString& sql, const QVariantList& params) {
    // Errors are not caught here; GetLastLineVal, which calls this inside its try block, shows
    // them.
    db::Recordset rs = cn.query(sql, params);
    if (rs.eof()) return 0;
    return Val(rs.value(0));
}

// A column name cannot be bound as a query parameter, so it is pasted into the SQL and has to come
// from this fixed list. Another code gives an empty name and would break the statement; the
// allowed test in GetLastLineVal lets through only codes named here.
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

// Takes a value from the newest matching line in mode 1, or from the earliest in mode 2, which
// knows only code 8. The codes are not all numbered as in lineColumn: ExRate is 14 here and 18
// there. A result of 0 can mean an unsupported mode or code, no line, a stored zero or a failure
// already shown.
double GetLastRate(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                   qint32 partyId, const QList<int>& kinds, int salesRateSwitch) {
    try {
        const bool earliestMrp = mode == 2 && code == 8;
        if (mode != 1 && !earliestMrp) return 0;
        QString column;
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
        // SPId settles the order of documents with the same date, so the row chosen does not
        // depend on chance.
        const QString order = earliestMrp ? QStringLiteral(" ORDER BY SP.DocDate ASC, SP.SPId ASC")
                                          : QStringLiteral(" ORDER BY SP.DocDate DESC, SP.SPId DESC");
        QString sql = head;
        QVariantList params{newId, prdId, oldId};
        // Without a single document kind, code 12 searches all the listed kinds, and the party
        // filter is then left out.
        const bool kindList = code == 12 && docId < 1;
        if (kindList) {
            if (kinds.isEmpty()) return 0;
            QStringList marks;
            // Marks and values grow together: kinds 3 and 8 give "IN (?, ?)" with 3 and 8 added
            // after the first three parameters.
            for (int k : kinds) {
                marks << QStringLiteral("?");
                params << k;
            }
            sql += QStringLiteral(" AND SP.DocId IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else {
            sql += QStringLiteral(" AND SP.DocId = ?");
            params << docId;
            // Code 13 matches the party against SManId and the others against Act1Id. MRPRate is
            // looked up without regard to the party.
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
            auto prev = QAUtil01::OpenLastYear(Globals::dtYearFrDt, newId, oldId, Globals::cnSysDb);
            if (prev) {
                // The opened year is searched under the OldId found in its own SP rows, not under
                // the one passed in.
                const QVariant prevYear = prev->scalar(QStringLiteral("SELECT OldId FROM SP LIMIT 1"));
                QVariantList p = params;
                // Index 2 is the place of oldId in params; this must change along with the order
                // of the parameters above.
                p[2] = prevYear;
                db::Recordset r2 = prev->query(sql, p);
                // The value is copied out before the connection that the recordset reads from is
                // closed.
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

// Reads one line value from the newest document in mode 1, from the earliest in mode 2, and from
// the given date in mode 3, the only mode that uses date. 0 covers a refused mode or code, no row
// and a failure already shown.
double GetLastLineVal(db::Connection& cn, qint32 prdId, int docId, int newId, int oldId, int mode, int code,
                      const QDate& date) {
    try {
        // Code 20 reads the order tables and has to be handled before the allowed test, which
        // would refuse it.
        if (mode == 1 && code == 20) {
            return firstNumber(
                cn,
                QStringLiteral(
                    "SELECT SPOrdDet.Rate FROM SPOrd, SPOrdDet WHERE SPOrd.SPOrdId = SPOrdDet.SPOrdId "
                    "AND SPOrd.NewId = ? AND SPOrdDet.PrdId = ? AND SPOrd.OldId = ? "
                    "AND SPOrd.DocId = ? ORDER BY SPOrd.DocDate DESC, SPOrd.SPOrdId DESC"),
                {newId, prdId, oldId, docId});
        }
        // Mode 2 stops at code 10, so PrdExt5 can be asked for only in modes 1 and 3.
        const int maxCode = mode == 2 ? 10 : 11;
        const bool allowed = (mode == 1 && ((code >= 1 && code <= 11) || code == 18 || code == 19)) ||
                             ((mode == 2 || mode == 3) && code >= 1 && code <= maxCode);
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
            // Only the first ten characters of the stored date are compared, so a time after them
            // does not prevent a match. Among the documents of that day, the lowest SPId comes
            // first.
            sql += QStringLiteral(" AND substr(SP.DocDate, 1, 10) = ? ORDER BY SP.SPId");
            params << date;
        }
        db::Recordset rs = cn.query(sql, params);
        if (rs.eof()) return 0;
        // Only the first character of PrdExt5 is read as the number: "3A" gives 3, and a text
        // starting with a letter gives 0.
        if (code == 11) return Val(rs.value(0).toString().left(1));
        return Val(rs.value(0));
    } catch (const std::exception& e) {
        ShowTaggedError(QStringLiteral("(Fun 01/18) "), e, QStringLiteral("Information message"),
                        ui::mb::Information);
        return 0;
    }
}

} // namespace LibFun01
