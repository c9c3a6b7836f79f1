/*
 * Runs the sales invoice window: it builds the controls, finds or begins a bill by prefix and
 * number, checks it, and moves it between the controls and the stored form. Lines and footer
 * figures live in m_bill, while the ids of the account, consignee, customer and challan live as
 * tags on their code boxes, so text and tag have to change together. A number leads through
 * numberLeft either to a stored bill or, after a question, to an empty one prepared by
 * newDocument. For saving, ChkBeforeSave gathers values for CheckBill and readControls fills the
 * entry's document; saved then loads the stored bill again. m_filling is raised while the window
 * itself fills the controls.
 */
#include "sales/frmSales165.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01Forms.h"
#include "core/mdlDate.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "docservices/mdlTextPrint.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using namespace bills;
using namespace sales;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Sales Invoice");
const QString kValidation = QStringLiteral("Validation Message");

// 0 text, 1 number, else no editor of its own.
int columnKind(int col) {
    switch (col) {
    case frmSales165::ColCode:
    case frmSales165::ColRemark:
        return 0;
    case frmSales165::ColNos:
    case frmSales165::ColQty:
    case frmSales165::ColRate:
    case frmSales165::ColAssVal:
        return 1;
    // The product, pack and unit columns also come here; setGridKinds gives them their combo
    // lists.
    default:
        return 3;
    }
}

} // namespace

// The order of the calls matters: the grid needs the combos made by buildControls, wireControls
// needs the m_footerBoxes filled there, and readSettings writes into lblNote. The entry gets the
// context as a function, so it is worked out when asked for and not fixed at construction.
frmSales165::frmSales165(QWidget* parent)
    : BillWindow(parent),
      m_entry(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, [this] { return context(); }) {
    setObjectName(QStringLiteral("frmSales165"));
    setWindowTitle(kCaption);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    buildControls();
    setGridKinds();
    popCombos();
    wireControls();
    toIdle();
    readSettings();
}

frmSales165::~frmSales165() = default;

// An empty global status counts as a bill entered directly.
QString frmSales165::contextStatus() const {
    return Globals::strSttsId.isEmpty() ? kEnteredDirectly : Globals::strSttsId;
}

