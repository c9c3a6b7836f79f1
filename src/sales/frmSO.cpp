/*
 * Fits the shared OrderWindow to sales orders: it builds the controls, fills the lists and adds
 * the customer, chapter head, excisable goods and education cess. The constructor sets up m_entry
 * and m_so over objects of the base class, then calls start(). m_entry carries the customer, cess,
 * totals and status that the methods here set and show. A stored order is shown by ShowDocument,
 * which runs the base version first and then showSalesHead. For a save, ChkBeforeSave tests the
 * entry, readControls moves the sales head into m_so and fillSaveRequest builds the document from
 * m_entry.
 */
#include "sales/frmSO.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/QAUtil01Forms.h"
#include "docservices/Parties.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orders;
using namespace sales;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Sales Order");
const QString kLinkedCaption = QStringLiteral("Sales Order  (Linked)");

// Sixteen titled columns and then seven blank ones, parted by bars. Their order must agree with
// the column constants, such as SoName and SoQty, by which the grid is addressed.
const QString kLineFormat = QStringLiteral(
    "Sr.No|Item Code                |Descrprion                                                    "
    "|Unit         |>Qty        |>Rate          |>Amount        |>Disc Rate   |>DiscVal   "
    "|>E.D.%     |>ED Val   |>SubTotal      |Tax Type   |>Tax%    |>Tax Val   "
    "|>Total Amount    |   |   |   |   |   |   |   ");

const OrderKind kSalesOrderKind{kSalesOrder, &FindSalesOrder, &LoadSalesOrder, &SalesExtraDefinitions,
                                &LatestSalesPrefix};

} // namespace

// Reads the globals anew at each call. m_so is given this function rather than a finished context,
// so a change of company, user or location is seen at the next call.
OrderContext frmSO::salesContext() {
    return SalesContext({Globals::intNewId, Globals::intOldId, Globals::intUserId, Globals::intLocId});
}

frmSO::frmSO(QWidget* parent) : OrderWindow(parent, kSalesOrderKind) {
    setObjectName(QStringLiteral("frmSO"));
    setWindowTitle(kCaption);
    m_entry = std::make_unique<SalesOrderEntry>(*m_lookups);
    m_so = std::make_unique<SalesOrderDocEntry>(Globals::cnYear, Globals::cnMaster, &frmSO::salesContext,
                                                *m_doc);
    // A base constructor can't reach the overrides of this class, so the start is made here. It
    // has to follow the two objects above, because hooks such as readSettings and newOwn
    // dereference m_entry.
    start();
}

// The grids go after this part of the window: no call may reach it.
frmSO::~frmSO() {
    detachItemGrids();
}

