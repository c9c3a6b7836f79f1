/*
 * Answers questions about links, bills and document kinds from the databases held in Globals or
 * passed in. GetLinkSrNo and GetLinkNewId hand a callback to walkSources, which moves back through
 * LnkTrn1 and LnkTrn2 one level at a time. GetBillNet and SumDocValue read a bill's voucher amount
 * through the same subquery and turn to GetDocValue when there is none. Amounts are added as
 * Currency and become double only on return.
 */
#include "docservices/mdlLinkQry.h"

#include "core/Currency.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/db/Values.h"

#include <QFileInfo>

#include <functional>
#include <optional>
#include <stdexcept>

namespace mdlLinkQry {

namespace {

// Gives a family code the form the link queries compare with, upper(trim(ifnull(DocType, ''))), so
// " sp " finds "SP". Both sides must be changed together or links are no longer found.
QString fam(const QString& docType) {
    return docType.trimmed().toUpper();
}

// A document a link use took from, with the step it was taken under.
struct Source {
    // Stays 0 for the document a walk starts from; the sources passed to `visit` carry the step
    // read from LnkTrn2.
    qint32 agQDefId = 0;
    qint32 trnId = 0;
    QString docType;
};

// The first link use of a document; its LnkTrn1Id or 0.
qint32 linkUseOf(db::Connection& cn, qint32 trnId, const QString& docType) {
    return cn
        .scalar(QStringLiteral(
                    "SELECT LnkTrn1Id FROM LnkTrn1 WHERE TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ? "
                    "ORDER BY LnkTrn1Id LIMIT 1"),
                {trnId, fam(docType)})
        .toInt();
}

// Walks from a document back along its chain, at most steps - 1 levels: at each
// level the document's first link use and the first source of that use (the
// first one holding `prdId`, when given) are followed, and `visit` is called with
// the source. Stops where a document has no use or the use no such source.
void walkSources(db::Connection& cn, int steps, qint32 trnId, const QString& docType,
                 std::optional<qint32> prdId, const std::function<void(const Source&)>& visit) {
    Source cur{0, trnId, docType};
    // Counting starts at 2 because the document passed in already stands for the first link. With
    // steps = 3 there are at most two visits, with 1 or less none. The bound also ends the walk
    // should links run in a circle.
    for (int level = 2; level <= steps; ++level) {
        const qint32 use = linkUseOf(cn, cur.trnId, cur.docType);
        if (!use) break;
        // When a use took from several documents, the join to LnkTrn3 leads to one that supplied
        // the product. The ORDER BY makes the choice repeatable when more than one did.
        db::Recordset src =
            prdId
                ? cn.query(QStringLiteral("SELECT t2.AgQDefId, t2.TrnId, t2.DocType FROM LnkTrn2 t2 "
                                          "JOIN LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id "
                                          "WHERE t2.LnkTrn1Id = ? AND t3.PrdId = ? "
                                          "ORDER BY t2.LnkTrn2Id, t3.LnkTrn3Id LIMIT 1"),
                           {use, *prdId})
                : cn.query(QStringLiteral("SELECT AgQDefId, TrnId, DocType FROM LnkTrn2 WHERE LnkTrn1Id = ? "
                                          "ORDER BY LnkTrn2Id LIMIT 1"),
                           {use});
        if (src.eof()) break;
        cur = {src.value(0).toInt(), src.value(1).toInt(), src.value(2).toString()};
        visit(cur);
    }
}

} // namespace

// Each visit that finds an offer line overwrites the result, so the one furthest back wins. If the
// first visit finds SrNo 4 and the second finds no line, the answer stays 4 and does not fall back
// to 0.
int GetLinkSrNo(db::Connection& cn, int steps, qint32 prdId, qint32 trnId, const QString& docType) {
    int result = 0;
    walkSources(cn, steps, trnId, docType, prdId, [&](const Source& src) {
        const QVariant srNo =
            cn.scalar(QStringLiteral("SELECT n2.SrNo FROM LnkNew1 n1 JOIN LnkNew2 n2 "
                                     "ON n2.LnkNew1Id = n1.LnkNew1Id WHERE n2.PrdId = ? "
                                     "AND n1.AgQDefId = ? AND upper(trim(ifnull(n1.DocType, ''))) = ? "
                                     "AND n1.TrnId = ? ORDER BY n1.LnkNew1Id, n2.SrNo, n2.LnkNew2Id "
                                     "LIMIT 1"),
                      {prdId, src.agQDefId, fam(src.docType), src.trnId});
        if (!srNo.isNull()) result = srNo.toInt();
    });
    return result;
}

int GetLinkSrNo(int steps, qint32 prdId, qint32 trnId, const QString& docType) {
    return GetLinkSrNo(Globals::cnYear, steps, prdId, trnId, docType);
}

// Walks without a product and so follows the first source of each use. Where a use took from
// several documents, this can be a different chain from the one GetLinkSrNo follows for a product.
// Here too a level without an offer leaves the earlier find in place.
qint32 GetLinkNewId(db::Connection& cn, int steps, qint32 trnId, const QString& docType) {
    qint32 result = 0;
    walkSources(cn, steps, trnId, docType, std::nullopt, [&](const Source& src) {
        const QVariant id = cn.scalar(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE AgQDefId = ? "
                                                     "AND upper(trim(ifnull(DocType, ''))) = ? AND TrnId = ? "
                                                     "ORDER BY LnkNew1Id LIMIT 1"),
                                      {src.agQDefId, fam(src.docType), src.trnId});
        if (!id.isNull()) result = id.toInt();
    });
    return result;
}

