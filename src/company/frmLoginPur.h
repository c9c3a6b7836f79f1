#pragma once
// Login to the current company.

#include <QWidget>

class QLineEdit;
class QPushButton;

class frmLoginPur : public QWidget {
    Q_OBJECT
public:
    explicit frmLoginPur(QWidget* parent = nullptr);

    // OK: checks the user and applies the rights; true when logged in.
    bool cmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    bool m_placed = false;
};
