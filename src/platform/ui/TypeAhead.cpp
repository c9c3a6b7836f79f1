#include "platform/ui/TypeAhead.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// Sends the keys that other windows get (or would lose, blocked by the
// prompt) to the prompt's focused control; none of them is a shortcut of the
// window behind.
class KeyForwarder : public QObject {
public:
    explicit KeyForwarder(QDialog& dialog) : m_dialog(&dialog) { qApp->installEventFilter(this); }
    ~KeyForwarder() override { qApp->removeEventFilter(this); }
    KeyForwarder(const KeyForwarder&) = delete;
    KeyForwarder& operator=(const KeyForwarder&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_dialog || inDialog(watched)) return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count());
            QWidget* target = m_dialog->focusWidget();
            QCoreApplication::sendEvent(target ? target : m_dialog.data(), &copy);
            return true;
        }
        case QEvent::ShortcutOverride:
            // Taken as a key, which then goes to the prompt.
            event->accept();
            return true;
        default:
            return false;
        }
    }

private:
    bool inDialog(QObject* o) const {
        // A box the prompt itself opened takes its own keys.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_dialog) return true;
        if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == m_dialog;
        if (auto* win = qobject_cast<QWindow*>(o)) return win == m_dialog->windowHandle();
        return false;
    }

    QPointer<QDialog> m_dialog;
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
    const KeyForwarder forwarder(dialog);
    bool finished = false;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    // Shown once, modal from the first show, and not hidden until it ends.
    dialog.setAttribute(Qt::WA_ShowModal, true);
    dialog.show();
    waitForKeyboard(dialog);
    const int result = finished ? dialog.result() : dialog.exec();
    QObject::disconnect(done);
    return result;
}

} // namespace ui
