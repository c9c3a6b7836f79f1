#pragma once
// The print window of one order-family document (sales order, purchase
// order, buying requisition). The entry window hands over the kind, the
// order's SPOrdId and its net in words (and sets intCanceled) and shows it;
// it is modal over its caller. Each Ok prints the document with the print format of its
// kind (PrnFrmt) and the order's terms.

#include "reports/OrderPrintFrame.h"

class RptSO : public OrderPrintFrame {
    Q_OBJECT
    Q_PROPERTY(int intCanceled MEMBER intCanceled)
public:
    explicit RptSO(const DocHandOver& doc, QWidget* parent = nullptr);

    // 1 when the order printed is a cancelled one (it prints the same).
    int intCanceled = 0;

    // Caption by the kind.
    static QString captionFor(int docId);
    // Formula 8 by kind; empty for a kind without a heading.
    static QString headingFormula(int docId);

protected:
    void RunReport() override;
};
