#pragma once
// The account form a document's quick creation opened, saved as it stands;
// the id of the new account, 0 when no form was open.

#include "core/Globals.h"
#include "docservices/frmActMst.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>

namespace testsupport {

inline qint32 saveQuickAccount(const QString& name) {
    frmActMst* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<frmActMst*>(w)) form = f;
    if (!form || form->txtActName()->text() != name) return 0;
    form->cmdSave_Click();
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
    delete form;
    return Globals::cnMaster.scalar(QStringLiteral("SELECT ActId FROM ActMst WHERE ActName = ?"), {name})
        .toInt();
}

} // namespace testsupport
