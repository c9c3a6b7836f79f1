/*
 * Shows companies with their years as a two-level tree and builds the picker window around it.
 * Each node carries a text key, written when the tree is filled; lookups go by that key and not by
 * the visible text. The picker's signal handlers copy the key of the user's node into the caller's
 * string, which pickedYear can later turn into a company and year id. The handlers hold only a
 * pointer to that string, so it must live as long as the window does.
 */
#include "company/CompanyTreeView.h"

#include "platform/ui/EnterTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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

// Clearing deletes the old items, so item pointers obtained earlier, for example from findNode,
// must not be used afterwards. Keys survive a refill and can be looked up again.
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

// Searches two levels, a company before its years, and returns the first match. The item still
// belongs to the tree.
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
    // A node without a parent is a company, and a key can also outlive its node after a refill;
    // both give {0, 0}.
    if (!node || !node->parent()) return {};
    // The year's key holds only its own id, so the company comes from the parent node: "O12" below
    // "N3" gives {3, 12}.
    return {keyNumber(nodeKey(node->parent())), keyNumber(selKey)};
}

CompanyPicker buildCompanyPicker(QWidget* window, QString* selKey, std::function<void()> choose) {
    auto* picture = new QLabel(window);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setMinimumWidth(120);
    // Without this a child label does not paint its palette's Window colour, and the band would
    // not show.
    picture->setAutoFillBackground(true);
    QPalette band = picture->palette();
    band.setColor(QPalette::Window, QColor(128, 0, 128));
    picture->setPalette(band);
    CompanyPicker p;
    p.tree = makeCompanyTree(window);
    p.ok = new QPushButton(QStringLiteral("OK"), window);
    p.ok->setObjectName(QStringLiteral("cmdOk"));
    p.ok->setDefault(true);
    p.cancel = new QPushButton(QStringLiteral("Cancel"), window);
    p.cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* right = new QVBoxLayout;
    right->addWidget(p.tree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(p.ok);
    buttons->addWidget(p.cancel);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(window);
    h->addWidget(picture);
    h->addLayout(right, 1);

    // The current item becomes null when the tree is emptied; the last key is kept then.
    QObject::connect(p.tree, &QTreeWidget::currentItemChanged, window, [selKey](QTreeWidgetItem* item) {
        if (item) *selKey = nodeKey(item);
    });
    // Clicking the node that is already current raises no currentItemChanged, so clicks set the
    // key as well.
    QObject::connect(p.tree, &QTreeWidget::itemClicked, window,
                     [selKey](QTreeWidgetItem* item) { *selKey = nodeKey(item); });
    // Collapsing a company picks the company itself: a key of "O12" becomes "N3", and pickedYear
    // then finds no year.
    QObject::connect(p.tree, &QTreeWidget::itemCollapsed, window,
                     [selKey](QTreeWidgetItem* item) { *selKey = nodeKey(item); });
    // Only years have a parent, so a double click on a company does not choose.
    QObject::connect(p.tree, &QTreeWidget::itemDoubleClicked, window, [choose](QTreeWidgetItem* item) {
        if (item && item->parent()) choose();
    });
    // Unlike the double click, OK calls `choose` whatever the key is, so the callback must cope
    // with an empty or company key.
    QObject::connect(p.ok, &QPushButton::clicked, window, [choose] { choose(); });

    ui::EnterTab* keys = ui::EnterTab::install(window);
    keys->setDefaultButton(p.ok);
    keys->setCancelButton(p.cancel);
    return p;
}

} // namespace company
