/*
 * Edits the data of the current company, or creates the first one when Globals::intNewId is not
 * positive. The boxes are generated from company::compInfoFields(), which pairs a box name with a
 * database column; loading, clearing and saving walk the same list and find the widgets by object
 * name. The constructor opens the system database, settles the mode in m_create and then fills the
 * boxes. Saving in create mode also makes the new company current, locks the menus and moves on to
 * the login window.
 */
#include "company/frmCompInfo.h"

#include "company/FirstCompany.h"
#include "company/FormKit.h"
#include "company/Selection.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The comparison is case sensitive, so the mixed spelling of these names must match the field list
// exactly. A box not named here becomes a single-line edit.
bool isAddressBox(const QString& box) {
    return box == QLatin1String("txtaddr") || box == QLatin1String("txtAddr2") ||
           box == QLatin1String("txtregadd") || box == QLatin1String("txtRegAdd2");
}

// A box without an entry gets an empty caption. That is the case for txtAddr2 and txtRegAdd2,
// which therefore stand unlabelled in the grid.
QString labelOf(const QString& box) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("txtname"), QStringLiteral("Name")},
        {QStringLiteral("txtsname"), QStringLiteral("Short Name")},
        {QStringLiteral("txtaddr"), QStringLiteral("Address")},
        {QStringLiteral("txtcity"), QStringLiteral("City")},
        {QStringLiteral("txtpin"), QStringLiteral("Pin Code")},
        {QStringLiteral("txtstate"), QStringLiteral("State")},
        {QStringLiteral("txtphone"), QStringLiteral("Phone")},
        {QStringLiteral("txtfax"), QStringLiteral("Fax")},
        {QStringLiteral("txtemail"), QStringLiteral("Email")},
        {QStringLiteral("txturl"), QStringLiteral("URL")},
        {QStringLiteral("txtregadd"), QStringLiteral("Registered Office Address")},
        {QStringLiteral("txtregcity"), QStringLiteral("City")},
        {QStringLiteral("txtregpin"), QStringLiteral("Pin Code")},
        {QStringLiteral("txtcstno"), QStringLiteral("CST No.")},
        {QStringLiteral("txtmstno"), QStringLiteral("LST No.")},
        {QStringLiteral("txtexrgno"), QStringLiteral("Excise Reg No")},
        {QStringLiteral("txteccno"), QStringLiteral("ECC No.")},
        {QStringLiteral("txtexrange"), QStringLiteral("Excise Range")},
        {QStringLiteral("txtexdiv"), QStringLiteral("Excise Division")},
        {QStringLiteral("txtexcomm"), QStringLiteral("Excise Commisionarate")},
    };
    return labels.value(box);
}

// Two password boxes; the password when they agree and OK was pressed.
std::optional<QString> askPassword(QWidget* parent) {
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgSuperUserPass"));
    dlg.setWindowTitle(QStringLiteral("Super user password"));
    auto* form = new QFormLayout(&dlg);
    form->addRow(new QLabel(QStringLiteral("The super user \"su\" has no password yet. Give one:"), &dlg));
    auto* pass = new QLineEdit(&dlg);
    pass->setObjectName(QStringLiteral("txtSuPass"));
    pass->setEchoMode(QLineEdit::Password);
    auto* confirm = new QLineEdit(&dlg);
    confirm->setObjectName(QStringLiteral("txtSuConfirm"));
    confirm->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Password:"), pass);
    form->addRow(QStringLiteral("&Confirm Password:"), confirm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // The dialog is accepted only from the last branch, so a blank or differing entry keeps it
    // open for another try. Capturing locals by reference works because exec() below does not
    // return before the dialog ends.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (pass->text().trimmed().isEmpty()) {
            ui::MsgBox(QStringLiteral("Enter the password."), ui::mb::Information,
                       QStringLiteral("Validation Message"));
            pass->setFocus();
        } else if (pass->text() != confirm->text()) {
            ui::MsgBox(QStringLiteral("The password and its confirmation differ."), ui::mb::Information,
                       QStringLiteral("Validation Message"));
            confirm->setFocus();
        } else {
            dlg.accept();
        }
    });
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // Trimming serves only the blank test; the password is returned as typed, including spaces at
    // either end.
    return pass->text();
}

} // namespace

