/*
 * Builds the order window with document-wide charges, ties its controls to the entry state and
 * handles cancelling a stored order. The constructor makes the entry state before the shared
 * start-up runs; the control handlers then work on that state. Showing an order notes its kind,
 * which later picks the cancel or un-cancel question. Starting an edit takes a snapshot of the
 * order as a save would write it, and the cancel step compares the screen with it to warn of
 * unsaved changes. A second constructor lets another kind of document use the layout with its own
 * rounding and charge chain.
 */
#include "orders/frmPOKMV.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/MDIPur.h"
#include "core/QAUtil01.h"
#include "core/WindowRegistry.h"
#include "docservices/SearchDialogs.h"
#include "docservices/ToneIcon.h"
#include "docservices/mdlLinkQry.h"
#include "docservices/mdlTextPrint.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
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
const QString kCancelledSuffix = QStringLiteral(" - CANCELED *** ");

// Indexed like m_box: even places hold rate boxes and odd places the value box of the same charge,
// so index 8 is TxtSTaxRate and 9 is TxtSTaxVal. The order must match the box numbers of the entry
// state.
const char* const kBoxNames[ChargeBoxCount] = {"txtPackRate", "txtPackVal", "TxtDiscRate", "TxtDiscVal",
                                               "TxtETRate",   "TxtETVal",   "TxtLORate",   "TxtLOVal",
                                               "TxtSTaxRate", "TxtSTaxVal", "TxtOctrRate", "TxtOctrVal",
                                               "TxtAORate",   "TxtAOVal",   "TxtAdd2Rate", "TxtAdd2Val"};

const QString kLineFormat = QStringLiteral(
    "Sr.No|Item Code                |Descrprion                                                    |Unit     "
    "    "
    "|Qty        |Rate          |Amount        |Disc Rate   |DiscVal   |E.D.%     |ED Val   |SubTotal      "
    "|Tax Type|S.Tax%    |STax Val   |Total Amount    |   |   |   |   |   |   |   |Remark                    "
    "        ");

} // namespace

frmPOKMV::frmPOKMV(QWidget* parent)
    : frmPOKMV(
          parent, PurchaseOrderKind(),
          [](const Currency& net) {
              // Runs each time the entry rounds a net amount, so the globals are read then and not
              // when the window is made.
              return LibFun01::RoundAmt(Globals::cnSysDb, Globals::intNewId, net, -1);
          },
          CalcTotals) {}

frmPOKMV::frmPOKMV(QWidget* parent, const OrderKind& kind, DocChargeEntry::Rounder roundNet,
                   DocChargeEntry::Chain chain)
    : OrderWindow(parent, kind), m_newKind(kind.docId), m_shownKind(kind.docId) {
    setObjectName(QStringLiteral("frmPOKMV"));
    setWindowTitle(kCaption);
    m_entry = std::make_unique<DocChargeEntry>(*m_lookups, std::move(roundNet), std::move(chain));
    // Called from this body because a virtual call in the OrderWindow constructor would not reach
    // this class. m_entry must be set before it, since orderEntry() dereferences it.
    start();
}

// The grids go after this part of the window: no call may reach it.
frmPOKMV::~frmPOKMV() {
    detachItemGrids();
}

