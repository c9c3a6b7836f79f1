#include "platform/ui/TypeAhead.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <memory>
#include <vector>

namespace ui {

namespace {

// Sends the keys that other windows get to the prompt's focused control; none
// of them is a shortcut of the window behind. Keys that come before the
// prompt shows are held until it does, for only a shown prompt takes Enter;
// clicks on other windows then are dropped, as the prompt drops them once it
// shows.
class KeyForwarder : public QObject {
public:
    explicit KeyForwarder(QDialog& dialog) : m_dialog(&dialog) { qApp->installEventFilter(this); }
    ~KeyForwarder() override { qApp->removeEventFilter(this); }
    KeyForwarder(const KeyForwarder&) = delete;
    KeyForwarder& operator=(const KeyForwarder&) = delete;

    // The prompt shows: the keys held go to it. Those after a key that ended
    // it go back to where they were typed.
    void releaseHeld() {
        std::vector<Held> held;
        held.swap(m_held);
        for (Held& h : held) {
            if (m_dialog && m_dialog->isVisible())
                deliver(*h.key);
            else if (h.to)
                QCoreApplication::postEvent(h.to, h.key.release());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_dialog || inDialog(watched)) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            auto copy = std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                                                    k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                                                    k->isAutoRepeat(), k->count());
            if (m_dialog->isVisible())
                deliver(*copy);
            else
                m_held.push_back({watched, std::move(copy)});
            return true;
        }
        case QEvent::ShortcutOverride:
            // Taken as a key, which then goes to the prompt.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return !m_dialog->isVisible();
        default:
            return false;
        }
    }

private:
    struct Held {
        QPointer<QObject> to;
        std::unique_ptr<QKeyEvent> key;
    };

    void deliver(QKeyEvent& key) {
        QWidget* target = m_dialog->focusWidget();
        QCoreApplication::sendEvent(target ? target : m_dialog.data(), &key);
    }

    bool inDialog(QObject* o) const {
        // A box the prompt itself opened takes its own keys.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_dialog) return true;
        if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == m_dialog;
        if (auto* win = qobject_cast<QWindow*>(o)) return win == m_dialog->windowHandle();
        return false;
    }

    QPointer<QDialog> m_dialog;
    std::vector<Held> m_held;
};

// Runs all but input until the window system gives `dialog` the keyboard (a
// second at most). Keys typed meanwhile still arrive for the window that had
// it, which the dialog now blocks: they wait unread, and then go where the
// keyboard is, to the dialog.
void waitForKeyboard(QDialog& dialog) {
    QWindow* own = dialog.windowHandle();
    if (!own || QGuiApplication::focusWindow() == own) return;
    QEventLoop loop;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&loop, own](QWindow* now) {
        if (now == own) loop.quit();
    });
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int execTakingTypedKeys(QDialog& dialog) {
    KeyForwarder forwarder(dialog);
    bool finished = false;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    // Keys the window system has already read for the window behind (typed
    // right after the key that opened the prompt, on a busy machine) reach it
    // now, while it still takes them, and are held for the prompt: once the
    // prompt is modal, Qt drops every key addressed to the window it blocks
    // before any filter sees it. Only those events are delivered: nothing
    // queued by the program (a step waiting for the prompt) runs before it shows.
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::AllEvents);
    // Shown once, modal from the first show, and not hidden until it ends.
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.show();
    forwarder.releaseHeld();
    if (!finished) waitForKeyboard(dialog);
    const int result = finished ? dialog.result() : dialog.exec();
    QObject::disconnect(done);
    return result;
}

} // namespace ui
