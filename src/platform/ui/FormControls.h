#pragma once
// Makers for the controls of a window laid out in twips: each one creates the
// control on `parent`, names it (a null name leaves it unnamed) and places it.
// Heights and formats differ between windows and are parameters.

#include <QColor>

class QComboBox;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

namespace ui {
class DatePicker;
}

namespace ui::Form {

inline constexpr int LabelHeight = 255;
inline constexpr int BoxHeight = 315;

// The light green of the lists a user picks from.
inline QColor listGreen() {
    return {0xC0, 0xFF, 0xC0};
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height = LabelHeight);
QLineEdit* edit(QWidget* parent, const char* name, int left, int top, int width, int height = BoxHeight);
ui::DatePicker* date(QWidget* parent, const char* name, const QString& format, int left, int top, int width,
                     int height = BoxHeight);
// A framed, right-aligned label that shows a figure, always whole (FigureFit.h).
QLabel* figure(QWidget* parent, const char* name, int left, int top, int width, int height);

struct ListStyle {
    bool editable = true;
    int maxVisible = 0; // 0 keeps the default
};
// A list, not placed: grid editors are placed by their grid, and windows
// place the others themselves. Typed text never becomes an item of an
// editable list: the window's look-up decides what the text names.
QComboBox* list(QWidget* parent, const char* name, const ListStyle& style);

// Paints the box of `w` (and, with `background`, the area around it) in
// `color`; its text stays readable there when it is disabled.
void tint(QWidget* w, const QColor& color, bool background = true);

} // namespace ui::Form
