#pragma once
// RptWIPDatewise4

#include "reports/RptWIPRegister.h"

class RptWIPDatewise : public WIPRegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptWIPDatewise(int docId, QWidget* parent = nullptr);
};
