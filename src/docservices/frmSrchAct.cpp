/*
 * Lists the current company's accounts and puts the picked id into the account master's label. The
 * constructor wires the buttons and fills the list itself, so a caller has only to show the
 * dialog; PopActList can be called again to reload. Both click handlers reach the master through a
 * QPointer, which becomes null if that window is destroyed first.
 */
#include "docservices/frmSrchAct.h"

#include "core/Globals.h"
#include "docservices/ReportList.h"
#include "docservices/frmActMst.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSrchAct::frmSrchAct(frmActMst* master, QWidget* parent) : QDialog(parent), m_master(master) {
    setObjectName(QStringLiteral("frmSrchAct"));
    setWindowTitle(QStringLiteral("Search Accounts"));
    ui::Twips::move(this, 2500, 1500);
    m_list = new docservices::ReportList(this);
    m_list->setObjectName(QStringLiteral("lvS"));
    m_select = new QPushButton(QStringLiteral("&Select"), this);
    m_select->setObjectName(QStringLiteral("cmdSelect"));
    m_select->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(m_select, &QPushButton::clicked, this, &frmSrchAct::cmdSelect_Click);
    connect(m_close, &QPushButton::clicked, this, &frmSrchAct::cmdClose_Click);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &frmSrchAct::cmdSelect_Click);
    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setDefaultButton(m_select);
    keys->setCancelButton(m_close);

    // Has to come after the widgets are made, since it fills m_list and enables m_select.
    PopActList();
}

void frmSrchAct::PopActList() {
    m_list->clear();
    m_list->setColumns(
        {{QStringLiteral("Act Name"), 4000}, {QStringLiteral("Code"), 1500}, {QStringLiteral("ActId"), 0}});
    if (Globals::cnMaster.isOpen()) {
        // ActGrpId <> 0 drops accounts of group 0 and, as SQL treats NULL, those without a group
        // too. ActId in the order keeps accounts of the same name in a fixed sequence.
        db::Recordset rs = Globals::cnMaster.query(
            QStringLiteral("SELECT ActId, ActName, ActUsrCode1 FROM ActMst WHERE NewId = ? "
                           "AND ActGrpId <> 0 ORDER BY ActName, ActId"),
            {Globals::intNewId});
        for (; !rs.eof(); rs.next())
            m_list->addRow({rs.value(1).toString().trimmed(), rs.value(2).toString(),
                            QString::number(rs.value(0).toInt())});
    }
    // With a closed master database or no accounts, the list and "&Select" are disabled and
    // "&Close" remains.
    const bool any = m_list->rowCount() > 0;
    m_list->setEnabled(any);
    m_select->setEnabled(any);
    if (any) m_list->setCurrentRow(0);
}

void frmSrchAct::cmdSelect_Click() {
    const int row = m_list->currentRow();
    // Without a current row the dialog stays open and the master is untouched.
    if (row < 0) return;
    // Column 2 is the ActId column of width 0 that PopActList fills; moving it there means
    // changing it here.
    if (m_master) m_master->lblId()->setText(m_list->text(row, 2));
    accept();
}

void frmSrchAct::cmdClose_Click() {
    if (m_master) {
        m_master->lblId()->clear();
        m_master->txtActName()->clear();
        m_master->txtActCode()->clear();
    }
    reject();
}
