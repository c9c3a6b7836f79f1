// Start-up of the program on the sample folder up to an idle main window.
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/Paths.h"
#include "core/Register.h"
#include "core/Startup.h"
#include "platform/ui/MsgBox.h"

#include "MkData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    QTemporaryDir dir;
    mkdata::buildSample(dir.path());
    Paths::setProgramFolder(dir.path());
    ui::setPromptHandler([](const ui::Prompt&) { return ui::mb::OK; });

    QElapsedTimer t;
    t.start();
    if (!Startup::LoadConfiguredPassword()) return 1;
    Startup::InitGlobals();
    core::registerWindows();
    auto* w = new MDIPur;
    if (!w->load()) return 1;
    w->show();
    QApplication::processEvents();
    printf("startup_to_idle_main_window: %.1f ms\n", t.nsecsElapsed() / 1e6);

    // The same load again in this process: the key is already derived.
    delete w;
    Globals::cnSysDb.close();
    Globals::cnSysDb2.close();
    Globals::cnDatSet.close();
    t.restart();
    w = new MDIPur;
    if (!w->load()) return 1;
    w->show();
    QApplication::processEvents();
    printf("main_window_load_warm: %.1f ms\n", t.nsecsElapsed() / 1e6);
    delete w;
    return 0;
}
