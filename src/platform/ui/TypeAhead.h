#pragma once
// Keys typed ahead of a prompt: a clerk who presses the key that opens a
// prompt and goes on typing has typed for the prompt, even when the prompt
// shows only after some of those keys have arrived.

class QDialog;

namespace ui {

// Runs `dialog` modally (as exec() does) after handing it the keys already
// typed: while it runs, keys addressed to any other window go to the
// dialog's focused control, in the order typed. The dialog is shown once,
// modal from its first show, and stays until it ends. Returns its result.
int execTakingTypedKeys(QDialog& dialog);

} // namespace ui
