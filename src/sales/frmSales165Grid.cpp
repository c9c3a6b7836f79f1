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
#include "platform/ui/StatusNote.h"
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

int frmSales165::lineOf(int row) const {
    return row >= 1 && row <= m_bill.lines.size() ? row - 1 : -1;
}

void frmSales165::putLine(int r) {
    const SalesLine& l = m_bill.lines.at(r - 1);
    auto id = [](qint32 v) { return v > 0 ? QString::number(v) : QString(); };
    Fg->setTextMatrix(r, ColPrdId, QString::number(l.prdId));
    Fg->setTextMatrix(r, ColPackId, id(l.packId));
    Fg->setTextMatrix(r, ColUnitId, id(l.unitId));
    Fg->setTextMatrix(r, ColLnkNew2Id, QString::number(l.lnkNew2Id));
    Fg->setTextMatrix(r, ColLnkNew1Id, QString::number(l.lnkNew1Id));
    Fg->setTextMatrix(r, ColBalQty, l.balQty.isZero() ? QString() : l.balQty.toString());
    Fg->setTextMatrix(r, ColSrcRate, fmt2(l.srcRate));
    Fg->setTextMatrix(r, ColSrcSrNo, l.srcSrNo);
    Fg->setTextMatrix(r, ColNos, l.nos.isZero() ? QString() : l.nos.toString());
    Fg->setTextMatrix(r, ColQty, l.qty.toString());
    Fg->setTextMatrix(r, ColRemark, l.remark);
    Fg->setTextMatrix(r, ColRate, rateText(l));
    Fg->setTextMatrix(r, ColAssVal, fmt2(l.assVal));
    Fg->setTextMatrix(r, ColExRate, fmt2(l.exRate));
    Fg->setTextMatrix(r, ColDuty, fmt2(l.duty));
    Fg->setTextMatrix(r, ColAmount, fmt2(l.amount));
}

// A challan's line shows the rate the bill stores for it, with the places
// that give its amount back; every other line its rate to two places.
QString frmSales165::rateText(const SalesLine& l) const {
    if (l.prdId == -1) {
        try {
            if (const std::optional<QString> t = ChallanRateText(l.qty, l.amount)) return *t;
        } catch (const std::overflow_error&) {
        }
    }
    return fmt2(l.rate);
}

// A product entered in row `row`: its unit, one piece at the party's rate,
// and the duty rate of the first line's product for every line. A figure
// beyond the money range leaves the bill as it was (the grid puts its cells
// back).
bool frmSales165::productFill(int row, qint32 prdId) {
    const std::optional<orders::ProductInfo> p = productOf(prdId, 4);
    if (!p) return false;
    const int index = row - 1;
    if (index < 0 || index > m_bill.lines.size()) return false;
    SalesInvoice next = m_bill;
    try {
        const Currency rate = orders::R2(m_lookups->prdRate(DTPDate->date(), p->prdId, accountId(TxtParty)));
        const qint32 first = index == 0 ? p->prdId : m_bill.lines.first().prdId;
        const Currency amount = LineFromRate(Currency(1), rate, {}).amount;
        const Currency duty =
            orders::R2(m_lookups->prdTax(first, DTPDate->date(), amount, mdlPrdTax::TaxExcise));
        next.nameProduct(index, p->prdId, p->unitId, rate, duty);
    } catch (const std::overflow_error&) {
        tooLarge();
        return false;
    }
    const bool dutyMoved = next.footer.dutyRate != m_bill.footer.dutyRate;
    m_bill = next;
    Fg->setTextMatrix(row, ColCode, p->code);
    Fg->setTextMatrix(row, ColUnit, p->unitName);
    for (int r = dutyMoved ? 1 : row; r <= (dutyMoved ? m_bill.lines.size() : row); ++r)
        putLine(r);
    txtDutyRate->setText(fmt2(m_bill.footer.dutyRate));
    m_edtFld = AllFields;
    writeFooter();
    if (row == Fg->Rows() - 1) Fg->AddItem(QString::number(Fg->Rows()));
    return true;
}

