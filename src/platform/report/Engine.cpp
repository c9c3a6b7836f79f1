/*
 * Collects the settings of a report per target and turns them into one run that shows, prints or
 * writes its pages. The setters write to the main report or to the subreport chosen by
 * m_subreportKey; formula texts and subreport names are checked only when the run uses them. run()
 * resets the last result and wraps runUnguarded(), where faults go through fail(), which keeps
 * number, text and busy flag together. The window gets pages that are already laid out, while
 * printer and file pull theirs during output, so the data must outlive that call and is let go in
 * done().
 */
#include "platform/report/Engine.h"

#include "platform/db/ClerkText.h"
#include "platform/db/Db.h"
#include "platform/report/Data.h"
#include "platform/report/Formula.h"
#include "platform/report/MessageText.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <exception>

namespace report {

namespace {
// The longest line an engine message shows.
constexpr int kMessageLineChars = 400;

// The part of a message that says a file was busy, as every window says it
// (the engine's own heading before it left out); empty when none does.
QString busyPart(const QString& text) {
    // The whole text is tried first, then what follows each ": " from left to right, so the
    // longest matching tail wins. "The report data cannot be read: X" is tested as it stands, then
    // as "X", and only "X" is returned if that one matches.
    if (db::IsBusyText(text)) return text;
    for (qsizetype at = text.indexOf(QLatin1String(": ")); at >= 0;
         at = text.indexOf(QLatin1String(": "), at + 1))
        if (db::IsBusyText(text.mid(at + 2))) return text.mid(at + 2);
    return {};
}

// One handler serves every Engine of the process. An empty one means defaultPrint().
PrintHandler& printHandler() {
    static PrintHandler handler;
    return handler;
}

// Writes to *error without a test, so the caller must pass a valid pointer.
bool defaultPrint(const Renderer& pages, const QString& printerName, const QString& jobName, QString* error) {
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        *error = printerName.isEmpty() ? QStringLiteral("No printer is installed.")
                                       : QStringLiteral("The printer %1 is not installed.").arg(printerName);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Page setup and job name have to be in place before print() starts painting, as a QPrinter
    // takes most settings only until then.
    pages.setUpPrinter(printer);
    if (!jobName.isEmpty()) printer.setDocName(jobName);
    return pages.print(printer, error);
}
} // namespace

Engine::Engine() = default;
Engine::~Engine() = default;

void Engine::setPrintHandler(PrintHandler handler) {
    printHandler() = std::move(handler);
}
void Engine::clearPrintHandler() {
    printHandler() = nullptr;
}

// The index operator creates the subreport's entry on first use. Any setting made for a subreport
// therefore adds a target that the run must find in the definition.
Engine::Target& Engine::target() {
    return m_subreportKey.isEmpty() ? m_main : m_subs[m_subreportKey];
}

// Reads must not create an entry as target() does, so a subreport without settings gives null and
// the getters return an empty string.
const Engine::Target* Engine::currentTarget() const {
    if (m_subreportKey.isEmpty()) return &m_main;
    auto it = m_subs.constFind(m_subreportKey);
    return it == m_subs.constEnd() ? nullptr : &*it;
}

// Settings already stored for the main report and the subreports are kept; only reset() drops
// them.
void Engine::setReportFileName(const QString& path) {
    m_reportFile = path;
    m_subreportKey.clear();
}

void Engine::setSelectionFormula(const QString& formula) {
    Target& t = target();
    t.selection = formula;
    // Tells an empty formula set on purpose from none at all: for a subreport, the first replaces
    // the definition's selection and the second leaves it in force.
    t.selectionSet = true;
}

QString Engine::selectionFormula() const {
    const Target* t = currentTarget();
    return t ? t->selection : QString();
}

// The index is only a slot. The map is ordered by it, so if slots 1 and 4 name the same field,
// slot 4 is applied later and wins.
void Engine::setFormulas(int index, const QString& text) {
    if (index < 0) return;
    target().formulas[index] = text;
}

QString Engine::formulas(int index) const {
    const Target* t = currentTarget();
    return t ? t->formulas.value(index) : QString();
}

void Engine::setDataFiles(int index, const QString& path) {
    if (index < 0) return;
    target().dataFiles[index] = path;
}

QString Engine::dataFiles(int index) const {
    const Target* t = currentTarget();
    return t ? t->dataFiles.value(index) : QString();
}

void Engine::setPassword(const QString& password) {
    // Just one leading line break is taken off; anything after it, blanks included, belongs to the
    // password.
    QString pw = password;
    if (pw.startsWith(QLatin1String("\r\n")))
        pw.remove(0, 2);
    else if (pw.startsWith(QLatin1Char('\n')))
        pw.remove(0, 1);
    Target& t = target();
    t.password = pw;
    t.passwordSet = true;
}

void Engine::setSubreportToChange(const QString& name) {
    m_subreport = name;
    // The key ignores case and outer blanks, so " Items " becomes "items", and a blank name
    // selects the main report. m_subreport keeps the spelling given, for messages.
    m_subreportKey = name.trimmed().toLower();
}

void Engine::reset() {
    m_reportFile.clear();
    m_main = Target();
    m_subs.clear();
    m_subreport.clear();
    m_subreportKey.clear();
    m_destination = ToWindow;
    m_printFile.clear();
    m_windowState = 0;
    m_printerName.clear();
    m_jobName.clear();
    m_previewControls = true;
}

// Returns the number it was given, so that callers can record a fault and leave in one statement.
// A busy message replaces the whole text, dropping the heading before it.
int Engine::fail(int number, const QString& text) {
    m_errorNumber = number;
    const QString busy = busyPart(text);
    m_errorBusy = !busy.isEmpty();
    // Each line of the message fits a message box, whatever it quotes.
    QStringList lines = (m_errorBusy ? busy : text).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = CutText(line, kMessageLineChars);
    m_error = lines.join(QLatin1Char('\n'));
    return number;
}

int Engine::setAction(int action) {
    return action == 1 ? run() : err::None;
}

// Tries the path as given, then with forward slashes, then by a search of its folder that ignores
// case. An empty result means that none of them found a file.
QString Engine::resolveReportFile() const {
    QString path = m_reportFile.trimmed();
    if (QFileInfo(path).isFile()) return path;
    if (path.contains(QLatin1Char('\\'))) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Doubled separators collapse too: "reports\\\\a" first becomes "reports//a" and then
        // "reports/a".
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
        if (QFileInfo(path).isFile()) return path;
    }
    // The names of report files come in more than one letter case.
    const QFileInfo fi(path);
    // Only the file name is compared without case; the folder must exist as spelled.
    const QDir dir = fi.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(name);
    return {};
}

