#pragma once
// The password change of the user logged in.

#include "platform/db/Db.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

class frmChangePwd : public QWidget {
    Q_OBJECT
public:
    // Refuses (after its box) when nobody is logged in: returns nullptr.
    static frmChangePwd* create();

    bool cmdSave_Click();

private:
    frmChangePwd();
    // Opens the users' file and shows the user's name, where not done yet.
    // Throws db::DbError.
    void openUsers();
    db::Connection m_cn;
    QLineEdit* txtUsrName;
    QLineEdit* txtOldPass;
    QLineEdit* txtNewPass;
    QLineEdit* txtConPass;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
};
