#include "platform/ui/TypeAhead.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// Sends the keys that other windows would get (or lose, blocked by the
// prompt) to the prompt's focused control.
class KeyForwarder : public QObject {
public:
    explicit KeyForwarder(QDialog& dialog) : m_dialog(&dialog) { qApp->installEventFilter(this); }
    ~KeyForwarder() override { qApp->removeEventFilter(this); }
    KeyForwarder(const KeyForwarder&) = delete;
    KeyForwarder& operator=(const KeyForwarder&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t != QEvent::KeyPress && t != QEvent::KeyRelease) || !m_dialog || inDialog(watched))
            return false;
        QWidget* target = m_dialog->focusWidget();
        if (!target) target = m_dialog;
        auto* k = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(t, k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                       k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count());
        QCoreApplication::sendEvent(target, &copy);
        return true;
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

} // namespace

int execTakingTypedKeys(QDialog& dialog) {
    const KeyForwarder forwarder(dialog);
    bool finished = false;
    const QMetaObject::Connection done =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
    // The keys queued so far, before the dialog blocks the window they were typed in.
    dialog.show();
    QCoreApplication::processEvents();
    int result = dialog.result();
    if (!finished) {
        // Shown again as a modal dialog.
        dialog.hide();
        result = dialog.exec();
    }
    QObject::disconnect(done);
    return result;
}

} // namespace ui
