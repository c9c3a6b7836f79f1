#include "platform/ui/EnterTab.h"

#include "platform/ui/Focus.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <utility>

namespace ui {

namespace {

bool usable(const QAbstractButton* b) {
    return b && b->isVisible() && b->isEnabled();
}

bool plainKey(const QKeyEvent* e) {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier;
}

// The combo box or date picker whose popup `w` is part of, else nullptr.
QWidget* popupOwner(QWidget* w) {
    QWidget* win = w->window();
    if (win->windowType() != Qt::Popup) return nullptr;
    QWidget* owner = win->parentWidget();
    if (qobject_cast<QComboBox*>(owner) || qobject_cast<QDateTimeEdit*>(owner)) return owner;
    return nullptr;
}

constexpr char kOwnEscape[] = "ui_ownEscape";

// The focused control, or a widget it is part of, keeps its own Esc.
bool ownsEscape(const QWidget* focus, const QWidget* window) {
    for (const QWidget* w = focus; w && w != window; w = w->parentWidget())
        if (w->property(kOwnEscape).toBool()) return true;
    return false;
}

} // namespace

void EnterTab::setOwnEscape(QWidget* control, bool on) {
    if (control) control->setProperty(kOwnEscape, on);
}

EnterTab::EnterTab(QWidget* window) : QObject(window), m_window(window) {
    setObjectName(QStringLiteral("ui_enterTab"));
    qApp->installEventFilter(this);
}

EnterTab* EnterTab::install(QWidget* window) {
    if (!window) return nullptr;
    if (EnterTab* existing = of(window)) return existing;
    return new EnterTab(window);
}

EnterTab* EnterTab::of(const QWidget* window) {
    return window ? window->findChild<EnterTab*>(QStringLiteral("ui_enterTab"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool EnterTab::inWindow(const QWidget* w) const {
    return m_window && w && (w == m_window || m_window->isAncestorOf(w));
}

bool EnterTab::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || !m_window) return false;
    if (event->type() == QEvent::FocusIn && m_afterPopup) {
        auto* w = static_cast<QWidget*>(watched);
        if (popupOwner(w) == m_afterPopup) return false; // the list itself
        QWidget* owner = std::exchange(m_afterPopup, nullptr);
        if (w == owner || owner->isAncestorOf(w)) postFocusNext(owner);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* w = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = isEnterKey(key->key()) && plainKey(key);
    const bool escape = key->key() == Qt::Key_Escape && plainKey(key);

    // A dropped list or calendar of one of our controls: the popup handles
    // the key (choosing the entry and closing itself), then Enter moves on.
    if (QWidget* owner = popupOwner(w)) {
        // Once per key: it travels up from the list to the popup window.
        const bool again = event == m_popupKey && m_popupKeyReceiver && w != m_popupKeyReceiver &&
                           w->isAncestorOf(m_popupKeyReceiver);
        m_popupKey = event;
        m_popupKeyReceiver = w;
        if (again || !inWindow(owner)) return false;
        if (m_preview && m_preview(owner, key)) return true;
        // The focus comes back to the control once the popup has closed
        // (at once, or when the window is active again).
        m_afterPopup = enter && !isNoEnter(owner) ? owner : nullptr;
        if (m_afterPopup)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    QWidget* fw = QApplication::focusWidget();
                    if (!m_afterPopup || QApplication::activePopupWidget() || !fw) return;
                    if (fw != m_afterPopup && !m_afterPopup->isAncestorOf(fw)) return;
                    postFocusNext(std::exchange(m_afterPopup, nullptr));
                },
                Qt::QueuedConnection);
        return false;
    }
    if (!inWindow(w)) return false;

    QWidget* focus = QApplication::focusWidget();
    if (w != focus) {
        // The focused control ignored the key and it now travels up to its
        // parents: Enter and Esc were dealt with at the control already.
        if (!inWindow(focus)) return false;
        if (enter) return !isNoEnter(activeControl(focus));
        if (escape) return usable(m_cancel) && !ownsEscape(focus, m_window);
        return false;
    }

    QWidget* active = activeControl(focus);
    if (m_preview && m_preview(active, key)) return true;

    if (escape && usable(m_cancel) && !ownsEscape(focus, m_window)) {
        m_cancel->click();
        return true;
    }
    if (!enter || isNoEnter(active)) return false;

    if (qobject_cast<QPushButton*>(active) || qobject_cast<QToolButton*>(active)) {
        auto* b = static_cast<QAbstractButton*>(active);
        if (b->isEnabled()) b->click();
        return true;
    }
    if (usable(m_default)) {
        // The default button acts on what is typed: the box's check runs first.
        Validation* v = Validation::find(m_window);
        if (!causesValidation(m_default) || !v || v->validateActive()) m_default->click();
        return true;
    }
    if (!enterTabPress(active, Qt::Key_Return)) enterTabDown(active, Qt::Key_Return);
    // A multi-line box would still add a line break: the key stops here.
    return qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active);
}

} // namespace ui
