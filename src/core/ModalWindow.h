#pragma once
// Print windows open over the window that asks for them and keep it waiting
// until they close.

#include <QString>

#include <functional>

class QWidget;

namespace ModalWindow {

// Opens a registered window modally: through the main window when there is
// one, else on its own. An unregistered window says it is not available yet.
// `setup` runs on the new window before it is shown.
QWidget* show(const QString& name, const std::function<void(QWidget*)>& setup = {});

} // namespace ModalWindow
