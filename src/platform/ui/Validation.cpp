#include "platform/ui/Validation.h"

#include "platform/db/ReadFailed.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/KeyFilter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QWidget>

#include <exception>

namespace ui {

namespace {

constexpr char CausesValidationProperty[] = "CausesValidation";
constexpr char ObjectName[] = "ui_validation";
int g_reverting = 0;

bool contains(const QWidget* outer, const QWidget* w) {
    return outer && w && (outer == w || outer->isAncestorOf(w));
}

struct RevertingScope {
    RevertingScope() { ++g_reverting; }
    ~RevertingScope() { --g_reverting; }
};

// A box left with a figure typed with a refused key goes back to what it
// held before the figure, before its check reads it.
void leaveRefused(QWidget* box) {
    if (KeyFilter* f = KeyFilter::of(box)) f->leaveRefused();
    if (auto* d = qobject_cast<DatePicker*>(box)) d->leaveRefused();
}

// The same for the box holding the focus, with its message at once; true when there was one.
bool settleRefused(QWidget* focus, const QWidget* form) {
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (KeyFilter* f = KeyFilter::of(w); f && f->settleRefused()) return true;
        if (auto* d = qobject_cast<DatePicker*>(w); d && d->settleRefused()) return true;
        if (w == form || w->isWindow()) break;
    }
    return false;
}

} // namespace

void setCausesValidation(QWidget* control, bool on) {
    if (control) control->setProperty(CausesValidationProperty, on);
}

bool causesValidation(const QWidget* control) {
    const QVariant v = control ? control->property(CausesValidationProperty) : QVariant();
    return !v.isValid() || v.toBool();
}

bool Validation::reverting() {
    return g_reverting > 0;
}

Validation::Validation(QWidget* form) : QObject(form), m_form(form) {
    setObjectName(QLatin1String(ObjectName));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { onFocusChanged(); });
}

Validation* Validation::find(const QWidget* form) {
    return form ? form->findChild<Validation*>(QLatin1String(ObjectName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

Validation* Validation::of(QWidget* form) {
    if (!form) return nullptr;
    if (Validation* v = find(form)) return v;
    return new Validation(form);
}

void Validation::clearPending(QWidget* form) {
    if (Validation* v = find(form)) v->clearPending();
}

void Validation::add(QWidget* control, Check check) {
    if (!control) return;
    if (Entry* e = exactEntry(control)) {
        e->check = std::move(check);
        return;
    }
    m_entries.append({control, std::move(check)});
}

void Validation::remove(QWidget* control) {
    m_entries.removeIf([control](const Entry& e) { return !e.control || e.control == control; });
    if (m_pending == control) m_pending = nullptr;
}

bool Validation::validate(QWidget* control) {
    const Entry* e = exactEntry(control);
    if (!e || m_busy) return true;
    return run(*e);
}

bool Validation::validateActive() {
    QWidget* focus = QApplication::focusWidget();
    // A figure typed with a refused key is no value to act on: the box goes
    // back, says so, and the command waits.
    if (inForm(focus) && !m_busy && settleRefused(focus, m_form)) return false;
    const Entry* e = inForm(focus) ? entryFor(focus) : nullptr;
    if (!e && m_pending) e = exactEntry(m_pending);
    if (!e || !mayRun(e->control)) return true;
    if (!run(*e)) return false;
    m_pending = nullptr;
    return true;
}

Validation::Entry* Validation::exactEntry(const QWidget* w) {
    for (Entry& e : m_entries)
        if (e.control && e.control == w) return &e;
    return nullptr;
}

Validation::Entry* Validation::entryFor(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (Entry* e = exactEntry(p)) return e;
        if (p == m_form || p->isWindow()) break;
    }
    return nullptr;
}

bool Validation::inForm(const QWidget* w) const {
    return contains(m_form, w);
}

bool Validation::mayRun(const QWidget* control) const {
    if (!control || !m_form || m_busy || m_closing || QApplication::closingDown()) return false;
    if (!m_form->isVisible() || !control->isVisible() || !control->isEnabled()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_form->window()) return false;
    return true;
}

bool Validation::run(const Entry& e) {
    // The check may replace or remove entries: nothing of `e` is used after it starts.
    const Check check = e.check;
    const QString name = e.control ? e.control->objectName() : QString();
    if (!check) return true;
    m_busy = true;
    bool ok = false;
    try {
        ok = check();
    } catch (const db::ReadFailed&) {
        // The read said so in its box; the focus stays in the box.
    } catch (const std::exception& ex) {
        qWarning("Validation check of %s failed: %s", qPrintable(name), ex.what());
    } catch (...) {
        qWarning("Validation check failed");
    }
    m_busy = false;
    return ok;
}

bool Validation::eventFilter(QObject* watched, QEvent* event) {
    if (!m_form || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The control the focus is heading for sees nothing of it while a
        // check runs, nor when the check refused.
        QWidget* held = m_refusal.active ? m_refusal.target.data() : m_held.data();
        if (held && contains(held, w) && !(m_refusal.active && contains(m_refusal.control, w))) return true;
        if (event->type() == QEvent::FocusOut) return onFocusOut(w, static_cast<QFocusEvent*>(event));
        return false;
    }
    case QEvent::Shortcut:
        return onShortcut(w);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        // A click that moved the focus away from a refusing control does nothing else.
        if (!m_swallowMouse) return false;
        if (!contains(m_swallowMouse, w)) {
            if (event->type() == QEvent::MouseButtonPress) m_swallowMouse = nullptr;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Wheel)
            m_swallowMouse = nullptr;
        return true;
    case QEvent::Close:
        if (w == m_form || w->isAncestorOf(m_form)) {
            m_closing = true;
            QMetaObject::invokeMethod(
                this, [this] { m_closing = false; }, Qt::QueuedConnection);
        }
        return false;
    default:
        return false;
    }
}

bool Validation::onFocusOut(QWidget* w, const QFocusEvent* e) {
    if (m_busy || reverting() || !inForm(w)) return false;
    QWidget* target = QApplication::focusWidget();
    const Qt::FocusReason why = e->reason();
    // Tab past the window's last control (or Backtab past its first) wraps out
    // of the window: that leaves the control like any other Tab.
    const bool wrapped = target && (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason);
    if (!target || (!inForm(target) && !wrapped)) {
        // Another window comes forward (or a click went to one): the check waits
        // for this window's next command, which then uses what the control shows.
        if (why != Qt::PopupFocusReason && why != Qt::MenuBarFocusReason && why != Qt::NoFocusReason)
            if (const Entry* left = entryFor(w)) m_pending = left->control;
        return false;
    }
    if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason || why == Qt::MenuBarFocusReason ||
        why == Qt::NoFocusReason)
        return false;

    const Entry* from = entryFor(w);
    if (!from) {
        // Leaving a control that skips validation: the check left waiting runs now.
        from = m_pending ? exactEntry(m_pending) : nullptr;
        if (!from) return false;
    }
    const QPointer<QWidget> leaving = from->control;
    if (contains(leaving, target)) {
        if (m_pending == leaving) m_pending = nullptr;
        return false;
    }
    if (!causesValidation(target)) {
        m_pending = leaving;
        return false;
    }
    m_pending = nullptr;
    if (m_vetted == leaving) {
        m_vetted = nullptr;
        return false;
    }
    if (!mayRun(leaving)) return false;
    // The check reads the figure the box is left with, not one refused as typed.
    leaveRefused(leaving);

    m_held = target;
    const bool ok = run(*from);
    m_held = nullptr;
    // The check may have put the focus back itself.
    const bool focusBack = contains(leaving, QApplication::focusWidget());
    if (ok) return focusBack && contains(leaving, w);

    m_refusal = {leaving, target, contains(leaving, w), true};
    if (e->reason() == Qt::MouseFocusReason) m_swallowMouse = target;
    // focusChanged normally follows at once; this is the fallback.
    QMetaObject::invokeMethod(
        this, [this] { revert(); }, Qt::QueuedConnection);
    return contains(leaving, w);
}