void frmPOKMV::buildControls() {
    setFormSize(11850, 7285);

    // Header: number, dates, type, open quantity, duty rate.
    buildNumberRow({180, 360, 840, 1020, 270, false, 60, 255, 300, 1365, 2670, 4020, 1320, 5370, 975});
    label("lblCapEffective", QStringLiteral("Effective Date"), 6450, 60, 1275);
    DTPEffective = Form::date(this, "DTPEffective", QStringLiteral("dd-MM-yyyy"), 6450, 300, 1320, 285);
    ChOpen = new QCheckBox(QStringLiteral("Open Quantity"), this);
    ChOpen->setObjectName(QStringLiteral("ChOpen"));
    Tw::place(ChOpen, 7860, 300, 1800, 285);
    label("lblCapDuty", QStringLiteral("Duty Rate"), 10020, 60, 1000);
    txtDutyRate = edit("txtDutyRate", 10020, 300, 1000);
    txtDutyRate->setAlignment(Qt::AlignRight);

    // Vendor, link, job work and colour.
    label("lblCapVendor", QStringLiteral("Vendor"), 180, 690, 1000);
    TxtParty = edit("TxtParty", 1365, 660, 1215);
    CboParty = Form::list(this, "CboParty", {});
    CboParty->setCompleter(nullptr);
    Tw::place(CboParty, 2670, 660, 3675, 300);
    CmdLink = button("CmdLink", QStringLiteral("Load from Lin&k"), 6450, 645, 1300, 330);
    label("lblCapJW", QStringLiteral("JobWork"), 7800, 690, 660);
    TxtJW = edit("TxtJW", 8460, 660, 1170);
    label("lblCapColor", QStringLiteral("Color"), 9690, 690, 520);
    TxtColor = edit("TxtColor", 10230, 660, 1275);

    // Lines.
    fg = addGrid("fg", 270, 1050, 11235, 2205);

    // Column totals under the grid. Gross, the largest of them, takes the
    // free room to its right, up to the right edge of the net box below.
    label("lblCapTotal", QStringLiteral("Total :"), 5250, 3450, 570)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSubTot1 = label("lblSubTot1", QString(), 4050, 3240, 900);
    lblSubTot1->hide();
    ui::setTag(lblSubTot1, ui::TagVal);
    // Gross ends at 10290 + 1470 = 11760, the same right edge as LblRndNet at 10080 + 1680. Move
    // one and the other has to follow.
    buildTotals({{&lblTotQty, "lblTotQty", "Quantity", 5850},
                 {&lblTotAmt, "lblTotAmt", "Amount", 6960},
                 {&lblTotDisc, "lblTotDisc", "Discount", 8070},
                 {&lblTotStax, "lblTotStax", "STaxVal", 9180},
                 {&LblGross, "LblGross", "Gross", 10290, 1470}},
                3270, 195, 3450, 1080);

    // Terms, remarks and extra fields.
    label("lblCapTerms", QStringLiteral("Terms & Conditions :"), 180, 3270, 2500, 225);
    fgTerm = addGrid("fgTerm", 180, 3510, 5055, 1365);
    label("lblCapRemarks", QStringLiteral("Remarks"), 5280, 3750, 1000, 210);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    txtRemarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // By default a plain text edit takes Tab as a character, which would stop the tab chain here.
    txtRemarks->setTabChangesFocus(true);
    Tw::place(txtRemarks, 5280, 3960, 1500, 840);
    fgExtra = addGrid("fgExtra", 180, 4920, 5055, 1185);

    // Charges: rate and value boxes, 300 twips apart from top 3750.
    const char* captions[8] = {"Packing & Forwarding :", "Discount :",   "Education Cess :",
                               "Discount on Gross :",    nullptr,        "Octroi :",
                               "Add Other 1 :",          "Add Other 2 :"};
    for (int i = 0; i < 8; ++i) {
        const int top = 3750 + 300 * i;
        // The fifth charge has no caption: CboTax takes its place at the same top, 3750 + 300 * 4
        // = 4950.
        if (captions[i])
            label((QByteArray("lblCapCharge") + QByteArray::number(i)).constData(),
                  QString::fromLatin1(captions[i]), 6840, top + 15, 2000)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Charge i owns boxes 2i and 2i + 1: i = 3 puts TxtLORate and TxtLOVal, boxes 6 and 7, at
        // top 4650.
        m_box[2 * i] = edit(kBoxNames[2 * i], 8880, top, 1125);
        m_box[2 * i + 1] = edit(kBoxNames[2 * i + 1], 10050, top, 1350);
    }
    for (QLineEdit* b : m_box)
        b->setAlignment(Qt::AlignRight);
    CboTax = Form::list(this, "CboTax", {.editable = false});
    Tw::place(CboTax, 7890, 3750 + 300 * 4, 960, 285);

    label("lblCapED", QStringLiteral("ED Val :"), 5250, 4875, 820)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTotED = figure("LblTotED", 6090, 4860, 1000);
    label("lblCapSubTot2", QStringLiteral("Sub Total :"), 5250, 5175, 820)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSubTot2 = figure("lblSubTot2", 6090, 5160, 1000);
    LblRound = label("LblRound", QStringLiteral("Round"), 6000, 5475, 550);
    TxtRound = edit("TxtRound", 6600, 5460, 900);
    TxtRound->setReadOnly(true);
    LblRound->hide();
    TxtRound->hide();

    label("lblCapNet", QStringLiteral("Net :"), 9300, 6195, 700)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNetAmt = figure("LblNetAmt", 10050, 6180, 1350);
    LblRndNet = label("LblRndNet", QString(), 10080, 6450, 1680, 405);
    LblRndNet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label doesn't paint its palette background unless told to; without this the dark blue set
    // below wouldn't show behind the text.
    LblRndNet->setAutoFillBackground(true);
    {
        QFont f = LblRndNet->font();
        f.setPointSize(12);
        f.setBold(true);
        LblRndNet->setFont(f);
        QPalette p = LblRndNet->palette();
        p.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
        p.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0xFF));
        LblRndNet->setPalette(p);
        LblRndNet->setContentsMargins(0, 0, 6, 0);
    }
    ui::setTag(LblRndNet, ui::TagVal);

    cmdCanPO = button("cmdCanPO", QStringLiteral("Cancel P&O"), 5340, 6000, 1500, 330);

    const std::array<int, 9> widths{1000, 1000, 1000, 1000, 1000, 1000, 1400, 1000, 1000};
    buildButtonRow(180, 6390, widths, 30, QStringLiteral("&Clear"));
    CboTaxType = buildGridEditors("CboTaxType", false);

    // Tab order: header, vendor, lines, terms, remarks, extras, charges, buttons.
    QList<QWidget*> order{TxtDocPrefix, TxtDocNo, DTPOrder,   CboType, DTPEffective, ChOpen,
                          txtDutyRate,  TxtParty, CboParty,   CmdLink, TxtJW,        TxtColor,
                          fg,           fgTerm,   txtRemarks, fgExtra};
    for (int i = 0; i < 8; ++i) {
        if (i == 4) order << CboTax;
        order << m_box[2 * i] << m_box[2 * i + 1];
    }
    order << cmdCanPO;
    setTabChain(order + buttonChain());
    TxtRound->setFocusPolicy(Qt::NoFocus);
}

