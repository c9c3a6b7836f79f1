/*
 * Reads and writes the tag property of a control; a null control is ignored on writing and has no
 * tag on reading.
 */
#include "platform/ui/Tag.h"

#include <QVariant>
#include <QWidget>

namespace ui {

void setTag(QWidget* control, const QString& tag) {
    if (control) control->setProperty(TagProperty, tag);
}

QString tag(const QWidget* control) {
    return control ? control->property(TagProperty).toString() : QString();
}

bool hasTag(const QWidget* control, const QString& t) {
    return control && tag(control) == t;
}

bool isNoEnter(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (hasTag(w, TagNoEnter)) return true;
        // The window itself is still checked, but a tag on its owner has no effect.
        if (w->isWindow()) break;
    }
    return false;
}

} // namespace ui
