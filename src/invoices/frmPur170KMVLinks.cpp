// Lines of the invoice with document-level charges taken from earlier
// documents through links, with the source's charge rates and header fields.

#include "invoices/frmPur170KMV.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/LnkMdl.h"
#include "docservices/mdlLinkQry.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace invoices;

namespace {

QString fmt2(const Currency& c) {
    return c.toString(2);
}

// The source offer of a line: its kind of document and row.
struct Offer {
    QString docType;
    qint32 trnId = 0;
    int docId = 0;
    QString docPref, docNo;
    QDate docDate;
};

std::optional<Offer> readOffer(qint32 lnkNew1Id) {
    db::Recordset o = Globals::cnYear.query(
        QStringLiteral(
            "SELECT DocType, TrnId, DocId, DocPref, DocNo, DocDate FROM LnkNew1 WHERE LnkNew1Id = ?"),
        {lnkNew1Id});
    if (o.eof()) return std::nullopt;
    return Offer{o.value(0).toString().trimmed(), qint32(db::readId(o, 1)), int(db::readId(o, 2)),
                 o.value(3).toString(),           o.value(4).toString(),    db::readDate(o, 5)};
}

QString kindWord(int docId) {
    return Globals::cnDatSet
        .scalar(QStringLiteral("SELECT DocType FROM DocIdDef WHERE DocId = ? LIMIT 1"), {docId})
        .toString()
        .trimmed()
        .toUpper();
}

qint32 scheduleOrder(qint32 spOrdSchId) {
    return Globals::cnYear
        .scalar(QStringLiteral("SELECT SPOrdId FROM SPOrdSch WHERE SPOrdSchId = ?"), {spOrdSchId})
        .toInt();
}

} // namespace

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
        try {
            if (const auto p = m_lookups->productById(s.prdId)) {
                l.prdCode = p->code;
                l.prdName = p->name;
                l.unitId = p->unitId;
                l.unitName = p->unitName;
            }
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(5, e);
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
    std::optional<Offer> o = readOffer(inv().lines.first().lnkNew1Id);
    if (!o) return;
    const int steps = LnkMdl::LinkSteps(Globals::cnFormDef, Globals::intNewId, kPurchaseInvoice, kBillFamily);
    if (steps > 1) {
        const qint32 back = mdlLinkQry::GetLinkNewId(Globals::cnYear, steps, o->trnId, o->docType);
        if (const std::optional<Offer> b = readOffer(back)) o = b;
    }
    inv().fillingLink = true;
    QString kind = o->docType;
    qint32 trnId = o->trnId;
    if (kind == QLatin1String("3")) {
        trnId = scheduleOrder(trnId);
        kind = QStringLiteral("2");
    }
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
        const std::optional<Offer> o = readOffer(l.lnkNew1Id);
        if (o && kindWord(o->docId) == QLatin1String("DLCH")) {
            ChkUpStk->setChecked(true);
            ChkUpStk->setEnabled(false);
            return;
        }
    }
}

// Order, GRN and despatch fields from the offer of the first line.
void frmPur170KMV::copySourceHeader() {
    const std::optional<Offer> o = readOffer(inv().lines.first().lnkNew1Id);
    if (!o) return;
    auto fromOrder = [this](qint32 spOrdId, const Offer* offer) {
        db::Recordset h = Globals::cnYear.query(
            QStringLiteral("SELECT DocPref, DocNo, DocDate, IdMark1, IdMark2 FROM SPOrd WHERE SPOrdId = ?"),
            {spOrdId});
        if (h.eof()) return;
        TxtOrderNo->setText(offer ? offer->docPref + offer->docNo
                                  : h.value(0).toString() + h.value(1).toString());
        DTPOrderDate->setDate(offer ? offer->docDate : db::readDate(h, 2));
        TxtJW->setText(h.value(3).toString());
        TxtColor->setText(h.value(4).toString());
    };
    if (o->docType == QLatin1String("3")) {
        fromOrder(scheduleOrder(o->trnId), nullptr);
        return;
    }
    if (o->docType == QLatin1String("2")) {
        fromOrder(o->trnId, &*o);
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
    db::Recordset b = Globals::cnYear.query(
        QStringLiteral("SELECT DCNo, DCDate, PONo, PODate, LRNo, LRDate, VehNo, IdMark1, IdMark2 FROM SP "
                       "WHERE SPId = ?"),
        {o->trnId});
    if (b.eof()) return;
    if (!challan) {
        TxtGRNNo->setText(b.value(0).toString());
        DTPGRNDate->setDate(db::readDate(b, 1));
    }
    TxtOrderNo->setText(b.value(2).toString());
    DTPOrderDate->setDate(db::readDate(b, 3));
    txtLRNo->setText(b.value(4).toString());
    DTPLRDate->setDate(db::readDate(b, 5));
    txtVehNo->setText(b.value(6).toString());
    TxtJW->setText(b.value(7).toString());
    TxtColor->setText(b.value(8).toString());
}
