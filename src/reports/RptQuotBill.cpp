/*
 * Prints one quotation through the report engine with the format file stored for its kind.
 * RunReport turns away a text mode on the printer, fetches the file name, writes the quotation's
 * computed figures to a figures file, then sets the main report and last the terms subreport
 * before starting. A step that fails returns before startReport, so nothing is printed from a
 * half-prepared run.
 */
#include "reports/RptQuotBill.h"

#include "core/Globals.h"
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

QRadioButton* option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

RptQuotBill::RptQuotBill(const DocHandOver& doc, QWidget* parent)
    : RptFrame(printLayout(QStringLiteral("Quotation Report"), 5340, 3900), doc, parent) {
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
    // OptText66 is the initial choice, so a printer run is turned away by RunReport until the user
    // picks optWinMode.
    OptText66->setChecked(true);
    body()->addWidget(frPrMode);
    // The toggled signal reports changes only, so the group's first state has to be copied from
    // optPrinter by hand.
    frPrMode->setEnabled(optPrinter->isChecked());
    connect(optPrinter, &QRadioButton::toggled, frPrMode, &QWidget::setEnabled);
}

// RptWIPBill calls this too, to learn whether its kind has a format at all, so a change here
// affects both windows.
QString RptQuotBill::GetFrmtName(int docId) {
    return Globals::cnFormDef
        .scalar(QStringLiteral("SELECT FrmtName FROM PrnFrmt WHERE NewId = ? AND OldId = 1 AND DocId = ?"),
                {Globals::intNewId, docId})
        .toString()
        .trimmed();
}

void RptQuotBill::RunReport() {
    using namespace Globals;
    const int docId = handOver().docId;
    const qint32 id = handOver().trnId;
    // The mode counts only for the printer: Screen and File go on even while a text mode is still
    // checked.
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
        showDbError(e);
        return;
    }
    if (!acceptFormatFile(
            file,
            QStringLiteral("Printing format for this has not been set.\n\nGo to menu 'Utilities\\Document "
                           "print format setting', set the format and proceed.")))
        return;

    // The lines' amounts and the net, worked out as the quotation window does.
    const requisitions::QuotContext ctx{intNewId, intOldId, intUserId, 0, QStringLiteral("1")};
    FigureFile figures;
    const bool ready = prepareFigures(figures, QStringLiteral("quotation"), [&](db::Connection& cn) {
        const std::optional<requisitions::QuotDoc> doc =
            requisitions::LoadQuotation(cnYear, cnMaster, ctx, id);
        // A quotation that cannot be found, or a kind other than kQuotation, answers false before
        // any figures table is created, and the run ends.
        if (!doc || docId != requisitions::kQuotation) return false;
        writeQuotFigures(cn, {*doc});
        return true;
    });
    if (!ready) return;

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
    // This leaves the engine pointed at the terms subreport, so the formulas, selection and file
    // of the main report have to be set before it.
    setQuotDataFiles(*this, figures.path());
    Cr.replaceSelection(selection);
    startReport();
}
