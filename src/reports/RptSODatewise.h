#pragma once
// The order and requisition register by date: every document of the kind in
// the date range, a child window of the main window.

#include "reports/RegisterWindow.h"

class RptSODatewise : public SORegister {
    Q_OBJECT
public:
    explicit RptSODatewise(QWidget* parent = nullptr);
};
