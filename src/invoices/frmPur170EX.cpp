/*
 * Runs the entry window of a purchase invoice in the excise layout, from building its controls to
 * checking, saving and showing a bill. The figures live in m_inv; grid row r shows its line r - 1.
 * A change is generally worked out on a copy, which may throw std::overflow_error, and showFooter
 * then displays the copy and makes it the new m_inv, so a refused change leaves the old figures
 * standing. Three members support this: m_edtFld names the field edited last, m_boxText holds the
 * text to put back, and m_tooLarge the boxes whose number does not fit.
 */
#include "invoices/frmPur170EX.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ListFill.h"
#include "core/ModalWindow.h"
#include "core/QAUtil01.h"
#include "core/mdlDate.h"
#include "docservices/LnkMdl.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "docservices/ToneIcon.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlPrdTax.h"
#include "docservices/mdlTextPrint.h"
#include "invoices/Tds.h"
#include "orders/OrderLookups.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/KeyFilter.h"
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

#include <stdexcept>
#include <utility>

using namespace invoices;
using namespace invoices::excise;
namespace Tw = ui::Twips;

namespace {

const QString kValidation = QStringLiteral("Validation Message");
const QString kValidationLower = QStringLiteral("Validation message");
constexpr int kDefaultSTaxType = 8; // "15 EC Form"
// The captions must stand in the order of the Col constants, because the code addresses cells by
// those numbers. The trailing bars add columns without a caption.
const QString kFormat = QStringLiteral(
    "Sr.|Prod.Code                |Product Name                                                     |>Nos.   "
    "    "
    "|Pack Method                   |>Qty         |Unit         |>Rate           |>Disc %|>Disc Val|>Pack Ch "
    "%"
    "|>Pack Ch Val |>Total Ass.Tff value |>Excise/ST|>Ex Rate|>Total Duty|>E.Cess %|>E.Cess Val|>H.E.Cess %"
    "|>H.E.Cess Val|>TaxType   |>Tax%     |>Tax Val                 |>Amount               |Remark"
    "|||||||||");

} // namespace

frmPur170EX::frmPur170EX(QWidget* parent)
    : InvoiceWindow(parent),
      m_entry(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, [this] { return context(); }) {
    setObjectName(QStringLiteral("frmPur170EX"));
    // Called in this constructor because, while the base's constructor runs, virtual calls do not
    // yet reach the overrides of this class.
    start();
}

frmPur170EX::~frmPur170EX() = default;

void frmPur170EX::settingsRead() {
    // Needs m_optionalRows, which buildControls fills; before that the loop has nothing to hide.
    // Group i belongs to setting kFirstOptionalRow + i, so the groups must keep the order of the
    // settings.
    for (int i = 0; i < int(m_optionalRows.size()); ++i)
        if (m_settings.hides(kFirstOptionalRow + i))
            for (QWidget* w : m_optionalRows[size_t(i)])
                w->hide();
    try {
        m_linkOnly =
            LnkMdl::OnlyFromLink(Globals::cnMaster, Globals::intNewId, kBillFamily, kPurchaseInvoice);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(10, e);
        // If the setting cannot be read, the window falls back to letting lines be typed by hand,
        // after the error has been shown.
        m_linkOnly = false;
    }
}

