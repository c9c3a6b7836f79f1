/*
 * Builds the lp command for a print file, runs it and turns how it ended into a Result. submitRaw
 * checks the name, has rawJobCommand list the arguments and passes them to the current runner,
 * which setRunner swaps for the whole process. The default runner blocks its caller until the
 * command ends or times out.
 */
#include "platform/print/RawPrint.h"

#include <QFileInfo>
#include <QProcess>

namespace print {

namespace {

constexpr int kTimeoutMs = 60000;

Result runProcess(const Command& cmd) {
    QProcess p;
    p.setProgram(cmd.program);
    p.setArguments(cmd.arguments);
    // With no input to read, the command cannot sit waiting on the program's own.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    Result r;
    if (!p.waitForStarted(kTimeoutMs)) {
        r.code = -1;
        r.message = QStringLiteral("The print command \"%1\" could not be started: %2")
                        .arg(cmd.program, p.errorString());
        return r;
    }
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        r.code = -1;
        r.message = QStringLiteral("The print command \"%1\" did not finish.").arg(cmd.program);
        return r;
    }
    // A crashed command has no exit code of use, so it reports -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        r.status = Result::Sent;
        return r;
    }
    r.message = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (r.message.isEmpty()) r.message = QStringLiteral("The print command \"%1\" failed.").arg(cmd.program);
    return r;
}

// The static is made at the first call, and the reference lets setRunner and resetRunner replace
// it.
Runner& runner() {
    static Runner r = runProcess;
    return r;
}

} // namespace

bool isDefaultPort(const QString& printer) {
    return printer.trimmed().compare(QLatin1String("LPT1"), Qt::CaseInsensitive) == 0;
}

bool isValidQueueName(const QString& printer) {
    if (printer.isEmpty() || printer.startsWith(QLatin1Char('-'))) return false;
    for (const QChar c : printer)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('/') ||
            c == QLatin1Char('\\'))
            return false;
    return true;
}

Command rawJobCommand(const QString& printer, const QString& file) {
    Command c{QStringLiteral("lp"), {}};
    if (!isDefaultPort(printer)) c.arguments << QStringLiteral("-d") << printer.trimmed();
    // An absolute path can never be read as an option.
    c.arguments << QStringLiteral("-o") << QStringLiteral("raw") << QFileInfo(file).absoluteFilePath();
    return c;
}

void setRunner(Runner r) {
    // An empty function would throw when called, so it stands for the default.
    runner() = r ? std::move(r) : Runner(runProcess);
}

void resetRunner() {
    runner() = runProcess;
}

Result submitRaw(const QString& printer, const QString& file) {
    // The trimmed name is checked, as that is what lp is given: " hp " passes, "hp laser" does
    // not.
    if (!isDefaultPort(printer) && !isValidQueueName(printer.trimmed())) {
        Result r;
        r.status = Result::InvalidName;
        r.code = -1;
        r.message = QStringLiteral("Invalid Printer Name.");
        return r;
    }
    return runner()(rawJobCommand(printer, file));
}

} // namespace print
