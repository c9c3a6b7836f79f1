#include "platform/ui/AccessKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QPushButton>

namespace ui {

namespace {

const char* const kName = "windowAccessKeys";

// The access key of a button caption ("Sea&rch" -> R), 0 for none.
int accessKey(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? 0 : k[0].key();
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

QPushButton* AccessKeys::button(const QKeyEvent* key) const {
    if (!m_window || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    // A disabled button gives its key up: to the next button with that key,
    // else to the menu bar.
    const QList<QPushButton*> buttons = m_window->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        if (b->isVisible() && b->isEnabled() && accessKey(b->text()) == key->key() &&
            b->window() == m_window->window())
            return b;
    return nullptr;
}

bool AccessKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t != QEvent::ShortcutOverride && t != QEvent::KeyPress) || !m_window) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys typed in this window or on its frame (not in a dialog it opened).
    const bool frame = w && w == m_window->parentWidget() && qobject_cast<QMdiSubWindow*>(w);
    if (!w || (w != m_window && !m_window->isAncestorOf(w) && !frame)) return false;
    QPushButton* b = button(static_cast<QKeyEvent*>(event));
    if (!b) return false;
    if (t == QEvent::ShortcutOverride) {
        // The window's own key: the menu bar does not get it as a shortcut.
        event->accept();
        return true;
    }
    // At once: the keys typed after it go where the command leaves the focus.
    b->click();
    return true;
}

} // namespace ui
