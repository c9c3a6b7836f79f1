#pragma once
// The company and year tree shared by both company pickers.

#include "company/Selection.h"

#include <QString>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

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

// The controls of a company picker window: a picture band on the left, the
// tree, OK and Cancel below it.
struct CompanyPicker {
    QTreeWidget* tree = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
// Builds them into `window`. `*selKey` follows the node the user is on; OK and
// a double click on a year call `choose`; Enter and Esc act as OK and Cancel.
// What Cancel does is the caller's.
CompanyPicker buildCompanyPicker(QWidget* window, QString* selKey, std::function<void()> choose);

} // namespace company
