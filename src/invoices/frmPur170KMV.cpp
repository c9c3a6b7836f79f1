/*
 * Runs the entry window of a purchase invoice whose lines carry their own discount, excise and
 * sales tax, with further charges in the footer. The invoice lives in the model returned by inv();
 * grid and boxes are views of it, line i standing on grid row i + 1 and one empty entry row below
 * the last line. An edit goes to the model, which accepts or refuses it, and the accepted line and
 * the footer are then written back with putLine and renderFooter. Header boxes reach the model
 * through syncHeader, so it runs before the model fills, checks or saves. A stored invoice
 * replaces the model whole and is then drawn from it.
 */
#include "invoices/frmPur170KMV.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "docservices/Parties.h"
#include "docservices/mdlPrdTax.h"
#include "orders/ChargeChain.h"
#include "orders/OrderLookups.h"
#include "platform/db/Db.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace invoices;
namespace Tw = ui::Twips;

namespace {

const QString kValidationLower = QStringLiteral("Validation message");
const QString kValidation = QStringLiteral("Validation Message");
const QString kInformative = QStringLiteral("Informative message");

struct ColumnDef {
    const char* caption;
    int width; // characters the caption is padded to
    bool right;
};

// The entries are positional: their order must be the one in which putLine lists its cells, or
// headings and figures drift apart. The last six have no caption and hold link and source data of
// the line.
const ColumnDef kColumns[ChargesColCount] = {
    {"Sr.", 3, false},
    {"Prod.Code", 25, false},
    {"Product Name", 65, false},
    {"Nos.", 11, true},
    {"Pack Method", 30, false},
    {"Unit", 13, false},
    {"Qty", 12, true},
    {"Rate", 16, true},
    {"Amount", 17, true},
    {"Disc Rate", 12, false},
    {"DiscVal", 10, false},
    {"E.D.%", 10, false},
    {"ED Val", 14, false},
    {"SubTotal", 14, false},
    {"Tax Type", 8, false},
    {"S.Tax%", 10, false},
    {"STax Val", 11, false},
    {"Total Amount", 16, false},
    {"Remark", 29, false},
    {"PackId", 6, false},
    {"PrdId", 5, false},
    {"", 3, false},
    {"", 3, false},
    {"", 3, false},
    {"", 3, false},
    {"", 3, false},
    {"", 3, false},
};

// 0 text, 1 number, 2 list, 3 locked.
int columnKind(int col) {
    switch (col) {
    case KColCode:
    case KColRemark:
        return 0;
    case KColName:
    case KColPack:
    case KColUnit:
    case KColTaxType:
        return 2;
    case KColNos:
    case KColQty:
    case KColRate:
    case KColAmount:
    case KColDiscRate:
    case KColDiscVal:
    case KColSTaxRate:
    case KColSTaxVal:
        return 1;
    // Serial number, excise, subtotal, total and the id columns end here. A new column stays
    // locked until it gets a case above.
    default:
        return 3;
    }
}

// A packing by name, matched trimmed with letter case and accents folded alike.
std::optional<qint32> packByName(const QString& name) {
    // Both sides of the comparison must be folded and trimmed, the column in SQL and the typed
    // name here. When several packings fold to the same text, the lowest TypeId wins.
    const qint32 id = Globals::cnMaster
                          .scalar(QStringLiteral("SELECT TypeId FROM PackMst WHERE fold(trim(PackType)) = ? "
                                                 "ORDER BY TypeId LIMIT 1"),
                                  {db::fold(name.trimmed())})
                          .toInt();
    // Only a positive id counts as found, so a result that reads as 0 becomes "no packing" and the
    // caller refuses the cell.
    return id > 0 ? std::optional<qint32>(id) : std::nullopt;
}

void cyan(QWidget* w) {
    ui::Form::tint(w, QColor(0, 255, 255), false);
}

} // namespace

// The entry gets context() as a callback, so it reads the window's context at the time it needs it
// and not the one at construction.
frmPur170KMV::frmPur170KMV(QWidget* parent)
    : InvoiceWindow(parent),
      m_entry(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, [this] { return context(); }) {
    setObjectName(QStringLiteral("frmPur170KMV"));
    // Has to be called from this constructor: while the base constructor runs, virtual calls do
    // not reach this class's overrides and m_entry does not exist yet.
    start();
}

frmPur170KMV::~frmPur170KMV() = default;

