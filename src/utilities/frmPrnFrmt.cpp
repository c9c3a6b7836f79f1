/*
 * Edits the format name and the top and bottom margins of each document kind, held in the same
 * format database the 8 X 6 and 6 X 6 prints read. Validating the document list loads the margins
 * of the chosen kind into the boxes and enables Save; saving checks the boxes and stores them
 * under that kind. Both steps use the connection m_cn, which the constructor opens once for the
 * life of the window.
 */
#include "utilities/frmPrnFrmt.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/KeyFilter.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Validation.h"
#include "utilities/Margins.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
const QString kCaption = QStringLiteral("Document Print Margin Setting");
} // namespace

frmPrnFrmt::frmPrnFrmt() {
    setObjectName(QStringLiteral("frmPrnFrmt"));
    setWindowTitle(kCaption);

    cmbDocName = new QComboBox(this);
    cmbDocName->setObjectName(QStringLiteral("cmbDocName"));
    cmbDocName->setEditable(false);
    txtFrmtName = new QLineEdit(this);
    txtFrmtName->setObjectName(QStringLiteral("txtFrmtName"));
    txtFrmtName->setMaxLength(10);
    txtTop = new QLineEdit(this);
    txtTop->setObjectName(QStringLiteral("txtTop"));
    txtBottom = new QLineEdit(this);
    txtBottom->setObjectName(QStringLiteral("txtBottom"));
    // Whole lines within the 16-bit number the printers read; anything else
    // is refused with a message, never changed into another number.
    for (QLineEdit* e : {txtTop, txtBottom})
        ui::KeyFilter::install(e, ui::KeyFilter::DigitsOnly)
            ->setNumberRule(ui::NumberRule::wholeNumber(std::numeric_limits<qint16>::max()));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Keeps Enter in a field from pressing the button where the window acts as a dialog.
    cmdSave->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Document :"), cmbDocName);
    form->addRow(QStringLiteral("Format Name :"), txtFrmtName);
    form->addRow(QStringLiteral("Top Margin :"), txtTop);
    form->addRow(QStringLiteral("Bottom Margin :"), txtBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addStretch();
    v->addLayout(buttons);
    setTabOrder(cmbDocName, txtFrmtName);
    setTabOrder(txtFrmtName, txtTop);
    setTabOrder(txtTop, txtBottom);
    setTabOrder(txtBottom, cmdSave);
    setTabOrder(cmdSave, cmdClose);

    ui::EnterTab::install(this)->setCancelButton(cmdClose);
    ui::selectAllOnFocus(this);
    ui::dropListOnFocus(cmbDocName);
    // Going to Close does not set off validation, so the window can be left without loading a
    // document's margins first.
    ui::setCausesValidation(cmdClose, false);
    // The check never refuses, as it returns true in every case; it serves as the moment to load
    // the chosen document's margins.
    ui::Validation::of(this)->add(cmbDocName, [this] {
        cmbDocName_Validate();
        return true;
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    move(ui::Twips::point(3000, 2000));
    resize(ui::Twips::size(4800, 3060));

    // A failure is shown and the window still opens; the document list below is filled without
    // this connection.
    try {
        m_cn.open(Globals::strFmtDbPath, Globals::dbKey());
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, kCaption);
    }
    FillDocList();
    // Adding items to an empty combo box makes the first one current. Setting -1 undoes that, so
    // no document is chosen until the user picks one, and Save starts disabled.
    cmbDocName->setCurrentIndex(-1);
    cmdSave->setEnabled(false);
}

// Sorted by name without regard to case; the stable sort keeps equal names in the order
// Margins::documents() gave them.
void frmPrnFrmt::FillDocList() {
    QList<Margins::Entry> list = Margins::documents();
    std::stable_sort(list.begin(), list.end(), [](const Margins::Entry& a, const Margins::Entry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    ui::DropSuspender quiet(cmbDocName);
    // The id travels with its name as item data, so the sorted position has no meaning for
    // chosenDocId().
    for (const Margins::Entry& e : list)
        cmbDocName->addItem(e.name, e.docId);
}

// Gives -1 when nothing is chosen; both callers treat any negative number as no document.
int frmPrnFrmt::chosenDocId() const {
    return cmbDocName->currentIndex() < 0 ? -1 : cmbDocName->currentData().toInt();
}

// The boxes are emptied first, so a kind without a row, or a failed read, shows blanks and not the
// margins of the kind chosen before.
void frmPrnFrmt::cmbDocName_Validate() {
    const int docId = chosenDocId();
    txtFrmtName->clear();
    txtTop->clear();
    txtBottom->clear();
    if (docId < 0) {
        cmdSave->setEnabled(false);
        return;
    }
    try {
        // Finding no row is not an error: the boxes stay blank and Save is enabled for the first
        // entry.
        if (const auto row = Margins::load(m_cn, docId)) {
            txtFrmtName->setText(row->name);
            txtTop->setText(QString::number(row->top));
            txtBottom->setText(QString::number(row->bottom));
        }
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, kCaption);
    }
    cmdSave->setEnabled(true);
}

// Stops at the first box that fails and puts the focus there. True only when the margins were
// stored.
bool frmPrnFrmt::cmdSave_Click() {
    const int docId = chosenDocId();
    if (docId < 0) return false;
    if (txtFrmtName->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Enter format name."), ui::mb::Information,
                   QStringLiteral("validation Message"));
        txtFrmtName->setFocus();
        return false;
    }
    // Applies the rule given to each box in the constructor again, before the texts become
    // numbers. It has to come first because toInt() gives 0 for a text it cannot read, so "abc"
    // would be stored as 0.
    for (QLineEdit* e : {txtTop, txtBottom})
        if (!ui::acceptNumber(e->text(), ui::KeyFilter::of(e)->numberRule(), false)) {
            e->setFocus();
            return false;
        }
    try {
        Margins::save(m_cn, docId, txtFrmtName->text(), txtTop->text().toInt(), txtBottom->text().toInt());
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Save, QStringLiteral("Save Error"));
        return false;
    }
    ui::MsgBox(QStringLiteral("Print Format Setting for selected doument saved."), ui::mb::Information,
               QStringLiteral("Validation Message"));
    // Back to the list, ready for the next document.
    cmbDocName->setFocus();
    return true;
}
