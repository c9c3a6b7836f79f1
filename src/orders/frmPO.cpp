/*
 * The purchase order window: it lays out the controls and adds to OrderWindow what is particular
 * to purchase orders. Lines, totals and the linked flag live in m_entry, and the render methods
 * copy its figures into the labels. The shared window work is inherited, and the overrides here
 * supply the captions, column layout, footer and the kind of order accepted. m_entry has to exist
 * before start(), since the methods use it without a null test.
 */
#include "orders/frmPO.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/MDIPur.h"
#include "core/QAUtil01.h"
#include "core/WindowRegistry.h"
#include "docservices/SearchDialogs.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Purchase Order");
const QString kLinkedCaption = QStringLiteral("Purchase Order  (Linked)");

// The headings must stay in the order of the linetax column numbers, because setGridKinds pairs
// this text with linetax::ColumnKind and columns such as ColQty. Inserting a heading here alone
// would shift the columns after it.
const QString kLineFormat = QStringLiteral(
    "Sr.No|Item Code                |Descrprion                                                              "
    "|Unit         |Qty        |Rate          |Amount        |Disc Rate   |DiscVal   |E.D.%     "
    "|ED Val          |SubTotal        |Edu Cess %|Edu Cess Val |Packing Charges|Tax Type|S.Tax%    "
    "|STax Val      |Total Amount    |   |   |   |   |   |   |   |Remark                            ");

} // namespace

frmPO::frmPO(QWidget* parent) : OrderWindow(parent) {
    setObjectName(QStringLiteral("frmPO"));
    setWindowTitle(kCaption);
    // Must come before start(): readSettings, nextCell and renderFooter all reach through m_entry.
    m_entry = std::make_unique<LineTaxEntry>(*m_lookups);
    start();
}

void frmPO::readSettings() {
    m_entry->dutyFollows = PoDutyFollows(Globals::cnFormDef, Globals::intNewId, Globals::intLocId);
}

// The grids go after this part of the window: no call may reach it.
frmPO::~frmPO() {
    // Child widgets are deleted only in the QWidget base destructor, after the members of frmPO,
    // m_entry among them if it is declared here, are gone. Detaching now keeps a late grid call
    // from reaching overrides that no longer exist.
    detachItemGrids();
}

