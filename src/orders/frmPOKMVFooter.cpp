// The charges below the grid, the duty rate, the document sales tax and the
// open-quantity switch.

#include "orders/frmPOKMV.h"

#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

using namespace orders;

namespace {

// With every bit set, renderFooter goes over all labels and charge boxes.
constexpr quint32 kAllFields = ~0u;

void tooLarge() {
    ui::MsgBox(TooLarge().message, ui::mb::Information, TooLarge().title);
}

} // namespace

// The mask says which figures to write. Labels and charge boxes are set only when their text
// differs, which spares a line edit the cursor jump that setText brings. The duty rate has no bit
// here, so dutyBox decides whether its box is overwritten.
void frmPOKMV::renderFooter(quint32 fields, bool dutyBox) {
    const Footer& f = m_entry->footer;
    auto put = [](QLabel* l, const QString& text) {
        if (l->text() != text) l->setText(text);
    };
    if (fields & FTotQty) put(lblTotQty, f.totQty.toString());
    if (fields & FTotAmt) put(lblTotAmt, Fmt(f.totAmt));
    if (fields & FTotDisc) put(lblTotDisc, Fmt(f.totDisc));
    if (fields & FTotStax) put(lblTotStax, Fmt(f.totStax));
    if (fields & FGross) put(LblGross, Fmt(f.gross));
    if (fields & FSubTot1) put(lblSubTot1, Fmt(f.subTot1));
    if (fields & FDutyVal) put(LblTotED, Fmt(f.dutyVal));
    if (fields & FSubTot2) put(lblSubTot2, Fmt(f.subTot2));
    if (fields & FNet) put(LblNetAmt, Fmt(f.net));
    if (fields & FRndNet) put(LblRndNet, Fmt(f.rndNet));
    if (fields & FRound) TxtRound->setText(f.round.toString());
    for (int b = 0; b < ChargeBoxCount; ++b)
        if ((fields & BoxBit(b)) && m_box[b]->text() != Fmt(f.box[b])) m_box[b]->setText(Fmt(f.box[b]));
    if (dutyBox) txtDutyRate->setText(Fmt(f.dutyRate));
}

void frmPOKMV::renderAll() {
    renderGrid();
    renderTerms();
    renderExtras();
    renderFooter(kAllFields, true);
}

// Returns true to swallow the key. Movement keys, Escape and Ctrl or Alt combinations pass without
// the entry hearing of them; only Delete, Backspace and printable keys count as changes to the
// box.
bool frmPOKMV::chargeBoxKey(int box, QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
        k == Qt::Key_Escape || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Delete is reported before the boxTakesKeys test, so a box can be emptied even while it
    // refuses typing.
    if (k == Qt::Key_Delete) {
        m_entry->boxKey(box);
        return false;
    }
    const bool typing = k == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint());
    if (!typing) return false;
    // A value box takes no keys while the figure it is worked out on is 0.
    if (!m_entry->boxTakesKeys(box)) return true;
    m_entry->boxKey(box);
    return false;
}

// Runs while the user is still typing: the box's own bit is masked out, otherwise the formatted
// figure would replace the half-typed text. The other figures follow at once.
void frmPOKMV::chargeBoxEdited(int box) {
    try {
        const quint32 written = m_entry->boxChanged(box, Num(m_box[box]->text()), false);
        renderFooter(written & ~BoxBit(box));
    } catch (const std::exception&) {
        tooLarge();
    }
}

// Unlike chargeBoxEdited, this lets the box itself be rewritten in its formatted form. False
// reports that the figure could not be worked out.
bool frmPOKMV::chargeBoxLeft(int box) {
    try {
        renderFooter(m_entry->boxChanged(box, Num(m_box[box]->text()), true));
    } catch (const std::exception&) {
        tooLarge();
        return false;
    }
    return true;
}

void frmPOKMV::dutyRateEdited() {
    CellResult r;
    try {
        r = m_entry->dutyRateChanged(Num(txtDutyRate->text()));
    } catch (const std::overflow_error&) {
        r = TooLarge();
    }
    if (refused(r)) return;
    renderGrid();
    renderFooter(kAllFields);
}

bool frmPOKMV::dutyRateLeft() {
    CellResult r;
    try {
        const Currency typed = Num(txtDutyRate->text());
        // Leaving works the figures out on the rate typed.
        const Currency kept = m_entry->footer.dutyRate;
        // The entry takes the rate from its footer, not from an argument, so the typed rate goes
        // in before the call and the former one returns if the result is not accepted.
        m_entry->footer.dutyRate = typed;
        r = m_entry->dutyRateLeft();
        if (!r.accepted) m_entry->footer.dutyRate = kept;
    } catch (const std::overflow_error&) {
        r = TooLarge();
    }
    if (refused(r)) return false;
    renderFooter(kAllFields, true);
    return true;
}

bool frmPOKMV::docTaxLeft() {
    const DocTax tax = CboTax->currentIndex() < 0 ? DocTax::None : DocTax(CboTax->currentData().toInt());
    if (refused(m_entry->docTaxChanged(tax))) {
        // The list goes back to the tax the figures still hold.
        const int kept = CboTax->findData(int(m_entry->docTax));
        // DocTax::None is shown as no selection, matching the reading of a negative index above.
        CboTax->setCurrentIndex(m_entry->docTax == DocTax::None ? -1 : kept);
        return false;
    }
    renderFooter(kAllFields);
    return true;
}

void frmPOKMV::linesChanged(bool productChanged) {
    renderFooter(kAllFields, productChanged);
}