// The object names given here are also used for lookup: ChkBeforeSave finds the control to focus
// by the name the check returns, so a renamed control would no longer get the focus.
void frmPur170EX::buildControls() {
    setFormSize(15270, 9600);
    // Row 1
    label(QStringLiteral("Prefix"), 120, 150, 500);
    TxtDocPrefix = edit("TxtDocPrefix", 620, 120, 700);
    label(QStringLiteral("No"), 1400, 150, 300);
    TxtDocNo = edit("TxtDocNo", 1700, 120, 1000);
    cmdUp = Tw::button(this, "cmdUp", QStringLiteral("\u25B2"), 2720, 120, 300, 285);
    cmdDown = Tw::button(this, "cmdDown", QStringLiteral("\u25BC"), 3030, 120, 300, 285);
    label(QStringLiteral("Date of Receipt"), 3450, 150, 1250);
    DTPDate = date("DTPDate", 4700, 120);
    label(QStringLiteral("DueDays"), 6100, 150, 750);
    TxtDueDays = edit("TxtDueDays", 6850, 120, 600);
    label(QStringLiteral("DueDate"), 7550, 150, 750);
    DTPDueDate = date("DTPDueDate", 8300, 120);
    label(QStringLiteral("Bill type"), 9750, 150, 800);
    cmbBillType = combo("cmbBillType", 10550, 120, 1800, false);
    CmdLink = Tw::button(this, "CmdLink", QStringLiteral("Load from Lin&k"), 12600, 90, 1800, 345);
    // Row 2
    label(QStringLiteral("Party "), 120, 510, 500);
    TxtParty = edit("TxtParty", 620, 480, 1000);
    CboParty = combo("CboParty", 1650, 480, 4300, true);
    QLabel* lGrnNo = label(QStringLiteral("GRN No"), 6100, 510, 750);
    TxtGRNNo = edit("TxtGRNNo", 6850, 480, 1300);
    QLabel* lGrnDate = label(QStringLiteral("GRN Date"), 8250, 510, 800);
    DTPGRNDate = date("DTPGRNDate", 9050, 480);
    label(QStringLiteral("Purchase account"), 10500, 510, 1550);
    cmbPurAct = combo("cmbPurAct", 12050, 480, 3050, false);
    // Row 3
    QLabel* lDcNo = label(QStringLiteral("DC No."), 120, 870, 500);
    txtLRNo = edit("txtLRNo", 620, 840, 1300);
    QLabel* lDcDate = label(QStringLiteral("DC Date"), 2000, 870, 700);
    DTPLRDate = date("DTPLRDate", 2700, 840);
    QLabel* lOrder = label(QStringLiteral("Order No Dt"), 4100, 870, 1000);
    TxtOrderNo = edit("TxtOrderNo", 5100, 840, 1300);
    DTPOrderDate = date("DTPOrderDate", 6450, 840);
    label(QStringLiteral("Party Bill No/Dt "), 7850, 870, 1350);
    TxtBillNo = edit("TxtBillNo", 9200, 840, 1300);
    DTPBillDate = date("DTPBillDate", 10550, 840);
    label(QStringLiteral("Duty Rate"), 12000, 870, 900);
    txtDutyRate = edit("txtDutyRate", 12900, 840, 800);
    // Row 4
    QLabel* lJob = label(QStringLiteral("JobName"), 120, 1230, 700);
    TxtJW = edit("TxtJW", 820, 1200, 2000);
    QLabel* lColor = label(QStringLiteral("Color"), 2950, 1230, 500);
    TxtColor = edit("TxtColor", 3450, 1200, 1500);
    label(QStringLiteral("Chapt Head"), 5100, 1230, 1000);
    cmbChptNo = combo("cmbChptNo", 6100, 1200, 1500, true);
    label(QStringLiteral("Name of Excisable Goods"), 7750, 1230, 2100);
    CboExGood = combo("CboExGood", 9850, 1200, 4000, true);

    Fg = new ui::FlexGrid(this);
    Fg->setObjectName(QStringLiteral("Fg"));
    Tw::place(Fg, 120, 1600, 15000, 3900);

    // Line sums
    const char* sumNames[] = {"lblAmt",   "lblPrdDisc", "lblPackCh", "lblExcVal",
                              "lblECess", "lblHECess",  "lblTax"};
    const char* sumCaptions[] = {"Amount", "Discount", "Packing Ch", "Excise Duty",
                                 "E.Cess", "H.E.Cess", "Tax"};
    // The three arrays go by the same index. For i = 3 the caption "Excise Duty" stands at 120 +
    // 6300 = 6420 and its figure, lblExcVal, at 1100 + 6300 = 7400.
    QLabel** sums[] = {&lblAmt, &lblPrdDisc, &lblPackCh, &lblExcVal, &lblECess, &lblHECess, &lblTax};
    for (int i = 0; i < 7; ++i) {
        label(QString::fromLatin1(sumCaptions[i]), 120 + i * 2100, 5560, 1000);
        *sums[i] = value(sumNames[i], 1100 + i * 2100, 5530, 1000);
        ui::setTag(*sums[i], QStringLiteral("val")); // emptied with the window
    }

    // Footer, right: totals and charges
    const int fx = 10500;
    label(QStringLiteral("Total"), fx, 5950, 1300);
    LblGross = value("LblGross", fx + 2900, 5920, 1600);
    label(QStringLiteral("Add Other"), fx, 6290, 1300);
    txtAddOthRate = edit("txtAddOthRate", fx + 1400, 6260, 700);
    txtAddOthVal = edit("txtAddOthVal", fx + 2900, 6260, 1600);
    label(QStringLiteral("Less Other"), fx, 6630, 1300);
    txtLessOthRate = edit("txtLessOthRate", fx + 1400, 6600, 700);
    txtLessOthVal = edit("txtLessOthVal", fx + 2900, 6600, 1600);
    label(QStringLiteral("Insurance"), fx, 6970, 1300);
    txtTransIns = edit("txtTransIns", fx + 2900, 6940, 1600);
    label(QStringLiteral("Rounding"), fx, 7310, 1300);
    TxtRound = edit("TxtRound", fx + 2900, 7280, 1600);
    label(QStringLiteral("Net"), fx, 7650, 1300);
    LblNet = value("LblNet", fx + 2900, 7620, 1600);
    QFont bold = LblNet->font();
    bold.setBold(true);
    LblNet->setFont(bold);
    LblGross->setFont(bold);

    // Footer, middle: TDS
    const int tx = 5600;
    label(QStringLiteral("TDS"), tx, 5950, 900);
    txtTDSRate = edit("txtTDSRate", tx + 1000, 5920, 700);
    txtTDSVal = edit("txtTDSVal", tx + 1800, 5920, 1300);
    label(QStringLiteral("TDS Sur"), tx, 6290, 900);
    txtTDSSurRate = edit("txtTDSSurRate", tx + 1000, 6260, 700);
    txtTDSSurVal = edit("txtTDSSurVal", tx + 1800, 6260, 1300);
    label(QStringLiteral("E.Cess"), tx, 6630, 900);
    txtECessRate = edit("txtECessRate", tx + 1000, 6600, 700);
    txtEcessVal = edit("txtEcessVal", tx + 1800, 6600, 1300);
    label(QStringLiteral("H.E.Cess"), tx, 6970, 900);
    txtHECessRate = edit("txtHECessRate", tx + 1000, 6940, 700);
    txtHECessVal = edit("txtHECessVal", tx + 1800, 6940, 1300);

    // Footer, left: despatch and narration
    QLabel* lDest = label(QStringLiteral("Destination"), 120, 5950, 1000);
    TxtDestination = edit("TxtDestination", 1150, 5920, 2500);
    QLabel* lTnpt = label(QStringLiteral("Transport"), 120, 6290, 1000);
    TxtTnpt = edit("TxtTnpt", 1150, 6260, 2500);
    QLabel* lVeh = label(QStringLiteral("Vehicle No"), 120, 6630, 1000);
    txtVehNo = edit("txtVehNo", 1150, 6600, 1500);
    ChkUpStk = new QCheckBox(QStringLiteral("Don't &Update Stock"), this);
    ChkUpStk->setObjectName(QStringLiteral("ChkUpStk"));
    Tw::place(ChkUpStk, 2800, 6600, 2200, 285);
    label(QStringLiteral("Narration"), 120, 6970, 1000);
    txtRmk = new QPlainTextEdit(this);
    txtRmk->setObjectName(QStringLiteral("txtRmk"));
    Tw::place(txtRmk, 1150, 6940, 4300, 800);

    lblNote = new QLabel(QStringLiteral("Note :"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setFrameShape(QFrame::Panel);
    lblNote->setFrameShadow(QFrame::Sunken);
    Tw::place(lblNote, 120, 7850, 5300, 700);
    lblNote->setWordWrap(true);
    lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Header fields a company may hide, by position 12 to 18 of its settings.
    m_optionalRows = {QList<QWidget*>{lGrnNo, TxtGRNNo, lGrnDate, DTPGRNDate},
                      {lDcNo, txtLRNo, lDcDate, DTPLRDate},
                      {lOrder, TxtOrderNo, DTPOrderDate},
                      {lJob, TxtJW, lColor, TxtColor},
                      {lDest, TxtDestination},
                      {lVeh, txtVehNo},
                      {lTnpt, TxtTnpt}};

    buildBillButtons(300, 8700, 1250, 405, 1300);

    // Grid list editors
    CboPrd = gridList("CboPrd");
    CboPrd->setEditable(true);
    CboPrd->setInsertPolicy(QComboBox::NoInsert);
    CboPack = gridList("CboPack");
    CboUnit = gridList("CboUnit");
    // Text may be typed here but is not added to the list. A text without a match reaches
    // commitOwnCell with a negative list index and is refused there.
    for (QComboBox* c : {CboPack, CboUnit}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    CmbStExc = gridList("CmbStExc");
    cmbPrdTax = gridList("cmbPrdTax");
    CmbSTaxType = gridList("CmbSTaxType"); // never shown: the tax form stored with the invoice

    setTabChain({TxtDocPrefix,  TxtDocNo,      DTPDate,      TxtDueDays,     DTPDueDate,
                 cmbBillType,   TxtParty,      CboParty,     TxtGRNNo,       DTPGRNDate,
                 cmbPurAct,     txtLRNo,       DTPLRDate,    TxtOrderNo,     DTPOrderDate,
                 TxtBillNo,     DTPBillDate,   txtDutyRate,  TxtJW,          TxtColor,
                 cmbChptNo,     CboExGood,     Fg,           TxtDestination, TxtTnpt,
                 txtVehNo,      ChkUpStk,      txtRmk,       txtTDSRate,     txtTDSVal,
                 txtTDSSurRate, txtTDSSurVal,  txtECessRate, txtEcessVal,    txtHECessRate,
                 txtHECessVal,  txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal,
                 txtTransIns,   TxtRound,      CmdSave});
}

void frmPur170EX::setGridKinds() {
    Fg->setFormatString(kFormat);
    Fg->setFont(QFont(QStringLiteral("Verdana"), 8));
    Fg->setSerialColumn(ColSrNo);
    setColumnKinds(0, ColCount, ColRemark, ColumnKind);
    // Quantities go to REAL columns: none larger than comes back exactly.
    Fg->setColumnNumberRule(ColQty, ui::NumberRule::quantity());
    Fg->setColumnEditor(ColName, ui::GridEditor::Combo, CboPrd);
    Fg->setColumnEditor(ColPack, ui::GridEditor::Combo, CboPack);
    Fg->setColumnEditor(ColUnit, ui::GridEditor::Combo, CboUnit);
    Fg->setColumnEditor(ColExcSt, ui::GridEditor::List, CmbStExc);
    Fg->setColumnEditor(ColTaxType, ui::GridEditor::List, cmbPrdTax);
    finishGrid({CboPrd, CboPack, CboUnit, CmbStExc, cmbPrdTax});
}

void frmPur170EX::popCombos() {
    // The item data are the numeric values of BillType: the window casts them back when it
    // validates, checks and reads the bill, and looks them up with findData when it shows one.
    cmbBillType->addItem(QStringLiteral("Input"), 1);
    cmbBillType->addItem(QStringLiteral("Service"), 2);
    cmbBillType->addItem(QStringLiteral("Labour charges"), 3);
    cmbBillType->addItem(QStringLiteral("Capital goods"), 4);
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
    // The code is the position plus one, so "15 EC Form" at index 7 gets 8, the value of
    // kDefaultSTaxType. Codes are stored with the invoice; a form inserted in the middle would
    // shift the codes after it.
    for (int i = 0; i < 12; ++i)
        CmbSTaxType->addItem(QString::fromLatin1(forms[i]), i + 1);
    CmbStExc->addItem(QStringLiteral("Excise"), 0);
    CmbStExc->addItem(QStringLiteral("ST"), 1);
    for (const auto& [code, name] : {std::pair{2, "VAT"}, {3, "CST"}, {4, "RST"}, {9, "S.T."}, {11, "URD"}})
        cmbPrdTax->addItem(QString::fromLatin1(name), code);
    const QList<QWidget*> masters{CboParty, cmbPurAct, CboUnit, CboPack, CboExGood, CboPrd, cmbChptNo};
    ListFill::fill(
        masters,
        [this, masters] {
            // Emptied first, so that running the loader again does not double the entries.
            for (QWidget* w : masters)
                static_cast<QComboBox*>(w)->clear();
            for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId))
                CboParty->addItem(p.name, p.actId);
            db::Recordset a = Globals::cnMaster.query(
                QStringLiteral(
                    "SELECT a.ActId, a.ActName FROM ActMst a INNER JOIN ActGrpMst g ON g.ActGrpId = "
                    "a.ActGrpId WHERE a.NewId = ? AND upper(trim(g.ActGrpType)) = 'PURC' ORDER BY "
                    "a.ActName"),
                {Globals::intNewId});
            for (; !a.eof(); a.next())
                cmbPurAct->addItem(a.value(1).toString(), a.value(0));
            db::Recordset u = Globals::cnMaster.query(
                QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"));
            // The blank entry with id 0 lets a line have no unit; putLine writes such an id as an
            // empty cell.
            CboUnit->addItem(QString(), 0);
            for (; !u.eof(); u.next())
                CboUnit->addItem(u.value(1).toString(), u.value(0));
            db::Recordset k = Globals::cnMaster.query(
                QStringLiteral("SELECT TypeId, PackType FROM PackMst ORDER BY PackType"));
            for (; !k.eof(); k.next())
                CboPack->addItem(k.value(1).toString(), k.value(0));
            db::Recordset g = Globals::cnMaster.query(
                QStringLiteral("SELECT ExGoodId, ExGoodName FROM ExGood ORDER BY ExGoodName"));
            for (; !g.eof(); g.next())
                CboExGood->addItem(g.value(1).toString(), g.value(0));
            db::Recordset p = Globals::cnMaster.query(
                QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"),
                {Globals::intNewId});
            for (; !p.eof(); p.next())
                CboPrd->addItem(p.value(1).toString(), p.value(0));
            // The chapter heads used before in the year.
            db::Recordset h = Globals::cnYear.query(
                QStringLiteral("SELECT DISTINCT TermsDelevary FROM SP WHERE NewId = ? AND OldId = ? "
                               "AND trim(ifnull(TermsDelevary, '')) <> '' ORDER BY TermsDelevary"),
                {Globals::intNewId, Globals::intOldId});
            for (; !h.eof(); h.next())
                cmbChptNo->addItem(h.value(0).toString());
            // Qt makes the first item added to an empty combo the current one. Without this reset
            // a new bill would start with a party and an account nobody chose.
            for (QComboBox* c : {CboParty, cmbPurAct, CboExGood, cmbChptNo})
                c->setCurrentIndex(-1);
        },
        [](const std::exception& e) { LibFun01::ShowInfoError(1, e); });
    cmbBillType->setCurrentIndex(-1);
}

namespace {

// The other-charge boxes in the order of their edited-field codes.
constexpr std::array kChargeFields{EditedField::AddRate, EditedField::AddVal, EditedField::LessRate,
                                   EditedField::LessVal};

// Works only while the four charge codes are consecutive in EditedField and in the order of
// kChargeFields. The same index addresses m_chargeStarted and the arrays of charge boxes.
int chargeIndex(EditedField f) {
    return int(f) - int(EditedField::AddRate);
}

// A key that the other-charge boxes count as typed (Enter, Delete and the
// moving keys are not).
bool typedKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
        return false;
    default:
        // Arrow and function keys carry no text and so do not count. Backspace is named because it
        // changes the figure whatever text it carries.
        return key.key() == Qt::Key_Backspace || !key.text().isEmpty();
    }
}

} // namespace

