// The save request of the order
// window with document-level charges.

#include "orders/frmPOKMV.h"

#include <QComboBox>

using namespace orders;

void frmPOKMV::fillSaveRequest(SaveRequest& req) {
    OrderHeader& h = req.doc.header;
    h.staxType = CboTax->currentIndex() < 0 ? DocTax::None : DocTax(CboTax->currentData().toInt());
    h.sttsId = m_entry->sttsId;
    req.doc.lines = m_entry->lines();
    req.doc.terms = m_entry->filledTerms();
    req.doc.extras = m_entry->extras;
    req.doc.footer = m_entry->footer;
}
