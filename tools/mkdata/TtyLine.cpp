#include "TtyLine.h"

#include <QStringDecoder>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace tools {

bool stdinIsTerminal() {
    return ::isatty(STDIN_FILENO);
}

QString readLine(const char* prompt, bool* ok, bool* utf8) {
    const bool tty = stdinIsTerminal();
    termios saved{};
    if (tty) {
        // Echo is off before the prompt shows, and what was typed ahead is
        // kept: nothing typed at the prompt is shown or dropped.
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::fputs(prompt, stderr);
        std::fflush(stderr);
    }
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    *ok = c != EOF || !line.empty();
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(QByteArrayView(line.data(), qsizetype(line.size())));
    if (utf8) *utf8 = !decode.hasError();
    return text;
}

} // namespace tools
