/*
 * Runs the window that reports how far documents of a chosen link are pending or, with the
 * Executed figure, non pending. One class serves both: the figure given at construction decides
 * caption, height, the single-document row and the year check. build() lays out the controls and
 * ties code and name boxes together through validators, which leave the accepted id in the tag of
 * the code box. Ok leads to RunReport, which checks the input, gathers it into a LinkSelection,
 * has m_run fill the work data and then starts the report on the run id it got back. The tags
 * therefore decide what is reported, not the text shown in the boxes.
 */
#include "reports/RptPendLink.h"

#include "core/Globals.h"
#include "core/ListFill.h"
#include "docservices/Parties.h"
#include "platform/db/BusyError.h"
#include "platform/db/Values.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"
#include "reports/ChooserData.h"
#include "reports/ProductBoxes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

const QString kValidation = QStringLiteral("Validation Message");

// Place and size are in twips. The Pending window is 540 twips higher because it alone has the row
// with chkSingle and TxtDocNo. The chooser stays at None, since build() makes its own party and
// product boxes.
RptFrame::Layout pendLayout(LinkFigure figure) {
    RptFrame::Layout l;
    l.caption = figure == LinkFigure::Pending ? QStringLiteral("Pending Report")
                                              : QStringLiteral("Non Pending Report");
    l.dateFormat = QStringLiteral("dd/MM/yyyy");
    l.left = 1500;
    l.top = 500;
    l.width = 6900;
    l.height = figure == LinkFigure::Pending ? 6075 : 5535;
    return l;
}

// An empty or non-numeric tag converts to 0, so 0 means "nothing accepted" to the callers; a tag
// of " 42 " gives 42.
qint64 tagId(const QWidget* w) {
    return ui::tag(w).trimmed().toLongLong();
}

// Any account of the company with that code or name, whatever its group.
bool anyAccount(const QString& column, const QString& value) {
    // The column name becomes part of the SQL text, so pass only fixed names here, as both callers
    // do; the value is bound. Both sides are trimmed and folded, and ifnull makes a missing code
    // compare as empty text.
    return Globals::cnMaster.exists(
        QStringLiteral("SELECT 1 FROM ActMst WHERE NewId = ? AND fold(trim(ifnull(%1, ''))) = ?").arg(column),
        {Globals::intNewId, db::fold(value.trimmed())});
}

} // namespace

RptPendLink::RptPendLink(QWidget* parent) : RptPendLink(LinkFigure::Pending, parent) {}

RptPendLink::RptPendLink(LinkFigure figure, QWidget* parent)
    : LinkReportFrame(figure, pendLayout(figure), parent) {
    setObjectName(figure == LinkFigure::Pending ? QStringLiteral("RptPendLink")
                                                : QStringLiteral("RptNonPendLink"));
    build();
}

