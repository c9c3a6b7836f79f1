#pragma once
// Control tags: a free text kept on a control as the dynamic property "Tag".
// Two values mean something to the keyboard and clearing routines.

#include <QString>

class QWidget;

namespace ui {

inline constexpr char TagProperty[] = "Tag";

// Enter in this control does not move the focus (grid editors commit the cell instead).
inline const QString TagNoEnter = QStringLiteral("NOENTER");
// A label that shows a computed value; clearing a window empties it.
inline const QString TagVal = QStringLiteral("val");

void setTag(QWidget* control, const QString& tag);
QString tag(const QWidget* control); // "" for none
bool hasTag(const QWidget* control, const QString& tag);

// True when Enter must stay in the control: it, or the widget it is part of
// (a grid's cell editor, a combo box's edit field), is tagged "NOENTER".
bool isNoEnter(const QWidget* control);

} // namespace ui
