#pragma once
// "Buying Requisition": the requisition (order family, kind 5) entered line by
// line or made from the pending lines of an earlier document. It has the
// layout, grids and document-level charges of the purchase-order window and
// keeps its own kind: numbering, display, search, link choice, save, delete
// and print go through RequisitionStore and the requisition's print kind.

#include "orders/frmPOKMV.h"
#include "requisitions/RequisitionDocEntry.h"

#include <memory>

class frmBR : public frmPOKMV {
    Q_OBJECT
public:
    explicit frmBR(QWidget* parent = nullptr);
    ~frmBR() override;

    bool ShowDocument(qint32 spOrdId) override;

protected:
    docservices::DocEntry& docEntry() override { return *m_req; }
    void newOwn() override;
    void showHeader(const orders::OrderHeader& h) override;
    // A requisition found by its number but not shown offers a new one.
    bool offersNewOverHiddenOrder() const override { return true; }
    std::optional<int> printKind() override;
    ui::GridCommitResult commitCell(ui::FlexGrid& grid, ui::GridCommit& commit) override;

private:
    void setCaption();
    void fitCaptions();

    std::unique_ptr<requisitions::br::RequisitionDocEntry> m_req;
};
