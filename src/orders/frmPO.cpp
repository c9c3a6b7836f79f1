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
#include "platform/ui/FocusBehaviour.h"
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

namespace {

const QString kCaption = QStringLiteral("Purchase Order");
const QString kLinkedCaption = QStringLiteral("Purchase Order  (Linked)");

const QString kLineFormat = QStringLiteral(
    "Sr.No|Item Code                |Descrprion                                                              "
    "|Unit         |Qty        |Rate          |Amount        |Disc Rate   |DiscVal   |E.D.%     "
    "|ED Val          |SubTotal        |Edu Cess %|Edu Cess Val |Packing Charges|Tax Type|S.Tax%    "
    "|STax Val      |Total Amount    |   |   |   |   |   |   |   |Remark                            ");
const QString kTermFormat =
    QStringLiteral("Sr.No|Terms                                  |Value                                    |   ");
const QString kExtraFormat =
    QStringLiteral("Sr. |Field Name                        |Field Value                              |Field Id|Valid");

} // namespace

frmPO::frmPO(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPO"));
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_lookups = std::make_unique<DbOrderLookups>(Globals::cnMaster, Globals::intNewId);
    m_entry = std::make_unique<PoEntry>(*m_lookups);
    buildControls();
    SetGridKinds();
    PopCombos();
    wireControls();
    lockWindow();
    clearWindow();
    NewDocument();
    try {
        m_entry->side.strict = mdlLinkQry::IsDocValidStrict(Globals::intNewId, kOrderFamily, kPurchaseOrder);
        m_entry->dutyFollows = PoDutyFollows(Globals::cnFormDef, Globals::intNewId, Globals::intLocId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
}

frmPO::~frmPO() {
    // The grids go after this part of the window: no call may reach it.
    for (ui::FlexGrid* g : {fg, fgTerm, fgExtra})
        if (g) g->setHandler(nullptr);
}

// ------------------------------------------------------------- layout

void frmPO::buildControls() {
    // The original's 8-point face, so the twips layout holds its texts.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    resize(Tw::size(11900, 7275));
    auto label = [this](const char* name, const QString& text, int left, int top, int width = 0, int height = 255) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        Tw::place(l, left, top, width ? width : 1200, height);
        return l;
    };
    auto edit = [this](const char* name, int left, int top, int width, int height = 285) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        Tw::place(e, left, top, width, height);
        return e;
    };
    auto button = [this](const char* name, const QString& text, int left, int top, int width, int height = 360) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        Tw::place(b, left, top, width, height);
        return b;
    };
    auto figure = [&](const char* name, int left, int top, int width) {
        QLabel* l = label(name, QString(), left, top, width, 270);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(0xE0, 0xFF, 0xFF));
        l->setPalette(p);
        return l;
    };

    // Header: number, dates, type, open quantity, link.
    lblOrder = label("lblOrder", QStringLiteral("Order No"), 45, 300, 795);
    cmdUp = button("cmdUp", QStringLiteral("\u25B2"), 840, 210, 300, 180);
    cmdDown = button("cmdDown", QStringLiteral("\u25BC"), 840, 390, 300, 180);
    for (QPushButton* b : {cmdUp, cmdDown}) {
        QFont f = b->font();
        f.setPointSize(6);
        f.setBold(true);
        b->setFont(f);
        b->setFocusPolicy(Qt::NoFocus);
    }
    label("lblCapPrefix", QStringLiteral("Prefix"), 1200, 20, 1215, 220);
    TxtDocPrefix = edit("TxtDocPrefix", 1200, 240, 1215);
    label("lblCapNo", QStringLiteral("No"), 2520, 20, 1245, 220);
    TxtDocNo = edit("TxtDocNo", 2520, 240, 1245);
    label("lblCapDate", QStringLiteral("Date"), 3870, 20, 1275, 220);
    DTPOrder = new ui::DatePicker(QStringLiteral("dd-MM-yyyy"), this);
    DTPOrder->setObjectName(QStringLiteral("DTPOrder"));
    Tw::place(DTPOrder, 3870, 240, 1305, 285);
    label("lblCapType", QStringLiteral("Type"), 5190, 20, 1300, 220);
    CboType = new QComboBox(this);
    CboType->setObjectName(QStringLiteral("CboType"));
    Tw::place(CboType, 5190, 240, 1300, 285);
    label("lblCapEffective", QStringLiteral("Effective Date"), 6540, 20, 1400, 220);
    DTPEffective = new ui::DatePicker(QStringLiteral("dd-MM-yyyy"), this);
    DTPEffective->setObjectName(QStringLiteral("DTPEffective"));
    Tw::place(DTPEffective, 6540, 240, 1410, 285);
    ChOpen = new QCheckBox(QStringLiteral("Open Quantity"), this);
    ChOpen->setObjectName(QStringLiteral("ChOpen"));
    Tw::place(ChOpen, 7980, 270, 1800, 255);
    CmdLink = button("CmdLink", QStringLiteral("Load from Lin&k"), 10140, 240, 1545, 330);

    // Vendor, job work and colour.
    label("lblCapVendor", QStringLiteral("Vendor"), 120, 630, 1000);
    TxtParty = edit("TxtParty", 1185, 600, 1215);
    CboParty = new QComboBox(this);
    CboParty->setObjectName(QStringLiteral("CboParty"));
    CboParty->setEditable(true);
    CboParty->setInsertPolicy(QComboBox::NoInsert);
    CboParty->setCompleter(nullptr);
    Tw::place(CboParty, 2490, 600, 5055, 300);
    label("lblCapJW", QStringLiteral("JobWork"), 7800, 630, 800);
    TxtJW = edit("TxtJW", 8640, 600, 1170);
    label("lblCapColor", QStringLiteral("Color"), 9870, 630, 520);
    TxtColor = edit("TxtColor", 10410, 600, 1275);

    // Lines.
    fg = new ui::FlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    Tw::place(fg, 90, 990, 11595, 2205);

    // Column totals under the grid.
    const struct {
        QLabel** target;
        const char* name;
        const char* caption;
        int left;
    } totals[] = {{&lblTotQty, "lblTotQty", "Quantity", 5220},   {&lblTotAmt, "lblTotAmt", "Amount", 6300},
                  {&lblTotDisc, "lblTotDisc", "Discount", 7380}, {&lblTotED, "lblTotED", "Excise Duty", 8460},
                  {&lblECess, "lblECess", "Edu Cess", 9540},     {&lblPack, "lblPack", "Packg Chrgs", 10620}};
    for (const auto& t : totals) {
        label((QByteArray("lblCap") + t.name).constData(), QString::fromLatin1(t.caption), t.left, 3260, 1060, 210)
            ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *t.target = figure(t.name, t.left, 3480, 1060);
    }
    label("lblCapStax", QStringLiteral("STaxVal"), 5220, 3780, 1060, 180)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotStax = figure("lblTotStax", 5220, 3960, 1060);
    label("lblCapNet", QStringLiteral("Net Amount"), 10380, 3780, 1300, 180)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblNetAmt = figure("LblNetAmt", 10380, 3960, 1300);
    {
        QFont f = LblNetAmt->font();
        f.setBold(true);
        LblNetAmt->setFont(f);
    }

    // Terms, remarks and extra fields.
    label("lblCapTerms", QStringLiteral("Terms & Conditions"), 90, 3290, 2500, 220);
    fgTerm = new ui::FlexGrid(this);
    fgTerm->setObjectName(QStringLiteral("fgTerm"));
    Tw::place(fgTerm, 90, 3510, 5055, 1545);
    fgExtra = new ui::FlexGrid(this);
    fgExtra->setObjectName(QStringLiteral("fgExtra"));
    Tw::place(fgExtra, 90, 5130, 5055, 1185);
    label("lblCapRemarks", QStringLiteral("Remarks"), 5985, 5500, 1000, 210);
    txtRemarks = new QPlainTextEdit(this);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    txtRemarks->setTabChangesFocus(true);
    Tw::place(txtRemarks, 5985, 5730, 5700, 600);

    // The hidden education tax and the hidden copy of the net.
    QLabel* etCap = label("lblCapET", QStringLiteral("Education Tax"), 5220, 4350, 1100);
    TxtETRate = edit("TxtETRate", 6360, 4320, 1000);
    TxtETVal = edit("TxtETVal", 7440, 4320, 1000);
    QLabel* netCap = label("lblCapNet1", QStringLiteral("Net Amount"), 5220, 4860, 600);
    LblNetAmt1 = label("LblNetAmt1", QString(), 5820, 4860, 1300);
    for (QWidget* w : std::initializer_list<QWidget*>{etCap, TxtETRate, TxtETVal, netCap, LblNetAmt1}) w->hide();
    TxtETRate->setAlignment(Qt::AlignRight);
    TxtETVal->setAlignment(Qt::AlignRight);

    // Button row.
    const struct {
        QPushButton** target;
        const char* name;
        const char* text;
        int width;
    } buttons[] = {{&cmdNew, "cmdNew", "&New", 1150},           {&cmdEdit, "cmdEdit", "&Edit", 1150},
                   {&cmdDelete, "cmdDelete", "&Delete", 1150},  {&cmdSearch, "cmdSearch", "Sea&rch", 1150},
                   {&cmdPrint, "cmdPrint", "&Print", 1150},     {&cmdSave, "cmdSave", "&Save", 1150},
                   {&cmdSavePrint, "cmdSavePrint", "S&ave && Print", 1500},
                   {&cmdCancel, "cmdCancel", "&Cancel", 1150},  {&cmdClose, "cmdClose", "C&lose", 1150}};
    int left = 90;
    for (const auto& b : buttons) {
        *b.target = button(b.name, QString::fromLatin1(b.text), left, 6450, b.width, 390);
        left += b.width + 120;
    }

    // The floating editors: the grids' own text editors and the lists they adopt.
    txtGrid = fg->textEditor();
    txtGrid->setObjectName(QStringLiteral("txtGrid"));
    txtValue = fgTerm->textEditor();
    txtValue->setObjectName(QStringLiteral("txtValue"));
    TxtExtra = fgExtra->textEditor();
    TxtExtra->setObjectName(QStringLiteral("TxtExtra"));
    auto list = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        c->setMaxVisibleItems(12);
        QPalette p = c->palette();
        p.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xC0));
        c->setPalette(p);
        return c;
    };
    CboPrd = list("CboPrd", true);
    CboUnit = list("CboUnit", true);
    CboTax = list("CboTax", false);
    CboTerm = list("CboTerm", true);

    // Tab order: header, vendor, link, lines, terms, extras, remarks, buttons.
    QList<QWidget*> order{TxtDocPrefix, TxtDocNo, DTPOrder, CboType, DTPEffective, ChOpen,     TxtParty,
                          CboParty,     CmdLink,  TxtJW,    TxtColor, fg,          fgTerm,     fgExtra,
                          txtRemarks,   cmdNew,   cmdEdit,  cmdDelete, cmdSearch,  cmdPrint,   cmdSave,
                          cmdSavePrint, cmdCancel, cmdClose};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmPO::SetGridKinds() {
    for (QLabel* l : {lblTotQty, lblTotAmt, lblTotDisc, lblTotED, lblTotStax, LblNetAmt, LblNetAmt1})
        ui::setTag(l, ui::TagVal);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtExtra, CboPrd, CboUnit, CboTerm, CboTax, txtGrid, txtValue, fg})
        ui::setTag(w, ui::TagNoEnter);

    fg->setFormatString(kLineFormat);
    fg->setSerialColumn(po::ColSrNo);
    for (int c = po::ColUnitId; c <= po::ColPendQty; ++c) fg->setColWidth(c, 0);
    fg->setEnterWrap(ui::GridEnterWrap::SameRow);
    fg->setColumnEditor(po::ColCode, ui::GridEditor::Text);
    fg->setColumnEditor(po::ColName, ui::GridEditor::Combo, CboPrd);
    fg->setColumnEditor(po::ColUnit, ui::GridEditor::Combo, CboUnit);
    fg->setColumnEditor(po::ColTaxType, ui::GridEditor::List, CboTax);
    fg->setColumnEditor(po::ColRemark, ui::GridEditor::Text);
    for (int c = po::ColQty; c <= po::ColPendQty; ++c) {
        const int kind = po::ColumnKind(c);
        if (kind == 1) fg->setColumnEditor(c, ui::GridEditor::Number);
        if (kind == 3) fg->setColumnEditor(c, ui::GridEditor::None);
    }
    for (int c = po::ColQty; c <= po::ColTotal; ++c)
        if (c != po::ColTaxType) fg->setColAlignment(c, ui::GridAlign::Right);
    fg->setRowHeightMin(Tw::fromPx(CboPrd->sizeHint().height()));

    fgTerm->setFormatString(kTermFormat);
    fgTerm->setSerialColumn(0);
    fgTerm->setColWidth(3, 0);
    fgTerm->setEnterWrap(ui::GridEnterWrap::SameRow);
    fgTerm->setColumnEditor(1, ui::GridEditor::Combo, CboTerm);
    fgTerm->setColumnEditor(2, ui::GridEditor::Text);
    fgTerm->setColumnEditor(3, ui::GridEditor::None);
    fgTerm->setRowHeightMin(Tw::fromPx(CboTerm->sizeHint().height()));

    fgExtra->setFormatString(kExtraFormat);
    fgExtra->setColWidth(3, 0);
    fgExtra->setColWidth(4, 0);
    fgExtra->setEnterWrap(ui::GridEnterWrap::SameRow);
    fgExtra->setColumnEditor(1, ui::GridEditor::None);
    fgExtra->setColumnEditor(2, ui::GridEditor::Text);
    fgExtra->setRowHeightMin(Tw::fromPx(TxtExtra->sizeHint().height()));

    for (ui::FlexGrid* g : {fg, fgTerm, fgExtra}) g->setHandler(this);
    installListTyping(CboPrd);
    installListTyping(CboUnit);
    installListTyping(CboTerm);
}