// The first character of DocValid decides how strict the checks before saving are: 1 makes them
// strict, 0 lenient, and anything else, or no row at all, leaves m_strict as it was. The note of
// the same row is shown under the narration.
void frmSales165::readSettings() {
    try {
        db::Recordset v =
            Globals::cnMaster.query(QStringLiteral("SELECT DocValid, DocNote FROM DocValid WHERE NewId = ? "
                                                   "AND trim(DocType) = '1' AND DocId = ?"),
                                    {Globals::intNewId, kSalesBill});
        if (!v.eof()) {
            const QString valid = v.value(0).toString();
            if (valid.startsWith(QLatin1Char('1'))) m_strict = true;
            if (valid.startsWith(QLatin1Char('0'))) m_strict = false;
            lblNote->setText(v.value(1).toString().trimmed());
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(10, e);
    }
}

// Places the controls by left, top and width in twips. The footer has to be built before the tab
// chain at the end, which names its boxes.
void frmSales165::buildControls() {
    setFormSize(11745, 7440);

    label(QStringLiteral("Prefix"), 60, 90, 500);
    TxtDocPrefix = edit("TxtDocPrefix", 560, 60, 800);
    label(QStringLiteral("No"), 1420, 90, 300);
    TxtDocNo = edit("TxtDocNo", 1720, 60, 900);
    cmdUp = Tw::button(this, "cmdUp", QStringLiteral("\u25B2"), 2640, 60, 300, 285);
    cmdDown = Tw::button(this, "cmdDown", QStringLiteral("\u25BC"), 2950, 60, 300, 285);
    label(QStringLiteral("Date"), 3350, 90, 450);
    DTPDate = date("DTPDate", 3800, 60);
    label(QStringLiteral("DueDays"), 5200, 90, 750);
    TxtDueDays = edit("TxtDueDays", 5950, 60, 600);
    label(QStringLiteral("DueDate"), 6650, 90, 750);
    DTPDueDate = date("DTPDueDate", 7400, 60);
    CmdLink = Tw::button(this, "CmdLink", QStringLiteral("Load from Lin&k"), 9800, 30, 1800, 345);

    label(QStringLiteral("Account"), 60, 450, 900);
    TxtParty = edit("TxtParty", 960, 420, 1000);
    CboParty = combo("CboParty", 2000, 420, 3800, true);
    label(QStringLiteral("DC No"), 6000, 450, 700);
    TxtDcNo = edit("TxtDcNo", 6700, 420, 1500);
    label(QStringLiteral("DC Date"), 8250, 450, 1000);
    DTPDCDate = date("DTPDCDate", 9250, 420);

    label(QStringLiteral("Consignee"), 60, 810, 900);
    TxtCnge = edit("TxtCnge", 960, 780, 1000);
    CboCnge = combo("CboCnge", 2000, 780, 3800, true);
    label(QStringLiteral("Order No"), 5950, 810, 750);
    TxtOrderNo = edit("TxtOrderNo", 6700, 780, 1500);
    label(QStringLiteral("Order Date"), 8250, 810, 1000);
    DTPOrderDate = date("DTPOrderDate", 9250, 780);

    label(QStringLiteral("Customer"), 60, 1170, 900);
    TxtCustCode = edit("TxtCustCode", 960, 1140, 1000);
    CboCustName = combo("CboCustName", 2000, 1140, 3800, true);
    label(QStringLiteral("LR No"), 6000, 1170, 700);
    txtLRNo = edit("txtLRNo", 6700, 1140, 1500);
    label(QStringLiteral("LR Date"), 8250, 1170, 1000);
    DTPLRDate = date("DTPLRDate", 9250, 1140);

    label(QStringLiteral("JobName"), 60, 1530, 800);
    TxtJW = edit("TxtJW", 860, 1500, 1200);
    label(QStringLiteral("Color"), 2120, 1530, 500);
    TxtColor = edit("TxtColor", 2620, 1500, 1000);
    label(QStringLiteral("Chapt Head"), 3680, 1530, 1000);
    TxtChptNo = edit("TxtChptNo", 4680, 1500, 900);
    label(QStringLiteral("Duty Rate"), 5640, 1530, 850);
    txtDutyRate = edit("txtDutyRate", 6490, 1500, 650);
    label(QStringLiteral("Name of Excisable Goods"), 7200, 1530, 2150);
    CboExGood = combo("CboExGood", 9350, 1500, 2300, true);

    Fg = new ui::FlexGrid(this);
    Fg->setObjectName(QStringLiteral("Fg"));
    Tw::place(Fg, 60, 1880, 11600, 2500);

    buildFooter();

    buildBillButtons(60, 6960, 1200, 375, 1280, true);

    // Makes a list that serves as a grid cell editor: it starts hidden, and text typed into an
    // editable one is not added to the list by Qt.
    auto gridList = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        if (editable) c->setInsertPolicy(QComboBox::NoInsert);
        ui::ListFilter::install(c);
        c->hide();
        return c;
    };
    CboPrd = gridList("CboPrd", true);
    CboPack = gridList("CboPack", true);
    CboUnit = gridList("CboUnit", true);
    CmbSTaxType = gridList("CmbSTaxType", false); // never shown

    // The three accounts one after another, then the order and lorry receipt.
    setTabChain({TxtDocPrefix, TxtDocNo,  DTPDate,    TxtDueDays, DTPDueDate,  TxtParty,    CboParty,
                 TxtDcNo,      DTPDCDate, TxtCnge,    CboCnge,    TxtCustCode, CboCustName, TxtOrderNo,
                 DTPOrderDate, txtLRNo,   DTPLRDate,  TxtJW,      TxtColor,    TxtChptNo,   txtDutyRate,
                 CboExGood,    Fg,        txtVehNo,   DTPIssDate, DTPIssTime,  DTPRemDate,  DTPRemTime,
                 ChkUpStk,     txtRmk,    txtPackVal, TxtETRate,  TxtETVal,    optSTax,     TxtSTaxRate,
                 TxtSTaxVal,   optCST,    TxtAORate,  TxtAOVal,   txtSurRate,  txtSurVal,   txtTOTRate,
                 txtTOTVal,    CmdSave});
}

