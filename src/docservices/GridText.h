#pragma once
// Text of the entry windows' item grids: column headings, hidden id cells,
// and rows written from the entry's state.

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

namespace ui {
class FlexGrid;
}

namespace docservices {

// A heading padded to its template length; ">" aligns the column right.
QString gridHeading(const char* text, int length, bool right = false);
// A hidden id cell: empty for none.
QString idText(qint32 id);
// Writes the cells of `row` that differ from `cells`.
void putRow(ui::FlexGrid& grid, int row, const QStringList& cells);
// The fixed row and one row per entry line: `lines` + 1 rows.
void fitRows(ui::FlexGrid& grid, int lines);
// The editors of columns `from` up to `to` (excluded) by their kind: 0 text,
// 1 number, 2 the list `listOf` gives for the column (left to the caller
// without `listOf`), any other none.
void setColumnKinds(ui::FlexGrid& grid, int from, int to, int (*kind)(int),
                    const std::function<QComboBox*(int)>& listOf = {});

} // namespace docservices
