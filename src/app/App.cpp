#include "App.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Register.h"
#include "core/Startup.h"

#include <QApplication>

namespace app {

int run(const std::function<void(MDIPur&)>& afterShow) {
    QApplication::setApplicationName(QStringLiteral("brevix-erp"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MDIPur::kCaption));

    if (!Startup::LoadConfiguredPassword()) return 1;
    Startup::InitGlobals();

    core::registerWindows();

    MDIPur main;
    if (!main.load()) return 1;
    main.showMaximized();
    if (afterShow) afterShow(main);
    return QApplication::exec();
}

} // namespace app
