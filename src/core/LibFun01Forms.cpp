/*
 * Clears, locks and enables the controls of a whole window, and adds small helpers for selecting,
 * padding and filtering text. ClearCtrls, ClearLockCtrls and EnableCtrls each hand a step to
 * forEachControl, which passes it every control with its kind and turns a thrown failure into an
 * ErrorInfo. Clearing and enabling stop at the first failure and show it; locking carries on to
 * the end and shows nothing. Both clearing routines drop pending validation before they touch a
 * control, and both empty inputs through emptyInput.
 */
#include "core/LibFun01Forms.h"

#include "core/LibFun01.h"
#include "core/mdlDate.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Focus.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tag.h"
#include "platform/ui/Validation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>

#include <stdexcept>

namespace LibFun01 {

namespace {

// A step that the control does not support: the classic run-time error.
struct Unsupported {};
// Unsupported carries no data, so forEachControl reports this fixed record when it catches one.
const ErrorInfo UnsupportedError{438, QStringLiteral("Object doesn't support this property or method"),
                                 QStringLiteral("Velmora")};

void showFormError(const ErrorInfo& e, const QString& routineNo) {
    ui::MsgBox(QStringLiteral("Please note down the following error message, and contact Velmora.") +
                   QStringLiteral("\n\n") + QString::number(e.number) + QStringLiteral(", ") + e.description,
               ui::mb::Critical | ui::mb::OKOnly,
               QStringLiteral("Velmora Libraty Procedure %1 Error").arg(routineNo));
}

void clearText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->clear();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->clear();
}

// An editable box can hold typed text that belongs to no entry, so the text is cleared as well as
// the choice.
void clearCombo(QComboBox* c) {
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->clearEditText();
}

void clearList(QListView* v) {
    if (QItemSelectionModel* m = v->selectionModel()) {
        m->clearSelection();
        // Clearing the selection leaves the current item in place. NoUpdate moves it away without
        // selecting anything again.
        m->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void unselectOption(QRadioButton* r) {
    // An exclusive group never lets its checked button go by itself.
    QButtonGroup* group = r->group();
    const bool groupExclusive = group && group->exclusive();
    // Radio buttons under one parent exclude each other even without a group, so this setting must
    // also be off while the button is unchecked. Both settings then return to what they were.
    const bool autoExclusive = r->autoExclusive();
    if (groupExclusive) group->setExclusive(false);
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(autoExclusive);
    if (groupExclusive) group->setExclusive(true);
}

// The item grid cuts itself back through clearToOneRow(); a plain table
// keeps its header and one empty row.
void cutGrid(QWidget* w) {
    // The method is looked up by name, so this code needs no knowledge of the grid's class. It
    // must stay callable through the meta-object under exactly this name, or the grid falls
    // through to the branches below.
    if (w->metaObject()->indexOfMethod("clearToOneRow()") >= 0) {
        QMetaObject::invokeMethod(w, "clearToOneRow", Qt::DirectConnection);
        return;
    }
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
        t->clearContents();
        // Going through zero rows removes the old rows entirely, so the one that remains is new.
        t->setRowCount(0);
        t->setRowCount(1);
        return;
    }
    throw Unsupported{};
}

// Empties an input the way both clearing routines do; false for a control
// that is not an input.
bool emptyInput(QWidget* w, ui::ControlKind kind) {
    // The casts below are unchecked and rely on ui::controlKind having named the right class.
    switch (kind) {
    case ui::ControlKind::TextBox:
        clearText(w);
        return true;
    case ui::ControlKind::ComboBox:
        clearCombo(static_cast<QComboBox*>(w));
        return true;
    case ui::ControlKind::ListBox:
        clearList(static_cast<QListView*>(w));
        return true;
    case ui::ControlKind::CheckBox:
        static_cast<QCheckBox*>(w)->setCheckState(Qt::Unchecked);
        return true;
    case ui::ControlKind::OptionButton:
        unselectOption(static_cast<QRadioButton*>(w));
        return true;
    case ui::ControlKind::DatePicker:
        // A date input is reset to today and not left blank; the kind covers both the program's
        // own picker and Qt's date editors.
        if (auto* picker = qobject_cast<ui::DatePicker*>(w))
            picker->showDate(mdlDate::today());
        else
            static_cast<QDateTimeEdit*>(w)->setDate(mdlDate::today());
        return true;
    default:
        return false;
    }
}

// Runs `step` on each control; the first failure is returned (and ends the walk when `stop`).
template <typename Step> bool forEachControl(QWidget* window, bool stop, Step step, ErrorInfo* failure) {
    bool allOk = true;
    for (QWidget* w : ui::controlsOf(window)) {
        try {
            step(w, ui::controlKind(w));
        } catch (const Unsupported&) {
            // Only the first failure is kept, even when the walk goes on. Without a failure the
            // record stays untouched, so callers read it only after a false result.
            if (allOk && failure) *failure = UnsupportedError;
            allOk = false;
        } catch (const std::exception& e) {
            if (allOk && failure) *failure = errorInfo(e);
            allOk = false;
        }
        if (!allOk && stop) return false;
    }
    return allOk;
}

} // namespace

void EnterTabPress(QWidget* active, int keyCode) {
    ui::enterTabPress(active, keyCode);
}

void EnterTabDown(QWidget* active, int keyCode) {
    ui::enterTabDown(active, keyCode);
}

void SelText(QLineEdit* box) {
    if (box) box->setSelection(0, int(box->text().size()));
}

// A combo box without an edit line, a null pointer and other kinds of widget are left alone.
void SelText(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box))
        SelText(e);
    else if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit())
        SelText(c->lineEdit());
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(box))
        s->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(box))
        t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(box))
        p->selectAll();
}