void frmPur170EX::wireControls() {
    wireShared();
    const std::array<QLineEdit*, 4> charges{txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal};
    for (QLineEdit* e :
         {txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal, txtTransIns, txtDutyRate, txtTDSRate,
          txtTDSVal, txtTDSSurRate, txtTDSSurVal, txtECessRate, txtEcessVal, txtHECessRate, txtHECessVal})
        ui::KeyFilter::install(e, ui::KeyFilter::Amount);
    // What is typed in a footer box goes into the invoice before anything is worked out on it.
    for (QLineEdit* e : figureBoxes())
        connect(e, &QLineEdit::textEdited, this, [this, e] { boxTyped(e); });
    // The boxes whose change works figures out: each keeps the text it last took.
    for (QLineEdit* e : {txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal, txtTransIns, txtDutyRate,
                         txtTDSRate, txtTDSSurRate, txtECessRate, txtHECessRate, TxtRound}) {
        // The keys of m_boxText also tell eventFilter which boxes to watch, so a box needs its
        // entry here even while it is empty.
        m_boxText.insert(e, QString());
        e->installEventFilter(this);
    }
    for (QLabel* l : {lblAmt, lblPrdDisc, lblPackCh, lblExcVal, lblECess, lblHECess, lblTax})
        ui::setTag(l, ui::TagVal);

    // Each of these returns false when a change was refused, by which time footerChange has put
    // the old text back. The bill type is the exception: it reports trouble itself and still
    // passes.
    ui::Validation* v = ui::Validation::of(this);
    v->add(txtTransIns, [this] {
        if (!footerChange(txtTransIns, [this] { CalcTotals(); })) return false;
        m_inv.charges.transIns = orders::R2(m_inv.charges.transIns);
        txtTransIns->setText(fmt2(m_inv.charges.transIns));
        m_boxText[txtTransIns] = txtTransIns->text();
        return true;
    });
    v->add(TxtRound, [this] { return footerChange(TxtRound, [this] { CalcTotals(); }); });
    v->add(txtDutyRate, [this] { return dutyRateLeft(); });
    v->add(cmbBillType, [this] {
        billTypeValidate();
        return true;
    });
    for (QLineEdit* r : {txtTDSRate, txtTDSSurRate, txtECessRate, txtHECessRate})
        v->add(r, [this, r] { return footerChange(r, [this, r] { tdsRateValidate(r); }); });

    // Connected after boxTyped on purpose. Qt calls slots in the order of connection, and
    // otherChargeChanged reads the figure that boxTyped has just put into m_inv. The other way
    // round it would work with the value from before the key.
    for (size_t i = 0; i < charges.size(); ++i)
        connect(charges[i], &QLineEdit::textEdited, this,
                [this, field = kChargeFields[i]] { otherChargeChanged(field); });
}

