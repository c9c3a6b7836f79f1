#pragma once
// The print window of one purchase-order (or sales-order) schedule. The
// schedule window hands over the kind and the schedule's SPOrdSchId and
// shows it modally; each Ok prints the schedule with its lines through rptSOSch.rpt.

#include "reports/OrderPrintFrame.h"

class RptSOSch : public OrderPrintFrame {
    Q_OBJECT
public:
    explicit RptSOSch(const DocHandOver& doc, QWidget* parent = nullptr);

    static QString captionFor(int docId);
    static QString headingFormula(int docId);

protected:
    void RunReport() override;
};
