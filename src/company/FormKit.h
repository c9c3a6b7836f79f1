#pragma once
// Small form helpers shared by this folder's windows.

class QGridLayout;
class QLineEdit;
class QString;
class QWidget;

namespace formkit {

// Places a window by its layout position and size in twips; a child
// window is placed by its frame in the main window.
void place(QWidget* w, int left, int top, int width, int height);
// Closes a window shown in the main window's frame or on its own.
void closeWindow(QWidget* w);
// A caption in column 0 and its input box (named `name`, at most 50
// characters, password echo when asked) in column 1 of `row`.
QLineEdit* labelledEdit(QWidget* parent, QGridLayout* grid, const char* name, const QString& caption, int row,
                        bool password);

} // namespace formkit
