/*
 * Gives RptQuotRegister what makes it the party register: the report file RptQuotPrtyWse.rpt and a
 * layout with the party chooser, run form B and no file option; the run itself is inherited.
 */
#include "reports/RptQuotPrtyWse.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Party wise Quotation Received Report");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = false;
    l.chooser = reports::ChooserKind::Party;
    l.form = reports::RunForm::B;
    l.height = 4305;
    l.width = 6135;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

RptQuotPrtyWse::RptQuotPrtyWse(QWidget* parent)
    : RptQuotRegister(QStringLiteral("RptQuotPrtyWse.rpt"), windowLayout(), parent) {
    setObjectName(QStringLiteral("RptQuotPrtyWse"));
}
