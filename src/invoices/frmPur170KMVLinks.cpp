// Lines of the invoice with document-level charges taken from earlier
// documents through links, with the source's charge rates and header fields.

#include "invoices/frmPur170KMV.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace invoices;

void frmPur170KMV::ShowGrid(const docservices::ArrSelPrd& picked) {
    Fg->closeEditor();
    KmvInvoice& in = inv();
    in.lines.clear();
    const QDate date = DTPDate->date();
    qint32 firstPrd = 0;
    for (const docservices::SelPrd& s : picked.picked()) {
        m_linked = true;
        KmvLine l;
        l.srNo = int(in.lines.size()) + 1;
        l.prdId = s.prdId;
        if (const auto p = productOf(s.prdId, 5)) {
            l.prdCode = p->code;
            l.prdName = p->name;
            l.unitId = p->unitId;
            l.unitName = p->unitName;
        }
        l.qty = s.qty;
        l.balance = s.qty;
        l.rate = s.rate.isZero() ? Currency(1) : orders::R2(s.rate);
        l.rateTaken = l.rate;
        KmvLineChain(l, 1);
        if (firstPrd == 0) firstPrd = s.prdId;
        // The duty rate is that of the first line's product.
        in.footer.dutyRate = orders::R2(m_lookups->prdTax(firstPrd, date, l.amount, 1));
        l.edRate = in.footer.dutyRate;
        l.staxRate = orders::R2(m_lookups->prdTax(l.prdId, date, l.amount, 2));
        KmvLineChain(l, 3);
        l.lnkNew2Id = s.lnkNew2Id;
        l.lnkNew1Id = s.lnkNew1Id;
        l.srcSrNo = QString::number(s.poSrNo);
        in.lines << l;
    }
    try {
        if (m_linked) copySourceCharges();
        lockStockForChallan();
        if (!in.lines.isEmpty()) copySourceHeader();
    } catch (const db::DbError& e) {
        in.fillingLink = false;
        LibFun01::ShowInfoError(5, e);
    }
    in.chain.editFld = -1;
    in.chain.editBox = -1;
    in.recalc();
    renderGrid();
    txtDutyRate->setText(fmt2(in.footer.dutyRate));
    renderFooter();
}

// The charge rates of the source of the first line, walked back over the
// link steps of the invoice kind; every value is then worked out afresh.
void frmPur170KMV::copySourceCharges() {
    if (inv().lines.isEmpty()) return;
    const std::optional<LinkOffer> o = readOffer(inv().lines.first().lnkNew1Id);
    if (!o) return;
    const auto [kind, trnId] = sourceDocument(*o);
    inv().fillingLink = true;
    if (kind == QLatin1String("2"))
        copyOrderCharges(trnId);
    else if (kind == QLatin1String("1"))
        copyBillCharges(trnId);
    inv().fillingLink = false;
}

// Each line takes the tax type, discount and remark of its own order line
// (by its serial in the order, else by product); the duty rate is that of
// the order line of the first line's product.
void frmPur170KMV::copyOrderCharges(qint32 spOrdId) {
    struct OrderLine {
        int srNo;
        qint32 prdId;
        Currency edRate, discRate;
        QString ext3, remark;
    };
    QList<OrderLine> lines;
    for (db::Recordset d = Globals::cnYear.query(
             QStringLiteral("SELECT SrNo, PrdId, EDRate, Disc1Rate, PrdExt3, DRemark FROM SPOrdDet "
                            "WHERE SPOrdId = ? ORDER BY SrNo"),
             {spOrdId});
         !d.eof(); d.next())
        lines.append({int(db::readId(d, 0)), qint32(db::readId(d, 1)), db::readMoney(d, 2),
                      db::readMoney(d, 3), d.value(4).toString(), d.value(5).toString()});
    if (lines.isEmpty()) return;
    auto byProduct = [&lines](qint32 prdId) -> const OrderLine* {
        for (const OrderLine& o : lines)
            if (o.prdId == prdId) return &o;
        return nullptr;
    };
    KmvInvoice& in = inv();
    const OrderLine* first = byProduct(in.lines.first().prdId);
    if (!first) first = &lines.first();
    in.footer.dutyRate = orders::R2(first->edRate);
    for (KmvLine& l : in.lines) {
        const OrderLine* own = nullptr;
        for (const OrderLine& o : lines)
            if (QString::number(o.srNo) == l.srcSrNo && o.prdId == l.prdId) own = &o;
        if (!own) own = byProduct(l.prdId);
        if (!own) own = first;
        if (own->ext3.startsWith(QLatin1Char('2'))) l.taxType = QStringLiteral("LST");
        if (own->ext3.startsWith(QLatin1Char('3'))) l.taxType = QStringLiteral("CST");
        l.edRate = in.footer.dutyRate;
        l.discRate = orders::R2(own->discRate);
        KmvLineChain(l, 2);
        l.remark = own->remark;
    }
    db::Recordset h = Globals::cnYear.query(
        QStringLiteral("SELECT PackChrgRate, ETRate, STaxRate, OctrRate, AORate2, AddOthRate, DiscRate, "
                       "LessOthRate, STaxType FROM SPOrd WHERE SPOrdId = ?"),
        {spOrdId});
    if (h.eof()) return;
    const KmvBox boxes[] = {BPackRate, BETRate, BSTaxRate, BOctrRate, BAdd2Rate, BAORate, BDiscRate, BLORate};
    for (int i = 0; i < 8; ++i)
        in.footer.box[size_t(boxes[i])] = orders::R2(db::readMoney(h, i));
    in.footer.box[BSurRate] = Currency();
    in.footer.box[BTOTRate] = Currency();
    selectTax(h.value(8).toString().trimmed().toInt());
}

