#include "GuardedApplication.h"

#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/db/ReadFailed.h"
#include "platform/ui/MsgBox.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {

// The window a receiver belongs to, by its title: the child window in the
// frame before the frame itself.
QString windowTitleOf(const QObject* receiver) {
    for (const QObject* o = receiver; o; o = o->parent()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w) continue;
        if (qobject_cast<const QMdiSubWindow*>(w) || w->isWindow()) {
            const QString title = w->windowTitle().trimmed();
            if (!title.isEmpty()) return title;
        }
    }
    return {};
}

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // A busy file is said as busy, never in the database's own words.
        if (db::IsBusy(e))
            return db::BusyWaitText(db::BusyWaitMs(e)) +
                   QStringLiteral(". Try again and it will go through.");
        const QString what = db::ClerkText(e, db::Undone::Change).trimmed();
        if (!what.isEmpty()) return what;
    } catch (...) {
    }
    return QStringLiteral("Unknown error.");
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // The handler may have deleted its receiver before it threw.
    const QPointer<QObject> target(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(target.data(), std::current_exception());
    }
    return true;
}

QString GuardedApplication::escapedErrorText(const QObject* receiver, const std::exception_ptr& error) {
    const QString title = windowTitleOf(receiver);
    const QString where = title.isEmpty() ? QStringLiteral("The last action")
                                          : QStringLiteral("The last action in \"%1\"").arg(title);
    return QStringLiteral("%1 failed with an error:\n%2\n"
                          "The window stays open and keeps what has been entered.")
        .arg(where, describe(error));
}

void GuardedApplication::reportEscapedError(const QObject* receiver, const std::exception_ptr& error) {
    // A failed read has said so in its own box: the action just stops.
    if (db::IsReadFailed(error)) return;
    QString text;
    try {
        text = escapedErrorText(receiver, error);
        bool busy = false;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            busy = db::IsBusy(e);
        } catch (...) {
        }
        if (busy)
            ui::MsgBox(text, ui::mb::Information, QStringLiteral("Information message"));
        else
            ui::MsgBox(text, ui::mb::Critical, QStringLiteral("Error"));
    } catch (...) {
        qCritical("Unhandled error: %s", qPrintable(text));
    }
}

} // namespace app
