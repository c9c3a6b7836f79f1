#pragma once
// Quick creation of an account from a document's name list.

#include "Keys.h"
#include "Prompts.h"
#include "core/Globals.h"
#include "docservices/frmActMst.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace testsupport {

// The account form a document's quick creation opened, saved as it stands
// or, when `group` is given, in that account group; the id of the new
// account, 0 when no form was open.

inline qint32 saveQuickAccount(const QString& name, const QString& group = {}) {
    frmActMst* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<frmActMst*>(w)) form = f;
    if (!form || form->txtActName()->text() != name) return 0;
    if (!group.isEmpty()) {
        const int i = form->cmbGrp()->findText(group);
        if (i < 0) return 0;
        form->cmbGrp()->setCurrentIndex(i);
    }
    form->cmdSave_Click();
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    delete form;
    return Globals::cnMaster.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = ?"), {name})
        .toInt();
}

// An unknown name typed into `list` and left with Tab, Yes to the question
// naming `noun`, the account form saved (in `group` when given): the new
// account's id, 0 when the question did not come or no form opened.
inline qint32 createFromList(QComboBox* list, Prompts& prompts, const QString& noun, const QString& typed,
                             const QString& saved, const QString& group = {}) {
    list->setFocus();
    settle();
    if (QApplication::activePopupWidget()) press(Qt::Key_Escape);
    list->setEditText(typed);
    prompts.expect(QStringLiteral("There is no %1 with this name.\n Do you want to add new one?").arg(noun),
                   ui::mb::Yes);
    press(Qt::Key_Tab);
    if (!prompts.allConsumed()) return 0;
    return saveQuickAccount(saved, group);
}

} // namespace testsupport