void frmPO::PopCombos() {
    CboType->addItems({QStringLiteral("BO"), QStringLiteral("SC")});
    CboType->setCurrentIndex(-1);
    CboTax->addItems({QStringLiteral("LST"), QStringLiteral("CST")});
    CboTax->setCurrentIndex(0);
    auto fill = [](QComboBox* box, const QString& sql, const QVariantList& params) {
        box->clear();
        try {
            for (db::Recordset rs = Globals::cnMaster.query(sql, params); !rs.eof(); rs.next())
                box->addItem(rs.value(1).toString(), rs.value(0));
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(2, e);
        }
        box->setCurrentIndex(-1);
    };
    fill(CboParty,
         QStringLiteral("SELECT a.ActId, a.ActName FROM ActMst a JOIN ActGrpMst g ON g.ActGrpId = a.ActGrpId "
                        "WHERE a.NewId = ? AND upper(trim(g.ActGrpType)) IN ('ASST', 'LIAB', 'EMPLY', 'PRTY', 'CASH') "
                        "ORDER BY a.ActName"),
         {Globals::intNewId});
    fill(CboPrd, QStringLiteral("SELECT PrdId, PrdName FROM PrdMst WHERE NewId = ? ORDER BY PrdName"), {Globals::intNewId});
    fill(CboTerm, QStringLiteral("SELECT TermId, TermName FROM TermMst ORDER BY TermName"), {});
    fill(CboUnit, QStringLiteral("SELECT UnitId, UnitSName FROM UnitMst ORDER BY UnitSName"), {});
}

