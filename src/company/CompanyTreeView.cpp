#include "company/CompanyTreeView.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace company {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

QTreeWidget* makeCompanyTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("TvwNewOld"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setRootIsDecorated(true);
    return tree;
}

void fillCompanyTree(QTreeWidget* tree, const QList<CompanyNode>& companies) {
    tree->clear();
    for (const CompanyNode& c : companies) {
        auto* top = new QTreeWidgetItem(tree, QStringList{c.name});
        top->setData(0, kKeyRole, companyKey(c.newId));
        for (const YearNode& y : c.years) {
            auto* child = new QTreeWidgetItem(top, QStringList{y.text});
            child->setData(0, kKeyRole, yearKey(y.oldId));
        }
    }
}

QString nodeKey(const QTreeWidgetItem* item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (nodeKey(top) == key) return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (nodeKey(top->child(j)) == key) return top->child(j);
    }
    return nullptr;
}

PickedYear pickedYear(QTreeWidget* tree, const QString& selKey) {
    if (selKey.isEmpty() || selKey.startsWith(QLatin1Char('N'))) return {};
    QTreeWidgetItem* node = findNode(tree, selKey);
    if (!node || !node->parent()) return {};
    return {keyNumber(nodeKey(node->parent())), keyNumber(selKey)};
}

} // namespace company
