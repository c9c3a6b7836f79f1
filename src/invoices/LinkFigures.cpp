/*
 * Traces picked invoice lines back to the order or bill they came from, reads the rates found
 * there, and copies them into the excise and charges invoice models. ReadLineSources does the
 * tracing: from a line's offer it steps back through the link tables, turns a schedule into its
 * order and picks the matching order line. Its result runs parallel to the picked list, and
 * TakeOrderLines pairs sources with invoice lines by index, so neither list may be reordered in
 * between. The Read functions touch the database; the Take functions work on models in memory.
 */
#include "invoices/LinkFigures.h"

#include "bills/LinkSource.h"
#include "orders/ChargeChain.h"
#include "platform/db/Values.h"

#include <QHash>
#include <QSet>

namespace invoices {

// The figures stay as read; rounding is left to whoever takes them. The order by SrNo matters,
// because FirstOfProduct and the fallback to the order's first line both rely on it.
QList<OrderLineFigures> ReadOrderLines(db::Connection& cnYear, qint32 spOrdId) {
    QList<OrderLineFigures> lines;
    for (db::Recordset d = cnYear.query(
             QStringLiteral("SELECT SrNo, PrdId, Rate, Disc1Rate, PackChrgRate, ExRate, EDRate, PrdExt3, "
                            "DRemark, PackChrgVal FROM SPOrdDet WHERE SPOrdId = ? ORDER BY SrNo"),
             {spOrdId});
         !d.eof(); d.next()) {
        OrderLineFigures o;
        o.srNo = int(db::readId(d, 0));
        o.prdId = qint32(db::readId(d, 1));
        o.rate = db::readMoney(d, 2);
        o.discRate = db::readMoney(d, 3);
        o.packRate = db::readMoney(d, 4);
        o.cessRate = db::readMoney(d, 5);
        o.dutyRate = db::readMoney(d, 6);
        o.ext3 = d.value(7).toString();
        o.remark = d.value(8).toString();
        o.packVal = db::readMoney(d, 9);
        lines.append(o);
    }
    return lines;
}

// The result points into `lines`, so it holds only while that list lives and is not changed.
const OrderLineFigures* FirstOfProduct(const QList<OrderLineFigures>& lines, qint32 prdId) {
    for (const OrderLineFigures& o : lines)
        if (o.prdId == prdId) return &o;
    return nullptr;
}

const OrderLineFigures* OwnOrderLine(const QList<OrderLineFigures>& lines, const QString& srNo, qint32 prdId,
                                     const std::optional<Currency>& rate) {
    for (const OrderLineFigures& o : lines)
        if (QString::number(o.srNo) == srNo.trimmed() && o.prdId == prdId) return &o;
    if (rate)
        for (const OrderLineFigures& o : lines)
            if (o.prdId == prdId && o.rate == *rate) return &o;
    return FirstOfProduct(lines, prdId);
}

Currency OrderDutyRate(const QList<OrderLineFigures>& lines, qint32 prdId) {
    const OrderLineFigures* first = FirstOfProduct(lines, prdId);
    return orders::R2((first ? first : &lines.first())->dutyRate);
}

namespace {

// Must normalise as the SQL here does with upper(trim(ifnull(DocType, ''))), since the result is
// bound against that expression.
QString family(const QString& docType) {
    return docType.trimmed().toUpper();
}

// A line of a document: its family, row and position.
struct DocLine {
    QString docType;
    qint32 trnId = 0;
    QString srNo;
};

// The position (from 0) of line `srNo` among the lines of product `prdId`
// that the document offers; -1 when it offers no such line.
int rankAmongProduct(db::Connection& cnYear, const DocLine& at, qint32 prdId) {
    // When the document has several offers, the one with the lowest LnkNew1Id counts. With the
    // product on serials 2, 5 and 9, a line at 5 has rank 1.
    db::Recordset r = cnYear.query(
        QStringLiteral("SELECT SrNo FROM LnkNew2 WHERE PrdId = ? AND LnkNew1Id = (SELECT LnkNew1Id FROM "
                       "LnkNew1 WHERE TrnId = ? AND upper(trim(ifnull(DocType, ''))) = ? ORDER BY LnkNew1Id "
                       "LIMIT 1) ORDER BY SrNo, LnkNew2Id"),
        {prdId, at.trnId, family(at.docType)});
    const int srNo = at.srNo.trimmed().toInt();
    for (int k = 0; !r.eof(); r.next(), ++k)
        if (r.value(0).toInt() == srNo) return k;
    return -1;
}

// The line that line `at` (of product `prdId`) was taken from, one link step
// back; none when its document took nothing of the product. The takes of a
// product are matched to its lines by the taking line's number where every
// take has its own, else by their order.
std::optional<DocLine> takenFrom(db::Connection& cnYear, const DocLine& at, qint32 prdId) {
    const qint32 use =
        cnYear
            .scalar(QStringLiteral("SELECT LnkTrn1Id FROM LnkTrn1 WHERE TrnId = ? AND "
                                   "upper(trim(ifnull(DocType, ''))) = ? ORDER BY LnkTrn1Id LIMIT 1"),
                    {at.trnId, family(at.docType)})
            .toInt();
    // No taking row means the document was not itself loaded from another one, so the walk ends
    // here.
    if (use == 0) return std::nullopt;
    struct Take {
        DocLine from;
        int srNo = 0; // of the taking line
    };
    QList<Take> takes;
    // Sorted by LnkTrn3Id so that a take's place in the list can be compared with a rank. A null
    // SrcSrNo becomes an empty text, not "0", which marks the position as unknown.
    for (db::Recordset r = cnYear.query(
             QStringLiteral(
                 "SELECT t2.DocType, t2.TrnId, t3.SrcSrNo, t3.SrNo FROM LnkTrn3 t3 JOIN LnkTrn2 t2 "
                 "ON t2.LnkTrn2Id = t3.LnkTrn2Id WHERE t3.LnkTrn1Id = ? AND t3.PrdId = ? "
                 "ORDER BY t3.LnkTrn3Id"),
             {use, prdId});
         !r.eof(); r.next())
        takes.append({{r.value(0).toString(), r.value(1).toInt(),
                       r.value(2).isNull() ? QString() : QString::number(r.value(2).toInt())},
                      r.value(3).toInt()});
    if (takes.isEmpty()) return std::nullopt;
    if (takes.size() == 1) return takes.first().from;
    // The set drops duplicates, so equal sizes mean that the numbers are distinct. Numbers 1, 1, 2
    // give a set of 2 against 3 takes, and the match goes by rank instead. Distinct numbers
    // without a match also fall through to the rank.
    QSet<int> numbers;
    for (const Take& t : std::as_const(takes))
        numbers.insert(t.srNo);
    if (numbers.size() == takes.size())
        for (const Take& t : std::as_const(takes))
            if (t.srNo == at.srNo.trimmed().toInt()) return t.from;
    const int k = rankAmongProduct(cnYear, at, prdId);
    // Rank 1 of three takes gives the second one; rank -1, or a rank past the end, gives the
    // first.
    return takes.value(k >= 0 && k < takes.size() ? k : 0).from;
}

} // namespace

QList<LineSource> ReadLineSources(db::Connection& cnYear, int steps, const QList<PickedLine>& picked) {
    QHash<qint32, std::optional<bills::LinkOffer>> offers;
    QHash<qint32, QList<OrderLineFigures>> orders;
    QList<LineSource> sources;
    sources.reserve(picked.size());
    for (const PickedLine& p : picked) {
        LineSource s;
        // A missing offer is cached as well, so several lines with the same dead id cost one
        // query.
        if (!offers.contains(p.lnkNew1Id)) offers.insert(p.lnkNew1Id, bills::ReadOffer(cnYear, p.lnkNew1Id));
        const std::optional<bills::LinkOffer>& offer = offers[p.lnkNew1Id];
        if (!offer) {
            // An empty source still goes into the list, which keeps the result parallel to
            // `picked`.
            sources.append(s);
            continue;
        }
        DocLine at{offer->docType, offer->trnId, p.srcSrNo};
        // The offer itself is step 1: `steps` 1 walks nowhere, 3 walks back at most twice. If the
        // chain ends early, the last document reached is the source.
        for (int level = 2; level <= steps; ++level) {
            const std::optional<DocLine> back = takenFrom(cnYear, at, p.prdId);
            if (!back) break;
            at = *back;
        }
        // Must come after the walk, which needs the schedule's own type and id, and before the
        // kind is tested for an order below.
        if (family(at.docType) == QLatin1String("3")) {
            at.trnId = bills::ScheduleOrder(cnYear, at.trnId);
            at.docType = QStringLiteral("2");
        }
        s.kind = family(at.docType);
        s.trnId = at.trnId;
        s.srNo = at.srNo;
        if (s.kind == QLatin1String("2")) {
            if (!orders.contains(s.trnId)) orders.insert(s.trnId, ReadOrderLines(cnYear, s.trnId));
            const QList<OrderLineFigures>& lines = orders[s.trnId];
            if (!lines.isEmpty()) {
                s.orderHasLines = true;
                const OrderLineFigures* own = OwnOrderLine(lines, s.srNo, p.prdId, p.rate);
                if (own) s.line = *own;
                // Without an own line the order's first line gives the duty rate, so it is set
                // whenever the order has lines.
                s.orderDutyRate = orders::R2((own ? own : &lines.first())->dutyRate);
            }
        }
        sources.append(s);
    }
    return sources;
}

std::optional<OrderCharges> ReadOrderCharges(db::Connection& cnYear, qint32 spOrdId) {
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT PackChrgRate, ETRate, STaxRate, OctrRate, AORate2, AddOthRate, DiscRate, "
                       "LessOthRate, STaxType FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (h.eof()) return std::nullopt;
    // The index is the column's place in the SELECT above; a column added or moved there shifts
    // the calls below.
    auto rate = [&h](int i) { return orders::R2(db::readMoney(h, i)); };
    OrderCharges c;
    c.packRate = rate(0);
    c.etRate = rate(1);
    c.staxRate = rate(2);
    c.octrRate = rate(3);
    c.add2Rate = rate(4);
    c.addOthRate = rate(5);
    c.discRate = rate(6);
    c.lessOthRate = rate(7);
    c.staxType = h.value(8).toString().trimmed().toInt();
    return c;
}

std::optional<BillCharges> ReadBillCharges(db::Connection& cnYear, qint32 spId) {
    if (!cnYear.exists(QStringLiteral("SELECT 1 FROM SPDet WHERE SPId = ?"), {spId})) return std::nullopt;
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT ExcRate, PackChrgRate, ETRate, STaxRate, SurRate, TOTRate, STaxType FROM SP "
                       "WHERE SPId = ?"),
        {spId});
    if (h.eof()) return std::nullopt;
    auto rate = [&h](int i) { return orders::R2(db::readMoney(h, i)); };
    BillCharges c;
    c.dutyRate = rate(0);
    c.packRate = rate(1);
    c.etRate = rate(2);
    c.staxRate = rate(3);
    c.surRate = rate(4);
    c.totRate = rate(5);
    c.staxType = h.value(6).toString().trimmed().toInt();
    return c;
}

