#pragma once
// Print windows open over the window that asks for them and keep it waiting
// until they close.

#include "core/HandOver.h"

#include <QString>

#include <functional>

class QWidget;

namespace ModalWindow {

// Opens a registered window modally: through the main window when there is
// one, else on its own. An unregistered window says it is not available yet.
// `setup` runs on the new window before it is shown.
QWidget* show(const QString& name, const std::function<void(QWidget*)>& setup = {});
// The same for a print window, made for the document handed over.
QWidget* show(const QString& name, const DocHandOver& handOver,
              const std::function<void(QWidget*)>& setup = {});

} // namespace ModalWindow