// Positions and sizes are in twips. The name given to each control is more than a label:
// ChkBeforeSave finds the box to focus by it, so a renamed control must be renamed in the model's
// checks too.
void frmPur170KMV::buildControls() {
    setFormSize(11745, 7110);
    // Header
    label(QStringLiteral("Prefix"), 60, 150, 500);
    TxtDocPrefix = edit("TxtDocPrefix", 560, 120, 700);
    label(QStringLiteral("No"), 1320, 150, 300);
    TxtDocNo = edit("TxtDocNo", 1620, 120, 800);
    cmdUp = Tw::button(this, "cmdUp", QStringLiteral("\u25B2"), 2440, 120, 285, 285);
    cmdDown = Tw::button(this, "cmdDown", QStringLiteral("\u25BC"), 2735, 120, 285, 285);
    label(QStringLiteral("Date of Receipt of Invoice"), 3100, 150, 2150);
    DTPDate = date("DTPDate", 5250, 120);
    label(QStringLiteral("DueDays"), 6650, 150, 700);
    TxtDueDays = edit("TxtDueDays", 7350, 120, 450);
    label(QStringLiteral("DueDate"), 7880, 150, 700);
    DTPDueDate = date("DTPDueDate", 8580, 120);
    CmdLink = Tw::button(this, "CmdLink", QStringLiteral("Load from Lin&k"), 9950, 90, 1700, 345);

    label(QStringLiteral("Account"), 60, 510, 700);
    TxtParty = edit("TxtParty", 760, 480, 1000);
    CboParty = combo("CboParty", 1790, 480, 4000, true);
    label(QStringLiteral("Party Bill No"), 5900, 510, 1100);
    TxtBillNo = edit("TxtBillNo", 7000, 480, 1500);
    label(QStringLiteral("Bill Date"), 8600, 510, 800);
    DTPBillDate = date("DTPBillDate", 9400, 480);

    label(QStringLiteral("GRN No"), 60, 870, 700);
    TxtGRNNo = edit("TxtGRNNo", 760, 840, 1300);
    label(QStringLiteral("GRN Date"), 2150, 870, 850);
    DTPGRNDate = date("DTPGRNDate", 3000, 840);
    label(QStringLiteral("Order No"), 4400, 870, 800);
    TxtOrderNo = edit("TxtOrderNo", 5200, 840, 1300);
    label(QStringLiteral("Order Date"), 6600, 870, 900);
    DTPOrderDate = date("DTPOrderDate", 7500, 840);
    label(QStringLiteral("LR No"), 8900, 870, 700);
    txtLRNo = edit("txtLRNo", 9600, 840, 1300);

    label(QStringLiteral("JobName"), 60, 1230, 750);
    TxtJW = edit("TxtJW", 810, 1200, 1340);
    label(QStringLiteral("Color"), 2250, 1230, 550);
    TxtColor = edit("TxtColor", 2800, 1200, 1100);
    label(QStringLiteral("Chapt Head"), 4000, 1230, 1000);
    TxtChptNo = edit("TxtChptNo", 5000, 1200, 1000);
    label(QStringLiteral("Duty Rate"), 6100, 1230, 850);
    txtDutyRate = edit("txtDutyRate", 6950, 1200, 700);
    txtDutyRate->setAlignment(Qt::AlignRight);
    label(QStringLiteral("LR Date"), 8900, 1230, 700);
    DTPLRDate = date("DTPLRDate", 9600, 1200);
    label(QStringLiteral("Name of Excisable Goods :"), 60, 1590, 2300);
    CboExGood = combo("CboExGood", 2360, 1560, 4000, true);

    Fg = new ui::FlexGrid(this);
    Fg->setObjectName(QStringLiteral("Fg"));
    Tw::place(Fg, 60, 1920, 11600, 1880);

    // Footer, left: despatch and narration
    const int y0 = 3880, dy = 290;
    // Footer rows are dy apart and a caption sits 30 below the top of its box. Vehicle No in row 2
    // has its box at 3880 + 2 * 290 = 4460 and its caption at 4490.
    label(QStringLiteral("Destination"), 60, y0 + 30, 1000);
    TxtDestination = edit("TxtDestination", 1060, y0, 2500);
    label(QStringLiteral("Transport"), 60, y0 + dy + 30, 1000);
    TxtTnpt = edit("TxtTnpt", 1060, y0 + dy, 2500);
    label(QStringLiteral("Vehicle No"), 60, y0 + 2 * dy + 30, 1000);
    txtVehNo = edit("txtVehNo", 1060, y0 + 2 * dy, 1300);
    ChkUpStk = new QCheckBox(QStringLiteral("Don't &Update Stock"), this);
    ChkUpStk->setObjectName(QStringLiteral("ChkUpStk"));
    Tw::place(ChkUpStk, 60, y0 + 3 * dy, 2200, 285);
    label(QStringLiteral("Narration"), 60, y0 + 4 * dy + 30, 1000);
    txtRmk = new QPlainTextEdit(this);
    txtRmk->setObjectName(QStringLiteral("txtRmk"));
    txtRmk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Tw::place(txtRmk, 1060, y0 + 4 * dy, 2500, 560);
    lblNote = new QLabel(QStringLiteral("Note :"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setFrameShape(QFrame::Panel);
    lblNote->setFrameShadow(QFrame::Sunken);
    lblNote->setWordWrap(true);
    lblNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Tw::place(lblNote, 60, y0 + 6 * dy, 3500, 600);

    // Files each charge box in m_box under its FooterBox number. wireControls and eventFilter loop
    // over the whole array without null checks, so each number below FooterBoxCount needs a box by
    // the end of this method.
    auto box = [this](FooterBox b, const char* name, int left, int top, int width) {
        m_box[size_t(b)] = edit(name, left, top, width);
        m_box[size_t(b)]->setAlignment(Qt::AlignRight);
    };
    // Footer, middle: amount, sales tax and the additions on SubTotal II
    const int mx = 3700;
    label(QStringLiteral("Amount"), mx, y0 + 30, 1200);
    lblTotAmt = value("lblTotAmt", mx + 2100, y0, 1400);
    CboTax = combo("CboTax", mx, y0 + dy, 1200, false);
    // The first pair has no caption because the CboTax list stands in its place, on the same row.
    const struct {
        FooterBox rate, val;
        const char *caption, *rateName, *valName;
    } middle[] = {
        {BSTaxRate, BSTaxVal, nullptr, "TxtSTaxRate", "TxtSTaxVal"},
        {BSurRate, BSurVal, "SurCharge :", "txtSurRate", "txtSurVal"},
        {BTOTRate, BTOTVal, "TOT :", "txtTOTRate", "txtTOTVal"},
        {BOctrRate, BOctrVal, "Octroi :", "TxtOctrRate", "TxtOctrVal"},
        {BAORate, BAOVal, "Add Other 1 :", "TxtAORate", "TxtAOVal"},
        {BAdd2Rate, BAdd2Val, "Add Other 2 :", "TxtAdd2Rate", "TxtAdd2Val"},
    };
    // The bound is written out and must follow the size of the table above. Entry i goes to row i
    // + 1, since row 0 holds the amount.
    for (int i = 0; i < 6; ++i) {
        const int y = y0 + (i + 1) * dy;
        if (middle[i].caption) label(QString::fromLatin1(middle[i].caption), mx, y + 30, 1200);
        box(middle[i].rate, middle[i].rateName, mx + 1300, y, 700);
        box(middle[i].val, middle[i].valName, mx + 2100, y, 1400);
    }

    // Footer, right: gross, the charges on it, excise and the net
    const int rx = 7700;
    label(QStringLiteral("Gross"), rx, y0 + 30, 1600);
    LblGross = value("LblGross", rx + 2500, y0, 1450);
    // Rows are given explicitly here because the charges are not contiguous: row 3 is left free
    // for the excise duty, which is a plain value and is placed after the loop.
    const struct {
        FooterBox rate, val;
        const char *caption, *rateName, *valName;
        int row;
    } right[] = {
        {BPackRate, BPackVal, "Packing Charges :", "txtPackRate", "txtPackVal", 1},
        {BDiscRate, BDiscVal, " Discount :", "TxtDiscRate", "TxtDiscVal", 2},
        {BETRate, BETVal, "Edu.Cess.", "TxtETRate", "TxtETVal", 4},
        {BLORate, BLOVal, "Discount on Gross :", "TxtLORate", "TxtLOVal", 5},
    };
    for (const auto& r : right) {
        const int y = y0 + r.row * dy;
        label(QString::fromLatin1(r.caption), rx, y + 30, 1600);
        box(r.rate, r.rateName, rx + 1700, y, 700);
        box(r.val, r.valName, rx + 2500, y, 1450);
    }
    label(QStringLiteral("Excise Duty"), rx, y0 + 3 * dy + 30, 1600);
    lblExcVal = value("lblExcVal", rx + 2500, y0 + 3 * dy, 1450);
    label(QStringLiteral("SubTotal II"), rx, y0 + 6 * dy + 30, 1600);
    lblSubTot2 = value("lblSubTot2", rx + 2500, y0 + 6 * dy, 1450);
    label(QStringLiteral("Rounded To"), rx, y0 + 7 * dy + 30, 1600);
    TxtRound = edit("TxtRound", rx + 2500, y0 + 7 * dy, 1450);
    TxtRound->setAlignment(Qt::AlignRight);
    // Read-only and without focus, so the rounding is shown like a label and the user cannot reach
    // it by Tab or click.
    TxtRound->setReadOnly(true);
    TxtRound->setFocusPolicy(Qt::NoFocus);
    label(QStringLiteral("Net"), rx, y0 + 8 * dy + 30, 1600);
    LblNet = value("LblNet", rx + 2500, y0 + 8 * dy, 1450);
    QFont bold = LblNet->font();
    bold.setBold(true);
    LblNet->setFont(bold);
    LblGross->setFont(bold);

    // Kept with the invoice but never shown.
    QLabel* sub1 = label(QStringLiteral("SubTotal I"), rx, y0, 1000);
    lblSubTot1 = value("lblSubTot1", rx, y0, 1000);
    QLabel* transLabel = label(QStringLiteral("Transit Insurance :"), rx, y0, 1000);
    // Needed although hidden: newOwn and ShowDocument write the figure here and readControls reads
    // it back into the footer before a save. Without the box a stored transit insurance could not
    // make that round trip.
    txtTransIns = edit("txtTransIns", rx, y0, 1000);
    for (QWidget* w : std::initializer_list<QWidget*>{sub1, lblSubTot1, transLabel, txtTransIns})
        w->hide();

    buildBillButtons(700, 6560, 1250, 345, 1300);
    // The seven visible buttons side by side.
    int x = 700;
    // Overrides the positions just given to these buttons. With a step of 1500 from 700, the
    // seventh, CmdClose, lands at 700 + 6 * 1500 = 9700.
    for (QPushButton* b : {CmdNew, CmdEdit, CmdDelete, CmdSearch, CmdSave, CmdCancel, CmdClose}) {
        Tw::move(b, x, 6560);
        x += 1500;
    }

    CboPrd = gridList("CboPrd");
    CboPrd->setEditable(true);
    // Typed text must not become a list entry: commitCell looks it up and refuses what it does not
    // find. The same goes for the packing and unit lists.
    CboPrd->setInsertPolicy(QComboBox::NoInsert);
    CboPack = gridList("CboPack");
    CboPack->setEditable(true);
    CboPack->setInsertPolicy(QComboBox::NoInsert);
    CboUnit = gridList("CboUnit");
    CboUnit->setEditable(true);
    CboUnit->setInsertPolicy(QComboBox::NoInsert);
    CboTaxType = gridList("CboTaxType");
    for (QWidget* w :
         std::initializer_list<QWidget*>{CboPrd, CboPack, CboUnit, CboTaxType, CboParty, CboExGood, CboTax})
        cyan(w);

    auto b = [this](FooterBox k) -> QWidget* { return m_box[size_t(k)]; };
    // Focus takes the charges on the right before the sales tax and the additions in the middle.
    // The chain is built from the pointers as they are now, so a control has to be created above
    // before it is listed here.
    setTabChain({TxtDocPrefix, TxtDocNo,    DTPDate,      TxtDueDays,     DTPDueDate,   TxtParty,
                 CboParty,     TxtBillNo,   DTPBillDate,  TxtGRNNo,       DTPGRNDate,   TxtOrderNo,
                 DTPOrderDate, txtLRNo,     DTPLRDate,    TxtJW,          TxtColor,     TxtChptNo,
                 txtDutyRate,  CboExGood,   Fg,           TxtDestination, TxtTnpt,      txtVehNo,
                 ChkUpStk,     txtRmk,      b(BPackRate), b(BPackVal),    b(BDiscRate), b(BDiscVal),
                 b(BETRate),   b(BETVal),   b(BLORate),   b(BLOVal),      CboTax,       b(BSTaxRate),
                 b(BSTaxVal),  b(BSurRate), b(BSurVal),   b(BTOTRate),    b(BTOTVal),   b(BOctrRate),
                 b(BOctrVal),  b(BAORate),  b(BAOVal),    b(BAdd2Rate),   b(BAdd2Val),  CmdSave});
}

void frmPur170KMV::setGridKinds() {
    QStringList cells;
    for (const ColumnDef& c : kColumns) {
        // Padding with spaces sets the length of the heading, and a leading ">" marks a
        // right-aligned column. "Nos." with width 11 becomes ">Nos." followed by seven spaces.
        const QString caption = QString::fromLatin1(c.caption).leftJustified(c.width);
        cells << (c.right ? QStringLiteral(">") + caption : caption);
    }
    Fg->setFormatString(cells.join(QLatin1Char('|')));
    Fg->setFont(QFont(QStringLiteral("Verdana"), 8));
    Fg->setSerialColumn(KColSrNo);
    setColumnKinds(1, ChargesColCount, KColRemark, columnKind);
    // Quantities go to REAL columns: none larger than comes back exactly.
    Fg->setColumnNumberRule(KColQty, ui::NumberRule::quantity());
    // Name, packing and unit take typed text as well as a pick, which is why commitCell resolves
    // them by name. The tax type can only be picked from its list.
    Fg->setColumnEditor(KColName, ui::GridEditor::Combo, CboPrd);
    Fg->setColumnEditor(KColPack, ui::GridEditor::Combo, CboPack);
    Fg->setColumnEditor(KColUnit, ui::GridEditor::Combo, CboUnit);
    Fg->setColumnEditor(KColTaxType, ui::GridEditor::List, CboTaxType);
    // Rows are at least as high as the combo box that opens inside them; the size hint is in
    // pixels and has to be converted to twips.
    Fg->setRowHeightMin(Tw::fromPx(CboPrd->sizeHint().height()));
    finishGrid({CboPrd, CboPack, CboUnit, CboTaxType});
    for (QLabel* l : {lblExcVal, lblSubTot2, lblSubTot1, lblTotAmt})
        ui::setTag(l, QStringLiteral("val"));
}

void frmPur170KMV::popCombos() {
    // Both tax lists get the same entries in the same order, with VAT at index 0. They are filled
    // outside the guarded part, so they are complete even when the masters cannot be read.
    for (QComboBox* c : {CboTaxType, CboTax})
        for (const auto& [code, name] : {std::pair{1, "VAT"}, {2, "CST"}, {3, "LST"}, {4, "RST"}})
            c->addItem(QString::fromLatin1(name), code);
    // One box when the masters cannot be read; the grid's lists, read after
    // the others, say their own failure.
    ListFill::fill(
        {CboParty, CboExGood, CboPrd, CboPack, CboUnit},
        [this] {
            CboParty->clear();
            for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId))
                CboParty->addItem(p.name, p.actId);
            // Adding the first item to an empty combo box selects it, so the selection is taken
            // back; otherwise a new invoice would start with the first party of the list.
            CboParty->setCurrentIndex(-1);
            fillExciseGoods();
            CboExGood->setCurrentIndex(-1);
            fillGridLists();
        },
        [](const std::exception& e) { LibFun01::ShowInfoError(1, e); });
    CboTax->setCurrentIndex(0);
    CboTaxType->setCurrentIndex(0);
}