// Builds the lower part, with despatch details on the left and the charges on the right. Rates
// stand in the column at rx and values in the one at vx.
void frmSales165::buildFooter() {
    constexpr int h = 255;
    auto figureBox = [this](const char* name, int left, int top, int width) {
        QLineEdit* e = edit(name, left, top, width, h);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto time = [this](const char* name, int left, int top) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setDisplayFormat(QStringLiteral("hh:mm"));
        Tw::place(t, left, top, 800, 255);
        return t;
    };

    // Left: despatch, dates of invoice and removal, narration
    label(QStringLiteral("Vehicle No"), 60, 4470, 1100);
    txtVehNo = edit("txtVehNo", 1500, 4440, 1400, h);
    ChkUpStk = new QCheckBox(QStringLiteral("Don't Update Stock"), this);
    ChkUpStk->setObjectName(QStringLiteral("ChkUpStk"));
    Tw::place(ChkUpStk, 3000, 4440, 2200, 255);
    label(QStringLiteral("Date of Invoice"), 60, 4770, 1400);
    DTPIssDate = date("DTPIssDate", 1500, 4740, 1300, h);
    label(QStringLiteral("Time of Invoice"), 2900, 4770, 1350);
    DTPIssTime = time("DTPIssTime", 4300, 4740);
    label(QStringLiteral("Date of removal"), 60, 5070, 1400);
    DTPRemDate = date("DTPRemDate", 1500, 5040, 1300, h);
    label(QStringLiteral("Time of removal"), 2900, 5070, 1350);
    DTPRemTime = time("DTPRemTime", 4300, 5040);
    label(QStringLiteral("Narration"), 60, 5370, 1100);
    txtRmk = new QPlainTextEdit(this);
    txtRmk->setObjectName(QStringLiteral("txtRmk"));
    txtRmk->setTabChangesFocus(true);
    Tw::place(txtRmk, 1500, 5340, 4100, 700);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    Tw::place(lblNote, 60, 6120, 5540, 700);

    // Right: the charge cascade
    const int lx = 6200, rx = 8300, vx = 9300;
    label(QStringLiteral("Gross"), lx, 4470, 1500);
    LblGross = value("LblGross", vx, 4440, 1500, h);
    auto* lDisc = label(QStringLiteral(" Discount :"), lx, 4470, 1500);
    TxtDiscRate = figureBox("TxtDiscRate", rx, 4440, 800);
    TxtDiscVal = figureBox("TxtDiscVal", vx, 4440, 1500);
    label(QStringLiteral("Packing Charges"), lx, 4740, 1500);
    txtPackRate = figureBox("txtPackRate", rx, 4710, 800);
    txtPackVal = figureBox("txtPackVal", vx, 4710, 1500);
    auto* lSub1 = label(QStringLiteral("SubTotal I"), lx, 4740, 1500);
    lblSubTot1 = value("lblSubTot1", vx, 4710, 1500, h);
    label(QStringLiteral("Excise Duty"), lx, 5010, 1500);
    lblExcVal = value("lblExcVal", vx, 4980, 1500, h);
    label(QStringLiteral("Education Tax"), lx, 5280, 1500);
    TxtETRate = figureBox("TxtETRate", rx, 5250, 800);
    TxtETVal = figureBox("TxtETVal", vx, 5250, 1500);
    auto* lSub2 = label(QStringLiteral("SubTotal II"), lx, 5280, 1500);
    lblSubTot2 = value("lblSubTot2", vx, 5250, 1500, h);
    optSTax = new QRadioButton(QStringLiteral("STa&x"), this);
    optSTax->setObjectName(QStringLiteral("optSTax"));
    Tw::place(optSTax, lx, 5535, 1500, 240);
    TxtSTaxRate = figureBox("TxtSTaxRate", rx, 5520, 800);
    TxtSTaxVal = figureBox("TxtSTaxVal", vx, 5520, 1500);
    optCST = new QRadioButton(QStringLiteral("C.S.&T."), this);
    optCST->setObjectName(QStringLiteral("optCST"));
    Tw::place(optCST, lx, 5790, 1500, 255);
    TxtAORate = figureBox("TxtAORate", rx, 5790, 800);
    TxtAOVal = figureBox("TxtAOVal", vx, 5790, 1500);
    label(QStringLiteral("SurCharge :"), lx, 6090, 1500);
    txtSurRate = figureBox("txtSurRate", rx, 6060, 800);
    txtSurVal = figureBox("txtSurVal", vx, 6060, 1500);
    label(QStringLiteral("TOT"), lx, 6360, 1500);
    txtTOTRate = figureBox("txtTOTRate", rx, 6330, 800);
    txtTOTVal = figureBox("txtTOTVal", vx, 6330, 1500);
    label(QStringLiteral("Net"), lx, 6630, 1500);
    LblNet = value("LblNet", vx, 6600, 1500, h);
    QFont bold = LblNet->font();
    bold.setBold(true);
    LblNet->setFont(bold);
    LblGross->setFont(bold);
    auto* lIns = label(QStringLiteral("Transit Insurance :"), lx, 6630, 1500);
    txtTransIns = figureBox("txtTransIns", rx, 6600, 800);

    // Kept and saved, never shown.
    for (QWidget* w : std::initializer_list<QWidget*>{lDisc, TxtDiscRate, TxtDiscVal, txtPackRate, lSub1,
                                                      lblSubTot1, lSub2, lblSubTot2, lIns, txtTransIns})
        w->hide();

    // The position in this array is the field code handed to footerLeft and footerTyped, with each
    // rate at an even code and its value at the next odd one: TxtDiscRate is 0, TxtDiscVal 1,
    // txtPackVal 7, TxtETVal 13. Reordering it would send typed figures to the wrong field.
    QLineEdit* boxes[kFooterFieldCount] = {TxtDiscRate, TxtDiscVal,  TxtSTaxRate, TxtSTaxVal, txtSurRate,
                                           txtSurVal,   txtPackRate, txtPackVal,  txtTOTRate, txtTOTVal,
                                           TxtAORate,   TxtAOVal,    TxtETRate,   TxtETVal};
    std::copy(std::begin(boxes), std::end(boxes), std::begin(m_footerBoxes));
}

// The titles are separated by bars and stand in column order, so they must agree with the Col
// constants; a leading > aligns the column right.
void frmSales165::setGridKinds() {
    Fg->setFormatString(
        QStringLiteral("Sr.|Prod.Code                |Product Name                                           "
                       "          |>Nos.    "
                       "   |Pack Method                   |>Qty         |Unit         |>Rate            "
                       "|>Total Ass.Tff value "
                       "|>Ex Rate|>Total Duty |>Amount                |Remark                       "
                       "|PackId|PrdId|   |   |   |   |   |   "));
    Fg->setFont(QFont(QStringLiteral("Verdana"), 8));
    Fg->setSerialColumn(ColSrNo);
    // columnKind names the text and number columns; the three list columns get their combos below.
    setColumnKinds(1, ColCount, ColRemark, columnKind);
    // Quantities go to REAL columns: none larger than comes back exactly.
    Fg->setColumnNumberRule(ColQty, ui::NumberRule::quantity());
    Fg->setColumnEditor(ColName, ui::GridEditor::Combo, CboPrd);
    Fg->setColumnEditor(ColPack, ui::GridEditor::Combo, CboPack);
    // The unit is chosen from the unit list, so its id always matches its name.
    Fg->setColumnEditor(ColUnit, ui::GridEditor::Combo, CboUnit);
    finishGrid({CboPrd, CboPack, CboUnit});
}

