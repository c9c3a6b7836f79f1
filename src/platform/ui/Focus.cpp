/*
 * Works out which control the user is in and which one Tab would reach next, and moves the focus
 * there for Enter. The search follows Qt's focus chain, a ring through the widgets of a window,
 * and filters out what Tab would not stop at. An accepted Enter key goes to postFocusNext, which
 * queues the move; the target is looked up only when the queued call runs, so it reflects what the
 * key's handlers enabled, hid or focused.
 */
#include "platform/ui/Focus.h"

#include "platform/ui/Tag.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// The widget whose focus chain a Tab walks: the window or the MDI child window.
QWidget* tabScope(QWidget* w) {
    // An MDI child is not a window to Qt, so isWindow() alone would climb past it to the main
    // window.
    while (w && !w->isWindow() && w->windowType() != Qt::SubWindow)
        w = w->parentWidget();
    return w;
}

bool hasFocusIn(const QWidget* control) {
    const QWidget* fw = QApplication::focusWidget();
    return fw && (fw == control || control->isAncestorOf(fw));
}

} // namespace

bool isEnterKey(int key) {
    return key == 13 || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isDatePicker(const QWidget* w) {
    return qobject_cast<const QDateTimeEdit*>(w) != nullptr;
}

QWidget* activeControl(QWidget* w) {
    if (!w) w = QApplication::focusWidget();
    if (!w) return nullptr;
    // A popup opened by a control belongs to that control.
    if (QWidget* win = w->window(); win->windowType() == Qt::Popup && win->parentWidget())
        w = win->parentWidget();
    // Climbs from an inner edit field to its combo box or spin box, and stops at the first parent
    // that is neither.
    for (QWidget* p = w->parentWidget(); p && !w->isWindow(); p = w->parentWidget()) {
        if (!qobject_cast<QComboBox*>(p) && !qobject_cast<QAbstractSpinBox*>(p)) break;
        w = p;
    }
    return w;
}

QWidget* nextInTabOrder(QWidget* from, bool forward) {
    if (!from) return nullptr;
    QWidget* scope = tabScope(from);
    if (!scope) return nullptr;
    QWidget* w = from;
    // The chain is a ring; the bound only guards against a broken one.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // Back at the start after a full round: no other control qualifies.
        if (!w || w == from) return nullptr;
        if (w == scope || !scope->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (!w->isEnabled() || !w->isVisibleTo(scope)) continue;
        // Parts of `from` itself are skipped, or the focus would stay inside the same control.
        if (w->focusProxy() || from->isAncestorOf(w)) continue;
        return w;
    }
    return nullptr;
}

QWidget* firstInTabOrder(QWidget* scope) {
    if (!scope) return nullptr;
    QWidget* w = scope;
    // Starting at the scope itself, the walk ends when the ring returns to it.
    for (int guard = 0; guard < 100000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == scope) return nullptr;
        if (!scope->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (!w->isEnabled() || !w->isVisibleTo(scope) || w->focusProxy()) continue;
        return w;
    }
    return nullptr;
}

void postFocusNext(QWidget* from) {
    if (!from) return;
    QPointer<QWidget> f(from);
    QMetaObject::invokeMethod(
        from,
        [f] {
            // The pointer is null if the control was deleted before the queued call ran.
            if (!f || !hasFocusIn(f)) return;
            if (QWidget* next = nextInTabOrder(f)) next->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

bool enterTabPress(QWidget* active, int key) {
    if (!active || !isEnterKey(key) || isDatePicker(active) || isNoEnter(active)) return false;
    postFocusNext(active);
    return true;
}

bool enterTabDown(QWidget* active, int key) {
    if (!active || !isEnterKey(key) || !isDatePicker(active) || isNoEnter(active)) return false;
    postFocusNext(active);
    return true;
}

} // namespace ui
