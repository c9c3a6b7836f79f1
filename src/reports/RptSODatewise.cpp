/*
 * Sets up the date register of orders: the layout has a file option but names no chooser, and
 * SORegister does the work for the kind in docId.
 */
#include "reports/RptSODatewise.h"

namespace {

RptFrame::Layout datewiseLayout() {
    RptFrame::Layout l;
    l.caption = reports::registerDesignCaption(reports::OrderRegister::Datewise);
    l.dateFormat = QStringLiteral("dd-MM-yyyy");
    l.fileOption = true;
    l.height = 3540;
    l.width = 5340;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

RptSODatewise::RptSODatewise(int docId, QWidget* parent)
    : SORegister(reports::OrderRegister::Datewise, docId, datewiseLayout(), parent) {
    setObjectName(QStringLiteral("RptSODatewise"));
}
