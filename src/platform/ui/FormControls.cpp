/*
 * Builds labels, edits, date pickers, figure labels and combo boxes for forms, and colours them.
 * Each maker creates the control with its parent, which then owns it, and passes it through one
 * naming helper; all but the combo box are then placed from the given twips.
 */
#include "platform/ui/FormControls.h"

#include "platform/ui/Contrast.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FigureFit.h"
#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace ui::Form {

namespace {

// Hands back the pointer it was given with its type kept, so a maker can wrap it around `new`.
template <class W> W* named(W* w, const char* name) {
    if (name) w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height) {
    auto* l = named(new QLabel(text, parent), name);
    Twips::place(l, left, top, width, height);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* e = named(new QLineEdit(parent), name);
    Twips::place(e, left, top, width, height);
    return e;
}

ui::DatePicker* date(QWidget* parent, const char* name, const QString& format, int left, int top, int width,
                     int height) {
    auto* d = named(new ui::DatePicker(format, parent), name);
    Twips::place(d, left, top, width, height);
    return d;
}

QLabel* figure(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* l = named(new FigureLabel(parent), name);
    Twips::place(l, left, top, width, height);
    return l;
}

QComboBox* list(QWidget* parent, const char* name, const ListStyle& style) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(style.editable);
    // By default Qt adds the text of an editable combo box to its items on Enter.
    if (style.editable) c->setInsertPolicy(QComboBox::NoInsert);
    if (style.maxVisible > 0) c->setMaxVisibleItems(style.maxVisible);
    return c;
}

// Changes a copy of the widget's palette, so its other colours stay. setColor without a group
// covers the active, inactive and disabled states alike, and the copy takes effect only with
// setPalette, after the disabled text is adjusted.
void tint(QWidget* w, const QColor& color, bool background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    if (background) p.setColor(QPalette::Window, color);
    keepDisabledTextReadable(p);
    w->setPalette(p);
}

} // namespace ui::Form
