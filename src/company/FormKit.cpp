/*
 * Helpers that let a form be placed, closed and filled with captioned boxes in the same way
 * whether it stands alone or sits in an MDI sub-window.
 */
#include "company/FormKit.h"

#include "platform/ui/Twips.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QWidget>

namespace formkit {

void place(QWidget* w, int left, int top, int width, int height) {
    // An MDI child fills its sub-window, so position and size have to be set on that frame.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->setGeometry(ui::Twips::rect(left, top, width, height));
}

void closeWindow(QWidget* w) {
    // Looked up first, because closing may schedule `w` for deletion; it is not touched
    // afterwards.
    auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    w->close();
    if (sw) sw->close();
}

QLineEdit* labelledEdit(QWidget* parent, QGridLayout* grid, const char* name, const QString& caption, int row,
                        bool password) {
    auto* lbl = new QLabel(caption, parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(50);
    if (password) e->setEchoMode(QLineEdit::Password);
    lbl->setBuddy(e);
    grid->addWidget(lbl, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

} // namespace formkit
