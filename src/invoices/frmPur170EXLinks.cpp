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
    int a = 0;
    qint32 firstOffer = 0;
    qint32 firstPrdId = 0;
    for (const docservices::SelPrd& s : lines.picked()) {
        const std::optional<orders::ProductInfo> p = productOf(s.prdId, 5);
        ++a;
        m_linked = true;
        Fg->AddItem(QString::number(a));
        ExciseLine l;
        l.qty = s.qty;
        l.rate = s.rate.isZero() ? Currency(1) : orders::R2(s.rate);
        // The duty rate is the excise percent of the first line's product.
        if (a == 1) firstPrdId = s.prdId;
        const Currency duty = orders::R2(m_lookups->prdTax(
            firstPrdId, DTPDate->date(), orders::MulDiv2(l.qty, l.rate, Currency(1)), mdlPrdTax::TaxExcise));
        txtDutyRate->setText(fmt2(duty));
        l.exRate = duty;
        RunChain(l, 1, rules());
        putLine(a, l);
        Fg->setTextMatrix(a, ColPrdId, QString::number(s.prdId));
        if (p) {
            Fg->setTextMatrix(a, ColCode, p->code);
            Fg->setTextMatrix(a, ColName, p->name);
            Fg->setTextMatrix(a, ColUnitId, QString::number(p->unitId));
            Fg->setTextMatrix(a, ColUnit, p->unitName);
        }
        Fg->setTextMatrix(a, ColExcSt, QStringLiteral("Excise"));
        Fg->setTextMatrix(a, ColBalQty, plain(s.qty));
        Fg->setTextMatrix(a, ColLinkRate, fmt2(l.rate));
        Fg->setTextMatrix(a, ColLnkNew2Id, QString::number(s.lnkNew2Id));
        Fg->setTextMatrix(a, ColLnkNew1Id, QString::number(s.lnkNew1Id));
        Fg->setTextMatrix(a, ColSrcSrNo, QString::number(s.poSrNo));
        if (a == 1) firstOffer = s.lnkNew1Id;
    }
    Fg->AddItem(QString::number(a + 1));

    try {
        applySourceFigures(firstOffer);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(5, e);
    }
    m_dutyRate = orders::R2(num(txtDutyRate->text()));
    m_edtFld = EditedField::Lines;
    CalcTotals();
}

// The source of the first line decides the duty rate and, for an order, each
// line's order figures; a challan or a no-stock kind keeps the stock as it is.
void frmPur170EX::applySourceFigures(qint32 firstOffer) {
    QList<int> rows;
    for (int r = 1; r < Fg->Rows(); ++r)
        if (rowHasProduct(r)) rows.append(r);
    int srcDocId = 0;
    bool challan = false;
    const std::optional<LinkOffer> o =
        firstOffer > 0 && !rows.isEmpty() ? readOffer(firstOffer) : std::nullopt;
    if (o) {
        srcDocId = o->docId;
        const auto [kind, trnId] = sourceDocument(*o);
        if (kind == QLatin1String("2")) {
            applyOrderFigures(trnId, rows);
            copyOrderHeader(trnId, nullptr);
        } else if (kind == QLatin1String("1")) {
            copyBillHeader(trnId, srcDocId, {o->docPref, o->docNo, o->docDate});
            if (const std::optional<Currency> rate = ReadBillDutyRate(Globals::cnYear, trnId)) {
                txtDutyRate->setText(fmt2(*rate));
                setLinesDuty(rows, num(txtDutyRate->text()));
            }
        }
    }
    for (int r : rows)
        if (fromChallan(Fg->TextMatrix(r, ColLnkNew1Id).toInt())) {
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

void frmPur170EX::copyBillHeader(qint32 spId, int docId, const SourceOffer& offer) {
    const QString word = kindWord(docId);
    const std::optional<SourceBill> bill = ReadSourceBill(Globals::cnYear, spId);
    const HeaderCopy c = CopyFromBill(word, offer, bill ? &*bill : nullptr);
    if (c.grn) {
        TxtGRNNo->setText(c.grnNo);
        DTPGRNDate->setDate(c.grnDate);
    }
    if (!c.fromBill) return;
    TxtOrderNo->setText(c.orderNo);
    DTPOrderDate->setDate(c.orderDate);
    txtLRNo->setText(c.lrNo);
    DTPLRDate->setDate(c.lrDate);
    txtVehNo->setText(c.vehicleNo);
    TxtJW->setText(c.jobName);
    TxtColor->setText(c.color);
}

void frmPur170EX::setLinesDuty(const QList<int>& rows, const Currency& rate) {
    for (int r : rows) {
        ExciseLine l = lineAt(r);
        l.exRate = rate;
        RunChain(l, 1, {});
        putLine(r, l);
    }
}

// Each line takes the figures of the first order line of its product; the
// duty rate is that of line 1's product.
void frmPur170EX::applyOrderFigures(qint32 spOrdId, const QList<int>& rows) {
    const QList<OrderLineFigures> lines = ReadOrderLines(Globals::cnYear, spOrdId);
    if (lines.isEmpty() || rows.isEmpty()) return;
    txtDutyRate->setText(fmt2(OrderDutyRate(lines, Fg->TextMatrix(rows.first(), ColPrdId).toInt())));
    const Currency dutyRate = num(txtDutyRate->text());
    for (int r : rows) {
        ExciseLine l = lineAt(r);
        if (const OrderLineFigures* o = FirstOfProduct(lines, l.prdId)) {
            TakeOrderLine(l, *o);
            Fg->setTextMatrix(r, ColLinkRate, fmt2(l.rate));
        } else {
            ui::MsgBox(QStringLiteral("Information of ") + Fg->TextMatrix(r, ColName) +
                           QStringLiteral(" not found in PO!"),
                       ui::mb::Exclamation, QStringLiteral("Informative message"));
        }
        l.exRate = dutyRate;
        RunChain(l, 1, {});
        putLine(r, l);
    }
}
