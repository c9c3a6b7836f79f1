/*
 * Runs the window in which accounts are created, found, changed and deleted, plus a small report
 * window with output choices. The id in a hidden label links the steps: a search fills it,
 * ShowAccount loads the account from it, and saving and deleting act on it. The buttons move the
 * window between a neutral, a viewing and an editing state, and ClearForm brings it back to
 * neutral. The Save button goes through ChkBeforeSave before ActMaster writes, and accountSaved
 * then tells listeners. QuickCreateParty enters the same path from outside with name and group
 * already filled in.
 */
#include "docservices/frmActMst.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "docservices/StoreChecks.h"
#include "docservices/frmSrchAct.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kValidation = QStringLiteral("Validation message");

void info(const QString& text, QWidget* focus) {
    ui::MsgBox(text, ui::mb::Information, kValidation);
    if (focus) focus->setFocus();
}

// Boxes of the detail frame, in the order of ActMaster::detailColumns().
const char* const kDetailBoxes[] = {"TxtAdd1",    "TxtAdd2",   "TxtCity",   "TxtPin",     "TXtState",
                                    "TxtCountry", "TxtPhoneR", "TxtPhoneO", "TxtMobile",  "TxtEmail",
                                    "TxtMURL",    "TXtCSTNo",  "TxtBSTNo",  "TxtExRegNo", "TxtEccNo",
                                    "TxtExRng",   "TxtExDiv",  "TxtExCom"};
// Runs parallel to kDetailBoxes and to the list of widths: one index stands for the same detail in
// all three, in m_details and in Account::details. A detail added, dropped or moved must change in
// each of them, together with the count of 18 in the constructor.
const char* const kDetailCaptions[] = {
    "Address1",        "Address2", "City", "Pin",     "State",   "Country",        "Phone-R", "Phone-O",
    "Mobile",          "Email",    "URL",  "CST No.", "BST No.", "Exsice Reg No.", "ECC No",  "Exsice Range",
    "Exsice Division", "ExCom"};

} // namespace

