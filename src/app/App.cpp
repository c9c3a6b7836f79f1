/*
 * Brings the program up in a fixed order: names and icon, then message boxes, style and window
 * registry, then password and globals, and last the main window and its event loop. The
 * QApplication must already exist.
 */
#include "App.h"
#include "EmblemIcon.h"
#include "FrameStyle.h"

#include "company/Register.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Register.h"
#include "core/Startup.h"
#include "docservices/Register.h"
#include "invoices/Register.h"
#include "orders/Register.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/MsgBoxWindow.h"
#include "reports/Register.h"
#include "reports/WorkFolder.h"
#include "requisitions/Register.h"
#include "sales/Register.h"
#include "utilities/Register.h"

#include <QApplication>
#include <QDir>

namespace app {

void prepare() {
    ui::useMessageBoxes();
    installFrameStyle();
    ui::keepDisabledTextReadable();

    core::registerWindows();
    company::registerWindows();
    docservices::registerWindows();
    orders::registerWindows();
    invoices::registerWindows();
    requisitions::registerWindows();
    reports::registerWindows();
    utilities::registerWindows();
    sales::registerWindows();
}

int run(const std::function<void(MDIPur&)>& afterShow) {
    QApplication::setApplicationName(QStringLiteral("brevix-erp"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MDIPur::kCaption));
    QApplication::setWindowIcon(emblemIcon());
    prepare();

    // A false result here or from load() ends the run with 1 before the event loop starts;
    // otherwise the event loop's own exit code is returned.
    if (!Startup::LoadConfiguredPassword()) return 1;
    Startup::InitGlobals();
    // Work files of runs killed before they could remove them.
    reports::RemoveDeadWorkFolders(QDir::tempPath());

    // Lives on this stack frame, so it outlasts exec() and is destroyed before the caller's
    // QApplication.
    MDIPur main;
    if (!main.load()) return 1;
    main.showMaximized();
    // An empty std::function would throw if called.
    if (afterShow) afterShow(main);
    return QApplication::exec();
}

} // namespace app
