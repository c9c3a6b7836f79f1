// Starts the program like brevix-erp, then after each step of a small script
// saves a PNG of the main window. Steps (arguments after the output prefix):
//   menu:<name>        triggers a menu item by its name
//   type:<text>        types text, each key into the control focused at that moment
//   key:<name>         presses a key (Enter, Tab, Esc, Down, F3, Ctrl+S ...)
//   window:<name>      opens a registered window by name, as a form row would
//   wait:<ms>          waits
//   shot               saves <prefix>-<n>.png
// Example: winshot /tmp/s shot menu:mnuAbt wait:300 shot
#include "App.h"
#include "GuardedApplication.h"

#include "core/MDIPur.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

int main(int argc, char** argv) {
    app::GuardedApplication a(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty()) {
        fprintf(stderr, "usage: winshot <prefix> [steps...]\n");
        return 2;
    }
    const QString prefix = args.takeFirst();
    // Boxes are printed and answered with their first button.
    ui::setPromptHandler([](const ui::Prompt& p) {
        printf("box [%s]: %s\n", qPrintable(p.title),
               qPrintable(QString(p.text).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
        const int buttons = p.flags & 7;
        return buttons == ui::mb::YesNo || buttons == ui::mb::YesNoCancel ? ui::mb::Yes : ui::mb::OK;
    });
    return app::run([prefix, args](MDIPur& w) {
        QTimer::singleShot(500, &w, [&w, prefix, args] {
            int n = 0;
            for (const QString& step : args) {
                QApplication::processEvents();
                if (step == QLatin1String("shot")) {
                    const QString file = QStringLiteral("%1-%2.png").arg(prefix).arg(++n);
                    w.grab().save(file);
                    printf("%s\n", qPrintable(file));
                    // Separate windows over the main window get their own pictures.
                    int k = 0;
                    for (QWidget* top : QApplication::topLevelWidgets()) {
                        if (top == &w || !top->isVisible() || !top->isWindow() || top->inherits("QMenu"))
                            continue;
                        const QString f2 = QStringLiteral("%1-%2-%3.png").arg(prefix).arg(n).arg(++k);
                        top->grab().save(f2);
                        printf("%s (%s)\n", qPrintable(f2), qPrintable(top->windowTitle()));
                    }
                } else if (step.startsWith(QLatin1String("menu:"))) {
                    if (QAction* act = w.menuAction(step.mid(5))) act->trigger();
                } else if (step.startsWith(QLatin1String("window:"))) {
                    w.openWindow(step.mid(7));
                } else if (step.startsWith(QLatin1String("type:"))) {
                    // A key may move the focus (a grid cell opening its editor), so
                    // each one goes to whatever has the focus once the last has settled.
                    for (const QChar c : step.mid(5)) {
                        QTest::qWait(10);
                        if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, c.toLatin1());
                    }
                } else if (step.startsWith(QLatin1String("key:"))) {
                    // Any key name a key sequence knows: Enter, Tab, Esc, Down, F3, Ctrl+S ...
                    const QKeyCombination kc = QKeySequence::fromString(step.mid(4))[0];
                    if (QWidget* f = QApplication::focusWidget())
                        QTest::keyClick(f, kc.key(), kc.keyboardModifiers());
                } else if (step.startsWith(QLatin1String("wait:"))) {
                    QTest::qWait(step.mid(5).toInt());
                }
            }
            QApplication::quit();
        });
    });
}
