#pragma once
// Reading a password for the command-line tools: from a terminal without echo
// after a prompt, otherwise one line of stdin.

#include <QString>

namespace tools {

// One line of stdin without its line end; `ok` false when stdin ended first.
QString readLine(const char* prompt, bool* ok);
// True when stdin is a terminal (a password is then asked twice).
bool stdinIsTerminal();

} // namespace tools
