#pragma once
// RptWIPSummary4

#include "reports/RptWIPRegister.h"

class RptWIPSummary : public WIPRegister {
    Q_OBJECT
public:
    // `docId`: the kind of document the window lists.
    explicit RptWIPSummary(int docId, QWidget* parent = nullptr);
};
