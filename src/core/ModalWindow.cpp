/*
 * Opens a registered window through the main window when one exists. Without one, it builds the
 * window itself, makes it application-modal and lets it delete itself on close.
 */
#include "core/ModalWindow.h"

#include "core/MDIPur.h"
#include "core/WindowRegistry.h"
#include "platform/ui/MsgBox.h"

#include <QWidget>

namespace ModalWindow {

QWidget* show(const QString& name, const std::function<void(QWidget*)>& setup) {
    return show(name, DocHandOver{}, setup);
}

QWidget* show(const QString& name, const DocHandOver& handOver, const std::function<void(QWidget*)>& setup) {
    if (MDIPur* main = MDIPur::instance()) return main->openWindow(name, handOver, setup);
    if (!WindowRegistry::has(name)) {
        ui::MsgBox(QStringLiteral("This window is not available yet."), ui::mb::Information);
        return nullptr;
    }
    QWidget* w = WindowRegistry::create(name, handOver);
    // The registry made no window, so setup never runs and the caller gets null.
    if (!w) return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    if (setup) setup(w);
    w->show();
    return w;
}

} // namespace ModalWindow
