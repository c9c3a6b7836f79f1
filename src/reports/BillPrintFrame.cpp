/*
 * Adds to RptFrame what printing one bill needs: its captions, an optional print mode box and the
 * setup of the report engine. The constructor only shapes the layout; addPrintMode and
 * startBillRun are left for derived classes to call, and m_file must name the report before
 * startBillRun reads it.
 */
#include "reports/BillPrintFrame.h"

#include "core/Globals.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace reports;

namespace {

RptFrame::Layout billLayout(int width, int height) {
    RptFrame::Layout l = RptFrame::printLayout(QStringLiteral("Report View"), width, height);
    l.destinationCaption = QStringLiteral("Destination");
    return l;
}

} // namespace

BillPrintFrame::BillPrintFrame(int width, int height, const DocHandOver& doc, QWidget* parent)
    : RptFrame(billLayout(width, height), doc, parent) {}

void BillPrintFrame::addPrintMode() {
    frPrMode = new QGroupBox(QStringLiteral("Print Mode"), this);
    frPrMode->setObjectName(QStringLiteral("frPrMode"));
    auto* modes = new QHBoxLayout(frPrMode);
    optTextMode = new QRadioButton(QStringLiteral("Text Mode"), frPrMode);
    optTextMode->setObjectName(QStringLiteral("optTextMode"));
    optWinMode = new QRadioButton(QStringLiteral("Window Mode"), frPrMode);
    optWinMode->setObjectName(QStringLiteral("optWinMode"));
    modes->addWidget(optTextMode);
    modes->addWidget(optWinMode);
    // The box is hidden but still holds a state: text mode reads as chosen, and the buttons
    // exclude each other because they share frPrMode as parent.
    optTextMode->setChecked(true);
    frPrMode->setEnabled(false);
    frPrMode->hide();
}

void BillPrintFrame::startBillRun(qint32 spId, const QString& more) {
    using namespace Globals;
    Cr.setWindowState(2);
    // `more` is joined as it stands, so it must bring its own leading " and "; bill 12 without it
    // gives "{Sp.SPId} = 12 and {SP.SPId} = {SPDet.SPId}".
    Cr.setSelectionFormula(QStringLiteral("{Sp.SPId} = ") + QString::number(spId) +
                           QStringLiteral(" and {SP.SPId} = {SPDet.SPId}") + more);
    setReportFile(m_file);
    setCrPassword();
    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, companyFormulas(Letterhead::fromGlobals(), PhoneForm::C).value(5));
    Cr.setFormulas(8, formulaText(QStringLiteral("LST"), strCompSstNo, false));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo, false));
}
