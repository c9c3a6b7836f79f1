#pragma once
// Driving modal windows from a test: the action runs once the next exec()
// has shown its window.

#include <functional>

class QWidget;

namespace testsupport {

// Runs `action` on the modal window that the next exec() shows; fails the
// test when no modal window is up by then.
void onNextModal(std::function<void(QWidget*)> action);

// Runs `action` on the next modal window other than `previous` once it is
// up, made active: an access key clicks its button after a short animation,
// so the window comes later than the next exec() of a click. Gives up after
// five seconds; a failed action closes the window.
void whenModalUp(std::function<void(QWidget*)> action, QWidget* previous = nullptr);

} // namespace testsupport