void frmPur170KMV::wireControls() {
    wireShared();
    TxtChptNo->setMaxLength(20);
    for (QLineEdit* e : m_box) {
        ui::KeyFilter::install(e, ui::KeyFilter::Amount);
        // The filter lets chargeBoxKey see a key press before the box itself handles it.
        e->installEventFilter(this);
    }
    for (QLineEdit* e : {txtDutyRate, txtTransIns})
        ui::KeyFilter::install(e, ui::KeyFilter::Amount);

    ui::Validation* v = ui::Validation::of(this);
    for (int b = 0; b < FooterBoxCount; ++b) {
        // Each box works in two steps: chargeBoxEdited follows the typing and chargeBoxLeft
        // settles the figure on leaving. textEdited is emitted for user input only and not for
        // setText, so writing worked-out figures into the boxes does not start another
        // calculation.
        v->add(m_box[size_t(b)], [this, b] { return chargeBoxLeft(b); });
        connect(m_box[size_t(b)], &QLineEdit::textEdited, this, [this, b] { chargeBoxEdited(b); });
    }
    connect(txtDutyRate, &QLineEdit::textEdited, this, &frmPur170KMV::dutyRateEdited);
    v->add(txtDutyRate, [this] { return dutyRateLeft(); });
    v->add(CboTax, [this] { return docTaxLeft(); });
    connect(txtTransIns, &QLineEdit::textEdited, this, [this] {
        inv().transInsChanged(num(txtTransIns->text()));
        renderFooter();
    });
    // Repeats the step done while typing, then rewrites the text from the model, so the box ends
    // up showing the figure the footer really holds, with two decimals.
    v->add(txtTransIns, [this] {
        inv().transInsChanged(num(txtTransIns->text()));
        txtTransIns->setText(fmt2(inv().footer.transIns));
        renderFooter();
        return true;
    });
    // The bill date is the receipt date unless the user changes it after.
    v->add(DTPBillDate, [this] {
        // The copy runs from the bill date box into DTPDate, replacing what stood there. DTPDate
        // is also the date used for rates and taxes of products filled in afterwards.
        DTPDate->setDate(DTPBillDate->date());
        return true;
    });
    CboParty->installEventFilter(this);
}

