#include "reports/ExciseWork.h"

#include "docservices/mdlLinkQry.h"

#include "platform/db/Values.h"
#include "reports/ThreadFeed.h"
#include "reports/ValueRow.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace reports {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

Currency cur(const QVariant& v) {
    return db::readMoney(v, QStringLiteral("excise register"));
}
double dbl(const Currency& c) {
    return c.toDouble();
}
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
QString day(const QDate& d) {
    return d.toString(kDay);
}

// "PI/" + 12 -> "PI/12"; a whole number never shows decimals.
QString docNumber(const QVariant& pref, const QVariant& no) {
    if (no.typeId() == QMetaType::LongLong) return text(pref) + QString::number(no.toLongLong());
    QString n = text(no);
    if (!no.isNull()) {
        bool ok = false;
        const double v = no.toDouble(&ok);
        if (ok) n = Currency::fromDouble(v).toString();
    }
    return text(pref) + n;
}

} // namespace

QList<DStockRow> dailyStockRows(db::Connection& cnYear, int newId, int oldId, qint64 productId) {
    QList<DStockRow> out;
    // The product's lines first (CROSS JOIN keeps that order), then their bills: reading every
    // sale and receipt of the year instead would grow with all of them.
    db::Recordset rs = cnYear.query(
        QStringLiteral(
            "SELECT SPDet.PrdId, substr(SP.DocDate, 1, 10), SP.DocId, SPDet.Qty, SPDet.Rate, "
            "SPDet.ExRate, SP.DocPref, SP.DocNo FROM SPDet CROSS JOIN SP WHERE SP.SPId = SPDet.SPId "
            "AND SPDet.PrdId = ? AND SP.NewId = ? AND SP.OldId = ? AND SP.DocId IN (?, ?, ?, ?) "
            "ORDER BY substr(SP.DocDate, 1, 10), CASE WHEN SP.DocId IN (?, ?) THEN 0 ELSE 1 END, "
            "SP.SPId, SPDet.SrNo, SPDet.SPDetId"),
        {productId, newId, oldId, exkind::Receipt1, exkind::Receipt2, exkind::Issue1, exkind::SalesBill,
         exkind::Receipt1, exkind::Receipt2});
    Currency balance;
    for (; !rs.eof(); rs.next()) {
        DStockRow r;
        r.prdId = rs.value(0).toLongLong();
        r.docDate = text(rs.value(1));
        const int docId = rs.value(2).toInt();
        const Currency qty = cur(rs.value(3));
        const bool receipt = docId == exkind::Receipt1 || docId == exkind::Receipt2;
        r.balance = balance;
        if (receipt) {
            r.qty1 = qty;
        } else {
            r.qty2 = qty;
            r.amt1 = Currency::mulDiv(cur(rs.value(4)), qty, Currency(1), 2);
            // An empty rate reads 0: no duty on that issue.
            if (qty > Currency()) r.exRate = cur(rs.value(5));
            r.exAmt = Currency::mulDiv(r.amt1, r.exRate, Currency(100), 2);
            r.amt2 = Currency::mulDiv(r.exAmt, Currency(2), Currency(100), 2);
        }
        r.tQty1 = balance + r.qty1;
        balance = balance + r.qty1 - r.qty2;
        r.tQty2 = balance;
        r.remark = docNumber(rs.value(6), rs.value(7));
        out.append(r);
    }
    return out;
}

qint64 DStockRun::fill(db::Connection& cnWork, db::Connection& cnYear, int newId, int oldId, qint64 productId,
                       const ExciseProgress& progress) {
    const QList<DStockRow> rows = dailyStockRows(cnYear, newId, oldId, productId);
    db::Transaction t(cnWork);
    if (m_lastRun != 0) cnWork.execute(QStringLiteral("DELETE FROM TmpDStock WHERE TmpId = ?"), {m_lastRun});
    const qint64 runId =
        cnWork.scalar(QStringLiteral("SELECT ifnull(max(TmpId), 0) + 1 FROM TmpDStock")).toLongLong();
    int done = 0;
    for (const DStockRow& r : rows) {
        cnWork.execute(
            QStringLiteral("INSERT INTO TmpDStock (TmpId, PrdId, DocDate, Balance, Qty1, Qty2, TQty1, Amt1, "
                           "ExRate, ExAmt, TQty2, Amt2, Remark, SrNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {runId, r.prdId, r.docDate, dbl(r.balance), dbl(r.qty1), dbl(r.qty2), dbl(r.tQty1), dbl(r.amt1),
             dbl(r.exRate), dbl(r.exAmt), dbl(r.tQty2), dbl(r.amt2), r.remark, done + 1});
        if (progress) progress(++done, int(rows.size()));
    }
    t.commit();
    m_lastRun = runId;
    return runId;
}