bool frmPur170EX::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && m_boxText.contains(box)) {
        if (event->type() == QEvent::FocusIn) {
            // The text on entry is what a refused change goes back to.
            m_boxText[box] = box->text();
        } else if (event->type() == QEvent::KeyPress) {
            // A key typed in an other-charge box (a refused one too) makes
            // that box the one whose figure stands.
            const std::array<QLineEdit*, 4> charges{txtAddOthRate, txtAddOthVal, txtLessOthRate,
                                                    txtLessOthVal};
            // The key press arrives before the box changes its text. m_edtFld is therefore already
            // set when textEdited reaches otherChargeChanged, which does nothing for a field that
            // is not the edited one.
            for (size_t i = 0; i < charges.size(); ++i)
                if (box == charges[i] && typedKey(*static_cast<QKeyEvent*>(event)))
                    m_edtFld = kChargeFields[i];
        }
    }
    return InvoiceWindow::eventFilter(watched, event);
}

void frmPur170EX::newOwn() {
    m_edtFld = EditedField::Lines;
    // An empty entry differs from every value, so the first figure typed in a charge box is worked
    // out even when it is zero.
    m_chargeStarted.fill(std::nullopt);
    m_dutyRate = {};
    m_inv = ExciseInvoice();
    m_tooLarge.clear();
    txtDutyRate->setText(fmt2(Currency()));
    // Found by code and not by position, so the list may be ordered differently from the codes.
    CmbSTaxType->setCurrentIndex(CmbSTaxType->findData(kDefaultSTaxType));
}

// A new invoice starts on the date of the last one saved.
QDate frmPur170EX::newBillDate() const {
    return LibFun01::GetDefDocDate();
}

void frmPur170EX::partyChosen(qint32 actId) {
    m_partyMType = 0;
    // The block on saving is lifted first and set again only if this read fails too. The old value
    // is kept to tell whether the message was already shown for this party.
    const qint32 unreadBefore = std::exchange(m_partyTypeUnreadOf, 0);
    if (actId <= 0) return;
    try {
        // A party without a row, or with a blank type, gives 0, which counts as an ordinary type
        // in rules().
        m_partyMType =
            Globals::cnMaster
                .scalar(QStringLiteral("SELECT MType FROM ActDet WHERE ActId = ? LIMIT 1"), {actId})
                .toString()
                .trimmed()
                .toInt();
    } catch (const db::DbError&) {
        // The type decides whether the lines' duty is worked out: without it
        // the figures may be wrong, so the bill is not saved until it is read.
        m_partyTypeUnreadOf = actId;
        // Said once for the party, not at every pass through its box.
        if (unreadBefore != actId)
            ui::MsgBox(QStringLiteral("The party's type could not be read from the masters file."),
                       ui::mb::Exclamation, QStringLiteral("Database Error"));
    }
}

// Row 0 is the heading and the last row is for entry; neither has a line. With 3 lines, rows 1 to
// 3 give 0 to 2 and row 4 gives -1, which callers must test before they index.
int frmPur170EX::lineOf(int row) const {
    return row >= 1 && row <= m_inv.lines.size() ? row - 1 : -1;
}

// Row r must have a line in m_inv, so after a change showFooter has to run first. The product,
// unit, packing, excise and tax type texts are not written here; callers put those in themselves.
void frmPur170EX::putLine(int r) {
    const ExciseLine& l = m_inv.lines.at(r - 1);
    auto id = [](qint32 v) { return v != 0 ? QString::number(v) : QString(); };
    Fg->setTextMatrix(r, ColPrdId, QString::number(l.prdId));
    Fg->setTextMatrix(r, ColPackId, id(l.packId));
    Fg->setTextMatrix(r, ColUnitId, id(l.unitId));
    Fg->setTextMatrix(r, ColTaxCode, QString::number(l.taxTypeCode));
    Fg->setTextMatrix(r, ColLnkNew2Id, id(l.lnkNew2Id));
    Fg->setTextMatrix(r, ColLnkNew1Id, id(l.lnkNew1Id));
    Fg->setTextMatrix(r, ColBalQty, l.balanceQty.isZero() ? QString() : plain(l.balanceQty));
    Fg->setTextMatrix(r, ColLinkRate, fmt2(l.linkRate));
    Fg->setTextMatrix(r, ColSrcSrNo, l.srcSrNo);
    Fg->setTextMatrix(r, ColRemark, l.remark);
    Fg->setTextMatrix(r, ColNos, l.nos.isZero() ? QString() : plain(l.nos));
    Fg->setTextMatrix(r, ColQty, plain(l.qty));
    Fg->setTextMatrix(r, ColRate, fmt2(l.rate));
    const std::pair<int, Currency> figures[] = {{ColDiscRate, l.discRate},   {ColDiscVal, l.discVal},
                                                {ColPackRate, l.packRate},   {ColPackVal, l.packVal},
                                                {ColAssValue, l.assValue},   {ColExRate, l.exRate},
                                                {ColDuty, l.duty},           {ColECessRate, l.ecessRate},
                                                {ColECessVal, l.ecessVal},   {ColHECessRate, l.hecessRate},
                                                {ColHECessVal, l.hecessVal}, {ColTaxRate, l.taxRate},
                                                {ColTaxVal, l.taxVal},       {ColAmount, l.amount}};
    for (const auto& [c, v] : figures)
        Fg->setTextMatrix(r, c, fmt2(v));
}

// Built anew at each commit, so a party chosen after the first lines counts from the next figure
// on. Lines already worked out are not touched by that.
LineRules frmPur170EX::rules() const {
    return {m_partyMType == 3, m_docStts == kFromLinks};
}

bool frmPur170EX::productByCode(int row, const QString& code) {
    const std::optional<orders::ProductInfo> p = findProduct(code, true);
    if (!p) return false;
    // The code of the product already on the line: the line keeps its figures.
    if (const int index = lineOf(row); index >= 0 && m_inv.lines.at(index).prdId == p->prdId) return true;
    fillProduct(row, *p);
    return true;
}

// Has no exception for a product that is already on the line, unlike productByCode: naming it
// again starts the line over.
bool frmPur170EX::productByName(int row, const QString& name) {
    const std::optional<orders::ProductInfo> p = findProduct(name, false);
    if (!p) return false;
    fillProduct(row, *p);
    return true;
}

// Naming a product starts its line again: quantity 1 at its rate, and the
// duty rate of the first line's product; a changed duty rate goes to every line.
void frmPur170EX::fillProduct(int row, const orders::ProductInfo& p) {
    const int index = row - 1;
    // An index equal to the number of lines is allowed and stands for the entry row, whose line is
    // then added. Anything further on would leave a gap.
    if (index < 0 || index > m_inv.lines.size()) return;
    ExciseInvoice next = withEditedField(EditedField::Lines);
    ExciseLine l = index < next.lines.size() ? next.lines[index] : ExciseLine();
    l.prdId = p.prdId;
    l.unitId = p.unitId;
    l.exciseSt = QStringLiteral("0");
    l.qty = Currency(1);
    const qint32 firstPrdId = index == 0 ? p.prdId : next.lines.first().prdId;
    Currency duty;
    try {
        l.rate = orders::R2(m_lookups->prdRate(DTPDate->date(), p.prdId, partyId()));
        // With quantity 1 the value passed is the rate itself: 1 x 250 / 1 = 250. If this read
        // fails after the rate was found, the line keeps the new rate and a duty of 0.
        duty = orders::R2(m_lookups->prdTax(
            firstPrdId, DTPDate->date(), orders::MulDiv2(l.qty, l.rate, Currency(1)), mdlPrdTax::TaxExcise));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(4, e);
    }
    l.exRate = duty;
    // The line's duty follows the rate here, for a party of MType 3 too.
    l.dutyTyped = false;
    // The line is worked out before it is stored. Nothing on the screen has changed up to the cell
    // writes below, so an overflow thrown here or in applyDutyRate leaves the window as it was.
    RunChain(l, 1, {});
    next.setLine(index, l);
    const bool dutyMoved = duty != m_dutyRate;
    if (dutyMoved) next.applyDutyRate(duty);
    next.dutyRate = duty;
    Fg->setTextMatrix(row, ColCode, p.code);
    Fg->setTextMatrix(row, ColName, p.name);
    Fg->setTextMatrix(row, ColUnit, p.unitName);
    Fg->setTextMatrix(row, ColExcSt, QStringLiteral("Excise"));
    txtDutyRate->setText(fmt2(duty));
    // setText does not mark the box as typed in, so its fallback text has to be brought along by
    // hand.
    m_boxText[txtDutyRate] = txtDutyRate->text();
    m_dutyRate = duty;
    m_edtFld = EditedField::Lines;
    // Filling the entry row uses it up, so a new one is added with the next serial number. With 2
    // lines the entry row is 3; once it is filled, row 4 is added.
    if (row == Fg->Rows() - 1) Fg->AddItem(QString::number(row + 1));
    showFooter(next);
    // Comes after showFooter, because putLine reads m_inv. The whole grid is rewritten only when
    // the duty rate moved; otherwise one row is enough.
    for (int r = dutyMoved ? 1 : row; r <= (dutyMoved ? m_inv.lines.size() : row); ++r)
        putLine(r);
}

