#pragma once
// The frame every report window is built on: the date range, the party or
// product chooser, the destination frame, Ok and Close, Enter as Tab, the
// run checks and the report-engine set-up routines. A window chooses its
// pieces with a Layout, adds its own controls to body(), and either fills
// the hooks of the default run (BuildSelFormula, reportName, ...) or writes
// its own RunReport.
//
// Every set-up step that can fail returns false after saying why; a run
// stops at the first such step, so a half set-up report never runs.

#include "core/HandOver.h"
#include "platform/report/Engine.h"
#include "reports/RptCalc.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace db {
class Connection;
}
namespace reports {
class FigureFile;
}
namespace ui {
class DatePicker;
}

class RptFrame : public QWidget, public HandOverTaker {
    Q_OBJECT
public:
    struct Layout {
        QString caption;
        bool dates = true;
        QString dateFormat = QStringLiteral("dd/MM/yyyy");
        QString fromLabel = QStringLiteral("From Date");
        QString toLabel = QStringLiteral("To Date");
        QString destinationCaption = QStringLiteral("Out Put");
        bool fileOption = true;
        QString fileLabel; // a caption before the file-name box, when the window has one
        reports::ChooserKind chooser = reports::ChooserKind::None;
        reports::RunForm form = reports::RunForm::A;
        QString closeName = QStringLiteral("CmdClose");
        // Place and size at load, in twips; a width of 0 leaves the size to the layout.
        int left = 0, top = 0, width = 0, height = 0;
    };

    // The layout of the print window of one document: no date range, "cmdClose",
    // placed at 2500, 2500 twips.
    static Layout printLayout(const QString& caption, int width = 0, int height = 0);

    explicit RptFrame(const Layout& layout, QWidget* parent = nullptr);
    // A window made for what its opener handed over (kind, document).
    RptFrame(const Layout& layout, const DocHandOver& handOver, QWidget* parent);
    ~RptFrame() override;

    // The report engine of the window.
    report::Engine Cr;

    // The kind and document the window was opened for; every run uses these.
    const DocHandOver& handOver() const { return m_handOver; }
    // The window brought forward for another kind or document serves that one.
    void takeHandOver(const DocHandOver& handOver) override;

    // Controls, named as the windows name them (null when the window lacks the piece).
    QLabel* lblFrDt = nullptr;
    QLabel* lblToDt = nullptr;
    ui::DatePicker* DTPFrDt = nullptr;
    ui::DatePicker* DTPToDt = nullptr;
    QGroupBox* fraChooser = nullptr;
    QRadioButton* OptAll = nullptr;
    QRadioButton* OptSelected = nullptr;
    QLabel* lblSelected = nullptr;
    QComboBox* CmbSelected = nullptr;
    QGroupBox* fraOutPut = nullptr;
    QRadioButton* optScreen = nullptr;
    QRadioButton* optPrinter = nullptr;
    QRadioButton* optFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLabel* lblFileName = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* CmdClose = nullptr;

    // Click of Ok: the window's run.
    void cmdOk_Click();
    // Click of Close (and Esc): closes the window.
    void CmdClose_Click();

    // The run check of the window's form; false after its message.
    virtual bool ChkBeforeRun();
    // Destination from the options; false (after its message, focus in the
    // name box) when File is chosen without a usable file name.
    bool SetCrDest();
    // Formulas 1 to 5 and, unless None, formula 6 in the telephone form given.
    void SetCompFormulas(reports::PhoneForm phone);
    // Report file: the program folder and the file's name.
    void setReportFile(const QString& name);
    // The database password after a line feed.
    void setCrPassword();
    // Action 1; an engine error is shown with its text and gives false. A
    // report sent to the printer or written to a file says so in the status panel.
    bool startReport();
    // What the report is called there: the document the opener handed over
    // ("Purchase Order No. 5"), else the window's caption.
    QString printSubject() const;
    // After a run that went through: the printer or file note.
    void noteOutput();

    // The chooser: fills the list (then disables the combo).
    void PopCombos();
    // The accepted id of the combo's tag; 0 for none.
    qint64 chosenId() const;
    // The formula of the option that is on: the base, or the base restricted to the accepted id.
    QString chooserFormula(const QString& base) const;

protected:
    // Where a window puts its own controls (above the date range).
    QVBoxLayout* body() const { return m_body; }

    // The run: the default is the frame's order (check, selection formula,
    // window state, selection, destination, report file, password, company
    // formulas, the window's formulas, data files, run).
    virtual void RunReport();
    // Hooks of the default run; false ends the run.
    virtual bool BuildSelFormula(QString* formula);
    virtual QString reportName() const { return {}; }
    virtual reports::PhoneForm phoneForm() const { return reports::PhoneForm::A; }
    virtual bool setOwnFormulas() { return true; }
    virtual bool setDataFiles() { return true; }
    // After a new hand-over: what the window shows of its kind (its caption).
    virtual void handOverTaken() {}

    // The default dates (year's first day; today or the year's last day).
    void setDefaultDates();

    // An error's text as a clerk reads it (db::ClerkText).
    static QString errorText(const std::exception& e);
    // An error in a box under the window's caption: a busy file as
    // information, anything else critical; in a clerk's words (db::ClerkText).
    void showDbError(const std::exception& e);
    // After a failed run: when it met a busy file, says so as showDbError
    // does (an information box in the words every window uses) and gives true.
    bool showIfEngineBusy();
    // A run that could not be prepared: a busy file said as showDbError says
    // it; anything else critical, after `heading`, as WorkFailureText gives it
    // (`liveFile` the work file the run was writing).
    void showFailure(const QString& heading, const std::exception& e, const QString& liveFile = {});
    // False, after `message`, when a print format names no file of the program folder.
    bool acceptFormatFile(const QString& file, const QString& message);
    // Creates `file` and has `write` fill it with the figures to print. False
    // after its message when `write` finds no document (false) or anything
    // fails ("The figures of the <what> cannot be worked out: ...").
    bool prepareFigures(reports::FigureFile& file, const QString& what,
                        const std::function<bool(db::Connection&)>& write);

    void showEvent(QShowEvent* event) override;

private:
    void buildDestination();
    void buildChooser();
    void destinationChanged();
    bool validateChooser();
    void browseFile();
    void place();

    Layout m_layout;
    DocHandOver m_handOver;
    QString m_subject;
    QVBoxLayout* m_body = nullptr;
    bool m_shown = false;
};
