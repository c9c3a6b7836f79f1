#pragma once
// The order and requisition register by date: every document of the kind in
// the date range, a child window of the main window.

#include "reports/RegisterWindow.h"

class RptSODatewise : public SORegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptSODatewise(int docId, QWidget* parent = nullptr);
};
