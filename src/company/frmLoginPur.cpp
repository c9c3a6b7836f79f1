/*
 * Checks a user name and password against the selected company and sets the menus to match. The
 * constructor opens the system database into Globals::cnSysDb; OK then uses it together with
 * Globals::cnSecurity, so a company must have been selected before. An ordinary user gets the
 * rights of their own rows, the super user gets everything unlocked, and a refused login locks the
 * menus. Globals::bLoggedIn and Globals::intUserId carry the result to the rest of the program.
 */
#include "company/frmLoginPur.h"

#include "company/FormKit.h"
#include "company/Login.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLoginPur::frmLoginPur(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmLoginPur"));
    setWindowTitle(QStringLiteral("Login ERP - Sales"));
    // The flags give a title bar without a close button; the window is left through the Close
    // button or a successful login.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    setPalette(pal);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setMinimumWidth(90);
    auto* lblUser = new QLabel(QStringLiteral("&User Name:"), this);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    lblUser->setBuddy(txtUserName);
    auto* lblPass = new QLabel(QStringLiteral("&Password:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    lblPass->setBuddy(txtPassword);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPass, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    auto* h = new QHBoxLayout(this);
    h->addWidget(picture);
    h->addLayout(grid, 1);
    // 5925 / 15 gives a width of 395 and 3015 / 15 a height of 201; showEvent passes the undivided
    // figures to formkit::place.
    resize(5925 / 15, 3015 / 15);

    ui::selectAllOnFocus(txtUserName);
    ui::selectAllOnFocus(txtPassword);
    ui::EnterTab::install(this)->setCancelButton(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { formkit::closeWindow(this); });

    // The login reads the super user's password through a connection of its own load.
    db::Connection cn;
    try {
        // The file is opened in the local connection and moved to the global one only on success.
        // If open() throws, Globals::cnSysDb keeps what it held before.
        cn.open(Globals::strSysDbPath, Globals::dbKey());
        Globals::cnSysDb = std::move(cn);
    } catch (const db::DbError& e) {
        if (!LibFun01::ShowIfBusy(e))
            LibFun01::ShowIfDataError(e, db::Undone::Open, QStringLiteral("Critical message"),
                                      QStringLiteral("The system database cannot be opened."));
    }
}

void frmLoginPur::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Runs on the first show only, so showing the window again neither moves it nor takes the
    // focus back to the name.
    if (!m_placed) {
        m_placed = true;
        formkit::place(this, 3000, 2000, 5925, 3015);
        txtUserName->setFocus();
    }
}

// Returns true only after the globals are set and the window has been closed; on false the window
// stays open for another try.
bool frmLoginPur::cmdOK_Click() {
    MDIPur* main = MDIPur::instance();
    const QString name = txtUserName->text();
    company::LoginResult r;
    try {
        // The missing company is thrown as a DbError so that it takes the same path as a failed
        // read: a message, false, and no change to login or menus.
        if (Globals::intNewId <= 0 || !Globals::cnSecurity.isOpen())
            throw db::DbError(0, QStringLiteral("No company is selected."), QStringLiteral("frmLoginPur"));
        r = company::CheckLogin(Globals::cnSysDb, Globals::cnSecurity, Globals::intNewId, name,
                                txtPassword->text());
        // Rights are applied inside the try block, before the globals change, so an error while
        // reading them still ends as a failed read and not as a login. The id comes from the
        // result because Globals::intUserId is not set yet.
        if (r.outcome == company::LoginOutcome::User)
            VLChkRgt::ApplyRights(r.userId, QString::fromLatin1(MDIPur::kCaption), Globals::cnSecurity, main,
                                  Globals::intNewId);
    } catch (const db::DbError& e) {
        // A read that failed says nothing of the name or password: the login
        // and the menus stay as they were, and the same key tries again.
        if (!LibFun01::ShowIfBusy(e))
            LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Login message"));
        return false;
    }

    // The menus of an ordinary user were set above, so that case has nothing left to do; the super
    // user's are unlocked here because no rights rows are read for that login.
    switch (r.outcome) {
    case company::LoginOutcome::SuperUser:
        VLChkRgt::UnlockMenus(main);
        break;
    case company::LoginOutcome::User:
        break;
    // Shows its own box and then falls through, so the user also sees the general refusal and the
    // menus are locked in the same way.
    case company::LoginOutcome::NoUsers:
        ui::MsgBox(QStringLiteral("Not even a single user been defined yet now.!"), ui::mb::Exclamation,
                   QStringLiteral("Login Message"));
        [[fallthrough]];
    case company::LoginOutcome::Failed:
        // This also ends an earlier login: if user 5 was logged in and a wrong password is typed,
        // the id becomes 0 and nobody is logged in.
        Globals::bLoggedIn = false;
        Globals::intUserId = 0;
        // A failed attempt leaves nobody's rights behind.
        VLChkRgt::LockMenus(main);
        ui::MsgBox(QStringLiteral("User name or Password is not correct..!"), ui::mb::Exclamation,
                   QStringLiteral("Login message"));
        return false;
    }
    // Reached only by the SuperUser and User outcomes, since the other two return above.
    Globals::bLoggedIn = true;
    Globals::intUserId = r.userId;
    if (main) main->setEnabled(true);
    ui::MsgBox(QStringLiteral("Welcome ") + name, ui::mb::Information, QStringLiteral("Login success."));
    // The panel shows the name as typed in the box, not a spelling read from the database.
    if (main) main->setPanelText(3, QStringLiteral("User: ") + name);
    formkit::closeWindow(this);
    return true;
}