void frmPOKMV::SetGridKinds() {
    for (QLabel* l : {lblTotQty, lblTotAmt, lblTotDisc, LblTotED, lblTotStax, LblGross, LblNetAmt, LblRndNet,
                      lblSubTot1, lblSubTot2})
        ui::setTag(l, ui::TagVal);
    setGridKinds(kLineFormat, CboTaxType, &DocChargeEntry::columnKind, ColQty, ColSTaxVal,
                 ui::GridEnterWrap::SameRow);
}

void frmPOKMV::PopCombos() {
    for (QComboBox* c : {CboTax, CboTaxType}) {
        // The tax number goes in as item data, and showHeader finds the entry by that number and
        // not by its place in the list.
        for (int t = 1; t <= 4; ++t)
            c->addItem(DocTaxName(DocTax(t)), t);
        c->setCurrentIndex(0);
    }
    popMasters();
}

void frmPOKMV::wireControls() {
    wireShared();
    ui::KeyFilter::install(txtDutyRate, ui::KeyFilter::Amount);
    for (QLineEdit* b : m_box)
        ui::KeyFilter::install(b, ui::KeyFilter::Amount);
    txtDutyRate->installEventFilter(this);
    // The window watches these boxes itself, so that ownKey can pass a key in a charge box on to
    // chargeBoxKey.
    for (QLineEdit* b : m_box)
        b->installEventFilter(this);
    ui::Validation* v = ui::Validation::of(this);
    v->add(txtDutyRate, [this] { return dutyRateLeft(); });
    v->add(CboTax, [this] { return docTaxLeft(); });
    for (int b = 0; b < ChargeBoxCount; ++b) {
        v->add(m_box[b], [this, b] { return chargeBoxLeft(b); });
        // textEdited fires for typing but not for setText, so filling the boxes from code doesn't
        // run the calculation again.
        connect(m_box[b], &QLineEdit::textEdited, this,
                [this, b] { db::RunAction([&] { chargeBoxEdited(b); }); });
    }
    connect(txtDutyRate, &QLineEdit::textEdited, this, [this] { db::RunAction([&] { dutyRateEdited(); }); });
    // clicked, unlike toggled, isn't sent by setChecked, so putting the box back below doesn't
    // call this handler again.
    connect(ChOpen, &QCheckBox::clicked, this, [this] {
        db::RunAction([&] { ChOpen_Click(); });
        // A failed read left the order as it was: so is the box.
        ChOpen->setChecked(m_entry->openQty);
    });
    connectAction(cmdCanPO, [this] { cmdCanPO_Click(); });
}

void frmPOKMV::clearOwn() {
    // Clearing the boxes sends no textEdited, so the footer held by the entry has to be cleared by
    // its own call.
    m_entry->clearFooter();
    for (QLineEdit* b : m_box)
        b->clear();
    txtDutyRate->clear();
    TxtRound->clear();
}

void frmPOKMV::newOwn() {
    // The order shown before may have been a cancelled one; a new document starts with the
    // window's own kind and with no snapshot to compare with.
    m_shownKind = m_newKind;
    m_editStart.reset();
    for (int b = PackRate; b < ChargeBoxCount; b += 2)
        m_box[b]->setText(QStringLiteral("0.00"));
    // The list and the entry are set one by one here. Changing the order of the tax items means
    // changing this pair too.
    CboTax->setCurrentIndex(0);
    m_entry->docTax = DocTax::VAT;
}