bool frmPur170KMV::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A party taken over from links takes no keys.
        if (watched == CboParty && m_linked) return true;
        // For a charge box the result of chargeBoxKey decides whether the key is swallowed; the
        // base class does not see it.
        for (int b = 0; b < FooterBoxCount; ++b)
            if (watched == m_box[size_t(b)]) return chargeBoxKey(b, key);
    }
    // Other events and other controls must still reach the base class, which has its own filtering
    // to do.
    return InvoiceWindow::eventFilter(watched, event);
}

void frmPur170KMV::newOwn() {
    // The model is emptied first and the boxes below are then set to match it: VAT, no transit
    // insurance and a zero duty rate.
    inv().reset();
    m_entry.agQDefId = 0;
    selectTax(int(BillTax::VAT));
    CboTaxType->setCurrentIndex(0);
    txtTransIns->setText(fmt2(Currency()));
    txtDutyRate->setText(fmt2(Currency()));
}

// Party and receipt date are inputs of the rate and tax lookups in fillProduct, so changing them
// under linked lines would mix figures worked out on different terms.
QList<QWidget*> frmPur170KMV::lockedWhenLinked() const {
    return {TxtParty, CboParty, DTPDate};
}

// The model's header from the boxes, as the checks and the save read it.
void frmPur170KMV::syncHeader() {
    InvoiceHeader& h = inv().header;
    // The id of the stored invoice has no box, so it is carried over the rebuild by hand. Another
    // header field without a box would fall back to its default here and needs the same treatment.
    const qint32 spId = h.spId;
    h = InvoiceHeader();
    readHeader(h);
    h.spId = spId;
    h.lrNo = txtLRNo->text();
    h.lrDate = DTPLRDate->shownDate();
    h.chapterHead = TxtChptNo->text();
    // The tax kind comes from the footer figures and not from the CboTax list, so the header
    // agrees with the tax the totals were worked out with.
    h.staxType = int(inv().footer.tax);
    inv().dueDate = DTPDueDate->date();
}

