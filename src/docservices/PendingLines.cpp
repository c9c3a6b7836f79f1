#include "docservices/PendingLines.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/StoreChecks.h"
#include "docservices/YearFiles.h"
#include "platform/db/Values.h"

#include <algorithm>

namespace docservices {

namespace {

QString number(const db::Recordset& rs, int index) {
    return rs.value(index).isNull() ? QString() : QString::number(db::readId(rs, index));
}

struct Product {
    QString code;
    QString name;
};

// Code and name of the listed products of the company.
QHash<qint32, Product> products(int newId, const QList<qint32>& ids) {
    QHash<qint32, Product> out;
    constexpr int chunk = 500;
    for (qsizetype i = 0; i < ids.size(); i += chunk) {
        QStringList marks;
        QVariantList params{newId};
        for (qsizetype j = i; j < qMin(ids.size(), i + chunk); ++j) {
            marks << QStringLiteral("?");
            params << ids[j];
        }
        db::Recordset rs = Globals::cnMaster.query(
            QStringLiteral("SELECT PrdId, PrdCode, PrdName FROM PrdMst WHERE NewId = ? "
                           "AND PrdId IN (%1)")
                .arg(marks.join(QStringLiteral(", "))),
            params);
        for (; !rs.eof(); rs.next())
            out.insert(rs.value(0).toInt(), {rs.value(1).toString(), rs.value(2).toString()});
    }
    return out;
}

} // namespace

QList<Currency> ShareOut(const QList<Currency>& offered, const Currency& pending) {
    QList<Currency> shares(offered.size());
    if (pending <= Currency() || offered.isEmpty()) return shares;
    Currency left = pending;
    for (qsizetype i = offered.size() - 1; i >= 0 && left > Currency(); --i) {
        if (offered[i] <= Currency()) continue;
        shares[i] = qMin(offered[i], left);
        left -= shares[i];
    }
    if (left > Currency()) {
        const auto first =
            std::find_if(offered.begin(), offered.end(), [](const Currency& q) { return q > Currency(); });
        shares[first == offered.end() ? 0 : first - offered.begin()] += left;
    }
    return shares;
}

void PendingLines::load(int newId, int oldId, qint32 agQDefId, qint32 actId, const QDate& date) {
    m_docs.clear();
    m_listed.clear();
    m_offers.clear();
    m_newId = newId;
    m_oldId = oldId;
    YearFiles& yf = YearFiles::forCompany(newId, oldId);
    if (yf.years().isEmpty() || yf.mainOldId() != oldId) return;
    db::Connection& cn = yf.connection(0);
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
        if (d.docType == LnkMdl::kBill) d.dcNo = rs.value(6).toString();
        m_docs.append(d);
        m_listed.insert(d.lnkNew1Id, DocNumber{rs.value(2).toString(), db::readId(rs, 3),
                                               int(db::readId(rs, 7)), actId, d.docDate});
    }
    rs = db::Recordset();
    // By date, then by the text of prefix and number.
    std::stable_sort(m_docs.begin(), m_docs.end(), [](const PendingDoc& a, const PendingDoc& b) {
        if (a.docDate != b.docDate) return a.docDate < b.docDate;
        return a.docNo < b.docNo;
    });
}

std::optional<DocNumber> PendingLines::listed(qint32 lnkNew1Id) const {
    const auto it = m_listed.constFind(lnkNew1Id);
    if (it == m_listed.constEnd()) return std::nullopt;
    DocNumber n = *it;
    if (const auto read = m_offers.constFind(lnkNew1Id); read != m_offers.constEnd()) n.mark = read->mark;
    return n;
}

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
    o.mark = DocMark(yf.connection(0), kOfferTable, lnkNew1Id);
    const LnkMdl::PendingByProduct pending = LnkMdl::PendingForOffer(m_newId, m_oldId, lnkNew1Id);

    // Every line of the offer, by product in source order; each line that
    // holds a share of its product's pending quantity is a row of its own.
    QList<qint32> prdIds;
    db::Recordset rs =
        yf.connection(0).query(QStringLiteral("SELECT PrdId, LnkNew2Id, Rate, SrNo, Qty FROM main.LnkNew2 "
                                              "WHERE LnkNew1Id = ? ORDER BY PrdId, SrNo, LnkNew2Id"),
                               {lnkNew1Id});
    QList<PendingLine> product; // the lines of one product
    QList<Currency> offered;
    auto shareOut = [&] {
        if (product.isEmpty()) return;
        const qint32 prd = product.first().prdId;
        const QList<Currency> shares = ShareOut(offered, pending.value(prd).pending());
        for (int i = 0; i < product.size(); ++i) {
            if (shares[i] <= Currency()) continue;
            product[i].balance = shares[i];
            o.lines.append(product[i]);
            if (prdIds.isEmpty() || prdIds.last() != prd) prdIds.append(prd);
        }
        product.clear();
        offered.clear();
    };
    for (; !rs.eof(); rs.next()) {
        o.offered = true;
        PendingLine l;
        l.prdId = rs.value(0).toInt();
        if (!product.isEmpty() && product.first().prdId != l.prdId) shareOut();
        l.rate = db::readMoney(rs, 2).round(2);
        l.lnkNew2Id = rs.value(1).toInt();
        l.lnkNew1Id = lnkNew1Id;
        l.poSrNo = rs.value(3).toInt();
        product.append(l);
        offered.append(db::readMoney(rs, 4));
    }
    shareOut();
    rs = db::Recordset();

    const QHash<qint32, Product> names = products(m_newId, prdIds);
    for (PendingLine& l : o.lines) {
        const Product p = names.value(l.prdId);
        l.prdCode = p.code;
        l.prdName = p.name;
    }
    // In the source's own line order.
    std::stable_sort(o.lines.begin(), o.lines.end(), [](const PendingLine& a, const PendingLine& b) {
        if (a.poSrNo != b.poSrNo) return a.poSrNo < b.poSrNo;
        return a.lnkNew2Id < b.lnkNew2Id;
    });
    return *m_offers.insert(lnkNew1Id, o);
}

} // namespace docservices