// Builds the widgets first and sets the start state last, because ClearForm reaches into the
// buttons, the header boxes and m_details, which must all exist by then.
frmActMst::frmActMst(QWidget* parent) : QWidget(parent), m_cn(Globals::cnMaster) {
    setObjectName(QStringLiteral("frmActMst"));
    setWindowTitle(QStringLiteral("Account Master"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    auto* idCaption = new QLabel(QStringLiteral("Id"), this);
    idCaption->setObjectName(QStringLiteral("lblIdCaption"));
    idCaption->hide();
    // Holds as text the id of the account being shown or edited. Empty means no account; toInt
    // then yields 0, which the reserved-id tests in cmdEdit_Click and cmdDel_Click turn away as
    // well.
    m_lblId = new QLabel(this);
    m_lblId->setObjectName(QStringLiteral("lblId"));
    m_lblId->hide();

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtActName"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("txtActCode"));
    m_grp = new QComboBox(this);
    m_grp->setObjectName(QStringLiteral("cmbGrp"));
    m_grp->setEditable(false);
    ui::Form::tint(m_grp, ui::Form::listGreen());
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("CboMType"));
    m_type->setEditable(false);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Account Name"), this), 0, 0);
    head->addWidget(m_name, 0, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Account Code"), this), 1, 0);
    head->addWidget(m_code, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Under Group"), this), 2, 0);
    head->addWidget(m_grp, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Type"), this), 2, 2);
    head->addWidget(m_type, 2, 3);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("FrameActMst"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(m_frame);
    const QList<int>& widths = ActMaster::detailWidths();
    for (int i = 0; i < 18; ++i) {
        auto* box = new QLineEdit(m_frame);
        box->setObjectName(QString::fromLatin1(kDetailBoxes[i]));
        // value(i) gives 0 for an index the width list does not have, and a box with a maximum
        // length of 0 takes no text, so the list needs an entry for each of the 18 boxes.
        box->setMaxLength(widths.value(i));
        ui::KeyFilter::install(box, ui::KeyFilter::NoApostrophe);
        auto* caption = new QLabel(QString::fromLatin1(kDetailCaptions[i]), m_frame);
        m_details << box;
        if (i < 2) {
            // The two address lines span the width.
            grid->addWidget(caption, i, 0);
            grid->addWidget(box, i, 1, 1, 3);
        } else {
            // From index 2 on, two details share a row: 2 gives row 2, column 0; 3 gives row 2,
            // column 2; 17 gives 2 + 15 / 2, so row 9, column 2. Each box sits in the column after
            // its caption.
            const int row = 2 + (i - 2) / 2;
            const int col = (i % 2) * 2;
            grid->addWidget(caption, row, col);
            grid->addWidget(box, row, col + 1);
        }
    }

    auto mk = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    };
    mk(m_cmdNew, "cmdNew", QStringLiteral("&New"));
    mk(m_cmdEdit, "cmdEdit", QStringLiteral("&Edit"));
    mk(m_cmdDel, "cmdDel", QStringLiteral("&Delete"));
    mk(m_cmdSearch, "cmdSearch", QStringLiteral("Sea&rch"));
    mk(m_cmdSave, "cmdSave", QStringLiteral("&Save"));
    mk(m_cmdCancel, "cmdCancel", QStringLiteral("&Cancel"));
    mk(m_cmdClose, "cmdClose", QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_cmdNew, m_cmdEdit, m_cmdDel, m_cmdSearch, m_cmdSave, m_cmdCancel, m_cmdClose})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);

    connect(m_cmdNew, &QPushButton::clicked, this, [this] {
        // A new account of the user's own gets a name of its own.
        m_name->setReadOnly(false);
        // The unlocking stays in this handler and out of CmdNew_Click, because QuickCreateParty
        // locks the name before it calls that method and the lock has to last.
        CmdNew_Click();
    });
    connect(m_cmdEdit, &QPushButton::clicked, this, &frmActMst::cmdEdit_Click);
    connect(m_cmdDel, &QPushButton::clicked, this, &frmActMst::cmdDel_Click);
    connect(m_cmdSearch, &QPushButton::clicked, this, &frmActMst::cmdSearch_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmActMst::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmActMst::cmdCancel_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmActMst::cmdClose_Click);
    // activated fires only when the user picks an entry, not on setCurrentIndex. Code that sets
    // the group itself therefore has to call groupChosen, as selectGroupByName does.
    connect(m_grp, &QComboBox::activated, this, [this] { groupChosen(); });

    // Load
    m_type->setEnabled(false);
    ui::Twips::place(this, 1150, 0, 9450, 6900);
    m_frame->setEnabled(false);
    m_new = false;
    m_name->setMaxLength(50);
    m_code->setMaxLength(15);
    ui::KeyFilter::install(m_name, ui::KeyFilter::NoApostrophe, true);
    ui::KeyFilter::install(m_code, ui::KeyFilter::NoApostrophe);
    // The type is chosen from its list only: typed characters are dropped.
    m_type->installEventFilter(this);
    ClearForm();
    FillLists();

    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setCancelButton(m_cmdClose);
    ui::applyKeyboardConvention(this);
}

// A combo box that is not editable jumps to an entry matching typed letters; swallowing printable
// characters, the space included, stops that. Arrow keys carry no text and Enter a control
// character, so both pass through.
bool frmActMst::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_type && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmActMst::FillLists() {
    m_grp->clear();
    m_type->clear();
    if (!m_cn.isOpen()) return;
    QList<QPair<QString, qint32>> groups;
    db::Recordset rs = m_cn.query(QStringLiteral("SELECT ActGrpId, ActGrpName FROM ActGrpMst WHERE NewId = ? "
                                                 "ORDER BY ActGrpName, ActGrpId"),
                                  {Globals::intNewId});
    for (; !rs.eof(); rs.next())
        groups.append({rs.value(1).toString(), rs.value(0).toInt()});
    rs = db::Recordset();
    if (groups.isEmpty()) {
        ui::MsgBox(QStringLiteral("There is no group defined. First add some group then proceed"),
                   ui::mb::Information, QStringLiteral("Information message"));
        return;
    }
    // A sorted list: by name as the list compares texts.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case count as equal here, and the stable sort keeps them in
        // the query's order, by name and then by id.
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& g : groups)
        m_grp->addItem(g.first, g.second);
    // Filling an empty combo box selects its first entry; -1 undoes that, so a group must be
    // chosen on purpose and ChkBeforeSave can tell when none was.
    m_grp->setCurrentIndex(-1);
    m_type->addItems(ActMaster::mTypeWords());
    m_type->setCurrentIndex(-1);
}

// Two flags give three states. (true, false) is neutral and opens New and Search; (false, false)
// is viewing and opens Edit, Delete, Search and Cancel; (false, true) is editing and opens Save
// and Cancel. Close works in each. Search is shut while editing, so it cannot replace the boxes
// under unsaved input.
void frmActMst::setButtons(bool neutral, bool editing) {
    const bool viewing = !neutral && !editing;
    m_cmdNew->setEnabled(neutral);
    m_cmdEdit->setEnabled(viewing);
    m_cmdDel->setEnabled(viewing);
    m_cmdSearch->setEnabled(neutral || viewing);
    m_cmdSave->setEnabled(editing);
    m_cmdCancel->setEnabled(editing || viewing);
    m_cmdClose->setEnabled(true);
}

void frmActMst::enableHeader(bool on) {
    m_name->setEnabled(on);
    m_code->setEnabled(on);
    m_grp->setEnabled(on);
}

// Returns to the neutral state and lifts the name lock of a quick creation. Dropping m_new matters
// as much as emptying the boxes: a later edit would otherwise be handed to the save as a new
// account.
void frmActMst::ClearForm() {
    setButtons(true, false);
    m_new = false;
    m_name->clear();
    m_name->setReadOnly(false);
    m_code->clear();
    for (QLineEdit* b : m_details)
        b->clear();
    m_lblId->clear();
    m_grp->setCurrentIndex(-1);
    enableHeader(false);
}

void frmActMst::CmdNew_Click() {
    m_new = true;
    enableHeader(true);
    setButtons(false, true);
    try {
        if (m_cn.isOpen()) m_lblId->setText(QString::number(ActMaster::ProposeId(m_cn)));
    } catch (const db::DbError&) {
        m_lblId->clear(); // the save takes the id again and says why there is none
    }
    m_name->setFocus();
    m_type->setEnabled(true);
}

void frmActMst::selectGroupByName(const QString& name) {
    const int i = m_grp->findText(name, Qt::MatchFixedString);
    m_grp->setCurrentIndex(i);
    groupChosen();
}

void frmActMst::groupChosen() {
    if (m_grp->currentIndex() < 0) return;
    m_grpType = ActMaster::GroupType(m_cn, m_grp->currentData().toInt());
    if (ActMaster::groupHasDetails(m_grpType)) m_frame->setEnabled(true);
}

bool frmActMst::HasDetails() const {
    for (const QLineEdit* b : m_details)
        if (!b->text().isEmpty()) return true;
    return false;
}

// Gives Validate only the id, name, code and group; details and type take no part in the check. A
// missing group goes in as 0. On failure the focus lands on the group list for NoGroup, on the
// code for CodeTaken and on the name for the rest.
bool frmActMst::ChkBeforeSave() {
    ActMaster::Account a;
    a.actId = m_lblId->text().toInt();
    a.name = m_name->text();
    a.code = m_code->text();
    a.grpId = m_grp->currentIndex() >= 0 ? m_grp->currentData().toInt() : 0;
    const ActMaster::Check c = ActMaster::Validate(m_cn, Globals::intNewId, a);
    if (c == ActMaster::Check::Ok) return true;
    QWidget* focus = c == ActMaster::Check::NoGroup     ? static_cast<QWidget*>(m_grp)
                     : c == ActMaster::Check::CodeTaken ? static_cast<QWidget*>(m_code)
                                                        : static_cast<QWidget*>(m_name);
    info(ActMaster::checkMessage(c), focus);
    return false;
}

// Expects ChkBeforeSave to have passed, as it reads the group without testing for an empty choice.
// A database error or a refusal leaves the boxes filled and the window in the editing state for
// another try; a written or vanished account clears the form.
void frmActMst::saveAccount() {
    ActMaster::Account a;
    a.actId = m_lblId->text().toInt();
    a.name = m_name->text();
    a.code = m_code->text();
    a.grpId = m_grp->currentData().toInt();
    for (QLineEdit* b : m_details)
        a.details << b->text();
    a.mType = m_type->currentText();
    ActMaster::Check refusal = ActMaster::Check::Ok;
    ActMaster::SaveResult r;
    try {
        r = ActMaster::Save(m_cn, Globals::intNewId, Globals::intOldId, a, m_new, &refusal);
    } catch (const db::DbError& e) {
        ui::MsgBox(ui::lines({QStringLiteral("The account could not be saved."),
                              db::ClerkText(e, db::Undone::Save)}),
                   ui::mb::Critical, QStringLiteral("Save Error"));
        return;
    }
    m_lblId->setText(QString::number(a.actId));
    if (r == ActMaster::SaveResult::Refused) {
        info(ActMaster::checkMessage(refusal), m_name);
        return;
    }
    if (r == ActMaster::SaveResult::Gone) {
        ui::MsgBox(QStringLiteral("Can't save. Somebody else has deleted this record."), ui::mb::Exclamation);
        ClearForm();
        m_type->setCurrentIndex(-1);
        return;
    }
    ClearForm();
    m_grp->setCurrentIndex(-1);
    m_type->setCurrentIndex(-1);
    // Emitted last: listeners find the window already neutral, and id and name come from the local
    // copy, since the boxes are empty by now.
    Q_EMIT accountSaved(a.actId, a.name);
}

void frmActMst::cmdSave_Click() {
    if (!ChkBeforeSave()) return;
    saveAccount();
}

// An account that is gone is reported by emptying lblId, which cmdSearch_Click tests afterwards to
// clear the form.
void frmActMst::ShowAccount() {
    const std::optional<ActMaster::Account> a = ActMaster::Load(m_cn, m_lblId->text().toInt());
    if (!a) {
        ui::MsgBox(ui::lines({QStringLiteral("Some body else might have deleted this record."),
                              QStringLiteral("Please search once again")}));
        m_lblId->clear();
        return;
    }
    m_name->setText(a->name);
    m_code->setText(a->code);
    const QString grpName =
        m_cn.scalar(QStringLiteral("SELECT ActGrpName FROM ActGrpMst WHERE ActGrpId = ?"), {a->grpId})
            .toString();
    selectGroupByName(grpName);
    for (int i = 0; i < m_details.size(); ++i)
        m_details[i]->setText(a->details.value(i));
    const int t = m_type->findText(a->mType);
    if (t >= 0 || a->mType.isEmpty()) {
        m_type->setCurrentIndex(t);
    } else {
        // A stored type outside the four words is shown as it is.
        m_type->addItem(a->mType);
        m_type->setCurrentIndex(m_type->count() - 1);
    }
}

// Inside an MDI area the parent is the QMdiSubWindow, and that frame is what must be restored and
// activated; raising this widget alone would not do it. As a free window it acts on itself.
void frmActMst::bringToFront() {
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sw->showNormal();
        if (QMdiArea* area = sw->mdiArea()) area->setActiveSubWindow(sw);
    } else {
        showNormal();
        raise();
        activateWindow();
    }
    // With a locked name the first box to type in is the code. In the neutral state both are
    // disabled and the focus is left alone.
    QLineEdit* first = m_name->isReadOnly() ? m_code : m_name;
    if (first->isEnabled()) first->setFocus(Qt::OtherFocusReason);
}

