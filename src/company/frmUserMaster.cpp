/*
 * Lists the users of the current company with buttons to add, edit, delete and print, and holds
 * the dialog that edits one user. The list opens cnSecure when it first fills and lends it by
 * reference to the dialog, so the connection must outlive the dialog. A row's user id travels in
 * the hidden fourth column, which editing and deleting read back. After either one the list is
 * read again from the database. In the dialog, leaving the name box checks the name early, and
 * SaveUser checks the whole entry before it writes.
 */
#include "company/frmUserMaster.h"

#include "company/FormKit.h"
#include "company/Users.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "core/MDIPur.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kValidation = QStringLiteral("Validation Message");
}

frmUserMaster::frmUserMaster(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmUserMaster"));
    setWindowTitle(QStringLiteral("User Master"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    lvwTermMst = new QTreeWidget(this);
    lvwTermMst->setObjectName(QStringLiteral("lvwTermMst"));
    lvwTermMst->setRootIsDecorated(false);
    lvwTermMst->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwTermMst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTermMst->setHeaderLabels({QStringLiteral("Sr. No."), QStringLiteral("User Name"),
                                 QStringLiteral("User Short Name"), QStringLiteral("User Id")});
    // Integer division by 15 scales the form's measures to pixels: 700 / 15 gives 46 and 2500 / 15
    // gives 166.
    lvwTermMst->setColumnWidth(0, 700 / 15);
    lvwTermMst->setColumnWidth(1, 2500 / 15);
    lvwTermMst->setColumnWidth(2, 2500 / 15);
    lvwTermMst->setColumnHidden(3, true);
    lvwTermMst->header()->setSectionsClickable(true);
    // A click sorts once and in ascending order; a second click on the same column does not
    // reverse it. Automatic sorting stays off, so the next fill restores the order ListUsers
    // returns.
    connect(lvwTermMst->header(), &QHeaderView::sectionClicked, this,
            [this](int col) { lvwTermMst->sortItems(col, Qt::AscendingOrder); });

    lblTermId = new QLabel(this);
    lblTermId->setObjectName(QStringLiteral("lblTermId"));
    lblTermId->hide();

    const QString captions[5] = {QStringLiteral("&New"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                                 QStringLiteral("&Print"), QStringLiteral("&Close")};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new QPushButton(captions[i], this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        buttons->addWidget(Command1[i]);
    }
    auto* v = new QVBoxLayout(this);
    v->addWidget(lvwTermMst);
    v->addLayout(buttons);
    resize(6480 / 15, 6135 / 15);

    connect(Command1[0], &QPushButton::clicked, this, &frmUserMaster::cmdNew_Click);
    connect(Command1[1], &QPushButton::clicked, this, &frmUserMaster::cmdEdit_Click);
    connect(Command1[2], &QPushButton::clicked, this, &frmUserMaster::DeleteUser);
    connect(Command1[3], &QPushButton::clicked, this, &frmUserMaster::cmdPrint_Click);
    // Closing the list also closes the user report window when the main window has it open.
    connect(Command1[4], &QPushButton::clicked, this, [this] {
        if (MDIPur* main = MDIPur::instance())
            if (QWidget* rpt = main->findWindow(QStringLiteral("RptUserMst"))) formkit::closeWindow(rpt);
        formkit::closeWindow(this);
    });
    connect(lvwTermMst, &QTreeWidget::itemDoubleClicked, this, [this] { cmdEdit_Click(); });
    ui::EnterTab::install(this)->setCancelButton(Command1[4]);

    // exec blocks until the dialog is closed, so openEntry can reload the list as soon as this
    // returns.
    runEntry = [](frmUserMaster* list, int userId) {
        frmUserEntry dlg(list->cnSecure, userId, list);
        dlg.exec();
    };

    PopUserList();
}

void frmUserMaster::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first showing places the window, so later ones leave it where the user moved it.
    if (!m_placed) {
        m_placed = true;
        formkit::place(this, 2800, 500, 6480, 6135);
        lvwTermMst->setFocus();
    }
}

void frmUserMaster::keyPressEvent(QKeyEvent* e) {
    // The key deletes only while the list itself has the focus; otherwise it goes on to the base
    // class.
    if (e->key() == Qt::Key_Delete && lvwTermMst->hasFocus()) {
        DeleteUser();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmUserMaster::PopUserList() {
    lvwTermMst->setSortingEnabled(false);
    // A list that could not be read says so and is read again when the clerk
    // goes into it; only a list read says that there is no user.
    ListFill::fill(
        lvwTermMst,
        [this] {
            // Clearing the rows and disabling Edit and Delete comes before the read, so an empty
            // result or a failed read leaves no stale row to act on.
            lvwTermMst->clear();
            Command1[1]->setEnabled(false);
            Command1[2]->setEnabled(false);
            // The connection is opened on the first fill and then kept, for later fills, the
            // dialog and deletion.
            if (!cnSecure.isOpen()) cnSecure.open(Globals::strSecDbPath, Globals::dbKey());
            const QList<company::UserRow> users = company::ListUsers(cnSecure, Globals::intNewId);
            if (users.isEmpty()) {
                ui::MsgBox(QStringLiteral("There is no record in the User master"));
                return;
            }
            int n = 0;
            for (const company::UserRow& u : users)
                new QTreeWidgetItem(lvwTermMst,
                                    {QString::number(++n), u.name, u.sName, QString::number(u.userId)});
            // The first row becomes current so that Edit and Delete have a target at once; the
            // empty case has already returned, so the row exists.
            lvwTermMst->setCurrentItem(lvwTermMst->topLevelItem(0));
            Command1[1]->setEnabled(true);
            Command1[2]->setEnabled(true);
        },
        [](const std::exception& e) {
            LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("User Master"));
        });
}

int frmUserMaster::selectedUserId() const {
    QTreeWidgetItem* it = lvwTermMst->currentItem();
    return it ? it->text(3).toInt() : 0;
}

// Both New and Edit come through here. The list is reloaded whether the dialog saved or was
// cancelled, which moves the selection back to the first row.
void frmUserMaster::openEntry(int userId) {
    lblTermId->setText(userId > 0 ? QString::number(userId) : QString());
    if (runEntry) runEntry(this, userId);
    PopUserList();
    lvwTermMst->setFocus();
}

void frmUserMaster::cmdNew_Click() {
    openEntry(0);
}

void frmUserMaster::cmdEdit_Click() {
    const int id = selectedUserId();
    // Without this check an empty selection would pass 0 and open the dialog for a new user.
    if (id > 0) openEntry(id);
}

void frmUserMaster::DeleteUser() {
    const int id = selectedUserId();
    QString why;
    // An id of 0, when no row is selected, goes into this check too. The signed-in user's id is
    // passed along, and the text in `why` is shown on refusal.
    if (!company::CanDeleteUser(id, Globals::intUserId, &why)) {
        ui::MsgBox(why, ui::mb::Information, kValidation);
        lvwTermMst->setFocus();
        return;
    }
    // DefaultButton2 makes No the default answer, so a stray Enter does not delete.
    if (ui::MsgBox(QStringLiteral("Are you sure to delete the entry?"),
                   ui::mb::YesNo | ui::mb::Question | ui::mb::DefaultButton2,
                   QStringLiteral("Confirmation Message")) != ui::mb::Yes) {
        lvwTermMst->setFocus();
        return;
    }
    try {
        company::DeleteUser(cnSecure, id);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Delete, QStringLiteral("Delete Error"));
    }
    // The list is reloaded after a failed delete as well, so it shows what the database holds.
    PopUserList();
    lvwTermMst->setFocus();
}

void frmUserMaster::cmdPrint_Click() {
    if (MDIPur* main = MDIPur::instance()) main->openWindow(QStringLiteral("RptUserMst"));
}

frmUserEntry::frmUserEntry(db::Connection& cnSecure, int userId, QWidget* parent)
    : QDialog(parent), m_cn(cnSecure) {
    setObjectName(QStringLiteral("frmUserEntry"));
    setWindowTitle(QStringLiteral("Add/Edit User Entry"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* grid = new QGridLayout;
    auto box = [&](const char* name, const QString& caption, int row, bool password) {
        return formkit::labelledEdit(this, grid, name, caption, row, password);
    };
    txtCode = box("txtCode", QStringLiteral("User Code :"), 0, false);
    txtName = box("txtName", QStringLiteral("Name :"), 1, false);
    txtSName = box("txtSName", QStringLiteral("Short Name :"), 2, false);
    txtPass = box("txtPass", QStringLiteral("Passward:"), 3, true);
    txtConfirmPass = box("txtConfirmPass", QStringLiteral("Confirm Passward"), 4, true);
    lblTerm1Id = new QLabel(this);
    lblTerm1Id->setObjectName(QStringLiteral("lblTerm1Id"));
    lblTerm1Id->hide();
    Command1[0] = new QPushButton(QStringLiteral("&Save"), this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[1]->setObjectName(QStringLiteral("Command1_1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);
    resize(5670 / 15, 3105 / 15);

    ui::selectAllOnFocus(txtName);
    ui::EnterTab::install(this)->setCancelButton(Command1[1]);
    txtName->installEventFilter(this);
    connect(Command1[0], &QPushButton::clicked, this, [this] { SaveUser(); });
    connect(Command1[1], &QPushButton::clicked, this, &QDialog::reject);

    if (userId > 0) {
        // The hidden label carries the id of the user being edited. For a new user it stays empty,
        // which toInt reads as 0; ValidateName and SaveUser both take the id from here.
        lblTerm1Id->setText(QString::number(userId));
        try {
            if (auto u = company::LoadUser(m_cn, userId)) {
                txtCode->setText(u->code);
                txtName->setText(u->name);
                txtSName->setText(u->sName);
            }
        } catch (const db::DbError& e) {
            LibFun01::ShowIfDataError(e, db::Undone::Read);
        }
        // A stored password is never shown: empty boxes keep it.
        txtPass->setPlaceholderText(QStringLiteral("(unchanged)"));
    }
    txtName->setFocus();
}

bool frmUserEntry::eventFilter(QObject* o, QEvent* e) {
    if (o == txtName) {
        // The apostrophe key is not taken in the name.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QLatin1String("'"))
            return true;
        // The name is checked when the focus leaves the box, except while a message from this
        // dialog is up, while the dialog is hidden, or when the focus went to Cancel. Without the
        // m_validating test the message box, which takes the focus itself, could start the check
        // again.
        if (e->type() == QEvent::FocusOut && !m_validating && isVisible() && !Command1[1]->hasFocus())
            ValidateName();
    }
    return QDialog::eventFilter(o, e);
}

bool frmUserEntry::ValidateName() {
    // An empty name passes here, so the user can leave the box; CheckUserEntry gets it at the
    // save.
    if (txtName->text().isEmpty()) return true;
    bool takenName = false;
    try {
        takenName = company::UserNameTaken(m_cn, txtName->text(), lblTerm1Id->text().toInt());
    } catch (const db::DbError&) {
        return true; // the save checks again
    }
    if (!takenName) return true;
    m_validating = true;
    ui::MsgBox(QStringLiteral("User Name already exist"), ui::mb::Information, kValidation);
    // The refused name is cleared and the focus brought back while m_validating is still set.
    txtName->clear();
    txtName->setFocus();
    m_validating = false;
    return false;
}

// Works in three steps: check the entry, decide whether a password is written, then save. A
// refusal or an error returns false with the dialog still open, so what was typed can be
// corrected.
bool frmUserEntry::SaveUser() {
    const int id = lblTerm1Id->text().toInt();
    std::optional<company::UserRefusal> refusal;
    try {
        refusal = company::CheckUserEntry(m_cn, id, txtCode->text(), txtName->text(), txtSName->text(),
                                          txtPass->text(), txtConfirmPass->text());
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Validation error"));
        return false;
    }
    if (refusal) {
        // Raised here too, because both the box and the setFocus below can take the focus from the
        // name box and start a second check.
        m_validating = true;
        ui::MsgBox(refusal->text, ui::mb::Information, refusal->title);
        // The refusal names the box by its object name; when no such child is found the focus is
        // left alone.
        if (auto* box = findChild<QLineEdit*>(refusal->focus)) {
            if (refusal->clearFocus) box->clear();
            box->setFocus();
        }
        m_validating = false;
        return false;
    }
    std::optional<QString> password;
    // For user 7 with both boxes empty the password stays unset, which is different from an empty
    // one. For a new user, id 0, it is set whatever the boxes hold.
    if (id == 0 || !txtPass->text().isEmpty() || !txtConfirmPass->text().isEmpty())
        password = txtPass->text();
    int saved = 0;
    try {
        saved = company::SaveUser(m_cn, Globals::intNewId, id, txtCode->text(), txtName->text(),
                                  txtSName->text(), password);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    // From here on the dialog holds the stored user's id, so a new entry no longer counts as id 0.
    lblTerm1Id->setText(QString::number(saved));
    ui::MsgBox(QStringLiteral("User Entry Saved."));
    txtName->setReadOnly(true);
    Command1[0]->setEnabled(false);
    accept();
    return true;
}