void DStockRun::clear(db::Connection& cnWork) {
    if (m_lastRun == 0) return;
    db::Transaction t(cnWork);
    cnWork.execute(QStringLiteral("DELETE FROM TmpDStock WHERE TmpId = ?"), {m_lastRun});
    t.commit();
    m_lastRun = 0;
}

QString dailyStockSelection(qint64 runId, const QDate& from, const QDate& to) {
    auto dt = [](const QDate& d) {
        return QStringLiteral("DateTime(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
    };
    return QStringLiteral(
               "{TmpDStock.TmpId} = %1 and {TmpDStock.DocDate} >= %2 and {TmpDStock.DocDate} <= %3 ")
        .arg(runId)
        .arg(dt(from), dt(to));
}

QDate monthStart(const QDate& d) {
    return QDate(d.year(), d.month(), 1);
}
QDate monthEnd(const QDate& d) {
    return QDate(d.year(), d.month(), d.daysInMonth());
}

namespace {

// Each product's sums over the sales rows added, and the rates of its first
// row among them (lowest EX1Id). Summed here rather than grouped in SQL,
// which would sort every row of the months.
class SalesSums {
public:
    // Columns from `first` on: ExPrdId, EX1Id, ExAmt, ETAmt, ExQty, AssVal, ExRate, ETRate.
    template <typename Row> void add(const Row& rs, int first) {
        Sum& p = m_sums[rs.value(first).toLongLong()];
        const qint64 id = rs.value(first + 1).toLongLong();
        p.sold.exVal += cur(rs.value(first + 2));
        p.sold.etVal += cur(rs.value(first + 3));
        p.sold.qty += cur(rs.value(first + 4));
        p.sold.assVal += cur(rs.value(first + 5));
        if (p.firstId == 0 || id < p.firstId) {
            p.firstId = id;
            p.exRate = rs.value(first + 6);
            p.etRate = rs.value(first + 7);
        }
    }
    ER1Sales result() const {
        ER1Sales out;
        out.reserve(m_sums.size());
        for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
            ER1Sold s = it->sold;
            s.exRate = cur(it->exRate);
            s.etRate = cur(it->etRate);
            out.insert(it.key(), s);
        }
        return out;
    }

private:
    struct Sum {
        ER1Sold sold;
        qint64 firstId = 0;
        QVariant exRate, etRate;
    };
    QHash<qint64, Sum> m_sums;
};

} // namespace

ER1Sales er1Sales(db::Connection& cnYear, int newId, int oldId, const QDate& from, const QDate& to) {
    const QString fromMonth = from.toString(QStringLiteral("yyyy-MM"));
    const QString toMonth = to.toString(QStringLiteral("yyyy-MM"));
    // Every month string of the range sorts from its first month on and before the month after it.
    const QString afterMonth = monthStart(to).addMonths(1).toString(QStringLiteral("yyyy-MM"));
    SalesSums sums;
    for (db::Recordset rs = cnYear.query(
             QStringLiteral(
                 "SELECT ExPrdId, EX1Id, ExAmt, ETAmt, ExQty, AssVal, ExRate, ETRate FROM EX1 "
                 "WHERE NewId = ? AND OldId = ? AND ExDocId = ? AND ExDocDate >= ? AND "
                 "ExDocDate < ? AND substr(ExDocDate, 1, 7) >= ? AND substr(ExDocDate, 1, 7) <= ?"),
             {newId, oldId, exkind::SalesBill, fromMonth, afterMonth, fromMonth, toMonth});
         !rs.eof(); rs.next())
        sums.add(rs, 0);
    return sums.result();
}