// The search hands its choice back through lblId. If that is empty afterwards, the state stays as
// it was; an id left from the account already in view makes ShowAccount read that account again.
void frmActMst::cmdSearch_Click() {
    if (runSearch) {
        runSearch(this);
    } else {
        frmSrchAct dlg(this, this);
        dlg.exec();
    }
    if (m_lblId->text().isEmpty()) return;
    ShowAccount();
    if (m_lblId->text().isEmpty()) {
        ClearForm();
        return;
    }
    setButtons(false, false);
}

// Turns a viewed account into an edited one without reading it again. m_new is left false, so
// saveAccount hands it on as a change and not as a new account.
void frmActMst::cmdEdit_Click() {
    if (m_lblId->text().toInt() <= ActMaster::kLastReserved) {
        info(QStringLiteral("Upto 30 are reserved accounts, those cannot be edited or deleted."), nullptr);
        return;
    }
    enableHeader(true);
    m_type->setEnabled(true);
    setButtons(false, true);
    m_name->setFocus();
}

void frmActMst::cmdDel_Click() {
    const qint32 id = m_lblId->text().toInt();
    if (id <= ActMaster::kLastReserved) {
        info(QStringLiteral("Upto 30 are reserved accounts, those cannot be edited or deleted."), nullptr);
        return;
    }
    try {
        // The use check comes before the question, so the user is not asked to confirm a delete
        // that cannot happen.
        if (ActMaster::IsInUse(Globals::intNewId, Globals::intOldId, id)) {
            ui::MsgBox(QStringLiteral(
                " There are some transactions posted to this account, therefore it can't be delete"));
            return;
        }
        if (ui::MsgBox(QStringLiteral("Are you sure you want to delete?"),
                       ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                       QStringLiteral("Warning")) != ui::mb::Yes)
            return;
        if (ActMaster::Delete(m_cn, id) == ActMaster::DeleteResult::Gone)
            ui::MsgBox(ui::lines({QStringLiteral("Some body else has deleted this record."),
                                  QStringLiteral("Please search again.")}));
    } catch (const db::DbError& e) {
        // Nothing is deleted when a year file cannot be read or the delete fails.
        LibFun01::ShowIfDataError(e, db::Undone::Delete, QStringLiteral("Delete Error"));
        return;
    }
    ClearForm();
}

