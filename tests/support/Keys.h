#pragma once
// Driving windows as a user does: a window shown and made active, keys that
// go to an open list, else to the focused control, and the events they cause
// handled before the next key.

#include <Qt>

class QString;
class QWidget;

namespace testsupport {

// Handles the events queued so far, and those they queue in turn.
void settle();
// The focused control's name, "<none>" without one.
QString focusName();
// Where a key typed now goes: an open list, else the focused control.
QWidget* keyTarget();
// Waits until the keys typed go to `w` or a control inside it (the focus may
// get there only after a dialog has closed or a list has dropped); false
// when they never do.
bool waitForKeysTo(QWidget* w);
void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// An access key clicks its button only after a short animation: waits until
// no button is held down by one, i.e. every click pressed so far has run.
bool waitForAnimatedClicks();
// Text typed key by key: the first key on a grid cell opens its editor,
// which then takes the rest.
void type(const QString& text);
void enter();
// Enter after Enter, as a clerk goes through a header (each list dropping as
// it takes the focus, and taking what it then shows), until the keys go to an
// item grid; false when they never get there in `maxKeys` presses.
bool enterToGrid(int maxKeys = 60);

// Clicks the window's "&New" button and handles what it queues (the question
// it asks goes to the Prompts alive); false when the window has none.
bool clickNew(QWidget* window);

// Shows `w` and makes it the active window; false when it never became active.
bool showActive(QWidget* w);

} // namespace testsupport
