/*
 * Works out costs, targets, party totals, register balances and invoice amounts from the bill and
 * order tables. Rows are added up here in Currency and not by the database, and a result becomes a
 * double at the very end. Columns read through field() may be missing from a table and then count
 * as 0. The public routines that query answer a failure with a box and 0 or an empty text, while
 * the excise and PLA balances catch it one level lower, separately for each half.
 */
#include "core/LibFun03.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace LibFun03 {

namespace {

// "<tag><number> <description>", title "Information Message".
void numberFirstBox(const QString& tag, const std::exception& e) {
    // A true result means the error has already been shown as a data error, so a second box must
    // not follow.
    if (LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Information Message"))) return;
    const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
    ui::MsgBox(tag + QString::number(i.number) + QLatin1Char(' ') + i.description, ui::mb::Information,
               QStringLiteral("Information Message"));
}

// "<tag><description> <number> <source>", title "Information message".
void balanceBox(const QString& tag, const std::exception& e) {
    LibFun01::ShowTaggedError(tag, e, QStringLiteral("Information message"), ui::mb::Information);
}

// A column of the current row, 0 when the table has no such column or it is Null.
Currency field(const db::Recordset& rs, const char* name) {
    // A missing column is no error, which lets one formula serve tables with differing columns. A
    // misspelt name therefore also counts as 0 without a message.
    const int i = rs.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? Currency() : db::readMoney(rs, i);
}

// Adds the first column of each row, 0 for no rows. Adding in Currency avoids the binary rounding
// a database sum over floating-point values can bring.
Currency sumOf(db::Connection& cn, const QString& sql, const QVariantList& params) {
    Currency total;
    for (db::Recordset rs = cn.query(sql, params); !rs.eof(); rs.next())
        total += db::readMoney(rs, 0);
    return total;
}

// Three gives "?, ?, ?". The number must equal that of the values appended to the parameters.
QString marks(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The classes overlap: kind 142 is in 1 and 3, and kind 5 in 1 and 5, so adding the totals of
// several classes can count a bill twice. An unknown class gives an empty list, which partyPrd
// answers with 0.
QList<int> kindsOfClass(int kindClass) {
    switch (kindClass) {
    case 1:
        return {2,   5,   7,   14,  87,  93,  108, 110, 112, 114, 116, 118, 120, 122,
                124, 135, 141, 142, 146, 148, 162, 163, 165, 186, 210, 224, 228};
    case 2:
        return {1, 6, 8, 13, 86, 92, 107, 109, 111, 113, 115, 117, 119, 121, 123, 134, 150, 151, 170, 225};
    case 3:
        return {11, 80, 90, 96, 142};
    case 4:
        return {12, 81, 91, 97};
    case 5:
        return {5};
    default:
        return {};
    }
}

// The expression names one column, which is summed, or two, which are multiplied row by row before
// summing: 2 at 50 and 3 at 40 give 100 + 120 = 220. It goes into the SQL as text, so it has to be
// a fixed string. Both dates are included, and exceptions are left to the callers, which have
// their own tags.
double partyPrd(const QString& expression, qint32 partyId, qint32 prdId, int newId, int oldId,
                const QDate& from, const QDate& to, db::Connection& cn, int kindClass) {
    const QList<int> kinds = kindsOfClass(kindClass);
    if (kinds.isEmpty()) return 0;
    // These six follow the order of the marks in the statement; the kinds come last because their
    // list ends it.
    QVariantList params{partyId, prdId, newId, oldId, from, to};
    for (int k : kinds)
        params << k;
    Currency total;
    for (db::Recordset rs = cn.query(
             QStringLiteral("SELECT ") + expression +
                 QStringLiteral(" FROM SP, SPDet WHERE SP.SPId = SPDet.SPId AND SP.Act1Id = ? "
                                "AND SPDet.PrdId = ? AND SP.NewId = ? AND SP.OldId = ? "
                                "AND substr(SP.DocDate, 1, 10) >= ? AND substr(SP.DocDate, 1, 10) <= ? "
                                "AND SP.DocId IN (") +
                 marks(kinds.size()) + QLatin1Char(')'),
             params);
         !rs.eof(); rs.next()) {
        Currency v = db::readMoney(rs, 0);
        if (rs.fieldCount() > 1) v *= db::readMoney(rs, 1);
        total += v;
    }
    return total.toDouble();
}

// One half of a balance: the sum of a column of the company and year's rows
// dated before the date; 0 (after the box) when it fails.
Currency balanceHalf(db::Connection& cn, int newId, int oldId, const QString& table, const QString& column,
                     const QString& dateColumn, const QString& extra, const QVariantList& extraParams,
                     const QDate& date, const QString& tag) {
    // Catching here means that a failure in one half leaves the other in the result.
    try {
        // The extra values go between the OldId and the date, since the extra condition stands
        // between them in the statement.
        QVariantList params{newId, oldId};
        params += extraParams;
        params << date;
        // The comparison is strictly less, so entries of the date itself are left out, as an
        // opening balance needs.
        return sumOf(
            cn,
            QStringLiteral("SELECT %1 FROM %2 WHERE NewId = ? AND OldId = ?%3 AND substr(%4, 1, 10) < ?")
                .arg(column, table, extra, dateColumn),
            params);
    } catch (const std::exception& e) {
        balanceBox(tag, e);
        return {};
    }
}

// Rows with ExDocId 225 add to the balance and those with 226 take from it: earlier sums of 500
// and 120 give 380.
double exciseBalance(db::Connection& cn, int newId, int oldId, const QString& column, const QDate& date,
                     const QString& tag) {
    const QString extra = QStringLiteral(" AND ExDocId = ?");
    const QString ex1 = QStringLiteral("Ex1"), day = QStringLiteral("ExDocDate");
    return (balanceHalf(cn, newId, oldId, ex1, column, day, extra, {225}, date, tag) -
            balanceHalf(cn, newId, oldId, ex1, column, day, extra, {226}, date, tag))
        .toDouble();
}

// The suffix completes both column names, so "EX" reads DrAmtEX and CrAmtEX. The balance is debit
// less credit, negative when the credits are larger.
double plaBalance(db::Connection& cn, int newId, int oldId, const QString& suffix, const QDate& date,
                  const QString& tag) {
    const QString pla = QStringLiteral("PLA"), day = QStringLiteral("PLADate");
    return (balanceHalf(cn, newId, oldId, pla, QStringLiteral("DrAmt") + suffix, day, {}, {}, date, tag) -
            balanceHalf(cn, newId, oldId, pla, QStringLiteral("CrAmt") + suffix, day, {}, {}, date, tag))
        .toDouble();
}

} // namespace

// The sign becomes the ending and is dropped from the figure: -5 is shown as 5.00 Cr. Zero counts
// as Dr.
QString DrCrText(double amount) {
    if (amount < 0) return LibFun01::FormatNum(-amount, 2) + QStringLiteral(" Cr");
    return LibFun01::FormatNum(amount, 2) + QStringLiteral(" Dr");
}

// Returns 2 for the first set, 1 for the second and 0 for a kind in neither. These are not the
// classes of kindsOfClass: kind 11 gives 2 here but is in class 3 there, and kind 186 gives 0
// although class 1 holds it.
int DocIdClass(int docId) {
    static const QSet<int> bills = {1,   6,   8,   11,  13,  15,  67,  80,  86,  90,
                                    92,  96,  107, 109, 111, 113, 115, 117, 119, 121,
                                    123, 134, 136, 142, 150, 151, 160, 170, 175, 225};
    static const QSet<int> orders = {2,   5,   7,   12,  14,  16,  68,  75,  76,  81,  87,  91,  93,
                                     97,  104, 105, 106, 108, 110, 112, 114, 116, 118, 120, 122, 124,
                                     135, 141, 146, 148, 161, 162, 163, 165, 210, 224, 228};
    if (bills.contains(docId)) return 2;
    if (orders.contains(docId)) return 1;
    return 0;
}

// Field 6 is the lower end and field 7 the upper, both included, as in LibFun01::FindPrdByRange.
// Candidates are tried by product id here and not by rowid, so with overlapping ranges the two
// routines can name different products.
qint32 PrdIdByFieldRange(db::Connection& cnMaster, qint32 n) {
    try {
        QList<qint32> candidates;
        for (db::Recordset rs = cnMaster.query(QStringLiteral(
                 "SELECT PrdId, PrdFldVal FROM PrdDetFld WHERE PrdFldId = 6 ORDER BY PrdId, PrdFldId"));
             !rs.eof(); rs.next())
            if (LibFun01::Val(rs.value(1)) <= n) candidates << qint32(LibFun01::Val(rs.value(0)));
        for (qint32 prdId : candidates) {
            // Each upper-end row of the product is tried, and one that reaches `n` is enough.
            for (db::Recordset rs = cnMaster.query(
                     QStringLiteral("SELECT PrdFldVal FROM PrdDetFld WHERE PrdFldId = 7 AND PrdId = ?"),
                     {prdId});
                 !rs.eof(); rs.next())
                if (LibFun01::Val(rs.value(0)) >= n) return prdId;
        }
        return 0;
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Product Range "), e);
        return 0;
    }
}

// Looks for the latest bill of kind 93 up to and including the date, with the party matched on
// CNTId. No sale gives a sentence saying so, whereas an empty text means the query failed and a
// box was shown.
QString LastSaleText(qint32 prdId, qint32 partyId, db::Connection& cnYear, int newId, int oldId,
                     const QDate& date, db::Connection& cnMaster) {
    try {
        db::Recordset rs = cnYear.query(
            QStringLiteral("SELECT SPDet.Qty, SPDet.Rate, SP.DocPref, SP.DocNo, SP.DocDate FROM SP, SPDet "
                           "WHERE SP.SPId = SPDet.SPId AND SP.CNTId = ? AND SPDet.PrdId = ? AND SP.DocId = ? "
                           "AND SP.NewId = ? AND SP.OldId = ? AND substr(SP.DocDate, 1, 10) <= ? "
                           "ORDER BY SP.DocDate DESC, SP.SPId DESC"),
            {partyId, prdId, 93, newId, oldId, date});
        if (rs.eof()) return QStringLiteral("Not found last sales of this product to this party.");
        const QString name =
            LibFun01::GetFieldVal(cnMaster, QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"),
                                  {prdId})
                .toString();
        // Quantity, rate and number are written in their shortest form, without a fixed count of
        // decimals.
        const auto number = [](const QVariant& v) { return decimal::shortest(LibFun01::Val(v)); };
        const QDate docDate = db::readDate(rs, 4);
        return QStringLiteral("Last sales of ") + name + QStringLiteral(" Qty: ") + number(rs.value(0)) +
               QStringLiteral(", Rate: ") + number(rs.value(1)) + QStringLiteral(", Doc.No.") +
               rs.value(2).toString().trimmed() + number(rs.value(3)) + QStringLiteral(", Date: ") +
               docDate.toString(QStringLiteral("dd-MMM-yyyy"));
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Last Sale "), e);
        return {};
    }
}

// The unit cost is the line's own value per unit plus an even share of the document's charges.
// Example: a line worth 480 for 10 units gives 48; charges of 60 over 30 units in the whole
// document add 2, so the result is 50. Family 1 reads a bill and family 2 an order.
double LandedUnitCost(qint32 docRowId, qint32 prdId, db::Connection& cn, int family) {
    if (family != 1 && family != 2) return 0;
    try {
        const bool bill = family == 1;
        db::Recordset head = cn.query(bill ? QStringLiteral("SELECT * FROM SP WHERE SPId = ?")
                                           : QStringLiteral("SELECT * FROM SPOrd WHERE SPOrdId = ?"),
                                      {docRowId});
        if (head.eof()) return 0;
        const auto h = [&](const char* n) { return field(head, n); };
        // The charges are header amounts, not rates, and can be negative when the discounts exceed
        // the additions, which then lowers the cost.
        const Currency charges =
            bill ? h("STaxVal") + h("SurVal") + h("TOTVal") + h("AddOthVal") - h("DiscVal") - h("LessOthVal")
                 : h("STaxVal") + h("AddOthVal") + h("PackChrgVal") + h("ExcVal") + h("ETVal") +
                       h("OctrVal") + h("AOVal2") - h("DiscVal") - h("LessOthVal") - h("LOVal2");

        Currency totalQty;
        Currency lineValue, lineQty;
        bool found = false;
        db::Recordset lines =
            cn.query(bill ? QStringLiteral("SELECT * FROM SPDet WHERE SPId = ? ORDER BY rowid")
                          : QStringLiteral("SELECT * FROM SPOrdDet WHERE SPOrdId = ? ORDER BY rowid"),
                     {docRowId});
        for (; !lines.eof(); lines.next()) {
            const auto l = [&](const char* n) { return field(lines, n); };
            // Every line counts towards the quantity the charges are spread over, so the loop must
            // run to the end even after the product is found.
            totalQty += bill ? l("Qty") + l("Qty3") : l("Qty");
            // The first line of the product by rowid sets the line value; later lines of the same
            // product add just to the total quantity.
            if (!found && qint32(LibFun01::Val(lines.value(QStringLiteral("PrdId")))) == prdId) {
                found = true;
                // Qty alone is multiplied by the rate, but Qty3 joins the divisor below, so it
                // lowers the unit cost: 10 at 50 with a Qty3 of 2 gives 500 / 12, about 41.67.
                lineValue = l("Qty") * l("Rate") - l("Disc1Val") - l("Disc2Val") - l("LessVal1") +
                            l("STVal") + l("AddVal1");
                lineQty = l("Qty") + l("Qty3");
            }
        }
        // A document without the product gives 0, even when it has charges to spread.
        if (!found) return 0;
        // A document or line without quantity spreads nothing.
        Currency cost;
        if (!lineQty.isZero()) cost += lineValue / lineQty;
        if (!totalQty.isZero()) cost += charges / totalQty;
        return cost.toDouble();
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Landed Cost "), e);
        return 0;
    }
}

// A target counts when its whole period lies within the two dates, ends included. For April to
// June, a target for April and May is added, while one for June and July is left out entirely and
// not shared out. A partyOrGroup of 1 matches the account, any other value the account group.
double GetTargetVal(const QDate& from, const QDate& to, qint32 id, int partyOrGroup, db::Connection& cn,
                    int selector, qint32 productSideId) {
    try {
        QString sql = QStringLiteral(
            "SELECT TrgtVal FROM Target WHERE substr(FrDt, 1, 10) >= ? AND substr(ToDt, 1, 10) <= ?");
        QVariantList params{from, to};
        switch (selector) {
        case 1:
            sql += QStringLiteral(" AND PrdId = ?");
            params << productSideId;
            break;
        case 2:
            sql += QStringLiteral(" AND PrdGrpId = ?");
            params << productSideId;
            break;
        case 3:
            sql += QStringLiteral(" AND PrdGrpMnId = ?");
            params << productSideId;
            break;
        // Any other selector adds no product condition and ignores productSideId, so the targets
        // of all products are summed.
        default:
            break;
        }
        sql += partyOrGroup == 1 ? QStringLiteral(" AND ActId = ?") : QStringLiteral(" AND ActGrpId = ?");
        // The id is appended last because its condition is added after the optional product one.
        params << id;
        return sumOf(cn, sql, params).toDouble();
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Get Target "), e);
        return 0;
    }
}

double PartyPrdQty(qint32 partyId, qint32 prdId, int newId, int oldId, const QDate& from, const QDate& to,
                   db::Connection& cn, int kindClass) {
    try {
        return partyPrd(QStringLiteral("SPDet.Qty"), partyId, prdId, newId, oldId, from, to, cn, kindClass);
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Get Qty "), e);
        return 0;
    }
}

// Naming two columns makes partyPrd multiply them, so this is quantity times rate before discounts
// and taxes.
double PartyPrdValue(qint32 partyId, qint32 prdId, int newId, int oldId, const QDate& from, const QDate& to,
                     db::Connection& cn, int kindClass) {
    try {
        return partyPrd(QStringLiteral("SPDet.Qty, SPDet.Rate"), partyId, prdId, newId, oldId, from, to, cn,
                        kindClass);
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Get Product Value "), e);
        return 0;
    }
}

// Errors in reading a half are already shown and counted as 0 in balanceHalf, so the box here
// serves what goes wrong outside it. An unknown kind gives 0.
double ExciseOpBal(db::Connection& cnYear, int newId, int oldId, int kind, const QDate& date) {
    try {
        switch (kind) {
        case 1:
            return ExciseOpBalDuty(cnYear, newId, oldId, date);
        case 2:
            return ExciseOpBalCess(cnYear, newId, oldId, date);
        case 3:
            return ExciseOpBalHECess(cnYear, newId, oldId, date);
        default:
            return 0;
        }
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("(Get Opening Bal) "), e);
        return 0;
    }
}

// This and the next two routines sum the same Ex1 rows and differ in the amount column and the box
// tag, which tells the user which balance failed.
double ExciseOpBalDuty(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return exciseBalance(cnYear, newId, oldId, QStringLiteral("ExAmt"), date,
                         QStringLiteral("(Op Bal Excise) "));
}

double ExciseOpBalCess(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return exciseBalance(cnYear, newId, oldId, QStringLiteral("ETAmt"), date,
                         QStringLiteral("(Op Bal ECess) "));
}

double ExciseOpBalHECess(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return exciseBalance(cnYear, newId, oldId, QStringLiteral("HEAmt"), date,
                         QStringLiteral("(Op Bal HECess) "));
}

// The kinds run as in ExciseOpBal, 1 to 3, but the balances come from the PLA table.
double PlaOpBal(db::Connection& cnYear, int newId, int oldId, int kind, const QDate& date) {
    try {
        switch (kind) {
        case 1:
            return PlaOpBalDuty(cnYear, newId, oldId, date);
        case 2:
            return PlaOpBalCess(cnYear, newId, oldId, date);
        case 3:
            return PlaOpBalHECess(cnYear, newId, oldId, date);
        default:
            return 0;
        }
    } catch (const std::exception& e) {
        balanceBox(QStringLiteral("(Op Bal HECess) "), e);
        return 0;
    }
}

// The suffix has to match the ending of the debit and credit columns, since plaBalance builds both
// names from it.
double PlaOpBalDuty(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return plaBalance(cnYear, newId, oldId, QStringLiteral("EX"), date, QStringLiteral("(Op Bal PLA Ex) "));
}

double PlaOpBalCess(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return plaBalance(cnYear, newId, oldId, QStringLiteral("ET"), date,
                      QStringLiteral("(Op Bal PLA ECess) "));
}

double PlaOpBalHECess(db::Connection& cnYear, int newId, int oldId, const QDate& date) {
    return plaBalance(cnYear, newId, oldId, QStringLiteral("HE"), date,
                      QStringLiteral("(Op Bal PLA HECess) "));
}

// Adds the value of each line, then the header's additions less its deductions. Lines of 1000 with
// a header DiscVal of 50 and an STaxVal of 95 give 1045. An id without rows gives 0.
double InvoiceAmount(db::Connection& cnYear, qint32 spId) {
    try {
        Currency total;
        for (db::Recordset rs = cnYear.query(QStringLiteral("SELECT * FROM SPDet WHERE SPId = ?"), {spId});
             !rs.eof(); rs.next()) {
            const auto l = [&](const char* n) { return field(rs, n); };
            // The line discount and additions are amounts for the whole line, so they are applied
            // once and not per unit.
            total += l("Qty") * l("Rate") - l("Disc1Val") + l("Add1Val") + l("EDVal") + l("EcessVal") +
                     l("HECessVal") + l("STax1Val") + l("PackChrgVal");
        }
        db::Recordset head = cnYear.query(QStringLiteral("SELECT * FROM SP WHERE SPId = ?"), {spId});
        // Without a header row the total of the lines stands as it is.
        if (!head.eof()) {
            const auto h = [&](const char* n) { return field(head, n); };
            // RoundUp is added with its own sign, so a negative one lowers the total. PackChrgVal
            // is read from the header as well as from the lines, as two separate amounts.
            total += -h("DiscVal") + h("STaxVal") + h("AddOthVal") - h("LessOthVal") + h("SurVal") +
                     h("TOTVal") + h("PackChrgVal") + h("TransIns") + h("RoundUp");
        }
        return total.toDouble();
    } catch (const std::exception& e) {
        numberFirstBox(QStringLiteral("Invoice Amount "), e);
        return 0;
    }
}

// Uses the global connection of the current year, so a bill of another year needs the overload
// that takes a connection.
double InvoiceAmount(qint32 spId) {
    return InvoiceAmount(Globals::cnYear, spId);
}

} // namespace LibFun03
