#include "core/VLFrmChk.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "platform/ui/MsgBox.h"

namespace VLFrmChk {

void ChkOpenForms(const QString& except) {
    Globals::arrOpenForms.clear();
    if (MDIPur* main = MDIPur::instance()) {
        for (QWidget* w : main->openWindows())
            if (w->objectName() != except) Globals::arrOpenForms << w->windowTitle();
    }
    Globals::bFormsOpen = !Globals::arrOpenForms.isEmpty();
    if (!Globals::bFormsOpen) return;
    QString text;
    for (const QString& caption : std::as_const(Globals::arrOpenForms))
        text += caption + QLatin1Char('\r');
    text += QLatin1Char('\r');
    text +=
        QStringLiteral("Velmora Detector has detected that the Entry Window(s) or Report(s) listed \r"
                       "above is/are opened. Please close all these opened Window(s)/Report(s) then select \r"
                       "the year you want to work.");
    ui::MsgBox(text, ui::mb::Information, QStringLiteral("Some forms are opened."));
}

} // namespace VLFrmChk