// Creates the controls at fixed places and stores them in the members that the other methods use
// unchecked. Creation has to come before the tab chain at the end, which takes the finished
// pointers.
void frmPO::buildControls() {
    setFormSize(11900, 7275);
    // Wraps the base method of the same name to add a light cyan background. It is also handed to
    // buildTotals, so the totals made there look like those made here. A QLabel does not fill its
    // background by itself, hence setAutoFillBackground.
    auto figure = [this](const char* name, int left, int top, int width) {
        QLabel* l = OrderWindow::figure(name, left, top, width);
        l->setAutoFillBackground(true);
        ui::Form::tint(l, QColor(0xE0, 0xFF, 0xFF));
        return l;
    };

    // Header: number, dates, type, open quantity, link.
    buildNumberRow({45, 300, 795, 840, 210, true, 20, 220, 240, 1200, 2520, 3870, 1305, 5190, 1300});
    label("lblCapEffective", QStringLiteral("Effective Date"), 6540, 20, 1400, 220);
    DTPEffective = Form::date(this, "DTPEffective", QStringLiteral("dd-MM-yyyy"), 6540, 240, 1410, 285);
    ChOpen = new QCheckBox(QStringLiteral("Open Quantity"), this);
    ChOpen->setObjectName(QStringLiteral("ChOpen"));
    Tw::place(ChOpen, 7980, 270, 1800, 255);
    CmdLink = button("CmdLink", QStringLiteral("Load from Lin&k"), 10140, 240, 1545, 330);

    // Vendor, job work and colour.
    label("lblCapVendor", QStringLiteral("Vendor"), 120, 630, 1000);
    TxtParty = edit("TxtParty", 1185, 600, 1215);
    CboParty = Form::list(this, "CboParty", {});
    // Turns off the completion Qt gives an editable combo box.
    CboParty->setCompleter(nullptr);
    Tw::place(CboParty, 2490, 600, 5055, 300);
    label("lblCapJW", QStringLiteral("JobWork"), 7800, 630, 800);
    TxtJW = edit("TxtJW", 8640, 600, 1170);
    label("lblCapColor", QStringLiteral("Color"), 9870, 630, 520);
    TxtColor = edit("TxtColor", 10410, 600, 1275);

    // Lines.
    fg = addGrid("fg", 90, 990, 11595, 2205);

    // Column totals under the grid.
    buildTotals({{&lblTotQty, "lblTotQty", "Quantity", 5220},
                 {&lblTotAmt, "lblTotAmt", "Amount", 6300},
                 {&lblTotDisc, "lblTotDisc", "Discount", 7380},
                 {&lblTotED, "lblTotED", "Excise Duty", 8460},
                 {&lblECess, "lblECess", "Edu Cess", 9540},
                 {&lblPack, "lblPack", "Packg Chrgs", 10620}},
                3260, 210, 3480, 1060, figure);
    // Sales tax and net stand in a second row; the tax figure shares the left edge 5220 and width
    // 1060 of the quantity total above it.
    label("lblCapStax", QStringLiteral("STaxVal"), 5220, 3780, 1060, 180)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotStax = figure("lblTotStax", 5220, 3960, 1060);
    label("lblCapNet", QStringLiteral("Net Amount"), 10380, 3780, 1300, 180)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNetAmt = figure("LblNetAmt", 10380, 3960, 1300);
    {
        QFont f = LblNetAmt->font();
        f.setBold(true);
        LblNetAmt->setFont(f);
    }

    // Terms, remarks and extra fields.
    label("lblCapTerms", QStringLiteral("Terms & Conditions"), 90, 3290, 2500, 220);
    fgTerm = addGrid("fgTerm", 90, 3510, 5055, 1545);
    fgExtra = addGrid("fgExtra", 90, 5130, 5055, 1185);
    label("lblCapRemarks", QStringLiteral("Remarks"), 5985, 5500, 1000, 210);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    // Without this, Tab would insert a tab character into the remarks and the tab chain would stop
    // here.
    txtRemarks->setTabChangesFocus(true);
    Tw::place(txtRemarks, 5985, 5730, 5700, 600);

    // The hidden education tax and the hidden copy of the net.
    QLabel* etCap = label("lblCapET", QStringLiteral("Education Tax"), 5220, 4350, 1100);
    TxtETRate = edit("TxtETRate", 6360, 4320, 1000);
    TxtETVal = edit("TxtETVal", 7440, 4320, 1000);
    QLabel* netCap = label("lblCapNet1", QStringLiteral("Net Amount"), 5220, 4860, 600);
    LblNetAmt1 = label("LblNetAmt1", QString(), 5820, 4860, 1300);
    // Hidden but still needed: renderFooter writes to the two edits and the net label each time,
    // and newOwn to the rate.
    for (QWidget* w : std::initializer_list<QWidget*>{etCap, TxtETRate, TxtETVal, netCap, LblNetAmt1})
        w->hide();
    TxtETRate->setAlignment(Qt::AlignRight);
    TxtETVal->setAlignment(Qt::AlignRight);

    const std::array<int, 9> widths{1150, 1150, 1150, 1150, 1150, 1150, 1500, 1150, 1150};
    buildButtonRow(90, 6450, widths, 120, QStringLiteral("&Cancel"));
    // Kept in a member because SetGridKinds passes it on as the editor for the tax column and
    // PopCombos fills it; both need it built first.
    CboTax = buildGridEditors("CboTax", true);

    // Tab order: header, vendor, link, lines, terms, extras, remarks, buttons.
    setTabChain(QList<QWidget*>{TxtDocPrefix, TxtDocNo, DTPOrder, CboType, DTPEffective, ChOpen, TxtParty,
                                CboParty, CmdLink, TxtJW, TxtColor, fg, fgTerm, fgExtra, txtRemarks} +
                buttonChain());
}

void frmPO::SetGridKinds() {
    for (QLabel* l : {lblTotQty, lblTotAmt, lblTotDisc, lblTotED, lblTotStax, LblNetAmt, LblNetAmt1})
        ui::setTag(l, ui::TagVal);
    // Enter on the remark goes on to the next line.
    setGridKinds(kLineFormat, CboTax, &linetax::ColumnKind, linetax::ColQty, linetax::ColPendQty,
                 ui::GridEnterWrap::NextRow);
}

