// The twenty charge boxes, the duty rate and the document sales tax.

#include "invoices/frmPur170KMV.h"

#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

using namespace invoices;

void frmPur170KMV::tooLarge() {
    const ChargesResult r = orders::TooLarge();
    ui::MsgBox(r.message, ui::mb::Information, r.title);
}

void frmPur170KMV::renderFooter(int skipBox) {
    const ChargesFooter& f = inv().footer;
    lblTotAmt->setText(fmt2(f.amount));
    LblGross->setText(fmt2(f.gross));
    lblSubTot1->setText(fmt2(f.subTot1));
    lblExcVal->setText(fmt2(f.excVal));
    lblSubTot2->setText(fmt2(f.subTot2));
    TxtRound->setText(fmt2(f.round));
    LblNet->setText(fmt2(f.net));
    for (int b = 0; b < FooterBoxCount; ++b) {
        if (b == skipBox) continue;
        if (m_box[size_t(b)]->text() != fmt2(f.box[size_t(b)]))
            m_box[size_t(b)]->setText(fmt2(f.box[size_t(b)]));
        m_boxText[size_t(b)] = m_box[size_t(b)]->text();
    }
    m_dutyText = txtDutyRate->text();
}

// A key typed into a charge box: the box names itself the edited field, or
// takes no key while the figure it is worked out on is zero (or CST rules it out).
bool frmPur170KMV::chargeBoxKey(int box, QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const FooterBox b = FooterBox(box);
    if (k == Qt::Key_Delete) {
        inv().boxKey(b);
        return false;
    }
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (enter) return !inv().boxTakesKey(b, true);
    const bool typing = k == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint());
    if (!typing) return false;
    if (!inv().boxTakesKey(b, false)) return true;
    inv().boxKey(b);
    return false;
}

// A figure that would take the footer beyond the money range is refused:
// the box goes back to the text the footer last took and nothing changes.
void frmPur170KMV::chargeBoxEdited(int box) {
    QLineEdit* e = m_box[size_t(box)];
    try {
        if (inv().boxChanged(FooterBox(box), num(e->text()))) renderFooter(box);
    } catch (const std::overflow_error&) {
        e->setText(m_boxText[size_t(box)]);
        tooLarge();
        return;
    }
    m_boxText[size_t(box)] = e->text();
}

bool frmPur170KMV::chargeBoxLeft(int box) {
    QLineEdit* e = m_box[size_t(box)];
    try {
        inv().boxLeft(FooterBox(box), num(e->text()));
    } catch (const std::overflow_error&) {
        tooLarge();
        e->setText(m_boxText[size_t(box)]);
        return false;
    }
    renderFooter();
    e->setText(fmt2(inv().footer.box[size_t(box)]));
    m_boxText[size_t(box)] = e->text();
    return true;
}

void frmPur170KMV::dutyRateEdited() {
    try {
        inv().dutyRateChanged(num(txtDutyRate->text()));
    } catch (const std::overflow_error&) {
        txtDutyRate->setText(m_dutyText);
        tooLarge();
        return;
    }
    for (int r = 1; r <= inv().lines.size(); ++r)
        putLine(r);
    renderFooter();
}

bool frmPur170KMV::dutyRateLeft() {
    try {
        inv().dutyRateLeft(num(txtDutyRate->text()));
    } catch (const std::overflow_error&) {
        tooLarge();
        txtDutyRate->setText(m_dutyText);
        return false;
    }
    for (int r = 1; r <= inv().lines.size(); ++r)
        putLine(r);
    txtDutyRate->setText(fmt2(inv().footer.dutyRate));
    renderFooter();
    return true;
}

// Leaving the tax list with another tax looks its rate up; CST clears
// surcharge and TOT, after saying so.
bool frmPur170KMV::docTaxLeft() {
    const BillTax tax = BillTax(CboTax->currentData().toInt());
    if (CboTax->currentIndex() < 0 || tax == inv().footer.tax || inv().fillingLink) return true;
    syncHeader();
    ChargesResult r;
    try {
        r = inv().chooseTax(tax, taxLookup());
    } catch (const std::overflow_error&) {
        tooLarge();
        selectTax(int(inv().footer.tax)); // back to the tax the figures hold
        return false;
    }
    if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::mb::Information, r.title);
    renderFooter();
    return true;
}

void frmPur170KMV::selectTax(int code) {
    const int at = CboTax->findData(code);
    CboTax->setCurrentIndex(at >= 0 ? at : 0);
    inv().footer.tax = BillTax(CboTax->currentData().toInt());
}
