#pragma once
// The quotations received of the date range by product, all or those of one product.

#include "reports/RptQuotRegister.h"

class RptQuotPrdWse : public RptQuotRegister {
    Q_OBJECT
public:
    explicit RptQuotPrdWse(QWidget* parent = nullptr);
};