QString RepStr(const QString& text, int count) {
    return count > 0 ? text.repeated(count) : QString();
}

QString SpaceStr(int count) {
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

// Returns the key to accept, or 0 to drop it. Codes up to 26 pass so that control keys such as
// Backspace (8) and Enter (13) still work. In "12.5" a second point (46) gives 0, 7 (55) passes,
// and a minus (45) is dropped.
int NumKeyFilter(const QString& text, int keyCode) {
    if (keyCode == 46) return text.trimmed().contains(QLatin1Char('.')) ? 0 : keyCode;
    if (keyCode > 26 && (keyCode < 48 || keyCode > 57)) return 0;
    return keyCode;
}

void ClearCtrls(QWidget* window) {
    if (!window) return;
    ui::Validation::clearPending(window);
    ErrorInfo failure;
    const bool ok = forEachControl(
        window, true,
        [](QWidget* w, ui::ControlKind kind) {
            if (emptyInput(w, kind)) return;
            // Besides the inputs, only grids and labels tagged TagVal are emptied, so ordinary
            // captions keep their text.
            if (kind == ui::ControlKind::FlexGrid)
                cutGrid(w);
            else if (kind == ui::ControlKind::Label && ui::hasTag(w, ui::TagVal))
                static_cast<QLabel*>(w)->clear();
        },
        &failure);
    if (!ok) showFormError(failure, QStringLiteral("01/03"));
}

void ClearLockCtrls(QWidget* window) {
    if (!window) return;
    ui::Validation::clearPending(window);
    forEachControl(
        window, false,
        [](QWidget* w, ui::ControlKind kind) {
            switch (kind) {
            // Disabling a container in Qt also disables everything inside it, so containers are
            // passed over and each control is locked by itself.
            case ui::ControlKind::Label:
            case ui::ControlKind::Line:
            case ui::ControlKind::Container:
                return;
            default:
                break;
            }
            // Disabled even when emptying fails.
            w->setEnabled(false);
            // The result is ignored: a grid is not an input to emptyInput, so it is locked but
            // keeps its rows.
            emptyInput(w, kind);
        },
        nullptr);
}

// Undoes only the locking of ClearLockCtrls; the emptied values do not come back. Labels are
// enabled too, although that routine leaves them alone.
void EnableCtrls(QWidget* window) {
    if (!window) return;
    ErrorInfo failure;
    const bool ok = forEachControl(
        window, true,
        [](QWidget* w, ui::ControlKind kind) {
            if (kind != ui::ControlKind::Line && kind != ui::ControlKind::Container) w->setEnabled(true);
        },
        &failure);
    if (!ok) showFormError(failure, QStringLiteral("01/02"));
}

} // namespace LibFun01
