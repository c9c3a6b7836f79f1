#pragma once
// The edit/delete password prompt: one box, OK, and Cancel (also Esc and
// the close box), which leaves without a password.

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmEdtDelPass : public QDialog {
    Q_OBJECT
public:
    explicit frmEdtDelPass(QWidget* parent = nullptr);
    QString password() const;

private:
    QLineEdit* m_txtPassword;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};
