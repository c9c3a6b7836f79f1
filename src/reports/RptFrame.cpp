/*
 * Builds the common report window from a Layout and carries a run from the Ok button to the report
 * engine. The constructor stacks an empty body for derived windows, then dates, chooser,
 * destination and buttons; parts the layout leaves out stay null, and the methods test for that.
 * Ok first finishes any waiting field check and then calls RunReport, which validates, sets
 * selection, destination, file and formulas on Cr, and starts it. Derived windows replace single
 * steps or the whole run. Errors end in one of the message helpers near the end.
 */
#include "reports/RptFrame.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "core/Paths.h"
#include "core/mdlDate.h"
#include "platform/db/BusyError.h"
#include "platform/db/ClerkText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StatusNote.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"
#include "reports/ChooserData.h"
#include "reports/PrintFigures.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {
const QString kValidationMessage = QStringLiteral("Validation Message");
} // namespace

// Layout for windows that print without a date range. With dates off no pickers are made, so
// setDefaultDates does nothing and ChkBeforeRun passes at once.
RptFrame::Layout RptFrame::printLayout(const QString& caption, int width, int height) {
    Layout l;
    l.caption = caption;
    l.dates = false;
    l.closeName = QStringLiteral("cmdClose");
    l.left = 2500;
    l.top = 2500;
    l.width = width;
    l.height = height;
    return l;
}

RptFrame::RptFrame(const Layout& layout, QWidget* parent) : RptFrame(layout, DocHandOver{}, parent) {}

void RptFrame::takeHandOver(const DocHandOver& handOver) {
    m_handOver = handOver;
    handOverTaken();
}

// Sections are added to the main layout in the order they are seen, so moving a build call moves
// its section on the screen. Derived constructors run afterwards and can count on the widgets
// being there.
RptFrame::RptFrame(const Layout& layout, const DocHandOver& handOver, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_handOver(handOver), m_subject(handOver.subject) {
    setWindowTitle(layout.caption);
    if (!Globals::strIconPath.isEmpty()) setWindowIcon(QIcon(Globals::strIconPath));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(10, 8, 10, 8);
    main->setSpacing(6);
    // Left empty here: derived windows add their own rows to it, and they appear above the dates.
    m_body = new QVBoxLayout;
    m_body->setSpacing(4);
    main->addLayout(m_body);

    if (layout.dates) {
        auto* row = new QGridLayout;
        lblFrDt = new QLabel(layout.fromLabel, this);
        lblFrDt->setObjectName(QStringLiteral("lblFrDt"));
        DTPFrDt = new ui::DatePicker(layout.dateFormat, this);
        DTPFrDt->setObjectName(QStringLiteral("DTPFrDt"));
        lblToDt = new QLabel(layout.toLabel, this);
        lblToDt->setObjectName(QStringLiteral("lblToDt"));
        DTPToDt = new ui::DatePicker(layout.dateFormat, this);
        DTPToDt->setObjectName(QStringLiteral("DTPToDt"));
        lblFrDt->setBuddy(DTPFrDt);
        lblToDt->setBuddy(DTPToDt);
        row->addWidget(lblFrDt, 0, 0);
        row->addWidget(DTPFrDt, 0, 1);
        row->addWidget(lblToDt, 0, 2);
        row->addWidget(DTPToDt, 0, 3);
        row->setColumnStretch(1, 1);
        row->setColumnStretch(3, 1);
        main->addLayout(row);

        // Leaving a picker moves its date into the financial year.
        ui::Validation* v = ui::Validation::of(this);
        for (ui::DatePicker* p : {DTPFrDt, DTPToDt})
            v->add(p, [p] {
                const QDate fitted =
                    LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, p->date());
                if (fitted != p->date()) p->setDate(fitted);
                return true;
            });
        setDefaultDates();
    }

    if (layout.chooser != ChooserKind::None) buildChooser();
    buildDestination();
    main->addWidget(fraOutPut);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    CmdClose = new QPushButton(QStringLiteral("&Close"), this);
    CmdClose->setObjectName(layout.closeName);
    // Lets the user leave a field with a wrong entry by way of Close, without its check running
    // first.
    ui::setCausesValidation(CmdClose, false);
    buttons->addWidget(cmdOk);
    buttons->addWidget(CmdClose);
    main->addLayout(buttons);
    main->addStretch();

    connect(cmdOk, &QPushButton::clicked, this, &RptFrame::cmdOk_Click);
    connect(CmdClose, &QPushButton::clicked, this, &RptFrame::CmdClose_Click);

    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setCancelButton(CmdClose);
    // The chooser's combo takes no apostrophe.
    keys->setKeyPreview([this](QWidget* active, QKeyEvent* e) {
        // The focus can be on the combo or on the line edit inside it, so both are compared.
        // Windows without a chooser have a null CmbSelected and let every key through.
        return CmbSelected && (active == CmbSelected || active == CmbSelected->lineEdit()) &&
               e->text() == QLatin1String("'");
    });
}

