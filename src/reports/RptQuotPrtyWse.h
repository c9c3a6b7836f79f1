#pragma once
// The quotations received of the date range by party, all or those of one party.

#include "reports/RptQuotRegister.h"

class RptQuotPrtyWse : public RptQuotRegister {
    Q_OBJECT
public:
    explicit RptQuotPrtyWse(QWidget* parent = nullptr);
};
