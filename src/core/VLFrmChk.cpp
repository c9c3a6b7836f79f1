/*
 * Collects the titles of the main window's open windows, leaves them in Globals and, when there
 * are some, shows them in one box. The shorter form only supplies the closing sentence for a
 * change of year.
 */
#include "core/VLFrmChk.h"

#include "core/Globals.h"
#include "core/MDIPur.h"
#include "platform/ui/MsgBox.h"

namespace VLFrmChk {

bool ChkOpenForms(const QString& except) {
    return ChkOpenForms(except, QStringLiteral("then select \rthe year you want to work."));
}

QString companyClosing() {
    return QStringLiteral("before \ryou change the company.");
}

bool ChkOpenForms(const QString& except, const QString& closing) {
    // Emptied first, so titles of an earlier check are not reported again.
    Globals::arrOpenForms.clear();
    // Without a main window the list stays empty and the answer is false.
    if (MDIPur* main = MDIPur::instance()) {
        for (QWidget* w : main->openWindows())
            if (w->objectName() != except) Globals::arrOpenForms << w->windowTitle();
    }
    Globals::bFormsOpen = !Globals::arrOpenForms.isEmpty();
    if (!Globals::bFormsOpen) return false;
    QString text;
    for (const QString& caption : std::as_const(Globals::arrOpenForms))
        text += caption + QLatin1Char('\r');
    // The captions already end in a line break, so this second one leaves a blank line below the
    // list.
    text += QLatin1Char('\r');
    text += QStringLiteral("Velmora Detector has detected that the Entry Window(s) or Report(s) listed \r"
                           "above is/are opened. Please close all these opened Window(s)/Report(s) ") +
            closing;
    ui::MsgBox(text, ui::mb::Information, QStringLiteral("Some forms are opened."));
    return true;
}

} // namespace VLFrmChk
