/*
 * Shows the documents of one kind in a modal pick list and hands back the id of the chosen row.
 * SearchDocument makes the dialog class for the kind, and that class gives the shared base its
 * kind, column widths and middle heading. The first show event calls Fill, which queries the rows
 * and adds their texts in the order the constructor laid out the columns. Headings and row texts
 * are set in different places, so a change to one needs the same change in the other.
 */
#include "docservices/SearchDialogs.h"

#include "core/Globals.h"
#include "core/LibFun01.h"
#include "docservices/ReportList.h"
#include "platform/ui/Twips.h"

#include <QPushButton>

namespace docservices {

namespace {
// Columns: "Doc No", "Doc Date", the middle ones, "Doc Id", "DateAsc".
int idColumn(const QStringList& middle) {
    // Two fixed columns stand before the middle ones: with one middle column the id is at index 3,
    // with none (schedules) at 2.
    return int(2 + middle.size());
}
} // namespace

DocSearchDialog::DocSearchDialog(QWidget* parent, DocSearch::Kind kind, int docId, const QList<int>& widths,
                                 const QStringList& middleColumns)
    : PickDialog(parent, idColumn(middleColumns)), m_kind(kind), m_docId(docId) {
    QList<ReportList::Column> cols{{QStringLiteral("Doc No"), widths.value(0)},
                                   {QStringLiteral("Doc Date"), widths.value(1)}};
    // Middle widths start at index 2; value() gives 0 for a width the list does not hold.
    for (int i = 0; i < middleColumns.size(); ++i)
        cols.append({middleColumns[i], widths.value(2 + i)});
    cols.append({QStringLiteral("Doc Id"), 0});
    cols.append({QStringLiteral("DateAsc"), 0});
    lvwDoc()->setColumns(cols);
    // The date column sorts by calendar day.
    lvwDoc()->setSortKey(1, int(cols.size()) - 1);
}

void DocSearchDialog::showEvent(QShowEvent* e) {
    PickDialog::showEvent(e);
    if (m_filled) return;
    try {
        Fill();
    } catch (const db::DbError& err) {
        // Nothing to choose from: said, and the dialog goes as Cancel does.
        LibFun01::ShowInfoError(3, err);
        // Queued because the show event runs before exec() has entered its own event loop, so a
        // direct reject would have no loop to end.
        QMetaObject::invokeMethod(this, &DocSearchDialog::reject, Qt::QueuedConnection);
    }
}

void DocSearchDialog::Fill() {
    // Set before the query, so a fill that throws is not tried again at the next show.
    m_filled = true;
    resetList();
    const QList<DocSearch::Row> rows = DocSearch::Rows(m_kind, Globals::cnYear, Globals::cnMaster,
                                                       Globals::intNewId, Globals::intOldId, m_docId);
    for (const DocSearch::Row& r : rows) {
        QStringList texts{r.docNo, r.docDate.toString(QStringLiteral("dd/MMM/yyyy"))};
        // One middle text for the kinds whose constructor gives a middle heading, none for
        // schedules. A text too many or too few would move the id away from idColumn.
        if (m_kind == DocSearch::Kind::Order) texts << r.status;
        if (m_kind == DocSearch::Kind::Document || m_kind == DocSearch::Kind::OpenOrder) texts << r.party;
        // Year first, so that comparing texts compares days: as shown, 01/Feb would come before
        // 02/Jan.
        texts << QString::number(r.id) << r.docDate.toString(QStringLiteral("yyyy/MM/dd"));
        lvwDoc()->addRow(texts);
    }
    finishList(QStringLiteral("There is no Document."), QStringLiteral("Search for Document"));
}

qint32 SearchDocument(DocSearch::Kind kind, int docId, QWidget* parent) {
    std::unique_ptr<DocSearchDialog> dlg;
    switch (kind) {
    case DocSearch::Kind::Order:
        dlg.reset(new frmSearchSO(docId, parent));
        break;
    case DocSearch::Kind::Document:
        dlg.reset(new frmSearchDoc(docId, parent));
        break;
    case DocSearch::Kind::OpenOrder:
        dlg.reset(new frmSrchOrder(docId, parent));
        break;
    case DocSearch::Kind::Schedule:
        dlg.reset(new frmSearchSch(docId, parent));
        break;
    }
    // The dialog outlives exec(), so the chosen id can still be read before the pointer frees it.
    dlg->exec();
    return dlg->chosenId();
}

} // namespace docservices

using DocSearch::Kind;

frmSearchSO::frmSearchSO(int docId, QWidget* parent)
    : DocSearchDialog(parent, Kind::Order, docId, {2500, 1500, 1000}, {QStringLiteral("Status")}) {
    setObjectName(QStringLiteral("frmSearchSO"));
    setWindowTitle(QStringLiteral("Search for Order"));
    ui::Twips::place(this, 2500, 1500, 6195, 6060);
}

frmSearchDoc::frmSearchDoc(int docId, QWidget* parent)
    : DocSearchDialog(parent, Kind::Document, docId, {1200, 1500, 4000}, {QStringLiteral("Party name")}) {
    setObjectName(QStringLiteral("frmSearchDoc"));
    setWindowTitle(QStringLiteral("Search for Document"));
    ui::Twips::place(this, 3500, 1500, 7830, 6060);
    QFont bold = cmdDoc(0)->font();
    bold.setBold(true);
    cmdDoc(0)->setFont(bold);
    cmdDoc(1)->setFont(bold);
}

frmSrchOrder::frmSrchOrder(int docId, QWidget* parent)
    : DocSearchDialog(parent, Kind::OpenOrder, docId, {1500, 1200, 2800}, {QStringLiteral("Party Name")}) {
    setObjectName(QStringLiteral("frmSrchOrder"));
    setWindowTitle(QStringLiteral("Search for Order"));
    ui::Twips::place(this, 3000, 1500, 6570, 6060);
}

// No middle heading, so two widths are enough.
frmSearchSch::frmSearchSch(int docId, QWidget* parent)
    : DocSearchDialog(parent, Kind::Schedule, docId, {2500, 1500}, {}) {
    setObjectName(QStringLiteral("frmSearchSch"));
    setWindowTitle(QStringLiteral("Search for Sales Order Schedule"));
    ui::Twips::place(this, 3500, 1500, 4755, 6060);
}
