/*
 * Holds the rules the report windows share without touching a widget: formula texts, date checks
 * and defaults, company details and the output file. Results come back as values, and faults as an
 * enum or a message for the caller to show. Company details are read from Globals in one place, so
 * the functions that build formulas work from their arguments alone.
 */
#include "reports/RptCalc.h"

#include "core/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace reports {

// Leaves a blank where a minus sign would stand: 7 gives " 7" and -3 gives "-3".
QString numberText(int value) {
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

namespace {
QString datePart(int value) {
    // Below 10 the value is padded with a zero and gets no blank: 4 gives "04" but 12 gives " 12".
    return value < 10 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : numberText(value);
}
} // namespace

// 12 April 2024 becomes "date( 2024,04, 12)". An invalid QDate has zero for each part and gives
// "date( 0,00,00)".
QString GetCrDate(const QDate& date) {
    return QStringLiteral("date(") + numberText(date.year()) + QLatin1Char(',') + datePart(date.month()) +
           QLatin1Char(',') + datePart(date.day()) + QLatin1Char(')');
}

// Returns the first fault found, so the order of the tests decides which message the user sees.
// Both ends of the year count as inside it. For a year from 1 April 2024 to 31 March 2025, a To
// date of 1 April 2025 is ToAfterYear in form A and ToNotInYear in form B.
RunFault checkRun(RunForm form, const RunDates& d, const ChooserState& chooser) {
    auto outside = [&](const QDate& day) { return day < d.yearFrom || day > d.yearTo; };
    switch (form) {
    case RunForm::A:
        if (outside(d.from)) return RunFault::FromOutOfYear;
        if (d.to > d.yearTo) return RunFault::ToAfterYear;
        if (d.to < d.yearFrom) return RunFault::ToBeforeYear;
        break;
    case RunForm::B:
        if (outside(d.from)) return RunFault::FromNotInYear;
        if (outside(d.to)) return RunFault::ToNotInYear;
        break;
    case RunForm::C:
        // Form C returns at once: neither the year nor the chooser is tested.
        return d.from > d.to ? RunFault::FromAfterTo : RunFault::None;
    }
    if (d.from > d.to) return RunFault::FromAfterTo;
    // Id 0 means no party or product was picked, which matters just when the run is limited to
    // one.
    if (chooser.present && chooser.selected && chooser.id == 0) return RunFault::NothingChosen;
    return RunFault::None;
}

QDate fitInYear(const QDate& date, const QDate& yearFrom, const QDate& yearTo) {
    if (date < yearFrom) return yearFrom;
    if (date > yearTo) return yearTo;
    return date;
}

QDate defaultFromDate(const QDate& yearFrom) {
    return yearFrom;
}

QDate defaultToDate(const QDate& today, const QDate& yearFrom, const QDate& yearTo) {
    // Unlike fitInYear, a day before the year gives the year's end, not its start: with the year
    // above, 10 March 2024 yields 31 March 2025.
    return today >= yearFrom && today <= yearTo ? today : yearTo;
}

Letterhead Letterhead::fromGlobals() {
    using namespace Globals;
    // Takes the values as they are at the call; a later change in Globals needs a new call.
    Letterhead l;
    l.name = strCompName;
    l.add1 = strCompAdd1;
    l.add2 = strCompAdd2;
    l.city = strCompCity;
    l.pin = strCompPin;
    l.state = strCompState;
    l.phone = strCompPhone;
    l.phone2 = strCompPhone2;
    l.eccNo = strCompEccNo;
    l.cstNo = strCompCstNo;
    l.sstNo = strCompSstNo;
    return l;
}

QString formulaText(const QString& name, const QString& value, bool blank) {
    // With `blank` the result reads CompCity= 'Pune', without it CompCity='Pune'.
    return name + (blank ? QStringLiteral("= '") : QStringLiteral("='")) + value + QLatin1Char('\'');
}

QStringList companyFormulas(const Letterhead& c, PhoneForm phone) {
    QStringList f{
        formulaText(QStringLiteral("CompName"), c.name), formulaText(QStringLiteral("CompAdd1"), c.add1),
        formulaText(QStringLiteral("CompAdd2"), c.add2), formulaText(QStringLiteral("CompCity"), c.city),
        formulaText(QStringLiteral("CompPin"), c.pin)};
    // The five address formulas come first in a fixed order, and a phone formula, if any, is the
    // sixth. The forms differ in the formula's name, and C joins both numbers with " / ".
    switch (phone) {
    case PhoneForm::None:
        break;
    case PhoneForm::A:
        f << formulaText(QStringLiteral("CompPhone1"), c.phone);
        break;
    case PhoneForm::B:
        f << formulaText(QStringLiteral("CompPhone"), c.phone);
        break;
    case PhoneForm::C:
        f << formulaText(QStringLiteral("CompPhone"), c.phone + QStringLiteral(" / ") + c.phone2, false);
        break;
    }
    return f;
}

// The condition is appended with "and", so `base` must already be a complete condition and not
// empty.
QString selectedFormula(const QString& base, ChooserKind kind, qint64 id) {
    switch (kind) {
    case ChooserKind::Party:
        return base + QStringLiteral(" and {ActMst.ActId} = ") + QString::number(id);
    case ChooserKind::Product:
        return base + QStringLiteral(" and {PrdMst.PrdId} = ") + QString::number(id);
    case ChooserKind::None:
        break;
    }
    return base;
}

// Turns the typed name into an absolute .pdf path, or gives a message with ok left unset. Nothing
// is created on disk.
OutputFile resolveOutputFile(const QString& typed, const QString& defaultFolder) {
    OutputFile out;
    QString name = typed.trimmed();
    if (name.isEmpty()) {
        out.message = QStringLiteral("Please enter correct file name.");
        return out;
    }
    if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
        name = QDir::homePath() + name.mid(1);
    // A relative name is placed in the default folder, not in the program's working directory.
    if (QDir::isRelativePath(name)) name = QDir(defaultFolder).filePath(name);
    QFileInfo fi(QDir::cleanPath(name));
    // cleanPath has removed a trailing slash by now, so the typed text is tested for it.
    if (fi.isDir() || typed.trimmed().endsWith(QLatin1Char('/'))) {
        out.message = QStringLiteral("%1 is a folder. Please enter correct file name.")
                          .arg(QDir::toNativeSeparators(fi.filePath()));
        return out;
    }
    // "bill" becomes "bill.pdf" and "bill.txt" becomes "bill.txt.pdf", while "BILL.PDF" stays as
    // it is.
    if (!fi.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fi.setFile(fi.filePath() + QStringLiteral(".pdf"));
    const QFileInfo folder(fi.absolutePath());
    if (!folder.isDir()) {
        out.message = QStringLiteral("The folder %1 does not exist. Please enter correct file name.")
                          .arg(QDir::toNativeSeparators(folder.filePath()));
        return out;
    }
    // An existing file is accepted if it can be written; no question about replacing it is asked
    // here.
    if (!folder.isWritable() || (fi.exists() && !fi.isWritable())) {
        out.message = QStringLiteral("The file %1 cannot be written. Please enter correct file name.")
                          .arg(QDir::toNativeSeparators(fi.absoluteFilePath()));
        return out;
    }
    out.ok = true;
    out.path = fi.absoluteFilePath();
    return out;
}

QString defaultOutputFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the system names no documents folder or it does not
    // exist.
    if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
    return QDir::homePath();
}

} // namespace reports
