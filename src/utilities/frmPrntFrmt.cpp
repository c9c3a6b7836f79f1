/*
 * Lets a clerk give each document kind its graphics and text print format. The constructor builds
 * the controls, connects them and then calls load(), which opens both database files, lists the
 * documents and selects the first one. That selection runs lstPrnt_Click, which fills the two
 * combos and shows the formats stored for the company in Globals::intNewId. cmdsave_Click looks
 * the chosen names up again before it saves, because the combos also take typed text. The methods
 * share m_cnDat for documents and formats and m_cnForm for the choices, so load() has to come
 * first.
 */
#include "utilities/frmPrntFrmt.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/ListFill.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "utilities/PrintFormats.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Print Format");

// For failures while reading only; cmdsave_Click makes its own call with Undone::Save, so that the
// clerk is told what was left undone.
void dbErrorBox(const std::exception& e, const QString& title) {
    LibFun01::ShowIfDataError(e, db::Undone::Read, title);
}

} // namespace

frmPrntFrmt::frmPrntFrmt() {
    setObjectName(QStringLiteral("frmPrntFrmt"));
    setWindowTitle(QStringLiteral("Document Print Format Definition"));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    lstPrnt = new QListWidget(frame);
    lstPrnt->setObjectName(QStringLiteral("lstPrnt"));
    cboPrnt = new QComboBox(frame);
    cboPrnt->setObjectName(QStringLiteral("cboPrnt"));
    cboPrnt->setEditable(true);
    // Without NoInsert, Enter in the editable box would add the typed text as a new item, and the
    // list would no longer hold just the stored formats.
    cboPrnt->setInsertPolicy(QComboBox::NoInsert);
    Label4 = new QLabel(frame);
    Label4->setObjectName(QStringLiteral("Label4"));
    cboText = new QComboBox(frame);
    cboText->setObjectName(QStringLiteral("cboText"));
    cboText->setEditable(true);
    // An item added by typing would also carry no format id, and cmdsave_Click reads the id from
    // the item's data.
    cboText->setInsertPolicy(QComboBox::NoInsert);
    txtPrnt = new QPlainTextEdit(frame);
    txtPrnt->setObjectName(QStringLiteral("txtPrnt"));
    txtPrnt->setReadOnly(true);
    txtPrnt->setTabChangesFocus(true);
    cmdsave = new QPushButton(QStringLiteral("&Save"), frame);
    cmdsave->setObjectName(QStringLiteral("cmdsave"));
    cmdsave->setAutoDefault(false);
    cmdclose = new QPushButton(QStringLiteral("&Close"), frame);
    cmdclose->setObjectName(QStringLiteral("cmdclose"));
    cmdclose->setAutoDefault(false);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Document Name"), frame), 0, 0);
    grid->addWidget(lstPrnt, 1, 0, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Graphics Print Format"), frame), 0, 1);
    grid->addWidget(cboPrnt, 1, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("File:"), frame));
    file->addWidget(Label4, 1);
    grid->addLayout(file, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text Print Format"), frame), 3, 1);
    grid->addWidget(cboText, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Print Format Description"), frame), 5, 1);
    grid->addWidget(txtPrnt, 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdsave);
    buttons->addWidget(cmdclose);
    grid->addLayout(buttons, 7, 0, 1, 2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);

    ui::EnterTab::install(this)->setCancelButton(cmdclose);
    // Connected before load() below, whose setCurrentRow(0) relies on this connection to show the
    // first document.
    connect(lstPrnt, &QListWidget::currentRowChanged, this, [this] { lstPrnt_Click(); });
    // activated comes from the user's choice and not from setCurrentIndex, so filling the combo in
    // lstPrnt_Click starts no second lookup.
    connect(cboPrnt, &QComboBox::activated, this, [this] { cboPrnt_Click(); });
    connect(cmdsave, &QPushButton::clicked, this, [this] { cmdsave_Click(); });
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);

    move(ui::Twips::point(1800, 1800));
    resize(ui::Twips::size(8295, 4775));
    load();
}

void frmPrntFrmt::load() {
    // A list that could not be read says so and is read again when the clerk
    // goes into it; only a list read says that there is no form.
    ListFill::fill(
        lstPrnt,
        [this] {
            lstPrnt->clear();
            // Save stays off if either open below throws; it comes back only when both connections
            // are there to be used.
            cmdsave->setEnabled(false);
            // The connections stay open for the life of the window, and a repeated fill opens just
            // the one that failed before.
            if (!m_cnForm.isOpen()) m_cnForm.open(Globals::strFormDbPath, Globals::dbKey());
            if (!m_cnDat.isOpen()) m_cnDat.open(Globals::strDatSetDbPath, Globals::dbKey());
            cmdsave->setEnabled(true);
            const QList<PrintFormats::Form> forms = PrintFormats::forms(m_cnDat);
            if (forms.isEmpty()) {
                ui::MsgBox(QStringLiteral("Sorry no records"), ui::mb::Information, kTitle);
                return;
            }
            {
                // Keeps lstPrnt_Click from running while the rows go in. The inner block ends the
                // blocker before the row is set.
                const QSignalBlocker quiet(lstPrnt);
                for (const PrintFormats::Form& f : forms)
                    lstPrnt->addItem(f.name);
            }
            // Signals pass again here, so this change of row fills the rest of the window.
            lstPrnt->setCurrentRow(0);
        },
        [](const std::exception& e) { dbErrorBox(e, kTitle); });
}

// Selects the item of exactly that name, case included. With no match, or an empty name, the index
// becomes -1 and the name stands in the box as typed text: "a4" against an item "A4" selects
// nothing and shows "a4".
void frmPrntFrmt::selectOrType(QComboBox* combo, const QString& name) {
    const int i = name.isEmpty() ? -1 : combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(i);
    if (i < 0) combo->setEditText(name);
}

void frmPrntFrmt::lstPrnt_Click() {
    QListWidgetItem* item = lstPrnt->currentItem();
    if (!item) return;
    try {
        // The row holds nothing but the name, so the document's id is looked up by it each time.
        const auto form = PrintFormats::findForm(m_cnDat, item->text());
        if (!form) {
            ui::MsgBox(QStringLiteral("NO records"), ui::mb::Information);
            return;
        }
        // Type "W" fills the graphics combo, type "T" the text combo.
        const QList<PrintFormats::Format> graphics =
            PrintFormats::formats(m_cnDat, form->docId, QStringLiteral("W"));
        cboPrnt->clear();
        if (graphics.isEmpty()) {
            cboPrnt->setEditText(QString());
            txtPrnt->clear();
        }
        for (const PrintFormats::Format& f : graphics)
            cboPrnt->addItem(f.usrName);
        cboText->clear();
        // The text items carry their format id as data for saving; the graphics items carry a name
        // only and are looked up by it.
        for (const PrintFormats::Format& f : PrintFormats::formats(m_cnDat, form->docId, QStringLiteral("T")))
            cboText->addItem(f.usrName, f.frmtListId);

        const int newId = Globals::intNewId;
        // Two steps: the id stored for this company and document, then the format of that id. If
        // no format comes back, the combo and the file label are left empty.
        const auto graphicsRow = PrintFormats::formatById(
            m_cnDat, PrintFormats::currentFormatId(m_cnForm, newId, form->docId, PrintFormats::GraphicsRow));
        selectOrType(cboPrnt, graphicsRow ? graphicsRow->usrName : QString());
        const auto textRow = PrintFormats::formatById(
            m_cnDat, PrintFormats::currentFormatId(m_cnForm, newId, form->docId, PrintFormats::TextRow));
        selectOrType(cboText, textRow ? textRow->usrName : QString());
        Label4->setText(graphicsRow ? graphicsRow->fileName : QString());
    } catch (const db::DbError& e) {
        dbErrorBox(e, kTitle);
    }
}

void frmPrntFrmt::cboPrnt_Click() {
    QListWidgetItem* item = lstPrnt->currentItem();
    try {
        // A missing row, document or format each ends as an empty optional, so one else branch
        // serves all three.
        const auto form = item ? PrintFormats::findForm(m_cnDat, item->text()) : std::nullopt;
        if (const auto f = form ? PrintFormats::findFormat(m_cnDat, form->docId, cboPrnt->currentText())
                                : std::nullopt) {
            txtPrnt->setPlainText(f->description);
            Label4->setText(f->fileName);
        } else {
            txtPrnt->clear();
        }
    } catch (const db::DbError& e) {
        dbErrorBox(e, kTitle);
    }
}

// Returns true only after the save went through; each false return comes after a box that tells
// the clerk why.
bool frmPrntFrmt::cmdsave_Click() {
    QListWidgetItem* item = lstPrnt->currentItem();
    if (!item || item->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Select one item form list "), ui::mb::Information);
        return false;
    }
    PrintFormats::Choice choice;
    choice.newId = Globals::intNewId;
    try {
        const auto form = PrintFormats::findForm(m_cnDat, item->text());
        if (!form) {
            ui::MsgBox(QStringLiteral("NO records"), ui::mb::Information);
            return false;
        }
        choice.form = *form;
        const QString graphicsName = cboPrnt->currentText();
        // An empty box is allowed and leaves choice.graphics unset. A name that is not found stops
        // the save before anything is written.
        if (!graphicsName.isEmpty()) {
            choice.graphics = PrintFormats::findFormat(m_cnDat, form->docId, graphicsName);
            if (!choice.graphics) {
                ui::MsgBox(QStringLiteral("The graphics print format \"%1\" is not in the list of formats. "
                                          "Nothing was saved.")
                               .arg(graphicsName.trimmed()),
                           ui::mb::Information, kTitle);
                cboPrnt->setFocus();
                return false;
            }
        }
        // The typed text is matched against the items again, since the current index need not
        // follow what was typed. The id is the data lstPrnt_Click put on the item.
        const int t = cboText->findText(cboText->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!cboText->currentText().isEmpty() && t >= 0)
            choice.textFormatId = cboText->itemData(t).toLongLong();
        PrintFormats::save(m_cnForm, m_cnDat, choice);
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    ui::MsgBox(QStringLiteral("Record saved"), ui::mb::Information);
    return true;
}