QList<ER1Row> er1Rows(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId,
                      const QDate& from, const QDate& to) {
    return er1Rows(cnMaster, newId, er1Sales(cnYear, newId, oldId, from, to));
}

QList<ER1Row> er1Rows(db::Connection& cnMaster, int newId, const ER1Sales& sold) {
    // The products by head, the last first, each with the short name of its unit.
    QList<ER1Row> out;
    QString current; // the head of the last row, whole
    bool rated = false;
    for (db::Recordset prd = cnMaster.query(
             QStringLiteral("SELECT upper(trim(ifnull(PrdChaptHead, ''))) AS Head, PrdId, PrdUnit1Id, "
                            "(SELECT UnitSName FROM UnitMst WHERE UnitMst.UnitId = PrdMst.PrdUnit1Id) "
                            "FROM PrdMst WHERE NewId = ? ORDER BY Head, PrdId DESC"),
             {newId});
         !prd.eof(); prd.next()) {
        const QString head = prd.value(0).toString();
        if (out.isEmpty() || head != current) {
            ER1Row row;
            row.head = head.left(20);
            out.append(row);
            current = head;
            rated = false;
        }
        ER1Row& row = out.last();
        if (row.unit.isEmpty() && !prd.value(2).isNull()) row.unit = text(prd.value(3)).left(10);
        const auto it = sold.constFind(prd.value(1).toLongLong());
        if (it == sold.cend()) continue;
        row.exVal += it->exVal;
        row.etVal += it->etVal;
        row.totQty += it->qty;
        row.totAssVal += it->assVal;
        // Products come last first: the first one with a sale gives the rates.
        if (!rated) {
            row.exRate = it->exRate;
            row.etRate = it->etRate;
            rated = true;
        }
    }
    return out;
}

qint64 ER1Run::fill(db::Connection& cnYear, db::Connection& cnMaster, int newId, int oldId, const QDate& from,
                    const QDate& to, const ER1Sales* sold) {
    const QList<ER1Row> rows =
        sold ? er1Rows(cnMaster, newId, *sold) : er1Rows(cnYear, cnMaster, newId, oldId, from, to);
    db::Transaction t(cnYear);
    if (m_lastRun != 0) cnYear.execute(QStringLiteral("DELETE FROM ER1 WHERE ER1Id = ?"), {m_lastRun});
    const qint64 runId =
        cnYear.scalar(QStringLiteral("SELECT ifnull(max(ER1Id), 0) + 1 FROM ER1")).toLongLong();
    for (const ER1Row& r : rows)
        cnYear.execute(
            QStringLiteral("INSERT INTO ER1 (ER1Id, FrDate, ToDate, ChptHdNo, Unit, TotQty, TotAssVal, "
                           "ExRate, ExVal, ETRate, ETVal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {runId, day(from), day(to), r.head, r.unit, dbl(r.totQty), dbl(r.totAssVal), dbl(r.exRate),
             dbl(r.exVal), dbl(r.etRate), dbl(r.etVal)});
    t.commit();
    m_lastRun = runId;
    return runId;
}

void ER1Run::clear(db::Connection& cnYear) {
    if (m_lastRun == 0) return;
    db::Transaction t(cnYear);
    cnYear.execute(QStringLiteral("DELETE FROM ER1 WHERE ER1Id = ?"), {m_lastRun});
    t.commit();
    m_lastRun = 0;
}

QString salesBillList(db::Connection& cnYear, int newId, int oldId, const QString& isPay, const QDate& from,
                      const QDate& to, int limit) {
    QString list;
    QSet<QString> seen;
    // Read in the register's order through the index of marked bills (the unary plus keeps the
    // day index out of it), so that the read stops once the list is full.
    db::Recordset rs = cnYear.query(
        QStringLiteral("SELECT ExDocPref, ExDocNo FROM EX1 WHERE NewId = ? AND OldId = ? AND ExDocId = ? "
                       "AND IsPay = ? AND substr(+ExDocDate, 1, 10) >= ? AND substr(+ExDocDate, 1, 10) <= ? "
                       "ORDER BY EX1Id"),
        {newId, oldId, exkind::SalesBill, isPay, day(from), day(to)});
    for (; !rs.eof(); rs.next()) {
        const QString no = docNumber(rs.value(0), rs.value(1));
        if (seen.contains(no.toUpper())) continue;
        seen.insert(no.toUpper());
        const QString next = list.isEmpty() ? no : list + QStringLiteral(", ") + no;
        // A number that does not fit whole is left out with all after it.
        if (next.size() > limit) break;
        list = next;
    }
    return list;
}

