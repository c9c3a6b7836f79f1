/*
 * Opens the date-wise register by handing WIPRegister a fixed window layout, the Datewise register
 * and the caller's document kind; the layout sets no chooser, since this list is not narrowed by
 * one.
 */
#include "reports/RptWIPDatewise.h"

namespace {

RptFrame::Layout windowLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Date Wise Report");
    l.dateFormat = QStringLiteral("dd-MM-yyyy");
    l.fileOption = true;
    l.chooser = reports::ChooserKind::None;
    l.destinationCaption = QStringLiteral("Out Put");
    l.form = reports::RunForm::A;
    l.height = 3540;
    l.width = 5340;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

RptWIPDatewise::RptWIPDatewise(int docId, QWidget* parent)
    : WIPRegister(reports::PurRegister::Datewise, docId, {false, false}, windowLayout(), parent) {
    setObjectName(QStringLiteral("RptWIPDatewise"));
}