frmCompInfo::frmCompInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCompInfo"));
    setWindowTitle(QStringLiteral("Company Information"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    // The object name set here is the key by which boxText() and setBoxText() find the widget
    // later, so it must equal the name in the field list.
    for (const company::CompField& f : company::compInfoFields()) {
        const QString box = QString::fromLatin1(f.box);
        QWidget* w;
        if (isAddressBox(box)) {
            auto* e = new QPlainTextEdit(this);
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Without this, Tab would type a tab character into the address instead of moving to
            // the next box.
            e->setTabChangesFocus(true);
            e->setFixedHeight(40);
            w = e;
        } else {
            w = new QLineEdit(this);
        }
        w->setObjectName(box);
        const QString caption = labelOf(box);
        auto* lbl = new QLabel(caption, this);
        lbl->setBuddy(w);
        grid->addWidget(lbl, row, col);
        grid->addWidget(w, row, col + 1);
        // Fields fill rows 0 to 10 downwards, label and box side by side. The twelfth field starts
        // again at row 0 with its label in column 2 and its box in column 3; row 11 stays free for
        // the accounting period.
        if (++row == 11) {
            row = 0;
            col = 2;
        }
    }
    auto* lblPeriod = new QLabel(QStringLiteral("Accounting period "), this);
    // A date typed as clerks write it, like every date box.
    m_period = new ui::DatePicker(QStringLiteral("dd/MM/yyyy"), this);
    m_period->setObjectName(QStringLiteral("DTPicker1"));
    lblPeriod->setBuddy(m_period);
    grid->addWidget(lblPeriod, 11, 0);
    grid->addWidget(m_period, 11, 1);

    cmdsave = new QPushButton(QStringLiteral("&Save"), this);
    cmdsave->setObjectName(QStringLiteral("cmdsave"));
    cmdclose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdclose->setObjectName(QStringLiteral("cmdclose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdsave);
    buttons->addWidget(cmdclose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    // 9375 / 15 gives a width of 625 and 6870 / 15 a height of 458. showEvent passes the same two
    // figures undivided to formkit::place, so change them together.
    resize(9375 / 15, 6870 / 15);

    ui::EnterTab::install(this)->setCancelButton(cmdclose);
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdsave_Click(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { formkit::closeWindow(this); });
    // Must come after the loop that creates the boxes. The pointer is used unchecked, so the field
    // list has to keep a txtname entry that is a single-line edit.
    auto* name = findChild<QLineEdit*>(QStringLiteral("txtname"));
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& t) { cmdsave->setEnabled(!t.isEmpty()); });

    // Set as a member so that it can be exchanged after construction; createFirstCompany() calls
    // whatever is stored here.
    askSuperUserPassword = [this] { return askPassword(this); };

    // When the open fails the window is still built: search() returns at once on a closed
    // connection, the boxes stay empty and Save is disabled.
    try {
        m_cn.open(Paths::programFile(QStringLiteral("VLSYSDB.MDB")), Globals::dbKey());
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Company Information"));
    }
    // With no company current there is no row to edit: Save creates the first company.
    m_create = Globals::intNewId <= 0;
    // The date is used only when a company is created. It is not part of values(), so an edit
    // neither reads nor writes it.
    m_period->setEnabled(m_create);
    // Relies on m_create being set already, because search() loads nothing in create mode.
    search();
    // Needed besides the textChanged connection: when the name stays empty no signal is sent, and
    // the button would keep its initial enabled state.
    cmdsave->setEnabled(!name->text().isEmpty());
}

void frmCompInfo::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window can be shown more than once; position and focus are set the first time only, so a
    // place chosen by the user afterwards is kept.
    if (!m_placed) {
        m_placed = true;
        formkit::place(this, 1000, 0, 9375, 6870);
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("txtname"))) name->setFocus();
    }
}

// Tries the two widget kinds the constructor creates. An unknown box name also gives an empty
// string, so the caller cannot tell it from an empty box.
QString frmCompInfo::boxText(const QString& box) const {
    if (auto* e = findChild<QLineEdit*>(box)) return e->text();
    if (auto* p = findChild<QPlainTextEdit*>(box)) return p->toPlainText();
    return {};
}

void frmCompInfo::setBoxText(const QString& box, const QString& text) {
    if (auto* e = findChild<QLineEdit*>(box)) {
        e->setText(text);
        // Shows the beginning of a long text; setText would leave the cursor, and with it the
        // visible part, at the end.
        e->setCursorPosition(0);
    } else if (auto* p = findChild<QPlainTextEdit*>(box))
        p->setPlainText(text);
}

