// The sales bill's item grid and its footer boxes.
#include "sales/frmSales165.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/mdlPrdTax.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <stdexcept>

using namespace bills;
using namespace sales;

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");

} // namespace

SalesLine frmSales165::lineAt(int r) const {
    SalesLine l;
    l.srNo = Fg->TextMatrix(r, ColSrNo).toInt();
    l.prdId = Fg->TextMatrix(r, ColPrdId).toInt();
    l.nos = num(Fg->TextMatrix(r, ColNos));
    l.packId = Fg->TextMatrix(r, ColPackId).toInt();
    l.qty = num(Fg->TextMatrix(r, ColQty));
    l.unitId = Fg->TextMatrix(r, ColUnitId).toInt();
    l.rate = num(Fg->TextMatrix(r, ColRate));
    l.assVal = num(Fg->TextMatrix(r, ColAssVal));
    l.exRate = num(Fg->TextMatrix(r, ColExRate));
    l.duty = num(Fg->TextMatrix(r, ColDuty));
    l.amount = num(Fg->TextMatrix(r, ColAmount));
    l.remark = Fg->TextMatrix(r, ColRemark);
    l.lnkNew2Id = Fg->TextMatrix(r, ColLnkNew2Id).toInt();
    l.lnkNew1Id = Fg->TextMatrix(r, ColLnkNew1Id).toInt();
    l.balQty = num(Fg->TextMatrix(r, ColBalQty));
    l.srcRate = num(Fg->TextMatrix(r, ColSrcRate));
    l.srcSrNo = Fg->TextMatrix(r, ColSrcSrNo);
    return l;
}

void frmSales165::putFigures(int r, const SalesLine& l) {
    Fg->setTextMatrix(r, ColRate, fmt2(l.rate));
    Fg->setTextMatrix(r, ColAssVal, fmt2(l.assVal));
    Fg->setTextMatrix(r, ColExRate, fmt2(l.exRate));
    Fg->setTextMatrix(r, ColDuty, fmt2(l.duty));
    Fg->setTextMatrix(r, ColAmount, fmt2(l.amount));
}

QList<SalesLine> frmSales165::gridLines() const {
    QList<SalesLine> lines;
    for (int r = 1; r < Fg->Rows(); ++r)
        if (rowHasProduct(r)) lines.append(lineAt(r));
    return lines;
}

// A product entered in row `row`: its unit, one piece at the party's rate,
// and the duty rate of the first row's product for every line. A figure
// beyond the money range leaves the bill as it was: the grid puts its cells
// back, and the footer and the duty rate are put back here.
bool frmSales165::productFill(int row, qint32 prdId) {
    const std::optional<orders::ProductInfo> p = productOf(prdId, 4);
    if (!p) return false;
    const SalesFooter footerBefore = m_footer;
    const QString dutyBefore = txtDutyRate->text();
    auto undo = [&] {
        m_footer = footerBefore;
        txtDutyRate->setText(dutyBefore);
        writeFooter();
        return false;
    };
    Fg->setTextMatrix(row, ColPrdId, QString::number(p->prdId));
    Fg->setTextMatrix(row, ColCode, p->code);
    Fg->setTextMatrix(row, ColUnitId, p->unitId > 0 ? QString::number(p->unitId) : QString());
    Fg->setTextMatrix(row, ColUnit, p->unitName);
    Fg->setTextMatrix(row, ColQty, QStringLiteral("1"));
    SalesLine l = lineAt(row);
    QString duty;
    try {
        const Currency rate = orders::R2(m_lookups->prdRate(DTPDate->date(), p->prdId, accountId(TxtParty)));
        l.qty = Currency(1);
        l.rate = rate;
        const qint32 first = Fg->TextMatrix(1, ColPrdId).toInt();
        const Currency amount = LineFromRate(l.qty, l.rate, {}).amount;
        duty = fmt2(orders::R2(m_lookups->prdTax(first, DTPDate->date(), amount, mdlPrdTax::TaxExcise)));
    } catch (const std::overflow_error&) {
        tooLarge();
        return undo();
    }
    if (duty != txtDutyRate->text()) {
        txtDutyRate->setText(duty);
        if (!dutyRateChanged()) return undo();
    }
    try {
        l.exRate = num(txtDutyRate->text());
        const LineFigures f = LineFromRate(l.qty, l.rate, l.exRate);
        l.assVal = f.assVal;
        l.amount = f.amount;
        l.duty = f.duty;
    } catch (const std::overflow_error&) {
        tooLarge();
        return undo();
    }
    putFigures(row, l);
    m_edtFld = AllFields;
    if (!CalcTotals()) return undo();
    if (rowHasProduct(Fg->Rows() - 1)) Fg->AddItem(QString::number(Fg->Rows()));
    return true;
}