int Engine::run() {
    m_errorNumber = err::None;
    m_error.clear();
    m_errorBusy = false;
    m_lastRunRows = 0;
    QElapsedTimer clock;
    clock.start();
    int rc = err::None;
    try {
        rc = runUnguarded();
    } catch (const db::DbError& e) {
        // Caught apart from other exceptions because a read fault has its own wording.
        rc = fail(err::Data, QStringLiteral("The report data cannot be read: %1").arg(ReadFaultText(e, {})));
    } catch (const std::exception& e) {
        rc = fail(
            err::Data,
            QStringLiteral("The report could not be made: %1").arg(db::ClerkText(e, db::Undone::Report)));
    }
    m_lastRunMs = clock.elapsed();
    return rc;
}

// The order runs from cheap to costly: settings, definition, formulas, password, data, pages. The
// first fault ends the run with its number, and nothing is output before all the earlier steps
// have passed.
int Engine::runUnguarded() {
    if (m_reportFile.trimmed().isEmpty())
        return fail(err::Settings, QStringLiteral("No report file is set."));
    if (m_destination < ToWindow || m_destination > ToFile)
        return fail(err::Settings,
                    QStringLiteral("The destination %1 is not known (0 window, 1 printer, 2 file).")
                        .arg(m_destination));
    if (m_destination == ToFile && m_printFile.trimmed().isEmpty())
        return fail(err::Settings, QStringLiteral("No file name is set for the report."));

    const QString path = resolveReportFile();
    if (path.isEmpty())
        return fail(err::ReportFile, QStringLiteral("The report file %1 does not exist.").arg(m_reportFile));
    QString error;
    std::shared_ptr<Definition> def = Definition::load(path, &error);
    // A null definition has two causes: if the file can be read, its content is at fault,
    // otherwise the file itself is.
    if (!def) return fail(QFileInfo(path).isReadable() ? err::Definition : err::ReportFile, error);

    // Formula fields: the definition's defaults, then the settings by name.
    RunInput input;
    input.definition = def;
    // Taken once per run, so the pages cannot show different times.
    input.printed = m_printed.isValid() ? m_printed : QDateTime::currentDateTime();
    // Defaults go in first under lower-case names, so that a setting for the same field overwrites
    // them whatever its case.
    for (const FormulaDef& f : def->formulas)
        input.formulas.insert(f.name.toLower(), f.value);
    auto applyFormulas = [&](const Target& t) {
        for (auto it = t.formulas.constBegin(); it != t.formulas.constEnd(); ++it) {
            // A blank slot counts as not set and leaves the default value in place.
            if (it.value().trimmed().isEmpty()) continue;
            FormulaSetting s;
            QString why;
            if (!parseFormulaSetting(it.value(), &s, &why)) return fail(err::FormulaField, why);
            if (def->formulaIndex(s.name) < 0)
                return fail(err::FormulaField,
                            QStringLiteral("The report %1 has no formula field named %2 (formula %3).")
                                .arg(QFileInfo(path).fileName(), s.name)
                                .arg(it.key()));
            input.formulas.insert(s.name.toLower(), s.value);
        }
        return int(err::None);
    };
    if (int rc = applyFormulas(m_main)) return rc;

    BodySettings main;
    main.selection = m_main.selection;
    main.dataFiles = m_main.dataFiles;
    QHash<int, BodySettings> subs;
    QString password = m_main.passwordSet ? m_main.password : QString();
    bool passwordSet = m_main.passwordSet;
    // Subreport formulas go into the same table as those of the main report and are applied after
    // them, in key order, so a later target overwrites an equal field name.
    for (auto it = m_subs.constBegin(); it != m_subs.constEnd(); ++it) {
        const int index = def->subreportIndex(it.key());
        if (index < 0)
            return fail(err::Settings, QStringLiteral("The report %1 has no subreport named %2.")
                                           .arg(QFileInfo(path).fileName(),
                                                it.key() == m_subreportKey ? m_subreport : it.key()));
        if (int rc = applyFormulas(*it)) return rc;
        BodySettings s;
        s.selection = it->selectionSet ? it->selection : def->subreports[size_t(index)]->selection;
        s.dataFiles = it->dataFiles;
        subs.insert(index, s);
        // One password opens all data files: the main report's if set, otherwise that of the first
        // subreport in key order that has one.
        if (!passwordSet && it->passwordSet) {
            password = it->password;
            passwordSet = true;
        }
    }
    // An empty password that was set passes this test; only one never set stops here.
    if (!passwordSet)
        return fail(err::DataFile,
                    QStringLiteral("No database password is set for the report's data files."));

    db::Key key;
    // Handled here rather than in run(), which would report the fault as err::Data instead of
    // err::DataFile.
    try {
        key = db::Key::fromPassword(password);
    } catch (const db::DbError& e) {
        return fail(err::DataFile, db::ClerkText(e, db::Undone::Report));
    }

    auto data = std::make_shared<ReportData>();
    if (!data->prepare(*def, main, subs, key, &error))
        return fail(data->selectionFailed()    ? err::Selection
                    : data->definitionFailed() ? err::Definition
                                               : err::DataFile,
                    error);

    // The preview keeps every page; the printer and the file take each page
    // as it is laid out, so a long report needs no more memory than a short one.
    auto renderer = std::make_shared<Renderer>();
    // Layout is complete here, so the row count is already final. A streamed run knows its count
    // only after output, and done() stores it then.
    if (m_destination == ToWindow) {
        if (!renderer->layout(input, *data, &error)) return fail(err::Data, error);
        m_lastRenderer = renderer;
        m_lastRunRows = renderer->rowsLaidOut();
    } else if (!renderer->stream(input, data, &error)) {
        return fail(err::Data, error);
    }
    // Gives up this function's share only; a streaming renderer still needs the data until done()
    // calls release().
    data.reset();
    // Ends a streamed output: the data files close; a run that failed on its data leaves no pages behind.
    auto done = [&](bool ok, const QString& why, const QString& fallback) {
        // Reading can fail in the middle of printing, and the output call then returns false as
        // well. This test makes such a run err::Data rather than err::Output.
        const bool dataFault = !ok && renderer->dataFailed();
        renderer->release();
        if (!dataFault) m_lastRenderer = renderer;
        if (ok) {
            m_lastRunRows = renderer->rowsLaidOut();
            return int(err::None);
        }
        return fail(dataFault ? err::Data : err::Output, why.isEmpty() ? fallback : why);
    };

    switch (m_destination) {
    case ToWindow: {
        // Widgets need a QApplication; under a plain QCoreApplication the cast gives null.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return fail(err::Output,
                        QStringLiteral(
                            "The preview window needs the program's windows; choose a printer or a file."));
        // Parented to an open modal window, the preview stays usable over it.
        auto* w = new PreviewWindow(renderer, QApplication::activeModalWidget());
        w->setControlsVisible(m_previewControls);
        if (!m_jobName.isEmpty()) w->setJobName(m_jobName);
        if (m_windowState == 2)
            w->showMaximized();
        else
            w->show();
        w->raise();
        w->activateWindow();
        // m_preview is a QPointer and turns null when the window is destroyed. A later run points
        // it to a new window without closing the earlier one.
        m_preview = w;
        return err::None;
    }
    case ToPrinter: {
        const PrintHandler& handler = printHandler();
        // An installed handler replaces defaultPrint() completely and is not given the job name.
        const bool ok = handler ? handler(*renderer, m_printerName, &error)
                                : defaultPrint(*renderer, m_printerName, m_jobName, &error);
        return done(ok, error, QStringLiteral("The report could not be printed."));
    }
    // The destination was checked above, so only ToFile arrives here.
    default: {
        const bool ok = renderer->writePdfFile(m_printFile.trimmed(), &error);
        return done(ok, error, QStringLiteral("The report could not be written."));
    }
    }
}

} // namespace report