// Returns the rate as stored, without the rounding that ReadBillCharges applies.
std::optional<Currency> ReadBillDutyRate(db::Connection& cnYear, qint32 spId) {
    const QVariant rate = cnYear.scalar(QStringLiteral("SELECT ExcRate FROM SP WHERE SPId = ?"), {spId});
    if (!rate.isValid()) return std::nullopt;
    return db::readMoney(rate, QStringLiteral("SP.ExcRate"));
}

// Copies the inputs alone. The values that follow from them are worked out by RunTakenLine, which
// therefore has to run afterwards.
void TakeOrderLine(excise::ExciseLine& line, const OrderLineFigures& order) {
    line.rate = orders::R2(order.rate);
    line.linkRate = line.rate;
    line.discRate = orders::R2(order.discRate);
    line.packRate = orders::R2(order.packRate);
    line.packVal = orders::R2(order.packVal);
    line.ecessRate = orders::R2(order.cessRate);
}

void RunTakenLine(excise::ExciseLine& line) {
    // Set aside before the chain runs on the line, so that the order's value can be committed
    // again when there is no percent to derive it from.
    const Currency packVal = line.packVal;
    excise::RunChain(line, 1, {});
    if (line.packRate.isZero() && packVal > Currency())
        excise::CommitNumber(line, excise::ColPackVal, packVal, {});
}

