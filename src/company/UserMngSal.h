#pragma once
// The rights editor: which items of the main window a user may use.

#include "company/Rights.h"
#include "platform/db/Db.h"

#include <QWidget>

namespace ui {
class EnterTab;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class UserMngSal : public QWidget {
    Q_OBJECT
public:
    explicit UserMngSal(QWidget* parent = nullptr);

    void cmdLoadRights_Click(); // Show
    bool cmdSave_Click();
    void cmdCancel_Click();

    const company::RightsTree& rights() const { return m_tree; }
    QTreeWidgetItem* nodeItem(const QString& key) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillSections();
    void ClearTree();
    void ReadMenus();
    void syncTree();
    void setEditing(bool on);
    void setDefault(QPushButton* button);

    ui::EnterTab* m_keys = nullptr;
    db::Connection m_cn;
    company::RightsTree m_tree;
    QList<QTreeWidgetItem*> m_items; // one per node of m_tree
    QList<QWidget*> m_sections;      // the windows whose items the sections cover
    int m_userId = 0;
    bool m_syncing = false;
    bool m_placed = false;

    QComboBox* Combo1;
    QComboBox* Combo2;
    QPushButton* cmdLoadRights;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLabel* lblText1;
    QLabel* lblText2;
    QTreeWidget* TreeView1;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdExit;
};
