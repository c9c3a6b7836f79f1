#include "sales/frmDC164.h"

#include "company/VLChkRgt.h"
#include "company/frmSelCompWIP.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/LibFun01Forms.h"
#include "core/ModalWindow.h"
#include "core/Paths.h"
#include "core/SessionContext.h"
#include "docservices/GridText.h"
#include "docservices/Parties.h"
#include "docservices/SearchDialogs.h"
#include "docservices/ToneIcon.h"
#include "docservices/frmPrdOrdSel.h"
#include "docservices/mdlTextPrint.h"
#include "orders/LineCellStep.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/Focus.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/ListFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/NumberRule.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"
#include "sales/ChallanCopy.h"
#include "sales/ChallanPick.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

using namespace sales;
using docservices::gridHeading;
using docservices::idText;
namespace Tw = ui::Twips;
namespace Form = ui::Form;

namespace {

const QString kCaption = QStringLiteral("Delivery Challan");
const QString kLinkedCaption = QStringLiteral("Delivery Challan  (Linked)");
// Names just the three columns that the shared commit step has to tell apart; packing is dealt
// with in commitCell before that step.
const orders::LineColumns kLineCells{.code = ChColCode, .name = ChColName, .unit = ChColUnit};

// A function rather than a stored value, so each call reads the session's globals afresh. An empty
// status falls back to "1".
ChallanContext context() {
    ChallanContext c = Globals::SessionContext<ChallanContext>();
    c.sttsId = Globals::strSttsId.isEmpty() ? QStringLiteral("1") : Globals::strSttsId;
    return c;
}

// An id of zero or one that the list does not offer still shows its name, as unlisted text, so a
// stored account missing from the list stays readable.
void setList(QComboBox* box, qint32 id, const QString& name) {
    const int i = id > 0 ? box->findData(id) : -1;
    if (i >= 0)
        box->setCurrentIndex(i);
    else
        ui::showUnlistedText(box, name);
}

} // namespace