bool frmSales165::productByCode(int row, const QString& code) {
    const std::optional<orders::ProductInfo> p = findProduct(code, true);
    if (!p) return false;
    // The code of the product already on the line: the line keeps its figures.
    if (const int index = lineOf(row); index >= 0 && m_bill.lines.at(index).prdId == p->prdId) return true;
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
    const int index = lineOf(row);
    if (col > ColName && index < 0) {
        ui::MsgBox(QStringLiteral("Please select the product first."), ui::mb::Information, kValidationLower);
        return false;
    }
    if (col >= ColUnit && m_bill.lines.at(index).qty.isZero()) {
        ui::MsgBox(QStringLiteral("Quantity can not be zero."), ui::mb::Exclamation, kValidation);
        return false;
    }
    if (col >= ColRemark && m_bill.lines.at(index).amount.isZero()) {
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
    const int index = lineOf(row);
    switch (c.col) {
    case ColCode:
    case ColName:
        if (text.isEmpty()) {
            // An emptied product takes its row away, unless it is the last.
            if (index >= 0) {
                try {
                    m_bill.removeLine(index);
                } catch (const std::overflow_error&) {
                    tooLarge();
                    return R::Refuse;
                }
                writeFooter();
            }
            if (row < Fg->Rows() - 1) {
                Fg->RemoveItem(row);
                Fg->renumber();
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
        if (index >= 0) m_bill.lines[index].remark = c.text;
        return R::Accept;
    case ColPack:
    case ColUnit: {
        const bool packing = c.col == ColPack;
        qint32 id = 0;
        const R r = commitListCell(c, packing ? ColPackId : ColUnitId, packing, &id);
        if (r != R::Refuse && index >= 0)
            (packing ? m_bill.lines[index].packId : m_bill.lines[index].unitId) = id;
        return r;
    }
    case ColNos:
        c.text = text.isEmpty() ? QString() : num(text).toString();
        if (index >= 0) m_bill.lines[index].nos = num(text);
        return R::Accept;
    case ColQty:
    case ColRate:
    case ColAssVal:
        break;
    default:
        return R::Accept;
    }
    if (text.isEmpty() || index < 0) return R::Close;
    // A challan's rate left as shown, or typed again in another form, keeps the challan's value.
    if (c.col == ColRate && m_bill.lines.at(index).prdId == -1 &&
        SameRateText(Fg->TextMatrix(row, ColRate), text)) {
        c.text = Fg->TextMatrix(row, ColRate);
        return R::Accept;
    }
    const LineFigure which =
        c.col == ColQty ? LineFigure::Qty : (c.col == ColRate ? LineFigure::Rate : LineFigure::AssVal);
    LineOutcome out;
    try {
        out = m_bill.commitFigure(index, which, num(text), m_docStts == kFromLinks);
    } catch (const std::overflow_error&) {
        // Refused, the grid puts every cell back.
        tooLarge();
        return R::Refuse;
    }
    if (!out.accepted) {
        if (!out.message.isEmpty()) ui::MsgBox(out.message, ui::mb::Information, out.title);
        return R::Refuse;
    }
    putLine(row);
    writeFooter();
    c.text = Fg->TextMatrix(row, c.col);
    if (!out.note.isEmpty()) ui::statusNote(this, out.note);
    return R::Accept;
}

ui::GridCell frmSales165::nextCell(ui::FlexGrid&, int row, int col, ui::GridCell proposed, bool) {
    if (col == ColRemark) return {row, ColCode};
    return proposed;
}

bool frmSales165::rowCheck(ui::FlexGrid&, int row) {
    const int index = lineOf(row);
    if (!editable() || index < 0) return true;
    const SalesLine& l = m_bill.lines.at(index);
    if (!(l.amount > Currency())) {
        ui::MsgBox(QStringLiteral("Amount should not be less than or zero."), ui::mb::Information,
                   kValidationLower);
        return false;
    }
    const bool fromSource = qint32(LibFun01::Val(ui::tag(TxtDcNo))) > 0 || m_docStts == kFromLinks;
    if (fromSource && RateChanged(l) && l.remark.isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter the remark."), ui::mb::Information, kValidation);
        return false;
    }
    return true;
}

QString frmSales165::deleteQuestion(ui::FlexGrid&, int row, int col) {
    const int index = lineOf(row);
    if (!editable() || (col != ColCode && col != ColName) || index < 0 || m_bill.lines.at(index).prdId <= 0)
        return {};
    return QStringLiteral("Are you sure to delete the product?");
}

void frmSales165::rowDeleted(ui::FlexGrid&, int row) {
    Fg->renumber();
    m_edtFld = AllFields;
    const int index = lineOf(row);
    if (index < 0) return;
    try {
        m_bill.removeLine(index);
    } catch (const std::overflow_error&) {
        m_bill.lines.removeAt(index); // the row is gone whatever the footer does
        tooLarge();
    }
    writeFooter();
}

void frmSales165::tooLarge() {
    const orders::CellResult r = orders::TooLarge();
    ui::MsgBox(r.message, ui::mb::Information, r.title);
}

bool frmSales165::CalcTotals() {
    CalcOutcome out;
    try {
        out = m_bill.recalc(m_edtFld);
    } catch (const std::overflow_error&) {
        tooLarge();
        return false;
    }
    if (!out.ok) ui::MsgBox(out.message, ui::mb::Information, out.title);
    writeFooter();
    return true;
}

// Every footer figure from the model, but the box the user is typing in.
void frmSales165::writeFooter(int except) {
    LblGross->setText(fmt2(m_bill.footer.gross));
    lblSubTot1->setText(fmt2(m_bill.footer.subTot1));
    lblExcVal->setText(fmt2(m_bill.footer.excise));
    lblSubTot2->setText(fmt2(m_bill.footer.subTot2));
    LblNet->setText(fmt2(m_bill.footer.net));
    for (int code = 0; code < kFooterFieldCount; ++code) {
        if (code == except) continue;
        m_footerBoxes[code]->setText(fmt2(*m_bill.footer.field(code)));
        m_boxText[code] = m_footerBoxes[code]->text();
    }
    m_dutyText = txtDutyRate->text();
    lockTaxBoxes();
}

// Only the chosen tax's boxes take typing; a value box with nothing to be
// charged on takes none.
void frmSales165::lockTaxBoxes() {
    const bool cst = m_bill.footer.cst;
    const bool noBase = m_bill.footer.subTot2.isZero();
    TxtSTaxRate->setReadOnly(cst);
    TxtSTaxVal->setReadOnly(cst || noBase);
    TxtAORate->setReadOnly(!cst);
    TxtAOVal->setReadOnly(!cst || noBase);
    txtSurVal->setReadOnly(noBase);
    txtTOTVal->setReadOnly(noBase);
    TxtETVal->setReadOnly(m_bill.footer.excise.isZero());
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
        if ((etBox ? m_bill.footer.excise.isZero() : m_bill.footer.gross.isZero()) ||
            value == *m_bill.footer.field(code)) {
            m_boxText[code] = box->text();
            return;
        }
        out = EnterField(m_bill.footer, m_bill.footer.gross, code, value);
    } catch (const std::overflow_error&) {
        box->setText(m_boxText[code]);
        tooLarge();
        return;
    }
    if (!out.ok) {
        ui::MsgBox(out.message, ui::mb::Information, out.title);
        box->setText(fmt2(*m_bill.footer.field(code)));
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
        out = LeaveField(m_bill.footer, m_bill.footer.gross, code, m_edtFld == code, num(box->text()));
    } catch (const std::overflow_error&) {
        tooLarge();
        box->setText(m_boxText[code]);
        return false;
    }
    if (!out.ok) {
        ui::MsgBox(out.message, ui::mb::Information, out.title);
        box->setText(fmt2(*m_bill.footer.field(code)));
        m_boxText[code] = box->text();
        return false;
    }
    writeFooter();
    return true;
}

void frmSales165::taxChosen(bool cst) {
    m_edtFld = AllFields;
    try {
        m_bill.chooseTax(cst);
    } catch (const std::overflow_error&) {
        tooLarge();
        // The option goes back to the tax the figures still hold.
        const QSignalBlocker b1(optSTax), b2(optCST);
        (m_bill.footer.cst ? optCST : optSTax)->setChecked(true);
        return;
    }
    writeFooter();
}

// Every line takes the header's duty rate. False when a figure would go
// beyond the money range: the lines, the footer and the box stay as they were.
bool frmSales165::dutyRateChanged() {
    if (m_filling) return true;
    try {
        m_bill.applyDutyRate(num(txtDutyRate->text()));
    } catch (const std::overflow_error&) {
        txtDutyRate->setText(m_dutyText);
        tooLarge();
        return false;
    }
    for (int r = 1; r <= m_bill.lines.size(); ++r)
        putLine(r);
    m_edtFld = AllFields;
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
