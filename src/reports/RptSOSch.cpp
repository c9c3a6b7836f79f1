#include "reports/RptSOSch.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

#include <QEvent>

using namespace reports;

namespace {

RptFrame::Layout schLayout() {
    RptFrame::Layout l;
    l.caption = RptSOSch::captionFor(Globals::intDocId);
    l.dates = false;
    l.closeName = QStringLiteral("cmdClose");
    l.left = 2500;
    l.top = 2500;
    l.width = 5340;
    l.height = 3330;
    return l;
}

constexpr int kFiguresFile = 6;

} // namespace

RptSOSch::RptSOSch(QWidget* parent) : RptFrame(schLayout(), parent) {
    setObjectName(QStringLiteral("RptSOSch"));
    setWindowModality(Qt::ApplicationModal);
}

QString RptSOSch::captionFor(int docId) {
    switch (docId) {
    case 1:
        return QStringLiteral("Sales Order Schedule Report");
    case 2:
        return QStringLiteral("Purchase Order Schedule Report");
    default:
        return QStringLiteral("Sales Order Report");
    }
}

QString RptSOSch::headingFormula(int docId) {
    switch (docId) {
    case 1:
        return QStringLiteral("RptHdng = 'SALES ORDER SCHEDULE'");
    case 2:
        return QStringLiteral("RptHdng = 'PURCHASE ORDER SCHEDULE'");
    default:
        return {};
    }
}

bool RptSOSch::event(QEvent* e) {
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        setWindowTitle(captionFor(Globals::intDocId));
    return RptFrame::event(e);
}

void RptSOSch::RunReport() {
    using namespace Globals;
    const int docId = intDocId;
    const qint32 id = lngPrnTrnId;
    const QString idText = QString::number(id);
    const QString selection = QStringLiteral("{SPOrdSch.SPOrdSchId} = ") + idText +
                              QStringLiteral(" and {SPOrdSch.SPOrdSchId} = {SPOrdSchD.SPOrdSchId}");
    // Only sales-order and purchase-order schedules have a print format.
    if (docId != 1 && docId != 2) {
        ui::MsgBox(QStringLiteral("Please set Report File"), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }
    setReportFile(QStringLiteral("rptSOSch.rpt"));
    Cr.setWindowState(2);
    Cr.setSelectionFormula(selection);
    if (!SetCrDest()) return;
    setCrPassword();

    FigureFile figures;
    try {
        const std::optional<ScheduleFigures> f =
            readScheduleFigures(cnYear, cnMaster, id, intNewId, intOldId);
        if (!f) {
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       QStringLiteral("Validation Message"));
            return;
        }
        writeScheduleFigures(figures.create(dbKey()), *f);
        figures.close();
    } catch (const db::DbError& e) {
        ui::MsgBox(
            QStringLiteral("The figures of the document cannot be worked out: %1").arg(e.description()),
            ui::mb::Critical, windowTitle());
        return;
    }

    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, formulaText(QStringLiteral("CompPhone"), strCompPhone, false));
    Cr.setFormulas(8, headingFormula(docId));
    for (int i = 0; i <= 3; ++i)
        Cr.setDataFiles(i, strYearDbPath);
    Cr.setDataFiles(4, strMasterDbPath);
    Cr.setDataFiles(5, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());
    startReport();
}