// The keys are column names, not box names; search() reads the loaded values by the same keys.
company::CompValues frmCompInfo::values() const {
    company::CompValues v;
    for (const company::CompField& f : company::compInfoFields())
        v.insert(QString::fromLatin1(f.column), boxText(QString::fromLatin1(f.box)));
    return v;
}

void frmCompInfo::search() {
    if (m_create || !m_cn.isOpen()) return;
    try {
        // When no row is found, v is empty and the boxes are blanked. That empties txtname too,
        // and its textChanged handler then disables Save.
        const std::optional<company::CompValues> v = company::LoadCompany(m_cn, Globals::intNewId);
        for (const company::CompField& f : company::compInfoFields())
            setBoxText(QString::fromLatin1(f.box), v ? v->value(QString::fromLatin1(f.column)) : QString());
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Company Information"));
    }
}

// Leaves the company name and the second address boxes as they are. Since txtname is kept, the
// state of the Save button does not change.
void frmCompInfo::clear() {
    for (const company::CompField& f : company::compInfoFields()) {
        const QString box = QString::fromLatin1(f.box);
        if (box == QLatin1String("txtname") || box == QLatin1String("txtAddr2") ||
            box == QLatin1String("txtRegAdd2"))
            continue;
        setBoxText(box, QString());
    }
}

bool frmCompInfo::cmdsave_Click() {
    // The button is disabled for an empty name, but this method is public and can be called
    // without it. A name made of blanks passes, as the text is not trimmed.
    if (boxText(QStringLiteral("txtname")).isEmpty()) return false;
    if (m_create) return createFirstCompany();
    try {
        // A false result means there was no row left to update, which is told apart from a
        // database error arriving as an exception. In both cases the boxes keep what was typed.
        if (!company::SaveCompany(m_cn, Globals::intNewId, values())) {
            ui::MsgBox(QStringLiteral("Can't save. Somebody else has deleted this record."), ui::mb::Critical,
                       QStringLiteral("Save Error"));
            return false;
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    ui::MsgBox(QStringLiteral("Record Saved"));
    return true;
}

bool frmCompInfo::createFirstCompany() {
    std::optional<QString> suPass;
    try {
        // The question comes before anything is created, so cancelling it leaves no half-made
        // company. If a password exists already, suPass stays empty and is passed on that way.
        if (!company::SuperUserPasswordSet(m_cn)) {
            // An empty function counts as a cancelled prompt.
            suPass = askSuperUserPassword ? askSuperUserPassword() : std::nullopt;
            if (!suPass) {
                ui::MsgBox(QStringLiteral("The company was not created: the super user needs a password."),
                           ui::mb::Information, QStringLiteral("Validation Message"));
                return false;
            }
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    const company::CreateOutcome made = company::CreateFirstCompany(m_cn, values(), m_period->date(), suPass);
    // CreateFirstCompany reports failure through ok and message, so the call stands outside the
    // try block above.
    if (!made.ok) {
        ui::MsgBox(made.message, ui::mb::Critical, QStringLiteral("Save Error"));
        return false;
    }
    ui::MsgBox(QStringLiteral("Record Saved"));

    // The new company becomes current at once and the login follows.
    const company::SelectOutcome sel = company::SelectCompany(m_cn, made.newId, made.oldId);
    if (!sel.ok) {
        ui::MsgBox(sel.message, sel.flags, sel.title);
        return false;
    }
    // From here on the window would edit instead of create, and the date is locked to match.
    m_create = false;
    m_period->setEnabled(false);
    MDIPur* main = MDIPur::instance();
    if (main) {
        // Menus are locked before the login opens, so no rights are in force for the new company
        // until somebody logs in. The year panel reads the Globals dates, so it has to follow the
        // selection.
        VLChkRgt::LockMenus(main);
        main->setPanelText(1, sel.companyName);
        main->setPanelText(2, company::yearPanelText(Globals::dtYearFrDt, Globals::dtYearToDt));
    }
    // Nothing after this call touches a member; main was fetched earlier and is all that is needed
    // to open the login.
    formkit::closeWindow(this);
    if (main) main->openWindow(QStringLiteral("frmLoginPur"));
    return true;
}
