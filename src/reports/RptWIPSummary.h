#pragma once
// RptWIPSummary4

#include "reports/RptWIPRegister.h"

class RptWIPSummary : public WIPRegister {
    Q_OBJECT
public:
    explicit RptWIPSummary(QWidget* parent = nullptr);
};
