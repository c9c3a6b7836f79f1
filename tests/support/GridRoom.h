#pragma once
// What a user would find drawn over a grid, or cut off by its window's edge,
// once the window has been made larger.

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testsupport {

inline QString controlName(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return QString::fromLatin1(w->metaObject()->className());
}

// The visible controls beside `grid` in its window whose boxes meet the grid's.
inline QStringList controlsOverGrid(const QWidget* grid) {
    QStringList out;
    const QWidget* window = grid->parentWidget();
    for (const QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != grid && w->isVisibleTo(window) && w->geometry().intersects(grid->geometry()))
            out << controlName(w);
    return out;
}

// The visible controls of `window` that reach past its edges.
inline QStringList controlsOutside(const QWidget* window) {
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(window) && !window->rect().contains(w->geometry())) out << controlName(w);
    return out;
}

} // namespace testsupport