// Expects a row that has a line, from 1 to the number of lines. The entry row has none and would
// index past the end.
void frmPur170KMV::putLine(int row) {
    const ChargesLine& l = inv().lines[row - 1];
    // The order of these cells is the column order. A zero count of pieces and a missing packing
    // id show as blank, while other zero figures are written out.
    const QString cells[ChargesColCount] = {
        QString::number(l.srNo),
        l.prdCode,
        l.prdName,
        l.nos.isZero() ? QString() : l.nos.toString(),
        l.packName,
        l.unitName,
        l.qty.toString(),
        fmt2(l.rate),
        fmt2(l.amount),
        fmt2(l.discRate),
        fmt2(l.discVal),
        fmt2(l.edRate),
        fmt2(l.edVal),
        fmt2(l.subTotal),
        l.taxType,
        fmt2(l.staxRate),
        fmt2(l.staxVal),
        fmt2(l.total),
        l.remark,
        QString::number(l.prdId),
        l.packId ? QString::number(l.packId) : QString(),
        QString::number(l.lnkNew2Id),
        QString::number(l.lnkNew1Id),
        l.balance.toString(),
        fmt2(l.rateTaken),
        QString::number(l.unitId),
        l.srcSrNo,
    };
    for (int c = 0; c < ChargesColCount; ++c)
        Fg->setTextMatrix(row, c, cells[c]);
}

