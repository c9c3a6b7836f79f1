#include "reports/RptQuotBill.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"
#include "reports/RptQuotFigures.h"
#include "requisitions/QuotStore.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

RptFrame::Layout billLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Quotation Report");
    l.dates = false;
    l.closeName = QStringLiteral("cmdClose");
    l.left = 2500;
    l.top = 2500;
    l.width = 5340;
    l.height = 3900;
    return l;
}

// Data files: 0, 1 year; 2 to 5 masters; 6 year; 7 to 12 masters; then the figures.
constexpr int kFiguresFile = 13;

QRadioButton* option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

RptQuotBill::RptQuotBill(QWidget* parent) : RptFrame(billLayout(), parent) {
    setObjectName(QStringLiteral("RptQuotBill"));
    setWindowModality(Qt::ApplicationModal);
    frPrMode = new QGroupBox(QStringLiteral("Print Mode"), this);
    frPrMode->setObjectName(QStringLiteral("frPrMode"));
    auto* modes = new QVBoxLayout(frPrMode);
    OptText66 = option(frPrMode, "OptText66", QStringLiteral("Text Mode (6 X 6)"));
    OptText86 = option(frPrMode, "OptText86", QStringLiteral("Text Mode (8 X 6)"));
    optWinMode = option(frPrMode, "optWinMode", QStringLiteral("Window Mode"));
    optTextMode = option(frPrMode, "optTextMode", QStringLiteral("Text Mode (Stanard)"));
    for (QRadioButton* b : {OptText66, OptText86, optWinMode, optTextMode})
        modes->addWidget(b);
    optTextMode->hide();
    OptText66->setChecked(true);
    body()->addWidget(frPrMode);
    frPrMode->setEnabled(optPrinter->isChecked());
    connect(optPrinter, &QRadioButton::toggled, frPrMode, &QWidget::setEnabled);
}

QString RptQuotBill::GetFrmtName(int docId) {
    return Globals::cnFormDef
        .scalar(QStringLiteral("SELECT FrmtName FROM PrnFrmt WHERE NewId = ? AND OldId = 1 AND DocId = ?"),
                {Globals::intNewId, docId})
        .toString()
        .trimmed();
}

void RptQuotBill::RunReport() {
    using namespace Globals;
    const int docId = intDocId;
    const qint32 id = lngPrnTrnId;
    if (optPrinter->isChecked() && !optWinMode->isChecked()) {
        ui::MsgBox(
            QStringLiteral("The text mode has no layout for a quotation; nothing was sent to the printer.") +
                QStringLiteral("\n\nChoose Window Mode to print it."),
            ui::mb::Information, kValidation);
        return;
    }

    QString file;
    try {
        file = GetFrmtName(docId);
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("%1 %2").arg(e.number()).arg(e.description()), ui::mb::Critical,
                   windowTitle());
        return;
    }
    // A print format names a file of the program folder, nothing else.
    if (file.isEmpty() || !Paths::isBareName(file)) {
        ui::MsgBox(
            QStringLiteral("Printing format for this has not been set.\n\nGo to menu 'Utilities\\Document "
                           "print format setting', set the format and proceed."),
            ui::mb::Information, kValidation);
        return;
    }

    // The lines' amounts and the net, worked out as the quotation window does.
    const requisitions::QuotContext ctx{intNewId, intOldId, intUserId, 0, QStringLiteral("1")};
    FigureFile figures;
    try {
        const std::optional<requisitions::QuotDoc> doc =
            requisitions::LoadQuotation(cnYear, cnMaster, ctx, id);
        if (!doc || docId != requisitions::kQuotation) {
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       kValidation);
            return;
        }
        writeQuotFigures(figures.create(dbKey()), {*doc});
        figures.close();
    } catch (const std::exception& e) {
        const auto* dbe = dynamic_cast<const db::DbError*>(&e);
        ui::MsgBox(QStringLiteral("The figures of the quotation cannot be worked out: %1")
                       .arg(dbe ? dbe->description() : QString::fromLocal8Bit(e.what())),
                   ui::mb::Critical, windowTitle());
        return;
    }

    const QString selection = QStringLiteral("{Sp.SPId} = ") + QString::number(id);
    Cr.reset();
    setReportFile(file);
    Cr.setSelectionFormula(selection);
    Cr.setWindowState(2);
    if (!SetCrDest()) return;
    setCrPassword();
    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("Compstate"), strCompState));
    Cr.setFormulas(7, formulaText(QStringLiteral("CompPhone"), strCompPhone, false));
    Cr.setFormulas(8, formulaText(QStringLiteral("LST"), strCompSstNo, false));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo, false));
    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 5; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(6, strYearDbPath);
    for (int i = 7; i <= 12; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());

    Cr.setSubreportToChange(QStringLiteral("subRptTerm"));
    setCrPassword();
    Cr.replaceSelection(selection);
    Cr.setDataFiles(0, strMasterDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    Cr.setDataFiles(2, strYearDbPath);
    startReport();
}