RptFrame::~RptFrame() = default;

// Makes the Screen, Printer and, when the layout asks for it, File choices. Without the file
// option optFile, txtFileName and cmdBrowse stay null, so code that uses them must test optFile
// first.
void RptFrame::buildDestination() {
    fraOutPut = new QGroupBox(m_layout.destinationCaption, this);
    fraOutPut->setObjectName(QStringLiteral("fraOutPut"));
    auto* grid = new QGridLayout(fraOutPut);
    optScreen = new QRadioButton(QStringLiteral("&Screen"), fraOutPut);
    optScreen->setObjectName(QStringLiteral("optScreen"));
    optPrinter = new QRadioButton(QStringLiteral("&Printer"), fraOutPut);
    optPrinter->setObjectName(QStringLiteral("optPrinter"));
    grid->addWidget(optScreen, 0, 0);
    grid->addWidget(optPrinter, 1, 0);
    if (m_layout.fileOption) {
        optFile = new QRadioButton(QStringLiteral("&File"), fraOutPut);
        optFile->setObjectName(QStringLiteral("optFile"));
        txtFileName = new QLineEdit(fraOutPut);
        txtFileName->setObjectName(QStringLiteral("txtFileName"));
        txtFileName->setToolTip(QStringLiteral("PDF file; a name without a folder goes to %1")
                                    .arg(QDir::toNativeSeparators(defaultOutputFolder())));
        cmdBrowse = new QPushButton(QStringLiteral("..."), fraOutPut);
        cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
        cmdBrowse->setFixedWidth(28);
        cmdBrowse->setToolTip(QStringLiteral("Choose the file"));
        grid->addWidget(optFile, 2, 0);
        // The label is optional and moves the other widgets along. With a label it takes column 1,
        // the name box 2 and the button 3; without one the name box takes 1 and the button 2.
        int col = 1;
        if (!m_layout.fileLabel.isEmpty()) {
            lblFileName = new QLabel(m_layout.fileLabel, fraOutPut);
            lblFileName->setObjectName(QStringLiteral("lblFileName"));
            lblFileName->setBuddy(txtFileName);
            grid->addWidget(lblFileName, 2, col++);
        }
        grid->addWidget(txtFileName, 2, col);
        grid->addWidget(cmdBrowse, 2, col + 1);
        grid->setColumnStretch(col, 1);
        connect(optFile, &QRadioButton::toggled, this, &RptFrame::destinationChanged);
        connect(cmdBrowse, &QPushButton::clicked, this, &RptFrame::browseFile);
    }
    optScreen->setChecked(true);
    // Called by hand because optFile was never on: checking Screen sends no toggled signal from
    // it, and the file box would start enabled.
    destinationChanged();
}

void RptFrame::destinationChanged() {
    if (!optFile) return;
    txtFileName->setEnabled(optFile->isChecked());
    cmdBrowse->setEnabled(optFile->isChecked());
}

