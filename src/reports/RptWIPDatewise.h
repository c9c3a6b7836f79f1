#pragma once
// RptWIPDatewise4

#include "reports/RptWIPRegister.h"

class RptWIPDatewise : public WIPRegister {
    Q_OBJECT
public:
    explicit RptWIPDatewise(QWidget* parent = nullptr);
};
