/*
 * Records which documents offer quantities and which took them, and works out what is still
 * pending. SaveLinks writes a document's offers to LnkNew1 and LnkNew2 and, on its first save, its
 * takes to LnkTrn1, LnkTrn2 and LnkTrn3, once CheckTakes has held the lines against the totals
 * runPending adds up over the year files. For an edited source, RefuseCutTakes has to run before
 * SaveLinks, since it compares the edit with the lines still stored. The steps in AgQDef decide
 * which kinds are linked and whether a document that was taken from can still be edited or
 * deleted.
 */
#include "docservices/LnkMdl.h"

#include "core/Globals.h"
#include "core/mdlDate.h"
#include "docservices/DocEntry.h"
#include "docservices/StoreChecks.h"
#include "docservices/YearFiles.h"
#include "docservices/mdlLinkQry.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"

#include <QSet>

#include <algorithm>

namespace LnkMdl {

using docservices::YearFiles;

namespace {

// Families are compared trimmed and in capitals. The queries do the same to the column with
// upper(trim(ifnull(...))), so a value bound against that expression has to come through here
// first.
QString fam(const QString& docType) {
    return docType.trimmed().toUpper();
}

// Reads by name and so expects a query that lists kStepColumns. BaseEdit is trimmed because
// stepsHaveRule compares it exactly with one-character codes.
LinkStep stepFrom(const db::Recordset& rs) {
    LinkStep s;
    s.agQDefId = rs.value(QStringLiteral("AgQDefId")).toInt();
    s.newId = rs.value(QStringLiteral("NewId")).toInt();
    s.docType1 = rs.value(QStringLiteral("DocType1")).toString().trimmed();
    s.docId1 = rs.value(QStringLiteral("DocId1")).toInt();
    s.docType2 = rs.value(QStringLiteral("DocType2")).toString().trimmed();
    s.docId2 = rs.value(QStringLiteral("DocId2")).toInt();
    s.linkName = rs.value(QStringLiteral("LinkName")).toString();
    s.baseEdit = rs.value(QStringLiteral("BaseEdit")).toString().trimmed();
    s.ext1 = rs.value(QStringLiteral("AgQDefExt1")).toString();
    return s;
}

const QString kStepColumns =
    QStringLiteral("AgQDefId, NewId, DocType1, DocId1, DocType2, DocId2, LinkName, BaseEdit, AgQDefExt1");

// A LnkNew1 row with the fields a link use copies from it.
struct OfferRow {
    qint32 id = 0;
    // What the pending query matches an offer by. The fields below are copied into LnkTrn2 when a
    // document takes from the offer; trnId also leads from a schedule to its order.
    OfferKey key;
    qint32 trnId = 0;
    int locId = 0;
    qint32 sf1Id = 0;
    qint32 grpId = 0;
    double docAmt = 0;
    int userId = 0;
};

// Empty when the row was deleted after it was picked; CheckTakes and SaveLinks turn that into a
// refusal.
std::optional<OfferRow> readOffer(db::Connection& cn, qint32 lnkNew1Id) {
    db::Recordset rs =
        cn.query(QStringLiteral("SELECT LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, SF1Id, "
                                "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, UserId "
                                "FROM LnkNew1 WHERE LnkNew1Id = ?"),
                 {lnkNew1Id});
    if (rs.eof()) return std::nullopt;
    OfferRow o;
    o.id = rs.value(QStringLiteral("LnkNew1Id")).toInt();
    o.key.agQDefId = rs.value(QStringLiteral("AgQDefId")).toInt();
    o.key.newId = rs.value(QStringLiteral("NewId")).toInt();
    o.key.oldId = rs.value(QStringLiteral("OldId")).toInt();
    o.key.docType = rs.value(QStringLiteral("DocType")).toString();
    o.key.docId = rs.value(QStringLiteral("DocId")).toInt();
    o.key.docPref = rs.value(QStringLiteral("DocPref")).toString();
    o.key.docNo = rs.value(QStringLiteral("DocNo")).toLongLong();
    o.key.docDate = db::readDate(rs, QStringLiteral("DocDate"));
    o.key.actId = rs.value(QStringLiteral("ActId")).toInt();
    o.trnId = rs.value(QStringLiteral("TrnId")).toInt();
    o.locId = rs.value(QStringLiteral("LocId")).toInt();
    o.sf1Id = rs.value(QStringLiteral("SF1Id")).toInt();
    o.grpId = rs.value(QStringLiteral("GrpId")).toInt();
    o.docAmt = rs.value(QStringLiteral("DocAmt")).toDouble();
    o.userId = rs.value(QStringLiteral("UserId")).toInt();
    return o;
}

// A document as a refusal names it: its kind and number ("Purchase Order
// PO/12"); the number alone when the kind's name cannot be read. A family
// left empty is looked for in each.
QString docText(int docId, const QString& family, const QString& prefix, qint64 no) {
    QString kind;
    // The name just makes the refusal clearer. A database error while looking for it is dropped,
    // because the refusal itself still has to reach the user.
    try {
        if (Globals::cnDatSet.isOpen()) {
            const QStringList families =
                family.trimmed().isEmpty()
                    ? QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
                    : QStringList{family.trimmed()};
            // The first family that knows the number names the document, so a number used in two
            // families reads as the one tried earlier.
            for (const QString& f : families)
                if (kind = mdlLinkQry::GetDocName(docId, f).trimmed(); !kind.isEmpty()) break;
        }
    } catch (const db::DbError&) {
    }
    const QString number = docservices::DocNumberText(prefix, no);
    return kind.isEmpty() ? QStringLiteral("Document %1").arg(number) : kind + QLatin1Char(' ') + number;
}

QString docText(const OfferKey& k) {
    return docText(k.docId, k.docType, k.docPref, k.docNo);
}

// The document an offer picked for a save stands for: as the picker listed
// it, else as the offer row names it now; empty when neither is known.
QString pickedText(const std::optional<OfferKey>& now, const docservices::DocNumber* listed) {
    // The listing is preferred because the row may belong to another document by now. The family
    // alone comes from the row; when the row is gone it is empty, which makes docText try each
    // family.
    if (listed && listed->no > 0)
        return docText(listed->kind, now ? now->docType : QString(), listed->prefix, listed->no);
    return now ? docText(*now) : QString();
}

// A schedule offered under a cancelled order, or a cancelled order itself.
bool offerOfCancelledOrder(db::Connection& cn, const OfferRow& o) {
    // Cancellation is read from DocId. An order's offer carries kCancelledOrder itself, whereas a
    // schedule keeps its own kind, so its TrnId is followed through SPOrdSch to the order it
    // belongs to.
    const QString f = fam(o.key.docType);
    if (f == kOrder) return o.key.docId == kCancelledOrder;
    if (f == kSchedule)
        return cn.exists(QStringLiteral("SELECT 1 FROM SPOrdSch s JOIN SPOrd o ON o.SPOrdId = s.SPOrdId "
                                        "WHERE s.SPOrdSchId = ? AND o.DocId = ?"),
                         {o.trnId, kCancelledOrder});
    return false;
}

// ---- pending-quantity query over the year files

// Columns of a key source: kId, NewId, OldId, AgQDefId, ActId, DocId, DT, DP, DocNo, DD.
struct KeySource {
    // The text becomes the K table at the head of runPending's statement, so its params have to
    // come before all other values.
    QString sql;
    QVariantList params;
};

// Ties an offer row m to a key k by step, party, year and document number and not by LnkNew1Id, so
// that a copy of the offer in another year's file is recognised too. The date test is "<=", so a
// row dated before the key's date still matches. DP and DT in the key must already be trimmed and
// in capitals.
const QString kMatch = QStringLiteral(
    "m.AgQDefId = k.AgQDefId AND m.ActId = k.ActId AND m.NewId = k.NewId AND m.OldId = k.OldId "
    "AND m.DocId = k.DocId AND m.DocNo = k.DocNo "
    "AND upper(trim(ifnull(m.DocPref, ''))) = k.DP AND upper(trim(ifnull(m.DocType, ''))) = k.DT "
    "AND substr(m.DocDate, 1, 10) <= k.DD");

// Offered and taken quantities per key and product. The offered quantity comes
// from the year whose OldId is the key's (its latest matching offer); the taken
// quantity from every year holding a matching offer, by the documents dated on
// or after that offer. The lines are added here, exactly: SQL would add the
// stored REALs as doubles.
QHash<qint64, PendingByProduct> runPending(YearFiles& yf, const KeySource& keys, qint32 onlyPrd = 0) {
    // The outer key is the kId the key source gives each offer: 0 for the single key of keyOf,
    // LnkNew1Id for keys read from the table. A key without offered or taken lines gets no entry,
    // so callers read with value() and find an empty result.
    QHash<qint64, PendingByProduct> out;
    // One connection can reach several years, each under its own schema name. The years of a
    // connection go into a single UNION ALL, and the results of the connections add up in `out`.
    for (int c = 0; c < yf.connectionCount(); ++c) {
        const QList<YearFiles::Year> years = yf.yearsOn(c);
        if (years.isEmpty()) continue;
        QStringList parts;
        // K is written once per statement, so its values go in once. The values of each year
        // follow in the order its two parts are added.
        QVariantList params = keys.params;
        // The offered and the taken part each carry their own placeholder for the product, so the
        // value is pushed after each of them.
        const QString prdCond = onlyPrd ? QStringLiteral(" AND n2.PrdId = ?") : QString();
        const QString prdCond3 = onlyPrd ? QStringLiteral(" AND t3.PrdId = ?") : QString();
        for (const YearFiles::Year& y : years) {
            const QString s = y.schema;
            // max() settles on one offer row when several match, since joining them all would
            // count the offered lines once per match. The test on OldId keeps a copy of the offer
            // in another year from adding its quantity again.
            parts << QStringLiteral("SELECT k.kId, n2.PrdId, n2.Qty, 0, n2.SrNo FROM K k "
                                    "JOIN %1.LnkNew2 n2 "
                                    "ON n2.LnkNew1Id = (SELECT max(m.LnkNew1Id) FROM %1.LnkNew1 m WHERE %2) "
                                    "WHERE k.OldId = ?%3")
                         .arg(s, kMatch, prdCond);
            params << y.oldId;
            if (onlyPrd) params << onlyPrd;
            // The few offers asked for drive the loops (CROSS JOIN keeps this order).
            parts << QStringLiteral(
                         "SELECT k.kId, t3.PrdId, t3.Qty, 1, %4 FROM K k CROSS JOIN %1.LnkNew1 m "
                         "CROSS JOIN %1.LnkTrn2 t2 CROSS JOIN %1.LnkTrn1 t1 CROSS JOIN %1.LnkTrn3 t3 "
                         "WHERE %2 AND t2.TrnId = m.TrnId AND t2.AgQDefId = m.AgQDefId "
                         "AND upper(trim(ifnull(t2.DocType, ''))) = k.DT AND t1.LnkTrn1Id = t2.LnkTrn1Id "
                         "AND substr(t1.DocDate, 1, 10) >= substr(m.DocDate, 1, 10) "
                         "AND t3.LnkTrn2Id = t2.LnkTrn2Id%3")
                         .arg(s, kMatch, prdCond3,
                              y.namesTakenLines ? QStringLiteral("t3.SrcSrNo") : QStringLiteral("NULL"));
            if (onlyPrd) params << onlyPrd;
        }
        const QString sql =
            QStringLiteral("WITH K AS (%1) %2").arg(keys.sql, parts.join(QStringLiteral(" UNION ALL ")));
        db::Recordset rs = yf.connection(c).query(sql, params);
        for (; !rs.eof(); rs.next()) {
            Pending& p = out[rs.value(0).toLongLong()][rs.value(1).toInt()];
            const Currency qty = db::readMoney(rs, 2);
            const bool taken = rs.value(3).toInt();
            (taken ? p.taken : p.offered) += qty;
            // A take that names no source line, or comes from a year whose namesTakenLines is
            // false, lowers the product as a whole but can't be charged to a line here.
            // lineRemainders settles the difference.
            if (rs.value(4).isNull()) continue;
            (taken ? p.takenLines : p.offeredLines)[rs.value(4).toInt()] += qty;
        }
    }
    return out;
}

// One row with kId 0, which is why callers read the result with value(0). The values stand in the
// order of the columns, and prefix and family are put into the form kMatch compares with.
KeySource keyOf(const OfferKey& k) {
    return {QStringLiteral(
                "SELECT 0 AS kId, ? AS NewId, ? AS OldId, ? AS AgQDefId, ? AS ActId, ? AS DocId, ? AS DT, "
                "? AS DP, ? AS DocNo, ? AS DD"),
            {k.newId, k.oldId, k.agQDefId, k.actId, k.docId, fam(k.docType), k.docPref.trimmed().toUpper(),
             k.docNo, k.docDate.toString(QStringLiteral("yyyy-MM-dd"))}};
}

// The columns of a key source read from stored offers. LnkNew1Id serves as kId, so each result
// leads back to its offer.
const QString kKeyColumns = QStringLiteral(
    "LnkNew1Id AS kId, NewId, OldId, AgQDefId, ActId, DocId, upper(trim(ifnull(DocType, ''))) AS DT, "
    "upper(trim(ifnull(DocPref, ''))) AS DP, DocNo, substr(DocDate, 1, 10) AS DD");

} // namespace

QList<Currency> ShareOut(const QList<Currency>& holds, const Currency& pending) {
    QList<Currency> shares(holds.size());
    if (pending <= Currency() || holds.isEmpty()) return shares;
    Currency left = pending;
    for (qsizetype i = holds.size() - 1; i >= 0 && left > Currency(); --i) {
        if (holds[i] <= Currency()) continue;
        shares[i] = qMin(holds[i], left);
        left -= shares[i];
    }
    // More is pending than the lines hold. The rest goes to the first line that holds something,
    // or to the first line if none does, so that the shares still add up to the pending quantity:
    // holds of 0 and 5 with 8 pending give 0 and 8.
    if (left > Currency()) {
        const auto first =
            std::find_if(holds.begin(), holds.end(), [](const Currency& q) { return q > Currency(); });
        shares[first == holds.end() ? 0 : first - holds.begin()] += left;
    }
    return shares;
}

// A line holds what it offered less the takes naming it, and not less than zero; ShareOut then
// fits these holds to the product's pending quantity. Lines of 10 and 5 with 4 taken from the
// first hold 6 and 5; if 5 is pending in all, the first line has 0 left and the second 5.
QMap<int, Currency> Pending::lineRemainders() const {
    QList<Currency> holds;
    for (auto it = offeredLines.cbegin(); it != offeredLines.cend(); ++it)
        holds << qMax(Currency(), it.value() - takenLines.value(it.key()));
    const QList<Currency> shares = ShareOut(holds, pending());
    QMap<int, Currency> out;
    // Both loops walk the same unchanged map, so share i belongs to its i-th line.
    int i = 0;
    for (auto it = offeredLines.cbegin(); it != offeredLines.cend(); ++it)
        out.insert(it.key(), shares[i++]);
    return out;
}

// An empty list means that documents of this kind offer nothing. SaveLinks then writes no offers
// and removes those an earlier save left.
QList<LinkStep> StepsFromSource(db::Connection& cnMaster, int newId, const QString& docType1, int docId1) {
    QList<LinkStep> out;
    db::Recordset rs =
        cnMaster.query(QStringLiteral("SELECT %1 FROM AgQDef WHERE NewId = ? AND DocId1 = ? "
                                      "AND upper(trim(ifnull(DocType1, ''))) = ? ORDER BY AgQDefId")
                           .arg(kStepColumns),
                       {newId, docId1, fam(docType1)});
    for (; !rs.eof(); rs.next())
        out.append(stepFrom(rs));
    return out;
}

QList<LinkStep> StepsToTarget(db::Connection& cnMaster, int newId, const QString& docType2, int docId2) {
    QList<LinkStep> out;
    db::Recordset rs = cnMaster.query(QStringLiteral("SELECT %1 FROM AgQDef WHERE NewId = ? AND DocId2 = ? "
                                                     "AND upper(trim(ifnull(DocType2, ''))) = ? "
                                                     "ORDER BY LinkName, AgQDefId")
                                          .arg(kStepColumns),
                                      {newId, docId2, fam(docType2)});
    for (; !rs.eof(); rs.next())
        out.append(stepFrom(rs));
    return out;
}

QString SourceKindName(int docId) {
    // The first row that carries a kind names it (155 reads "GRN").
    static const struct {
        const char* name;
        int docId;
    } names[] = {{"DC 164", 164},
                 {"Sales 165", 165},
                 {"DC Sale", 128},
                 {"DC Processing", 130},
                 {"DC Resale", 131},
                 {"RGDN", 156},
                 {"LRGDN", 152},
                 {"CGDN", 157},
                 {"Returnable GDN", 158},
                 {"On Loan GDN", 159},
                 {"MRN Consupmtion", 125},
                 {"MRN Process & Return", 126},
                 {"MRN Resale", 127},
                 {"GRN", 155},
                 {"RCIA", 153},
                 {"Debit Note", 154},
                 {"Sales", 161},
                 {"Purchase Return", 155},
                 {"Purchase", 155},
                 {"Sales Return", 155},
                 {"Sales Order", 1},
                 {"Purchase Order", 2},
                 {"Buying Requisition", 5},
                 {"Purchase Voucher", 170},
                 {"GRN for Process ", 172},
                 {"GDN process return", 173}};
    for (const auto& n : names)
        if (n.docId == docId) return QString::fromLatin1(n.name);
    return {};
}

int LinkSteps(db::Connection& cnFormDef, int newId, int docId, const QString& docType) {
    const QVariant v =
        cnFormDef.scalar(QStringLiteral("SELECT Steps FROM LinkStepSN WHERE NewId = ? AND DocId = ? "
                                        "AND upper(trim(ifnull(DocType, ''))) = ?"),
                         {newId, docId, fam(docType)});
    // A kind without a row gives a null value, which toInt() turns into 0.
    return v.toInt();
}

QString saveErrorText() {
    return QStringLiteral("Can't Save. Some problem occured while saving.");
}

// Only a shortfall is worded anew, with the product's name in place of its id. Any other refusal
// passes on the text it was thrown with.
QString RefusalDetail(const LinkRefused& refusal, const QString& prdName, const QString& prdCode) {
    if (!refusal.shortfall()) return refusal.why();
    const Shortfall& sf = *refusal.shortfall();
    // Falls back from the name with its code to the code alone and then to the product id, so the
    // sentence names the product in every case.
    const QString product = !prdName.trimmed().isEmpty()   ? QStringLiteral("%1 (%2)").arg(prdName, prdCode)
                            : !prdCode.trimmed().isEmpty() ? prdCode
                                                           : QStringLiteral("product %1").arg(sf.prdId);
    // More can have been taken than is offered, which makes the pending quantity negative. The
    // user reads 0 then.
    const Currency pending = sf.pending < Currency() ? Currency() : sf.pending;
    if (sf.srcSrNo > 0)
        return QStringLiteral(
                   "Another user took from the same pending lines meanwhile: only %1 of %2 is still "
                   "pending on line %3 of %4.")
            .arg(pending.toString(), product, QString::number(sf.srcSrNo),
                 sf.source.isEmpty() ? QStringLiteral("its source") : sf.source);
    return QStringLiteral(
               "Another user took from the same pending lines meanwhile: only %1 of %2 is still pending.")
        .arg(pending.toString(), product);
}

// min() over no rows is null and becomes 0, which SaveLinks reads as "no link use stored yet".
qint32 LinkUseId(db::Connection& cnYear, const QString& docType, qint32 trnId, int newId, int oldId) {
    return cnYear
        .scalar(QStringLiteral("SELECT min(LnkTrn1Id) FROM LnkTrn1 WHERE TrnId = ? "
                               "AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? AND OldId = ?"),
                {trnId, fam(docType), newId, oldId})
        .toInt();
}

// Works in two passes: the first adds up what the lines take from each offer, the second holds
// each offer's sums against what is pending. It throws LinkRefused at the first thing that does
// not fit and writes nothing. The returned map gives each offered line taken its position in the
// source, which SaveLinks stores as SrcSrNo.
QHash<qint32, int> CheckTakes(db::Connection& cnYear, const LinkDoc& doc, const QList<LinkLine>& lines,
                              qint32 step, const QHash<qint32, docservices::DocNumber>& picked) {
    // What the lines take, per offer (in order of first use), per product and
    // per offered line (srcSrNo 0: the product as a whole).
    struct Take {
        qint32 prd;
        int srcSrNo;
        int srNo;
        Currency qty;
    };
    QList<qint32> offerOrder;
    QHash<qint32, QList<Take>> takes;
    QHash<qint32, int> positions; // LnkNew2Id -> its SrNo in the source
    // Lines taking the same thing are added up, because two lines of 6 against 10 pending would
    // each pass alone but fail together as 12. The entry keeps the srNo of the first such line,
    // which the refusal then names.
    auto add = [](QList<Take>& t, const Take& x) {
        auto it = std::find_if(t.begin(), t.end(),
                               [&](const Take& y) { return y.prd == x.prd && y.srcSrNo == x.srcSrNo; });
        if (it == t.end())
            t.append(x);
        else
            it->qty += x.qty;
    };
    for (const LinkLine& l : lines) {
        // A line not picked from an offer takes nothing and is not checked.
        if (l.lnkNew1Id <= 0) continue;
        const Currency& q = l.qty;
        if (q <= Currency()) throw LinkRefused(QStringLiteral("A linked line takes no quantity."));
        if (!takes.contains(l.lnkNew1Id)) offerOrder.append(l.lnkNew1Id);
        QList<Take>& t = takes[l.lnkNew1Id];
        // A linked line is entered under position 0 for the product as a whole and, if it names an
        // offered line, once more under that line's position further down.
        add(t, {l.prdId, 0, l.srNo, q});
        if (l.lnkNew2Id <= 0) continue;
        // The offered line named is still the offer's line of the product.
        db::Recordset rs = cnYear.query(
            QStringLiteral("SELECT LnkNew1Id, PrdId, SrNo FROM LnkNew2 WHERE LnkNew2Id = ?"), {l.lnkNew2Id});
        // Saving the source deletes its LnkNew2 rows and inserts new ones, so an id held since the
        // pick can be gone or name another line. Offer and product must therefore still agree, and
        // the row needs a position.
        if (rs.eof() || rs.value(0).toInt() != l.lnkNew1Id || rs.value(1).toInt() != l.prdId ||
            rs.value(2).isNull()) {
            const std::optional<OfferRow> o = readOffer(cnYear, l.lnkNew1Id);
            const auto listed = picked.constFind(l.lnkNew1Id);
            const QString source = pickedText(o ? std::optional<OfferKey>(o->key) : std::nullopt,
                                              listed != picked.constEnd() ? &*listed : nullptr);
            throw LinkRefused(
                source.isEmpty()
                    ? QStringLiteral("A line picked for line %1 is no longer offered.").arg(l.srNo)
                    : QStringLiteral("The line of %1 picked for line %2 is no longer offered.")
                          .arg(source)
                          .arg(l.srNo));
        }
        const int position = rs.value(2).toInt();
        positions.insert(l.lnkNew2Id, position);
        add(t, {l.prdId, position, l.srNo, q});
    }
    for (qint32 offer : offerOrder) {
        const std::optional<OfferRow> o = readOffer(cnYear, offer);
        const auto listed = picked.constFind(offer);
        if (!o) {
            const QString source = pickedText(std::nullopt, listed != picked.constEnd() ? &*listed : nullptr);
            throw LinkRefused(
                source.isEmpty()
                    ? QStringLiteral("A document picked for these lines no longer offers them.")
                    : QStringLiteral("%1, picked for these lines, no longer offers them.").arg(source));
        }
        // The picker lists the offers of one step made to the party: an offer
        // key that now holds another step's or party's offer was re-used after
        // the picked document was deleted.
        // The same step and party: the picked offer's document was deleted and
        // the key went to another document of that party.
        // The same document, changed since: its offer's rows differ from those listed.
        if ((step > 0 && o->key.agQDefId != step) || (doc.actId > 0 && o->key.actId != doc.actId) ||
            (listed != picked.constEnd() &&
             !docservices::StillShown(cnYear, docservices::kOfferTable, offer, *listed)))
            throw LinkRefused(
                QStringLiteral("%1 is no longer the one picked: it was changed or replaced meanwhile.")
                    .arg(pickedText(o->key, listed != picked.constEnd() ? &*listed : nullptr)));
        // Asked again at save time, since the order can have been cancelled while the picked lines
        // stood in the window.
        if (offerOfCancelledOrder(cnYear, *o))
            throw LinkRefused(QStringLiteral("%1 has been cancelled.").arg(docText(o->key)));
        // Equal dates pass. runPending counts a take only when it is dated on or after the offer,
        // so a document dated earlier would take without lowering what is pending.
        if (doc.docDate.isValid() && o->key.docDate.isValid() && o->key.docDate > doc.docDate)
            throw LinkRefused(QStringLiteral("%1 is dated after this document.").arg(docText(o->key)));
        // Every product of the offer in one pass over the year files.
        YearFiles& yf = YearFiles::forCompany(o->key.newId, doc.oldId);
        const PendingByProduct pending = runPending(yf, keyOf(o->key)).value(0);
        QHash<qint32, QMap<int, Currency>> remainders;
        // Each offered line first, then each product as a whole.
        QList<Take> ordered = takes.value(offer);
        // With the single lines in front, a shortage on one of them is reported with its position
        // in the source. The partition is stable, so within each group the entries stay in the
        // order of the document's lines.
        std::stable_partition(ordered.begin(), ordered.end(), [](const Take& t) { return t.srcSrNo > 0; });
        for (const Take& t : ordered) {
            // The remainders of a product are worked out once, and just for products of which a
            // line was named.
            if (t.srcSrNo > 0 && !remainders.contains(t.prd))
                remainders.insert(t.prd, pending.value(t.prd).lineRemainders());
            // The check of the whole product is needed beside that of the lines, because some
            // takes name no line. With 10 pending, 8 taken by line and 4 without one get past the
            // line check but fail here as 12.
            const Currency left =
                t.srcSrNo > 0 ? remainders.value(t.prd).value(t.srcSrNo) : pending.value(t.prd).pending();
            if (left >= t.qty) continue;
            // The figures travel with the exception, so that RefusalDetail can state the same
            // shortage with the product's name.
            const Shortfall s{offer,
                              t.prd,
                              t.srNo,
                              t.qty,
                              left,
                              t.srcSrNo,
                              o->key.docPref.trimmed() + QString::number(o->key.docNo)};
            throw LinkRefused(
                QStringLiteral("Line %1: only %2 of product %3 is pending on %4%5; the lines take %6.")
                    .arg(t.srNo)
                    .arg(left.toString())
                    .arg(t.prd)
                    .arg(t.srcSrNo > 0 ? QStringLiteral("line %1 of ").arg(t.srcSrNo) : QString())
                    .arg(docText(o->key))
                    .arg(t.qty.toString()),
                s);
        }
    }
    return positions;
}

// The lines go first: their statement finds them through the LnkNew1 rows that the second
// statement deletes.
void RemoveOffers(db::Connection& cnYear, const LinkDoc& doc) {
    const QVariantList p{doc.trnId, fam(doc.docType), doc.newId, doc.oldId};
    const QString which =
        QStringLiteral("TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? AND OldId = ?");
    cnYear.execute(
        QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id IN (SELECT LnkNew1Id FROM LnkNew1 WHERE %1)")
            .arg(which),
        p);
    cnYear.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE %1").arg(which), p);
}

// Writes the offer headers first, then checks the takes and writes the header of the use, and last
// goes once over the lines to fill LnkNew2 under every offer and LnkTrn3 under the use. A
// LinkRefused thrown on the way leaves before the commit, so the old links stay as they were.
SaveResult SaveLinks(db::Connection& cnYear, db::Connection& cnMaster, const LinkDoc& doc,
                     const QList<LinkLine>& lines, const SaveOptions& options) {
    if (!cnYear.inTransaction())
        throw db::DbError(-1,
                          QStringLiteral("Link records are written only inside the document's transaction."),
                          QStringLiteral("SaveLinks"));
    // A savepoint inside the document's transaction: a refused save leaves
    // no half-written links behind.
    db::Transaction tx(cnYear);
    SaveResult r;
    const QDate today = mdlDate::today();
    // An offer is stored with both a from and a to date; today stands in for a missing one.
    const QDate frDt = doc.frDt.isValid() ? doc.frDt : today;
    const QDate toDt = doc.toDt.isValid() ? doc.toDt : today;
    const QString docType = fam(doc.docType);

    // Offers: one per step whose source is the document's kind, keeping its id.
    if (options.offer) {
        // Steps are looked up by sourceFamily() and sourceKind(), whereas the offer rows below are
        // stored under the document's docType and docId.
        const QList<LinkStep> steps =
            StepsFromSource(cnMaster, doc.newId, doc.sourceFamily(), doc.sourceKind());
        QSet<qint32> stepIds;
        for (const LinkStep& s : steps) {
            stepIds.insert(s.agQDefId);
            // An offer already stored for the step is updated in place, so a LnkNew1Id held by an
            // open picker goes on naming this document. If several exist, the lowest id is kept
            // and the others are removed as stale below.
            const QVariant existing = cnYear.scalar(
                QStringLiteral("SELECT min(LnkNew1Id) FROM LnkNew1 WHERE AgQDefId = ? AND TrnId = ? "
                               "AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? AND OldId = ?"),
                {s.agQDefId, doc.trnId, docType, doc.newId, doc.oldId});
            // The insert and the update share this list, so the column lists of both have to keep
            // its order. The id goes in front for the insert and at the end for the update's
            // WHERE.
            const QVariantList fields{
                doc.newId, doc.oldId,   s.agQDefId, doc.locId,   docType,   doc.trnId, doc.sf1Id,
                doc.docId, doc.docPref, doc.docNo,  doc.docDate, doc.grpId, doc.actId, doc.docAmt.toDouble(),
                QString(), 0,           doc.userId, frDt,        toDt};
            qint32 id;
            if (existing.isNull()) {
                id = db::nextKey32(cnYear, QStringLiteral("LnkNew1"), QStringLiteral("LnkNew1Id"));
                cnYear.execute(
                    QStringLiteral("INSERT INTO LnkNew1 (LnkNew1Id, NewId, OldId, AgQDefId, LocId, DocType, "
                                   "TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, "
                                   "LnkNew1Ext, Carried, UserId, LnkNew1FrDt, LnkNew1ToDt) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList{id} + fields);
            } else {
                id = existing.toInt();
                cnYear.execute(
                    QStringLiteral("UPDATE LnkNew1 SET NewId = ?, OldId = ?, AgQDefId = ?, LocId = ?, "
                                   "DocType = ?, TrnId = ?, SF1Id = ?, DocId = ?, DocPref = ?, DocNo = ?, "
                                   "DocDate = ?, GrpId = ?, ActId = ?, DocAmt = ?, LnkNew1Ext = ?, "
                                   "Carried = ?, UserId = ?, LnkNew1FrDt = ?, LnkNew1ToDt = ? "
                                   "WHERE LnkNew1Id = ?"),
                    fields + QVariantList{id});
            }
            // Old lines are dropped and written afresh below instead of being matched one by one,
            // so a LnkNew2Id need not survive the next save of its source.
            cnYear.execute(QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id = ?"), {id});
            r.offerIds.append(id);
        }
        // Offers under steps no longer defined for the kind go with the old lines.
        db::Recordset stale =
            cnYear.query(QStringLiteral("SELECT LnkNew1Id, AgQDefId FROM LnkNew1 WHERE TrnId = ? "
                                        "AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? "
                                        "AND OldId = ?"),
                         {doc.trnId, docType, doc.newId, doc.oldId});
        QList<qint32> staleIds;
        // Stale means that the step no longer exists, or that the row is a second offer under a
        // step that already has its own. The ids are gathered first, so that no row is deleted
        // while the query is still reading the table.
        for (; !stale.eof(); stale.next())
            if (!stepIds.contains(stale.value(1).toInt()) || !r.offerIds.contains(stale.value(0).toInt()))
                staleIds.append(stale.value(0).toInt());
        // Lets go of the finished query before rows of its table are deleted.
        stale = db::Recordset();
        for (qint32 id : staleIds) {
            cnYear.execute(QStringLiteral("DELETE FROM LnkNew2 WHERE LnkNew1Id = ?"), {id});
            cnYear.execute(QStringLiteral("DELETE FROM LnkNew1 WHERE LnkNew1Id = ?"), {id});
        }
    } else {
        // A document saved without offering also withdraws what its earlier saves offered.
        RemoveOffers(cnYear, doc);
    }

    // The link use, on the document's first save only.
    bool writeUse = false;
    QHash<qint32, int> positions; // of the offered lines taken, by LnkNew2Id
    if (options.useStep > 0) {
        r.lnkTrn1Id = LinkUseId(cnYear, docType, doc.trnId, doc.newId, doc.oldId);
        if (r.lnkTrn1Id == 0) {
            // Runs before any row of the use is written, so the document's own takes are not yet
            // counted against what is pending.
            positions = CheckTakes(cnYear, doc, lines, options.useStep, options.picked);
            writeUse = true;
            r.lnkTrn1Id = db::nextKey32(cnYear, QStringLiteral("LnkTrn1"), QStringLiteral("LnkTrn1Id"));
            cnYear.execute(
                QStringLiteral(
                    "INSERT INTO LnkTrn1 (LnkTrn1Id, NewId, OldId, AgQDefId, LocId, DocType, TrnId, "
                    "DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, LnkTrn1Ext, Carried, "
                    "UserId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.lnkTrn1Id, doc.newId, doc.oldId, options.useStep, doc.locId, docType, doc.trnId, doc.docId,
                 doc.docPref, doc.docNo, doc.docDate, doc.grpId, doc.actId, doc.docAmt.toDouble(), QString(),
                 0, doc.userId});
        }
    }

    // Lines: the offered copy under every offer, then what the line took.
    // Keys are read once and counted on: the transaction holds the write lock.
    QHash<qint32, qint32> sourceRows; // LnkNew1Id -> LnkTrn2Id
    qint64 nextNew2 = r.offerIds.isEmpty()
                          ? 0
                          : db::nextKey(cnYear, QStringLiteral("LnkNew2"), QStringLiteral("LnkNew2Id"));
    qint64 nextTrn3 =
        writeUse ? db::nextKey(cnYear, QStringLiteral("LnkTrn3"), QStringLiteral("LnkTrn3Id")) : 0;
    for (const LinkLine& l : lines) {
        const double qty = l.qty.toDouble();
        // Multiplied as Currency and converted afterwards, so the stored amount does not come from
        // multiplying two doubles.
        const double amt = (l.rate * l.qty).toDouble();
        for (qint32 offerId : r.offerIds) {
            const qint64 id = nextNew2++;
            cnYear.execute(
                QStringLiteral("INSERT INTO LnkNew2 (LnkNew2Id, LnkNew1Id, SrNo, PrdId, Qty, Rate, Amt, "
                               "LnkNew2Ext) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, offerId, l.srNo, l.prdId, qty, l.rate.toDouble(), amt, l.ext});
        }
        // Every line is copied under the offers on each save. What follows is for the first save
        // alone, and for lines picked from an offer.
        if (!writeUse || l.lnkNew1Id <= 0) continue;
        qint32 trn2 = sourceRows.value(l.lnkNew1Id);
        // One LnkTrn2 row stands for one source offer, however many lines draw on it; sourceRows
        // remembers which were written. NewId and OldId are the taking document's, the remaining
        // fields are copied from the source, so that IsUsed can later find the source by its TrnId
        // and family. SF1Id is copied for a bill and is 0 for other families.
        if (!trn2) {
            const std::optional<OfferRow> o = readOffer(cnYear, l.lnkNew1Id);
            if (!o) throw LinkRefused(QStringLiteral("The offer %1 no longer exists.").arg(l.lnkNew1Id));
            trn2 = db::nextKey32(cnYear, QStringLiteral("LnkTrn2"), QStringLiteral("LnkTrn2Id"));
            cnYear.execute(
                QStringLiteral("INSERT INTO LnkTrn2 (LnkTrn2Id, LnkTrn1Id, NewId, OldId, AgQDefId, LocId, "
                               "DocType, TrnId, SF1Id, DocId, DocPref, DocNo, DocDate, GrpId, ActId, DocAmt, "
                               "UserId, LnkTrn2Ext) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                {trn2, r.lnkTrn1Id, doc.newId, doc.oldId, o->key.agQDefId, o->locId, fam(o->key.docType),
                 o->trnId, fam(o->key.docType) == kBill ? o->sf1Id : 0, o->key.docId, o->key.docPref,
                 o->key.docNo, o->key.docDate, o->grpId, o->key.actId, o->docAmt, o->userId, QString()});
            sourceRows.insert(l.lnkNew1Id, trn2);
        }
        const qint64 id3 = nextTrn3++;
        // The position of the source line is stored, not its LnkNew2Id, because those ids are
        // replaced when the source is saved again. It is NULL for a line that named no offered
        // line. The use's own SrNo is useSrNo where one is given, otherwise the line's srNo.
        const auto position = positions.constFind(l.lnkNew2Id);
        cnYear.execute(
            QStringLiteral(
                "INSERT INTO LnkTrn3 (LnkTrn3Id, LnkTrn2Id, LnkTrn1Id, SrNo, PrdId, Qty, Rate, Amt, "
                "LnkTrn3Ext, SrcSrNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id3, trn2, r.lnkTrn1Id, l.useSrNo ? l.useSrNo : l.srNo, l.prdId, qty, l.rate.toDouble(), amt,
             l.ext, position == positions.constEnd() ? QVariant() : QVariant(*position)});
    }
    tx.commit();
    return r;
}

// All three statements on the use find their rows through LnkTrn1, so that table has to be emptied
// last. Takes that other documents made from this one stay in place; ChkDelete is the question to
// ask about those beforehand.
void DeleteLinks(db::Connection& cnYear, const LinkDoc& doc) {
    RemoveOffers(cnYear, doc);
    const QVariantList p{doc.trnId, fam(doc.docType), doc.newId, doc.oldId};
    const QString uses =
        QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE TrnId = ? "
                       "AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? AND OldId = ?");
    cnYear.execute(QStringLiteral("DELETE FROM LnkTrn3 WHERE LnkTrn1Id IN (%1)").arg(uses), p);
    cnYear.execute(QStringLiteral("DELETE FROM LnkTrn2 WHERE LnkTrn1Id IN (%1)").arg(uses), p);
    cnYear.execute(QStringLiteral("DELETE FROM LnkTrn1 WHERE LnkTrn1Id IN (%1)").arg(uses), p);
}

// Changes the kind on all offers of the document at once and leaves their lines alone. An order's
// offers set to kCancelledOrder are refused by CheckTakes from then on.
void SetOffersDocId(db::Connection& cnYear, const QString& docType, qint32 trnId, int newId, int oldId,
                    int docId) {
    cnYear.execute(
        QStringLiteral(
            "UPDATE LnkNew1 SET DocId = ? WHERE TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ? "
            "AND NewId = ? AND OldId = ?"),
        {docId, trnId, fam(docType), newId, oldId});
}

// The current year from Globals serves to open the company's year files; the year that made the
// offer is the one in the key.
Currency PendQty(const OfferKey& key, qint32 prdId) {
    YearFiles& yf = YearFiles::forCompany(key.newId, Globals::intOldId);
    const QHash<qint64, PendingByProduct> r = runPending(yf, keyOf(key), prdId);
    return r.value(0).value(prdId).pending();
}

// The same question as PendQty with the key given field by field, and with cnSys handed on to
// YearFiles.
Currency GetPendQty(qint32 agQDefId, int newId, int oldId, const QString& docType, int docId,
                    const QString& docPref, qint64 docNo, const QDate& docDate, qint32 actId, qint32 prdId,
                    db::Connection& cnSys) {
    const OfferKey key{agQDefId, newId, oldId, docType, docId, docPref, docNo, docDate, actId};
    YearFiles& yf = YearFiles::forCompany(newId, Globals::intOldId, cnSys);
    return runPending(yf, keyOf(key), prdId).value(0).value(prdId).pending();
}

QHash<qint32, PendingByProduct> PendingForParty(int newId, int currentOldId, qint32 agQDefId, qint32 actId,
                                                const QDate& date) {
    YearFiles& yf = YearFiles::forCompany(newId, currentOldId);
    // The key query below reads the schema `main`, which must therefore be the current year's
    // file. If it is another year's, the answer is empty rather than that year's offers.
    if (yf.years().isEmpty() || yf.mainOldId() != currentOldId) return {};
    // Orders that were cancelled, and schedules of such orders, are left out just as
    // offerOfCancelledOrder refuses them at save. OldId is not tested, so offers of other years
    // held in this file are listed too.
    const KeySource keys{
        QStringLiteral(
            "SELECT %1 FROM main.LnkNew1 WHERE AgQDefId = ? AND ActId = ? AND NewId = ? "
            "AND substr(DocDate, 1, 10) <= ? "
            "AND NOT (upper(trim(ifnull(DocType, ''))) = '2' AND DocId = ?) "
            "AND NOT (upper(trim(ifnull(DocType, ''))) = '3' AND EXISTS (SELECT 1 FROM main.SPOrdSch s "
            "JOIN main.SPOrd o ON o.SPOrdId = s.SPOrdId WHERE s.SPOrdSchId = LnkNew1.TrnId AND o.DocId = ?))")
            .arg(kKeyColumns),
        {agQDefId, actId, newId, date.toString(QStringLiteral("yyyy-MM-dd")), kCancelledOrder,
         kCancelledOrder}};
    QHash<qint32, PendingByProduct> out;
    const QHash<qint64, PendingByProduct> r = runPending(yf, keys);
    for (auto it = r.begin(); it != r.end(); ++it)
        out.insert(qint32(it.key()), it.value());
    return out;
}

// Empty when the id is not in the current year's file, and also when that file is not the main
// one. An offer that exists comes back under its own id, since kKeyColumns uses LnkNew1Id as kId.
PendingByProduct PendingForOffer(int newId, int currentOldId, qint32 lnkNew1Id) {
    YearFiles& yf = YearFiles::forCompany(newId, currentOldId);
    if (yf.years().isEmpty() || yf.mainOldId() != currentOldId) return {};
    const KeySource keys{QStringLiteral("SELECT %1 FROM main.LnkNew1 WHERE LnkNew1Id = ?").arg(kKeyColumns),
                         {lnkNew1Id}};
    return runPending(yf, keys).value(lnkNew1Id);
}

// LnkTrn2 is where SaveLinks copies the source's TrnId and family. Both have to be compared,
// because the number is counted separately by family: for an order it is an SPOrdId, for a
// schedule an SPOrdSchId.
bool IsUsed(db::Connection& cnYear, const QString& docType, qint32 trnId) {
    return cnYear.exists(
        QStringLiteral("SELECT 1 FROM LnkTrn2 WHERE TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ?"),
        {trnId, fam(docType)});
}

namespace {
// BaseEdit "1" forbids deleting, "2" forbids editing and "4" forbids both, as the two callers
// below ask for them. One such step leading from the document is enough.
bool stepsHaveRule(db::Connection& cnMaster, int newId, const QString& docType, int docId, const QString& a,
                   const QString& b) {
    for (const LinkStep& s : StepsFromSource(cnMaster, newId, docType, docId))
        if (s.baseEdit == a || s.baseEdit == b) return true;
    return false;
}
} // namespace

bool StepsForbidDelete(db::Connection& cnMaster, int newId, const QString& docType, int docId) {
    return stepsHaveRule(cnMaster, newId, docType, docId, QStringLiteral("1"), QStringLiteral("4"));
}

bool StepsForbidEdit(db::Connection& cnMaster, int newId, const QString& docType, int docId) {
    return stepsHaveRule(cnMaster, newId, docType, docId, QStringLiteral("2"), QStringLiteral("4"));
}

QString EditForbiddenText() {
    return QStringLiteral("In Link defination it is defined that it can not be Edited.");
}

QString DeleteForbiddenText() {
    return QStringLiteral("In Link defination it is defined that it can not be Deleted.");
}

QString EditLinkedText() {
    return QStringLiteral("This document has  adjusted against some other document. Hence can't Edit.\n"
                          "Instead Delete & Add New document.");
}

QString CancelTakenText() {
    return QStringLiteral("This document has been adjusted in link. Therefore it can not be canceled.");
}

// True lets the deletion go on. It is refused when two things meet: another document took from
// this one, and a step forbids deleting. IsUsed is asked first, so the masters are read just for
// documents that were taken from.
bool ChkDelete(db::Connection& cnYear, db::Connection& cnMaster, int newId, const QString& docType, int docId,
               qint32 trnId) {
    if (!IsUsed(cnYear, docType, trnId) || !StepsForbidDelete(cnMaster, newId, docType, docId)) return true;
    ui::MsgBox(DeleteForbiddenText(), ui::mb::Critical, QStringLiteral("Validation Message"));
    return false;
}

// The same two conditions as ChkDelete, with the rule for editing. A document nobody took from can
// be edited whatever its steps say.
bool ChkEdit(db::Connection& cnYear, db::Connection& cnMaster, int newId, const QString& docType, int docId,
             qint32 trnId) {
    if (!IsUsed(cnYear, docType, trnId) || !StepsForbidEdit(cnMaster, newId, docType, docId)) return true;
    ui::MsgBox(EditForbiddenText(), ui::mb::Information, QStringLiteral("Validation Message"));
    return false;
}

// Status 2 is the one that blocks editing; any other status, a blank one included, passes without
// a message.
bool ChkEditLinked(const QString& sttsId) {
    if (sttsId.trimmed() != QLatin1String("2")) return true;
    ui::MsgBox(EditLinkedText(), ui::mb::OKOnly, QStringLiteral("Validation Message"));
    return false;
}

// No step rule is asked here, unlike in ChkDelete: one take from the order recorded under this
// NewId and OldId is enough to refuse.
bool ChkCancel(db::Connection& cnYear, int newId, int oldId, qint32 spOrdId) {
    if (!cnYear.exists(
            QStringLiteral("SELECT 1 FROM LnkTrn2 WHERE TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ? "
                           "AND NewId = ? AND OldId = ?"),
            {spOrdId, kOrder, newId, oldId}))
        return true;
    ui::MsgBox(CancelTakenText(), ui::mb::OKOnly, QStringLiteral("Informative message"));
    return false;
}

// The first step by AgQDefId decides for the kind, and of its AgQDefExt1 just the first character
// counts: "2" and "21" give true. A kind without a step, or with an empty value, gives false.
bool OnlyFromLink(db::Connection& cnMaster, int newId, const QString& docType2, int docId2) {
    const QVariant ext =
        cnMaster.scalar(QStringLiteral("SELECT AgQDefExt1 FROM AgQDef WHERE NewId = ? AND DocId2 = ? "
                                       "AND upper(trim(ifnull(DocType2, ''))) = ? ORDER BY AgQDefId"),
                        {newId, docId2, fam(docType2)});
    return ext.toString().startsWith(QLatin1Char('2'));
}

void ShowOnlyFromLinkMessage() {
    ui::MsgBox(
        QStringLiteral("As per BOM settings this document should be made from link only. Please click button "
                       "'Load from link'"),
        ui::mb::Information, QStringLiteral("Control message"));
}

// A document has one offer per step, and each offer carries a copy of all its lines. The result is
// therefore the largest quantity taken under one step and not the sum: 6 under one step and 4
// under another give 6. PendingForOffer brings in the takes of other years as well, and products
// nobody took get no entry.
QHash<qint32, Currency> TakenByProduct(db::Connection& cnYear, int newId, int oldId, const QString& docType,
                                       qint32 trnId) {
    QList<qint32> offers;
    for (db::Recordset rs =
             cnYear.query(QStringLiteral("SELECT LnkNew1Id FROM LnkNew1 WHERE TrnId = ? "
                                         "AND trim(ifnull(DocType, '')) = ? AND NewId = ? AND OldId = ?"),
                          {trnId, docType.trimmed(), newId, oldId});
         !rs.eof(); rs.next())
        offers.append(rs.value(0).toInt());
    QHash<qint32, Currency> taken;
    for (qint32 id : offers) {
        const PendingByProduct p = PendingForOffer(newId, oldId, id);
        for (auto it = p.begin(); it != p.end(); ++it)
            if (it.value().taken > taken.value(it.key())) taken[it.key()] = it.value().taken;
    }
    return taken;
}

namespace {

// The kind of a taking document as a refusal names it.
QString takerKind(int docId) {
    switch (docId) {
    case 1:
        return QStringLiteral("sales order");
    case 2:
    case kCancelledOrder:
        return QStringLiteral("purchase order");
    case 5:
        return QStringLiteral("buying requisition");
    case 164:
        return QStringLiteral("delivery challan");
    case 165:
        return QStringLiteral("sales bill");
    case 168:
        return QStringLiteral("sales return");
    case 170:
        return QStringLiteral("purchase invoice");
    case 171:
        return QStringLiteral("purchase return");
    default:
        return QStringLiteral("document");
    }
}

// A take that names a line of the edited document.
struct LineTake {
    qint32 offer = 0; // the document's LnkNew1Id it was taken through
    int srcSrNo = 0;
    qint32 prdId = 0;
    Currency qty;
    QString taker;        // "purchase invoice PI/5"
    qint64 lnkTrn3Id = 0; // 0: recorded in another year's file
};

// Columns DocId, DocPref, DocNo of the taking document from `at` on.
QString takerAt(const db::Recordset& rs, int at) {
    return takerKind(rs.value(at).toInt()) + QLatin1Char(' ') + rs.value(at + 1).toString().trimmed() +
           QString::number(rs.value(at + 2).toLongLong());
}

// The taking documents a refusal names: the first few as they are added, and
// how many more there are, so that a refusal fits its box however many
// documents took ("A, B, C and 97 more"). A name is only made for those named.
class Takers {
public:
    static constexpr qsizetype kNamed = 3;

    // `name` is called at once or not at all, so the callable may refer to the current row of a
    // recordset.
    template <typename Name> void add(Name name) {
        if (m_named.size() < kNamed) m_named << name();
        ++m_count;
    }
    bool isEmpty() const { return m_count == 0; }
    QString text() const {
        QString t = m_named.join(QStringLiteral(", "));
        if (m_count > m_named.size()) t += QStringLiteral(" and %1 more").arg(m_count - m_named.size());
        return t;
    }

private:
    QStringList m_named;
    qsizetype m_count = 0;
};

} // namespace

// Returns the refusal to show, or nothing when the edit can stand. An edit that keeps the party
// and does not move the date later returns before any query, as takes dated on or after the old
// date are also on or after an earlier one.
std::optional<QString> KeepTakers(db::Connection& cnYear, const QString& docType, qint32 trnId,
                                  const SourceStamp& stored, const SourceStamp& edited) {
    const bool later = edited.date.isValid() && stored.date.isValid() && edited.date > stored.date;
    const bool otherParty = edited.actId != stored.actId;
    if (!later && !otherParty) return std::nullopt;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // In date order: the first dated before the edit sets the limit.
    Takers takers, before;
    QDate first;
    QSet<qint32> seen;
    for (db::Recordset rs = cnYear.query(
             QStringLiteral("SELECT t1.LnkTrn1Id, t1.DocId, t1.DocPref, t1.DocNo, substr(t1.DocDate, 1, 10) "
                            "FROM LnkTrn2 t2 JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id "
                            "WHERE t2.TrnId = ? AND upper(trim(ifnull(t2.DocType, ''))) = ? "
                            "ORDER BY substr(t1.DocDate, 1, 10), t1.LnkTrn1Id"),
             {trnId, fam(docType)});
         !rs.eof(); rs.next()) {
        const qint32 use = rs.value(0).toInt();
        if (seen.contains(use)) continue; // named once, however many of its rows name the source
        seen.insert(use);
        const QDate date = QDate::fromString(rs.value(4).toString(), QStringLiteral("yyyy-MM-dd"));
        const auto taker = [&] {
            return takerAt(rs, 1) +
                   (date.isValid() ? QStringLiteral(" of ") + date.toString(dateFormat) : QString());
        };
        takers.add(taker);
        // A source of 1 May moved to 10 May, with takers of 5 May and 12 May, is refused because
        // of the first alone, and the text asks for a date on or before 05/05. Takers without a
        // readable date don't count here but do count against a change of party.
        if (later && date.isValid() && date < edited.date) {
            before.add(taker);
            if (!first.isValid()) first = date;
        }
    }
    if (takers.isEmpty()) return std::nullopt;
    // Every taker counts here whatever its date, because CheckTakes lets a document with a party
    // take from offers of that same party only. When both party and date were changed, this is the
    // refusal shown.
    if (otherParty)
        return QStringLiteral("The party of this document can not be changed: %1 took from it.")
            .arg(takers.text());
    if (!before.isEmpty())
        return QStringLiteral("This document can not be dated %1: %2 took from it. Date it on or before %3.")
            .arg(edited.date.toString(dateFormat), before.text(), first.toString(dateFormat));
    return std::nullopt;
}

// Takes name a source line by its Sr.No, which an edit can change. This gathers the takes of all
// years, pairs each stored line with the edited line it became, refuses if a taken line was
// deleted, given another product or cut too far, and then renumbers the takes. It must run before
// SaveLinks replaces the stored lines. `refusedLine` receives the number of the edited line at
// fault, or 0 if that line is gone.
std::optional<QString> CarryTakes(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId,
                                  const QString& docType, qint32 trnId, const QList<EditedLine>& lines,
                                  int* refusedLine) {
    // The document's offers as stored, before this save rewrites them.
    struct Offer {
        qint32 id;
        qint32 agQDefId;
        QString docType;
        QString dd;
        QVariantList key; // NewId, OldId, AgQDefId, ActId, DocId, DT, DP, DocNo, DD
    };
    QList<Offer> offers;
    for (db::Recordset rs = cnYear.query(
             QStringLiteral("SELECT LnkNew1Id, NewId, OldId, AgQDefId, ActId, DocId, "
                            "upper(trim(ifnull(DocType, ''))), upper(trim(ifnull(DocPref, ''))), DocNo, "
                            "substr(DocDate, 1, 10) FROM LnkNew1 WHERE TrnId = ? "
                            "AND upper(trim(ifnull(DocType, ''))) = ? AND NewId = ? AND OldId = ? "
                            "ORDER BY LnkNew1Id"),
             {trnId, fam(docType), newId, oldId});
         !rs.eof(); rs.next()) {
        Offer o{rs.value(0).toInt(), rs.value(3).toInt(), rs.value(6).toString(), rs.value(9).toString(), {}};
        // Columns 1 to 9 stand in the order of K's columns after kId, so the list can be bound as
        // it is.
        for (int c = 1; c <= 9; ++c)
            o.key << rs.value(c);
        offers.append(o);
    }
    if (offers.isEmpty()) return std::nullopt;

    // The product of each line as last saved, by Sr.No: every offer mirrors them.
    QMap<int, qint32> stored;
    // If two rows share a Sr.No, the one with the lower LnkNew2Id counts.
    for (db::Recordset rs = cnYear.query(
             QStringLiteral("SELECT SrNo, PrdId FROM LnkNew2 WHERE LnkNew1Id = ? ORDER BY SrNo, LnkNew2Id"),
             {offers.first().id});
         !rs.eof(); rs.next())
        if (!stored.contains(rs.value(0).toInt())) stored.insert(rs.value(0).toInt(), rs.value(1).toInt());

    // The takes naming a line: this year's file on cnYear (they can follow
    // their line in this transaction), the other years through their files.
    QList<LineTake> takes;
    for (const Offer& o : offers) {
        // Follows runPending's date rule: a take dated before the offer does not count. Takes
        // without a SrcSrNo are left out, since they bind no single line; CutBelowTaken covers
        // them through the product's total.
        for (db::Recordset rs = cnYear.query(
                 QStringLiteral(
                     "SELECT t3.SrcSrNo, t3.PrdId, t3.Qty, t1.DocId, t1.DocPref, t1.DocNo, t3.LnkTrn3Id "
                     "FROM LnkTrn2 t2 JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id "
                     "JOIN LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id "
                     "WHERE t2.TrnId = ? AND t2.AgQDefId = ? AND upper(trim(ifnull(t2.DocType, ''))) = ? "
                     "AND substr(t1.DocDate, 1, 10) >= ? AND t3.SrcSrNo IS NOT NULL "
                     "ORDER BY t3.LnkTrn3Id"),
                 {trnId, o.agQDefId, o.docType, o.dd});
             !rs.eof(); rs.next())
            takes.append({o.id, rs.value(0).toInt(), rs.value(1).toInt(), db::readMoney(rs, 2),
                          takerAt(rs, 3), rs.value(6).toLongLong()});
    }
    YearFiles& yf = YearFiles::forCompany(newId, oldId);
    QStringList keyRows;
    QVariantList keyParams;
    for (const Offer& o : offers) {
        // One row per offer, with LnkNew1Id as kId, so that a take found in another year is
        // credited to the right offer of this file.
        keyRows << QStringLiteral("SELECT ? AS kId, ? AS NewId, ? AS OldId, ? AS AgQDefId, ? AS ActId, "
                                  "? AS DocId, ? AS DT, ? AS DP, ? AS DocNo, ? AS DD");
        keyParams << o.id << o.key;
    }
    for (int c = 0; c < yf.connectionCount(); ++c) {
        QStringList parts;
        QVariantList params = keyParams;
        for (const YearFiles::Year& y : yf.yearsOn(c)) {
            // The takes of this year were read above and would count twice. A year that does not
            // record source lines has nothing to add about single lines.
            if (y.oldId == oldId || !y.namesTakenLines) continue;
            parts << QStringLiteral(
                         "SELECT k.kId, t3.SrcSrNo, t3.PrdId, t3.Qty, t1.DocId, t1.DocPref, t1.DocNo "
                         "FROM K k CROSS JOIN %1.LnkNew1 m CROSS JOIN %1.LnkTrn2 t2 "
                         "CROSS JOIN %1.LnkTrn1 t1 CROSS JOIN %1.LnkTrn3 t3 "
                         "WHERE %2 AND t2.TrnId = m.TrnId AND t2.AgQDefId = m.AgQDefId "
                         "AND upper(trim(ifnull(t2.DocType, ''))) = k.DT AND t1.LnkTrn1Id = t2.LnkTrn1Id "
                         "AND substr(t1.DocDate, 1, 10) >= substr(m.DocDate, 1, 10) "
                         "AND t3.LnkTrn2Id = t2.LnkTrn2Id AND t3.SrcSrNo IS NOT NULL")
                         .arg(y.schema, kMatch);
        }
        // Without a part there would be nothing after the WITH clause, and the statement would not
        // be valid.
        if (parts.isEmpty()) continue;
        const QString sql =
            QStringLiteral("WITH K AS (%1) %2")
                .arg(keyRows.join(QStringLiteral(" UNION ALL ")), parts.join(QStringLiteral(" UNION ALL ")));
        for (db::Recordset rs = yf.connection(c).query(sql, params); !rs.eof(); rs.next())
            takes.append({rs.value(0).toInt(), rs.value(1).toInt(), rs.value(2).toInt(), db::readMoney(rs, 3),
                          takerAt(rs, 4), 0});
    }
    if (takes.isEmpty()) return std::nullopt;

    // Which edited line each stored line became: by the identity the lines
    // carry, or by position when none carries one. A repeated identity is a
    // new line.
    const bool byIdentity =
        std::any_of(lines.begin(), lines.end(), [](const EditedLine& l) { return l.storedSrNo > 0; });
    QHash<int, const EditedLine*> became;
    for (const EditedLine& l : lines) {
        const int id = byIdentity ? l.storedSrNo : l.srNo;
        if (id > 0 && stored.contains(id) && !became.contains(id)) became.insert(id, &l);
    }
    // A name the caller gives saves the query; without one the masters are asked, and the id
    // stands in when they have no name either.
    auto nameOf = [&cnMaster](qint32 prdId, const QString& given) {
        QString name = given.trimmed();
        if (name.isEmpty())
            name = cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {prdId})
                       .toString()
                       .trimmed();
        return name.isEmpty() ? QString::number(prdId) : name;
    };

    // A take binds its line while it names the line's own product.
    auto binds = [&stored](const LineTake& t) {
        const auto s = stored.constFind(t.srcSrNo);
        return s != stored.constEnd() && *s == t.prdId;
    };
    // The takes binding each stored line, in the order they were read.
    QHash<int, QList<const LineTake*>> byLine;
    // The lists hold pointers into `takes`, which must not be added to from here on.
    for (const LineTake& t : std::as_const(takes))
        if (binds(t)) byLine[t.srcSrNo].append(&t);
    for (auto s = stored.cbegin(); s != stored.cend(); ++s) {
        const auto lineTakes = byLine.constFind(s.key());
        if (lineTakes == byLine.constEnd()) continue;
        // Takes are summed per offer and the largest sum counts, as in TakenByProduct, because
        // each offer carries the whole line. Takes of 5 and 3 through one step and 6 through
        // another mean that the line can't go below 8.
        QHash<qint32, Currency> byOffer;
        Takers takers; // each once, in the order first read
        QSet<QString> named;
        bool elsewhere = false;
        for (const LineTake* t : *lineTakes) {
            byOffer[t->offer] += t->qty;
            if (!named.contains(t->taker)) {
                named.insert(t->taker);
                takers.add([t] { return t->taker; });
            }
            elsewhere = elsewhere || t->lnkTrn3Id == 0;
        }
        Currency most;
        for (const Currency& q : std::as_const(byOffer))
            most = qMax(most, q);
        const QString by = takers.text();
        const EditedLine* now = became.value(s.key());
        // Set before the checks, so that it is right whichever of them refuses. It goes back to 0
        // after the loop if none does.
        if (refusedLine) *refusedLine = now ? now->srNo : 0;
        // The edited line's name is used just while the line still has the stored product;
        // otherwise it would name the new product instead of the one that was taken.
        const QString name = nameOf(s.value(), now && now->prdId == s.value() ? now->name : QString());
        // Has to come first, as the checks below read the edited line through this pointer.
        if (!now)
            return QStringLiteral("The line of %1 that was line %2 can not be deleted: %3 took %4 of it.")
                .arg(name, QString::number(s.key()), by, most.toString(2));
        if (now->prdId != s.value())
            return QStringLiteral("Line %1 can not take another product than %2: %3 took %4 of it.")
                .arg(QString::number(now->srNo), name, by, most.toString(2));
        if (now->qty < most)
            return QStringLiteral("Quantity of line %1 (%2) can not be less than %3, which %4 took of it.")
                .arg(QString::number(now->srNo), name, most.toString(2), by);
        // Takes in another year's file are not renumbered here, so a line they name has to keep
        // its number.
        if (elsewhere && now->srNo != s.key())
            return QStringLiteral("The line of %1 that was line %2 can not be moved to line %3: %4 of "
                                  "another financial year took %5 of it.")
                .arg(name, QString::number(s.key()), QString::number(now->srNo), by, most.toString(2));
    }

    if (refusedLine) *refusedLine = 0;
    // Every take follows its line.
    for (const LineTake& t : std::as_const(takes)) {
        if (t.lnkTrn3Id <= 0 || !binds(t)) continue;
        // The lookup can't give null here: a stored line with a binding take and no edited line
        // was refused in the loop above.
        const int to = became.value(t.srcSrNo)->srNo;
        if (to != t.srcSrNo)
            cnYear.execute(QStringLiteral("UPDATE LnkTrn3 SET SrcSrNo = ? WHERE LnkTrn3Id = ?"),
                           {to, t.lnkTrn3Id});
    }
    return std::nullopt;
}

// Compares totals per product, where CarryTakes looks at single lines. Quantity may move between
// two lines of a product as long as their sum covers what was taken: against 9 taken, lines of 6
// and 4 pass, while 5 and 3 are refused. This also covers takes that name no source line.
std::optional<TakeRefusal> CutBelowTaken(db::Connection& cnYear, db::Connection& cnMaster, int newId,
                                         int oldId, const QString& docType, qint32 trnId,
                                         const QList<KeptQty>& lines) {
    const QHash<qint32, Currency> taken = TakenByProduct(cnYear, newId, oldId, docType, trnId);
    if (taken.isEmpty()) return std::nullopt;
    QHash<qint32, Currency> kept;
    QHash<qint32, QString> names;
    QHash<qint32, QList<int>> linesOf; // from 1
    QList<qint32> order;               // products in line order, then those no line keeps
    for (int i = 0; i < lines.size(); ++i) {
        const KeptQty& l = lines[i];
        if (!kept.contains(l.prdId)) order.append(l.prdId);
        kept[l.prdId] += l.qty;
        linesOf[l.prdId].append(i + 1);
        if (names.value(l.prdId).isEmpty()) names.insert(l.prdId, l.name.trimmed());
    }
    QList<qint32> dropped;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        if (!kept.contains(it.key())) dropped.append(it.key());
    // `taken` is a hash without a fixed order. Sorting the ids makes the same edit give the same
    // refusal each time.
    std::sort(dropped.begin(), dropped.end());
    for (qint32 prdId : order + dropped) {
        const Currency took = taken.value(prdId);
        // A product passes when nothing of it was taken or when the lines still cover the takes. A
        // product no line keeps reads as 0 and is refused as soon as something was taken.
        if (!(took > Currency()) || kept.value(prdId) >= took) continue;
        QString name = names.value(prdId);
        if (name.isEmpty())
            name = cnMaster.scalar(QStringLiteral("SELECT PrdName FROM PrdMst WHERE PrdId = ?"), {prdId})
                       .toString()
                       .trimmed();
        if (name.isEmpty()) name = QString::number(prdId);
        // The documents this year's file holds that took the product, in the order they took it.
        Takers takers;
        QSet<QString> named;
        for (db::Recordset rs = cnYear.query(
                 QStringLiteral("SELECT t1.DocId, t1.DocPref, t1.DocNo FROM LnkTrn2 t2 "
                                "JOIN LnkTrn1 t1 ON t1.LnkTrn1Id = t2.LnkTrn1Id "
                                "JOIN LnkTrn3 t3 ON t3.LnkTrn2Id = t2.LnkTrn2Id "
                                "WHERE t2.TrnId = ? AND upper(trim(ifnull(t2.DocType, ''))) = ? "
                                "AND t2.NewId = ? AND t2.OldId = ? AND t3.PrdId = ? AND t1.DocNo > 0 "
                                "ORDER BY t3.LnkTrn3Id"),
                 {trnId, fam(docType), newId, oldId, prdId});
             !rs.eof(); rs.next())
            if (QString t = takerAt(rs, 0); !named.contains(t)) {
                named.insert(t);
                takers.add([&t] { return t; });
            }
        // The quantity comes from all the year files but the names from this one, so there can be
        // a shortage without a taker to name.
        const QString by = takers.isEmpty() ? QStringLiteral("later documents") : takers.text();
        const QList<int> at = linesOf.value(prdId);
        if (at.isEmpty())
            return TakeRefusal{QStringLiteral("The lines of %1 can not be deleted: %2 took %3 of it.")
                                   .arg(name, by, took.toString(2)),
                               0};
        if (at.size() == 1)
            return TakeRefusal{
                QStringLiteral("Quantity of line %1 (%2) can not be less than %3, which %4 took of it.")
                    .arg(QString::number(at.first()), name, took.toString(2), by),
                at.first()};
        QStringList numbers;
        for (int n : at)
            numbers << QString::number(n);
        const QString last = numbers.takeLast();
        return TakeRefusal{
            QStringLiteral(
                "Quantity of lines %1 and %2 (%3) together can not be less than %4, which %5 took of it.")
                .arg(numbers.join(QStringLiteral(", ")), last, name, took.toString(2), by),
            at.first()};
    }
    return std::nullopt;
}

// `kept` and `edited` describe the same edit, once by product and once by line. CutBelowTaken goes
// first because it just reads. CarryTakes, when it does not refuse, has already renumbered the
// takes on cnYear, so a save that fails after this needs its transaction rolled back.
std::optional<TakeRefusal> RefuseCutTakes(db::Connection& cnYear, db::Connection& cnMaster, int newId,
                                          int oldId, const QString& docType, qint32 trnId,
                                          const QList<KeptQty>& kept, const QList<EditedLine>& edited) {
    if (std::optional<TakeRefusal> cut = CutBelowTaken(cnYear, cnMaster, newId, oldId, docType, trnId, kept))
        return cut;
    int line = 0;
    if (std::optional<QString> moved =
            CarryTakes(cnYear, cnMaster, newId, oldId, docType, trnId, edited, &line))
        return TakeRefusal{*moved, line};
    return std::nullopt;
}

} // namespace LnkMdl