void RptFrame::browseFile() {
    QString start = txtFileName->text().trimmed();
    if (start.isEmpty()) start = defaultOutputFolder();
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Report file"), start,
                                                        QStringLiteral("PDF files (*.pdf)"));
    // A cancelled dialog returns an empty string, and the name typed before stays. The chosen name
    // is not checked here; SetCrDest does that on Ok.
    if (!chosen.isEmpty()) txtFileName->setText(QDir::toNativeSeparators(chosen));
}

void RptFrame::buildChooser() {
    const bool parties = m_layout.chooser == ChooserKind::Party;
    fraChooser = new QGroupBox(parties ? QStringLiteral("Parties") : QStringLiteral("Products"), this);
    fraChooser->setObjectName(QStringLiteral("fraChooser"));
    auto* grid = new QGridLayout(fraChooser);
    OptAll = new QRadioButton(QStringLiteral("All"), fraChooser);
    OptAll->setObjectName(QStringLiteral("OptAll"));
    OptSelected = new QRadioButton(QStringLiteral("Selected"), fraChooser);
    OptSelected->setObjectName(QStringLiteral("OptSelected"));
    lblSelected = new QLabel(QStringLiteral("Selected"), fraChooser);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    CmbSelected = new QComboBox(fraChooser);
    CmbSelected->setObjectName(QStringLiteral("CmbSelected"));
    CmbSelected->setEditable(true);
    CmbSelected->setInsertPolicy(QComboBox::NoInsert);
    lblSelected->setBuddy(CmbSelected);
    grid->addWidget(OptAll, 0, 0);
    grid->addWidget(OptSelected, 0, 1);
    grid->addWidget(lblSelected, 1, 0);
    grid->addWidget(CmbSelected, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    // Relies on the constructor having made the main layout already, and adds the group at its
    // present end, between the dates and the destination.
    static_cast<QVBoxLayout*>(QWidget::layout())->addWidget(fraChooser);
    OptAll->setChecked(true);
    ui::setTag(CmbSelected, QString());
    ui::dropListOnFocus(CmbSelected);

    // clicked comes only from the user, not from setChecked, so checking OptAll above does not run
    // this. The combo starts disabled because PopCombos leaves it so.
    connect(OptAll, &QRadioButton::clicked, this, [this] {
        if (OptAll->isChecked()) CmbSelected->setEnabled(false);
    });
    connect(OptSelected, &QRadioButton::clicked, this, [this] {
        if (OptSelected->isChecked()) CmbSelected->setEnabled(true);
    });
    ui::Validation::of(this)->add(CmbSelected, [this] { return validateChooser(); });

    // Called while the base constructor runs, so it is RptFrame's own version that fills the list,
    // whatever a derived class declares.
    PopCombos();
}

void RptFrame::PopCombos() {
    if (!CmbSelected) return;
    ListFill::fill(
        CmbSelected,
        [this] {
            // The names are read before the combo is cleared, so a read that throws leaves the old
            // list standing.
            const QList<NamedId> names = m_layout.chooser == ChooserKind::Party
                                             ? partyList(Globals::cnMaster, Globals::intNewId)
                                             : productList(Globals::cnMaster, Globals::intNewId);
            ui::DropSuspender quiet(CmbSelected);
            CmbSelected->clear();
            for (const NamedId& n : names)
                CmbSelected->addItem(n.name, n.id);
            CmbSelected->setCurrentIndex(-1);
        },
        [this](const std::exception& e) { showDbError(e); });
    // Empties the edit line and disables the combo after each fill, failed or not, as fits the
    // "All" choice.
    CmbSelected->setEditText(QString());
    CmbSelected->setEnabled(false);
}

// Turns the typed name into an id and keeps it as text in the combo's tag, where chosenId reads
// it: id 42 is stored as "42". A blank entry clears the tag and passes, so the user can move on;
// ChkBeforeRun asks for a choice if "Selected" is still on.
bool RptFrame::validateChooser() {
    const QString text = CmbSelected->currentText();
    if (text.trimmed().isEmpty()) {
        ui::setTag(CmbSelected, QString());
        return true;
    }
    const bool parties = m_layout.chooser == ChooserKind::Party;
    qint64 id = 0;
    try {
        id = parties ? findPartyId(Globals::cnMaster, Globals::intNewId, text)
                     : findProductId(Globals::cnMaster, Globals::intNewId, text);
    } catch (const db::DbError& e) {
        showDbError(e);
    }
    // The tag is rewritten on failure too, so an id from an earlier name cannot stay behind a name
    // that was not found.
    ui::setTag(CmbSelected, id > 0 ? QString::number(id) : QString());
    if (id > 0) return true;
    ui::MsgBox(parties ? QStringLiteral("Party Name does not found")
                       : QStringLiteral("Product Name doesn't found"),
               ui::mb::Information, kValidationMessage);
    return false;
}

qint64 RptFrame::chosenId() const {
    return CmbSelected ? ui::tag(CmbSelected).trimmed().toLongLong() : 0;
}

// Adds the id only when "Selected" is on. For a party with id 42 the base is followed by " and
// {ActMst.ActId} = 42"; with "All" or no chooser the base comes back unchanged.
QString RptFrame::chooserFormula(const QString& base) const {
    if (!CmbSelected || !OptSelected->isChecked()) return base;
    return selectedFormula(base, m_layout.chooser, chosenId());
}

void RptFrame::setDefaultDates() {
    if (!DTPFrDt) return;
    DTPFrDt->setDate(defaultFromDate(Globals::dtYearFrDt));
    // For a year from 1 April 2003 to 31 March 2004, To becomes 15 October 2003 when that is
    // today, but 31 March 2004 when today is 5 May 2004.
    DTPToDt->setDate(defaultToDate(mdlDate::today(), Globals::dtYearFrDt, Globals::dtYearToDt));
}

// Collects dates and chooser state, lets checkRun decide, and turns the fault into a message and a
// focus. Returns true only for RunFault::None; the pickers change only in form C.
bool RptFrame::ChkBeforeRun() {
    if (!DTPFrDt) return true;
    if (m_layout.form == RunForm::C) {
        // Form C moves the dates instead of refusing them. It must come before RunDates is filled,
        // so that the check and the report see the moved dates.
        for (ui::DatePicker* p : {DTPFrDt, DTPToDt})
            p->setDate(LibFun01::FitDateInYear(Globals::dtYearFrDt, Globals::dtYearToDt, p->date()));
    }
    RunDates d{DTPFrDt->date(), DTPToDt->date(), Globals::dtYearFrDt, Globals::dtYearToDt};
    ChooserState c;
    c.present = CmbSelected != nullptr;
    c.selected = c.present && OptSelected->isChecked();
    c.id = chosenId();
    switch (checkRun(m_layout.form, d, c)) {
    case RunFault::None:
        return true;
    case RunFault::FromOutOfYear:
    // A To date before the year sends the focus to From, not To, as the RunFault list lays down.
    case RunFault::ToBeforeYear:
        ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidationMessage);
        DTPFrDt->setFocus();
        return false;
    case RunFault::ToAfterYear:
        ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidationMessage);
        DTPToDt->setFocus();
        return false;
    case RunFault::FromNotInYear:
        // The result is not used: checkRun has already found the date outside the year, and no box
        // of this window's own is shown for it.
        LibFun01::ChkDateInYear(d.from);
        DTPFrDt->setFocus();
        return false;
    case RunFault::ToNotInYear:
        LibFun01::ChkDateInYear(d.to);
        DTPToDt->setFocus();
        return false;
    case RunFault::FromAfterTo:
        ui::MsgBox(QStringLiteral("From Date Should not be Greater than To Date"), ui::mb::OKOnly);
        return false;
    case RunFault::NothingChosen:
        ui::MsgBox(m_layout.chooser == ChooserKind::Party ? QStringLiteral("Please Select the Party.")
                                                          : QStringLiteral("Please Select the product."),
                   ui::mb::Information, kValidationMessage);
        CmbSelected->setFocus();
        return false;
    }
    // Reached only by a value outside the listed faults; the run is then refused.
    return false;
}

