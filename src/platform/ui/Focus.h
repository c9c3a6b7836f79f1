#pragma once
// Focus helpers shared by Enter-as-Tab, the combo and select-all behaviour
// and the clearing routines. Focus moves are Qt calls, never keys sent to
// the operating system.

class QWidget;

namespace ui {

// The control the user works in: the focus widget, or the combo box, spin
// box or date picker whose edit field it is; for a focus inside a popup
// (a combo's list, a date picker's calendar) the control that owns the popup.
// nullptr gives the application's focus widget.
QWidget* activeControl(QWidget* focusWidget = nullptr);

// The control that Tab (forward) or Shift+Tab would reach from `from`,
// within its window or MDI child window; nullptr when there is none.
QWidget* nextInTabOrder(QWidget* from, bool forward = true);

// The first control of `scope` that Tab can reach (enabled, shown, taking
// the focus by Tab), in tab order; nullptr when there is none.
QWidget* firstInTabOrder(QWidget* scope);

// Moves the focus from `from` to the next control in tab order once the
// current event has been handled (as a Tab typed after it would). Nothing
// happens when the focus has left `from` in the meantime, so a control
// whose own handler moved the focus is not skipped past.
void postFocusNext(QWidget* from);

// Enter as Tab for one key of the active control. `key` is 13 or
// Qt::Key_Return / Qt::Key_Enter. Press moves for every control but date
// pickers, Down only for date pickers, so a window that routes one key
// through both moves once. Controls tagged "NOENTER" never move.
// Returns true when a move was posted.
bool enterTabPress(QWidget* active, int key);
bool enterTabDown(QWidget* active, int key);

bool isEnterKey(int key);
bool isDatePicker(const QWidget* w);

} // namespace ui
