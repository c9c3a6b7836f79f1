#pragma once
// The real message boxes behind ui::MsgBox.

class QWidget;

namespace ui {

// Makes ui::MsgBox show real boxes when no handler is installed.
void useMessageBoxes();

// The parent of a real box asked for while no window is active (the main
// window once it exists); otherwise a box stands over the active window.
void setPromptParent(QWidget* parent);

} // namespace ui
