// The three grids of the order window with taxes per line: lines, terms and
// extra fields.

#include "orders/frmPO.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace orders;


// ------------------------------------------------------------- rendering

void frmPO::renderRow(int row) {
    const int i = row - 1;
    if (i < 0 || i >= m_entry->rows.size()) return;
    const OrderLine& l = m_entry->rows[i];
    // Every cell starts as an empty string, so a line that has lost its product also blanks the
    // amounts its row showed before.
    QStringList cells(po::ColCount);
    cells[po::ColSrNo] = QString::number(row);
    // Code, name and unit are drawn as soon as some text is there; the figures below wait for a
    // product.
    if (l.hasProduct() || !l.prdCode.isEmpty() || !l.prdName.isEmpty()) {
        cells[po::ColCode] = l.prdCode;
        cells[po::ColName] = l.prdName;
        cells[po::ColUnit] = l.unitName;
    }
    if (l.hasProduct()) {
        cells[po::ColQty] = l.qtyText();
        cells[po::ColRate] = Fmt(l.rate);
        cells[po::ColAmount] = Fmt(l.amount);
        cells[po::ColDiscRate] = Fmt(l.discRate);
        cells[po::ColDiscVal] = Fmt(l.discVal);
        cells[po::ColEDRate] = Fmt(l.edRate);
        cells[po::ColEDVal] = Fmt(l.edVal);
        cells[po::ColSubTotal] = Fmt(l.subTotal);
        cells[po::ColCessRate] = Fmt(l.cessRate);
        cells[po::ColCessVal] = Fmt(l.cessVal);
        cells[po::ColPack] = Fmt(l.packVal);
        cells[po::ColTaxType] = l.taxType;
        cells[po::ColSTaxRate] = Fmt(l.staxRate);
        cells[po::ColSTaxVal] = Fmt(l.staxVal);
        cells[po::ColTotal] = Fmt(l.total);
        cells[po::ColUnitId] = idText(l.unitId);
        cells[po::ColPrdId] = idText(l.prdId);
        cells[po::ColLnkNew2Id] = idText(l.lnkNew2Id);
        cells[po::ColLnkNew1Id] = idText(l.lnkNew1Id);
        cells[po::ColPendQty] = l.lnkNew1Id > 0 ? l.pendQty.toString() : QString();
    }
    cells[po::ColRemark] = l.remark;
    // Writes only the cells whose text differs, so drawing a row again with the same figures
    // doesn't touch the grid.
    for (int c = 0; c < po::ColCount; ++c)
        if (fg->TextMatrix(row, c) != cells[c]) fg->setTextMatrix(row, c, cells[c]);
}

void frmPO::renderGrid() {
    const int rows = int(m_entry->rows.size()) + 1;
    if (fg->Rows() != rows) fg->setRows(rows);
    for (int r = 1; r < rows; ++r) renderRow(r);
}

// ------------------------------------------------------------- grid handler

ui::GridEditor frmPO::editorKind(ui::FlexGrid& grid, int row, int col, ui::GridEditor columnKind) {
    // Lines and terms take the editor of their column. In the extra fields only column 2 can be
    // typed in, and its editor depends on the field in that row.
    if (&grid != fgExtra) return columnKind;
    if (col != 2) return ui::GridEditor::None;
    switch (m_entry->side.extraEditor(row - 1)) {
    case KmvEntry::ExtraEditor::Text: return ui::GridEditor::Text;
    case KmvEntry::ExtraEditor::Number:
    case KmvEntry::ExtraEditor::Signed: return ui::GridEditor::Number;
    case KmvEntry::ExtraEditor::None: break;
    }
    return ui::GridEditor::None;
}

bool frmPO::canEdit(ui::FlexGrid& grid, int row, int col) {
    if (&grid == fg) {
        QString message, title;
        // The entry decides whether the cell may be opened. For AskPassword the result of the
        // password check becomes the answer, and an answer not named here opens the cell.
        switch (m_entry->gridKey(row - 1, col, &message, &title)) {
        case GridGate::Ignore: return false;
        case GridGate::Message:
            ui::MsgBox(message, ui::mb::Information, title);
            fg->setFocus();
            return false;
        case GridGate::AskPassword: return VLChkRgt::ChkEdtDelPass(Globals::intUserId);
        default: return true;
        }
    }
    if (&grid == fgTerm) {
        // Columns after 1 need a term on the row. Without one the cursor goes back to column 1,
        // which this test never blocks, so a blank row can be started there.
        if (col > 1 && (row - 1 >= m_entry->side.terms.size() || !m_entry->side.terms[row - 1].hasTerm())) {
            ui::MsgBox(QStringLiteral("Please select the term first."), ui::mb::Information,
                       QStringLiteral("Validation message"));
            fgTerm->setFocus();
            fgTerm->setCol(1);
            return false;
        }
        return col == 1 || col == 2;
    }
    return true;
}

bool frmPO::acceptEditorKey(ui::FlexGrid& grid, int row, int col, ui::GridEditor kind, const QKeyEvent& key) {
    const QString text = key.text();
    if (text.isEmpty()) return true;
    const QChar c = text.at(0);
    if (c == QLatin1Char('\'')) return false;
    // Codes 46 to 57 are '.', '/' and the digits, so a minus sign, code 45, is refused here; the
    // Signed range below starts at 43 and lets '+' and '-' in.
    const bool numberKey = c.unicode() >= 46 && c.unicode() <= 57;
    if (&grid == fgExtra && col == 2) {
        switch (m_entry->side.extraEditor(row - 1)) {
        case KmvEntry::ExtraEditor::Number: return numberKey;
        case KmvEntry::ExtraEditor::Signed: return c.unicode() >= 43 && c.unicode() <= 57;
        default: return true;
        }
    }
    if (kind == ui::GridEditor::Number) return numberKey;
    return true;
}