void RptPendLink::build() {
    const bool pending = m_figure == LinkFigure::Pending;
    // The pickers of these windows take any date.
    ui::Validation* v = ui::Validation::of(this);
    // The frame's constructor has already run, so its checks on the pickers can be taken off here.
    // What is left is done at run time: ChkBeforeRun holds the Executed figure to the financial
    // year, while Pending needs only From not after To.
    v->remove(DTPFrDt);
    v->remove(DTPToDt);

    QGridLayout* top = buildLinkHead(3);
    int row = 2;
    // With the Executed figure chkSingle and TxtDocNo are not created, so code shared by both
    // figures must test them for null before use.
    if (pending) {
        chkSingle = new QCheckBox(QStringLiteral("Show report for single ducument number"), this);
        chkSingle->setObjectName(QStringLiteral("chkSingle"));
        TxtDocNo = new QLineEdit(this);
        TxtDocNo->setObjectName(QStringLiteral("TxtDocNo"));
        top->addWidget(chkSingle, row, 0, 1, 2);
        top->addWidget(TxtDocNo, row, 2, 1, 2);
        ++row;
        // clicked comes from the user, not from setChecked, so code that changes the box must call
        // singleClicked itself to bring the other controls in line.
        connect(chkSingle, &QCheckBox::clicked, this, &RptPendLink::singleClicked);
    }
    lblJW = new QLabel(QStringLiteral("JobWork"), this);
    lblJW->setObjectName(QStringLiteral("lblJW"));
    TxtJW = new QLineEdit(this);
    TxtJW->setObjectName(QStringLiteral("TxtJW"));
    lblClr = new QLabel(QStringLiteral("Color"), this);
    lblClr->setObjectName(QStringLiteral("lblClr"));
    TxtColor = new QLineEdit(this);
    TxtColor->setObjectName(QStringLiteral("TxtColor"));
    top->addWidget(lblJW, row, 0);
    top->addWidget(TxtJW, row, 1);
    top->addWidget(lblClr, row, 2);
    top->addWidget(TxtColor, row, 3);
    body()->addLayout(top);

    // Builds one All/Select box and hands its controls back through the pointer arguments. It
    // starts with All on, the code and name boxes disabled and the tag empty, a state the click
    // handlers below must keep in step with the options. Text typed into the combo is not added to
    // its list.
    auto chooser = [this](const QString& caption, const QString& name, QRadioButton** all, QRadioButton** sel,
                          QLineEdit** code, QComboBox** names, const QString& allName, const QString& selName,
                          const QString& codeName, const QString& namesName) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        auto* g = new QGridLayout(box);
        *all = new QRadioButton(QStringLiteral("All"), box);
        (*all)->setObjectName(allName);
        *sel = new QRadioButton(QStringLiteral("Select"), box);
        (*sel)->setObjectName(selName);
        *code = new QLineEdit(box);
        (*code)->setObjectName(codeName);
        (*code)->setMaximumWidth(110);
        *names = new QComboBox(box);
        (*names)->setObjectName(namesName);
        (*names)->setEditable(true);
        (*names)->setInsertPolicy(QComboBox::NoInsert);
        g->addWidget(*all, 0, 0);
        g->addWidget(*sel, 0, 1);
        g->addWidget(*code, 1, 0);
        g->addWidget(*names, 1, 1, 1, 2);
        g->setColumnStretch(2, 1);
        (*all)->setChecked(true);
        ui::setTag(*code, QString());
        (*code)->setEnabled(false);
        (*names)->setEnabled(false);
        return box;
    };
    QRadioButton* all = nullptr;
    Frame3 = chooser(QStringLiteral("Party / Account"), QStringLiteral("Frame3"), &all, &OptSelect, &TxtParty,
                     &CboParty, QStringLiteral("OptAll"), QStringLiteral("OptSelect"),
                     QStringLiteral("TxtParty"), QStringLiteral("CboParty"));
    OptAll = all;
    Frame1 = chooser(QStringLiteral("Product"), QStringLiteral("Frame1"), &OptAllPrd, &OptSelPrd, &txtPrdCode,
                     &cboProduct, QStringLiteral("OptAllPrd"), QStringLiteral("OptSelPrd"),
                     QStringLiteral("txtPrdCode"), QStringLiteral("cboProduct"));
    body()->addWidget(Frame3);
    body()->addWidget(Frame1);
    // The date range follows the choices, the output frame comes last.
    PrgBar1 = new QProgressBar(this);
    PrgBar1->setObjectName(QStringLiteral("PrgBar1"));
    PrgBar1->setValue(0);
    PrgBar1->hide();
    // The bar goes in before the last two items of the window's layout: with five items it gets
    // index 3 and the old items 3 and 4 move below it. Adding items at the end of the layout
    // before this point shifts its place. The cast relies on the frame's layout being a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - 2, PrgBar1);
    if (TxtDocNo) TxtDocNo->setEnabled(false);

    // The tag is cleared with the texts, so going back to Select starts without a party and
    // ChkBeforeRun asks for one instead of using the earlier id.
    connect(OptAll, &QRadioButton::clicked, this, [this] {
        if (!OptAll->isChecked()) return;
        TxtParty->setEnabled(false);
        CboParty->setEnabled(false);
        TxtParty->clear();
        ui::setTag(TxtParty, QString());
        CboParty->setEditText(QString());
    });
    connect(OptSelect, &QRadioButton::clicked, this, [this] {
        if (!OptSelect->isChecked()) return;
        TxtParty->setEnabled(true);
        CboParty->setEnabled(true);
    });
    connect(OptAllPrd, &QRadioButton::clicked, this, [this] {
        if (!OptAllPrd->isChecked()) return;
        txtPrdCode->setEnabled(false);
        cboProduct->setEnabled(false);
        txtPrdCode->clear();
        ui::setTag(txtPrdCode, QString());
        cboProduct->setEditText(QString());
    });
    connect(OptSelPrd, &QRadioButton::clicked, this, [this] {
        if (!OptSelPrd->isChecked()) return;
        txtPrdCode->setEnabled(true);
        cboProduct->setEnabled(true);
    });

    // The party validators work in both directions: an accepted code fills in the name, an
    // accepted name fills in the code, and both write the id to the tag of TxtParty. The combo
    // carries no tag of its own for the run to read.
    v->add(TxtParty, [this] { return validatePartyCode(); });
    v->add(CboParty, [this] { return validatePartyName(); });
    v->add(txtPrdCode, [this] { return validateProductCode(); });
    v->add(cboProduct, [this] { return validateProductName(); });
    for (QComboBox* c : {CboParty, cboProduct})
        ui::dropListOnFocus(c);
    for (QLineEdit* e : {TxtParty, txtPrdCode, TxtDocNo})
        if (e) ui::selectAllOnFocus(e);

    // Every text box and combo box of the window drops the apostrophe.
    ui::EnterTab::install(this)->setKeyPreview([this](QWidget* active, QKeyEvent* e) {
        if (e->text() != QLatin1String("'")) return false;
        // The active widget may be the box itself or a child of it, such as the edit line of a
        // combo, hence the ancestor test. TxtDocNo can be null here.
        for (QWidget* w : std::initializer_list<QWidget*>{CboLink, CboParty, cboProduct, TxtParty, txtPrdCode,
                                                          TxtDocNo, TxtJW, TxtColor})
            if (w && (active == w || w->isAncestorOf(active))) return true;
        return false;
    });
    frameControlsAfter(cboProduct);
    // Filling comes last because it writes to CboLink, CboParty and cboProduct, which must all
    // exist by now.
    PopCombos();
}