// m_grid is built on *m_lookups, so m_lookups has to be declared before it in the class. In the
// body the controls come first, because the grid setup, the list filling and the wiring all use
// them.
frmDC164::frmDC164(QWidget* parent)
    : DocWindow(parent), m_lookups(std::make_unique<DbChallanLookups>(Globals::cnMaster, Globals::intNewId)),
      m_grid(std::make_unique<ChallanGrid>(*m_lookups)),
      m_doc(Globals::cnYear, Globals::cnMaster, Globals::cnFormDef, &context) {
    setObjectName(QStringLiteral("frmDC164"));
    setWindowTitle(kCaption);
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    toIdle();
    // A failed read of the settings is reported and the window still opens, with m_strict and the
    // note as they were.
    try {
        const ChallanSettings s = ReadSettings(Globals::cnMaster, Globals::intNewId);
        m_strict = s.strict;
        lblNote->setText(s.note);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
}

// The grids are detached here because the body runs while m_grid and the other members still
// exist; they are destroyed after it.
frmDC164::~frmDC164() {
    detachItemGrids();
}

// Creates the controls and places them; nothing is filled or connected yet. Object names matter
// beyond looks: the resize rule in wireControls finds the "Net" caption by its name, as no member
// points to it.
void frmDC164::buildControls() {
    setFormSize(11910, 6870);
    auto label = [this](const char* name, const QString& text, int left, int top, int width) {
        return Form::label(this, name, text, left, top, width);
    };
    auto edit = [this](const char* name, int left, int top, int width) {
        return Form::edit(this, name, left, top, width);
    };
    auto date = [this](const char* name, int left, int top) {
        return Form::date(this, name, QStringLiteral("dd/MM/yyyy"), left, top, 1395);
    };
    auto list = [this](const char* name, int left, int top, int width) {
        QComboBox* c = Form::list(this, name, {.maxVisible = 12});
        Form::tint(c, Form::listGreen());
        Tw::place(c, left, top, width, 315);
        return c;
    };

    label("lblPrefix", QStringLiteral("Prefix"), 960, 60, 1200);
    label("lblNo", QStringLiteral("No"), 2280, 60, 1000);
    label("lblDate", QStringLiteral("Date"), 3420, 60, 1000);
    lblCompName = new QLabel(this);
    lblCompName->setObjectName(QStringLiteral("lblCompName"));
    lblCompName->setFrameShape(QFrame::Box);
    lblCompName->setWordWrap(true);
    ui::setTag(lblCompName, ui::TagVal);
    Tw::place(lblCompName, 5760, 30, 4080, 555);
    CmdSelComp = Tw::button(this, "CmdSelComp", QStringLiteral("Selec&t Company ..."), 9960, 30, 1815, 375);

    label("lblDoc", QStringLiteral("Doc"), 120, 345, 360);
    buildBrowseArrows(540, 300, 165, 5);
    TxtDocPrefix = edit("TxtDocPrefix", 960, 315, 1200);
    TxtDocNo = edit("TxtDocNo", 2280, 315, 1020);
    DTPDate = date("DTPDate", 3420, 315);
    label("lblDCNo", QStringLiteral("DC No"), 9300, 660, 600);
    TxtDCNo = edit("TxtDCNo", 9960, 630, 1815);

    label("lblParty", QStringLiteral("Account"), 120, 735, 800);
    TxtParty = edit("TxtParty", 960, 705, 1200);
    CboParty = list("CboParty", 2280, 705, 5400);
    CmdLink = Tw::button(this, "CmdLink", QStringLiteral("Load from Lin&k"), 7800, 690, 1395, 345);

    label("lblCustomer", QStringLiteral("Customer"), 120, 1125, 800);
    TxtCustomer = edit("TxtCustomer", 960, 1095, 1200);
    CboCustomer = list("CboCustomer", 2280, 1095, 4200);
    label("lblJW", QStringLiteral("JobName"), 6600, 1125, 780);
    TxtJW = edit("TxtJW", 7440, 1095, 1920);
    label("lblColor", QStringLiteral("Color"), 9480, 1125, 540);
    TxtColor = edit("TxtColor", 10080, 1095, 1695);

    label("lblOrderNo", QStringLiteral("Order No"), 120, 1515, 800);
    TxtOrderNo = edit("TxtOrderNo", 960, 1485, 1800);
    label("lblOrderDate", QStringLiteral("Order Date"), 2820, 1515, 960);
    DTPOrderDate = date("DTPOrderDate", 3780, 1485);
    label("lblInvNo", QStringLiteral("Excise Invoice No. of. R.K.O.V."), 5280, 1515, 2580);
    TxtInvNo = edit("TxtInvNo", 7860, 1485, 1800);
    label("lblInvDate", QStringLiteral("Dated"), 9780, 1515, 540);
    DTPInvDate = date("DTPInvDate", 10380, 1485);

    label("lblTnpt", QStringLiteral("Transport Name"), 120, 1905, 1380);
    TxtTnpt = edit("TxtTnpt", 1500, 1875, 2580);
    label("lblVehNo", QStringLiteral("Vehicle No."), 4200, 1905, 960);
    txtVehNo = edit("txtVehNo", 5160, 1875, 1800);
    label("lblLRNo", QStringLiteral("LR No"), 7080, 1905, 600);
    TxtLRNo = edit("TxtLRNo", 7680, 1875, 1800);
    label("lblLRDate", QStringLiteral("LR Date"), 9600, 1905, 660);
    DTPLRDate = date("DTPLRDate", 10380, 1875);

    Fg = addGrid("Fg", 120, 2280, 11655, 2790);

    label("lblRmk", QStringLiteral("Narration"), 120, 5160, 840);
    txtRmk = new QPlainTextEdit(this);
    txtRmk->setObjectName(QStringLiteral("txtRmk"));
    txtRmk->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Tw::place(txtRmk, 960, 5130, 6600, 615);
    label("lblNetCap", QStringLiteral("Net"), 8760, 5160, 420);
    LblNet = new QLabel(this);
    LblNet->setObjectName(QStringLiteral("LblNet"));
    LblNet->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNet->setFrameShape(QFrame::Box);
    ui::setTag(LblNet, ui::TagVal);
    Tw::place(LblNet, 9240, 5130, 2535, 315);

    label("lblNoteCap", QStringLiteral("Note :"), 120, 5835, 600);
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setFrameShape(QFrame::Box);
    QFont bold = lblNote->font();
    bold.setBold(true);
    lblNote->setFont(bold);
    Tw::place(lblNote, 960, 5805, 10815, 315);

    // These three lists have no place of their own on the form. They stay hidden until the grid
    // uses them as cell editors, as SetGridKinds assigns them by column.
    CboPrd = list("CboPrd", 0, 0, 3000);
    CboPack = list("CboPack", 0, 0, 1500);
    CboUnit = list("CboUnit", 0, 0, 1000);
    for (QComboBox* c : {CboPrd, CboPack, CboUnit}) {
        c->hide();
        ui::ListFilter::install(c);
    }

    buildButtons({.lefts = rowLefts(240, sameWidths(1215), 75),
                  .widths = sameWidths(1215),
                  .top = 6285,
                  .height = 405});

    setTabChain(QList<QWidget*>{TxtDocPrefix, TxtDocNo,     DTPDate,     TxtDCNo,    TxtParty,
                                CboParty,     TxtCustomer,  CboCustomer, TxtJW,      TxtColor,
                                TxtOrderNo,   DTPOrderDate, TxtInvNo,    DTPInvDate, TxtTnpt,
                                txtVehNo,     TxtLRNo,      DTPLRDate,   Fg,         txtRmk} +
                buttonChain() + QList<QWidget*>{CmdLink, CmdSelComp});
}

// The written headings have to match the columns before ChColPrdId one for one and in order, since
// the columns from there on are appended with empty headings. A new visible column therefore needs
// its heading at the same position.
void frmDC164::SetGridKinds() {
    const QStringList format{gridHeading("SrNo", 4),          gridHeading("Prod.Code", 25),
                             gridHeading("Product Name", 82), gridHeading("No", 14, true),
                             gridHeading("Packing", 17),      gridHeading("Qty", 17, true),
                             gridHeading("Unit", 11),         gridHeading("Rate", 19, true),
                             gridHeading("Amount", 22, true), gridHeading("Remark", 31)};
    QStringList all = format;
    for (int c = ChColPrdId; c < ChColCount; ++c)
        all << gridHeading("", 3);
    Fg->setFormatString(all.join(QLatin1Char('|')));
    Fg->setSerialColumn(ChColSrNo);
    // The id and balance columns get no width but are still filled by renderLines.
    for (int c = ChColPrdId; c < ChColCount; ++c)
        Fg->setColWidth(c, 0);
    Fg->setEnterWrap(ui::GridEnterWrap::SameRow);
    // Product and packing have their own lists; any other list column falls to the unit list, so a
    // further list column would need its own case here.
    docservices::setColumnKinds(*Fg, ChColCode, ChColCount, &ChallanColKind, [this](int c) {
        return c == ChColName ? CboPrd : c == ChColPacking ? CboPack : CboUnit;
    });
    // Quantities go to REAL columns: none larger than comes back exactly.
    Fg->setColumnNumberRule(ChColQty, ui::NumberRule::quantity());
    // Rows are made at least as tall as a combo box, so that the lists fit when they open inside a
    // cell.
    Fg->setRowHeightMin(Tw::fromPx(CboPrd->sizeHint().height()));
    Fg->textEditor()->setObjectName(QStringLiteral("txtGrid"));
    for (QWidget* w : std::initializer_list<QWidget*>{Fg, Fg->textEditor(), CboPrd, CboPack, CboUnit})
        ui::setTag(w, ui::TagNoEnter);
    setItemGrids({Fg}, this);
    closeBrowse();
}

// Party and customer are filled from one read, so they offer the same accounts. If that read
// fails, the error is shown and the product, packing and unit lists are still filled.
void frmDC164::PopCombos() {
    for (QComboBox* box : {CboParty, CboCustomer})
        box->clear();
    try {
        // The lists offer only accounts the look-ups accept.
        for (const Parties::Party& p : Parties::List(Globals::cnMaster, Globals::intNewId)) {
            CboParty->addItem(p.name, p.actId);
            CboCustomer->addItem(p.name, p.actId);
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    // Qt selects the first item added to an empty combo box; without this reset a new challan
    // would open with an account name nobody chose.
    for (QComboBox* box : {CboParty, CboCustomer})
        box->setCurrentIndex(-1);
    fillMasterList(CboPrd,
                   QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"),
                   {Globals::intNewId});
    fillMasterList(CboPack, QStringLiteral("SELECT TypeId, PackType FROM PackMst ORDER BY PackType"), {});
    // Packing starts on its first entry, and prepareEditor leaves this list's choice alone when a
    // packing cell opens.
    if (CboPack->count() > 0) CboPack->setCurrentIndex(0);
    fillMasterList(CboUnit, QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"), {});
}

// Connects the series, key filters, checks on leaving, buttons and resizing. It runs after
// PopCombos, so filling the lists does not set off the handlers connected here.
void frmDC164::wireControls() {
    setNumberSeries({[this](const QString& prefix, qint64 no) {
                         return FindChallan(Globals::cnYear, context(), prefix, no);
                     },
                     [this] { NewDocument(); }, QStringLiteral("Do you want to add new delivery challan?"),
                     DTPDate});
    wireStandardKeys({Fg->textEditor()});
    wireNumberBox(TxtDocPrefix, 12, TxtDocNo, 8);
    for (QLineEdit* e : {txtVehNo, TxtOrderNo, TxtLRNo, TxtInvNo})
        e->setMaxLength(20);
    for (QLineEdit* e : {TxtParty, TxtCustomer, TxtJW, TxtColor, TxtOrderNo, TxtInvNo, TxtLRNo, TxtDCNo})
        ui::KeyFilter::install(e, ui::KeyFilter::NoApostrophe);
    for (QComboBox* c : {CboParty, CboCustomer})
        ui::KeyFilter::install(c, ui::KeyFilter::NoApostrophe);
    setPartyList(CboParty);
    // The list's inner line edit is watched as well, because eventFilter compares the key's target
    // with all three widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{TxtParty, CboParty, CboParty->lineEdit()})
        w->installEventFilter(this);

    keepDateInYear(DTPDate);
    // Each check answers whether the box may be left: false keeps the user there. The same two
    // account functions serve both pairs of boxes, with true standing for the customer.
    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtParty, [this] { return accountCodeLeft(false); });
    v->add(CboParty, [this] { return accountNameLeft(false); });
    v->add(TxtCustomer, [this] { return accountCodeLeft(true); });
    v->add(CboCustomer, [this] { return accountNameLeft(true); });
    v->add(TxtDCNo, [this] { return dcNoLeft(); });
    // Keeps the line model on the date in the box. The signal comes only when the date changes, so
    // NewDocument and ShowDocument also set docDate themselves.
    connect(DTPDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_grid->docDate = d; });

    connectAction(m_buttons.cmdNew, [this] { cmdNew_Click(); });
    connect(CmdLink, &QPushButton::clicked, this, &frmDC164::CmdLink_Click);
    connect(CmdSelComp, &QPushButton::clicked, this, &frmDC164::CmdSelComp_Click);
    wireDocButtons();

    growBelow(Fg, [this](QWidget* w) -> unsigned {
        if (w == txtRmk || w == lblNote) return docservices::GrowWidth;
        if (w == LblNet || w->objectName() == QLatin1String("lblNetCap")) return docservices::MoveRight;
        return 0;
    });
}

// Keys without text, such as the arrows, still pass, and so do Enter and Tab, so the user can move
// through the locked party boxes. Returning true drops the key before the box sees it.
bool frmDC164::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A linked challan keeps the party of its source documents.
        if (m_docStts == QLatin1String("2") &&
            (watched == TxtParty || watched == CboParty || watched == CboParty->lineEdit()) &&
            !key->text().isEmpty() && !ui::isEnterKey(key->key()) && key->key() != Qt::Key_Tab)
            return true;
    }
    return DocWindow::eventFilter(watched, event);
}

