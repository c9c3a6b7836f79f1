/*
 * Answers real message boxes by polling for an active one from the event loop the box itself runs.
 * Each box is noted once and gets one key press, Enter or Esc. Because the prompt handler is
 * global, a RealBoxes replaces that of a living Prompts.
 */
#include "RealBoxes.h"

#include "Prompts.h"

#include "platform/ui/MsgBox.h"
#include "platform/ui/MsgBoxWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace testsupport {

RealBoxes::RealBoxes() {
    ui::clearPromptHandler();
    ui::useMessageBoxes();
    // A zero interval fires whenever the event loop is idle, also inside a box's exec().
    m_poll.setInterval(0);
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    m_poll.start();
}

RealBoxes::~RealBoxes() {
    m_poll.stop();
    ui::setMessageBoxes(nullptr);
    failUnansweredPrompts();
}

void RealBoxes::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        m_up.invalidate();
        return;
    }
    if (!m_up.isValid()) m_up.start();
    QWidget* f = QApplication::focusWidget();
    const bool inBox = f && box->isAncestorOf(f);
    // Focus may arrive later than the window, so a box without it gets three seconds, counted from
    // when it was first seen.
    if (!inBox && m_up.elapsed() < 3000) return;
    m_up.invalidate();
    m_asked << box->text();
    if (!inBox) {
        m_focused << QStringLiteral("<the keys go to %1>").arg(f ? f->objectName() : QStringLiteral("none"));
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(f);
    // The shortcut mark is dropped: "&Yes" is noted as "Yes".
    m_focused << (b ? b->text().remove(QLatin1Char('&')) : f->objectName());
    // Once the box has gone, the window it stood over is active again, as
    // the window system makes it (the offscreen platform does not).
    const QPointer<QWidget> over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    // Queued to run after the key press; it leaves the focus alone when another box or window has
    // become active meanwhile.
    QTimer::singleShot(0, this, [over] {
        if (over && over->isVisible() && !QApplication::activeModalWidget() && !QApplication::activeWindow())
            QApplication::setActiveWindow(over);
    });
    QTest::keyClick(f, Qt::Key_Return);
}

} // namespace testsupport