qint32 GetLinkNewId(int steps, qint32 trnId, const QString& docType) {
    return GetLinkNewId(Globals::cnYear, steps, trnId, docType);
}

double GetDocValue(db::Connection& cn, qint32 spId) {
    Currency total;
    db::Recordset lines =
        cn.query(QStringLiteral("SELECT Qty, Rate, Disc1Val, Disc2Val FROM SPDet WHERE SPId = ?"), {spId});
    // A line of 10 at 25 with discounts of 20 and 5 adds 225.
    for (; !lines.eof(); lines.next())
        total += db::readMoney(lines, 0) * db::readMoney(lines, 1) - db::readMoney(lines, 2) -
                 db::readMoney(lines, 3);
    db::Recordset h =
        cn.query(QStringLiteral("SELECT STaxVal, DiscVal, SurVal, TOTVal, PackChrgVal, ExcVal, ETVal, "
                                "AddOthVal, LessOthVal, RoundUp FROM SP WHERE SPId = ?"),
                 {spId});
    if (!h.eof()) {
        // LessOthVal is added, as the excise invoice adds it to its net amount.
        total += db::readMoney(h, 0) - db::readMoney(h, 1);
        // The indexes follow the SELECT list: 2 to 9 run from SurVal to RoundUp and are added,
        // while DiscVal at 1 was taken off above. A column put into the middle of the list would
        // shift them.
        for (int i = 2; i < 10; ++i)
            total += db::readMoney(h, i);
    }
    return total.toDouble();
}

namespace {

constexpr int kPurchaseModule = 19; // MdlsDefM.MdlId of the bills' postings
constexpr int kVoucherEngine = 1;

// The amount of a bill's voucher; Null when it has none.
const QString kPostedNet =
    QStringLiteral("(SELECT File1.DocAmt FROM MdlsDefM JOIN File1 ON File1.File1Id = MdlsDefM.EngnFrTrnId "
                   "WHERE MdlsDefM.MdlId = %1 AND MdlsDefM.EngnId = %2 AND MdlsDefM.MdlFrTrnId = SP.SPId "
                   "ORDER BY MdlsDefM.MdlDefMId LIMIT 1)");

// Fills in both numbers, so the text can be placed inside another query. It refers to SP.SPId of
// the outer row, so that query must read from SP under its own name, without an alias.
QString postedNet() {
    return kPostedNet.arg(kPurchaseModule).arg(kVoucherEngine);
}

} // namespace