void frmPur170KMV::renderGrid() {
    Fg->closeEditor();
    // Cutting the grid down to its heading first throws the old rows away, so no earlier text
    // survives. The new size adds two to the lines, for heading and entry row: three lines give
    // five rows, with row 4 for entry.
    Fg->setRows(1);
    Fg->setRows(int(inv().lines.size()) + 2);
    const ui::FlexGrid::FillScope fill(*Fg);
    for (int i = 0; i < inv().lines.size(); ++i)
        putLine(i + 1);
}

TaxLookup frmPur170KMV::taxLookup() {
    // The date is read once, when the lookup is made, so all taxes fetched through it belong to
    // the same day.
    const QDate date = DTPDate->date();
    return [this, date](qint32 prdId, const Currency& base, int taxId) {
        return m_lookups->prdTax(prdId, date, base, taxId);
    };
}

// Names the product of a row by code or by name and fills the line; a
// product named on the entry row adds the next entry row.
bool frmPur170KMV::fillProduct(int row, const QString& text, bool byCode) {
    const std::optional<orders::ProductInfo> p = findProduct(text, byCode);
    if (!p) return false;
    // The code of the product already on the line: the line keeps its figures.
    if (byCode && row >= 1 && row <= inv().lines.size() && inv().lines.at(row - 1).prdId == p->prdId)
        return true;
    ChargesProduct k;
    k.prdId = p->prdId;
    k.code = p->code;
    // A product found by name keeps the name as it was typed or picked; one found by code takes
    // the name from the lookup.
    k.name = byCode ? p->name : text;
    k.unitId = p->unitId;
    k.unitName = p->unitName;
    k.rate = orders::R2(m_lookups->prdRate(DTPDate->date(), p->prdId, partyId()));
    syncHeader();
    // For the entry row the index passed is one past the last line. The model may refuse, and
    // nothing in the grid has been touched by then.
    const ChargesResult r = inv().fillProduct(row - 1, k, taxLookup());
    if (!r.accepted) {
        ui::MsgBox(r.message, ui::mb::Information, r.title);
        return false;
    }
    // The grid still has its old size here, so its last row is the entry row. With two lines that
    // is row 3 of 4; filling it makes it the third line and adds a row numbered 4.
    const bool added = row == Fg->Rows() - 1;
    if (added) Fg->AddItem(QString::number(row + 1));
    // Every line may have taken the duty rate.
    for (int line = 1; line <= inv().lines.size(); ++line)
        putLine(line);
    txtDutyRate->setText(fmt2(inv().footer.dutyRate));
    renderFooter();
    return true;
}

// Removes a line above the entry row; false on the entry row.
bool frmPur170KMV::removeLineAt(int row) {
    if (row >= Fg->Rows() - 1 || row > inv().lines.size()) return false;
    // Line and grid row must go together, because the link between them is only their position.
    // One without the other would shift all lines below by one.
    inv().deleteLine(row - 1);
    Fg->RemoveItem(row);
    Fg->renumber();
    renderFooter();
    return true;
}