void frmActMst::cmdCancel_Click() {
    ClearForm();
    // Must follow ClearForm, which enables New; a disabled button does not take the focus.
    m_cmdNew->setFocus();
}

void frmActMst::cmdClose_Click() {
    close();
}

frmActMstRp::frmActMstRp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmActMstRp"));
    setWindowTitle(QStringLiteral("Account Master Report"));
    ui::Twips::resize(this, 5400, 3195);
    auto* frame = new QGroupBox(QStringLiteral("Out Put"), this);
    frame->setObjectName(QStringLiteral("fraOutPut"));
    auto* opts = new QVBoxLayout(frame);
    const char* names[] = {"optScreen", "optPrinter", "optFile"};
    const QString captions[] = {QStringLiteral("&Screen"), QStringLiteral("&Printer"),
                                QStringLiteral("&File")};
    for (int i = 0; i < 3; ++i) {
        // The common parent makes the three radio buttons exclusive. None is checked at the start.
        auto* o = new QRadioButton(captions[i], frame);
        o->setObjectName(QString::fromLatin1(names[i]));
        opts->addWidget(o);
    }
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
}

namespace docservices {

frmActMst* QuickCreateParty(const QString& typedName) {
    // The parties' group, read before any window opens: a failed read stops
    // here. With no such group the list stays unchosen and the save asks for one.
    const QString group =
        LibFun01::GetFieldVal(Globals::cnMaster,
                              QStringLiteral("SELECT ActGrpName FROM ActGrpMst WHERE ActGrpId = ?"), {4})
            .toString();
    // Without a main window, or when it returns no window of this class, a free-standing one is
    // made that deletes itself on close, so no caller has to own it.
    frmActMst* w = nullptr;
    if (MDIPur* main = MDIPur::instance())
        w = qobject_cast<frmActMst*>(main->openWindow(QStringLiteral("frmActMst")));
    if (!w) {
        w = new frmActMst;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
    }
    // setText cuts the name to the box's maximum length of 50: a typed name of 60 letters keeps
    // its first 50. The save works with this shortened name in capitals, not with the text typed
    // on the entry window.
    w->txtActName()->setText(typedName.toUpper());
    w->txtActName()->setReadOnly(true);
    w->selectGroupByName(group);
    w->CmdNew_Click();
    // The entry window's check that asked is still running and puts the
    // focus back on its box when it ends (at once or from a posted call):
    // the master comes to the front after both.
    const QPointer<frmActMst> form(w);
    QTimer::singleShot(0, w, [form] {
        QTimer::singleShot(0, form, [form] {
            if (form) form->bringToFront();
        });
    });
    return w;
}

} // namespace docservices