// Reloads the three lists; an error while loading is shown through showDbError. The combos keep
// names for picking, while the validators look the chosen text up again in the database.
void RptPendLink::PopCombos() {
    ListFill::fill(
        {CboLink, CboParty, cboProduct},
        [this] {
            using namespace Globals;
            fillLinks();
            CboParty->clear();
            for (const Parties::Party& p : Parties::List(cnMaster, intNewId))
                CboParty->addItem(p.name, p.actId);
            // Qt makes the first item added to an empty combo the current one. Without -1 the
            // window would show a party while the tag of TxtParty holds no id.
            CboParty->setCurrentIndex(-1);
            cboProduct->clear();
            for (const NamedId& p : productList(cnMaster, intNewId))
                cboProduct->addItem(p.name);
            cboProduct->setCurrentIndex(-1);
        },
        [this](const std::exception& e) { showDbError(e); });
}

// Looks the code up among the parties and, when found, sets tag and name together. A blank code
// passes and leaves the tag alone; to drop a choice the user empties the name or clicks All. An
// unknown code or a database error gives false after a message.
bool RptPendLink::validatePartyCode() {
    using namespace Globals;
    const QString code = TxtParty->text();
    if (code.trimmed().isEmpty()) return true; // an earlier choice stays
    try {
        if (const auto p = Parties::ByCode(cnMaster, intNewId, code)) {
            ui::setTag(TxtParty, QString::number(p->actId));
            CboParty->setEditText(p->name);
            return true;
        }
        ui::MsgBox(QStringLiteral("There is no party with this code."), ui::mb::OKOnly);
        // The code belongs to an account that is not among the parties, so the earlier choice is
        // dropped. A code that no account has leaves the earlier id and name in place.
        if (anyAccount(QStringLiteral("ActUsrCode1"), code)) {
            ui::setTag(TxtParty, QString());
            CboParty->setEditText(QString());
        }
    } catch (const std::exception& e) {
        showDbError(e);
    }
    return false;
}