// Decides whether a cell may open, with silent refusals before those that show a message. The
// password for a linked rate comes last, so it is asked only when nothing else stands against the
// edit.
bool frmPur170KMV::canEdit(ui::FlexGrid&, int row, int col) {
    if (!editable() || col <= 0 || col >= ChargesColCount) return false;
    if (m_linked && (col == KColCode || col == KColName || col == KColAmount)) return false;
    if (columnKind(col) == 3) return false;
    if (m_grnTag > 0 && (col == KColCode || col == KColName)) return false;
    // Relies on column order: everything from the count of pieces rightwards needs a product on
    // the row, which leaves code and name as the way to start one.
    if (col >= KColNos && !rowHasProduct(row)) {
        ui::MsgBox(QStringLiteral("Please select the product first."), ui::mb::Information, kValidationLower);
        return false;
    }
    if (row <= inv().lines.size()) {
        const ChargesLine& l = inv().lines[row - 1];
        // With a zero quantity the columns from the rate on stay shut, the remark included, while
        // pieces, packing, unit and quantity can still be changed. The amount test below does the
        // same from the discount rate on.
        if (col >= KColRate && l.qty.isZero()) {
            ui::MsgBox(QStringLiteral("Quantity can not be zero."), ui::mb::Exclamation, kValidation);
            return false;
        }
        if (col >= KColDiscRate && l.amount.isZero()) {
            ui::MsgBox(QStringLiteral("Amount can not be zero."), ui::mb::Exclamation, kValidation);
            return false;
        }
    }
    // A linked line's rate is the source's: changing it takes the edit/delete password.
    if (m_linked && col == KColRate && !VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return false;
    return true;
}

void frmPur170KMV::prepareEditor(ui::FlexGrid&, int row, int col, QWidget*) {
    // On the entry row there is no line to read, so the lists open with nothing chosen. An id
    // missing from a list also gives -1 from findData.
    const bool line = row >= 1 && row <= inv().lines.size();
    if (col == KColName)
        CboPrd->setCurrentIndex(line ? CboPrd->findData(inv().lines[row - 1].prdId) : -1);
    else if (col == KColUnit)
        CboUnit->setCurrentIndex(line ? CboUnit->findData(inv().lines[row - 1].unitId) : -1);
    else if (col == KColTaxType && line && !inv().lines[row - 1].taxType.isEmpty())
        CboTaxType->setCurrentIndex(CboTaxType->findText(inv().lines[row - 1].taxType));
}

// Sends a finished edit to the model by column kind. Accept keeps the text in c.text, which is
// therefore replaced by the model's own wording where it may differ; Refuse rejects the entry, and
// Close ends the edit without taking a value.
ui::GridCommitResult frmPur170KMV::commitCell(ui::FlexGrid&, ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    // Apostrophes go before anything else is done, so names are matched and remarks stored without
    // them.
    c.text.remove(QLatin1Char('\''));
    const QString text = c.text.trimmed();
    const int row = c.row;
    syncHeader();
    // Only a code or a name can start a line. This also protects the indexing by row - 1 in the
    // cases below.
    if (c.col != KColCode && c.col != KColName && row > inv().lines.size()) return R::Close;
    switch (c.col) {
    case KColCode:
    case KColName:
        if (text.isEmpty()) {
            // Emptying the code or name of a line deletes the whole line. The entry row has
            // nothing to delete, so only its two texts are cleared.
            if (removeLineAt(row)) return R::Close;
            Fg->setTextMatrix(row, KColCode, QString());
            Fg->setTextMatrix(row, KColName, QString());
            return R::Close;
        }
        if (!fillProduct(row, c.col == KColCode ? text : c.text, c.col == KColCode)) return R::Refuse;
        c.text = Fg->TextMatrix(row, c.col);
        return R::Accept;
    case KColUnit:
    case KColPack: {
        const bool packing = c.col == KColPack;
        ChargesLine& l = inv().lines[row - 1];
        // The references pick the id and name of either the packing or the unit, so both columns
        // share the steps below.
        qint32& id = packing ? l.packId : l.unitId;
        QString& name = packing ? l.packName : l.unitName;
        if (text.isEmpty()) {
            id = 0;
            name.clear();
            c.text.clear();
            putLine(row);
            return R::Accept;
        }
        std::optional<qint32> found;
        try {
            if (packing)
                found = packByName(text);
            else if (const std::optional<orders::NamedId> u = m_lookups->unitByName(text))
                found = u->id;
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(4, e);
            return R::Refuse;
        }
        if (!found) {
            if (packing)
                ui::MsgBox(QStringLiteral("Packing Method does not found in Packing Master"),
                           ui::mb::Information, kValidation);
            else
                ui::MsgBox(QStringLiteral("The following Unit not found in master.\r\n") + c.text,
                           ui::mb::Information, kInformative);
            return R::Refuse;
        }
        // Set only after the lookup succeeded, so a refused or failed entry leaves the old id and
        // name on the line together.
        id = *found;
        name = c.text;
        putLine(row);
        return R::Accept;
    }
    case KColTaxType: {
        // Without a pick in the list an empty text goes to the model, which then decides whether
        // that is acceptable.
        const ChargesResult r =
            inv().commitTaxType(row - 1, c.listIndex >= 0 ? c.text : QString(), taxLookup());
        if (!r.accepted) {
            ui::MsgBox(r.message, ui::mb::Information, r.title);
            return R::Refuse;
        }
        putLine(row);
        renderFooter();
        c.text = Fg->TextMatrix(row, c.col);
        return R::Accept;
    }
    case KColRemark:
        inv().lines[row - 1].remark = c.text;
        return R::Accept;
    default:
        break;
    }
    // An emptied quantity, rate or amount keeps its old value. In the other number columns an
    // empty text goes on to the model through num.
    if (text.isEmpty() && (c.col == KColQty || c.col == KColRate || c.col == KColAmount)) return R::Close;
    const ChargesResult r = inv().commitCell(row - 1, c.col, num(text));
    if (!r.accepted) {
        // The model can refuse without giving a reason; an empty message box is avoided then.
        if (!r.message.isEmpty()) ui::MsgBox(r.message, ui::mb::Information, r.title);
        return R::Refuse;
    }
    // The whole line is rewritten, since one figure moves others: a new quantity, for example,
    // changes the amount and what is charged on it.
    putLine(row);
    renderFooter();
    c.text = Fg->TextMatrix(row, c.col);
    if (!r.note.isEmpty()) ui::statusNote(this, r.note);
    return R::Accept;
}

ui::GridCell frmPur170KMV::nextCell(ui::FlexGrid&, int row, int col, ui::GridCell proposed, bool) {
    if (col == KColRemark) return {row, KColCode};
    return proposed;
}

bool frmPur170KMV::rowCheck(ui::FlexGrid&, int row) {
    // The entry row and a locked invoice have nothing to check, and true lets the user leave the
    // row.
    if (!editable() || row < 1 || row > inv().lines.size()) return true;
    syncHeader();
    const ChargesResult r = inv().checkRow(row - 1);
    if (r.accepted) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    return false;
}

void frmPur170KMV::rowDeleted(ui::FlexGrid&, int row) {
    // Unlike removeLineAt this does not call RemoveItem: the grid reports a row it has already
    // dropped, and removing again would take the next line off the screen.
    inv().deleteLine(row - 1);
    Fg->renumber();
    renderFooter();
}

bool frmPur170KMV::ChkBeforeSave() {
    syncHeader();
    // The check works on the model and the limits of the financial year. It answers with a line
    // index, or else with the name of a control, for the place to correct.
    const ChargesCheck c = inv().checkBeforeSave(Globals::dtYearFrDt, Globals::dtYearToDt, m_settings.strict);
    if (!c.ok) {
        ui::MsgBox(c.message, ui::mb::Information, c.title);
        if (c.row >= 0)
            moveToLine(c.row);
        else if (QWidget* w = findChild<QWidget*>(c.focus))
            w->setFocus();
        return false;
    }
    // Only the receipt date moves into the year, and only when the invoice is saved.
    if (!c.notice.isEmpty()) {
        ui::MsgBox(c.notice, ui::mb::Information);
        DTPDate->setDate(c.docDate);
        // syncHeader ran before the date box was moved, so the header would still hold the old
        // date without this.
        inv().header.docDate = c.docDate;
    }
    return true;
}

void frmPur170KMV::readControls() {
    syncHeader();
    inv().footer.transIns = num(txtTransIns->text());
    m_entry.agQDefId = m_agQDefId;
}

void frmPur170KMV::saved(const docservices::DocOutcome& r) {
    // Loads the invoice again by its id, so the window goes on with what was stored and not with
    // what was typed.
    ShowDocument(r.id);
}

bool frmPur170KMV::ShowDocument(qint32 spId) {
    std::optional<ChargesStored> s;
    try {
        s = loadShown(
            spId, [&] { return LoadChargesInvoice(Globals::cnYear, Globals::cnMaster, context(), spId); },
            [](const ChargesStored& stored) { return stored.mark; });
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(7, e);
        return false;
    }
    // Up to here the window is untouched, so a failed or empty load leaves the invoice on screen
    // as it was.
    if (!s) return false;
    // Marks the controls as being filled by code until the last figure is drawn. It has to be
    // cleared again before billShown, so a new early return must not be put in between.
    m_filling = true;
    clearForShown();
    // Taken over only after the window has been cleared. The header, tax, grid and footer below
    // are all read from inv(), so this has to precede them.
    inv() = s->inv;
    const InvoiceHeader& h = inv().header;
    showHeader(h, s->partyCode, s->partyName);
    DTPDueDate->setDate(inv().dueDate);
    txtLRNo->setText(h.lrNo);
    DTPLRDate->showDate(h.lrDate);
    TxtChptNo->setText(h.chapterHead);
    selectTax(int(inv().footer.tax));
    txtDutyRate->setText(fmt2(inv().footer.dutyRate));
    txtTransIns->setText(fmt2(inv().footer.transIns));
    renderGrid();
    renderFooter();
    m_filling = false;
    billShown();
    return true;
}