void frmPO::wireControls() {
    ui::applyKeyboardConvention(this);
    // A grid editor starts with the key typed on its cell: no select-all over it.
    for (QLineEdit* e : {txtGrid, txtValue, TxtExtra})
        delete e->findChild<QObject*>(QStringLiteral("ui_selectAll"), Qt::FindDirectChildrenOnly);
    ui::EnterTab* enter = ui::EnterTab::of(this);
    enter->setCancelButton(cmdClose);
    ui::setCausesValidation(cmdCancel, false);
    ui::setCausesValidation(cmdClose, false);

    TxtDocPrefix->setMaxLength(20);
    TxtDocNo->setMaxLength(20);
    ui::KeyFilter::install(TxtDocPrefix, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(TxtDocNo, ui::KeyFilter::DigitsOnly);
    ui::KeyFilter::install(TxtParty, ui::KeyFilter::NoApostrophe);
    ui::KeyFilter::install(CboParty, ui::KeyFilter::NoApostrophe);
    for (QWidget* w : std::initializer_list<QWidget*>{TxtDocPrefix, TxtParty, CboParty}) w->installEventFilter(this);

    ui::Validation* v = ui::Validation::of(this);
    v->add(TxtDocPrefix, [this] {
        proposeNumber();
        return true;
    });
    v->add(TxtDocNo, [this] { return numberTyped(); });
    v->add(TxtParty, [this] { return TxtPartyValidate(); });
    v->add(CboParty, [this] { return CboPartyValidate(); });
    v->add(DTPOrder, [this] {
        const QDate fitted = LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, DTPOrder->date());
        if (fitted.isValid() && fitted != DTPOrder->date()) DTPOrder->setDate(fitted);
        return true;
    });
    connect(DTPOrder, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_entry->docDate = d; });
    connect(ChOpen, &QCheckBox::clicked, this, &frmPO::ChOpen_Click);

    connect(cmdNew, &QPushButton::clicked, this, &frmPO::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmPO::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPO::cmdDelete_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmPO::cmdSearch_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPO::cmdPrint_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmPO::cmdSave_Click);
    connect(cmdSavePrint, &QPushButton::clicked, this, &frmPO::cmdSavePrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPO::cmdCancel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPO::cmdClose_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmPO::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmPO::cmdDown_Click);
    connect(CmdLink, &QPushButton::clicked, this, &frmPO::CmdLink_Click);
}

