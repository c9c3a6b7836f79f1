#pragma once
// The shared library's keyboard and form-state routines: Enter as Tab,
// select-all, the clearing, locking and unlocking of a window's inputs, and
// the blank and repeated fillers of fixed-width text.
//
// Windows normally install the keyboard behaviour once
// (ui::applyKeyboardConvention, platform/ui/FocusBehaviour.h); the routines
// below are the same behaviour for a window's own key handlers.

#include <QString>

class QLineEdit;
class QWidget;

namespace LibFun01 {

// Enter (13, Qt::Key_Return or Qt::Key_Enter) in the active control moves
// the focus to the next control once the key has been handled, unless the
// control is tagged "NOENTER". Press serves every control but date pickers,
// Down only date pickers, so calling both for one key moves once.
void EnterTabPress(QWidget* active, int keyCode);
void EnterTabDown(QWidget* active, int keyCode);

// Selects the box's whole text.
void SelText(QLineEdit* box);
void SelText(QWidget* box); // line edit, editable combo box, date picker or text edit

// `text` repeated `count` times; "" for a count of 0 or less.
QString RepStr(const QString& text, int count);
// `count` blanks; "" for 0 or less.
QString SpaceStr(int count);

// Key filter of a numeric box: the key code, or 0 to drop it. A point (46)
// is dropped when the trimmed text already holds one; any other key above
// 26 that is not a digit is dropped; digits and control keys pass.
int NumKeyFilter(const QString& text, int keyCode);

// Empties every input of the window for a new document: text boxes, combo
// and list selections, check and option buttons, date pickers to today,
// item grids cut back to one empty row, labels tagged "val" emptied. Enables
// and disables nothing. Stops at the first control that cannot be cleared,
// with the library's critical box (01/03).
void ClearCtrls(QWidget* window);

// Empties the inputs as ClearCtrls does (grids keep their rows, labels
// their captions) and disables every control but labels and lines: the idle
// state of an entry window, which then enables the buttons it needs. A
// frame (QGroupBox, framed QFrame) is disabled with all it holds. A control
// that cannot be cleared is skipped silently.
void ClearLockCtrls(QWidget* window);

// Enables every control of the window but lines. Stops at the first control
// that fails, with the library's critical box (01/02).
void EnableCtrls(QWidget* window);

// SetCrWindow, the report engine's preview set-up, is in core/LibFun01Report.h.

} // namespace LibFun01
