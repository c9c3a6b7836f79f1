#pragma once
// Text that stays readable on the background it is drawn on: a box that is
// disabled or tinted keeps its text at a contrast of 4.5 : 1 at least.

#include <QColor>

class QPalette;

namespace ui {

inline constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours, from 1 (alike) to 21 (black on white),
// by their relative luminance.
double contrast(const QColor& a, const QColor& b);
// `text` itself when it reads on `background`; otherwise `text` taken towards
// black (towards white on a dark background) until it does.
QColor readableOn(const QColor& background, const QColor& text);
// The disabled texts of `p` made readable on the backgrounds they are drawn
// on: Text on Base, WindowText on Window, ButtonText on Button.
void keepDisabledTextReadable(QPalette& p);
// The same for the application's palette; windows made afterwards start from it.
void keepDisabledTextReadable();

} // namespace ui