void frmPur170KMV::copyBillCharges(qint32 spId) {
    KmvInvoice& in = inv();
    if (!Globals::cnYear.exists(QStringLiteral("SELECT 1 FROM SPDet WHERE SPId = ?"), {spId})) return;
    db::Recordset h = Globals::cnYear.query(
        QStringLiteral("SELECT ExcRate, PackChrgRate, ETRate, STaxRate, SurRate, TOTRate, STaxType FROM SP "
                       "WHERE SPId = ?"),
        {spId});
    if (h.eof()) return;
    in.footer.dutyRate = orders::R2(db::readMoney(h, 0));
    for (KmvLine& l : in.lines) {
        l.edRate = in.footer.dutyRate;
        KmvLineChain(l, 3);
    }
    const KmvBox boxes[] = {BPackRate, BETRate, BSTaxRate, BSurRate, BTOTRate};
    for (int i = 0; i < 5; ++i)
        in.footer.box[size_t(boxes[i])] = orders::R2(db::readMoney(h, i + 1));
    selectTax(h.value(6).toString().trimmed().toInt());
    if (in.footer.tax == KmvTax::CST) {
        in.footer.box[BSurRate] = Currency();
        in.footer.box[BTOTRate] = Currency();
    }
}

// Lines from a delivery challan moved their stock already: the invoice posts none.
void frmPur170KMV::lockStockForChallan() {
    for (const KmvLine& l : inv().lines) {
        if (fromChallan(l.lnkNew1Id)) {
            ChkUpStk->setChecked(true);
            ChkUpStk->setEnabled(false);
            return;
        }
    }
}

// Order, GRN and despatch fields from the offer of the first line.
void frmPur170KMV::copySourceHeader() {
    const std::optional<LinkOffer> o = readOffer(inv().lines.first().lnkNew1Id);
    if (!o) return;
    if (o->docType == QLatin1String("3")) {
        copyOrderHeader(scheduleOrder(o->trnId), nullptr);
        return;
    }
    if (o->docType == QLatin1String("2")) {
        copyOrderHeader(o->trnId, &*o);
        return;
    }
    if (o->docType != QLatin1String("1")) return;
    const QString word = kindWord(o->docId);
    const bool challan = word == QLatin1String("DLCH");
    const QStringList fromBill{QStringLiteral("SALE"), QStringLiteral("MRNS"), QStringLiteral("PURC"),
                               QStringLiteral("SLRT"), QStringLiteral("PRRT")};
    if (!challan && !fromBill.contains(word)) return;
    if (challan) {
        TxtGRNNo->setText(o->docPref + o->docNo);
        DTPGRNDate->setDate(o->docDate);
    }
    const std::optional<excise::SourceBill> b = ReadSourceBill(Globals::cnYear, o->trnId);
    if (!b) return;
    if (!challan) {
        TxtGRNNo->setText(b->dcNo);
        DTPGRNDate->setDate(b->dcDate);
    }
    TxtOrderNo->setText(b->poNo);
    DTPOrderDate->setDate(b->poDate);
    txtLRNo->setText(b->lrNo);
    DTPLRDate->setDate(b->lrDate);
    txtVehNo->setText(b->vehNo);
    TxtJW->setText(b->idMark1);
    TxtColor->setText(b->idMark2);
}
