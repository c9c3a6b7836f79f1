#pragma once
// The order and requisition register by product: every line of the kind's
// documents in the date range, or only those of one product; a child window
// of the main window.

#include "reports/RegisterWindow.h"

class RptSOPrdWse : public SORegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptSOPrdWse(int docId, QWidget* parent = nullptr);
};
