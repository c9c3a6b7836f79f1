#include "reports/RptWIPBill.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "docservices/mdlRptFun.h"
#include "platform/db/Values.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"
#include "reports/RptQuotBill.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace reports;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

RptFrame::Layout billLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Report View");
    l.dates = false;
    l.destinationCaption = QStringLiteral("Destination");
    l.closeName = QStringLiteral("cmdClose");
    l.left = 2500;
    l.top = 2500;
    return l;
}

// Data files: 0, 1 year; 2 to 6 masters (2, 3 for kinds 179 and 180); then the figures.
constexpr int kFiguresFile = 7;

QRadioButton* option(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

RptWIPBill::RptWIPBill(QWidget* parent) : RptFrame(billLayout(), parent) {
    setObjectName(QStringLiteral("RptWIPBill"));
    setWindowModality(Qt::ApplicationModal);
    // The print mode is not offered: Printer prints through the report engine.
    frPrMode = new QGroupBox(QStringLiteral("Print Mode"), this);
    frPrMode->setObjectName(QStringLiteral("frPrMode"));
    auto* modes = new QHBoxLayout(frPrMode);
    optTextMode = option(frPrMode, "optTextMode", QStringLiteral("Text Mode"));
    optWinMode = option(frPrMode, "optWinMode", QStringLiteral("Window Mode"));
    modes->addWidget(optTextMode);
    modes->addWidget(optWinMode);
    optTextMode->setChecked(true);
    frPrMode->setEnabled(false);
    frPrMode->hide();
}

bool RptWIPBill::writeFigures(db::Connection& cn, db::Connection& cnYear, qint32 spId, int newId, int oldId) {
    db::Recordset h =
        cnYear.query(QStringLiteral("SELECT DocPref, DocNo FROM SP WHERE SPId = ? AND NewId = ? AND "
                                    "OldId = ? AND DocId = 164"),
                     {spId, newId, oldId});
    if (h.eof()) return false;
    const QString docNo = h.value(0).toString().trimmed() + QString::number(db::readId(h, 1));
    struct Line {
        qint64 id;
        Currency amt;
    };
    QList<Line> lines;
    Currency net;
    for (db::Recordset rs =
             cnYear.query(QStringLiteral("SELECT SPDetId, Qty, Rate FROM SPDet WHERE SPId = ?"), {spId});
         !rs.eof(); rs.next()) {
        // As the window shows it: the rate to two places times the quantity, to two places.
        const Currency amt =
            Currency::mulDiv(db::readMoney(rs, 2).round(2), db::readMoney(rs, 1), Currency(1), 2);
        lines.append({db::readId(rs, 0), amt});
        net += amt;
    }
    if (lines.isEmpty()) return false;
    db::Transaction t(cn);
    cn.execute(QStringLiteral("CREATE TABLE DcDoc (SPId INTEGER PRIMARY KEY, DocNoText TEXT, Net REAL)"));
    cn.execute(QStringLiteral("CREATE TABLE DcLine (SPDetId INTEGER PRIMARY KEY, SPId INTEGER, Amt REAL)"));
    cn.execute(QStringLiteral("INSERT INTO DcDoc VALUES (?, ?, ?)"), {spId, docNo, net.toDouble()});
    for (const Line& l : lines)
        cn.execute(QStringLiteral("INSERT INTO DcLine VALUES (?, ?, ?)"), {l.id, spId, l.amt.toDouble()});
    t.commit();
    return true;
}

void RptWIPBill::RunReport() {
    using namespace Globals;
    const int docId = intDocId;
    const qint32 id = lngPrnTrnId;
    const QString words = strAmtWords;
    if (!SetCrDest()) return;

    QStringList format;
    try {
        // Without a format there is nothing to look for: only the request to set one.
        if (!RptQuotBill::GetFrmtName(docId).isEmpty()) format = mdlRptFun::GetPrnFrmt(docId, 1);
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("%1 %2").arg(e.number()).arg(e.description()), ui::mb::Critical,
                   windowTitle());
        return;
    }
    m_file = format.value(0).trimmed();
    // A print format names a file of the program folder, nothing else.
    if (m_file.isEmpty() || !Paths::isBareName(m_file)) {
        ui::MsgBox(QStringLiteral("Please set Report File"), ui::mb::Information, kValidation);
        return;
    }

    FigureFile figures;
    try {
        if (!writeFigures(figures.create(dbKey()), cnYear, id, intNewId, intOldId)) {
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       kValidation);
            return;
        }
        figures.close();
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("The figures of the challan cannot be worked out: %1").arg(e.description()),
                   ui::mb::Critical, windowTitle());
        return;
    }

    Cr.setWindowState(2);
    Cr.setSelectionFormula(QStringLiteral("{Sp.SPId} = ") + QString::number(id) +
                           QStringLiteral(" and {SP.SPId} = {SPDet.SPId}"));
    setReportFile(m_file);
    setCrPassword();

    SetCompFormulas(PhoneForm::None);
    Cr.setFormulas(6, formulaText(QStringLiteral("CompState"), strCompState));
    Cr.setFormulas(7, companyFormulas(Letterhead::fromGlobals(), PhoneForm::C).value(5));
    Cr.setFormulas(8, formulaText(QStringLiteral("LST"), strCompSstNo, false));
    Cr.setFormulas(9, formulaText(QStringLiteral("CST"), strCompCstNo, false));
    Cr.setFormulas(10, QStringLiteral("RIW = '") + words + QStringLiteral(" only'"));
    Cr.setFormulas(11, QStringLiteral("RptHdng = '") + format.value(1) + QLatin1Char('\''));

    Cr.setDataFiles(0, strYearDbPath);
    Cr.setDataFiles(1, strYearDbPath);
    const int lastMaster = (docId == 179 || docId == 180) ? 3 : 6;
    for (int i = 2; i <= lastMaster; ++i)
        Cr.setDataFiles(i, strMasterDbPath);
    Cr.setDataFiles(kFiguresFile, figures.path());
    startReport();
}
