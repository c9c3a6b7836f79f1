/*
 * Sets up the party-wise purchase register: a fixed layout with a party chooser, handed to
 * WIPRegister, which does the run.
 */
#include "reports/RptWIPPrtyWse.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Party wise Report");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::Party;
    l.destinationCaption = QStringLiteral("Destination");
    l.form = reports::RunForm::A;
    l.height = 4305;
    l.width = 6135;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

// Both flags on: Cr is reset before each run, and errors show their number and this object name.
RptWIPPrtyWse::RptWIPPrtyWse(int docId, QWidget* parent)
    : WIPRegister(reports::PurRegister::PartyWise, docId, {true, true}, windowLayout(), parent) {
    setObjectName(QStringLiteral("RptWIPPrtyWse"));
}