// Fills the lists that stay the same from bill to bill. A database error is shown and the window
// opens with whatever was filled until then.
void frmSales165::popCombos() {
    const char* forms[] = {"Taxable",
                           "Form 31",
                           "Form 16",
                           "Against BC Form",
                           "Form C",
                           "Stock Transfer",
                           "Against Form1",
                           "15 EC Form",
                           "MS",
                           "OMS",
                           "RD",
                           "URD"};
    // The item data runs from 1 for Taxable to 12 for URD, so 0 matches no item; ShowDocument
    // relies on that to leave the list without a choice.
    for (int i = 0; i < 12; ++i)
        CmbSTaxType->addItem(QString::fromLatin1(forms[i]), i + 1);
    try {
        // Each account list offers what its look-ups accept.
        for (QComboBox* c : {CboParty, CboCnge, CboCustName})
            for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId,
                                                         groupTypes(c == CboParty ? TxtParty : nullptr)))
                c->addItem(p.name, p.actId);
        fillGridLists();
        fillMasterList(CboExGood,
                       QStringLiteral("SELECT ExGoodId, ExGoodName FROM ExGood ORDER BY ExGoodName"), {});
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(1, e);
    }
    // Qt selects the first item added to an empty combo, which would look like a chosen account,
    // so the choice is taken back.
    for (QComboBox* c : {CboParty, CboCnge, CboCustName, CboExGood})
        c->setCurrentIndex(-1);
}

// Attaches length limits, key filters, leave checks and change signals. A leave check that returns
// false keeps the focus in its box.
void frmSales165::wireControls() {
    wireKeys();
    for (QLineEdit* e : {TxtDocPrefix, TxtDcNo, TxtOrderNo, TxtChptNo, txtLRNo, txtVehNo})
        e->setMaxLength(20);
    for (QLineEdit* e : {TxtDocPrefix, TxtDcNo, TxtOrderNo, TxtParty, TxtCnge, TxtCustCode})
        ui::KeyFilter::install(e, ui::KeyFilter::NoApostrophe);
    for (QComboBox* c : {CboParty, CboCnge, CboCustName, CboExGood})
        ui::KeyFilter::install(c, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(TxtDocNo, ui::KeyFilter::DigitsOnly);
    ui::KeyFilter::install(TxtDueDays, ui::KeyFilter::DigitsOnly);
    ui::KeyFilter::install(txtDutyRate, ui::KeyFilter::Amount);
    ui::KeyFilter::install(txtTransIns, ui::KeyFilter::Amount);
    for (QLineEdit* e : m_footerBoxes)
        ui::KeyFilter::install(e, ui::KeyFilter::Amount);
    for (QLabel* l : {LblGross, LblNet, lblExcVal, lblSubTot1, lblSubTot2})
        ui::setTag(l, QStringLiteral("val"));

    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtDocPrefix, [this] { return prefixLeft(); });
    v->add(TxtDocNo, [this] { return numberLeft(); });
    // The bill date is never refused here; it is moved into the financial year instead.
    v->add(DTPDate, [this] {
        DTPDate->setDate(LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPDate->date()));
        return true;
    });
    const AccountBox party{TxtParty, CboParty, "party"};
    const AccountBox cnge{TxtCnge, CboCnge, "consignee"};
    const AccountBox cust{TxtCustCode, CboCustName, "customer"};
    // The boxes are locals of this method, so the checks capture their own copy of b; a reference
    // would dangle once wiring is done.
    for (const AccountBox& b : {party, cnge, cust}) {
        v->add(b.code, [this, b] { return accountCodeLeft(b); });
        v->add(b.name, [this, b] { return accountNameLeft(b); });
    }
    v->add(CboExGood, [this] { return CboExGoodValidate(); });
    v->add(TxtDcNo, [this] { return TxtDcNoValidate(); });
    v->add(txtDutyRate, [this] { return dutyRateLeft(); });
    v->add(txtTransIns, [this] {
        m_bill.footer.transIns = num(txtTransIns->text());
        txtTransIns->setText(fmt2(m_bill.footer.transIns));
        return true;
    });
    // One loop ties a box to its code for both events: footerTyped runs while the user types,
    // footerLeft when the box is left. textEdited is not sent for setText, so figures written by
    // the window do not come back as typed ones.
    for (int code = 0; code < kFooterFieldCount; ++code) {
        QLineEdit* box = m_footerBoxes[code];
        v->add(box, [this, code, box] { return footerLeft(code, box); });
        connect(box, &QLineEdit::textEdited, this, [this, code, box] { footerTyped(code, box); });
    }
    connect(txtDutyRate, &QLineEdit::textEdited, this, [this] { dutyRateChanged(); });
    connect(optSTax, &QRadioButton::clicked, this, [this] { taxChosen(false); });
    connect(optCST, &QRadioButton::clicked, this, [this] { taxChosen(true); });
    // A new bill date carries the invoice and removal dates with it and moves the due date.
    // dateChanged is also sent when code sets the date, so anything that loads a bill must set the
    // bill date first and the other two afterwards.
    connect(DTPDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        DTPIssDate->setDate(d);
        DTPRemDate->setDate(d);
        setDueDate();
    });
    connect(TxtDueDays, &QLineEdit::textEdited, this, [this] { setDueDate(); });
    // Picking a due date works the days back. setDueDate blocks this signal, otherwise typing days
    // would rewrite the box being typed in.
    connect(DTPDueDate, &QDateEdit::dateChanged, this, [this] { setDueDays(); });

    connectAction(CmdNew, [this] { cmdNew_Click(); });
    connect(CmdLink, &QPushButton::clicked, this, &frmSales165::CmdLink_Click);
    wireDocument();
}

