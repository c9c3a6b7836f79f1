#pragma once
// RptWIPPrtyWse4

#include "reports/RptWIPRegister.h"

class RptWIPPrtyWse : public WIPRegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptWIPPrtyWse(int docId, QWidget* parent = nullptr);
};
