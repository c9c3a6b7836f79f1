#include "platform/ui/Twips.h"

#include <QWidget>

namespace ui::Twips {

void place(QWidget* w, int left, int top, int width, int height) {
    if (w) w->setGeometry(rect(left, top, width, height));
}

void move(QWidget* w, int left, int top) {
    if (w) w->move(point(left, top));
}

void resize(QWidget* w, int width, int height) {
    if (w) w->resize(size(width, height));
}

} // namespace ui::Twips
