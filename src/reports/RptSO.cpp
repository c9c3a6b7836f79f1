#include "reports/RptSO.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/mdlLinkQry.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

#include <QEvent>

using namespace reports;

namespace {

RptFrame::Layout soLayout() {
    RptFrame::Layout l;
    l.caption = RptSO::captionFor(Globals::intDocId);
    l.dates = false;
    l.closeName = QStringLiteral("cmdClose");
    l.left = 2500;
    l.top = 2500;
    l.width = 5340;
    l.height = 3330;
    return l;
}

// Data files of the main report (the figures file follows them) and of the terms subreport.
constexpr int kFiguresFile = 8;

} // namespace

RptSO::RptSO(QWidget* parent) : RptFrame(soLayout(), parent) {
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

bool RptSO::event(QEvent* e) {
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        setWindowTitle(captionFor(Globals::intDocId));
    return RptFrame::event(e);
}

void RptSO::RunReport() {
    using namespace Globals;
    const int docId = intDocId;
    const qint32 id = lngPrnTrnId;
    const QString idText = QString::number(id);
    const QString selection = QStringLiteral("{SPOrd.SPOrdId} = ") + idText +
                              QStringLiteral(" and {SPOrd.SPOrdId} = {SPOrdDet.SPOrdId}");

    QString file;
    try {
        file = mdlLinkQry::GetPrnFrmtERP(docId, 1, 2).value(0).trimmed();
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("%1 %2").arg(e.number()).arg(e.description()), ui::mb::Critical,
                   windowTitle());
        return;
    }
    // A print format names a file of the program folder, nothing else.
    if (file.isEmpty() || !Paths::isBareName(file)) {
        ui::MsgBox(QStringLiteral("Please set Report File"), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }
    setReportFile(file);
    Cr.setWindowState(2);
    Cr.setSelectionFormula(selection);
    if (!SetCrDest()) return;
    setCrPassword();

    // The figures of the document that no table holds.
    FigureFile figures;
    try {
        const std::optional<OrderInput> order = readOrder(cnYear, cnMaster, id, intNewId, intOldId);
        if (!order) {
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       QStringLiteral("Validation Message"));
            return;
        }
        writeOrderFigures(figures.create(dbKey()), orderFigures(*order));
        figures.close();
    } catch (const std::exception& e) {
        const auto* dbe = dynamic_cast<const db::DbError*>(&e);
        ui::MsgBox(QStringLiteral("The figures of the document cannot be worked out: %1")
                       .arg(dbe ? dbe->description() : QString::fromLocal8Bit(e.what())),
                   ui::mb::Critical, windowTitle());
        return;
    }

    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, formulaText(QStringLiteral("CompPhone"), strCompPhone, false));
    Cr.setFormulas(8, headingFormula(docId));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo));
    Cr.setFormulas(10, formulaText(QStringLiteral("LST"), strCompSstNo));
    Cr.setFormulas(11, formulaText(QStringLiteral("ECCCODE"), strCompEccNo));
    Cr.setFormulas(12, QStringLiteral("RIW = '") + strAmtWords.toUpper() + QStringLiteral(" ONLY'"));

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
