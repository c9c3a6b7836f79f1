/*
 * Places, moves and sizes widgets given in twips, turning them into pixels through the header's
 * helpers; a null widget is skipped.
 */
#include "platform/ui/Twips.h"

#include <QPushButton>

#include <QWidget>

namespace ui::Twips {

// The size is rounded apart from the position: a width of 1000 becomes 67 pixels whatever left is.
void place(QWidget* w, int left, int top, int width, int height) {
    if (w) w->setGeometry(rect(left, top, width, height));
}

void move(QWidget* w, int left, int top) {
    if (w) w->move(point(left, top));
}

void resize(QWidget* w, int width, int height) {
    if (w) w->resize(size(width, height));
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                    int height) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    place(b, left, top, width, height);
    return b;
}

} // namespace ui::Twips
