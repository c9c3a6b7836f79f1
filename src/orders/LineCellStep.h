#pragma once
// A line grid's cell committed in its window through CommitLineCell.

#include "orders/OrderEntry.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"

namespace orders {

// A cell's or row's verdict as the entry windows show it: a refusal's
// message in an information box. True when accepted.
inline bool ShowVerdict(const CellResult& v) {
    if (!v.accepted && !v.message.isEmpty()) ui::MsgBox(v.message, ui::mb::Information, v.title);
    return v.accepted;
}
// The same, and an accepted cell's note in the status panel of the main
// window that holds `from`.
inline bool ShowVerdict(const CellResult& v, const QWidget* from) {
    if (v.accepted && !v.note.isEmpty()) ui::statusNote(from, v.note);
    return ShowVerdict(v);
}

inline ui::GridCommitResult GridStep(CellStep step) {
    switch (step) {
    case CellStep::Refuse:
        return ui::GridCommitResult::Refuse;
    case CellStep::Accept:
        return ui::GridCommitResult::Accept;
    case CellStep::AcceptStay:
        return ui::GridCommitResult::AcceptStay;
    case CellStep::Close:
        return ui::GridCommitResult::Close;
    }
    return ui::GridCommitResult::Refuse;
}

// Commits `c` to the rows behind `shownGrid`: `show` shows the verdict (a
// refusal's message), `render` shows the rows again when they changed.
template <typename Rows, typename Show, typename Render>
ui::GridCommitResult CommitGridLineCell(Rows& rows, const LineColumns& cols, const ui::FlexGrid& shownGrid,
                                        ui::GridCommit& c, Show&& show, Render&& render) {
    const LineCellCommit r = CommitLineCell(rows, cols, c.row - 1, c.col, c.text, c.byEnter);
    show(r.verdict);
    if (r.changed) render();
    if (r.takeShown) c.text = shownGrid.TextMatrix(c.row, c.col);
    return GridStep(r.step);
}

} // namespace orders
