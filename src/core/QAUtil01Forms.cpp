// The widget side of the utility module: combo boxes, date pickers, grids
// and window customisation.

#include "core/QAUtil01Forms.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "platform/ui/FocusBehaviour.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace QAUtil01 {

namespace {

// Fills, selects and restricts the controls of a window, and asks the user for a product group.
// Combo items carry an id as item data: the adders store it and SelCombo looks it up through
// itemId, where missing or null data counts as 0. Routines that work on a whole window find its
// widgets by type or object name with findChildren, so renaming a control changes what they reach.
// Failures of the tax, customisation and group queries are caught here and reported in a box, so
// the caller gets no signal of them.
qint32 itemId(const QComboBox* box, int index) {
    const QVariant d = box->itemData(index);
    return d.isValid() && !d.isNull() ? d.toInt() : 0;
}

} // namespace

// A non-empty text decides alone and the id is then ignored, even when no item matches. With items
// "Nil", "Cash", "Bank" and the text " bank ", the indexes 0, 1 and 2 become current in turn and
// the search stops at 2.
void SelCombo(QComboBox* box, qint32 id, const QString& text) {
    if (!box) return;
    if (!text.isEmpty()) {
        // A text of blanks only is not empty, so it takes this path and matches the first item
        // whose trimmed text is empty.
        const QString wanted = db::fold(text.trimmed());
        for (int i = 0; i < box->count(); ++i) {
            // The search moves the real selection, so slots connected to the index change signal
            // run on the way to the match, not just for the final item.
            box->setCurrentIndex(i);
            if (db::fold(box->currentText().trimmed()) == wanted) return;
        }
        // No item is current: a dropped list must not offer the last item
        // passed as the choice of a box that shows another text.
        if (box->isEditable())
            ui::showUnlistedText(box, text);
        else
            box->setCurrentIndex(-1); // a list-only box cannot show a text it does not hold
        return;
    }
    if (id < 0) {
        box->setCurrentIndex(-1);
        return;
    }
    // With id 0 the first item without data is a match too, because itemId reports it as 0.
    for (int i = 0; i < box->count(); ++i) {
        if (itemId(box, i) == id) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void AddComboItem(QComboBox* box, const QString& text, qint32 id) {
    if (!box) return;
    // An id of -5 is stored as 0, so SelCombo with id 0 and an empty text can find the item again.
    box->addItem(text, id > 0 ? id : 0);
}

void AddPrdToCombos(qint32 id, const QString& text) {
    try {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The search is recursive, so product lists nested in tabs or frames are reached as
            // well.
            for (QWidget* w : window->findChildren<QWidget*>()) {
                const QString name = w->objectName().toUpper();
                if (name == QLatin1String("CBOPRD")) {
                    if (auto* c = qobject_cast<QComboBox*>(w)) {
                        c->addItem(text, id);
                    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
                        // Passing the list as parent both appends the item and hands it over to
                        // the list, so it must not be added or deleted here.
                        auto* item = new QListWidgetItem(text, l);
                        // QComboBox::addItem keeps its data under the same role, so the id is read
                        // the same way from both kinds of list.
                        item->setData(Qt::UserRole, id);
                    }
                } else if (name == QLatin1String("CMBPRD")) {
                    if (auto* c = qobject_cast<QComboBox*>(w)) c->addItem(text, id);
                }
            }
        }
    } catch (const std::exception& e) {
        LibFun01::ShowTaggedError(QStringLiteral("(Util-01/01) "), e, QStringLiteral("Informative message"),
                                  ui::mb::Information);
    }
}

void SetDefDates(QWidget* window) {
    if (!window) return;
    // Fetched once before the loop, so that the pickers of one window agree on the day.
    const QDate day = LibFun01::GetDefDocDate();
    for (QDateEdit* picker : window->findChildren<QDateEdit*>())
        picker->setDate(day);
}

void FillTaxFromRate(QTableWidget* grid, const QVariant&, qint32 prdId, const QDate& date, db::Connection& cn,
                     int taxTypeCol, int taxRateCol) {
    try {
        // The lookup comes before the grid checks, so an error in it is reported even when there
        // is no grid or no current row.
        const auto tax = TaxFromRate(cn, Globals::intNewId, prdId, date);
        if (!tax || !grid) return;
        const int row = grid->currentRow();
        if (row < 0) return;
        // A column outside the grid is skipped, so a caller can pass -1 to leave one value out:
        // columns 5 and -1 write the tax type alone.
        const auto put = [&](int col, double v) {
            if (col < 0 || col >= grid->columnCount()) return;
            QTableWidgetItem* item = grid->item(row, col);
            // A cell that was never set has no item yet; the grid owns the new one once it is set.
            if (!item) grid->setItem(row, col, item = new QTableWidgetItem);
            item->setText(decimal::shortest(v));
        };
        put(taxTypeCol, tax->taxType);
        put(taxRateCol, tax->taxRate);
    } catch (const std::exception& e) {
        LibFun01::ShowTaggedError(QStringLiteral("(Util-01/18 Tax info) "), e,
                                  QStringLiteral("Informative message"), ui::mb::Exclamation);
    }
}

// Each row of the result either narrows one grid column or switches named controls on or off. Rows
// are handled independently, and a window without matching controls is left as it was.
void ApplyFormCustom(db::Connection& cnFormDef, QWidget* window, int docId) {
    if (!window) return;
    try {
        db::Recordset rs = cnFormDef.query(
            QStringLiteral("SELECT * FROM FormDef1, FormDef2 WHERE FormDef1.FormDef1Id = FormDef2.FormDef1Id "
                           "AND NewId = ? AND DocId = ? ORDER BY CtrlType"),
            {Globals::intNewId, docId});
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (; !rs.eof(); rs.next()) {
            // The inner try keeps one bad row from ending the loop: its error is reported and the
            // next row still applies.
            try {
                const bool required = LibFun01::Val(rs[QStringLiteral("Required")]) != 0;
                const QString ctrlName2 = rs[QStringLiteral("Ctrlname2")].toString();
                if (rs[QStringLiteral("CtrlType")].toString().trimmed().toUpper() == QLatin1String("FG")) {
                    // A required column keeps its present width; this branch narrows columns but
                    // does not widen one that an earlier call set to 0.
                    if (required) continue;
                    QTableView* grid = nullptr;
                    // The first widget named exactly "Fg" ends the search, whether it is the table
                    // itself or a container holding one. Unlike the control names below, this
                    // match is case-sensitive.
                    for (QWidget* w : controls)
                        if (w->objectName() == QLatin1String("Fg")) {
                            grid = qobject_cast<QTableView*>(w);
                            if (!grid) grid = w->findChild<QTableView*>();
                            break;
                        }
                    // Ctrlname2 holds a column number for grid rows, not a name: "3" gives column
                    // 3 a width of 0. The column still exists, so code that addresses columns by
                    // number is not shifted.
                    if (grid) grid->setColumnWidth(int(LibFun01::Val(ctrlName2)), 0);
                    continue;
                }
                QStringList names;
                // Blank names are dropped, leaving up to three names per row, so a control and its
                // label switch together.
                for (const QString& n : {rs[QStringLiteral("CtrlName")].toString(),
                                         rs[QStringLiteral("CtrlLblName")].toString(), ctrlName2})
                    if (!n.trimmed().isEmpty()) names << n.trimmed().toUpper();
                // Visibility is set both ways here, so a required control is shown again if it was
                // hidden before.
                for (QWidget* w : controls)
                    if (!w->objectName().isEmpty() && names.contains(w->objectName().toUpper()))
                        w->setVisible(required);
            } catch (const std::exception& e) {
                if (LibFun01::ShowIfDataError(e)) continue;
                const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
                ui::MsgBox(QStringLiteral("Update customisation settings: ") + i.description +
                               QString::number(i.number) + i.source,
                           ui::mb::Exclamation, QStringLiteral("Informative message"));
            }
        }
    } catch (const std::exception& e) {
        // The files of a company made before this release lack the table.
        const auto* d = dynamic_cast<const db::DbError*>(&e);
        // The test relies on the wording of SQLite's message for an absent table. Other errors
        // fall through to the general handling below.
        if (d && d->description().startsWith(QLatin1String("no such table"))) {
            ui::MsgBox(QStringLiteral(
                           "This is new release of 'Quorvane'. Please make X1, X2 files for this company. "
                           "For assistance please contact") +
                           QStringLiteral("\n\n") +
                           QStringList{QStringLiteral("Velmora Software Services"),
                                       QStringLiteral("Support Centre, 2nd Floor, Commerce House,"),
                                       QStringLiteral("Station Road, Pune 411 001"),
                                       QStringLiteral(
                                           "Phone: 020-2600 0000, 020-2600 0001  E-mail: support@velmora.in")}
                               .join(QLatin1Char('\n')),
                       ui::mb::Exclamation, QStringLiteral("Important message"));
            return;
        }
        // A true result ends the handling, so that the same error does not get a second box.
        if (LibFun01::ShowIfDataError(e)) return;
        const LibFun01::ErrorInfo i = LibFun01::errorInfo(e);
        ui::MsgBox(QStringLiteral("Update customisation settings: ") + i.description +
                       QString::number(i.number) + i.source,
                   ui::mb::Exclamation, QStringLiteral("Informative message"));
    }
}

void ApplyFormCustom(QWidget* window, int docId) {
    ApplyFormCustom(Globals::cnFormDef, window, docId);
}

qint32 ChooseProductGroup(db::Connection& cnMaster, int newId) {
    // The dialog lives on the stack and owns its child widgets, so the chosen value has to be read
    // before this function returns.
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("dlgPrdGroup"));
    dlg.setWindowTitle(QStringLiteral("Product group"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("Group of the new product:"), &dlg));
    auto* box = new QComboBox(&dlg);
    box->setObjectName(QStringLiteral("CboGroup"));
    layout->addWidget(box);
    try {
        db::Recordset rs = cnMaster.query(
            QStringLiteral("SELECT PrdGrpId, PrdGrpName FROM PrdGrpMst WHERE NewId = ? ORDER BY PrdGrpName"),
            {newId});
        for (; !rs.eof(); rs.next())
            box->addItem(rs.value(1).toString(), rs.value(0).toInt());
    } catch (const std::exception& e) {
        // After a failed query the dialog still opens, with the groups read so far or none.
        LibFun01::ShowTaggedError(QStringLiteral("Adding product in master: "), e,
                                  QStringLiteral("Informtive message"), ui::mb::Exclamation);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    // Cancel, closing the dialog and OK on an empty list all give 0, so the caller has to treat 0
    // as no group chosen.
    if (dlg.exec() != QDialog::Accepted || box->currentIndex() < 0) return 0;
    return box->currentData().toInt();
}

qint32 AddProductParts(const QString& name, int newId, const QVariant& unused, db::Connection& cn) {
    // ChooseProductGroup is handed over as a function, not called here; the overload with five
    // arguments decides whether and when to ask.
    return AddProductParts(name, newId, unused, cn, ChooseProductGroup);
}

} // namespace QAUtil01
