#pragma once

#include <QIcon>
#include <QPixmap>

namespace AppIcon {
// The program's emblem, drawn at the size asked.
QPixmap emblem(int size);
QIcon icon();
} // namespace AppIcon
