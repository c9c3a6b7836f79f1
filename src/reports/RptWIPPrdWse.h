#pragma once
// RptWIPPrdWse4

#include "reports/RptWIPRegister.h"

class RptWIPPrdWse : public WIPRegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptWIPPrdWse(int docId, QWidget* parent = nullptr);
};
