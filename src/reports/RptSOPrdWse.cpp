/*
 * Sets up the product register of orders: the layout adds a product chooser and a file option, and
 * SORegister, told ProductWise and the kind in docId, does the rest.
 */
#include "reports/RptSOPrdWse.h"

namespace {

RptFrame::Layout productLayout() {
    RptFrame::Layout l;
    l.caption = reports::registerDesignCaption(reports::OrderRegister::ProductWise);
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::Product;
    l.height = 4320;
    l.width = 6075;
    l.left = 2500;
    l.top = 1200;
    return l;
}

} // namespace

RptSOPrdWse::RptSOPrdWse(int docId, QWidget* parent)
    : SORegister(reports::OrderRegister::ProductWise, docId, productLayout(), parent) {
    setObjectName(QStringLiteral("RptSOPrdWse"));
}
