#pragma once
// The real message boxes behind ui::MsgBox.

class QWidget;

namespace ui {

// Makes ui::MsgBox show real boxes when no handler is installed.
void useMessageBoxes();

// The parent used for real boxes (the main window once it exists).
void setPromptParent(QWidget* parent);

} // namespace ui