// Passes the chosen destination to Cr and returns false when the run must stop. A file name is
// resolved and checked only here, at the time of the run, so a folder that has gone since the name
// was typed is noticed.
bool RptFrame::SetCrDest() {
    if (optScreen->isChecked()) {
        Cr.setDestination(report::Engine::ToWindow);
        return true;
    }
    if (optPrinter->isChecked()) {
        Cr.setDestination(report::Engine::ToPrinter);
        return true;
    }
    if (optFile && optFile->isChecked()) {
        const OutputFile out = resolveOutputFile(txtFileName->text(), defaultOutputFolder());
        if (!out.ok) {
            ui::MsgBox(out.message, ui::mb::Information, QStringLiteral("Validation message"));
            txtFileName->setFocus();
            return false;
        }
        // The box shows where the file goes.
        txtFileName->setText(QDir::toNativeSeparators(out.path));
        Cr.setDestination(report::Engine::ToFile);
        Cr.setPrintFileName(out.path);
        return true;
    }
    return false;
}

void RptFrame::SetCompFormulas(PhoneForm phone) {
    const QStringList f = companyFormulas(Letterhead::fromGlobals(), phone);
    // The list counts from 0 and the formulas from 1, so index 0 stays free for the window's own
    // use. PhoneForm::None sets 1 to 5, the other forms set 6 as well.
    for (int i = 0; i < f.size(); ++i)
        Cr.setFormulas(i + 1, f[i]);
}

