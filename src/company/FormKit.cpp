#include "company/FormKit.h"

#include "platform/ui/Twips.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace formkit {

void place(QWidget* w, int left, int top, int width, int height) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w;
    frame->setGeometry(ui::Twips::rect(left, top, width, height));
}

void closeWindow(QWidget* w) {
    auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    w->close();
    if (sw) sw->close();
}

} // namespace formkit
