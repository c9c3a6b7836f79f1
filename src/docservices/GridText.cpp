/*
 * Builds heading and id text for the entry grids and applies rows, row counts and column editors
 * to a FlexGrid, touching cells and the row count just where they differ.
 */
#include "docservices/GridText.h"

#include "platform/ui/FlexGrid.h"

namespace docservices {

// leftJustified pads but does not cut, so a text longer than `length` stays whole.
QString gridHeading(const char* text, int length, bool right) {
    return (right ? QStringLiteral(">") : QString()) + QString::fromLatin1(text).leftJustified(length);
}

QString idText(qint32 id) {
    return id > 0 ? QString::number(id) : QString();
}

// Columns beyond the end of `cells` keep what they held.
void putRow(ui::FlexGrid& grid, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        if (grid.TextMatrix(row, c) != cells[c]) grid.setTextMatrix(row, c, cells[c]);
}

void fitRows(ui::FlexGrid& grid, int lines) {
    if (grid.Rows() != lines + 1) grid.setRows(lines + 1);
}

void setColumnKinds(ui::FlexGrid& grid, int from, int to, int (*kind)(int),
                    const std::function<QComboBox*(int)>& listOf) {
    for (int c = from; c < to; ++c) {
        switch (kind(c)) {
        case 0:
            grid.setColumnEditor(c, ui::GridEditor::Text);
            break;
        case 1:
            grid.setColumnEditor(c, ui::GridEditor::Number);
            break;
        case 2:
            if (listOf) grid.setColumnEditor(c, ui::GridEditor::Combo, listOf(c));
            break;
        default:
            grid.setColumnEditor(c, ui::GridEditor::None);
        }
    }
}

} // namespace docservices
