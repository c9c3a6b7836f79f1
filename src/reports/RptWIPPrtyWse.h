#pragma once
// RptWIPPrtyWse4

#include "reports/RptWIPRegister.h"

class RptWIPPrtyWse : public WIPRegister {
    Q_OBJECT
public:
    explicit RptWIPPrtyWse(QWidget* parent = nullptr);
};