void RptFrame::setReportFile(const QString& name) {
    Cr.setReportFileName(QDir(Paths::programFolder()).filePath(name));
}

void RptFrame::setCrPassword() {
    Cr.setPassword(QStringLiteral("\n") + Globals::strDbPass);
}

// A window opened without a subject prints under its caption, so a later change of the title
// changes the job name too.
QString RptFrame::printSubject() const {
    return m_subject.isEmpty() ? windowTitle() : m_subject;
}

// Starts the job once everything is set on Cr. A failure shows one box and returns false, and
// nothing else is undone here: callers that filled rows for the run must remove them on false.
bool RptFrame::startReport() {
    Cr.setJobName(printSubject());
    if (Cr.setAction(1) != report::err::None) {
        // showIfEngineBusy shows its own box when it returns true, so the critical one appears
        // only for other errors.
        if (!showIfEngineBusy()) ui::MsgBox(Cr.lastError(), ui::mb::Critical, windowTitle());
        return false;
    }
    noteOutput();
    return true;
}

bool RptFrame::showIfEngineBusy() {
    if (!Cr.lastErrorIsBusy()) return false;
    // The box of a busy file, as showDbError shows it.
    ui::MsgBox(Cr.lastError(), ui::mb::Information | ui::mb::OKOnly, windowTitle());
    return true;
}

// Adds a status note for printer and file runs. A run to the window gets none here.
void RptFrame::noteOutput() {
    // Said once the job has gone; a preview says so when it prints.
    if (Cr.destination() == report::Engine::ToPrinter)
        ui::statusNote(this, QStringLiteral("%1 sent to print.").arg(printSubject()));
    else if (Cr.destination() == report::Engine::ToFile)
        ui::statusNote(this, QStringLiteral("%1 written to %2.")
                                 .arg(printSubject(), QDir::toNativeSeparators(Cr.printFileName())));
}

QString RptFrame::errorText(const std::exception& e) {
    return db::ClerkText(e, db::Undone::Report);
}

