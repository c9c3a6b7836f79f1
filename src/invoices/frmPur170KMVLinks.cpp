// Lines of the invoice with document-level charges taken from earlier
// documents through links, with the source's charge rates and header fields.

#include "invoices/frmPur170KMV.h"

#include "invoices/LinkFigures.h"

#include "bills/LinkSource.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace invoices;

void frmPur170KMV::ShowGrid(const docservices::ArrSelPrd& picked) {
    Fg->closeEditor();
    ChargesInvoice& in = inv();
    in.lines.clear();
    const QDate date = DTPDate->date();
    qint32 firstPrd = 0;
    for (const docservices::SelPrd& s : picked.picked()) {
        m_linked = true;
        ChargesLine l;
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
        ChargesLineChain(l, 1);
        if (firstPrd == 0) firstPrd = s.prdId;
        // The duty rate is that of the first line's product.
        in.footer.dutyRate = orders::R2(m_lookups->prdTax(firstPrd, date, l.amount, 1));
        l.edRate = in.footer.dutyRate;
        l.staxRate = orders::R2(m_lookups->prdTax(l.prdId, date, l.amount, 2));
        ChargesLineChain(l, 3);
        l.lnkNew2Id = s.lnkNew2Id;
        l.lnkNew1Id = s.lnkNew1Id;
        l.srcSrNo = QString::number(s.poSrNo);
        in.lines << l;
    }
    try {
        if (m_linked) copySourceCharges();
        lockStockForChallan();
        if (!in.lines.isEmpty()) copySourceHeader(in.lines.first().lnkNew1Id, bills::InvoiceLayout::Charges);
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
// link steps of the invoice kind; each line taken from an order takes the
// figures of its own order line; every value is then worked out afresh.
void frmPur170KMV::copySourceCharges() {
    ChargesInvoice& in = inv();
    if (in.lines.isEmpty() || !readOffer(in.lines.first().lnkNew1Id)) return;
    QList<PickedLine> picked;
    for (const ChargesLine& l : std::as_const(in.lines))
        picked.append({l.lnkNew1Id, l.srcSrNo, l.prdId, l.rate});
    const QList<LineSource> sources = lineSources(picked);
    const LineSource& first = sources.first();
    in.fillingLink = true;
    if (first.kind == QLatin1String("2"))
        copyOrderCharges(sources);
    else if (first.kind == QLatin1String("1"))
        copyBillCharges(first.trnId);
    in.fillingLink = false;
}

void frmPur170KMV::copyOrderCharges(const QList<LineSource>& sources) {
    const LineSource& first = sources.first();
    if (!first.orderHasLines) return;
    TakeOrderLines(inv(), sources, first.orderDutyRate);
    const std::optional<OrderCharges> c = ReadOrderCharges(Globals::cnYear, first.trnId);
    if (!c) return;
    TakeOrderCharges(inv().footer, *c);
    selectTax(c->staxType);
}

void frmPur170KMV::copyBillCharges(qint32 spId) {
    const std::optional<BillCharges> c = ReadBillCharges(Globals::cnYear, spId);
    if (!c) return;
    ChargesInvoice& in = inv();
    TakeBillCharges(in, *c);
    selectTax(c->staxType);
    if (in.footer.tax == BillTax::CST) {
        in.footer.box[BSurRate] = Currency();
        in.footer.box[BTOTRate] = Currency();
    }
}

// Lines from a delivery challan moved their stock already: the invoice posts none.
void frmPur170KMV::lockStockForChallan() {
    for (const ChargesLine& l : inv().lines) {
        if (fromChallan(l.lnkNew1Id)) {
            ChkUpStk->setChecked(true);
            ChkUpStk->setEnabled(false);
            return;
        }
    }
}
