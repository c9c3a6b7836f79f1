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
    : RptFrame(printLayout(captionFor(doc.docId), 5340, 3330), doc, parent) {
    setObjectName(QStringLiteral("RptSO"));
    setWindowModality(Qt::ApplicationModal);
}

QString RptSO::captionFor(int docId) {
    switch (docId) {
    case 2:
        return QStringLiteral("Purchase Order Report");
    case 5:
        return QStringLiteral("Buying Requisition Report");
    default:
        return QStringLiteral("Sales Order Report");
    }
}

QString RptSO::headingFormula(int docId) {
    switch (docId) {
    case 1:
        return QStringLiteral("RptHdng = 'SALES ORDER'");
    case 2:
        return QStringLiteral("RptHdng = 'PURCHASE ORDER'");
    case 5:
        return QStringLiteral("RptHdng = 'BUYING REQUISITION'");
    default:
        return {};
    }
}

void RptSO::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
    const QString idText = QString::number(id);
    const QString selection = QStringLiteral("{SPOrd.SPOrdId} = ") + idText +
                              QStringLiteral(" and {SPOrd.SPOrdId} = {SPOrdDet.SPOrdId}");

    QString file;
    try {
        file = mdlLinkQry::GetPrnFrmtERP(docId, 1, 2).value(0).trimmed();
    } catch (const db::DbError& e) {
        showDbError(e);
        return;
    }
    if (!acceptFormatFile(file, QStringLiteral("Please set Report File"))) return;
    setReportFile(file);
    Cr.setWindowState(2);
    Cr.setSelectionFormula(selection);
    if (!SetCrDest()) return;
    setCrPassword();

    // The figures of the document that no table holds.
    FigureFile figures;
    const bool ready = prepareFigures(figures, QStringLiteral("document"), [&](db::Connection& cn) {
        const std::optional<OrderInput> order = readOrder(cnYear, cnMaster, id, intNewId, intOldId);
        if (order) writeOrderFigures(cn, orderFigures(*order));
        return order.has_value();
    });
    if (!ready) return;

    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, formulaText(QStringLiteral("CompPhone"), strCompPhone, false));
    Cr.setFormulas(8, headingFormula(docId));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo));
    Cr.setFormulas(10, formulaText(QStringLiteral("LST"), strCompSstNo));
    Cr.setFormulas(11, formulaText(QStringLiteral("ECCCODE"), strCompEccNo));
    Cr.setFormulas(12, QStringLiteral("RIW = '") + handOver().amtWords.toUpper() + QStringLiteral(" ONLY'"));

    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 6; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(7, strSysDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());

    Cr.setSubreportToChange(QStringLiteral("SubRptTerm"));
    setCrPassword();
    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    Cr.setDataFiles(2, strMasterDbPath);
    Cr.replaceSelection(QStringLiteral("{SPOrd.SPOrdId} = ") + idText);

    startReport();
}
