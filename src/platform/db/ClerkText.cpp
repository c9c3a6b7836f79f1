#include "platform/db/ClerkText.h"

#include "platform/db/BusyError.h"
#include "platform/db/ErrorKind.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {

bool isWrite(Undone what) {
    return what == Undone::Save || what == Undone::Delete || what == Undone::Change;
}

QString undoneText(Undone what) {
    switch (what) {
    case Undone::Read:
        return QStringLiteral("nothing could be read");
    case Undone::Save:
        return QStringLiteral("nothing was saved");
    case Undone::Delete:
        return QStringLiteral("nothing was deleted");
    case Undone::Change:
        return QStringLiteral("nothing was changed");
    case Undone::Report:
        return QStringLiteral("the report was not made");
    case Undone::Open:
        return QStringLiteral("it was not opened");
    case Undone::Step:
        return QStringLiteral("this step was not done");
    }
    return {};
}

// What to do again, and `when` ("and it will go through").
QString againText(Undone what, const QString& when) {
    switch (what) {
    case Undone::Read:
        return QStringLiteral("The window keeps what you typed: try again %1.").arg(when);
    case Undone::Save:
        return QStringLiteral("The window keeps what you typed: save again %1.").arg(when);
    case Undone::Delete:
        return QStringLiteral("Delete again %1.").arg(when);
    case Undone::Change:
    case Undone::Step:
        return QStringLiteral("Do it again %1.").arg(when);
    case Undone::Report:
        return QStringLiteral("Run it again %1.").arg(when);
    case Undone::Open:
        return QStringLiteral("Open it again %1.").arg(when);
    }
    return {};
}

// The file an error of the data layer names as its source, when it does
// (a failed statement names its SQL instead).
QString fileOf(const DbError& e) {
    const QString& source = e.source();
    return QDir::isAbsolutePath(source) && !source.contains(QLatin1Char('\n'))
               ? QDir::toNativeSeparators(source)
               : QString();
}

QString sentence(const QString& cause, Undone what, const QString& advice) {
    return cause + QStringLiteral(", so ") + undoneText(what) + QStringLiteral(".\n") + advice;
}

// The data layer's error of a damaged page met by a read or by a change.
bool isDamagedPage(const DbError& d) {
    return d.isDamagedPage();
}

// "The file <file>" or, when the error names none, "A file of the company".
QString fileOrCompany(const QString& file) {
    return file.isEmpty() ? QStringLiteral("A file of the company") : QStringLiteral("The file %1").arg(file);
}

// The cause and what to do for an error of a known cause; empty for a fault
// of the program and for the program's own words.
QString causeText(const DbError& d, ErrorKind kind, Undone what) {
    const bool write = isWrite(what);
    const QString file = fileOf(d);
    // A damaged, foreign or missing file the data layer names in its own
    // words, with why (SQLite never names the file).
    const bool namesFile = !file.isEmpty() && d.description().contains(QFileInfo(d.source()).fileName());
    switch (kind) {
    case ErrorKind::DiskFull:
        return write
                   ? QStringLiteral("The disk is full. Make room on it and save again; nothing was written.")
                   : sentence(QStringLiteral("The disk is full"), what,
                              QStringLiteral("Make room on it and try again."));
    case ErrorKind::SizeLimit:
        return QStringLiteral(
            "A database file of the program folder has reached the largest size this "
            "computer allows it, so nothing was written. Ask whoever looks after this "
            "computer to raise that limit or to move the program folder where it is larger.");
    case ErrorKind::ReadOnly:
        return write ? QStringLiteral(
                           "The program folder cannot be written. Nothing was written; ask whoever looks "
                           "after this computer to let the program write to its folder and files.")
                     : sentence(QStringLiteral("The program's files cannot be written"), what,
                                QStringLiteral("Ask whoever looks after this computer to let the program "
                                               "write to its folder and files."));
    case ErrorKind::Duplicate:
        return QStringLiteral("This number is already used. Nothing was written.");
    case ErrorKind::NoKeyLeft:
        // The program's own words: "No key is left in SP.SPId."
        return d.description() + QStringLiteral(" Nothing was written.");
    case ErrorKind::BadValue:
        // The program's own words: "The stored value "x" in SP.DocNo is beyond the range of ..."
        return d.description() +
               QStringLiteral(
                   " Nothing was written; the stored value must be corrected before this can be saved.");
    case ErrorKind::Damaged:
        // Said of what was being done only: reads of its sound parts and
        // saves that need no damaged part go on. A change that met a damaged
        // page kept nothing, whatever call of it met the page.
        if (file.isEmpty())
            return sentence(
                QStringLiteral("A part of a file of the company is damaged and could not be read"), what,
                QStringLiteral("Ask whoever looks after this computer to restore it from a backup."));
        if (isDamagedPage(d)) return DamagedText(file, what);
        return namesFile ? d.description() : DamagedText(file, what);
    case ErrorKind::NotOurs:
        if (namesFile) return d.description();
        return sentence(fileOrCompany(file) +
                            QStringLiteral(" is not a file of this program, or its password is another"),
                        what,
                        QStringLiteral("Ask whoever looks after this computer to put the company's own "
                                       "file back."));
    case ErrorKind::Missing:
        if (namesFile) return d.description();
        return sentence(fileOrCompany(file) + QStringLiteral(" is missing or cannot be read"), what,
                        QStringLiteral("Ask whoever looks after this computer to put it back or to let "
                                       "the program read it."));
    case ErrorKind::DiskError:
        return sentence(
            file.isEmpty() ? QStringLiteral("The disk of the company's files could not be read or written")
                           : QStringLiteral("The disk could not read or write the file %1").arg(file),
            what,
            QStringLiteral("Try again; if it happens again, ask whoever looks after this computer "
                           "to check the disk."));
    case ErrorKind::InUse:
        // A password change needs every file alone: a program that has one
        // open keeps it so until it is closed, however often the change is tried.
        return sentence(fileOrCompany(file) +
                            QStringLiteral(" is open in the program (or one of its tools) on this computer "
                                           "or another"),
                        what, againText(what, QStringLiteral("once the program is closed everywhere")));
    case ErrorKind::Rekeying:
        return sentence(fileOrCompany(file) + QStringLiteral(" is being given a new database password"), what,
                        againText(what, QStringLiteral("once that has ended")));
    case ErrorKind::Busy: // said by BusyText
    case ErrorKind::OwnWords:
    case ErrorKind::Other:
        break;
    }
    return {};
}

