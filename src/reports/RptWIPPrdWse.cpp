/*
 * Sets up the product-wise purchase register: a fixed layout with a product chooser, handed to
 * WIPRegister, which does the run.
 */
#include "reports/RptWIPPrdWse.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Product Wise Report");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::Product;
    l.destinationCaption = QStringLiteral("Destination");
    l.form = reports::RunForm::A;
    l.height = 4320;
    l.width = 6075;
    l.left = 2500;
    l.top = 1200;
    return l;
}

} // namespace

// Both flags off: Cr is not reset before a run, and errors show without number or source.
RptWIPPrdWse::RptWIPPrdWse(int docId, QWidget* parent)
    : WIPRegister(reports::PurRegister::ProductWise, docId, {false, false}, windowLayout(), parent) {
    setObjectName(QStringLiteral("RptWIPPrdWse"));
}
