#include "reports/RptSOSch.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

using namespace reports;

namespace {

constexpr int kFiguresFile = 6;

} // namespace

RptSOSch::RptSOSch(const DocHandOver& doc, QWidget* parent)
    : RptFrame(printLayout(captionFor(doc.docId), 5340, 3330), doc, parent) {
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

void RptSOSch::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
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
    const bool ready = prepareFigures(figures, QStringLiteral("document"), [&](db::Connection& cn) {
        const std::optional<ScheduleFigures> f =
            readScheduleFigures(cnYear, cnMaster, id, intNewId, intOldId);
        if (f) writeScheduleFigures(cn, *f);
        return f.has_value();
    });
    if (!ready) return;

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