const QLatin1String kBusyLead("The company's files stayed busy");
const QLatin1String kOthersWorking("while other users were working on them");

// Busy for `waitedMs` (-1: not measured) while others did `by`.
QString busyCause(qint64 waitedMs, const QString& by) {
    if (waitedMs < 0) return kBusyLead + QLatin1Char(' ') + by;
    return kBusyLead +
           QStringLiteral(" for %1 seconds ").arg(QString::number(double(waitedMs) / 1000.0, 'f', 1)) + by;
}

} // namespace

QString BusyWaitText(qint64 waitedMs) {
    return busyCause(waitedMs, kOthersWorking);
}

QString BusyText(qint64 waitedMs, Undone what) {
    const QString by =
        isWrite(what) ? QStringLiteral("while other users were saving") : QString(kOthersWorking);
    return sentence(busyCause(waitedMs, by), what, againText(what, QStringLiteral("and it will go through")));
}

QString DamagedText(const QString& files, Undone what) {
    const QString cause =
        QStringLiteral("The database file %1 is damaged: a part of it could not be read").arg(files);
    const QString advice = QStringLiteral("; restore it from a backup.");
    return isWrite(what) ? cause + QStringLiteral(", so ") + undoneText(what) + advice : cause + advice;
}

QString ClerkText(const std::exception& e, Undone what) {
    const auto* d = dynamic_cast<const DbError*>(&e);
    if (!d) return QString::fromLocal8Bit(e.what());
    const ErrorKind kind = kindOf(*d);
    // A password change holding the file is said as that, not as other users' work.
    if (kind == ErrorKind::Busy) return BusyText(BusyWaitMs(e), what);
    if (QString text = causeText(*d, kind, what); !text.isEmpty()) return text;
    if (kind == ErrorKind::OwnWords) return d->description();
    // A fault of the program or of the files: the details are for whoever
    // looks after the program, not for the clerk.
    qWarning("Database error %d: %s [%s]", d->number(), qPrintable(d->description()),
             qPrintable(d->source().left(300)));
    return sentence(QStringLiteral("The program met a fault while working on the company's files"), what,
                    QStringLiteral("Note what you were doing and tell whoever looks after the program."));
}

bool IsKnownCause(const std::exception& e) {
    const auto* d = dynamic_cast<const DbError*>(&e);
    if (!d) return false;
    const ErrorKind kind = kindOf(*d);
    return kind != ErrorKind::Other && kind != ErrorKind::OwnWords;
}

bool IsProgramFault(const std::exception& e) {
    const auto* d = dynamic_cast<const DbError*>(&e);
    return d && kindOf(*d) == ErrorKind::Other;
}

bool IsBusyText(const QString& text) {
    return text.startsWith(kBusyLead);
}

} // namespace db
