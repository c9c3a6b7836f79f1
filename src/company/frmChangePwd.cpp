/*
 * Changes the login password of the user held in Globals::intUserId. The window is built only when
 * somebody is logged in; it shows the user's name and keeps its own connection to the users' file.
 * Save runs in two steps, first checking the three typed passwords, then storing the new one, and
 * each step reports its own database errors. The window closes only after the password has been
 * stored.
 */
#include "company/frmChangePwd.h"

#include "company/FormKit.h"
#include "company/Users.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The constructor is private, so this check cannot be bypassed. The window is built without a
// parent, so the returned pointer is the caller's to manage.
frmChangePwd* frmChangePwd::create() {
    if (Globals::intUserId == 0) {
        ui::MsgBox(QStringLiteral("No user has been log on currently."), ui::mb::Information,
                   QStringLiteral("Informative message"));
        return nullptr;
    }
    return new frmChangePwd;
}

frmChangePwd::frmChangePwd() {
    setObjectName(QStringLiteral("frmChangePwd"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    auto box = [&](const char* name, const QString& caption, int row, bool password) {
        return formkit::labelledEdit(frame, grid, name, caption, row, password);
    };
    txtUsrName = box("txtUsrName", QStringLiteral("&User Name :"), 0, false);
    txtUsrName->setMaxLength(25);
    txtOldPass = box("txtOldPass", QStringLiteral("Old Password :"), 1, true);
    txtNewPass = box("txtNewPass", QStringLiteral("New &Password :"), 2, true);
    txtConPass = box("txtConPass", QStringLiteral("Confirm &New Password "), 3, true);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdSave);
    h->addWidget(cmdClose);
    v->addLayout(h);

    ui::EnterTab::install(this)->setCancelButton(cmdClose);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Zero was refused in create(), so the else branch serves negative ids: they get the fixed
    // name "su" and an editable name box, and openUsers() then reads no name for them.
    if (Globals::intUserId > 0) {
        txtUsrName->setReadOnly(true);
        txtUsrName->setMaxLength(25);
        for (QLineEdit* e : {txtOldPass, txtNewPass, txtConPass})
            e->setMaxLength(20);
    } else {
        txtUsrName->setText(QStringLiteral("su"));
    }
    // A failed open is reported but the window still appears, with the name left empty; for a
    // positive id cmdSave_Click calls openUsers() again.
    try {
        openUsers();
    } catch (const db::DbError& e) {
        if (!LibFun01::ShowIfBusy(e))
            LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Change Password"));
    }
    adjustSize();
}

void frmChangePwd::openUsers() {
    // Safe to call repeatedly: an open connection is kept, and the name is read only while its box
    // is empty.
    if (!m_cn.isOpen()) m_cn.open(Globals::strSecDbPath, Globals::dbKey());
    if (Globals::intUserId > 0 && txtUsrName->text().isEmpty())
        if (auto u = company::LoadUser(m_cn, Globals::intUserId)) {
            // The limit is for typing: a longer name from the user box is shown whole.
            txtUsrName->setMaxLength(std::max(txtUsrName->maxLength(), int(u->name.size())));
            // setText cuts text at the maximum length, so the limit has to be raised first: a name
            // of 30 characters lifts it from 25 to 30, one of 10 leaves it at 25.
            txtUsrName->setText(u->name);
        }
}

bool frmChangePwd::cmdSave_Click() {
    const int user = Globals::intUserId;
    company::PwdCheck check;
    try {
        // The users' file that could not be opened with the window is opened now.
        if (user > 0) openUsers();
        // Both connections go to the check. OldWrong and ConfirmDiffers are the results that stop
        // the save below; whatever else it returns goes on to StorePassword.
        check = company::CheckPasswordChange(Globals::cnSysDb2, m_cn, user, txtOldPass->text(),
                                             txtNewPass->text(), txtConPass->text());
    } catch (const db::DbError& e) {
        // A check that could not run writes nothing; a busy file is no validation error.
        if (!LibFun01::ShowIfBusy(e))
            LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Validation error"));
        return false;
    }
    if (check == company::PwdCheck::OldWrong) {
        const QString text = ui::lines(
            {QStringLiteral("Old password is incorrect."), QStringLiteral("Passwords are case sensitive.")});
        // The id -1 gets a plain box without title or icon; the wording is the same for both.
        if (user == -1)
            ui::MsgBox(text, ui::mb::OKOnly);
        else
            ui::MsgBox(text, ui::mb::Critical, QStringLiteral("Change Password"));
        txtOldPass->setFocus();
        return false;
    }
    if (check == company::PwdCheck::ConfirmDiffers) {
        ui::MsgBox(QStringLiteral("New Password and Confirm New Password are not same."), ui::mb::Critical,
                   QStringLiteral("Change Password"));
        txtNewPass->setFocus();
        // Puts the cursor behind the typed text without selecting it, so the next key adds to the
        // password instead of replacing it.
        txtNewPass->end(false);
        return false;
    }
    try {
        company::StorePassword(Globals::cnSysDb2, m_cn, user, txtNewPass->text());
    } catch (const db::DbError& e) {
        // The window stays open with the typed passwords in place, so Save can be pressed again.
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    ui::MsgBox(QStringLiteral("Your password has been changed."), ui::mb::Information,
               QStringLiteral("Change Password"));
    close();
    return true;
}
