/*
 * Sets up the quotation register by product: windowLayout picks the product chooser, run form B
 * and no file option, while RptQuotRegister selects, computes and prints with the
 * RptQuotPrdWse.rpt named here.
 */
#include "reports/RptQuotPrdWse.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Product Wise Quotation Received Report");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = false;
    l.chooser = reports::ChooserKind::Product;
    l.form = reports::RunForm::B;
    l.height = 4320;
    l.width = 6075;
    l.left = 2500;
    l.top = 1200;
    return l;
}

} // namespace

RptQuotPrdWse::RptQuotPrdWse(QWidget* parent)
    : RptQuotRegister(QStringLiteral("RptQuotPrdWse.rpt"), windowLayout(), parent) {
    setObjectName(QStringLiteral("RptQuotPrdWse"));
}