// ------------------------------------------------------------- footer

void frmPO::renderFooter() {
    const po::Totals& t = m_entry->totals;
    const bool any = m_entry->entryRow() > 0;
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

void frmPO::ChOpen_Click() {
    hideEditors();
    m_entry->setOpenQuantity(ChOpen->isChecked());
    renderGrid();
    renderFooter();
}

void frmPO::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_firstShow) return;
    m_firstShow = false;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sw->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        sw->adjustSize();
        Tw::move(sw, 30, 0);
    }
    if (Frm_lngTrnId > 0) {
        if (ShowDocument(Frm_lngTrnId)) {
            closeBrowse();
            cmdEdit->setEnabled(true);
            cmdDelete->setEnabled(true);
            cmdPrint->setEnabled(true);
        }
        Frm_lngTrnId = 0;
    }
    TxtDocPrefix->setFocus();
}

bool frmPO::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == TxtDocPrefix && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
        if (key->key() == Qt::Key_PageUp)
            cmdUp->click();
        else
            cmdDown->click();
        return true;
    }
    // A vendor taken over from a link takes no keys.
    if ((watched == TxtParty || watched == CboParty) && m_entry->sttsId == kFromLinks) return true;
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------- state

OrderContext frmPO::context() const {
    return {Globals::intNewId, Globals::intOldId, Globals::intUserId, Globals::intLocId};
}

