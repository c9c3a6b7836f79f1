/*
 * Turns document-kind and metal codes into text, and answers stock, bill-number and account
 * questions with SELECT statements. A stock figure starts from a scope and an id, which become a
 * list of product ids; one measure column is then summed over that list, in the opening table and
 * in the documents' lines. The next bill number takes two steps: the masters give the series in
 * force on the date, and the year file gives the highest number used in it. No database row is
 * changed here, and the one thing kept between calls is the code table built on first use.
 */
#include "docservices/FurModTemp.h"

#include "core/Globals.h"
#include "docservices/NumberList.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <QHash>

namespace FurModTemp {

// The table is written code by code for easy reading and turned round into a hash from kind to
// code on the first call; later calls just look up. Kind 209 gives "ISSUE", while 13 stands in no
// row and gives a null string.
QString GetERPDocType(int docId) {
    static const QHash<int, QString> codes = [] {
        struct Row {
            const char* code;
            std::initializer_list<int> kinds;
        };
        const Row rows[] = {
            {"PURC", {1, 6, 8, 86, 92, 107, 109, 111, 113, 115, 117, 119, 121, 123, 134, 143, 150, 151, 170}},
            {"SALE", {2,   5,   7,   87,  93,  104, 105, 106, 108, 110, 112, 114,
                      116, 118, 120, 122, 124, 135, 141, 146, 148, 165, 186, 228}},
            {"GRN", {3, 9, 78, 88, 94, 125, 126, 127, 132, 166, 167, 168, 169, 172, 177}},
            {"GDN",
             {4, 10, 79, 89, 95, 128, 129, 130, 131, 133, 149, 156, 157, 158, 159, 164, 171, 173, 178}},
            {"SLRT", {11, 80, 90, 96, 142}},
            {"PRRT", {12, 81, 91, 97}},
            {"RCPT", {15, 67}},
            {"PMNT", {16, 68}},
            {"EXST", {52, 83, 101, 103}},
            {"SHST", {53, 82, 100, 102}},
            {"CSDP", {62}},
            {"CSWT", {63}},
            {"JV", {64, 69, 138, 139}},
            {"DRNT", {65, 70}},
            {"CRNT", {66, 71}},
            {"GDM", {72, 73}},
            {"BILL", {75, 76}},
            {"QTN", {77}},
            {"OPST", {84, 85, 98, 99}},
            {"IPRD", {179, 181}},
            {"RPRD", {180, 182}},
            {"ISSUE", {209}},
        };
        QHash<int, QString> h;
        // insert() replaces an earlier entry, so a kind listed in two rows would silently take the
        // later row's code. Each kind stands in one row, and a new one has to keep to that.
        for (const Row& r : rows)
            for (int k : r.kinds)
                h.insert(k, QString::fromLatin1(r.code));
        return h;
    }();
    return codes.value(docId);
}

double StubZero5(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&) {
    return 0;
}

double StubZero7(const QVariant&, const QVariant&, const QVariant&, const QVariant&, const QVariant&,
                 const QVariant&, const QVariant&) {
    return 0;
}

double GetHundred(const QVariant&) {
    return 100;
}

// Codes start at 1 and the array at 0, so code 3 reads names[2], "22 Carat". The upper bound 14
// must grow together with the array; 0 and 15 fall through to "Not".
QString GetMetalName(int code) {
    static const char* const names[] = {"Pure Gold",    "23 Carat",   "22 Carat",    "18 Carat",
                                        "20 Carat",     "21 Carat",   "Biscuit",     "Rava",
                                        "Pure Silver",  "Sil Payal",  "Sil Payazab", "Sil Kolahpuri",
                                        "Sil Banglori", "Fancy Payal"};
    if (code >= 1 && code <= 14) return QString::fromLatin1(names[code - 1]);
    return QStringLiteral("Not");
}

} // namespace FurModTemp

// Weight-and-pieces stock, bill series and account balances. Tables:
//   Trn1 (Trn1Id, TrnCode, SttsId, DocNo, BillNoId, DocDate, DocAmt, ActDrId, ActCrId, NewId, OldId)
//   Trn1Det (Trn1Id, PrdId, ProdGWt, ProdNWt, ProdPcs)
//   Trn4 (PrdId, PrdGWt, PrdNWt, PrdPcs, SttsId, NewId)       opening weights
//   TblNo (BillNoId, TrnCode, StDate)                         bill series (masters)
//   ActOpBal, ActOBDet (ActId, NewId, OldId, SttsId, OpAmt)   opening amounts, debit positive
//   PrdCat (PrdCatId), PrdGrp (PrdGrpId) with PrdMst.PrdCatId / PrdMst.PrdGrpId

