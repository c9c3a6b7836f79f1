/*
 * Prints one order document in the format set for its kind. RunReport looks up the format file,
 * starts the run on the SPOrd tables, writes the figures that no table holds to a figures file,
 * and then gives the engine its formulas and data files, first for the main report and then for
 * the terms subreport. A failure on the way returns before startReport.
 */
#include "reports/RptSO.h"

#include "core/Globals.h"
#include "docservices/mdlLinkQry.h"
#include "reports/PrintFigures.h"

using namespace reports;

namespace {

// Data files of the main report (the figures file follows them) and of the terms subreport.
constexpr int kFiguresFile = 8;

} // namespace

RptSO::RptSO(const DocHandOver& doc, QWidget* parent)
    : OrderPrintFrame(QStringLiteral("RptSO"), captionFor(doc.docId), doc, parent) {}

// Kind 1 is not listed because it takes the fallback text, as does every kind other than 2 and 5.
QString RptSO::captionFor(int docId) {
    return textOfKind(docId, {{2, "Purchase Order Report"}, {5, "Buying Requisition Report"}},
                      "Sales Order Report");
}

QString RptSO::headingFormula(int docId) {
    return textOfKind(docId, {{1, "RptHdng = 'SALES ORDER'"},
                              {2, "RptHdng = 'PURCHASE ORDER'"},
                              {5, "RptHdng = 'BUYING REQUISITION'"}});
}

void RptSO::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
    QString file;
    try {
        // value(0) gives an empty text for an empty list, so a kind without a format reaches
        // acceptFormatFile instead of failing here.
        file = mdlLinkQry::GetPrnFrmtERP(docId, 1, 2).value(0).trimmed();
    } catch (const db::DbError& e) {
        showDbError(e);
        return;
    }
    if (!acceptFormatFile(file, QStringLiteral("Please set Report File"))) return;
    if (!startDocumentRun(file, QStringLiteral("SPOrd"), QStringLiteral("SPOrdId"),
                          QStringLiteral("SPOrdDet")))
        return;

    // The figures of the document that no table holds.
    FigureFile figures;
    const bool ready = prepareFigures(figures, QStringLiteral("document"), [&](db::Connection& cn) {
        const std::optional<OrderInput> order = readOrder(cnYear, cnMaster, id, intNewId, intOldId);
        if (order) writeOrderFigures(cn, orderFigures(*order));
        return order.has_value();
    });
    if (!ready) return;

    companyAndHeading(headingFormula(docId));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo));
    Cr.setFormulas(10, formulaText(QStringLiteral("LST"), strCompSstNo));
    Cr.setFormulas(11, formulaText(QStringLiteral("ECCCODE"), strCompEccNo));
    // Words such as "Five Hundred" become RIW = 'FIVE HUNDRED ONLY'.
    Cr.setFormulas(12, QStringLiteral("RIW = '") + handOver().amtWords.toUpper() + QStringLiteral(" ONLY'"));

    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 6; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(7, strSysDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());

    // The indexes below count the subreport's own files, so all nine files of the main report, 0
    // to 8, have to be set before the target changes.
    Cr.setSubreportToChange(QStringLiteral("SubRptTerm"));
    setCrPassword();
    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    Cr.setDataFiles(2, strMasterDbPath);
    Cr.replaceSelection(QStringLiteral("{SPOrd.SPOrdId} = ") + QString::number(id));

    startReport();
}