// Takes every order whatever its header says. Cancelled orders open as well, and showHeader marks
// them in the title.
bool frmPOKMV::acceptsOrder(const OrderHeader&) const {
    return true;
}

bool frmPOKMV::offersNewOverHiddenOrder() const {
    return false;
}

void frmPOKMV::showHeader(const OrderHeader& h) {
    CboType->setCurrentIndex(CboType->findText(h.ordType));
    for (int i = 0; i < CboTax->count(); ++i)
        if (CboTax->itemData(i).toInt() == int(h.staxType)) CboTax->setCurrentIndex(i);
    // The loop leaves the last choice standing when no item matches, so an order without tax would
    // otherwise show the tax of the order before it.
    if (h.staxType == DocTax::None) CboTax->setCurrentIndex(-1);
    const bool cancelled = h.docId == kCancelledOrder;
    // A linked order that is cancelled gets both marks, "(Linked)" and then "CANCELED". The
    // entry's linked flag must be set before this runs.
    setWindowTitle((m_entry->linked ? kLinkedCaption : kCaption) +
                   (cancelled ? kCancelledSuffix : QString()));
    cmdCanPO->setText(cancelled ? QStringLiteral("&Uncancel PO") : QStringLiteral("Cancel P&O"));
    // cmdCanPO_Click reads this to choose its question, so it has to follow each order shown.
    m_shownKind = h.docId;
}

// Reads the kind from the stored order and not from m_shownKind, so a change made since the order
// was shown counts. Gives nothing when the read fails, which is reported, or when no number is
// found.
std::optional<int> frmPOKMV::printKind() {
    std::optional<StoredNumber> n;
    try {
        n = ReadNumber(Globals::cnYear, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return std::nullopt;
    }
    if (!n) return std::nullopt;
    return n->docId;
}

Currency frmPOKMV::netInWords() const {
    return m_entry->footer.rndNet;
}

bool frmPOKMV::ownKey(QObject* watched, QKeyEvent* key) {
    for (int b = 0; b < ChargeBoxCount; ++b)
        if (watched == m_box[b]) return chargeBoxKey(b, key);
    return false;
}

void frmPOKMV::newUnderNumber() {
    OrderWindow::newUnderNumber();
    // Cancel and uncancel work on a stored order: not on one being typed.
    cmdCanPO->setEnabled(false);
}

void frmPOKMV::editStarted(const docservices::DocUse& use) {
    OrderWindow::editStarted(use);
    // Brings request.doc up to the screen before it is copied. The copy keeps the state at the
    // start of the edit while later reads overwrite request.doc.
    readControls();
    m_editStart = m_doc->request.doc;
}

bool frmPOKMV::changedSinceEdit() {
    if (m_bAddNew || !m_editStart) return false;
    // Refills request.doc from the screen as a side effect. Both sides of the comparison come from
    // readControls, so they are built the same way.
    readControls();
    return !(m_doc->request.doc == *m_editStart);
}

void frmPOKMV::cmdCanPO_Click() {
    if (m_bAddNew || lngTrnId <= 0 || !shownNoted()) return;
    const int kind = m_shownKind;
    // Other kinds skip the question and go straight to CancelOrder, whose message tells the
    // outcome.
    if (kind == kPurchaseOrder || kind == kCancelledOrder) {
        QString q = kind == kPurchaseOrder ? QStringLiteral("Are you sure you want to CANCEL this PO?")
                                           : QStringLiteral("Are you sure you want to UN-CANCEL this PO?");
        // The stored order is what is cancelled: what was changed on screen is dropped.
        if (changedSinceEdit())
            q += QStringLiteral("\nThe changes made to this order on screen are not saved and will be lost.");
        // No is the default button, so pressing Enter by habit leaves the order as it is.
        if (ui::MsgBox(q, ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                       QStringLiteral("Confirmation question")) != ui::mb::Yes)
            return;
    }
    const CancelResult r =
        CancelOrder(Globals::cnYear, context(), m_bAddNew ? 0 : lngTrnId, docEntry().shown());
    if (!r.message.isEmpty()) ui::MsgBox(r.message, docservices::ToneIcon(r.tone), r.title);
    // After a failure the window stays on the order; only success goes on to toIdle and the number
    // box.
    if (!r.ok) return;
    toIdle();
    TxtDocPrefix->setFocus();
}
