/*
 * Builds the bill print window and prints the one bill handed over through one of three report
 * files. RunReport() reads the bill into m_run, writes its references and charges to a separate
 * figures file, and points the engine's data files 0 to 13 at the databases and these two. The
 * copy chosen travels in m_copy, the kind of print in the checked state of the buttons. dropRun()
 * empties m_run when nothing is found, a step fails or the window closes.
 */
#include "reports/RptWIPSales.h"

#include "core/Globals.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

// Data files: 0, 1 year; 2 to 10 masters; 11 system; then the bill's figures:
// its lines in the run's file, its references and charges in a figures file.
constexpr int kWorkFile = 12;
constexpr int kFiguresFile = 13;

QRadioButton* option(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// An index outside 1 to 3 gives "Original", 0 included.
QString RptWIPSales::copyCaption(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("Duplicate for Transport");
    case 2:
        return QStringLiteral("Triplicate for Accessee");
    case 3:
        return QStringLiteral("Extra Copy");
    default:
        return QStringLiteral("Original");
    }
}

RptWIPSales::RptWIPSales(const DocHandOver& doc, QWidget* parent) : BillPrintFrame(5130, 3555, doc, parent) {
    setObjectName(QStringLiteral("RptWIPSales"));
    setWindowModality(Qt::ApplicationModal);

    auto* row = new QHBoxLayout;
    fraRptType = new QGroupBox(QStringLiteral("Report for"), this);
    fraRptType->setObjectName(QStringLiteral("fraRptType"));
    auto* copies = new QVBoxLayout(fraRptType);
    for (int i = 0; i < 4; ++i) {
        optRptType[i] = option(fraRptType, QStringLiteral("optRptType_%1").arg(i), copyCaption(i));
        copies->addWidget(optRptType[i]);
        // clicked is not emitted by setChecked(), so the starting value 0 of m_copy has to agree
        // with the button checked at the end of the constructor.
        connect(optRptType[i], &QRadioButton::clicked, this, [this, i] { m_copy = i; });
    }
    // A group box of its own: Qt's radio buttons exclude one another only within the same parent,
    // so copy and print kind are chosen independently.
    fraPrint = new QGroupBox(QStringLiteral("Print"), this);
    fraPrint->setObjectName(QStringLiteral("fraPrint"));
    auto* prints = new QVBoxLayout(fraPrint);
    optBill = option(fraPrint, QStringLiteral("optBill"), QStringLiteral("Print &Bill"));
    optAnnex = option(fraPrint, QStringLiteral("optAnnex"), QStringLiteral("Print &Annexture"));
    optSumBill = option(fraPrint, QStringLiteral("optSumBill"), QStringLiteral("Print Summary &Bill"));
    for (QRadioButton* b : {optBill, optAnnex, optSumBill})
        prints->addWidget(b);
    row->addWidget(fraRptType);
    row->addWidget(fraPrint);
    body()->addLayout(row);

    addPrintMode();

    optRptType[0]->setChecked(true);
    optBill->setChecked(true);
}

// Destroyed without a close, the window still removes its rows: the run's file goes with it.
RptWIPSales::~RptWIPSales() = default;

void RptWIPSales::dropRun() {
    m_run.clear();
}

void RptWIPSales::RunReport() {
    using namespace Globals;
    const qint32 id = handOver().trnId;
    const QString words = handOver().amtWords;
    // Settled first, so a refusal here leaves nothing written.
    if (!SetCrDest()) return;
    m_file = optAnnex->isChecked()     ? QStringLiteral("RptSalesAnex.rpt")
             : optSumBill->isChecked() ? QStringLiteral("RptSalesBill.rpt")
                                       : QStringLiteral("RptSales165.rpt");

    // The id alone picks the bill when it is nonzero, so kind, dates and order are not set.
    PurRegSelection sel;
    sel.newId = intNewId;
    sel.oldId = intOldId;
    sel.spId = id;
    // Outside the try block, because its path is needed for the failure message and again for the
    // data files.
    FigureFile figures;
    try {
        const PurFillResult filled = m_run.fill(dbKey(), cnYear, sel);
        // Counts lines, not bills: a bill that exists but has no lines ends here too.
        if (filled.lines == 0) {
            dropRun();
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       QStringLiteral("Validation Message"));
            return;
        }
        writeBillPrintFigures(figures.create(dbKey()), filled.figures);
        // Closed before the engine is given its path.
        figures.close();
    } catch (const db::DbError& e) {
        showFailure(QStringLiteral("The bill could not be prepared: "), e, figures.path());
        // Nothing prints, so no rows of a run are left behind.
        dropRun();
        return;
    }

    startBillRun(id, purRunFormula(m_run.lastRunId()));
    Cr.setFormulas(10, formulaText(QStringLiteral("RptHdng1"), copyCaption(m_copy), false));
    // Words "Rupees Ten" give the formula RIW = 'Rupees Ten only'.
    Cr.setFormulas(11, QStringLiteral("RIW = '") + words + QStringLiteral(" only'"));

    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    for (int i = 2; i <= 10; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(11, strSysDbPath);
    Cr.setDataFiles(kWorkFile, m_run.path());
    Cr.setDataFiles(kFiguresFile, figures.path());

    // After a good start the rows stay, for closeEvent() to remove.
    if (!startReport()) dropRun();
}

void RptWIPSales::closeEvent(QCloseEvent* event) {
    dropRun();
    RptFrame::closeEvent(event);
}
