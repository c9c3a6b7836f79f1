#pragma once
// "Unit Master Report": the list of the units master, a child window of the
// main window.

#include "reports/RptFrame.h"

class RptUnitMst : public RptFrame {
    Q_OBJECT
public:
    explicit RptUnitMst(QWidget* parent = nullptr);

protected:
    void RunReport() override;
};
