#include "invoices/LinkFigures.h"

#include "orders/ChargeChain.h"
#include "platform/db/Values.h"

namespace invoices {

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

const OrderLineFigures* FirstOfProduct(const QList<OrderLineFigures>& lines, qint32 prdId) {
    for (const OrderLineFigures& o : lines)
        if (o.prdId == prdId) return &o;
    return nullptr;
}

Currency OrderDutyRate(const QList<OrderLineFigures>& lines, qint32 prdId) {
    const OrderLineFigures* first = FirstOfProduct(lines, prdId);
    return orders::R2((first ? first : &lines.first())->dutyRate);
}

std::optional<OrderCharges> ReadOrderCharges(db::Connection& cnYear, qint32 spOrdId) {
    db::Recordset h = cnYear.query(
        QStringLiteral("SELECT PackChrgRate, ETRate, STaxRate, OctrRate, AORate2, AddOthRate, DiscRate, "
                       "LessOthRate, STaxType FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (h.eof()) return std::nullopt;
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

std::optional<Currency> ReadBillDutyRate(db::Connection& cnYear, qint32 spId) {
    const QVariant rate = cnYear.scalar(QStringLiteral("SELECT ExcRate FROM SP WHERE SPId = ?"), {spId});
    if (!rate.isValid()) return std::nullopt;
    return db::readMoney(rate, QStringLiteral("SP.ExcRate"));
}

void TakeOrderLine(excise::ExciseLine& line, const OrderLineFigures& order) {
    line.rate = orders::R2(order.rate);
    line.linkRate = line.rate;
    line.discRate = orders::R2(order.discRate);
    line.packRate = orders::R2(order.packRate);
    line.packVal = orders::R2(order.packVal);
    line.ecessRate = orders::R2(order.cessRate);
}

void RunTakenLine(excise::ExciseLine& line) {
    const Currency packVal = line.packVal;
    excise::RunChain(line, 1, {});
    if (line.packRate.isZero() && packVal > Currency())
        excise::CommitNumber(line, excise::ColPackVal, packVal, {});
}

void TakeOrderLines(ChargesInvoice& in, const QList<OrderLineFigures>& lines) {
    if (in.lines.isEmpty()) return;
    const qint32 firstPrd = in.lines.first().prdId;
    in.footer.dutyRate = OrderDutyRate(lines, firstPrd);
    const OrderLineFigures* first = FirstOfProduct(lines, firstPrd);
    if (!first) first = &lines.first();
    for (ChargesLine& l : in.lines) {
        const OrderLineFigures* own = nullptr;
        for (const OrderLineFigures& o : lines)
            if (QString::number(o.srNo) == l.srcSrNo && o.prdId == l.prdId) own = &o;
        if (!own) own = FirstOfProduct(lines, l.prdId);
        if (!own) own = first;
        if (own->ext3.startsWith(QLatin1Char('2'))) l.taxType = QStringLiteral("LST");
        if (own->ext3.startsWith(QLatin1Char('3'))) l.taxType = QStringLiteral("CST");
        l.edRate = in.footer.dutyRate;
        l.discRate = orders::R2(own->discRate);
        ChargesLineChain(l, 2);
        l.remark = own->remark;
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