bool frmSales165::productByCode(int row, const QString& code) {
    const std::optional<orders::ProductInfo> p = findProduct(code, true);
    if (!p) return false;
    Fg->setTextMatrix(row, ColName, p->name);
    return productFill(row, p->prdId);
}

bool frmSales165::productByName(int row, const QString& name) {
    const std::optional<orders::ProductInfo> p = findProduct(name, false);
    return p && productFill(row, p->prdId);
}

bool frmSales165::canEdit(ui::FlexGrid&, int row, int col) {
    if (!editable()) return false;
    if (m_linked && (col == ColCode || col == ColName || col == ColAmount)) return false;
    if (Fg->columnEditor(col) == ui::GridEditor::None) return false;
    if (qint32(LibFun01::Val(ui::tag(TxtDcNo))) > 0 && (col == ColCode || col == ColName)) return false;
    if (col > ColName && !rowHasProduct(row)) {
        ui::MsgBox(QStringLiteral("Please select the product first."), ui::mb::Information, kValidationLower);
        return false;
    }
    if (col >= ColUnit && num(Fg->TextMatrix(row, ColQty)).isZero()) {
        ui::MsgBox(QStringLiteral("Quantity can not be zero."), ui::mb::Exclamation, kValidation);
        return false;
    }
    if (col >= ColRemark && num(Fg->TextMatrix(row, ColAmount)).isZero()) {
        ui::MsgBox(QStringLiteral("Amount can not be zero."), ui::mb::Exclamation, kValidation);
        return false;
    }
    // A linked line's rate changes only behind the edit/delete password.
    if (m_linked && col == ColRate && !VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return false;
    m_edtFld = AllFields;
    return true;
}

ui::GridCommitResult frmSales165::commitCell(ui::FlexGrid&, ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    c.text.remove(QLatin1Char('\''));
    const QString text = c.text.trimmed();
    m_edtFld = AllFields;
    const int row = c.row;
    switch (c.col) {
    case ColCode:
    case ColName:
        if (text.isEmpty()) {
            // An emptied product takes its row away, unless it is the last.
            if (row < Fg->Rows() - 1) {
                Fg->RemoveItem(row);
                Fg->renumber();
                CalcTotals();
                return R::Close;
            }
            for (int col : {ColCode, ColName, ColPrdId})
                Fg->setTextMatrix(row, col, QString());
            return R::Close;
        }
        if (!(c.col == ColCode ? productByCode(row, text) : productByName(row, text))) return R::Refuse;
        // A name stays as typed; a code shows the product's own.
        if (c.col == ColCode) c.text = Fg->TextMatrix(row, ColCode);
        return R::Accept;
    case ColRemark:
        return R::Accept;
    case ColPack:
    case ColUnit:
        return commitListCell(c, c.col == ColPack ? ColPackId : ColUnitId, c.col == ColPack);
    case ColNos:
        c.text = text.isEmpty() ? QString() : num(text).toString();
        return R::Accept;
    default:
        break;
    }
    if (text.isEmpty()) return R::Close;
    const Currency v = num(text);
    if (!(v > Currency())) return R::Refuse;
    SalesLine l = lineAt(row);
    switch (c.col) {
    case ColQty:
        if (m_docStts == kFromLinks && l.lnkNew2Id > 0 && v > l.balQty) {
            ui::MsgBox(QStringLiteral("Quantity can not more than balance quantity."), ui::mb::Information,
                       kValidation);
            return R::Refuse;
        }
        l.qty = v;
        break;
    case ColRate:
        l.rate = orders::R2(v);
        break;
    case ColAssVal: {
        // The value gives the rate; the line's figures then follow that rate,
        // as the stored quantity and rate give them again.
        const std::optional<Currency> rate = RateOfValue(l.qty, v);
        if (!rate) {
            if (l.qty > Currency()) {
                const CalcOutcome why = ValueTooSmall();
                ui::MsgBox(why.message, ui::mb::Information, why.title);
            }
            return R::Refuse;
        }
        l.rate = *rate;
        break;
    }
    default:
        return R::Accept;
    }
    try {
        const LineFigures f = LineFromRate(l.qty, l.rate, l.exRate);
        l.amount = f.amount;
        l.assVal = f.assVal;
        l.duty = f.duty;
    } catch (const std::overflow_error&) {
        tooLarge();
        return R::Refuse;
    }
    if (c.col == ColQty) Fg->setTextMatrix(row, ColQty, v.toString());
    putFigures(row, l);
    c.text = Fg->TextMatrix(row, c.col);
    // Refused, the grid puts every cell back.
    return CalcTotals() ? R::Accept : R::Refuse;
}

ui::GridCell frmSales165::nextCell(ui::FlexGrid&, int row, int col, ui::GridCell proposed, bool) {
    if (col == ColRemark) return {row, ColCode};
    return proposed;
}

bool frmSales165::rowCheck(ui::FlexGrid&, int row) {
    if (!editable() || !rowHasProduct(row)) return true;
    const SalesLine l = lineAt(row);
    if (!(l.amount > Currency())) {
        ui::MsgBox(QStringLiteral("Amount should not be less than or zero."), ui::mb::Information,
                   kValidationLower);
        return false;
    }
    const bool fromSource = qint32(LibFun01::Val(ui::tag(TxtDcNo))) > 0 || m_docStts == kFromLinks;
    if (fromSource && l.rate != l.srcRate && l.remark.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter the remark."), ui::mb::Information, kValidation);
        return false;
    }
    return true;
}

QString frmSales165::deleteQuestion(ui::FlexGrid&, int row, int col) {
    if (!editable() || (col != ColCode && col != ColName) || Fg->TextMatrix(row, ColPrdId).toInt() <= 0)
        return {};
    return QStringLiteral("Are you sure to delete the product?");
}

void frmSales165::rowDeleted(ui::FlexGrid&, int) {
    Fg->renumber();
    m_edtFld = AllFields;
    CalcTotals();
}

Currency frmSales165::gridGross() const {
    Currency gross;
    for (int r = 1; r < Fg->Rows(); ++r)
        gross += num(Fg->TextMatrix(r, ColAmount));
    return gross;
}

void frmSales165::tooLarge() {
    const orders::CellResult r = orders::TooLarge();
    ui::MsgBox(r.message, ui::mb::Information, r.title);
}

bool frmSales165::CalcTotals() {
    SalesFooter f = m_footer;
    CalcOutcome out;
    try {
        f.dutyRate = num(txtDutyRate->text());
        out = sales::CalcTotals(f, gridGross(), m_edtFld);
    } catch (const std::overflow_error&) {
        tooLarge();
        return false;
    }
    if (!out.ok) ui::MsgBox(out.message, ui::mb::Information, out.title);
    m_footer = f;
    writeFooter();
    return true;
}

// Every footer figure from the model, but the box the user is typing in.
void frmSales165::writeFooter(int except) {
    LblGross->setText(fmt2(m_footer.gross));
    lblSubTot1->setText(fmt2(m_footer.subTot1));
    lblExcVal->setText(fmt2(m_footer.excise));
    lblSubTot2->setText(fmt2(m_footer.subTot2));
    LblNet->setText(fmt2(m_footer.net));
    for (int code = 0; code < kFooterFieldCount; ++code) {
        if (code == except) continue;
        m_footerBoxes[code]->setText(fmt2(*m_footer.field(code)));
        m_boxText[code] = m_footerBoxes[code]->text();
    }
    m_dutyText = txtDutyRate->text();
    lockTaxBoxes();
}

// Only the chosen tax's boxes take typing; a value box with nothing to be
// charged on takes none.
void frmSales165::lockTaxBoxes() {
    const bool cst = m_footer.cst;
    const bool noBase = m_footer.subTot2.isZero();
    TxtSTaxRate->setReadOnly(cst);
    TxtSTaxVal->setReadOnly(cst || noBase);
    TxtAORate->setReadOnly(!cst);
    TxtAOVal->setReadOnly(!cst || noBase);
    txtSurVal->setReadOnly(noBase);
    txtTOTVal->setReadOnly(noBase);
    TxtETVal->setReadOnly(m_footer.excise.isZero());
}

// A figure that would take the footer beyond the money range is refused:
// the box goes back to the text the footer last took and nothing changes.
void frmSales165::footerTyped(int code, QLineEdit* box) {
    if (m_filling) return;
    m_edtFld = code;
    const bool etBox = code == EtRateField || code == EtValField;
    CalcOutcome out;
    try {
        const Currency value = num(box->text());
        if ((etBox ? m_footer.excise.isZero() : m_footer.gross.isZero()) || value == *m_footer.field(code)) {
            m_boxText[code] = box->text();
            return;
        }
        out = EnterField(m_footer, m_footer.gross, code, value);
    } catch (const std::overflow_error&) {
        box->setText(m_boxText[code]);
        tooLarge();
        return;
    }
    if (!out.ok) {
        ui::MsgBox(out.message, ui::mb::Information, out.title);
        box->setText(fmt2(*m_footer.field(code)));
        m_boxText[code] = box->text();
        return;
    }
    m_boxText[code] = box->text();
    writeFooter(code);
}

// Leaving a box shows it with two decimals, and the footer works on that figure.
bool frmSales165::footerLeft(int code, QLineEdit* box) {
    if (m_filling) return true;
    CalcOutcome out;
    try {
        out = LeaveField(m_footer, m_footer.gross, code, m_edtFld == code, num(box->text()));
    } catch (const std::overflow_error&) {
        tooLarge();
        box->setText(m_boxText[code]);
        return false;
    }
    if (!out.ok) {
        ui::MsgBox(out.message, ui::mb::Information, out.title);
        box->setText(fmt2(*m_footer.field(code)));
        m_boxText[code] = box->text();
        return false;
    }
    writeFooter();
    return true;
}

void frmSales165::taxChosen(bool cst) {
    m_edtFld = AllFields;
    SalesFooter f = m_footer;
    try {
        f.gross = orders::R2(gridGross());
        f.dutyRate = num(txtDutyRate->text());
        if (cst)
            ChooseCst(f);
        else
            ChooseSalesTax(f);
    } catch (const std::overflow_error&) {
        tooLarge();
        // The option goes back to the tax the figures still hold.
        const QSignalBlocker b1(optSTax), b2(optCST);
        (m_footer.cst ? optCST : optSTax)->setChecked(true);
        return;
    }
    m_footer = f;
    writeFooter();
}

// Every line takes the header's duty rate. False when a figure would go
// beyond the money range: the lines, the footer and the box stay as they were.
bool frmSales165::dutyRateChanged() {
    if (m_filling) return true;
    if (m_footer.gross.isZero()) {
        m_dutyText = txtDutyRate->text();
        return true;
    }
    QList<std::pair<int, SalesLine>> lines;
    SalesFooter f = m_footer;
    try {
        const Currency rate = orders::R2(num(txtDutyRate->text()));
        for (int r = 1; r < Fg->Rows(); ++r) {
            if (!rowHasProduct(r)) continue;
            SalesLine l = lineAt(r);
            l.exRate = rate;
            l.duty = DutyOf(l.assVal, rate);
            lines.append({r, l});
        }
        f.dutyRate = num(txtDutyRate->text());
        sales::CalcTotals(f, gridGross(), AllFields);
    } catch (const std::overflow_error&) {
        txtDutyRate->setText(m_dutyText);
        tooLarge();
        return false;
    }
    for (const auto& [r, l] : lines)
        putFigures(r, l);
    m_edtFld = AllFields;
    m_footer = f;
    writeFooter();
    return true;
}

// Shown again with two decimals: a changed text is a change of the rate.
bool frmSales165::dutyRateLeft() {
    const QString shown = fmt2(num(txtDutyRate->text()));
    if (shown != txtDutyRate->text()) {
        txtDutyRate->setText(shown);
        if (!dutyRateChanged()) return false;
    }
    if (!CalcTotals()) {
        txtDutyRate->setText(m_dutyText);
        return false;
    }
    return true;
}
