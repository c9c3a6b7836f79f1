/*
 * Sorts the widgets of a window into kinds and lists its controls. controlsOf() starts collect(),
 * which goes down the child tree and asks controlKind() about each widget it lists. Only
 * containers and frames are entered further, so a grid or a combo box keeps its inner parts to
 * itself. The widgets are only read.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>

namespace ui {

namespace {

bool isFlexGrid(const QWidget* w) {
    // A property that is set decides either way: a QTableWidget with it false is no grid, and a
    // widget of another class with it true is one.
    const QVariant flag = w->property(FlexGridProperty);
    if (flag.isValid()) return flag.toBool();
    return qobject_cast<const QTableWidget*>(w) != nullptr;
}

bool hasChildWidgets(const QWidget* w) {
    for (const QObject* o : w->children())
        if (o->isWidgetType()) return true;
    return false;
}

void collect(const QWidget* parent, QList<QWidget*>& out) {
    for (QObject* o : parent->children()) {
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow()) continue; // another window
        if (w->objectName().startsWith(QLatin1String("qt_"))) {
            // Pieces Qt builds inside its own widgets: only a tab widget's
            // pages and a scroll area's content hold controls of the window.
            if (qobject_cast<QStackedWidget*>(w) ||
                w->objectName() == QLatin1String("qt_scrollarea_viewport"))
                collect(w, out);
            continue;
        }
        // The parent goes in before the recursion, which puts parents ahead of their children.
        out.append(w);
        const ControlKind k = controlKind(w);
        if (k == ControlKind::Container || k == ControlKind::Frame) collect(w, out);
    }
}

} // namespace

ControlKind controlKind(const QWidget* w) {
    // The first match wins, so the order matters from here on: a QDateTimeEdit is also a
    // QAbstractSpinBox, check boxes and option buttons are also QAbstractButtons, and a QLabel is
    // also a QFrame.
    if (isFlexGrid(w)) return ControlKind::FlexGrid;
    if (qobject_cast<const QDateTimeEdit*>(w)) return ControlKind::DatePicker;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return ControlKind::TextBox;
    if (qobject_cast<const QComboBox*>(w)) return ControlKind::ComboBox;
    if (qobject_cast<const QListView*>(w)) return ControlKind::ListBox;
    if (qobject_cast<const QCheckBox*>(w)) return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(w)) return ControlKind::OptionButton;
    if (qobject_cast<const QAbstractButton*>(w)) return ControlKind::Button;
    if (qobject_cast<const QLabel*>(w)) return ControlKind::Label;
    if (qobject_cast<const QGroupBox*>(w)) return ControlKind::Frame;
    // The exact class is compared because scroll areas, splitters and stacked widgets inherit
    // QFrame too; they are judged further down by their children.
    if (w->metaObject() == &QFrame::staticMetaObject) {
        const auto* f = static_cast<const QFrame*>(w);
        if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine) return ControlKind::Line;
        if (f->frameShape() != QFrame::NoFrame) return ControlKind::Frame;
        return ControlKind::Container;
    }
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w))
        return ControlKind::Other;
    // Anything else that holds widgets only arranges them (tab pages, scroll
    // areas, splitters, panels); a widget without children is a control.
    return hasChildWidgets(w) ? ControlKind::Container : ControlKind::Other;
}

QList<QWidget*> controlsOf(const QWidget* window) {
    QList<QWidget*> out;
    // A null window gives an empty list.
    if (window) collect(window, out);
    return out;
}

} // namespace ui
