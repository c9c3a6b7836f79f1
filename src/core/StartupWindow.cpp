/*
 * Turns a status code into a flag that flips between 1 and 2 and shows the flag as a label colour,
 * red for 2 and green for 1.
 */
#include "core/StartupWindow.h"

#include <QColor>
#include <QLabel>
#include <QMap>
#include <QPalette>

namespace Startup {

void ToggleStatusFlag(QWidget* window, int code) {
    static QMap<int, int> flags{{1, 0}, {2, 0}, {5, 0}, {6, 0}, {26, 0}, {27, 0}};
    if (!flags.contains(code)) return;
    // The map is static, so a flag outlives the call and is shared between windows; the first call
    // takes 0 to 1.
    int& f = flags[code];
    f = (f == 1) ? 2 : 1;
    if (!window) return;
    if (auto* lbl = window->findChild<QLabel*>(QStringLiteral("lblStts"))) {
        QPalette p = lbl->palette();
        p.setColor(QPalette::WindowText, f == 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
        lbl->setPalette(p);
    }
}

} // namespace Startup
