#include "company/frmSelAccPur.h"

#include "company/CompanyTreeView.h"
#include "company/FormKit.h"
#include "company/Selection.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/MDIPur.h"
#include "core/VLFrmChk.h"
#include "platform/ui/MsgBox.h"

#include <QPushButton>
#include <QTreeWidget>

frmSelAccPur::frmSelAccPur(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSelAccPur"));
    setWindowTitle(QStringLiteral("Select Company"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));

    const company::CompanyPicker parts =
        company::buildCompanyPicker(this, &strSelKey, [this] { SelectCompany(); });
    TvwNewOld = parts.tree;
    cmdOk = parts.ok;
    cmdCancel = parts.cancel;
    connect(cmdCancel, &QPushButton::clicked, this, [this] { formkit::closeWindow(this); });
    resize(7590 / 15, 4920 / 15);
    PopCompTree();
}

// The system file the frame keeps open serves, when it is that file; else
// the window opens its own. Throws db::DbError when that cannot be opened.
db::Connection& frmSelAccPur::companyDb() {
    if (Globals::cnSysDb.isOpen() && Globals::cnSysDb.path() == Globals::strSysDbPath)
        return Globals::cnSysDb;
    if (!m_cn.isOpen() || m_cn.path() != Globals::strSysDbPath) {
        m_cn.close();
        m_cn.open(Globals::strSysDbPath, Globals::dbKey());
    }
    return m_cn;
}

void frmSelAccPur::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!m_placed) {
        m_placed = true;
        formkit::place(this, 2500, 1300, 7590, 4920);
        TvwNewOld->setFocus();
    }
}

// Filled once at load, so keys stay unique however often the window is activated.
void frmSelAccPur::PopCompTree() {
    try {
        company::fillCompanyTree(TvwNewOld, company::loadCompanyTree(companyDb()));
        TvwNewOld->expandAll();
    } catch (const db::DbError& e) {
        LibFun01::ShowIfDataError(e, db::Undone::Read, QStringLiteral("Critical message"),
                                  QStringLiteral("The company list cannot be read."));
    }
    strSelKey.clear();
}

void frmSelAccPur::SelectCompany() {
    const company::PickedYear pick = company::pickedYear(TvwNewOld, strSelKey);
    if (pick.oldId <= 0) {
        ui::MsgBox(QStringLiteral("Please select year."), ui::mb::Information,
                   QStringLiteral("Validation Message"));
        return;
    }
    MDIPur* main = MDIPur::instance();
    // Windows of the current company must not outlive it; a waiting login window goes.
    if (main) {
        // Gone at once, so that the check below does not count it.
        if (QWidget* login = main->findWindow(QStringLiteral("frmLoginPur"))) {
            formkit::closeWindow(login);
            delete login;
        }
        if (VLFrmChk::ChkOpenForms(objectName(), VLFrmChk::companyClosing())) return;
    }
    db::Connection* cn = nullptr;
    try {
        cn = &companyDb();
    } catch (const db::DbError&) {
        return; // told when the window loaded
    }
    const company::SelectOutcome r = company::SelectCompany(*cn, pick.newId, pick.oldId);
    if (!r.ok) {
        ui::MsgBox(r.message, r.flags, r.title);
        return;
    }
    if (main) {
        VLChkRgt::LockMenus(main);
        main->setPanelText(1, r.companyName);
        main->setPanelText(2, company::yearPanelText(Globals::dtYearFrDt, Globals::dtYearToDt));
    }
    formkit::closeWindow(this);
    if (main) main->openWindow(QStringLiteral("frmLoginPur"));
}
