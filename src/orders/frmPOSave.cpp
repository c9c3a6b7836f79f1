// Lines from links, checks before save and the save request of the order
// window with taxes per line.

#include "orders/frmPO.h"

using namespace orders;

void frmPO::takePicked(const QList<PickedLine>& picked) {
    m_entry->showGrid(picked);
    renderGrid();
    renderFooter();
}

CheckResult frmPO::checkEntry(const KmvEntry::HeaderInputs& inputs) { return m_entry->checkBeforeSave(inputs); }

void frmPO::fillSaveRequest(SaveRequest& req) {
    req.doc = m_entry->document(req.doc.header);
    req.perLineTax = true;
}
