#pragma once
// The report engine a report window drives: it takes the settings one by
// one, then run() reads the definition file, opens the data files with the
// password, selects the records, fills the formula fields by name, and
// shows the pages in a preview window (which keeps them all), prints them or
// writes them to a PDF file (both draw each page as it is laid out, so
// memory does not grow with the report). A fault never throws out of run():
// it returns an error number and lastError() holds the text to show.

#include "platform/report/PreviewWindow.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace report {

class Renderer;

namespace err {
constexpr int None = 0;
constexpr int Settings = 1;     // missing or contradictory settings
constexpr int ReportFile = 2;   // the definition file is missing or unreadable
constexpr int Definition = 3;   // the definition file is faulty
constexpr int FormulaField = 4; // a formula-field setting is faulty or names no field of the report
constexpr int Selection = 5;    // a selection formula cannot be read
constexpr int DataFile = 6;     // a data file is not set, missing or its key is wrong
constexpr int Data = 7;         // the records cannot be read
constexpr int Output = 8;       // printer or file output failed
} // namespace err

// Where destination 1 goes. The default prints on the named printer (or the
// system's default printer); tests install one that checks the pages.
using PrintHandler = std::function<bool(const Renderer& pages, const QString& printerName, QString* error)>;

class Engine {
public:
    enum Destination { ToWindow = 0, ToPrinter = 1, ToFile = 2 };

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Setting the report file also returns the settings that follow to the
    // main report (SubreportToChange is left as it was only until then).
    void setReportFileName(const QString& path);
    QString reportFileName() const { return m_reportFile; }

    // Selection, formulas, data files and password apply to the current
    // target: the main report, or the subreport named by setSubreportToChange.
    void setSelectionFormula(const QString& formula);
    QString selectionFormula() const;
    // Replaces the record selection of the current target.
    void replaceSelection(const QString& formula) { setSelectionFormula(formula); }
    void setFormulas(int index, const QString& text);
    QString formulas(int index) const;
    void setDataFiles(int index, const QString& path);
    QString dataFiles(int index) const;
    // The database password, optionally after a line feed.
    void setPassword(const QString& password);

    void setSubreportToChange(const QString& name);
    QString subreportToChange() const { return m_subreport; }

    void setDestination(int destination) { m_destination = destination; }
    int destination() const { return m_destination; }
    void setPrintFileName(const QString& path) { m_printFile = path; }
    QString printFileName() const { return m_printFile; }
    void setWindowState(int state) { m_windowState = state; }
    int windowState() const { return m_windowState; }
    // What the report is called when it is printed or written ("Purchase
    // Order No. 5"): the printer's job and the preview's status notes.
    void setJobName(const QString& name) { m_jobName = name; }
    QString jobName() const { return m_jobName; }
    void setPrinterName(const QString& name) { m_printerName = name; }
    QString printerName() const { return m_printerName; }
    // Every button and control of the preview window shown (the default).
    void setPreviewControls(bool on) { m_previewControls = on; }
    // Date and time printed as the print date; by default the clock at each run.
    void setPrintDateTime(const QDateTime& when) { m_printed = when; }

    // Clears every setting.
    void reset();

    // 1 runs the report; other values do nothing. Returns the error number.
    int setAction(int action);
    int run();

    // What the last run cost: milliseconds from its start to the end of its
    // output (for the preview, until its pages are laid out), and the detail
    // rows it printed; 0 rows when it failed.
    qint64 lastRunMs() const { return m_lastRunMs; }
    qint64 lastRunRows() const { return m_lastRunRows; }

    int lastErrorNumber() const { return m_errorNumber; }
    QString lastError() const { return m_error; }
    // True when the last run failed on a file that other users kept busy:
    // lastError() then says so in the words every window uses, and nothing else.
    bool lastErrorIsBusy() const { return m_errorBusy; }

    // The preview window of the last run to the screen, while it is open.
    PreviewWindow* previewWindow() const { return m_preview.data(); }
    // Pages of the last successful run. After a printer or file run it
    // keeps only the page count: its data files are closed.
    std::shared_ptr<const Renderer> lastRenderer() const { return m_lastRenderer; }

    static void setPrintHandler(PrintHandler handler);
    static void clearPrintHandler();

private:
    struct Target {
        QString selection;
        bool selectionSet = false;
        QMap<int, QString> formulas;
        QMap<int, QString> dataFiles;
        QString password;
        bool passwordSet = false;
    };
    Target& target();
    const Target* currentTarget() const;
    int fail(int number, const QString& text);
    int runUnguarded();
    QString resolveReportFile() const;

    QString m_reportFile;
    Target m_main;
    QMap<QString, Target> m_subs; // by lower-case name
    QString m_subreport;
    QString m_subreportKey; // lower-case name of the current target, empty = main
    int m_destination = ToWindow;
    QString m_printFile;
    int m_windowState = 0;
    QString m_printerName;
    bool m_previewControls = true;
    QString m_jobName;
    QDateTime m_printed;

    qint64 m_lastRunMs = 0;
    qint64 m_lastRunRows = 0;
    int m_errorNumber = err::None;
    QString m_error;
    bool m_errorBusy = false;
    QPointer<PreviewWindow> m_preview;
    std::shared_ptr<const Renderer> m_lastRenderer;
};

} // namespace report
