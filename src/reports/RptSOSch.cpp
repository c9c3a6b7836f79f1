/*
 * Prints one order schedule through the fixed report rptSOSch.rpt, so no format is looked up.
 * RunReport admits kinds 1 and 2 only, starts the run on the SPOrdSch tables, writes the
 * schedule's figures to a figures file and hands it to the engine after the six database files.
 */
#include "reports/RptSOSch.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

using namespace reports;

namespace {

// The index follows the files set in RunReport: 0 to 3 year, 4 and 5 masters.
constexpr int kFiguresFile = 6;

} // namespace

RptSOSch::RptSOSch(const DocHandOver& doc, QWidget* parent)
    : OrderPrintFrame(QStringLiteral("RptSOSch"), captionFor(doc.docId), doc, parent) {}

// Other kinds still get a caption here, though RunReport prints nothing for them.
QString RptSOSch::captionFor(int docId) {
    return textOfKind(docId, {{1, "Sales Order Schedule Report"}, {2, "Purchase Order Schedule Report"}},
                      "Sales Order Report");
}

QString RptSOSch::headingFormula(int docId) {
    return textOfKind(docId,
                      {{1, "RptHdng = 'SALES ORDER SCHEDULE'"}, {2, "RptHdng = 'PURCHASE ORDER SCHEDULE'"}});
}

void RptSOSch::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
    // Only sales-order and purchase-order schedules have a print format.
    if (docId != 1 && docId != 2) {
        ui::MsgBox(QStringLiteral("Please set Report File"), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }
    if (!startDocumentRun(QStringLiteral("rptSOSch.rpt"), QStringLiteral("SPOrdSch"),
                          QStringLiteral("SPOrdSchId"), QStringLiteral("SPOrdSchD")))
        return;

    FigureFile figures;
    // Without a result from readScheduleFigures no figures are written and the lambda answers
    // false, which ends the run.
    const bool ready = prepareFigures(figures, QStringLiteral("document"), [&](db::Connection& cn) {
        const std::optional<ScheduleFigures> f =
            readScheduleFigures(cnYear, cnMaster, id, intNewId, intOldId);
        if (f) writeScheduleFigures(cn, *f);
        return f.has_value();
    });
    if (!ready) return;

    companyAndHeading(headingFormula(docId));
    for (int i = 0; i <= 3; ++i)
        Cr.setDataFiles(i, strYearDbPath);
    Cr.setDataFiles(4, strMasterDbPath);
    Cr.setDataFiles(5, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());
    startReport();
}