// Puts the window's state back to an empty, directly entered bill. It does not raise m_filling
// itself; clearDocument and numberLeft do that around the call.
void frmSales165::newDocument() {
    Fg->closeEditor();
    // One row leaves just the heading; the row added next is the first empty line, numbered 1.
    Fg->setRows(1);
    Fg->AddItem(QStringLiteral("1"));
    setWindowTitle(kCaption);
    // The tags hold the account and challan ids, so emptying the visible text alone would let the
    // next bill inherit them.
    for (QLineEdit* e : {TxtParty, TxtCustCode, TxtCnge, TxtDcNo})
        ui::setTag(e, QString());
    for (QComboBox* c : {CboCnge, CboCustName, CboExGood, CboParty}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    lngTrnId = 0;
    m_agQDefId = 0;
    m_linkDcNo.clear();
    m_docStts = kEnteredDirectly;
    m_linked = false;
    m_edtFld = AllFields;
    // The fresh invoice has to be in place before the duty rate and the footer are written, since
    // both are shown from it.
    m_bill = SalesInvoice();
    optSTax->setChecked(true);
    txtDutyRate->setText(fmt2(m_bill.footer.dutyRate));
    writeFooter();
    CmbSTaxType->setCurrentIndex(-1);
    // editStarted may have locked this box for a bill made from a challan.
    ChkUpStk->setEnabled(true);
}

// Empties the window and makes the grid read-only, then enables what is needed to look up another
// bill, begin one or close.
void frmSales165::clearDocument() {
    m_filling = true;
    LibFun01::ClearCtrls(this);
    newDocument();
    m_filling = false;
    Fg->setReadOnlyView(true);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtDocPrefix, TxtDocNo, cmdUp, cmdDown, CmdNew,
                                                      CmdSearch, CmdCancel, CmdClose})
        w->setEnabled(true);
}

// Works as if prefix and number were left in turn: the first proposes a number, the second asks
// whether to begin the bill. If no number can be proposed, the question is not asked.
void frmSales165::cmdNew_Click() {
    if (!prefixLeft()) return;
    numberLeft();
}

// The next number of the typed prefix's series.
bool frmSales165::prefixLeft() {
    // While a bill is being entered or changed its number is not proposed anew.
    if (editable()) return true;
    return proposeNumber();
}

// A stored bill of that number is shown; otherwise a new one may begin.
bool frmSales165::numberLeft() {
    if (editable()) return true;
    const QString no = TxtDocNo->text().trimmed();
    // Emptying the number gives up the bill on show: the prefix goes too and the window is
    // cleared.
    if (no.isEmpty()) {
        TxtDocPrefix->clear();
        clearDocument();
        return true;
    }
    qint32 found = 0;
    try {
        found = m_entry.find(TxtDocPrefix->text(), no.toLongLong());
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
        return false;
    }
    // Three results are possible: a bill shown ends the search, one that could not be read refuses
    // the number, and any other result goes on to the question as if the number were free.
    if (found > 0) {
        const FoundShow shown = showFound(found);
        if (shown == FoundShow::Shown) return true;
        // A number in use is never offered for a new bill.
        if (shown == FoundShow::Unread) return false;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales bill?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        // After a No the number is read again and the focus stays, so the number typed is not left
        // standing as if accepted.
        reloadNumber();
        return false;
    }
    // ClearCtrls below empties the boxes, so the typed prefix is kept here and put back with the
    // number afterwards.
    const QString prefix = TxtDocPrefix->text();
    closeBrowse();
    LibFun01::EnableCtrls(this);
    m_filling = true;
    LibFun01::ClearCtrls(this);
    newDocument();
    m_filling = false;
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(no);
    Fg->setReadOnlyView(false);
    // Today's date, fitted into the financial year, is the starting point; the challan, order,
    // receipt, invoice and removal dates begin with the same day.
    DTPDate->setDate(LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, mdlDate::today()));
    for (ui::DatePicker* d : {DTPDCDate, DTPOrderDate, DTPLRDate, DTPIssDate, DTPRemDate})
        d->showDate(DTPDate->date());
    // Called directly because setDate sends no signal when the date is already the same, and the
    // due date would then keep its old value.
    setDueDate();
    setMode(docservices::DocMode::New);
    CmdLink->setEnabled(true);
    CalcTotals();
    DTPDate->setFocus();
    return true;
}

