#pragma once
// Driving modal windows from a test: the action runs once the next exec()
// has shown its window.

#include <functional>

class QWidget;

namespace testsupport {

// Runs `action` on the modal window that the next exec() shows; fails the
// test when no modal window is up by then.
void onNextModal(std::function<void(QWidget*)> action);

} // namespace testsupport
