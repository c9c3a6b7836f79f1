#pragma once
// A list in report view: whole-row selection, grid lines, no editing, the
// selection kept visible, hidden columns of width 0, and a click on a column
// header sorting ascending by that column's text (or by a hidden key column).

#include <QTreeWidget>

namespace docservices {

class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int twips = 0; // 0: hidden
    };

    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    // A click on `column`'s header sorts by `keyColumn` instead.
    void setSortKey(int column, int keyColumn) { m_sortKeys.insert(column, keyColumn); }

    QTreeWidgetItem* addRow(const QStringList& texts);
    void addRows(const QList<QStringList>& rows); // in one insertion
    int rowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* row(int i) const { return topLevelItem(i); }
    QString text(int row, int col) const;
    int currentRow() const;
    void setCurrentRow(int row);

    // What a header click does.
    void sortByColumn(int column);

private:
    QHash<int, int> m_sortKeys;
};

} // namespace docservices
