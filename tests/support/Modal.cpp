/*
 * Lets a test act on a modal window although exec() blocks its caller, by queueing timers that
 * fire inside the event loop exec() runs.
 */
#include "Modal.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace testsupport {

void onNextModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, qApp, [action = std::move(action)] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        action(w);
    });
}

void whenModalUp(std::function<void(QWidget*)> action, QWidget* previous) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp,
                     [timer, previous, action = std::move(action), tries = 0]() mutable {
                         QWidget* w = QApplication::activeModalWidget();
                         // Polls every 10 ms, so 500 tries make the five seconds; `previous` still
                         // being up counts as nothing new.
                         if ((!w || w == previous) && ++tries < 500) return;
                         timer->deleteLater();
                         // Stopped before the action, whose own event loops would otherwise fire
                         // this slot again.
                         timer->stop();
                         if (!w || w == previous) return;
                         QApplication::setActiveWindow(w);
                         if (QTest::qWaitForWindowActive(w)) action(w);
                         // After a failed action the window would keep its exec() waiting.
                         if (QTest::currentTestFailed() && w->isVisible()) w->close();
                     });
    timer->start();
}

} // namespace testsupport