namespace FurModTemp {

namespace {

// Text in this form sorts in date order, which the substr(..., 1, 10) comparisons in the queries
// rely on. An invalid date gives empty text, which sorts before every real date, so a "<=" test
// against it matches no dated row.
QString day(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// " AND <col> IN (...)" for a status kind; nothing for "any".
QString statusCond(const QString& column, int statusKind, QVariantList& params) {
    // Text and values are added together, so the caller has to place the returned text where these
    // values fall in the order of params. Kind 4 brings two placeholders, for statuses 1 and 3; a
    // kind such as 0 brings neither text nor value.
    switch (statusKind) {
    case 1:
        params << QStringLiteral("1");
        return QStringLiteral(" AND trim(%1) = ?").arg(column);
    case 2:
        params << QStringLiteral("2");
        return QStringLiteral(" AND trim(%1) = ?").arg(column);
    case 3:
        params << QStringLiteral("3");
        return QStringLiteral(" AND trim(%1) = ?").arg(column);
    case 4:
        params << QStringLiteral("1") << QStringLiteral("3");
        return QStringLiteral(" AND trim(%1) IN (?, ?)").arg(column);
    default:
        return {};
    }
}

// The opening table and the movement table name the same measures differently, hence the flag. A
// column name can't be bound as a value and is spliced into the SQL, so nothing but these fixed
// names may leave here. An unknown measure gives empty text, on which opWt and movedWt return 0
// without a query.
QString measureColumn(int measure, bool opening) {
    switch (measure) {
    case 1:
        return opening ? QStringLiteral("PrdGWt") : QStringLiteral("ProdGWt");
    case 2:
        return opening ? QStringLiteral("PrdNWt") : QStringLiteral("ProdNWt");
    case 3:
        return opening ? QStringLiteral("PrdPcs") : QStringLiteral("ProdPcs");
    default:
        return {};
    }
}

// At least one id comes back, so inList writes an IN clause with a value in it. Text as
// GetPrdIdList builds it, with a comma after the last id too, is what this has to read.
QList<qint64> idList(const QString& text) {
    QList<qint64> ids = docservices::numberList(text);
    if (ids.isEmpty()) ids << 0; // an empty list stands for product 0
    return ids;
}

QString inList(const QList<qint64>& ids, QVariantList& params) {
    return QStringLiteral("(%1)").arg(docservices::bindNumbers(ids, params));
}

double opWt(const QList<qint64>& prds, db::Connection& cn, int statusKind, int measure, int newId) {
    const QString col = measureColumn(measure, true);
    if (col.isEmpty()) return 0;
    // Values go in as their placeholders stand in the statement: the product ids, NewId, then the
    // status. total() gives 0.0 where sum() would give null, so products without an opening row
    // count as nothing.
    QVariantList p;
    const QString in = inList(prds, p);
    p << newId;
    const QString st = statusCond(QStringLiteral("SttsId"), statusKind, p);
    return cn
        .scalar(
            QStringLiteral("SELECT total(%1) FROM Trn4 WHERE PrdId IN %2 AND NewId = ?%3").arg(col, in, st),
            p)
        .toDouble();
}

// Categories and groups are expanded from the masters at the time of the call, so past movement is
// counted under the category a product has now. A scope other than 1 or 2 takes the id as the
// product itself.
QList<qint64> productsOf(int scope, qint64 id, db::Connection& cnMasters) {
    if (scope == 1 || scope == 2) return idList(GetPrdIdList(scope, id, cnMasters));
    return {id};
}

// Sums one measure over the document lines whose header has one of the codes. Both ends of the
// period count: 1 April to 30 April includes both days. An invalid start leaves the period open at
// the beginning.
double movedWt(const QList<qint64>& prds, const QDate& from, const QDate& to, db::Connection& cnYear,
               int statusKind, int measure, int newId, const QList<int>& codes) {
    const QString col = measureColumn(measure, false);
    if (col.isEmpty()) return 0;
    // The statement and its values grow side by side from here on. Moving a piece of text without
    // its value would bind the values that follow to the wrong conditions.
    QVariantList p;
    QString sql =
        QStringLiteral(
            "SELECT total(d.%1) FROM Trn1 t JOIN Trn1Det d ON d.Trn1Id = t.Trn1Id WHERE d.PrdId IN %2 "
            "AND t.NewId = ?")
            .arg(col, inList(prds, p));
    p << newId;
    QStringList marks;
    for (int c : codes) {
        marks << QStringLiteral("?");
        p << c;
    }
    sql += QStringLiteral(" AND t.TrnCode IN (%1)").arg(marks.join(QStringLiteral(", ")));
    if (from.isValid()) {
        sql += QStringLiteral(" AND substr(t.DocDate, 1, 10) >= ?");
        p << day(from);
    }
    sql += QStringLiteral(" AND substr(t.DocDate, 1, 10) <= ?");
    p << day(to);
    sql += statusCond(QStringLiteral("t.SttsId"), statusKind, p);
    return cnYear.scalar(sql, p).toDouble();
}

// The transaction codes that add to stock, and below them those that take from it. The two lists
// share no code, so that GetStockWt does not count a movement on both sides; a code in neither,
// such as 15, leaves the stock as it is.
const QList<int> kInCodes{7, 8, 9, 10, 12, 14, 24, 25};
const QList<int> kOutCodes{1, 2, 3, 4, 5, 6, 11, 13};

void noSeriesMessage() {
    ui::MsgBox(ui::lines({QStringLiteral("From where to start bill number is not defined."),
                          QStringLiteral("Please define, from where bill number should start.")}),
               ui::mb::Information, QStringLiteral("Validation message"));
}

} // namespace

// Looks across every bill series of the code and status, whereas GetNextBillNo counts within a
// single series.
bool DocNoExists(int trnCode, const QString& sttsId, qint64 docNo, db::Connection& cn) {
    return cn.exists(
        QStringLiteral("SELECT DocNo FROM Trn1 WHERE TrnCode = ? AND trim(SttsId) = ? AND DocNo = ?"),
        {trnCode, sttsId.trimmed(), docNo});
}

QString GetPrdIdList(int scope, qint64 id, db::Connection& cn) {
    // The join means that an id without a row in PrdCat or PrdGrp gives an empty list, even while
    // products still carry it. Any other scope gives empty text without a query.
    QString sql;
    if (scope == 1)
        sql =
            QStringLiteral("SELECT PrdMst.PrdId FROM PrdMst JOIN PrdCat ON PrdMst.PrdCatId = PrdCat.PrdCatId "
                           "WHERE PrdCat.PrdCatId = ? ORDER BY PrdMst.PrdId");
    else if (scope == 2)
        sql =
            QStringLiteral("SELECT PrdMst.PrdId FROM PrdMst JOIN PrdGrp ON PrdMst.PrdGrpId = PrdGrp.PrdGrpId "
                           "WHERE PrdGrp.PrdGrpId = ? ORDER BY PrdMst.PrdId");
    else
        return {};
    QString out;
    db::Recordset rs = cn.query(sql, {id});
    for (; !rs.eof(); rs.next())
        out += QString::number(rs.value(0).toLongLong()) + QLatin1Char(',');
    return out;
}

// A series holds from its StDate until a later one begins. With series starting on 2023-04-01 and
// 2024-04-01, a bill of 2024-03-31 belongs to the first. When two start on the same day, the
// higher BillNoId wins.
qint64 GetBillNoId(db::Connection& cnMasters, int trnCode, const QDate& date) {
    const QVariant v =
        cnMasters.scalar(QStringLiteral("SELECT BillNoId FROM TblNo WHERE TrnCode = ? "
                                        "AND substr(StDate, 1, 10) <= ? "
                                        "ORDER BY substr(StDate, 1, 10) DESC, BillNoId DESC LIMIT 1"),
                         {trnCode, day(date)});
    // The user is told here, so GetNextBillNo just passes the 0 on and shows nothing more.
    if (v.isNull()) {
        noSeriesMessage();
        return 0;
    }
    return v.toLongLong();
}

qint64 GetBillNoId(int trnCode, const QVariant&, const QDate& date) {
    return GetBillNoId(Globals::cnMaster, trnCode, date);
}

// Numbers run separately for each transaction code, status and series: a highest number of 41
// gives 42, and a series not used yet gives 1. Asking reserves nothing, so the same number comes
// back until a document with it is stored.
qint64 GetNextBillNo(db::Connection& cnMasters, db::Connection& cnYear, int trnCode, const QString& sttsId,
                     const QDate& date) {
    const qint64 series = GetBillNoId(cnMasters, trnCode, date);
    if (!series) return 0;
    const QVariant max =
        cnYear.scalar(QStringLiteral("SELECT max(DocNo) FROM Trn1 WHERE TrnCode = ? AND trim(SttsId) = ? "
                                     "AND BillNoId = ?"),
                      {trnCode, sttsId.trimmed(), series});
    return max.isNull() ? 1 : db::readId(max, QStringLiteral("Trn1.DocNo")) + 1;
}

qint64 GetNextBillNo(int trnCode, const QString& sttsId, const QDate& date) {
    return GetNextBillNo(Globals::cnMaster, Globals::cnYear, trnCode, sttsId, date);
}

double GetOpWtPrd(qint64 prdId, db::Connection& cn, int statusKind, int measure, int newId) {
    return opWt({prdId}, cn, statusKind, measure, newId);
}

// Expects the products already listed as text, for example by GetPrdIdList, and not a category id.
// Empty text sums product 0.
double GetOpWtCat(const QString& prdList, db::Connection& cn, int statusKind, int measure, int newId) {
    return opWt(idList(prdList), cn, statusKind, measure, newId);
}

double GetOpWtGrp(const QString& prdList, db::Connection& cn, int statusKind, int measure, int newId) {
    return opWt(idList(prdList), cn, statusKind, measure, newId);
}

// Documents of the day itself are left out by the strict "<", so this is the balance the day opens
// with. An opening amount of 1000, debits of 300 and credits of 450 before the date give 850.
double GetActBalance(qint64 actId, const QDate& date, db::Connection& cn, int newId, int oldId,
                     const QString& sttsId) {
    // Both opening tables add to the opening amount.
    const QVariantList open{actId, newId, oldId, sttsId.trimmed()};
    double balance = 0;
    for (const char* table : {"ActOpBal", "ActOBDet"})
        balance += cn.scalar(QStringLiteral(
                                 "SELECT total(OpAmt) FROM %1 WHERE ActId = ? AND NewId = ? AND OldId = ? "
                                 "AND trim(SttsId) = ?")
                                 .arg(QLatin1String(table)),
                             open)
                       .toDouble();
    // %1 stays open so that one statement serves both sides: documents debiting the account add,
    // those crediting it subtract. A document naming the account on both sides cancels out.
    const QString moved =
        QStringLiteral("SELECT total(DocAmt) FROM Trn1 WHERE %1 = ? AND NewId = ? AND OldId = ? "
                       "AND trim(SttsId) = ? AND substr(DocDate, 1, 10) < ?");
    const QVariantList p{actId, newId, oldId, sttsId.trimmed(), day(date)};
    balance += cn.scalar(moved.arg(QStringLiteral("ActDrId")), p).toDouble();
    balance -= cn.scalar(moved.arg(QStringLiteral("ActCrId")), p).toDouble();
    return balance;
}

double GetInWtPeriod(int scope, qint64 id, const QDate& from, const QDate& to, db::Connection& cnMasters,
                     db::Connection& cnYear, int statusKind, int measure, int newId) {
    return movedWt(productsOf(scope, id, cnMasters), from, to, cnYear, statusKind, measure, newId, kInCodes);
}

double GetOutWtPeriod(int scope, qint64 id, const QDate& from, const QDate& to, db::Connection& cnMasters,
                      db::Connection& cnYear, int statusKind, int measure, int newId) {
    return movedWt(productsOf(scope, id, cnMasters), from, to, cnYear, statusKind, measure, newId, kOutCodes);
}

double GetStockWt(int scope, qint64 id, const QDate& date, db::Connection& cnMasters, db::Connection& cnYear,
                  int statusKind, int measure, int newId) {
    // The products are listed once and shared by the three sums, so all of them cover the same
    // set. The null start date takes in every movement up to the date: an opening of 100 with 40
    // in and 25 out gives 115.
    const QList<qint64> prds = productsOf(scope, id, cnMasters);
    const double opening = opWt(prds, cnYear, statusKind, measure, newId);
    return opening + movedWt(prds, QDate(), date, cnYear, statusKind, measure, newId, kInCodes) -
           movedWt(prds, QDate(), date, cnYear, statusKind, measure, newId, kOutCodes);
}

} // namespace FurModTemp
