/*
 * Lists a party's offers in load, then reads the lines of a single offer when offer() is first
 * asked for it and keeps them in m_offers. load has to run first, since it stores the ids and the
 * master connection that the later reads use. m_listed ties the two steps together: an id that is
 * not in it has no lines, and its entry is what a later read is checked against.
 */
#include "docservices/PendingLines.h"

#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "docservices/YearFiles.h"
#include "platform/db/Values.h"

#include <algorithm>

namespace docservices {

namespace {

// A null number becomes empty text rather than "0", so a document without one shows its prefix
// alone.
QString number(const db::Recordset& rs, int index) {
    return rs.value(index).isNull() ? QString() : QString::number(db::readId(rs, index));
}

struct Product {
    QString code;
    QString name;
};

// Code and name of the listed products of the company.
QHash<qint32, Product> products(db::Connection& cnMaster, int newId, const QList<qint32>& ids) {
    QHash<qint32, Product> out;
    // Limits a statement to 500 ids plus the company id: 1200 ids are read in runs of 500, 500 and
    // 200.
    constexpr int chunk = 500;
    for (qsizetype i = 0; i < ids.size(); i += chunk) {
        QStringList marks;
        QVariantList params{newId};
        for (qsizetype j = i; j < qMin(ids.size(), i + chunk); ++j) {
            marks << QStringLiteral("?");
            params << ids[j];
        }
        db::Recordset rs =
            cnMaster.query(QStringLiteral("SELECT PrdId, PrdCode, PrdName FROM PrdMst WHERE NewId = ? "
                                          "AND PrdId IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))),
                           params);
        for (; !rs.eof(); rs.next())
            out.insert(rs.value(0).toInt(), {rs.value(1).toString(), rs.value(2).toString()});
    }
    return out;
}

} // namespace

void PendingLines::load(db::Connection& cnMaster, int newId, int oldId, qint32 agQDefId, qint32 actId,
                        const QDate& date) {
    // Emptied before the early return below, so a load that finds no usable year file leaves
    // nothing of the previous party behind.
    m_docs.clear();
    m_listed.clear();
    m_offers.clear();
    m_cnMaster = &cnMaster;
    m_newId = newId;
    m_oldId = oldId;
    YearFiles& yf = YearFiles::forCompany(newId, oldId);
    if (yf.years().isEmpty() || yf.mainOldId() != oldId) return;
    db::Connection& cn = yf.connection(0);
    // Compared with the first ten characters of DocDate, so an offer dated on this very day is
    // listed.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));

    // The offers, as LnkMdl::PendingForParty selects them.
    db::Recordset rs = cn.query(
        QStringLiteral(
            "SELECT n.LnkNew1Id, n.DocDate, n.DocPref, n.DocNo, n.DocType, n.TrnId, sp.DCNo, n.DocId FROM "
            "main.LnkNew1 n "
            "LEFT JOIN main.SP sp ON sp.SPId = n.TrnId AND trim(n.DocType) = '1' "
            "WHERE n.AgQDefId = ? AND n.ActId = ? AND n.NewId = ? AND substr(n.DocDate, 1, 10) <= ? "
            "AND NOT (upper(trim(ifnull(n.DocType, ''))) = '2' AND n.DocId = ?) "
            "AND NOT (upper(trim(ifnull(n.DocType, ''))) = '3' AND EXISTS (SELECT 1 FROM main.SPOrdSch s "
            "JOIN main.SPOrd o ON o.SPOrdId = s.SPOrdId WHERE s.SPOrdSchId = n.TrnId AND o.DocId = ?))"),
        {agQDefId, actId, newId, day, LnkMdl::kCancelledOrder, LnkMdl::kCancelledOrder});
    for (; !rs.eof(); rs.next()) {
        PendingDoc d;
        d.lnkNew1Id = rs.value(0).toInt();
        d.docDate = db::readDate(rs, 1);
        d.docNo = rs.value(2).toString() + number(rs, 3);
        d.docType = rs.value(4).toString().trimmed();
        d.trnId = rs.value(5).toInt();
        // The join to SP applies to type '1' only, so the challan number is taken for bills and
        // stays empty otherwise.
        if (d.docType == LnkMdl::kBill) d.dcNo = rs.value(6).toString();
        m_docs.append(d);
        // Keeps the number, kind, party and date as they were listed, for offer() to compare with
        // what the id stands for when the lines are read.
        m_listed.insert(d.lnkNew1Id, DocNumber{rs.value(2).toString(), db::readId(rs, 3),
                                               int(db::readId(rs, 7)), actId, d.docDate});
    }
    rs = db::Recordset();
    // By date, then by the text of prefix and number.
    std::stable_sort(m_docs.begin(), m_docs.end(), [](const PendingDoc& a, const PendingDoc& b) {
        // Within one date the numbers compare as text, so "A10" comes before "A9".
        if (a.docDate != b.docDate) return a.docDate < b.docDate;
        return a.docNo < b.docNo;
    });
}

std::optional<DocNumber> PendingLines::listed(qint32 lnkNew1Id) const {
    const auto it = m_listed.constFind(lnkNew1Id);
    if (it == m_listed.constEnd()) return std::nullopt;
    DocNumber n = *it;
    // The mark exists only once offer() has read the lines; before that the number is returned
    // without one.
    if (const auto read = m_offers.constFind(lnkNew1Id); read != m_offers.constEnd()) n.mark = read->mark;
    return n;
}

// The reference points into m_offers, where a later insert or load can make it invalid, so lines()
// and hasOfferedLines() copy what they need at once. A document found to have changed is stored as
// an empty offer, which stays empty until the next load.
const PendingLines::Offer& PendingLines::offer(qint32 lnkNew1Id) const {
    static const Offer none;
    const auto listed = m_listed.constFind(lnkNew1Id);
    if (listed == m_listed.constEnd()) return none;
    auto cached = m_offers.constFind(lnkNew1Id);
    if (cached != m_offers.constEnd()) return *cached;

    YearFiles& yf = YearFiles::forCompany(m_newId, m_oldId);
    // The listed document may have been deleted since and its offer key given
    // to another one: that one's lines are not shown under the listed number.
    if (!StillShown(yf.connection(0), kOfferTable, lnkNew1Id, *listed))
        return *m_offers.insert(lnkNew1Id, {});
    // The offer's rows as the lines below are read from them.
    Offer o;
    // Taken before the lines are read: if the rows change in between, the mark is older than the
    // lines and a later comparison can still notice the change.
    o.mark = DocMark(yf.connection(0), kOfferTable, lnkNew1Id);
    const LnkMdl::PendingByProduct pending = LnkMdl::PendingForOffer(m_newId, m_oldId, lnkNew1Id);

    // Every line of the offer; each that still holds some of its product's
    // pending quantity is a row of its own.
    QList<qint32> prdIds;
    // Holds, for each product, what is left on each line by its SrNo, so that lineRemainders()
    // runs once for a product however many lines it has.
    QHash<qint32, QMap<int, Currency>> remainders;
    db::Recordset rs =
        yf.connection(0).query(QStringLiteral("SELECT PrdId, LnkNew2Id, Rate, SrNo FROM main.LnkNew2 "
                                              "WHERE LnkNew1Id = ? ORDER BY PrdId, SrNo, LnkNew2Id"),
                               {lnkNew1Id});
    for (; !rs.eof(); rs.next()) {
        // Set before the balance is tested, so hasOfferedLines() is true even when every line is
        // used up. That tells an exhausted offer from one with no lines at all.
        o.offered = true;
        PendingLine l;
        l.prdId = rs.value(0).toInt();
        l.poSrNo = rs.value(3).toInt();
        auto r = remainders.find(l.prdId);
        if (r == remainders.end()) r = remainders.insert(l.prdId, pending.value(l.prdId).lineRemainders());
        // A line with no entry among the remainders gets a zero balance and is skipped by the next
        // test.
        l.balance = r->value(l.poSrNo);
        if (l.balance <= Currency()) continue;
        l.rate = db::readMoney(rs, 2).round(2);
        l.lnkNew2Id = rs.value(1).toInt();
        l.lnkNew1Id = lnkNew1Id;
        o.lines.append(l);
        // Comparing with the last id is enough to avoid duplicates because the query orders by
        // PrdId: rows for 7, 7, 9 give 7, 9. Another order would need a real search.
        if (prdIds.isEmpty() || prdIds.last() != l.prdId) prdIds.append(l.prdId);
    }
    rs = db::Recordset();

    const QHash<qint32, Product> names = products(*m_cnMaster, m_newId, prdIds);
    // A product not found for the company leaves its code and name empty; the line itself stays.
    for (PendingLine& l : o.lines) {
        const Product p = names.value(l.prdId);
        l.prdCode = p.code;
        l.prdName = p.name;
    }
    // In the source's own line order.
    std::stable_sort(o.lines.begin(), o.lines.end(), [](const PendingLine& a, const PendingLine& b) {
        // Undoes the product order that the query needed. Lines sharing a position fall back to
        // their id, so the order is the same each time.
        if (a.poSrNo != b.poSrNo) return a.poSrNo < b.poSrNo;
        return a.lnkNew2Id < b.lnkNew2Id;
    });
    return *m_offers.insert(lnkNew1Id, o);
}

} // namespace docservices
