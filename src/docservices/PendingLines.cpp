#include "docservices/PendingLines.h"

#include "core/Globals.h"
#include "docservices/LnkMdl.h"
#include "docservices/YearFiles.h"

#include <algorithm>

namespace docservices {

namespace {

QString number(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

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
        db::Recordset rs = Globals::cnMaster.query(QStringLiteral("SELECT PrdId, PrdCode, PrdName FROM PrdMst WHERE NewId = ? "
                                                                  "AND PrdId IN (%1)")
                                                       .arg(marks.join(QStringLiteral(", "))),
                                                   params);
        for (; !rs.eof(); rs.next()) out.insert(rs.value(0).toInt(), {rs.value(1).toString(), rs.value(2).toString()});
    }
    return out;
}

} // namespace

void PendingLines::load(int newId, int oldId, qint32 agQDefId, qint32 actId, const QDate& date) {
    m_docs.clear();
    m_lines.clear();
    m_offered.clear();
    YearFiles& yf = YearFiles::forCompany(newId, oldId);
    if (yf.years().isEmpty() || yf.mainOldId() != oldId) return;
    db::Connection& cn = yf.connection(0);
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));

    // The offers, as LnkMdl::PendingForParty selects them.
    db::Recordset rs = cn.query(
        QStringLiteral("SELECT n.LnkNew1Id, n.DocDate, n.DocPref, n.DocNo, n.DocType, n.TrnId, sp.DCNo FROM main.LnkNew1 n "
                       "LEFT JOIN main.SP sp ON sp.SPId = n.TrnId AND trim(n.DocType) = '1' "
                       "WHERE n.AgQDefId = ? AND n.ActId = ? AND n.NewId = ? AND substr(n.DocDate, 1, 10) <= ? "
                       "AND NOT (upper(trim(ifnull(n.DocType, ''))) = '2' AND n.DocId = ?) "
                       "AND NOT (upper(trim(ifnull(n.DocType, ''))) = '3' AND EXISTS (SELECT 1 FROM main.SPOrdSch s "
                       "JOIN main.SPOrd o ON o.SPOrdId = s.SPOrdId WHERE s.SPOrdSchId = n.TrnId AND o.DocId = ?))"),
        {agQDefId, actId, newId, day, LnkMdl::kCancelledOrder, LnkMdl::kCancelledOrder});
    for (; !rs.eof(); rs.next()) {
        PendingDoc d;
        d.lnkNew1Id = rs.value(0).toInt();
        d.docDate = QDate::fromString(rs.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        d.docNo = rs.value(2).toString() + number(rs.value(3));
        d.docType = rs.value(4).toString().trimmed();
        d.trnId = rs.value(5).toInt();
        if (d.docType == LnkMdl::kBill) d.dcNo = rs.value(6).toString();
        m_docs.append(d);
    }
    rs = db::Recordset();
    // By date, then by the text of prefix and number.
    std::stable_sort(m_docs.begin(), m_docs.end(), [](const PendingDoc& a, const PendingDoc& b) {
        if (a.docDate != b.docDate) return a.docDate < b.docDate;
        return a.docNo < b.docNo;
    });
    if (m_docs.isEmpty()) return;

    const QHash<qint32, LnkMdl::PendingByProduct> pending = LnkMdl::PendingForParty(newId, oldId, agQDefId, actId, date);

    // The first line (by SrNo) of every product of every listed offer.
    QHash<qint32, QList<PendingLine>> firstLines;
    QList<qint32> prdIds;
    rs = cn.query(QStringLiteral("SELECT n2.LnkNew1Id, n2.PrdId, n2.LnkNew2Id, n2.Rate, n2.SrNo FROM main.LnkNew1 n "
                                 "JOIN main.LnkNew2 n2 ON n2.LnkNew1Id = n.LnkNew1Id "
                                 "WHERE n.AgQDefId = ? AND n.ActId = ? AND n.NewId = ? AND substr(n.DocDate, 1, 10) <= ? "
                                 "ORDER BY n2.LnkNew1Id, n2.PrdId, n2.SrNo, n2.LnkNew2Id"),
                  {agQDefId, actId, newId, day});
    qint32 lastOffer = 0, lastPrd = 0;
    bool any = false;
    for (; !rs.eof(); rs.next()) {
        const qint32 offer = rs.value(0).toInt();
        const qint32 prd = rs.value(1).toInt();
        m_offered.insert(offer, true);
        if (any && offer == lastOffer && prd == lastPrd) continue;
        any = true;
        lastOffer = offer;
        lastPrd = prd;
        const Currency left = pending.value(offer).value(prd).pending();
        if (left <= Currency()) continue;
        PendingLine l;
        l.prdId = prd;
        l.balance = left;
        l.rate = Currency::fromVariant(rs.value(3)).round(2);
        l.lnkNew2Id = rs.value(2).toInt();
        l.lnkNew1Id = offer;
        l.poSrNo = rs.value(4).toInt();
        firstLines[offer].append(l);
        prdIds.append(prd);
    }
    rs = db::Recordset();

    std::sort(prdIds.begin(), prdIds.end());
    prdIds.erase(std::unique(prdIds.begin(), prdIds.end()), prdIds.end());
    const QHash<qint32, Product> names = products(newId, prdIds);
    for (auto it = firstLines.begin(); it != firstLines.end(); ++it) {
        QList<PendingLine>& lines = it.value();
        for (PendingLine& l : lines) {
            const Product p = names.value(l.prdId);
            l.prdCode = p.code;
            l.prdName = p.name;
        }
        // The list orders its lines by the text of the offered line's id.
        std::stable_sort(lines.begin(), lines.end(), [](const PendingLine& a, const PendingLine& b) {
            return QString::number(a.lnkNew2Id) < QString::number(b.lnkNew2Id);
        });
        m_lines.insert(it.key(), lines);
    }
}

} // namespace docservices