void frmPO::prepareEditor(ui::FlexGrid& grid, int row, int col, QWidget* editor) {
    auto* list = qobject_cast<QComboBox*>(editor);
    if (!list) return;
    // Stays -1 when the row has no product or term, and findData gives -1 for an id not in the
    // list; an editable list then opens with nothing chosen.
    int select = -1;
    if (&grid == fg && col == po::ColName && row - 1 < m_entry->rows.size() && m_entry->rows[row - 1].hasProduct())
        select = list->findData(m_entry->rows[row - 1].prdId);
    if (&grid == fgTerm && row - 1 < m_entry->side.terms.size() && m_entry->side.terms[row - 1].hasTerm())
        select = list->findData(m_entry->side.terms[row - 1].termId);
    if (list->isEditable()) list->setCurrentIndex(select);
    ui::dropList(list);
}

ui::GridCommitResult frmPO::commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) {
    if (&grid == fg) return commitLine(commit);
    if (&grid == fgTerm) return commitTerm(commit);
    return commitExtra(commit);
}

// The entry takes the text first and the grid is drawn from it afterwards. A product change
// redraws the whole grid, a changed figure redraws its row and the footer, and a remark redraws
// nothing.
ui::GridCommitResult frmPO::commitLine(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    const int r = c.row - 1;
    const bool empty = c.text.trimmed().isEmpty();
    CellResult res;
    switch (c.col) {
    case po::ColCode:
        res = m_entry->commitText(r, po::ColCode, c.text);
        if (refused(res)) return R::Refuse;
        renderGrid();
        renderFooter();
        if (empty) return R::Close;
        return c.byEnter ? R::Accept : R::AcceptStay;
    case po::ColName:
        if (empty) {
            m_entry->clearProduct(r);
            renderGrid();
            renderFooter();
            return R::Close;
        }
        res = m_entry->commitProductName(r, c.text);
        if (refused(res)) return R::Refuse;
        renderGrid();
        renderFooter();
        c.text = m_entry->rows[r].prdName;
        return c.byEnter ? R::Accept : R::AcceptStay;
    case po::ColUnit:
        res = m_entry->commitUnit(r, c.text);
        if (refused(res)) return R::Refuse;
        renderRow(c.row);
        return (c.byEnter && !empty) ? R::Accept : R::AcceptStay;
    case po::ColTaxType:
        m_entry->commitTaxType(r, c.text);
        renderRow(c.row);
        renderFooter();
        return R::Accept;
    case po::ColRemark:
        m_entry->commitText(r, po::ColRemark, c.text);
        return R::Accept;
    default:
        break;
    }
    res = m_entry->commitText(r, c.col, c.text);
    // An empty text that the entry refuses ends in Close without showing the refusal; other
    // refused text is reported through showRefusal.
    if (!res.accepted) {
        if (empty) return R::Close;
        showRefusal(res);
        return R::Refuse;
    }
    renderRow(c.row);
    renderFooter();
    // Read back after the redraw, so the commit carries the formatted figure and not the typed
    // one.
    c.text = fg->TextMatrix(c.row, c.col);
    return empty ? R::AcceptStay : R::Accept;
}

// Leaving the product name, unit or term cell commits it. Elsewhere the edit is cancelled, so
// those cells need a commit before the focus moves.
ui::GridFocusOut frmPO::editorFocusOut(ui::FlexGrid& grid, int, int col) {
    if (&grid == fg && (col == po::ColName || col == po::ColUnit)) return ui::GridFocusOut::Commit;
    if (&grid == fgTerm && col == 1) return ui::GridFocusOut::Commit;
    return ui::GridFocusOut::Cancel;
}

bool frmPO::rowCheck(ui::FlexGrid& grid, int row) {
    CellResult r;
    if (&grid == fg)
        r = m_entry->rowCheck(row - 1);
    else if (&grid == fgTerm)
        r = m_entry->side.termRowCheck(row - 1);
    return !refused(r);
}

QString frmPO::deleteQuestion(ui::FlexGrid& grid, int row, int col) {
    if (&grid != fg || (col != po::ColCode && col != po::ColName)) return {};
    if (row - 1 >= m_entry->rows.size() || !m_entry->rows[row - 1].hasProduct()) return {};
    return QStringLiteral("Are you sure to delete the product?");
}

// The line leaves the entry before the grid drops its row; rowDeleted then draws from the
// shortened list.
void frmPO::rowAboutToBeDeleted(ui::FlexGrid& grid, int row) {
    if (&grid == fg) m_entry->deleteRow(row - 1);
}

void frmPO::rowDeleted(ui::FlexGrid& grid, int) {
    if (&grid != fg) return;
    renderGrid();
    renderFooter();
}

ui::GridCell frmPO::nextCell(ui::FlexGrid& grid, int, int col, ui::GridCell proposed, bool afterCommit) {
    // After a commit in the remark, or in the extra fields, an empty cell is returned in place of
    // the proposed one; moves without a commit keep the proposal.
    if (&grid == fg && afterCommit && col == po::ColRemark) return {};
    if (&grid == fgExtra && afterCommit) return {};
    return proposed;
}
