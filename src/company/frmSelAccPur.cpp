#include "company/frmSelAccPur.h"

#include "company/CompanyTreeView.h"
#include "company/FormKit.h"
#include "company/Selection.h"
#include "company/VLChkRgt.h"
#include "core/Globals.h"
#include "core/MDIPur.h"
#include "core/VLFrmChk.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmSelAccPur::frmSelAccPur(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSelAccPur"));
    setWindowTitle(QStringLiteral("Select Company"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setMinimumWidth(120);
    picture->setStyleSheet(QStringLiteral("background-color: rgb(128, 0, 128);"));
    TvwNewOld = company::makeCompanyTree(this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* right = new QVBoxLayout;
    right->addWidget(TvwNewOld);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    h->addWidget(picture);
    h->addLayout(right, 1);
    resize(7590 / 15, 4920 / 15);

    connect(TvwNewOld, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) strSelKey = company::nodeKey(item);
    });
    connect(TvwNewOld, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { strSelKey = company::nodeKey(item); });
    connect(TvwNewOld, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { strSelKey = company::nodeKey(item); });
    connect(TvwNewOld, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent()) SelectCompany();
    });
    connect(cmdOk, &QPushButton::clicked, this, &frmSelAccPur::SelectCompany);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { formkit::closeWindow(this); });

    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setDefaultButton(cmdOk);
    keys->setCancelButton(cmdCancel);

    try {
        m_cn.open(Globals::strSysDbPath, Globals::dbKey());
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("The company list cannot be read.\n\n%1").arg(e.description()),
                   ui::mb::Critical, QStringLiteral("Critical message"));
    }
    PopCompTree();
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
    if (!m_cn.isOpen()) return;
    try {
        company::fillCompanyTree(TvwNewOld, company::loadCompanyTree(m_cn));
        TvwNewOld->expandAll();
    } catch (const db::DbError& e) {
        ui::MsgBox(QStringLiteral("The company list cannot be read.\n\n%1").arg(e.description()),
                   ui::mb::Critical, QStringLiteral("Critical message"));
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
        VLFrmChk::ChkOpenForms(objectName());
        if (Globals::bFormsOpen) return;
    }
    if (!m_cn.isOpen()) return;
    const company::SelectOutcome r = company::SelectCompany(m_cn, pick.newId, pick.oldId);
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