double GetBillNet(db::Connection& cn, qint32 spId) {
    const QVariant net =
        cn.scalar(QStringLiteral("SELECT %1 FROM SP WHERE SP.SPId = ?").arg(postedNet()), {spId});
    // Null is tested, not zero: a voucher of amount 0 is a posted net and is returned as such.
    if (net.isNull()) return GetDocValue(cn, spId);
    return db::readMoney(net, QStringLiteral("bill")).toDouble();
}

double SumDocValue(db::Connection& cn, int newId, int oldId, int docId, int mode) {
    // Bills without a voucher are only noted while the recordset is being read, because
    // GetDocValue runs two queries of its own for each.
    QList<qint32> unposted;
    Currency sum;
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT SPId, TermsDelevary, %1 FROM SP WHERE NewId = ? AND OldId = ? "
                                "AND DocId = ? ORDER BY SPId")
                     .arg(postedNet()),
                 {newId, oldId, docId});
    for (; !rs.eof(); rs.next()) {
        // A Null TermsDelevary reads as empty text, so such a bill counts as not passed.
        const bool passed = rs.value(1).toString().startsWith(QLatin1Char('1'));
        if (passed != (mode == 1)) continue;
        if (rs.value(2).isNull())
            unposted.append(rs.value(0).toInt());
        else
            sum += db::readMoney(rs.value(2), QStringLiteral("bill"));
    }
    // Lets go of the finished recordset before GetDocValue queries the same connection.
    rs = db::Recordset();
    for (qint32 id : unposted)
        sum += Currency::fromDouble(GetDocValue(cn, id));
    return sum.toDouble();
}

// Only the argument is trimmed, so ERPDocType has to be stored without surrounding blanks to
// match.
QString GetDocName(int docId, const QString& docType) {
    return Globals::cnDatSet
        .scalar(QStringLiteral("SELECT DocName FROM DocIdDef WHERE DocId = ? AND ERPDocType = ?"),
                {docId, docType.trimmed()})
        .toString();
}

QString GetDocMdlName(int docId, const QString& docType) {
    return Globals::cnDatSet
        .scalar(QStringLiteral("SELECT ERPMdlName FROM DocIdDef WHERE DocId = ? AND ERPDocType = ?"),
                {docId, docType.trimmed()})
        .toString();
}

// Names are compared trimmed and folded on both sides, by fold() in the SQL and db::fold here; the
// two have to treat text alike.
int GetDocIdByName(const QString& docName, int mdlId) {
    return Globals::cnDatSet
        .scalar(QStringLiteral(
                    "SELECT DocId FROM DocIdDef WHERE MdlId = ? AND fold(trim(ifnull(DocName, ''))) = ?"),
                {mdlId, db::fold(docName.trimmed())})
        .toInt();
}

