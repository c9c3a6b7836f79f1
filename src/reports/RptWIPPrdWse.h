#pragma once
// RptWIPPrdWse4

#include "reports/RptWIPRegister.h"

class RptWIPPrdWse : public WIPRegister {
    Q_OBJECT
public:
    explicit RptWIPPrdWse(QWidget* parent = nullptr);
};
