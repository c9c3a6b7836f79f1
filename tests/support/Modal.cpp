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

} // namespace testsupport
