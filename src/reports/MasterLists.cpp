// The two master lists: no dates, no selection; the run order is report
// file, window state, destination, password, formulas 1 to 5, the masters
// file, run.

#include "core/Globals.h"
#include "reports/RptTermMst.h"
#include "reports/RptUnitMst.h"

namespace {

RptFrame::Layout listLayout(const QString& caption) {
    RptFrame::Layout l;
    l.caption = caption;
    l.dates = false;
    l.left = 1000;
    l.top = 1000;
    l.width = 5340;
    l.height = 3120;
    return l;
}

void runList(RptFrame& w, const QString& file) {
    w.setReportFile(file);
    w.Cr.setWindowState(2);
    if (!w.SetCrDest()) return;
    w.setCrPassword();
    w.SetCompFormulas(reports::PhoneForm::None);
    w.Cr.setDataFiles(0, Globals::strMasterDbPath);
    w.startReport();
}

} // namespace

RptTermMst::RptTermMst(QWidget* parent) : RptFrame(listLayout(QStringLiteral("Term Master Report")), parent) {
    setObjectName(QStringLiteral("RptTermMst"));
    setWindowModality(Qt::ApplicationModal);
}

void RptTermMst::RunReport() {
    runList(*this, QStringLiteral("RptTermMst.rpt"));
}

RptUnitMst::RptUnitMst(QWidget* parent) : RptFrame(listLayout(QStringLiteral("Unit Master Report")), parent) {
    setObjectName(QStringLiteral("RptUnitMst"));
}

void RptUnitMst::RunReport() {
    runList(*this, QStringLiteral("RptUnitMst.rpt"));
}
