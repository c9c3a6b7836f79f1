// The totals row, the education cess boxes and the net amount.

#include "sales/frmSO.h"

#include "platform/ui/MsgBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

using namespace orders;
using namespace sales;

void frmSO::renderFooter() {
    const linetax::Totals& t = m_entry->totals;
    const bool any = m_entry->filledRows() > 0;
    auto put = [](QLabel* l, const QString& text) {
        if (l->text() != text) l->setText(text);
    };
    put(lblTotQty, any ? t.qty.toString() : QString());
    put(lblTotAmt, any ? Fmt(t.amount) : QString());
    put(lblTotDisc, any ? Fmt(t.disc) : QString());
    put(LblTotED, any ? Fmt(t.duty) : QString());
    put(lblTotStax, any ? Fmt(t.stax) : QString());
    put(LblNetAmt, any ? Fmt(t.net) : QString());
    put(LblNetAmt1, any ? Fmt(m_entry->netAmount()) : QString());
    const linetax::EduTax& et = m_entry->eduTax;
    // The box being typed in keeps its text; the other follows.
    if (!TxtETRate->hasFocus() || et.mode != 0) TxtETRate->setText(Fmt(et.rate));
    if (!TxtETVal->hasFocus() || et.mode != 1) TxtETVal->setText(Fmt(et.value));
}

void frmSO::renderAll() {
    renderGrid();
    renderTerms();
    renderExtras();
    renderFooter();
}

void frmSO::linesChanged(bool) {
    renderFooter();
}

bool frmSO::ownKey(QObject* watched, QKeyEvent* key) {
    if (watched == TxtETRate) return cessKey(false, key);
    if (watched == TxtETVal) return cessKey(true, key);
    return false;
}

// A key typed in a cess box hands the cess to that box; the value box takes
// no characters while there is no duty to work a rate from.
bool frmSO::cessKey(bool valueBox, QKeyEvent* key) {
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
        k == Qt::Key_Escape || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const bool typing = k == Qt::Key_Delete || k == Qt::Key_Backspace ||
                        (!key->text().isEmpty() && key->text().at(0).isPrint());
    if (!typing) return false;
    m_entry->eduTax.mode = valueBox ? 1 : 0;
    return valueBox && m_entry->totals.duty.isZero() && k != Qt::Key_Delete;
}

void frmSO::cessTyped(bool valueBox, bool leaving) {
    QLineEdit* box = valueBox ? TxtETVal : TxtETRate;
    try {
        const Currency typed = Num(box->text());
        const bool changed =
            valueBox ? m_entry->cessValueTyped(typed, leaving) : m_entry->cessRateTyped(typed, leaving);
        if (leaving) box->setText(Fmt(typed));
        if (changed || leaving) renderFooter();
    } catch (const std::exception&) {
        ui::MsgBox(TooLarge().message, ui::mb::Information, TooLarge().title);
    }
}
