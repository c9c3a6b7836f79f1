// The save request of the order
// window with taxes per line.

#include "orders/frmPO.h"

using namespace orders;

void frmPO::fillSaveRequest(SaveRequest& req) {
    req.doc = m_entry->document(req.doc.header);
    req.perLineTax = true;
}
