#pragma once
// The edit/delete password prompt: one box and OK, nothing else ends it.

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmEdtDelPass : public QDialog {
    Q_OBJECT
public:
    explicit frmEdtDelPass(QWidget* parent = nullptr);
    QString password() const;

    void reject() override {} // no Cancel: only OK ends the prompt

private:
    QLineEdit* m_txtPassword;
    QPushButton* m_cmdOK;
};