// Starts from the opening balance, takes off the credit paid on sales bills and adds the credit
// taken on purchase invoices. An opening 1000 with 300 paid and 450 taken gives 1150.
CenvatBal GetCenvatBals(const QDate& date) {
    db::Connection& cn = Globals::cnYear;
    CenvatBal bal;
    // The year's first day applies only when the company has no opening row; otherwise the row's
    // own OpDate is where counting begins.
    QDate from = Globals::dtYearFrDt;
    db::Recordset op =
        cn.query(QStringLiteral("SELECT ExAmt, ETAmt, OpDate FROM ExOpBal WHERE NewId = ? AND OldId = ?"),
                 {Globals::intNewId, Globals::intOldId});
    if (!op.eof()) {
        bal.ex = db::readMoney(op, 0);
        bal.et = db::readMoney(op, 1);
        from = db::readDate(op, 2);
    }
    op = db::Recordset();
    // Credit paid out on sales bills and taken on purchase invoices, in one read through the
    // day index of both kinds, added exactly (SQL's own sum adds the stored REALs as doubles).
    const QString exCol = QStringLiteral("EX1.ExAmt"), etCol = QStringLiteral("EX1.ETAmt");
    Currency paidEx, paidEt, takenEx, takenEt;
    // The upper bound is exclusive: for 5 April, entries up to 4 April count. Dates are compared
    // as ISO text cut to ten characters, so a time part has no effect. Sales rows (165) need IsPay
    // '1'; purchase rows (170) count whatever IsPay holds.
    for (db::Recordset rs = cn.query(
             QStringLiteral("SELECT ExDocId, ExAmt, ETAmt FROM EX1 WHERE ExDocId IN (165, 170) "
                            "AND (ExDocId = 170 OR IsPay = '1') "
                            "AND substr(ExDocDate, 1, 10) >= ? AND substr(ExDocDate, 1, 10) < ?"),
             {from.toString(QStringLiteral("yyyy-MM-dd")), date.toString(QStringLiteral("yyyy-MM-dd"))});
         !rs.eof(); rs.next()) {
        const bool sale = rs.value(0).toInt() == 165;
        const Currency ex = db::readMoney(rs.value(1), exCol), et = db::readMoney(rs.value(2), etCol);
        // An overflow while adding reaches the caller as a DbError whose text names the register,
        // not as a bare std::overflow_error.
        try {
            (sale ? paidEx : takenEx) += ex;
            (sale ? paidEt : takenEt) += et;
        } catch (const std::overflow_error&) {
            throw db::DbError(db::kOutOfRange,
                              QStringLiteral("The CENVAT credit in the excise register "
                                             "(EX1) adds up beyond the range of an amount."));
        }
    }
    bal.ex = bal.ex - paidEx + takenEx;
    bal.et = bal.et - paidEt + takenEt;
    return bal;
}

double GetCenvatBal(const QDate& date, const QString& kind) {
    const QString k = kind.trimmed().toUpper();
    // An unknown kind returns before the register is read. Case and surrounding blanks do not
    // matter, so " ex " is accepted.
    if (k != QLatin1String("EX") && k != QLatin1String("ET")) return 0;
    const CenvatBal bal = GetCenvatBals(date);
    return (k == QLatin1String("EX") ? bal.ex : bal.et).toDouble();
}

// Kept to the same result as the shorter overload: the balance comes from Globals::cnYear,
// whichever connection is passed.
double GetCenvatBal(db::Connection&, const QDate& date, const QString& kind) {
    return GetCenvatBal(date, kind);
}

// formatKind is bound to the OldId condition, so in this lookup that column tells formats apart
// and the current year plays no part.
QStringList GetPrnFrmtERP(int docId, int formatKind, int docType) {
    db::Recordset rs =
        Globals::cnFormDef.query(QStringLiteral("SELECT FrmtName, RptHdng FROM PrnFrmt WHERE NewId = ? "
                                                "AND OldId = ? AND DocId = ? AND trim(ERPDocType) = ?"),
                                 {Globals::intNewId, formatKind, docId, QString::number(docType)});
    // Both entries exist from the start, so a caller can read [0] and [1] even when no format is
    // defined.
    QStringList out{QString(), QString()};
    if (!rs.eof()) {
        out[0] = rs.value(0).toString();
        out[1] = rs.value(1).toString();
    }
    // Only format kind 2 is checked on disk, and the path must be a file, not a folder. The
    // heading is kept even when the name is cleared.
    if (formatKind == 2 && !out[0].isEmpty()) {
        const QString path = Paths::programFile(out[0]);
        if (path.isEmpty() || !QFileInfo(path).isFile()) out[0].clear();
    }
    return out;
}

QString GetOneText(const QVariant&, const QVariant&, const QVariant&) {
    return QStringLiteral("1");
}

bool IsDocValidStrict(int newId, const QString& docType, int docId) {
    const QVariant v =
        Globals::cnMaster.scalar(QStringLiteral("SELECT DocValid FROM DocValid WHERE NewId = ? "
                                                "AND trim(DocType) = ? AND DocId = ?"),
                                 {newId, docType.trimmed(), docId});
    // A kind without a row, or with a Null switch, reads as empty text and so counts as not valid.
    return v.toString().startsWith(QLatin1Char('1'));
}

} // namespace mdlLinkQry