// Brings controls, ids, tags and line model back to an empty unlinked challan together; an id left
// behind would be saved under a blank name. lngTrnId 0 stands for a challan not yet stored. If no
// prefix can be proposed, the error is shown and the rest of the reset holds.
void frmDC164::NewDocument() {
    setWindowTitle(kCaption);
    enableIdleControls();
    closeEditors();
    for (QComboBox* c : {CboParty, CboCustomer}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_actId = m_custId = 0;
    ui::setTag(TxtParty, QString());
    ui::setTag(TxtCustomer, QString());
    ui::setTag(TxtDCNo, QString());
    lngTrnId = 0;
    m_agQDefId = 0;
    m_docStts = QStringLiteral("1");
    m_partyAdding = false;
    m_copyIncomplete = false;
    m_grid->clear();
    m_grid->linked = false;
    m_grid->copied = false;
    m_grid->actId = 0;
    // The date box may hold an unchanged date, which sends no signal, so the model is given it
    // directly.
    m_grid->docDate = DTPDate->date();
    renderLines();
    // renderLines has just written a net for the empty list; clearing afterwards leaves the box
    // blank.
    LblNet->clear();
    try {
        TxtDocPrefix->setText(ProposePrefix(Globals::cnYear, context()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
}

void frmDC164::clearDocument() {
    closeEditors();
    clearForNumber();
    Fg->setReadOnlyView(true);
}

// The DC No box stays closed until CmdSelComp_Click has a source company, since dcNoLeft needs its
// ids to find the challan.
void frmDC164::newUnderNumber() {
    Fg->setReadOnlyView(false);
    TxtDCNo->setEnabled(false);
    m_buttons.cmdSave->setEnabled(true);
}

// Shows an account whose id, code and name are already known, without a look-up. The held id, the
// box's tag and, for the party, the model's actId change together; the customer does not reach the
// line model.
void frmDC164::setAccount(bool customer, qint32 actId, const QString& code, const QString& name) {
    QLineEdit* box = customer ? TxtCustomer : TxtParty;
    QComboBox* list = customer ? CboCustomer : CboParty;
    (customer ? m_custId : m_actId) = actId;
    ui::setTag(box, idText(actId));
    if (!customer) m_grid->actId = actId;
    box->setText(code);
    setList(list, actId, name);
}

// Answers true when the box may be left. An unknown code is refused and the held id stays; a code
// of an account outside the party groups is refused and also clears the id, the tag and the name.
// A found account replaces id, tag and list entry at once.
bool frmDC164::accountCodeLeft(bool customer) {
    QLineEdit* box = customer ? TxtCustomer : TxtParty;
    QComboBox* list = customer ? CboCustomer : CboParty;
    if (!customer && m_docStts == QLatin1String("2")) return true;
    // A blank code passes, because the account can be given by name instead; accountNameLeft then
    // writes the code.
    if (box->text().trimmed().isEmpty()) return true;
    const qint32 held = customer ? m_custId : m_actId;
    // When the account already held answers to the typed code, the list is set from it and no
    // search is made.
    if (const std::optional<TypedAccount> h = heldAccount(held, true, box->text())) {
        setList(list, h->actId, h->name);
        return true;
    }
    const QString notFound = customer ? QStringLiteral("There is no customer with this code.")
                                      : QStringLiteral("There is no account with this code.");
    const std::optional<TypedAccount> a = findTypedAccount(true, box->text());
    if (!a) {
        ui::MsgBox(notFound, ui::mb::OKOnly);
        return false;
    }
    if (!Parties::isPartyGroupType(a->groupType)) {
        ui::MsgBox(notFound, ui::mb::OKOnly);
        (customer ? m_custId : m_actId) = 0;
        ui::setTag(box, QString());
        list->setCurrentIndex(-1);
        list->setEditText(QString());
        return false;
    }
    (customer ? m_custId : m_actId) = a->actId;
    ui::setTag(box, idText(a->actId));
    if (!customer) m_grid->actId = a->actId;
    setList(list, a->actId, a->name);
    return true;
}

// The counterpart of accountCodeLeft for the name list. A blank name clears the account, a held or
// found one fills in the code, and an unknown one goes to AddPartyFromDoc. That last path answers
// false in either case, so the user stays in the list and the name is looked up again on the next
// leave.
bool frmDC164::accountNameLeft(bool customer) {
    QLineEdit* box = customer ? TxtCustomer : TxtParty;
    QComboBox* list = customer ? CboCustomer : CboParty;
    if (!customer && m_docStts == QLatin1String("2")) return true;
    const QString name = list->currentText();
    if (name.trimmed().isEmpty()) {
        box->clear();
        (customer ? m_custId : m_actId) = 0;
        ui::setTag(box, QString());
        if (!customer) m_grid->actId = 0;
        m_partyAdding = false;
        return true;
    }
    if (const std::optional<TypedAccount> h = heldAccount(customer ? m_custId : m_actId, false, name)) {
        box->setText(h->code);
        m_partyAdding = false;
        return true;
    }
    const std::optional<TypedAccount> a = findTypedAccount(false, name);
    if (a && Parties::isPartyGroupType(a->groupType)) {
        // Set on an earlier leave, when AddPartyFromDoc answered true. The account now exists, so
        // it joins both lists, whichever of the two boxes it was typed in.
        if (m_partyAdding) {
            listAddedParty(CboParty, a->name, a->actId);
            listAddedParty(CboCustomer, a->name, a->actId);
        }
        m_partyAdding = false;
        (customer ? m_custId : m_actId) = a->actId;
        ui::setTag(box, idText(a->actId));
        if (!customer) m_grid->actId = a->actId;
        box->setText(a->code);
        return true;
    }
    if (AddPartyFromDoc(name, customer ? QStringLiteral("customer") : QStringLiteral("account"), list)) {
        m_partyAdding = true;
    } else {
        // A name found in another account group clears the boxes; a name not found at all leaves
        // the code and id as they are.
        if (a) {
            box->clear();
            (customer ? m_custId : m_actId) = 0;
            ui::setTag(box, QString());
        }
        m_partyAdding = false;
    }
    return false;
}

// The picked ids are stored before they are tested, so a pick without a valid company and year
// also drops an earlier choice and closes the DC No box.
void frmDC164::CmdSelComp_Click() {
    const company::PickedYear pick = company::PickSecondCompany(
        Paths::programFolder(), QStringLiteral("Select Company & Finacial Year"), this);
    m_srcNewId = pick.newId;
    m_srcOldId = pick.oldId;
    if (m_srcNewId <= 0 || m_srcOldId <= 0) {
        TxtDCNo->setEnabled(false);
        lblCompName->clear();
        return;
    }
    TxtDCNo->setEnabled(true);
    // Only the caption depends on this read. If it fails, the ids are already set and the DC No
    // box stays open.
    try {
        lblCompName->setText(SourceCaption(Globals::cnSysDb, m_srcNewId, m_srcOldId));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
}

// Copies the challan with the typed number from the chosen company. The path is: build the
// request, copy, let the user choose if several match, then fill the header boxes and the lines. A
// failed or unmatched copy returns before any box or line is changed. False keeps the focus in the
// box.
bool frmDC164::dcNoLeft() {
    // Emptying the box ends the copy: the grid opens again and the incomplete mark goes, while the
    // lines already copied stay for the user to change.
    if (TxtDCNo->text().trimmed().isEmpty()) {
        ui::setTag(TxtDCNo, QString());
        m_grid->copied = false;
        m_copyIncomplete = false;
        Fg->setEnabled(true);
        return true;
    }
    CopyRequest req;
    req.folder = Paths::programFolder();
    req.srcNewId = m_srcNewId;
    req.srcOldId = m_srcOldId;
    req.key = Globals::dbKey();
    req.cnMaster = &Globals::cnMaster;
    req.newId = Globals::intNewId;
    req.dcNo = TxtDCNo->text();
    // The tag holds the source challan's id from an earlier copy, so leaving the box again hands
    // that id on with the number. An empty tag reads as 0.
    req.srcSpId = qint32(LibFun01::Val(ui::tag(TxtDCNo)));
    // The other company's files, opened once for the number and the choice among the challans it names.
    ChallanSource source;
    CopiedChallan c = CopyChallan(source, req);
    if (c.status == CopiedChallan::Ambiguous) {
        // One number names several challans there: the user chooses which.
        req.srcSpId = ChooseChallan(c.matches, this);
        // No choice made means no copy: the lines stay as they were and the box is not left.
        if (req.srcSpId <= 0) return false;
        c = CopyChallan(source, req);
    }
    source.close();
    if (c.status == CopiedChallan::Failed || c.status == CopiedChallan::NotFound) {
        if (c.status == CopiedChallan::NotFound) ui::setTag(TxtDCNo, QStringLiteral("0"));
        ui::MsgBox(c.message, docservices::ToneIcon(c.tone), c.title);
        return false;
    }
    // From here on the copy has brought data. The header boxes, the date included, take the source
    // challan's values and overwrite what was typed.
    ui::setTag(TxtDCNo, idText(c.srcSpId));
    DTPDate->setDate(c.docDate);
    TxtInvNo->setText(c.invNo);
    DTPInvDate->showDate(c.invDate);
    TxtOrderNo->setText(c.orderNo);
    DTPOrderDate->showDate(c.orderDate);
    TxtLRNo->setText(c.lrNo);
    DTPLRDate->showDate(c.lrDate);
    txtVehNo->setText(c.vehicleNo);
    TxtTnpt->setText(c.transport);
    // An open cell editor belongs to the old rows, so it is closed before the lines are replaced.
    closeEditors();
    m_grid->copied = true;
    // The lines copied so far stay, with the entry row after them.
    m_grid->load(c.lines);
    renderLines();
    // The lines that could be copied are already on view, but m_copyIncomplete makes ChkBeforeSave
    // refuse the save. It is lifted by a complete copy, by emptying the box or by a new document.
    if (c.status == CopiedChallan::ProductMissing) {
        m_copyIncomplete = true;
        ui::MsgBox(c.message + QStringLiteral("\n\n") + c.missingProduct, docservices::ToneIcon(c.tone),
                   c.title);
        return false;
    }
    m_copyIncomplete = false;
    // A completely copied challan keeps the source's lines: the grid is closed to typing and lines
    // from links cannot be mixed in.
    Fg->setEnabled(false);
    CmdLink->setEnabled(false);
    return true;
}

// The party has to be known first, since the offers are looked up for m_actId. Afterwards
// m_grid->linked, which ShowGrid sets once lines were taken, decides whether the window turns to
// linked mode. A step of 0 or less leaves the earlier m_agQDefId in place.
void frmDC164::CmdLink_Click() {
    if (m_actId <= 0) {
        ui::MsgBox(QStringLiteral("Select name of Party."), ui::mb::Information, kChallanRuleTitle);
        TxtParty->setFocus();
        return;
    }
    const qint32 step =
        docservices::LoadFromLink(this, docEntry(), 1, kChallan, m_actId, DTPDate->date(), this);
    if (step > 0) m_agQDefId = step;
    if (m_grid->linked) setLinkedMode();
    TxtCustomer->setFocus();
}

// Status "2" goes into the saved header, and ShowDocument reads it back to restore the linked
// state. Party and date are closed because the lines were chosen for them; company selection is
// closed so that no copy is laid over linked lines.
void frmDC164::setLinkedMode() {
    setWindowTitle(kLinkedCaption);
    m_docStts = QStringLiteral("2");
    for (QWidget* w : std::initializer_list<QWidget*>{CmdSelComp, DTPDate, TxtParty, CboParty})
        w->setEnabled(false);
}

// Takes the picked source lines into the model and then fills the header from the source document.
// The grid is painted even when taking them failed, so that it shows what the model now holds; the
// linked flag and the header wait for success.
void frmDC164::ShowGrid(const docservices::ArrSelPrd& lines) {
    closeEditors();
    const QList<docservices::SelPrd> picked = lines.picked();
    bool taken = false;
    try {
        taken = m_grid->takePicked(picked);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(5, e);
    }
    renderLines();
    if (!taken) return;
    m_grid->linked = true;
    LinkSourceHeader h;
    try {
        // The header comes from the first picked line alone: with lines from two documents, the
        // second one's order and transport details are not read. first() needs a non-empty list,
        // so this relies on takePicked answering true only when something was picked.
        h = ReadLinkSource(Globals::cnYear, Globals::cnDatSet, picked.first().lnkNew1Id);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(5, e);
    }
    // A field the source does not supply leaves its box as the user typed it.
    if (h.orderNo) TxtOrderNo->setText(*h.orderNo);
    if (h.orderDate) DTPOrderDate->showDate(*h.orderDate);
    if (h.invNo) TxtInvNo->setText(*h.invNo);
    if (h.invDate) DTPInvDate->showDate(*h.invDate);
    if (h.dcNo) TxtDCNo->setText(*h.dcNo);
    if (h.lrNo) TxtLRNo->setText(*h.lrNo);
    if (h.lrDate) DTPLRDate->showDate(*h.lrDate);
    if (h.vehicleNo) txtVehNo->setText(*h.vehicleNo);
    if (h.transport) TxtTnpt->setText(*h.transport);
    if (h.jobName) TxtJW->setText(*h.jobName);
    if (h.color) TxtColor->setText(*h.color);
    // Sources can lack a customer, or name one that is not found among the parties; in both cases
    // the customer boxes keep their content.
    if (h.custId && *h.custId > 0) {
        std::optional<Parties::Party> p;
        try {
            p = Parties::ById(Globals::cnMaster, Globals::intNewId, *h.custId);
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(5, e);
        }
        if (p) setAccount(true, p->actId, p->code, p->name);
    }
}

// Paints the whole grid and the net from m_grid and changes no line. Call it after each change to
// the model, or the window shows old figures.
void frmDC164::renderLines() {
    const QList<ChallanLine>& rows = m_grid->rows();
    docservices::fitRows(*Fg, int(rows.size()));
    for (int r = 1; r <= rows.size(); ++r) {
        const ChallanLine& l = rows[r - 1];
        QStringList cells(ChColCount);
        cells[ChColSrNo] = QString::number(r);
        cells[ChColCode] = l.prdCode;
        cells[ChColName] = l.prdName;
        // Without a product a row shows just its serial, code and name, so the entry row does not
        // appear with zeros for rate and amount.
        if (l.hasProduct()) {
            cells[ChColNo] = l.noText;
            cells[ChColPacking] = l.packType;
            cells[ChColQty] = l.qtyText;
            cells[ChColUnit] = l.unitName;
            cells[ChColRate] = ChFmt(l.rate);
            cells[ChColAmount] = ChFmt(l.amount);
            cells[ChColRemark] = l.remark;
            cells[ChColPrdId] = idText(l.prdId);
            cells[ChColPackId] = idText(l.packId);
            cells[ChColSrcLnkNew2Id] = QString::number(l.srcLnkNew2Id);
            cells[ChColSrcLnkNew1Id] = QString::number(l.srcLnkNew1Id);
            cells[ChColBalQty] = l.balQty.toString();
            cells[ChColOrgRate] = l.orgRate.toString();
            cells[ChColUnitId] = idText(l.unitId);
            cells[ChColSrcSrNo] = l.srcSrNo;
        }
        docservices::putRow(*Fg, r, cells);
    }
    LblNet->setText(ChFmt(m_grid->net()));
}

// Not in entry mode, no cell opens. Otherwise the model's verdict comes first, and the password is
// asked for only when the model would allow the edit, so the user is not asked in vain.
bool frmDC164::canEdit(ui::FlexGrid&, int row, int col) {
    if (!typing()) return false;
    const CellVerdict v = m_grid->canEdit(row - 1, col);
    if (!orders::ShowVerdict(v)) {
        Fg->setFocus();
        return false;
    }
    // A linked challan's rate changes only behind the edit/delete password.
    if (m_grid->linked && col == ChColRate && !VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return false;
    return true;
}

// Puts the row's present product or unit into the list before it drops down. A row beyond the
// model, or one without an id, starts with nothing selected instead of the previous row's choice.
// Editors that are not lists need no preparation.
void frmDC164::prepareEditor(ui::FlexGrid&, int row, int col, QWidget* editor) {
    auto* list = qobject_cast<QComboBox*>(editor);
    if (!list) return;
    const int i = row - 1;
    qint32 id = 0;
    if (i < m_grid->rows().size()) {
        const ChallanLine& l = m_grid->rows()[i];
        id = col == ChColName ? l.prdId : col == ChColUnit ? l.unitId : 0;
    }
    if (col != ChColPacking) list->setCurrentIndex(id > 0 ? list->findData(id) : -1);
    ui::dropList(list);
}

// Packing goes straight to the model; other columns take the shared step, which gets a way to show
// a verdict and a way to repaint. For packing, Enter with a text moves on, while a blank text or
// leaving by other means is accepted and the cursor stays.
ui::GridCommitResult frmDC164::commitCell(ui::FlexGrid&, ui::GridCommit& c) {
    using R = ui::GridCommitResult;
    if (c.col == ChColPacking) {
        if (!orders::ShowVerdict(m_grid->commitPacking(c.row - 1, c.text))) return R::Refuse;
        renderLines();
        return (c.byEnter && !c.text.isEmpty()) ? R::Accept : R::AcceptStay;
    }
    return orders::CommitGridLineCell(
        *m_grid, kLineCells, *Fg, c, [this](const CellVerdict& v) { orders::ShowVerdict(v, this); },
        [this] { renderLines(); });
}

ui::GridFocusOut frmDC164::editorFocusOut(ui::FlexGrid&, int, int col) {
    // The product list checks what it holds when left; the other editors drop it.
    return col == ChColName ? ui::GridFocusOut::Commit : ui::GridFocusOut::Cancel;
}

// Outside entry mode the row passes, so browsing a stored challan is not held up by the line
// rules.
bool frmDC164::rowCheck(ui::FlexGrid&, int row) {
    if (!typing()) return true;
    return orders::ShowVerdict(m_grid->checkRow(row - 1));
}

// The question is asked on the code and name cells of a line that has a product and stands before
// the entry row. On other cells, on the entry row or outside entry mode the text is empty.
QString frmDC164::deleteQuestion(ui::FlexGrid&, int row, int col) {
    if (!typing() || (col != ChColCode && col != ChColName)) return {};
    const int i = row - 1;
    if (i < 0 || i >= m_grid->entryRow() || !m_grid->rows()[i].hasProduct()) return {};
    return QStringLiteral("Are you sure to delete the product?");
}

// Deletion has two steps: the model drops its line here, and rowDeleted repaints once the grid has
// dropped its own row. Repainting here already would fit the grid to the shorter list before its
// own delete is done.
void frmDC164::rowAboutToBeDeleted(ui::FlexGrid&, int row) {
    m_grid->removeRow(row - 1);
}

void frmDC164::rowDeleted(ui::FlexGrid&, int) {
    renderLines();
}

ui::GridCell frmDC164::nextCell(ui::FlexGrid&, int row, int col, ui::GridCell proposed, bool) {
    // From the remark back to the code of the same row.
    if (col >= ChColRemark) return {row, ChColCode};
    return proposed;
}

// Gathers the boxes for both the check and the save. The accounts go by their held ids, with the
// texts beside them. A number box that does not hold a number gives 0, and so does lngTrnId for a
// challan not yet stored.
ChallanHeader frmDC164::header() const {
    ChallanHeader h;
    h.spId = lngTrnId;
    h.docPref = TxtDocPrefix->text();
    h.docNo = TxtDocNo->text().trimmed().toLongLong();
    h.docDate = DTPDate->date();
    h.actId = m_actId;
    h.partyCode = TxtParty->text();
    h.partyName = CboParty->currentText();
    h.custId = m_custId;
    h.custCode = TxtCustomer->text();
    h.custName = CboCustomer->currentText();
    h.jobName = TxtJW->text();
    h.color = TxtColor->text();
    h.orderNo = TxtOrderNo->text();
    h.orderDate = DTPOrderDate->shownDate();
    h.invNo = TxtInvNo->text();
    h.invDate = DTPInvDate->shownDate();
    h.transport = TxtTnpt->text();
    h.vehicleNo = txtVehNo->text();
    h.lrNo = TxtLRNo->text();
    h.lrDate = DTPLRDate->shownDate();
    h.narration = txtRmk->toPlainText();
    h.sttsId = m_docStts;
    return h;
}

// An open cell editor has to be committed before the lines are read, or the last typed cell would
// be missing from the save. A refused cell stops the save.
bool frmDC164::prepareSave() {
    return typing() && commitItemEditors();
}

// An incomplete copy is refused before the ordinary rules, since its lines might pass them and the
// missing product would go unnoticed. After that the first broken rule gives the message and the
// box to go to.
bool frmDC164::ChkBeforeSave() {
    if (m_copyIncomplete) {
        ui::MsgBox(
            QStringLiteral("The challan of the other company is not copied completely: a product is "
                           "missing in the master.\nImport the products and leave the DC No box again, "
                           "or empty it and enter the lines."),
            ui::mb::Information, kChallanRuleTitle);
        TxtDCNo->setFocus();
        return false;
    }
    const ChallanDoc doc = m_grid->toDoc(header());
    // The sales:: qualifier is needed: inside the class the bare name finds this method, which
    // takes no arguments, and would not compile.
    const ChallanCheck c = sales::ChkBeforeSave(doc, m_strict);
    if (c.ok) return true;
    ui::MsgBox(c.message, ui::mb::Information, c.title);
    QWidget* focus = nullptr;
    switch (c.field) {
    case ChallanField::Party:
        focus = TxtParty;
        break;
    case ChallanField::Customer:
        focus = TxtCustomer;
        break;
    case ChallanField::DocNo:
        focus = TxtDocNo;
        break;
    case ChallanField::JobName:
        focus = TxtJW;
        break;
    case ChallanField::Color:
        focus = TxtColor;
        break;
    case ChallanField::OrderNo:
        focus = TxtOrderNo;
        break;
    case ChallanField::InvNo:
        focus = TxtInvNo;
        break;
    case ChallanField::Transport:
        focus = TxtTnpt;
        break;
    case ChallanField::VehicleNo:
        focus = txtVehNo;
        break;
    case ChallanField::LrNo:
        focus = TxtLRNo;
        break;
    case ChallanField::Narration:
        focus = txtRmk;
        break;
    case ChallanField::Grid:
        if (c.line >= 0) Fg->moveTo(c.line + 1, ChColAmount);
        focus = Fg;
        break;
    case ChallanField::None:
        break;
    }
    if (focus) focus->setFocus();
    return false;
}

// Builds the request from the model and boxes as they stand, so whatever is to be saved must have
// reached m_grid first. The link step found by CmdLink_Click goes along.
void frmDC164::readControls() {
    m_doc.request.doc = m_grid->toDoc(header());
    m_doc.request.agQDefId = m_agQDefId;
}

// Takes the amount in words while the model still holds the lines just written; printDocument uses
// them later, when the window may have moved on.
void frmDC164::saved(const docservices::DocOutcome&) {
    m_savedWords = mdlTextPrint::GetAmtInWords(m_grid->net(), mdlTextPrint::ModeIndian);
}

// Reads the whole challan before touching a control, so a failed or missing read leaves the
// present display as it is and answers false. Then boxes, status and lines are replaced together.
bool frmDC164::ShowDocument(qint32 spId) {
    const std::optional<StoredChallan> s = readOrShow(3, [this, spId] {
        return loadShown(spId,
                         [&] { return LoadChallan(Globals::cnYear, Globals::cnMaster, context(), spId); });
    });
    if (!s) return false;
    closeEditors();
    const ChallanHeader& h = s->doc.header;
    lngTrnId = h.spId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPDate->setDate(h.docDate);
    // The accounts are shown from the stored ids and names, without a look-up, so an account no
    // longer offered in the lists is still displayed.
    setAccount(false, h.actId, h.partyCode, h.partyName);
    setAccount(true, h.custId, h.custCode, h.custName);
    TxtJW->setText(h.jobName);
    TxtColor->setText(h.color);
    TxtInvNo->setText(h.invNo);
    DTPInvDate->showDate(h.invDate);
    TxtOrderNo->setText(h.orderNo);
    DTPOrderDate->showDate(h.orderDate);
    TxtLRNo->setText(h.lrNo);
    DTPLRDate->showDate(h.lrDate);
    txtVehNo->setText(h.vehicleNo);
    TxtTnpt->setText(h.transport);
    txtRmk->setPlainText(h.narration);
    // Any stored status other than "2" is treated as "1", an ordinary challan, and the linked flag
    // and caption follow from that.
    m_docStts = h.sttsId == QLatin1String("2") ? h.sttsId : QStringLiteral("1");
    m_grid->linked = m_docStts == QLatin1String("2");
    m_grid->copied = false;
    setWindowTitle(m_grid->linked ? kLinkedCaption : kCaption);
    // The date goes in before the lines, so the model already has this challan's date when it
    // loads them.
    m_grid->docDate = h.docDate;
    m_grid->load(s->doc.lines);
    renderLines();
    documentShown({Fg});
    return true;
}

qint32 frmDC164::searchDocument() {
    return docservices::SearchDocument(DocSearch::Kind::Document, kChallan, this);
}

// Opens a stored challan for change. Copying and linking are closed, so its lines can be altered
// by hand but not replaced from another source.
void frmDC164::editStarted(const docservices::DocUse& use) {
    Fg->setReadOnlyView(false);
    TxtDCNo->setEnabled(false);
    CmdLink->setEnabled(false);
    // A challan a later document drew on keeps its date and party.
    if (use.used)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPDate, TxtParty, CboParty})
            w->setEnabled(false);
    reloadNumber();
    // The focus goes to the first box that can take it: a used challan has its date closed, and
    // the customer is the next one still open.
    if (DTPDate->isEnabled())
        DTPDate->setFocus();
    else
        TxtCustomer->setFocus();
}

QString frmDC164::deleteQuestion() const {
    return QStringLiteral("Are you sure to delete this DC?");
}

QString frmDC164::firstOfSeriesText() const {
    return QStringLiteral("First DC of the series");
}

QString frmDC164::lastOfSeriesText() const {
    return QStringLiteral("Last DC of the series");
}

QString frmDC164::noRecordsTitle() const {
    return QStringLiteral("Search DC");
}

// Otherwise the words are made from the net on display, read back from the label, together with
// the id of the challan shown. The result tells whether the print window opened.
bool frmDC164::printDocument(bool justSaved) {
    // After a save the words are those of the challan just written.
    const DocHandOver doc = justSaved ? printHandOver(kChallan, savedId(), m_savedWords)
                                      : printHandOver(kChallan, lngTrnId,
                                                      mdlTextPrint::GetAmtInWords(orders::Num(LblNet->text()),
                                                                                  mdlTextPrint::ModeIndian));
    return ModalWindow::show(QStringLiteral("RptWIPBill"), doc) != nullptr;
}

docservices::DocWindow::GridCell frmDC164::lineQuantityCell(int line) const {
    return {Fg, Fg->FixedRows() + line - 1, ChColQty};
}

// Rows are counted only if they name a product, so the blank entry row does not make an empty
// challan look filled.
bool frmDC164::holdsLines() const {
    const QList<ChallanLine>& rows = m_grid->rows();
    return std::any_of(rows.begin(), rows.end(), [](const ChallanLine& l) { return l.hasProduct(); });
}
