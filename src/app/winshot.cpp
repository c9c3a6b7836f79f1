// Starts the program like brevix-erp, then after each step of a small script
// saves a PNG of the main window. Steps (arguments after the output prefix):
//   menu:<name>        triggers a menu item by its name
//   type:<text>        types text, each key into the control focused at that moment
//   key:<name>         presses a key (Enter, Tab, Esc, Down, F3, Ctrl+S ...)
//   window:<name>      opens a registered window by name, as a form row would
//   wait:<ms>          waits
//   shot               saves <prefix>-<n>.png
// Example: winshot /tmp/s shot menu:mnuAbt wait:300 shot
// Each step runs from its own timer tick, so the steps after one that opens a
// modal window (a password box, a pick list, a print window) drive that window.
#include "App.h"
#include "GuardedApplication.h"

#include "core/MDIPur.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>

// Where a key goes: an open list first, then a modal window, then the focused
// control, then the active window (a window just closed can leave the focus
// nowhere for a moment).
static QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* f = QApplication::focusWidget();
    // A modal window takes the keys even before the platform has activated it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (!f || !modal->isAncestorOf(f)))
        return modal->focusWidget() ? modal->focusWidget() : modal;
    return f ? f : QApplication::activeWindow();
}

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
    // "type:" becomes one step per key: a key may move the focus (a grid cell
    // opening its editor), so each goes where the focus is after the last.
    QStringList steps;
    for (const QString& step : args) {
        if (!step.startsWith(QLatin1String("type:"))) {
            steps << step;
            continue;
        }
        for (const QChar c : step.mid(5))
            steps << QStringLiteral("char:") + c;
    }
    return app::run([prefix, steps](MDIPur& w) {
        struct Script {
            QStringList steps;
            int next = 0;
            int shots = 0;
            std::function<void()> tick;
        };
        auto script = std::make_shared<Script>();
        script->steps = steps;
        Script* sc = script.get();
        // Each queued tick holds the script; it goes with the last one.
        std::weak_ptr<Script> weak = script;
        sc->tick = [sc, &w, prefix, weak] {
            if (sc->next >= sc->steps.size()) {
                QApplication::quit();
                return;
            }
            const QString step = sc->steps.at(sc->next++);
            // The next step is queued first: if this one opens a modal window,
            // the next runs inside that window's event loop.
            const int gap = step.startsWith(QLatin1String("wait:")) ? step.mid(5).toInt() : 10;
            QTimer::singleShot(gap, &w, [self = weak.lock()] { self->tick(); });
            // With no window manager nothing gives the main window back the
            // keys when a separate window closes; do what one would.
            if (!QApplication::activeWindow() && !QApplication::activeModalWidget()) {
                w.activateWindow();
                QCoreApplication::processEvents();
            }
            if (step == QLatin1String("shot")) {
                const QString file = QStringLiteral("%1-%2.png").arg(prefix).arg(++sc->shots);
                w.grab().save(file);
                printf("%s\n", qPrintable(file));
                // Separate windows over the main window get their own pictures.
                int k = 0;
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top == &w || !top->isVisible() || !top->isWindow() || top->inherits("QMenu"))
                        continue;
                    const QString f2 = QStringLiteral("%1-%2-%3.png").arg(prefix).arg(sc->shots).arg(++k);
                    top->grab().save(f2);
                    printf("%s (%s)\n", qPrintable(f2), qPrintable(top->windowTitle()));
                }
            } else if (step.startsWith(QLatin1String("menu:"))) {
                if (QAction* act = w.menuAction(step.mid(5))) act->trigger();
            } else if (step.startsWith(QLatin1String("window:"))) {
                w.openWindow(step.mid(7));
            } else if (step.startsWith(QLatin1String("char:"))) {
                if (QWidget* f = keyTarget()) QTest::keyClick(f, step.at(5).toLatin1());
            } else if (step.startsWith(QLatin1String("key:"))) {
                // Any key name a key sequence knows: Enter, Tab, Esc, Down, F3, Ctrl+S ...
                const QKeyCombination kc = QKeySequence::fromString(step.mid(4))[0];
                if (QWidget* f = keyTarget()) QTest::keyClick(f, kc.key(), kc.keyboardModifiers());
            }
            fflush(stdout);
        };
        QTimer::singleShot(500, &w, [script] { script->tick(); });
    });
}