// Works from the text of the combo, not its current index, since the user may type a name that was
// never picked from the list. Unlike a blank code, a blank name clears both code and tag and so
// removes the choice.
bool RptPendLink::validatePartyName() {
    using namespace Globals;
    const QString name = CboParty->currentText();
    if (name.trimmed().isEmpty()) {
        TxtParty->clear();
        ui::setTag(TxtParty, QString());
        return true;
    }
    try {
        if (const auto p = Parties::ByName(cnMaster, intNewId, name)) {
            TxtParty->setText(p->code);
            ui::setTag(TxtParty, QString::number(p->actId));
            return true;
        }
        ui::MsgBox(QStringLiteral("There is no party with this name."), ui::mb::Information, kValidation);
        // The same rule as for codes, the other way round: code and tag go, and the name stays as
        // typed.
        if (anyAccount(QStringLiteral("ActName"), name)) {
            TxtParty->clear();
            ui::setTag(TxtParty, QString());
        }
    } catch (const std::exception& e) {
        showDbError(e);
    }
    return false;
}

// A database error is shown here and counts as a refused entry, so no std::exception leaves the
// validator.
bool RptPendLink::validateProductCode() {
    try {
        return acceptProductCode(txtPrdCode, cboProduct);
    } catch (const std::exception& e) {
        showDbError(e);
        return false;
    }
}

bool RptPendLink::validateProductName() {
    try {
        return acceptProductName(txtPrdCode, cboProduct);
    } catch (const std::exception& e) {
        showDbError(e);
        return false;
    }
}

// A single document replaces the other choices, so dates, job work, colour and both boxes are
// disabled while it is on. Their contents stay, and switching it off empties only the document
// number.
void RptPendLink::singleClicked() {
    const bool single = chkSingle->isChecked();
    TxtDocNo->setEnabled(single);
    if (!single) TxtDocNo->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{DTPFrDt, DTPToDt, TxtJW, TxtColor, Frame3, Frame1,
                                                      OptAll, OptSelect, OptAllPrd, OptSelPrd})
        w->setEnabled(!single);
    if (!single) {
        // The boxes of a chosen "Select" come back with their frame.
        TxtParty->setEnabled(OptSelect->isChecked());
        CboParty->setEnabled(OptSelect->isChecked());
        txtPrdCode->setEnabled(OptSelPrd->isChecked());
        cboProduct->setEnabled(OptSelPrd->isChecked());
    }
}

// Stops at the first failed check after its message. The party and product checks also apply to a
// single document, although their boxes are disabled then.
bool RptPendLink::ChkBeforeRun() {
    if (chkSingle && chkSingle->isChecked() && TxtDocNo->text().isEmpty()) {
        ui::MsgBox(
            QStringLiteral("You have selected single document report and you had not given the document "
                           "number.Please enter the document number."),
            ui::mb::Information, QStringLiteral("Validation message"));
        TxtDocNo->setFocus();
        return false;
    }
    if (m_figure == LinkFigure::Executed) {
        const QDate from = DTPFrDt->date(), to = DTPToDt->date();
        // Both ends of the year are allowed. In a year from April to March, a From date in the
        // March before it stops here, and so does a To date before the year. From May to the
        // following April passes this test and stops at the next one, which puts the focus on the
        // To date.
        if (from < Globals::dtYearFrDt || from > Globals::dtYearToDt || to < Globals::dtYearFrDt) {
            ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidation);
            DTPFrDt->setFocus();
            return false;
        }
        if (to > Globals::dtYearToDt) {
            ui::MsgBox(QStringLiteral("Out of financial year."), ui::mb::Information, kValidation);
            DTPToDt->setFocus();
            return false;
        }
    }
    if (DTPFrDt->date() > DTPToDt->date()) {
        ui::MsgBox(QStringLiteral("From Date Should not be Greater than To Date"), ui::mb::Information,
                   QStringLiteral("Vlidation Messgae"));
        return false;
    }
    if (OptSelect->isChecked() && tagId(TxtParty) == 0) {
        ui::MsgBox(QStringLiteral("Select Party / Account Name."), ui::mb::Information, kValidation);
        // The box is disabled while a single document is chosen, and a disabled widget cannot take
        // the focus.
        if (TxtParty->isEnabled()) TxtParty->setFocus();
        return false;
    }
    if (OptSelPrd->isChecked() && tagId(txtPrdCode) == 0) {
        ui::MsgBox(QStringLiteral("Select Product Name."), ui::mb::Information, kValidation);
        if (txtPrdCode->isEnabled()) txtPrdCode->setFocus();
        return false;
    }
    return true;
}

