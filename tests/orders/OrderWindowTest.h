#pragma once
// Shared set-up of the order window tests: the sample company opened on a
// fixed day, keys typed as a user types them, and the window under test.

#include "Fixture.h"

#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/mdlDate.h"
#include "docservices/YearFiles.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace ordertest {

inline void settle() {
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

inline QString focusName() {
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<none>");
}

// Where a key typed now goes: an open list, else the focused control.
inline QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* t = keyTarget();
    QVERIFY(t);
    QTest::keyClick(t, Qt::Key(key), mods);
    settle();
}

// Text typed key by key: the first key on a grid cell opens its editor,
// which then takes the rest.
inline void type(const QString& text) {
    for (QChar c : text) {
        QWidget* t = keyTarget();
        QVERIFY(t);
        QTest::keyClicks(t, QString(c));
        settle();
    }
}

inline void enter() {
    press(Qt::Key_Return);
}

inline int count(const QString& sql, const QVariantList& params = {}) {
    return Globals::cnYear.scalar(sql, params).toInt();
}

// The window under test on the sample company (year 2, user 1, today 4 May
// 2026); a test class takes it as its second base.
template <typename W> class WindowSession {
protected:
    void start() {
        mdlDate::setTodayForTests(QDate(2026, 5, 4));
        m_folder = std::make_unique<testsupport::ProgramFolder>();
        m_folder->openCompany(1, 2);
        Globals::intUserId = 1;
        // The sample company's edit/delete password is empty: the prompt is answered with nothing.
        VLChkRgt::setEdtDelPassPrompt([] { return QString(); });
    }

    void finish() {
        delete m_w;
        m_w = nullptr;
        VLChkRgt::setEdtDelPassPrompt({});
        docservices::YearFiles::reset();
        m_folder.reset();
        mdlDate::clearTodayForTests();
    }

    bool open() {
        m_w = new W;
        m_w->show();
        QApplication::setActiveWindow(m_w);
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w)) return false;
        settle();
        return true;
    }

    template <typename T> T* child(const char* name) {
        T* c = m_w->template findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

    std::unique_ptr<testsupport::ProgramFolder> m_folder;
    W* m_w = nullptr;
};

} // namespace ordertest