bool frmPur170EX::canEdit(ui::FlexGrid&, int row, int col) {
    if (!editable()) return false;
    // Comes before the tests on columns, so a company that takes its bills from links alone gets
    // this message for whichever cell is tried.
    if (m_linkOnly && m_docStts != kFromLinks) {
        LnkMdl::ShowOnlyFromLinkMessage();
        return false;
    }
    if (m_linked && (col == ColCode || col == ColName || col == ColAmount)) return false;
    // A linked line's rate is its source's: changing it takes the edit/delete password.
    if (m_linked && col == ColRate && !VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return false;
    if (ColumnKind(col) > 2) return false;
    if (m_grnTag > 0 && (col == ColCode || col == ColName)) return false;
    // Last, because keyRule shows messages: a cell that is closed anyway should not complain about
    // a missing product or quantity.
    return keyRule(row, col);
}

// What a line needs before a figure of `col` is typed: a product, then a
// quantity, an amount for the remark and a rate beyond it.
bool frmPur170EX::keyRule(int row, int col) {
    // The tests compare column positions, so they depend on the order of the Col constants. For a
    // line with a product, quantity 5 and rate 0, the rate may be typed but the discount percent
    // is refused.
    if (col < ColNos) return true;
    const int index = lineOf(row);
    // A row without a line is judged as an empty line and so stops at the test for a product.
    const ExciseLine l = index >= 0 ? m_inv.lines.at(index) : ExciseLine();
    auto refuse = [](const QString& text, int icon, const QString& title) {
        ui::MsgBox(text, icon, title);
        return false;
    };
    if (!l.hasProduct())
        return refuse(QStringLiteral("Please select the product first."), ui::mb::Information,
                      kValidationLower);
    if (col >= ColUnit && l.qty.isZero())
        return refuse(QStringLiteral("Quantity can not be zero."), ui::mb::Exclamation, kValidation);
    if (col == ColRemark && l.amount.isZero())
        return refuse(QStringLiteral("Amount can not be zero."), ui::mb::Exclamation, kValidation);
    if (col >= ColDiscRate && !(l.rate > Currency()))
        return refuse(QStringLiteral("Rate can not be zero."), ui::mb::Exclamation, kValidation);
    return true;
}

// The grid puts every cell back when a value is refused or fails; the
// invoice goes back with them. A figure beyond the money range is refused
// with the other grids' message.
ui::GridCommitResult frmPur170EX::commitCell(ui::FlexGrid&, ui::GridCommit& c) {
    // A full copy is needed because commitOwnCell writes some cells, such as the remark and the
    // tax type, straight into m_inv and not by way of a worked copy.
    const ExciseInvoice before = m_inv;
    try {
        const ui::GridCommitResult r = commitOwnCell(c);
        if (r == ui::GridCommitResult::Refuse) m_inv = before;
        return r;
    } catch (const std::overflow_error&) {
        m_inv = before;
        const orders::CellResult r = orders::TooLarge();
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return ui::GridCommitResult::Refuse;
    } catch (...) {
        // Other errors, a database error for instance, undo the change as well and then go on to
        // the caller.
        m_inv = before;
        throw;
    }
}

ui::GridCommitResult frmPur170EX::commitOwnCell(ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    // Single quotes are dropped from whatever is typed, in the text columns too.
    c.text.remove(QLatin1Char('\''));
    const QString text = c.text.trimmed();
    m_edtFld = EditedField::Lines;
    const int index = lineOf(c.row);
    switch (c.col) {
    case ColCode:
        if (text.isEmpty()) return R::Close;
        // fillProduct has written the product's own code into the cell. The commit takes that
        // text, so that the grid does not put the typed form back over it.
        return productByCode(c.row, text) ? (c.text = Fg->TextMatrix(c.row, ColCode), R::Accept) : R::Refuse;
    case ColName:
        if (text.isEmpty()) return R::Close;
        return productByName(c.row, text) ? (c.text = Fg->TextMatrix(c.row, ColName), R::Accept) : R::Refuse;
    case ColRemark:
        if (index >= 0) m_inv.lines[index].remark = c.text;
        return R::Accept;
    case ColPack:
    case ColUnit: {
        if (c.listIndex < 0 && !text.isEmpty()) {
            if (c.col == ColUnit)
                ui::MsgBox(QStringLiteral("The following Unit not found in master.\r\n") + text,
                           ui::mb::Information, QStringLiteral("Informative message"));
            else
                ui::MsgBox(QStringLiteral("Packing Method does not found in Packing Master"),
                           ui::mb::Information, kValidation);
            return R::Refuse;
        }
        const bool packing = c.col == ColPack;
        qint32 id = 0;
        const R r = commitListCell(c, packing ? ColPackId : ColUnitId, packing, &id);
        // The id reaches the line only when the list commit was not refused, which keeps the line
        // and the hidden id column in step.
        if (r != R::Refuse && index >= 0)
            (packing ? m_inv.lines[index].packId : m_inv.lines[index].unitId) = id;
        return r;
    }
    case ColExcSt:
        // Without a choice from the list the cell goes blank and the line is stored as "0", the
        // value for excise.
        if (c.listIndex < 0) c.text.clear();
        if (index >= 0)
            m_inv.lines[index].exciseSt =
                c.text == QLatin1String("ST") ? QStringLiteral("1") : QStringLiteral("0");
        return R::Accept;
    case ColTaxType: {
        // Choosing a tax type keeps the line's figures: its percent is typed
        // in the tax % column.
        const int code = c.listIndex >= 0 ? c.itemData.toInt() : 0;
        if (index >= 0) m_inv.lines[index].taxTypeCode = code;
        Fg->setTextMatrix(c.row, ColTaxCode, QString::number(code));
        if (c.listIndex < 0) c.text.clear();
        return R::Accept;
    }
    default:
        break;
    }
    // An emptied quantity or rate closes the cell and leaves the line alone. Other number columns
    // go on to commitNumber even when empty.
    if (text.isEmpty() && (c.col == ColQty || c.col == ColRate)) return R::Close;
    if (index < 0) return R::Close;
    LineRules lr = rules();
    // A displayed line knows no balance; the save checks what is pending.
    lr.linked = lr.linked && m_inv.lines.at(index).lnkNew2Id > 0;
    ExciseInvoice next = withEditedField(EditedField::Lines);
    // Works on the copy, so a refusal just drops `next` and m_inv keeps its lines and totals.
    const CellResult r = next.commitNumber(index, c.col, num(text), lr);
    if (!r.accepted) {
        if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::mb::Information, r.title);
        return R::Refuse;
    }
    showFooter(next);
    putLine(c.row);
    // The cell takes the figure as putLine formatted it, so a rate typed as 12.5 shows as 12.50.
    c.text = Fg->TextMatrix(c.row, c.col);
    return text.isEmpty() ? R::AcceptStay : R::Accept;
}