void RptPendLink::RunReport() {
    using namespace Globals;
    if (!ChkBeforeRun()) return;
    const bool single = chkSingle && chkSingle->isChecked();
    // Widens the range to the whole financial year, so dates picked earlier do not narrow the
    // search for the document. The pickers keep these dates after the run, and the heading below
    // is made from them.
    if (single) {
        DTPFrDt->setDate(dtYearFrDt);
        DTPToDt->setDate(dtYearToDt);
    }
    LinkSelection sel;
    // The id is cut to 32 bits here, so link ids must fit in that range.
    sel.agQDefId = qint32(tagId(CboLink));
    sel.newId = intNewId;
    sel.oldId = intOldId;
    sel.from = DTPFrDt->date();
    sel.to = DTPToDt->date();
    sel.yearFrom = dtYearFrDt;
    sel.yearTo = dtYearToDt;
    sel.single = single;
    sel.docNo = TxtDocNo ? TxtDocNo->text() : QString();
    // An id counts only while Select is on; 0 stands for all parties, and likewise for all
    // products below.
    sel.partyId = OptSelect->isChecked() ? tagId(TxtParty) : 0;
    sel.productId = OptSelPrd->isChecked() ? tagId(txtPrdCode) : 0;
    sel.jobWork = TxtJW->text();
    sel.colour = TxtColor->text();

    FillResult filled;
    PrgBar1->setValue(0);
    PrgBar1->show();
    try {
        // The maximum is set before the value because QProgressBar ignores a value outside its
        // range: with a maximum of 100 left from before and a total of 250, a done count of 120
        // would not show if set first.
        filled = m_run.fill(cnWork, cnYear, sel, m_figure, [this](int done, int total) {
            PrgBar1->setMaximum(total);
            PrgBar1->setValue(done);
        });
    } catch (const std::exception& e) {
        // The return below skips the normal clean-up, so the bar is reset and hidden here too,
        // before the message box opens.
        PrgBar1->setValue(0);
        PrgBar1->hide();
        // A busy file in the box every window shows for it.
        if (db::IsBusy(e))
            showDbError(e);
        else
            ui::MsgBox(QStringLiteral("The report cannot be prepared: %1").arg(errorText(e)),
                       ui::mb::Critical, windowTitle());
        return;
    }
    PrgBar1->setValue(0);
    PrgBar1->hide();
    // Only Pending stops on a count of 0; the Executed figure goes on to the report whatever the
    // count is.
    if (m_figure == LinkFigure::Pending && filled.offers == 0) {
        // Said so: no empty report follows.
        ui::MsgBox(QStringLiteral("Nothing is pending."), ui::mb::Information,
                   QStringLiteral("Noting is pending"));
        return;
    }

    // The run id comes from the fill just done, so this call must follow a successful fill.
    runLinkReport(QStringLiteral("RptPend_NonPend.rpt"), filled.runId,
                  linkHeading(m_figure, lblBaseMdl->text(), DTPFrDt->date(), DTPToDt->date()));
}

// The same window with the figure fixed to Executed; caption, object name, size and checks all
// follow from that argument.
RptNonPendLink::RptNonPendLink(QWidget* parent) : RptPendLink(LinkFigure::Executed, parent) {}
