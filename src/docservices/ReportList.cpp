/*
 * Presents rows of text as a flat table on top of a tree widget, with every row a top-level item.
 * A delegate draws the cell borders, and header clicks go to the class's own sort instead of the
 * built-in one. Columns are set up with setColumns, and m_sortKeys can send a click on one column
 * to the texts of another.
 */
#include "docservices/ReportList.h"

#include "platform/ui/Twips.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace docservices {

namespace {
// Grid lines between cells, as a report view draws them.
class GridLines : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first so that its background does not cover the lines. Each cell
        // draws its right and bottom edges only, so neighbours do not double a line.
        QStyledItemDelegate::paint(painter, option, index);
        // The view uses one painter for many cells, so the pen must be put back.
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};
} // namespace

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // Rows stay in the order they were added until a header is clicked.
    setSortingEnabled(false);
    setItemDelegate(new GridLines(this));
    // Without clickable sections the header would not emit sectionClicked, and no click would
    // sort.
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::sortByColumn);
}

void ReportList::setColumns(const QList<Column>& columns) {
    setColumnCount(int(columns.size()));
    QStringList captions;
    for (const Column& c : columns)
        captions << c.caption;
    setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].twips <= 0)
            setColumnHidden(i, true);
        else
            setColumnWidth(i, ui::Twips::toPx(columns[i].twips));
    }
}

QTreeWidgetItem* ReportList::addRow(const QStringList& texts) {
    // Giving the list as parent appends the row at once and makes the list its owner.
    auto* item = new QTreeWidgetItem(this, texts);
    return item;
}

void ReportList::addRows(const QList<QStringList>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    // Created without a parent, so that addTopLevelItems can insert them together and take
    // ownership.
    for (const QStringList& texts : rows)
        items.append(new QTreeWidgetItem(texts));
    addTopLevelItems(items);
}

QString ReportList::text(int row, int col) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(col) : QString();
}

int ReportList::currentRow() const {
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

void ReportList::setCurrentRow(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) setCurrentItem(item);
}

void ReportList::sortByColumn(int column) {
    // A column without an entry sorts by itself. Cell texts compare as text, "10" before "9", so
    // numbers need a key column whose text sorts properly: after setSortKey(1, 4), a click on
    // column 1 sorts by column 4.
    const int key = m_sortKeys.value(column, column);
    QTreeWidgetItem* current = currentItem();
    sortItems(key, Qt::AscendingOrder);
    // Sorting moves the current row, possibly out of view, so the list scrolls after it.
    if (current) scrollToItem(current);
}

} // namespace docservices
