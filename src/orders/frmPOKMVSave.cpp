// Lines from links, checks before save and the save request of the order
// window with document-level charges.

#include "orders/frmPOKMV.h"

#include <QComboBox>

using namespace orders;

void frmPOKMV::takePicked(const QList<PickedLine>& picked) {
    m_entry->showGrid(picked);
    renderGrid();
    renderFooter(~0u, true);
}

CheckResult frmPOKMV::checkEntry(const KmvEntry::HeaderInputs& inputs) { return m_entry->checkBeforeSave(inputs); }

void frmPOKMV::fillSaveRequest(SaveRequest& req) {
    OrderHeader& h = req.doc.header;
    h.staxType = CboTax->currentIndex() < 0 ? DocTax::None : DocTax(CboTax->currentData().toInt());
    h.sttsId = m_entry->sttsId;
    req.doc.lines = m_entry->lines();
    req.doc.terms = m_entry->filledTerms();
    req.doc.extras = m_entry->extras;
    req.doc.footer = m_entry->footer;
}