namespace {

// The credit movements in date and register order (the day index gives
// them so), each handed over with its running balances. With `sales`, the
// same read also sums every sales bill of the days for form ER-1.
template <typename Visit>
void eachCenvatEntry(db::Connection& cnYear, int newId, int oldId, const QDate& from, const QDate& to,
                     const Currency& openEX, const Currency& openET, SalesSums* sales, Visit visit) {
    // Column 6 tells a credit movement: every purchase invoice, and the sales bills paid from the
    // credit. With the sales asked for, every sales bill is read, the others only to be summed.
    db::Recordset rs =
        sales ? cnYear.query(QStringLiteral("SELECT EX1Id, ExDocId, ExAmt, ETAmt, ExDocPref, ExDocNo, "
                                            "(ExDocId = ? OR IsPay = '1'), ExPrdId, EX1Id, ExAmt, ETAmt, "
                                            "ExQty, AssVal, ExRate, ETRate FROM EX1 WHERE NewId = ? AND "
                                            "OldId = ? AND +ExDocId IN (?, ?) AND substr(ExDocDate, 1, 10) "
                                            ">= ? AND substr(ExDocDate, 1, 10) <= ? "
                                            "ORDER BY substr(ExDocDate, 1, 10), EX1Id"),
                             {exkind::PurchaseInvoice, newId, oldId, exkind::PurchaseInvoice,
                              exkind::SalesBill, day(from), day(to)})
              : cnYear.query(QStringLiteral("SELECT EX1Id, ExDocId, ExAmt, ETAmt, ExDocPref, ExDocNo, 1 "
                                            "FROM EX1 WHERE NewId = ? AND OldId = ? AND (ExDocId = ? OR "
                                            "(ExDocId = ? AND IsPay = '1')) AND substr(ExDocDate, 1, 10) "
                                            ">= ? AND substr(ExDocDate, 1, 10) <= ? "
                                            "ORDER BY substr(ExDocDate, 1, 10), EX1Id"),
                             {newId, oldId, exkind::PurchaseInvoice, exkind::SalesBill, day(from), day(to)});
    const QString purchaseKind = QStringLiteral("Purchase"), salesKind = QStringLiteral("Sales");
    Currency balEX = openEX, balET = openET;
    int seqNo = 0;
    auto take = [&](const ValueRow& at) {
        const bool purchaseRow = at.value(1).toInt() == exkind::PurchaseInvoice;
        if (sales && !purchaseRow) sales->add(at, 7);
        if (at.value(6).toInt() != 1) return; // a bill not paid from the credit
        CenvatEntry e;
        e.ex1Id = at.value(0).toLongLong();
        e.seqNo = ++seqNo;
        e.docNo = docNumber(at.value(4), at.value(5));
        if (purchaseRow) {
            e.kind = purchaseKind;
            e.crEX = cur(at.value(2));
            e.crET = cur(at.value(3));
        } else {
            e.kind = salesKind;
            e.drEX = cur(at.value(2));
            e.drET = cur(at.value(3));
        }
        balEX = balEX + e.crEX - e.drEX;
        balET = balET + e.crET - e.drET;
        e.balEX = balEX;
        e.balET = balET;
        visit(std::move(e));
    };
    // A thread of the feed steps the register and copies its rows out; this one works them.
    constexpr size_t kChunkRows = 256;
    ThreadFeed<db::RawRows> feed(
        [&rs](const ThreadFeed<db::RawRows>::Put& put) {
            db::RawRows chunk;
            for (; !rs.eof(); rs.next()) {
                rs.appendTo(chunk);
                if (chunk.rows() == kChunkRows) {
                    put(std::move(chunk), 1);
                    chunk = db::RawRows();
                }
            }
            if (chunk.rows() > 0) put(std::move(chunk), 1);
        },
        4, 4);
    std::vector<QVariant> values, previous;
    const ValueRow row{values};
    while (ThreadFeed<db::RawRows>::Batch* batch = feed.next())
        for (const db::RawRows& chunk : *batch)
            for (size_t r = 0; r < chunk.rows(); ++r) {
                std::swap(values, previous);
                chunk.toValues(r, values, r > 0 ? &previous : nullptr);
                take(row);
            }
}

// CvtEntry keyed by its order, so that a report reads it in that order without sorting.
void createCvtEntry(db::Connection& figures) {
    figures.execute(QStringLiteral(
        "CREATE TABLE CvtEntry (SeqNo INTEGER PRIMARY KEY, EX1Id INTEGER, DocNo TEXT, Kind TEXT, "
        "CrEX REAL, DrEX REAL, BalEX REAL, CrET REAL, DrET REAL, BalET REAL)"));
}

class CvtWriter {
public:
    explicit CvtWriter(db::Connection& figures)
        : m_insert(figures,
                   QStringLiteral("INSERT INTO CvtEntry (SeqNo, EX1Id, DocNo, Kind, CrEX, DrEX, BalEX, "
                                  "CrET, DrET, BalET) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {}
    void write(const CenvatEntry& e) {
        m_insert.bind(1, qint64(e.seqNo));
        m_insert.bind(2, e.ex1Id);
        m_insert.bind(3, e.docNo);
        m_insert.bind(4, e.kind);
        m_insert.bind(5, dbl(e.crEX));
        m_insert.bind(6, dbl(e.drEX));
        m_insert.bind(7, dbl(e.balEX));
        m_insert.bind(8, dbl(e.crET));
        m_insert.bind(9, dbl(e.drET));
        m_insert.bind(10, dbl(e.balET));
        m_insert.run();
    }

private:
    db::Statement m_insert;
};

} // namespace

QList<CenvatEntry> cenvatEntries(db::Connection& cnYear, int newId, int oldId, const QDate& from,
                                 const QDate& to, const Currency& openEX, const Currency& openET) {
    QList<CenvatEntry> out;
    eachCenvatEntry(cnYear, newId, oldId, from, to, openEX, openET, nullptr,
                    [&out](CenvatEntry&& e) { out.append(std::move(e)); });
    return out;
}

CenvatCredit writeCenvatCredit(db::Connection& figures, db::Connection& cnYear, const db::Key& key, int newId,
                               int oldId, const QDate& from, const QDate& to, ER1Sales* sales) {
    CenvatCredit c;
    const mdlLinkQry::CenvatBal open = mdlLinkQry::GetCenvatBals(from);
    c.openEX = open.ex;
    c.openET = open.et;
    c.closeEX = c.openEX;
    c.closeET = c.openET;
    // Each movement is written as it is read, the read running ahead on a thread of its own: a
    // long account needs no more memory than a short one. A fault on either side ends the feed
    // (its destructor stops and joins the reader) before the transaction rolls back.
    // The feed's thread reads through a connection of its own, without a lock per call.
    db::Connection reader;
    reader.open(cnYear.path(), key, db::Connection::Threads::OneThreadAtATime);
    db::Transaction t(figures);
    createCvtEntry(figures);
    CvtWriter writer(figures);
    SalesSums sums;
    {
        SalesSums* into = sales ? &sums : nullptr;
        ThreadFeed<CenvatEntry> feed([&](const ThreadFeed<CenvatEntry>::Put& put) {
            eachCenvatEntry(reader, newId, oldId, from, to, c.openEX, c.openET, into,
                            [&put](CenvatEntry&& e) { put(std::move(e), 1); });
        });
        while (const ThreadFeed<CenvatEntry>::Batch* batch = feed.next())
            for (const CenvatEntry& e : *batch) {
                writer.write(e);
                c.closeEX = e.balEX;
                c.closeET = e.balET;
            }
    }
    t.commit();
    if (sales) *sales = sums.result();
    return c;
}

QString exciseFormulaDate(const QDate& d) {
    return QStringLiteral("date(%1,%2,%3)")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString balanceText(const Currency& value) {
    return value.toString(2);
}

} // namespace reports
