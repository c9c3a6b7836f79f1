#include "platform/ui/AccessKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ui {

namespace {

const char* const kName = "windowAccessKeys";

// The access key of a caption ("Sea&rch" -> R), 0 for none.
int accessKey(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? 0 : k[0].key();
}

bool usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled();
}

// The control that a key of `w` goes to: the button itself, a label's
// buddy; nullptr when `w` has no such key or cannot take it now.
QWidget* controlOf(QWidget* w, int key) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return usable(b) && accessKey(b->text()) == key ? b : nullptr;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        QWidget* buddy = l->buddy();
        return usable(l) && usable(buddy) && buddy->focusPolicy() != Qt::NoFocus &&
                       accessKey(l->text()) == key
                   ? buddy
                   : nullptr;
    }
    return nullptr;
}

bool holdsFocus(const QWidget* control) {
    const QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f) || f == control->focusProxy());
}

} // namespace

AccessKeys::AccessKeys(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QLatin1String(kName));
    qApp->installEventFilter(this);
}

AccessKeys* AccessKeys::install(QWidget* window) {
    if (auto* keys = window->findChild<AccessKeys*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return keys;
    return new AccessKeys(window);
}

QList<QWidget*> AccessKeys::controls(const QKeyEvent* key) const {
    QList<QWidget*> found;
    if (!m_window || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return found;
    // The focus chain holds every widget of the window, in tab order. A
    // control that cannot take the key gives it up: to the next control of
    // that key, else to the menu bar.
    QWidget* const top = m_window->window();
    for (QWidget* w = m_window->nextInFocusChain(); w && w != m_window; w = w->nextInFocusChain())
        if (m_window->isAncestorOf(w) && w->window() == top)
            if (QWidget* c = controlOf(w, key->key()); c && !found.contains(c)) found << c;
    return found;
}

void AccessKeys::act(const QList<QWidget*>& controls) const {
    if (controls.size() > 1) {
        // Shared by several: the focus goes round them, nothing is clicked.
        qsizetype next = 0;
        for (qsizetype i = 0; i < controls.size(); ++i)
            if (holdsFocus(controls[i])) next = (i + 1) % controls.size();
        controls[next]->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    QWidget* c = controls.first();
    auto* b = qobject_cast<QAbstractButton*>(c);
    // A push button is only clicked: the command decides where the focus goes.
    if (!qobject_cast<QPushButton*>(c) || b->isCheckable()) c->setFocus(Qt::ShortcutFocusReason);
    if (b) b->click();
}

bool AccessKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t != QEvent::ShortcutOverride && t != QEvent::KeyPress) || !m_window) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys typed in this window or on its frame (not in a dialog it opened).
    const bool frame = w && w == m_window->parentWidget() && qobject_cast<QMdiSubWindow*>(w);
    if (!w || (w != m_window && !m_window->isAncestorOf(w) && !frame)) return false;
    const QList<QWidget*> found = controls(static_cast<QKeyEvent*>(event));
    if (found.isEmpty()) return false;
    if (t == QEvent::ShortcutOverride) {
        // The window's own key: the menu bar does not get it as a shortcut.
        event->accept();
        return true;
    }
    // At once: the keys typed after it go where the control leaves the focus.
    act(found);
    return true;
}

} // namespace ui
