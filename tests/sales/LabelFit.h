/*
 * Measures the visible one-line captions below a window, each in its own label's font, and returns
 * one message per finding. A caption too wide for its label is reported once and not looked at for
 * overlap.
 */
#pragma once
// Captions a user cannot read whole: a label whose text is wider than the
// label, or whose text runs under a control beside it.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace testsupport {

inline QStringList crampedLabels(const QWidget* window) {
    QStringList out;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty()) continue;
        QString text = l->text();
        // The ampersand marking a shortcut letter takes no room on screen, so it must not add to
        // the width.
        text.remove(QLatin1Char('&'));
        const int need = l->fontMetrics().horizontalAdvance(text);
        const QRect inner = l->contentsRect();
        const QString name = l->objectName().isEmpty() ? text : l->objectName();
        if (need > inner.width()) {
            out << QStringLiteral("%1 cut (%2 of %3 px)").arg(name).arg(inner.width()).arg(need);
            continue;
        }
        // The part the text really covers, moved into the parent's coordinates because the
        // siblings' geometry() is given in those.
        const QRect ink = QStyle::alignedRect(l->layoutDirection(),
                                              QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
                                              QSize(need, inner.height()), inner)
                              .translated(l->pos());
        for (const QWidget* w : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == l || qobject_cast<const QLabel*>(w) || !w->isVisibleTo(window)) continue;
            if (w->geometry().intersects(ink))
                out << QStringLiteral("%1 under %2").arg(name, w->objectName());
        }
    }
    return out;
}

} // namespace testsupport