// A remark committed with Enter goes back to the code of the same line, Enter
// on the remark cell to the code of the next line; on the name of a line
// without a product id above 0 (the entry line) Enter leaves the grid.
ui::GridCell frmPur170EX::nextCell(ui::FlexGrid&, int row, int col, ui::GridCell proposed, bool afterCommit) {
    if (col == ColRemark) return {afterCommit ? row : row + 1, ColCode};
    const int index = lineOf(row);
    if (col == ColName && !afterCommit && (index < 0 || m_inv.lines.at(index).prdId <= 0)) {
        ui::postFocusNext(Fg);
        return {};
    }
    return proposed;
}

bool frmPur170EX::rowCheck(ui::FlexGrid&, int row) {
    const int index = lineOf(row);
    if (!editable() || index < 0) return true;
    // The second argument tells the check that the lines came from links or from a goods receipt
    // and were not typed here. The entry row has no line and has already passed above.
    const CellResult r = CheckLine(m_inv.lines.at(index), m_docStts == kFromLinks || m_grnTag > 0);
    if (r.accepted) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    return false;
}

// A line whose removal would take a footer figure beyond the money range
// stays, and so do the totals.
bool frmPur170EX::rowDeletable(ui::FlexGrid&, int row) {
    const int index = lineOf(row);
    if (index < 0) return true;
    try {
        // A trial on a copy that is thrown away. rowDeleted does the same removal for good, but by
        // then the grid row is gone and it is too late to refuse.
        ExciseInvoice next = withEditedField(m_edtFld);
        next.removeLine(index);
    } catch (const std::overflow_error&) {
        const orders::CellResult r = orders::TooLarge();
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return false;
    }
    return true;
}

void frmPur170EX::rowDeleted(ui::FlexGrid&, int row) {
    Fg->renumber();
    // m_inv still holds the removed line at this point, so the row number from before the deletion
    // still leads to it, even for the last line.
    const int index = lineOf(row);
    if (index < 0) return;
    ExciseInvoice next = withEditedField(m_edtFld);
    next.removeLine(index);
    showFooter(next);
}

// The order must match the array in figureOf, where box and figure are paired by index; a swap
// would send a typed number into the wrong figure. TxtRound is not here because it has no typed
// figure of its own.
std::array<QLineEdit*, 14> frmPur170EX::figureBoxes() const {
    return {txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal, txtTransIns,
            txtDutyRate,   txtTDSRate,   txtTDSVal,      txtTDSSurRate, txtTDSSurVal,
            txtECessRate,  txtEcessVal,  txtHECessRate,  txtHECessVal};
}

Currency* frmPur170EX::figureOf(ExciseInvoice& inv, const QLineEdit* box) const {
    const std::array<Currency*, 14> figures{
        &inv.charges.addOthRate, &inv.charges.addOthVal, &inv.charges.lessOthRate, &inv.charges.lessOthVal,
        &inv.charges.transIns,   &inv.dutyRate,          &inv.tds.tdsRate,         &inv.tds.tdsVal,
        &inv.tds.surRate,        &inv.tds.surVal,        &inv.tds.ecessRate,       &inv.tds.ecessVal,
        &inv.tds.hecessRate,     &inv.tds.hecessVal};
    const std::array<QLineEdit*, 14> boxes = figureBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] == box) return figures[i];
    return nullptr;
}

void frmPur170EX::boxTyped(QLineEdit* box) {
    // Null for a box without a figure, such as TxtRound, which restoreBox also passes in.
    Currency* figure = figureOf(m_inv, box);
    if (!figure) return;
    // A text the box's number rule refuses is put back by its filter.
    if (const ui::KeyFilter* f = ui::KeyFilter::of(box);
        f && ui::checkNumber(box->text(), f->numberRule(), true) != ui::NumberFault::None)
        return;
    try {
        *figure = num(box->text());
        // A number that fits lifts the mark an earlier one may have left. While a box is marked,
        // its figure in m_inv is still the last one that fitted.
        m_tooLarge.remove(box);
    } catch (const std::overflow_error&) {
        // Refused when something is next worked out on it.
        m_tooLarge.insert(box);
    }
}

void frmPur170EX::restoreBox(QLineEdit* box) {
    box->setText(m_boxText.value(box));
    // setText does not emit textEdited, so the figure has to be taken from the restored text
    // explicitly. This also clears the box's mark in m_tooLarge.
    boxTyped(box);
}

// Stops work on a figure that differs from what its box shows: the window holds a number too large
// to store while m_inv still has the one before it. The exception ends in the same message as an
// overflow in the calculation.
void frmPur170EX::checkTyped() const {
    if (!m_tooLarge.isEmpty()) throw std::overflow_error("Overflow");
}

ExciseInvoice frmPur170EX::withEditedField(EditedField edited) const {
    checkTyped();
    ExciseInvoice inv = m_inv;
    inv.charges.edited = edited;
    return inv;
}

// The result is not shown or kept here, so a caller may drop it. The second argument is false
// while ShowDocument fills the window.
ExciseInvoice frmPur170EX::workFooter(EditedField edited) const {
    ExciseInvoice inv = withEditedField(edited);
    inv.recalc(edited, !m_filling);
    return inv;
}

void frmPur170EX::showFooter(const ExciseInvoice& inv) {
    const Totals& t = inv.totals;
    lblAmt->setText(plain(t.amount));
    lblPrdDisc->setText(plain(t.discount));
    lblPackCh->setText(plain(t.packing));
    lblExcVal->setText(fmt2(t.duty));
    lblECess->setText(plain(t.ecess));
    lblHECess->setText(plain(t.hecess));
    lblTax->setText(plain(t.tax));
    LblGross->setText(fmt2(t.gross));
    const FooterInput& c = inv.charges;
    // The box being edited is left alone, so its text is not rewritten while the user types. With
    // 5 typed as the add percent, the add value and the less value are renewed and the percent box
    // still reads "5". The less boxes do not touch the add boxes, and an edit of the lines
    // rewrites none of the four.
    switch (c.edited) {
    case EditedField::AddRate:
        txtAddOthVal->setText(fmt2(c.addOthVal));
        txtLessOthVal->setText(fmt2(c.lessOthVal));
        break;
    case EditedField::AddVal:
        txtAddOthRate->setText(fmt2(c.addOthRate));
        txtLessOthVal->setText(fmt2(c.lessOthVal));
        break;
    case EditedField::LessRate:
        txtLessOthVal->setText(fmt2(c.lessOthVal));
        break;
    case EditedField::LessVal:
        txtLessOthRate->setText(fmt2(c.lessOthRate));
        break;
    case EditedField::Lines:
        break;
    }
    TxtRound->setText(fmt2(t.round));
    LblNet->setText(fmt2(t.net));
    if (inv.tdsFollowed) showTds(inv.tds);
    // This is where a worked copy becomes the invoice, so every change of lines or totals that
    // should last has to pass through here or assign m_inv itself.
    m_inv = inv;
}

void frmPur170EX::CalcTotals() {
    showFooter(workFooter(m_edtFld));
}

// `change` must do the work that can overflow before it shows or stores anything, because on
// overflow only the box is put back here.
bool frmPur170EX::footerChange(QLineEdit* box, const std::function<void()>& change) {
    try {
        change();
    } catch (const std::overflow_error&) {
        // Nothing was shown of the change: the box takes back what it held.
        restoreBox(box);
        const orders::CellResult r = orders::TooLarge();
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return false;
    }
    // The accepted text becomes the one that a later refusal returns to.
    m_boxText[box] = box->text();
    return true;
}

