// Lines of the purchase invoice taken from earlier documents through links.
#include "invoices/frmPur170EX.h"

#include "invoices/LinkFigures.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlPrdTax.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace invoices;
using namespace invoices::excise;

void frmPur170EX::ShowGrid(const docservices::ArrSelPrd& lines) {
    Fg->closeEditor();
    Fg->setRows(1);
    m_inv.lines.clear();
    int a = 0;
    qint32 firstOffer = 0;
    qint32 firstPrdId = 0;
    Currency duty = m_dutyRate;
    for (const docservices::SelPrd& s : lines.picked()) {
        const std::optional<orders::ProductInfo> p = productOf(s.prdId, 5);
        ++a;
        m_linked = true;
        Fg->AddItem(QString::number(a));
        ExciseLine l;
        l.srNo = a;
        l.prdId = s.prdId;
        l.unitId = p ? p->unitId : 0;
        l.qty = s.qty;
        l.rate = s.rate.isZero() ? Currency(1) : orders::R2(s.rate);
        // The duty rate is the excise percent of the first line's product.
        if (a == 1) firstPrdId = s.prdId;
        duty = orders::R2(m_lookups->prdTax(
            firstPrdId, DTPDate->date(), orders::MulDiv2(l.qty, l.rate, Currency(1)), mdlPrdTax::TaxExcise));
        l.exRate = duty;
        RunChain(l, 1, rules());
        l.balanceQty = s.qty;
        l.linkRate = l.rate;
        l.lnkNew2Id = s.lnkNew2Id;
        l.lnkNew1Id = s.lnkNew1Id;
        l.srcSrNo = QString::number(s.poSrNo);
        m_inv.lines.append(l);
        putLine(a);
        if (p) {
            Fg->setTextMatrix(a, ColCode, p->code);
            Fg->setTextMatrix(a, ColName, p->name);
            Fg->setTextMatrix(a, ColUnit, p->unitName);
        }
        Fg->setTextMatrix(a, ColExcSt, QStringLiteral("Excise"));
        if (a == 1) firstOffer = s.lnkNew1Id;
    }
    Fg->AddItem(QString::number(a + 1));

    try {
        applySourceFigures(firstOffer, duty);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(5, e);
    }
    m_dutyRate = duty;
    m_inv.dutyRate = duty;
    txtDutyRate->setText(fmt2(duty));
    m_edtFld = EditedField::Lines;
    CalcTotals();
}

// The document behind the first line, walked back over the link steps,
// decides the duty rate; every line taken from an order takes the figures
// of its own order line; the header comes from the first line's own offer;
// a challan or a no-stock kind keeps the stock as it is.
// `dutyRate` comes in as the lines took it and goes out as the source sets it.
void frmPur170EX::applySourceFigures(qint32 firstOffer, Currency& dutyRate) {
    int srcDocId = 0;
    bool challan = false;
    const std::optional<LinkOffer> o =
        firstOffer > 0 && !m_inv.lines.isEmpty() ? readOffer(firstOffer) : std::nullopt;
    if (o) {
        srcDocId = o->docId;
        QList<PickedLine> picked;
        for (const ExciseLine& l : std::as_const(m_inv.lines))
            picked.append({l.lnkNew1Id, l.srcSrNo, l.prdId, l.rate});
        const QList<LineSource> sources = lineSources(picked);
        const LineSource& first = sources.first();
        bool fromSource = false;
        if (first.kind == QLatin1String("2") && first.orderHasLines) {
            dutyRate = first.orderDutyRate;
            fromSource = true;
        } else if (first.kind == QLatin1String("1")) {
            if (const std::optional<Currency> rate = ReadBillDutyRate(Globals::cnYear, first.trnId)) {
                dutyRate = orders::R2(*rate);
                fromSource = true;
            }
        }
        if (fromSource) takeLineSources(sources, dutyRate);
        copySourceHeader(firstOffer, bills::InvoiceLayout::Excise);
    }
    for (const ExciseLine& l : std::as_const(m_inv.lines))
        if (fromChallan(l.lnkNew1Id)) {
            challan = true;
            break;
        }
    if (challan) {
        ChkUpStk->setChecked(true);
        ChkUpStk->setEnabled(false);
    } else {
        const bool noStock = srcDocId > 0 && LibFun01::IsNoStockDoc(srcDocId);
        ChkUpStk->setChecked(noStock);
        ChkUpStk->setEnabled(!noStock);
    }
}

// Every line takes the duty rate; a line with its own order line takes that
// line's figures, one whose order lacks its product keeps the picked ones.
void frmPur170EX::takeLineSources(const QList<LineSource>& sources, const Currency& dutyRate) {
    for (int i = 0; i < m_inv.lines.size(); ++i) {
        ExciseLine& l = m_inv.lines[i];
        const LineSource s = sources.value(i);
        if (s.line) {
            TakeOrderLine(l, *s.line);
        } else if (s.kind == QLatin1String("2") && s.orderHasLines) {
            ui::MsgBox(QStringLiteral("Information of ") + Fg->TextMatrix(i + 1, ColName) +
                           QStringLiteral(" not found in PO!"),
                       ui::mb::Exclamation, QStringLiteral("Informative message"));
        }
        l.exRate = dutyRate;
        if (s.line)
            RunTakenLine(l);
        else
            RunChain(l, 1, {});
        putLine(i + 1);
    }
}
