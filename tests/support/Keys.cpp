/*
 * Sends keys and clicks where a user's would go and handles the events they cause before going on.
 * The target is looked up afresh for each key, since the one before may have moved the focus or
 * opened a list.
 */
#include "Keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>

namespace testsupport {

void settle() {
    // Several rounds, as an event handled in one may queue work for the next.
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

QString focusName() {
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<none>");
}

QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

bool waitForKeysTo(QWidget* w) {
    return QTest::qWaitFor(
        [w] {
            const QWidget* t = keyTarget();
            return t && (t == w || w->isAncestorOf(t));
        },
        30000);
}

void press(int key, Qt::KeyboardModifiers mods) {
    QWidget* t = keyTarget();
    // On failure this returns from press alone: the test is marked failed, but the caller goes on.
    QVERIFY(t);
    QTest::keyClick(t, Qt::Key(key), mods);
    settle();
}

bool waitForAnimatedClicks() {
    return QTest::qWaitFor(
        [] {
            const QWidgetList all = QApplication::allWidgets();
            return std::none_of(all.begin(), all.end(), [](QWidget* w) {
                const auto* b = qobject_cast<QAbstractButton*>(w);
                return b && b->isDown();
            });
        },
        30000);
}

void type(const QString& text) {
    for (QChar c : text) {
        QWidget* t = keyTarget();
        QVERIFY(t);
        QTest::keyClicks(t, QString(c));
        settle();
    }
}

void enter() {
    press(Qt::Key_Return);
}

bool enterToGrid(int maxKeys) {
    auto inGrid = [] {
        // Climbs from the key's target through its parents, so an editor inside a grid counts as
        // the grid.
        for (const QWidget* w = keyTarget(); w; w = w->parentWidget())
            if (w->property("FlexGrid").toBool()) return true;
        return false;
    };
    // The grid is looked for before each press, so no Enter is sent once it has the keys.
    for (int i = 0; i < maxKeys && !inGrid(); ++i) {
        settle(); // a list drops once the focus has come: the key goes to it then
        enter();
    }
    return inGrid();
}

bool clickNew(QWidget* window) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == QLatin1String("&New")) {
            // Runs the button's slots before returning, so a modal question they ask must be
            // answered during this call.
            b->click();
            settle();
            return true;
        }
    return false;
}

bool showActive(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) return false;
    settle();
    return true;
}

} // namespace testsupport
