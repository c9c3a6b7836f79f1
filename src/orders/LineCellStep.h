#pragma once
// A committed line cell's step as the grid takes it.

#include "orders/OrderEntry.h"
#include "platform/ui/FlexGrid.h"

namespace orders {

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

} // namespace orders
