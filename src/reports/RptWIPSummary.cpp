/*
 * Sets up the summary purchase register: a fixed layout without a chooser, handed to WIPRegister,
 * which does the run.
 */
#include "reports/RptWIPSummary.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Summary Report");
    l.dateFormat = QStringLiteral("dd-MM-yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::None;
    l.destinationCaption = QStringLiteral("Out Put");
    l.form = reports::RunForm::C;
    l.height = 3510;
    l.width = 5400;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

// Both flags on: Cr is reset before each run, and errors show their number and this object name.
RptWIPSummary::RptWIPSummary(int docId, QWidget* parent)
    : WIPRegister(reports::PurRegister::Summary, docId, {true, true}, windowLayout(), parent) {
    setObjectName(QStringLiteral("RptWIPSummary"));
}
