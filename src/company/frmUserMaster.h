#pragma once
// The company's users, and the dialog that adds or edits one.

#include "platform/db/Db.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmUserMaster : public QWidget {
    Q_OBJECT
public:
    explicit frmUserMaster(QWidget* parent = nullptr);

    db::Connection cnSecure;

    void PopUserList();
    void cmdNew_Click();
    void cmdEdit_Click();
    void DeleteUser();
    void cmdPrint_Click();
    // The hidden UserId of the selected row; 0 when none.
    int selectedUserId() const;

    // Runs the user dialog for `userId` (0: a new user); tests replace it.
    std::function<void(frmUserMaster*, int)> runEntry;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void openEntry(int userId);

    QTreeWidget* lvwTermMst;
    QLabel* lblTermId;
    QPushButton* Command1[5];
    bool m_placed = false;
};

class frmUserEntry : public QDialog {
    Q_OBJECT
public:
    // `userId` 0 for a new user.
    frmUserEntry(db::Connection& cnSecure, int userId, QWidget* parent = nullptr);

    bool SaveUser();
    // The name check on leaving the name box; false when the name was refused.
    bool ValidateName();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Connection& m_cn;
    QLineEdit* txtCode;
    QLineEdit* txtName;
    QLineEdit* txtSName;
    QLineEdit* txtPass;
    QLineEdit* txtConfirmPass;
    QLabel* lblTerm1Id;
    QPushButton* Command1[2];
    bool m_validating = false;
};