bool Validation::onShortcut(QWidget* w) {
    // An access key presses its button at once: check before it does.
    if (m_busy || reverting() || !inForm(w)) return false;
    QWidget* target = w;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) target = label->buddy();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !inForm(focus) || !causesValidation(target)) return false;
    // A figure typed with a refused key is no value to act on: the box goes
    // back, says so, keeps the focus, and the key presses nothing.
    if (mayRun(focus) && settleRefused(focus, m_form)) {
        m_pending = nullptr;
        return true;
    }
    const Entry* from = entryFor(focus);
    if (!from && m_pending) from = exactEntry(m_pending);
    if (!from) return false;
    const QPointer<QWidget> leaving = from->control;
    if (contains(leaving, target) || !mayRun(leaving)) return false;
    leaveRefused(leaving);
    if (run(*from)) {
        m_pending = nullptr;
        m_vetted = leaving;
        QMetaObject::invokeMethod(
            this, [this] { m_vetted = nullptr; }, Qt::QueuedConnection);
        return false;
    }
    if (leaving && !contains(leaving, QApplication::focusWidget()) && leaving->isEnabled() &&
        leaving->isVisible()) {
        RevertingScope scope;
        leaving->setFocus(Qt::OtherFocusReason);
    }
    m_pending = nullptr;
    return true;
}

void Validation::onFocusChanged() {
    if (m_refusal.active && !m_busy) revert();
}

void Validation::revert() {
    if (!m_refusal.active || m_busy) return;
    QWidget* control = m_refusal.control;
    QWidget* now = QApplication::focusWidget();
    if (control && control->isEnabled() && control->isVisible() && !contains(control, now)) {
        RevertingScope scope;
        // When the focus only reached the held control, put it back without
        // events: neither control has seen it move.
        const bool silent = m_refusal.silent && now && now == m_refusal.target;
        control->setFocus(silent ? Qt::NoFocusReason : Qt::OtherFocusReason);
    }
    m_refusal = {};
}

} // namespace ui