void frmPO::showInfo(const QString& text, const QString& title) { ui::MsgBox(text, ui::mb::Information, title); }

void frmPO::hideEditors() {
    for (ui::FlexGrid* g : {fg, fgTerm, fgExtra}) g->closeEditor();
}

void frmPO::lockWindow() {
    hideEditors();
    LibFun01::ClearLockCtrls(this);
}

void frmPO::clearWindow() {
    hideEditors();
    LibFun01::ClearCtrls(this);
    m_entry->clearLines();
    m_entry->side.clearTerms();
    m_entry->side.extras.clear();
    m_entry->openQty = false;
    m_entry->actId = 0;
    m_entry->docDate = DTPOrder->date();
    renderGrid();
    renderTerms();
    renderExtras();
    renderFooter();
}

void frmPO::toIdle() {
    lockWindow();
    clearWindow();
    NewDocument();
}

void frmPO::NewDocument() {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdNew, cmdUp, cmdDown, cmdSearch, cmdCancel, cmdClose, TxtDocNo,
                                                      TxtDocPrefix})
        w->setEnabled(true);
    hideEditors();
    setWindowTitle(kCaption);
    CboParty->setCurrentIndex(-1);
    CboParty->setEditText(QString());
    TxtParty->setProperty(ui::TagProperty, QString());
    m_entry->actId = 0;
    lngTrnId = 0;
    m_lngLnkTrn1Id = 0;
    m_bAddNew = false;
    m_editing = false;
    m_lngAgQDefId = 0;
    m_entry->newDocument();
    TxtETRate->setText(QStringLiteral("0.00"));
    for (ui::FlexGrid* g : {fg, fgTerm}) g->setReadOnlyView(false);

    try {
        m_entry->side.setExtraDefinitions(ExtraDefinitions(Globals::cnMaster, Globals::intNewId));
        TxtDocPrefix->setText(LatestPrefix(Globals::cnYear, context()));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(2, e);
    }
    renderExtras();
}

