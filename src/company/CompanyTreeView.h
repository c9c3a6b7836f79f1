#pragma once
// The company and year tree shared by both company pickers.

#include "company/Selection.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace company {

QTreeWidget* makeCompanyTree(QWidget* parent);
// Empties the tree and fills it: companies (key "N<id>") with their years ("O<id>").
void fillCompanyTree(QTreeWidget* tree, const QList<CompanyNode>& companies);
QString nodeKey(const QTreeWidgetItem* item);
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key);

// The ids a year key stands for: {company, year}; {0, 0} for anything but a year.
struct PickedYear {
    int newId = 0, oldId = 0;
};
PickedYear pickedYear(QTreeWidget* tree, const QString& selKey);

} // namespace company