// Due date is bill date plus days: 10 April with 30 gives 10 May. An empty or unreadable count is
// 0, which makes the bill due on its own date. The blocker stops setDueDays from answering.
void frmSales165::setDueDate() {
    const QSignalBlocker block(DTPDueDate);
    DTPDueDate->setDate(DTPDate->date().addDays(TxtDueDays->text().trimmed().toInt()));
}

// The reverse of setDueDate. A due date before the bill date gives a negative count: 5 May against
// 10 May gives -5. setText does not send textEdited, so the two methods do not call each other in
// a circle.
void frmSales165::setDueDays() {
    TxtDueDays->setText(QString::number(DTPDate->date().daysTo(DTPDueDate->date())));
}

// The account takes the parties' group types; the consignee and the customer also suppliers and customers.
const QStringList& frmSales165::groupTypes(const QLineEdit* code) const {
    return code == TxtParty ? Parties::partyGroupTypes() : Parties::consigneeGroupTypes();
}

// The tag is the one record of the chosen account; an empty tag reads as 0, meaning none.
qint32 frmSales165::accountId(const QLineEdit* code) const {
    return qint32(LibFun01::Val(ui::tag(code)));
}

// Shows an account by id, for loading rather than typing. The tag is set first and taken back if
// the account no longer exists, so an id without a visible code is not saved.
void frmSales165::setAccount(const AccountBox& box, qint32 actId) {
    ui::setTag(box.code, actId > 0 ? QString::number(actId) : QString());
    if (actId <= 0) {
        box.code->clear();
        return;
    }
    try {
        // A stored or source account is shown whatever its group; typing one
        // is where the group types count.
        if (const auto p = Parties::Held(Globals::cnMaster, Globals::intNewId, actId)) {
            box.code->setText(p->code);
            QAUtil01::SelCombo(box.name, p->actId, p->name);
        } else {
            // An account no longer there is not kept behind empty boxes.
            ui::setTag(box.code, QString());
            box.code->clear();
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
}

// Looks up the account behind the tag by id alone, without the group test that typed codes and
// names go through. Database errors pass to the caller, which has to catch them.
std::optional<Parties::Party> frmSales165::heldAccount(const AccountBox& box) const {
    const qint32 actId = accountId(box.code);
    if (actId <= 0) return std::nullopt;
    return Parties::Held(Globals::cnMaster, Globals::intNewId, actId);
}

bool frmSales165::accountCodeLeft(const AccountBox& box) {
    // The account of a linked bill comes from its source and is not looked up again; consignee and
    // customer still are.
    if (box.code == TxtParty && m_linked) return true;
    const QString typed = box.code->text().trimmed();
    if (typed.isEmpty()) {
        // An emptied code lets the account go with it.
        ui::setTag(box.code, QString());
        box.name->setCurrentIndex(-1);
        box.name->setEditText(QString());
        return true;
    }
    std::optional<Parties::Party> p;
    try {
        // The account the window holds (a stored bill's, or a source's, of
        // whatever group) stays while its code is left as it is.
        p = heldAccount(box);
        // Compared without outer blanks or case, so retyping the same code in small letters keeps
        // the account even if its group would now be refused.
        if (p && p->code.trimmed().compare(typed, Qt::CaseInsensitive) == 0) {
            QAUtil01::SelCombo(box.name, p->actId, p->name);
            return true;
        }
        p = Parties::ByCode(Globals::cnMaster, Globals::intNewId, box.code->text(), groupTypes(box.code));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!p) {
        ui::MsgBox(QStringLiteral("There is no %1 with this code.").arg(QString::fromLatin1(box.noun)),
                   ui::mb::OKOnly);
        if (box.code == TxtParty) {
            ui::setTag(TxtParty, QString());
            CboParty->setCurrentIndex(-1);
            CboParty->setEditText(QString());
        }
        return false;
    }
    // Tag and name change together once the code is found, so the three parts of the box describe
    // one account.
    ui::setTag(box.code, QString::number(p->actId));
    QAUtil01::SelCombo(box.name, p->actId, p->name);
    return true;
}

// The counterpart of accountCodeLeft for the name: the held account first, then a look-up within
// the allowed groups, then the offer to create the party.
bool frmSales165::accountNameLeft(const AccountBox& box) {
    if (box.name == CboParty && m_linked) return true;
    const QString name = box.name->currentText();
    if (name.trimmed().isEmpty()) {
        box.code->clear();
        ui::setTag(box.code, QString());
        return true;
    }
    std::optional<Parties::Party> p;
    try {
        p = heldAccount(box);
        if (p && p->name.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            box.code->setText(p->code);
            return true;
        }
        p = Parties::ByName(Globals::cnMaster, Globals::intNewId, name, groupTypes(box.code));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (p) {
        box.code->setText(p->code);
        ui::setTag(box.code, QString::number(p->actId));
        return true;
    }
    // If no party was created, the code and id of the earlier account go, as they no longer belong
    // to the name shown.
    if (!AddPartyFromDoc(name, QString::fromLatin1(box.noun), box.name)) {
        box.code->clear();
        ui::setTag(box.code, QString());
    }
    // Refuses even after a party was created: the focus stays, and the next leave finds the new
    // name through ByName and takes its code and id.
    return false;
}

// Collects what CheckBill needs from controls, tags and m_bill; the rules themselves are there,
// not here. On a failure it shows the message and leads the user to the place.
bool frmSales165::ChkBeforeSave() {
    BillCheckInput in;
    in.strict = m_strict;
    in.actId = accountId(TxtParty);
    in.consigneeId = accountId(TxtCnge);
    in.customerId = accountId(TxtCustCode);
    in.docNo = TxtDocNo->text();
    in.dcNo = TxtDcNo->text();
    in.orderNo = TxtOrderNo->text();
    in.jobName = TxtJW->text();
    in.color = TxtColor->text();
    in.lrNo = txtLRNo->text();
    in.chapterHead = TxtChptNo->text();
    in.vehicleNo = txtVehNo->text();
    in.remark = txtRmk->toPlainText();
    in.dutyRate = m_bill.footer.dutyRate;
    // Only a chosen list entry has an id; without one the goods count as 0.
    in.exGoodId = CboExGood->currentIndex() >= 0 ? CboExGood->currentData().toInt() : 0;
    in.lines = m_bill.numbered();
    in.gross = m_bill.footer.gross;
    in.net = m_bill.footer.net;
    in.docDate = DTPDate->date();
    in.dueDate = DTPDueDate->date();
    in.issDate = DTPIssDate->date();
    in.remvDate = DTPRemDate->date();
    in.issTime = DTPIssTime->time().toString(QStringLiteral("hh:mm"));
    in.remvTime = DTPRemTime->time().toString(QStringLiteral("hh:mm"));
    const BillCheckFailure f = CheckBill(in);
    if (f.ok) return true;
    ui::MsgBox(f.message, ui::mb::Information, f.title);
    // A negative line means the failure does not belong to a grid line.
    if (f.line >= 0) moveToLine(f.line);
    // The control is found by its object name, so the names given in buildControls must stay equal
    // to those CheckBill returns; an unknown name just leaves the focus where it is.
    if (QWidget* w = findChild<QWidget*>(f.focus)) w->setFocus();
    return false;
}

// Fills the entry's document from the window before a save. It starts from an empty document, so
// nothing of a bill handled earlier can remain in a field not set here.
void frmSales165::readControls() {
    InvoiceDoc& d = m_entry.doc;
    d = InvoiceDoc();
    InvoiceHeader& h = d.header;
    h.docPref = TxtDocPrefix->text();
    h.docNo = TxtDocNo->text().trimmed().toLongLong();
    h.docDate = DTPDate->date();
    h.dueDays = TxtDueDays->text();
    h.actId = accountId(TxtParty);
    h.consigneeId = accountId(TxtCnge);
    h.customerId = accountId(TxtCustCode);
    h.exGoodId = CboExGood->currentIndex() >= 0 ? CboExGood->currentData().toInt() : 0;
    h.jobName = TxtJW->text();
    h.color = TxtColor->text();
    h.dcNo = TxtDcNo->text();
    // Challan, order and receipt dates are read with shownDate, the counterpart of the showDate
    // that displays them; the other dates are read with date.
    h.dcDate = DTPDCDate->shownDate();
    // The id of the challan the bill came from, held as the tag of the number box; 0 when there is
    // none.
    h.grnTag = qint32(LibFun01::Val(ui::tag(TxtDcNo)));
    h.orderNo = TxtOrderNo->text();
    h.orderDate = DTPOrderDate->shownDate();
    h.lrNo = txtLRNo->text();
    h.lrDate = DTPLRDate->shownDate();
    h.chapterHead = TxtChptNo->text();
    h.vehicleNo = txtVehNo->text();
    h.narration = txtRmk->toPlainText();
    h.issDate = DTPIssDate->date();
    h.issTime = DTPIssTime->time().toString(QStringLiteral("hh:mm"));
    h.remvDate = DTPRemDate->date();
    h.remvTime = DTPRemTime->time().toString(QStringLiteral("hh:mm"));
    h.noStock = ChkUpStk->isChecked();
    h.sttsId = m_docStts;
    // Lines and footer come from m_bill and not from the grid's text, so an edit that has not
    // reached m_bill is not saved.
    m_bill.writeTo(d);
    m_entry.agQDefId = m_agQDefId;
}

// Loads the bill back from the store, so that the window shows what was really saved, and returns
// to the prefix for the next one.
void frmSales165::saved(const docservices::DocOutcome& r) {
    ShowDocument(r.id);
    closeBrowse();
    TxtDocPrefix->setFocus();
}

// Shows a stored bill. It is loaded before anything changes, so on an error or a missing bill the
// window keeps what it had and the result is false.
bool frmSales165::ShowDocument(qint32 spId) {
    std::optional<StoredSalesBill> s;
    try {
        s = loadShown(
            spId, [&] { return LoadSalesBill(Globals::cnYear, context(), spId); },
            [](const StoredSalesBill& stored) { return stored.mark; });
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(7, e);
        return false;
    }
    if (!s) return false;
    m_filling = true;
    toIdle();
    // clearDocument lowers the flag when it ends, so it is raised again after toIdle for the
    // filling that follows.
    m_filling = true;
    const InvoiceHeader& h = s->header;
    // Set after the clearing, because newDocument puts the id back to 0.
    lngTrnId = spId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPDate->setDate(h.docDate);
    TxtDueDays->setText(h.dueDays);
    // setText does not send textEdited, so the due date has to be worked out here, once both the
    // date and the days are in place.
    setDueDate();
    setAccount({TxtParty, CboParty, "party"}, h.actId);
    setAccount({TxtCnge, CboCnge, "consignee"}, h.consigneeId);
    setAccount({TxtCustCode, CboCustName, "customer"}, h.customerId);
    // Goods no longer in the list give -1, which leaves the box without a choice.
    const int good = CboExGood->findData(h.exGoodId);
    CboExGood->setCurrentIndex(good);
    TxtJW->setText(h.jobName);
    TxtColor->setText(h.color);
    TxtChptNo->setText(h.chapterHead);
    // The challan id goes into the tag, where readControls and editStarted look for it; without a
    // challan the tag is empty.
    ui::setTag(TxtDcNo, h.grnTag > 0 ? QString::number(h.grnTag) : QString());
    m_entry.challanShown = s->challan;
    TxtDcNo->setText(h.dcNo);
    DTPDCDate->showDate(h.dcDate);
    TxtOrderNo->setText(h.orderNo);
    DTPOrderDate->showDate(h.orderDate);
    txtLRNo->setText(h.lrNo);
    DTPLRDate->showDate(h.lrDate);
    txtVehNo->setText(h.vehicleNo);
    // The stored invoice and removal dates come after the bill date, whose change signal has just
    // overwritten both boxes.
    DTPIssDate->setDate(h.issDate);
    DTPIssTime->setTime(QTime::fromString(h.issTime, QStringLiteral("hh:mm")));
    DTPRemDate->setDate(h.remvDate);
    DTPRemTime->setTime(QTime::fromString(h.remvTime, QStringLiteral("hh:mm")));
    txtRmk->setPlainText(h.narration);
    ChkUpStk->setChecked(h.noStock);
    // No item carries 0, so this clears the choice.
    CmbSTaxType->setCurrentIndex(CmbSTaxType->findData(0));
    m_docStts = h.sttsId;
    // From here on the account boxes of a linked bill skip their checks.
    m_linked = h.sttsId == kFromLinks;
    setWindowTitle(m_linked ? QStringLiteral("Sales Invoice   (Linked)") : kCaption);

    m_bill = SalesInvoice::fromStored(*s);
    // Dropping to the heading first discards the old rows. Two more than the lines makes room for
    // the heading and one empty row at the end: 3 lines give 5 rows, with the lines in rows 1 to
    // 3.
    Fg->setRows(1);
    Fg->setRows(int(m_bill.lines.size()) + 2);
    {
        const ui::FlexGrid::FillScope fill(*Fg);
        ProductNames products(*this);
        // Grid row a shows line a - 1, as row 0 is the heading. Pack and unit are stored as ids
        // and turned into names from their lists.
        for (int a = 1; a <= m_bill.lines.size(); ++a) {
            const SalesLine& l = m_bill.lines.at(a - 1);
            putLine(a);
            products.show(a, l.prdId, ColCode, ColName, kStoredChallanLineName);
            Fg->setTextMatrix(a, ColPack, listText(CboPack, l.packId));
            Fg->setTextMatrix(a, ColUnit, listText(CboUnit, l.unitId));
        }
    }
    // Checking one button also unchecks the other, so the signals of both are held back while the
    // stored choice is set.
    const QSignalBlocker b1(optSTax), b2(optCST);
    (m_bill.footer.cst ? optCST : optSTax)->setChecked(true);
    txtDutyRate->setText(fmt2(m_bill.footer.dutyRate));
    txtTransIns->setText(fmt2(m_bill.footer.transIns));
    writeFooter();
    m_edtFld = AllFields;
    // Lowered before billShown, so that what runs there is no longer taken for filling.
    m_filling = false;
    billShown();
    return true;
}

// Opens a shown bill for changes and locks the parts that other documents depend on.
void frmSales165::editStarted(const docservices::DocUse& use) {
    Fg->setReadOnlyView(false);
    lockTaxBoxes();
    // A bill already used elsewhere keeps its date and account; the rest can still be changed.
    if (use.used)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPDate, TxtParty, CboParty})
            w->setEnabled(false);
    // For a bill made from a challan the stock choice is fixed; newDocument frees the box again.
    if (qint32(LibFun01::Val(ui::tag(TxtDcNo))) > 0) {
        ChkUpStk->setEnabled(false);
    }
    reloadNumber();
    DTPDate->setFocus();
}

QString frmSales165::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete the bill?");
}

// The list behind the up and down buttons still holds the deleted bill, so it is refreshed before
// the focus goes to cmdUp.
void frmSales165::afterDelete() {
    refreshBrowse();
    cmdUp->setFocus();
}
