#pragma once
// Sizes and positions given in twips: 15 twips make one pixel at 96 dpi
// (Qt's device-independent pixel).

#include <QPoint>
#include <QRect>
#include <QSize>

class QPushButton;
class QString;
class QWidget;

namespace ui::Twips {

inline constexpr int PerPixel = 15;

// Rounded to the nearest pixel, halves away from zero.
constexpr int toPx(int twips) {
    return twips >= 0 ? (twips + PerPixel / 2) / PerPixel : -((-twips + PerPixel / 2) / PerPixel);
}
constexpr int fromPx(int px) {
    return px * PerPixel;
}

inline QPoint point(int left, int top) {
    return {toPx(left), toPx(top)};
}
inline QSize size(int width, int height) {
    return {toPx(width), toPx(height)};
}
inline QRect rect(int left, int top, int width, int height) {
    return {point(left, top), size(width, height)};
}

// Place a widget (for a child window, its QMdiSubWindow) in twips.
void place(QWidget* w, int left, int top, int width, int height);
void move(QWidget* w, int left, int top);
void resize(QWidget* w, int width, int height);

// A named button placed in twips. Enter in a window moves the focus, so no
// button takes Enter for itself (no auto-default).
QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                    int height);

} // namespace ui::Twips