// Enter on the name of a line without product also moves on to the next
// control: the lines are done.
ui::GridCell frmPO::nextCell(ui::FlexGrid& grid, int row, int col, ui::GridCell proposed, bool afterCommit) {
    // Grid row 0 holds the headings, so grid row 1 is rows[0]. The range test below has to come
    // before rows[i] is read, since the grid can show a row that has no entry yet.
    const int i = row - 1;
    if (&grid == fg && !afterCommit && col == linetax::ColName && i >= 0 && i < m_entry->rows.size() &&
        !m_entry->rows[i].hasProduct())
        ui::postFocusNext(fg);
    return OrderWindow::nextCell(grid, row, col, proposed, afterCommit);
}

void frmPO::PopCombos() {
    CboTax->addItems({QStringLiteral("LST"), QStringLiteral("CST")});
    // The first item, LST, is the starting choice.
    CboTax->setCurrentIndex(0);
    popMasters();
}

void frmPO::wireControls() {
    wireShared();
    keepDateInYear(DTPOrder);
    connect(ChOpen, &QCheckBox::clicked, this, &frmPO::ChOpen_Click);
}

// Shows the totals as m_entry holds them and calculates nothing, so they must be up to date before
// the call.
void frmPO::renderFooter() {
    const linetax::Totals& t = m_entry->totals;
    // Without an entry row the figures show as blanks instead of zeros. The two education tax
    // boxes at the end are written in either case.
    const bool any = m_entry->entryRow() > 0;
    // Leaves a label alone when its text is unchanged, which saves needless updates as this runs
    // after each change of the lines.
    auto put = [](QLabel* l, const QString& text) {
        if (l->text() != text) l->setText(text);
    };
    put(lblTotQty, any ? t.qty.toString() : QString());
    put(lblTotAmt, any ? Fmt(t.amount) : QString());
    put(lblTotDisc, any ? Fmt(t.disc) : QString());
    put(lblTotED, any ? Fmt(t.duty) : QString());
    put(lblECess, any ? Fmt(t.cess) : QString());
    put(lblPack, any ? Fmt(t.pack) : QString());
    put(lblTotStax, any ? Fmt(t.stax) : QString());
    put(LblNetAmt, any ? Fmt(t.net) : QString());
    put(LblNetAmt1, any ? Fmt(t.net) : QString());
    TxtETRate->setText(Fmt(m_entry->eduTax.rate));
    TxtETVal->setText(Fmt(m_entry->eduTax.value));
}

void frmPO::renderAll() {
    renderGrid();
    renderTerms();
    renderExtras();
    renderFooter();
}

// The flag is ignored: the footer is drawn anew whichever value it has.
void frmPO::linesChanged(bool) {
    renderFooter();
}

// Blanks the footer only if m_entry has been emptied before, as renderFooter goes by entryRow().
void frmPO::clearOwn() {
    renderFooter();
}

void frmPO::newOwn() {
    TxtETRate->setText(QStringLiteral("0.00"));
}

// Only active orders show here; a cancelled order's number counts as taken
// when a new order is saved under it.
bool frmPO::acceptsOrder(const OrderHeader& h) const {
    return h.docId == kPurchaseOrder;
}

bool frmPO::offersNewOverHiddenOrder() const {
    return true;
}

void frmPO::showHeader(const OrderHeader& h) {
    // An order stored without a type leaves the present choice as it is. For a type missing from
    // the list findText gives -1, which leaves nothing selected.
    if (!h.ordType.isEmpty()) CboType->setCurrentIndex(CboType->findText(h.ordType));
    // Goes by m_entry and not by `h`, so the linked flag has to be set before the header is shown.
    setWindowTitle(m_entry->linked ? kLinkedCaption : kCaption);
}

std::optional<int> frmPO::printKind() {
    return kPurchaseOrder;
}

// Returns the amount itself; putting it into words is left to the caller.
Currency frmPO::netInWords() const {
    return m_entry->totals.net;
}
