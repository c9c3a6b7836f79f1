#pragma once
// Raw jobs to a printer queue: a finished print file goes to the queue as is
// (lp -o raw), started with an argument list, never through a shell. "LPT1"
// means the default queue. Tests replace the submission with their own.

#include <QString>
#include <QStringList>

#include <functional>

namespace print {

// True for "LPT1" in any case, with blanks around.
bool isDefaultPort(const QString& printer);

// A queue name lp can take as one argument: not empty, no blank or control
// character, no "/" and no leading "-" (which lp would read as an option).
bool isValidQueueName(const QString& printer);

// The program and its arguments for a raw job of `file` to `printer`:
// lp -d NAME -o raw FILE, or lp -o raw FILE for "LPT1".
struct Command {
    QString program;
    QStringList arguments;
};
Command rawJobCommand(const QString& printer, const QString& file);

struct Result {
    enum Status { Sent, InvalidName, Failed };
    Status status = Failed;
    int code = 0;    // exit code of the command, or -1 when it did not run
    QString message; // what went wrong, for the user
    bool ok() const { return status == Sent; }
};

// Runs a command and reports how it ended; the default one starts the
// program with QProcess and waits for it.
using Runner = std::function<Result(const Command&)>;
void setRunner(Runner runner); // tests
void resetRunner();

// Hands `file` to `printer` as a raw job. A name lp cannot take is refused
// with InvalidName and nothing is run.
Result submitRaw(const QString& printer, const QString& file);

} // namespace print
