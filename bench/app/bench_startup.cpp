// Start-up of the program on the sample folder up to an idle main window.
#include "company/Register.h"
#include "company/Selection.h"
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
    company::registerWindows();
    auto* w = new MDIPur;
    if (!w->load()) return 1;
    w->show();
    QApplication::processEvents();
    printf("startup_to_idle_main_window: %.1f ms\n", t.nsecsElapsed() / 1e6);
    QElapsedTimer sel;
    sel.start();
    const company::SelectOutcome r = company::SelectCompany(Globals::cnSysDb, 1, 2);
    if (!r.ok) return 1;
    QApplication::processEvents();
    printf("company_selection_in_startup: %.1f ms\n", sel.nsecsElapsed() / 1e6);
    printf("startup_with_company_selected: %.1f ms\n", t.nsecsElapsed() / 1e6);
    for (QWidget* open : w->openWindows()) open->close();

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