// ------------------------------------------------------------- numbering

void frmPO::proposeNumber() {
    closeBrowse();
    try {
        TxtDocNo->setText(QString::number(ProposeDocNo(Globals::cnYear, context(), TxtDocPrefix->text())));
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
}

void frmPO::reloadNumber() {
    std::optional<StoredNumber> n;
    try {
        if (lngTrnId > 0) n = ReadNumber(Globals::cnYear, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
    }
    TxtDocPrefix->setText(n ? n->docPref : QString());
    TxtDocNo->setText(n ? QString::number(n->docNo) : QString());
}

bool frmPO::numberTyped() {
    if (TxtDocNo->text().trimmed().isEmpty()) {
        TxtDocPrefix->clear();
        clearWindow();
        NewDocument();
        return true;
    }
    const QString prefix = TxtDocPrefix->text();
    const qint64 no = TxtDocNo->text().trimmed().toLongLong();
    qint32 id = 0;
    try {
        id = FindOrder(Globals::cnYear, context(), prefix, no);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    // Only active orders show here; a cancelled order's number counts as taken
    // when a new order is saved under it.
    if (id > 0 && ShowDocument(id)) {
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
        cmdSearch->setEnabled(true);
        return true;
    }
    if (ui::MsgBox(QStringLiteral("Do you want to add new Sales Order?"), ui::mb::YesNo | ui::mb::Question,
                   QStringLiteral("Question")) != ui::mb::Yes) {
        reloadNumber();
        m_bAddNew = false;
        return false;
    }
    closeBrowse();
    LibFun01::EnableCtrls(this);
    clearWindow();
    NewDocument();
    TxtDocPrefix->setText(prefix);
    TxtDocNo->setText(QString::number(no));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, TxtDocPrefix, TxtDocNo, cmdNew, cmdEdit, cmdDelete,
                                                      cmdSearch, cmdPrint})
        w->setEnabled(false);
    cmdSavePrint->setEnabled(true);
    m_bAddNew = true;
    m_entry->docDate = DTPOrder->date();
    DTPOrder->setFocus();
    return true;
}

void frmPO::cmdNew_Click() {
    proposeNumber();
    numberTyped();
}

// ------------------------------------------------------------- display

bool frmPO::ShowDocument(qint32 spOrdId) {
    std::optional<OrderDoc> doc;
    try {
        doc = LoadOrder(Globals::cnYear, Globals::cnMaster, context(), spOrdId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return false;
    }
    if (!doc || doc->header.docId != kPurchaseOrder) return false;
    hideEditors();
    const OrderHeader& h = doc->header;
    m_entry->showDocument(*doc);
    lngTrnId = h.spOrdId;
    TxtDocPrefix->setText(h.docPref);
    TxtDocNo->setText(QString::number(h.docNo));
    DTPOrder->setDate(h.docDate);
    DTPEffective->setDate(h.effDate);
    TxtJW->setText(h.jobWork);
    TxtColor->setText(h.color);
    TxtParty->setText(h.actCode);
    setParty(h.actId);
    CboParty->setCurrentIndex(-1);
    QAUtil01::SelCombo(CboParty, h.actId, QString());
    if (CboParty->currentIndex() < 0) CboParty->setEditText(h.actName);
    if (!h.ordType.isEmpty()) CboType->setCurrentIndex(CboType->findText(h.ordType));
    txtRemarks->setPlainText(h.remarks);
    ChOpen->setChecked(h.openQty);
    m_lngLnkTrn1Id = h.lnkTrn1Id;
    setWindowTitle(m_entry->linked ? kLinkedCaption : kCaption);
    renderAll();
    lngTemp = lngTrnId;
    m_bAddNew = false;
    m_editing = false;
    cmdPrint->setEnabled(true);
    for (ui::FlexGrid* g : {fg, fgTerm}) {
        g->setEnabled(true);
        g->setReadOnlyView(true);
    }
    return true;
}

// ------------------------------------------------------------- browse and search

void frmPO::browse(bool up) {
    if (m_bBrowse) {
        if (up) {
            if (m_browsePos + 1 >= m_browse.size()) {
                showInfo(QStringLiteral("Last Order of the series"));
                return;
            }
            ++m_browsePos;
        } else {
            if (m_browsePos <= 0) {
                showInfo(QStringLiteral("First order of the series"));
                return;
            }
            --m_browsePos;
        }
    } else {
        try {
            m_browse = BrowseList(Globals::cnYear, context(), TxtDocPrefix->text());
        } catch (const db::DbError& e) {
            LibFun01::ShowInfoError(3, e);
            return;
        }
        if (m_browse.isEmpty()) {
            showInfo(QStringLiteral("No records"), QStringLiteral("Search Sales Order"));
            clearWindow();
            NewDocument();
            return;
        }
        m_bBrowse = true;
        m_browsePos = 0;
        const QString typed = TxtDocNo->text().trimmed();
        if (!typed.isEmpty()) {
            for (int i = 0; i < m_browse.size(); ++i) {
                if (m_browse[i].docNo != typed.toLongLong()) continue;
                const int next = i + (up ? 1 : -1);
                if (next >= 0 && next < m_browse.size()) m_browsePos = next;
                break;
            }
        }
    }
    if (ShowDocument(m_browse[m_browsePos].spOrdId)) {
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
    }
}

void frmPO::cmdUp_Click() { browse(true); }

void frmPO::cmdDown_Click() { browse(false); }

void frmPO::cmdSearch_Click() {
    reloadNumber();
    m_bAddNew = false;
    Globals::intDocId = kPurchaseOrder;
    const qint32 chosen = docservices::SearchDocument(DocSearch::Kind::Order, kPurchaseOrder, this);
    if (chosen > 0) lngTrnId = chosen;
    if (lngTrnId > 0 && ShowDocument(lngTrnId)) {
        closeBrowse();
        cmdEdit->setEnabled(true);
        cmdDelete->setEnabled(true);
    }
}

// ------------------------------------------------------------- edit, delete, cancel

void frmPO::cmdEdit_Click() {
    if (lngTrnId <= 0) return;
    if (m_entry->sttsId.trimmed() == kFromLinks) {
        showInfo(QStringLiteral("This document has  adjusted against some other document. Hence can't Edit.\n"
                                "Instead Delete & Add New document."),
                 QStringLiteral("Validation Message"));
        return;
    }
    OrderUse use;
    try {
        use = ReadUse(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return;
    }
    if (use.forbidEdit) {
        showInfo(QStringLiteral("In Link defination it is defined that it can not be Edited."),
                 QStringLiteral("Validation Message"));
        return;
    }
    if (!VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    closeBrowse();
    LibFun01::EnableCtrls(this);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUp, cmdDown, cmdNew, cmdEdit, cmdDelete, cmdSearch, cmdPrint,
                                                      TxtDocPrefix, TxtDocNo, CmdLink})
        w->setEnabled(false);
    hideEditors();
    for (ui::FlexGrid* g : {fg, fgTerm}) g->setReadOnlyView(false);
    m_bAddNew = false;
    m_editing = true;
    if (use.used || use.scheduled)
        for (QWidget* w : std::initializer_list<QWidget*>{DTPOrder, TxtParty, CboParty, ChOpen}) w->setEnabled(false);
    reloadNumber();
    m_entry->docDate = DTPOrder->date();
    if (DTPOrder->isEnabled())
        DTPOrder->setFocus();
    else
        DTPEffective->setFocus();
}

void frmPO::cmdDelete_Click() {
    if (lngTrnId <= 0) return;
    if (!VLChkRgt::ChkEdtDelPass(Globals::intUserId)) return;
    reloadNumber();
    OrderUse use;
    try {
        use = ReadUse(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    } catch (const db::DbError& e) {
        LibFun01::ShowInfoError(3, e);
        return;
    }
    if (use.scheduled) {
        ui::MsgBox(QStringLiteral("Can't Delete. Schedule is defined for this order."), ui::mb::Critical,
                   QStringLiteral("Validation Message"));
        return;
    }
    if (use.forbidDelete) {
        ui::MsgBox(QStringLiteral("In Link defination it is defined that it can not be Deleted."), ui::mb::Critical,
                   QStringLiteral("Validation Message"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the Sales Order?"), ui::mb::YesNo | ui::mb::Question) !=
        ui::mb::Yes)
        return;
    const StoreResult r = DeleteOrder(Globals::cnYear, Globals::cnMaster, context(), lngTrnId);
    if (!r.ok) {
        ui::MsgBox(r.message, r.icon, r.title);
        return;
    }
    clearWindow();
    lockWindow();
    NewDocument();
    if (m_bBrowse) {
        try {
            m_browse = BrowseList(Globals::cnYear, context(), TxtDocPrefix->text());
        } catch (const db::DbError&) {
            m_browse.clear();
        }
        if (m_browse.isEmpty())
            closeBrowse();
        else
            m_browsePos = qBound(0, m_browsePos, int(m_browse.size()) - 1);
    }
}

// ------------------------------------------------------------- print and close

void frmPO::openPrintWindow(int docId) {
    Globals::intDocId = docId;
    Globals::lngPrnTrnId = lngTrnId;
    Globals::strAmtWords = mdlTextPrint::GetAmtInWords(m_entry->totals.net, mdlTextPrint::ModeIndian);
    if (MDIPur* main = MDIPur::instance()) {
        main->openWindow(QStringLiteral("RptSO"), [](QWidget* w) { w->setProperty("intCanceled", 0); });
        return;
    }
    if (!WindowRegistry::has(QStringLiteral("RptSO"))) {
        ui::MsgBox(QStringLiteral("This window is not available yet."), ui::mb::Information);
        return;
    }
    QWidget* w = WindowRegistry::create(QStringLiteral("RptSO"));
    if (!w) return;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setProperty("intCanceled", 0);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

void frmPO::cmdPrint_Click() {
    if (lngTrnId <= 0) return;
    reloadNumber();
    openPrintWindow(kPurchaseOrder);
}

void frmPO::cmdCancel_Click() {
    ui::Validation::clearPending(this);
    lngTrnId = 0;
    clearWindow();
    lockWindow();
    NewDocument();
    closeBrowse();
    m_bAddNew = false;
    TxtDocPrefix->setFocus();
}

void frmPO::cmdClose_Click() {
    ui::Validation::clearPending(this);
    if (ui::MsgBox(QStringLiteral("Are you sure to Quit?"), ui::mb::YesNo | ui::mb::Question) != ui::mb::Yes) return;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sw->close();
    else
        close();
}
