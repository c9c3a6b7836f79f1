#pragma once
// "Term Master Report": the list of the terms master. A plain window that the
// user-master window shows modally (with its own caption; it prints the term
// list all the same).

#include "reports/RptFrame.h"

class RptTermMst : public RptFrame {
    Q_OBJECT
public:
    explicit RptTermMst(QWidget* parent = nullptr);

protected:
    void RunReport() override;
};
