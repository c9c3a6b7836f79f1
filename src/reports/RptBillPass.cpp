/*
 * Prints the purchase bills of a date range, filtered by passed or pending, through steps it
 * overrides from RptFrame. The selection formula limits the bills listed, while the two totals and
 * the figures file are worked out for the whole company and year. Database failures are shown to
 * the user here and end the step with false. The figures file belongs to the window and is
 * replaced at each run.
 */
#include "reports/RptBillPass.h"

#include "core/Globals.h"
#include "docservices/mdlLinkQry.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MsgBox.h"
#include "reports/PrintFigures.h"
#include "reports/RptCalc.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The selection, the totals and the figures file all use this id; they have to agree, or the
// amounts would belong to other documents than those listed.
constexpr int kPurchaseBill = 170;
// The figures file follows the report's own three data files.
constexpr int kFiguresFile = 3;

RptFrame::Layout billPassLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Purchase Bill Passing Register");
    l.dateFormat = QStringLiteral("dd-MM-yyyy");
    l.fileOption = true;
    l.form = reports::RunForm::B;
    l.height = 3540;
    l.width = 5340;
    l.left = 2500;
    l.top = 1500;
    return l;
}

} // namespace

RptBillPass::RptBillPass(const DocHandOver& handOver, QWidget* parent)
    : RptFrame(billPassLayout(), handOver, parent) {
    setObjectName(QStringLiteral("RptBillPass"));
    auto* row = new QHBoxLayout;
    OptPass = new QRadioButton(QStringLiteral("Passed"), this);
    OptPass->setObjectName(QStringLiteral("OptPass"));
    OptPend = new QRadioButton(QStringLiteral("Pending"), this);
    OptPend->setObjectName(QStringLiteral("OptPend"));
    OptBoth = new QRadioButton(QStringLiteral("Both"), this);
    OptBoth->setObjectName(QStringLiteral("OptBoth"));
    // The group makes the three buttons exclude one another. With one checked at the start, a run
    // has a choice from the beginning.
    auto* choice = new QButtonGroup(this);
    for (QRadioButton* o : {OptPass, OptPend, OptBoth}) {
        choice->addButton(o);
        row->addWidget(o);
    }
    row->addStretch(1);
    OptPass->setChecked(true);
    body()->addLayout(row);
}

RptBillPass::~RptBillPass() = default;

QString RptBillPass::plainNumber(double value) {
    // Format 'f' avoids an exponent such as 1e+06, which large values would get in the default
    // format.
    QString s = QString::number(value, 'f', 4);
    // The loop cannot eat the zeros of a whole number, because it stops at the decimal point: 1200
    // goes from "1200.0000" to "1200." and then to "1200", and 12.5 becomes "12.5".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    // A tiny negative rounds to "-0.0000" and is cut down to "-0" by the steps above; the sign is
    // dropped here.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString RptBillPass::selectionFormula() const {
    QString f = QStringLiteral("{Sp.Billdate} >= ") + reports::GetCrDate(DTPFrDt->date()) +
                QStringLiteral(" and {Sp.Billdate} <= ") + reports::GetCrDate(DTPToDt->date()) +
                QStringLiteral("  and {SP.NewId} = ") + QString::number(Globals::intNewId) +
                QStringLiteral(" and {SP.OldId} = ") + QString::number(Globals::intOldId) +
                QStringLiteral(" and {SP.DocId} = ") + QString::number(kPurchaseBill) +
                QStringLiteral(" and {SP.SPId} = {SPDet.SPId}");
    // The first character of this field holds the status: '1' is passed, and other characters
    // count as pending. With Both checked no condition is added.
    if (OptPass->isChecked())
        f += QStringLiteral(" And Left({Sp.TermsDelevary},1) = '1'");
    else if (OptPend->isChecked())
        f += QStringLiteral(" And Left({Sp.TermsDelevary},1) <> '1'");
    return f;
}

bool RptBillPass::BuildSelFormula(QString* formula) {
    *formula = selectionFormula();
    return true;
}

bool RptBillPass::setOwnFormulas() {
    using namespace Globals;
    double pass = 0, pend = 0;
    try {
        // The last argument picks the status, 1 for passed and 2 for pending. No dates are passed,
        // so both totals stay the same whatever range or option is chosen.
        pass = mdlLinkQry::SumDocValue(cnYear, intNewId, intOldId, kPurchaseBill, 1);
        pend = mdlLinkQry::SumDocValue(cnYear, intNewId, intOldId, kPurchaseBill, 2);
    } catch (const db::DbError& e) {
        showFailure(QStringLiteral("The totals of the bills cannot be worked out: "), e);
        return false;
    }
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    Cr.setFormulas(7, QStringLiteral("RptHdng = 'Bill Passing Register From ") +
                          DTPFrDt->date().toString(fmt) + QStringLiteral(" to ") +
                          DTPToDt->date().toString(fmt) + QLatin1Char('\''));
    // The sums go without quotes, as numbers; the heading and PassPend are quoted text.
    Cr.setFormulas(8, QStringLiteral("SumPass = ") + plainNumber(pass));
    Cr.setFormulas(9, QStringLiteral("SumPend = ") + plainNumber(pend));
    // Tells the report which option was chosen: "1" passed, "2" pending, "3" both.
    const char* choice = OptPass->isChecked() ? "1" : (OptPend->isChecked() ? "2" : "3");
    Cr.setFormulas(10, QStringLiteral("PassPend = '%1'").arg(QLatin1String(choice)));
    return true;
}

bool RptBillPass::setDataFiles() {
    using namespace Globals;
    m_figures.reset(); // the previous run's files go before this run's are written
    // Built in a local pointer, so a failure leaves m_figures empty instead of holding a
    // half-written file.
    auto figures = std::make_unique<reports::FigureFile>();
    try {
        reports::writeBillFigures(figures->create(dbKey()),
                                  reports::readBills(cnYear, intNewId, intOldId, kPurchaseBill));
        figures->close();
    } catch (const db::DbError& e) {
        showFailure(QStringLiteral("The amounts of the bills cannot be worked out: "), e, figures->path());
        return false;
    }
    // The member keeps the file after this method returns, for the engine to read by its path.
    m_figures = std::move(figures);
    Cr.setDataFiles(kFiguresFile, m_figures->path());
    Cr.setDataFiles(0, Globals::strYearDbPath);
    Cr.setDataFiles(1, Globals::strYearDbPath);
    Cr.setDataFiles(2, Globals::strMasterDbPath);
    return true;
}
