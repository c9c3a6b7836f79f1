/*
 * Turns the movement lines of one product into whole-number register figures. The kind text picks
 * a date condition and a list of document kinds, from which a parameterised query is built and its
 * quantities added up as Currency. A period figure needs one such sum, while a stock figure
 * combines four: opening stock, kind 147, receipts and issues. Fractions are kept until the last
 * step, where the result is rounded once. Nothing is held between calls, and rows are always
 * limited to the given newId and oldId.
 */
#include "core/LibRG.h"

#include "core/Currency.h"
#include "platform/db/Values.h"

#include <QList>
#include <QStringList>

namespace LibRG {

namespace {

const QList<int> kMoveReceipts = {1,   3,   6,   8,   9,   11,  13,  52,  78,  80,  83,  86,  88,  90,
                                  92,  94,  96,  101, 103, 107, 109, 111, 113, 115, 117, 119, 121, 123,
                                  125, 126, 127, 132, 134, 142, 150, 151, 153, 166, 167, 168, 169, 170};
const QList<int> kMoveIssues = {2,   4,   5,   7,   10,  12,  14,  53,  72,  73,  79,  81,  82,  87,
                                89,  91,  93,  95,  97,  100, 102, 104, 105, 106, 108, 110, 112, 114,
                                116, 118, 120, 122, 124, 128, 129, 130, 131, 133, 135, 141, 146, 147,
                                148, 149, 152, 156, 157, 158, 159, 161, 162, 163, 164, 165};
// The stock lists leave out 147, which counts separately for the whole year.
const QList<int> kStockReceipts = {1,   3,   6,   8,   9,   11,  13,  52,  78,  80,  83,  86,
                                   88,  90,  92,  94,  96,  101, 103, 107, 109, 111, 113, 115,
                                   117, 119, 121, 123, 125, 126, 127, 132, 134, 142, 150, 151,
                                   153, 166, 167, 168, 169, 170, 172, 177, 180, 182, 197};
// Besides lacking 147, this list has 171, 173, 178, 179, 181, 186 and 196, which kMoveIssues does
// not. The difference between two stock figures can therefore differ from the period's receipts
// less issues.
const QList<int> kStockIssues = {2,   4,   5,   7,   10,  12,  14,  53,  72,  73,  79,  81,  82,  87,  89,
                                 91,  93,  95,  97,  100, 102, 104, 105, 106, 108, 110, 112, 114, 116, 118,
                                 120, 122, 124, 128, 129, 130, 131, 133, 135, 141, 146, 148, 149, 152, 156,
                                 157, 158, 159, 161, 162, 163, 164, 165, 171, 173, 178, 179, 181, 186, 196};

// Builds the placeholders of an IN list, so 3 gives "?, ?, ?". Zero would give an empty list, so
// callers pass at least one kind.
QString marks(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// Sum of the first column over every row, exactly.
Currency sumOf(db::Connection& cn, const QString& sql, const QVariantList& params) {
    Currency total;
    for (db::Recordset rs = cn.query(sql, params); !rs.eof(); rs.next())
        total += db::readMoney(rs, 0);
    return total;
}

// The date condition is pasted into the SQL text, so it must be fixed text with one placeholder
// for each entry of dateParams. Values bind by position: product, dates, newId, oldId, then kinds,
// in step with the statement below.
Currency movements(db::Connection& cn, qint32 prdId, const QString& dateCondition,
                   const QVariantList& dateParams, const QList<int>& kinds, int newId, int oldId) {
    QVariantList params{prdId};
    params += dateParams;
    params << newId << oldId;
    for (int k : kinds)
        params << k;
    return sumOf(
        cn,
        QStringLiteral("SELECT SF2.Qty FROM SF1, SF2 WHERE SF2.PrdId = ? AND SF1.SF1ID = SF2.SF1ID AND ") +
            dateCondition + QStringLiteral(" AND SF1.NewId = ? AND SF1.OldId = ? AND SF1.DocId IN (") +
            marks(kinds.size()) + QLatin1Char(')'),
        params);
}

qint32 whole(const Currency& c) {
    // Rounding leaves raw() an exact multiple of Scale, so the division drops nothing: 2.5 becomes
    // 2 and 3.5 becomes 4. The result has to fit 32 bits.
    return qint32(c.roundHalfEven(0).raw() / Currency::Scale);
}

// The program's own error, numbered as its own: 5 would be a busy file.
[[noreturn]] void badKind(const char* routine) {
    throw db::DbError(-1, QStringLiteral("Invalid procedure call or argument"), QString::fromLatin1(routine));
}

} // namespace

qint32 GetRGMoveQty(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn, const QString& kind,
                    int newId, int oldId) {
    const QString k = kind.trimmed().toUpper();
    // Checked before any query runs, so the choice of list below can take whatever is not REC as
    // ISS.
    if (k != QLatin1String("REC") && k != QLatin1String("ISS")) badKind("LibRG.GetRGMoveQty");
    // Only the first ten characters of DocDate are compared, so a time after the date cannot push
    // a document of the last day out of the range.
    return whole(movements(
        cn, prdId, QStringLiteral("substr(SF1.DocDate, 1, 10) >= ? AND substr(SF1.DocDate, 1, 10) <= ?"),
        {from, to}, k == QLatin1String("REC") ? kMoveReceipts : kMoveIssues, newId, oldId));
}

qint32 GetRGStock(const QDate& from, const QDate& to, qint32 prdId, db::Connection& cn, const QString& kind,
                  int newId, int oldId) {
    const QString k = kind.trimmed().toUpper();
    QString dateCondition;
    QVariantList dateParams;
    // OP uses only `from` and CL only `to`; the other date has no effect on the result.
    if (k == QLatin1String("OP")) {
        dateCondition = QStringLiteral("substr(SF1.DocDate, 1, 10) < ?");
        dateParams << from;
    } else if (k == QLatin1String("CL")) {
        dateCondition = QStringLiteral("substr(SF1.DocDate, 1, 10) <= ?");
        dateParams << to;
    } else {
        badKind("LibRG.GetRGStock");
    }
    const Currency opening =
        sumOf(cn, QStringLiteral("SELECT Qty FROM OpStk WHERE PrdId = ? AND NewId = ? AND OldId = ?"),
              {prdId, newId, oldId});
    // The always-true condition fills the date slot of the statement and needs no parameter.
    const Currency yearly = movements(cn, prdId, QStringLiteral("1 = 1"), {}, {147}, newId, oldId);
    const Currency in = movements(cn, prdId, dateCondition, dateParams, kStockReceipts, newId, oldId);
    const Currency out = movements(cn, prdId, dateCondition, dateParams, kStockIssues, newId, oldId);
    // Rounded once, on the combined figure: 10.4 + 0 + 0.4 - 0.2 = 10.6 gives 11, where rounding
    // each part first would give 10.
    return whole(opening + yearly + in - out);
}

} // namespace LibRG
