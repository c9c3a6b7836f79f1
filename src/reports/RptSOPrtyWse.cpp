/*
 * Sets up the party register of orders: PartyWise picks the caption and the register, the layout
 * adds the party chooser, and SORegister runs it for the kind in docId.
 */
#include "reports/RptSOPrtyWse.h"

namespace {

RptFrame::Layout partyLayout() {
    RptFrame::Layout l;
    l.caption = reports::registerDesignCaption(reports::OrderRegister::PartyWise);
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::Party;
    l.height = 4305;
    l.width = 6135;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

RptSOPrtyWse::RptSOPrtyWse(int docId, QWidget* parent)
    : SORegister(reports::OrderRegister::PartyWise, docId, partyLayout(), parent) {
    setObjectName(QStringLiteral("RptSOPrtyWse"));
}
