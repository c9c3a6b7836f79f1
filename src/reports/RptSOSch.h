#pragma once
// The print window of one purchase-order (or sales-order) schedule. The
// schedule window sets Globals::intDocId and lngPrnTrnId and shows it
// modally; each Ok prints the schedule with its lines through rptSOSch.rpt.

#include "reports/RptFrame.h"

class RptSOSch : public RptFrame {
    Q_OBJECT
public:
    explicit RptSOSch(QWidget* parent = nullptr);

    static QString captionFor(int docId);
    static QString headingFormula(int docId);

protected:
    void RunReport() override;
};