void frmSO::buildControls() {
    // Sizes and positions are in twips, 1440 to the inch: at 15 twips to the pixel, 11850 by 7290
    // is 790 by 486 pixels.
    setFormSize(11850, 7290);
    auto list = [this](const char* name, int left, int top, int width) {
        QComboBox* c = Form::list(this, name, {});
        // Takes away Qt's own completion, which would otherwise finish the typed text alongside
        // the list typing that wireControls installs.
        c->setCompleter(nullptr);
        Tw::place(c, left, top, width, 300);
        return c;
    };

    // Number, date, type, open quantity and the old order to copy.
    buildNumberRow({45, 300, 795, 840, 210, true, 20, 220, 240, 1200, 2520, 3870, 1305, 5280, 900});
    ChOpen = new QCheckBox(QStringLiteral("Open Quantity"), this);
    ChOpen->setObjectName(QStringLiteral("ChOpen"));
    Tw::place(ChOpen, 6330, 270, 1700, 255);
    label("lblCapOldSo", QStringLiteral("Old SO NO"), 8250, 20, 1500, 220);
    TxtOldSoNo = edit("TxtOldSoNo", 8250, 240, 1500);
    DTPEffective = Form::date(this, "DTPEffective", QStringLiteral("dd-MM-yyyy"), 9900, 240, 1300, 285);
    DTPEffective->hide();

    // Account with the link, customer, job work, colour.
    label("lblCapParty", QStringLiteral("Account"), 120, 630, 1000);
    TxtParty = edit("TxtParty", 1200, 600, 1215);
    CboParty = list("CboParty", 2520, 600, 4400);
    CmdLink = button("CmdLink", QStringLiteral("Load from Lin&k"), 7050, 585, 1545, 330);
    label("lblCapJW", QStringLiteral("JobWork"), 8700, 630, 800);
    TxtJW = edit("TxtJW", 9510, 600, 2190);
    label("lblCapCustomer", QStringLiteral("Customer"), 120, 990, 1000);
    TxtCustomer = edit("TxtCustomer", 1200, 960, 1215);
    CboCustomer = list("CboCustomer", 2520, 960, 4400);
    label("lblCapColor", QStringLiteral("Color"), 8700, 990, 800);
    TxtColor = edit("TxtColor", 9510, 960, 2190);

    // Chapter head and excisable goods.
    label("lblCapChpt", QStringLiteral("Chap head "), 120, 1350, 1000);
    cmbChptNo = list("cmbChptNo", 1200, 1320, 2400);
    label("lblCapExGood", QStringLiteral("Name of Ex Goods"), 3750, 1350, 1650);
    CboExGood = list("CboExGood", 5460, 1320, 3600);

    // Lines.
    fg = addGrid("fg", 90, 1710, 11610, 1890);

    // Column totals under the grid.
    label("lblCapTotal", QStringLiteral("Total :"), 3420, 3870, 700)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label pointers go in by address, to be filled as the labels are made; SetGridKinds uses
    // them later. The left edges lie 1260 apart, so labels 1200 wide leave a gap of 60.
    buildTotals({{&lblTotQty, "lblTotQty", "Quantity", 4200},
                 {&lblTotAmt, "lblTotAmt", "Amount", 5460},
                 {&lblTotDisc, "lblTotDisc", "Discount", 6720},
                 {&LblTotED, "lblTotED", "ED Val", 7980},
                 {&lblTotStax, "lblTotStax", "STaxVal", 9240},
                 {&LblNetAmt, "LblNetAmt", "Total Amount", 10500}},
                3645, 210, 3855, 1200);

    // Terms and extra fields on the left; cess, net amount and remarks on the right.
    label("lblCapTerms", QStringLiteral("Terms & Conditions"), 90, 4170, 2500, 220);
    fgTerm = addGrid("fgTerm", 90, 4390, 5055, 990);
    fgExtra = addGrid("fgExtra", 90, 5430, 5055, 1140);

    label("lblCapET", QStringLiteral("Education Cess"), 5400, 4240, 1400);
    TxtETRate = edit("TxtETRate", 6840, 4210, 900);
    TxtETVal = edit("TxtETVal", 7800, 4210, 1200);
    for (QLineEdit* e : {TxtETRate, TxtETVal})
        e->setAlignment(Qt::AlignRight);
    label("lblCapNet1", QStringLiteral("Net Amount"), 9150, 4240, 1000)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNetAmt1 = figure("LblNetAmt1", 10200, 4210, 1500);
    {
        QFont f = LblNetAmt1->font();
        f.setBold(true);
        LblNetAmt1->setFont(f);
    }
    label("lblCapRemarks", QStringLiteral("Remarks"), 5400, 4640, 1000, 210);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    // Without this, Tab would put a tab character into the remarks and the tab chain would stop
    // here.
    txtRemarks->setTabChangesFocus(true);
    Tw::place(txtRemarks, 5400, 4860, 6300, 1680);

    const std::array<int, 9> widths{1150, 1150, 1150, 1150, 1150, 1150, 1500, 1150, 1150};
    buildButtonRow(90, 6660, widths, 120, QStringLiteral("&Cancel"));
    CboTax = buildGridEditors("CboTax", true);

    // The list copies the pointers as they stand at this moment, so it has to come after the
    // controls are built. Its order is that of entry, not of creation: the job work box, for
    // example, comes before the customer.
    setTabChain(QList<QWidget*>{TxtDocPrefix, TxtDocNo,  DTPOrder,  CboType, ChOpen,      TxtOldSoNo,
                                TxtParty,     CboParty,  CmdLink,   TxtJW,   TxtCustomer, CboCustomer,
                                TxtColor,     cmbChptNo, CboExGood, fg,      fgTerm,      fgExtra,
                                TxtETRate,    TxtETVal,  txtRemarks} +
                buttonChain());
}

void frmSO::SetGridKinds() {
    for (QLabel* l : {lblTotQty, lblTotAmt, lblTotDisc, LblTotED, lblTotStax, LblNetAmt, LblNetAmt1})
        ui::setTag(l, ui::TagVal);
    setGridKinds(kLineFormat, CboTax, &SoColumnKind, SoQty, SoBalance, ui::GridEnterWrap::SameRow);
    fg->setColWidth(SoName, 6000);
}