// ShowIfDataError gets the first chance; an error it does not take is shown as a critical box with
// errorText.
void RptFrame::showDbError(const std::exception& e) {
    if (!LibFun01::ShowIfDataError(e, db::Undone::Report, windowTitle()))
        ui::MsgBox(errorText(e), ui::mb::Critical, windowTitle());
}

// Shows the heading with the failure text, except for a busy file, where the heading is dropped
// because nothing is wrong with the figures themselves.
void RptFrame::showFailure(const QString& heading, const std::exception& e, const QString& liveFile) {
    // Another user's work: only the wait and that running it again goes through.
    if (db::IsBusy(e))
        showDbError(e);
    else
        ui::MsgBox(heading + WorkFailureText(e, liveFile), ui::mb::Critical, windowTitle());
}

bool RptFrame::acceptFormatFile(const QString& file, const QString& message) {
    // A print format names a file of the program folder, nothing else.
    if (!file.isEmpty() && Paths::isBareName(file)) return true;
    ui::MsgBox(message, ui::mb::Information, kValidationMessage);
    return false;
}

// Creates the figure file and lets the caller's function write into it. There are two ways to
// fail: write returns false when the document is not there, and an exception means the figures
// could not be made. Only a true result promises a closed file that is ready for the report.
bool RptFrame::prepareFigures(FigureFile& file, const QString& what,
                              const std::function<bool(db::Connection&)>& write) {
    try {
        if (!write(file.create(Globals::dbKey()))) {
            ui::MsgBox(QStringLiteral("The document to print was not found."), ui::mb::Information,
                       kValidationMessage);
            return false;
        }
        // Closed before success is reported, so the writing connection no longer holds the file
        // when the report opens it.
        file.close();
    } catch (const std::exception& e) {
        showFailure(QStringLiteral("The figures of the %1 cannot be worked out: ").arg(what), e, file.path());
        return false;
    }
    return true;
}

// The default adds no condition: an empty formula and true. An override returns false to stop the
// run, and RunReport then says nothing more, so it has to show its own message.
bool RptFrame::BuildSelFormula(QString* formula) {
    formula->clear();
    return true;
}

// The standard run; each step that returns false ends it without a further message. Own formulas
// come after the company ones, so a window can overwrite an index that SetCompFormulas has set.
void RptFrame::RunReport() {
    if (!ChkBeforeRun()) return;
    QString formula;
    if (!BuildSelFormula(&formula)) return;
    Cr.setWindowState(2);
    Cr.setSelectionFormula(chooserFormula(formula));
    if (!SetCrDest()) return;
    setReportFile(reportName());
    setCrPassword();
    SetCompFormulas(phoneForm());
    if (!setOwnFormulas()) return;
    if (!setDataFiles()) return;
    // The result is not needed, since this run writes no rows that would have to be cleared.
    startReport();
}

void RptFrame::cmdOk_Click() {
    // A check that waits (Enter pressed Ok from a picker or the combo) runs first.
    if (!ui::Validation::of(this)->validateActive()) return;
    RunReport();
}

void RptFrame::CmdClose_Click() {
    // Drops a check that is still waiting, so it cannot speak up while the window goes away.
    ui::Validation::clearPending(this);
    // The MDI frame is looked up before close(), while this window still surely has its parent.
    // Closing the inner window first lets its closeEvent run, where derived windows clear their
    // rows; the frame follows.
    auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget());
    close();
    if (sw) sw->close();
}

// A layout without a width keeps the size Qt gives the window. Inside an MDI area the geometry
// belongs to the surrounding subwindow, so that is moved instead of this widget.
void RptFrame::place() {
    if (m_layout.width <= 0) return;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->setGeometry(ui::Twips::rect(m_layout.left, m_layout.top, m_layout.width, m_layout.height));
}

void RptFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placing happens once only; a window that is hidden and shown again keeps the position and
    // size the user gave it.
    if (m_shown) return;
    m_shown = true;
    place();
    ui::applyKeyboardConvention(this);
}
