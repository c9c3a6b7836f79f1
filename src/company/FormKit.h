#pragma once
// Small form helpers shared by this folder's windows.

class QWidget;

namespace formkit {

// Places a window by the original's position and size in twips; a child
// window is placed by its frame in the main window.
void place(QWidget* w, int left, int top, int width, int height);
// Closes a window shown in the main window's frame or on its own.
void closeWindow(QWidget* w);

} // namespace formkit
