/*
 * Lays out a list with two buttons and turns the row the user settles on into the dialog's answer.
 * Moving through the list only updates m_selId; Ok copies it to m_chosen, and each way of
 * cancelling sets m_chosen to 0. A derived dialog calls resetList, adds its rows and then calls
 * finishList.
 */
#include "docservices/PickDialog.h"

#include "docservices/ReportList.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace docservices {

PickDialog::PickDialog(QWidget* parent, int idColumn) : QDialog(parent), m_idColumn(idColumn) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("lvwDoc"));
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_ok->setObjectName(QStringLiteral("cmdDoc_0"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdDoc_1"));
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] { cmdDoc_Click(0); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdDoc_Click(1); });
    // The signal also comes with no item when the current row goes away, and the last choice is
    // then kept.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) choose();
    });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { choose(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { cmdDoc_Click(0); });

    ui::EnterTab* keys = ui::EnterTab::install(this);
    keys->setDefaultButton(m_ok);
    keys->setCancelButton(m_cancel);
}

void PickDialog::choose() {
    if (QTreeWidgetItem* item = m_list->currentItem()) m_selId = item->text(m_idColumn).toInt();
}

void PickDialog::resetList() {
    m_list->clear();
    // Cleared after the rows are gone, so nothing a signal stored during the clearing survives.
    m_selId = 0;
    m_chosen = 0;
    m_list->setEnabled(true);
    m_ok->setEnabled(true);
}

void PickDialog::finishList(const QString& emptyText, const QString& emptyTitle) {
    if (m_list->rowCount() == 0) {
        m_selId = 0;
        ui::MsgBox(emptyText, ui::mb::Information, emptyTitle);
        m_list->setEnabled(false);
        m_ok->setEnabled(false);
        m_cancel->setFocus();
        return;
    }
    m_list->setCurrentRow(0);
    // Read from the row directly, so the choice does not depend on the current-item signal having
    // fired.
    m_selId = m_list->text(0, m_idColumn).toInt();
    m_list->setFocus();
}

void PickDialog::cmdDoc_Click(int index) {
    // With Ok disabled, index 0 is handled as Cancel.
    if (index == 0 && m_ok->isEnabled()) {
        m_chosen = m_selId;
        accept();
    } else {
        m_chosen = 0;
        // Calls the base class by name: this class's own reject() leads back to cmdDoc_Click(1)
        // and would recurse without end.
        QDialog::reject();
    }
}

void PickDialog::reject() {
    cmdDoc_Click(1);
}

void PickDialog::closeEvent(QCloseEvent* e) {
    // The close box is Cancel.
    m_chosen = 0;
    QDialog::closeEvent(e);
}

} // namespace docservices
