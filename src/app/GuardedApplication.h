#pragma once
// The application object with the last-chance guard: an exception that
// leaves an event handler (a slot, a key or mouse handler, a timer) is caught
// where the event was delivered, shown through the prompt routine (a failed
// read, which showed its own box, silently), and the program goes on with
// every window and its unsaved entries as they were.
// Nothing is rethrown. Test programs construct it in place of QApplication.

#include <QApplication>

#include <exception>

namespace app {

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What the box says about an exception that reached `receiver`.
    static QString escapedErrorText(const QObject* receiver, const std::exception_ptr& error);
    // Shows that text; a failure to show it is logged, never thrown.
    static void reportEscapedError(const QObject* receiver, const std::exception_ptr& error);
};

} // namespace app
