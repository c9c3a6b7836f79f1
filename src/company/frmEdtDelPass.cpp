/*
 * Prompts for the edit/delete password and hands the typed text back without judging it. OK
 * accepts the dialog and Cancel rejects it; the caller must look at that result before using
 * password().
 */
#include "company/frmEdtDelPass.h"

#include "company/FormKit.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmEdtDelPass::frmEdtDelPass(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEdtDelPass"));
    setWindowTitle(QStringLiteral("Edit / Delete Passward"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The palette colour is painted as the dialog's background through this setting.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xE0, 0xFF));
    setPalette(pal);

    auto* lbl = new QLabel(QStringLiteral("&Password for edit / delete?"), this);
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    lbl->setBuddy(m_txtPassword);
    m_cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Set again on the EnterTab helper below, which handles the Enter key for this window; keep
    // both on the same button.
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    m_cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(lbl);
    v->addWidget(m_txtPassword);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(m_cmdOK);
    h->addWidget(m_cmdCancel);
    v->addLayout(h);

    formkit::place(this, 3000, 3000, 5325, 2505);
    ui::selectAllOnFocus(m_txtPassword);
    // Enter takes the password (typed ahead too), Esc leaves.
    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setDefaultButton(m_cmdOK);
    keys->setCancelButton(m_cmdCancel);
    // Focus goes to the box last, once the select-all behaviour and the key handling are
    // installed.
    m_txtPassword->setFocus();
}

// Returns the text as typed, not trimmed. It is also filled after Cancel when something had been
// typed, so the text alone does not show consent.
QString frmEdtDelPass::password() const {
    return m_txtPassword->text();
}