// An other-charge box works its partner figure out when the user typed in
// it and its value is not the one it last started with.
void frmPur170EX::otherChargeChanged(EditedField field) {
    const std::array<QLineEdit*, 4> charges{txtAddOthRate, txtAddOthVal, txtLessOthRate, txtLessOthVal};
    const int i = chargeIndex(field);
    QLineEdit* box = charges[size_t(i)];
    const Currency value = *figureOf(m_inv, box);
    // Nothing is worked out without a gross, for a field that was not typed in, or for an
    // unchanged value: after 5, typing "5.0" is still 5. The text is remembered all the same,
    // since it was accepted.
    if (m_inv.totals.gross.isZero() || m_edtFld != field || m_chargeStarted[size_t(i)] == value) {
        m_boxText[box] = box->text();
        return;
    }
    const std::optional<Currency> started = m_chargeStarted[size_t(i)];
    m_chargeStarted[size_t(i)] = value;
    // The typed text is put back once the box has finished this change.
    std::optional<ExciseInvoice> f;
    try {
        f = workFooter(field);
    } catch (const std::overflow_error&) {
        // The old value goes back, or typing the refused number again would count as unchanged and
        // slip past the calculation.
        m_chargeStarted[size_t(i)] = started;
        const QString kept = m_boxText.value(box);
        // Queued because textEdited is emitted while the box is still handling the key. With the
        // window as receiver, Qt drops the call if the window is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, box, kept] {
                box->setText(kept);
                boxTyped(box);
                const orders::CellResult r = orders::TooLarge();
                ui::MsgBox(r.message, ui::mb::Information, r.title);
            },
            Qt::QueuedConnection);
        return;
    }
    showFooter(*f);
    m_boxText[box] = box->text();
}

// Leaving "Duty Rate" gives its rate to every line only when it changed;
// it then shows the rate with two decimals and the totals again.
bool frmPur170EX::dutyRateLeft() {
    // Compared after rounding, because m_dutyRate is rounded too: 16.004 against 16.00 is no
    // change, so only the totals are worked out and the duty of the lines stands.
    const Currency rate = orders::R2(m_inv.dutyRate);
    const bool ok = footerChange(txtDutyRate, [this, &rate] {
        if (rate != m_dutyRate)
            applyDutyRate(rate);
        else
            CalcTotals();
    });
    if (!ok) return false;
    // Set only after the change went through; after a refusal the next comparison still uses the
    // rate that the lines carry.
    m_dutyRate = rate;
    m_inv.dutyRate = rate;
    txtDutyRate->setText(fmt2(rate));
    m_boxText[txtDutyRate] = txtDutyRate->text();
    return true;
}

// Every line takes the rate and its duty; the totals follow. Throws
// std::overflow_error before anything is shown.
void frmPur170EX::applyDutyRate(const Currency& rate) {
    ExciseInvoice next = withEditedField(EditedField::Lines);
    next.applyDutyRate(rate);
    m_edtFld = EditedField::Lines;
    showFooter(next);
    // Follows showFooter, which has just made `next` the invoice that putLine reads.
    for (int r = 1; r <= m_inv.lines.size(); ++r)
        putLine(r);
}

// Writes the four values and leaves the rate boxes to the user; ShowDocument fills those itself.
void frmPur170EX::showTds(const TdsFigures& t) {
    txtTDSVal->setText(fmt2(t.tdsVal));
    txtTDSSurVal->setText(fmt2(t.surVal));
    txtEcessVal->setText(fmt2(t.ecessVal));
    txtHECessVal->setText(fmt2(t.hecessVal));
}

void frmPur170EX::billTypeValidate() {
    if (cmbBillType->currentIndex() < 0) return;
    const BillType type = BillType(cmbBillType->currentData().toInt());
    if (!CarriesTds(type)) {
        for (QLineEdit* e : {txtTDSRate, txtTDSVal, txtTDSSurRate, txtTDSSurVal, txtECessRate, txtEcessVal,
                             txtHECessRate, txtHECessVal})
            e->clear();
        m_inv.tds = TdsFigures();
        // clear() does not emit textEdited, so boxTyped does not lift these marks. One left over
        // would make checkTyped refuse later work because of a box that is now empty.
        for (QLineEdit* e : {txtTDSRate, txtTDSVal, txtTDSSurRate, txtTDSSurVal, txtECessRate, txtEcessVal,
                             txtHECessRate, txtHECessVal})
            m_tooLarge.remove(e);
        return;
    }
    // Worked out on a copy, so an overflow leaves the deductions as they were; the chosen bill
    // type itself stays in the list.
    ExciseInvoice next = m_inv;
    try {
        checkTyped();
        next.billTypeChosen(type);
    } catch (const std::overflow_error&) {
        const orders::CellResult r = orders::TooLarge();
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return;
    }
    m_inv = next;
    showTds(m_inv.tds);
}

// A rate box works out its own deduction, whatever the bill type.
void frmPur170EX::tdsRateValidate(QLineEdit* rate) {
    // An exception from here is caught by footerChange, through which the validators call this
    // method.
    checkTyped();
    ExciseInvoice next = m_inv;
    const Currency r = *figureOf(next, rate);
    if (rate == txtTDSRate) {
        next.tdsRateTyped(TdsRate::Tds, r);
        txtTDSVal->setText(fmt2(next.tds.tdsVal));
    } else if (rate == txtTDSSurRate) {
        next.tdsRateTyped(TdsRate::Surcharge, r);
        txtTDSSurVal->setText(fmt2(next.tds.surVal));
    } else if (rate == txtECessRate) {
        next.tdsRateTyped(TdsRate::ECess, r);
        txtEcessVal->setText(fmt2(next.tds.ecessVal));
    } else {
        next.tdsRateTyped(TdsRate::HECess, r);
        txtHECessVal->setText(fmt2(next.tds.hecessVal));
    }
    // Assigned last. Only the value box that belongs to this rate was rewritten above; the other
    // deductions keep what they show, even those that build on this one.
    m_inv = next;
}

// What is saved adds up: the footer is worked out once more on what the
// boxes hold (a box emptied with Delete alone gets its figure back from its
// partner), and the deductions on the net that is saved.
bool frmPur170EX::prepareSave() {
    if (!InvoiceWindow::prepareSave()) return false;
    try {
        // Uses the field edited last, so the figure the user typed stands and its partner is the
        // one worked out again.
        CalcTotals();
    } catch (const std::overflow_error&) {
        const orders::CellResult r = orders::TooLarge();
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return false;
    }
    return true;
}

