#pragma once
// The one routine through which every message box of the program goes.
// Flags and results follow the classic message-box values, so that callers
// read like the dialogs they describe. Tests install a PromptHandler that
// records each box and answers it; no test ever blocks on a modal box.

#include <QString>

#include <functional>

namespace ui {

namespace mb {
// buttons
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
// icons
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// default button
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
// results
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace mb

// The title a box gets when its caller gives none.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// Shows a message box and returns the button pressed (mb::OK ...).
int MsgBox(const QString& text, int flags = mb::OKOnly, const QString& title = {});

struct Prompt {
    QString text;
    int flags = 0;
    QString title; // as shown (the application title when the caller gave none)
};

// Replaces the real boxes while installed (tests). Returns the answer.
using PromptHandler = std::function<int(const Prompt&)>;
void setPromptHandler(PromptHandler handler);
void clearPromptHandler();

// What shows the real boxes when no handler is installed; the window layer
// sets it at start-up (useMessageBoxes). Without either, a box only writes
// its text to stderr and gets the escape answer.
void setMessageBoxes(PromptHandler boxes);

// The answer of a box closed without a button: Cancel or No where it has
// one (Abort for Abort/Retry/Ignore), else OK.
int escapeAnswer(int flags);

// Text of a box made of lines, joined with carriage returns as every
// message text is; the box shows them as line breaks.
QString lines(std::initializer_list<QString> parts);

} // namespace ui
