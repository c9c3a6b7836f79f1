#pragma once
// Reading a password for the command-line tools: from a terminal without echo
// after a prompt, otherwise one line of stdin.

#include <QString>

namespace tools {

// One line of stdin without its line end; `ok` false when stdin ended first.
// `utf8`, when given, is false for a line that is not valid UTF-8 text.
QString readLine(const char* prompt, bool* ok, bool* utf8 = nullptr);
// True when stdin is a terminal (a password is then asked twice).
bool stdinIsTerminal();

} // namespace tools