bool frmPur170EX::ChkBeforeSave() {
    // Comes before the other checks, because the party's type decides how the duty of the lines is
    // worked out. Choosing the party again repeats the read in partyChosen and lifts the block.
    if (m_partyTypeUnreadOf != 0) {
        ui::MsgBox(QStringLiteral("The party's type could not be read, so the bill cannot be saved. "
                                  "Choose the party again."),
                   ui::mb::Exclamation, QStringLiteral("Save Error"));
        if (TxtParty->isEnabled()) TxtParty->setFocus();
        return false;
    }
    // The rules themselves work on this plain record and not on the controls. Lists without a
    // choice pass 0 as their id.
    CheckInput in;
    in.strict = m_settings.strict;
    in.actId = partyId();
    in.docNo = TxtDocNo->text();
    in.grnNo = TxtGRNNo->text();
    in.orderNo = TxtOrderNo->text();
    in.jobName = TxtJW->text();
    in.color = TxtColor->text();
    in.lrNo = txtLRNo->text();
    in.chapterHead = cmbChptNo->currentText();
    in.vehicleNo = txtVehNo->text();
    in.dutyRate = m_inv.dutyRate;
    in.exGoodId = CboExGood->currentIndex() >= 0 ? CboExGood->currentData().toInt() : 0;
    in.remark = txtRmk->toPlainText();
    in.lines = m_inv.lines;
    in.gross = m_inv.totals.gross;
    in.net = m_inv.totals.net;
    in.docDate = DTPDate->date();
    in.dueDate = DTPDueDate->date();
    in.billDate = DTPBillDate->date();
    in.billNo = TxtBillNo->text().trimmed();
    in.purActId = cmbPurAct->currentIndex() >= 0 ? cmbPurAct->currentData().toInt() : 0;
    in.billType = BillType(cmbBillType->currentIndex() >= 0 ? cmbBillType->currentData().toInt() : 0);
    // The bill's own id goes to the search for a duplicate number, so that saving it again does
    // not collide with itself. A new bill has no id yet and passes 0.
    const qint32 self = m_bAddNew ? 0 : lngTrnId;
    CheckFailure f;
    try {
        f = excise::ChkBeforeSave(in, [self](qint32 act, const QString& billNo) {
            return FindBillNoUse(Globals::cnYear, Globals::intNewId, Globals::intOldId, act, billNo, self);
        });
    } catch (const db::DbError&) {
        // An unchecked bill number could be saved twice.
        ui::MsgBox(QStringLiteral("The bill number could not be checked against the saved bills, so the "
                                  "bill cannot be saved."),
                   ui::mb::Exclamation, QStringLiteral("Save Error"));
        return false;
    }
    if (f.ok) return true;
    ui::MsgBox(f.message, docservices::ToneIcon(f.tone), f.title);
    // The grid goes to the faulty line first, then the named control gets the focus. A name that
    // matches no control is passed over.
    if (f.line >= 0) moveToLine(f.line);
    if (!f.focus.isEmpty())
        if (QWidget* w = findChild<QWidget*>(f.focus)) w->setFocus();
    return false;
}

void frmPur170EX::readControls() {
    InvoiceDoc& d = m_entry.doc;
    InvoiceHeader& h = d.header;
    // Starts from an empty header so that nothing from the bill entered before remains in a field
    // that is not read below.
    h = InvoiceHeader();
    readHeader(h);
    h.purActId = cmbPurAct->currentData().toInt();
    h.dcNo = txtLRNo->text();
    h.dcDate = DTPLRDate->shownDate();
    h.chapterHead = cmbChptNo->currentText();
    h.billType = BillType(cmbBillType->currentIndex() >= 0 ? cmbBillType->currentData().toInt() : 0);
    h.staxType = CmbSTaxType->currentIndex() >= 0 ? CmbSTaxType->currentData().toInt() : kDefaultSTaxType;
    m_entry.lines = m_inv.lines;
    // Lines and footer figures come from m_inv and not from the text of the boxes, so m_inv has to
    // be worked out by then, which prepareSave does.
    m_inv.writeTo(d);
    m_entry.agQDefId = m_agQDefId;
}

void frmPur170EX::saved(const docservices::DocOutcome& r) {
    Globals::dtLastDocDate = DTPDate->date();
    // Reads the saved bill back, so the window shows what was stored and not what was typed.
    ShowDocument(r.id);
}

bool frmPur170EX::ShowDocument(qint32 spId) {
    std::optional<StoredExciseInvoice> s;
    // Loaded before anything is cleared: if the read fails or gives nothing, the method returns
    // and the window keeps what it was showing.
    try {
        s = loadShown(
            spId, [&] { return LoadInvoice(Globals::cnYear, context(), spId); },
            [](const StoredExciseInvoice& stored) { return stored.mark; });
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(7, e);
        return false;
    }
    if (!s) return false;
    QString partyCode, partyName;
    try {
        // The stored party is shown whatever its group is now.
        if (const auto p = Parties::Held(Globals::cnMaster, Globals::intNewId, s->header.actId)) {
            partyCode = p->code;
            partyName = p->name;
        }
    } catch (const db::DbError& e) {
        // A failure here is reported but does not stop the display; the bill then appears with an
        // empty party code and name.
        LibFun01::ShowInfoError(7, e);
    }
    // Until this is reset, workFooter passes false as the second argument of recalc.
    m_filling = true;
    clearForShown();
    const InvoiceHeader& h = s->header;
    showHeader(h, partyCode, partyName);
    cmbPurAct->setCurrentIndex(cmbPurAct->findData(h.purActId));
    cmbChptNo->setEditText(h.chapterHead);
    txtLRNo->setText(h.dcNo);
    DTPLRDate->showDate(h.dcDate);
    cmbBillType->setCurrentIndex(cmbBillType->findData(int(h.billType)));
    CmbSTaxType->setCurrentIndex(CmbSTaxType->findData(h.staxType));
    txtAddOthRate->setText(fmt2(s->footer.addOthRate));
    txtAddOthVal->setText(fmt2(s->footer.addOthVal));
    txtLessOthRate->setText(fmt2(s->footer.lessOthRate));
    txtLessOthVal->setText(fmt2(s->footer.lessOthVal));
    txtTransIns->setText(fmt2(s->footer.transIns));
    TxtRound->setText(fmt2(s->round));
    txtDutyRate->setText(fmt2(s->dutyRate));
    // Without this, leaving the duty rate box of a stored bill untouched would look like a change
    // and spread the rate over its lines.
    m_dutyRate = orders::R2(s->dutyRate);

    // The grid filled in one pass from the lines as their cells show them,
    // and the footer worked out on them.
    m_inv = ExciseInvoice::fromStored(*s);
    m_tooLarge.clear();
    Fg->setRows(1);
    // One row for the heading and one for entry on top of the lines: 3 lines give 5 rows. The step
    // to one row before it drops the rows of the earlier bill.
    Fg->setRows(int(m_inv.lines.size()) + 2);
    {
        const ui::FlexGrid::FillScope fill(*Fg);
        ProductNames products(*this);
        // Made once for the loop, after the lists are filled, to turn the ids in the lines into
        // the texts of those lists.
        const ListTexts units(CboUnit), packs(CboPack), taxTypes(cmbPrdTax);
        for (int a = 1; a <= m_inv.lines.size(); ++a) {
            const ExciseLine& l = m_inv.lines.at(a - 1);
            putLine(a);
            products.show(a, l.prdId, ColCode, ColName, QStringLiteral("As per DC detail"));
            Fg->setTextMatrix(a, ColUnit, units(l.unitId));
            Fg->setTextMatrix(a, ColPack, packs(l.packId));
            Fg->setTextMatrix(a, ColExcSt,
                              l.exciseSt == QLatin1String("1") ? QStringLiteral("ST")
                                                               : QStringLiteral("Excise"));
            Fg->setTextMatrix(a, ColTaxType, taxTypes(l.taxTypeCode));
        }
    }
    // With Lines as the edited field, showFooter leaves the four charge boxes as they were filled
    // from the stored footer above.
    m_edtFld = EditedField::Lines;
    showFooter(m_inv);
    showTds(m_inv.tds);
    // showTds writes the values only, so the rates are put in here.
    for (auto [box, rate] :
         {std::pair{txtTDSRate, m_inv.tds.tdsRate}, std::pair{txtTDSSurRate, m_inv.tds.surRate},
          std::pair{txtECessRate, m_inv.tds.ecessRate}, std::pair{txtHECessRate, m_inv.tds.hecessRate}})
        box->setText(fmt2(rate));
    // Reset before billShown, which then finds the window filled and the flag down.
    m_filling = false;
    billShown();
    return true;
}