void TakeOrderLines(ChargesInvoice& in, const QList<LineSource>& sources, const Currency& dutyRate) {
    in.footer.dutyRate = dutyRate;
    for (int i = 0; i < in.lines.size(); ++i) {
        ChargesLine& l = in.lines[i];
        const std::optional<OrderLineFigures> own = i < sources.size() ? sources[i].line : std::nullopt;
        if (own) {
            if (own->ext3.startsWith(QLatin1Char('2'))) l.taxType = QStringLiteral("LST");
            if (own->ext3.startsWith(QLatin1Char('3'))) l.taxType = QStringLiteral("CST");
            l.discRate = orders::R2(own->discRate);
        }
        l.edRate = dutyRate;
        // Runs after the discount and duty rates are set, because it works on the line as it
        // stands.
        ChargesLineChain(l, 2);
        if (own) l.remark = own->remark;
    }
}

void TakeOrderCharges(ChargesFooter& footer, const OrderCharges& c) {
    footer.box[BPackRate] = c.packRate;
    footer.box[BETRate] = c.etRate;
    footer.box[BSTaxRate] = c.staxRate;
    footer.box[BOctrRate] = c.octrRate;
    footer.box[BAdd2Rate] = c.add2Rate;
    footer.box[BAORate] = c.addOthRate;
    footer.box[BDiscRate] = c.discRate;
    footer.box[BLORate] = c.lessOthRate;
    footer.box[BSurRate] = Currency();
    footer.box[BTOTRate] = Currency();
}

// The footer rate is set before the loop because each line copies it from there.
void TakeBillCharges(ChargesInvoice& in, const BillCharges& c) {
    in.footer.dutyRate = c.dutyRate;
    for (ChargesLine& l : in.lines) {
        l.edRate = in.footer.dutyRate;
        ChargesLineChain(l, 3);
    }
    in.footer.box[BPackRate] = c.packRate;
    in.footer.box[BETRate] = c.etRate;
    in.footer.box[BSTaxRate] = c.staxRate;
    in.footer.box[BSurRate] = c.surRate;
    in.footer.box[BTOTRate] = c.totRate;
}

} // namespace invoices
