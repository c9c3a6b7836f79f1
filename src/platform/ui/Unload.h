#pragma once
// The program ending after its own question (Exit, or the main window's close
// box): while an UnloadAll lives, windows close without asking what they ask
// on a close of their own.

namespace ui {

class UnloadAll {
public:
    UnloadAll();
    ~UnloadAll();
    UnloadAll(const UnloadAll&) = delete;
    UnloadAll& operator=(const UnloadAll&) = delete;

    static bool active();
};

} // namespace ui
