#include "platform/ui/MsgBoxWindow.h"

#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {
QPointer<QWidget> g_parent;

int showMessageBox(const Prompt& p) {
    const QString& text = p.text;
    const int flags = p.flags;
    // The box stands over the window that asked, which the window system
    // gives the keys back to once the box is answered: a window of its own
    // (the password change, a report's print window) as well as the frame.
    QWidget* asking = QApplication::activeWindow();
    QPointer<QMessageBox> owned = new QMessageBox(asking ? asking : g_parent.data());
    QMessageBox& box = *owned;
    box.setWindowTitle(p.title);
    // Message texts join their lines with a bare carriage return.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (flags & 0x70) {
    case mb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct B {
        QMessageBox::StandardButton sb;
        int result;
    };
    QList<B> buttons;
    switch (flags & 0x7) {
    case mb::OKCancel:
        buttons = {{QMessageBox::Ok, mb::OK}, {QMessageBox::Cancel, mb::Cancel}};
        break;
    case mb::AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, mb::Abort},
                   {QMessageBox::Retry, mb::Retry},
                   {QMessageBox::Ignore, mb::Ignore}};
        break;
    case mb::YesNoCancel:
        buttons = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}, {QMessageBox::Cancel, mb::Cancel}};
        break;
    case mb::YesNo:
        buttons = {{QMessageBox::Yes, mb::Yes}, {QMessageBox::No, mb::No}};
        break;
    case mb::RetryCancel:
        buttons = {{QMessageBox::Retry, mb::Retry}, {QMessageBox::Cancel, mb::Cancel}};
        break;
    default:
        buttons = {{QMessageBox::Ok, mb::OK}};
        break;
    }
    for (const auto& b : buttons)
        box.addButton(b.sb);
    const int def = (flags & 0xF00) / 256;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].sb);
    // Escape answers Cancel or No where the box has one, else the only button.
    for (const auto& b : buttons)
        if (b.result == mb::Cancel || (b.result == mb::No && buttons.size() == 2)) box.setEscapeButton(b.sb);
    box.exec();
    // A window that went while the box was up took its box with it.
    if (!owned) return escapeAnswer(flags);
    const auto clicked = box.standardButton(box.clickedButton());
    delete owned;
    for (const auto& b : buttons)
        if (b.sb == clicked) return b.result;
    // Closed without a button.
    return escapeAnswer(flags);
}

} // namespace

void setPromptParent(QWidget* parent) {
    g_parent = parent;
}

void useMessageBoxes() {
    setMessageBoxes(showMessageBox);
}

} // namespace ui