// Each database list has its own error handling: a failed read shows its message and the remaining
// lists are still filled.
void frmSO::PopCombos() {
    CboTax->addItem(QStringLiteral("LST"), 2);
    CboTax->addItem(QStringLiteral("CST"), 3);
    CboTax->setCurrentIndex(0);
    popMasters();
    // The account lists offer what the typed look-ups accept.
    QList<Parties::Party> parties;
    try {
        parties = Parties::List(Globals::cnMaster, Globals::intNewId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    // One read of the accounts serves both lists. After a failed read, parties is empty and both
    // lists end up empty too.
    for (QComboBox* c : {CboParty, CboCustomer}) {
        c->clear();
        for (const Parties::Party& p : parties)
            c->addItem(p.name, p.actId);
        // Qt selects the first entry added to an empty list; -1 takes that back, so that no
        // account appears chosen before the user picks one.
        c->setCurrentIndex(-1);
    }
    fillMasterList(CboExGood, QStringLiteral("SELECT ExGoodId, ExGoodName FROM ExGood ORDER BY ExGoodName"),
                   {});
    cmbChptNo->clear();
    try {
        cmbChptNo->addItems(ChapterHeads(Globals::cnYear, salesContext()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    cmbChptNo->setCurrentIndex(-1);
}

void frmSO::wireControls() {
    // The customer list narrows as the account list does; the account list
    // keeps the quick creation's hand-back.
    setPartyList(CboCustomer);
    wireShared();
    TxtDocNo->setMaxLength(8);
    TxtJW->setMaxLength(30);
    TxtColor->setMaxLength(30);
    for (QLineEdit* e : {TxtJW, TxtColor, TxtOldSoNo, TxtCustomer})
        ui::KeyFilter::install(e, ui::KeyFilter::NoApostrophe);
    for (QComboBox* c : {CboCustomer, CboExGood, cmbChptNo})
        ui::KeyFilter::install(c, ui::KeyFilter::NoApostrophe);
    // Typing in the dropped chapter and goods lists goes to their boxes.
    installListTyping(CboExGood);
    installListTyping(cmbChptNo);
    for (QLineEdit* e : {TxtETRate, TxtETVal}) {
        ui::KeyFilter::install(e, ui::KeyFilter::Amount);
        e->installEventFilter(this);
    }

    // The flag of codeLeft and nameLeft tells the two pairs of boxes apart: false for the account,
    // true for the customer.
    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtParty, [this] { return codeLeft(false); });
    v->add(CboParty, [this] { return nameLeft(false); });
    v->add(TxtCustomer, [this] { return codeLeft(true); });
    v->add(CboCustomer, [this] { return nameLeft(true); });
    v->add(TxtOldSoNo, [this] { return TxtOldSoNoValidate(); });
    v->add(CboExGood, [this] { return CboExGoodValidate(); });
    // In cessTyped the first flag is true for the value box and false for the rate box; the second
    // is true on leaving the box and false while typing. Both validators return true, so the cess
    // boxes don't hold the focus.
    v->add(TxtETRate, [this] {
        cessTyped(false, true);
        return true;
    });
    v->add(TxtETVal, [this] {
        cessTyped(true, true);
        return true;
    });
    // textEdited is sent for the user's typing but not for setText, so filling the boxes from
    // code, as newOwn does, doesn't count as typed cess.
    connect(TxtETRate, &QLineEdit::textEdited, this, [this] { cessTyped(false, false); });
    connect(TxtETVal, &QLineEdit::textEdited, this, [this] { cessTyped(true, false); });
    connect(ChOpen, &QCheckBox::clicked, this, &frmSO::ChOpen_Click);
    // The base handler must come off, or one press would run both it and linkPressed. This works
    // only on a connection that already exists, hence its place after wireShared().
    disconnect(CmdLink, &QPushButton::clicked, this, &OrderWindow::CmdLink_Click);
    connect(CmdLink, &QPushButton::clicked, this, &frmSO::linkPressed);
}

void frmSO::readSettings() {
    // Where the company has no such setting, the flag is false.
    m_entry->zeroEDOk = ZeroExciseSetting(Globals::cnFormDef, Globals::intNewId).value_or(false);
}

void frmSO::setCaption() {
    // The title follows the status in m_entry, compared without surrounding blanks. It doesn't
    // update by itself, so newOwn and showHeader call this method.
    setWindowTitle(m_entry->sttsId.trimmed() == kFromLinks ? kLinkedCaption : kCaption);
}

void frmSO::clearOwn() {
    TxtCustomer->clear();
    ui::setTag(TxtCustomer, QString());
    m_entry->customerId = 0;
    m_exGoodsId = 0;
    CboExGood->setCurrentIndex(-1);
    CboExGood->setEditText(QString());
    cmbChptNo->setCurrentIndex(-1);
    cmbChptNo->setEditText(QString());
    // The totals are emptied before the footer is drawn, otherwise it would be drawn from the
    // figures of the previous order.
    m_entry->totals = linetax::Totals{};
    renderFooter();
}

void frmSO::newOwn() {
    CboCustomer->setCurrentIndex(-1);
    CboCustomer->setEditText(QString());
    setCustomer(0);
    // findText gives -1 when the list has no such type, which leaves the type unselected.
    CboType->setCurrentIndex(CboType->findText(QStringLiteral("BO")));
    // The stored cess is reset together with its two boxes, so that an earlier order's rate
    // doesn't carry over into the new one.
    m_entry->eduTax = linetax::EduTax{};
    TxtETRate->setText(QStringLiteral("0.00"));
    TxtETVal->clear();
    setCaption();
}

QList<QWidget*> frmSO::lockedInEdit() const {
    return {CmdLink, TxtOldSoNo};
}

void frmSO::afterDelete() {
    // The series read again after the delete starts over at its first order.
    if (m_bBrowse) m_browsePos = 0;
}

bool frmSO::acceptsOrder(const OrderHeader& h) const {
    // fillSaveRequest writes this same id into the header, so orders saved from this window pass
    // the test.
    return h.docId == kSalesOrder;
}

void frmSO::showHeader(const OrderHeader& h) {
    CboType->setCurrentIndex(CboType->findText(h.ordType));
    setCaption();
}

void frmSO::showSalesHead(const SalesHead& head) {
    std::optional<Account> customer;
    try {
        // If the read fails or finds nothing, customer stays empty; the code is then blanked and
        // the id set to 0, so the customer of the order shown before doesn't remain.
        customer = AccountById(Globals::cnMaster, Globals::intNewId, head.customerId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
    TxtCustomer->setText(customer ? customer->code : QString());
    setCustomer(customer ? customer->actId : 0);
    CboCustomer->setCurrentIndex(-1);
    if (customer) QAUtil01::SelCombo(CboCustomer, customer->actId, QString());
    // An account that exists but isn't in the list still has its name shown, as unlisted text.
    if (CboCustomer->currentIndex() < 0)
        ui::showUnlistedText(CboCustomer, customer ? customer->name : QString());
    cmbChptNo->setCurrentIndex(-1);
    // The chapter head is kept as text, not as an id, so one that the list doesn't offer can still
    // be shown.
    cmbChptNo->setEditText(head.chapter);
    CboExGood->setCurrentIndex(-1);
    CboExGood->setEditText(QString());
    QAUtil01::SelCombo(CboExGood, head.exGoodsId, QString());
    // The id is kept only if the list has it. With a stored id of 7 and no such entry, the index
    // stays -1 and m_exGoodsId becomes 0.
    m_exGoodsId = CboExGood->currentIndex() >= 0 ? head.exGoodsId : 0;
}

bool frmSO::ShowDocument(qint32 spOrdId) {
    // When the base window can't show the order, the sales fields are left untouched.
    if (!OrderWindow::ShowDocument(spOrdId)) return false;
    try {
        showSalesHead(ReadSalesHead(Globals::cnYear, spOrdId));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
    renderFooter();
    return true;
}

bool frmSO::ChkBeforeSave() {
    // The date and account go into the head first, because the check receives just the four texts
    // as arguments.
    head().docDate = DTPOrder->date();
    head().actId = partyId();
    const SalesCheck r = m_entry->checkBeforeSave(
        {TxtDocNo->text(), TxtJW->text(), TxtColor->text(), txtRemarks->toPlainText()});
    if (r.ok) return true;
    ui::MsgBox(r.message, ui::mb::Information, r.title);
    // focusCheck belongs to the base window; a fault in the customer is therefore sent to its box
    // here.
    if (r.toCustomer)
        TxtCustomer->setFocus();
    else
        focusCheck(r);
    return false;
}

void frmSO::readControls() {
    OrderWindow::readControls();
    SalesHead& h = m_so->head;
    h.customerId = m_entry->customerId;
    h.chapter = cmbChptNo->currentText();
    // The text decides first: if 5 was picked and the box was then emptied, 0 is saved although
    // m_exGoodsId may still hold 5.
    h.exGoodsId = CboExGood->currentText().trimmed().isEmpty() ? 0 : m_exGoodsId;
}

void frmSO::fillSaveRequest(SaveRequest& req) {
    // The id must be set before the next line, which passes this header to salesDocument and
    // replaces the whole document with the result.
    req.doc.header.docId = kSalesOrder;
    req.doc = m_entry->salesDocument(req.doc.header);
    req.perLineTax = true;
}

Currency frmSO::netInWords() const {
    // Returns the amount itself, taken from m_entry and not from the text of a label.
    return m_entry->netAmount();
}
