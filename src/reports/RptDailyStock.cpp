/*
 * Runs one window in two modes, switched by setBSales: the stock account of one product, or the
 * duty and cess report of sales or purchases. The constructor adds the product boxes and a
 * progress bar to the window RptFrame has built. On Ok, RunReport checks input and destination, in
 * stock mode reads the heading and fills work rows through m_run, then hands formulas and data
 * files to Cr. The run id kept in m_run picks those rows in the selection formula and lets
 * clearRun remove them. The run reads the product id from the tag of txtPrdCode, not from its
 * text.
 */
#include "reports/RptDailyStock.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/ChooserData.h"
#include "reports/ProductBoxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

RptFrame::Layout stockLayout() {
    RptFrame::Layout l;
    l.caption = QStringLiteral("Daily Stock Account");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.width = 6195;
    l.height = 3630;
    l.top = 500;
    l.left = 1500;
    return l;
}

// Month and day carry no leading zero here, unlike GetCrDate: 1 April 2003 gives
// "DateTime(2003,4,1)".
QString dateTimeLiteral(const QDate& d) {
    return QStringLiteral("DateTime(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

RptDailyStock::RptDailyStock(QWidget* parent) : RptFrame(stockLayout(), parent) {
    setObjectName(QStringLiteral("RptDailyStock"));
    // The whole financial year, with no moving of the dates on leaving a picker.
    DTPFrDt->setDate(Globals::dtYearFrDt);
    DTPToDt->setDate(Globals::dtYearToDt);
    ui::Validation* v = ui::Validation::of(this);
    // RptFrame's constructor gave both pickers a check that moves their date into the year. With
    // it removed, a date outside the year stays as typed until ChkBeforeRun refuses it.
    v->remove(DTPFrDt);
    v->remove(DTPToDt);

    auto* row = new QHBoxLayout;
    lblProduct = new QLabel(QStringLiteral("Product"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    txtPrdCode = new QLineEdit(this);
    txtPrdCode->setObjectName(QStringLiteral("txtPrdCode"));
    txtPrdCode->setMaximumWidth(110);
    cboProduct = new QComboBox(this);
    cboProduct->setObjectName(QStringLiteral("cboProduct"));
    cboProduct->setEditable(true);
    cboProduct->setInsertPolicy(QComboBox::NoInsert);
    cboProduct->setStyleSheet(QStringLiteral("QComboBox { background-color: #C0FFC0; }"));
    lblProduct->setBuddy(txtPrdCode);
    row->addWidget(lblProduct);
    row->addWidget(txtPrdCode);
    row->addWidget(cboProduct, 1);
    body()->addLayout(row);

    frmSP = new QGroupBox(this);
    frmSP->setObjectName(QStringLiteral("frmSP"));
    auto* sp = new QHBoxLayout(frmSP);
    optSales = new QRadioButton(QStringLiteral("Sales"), frmSP);
    optSales->setObjectName(QStringLiteral("optSales"));
    optPurchase = new QRadioButton(QStringLiteral("Purchase"), frmSP);
    optPurchase->setObjectName(QStringLiteral("optPurchase"));
    sp->addWidget(optSales);
    sp->addWidget(optPurchase);
    sp->addStretch(1);
    optSales->setChecked(true);
    body()->addWidget(frmSP);
    frmSP->hide();

    PrgBar1 = new QProgressBar(this);
    PrgBar1->setObjectName(QStringLiteral("PrgBar1"));
    PrgBar1->setValue(0);
    PrgBar1->hide();
    // The frame's layout ends with the button row and a stretch, so count() - 2 is the place of
    // the button row. With body, dates, destination, buttons and stretch the count is 5, and the
    // bar goes in at 3, just above the buttons. A change to the tail of RptFrame's layout must be
    // followed here.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - 2, PrgBar1);

    ui::setTag(txtPrdCode, QString());
    v->add(cboProduct, [this] { return validateProductName(); });
    v->add(txtPrdCode, [this] { return validateProductCode(); });
    ui::dropListOnFocus(cboProduct);
    // Top to bottom: the product, then the dates and the destination.
    QWidget* const order[] = {txtPrdCode,  cboProduct, DTPFrDt,    DTPToDt, optSales,
                              optPurchase, optScreen,  optPrinter, optFile, txtFileName,
                              cmdBrowse,   cmdOk,      CmdClose};
    // Each step links a widget to the one before it, so the array order is the Tab order. The file
    // widgets stand in the array too, and RptFrame makes those only when the layout has its file
    // option on.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    ui::selectAllOnFocus(txtPrdCode);
    ui::EnterTab::install(this)->setKeyPreview([this](QWidget* active, QKeyEvent* e) {
        if (e->text() != QLatin1String("'")) return false;
        // An editable combo passes the focus to the line edit inside it, so the ancestor test is
        // needed to catch typing there as well.
        return active == txtPrdCode || active == cboProduct || cboProduct->isAncestorOf(active);
    });
    PopCombos();
}

RptDailyStock::~RptDailyStock() {
    clearRun();
}

// Switches the whole window between its modes. The product row and the Sales/Purchase group are
// shown in turn, and going back to stock mode empties the product tag, so ChkBeforeRun asks for a
// product again.
void RptDailyStock::setBSales(bool sales) {
    m_sales = sales;
    lblProduct->setVisible(!sales);
    txtPrdCode->setVisible(!sales);
    cboProduct->setVisible(!sales);
    frmSP->setVisible(sales);
    if (sales)
        optSales->setChecked(true);
    else
        ui::setTag(txtPrdCode, QString());
    setWindowTitle(sales ? QStringLiteral("Excise Duty and Education Cess")
                         : QStringLiteral("Daily Stock Account"));
}

void RptDailyStock::showDataError(const std::exception& e) const {
    // A busy file in the box every window gives it; any other error of the
    // files under the window's caption, as every report window says it.
    if (!LibFun01::ShowIfBusy(e)) LibFun01::ShowIfDataError(e, db::Undone::Read, windowTitle());
}

void RptDailyStock::PopCombos() {
    ListFill::fill(
        cboProduct,
        [this] {
            // Holds back the list that dropListOnFocus opens while the items are being replaced.
            ui::DropSuspender quiet(cboProduct);
            cboProduct->clear();
            for (const NamedId& p : productList(Globals::cnMaster, Globals::intNewId))
                cboProduct->addItem(p.name, p.id);
            // Qt makes the first item added to an empty combo the current one. Going back to -1
            // keeps the first product from looking like a choice nobody made.
            cboProduct->setCurrentIndex(-1);
        },
        [this](const std::exception& e) { showDataError(e); });
}

// Looks the typed name up and gives both boxes and m_productId to the helper, so that code and
// name can be kept in step. A failed read counts as a refused entry: the error is shown and the
// check returns false.
bool RptDailyStock::validateProductName() {
    try {
        return acceptProductName(txtPrdCode, cboProduct, &m_productId);
    } catch (const db::DbError& e) {
        showDataError(e);
        return false;
    }
}

bool RptDailyStock::validateProductCode() {
    try {
        return acceptProductCode(txtPrdCode, cboProduct, &m_productId);
    } catch (const db::DbError& e) {
        showDataError(e);
        return false;
    }
}

// Tests run in a fixed order and the first failure shows its one box. For a year from 1 April 2003
// to 31 March 2004, a To date of 31 March 2003 is caught by the first test and focuses From, while
// 1 April 2004 passes it and focuses To.
bool RptDailyStock::ChkBeforeRun() {
    const QDate from = DTPFrDt->date(), to = DTPToDt->date();
    const QDate first = Globals::dtYearFrDt, last = Globals::dtYearToDt;
    if (from < first || from > last || to < first) {
        ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidation);
        DTPFrDt->setFocus();
        return false;
    }
    if (to > last) {
        ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidation);
        DTPToDt->setFocus();
        return false;
    }
    if (from > to) {
        ui::MsgBox(QStringLiteral("From Date Should not be Greater than To Date"), ui::mb::Information,
                   QStringLiteral("Vlidation Messgae"));
        return false;
    }
    // An empty or non-numeric tag converts to 0, which stands for no product. Sales mode has no
    // product boxes on show and skips the test.
    if (!m_sales && ui::tag(txtPrdCode).trimmed().toLongLong() == 0) {
        ui::MsgBox(QStringLiteral("Select Product Name."), ui::mb::Information, kValidation);
        txtPrdCode->setFocus();
        return false;
    }
    return true;
}

// Fills the work rows of the chosen product under a new run id. The picker dates are not passed
// on: they narrow the report later, in the selection formula. The bar is hidden again on success
// and on failure alike.
bool RptDailyStock::PopDStock() {
    PrgBar1->setValue(0);
    PrgBar1->show();
    try {
        m_run.fill(Globals::cnWork, Globals::cnYear, Globals::intNewId, Globals::intOldId,
                   ui::tag(txtPrdCode).trimmed().toLongLong(), [this](int done, int total) {
                       // One more than the total keeps the maximum above zero. With a total of 0
                       // it is 1, where a maximum of 0 would turn the bar into Qt's endless busy
                       // display.
                       PrgBar1->setMaximum(total + 1);
                       PrgBar1->setValue(done);
                   });
    } catch (const db::DbError& e) {
        PrgBar1->setValue(0);
        PrgBar1->hide();
        showDataError(e);
        return false;
    }
    PrgBar1->setValue(0);
    PrgBar1->hide();
    return true;
}

// The brackets around the DocId test keep its "or" apart from the "and" terms that follow. Sales
// from 1 April 2003 starts "({SP.DocId} = 161 or {SP.DocId} = 165)  and {SP.DocDate} >=
// DateTime(2003,4,1)". Both dates are included, and NewId and OldId limit the rows to the open
// company and year ids.
QString RptDailyStock::salesSelection() const {
    return (optPurchase->isChecked() ? QStringLiteral("({SP.DocId} = 170) ")
                                     : QStringLiteral("({SP.DocId} = 161 or {SP.DocId} = 165) ")) +
           QStringLiteral(" and {SP.DocDate} >= ") + dateTimeLiteral(DTPFrDt->date()) +
           QStringLiteral(" and {SP.DocDate} <= ") + dateTimeLiteral(DTPToDt->date()) +
           QStringLiteral(" and {SP.NewId} = ") + QString::number(Globals::intNewId) +
           QStringLiteral(" and {SP.OldId} = ") + QString::number(Globals::intOldId);
}

std::optional<QString> RptDailyStock::stockHeading() const {
    const QString fmt = QStringLiteral("dd-MM-yyyy");
    QString product;
    try {
        db::Recordset rs =
            Globals::cnMaster.query(QStringLiteral("SELECT PrdName, PrdCode FROM PrdMst WHERE PrdId = ?"),
                                    {ui::tag(txtPrdCode).trimmed().toLongLong()});
        // A product that is no longer in PrdMst is not an error: the heading then holds the dates
        // alone. With name "Soap" and code "S1" it begins "Soap (S1)  From ".
        if (!rs.eof()) {
            product = rs[0].toString().trimmed();
            const QString code = rs[1].toString().trimmed();
            if (!code.isEmpty()) product += QStringLiteral(" (") + code + QLatin1Char(')');
            product += QStringLiteral("  ");
        }
    } catch (const db::DbError& e) {
        showDataError(e);
        return std::nullopt;
    }
    return QStringLiteral("RptHdng = '") + product + QStringLiteral("From ") + DTPFrDt->date().toString(fmt) +
           QStringLiteral(" To ") + DTPToDt->date().toString(fmt) + QLatin1Char('\'');
}

QString RptDailyStock::salesHeading() const {
    const QString fmt = QStringLiteral("dd-MMM-yyyy");
    return QStringLiteral("RptHdng = 'Excise duty and education cess report for ") +
           (optPurchase->isChecked() ? QStringLiteral("Purchase") : QStringLiteral("Sales")) +
           QStringLiteral(" from ") + DTPFrDt->date().toString(fmt) + QStringLiteral(" to ") +
           DTPToDt->date().toString(fmt) + QLatin1Char('\'');
}

// The order matters: whatever can refuse the run comes before PopDStock, so a wrong date, file
// name or heading read leaves no rows in the work database.
void RptDailyStock::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    // The destination is checked first: a refused file name fills nothing.
    if (!SetCrDest()) return;
    // The heading reads the masters file the report reads too: when that
    // read fails the run stops at its one box, before anything is filled.
    std::optional<QString> heading;
    if (!m_sales && !(heading = stockHeading())) return;
    if (!m_sales && !PopDStock()) return;

    Cr.setWindowState(2);
    if (m_sales) {
        setReportFile(QStringLiteral("RptSales.rpt"));
        Cr.setSelectionFormula(salesSelection());
    } else {
        setReportFile(QStringLiteral("RptDStoct1.rpt"));
        // The year's rows are in the work table, so this formula takes both the run id, to keep
        // other runs out, and the two dates.
        Cr.setSelectionFormula(dailyStockSelection(m_run.lastRunId(), DTPFrDt->date(), DTPToDt->date()));
    }
    setCrPassword();
    Cr.setFormulas(0, QStringLiteral("CompName = '") + strCompName + QLatin1Char('\''));
    Cr.setFormulas(1, QStringLiteral("CompAdd1 = '") + strCompAdd1 + QLatin1Char('\''));
    Cr.setFormulas(2, QStringLiteral("CompAdd2 = '") + strCompAdd2 + QLatin1Char('\''));
    Cr.setFormulas(3, QStringLiteral("CompCity = '") + strCompCity + QLatin1Char('\''));
    Cr.setFormulas(4, QStringLiteral("CompPin = '") + strCompPin + QLatin1Char('\''));
    // Company formulas start at index 0 here and join both telephones with a comma, so
    // SetCompFormulas, which starts at 1, cannot take their place.
    Cr.setFormulas(5, QStringLiteral("CompPhone = '") + strCompPhone + QLatin1Char(',') + strCompPhone2 +
                          QLatin1Char('\''));
    if (m_sales) {
        Cr.setFormulas(6, salesHeading());
        Cr.setDataFiles(0, strYearDbPath);
        Cr.setDataFiles(1, strYearDbPath);
        Cr.setDataFiles(2, strMasterDbPath);
    } else {
        // The heading surely holds a value here, as stock mode has returned above when
        // stockHeading gave none.
        Cr.setFormulas(6, *heading);
        Cr.setDataFiles(0, strWorkDbPath);
        Cr.setDataFiles(1, strMasterDbPath);
    }
    Cr.setPreviewControls(true);
    // A report that cannot be printed leaves no run behind.
    if (!startReport() && !m_sales) clearRun();
}

// Does nothing before the first fill or once the work database is closed, which matters because
// the destructor calls it too. An error is shown and not passed on, so closing goes ahead.
void RptDailyStock::clearRun() {
    if (m_run.lastRunId() == 0 || !Globals::cnWork.isOpen()) return;
    try {
        m_run.clear(Globals::cnWork);
    } catch (const db::DbError& e) {
        showDataError(e);
    }
}

// The first showing puts the focus on the To date; m_focused keeps later showings from moving it.
void RptDailyStock::showEvent(QShowEvent* event) {
    RptFrame::showEvent(event);
    if (m_focused) return;
    m_focused = true;
    if (DTPToDt->isEnabled() && DTPToDt->isVisible()) DTPToDt->setFocus();
}

void RptDailyStock::closeEvent(QCloseEvent* event) {
    clearRun();
    RptFrame::closeEvent(event);
}
