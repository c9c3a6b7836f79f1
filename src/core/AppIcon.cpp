/*
 * Paints the program's emblem in code, a white bold B on a purple rounded square, and bundles six
 * sizes of it into one icon.
 */
#include "core/AppIcon.h"

#include <QPainter>

namespace AppIcon {

QPixmap emblem(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(128, 0, 128));
    p.setPen(Qt::NoPen);
    // Margin and corners scale with the size: 30 pixels give a margin of 1 and a radius of 4.5.
    const qreal m = size / 30.0;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.15, size * 0.15);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(size * 0.6);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("B"));
    return pm;
}

QIcon icon() {
    QIcon i;
    for (int s : {16, 24, 32, 48, 64, 128})
        i.addPixmap(emblem(s));
    return i;
}

} // namespace AppIcon
