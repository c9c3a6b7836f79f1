#pragma once
// The order and requisition register by party: every document of the kind in
// the date range, or only those of one party; a child window of the main window.

#include "reports/RegisterWindow.h"

class RptSOPrtyWse : public SORegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptSOPrtyWse(int docId, QWidget* parent = nullptr);
};
